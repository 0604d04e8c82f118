// The node tree's keyboard through the window (QTest keys on the focused tree): row
// navigation and its boundaries, paging, folders with Left and Right, scrolling and row
// moves with Ctrl and the arrows, Insert and Delete, Tab, Space, Enter and Ctrl+A.
#include "richcontrols/Didar.ZELControls.h"

#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using nodetreetest::Pump;

// A fresh form with one focused tree for each test. Key sends its events to the form's window, so
// the focus decides which control handles them, and the tests then read the result back from the
// tree: the current row, the order of the rows, the selection or the scroll position. Rows are
// added by the tests, which start from an empty tree.
class NodeTreeKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 100 pixels of rows: four rows of 24 fit, a fifth does not.
        const nodetreetest::TTreeForm f = nodetreetest::MakeTreeForm({10, 10, 210, 110});
        form = f.form;
        tree = f.tree;
        // No scroll bar can take space from the rows, so the view stays 100 pixels high even when
        // they overflow it, and the paging steps depend on that height.
        tree->SetScrollBars(ssNone);
        // Directions are appended, so a test that looks at one key clears the list before it.
        tree->OnBoundaryReached = [this](TControl *, TBoundaryDirection d) { boundaries.push_back(d); };
        form->Show();
        // The window handle exists only once the form is shown, and the keys are sent to that
        // handle.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        // Without the focus the window would pass the keys to some other control or to none.
        tree->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        // The editor's state is reached through static calls and would carry over into the next
        // test. It is reset while the tree still exists.
        TAtomEditor::ResetState();
        delete form;
        ResetCaret();
        Pump();
        // This setting is static too, so it is put back to true for the tests that follow.
        TNodeTree::SetAnimationsTimed(true);
        FinaliserGDIPBitmap();
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(Window(), k, m);
        Pump();
    }
    // n top-level rows of 24 pixels named "r0".. .
    void AddRows(int n)
    {
        // Numbering restarts at r0 with each call. The height is set explicitly, so positions can
        // be worked out as row times 24 whatever the tree's default row height is.
        for (int k = 0; k < n; ++k) {
            TNodeItem *item = tree->AddNode();
            item->SetHeight(24);
            item->Content().Text(QStringLiteral("r%1").arg(k));
        }
    }
    // The order of the rows as one string, such as "r0 r1 r2", so that a move, an insertion or a
    // deletion shows in a single comparison.
    QString Names() const
    {
        QStringList names;
        for (int k = 0; k < tree->Count(); ++k)
            names << tree->Items(k)->Content().ToString();
        return names.join(' ');
    }
    // Moving a row with Ctrl and an arrow needs both settings. With the keys inactive Ctrl and an
    // arrow scroll, and with Move off the row stays where it is.
    void EnableRowKeys()
    {
        tree->KeysAction().SetActive(kaTrue);
        tree->ClipboardOptions().SetMove(true);
    }

    // The static object below is initialised before the first fixture is built and outlives it, so
    // this member can use it although it is declared earlier.
    TScopedTextMetrics metrics{fixed};
    static inline const TFixedTextMetrics fixed{8};
    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
    std::vector<TBoundaryDirection> boundaries;
};

