// The value list, the padding record and the loose parsers of the control library.
#include "richcontrols/Didar.Classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

using namespace vcl;

TEST(LooseParsers, ParseIntLooseKeepsSignsAndDigitsOnly)
{
    const struct {
        const char *text;
        int expected;
    } cases[] = {
        {"", 0},          {"1 234", 1234}, {"-12.5", -125}, {"+-3", 0},      {"abc", 0},
        {"a1b2c3", 123},  {"+7", 7},       {"- 4", -4},     {"99999999999", 0}, {"2147483647", 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseIntLoose(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LooseParsers, ParseFloatLooseTakesEitherSeparatorAndDropsThousands)
{
    {
        rtl::TFormatSettings fr = rtl::TFormatSettings::French();
        fr.ThousandSeparator = u' ';
        rtl::ScopedFormatSettings scope(fr);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1 234,56")), 1234.56);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1234.56")), 1234.56);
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
        rtl::ScopedFormatSettings scope(fr);
        EXPECT_DOUBLE_EQ(ParseFloatLoose(QStringLiteral("1.234,56")), 1234.56);
    }
}

TEST(LooseParsers, TextToColorReadsHashNumbersLowByteRed)
{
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

TEST(LooseParsers, OverwriteCharsNeverGrowsTheText)
{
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
    EXPECT_EQ(OverwriteAt(QStringLiteral("abc"), QStringLiteral("Z"), 1), QStringLiteral("Zbc"));
}

TEST(LooseParsers, ClampInt)
{
    EXPECT_EQ(ClampInt(0, -5, 100), 0);
    EXPECT_EQ(ClampInt(0, 150, 100), 100);
    EXPECT_EQ(ClampInt(0, 42, 100), 42);
}

TEST(Padd, AssignsAndShrinksRectangles)
{
    TPadd p = TPadd::Create(1, 2, 3, 4);
    EXPECT_EQ(p.Width(), 4);
    EXPECT_EQ(p.Height(), 6);
    TRect r{10, 10, 50, 40};
    p.AssignTo(r);
    EXPECT_EQ(r, (TRect{11, 12, 47, 36}));
    p.Assign(5, 7);
    EXPECT_EQ(p, TPadd::Create(5, 7, 5, 7));
    p.Assign(2);
    EXPECT_EQ(p, TPadd::Create(2, 2, 2, 2));
}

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
    desc = QStringLiteral("untouched");
    EXPECT_FALSE(list.TryGet(desc, 4)) << "the bare line after 3= carries the counter 3";
    EXPECT_EQ(desc, QStringLiteral("untouched"));
    EXPECT_EQ(list.GetIdent(1), 1);
    EXPECT_EQ(list.GetIndex(3), 0);
    EXPECT_EQ(list.GetIndex(7), -1);

    int ident = 0;
    ASSERT_TRUE(list.TryGet(ident, QStringLiteral("tr")));
    EXPECT_EQ(ident, 3);
    EXPECT_FALSE(list.TryGet(ident, QStringLiteral("rois")));
    ASSERT_TRUE(list.TryGet(ident, QString())) << "an empty text matches the first line";
    EXPECT_EQ(ident, 3);
}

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
    EXPECT_FALSE(list.TryGet(desc, 2));
}

TEST(DropDownList, DescriptionsIdentsAndNullText)
{
    TDropDownList list;
    list.Add(QStringLiteral("x=  padded"));
    list.Add(QStringLiteral("bare"));
    EXPECT_EQ(list.GetIdent(0), -1) << "a name that is no integer";
    EXPECT_EQ(list.getDesc(0), QStringLiteral("padded"));
    EXPECT_EQ(list.getDesc(1), QStringLiteral("bare"));
    list.setIdent(0, 9);
    EXPECT_EQ(list.Items()[0], QStringLiteral("9=  padded"));
    list.setIdent(1, 4);
    EXPECT_EQ(list.Items()[1], QStringLiteral("4=bare"));
    list.setDesc(0, QStringLiteral("neuf"));
    EXPECT_EQ(list.Items()[0], QStringLiteral("9=neuf"));
    list.Add(QStringLiteral("plain"));
    list.setDesc(2, QStringLiteral("trois"));
    EXPECT_EQ(list.Items()[2], QStringLiteral("3=trois"));
    list.setDesc(7, QStringLiteral("ignored"));
    list.setIdent(-1, 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_THROW(list.GetIdent(3), rtl::EListError);
    EXPECT_THROW(list.getDesc(-1), rtl::EListError);

    EXPECT_TRUE(list.IsNull(QString()));
    EXPECT_TRUE(list.IsNull(QStringLiteral(".../...")));
    EXPECT_FALSE(list.IsNull(QStringLiteral("x")));
    list.SetNullText(QStringLiteral("Aucun"));
    EXPECT_TRUE(list.IsNull(QStringLiteral("AUCUN")));
}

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
