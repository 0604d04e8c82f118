/*
 * Checks the shared styling helpers: the brand colour names and their registry, colour arithmetic,
 * rectangle layout, SVG glyphs and drawing on a control's canvas. The brand tests depend on global
 * registry state, so each registration has to be matched by an unregistration before the next test
 * runs. The arithmetic and layout tests are plain tables of input and expected result. The drawing
 * tests paint into memory images and then read pixels back, with a tolerance where glyph colours
 * are compared.
 */
#include "controls/GlobalStyle.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/IdentMaps.h"
#include "tests/controls/controls_support.h"
#include "tests/vcl/canvas_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using canvastest::Surface;

namespace {

// One brand colour in two notations. The integer has blue in the high byte and red in the low one,
// the reverse of the hexadecimal text: 16444645 is 0xFAECE5, which reads #E5ECFA.
struct Brand {
    const char *name;
    int value;
    const char *hex; // red, green, blue
};

// Ten shades, 050 to 900, for each of three families. The values must stay distinct, because the
// test also looks names up by value and a duplicate could only answer with one of its names.
const Brand kBrand[] = {
    {"ColorBrandPrimary050", 16444645, "#E5ECFA"},   {"ColorBrandPrimary100", 16244176, "#D0DDF7"},
    {"ColorBrandPrimary200", 16038826, "#AABBF4"},   {"ColorBrandPrimary300", 14848385, "#8191E2"},
    {"ColorBrandPrimary400", 14772057, "#5967E1"},   {"ColorBrandPrimary500", 14305848, "#384ADA"},
    {"ColorBrandPrimary600", 12400939, "#2B39BD"},   {"ColorBrandPrimary700", 10166805, "#15229B"},
    {"ColorBrandPrimary800", 8263693, "#0D187E"},    {"ColorBrandPrimary900", 6297091, "#031660"},
    {"ColorBrandSecondary050", 16710899, "#F3FCFE"}, {"ColorBrandSecondary100", 16513518, "#EEF9FB"},
    {"ColorBrandSecondary200", 16184289, "#E1F3F6"}, {"ColorBrandSecondary300", 15196341, "#B5E0E7"},
    {"ColorBrandSecondary400", 13681523, "#73C3D0"}, {"ColorBrandSecondary500", 11705371, "#1B9CB2"},
    {"ColorBrandSecondary600", 10653212, "#1C8EA2"}, {"ColorBrandSecondary700", 9338134, "#167D8E"},
    {"ColorBrandSecondary800", 7036432, "#105E6B"},  {"ColorBrandSecondary900", 4668939, "#0B3E47"},
    {"ColorBrandGrey050", 16448250, "#FAFAFA"},      {"ColorBrandGrey100", 16119285, "#F5F5F5"},
    {"ColorBrandGrey200", 15592942, "#EEEDED"},      {"ColorBrandGrey300", 14474202, "#DADBDC"},
    {"ColorBrandGrey400", 14078927, "#CFD3D6"},      {"ColorBrandGrey500", 12696759, "#B7BCC1"},
    {"ColorBrandGrey600", 10131348, "#94979A"},      {"ColorBrandGrey700", 7762026, "#6A7076"},
    {"ColorBrandGrey800", 5656650, "#4A5056"},       {"ColorBrandGrey900", 3879724, "#2C333B"},
};

// The key under which the identifier routines for TColor are found in the registry.
QMetaType ColorType() { return QMetaType::fromType<TColor>(); }

// Pairs one registration with one unregistration around each test, so the lifetime test below can
// start from a registry without the brand names.
class BrandRegistration : public ::testing::Test {
protected:
    void SetUp() override { RegisterColorBrand(); }
    void TearDown() override { UnregisterColorBrand(); }
};

} // namespace