TEST_F(NodeTreeKeysTest, NavigationKeysMoveTheCurrentRowAndReportTheBoundaries)
{
    AddRows(10);
    ASSERT_EQ(tree->GetViewHeight(), 100);
    // A page is three rows here: of the four whole rows that fit into 100 pixels one is kept in
    // view. PageDown from 0 gives 3 and PageUp from 5 gives 2. From 8 the target 11 is cut to 9,
    // and from 1 the target -2 is cut to 0.
    struct Case {
        int from;
        Qt::Key key;
        int to;
        // An int rather than the enumeration, so that -1 can stand for no report. A page that is
        // cut short at an end reports nothing; Up and Down on the outermost rows do.
        int boundary; // -1 none, else the direction reported
    } cases[] = {
        {2, Qt::Key_Down, 3, -1},     {2, Qt::Key_Up, 1, -1},       {9, Qt::Key_Down, 9, bdBottom},
        {0, Qt::Key_Up, 0, bdTop},    {5, Qt::Key_Home, 0, -1},     {5, Qt::Key_End, 9, -1},
        {0, Qt::Key_PageDown, 3, -1}, {5, Qt::Key_PageUp, 2, -1},   {8, Qt::Key_PageDown, 9, -1},
        {1, Qt::Key_PageUp, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
        // The start row is set before the list is cleared, so a boundary reported by this call
        // would not count for the key.
        tree->SetItemIndex(c.from);
        boundaries.clear();
        int clicks = 0;
        tree->OnClick = [&](TControl *, TNodeItem *item) {
            ++clicks;
            // The tree has already made the new row current when it raises the click.
            EXPECT_EQ(item, tree->Current());
        };
        Key(c.key);
        EXPECT_EQ(tree->ItemIndex(), c.to);
        // A key that leaves the row where it was raises no click: Down on row 9 reports the
        // boundary and nothing else.
        EXPECT_EQ(clicks, c.to != c.from ? 1 : 0);
        if (c.boundary < 0)
            EXPECT_TRUE(boundaries.empty());
        else
            EXPECT_EQ(boundaries, std::vector<TBoundaryDirection>{TBoundaryDirection(c.boundary)});
    }
}

TEST_F(NodeTreeKeysTest, DownWithoutACurrentRowTakesTheRememberedOne)
{
    AddRows(8);
    // Adding rows does not make one of them current, so the first Down starts from no row at all
    // and takes row 0.
    ASSERT_EQ(tree->ItemIndex(), -1);
    Key(Qt::Key_Down);
    EXPECT_EQ(tree->ItemIndex(), 0);

    tree->SetItemIndex(5);
    // Deleting the current row leaves no current row, but its position 5 is remembered. The next
    // Down takes what stands there now, r6, and does not step on to position 6.
    tree->Delete(tree->Items(5));
    ASSERT_LT(tree->ItemIndex(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(tree->ItemIndex(), 5);
    EXPECT_EQ(tree->Current()->Content().ToString(), QStringLiteral("r6"));
}

TEST_F(NodeTreeKeysTest, KeysWithNothingToActOnChangeNothing)
{
    // Row keys and check boxes are switched on, so that these two settings are not the reason why
    // nothing happens in the empty tree.
    tree->KeysAction().SetActive(kaTrue);
    tree->SetCheckboxes(true);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End,
                      Qt::Key_Left, Qt::Key_Right, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(k);
        Key(k);
        EXPECT_EQ(tree->Count(), 0);
        EXPECT_EQ(tree->Current(), nullptr);
    }

    // The remembered row was the last one and is gone.
    AddRows(3);
    tree->SetItemIndex(2);
    // Position 2 is remembered but the two remaining rows end at 1, so Down has to cut it to the
    // last row.
    tree->Delete(tree->Items(2));
    Key(Qt::Key_Down);
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_EQ(tree->ItemIndex(), 1) << "the row that took its place at the end";
}

TEST_F(NodeTreeKeysTest, UpAndDownSkipUnselectableRows)
{
    AddRows(5);
    // Two neighbouring rows are blocked, so one key press has to pass both: from 4 up to 1, and
    // from 1 back to 4.
    tree->Items(2)->SetSelectable(false);
    tree->Items(3)->SetSelectable(false);
    tree->SetItemIndex(4);
    Key(Qt::Key_Up);
    EXPECT_EQ(tree->ItemIndex(), 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(tree->ItemIndex(), 4);
}

TEST_F(NodeTreeKeysTest, LeftAndRightCollapseExpandAndWalkTheFolders)
{
    TNodeItem *parent = tree->AddNode();
    parent->SetHeight(24);
    TNodeItem *child = tree->AddNode(parent);
    child->SetHeight(24);
    tree->AddNode(parent)->SetHeight(24);
    // Adding children may leave the folder in either state, and the walk below needs a closed one
    // to start from.
    parent->SetExpanded(false);

    // Right and Left take one step per press: they change the folder's state or move the current
    // row, not both. That is why the current row and Expanded are both checked around each change.
    tree->SetCurrent(parent);
    Key(Qt::Key_Right);
    EXPECT_TRUE(parent->Expanded()) << "a collapsed folder expands";
    EXPECT_EQ(tree->Current(), parent);
    Key(Qt::Key_Right);
    EXPECT_EQ(tree->Current(), child) << "an expanded folder hands over to its first child";
    Key(Qt::Key_Right);
    EXPECT_EQ(tree->Current(), child) << "a leaf has nothing to the right";
    Key(Qt::Key_Left);
    EXPECT_EQ(tree->Current(), parent) << "a child goes to its parent";
    EXPECT_TRUE(parent->Expanded());
    Key(Qt::Key_Left);
    EXPECT_FALSE(parent->Expanded()) << "an expanded folder collapses";
    EXPECT_EQ(tree->Current(), parent);

    // The last Left closed the folder. It is opened again so that the refused collapse can be
    // seen.
    parent->SetExpanded(true);
    parent->SetToggle(false);
    Key(Qt::Key_Left);
    EXPECT_TRUE(parent->Expanded()) << "a folder that may not toggle stays open";

    // The child has a parent that Left would go to if folders were on, so the unchanged row is due
    // to this setting.
    tree->SetFolders(false);
    tree->SetCurrent(child);
    Key(Qt::Key_Left);
    EXPECT_EQ(tree->Current(), child) << "without folders Left does nothing";
}

TEST_F(NodeTreeKeysTest, CtrlArrowsScrollWhenTheKeysAreInactive)
{
    AddRows(20);
    tree->KeysAction().SetActive(kaFalse);
    // Moving is allowed, so it is the inactive keys alone that turn Ctrl and an arrow into
    // scrolling.
    tree->ClipboardOptions().SetMove(true);
    tree->SetItemIndex(3);
    // Twenty rows make 480 pixels, so the 100 pixel view can scroll as far as 380. From 72 there
    // is room both ways and neither step is cut short.
    tree->SetTopPos(72);
    const QString before = Names();
    Key(Qt::Key_Up, Qt::ControlModifier);
    // The step is the tree's default row height, not the 24 pixels given to these rows.
    EXPECT_EQ(tree->TopPos(), 72 - tree->Defaults().RowHeight());
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(tree->TopPos(), 72);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(tree->ItemIndex(), 3);
}

TEST_F(NodeTreeKeysTest, CtrlArrowsMoveTheCurrentRowAmongItsSiblings)
{
    AddRows(4);
    EnableRowKeys();
    tree->SetItemIndex(1);
    // r1 changes places with r2 and stays current, so the current index goes from 1 to 2 with it.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringLiteral("r0 r2 r1 r3"));
    EXPECT_EQ(tree->Current()->Content().ToString(), QStringLiteral("r1"));

    tree->SetItemIndex(3);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringLiteral("r0 r2 r1 r3")) << "the last sibling stays";
    EXPECT_EQ(tree->ItemIndex(), 3);

    // Row 2 is r1, which has siblings above it. Only the Move option keeps it in place.
    tree->SetItemIndex(2);
    tree->ClipboardOptions().SetMove(false);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringLiteral("r0 r2 r1 r3")) << "moving is off";

    // Alt takes the other action: it scrolls.
    tree->ClipboardOptions().SetMove(true);
    // Moving is on again and r1 could go up, so the unchanged order comes from Alt.
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Names(), QStringLiteral("r0 r2 r1 r3"));
}

