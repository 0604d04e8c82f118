/*
 * Builds GDI+ style paths, brushes, pens and images on Qt's painting classes and draws them
 * through a DC. Brushes and pens keep plain settings and become Qt objects at drawing time, in
 * `ToQBrush` and `ToQPen`. Shapes end in `Fill` or `Stroke` and images in the longest `DrawImage`;
 * these hand the DC's `Paint` a lambda and the device area it may touch. Shapes take translation
 * and pixel offset from `DeviceTransform` at each call, while the clip stays in device coordinates
 * from the moment it is set.
 */
#include "platform/vcl/GdiPlus.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

// ARGB has the layout of QRgb. `fromRgba` is needed because the QColor constructor that takes a
// QRgb drops the alpha.
QColor ArgbToQColor(ARGB c) { return QColor::fromRgba(QRgb(c)); }

// Modes not listed here draw aliased, which also changes the offset `DeviceTransform` picks.
bool Smooth(SmoothingMode m)
{
    return m == SmoothingModeHighQuality || m == SmoothingModeAntiAlias || m == SmoothingModeAntiAlias8x4 ||
           m == SmoothingModeAntiAlias8x8;
}

// The area an operation may touch, for DCs that report what they could not draw.
QRect TouchedArea(const QTransform &t, const QRectF &world, qreal margin)
{
    // Rounds outwards, then adds a pixel on each side. With no margin, x from 0.5 to 10.5 becomes
    // pixels 0 to 10 and then -1 to 11.
    return t.mapRect(world).adjusted(-margin, -margin, margin, margin).toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace

// --- Paths -----------------------------------------------------------------------------

TGPGraphicsPath::TGPGraphicsPath(FillMode mode) : fFillMode(mode)
{
    fPath.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

// Gives a segment its starting point. In an open figure a line joins the current point to it, as
// GDI+ does; otherwise a new figure starts there and is counted.
void TGPGraphicsPath::Begin(QPointF start)
{
    if (fOpen) {
        fPath.lineTo(start);
        return;
    }
    fPath.moveTo(start);
    fOpen = true;
    ++fFigures;
}

Status TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    Begin({x1, y1});
    fPath.lineTo(x2, y2);
    fParts.push_back(pkLine);
    return Ok;
}

// An empty span is refused before the path is touched. A single point only starts a figure, or
// joins an open one, and still records a part.
Status TGPGraphicsPath::AddLines(std::span<const TGPPointF> points)
{
    if (points.empty())
        return InvalidParameter;
    Begin({points[0].X, points[0].Y});
    for (size_t i = 1; i < points.size(); ++i)
        fPath.lineTo(points[i].X, points[i].Y);
    fParts.push_back(pkLine);
    return Ok;
}

namespace {

// A quarter of an ellipse from a right angle, as the one cubic Qt's arcTo makes of it, without
// its trigonometry: rounded rectangles are most of the paths the controls draw.
bool QuarterArc(QPainterPath &path, bool open, const QRectF &box, float startAngle, float sweepAngle)
{
    // Everything but a sweep of exactly 90 or -90 from a multiple of 90 goes back to the caller,
    // with the path unchanged.
    if (std::fabs(sweepAngle) != 90.0f || std::fmod(startAngle, 90.0f) != 0.0f)
        return false;
    static constexpr int kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    constexpr qreal kKappa = 0.5522847498;
    // Quadrant index of the start, 0 to 3. Adding 4 is needed because % keeps the sign: -90 gives
    // -1, then 3, the top of the box. A sweep of 90 then ends at quadrant 0, the right side, which
    // is clockwise as y grows downwards.
    const int q0 = ((int(startAngle) / 90) % 4 + 4) % 4;
    const int dir = sweepAngle > 0 ? 1 : -1;
    const int q1 = (q0 + dir + 4) % 4;
    const qreal rx = box.width() / 2, ry = box.height() / 2;
    const QPointF c = box.center();
    const QPointF p0(c.x() + rx * kCos[q0], c.y() + ry * kSin[q0]);
    const QPointF p3(c.x() + rx * kCos[q1], c.y() + ry * kSin[q1]);
    // Tangents at both ends, scaled by the radii and pointing along the sweep. For a 10 by 10 box
    // at the origin, start -90 and sweep 90, the arc runs from (5, 0) to (10, 5) with t0 = (5, 0)
    // and t1 = (0, 5).
    const QPointF t0(-rx * kSin[q0] * dir, ry * kCos[q0] * dir);
    const QPointF t1(-rx * kSin[q1] * dir, ry * kCos[q1] * dir);
    if (open)
        path.lineTo(p0);
    else
        path.moveTo(p0);
    // The control points lie about 0.55 of a radius along the tangents: in the example above, near
    // (7.76, 0) and (10, 2.24).
    path.cubicTo(p0 + kKappa * t0, p3 - kKappa * t1, p3);
    return true;
}

} // namespace

Status TGPGraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    const QRectF box(x, y, width, height);
    // `QuarterArc` adds the geometry but knows nothing of the figure state, so the open flag and
    // the count are updated here. The flag must change after the call, since it decides between a
    // line and a move to the arc's start.
    if (QuarterArc(fPath, fOpen, box, startAngle, sweepAngle)) {
        if (!fOpen) {
            fOpen = true;
            ++fFigures;
        }
        fParts.push_back(pkArc);
        return Ok;
    }
    // Qt counts angles counter-clockwise on the screen: both signs turn round.
    if (!fOpen) {
        // Without this move `arcTo` would draw a line from the path's last point to the arc. In an
        // open figure that joining line is wanted.
        fPath.arcMoveTo(box, -startAngle);
        fOpen = true;
        ++fFigures;
    }
    fPath.arcTo(box, -startAngle, -sweepAngle);
    fParts.push_back(pkArc);
    return Ok;
}

