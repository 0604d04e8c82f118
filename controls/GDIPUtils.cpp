/*
 * Provides colour conversion, flat GDI fills, border widths with change notification, and rounded
 * shapes drawn through GDI+. The GDI routines share one fill primitive that takes 0x00BBGGRR
 * colours and restores the DC's background colour; the GDI+ parts take 0xAARRGGBB, so colours pass
 * through ColorToARGB first. The panel painter holds state across calls: Start binds it to a DC,
 * FillBackground paints and leaves a rounded clip for the content, and DrawBorder or Done removes
 * that clip and strokes the outline.
 */
#include "controls/GDIPUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Canvas.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

// Nearest integer, ties to even (the default rounding mode).
int Nearest(double v) { return int(std::nearbyint(v)); }
// The same rounding for float values: 2.5 gives 2 and 3.5 gives 4.
int NearestF(float v) { return int(std::nearbyintf(v)); }

// Turns system colours into real ones and clears the top byte, the form that OpaqueFill expects.
std::uint32_t Resolved(TColor color) { return std::uint32_t(ColorToRGB(color)) & 0x00FFFFFF; }

// The fill primitive of the routines below: an opaque empty text output.
void OpaqueFill(HDC dc, const TRect &r, std::uint32_t color)
{
    // The opaque option fills the rectangle with the background colour, so no brush has to be
    // created or selected. The old colour is put back for the caller's own text output.
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, u"");
    SetBkColor(dc, old);
}

} // namespace

// Swaps red and blue between the two layouts: 0x000000FF with alpha 255 becomes 0xFFFF0000. A
// negative colour is a system colour whose index is in the low byte. The channels are not
// multiplied by alpha.
std::uint32_t ColorToARGB(TColor color, std::uint8_t alpha)
{
    std::uint32_t c = std::uint32_t(color);
    if (std::int32_t(color) < 0)
        c = std::uint32_t(GetSysColor(int(c & 0xFF)));
    const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return (std::uint32_t(alpha) << 24) | (r << 16) | (g << 8) | b;
}

// Drops alpha and leaves the top byte 0, so the result cannot be taken for a system colour.
TColor ARGBToColor(std::uint32_t value)
{
    const std::uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    return TColor(std::int32_t(r | (g << 8) | (b << 16)));
}

std::uint32_t BlendARGB(std::uint32_t c1, std::uint32_t c2, int amount)
{
    std::uint32_t out = 0;
    // An amount of 0 gives c1 and 255 gives c2; from 0 to 255, an amount of 128 gives 128. Amounts
    // outside that range extrapolate and are clamped for each byte. Alpha is blended like the
    // colours.
    const float k = float(amount) / 255.0f;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((c1 >> shift) & 0xFF), b = float((c2 >> shift) & 0xFF);
        const int v = std::clamp(NearestF(a + (b - a) * k), 0, 255);
        out |= std::uint32_t(v) << shift;
    }
    return out;
}

TColor BlendColors(TColor c1, TColor c2, int amount)
{
    return ARGBToColor(BlendARGB(ColorToARGB(c1, 255), ColorToARGB(c2, 255), amount));
}

TColor ColorOrDefault(TColor color, TColor defaultColor) { return color == clDefault ? defaultColor : color; }

TColor ScaleColorPercent(TColor color, int percent)
{
    std::uint32_t c = std::uint32_t(color);
    if (std::int32_t(color) < 0)
        c = std::uint32_t(GetSysColor(int(c & 0xFF)));
    // At 50 percent a channel of 200 becomes 100; at 150 percent it would be 300 and is held at
    // 255.
    const float k = float(percent) / 100.0f;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = std::clamp(NearestF(float((c >> shift) & 0xFF) * k), 0, 255);
        out |= std::uint32_t(v) << shift;
    }
    const std::int64_t top = std::clamp<std::int64_t>(std::int64_t((c >> 24) & 0xFF) * percent, 0, 255);
    out |= std::uint32_t(top) << 24;
    return TColor(std::int32_t(out));
}

void SortPair(int &a, int &b)
{
    if (b < a)
        std::swap(a, b);
}

