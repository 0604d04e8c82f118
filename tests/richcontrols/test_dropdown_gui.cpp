// The drop-down panels: placement, the editor's reference, and the value written back.
#include "richcontrols/Didar.Utils.DropDown.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Registers the address of editorPanel as the reference that panels clear when they are destroyed.
// Panels a test leaves alive belong to owner, which is destroyed only after TearDown has withdrawn
// that address.
struct PanelFixture : ::testing::Test {
    rtl::TComponent owner;
    TDropDownPanel *editorPanel = nullptr;
    void SetUp() override { TDropDownPanel::WatchReference(&editorPanel); }
    void TearDown() override
    {
        // Withdrawn before the events are processed, so that nothing running there writes through
        // a pointer into a fixture that is about to end.
        TDropDownPanel::WatchReference(nullptr);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(PanelFixture, TheEditorsReferenceIsClearedWhenItsPanelGoes)
{
    auto *mine = new TDropDownListBox(&owner);
    auto *other = new TDropDownCalendar(&owner);
    editorPanel = mine;
    // The reference is compared with the dying panel: deleting one that it does not name must
    // leave it as it is.
    delete other;
    EXPECT_EQ(editorPanel, mine) << "another panel leaves it";
    delete mine;
    EXPECT_EQ(editorPanel, nullptr);
}

TEST_F(PanelFixture, DropsDownAsATopLevelToolWindowAtItsLocation)
{
    auto *panel = new TDropDownListBox(&owner);
    EXPECT_FALSE(panel->Visible());
    panel->SetDropLocation(vcl::Point(120, 80));
    panel->SetDropSize(vcl::TSize{150, 60});
    panel->SetShadowRadius(6);
    panel->SetShadowCorners(TGPRoundCorners(12));
    panel->DropDown();
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->BoundsRect(), vcl::Bounds(120, 80, 150, 60));
    EXPECT_EQ(panel->Parent(), nullptr);
    // WS_EX_NOACTIVATE keeps the window from being activated by a click, so the keyboard stays
    // with the editor; WS_EX_TOOLWINDOW keeps it off the taskbar.
    const vcl::DWORD ex = vcl::GetWindowLong(panel->Handle(), vcl::GWL_EXSTYLE);
    EXPECT_TRUE(ex & vcl::WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & vcl::WS_EX_NOACTIVATE);
    EXPECT_TRUE(vcl::GetWindowLong(panel->Handle(), vcl::GWL_STYLE) & vcl::WS_POPUP);
    EXPECT_EQ(panel->ShadowCorners(), TGPRoundCorners(12));

    // IsMe covers the panel and the controls parented in it. A control outside it and a null
    // pointer both give false.
    auto *inside = new vcl::TPanel(panel);
    inside->SetParent(panel);
    vcl::TPanel elsewhere;
    EXPECT_TRUE(panel->IsMe(panel));
    EXPECT_TRUE(panel->IsMe(inside));
    EXPECT_FALSE(panel->IsMe(&elsewhere));
    EXPECT_FALSE(panel->IsMe(nullptr));

    // KeyDown takes the key by reference and sets it to 0 once handled, which is how a caller
    // learns that it must not process the key further.
    vcl::WORD key = vcl::VK_ESCAPE;
    panel->KeyDown(key, {});
    EXPECT_EQ(key, 0) << "consumed";
    EXPECT_FALSE(panel->Visible());
}

TEST_F(PanelFixture, ListBoxFollowsTheAtomsListAndWritesTheChoiceBack)
{
    TDropDownList values;
    values.Add(1, QStringLiteral("Un"));
    values.Add(2, QStringLiteral("Deux"));
    values.Add(3, QStringLiteral("Trois"));
    TAtomEdit atom;
    atom.DropList = &values;
    atom.Ident = 2;
    auto *panel = new TDropDownListBox(&owner);
    panel->SetOwnerInfo(nullptr, &atom, nullptr, nullptr);
    EXPECT_EQ(panel->Atom(), &atom);
    panel->DoFillDropList(&atom);
    EXPECT_EQ(panel->Values(), &values);
    EXPECT_EQ(panel->ItemIndex(), 1) << "positioned on the atom's ident";

    // Each row starts from the index the row before left. The search ignores case, and an empty or
    // unknown text keeps the current item, so 2 stays through the second and third rows.
    struct Case {
        const char *text;
        int index;
    } cases[] = {{"tr", 2}, {"", 2}, {"zz", 2}, {"UN", 0}, {"d", 1}};
    for (const Case &c : cases) {
        panel->Select(QString::fromUtf8(c.text));
        EXPECT_EQ(panel->ItemIndex(), c.index) << c.text;
    }
    panel->Select(QStringLiteral("Trois"));
    vcl::WORD enter = vcl::VK_RETURN;
    panel->DropDown();
    // Enter writes both halves of the choice, the ident and the text, and then closes the panel.
    panel->KeyDown(enter, {});
    EXPECT_EQ(atom.Ident, 3);
    EXPECT_EQ(atom.Text(), QStringLiteral("Trois"));
    EXPECT_FALSE(panel->Visible());

    // The two heights differ on purpose: the panel's height comes from the row height of 20, not
    // the item size's 22, so three rows give 3 x 20 + 6 = 66. The width is the item size's 90.
    panel->SetRowHeight(20);
    panel->SetItemSize(vcl::TSize{90, 22});
    panel->DoGetPopupRect(3);
    EXPECT_EQ(panel->DropSize().cx, 90);
    EXPECT_EQ(panel->DropSize().cy, 3 * 20 + 6);

    TAtomEdit bare; // no list
    panel->DoFillDropList(&bare);
    EXPECT_EQ(panel->ItemIndex(), -1);
    panel->SetOwnerInfo(nullptr, &bare, nullptr, nullptr);
    // With the item index at -1 there is no entry to take, so the atom keeps its initial ident of
    // -1.
    panel->ReplaceValue();
    EXPECT_EQ(bare.Ident, -1) << "nothing chosen, nothing written";
}

TEST_F(PanelFixture, CalendarReadsAndWritesTheAtomsDate)
{
    TAtomEdit atom;
    atom.DataType = dtDate;
    atom.SetText(QStringLiteral("15/03/2026"));
    auto *panel = new TDropDownCalendar(&owner);
    panel->SetOwnerInfo(nullptr, &atom, nullptr, nullptr);
    panel->DoFillDropList(&atom);
    EXPECT_EQ(panel->Date(), rtl::EncodeDate(2026, 3, 15));
    // A leap day, so that both the reading and the writing side meet a date that exists only in
    // some years.
    panel->SetDate(rtl::EncodeDate(2024, 2, 29));
    panel->ReplaceValue();
    EXPECT_EQ(atom.Text(), QStringLiteral("29/02/2024"));

    // Neither day 39 nor month 15 exists. The panel then holds 0, the value for no date, and
    // writing that back empties the text instead of storing a date.
    atom.SetText(QStringLiteral("39/15/2026"));
    panel->DoFillDropList(&atom);
    EXPECT_EQ(panel->Date(), 0) << "no date from a text that is none";
    panel->ReplaceValue();
    EXPECT_EQ(atom.Text(), QString());
}
