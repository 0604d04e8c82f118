/*
 * Drawing helpers over a canvas's device context. Opaque shapes go through Fill, which paints in
 * the context's current background colour, so a colour is set either for one call by
 * BackColorScope or lastingly by SetBackColor. Translucent shapes stretch one shared bitmap, which
 * PrepareShared must colour before BlendShared draws it. Glyphs, bitmaps and rounded rectangles
 * are passed on to their own drawing code.
 */
#include "richcontrols/Didar.Utils.Canvas.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

vcl::COLORREF Rgb(vcl::TColor color) { return vcl::COLORREF(vcl::ColorToRGB(color)); }

// The fill primitive: an opaque text output without text, in the background colour.
void Fill(vcl::HDC dc, const vcl::TRect &r) { vcl::ExtTextOutW(dc, 0, 0, vcl::ETO_OPAQUE, &r, u""); }

// Sets the background colour for its life unless the colour is clDefault.
struct BackColorScope {
    vcl::HDC dc;
    std::optional<vcl::COLORREF> previous;
    BackColorScope(vcl::HDC d, vcl::TColor color) : dc(d)
    {
        // With clDefault, previous stays empty, so the destructor leaves the context alone and the
        // fill uses whatever background colour the caller has set.
        if (color != vcl::clDefault)
            previous = vcl::SetBkColor(dc, Rgb(color));
    }
    ~BackColorScope()
    {
        if (previous)
            vcl::SetBkColor(dc, *previous);
    }
};

// The shared 4 x 4 surface in `color`, stretched over r at `alpha`.
void BlendShared(vcl::HDC dc, const vcl::TRect &r, std::uint8_t alpha)
{
    TGPBitmap *fill = SharedFillBitmap();
    if (!fill || r.IsEmpty())
        return;
    vcl::BLENDFUNCTION blend;
    blend.BlendOp = vcl::AC_SRC_OVER;
    // The shared bitmap is cleared to full opacity, so this constant alone decides the mix: 0
    // leaves the target unchanged, 255 covers it and 128 gives about half of each.
    blend.SourceConstantAlpha = alpha;
    blend.AlphaFormat = vcl::AC_SRC_ALPHA;
    vcl::AlphaBlend(dc, r.Left, r.Top, r.Width(), r.Height(), fill->Handle(), 0, 0, 4, 4, blend);
}

bool PrepareShared(vcl::TColor color)
{
    // The bitmap is shared, so each call replaces the colour of the one before. Prepare and blend
    // one colour before preparing the next.
    TGPBitmap *fill = SharedFillBitmap();
    if (!fill)
        return false;
    fill->Clear(ColorToARGB(color, 255));
    return true;
}

} // namespace

int FrameOpaque(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, int width)
{
    // The default width follows the screen scale and is rounded to whole pixels: a factor of 1.25
    // gives 1. Under the usual rounding mode halves go to the even number, so 1.5 and 2.5 both
    // give 2.
    if (width == kDefaultFrameWidth)
        width = int(std::nearbyint(double(DpiFactor())));
    vcl::HDC dc = canvas.Handle();
    BackColorScope back(dc, color);
    const vcl::TRect &r = rect;
    // The four strips lie inside the rectangle and overlap at the corners, which does no harm
    // because the fill is opaque. The width used is returned so that callers can shrink their
    // inner area by it.
    Fill(dc, vcl::Rect(r.Left, r.Top, r.Right, r.Top + width));
    Fill(dc, vcl::Rect(r.Left, r.Top, r.Left + width, r.Bottom));
    Fill(dc, vcl::Rect(r.Right - width, r.Top, r.Right, r.Bottom));
    Fill(dc, vcl::Rect(r.Left, r.Bottom - width, r.Right, r.Bottom));
    return width;
}

// Both ends are included: x1 = 2 and x2 = 5 paint four pixels. The added 1 is needed because a
// rectangle's right and bottom edges are not painted. VLine treats y1 and y2 the same way.
void TCanvasHelper::HLine(vcl::TCanvas &canvas, int x1, int y, int x2) { Fill(canvas.Handle(), vcl::Rect(x1, y, x2 + 1, y + 1)); }

void TCanvasHelper::HLine(vcl::TCanvas &canvas, int x1, int y, int x2, vcl::TColor color)
{
    HLineColor(canvas.Handle(), x1, y, x2, Rgb(color));
}

void TCanvasHelper::VLine(vcl::TCanvas &canvas, int x, int y1, int y2) { Fill(canvas.Handle(), vcl::Rect(x, y1, x + 1, y2 + 1)); }

void TCanvasHelper::VLine(vcl::TCanvas &canvas, int x, int y1, int y2, vcl::TColor color)
{
    FillBoundsColor(canvas.Handle(), x, y1, 1, y2 - y1 + 1, Rgb(color));
}

// Stays in force after the call, unlike the scoped colour. HLine and VLine without a colour, and
// FrameChamfered, paint with it.
void TCanvasHelper::SetBackColor(vcl::TCanvas &canvas, vcl::TColor color) { vcl::SetBkColor(canvas.Handle(), Rgb(color)); }

