/*
 * Keeps a 32-bit pixel surface in memory for painting and sends the result to a device context.
 * SetSize builds the chain that the rest relies on: a word buffer, an image laid over it and a
 * memory DC on that image, so raw writes, GDI calls and GDI+ calls land in the same words.
 * Graphics and canvas are made on demand from the DC and go with it, while font, pen and brush
 * survive a size change. An empty surface has no DC, and the fill, text and path calls then do
 * nothing.
 */
#include "controls/GDIPUtils.Bitmap.h"

#include "controls/GDIPUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/WidgetBackend.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <new>

using namespace vcl;

namespace {

// Clamps before narrowing, so 300 becomes 255 instead of wrapping to 44, and negative values
// become 0.
std::uint8_t Byte(double v) { return std::uint8_t(std::clamp<std::int64_t>(rtl::Round(v), 0, 255)); }

} // namespace

TGPBitmap::TGPBitmap() = default;

TGPBitmap::TGPBitmap(int width, int height) { SetSize(width, height); }

TGPBitmap::~TGPBitmap()
{
    fFont.reset();
    fBrush.reset();
    fPen.reset();
    // Graphics and canvas were built on fDC, so they go while it still exists. The members then
    // fall in reverse order of declaration: DC, image, and last the words under both.
    FreeDrawingObjects();
}

std::shared_ptr<TGPBitmap> TGPBitmap::SmartCreate(int width, int height)
{
    return std::make_shared<TGPBitmap>(width, height);
}

std::unique_ptr<TGPBitmap> TGPBitmap::CaptureScreen(HWND window, const TRect &rc)
{
    auto result = std::make_unique<TGPBitmap>();
    if (rc.IsEmpty())
        return result;
    QImage shot;
    if (window == 0) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            shot = screen->grabWindow(0, rc.Left, rc.Top, rc.Width(), rc.Height()).toImage();
    } else if (TWinControl *control = FindControl(window)) {
        shot = ClientWidgetOf(control)->grab(QRect(rc.Left, rc.Top, rc.Width(), rc.Height())).toImage();
    }
    // Runs even when nothing was grabbed, as for an unknown window: the caller then gets a
    // transparent surface of rc's size.
    result->SetSize(rc.Width(), rc.Height());
    if (!shot.isNull() && !result->Empty()) {
        // a plain copy: the window's pixels made opaque words as a DC holds them
        shot = shot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The grab may differ in size from rc, so the smaller width and height bound the copy.
        for (int y = 0; y < std::min(shot.height(), result->fHeight); ++y)
            std::memcpy(result->GetPixelPtr(0, y), shot.constScanLine(y),
                        std::size_t(std::min(shot.width(), result->fWidth)) * 4);
    }
    return result;
}

void TGPBitmap::FreeDrawingObjects()
{
    fGraphics.reset();
    fCanvas.reset();
}

bool TGPBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == fWidth && height == fHeight)
        return false;
    // Tested before anything is released, so a refused size costs nothing. The limit also keeps
    // pixel counts within int: 8192 x 8192 is 67,108,864 words, or 268,435,456 bytes.
    if (width > MaxSize || height > MaxSize)
        throw rtl::Exception(QStringLiteral("Bitmap.SetSize(%1 x %2) -> Size too big in SetSize !").arg(width).arg(height));
    // Released from the top of the chain down: the image does not own the words it wraps, so the
    // buffer must be the last to go.
    FreeDrawingObjects();
    fDC.reset();
    fImage = QImage();
    fBits.reset();
    // If the allocation below fails, the surface is left consistently empty rather than with a
    // size and no words.
    fWidth = fHeight = 0;
    if (width > 0 && height > 0) {
        // all words zero: transparent black
        fBits.reset(new (std::nothrow) std::uint32_t[std::size_t(width) * std::size_t(height)]());
        if (!fBits)
            throw rtl::Exception(QStringLiteral("Can't allocate the DIB handle"));
        fImage = QImage(reinterpret_cast<uchar *>(fBits.get()), width, height, width * 4,
                        QImage::Format_ARGB32_Premultiplied);
        fDC = std::make_unique<TMemoryDC>(&fImage);
    }
    fWidth = width;
    fHeight = height;
    return true;
}

