/*
 * Checks how colours are resolved, parsed and written as text, how identifier tables are chained
 * for a type, and how MulDiv rounds. Colour values keep red in the low byte, so clRed is 0x0000FF,
 * and web notation and QColor have to be turned round on the way in and out. The chaining test
 * links a small brand table to the handlers registered before it through two globals, which must
 * be filled before the new pair is registered. The parsing tests walk tables of text and expected
 * value, refused texts included.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/IdentMaps.h"

#include <gtest/gtest.h>

using namespace vcl;

TEST(Colors, SystemColoursResolveThroughTheFixedPalette)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clWindowText), 0);
    EXPECT_EQ(ColorToRGB(clHighlight), std::int32_t(RGB(0, 120, 215)));
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0xA0A0A0);
    // Plain colours and the two markers pass unchanged.
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFF);
    EXPECT_EQ(ColorToRGB(clDefault), 0x20000000);
    EXPECT_EQ(std::int32_t(clNone), 536870911);
    EXPECT_EQ(std::int32_t(clDefault), 536870912);
    EXPECT_EQ(std::int32_t(clMedGray), 10789024);
    // Qt sees red first: BGR is turned round only at that boundary.
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clHighlight), QColor(0, 120, 215));
    EXPECT_EQ(FromQColor(QColor(0, 0, 255)), clBlue);
}

TEST(Colors, ColourTextsBothWays)
{
    struct Row {
        TColor color;
        const char *text;
    };
    // A value without a name is written as $ and eight hex digits, so 0xDA4A38 gives $00DA4A38.
    // 0xFF0000AB is negative as a 32-bit integer and must still come out, and read back, as
    // $FF0000AB.
    const Row rows[] = {
        {clRed, "clRed"},          {clBtnFace, "clBtnFace"},       {clNone, "clNone"},
        {clDefault, "clDefault"},  {clSilver, "clSilver"},          {cl3DDkShadow, "cl3DDkShadow"},
        {TColor(0x123456), "$00123456"}, {ToColor(0xFF0000AB), "$FF0000AB"}, {TColor(0xDA4A38), "$00DA4A38"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ColorToString(r.color), QString::fromLatin1(r.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(r.text)), r.color) << r.text;
    }
    // clLtGray reads, but the value is written under its first name.
    EXPECT_EQ(StringToColor("clLtGray"), clSilver);
    EXPECT_EQ(ColorToString(clLtGray), "clSilver");
}

TEST(Colors, StringToColorReadsNamesWebColoursAndNumbers)
{
    struct Row {
        const char *text;
        bool ok;
        std::int64_t value;
    };
    // Web colours are turned round: #F80 stands for FF 88 00 and becomes 0x0088FF. -16777201 is
    // 0xFF00000F, the value of clBtnFace. Hex may use all 32 bits, so $FFFFFFFF is -1, but decimal
    // 2147483648 exceeds the signed range and is refused. Leading blanks are accepted, trailing
    // ones are not.
    const Row rows[] = {
        {"CLRED", true, 0x0000FF},     {"clbtnface", true, clBtnFace}, {"#FF0000", true, 0x0000FF},
        {"#0000ff", true, 0xFF0000},   {"#F80", true, 0x0088FF},       {"255", true, 255},
        {"-16777201", true, clBtnFace}, {"$00FF00", true, 0x00FF00},    {"0x10", true, 16},
        {"  12", true, 12},            {"$FFFFFFFF", true, -1},         {"2147483647", true, 2147483647},
        {"2147483648", false, 0},      {"12 ", false, 0},               {"", false, 0},
        {"#12345", false, 0},          {"#GGHHII", false, 0},           {"clRouge", false, 0},
        {"$", false, 0},               {"$123456789", false, 0},
    };
    for (const auto &r : rows) {
        // Starts from a colour that no row expects, so a call that reports success without storing
        // a value is noticed.
        TColor c = clFuchsia;
        EXPECT_EQ(TryStringToColor(QString::fromLatin1(r.text), c), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(c, ToColor(r.value)) << r.text;
        }
        EXPECT_EQ(StringToColorDef(QString::fromLatin1(r.text), clAqua), r.ok ? ToColor(r.value) : clAqua) << r.text;
    }
    EXPECT_THROW(StringToColor("pas une couleur"), rtl::EConvertError);
    try {
        StringToColor("x1y");
    } catch (const rtl::EConvertError &e) {
        EXPECT_EQ(e.Message(), "'x1y' n'est pas une valeur entière correcte");
    }
}

namespace {
constexpr TIdentMapEntry kBrand[] = {{0xDA4A38, "ColorBrandPrimary500"}};
// The handlers receive just the name and the value, with no place for context, so what they fall
// back on is kept in these globals.
TIdentToInt gPrevIdentToInt = nullptr;
TIntToIdent gPrevIntToIdent = nullptr;
// Looks in the brand table first and then asks the handler that was registered before. The null
// check ends the chain with false when there is no earlier handler.
bool BrandIdentToInt(const QString &ident, int &value)
{
    return IdentToInt(ident, value, kBrand) || (gPrevIdentToInt && gPrevIdentToInt(ident, value));
}
bool BrandIntToIdent(int value, QString &ident)
{
    return IntToIdent(value, ident, kBrand) || (gPrevIntToIdent && gPrevIntToIdent(value, ident));
}
} // namespace

TEST(IdentMaps, ChainedRegistrationsAskTheNewestFirstAndUnregisterExactly)
{
    const QMetaType colorType = QMetaType::fromType<TColor>();
    // The platform's names are there before anyone registers.
    gPrevIdentToInt = FindIdentToInt(colorType);
    gPrevIntToIdent = FindIntToIdent(colorType);
    ASSERT_NE(gPrevIdentToInt, nullptr);
    ASSERT_NE(gPrevIntToIdent, nullptr);
    RegisterIntegerConsts(colorType, BrandIdentToInt, BrandIntToIdent);

    int v = 0;
    QString s;
    // The table spells the name with capitals; the lookup ignores case.
    EXPECT_TRUE(FindIdentToInt(colorType)("colorbrandprimary500", v));
    EXPECT_EQ(v, 0xDA4A38);
    // clRed is not in the brand table, so this answer comes through the saved handler.
    EXPECT_TRUE(FindIdentToInt(colorType)("clRed", v));
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(FindIntToIdent(colorType)(0xDA4A38, s));
    EXPECT_EQ(s, "ColorBrandPrimary500");
    EXPECT_TRUE(FindIntToIdent(colorType)(255, s));
    EXPECT_EQ(s, "clRed");
    // Neither the brand table nor the platform's names know this value, so the chain runs to its
    // end and reports failure.
    EXPECT_FALSE(FindIntToIdent(colorType)(0x123457, s));
    // Other types do not see colour names.
    EXPECT_EQ(FindIdentToInt(QMetaType::fromType<int>()), nullptr);

    // Removing the pair must take away the brand name alone and leave the platform's own handlers
    // answering for clRed.
    UnregisterIntegerConsts(colorType, BrandIdentToInt, BrandIntToIdent);
    EXPECT_FALSE(FindIdentToInt(colorType)("ColorBrandPrimary500", v));
    EXPECT_TRUE(FindIdentToInt(colorType)("clRed", v));
}

TEST(Geometry, MulDivRoundsHalfAwayFromZero)
{
    // Each row is a, b, c and a * b / c. 8 * 120 / 72 = 13.33 gives 13, 3 / 2 gives 2 and 5 / -2
    // gives -3. The result is -1 for a zero divisor, and also when it does not fit: 70000 * 70000
    // = 4,900,000,000 is beyond 32 bits.
    const int rows[][4] = {
        {9, 96, 72, 12},  {8, 120, 72, 13}, {8, 144, 72, 16}, {-11, 72, 96, -8}, {1, 1, 2, 1},
        {-1, 1, 2, -1},   {3, 1, 2, 2},     {5, 1, -2, -3},   {7, 0, 3, 0},      {1, 1, 0, -1},
        {70000, 70000, 1, -1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(MulDiv(r[0], r[1], r[2]), r[3]) << r[0] << " " << r[1] << " " << r[2];
}
