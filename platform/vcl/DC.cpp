/*
 * Implements GDI-style drawing on device contexts with QPainter and QImage. A call maps its
 * logical coordinates to device pixels through the two origins and hands a bounding area and a
 * callback to the context's Paint, while BeginClipped and EndClipped manage the painter's modes
 * and clip. Operations that need destination pixels, such as inversion, pen modes and raster
 * copies, write the surface's 32-bit words directly and apply the effective clip themselves. Pens,
 * brushes, colours, origins, clip and pen position live in one state record that can be saved and
 * restored as a stack. A memory context keeps its painter open between calls, so a per-thread
 * record of the last applied clip must be forgotten whenever a painter is reopened or its clip is
 * changed elsewhere.
 */
#include "platform/vcl/DC.h"

#include <QColorSpace>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace vcl {

namespace {

// Nothing drawn reaches beyond this when a device has no bounds of its own.
constexpr int kUnbounded = 1 << 28;
// Runs from -2^28 to 2^28 - 1 on both axes, which leaves headroom in an int for adding origins and
// widths to its edges.
const QRect kUnboundedRect(-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded);

// The clip rectangle that a DC last gave a painter: DCs sharing one painter (a window's
// paint event) give it again only when it changes.
struct AppliedClip {
    // Compared as an address and not dereferenced here. Since the same QPainter object can be
    // ended and begun again, an equal address alone does not prove that the clip is still in
    // force; ForgetPainterClip has to be called at those points.
    const QPainter *Painter = nullptr;
    QRect Rect;
};
thread_local AppliedClip gApplied; // painters are per thread

// Plain GDI rendering: aliased, opaque, source-over, no transform left by GDI+ drawing.
void ResetPainterModes(QPainter &painter)
{
    // This has to happen before a clip is set, because QPainter takes clip rectangles in its
    // current coordinates and the callers pass device pixels. The clip itself is not touched here.
    if (painter.worldTransform().type() != QTransform::TxNone)
        painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
}

QColor Rgb(COLORREF c) { return ToQColor(TColor(std::int32_t(c))); }

QRect DeviceRect(HDC dc, int l, int t, int r, int b)
{
    // Corners may come in either order: (10, 10, 2, 2) is treated as (2, 2, 10, 10).
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    return dc->ToDevice(Rect(l, t, r, b)).toQRect();
}

// On and off lengths of the styled cosmetic pens, in pixels.
std::span<const int> PenPattern(int style)
{
    // The arrays are static because the returned span only points at them. Entries alternate on
    // and off starting with on, and their number must stay even so that the alternation still
    // holds when a walk wraps to the start. An empty span means an unbroken line.
    static constexpr std::array<int, 2> dash{18, 6};
    static constexpr std::array<int, 2> dot{3, 3};
    static constexpr std::array<int, 4> dashDot{9, 6, 3, 6};
    static constexpr std::array<int, 6> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return {};
    }
}

// Walks a pen's pattern pixel by pixel.
class PatternWalker {
public:
    explicit PatternWalker(int style) : fPattern(PenPattern(style)) {}
    // Returns whether the current pixel is on, then advances. With {18, 6} the first 18 calls
    // return true, the next 6 false, and the 25th starts over. The position is kept between calls,
    // so one walker carried over several segments continues the pattern around their corners.
    bool Next()
    {
        if (fPattern.empty())
            return true;
        const bool on = (fIndex % 2) == 0;
        if (++fCount >= fPattern[fIndex]) {
            fCount = 0;
            fIndex = (fIndex + 1) % int(fPattern.size());
        }
        return on;
    }

private:
    std::span<const int> fPattern;
    int fIndex = 0;
    int fCount = 0;
};

// The pixels of a line from p0 towards p1, p1 itself excluded (device pixels).
std::vector<QPoint> LinePixels(QPoint p0, QPoint p1)
{
    // Bresenham's algorithm with dy held negative, so one error term serves both axes and all
    // directions. From (0,0) to (4,2), err starts at 2 and the pixels are (0,0), (1,1), (2,1),
    // (3,2). Equal points give an empty list.
    std::vector<QPoint> pts;
    int x = p0.x(), y = p0.y();
    const int dx = std::abs(p1.x() - x), dy = -std::abs(p1.y() - y);
    const int sx = x < p1.x() ? 1 : -1, sy = y < p1.y() ? 1 : -1;
    int err = dx + dy;
    while (x != p1.x() || y != p1.y()) {
        pts.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pts;
}

QPainter::CompositionMode PenComposition(int rop2)
{
    // R2_NOT ignores the pen colour and inverts what is there. Modes without a case of their own,
    // R2_COPYPEN among them, paint the pen colour over the destination.
    switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

QBrush ToQBrush(const TLogBrush &b)
{
    if (b.Style == BS_NULL)
        return Qt::NoBrush;
    if (b.Style == BS_HATCHED) {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::BDiagPattern,
                                                     Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The clamp keeps the index inside the six-entry table whatever hatch number the brush
        // carries.
        return QBrush(Rgb(b.Color), hatches[std::clamp(b.Hatch, 0, 5)]);
    }
    return QBrush(Rgb(b.Color));
}

// Fills a device region with a brush, hatch gaps in the background colour when opaque.
void FillDeviceRegion(QPainter &p, const TDCState &s, const QRegion &region, const TLogBrush &brush)
{
    if (brush.Style == BS_NULL)
        return;
    for (const QRect &r : region) {
        // The background has to go down first, since the hatch brush paints only its lines and
        // leaves the gaps as they were.
        if (brush.Style == BS_HATCHED && s.BkMode == OPAQUE)
            p.fillRect(r, Rgb(s.BkColor));
        p.fillRect(r, ToQBrush(brush));
    }
}

// Runs of neighbouring pixels in one row or one column, as rectangles.
std::vector<QRect> PixelSpans(const std::vector<QPoint> &pts)
{
    // A pixel is merged only into the latest span, so the order of the input decides how well it
    // packs. (3,5), (4,5), (5,5), (5,6) become a 3x1 rectangle and a single pixel. Distinct input
    // pixels give disjoint spans, which matters for XOR painting: a pixel covered twice would
    // return to its old colour.
    std::vector<QRect> spans;
    for (const QPoint &pt : pts) {
        if (!spans.empty()) {
            QRect &r = spans.back();
            if (r.height() == 1 && pt.y() == r.top() && (pt.x() == r.right() + 1 || pt.x() == r.left() - 1)) {
                r = r.united(QRect(pt, QSize(1, 1)));
                continue;
            }
            if (r.width() == 1 && pt.x() == r.left() && (pt.y() == r.bottom() + 1 || pt.y() == r.top() - 1)) {
                r = r.united(QRect(pt, QSize(1, 1)));
                continue;
            }
        }
        spans.emplace_back(pt, QSize(1, 1));
    }
    return spans;
}

void PlotPixels(QPainter &p, const std::vector<QPoint> &pts, const QColor &c)
{
    for (const QRect &r : PixelSpans(pts))
        p.fillRect(r, c);
}

// Inverts the colour of the given device pixels, keeping alpha (premultiplied: c' = a - c).
void InvertPixels(HDC dc, std::span<const QRect> pixels)
{
    // The caller must pass rectangles that do not overlap, because a second inversion of a pixel
    // undoes the first.
    if (pixels.empty())
        return;
    QImage *img = dc->Surface();
    const QRegion clip = dc->EffectiveClip();
    // Writing the words directly bypasses the painter, so each rectangle is cut by the clip here.
    // The clip lies within DeviceBounds, which for a TMemoryDC with a bitmap keeps the scan line
    // and column indexes on the image. The rectangles of a QRegion do not overlap, so no pixel is
    // inverted twice through them.
    if (img && img->format() == QImage::Format_ARGB32_Premultiplied) {
        for (const QRect &want : pixels) {
            for (const QRect &c : clip) {
                const QRect r = want & c;
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    auto *line = reinterpret_cast<std::uint32_t *>(img->scanLine(y));
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const std::uint32_t w = line[x];
                        const std::uint32_t a = w >> 24;
                        // Premultiplied channels do not exceed alpha, so the subtraction stays at
                        // zero or above. With alpha 255 a channel of 32 becomes 223; with alpha
                        // 128 a channel of 100 becomes 28. Applying it again gives the old value
                        // back.
                        const std::uint32_t rr = a - ((w >> 16) & 0xFF), gg = a - ((w >> 8) & 0xFF), bb = a - (w & 0xFF);
                        line[x] = (a << 24) | (rr << 16) | (gg << 8) | bb;
                    }
                }
            }
        }
        return;
    }
    // Other surfaces, or a device with none, go through the painter: XOR with white flips every
    // colour bit. ResetPainterModes has left the painter without a pen, so drawRects covers
    // exactly the given pixels.
    QRect box;
    for (const QRect &r : pixels)
        box |= r;
    dc->Paint(box, [&](QPainter &p) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setBrush(Qt::white);
        p.drawRects(pixels.data(), int(pixels.size()));
    }, TDC::phInsideArea | TDC::phKeepsClip);
}

