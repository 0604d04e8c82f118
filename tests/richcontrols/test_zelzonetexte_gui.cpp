// The styled text zone: its preset looks and the style lock, its painting (pill, border,
// text margins, image zones) by sampled pixels at 96 and 144 DPI, the image-zone clicks
// through the real mouse, its auto size and its form file.
#include "controls/ValeursControles.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/WindowSystem.h"
#include "richcontrols/Didar.ZELZoneTexte.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// The form's colour, which shows outside the rounded shape.
constexpr TColor kFormColour = TColor(0xC8C8C8);

// A square glyph in the default ink, which the zone recolours with its fill colours.
const QString kSquare = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                                       "viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\" fill=\"#212121\"/></svg>");

// Adds to the shared form fixture what the zone tests need: the registered class, a form colour
// that can be told from the zone's own fills, and helpers to place a captioned zone and to sample
// one of its pixels.
class ZELZoneTexteTest : public FormFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the form coloured below has to exist by then.
        FormFixture::SetUp();
        RegisterZELZoneTexteClasses();
        form->SetColor(kFormColour);
    }
    TZELZoneTexte *Zone(int left, int top, int width, int height, const QString &caption)
    {
        auto *z = Place<TZELZoneTexte>(left, top, width, height);
        z->SetCaption(caption);
        return z;
    }
    // Coordinates are relative to the control and shifted by its position, which fits controls
    // placed directly on the form. Each call takes a new picture, so a change made between two
    // calls is seen; a scan over many pixels should take one Shot and read from that.
    QRgb At(TControl *c, int x, int y) { return Shot().pixel(c->Left() + x, c->Top() + y); }
};

} // namespace

// Covers two constructions: a zone placed on the running form, and one owned by a form in design
// mode, which starts with its own font and colours.
TEST_F(ZELZoneTexteTest, ANewZoneHasItsDefaultsAndTheDesignerItsFont)
{
    auto *z = Place<TZELZoneTexte>(0, 0, 185, 41);
    EXPECT_EQ(z->Rounding(), 12);
    EXPECT_EQ(z->Style(), sztCustom);
    EXPECT_EQ(z->StyleType(), stztOutlined);
    EXPECT_TRUE(z->StyleLocked());
    EXPECT_EQ(z->ImageWidth(), 16);
    EXPECT_EQ(z->ImageHeight(), 16);
    EXPECT_EQ(z->ImageMarginBorder(), 4);
    EXPECT_EQ(z->ImageMarginText(), 4);
    EXPECT_EQ(z->ImageLeftIndex(), -1);
    EXPECT_EQ(z->ImageRightIndex(), -1);
    EXPECT_EQ(z->BorderSpacing(), -1);
    EXPECT_EQ(z->BorderStyle(), bsSingleBorder);
    // The zone has its own BorderStyle for the rounded border, which hides the inherited one. The
    // qualified call reaches the inherited property, which must stay at none or a rectangular
    // window border would appear as well.
    EXPECT_EQ(z->TZoneTexte::BorderStyle(), bsNoBorder) << "no window border";
    EXPECT_EQ(z->TZoneTexte::BorderWidth(), 1);
    EXPECT_FALSE(z->AutoSize());
    EXPECT_EQ(z->Alignment(), taCenter);
    // The rectangles are worked out by painting, so they are empty on a zone that has not reserved
    // any image space or been painted.
    EXPECT_TRUE(z->ImageLeftRect().IsEmpty() && z->ImageRightRect().IsEmpty());

    auto *designed = new TForm();
    // The design flag must be set before the zone is constructed, because the font and colours
    // checked below are read straight after construction.
    designed->SetDesigning(true);
    auto *d = new TZELZoneTexte(designed);
    EXPECT_EQ(d->Font().Name(), QStringLiteral("Segoe UI"));
    // In the VCL a negative font height gives the height of the characters in pixels, without the
    // internal leading.
    EXPECT_EQ(d->Font().Height(), -14);
    EXPECT_EQ(d->CustomCouleurTexte(), clWindowText);
    EXPECT_EQ(d->CustomCouleurBordure(), clWindowText);
    delete designed;
}

