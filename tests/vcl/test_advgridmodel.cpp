/*
 * Checks the grid's data model without a window: cell texts, attached objects, merges, search,
 * check boxes, row selection, change reports and footer sums. The tests build their own
 * TGridModel, or a Probe that counts change reports, and many size and fill it with Fill, so an
 * expected text such as "1,3" tells which column and row a cell started in. Column reads a whole
 * column back to show where rows went after an insert, removal or move. Tracked objects add to a
 * counter in the test when they die, which makes ownership visible as plain numbers.
 */
#include "platform/rtl/FormatSettings.h"
#include "platform/tms/AdvGridModel.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tms;

namespace {

// Counts its destructions, so a test sees which objects a grid deleted.
struct Tracked {
    // Keeps a pointer to the caller's counter, so the counter must outlive the object, and also
    // the grid when the grid owns the object.
    explicit Tracked(int &deaths, int id = 0) : deaths(&deaths), id(id) {}
    ~Tracked() { ++*deaths; }
    int *deaths;
    int id;
};

// An 8-byte record like the ones callers attach to a row's first cell.
struct RowRecord {
    std::int32_t Index = 0;
    std::uint8_t Kind = 0;
};

// Records the changes reported to the view.
class Probe : public TGridModel {
public:
    // Counts calls to Changed, not edits: edits grouped by BeginUpdate and EndUpdate arrive as one
    // call.
    int changes = 0;
    int layoutChanges = 0;

protected:
    void Changed(const TGridChange &change) override
    {
        ++changes;
        // Layout adds 1 when set and 0 when not, so this stays behind changes when only cell
        // contents were altered.
        layoutChanges += change.Layout;
    }
};

// One fixed row and column, `rows` data rows, texts "c,r".
void Fill(TGridModel &g, int cols, int rows)
{
    g.SetColCount(cols);
    // One more than the data rows, because row 0 is the fixed one. Row 0 and column 0 get no text,
    // so Fill(g, 4, 3) makes 4 rows and writes columns 1 to 3 of rows 1 to 3.
    g.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c < cols; ++c)
            g.SetCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
}

// Reads all rows, fixed and footer rows included, which is why the expected lists begin with an
// empty text for row 0.
QStringList Column(const TGridModel &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r)
        out << g.Cells(col, r);
    return out;
}

} // namespace

TEST(AdvGridModel, IndicesOutsideTheGridAreRefused)
{
    TGridModel g;
    Fill(g, 4, 3);
    int deaths = 0;
    // Fill(g, 4, 3) leaves columns 0 to 3 and rows 0 to 3, so 4 is the first index outside in both
    // directions. The INT_MAX and INT_MIN entries cover indices at which adding a span or an
    // offset could overflow.
    const TPoint outside[] = {{-1, 1}, {1, -1}, {4, 1}, {1, 4}, {INT_MAX, INT_MAX}, {INT_MIN, 0}};
    for (const TPoint p : outside) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        EXPECT_FALSE(g.SetCells(p.X, p.Y, QStringLiteral("x")));
        EXPECT_EQ(g.Cells(p.X, p.Y), QString());
        // Ownership passes to the argument before the grid decides, so a refusal must still
        // destroy the object. Six points give the six deaths expected after the loop.
        EXPECT_FALSE(g.SetObjects(p.X, p.Y, TCellObject::Owned(std::make_unique<Tracked>(deaths))));
        EXPECT_EQ(g.Objects(p.X, p.Y), nullptr);
        EXPECT_FALSE(g.ReleaseObject(p.X, p.Y));
        EXPECT_FALSE(g.AddCheckBox(p.X, p.Y, true));
        EXPECT_FALSE(g.SetComment(p.X, p.Y, QStringLiteral("c")));
        EXPECT_FALSE(g.MergeCells(p.X, p.Y, 2, 2));
        EXPECT_FALSE(g.FocusCell(p.X, p.Y));
    }
    // a refused object is not leaked and not kept
    EXPECT_EQ(deaths, 6);
    EXPECT_FALSE(g.InsertRows(5, 1));
    EXPECT_FALSE(g.RemoveRows(4, 1));
    EXPECT_FALSE(g.MoveRow(1, 4));
    // The refused row operations must leave both the row count and the order as Fill made them.
    EXPECT_EQ(Column(g, 1), QStringList({"", "1,1", "1,2", "1,3"}));
}