// The one-pixel frame of r as up to four rectangles: top, bottom, left, right.
std::vector<QRect> FramePixels(const QRect &r)
{
    // At two pixels or fewer there is no interior, so the whole rectangle is frame. Otherwise the
    // side pieces leave out the corner rows to keep the four parts disjoint: a 5x4 rectangle gives
    // 5 + 5 + 2 + 2 = 14 pixels, each once, as InvertPixels requires.
    if (r.width() <= 2 || r.height() <= 2)
        return {r};
    return {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
            QRect(r.left(), r.top() + 1, 1, r.height() - 2), QRect(r.right(), r.top() + 1, 1, r.height() - 2)};
}

void FillDeviceRects(QPainter &p, const TDCState &s, std::span<const QRect> rects, const TLogBrush &brush)
{
    if (brush.Style == BS_NULL)
        return;
    const bool solid = brush.Style == BS_SOLID;
    const QColor colour = Rgb(brush.Color);
    for (const QRect &r : rects) {
        if (solid) {
            p.fillRect(r, colour);
            continue;
        }
        if (brush.Style == BS_HATCHED && s.BkMode == OPAQUE)
            p.fillRect(r, Rgb(s.BkColor));
        p.fillRect(r, ToQBrush(brush));
    }
}

// Strokes the outline of a closed shape given as outer and inner regions: solid pens
// fill the ring, styled pens walk its top, right, bottom and left edges.
void StrokeRing(QPainter &p, const TDCState &s, const QRegion &outer, const QRegion &inner)
{
    // The subtraction yields disjoint rectangles, so an XOR or NOT pen acts once on each ring
    // pixel. The composition mode stays changed afterwards, so anything that needs normal painting
    // must be drawn before this.
    p.setCompositionMode(PenComposition(s.Rop2));
    const QColor c = Rgb(s.Pen.Color);
    for (const QRect &r : outer.subtracted(inner))
        p.fillRect(r, c);
}

// Zero tells callers that there is no outline at all. Any other style is at least one pixel wide,
// so a pen of width 0 still draws a one-pixel line.
int PenWidth(const TLogPen &pen) { return pen.Style == PS_NULL ? 0 : std::max(1, pen.Width); }

// Shared body of Rectangle, RoundRect and Ellipse: shape(l, t, r, b, inset) gives the
// region of the figure shrunk by inset on every side.
template <class Shape> bool DrawClosedFigure(HDC dc, int l, int t, int r, int b, Shape shape)
{
    if (!dc)
        return false;
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    const TDCState &s = dc->State();
    const TRect dev = dc->ToDevice(Rect(l, t, r, b));
    const int pw = PenWidth(s.Pen);
    dc->Paint(dev.toQRect(), [&](QPainter &p) {
        if (pw == 0) {
            // Without a pen the figure is one pixel smaller to the right and bottom.
            FillDeviceRegion(p, s, shape(Rect(dev.Left, dev.Top, dev.Right - 1, dev.Bottom - 1), 0), s.Brush);
            return;
        }
        const QRegion outer = shape(dev, 0);
        // The brush fills only the inner region, so a pen in an XOR or NOT mode combines with the
        // old destination and not with the fresh fill. A 10x10 rectangle with a 2-pixel pen has a
        // 6x6 interior. When the pen is too wide for an interior, inner is empty and the ring is
        // the whole figure.
        const QRegion inner = shape(dev, pw);
        FillDeviceRegion(p, s, inner, s.Brush);
        // Patterns apply to one-pixel pens only; wider pens with a dash style fall through to the
        // solid ring below.
        if (pw == 1 && !PenPattern(s.Pen.Style).empty()) {
            // Styled frame: walk the ring's pixels clockwise from the top-left corner.
            PatternWalker walk(s.Pen.Style);
            std::vector<QPoint> on;
            const QRect box = outer.boundingRect();
            const QRegion ring = outer.subtracted(inner);
            // Membership is tested before Next, so pixels outside the ring do not use up any of
            // the pattern. The four loops start and stop so that corners are not visited twice: a
            // 4x3 box is walked as 4 + 2 + 3 + 1 = 10 pixels, its full frame.
            auto visit = [&](int x, int y) {
                if (ring.contains(QPoint(x, y)) && walk.Next())
                    on.emplace_back(x, y);
            };
            for (int x = box.left(); x <= box.right(); ++x)
                visit(x, box.top());
            for (int y = box.top() + 1; y <= box.bottom(); ++y)
                visit(box.right(), y);
            for (int x = box.right() - 1; x >= box.left(); --x)
                visit(x, box.bottom());
            for (int y = box.bottom() - 1; y > box.top(); --y)
                visit(box.left(), y);
            // The whole ring gets the background colour while the painter is still in source-over
            // mode; the on pixels are then plotted over it in the pen's mode, leaving the
            // background visible in the gaps.
            if (s.BkMode == OPAQUE) {
                for (const QRect &rr : ring)
                    p.fillRect(rr, Rgb(s.BkColor));
            }
            p.setCompositionMode(PenComposition(s.Rop2));
            PlotPixels(p, on, Rgb(s.Pen.Color));
            return;
        }
        StrokeRing(p, s, outer, inner);
    });
    return true;
}


std::vector<int> EndsFromDx(QStringView text, const int *dx)
{
    // Turns advances into running right edges: {5, 7, 6} becomes {5, 12, 18}. Character i
    // therefore starts at ends[i - 1], or at 0 for the first. The dx array must hold one entry for
    // each UTF-16 unit of the text.
    std::vector<int> ends(text.size());
    int x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        x += dx[i];
        ends[i] = x;
    }
    return ends;
}

// The glyphs placed at the measured extents, so that what is drawn matches what was
// measured whichever metrics are in use: one glyph run for the call, or glyph clusters
// one by one where the text needs shaping.
void DrawGlyphRun(QPainter &p, const TFont &font, COLORREF color, int x, int baseline, QStringView text,
                  const std::vector<int> &ends)
{
    p.setPen(Rgb(color));
    p.setRenderHint(QPainter::TextAntialiasing, font.Quality() != fqNonAntialiased);
    QRawFont raw;
    std::vector<quint32> glyphs;
    if (DirectGlyphs(font, text, raw, glyphs)) {
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(text.size());
        positions.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Blanks and characters without a glyph are left out of the run but keep their room,
            // because positions come from ends and not from the glyphs before them. With x = 100
            // and ends {5, 12, 18} the three characters start at 100, 105 and 112.
            if (glyphs[size_t(i)] == 0 || text[i].unicode() <= 32)
                continue;
            indexes.append(glyphs[size_t(i)]);
            positions.append(QPointF(x + (i > 0 ? ends[size_t(i - 1)] : 0), baseline));
        }
        // a glyph run has no decorations: underline and strike-out span the whole text,
        // its blanks included, as GDI draws them
        const QFont qfont = font.ToQFont();
        // Drawn before the check for an empty run, so underlined text made only of blanks still
        // gets its line. The line runs to ends.back(), the measured width of the whole text.
        if ((qfont.underline() || qfont.strikeOut()) && !ends.empty()) {
            const QFontMetricsF fm(qfont);
            const int thickness = std::max(1, int(std::lround(fm.lineWidth())));
            if (qfont.underline())
                p.fillRect(QRect(x, baseline + int(std::lround(fm.underlinePos())), ends.back(), thickness), Rgb(color));
            if (qfont.strikeOut())
                p.fillRect(QRect(x, baseline - int(std::lround(fm.strikeOutPos())), ends.back(), thickness), Rgb(color));
        }
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        p.drawGlyphRun(QPointF(0, 0), run);
        return;
    }
    // The loop below indexes ends with positions in this string, so it relies on TextAsDrawn
    // keeping one unit for each unit of the input.
    const QString drawable = TextAsDrawn(text);
    p.setFont(font.ToQFont());
    for (qsizetype i = 0; i < drawable.size();) {
        // A cluster is one unit with the low surrogates and combining marks that follow it. They
        // must go to drawText together, or a surrogate pair would be split and a mark would lose
        // its base. The cluster is placed at the start of its first unit.
        qsizetype j = i + 1;
        while (j < drawable.size() && (drawable[j].isLowSurrogate() || drawable[j].isMark()))
            ++j;
        if (drawable[i] != u' ') {
            const int x0 = x + (i > 0 ? ends[i - 1] : 0);
            p.drawText(QPointF(x0, baseline), drawable.mid(i, j - i));
        }
        i = j;
    }
}

} // namespace