void FrameRectColor(HDC dc, int x, int y, int w, int h, std::uint32_t color)
{
    // Four strips one pixel thick, all inside the w x h area. They overlap in the corners, which
    // does not show because the fill is opaque.
    OpaqueFill(dc, Rect(x, y, x + w, y + 1), color);
    OpaqueFill(dc, Rect(x, y, x + 1, y + h), color);
    OpaqueFill(dc, Rect(x + w - 1, y, x + w, y + h), color);
    OpaqueFill(dc, Rect(x, y + h - 1, x + w, y + h), color);
}

// x2 is part of the line, while a rectangle's right edge is not, hence the + 1.
void HLineColor(HDC dc, int x, int y, int x2, std::uint32_t color) { OpaqueFill(dc, Rect(x, y, x2 + 1, y + 1), color); }

void FillBoundsColor(HDC dc, int x, int y, int w, int h, std::uint32_t color)
{
    OpaqueFill(dc, Bounds(x, y, w, h), color);
}

void DrawBorderWidths(HDC dc, const TRect &r, std::uint32_t color, const TBorderWidths &widths)
{
    if (widths.Top() > 0)
        OpaqueFill(dc, Rect(r.Left, r.Top, r.Right, r.Top + widths.Top()), color);
    if (widths.Bottom() > 0)
        OpaqueFill(dc, Rect(r.Left, r.Bottom - widths.Bottom(), r.Right, r.Bottom), color);
    // The side strips run between the top and bottom strips, so the corners belong to those and
    // are painted once.
    if (widths.Left() > 0)
        OpaqueFill(dc, Rect(r.Left, r.Top + widths.Top(), r.Left + widths.Left(), r.Bottom - widths.Bottom()), color);
    if (widths.Right() > 0)
        OpaqueFill(dc, Rect(r.Right - widths.Right(), r.Top + widths.Top(), r.Right, r.Bottom - widths.Bottom()), color);
}

void FillRectPackedBorders(HDC dc, const TRect &r, std::uint16_t packed, std::uint32_t innerColor,
                           std::uint32_t borderColor)
{
    TRect inner = r;
    if (packed != 0) {
        // Four bits for each side, from the high end: left, top, right, bottom. 0x1203 means left
        // 1, top 2, right 0, bottom 3.
        const int left = (packed >> 12) & 0xF, top = (packed >> 8) & 0xF, right = (packed >> 4) & 0xF,
                  bottom = packed & 0xF;
        if (top != 0) {
            OpaqueFill(dc, Rect(inner.Left, inner.Top, inner.Right, inner.Top + top), borderColor);
            // Each painted side shrinks the rectangle that the next ones use. With 0x1203 in (0,
            // 0, 10, 10) the left strip covers rows 2 to 6, and the inner colour gets (1, 2, 10,
            // 7).
            inner.Top += top;
        }
        if (bottom != 0) {
            OpaqueFill(dc, Rect(inner.Left, inner.Bottom - bottom, inner.Right, inner.Bottom), borderColor);
            inner.Bottom -= bottom;
        }
        if (left != 0) {
            OpaqueFill(dc, Rect(inner.Left, inner.Top, inner.Left + left, inner.Bottom), borderColor);
            inner.Left += left;
        }
        if (right != 0) {
            OpaqueFill(dc, Rect(inner.Right - right, inner.Top, inner.Right, inner.Bottom), borderColor);
            inner.Right -= right;
        }
    }
    if (!inner.IsEmpty())
        OpaqueFill(dc, inner, innerColor);
}

void TextOutColor(HDC dc, int x, int y, unsigned options, const TRect *rect, const QString &text, TColor color)
{
    const COLORREF old = SetTextColor(dc, Resolved(color));
    ExtTextOutW(dc, x, y, options, rect, text);
    SetTextColor(dc, old);
}

TRect RectFToRect(const TGPRectF &r)
{
    // The far edges are rounded as sums, not as rounded origin plus rounded size, so rectangles
    // that touch still touch afterwards. X 0.4 and width 10.4 give a right edge of 11, where
    // rounding them apart would give 10.
    return Rect(Nearest(r.X), Nearest(r.Y), Nearest(double(r.X) + double(r.Width)),
                Nearest(double(r.Y) + double(r.Height)));
}

