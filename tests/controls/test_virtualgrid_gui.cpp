/*
 * Drives a grid that belongs to a panel and places the panel's child controls in its columns and
 * rows. Cells hold control names, so a child needs a name before it can be bound. The fixture
 * makes a red 300 x 200 panel; Build adds columns and rows and then activates the grid, since an
 * inactive grid has no geometry. Tests bind children with SetChild, or with a row's text followed
 * by Realign, and read back bounds, names and screenshot pixels. Where a test sets no sizes of its
 * own, a row is 32 high and neighbouring columns are 4 apart.
 */
#include "controls/Didar.ZELVirtualGrid.h"
#include "controls/Outils.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

// Build and Child work through the two pointers, so a test can point them at another panel first
// and still use both helpers.
class VirtualGridTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // Red differs from the white and near-white row bands, so a pixel tells whether the grid
        // or the panel painted it. The grid pointer refers into the panel and is good for as long
        // as the panel lives.
        panel = Place<TFond>(0, 0, 300, 200);
        panel->SetColor(clRed);
        grid = &panel->VirtualGrid();
    }
    // Columns of the given widths and rows of the given heights (-1: RowHeight).
    void Build(std::initializer_list<int> widths, std::initializer_list<int> heights)
    {
        for (int w : widths)
            grid->Cols().Add()->SetWidth(w);
        for (int h : heights)
            grid->Rows().Add()->SetHeight(h);
        // Activation comes last, once the columns and rows exist.
        grid->SetActive(true);
    }
    // The name is what a cell stores, so it has to be unique within the panel for a lookup to find
    // the right child.
    TFond *Child(const char *name, int width = 20, int height = 10)
    {
        auto *c = Place<TFond>(0, 0, width, height, panel);
        c->SetName(QString::fromLatin1(name));
        return c;
    }
    TFond *panel = nullptr;
    TZELVirtualGrid *grid = nullptr;
};

} // namespace

TEST_F(VirtualGridTest, InactiveGridHasNoFlowAndNoCells)
{
    // With a column and a row present, the empty answers below can come from nothing but the
    // inactive state.
    grid->Cols().Add();
    grid->Rows().Add();
    EXPECT_EQ(grid->GetFlowRect(), TRect{});
    // (-1, -1) is the answer for "no cell" throughout these tests.
    EXPECT_EQ(grid->PointToColRow({5, 5}), (TPoint{-1, -1}));
    const QImage img = Shot();
    EXPECT_EQ(img.pixel(150, 100), qRgb(255, 0, 0)) << "the panel's normal fill";
}