// --- TDC -------------------------------------------------------------------------------

TPoint TDC::ToDevice(TPoint p) const
{
    // The mapping is a pure translation, so widths and heights are the same in both systems. With
    // WindowOrg.X = 10 and ViewportOrg.X = 3, logical 12 becomes device 5, and ToLogical turns 5
    // back into 12.
    return {p.X - fState.WindowOrg.X + fState.ViewportOrg.X, p.Y - fState.WindowOrg.Y + fState.ViewportOrg.Y};
}

TRect TDC::ToDevice(const TRect &r) const
{
    const TPoint tl = ToDevice(r.TopLeft());
    return {tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height()};
}

TPoint TDC::ToLogical(TPoint p) const
{
    return {p.X + fState.WindowOrg.X - fState.ViewportOrg.X, p.Y + fState.WindowOrg.Y - fState.ViewportOrg.Y};
}

// Rebuilds the cached clip only when the device bounds or the selected clip have changed, so
// callers need not invalidate it. The selected clip is in device units; moving the origins does
// not move it. The returned reference is to the cache itself, and a later call may overwrite it.
const TDC::TClipCache &TDC::Clip() const
{
    const TRect b = DeviceBounds();
    if (fClip.Valid && fClip.Bounds == b && fClip.Source == fState.Clip)
        return fClip;
    const QRegion bounds(b.IsEmpty() ? kUnboundedRect : b.toQRect());
    fClip.Valid = true;
    fClip.Bounds = b;
    fClip.Source = fState.Clip;
    fClip.Region = fState.Clip ? bounds.intersected(fState.Clip->ToQRegion()) : bounds;
    // An empty region counts as a rectangle too. Its Rect is then empty, and BeginClipped stops
    // before it asks for a painter.
    fClip.IsRect = fClip.Region.rectCount() <= 1;
    fClip.Rect = fClip.Region.boundingRect();
    fClip.WholeDevice = fClip.IsRect && !b.IsEmpty() && fClip.Rect == b.toQRect();
    return fClip;
}

QRegion TDC::EffectiveClip() const { return Clip().Region; }

// Returns a painter with plain modes, clipped to the area, or null when there is nothing to draw
// on. A null area stands for the whole clip. Being clipped away entirely is silent, while a
// missing painter is reported to Undrawn with the region that was lost.
QPainter *TDC::BeginClipped(const QRect &area, unsigned hints)
{
    const TClipCache &c = Clip();
    if (c.IsRect) {
        const QRect r = area.isNull() ? c.Rect : c.Rect & area;
        if (r.isEmpty())
            return nullptr;
        QPainter *p = BeginPaint();
        if (!p) {
            Undrawn(QRegion(r));
            return nullptr;
        }
        ResetPainterModes(*p);
        // With phInsideArea the caller promises to stay within its area, so the wider clip
        // rectangle is enough. That rectangle is the same for successive fills at different
        // places, and the painter's clip is then set once and not for each fill. A callback that
        // may draw past its area must not pass this hint.
        const QRect applied = (hints & phInsideArea) ? c.Rect : r;
        if (gApplied.Painter != p || gApplied.Rect != applied) {
            // When the clip is the entire device and the painter belongs to this context, clipping
            // can be switched off, as the device's edge already bounds the drawing. A painter the
            // context does not own gets the rectangle set explicitly.
            if (c.WholeDevice && applied == c.Rect && OwnsPainter()) {
                if (p->hasClipping())
                    p->setClipping(false);
            } else {
                p->setClipRect(applied);
            }
            gApplied = {p, applied};
        }
        return p;
    }
    // A clip of several rectangles is set anew on each call. PreparePainter also clears the record
    // in gApplied, so a later rectangular clip is not mistaken for one still in place.
    QRegion clip = c.Region;
    if (!area.isNull())
        clip &= QRegion(area);
    if (clip.isEmpty())
        return nullptr;
    QPainter *p = BeginPaint();
    if (!p) {
        Undrawn(clip);
        return nullptr;
    }
    PreparePainter(*p, clip);
    return p;
}

// Without phKeepsClip the callback may have changed the painter's clip, so the record is dropped
// and the next BeginClipped sets it again. A callback that touches the clip and still passes the
// hint would leave later drawing with the wrong clip.
void TDC::EndClipped(QPainter *painter, unsigned hints)
{
    if (!(hints & phKeepsClip))
        ForgetPainterClip(painter);
    EndPaint(painter);
}

// Moves the pixels of area within itself; what would leave the area is dropped, and the uncovered
// strip keeps its old contents for the caller to repaint. False means that there is no surface to
// move pixels on, while an empty overlap or a zero move counts as done.
bool TDC::ScrollPixels(const QRect &area, int dx, int dy)
{
    QImage *img = Surface();
    if (!img || img->isNull())
        return false;
    const QRect src = area & img->rect();
    if (src.isEmpty() || (dx == 0 && dy == 0))
        return true;
    const QRect dst = src.translated(dx, dy) & src;
    if (dst.isEmpty())
        return true;
    // Rows are copied away from the direction of the move so that none is read after
    // it was overwritten.
    const int bpp = img->depth() / 8;
    const int rows = dst.height();
    for (int i = 0; i < rows; ++i) {
        // For rows 0 to 9 and dy = 3 the target is rows 3 to 9, written from 9 (read from 6) up to
        // 3 (read from 0). For dy below zero the order is reversed.
        const int y = dy > 0 ? dst.bottom() - i : dst.top() + i;
        uchar *to = img->scanLine(y) + dst.left() * bpp;
        const uchar *from = img->constScanLine(y - dy) + (dst.left() - dx) * bpp;
        // With dy equal to 0 source and target lie in the same row and may overlap, which memmove
        // allows and memcpy does not.
        std::memmove(to, from, size_t(dst.width()) * bpp);
    }
    return true;
}

int TDC::SaveState()
{
    fSaved.push_back(fState);
    return int(fSaved.size());
}

bool TDC::RestoreState(int index)
{
    const int count = int(fSaved.size());
    // Negative indexes count back from the newest state. With three saved states, -1 means the
    // third and -3 the first; 0 and anything beyond the stack are refused and change nothing. The
    // restored state and all newer ones leave the stack, so restoring 2 of 3 leaves one.
    const int target = index < 0 ? count + index + 1 : index;
    if (index == 0 || target < 1 || target > count)
        return false;
    fState = fSaved[target - 1];
    fSaved.resize(target - 1);
    return true;
}

void PreparePainter(QPainter &painter, const QRegion &clip)
{
    ResetPainterModes(painter);
    painter.setClipRegion(clip);
    // gApplied records only rectangles set by BeginClipped, and the region just set replaces
    // whatever it described for this painter.
    ForgetPainterClip(&painter);
}