TEST(AdvGridModel, RowsBeyondSixteenBitsKeepTheirIndex)
{
    TGridModel g;
    g.SetColCount(2);
    // The last index is 70000, above the 65535 that fits in sixteen bits.
    g.SetRowCount(70001);
    RowRecord rec{70000, 1};
    g.SetObjects(0, 70000, TCellObject::Borrowed(&rec));
    g.SetCells(1, 70000, QStringLiteral("loin"));
    EXPECT_EQ(g.Cells(1, 70000), "loin");
    // 70000 & 0xFFFF is 4464, the row that would have received the text if the index were cut to
    // sixteen bits.
    EXPECT_EQ(g.Cells(1, 70000 & 0xFFFF), QString());
    EXPECT_EQ(g.ObjectAs<RowRecord>(0, 70000)->Index, 70000);
    EXPECT_EQ(g.FindFirst(QStringLiteral("loin"), {}), (TPoint{1, 70000}));
    EXPECT_EQ(g.DataRowCount(), 70000);
}

TEST(AdvGridModel, InsertRemoveAndMoveRows)
{
    TGridModel g;
    Fill(g, 3, 4);
    // Of the five rows, 0 is fixed, 1 to 3 are data and 4 is the footer, hence three data rows.
    g.SetFixedFooters(1); // the last row is a footer
    EXPECT_EQ(g.DataRowCount(), 3);
    EXPECT_EQ(g.LastDataRow(), 3);

    // The new rows go in front of the old row 2, and the footer text "1,4" moves down with the
    // rest.
    ASSERT_TRUE(g.InsertRows(2, 2));
    EXPECT_EQ(Column(g, 1), QStringList({"", "1,1", "", "", "1,2", "1,3", "1,4"}));
    EXPECT_EQ(g.RowHeights(2), g.DefaultRowHeight());
    EXPECT_EQ(g.DataRowCount(), 5);

    ASSERT_TRUE(g.RemoveRows(2, 2));
    EXPECT_EQ(Column(g, 1), QStringList({"", "1,1", "1,2", "1,3", "1,4"}));
    // more than there is: up to the end
    Probe p;
    Fill(p, 3, 4);
    // Rows 3 and 4 are all there is from the start index on, so three of the five rows remain.
    ASSERT_TRUE(p.RemoveRows(3, 100));
    EXPECT_EQ(p.RowCount(), 3);

    // The second argument is the row's index after the move: "1,1" ends at 3 and the two rows it
    // passes each move up by one. Moving 3 to 1 is the exact inverse.
    ASSERT_TRUE(g.MoveRow(1, 3));
    EXPECT_EQ(Column(g, 1), QStringList({"", "1,2", "1,3", "1,1", "1,4"}));
    ASSERT_TRUE(g.MoveRow(3, 1));
    EXPECT_EQ(Column(g, 1), QStringList({"", "1,1", "1,2", "1,3", "1,4"}));

    g.SetCheckBoxState(2, 2, true); // no box: refused
    g.AddCheckBox(2, 2, true);
    g.SetComment(2, 2, QStringLiteral("note"));
    g.SetColors(2, 2, vcl::clRed);
    ASSERT_TRUE(g.ClearRows(2, 1));
    // Starts as true so that the false read below proves the call wrote it. GetCheckBoxState
    // returning true shows that the box itself survives ClearRows and only its tick is lost.
    bool state = true;
    EXPECT_EQ(g.Cells(1, 2), QString());
    EXPECT_TRUE(g.GetCheckBoxState(2, 2, state));
    EXPECT_FALSE(state);
    EXPECT_FALSE(g.HasComment(2, 2));
    EXPECT_EQ(g.Colors(2, 2), vcl::clRed); // properties stay
}