// Runs eleven looks in three variants, 33 fresh zones in all, and then checks that the custom
// style leaves a zone alone.
TEST_F(ZELZoneTexteTest, EveryPresetLookInEveryVariant)
{
    struct Look {
        TStyleZoneTexte style;
        // The index expected on the left image. The tags have none, shown by -1.
        int image;
        // A TColor keeps red in its lowest byte and blue in its third. 16774627 is hexadecimal
        // FFF5E3, so red is E3, green F5 and blue FF: a pale blue.
        TColor color, border, fill, text;
    } looks[] = {
        {sztNotificationInfo, 3, TColor(16774627), TColor(16765096), TColor(16684099), TColor(3879724)},
        {sztNotificationWarning, 97, TColor(14545151), TColor(9292799), TColor(2133998), TColor(3879724)},
        {sztNotificationAlert, 125, TColor(15263231), TColor(9475831), TColor(2437337), TColor(3879724)},
        {sztNotificationSuccess, 0, TColor(14547933), TColor(11529133), TColor(4624425), TColor(3879724)},
        {sztTagDefault, -1, TColor(14474202), TColor(10131348), TColor(10131348), TColor(7762026)},
        {sztTagInfo, -1, TColor(16774627), TColor(16684099), TColor(16684099), TColor(13923112)},
        {sztTagWarning, -1, TColor(14545151), TColor(5025023), TColor(5025023), TColor(22432)},
        {sztTagError, -1, TColor(15263231), TColor(2437337), TColor(2437337), TColor(1252788)},
        {sztTagSuccess, -1, TColor(14547933), TColor(6340174), TColor(6340174), TColor(3437595)},
        {sztTagNew, -1, TColor(15791840), TColor(8232704), TColor(8232704), TColor(5072128)},
        {sztTagAI, -1, TColor(16771060), TColor(16719001), TColor(16719001), TColor(12132981)},
    };
    for (const Look &l : looks)
        for (const TStyleTypeZoneTexte type : {stztOutlined, stztLight, stztFilled}) {
            auto *z = Place<TZELZoneTexte>(0, 0, 100, 30);
            // Rounding and border are given values before the style is set, to show which looks
            // replace them: a notification must leave the 7 and the missing border as they are,
            // while a tag sets its own.
            z->SetRounding(7);
            z->SetBorderStyle(bsNoBorder);
            z->SetStyleType(type);
            z->SetStyle(l.style);
            // This relies on the order of the enumeration, in which the tags follow the
            // notifications. A style inserted on the wrong side of sztTagDefault would be held to
            // the wrong expectations.
            const bool tag = l.style >= sztTagDefault;
            const std::string what = std::to_string(l.style) + "/" + std::to_string(type);
            EXPECT_EQ(z->ImageLeftIndex(), l.image) << what;
            EXPECT_EQ(z->CustomCouleurBordure(), l.border) << what;
            EXPECT_EQ(z->CustomCouleurImageLeftFill(), l.fill) << what;
            EXPECT_EQ(z->CustomCouleurTexte(), l.text) << what;
            EXPECT_EQ(z->Font().Color(), l.text) << what;
            // Only an outlined tag gives up its tint for white. The error tag is clWhite when
            // outlined and 15263231 when light or filled; a notification keeps its tint in the
            // three variants.
            EXPECT_EQ(z->Color(), tag && type == stztOutlined ? clWhite : l.color) << what;
            EXPECT_EQ(z->Rounding(), tag ? -1 : 7) << what;
            // Outlined and filled tags bring a border and the light one has none. For a
            // notification the expected value is the bsNoBorder set above, left untouched.
            EXPECT_EQ(z->BorderStyle(), tag && type != stztLight ? bsSingleBorder : bsNoBorder) << what;
            EXPECT_TRUE(z->StyleLocked()) << what;
            delete z;
        }
    // the custom style changes nothing
    auto *z = Place<TZELZoneTexte>(0, 0, 100, 30);
    // Red and the default rounding of 12 serve as markers: a look applied by mistake would
    // overwrite at least one of them.
    z->SetColor(clRed);
    z->ApplyStyle(sztCustom, stztFilled);
    EXPECT_EQ(z->Color(), clRed);
    EXPECT_EQ(z->Rounding(), 12);
}

