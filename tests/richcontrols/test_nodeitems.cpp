// The node item model through a stand-in tree: structure and relatives, expansion with
// the view kept in place, radio checks, heights, moves, rectangles, owned objects, the
// grid row's cells, the enumerators, and seeded random sequences of the model's own
// operations with every list invariant checked after each step.
#include "nodetree_support.h"

#include "platform/rtl/Exceptions.h"
#include "richcontrols/Didar.Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using vcl::TRect;

namespace {

// Builds small item trees inside a TestTree, runs one operation of the item model and compares
// both the items and what the tree logged about it, such as row shifts, scroll offsets, footer
// calls and posted messages. The tests add items through the two helpers and call ClearLog before
// the operation under test, so that the logs hold that operation alone. Setup order matters,
// because items copy the tree's defaults when they are created. ListInvariantsHold closes most
// structural tests and is asked only outside a batch, since positions lag inside one. Cell tests
// extend the fixture with a three-column grid, and the random test at the end mixes the same
// operations on trees of its own.
class NodeItemsTest : public ::testing::Test {
protected:
    // The row height has to be set before a test adds its first item, because a new item takes its
    // height from the defaults. The offsets expected in the tests are sums of these 20 px rows.
    void SetUp() override
    {
        ResetDpiMetrics();
        tree.defaults.SetRowHeight(20);
    }
    // Appends a top-level item after the existing ones. The tree keeps the item, so the tests do
    // not delete the pointer they get.
    TNodeItem *Root() { return tree.AddChildNode(nullptr); }
    TNodeItem *Child(TNodeItem *parent) { return parent->AddNode(); }
    TestTree tree;
};

} // namespace

// Starts with a single item, where each relative has to answer without children or parent, then
// grows it to five items on three levels.
TEST_F(NodeItemsTest, AChildlessItemAndItsRelatives)
{
    TNodeItem *a = Root();
    EXPECT_EQ(a->FirstChild(), nullptr);
    EXPECT_EQ(a->LastLevelChild(), a);
    EXPECT_EQ(a->CheckedCount(), 0);
    // The enumerator's list pointer is itself the test for an empty range: it is null when the
    // item has no descendants.
    EXPECT_FALSE(a->GetEnumerator().fList) << "nothing to enumerate";
    EXPECT_FALSE(a->Folder());
    a->SetFolder(true);
    EXPECT_TRUE(a->Folder());
    EXPECT_EQ(a->TopParent(), nullptr) << "a top-level item has no top parent, not itself";
    EXPECT_FALSE(a->ChildOf(nullptr));
    EXPECT_FALSE(a->ChildOf(a));
    EXPECT_EQ(a->Color(), vcl::clNone);
    EXPECT_EQ(a->FontColor(), vcl::clDefault);
    EXPECT_TRUE(a->Modified()) << "added outside a batch";

    // A: B (with B1, B2), C.  LocalIndex counts earlier siblings' descendants too.
    TNodeItem *b = Child(a);
    TNodeItem *b1 = Child(b);
    TNodeItem *b2 = Child(b);
    TNodeItem *c = Child(a);
    // B, B1 and B2 stand between A and C, so C is at 3, although it is only the second direct
    // child.
    EXPECT_EQ(c->LocalIndex(), 3);
    EXPECT_EQ(b2->TopParent(), a);
    EXPECT_TRUE(b2->ChildOf(a));
    EXPECT_FALSE(c->ChildOf(b));
    EXPECT_EQ(a->LastLevelChild(), c);
    // LastLevelChild goes down to the last row of the subtree: C for A, since C has no children,
    // and B2 for B.
    EXPECT_EQ(b->LastLevelChild(), b2);
    EXPECT_EQ(c->LevelParent(), b2) << "the first row of another level: B's last descendant";
    EXPECT_EQ(b1->LevelParent(), b);
    // Four descendants of 20 px; A's own 20 px are not part of the sum.
    EXPECT_EQ(a->ChildrenHeight(), 80);
    b1->SetChecked(true);
    c->SetChecked(true);
    EXPECT_EQ(a->CheckedCount(), 1) << "direct children only";
    std::vector<TNodeItem *> seen;
    // The item's enumerator walks all descendants in row order, each parent before its children,
    // and leaves out the item itself. The tree's enumerator below includes A, which makes five.
    for (TNodeEnumerator e = a->GetEnumerator(); e.MoveNext();)
        seen.push_back(e.Current());
    EXPECT_EQ(seen, (std::vector<TNodeItem *>{b, b1, b2, c}));
    seen.clear();
    for (TNodesEnumerator e = tree.GetEnumerator(); e.MoveNext();)
        seen.push_back(e.GetCurrent());
    EXPECT_EQ(seen.size(), 5u);
    // Levels count from 0 at the top, so B1 and B2 are at level 2.
    EXPECT_EQ(tree.MainDepth(), 2);
    EXPECT_EQ(tree.RootCount(), 1);
    EXPECT_TRUE(ListInvariantsHold(tree));
}

TEST_F(NodeItemsTest, NewItemsTakeTheTreesDefaults)
{
    // These three settings are read while an item is being created, so they must be in place
    // before the first Root call.
    tree.defaults.SetChecked(true);
    tree.defaults.SetExpanded(false);
    tree.autoEdit = true;
    TNodeItem *a = Root();
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(a->Expanded());
    EXPECT_TRUE(a->AutoEditor());
    EXPECT_FALSE(Child(a)->IsVisible()) << "under a collapsed parent";
    tree.BeginUpdate(-1);
    TNodeItem *inBatch = Root();
    tree.EndUpdate(true);
    EXPECT_FALSE(inBatch->Modified()) << "added inside a batch";
    // A, the child created inside the visibility check above, and the item of the batch. The
    // create event is therefore raised inside a batch as well.
    EXPECT_EQ(tree.created.size(), 3u) << "the create event for each";
    EXPECT_TRUE(ListInvariantsHold(tree));
}

