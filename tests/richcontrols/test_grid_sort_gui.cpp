// The grid's header clicks on a shown form (real mouse clicks in the header): sorting by
// each compared data type both ways, ties and uncompared columns kept in order, category
// rows and child rows, the sort event that may cancel, the all-rows check box; the
// automatic widening of columns measured with the bundled font; footer totals counted
// again and their repaint.
#include "richcontrols/Didar.ZELGrid.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TextMetrics.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/grid_form.h"
#include "tests/support/qstring_printer.h"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using gridtest::Pump;

class GridSortTest : public gridtest::GridFixture {
protected:
    void SetUp() override
    {
        MakeGrid(2);
        grid->SetHeaderOptions({hoClickable, hoSortable});
        for (int c = 0; c < 2; ++c) {
            grid->ColumnAt(c)->SetClickable(true);
            grid->ColumnAt(c)->SetSortable(true);
            grid->ColumnAt(c)->SetWidth(100);
        }
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    void TearDown() override
    {
        gridtest::GridFixture::TearDown();
        ResetDpiMetrics();
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    // A press and release in the middle of the column's header, as a user clicks it.
    void ClickHeader(int col)
    {
        const TPoint p = grid->ClientToParent(
            {grid->ColumnLeft(col) + grid->ColumnWidth(col) / 2, -grid->HeaderHeight() / 2});
        QTest::mouseMove(Window(), QPoint(p.X, p.Y));
        QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
        Pump();
    }
    // Rows tagged 0..n-1 in the order given, column 0 holding the value.
    void FillColumn(TAtomDataType type, const std::vector<TZELValue> &values)
    {
        grid->Clear();
        grid->ColumnAt(0)->SetDataType(type);
        for (std::size_t k = 0; k < values.size(); ++k) {
            TZELRow *row = grid->AddRow();
            row->SetCell(0, values[k]);
            row->SetTag(int(k));
        }
    }
    std::vector<int> Tags() const
    {
        std::vector<int> tags;
        for (int k = 0; k < grid->RowCount(); ++k)
            tags.push_back(grid->Rows(k)->Tag());
        return tags;
    }
    // The narrowest content rectangle in which the cell's content is laid out whole:
    // beside its text, an edit atom keeps room of its own.
    int Room(int col, int row)
    {
        TCellContent content(grid, false);
        EXPECT_TRUE(grid->FormatCellAt(col, row, content));
        grid->Canvas().Font().Assign(grid->Font());
        const int full = content.CalcSize(grid->Canvas(), Rect(0, 0, 2000, 28), nullptr).cx;
        int r = full;
        while (r < full + 200 && content.CalcSize(grid->Canvas(), Rect(0, 0, r, 28), nullptr).cx < full)
            ++r;
        return r;
    }
    std::vector<TZELValue> Column0() const
    {
        std::vector<TZELValue> values;
        for (int k = 0; k < grid->RowCount(); ++k)
            values.push_back(grid->Cells(0, k));
        return values;
    }
};

// --- sorting

TEST_F(GridSortTest, EachComparedTypeSortsUpThenDownOnTheNextClick)
{
    struct Case {
        TAtomDataType type;
        std::vector<TZELValue> values;
        std::vector<int> ascending; // tags
    } cases[] = {
        // Case-blind: the lower-case abc goes before the upper-case ABD.
        {dtText, {"b", "ABD", "abc", "B0"}, {2, 1, 0, 3}},
        {dtInteger, {10, -3, 2, 7}, {1, 2, 3, 0}},
        // Rates are fractions: compared as integers, 0,05 and 0,9 would tie.
        {dtRate, {0.9, 0.05, 0.5, 0.25}, {1, 3, 2, 0}},
        {dtFloat, {2.5, -1.25, 2.4, 100.0}, {1, 2, 0, 3}},
        {dtCurrency, {12.34, 0.01, -5.0, 12.3401}, {2, 1, 0, 3}},
        // A value that is not a number goes first rather than upsetting the order.
        {dtFloat, {2.0, std::nan(""), 1.0, -1.0}, {1, 3, 2, 0}},
    };
    for (const Case &c : cases) {
        FillColumn(c.type, c.values);
        grid->SetSortCol(-1);
        grid->SetSortOrder(TNodeTree::soNone);
        ClickHeader(0);
        EXPECT_EQ(grid->SortOrder(), TNodeTree::soAsc);
        EXPECT_EQ(Tags(), c.ascending) << int(c.type);
        ClickHeader(0);
        EXPECT_EQ(grid->SortOrder(), TNodeTree::soDesc);
        EXPECT_EQ(Tags(), std::vector<int>(c.ascending.rbegin(), c.ascending.rend())) << int(c.type);
    }
}

TEST_F(GridSortTest, TiesAndUncomparedColumnsKeepTheirOrder)
{
    // Dates and Booleans are not compared: whatever the direction, nothing moves.
    struct Case {
        TAtomDataType type;
        std::vector<TZELValue> values;
    } kept[] = {
        {dtDate, {45351.0, 45292.0, 45400.0, 45000.0, 45100.0}},
        {dtBool, {true, false, true, false, false}},
    };
    for (const Case &c : kept) {
        FillColumn(c.type, c.values);
        ClickHeader(0);
        EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 2, 3, 4})) << int(c.type) << " ascending";
        ClickHeader(0);
        EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 2, 3, 4})) << int(c.type) << " descending";
    }

    // Equal texts keep their order in both directions.
    FillColumn(dtText, {"x", "A", "x", "a", "X", "b"});
    grid->SetSortCol(-1);
    ClickHeader(0);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 3, 5, 0, 2, 4}));
    ClickHeader(0);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2, 4, 5, 1, 3}));
}