// Goes through the lock's states in order: locked, where some setters have no effect, then
// unlocked, then locked again. The custom style is tried last, on a zone of its own.
TEST_F(ZELZoneTexteTest, TheStyleLockHoldsTheStylesSettingsOnly)
{
    auto *z = Place<TZELZoneTexte>(0, 0, 120, 30);
    z->SetStyle(sztNotificationInfo);
    // While locked, the border colour, the left image and its fill belong to the style. Their
    // setters return without effect, and the values read below are still those of the information
    // look.
    z->SetCustomCouleurBordure(clRed);
    z->SetImageLeftIndex(5);
    z->SetCustomCouleurImageLeftFill(clRed);
    EXPECT_EQ(z->CustomCouleurBordure(), TColor(16765096));
    EXPECT_EQ(z->ImageLeftIndex(), 3);
    EXPECT_EQ(z->CustomCouleurImageLeftFill(), TColor(16684099));
    // The text colour and the right-hand image stay free under the lock, even though the style
    // gave the text its colour to begin with.
    z->SetCustomCouleurTexte(clRed);
    z->SetImageRightIndex(4);
    z->SetCustomCouleurImageRightFill(clRed);
    EXPECT_EQ(z->CustomCouleurTexte(), clRed);
    EXPECT_EQ(z->ImageRightIndex(), 4);
    EXPECT_EQ(z->CustomCouleurImageRightFill(), clRed);

    z->SetStyleLocked(false);
    z->SetCustomCouleurBordure(clRed);
    z->SetImageLeftIndex(5);
    EXPECT_EQ(z->CustomCouleurBordure(), clRed);
    EXPECT_EQ(z->ImageLeftIndex(), 5);
    // locking again puts the style's look back
    z->SetStyleLocked(true);
    EXPECT_EQ(z->CustomCouleurBordure(), TColor(16765096));
    EXPECT_EQ(z->ImageLeftIndex(), 3);
    // Locking applies the whole look again, so even the red text colour, which had been accepted
    // while the lock was on, gives way to the style's own.
    EXPECT_EQ(z->CustomCouleurTexte(), TColor(3879724));

    // the custom style holds nothing, and locking it keeps the lock set
    auto *c = Place<TZELZoneTexte>(0, 40, 120, 30);
    c->SetStyleLocked(false);
    c->SetStyleLocked(true);
    EXPECT_TRUE(c->StyleLocked());
    c->SetCustomCouleurBordure(clRed);
    EXPECT_EQ(c->CustomCouleurBordure(), clRed);
}

