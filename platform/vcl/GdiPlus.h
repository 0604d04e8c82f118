#pragma once
// The GDI+ subset the controls draw with: a graphics object on a DC (smoothing, pixel
// offset, clip, translation), paths, pens, solid, linear-gradient and path-gradient
// brushes, and images drawn through a colour matrix. Colours are ARGB words 0xAARRGGBB.
//
// Coordinates are GDI+'s: with the default pixel offset, pixel (x, y) is centred on the
// point (x, y); PixelOffsetModeHalf (and HighQuality) centres it on (x + 0.5, y + 0.5),
// which is Qt's own grid. Angles are degrees, clockwise on the screen from the x axis.
#include "platform/vcl/DC.h"

#include <QImage>
#include <QPainterPath>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace vcl {

using ARGB = std::uint32_t;
constexpr ARGB MakeColor(int a, int r, int g, int b)
{
    return (ARGB(a & 0xFF) << 24) | (ARGB(r & 0xFF) << 16) | (ARGB(g & 0xFF) << 8) | ARGB(b & 0xFF);
}
constexpr ARGB MakeColor(int r, int g, int b) { return MakeColor(255, r, g, b); }

struct TGPPointF {
    float X = 0;
    float Y = 0;
};

struct TGPRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

inline TGPRectF MakeRect(float x, float y, float w, float h) { return {x, y, w, h}; }
inline TGPPointF MakePoint(float x, float y) { return {x, y}; }

enum Status : int { Ok = 0, GenericError = 1, InvalidParameter = 2 };
enum SmoothingMode : int {
    SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3, SmoothingModeAntiAlias = 4, SmoothingModeAntiAlias8x4 = 5, SmoothingModeAntiAlias8x8 = 6,
};
enum PixelOffsetMode : int {
    PixelOffsetModeInvalid = -1, PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2, PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4,
};
enum Unit : int { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };
enum PenAlignment : int { PenAlignmentCenter = 0, PenAlignmentInset = 1 };
enum DashStyle : int {
    DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4,
};
enum CombineMode : int {
    CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2, CombineModeXor = 3,
    CombineModeExclude = 4,
};
enum LinearGradientMode : int {
    LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1, LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};
enum InterpolationMode : int {
    InterpolationModeDefault = 0, InterpolationModeLowQuality = 1, InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3, InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7,
};

class TGPGraphicsPath {
public:
    enum TPartKind { pkLine, pkArc, pkBezier, pkRectangle, pkEllipse, pkPolygon };

    explicit TGPGraphicsPath(FillMode mode = FillModeAlternate);

    // Within an open figure each new piece is joined to the last point by a line.
    Status AddLine(float x1, float y1, float x2, float y2);
    Status AddLine(TGPPointF a, TGPPointF b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    Status AddLines(std::span<const TGPPointF> points);
    Status AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddArc(const TGPRectF &r, float startAngle, float sweepAngle)
    {
        return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
    }
    Status AddBezier(TGPPointF p1, TGPPointF p2, TGPPointF p3, TGPPointF p4);
    // Closed figures of their own.
    Status AddRectangle(const TGPRectF &r);
    Status AddEllipse(const TGPRectF &r);
    Status AddEllipse(float x, float y, float w, float h) { return AddEllipse({x, y, w, h}); }
    Status AddPolygon(std::span<const TGPPointF> points);
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();
    Status Reset();

    FillMode GetFillMode() const { return fFillMode; }
    Status SetFillMode(FillMode mode);
    TGPRectF GetBounds() const;
    // Inside the filled path (by its fill mode).
    bool IsVisible(float x, float y) const;
    int FigureCount() const { return fFigures; }
    // Every figure closed (what an inset pen needs to know its inside).
    bool AllFiguresClosed() const { return fFigures > 0 && !fOpen && !fLeftOpen; }
    // What was added, in order: tests and callers read the path's structure from it.
    const std::vector<TPartKind> &Parts() const { return fParts; }
    const QPainterPath &ToQPainterPath() const { return fPath; }

private:
    void Begin(QPointF start);
    Status EndClosedFigure(TPartKind kind);
    QPainterPath fPath;
    std::vector<TPartKind> fParts;
    FillMode fFillMode;
    bool fOpen = false;     // a figure is open and takes joined pieces
    bool fLeftOpen = false; // an earlier figure was ended without closing it
    int fFigures = 0;
};

class TGPBrush {
public:
    virtual ~TGPBrush() = default;
    virtual std::unique_ptr<TGPBrush> Clone() const = 0;
    // The Qt brush for painting in world coordinates.
    virtual QBrush ToQBrush() const = 0;
    // Where the brush paints at all (path gradients paint inside their path only).
    virtual const QPainterPath *PaintArea() const { return nullptr; }
};

class TGPSolidBrush : public TGPBrush {
public:
    explicit TGPSolidBrush(ARGB color) : fColor(color) {}
    ARGB GetColor() const { return fColor; }
    void SetColor(ARGB color) { fColor = color; }
    std::unique_ptr<TGPBrush> Clone() const override { return std::make_unique<TGPSolidBrush>(*this); }
    QBrush ToQBrush() const override;

private:
    ARGB fColor;
};

// From point 1 in colour 1 to point 2 in colour 2, repeated beyond them (tiled).
class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush(TGPPointF p1, TGPPointF p2, ARGB c1, ARGB c2);
    TGPLinearGradientBrush(const TGPRectF &r, ARGB c1, ARGB c2, LinearGradientMode mode);
    std::unique_ptr<TGPBrush> Clone() const override { return std::make_unique<TGPLinearGradientBrush>(*this); }
    QBrush ToQBrush() const override;

private:
    TGPPointF fP1, fP2;
    ARGB fC1, fC2;
};