Status TGPGraphicsPath::AddBezier(TGPPointF p1, TGPPointF p2, TGPPointF p3, TGPPointF p4)
{
    Begin({p1.X, p1.Y});
    fPath.cubicTo(p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
    fParts.push_back(pkBezier);
    return Ok;
}

// Shared end of the shapes that are closed figures of their own. A figure still open before the
// shape stays unclosed, which `fLeftOpen` remembers; with `fOpen` cleared, the next line or arc
// starts afresh instead of joining the shape.
Status TGPGraphicsPath::EndClosedFigure(TPartKind kind)
{
    fLeftOpen = fLeftOpen || fOpen;
    fOpen = false;
    ++fFigures;
    fParts.push_back(kind);
    return Ok;
}

Status TGPGraphicsPath::AddRectangle(const TGPRectF &r)
{
    fPath.addRect(r.X, r.Y, r.Width, r.Height);
    return EndClosedFigure(pkRectangle);
}

Status TGPGraphicsPath::AddEllipse(const TGPRectF &r)
{
    fPath.addEllipse(r.X, r.Y, r.Width, r.Height);
    return EndClosedFigure(pkEllipse);
}

Status TGPGraphicsPath::AddPolygon(std::span<const TGPPointF> points)
{
    // Checked first, so a refused polygon leaves the path and its state as they were.
    if (points.size() < 3)
        return InvalidParameter;
    QPolygonF poly;
    for (const auto &p : points)
        poly << QPointF(p.X, p.Y);
    fPath.addPolygon(poly);
    fPath.closeSubpath();
    return EndClosedFigure(pkPolygon);
}

// Ends the current figure without closing it. Nothing is counted yet: the next segment does that
// when it begins its figure.
Status TGPGraphicsPath::StartFigure()
{
    fLeftOpen = fLeftOpen || fOpen;
    fOpen = false;
    return Ok;
}

// Joins the current figure's end to its start. `fLeftOpen` is not set here, since this figure did
// get closed; with no open figure the call changes nothing.
Status TGPGraphicsPath::CloseFigure()
{
    if (fOpen)
        fPath.closeSubpath();
    fOpen = false;
    return Ok;
}

Status TGPGraphicsPath::CloseAllFigures() { return CloseFigure(); }

// Assigning a fresh path clears geometry, parts and figure state together; only the fill mode is
// carried over.
Status TGPGraphicsPath::Reset()
{
    *this = TGPGraphicsPath(fFillMode);
    return Ok;
}

Status TGPGraphicsPath::SetFillMode(FillMode mode)
{
    // The mode is held twice, here and as the Qt path's fill rule. Both must change together,
    // because `Reset` rebuilds the rule from `fFillMode`.
    fFillMode = mode;
    fPath.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return Ok;
}

TGPRectF TGPGraphicsPath::GetBounds() const
{
    // The bounds of the curves themselves, not of their control points, and without any pen width.
    const QRectF b = fPath.boundingRect();
    return {float(b.x()), float(b.y()), float(b.width()), float(b.height())};
}

bool TGPGraphicsPath::IsVisible(float x, float y) const { return fPath.contains(QPointF(x, y)); }

// --- Brushes and pens ------------------------------------------------------------------

QBrush TGPSolidBrush::ToQBrush() const { return QBrush(ArgbToQColor(fColor)); }

TGPLinearGradientBrush::TGPLinearGradientBrush(TGPPointF p1, TGPPointF p2, ARGB c1, ARGB c2)
    : fP1(p1), fP2(p2), fC1(c1), fC2(c2)
{
}

// Turns the mode into two end points on the rectangle's sides or corners. For a rectangle at (0,
// 0) of 20 by 10, backward diagonal runs from (20, 0) to (0, 10); a mode not named here counts as
// horizontal.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF &r, ARGB c1, ARGB c2, LinearGradientMode mode)
    : fC1(c1), fC2(c2)
{
    switch (mode) {
    case LinearGradientModeVertical: fP1 = {r.X, r.Y}; fP2 = {r.X, r.Y + r.Height}; break;
    case LinearGradientModeForwardDiagonal: fP1 = {r.X, r.Y}; fP2 = {r.X + r.Width, r.Y + r.Height}; break;
    case LinearGradientModeBackwardDiagonal: fP1 = {r.X + r.Width, r.Y}; fP2 = {r.X, r.Y + r.Height}; break;
    default: fP1 = {r.X, r.Y}; fP2 = {r.X + r.Width, r.Y}; break;
    }
}

QBrush TGPLinearGradientBrush::ToQBrush() const
{
    QLinearGradient g(fP1.X, fP1.Y, fP2.X, fP2.Y);
    g.setColorAt(0, ArgbToQColor(fC1));
    g.setColorAt(1, ArgbToQColor(fC2));
    // Past the end points the ramp starts over: with ends at x = 0 and x = 10, x = 12 has the
    // colour of x = 2.
    g.setSpread(QGradient::RepeatSpread);
    return QBrush(g);
}

// Until `SetCenterPoint` is called, the centre is the middle of the bounding box, not the average
// of the path's points.
TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath &path) : fPath(path.ToQPainterPath())
{
    const QPointF c = fPath.boundingRect().center();
    fCenter = {float(c.x()), float(c.y())};
}

