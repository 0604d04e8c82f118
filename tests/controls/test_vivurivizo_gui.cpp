/*
 * Checks drawing helpers that tint or saturate a picture, the state pictures stored as resources
 * for three resolutions, and the check and radio labels that show them. The helper tests go
 * through Picture, which builds a small PNG, and Drawn, which paints on white and returns one
 * pixel. The label tests install a fixed DPI on the screen before creating a label, because the
 * label picks its pictures by that value. They then change its state by SetChecked or by mouse
 * messages, and look at notifications, neighbouring radios and screenshot pixels.
 */
#include "controls/VivuRivizo.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/controls/controls_support.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// A picture of one pixel colour everywhere but a transparent left column.
TPicture Picture(QRgb colour, int w = 4, int h = 4)
{
    TPngImage png;
    // An alpha format is needed to hold the transparent column at x = 0.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    for (int y = 0; y < h; ++y)
        img.setPixel(0, y, qRgba(0, 0, 0, 0));
    QByteArray bytes;
    {
        // The buffer lives in its own block so that it is closed before the bytes are loaded as a
        // picture.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
    }
    TPicture p;
    p.LoadFromData(bytes);
    return p;
}

// The picture drawn on white, one pixel read back.
QRgb Drawn(const std::function<void(TCanvas &)> &draw, int x = 2, int y = 2)
{
    // The target is opaque white and larger than the usual 4 x 4 picture. The default point (2, 2)
    // lies inside the picture and off its transparent column.
    TBitmap target(8, 8);
    target.MutableImage().fill(0xFFFFFFFF);
    draw(target.Canvas());
    return target.Image().pixel(x, y);
}

} // namespace

TEST(PictureHelpersTest, TintedAndSaturatedPixelTables)
{
    // The rectangle has the picture's own size, so source and target pixels correspond one to one.
    const TRect r = Rect(0, 0, 4, 4);
    // a silhouette in the colour; transparent pixels stay transparent
    EXPECT_EQ(Drawn([&](TCanvas &c) { DrawPictureTinted(c, Picture(qRgb(10, 200, 30)), clBlue, r); }), qRgb(0, 0, 255));
    // Read at x = 0, in the transparent column, where the white target must show through.
    EXPECT_EQ(Drawn([&](TCanvas &c) { DrawPictureTinted(c, Picture(qRgb(10, 200, 30)), clBlue, r); }, 0, 2),
              qRgb(255, 255, 255));
    // The 4 x 4 picture is stretched to 8 x 8; black pixels tinted white must leave no trace of
    // black at (6, 6).
    EXPECT_EQ(Drawn([&](TCanvas &c) { DrawPictureTinted(c, Picture(qRgba(0, 0, 0, 255)), clWhite, Rect(0, 0, 8, 8)); }, 6, 6),
              qRgb(255, 255, 255));

    // Mode 0 turns a pixel to its luminance, mode 1 leaves it alone and mode 2 moves each channel
    // to twice its value less the luminance. For (200, 100, 50) that is 272, 72 and -28, held to
    // 255, 72 and 0. Grey has no distance from its luminance and so stays as it is.
    struct Row {
        QRgb in;
        std::uint8_t mode;
        QRgb out;
    } rows[] = {
        {qRgb(255, 0, 0), 0, qRgb(79, 79, 79)},
        {qRgb(255, 0, 0), 7, qRgb(79, 79, 79)}, // any other mode is grey
        {qRgb(255, 0, 0), 1, qRgb(255, 0, 0)},
        {qRgb(128, 128, 128), 2, qRgb(128, 128, 128)},
        // luminance of (200, 100, 50) is 127.77: each channel twice as far from it
        {qRgb(200, 100, 50), 2, qRgb(255, 72, 0)},
        {qRgb(120, 130, 125), 2, qRgb(113, 133, 123)},
    };
    for (const Row &row : rows) {
        const QRgb got = Drawn([&](TCanvas &c) { DrawPictureSaturated(c, Picture(row.in), r, row.mode); });
        // Near allows for rounding in the luminance.
        EXPECT_TRUE(Near(got, row.out)) << int(row.mode) << " " << std::hex << row.in << " gave " << got;
    }
    // an empty picture ends this drawing only
    TPicture empty;
    EXPECT_EQ(Drawn([&](TCanvas &c) {
                  DrawPictureTinted(c, empty, clRed, r);
                  DrawPictureSaturated(c, empty, r, 0);
              }),
              qRgb(255, 255, 255));
}

