#pragma once
// Canvas helpers of the owner-drawn controls: lines, frames and fills drawn with plain GDI
// (an opaque text output without text, in the DC's background colour, is the fill), and
// translucent fills stretched from the shared 4 x 4 surface with AlphaBlend.
#include "controls/GDIPUtils.h"
#include "foundation/SmartPtr.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GdiPlus.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TGPBitmap;

// The width that stands for "one pixel at the current DPI" (Round(DpiFactor)).
constexpr int kDefaultFrameWidth = -999999;

// Four bands of `width` (kDefaultFrameWidth: Round(DpiFactor)) inside rect: top and left,
// right, bottom. In `color` unless it is clDefault (then the background colour). Answers
// the width used.
int FrameOpaque(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, int width = kDefaultFrameWidth);

struct TCanvasHelper {
    // Fills (x1, y)..(x2, y) and (x, y1)..(x, y2), both ends included, in the background
    // colour or in `color` (the background colour is put back).
    static void HLine(vcl::TCanvas &canvas, int x1, int y, int x2);
    static void HLine(vcl::TCanvas &canvas, int x1, int y, int x2, vcl::TColor color);
    static void VLine(vcl::TCanvas &canvas, int x, int y1, int y2);
    static void VLine(vcl::TCanvas &canvas, int x, int y1, int y2, vcl::TColor color);
    static void SetBackColor(vcl::TCanvas &canvas, vcl::TColor color);

    // A frame of the default width first unless frameColor is clNone (the rectangle
    // shrinking by it), then the inside in `color` (clDefault: the background colour).
    static void FillBoundsFramed(vcl::TCanvas &canvas, int x, int y, int w, int h, vcl::TColor color,
                                 vcl::TColor frameColor);
    static void FillRectFramed(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, vcl::TColor frameColor);
    // One-pixel lines in the background colour that leave the four corner pixels out.
    static void FrameChamfered(vcl::TCanvas &canvas, int x, int y, int w, int h);

    // `color` at `alpha` (0-255) over rect; the chamfered form leaves the corners out.
    static void FillAlpha(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, std::uint8_t alpha);
    static void FillAlphaChamfered(vcl::TCanvas &canvas, const vcl::TRect &rect, vcl::TColor color, std::uint8_t alpha);

    static void DrawBitmap(vcl::TCanvas &canvas, int x, int y, TGPBitmap &bitmap, vcl::TColor color, std::uint8_t opacity);
    // The icon-font character in the canvas font's colour, size and style, centred in
    // rect over backColor (clNone: transparent).
    static void DrawGlyph(vcl::TCanvas &canvas, const vcl::TRect &rect, QChar ch, vcl::TColor backColor);
    static void DrawRoundRect(vcl::TCanvas &canvas, const vcl::TRect &rect, int radius, TGPRoundCorners corners,
                              vcl::TColor borderColor, vcl::TColor fillColor, float penWidth);
    // A graphics on the canvas's DC, freed with the last reference.
    static ISmart<vcl::TGPGraphics> Graphics(vcl::TCanvas &canvas);

    static void ClipTo(vcl::TCanvas &canvas, int left, int top, int right, int bottom);
    static void ResetClip(vcl::TCanvas &canvas);
    // The text centred in rect (halves truncated) and clipped to it.
    static void TextCentered(vcl::TCanvas &canvas, const vcl::TRect &rect, const QString &text);
};