TEST_F(GridSortTest, CategoryRowsAndParentsStayWhileTheRowsBetweenThemSort)
{
    grid->ColumnAt(0)->SetDataType(dtInteger);
    // Normal, Normal, Category, Normal, Normal, Normal.
    const int flat[] = {5, 1, 99, 3, 9, 2};
    for (int k = 0; k < 6; ++k)
        grid->AddRow({flat[k]})->SetTag(flat[k]);
    grid->Rows(2)->SetRowType(rtCategory);
    ClickHeader(0);
    EXPECT_EQ(Tags(), (std::vector<int>{1, 5, 99, 2, 3, 9}));
    ClickHeader(0);
    EXPECT_EQ(Tags(), (std::vector<int>{5, 1, 99, 9, 3, 2}));

    // Categories holding their rows as children; a normal row with children of its own
    // among top-level rows: every group of sibling rows sorts, no row leaves its parent.
    grid->Clear();
    grid->SetSortCol(-1);
    const auto add = [this](TZELRow *parent, int v, TZELRowType type = rtNormal) {
        TZELRow *row = grid->AddRow(parent, {v});
        row->SetTag(v);
        row->SetRowType(type);
        return row;
    };
    TZELRow *a = add(nullptr, 100, rtCategory);
    for (int v : {3, 1, 2})
        add(a, v);
    TZELRow *b = add(nullptr, 200, rtCategoryDetail);
    for (int v : {6, 4, 5})
        add(b, v);
    for (int v : {18, 17})
        add(nullptr, v);
    TZELRow *p = add(nullptr, 15);
    for (int v : {12, 11})
        add(p, v);
    for (int v : {19, 16})
        add(nullptr, v);
    ClickHeader(0);
    EXPECT_EQ(Tags(), (std::vector<int>{100, 1, 2, 3, 200, 4, 5, 6, 17, 18, 15, 11, 12, 16, 19}));
    ClickHeader(0);
    EXPECT_EQ(Tags(), (std::vector<int>{100, 3, 2, 1, 200, 6, 5, 4, 18, 17, 15, 12, 11, 19, 16}));
    for (int k = 0; k < grid->RowCount(); ++k) {
        const TNodeItem *row = grid->Rows(k);
        const int tag = row->Tag();
        const TNodeItem *parent = row->Parent();
        const int expected = tag < 10 ? (tag <= 3 ? 100 : 200) : tag == 11 || tag == 12 ? 15 : -1;
        EXPECT_EQ(parent ? parent->Tag() : -1, expected) << "row " << tag;
    }
}