// --- TBorderWidths

void TBorderWidths::Set(int &field, int v)
{
    // Negative widths become 0 before the comparison, so setting -3 on a side that is already 0
    // raises no notification.
    v = std::max(0, v);
    if (field == v)
        return;
    field = v;
    Changed();
}

// Stores the four sides directly, so listeners get one notification instead of up to four. It is
// sent even when nothing changed.
void TBorderWidths::SetAll(int v)
{
    v = std::max(0, v);
    fLeft = fTop = fRight = fBottom = v;
    Changed();
}

// Leaves the notification to the caller, which sends a single one if the result is true.
bool TBorderWidths::AssignSides(int left, int top, int right, int bottom)
{
    const bool differs = left != fLeft || top != fTop || right != fRight || bottom != fBottom;
    fLeft = left;
    fTop = top;
    fRight = right;
    fBottom = bottom;
    return differs;
}

void TBorderWidths::Assign(const rtl::TPersistent *source)
{
    if (auto *other = dynamic_cast<const TBorderWidths *>(source)) {
        if (AssignSides(other->fLeft, other->fTop, other->fRight, other->fBottom))
            Changed();
        return;
    }
    // Reached for any source that is not a TBorderWidths, and for null, since the cast gives null
    // in both cases.
    rtl::TPersistent::Assign(source);
}

void TBorderWidths::Assign(const TMargins &m)
{
    if (AssignSides(m.Left(), m.Top(), m.Right(), m.Bottom()))
        Changed();
}

// Makes opposite sides fit the given size: left 8 and right 6 in a width of 10 become 5 and 5, and
// a width of 11 also gives 5 and 5. Both sides are replaced even if one of them was small.
// OnChange is not called.
void TBorderWidths::Validate(int width, int height)
{
    if (width < fLeft + fRight)
        fLeft = fRight = width / 2;
    if (height < fTop + fBottom)
        fTop = fBottom = height / 2;
}

void TBorderWidths::Changed()
{
    if (OnChange)
        OnChange(this);
}

// --- rounded shapes

std::unique_ptr<TGPGraphicsPath> CreateRoundRectPathF(const TGPRectF &r, float radius, TGPRoundCorners corners)
{
    auto path = std::make_unique<TGPGraphicsPath>(FillModeAlternate);
    // Arcs are given by the box around their full ellipse, so they need the diameter. The radius
    // is not limited here: unless 2 * radius fits into both width and height, opposite arcs
    // overlap.
    const float x = r.X, y = r.Y, w = r.Width, h = r.Height, d = 2 * radius;
    if (radius <= 0 || corners == TGPRoundCorners()) {
        path->AddRectangle(r);
        return path;
    }
    if (corners == AllRoundCorners()) {
        // Angles run clockwise from the positive x axis, so 180 with a sweep of 90 goes from the
        // left edge to the top. GDI+ joins consecutive segments with straight lines, which
        // supplies the edges; CloseFigure adds the left one.
        path->AddArc(x, y, d, d, 180, 90);
        path->AddArc(x + w - d, y, d, d, 270, 90);
        path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path->AddArc(x, y + h - d, d, d, 90, 90);
        path->CloseFigure();
        return path;
    }
    // A square corner is replaced by a short line that starts or ends in the corner point. The
    // clockwise order has to stay, because the joining lines follow the order in which segments
    // are added.
    if (corners.testFlag(rcTopLeft))
        path->AddArc(x, y, d, d, 180, 90);
    else
        path->AddLine(x, y, x + radius, y);
    if (corners.testFlag(rcTopRight))
        path->AddArc(x + w - d, y, d, d, 270, 90);
    else
        path->AddLine(x + w - radius, y, x + w, y);
    if (corners.testFlag(rcBottomRight))
        path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
    else
        path->AddLine(x + w, y + h - radius, x + w, y + h);
    if (corners.testFlag(rcBottomLeft))
        path->AddArc(x, y + h - d, d, d, 90, 90);
    else
        path->AddLine(x + radius, y + h, x, y + h);
    path->CloseFigure();
    return path;
}