TEST_F(NodeTreeKeysTest, CtrlArrowsMoveARangeAndTheRangeFollows)
{
    AddRows(5);
    EnableRowKeys();
    tree->SetMultiSelect(msRow);
    // Rows 1 and 2 form a block. Ctrl and Down lifts r3 over it, and the range becomes 2 to 3 so
    // that it still covers r1 and r2. The first Up restores the old order and the second puts r0
    // below the block, which is then at 0 to 1.
    tree->SetItemIndex(1);
    tree->Selection().SetSelStart(1);
    tree->Selection().SetSelEnd(2);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringLiteral("r0 r3 r1 r2 r4"));
    EXPECT_EQ(tree->Selection().SelStart(), 2);
    EXPECT_EQ(tree->Selection().SelEnd(), 3);
    Key(Qt::Key_Up, Qt::ControlModifier);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringLiteral("r1 r2 r0 r3 r4"));
    // A range that touches the top does not move at all: r1 and r2 keep their order and the range
    // keeps its start at 0.
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Names(), QStringLiteral("r1 r2 r0 r3 r4")) << "the first sibling is already on top";
    EXPECT_EQ(tree->Selection().SelStart(), 0);
}

TEST_F(NodeTreeKeysTest, InsertAndDeleteFollowTheirSettingsAndEvents)
{
    AddRows(4);
    tree->KeysAction().SetActive(kaTrue);
    std::vector<int> inserted;
    tree->OnRowInserted = [&](TControl *, int row) { inserted.push_back(row); };

    tree->SetItemIndex(1);
    tree->KeysAction().SetInsert(ikaNone);
    Key(Qt::Key_Insert);
    EXPECT_EQ(tree->Count(), 4);
    // The new row goes in above the current one, at index 1, and pushes r1 to index 2. The event
    // reports that 2, the new index of the row that was current.
    tree->KeysAction().SetInsert(kaInsertRow);
    Key(Qt::Key_Insert);
    ASSERT_EQ(tree->Count(), 5);
    EXPECT_EQ(tree->ItemIndex(), 2) << "the current row moved one place down";
    EXPECT_EQ(tree->Current()->Content().ToString(), QStringLiteral("r1"));
    EXPECT_EQ(inserted, std::vector<int>{2});

    // The event gets the permission by reference, and clearing it cancels the insertion.
    tree->OnKeyInsert = [](TControl *, const TPoint &, bool &allow) { allow = false; };
    Key(Qt::Key_Insert);
    EXPECT_EQ(tree->Count(), 5) << "the event refused";

    // The inserted row gets a name so that Names would show it if the wrong row were deleted.
    tree->Items(1)->Content().Text(QStringLiteral("new"));
    // Delete works on the selected range, so it is set to the inserted row alone. Removing that
    // row gives back the four original ones.
    tree->Selection().SetSelStart(1);
    tree->Selection().SetSelEnd(1);
    // Delete has to pass the setting first and then the event. Each is made to refuse once before
    // the key is let through.
    tree->KeysAction().SetDelete(dkaNone);
    Key(Qt::Key_Delete);
    EXPECT_EQ(tree->Count(), 5);
    tree->KeysAction().SetDelete(kaDeleteRow);
    tree->OnKeyDelete = [](TControl *, const TRect &, bool &allow) { allow = false; };
    Key(Qt::Key_Delete);
    EXPECT_EQ(tree->Count(), 5);
    tree->OnKeyDelete = nullptr;
    Key(Qt::Key_Delete);
    EXPECT_EQ(Names(), QStringLiteral("r0 r1 r2 r3"));

    // Delete is still set to kaDeleteRow and has no event against it, so row 0 survives because
    // the keys are inactive.
    tree->KeysAction().SetActive(kaFalse);
    tree->SetItemIndex(0);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Names(), QStringLiteral("r0 r1 r2 r3")) << "inactive keys";
}

