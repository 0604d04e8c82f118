// The node tree's structure editing on a form offscreen: adding with the modified mark,
// inserting above the view, deleting items, children and ranges with their destroy events
// and the current row, cut lists, moving subtrees, exchanging, sorting (flat lists, trees
// with child rows, the current row), expanding everything, the column count, the guard
// against handlers that change the tree while items go, seeded random sequences of the
// tree's own operations, and the tree view's sorted insertion.
#include "richcontrols/Didar.ZELControls.h"
#include "richcontrols/Didar.ZELTreeView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/richcontrols/nodetree_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <random>

using namespace vcl;

namespace {

// Runs the Qt event queue three times in a row, so that events posted by a handler in one pass
// still get their turn in the next.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Gives each test a fresh tree of the chosen class on its own form. Tests work through `tree` and
// never delete it: TearDown deletes just the form.
template <class Tree> class StructureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = nodetreetest::PlaceTreeOnForm<Tree>(form, vcl::Bounds(0, 0, 200, 150));
        tree->HandleNeeded();
        Pump();
    }
    // This runs after the test body has returned, when its locals are gone. A handler left in
    // place could write to them as the form's destruction takes the items, so the handlers must be
    // dropped before the form is deleted.
    void TearDown() override
    {
        // The handlers capture the test's locals.
        tree->OnItemDestroy = nullptr;
        tree->OnItemExchange = nullptr;
        delete form;
        Pump();
        // The setting belongs to the class, not to one tree, so it is put back here to keep one
        // test's choice from reaching the next.
        TNodeTree::SetAnimationsTimed(true);
    }
    // Top-level rows tagged 0..n-1.
    void AddRows(int n)
    {
        // Numbering restarts at 0 on each call whatever the tree already holds, so the tags tell
        // rows apart only when the tree was empty before.
        for (int k = 0; k < n; ++k)
            tree->AddChildNode(nullptr)->SetTag(k);
    }
    // The tags in display order.
    std::vector<int> Tags() const
    {
        std::vector<int> tags;
        // Count and Items run over child rows as well as the top level: a root 0 with child 10,
        // followed by a root 1, gives 0, 10, 1.
        for (int k = 0; k < tree->Count(); ++k)
            tags.push_back(tree->Items(k)->Tag());
        return tags;
    }
    // The tree's levels in display order.
    std::vector<int> Levels() const
    {
        std::vector<int> levels;
        for (int k = 0; k < tree->Count(); ++k)
            levels.push_back(tree->Items(k)->Level());
        return levels;
    }

    TForm *form = nullptr;
    Tree *tree = nullptr;
};

using StructureTest = StructureFixture<TNodeTree>;
using TreeViewTest = StructureFixture<TZELTreeView>;

// Ascending order: tags 2 and 5 give -3, so 2 goes first. The subtraction relies on the small tags
// used here; values far apart in int would overflow it.
int ByTag(TNodeItem *a, TNodeItem *b) { return a->Tag() - b->Tag(); }

// --- adding and inserting