void TGPBitmap::Assign(const TGPBitmap *source)
{
    if (!source || source == this)
        return;
    if (source->Empty()) {
        SetSize(0, 0);
        return;
    }
    // An equal size keeps the buffer, the DC and its settings; the copy then overwrites all the
    // words. Font, pen and brush are not taken from the source.
    SetSize(source->fWidth, source->fHeight);
    std::memcpy(fBits.get(), source->fBits.get(), std::size_t(fWidth) * std::size_t(fHeight) * 4);
}

void TGPBitmap::Assign(TBitmap &source)
{
    SetSize(source.Width(), source.Height());
    if (!Empty())
        BitBlt(Handle(), 0, 0, fWidth, fHeight, source.DC(), 0, 0, SRCCOPY);
}

TGPGraphics &TGPBitmap::Graphics()
{
    // A reference obtained earlier from Canvas() dangles after this. FillPath and DrawPath come
    // through here too.
    fCanvas.reset();
    // Handle() is null while the surface is empty, which is why FillPath and DrawPath test fDC
    // before they call.
    if (!fGraphics)
        fGraphics = std::make_unique<TGPGraphics>(Handle());
    return *fGraphics;
}

TCanvas &TGPBitmap::Canvas()
{
    if (!fCanvas) {
        fCanvas = std::make_unique<TCanvas>(Handle());
        if (fFont)
            fCanvas->SetFont(*fFont);
    }
    return *fCanvas;
}

TFont &TGPBitmap::Font()
{
    if (!fFont)
        fFont = std::make_unique<TFont>();
    return *fFont;
}

// Built from the stored colour and width on first use. A setter that changes either one drops the
// pen, so fetch it again instead of holding the reference.
TGPPen &TGPBitmap::Pen()
{
    if (!fPen)
        fPen = std::make_unique<TGPPen>(ColorToARGB(fPenColor, 255), fPenWidth);
    return *fPen;
}

TGPBrush &TGPBitmap::Brush()
{
    if (!fBrush)
        fBrush = std::make_unique<TGPSolidBrush>(ColorToARGB(fBrushColor, 255));
    return *fBrush;
}

// The colour lives in the DC, so a size change loses it, and setting it on an empty surface has no
// effect.
TColor TGPBitmap::BackColor() const { return fDC ? TColor(fDC->State().BkColor) : clWhite; }

void TGPBitmap::SetBackColor(TColor color)
{
    if (fDC)
        SetBkColor(fDC.get(), COLORREF(ColorToRGB(color)));
}

int TGPBitmap::BackMode() const { return fDC ? fDC->State().BkMode : OPAQUE; }

void TGPBitmap::SetBackMode(int mode)
{
    if (fDC)
        SetBkMode(fDC.get(), mode);
}

void TGPBitmap::SetPenColor(TColor color)
{
    if (color == fPenColor)
        return;
    fPenColor = color;
    fPen.reset();
}

void TGPBitmap::SetPenWidth(float width)
{
    if (width == fPenWidth)
        return;
    fPenWidth = width;
    fPen.reset();
}

void TGPBitmap::SetBrushColor(TColor color)
{
    if (color == fBrushColor)
        return;
    fBrushColor = color;
    fBrush.reset();
}

// --- raw pixels

