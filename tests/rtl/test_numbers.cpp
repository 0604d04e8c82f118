/*
 * Pins the conversions between numbers and text: rounding, integer and hexadecimal texts, floats,
 * format patterns and fixed-point currency. Most tests walk a table of inputs and expected results
 * and name the failing row. Calls without a settings argument are expected to write a decimal
 * comma and to group with a no-break space; Dot() supplies the other style for the overloads that
 * take settings. Currency values are given as raw integers, 10000 raw units to one.
 */
#include "platform/rtl/Exceptions.h"
#include "tests/support/expect_raises.h"
#include "tests/support/qstring_printer.h"
#include "platform/rtl/Numbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace rtl;

namespace {

// Differs from the current settings in both separators, so a call that ignores its settings
// argument gives a visibly wrong text.
TFormatSettings Dot()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    return fs;
}

// Looks like an ordinary space when printed; comparing with it catches grouping done with U+0020.
const QString nbsp = QString(QChar(0x00A0));

} // namespace

TEST(Numbers, RoundIsBankersAndChecksRange)
{
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.5001 is no tie and gives
    // 3. 4503599627370497 is 2^52 + 1, where doubles have no fraction bits left: adding 0.5 and
    // cutting would give ...498.
    const std::pair<double, std::int64_t> rows[] = {
        {0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},    {-0.5, 0},          {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.7, -3}, {4503599627370497.0, 4503599627370497},
    };
    for (auto [v, r] : rows)
        EXPECT_EQ(Round(v), r) << v;
    // Raw 25000 is 2.5 and goes to 2, raw -35000 is -3.5 and goes to -4, and raw 25001 is just
    // past the tie.
    EXPECT_EQ(Round(Currency::FromRaw(25000)), 2);
    EXPECT_EQ(Round(Currency::FromRaw(-35000)), -4);
    EXPECT_EQ(Round(Currency::FromRaw(25001)), 3);
    // 1e19 lies beyond the int64 maximum of about 9.22e18 and NAN has no integer value, so both
    // must raise instead of giving some arbitrary number.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_THROW(Round(NAN), EInvalidOp);
    EXPECT_THROW(Trunc(-1e19), EInvalidOp);
    // These three cut toward zero, and the fraction keeps the sign: -2.75 splits into -2 and
    // -0.75.
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
}

TEST(Numbers, IntegerTexts)
{
    EXPECT_EQ(IntToStr(-42), "-42");
    // The digit count is a minimum. 255 is padded to 00FF, while -1 shows the full width of its
    // type, 16 digits for 64 bits and 8 for 32, whatever smaller count is asked for.
    EXPECT_EQ(IntToHex(std::int64_t(255), 4), "00FF");
    EXPECT_EQ(IntToHex(std::int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(255, 1), "FF");
    EXPECT_EQ(IntToHex(std::uint64_t(0xABC), 0), "ABC");

    // Leading spaces, one sign and a $, 0x or X prefix are accepted; a trailing space, a tab or a
    // separator is not. Hexadecimal digits may fill all 32 bits, so $FFFFFFFF reads as -1, but
    // decimal 2147483648 is out of range and refused.
    const struct {
        const char *text;
        bool ok;
        int value;
    } rows[] = {
        {"12", true, 12},          {"  12", true, 12},         {"+5", true, 5},
        {"-5", true, -5},          {"$FF", true, 255},         {"0x1f", true, 31},
        {"X10", true, 16},         {"-$10", true, -16},        {"$FFFFFFFF", true, -1},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"007", true, 7},
        {"2147483648", false, 0},  {"$100000000", false, 0},   {"12 ", false, 0},
        {"", false, 0},            {" ", false, 0},            {"-", false, 0},
        {"$", false, 0},           {"0x", false, 0},           {"1.0", false, 0},
        {"1,234", false, 0},       {"1e3", false, 0},          {"+-1", false, 0},
        {"\t1", false, 0},         {"١", false, 0}, // Arabic-Indic digit: not a digit here
    };
    for (const auto &r : rows) {
        // No row expects -99, so a success that stores nothing is caught. The default -7 below is
        // likewise no row's value.
        int v = -99;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(r.text), v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(r.text), -7), r.ok ? r.value : -7) << r.text;
    }
    EXPECT_TRUE(RaisesWithMessage<EConvertError>([] { StrToInt(QStringLiteral("abc")); },
                                QStringLiteral("'abc' n'est pas une valeur entière correcte")));

    // The 64-bit readers follow the same rules at their own limits: sixteen F digits are -1, and
    // one past the maximum falls back to the default 3.
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), INT64_MIN);
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 3), 3);
    EXPECT_EQ(StrToInt64(QStringLiteral("4294967296")), 4294967296LL);
    EXPECT_EQ(StrToUInt64(QStringLiteral("18446744073709551615")), UINT64_MAX);
    std::uint64_t u;
    EXPECT_FALSE(TryStrToUInt64(QStringLiteral("18446744073709551616"), u));
    EXPECT_FALSE(TryStrToUInt64(QStringLiteral("-1"), u));
    EXPECT_THROW(StrToInt64(QStringLiteral("1.5")), EConvertError);
}