// The argument's type selects the overload: a number adds a first child of that height, an insert
// mode adds a sibling of the item. The children of A end up as first, mid, before, only, after,
// lastChildAfter, inside.
TEST_F(NodeItemsTest, InsertedNeighboursAndFirstChildren)
{
    TNodeItem *a = Root();
    TNodeItem *only = a->InsNode(30);
    EXPECT_EQ(a->LastChild(), only) << "the first child of a childless item is also its last";
    EXPECT_EQ(only->Height(), 30);
    TNodeItem *after = a->AddNode();
    EXPECT_EQ(only->Next(), after);
    TNodeItem *first = a->InsNode(25);
    EXPECT_EQ(first->Next(), only);
    EXPECT_EQ(a->FirstChild(), first);

    // Inserting behind the last child also has to move the parent's LastChild link, or later
    // additions would be chained to the wrong sibling.
    TNodeItem *lastChildAfter = after->InsNode(imAfter);
    EXPECT_EQ(lastChildAfter->Parent(), a);
    EXPECT_EQ(a->LastChild(), lastChildAfter);
    TNodeItem *inside = lastChildAfter->InsNode(imInside);
    EXPECT_EQ(inside->Parent(), a) << "imInside behaves as imAfter";
    EXPECT_EQ(a->LastChild(), inside);
    // A has descendants by now, so the new top-level row belongs behind A's whole subtree in the
    // list, not directly behind A's own row.
    TNodeItem *lastRoot = a->InsNode(imAfter);
    EXPECT_EQ(lastRoot->Parent(), nullptr);
    EXPECT_EQ(tree.LastRoot(), lastRoot);
    TNodeItem *before = only->InsNode(imBefore);
    EXPECT_EQ(before->Next(), only);
    EXPECT_EQ(before->Prev(), first);
    TNodeItem *mid = first->InsNode(imAfter);
    EXPECT_EQ(mid->Prev(), first);
    EXPECT_EQ(mid->Next(), before);
    EXPECT_EQ(tree.InsertBeforeNode(a)->Next(), a) << "a new first top-level item";
    EXPECT_TRUE(ListInvariantsHold(tree));
}

TEST_F(NodeItemsTest, AFirstChildKeepsTheRowsOnScreenInPlace)
{
    // Ten top-level rows of 20 pixels; the view shows rows 5 to 14 (offset 100).
    std::vector<TNodeItem *> rows;
    for (int k = 0; k < 10; ++k)
        rows.push_back(Root());
    tree.topPos = 100;
    tree.ClearLog();

    // The child lands at list offset 60, below rows 0 to 2 and above the view's start at 100.
    // Moving the offset by the same 15 px leaves the pixels on screen as they were, so no shift is
    // needed.
    rows[2]->InsNode(15); // above the view
    EXPECT_TRUE(tree.shifts.empty());
    EXPECT_EQ(tree.topPos, 115) << "the rows above grew: the view follows";
    EXPECT_EQ(tree.scrollBarUpdates, 1);

    tree.ClearLog();
    rows[7]->InsNode(10); // in view, at list offset 175
    ASSERT_EQ(tree.shifts.size(), 1u);
    // Rows 0 to 7 take 160 px and the earlier child 15, which puts the insertion at 175. Shifts
    // are given in view coordinates, so the scroll offset 115 comes off: the rows from 60
    // downwards move by 10.
    EXPECT_EQ(tree.shifts[0], std::make_pair(175 - 115, 10));
    EXPECT_EQ(tree.topPos, 115);

    tree.ClearLog();
    // The log is cleared again after the collapse so that the checks below see the insertion
    // alone. A child of a collapsed row takes no height, hence neither a shift nor a write to the
    // scroll offset.
    rows[4]->SetExpanded(false);
    tree.ClearLog();
    rows[4]->InsNode(12); // hidden
    EXPECT_TRUE(tree.shifts.empty());
    EXPECT_TRUE(tree.topPosWrites.empty());
    EXPECT_TRUE(ListInvariantsHold(tree));
}

TEST_F(NodeItemsTest, CollapseAndExpandShiftTheRowsBelow)
{
    // A (expanded: A1 [A1a], A2), B.  Rows of 20 px, a rows area of 200 px.
    TNodeItem *a = Root();
    TNodeItem *a1 = Child(a);
    TNodeItem *a1a = Child(a1);
    TNodeItem *a2 = Child(a);
    TNodeItem *b = Root();
    ASSERT_EQ(b->Top(), 80);

    tree.ClearLog();
    // A1's row covers 20 to 40. Hiding A1a takes 20 px from the visible 100, and B moves from 80
    // to 60.
    a1->SetExpanded(false);
    EXPECT_FALSE(a1a->IsVisible());
    EXPECT_EQ(tree.VisibleHeight(), 80);
    EXPECT_EQ(b->Top(), 60);
    ASSERT_EQ(tree.shifts.size(), 1u);
    EXPECT_EQ(tree.shifts[0], std::make_pair(40, -20)) << "below A1's bottom edge, up by the hidden row";

    tree.ClearLog();
    a->SetExpanded(false);
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_FALSE(a2->IsVisible());
    // Only the descendants that were still visible count: A1 and A2 make 40 px. A1a was hidden
    // already and must not be subtracted a second time.
    EXPECT_EQ(tree.shifts.back(), std::make_pair(20, -40));
    EXPECT_EQ(b->Top(), 20);

    tree.ClearLog();
    // Expanding A shows a descendant only if every parent between it and A is expanded too. A1 and
    // A2 return with 40 px, while A1a waits for A1.
    a->SetExpanded(true);
    EXPECT_TRUE(a1->IsVisible());
    EXPECT_FALSE(a1a->IsVisible()) << "its own parent is still collapsed";
    EXPECT_EQ(tree.shifts.back(), std::make_pair(20, 40));
    EXPECT_EQ(tree.VisibleHeight(), 80);

    tree.ClearLog();
    a->SetExpanded(true);
    EXPECT_TRUE(tree.shifts.empty()) << "unchanged: nothing";
    EXPECT_TRUE(ListInvariantsHold(tree));

    tree.ClearLog();
    b->SetExpanded(false);
    b->SetExpanded(true);
    EXPECT_TRUE(tree.shifts.empty()) << "no descendants: nothing to move";
}

