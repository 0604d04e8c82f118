// The node tree control on a form offscreen: scroll clamping, row look-up at the edges,
// scroll-bar codes and the smooth wheel stepped by its timer messages, row exchange with
// rows of different heights, moves by steps, placement before, after and inside, indenting,
// the current item with its exit and validation events, the row selection, check boxes,
// automatic bounds and the work a new window replays.
#include "richcontrols/Didar.ZELControls.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/richcontrols/nodetree_form.h"
#include "tests/richcontrols/nodetree_support.h"

#include <QCoreApplication>
#include <random>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using nodetreetest::Pump;

// Gives each test a tree on a form with bounds of 200 by 150 pixels. The numbers expected in the
// tests are worked out from these bounds and the 24-pixel default row height, so changing either
// one here shifts the clamps, row rectangles and scroll targets checked below.
class NodeTreeTest : public ::testing::Test {
protected:
    // The window is made and its posted messages are run before the test body. The helpers can
    // then send to a real handle, and work left over from creation does not mix with what the test
    // counts.
    void SetUp() override
    {
        const nodetreetest::TTreeForm f = nodetreetest::MakeTreeForm({0, 0, 200, 150});
        form = f.form;
        tree = f.tree;
        tree->HandleNeeded();
        Pump();
    }
    void TearDown() override
    {
        // The form goes first, while the window system is still in the state the test used. The
        // timed-animation switch and the DPI metrics are not part of the form, so they would carry
        // over into the next test if they were not put back here.
        delete form;
        Pump();
        TNodeTree::SetAnimationsTimed(true);
        ResetDpiMetrics();
    }
    // n top-level rows of `height` pixels.
    void AddRows(int n, int height = 24)
    {
        for (int k = 0; k < n; ++k)
            tree->AddNode()->SetHeight(height);
    }
    // The code goes in the low word and the position in the high word stays 0. A handler that took
    // a thumb position from the message itself would therefore jump to 0.
    void Scroll(UINT msg, int code) { rtl::SendMessage(tree->Handle(), msg, WPARAM(code), 0); }
    // Plays a timer tick by hand, so that tests can count steps without waiting for real time. The
    // tests use id 102 for the wheel and 103 for the expand gap.
    void Tick(int id) { rtl::SendMessage(tree->Handle(), WM_TIMER, WPARAM(id), 0); }
    // Two rows, the first a collapsed parent of two that its toggle (smoothly) expands.
    TNodeItem *ExpandedByToggle()
    {
        // The list ends as parent, two children and the second top-level row, at indexes 0 to 3.
        // The parent is collapsed without the toggle first, so that the toggle itself goes in the
        // expanding direction.
        AddRows(2);
        TNodeItem *p = tree->Items(0);
        tree->AddNode(p);
        tree->AddNode(p);
        p->SetExpanded(false);
        p->ToggleExpand();
        return p;
    }
    // Reads the stored top of each row in list order. Comparing the whole vector shows rows that
    // moved as well as rows that should have stayed.
    std::vector<int> Tops()
    {
        std::vector<int> tops;
        for (int k = 0; k < tree->Count(); ++k)
            tops.push_back(tree->Items(k)->Top());
        return tops;
    }

    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
};

// --- geometry and scrolling

TEST_F(NodeTreeTest, TopPosIsClampedToTheRowsBelowTheView)
{
    AddRows(10); // 240 pixels in a view of 150
    ASSERT_EQ(tree->GetViewHeight(), 150);
    // The last allowed position is 240 - 150 = 90, so 90 is kept while 91 and 1000 are cut to it.
    // Negative values go to 0.
    struct Case {
        int set, expected;
    } cases[] = {{-5, 0}, {30, 30}, {90, 90}, {91, 90}, {1000, 90}, {0, 0}};
    for (const Case &c : cases) {
        tree->SetTopPos(c.set);
        EXPECT_EQ(tree->TopPos(), c.expected) << c.set;
    }
    // With the view starting at 60, row 3 spans 72 to 96 and so shows at 12 to 36. Row 2 spans 48
    // to 72 and holds the top edge; row 8 spans 192 to 216 and holds the last visible pixel, 209.
    tree->SetTopPos(60);
    vcl::TRect r;
    ASSERT_TRUE(tree->GetRowRect(3, r));
    EXPECT_EQ(r, (vcl::TRect{0, 12, tree->ClientWidth(), 36}));
    EXPECT_FALSE(tree->GetRowRect(1, r)) << "ends at 48, above the view";
    EXPECT_EQ(tree->TopRow(), 2);
    EXPECT_EQ(tree->BottomRow(), 8);
}

TEST_F(NodeTreeTest, EverythingFitsAndNothingScrolls)
{
    // An empty tree answers -1 or null for its edge rows, so callers must check before they use
    // the result as an index.
    EXPECT_EQ(tree->TopRow(), -1);
    EXPECT_EQ(tree->BottomRow(), -1);
    EXPECT_EQ(tree->FirstInView(), nullptr);
    EXPECT_FALSE(tree->VertScrollPresent());
    AddRows(3);
    // Three rows take 72 pixels of 150, so the largest position would be negative; it counts as 0
    // and the 40 is dropped.
    tree->SetTopPos(40);
    EXPECT_EQ(tree->TopPos(), 0);
    EXPECT_FALSE(tree->VertScrollPresent());
    AddRows(5);
    EXPECT_TRUE(tree->VertScrollPresent()) << "192 pixels of rows in 150";
}

TEST_F(NodeTreeTest, RowLookUpAtTheEdgesSkipsHiddenRows)
{
    TNodeItem *a = tree->AddNode();
    TNodeItem *b = tree->AddNode();
    TNodeItem *b1 = tree->AddNode(b);
    tree->AddNode(b);
    TNodeItem *c = tree->AddNode();
    // The two children of b keep indexes 2 and 3 but take no height, so c, at index 4, starts at
    // pixel 48. List index and row position differ from here on.
    b->SetExpanded(false);
    ASSERT_TRUE(ListInvariantsHold(*tree));
    // Each row owns its top pixel and not its bottom one: 23 is still a, 24 is already b. Pixel 72
    // is the first below the last row and gives -1, as does -1 above the first.
    struct Case {
        int y, index;
    } cases[] = {{-1, -1}, {0, a->Index()}, {23, a->Index()}, {24, b->Index()},
                 {47, b->Index()}, {48, c->Index()}, {71, c->Index()}, {72, -1}};
    for (const Case &k : cases)
        EXPECT_EQ(tree->ItemIndexAtY(k.y), k.index) << k.y;
    vcl::TRect r;
    EXPECT_FALSE(tree->GetRowRect(b1, r));
    EXPECT_FALSE(tree->InView(b1->Index()));
    EXPECT_EQ(tree->NextInView(b), c);
}

