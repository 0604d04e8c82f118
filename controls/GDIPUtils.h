#pragma once
// Small drawing routines shared by the owner-drawn controls: colour conversions and
// mixing, one-colour fills, frames and border bands drawn with opaque empty text output
// (the DC's background colour), rounded paths and rectangles drawn with GDI+, the soft
// ellipse shadow, the non-client frame painter and `TGPPanelPainter`, which paints a
// panel's rounded background, keeps the DC clipped to the rounded shape while the
// content paints, and draws the border last.
//
// Rounding is to the nearest integer, ties to even; colour arithmetic is single precision.
#include "platform/rtl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/GdiPlus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// --- colours

// A negative colour is replaced by its system colour; the top byte (clNone, clDefault) is
// dropped.
std::uint32_t ColorToARGB(vcl::TColor color, std::uint8_t alpha);
vcl::TColor ARGBToColor(std::uint32_t value);
// c1 + (c2 - c1) x amount / 255 per byte, saturated: amounts outside 0..255 extrapolate.
std::uint32_t BlendARGB(std::uint32_t c1, std::uint32_t c2, int amount);
vcl::TColor BlendColors(vcl::TColor c1, vcl::TColor c2, int amount);
vcl::TColor ColorOrDefault(vcl::TColor color, vcl::TColor defaultColor);
// Each channel times percent / 100, saturated (above 100 lightens toward white).
vcl::TColor ScaleColorPercent(vcl::TColor color, int percent);

// --- GDI fills (colours are resolved RGB 0x00BBGGRR); each restores the DC's background colour

void SortPair(int &a, int &b);
void FrameRectColor(vcl::HDC dc, int x, int y, int w, int h, std::uint32_t color);
// One pixel from x to x2, both included.
void HLineColor(vcl::HDC dc, int x, int y, int x2, std::uint32_t color);
void FillBoundsColor(vcl::HDC dc, int x, int y, int w, int h, std::uint32_t color);
class TBorderWidths;
void DrawBorderWidths(vcl::HDC dc, const vcl::TRect &r, std::uint32_t color, const TBorderWidths &widths);
// Widths packed four bits each: bits 12-15 left, 8-11 top, 4-7 right, 0-3 bottom.
void FillRectPackedBorders(vcl::HDC dc, const vcl::TRect &r, std::uint16_t packed, std::uint32_t innerColor,
                           std::uint32_t borderColor);
// Text output in `color` (system colours resolved); the DC's text colour is restored.
void TextOutColor(vcl::HDC dc, int x, int y, unsigned options, const vcl::TRect *rect, const QString &text,
                  vcl::TColor color);
vcl::TRect RectFToRect(const vcl::TGPRectF &r);

// --- per-side border widths

class TBorderWidths : public rtl::TPersistent {
    Q_GADGET
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Right READ Right WRITE SetRight)
    Q_PROPERTY(int Bottom READ Bottom WRITE SetBottom)
    ZEL_PUBLISHED_CLASS
public:
    TBorderWidths() = default;
    // Taken as given, negative values included.
    TBorderWidths(int left, int top, int right, int bottom) : fLeft(left), fTop(top), fRight(right), fBottom(bottom) {}

    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Right() const { return fRight; }
    int Bottom() const { return fBottom; }
    // Negative values become 0; a change calls Changed.
    void SetLeft(int v) { Set(fLeft, v); }
    void SetTop(int v) { Set(fTop, v); }
    void SetRight(int v) { Set(fRight, v); }
    void SetBottom(int v) { Set(fBottom, v); }
    int Width() const { return fLeft + fRight; }
    int Height() const { return fTop + fBottom; }
    int All() const { return (fLeft + fTop + fRight + fBottom) / 4; }
    // All four sides, and Changed even when nothing changed.
    void SetAll(int v);

    // From another TBorderWidths; Changed only when a side differed.
    void Assign(const rtl::TPersistent *source) override;
    void Assign(const vcl::TMargins &margins);
    // Halves the sides that do not fit the size, without Changed.
    void Validate(int width, int height);
    bool IsDefaults() const { return fLeft == 1 && fTop == 1 && fRight == 1 && fBottom == 1; }
    bool HasBorder() const { return fLeft + fTop + fRight + fBottom > 0; }

    std::function<void(TBorderWidths *)> OnChange;