std::unique_ptr<TGPGraphicsPath> CreateRoundRectPath(const TRect &r, int radius, TGPRoundCorners corners)
{
    return CreateRoundRectPathF(MakeRect(float(r.Left), float(r.Top), float(r.Width()), float(r.Height())),
                                float(radius), corners);
}

namespace {

// A pen centred on the path spreads half its width to each side, so the path moves in by that
// much. For 0 .. 100 and a pen of 4 the path runs from 2 to 98 and the stroke fills exactly 0 .. 4
// and 96 .. 100.
TGPRectF PenRect(const TRect &r, float penWidth)
{
    return MakeRect(float(r.Left) + penWidth / 2, float(r.Top) + penWidth / 2, float(r.Width()) - penWidth,
                    float(r.Height()) - penWidth);
}

} // namespace

void DrawRoundRectDC(HDC dc, const TRect &r, int penWidth, int radius, TGPRoundCorners corners, TColor penColor,
                     TColor fillColor)
{
    // Without a pen colour, a rounded corner or a pen width nothing is drawn, the fill included.
    if (penColor == clNone || corners == TGPRoundCorners() || penWidth <= 0)
        return;
    const auto path = CreateRoundRectPathF(PenRect(r, float(penWidth)), float(radius), corners);
    TGPGraphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    // Filled before the outline, so that the stroke covers the edge of the fill. The half-pixel
    // offset is set later and here affects the outline alone, while DrawRoundRectGP sets it before
    // both.
    if (fillColor != clNone)
        graphics.FillPath(TGPSolidBrush(ColorToARGB(fillColor, 255)), *path);
    TGPPen pen(ColorToARGB(penColor, 255), float(penWidth));
    pen.SetAlignment(PenAlignmentCenter);
    graphics.SetPixelOffsetMode(PixelOffsetModeHalf);
    graphics.DrawPath(pen, *path);
}

void DrawRoundRectGP(TGPGraphics &graphics, const TRect &r, int radius, TGPRoundCorners corners, TColor penColor,
                     TColor fillColor, float penWidth)
{
    if (penColor == clNone || corners == TGPRoundCorners() || penWidth <= 0)
        return;
    const auto path = CreateRoundRectPathF(PenRect(r, penWidth), float(radius), corners);
    // The smoothing and pixel offset modes stay changed on the caller's graphics after the return.
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(ColorToARGB(penColor, 255), penWidth);
    pen.SetAlignment(PenAlignmentCenter);
    graphics.SetPixelOffsetMode(PixelOffsetModeHalf);
    if (fillColor != clNone)
        graphics.FillPath(TGPSolidBrush(ColorToARGB(fillColor, 255)), *path);
    graphics.DrawPath(pen, *path);
}

void DrawEllipseShadow(TGPGraphics &graphics, float x, float y, float w, float h, int spread, std::uint8_t alpha)
{
    const float s = float(spread);
    TGPGraphicsPath path;
    path.AddEllipse(x - s / 2, y - s / 2, w + s, h + 2 * s);
    TGPPathGradientBrush brush(path);
    // Black with the given alpha in the centre, fading to fully transparent at the edge of the
    // path.
    brush.SetCenterColor(std::uint32_t(alpha) << 24);
    const ARGB surround[] = {0};
    brush.SetSurroundColors(surround);
    TGPPen pen(brush, 4 * s);
    // The ellipse lies 2 * s outside the given one and the pen is 4 * s wide, so the stroke starts
    // at the given outline and goes outwards. A spread of 3 gives an offset of 6 and a band of 12.
    graphics.DrawEllipse(pen, x - 2 * s, y - 2 * s, w + 4 * s, h + 4 * s);
}