TEST_F(VirtualGridTest, GeometryTablesAndPointToColRow)
{
    grid->Margins().SetLeft(10);
    grid->Margins().SetTop(5);
    grid->Margins().SetRight(7);
    grid->Margins().SetBottom(3);
    // The four margins differ on purpose: 10 + 5 + 7 + 3 = 25, and 25 div 4 gives 6.
    EXPECT_EQ(grid->Margins().All(), 6);
    Build({50, 60, 70}, {-1, 40, -1});
    // The flow is the panel less its margins: right edge 300 - 7 = 293, bottom edge 200 - 3 = 197.
    EXPECT_EQ(grid->GetFlowRect(), Rect(10, 5, 293, 197));
    // Three columns have two gaps of 4 between them; neither a gap after the last column nor the
    // margins count.
    EXPECT_EQ(grid->CalcTotalWidth(), 50 + 60 + 70 + 2 * 4);
    // A row height below 4 is raised to 4.
    grid->SetRowHeight(2);
    EXPECT_EQ(grid->RowHeight(), 4);
    grid->SetRowHeight(30);
    // Row 0 was built with -1 and so follows RowHeight, while row 1 keeps its own 40.
    EXPECT_EQ(grid->GetRowHeight(0), 30);
    EXPECT_EQ(grid->GetRowHeight(1), 40);
    EXPECT_EQ(grid->GetRowHeight(7), 30) << "not a row: RowHeight";
    // Rows touch one another, so tops add up without spacing (75), whereas lefts include a gap of
    // 4 after each earlier column (128).
    EXPECT_EQ(grid->Rows().Items(2)->Top(), 5 + 30 + 40);
    EXPECT_EQ(grid->Cols().Items(2)->Left(), 10 + 50 + 4 + 60 + 4);

    TRect cell;
    ASSERT_TRUE(grid->GetCellRect(cell, {1, 1}));
    EXPECT_EQ(cell, Bounds(64, 35, 60, 40));
    EXPECT_FALSE(grid->GetCellRect(cell, {3, 0}));
    // A full row ignores the column asked for: its cell runs the whole flow width, 293 - 10 = 283.
    grid->Rows().Items(2)->SetFull(true);
    ASSERT_TRUE(grid->GetCellRect(cell, {1, 2}));
    EXPECT_EQ(cell, Bounds(10, 75, 283, 30));

    // Left and top edges belong to the cell that starts there. The gap between two columns is
    // split in half: x = 61 still hits column 0, x = 62 hits column 1. The last column ends the
    // same way, so 128 + 70 + 2 = 200 is already outside.
    struct Row {
        TPoint p, expected;
    } rows[] = {
        {{10, 5}, {0, 0}},
        {{9, 5}, {-1, -1}},
        {{10 + 50 + 1, 5}, {0, 0}},   // inside half the spacing
        {{10 + 50 + 2, 5}, {1, 0}},   // exactly left + width + spacing div 2: the next column
        {{100, 34}, {1, 0}},
        {{100, 35}, {1, 1}},
        {{150, 35}, {2, 1}},
        {{10 + 50 + 4 + 60 + 4 + 70 + 2, 50}, {-1, -1}}, // past the last column
        {{50, 5 + 30 + 40 + 30}, {-1, -1}},              // below the last row
    };
    for (const Row &r : rows)
        EXPECT_EQ(grid->PointToColRow(r.p), r.expected) << r.p.X << "," << r.p.Y;

    // Scaling by 3/2 takes lengths such as 30 to 45 and 50 to 75.
    grid->ChangeScale(3, 2);
    EXPECT_EQ(grid->RowHeight(), 45);
    EXPECT_EQ(grid->Rows().Items(1)->Height(), 60);
    // -1 means "use RowHeight" and is no length, so scaling has to leave it alone.
    EXPECT_EQ(grid->Rows().Items(0)->Height(), -1);
    EXPECT_EQ(grid->Cols().Items(0)->Width(), 75);
    EXPECT_EQ(grid->Margins().Left(), 15);
    // The column spacing is not scaled, which matters when positions are worked out at 144 DPI.
    EXPECT_EQ(grid->ColSpacing(), 4);
}

TEST_F(VirtualGridTest, ControlsTextSplitsTrimsAndFitsTheColumnCount)
{
    // Three names meet three, four and two columns: an exact fit, one padded with an empty name,
    // and one that loses its last name.
    for (const int cols : {3, 4, 2}) {
        TZELVirtualGrid g(nullptr);
        for (int i = 0; i < cols; ++i)
            g.Cols().Add();
        TFondRowItem *row = g.Rows().Add();
        // Both ';' and '|' separate names, and the blanks around a name are dropped.
        row->SetControls(QStringLiteral(" Nom ; Prenom| Age "));
        QStringList expected{QStringLiteral("Nom"), QStringLiteral("Prenom"), QStringLiteral("Age")};
        while (expected.size() < cols)
            expected << QString();
        while (expected.size() > cols)
            expected.removeLast();
        EXPECT_EQ(row->ControlNames(), expected) << cols;
    }
    TZELVirtualGrid g(nullptr);
    g.Cols().Add();
    g.Cols().Add();
    // A line break separates names too, and reading the text back joins them with " | ".
    g.Rows().Add()->SetControls(QStringLiteral("A\r\nB"));
    EXPECT_EQ(g.Rows().Items(0)->Controls(), QStringLiteral("A | B"));
    // Names are looked up without regard to case.
    EXPECT_EQ(g.GetColRow(QStringLiteral("b")), (TPoint{1, 0}));
    EXPECT_EQ(g.GetColRow(QString()), (TPoint{-1, -1}));
    EXPECT_TRUE(g.GetCellFromNames(QStringLiteral("Z")).IsEmpty());
    EXPECT_FALSE(g.GetCellFromNames(QStringLiteral("A")).IsEmpty());
    EXPECT_TRUE(g.RemoveControlName(QStringLiteral("a")));
    EXPECT_FALSE(g.ControlExists(QStringLiteral("A")));
    // A column past the end reads as an empty name instead of failing.
    EXPECT_EQ(g.Cells(5, 0), QString());
}