TEST_F(BrandRegistration, ThirtyNamesBothWaysThroughTheRegistry)
{
    // Fetched from the registry instead of called directly, so this also proves that registration
    // put both routines in place.
    TIdentToInt toInt = FindIdentToInt(ColorType());
    TIntToIdent toIdent = FindIntToIdent(ColorType());
    ASSERT_TRUE(toInt && toIdent);
    for (const Brand &b : kBrand) {
        SCOPED_TRACE(b.name);
        const QString name = QString::fromLatin1(b.name);
        for (const QString &spelling : {name, name.toLower(), name.toUpper()}) {
            // Reset for each spelling, so a failed lookup cannot pass on the value left by the one
            // before.
            int value = -1;
            EXPECT_TRUE(toInt(spelling, value));
            EXPECT_EQ(value, b.value);
        }
        QString ident;
        EXPECT_TRUE(toIdent(b.value, ident));
        EXPECT_EQ(ident, name);
        // the table's value agrees with its hexadecimal form
        EXPECT_EQ(QString::fromLatin1(b.hex).toLower(), CouleurEnHexa(TColor(b.value)));
    }
}

TEST_F(BrandRegistration, ThePlatformNamesAnswerThroughTheChain)
{
    int value = 0;
    // The name is not in the brand table; the routine passes it on to the one that was registered
    // before it.
    EXPECT_TRUE(IdentToColorBrand(QStringLiteral("clRed"), value));
    EXPECT_EQ(value, int(clRed));
    QString ident;
    // Red occupies the low byte, so plain 255 is clRed.
    EXPECT_TRUE(ColorBrandToIdent(255, ident));
    EXPECT_EQ(ident, "clRed");
    // A system colour keeps its symbolic name and is not resolved to the RGB value it has at the
    // moment.
    EXPECT_TRUE(ColorBrandToIdent(int(clBtnFace), ident));
    EXPECT_EQ(ident, "clBtnFace");
    // unknown both ways: the streaming then writes the number
    EXPECT_FALSE(IdentToColorBrand(QStringLiteral("ColorBrandPrimary501"), value));
    EXPECT_FALSE(ColorBrandToIdent(0x123456, ident));
    EXPECT_EQ(ColorToString(TColor(0x123456)), "$00123456");
    // the name match is exact apart from letter case
    EXPECT_FALSE(IdentToColorBrand(QStringLiteral(" ColorBrandGrey900"), value));
}

// Registrations are counted: after two of them, the first unregistration leaves the names working
// and the second removes them. The platform names must answer at every stage, including after a
// surplus unregistration.
TEST(BrandRegistrationLifetime, RegisteredOnceAndTakenOutByTheLastUnregistration)
{
    int value = 0;
    // Holds only if no earlier test left a registration open.
    EXPECT_FALSE(FindIdentToInt(ColorType())(QStringLiteral("ColorBrandGrey900"), value));
    RegisterColorBrand();
    RegisterColorBrand();
    EXPECT_EQ(FindIdentToInt(ColorType()), &IdentToColorBrand);
    UnregisterColorBrand();
    EXPECT_TRUE(FindIdentToInt(ColorType())(QStringLiteral("ColorBrandGrey900"), value));
    UnregisterColorBrand();
    // Compares the routine itself, since a failed brand lookup alone would not show that the
    // earlier routine is back in front.
    EXPECT_NE(FindIdentToInt(ColorType()), &IdentToColorBrand);
    EXPECT_FALSE(FindIdentToInt(ColorType())(QStringLiteral("ColorBrandGrey900"), value));
    EXPECT_TRUE(FindIdentToInt(ColorType())(QStringLiteral("clRed"), value));
    // without an earlier look-up the brand routine alone knows only its table
    UnregisterColorBrand(); // one too many changes nothing
    EXPECT_TRUE(FindIdentToInt(ColorType())(QStringLiteral("clRed"), value));
}

