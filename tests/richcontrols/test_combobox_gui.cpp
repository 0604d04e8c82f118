// The styled combo box and its popup list: completion and type-ahead with accents and
// case, the arrow keys (a read-only list never blanks its choice), the property rules,
// the list's height, placement and corners at the work area's edges, how it closes, and
// the forms' value routines and style manager reaching the combo.
#include "richcontrols/Didar.ZELComboBox.h"

#include "controls/Didar.ZELStyleManager.h"
#include "controls/ValeursControles.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/controls/controls_support.h"
#include "tests/support/window_system.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;
using controlstest::Pump;

namespace {

// Combo builds a control on the form, Focus shows the form and gives it the keyboard, and Key,
// Type and ClickButton drive it, each ending in Pump so that posted work is done before the test
// looks. The handlers count events in changes and selects, and now is the clock the type-ahead
// sees.
class ComboTest : public controlstest::FormFixture {
protected:
    void SetUp() override
    {
        // The base runs first because it provides the form that is used below.
        FormFixture::SetUp();
        InitialiserStyleManager();
        RegisterZELComboBoxClasses();
        // Time moves only when a test changes now, so pauses of 499 and 501 ms are exact and need
        // no waiting. The source captures this fixture, so TearDown has to put the former one
        // back.
        fFormerClock = SetTickCountSource([this] { return now; });
        form->SetBounds(200, 150, 400, 260);
    }
    void TearDown() override
    {
        // The form and its controls go first, while the clock and the style manager still exist;
        // Pump then runs what the deletion left in the queue.
        delete form;
        form = nullptr;
        Pump();
        SetTickCountSource(fFormerClock);
        ResetDpiMetrics();
        FinaliserStyleManager();
    }
    TZELComboBox *Combo(TZELComboStyle style, std::initializer_list<const char *> items)
    {
        auto *c = Place<TZELComboBox>(20, 20, 200, 28);
        // A fixed font name and height keep text measures independent of the style manager's
        // defaults.
        c->Font().SetName(QStringLiteral("DejaVu Sans"));
        c->Font().SetHeight(-12);
        c->SetStyle(style);
        for (const char *item : items)
            c->Items().Add(QString::fromUtf8(item));
        // Connected after the style and items are set, so building the combo adds nothing to the
        // counters.
        c->OnChange = [this](TControl *) { ++changes; };
        c->OnSelect = [this](TControl *) { ++selects; };
        return c;
    }
    // Shown, with the keyboard on the combo.
    void Focus(TZELComboBox *c)
    {
        controlstest::ShowActive(form);
        c->SetFocus();
        Pump();
        // A failed assertion leaves only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(c->Focused());
    }
    // Keys as the keyboard sends them to the focused combo, then the posted look-up.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Window(), key, mods);
        Pump();
    }
    // Characters as a Windows keyboard sends them to the focused combo: the key (a letter
    // names its key; a character with no key of its own comes as VK_PACKET), the
    // character, the release; then the posted look-up runs.
    void Type(const QString &text, DWORD gap = 100)
    {
        // Messages go straight to the control that has the focus, so Focus must have been called
        // before.
        TWinControl *target = FindControl(GetFocus());
        ASSERT_NE(target, nullptr);
        for (QChar ch : text) {
            // The clock advances before the key, so gap is the time since the previous character.
            now += gap;
            const char16_t u = ch.toUpper().unicode();
            // Upper-case letters and digits equal their virtual key codes: 'b' is sent as 'B'. 'é'
            // becomes 'É', which lies outside both ranges, so it goes as kPacketKey and only
            // WM_CHAR carries the character.
            const WPARAM vk = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? u : kPacketKey;
            target->Perform(WM_KEYDOWN, vk, 0);
            target->Perform(WM_CHAR, ch.unicode(), 0);
            target->Perform(WM_KEYUP, vk, 0);
            Pump();
        }
    }
    static constexpr WPARAM kPacketKey = 0xE7;
    // A release and a press on the combo's button, as the mouse does them.
    void ClickButton(TZELComboBox *c)
    {
        const TRect zone = c->ButtonZone();
        // The button zone is relative to the combo, while the clicks go to the form's window, so
        // the combo's Left and Top are added to the middle of the zone.
        const QPoint at(c->Left() + zone.Left + zone.Width() / 2, c->Top() + zone.Top + zone.Height() / 2);
        QTest::mouseMove(Window(), at);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, at);
        Pump();
    }
    TPoint ComboOnScreen(TZELComboBox *c) { return form->ClientToScreen({c->Left(), c->Top()}); }

    DWORD now = 100000;
    int changes = 0;
    int selects = 0;

private:
    TTickSource fFormerClock;
};

// --- completion and type-ahead

