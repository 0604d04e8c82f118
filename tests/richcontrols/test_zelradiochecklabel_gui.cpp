// The newer check and radio labels: their vector state pictures per state at 96 and 144
// DPI by sampled pixels, hover through the real mouse, radio behaviour, other kinds left
// to the base loader.
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/Resources.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

constexpr QRgb kTeal = qRgb(0x1B, 0x9C, 0xB2), kRest = qRgb(0xB7, 0xBC, 0xC1), kGreyBorder = qRgb(0x94, 0x97, 0x9A),
               kGreyFill = qRgb(0xEE, 0xED, 0xED), kPale = qRgb(0xCF, 0xD3, 0xD6), kWhite = qRgb(255, 255, 255);

// Each kind has five: unchecked at rest, disabled and hovered, then checked at rest and disabled.
// The spelling varies between Radio and radio, which works because resource names ignore case.
const char *const kTenPictures[] = {"Coche_vide_SVG", "Coche_vide_DIS_SVG", "Coche_vide_HOV_SVG", "Coche_plein_SVG",
                                    "Coche_plein_DIS_SVG", "Radio_off_SVG", "radio_off_DIS_SVG", "radio_off_HOV_SVG",
                                    "Radio_on_SVG", "radio_on_DIS_SVG"};

// What the box shows: its left border at mid-height, its fill just inside, and the mark
// (a point on the check's elbow, or the radio's centre).
struct Box {
    // Sample and the table of expected colours fill these by position, so changing their order
    // would silently swap colours.
    QRgb border, fill, mark;
};

class ZELRadioCheckLabelTest : public FormFixture {
protected:
    Box Sample(TAdvGraphicCheckLabel *label)
    {
        const QImage img = Shot();
        const TRect b = label->BoxRect();
        const int side = b.Width();
        // Left and Top are relative to the parent, so the sampling is right only for a label
        // placed directly on the form, as in the tests that use it.
        const QPoint origin(label->Left() + b.Left, label->Top() + b.Top);
        const bool radio = dynamic_cast<TZELRadioLabel *>(label) != nullptr;
        // Proportions keep the point on the mark at both scales: the check's elbow is at (8, 13)
        // in a box of 20 pixels and at (12, 20) in one of 30. The radio's centre is at (10, 10)
        // and (15, 15).
        const QPoint mark = radio ? QPoint(side / 2, side / 2) : QPoint(side * 43 / 100, side * 68 / 100);
        // The border is read in the box's first column. The fill is read side / 10 further in, 2
        // pixels for a box of 20 and 3 for one of 30, past the border and short of the mark.
        return {img.pixel(origin + QPoint(0, side / 2)), img.pixel(origin + QPoint(side / 10, side / 2)),
                img.pixel(origin + mark)};
    }
};

} // namespace

TEST_F(ZELRadioCheckLabelTest, TheTenPicturesAreVectorDocumentsOfTwentyPixels)
{
    for (const char *name : kTenPictures) {
        // Fatal, because the load below cannot succeed for a name that is absent.
        ASSERT_TRUE(ResourceExists(QString::fromLatin1(name))) << name;
        TPicture picture;
        picture.LoadFromResourceName(QString::fromLatin1(name));
        EXPECT_NE(dynamic_cast<TSvgGraphic *>(picture.Graphic()), nullptr) << name;
        // 20 is the side of the box at 96 DPI. At 144 DPI the tests below expect the same pictures
        // at 20 * 144 / 96 = 30.
        EXPECT_EQ(picture.Width(), 20) << name;
        EXPECT_EQ(picture.Height(), 20) << name;
    }
    EXPECT_TRUE(ResourceExists(QStringLiteral("RADIO_ON_DIS_svg"))) << "names without regard to case";
}