void ForgetPainterClip(const QPainter *painter)
{
    // A null painter clears the record whichever painter it belongs to; otherwise another
    // painter's record is left alone.
    if (!painter || gApplied.Painter == painter)
        gApplied = {};
}

QRegion UncoveredBand(const QRect &area, int dx, int dy)
{
    // The part of the area that receives no moved pixels. A 10x10 area moved by dy = 3 leaves its
    // top three rows; a move by the full width or height or more leaves the whole area.
    return QRegion(area).subtracted(QRegion(area.translated(dx, dy) & area));
}

// --- TMemoryDC -------------------------------------------------------------------------

TMemoryDC::TMemoryDC() = default;
TMemoryDC::TMemoryDC(QImage *bitmap) : fBitmap(bitmap) {}
// Qt requires a painter to end before its paint device is destroyed, so this must not be left to
// the order in which members are destroyed.
TMemoryDC::~TMemoryDC() { EndView(); }

// The context holds only a pointer: it does not delete the old bitmap, and the new one must
// outlive its selection. The view has to be closed first, because it points into the old bitmap's
// memory.
QImage *TMemoryDC::SelectBitmap(QImage *bitmap)
{
    EndView();
    QImage *previous = fBitmap;
    fBitmap = bitmap;
    return previous;
}

TRect TMemoryDC::DeviceBounds() const
{
    // A DC without a bitmap has a one-pixel device, as a fresh memory DC has in GDI.
    return fBitmap && !fBitmap->isNull() ? Rect(0, 0, fBitmap->width(), fBitmap->height()) : Rect(0, 0, 1, 1);
}

// Tells whether the open view still describes the selected bitmap. A bitmap that was resized,
// reassigned or detached usually shows up as another address, and the remaining comparisons catch
// a new layout or scale at the same address. fBitmap must not be null.
bool TMemoryDC::ViewsBitmap(const uchar *bits) const
{
    const QImage &b = *fBitmap;
    return fView.constBits() == bits && fView.size() == b.size() && fView.bytesPerLine() == b.bytesPerLine() &&
           fView.format() == b.format() && fView.devicePixelRatio() == b.devicePixelRatio() &&
           fView.dotsPerMeterX() == b.dotsPerMeterX() && fView.dotsPerMeterY() == b.dotsPerMeterY();
}

// The painter is ended before fView is replaced, since it is active on that very image. Dropping
// the view also drops the raw pointer into the bitmap. Calling this with nothing open does no
// harm.
void TMemoryDC::EndView()
{
    if (fPainter && fPainter->isActive()) {
        fPainter->end();
        ForgetPainterClip(fPainter.get());
    }
    fView = QImage();
}

QPainter *TMemoryDC::BeginPaint()
{
    if (!fBitmap || fBitmap->isNull()) {
        EndView();
        return nullptr;
    }
    // Detaches a shared bitmap, as beginning a painter on it would.
    uchar *bits = fBitmap->bits();
    if (!bits) {
        EndView();
        return nullptr;
    }
    // If someone has taken a shallow copy of the bitmap since the last drawing, the bits() call
    // above has moved it to a new buffer. The address then no longer matches, and the painter is
    // reopened there, so the copy keeps its old pixels.
    if (fPainter && fPainter->isActive() && ViewsBitmap(bits))
        return fPainter.get();
    EndView();
    const QImage &b = *fBitmap;
    // Wraps the bitmap's own memory without copying, so drawing lands directly in it. A QImage
    // built on a raw buffer knows nothing of the original's scale, resolution, colour table or
    // colour space, which is why they are carried over one by one.
    fView = QImage(bits, b.width(), b.height(), b.bytesPerLine(), b.format());
    fView.setDevicePixelRatio(b.devicePixelRatio());
    fView.setDotsPerMeterX(b.dotsPerMeterX());
    fView.setDotsPerMeterY(b.dotsPerMeterY());
    if (b.colorCount() > 0)
        fView.setColorTable(b.colorTable());
    fView.setColorSpace(b.colorSpace());
    if (!fPainter)
        fPainter = std::make_unique<QPainter>();
    if (!fPainter->begin(&fView)) {
        fView = QImage();
        return nullptr;
    }
    // The QPainter object is reused, so its address stays the same, but begin() starts it without
    // a clip. A record left from the previous session would make BeginClipped skip setting the
    // clip.
    ForgetPainterClip(fPainter.get());
    return fPainter.get();
}

// The painter stays open for the next drawing; BeginPaint checks it still fits the bitmap.
void TMemoryDC::EndPaint(QPainter *) {}

// The new context has no bitmap; until SelectBitmap supplies one, BeginPaint returns null and
// painter drawing goes nowhere.
std::unique_ptr<TMemoryDC> CreateCompatibleDC(HDC) { return std::make_unique<TMemoryDC>(); }

QImage CreateBitmap32(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its memory uninitialised, so the fill is needed to start fully transparent.
    img.fill(0);
    return img;
}

// --- State -----------------------------------------------------------------------------

namespace {
// Stores a new value in the DC's state and gives back the old one, as the GDI setters do.
template <class T> T Swap(HDC dc, T TDCState::*field, T value)
{
    // A null context gives a value-initialised result, which is 0 for the numeric setters.
    if (!dc)
        return T{};
    T previous = dc->State().*field;
    dc->State().*field = value;
    return previous;
}

// Colours are resolved when they are stored, so the getters and later setters return the resolved
// value, which may differ from the one that was passed in.
COLORREF Resolved(COLORREF c) { return COLORREF(ColorToRGB(TColor(std::int32_t(c)))); }
} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) { return Swap(dc, &TDCState::TextColor, Resolved(color)); }
COLORREF GetTextColor(HDC dc) { return dc ? dc->State().TextColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF color) { return Swap(dc, &TDCState::BkColor, Resolved(color)); }
COLORREF GetBkColor(HDC dc) { return dc ? dc->State().BkColor : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) { return Swap(dc, &TDCState::BkMode, mode); }
int GetBkMode(HDC dc) { return dc ? dc->State().BkMode : 0; }
unsigned SetTextAlign(HDC dc, unsigned align) { return Swap(dc, &TDCState::TextAlign, align); }
int SetROP2(HDC dc, int rop2) { return Swap(dc, &TDCState::Rop2, rop2); }
int SetPolyFillMode(HDC dc, int mode) { return Swap(dc, &TDCState::PolyFillMode, mode); }

TLogPen SelectPen(HDC dc, const TLogPen &pen)
{
    TLogPen resolved = pen;
    resolved.Color = Resolved(pen.Color);
    return Swap(dc, &TDCState::Pen, resolved);
}

TLogBrush SelectBrush(HDC dc, const TLogBrush &brush)
{
    TLogBrush resolved = brush;
    resolved.Color = Resolved(brush.Color);
    return Swap(dc, &TDCState::Brush, resolved);
}

TFont SelectFont(HDC dc, const TFont &font)
{
    if (!dc)
        return {};
    // The old font is taken before Assign overwrites the one in the state.
    TFont previous(dc->State().Font);
    dc->State().Font.Assign(font);
    return previous;
}


int SaveDC(HDC dc) { return dc ? dc->SaveState() : 0; }
bool RestoreDC(HDC dc, int index) { return dc && dc->RestoreState(index); }

// --- Origins ---------------------------------------------------------------------------

namespace {
bool SetOrigin(HDC dc, TPoint TDCState::*field, TPoint value, TPoint *previous)
{
    if (!dc)
        return false;
    if (previous)
        *previous = dc->State().*field;
    dc->State().*field = value;
    return true;
}
} // namespace

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint *previous)
{
    return SetOrigin(dc, &TDCState::ViewportOrg, {x, y}, previous);
}

bool GetViewportOrgEx(HDC dc, TPoint *origin)
{
    if (!dc || !origin)
        return false;
    *origin = dc->State().ViewportOrg;
    return true;
}

bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint *previous)
{
    if (!dc)
        return false;
    const TPoint o = dc->State().ViewportOrg;
    return SetOrigin(dc, &TDCState::ViewportOrg, {o.X + dx, o.Y + dy}, previous);
}