TEST_F(VirtualGridTest, ChildrenPlacedInCellsByAlignment)
{
    Build({60, 60, 60}, {-1, -1});
    grid->CellPadding().SetAll(3);
    // The 20 x 10 child goes to the padded edge, the middle or the full cell. Right and bottom
    // give 60 - 3 - 20 = 37 and 32 - 3 - 10 = 19; centred gives (60 - 20) / 2 = 20 and (32 - 10) /
    // 2 = 11; full leaves 60 - 6 = 54 by 32 - 6 = 26.
    struct Row {
        TCellHAlign h;
        TCellVAlign v;
        TRect expected; // in the cell (0, 0) at (0, 0) of 60 x 32, padding 3
    } rows[] = {
        {haLeft, vaTop, Bounds(3, 3, 20, 10)},
        {haRight, vaBottom, Bounds(37, 19, 20, 10)},
        {haCenter, vaCenter, Bounds(20, 11, 20, 10)},
        {haFull, vaFull, Bounds(3, 3, 54, 26)},
    };
    int n = 0;
    for (const Row &r : rows) {
        // Alignment belongs to the column and is set before SetChild, which places the child at
        // once.
        grid->Cols().Items(0)->SetHorzAlign(r.h);
        grid->Cols().Items(0)->SetVertAlign(r.v);
        TFond *c = Child(QStringLiteral("C%1").arg(n++).toLatin1().constData());
        grid->SetChild(0, 0, c);
        EXPECT_EQ(c->BoundsRect(), r.expected) << int(r.h);
        EXPECT_EQ(grid->Child(0, 0), c);
        // Deleting the child frees cell (0, 0) for the next case.
        delete c;
    }
    // a full row spans the flow width, with the full padding
    grid->Rows().Items(1)->SetFull(true);
    TFond *wide = Child("Large");
    grid->SetChild(2, 1, wide);
    // The inset here is 2 a side, not the cell padding of 3: 300 - 4 = 296 wide, 32 - 4 = 28 high,
    // with its top at 32 + 2.
    EXPECT_EQ(wide->BoundsRect(), Bounds(2, 34, 296, 28));
    // an unnamed control is ignored
    auto *unnamed = Place<TFond>(0, 0, 5, 5, panel);
    grid->SetChild(1, 0, unnamed);
    EXPECT_EQ(grid->Cells(1, 0), QString());
}

TEST_F(VirtualGridTest, HidingColumnsAndRowsMovesTheOtherChildren)
{
    Build({50, 60, 70}, {-1, -1, -1});
    TFond *cells[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            cells[r][c] = Child(QStringLiteral("c%1%2").arg(r).arg(c).toLatin1().constData());
            grid->SetChild(c, r, cells[r][c]);
        }
    const int x2 = cells[0][2]->Left();
    grid->Cols().Items(1)->SetVisible(false);
    // Hiding column 1 takes away its width and one gap: 60 + 4 = 64.
    EXPECT_EQ(cells[0][2]->Left(), x2 - 64);
    EXPECT_EQ(cells[2][2]->Left(), x2 - 64);
    EXPECT_FALSE(cells[1][1]->Visible());
    EXPECT_TRUE(cells[1][0]->Visible());
    grid->Cols().Items(1)->SetVisible(true);
    EXPECT_EQ(cells[0][2]->Left(), x2);
    EXPECT_TRUE(cells[1][1]->Visible());

    const int y2 = cells[2][0]->Top();
    grid->Rows().Items(1)->SetVisible(false);
    // A hidden row gives back its height alone, 32, as rows have no gap.
    EXPECT_EQ(cells[2][0]->Top(), y2 - 32);
    EXPECT_FALSE(cells[1][2]->Visible());
    EXPECT_EQ(cells[0][0]->Top(), 11) << "rows above stay";
    grid->Rows().Items(1)->SetVisible(true);
    EXPECT_EQ(cells[2][0]->Top(), y2);
    EXPECT_TRUE(cells[1][2]->Visible());
}