struct TypedCase {
    // After a completion, selStart is the number of characters typed and selLength the part that
    // was added: "be" gives "Beta" with 2 and 2.
    const char *typed;
    const char *text;
    int selStart, selLength;
    int itemIndex;
};

TEST_F(ComboTest, TypingCompletesWithTheItemThatStartsWithTheTextIgnoringCaseNotAccents)
{
    // The text takes the item's spelling, so "BE" also gives "Beta". "ÉTÉ I" matches the first 5
    // of the 10 characters of "été indien" and leaves 5 selected. Without a match the typed text
    // stays as it is and the index is -1.
    const TypedCase cases[] = {
        {"be", "Beta", 2, 2, 1},
        {"beth", "Beth", 4, 0, 2},
        {"BE", "Beta", 2, 2, 1},
        {"é", "Été", 1, 2, 3},        // É and é are one letter in two cases
        {"ÉTÉ I", "été indien", 5, 5, 4},
        {"e", "e", 1, 0, -1},         // e is not é
        {"œ", "Œuvre", 1, 4, 5},
        {"x", "x", 1, 0, -1},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new combo for each case, deleted at the end of the turn, so no text or earlier search
        // carries over.
        auto *combo = Combo(::csDropDown, {"Alpha", "Beta", "Beth", "Été", "été indien", "Œuvre"});
        Focus(combo);
        Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo->SelStart(), c.selStart);
        EXPECT_EQ(combo->SelLength(), c.selLength);
        EXPECT_EQ(combo->ItemIndex(), c.itemIndex);
        delete combo;
    }
}

TEST_F(ComboTest, FindItemPrefersAnEqualItemAndFollowsChangedItems)
{
    auto *combo = Combo(::csDropDown, {"Bétail", "Béta", "Alpha", "BÉTA", "alp"});
    // An equal item beats an earlier one that only starts with the text: "béta" gives 1 although
    // "Bétail" at 0 also matches, and "alp" gives 4, not "Alpha" at 2. Of two equal items the
    // first wins. An empty text matches the first item.
    const std::pair<const char *, int> finds[] = {
        {"bé", 0}, {"béta", 1}, {"bétai", 0}, {"BÉTA", 1}, {"alp", 4}, {"alpha", 2}, {"alphab", -1}, {"b", 0}, {"", 0},
    };
    for (const auto &[text, index] : finds)
        EXPECT_EQ(combo->FindItem(QString::fromUtf8(text)), index) << text;
    // A search that narrows a former one sees items added before its first match.
    EXPECT_EQ(combo->FindItem(QStringLiteral("al")), 2);
    combo->Items().Insert(0, QStringLiteral("Alsace"));
    EXPECT_EQ(combo->FindItem(QStringLiteral("als")), 0);
    combo->Items().Delete(0);
    // After the deletion "Bétail" is at 0 again and is overwritten by "Zèbre", so "bét" must now
    // find "Béta" at 1. An index remembered from the old items would be wrong.
    combo->Items().SetStrings(0, QStringLiteral("Zèbre"));
    EXPECT_EQ(combo->FindItem(QStringLiteral("zè")), 0);
    EXPECT_EQ(combo->FindItem(QStringLiteral("bét")), 1);
}

TEST_F(ComboTest, CuttingTheTextDoesNotCompleteToTheFirstItem)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "Beta"});
    Focus(combo);
    Type(QStringLiteral("be"));
    ASSERT_EQ(combo->Text(), QStringLiteral("Beta"));
    Key(Qt::Key_A, Qt::ControlModifier);
    // FindItem gives 0 for an empty text, so a look-up run after the cut would fill in "Alpha" if
    // it did not leave an emptied text alone.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(combo->Text(), QString());
}

struct TypeAheadCase {
    const char *name;
    std::vector<std::pair<const char *, DWORD>> keys; // character, ms since the last one
    const char *text;
    int itemIndex;
    int selStart;
};