bool SetWindowOrgEx(HDC dc, int x, int y, TPoint *previous)
{
    return SetOrigin(dc, &TDCState::WindowOrg, {x, y}, previous);
}

bool GetWindowOrgEx(HDC dc, TPoint *origin)
{
    if (!dc || !origin)
        return false;
    *origin = dc->State().WindowOrg;
    return true;
}

void MoveWindowOrg(HDC dc, int dx, int dy)
{
    if (!dc)
        return;
    const TPoint o = dc->State().WindowOrg;
    // The offset is subtracted so that drawing moves by (dx, dy): from an origin of 0, dx = 5
    // gives -5, and logical 0 then lands on device 5.
    SetWindowOrgEx(dc, o.X - dx, o.Y - dy);
}

bool LPtoDP(HDC dc, std::span<TPoint> points)
{
    if (!dc)
        return false;
    for (TPoint &p : points)
        p = dc->ToDevice(p);
    return true;
}

bool DPtoLP(HDC dc, std::span<TPoint> points)
{
    if (!dc)
        return false;
    for (TPoint &p : points)
        p = dc->ToLogical(p);
    return true;
}

// --- Clipping --------------------------------------------------------------------------

namespace {
int ClipKind(HDC dc)
{
    // Judged on the clip after it has been cut to the device, so a selected region lying wholly
    // outside the device reports NULLREGION.
    const QRegion r = dc->EffectiveClip();
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip as a region, "no clip" standing for everything the device has.
QRegion CurrentClip(HDC dc)
{
    const auto &clip = dc->State().Clip;
    if (clip)
        return clip->ToQRegion();
    const TRect b = dc->DeviceBounds();
    return b.IsEmpty() ? QRegion(-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded) : QRegion(b.toQRect());
}
} // namespace

int SelectClipRgn(HDC dc, const TRegion *region)
{
    if (!dc)
        return RGN_ERROR;
    // The region is taken in device units, without the origins, unlike the logical rectangles of
    // IntersectClipRect and ExcludeClipRect. A null region removes the clip.
    if (region)
        dc->State().Clip = *region;
    else
        dc->State().Clip.reset();
    return ClipKind(dc);
}

int ExtSelectClipRgn(HDC dc, const TRegion *region, int mode)
{
    if (!dc)
        return RGN_ERROR;
    if (!region) {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        dc->State().Clip.reset();
        return ClipKind(dc);
    }
    TRegion result;
    // The combination runs for RGN_COPY too, and a failure returns before the state is changed, so
    // the old clip remains in force.
    if (CombineRgn(result, TRegion(CurrentClip(dc)), *region, mode) == RGN_ERROR)
        return RGN_ERROR;
    dc->State().Clip = mode == RGN_COPY ? *region : result;
    return ClipKind(dc);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return RGN_ERROR;
    const QRegion r(DeviceRect(dc, left, top, right, bottom));
    // The result is stored in device units, so the clip stays where it is if the origins are moved
    // afterwards.
    dc->State().Clip = TRegion(CurrentClip(dc).intersected(r));
    return ClipKind(dc);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return RGN_ERROR;
    const QRegion r(DeviceRect(dc, left, top, right, bottom));
    dc->State().Clip = TRegion(CurrentClip(dc).subtracted(r));
    return ClipKind(dc);
}

int GetClipBox(HDC dc, TRect *box)
{
    if (!dc || !box)
        return RGN_ERROR;
    const QRect b = dc->EffectiveClip().boundingRect();
    if (b.isEmpty()) {
        *box = {};
        return NULLREGION;
    }
    // The box goes back in logical units, so a caller can compare it with its own drawing
    // coordinates.
    const TRect dev = TRect::fromQRect(b);
    const TPoint tl = dc->ToLogical(dev.TopLeft());
    *box = Bounds(tl.X, tl.Y, dev.Width(), dev.Height());
    return ClipKind(dc);
}

int GetClipRgn(HDC dc, TRegion &region)
{
    // Three results: -1 without a context, 0 when no clip is selected and region is left
    // untouched, and 1 when region has received the clip in device units.
    if (!dc)
        return -1;
    if (!dc->State().Clip)
        return 0;
    region = *dc->State().Clip;
    return 1;
}

bool PtVisible(HDC dc, int x, int y)
{
    return dc && dc->EffectiveClip().contains(dc->ToDevice(Point(x, y)).toQPoint());
}

// --- Fills and frames ------------------------------------------------------------------

int FillRect(HDC dc, const TRect &rect, const TLogBrush &brush)
{
    if (!dc)
        return 0;
    if (rect.IsEmpty())
        return 1;
    const QRect dev = dc->ToDevice(rect).toQRect();
    // Only dev itself is filled, which is what allows phInsideArea, and the callback leaves the
    // clip alone, as phKeepsClip requires. Hints for a changed callback must be checked against
    // both conditions.
    dc->Paint(dev, [&](QPainter &p) { FillDeviceRects(p, dc->State(), {&dev, 1}, brush); },
              TDC::phInsideArea | TDC::phKeepsClip);
    return 1;
}

int FrameRect(HDC dc, const TRect &rect, const TLogBrush &brush)
{
    if (!dc)
        return 0;
    if (rect.IsEmpty())
        return 1;
    const QRect dev = dc->ToDevice(rect).toQRect();
    const std::vector<QRect> frame = FramePixels(dev);
    dc->Paint(dev, [&](QPainter &p) { FillDeviceRects(p, dc->State(), frame, brush); },
              TDC::phInsideArea | TDC::phKeepsClip);
    return 1;
}

bool FillRgn(HDC dc, const TRegion &region, const TLogBrush &brush)
{
    if (!dc)
        return false;
    // The region is in logical units, as with the other drawing calls.
    const TPoint origin = dc->ToDevice(TPoint{0, 0});
    const QRegion device = region.ToQRegion().translated(origin.X, origin.Y);
    dc->Paint(device.boundingRect(), [&](QPainter &p) { FillDeviceRegion(p, dc->State(), device, brush); });
    return true;
}

bool InvertRect(HDC dc, const TRect &rect)
{
    if (!dc)
        return false;
    if (!rect.IsEmpty())
    {
        const QRect dev = dc->ToDevice(rect).toQRect();
        InvertPixels(dc, {&dev, 1});
    }
    return true;
}

bool DrawFocusRect(HDC dc, const TRect &rect)
{
    if (!dc)
        return false;
    if (rect.IsEmpty())
        return true;
    const QRect dev = dc->ToDevice(rect).toQRect();
    // Every other pixel of the frame, in step with the device grid.
    std::vector<QRect> dots;
    for (const QRect &r : FramePixels(dev))
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (((x + y) & 1) == 0)
                    dots.emplace_back(x, y, 1, 1);
    // The dots depend only on device coordinates, and the frame's parts do not overlap, so a
    // second call with the same rectangle inverts the same pixels and removes the focus frame.
    InvertPixels(dc, dots);
    return true;
}

bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop)
{
    if (!dc)
        return false;
    const TRect r = Bounds(x, y, width, height);
    switch (rop) {
    case PATCOPY: return FillRect(dc, r, dc->State().Brush) != 0;
    case BLACKNESS: return FillRect(dc, r, SolidBrush(0x000000)) != 0;
    case WHITENESS: return FillRect(dc, r, SolidBrush(0xFFFFFF)) != 0;
    case DSTINVERT: return InvertRect(dc, r);
    default: return false;
    }
}