TEST(Numbers, FloatToStrGeneralForm)
{
    // At most 15 significant digits are written, so 0.1 + 0.2 gives 0,3 and 2.0 / 3 ends in a
    // rounded 7. Large values switch to an exponent at 1E15, while 999999999999999 is still
    // written out; small ones are plain at 0.0001 and have an exponent at 0.00001. Negative zero
    // loses its sign.
    const struct {
        double value;
        const char *comma;
    } rows[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {100, "100"},
        {1e20, "1E20"},
        {1.5e-7, "1,5E-7"},
        {-1.5e-7, "-1,5E-7"},
        {0.0001, "0,0001"},
        {0.00012, "0,00012"},
        {0.00001, "1E-5"},
        {0.000015, "1,5E-5"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1,23456789012346E18"},
        {9999999999999999.0, "1E16"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1e-300, "1E-300"},
        {5e-324, "4,94065645841247E-324"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {NAN, "NAN"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
    };
    const TFormatSettings dot = Dot();
    for (const auto &r : rows) {
        // One column serves both settings because only the decimal separator may differ between
        // them.
        EXPECT_EQ(FloatToStr(r.value), QString::fromUtf8(r.comma)) << r.value;
        EXPECT_EQ(FloatToStr(r.value, dot), QString::fromUtf8(r.comma).replace(u',', u'.')) << r.value;
    }
    {
        // The settings are replaced only until the closing brace; the check after it proves that
        // the comma came back.
        ScopedFormatSettings scoped(dot);
        EXPECT_EQ(FloatToStr(2.5), "2.5");
    }
    EXPECT_EQ(FloatToStr(2.5), "2,5");
}

TEST(Numbers, FloatToStrFFormats)
{
    const TFormatSettings dot = Dot();
    // With ffExponent, precision counts significant digits and digits is the least exponent width:
    // 1234.5 with 4 and 2 gives 1.235E+03, and -0.00012 with 3 and 0 gives -1.20E-4. ffFixed takes
    // ties away from zero, 2.5 to 3, unlike Round. A result that rounds to zero drops its minus,
    // and 1e20 needs more than 15 digits, so even ffFixed writes an exponent.
    const struct {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char *text;
    } rows[] = {
        {1.7976931348623157e308, TFloatFormat::ffGeneral, 17, 0, "1.7976931348623157E308"},
        {1e20, TFloatFormat::ffGeneral, 15, 2, "1E20"},
        {1e-7, TFloatFormat::ffGeneral, 15, 2, "1E-07"},
        {2.5, TFloatFormat::ffFixed, 15, 0, "3"},
        {-2.5, TFloatFormat::ffFixed, 15, 0, "-3"},
        {1234.5, TFloatFormat::ffFixed, 15, 2, "1234.50"},
        {1234567.891, TFloatFormat::ffNumber, 15, 2, "1,234,567.89"},
        {-0.001, TFloatFormat::ffFixed, 15, 2, "0.00"},
        {1e20, TFloatFormat::ffFixed, 15, 2, "1E20"},
        {1234.5, TFloatFormat::ffExponent, 4, 2, "1.235E+03"},
        {-0.00012, TFloatFormat::ffExponent, 3, 0, "-1.20E-4"},
        {0, TFloatFormat::ffExponent, 3, 2, "0.00E+00"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(FloatToStrF(r.value, r.format, r.precision, r.digits, dot), r.text) << r.value << " " << r.text;
}

TEST(Numbers, FormatFloatPatterns)
{
    // 0 forces a digit and # only allows one: 0.5 under #.## is ,5 and 7 under 000 is 007.
    // Rounding follows the decimal digits, not the binary value: 2.675 is stored slightly low and
    // still gives 2,68. The sections after a semicolon serve negatives and zero, and the rounded
    // value picks among them: -0.4 under 0;(0);zéro is zero. An empty negative section falls back
    // to the first one with a minus, as in -1,50.
    const struct {
        const char *format;
        double value;
        const char *text; // '_' stands for the no-break space of the French settings
    } rows[] = {
        {"0.00", 2.5, "2,50"},
        {"0.00", 2.675, "2,68"},
        {"0.00", -0.001, "0,00"},
        {"#,##0.00", 1234567.891, "1_234_567,89"},
        {"#,##0.00", 5, "5,00"},
        {"#,##0.00", -999.999, "-1_000,00"},
        {",0", 1234567, "1_234_567"},
        {",0", -1234.5, "-1_235"},
        {",0", 999, "999"},
        {"#.##", 0.5, ",5"},
        {"0.##", 5, "5"},
        {"0.##", 5.1, "5,1"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0", 12345, "12345"},
        {"0.00;(0.00);zéro", -1.5, "(1,50)"},
        {"0.00;(0.00);zéro", 0.001, "zéro"},
        {"0.00;;zéro", -1.5, "-1,50"},
        {"0.00;(0.00)", -0.001, "0,00"},
        {"0;(0);zéro", -0.4, "zéro"},
        {"'EUR' 0", 5, "EUR 5"},
        {"\"x;y\" 0", 5, "x;y 5"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"", 1.5, "1,5"},
        {"0", 1e20, "1E20"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(r.format), r.value), QString::fromUtf8(r.text).replace(u'_', nbsp))
            << r.format << " " << r.value;

    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, Dot()), "1,234.50");
    TFormatSettings noGroups;
    // A null separator turns grouping off even though the pattern asks for it.
    noGroups.ThousandSeparator = QChar();
    EXPECT_EQ(FormatFloat(QStringLiteral(",0"), 1234567, noGroups), "1234567");
    // Raw 12345000 is 1234.5 and raw -50 is -0.005. Both are ties, and formatting takes them away
    // from zero, to 1235 and -0,01.
    EXPECT_EQ(FormatCurr(QStringLiteral(",0"), Currency::FromRaw(12345000)), QStringLiteral("1") + nbsp + "235");
    EXPECT_EQ(FormatCurr(QStringLiteral("0.00"), Currency::FromRaw(-50)), "-0,01");
}

TEST(Numbers, CurrencyTexts)
{
    // Trailing zeros are dropped, so raw 120000 is 12. INT64_MAX has 19 digits and would come back
    // changed from any path through a double, which has 53 bits of precision; both directions must
    // work on the integer.
    const struct {
        std::int64_t raw;
        const char *text;
    } rows[] = {
        {12345000, "1234,5"},
        {0, "0"},
        {-1, "-0,0001"},
        {120000, "12"},
        {INT64_MAX, "922337203685477,5807"},
        {INT64_MIN, "-922337203685477,5808"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(CurrToStr(Currency::FromRaw(r.raw)), r.text);
        EXPECT_EQ(StrToCurr(QString::fromLatin1(r.text)).Raw, r.raw) << r.text;
    }
    EXPECT_EQ(CurrToStr(Currency::FromRaw(12345000), Dot()), "1234.5");
    // Raw 10050 is 1.005, a tie that goes up to 1,01. The nearest double lies just below 1.005, so
    // rounding its binary value would give 1,00.
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(10050), TFloatFormat::ffFixed, 2), "1,01");
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678900), TFloatFormat::ffNumber, 2, Dot()), "1,234,567.89");
}