Status TGPPathGradientBrush::SetCenterColor(ARGB color)
{
    fCenterColor = color;
    return Ok;
}

// The gradient has a single rim colour, so the first entry is used for the whole outline. An empty
// span leaves the former colour in place.
Status TGPPathGradientBrush::SetSurroundColors(std::span<const ARGB> colors)
{
    if (colors.empty())
        return InvalidParameter;
    fSurround = colors[0];
    return Ok;
}

Status TGPPathGradientBrush::SetCenterPoint(TGPPointF point)
{
    fCenter = point;
    return Ok;
}

QBrush TGPPathGradientBrush::ToQBrush() const
{
    const QRectF b = fPath.boundingRect();
    // Half sizes with a tiny minimum, so a flat path causes no division by zero and no transform
    // that cannot be inverted.
    const qreal rx = std::max<qreal>(b.width() / 2, 1e-3), ry = std::max<qreal>(b.height() / 2, 1e-3);
    // A unit circle mapped onto the bounds' ellipse; the focal point is the centre point.
    QRadialGradient g(QPointF(0, 0), 1.0, QPointF((fCenter.X - b.center().x()) / rx, (fCenter.Y - b.center().y()) / ry));
    // Offset 0 is the focal point and 1 the rim. For bounds of 20 by 10 at the origin and a centre
    // point of (15, 5), the focal point is (0.5, 0) in the unit circle. Outside the ellipse, as in
    // a rectangle's corners, the surround colour goes on.
    g.setColorAt(0, ArgbToQColor(fCenterColor));
    g.setColorAt(1, ArgbToQColor(fSurround));
    QBrush brush(g);
    QTransform t;
    // Qt applies the later call to the points first: the unit circle is scaled to the radii, then
    // moved to the centre. The other order would scale the centre's position too.
    t.translate(b.center().x(), b.center().y());
    t.scale(rx, ry);
    brush.setTransform(t);
    return brush;
}