void DrawHeaderFrame(const TFramePaintInfo &info, HDC dc, const TRect &r)
{
    const int a = info.BorderWidth;
    const bool sep = info.BorderColor != clNone;
    // regions are device pixels: R's logical corner moved by the DC's origins
    TPoint origin = r.TopLeft();
    LPtoDP(dc, std::span<TPoint>(&origin, 1));
    const TRect d = r.Offsetted(origin.X - r.Left, origin.Y - r.Top);

    TRegion full = CreateRectRgn(d.Left, d.Top, d.Right + 1, d.Bottom + 1);
    // GDI takes the full size of the corner ellipse: a radius of 10 gives 16.
    const int e = Nearest(double(info.Radius) * 1.6);
    TRegion outside;
    // The rounded region lies within full, so XOR leaves just what is outside the rounded shape.
    CombineRgn(outside, CreateRoundRectRgn(d.Left + 1, d.Top + 1, d.Right, d.Bottom, e, e), full, RGN_XOR);

    TRegion frame;
    // XOR with the inner rectangle leaves a ring as wide as the border; the bands for caption,
    // header and footer are then added to it.
    CombineRgn(frame, CreateRectRgn(d.Left + a, d.Top + a, d.Right - a, d.Bottom - a), full, RGN_XOR);
    const int topBand = a + info.CaptionHeight + info.HeaderHeight;
    if (topBand > 0)
        CombineRgn(frame, frame, CreateRectRgn(d.Left, d.Top, d.Right, d.Top + topBand), RGN_OR);
    if (info.FooterHeight > 0) {
        CombineRgn(frame, frame, CreateRectRgn(d.Left, d.Bottom - info.FooterHeight - a, d.Right, d.Bottom), RGN_OR);
        // In grid mode the footer's interior is taken out again, so whatever is there survives and
        // just its border part is painted.
        if (info.GridMode)
            CombineRgn(frame, frame,
                       CreateRectRgn(d.Left + a, d.Bottom - info.FooterHeight - a, d.Right - a, d.Bottom - a), RGN_XOR);
    }
    CombineRgn(frame, frame, outside, RGN_XOR);

    TRegion previous;
    const bool hadClip = GetClipRgn(dc, previous) == 1;
    // With the frame as clip, the fills below can be plain full-width rectangles without touching
    // the content area or the outer corners.
    SelectClipRgn(dc, &frame);

    TRect w = r;
    if (info.CaptionHeight > 0) {
        // The first band also covers the top border. With a border of 2 and a caption of 20 it has
        // 22 rows, and the separator replaces the last of them.
        const int rows = a + info.CaptionHeight;
        OpaqueFill(dc, Rect(w.Left, w.Top, w.Right, w.Top + rows), Resolved(info.CaptionColor));
        if (sep)
            OpaqueFill(dc, Rect(w.Left, w.Top + rows - 1, w.Right, w.Top + rows), Resolved(info.BorderColor));
        w.Top += rows;
    }
    if (info.HeaderHeight > 0) {
        // The border is added only if no caption has covered it already, and the separator takes
        // one row of the header's height. Border 2, no caption, header 20 and a separator give 21
        // rows plus 1.
        const int rows = (info.CaptionHeight <= 0 ? a : 0) + info.HeaderHeight - (sep ? 1 : 0);
        OpaqueFill(dc, Rect(w.Left, w.Top, w.Right, w.Top + rows), Resolved(info.HeaderColor));
        if (sep)
            OpaqueFill(dc, Rect(w.Left, w.Top + rows, w.Right, w.Top + rows + 1), Resolved(info.BorderColor));
        w.Top += rows + (sep ? 1 : 0);
    }
    // The two heights add up to 0, as when neither band is shown, so the top border is still
    // unpainted.
    if (info.HeaderHeight == -info.CaptionHeight && a > 0) {
        OpaqueFill(dc, Rect(w.Left, w.Top, w.Right, w.Top + a), Resolved(info.Color));
        w.Top += a;
    }
    // This rectangle spans the whole middle, but the clip lets just the side borders through.
    w.Bottom = r.Bottom - info.FooterHeight - a;
    if (!w.IsEmpty())
        OpaqueFill(dc, w, Resolved(info.Color));
    w.Top = w.Bottom;
    if (info.FooterHeight > 0) {
        OpaqueFill(dc, Rect(w.Left, w.Top + (sep ? 1 : 0), w.Right, r.Bottom), Resolved(info.FooterColor));
        if (sep)
            OpaqueFill(dc, Rect(w.Left, w.Top, w.Right, w.Top + 1), Resolved(info.BorderColor));
    } else if (a > 0) {
        OpaqueFill(dc, Rect(w.Left, w.Top, w.Right, r.Bottom), Resolved(info.Color));
    }

    // The corners outside the rounded shape get the outer colour through their own clip, after
    // which the caller's clip is restored, or cleared if there was none.
    SelectClipRgn(dc, &outside);
    OpaqueFill(dc, r, Resolved(info.OuterColor));
    SelectClipRgn(dc, hadClip ? &previous : nullptr);

    TGPGraphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    // One pixel smaller than r, because a pen of width 1 along the far edges would otherwise fall
    // just beyond the rectangle.
    const auto path = CreateRoundRectPathF(
        MakeRect(float(r.Left), float(r.Top), float(r.Width() - 1), float(r.Height() - 1)), float(info.Radius),
        info.Corners);
    graphics.DrawPath(TGPPen(ColorToARGB(info.PenColor, 255), 1.0f), *path);
}