TEST_F(ComboTest, AReadOnlyListSearchesTheTypedPrefixUntilAHalfSecondPause)
{
    // At 499 ms "h" still extends "bet" to "Beth". At 501 ms "e" starts a new prefix; no item
    // begins with a plain e, so "Beta" and its selection stay as "b" left them. After 600 ms "a"
    // finds "Alpha". A prefix without a match leaves an empty combo empty.
    const TypeAheadCase cases[] = {
        {"one prefix", {{"b", 1000}, {"e", 100}}, "Beta", 1, 2},
        {"to Beth", {{"b", 1000}, {"e", 100}, {"t", 100}, {"h", 499}}, "Beth", 2, 4},
        {"a pause starts again", {{"b", 1000}, {"e", 501}}, "Beta", 1, 1},
        {"a pause then a", {{"b", 1000}, {"a", 600}}, "Alpha", 0, 1},
        {"accent and case", {{"É", 1000}}, "Été", 3, 1},
        {"lower-case accent", {{"é", 1000}, {"t", 50}}, "Été", 3, 2},
        {"no such prefix", {{"z", 1000}}, "", -1, 0},
    };
    for (const TypeAheadCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *combo = Combo(::csDropDownList, {"Alpha", "Beta", "Beth", "Été"});
        Focus(combo);
        // The counter is shared by all cases, so it starts again once the combo has the focus and
        // counts the typed keys only.
        changes = 0;
        for (const auto &[ch, gap] : c.keys)
            Type(QString::fromUtf8(ch), gap);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo->ItemIndex(), c.itemIndex);
        EXPECT_EQ(combo->SelStart(), c.selStart);
        EXPECT_EQ(combo->SelStart() + combo->SelLength(), int(combo->Text().size())) << "the rest is selected";
        // every typed key is the user's change, the edit's text unchanged or not
        EXPECT_EQ(changes, int(c.keys.size()));
        delete combo;
    }
}

// --- keys

struct ArrowCase {
    const char *name;
    TZELComboStyle style;
    int start;
    Qt::Key key;
    int index;
    const char *text;
};

TEST_F(ComboTest, ArrowsAndPagesMoveTheChoiceAndAReadOnlyListStopsAtItsFirstItem)
{
    // With the list closed a page is DropDownCount rows, here 2: from 3 up to 1, from 1 down to 3,
    // and from 1 up to 0 because the move stops at the first item. Going up from the first item
    // reaches -1 only in an editable combo.
    const ArrowCase cases[] = {
        {"down", ::csDropDown, 0, Qt::Key_Down, 1, "Beta"},
        {"down at the end", ::csDropDown, 3, Qt::Key_Down, 3, "Delta"},
        {"up in an editable text empties it", ::csDropDown, 0, Qt::Key_Up, -1, ""},
        {"up on the first of a list", ::csDropDownList, 0, Qt::Key_Up, 0, "Alpha"},
        {"up with no choice yet", ::csDropDownList, -1, Qt::Key_Up, 0, "Alpha"},
        {"page up closed", ::csDropDownList, 1, Qt::Key_PageUp, 0, "Alpha"},
        {"page up closed far from the top", ::csDropDownList, 3, Qt::Key_PageUp, 1, "Beta"},
        {"page down closed", ::csDropDownList, 1, Qt::Key_PageDown, 3, "Delta"},
        {"home", ::csDropDownList, 2, Qt::Key_Home, 0, "Alpha"},
        {"end", ::csDropDownList, 0, Qt::Key_End, 3, "Delta"},
    };
    for (const ArrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *combo = Combo(c.style, {"Alpha", "Beta", "Gamma", "Delta"});
        combo->SetDropDownCount(2);
        // An index of -1 starts the case with no choice made.
        combo->SetItemIndex(c.start);
        Focus(combo);
        Key(c.key);
        EXPECT_EQ(combo->ItemIndex(), c.index);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_FALSE(combo->PopupVisible());
        delete combo;
    }
}

TEST_F(ComboTest, DownRaisesChangeAndSelectThenTheLookupLeavesTheCaretAtTheEnd)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "Beta", "Gamma"});
    combo->SetItemIndex(0);
    Focus(combo);
    changes = selects = 0;
    // Sent directly and without Pump, unlike Key, so the state between the key and its posted
    // look-up can be seen.
    combo->Perform(WM_KEYDOWN, VK_DOWN, 0);
    // before the posted look-up: the whole text selected
    EXPECT_EQ(combo->Text(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->SelLength(), 4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selects, 1);
    // The look-up now runs and replaces the full selection with a caret after the 4 characters,
    // without moving the index.
    Pump();
    EXPECT_EQ(combo->SelStart(), 4);
    EXPECT_EQ(combo->SelLength(), 0);
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboTest, WithTheListOpenTheArrowsMoveItsRowAndOnlyAReadOnlyListTakesItOnEnter)
{
    for (TZELComboStyle style : {::csDropDown, ::csDropDownList}) {
        SCOPED_TRACE(int(style));
        auto *combo = Combo(style, {"Alpha", "Beta", "Gamma"});
        combo->SetItemIndex(0);
        Focus(combo);
        Key(Qt::Key_F4);
        ASSERT_TRUE(combo->PopupVisible());
        Key(Qt::Key_Down);
        EXPECT_EQ(combo->Popuplist()->ItemIndex(), 1);
        // In an editable combo the arrow moves only the highlighted row of the list; in a
        // read-only one the combo's choice follows at once.
        EXPECT_EQ(combo->Text(), style == ::csDropDown ? QStringLiteral("Alpha") : QStringLiteral("Beta"));
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        if (style == ::csDropDown) {
            EXPECT_TRUE(combo->PopupVisible()) << "Enter is swallowed and does nothing";
            EXPECT_EQ(combo->Text(), QStringLiteral("Alpha"));
            // Enter left the editable combo's list open, so Escape closes it before the check
            // shared by both styles.
            Key(Qt::Key_Escape);
        } else {
            EXPECT_EQ(combo->Text(), QStringLiteral("Gamma"));
            EXPECT_EQ(combo->ItemIndex(), 2);
        }
        EXPECT_FALSE(combo->PopupVisible());
        delete combo;
    }
}

