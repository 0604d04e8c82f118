#include "platform/tms/AdvGrid.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"

#include <QTest>
#include <gtest/gtest.h>

#include <set>

using namespace vcl;
using namespace tms;

namespace {

void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Remembers which cells the last paint drew.
class ProbeGrid : public TAdvColumnGrid {
public:
    using TAdvColumnGrid::TAdvColumnGrid;
    std::set<int> rows;
    int cells = 0;
    void Forget()
    {
        rows.clear();
        cells = 0;
    }

protected:
    void DrawCell(TCanvas &canvas, int col, int row, TRect rect, TGridDrawState state) override
    {
        rows.insert(row);
        ++cells;
        TAdvColumnGrid::DrawCell(canvas, col, row, rect, state);
    }
};

class AdvGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm();
        form->SetBorderStyle(bsNone);
        form->SetBounds(40, 40, 420, 260);
        grid = new ProbeGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 400, 240);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(4);
        grid->SetRowCount(6);
        grid->SetDefaultRowHeight(20);
        grid->SetDefaultColWidth(80);
    }
    void TearDown() override
    {
        ResetForms();
        Pump();
    }
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    QWindow *Window() { return FrameWidgetOf(form)->windowHandle(); }
    // The grid's client area as painted now.
    QImage Shot()
    {
        TBitmap shot(grid->ClientWidth(), grid->ClientHeight());
        grid->PaintTo(shot.DC(), 0, 0);
        return shot.Image();
    }
    QColor At(const QImage &img, int x, int y) { return img.pixelColor(x, y); }
    TPoint Centre(int col, int row)
    {
        const TRect r = grid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void ClickAt(TPoint p, Qt::KeyboardModifiers mods = {})
    {
        // the grid sits at the form's client origin
        QTest::mouseClick(Window(), Qt::LeftButton, mods, QPoint(p.X, p.Y));
        Pump();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Window(), key, mods);
        Pump();
    }
    void Type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(Window(), c.toLatin1());
        Pump();
    }
    TForm *form = nullptr;
    ProbeGrid *grid = nullptr;
};

} // namespace

TEST_F(AdvGridTest, PaintsOnlyTheRowsInView)
{
    grid->SetRowCount(100001);
    for (int r = 1; r < grid->RowCount(); r += 997)
        grid->SetCells(1, r, QString::number(r));
    const int perPage = grid->VisibleRowCount();
    EXPECT_EQ(perPage, (240 - 20) / 20);

    struct Case {
        int top;
        int expectedTop; // clamped so that the last page is full
    };
    const Case cases[] = {{1, 1}, {50000, 50000}, {100000, 100001 - perPage}, {-5, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.top);
        grid->SetTopRow(c.top);
        EXPECT_EQ(grid->TopRow(), c.expectedTop);
        grid->Forget();
        Shot();
        std::set<int> expected{0};
        for (int r = c.expectedTop; r < c.expectedTop + perPage; ++r)
            expected.insert(r);
        EXPECT_EQ(grid->rows, expected);
        EXPECT_EQ(grid->cells, 4 * (perPage + 1));
        EXPECT_EQ(grid->PaintedCellCount(), grid->cells);
    }

    // hidden rows are skipped, and the rows after them move up
    grid->SetTopRow(1);
    grid->HideRow(2);
    grid->Forget();
    Shot();
    EXPECT_EQ(grid->rows.count(2), 0u);
    EXPECT_EQ(grid->rows.count(perPage + 1), 1u);
    EXPECT_EQ(grid->CellRect(1, 3).Top, grid->CellRect(1, 1).Bottom);
}