// After an expansion the view scrolls just far enough to show the last new row, but no further
// than the parent's own top. For n children that is the smaller of 160 + 20n - 200 and 140, and
// nothing when the result is negative.
TEST_F(NodeItemsTest, ExpansionBringsTheNewRowsIntoView)
{
    struct Case {
        int children;
        int topPosBefore;
        int expectedTopPos;
        const char *why;
    };
    // A parent at offset 140 of a 200 px rows area: y = 160 below it.
    const Case cases[] = {
        {1, 0, 0, "the new row ends inside the view"},
        {3, 0, 20, "the last new row comes to the bottom"},
        {12, 0, 140, "more rows than the view holds: the parent goes to the top"},
    };
    // Each case gets its own tree, so neither the scroll offset nor the logs carry over from the
    // case before.
    for (const Case &c : cases) {
        TestTree t;
        t.defaults.SetRowHeight(20);
        TNodeItem *parent = nullptr;
        for (int k = 0; k < 8; ++k) {
            TNodeItem *r = t.AddChildNode(nullptr);
            if (k == 7)
                parent = r;
        }
        for (int k = 0; k < c.children; ++k)
            parent->AddNode();
        // The children are added first and then hidden. The view is set up only after this
        // collapse, so the expansion below starts from the offset the case names.
        parent->SetExpanded(false);
        t.rowsArea = 200;
        t.vertBarPresent = true;
        t.topPos = c.topPosBefore;
        t.ClearLog();
        parent->SetExpanded(true);
        EXPECT_EQ(t.topPos, c.expectedTopPos) << c.why;
        ASSERT_FALSE(t.shifts.empty()) << c.why;
        // The shift is measured from the parent's bottom edge in the view as it was before
        // scrolling, and covers the full height of the new rows: 240 px for twelve children,
        // although the view holds only 200.
        EXPECT_EQ(t.shifts.back(), std::make_pair(160, 20 * c.children)) << c.why;
        EXPECT_TRUE(ListInvariantsHold(t));
    }
}

TEST_F(NodeItemsTest, ACollapseThatRemovesTheScrollBarReplacesTheView)
{
    // 15 rows of 20 px in a 200 px area, scrolled to the end (offset 100).
    TNodeItem *a = Root();
    for (int k = 0; k < 12; ++k)
        Child(a);
    Root();
    Root();
    tree.vertBarPresent = true;
    // The 15 rows take 300 px, so 100 is the largest offset in a 200 px area. Once A is collapsed
    // three rows remain, and that offset would lie beyond the content.
    tree.topPos = 100;

    tree.vertAllowed = false; // the bar comes and goes with the content
    tree.ClearLog();
    a->SetExpanded(false);
    EXPECT_EQ(tree.scrollBarUpdates, 1);
    EXPECT_EQ(tree.topPos, 0) << "the 60 px left fit: the view returns to the top";
    // The whole view has a new offset, so one full repaint takes the place of shifting the rows
    // below A.
    EXPECT_EQ(tree.treeRepaints, 1);
    EXPECT_TRUE(tree.shifts.empty());

    // The same with a permanent bar: the scroll bars are updated and nothing else.
    TestTree t;
    t.defaults.SetRowHeight(20);
    TNodeItem *p = t.AddChildNode(nullptr);
    for (int k = 0; k < 12; ++k)
        p->AddNode();
    t.vertBarPresent = true;
    // The 13 rows take 260 px, which makes 60 the end of the content. This tree keeps the default
    // of vertAllowed, and that is what separates it from the first half.
    t.topPos = 60;
    t.ClearLog();
    p->SetExpanded(false);
    EXPECT_EQ(t.scrollBarUpdates, 1);
    EXPECT_EQ(t.topPos, 60);
    EXPECT_EQ(t.treeRepaints, 0);
}

TEST_F(NodeItemsTest, CollapsingEndsTheEditOfAHiddenDescendant)
{
    TNodeItem *a = Root();
    TNodeItem *a1 = Child(a);
    TNodeItem *a1a = Child(a1);
    tree.editorActive = true;
    // The edited item sits two levels below the one collapsed, so the search for it has to cover
    // the whole subtree and not just the direct children.
    tree.edited = a1a;
    a->SetExpanded(false);
    EXPECT_EQ(tree.endedEdits, 1);
    tree.edited = a;
    a->SetExpanded(true);
    a->SetExpanded(false);
    EXPECT_EQ(tree.endedEdits, 1) << "the collapsed item itself stays in view";
}