TEST_F(ComboTest, AltDownOpensAndTakesSpaceTogglesAReadOnlyList)
{
    auto *combo = Combo(::csDropDownList, {"Alpha", "Beta"});
    Focus(combo);
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(combo->PopupVisible());
    // Nothing was chosen yet, so the first Down lands on row 0; Alt+Down then closes the list and
    // keeps that choice.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(combo->PopupVisible());
    EXPECT_EQ(combo->ItemIndex(), 0);
    Key(Qt::Key_Space);
    EXPECT_TRUE(combo->PopupVisible());
    Key(Qt::Key_Space);
    EXPECT_FALSE(combo->PopupVisible());
}

TEST_F(ComboTest, WithTheListOpenPagesMoveItsRowByAPage)
{
    auto *combo = Combo(::csDropDownList, {"Un", "Deux", "Trois", "Quatre", "Cinq", "Six", "Sept", "Huit", "Neuf"});
    combo->SetItemHeight(24);
    combo->SetDropDownCount(3);
    combo->SetItemIndex(0);
    Focus(combo);
    Key(Qt::Key_F4);
    TZELPopuplist *list = combo->Popuplist();
    ASSERT_TRUE(combo->PopupVisible());
    Key(Qt::Key_PageDown);
    const int paged = list->ItemIndex();
    // A page of three rows from row 0 may land on the last visible row, 2, or one full page
    // further, 3, and either is accepted.
    EXPECT_GE(paged, 2);
    EXPECT_LE(paged, 3);
    EXPECT_EQ(combo->ItemIndex(), paged);
    EXPECT_TRUE(list->InView(paged));
    // From row 2 or 3 a page up ends at row 0, as the move stops at the first row.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(combo->PopupVisible());
}