TGPPen::TGPPen(ARGB color, float width) : fBrush(std::make_unique<TGPSolidBrush>(color)), fWidth(width) {}

// The pen holds a clone, so it does not depend on the caller's brush afterwards.
TGPPen::TGPPen(const TGPBrush &brush, float width) : fBrush(brush.Clone()), fWidth(width) {}

// The brush is cloned here as well, so a colour set on one pen does not reach its copy.
TGPPen::TGPPen(const TGPPen &other)
    : fBrush(other.fBrush->Clone()), fWidth(other.fWidth), fAlignment(other.fAlignment), fDash(other.fDash)
{
}

Status TGPPen::SetColor(ARGB color)
{
    // Replaces the whole brush, so a pen made from a gradient becomes a solid one.
    fBrush = std::make_unique<TGPSolidBrush>(color);
    return Ok;
}

Status TGPPen::SetWidth(float width)
{
    fWidth = width;
    return Ok;
}

Status TGPPen::SetAlignment(PenAlignment alignment)
{
    fAlignment = alignment;
    return Ok;
}

Status TGPPen::SetDashStyle(DashStyle style)
{
    fDash = style;
    return Ok;
}

QPen TGPPen::ToQPen() const
{
    // Qt draws a pen of width 0 as a one-pixel line whatever the scale; the minimum keeps a zero
    // or negative width from turning into that. Flat caps keep dashes at their pattern length:
    // with a width of 2, the dash pattern gives 6 on and 2 off.
    QPen pen(fBrush->ToQBrush(), std::max(fWidth, 0.01f), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // GDI+'s patterns, in pen widths.
    switch (fDash) {
    case DashStyleDash: pen.setDashPattern({3, 1}); break;
    case DashStyleDot: pen.setDashPattern({1, 1}); break;
    case DashStyleDashDot: pen.setDashPattern({3, 1, 1, 1}); break;
    case DashStyleDashDotDot: pen.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    default: break;
    }
    return pen;
}

// --- Images ----------------------------------------------------------------------------

TGPImage::TGPImage(const QImage &image) : fImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

// A file that cannot be read gives a null image, which `DrawImage` answers with InvalidParameter.
TGPImage TGPImage::FromFile(const QString &fileName) { return TGPImage(QImage(fileName)); }

TColorMatrix IdentityColorMatrix()
{
    TColorMatrix m{};
    for (int i = 0; i < 5; ++i)
        m[i][i] = 1;
    return m;
}

Status TGPImageAttributes::SetColorMatrix(const TColorMatrix &matrix)
{
    fMatrix = matrix;
    fHasMatrix = true;
    return Ok;
}

Status TGPImageAttributes::ClearColorMatrix()
{
    // Only the flag goes; the old matrix stays stored, but `Apply` no longer reads it.
    fHasMatrix = false;
    return Ok;
}

QImage TGPImageAttributes::Apply(const QImage &image) const
{
    if (!fHasMatrix)
        return image;
    // The matrix works on colours that are not multiplied by alpha, so the pixels are converted
    // here and back again at the end.
    QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(plain.scanLine(y));
        for (int x = 0; x < plain.width(); ++x) {
            // The pixel as a row of red, green, blue, alpha and a constant 1. The constant makes
            // the matrix's last row an offset: 0.2 in `fMatrix[4][0]` adds 51 to red, so 100
            // becomes 151.
            const float in[5] = {qRed(line[x]) / 255.f, qGreen(line[x]) / 255.f, qBlue(line[x]) / 255.f,
                                 qAlpha(line[x]) / 255.f, 1.f};
            int out[4];
            // Four results are kept; the matrix's fifth column has no influence. Sums outside 0 to
            // 255 are clamped, so a channel cannot spill into its neighbours when packed.
            for (int j = 0; j < 4; ++j) {
                float v = 0;
                for (int i = 0; i < 5; ++i)
                    v += in[i] * fMatrix[i][j];
                out[j] = std::clamp(int(std::lround(v * 255.f)), 0, 255);
            }
            line[x] = qRgba(out[0], out[1], out[2], out[3]);
        }
    }
    return plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// --- Graphics --------------------------------------------------------------------------

TGPGraphics::TGPGraphics(HDC dc) : fDC(dc) {}

Status TGPGraphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode == SmoothingModeInvalid)
        return InvalidParameter;
    fSmoothing = mode;
    return Ok;
}