TEST_F(StructureTest, ItemsAddedOutsideABatchAreMarkedModified)
{
    TNodeItem *a = tree->AddChildNode(nullptr);
    TNodeItem *b = tree->InsertBeforeNode(a);
    // Inside the batch neither way of adding sets the mark. The finished tree is b, a [d, c],
    // since each inserted item takes the place just before its reference item.
    tree->BeginUpdate();
    TNodeItem *c = tree->AddChildNode(a);
    TNodeItem *d = tree->InsertBeforeNode(c);
    tree->EndUpdate(true);
    EXPECT_TRUE(a->Modified());
    EXPECT_TRUE(b->Modified());
    EXPECT_FALSE(c->Modified());
    EXPECT_FALSE(d->Modified());
    EXPECT_EQ(tree->Items(0), b);
    EXPECT_EQ(a->FirstChild(), d);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(StructureTest, InsertingAboveTheViewKeepsTheVisibleRowsInPlace)
{
    AddRows(20);
    const int h = tree->Items(0)->Height();
    ASSERT_GT(h, 0);
    // All rows have the same height, so a scroll of 3 * h ends exactly on the top edge of row 3.
    // The assertion below stops the test if the scroll was cut short.
    tree->SetTopPos(3 * h);
    TNodeItem *onTop = tree->FirstInView();
    ASSERT_EQ(onTop, tree->Items(3));
    tree->InsertBeforeNode(tree->Items(1));
    // The new row at index 1 adds h above the view. Were the scroll position to stay at 3 * h, the
    // visible rows would slip down by one.
    EXPECT_EQ(tree->TopPos(), 4 * h);
    EXPECT_EQ(tree->FirstInView(), onTop) << "the same row stays at the top";
    // Items added through an item's own calls reach the same insertion.
    tree->Items(0)->InsNode(imBefore);
    EXPECT_EQ(tree->TopPos(), 5 * h);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

// --- deleting

TEST_F(StructureTest, RangesAreClampedAndDeletedLastFirst)
{
    // Both bounds are inclusive. An inverted range such as 5..2 deletes nothing, -3..1 is cut to
    // rows 0 and 1, and 4..99 to rows 4 and 5.
    struct Case {
        int start, end;
        std::vector<int> left;
    } cases[] = {
        {5, 2, {0, 1, 2, 3, 4, 5}},
        {-3, 1, {2, 3, 4, 5}},
        {4, 99, {0, 1, 2, 3}},
        {2, 2, {0, 1, 3, 4, 5}},
        {-1, 9, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        tree->Clear();
        AddRows(6);
        std::vector<int> destroyed;
        // Set after Clear and dropped right after Delete, so the list holds the events of this one
        // range.
        tree->OnItemDestroy = [&](TNodeItem *item) { destroyed.push_back(item->Tag()); };
        tree->Delete(c.start, c.end);
        tree->OnItemDestroy = nullptr;
        EXPECT_EQ(Tags(), c.left);
        // Tags equal row numbers here, so reading the events backwards must give ascending tags:
        // 4..99 destroys 5, then 4, which reads 4, 5 in reverse.
        EXPECT_TRUE(std::is_sorted(destroyed.rbegin(), destroyed.rend())) << "last first";
        EXPECT_EQ(destroyed.size(), 6 - c.left.size());
        EXPECT_EQ(tree->RootCount(), int(c.left.size()));
        EXPECT_TRUE(ListInvariantsHold(*tree));
    }
}

TEST_F(StructureTest, DeletingAParentTakesItsSubtreeChildrenFirst)
{
    AddRows(3);
    TNodeItem *p = tree->Items(1);
    // The tree becomes 0, 1 [10 [11], 12], 2, so tag 12 stands in row 4 and tag 2 in row 5.
    TNodeItem *c1 = tree->AddChildNode(p);
    c1->SetTag(10);
    tree->AddChildNode(c1)->SetTag(11);
    tree->AddChildNode(p)->SetTag(12);
    std::vector<int> destroyed;
    tree->OnItemDestroy = [&](TNodeItem *item) { destroyed.push_back(item->Tag()); };
    // A range holding a parent and part of its subtree deletes each item once.
    tree->Delete(1, 3);
    // Rows 1 to 3 hold tags 1, 10 and 11. Tag 12 is in row 4, below the range, and goes because
    // its parent goes.
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2}));
    // Sorting sets the event order aside, so this part checks which items went and that none was
    // reported twice.
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<int>{1, 10, 11, 12}));
    EXPECT_EQ(tree->LastRoot(), tree->Items(1));
    EXPECT_TRUE(ListInvariantsHold(*tree));

    destroyed.clear();
    TNodeItem *q = tree->Items(0);
    tree->AddChildNode(q)->SetTag(20);
    tree->AddChildNode(tree->AddChildNode(q))->SetTag(22);
    // The middle item was created inside the nested call and has no variable. It is found by its
    // row: q is 0, its first child 1, and this one 2.
    tree->Items(2)->SetTag(21);
    tree->Delete(q);
    EXPECT_EQ(destroyed, (std::vector<int>{20, 21, 22, 0})) << "descendants in display order, then the item";
    EXPECT_EQ(Tags(), (std::vector<int>{2}));
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

