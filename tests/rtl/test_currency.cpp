/*
 * Checks the fixed-point Currency type, which holds an amount as a 64-bit count of
 * ten-thousandths, so 1.5 is stored as 15000. The tables compare raw counts, which shows rounding
 * exactly, and the remaining tests cover the limits and which exception each operation raises
 * there.
 */
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace rtl;

TEST(Currency, FromDoubleRoundsTiesToEven)
{
    // Ties go to the even neighbour: 0.00025 is 2.5 units and gives 2, while 1.23455 is 12345.5
    // units and gives 12346.
    const struct {
        double value;
        std::int64_t raw;
    } rows[] = {
        {1.5, 15000},     {2.675, 26750},  {0.00005, 0},     {0.00025, 2},   {-0.00025, -2},
        {1.23455, 12346}, {-1.23455, -12346}, {0.00015, 1}, // 0.00015 x 10,000 is just below 1.5
        {0.00006, 1},     {-0.00004, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Currency::FromDouble(r.value).Raw, r.raw) << r.value;

    // 1e15 would need 1e19 units, and a 64-bit integer ends near 9.22e18.
    EXPECT_THROW(Currency::FromDouble(1e15), EOverflow);
    EXPECT_THROW(Currency::FromDouble(-1e15), EOverflow);
    EXPECT_THROW(Currency::FromDouble(INFINITY), EOverflow);
    EXPECT_THROW(Currency::FromDouble(NAN), EInvalidOp);
    // Preset so that the failed conversion can be seen to leave it unchanged.
    Currency c = Currency::FromRaw(7);
    EXPECT_FALSE(Currency::TryFromDouble(1e300, c));
    EXPECT_EQ(c.Raw, 7);
}

TEST(Currency, MultiplicationAndDivisionRoundTiesToEven)
{
    const auto raw = [](std::int64_t r) { return Currency::FromRaw(r); };
    // Worked for {3, 20000}: the product is 60000 / 10000 = 6, and the quotient is 30000 / 20000 =
    // 1.5, a tie that goes to 2.
    const struct {
        std::int64_t a, b, product, quotient;
    } rows[] = {
        // a and b raw; product = a*b/10^4, quotient = a*10^4/b, each rounded ties to even
        {1, 5000, 0, 2},            // 0.5 -> 0; 0.0001 / 0.5 = 0.0002
        {3, 5000, 2, 6},            // 1.5 -> 2
        {-3, 5000, -2, -6},         // -1.5 -> -2
        {5, 5000, 2, 10},           // 2.5 -> 2
        {10000, 30000, 30000, 3333}, // 1 x 3; 1 / 3 = 0.3333
        {20000, 30000, 60000, 6667}, // 2 / 3 = 0.6667
        {1, 20000, 2, 0},           // 0.0001 / 2 = 0.00005 -> 0
        {3, 20000, 6, 2},           // 0.0003 / 2 = 0.00015 -> 0.0002
        {-3, -20000, 6, 2},
        {123456789, 98765432, 1219326309892, 12500},
    };
    for (const auto &r : rows) {
        EXPECT_EQ((raw(r.a) * raw(r.b)).Raw, r.product) << r.a << " * " << r.b;
        EXPECT_EQ((raw(r.a) / raw(r.b)).Raw, r.quotient) << r.a << " / " << r.b;
    }
    // The 128-bit intermediate keeps large products exact.
    EXPECT_EQ((Currency::FromInt(900000000) * Currency::FromInt(100000)).Raw, 900000000000000000LL);
}

TEST(Currency, ArithmeticOverflowRaises)
{
    EXPECT_EQ((Currency::FromInt(2) + Currency::FromRaw(5)).Raw, 20005);
    EXPECT_EQ((Currency::FromInt(2) - Currency::FromInt(5)).Raw, -30000);
    EXPECT_THROW(Currency::Max() + Currency::FromRaw(1), EIntOverflow);
    EXPECT_THROW(Currency::Min() - Currency::FromRaw(1), EIntOverflow);
    // The lowest 64-bit value has no positive counterpart.
    EXPECT_THROW(-Currency::Min(), EIntOverflow);
    EXPECT_THROW(Currency::FromInt(INT64_MAX / 1000), EIntOverflow);
    EXPECT_THROW(Currency::Max() * Currency::FromInt(2), EOverflow);
    // Raw 1 is 0.0001, so this division multiplies the largest amount by 10,000.
    EXPECT_THROW(Currency::Max() / Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(Currency::FromInt(1) / Currency(), EZeroDivide);
}

TEST(Currency, ComparesAndConverts)
{
    EXPECT_LT(Currency::FromRaw(-1), Currency());
    EXPECT_EQ(Currency::FromInt(3), Currency::FromRaw(30000));
    EXPECT_GT(Currency::Max(), Currency::FromInt(1));
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
    // -2.7 is cut towards zero; rounding down would give -3.
    EXPECT_EQ(Currency::FromRaw(-27000).Trunc(), -2);
}