TEST_F(ComboTest, OpeningRaisesItsEventsAndBuildsEachRowFromItsItem)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "", "Gamma"});
    combo->SetGridLine(true);
    combo->SetItemHeight(30);
    int before = 0;
    QStringList dropped;
    // The handler checks for itself that the list has no rows yet, which leaves it a last chance
    // to change the items before they are turned into rows.
    combo->OnBeforeDropDown = [&](TControl *) {
        ++before;
        EXPECT_EQ(combo->Popuplist()->Count(), 0) << "raised before the rows are made";
    };
    // Called once for each item in order, the empty one included, with a row whose content is
    // already built.
    combo->OnDropItem = [&](TControl *sender, TNodeItem *row) {
        EXPECT_EQ(sender, combo);
        dropped << row->Content().ToString();
    };
    combo->SetText(QStringLiteral("gamma"));
    // False builds the rows without showing the list, so the popup can be examined while
    // PopupVisible stays false.
    combo->OpenList(false);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(dropped, (QStringList{QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")}));
    TZELPopuplist *list = combo->Popuplist();
    ASSERT_EQ(list->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(list->ItemAt(i)->BaseLine());
        EXPECT_EQ(list->ItemAt(i)->Height(), 30) << "no shorter than ItemHeight";
    }
    EXPECT_EQ(list->ItemIndex(), 2) << "the row equal to the text, ignoring case";
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_FALSE(combo->PopupVisible());
}

TEST_F(ComboTest, AFormFileSetsTheCombosOwnProperties)
{
    // The combo class is known to the reader through the registration in SetUp. ItemIndex comes
    // after the items because an index is clamped to the items present when it is set. The count
    // of 600 is cut to 512, as it is through the setter.
    ReadFormText(form, QStringLiteral("object Fiche: TForm\n"
                                      "  object Journal: TZELComboBox\n"
                                      "    Left = 8\n"
                                      "    Top = 8\n"
                                      "    Width = 180\n"
                                      "    Height = 28\n"
                                      "    Style = csDropDownList\n"
                                      "    DropDownCount = 600\n"
                                      "    GridLine = True\n"
                                      "    ItemHeight = 22\n"
                                      "    Items.Strings = (\n"
                                      "      'Achats'\n"
                                      "      'Ventes'\n"
                                      "      'Banque')\n"
                                      "    ItemIndex = 1\n"
                                      "  end\n"
                                      "end\n"));
    auto *combo = dynamic_cast<TZELComboBox *>(form->FindComponent(QStringLiteral("Journal")));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Style(), ::csDropDownList);
    EXPECT_TRUE(combo->ComboMode());
    EXPECT_EQ(combo->DropDownCount(), 512);
    EXPECT_TRUE(combo->GridLine());
    EXPECT_EQ(combo->ItemHeight(), 22);
    EXPECT_EQ(combo->Items().Count(), 3);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Ventes"));
}

// --- properties

TEST_F(ComboTest, IndexesAndCountsAreClampedAndTextFollowsTheRowsSpelling)
{
    auto *combo = Combo(::csDropDownList, {"Alpha", "Beta", "Beth"});
    // With three items, 7 is brought down to the last index, 2, and anything below -1 becomes -1,
    // meaning no choice. The drop-down count is kept between 1 and 512 in the same way.
    const std::pair<int, int> indexes[] = {{7, 2}, {-5, -1}, {1, 1}};
    for (auto [given, stored] : indexes) {
        combo->SetItemIndex(given);
        EXPECT_EQ(combo->ItemIndex(), stored) << given;
    }
    const std::pair<int, int> counts[] = {{0, 1}, {1000, 512}, {8, 8}};
    for (auto [given, stored] : counts) {
        combo->SetDropDownCount(given);
        EXPECT_EQ(combo->DropDownCount(), stored) << given;
    }
    combo->SetItemIndex(0);
    // The rows must exist before the text is set, since here "beta" takes its spelling from the
    // matching row. That row is highlighted in the list while the combo's own index stays at 0.
    combo->OpenList(false);
    combo->SetText(QStringLiteral("beta"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->ItemIndex(), 0) << "the text setter leaves the index";
    EXPECT_EQ(combo->Popuplist()->ItemIndex(), 1);
}

TEST_F(ComboTest, ClearEmptiesEverythingWithoutAnEvent)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "Beta"});
    combo->SetItemIndex(1);
    // Opened visibly, so that Clear has a list to close as well as rows, items and text to empty.
    combo->OpenList(true);
    changes = selects = 0;
    combo->Clear();
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Items().Count(), 0);
    EXPECT_EQ(combo->Popuplist()->Count(), 0);
    EXPECT_FALSE(combo->PopupVisible());
    // Both counters only ever grow, so a sum of 0 proves that neither event was raised.
    EXPECT_EQ(changes + selects, 0);
}

// --- the list

TEST_F(ComboTest, TheListHeightComesFromItsFirstRowsAndTheShadowInset)
{
    struct Row {
        int items, radius, itemHeight, dropDownCount, height, inset;
    };
    // The height is the smaller of items and dropDownCount, times the row height, plus the inset
    // at top and bottom: 10 items limited to 4 give 4 * 24 + 4 = 100. The inset is the radius
    // divided by 1.6, so 8 gives 5, but a radius of 0 still gives 2. An empty list has a fixed
    // total of 21.
    const Row rows[] = {
        {3, 4, 24, 8, 3 * 24 + 2 * 2, 2}, // 4 / 1.6 = 2.5 rounds to 2
        {3, 0, 24, 8, 3 * 24 + 2 * 2, 2},
        {3, 8, 24, 8, 3 * 24 + 2 * 5, 5},
        {10, 4, 24, 4, 4 * 24 + 2 * 2, 2},
        {0, 4, 24, 8, 21, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.items << " items, radius " << r.radius);
        auto *combo = Combo(::csDropDown, {});
        for (int i = 0; i < r.items; ++i)
            combo->Items().Add(QStringLiteral("Ligne %1").arg(i));
        combo->SetRoundRadius(r.radius);
        combo->SetItemHeight(r.itemHeight);
        combo->SetDropDownCount(r.dropDownCount);
        controlstest::ShowActive(form);
        combo->OpenList(true);
        TZELPopuplist *list = combo->Popuplist();
        ASSERT_TRUE(combo->PopupVisible());
        EXPECT_EQ(list->ShadowInset(), r.inset);
        EXPECT_EQ(list->PopupHeight(), r.height);
        // PopupHeight includes the shadow inset on both sides and the list window does not: 76 - 2
        // * 2 = 72, exactly three rows of 24.
        EXPECT_EQ(list->Height(), r.height - 2 * r.inset);
        EXPECT_EQ(list->Width(), combo->Width() - 2 * r.inset);
        // Only when all rows fit; with 10 items and 4 shown, the rows are taller than the window
        // and scroll.
        if (r.items > 0 && r.items <= r.dropDownCount)
            EXPECT_EQ(list->TotalHeight(), list->ClientHeight()) << "the rows fill the window";
        ASSERT_NE(list->ShadowWindow(), nullptr);
        combo->CloseList();
        // The shadow is a window of its own that exists only while the list is open.
        EXPECT_EQ(list->ShadowWindow(), nullptr);
        delete combo;
    }
}