// A range goes in one pass; what it leaves and the events it raises are those of deleting
// its rows one by one from the last to the first, whatever the range holds: parents with
// part of their subtree, descendants reaching below the range, collapsed rows, the current
// row inside, below or after it.
TEST_F(StructureTest, ARangeDeletesAsItsRowsOneByOneFromTheLast)
{
    // What a deletion leaves behind, held as plain numbers instead of item pointers, because the
    // two ways of deleting run on separately built trees. The tops show whether the remaining rows
    // were laid out again at the same positions.
    struct Outcome {
        std::vector<int> destroyed, tags, levels, tops;
        int itemIndex = 0, rootCount = 0, lastRoot = -1, visibleHeight = 0;
        bool operator==(const Outcome &) const = default;
    };
    // A seeded tree of about sixty rows in four levels, tagged in creation order.
    auto build = [&](unsigned seed) {
        tree->Clear();
        // The generator restarts from the seed, so two calls with one seed make the same draws in
        // the same order and build equal trees. The comparison below depends on that.
        std::mt19937 rng(seed);
        // Draws from 0 to n - 1, so n must be at least 1.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        int tag = 0;
        for (int k = 0; k < 60; ++k) {
            // The first three rows are roots without a draw; later about one row in five is.
            // Picking a random parent therefore always finds rows to choose from.
            TNodeItem *parent = k < 3 || pick(5) == 0 ? nullptr : tree->Items(pick(tree->Count()));
            // A parent at level 3 is swapped for its own parent at level 2, so new rows reach
            // level 3 at the deepest.
            if (parent && parent->Level() >= 3)
                parent = parent->Parent();
            TNodeItem *item = tree->AddChildNode(parent);
            item->SetTag(tag++);
            item->SetHeight(10 + pick(3) * 5);
        }
        for (int k = 0; k < tree->Count(); ++k)
            if (pick(4) == 0)
                tree->Items(k)->SetExpanded(false);
    };
    auto outcome = [&](std::vector<int> destroyed) {
        Outcome o;
        o.destroyed = std::move(destroyed);
        o.tags = Tags();
        o.levels = Levels();
        for (int k = 0; k < tree->Count(); ++k)
            o.tops.push_back(tree->Items(k)->Top());
        o.itemIndex = tree->ItemIndex();
        o.rootCount = tree->RootCount();
        // Row tags start at 0, so -1 can stand for a tree without roots.
        o.lastRoot = tree->LastRoot() ? tree->LastRoot()->Tag() : -1;
        o.visibleHeight = tree->VisibleHeight();
        return o;
    };
    // With 60 rows, a current of -1 is row 59 and the range 50..99 ends at row 59. The case 3..3
    // with current row 4 covers a current row directly below the range, provided row 3 has no
    // subtree reaching it.
    struct Case {
        int start, end, current; // current: a row, or a row counted from the end when negative
    } cases[] = {{0, 59, 30}, {5, 20, 12}, {5, 20, 40}, {10, 12, 11}, {10, 12, -1}, {3, 3, 4}, {0, 0, 0}, {50, 99, 2}};
    for (unsigned seed : {3u, 4u, 5u}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << c.start << ".." << c.end);
            std::vector<int> destroyed;
            tree->OnItemDestroy = [&](TNodeItem *item) { destroyed.push_back(item->Tag()); };
            // Evaluated at each call and not once, because a row counted from the end needs the
            // Count of the tree just built.
            auto current = [&] { return c.current >= 0 ? c.current : tree->Count() + c.current; };

            build(seed);
            tree->SetItemIndex(current());
            destroyed.clear(); // Clear's own events
            tree->Delete(c.start, c.end);
            const Outcome range = outcome(destroyed);
            ASSERT_TRUE(ListInvariantsHold(*tree));

            build(seed);
            tree->SetItemIndex(current());
            destroyed.clear();
            // The items are collected before the first deletion, since row numbers shift as rows
            // go.
            std::vector<TNodeItem *> rows;
            for (int k = std::max(c.start, 0); k <= std::min(c.end, tree->Count() - 1); ++k)
                rows.push_back(tree->Items(k));
            tree->BeginUpdate(c.start);
            // Descendants stand below their parent in display order, so going from the last row up
            // deletes them first. In the other direction a parent would take its subtree along and
            // leave pointers to freed items in `rows`.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                tree->Delete(*it);
            tree->EndUpdate(true);
            const Outcome oneByOne = outcome(destroyed);
            tree->OnItemDestroy = nullptr;

            EXPECT_EQ(range.destroyed, oneByOne.destroyed) << "the same destroy events in the same order";
            EXPECT_EQ(range.tags, oneByOne.tags);
            EXPECT_EQ(range.levels, oneByOne.levels);
            EXPECT_EQ(range.tops, oneByOne.tops);
            EXPECT_EQ(range.itemIndex, oneByOne.itemIndex) << "the same current row or remembered place";
            EXPECT_EQ(range.rootCount, oneByOne.rootCount);
            EXPECT_EQ(range.lastRoot, oneByOne.lastRoot);
            EXPECT_EQ(range.visibleHeight, oneByOne.visibleHeight);
            // Two runs that deleted nothing would agree on everything above, so each case must
            // have removed something.
            EXPECT_FALSE(range.destroyed.empty());
        }
    }
}

TEST_F(StructureTest, ChildrenOnlyKeepsTheItemAndEmptiesItsCounts)
{
    AddRows(2);
    TNodeItem *p = tree->Items(0);
    TNodeItem *c = tree->AddChildNode(p);
    tree->AddChildNode(c);
    tree->AddChildNode(p);
    // Row 2 is the grandchild, so the current item is among those about to go.
    tree->SetItemIndex(2);
    p->Clear();
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_EQ(p->ChildCount(), 0);
    EXPECT_EQ(p->TotalChildren(), 0);
    EXPECT_EQ(p->LastChild(), nullptr);
    // A remembered place is stored as the complement of its row, which keeps it negative: the
    // parent's row 0 becomes ~0, that is -1.
    EXPECT_EQ(tree->ItemIndex(), ~0) << "no current item, the parent's row remembered";
    EXPECT_TRUE(ListInvariantsHold(*tree));
    p->Clear();
    EXPECT_EQ(tree->Count(), 2) << "nothing to remove";
}