bool DrawEdge(HDC dc, TRect &rect, unsigned edge, unsigned flags)
{
    if (!dc)
        return false;
    struct Layer {
        unsigned raised, sunken;
    };
    const Layer layers[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER}, {BDR_RAISEDINNER, BDR_SUNKENINNER}};
    TRect r = rect;
    // Outer layer first, then the inner one on the shrunken rectangle. For (0, 0, 10, 10) with
    // both layers and all four sides, the outer lines lie at 0 and 9, the inner ones at 1 and 8,
    // and r ends as (2, 2, 8, 8). A layer that is not requested takes no room, and a side that is
    // not requested is not shrunk.
    for (int i = 0; i < 2; ++i) {
        const bool raised = edge & layers[i].raised, sunken = edge & layers[i].sunken;
        if (!raised && !sunken)
            continue;
        int tl, br;
        // BF_MONO takes precedence over BF_FLAT, and both ignore the direction of the edge. Where
        // a layer has both its raised and its sunken bit set, the raised colours are used.
        if (flags & BF_MONO) {
            tl = br = i == 0 ? COLOR_WINDOWFRAME : COLOR_WINDOW;
        } else if (flags & BF_FLAT) {
            tl = br = i == 0 ? COLOR_BTNSHADOW : COLOR_BTNFACE;
        } else if (i == 0) {
            tl = raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW;
            br = raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
        } else {
            tl = raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
            br = raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
        }
        // Top and left first; bottom and right run the full length over the corners.
        if (flags & BF_TOP)
            FillRect(dc, Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), GetSysColorBrush(tl));
        if (flags & BF_LEFT)
            FillRect(dc, Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), GetSysColorBrush(tl));
        if (flags & BF_BOTTOM)
            FillRect(dc, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), GetSysColorBrush(br));
        if (flags & BF_RIGHT)
            FillRect(dc, Rect(r.Right - 1, r.Top, r.Right, r.Bottom), GetSysColorBrush(br));
        if (flags & BF_LEFT)
            ++r.Left;
        if (flags & BF_TOP)
            ++r.Top;
        if (flags & BF_RIGHT)
            --r.Right;
        if (flags & BF_BOTTOM)
            --r.Bottom;
    }
    if (flags & BF_MIDDLE)
        FillRect(dc, r, GetSysColorBrush(flags & BF_MONO ? COLOR_WINDOW : COLOR_BTNFACE));
    // The caller gets the area inside the edges back; without the flag its rectangle stays as it
    // was.
    if (flags & BF_ADJUST)
        rect = r;
    return true;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!dc)
        return CLR_INVALID;
    const QPoint d = dc->ToDevice(Point(x, y)).toQPoint();
    const COLORREF resolved = COLORREF(ColorToRGB(TColor(color)));
    if (!dc->Paint(QRect(d, QSize(1, 1)), [&](QPainter &p) { p.fillRect(QRect(d, QSize(1, 1)), Rgb(resolved)); }))
        return CLR_INVALID;
    return resolved;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    if (!dc || !dc->Surface())
        return CLR_INVALID;
    const QPoint d = dc->ToDevice(Point(x, y)).toQPoint();
    // The clip lies within the device bounds, so points off the device are answered here before
    // the surface is read. The result carries no alpha.
    if (!dc->EffectiveClip().contains(d))
        return CLR_INVALID;
    const QRgb px = dc->Surface()->pixel(d);
    return COLORREF(RGB(qRed(px), qGreen(px), qBlue(px)));
}

// --- Shapes ----------------------------------------------------------------------------

bool Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    return DrawClosedFigure(dc, left, top, right, bottom, [](const TRect &r, int inset) {
        // An inset that uses up the rectangle must give an empty region, which DrawClosedFigure
        // then treats as a figure that is all outline.
        const TRect in = r.Inflated(-inset, -inset);
        return in.IsEmpty() ? QRegion() : QRegion(in.toQRect());
    });
}

bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    return DrawClosedFigure(dc, left, top, right, bottom, [=](const TRect &r, int inset) {
        const TRect in = r.Inflated(-inset, -inset);
        if (in.IsEmpty())
            return QRegion();
        // The corner ellipse loses the inset on both of its sides, so the inner curve stays
        // concentric with the outer one: a corner width of 8 becomes 6 for a one-pixel pen.
        return CreateRoundRectRgn(in.Left, in.Top, in.Right, in.Bottom, width - 2 * inset, height - 2 * inset)
            .ToQRegion();
    });
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    return DrawClosedFigure(dc, left, top, right, bottom, [](const TRect &r, int inset) {
        const TRect in = r.Inflated(-inset, -inset);
        return in.IsEmpty() ? QRegion() : CreateEllipticRgn(in.Left, in.Top, in.Right, in.Bottom).ToQRegion();
    });
}

namespace {

// Pen modes other than copy change the colour already there; on surfaces they are
// applied to the words themselves so that alpha stays (a raster op would flip it too).
void ApplyRop2(HDC dc, const std::vector<QPoint> &pts, COLORREF pen, int rop2)
{
    // The caller must have checked that the surface exists and is 32-bit premultiplied, as the
    // words are cast directly. A point that occurs twice in pts is changed twice, which for XOR
    // cancels out.
    QImage *img = dc->Surface();
    const QRegion clip = dc->EffectiveClip();
    // Converted to the RRGGBB order of the image's words; a COLORREF keeps red in its low byte and
    // could not be combined with them as it is.
    const QRgb penRgb = Rgb(pen).rgb() & 0xFFFFFF;
    for (const QPoint &pt : pts) {
        if (!clip.contains(pt))
            continue;
        auto &w = reinterpret_cast<std::uint32_t *>(img->scanLine(pt.y()))[pt.x()];
        const std::uint32_t a = w >> 24;
        // The operation has to work on the plain colour. Afterwards it is premultiplied again with
        // the old alpha, so the channels stay within the range the format allows.
        const QRgb plain = qUnpremultiply(w) & 0xFFFFFF;
        QRgb out = plain;
        switch (rop2) {
        case R2_XORPEN: out = plain ^ penRgb; break;
        case R2_NOTXORPEN: out = ~(plain ^ penRgb) & 0xFFFFFF; break;
        case R2_NOT: out = ~plain & 0xFFFFFF; break;
        case R2_BLACK: out = 0; break;
        case R2_WHITE: out = 0xFFFFFF; break;
        default: break;
        }
        w = qPremultiply((a << 24) | out);
    }
}

// The pixels of connected one-pixel segments, split by the pen's pattern; every
// segment leaves out its end point.
std::pair<std::vector<QPoint>, std::vector<QPoint>> SegmentPixels(int penStyle, const std::vector<QPoint> &pts, bool closed)
{
    // One walker serves all segments, so dashes run on around the corners. As each segment omits
    // its end point, a shared vertex is listed once, as the start of the next segment. In an open
    // line the very last point belongs to neither list. There must be at least one point, or n - 1
    // would wrap around.
    std::vector<QPoint> on, off;
    PatternWalker walk(penStyle);
    const size_t n = pts.size();
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i)
        for (const QPoint &pt : LinePixels(pts[i], pts[(i + 1) % n]))
            (walk.Next() ? on : off).push_back(pt);
    return {on, off};
}

QRect PointsBox(const std::vector<QPoint> &pts, int margin)
{
    QRect box;
    // Points count as 1x1 pixels, so the box of a horizontal or vertical line is not empty and its
    // drawing is not skipped.
    for (const QPoint &p : pts)
        box |= QRect(p, QSize(1, 1));
    return box.adjusted(-margin, -margin, margin, margin);
}

