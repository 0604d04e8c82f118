/*
 * Exercises TZoneTexte on a test form and checks what can be seen from outside: captions, bounds,
 * window styles and the pixels of a screenshot. Zones come from the fixture's Zone(), or from
 * Place() when a test needs the inherited font. A test sets properties, then reads the result
 * back, either directly or from the image that Shot() returns. The order of the setters matters in
 * the auto-size, scaling and enabling tests, because each checks what a later change does to an
 * earlier state.
 */
#include "controls/Outils.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// Gives zones an explicit colour and font, so that measurements and pixel checks do not depend on
// what the form hands down.
class ZoneTexteTest : public FormFixture {
protected:
    TZoneTexte *Zone(int left, int top, int width, int height)
    {
        auto *z = Place<TZoneTexte>(left, top, width, height);
        z->SetColor(clWhite);
        z->Font().SetColor(clBlack);
        z->Font().SetName(QStringLiteral("DejaVu Sans"));
        z->Font().SetSize(10);
        return z;
    }
    // A member, so the French settings outlive the TearDown() and SetUp() that one test calls
    // halfway through.
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
};

} // namespace

TEST_F(ZoneTexteTest, NumbersReadAndWrittenThroughTheFrenchSettings)
{
    auto *z = Zone(0, 0, 100, 20);
    const QChar nbsp(0x00A0);
    // currencyRaw counts ten-thousandths: 1234,50 is 12345000. A caption with a fraction reads as
    // integer 0 instead of being rounded, and unreadable or empty text gives 0 in the three
    // readings.
    struct Row {
        QString caption;
        std::int64_t currencyRaw;
        double asFloat;
        int asInteger;
    } rows[] = {
        {QStringLiteral("1") + nbsp + QStringLiteral("234,50"), 12345000, 1234.5, 0},
        {QStringLiteral("12") + nbsp + QStringLiteral("345"), 123450000, 12345, 12345},
        {QStringLiteral("-7"), -70000, -7, -7},
        {QStringLiteral("abc"), 0, 0, 0},
        {QString(), 0, 0, 0},
    };
    for (const Row &r : rows) {
        z->SetCaption(r.caption);
        EXPECT_EQ(z->AsCurrency().Raw, r.currencyRaw) << r.caption.toStdString();
        EXPECT_DOUBLE_EQ(z->AsFloat(), r.asFloat) << r.caption.toStdString();
        EXPECT_EQ(z->AsInteger(), r.asInteger) << r.caption.toStdString();
    }

    z->SetFormatValue(QStringLiteral(",0"));
    // The format has no decimals, so 1234567.6 rounds up to 1 234 568, grouped by no-break spaces.
    z->SetAsCurrency(rtl::Currency::FromDouble(1234567.6));
    EXPECT_EQ(z->Caption(), QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("568"));
    // From here a positive value gets a plus, a negative one keeps its minus and zero stays bare.
    z->SetSign(true);
    z->SetAsInteger(5);
    EXPECT_EQ(z->Caption(), QStringLiteral("+5"));
    z->SetAsInteger(0);
    EXPECT_EQ(z->Caption(), QStringLiteral("0"));
    z->SetAsInteger(-5);
    EXPECT_EQ(z->Caption(), QStringLiteral("-5"));
    // The plus is combined with the rounding of the format: 2.4 becomes +2.
    z->SetAsFloat(2.4);
    EXPECT_EQ(z->Caption(), QStringLiteral("+2"));
    z->SetAsCurrency(rtl::Currency{});
    EXPECT_EQ(z->Caption(), QStringLiteral("0"));
}

TEST_F(ZoneTexteTest, AutoSizeKeepsTheRightEdgeOnlyWhenRightAligned)
{
    struct Row {
        TAlignment alignment;
        bool keepsRight;
    } rows[] = {{taRightJustify, true}, {taLeftJustify, false}, {taCenter, false}};
    for (const Row &r : rows) {
        auto *z = Zone(50, 10, 100, 20);
        z->SetAlignment(r.alignment);
        z->SetBorderWidth(3);
        z->SetAutoSize(true);
        z->SetCaption(QStringLiteral("Court"));
        // The edges are read after the short caption has already resized the zone, so what follows
        // measures just the growth caused by the longer one.
        const int right = z->Left() + z->Width();
        const int left = z->Left();
        z->SetCaption(QStringLiteral("Un texte nettement plus long"));
        if (r.keepsRight)
            EXPECT_EQ(z->Left() + z->Width(), right);
        else
            EXPECT_EQ(z->Left(), left);
        EXPECT_EQ(z->Top(), 10);
        delete z;
    }
    // an empty caption: the insets, the extra pixel and the empty measurement's height
    auto *empty = Zone(0, 0, 100, 20);
    empty->SetBorderWidth(4);
    empty->SetAutoSize(true);
    empty->SetCaption(QString());
    // 2 * 4 + 1 = 9: an empty text adds no width of its own.
    EXPECT_EQ(empty->Width(), 2 * 4 + 1);
}