TEST_F(GridSortTest, TheCurrentRowAndItsCurrentCellStayOnTheirRow)
{
    FillColumn(dtInteger, {4, 2, 3, 1});
    grid->SetItemIndex(0);
    grid->SetCurCol(1);
    ASSERT_TRUE(grid->CurCell().Active());
    ClickHeader(0);
    ASSERT_EQ(Tags(), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(grid->ItemIndex(), 3);
    // A cell left on the old index would be another row's: an edit would be saved there.
    EXPECT_EQ(grid->CurCell().Row(), 3);
    EXPECT_EQ(grid->CurCell().Line(), grid->Rows(3));
}

TEST_F(GridSortTest, ClickEventsFireThenTheSortEventMayCancel)
{
    FillColumn(dtInteger, {3, 1, 2});
    std::vector<QString> events;
    grid->OnHeaderClick = [&](TControl *, int col) { events.push_back(QStringLiteral("grid %1").arg(col)); };
    grid->ColumnAt(0)->OnHeaderClick = [&](TZELColumn *c) { events.push_back(QStringLiteral("column %1").arg(c->Index())); };
    bool cancel = true;
    grid->OnSort = [&](TControl *, int col, TNodeTree::TSortOrder order, bool &c) {
        events.push_back(QStringLiteral("sort %1 %2").arg(col).arg(int(order)));
        c = cancel;
    };
    ClickHeader(0);
    EXPECT_EQ(events, (std::vector<QString>{"grid 0", "column 0", "sort 0 1"}));
    EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 2})) << "cancelled";
    cancel = false;
    events.clear();
    ClickHeader(0);
    EXPECT_EQ(events, (std::vector<QString>{"grid 0", "column 0", "sort 0 2"}));
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2, 1}));

    // A clickable column that does not sort raises its click events only.
    grid->ColumnAt(1)->SetSortable(false);
    events.clear();
    ClickHeader(1);
    EXPECT_EQ(events, (std::vector<QString>{"grid 1"}));
    EXPECT_EQ(Tags(), (std::vector<int>{0, 2, 1}));
    grid->OnSort = nullptr;
    grid->OnHeaderClick = nullptr;
    grid->ColumnAt(0)->OnHeaderClick = nullptr;
}

TEST_F(GridSortTest, TheComparerReadsTheSortColumnThroughTheCellDataEvent)
{
    FillColumn(dtFloat, {1.0, 2.0});
    grid->SetSortCol(0);
    grid->SetSortOrder(TNodeTree::soAsc);
    EXPECT_LT(grid->CompareRows(grid->Rows(0), grid->Rows(1)), 0);
    grid->SetSortOrder(TNodeTree::soDesc);
    EXPECT_GT(grid->CompareRows(grid->Rows(0), grid->Rows(1)), 0);
    // What the handler shows is what sorts.
    grid->SetSortOrder(TNodeTree::soAsc);
    grid->OnCellData = [](TControl *, int, int row, TZELValue &value, TCellParams &) { value = TZELValue(-row); };
    EXPECT_GT(grid->CompareRows(grid->Rows(0), grid->Rows(1)), 0);
    grid->OnCellData = nullptr;
    grid->ColumnAt(0)->SetDataType(dtDate);
    EXPECT_EQ(grid->CompareRows(grid->Rows(0), grid->Rows(1)), 0);
}

