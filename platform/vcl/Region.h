#pragma once
// GDI regions as values: sets of whole pixels, right and bottom edges excluded.
#include "platform/vcl/Geometry.h"

#include <QRegion>

namespace vcl {

// Region kinds, as the GDI calls return them.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
// Combination modes.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const QRegion &region) : fRegion(region) {}
    explicit TRegion(const TRect &rect);

    const QRegion &ToQRegion() const { return fRegion; }
    bool IsEmpty() const { return fRegion.isEmpty(); }
    bool Contains(int x, int y) const { return fRegion.contains(QPoint(x, y)); }
    TRect Box() const { return TRect::fromQRect(fRegion.boundingRect()); }
    int Kind() const;
    void Offset(int dx, int dy) { fRegion.translate(dx, dy); }
    friend bool operator==(const TRegion &a, const TRegion &b) { return a.fRegion == b.fRegion; }

private:
    QRegion fRegion;
};

TRegion CreateRectRgn(int left, int top, int right, int bottom);
inline TRegion CreateRectRgnIndirect(const TRect &r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }
// Rounded rectangle whose corners are quarters of a width x height ellipse.
TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
TRegion CreateEllipticRgn(int left, int top, int right, int bottom);
// dest = a (mode) b; returns the kind of the result. b is unused for RGN_COPY.
int CombineRgn(TRegion &dest, const TRegion &a, const TRegion &b, int mode);
inline bool PtInRegion(const TRegion &r, int x, int y) { return r.Contains(x, y); }
inline int GetRgnBox(const TRegion &r, TRect &box) { box = r.Box(); return r.Kind(); }
inline int OffsetRgn(TRegion &r, int dx, int dy) { r.Offset(dx, dy); return r.Kind(); }

} // namespace vcl