TEST_F(AdvGridTest, CellsPaintTheirColoursLinesSelectionAndFooter)
{
    grid->SetColors(2, 2, clRed);
    grid->SetFontColors(2, 2, clBlue);
    grid->SetCells(2, 2, QStringLiteral("texte"));
    grid->Appearance().Bands.Active = true;
    grid->Appearance().Bands.PrimaryColor = TColor(0x00FFFF); // yellow
    grid->Appearance().Bands.SecondaryColor = clWhite;
    grid->MergeCells(1, 4, 2, 1);
    grid->SetColors(1, 4, clLime);
    grid->SetComment(3, 1, QStringLiteral("note"));
    grid->Appearance().CommentColor = clFuchsia;
    grid->FloatingFooter().Color = clAqua;
    grid->SetFloatingFooterVisible(true);
    grid->FocusCell(1, 3);

    const QImage img = Shot();
    const TRect fixed = grid->CellRect(1, 0);
    EXPECT_EQ(At(img, fixed.Left + 5, fixed.Top + 3), ToQColor(clBtnFace));
    // its own colour, with its own text colour inside
    const TRect red = grid->CellRect(2, 2);
    EXPECT_EQ(At(img, red.Right - 4, red.Top + 3), QColor(Qt::red));
    bool blueText = false;
    for (int x = red.Left; x < red.Right; ++x)
        for (int y = red.Top; y < red.Bottom; ++y)
            blueText |= At(img, x, y) == QColor(Qt::blue);
    EXPECT_TRUE(blueText);
    // the grid lines on the right and bottom edges
    EXPECT_EQ(At(img, red.Right - 1, red.Top + 5), ToQColor(clSilver));
    EXPECT_EQ(At(img, red.Left + 5, red.Bottom - 1), ToQColor(clSilver));
    // bands: first data row primary, second secondary
    EXPECT_EQ(At(img, Centre(1, 1).X, Centre(1, 1).Y), QColor(Qt::yellow));
    EXPECT_EQ(At(img, Centre(1, 2).X, Centre(1, 2).Y), QColor(Qt::white));
    // the current cell's row is selected
    const TRect cur = grid->CellRect(1, 3);
    EXPECT_EQ(At(img, cur.Right - 4, cur.Top + 3), ToQColor(clHighlight));
    // one merged cell: no line between its two columns
    const TRect merged = grid->CellRect(2, 4);
    EXPECT_EQ(merged, grid->CellRect(1, 4));
    EXPECT_EQ(merged.Width(), 160);
    EXPECT_EQ(At(img, merged.Left + 79, merged.Top + 5), QColor(Qt::green));
    // the comment's corner mark
    const TRect noted = grid->CellRect(3, 1);
    EXPECT_EQ(At(img, noted.Right - 2, noted.Top + 1), QColor(Qt::magenta));
    EXPECT_EQ(At(img, noted.Left + 2, noted.Bottom - 3), QColor(Qt::yellow));
    // the floating footer sits at the bottom of the client area
    const TRect footer = grid->CellRect(1, grid->FooterRow());
    EXPECT_EQ(footer.Bottom, grid->ClientHeight());
    EXPECT_EQ(At(img, footer.Left + 5, footer.Top + 3), QColor(Qt::cyan));
}

TEST_F(AdvGridTest, InplaceEditorCommitsCancelsAndFiltersKeys)
{
    grid->SetOptions(grid->Options() | goEditing);
    grid->Columns(2).EditorType = edPositiveNumeric;
    grid->Columns(3).ReadOnly = true;
    grid->Columns(1).EditorType = edUpperCase;
    std::vector<TRect> changed;
    grid->OnCellsChanged = [&](TAdvStringGrid *, TRect r) { changed.push_back(r); };
    ShowForm();
    grid->SetFocus();
    grid->GotoCell(1, 2);

    Key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditMode());
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    TRect expected = grid->CellRect(1, 2);
    expected.Right -= 1;
    expected.Bottom -= 1;
    EXPECT_EQ(grid->InplaceEditor()->BoundsRect(), expected);
    grid->InplaceEditor()->SelectAll();
    Type(QStringLiteral("abc"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), "ABC");
    EXPECT_TRUE(grid->Modified());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (TRect{1, 2, 1, 2}));

    // Escape keeps the old text
    grid->SetModified(false);
    Key(Qt::Key_F2);
    Type(QStringLiteral("zz"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), "ABC");
    EXPECT_FALSE(grid->Modified());

    // typing starts the editor; a positive numeric column takes digits only
    grid->GotoCell(2, 2);
    Type(QStringLiteral("4-x2"));
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "42");
    Key(Qt::Key_Down); // commits and moves on
    EXPECT_EQ(grid->Cells(2, 2), "42");
    EXPECT_EQ(grid->Row(), 3);

    // read-only columns and fixed cells do not edit
    grid->GotoCell(3, 2);
    Key(Qt::Key_F2);
    EXPECT_FALSE(grid->EditMode());
    grid->SetReadOnly(1, 3, true);
    grid->GotoCell(1, 3);
    Type(QStringLiteral("q"));
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 3), QString());

    // a grid destroyed with its editor open and focused
    grid->GotoCell(1, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditMode());
    ASSERT_TRUE(grid->InplaceEditor()->Focused());
    delete grid;
    grid = nullptr;
    Pump();
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(AdvGridTest, CheckCellsToggleByMouseAndSpace)
{
    grid->AddCheckBox(1, 2, false);
    grid->Columns(2).EditorType = edDataCheckBox;
    grid->Columns(2).CheckTrue = QStringLiteral("O");
    grid->Columns(2).CheckFalse = QStringLiteral("N");
    grid->SetCells(2, 1, QStringLiteral("N"));
    grid->AddCheckBox(3, 1, true);
    grid->Columns(3).ReadOnly = true;
    std::vector<std::pair<TPoint, bool>> clicks;
    grid->OnCheckBoxClick = [&](TAdvStringGrid *, int col, int row, bool state) { clicks.push_back({{col, row}, state}); };
    ShowForm();

    ClickAt(Centre(1, 2));
    bool state = false;
    ASSERT_TRUE(grid->GetCheckBoxState(1, 2, state));
    EXPECT_TRUE(state);
    EXPECT_TRUE(grid->Modified());
    // a click beside the box moves the cursor only
    const TRect cell = grid->CellRect(1, 2);
    ClickAt({cell.Left + 3, cell.Top + 3});
    grid->GetCheckBoxState(1, 2, state);
    EXPECT_TRUE(state);
    Key(Qt::Key_Space);
    grid->GetCheckBoxState(1, 2, state);
    EXPECT_FALSE(state);

    ClickAt(Centre(2, 1));
    EXPECT_EQ(grid->Cells(2, 1), "O");
    ClickAt(Centre(3, 1)); // read-only
    grid->GetCheckBoxState(3, 1, state);
    EXPECT_TRUE(state);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0].first, (TPoint{1, 2}));
    EXPECT_TRUE(clicks[0].second);
    EXPECT_FALSE(clicks[1].second);
    EXPECT_EQ(clicks[2].first, (TPoint{2, 1}));

    // the boxes as painted: an empty 13-pixel frame, or a frame with its tick
    grid->FocusCell(1, 1);
    const QImage img = Shot();
    auto dark = [&](int col, int row) {
        const TRect r = grid->CellRect(col, row);
        int n = 0;
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                n += At(img, x, y) == ToQColor(clWindowText);
        return n;
    };
    EXPECT_EQ(dark(1, 2), 4 * 13 - 4);
    EXPECT_GT(dark(3, 1), 4 * 13 - 4 + 6);
}