TEST_F(NodeItemsTest, ExpandAllAndCollapseAllReachEveryLevel)
{
    tree.defaults.SetExpanded(false);
    TNodeItem *a = Root();
    TNodeItem *a1 = Child(a);
    TNodeItem *a1a = Child(a1);
    Child(a1a);
    TNodeItem *leaf = Child(a);
    // All items start collapsed through the defaults, so each expanded flag seen afterwards was
    // set by this call. Five rows of 20 px become visible.
    a->ExpandAll();
    EXPECT_TRUE(a->Expanded() && a1->Expanded() && a1a->Expanded());
    EXPECT_FALSE(leaf->Expanded()) << "an item without children is left alone";
    EXPECT_EQ(tree.VisibleHeight(), 100);
    // The batch count is back at 0 after the call, so the tree accepts immediate updates again.
    EXPECT_EQ(tree.UpdateCount(), 0);
    EXPECT_TRUE(ListInvariantsHold(tree));
    a->CollapseAll();
    EXPECT_FALSE(a->Expanded() || a1->Expanded() || a1a->Expanded());
    EXPECT_EQ(tree.VisibleHeight(), 20);
    EXPECT_TRUE(ListInvariantsHold(tree));
    a->ToggleExpand();
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(tree.SmoothMode(), 0);
}

// A check on a radio item clears the other radio items under the same parent. Items without radio
// mode neither clear others nor are cleared.
TEST_F(NodeItemsTest, RadioItemsUncheckTheirRadioSiblings)
{
    TNodeItem *p = Root();
    std::vector<TNodeItem *> kids;
    for (int k = 0; k < 5; ++k)
        kids.push_back(Child(p));
    const bool radio[] = {true, true, false, true, true};
    for (int k = 0; k < 5; ++k) {
        // The mode is set before the check because the check is what clears the siblings. In
        // order: 1 clears 0, 2 is plain, 3 clears 1 and 4 clears 3, which leaves 2 and 4 checked.
        kids[std::size_t(k)]->SetRadioMode(radio[k]);
        kids[std::size_t(k)]->SetChecked(true);
    }
    // Each radio check unchecked the radio items before it; the plain one stays.
    auto states = [&] {
        std::vector<bool> s;
        for (TNodeItem *k : kids)
            s.push_back(k->Checked());
        return s;
    };
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true, false, true}));
    kids[0]->SetChecked(true);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true, false, false})) << "siblings after it too";
    kids[0]->SetChecked(false);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true, false, false})) << "unchecking checks nothing";
    kids[2]->ToggleCheck();
    EXPECT_FALSE(kids[2]->Checked());

    // A top-level item has no parent in common with the children of P, so checking one of them
    // must not reach it.
    TNodeItem *other = Root();
    other->SetRadioMode(true);
    other->SetChecked(true);
    kids[1]->SetChecked(true);
    EXPECT_TRUE(other->Checked()) << "another parent's radio group";
}

TEST_F(NodeItemsTest, HeightChangesMoveTheLaterRows)
{
    TNodeItem *a = Root();
    TNodeItem *a1 = Child(a);
    TNodeItem *b = Root();
    // A negative height is stored as 0, so B follows directly below A at 20.
    a1->SetHeight(-5);
    EXPECT_EQ(a1->Height(), 0);
    EXPECT_EQ(b->Top(), 20);
    a1->SetHeight(35);
    EXPECT_EQ(b->Top(), 55);
    // A 20, A1 35 and B 20.
    EXPECT_EQ(tree.VisibleHeight(), 75);
    a->SetExpanded(false);
    // The height is stored although the item is hidden. It counts once A is expanded again: B then
    // starts at 20 + 50 = 70.
    a1->SetHeight(50);
    EXPECT_EQ(b->Top(), 20) << "a hidden item's height moves nothing";
    EXPECT_TRUE(ListInvariantsHold(tree));
    a->SetExpanded(true);
    EXPECT_EQ(b->Top(), 70);

    tree.BeginUpdate(-1);
    a->SetHeight(10);
    EXPECT_EQ(b->Top(), 70) << "inside a batch the positions wait";
    // The batch remembers the row from which positions are out of date, here A at index 0.
    // EndUpdate lays the rows out again and B lands at 10 + 50 = 60.
    EXPECT_EQ(tree.PendingIndex(), 0);
    tree.EndUpdate(true);
    EXPECT_EQ(b->Top(), 60);
    EXPECT_TRUE(ListInvariantsHold(tree));
}

TEST_F(NodeItemsTest, AnItemBatchDefersTheShiftOfLaterRows)
{
    TNodeItem *a = Root();
    TNodeItem *b = Root();
    // Until the item's EndUpdate, rows behind it keep their old index and offset, so code inside
    // the batch must not rely on B's position. Closing the batch moves B once by three rows, from
    // index 1 to 4 and from 20 to 80.
    a->BeginUpdate();
    for (int k = 0; k < 3; ++k)
        a->AddNode();
    EXPECT_EQ(b->Index(), 1) << "not shifted one by one";
    a->Invalidate();
    EXPECT_TRUE(tree.invalidated.empty());
    a->EndUpdate();
    EXPECT_EQ(b->Index(), 4);
    EXPECT_EQ(b->Top(), 80);
    EXPECT_EQ(tree.UpdateCount(), 0);
    EXPECT_TRUE(ListInvariantsHold(tree));
}