TEST_F(ComboTest, AListWithinTwentyPixelsOfTheComboWidthTakesTheComboWidth)
{
    // The combo is 200 wide. 215 and 185 are less than 20 away and snap to 200, while 220 is
    // exactly 20 away and keeps its own width. A width of 0 stands for the combo's.
    const std::pair<int, int> widths[] = {{0, 200}, {215, 200}, {185, 200}, {220, 220}, {150, 150}};
    auto *combo = Combo(::csDropDown, {"Alpha"});
    controlstest::ShowActive(form);
    for (auto [asked, shown] : widths) {
        combo->SetDropDownWidth(asked);
        combo->OpenList(true);
        EXPECT_EQ(combo->Popuplist()->DropDownWidth(), shown) << asked;
        combo->CloseList();
    }
}

struct PlaceCase {
    const char *name;
    bool nearRight, nearBottom;
    int listWidth;
    // The corners that stay rounded on each side while the list is open.
    TGPRoundCorners comboKeeps, listShape;
};

TEST_F(ComboTest, TheListOpensUnderTheComboOrFlipsAtTheWorkAreaEdgesHandingCornersOver)
{
    constexpr auto TL = rcTopLeft, TR = rcTopRight, BL = rcBottomLeft, BR = rcBottomRight;
    // A corner is squared where combo and list meet and stays round where it is free. A wider list
    // sticks out on the right, so its top right corner is round; a narrower one leaves the combo's
    // bottom right corner free. Above the combo the picture is mirrored, and at the right edge the
    // list sticks out on the left instead.
    const PlaceCase cases[] = {
        {"under", false, false, 200, TGPRoundCorners(TL | TR), TGPRoundCorners(BL | BR)},
        {"wider", false, false, 300, TGPRoundCorners(TL | TR), TGPRoundCorners(TR | BL | BR)},
        {"narrower", false, false, 120, TGPRoundCorners(TL | TR | BR), TGPRoundCorners(BL | BR)},
        {"above", false, true, 200, TGPRoundCorners(BL | BR), TGPRoundCorners(TL | TR)},
        {"wider at the right edge", true, false, 300, TGPRoundCorners(TL | TR), TGPRoundCorners(TL | BL | BR)},
    };
    const TRect work = MainFormWorkArea();
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving the form's frame aside, the combo starts 240 pixels before the right edge, too
        // close for a list of 300. Vertically about 32 pixels remain below it, too few for four
        // rows of 24.
        const int left = c.nearRight ? work.Right - 260 : work.Left + 40;
        const int top = c.nearBottom ? work.Bottom - 80 : work.Top + 40;
        form->SetBounds(left, top, 240, 70);
        auto *combo = Combo(::csDropDown, {"Un", "Deux", "Trois", "Quatre"});
        combo->SetRoundCorners(AllRoundCorners());
        combo->SetItemHeight(24);
        combo->SetDropDownWidth(c.listWidth);
        controlstest::ShowActive(form);
        combo->OpenList(true);
        TZELPopuplist *list = combo->Popuplist();
        ASSERT_TRUE(combo->PopupVisible());
        const TPoint a = ComboOnScreen(combo);
        const int inset = list->ShadowInset();
        const int h = list->PopupHeight();
        // At the right edge the list is aligned with the combo's right side instead of its left.
        // For y, the list overlaps the combo by one pixel both above and below, so that their
        // frames join.
        const int x = c.nearRight ? a.X + combo->Width() - c.listWidth : a.X;
        const int y = c.nearBottom ? a.Y - h + 1 : a.Y + combo->Height() - 1;
        // x and y place the whole popup; the list window lies inside it by the inset on every
        // side.
        EXPECT_EQ(list->BoundsRect(), Bounds(x + inset, y + inset, c.listWidth - 2 * inset, h - 2 * inset));
        EXPECT_LE(list->BoundsRect().Right, work.Right);
        EXPECT_LE(list->BoundsRect().Bottom, work.Bottom);
        EXPECT_EQ(combo->RoundCorners(), c.comboKeeps);
        EXPECT_EQ(list->ShadowCorners(), c.listShape);
        combo->CloseList();
        EXPECT_EQ(combo->RoundCorners(), AllRoundCorners()) << "the combo gets its corners back";
        delete combo;
    }
}