// Samples single pixels at places where the shape, the border and the fill must differ, first for
// the outlined tag, then for the light one, then for a square custom zone.
TEST_F(ZELZoneTexteTest, AnErrorTagIsAWhitePillWithARedBorderAndLightDropsTheBorder)
{
    auto *z = Zone(10, 10, 120, 30, QStringLiteral("Erreur"));
    z->SetStyle(sztTagError);
    // The zone is 30 high, so this is 15, which is also the radius of the half-height corners. The
    // rounded ends therefore take up the first and last 15 columns.
    const int mid = z->Height() / 2;
    // outside the half-height corners the parent shows; the left end is the red border
    EXPECT_TRUE(Near(At(z, 0, 0), Px(kFormColour), 2));
    // The point (118, 1) lies inside the bounding box but about 19 pixels from the centre of the
    // right-hand arc, beyond the radius of 15, so the form must show there.
    EXPECT_TRUE(Near(At(z, z->Width() - 2, 1), Px(kFormColour), 2));
    // the anti-aliased border line shares its red between the two outer rows and columns
    const auto red = [](QRgb c) { return qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60; };
    for (const QPoint p : {QPoint(z->Width() / 2, 0), QPoint(z->Width() / 2, 1), QPoint(0, mid), QPoint(1, mid),
                           QPoint(z->Width() / 2, z->Height() - 2)})
        EXPECT_TRUE(red(At(z, p.x(), p.y()))) << p.x() << "," << p.y() << " " << std::hex << At(z, p.x(), p.y());
    EXPECT_TRUE(Near(At(z, mid, 3), qRgb(255, 255, 255), 2)) << "a white fill";
    // This is x 7 at mid height, which would fall inside a left image starting at 4 and 16 wide,
    // so white there means that no image was drawn.
    EXPECT_TRUE(Near(At(z, mid / 2, mid), qRgb(255, 255, 255), 2)) << "no left image";
    // One picture serves the whole scan. The tolerance of 12 keeps the text's (180, 29, 19) apart
    // from the border's (217, 48, 37), and the loops leave out the rounded ends and the outer four
    // rows.
    const QImage shot = Shot();
    int text = 0;
    for (int x = mid; x < z->Width() - mid; ++x)
        for (int y = 4; y < z->Height() - 4; ++y)
            text += Near(shot.pixel(z->Left() + x, z->Top() + y), Px(TColor(1252788)), 12) ? 1 : 0;
    EXPECT_GT(text, 10) << "the dark red text";

    // Changing the variant alone must apply the current style again at once, without another
    // SetStyle.
    z->SetStyleType(stztLight);
    EXPECT_TRUE(Near(At(z, z->Width() / 2, 1), Px(TColor(15263231)), 6)) << "no border";
    EXPECT_TRUE(Near(At(z, 1, mid), Px(TColor(15263231)), 6)) << "the pale red fill up to the edge "
                                                               << std::hex << At(z, 1, mid);
    EXPECT_TRUE(Near(At(z, mid, 3), Px(TColor(15263231)), 2));
    // The centre of pixel (3, 3) is about 16.3 from the arc's centre at (15, 15), just outside the
    // radius of 15. A fill with smaller corners than the border would spill into it.
    EXPECT_TRUE(Near(At(z, 3, 3), Px(kFormColour), 4)) << "still a pill, the fill as round as the border "
                                                      << std::hex << At(z, 3, 3);

    // a fixed rounding leaves the corner pixel inside the shape
    z->SetStyle(sztCustom);
    // The custom style brings no look of its own, so the rounding and the fill have to be given
    // here. With a rounding of 0 the pixel at (1, 1) belongs to the fill.
    z->SetRounding(0);
    z->SetColor(clYellow);
    EXPECT_TRUE(Near(At(z, 1, 1), Px(clYellow), 2));
}

