// The cell values, cell options and addresses, the value list, the padding record, the
// loose parsers and the markup texts of the control library.
#include "richcontrols/Didar.Classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/FormReader.h"

#include <QCoreApplication>
#include <QLocale>
#include <climits>
#include <gtest/gtest.h>
#include <limits>

using namespace vcl;

// What is left once other characters are dropped has to read as one 32-bit integer, or the result
// is 0. "-12.5" loses its point and becomes -125, not -12; "+-3" keeps both signs and so fails;
// 99999999999 is out of range and gives 0 rather than a clamped value, while 2147483647 still
// fits.
TEST(LooseParsers, ParseIntLooseKeepsSignsAndDigitsOnly)
{
    const struct {
        const char *text;
        int expected;
    } cases[] = {
        {"", 0},          {"1 234", 1234}, {"-12.5", -125}, {"+-3", 0},      {"abc", 0},
        {"a1b2c3", 123},  {"+7", 7},       {"- 4", -4},     {"99999999999", 0}, {"2147483647", 2147483647},
    };
    // The source text is streamed as the failure message, so a failing row can be told from its
    // neighbours.
    for (const auto &c : cases)
        EXPECT_EQ(ParseIntLoose(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The parser depends on the format settings in force, so the cases sit in two blocks, one per
// thousand separator. Text that can't be read gives 0 and raises nothing, which makes it look the
// same as a real zero.
TEST(LooseParsers, ParseFloatLooseTakesEitherSeparatorAndDropsThousands)
{
    {
        rtl::TFormatSettings fr = rtl::TFormatSettings::French();
        // The separator is set to a plain space so that "1 234,56" in the first case matches it
        // exactly, whatever space character the French settings carry.
        fr.ThousandSeparator = u' ';
        rtl::ScopedFormatSettings scope(fr);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1 234,56")), 1234.56);
        // A point is read as the decimal mark here because it is not the thousand separator. In
        // the second block it is one, and there "1.234,56" loses its point before the comma is
        // read.
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1234.56")), 1234.56);
        // Trailing text such as a currency sign is dropped, but the sign and the decimal mark are
        // kept: "-0,5 €" reads as -0.5.
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("-0,5 €")), -0.5);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QString()), 0);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("abc")), 0);
        // Two decimal marks are no number.
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1.2.3")), 0);
        // Given a separator unlike the settings' one, the text no longer reads.
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1,5"), u'.'), 0);
    }
    {
        rtl::TFormatSettings fr = rtl::TFormatSettings::French();
        fr.ThousandSeparator = u'.';
        // The first scope ended with its block, so this one is laid over the original settings and
        // not over the earlier ones.
        rtl::ScopedFormatSettings scope(fr);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1.234,56")), 1234.56);
    }
}