// Each state of both labels, created at 96 and at 144 DPI: the size of the box and the
// colours of its border, fill and mark.
TEST_F(ZELRadioCheckLabelTest, StatePicturesPerStateAt96And144)
{
    // The order matters: the test checks the label when state >= Checked, so the three checked
    // states must stay last.
    enum State { Unchecked, Hover, Disabled, Checked, CheckedHover, CheckedDisabled };
    // In the expected colours a checked check box is filled, with a white mark, while a checked
    // radio is white inside with a coloured dot. Fill and mark together therefore tell the two
    // kinds apart.
    struct Row {
        bool radio;
        State state;
        Box expected;
    } rows[] = {
        {false, Unchecked, {kRest, kWhite, kWhite}},
        {false, Hover, {kTeal, kWhite, kWhite}},
        {false, Disabled, {kGreyBorder, kGreyFill, kGreyFill}},
        {false, Checked, {kTeal, kTeal, kWhite}},
        {false, CheckedHover, {kTeal, kTeal, kWhite}}, // no hover picture when checked
        {false, CheckedDisabled, {kPale, kPale, kWhite}},
        {true, Unchecked, {kRest, kWhite, kWhite}},
        {true, Hover, {kTeal, kWhite, kWhite}},
        {true, Disabled, {kGreyBorder, kGreyFill, kGreyFill}},
        {true, Checked, {kTeal, kWhite, kTeal}},
        {true, CheckedHover, {kTeal, kWhite, kTeal}},
        {true, CheckedDisabled, {kGreyBorder, kWhite, kGreyBorder}},
    };
    for (const int dpi : {96, 144}) {
        zeltest::FixedDpi provider(dpi);
        // Installed before the labels are placed, because they load their pictures for the scale
        // in force when they are created.
        Screen().SetDpiProvider(&provider);
        const int side = dpi == 144 ? 30 : 20;
        for (const Row &row : rows) {
            TAdvGraphicCheckLabel *label = row.radio ? static_cast<TAdvGraphicCheckLabel *>(Place<TZELRadioLabel>(10, 10, 160, 40))
                                                     : Place<TZELCheckLabel>(10, 10, 160, 40);
            label->StateUnChecked().SetText(QStringLiteral("Importer un FEC"));
            if (row.state >= Checked)
                label->SetChecked(true);
            // Sent straight to the label, so hover is reached without moving a pointer. The real
            // mouse has its own test below.
            if (row.state == Hover || row.state == CheckedHover)
                label->Perform(CM_MOUSEENTER);
            if (row.state == Disabled || row.state == CheckedDisabled)
                label->SetEnabled(false);
            const std::string what = std::to_string(dpi) + (row.radio ? " radio " : " check ") + std::to_string(row.state);
            EXPECT_EQ(label->BoxRect().Width(), side) << what;
            EXPECT_EQ(label->BoxRect().Height(), side) << what;
            const Box got = Sample(label);
            // The border is sampled on the box's outermost column, where smoothing may blend it
            // with its surroundings, hence the tolerance of 24. Fill and mark lie inside flat
            // colour and get only 3.
            EXPECT_TRUE(Near(got.border, row.expected.border, 24)) << what << " border " << std::hex << got.border;
            EXPECT_TRUE(Near(got.fill, row.expected.fill, 3)) << what << " fill " << std::hex << got.fill;
            EXPECT_TRUE(Near(got.mark, row.expected.mark, 3)) << what << " mark " << std::hex << got.mark;
            // The next label goes to the same place, so this one must be gone before the form is
            // pictured again.
            delete label;
        }
        // The provider lives only for this pass of the loop, so the screen lets go of it first.
        Screen().SetDpiProvider(nullptr);
    }
}

TEST_F(ZELRadioCheckLabelTest, EnablingBringsTheColouredDotBackWithoutReloading)
{
    auto *radio = Place<TZELRadioLabel>(10, 10, 120, 24);
    radio->SetChecked(true);
    radio->SetEnabled(false);
    EXPECT_TRUE(Near(Sample(radio).mark, kGreyBorder, 3));
    // Taken while the label is disabled. The grey dot comes from the separate DisabledPicture, so
    // enabling has only to change which picture is drawn, and this object must still be the same
    // afterwards.
    const TGraphic *before = radio->StateChecked().Picture().Graphic();
    radio->SetEnabled(true);
    EXPECT_TRUE(Near(Sample(radio).mark, kTeal, 3));
    EXPECT_EQ(radio->StateChecked().Picture().Graphic(), before) << "nothing loaded again";
}

TEST_F(ZELRadioCheckLabelTest, TheRealMouseShowsTheHoverPictureWhileOver)
{
    auto *check = Place<TZELCheckLabel>(20, 20, 150, 30);
    check->StateUnChecked().SetText(QStringLiteral("Créer un raccourci"));
    ShowForm();
    const TRect box = check->BoxRect();
    // The point is given in window coordinates: the label's position, plus the box's position in
    // the label, plus 5 pixels to be inside the box.
    QTest::mouseMove(Window(), QPoint(check->Left() + box.Left + 5, check->Top() + box.Top + 5));
    Pump();
    EXPECT_TRUE(check->Hovered());
    EXPECT_TRUE(Near(Sample(check).border, kTeal, 24));
    // The label covers 20 to 170 across and 20 to 50 down, so this point is outside it and the
    // label must see the mouse leave.
    QTest::mouseMove(Window(), QPoint(250, 150));
    Pump();
    EXPECT_FALSE(check->Hovered());
    EXPECT_TRUE(Near(Sample(check).border, kRest, 24));

    // a click in the box checks it: the filled picture, hovered or not
    const QPoint inBox(check->Left() + box.Left + 5, check->Top() + box.Top + 5);
    // The pointer was left outside the label, so it is brought back before the click.
    QTest::mouseMove(Window(), inBox);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, inBox);
    Pump();
    EXPECT_TRUE(check->Checked());
    // The fill is tested and not the border, because the border is teal both for a hovered and for
    // a checked box. Only checking turns the fill teal.
    EXPECT_TRUE(Near(Sample(check).fill, kTeal, 3));
}