TEST_F(AdvGridTest, CellButtonsClickAndSelectionFollowsTheMouseAndKeys)
{
    grid->AddButton(2, 1, {20, 14, QStringLiteral("..."), TButtonHAlign::Right, TButtonVAlign::Center});
    std::vector<TPoint> buttons;
    grid->OnButtonClick = [&](TAdvStringGrid *, int col, int row) { buttons.push_back({col, row}); };
    std::vector<std::pair<int, int>> rowChanges;
    grid->OnRowChanged = [&](TAdvStringGrid *, int from, int to) { rowChanges.push_back({from, to}); };
    grid->SetDisjunctRowSelect(true);
    ShowForm();

    const TRect cell = grid->CellRect(2, 1);
    ClickAt({cell.Right - 10, (cell.Top + cell.Bottom) / 2});
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0], (TPoint{2, 1}));
    ClickAt({cell.Left + 5, cell.Top + 5}); // beside the button
    EXPECT_EQ(buttons.size(), 1u);

    ClickAt(Centre(1, 2));
    EXPECT_EQ(grid->Row(), 2);
    ClickAt(Centre(1, 4), Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRowCount(), 2);
    EXPECT_TRUE(grid->RowSelect(2));
    EXPECT_TRUE(grid->RowSelect(4));
    EXPECT_FALSE(grid->RowSelect(3));
    ClickAt(Centre(1, 3));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRowCount(), 2);
    EXPECT_EQ(grid->SelectedRow(0), 3);
    EXPECT_EQ(grid->SelectedRow(1), 4);
    ASSERT_FALSE(rowChanges.empty());
    EXPECT_EQ(rowChanges.back(), (std::pair<int, int>{3, 4}));

    // keys scroll the current row into view
    grid->SetRowCount(200);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 199);
    EXPECT_EQ(grid->TopRow(), 199 - grid->VisibleRowCount() + 1);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(grid->Row(), 199 - grid->VisibleRowCount());
}

TEST_F(AdvGridTest, PasteFillsCellsAndGrowsRowsWhenAllowed)
{
    grid->Columns(3).ReadOnly = true;
    std::vector<int> added;
    grid->OnAddRowOnPaste = [&](TAdvStringGrid *, int, int row) { added.push_back(row); };
    std::vector<TRect> changed;
    grid->OnCellsChanged = [&](TAdvStringGrid *, TRect r) { changed.push_back(r); };
    grid->GotoCell(1, 4);
    const QString text = QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\r\n");
    EXPECT_TRUE(grid->PasteText(text));
    EXPECT_EQ(grid->RowCount(), 6); // no growing: the last line is dropped
    EXPECT_EQ(grid->Rows(4), QStringList({"", "a", "b", ""})); // read-only column kept
    EXPECT_EQ(grid->Rows(5), QStringList({"", "d", "e", ""}));
    EXPECT_TRUE(added.empty());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (TRect{1, 4, 2, 5}));

    grid->SetAllowClipboardRowGrow(true);
    grid->SetModified(false);
    ShowForm();
    grid->SetFocus();
    Clipboard().SetAsText(text);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Rows(6), QStringList({"", "g", "h", ""}));
    EXPECT_EQ(added, std::vector<int>({6}));
    EXPECT_TRUE(grid->Modified());
    // the same text again changes nothing
    grid->SetModified(false);
    EXPECT_FALSE(grid->PasteText(QStringLiteral("a\tb")));
    EXPECT_FALSE(grid->Modified());
}