protected:
    virtual void Changed();

private:
    void Set(int &field, int v);
    bool AssignSides(int left, int top, int right, int bottom);
    int fLeft = 1, fTop = 1, fRight = 1, fBottom = 1;
};

// --- rounded shapes

enum TGPRoundCorner : std::uint8_t { rcTopLeft = 1, rcTopRight = 2, rcBottomLeft = 4, rcBottomRight = 8 };
Q_DECLARE_FLAGS(TGPRoundCorners, TGPRoundCorner)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGPRoundCorners)
constexpr TGPRoundCorners AllRoundCorners() { return TGPRoundCorners(15); }

std::unique_ptr<vcl::TGPGraphicsPath> CreateRoundRectPathF(const vcl::TGPRectF &r, float radius,
                                                           TGPRoundCorners corners);
std::unique_ptr<vcl::TGPGraphicsPath> CreateRoundRectPath(const vcl::TRect &r, int radius, TGPRoundCorners corners);
// Nothing for clNone as pen, no corner or a pen width not above 0.
void DrawRoundRectDC(vcl::HDC dc, const vcl::TRect &r, int penWidth, int radius, TGPRoundCorners corners,
                     vcl::TColor penColor, vcl::TColor fillColor);
void DrawRoundRectGP(vcl::TGPGraphics &graphics, const vcl::TRect &r, int radius, TGPRoundCorners corners,
                     vcl::TColor penColor, vcl::TColor fillColor, float penWidth);
// One ring of soft shadow around an ellipse; repeat it to deepen the shadow.
void DrawEllipseShadow(vcl::TGPGraphics &graphics, float x, float y, float w, float h, int spread, std::uint8_t alpha);

struct TFramePaintInfo {
    int BorderSize = 0;
    int BorderWidth = 0;
    int Radius = 0;
    TGPRoundCorners Corners;
    int CaptionHeight = 0;
    vcl::TColor CaptionColor = vcl::clNone;
    int HeaderHeight = 0;
    vcl::TColor HeaderColor = vcl::clNone;
    int FooterHeight = 0;
    vcl::TColor FooterColor = vcl::clNone;
    bool GridMode = false;
    vcl::TColor Color = vcl::clWindow;
    vcl::TColor BorderColor = vcl::clNone;
    vcl::TColor PenColor = vcl::clNone;
    vcl::TColor OuterColor = vcl::clNone;
};
// A control's non-client frame: the ring, caption, header and footer bands, the outside of
// the rounding in OuterColor, then the anti-aliased outline. The DC's clip is restored.
void DrawHeaderFrame(const TFramePaintInfo &info, vcl::HDC dc, const vcl::TRect &r);

// Init, Start, set the look, FillBackground, paint the content (clipped to the rounded
// shape), DrawBorder, Done. Done also runs from the destructor, so a content painting
// that raises still leaves the DC unclipped.
struct TGPPanelPainter {
    vcl::HDC DC = nullptr;
    std::unique_ptr<vcl::TGPGraphics> Graphics;
    std::unique_ptr<vcl::TGPGraphicsPath> Path;
    std::optional<vcl::TRegion> ClipRegion;
    vcl::TGPRectF Rect;
    std::uint8_t DashStyle = 0;
    float BorderWidth = 1.0f;
    vcl::TColor BorderColor = vcl::clNone;
    vcl::TColor Color = vcl::clNone;
    vcl::TColor ColorTo = vcl::clNone;
    vcl::TColor CornerColor = vcl::clNone;
    std::uint8_t GradientMode = 0; // 0 none, 1 left to right, 2 top to bottom
    float Radius = 0;
    TGPRoundCorners Corners;

    TGPPanelPainter() = default;
    TGPPanelPainter(const TGPPanelPainter &) = delete;
    TGPPanelPainter &operator=(const TGPPanelPainter &) = delete;
    ~TGPPanelPainter();

    void Init();
    void Start(vcl::TCanvas &canvas, const vcl::TRect &r);
    void Start(vcl::HDC dc, const vcl::TRect &r);
    void FillBackground();
    void DrawBorder();
    void Done();

private:
    void RemoveClip();
    // The DC's own clip before ours, put back when ours goes.
    std::optional<vcl::TRegion> fPreviousClip;
};