Status TGPGraphics::SetPixelOffsetMode(PixelOffsetMode mode)
{
    if (mode == PixelOffsetModeInvalid)
        return InvalidParameter;
    fPixelOffset = mode;
    return Ok;
}

// Coordinates are pixels throughout, so the two pixel units are accepted and nothing needs
// storing.
Status TGPGraphics::SetPageUnit(Unit unit) { return unit == UnitPixel || unit == UnitDisplay ? Ok : InvalidParameter; }

Status TGPGraphics::SetInterpolationMode(InterpolationMode mode)
{
    fInterpolation = mode;
    return Ok;
}

Status TGPGraphics::TranslateTransform(float dx, float dy)
{
    // Adds up over calls until `ResetTransform`. A clip already set does not move with it.
    fTranslation += QPointF(dx, dy);
    return Ok;
}

Status TGPGraphics::ResetTransform()
{
    fTranslation = {};
    return Ok;
}

// Maps world to device coordinates: DC origin, translation and pixel offset. A null DC has to be
// handled because `SetClip` comes here without checking for one.
QTransform TGPGraphics::DeviceTransform() const
{
    const TPoint origin = fDC ? fDC->ToDevice(Point(0, 0)) : TPoint{};
    const bool half = fPixelOffset == PixelOffsetModeHalf || fPixelOffset == PixelOffsetModeHighQuality;
    // Qt leaves out a pixel whose centre lies exactly on a shape's left or top edge;
    // GDI+ takes it. Aliased drawing moves a hair back so whole-pixel shapes match.
    const qreal offset = half ? 0.0 : (Smooth(fSmoothing) ? 0.5 : 0.5 - 1.0 / 64);
    // Example: origin 10, translation 5, aliased, a rectangle from 0 to 3. It covers 15.484 to
    // 18.484, which holds the centres 15.5, 16.5 and 17.5, so pixels 15 to 17 are filled.
    return QTransform::fromTranslate(origin.X + fTranslation.x() + offset, origin.Y + fTranslation.y() + offset);
}

Status TGPGraphics::SetClip(const TGPGraphicsPath &path, CombineMode mode)
{
    // Mapped now, with the translation, offset and smoothing of this moment. Later changes to them
    // leave the clip where it is.
    const QPainterPath device = DeviceTransform().map(path.ToQPainterPath());
    QPainterPath current;
    if (fClip) {
        current = *fClip;
    } else { // no clip: everything
        // A very large rectangle stands for the unlimited area, so that excluding a shape, for
        // instance, leaves everything around it.
        current.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
    }
    switch (mode) {
    case CombineModeReplace: fClip = device; break;
    case CombineModeIntersect: fClip = current.intersected(device); break;
    case CombineModeUnion: fClip = current.united(device); break;
    // Xor is the union without the overlap.
    case CombineModeXor: fClip = current.united(device).subtracted(current.intersected(device)); break;
    case CombineModeExclude: fClip = current.subtracted(device); break;
    // An unknown mode returns before `fClip` is assigned, so the old clip stays.
    default: return InvalidParameter;
    }
    return Ok;
}