// Four names times three resolutions make the twelve pictures; their size follows 12 * DPI / 96,
// so 120 gives 15 and 144 gives 18.
TEST(StatePicturesTest, AllTwelveExistWithTheirSizes)
{
    const struct {
        const char *suffix;
        int size;
    } sizes[] = {{"96", 12}, {"120", 15}, {"144", 18}};
    for (const char *name : {"Coche_vide", "Coche_plein", "Radio_off", "Radio_on"})
        for (const auto &s : sizes) {
            const QString resource = QString::fromLatin1(name) + QLatin1String(s.suffix);
            // A missing resource stops the test here, before anything tries to load it.
            ASSERT_TRUE(ResourceExists(resource)) << resource.toStdString();
            TPicture p;
            p.LoadFromResourceName(resource);
            EXPECT_EQ(p.Width(), s.size) << resource.toStdString();
            EXPECT_EQ(p.Height(), s.size) << resource.toStdString();
        }
    EXPECT_EQ(ResolutionSuffix(96), QStringLiteral("96"));
    // A DPI between two steps takes the lower one: 119 still uses 96, and 143 uses 120.
    EXPECT_EQ(ResolutionSuffix(119), QStringLiteral("96"));
    EXPECT_EQ(ResolutionSuffix(120), QStringLiteral("120"));
    EXPECT_EQ(ResolutionSuffix(143), QStringLiteral("120"));
    EXPECT_EQ(ResolutionSuffix(144), QStringLiteral("144"));
}

namespace {

// Adds nothing to the form fixture; it gives the label tests a suite name of their own.
class LabelTest : public FormFixture {};

} // namespace

TEST_F(LabelTest, PicturesFollowTheResolutionAndOtherKindsKeepTheirs)
{
    for (const auto &[dpi, size] : {std::pair{96, 12}, std::pair{120, 15}, std::pair{144, 18}}) {
        zeltest::FixedDpi provider(dpi);
        // The provider has to be in place before the labels are created, as their pictures are
        // read straight after construction, without a call to Loaded.
        Screen().SetDpiProvider(&provider);
        auto *check = Place<TPersoCheckLabel>(0, 0, 100, 20);
        EXPECT_EQ(check->StateUnChecked().Picture().Width(), size) << dpi;
        EXPECT_EQ(check->StateChecked().Picture().Width(), size) << dpi;
        EXPECT_FALSE(check->TabStop());
        auto *radio = Place<TPersoRadioLabel>(0, 30, 100, 20);
        EXPECT_EQ(radio->StateUnChecked().Picture().Width(), size) << dpi;
        // the radio's pictures, not the check box's: the unchecked corner is transparent
        EXPECT_EQ(qAlpha(radio->StateUnChecked().Picture().Graphic()->Image().pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(check->StateUnChecked().Picture().Graphic()->Image().pixel(0, 0)), 255);
        Screen().SetDpiProvider(nullptr);
        delete check;
        delete radio;
    }

    // pictures read from a form are replaced for ckCheck, kept for another kind
    zeltest::FixedDpi provider(120);
    Screen().SetDpiProvider(&provider);
    auto *check = Place<TPersoCheckLabel>(0, 0, 100, 20);
    // A 12 pixel picture stands in for one read from a form; at 120 DPI Loaded swaps it for the 15
    // pixel one.
    check->StateUnChecked().Picture().LoadFromResourceName(QStringLiteral("Coche_vide96"));
    check->Loaded();
    EXPECT_EQ(check->StateUnChecked().Picture().Width(), 15);
    // With ckLike the 18 pixel picture survives Loaded, although the screen is at 120 DPI.
    check->SetKind(ckLike);
    check->StateUnChecked().Picture().LoadFromResourceName(QStringLiteral("Coche_vide144"));
    check->Loaded();
    EXPECT_EQ(check->StateUnChecked().Picture().Width(), 18);
}

TEST_F(LabelTest, RadioLabelsAreExclusiveAmongSiblingsOnly)
{
    // Two panels give two groups of siblings, so exclusion can be seen to stop at the parent.
    auto *panel = Place<TFond>(0, 0, 200, 100);
    auto *other = Place<TFond>(0, 100, 200, 100);
    QStringList log;
    TPersoRadioLabel *radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = Place<TPersoRadioLabel>(0, i * 25, 150, 20, panel);
        radios[i]->SetName(QStringLiteral("R%1").arg(i));
        radios[i]->OnCheckClick = [&log](TControl *c) { log << c->Name(); };
    }
    auto *button = Place<TRadioButton>(0, 80, 100, 20, panel);
    auto *elsewhere = Place<TPersoRadioLabel>(0, 0, 150, 20, other);
    elsewhere->SetChecked(true);
    // The platform button is checked before the labels, so it is a label that has to switch it
    // off.
    button->SetChecked(true);
    radios[0]->SetChecked(true);
    radios[2]->SetChecked(true);
    EXPECT_EQ(log, (QStringList{QStringLiteral("R0"), QStringLiteral("R0"), QStringLiteral("R2")}))
        << "R0 checked, then unchecked by R2 before R2's own notification";
    log.clear();
    radios[1]->SetChecked(true);
    // only a label that changes notifies: R2 goes off, then R1's own
    EXPECT_EQ(log, (QStringList{QStringLiteral("R2"), QStringLiteral("R1")}));
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_FALSE(radios[2]->Checked());
    EXPECT_FALSE(button->Checked()) << "a platform radio button of the same parent";
    EXPECT_TRUE(elsewhere->Checked()) << "another panel is untouched";

    // a click on a checked radio label changes nothing and notifies nothing
    log.clear();
    // BoxRect is in the label's own coordinates, as are the mouse messages, so no offset to the
    // form is added.
    const TRect box = radios[1]->BoxRect();
    radios[1]->Perform(WM_LBUTTONDOWN, 0, PointToLParam({box.Left + 2, box.Top + 2}));
    radios[1]->Perform(WM_LBUTTONUP, 0, PointToLParam({box.Left + 2, box.Top + 2}));
    EXPECT_TRUE(radios[1]->Checked());
    EXPECT_TRUE(log.isEmpty());
    // an unchecked one toggles on
    const TRect box0 = radios[0]->BoxRect();
    // The click turns R0 on and, by the same exclusion as SetChecked, turns R1 off.
    radios[0]->Perform(WM_LBUTTONDOWN, 0, PointToLParam({box0.Left + 2, box0.Top + 2}));
    radios[0]->Perform(WM_LBUTTONUP, 0, PointToLParam({box0.Left + 2, box0.Top + 2}));
    EXPECT_TRUE(radios[0]->Checked());
    EXPECT_FALSE(radios[1]->Checked());
}