TEST_F(ComboTest, TheButtonOpensThenClosesAndAReadOnlyListOpensAnywhere)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "Beta"});
    int closeUps = 0;
    combo->OnCloseUp = [&](TControl *) { ++closeUps; };
    controlstest::ShowActive(form);
    ClickButton(combo);
    EXPECT_TRUE(combo->PopupVisible());
    EXPECT_TRUE(combo->Focused());
    // The second press has to close the list without opening it again on the same click.
    ClickButton(combo);
    EXPECT_FALSE(combo->PopupVisible());
    EXPECT_EQ(closeUps, 1);

    combo->SetStyle(::csDropDownList);
    // A point in the text, well away from the button. Only the read-only style opens from there,
    // which is why the style is changed first.
    const QPoint text(combo->Left() + 20, combo->Top() + combo->Height() / 2);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, text);
    Pump();
    EXPECT_TRUE(combo->PopupVisible());
    QTest::mouseClick(Window(), Qt::LeftButton, {}, text);
    Pump();
    EXPECT_FALSE(combo->PopupVisible());
    EXPECT_EQ(closeUps, 2);
}

TEST_F(ComboTest, ClickingARowTakesItAndAPressElsewhereClosesWithoutChange)
{
    auto *combo = Combo(::csDropDownList, {"Alpha", "Beta", "Gamma"});
    auto *other = Place<TZELEdit>(20, 100, 200, 28);
    combo->SetItemHeight(24);
    Focus(combo);
    Key(Qt::Key_F4);
    TZELPopuplist *list = combo->Popuplist();
    ASSERT_TRUE(combo->PopupVisible());
    TRect row;
    ASSERT_TRUE(list->GetRowRect(2, row));
    // The list is a separate window, so the click goes to its own widget, in the coordinates that
    // GetRowRect gave.
    QTest::mouseClick(ClientWidgetOf(list), Qt::LeftButton, {}, QPoint(row.Left + 10, row.Top + row.Height() / 2));
    Pump();
    EXPECT_FALSE(combo->PopupVisible());
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), QStringLiteral("Gamma"));

    Key(Qt::Key_F4);
    ASSERT_TRUE(combo->PopupVisible());
    // A press on the other edit closes the list, and the choice made before must remain.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(other->Left() + 10, other->Top() + 10));
    Pump();
    EXPECT_FALSE(combo->PopupVisible());
    EXPECT_EQ(combo->ItemIndex(), 2);
}

TEST_F(ComboTest, MovingTheFormClosesTheOpenList)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "Beta"});
    Focus(combo);
    Key(Qt::Key_F4);
    ASSERT_TRUE(combo->PopupVisible());
    // Only the position changes; the size is passed on as it was, so the move alone must close the
    // list.
    form->SetBounds(form->Left() + 30, form->Top() + 40, form->Width(), form->Height());
    // The closing may come through a window event, so the event loop runs until it happens, for
    // two seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->PopupVisible(); }, 2000));
}

TEST_F(ComboTest, TheShadowShowsTheListsColourAndTheCombosFrame)
{
    auto *combo = Combo(::csDropDown, {"Alpha", "Beta", "Gamma"});
    combo->SetItemHeight(24);
    Focus(combo);
    Key(Qt::Key_F4);
    TZELPopuplist *list = combo->Popuplist();
    ASSERT_NE(list->ShadowBitmap(), nullptr);
    const QImage shadow = const_cast<TGPBitmap *>(list->ShadowBitmap())->Image();
    const int s = ScaleToDpi(list->ShadowSize());
    // The bitmap covers the popup less one pixel, plus the shadow's width to the right and below.
    EXPECT_EQ(shadow.width(), list->DropDownWidth() - 1 + s);
    EXPECT_EQ(shadow.height(), list->PopupHeight() - 1 + s);
    // Just inside the left edge and above the middle, so the sample falls on the list's body and
    // not on its shadow.
    const QRgb body = shadow.pixel(1, shadow.height() / 2 - s);
    EXPECT_EQ(qAlpha(body), 255);
    // the outline is the focused combo's frame colour
    const QRgb frame = controlstest::Px(combo->FrameColor());
    bool outlined = false;
    // The outline may fall on any of the first three columns. Alpha is forced to full before
    // comparing, so only the colour decides, within a tolerance of 40.
    for (int x = 0; x < 3 && !outlined; ++x)
        outlined = controlstest::Near(shadow.pixel(x, shadow.height() / 2 - s) | 0xFF000000u, frame, 40);
    EXPECT_TRUE(outlined);
    // beyond the body, the shadow fades out to nothing at the outer corner
    EXPECT_EQ(qAlpha(shadow.pixel(shadow.width() - 1, shadow.height() - 1)), 0);
    // Halfway into the strip right of the body, where the shadow must still be visible.
    EXPECT_GT(qAlpha(shadow.pixel(shadow.width() - s / 2 - 1, shadow.height() / 2)), 0);
}