TEST(ColourConversions, HexDarkerAndSaturated)
{
    EXPECT_EQ(CouleurEnHexa(clRed), "#ff0000");
    // The button face depends on the system's colours, so the expected text is built from the
    // current value and not from a fixed one.
    const auto face = std::uint32_t(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(CouleurEnHexa(clBtnFace),
              QString::asprintf("#%.2x%.2x%.2x", GetRValue(face), GetGValue(face), GetBValue(face)));

    struct Row {
        TColor color;
        int percent;
        TColor expected;
    };
    // The percentage is taken off each channel separately: at 50, (100, 200, 50) loses (50, 100,
    // 25). The rounding applies to the part removed, so 15 at 10 percent loses 2 and gives 13.
    // clNone is 0x1FFFFFFF, whose low three bytes are white.
    const Row darker[] = {
        {clWhite, 10, TColor(0xE5E5E5)},      // 255 - 25.5 -> 26 (half away from zero)
        {RGB(5, 15, 25), 10, RGB(4, 13, 22)}, // 0.5 -> 1, 1.5 -> 2, 2.5 -> 3
        {RGB(100, 200, 50), 0, RGB(100, 200, 50)},
        {RGB(100, 200, 50), 100, clBlack},
        {RGB(100, 200, 50), 50, RGB(50, 100, 25)},
        {clNone, 0, clWhite}, // the marker byte goes
    };
    for (const Row &r : darker) {
        SCOPED_TRACE(QString::number(r.color, 16).toStdString());
        EXPECT_EQ(AssombrirCouleur(r.color, r.percent), r.expected);
    }
    // Even with nothing to darken, a system colour comes back as its actual RGB value.
    EXPECT_EQ(AssombrirCouleur(clBtnFace, 0), TColor(GetSysColor(COLOR_BTNFACE)));

    // Greys must pass unchanged because the weights of a row add up to 1, for example 1.6914 -
    // 0.6094 - 0.082 = 1.
    for (int grey : {0, 1, 77, 128, 200, 255})
        EXPECT_EQ(SaturerCouleur(RGB(grey, grey, grey)), RGB(grey, grey, grey)) << grey;
    // 1.6914 x 200 - 0.6094 x 100 - 0.082 x 50 = 273.2: clamped; blue row negative: 0
    EXPECT_EQ(SaturerCouleur(RGB(200, 100, 50)), RGB(255, 73, 0));
    // -0.3086 x 255 + 1.3906 x 255 - 0.082 x 255 = 255.0 for green
    EXPECT_EQ(SaturerCouleur(clLime), RGB(0, 255, 0));
}

TEST(ControlRectangles, ProportionalAndIconRectangles)
{
    struct Row {
        TRect rect;
        int margin;
        double ratio;
        TRect expected;
    };
    // The ratio is height over width, and the largest such rectangle is centred inside the
    // margins. In the first row the margins leave 90 x 40, so the square has side 40 and starts at
    // 5 + (90 - 40) / 2 = 30. In the third, a width of 100 at 0.5 gives a height of 50, starting
    // at 10 + 25 = 35.
    const Row rows[] = {
        {Rect(0, 0, 100, 50), 5, 1.0, Rect(30, 5, 70, 45)},
        {Rect(0, 0, 50, 100), 5, 1.0, Rect(5, 30, 45, 70)},
        {Rect(10, 10, 110, 110), 0, 0.5, Rect(10, 35, 110, 85)},
        {Rect(0, 0, 8, 8), 5, 1.0, Rect(5, 5, 5, 5)}, // nothing left inside the margins
        {Rect(0, 0, 10, 100), 0, 0.25, Rect(0, 49, 10, 51)}, // 2.5 rounds to even: 2
    };
    for (const Row &r : rows)
        EXPECT_EQ(CalculerRectProportionnel(r.rect, r.margin, r.ratio), r.expected);

    TPicture none;
    // With no picture there is no aspect ratio to apply, so the rectangle comes back untouched,
    // margin included.
    EXPECT_EQ(CalculerRectImage(Rect(1, 2, 3, 4), 1, none), Rect(1, 2, 3, 4));

    // Both calls shrink this rectangle in place, so their order matters: the second works on what
    // the first left. The top is (31 - 16) / 2 = 7, rounded down, and the text then starts at 10 +
    // 16 + 4 = 30.
    TRect text = Rect(10, 0, 110, 31);
    EXPECT_EQ(ExtraireRectIconeGauche(text, 16, 16, 4), Rect(10, 7, 26, 23));
    EXPECT_EQ(text, Rect(30, 0, 110, 31));
    // The unequal sizes show the argument order, height before width: the icon is 20 wide and 16
    // high. It starts at 110 - 20 = 90, and the gap of 2 ends the text at 88.
    EXPECT_EQ(ExtraireRectIconeDroite(text, 16, 20, 2), Rect(90, 7, 110, 23));
    EXPECT_EQ(text, Rect(30, 0, 88, 31));
    // Right and bottom edges turn into a width and a height: 11 - 1 = 10 and 22 - 2 = 20.
    const TGPRectF f = RectEnGPRectF(Rect(1, 2, 11, 22));
    EXPECT_EQ(f.X, 1.0f);
    EXPECT_EQ(f.Y, 2.0f);
    EXPECT_EQ(f.Width, 10.0f);
    EXPECT_EQ(f.Height, 20.0f);
}

namespace {

// A square of the default ink on the left, a fixed red on the right.
const QString kIcon = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#212121\"/>"
    "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");

} // namespace