TEST_F(NodeItemsTest, MovesAmongSiblings)
{
    TNodeItem *p = Root();
    TNodeItem *x = Child(p);
    TNodeItem *y = Child(p);
    TNodeItem *z = Child(p);
    // MoveUp takes a number of steps and stops early when the item is already first. Y had only X
    // before it, so two of the three steps have no effect.
    y->MoveUp(3);
    EXPECT_EQ(p->FirstChild(), y) << "one step, then no previous sibling";
    EXPECT_EQ(y->Next(), x);
    EXPECT_EQ(x->Next(), z);
    EXPECT_TRUE(ListInvariantsHold(tree));

    // Subtrees move whole: X gets two children, then goes below Z.
    Child(x);
    Child(x);
    // A height other than 20 makes the moved block 70 px, so offsets worked out from row counts
    // instead of real heights would be noticed.
    x->SetHeight(30);
    // The current item is kept as a row index, not as a pointer. The move has to rewrite it, from
    // 2 to 3 here, or it would name another item.
    tree.itemIndex = x->Index();
    x->MoveDown(1);
    EXPECT_EQ(p->LastChild(), x);
    EXPECT_EQ(z->Next(), x);
    EXPECT_EQ(tree.itemIndex, x->Index()) << "the current item moved with it";
    EXPECT_EQ(x->Index(), 3);
    // P, Y and Z now stand above X, 20 px each.
    EXPECT_EQ(x->Top(), 60);
    EXPECT_TRUE(ListInvariantsHold(tree));

    tree.editorActive = true;
    // Whether a move is possible is decided before the editor is closed, so a move without effect
    // does not interrupt an edit.
    x->MoveDown(2);
    EXPECT_EQ(tree.closedEditors, 0) << "no next sibling: nothing at all";
    z->MoveUp(1);
    EXPECT_EQ(tree.closedEditors, 1) << "the editor is closed before a move";
    EXPECT_TRUE(ListInvariantsHold(tree));
}

// The parts are laid out from left to right: indent, folder box, check box, content. They are
// computed from the row rectangle passed in, which is 30 px high here although the item's own
// height is 20.
TEST_F(NodeItemsTest, RectanglesOfTheRowParts)
{
    tree.folderWidth = 20;
    tree.checkboxWidth = 24;
    tree.clientWidth = 300;
    TNodeItem *a = Root();
    TNodeItem *b = Child(Child(a)); // level 2
    const TRect row{0, 40, 300, 70};
    // A part that is not shown comes back with its right edge one pixel left of its left edge; top
    // and bottom stay those of the row.
    const TRect empty{0, 40, -1, 70};

    EXPECT_EQ(b->GetPaddRect(row), (TRect{0, 40, 60, 70})) << "folders shown: (level + 1) folder widths";
    EXPECT_EQ(b->GetFolderRect(row), empty) << "no children, no folder flag";
    b->SetFolder(true);
    // (20 - 24) div 2 rounds towards zero: -2.
    EXPECT_EQ(b->GetFolderRect(row), (TRect{38, 43, 62, 67}));
    EXPECT_EQ(b->GetFolderRect(row, 2), (TRect{36, 41, 62, 67})) << "grown towards the top and left only";
    // The check box is 20 px square, centred in the 24 px column right of the indent: 60 + 2 = 62,
    // and 40 + 5 = 45. The tree's checkboxes switch is still off here; this rectangle depends on
    // the item's own flag.
    EXPECT_EQ(b->GetCheckRect(row), (TRect{62, 45, 82, 65}));
    EXPECT_EQ(b->GetCheckRect(row, 1), (TRect{61, 44, 83, 66}));
    // The content is moved right by the indent and keeps the full 300 px width, so it ends at 360
    // and not at the row's edge. With check boxes shown it starts 24 px later.
    EXPECT_EQ(b->GetContentRect(row), (TRect{60, 40, 360, 70}));
    tree.checkboxes = true;
    EXPECT_EQ(b->GetContentRect(row).Left, 84);
    b->SetCheckbox(false);
    EXPECT_EQ(b->GetCheckRect(row), empty);
    // Two levels of 20 px and the folder column come off the client width. The item's check box
    // was switched off above, so its column is not deducted.
    EXPECT_EQ(b->Width(), 300 - 40 - 20);
    a->SetExpanded(false);
    EXPECT_EQ(b->GetContentRect(row), empty) << "hidden";
    EXPECT_EQ(b->GetFolderRect(row), empty);
    EXPECT_EQ(a->BoundsRect(), (TRect{0, 0, 300, 20}));
    tree.folders = false;
    // Without folders the indent is level times folder width, 2 * 20. It does not depend on the
    // item being visible.
    EXPECT_EQ(b->GetPaddRect(row).Right, 40);
}

namespace {
// Counts destructions in a variable of the test, which must outlive each object. A second delete
// or a leak would then show as a wrong total.
struct Counted {
    explicit Counted(int &deaths) : fDeaths(deaths) {}
    ~Counted() { ++fDeaths; }
    int &fDeaths;
};
} // namespace

TEST_F(NodeItemsTest, OwnedObjectsAreFreedOnceWhenReplacedOrWithTheItem)
{
    int deaths = 0;
    {
        // The item lives in an inner block so that its destructor has run before the last count is
        // read.
        TNodeItem item;
        auto *first = new Counted(deaths);
        EXPECT_EQ(item.Put(first, 7), &item);
        EXPECT_EQ(item.Tag(), 7);
        // Setting the pointer already held must not free it, or the item would be left with a
        // dangling object. The next call passes a different object and frees the first.
        item.SetOwnsObj(first);
        EXPECT_EQ(deaths, 0) << "the object already held is kept";
        item.SetOwnsObj(new Counted(deaths));
        EXPECT_EQ(deaths, 1);
        item.SetOwnsObj(nullptr);
        EXPECT_EQ(deaths, 2);
        // Put alone hands over ownership: no SetOwnsObj follows, and the object is still freed
        // with the item.
        item.Put(new Counted(deaths), 1);
    }
    EXPECT_EQ(deaths, 3) << "freed with the item";
}