TEST_F(VirtualGridTest, RowBandsAlternateAndExplicitColoursKeepTheirPlaceAt96And144)
{
    for (const int dpi : {96, 144}) {
        // The second pass needs a fresh, unscaled form, because the first one has already filled
        // the grid.
        if (dpi == 144) {
            TearDown();
            SetUp();
        }
        Build({100}, {-1, -1, 20, -1, -1});
        grid->Rows().Items(2)->SetColor(clBlue);
        grid->Rows().Items(1)->SetVisible(false); // hidden rows leave no band
        if (dpi == 144)
            ScaleTo144();
        const int k = dpi == 144 ? 3 : 2; // thirds of pixels scale by 1.5
        const QImage img = Shot();
        // With k = 2 the heights stay 32 and 20; with k = 3 they become 48 and 30. At 96 DPI the
        // visible rows then start at 0, 32, 52 and 84 and end at 116.
        const int rh = 32 * k / 2, h2 = 20 * k / 2;
        // Pixels are read at x = 150, beyond the 100 wide column at 96 DPI, because a band crosses
        // the whole flow.
        EXPECT_EQ(img.pixel(150, 1), qRgb(255, 255, 255)) << dpi;
        EXPECT_EQ(img.pixel(150, rh + 1), qRgb(0, 0, 255)) << dpi;
        // the coloured row keeps its place in the alternation
        EXPECT_EQ(img.pixel(150, rh + h2 + 1), qRgb(255, 255, 255)) << dpi;
        EXPECT_EQ(img.pixel(150, rh + h2 + rh + 1), qRgb(250, 250, 250)) << "16448250 " << dpi;
        EXPECT_EQ(img.pixel(150, rh + h2 + 2 * rh + 2), qRgb(255, 0, 0)) << "the rest keeps the panel's colour " << dpi;
    }
}

TEST_F(VirtualGridTest, DesignTimeArrangesSnapsAndDrawsTheFrame)
{
    panel->SetDesigning(true);
    Build({60, 60}, {-1, -1});
    TFond *a = Child("A");
    TFond *b = Child("B");
    // Names may come before any binding exists; Realign resolves them to children and clears those
    // it cannot find.
    grid->Rows().Items(0)->SetControls(QStringLiteral("A | Fantome"));
    grid->Rows().Items(1)->SetControls(QStringLiteral("| B"));
    panel->Realign();
    EXPECT_EQ(a->BoundsRect(), Bounds(20, 11, 20, 10));
    // Cells centre their child by default: 64 + 20 = 84 across and 32 + 11 = 43 down.
    EXPECT_EQ(b->BoundsRect(), Bounds(84, 43, 20, 10));
    EXPECT_EQ(grid->Cells(1, 0), QString()) << "a name with no child is emptied";
    EXPECT_TRUE(grid->Monitor().Exists(a));

    // moved onto the free cell (0, 1): snapped there
    a->SetBounds(5, 40, 20, 10);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("A"));
    EXPECT_EQ(grid->Cells(0, 0), QString());
    EXPECT_EQ(a->BoundsRect(), Bounds(20, 43, 20, 10));
    // moved onto B's cell: back to its place and its cell
    a->SetBounds(80, 40, 20, 10);
    EXPECT_EQ(a->BoundsRect(), Bounds(20, 43, 20, 10));
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("A"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("B"));
    // a new child dropped on a free cell takes it
    TFond *c = Child("C");
    c->SetBounds(70, 5, 20, 10);
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("C"));
    EXPECT_EQ(c->BoundsRect(), Bounds(84, 11, 20, 10));

    grid->SetDesignTabOrder(true);
    const QImage img = Shot();
    int silver = 0;
    // The line is dotted, so silver pixels are counted along the row boundary at y = 32 instead of
    // testing a single one.
    for (int x = 0; x < grid->CalcTotalWidth(); ++x)
        silver += img.pixel(x, 32) == qRgb(192, 192, 192);
    EXPECT_GT(silver, 20) << "the dotted line under the first row";
    EXPECT_EQ(img.pixel(62, 20), qRgb(192, 192, 192)) << "the column separator";
    // The separator runs through the middle of the gap: 60 + 4 / 2 = 62.
    EXPECT_EQ(grid->Cols().Items(0)->SeparatorPos(), 62);
}