Status TGPGraphics::SetClip(const TGPRectF &rect, CombineMode mode)
{
    TGPGraphicsPath p;
    p.AddRectangle(rect);
    return SetClip(p, mode);
}

Status TGPGraphics::ResetClip()
{
    fClip.reset();
    return Ok;
}

// With no clip set, drawing is unlimited, so the answer is false; a clip counts as empty only when
// its path has nothing in it.
bool TGPGraphics::IsClipEmpty() const { return fClip && fClip->isEmpty(); }

Status TGPGraphics::Fill(const QPainterPath &worldPath, const TGPBrush &brush)
{
    if (!fDC)
        return InvalidParameter;
    const QTransform t = DeviceTransform();
    fDC->Paint(TouchedArea(t, worldPath.boundingRect(), 0), [&](QPainter &p) {
        // The order matters: `fClip` is already in device coordinates and is set before the world
        // transform, while the brush's own area is in world coordinates and must come after it.
        if (fClip)
            p.setClipPath(*fClip, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, Smooth(fSmoothing));
        p.setTransform(t);
        if (const QPainterPath *area = brush.PaintArea())
            p.setClipPath(*area, Qt::IntersectClip);
        p.fillPath(worldPath, brush.ToQBrush());
    }, TDC::phInsideArea); // a fill stays within its bounding box
    return Ok;
}

Status TGPGraphics::Stroke(const QPainterPath &worldPath, const TGPPen &pen, bool closed)
{
    if (!fDC)
        return InvalidParameter;
    const QTransform t = DeviceTransform();
    // An inset pen needs an inside, so it only applies to closed shapes; on open ones the stroke
    // stays centred on the path.
    const bool inset = closed && pen.GetAlignment() == PenAlignmentInset;
    QPen qpen = pen.ToQPen();
    if (inset) // the inner half of a pen twice as wide
        qpen.setWidthF(qpen.widthF() * 2);
    // A stroke lies on both sides of its path, so the touched area grows by the pen width. The
    // width is read after doubling, to match what is drawn.
    fDC->Paint(TouchedArea(t, worldPath.boundingRect(), qpen.widthF()), [&](QPainter &p) {
        if (fClip)
            p.setClipPath(*fClip, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, Smooth(fSmoothing));
        p.setTransform(t);
        // Cuts off the outer half: a pen of 4 is drawn 8 wide, and the 4 inside the shape remain.
        if (inset)
            p.setClipPath(worldPath, Qt::IntersectClip);
        if (const QPainterPath *area = pen.Brush().PaintArea())
            p.setClipPath(*area, Qt::IntersectClip);
        p.strokePath(worldPath, qpen);
    });
    return Ok;
}

Status TGPGraphics::Clear(ARGB color)
{
    if (!fDC)
        return InvalidParameter;
    // Device coordinates, so no transform is set; translation has no effect here, but the clip
    // still limits the area.
    const TRect bounds = fDC->DeviceBounds();
    fDC->Paint(bounds.toQRect(), [&](QPainter &p) {
        if (fClip)
            p.setClipPath(*fClip, Qt::IntersectClip);
        // Source mode replaces pixels, alpha included. With the default blending, a translucent
        // colour would let the old content show through and a fully transparent one would change
        // nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(bounds.toQRect(), ArgbToQColor(color));
    });
    return Ok;
}

Status TGPGraphics::FillPath(const TGPBrush &brush, const TGPGraphicsPath &path)
{
    return Fill(path.ToQPainterPath(), brush);
}

Status TGPGraphics::DrawPath(const TGPPen &pen, const TGPGraphicsPath &path)
{
    // One figure left open makes the whole path count as open, and an inset pen is then drawn
    // centred.
    return Stroke(path.ToQPainterPath(), pen, path.AllFiguresClosed());
}