void TCanvasHelper::FillBoundsFramed(vcl::TCanvas &canvas, int x, int y, int w, int h, vcl::TColor color,
                                     vcl::TColor frameColor)
{
    FillRectFramed(canvas, vcl::Bounds(x, y, w, h), color, frameColor);
}

void TCanvasHelper::FillRectFramed(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, vcl::TColor frameColor)
{
    vcl::TRect r = rect;
    if (frameColor != vcl::clNone) {
        const int width = FrameOpaque(canvas, r, frameColor);
        // Uses the width FrameOpaque really painted, so the fill starts right inside the frame at
        // any screen scale. With clNone there is no frame and the fill covers the whole rectangle.
        r.Inflate(-width, -width);
    }
    vcl::HDC dc = canvas.Handle();
    BackColorScope back(dc, color);
    Fill(dc, r);
}

void TCanvasHelper::FrameChamfered(vcl::TCanvas &canvas, int x, int y, int w, int h)
{
    vcl::HDC dc = canvas.Handle();
    // Each edge stops one pixel short of the corners, so the four corner pixels keep what was
    // there. With x = 0 and w = 10 the top edge covers pixels 1 to 8.
    Fill(dc, vcl::Rect(x + 1, y, x + w - 1, y + 1));
    Fill(dc, vcl::Rect(x, y + 1, x + 1, y + h - 1));
    Fill(dc, vcl::Rect(x + 1, y + h - 1, x + w - 1, y + h));
    Fill(dc, vcl::Rect(x + w - 1, y + 1, x + w, y + h - 1));
}

void TCanvasHelper::FillAlpha(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, std::uint8_t alpha)
{
    if (PrepareShared(color))
        BlendShared(canvas.Handle(), rect, alpha);
}

void TCanvasHelper::FillAlphaChamfered(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, std::uint8_t alpha)
{
    if (!PrepareShared(color))
        return;
    vcl::HDC dc = canvas.Handle();
    const vcl::TRect &r = rect;
    // Three bands that leave out the corner pixels. For heights of 2 or more they do not overlap,
    // which matters because a pixel blended twice would come out stronger. At height 2 the middle
    // band is empty and BlendShared skips it.
    BlendShared(dc, vcl::Bounds(r.Left + 1, r.Top, r.Width() - 2, 1), alpha);
    BlendShared(dc, vcl::Bounds(r.Left, r.Top + 1, r.Width(), r.Height() - 2), alpha);
    BlendShared(dc, vcl::Bounds(r.Left + 1, r.Bottom - 1, r.Width() - 2, 1), alpha);
}

void TCanvasHelper::DrawBitmap(vcl::TCanvas &canvas, int x, int y, TGPBitmap &bitmap, vcl::TColor color,
                               std::uint8_t opacity)
{
    bitmap.PaintTo(canvas.Handle(), x, y, color, opacity);
}

void TCanvasHelper::DrawGlyph(vcl::TCanvas &canvas, const vcl::TRect &rect, QChar ch, vcl::TColor backColor)
{
    // Draw takes no style argument, so the font's style has to be set before it.
    TGlyph::SetStyle(canvas.Font().Style());
    TGlyph::Draw(canvas.Handle(), rect, ch, canvas.Font().Color(), canvas.Font().Size(), backColor);
}

void TCanvasHelper::DrawRoundRect(vcl::TCanvas &canvas, const vcl::TRect &rect, int radius, TGPRoundCorners corners,
                                  vcl::TColor borderColor, vcl::TColor fillColor, float penWidth)
{
    vcl::TGPGraphics graphics(canvas.Handle());
    DrawRoundRectGP(graphics, rect, radius, corners, borderColor, fillColor, penWidth);
}

ISmart<vcl::TGPGraphics> TCanvasHelper::Graphics(vcl::TCanvas &canvas)
{
    return Shared<vcl::TGPGraphics>::Make(canvas.Handle());
}

void TCanvasHelper::ClipTo(vcl::TCanvas &canvas, int left, int top, int right, int bottom)
{
    // Can only narrow the current clip region, so nested calls leave the area common to all of
    // them. ResetClip removes the clipping altogether, including any set by an outer caller.
    vcl::IntersectClipRect(canvas.Handle(), left, top, right, bottom);
}

void TCanvasHelper::ResetClip(vcl::TCanvas &canvas) { vcl::SelectClipRgn(canvas.Handle(), nullptr); }

void TCanvasHelper::TextCentered(vcl::TCanvas &canvas, const vcl::TRect &rect, const QString &text)
{
    const vcl::TSize size = canvas.TextExtent(text);
    // Text wider than the rectangle gets a negative offset and is cut equally on both sides: 120
    // pixels in a width of 100 start 10 left of the edge, and ETO_CLIPPED hides what sticks out.
    const int x = rect.Left + (rect.Width() - size.cx) / 2;
    const int y = rect.Top + (rect.Height() - size.cy) / 2;
    vcl::ExtTextOutW(canvas.Handle(), x, y, vcl::ETO_CLIPPED, &rect, text);
}
