/*
 * Keeps a pen, a brush and a font as plain values and carries them into a DC when a drawing call
 * needs them. A changed tool calls OnChange, which clears that tool's valid flag in the canvas.
 * The next drawing call goes through Ready, which pushes the stale tools it was asked for and
 * returns the DC for the GDI-style function. Measuring text works from the font alone.
 */
#include "platform/vcl/Canvas.h"

#include "platform/vcl/Pictures.h"

namespace vcl {

namespace {
// Writes the value only when it differs and returns whether it did, so the setters report real
// changes only.
template <class T, class V> bool Store(T &field, V value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

// --- TPen ------------------------------------------------------------------------------

void TPen::Changed()
{
    if (OnChange)
        OnChange(*this);
}

void TPen::SetColor(TColor color) { if (Store(fColor, color)) Changed(); }
// A negative width is stored as 0, so SetWidth(-3) on a pen of width 0 reports nothing.
void TPen::SetWidth(int width) { if (Store(fWidth, std::max(0, width))) Changed(); }
void TPen::SetStyle(TPenStyle style) { if (Store(fStyle, style)) Changed(); }
void TPen::SetMode(TPenMode mode) { if (Store(fMode, mode)) Changed(); }

void TPen::Assign(const TPen &source)
{
    if (&source == this)
        return;
    // Compared before the copy, since afterwards the fields would be equal anyway. One call then
    // reports up to four changed fields. The source's OnChange isn't copied, so this pen keeps its
    // own listener.
    const bool same = fColor == source.fColor && fWidth == source.fWidth && fStyle == source.fStyle && fMode == source.fMode;
    fColor = source.fColor;
    fWidth = source.fWidth;
    fStyle = source.fStyle;
    fMode = source.fMode;
    if (!same)
        Changed();
}

TLogPen TPen::ToLogPen() const
{
    // Indexed by TPenStyle, so the entries must keep that enum's order: psClear is 5 and gives
    // PS_NULL.
    static constexpr int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    return {styles[fStyle], fWidth, COLORREF(ColorToRGB(fColor))};
}

int TPen::Rop2() const
{
    static constexpr int rops[] = {R2_COPYPEN, R2_NOT, R2_XORPEN, R2_NOTXORPEN, R2_BLACK, R2_WHITE, R2_NOP};
    return rops[fMode];
}

// --- TBrush ----------------------------------------------------------------------------

void TBrush::Changed()
{
    if (OnChange)
        OnChange(*this);
}

void TBrush::SetColor(TColor color) { if (Store(fColor, color)) Changed(); }
void TBrush::SetStyle(TBrushStyle style) { if (Store(fStyle, style)) Changed(); }

void TBrush::Assign(const TBrush &source)
{
    if (&source == this)
        return;
    const bool same = fColor == source.fColor && fStyle == source.fStyle;
    fColor = source.fColor;
    fStyle = source.fStyle;
    if (!same)
        Changed();
}

TLogBrush TBrush::ToLogBrush() const
{
    const COLORREF c = COLORREF(ColorToRGB(fColor));
    switch (fStyle) {
    case bsSolid: return {BS_SOLID, c, 0};
    case bsClear: return {BS_NULL, c, 0};
    // Hatch numbers count from bsHorizontal: bsCross is 6 and bsHorizontal is 2, so the hatch is
    // 4.
    default: return {BS_HATCHED, c, int(fStyle) - int(bsHorizontal)};
    }
}

// --- TCanvas ---------------------------------------------------------------------------

TCanvas::TCanvas()
{
    // The callbacks only mark a tool as stale, so several changes in a row cost one push.
    // Replacing OnChange on a canvas's own tool would stop its later changes from reaching the DC.
    fFont.OnChange = [this](TFont &) { fFontValid = false; };
    fPen.OnChange = [this](TPen &) { fPenValid = false; };
    fBrush.OnChange = [this](TBrush &) { fBrushValid = false; };
}

TCanvas::TCanvas(HDC dc) : TCanvas() { fHandle = dc; }

TCanvas::~TCanvas() = default;

HDC TCanvas::Handle()
{
    // The base CreateHandle does nothing, so the result can still be null. An override hands over
    // its DC through SetHandle, as fHandle is private.
    if (!fHandle)
        CreateHandle();
    return fHandle;
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == fHandle)
        return;
    fHandle = dc;
    // Another DC doesn't have this canvas's tools selected, so all three must be pushed again.
    Refresh();
}

void TCanvas::Refresh()
{
    fFontValid = fPenValid = fBrushValid = false;
}

// Returns the DC with the requested tools up to date. Without a DC it returns null and leaves the
// flags alone, so the push still happens later. After a Rectangle, for example, TextOut pushes
// just the font if it is stale, as the brush is still valid.
HDC TCanvas::Ready(bool font, bool pen, bool brush)
{
    HDC dc = Handle();
    if (!dc)
        return nullptr;
    if (font && !fFontValid) {
        SelectFont(dc, fFont);
        SetTextColor(dc, COLORREF(ColorToRGB(fFont.Color())));
        fFontValid = true;
    }
    if (pen && !fPenValid) {
        SelectPen(dc, fPen.ToLogPen());
        SetROP2(dc, fPen.Rop2());
        fPenValid = true;
    }
    if (brush && !fBrushValid) {
        SelectBrush(dc, fBrush.ToLogBrush());
        SetBkColor(dc, COLORREF(ColorToRGB(fBrush.Color())));
        SetBkMode(dc, fBrush.Style() == bsSolid ? OPAQUE : TRANSPARENT);
        fBrushValid = true;
    }
    return dc;
}

TPoint TCanvas::PenPos()
{
    HDC dc = Handle();
    return dc ? dc->State().PenPos : TPoint{};
}

void TCanvas::SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }

TColor TCanvas::Pixel(int x, int y)
{
    const COLORREF c = vcl::GetPixel(Handle(), x, y);
    return c == CLR_INVALID ? ToColor(c) : TColor(std::int32_t(c));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    vcl::SetPixel(Ready(false, true, false), x, y, COLORREF(ColorToRGB(color)));
}

TRect TCanvas::ClipRect()
{
    TRect r;
    GetClipBox(Handle(), &r);
    return r;
}

void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y); }
// The brush is requested too because the background colour and mode set with it decide how the
// gaps of a dashed line are drawn.
void TCanvas::LineTo(int x, int y) { vcl::LineTo(Ready(false, true, true), x, y); }
void TCanvas::Rectangle(int l, int t, int r, int b) { vcl::Rectangle(Ready(false, true, true), l, t, r, b); }
void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h) { vcl::RoundRect(Ready(false, true, true), l, t, r, b, w, h); }
void TCanvas::Ellipse(int l, int t, int r, int b) { vcl::Ellipse(Ready(false, true, true), l, t, r, b); }
void TCanvas::Polygon(std::span<const TPoint> points) { vcl::Polygon(Ready(false, true, true), points); }
void TCanvas::Polyline(std::span<const TPoint> points) { vcl::Polyline(Ready(false, true, true), points); }