namespace {
// Common outline for the four calls below, which therefore fill and stroke the same geometry.
QPainterPath RectPath(const TGPRectF &r, bool ellipse)
{
    QPainterPath p;
    if (ellipse)
        p.addEllipse(r.X, r.Y, r.Width, r.Height);
    else
        p.addRect(r.X, r.Y, r.Width, r.Height);
    return p;
}
} // namespace

Status TGPGraphics::FillRectangle(const TGPBrush &brush, const TGPRectF &r) { return Fill(RectPath(r, false), brush); }
Status TGPGraphics::DrawRectangle(const TGPPen &pen, const TGPRectF &r) { return Stroke(RectPath(r, false), pen, true); }
Status TGPGraphics::FillEllipse(const TGPBrush &brush, const TGPRectF &r) { return Fill(RectPath(r, true), brush); }
Status TGPGraphics::DrawEllipse(const TGPPen &pen, const TGPRectF &r) { return Stroke(RectPath(r, true), pen, true); }

Status TGPGraphics::DrawLine(const TGPPen &pen, float x1, float y1, float x2, float y2)
{
    QPainterPath p;
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
    return Stroke(p, pen, false);
}

Status TGPGraphics::DrawArc(const TGPPen &pen, const TGPRectF &r, float startAngle, float sweepAngle)
{
    // A fresh path has no open figure, so the arc gets no joining line at its start.
    TGPGraphicsPath path;
    path.AddArc(r, startAngle, sweepAngle);
    return Stroke(path.ToQPainterPath(), pen, false);
}

Status TGPGraphics::FillPolygon(const TGPBrush &brush, std::span<const TGPPointF> points)
{
    TGPGraphicsPath path;
    // Fewer than three points are refused by `AddPolygon`, and nothing is drawn.
    if (path.AddPolygon(points) != Ok)
        return InvalidParameter;
    return Fill(path.ToQPainterPath(), brush);
}

// Draws at the image's own size, one image pixel to one unit.
Status TGPGraphics::DrawImage(const TGPImage &image, float x, float y)
{
    return DrawImage(image, {x, y, float(image.GetWidth()), float(image.GetHeight())});
}

Status TGPGraphics::DrawImage(const TGPImage &image, const TGPRectF &dest)
{
    return DrawImage(image, dest, 0, 0, float(image.GetWidth()), float(image.GetHeight()), UnitPixel);
}

Status TGPGraphics::DrawImage(const TGPImage &image, const TGPRectF &dest, float sx, float sy, float sw, float sh,
                              Unit unit, const TGPImageAttributes *attributes)
{
    if (!fDC || image.Image().isNull() || unit != UnitPixel)
        return InvalidParameter;
    // Source edges are rounded outwards to whole pixels and limited to the image: 0.5 with a width
    // of 10 takes columns 0 to 10.
    const QRect src = QRectF(sx, sy, sw, sh).toAlignedRect() & image.Image().rect();
    // Cutting comes before recolouring, so the colour matrix runs only over the pixels that are
    // drawn.
    const QImage part = attributes ? attributes->Apply(image.Image().copy(src)) : image.Image().copy(src);
    // Images sit on whole pixels: they take no half-pixel offset.
    const TPoint origin = fDC->ToDevice(Point(0, 0));
    const QTransform t = QTransform::fromTranslate(origin.X + fTranslation.x(), origin.Y + fTranslation.y());
    const QRectF target(dest.X, dest.Y, dest.Width, dest.Height);
    fDC->Paint(TouchedArea(t, target, 0), [&](QPainter &p) {
        if (fClip)
            p.setClipPath(*fClip, Qt::IntersectClip);
        p.setTransform(t);
        // Nearest neighbour keeps hard pixel edges when the part is stretched; every other mode is
        // drawn with Qt's smooth scaling.
        p.setRenderHint(QPainter::SmoothPixmapTransform, fInterpolation != InterpolationModeNearestNeighbor);
        p.drawImage(target, part);
    });
    return Ok;
}

} // namespace vcl
