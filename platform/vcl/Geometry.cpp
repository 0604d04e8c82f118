/*
 * Rectangle intersection and union, with an empty result returned as all zeros, and the rounded
 * 64-bit scaling division.
 */
#include "platform/vcl/Geometry.h"

#include <limits>

namespace vcl {

TRect TRect::Intersected(const TRect &o) const
{
    TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

TRect TRect::United(const TRect &o) const
{
    if (IsEmpty())
        return o.IsEmpty() ? TRect{} : o;
    if (o.IsEmpty())
        return *this;
    return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom)};
}

// The quotient is truncated first, then moved one step away from zero when the remainder is at
// least half the divisor: -7 * 1 / 2 gives -3 remainder -1, hence -4.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t num = std::int64_t(a) * b;
    std::int64_t q = num / c;
    const std::int64_t rem = num % c;
    // Round half away from zero: compare twice the remainder with the divisor.
    if (rem != 0 && 2 * (rem < 0 ? -rem : rem) >= (c < 0 ? -std::int64_t(c) : c))
        q += ((num < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return int(q);
}

} // namespace vcl