TEST_F(LabelTest, CheckLabelTogglesRaisesNoMouseMoveAndPaintsAt96And144)
{
    for (const int dpi : {96, 144}) {
        // A fresh form is needed, because the first pass leaves its label behind and ScaleTo144
        // expects a form at 96 DPI.
        if (dpi == 144) {
            TearDown();
            SetUp();
        }
        zeltest::FixedDpi provider(dpi);
        Screen().SetDpiProvider(&provider);
        auto *check = Place<TPersoCheckLabel>(10, 10, 200, 30);
        check->StateUnChecked().SetText(QStringLiteral("Créer un raccourci"));
        check->Loaded(); // the checked text follows the unchecked one
        int moves = 0;
        check->OnMouseMove = [&](TControl *, TShiftState, int, int) { ++moves; };
        if (dpi == 144)
            ScaleTo144();
        const TRect box = check->BoxRect();
        const int size = dpi == 144 ? 18 : 12;
        EXPECT_EQ(box.Width(), size);
        // A move over the box must not reach OnMouseMove, even though a handler is set.
        check->Perform(WM_MOUSEMOVE, 0, PointToLParam({box.Left + 1, box.Top + 1}));
        EXPECT_EQ(moves, 0);
        QImage img = Shot();
        // Screenshot pixels count from the form, so the label's position is added to that of the
        // box.
        const QPoint centre(check->Left() + box.Left + size / 2, check->Top() + box.Top + size / 2);
        EXPECT_EQ(img.pixel(centre), qRgb(255, 255, 255)) << "an empty box " << dpi;
        check->Perform(WM_LBUTTONDOWN, 0, PointToLParam({box.Left + 2, box.Top + 2}));
        check->Perform(WM_LBUTTONUP, 0, PointToLParam({box.Left + 2, box.Top + 2}));
        EXPECT_TRUE(check->Checked());
        img = Shot();
        // the filled box: the teal of its corner ring, whatever the mark covers
        EXPECT_EQ(img.pixel(check->Left() + box.Left + 1, check->Top() + box.Top + size - 2), qRgb(0x1B, 0x9C, 0xB2)) << dpi;
        // Anything not white from one pixel right of the box onwards counts as text, which keeps
        // the box itself out of the search.
        const QRect text = InkBox(img, qRgb(255, 255, 255),
                                  QRect(check->Left() + box.Right + 1, check->Top(), 150, check->Height()));
        EXPECT_FALSE(text.isNull()) << "the text beside the box " << dpi;
        // The provider is local to the loop body, so the screen lets go of it before it is
        // destroyed.
        Screen().SetDpiProvider(nullptr);
    }
}