TEST_F(GridSortTest, APressOnAHeaderThatTakesNoClickSelectsNoRowBehindIt)
{
    grid->SetHeaderOptions({});
    FillColumn(dtInteger, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    grid->SetItemIndex(-1);
    Pump();
    // Scrolled down: rows lie above the client area, where the header band stands.
    grid->SetTopPos(grid->Rows(3)->Top());
    Pump();
    ASSERT_GT(grid->TopPos(), 0);
    ClickHeader(0);
    EXPECT_EQ(grid->ItemIndex(), -1);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

// --- the all-rows check box

TEST_F(GridSortTest, TheAllRowsCheckBoxChecksWhatIsMissingThenUnchecksEverything)
{
    grid->SetHeaderOptions({hoClickable});
    TZELColumn *c = grid->ColumnAt(1);
    c->SetDataType(dtBool);
    c->SetEditable(true);
    ASSERT_TRUE(c->IsAllCheckbox());
    for (bool v : {true, false, true, false, true})
        grid->AddRow({0, v});
    EXPECT_EQ(c->AllCheckboxState(), acsIndeterminate);
    std::vector<std::pair<int, bool>> clicks;
    std::vector<TRect> changed;
    grid->OnCheckBoxClick = [&](TControl *, int col, int row, bool state) {
        EXPECT_EQ(col, 1);
        clicks.emplace_back(row, state);
    };
    grid->OnCellsChanged = [&](TControl *, const TRect &r) { changed.push_back(r); };

    ClickHeader(1);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, bool>>{{1, true}, {3, true}}));
    EXPECT_EQ(changed, (std::vector<TRect>{Rect(1, 1, 1, 3)}));
    EXPECT_EQ(c->AllCheckboxState(), acsChecked);

    clicks.clear();
    changed.clear();
    ClickHeader(1);
    EXPECT_EQ(clicks.size(), 5u);
    for (const auto &[row, state] : clicks)
        EXPECT_FALSE(state) << row;
    EXPECT_EQ(changed, (std::vector<TRect>{Rect(1, 0, 1, 4)}));
    EXPECT_EQ(c->AllCheckboxState(), acsUnchecked);
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(grid->Cells(1, k).AsBoolean()) << k;

    // None checked: all are.
    ClickHeader(1);
    EXPECT_EQ(c->AllCheckboxState(), acsChecked);
    EXPECT_EQ(changed.back(), Rect(1, 0, 1, 4));

    // No rows: nothing to check, nothing reported.
    grid->Clear();
    clicks.clear();
    changed.clear();
    ClickHeader(1);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(changed.empty());
    grid->OnCheckBoxClick = nullptr;
    grid->OnCellsChanged = nullptr;
}

TEST_F(GridSortTest, TheAllRowsCheckBoxSpeaksForTheRowsTheFooterCounts)
{
    grid->SetHeaderOptions({hoClickable});
    TZELColumn *c = grid->ColumnAt(1);
    c->SetDataType(dtBool);
    c->SetEditable(true);
    // A category row heads the list; the footer leaves that type out.
    TZELRow *category = grid->AddRow();
    category->SetRowType(rtCategory);
    category->SetCell(1, TZELValue(false));
    for (bool v : {true, false})
        grid->AddRow({0, v});
    ASSERT_EQ(c->FooterCounted(), 2);

    ClickHeader(1);
    EXPECT_EQ(c->AllCheckboxState(), acsChecked);
    // The second click unchecks: the state did not stay short of the uncounted row.
    ClickHeader(1);
    EXPECT_EQ(c->AllCheckboxState(), acsUnchecked);
    for (int k = 1; k < 3; ++k)
        EXPECT_FALSE(grid->Cells(1, k).AsBoolean()) << k;
}

// --- auto-fit

