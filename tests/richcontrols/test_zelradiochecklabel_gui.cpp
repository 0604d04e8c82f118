// The newer check and radio labels: their vector state pictures for every state, drawn at
// the monitor's scale, the hover and disabled pictures, and other kinds left to the base.
#include "platform/vcl/Resources.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class ZELRadioCheckLabelTest : public FormFixture {
protected:
    // The colour at the centre of the label's box, and on its left border's middle.
    QRgb Centre(TAdvGraphicCheckLabel *label)
    {
        const TRect box = label->BoxRect();
        return Shot().pixel(label->Left() + box.Left + box.Width() / 2, label->Top() + box.Top + box.Height() / 2);
    }
    QRgb Border(TAdvGraphicCheckLabel *label)
    {
        const TRect box = label->BoxRect();
        return Shot().pixel(label->Left() + box.Left, label->Top() + box.Top + box.Height() / 2);
    }
};

constexpr QRgb kBlue = qRgb(0x1B, 0x9C, 0xB2), kGrey = qRgb(0x94, 0x97, 0x9A), kWhite = qRgb(255, 255, 255);

} // namespace

TEST_F(ZELRadioCheckLabelTest, AllTenPicturesAreThere)
{
    for (const char *name : {"Coche_vide_SVG", "Coche_vide_DIS_SVG", "Coche_vide_HOV_SVG", "Coche_plein_SVG",
                             "Coche_plein_DIS_SVG", "Radio_off_SVG", "radio_off_DIS_SVG", "radio_off_HOV_SVG",
                             "Radio_on_SVG", "radio_on_DIS_SVG"})
        EXPECT_TRUE(ResourceExists(QString::fromLatin1(name))) << name;
}

TEST_F(ZELRadioCheckLabelTest, DisabledCheckedRadioShowsTheGreyDot)
{
    auto *radio = Place<TZELRadioLabel>(10, 10, 120, 24);
    radio->SetChecked(true);
    EXPECT_EQ(radio->BoxRect().Width(), 20);
    EXPECT_TRUE(Near(Centre(radio), kBlue, 8));
    radio->SetEnabled(false);
    EXPECT_TRUE(Near(Centre(radio), kGrey, 8));
    radio->SetEnabled(true);
    EXPECT_TRUE(Near(Centre(radio), kBlue, 8)) << "nothing reloaded to get the colour back";
    radio->SetChecked(false);
    EXPECT_TRUE(Near(Centre(radio), kWhite, 8)) << "no dot when off";
}

TEST_F(ZELRadioCheckLabelTest, HoverShowsTheBlueBorderOnlyUnchecked)
{
    auto *check = Place<TZELCheckLabel>(10, 10, 120, 24);
    EXPECT_TRUE(Near(Border(check), qRgb(0xB7, 0xBC, 0xC1), 30)) << "the grey border at rest";
    check->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(Near(Border(check), kBlue, 30));
    EXPECT_TRUE(Near(Centre(check), kWhite, 8));
    check->SetChecked(true);
    EXPECT_TRUE(Near(Border(check), kBlue, 30)) << "the filled picture while hovered";
    EXPECT_TRUE(check->StateChecked().HoverPicture().Empty());
    check->Perform(CM_MOUSELEAVE);
}

TEST_F(ZELRadioCheckLabelTest, ScaleAndOtherKinds)
{
    zeltest::FixedDpi dpi(144);
    Screen().SetDpiProvider(&dpi);
    auto *check = Place<TZELCheckLabel>(10, 10, 120, 40);
    EXPECT_EQ(check->StateUnChecked().Picture().Width(), 30);
    EXPECT_EQ(check->StateChecked().DisabledPicture().Height(), 30);
    Screen().SetDpiProvider(nullptr);

    // another kind goes to the base's loader, not to the vector pictures
    check->SetKind(ckLike);
    EXPECT_NE(check->StateUnChecked().Picture().Width(), 30);
}
