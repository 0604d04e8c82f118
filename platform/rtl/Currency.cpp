/*
 * Does fixed-point arithmetic on a 64-bit count of ten-thousandths. Multiplication and division
 * form their intermediate value in 128 bits and share DivRoundHalfEven, which rounds and reports
 * when the result no longer fits. Addition, subtraction, negation and FromInt need no rounding and
 * raise EIntOverflow when out of range. The binary operators work on copies through the compound
 * ones.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace rtl {

namespace {

[[noreturn]] void RaiseIntOverflow() { throw EIntOverflow(texts::IntOverflow); }
[[noreturn]] void RaiseOverflow() { throw EOverflow(texts::Overflow); }

} // namespace

std::int64_t detail::DivRoundHalfEven(__int128 a, __int128 b, bool &overflow)
{
    __int128 q = a / b;
    const __int128 r = a % b;
    if (r != 0) {
        // Compare twice the remainder with the divisor, both taken positive.
        const __int128 twice = (r < 0 ? -r : r) * 2;
        const __int128 div = b < 0 ? -b : b;
        // The sign comes from the operands, since q may be 0: -7 / 10 gives q = 0 and must become
        // -1. On a tie only an odd q moves: 25 / 10 stays 2, 35 / 10 becomes 4.
        const bool negative = (a < 0) != (b < 0);
        if (twice > div || (twice == div && (q % 2) != 0))
            q += negative ? -1 : 1;
    }
    overflow = q > INT64_MAX || q < INT64_MIN;
    return overflow ? 0 : static_cast<std::int64_t>(q);
}

Currency Currency::FromInt(std::int64_t units)
{
    std::int64_t raw;
    if (__builtin_mul_overflow(units, Scale, &raw))
        RaiseIntOverflow();
    return FromRaw(raw);
}

bool Currency::TryFromDouble(double value, Currency &out)
{
    // nearbyint follows the current rounding mode, ties to even by default: 0.03125 scales to
    // 312.5 and gives 312. The range test below is negated so that a NaN fails it too.
    const double scaled = std::nearbyint(value * Scale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        return false;
    out = FromRaw(static_cast<std::int64_t>(scaled));
    return true;
}

Currency Currency::FromDouble(double value)
{
    if (std::isnan(value))
        throw EInvalidOp(texts::InvalidOp);
    Currency c;
    if (!TryFromDouble(value, c))
        RaiseOverflow();
    return c;
}

Currency Currency::operator-() const
{
    // The lowest value has no positive counterpart in 64 bits.
    if (Raw == INT64_MIN)
        RaiseIntOverflow();
    return FromRaw(-Raw);
}

Currency &Currency::operator+=(Currency other)
{
    if (__builtin_add_overflow(Raw, other.Raw, &Raw))
        RaiseIntOverflow();
    return *this;
}

Currency &Currency::operator-=(Currency other)
{
    if (__builtin_sub_overflow(Raw, other.Raw, &Raw))
        RaiseIntOverflow();
    return *this;
}

Currency &Currency::operator*=(Currency other)
{
    bool overflow = false;
    // The product carries the scale twice, so one is divided out: 1.5 x 2 is 15000 x 20000 / 10000
    // = 30000.
    const std::int64_t raw = detail::DivRoundHalfEven(static_cast<__int128>(Raw) * other.Raw, Scale, overflow);
    if (overflow)
        RaiseOverflow();
    Raw = raw;
    return *this;
}

Currency &Currency::operator/=(Currency other)
{
    if (other.Raw == 0)
        throw EZeroDivide(texts::ZeroDivide);
    bool overflow = false;
    // Scaled before dividing to keep four decimals: 1 / 3 is 100000000 / 30000, rounded to 3333.
    const std::int64_t raw = detail::DivRoundHalfEven(static_cast<__int128>(Raw) * Scale, other.Raw, overflow);
    if (overflow)
        RaiseOverflow();
    Raw = raw;
    return *this;
}

Currency operator+(Currency a, Currency b) { return a += b; }
Currency operator-(Currency a, Currency b) { return a -= b; }
Currency operator*(Currency a, Currency b) { return a *= b; }
Currency operator/(Currency a, Currency b) { return a /= b; }

} // namespace rtl