void TCanvas::FillRect(const TRect &r)
{
    if (HDC dc = Ready(false, false, true))
        vcl::FillRect(dc, r, fBrush.ToLogBrush());
}

void TCanvas::FrameRect(const TRect &r)
{
    // The frame takes just the brush's colour, so a clear or hatched brush still passes a solid
    // one here.
    if (HDC dc = Ready(false, false, true))
        vcl::FrameRect(dc, r, SolidBrush(COLORREF(ColorToRGB(fBrush.Color()))));
}

void TCanvas::DrawFocusRect(const TRect &r) { vcl::DrawFocusRect(Ready(false, false, true), r); }

void TCanvas::TextOut(int x, int y, const QString &text)
{
    HDC dc = Ready(true, false, true);
    ExtTextOutW(dc, x, y, 0, nullptr, text);
    if (dc) // the pen moves to the end of the text, as the VCL leaves it
        MoveToEx(dc, x + TextMetrics().TextWidth(fFont, text), y);
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &text)
{
    const unsigned options = ETO_CLIPPED | (fBrush.Style() != bsClear ? unsigned(ETO_OPAQUE) : 0u);
    ExtTextOutW(Ready(true, false, true), x, y, options, &r, text);
}

int TCanvas::TextRect(TRect &r, const QString &text, unsigned format)
{
    return DrawTextW(Ready(true, false, true), text, r, format);
}

TSize TCanvas::TextExtent(const QString &text)
{
    // Measuring needs no DC: windows measure outside their paint events too.
    return TextMetrics().TextExtent(fFont, text);
}

void TCanvas::Draw(int x, int y, const TGraphic &graphic) { Draw(x, y, graphic, 255); }

void TCanvas::Draw(int x, int y, const TGraphic &graphic, int opacity)
{
    if (graphic.Empty())
        return;
    graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()), opacity);
}

void TCanvas::StretchDraw(const TRect &r, const TGraphic &graphic)
{
    if (!graphic.Empty())
        graphic.Draw(*this, r, 255);
}

void TCanvas::CopyRect(const TRect &dest, TCanvas &source, const TRect &sourceRect)
{
    // The brush is made ready because the raster operation in fCopyMode may combine it with the
    // pixels. Differing sizes stretch: 10 by 10 copied to 20 by 20 doubles each side.
    StretchBlt(Ready(false, false, true), dest.Left, dest.Top, dest.Width(), dest.Height(), source.Handle(),
               sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height(), fCopyMode);
}

} // namespace vcl