TEST_F(ZELRadioCheckLabelTest, RadioLabelsUncheckTheirSiblingsAndIgnoreAClickWhenChecked)
{
    auto *panel = Place<TFond>(0, 0, 200, 120);
    auto *other = Place<TFond>(200, 0, 100, 120);
    QStringList log;
    TZELRadioLabel *radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = Place<TZELRadioLabel>(5, 5 + i * 30, 150, 24, panel);
        radios[i]->SetName(QStringLiteral("R%1").arg(i));
        // The handler also runs for a label that a sibling unchecks, so the log records both
        // changes of one click and their order.
        radios[i]->OnCheckClick = [&log](TControl *c) { log << c->Name(); };
    }
    auto *plain = Place<TPersoRadioLabel>(5, 95, 150, 20, panel); // the older look, same family
    auto *elsewhere = Place<TZELRadioLabel>(5, 5, 90, 24, other);
    // Checked before R0, so that checking R0 has something to turn off: a label of another class
    // under the same parent. The one in the other panel is checked too and must stay so.
    plain->SetChecked(true);
    elsewhere->SetChecked(true);
    radios[0]->SetChecked(true);
    EXPECT_FALSE(plain->Checked());
    // Drops what the preparation above logged, leaving only the effects of the clicks.
    log.clear();

    ShowForm();
    // These labels sit in panels, so the centre of the box is converted from label to form
    // coordinates instead of adding Left and Top as Sample does.
    const auto clickBox = [&](TZELRadioLabel *r) {
        const TRect b = r->BoxRect();
        const TPoint p = r->ClientToParent({b.Left + b.Width() / 2, b.Top + b.Height() / 2}, form);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
        Pump();
    };
    clickBox(radios[2]);
    EXPECT_EQ(log, (QStringList{QStringLiteral("R0"), QStringLiteral("R2")})) << "the sibling goes off first";
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_TRUE(elsewhere->Checked()) << "another parent is untouched";

    log.clear();
    clickBox(radios[2]);
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_TRUE(log.isEmpty()) << "a checked radio label ignores the click";
    // Space on a checked one does nothing either
    QChar space(u' ');
    // Performed directly on the label, so the test depends neither on focus nor on keyboard
    // events.
    radios[2]->Perform(WM_CHAR, space.unicode(), 0);
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ZELRadioCheckLabelTest, AnotherKindTakesTheBaseLoaderAndTheVectorExtrasGo)
{
    zeltest::FixedDpi provider(144);
    Screen().SetDpiProvider(&provider);
    auto *check = Place<TZELCheckLabel>(10, 10, 120, 40);
    EXPECT_EQ(check->StateUnChecked().Picture().Width(), 30);
    // Checked beforehand, so that the empty hover picture expected after the change of kind proves
    // a removal and not a picture that was never loaded.
    ASSERT_FALSE(check->StateUnChecked().HoverPicture().Empty());
    check->SetKind(ckLike);
    // the program has no "GC_LIKE" pictures: the base loader leaves the platform's drawn box
    EXPECT_EQ(dynamic_cast<TSvgGraphic *>(check->StateUnChecked().Picture().Graphic()), nullptr);
    // Without this clearing, hovering or disabling the label would still bring up pictures of the
    // previous kind.
    EXPECT_TRUE(check->StateUnChecked().HoverPicture().Empty());
    EXPECT_TRUE(check->StateUnChecked().DisabledPicture().Empty());
    EXPECT_TRUE(check->StateChecked().DisabledPicture().Empty());
    // pictures read from a form for that kind stay after loading
    check->StateUnChecked().Picture().LoadFromResourceName(QStringLiteral("Coche_vide144"));
    // Called by hand to play the end of reading a form, the moment when a label could replace the
    // pictures it has just read.
    check->Loaded();
    // A vector picture would be 30 wide at this scale, so 18 shows that Loaded left the assigned
    // picture alone.
    EXPECT_EQ(check->StateUnChecked().Picture().Width(), 18);
    // back to ckCheck: the vector set again, with its texts kept
    check->StateUnChecked().SetText(QStringLiteral("Oui"));
    check->SetKind(ckCheck);
    EXPECT_NE(dynamic_cast<TSvgGraphic *>(check->StateUnChecked().Picture().Graphic()), nullptr);
    EXPECT_EQ(check->StateUnChecked().Text(), QStringLiteral("Oui"));

    // the radio label: texts given to the loader are applied after the pictures
    auto *radio = Place<TZELRadioLabel>(10, 60, 120, 40);
    const QString off = QStringLiteral("Balance"), on = QStringLiteral("Balance choisie");
    radio->LoadStatePictures(QStringLiteral("CHECK"), &off, &on);
    EXPECT_EQ(radio->StateUnChecked().Text(), off);
    EXPECT_EQ(radio->StateChecked().Text(), on);
    EXPECT_EQ(radio->StateChecked().DisabledPicture().Width(), 30);
}