TEST_F(StructureTest, TheCurrentRowAfterADeletionStaysCurrent)
{
    AddRows(6);
    TNodeItem *current = tree->Items(4);
    tree->SetItemIndex(4);
    tree->Items(1)->Delete();
    EXPECT_EQ(tree->Current(), current) << "the same item, one row up";
    EXPECT_EQ(tree->ItemIndex(), 3);

    // Deleting the current item leaves no current item and remembers its row.
    tree->Delete(current);
    // Row 3 is remembered as ~3, which is -4. Applying ~ again gives the row back, as the
    // SetItemIndex call below does.
    EXPECT_EQ(tree->ItemIndex(), ~3);
    EXPECT_EQ(tree->Current(), nullptr);
    tree->SetItemIndex(~tree->ItemIndex());
    EXPECT_EQ(tree->Current(), tree->Items(3)) << "the row now at that place";

    // The last row: the remembered place is clamped to the list.
    tree->SetItemIndex(tree->Count() - 1);
    tree->Delete(tree->Items(tree->Count() - 1));
    // Four rows were left and row 3 was current. After its deletion three remain, so the place is
    // pulled back to row 2 and stored as ~2, which is -3, the negated count.
    EXPECT_EQ(tree->ItemIndex(), -tree->Count());
    tree->Delete(0, tree->Count() - 1);
    EXPECT_EQ(tree->ItemIndex(), -1) << "an empty list: no row to remember";
}

TEST_F(StructureTest, ACutListTakesTheItemsWithoutFreeingThem)
{
    AddRows(3);
    TNodeItem *p = tree->Items(1);
    TNodeItem *c = tree->AddChildNode(p);
    int destroyed = 0;
    tree->OnItemDestroy = [&](TNodeItem *) { ++destroyed; };
    TNodeTree::TNodeCutList cut;
    // With false the item itself goes along with its children. The list receives them parent first
    // and owns them from then on, which is why no destroy event is raised.
    tree->Delete(p, false, &cut);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].get(), p);
    EXPECT_EQ(cut[1].get(), c);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(ListInvariantsHold(*tree));
    // Cut items are no longer the tree's to delete, move or exchange.
    tree->Delete(c);
    EXPECT_FALSE(tree->MoveNode(p, tree->Items(0), imAfter));
    // Exchange has no result to test, so the unchanged tags below show that it left the tree
    // alone.
    tree->Exchange(p, tree->Items(0));
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(ListInvariantsHold(*tree));
    // A cut item can be placed again.
    TNodeItem *back = tree->AddChildNode(nullptr, cut[0].release());
    // release() hands p over to the tree, so the list no longer frees it. The child c stays in
    // cut[1] and is freed with the list when the test ends.
    EXPECT_EQ(back, p);
    // Cutting undid the link between p and c, so p returns as a plain leaf.
    EXPECT_EQ(p->ChildCount(), 0);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(StructureTest, ClearRaisesOneDestroyPerItemLastFirstAndResets)
{
    AddRows(2);
    // Builds a grandchild, so that there is some depth for Clear to reset.
    tree->AddChildNode(tree->AddChildNode(tree->Items(0)));
    tree->SetItemIndex(1);
    std::vector<TNodeItem *> order;
    std::vector<TNodeItem *> expected;
    // Collected before Clear, from the last row to the first. By the time the two lists are
    // compared the items are gone, so the pointers are compared but never followed.
    for (int k = tree->Count() - 1; k >= 0; --k)
        expected.push_back(tree->Items(k));
    tree->OnItemDestroy = [&](TNodeItem *item) { order.push_back(item); };
    tree->Clear();
    EXPECT_EQ(order, expected);
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_EQ(tree->RootCount(), 0);
    EXPECT_EQ(tree->LastRoot(), nullptr);
    EXPECT_EQ(tree->MainDepth(), 0);
    EXPECT_EQ(tree->TotalHeight(), 0);
    EXPECT_EQ(tree->ItemIndex(), -1);
    EXPECT_EQ(tree->TopPos(), 0);
}

TEST_F(StructureTest, DestroyHandlersCannotChangeTheTree)
{
    AddRows(3);
    int refused = 0;
    // Tries both an insertion and a deletion for each item that goes. The exceptions are caught
    // inside the handler, so the deletion that raised the event can run to its end.
    tree->OnItemDestroy = [&](TNodeItem *) {
        try {
            tree->AddChildNode(nullptr);
        } catch (const rtl::Exception &) {
            ++refused;
        }
        try {
            tree->Delete(tree->Items(0));
        } catch (const rtl::Exception &) {
            ++refused;
        }
    };
    tree->Delete(tree->Items(1));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2}));
    tree->Clear();
    // The single deletion gave 2 refusals; Clear then destroys the two remaining rows at 2
    // refusals each, which makes 6.
    EXPECT_EQ(refused, 6);
    tree->OnItemDestroy = nullptr;
    tree->AddChildNode(nullptr);
    EXPECT_EQ(tree->Count(), 1) << "the guard is lifted afterwards";

    // A handler that raises still leaves an empty, reset tree.
    AddRows(2);
    tree->SetItemIndex(2);
    tree->OnItemDestroy = [](TNodeItem *) { throw rtl::Exception(QStringLiteral("refusé")); };
    // The exception leaves Clear, yet the items are gone and the current row is reset by then, so
    // the caller gets an empty tree and not a half-cleared one.
    EXPECT_THROW(tree->Clear(), rtl::Exception);
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_EQ(tree->ItemIndex(), -1);
    tree->OnItemDestroy = nullptr;
    tree->AddChildNode(nullptr);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

