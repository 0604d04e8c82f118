// A form placing the group boxes, the radio group, the check boxes and the link label in
// their states, shown by the window system (saved as a PNG when ZEL_CONTROLS_SCREENSHOT
// names one): what the window shows has each box's band and frame where the model says.
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/VivuRivizo.CheckBox.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// Adds a numbered group box builder to the form fixture. The single test sets every control to its
// final state first, takes one image of the form, and then compares chosen pixels with the colours
// the controls report.
class GroupRadioScreenTest : public FormFixture {
protected:
    TPersoGroupBox *Box(int x, int y, TStyleFrame style, const char *caption)
    {
        // All boxes share this size of 250 x 110, and the sample points further down depend on it.
        auto *box = Place<TPersoGroupBox>(x, y, 250, 110);
        // The counter gives Box1, Box2 and so on, since component names must be unique within
        // their owner.
        box->SetName(QStringLiteral("Box%1").arg(++fBoxes));
        box->SetStyleFrame(style);
        box->SetColor(clWhite);
        box->SetCaption(QString::fromUtf8(caption));
        return box;
    }
    int fBoxes = 0;
};

} // namespace

TEST_F(GroupRadioScreenTest, EveryControlInItsStates)
{
    form->SetBounds(0, 0, 800, 520);
    // Differs from the white and tinted boxes, so the corner check can tell the background from a
    // box.
    form->SetColor(TColor(0xF4F1EE));

    auto *header = Box(10, 10, sgHeaderBottomLine, "Identifiants ZEL");
    header->SetUpperCase(true);
    header->SetCaptionColor(clWhite);
    header->SetCaptionBold(false);
    Place<TPanel>(15, 40, 200, 22, header)->SetCaption(QStringLiteral("utilisateur"));

    auto *disabled = Box(270, 10, sgHeader, "Désactivée");
    disabled->SetCaptionColor(clWhite);
    disabled->SetEnabled(false);

    auto *round = Box(530, 10, sgRound3DLowered, "Cadre arrondi");
    Place<TLabel>(20, 40, 150, 20, round)->SetCaption(QStringLiteral("Contenu du cadre"));

    // The panel inside is never disabled directly: clearing the caption's check box has to do it,
    // and the check after the capture relies on that.
    auto *checked = Box(10, 130, sgTopFlat, "Utiliser un proxy");
    // (edits would take the focus: panels stand for the content)
    auto *greyed = Place<TPanel>(15, 40, 200, 22, checked);
    greyed->SetCaption(QStringLiteral("désactivé"));
    checked->SetCaptionCheckBox(true);
    checked->SetCaptionChecked(false);

    // The caption's state is shown by a toggle switch here, and the switch is expected to report
    // the same checked state as the caption.
    auto *toggle = Box(270, 130, sgHeader, "Notifications");
    toggle->SetNouveauLook2024(true);
    toggle->SetUseToggleSwitch(true);
    toggle->SetCaptionCheckBox(true);
    toggle->SetCaptionChecked(true);
    toggle->SetCaptionColor(clWhite);
    Place<TLabel>(20, 40, 200, 20, toggle)->SetCaption(QStringLiteral("Activées"));

    auto *flat = Box(530, 130, sgRoundFlat, "Panneau arrondi");
    flat->SetColor(TColor(0xFFF7E6));

    auto *radio = Place<TPersoRadioGroup>(10, 250, 380, 130);
    radio->SetName(QStringLiteral("ParamProxy"));
    radio->SetColor(clWhite);
    radio->SetStyleFrame(sgHeaderBottomLine);
    radio->SetCaption(QStringLiteral("PARAMÈTRES PROXY"));
    radio->SetCaptionColor(clWhite);
    radio->Items()->AddStrings({QStringLiteral("Aucun proxy"),
                                QStringLiteral("Détecter automatiquement les réglages (recommandé)"),
                                QStringLiteral("Configurer manuellement :")});
    // Set after the items are added, so that the index refers to an existing entry.
    radio->SetItemIndex(1);

    auto *columns = Place<TPersoRadioGroup>(400, 250, 390, 130);
    columns->SetName(QStringLiteral("Colonnes"));
    columns->SetColor(clWhite);
    columns->SetNouveauLook2024(true);
    columns->SetCaption(QStringLiteral("Trois colonnes"));
    columns->SetColumns(3);
    // Seven items in three columns need three rows, filled downwards: indexes 0 to 2 form the
    // first column and 3 to 5 the second. Index 4 is therefore the middle of the second column.
    for (int i = 1; i <= 7; ++i)
        columns->Items()->Add(QStringLiteral("Choix %1").arg(i));
    columns->SetItemIndex(4);

    auto *remember = Place<TPersoCheckBox>(10, 400, 10, 17);
    remember->SetCaption(QStringLiteral("Se souvenir de moi"));
    remember->SetAutoSize(true);
    remember->SetChecked(true);
    // Keeps a real width of 180 for the text to wrap in, whereas the single-line boxes start at 10
    // and leave their width to the automatic sizing.
    auto *wrapped = Place<TPersoCheckBox>(200, 400, 180, 17);
    wrapped->SetMultiLine(true);
    wrapped->SetCaption(QStringLiteral("Une case dont la légende longue passe sur plusieurs lignes"));
    wrapped->SetAutoSize(true);
    auto *hot = Place<TPersoCheckBox>(400, 400, 10, 17);
    hot->SetCaption(QStringLiteral("Survolée (lien)"));
    hot->SetAutoSize(true);
    hot->SetHotTrack(true);
    // Sends the hover message directly, so the state does not depend on where the mouse pointer
    // is.
    hot->Perform(CM_MOUSEENTER);
    auto *link = Place<TPersoUrlLabel>(600, 400, 10, 10);
    link->SetCaption(QStringLiteral("Aide en ligne"));
    link->SetUrl(QStringLiteral("https://www.example.com/aide"));
    auto *linkHot = Place<TPersoUrlLabel>(600, 430, 10, 10);
    linkHot->SetCaption(QStringLiteral("Lien survolé"));
    linkHot->Perform(CM_MOUSEENTER);

    // Taken once all states are set; a change made after this point would not appear in the
    // pixels.
    const QImage shown = ShownImage(form);
    ASSERT_FALSE(shown.isNull());
    const QPoint origin = QPoint(0, 0);
    // Takes a point in the control's own coordinates and converts it to the form's, so the checks
    // stay valid if a control is moved.
    auto at = [&](TControl *c, int x, int y) {
        const TPoint p = c->ClientToParent({x, y}, form);
        return shown.pixel(origin + QPoint(p.X, p.Y));
    };
    // At x = 240 of 250 the sample lies in the band near its right end, clear of the short caption
    // on the left.
    EXPECT_EQ(at(header, 240, 10), Px(header->ColorHeader()));
    EXPECT_EQ(at(disabled, 240, 10), Px(TCustomPersoGroupBox::kDisabledColor));
    EXPECT_EQ(at(radio, 370, 10), Px(radio->ColorHeader()));
    // The last pixel row of the box, height - 1 = 109, carries the bottom line.
    EXPECT_EQ(at(header, 120, header->Height() - 1), Px(header->ColorLineFrame()));
    EXPECT_EQ(at(flat, 0, 0), Px(form->Color())) << "outside the rounded corner";
    EXPECT_EQ(at(flat, 125, 60), Px(flat->Color()));
    EXPECT_FALSE(greyed->Enabled());
    EXPECT_TRUE(toggle->ToggleSwitch()->Checked());
    // The column step is (390 - 2 - 16) / 3 = 124, measured between the first buttons of two
    // neighbouring columns.
    EXPECT_EQ(columns->GetButtons(3)->Left(), columns->GetButtons(0)->Left() + (390 - 2 - 16) / 3)
        << "the fourth of seven items heads the second column";
    EXPECT_EQ(hot->Font().Color(), clHighlight);
}