TEST_F(NodeTreeKeysTest, DeleteRemovesARangeMadeUpwardLikeOneMadeDownward)
{
    for (bool upward : {false, true}) {
        SCOPED_TRACE(upward);
        // The second round starts over with rows named r0 to r5, so both directions can expect the
        // same result.
        tree->Clear();
        AddRows(6);
        tree->KeysAction().SetActive(kaTrue);
        tree->SetMultiSelect(msRow);
        tree->SetItemIndex(upward ? 4 : 2);
        // The upward range starts at 4 and ends at 2. It has to be put in order before use, since
        // both rounds expect rows 2, 3 and 4 to go.
        tree->Selection().SetSelStart(upward ? 4 : 2);
        tree->Selection().SetSelEnd(upward ? 2 : 4);
        std::vector<TRect> rects;
        // The permission is left untouched and the rows still go, so it is true on entry.
        tree->OnKeyDelete = [&](TControl *, const TRect &rc, bool &) { rects.push_back(rc); };
        Key(Qt::Key_Delete);
        EXPECT_EQ(Names(), QStringLiteral("r0 r1 r5"));
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].Top, 2);
        // Bottom is the last row of the range, 4, and not one past it as in a pixel rectangle.
        EXPECT_EQ(rects[0].Bottom, 4);
    }
}