// Where the caption starts: after the border margin, the reserved zone and the text
// margin; compared with the same zone whose margins are 0, whose text starts at the
// narrowed client rectangle.
TEST_F(ZELZoneTexteTest, TextMarginsPerAlignmentZonesAndScale)
{
    const QString caption = QStringLiteral("Montant");
    struct Row {
        int dpi;
        TAlignment alignment;
        bool leftZone, rightZone;
        int rounding, spacing;
        TBorderStyle border;
        // A spacing of -1 derives the text margin from the rounding: 12 plus the border's 1 gives
        // 13, and a rounding of 2 is raised to 4 and gives 5. With a reserved zone the rounding no
        // longer counts: 16 plus 4 gives 20. Right-aligned rows are negative because the text
        // moves left.
        int shift; // from the text's place with margins of 0 and no zone
    } rows[] = {
        {96, taLeftJustify, false, false, 12, -1, bsSingleBorder, 13},
        {96, taLeftJustify, false, false, 12, 0, bsSingleBorder, 0},
        {96, taLeftJustify, false, false, 2, -1, bsSingleBorder, 5},   // at least 4 besides the border
        {96, taLeftJustify, false, false, 12, -1, bsNoBorder, 12},     // no border, no border width
        {96, taLeftJustify, true, false, 12, -1, bsSingleBorder, 20},  // the 16-pixel zone and its 4
        {96, taLeftJustify, true, false, 12, 3, bsSingleBorder, 19},   // the spacing replaces the text margin
        {144, taLeftJustify, false, false, 12, -1, bsSingleBorder, 13}, // the rounding is not scaled
        {144, taLeftJustify, true, false, 12, -1, bsSingleBorder, 30},  // 24 and 6
        {96, taRightJustify, false, false, 12, -1, bsSingleBorder, -13},
        {96, taRightJustify, false, false, 3, -1, bsSingleBorder, -7},  // at least 6 at the right
        {96, taRightJustify, false, true, 12, -1, bsSingleBorder, -20},
    };
    for (const Row &row : rows) {
        // The provider is installed before the zones are made, so they are built and painted at
        // the row's scale. It lives on the stack, so it has to be taken out again before the round
        // ends.
        zeltest::FixedDpi provider(row.dpi);
        Screen().SetDpiProvider(&provider);
        // The image margin of 4 follows the scale: 4 at 96 DPI and 6 at 144.
        const int marginBorder = MulDiv(4, row.dpi, 96);
        // Both zones share their left edge, size and caption and differ only in height on the
        // form, so the difference between their first inked columns is purely the effect of the
        // margins.
        auto *ref = Zone(10, 10, 200, 30, caption);
        auto *z = Zone(10, 50, 200, 30, caption);
        for (TZELZoneTexte *each : {ref, z}) {
            each->SetCustomCouleurTexte(clBlack);
            each->SetColor(clWhite);
            each->SetAlignment(row.alignment);
        }
        // A spacing of 0 with no reserved zone puts the reference text right at the edge of the
        // narrowed client rectangle, the point from which the shifts are counted.
        ref->SetBorderSpacing(0);
        z->SetRounding(row.rounding);
        z->SetBorderSpacing(row.spacing);
        z->SetBorderStyle(row.border);
        z->SetConserverZoneImageLeft(row.leftZone);
        z->SetConserverZoneImageRight(row.rightZone);
        const std::string what = std::to_string(row.dpi) + " " + std::to_string(row.alignment) + " " +
                                 std::to_string(row.leftZone) + std::to_string(row.rightZone) + " " +
                                 std::to_string(row.rounding) + " " + std::to_string(row.spacing);
        // the border is drawn in black too: only the rows inside it count
        const auto inkLeft = [&](TControl *c) {
            const QImage img = Shot();
            for (int x = 2; x < c->Width() - 2; ++x)
                for (int y = 8; y < c->Height() - 8; ++y)
                    if (Near(img.pixel(c->Left() + x, c->Top() + y), qRgb(0, 0, 0), 120))
                        return x;
            return -1;
        };
        const int refLeft = inkLeft(ref);
        // This also catches a picture without text, since -1 is below the margin and would
        // otherwise make the shift meaningless.
        ASSERT_GE(refLeft, marginBorder) << what;
        // Measuring the left side works for right-aligned text too: the captions are equally wide,
        // so both ends move by the same amount.
        EXPECT_EQ(inkLeft(z) - refLeft, row.shift) << what;
        if (row.leftZone) {
            // The rectangle can be read now because the pictures taken above have painted the
            // zone.
            const TRect zone = z->ImageLeftRect();
            EXPECT_EQ(zone.Left, marginBorder) << what;
            EXPECT_EQ(zone.Width(), MulDiv(16, row.dpi, 96)) << what;
            // The image zone is centred in the height of 30: it starts at 7 when it is 16 high,
            // and at 3 when it is 24 high at 144 DPI.
            EXPECT_EQ(zone.Top, (30 - zone.Height()) / 2) << what;
        }
        if (row.rightZone) {
            EXPECT_EQ(z->ImageRightRect().Right, 200 - marginBorder) << what;
        }
        delete ref;
        delete z;
        Screen().SetDpiProvider(nullptr);
    }
}