TEST(AdvGridModel, OwnedObjectsGoWithTheirCellsBorrowedOnesNever)
{
    // Declared outside the inner block because the grid's destructor still adds to it when the
    // block ends.
    int deaths = 0;
    {
        TGridModel g;
        Fill(g, 3, 5);
        // the caller's own table, lent to the grid
        std::vector<RowRecord> table(6);
        for (int r = 0; r <= 5; ++r) {
            g.SetObjects(0, r, TCellObject::Borrowed(&table[size_t(r)]));
            g.SetObjects(1, r, TCellObject::Owned(std::make_unique<Tracked>(deaths, r)));
        }
        EXPECT_TRUE(g.CellObject(1, 2)->Owns());
        EXPECT_FALSE(g.CellObject(0, 2)->Owns());
        // typed reads never reinterpret
        EXPECT_EQ(g.ObjectAs<RowRecord>(1, 2), nullptr);
        EXPECT_EQ(g.ObjectAs<Tracked>(1, 2)->id, 2);

        // every data row but the first removed: only their objects go
        ASSERT_TRUE(g.RemoveRows(2, 4));
        // Rows 2 to 5 each held one Tracked in column 1. The borrowed records in column 0 of those
        // rows are only forgotten.
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(g.ObjectAs<Tracked>(1, 0)->id, 0);
        EXPECT_EQ(g.ObjectAs<Tracked>(1, 1)->id, 1);
        EXPECT_EQ(g.ObjectAs<RowRecord>(0, 1), &table[1]);

        // replaced, released, taken back
        g.SetObjects(1, 1, TCellObject::Owned(std::make_unique<Tracked>(deaths, 10)));
        // Storing object 10 in an occupied cell destroys the one that was there, id 1.
        EXPECT_EQ(deaths, 5);
        EXPECT_TRUE(g.ReleaseObject(0, 1)); // borrowed: forgotten only
        EXPECT_FALSE(g.ReleaseObject(0, 1));
        EXPECT_EQ(g.Objects(0, 1), nullptr);
        // Moves ownership out of the cell: the cell is empty at once, but the object lives until
        // back is reset, so the count stays at 5 in between.
        TCellObject back = g.TakeObject(1, 1);
        EXPECT_EQ(g.Objects(1, 1), nullptr);
        EXPECT_EQ(back.As<Tracked>()->id, 10);
        EXPECT_EQ(deaths, 5);
        back.Reset();
        EXPECT_EQ(deaths, 6);

        g.SetRowCount(1); // lowering the count deletes what goes
        // Still 6, because row 1's owned object was already taken out above and its borrowed one
        // was released.
        EXPECT_EQ(deaths, 6);
        g.SetColCount(1);
        EXPECT_EQ(deaths, 7); // row 0's owned object in column 1
        // The cell held a borrowed record, so replacing it adds no death; object 20 is left for
        // the grid's destructor to delete.
        g.SetObjects(0, 0, TCellObject::Owned(std::make_unique<Tracked>(deaths, 20)));
    }
    EXPECT_EQ(deaths, 8); // the grid's destruction
}

TEST(AdvGridModel, MergedCellsFollowRowChangesAndRefuseOverlaps)
{
    TGridModel g;
    Fill(g, 5, 6);
    // The arguments are column, row, columns spanned and rows spanned, so this covers columns 1
    // and 2 of rows 2 and 3. Asking about a covered cell such as (2, 3) gives the base cell and
    // the span of the whole area.
    ASSERT_TRUE(g.MergeCells(1, 2, 2, 2));
    EXPECT_TRUE(g.IsMergedCell(2, 3));
    EXPECT_EQ(g.BaseCell(2, 3), (TPoint{1, 2}));
    EXPECT_EQ(g.CellSpan(2, 3), (TPoint{2, 2}));
    EXPECT_FALSE(g.MergeCells(2, 3, 2, 2)); // overlaps
    // Column 4 is the last one, so a span of two columns would need a column 5.
    EXPECT_FALSE(g.MergeCells(4, 6, 2, 1)); // leaves the grid
    EXPECT_FALSE(g.MergeCells(1, 1, 1, 0));

    // Row 3 is the area's second row, so the new row falls between its two rows and the area
    // becomes rows 2 to 4.
    g.InsertRows(3, 1); // inside: the area grows
    EXPECT_EQ(g.CellSpan(1, 2), (TPoint{2, 3}));
    g.InsertRows(1, 1); // above: it moves
    EXPECT_EQ(g.BaseCell(2, 5), (TPoint{1, 3}));
    // The area is at rows 3 to 5 by now. Losing 4 and 5 leaves one row, still merged across two
    // columns.
    g.RemoveRows(4, 2); // two of its three rows go
    EXPECT_EQ(g.CellSpan(1, 3), (TPoint{2, 1}));
    EXPECT_FALSE(g.IsMergedCell(1, 4));
    // Removes the area's last row, and the merge must go with it rather than pass to the row that
    // moves up.
    g.RemoveRows(3, 1);
    EXPECT_FALSE(g.IsMergedCell(1, 3));

    // covered cells are not found by a search; the base cell is
    g.MergeCells(1, 1, 3, 1);
    // A covered cell accepts and keeps its own text, which the search finds again once the area is
    // split. SplitCells works from a covered cell too.
    g.SetCells(2, 1, QStringLiteral("caché"));
    EXPECT_EQ(g.FindFirst(QStringLiteral("caché"), {}), (TPoint{-1, -1}));
    EXPECT_TRUE(g.SplitCells(2, 1));
    EXPECT_EQ(g.FindFirst(QStringLiteral("caché"), {}), (TPoint{2, 1}));
}