TEST(SvgGlyphs, DefaultInkRecolouredOtherColoursKept)
{
    TSvgImageList list;
    list.Add(kIcon, QStringLiteral("icone"));
    struct Row {
        TColor color;
        bool disabled;
        QRgb left;
        QRgb right;
    };
    // Without a colour the default ink becomes #2C333B, the same as ColorBrandGrey900. Disabling
    // greys the result after recolouring and affects the fixed red as well: 0.11 x 255 gives 28
    // and 0.30 x 255 gives 77.
    const Row rows[] = {
        {clNone, false, qRgb(0x2C, 0x33, 0x3B), qRgb(255, 0, 0)},
        {clDefault, false, qRgb(0x2C, 0x33, 0x3B), qRgb(255, 0, 0)},
        {clBlue, false, qRgb(0, 0, 255), qRgb(255, 0, 0)},
        // grey: 0.30 R + 0.59 G + 0.11 B
        {clBlue, true, qRgb(28, 28, 28), qRgb(77, 77, 77)},
    };
    for (const Row &r : rows) {
        // The icon is drawn at twice its size, so the two squares meet at x = 20 and the samples
        // at 5 and 35 lie well inside each.
        Surface s(40, 20);
        TCanvas canvas(&s.dc);
        // 40 x 20 keeps the 2:1 aspect of the icon
        DessinerGlyphe(canvas, &list, 0, r.color, Rect(0, 0, 40, 20), r.disabled);
        EXPECT_TRUE(controlstest::Near(s.At(5, 10), r.left)) << std::hex << s.At(5, 10);
        EXPECT_TRUE(controlstest::Near(s.At(35, 10), r.right)) << std::hex << s.At(35, 10);
    }

    // aspect kept: a 40 x 40 box shows the 2:1 icon centred vertically, white above it
    Surface square(40, 40);
    TCanvas canvas(&square.dc);
    DessinerGlyphe(canvas, &list, 0, clNone, Rect(0, 0, 40, 40), false);
    // The icon is 20 high in a box of 40 and covers rows 10 to 29, so row 5 must still be white.
    EXPECT_EQ(square.At(5, 5), 0xFFFFFFFFu);
    EXPECT_TRUE(controlstest::Near(square.At(5, 20), qRgb(0x2C, 0x33, 0x3B)));
}

