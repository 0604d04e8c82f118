/*
 * Builds rectangular, rounded and elliptic pixel regions on QRegion and combines them with GDI
 * modes and result codes. Edges may be given in either order, as they are sorted first. Curved
 * shapes are assembled from rows one pixel high.
 */
#include "platform/vcl/Region.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

// Row by row: each row spans what the corner ellipses leave at the row's centre line.
QRegion RoundedRows(int left, int top, int right, int bottom, double rx, double ry)
{
    QRegion region;
    // The straight edges run between these corner centres; rows above cy0 or below cy1 are
    // narrowed.
    const double cx0 = left + rx, cx1 = right - rx;
    const double cy0 = top + ry, cy1 = bottom - ry;
    for (int y = top; y < bottom; ++y) {
        // For an ellipse in a 4x4 box, row 0 has yc 0.5, dy 1.5 and dx about 1.32, so it covers
        // pixels 1 and 2.
        const double yc = y + 0.5;
        double dy = 0;
        if (yc < cy0)
            dy = cy0 - yc;
        else if (yc > cy1)
            dy = yc - cy1;
        int l = left, r = right;
        if (dy > 0 && ry > 0) {
            // Clamped so that rounding cannot put a negative number under the root.
            const double t = std::clamp(dy / ry, 0.0, 1.0);
            const double dx = rx * std::sqrt(1.0 - t * t);
            l = int(std::lround(cx0 - dx));
            r = int(std::lround(cx1 + dx));
        }
        if (r > l)
            region += QRect(l, y, r - l, 1);
    }
    return region;
}

void Order(int &a, int &b)
{
    if (b < a)
        std::swap(a, b);
}

} // namespace

TRegion::TRegion(const TRect &rect)
{
    // An empty rectangle leaves the region empty, so Kind() gives NULLREGION.
    if (!rect.IsEmpty())
        fRegion = QRegion(rect.toQRect());
}

int TRegion::Kind() const
{
    if (fRegion.isEmpty())
        return NULLREGION;
    return fRegion.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRegion CreateRectRgn(int left, int top, int right, int bottom)
{
    Order(left, right);
    Order(top, bottom);
    return TRegion(Rect(left, top, right, bottom));
}

TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    Order(left, right);
    Order(top, bottom);
    // Limited to the side and taken without sign: a width of 30 on a box 20 wide gives a radius of
    // 10.
    const double rx = std::min(std::abs(width), right - left) / 2.0;
    const double ry = std::min(std::abs(height), bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return CreateRectRgn(left, top, right, bottom);
    return TRegion(RoundedRows(left, top, right, bottom, rx, ry));
}

TRegion CreateEllipticRgn(int left, int top, int right, int bottom)
{
    Order(left, right);
    Order(top, bottom);
    return TRegion(RoundedRows(left, top, right, bottom, (right - left) / 2.0, (bottom - top) / 2.0));
}

// dest may also be a or b, because each result is complete before it is assigned. An unknown mode
// leaves dest unchanged.
int CombineRgn(TRegion &dest, const TRegion &a, const TRegion &b, int mode)
{
    const QRegion &ra = a.ToQRegion();
    const QRegion &rb = b.ToQRegion();
    switch (mode) {
    case RGN_AND: dest = TRegion(ra.intersected(rb)); break;
    case RGN_OR: dest = TRegion(ra.united(rb)); break;
    case RGN_XOR: dest = TRegion(ra.xored(rb)); break;
    case RGN_DIFF: dest = TRegion(ra.subtracted(rb)); break;
    case RGN_COPY: dest = TRegion(ra); break;
    default: return RGN_ERROR;
    }
    return dest.Kind();
}

} // namespace vcl