TEST(AdvGridModel, SearchFlags)
{
    TGridModel g;
    g.SetColCount(4);
    g.SetRowCount(5);
    g.SetCells(0, 2, QStringLiteral("Entête fixe"));
    g.SetCells(1, 1, QStringLiteral("Société Générale"));
    g.SetCells(3, 1, QStringLiteral("société"));
    g.SetCells(2, 2, QStringLiteral("<b>Banque</b> Populaire"));
    g.SetCells(1, 3, QStringLiteral("societe"));
    g.SetCells(2, 4, QStringLiteral("SOCIETE civile"));
    g.HideColumn(3);
    g.HideRow(4);

    struct Case {
        const char *name;
        QString text;
        TFindParams params;
        TPoint expected;
    };
    // Expected is {-1, -1} when nothing matches. Without flags a search goes down each column in
    // turn, ignores case but not accents, and skips fixed and hidden cells. So "societe" passes
    // over "Société Générale" at (1, 1) and stops at (1, 3), while fnIgnoreAccents lets it stop at
    // (1, 1).
    const Case cases[] = {
        {"column by column, no case", "SOCIÉTÉ", {}, {1, 1}},
        {"case", "société", fnMatchCase, {-1, -1}},
        {"row by row", "societe", fnDirectionLeftRight, {1, 3}},
        {"accents folded", "societe", TFindParams(fnIgnoreAccents), {1, 1}},
        {"accents, row by row", "SOCIETE", fnIgnoreAccents | fnDirectionLeftRight, {1, 1}},
        {"backward", "societe", fnBackward, {1, 3}},
        {"hidden row included", "civile", fnIncludeHiddenRows, {2, 4}},
        {"hidden row skipped", "civile", {}, {-1, -1}},
        {"hidden column included", "société", fnMatchCase | fnIncludeHiddenColumns, {3, 1}},
        {"whole text", "Banque", fnMatchFull, {-1, -1}},
        {"whole text without tags", "Banque Populaire", fnMatchFull | fnIgnoreHTMLTags, {2, 2}},
        {"tag text is no match without tags", "<b>", fnIgnoreHTMLTags, {-1, -1}},
        {"start", "Populaire", fnMatchStart, {-1, -1}},
        {"start without tags", "Banque", fnMatchStart | fnIgnoreHTMLTags, {2, 2}},
        {"fixed skipped", "Entête", {}, {-1, -1}},
        {"fixed included", "Entête", fnIncludeFixed, {0, 2}},
        {"empty text", "", {}, {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.FindFirst(c.text, c.params), c.expected);
    }

    // next and previous from the last find, and to the end
    EXPECT_EQ(g.FindFirst(QStringLiteral("soci"), fnDirectionLeftRight), (TPoint{1, 1}));
    // Reuses the text and flags of the last FindFirst. The cells at (3, 1) and (2, 4) also begin
    // with "soci" but are hidden, so there are only two hits.
    EXPECT_EQ(g.FindNext(), (TPoint{1, 3}));
    EXPECT_EQ(g.FindNext(), (TPoint{-1, -1}));
    // with the automatic move, the search goes on from the current cell
    EXPECT_EQ(g.FindFirst(QStringLiteral("soci"), fnDirectionLeftRight | fnAutoGoto), (TPoint{1, 1}));
    EXPECT_EQ(g.Row(), 1);
    g.FocusCell(1, 2);
    EXPECT_EQ(g.FindNext(), (TPoint{1, 3}));
    EXPECT_EQ((TPoint{g.Col(), g.Row()}), (TPoint{1, 3}));
    // FindNext reads the stored flags each time, so adding fnBackward here turns the running
    // search round from (1, 3) to (1, 1).
    g.SetFindParams(g.FindParams() | fnBackward);
    EXPECT_EQ(g.FindNext(), (TPoint{1, 1}));
    // a start in a fixed column begins with that row's first searched cell
    EXPECT_EQ(g.Find({0, 3}, QStringLiteral("societe"), fnDirectionLeftRight), (TPoint{1, 3}));
    // Backward from the same start, the search begins at (1, 3) and goes back into row 2, where it
    // meets "Banque" in column 2.
    EXPECT_EQ(g.Find({0, 3}, QStringLiteral("Banque"), fnDirectionLeftRight | fnBackward), (TPoint{2, 2}));
}

TEST(AdvGridModel, CheckBoxesAndCellTypes)
{
    TGridModel g;
    Fill(g, 4, 2);
    g.Column(3).EditorType = edDataCheckBox;
    g.Column(3).CheckTrue = QStringLiteral("O");
    g.Column(3).CheckFalse = QStringLiteral("N");
    // The cell does hold the text "1,1"; ctEmpty means only that it has no control such as a box
    // or button.
    EXPECT_EQ(g.CellTypes(1, 1), ctEmpty);
    g.AddCheckBox(1, 1, false);
    g.AddButton(2, 1, {20, 16, QStringLiteral("...")});
    EXPECT_EQ(g.CellTypes(1, 1), ctCheckBox);
    EXPECT_EQ(g.CellTypes(2, 1), ctButton);

    bool state = true;
    EXPECT_FALSE(g.GetCheckBoxState(1, 2, state)); // no box there
    EXPECT_TRUE(g.ToggleCheckBox(1, 1));
    EXPECT_TRUE(g.GetCheckBoxState(1, 1, state));
    EXPECT_TRUE(state);

    // a data check box column keeps its state as its check texts
    EXPECT_TRUE(g.SetCheckBoxState(3, 2, true));
    EXPECT_EQ(g.Cells(3, 2), "O");
    EXPECT_TRUE(g.ToggleCheckBox(3, 2));
    EXPECT_EQ(g.Cells(3, 2), "N");
    g.SetCells(3, 1, QStringLiteral("o")); // case counts
    // The column gives the cell a box, so the call succeeds, but "o" is not the check text "O" and
    // reads as unchecked.
    EXPECT_TRUE(g.GetCheckBoxState(3, 1, state));
    EXPECT_FALSE(state);

    EXPECT_TRUE(g.RemoveCheckBox(1, 1));
    EXPECT_EQ(g.CellTypes(1, 1), ctEmpty);
    EXPECT_FALSE(g.RemoveCheckBox(1, 1));
}

TEST(AdvGridModel, MultiRowSelection)
{
    TGridModel g;
    // a new grid's cursor is on the first data cell, and its row is the selection
    EXPECT_EQ((TPoint{g.Col(), g.Row()}), (TPoint{1, 1}));
    EXPECT_EQ(g.SelectedRowCount(), 1);
    EXPECT_TRUE(g.RowSelect(1));
    Fill(g, 3, 8);
    // Takes a first row and a count, so rows 2, 3 and 4 are selected. SelectedRow then numbers the
    // selected rows from the top and gives -1 past the last.
    ASSERT_TRUE(g.SelectRows(2, 3));
    EXPECT_EQ(g.SelectedRowCount(), 3);
    EXPECT_EQ(g.SelectedRow(0), 2);
    EXPECT_EQ(g.SelectedRow(2), 4);
    EXPECT_EQ(g.SelectedRow(3), -1);
    g.SetRowSelect(7, true); // disjunct
    g.SetRowSelect(3, false);
    EXPECT_EQ(g.SelectedRowCount(), 3);
    EXPECT_EQ(g.SelectedRow(1), 4);
    // Rows 2, 4 and 7 are selected. Selection gives the range from the first to the last of them,
    // gaps included.
    EXPECT_EQ(g.Selection().Top, 2);
    EXPECT_EQ(g.Selection().Bottom, 7);
    // selection flags move with their rows
    g.InsertRows(1, 1);
    EXPECT_TRUE(g.RowSelect(8));
    EXPECT_FALSE(g.RowSelect(7));
    // Moving the cursor replaces the whole selection with the cursor's row.
    g.FocusCell(2, 5);
    EXPECT_EQ(g.SelectedRowCount(), 1);
    EXPECT_EQ(g.SelectedRow(0), 5);
    // The grid has rows 0 to 9 here. A range that runs past the end is refused, not shortened as
    // RemoveRows does.
    EXPECT_FALSE(g.SelectRows(8, 5)); // beyond the last row
    // removing the selected rows leaves the cursor's row selected
    g.SelectRows(4, 3);
    // Focus has to come before SelectRows, because focusing drops the selection. The cursor then
    // stays on row 9 while rows 4 to 6 are selected, and removing those brings it to 9 - 3 = 6.
    g.FocusCell(1, 9);
    g.SelectRows(4, 3);
    g.RemoveRows(4, 3);
    EXPECT_EQ(g.Row(), 6);
    EXPECT_EQ(g.SelectedRowCount(), 1);
    EXPECT_TRUE(g.RowSelect(6));
    EXPECT_EQ(g.Cells(1, 6), "1,8");
}

TEST(AdvGridModel, UpdatesAreReportedOnceAtTheEnd)
{
    Probe p;
    Fill(p, 3, 3);
    // Fill reports its own changes, so the counters start again from zero.
    p.changes = p.layoutChanges = 0;
    p.SetCells(1, 1, QStringLiteral("a"));
    EXPECT_EQ(p.changes, 1);
    EXPECT_EQ(p.layoutChanges, 0);
    p.BeginUpdate();
    p.BeginUpdate();
    p.InsertRows(1, 5);
    p.SetCells(1, 1, QStringLiteral("b"));
    p.EndUpdate();
    // The inner EndUpdate only closes its own level; the count is still the 1 from the SetCells
    // before the block.
    EXPECT_EQ(p.changes, 1);
    p.EndUpdate();
    EXPECT_EQ(p.changes, 2);
    // The insert and the text change share one report, which carries the layout flag because the
    // insert needs it.
    EXPECT_EQ(p.layoutChanges, 1);
    p.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(p.UpdateCount(), 0);
}

TEST(AdvGridModel, FloatingFooterCalculation)
{
    // FormatSettings gives access to shared settings, so a copy is kept and put back at the end
    // for the tests that follow.
    rtl::TFormatSettings saved = rtl::FormatSettings();
    TGridModel g;
    Fill(g, 3, 4);
    // A non-breaking space groups the thousands and a comma marks the decimals. The sum is 1234.50
    // - 0.5 + 10 = 1244.00: the text in row 3 adds nothing, and hidden row 4 counts at first.
    g.SetCells(1, 1, QString::fromUtf16(u"1\u00A0234,50"));
    g.SetCells(1, 2, QStringLiteral("-0,5"));
    g.SetCells(1, 3, QStringLiteral("pas un nombre"));
    g.SetCells(1, 4, QStringLiteral("10"));
    g.HideRow(4);
    g.Column(1).ColumnCalc = acSUM;
    g.Column(2).ColumnCalc = acCUSTOM;
    g.OnFloatFooterCalc = [](TGridModel &, int col, QString &value) { value = QStringLiteral("Total"); };
    g.SetFloatFormat(QStringLiteral("%.2f"));
    // Showing the footer adds a row at the end and makes it a fixed footer: five rows become six,
    // and the last data row stays 4.
    g.SetFloatingFooterVisible(true);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.FooterRow(), 5);
    EXPECT_EQ(g.FixedFooters(), 1);
    EXPECT_EQ(g.LastDataRow(), 4);
    EXPECT_EQ(g.Cells(1, 5), "1244,00");
    EXPECT_EQ(g.Cells(2, 5), "Total");
    g.FloatingFooter().CalculateHiddenRows = false;
    g.FloatingFooter().CalculationEnabled = false;
    g.CalcAllFooters();
    EXPECT_EQ(g.Cells(1, 5), "1244,00"); // switched off: unchanged
    g.FloatingFooter().CalculationEnabled = true;
    g.CalcFooter(1);
    // Without hidden row 4 the 10 drops out, leaving 1234.00.
    EXPECT_EQ(g.Cells(1, 5), "1234,00");
    // A format that asks for a text or for more values than the sum shows as written.
    g.SetFloatFormat(QStringLiteral("%s %.1f %d"));
    g.CalcFooter(1);
    EXPECT_EQ(g.Cells(1, 5), "%s %.1f %d");
    g.SetFloatFormat(QStringLiteral("%.1f %d"));
    g.CalcFooter(1);
    // The sum fills the first placeholder; the second has no value left and stays as text.
    EXPECT_EQ(g.Cells(1, 5), "1234,0 %d");
    g.SetFloatFormat(QStringLiteral("%.2f"));
    g.Column(1).ColumnCalc = acCOUNT;
    g.CalcFooter(1);
    // Only rows 1 and 2 count, since row 3 is no number and row 4 is hidden. The count ignores the
    // "%.2f" format.
    EXPECT_EQ(g.Cells(1, 5), "2");

    g.AutoNumberCol(0);
    // Numbers run over the data rows, hidden row 4 included, and leave the fixed row and the
    // footer empty.
    EXPECT_EQ(Column(g, 0), QStringList({"", "1", "2", "3", "4", ""}));
    g.SetFloatingFooterVisible(false);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedFooters(), 0);
    rtl::FormatSettings() = saved;
}