TEST_F(NodeItemsTest, RowsAreAddedWithAddRowOnly)
{
    tree.grid = true;
    // The columns must exist before the row is added, because the row sizes its cells from the
    // tree's column count at that moment.
    tree.columns.Add();
    tree.columns.Add();
    auto *row = static_cast<TZELRow *>(tree.AddChildNode(nullptr, new TZELRow()));
    EXPECT_EQ(row->ColCount(), 2) << "a grid row gets the tree's column count";
    try {
        row->AddNode();
        FAIL() << "AddNode on a row";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Use the 'AddRow' function"));
    }
    // The ways to add a plain item are closed on a row, which keeps a grid to TZELRow items. Code
    // that casts a grid's items to TZELRow depends on that.
    EXPECT_THROW(row->InsNode(), rtl::Exception);
    EXPECT_THROW(row->InsNode(imAfter), rtl::Exception);
    EXPECT_THROW(row->InsNode(12), rtl::Exception);
    TZELRow *child = row->AddRow();
    // InsRow puts the new row directly before this one on the same level, while AddRow puts it
    // below as a child.
    TZELRow *before = row->InsRow();
    EXPECT_EQ(child->Parent(), row);
    EXPECT_EQ(before->Next(), row);
    EXPECT_EQ(child->ColCount(), 2);
    EXPECT_TRUE(ListInvariantsHold(tree));
}

// Adds a three-column grid with two rows to the base fixture. Since row is inserted before first,
// row has index 0 and first has index 1, the numbers seen in the footer logs and messages.
class RowCellsTest : public NodeItemsTest {
protected:
    void SetUp() override
    {
        NodeItemsTest::SetUp();
        tree.grid = true;
        for (int k = 0; k < 3; ++k)
            tree.columns.Add();
        first = static_cast<TZELRow *>(tree.AddChildNode(nullptr, new TZELRow()));
        row = first->InsRow();
        tree.ClearLog();
    }
    TZELRow *first = nullptr;
    TZELRow *row = nullptr;
};

TEST_F(RowCellsTest, GetCellGoesThroughTheCellDataHook)
{
    row->SetCell(0, TZELValue(5));
    tree.columns.Items(1)->SetDataType(dtRowNumber);
    row->SetCell(1, TZELValue(QStringLiteral("stored")));
    // A row number column is computed from the index, counting from 1, so the stored text is
    // ignored: 1 for row and 2 for first.
    EXPECT_EQ(row->GetCell(1), TZELValue(row->Index() + 1)) << "the row number whatever is stored";
    EXPECT_EQ(first->GetCell(1), TZELValue(2));

    tree.columns.Items(0)->SetShowZeroValue(false);
    row->setIsReadOnly(0, true);
    TCellParams seen;
    // The hook is installed only now because it expects column 0. The reads of columns 3 and -1
    // further down run with it in place, so they also show that a column outside the grid does not
    // reach it. The parameters are copied out to be checked after the call.
    tree.onCellData = [&](int col, int r, TZELValue &value, TCellParams &params) {
        EXPECT_EQ(col, 0);
        EXPECT_EQ(r, row->Index());
        seen = params;
        value = TZELValue(value.AsInteger() * 10);
    };
    EXPECT_EQ(row->GetCell(0), TZELValue(50));
    EXPECT_EQ(row->getPCell(0)->AsInteger(), 5) << "the hook changes the copy only";
    EXPECT_FALSE(seen.ShowEmpty);
    EXPECT_TRUE(seen.Readonly);
    EXPECT_FALSE(seen.WinBtn);
    EXPECT_EQ(row->GetCell(3).Type(), vtNull) << "outside the columns";
    EXPECT_EQ(row->GetCell(-1).Type(), vtNull);
}

TEST_F(RowCellsTest, SetCellNotifiesOnlyARealChange)
{
    // Adding the row outside a batch marked it as modified, so the flag is cleared to make a later
    // change visible.
    row->SetModified(false);
    row->SetCell(2, TZELValue());
    EXPECT_FALSE(row->Modified()) << "the stored value is already null";
    EXPECT_TRUE(tree.posted.empty());
    EXPECT_TRUE(tree.footerLog.isEmpty());

    row->SetCell(2, TZELValue(3.5));
    EXPECT_TRUE(row->Modified());
    // The old value leaves the footer total before the new one enters it, and the footer is
    // redrawn last. The numbers are column and row.
    EXPECT_EQ(tree.footerLog, (QStringList{"exclude 2 0", "include 2 0", "refresh 2"}));
    ASSERT_EQ(tree.posted.size(), 1u);
    EXPECT_EQ(tree.posted[0], std::make_tuple(UM_CELLCHANGED, rtl::WPARAM(2), rtl::LPARAM(0)));

    tree.ClearLog();
    row->SetCell(2, TZELValue(3.5));
    EXPECT_TRUE(tree.posted.empty() && tree.footerLog.isEmpty()) << "equal: nothing at all";

    tree.inEditEvent = true;
    row->SetCell(2, TZELValue(4.5));
    EXPECT_TRUE(tree.posted.empty()) << "an edit event reports the change itself";
    tree.inEditEvent = false;

    tree.ClearLog();
    tree.BeginUpdate(-1);
    row->SetCell(2, TZELValue(5.5));
    // The totals are kept up to date during the batch because they are adjusted by single values.
    // The redraw and the message are left out.
    tree.EndUpdate(false);
    EXPECT_EQ(tree.footerLog, (QStringList{"exclude 2 0", "include 2 0"})) << "a batch stops after the footer total";
    EXPECT_TRUE(tree.posted.empty());

    tree.ClearLog();
    tree.currentCell = true;
    tree.curCol = 2;
    tree.itemIndex = 0;
    row->SetCell(2, TZELValue(6.5));
    EXPECT_TRUE(tree.footerLog.contains(QStringLiteral("format"))) << "the current cell is rebuilt";
}

TEST_F(RowCellsTest, ColumnsThatAffectTotalsRecountTheOthers)
{
    tree.columns.Items(0)->SetAffectsTotals(true);
    tree.columns.Items(1)->SetFooterType(ftSum);
    tree.columns.Items(2)->SetFooterType(ftText);
    tree.ClearLog();
    row->SetCell(0, TZELValue(1));
    // Column 0 is counted first. Column 1 is then taken out and put back because its sum may
    // depend on column 0, and column 0 is redrawn last. The text footer of column 2 holds no total
    // and is skipped.
    EXPECT_EQ(tree.footerLog, (QStringList{"exclude 0 0", "include 0 0", "exclude 1 0", "include 1 0", "refresh 1",
                                           "refresh 0"}));
}