// --- moving and exchanging

TEST_F(StructureTest, AMovedSubtreeKeepsItsShape)
{
    // 0; 1 [10 [11 [12]], 13]; 2: the last child 13 lies at depth 1 below the source.
    auto build = [&] {
        tree->Clear();
        AddRows(3);
        // Before each move the rows are 0: tag 0, 1: tag 1, 2: tag 10, 3: tag 11, 4: tag 12, 5:
        // tag 13, 6: tag 2. Destination 6 in the cases is therefore the last root.
        TNodeItem *src = tree->Items(1);
        TNodeItem *a = tree->AddChildNode(src);
        a->SetTag(10);
        TNodeItem *b = tree->AddChildNode(a);
        b->SetTag(11);
        tree->AddChildNode(b)->SetTag(12);
        tree->AddChildNode(src)->SetTag(13);
        tree->SetItemIndex(src->Index());
        return src;
    };
    std::vector<std::pair<TNodeItem *, TNodeItem *>> events;
    tree->OnItemExchange = [&](TControl *, TNodeItem *x, TNodeItem *y) { events.emplace_back(x, y); };
    // Without a destination the subtree goes to the end of the top level, even with imBefore.
    // Moving inside tag 0 lowers the whole subtree by one level: 0, 1, 2, 3, 1 becomes 1, 2, 3, 4,
    // 2.
    struct Case {
        int destination; // -1: none
        TNodeInsertMode mode;
        std::vector<int> tags, levels;
    } cases[] = {
        {6, imAfter, {0, 2, 1, 10, 11, 12, 13}, {0, 0, 0, 1, 2, 3, 1}},
        {0, imInside, {0, 1, 10, 11, 12, 13, 2}, {0, 1, 2, 3, 4, 2, 0}},
        {0, imBefore, {1, 10, 11, 12, 13, 0, 2}, {0, 1, 2, 3, 1, 0, 0}},
        {-1, imBefore, {0, 2, 1, 10, 11, 12, 13}, {0, 0, 0, 1, 2, 3, 1}},
        {6, imInside, {0, 2, 1, 10, 11, 12, 13}, {0, 0, 1, 2, 3, 4, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << " mode " << int(c.mode));
        // Rebuilt for each case, because the destinations are row numbers of the starting layout.
        TNodeItem *src = build();
        events.clear();
        EXPECT_TRUE(tree->MoveNode(src, tree->Items(c.destination), c.mode));
        EXPECT_EQ(Tags(), c.tags);
        EXPECT_EQ(Levels(), c.levels);
        EXPECT_EQ(tree->Current(), src);
        // A move raises a single exchange event that names the moved item on both sides, however
        // many rows travel with it.
        EXPECT_EQ(events, (std::vector<std::pair<TNodeItem *, TNodeItem *>>{{src, src}}));
        EXPECT_TRUE(ListInvariantsHold(*tree));
    }
}

TEST_F(StructureTest, MovesIntoTheOwnSubtreeAreIgnored)
{
    AddRows(2);
    TNodeItem *p = tree->Items(0);
    TNodeItem *c = tree->AddChildNode(p);
    TNodeItem *g = tree->AddChildNode(c);
    int events = 0;
    tree->OnItemExchange = [&](TControl *, TNodeItem *, TNodeItem *) { ++events; };
    // Placing p next to or inside one of its own descendants would make the branch its own
    // ancestor. Such calls return false, raise no event and leave the levels as they were.
    EXPECT_FALSE(tree->MoveNode(p, p, imAfter));
    EXPECT_FALSE(tree->MoveNode(p, c, imBefore));
    EXPECT_FALSE(tree->MoveNode(p, g, imInside));
    EXPECT_FALSE(tree->MoveNode(nullptr, g, imInside));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 2, 0}));
    // Out of a parent: the grandchild climbs to the top level.
    EXPECT_TRUE(g->Move(nullptr, imInside));
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 0, 0}));
    // The moved item goes behind the existing roots, so it also becomes the new last root.
    EXPECT_EQ(tree->LastRoot(), g);
    EXPECT_EQ(c->LastChild(), nullptr);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(StructureTest, ExchangeOnlySwapsSiblingLeaves)
{
    AddRows(4);
    TNodeItem *c = tree->AddChildNode(tree->Items(3));
    tree->SetItemIndex(0);
    tree->Exchange(tree->Items(0), tree->Items(2));
    EXPECT_EQ(Tags(), (std::vector<int>{2, 1, 0, 3, 0}));
    EXPECT_EQ(tree->ItemIndex(), 2) << "the current item moved with its row";
    // Three calls that must do nothing: c has another parent, row 3 has a child, and a null item
    // has no place to swap.
    tree->Exchange(tree->Items(0), c);
    tree->Exchange(tree->Items(0), tree->Items(3));
    tree->Exchange(nullptr, tree->Items(3));
    EXPECT_EQ(Tags(), (std::vector<int>{2, 1, 0, 3, 0}));
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

// --- sorting

TEST_F(StructureTest, SortOrdersFlatListsAndKeepsTheCurrentRow)
{
    std::mt19937 rng(7);
    // Covers sorted, reversed, all-equal and heavily repeated values as well as a bare pair. The
    // 200 random values below lie between 0 and 49, so repeats are certain there too.
    std::vector<std::vector<int>> inputs = {
        {3, 1, 2}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {2, 2, 2, 2}, {4, 1, 4, 1, 4, 1, 3}, {9, 8},
    };
    std::vector<int> many(200);
    for (int &v : many)
        v = int(rng() % 50);
    inputs.push_back(many);
    for (const auto &values : inputs) {
        SCOPED_TRACE(values.size());
        tree->Clear();
        for (int v : values)
            tree->AddChildNode(nullptr)->SetTag(v);
        // Heights cycle through 10, 17 and 24, so rows changing places also shift the positions of
        // the rows between them.
        for (int k = 0; k < tree->Count(); ++k)
            tree->Items(k)->SetHeight(10 + k % 3 * 7);
        TNodeItem *current = tree->Items(int(values.size()) / 2);
        tree->SetItemIndex(current->Index());
        tree->Sort(0, tree->Count() - 1, ByTag);
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tags(), expected);
        // Compared by pointer, because several rows may carry the same tag. The tags alone could
        // not tell whether the current row followed its own item.
        EXPECT_EQ(tree->Current(), current);
        EXPECT_TRUE(ListInvariantsHold(*tree));
    }
    // Only the range is sorted; an empty or inverted range does nothing.
    tree->Clear();
    for (int v : {5, 4, 3, 2, 1})
        tree->AddChildNode(nullptr)->SetTag(v);
    // Both ends are included: rows 1 to 3 hold 4, 3, 2 and become 2, 3, 4, while 5 and 1 stay at
    // the ends.
    tree->Sort(1, 3, ByTag);
    EXPECT_EQ(Tags(), (std::vector<int>{5, 2, 3, 4, 1}));
    tree->Sort(3, 1, ByTag);
    // Cut to the list, this range holds row 0 alone, so there is nothing to order. In the same way
    // -4..40 further down becomes 0..4 and sorts the whole list.
    tree->Sort(-4, 0, ByTag);
    EXPECT_EQ(Tags(), (std::vector<int>{5, 2, 3, 4, 1}));
    tree->Sort(-4, 40, ByTag);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(StructureTest, SortingRowsWithChildrenNeverReadsOutsideTheRange)
{
    // Values 2, 9, 5, 1 where 1 is the child of 5: the exchange of rows 1 and 3 is
    // refused, and a pivot moved anyway sends the backward scan past row 0.
    const std::vector<int> values = {2, 9, 5};
    for (int v : values)
        tree->AddChildNode(nullptr)->SetTag(v);
    tree->AddChildNode(tree->Items(2))->SetTag(1);
    int calls = 0;
    bool outside = false;
    auto compare = [&](TNodeItem *a, TNodeItem *b) {
        ++calls;
        // Once set, the flag stays set. The null tests come before the Owner calls, and the tags
        // are not read after a bad pair, so a stray row is reported by the checks below instead of
        // crashing the comparison.
        outside = outside || !a || !b || a->Owner() != tree || b->Owner() != tree;
        return outside ? 0 : a->Tag() - b->Tag();
    };
    tree->Sort(0, 3, compare);
    // Without this, a sort that never called the comparison would pass the next check.
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(outside);
    // The only sibling leaves are 2 and 9, already in order. 5 has a child and 1 has another
    // parent, so neither may be exchanged.
    EXPECT_EQ(Tags(), (std::vector<int>{2, 9, 5, 1})) << "no sibling leaves to exchange out of order";
    EXPECT_TRUE(ListInvariantsHold(*tree));

    // Grid rows with children: the leaves among the top-level rows are ordered around
    // the parents, which stay in place.
    tree->Clear();
    for (int v : {8, 3, 7, 1, 6, 2})
        tree->AddChildNode(nullptr)->SetTag(v);
    tree->AddChildNode(tree->Items(2))->SetTag(0);
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        // New tags from 0 to 9 for the six roots give each round another starting order, often
        // with ties, around the parent. The child keeps its tag 0.
        for (int k = 0; k < tree->Count(); ++k)
            if (!tree->Items(k)->Parent())
                tree->Items(k)->SetTag(int(rng() % 10));
        tree->Sort(0, tree->Count() - 1, compare);
        ASSERT_FALSE(outside) << round;
        ASSERT_TRUE(ListInvariantsHold(*tree)) << round;
    }
}