// The two entry points treat a broken document differently: drawing ignores it, while loading into
// a picture throws. A missing target, a missing list or an index out of range makes loading return
// false.
TEST(SvgGlyphs, BadIndexBrokenDocumentAndNoListDrawNothing)
{
    TSvgImageList list;
    list.Add(QStringLiteral("<svg this is not xml"), QStringLiteral("casse"));
    Surface s(20, 20);
    TCanvas canvas(&s.dc);
    DessinerGlyphe(canvas, &list, 0, clRed, Rect(0, 0, 20, 20), false);
    DessinerGlyphe(canvas, &list, 5, clRed, Rect(0, 0, 20, 20), false);
    DessinerGlyphe(canvas, &list, -1, clRed, Rect(0, 0, 20, 20), false);
    DessinerGlyphe(canvas, nullptr, 0, clRed, Rect(0, 0, 20, 20), false);
    EXPECT_EQ(controlstest::InkBox(s.image, 0xFFFFFFFF), QRect());

    TPicture picture;
    EXPECT_FALSE(ChargerImageSVG(nullptr, &list, 0));
    EXPECT_FALSE(ChargerImageSVG(&picture, nullptr, 0));
    // The list holds a single entry here, so 1 is just past the end; the same index succeeds once
    // the second icon is added.
    EXPECT_FALSE(ChargerImageSVG(&picture, &list, 1));
    EXPECT_THROW(ChargerImageSVG(&picture, &list, 0), EInvalidGraphic);
    // Neither the refusals nor the exception may leave a half-loaded picture.
    EXPECT_TRUE(picture.Empty());

    list.Add(kIcon, QStringLiteral("bon"));
    ASSERT_TRUE(ChargerImageSVG(&picture, &list, 1));
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 10);
    EXPECT_EQ(picture.Graphic()->Image().pixel(15, 5), qRgb(255, 0, 0));
}

class ControlDrawing : public controlstest::FormFixture {};

TEST_F(ControlDrawing, CaptionsBackgroundsAndGlyphsOnTheControlCanvas)
{
    auto *panel = Place<TFond>(0, 0, 120, 40);
    panel->Font().SetName(QStringLiteral("DejaVu Sans"));
    panel->Font().SetSize(10);
    panel->Font().SetColor(clBlack);
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFFFFFFFF);
    TMemoryDC dc(&image);
    // Redirects the panel's painting into the image, so its pixels can be read without showing a
    // window.
    panel->Canvas().SetHandle(&dc);

    // an empty text draws nothing, whatever the caption
    panel->SetCaption(QStringLiteral("Légende"));
    DessinerTexteControle(*panel, Rect(0, 0, 120, 40), QString(), false, taLeftJustify, true, tlCenter);
    EXPECT_EQ(controlstest::InkBox(image, 0xFFFFFFFF), QRect());

    DessinerTexteControle(*panel, Rect(0, 0, 120, 40), QStringLiteral("Légende"), false, taRightJustify, true,
                          tlCenter);
    const QRect ink = controlstest::InkBox(image, 0xFFFFFFFF);
    ASSERT_FALSE(ink.isEmpty());
    // The rectangle ends at 120, so the last ink has to fall within its final ten pixels.
    EXPECT_GE(ink.right(), 110); // right-aligned
    EXPECT_GT(ink.top(), 8);     // centred vertically
    EXPECT_LT(ink.bottom(), 32);

    // the fill covers the rectangle in its colour, the border in its own
    image.fill(0xFFFFFFFF);
    DessinerFondControle(*panel, MakeRect(10, 5, 100, 30), clRed, clNone, clNone, clNone, clBlue, 1, rtNone, 0,
                         SmoothingModeNone);
    // The sample is the middle of the filled area, 10 + 100 / 2 and 5 + 30 / 2; the next one lies
    // outside it and must stay white.
    EXPECT_EQ(image.pixel(60, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFFu);

    // a disabled control greys its glyph
    TSvgImageList list;
    list.Add(kIcon);
    image.fill(0xFFFFFFFF);
    // The drawing call takes no disabled flag, so the grey has to come from the control's own
    // state.
    panel->SetEnabled(false);
    DessinerGlypheImageList(*panel, &list, 0, clBlue, Rect(0, 0, 40, 20));
    EXPECT_TRUE(controlstest::Near(image.pixel(5, 10), qRgb(28, 28, 28)));
    // The device context is a local, so the canvas must let go of it before it is destroyed at the
    // end of the test.
    panel->Canvas().SetHandle(nullptr);
}