TEST_F(NodeTreeTest, ScrollBarCodesMoveTopPosAndReportTheMessage)
{
    AddRows(20); // 480 pixels, last top 330
    std::vector<int> reported;
    tree->OnScrollEvent = [&](TControl *, TNodeScrollBar bar, const TMessage &m) {
        EXPECT_EQ(bar, TNodeScrollBar::sbVertical);
        reported.push_back(int(m.WParam));
    };
    // The cases form one run, each starting where the last one ended: 0, 24, 174, 150, 330, 330,
    // 180, 0, 0. A line is 24 pixels and a page the full 150, so reordering them changes the
    // expected values.
    struct Case {
        int code, expected;
    } cases[] = {{SB_LINEDOWN, 24}, {SB_PAGEDOWN, 174}, {SB_LINEUP, 150}, {SB_BOTTOM, 330},
                 {SB_THUMBPOSITION, 330}, {SB_PAGEUP, 180}, {SB_TOP, 0}, {SB_ENDSCROLL, 0}};
    for (const Case &c : cases) {
        Scroll(WM_VSCROLL, c.code);
        EXPECT_EQ(tree->TopPos(), c.expected) << c.code;
    }
    // Codes that leave the position alone, such as SB_ENDSCROLL, are reported too, so the count
    // matches the messages sent and not the moves made.
    EXPECT_EQ(reported.size(), std::size(cases));
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(tree->Handle(), SB_VERT, si));
    // The range is inclusive, so 480 pixels give 479. With a page of 150 the last position is 479
    // - 150 + 1 = 330, the same limit that SB_BOTTOM reached above.
    EXPECT_EQ(si.nMax, 479);
    EXPECT_EQ(int(si.nPage), 150);
}

TEST_F(NodeTreeTest, AWheelTurnMovesTwentyPixelsATickUntilItsTarget)
{
    AddRows(40);
    tree->SetTopPos(200);
    std::vector<int> moves;
    tree->OnTopPosChanged = [&](TControl *) { moves.push_back(tree->TopPos()); };
    // A positive turn goes up: from 200 the target is 200 - 120 = 80. The timer carries the target
    // in its tag and the number of steps left in its time.
    tree->WheelScroll(120);
    ASSERT_TRUE(tree->WheelTimer().IsRunning());
    EXPECT_EQ(tree->WheelTimer().Tag(), 80);
    EXPECT_EQ(tree->WheelTimer().Time(), 9u);
    EXPECT_TRUE(tree->MouseStates().Has(msWHEELED));
    int ticks = 0;
    // The limit on ticks turns a timer that never stops into a failed count instead of a test that
    // hangs.
    while (tree->WheelTimer().IsRunning() && ticks < 20) {
        Tick(102);
        ++ticks;
    }
    EXPECT_EQ(moves, (std::vector<int>{180, 160, 140, 120, 100, 80}));
    EXPECT_EQ(ticks, 7) << "the seventh tick finds the target and stops";
    EXPECT_FALSE(tree->MouseStates().Has(msWHEELED));

    // Beyond the top: the target is cut to 0.
    moves.clear();
    tree->SetTopPos(30);
    // Setting the position to 30 raises the same event as a wheel step, so that entry has to be
    // removed before the turn is recorded.
    moves.clear();
    // From 30 the turn would end at -210. The target becomes 0 and the last step is shortened to
    // the 10 pixels that remain.
    tree->WheelScroll(240);
    while (tree->WheelTimer().IsRunning())
        Tick(102);
    EXPECT_EQ(moves, (std::vector<int>{10, 0}));

    // A turn while one runs first lands on the running one's target.
    tree->SetTopPos(400);
    tree->WheelScroll(-120);
    Tick(102);
    EXPECT_EQ(tree->TopPos(), 420);
    tree->WheelScroll(-120);
    EXPECT_EQ(tree->TopPos(), 520);
    EXPECT_EQ(tree->WheelTimer().Tag(), 640);
}

TEST_F(NodeTreeTest, AWheelTurnEndsWithTheStepCount)
{
    // 200 rows of 50 pixels make 10000, which leaves plenty of room on both sides of 5000, so no
    // clamp interferes with the step count.
    AddRows(200, 50);
    tree->SetTopPos(5000);
    tree->WheelScroll(-480); // 32 steps for 480 pixels: 24 moves, all of them 20 pixels
    std::vector<int> moves;
    tree->OnTopPosChanged = [&](TControl *) { moves.push_back(tree->TopPos()); };
    int ticks = 0;
    while (tree->WheelTimer().IsRunning() && ticks < 100) {
        Tick(102);
        ++ticks;
    }
    EXPECT_EQ(moves.size(), 24u);
    EXPECT_EQ(tree->TopPos(), 5480);
    // The 24 moves of 20 pixels cover the 480, and one more tick finds the target reached and
    // stops the timer.
    EXPECT_EQ(ticks, 25);

    // Fewer steps than the distance needs: the count runs out first.
    tree->SetTopPos(0);
    tree->WheelScroll(-16 * 20); // 22 steps for 320 pixels: 16 moves are enough
    // Cutting the count to 5 separates the two ways a run can end. Four ticks move to 80 and the
    // fifth stops the timer, although the target of 320 is still far off.
    tree->WheelTimer().SetTime(5);
    moves.clear();
    while (tree->WheelTimer().IsRunning())
        Tick(102);
    EXPECT_EQ(moves, (std::vector<int>{20, 40, 60, 80})) << "the fifth step ends the run";
}

TEST_F(NodeTreeTest, AHiddenHeaderSeparatorIsHitFromFourLeftToTwoRight)
{
    tree->SetGridMode(true);
    tree->SetHeaderHeight(24);
    tree->SetHeaderOptions({hoSizeable});
    TZELColumn *c0 = tree->ColumnsRef().Add();
    c0->SetWidth(80);
    TZELColumn *c1 = tree->ColumnsRef().Add();
    c1->SetWidth(60);
    c1->SetSizeable(true);
    c0->SetSizeable(true);
    // The first separator lies at 80 and the second at 80 + 60 = 140. The cases below are measured
    // from these edges.
    ASSERT_EQ(tree->ColumnLeft(1), 80);
    // For the edge at 80, pixels 76 to 82 hit separator 0, while 75 and 83 are just outside. The
    // case at 136 repeats the left limit for the edge at 140.
    struct Case {
        int x, sep;
        TZELColumn *header;
    } cases[] = {{75, -1, c0}, {76, 0, c0}, {80, 0, c0}, {82, 0, nullptr}, {83, -1, c1}, {136, 1, c1}, {50, -1, c0}};
    for (const Case &k : cases) {
        // A y of -10 lies above the client area, in the 24-pixel header band. Hit testing takes
        // screen coordinates, hence the conversion.
        const TPoint s = tree->ClientToScreen({k.x, -10});
        // Both coordinates are cut to 16 bits before packing. Without the mask a negative screen x
        // would set the bits that belong to y.
        rtl::SendMessage(tree->Handle(), WM_NCHITTEST, 0, LPARAM((s.X & 0xFFFF) | ((s.Y & 0xFFFF) << 16)));
        EXPECT_EQ(tree->MouseInfo().hitSep, k.sep) << k.x;
        EXPECT_EQ(tree->MouseInfo().header, k.header) << k.x;
    }
    c0->SetSizeable(false);
    // Pixel 78 is inside the zone that hit separator 0 above, so the -1 can only come from the
    // column's changed setting.
    const TPoint s = tree->ClientToScreen({78, -10});
    rtl::SendMessage(tree->Handle(), WM_NCHITTEST, 0, LPARAM((s.X & 0xFFFF) | ((s.Y & 0xFFFF) << 16)));
    EXPECT_EQ(tree->MouseInfo().hitSep, -1) << "a column that is not sizeable has no separator";
}