// Goes from no reserved space to drawn images, a disabled zone and an index of -1 at both scales,
// then checks what happens when the image list is destroyed.
TEST_F(ZELZoneTexteTest, ImagesAreDrawnInTheirFillColoursInReservedZonesOnly)
{
    auto *images = new TSvgImageList(form);
    // The glyph fills its whole view box, so a pixel near the corner of an image zone must show
    // the fill colour just as its centre does.
    images->Add(kSquare, QStringLiteral("carre"));
    for (const int dpi : {96, 144}) {
        zeltest::FixedDpi provider(dpi);
        Screen().SetDpiProvider(&provider);
        auto *z = Zone(10, 10, 200, 40, QStringLiteral("Note"));
        z->SetColor(clWhite);
        z->SetImages(images);
        z->SetImageLeftIndex(0);
        z->SetImageRightIndex(0);
        z->SetCustomCouleurImageLeftFill(clBlue);
        z->SetCustomCouleurImageRightFill(clGreen);
        // The side is 16 or 24 and the margin 4 or 6, which puts the centre of the left image at x
        // 12 at 96 DPI and x 18 at 144.
        const int side = MulDiv(16, dpi, 96), margin = MulDiv(4, dpi, 96);
        const int cy = 20;
        // The list and both indexes are already set at this point, so white shows that an index
        // alone draws nothing until its zone is reserved.
        EXPECT_TRUE(Near(At(z, margin + side / 2, cy), qRgb(255, 255, 255), 2)) << "no zone, no image " << dpi;
        z->SetConserverZoneImageLeft(true);
        z->SetConserverZoneImageRight(true);
        EXPECT_TRUE(Near(At(z, margin + side / 2, cy), Px(clBlue), 2)) << dpi;
        EXPECT_TRUE(Near(At(z, margin + 1, cy - side / 2 + 1), Px(clBlue), 2)) << "the zone's corner " << dpi;
        EXPECT_TRUE(Near(At(z, 200 - margin - side / 2, cy), Px(clGreen), 2)) << dpi;
        z->SetEnabled(false);
        const QRgb greyed = At(z, margin + side / 2, cy);
        // The fill was pure blue, so three channels within 12 of each other mean the colour was
        // taken out. The check after it rules out the other explanation, that no image was drawn
        // and the white fill shows.
        EXPECT_TRUE(std::abs(qRed(greyed) - qBlue(greyed)) < 12 && std::abs(qGreen(greyed) - qBlue(greyed)) < 12)
            << "greyed when disabled " << std::hex << greyed;
        EXPECT_FALSE(Near(greyed, qRgb(255, 255, 255), 10));
        z->SetEnabled(true);
        // an index of -1 keeps the zone and draws nothing in it
        z->SetStyleLocked(false);
        z->SetImageLeftIndex(-1);
        EXPECT_TRUE(Near(At(z, margin + side / 2, cy), qRgb(255, 255, 255), 2)) << dpi;
        delete z;
        Screen().SetDpiProvider(nullptr);
    }
    // a list that goes is forgotten
    auto *z = Zone(10, 10, 200, 40, QStringLiteral("Note"));
    z->SetImages(images);
    // The zone outlives the list here. It has to clear its pointer when the list is destroyed, or
    // the repaint below would reach for a freed object.
    delete images;
    EXPECT_EQ(z->Images(), nullptr);
    z->Repaint();
}

// Clicks arrive in two ways: by calling Click with a stored input position, which needs no
// painting, and by real mouse events sent to the form's window. The log records the order of the
// events as well as their names.
TEST_F(ZELZoneTexteTest, ClicksInTheImageZonesRaiseTheirOwnEvents)
{
    auto *z = Zone(20, 20, 200, 40, QStringLiteral("Pièce jointe"));
    QStringList log;
    z->OnClick = [&](TControl *) { log << QStringLiteral("click"); };
    z->OnImageLeftClick = [&](TControl *) { log << QStringLiteral("left"); };
    z->OnImageRightClick = [&](TControl *) { log << QStringLiteral("right"); };

    // before the first painting the zones are empty: a click is only a click
    z->SetConserverZoneImageLeft(true);
    // Click takes no position, so it has to rely on the last input. The point (8, 20) would lie in
    // the left zone once that is painted, which makes it a fair test of the empty rectangle.
    SetLastInput(z->ClientToScreen({8, 20}));
    z->Click();
    EXPECT_EQ(log, QStringList{QStringLiteral("click")});
    log.clear();

    z->SetConserverZoneImageRight(true);
    ShowForm();
    // Showing and repainting the form fills in the image rectangles, without which the clicks
    // below would hit no image zone.
    z->Repaint();
    Pump();
    ASSERT_FALSE(z->ImageLeftRect().IsEmpty());
    const auto click = [&](int x) {
        // The mouse event goes to the form's window, so the zone's own coordinates are first
        // turned into the form's. Pumping then lets the click be handled before the log is read.
        const TPoint p = z->ClientToParent({x, 20}, form);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
        Pump();
    };
    // At 96 DPI the left zone spans x 4 to 20 and the right one 180 to 196. So 8 and 192 fall
    // inside, 100 is plain text area and 2 lies in the border margin. OnClick is expected first,
    // the image event after it.
    struct Row {
        int x;
        QStringList expected;
    } rows[] = {
        {8, {QStringLiteral("click"), QStringLiteral("left")}},
        {100, {QStringLiteral("click")}},
        {200 - 8, {QStringLiteral("click"), QStringLiteral("right")}},
        {2, {QStringLiteral("click")}}, // the border margin is no part of the zone
    };
    for (const Row &row : rows) {
        log.clear();
        click(row.x);
        EXPECT_EQ(log, row.expected) << row.x;
    }
    // a zone no longer reserved reports nothing, even where it was painted last
    z->SetConserverZoneImageLeft(false);
    log.clear();
    SetLastInput(z->ClientToScreen({8, 20}));
    z->Click();
    EXPECT_EQ(log, QStringList{QStringLiteral("click")});
}