// --- TGPPanelPainter

TGPPanelPainter::~TGPPanelPainter()
{
    try {
        Done();
    } catch (...) {
        // a destructor lets nothing out; the clip is already put back by RemoveClip
    }
}

void TGPPanelPainter::Init()
{
    // Goes first, because it needs the DC and the saved clip. The DC and the rectangle are not
    // reset here.
    RemoveClip();
    Graphics.reset();
    Path.reset();
    DashStyle = 0;
    BorderWidth = 1.0f;
    BorderColor = clNone;
    Color = clNone;
    ColorTo = clNone;
    CornerColor = clNone;
    GradientMode = 0;
    Radius = 0;
    Corners = {};
}

void TGPPanelPainter::Start(TCanvas &canvas, const TRect &r) { Start(canvas.Handle(), r); }

void TGPPanelPainter::Start(HDC dc, const TRect &r)
{
    // Finish an earlier round with Done before starting another: a clip that is still set belongs
    // to the old DC, and RemoveClip would restore it on the new one.
    DC = dc;
    Graphics = std::make_unique<TGPGraphics>(dc);
    Graphics->SetPageUnit(UnitPixel);
    Rect = MakeRect(float(r.Left), float(r.Top), float(r.Width()), float(r.Height()));
}

void TGPPanelPainter::RemoveClip()
{
    // ClipRegion doubles as the sign that a clip is in force, so repeated calls do nothing.
    if (!ClipRegion)
        return;
    if (DC)
        SelectClipRgn(DC, fPreviousClip ? &*fPreviousClip : nullptr);
    ClipRegion.reset();
    fPreviousClip.reset();
}