TEST_F(NodeTreeTest, AHorizontalBarOnlyWhenTheVerticalOneTakesItsRoom)
{
    tree->SetGridMode(true);
    TZELColumn *c = tree->ColumnsRef().Add();
    // The column ends up half a bar narrower than the client area. It fits while no vertical bar
    // shows, and is half a bar too wide as soon as one does.
    const int width = tree->ClientWidth() + ScrollBarWidth / 2; // wider only once the bar shows
    c->SetWidth(width - ScrollBarWidth);
    tree->UpdateScrollBars();
    AddRows(3);
    EXPECT_FALSE(tree->HorzScrollPresent());
    EXPECT_FALSE(tree->VertScrollPresent());
    // 13 rows take 312 pixels of 150, so the vertical bar appears, narrows the client area and
    // brings the horizontal bar with it.
    AddRows(10);
    EXPECT_TRUE(tree->VertScrollPresent());
    EXPECT_TRUE(tree->HorzScrollPresent()) << "no longer fits beside the vertical bar";
    // The way back matters because each bar can be the reason for the other. Once the rows fit
    // again both must go, and a horizontal bar left standing would show that the two were judged
    // in the wrong order.
    tree->Clear();
    AddRows(3);
    EXPECT_FALSE(tree->VertScrollPresent());
    EXPECT_FALSE(tree->HorzScrollPresent());
}

TEST_F(NodeTreeTest, ADpiChangeScalesTheTreeWidths)
{
    AddRows(2);
    tree->SetHeaderHeight(20);
    tree->SetTopPos(0);
    const int footerFont = tree->FooterFont().Height();
    EXPECT_EQ(tree->FolderWidth(), 24);
    EXPECT_EQ(tree->CheckboxWidth(), 20);
    // 144 over 96 is a factor of 1.5: 24 becomes 36, 20 becomes 30, and two rows of 24 grow from
    // 48 to 72 pixels in total.
    tree->ChangeScale(144, 96, true);
    EXPECT_EQ(tree->FolderWidth(), 36);
    EXPECT_EQ(tree->CheckboxWidth(), 30);
    EXPECT_EQ(tree->Items(1)->Top(), 36);
    EXPECT_EQ(tree->TotalHeight(), 72);
    EXPECT_EQ(tree->Defaults().RowHeight(), 36);
    EXPECT_EQ(tree->FooterFont().Height(), vcl::MulDiv(footerFont, 144, 96));
    // A header: the window is made again so that the new band takes its place.
    EXPECT_EQ(tree->HeaderHeight(), 30);
    // The client height is compared only after the posted messages have run, because the new
    // header band counts only once the window has been made again.
    Pump();
    EXPECT_EQ(tree->ClientHeight(), tree->Height() - 30);
}

TEST_F(NodeTreeTest, AShorterRowKeepsTopPosInsideTheRows)
{
    AddRows(10);
    tree->SetTopPos(90);
    // A height of 0 takes the row out of the total without removing it: 240 - 24 = 216, and the
    // last position falls from 90 to 216 - 150 = 66.
    tree->Items(9)->SetHeight(0);
    EXPECT_EQ(tree->TotalHeight(), 216);
    EXPECT_EQ(tree->TopPos(), 66);
    // Inside a batch the total may already be smaller than the position allows. The clamp follows
    // in EndUpdate, where 192 - 150 gives 42.
    tree->BeginUpdate();
    tree->Items(8)->SetHeight(0);
    EXPECT_EQ(tree->TopPos(), 66) << "left to the end of the batch";
    tree->EndUpdate(true);
    EXPECT_EQ(tree->TopPos(), 42);
}

// Records the frame bands painted on the window DC.
class BandTree : public TNodeTree {
public:
    using TNodeTree::TNodeTree;
    // Names are added in the order the bands are painted, so comparing the list checks the order
    // as well as the choice of bands.
    QStringList bands;

protected:
    // These four overrides only record and do not call the base, so nothing reaches the DC and the
    // log shows just which bands the tree asked for.
    void PaintCaption(TDC &, const vcl::TRect &) override { bands << QStringLiteral("caption"); }
    void PaintHeader(TDC &, const vcl::TRect &) override { bands << QStringLiteral("header"); }
    void PaintFooter(TDC &, const vcl::TRect &) override { bands << QStringLiteral("footer"); }
    void PaintGutter(TDC &, const vcl::TRect &) override { bands << QStringLiteral("gutter"); }
};

TEST_F(NodeTreeTest, FrameBandsAreRedrawnOnlyOnceShownAndTheFlagsAccumulate)
{
    auto *bt = new BandTree(form);
    bt->SetBounds(210, 0, 150, 100);
    bt->SetParent(form);
    bt->SetGutterWidth(10);
    bt->HandleNeeded();
    // The request paints nothing yet but is not forgotten: it is the reason the header turns up
    // beside the footer further down, where only the footer is asked for.
    bt->RedrawParts({dfHEADER});
    EXPECT_TRUE(bt->bands.isEmpty()) << "not before the first paint";
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    bt->Repaint();
    Pump();
    // Showing and repainting the form adds entries of its own, which have to go before single
    // requests can be told apart.
    bt->bands.clear();
    // The bits name the bands directly. They are not added to the remembered set, since the next
    // RedrawParts paints the header and footer but neither the caption nor the gutter.
    EXPECT_TRUE(bt->InvalidateFrameParts(2 | 4 | 8 | 16));
    EXPECT_EQ(bt->bands, (QStringList{"caption", "header", "footer", "gutter"}));
    bt->bands.clear();
    bt->RedrawParts({dfFOOTER});
    EXPECT_EQ(bt->bands, (QStringList{"header", "footer"})) << "a band asked for once stays asked for";
    bt->bands.clear();
    bt->InvalidateGutter();
    EXPECT_EQ(bt->bands, QStringList{"gutter"});
}

TEST_F(NodeTreeTest, TheSelectionLookRepaintsTheCurrentRowOnlyWhenItChanges)
{
    AddRows(3);
    tree->SetItemIndex(1);
    Pump();
    // Drops the area still waiting to be painted. Without this the update rectangle would also
    // hold what adding the rows and moving the current item left behind.
    tree->ValidateAll();
    tree->SetSelColor(tree->SelColor());
    EXPECT_TRUE(tree->UpdateRect().IsEmpty());
    tree->SetSelBorder(clRed);
    // Row 1 spans 24 to 48, so a changed border colour costs one row's paint and not that of the
    // whole view.
    EXPECT_EQ(tree->UpdateRect(), (vcl::TRect{0, 24, tree->ClientWidth(), 48}));
}

// --- placement