// --- everything at once

TEST_F(StructureTest, ExpandAllAndCollapseAllReachEveryLevel)
{
    // Called on the empty tree first, which must be accepted.
    tree->CollapseAll();
    AddRows(2);
    TNodeItem *a = tree->Items(0);
    TNodeItem *b = tree->AddChildNode(a);
    TNodeItem *c = tree->AddChildNode(b);
    // The last row is still the second root, as b and c were placed under the first one. Both
    // roots thus have children, at different depths.
    TNodeItem *d = tree->AddChildNode(tree->Items(tree->Count() - 1));
    tree->CollapseAll();
    EXPECT_FALSE(a->Expanded());
    // Not only the roots are collapsed: b is a child itself and must be closed too, or opening a
    // alone would show c.
    EXPECT_FALSE(b->Expanded());
    EXPECT_FALSE(c->IsVisible());
    EXPECT_FALSE(d->IsVisible());
    tree->ExpandAll();
    EXPECT_TRUE(a->Expanded() && b->Expanded());
    EXPECT_TRUE(c->IsVisible());
    EXPECT_TRUE(d->IsVisible());
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(StructureTest, ColumnCountAddsAndDeletesAtTheEndForEveryRow)
{
    tree->SetGridMode(true);
    tree->SetColCount(5);
    for (int k = 0; k < 3; ++k)
        tree->AddChildNode(nullptr, new TZELRow());
    // The title marks the first column. Finding it there after going from 5 to 3 shows that the
    // columns were taken from the end.
    tree->ColumnAt(0)->SetTitle(QStringLiteral("first"));
    tree->SetColCount(3);
    EXPECT_EQ(tree->ColCount(), 3);
    EXPECT_EQ(tree->ColumnAt(0)->Title(), QStringLiteral("first"));
    // The cast holds because the rows were created as TZELRow above; a default node would not do
    // here.
    for (int k = 0; k < tree->Count(); ++k)
        EXPECT_EQ(static_cast<TZELRow *>(tree->Items(k))->ColCount(), 3) << k;
    tree->SetColCount(4);
    // Growing reaches rows that already exist: the last one goes from 3 cells back to 4.
    EXPECT_EQ(static_cast<TZELRow *>(tree->Items(2))->ColCount(), 4);
}

// --- random sequences through the tree's own operations

TEST_F(StructureTest, RandomEditingKeepsTheListWhole)
{
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        tree->Clear();
        AddRows(4);
        // `created` starts at 4 for the rows just added, and the handler is set after Clear so
        // that its events do not count. From here on the difference of the two must equal Count.
        int destroyed = 0, created = 4;
        tree->OnItemDestroy = [&](TNodeItem *) { ++destroyed; };
        for (int step = 0; step < 1500; ++step) {
            // The draws below need at least one row, since pick(0) would ask for a number between
            // 0 and -1.
            if (tree->Count() == 0) {
                AddRows(2);
                created += 2;
            }
            const int n = tree->Count();
            TNodeItem *item = tree->Items(pick(n));
            TNodeItem *other = tree->Items(pick(n));
            // Kept to check that edits which delete nothing leave the same item current. After a
            // deletion the pointer may be stale, so `mayLoseCurrent` turns the comparison off.
            const TNodeItem *current = tree->Current();
            bool mayLoseCurrent = false;
            switch (pick(12)) {
            case 0: tree->AddChildNode(pick(3) ? item : nullptr)->SetHeight(10 + pick(20)); ++created; break;
            case 1: tree->InsertBeforeNode(item)->SetTag(pick(9)); ++created; break;
            case 2: tree->InsertNode(item, nullptr, TNodeInsertMode(pick(3))); ++created; break;
            case 3: tree->Indent(item); break;
            case 4: tree->UnIndent(item); break;
            case 5: tree->MoveNode(item, pick(5) ? other : nullptr, TNodeInsertMode(pick(3))); break;
            case 6: tree->MoveNode(item, pick(5) - 2); break;
            case 7: tree->Exchange(item, other); break;
            case 8:
                // Deletions are thinned out by a further draw, while the three adding cases act
                // each time they come up. This lets the tree grow during the run instead of
                // hovering near empty.
                if (pick(4) == 0) {
                    tree->Delete(item, pick(2) == 0);
                    mayLoseCurrent = true;
                }
                break;
            case 9:
                if (pick(6) == 0) {
                    const int s = pick(n);
                    // The end may lie up to three rows past s and so beyond the list, which
                    // exercises the clamping as well.
                    tree->Delete(s, s + pick(4));
                    mayLoseCurrent = true;
                }
                break;
            case 10: {
                const int s = pick(n);
                // New tags from row s down give the sort something to do. Its end may lie past the
                // last row.
                for (int k = s; k < n; ++k)
                    tree->Items(k)->SetTag(pick(20));
                tree->Sort(s, s + pick(30), ByTag);
                break;
            }
            default:
                if (pick(3) == 0)
                    item->SetExpanded(!item->Expanded());
                else
                    tree->SetItemIndex(item->Index());
                // This branch may change the current row on purpose, so the expected item is read
                // again after it.
                current = tree->Current();
                break;
            }
            ASSERT_TRUE(ListInvariantsHold(*tree)) << "step " << step;
            ASSERT_EQ(created - destroyed, tree->Count()) << "step " << step;
            // A remembered place is ~row with row at most Count - 1, so the index never falls
            // below -Count. An empty tree still gives -1, hence the lower limit of one.
            ASSERT_GE(tree->ItemIndex(), -std::max(tree->Count(), 1)) << "step " << step;
            ASSERT_LT(tree->ItemIndex(), tree->Count()) << "step " << step;
            if (current && !mayLoseCurrent) {
                ASSERT_EQ(tree->Current(), current) << "step " << step;
            }
        }
        tree->OnItemDestroy = nullptr;
    }
}