TEST_F(ComboTest, AtA144DpiChangeTheArrowAndListScale)
{
    auto *combo = Combo(::csDropDownList, {"Alpha", "Beta"});
    controlstest::ShowActive(form);
    // ComboArrowSize is shared by all combos and changes with the form's scale, so the 96-DPI
    // value is read beforehand. TearDown resets the metrics for the next test.
    const int arrow96 = ComboArrowSize;
    form->ChangeScale(144, 96, true);
    EXPECT_EQ(ComboArrowSize, ScaleToDpi(13));
    EXPECT_GT(ComboArrowSize, arrow96);
    // No choice is made, so only the size of the list is at stake when it opens.
    combo->SetItemIndex(-1);
    combo->OpenList(true);
    EXPECT_EQ(combo->Popuplist()->ShadowInset(), PopupShadowInset(combo->RoundRadius()));
    EXPECT_GE(combo->Popuplist()->PopupHeight(), ScaleToDpi(21));
}

// On a 144-DPI screen the combo takes the manager's 9 points at its form's 96 DPI, so the
// form's scaling brings its text, and the list's, to 144 once.
TEST_F(ComboTest, OnA144DpiScreenTheTextGrowsOnceWithTheForm)
{
    zeltest::ScreenAtDpi screen(144);
    // Created after the screen has changed, so that this manager, and not the one from SetUp,
    // provides the font at 144 DPI.
    auto manager = std::make_unique<TZELStyleManager>();
    manager->SetActive(true);
    // Placed directly, because Combo sets a font of its own and would hide the one the manager
    // gives.
    auto *combo = Place<TZELComboBox>(20, 20, 200, 28);
    combo->Items().Add(QStringLiteral("Alpha"));
    // 9 points at 96 DPI are 9 * 96 / 72 = 12 pixels, and at 144 DPI they are 18. The size in
    // points stays 9, and a second scaling would show here as 27.
    EXPECT_EQ(combo->Font().Height(), -12);
    form->ScaleForPPI(144);
    EXPECT_EQ(combo->Font().Height(), -18);
    EXPECT_EQ(combo->Font().Size(), 9);
    combo->OpenList(true);
    EXPECT_EQ(combo->Popuplist()->Font().Height(), -18);
    combo->CloseList();
    // The combo goes before the manager that styled it, and the manager before the screen returns
    // to its former DPI.
    delete combo;
    manager.reset();
}

// --- the forms' value routines and the style manager

TEST_F(ComboTest, TheValueRoutinesReadAndWriteTheComboByItsItemsOrItsText)
{
    struct Row {
        TZELComboStyle style;
        const char *written;
        int index;
        const char *text;
        const char *read;
    };
    // A written text that equals an item, ignoring case, selects it and takes its spelling.
    // "Omega" has no item and stays as free text with index -1. The spaces around "  Beta "
    // prevent a match and are kept in the combo, but reading the value trims them.
    const Row rows[] = {
        {::csDropDown, "Beta", 1, "Beta", "Beta"},
        {::csDropDown, "beta", 1, "Beta", "Beta"},
        {::csDropDown, "Omega", -1, "Omega", "Omega"},
        {::csDropDownList, "Gamma", 2, "Gamma", "Gamma"},
        {::csDropDown, "  Beta ", -1, "  Beta ", "Beta"},
    };
    ASSERT_TRUE(IsValueKindRegistered(vkZELComboBox));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.written);
        auto *combo = Combo(r.style, {"Alpha", "Beta", "Gamma"});
        EcrireValeurControle(combo, QString::fromUtf8(r.written));
        EXPECT_EQ(combo->ItemIndex(), r.index);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(r.text));
        EXPECT_EQ(LireTexteControle(combo), QString::fromUtf8(r.read));
        delete combo;
    }
}

TEST_F(ComboTest, TheStyleManagerTellsTheComboFromTheEditAndGivesItsDefaults)
{
    // Changed before the combo is built, so the values checked below must have reached it from the
    // manager.
    CurrentStyleManager()->ComboBox()->SetDropDownCount(12);
    CurrentStyleManager()->SetSelectionColor(TColor(0x112233));
    auto *combo = Combo(::csDropDown, {});
    TZELEdit plain(form);
    EXPECT_EQ(StyledKindOf(combo), skComboBox);
    EXPECT_EQ(StyledKindOf(&plain), skEdit);
    EXPECT_EQ(combo->DropDownCount(), 12);
    EXPECT_EQ(combo->SelectionColor(), TColor(0x112233));
    // The line colour comes from the manager's grid settings, not from its combo box settings.
    EXPECT_EQ(combo->GridLineColor(), CurrentStyleManager()->Grid()->GridColor());
    EXPECT_TRUE(combo->ShowButton());
}

} // namespace
