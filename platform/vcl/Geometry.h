#pragma once
// Rectangles, points and sizes with the Windows conventions: a rectangle's Right and
// Bottom lie just outside it, so Width = Right - Left. The drawing and control layers
// use these instead of QRect, whose right() is inclusive.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <cstdint>

namespace vcl {

struct TPoint {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
    QPoint toQPoint() const { return {X, Y}; }
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Empty as Windows' IsRectEmpty: no area, also when inverted.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    void Offset(int dx, int dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
    void Inflate(int dx, int dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; }
    TRect Offsetted(int dx, int dy) const { TRect r = *this; r.Offset(dx, dy); return r; }
    TRect Inflated(int dx, int dy) const { TRect r = *this; r.Inflate(dx, dy); return r; }
    // Both empty when they do not meet, as IntersectRect.
    TRect Intersected(const TRect &o) const;
    // Union of the non-empty ones, as UnionRect.
    TRect United(const TRect &o) const;
    friend constexpr bool operator==(const TRect &, const TRect &) = default;

    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// Windows' MulDiv: a * b / c computed in 64 bits, rounded half away from zero;
// -1 when c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

} // namespace vcl