TEST_F(ZoneTexteTest, PaintsAlignedTextInsideTheInsetAt96And144)
{
    for (const int dpi : {96, 144}) {
        // The second pass needs a fresh unscaled form. The framework's own TearDown() at the end
        // then pairs with this SetUp().
        if (dpi == 144) {
            TearDown();
            SetUp();
        }
        TZoneTexte *zones[3];
        const TAlignment alignments[3] = {taLeftJustify, taCenter, taRightJustify};
        for (int i = 0; i < 3; ++i) {
            zones[i] = Zone(0, i * 40, 200, 40);
            zones[i]->SetColor(RGB(255, 255, 0));
            zones[i]->SetAlignment(alignments[i]);
            zones[i]->SetBorderWidth(5);
            zones[i]->SetCaption(QStringLiteral("Texte"));
        }
        // Scaling comes after the zones are laid out, so the 200 pixels set above must become 200
        // * 144 / 96 = 300.
        if (dpi == 144)
            ScaleTo144();
        const QImage img = Shot();
        const QRgb yellow = qRgb(255, 255, 0);
        const int k = dpi == 144 ? 2 : 1;
        EXPECT_EQ(zones[0]->Width(), 200 * dpi / 96);
        // 10 points are 10 * 96 / 72 = 13 pixels, or 20 at 144 dpi; the negative sign means
        // character height, without the internal leading.
        EXPECT_EQ(zones[0]->Font().Height(), dpi == 144 ? -20 : -13);
        for (int i = 0; i < 3; ++i) {
            // Right and Bottom lie one past the last pixel while QRect's right() and bottom() are
            // the last pixel itself, hence the - 1 in the margins below.
            const TRect b = zones[i]->BoundsRect();
            EXPECT_EQ(img.pixel(b.Left, b.Top), yellow) << dpi;
            const QRect ink = InkBox(img, yellow, b.toQRect());
            ASSERT_FALSE(ink.isNull()) << dpi;
            // The accepted margin runs from 6 to 8 pixels at 96 dpi and from 6 to 10 at 144, which
            // leaves room for the glyph's own side bearing.
            const int inset = 5 + 1; // the border width, then one pixel at each side
            switch (alignments[i]) {
            case taLeftJustify: EXPECT_LE(ink.left() - b.Left, inset + 2 * k) << dpi; EXPECT_GE(ink.left() - b.Left, inset); break;
            case taRightJustify: EXPECT_LE(b.Right - 1 - ink.right(), inset + 2 * k) << dpi; EXPECT_GE(b.Right - 1 - ink.right(), inset); break;
            default: EXPECT_LE(std::abs((ink.left() - b.Left) - (b.Right - 1 - ink.right())), 2 * k) << dpi;
            }
            // vertically centred
            EXPECT_LE(std::abs((ink.top() - b.Top) - (b.Bottom - 1 - ink.bottom())), 3 * k) << dpi;
        }
    }
}

TEST_F(ZoneTexteTest, WrappedTextIsCentredAsABlockAndTransparentLeavesTheParent)
{
    auto *z = Zone(0, 0, 200, 120);
    z->SetColor(RGB(255, 255, 0));
    z->SetWordWrap(true);
    z->SetAlignment(taLeftJustify);
    z->SetLayout(tlTop);
    z->SetCaption(QStringLiteral("un deux trois quatre cinq six sept huit neuf dix onze"));
    const QImage img = Shot();
    const QRect ink = InkBox(img, qRgb(255, 255, 0), QRect(0, 0, 200, 120));
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.height(), 20) << "several lines";
    EXPECT_GT(ink.top(), 20) << "centred down, whatever Layout says";
    // 119 is the last row of the zone, so this compares the blank rows above the block with those
    // below it.
    EXPECT_LE(std::abs(ink.top() - (119 - ink.bottom())), 4);

    z->SetTransparent(true);
    const QImage clear = Shot();
    // This corner lies above the text, which starts below row 20, so the pixel shows background
    // and not ink.
    EXPECT_EQ(clear.pixel(2, 2), qRgb(255, 255, 255)) << "the form under it shows";
}

TEST_F(ZoneTexteTest, DisablingGreysTheFontAndEnablingRestoresTheColourSavedThen)
{
    // Placed without Zone(), which sets a font of its own and would end the inheritance tested
    // here.
    auto *inherits = Place<TZoneTexte>(0, 60, 100, 20);
    EXPECT_TRUE(inherits->ParentFont());
    inherits->SetEnabled(false);
    EXPECT_FALSE(inherits->ParentFont()) << "the grey colour is the zone's own font from then on, as the VCL does";

    auto *z = Zone(0, 0, 100, 20);
    z->Font().SetColor(clRed);
    z->SetEnabled(false);
    EXPECT_EQ(z->Font().Color(), clGray);
    // Blue, set while the zone is disabled, is dropped: enabling brings back the red saved at the
    // moment of disabling.
    z->Font().SetColor(clBlue);
    z->SetEnabled(true);
    EXPECT_EQ(z->Font().Color(), clRed);
    // never disabled before: the window text colour
    auto *fresh = Zone(0, 30, 100, 20);
    fresh->Font().SetColor(clGreen);
    // Sends the notification without changing Enabled, so the zone takes the enabling path with no
    // saved colour, and green is replaced.
    fresh->Perform(CM_ENABLEDCHANGED);
    EXPECT_EQ(fresh->Font().Color(), clWindowText);
}

TEST_F(ZoneTexteTest, SingleBorderGivesAClientEdgeWithCtl3DAndABorderWithout)
{
    auto *z = Zone(0, 0, 100, 30);
    z->SetBorderStyle(bsSingleBorder);
    // The window must exist before its creation parameters are read. The later Ctl3D change has to
    // show in them without a second call.
    z->HandleNeeded();
    EXPECT_TRUE(z->Params().ExStyle & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(z->Params().Style & WS_BORDER);
    EXPECT_TRUE(z->Params().ExStyle & WS_EX_COMPOSITED);
    z->SetCtl3D(false);
    EXPECT_TRUE(z->Params().Style & WS_BORDER);
    EXPECT_FALSE(z->Params().ExStyle & WS_EX_CLIENTEDGE);
}