TEST_F(NodeTreeKeysTest, TabIndentsWithIndentationAndLeavesTheTreeByDefault)
{
    AddRows(3);
    // A second control that can take the focus, without which the default Tab would have nowhere
    // to go.
    auto *next = new TEdit(form);
    next->SetBounds(10, 200, 100, 24);
    next->SetParent(form);
    tree->SetFocus();
    Pump();

    // With this action Tab makes row 1 a child of the row above it and Shift+Tab brings it back to
    // the top level. The focus stays in the tree both times.
    tree->SetTabAction(taIndentation);
    tree->SetItemIndex(1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(tree->Items(1)->Parent(), tree->Items(0));
    EXPECT_TRUE(tree->Focused());
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(tree->Items(1)->Parent(), nullptr);
    EXPECT_TRUE(tree->Focused());

    tree->SetTabAction(taDefault);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(next->Focused()) << "Tab moves the focus to the next control";
    EXPECT_EQ(tree->Items(1)->Parent(), nullptr);
}

TEST_F(NodeTreeKeysTest, DialogCodeAsksForTabOnlyWhenTabIsTaken)
{
    // The two codes differ in the bit 0x02 alone, with which a Windows control asks to receive Tab
    // itself. The default action leaves it out, so Tab can move the focus.
    struct Case {
        TNodeTabAction action;
        LRESULT code;
    } cases[] = {{taDefault, 0x81}, {taInternal, 0x83}, {taIndentation, 0x83}};
    for (const Case &c : cases) {
        tree->SetTabAction(c.action);
        EXPECT_EQ(tree->Perform(WM_GETDLGCODE, 0, 0), c.code) << int(c.action);
    }
}

TEST_F(NodeTreeKeysTest, SpaceTogglesOnlyACheckBoxThatMayChange)
{
    AddRows(3);
    tree->Items(1)->SetEnabled(false);
    tree->Items(2)->SetCheckbox(false);
    int checkClicks = 0;
    tree->OnCheckClick = [&](TControl *, TNodeItem *) { ++checkClicks; };
    // One case that toggles and three that are blocked in different ways: no check boxes in the
    // tree, a disabled row, and a row without a check box of its own.
    struct Case {
        bool checkboxes;
        int row;
        bool toggles;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}, {true, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.checkboxes << " row " << c.row);
        tree->SetCheckboxes(c.checkboxes);
        tree->SetItemIndex(c.row);
        const bool before = tree->Items(c.row)->Checked();
        checkClicks = 0;
        Key(Qt::Key_Space);
        // With toggles true this expects the opposite of the old state, and with false the old
        // state itself.
        EXPECT_EQ(tree->Items(c.row)->Checked(), before != c.toggles);
        EXPECT_EQ(checkClicks, c.toggles ? 1 : 0);
    }
}

