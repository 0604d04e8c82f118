// The styled check and radio labels in each state and the styled text zones in several
// looks, shown by the window system (saved as a PNG when ZEL_CONTROLS_SCREENSHOT names
// one): what the window shows has each box's and each tag's colours where the model says.
#include "platform/vcl/ImgList.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"
#include "richcontrols/Didar.ZELZoneTexte.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class StyledLabelsScreenTest : public FormFixture {};

// The box's fill, just inside its left border.
QPoint FillPoint(TAdvGraphicCheckLabel *label)
{
    const TRect b = label->BoxRect();
    return QPoint(label->Left() + b.Left + b.Width() / 10, label->Top() + b.Top + b.Height() / 2);
}

} // namespace

TEST_F(StyledLabelsScreenTest, EveryStateAndLookAsTheWindowShowsThem)
{
    form->SetBounds(0, 0, 640, 300);
    form->SetColor(clWhite);

    struct LabelRow {
        bool radio, checked, enabled, hover;
        const char *text;
    } labels[] = {
        {false, false, true, false, "Case vide"},     {false, false, true, true, "Case survolée"},
        {false, false, false, false, "Case désactivée"}, {false, true, true, false, "Case cochée"},
        {false, true, false, false, "Cochée désactivée"}, {true, false, true, false, "Importer un FEC"},
        {true, false, true, true, "Radio survolée"},  {true, false, false, false, "Radio désactivée"},
        {true, true, true, false, "Importer une balance"}, {true, true, false, false, "Choisie désactivée"},
    };
    QList<TAdvGraphicCheckLabel *> placed;
    int i = 0;
    for (const LabelRow &row : labels) {
        const int x = row.radio ? 170 : 10, y = 10 + (i % 5) * 30;
        ++i;
        // radio labels on the same parent would uncheck each other: each has its own panel
        TWinControl *parent = form;
        if (row.radio) {
            auto *panel = Place<TFond>(x, y, 160, 26);
            panel->SetColor(clWhite);
            parent = panel;
        }
        TAdvGraphicCheckLabel *label = row.radio ? static_cast<TAdvGraphicCheckLabel *>(new TZELRadioLabel(form))
                                                 : new TZELCheckLabel(form);
        label->SetParent(parent);
        label->SetBounds(row.radio ? 0 : x, row.radio ? 0 : y, 160, 26);
        label->StateUnChecked().SetText(QString::fromUtf8(row.text));
        label->StateChecked().SetText(QString::fromUtf8(row.text));
        label->SetChecked(row.checked);
        label->SetEnabled(row.enabled);
        if (row.hover)
            label->Perform(CM_MOUSEENTER);
        placed << label;
    }

    auto *images = new TSvgImageList(form);
    images->Add(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
                               "<circle cx=\"8\" cy=\"8\" r=\"7\" fill=\"#212121\"/></svg>"));
    struct ZoneRow {
        TStyleZoneTexte style;
        TStyleTypeZoneTexte type;
        const char *caption;
    } zones[] = {
        {sztTagError, stztOutlined, "Erreur"},        {sztTagError, stztLight, "Erreur"},
        {sztTagSuccess, stztFilled, "Validé"},        {sztTagAI, stztOutlined, "IA"},
        {sztTagNew, stztLight, "Nouveau"},            {sztNotificationSuccess, stztOutlined, "Import terminé"},
        {sztNotificationWarning, stztOutlined, "Balance déséquilibrée"},
    };
    QList<TZELZoneTexte *> tags;
    i = 0;
    for (const ZoneRow &row : zones) {
        auto *z = Place<TZELZoneTexte>(340 + (i / 5) * 150, 10 + (i % 5) * 40, 140, 30);
        ++i;
        z->SetCaption(QString::fromUtf8(row.caption));
        z->SetImages(images);
        z->SetConserverZoneImageLeft(row.style < sztTagDefault);
        z->SetStyleType(row.type);
        z->SetStyle(row.style);
        tags << z;
    }

    const QImage shown = ShownImage(form);
    ASSERT_FALSE(shown.isNull());
    const auto px = [&](QPoint p) {
        const TPoint at = form->ClientToScreen({p.x(), p.y()});
        const TPoint origin = form->ClientToScreen({0, 0});
        // the window's image starts at its frame: a borderless form has none
        return shown.pixel(at.X - origin.X, at.Y - origin.Y);
    };
    const QRgb expectedFill[] = {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(0xEE, 0xED, 0xED),
                                 qRgb(0x1B, 0x9C, 0xB2), qRgb(0xCF, 0xD3, 0xD6), qRgb(255, 255, 255),
                                 qRgb(255, 255, 255), qRgb(0xEE, 0xED, 0xED), qRgb(255, 255, 255),
                                 qRgb(255, 255, 255)};
    for (int n = 0; n < placed.size(); ++n) {
        const TPoint origin = placed[n]->ClientToParent({0, 0}, form);
        const QPoint fill = FillPoint(placed[n]) - QPoint(placed[n]->Left(), placed[n]->Top()) +
                            QPoint(origin.X, origin.Y);
        EXPECT_TRUE(Near(px(fill), expectedFill[n], 4)) << labels[n].text << " " << std::hex << px(fill);
    }
    // the outlined error tag is white inside its red border, the light one pale red
    const auto inside = [&](TZELZoneTexte *z) { return QPoint(z->Left() + z->Height() / 2, z->Top() + 3); };
    EXPECT_TRUE(Near(px(inside(tags[0])), qRgb(255, 255, 255), 3));
    EXPECT_TRUE(Near(px(inside(tags[1])), Px(TColor(15263231)), 3));
    EXPECT_TRUE(Near(px(inside(tags[2])), Px(TColor(14547933)), 3));
    // the notification's left image in its fill colour
    const TRect icon = tags[5]->ImageLeftRect();
    EXPECT_TRUE(Near(px(QPoint(tags[5]->Left() + icon.Left + icon.Width() / 2, tags[5]->Top() + icon.Top + icon.Height() / 2)),
                     Px(TColor(4624425)), 6));
}