TEST_F(RowCellsTest, ABooleanColumnRepaintsItsHeaderWhenItsCheckStateChanges)
{
    tree.countBools = true;
    TZELColumn *col = tree.columns.Items(1);
    col->SetDataType(dtBool);
    struct Step {
        TZELRow *row;
        TZELValue value;
        TAllCheckboxState state;
        int repaints;
    };
    // The repaint counts are running totals, as the log is not cleared between steps. With two
    // rows the state goes from one checked (indeterminate) to both checked, back to one, then to
    // none; each of these four changes repaints the header once.
    const Step steps[] = {
        {first, TZELValue(true), acsIndeterminate, 1},
        {row, TZELValue(true), acsChecked, 2},
        {row, TZELValue(true), acsChecked, 2},  // equal: nothing
        {row, TZELValue(1), acsChecked, 2},     // another value, the same state
        {first, TZELValue(false), acsIndeterminate, 3},
        {row, TZELValue(false), acsUnchecked, 4},
    };
    for (const Step &s : steps) {
        s.row->SetCell(1, s.value);
        EXPECT_EQ(col->AllCheckboxState(), s.state);
        EXPECT_EQ(tree.headerRepaints, s.repaints);
    }
}

TEST_F(RowCellsTest, CellBlocksAndFlagsStayInsideTheColumns)
{
    void *block = std::malloc(16);
    // The row takes over blocks made with malloc and releases them itself, so the test does not
    // free any of them.
    row->SetObjects(1, block);
    row->SetObjects(1, block);
    EXPECT_EQ(row->GetObjects(1), block) << "the block already held stays";
    row->SetObjects(1, std::malloc(8)); // releases the first (ASan reports a leak otherwise)
    row->SetObjects(2, std::malloc(8));
    // Shrinking drops the cells behind the new count together with what they own. Growing again
    // creates new cells, so column 2 does not get its old block back.
    row->SetColCount(2); // releases the block of column 2
    EXPECT_EQ(row->ColCount(), 2);
    row->SetColCount(4);
    EXPECT_EQ(row->GetObjects(2), nullptr) << "new cells start zeroed";
    EXPECT_EQ(row->getPCell(3)->Type(), vtNull);

    row->setIsEditable(0, false);
    EXPECT_FALSE(row->getIsEditable(0));
    // The editable state is stored inverted, as a flag that prevents editing, so a zeroed cell is
    // editable.
    EXPECT_TRUE(row->getPCellDatas(0)->Flags.Contains(cfPreventEdit));
    row->setWinBtn(0, true);
    EXPECT_TRUE(row->getWinBtn(0));
    row->getPCellDatas(3)->DataType = dtColor;
    EXPECT_TRUE(row->getWinBtn(3)) << "a colour cell has its window button";
    row->setCellType(0, ctButton);
    EXPECT_EQ(row->getCellType(0), ctButton);
    row->setShowDecimal(0, true);
    EXPECT_TRUE(row->getShowDecimal(0));
    // The row's own count, 4 by now, is the limit and not the grid's three columns. Writes just
    // outside either end are ignored, and reads give false, ctNone or null.
    for (int col : {-1, 4}) {
        row->SetObjects(col, nullptr);
        row->setIsReadOnly(col, true);
        EXPECT_FALSE(row->getIsReadOnly(col));
        EXPECT_TRUE(row->getIsEditable(1)) << "a write outside changed nothing inside";
        EXPECT_EQ(row->getCellType(col), ctNone);
        EXPECT_EQ(row->getPCell(col), nullptr);
        EXPECT_EQ(row->getPCellDatas(col), nullptr);
        EXPECT_EQ(row->GetObjects(col), nullptr);
    }
}

TEST_F(NodeItemsTest, ItemAtYFindsTheVisibleRow)
{
    TNodeItem *a = Root();
    TNodeItem *a1 = Child(a);
    Child(a1);
    TNodeItem *b = Root();
    TNodeItem *empty = Root();
    empty->SetHeight(0);
    TNodeItem *c = Root();
    a1->SetExpanded(false);
    // A 0-20, A1 20-40 (its child hidden), B 40-60, the empty row, C 60-80.
    const std::pair<int, TNodeItem *> cases[] = {
        {0, a}, {19, a}, {20, a1}, {39, a1}, {40, b}, {59, b}, {60, c}, {79, c}, {80, nullptr}, {-1, nullptr},
    };
    for (const auto &[y, expected] : cases)
        EXPECT_EQ(tree.ItemAtY(y), expected) << "y = " << y;
    EXPECT_EQ(a1->NextVisible(), b);
    // The row of height 0 stands between B and C in the list and is passed over, as a row without
    // height does not count as visible.
    EXPECT_EQ(c->PrevVisible(), b);
    EXPECT_EQ(a->PrevVisible(), nullptr);
    EXPECT_EQ(tree.LastVisible(), c);
}