// A plain text zone with the same caption serves as the measure, so the expected sizes do not
// depend on the fonts installed on the machine.
TEST_F(ZELZoneTexteTest, AutoSizeAddsSevenAndKeepsTwiceTheRoundingHigh)
{
    auto *plain = Place<TZoneTexte>(0, 0, 50, 20);
    // The styled zone has an inherited border width of 1, so the plain one needs the same for the
    // two widths to differ by exactly 7.
    plain->SetBorderWidth(1);
    plain->SetCaption(QStringLiteral("A"));
    plain->SetAutoSize(true);
    auto *z = Zone(0, 40, 50, 20, QStringLiteral("A"));
    z->SetRounding(20);
    z->SetAutoSize(true);
    EXPECT_EQ(z->Width(), plain->Width() + 7);
    // Twice the rounding of 20 gives 40, which is more than the single line of text needs. With a
    // rounding of 2 the minimum is just 4, and the height falls back to the plain zone's.
    EXPECT_EQ(z->Height(), 40);
    // a text or font change measures again from the text, never from the grown width
    z->SetRounding(2);
    z->SetCaption(QStringLiteral("Acompte"));
    plain->SetCaption(QStringLiteral("Acompte"));
    EXPECT_EQ(z->Width(), plain->Width() + 7);
    EXPECT_EQ(z->Height(), plain->Height());
    const int size = z->Font().Size();
    // Three round trips make six font changes. If each one started from the width already grown,
    // the zone would end up 42 pixels too wide instead of back at its first size.
    for (int i = 0; i < 3; ++i) {
        z->Font().SetSize(size + 6);
        z->Font().SetSize(size);
    }
    EXPECT_EQ(z->Width(), plain->Width() + 7);
    z->Font().SetSize(size + 6);
    plain->Font().SetSize(size + 6);
    EXPECT_EQ(z->Width(), plain->Width() + 7) << "a bigger font, measured again";

    // wrapped: the font change takes the 7 off before the text zone measures in the width
    z->SetWordWrap(true);
    const int wrapped = z->Width();
    // The message is sent twice without any real font change. Wrapped text is measured within the
    // current width, so a width that kept its extra 7 would creep up with each message.
    z->Perform(CM_FONTCHANGED);
    z->Perform(CM_FONTCHANGED);
    EXPECT_EQ(z->Width(), wrapped);
}