TEST_F(NodeTreeTest, ExchangingRowsOfDifferentHeightsShiftsOnlyTheRowsBetween)
{
    const int heights[] = {24, 30, 30, 40, 24};
    for (int h : heights)
        tree->AddNode()->SetHeight(h);
    TNodeItem *first = tree->Items(0);
    TNodeItem *second = tree->Items(3);
    tree->SetItemIndex(3);
    EXPECT_EQ(Tops(), (std::vector<int>{0, 24, 54, 84, 124}));
    // The higher index is passed first on purpose, as the order of the arguments must not matter.
    // The heights become 40, 30, 30, 24, 24, so the rows between move by 40 - 24 = 16, and the
    // last stays at 124 because the sum above it is the same.
    ASSERT_TRUE(tree->ExchangeRows(3, 0));
    EXPECT_EQ(tree->Items(0), second);
    EXPECT_EQ(tree->Items(3), first);
    EXPECT_EQ(Tops(), (std::vector<int>{0, 40, 70, 100, 124})) << "16 pixels down between, the last unchanged";
    EXPECT_EQ(tree->ItemIndex(), 0) << "the current item stays current";
    EXPECT_TRUE(ListInvariantsHold(*tree));
    // Adjacent rows.
    ASSERT_TRUE(tree->ExchangeRows(0, 1));
    EXPECT_EQ(Tops(), (std::vector<int>{0, 30, 70, 100, 124}));
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(NodeTreeTest, ExchangeRowsRefusesOtherPairsAndRaisesOutsideTheList)
{
    TNodeItem *a = tree->AddNode();
    TNodeItem *b = tree->AddNode();
    TNodeItem *b1 = tree->AddNode(b);
    tree->AddNode();
    // A row paired with itself is a quiet refusal. Only an index outside the list raises, as the
    // next checks show.
    EXPECT_FALSE(tree->ExchangeRows(3, 3));
    EXPECT_FALSE(tree->ExchangeRows(a->Index(), b->Index())) << "b has children";
    EXPECT_FALSE(tree->ExchangeRows(a->Index(), b1->Index())) << "other parents";
    // Written out as try and catch because the message text is checked as well, and it must hold
    // both indexes as they were passed.
    try {
        tree->ExchangeRows(-1, 2);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DoExchange Index Error(-1, 2)"));
    }
    // The list holds four items, so 4 is the first index past the end while 0 is valid. One bad
    // index is enough to raise.
    EXPECT_THROW(tree->ExchangeRows(0, 4), rtl::Exception);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(NodeTreeTest, MoveNodeReportsOnlyTheSwapsThatHappened)
{
    TNodeItem *a = tree->AddNode();
    TNodeItem *b = tree->AddNode();
    TNodeItem *c = tree->AddNode();
    TNodeItem *d = tree->AddNode();
    tree->AddNode(d); // d has a child: it cannot be exchanged with c
    std::vector<std::pair<TNodeItem *, TNodeItem *>> events;
    tree->OnItemExchange = [&](TControl *, TNodeItem *x, TNodeItem *y) { events.emplace_back(x, y); };

    // A move of two is made of two single swaps, with b and then with c, each raising its own
    // event. The order is then b, c, a, d.
    EXPECT_TRUE(tree->MoveNode(a, 2));
    EXPECT_EQ(events, (std::vector<std::pair<TNodeItem *, TNodeItem *>>{{a, b}, {a, c}}));
    EXPECT_EQ(a->Index(), 2);
    events.clear();
    EXPECT_FALSE(tree->MoveNode(a, 1)) << "the next row is d, which has a child";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->Index(), 2);
    EXPECT_FALSE(tree->MoveNode(b, -1)) << "b is the first row";
    EXPECT_FALSE(tree->MoveNode(nullptr, 1));
    EXPECT_FALSE(tree->MoveNode(a, 0));
    EXPECT_TRUE(events.empty());
    // Through the item's own steps.
    a->MoveUp();
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(NodeTreeTest, InsertNodeBeforeAfterAndInside)
{
    TNodeItem *r = tree->AddNode();
    TNodeItem *r1 = tree->AddNode(r);
    TNodeItem *r2 = tree->AddNode(r);
    TNodeItem *s = tree->AddNode();
    tree->SetItemIndex(s->Index());

    // The new row takes index 3, where s stood, and s moves to 4. The current item is held by
    // index, so it has to be raised along with its row.
    TNodeItem *before = tree->InsertNode(s, nullptr, imBefore);
    EXPECT_EQ(before->Next(), s);
    EXPECT_EQ(before->Prev(), r);
    EXPECT_EQ(before->Index(), 3);
    EXPECT_EQ(tree->ItemIndex(), s->Index()) << "the current index moved down with its row";

    // The next sibling of r comes after its children in the list, so the new item lands at index
    // 3, behind r1 and r2, although it is linked directly to r.
    TNodeItem *after = tree->InsertNode(r, nullptr, imAfter);
    EXPECT_EQ(after->Index(), r2->Index() + 1) << "after r's whole subtree";
    EXPECT_EQ(after->Prev(), r);
    EXPECT_EQ(after->Next(), before);
    EXPECT_EQ(after->Parent(), nullptr);

    TNodeItem *inside = tree->InsertNode(r, nullptr, imInside);
    EXPECT_EQ(inside->Parent(), r);
    EXPECT_EQ(r->LastChild(), inside);
    EXPECT_EQ(inside->Prev(), r2);

    TNodeItem *between = tree->InsertNode(r2, nullptr, imAfter);
    EXPECT_EQ(between->Prev(), r2) << "r2 is no last child any more";
    EXPECT_EQ(between->Next(), inside);
    TNodeItem *end = tree->InsertNode(s, nullptr, imAfter);
    EXPECT_EQ(tree->Last(), end);
    // With nullptr the tree makes the item itself. An item passed in is placed as it is, and the
    // same pointer comes back.
    TNodeItem *given = new TNodeItem();
    EXPECT_EQ(tree->InsertNode(r1, given, imBefore), given);
    EXPECT_EQ(r->FirstChild(), given);
    EXPECT_EQ(tree->ItemIndex(), s->Index());
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(NodeTreeTest, IndentAndUnIndentKeepTheirRules)
{
    TNodeItem *a = tree->AddNode();
    TNodeItem *a1 = tree->AddNode(a);
    TNodeItem *a2 = tree->AddNode(a);
    TNodeItem *a3 = tree->AddNode(a);
    TNodeItem *b = tree->AddNode();
    // Collects 1 for an indent and -1 for the reverse. Refused calls raise nothing, so the six
    // calls in this test leave four entries.
    std::vector<int> deltas;
    tree->OnItemIndented = [&](TControl *, TNodeItem *, int d) { deltas.push_back(d); };

    EXPECT_FALSE(tree->Indent(a1)) << "a first child";
    EXPECT_FALSE(tree->UnIndent(a)) << "a top-level item";
    // Only the parent changes here. a1 has no children yet, so its new last child belongs exactly
    // where a2 already stands, and the index must stay.
    const int pos = a2->Index();
    ASSERT_TRUE(tree->Indent(a2));
    EXPECT_EQ(a2->Index(), pos);
    EXPECT_EQ(a2->Parent(), a1);
    EXPECT_EQ(a1->Next(), a3);
    EXPECT_EQ(tree->MainDepth(), 2);
    EXPECT_TRUE(ListInvariantsHold(*tree));

    // The last top-level item indented under its previous sibling.
    ASSERT_TRUE(tree->Indent(b));
    EXPECT_EQ(tree->RootCount(), 1);
    EXPECT_EQ(tree->Last(), a);
    EXPECT_TRUE(ListInvariantsHold(*tree));
    // ... and back: a last child of the last top-level item.
    ASSERT_TRUE(tree->UnIndent(b));
    EXPECT_EQ(tree->RootCount(), 2);
    EXPECT_EQ(tree->Last(), b);
    EXPECT_EQ(b->Index(), tree->Count() - 1);
    EXPECT_TRUE(ListInvariantsHold(*tree));

    // A middle child goes below its parent's subtree.
    tree->SetItemIndex(a1->Index());
    ASSERT_TRUE(tree->UnIndent(a1));
    EXPECT_EQ(a1->Parent(), nullptr);
    EXPECT_EQ(a->Next(), a1);
    EXPECT_EQ(a1->Next(), b);
    EXPECT_EQ(a1->Index(), a3->Index() + 1);
    EXPECT_EQ(a2->Parent(), a1) << "with its subtree";
    EXPECT_EQ(tree->ItemIndex(), a1->Index());
    EXPECT_EQ(deltas, (std::vector<int>{1, 1, -1, -1}));
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(NodeTreeTest, TheExpandGapRunsAllItsStepsAtOnceUnderTest)
{
    // With timed animation off, the toggle finishes the gap before it returns, so callers find the
    // expanded state with no steps left over.
    TNodeItem *p = ExpandedByToggle();
    EXPECT_TRUE(p->Expanded());
    EXPECT_FALSE(tree->Animating());
    EXPECT_FALSE(tree->EventFlags().Has(efVScrolling));
    EXPECT_TRUE(ListInvariantsHold(*tree));
}

TEST_F(NodeTreeTest, ARunningGapAnimationIsFinishedByTheNextChange)
{
    // Must be set before the toggle, which otherwise runs the steps at once and leaves nothing to
    // interrupt. TearDown sets the switch for whatever runs next.
    TNodeTree::SetAnimationsTimed(true);
    ExpandedByToggle();
    ASSERT_TRUE(tree->Animating()) << "stepped by its timer";
    EXPECT_TRUE(tree->EventFlags().Has(efVScrolling));
    Tick(103);
    EXPECT_TRUE(tree->Animating());
    // The row above is a parent with children, so this move has nothing it may swap with. The
    // animation is ended all the same, before the change is tried.
    tree->MoveNode(tree->Items(3), -1);
    EXPECT_FALSE(tree->Animating());
    EXPECT_FALSE(tree->EventFlags().Has(efVScrolling));
}

TEST_F(NodeTreeTest, RandomPlacementKeepsTheListWhole)
{
    // The fixed seed repeats the same run with the same standard library, so the step number in a
    // failure can be used to find it again.
    std::mt19937 rng(36);
    // Gives 0 to n - 1 and needs n of at least 1. That holds for the row count because none of the
    // cases below removes an item.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    AddRows(3);
    tree->SetItemIndex(1);
    for (int step = 0; step < 1500; ++step) {
        const int n = tree->Count();
        TNodeItem *item = tree->Items(pick(n));
        // Taken before the change. Whatever moves, grows or folds, the same item must still be
        // current afterwards, even though its index may differ.
        const TNodeItem *current = tree->Current();
        switch (pick(8)) {
        case 0: tree->InsertNode(item, nullptr, TNodeInsertMode(pick(3)))->SetHeight(10 + pick(30)); break;
        case 1: tree->Indent(item); break;
        case 2: tree->UnIndent(item); break;
        // Both indexes come from the list, so this never raises. Pairs that may not be exchanged
        // return false and must leave the list as it was.
        case 3: tree->ExchangeRows(item->Index(), pick(n)); break;
        case 4: tree->MoveNode(item, pick(5) - 2); break;
        case 5: item->SetExpanded(!item->Expanded()); break;
        case 6: item->SetHeight(pick(40)); break;
        // The one case that is meant to change the current item. It is read again afterwards
        // because a hidden row is refused and the old item then stays.
        default: tree->SetItemIndex(item->Index()); current = tree->Current(); break;
        }
        ASSERT_TRUE(ListInvariantsHold(*tree)) << "step " << step;
        if (current) {
            ASSERT_EQ(tree->Current(), current) << "step " << step;
        }
    }
}

// --- current item and selection

TEST_F(NodeTreeTest, ItemIndexRefusesHiddenRowsAndFarComplements)
{
    TNodeItem *a = tree->AddNode();
    tree->AddNode(a);
    tree->AddNode();
    a->SetExpanded(false);
    tree->SetItemIndex(1);
    EXPECT_EQ(tree->ItemIndex(), -1) << "collapsed away";
    // A negative index below -1 stands for the complement of a row: -3 is ~2 and names the last of
    // three rows, while -5 is ~4 and lies past the end, so it is refused.
    tree->SetItemIndex(-5);
    EXPECT_EQ(tree->ItemIndex(), -1);
    tree->SetItemIndex(-3);
    EXPECT_EQ(tree->ItemIndex(), -3) << "remembers row 2";
    tree->SetItemIndex(7);
    EXPECT_EQ(tree->ItemIndex(), -3);
    // A remembered row is not a current one: there is no item and no selection until a real index
    // is set.
    EXPECT_EQ(tree->Current(), nullptr);
    EXPECT_EQ(tree->SelectedCount(), 0);
    tree->SetItemIndex(2);
    EXPECT_EQ(tree->SelectedCount(), 1);
}

TEST_F(NodeTreeTest, ItemExitSeesTheOldIndexAndValidationCannotBlock)
{
    AddRows(3);
    std::vector<std::tuple<int, int, TNodeItem *>> exits; // index during, item index, new item
    // The index is read inside the handler to show that the event comes before the change: the
    // tree still reports the row being left, while the new item is already known.
    tree->OnItemExit = [&](TControl *, TNodeItem *item, TNodeItem *newItem) {
        exits.emplace_back(tree->ItemIndex(), item->Index(), newItem);
    };
    std::vector<int> validated;
    tree->OnValidRow = [&](TControl *, TNodeItem *row, TValidRow &op) {
        validated.push_back(row->Index());
        // Asking for a retry does not hold the move back. Its only effect here is that the row
        // stays marked as modified.
        op = vrRetryInput;
    };
    tree->SetItemIndex(0);
    EXPECT_TRUE(exits.empty());
    tree->Items(0)->SetModified(true);
    tree->SetItemIndex(2);
    EXPECT_EQ(tree->ItemIndex(), 2) << "the row moves in any case";
    EXPECT_EQ(validated, std::vector<int>{0});
    EXPECT_TRUE(tree->Items(0)->Modified()) << "retry keeps the row marked";
    tree->SetItemIndex(-1);
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_EQ(exits[0], std::make_tuple(0, 0, tree->Items(2)));
    EXPECT_EQ(exits[1], std::make_tuple(2, 2, static_cast<TNodeItem *>(nullptr)));
    // Without a retry the mark is cleared.
    tree->OnValidRow = [&](TControl *, TNodeItem *, TValidRow &) {};
    tree->SetItemIndex(0);
    tree->SetItemIndex(1);
    EXPECT_FALSE(tree->Items(0)->Modified());
}

TEST_F(NodeTreeTest, SettingTheCurrentItemScrollsItIntoViewAndClicksIt)
{
    AddRows(20);
    std::vector<TNodeItem *> clicks;
    tree->OnClick = [&](TControl *, TNodeItem *item) { clicks.push_back(item); };
    // Row 12 spans 288 to 312, below the view. The tree scrolls just far enough to show it, to 312
    // - 150 = 162.
    tree->SetCurrent(tree->Items(12));
    EXPECT_EQ(tree->ItemIndex(), 12);
    EXPECT_EQ(tree->TopPos(), 13 * 24 - 150) << "its bottom at the bottom of the view";
    // Setting the same item again adds no second click, which is why one entry is expected after
    // two calls.
    tree->SetCurrent(tree->Items(12));
    EXPECT_EQ(clicks, std::vector<TNodeItem *>{tree->Items(12)});
    // Row 2 starts at 48, above the view at 162, so this time its top is brought to the top of the
    // view.
    tree->SetItemIndex(2);
    EXPECT_EQ(tree->TopPos(), 48);
}

TEST_F(NodeTreeTest, RowSelectionRanges)
{
    AddRows(8);
    TCellSelection &s = tree->Selection();
    tree->SetMultiSelect(msRow);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.Items().empty());
    s.SetSelEnd(4);
    EXPECT_EQ(s.SelStart(), 4) << "an empty selection takes both ends";
    EXPECT_EQ(s.Count(), 1);
    // The ends are now in reverse, from 5 to 2. Top, Bottom, StartItem and EndItem give them in
    // list order, and the count takes in both ends: 5 - 2 + 1 = 4.
    s.SetSelStart(5);
    s.SetSelEnd(2);
    EXPECT_EQ(s.Top(), 2);
    EXPECT_EQ(s.Bottom(), 5);
    EXPECT_EQ(s.Count(), 4);
    EXPECT_TRUE(s.Has(tree->Items(3)));
    EXPECT_FALSE(s.Has(tree->Items(6)));
    EXPECT_EQ(s.StartItem(), tree->Items(2));
    EXPECT_EQ(s.EndItem(), tree->Items(5));
    EXPECT_EQ(tree->SelectedCount(), 4);
    EXPECT_EQ(s.Height(), 96);
    // The height is summed from the rows as they are now, 3 times 24, while the flattened row is
    // still part of the range.
    tree->Items(3)->SetHeight(0);
    EXPECT_EQ(s.Height(), 72);
    s.Hide();
    EXPECT_FALSE(s.Progressing());
    EXPECT_EQ(tree->SelectedCount(), 0);
}

TEST_F(NodeTreeTest, ToggleAllChecksFollowsTheFirstCheckableItem)
{
    AddRows(4);
    // Item 0 is checked but has no box, so item 1 is the first that decides. It is checked, so the
    // toggle clears items 1 to 3, and the one check left is that of item 0.
    tree->Items(0)->SetCheckbox(false);
    tree->Items(0)->SetChecked(true);
    tree->Items(1)->SetChecked(true);
    tree->ToggleAllChecks();
    EXPECT_EQ(tree->CheckedCount(), 1) << "the item without a box keeps its state";
    EXPECT_FALSE(tree->Items(1)->Checked());
    tree->ToggleAllChecks();
    EXPECT_EQ(tree->CheckedCount(), 4);
    // Unlike the toggle, these two calls also reach the item without a box, so the counts go to 0
    // and to 4.
    tree->UncheckedAll();
    EXPECT_EQ(tree->CheckedCount(), 0);
    tree->CheckedAll();
    EXPECT_EQ(tree->CheckedCount(), 4);
}

TEST_F(NodeTreeTest, KeepFocusEffectKeepsTheFocusFlag)
{
    AddRows(2);
    tree->SetItemIndex(0);
    // The focus messages are sent directly, so the test does not depend on the window system
    // giving focus to an offscreen form.
    rtl::SendMessage(tree->Handle(), WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(tree->HasFocus());
    rtl::SendMessage(tree->Handle(), WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(tree->HasFocus());
    // Turning the option on brings the flag back at once, although the last message took the focus
    // away. The next loss then leaves it set.
    tree->SetKeepFocusEffect(true);
    EXPECT_TRUE(tree->HasFocus());
    rtl::SendMessage(tree->Handle(), WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(tree->HasFocus());
}

// --- structure, sizes, deferred messages

TEST_F(NodeTreeTest, AutoHeightGrowsWithTheRowsWithinTheParent)
{
    tree->SetAlign(alTop);
    tree->SetHeaderHeight(20);
    int changed = 0;
    tree->OnBoundsChanged = [&](TControl *) { ++changed; };
    tree->SetAutoBounds({abHeight});
    for (int k = 1; k <= 3; ++k) {
        AddRows(1);
        // The new bounds are applied by a posted message, so the height is right only after the
        // messages have run.
        Pump();
        EXPECT_EQ(tree->Height(), 20 + 24 * k);
        EXPECT_EQ(changed, k) << "once per new size";
    }
    // 23 rows and the header would need 20 + 552 = 572 pixels, far above the parent's 300, so the
    // limit decides the height.
    tree->BeginUpdate();
    AddRows(20);
    tree->EndUpdate(true);
    Pump();
    EXPECT_EQ(tree->Height(), 300 - 4) << "the parent's client height less the margin";
    tree->SetAutoBoundsMargin(-1);
    tree->Clear();
    AddRows(1);
    Pump();
    EXPECT_EQ(tree->Height(), 20 + 24);
    tree->Clear();
    tree->SetHeaderHeight(0);
    // Without rows or a header the content height is 0, which brings the lower limit into play.
    tree->RequestAutoBounds();
    Pump();
    EXPECT_EQ(tree->Height(), 16) << "never below 16";
}

TEST_F(NodeTreeTest, ANewWindowReplaysWhatWasAskedBefore)
{
    auto *late = new TNodeTree(form);
    late->SetBorderStyle(TNodeBorderStyle::bsNone);
    late->SetBounds(0, 160, 200, 100);
    for (int k = 0; k < 10; ++k)
        late->AddNode();
    // There is no parent yet and so no handle. The position fits the later window, as 240 pixels
    // in a view of 100 allow up to 140.
    late->SetTopPos(48);
    EXPECT_EQ(late->TopPos(), 48) << "stored without a window";
    late->SetParent(form);
    late->HandleNeeded();
    // Making the window is not enough to show the bar. The stored position and the scroll range
    // arrive with the posted messages that Pump runs.
    EXPECT_FALSE(late->VertScrollPresent());
    Pump();
    EXPECT_EQ(late->TopPos(), 48);
    EXPECT_TRUE(late->VertScrollPresent()) << "the posted positions updated the bars";
}

TEST_F(NodeTreeTest, FixedFootersFollowTheRowHeightAndTheClientHeight)
{
    tree->SetBounds(0, 0, 200, 100);
    // Three footers would need 72 pixels. The height stops at 50, half of the 100, and the count
    // read back is 2, the whole rows of 24 that fit into it.
    tree->SetFixedFooters(3);
    EXPECT_EQ(tree->FooterHeight(), 50);
    EXPECT_EQ(tree->FixedFooters(), 2);
    tree->SetFixedFooters(1);
    EXPECT_EQ(tree->FooterHeight(), 24);
    EXPECT_EQ(tree->FixedFooters(), 1);
}

TEST_F(NodeTreeTest, TheFrameBandsGiveTheClientArea)
{
    tree->SetCaptionHeight(30);
    tree->SetHeaderHeight(20);
    tree->SetFooterHeight(10);
    tree->SetGutterWidth(16);
    // Caption, header and footer take 30 + 20 + 10 = 60 from the height, and the gutter takes its
    // 16 from the width.
    EXPECT_EQ(tree->ClientHeight(), 150 - 60);
    EXPECT_EQ(tree->ClientWidth(), 200 - 16);
    tree->SetCaptionStyle(csCollapsed);
    EXPECT_EQ(tree->Height(), 30) << "collapsed: the caption alone";
    // Only the caption is left, so the client height is held at 0 instead of going negative by the
    // other bands.
    EXPECT_EQ(tree->ClientHeight(), 0);
    tree->SetCaptionStyle(csText);
    EXPECT_EQ(tree->Height(), 150) << "the height it had";
    EXPECT_EQ(tree->ClientHeight(), 150 - 60);
    tree->SetGridMode(true);
    // The frame is measured when the window is made, so the move of the footer into the client
    // area is checked after making it again. The bands outside are then 30 + 20, and the rows get
    // 100 - 10 = 90.
    tree->RecreateWnd();
    EXPECT_EQ(tree->ClientHeight(), 150 - 50) << "a grid's footer is in the client area";
    EXPECT_EQ(tree->GetViewHeight(), 90);
    vcl::TRect f;
    ASSERT_TRUE(tree->GetFooterRect(f));
    EXPECT_EQ(f, (vcl::TRect{0, 90, 184, 100}));

    // What the window system shows: the bands around the client widget, a bar beside it.
    AddRows(10);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    Pump();
    ASSERT_TRUE(tree->VertScrollPresent());
    EXPECT_EQ(FrameWidgetOf(tree)->size(), QSize(200, 150));
    // The client widget starts to the right of the gutter and below caption and header, at 16 and
    // 50. The vertical bar takes its width from the 184 that remain.
    EXPECT_EQ(ClientWidgetOf(tree)->geometry(), QRect(16, 50, 184 - ScrollBarWidth, 100));
    EXPECT_TRUE(ClientWidgetOf(tree)->isVisible());
    richtest::SaveForViewing(FrameWidgetOf(form)->grab().toImage(), QStringLiteral("nodetree-frame"));
}

TEST_F(NodeTreeTest, CaptionClickTogglesAnExpandedCaption)
{
    tree->SetCaptionHeight(30);
    // A caption in plain text style has nothing to fold, so the click changes nothing. Expanded
    // and collapsed then swap with each click.
    rtl::SendMessage(tree->Handle(), UM_CAPTIONCLICK, 0, 0);
    EXPECT_EQ(tree->CaptionStyle(), csText);
    tree->SetCaptionStyle(csExpanded);
    rtl::SendMessage(tree->Handle(), UM_CAPTIONCLICK, 0, 0);
    EXPECT_EQ(tree->CaptionStyle(), csCollapsed);
    rtl::SendMessage(tree->Handle(), UM_CAPTIONCLICK, 0, 0);
    EXPECT_EQ(tree->CaptionStyle(), csExpanded);
}

// --- caption content, cell contents

TEST_F(NodeTreeTest, CaptionContentTracksHoverAndPressAndSendsItsMessages)
{
    TMouseContent &c = tree->CaptionContent();
    c.Text(QStringLiteral("lien")).ALink(5, {});
    c.SetBoundsRect({0, 0, 200, 30});
    c.Format(tree->Font(), c.BoundsRect(), nullptr);
    int x = -1;
    // Where the link lies depends on the font, so its first pixel is searched for instead of being
    // written down.
    for (int k = 0; k < 200 && x < 0; ++k)
        if (c.GetAtomID(k, 15) == 5)
            x = k;
    ASSERT_GE(x, 0);
    std::vector<TAtomPaintStates> paints;
    c.OnPaint = [&] { paints.push_back(c.PaintStates()); };
    std::vector<std::pair<UINT, WPARAM>> sent;
    const TWndMethod old = tree->WindowProc;
    // Records two messages and hands each one on, because the tree must still act on the caption
    // click for the last check to hold.
    tree->WindowProc = [&](TMessage &m) {
        if (m.Msg == 1795 || m.Msg == UM_CAPTIONCLICK)
            sent.emplace_back(m.Msg, m.WParam);
        old(m);
    };
    c.SetLinkMSG(1795);

    // Moving before entering finds the link and repaints, but hover is a state of its own that
    // waits for MouseEnter.
    c.MouseMove({}, x, 15);
    EXPECT_EQ(c.AtomID(), 5);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_TRUE(paints.back().Empty()) << "the mouse is not in yet";
    c.MouseEnter();
    EXPECT_EQ(paints.back(), (TAtomPaintStates{psHover}));
    c.MouseDown({}, x, 15);
    EXPECT_EQ(paints.back(), (TAtomPaintStates{psHover, psPressed}));
    // Press and release are over the same atom, so the link message goes out with the atom's
    // number. Both ids are reset afterwards.
    c.MouseUp({}, x, 15);
    EXPECT_EQ(c.AtomID(), 0);
    EXPECT_EQ(c.AtomDown(), 0);
    EXPECT_EQ(sent, (std::vector<std::pair<UINT, WPARAM>>{{1795, 5}}));

    // Released over another place: nothing sent.
    sent.clear();
    c.MouseDown({}, x, 15);
    c.MouseMove({}, 199, 29);
    c.MouseUp({}, 199, 29);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(c.AtomDown(), 0);

    tree->SetCaptionHeight(30);
    tree->SetCaptionStyle(csExpanded);
    // A click on the content arrives as a caption click with the content's address in WParam, and
    // the expanded caption folds.
    c.MouseClick({}, x, 15);
    EXPECT_EQ(sent, (std::vector<std::pair<UINT, WPARAM>>{{UM_CAPTIONCLICK, WPARAM(&c)}}));
    EXPECT_EQ(tree->CaptionStyle(), csCollapsed);
    // The handler refers to local variables of this test, so it has to be taken out before they go
    // and TearDown destroys the window.
    tree->WindowProc = old;
}

TEST_F(NodeTreeTest, CaptionContentPaintsThroughItsBuffer)
{
    InitialiserGDIPBitmap();
    TMouseContent &c = tree->CaptionContent();
    c.SetBoundsRect({0, 0, 40, 12});
    c.SetLocation({5, 3});
    // The buffer is made on first use at the size of the bounds, 40 by 12.
    c.Buffer().Clear(0xFFFF0000);
    const TGPBitmap *kept = &c.Buffer();
    c.SetLeft(2);
    EXPECT_EQ(&c.Buffer(), kept) << "a move keeps the buffer";
    richtest::Surface s(60, 30);
    // A width of 20 and a height of -1 paint pixels 5 to 24 across and 3 to 14 down. The checks
    // take the last pixel inside and the first one outside in each direction.
    c.PaintTo(&s.dc, nullptr, 20, -1);
    EXPECT_EQ(s.At(5, 3), 0xFFFF0000u);
    EXPECT_EQ(s.At(24, 14), 0xFFFF0000u) << "the buffer's full height";
    EXPECT_EQ(s.At(25, 3), 0xFFFFFFFFu) << "only the width asked for";
    EXPECT_EQ(s.At(5, 15), 0xFFFFFFFFu);
    c.SetHeight(20);
    EXPECT_FALSE(c.HasBuffer()) << "a new size drops it";
    // Asking for the buffer again makes a new one at the new height, so a reference from before a
    // change of size must not be kept.
    EXPECT_EQ(c.Buffer().Height(), 20);
    FinaliserGDIPBitmap();
}

// Adds to the base fixture a grid of two editable 90-pixel columns and four rows with cells, and
// logs each cell the tree asks data for.
class NodeTreeGridTest : public NodeTreeTest {
protected:
    void SetUp() override
    {
        NodeTreeTest::SetUp();
        tree->SetGridMode(true);
        for (int k = 0; k < 2; ++k) {
            TZELColumn *c = tree->ColumnsRef().Add();
            c->SetWidth(90);
            c->SetEditable(true);
        }
        for (int k = 0; k < 4; ++k) {
            // The new row is handed to the tree, which returns it as its base type. The cast is
            // valid because the object was made as a TZELRow on this same line.
            auto *row = static_cast<TZELRow *>(tree->AddNode(nullptr, new TZELRow()));
            // A full row has no separate cells, so the cell tests need this turned off.
            row->SetFullRow(false);
            row->SetCell(0, TZELValue(QStringLiteral("r%1").arg(k)));
        }
        tree->OnCellData = [this](TControl *, int col, int row, TZELValue &, TCellParams &) {
            cellData.emplace_back(col, row);
        };
    }
    std::vector<std::pair<int, int>> cellData;
};

TEST_F(NodeTreeGridTest, SetToCellBuildsOnlyWhatChanged)
{
    TCellContent &cell = tree->OverCell();
    vcl::TRect expected;
    ASSERT_TRUE(tree->GetCellContentRect(1, 2, expected));
    EXPECT_EQ(cell.SetToCell(1, 2, false), expected);
    EXPECT_EQ(cellData, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(cell.SetToCell(1, 2, false), expected);
    EXPECT_EQ(cellData.size(), 1u) << "the cell held is not built again";
    // The last argument forces the cell to be built again even when its place is the same, for use
    // after its data has changed.
    cell.SetToCell(1, 2, true);
    EXPECT_EQ(cellData.size(), 2u);

    const vcl::TRect empty{0, 0, 0, 0};
    EXPECT_EQ(cell.SetToCell(-1, -1, false), empty);
    EXPECT_EQ(cell.Location(), (TPoint{-1, -1}));
    EXPECT_FALSE(cell.Active());
    // Turns the last row into a full row. There is no cell rectangle to give, yet the location
    // still moves, so an empty result does not mean that the old place was kept.
    tree->Items(3)->SetGrid(false);
    EXPECT_EQ(cell.SetToCell(0, 3, false), empty);
    EXPECT_EQ(cell.Location(), (TPoint{0, 3})) << "a full row keeps the new place";

    // The main column's content starts after the folder column.
    vcl::TRect r;
    ASSERT_TRUE(tree->GetCellRect(0, 1, r));
    vcl::TRect content;
    ASSERT_TRUE(tree->GetCellContentRect(0, 1, content));
    EXPECT_EQ(content.Left, r.Left + tree->FolderWidth());
}

TEST_F(NodeTreeGridTest, TheCurrentCellEntersAndLeavesWithEvents)
{
    QStringList log;
    tree->OnCellEnter = [&](TControl *, int c, int r) { log << QStringLiteral("enter %1 %2").arg(c).arg(r); };
    tree->OnCellLeave = [&](TControl *, int c, int r) { log << QStringLiteral("leave %1 %2").arg(c).arg(r); };
    // A row alone makes no current cell, so the log starts only when a column is set as well.
    tree->SetItemIndex(1);
    tree->SetCurCol(0);
    EXPECT_EQ(tree->CurCell().Location(), (TPoint{0, 1}));
    tree->SetCurCol(1);
    // The cell moves to row 2 without an entry in the log; the events seen here come from the
    // column changes.
    tree->SetItemIndex(2);
    EXPECT_EQ(tree->CurCell().Location(), (TPoint{1, 2})) << "the current cell follows the row";
    EXPECT_EQ(log, (QStringList{"enter 0 1", "leave 0 1", "enter 1 1"}));
    EXPECT_TRUE(tree->CurCell().IsEditable());

    // The hovered cell raises nothing; an inactive cell leaves as it is.
    tree->OverCell().SetToCell(0, 0, false);
    tree->OverCell().Enter();
    tree->OverCell().Leave();
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(tree->OverCell().Leave(), (TPoint{-1, -1}));

    // Rows inserted above the current cell push it down.
    tree->InsertNode(tree->Items(0), new TZELRow(), imBefore);
    EXPECT_EQ(tree->ItemIndex(), 3);
    EXPECT_EQ(tree->CurCell().Row(), 3);
    tree->SetGridMode(false);
    EXPECT_FALSE(tree->CurCell().IsEditable()) << "not outside grid mode";
}

TEST_F(NodeTreeGridTest, HorizontalScrollingKeepsFullRowsAndFixedColumns)
{
    tree->ColumnsRef().Items(0)->SetWidth(150);
    tree->ColumnsRef().Items(1)->SetWidth(150);
    tree->UpdateScrollBars();
    ASSERT_TRUE(tree->HorzScrollPresent());
    // The columns are 300 wide together, so the position is cut to what the client area leaves
    // over. Column 0 still reaches into the view and remains the left column.
    tree->SetLeftPos(1000);
    EXPECT_EQ(tree->LeftPos(), 300 - tree->ClientWidth());
    EXPECT_EQ(tree->LeftCol(), 0);
    EXPECT_TRUE(tree->ViewColumn(0));
    EXPECT_EQ(tree->LeftPos(), 0);
    // Column 1 ends at 300, so bringing it into view with a margin would pass the end, and the
    // clamp decides the position.
    tree->ViewColumn(1);
    EXPECT_EQ(tree->LeftPos(), 300 - tree->ClientWidth()) << "clamped with its margin";
    Scroll(WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(tree->LeftPos(), 0);
    Scroll(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(tree->LeftPos(), tree->ClientWidth() / 16);
}

} // namespace