// Two different failures give two different results. Text that starts like a number but doesn't
// parse ("#", "#xyz", "1.5") and empty text give clNone, while a word that is no known colour name
// gives 0, which is black. Names match in any case, as "btnface" shows.
TEST(LooseParsers, TextToColorReadsHashNumbersLowByteRed)
{
    // A TColor holds red in its lowest byte, so "#0000FF" is plain 255 and equals clRed. Eight
    // digits fill the 32 bits, and "#ffffffff" therefore comes out as -1.
    const struct {
        const char *text;
        TColor expected;
    } cases[] = {
        {"#0000FF", clRed},   // the number as written: low byte red
        {"#FF0000", clBlue},
        {"#C0C0C0", TColor(0xC0C0C0)},
        {"#ffffffff", TColor(-1)},
        {"#", clNone},
        {"#xyz", clNone},
        {"Red", clRed},
        {"btnface", clBtnFace},
        {"nosuchcolour", TColor(0)}, // an unknown name is 0
        {"", clNone},
        {"12", TColor(12)},
        {"0x10", TColor(16)},
        {"$FF", TColor(255)},
        {"-1", TColor(-1)},
        {"1.5", clNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextToColor(QString::fromUtf8(c.text)), c.expected) << c.text;
    // The web reading of the platform puts red first: the two readings differ on purpose.
    EXPECT_EQ(StringToColor(QStringLiteral("#0000FF")), clBlue);
}

// Positions count from 1. Characters that would land past the end are dropped: "XYZ" written at 2
// in "abc" gives "aXY". A position of 0 or one beyond the last character changes nothing.
TEST(LooseParsers, OverwriteCharsNeverGrowsTheText)
{
    // The first two rows fill a blank date mask of ten characters: the day goes in at 1 and the
    // year at 7, which takes up exactly the last four places.
    const struct {
        const char *text, *chars;
        int pos;
        const char *expected;
    } cases[] = {
        {"  /  /    ", "12", 1, "12/  /    "},
        {"  /  /    ", "2026", 7, "  /  /2026"},
        {"abc", "XYZ", 2, "aXY"},
        {"abc", "X", 3, "abX"},
        {"abc", "X", 4, "abc"},
        {"abc", "X", 0, "abc"},
        {"abc", "", 1, "abc"},
        {"", "X", 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OverwriteChars(QString::fromUtf8(c.text), QString::fromUtf8(c.chars), c.pos), QString::fromUtf8(c.expected))
            << c.text << " / " << c.chars << " @" << c.pos;
    // OverwriteAt counts from 1 as well: position 1 replaces the "a".
    EXPECT_EQ(OverwriteAt(QStringLiteral("abc"), QStringLiteral("Z"), 1), QStringLiteral("Zbc"));
}

// The argument order is lower bound, value, upper bound, so the value stands in the middle. As all
// three are integers, swapping two of them would still compile.
TEST(LooseParsers, ClampInt)
{
    EXPECT_EQ(ClampInt(0, -5, 100), 0);
    EXPECT_EQ(ClampInt(0, 150, 100), 100);
    EXPECT_EQ(ClampInt(0, 42, 100), 42);
}

// The four numbers are left, top, right and bottom. Width and Height are the sums of opposite
// sides, 1 + 3 and 2 + 4, that is, the amount a rectangle loses in each direction.
TEST(Padd, AssignsAndShrinksRectangles)
{
    TPadd p = TPadd::Create(1, 2, 3, 4);
    EXPECT_EQ(p.Width(), 4);
    EXPECT_EQ(p.Height(), 6);
    TRect r{10, 10, 50, 40};
    // The near edges move in by adding and the far edges by subtracting: 10 + 1, 10 + 2, 50 - 3
    // and 40 - 4.
    p.AssignTo(r);
    EXPECT_EQ(r, (TRect{11, 12, 47, 36}));
    // With two arguments the first goes to left and right and the second to top and bottom; with
    // one, the four sides are equal.
    p.Assign(5, 7);
    EXPECT_EQ(p, TPadd::Create(5, 7, 5, 7));
    p.Assign(2);
    EXPECT_EQ(p, TPadd::Create(2, 2, 2, 2));
}

// A line is either "number=text" or bare text. Looking up by number walks the lines with a
// counter, whereas GetIdent answers for a single line and gives a bare one its index. The two can
// therefore disagree about the same line, as the second line here shows.
TEST(DropDownList, IdentsOfNamedAndBareLines)
{
    TDropDownList list;
    EXPECT_EQ(list.DataType(), dtInteger);
    EXPECT_EQ(list.DropDownWidth(), -1);
    list.Add(3, QStringLiteral("Trois"));
    list.Add(QStringLiteral("Quatre"));
    QString desc;
    ASSERT_TRUE(list.TryGet(desc, 3));
    EXPECT_EQ(desc, QStringLiteral("Trois"));
    // The marker text proves that a failed lookup leaves the caller's variable as it was.
    desc = QStringLiteral("untouched");
    EXPECT_FALSE(list.TryGet(desc, 4)) << "the bare line after 3= carries the counter 3";
    EXPECT_EQ(desc, QStringLiteral("untouched"));
    // The bare line has index 1 and gets 1 here, although the counter used by TryGet stands at 3
    // when it reaches that line.
    EXPECT_EQ(list.GetIdent(1), 1);
    EXPECT_EQ(list.GetIndex(3), 0);
    EXPECT_EQ(list.GetIndex(7), -1);

    int ident = 0;
    // Searching by text compares the start of the description without regard to case: "tr" finds
    // "Trois", but "rois" does not.
    ASSERT_TRUE(list.TryGet(ident, QStringLiteral("tr")));
    EXPECT_EQ(ident, 3);
    EXPECT_FALSE(list.TryGet(ident, QStringLiteral("rois")));
    ASSERT_TRUE(list.TryGet(ident, QString())) << "an empty text matches the first line";
    EXPECT_EQ(ident, 3);
}

// The counter starts at 0 and moves on by one after a bare line. A numbered line sets it to its
// own number without moving it on. So after "5=a" the next bare line also counts as 5 and is
// hidden by the earlier match, and "six" gets 6.
TEST(DropDownList, CounterOfBareLines)
{
    TDropDownList list;
    for (const char *line : {"zero", "un", "5=a", "shadowed", "six"})
        list.Add(QString::fromUtf8(line));
    const struct {
        int ident;
        const char *expected;
    } cases[] = {{0, "zero"}, {1, "un"}, {5, "a"}, {6, "six"}};
    for (const auto &c : cases) {
        QString desc;
        ASSERT_TRUE(list.TryGet(desc, c.ident)) << c.ident;
        EXPECT_EQ(desc, QString::fromUtf8(c.expected));
    }
    QString desc;
    // The jump from 1 to 5 leaves a gap, and numbers inside it are not found.
    EXPECT_FALSE(list.TryGet(desc, 2));
}

// Reading trims the description, but the stored line keeps its spaces until the description itself
// is replaced. Out-of-range indexes are treated differently by direction: the setters ignore them,
// the getters raise EListError.
TEST(DropDownList, DescriptionsIdentsAndNullText)
{
    TDropDownList list;
    list.Add(QStringLiteral("x=  padded"));
    list.Add(QStringLiteral("bare"));
    EXPECT_EQ(list.GetIdent(0), -1) << "a name that is no integer";
    EXPECT_EQ(list.getDesc(0), QStringLiteral("padded"));
    EXPECT_EQ(list.getDesc(1), QStringLiteral("bare"));
    // Only the part before the equals sign changes, so the two spaces after it survive. On a bare
    // line the number and the equals sign are put in front of the text.
    list.setIdent(0, 9);
    EXPECT_EQ(list.Items()[0], QStringLiteral("9=  padded"));
    list.setIdent(1, 4);
    EXPECT_EQ(list.Items()[1], QStringLiteral("4=bare"));
    list.setDesc(0, QStringLiteral("neuf"));
    EXPECT_EQ(list.Items()[0], QStringLiteral("9=neuf"));
    list.Add(QStringLiteral("plain"));
    // Giving a bare line a description also gives it a number. The line at index 2 is stored as
    // "3=trois", so the number written is not its index.
    list.setDesc(2, QStringLiteral("trois"));
    EXPECT_EQ(list.Items()[2], QStringLiteral("3=trois"));
    list.setDesc(7, QStringLiteral("ignored"));
    list.setIdent(-1, 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_THROW(list.GetIdent(3), rtl::EListError);
    EXPECT_THROW(list.getDesc(-1), rtl::EListError);

    // Empty text counts as null whatever the null text is. The default null text is ".../...", and
    // the comparison with it ignores case.
    EXPECT_TRUE(list.IsNull(QString()));
    EXPECT_TRUE(list.IsNull(QStringLiteral(".../...")));
    EXPECT_FALSE(list.IsNull(QStringLiteral("x")));
    list.SetNullText(QStringLiteral("Aucun"));
    EXPECT_TRUE(list.IsNull(QStringLiteral("AUCUN")));
}

// The list is shared: repeated calls return a reference to the same object, so a change made
// through it would be seen by later callers. Its lines pair a colour's numeric value with its
// identifier, as in "0=clBlack".
TEST(DropDownList, ColourListIsBuiltOnceInTableOrder)
{
    TDropDownList &colours = ColorDropDownList();
    EXPECT_EQ(&colours, &ColorDropDownList());
    EXPECT_EQ(colours.DataType(), dtColor);
    ASSERT_GT(colours.Count(), 40);
    EXPECT_EQ(colours.Items()[0], QStringLiteral("0=clBlack"));
    QString desc;
    ASSERT_TRUE(colours.TryGet(desc, int(clRed)));
    EXPECT_EQ(desc, QStringLiteral("clRed"));
    int ident = 0;
    ASSERT_TRUE(colours.TryGet(ident, QStringLiteral("clBtnFace")));
    EXPECT_EQ(ident, int(clBtnFace)) << "system colours carry their negative values";
}

// --- cell values

namespace {

// NaN compares unequal even to itself, so tests that use it must check the resulting text, number
// or flag rather than compare values.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row holds a value and what each conversion must return for it, so that a new kind or edge
// case is added as a single line. The raw string differs from the string for markup, where the
// tags are kept.
struct ValueRow {
    const char *name;
    TZELValue value;
    TZELValueType type;
    int asInteger;
    double asFloat;
    bool asBoolean;
    const char *asString;
    const char *asRawString;
    bool isEmpty;
    std::int64_t asInt64;
};

} // namespace

// Text is read by two rules. As an integer it must be strict, so "1 234,5" gives 0 and "$FF" gives
// 255; as a float it is read loosely, so the same two give 1234.5 and 0. Texts "1" and markup
// showing "1" are true, while "true" and "12" are not.
TEST(ZELValue, ConversionsByKindUnderTheFrenchSettings)
{
    rtl::ScopedFormatSettings french(rtl::TFormatSettings::French());
    // The address is made up and is not dereferenced by the test. Its upper and lower halves
    // differ, which shows that AsInteger and AsString use the low 32 bits (ABCDEF01) and AsInt64
    // the whole. This needs 64-bit pointers.
    const auto *object = reinterpret_cast<const void *>(std::uintptr_t(0x12345678ABCDEF01ull));
    const std::int64_t objectBits = std::int64_t(0x12345678ABCDEF01ull);
    const ValueRow rows[] = {
        {"null", TZELValue(), vtNull, 0, 0, false, "", "", true, 0},
        {"integer", TZELValue(42), vtInteger, 42, 42, true, "42", "42", false, 42},
        {"negative integer", TZELValue(-7), vtInteger, -7, -7, true, "-7", "-7", false, -7},
        {"zero", TZELValue(0), vtInteger, 0, 0, false, "0", "0", true, 0},
        {"float", TZELValue(2.5), vtFloat, 2, 2.5, true, "2,5", "2,5", false, 0},
        {"negative float truncates toward zero", TZELValue(-2.7), vtFloat, -2, -2.7, true, "-2,7", "-2,7", false, 0},
        {"shortest text", TZELValue(0.1), vtFloat, 0, 0.1, true, "0,1", "0,1", false, 0},
        {"single widened", TZELValue(0.5f), vtFloat, 0, 0.5, true, "0,5", "0,5", false, 0},
        {"float beyond the integers", TZELValue(1e20), vtFloat, INT_MAX, 1e20, true, "1e+20", "1e+20", false, 0},
        {"float zero", TZELValue(0.0), vtFloat, 0, 0, false, "0", "0", true, 0},
        {"true", TZELValue(true), vtBoolean, 1, 1, true, "1", "1", false, 0},
        {"false", TZELValue(false), vtBoolean, 0, 0, false, "0", "0", true, 0},
        {"text 1", TZELValue("1"), vtString, 1, 1, true, "1", "1", false, 0},
        {"text true is no Boolean", TZELValue("true"), vtString, 0, 0, false, "true", "true", false, 0},
        {"text with thousands", TZELValue(u"1 234,5"), vtString, 0, 1234.5, false, "1 234,5", "1 234,5", false, 0},
        {"hexadecimal text", TZELValue("$FF"), vtString, 255, 0, false, "$FF", "$FF", false, 0},
        {"empty text", TZELValue(QString()), vtString, 0, 0, false, "", "", true, 0},
        {"markup", TZELValue(THtml{QStringLiteral("<b>12</b>")}), vtHtml, 12, 12, false, "12", "<b>12</b>", false, 0},
        {"markup of one", TZELValue(THtml{QStringLiteral("<i>1</i>")}), vtHtml, 1, 1, true, "1", "<i>1</i>", false, 0},
        {"empty markup", TZELValue(THtml{}), vtHtml, 0, 0, false, "", "", true, 0},
        {"object", TZELValue::FromObject(object), vtObject, int(0xABCDEF01u), 0, true, "ABCDEF01", "ABCDEF01", false, objectBits},
        {"nil object", TZELValue::FromObject(nullptr), vtObject, 0, 0, false, "00000000", "00000000", true, 0},
        {"pointer", TZELValue::FromPointer(object), vtPointer, 0, 0, false, "", "", false, objectBits},
    };
    for (const ValueRow &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.value.Type(), r.type);
        EXPECT_EQ(r.value.AsInteger(), r.asInteger);
        EXPECT_DOUBLE_EQ(r.value.AsFloat(), r.asFloat);
        EXPECT_EQ(r.value.AsBoolean(), r.asBoolean);
        EXPECT_EQ(r.value.AsString(), QString::fromUtf8(r.asString));
        EXPECT_EQ(r.value.AsRawString(), QString::fromUtf8(r.asRawString));
        EXPECT_EQ(r.value.IsEmpty(), r.isEmpty);
        EXPECT_EQ(r.value.AsInt64(), r.asInt64);
        // The conversion operators must agree with the named methods. For markup, QString gives
        // the plain text and not the raw one.
        EXPECT_EQ(int(r.value), r.asInteger);
        EXPECT_EQ(QString(r.value), QString::fromUtf8(r.asString));
    }
    // Read with the settings of the moment.
    rtl::TFormatSettings dot = rtl::TFormatSettings::French();
    dot.DecimalSeparator = u'.';
    rtl::ScopedFormatSettings scope(dot);
    EXPECT_EQ(TZELValue(2.5).AsString(), QStringLiteral("2.5"));
}

// Conversions out of range settle on the nearest limit, and NaN, which has no nearest limit,
// becomes 0. Cells can thus be drawn or summed without an exception.
TEST(ZELValue, NonFiniteFloatsNeverRaise)
{
    const TZELValue nan(kNaN), inf(std::numeric_limits<double>::infinity());
    EXPECT_EQ(nan.AsInteger(), 0);
    EXPECT_TRUE(nan.AsBoolean()) << "a NaN differs from 0";
    EXPECT_EQ(nan.AsString(), QStringLiteral("NAN"));
    EXPECT_EQ(nan.AsCurrency(), rtl::Currency());
    EXPECT_EQ(inf.AsInteger(), INT_MAX);
    EXPECT_EQ(TZELValue(-1e300).AsInteger(), INT_MIN);
    EXPECT_EQ(inf.AsCurrency(), rtl::Currency::Max());
    EXPECT_EQ(TZELValue(-1e300).AsCurrency(), rtl::Currency::Min());
}

// Raw counts ten-thousandths. 0.00025 becomes 2.5 and goes to the even 2, while 0.00075 becomes
// 7.5 and goes to the even 8. -1.23456 is no tie: -12345.6 rounds to -12346.
TEST(ZELValue, CurrencyIsTheFloatScaledAndRoundedTiesToEven)
{
    const struct {
        TZELValue value;
        std::int64_t raw;
    } cases[] = {
        {TZELValue(2.5), 25000}, {TZELValue(0.00005), 0}, {TZELValue(0.00025), 2}, {TZELValue(0.00075), 8},
        {TZELValue(-1.23456), -12346},    {TZELValue(7), 70000},         {TZELValue(true), 10000},
        {TZELValue(u"1 234,56"), 12345600}, {TZELValue(THtml{QStringLiteral("<b>3</b>")}), 30000},
        {TZELValue(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.AsCurrency().Raw, c.raw) << c.value.AsRawString().toStdString();
    EXPECT_EQ(rtl::Currency(TZELValue(1.5)).Raw, 15000);
}

// No conversion takes place between kinds, so integer 3 differs from float 3.0 and true from 1.
// Markup is compared by its plain text, which makes bold and italic "x" equal. Pointers are the
// exception: two values holding the same address are still unequal, unlike objects.
TEST(ZELValue, EqualityComparesKindsThenValues)
{
    // These variables lend their addresses to the object and pointer rows; their contents play no
    // part.
    int a = 0, b = 0;
    const struct {
        const char *name;
        TZELValue left, right;
        bool equal;
    } cases[] = {
        {"integer 3 and float 3.0", TZELValue(3), TZELValue(3.0), false},
        {"same integers", TZELValue(3), TZELValue(3), true},
        {"same floats", TZELValue(0.25), TZELValue(0.25), true},
        {"NaN and NaN", TZELValue(kNaN), TZELValue(kNaN), false},
        {"texts differ in case", TZELValue("a"), TZELValue("A"), false},
        {"same texts", TZELValue("a"), TZELValue("a"), true},
        {"markups with one plain text", TZELValue(THtml{QStringLiteral("<b>x</b>")}), TZELValue(THtml{QStringLiteral("<i>x</i>")}), true},
        {"text and markup of one text", TZELValue("x"), TZELValue(THtml{QStringLiteral("x")}), false},
        {"true and true", TZELValue(true), TZELValue(true), true},
        {"true and 1", TZELValue(true), TZELValue(1), false},
        {"nulls", TZELValue(), TZELValue(), true},
        {"same object", TZELValue::FromObject(&a), TZELValue::FromObject(&a), true},
        {"other object", TZELValue::FromObject(&a), TZELValue::FromObject(&b), false},
        {"same pointer", TZELValue::FromPointer(&a), TZELValue::FromPointer(&a), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.name;
        // Inequality is checked as well, so that the two operators stay exact opposites, for NaN
        // and pointers too.
        EXPECT_EQ(c.left != c.right, !c.equal) << c.name;
    }
}

// Stepping works within the value's own kind: numbers move by one, a Boolean goes to true or false
// and stays there, and text and markup are left unchanged. Clearing empties the content but keeps
// the type, so a cleared integer is still an integer.
TEST(ZELValue, IncrementDecrementAndClearKeepTheKind)
{
    TZELValue i(41);
    EXPECT_EQ((++i).AsInteger(), 42);
    EXPECT_EQ((i++).AsInteger(), 42) << "postfix hands back the value before";
    EXPECT_EQ(i.AsInteger(), 43);
    EXPECT_EQ((--i).AsInteger(), 42);
    TZELValue top(INT_MAX);
    EXPECT_EQ((++top).AsInteger(), INT_MIN) << "wraps like the integer";

    TZELValue f(1.5);
    ++f;
    EXPECT_DOUBLE_EQ(f.AsFloat(), 2.5);
    --f;
    --f;
    EXPECT_DOUBLE_EQ(f.AsFloat(), 0.5);
    EXPECT_EQ(f.Type(), vtFloat);

    TZELValue b(false);
    ++b;
    EXPECT_TRUE(b.AsBoolean());
    ++b;
    EXPECT_TRUE(b.AsBoolean());
    --b;
    EXPECT_FALSE(b.AsBoolean());

    TZELValue s("7");
    ++s;
    EXPECT_EQ(s, TZELValue("7")) << "a text is left alone";
    TZELValue h(THtml{QStringLiteral("<b>7</b>")});
    --h;
    EXPECT_EQ(h.AsRawString(), QStringLiteral("<b>7</b>"));

    int target = 0;
    const struct {
        const char *name;
        TZELValue value;
        TZELValueType type;
        bool emptyAfter;
    } clears[] = {
        {"integer", TZELValue(5), vtInteger, true},   {"float", TZELValue(5.5), vtFloat, true},
        {"Boolean", TZELValue(true), vtBoolean, true}, {"text", TZELValue("x"), vtString, true},
        {"markup", TZELValue(THtml{QStringLiteral("<b>x</b>")}), vtHtml, true},
        {"object", TZELValue::FromObject(&target), vtObject, true},
        {"pointer", TZELValue::FromPointer(&target), vtPointer, false},
        {"null", TZELValue(), vtNull, true},
    };
    // The row is taken by copy because Clear changes the value.
    for (auto c : clears) {
        c.value.Clear();
        EXPECT_EQ(c.value.Type(), c.type) << c.name;
        EXPECT_EQ(c.value.IsEmpty(), c.emptyAfter) << c.name;
    }
    TZELValue p = TZELValue::FromPointer(&target);
    p.Clear();
    EXPECT_EQ(p.AsInt64(), std::int64_t(reinterpret_cast<std::uintptr_t>(&target))) << "a pointer keeps its reference";
}

// Unlike Clear, assignment changes the kind along with the content.
TEST(ZELValue, AssigningAnotherKindReplacesTheValue)
{
    TZELValue v("texte");
    v = 3;
    EXPECT_EQ(v.Type(), vtInteger);
    EXPECT_EQ(v.AsString(), QStringLiteral("3"));
    v = THtml{QStringLiteral("<b>a</b>")};
    EXPECT_EQ(v.Type(), vtHtml);
    v = 1.25;
    EXPECT_EQ(v.Type(), vtFloat);
    // No settings scope is opened in this test, so the comma comes from the settings already in
    // force for the program.
    EXPECT_EQ(v.AsRawString(), QStringLiteral("1,25"));
}

// The flags and the stored data are kept apart. Setting clNone or clDefault switches the colour
// flag off but leaves fColor alone, so callers must ask HasCellColor before they use it.
TEST(CellData, SettersChangeOnlyTheirFlag)
{
    TZELCellData d;
    EXPECT_TRUE(d.Flags.IsEmpty());
    EXPECT_EQ(d.Indicator, TCellIndicator::ciNone);
    EXPECT_EQ(d.DataType, dtText);
    EXPECT_EQ(d.CellType, ctNone);
    EXPECT_TRUE(d.Editable());

    d.SetCellColor(clRed);
    EXPECT_TRUE(d.HasCellColor());
    EXPECT_EQ(d.fColor, clRed);
    for (TColor none : {clNone, clDefault}) {
        d.SetCellColor(none);
        EXPECT_FALSE(d.HasCellColor());
        EXPECT_EQ(d.fColor, clRed) << "the stored colour stays";
        d.SetCellColor(clRed);
    }
    d.SetWinBtn(true);
    d.SetShowDecimal(true);
    // The flag is stored the other way round: switching editing off sets cfPreventEdit, so that a
    // new cell with no flags is editable.
    d.SetEditable(false);
    d.SetReadOnly(true);
    EXPECT_EQ(d.Flags.Bits(), 0b11111) << "bit n is flag n";
    d.SetEditable(true);
    EXPECT_FALSE(d.Flags.Contains(cfPreventEdit));
    d.SetWinBtn(false);
    EXPECT_EQ(d.Flags, (TZELCellFlags{cfReadOnly, cfShowDecimal, cfCellColor}));
    // The flag set must stay within one byte; a change that makes it larger stops the build here.
    static_assert(sizeof(TZELCellFlags) == 1);
}

namespace {

// A window that keeps a copy of what it receives and answers with twice the row, which lets the
// test check both the delivery and the returned result.
class Recorder : public rtl::TMessageTarget {
public:
    QList<rtl::TMessage> got;
    void WndProc(rtl::TMessage &m) override
    {
        got << m;
        // The row is widened before it is doubled, as INT_MAX and INT_MIN would overflow in 32
        // bits.
        m.Result = rtl::LRESULT(TGridCoords::FromMessage(m).Row) * 2;
    }
};

} // namespace

// The message carries the id in the high word of WParam, the column in the low word and the row in
// LParam. Column 3, row 7, id 2 gives 0x00020003 with 7. The other rows use the extremes, so that
// a negative column can't spill into the id.
TEST(GridCoords, TravelInWindowMessages)
{
    const struct {
        std::int16_t col;
        std::int32_t row;
        std::uint16_t id;
        std::uint32_t wParam;
        std::uint64_t packed;
    } cases[] = {
        {3, 7, 2, 0x00020003u, 0x0000000700030002ull},
        {-1, -5, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFBFFFFFFFFull},
        {0x7FFF, INT_MAX, 0, 0x00007FFFu, 0x7FFFFFFF7FFF0000ull},
        {-32768, INT_MIN, 1, 0x00018000u, 0x8000000080000001ull},
    };
    Recorder target;
    const rtl::HWND wnd = target.AllocateHandle();
    for (const auto &c : cases) {
        const TGridCoords g = TGridCoords::Init(c.col, c.row, c.id);
        EXPECT_EQ(g.WParam(), c.wParam);
        // The packed form keeps the id low and the column above it, unlike WParam.
        EXPECT_EQ(g.AsInt64(), c.packed);
        EXPECT_EQ(TGridCoords::FromInt64(c.packed), g);
        // Messages from the previous row are removed, so the counts of 1 after sending and 2 after
        // posting hold for this row alone.
        target.got.clear();
        EXPECT_EQ(g.SendMsg(wnd, rtl::WM_USER + 1), rtl::LRESULT(c.row) * 2);
        ASSERT_EQ(target.got.size(), 1);
        EXPECT_EQ(target.got[0].LParam, rtl::LPARAM(c.row)) << "the row is sign-extended";
        EXPECT_EQ(TGridCoords::FromMessage(target.got[0]), g);
        ASSERT_TRUE(g.PostMsg(wnd, rtl::WM_USER + 2));
        // A posted message arrives through the event loop, unlike a sent one. The loop is bounded,
        // so a lost message fails the test instead of hanging it.
        for (int i = 0; i < 100 && target.got.size() < 2; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(target.got.size(), 2);
        EXPECT_EQ(TGridCoords::FromMessage(target.got[1]), g);
    }
    // Bits above the low 32 of LParam are not the row's.
    const rtl::TMessage wide{rtl::WM_USER, 0x00050006u, rtl::LPARAM(0x100000009ll), 0};
    EXPECT_EQ(TGridCoords::FromMessage(wide), TGridCoords::Init(6, 9, 5));
    target.DestroyHandle();
    EXPECT_FALSE(TGridCoords().PostMsg(wnd, rtl::WM_USER)) << "posting to a window that is gone fails";
}

// --- texts

TEST(CurrencyText, AmountsAsUsersTypeThem)
{
    rtl::ScopedFormatSettings french(rtl::TFormatSettings::French());
    const struct {
        const char16_t *text;
        std::int64_t raw;
    } cases[] = {
        {u"1 234,50 €", 12345000},
        {u"1\u00A0234,50\u00A0€", 12345000},
        {u"1\u202F234,50 €", 12345000},
        {u"€ 12", 120000},
        {u"-3,5", -35000},
        {u"12,345", 123450}, // more decimals than the expression's two still read
        {u"0,00005", 0},     // rounded to four decimals, ties to even
        {u"1.234,50", 0},    // a point is no thousand separator here
        {u"abc", 0},
        {u"€", 0},
        {u"", 0},
        {u"12 €uros", 0},
        {u"\U0001F600 5", 0}, // a character outside the first plane
        {u"\xD800 5", 0},     // a lone surrogate half
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseCurrencyText(QString::fromUtf16(c.text)).Raw, c.raw) << QString::fromUtf16(c.text).toStdString();
}

// The same text can change meaning with the settings: "1.234,50" is refused under the plain French
// ones and is 1234.50 once the point separates thousands.
TEST(CurrencyText, OtherSettingsAndCurrenciesThatLookLikeExpressions)
{
    rtl::TFormatSettings s = rtl::TFormatSettings::French();
    s.ThousandSeparator = u'.';
    {
        rtl::ScopedFormatSettings scope(s);
        EXPECT_EQ(ParseCurrencyText(QStringLiteral("1.234,50 €")).Raw, 12345000);
    }
    s.ThousandSeparator = u',';
    s.DecimalSeparator = u'.';
    s.CurrencyString = QStringLiteral("CHF");
    {
        rtl::ScopedFormatSettings scope(s);
        EXPECT_EQ(ParseCurrencyText(QStringLiteral("CHF 1,234.5")).Raw, 12345000);
        EXPECT_EQ(ParseCurrencyText(QStringLiteral("HC 7")).Raw, 70000) << "each character of the currency counts alone";
    }
    // Characters that mean something inside a character class stay themselves.
    for (const char *currency : {"]", "^", "a-z", "\\", "[:digit:]"}) {
        s = rtl::TFormatSettings::French();
        s.CurrencyString = QString::fromUtf8(currency);
        rtl::ScopedFormatSettings scope(s);
        EXPECT_EQ(ParseCurrencyText(QStringLiteral("%1 42,5").arg(s.CurrencyString)).Raw, 425000) << currency;
        // If "a-z" were taken as a range, the "b" would be stripped and the text would read as 42.
        // A result of 0 shows that the dash stands for itself.
        EXPECT_EQ(ParseCurrencyText(QStringLiteral("b42")).Raw, 0) << currency << ": only its own characters go";
    }
}

// Dates count days from 30 December 1899, so 1 is 31/12/1899 and 45292 is 01/01/2024. Values
// without a whole positive day, such as 0.5, are blank, as are those out of range. The mask turns
// the format into spaces of equal length and keeps its date separators.
TEST(DateText, AnEmptyDateShowsAsItsMask)
{
    rtl::ScopedFormatSettings french(rtl::TFormatSettings::French());
    const struct {
        double date;
        const char *format;
        const char *expected;
    } cases[] = {
        {0, "dd/mm/yyyy", "  /  /    "},
        {-3, "dd/mm/yyyy", "  /  /    "},
        {0.5, "dd/mm/yy", "  /  /  "},
        {45292, "dd/mm/yyyy", "01/01/2024"},
        {1, "d/m/yyyy", "31/12/1899"},
        {0, "dd-mm", "     "}, // no date separator to keep
        {3e6, "dd/mm/yyyy", "  /  /    "}, // past the year 9999: no date, no exception
        {-1e9, "dd/mm/yyyy", "  /  /    "},
        {kNaN, "dd/mm/yyyy", "  /  /    "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateBlank(c.date, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected)) << c.date << " " << c.format;
    rtl::TFormatSettings dashes = rtl::TFormatSettings::French();
    dashes.DateSeparator = u'-';
    rtl::ScopedFormatSettings scope(dashes);
    // The slash in the format stands for the separator of the settings, so the blank mask shows
    // dashes, as a real date would.
    EXPECT_EQ(FormatDateBlank(0, QStringLiteral("dd/mm/yyyy")), QStringLiteral("  -  -    "));
}

// Colours without an identifier are written as a dollar sign and eight hexadecimal digits, the
// form TextToColor reads. A negative value is written as its 32-bit pattern, -2 as $FFFFFFFE, and
// returns negative.
TEST(ColourText, IdentifiersOrHexadecimal)
{
    EXPECT_EQ(ColorToText(clRed), QStringLiteral("clRed"));
    EXPECT_EQ(ColorToText(clBtnFace), QStringLiteral("clBtnFace"));
    EXPECT_EQ(ColorToText(TColor(0x123456)), QStringLiteral("$00123456"));
    EXPECT_EQ(ColorToText(TColor(-2)), QStringLiteral("$FFFFFFFE"));
    // What ColorToText writes as a number, TextToColor reads back.
    for (TColor c : {TColor(0x123456), TColor(-2), TColor(1)})
        EXPECT_EQ(TextToColor(ColorToText(c)), c);
}

// A "<" opens a tag when a letter, an underscore or a slash follows; before a space or a digit it
// stays as text. An opening or self-closed br and an hr become CR LF, while line breaks and
// control characters in the source are dropped. Entities are replaced once, so "&amp;lt;" ends as
// "&lt;".
TEST(MarkupText, PlainTextOfMarkup)
{
    const struct {
        const char16_t *markup;
        const char16_t *plain;
    } cases[] = {
        {u"a<br/>b &amp; c", u"a\r\nb & c"},
        {u"<", u"<"},
        {u"&x", u"&x"},
        {u"a < b", u"a < b"},
        {u"<1>", u"<1>"},
        {u"x<_tag>y", u"xy"},
        {u"a<b>bold</b>!", u"abold!"},
        {u"a<bc", u"a"}, // an open tag runs to the end
        {u"<HR>x<Br>", u"\r\nx\r\n"},
        {u"</br>", u""},
        {u"<b", u""},
        {u"&NBSP;&#160;", u"  "},
        {u"&lt;&gt;&quot;&apos;", u"<>\"'"},
        {u"&amp;lt;", u"&lt;"}, // one pass
        {u"&amp", u"&amp"},
        {u"a\tb\r\nc\x01", u"abc"},
        {u"été", u"été"},
    };
    for (const auto &c : cases) {
        const QString markup = QString::fromUtf16(c.markup);
        const QString plain = HtmlToPlainText(markup);
        EXPECT_EQ(plain, QString::fromUtf16(c.plain)) << markup.toStdString();
        // No replacement is longer than what it replaces: even "<br>" shrinks from four characters
        // to two.
        EXPECT_LE(plain.size(), markup.size());
    }
}

// An opening tag needs its ">" to count, but "</b" and "<!--" count unclosed. An entity needs a
// body and a semicolon. This is stricter than HtmlToPlainText, which cuts "<b" away although it is
// not reported as markup here.
TEST(MarkupText, ContainsMarkup)
{
    const struct {
        const char *text;
        bool markup;
    } cases[] = {
        {"a<b", false}, {"x<b>", true},  {"&amp;", true},   {"&#12;", true},  {"&;", false},
        {"<!--", true}, {"a</b", true},  {"1 < 2", false},  {"&x1;", true},   {"&#xZ;", false},
        {"&#x1F;", true}, {"a & b;", false}, {"ab", false}, {"", false},      {"<b", false},
        {"x</1", false}, {"&a-b;", false}, {"&#1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContainsMarkup(QString::fromUtf8(c.text)), c.markup) << c.text;
}

// Days are numbered from Sunday as 1 to Saturday as 7, which is not Qt's numbering, where Monday
// is 1 and Sunday 7.
TEST(FirstDay, OfTheWeekFromTheChoiceOrTheLocale)
{
    EXPECT_EQ(FirstDayOfWeek(sowSunday), 1);
    EXPECT_EQ(FirstDayOfWeek(sowMonday), 2);
    // A default-built QLocale takes the current default. It is kept because setDefault acts on the
    // whole program, and it is put back at the end so that later tests are not affected.
    const QLocale former;
    const struct {
        QLocale locale;
        int expected;
    } cases[] = {
        {QLocale(QLocale::French, QLocale::France), 2},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1},
        {QLocale(QLocale::Arabic, QLocale::Egypt), 7},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(FirstDayOfWeek(sowDefault), c.expected) << c.locale.name().toStdString();
        EXPECT_EQ(FirstDayOfWeek(sowMonday), 2) << "a choice does not ask the locale";
    }
    QLocale::setDefault(former);
}

// The reader fills the list passed to it and takes the name from the object header. Lines are
// stored as written, so "255=clRed" gives 255 through GetIdent, just as an added line would.
TEST(DropDownList, ReadFromAFormFile)
{
    RegisterDidarClasses();
    TDropDownList list;
    vcl::ReadFormText(&list, QStringLiteral("object Jours: TDropDownList\n"
                                            "  DataType = dtColor\n"
                                            "  DropDownWidth = 120\n"
                                            "  NullText = 'Aucun'\n"
                                            "  Items.Strings = (\n"
                                            "    '255=clRed'\n"
                                            "    'nu')\n"
                                            "end\n"));
    EXPECT_EQ(list.Name(), QStringLiteral("Jours"));
    EXPECT_EQ(list.DataType(), dtColor);
    EXPECT_EQ(list.DropDownWidth(), 120);
    EXPECT_EQ(list.NullText(), QStringLiteral("Aucun"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetIdent(0), 255);
    EXPECT_EQ(list.getDesc(1), QStringLiteral("nu"));

    TDropDownList defaults;
    // An object without properties shows the initial values by themselves, on a fresh list so that
    // nothing remains from the first reading.
    vcl::ReadFormText(&defaults, QStringLiteral("object L: TDropDownList\nend\n"));
    EXPECT_EQ(defaults.DataType(), dtInteger) << "omitted properties keep their initial values";
    EXPECT_EQ(defaults.DropDownWidth(), -1);
    EXPECT_EQ(defaults.NullText(), QStringLiteral(".../..."));
    EXPECT_EQ(defaults.Count(), 0);
}