// Reads a zone whose properties interact: a locked style, a border given after it, a reference to
// a list and an automatic size that depends on the final font and caption.
TEST_F(ZELZoneTexteTest, AFormFileSetsTheLookAndTheRoundedBorder)
{
    auto *root = new TForm();
    auto *images = new TSvgImageList(root);
    // The list is made in code and given a name before the text is read, so that the line Images =
    // Icones finds it among the form's components.
    images->SetName(QStringLiteral("Icones"));
    // The order of the lines matters. A light tag removes the border, and the BorderStyle line
    // further down puts it back; read the other way round, the style would win. The red border
    // colour has no effect because a new zone starts locked.
    ReadFormText(root, QStringLiteral("object Fiche: TForm\n"
                                      "  object Etat: TZELZoneTexte\n"
                                      "    Left = 8\n"
                                      "    Top = 8\n"
                                      "    Width = 90\n"
                                      "    Height = 24\n"
                                      "    Caption = 'Nouveau'\n"
                                      "    AutoSize = True\n"
                                      "    Style = sztTagNew\n"
                                      "    StyleType = stztLight\n"
                                      "    CustomCouleurBordure = clRed\n"
                                      "    CustomCouleurTexte = 5072128\n"
                                      "    BorderStyle = bsSingle\n"
                                      "    BorderSpacing = 2\n"
                                      "    Images = Icones\n"
                                      "    ConserverZoneImageRight = True\n"
                                      "    ImageRightIndex = 0\n"
                                      "  end\n"
                                      "end\n"));
    auto *z = dynamic_cast<TZELZoneTexte *>(root->FindComponent(QStringLiteral("Etat")));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Style(), sztTagNew);
    EXPECT_EQ(z->StyleType(), stztLight);
    EXPECT_EQ(z->CustomCouleurBordure(), TColor(8232704)) << "held by the locked style";
    EXPECT_EQ(z->BorderStyle(), bsSingleBorder) << "the rounded border, read after the style";
    EXPECT_EQ(z->TZoneTexte::BorderStyle(), bsNoBorder);
    EXPECT_EQ(z->BorderSpacing(), 2);
    EXPECT_EQ(z->Images(), images);
    EXPECT_EQ(z->ImageRightIndex(), 0);
    EXPECT_TRUE(z->AutoSize());
    // The comparison zone takes over the font and caption from the zone that was read, and gets
    // its automatic size last, so it is measured once from its final contents.
    auto *plain = new TZoneTexte(root);
    plain->SetFont(z->Font());
    plain->SetBorderWidth(1);
    plain->SetCaption(z->Caption());
    plain->SetAutoSize(true);
    EXPECT_EQ(z->Width(), plain->Width() + 7) << "sized once after loading, not once per property";
    // The list, the zone read from the text and the plain zone belong to this form and go with it.
    delete root;
}

// Writes an amount into the caption, reads it back through the same pair of routines and then
// tries a caption that is no amount.
TEST_F(ZELZoneTexteTest, TheFormsValueRoutinesReadAndWriteItsAmount)
{
    // The separators come from the global format settings. The scoped object sets the French ones
    // for this test and puts the former ones back when it leaves scope.
    const rtl::ScopedFormatSettings french(rtl::TFormatSettings::French());
    auto *z = Zone(0, 0, 120, 30, QStringLiteral("7"));
    ASSERT_TRUE(IsValueKindRegistered(vkZELZoneTexte));
    // In this format the comma asks for thousands grouping and 0.00 for two decimals; neither is
    // printed as it stands, the separators being those of the current settings.
    z->SetFormatValue(QStringLiteral(",0.00"));
    z->SetSign(true);
    // A Currency is a whole number of ten-thousandths, so the raw 12345600 divided by 10000 is the
    // amount. Giving it raw avoids any rounding through a floating-point value.
    EcrireMontantControle(z, rtl::Currency::FromRaw(12345600)); // 1234,56
    // SetSign puts the plus in front of a positive amount. The thousands separator is taken from
    // the settings, so the expectation follows whatever character they define.
    EXPECT_EQ(z->Caption(), QStringLiteral("+1") + rtl::FormatSettings().ThousandSeparator + QStringLiteral("234,56"));
    // Reading has to cope with the plus sign and the separator that writing put in, and must give
    // back exactly the same raw value.
    EXPECT_EQ(LireMontantControle(z), rtl::Currency::FromRaw(12345600));
    z->SetCaption(QStringLiteral("pas un montant"));
    // Text that cannot be read as an amount counts as zero and raises no exception.
    EXPECT_EQ(LireMontantControle(z), rtl::Currency());
}