std::uint32_t *TGPBitmap::GetPixelPtr(int x, int y)
{
    if (Empty() || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return nullptr;
    // Rows follow each other without gaps: on a surface 10 wide, (3, 2) is word 2 * 10 + 3 = 23.
    return fBits.get() + std::size_t(y) * std::size_t(fWidth) + std::size_t(x);
}

std::uint32_t TGPBitmap::GetPixel(int x, int y) const
{
    if (Empty() || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return 0;
    return fBits[std::size_t(y) * std::size_t(fWidth) + std::size_t(x)];
}

void TGPBitmap::SetPixel(int x, int y, std::uint32_t color)
{
    if (std::uint32_t *p = GetPixelPtr(x, y))
        *p = color;
}

void TGPBitmap::Clear(std::uint32_t color)
{
    // the image's own fill writes the word as given, with Qt's wide stores
    if (!Empty())
        fImage.fill(color);
}

void TGPBitmap::FillRect(int x, int y, int x2, int y2, std::uint32_t color)
{
    // Rejecting empty and outside rectangles first guarantees that the clipped one below has at
    // least one column and one row.
    if (Empty() || x >= x2 || y >= y2 || x >= fWidth || y >= fHeight || x2 <= 0 || y2 <= 0)
        return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    x2 = std::min(x2, fWidth);
    y2 = std::min(y2, fHeight);
    if (x == 0 && y == 0 && x2 == fWidth && y2 == fHeight) {
        Clear(color);
        return;
    }
    // Rows 10 to 19 of a surface 100 wide become a single fill of 1000 words.
    if (x == 0 && x2 == fWidth) { // whole rows are one run of words
        FillPixels(GetPixelPtr(0, y), fWidth * (y2 - y), color);
        return;
    }
    for (int row = y; row < y2; ++row)
        FillPixels(GetPixelPtr(x, row), x2 - x, color);
}

// The target already excludes x2 and y2, so (0, 0, 10, 10) fills columns and rows 0 to 8.
void TGPBitmap::FillRect(const TRect &r, std::uint32_t color) { FillRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1, color); }

void TGPBitmap::HLine(int x, int y, int x2, std::uint32_t color)
{
    if (Empty() || y < 0 || y >= fHeight || !ClipSpan(x, x2, fWidth))
        return;
    // ClipSpan has ordered and clipped both ends in place. On a surface 4 wide, 5 to -3 becomes 0
    // to 3, and the + 1 counts the included end: 4 words.
    FillPixels(GetPixelPtr(x, y), x2 - x + 1, color);
}

void TGPBitmap::VLine(int x, int y, int y2, std::uint32_t color)
{
    if (Empty() || x < 0 || x >= fWidth || !ClipSpan(y, y2, fHeight))
        return;
    for (int row = y; row <= y2; ++row)
        *GetPixelPtr(x, row) = color;
}

void TGPBitmap::RoundRect(int x, int y, int x2, int y2, std::uint32_t color)
{
    HLine(x + 1, y, x2 - 1, color);
    HLine(x + 1, y2, x2 - 1, color);
    VLine(x, y + 1, y2 - 1, color);
    VLine(x2, y + 1, y2 - 1, color);
}

// The ends step in by 4, 2, 1 and 1 columns. For y = 0 and y2 = 20 the block covers rows 4 to 15
// and the lower steps rows 17 to 20. The block excludes x2, so its last column is x2 - 1, as in
// the rows inset by 1.
void TGPBitmap::RFillRect(int x, int y, int x2, int y2, std::uint32_t color)
{
    HLine(x + 4, y, x2 - 4, color);
    HLine(x + 2, y + 1, x2 - 2, color);
    HLine(x + 1, y + 2, x2 - 1, color);
    HLine(x + 1, y + 3, x2 - 1, color);
    FillRect(x, y + 4, x2, y2 - 4, color);
    HLine(x + 1, y2 - 3, x2 - 1, color);
    HLine(x + 1, y2 - 2, x2 - 1, color);
    HLine(x + 2, y2 - 1, x2 - 2, color);
    HLine(x + 4, y2, x2 - 4, color);
}

void TGPBitmap::ColorScale(std::uint32_t color)
{
    if (!Empty())
        ColorizePixels(fBits.get(), color, fWidth * fHeight);
}

void TGPBitmap::GrayScale()
{
    if (Empty())
        return;
    std::uint32_t *p = fBits.get();
    for (int i = 0, n = fWidth * fHeight; i < n; ++i) {
        const std::uint32_t w = p[i];
        // The weights add up to 1, so the grey cannot exceed the largest channel and premultiplied
        // pixels stay valid under their unchanged alpha. Half-transparent red 0x80800000 gives
        // 0.30 * 128 = 38.4, so 0x80262626.
        const std::uint32_t g = Byte(0.30 * ((w >> 16) & 0xFF) + 0.59 * ((w >> 8) & 0xFF) + 0.11 * (w & 0xFF));
        p[i] = (w & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
}

// --- GDI

void TGPBitmap::SetFont(const TFont &font)
{
    // Stored even without a DC, so that a canvas created later starts with this font.
    Font().Assign(font);
    if (!fDC)
        return;
    SelectFont(fDC.get(), *fFont);
    // The qualifier is needed because the member SetTextColor hides the GDI function.
    vcl::SetTextColor(fDC.get(), COLORREF(ColorToRGB(fFont->Color())));
    SetBkMode(fDC.get(), TRANSPARENT);
}

void TGPBitmap::SetFont(const QString &face, TFontStyles style, int size)
{
    // Edits a copy of the current font and applies it once, so the DC is not reselected for each
    // property.
    TFont font(Font());
    font.SetName(face);
    font.SetStyle(style);
    font.SetSize(size);
    SetFont(font);
}

TColor TGPBitmap::SetTextColor(TColor color)
{
    if (!fDC)
        return clBlack;
    return TColor(vcl::SetTextColor(fDC.get(), COLORREF(ColorToRGB(color))));
}

TSize TGPBitmap::TextExtent(const QString &text)
{
    TSize size{};
    if (fDC)
        GetTextExtentPoint32W(fDC.get(), text, &size);
    return size;
}

void TGPBitmap::TextOut(int x, int y, const QString &text)
{
    if (fDC)
        TextOutW(fDC.get(), x, y, text);
}

void TGPBitmap::TextOut(int x, int y, const TRect &rc, const QString &text)
{
    if (fDC)
        ExtTextOutW(fDC.get(), x, y, ETO_CLIPPED, &rc, text);
}

TPoint TGPBitmap::TextOut(const TRect &rc, const QString &text, TAlignment horzAlign, TVerticalAlignment vertAlign)
{
    // Alignment starts from the left and top. Text 40 wide centred in 10 .. 110 begins at 10 +
    // (100 - 40) / 2 = 40; text 140 wide begins at -10 and is clipped at both ends.
    const TSize size = TextExtent(text);
    TPoint p{rc.Left, rc.Top};
    if (horzAlign == taCenter)
        p.X = rc.Left + (rc.Width() - size.cx) / 2;
    else if (horzAlign == taRightJustify)
        p.X = rc.Right - size.cx;
    if (vertAlign == taVerticalCenter)
        p.Y = rc.Top + (rc.Height() - size.cy) / 2;
    else if (vertAlign == taAlignBottom)
        p.Y = rc.Bottom - size.cy;
    TextOut(p.X, p.Y, rc, text);
    return p;
}

void TGPBitmap::SetClip(int x, int y, int x2, int y2)
{
    // Intersects with the clip in force, so repeated calls can narrow the area but not widen it;
    // ResetClip starts over.
    if (fDC)
        IntersectClipRect(fDC.get(), x, y, x2, y2);
}

void TGPBitmap::ResetClip()
{
    if (fDC)
        SelectClipRgn(fDC.get(), nullptr);
}

void TGPBitmap::FillRoundRect(const TRect &r, std::uint32_t color, std::uint32_t radius)
{
    RoundRectWith(r, SolidBrush(color), TLogPen{PS_NULL, 1, 0}, radius);
}

void TGPBitmap::FillRoundRect(const TRect &r, std::uint32_t color, std::uint32_t border, std::uint32_t radius)
{
    RoundRectWith(r, SolidBrush(color), SolidPen(border), radius);
}

void TGPBitmap::RoundRectWith(const TRect &r, const TLogBrush &brush, const TLogPen &pen, std::uint32_t radius)
{
    if (!fDC)
        return;
    const TLogBrush oldBrush = SelectBrush(fDC.get(), brush);
    const TLogPen oldPen = SelectPen(fDC.get(), pen);
    // The value is the corner ellipse's full width and height, so 8 gives a curve that spans 4
    // pixels each way.
    vcl::RoundRect(fDC.get(), r.Left, r.Top, r.Right, r.Bottom, int(radius), int(radius));
    SelectPen(fDC.get(), oldPen);
    SelectBrush(fDC.get(), oldBrush);
}

// --- GDI+

void TGPBitmap::FillPath(const TGPGraphicsPath &path)
{
    if (fDC)
        Graphics().FillPath(Brush(), path);
}

void TGPBitmap::DrawPath(const TGPGraphicsPath &path)
{
    if (fDC)
        Graphics().DrawPath(Pen(), path);
}

// --- output

void TGPBitmap::DrawTo(HDC dc, int x, int y)
{
    if (!Empty())
        BitBlt(dc, x, y, fWidth, fHeight, Handle(), 0, 0, SRCCOPY);
}

void TGPBitmap::Blend(HDC dc, int x, int y, const TGPBitmap &source, std::uint8_t alpha)
{
    // source-over with the source's own premultiplied alpha and a constant one, no
    // stretching: the blend of a 32-bit surface, without a copy of its pixels
    if (!dc || source.Empty())
        return;
    DrawImage(dc, Bounds(x, y, source.fWidth, source.fHeight), source.fImage, source.fImage.rect(), alpha);
}

void TGPBitmap::PaintTo(HDC dc, int x, int y, TColor color, std::uint8_t opacity)
{
    if (Empty())
        return;
    if (color == clDefault) {
        Blend(dc, x, y, *this, opacity);
        return;
    }
    // ColorScale rewrites pixels in place, so the tint goes to a temporary copy that is freed on
    // return.
    const auto tinted = SmartCreate(0, 0);
    tinted->Assign(this);
    tinted->ColorScale(ColorToARGB(color, 255));
    Blend(dc, x, y, *tinted, opacity);
}

void TGPBitmap::Draw(int x, int y, const TGPBitmap *bitmap, std::uint8_t alpha)
{
    if (bitmap && fDC)
        Blend(fDC.get(), x, y, *bitmap, alpha);
}

void TGPBitmap::Draw(int x, int y, const TGraphic &picture, TColor color, std::uint8_t alpha)
{
    if (!fDC)
        return;
    if (color == clDefault) {
        Canvas().Draw(x, y, picture);
        return;
    }
    // Tinting happens on a separate surface, since ColorScale here would also recolour what is
    // already painted. Areas the picture leaves transparent are skipped by the tint and blend to
    // nothing.
    TGPBitmap temp(picture.Width(), picture.Height());
    if (temp.Empty())
        return;
    temp.Clear(0);
    temp.Canvas().Draw(0, 0, picture);
    temp.ColorScale(ColorToARGB(color, 255));
    Draw(x, y, &temp, alpha);
}

// --- unit routines

bool ClipSpan(int &a, int &b, int count)
{
    // With count 5, the pair 7 and -2 becomes 0 and 4 and gives true; 8 and 9 becomes 8 and 4 and
    // gives false. A count of 0 gives false for any pair.
    SortPair(a, b);
    a = std::max(a, 0);
    b = std::min(b, count - 1);
    return b >= a;
}

void FillPixels(std::uint32_t *p, int count, std::uint32_t value)
{
    // Accepts null and counts below 1, so callers can pass GetPixelPtr's result straight in.
    if (p && count > 0)
        std::fill_n(p, count, value);
}

void ColorizePixels(std::uint32_t *p, std::uint32_t color, int count)
{
    if (!p || count <= 0)
        return;
    // Ordered blue, green, red, alpha, so that index k matches the byte at bit 8 * k below.
    const float c[4] = {float(color & 0xFF), float((color >> 8) & 0xFF), float((color >> 16) & 0xFF),
                        float(color >> 24)};
    for (int i = 0; i < count; ++i) {
        const std::uint32_t w = p[i];
        if (w == 0xFFFFFFFFu || (w >> 24) == 0)
            continue;
        const float b = float(w & 0xFF), g = float((w >> 8) & 0xFF), r = float((w >> 16) & 0xFF), a = float(w >> 24);
        // This is alpha plus half the luminance. A black pixel with alpha 128 gives 128, so
        // tinting with 0xFFFF0000 yields 0x80800000, correctly premultiplied. Opaque grey 100
        // gives 305: a tint channel of 128 becomes 153, while one of 255 is held at 255 by Byte.
        const float v = (0.11f * b + 0.59f * g + 0.30f * r + 2.0f * a) / 2.0f;
        std::uint32_t out = 0;
        for (int k = 0; k < 4; ++k)
            out |= std::uint32_t(Byte(double(v * c[k] / 255.0f))) << (8 * k);
        p[i] = out;
    }
}

namespace {
int gSharedFillUsers = 0;
std::unique_ptr<TGPBitmap> gSharedFill;
} // namespace

TGPBitmap *SharedFillBitmap() { return gSharedFill.get(); }

void InitialiserGDIPBitmap()
{
    if (gSharedFillUsers++ == 0)
        gSharedFill = std::make_unique<TGPBitmap>(4, 4);
}

void FinaliserGDIPBitmap()
{
    // The test for a positive count makes a surplus call harmless, so the counter cannot go
    // negative and spoil the next first use.
    if (gSharedFillUsers > 0 && --gSharedFillUsers == 0)
        gSharedFill.reset();
}