// --- the tree view

int ByText(TNodeItem *a, TNodeItem *b) { return QString::compare(a->ToString(), b->ToString()); }

// Lists one level only: the top level without a parent, otherwise that parent's children. It
// follows Next from sibling to sibling, so deeper rows do not appear.
QStringList Texts(const TNodeTree &tree, const TNodeItem *parent = nullptr)
{
    QStringList texts;
    for (TNodeItem *s = parent ? parent->FirstChild() : tree.Items(0); s; s = s->Next())
        texts << s->ToString();
    return texts;
}

TEST_F(TreeViewTest, SortedInsertionFollowsInlineSort)
{
    EXPECT_EQ(tree->ScrollBars(), ssVertical);
    int data = 0;
    tree->InlineSort = ByText;
    // Added out of order on purpose: a has to go in front of b, and c to the end.
    for (const char *t : {"b", "a", "c"})
        tree->AddNode(QString::fromLatin1(t), &data);
    EXPECT_EQ(Texts(*tree), (QStringList{"a", "b", "c"}));
    TNodeItem *b2 = tree->AddNode(QStringLiteral("b"), nullptr);
    EXPECT_EQ(b2->Index(), 1) << "an equal text goes before the existing one";
    EXPECT_EQ(tree->Items(0)->Data(), &data);

    // Among a parent's children; the first child is appended, a nil parent is the top level.
    TNodeItem *p = tree->Items(2);
    // p is the older "b", moved to row 2 by the equal text inserted before it. The texts y, z, x
    // cover the first child, an append and an insertion in front.
    tree->AddNode(p, QStringLiteral("y"), nullptr);
    tree->AddNode(p, QStringLiteral("z"), nullptr);
    tree->AddNode(p, QStringLiteral("x"), nullptr);
    EXPECT_EQ(Texts(*tree, p), (QStringList{"x", "y", "z"}));
    tree->AddNode(nullptr, QStringLiteral("0"), nullptr);
    EXPECT_EQ(Texts(*tree), (QStringList{"0", "a", "b", "b", "c"}));
    EXPECT_TRUE(ListInvariantsHold(*tree));

    // Without InlineSort every text item is appended.
    tree->InlineSort = nullptr;
    // By ByText "A" would stand between "0" and "a". Ending up last shows that the comparison is
    // no longer used.
    tree->AddNode(QStringLiteral("A"), nullptr);
    tree->AddNode(QStringLiteral("%d-%s"), {12, QStringLiteral("x")});
    EXPECT_EQ(Texts(*tree), (QStringList{"0", "a", "b", "b", "c", "A", "12-x"}));
}

TEST_F(TreeViewTest, ContentIsReadAsMarkup)
{
    TNodeItem *item = tree->AddContent(QStringLiteral("voir <a href=12>ici</a>"));
    TNodeItem *child = tree->AddContent(item, QStringLiteral("<b>gras</b>"));
    EXPECT_EQ(child->Parent(), item);
    bool link = false;
    // The href value arrives as the atom's ID, so one link atom with ID 12 is enough to show that
    // the tag was parsed.
    for (TAtomItem *atom : item->Content().GetAllAtoms())
        link = link || (atom->IsALink() && atom->ID() == 12);
    EXPECT_TRUE(link);
    // The bold tags are absent from the text. Trimming leaves surrounding white space out of the
    // comparison.
    EXPECT_EQ(child->ToString().trimmed(), QStringLiteral("gras"));
    // InsNode with a reference item and no new node makes the node itself and places it before
    // that item, here as the first row.
    TNodeItem *before = tree->InsNode(item, nullptr);
    EXPECT_EQ(tree->Items(0), before);
    EXPECT_EQ(before->Next(), item);
}

} // namespace