TEST_F(NodeTreeKeysTest, EnterActsAsADoubleClickWhenAskedTo)
{
    AddRows(3);
    std::vector<TNodeItem *> dbl;
    tree->OnDblClick = [&](TControl *, TNodeItem *item) { dbl.push_back(item); };
    tree->KeysAction().SetEnter(kaDblClick);
    tree->SetItemIndex(1);
    Key(Qt::Key_Return);
    EXPECT_EQ(dbl, std::vector<TNodeItem *>{tree->Items(1)});
    EXPECT_EQ(tree->ItemIndex(), 1);
}

TEST_F(NodeTreeKeysTest, ShiftArrowsExtendTheRowRangeAndCtrlASelectsAll)
{
    AddRows(5);
    tree->SetMultiSelect(msRow);
    tree->SetCheckboxes(true);
    tree->SetItemIndex(1);
    // Without Shift the range shrinks to the new row, 2 to 2. The two Shift steps then keep that
    // start and carry the end along to row 4.
    Key(Qt::Key_Down);
    EXPECT_EQ(tree->Selection().SelStart(), 2);
    EXPECT_EQ(tree->Selection().SelEnd(), 2);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(tree->ItemIndex(), 4);
    EXPECT_EQ(tree->Selection().SelStart(), 2);
    EXPECT_EQ(tree->Selection().SelEnd(), 4);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(tree->Selection().SelStart(), 0);
    EXPECT_EQ(tree->Selection().SelEnd(), 4);
    // No row was checked before, so toggling the five of them leaves five checked.
    EXPECT_EQ(tree->CheckedCount(), 5) << "Ctrl+A also toggles every check";
}

TEST_F(NodeTreeKeysTest, InternalTabWalksTheInputFieldsAcrossRowsAndWraps)
{
    AddRows(3);
    // Atom 4 is disabled, so Tab must pass it by. Row 1 has no input field at all and is skipped
    // as well.
    tree->Items(0)->Content().Edit(1, "a").Edit(2, "b").Edit(4, "off").AEnabled(false);
    tree->Items(2)->Content().Edit(3, "c");
    tree->SetTabAction(taInternal);
    tree->SetItemIndex(0);
    // The field being edited as "row:id", for example "2:3" for field 3 in row 2, or "none" when
    // no editor is open.
    auto edited = [this] {
        return tree->EditorActive() && tree->CurEdit()
                   ? QStringLiteral("%1:%2").arg(tree->ItemIndex()).arg(tree->CurEdit()->ID())
                   : QStringLiteral("none");
    };
    // Tab goes forward through both rows and wraps from 2:3 to 0:1. Shift+Tab wraps the other way,
    // from 0:1 to 2:3, and then goes back to 0:2.
    struct Step {
        Qt::KeyboardModifiers mods;
        const char *expected;
    } steps[] = {
        {{}, "0:1"}, {{}, "0:2"}, {{}, "2:3"}, {{}, "0:1"}, {Qt::ShiftModifier, "2:3"}, {Qt::ShiftModifier, "0:2"},
    };
    for (const Step &st : steps) {
        Key(Qt::Key_Tab, st.mods);
        EXPECT_EQ(edited(), QLatin1String(st.expected));
        EXPECT_TRUE(tree->Focused());
    }

    // Enter ends the edit and keeps what was typed.
    QChar c('x');
    // The last step left field 2 of row 0 open, so the character goes there and is looked for
    // there after Enter.
    TAtomEditor::KeyPress(c);
    Key(Qt::Key_Return);
    EXPECT_EQ(edited(), QStringLiteral("none"));
    EXPECT_TRUE(tree->Items(0)->Content().GetAtom(2)->Text().contains('x'));
}

} // namespace