TEST_F(ZELRadioCheckLabelTest, AMissingPictureRaisesAndChangesNothing)
{
    auto *check = Place<TZELCheckLabel>(10, 10, 120, 40);
    const TGraphic *before = check->StateUnChecked().Picture().Graphic();
    // The names go unchecked, disabled, hover, checked, checked disabled. Only the last is absent,
    // so a loader that assigned each picture as soon as it was found would already have changed
    // the label before failing. All five must be found first.
    const TZELStatePictureNames names{"Coche_vide_SVG", "Coche_vide_DIS_SVG", "Coche_vide_HOV_SVG",
                                      "Coche_plein_SVG", "Coche_plein_ABSENT_SVG"};
    try {
        LoadSvgStatePictures(*check, names, 96);
        // Reached only if nothing was thrown. Without it a loader that ignored the missing name
        // could pass the test.
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ressource Coche_plein_ABSENT_SVG introuvable"));
    }
    EXPECT_EQ(check->StateUnChecked().Picture().Graphic(), before);
}

TEST_F(ZELRadioCheckLabelTest, AFormFileGetsTheVectorPicturesOfTheCurrentScale)
{
    // The reader creates components from the class names in the text, so these must be registered
    // before ReadFormText runs.
    RegisterZELRadioCheckLabelClasses();
    zeltest::FixedDpi provider(144);
    Screen().SetDpiProvider(&provider);
    // Created without an owner, so the test deletes it at the end, and the components read into it
    // go with it.
    auto *root = new TForm();
    ReadFormText(root, QStringLiteral("object Cadre: TForm\n"
                                      "  object ImportFEC: TZELRadioLabel\n"
                                      "    Checked = True\n"
                                      "    StateUnChecked.Text = 'Importer un fichier FEC'\n"
                                      "    StateUnChecked.Picture = 'Radio_off96'\n"
                                      "  end\n"
                                      "  object ImportBalance: TZELRadioLabel\n"
                                      "    StateUnChecked.Text = 'Importer une balance'\n"
                                      "  end\n"
                                      "  object Lettrage: TZELCheckLabel\n"
                                      "  end\n"
                                      "end\n"));
    auto *fec = dynamic_cast<TZELRadioLabel *>(root->FindComponent(QStringLiteral("ImportFEC")));
    auto *balance = dynamic_cast<TZELRadioLabel *>(root->FindComponent(QStringLiteral("ImportBalance")));
    auto *lettrage = dynamic_cast<TZELCheckLabel *>(root->FindComponent(QStringLiteral("Lettrage")));
    // Stops before the null pointers would be used if a component is absent or was created as
    // another class.
    ASSERT_TRUE(fec && balance && lettrage);
    // the bitmap stored in the file gives way to the vector picture at 144 DPI
    EXPECT_NE(dynamic_cast<TSvgGraphic *>(fec->StateUnChecked().Picture().Graphic()), nullptr);
    EXPECT_EQ(fec->StateUnChecked().Picture().Width(), 30);
    // The text sets only StateUnChecked.Text, yet the checked state gives the same caption:
    // without a text of its own it follows the unchecked one.
    EXPECT_EQ(fec->StateChecked().Text(), QStringLiteral("Importer un fichier FEC"));
    EXPECT_TRUE(fec->Checked());
    EXPECT_FALSE(balance->Checked());
    // Nothing is set for Lettrage in the form text, so its pictures come from the class alone, at
    // the scale in force: 20 * 144 / 96 = 30.
    EXPECT_EQ(lettrage->StateChecked().DisabledPicture().Height(), 30);
    delete root;
}