void TGPPanelPainter::FillBackground()
{
    if (!DC || !Graphics)
        return;
    // A clip left by an earlier fill must go first, or it would be saved below as the caller's
    // own.
    RemoveClip();
    const int r = NearestF(Radius);
    // Paints the squares behind the rounded corners; the shape drawn next covers all but the parts
    // outside its curve.
    if (CornerColor != clNone) {
        const TRect ir = RectFToRect(Rect);
        const std::uint32_t c = Resolved(CornerColor);
        if (Corners.testFlag(rcTopLeft))
            OpaqueFill(DC, Bounds(ir.Left, ir.Top, r, r), c);
        if (Corners.testFlag(rcTopRight))
            OpaqueFill(DC, Bounds(ir.Right - r, ir.Top, r, r), c);
        if (Corners.testFlag(rcBottomLeft))
            OpaqueFill(DC, Bounds(ir.Left, ir.Bottom - r, r, r), c);
        if (Corners.testFlag(rcBottomRight))
            OpaqueFill(DC, Bounds(ir.Right - r, ir.Bottom - r, r, r), c);
    }
    Path = CreateRoundRectPathF(MakeRect(Rect.X + BorderWidth / 2, Rect.Y + BorderWidth / 2, Rect.Width - BorderWidth,
                                         Rect.Height - BorderWidth),
                                Radius, Corners);
    if (Color != clNone) {
        Graphics->SetSmoothingMode(SmoothingModeNone);
        // Fills through a clip instead of filling the path, so the gradient runs over the full
        // rectangle and not the inset path.
        Graphics->SetClip(*Path, CombineModeReplace);
        std::unique_ptr<TGPBrush> brush;
        if (ColorTo != clNone && GradientMode != 0) {
            const TGPPointF from = MakePoint(Rect.X, Rect.Y);
            // Mode 1 runs from left to right, any other mode except 0 from top to bottom.
            const TGPPointF to = GradientMode == 1 ? MakePoint(Rect.X + Rect.Width, Rect.Y)
                                                   : MakePoint(Rect.X, Rect.Y + Rect.Height);
            brush = std::make_unique<TGPLinearGradientBrush>(from, to, ColorToARGB(Color, 255), ColorToARGB(ColorTo, 255));
        } else {
            brush = std::make_unique<TGPSolidBrush>(ColorToARGB(Color, 255));
        }
        Graphics->FillRectangle(*brush, Rect);
        Graphics->ResetClip();
    }
    // the rounded clip, in device pixels
    TPoint corner{Nearest(Rect.X), Nearest(Rect.Y)};
    LPtoDP(DC, std::span<TPoint>(&corner, 1));
    const int w = Nearest(double(Rect.Width) + 1), h = Nearest(Rect.Height);
    const TRect d = Bounds(corner.X, corner.Y, w, h);
    const int e = Nearest(double(Radius) * 2);
    TRegion clip = CreateRoundRectRgn(d.Left, d.Top, d.Right, d.Bottom, e, e);
    // The region starts with all four corners round, so each corner that should be square gets its
    // r x r block added back.
    const auto square = [&](bool rounded, int x, int y) {
        if (!rounded)
            CombineRgn(clip, clip, CreateRectRgn(x, y, x + r, y + r), RGN_OR);
    };
    square(Corners.testFlag(rcTopLeft), d.Left, d.Top);
    square(Corners.testFlag(rcTopRight), d.Right - r, d.Top);
    square(Corners.testFlag(rcBottomLeft), d.Left, d.Bottom - r);
    square(Corners.testFlag(rcBottomRight), d.Right - r, d.Bottom - r);
    TRegion previous;
    // The caller's clip is saved for RemoveClip and intersected with the new one, so content
    // cannot be drawn where the caller had excluded it.
    if (GetClipRgn(DC, previous) == 1) {
        fPreviousClip = previous;
        CombineRgn(clip, clip, previous, RGN_AND);
    }
    SelectClipRgn(DC, &clip);
    ClipRegion = clip;
}

void TGPPanelPainter::DrawBorder()
{
    // The rounded clip would cut into the outline, so it is removed before the stroke.
    RemoveClip();
    if (!Path || !Graphics)
        return;
    Graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    // Without a border colour or width the outline is one pixel in the fill colour, which smooths
    // the edge that FillBackground filled without anti-aliasing.
    const bool own = BorderColor == clNone || BorderWidth == 0;
    TGPPen pen(own ? ColorToARGB(Color, 255) : ColorToARGB(BorderColor, 255), own ? 1.0f : BorderWidth);
    pen.SetAlignment(PenAlignmentCenter);
    // Styles beyond DashStyleDashDotDot are drawn solid. The type needs its qualifier because the
    // member of the same name hides it.
    pen.SetDashStyle(DashStyle <= DashStyleDashDotDot ? vcl::DashStyle(DashStyle) : DashStyleSolid);
    Graphics->SetPixelOffsetMode(PixelOffsetModeHalf);
    Graphics->DrawPath(pen, *Path);
}

void TGPPanelPainter::Done()
{
    // A clip still in force means that the background was filled and the border not yet drawn.
    // After an explicit DrawBorder, or on a second Done, nothing is stroked again.
    if (ClipRegion)
        DrawBorder();
    Path.reset();
    Graphics.reset();
}