TEST_F(NodeItemsTest, EditAtomsAreVisitedRoundTheVisibleRows)
{
    TNodeItem *a = Root();
    TNodeItem *b = Root();
    TNodeItem *c = Root();
    a->Content().Edit(1, "a1").Text("x").Edit(2, "a2");
    b->Content().Text("nothing to edit");
    c->Content().Edit(3, "c3");
    auto ids = [&](TNodeItem *start, bool forward) {
        std::vector<int> out;
        // The range object is a temporary that is gone once the enumerator has been made, so the
        // enumerator has to carry the tree, the start row and the direction itself.
        for (TEditAtomEnumerator e = tree.EditableAtoms(start, forward).GetEnumerator(); e.MoveNext();)
            out.push_back(e.Current()->ID());
        return out;
    };
    // Without a start row the walk begins at the first row going forward and at the last row going
    // backward.
    EXPECT_EQ(ids(nullptr, true), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(nullptr, false), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ids(c, true), (std::vector<int>{3, 1, 2})) << "wrapping to the first row";
    // B has nothing to edit, so the walk goes on to A, backwards through its atoms, then wraps to
    // C and ends before reaching B again.
    EXPECT_EQ(ids(b, false), (std::vector<int>{2, 1, 3}));
    TestTree none;
    EXPECT_TRUE(TEditAtomEnumerator(&none, nullptr, true).MoveNext() == false);
}

TEST_F(NodeItemsTest, TheHitTestRecordNamesItsCell)
{
    tree.columns.Add();
    TZELColumn *col = tree.columns.Add();
    Root();
    TNodeItem *r = Root();
    TMouseItemInfo info;
    EXPECT_EQ(info.Location(), (vcl::TPoint{-1, -1}));
    EXPECT_EQ(info.AtomID(), 0);
    info.column = col;
    info.row = r;
    info.downPos = {10, 5};
    info.x = 14;
    info.y = 2;
    // The steps are the distance from the point where the button went down: 14 - 10 = 4 and 2 - 5
    // = -3, so they carry a sign.
    EXPECT_EQ(info.StepX(), 4);
    EXPECT_EQ(info.StepY(), -3);
    // Column and row are both the second of their kind, hence index 1 for each; the last part
    // stays 0 because no atom was set.
    EXPECT_EQ(info.GridCoords(), TGridCoords::Init(1, 1, 0));
}

// Seeded random sequences of the model's own operations over a few thousand items, with
// every invariant checked after each step outside a batch.
TEST(NodeItemsRandomTest, InvariantsHoldAfterEveryOperation)
{
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Draws from 0 to n - 1, so n must be at least 1. The sequence repeats for a seed with the
        // same standard library; another library may map the generator's numbers differently.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        TestTree tree;
        tree.grid = true;
        tree.defaults.SetRowHeight(18);
        for (int k = 0; k < 3; ++k)
            tree.columns.Add();
        // The cast holds because each item of this tree is added as a TZELRow. The first row is
        // added before the loop, and no operation removes rows, so there is an item to pick in
        // each step.
        auto randomItem = [&]() -> TZELRow * { return static_cast<TZELRow *>(tree.Items(pick(tree.Count()))); };
        tree.AddChildNode(nullptr, new TZELRow());
        int batch = 0;
        for (int step = 0; step < 3000; ++step) {
            const int op = pick(100);
            TZELRow *item = randomItem();
            // At the limit of 3000 rows the adding branches fail and their numbers fall through to
            // later ones: 0 to 47 then toggle an expansion.
            if (op < 40 && tree.Count() < 3000) {
                // Attach: a new last child somewhere, or a new top-level row.
                tree.AddChildNode(pick(6) == 0 ? nullptr : item, new TZELRow());
            } else if (op < 48 && tree.Count() < 3000) {
                item->InsRow();
            } else if (op < 60) {
                item->SetExpanded(!item->Expanded());
            } else if (op < 63) {
                item->ToggleExpand();
            } else if (op < 70) {
                // Gives -5 to 34, so negative heights, which must become 0, and rows of no height
                // are part of the mix.
                item->SetHeight(pick(40) - 5);
            } else if (op < 78) {
                item->SetRadioMode(pick(2) == 0);
                item->SetChecked(pick(3) != 0);
                if (item->Checked() && item->RadioMode()) {
                    // The sibling check starts from the parent's first child, so it covers items
                    // below a parent; for a top-level item the loop has nothing to visit.
                    for (TNodeItem *s = item->Parent() ? item->Parent()->FirstChild() : nullptr; s; s = s->Next()) {
                        if (s != item && s->RadioMode()) {
                            ASSERT_FALSE(s->Checked()) << "a radio sibling stayed checked";
                        }
                    }
                }
            } else if (op < 86) {
                const int col = pick(4); // 3 is outside and must be ignored
                item->SetCell(col, TZELValue(pick(5)));
                if (col < 3) {
                    ASSERT_EQ(item->getPCell(col)->AsInteger(), item->GetCell(col).AsInteger());
                }
            } else if (op < 91) {
                pick(2) ? item->MoveUp(1 + pick(2)) : item->MoveDown(1 + pick(2));
            } else if (op < 94 && tree.Count() < 3000) {
                // An item batch around the rows added under it.
                item->BeginUpdate();
                // Adds one to five rows, as the loop includes 0.
                for (int k = pick(5); k >= 0; --k)
                    item->AddRow();
                item->EndUpdate();
            } else if (op < 96 && !batch) {
                // A tree batch around the next few operations.
                batch = 1 + pick(8);
                tree.BeginUpdate(pick(tree.Count()));
            } else if (op < 98) {
                item->ExpandAll();
            } else {
                item->CollapseAll();
            }
            if (batch && --batch == 0)
                tree.EndUpdate(true);
            // Indexes and offsets may be out of date while a batch is open, so the invariants are
            // asked for only once it has closed.
            if (!batch) {
                ASSERT_TRUE(ListInvariantsHold(tree)) << "after step " << step << ", operation " << op;
            }
        }
        // About 48 of 100 steps add one row and another 3 add three on average, roughly 1440 + 270
        // rows over 3000 steps, which leaves some room above the bound.
        EXPECT_GT(tree.Count(), 1500) << "a few thousand items";
    }
}