TEST(Numbers, TextToFloatRules)
{
    // Unlike the integer readers, these also ignore a trailing space. Either side of the comma may
    // be empty, but not both: -,5 and +5, are read, a lone comma is not. Underflow gives 0 where
    // overflow is refused, as 1e-400 and 1e400 show. INF and NAN are not read, although FloatToStr
    // writes them.
    const struct {
        const char *text;
        bool ok;
        double value;
    } rows[] = {
        {"1,5", true, 1.5},      {" 1,5 ", true, 1.5},   {"-,5", true, -0.5},     {"+5,", true, 5},
        {"1E3", true, 1000},     {"1,5e-3", true, 0.0015}, {"00012", true, 12},  {"1e-400", true, 0},
        {"1,7976931348623157E308", true, 1.7976931348623157e308},
        {"1.5", false, 0},       {"1 234,5", false, 0},  {"1,2,3", false, 0},     {"INF", false, 0},
        {"NAN", false, 0},       {"", false, 0},         {",", false, 0},         {"1E", false, 0},
        {"1E+", false, 0},       {"+-1", false, 0},      {"1e400", false, 0},     {"E5", false, 0},
        {"1,5x", false, 0},      {"0x10", false, 0},
    };
    for (const auto &r : rows) {
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(r.text), v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    // Under Dot() the comma is no decimal sign, so 1,5 fails and yields the default 9.
    EXPECT_EQ(StrToFloat(QStringLiteral("1.5"), Dot()), 1.5);
    EXPECT_EQ(StrToFloatDef(QStringLiteral("1,5"), 9, Dot()), 9);
    EXPECT_TRUE(RaisesWithMessage<EConvertError>([] { StrToFloat(QStringLiteral("x")); },
                                QStringLiteral("'x' n'est pas une valeur en virgule flottante correcte")));
    // Every text FloatToStr writes reads back to the same double.
    for (double v : {0.1, 1.0 / 3, 123456.789, 1.5e-7, -2.5e300})
        EXPECT_EQ(StrToFloat(FloatToStr(v, Dot()), Dot()), std::stod(FloatToStr(v, Dot()).toStdString()));
}

TEST(Numbers, TextToCurrencyRoundsTiesToEven)
{
    // The digits past the fourth decimal decide: 1,23455 lies midway between 12345 and 12346 and
    // goes to the even 12346, 1,23445 goes to 12344, and the last 1 of 1,234451 breaks the tie
    // upward. An exponent counts before the rounding: 2,5e-4 is 2.5 raw units and gives 2.
    // 922337203685477,58075 would round to one past INT64_MAX and is refused.
    const struct {
        const char *text;
        bool ok;
        std::int64_t raw;
    } rows[] = {
        {"1,23455", true, 12346},   {"1,23445", true, 12344},   {"1,234451", true, 12345},
        {"-1,23455", true, -12346}, {"0,00005", true, 0},       {"0,000051", true, 1},
        {"1E2", true, 1000000},     {"1,5E-4", true, 2},        {"2,5e-4", true, 2},
        {" 7 ", true, 70000},       {"0,0000000000000000000001", true, 0},
        {"922337203685477,58075", false, 0}, {"922337203685477,5808", false, 0},
        {"1E15", false, 0},         {"1.5", false, 0},          {"", false, 0},
    };
    for (const auto &r : rows) {
        // A preset that no row expects, so a success that stores nothing shows.
        Currency c = Currency::FromRaw(-99);
        EXPECT_EQ(TryStrToCurr(QString::fromLatin1(r.text), c), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(c.Raw, r.raw) << r.text;
        }
    }
    EXPECT_EQ(StrToCurr(QStringLiteral("1.5"), Dot()).Raw, 15000);
    EXPECT_EQ(StrToCurrDef(QStringLiteral("abc"), Currency::FromInt(3)).Raw, 30000);
    EXPECT_THROW(StrToCurr(QStringLiteral("abc")), EConvertError);
}
