/*
 * Runs Format over tables of directives, arguments and expected text, first well-formed directives
 * and then faulty ones. Check passes French settings explicitly, so those tables don't depend on
 * the process settings. The test of the caps calls Format directly, since it compares lengths as
 * well as text. The last test installs settings of its own to cover the call that passes none.
 */
#include "platform/rtl/Format.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace rtl;

namespace {

// The thousands separator under the French settings; an ordinary space in its place would make the
// %n and %m rows fail.
const QString nbsp = QString(QChar(0x00A0));

struct Row {
    const char *format;
    std::vector<TFormatArg> args;
    QString expected;
};

// Some formats hold a € sign, so the bytes must be decoded as UTF-8. The format is printed on
// failure to tell which row broke.
void Check(const std::vector<Row> &rows)
{
    const TFormatSettings fs = TFormatSettings::French();
    for (const Row &r : rows)
        EXPECT_EQ(Format(QString::fromUtf8(r.format), r.args, fs), r.expected) << r.format;
}

} // namespace

TEST(Format, DirectivesWithFrenchSettings)
{
    // An int counts as 32 bits for %u and %x, so -1 gives FFFFFFFF. Halves round away from zero:
    // 2.5 without decimals gives 3. An explicit index also moves the position for what follows:
    // after %0:s the bare %s takes argument 1, hence "b a b".
    Check({
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.4d", {-7}, "-0007"},
        {"%d €", {1234}, "1234 €"},
        {"%d%%", {12}, "12%"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%d", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
        {"%f", {1234.5}, "1234,50"},
        {"%.0f", {2.5}, "3"},
        {"%n", {1234567.891}, "1" + nbsp + "234" + nbsp + "567,89"},
        {"%.1n", {-1234.56}, "-1" + nbsp + "234,6"},
        {"%m", {1234.5}, "1" + nbsp + "234,50 €"},
        {"%m", {Currency::FromDouble(-3)}, "-3,00 €"},
        {"%g", {0.5}, "0,5"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {1234.5}, "1,23E+003"},
        {"%s!", {"abc"}, "abc!"},
        {"%.2s", {"abc"}, "ab"},
        {"%6.2s|", {"abc"}, "    ab|"},
        {"%*d|", {4, 7}, "   7|"},
        {"%-*.*f|", {7, 1, 2.25}, "2,3    |"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%D %S", {1, "x"}, "1 x"},
    });
}

// Whatever a user types as a display or footer format, nothing raises, nothing is read
// beyond the arguments given, and the faulty directive stays visible as written.
TEST(Format, HostileFormatsRaiseNothingAndReadNoMissingArgument)
{
    // An argument of the wrong type is still used up: with x and y, "%d %s" leaves %d as text and
    // prints y for %s.
    Check({
        {"%d", {}, "%d"},
        {"%s and %s", {"one"}, "one and %s"},
        {"%d %d", {1}, "1 %d"},
        {"%5:d", {1}, "%5:d"},
        {"%999999999999:d", {1}, "%999999999999:d"},
        {"%s", {12}, "%s"},
        {"%d", {1.5}, "%d"},
        {"%f", {"x"}, "%f"},
        {"%d %s", {"x", "y"}, "%d y"},
        {"%n", {3}, "%n"},
        {"100 %", {}, "100 %"},
        {"%", {1}, "%"},
        {"abc%-", {1}, "abc%-"},
        {"%5.", {1}, "%5."},
        {"%*d", {}, "%*d"},
        {"%*d", {5}, "%*d"},
        {"%*d", {"w", 5}, "%*d"},
        {"%.*f", {2}, "%.*f"},
        {"%p %n %q", {1, 2, 3}, "%p %n %q"},
        {"%ls", {"x"}, "%ls"},
        {"%%d", {1}, "%d"},
        {"", {1}, ""},
    });
}

TEST(Format, HugeWidthsAndPrecisionsAreCapped)
{
    const TFormatSettings fs = TFormatSettings::French();
    const TFormatArg one[] = {1};
    // One more than the largest int: the width has to be capped, not wrapped, while its digits are
    // read.
    EXPECT_EQ(Format("%2147483648d", one, fs).size(), FormatMaxWidth);
    EXPECT_EQ(Format("%99999999999999999999d", one, fs).size(), FormatMaxWidth);
    EXPECT_EQ(Format("%.2147483647d", one, fs).size(), FormatMaxWidth);
    const TFormatArg star[] = {std::numeric_limits<int>::max(), 1};
    EXPECT_EQ(Format("%*d", star, fs).size(), FormatMaxWidth);
    // A negative width taken from the arguments counts as no width, so -50 neither pads nor
    // left-justifies.
    const TFormatArg negativeStar[] = {-50, 1};
    EXPECT_EQ(Format("%*d", negativeStar, fs), "1");
    const TFormatArg pi[] = {3.14159};
    // Decimals stop at the float routines' own maximum of 18.
    EXPECT_EQ(Format("%.500f", pi, fs), "3,141590000000000000");
    EXPECT_EQ(Format("%.500e", pi, fs), Format("%.17e", pi, fs));
}

TEST(Format, UsesTheProcessSettingsByDefault)
{
    TFormatSettings dot = TFormatSettings::French();
    dot.DecimalSeparator = u'.';
    // Has to be alive during the call below, which passes no settings.
    ScopedFormatSettings scope(dot);
    EXPECT_EQ(Format("%.1f", {2.25}), "2.3");
}