// The one approximation of GDI+'s path gradient: an elliptical gradient over the path's
// bounds, the centre colour at the centre point, the surround colour at the bounds'
// ellipse; nothing outside the path.
class TGPPathGradientBrush : public TGPBrush {
public:
    explicit TGPPathGradientBrush(const TGPGraphicsPath &path);
    Status SetCenterColor(ARGB color);
    // The first colour stands for the whole surround.
    Status SetSurroundColors(std::span<const ARGB> colors);
    Status SetCenterPoint(TGPPointF point);
    std::unique_ptr<TGPBrush> Clone() const override { return std::make_unique<TGPPathGradientBrush>(*this); }
    QBrush ToQBrush() const override;
    const QPainterPath *PaintArea() const override { return &fPath; }

private:
    QPainterPath fPath;
    TGPPointF fCenter;
    ARGB fCenterColor = 0xFF000000;
    ARGB fSurround = 0xFFFFFFFF;
};

class TGPPen {
public:
    explicit TGPPen(ARGB color, float width = 1.0f);
    TGPPen(const TGPBrush &brush, float width);
    TGPPen(const TGPPen &other);

    Status SetColor(ARGB color);
    Status SetWidth(float width);
    float GetWidth() const { return fWidth; }
    Status SetAlignment(PenAlignment alignment);
    PenAlignment GetAlignment() const { return fAlignment; }
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return fDash; }
    const TGPBrush &Brush() const { return *fBrush; }
    QPen ToQPen() const;

private:
    std::unique_ptr<TGPBrush> fBrush;
    float fWidth;
    PenAlignment fAlignment = PenAlignmentCenter;
    DashStyle fDash = DashStyleSolid;
};

class TGPImage {
public:
    TGPImage() = default;
    explicit TGPImage(const QImage &image);
    static TGPImage FromFile(const QString &fileName);
    int GetWidth() const { return fImage.width(); }
    int GetHeight() const { return fImage.height(); }
    const QImage &Image() const { return fImage; }

private:
    QImage fImage; // premultiplied
};

// Rows are input channels (red, green, blue, alpha, 1), columns output channels, on
// values from 0 to 1: out = (r, g, b, a, 1) x M.
using TColorMatrix = std::array<std::array<float, 5>, 5>;
TColorMatrix IdentityColorMatrix();

class TGPImageAttributes {
public:
    Status SetColorMatrix(const TColorMatrix &matrix);
    Status ClearColorMatrix();
    const TColorMatrix *ColorMatrix() const { return fHasMatrix ? &fMatrix : nullptr; }
    // The image with the matrix applied (the image itself without one).
    QImage Apply(const QImage &image) const;

private:
    TColorMatrix fMatrix{};
    bool fHasMatrix = false;
};

class TGPGraphics {
public:
    explicit TGPGraphics(HDC dc);
    HDC GetHDC() const { return fDC; }

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return fSmoothing; }
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return fPixelOffset; }
    // Only pixels are a unit here; the others are refused.
    Status SetPageUnit(Unit unit);
    Status SetInterpolationMode(InterpolationMode mode);
    Status TranslateTransform(float dx, float dy);
    Status ResetTransform();

    Status SetClip(const TGPGraphicsPath &path, CombineMode mode = CombineModeReplace);
    Status SetClip(const TGPRectF &rect, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const TGPRectF &rect) { return SetClip(rect, CombineModeIntersect); }
    Status ResetClip();
    bool IsClipEmpty() const;

    // Every word of the drawable area set to color, alpha included.
    Status Clear(ARGB color);
    Status FillPath(const TGPBrush &brush, const TGPGraphicsPath &path);
    Status DrawPath(const TGPPen &pen, const TGPGraphicsPath &path);
    Status FillRectangle(const TGPBrush &brush, const TGPRectF &r);
    Status FillRectangle(const TGPBrush &brush, float x, float y, float w, float h) { return FillRectangle(brush, {x, y, w, h}); }
    Status DrawRectangle(const TGPPen &pen, const TGPRectF &r);
    Status FillEllipse(const TGPBrush &brush, const TGPRectF &r);
    Status DrawEllipse(const TGPPen &pen, const TGPRectF &r);
    Status DrawEllipse(const TGPPen &pen, float x, float y, float w, float h) { return DrawEllipse(pen, {x, y, w, h}); }
    Status DrawLine(const TGPPen &pen, float x1, float y1, float x2, float y2);
    Status DrawArc(const TGPPen &pen, const TGPRectF &r, float startAngle, float sweepAngle);
    Status FillPolygon(const TGPBrush &brush, std::span<const TGPPointF> points);
    Status DrawImage(const TGPImage &image, float x, float y);
    Status DrawImage(const TGPImage &image, const TGPRectF &dest);
    Status DrawImage(const TGPImage &image, const TGPRectF &dest, float sx, float sy, float sw, float sh, Unit unit,
                     const TGPImageAttributes *attributes = nullptr);

private:
    // World to Qt device coordinates: the DC's origins, the translation, the pixel offset.
    QTransform DeviceTransform() const;
    Status Fill(const QPainterPath &worldPath, const TGPBrush &brush);
    Status Stroke(const QPainterPath &worldPath, const TGPPen &pen, bool closed);

    HDC fDC;
    SmoothingMode fSmoothing = SmoothingModeDefault;
    PixelOffsetMode fPixelOffset = PixelOffsetModeDefault;
    InterpolationMode fInterpolation = InterpolationModeDefault;
    QPointF fTranslation;
    std::optional<QPainterPath> fClip; // device coordinates
};

} // namespace vcl