// Segments with the selected pen, device points.
void StrokeSegments(HDC dc, const std::vector<QPoint> &pts, bool closed)
{
    const TDCState &s = dc->State();
    const int pw = PenWidth(s.Pen);
    if (pw == 0 || pts.size() < 2 || s.Rop2 == R2_NOP)
        return;
    if (pw > 1) {
        // The margin of a full pen width leaves room for half the width plus the round caps and
        // joins. Wide pens are drawn solid whatever their style.
        dc->Paint(PointsBox(pts, pw), [&](QPainter &p) {
            p.setCompositionMode(PenComposition(s.Rop2));
            p.setPen(QPen(Rgb(s.Pen.Color), pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPolygonF poly;
            // Half a pixel moves each point from the corner of its pixel to the centre, so the
            // stroke is centred on the pixel.
            for (const QPoint &pt : pts)
                poly << QPointF(pt) + QPointF(0.5, 0.5);
            if (closed)
                p.drawPolygon(poly);
            else
                p.drawPolyline(poly);
        });
        return;
    }
    const bool styled = !PenPattern(s.Pen.Style).empty();
    QImage *img = dc->Surface();
    // On these surfaces a pen mode other than copy is applied by ApplyRop2 to keep the alpha;
    // without such a surface it goes to the painter as a composition mode.
    const bool rop = s.Rop2 != R2_COPYPEN && img && img->format() == QImage::Format_ARGB32_Premultiplied;
    if (!styled && !rop) {
        // Solid: each segment as rectangles, its end point left out.
        std::vector<QRect> spans;
        const size_t n = pts.size();
        for (size_t i = 0; i < (closed ? n : n - 1); ++i) {
            const QPoint a = pts[i], b = pts[(i + 1) % n];
            if (a == b)
                continue;
            // The direction decides which end is left out. From x = 2 to 6 the rectangle covers 2
            // to 5; from 6 to 2 it starts at 3 and covers 3 to 6. Vertical segments work the same
            // way, and slanted ones get it from LinePixels.
            if (a.y() == b.y())
                spans.push_back(a.x() < b.x() ? QRect(a.x(), a.y(), b.x() - a.x(), 1)
                                              : QRect(b.x() + 1, a.y(), a.x() - b.x(), 1));
            else if (a.x() == b.x())
                spans.push_back(a.y() < b.y() ? QRect(a.x(), a.y(), 1, b.y() - a.y())
                                              : QRect(a.x(), b.y() + 1, 1, a.y() - b.y()));
            else
                for (const QRect &r : PixelSpans(LinePixels(a, b)))
                    spans.push_back(r);
        }
        QRect box;
        for (const QRect &r : spans)
            box |= r;
        // Happens when all points coincide. It must return here, since BeginClipped takes a null
        // area as the whole clip.
        if (box.isEmpty())
            return;
        const QColor colour = Rgb(s.Pen.Color);
        dc->Paint(box, [&](QPainter &p) {
            p.setCompositionMode(PenComposition(s.Rop2));
            for (const QRect &r : spans)
                p.fillRect(r, colour);
        }, TDC::phInsideArea | TDC::phKeepsClip);
        return;
    }
    const auto segments = SegmentPixels(s.Pen.Style, pts, closed);
    const std::vector<QPoint> &on = segments.first;
    const std::vector<QPoint> &off = segments.second;
    if (rop) {
        ApplyRop2(dc, on, s.Pen.Color, s.Rop2);
        return;
    }
    dc->Paint(PointsBox(pts, 1), [&](QPainter &p) {
        // The gaps are painted in the background colour before the pen's composition mode is set,
        // so that mode affects only the on pixels.
        if (s.BkMode == OPAQUE && styled)
            PlotPixels(p, off, Rgb(s.BkColor));
        p.setCompositionMode(PenComposition(s.Rop2));
        PlotPixels(p, on, Rgb(s.Pen.Color));
    }, TDC::phInsideArea | TDC::phKeepsClip);
}

std::vector<QPoint> DevicePoints(HDC dc, std::span<const TPoint> points)
{
    std::vector<QPoint> dev;
    for (const TPoint &p : points)
        dev.push_back(dc->ToDevice(p).toQPoint());
    return dev;
}

} // namespace

bool Polygon(HDC dc, std::span<const TPoint> points)
{
    if (!dc || points.size() < 2)
        return false;
    const std::vector<QPoint> dev = DevicePoints(dc, points);
    const TDCState &s = dc->State();
    if (s.Brush.Style != BS_NULL) {
        dc->Paint(PointsBox(dev, 0), [&](QPainter &p) {
            QPainterPath path;
            path.setFillRule(s.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            path.addPolygon(QPolygonF(QPolygon(dev.begin(), dev.end())));
            path.closeSubpath();
            if (s.Brush.Style == BS_HATCHED && s.BkMode == OPAQUE)
                p.fillPath(path, Rgb(s.BkColor));
            p.fillPath(path, ToQBrush(s.Brush));
        });
    }
    // The outline comes after the fill so that it lies on top of it; the closing segment from the
    // last point to the first is added here.
    StrokeSegments(dc, dev, true);
    return true;
}

bool Polyline(HDC dc, std::span<const TPoint> points)
{
    if (!dc || points.size() < 2)
        return false;
    StrokeSegments(dc, DevicePoints(dc, points), false);
    return true;
}

bool MoveToEx(HDC dc, int x, int y, TPoint *previous)
{
    if (!dc)
        return false;
    if (previous)
        *previous = dc->State().PenPos;
    dc->State().PenPos = {x, y};
    return true;
}

bool LineTo(HDC dc, int x, int y)
{
    if (!dc)
        return false;
    // The pen position is kept in logical units and converted at drawing time, so a change of
    // origin in between moves it too. The end point is not drawn but becomes the new position, and
    // the next LineTo starts with it; a chain of lines thus draws each joint once.
    StrokeSegments(dc, {dc->ToDevice(dc->State().PenPos).toQPoint(), dc->ToDevice(Point(x, y)).toQPoint()}, false);
    dc->State().PenPos = {x, y};
    return true;
}

// --- Text ------------------------------------------------------------------------------

bool ExtTextOutW(HDC dc, int x, int y, unsigned options, const TRect *rect, QStringView text, const int *dx)
{
    if (!dc)
        return false;
    const TDCState &s = dc->State();
    const ITextMetrics &metrics = TextMetrics();
    // Whether given by dx or measured, ends is the only source of the text's width and glyph
    // positions, so alignment, background and glyphs agree.
    const std::vector<int> ends = dx ? EndsFromDx(text, dx) : metrics.CharEnds(s.Font, text);
    const int width = ends.empty() ? 0 : ends.back();
    const TTextMetric tm = metrics.GetTextMetrics(s.Font);

    TPoint origin = dc->ToDevice(Point(x, y));
    // TA_CENTER includes the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the full masks
    // are compared first. From here on origin is the top left of the text cell: x = 100 with a
    // width of 41 centres to 80, and a baseline at 50 with an ascent of 12 gives a top of 38.
    if ((s.TextAlign & TA_CENTER) == TA_CENTER)
        origin.X -= width / 2;
    else if (s.TextAlign & TA_RIGHT)
        origin.X -= width;
    if ((s.TextAlign & TA_BASELINE) == TA_BASELINE)
        origin.Y -= tm.tmAscent;
    else if (s.TextAlign & TA_BOTTOM)
        origin.Y -= tm.tmHeight;

    std::optional<QRect> box;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
        box = dc->ToDevice(*rect).toQRect();
    const QRect cell(origin.X, origin.Y, width, tm.tmHeight);
    // Becomes the clip of the drawing, since phInsideArea is not passed: parts of glyphs that
    // overhang this area are cut off.
    QRect touched = cell;
    if (box && (options & ETO_OPAQUE))
        touched |= *box;
    if (box && (options & ETO_CLIPPED))
        touched &= *box;
    if (touched.isEmpty())
        return true;

    dc->Paint(touched, [&](QPainter &p) {
        if (box && (options & ETO_OPAQUE))
            p.fillRect(*box, Rgb(s.BkColor));
        // This narrows the painter's own clip, which is why phKeepsClip is withheld below in
        // exactly this case. The next drawing then sets its clip again.
        if (box && (options & ETO_CLIPPED))
            p.setClipRect(*box, Qt::IntersectClip);
        if (text.isEmpty())
            return;
        // An opaque rectangle has already laid down the background, so the cell is filled only
        // without one.
        if (s.BkMode == OPAQUE && !(box && (options & ETO_OPAQUE)))
            p.fillRect(cell, Rgb(s.BkColor));
        DrawGlyphRun(p, s.Font, s.TextColor, origin.X, origin.Y + tm.tmAscent, text, ends);
    }, box && (options & ETO_CLIPPED) ? 0u : unsigned(TDC::phKeepsClip));
    return true;
}

bool TextOutW(HDC dc, int x, int y, QStringView text) { return ExtTextOutW(dc, x, y, 0, nullptr, text); }

bool GetTextExtentPoint32W(HDC dc, QStringView text, TSize *size)
{
    if (!dc || !size)
        return false;
    *size = TextMetrics().TextExtent(dc->State().Font, text);
    return true;
}

bool GetTextExtentExPointW(HDC dc, QStringView text, int maxExtent, int *fit, int *extents, TSize *size)
{
    if (!dc)
        return false;
    const ITextMetrics &metrics = TextMetrics();
    const std::vector<int> ends = metrics.CharEnds(dc->State().Font, text);
    if (fit) {
        // Counts the leading characters that fit whole, a right edge equal to the limit included.
        // With ends {5, 12, 18}, a limit of 12 gives 2 and a limit of 11 gives 1.
        int n = 0;
        while (n < int(ends.size()) && ends[n] <= maxExtent)
            ++n;
        *fit = n;
    }
    // All the extents are written, not just those that fit, so the buffer must have room for the
    // whole text.
    if (extents)
        std::copy(ends.begin(), ends.end(), extents);
    if (size)
        *size = {ends.empty() ? 0 : ends.back(), metrics.GetTextMetrics(dc->State().Font).tmHeight};
    return true;
}

bool GetTextMetricsW(HDC dc, TTextMetric *metric)
{
    if (!dc || !metric)
        return false;
    *metric = TextMetrics().GetTextMetrics(dc->State().Font);
    return true;
}

// --- Scrolling -------------------------------------------------------------------------

bool ScrollDC(HDC dc, int dx, int dy, const TRect *scroll, const TRect *clip, TRegion *updateRegion, TRect *update)
{
    if (!dc)
        return false;
    QRect area = scroll ? dc->ToDevice(*scroll).toQRect() : dc->DeviceBounds().toQRect();
    if (clip)
        area &= dc->ToDevice(*clip).toQRect();
    area &= dc->EffectiveClip().boundingRect();
    // An area that is empty after clipping counts as success, with nothing to repaint. False comes
    // back only without a context or when ScrollPixels has no surface, and then the outputs are
    // not written.
    const QRegion band = area.isEmpty() ? QRegion() : UncoveredBand(area, dx, dy);
    if (!area.isEmpty() && !dc->ScrollPixels(area, dx, dy))
        return false;
    if (updateRegion)
        *updateRegion = TRegion(band);
    // The rectangle is returned in logical units, whereas updateRegion above receives device
    // units.
    if (update) {
        const TRect b = TRect::fromQRect(band.boundingRect());
        const TPoint tl = dc->ToLogical(b.TopLeft());
        *update = b.IsEmpty() ? TRect{} : Bounds(tl.X, tl.Y, b.Width(), b.Height());
    }
    return true;
}

// --- Copies ----------------------------------------------------------------------------

namespace {

// The part of a source rectangle that lies on the source's pixels, and where it lands.
bool VisibleSource(HDC source, const TRect &srcLogical, QRect &src, QPoint &shift)
{
    if (!source || !source->Surface() || source->Surface()->isNull())
        return false;
    const QRect want = source->ToDevice(srcLogical).toQRect();
    // A source starting at -3 with a width of 10 yields src from 0 with a width of 7 and a shift
    // of 3, so the caller must move the target 3 pixels to the right. An empty src still returns
    // true; false means that there are no source pixels to read at all.
    src = want & source->Surface()->rect();
    shift = src.topLeft() - want.topLeft();
    return true;
}

std::uint32_t CombineRop(std::uint32_t d, std::uint32_t s, std::uint32_t rop)
{
    switch (rop) {
    case SRCAND: return d & s;
    case SRCPAINT: return d | s;
    case SRCINVERT: return d ^ s;
    default: return s;
    }
}

} // namespace

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, std::uint32_t rop)
{
    if (!dest || width <= 0 || height <= 0)
        return false;
    // These operations use no source, so they are passed on before source is examined and may come
    // with a null one.
    if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT)
        return PatBlt(dest, x, y, width, height, rop);
    QRect src;
    QPoint shift;
    if (!VisibleSource(source, Bounds(sx, sy, width, height), src, shift))
        return false;
    if (src.isEmpty())
        return true;
    const QPoint at = dest->ToDevice(Point(x, y)).toQPoint() + shift;
    const QImage &whole = *source->Surface();
    // A copy between two surfaces reads the source in place; onto itself it must copy first,
    // as the two rectangles may overlap.
    if (rop == SRCCOPY && &whole != dest->Surface() && whole.format() == QImage::Format_ARGB32_Premultiplied) {
        dest->Paint(QRect(at, src.size()), [&](QPainter &p) {
            // Source mode replaces the target's pixels, alpha included, where the default mode
            // would blend transparent source pixels over the old contents.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(at, whole, src);
        });
        return true;
    }
    const QImage part = whole.copy(src).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect target(at, part.size());
    if (rop == SRCCOPY) {
        dest->Paint(target, [&](QPainter &p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(at, part);
        });
        return true;
    }
    QImage *img = dest->Surface();
    if (!img || img->format() != QImage::Format_ARGB32_Premultiplied || (rop != SRCAND && rop != SRCPAINT && rop != SRCINVERT))
        return false;
    // Cutting the target by the clip keeps the writes on allowed pixels, and subtracting at turns
    // device coordinates into those of part. With at = (20, 10), device row 12 reads row 2 of
    // part.
    for (const QRect &r : dest->EffectiveClip() & QRegion(target)) {
        for (int yy = r.top(); yy <= r.bottom(); ++yy) {
            auto *d = reinterpret_cast<std::uint32_t *>(img->scanLine(yy));
            const auto *s = reinterpret_cast<const std::uint32_t *>(part.constScanLine(yy - at.y()));
            for (int xx = r.left(); xx <= r.right(); ++xx)
                d[xx] = CombineRop(d[xx], s[xx - at.x()], rop);
        }
    }
    return true;
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                std::uint32_t rop)
{
    // Equal sizes need no scaling and go to BitBlt, which also handles the other raster
    // operations; a real stretch accepts SRCCOPY only.
    if (width == sw && height == sh)
        return BitBlt(dest, x, y, width, height, source, sx, sy, rop);
    if (!dest || rop != SRCCOPY || width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || !source || !source->Surface())
        return false;
    const QRect src = source->ToDevice(Bounds(sx, sy, sw, sh)).toQRect();
    // QImage::copy fills whatever lies beyond the source with zero pixels, so such parts arrive
    // transparent and the scale between the two rectangles is kept.
    const QImage part = source->Surface()->copy(src).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect target = dest->ToDevice(Bounds(x, y, width, height)).toQRect();
    dest->Paint(target, [&](QPainter &p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target, part);
    });
    return true;
}

bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend)
{
    if (!dest || !source || !source->Surface() || width < 0 || height < 0 || sw < 0 || sh < 0)
        return false;
    const QRect src = source->ToDevice(Bounds(sx, sy, sw, sh)).toQRect();
    // As in GDI, a source rectangle beyond the source's pixels is an error.
    if (!source->Surface()->rect().contains(src) && !src.isEmpty())
        return false;
    if (width == 0 || height == 0 || src.isEmpty())
        return true;
    QImage part = source->Surface()->copy(src).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without AC_SRC_ALPHA the source's own alpha must not count. The detour through RGB32 makes
    // each pixel opaque, leaving the constant alpha as the only transparency.
    if (!(blend.AlphaFormat & AC_SRC_ALPHA))
        part = part.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect target = dest->ToDevice(Bounds(x, y, width, height)).toQRect();
    dest->Paint(target, [&](QPainter &p) {
        // The constant scales the whole image on top of its own alpha: 255 gives 1.0 and 128 about
        // 0.5. The blending relies on the source-over mode set by ResetPainterModes.
        p.setOpacity(blend.SourceConstantAlpha / 255.0);
        p.drawImage(target, part);
    });
    return true;
}

bool DrawImage(HDC dest, const TRect &destRect, const QImage &image, const QRect &sourceRect, int opacity)
{
    if (!dest || image.isNull() || destRect.IsEmpty())
        return false;
    const QRect target = dest->ToDevice(destRect).toQRect();
    dest->Paint(target, [&](QPainter &p) {
        p.setOpacity(std::clamp(opacity, 0, 255) / 255.0);
        // Smoothing is used only when the sizes differ, so an unscaled image keeps its exact
        // pixels. sourceRect is in the image's pixels and is not shifted by the origins.
        p.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != sourceRect.size());
        p.drawImage(target, image, sourceRect);
    });
    return true;
}

} // namespace vcl