TEST_F(GridSortTest, ContentColumnsGrowToTheirWidestCellMeasuredWithTheBundledFont)
{
    // At 96 DPI: the cell's padding of 2 on both sides, and 2 more (2 again for the editor).
    const int pads = 6;
    struct Case {
        int width, minWidth, maxWidth;
        bool editable;
        int expected; // -1: the widest cell's room and the paddings
        int extra;
    } cases[] = {
        {50, 0, 0, false, -1, pads},
        {50, 0, 0, true, -1, pads + 2},
        {300, 0, 0, false, 300, 0}, // only grows
        {50, 0, 60, false, 60, 0},  // capped
        {50, 400, 0, false, 400, 0}, // at least the minimum
    };
    TZELColumn *c = grid->ColumnAt(1);
    for (const Case &k : cases) {
        grid->Clear();
        c->SetAutoFit(afNone);
        c->SetMinWidth(0);
        c->SetMaxWidth(0);
        c->SetWidth(k.width);
        c->SetMinWidth(k.minWidth);
        c->SetMaxWidth(k.maxWidth);
        c->SetEditable(k.editable);
        grid->BeginUpdate();
        c->SetAutoFit(afContent);
        for (const char *s : {"Banque", "Comptabilité générale", "Caisse"})
            grid->AddRow({0, QString::fromUtf8(s)});
        grid->EndUpdate(true);
        Pump();
        const int room = Room(1, 1);
        EXPECT_EQ(c->Width(), k.expected < 0 ? room + k.extra : k.expected)
            << k.width << " " << k.minWidth << " " << k.maxWidth << " " << k.editable;
        EXPECT_FALSE(grid->PendingFlags().Contains(pfAutoFit));
    }
}

TEST_F(GridSortTest, ThePaddingsFollowTheLibrarysDpi)
{
    UpdateDpiMetrics(144, 96, true);
    TZELColumn *c = grid->ColumnAt(1);
    c->SetWidth(20);
    c->SetEditable(true);
    grid->AddRow({0, QStringLiteral("Immobilisations")});
    c->SetAutoFit(afContent);
    rtl::SendMessage(grid->Handle(), UM_AUTOFITCOLUMNS, 0, 0);
    // 3 pixels for each 2 at 96 DPI: both paddings, the 2 more and the editor's 2.
    EXPECT_EQ(c->Width(), Room(1, 0) + 12);
}

TEST_F(GridSortTest, TheMainColumnMakesRoomForFoldersLevelsAndCheckBoxes)
{
    TZELColumn *c = grid->ColumnAt(0);
    c->SetWidth(20);
    grid->SetFolders(true);
    grid->SetCheckboxes(true);
    TZELRow *parent = grid->AddRow({QStringLiteral("a")});
    grid->AddRow(parent, {QStringLiteral("Sous-compte")});
    const int room = Room(0, 1);
    c->SetAutoFit(afColumn);
    Pump();
    // Sent, so that what it invalidates is seen before a paint validates it.
    grid->ValidateAll();
    rtl::SendMessage(grid->Handle(), UM_AUTOFITCOLUMNS, 0, 0);
    EXPECT_EQ(c->Width(), room + grid->FolderWidth() * 2 + grid->CheckboxWidth() + 6);
    TRect update;
    ASSERT_TRUE(GetUpdateRect(grid->Handle(), &update, false));
    EXPECT_EQ(update, grid->ClientRect()) << "a column grew: everything is repainted";

    // Nothing grows: what waited to be painted is all that is.
    grid->ValidateAll();
    grid->InvalidateRect(Rect(0, 0, 5, 5));
    rtl::SendMessage(grid->Handle(), UM_AUTOFITCOLUMNS, 0, 0);
    ASSERT_TRUE(GetUpdateRect(grid->Handle(), &update, false));
    EXPECT_EQ(update, Rect(0, 0, 5, 5));

    // Without folders a child row is still indented by its level (as it is painted), so
    // its text needs that room too.
    grid->SetFolders(false);
    grid->SetCheckboxes(false);
    c->SetWidth(20);
    rtl::SendMessage(grid->Handle(), UM_AUTOFITCOLUMNS, 0, 0);
    EXPECT_EQ(c->Width(), room + grid->FolderWidth() + 6);
    // What the row paints: the band, then the content less the column's line.
    TCellContent content(grid, false);
    ASSERT_TRUE(grid->FormatCellAt(0, 1, content));
    const int shown = c->Width() - grid->FolderWidth() - 1;
    EXPECT_EQ(content.CalcSize(grid->Canvas(), Rect(0, 0, shown, 28), nullptr).cx,
              TextMetrics().TextWidth(grid->Font(), QStringLiteral("Sous-compte")))
        << "the child row's text shows whole";
}

