#pragma once
// The fixed-point amount of the Delphi runtime: a signed 64-bit count of ten-thousandths.
// Amounts are stored by documents, the registry and the formula parser in this exact form,
// so every operation rounds the way the original did: to the nearest unit, ties to even.
#include <compare>
#include <cstdint>

namespace rtl {

struct Currency {
    static constexpr std::int64_t Scale = 10000;

    std::int64_t Raw = 0; // value x 10,000

    constexpr Currency() = default;
    // A whole amount (5 is 5.0000); EIntOverflow beyond the range.
    static Currency FromInt(std::int64_t units);
    static constexpr Currency FromRaw(std::int64_t raw)
    {
        Currency c;
        c.Raw = raw;
        return c;
    }
    // value x 10,000 rounded ties to even, as the FPU stored it; EOverflow when out of
    // range, EInvalidOp for a NaN.
    static Currency FromDouble(double value);
    static bool TryFromDouble(double value, Currency &out);

    static constexpr Currency Min() { return FromRaw(INT64_MIN); }
    static constexpr Currency Max() { return FromRaw(INT64_MAX); }

    double ToDouble() const { return static_cast<double>(Raw) / Scale; }
    // The whole part, toward zero.
    std::int64_t Trunc() const { return Raw / Scale; }

    constexpr auto operator<=>(const Currency &) const = default;

    // + and - are exact (EIntOverflow out of range); * and / round to four decimals ties
    // to even (EOverflow out of range, EZeroDivide for a zero divisor).
    Currency operator-() const;
    Currency &operator+=(Currency other);
    Currency &operator-=(Currency other);
    Currency &operator*=(Currency other);
    Currency &operator/=(Currency other);
};

Currency operator+(Currency a, Currency b);
Currency operator-(Currency a, Currency b);
Currency operator*(Currency a, Currency b);
Currency operator/(Currency a, Currency b);

namespace detail {
// a / b rounded to the nearest integer, ties to even (b not 0); `overflow` when the
// result leaves the 64-bit range.
std::int64_t DivRoundHalfEven(__int128 a, __int128 b, bool &overflow);
} // namespace detail

} // namespace rtl