TEST_F(VirtualGridTest, ChildrenThatGoAwayLeaveNoDanglingBinding)
{
    Build({60, 60}, {-1});
    TFond *a = Child("A");
    TFond *b = Child("B");
    grid->SetChild(0, 0, a);
    grid->SetChild(1, 0, b);
    EXPECT_TRUE(grid->Monitor().Exists(a));
    // With the grid active, deleting a child clears its name from the cell as well as its entry in
    // the monitor.
    delete a;
    EXPECT_FALSE(grid->Monitor().Exists(a));
    EXPECT_EQ(grid->Cells(0, 0), QString());
    EXPECT_EQ(grid->Child(0, 0), nullptr);
    // inactive, the names stay but the monitor still forgets the child
    grid->SetActive(false);
    delete b;
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("B"));
    EXPECT_EQ(grid->Child(1, 0), nullptr);
    // Removing a name whose control is already gone must be accepted.
    grid->Monitor().Remove(QStringLiteral("B"));
    grid->SetActive(true);
    panel->SetDesigning(true);
    // Cell (1, 0) still says "B" here; in design mode Realign looks for that child, finds none and
    // empties the cell.
    EXPECT_NO_THROW(panel->Realign());
    EXPECT_EQ(grid->Cells(1, 0), QString());
    EXPECT_NO_THROW(Shot());
}

// A panel whose loading state the test sets, as the form reader does.
struct TFondSonde : TFond {
    using TFond::TFond;
    using rtl::TComponent::SetComponentState;
};

TEST_F(VirtualGridTest, LoadingHiddenRowsAndColumnsPutsTheirChildrenInPlace)
{
    auto *probe = Place<TFondSonde>(0, 0, 300, 200);
    // From here on Build and Child fill the probe's grid, not the one from SetUp.
    panel = probe;
    grid = &probe->VirtualGrid();
    Build({50, 50}, {-1, -1});
    TFond *a = Child("A");
    TFond *b = Child("B");
    TFond *c = Child("C");
    grid->SetChild(0, 0, a);
    grid->SetChild(1, 0, b);
    grid->SetChild(0, 1, c);
    const int bx = b->Left(), cy = c->Top();
    // as a form file leaves them: stored hidden before the children exist
    probe->SetComponentState(probe->ComponentState() | rtl::csLoading);
    grid->Cols().Items(0)->SetVisible(false);
    grid->Rows().Items(0)->SetVisible(false);
    // The loading flag is cleared before Loaded, which then has to apply the hidden column and row
    // to the children.
    probe->SetComponentState(probe->ComponentState() & ~rtl::TComponentState(rtl::csLoading));
    panel->Loaded();
    EXPECT_FALSE(a->Visible());
    // Hidden children are moved as well: b loses column 0, 50 + 4 = 54, though its own row is
    // hidden.
    EXPECT_EQ(b->Left(), bx - 54);
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(c->Top(), cy - 32);
    EXPECT_FALSE(c->Visible()) << "its column is hidden";
}

TEST_F(VirtualGridTest, AnActiveGridTakesItsChildrenOutOfTheAlignment)
{
    Build({60}, {-1});
    auto *aligned = Place<TFond>(0, 0, 20, 10, panel);
    aligned->SetAlign(alClient);
    EXPECT_EQ(aligned->Align(), alNone);
    auto *edit = new TEdit(form);
    // Auto size is on before the edit enters the panel, so the later steps are what turn it off.
    edit->SetAutoSize(true);
    edit->SetParent(panel);
    edit->SetAlign(alBottom);
    EXPECT_FALSE(edit->AutoSize()) << "an edit loses its auto size";
    EXPECT_EQ(edit->Align(), alNone);
    grid->SetActive(false);
    aligned->SetAlign(alTop);
    EXPECT_EQ(aligned->Align(), alTop) << "without the grid the alignment holds";
    // The alignment now works for real: alTop stretches the child from 20 to the panel's 300.
    EXPECT_EQ(aligned->Width(), 300);
}