// --- footer totals

class GridFooterTest : public GridSortTest {
protected:
    void SetUp() override
    {
        GridSortTest::SetUp();
        grid->SetFooterHeight(24);
        grid->ColumnAt(1)->SetDataType(dtFloat);
        for (double v : {1.5, 2.25, 4.0})
            grid->AddRow({0, v});
        Pump();
    }
    TRect FooterCell(int col) const
    {
        const int h = grid->ClientHeight();
        return Rect(grid->ColumnLeft(col), h - 24, grid->ColumnLeft(col) + grid->ColumnWidth(col), h);
    }
};

TEST_F(GridFooterTest, ANewFooterTypeCountsEveryRowAgainAndRepaintsItsCell)
{
    TZELColumn *c = grid->ColumnAt(1);
    EXPECT_EQ(c->FooterCounted(), 0) << "no total kept before";
    c->SetFooterType(ftSum);
    Pump();
    EXPECT_DOUBLE_EQ(c->FooterValue(), 7.75);
    EXPECT_EQ(c->FooterCounted(), 3);
    EXPECT_FALSE(c->FooterPending()) << "its refresh was posted and ran";

    // Sent, so that what the refresh invalidates is seen before a paint validates it.
    grid->ValidateAll();
    rtl::SendMessage(grid->Handle(), UM_FOOTERRECALC, 1, 0);
    EXPECT_TRUE(c->FooterPending());
    rtl::SendMessage(grid->Handle(), UM_FOOTERREFRESH, 1, 0);
    EXPECT_FALSE(c->FooterPending());
    TRect update;
    ASSERT_TRUE(GetUpdateRect(grid->Handle(), &update, false));
    EXPECT_EQ(update, FooterCell(1));
    Pump();

    // Edits keep the total; counting again counts each cell once.
    grid->SetCells(1, 0, 10.0);
    grid->AddRow({0, 0.5});
    Pump();
    EXPECT_DOUBLE_EQ(c->FooterValue(), 16.75);
    EXPECT_EQ(c->FooterCounted(), 4);
    for (int k = 0; k < 2; ++k)
        rtl::PostMessage(grid->Handle(), UM_FOOTERRECALC, 1, 0);
    Pump();
    EXPECT_DOUBLE_EQ(c->FooterValue(), 16.75);
    EXPECT_EQ(c->FooterCounted(), 4);

    // Not a column: nothing is counted.
    rtl::PostMessage(grid->Handle(), UM_FOOTERRECALC, WPARAM(7), 0);
    Pump();
    EXPECT_EQ(c->FooterCounted(), 4);
}

TEST_F(GridFooterTest, ARefreshRepaintsOneCellAnotherIndexTheWholeFooterAHiddenColumnNothing)
{
    TRect update;
    for (int k = 0; k < 2; ++k)
        grid->ColumnAt(k)->SetFooterPending(true);
    grid->ValidateAll();
    rtl::SendMessage(grid->Handle(), UM_FOOTERREFRESH, WPARAM(-1), 0);
    ASSERT_TRUE(GetUpdateRect(grid->Handle(), &update, false));
    EXPECT_EQ(update, Rect(0, grid->ClientHeight() - 24, grid->ClientWidth(), grid->ClientHeight()));
    EXPECT_FALSE(grid->ColumnAt(0)->FooterPending());
    EXPECT_FALSE(grid->ColumnAt(1)->FooterPending());

    grid->ColumnAt(1)->SetFooterPending(true);
    grid->ColumnAt(1)->SetVisible(false);
    Pump();
    grid->ValidateAll();
    rtl::SendMessage(grid->Handle(), UM_FOOTERREFRESH, 1, 0);
    EXPECT_FALSE(GetUpdateRect(grid->Handle(), &update, false));
    EXPECT_TRUE(grid->ColumnAt(1)->FooterPending()) << "kept for when it shows";
}

} // namespace
