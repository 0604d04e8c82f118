/*
 * Draws and runs a string grid on top of a cell model: layout, scrolling, painting, in-place
 * editing, clipboard and input. fTopRow and fLeftCol hold the scroll position, and both painting
 * and hit testing walk the rows and columns from there, so the two walks must agree. Painting goes
 * from PaintGrid through PaintCell to DrawCell. Editing starts in ShowInplaceEdit and ends in
 * HideInplaceEdit, which stores the text, or in CancelInplaceEdit, which drops it.
 * UpdateScrollBars must follow a change of size or layout, since it also clamps the scroll
 * position and refits the stretched column.
 */
#include "platform/tms/AdvGrid.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Geometry.h"

#include <algorithm>
#include <utility>

namespace tms {

using namespace vcl;

namespace {

// Leaves the brush solid and in the fill colour; a caller that draws text afterwards has to set
// the style to clear again.
void Fill(TCanvas &c, const TRect &r, TColor color)
{
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(color);
    c.FillRect(r);
}

void Line(TCanvas &c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

bool IsComboEditor(TEditorType t)
{
    return t == edComboEdit || t == edComboList;
}

// Capital: each word starts upper case; mixed: the first letter only.
QString ApplyEditorCase(TEditorType t, const QString &text)
{
    switch (t) {
    case edUpperCase: return text.toUpper();
    case edLowerCase: return text.toLower();
    case edMixedCase: return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
    case edCapital: {
        QString out = text;
        bool start = true;
        // A space or hyphen opens a new word, while a digit or other sign closes the start: "new
        // york-city" becomes "New York-City", but "3rd" stays as it is. Letters after the first
        // are not lowered.
        for (QChar &c : out) {
            if (c.isLetter()) {
                if (start)
                    c = c.toUpper();
                start = false;
            } else {
                start = c.isSpace() || c == u'-';
            }
        }
        return out;
    }
    default: return text;
    }
}

} // namespace

// --- the in-place editors

class TAdvStringGrid::TInplaceEdit : public TEdit {
public:
    // The editor is created hidden and without a border; PlaceEditor later gives it the cell's
    // rectangle and shows it.
    explicit TInplaceEdit(TAdvStringGrid *grid) : TEdit(grid), fGrid(grid)
    {
        SetBorderStyle(bsNoBorder);
        SetVisible(false);
        SetParent(grid);
    }
    // Set by ShowInplaceEdit each time the control is reused for a cell, and read by KeyPress to
    // filter the typed characters.
    TEditorType Type = edNormal;

protected:
    void KeyDown(WORD &key, TShiftState shift) override
    {
        switch (key) {
        case VK_RETURN:
            // The key is consumed before the edit ends, so that Return or Escape does not also
            // reach the code that called this handler.
            key = 0;
            fGrid->HideInplaceEdit();
            return;
        case VK_ESCAPE:
            key = 0;
            fGrid->CancelInplaceEdit();
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_TAB: {
            // The key is kept in a copy because the caller's one is zeroed. The edit is committed
            // first and the grid then handles the key itself, so Up, Down and Tab store the text
            // and move the current cell in one stroke.
            const WORD k = key;
            key = 0;
            fGrid->HideInplaceEdit();
            WORD again = k;
            fGrid->KeyDown(again, shift);
            return;
        }
        default: break;
        }
        TEdit::KeyDown(key, shift);
    }
    void KeyPress(QChar &key) override
    {
        // Characters below 32 are control codes such as Backspace (8). They skip the filter, or a
        // numeric editor could not delete.
        if (key.unicode() >= 32 && !fGrid->EditorAccepts(Type, key, Text())) {
            key = QChar();
            return;
        }
        TEdit::KeyPress(key);
    }
    void DoExit() override
    {
        TEdit::DoExit();
        // Losing the focus commits the edit. HideInplaceEdit and CancelInplaceEdit clear
        // fEditorVisible before they hide the control, so the exit that hiding causes finds the
        // flag false and does not commit a second time.
        if (fGrid->fEditorVisible && fGrid->fEditor == this)
            fGrid->HideInplaceEdit();
    }

private:
    TAdvStringGrid *fGrid;
};

class TAdvStringGrid::TInplaceCombo : public TComboBox {
public:
    explicit TInplaceCombo(TAdvStringGrid *grid) : TComboBox(grid), fGrid(grid)
    {
        SetVisible(false);
        SetParent(grid);
        // The cell is read when the list drops, not when the combo is made, because one combo
        // serves many cells in turn.
        OnDropDown = [this](TControl *) { fGrid->ComboDropDown(fGrid->fEditCol, fGrid->fEditRow); };
    }

protected:
    void KeyDown(WORD &key, TShiftState shift) override
    {
        // While the list is open, Return and Escape belong to the combo, which uses them to close
        // it. Only with the list closed do they commit or cancel the edit.
        if (!DroppedDown() && (key == VK_RETURN || key == VK_ESCAPE)) {
            const bool commit = key == VK_RETURN;
            key = 0;
            if (commit)
                fGrid->HideInplaceEdit();
            else
                fGrid->CancelInplaceEdit();
            return;
        }
        TComboBox::KeyDown(key, shift);
    }

private:
    TAdvStringGrid *fGrid;
};

// --- the grid

TAdvStringGrid::TAdvStringGrid(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    SetColor(clWindow);
    fAppearance.FixedFont.SetColor(clWindowText);
    // Fills in the appearance colours, so the grid has a full set before the first paint.
    SetLook(glClassic);
}

TAdvStringGrid::~TAdvStringGrid()
{
    // the editor goes while the grid is whole: its exit handler reaches back into it
    fEditorVisible = false;
    // The exchange sets fEditor to null before the delete runs. If the dying control still gets an
    // exit, both tests in its DoExit fail and HideInplaceEdit is not called on a half-destroyed
    // editor.
    delete std::exchange(fEditor, nullptr);
}

TAdvColumnGrid::TAdvColumnGrid(rtl::TComponent *owner) : TAdvStringGrid(owner) {}

void TAdvStringGrid::SetOptions(TGridOptions options)
{
    if (fOptions == options)
        return;
    fOptions = options;
    Invalidate();
}

void TAdvStringGrid::SetScrollBars(TScrollStyle style)
{
    if (fScrollBars == style)
        return;
    fScrollBars = style;
    // The call also reclamps the scroll position and refits the stretched column, since a bar that
    // comes or goes changes the client width.
    UpdateScrollBars();
}

// Overwrites the five colours below for each look but glCustom, so colours set by hand are lost
// when another look is chosen afterwards.
void TAdvStringGrid::SetLook(TGridLook look)
{
    fLook = look;
    TGridAppearance &a = fAppearance;
    switch (look) {
    case glStandard:
    case glClassic:
        a.FixedColor = clBtnFace;
        a.GridLineColor = clSilver;
        a.FixedGridLineColor = clGray;
        a.SelectionColor = clHighlight;
        a.SelectionTextColor = clHighlightText;
        break;
    case glSoft:
    case glListView:
        a.FixedColor = TColor(0xF0F0F0);
        a.GridLineColor = TColor(0xE0E0E0);
        a.FixedGridLineColor = TColor(0xC0C0C0);
        a.SelectionColor = TColor(0xF7E4CC);
        a.SelectionTextColor = clWindowText;
        break;
    case glTMS:
    case glXP:
    case glVista:
    case glWin7:
    case glOffice2007:
        a.FixedColor = TColor(0xF5E7DA);
        a.GridLineColor = TColor(0xEAD9C8);
        a.FixedGridLineColor = TColor(0xD2B9A0);
        a.SelectionColor = TColor(0xFBE8D5);
        a.SelectionTextColor = clWindowText;
        break;
    // A custom look keeps whatever colours are in place.
    case glCustom: break;
    }
    Invalidate();
}

// --- geometry

namespace {

// The extent of the shown lines (rows or columns) first..last.
template <class Hidden, class Size> int ShownExtent(int first, int last, Hidden hidden, Size size)
{
    // An empty range, with last below first, gives 0. FixedHeight relies on this when there are no
    // fixed rows and the range is 0 to -1.
    int total = 0;
    for (int i = first; i <= last; ++i)
        if (!hidden(i))
            total += size(i);
    return total;
}

} // namespace

int TAdvStringGrid::FixedHeight() const
{
    return ShownExtent(0, FixedRows() - 1, [this](int r) { return IsHiddenRow(r); },
                       [this](int r) { return RowHeights(r); });
}

int TAdvStringGrid::FixedWidth() const
{
    return ShownExtent(0, FixedCols() - 1, [this](int c) { return IsHiddenColumn(c); },
                       [this](int c) { return ColWidths(c); });
}

int TAdvStringGrid::FooterHeight() const
{
    // The footer rows follow the last data row. The maximum keeps fixed rows out of the sum when
    // there are no data rows and LastDataRow lies above them.
    return ShownExtent(std::max(LastDataRow() + 1, FixedRows()), RowCount() - 1,
                       [this](int r) { return IsHiddenRow(r); }, [this](int r) { return RowHeights(r); });
}

// Gives the y of a row's top edge, or -1 when the row is hidden, out of range or scrolled out of
// view. Fixed rows are measured from the top, footer rows from the bottom edge, and data rows from
// fTopRow down. A data row that is cut off by the footer still counts as in view.
int TAdvStringGrid::RowTop(int row) const
{
    if (row < 0 || row >= RowCount() || IsHiddenRow(row))
        return -1;
    const auto hidden = [this](int r) { return IsHiddenRow(r); };
    const auto height = [this](int r) { return RowHeights(r); };
    if (row < FixedRows())
        return ShownExtent(0, row - 1, hidden, height);
    if (row > LastDataRow())
        return ClientHeight() - FooterHeight() + ShownExtent(LastDataRow() + 1, row - 1, hidden, height);
    if (row < fTopRow)
        return -1;
    // With a client height of 200, a footer of 20, one fixed row and all rows 20 high, the limit
    // is 180. From top row 1, row 8 starts at 160 and is in view, while row 9 would start at 180
    // and gives -1.
    const int limit = ClientHeight() - FooterHeight();
    int y = FixedHeight();
    for (int r = fTopRow; r < row; ++r) {
        if (!IsHiddenRow(r))
            y += RowHeights(r);
        if (y >= limit)
            return -1;
    }
    return y < limit ? y : -1;
}

// The column counterpart of RowTop: the x of the left edge or -1. There are no footer columns, so
// the limit is the client width.
int TAdvStringGrid::ColLeft(int col) const
{
    if (col < 0 || col >= ColCount() || IsHiddenColumn(col))
        return -1;
    if (col < FixedCols())
        return ShownExtent(0, col - 1, [this](int c) { return IsHiddenColumn(c); }, [this](int c) { return ColWidths(c); });
    if (col < fLeftCol)
        return -1;
    int x = FixedWidth();
    for (int c = fLeftCol; c < col; ++c) {
        if (!IsHiddenColumn(c))
            x += ColWidths(c);
        if (x >= ClientWidth())
            return -1;
    }
    return x < ClientWidth() ? x : -1;
}

// Gives the cell's rectangle, or an empty one when that cell is not in view. For a merged cell it
// is the whole merged area, but the cell asked for must itself be in view, as the area is measured
// from it.
TRect TAdvStringGrid::CellRect(int col, int row) const
{
    const int x = ColLeft(col), y = RowTop(row);
    if (x < 0 || y < 0)
        return {};
    TRect r{x, y, x + ColWidths(col), y + RowHeights(row)};
    if (IsMergedCell(col, row)) {
        // the whole area, measured from this cell's place
        const TPoint b = BaseCell(col, row), span = CellSpan(col, row);
        // Steps back from this cell to the base cell, leaving out hidden columns. Left and Top can
        // therefore end up before the scrolled area when the base cell is scrolled away.
        for (int c = b.X; c < col; ++c)
            if (!IsHiddenColumn(c))
                r.Left -= ColWidths(c);
        for (int rr = b.Y; rr < row; ++rr)
            if (!IsHiddenRow(rr))
                r.Top -= RowHeights(rr);
        // The right and bottom edges are built up anew from the base, since the first rectangle
        // covered one cell of the span.
        r.Right = r.Left;
        for (int c = b.X; c < b.X + span.X; ++c)
            if (!IsHiddenColumn(c))
                r.Right += ColWidths(c);
        r.Bottom = r.Top;
        for (int rr = b.Y; rr < b.Y + span.Y; ++rr)
            if (!IsHiddenRow(rr))
                r.Bottom += RowHeights(rr);
    }
    return r;
}

// Finds the cell under a client point, or sets both indexes to -1 and returns false. It gives the
// cell itself and not the base of a merged area, so callers pass the result through BaseCell.
bool TAdvStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = row = -1;
    if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight())
        return false;
    // rows: fixed at the top, footers at the bottom, the scrolled ones between
    int yy = 0;
    for (int r = 0; r < FixedRows() && row < 0; ++r) {
        if (IsHiddenRow(r))
            continue;
        if (y < yy + RowHeights(r))
            row = r;
        yy += RowHeights(r);
    }
    const int footerTop = ClientHeight() - FooterHeight();
    // Footers are tried before the scrolled rows because they lie on top of a data row that runs
    // past footerTop. Without this order a click on the footer could land on the row beneath it.
    if (row < 0 && y >= footerTop && FooterHeight() > 0) {
        yy = footerTop;
        for (int r = LastDataRow() + 1; r < RowCount() && row < 0; ++r) {
            if (IsHiddenRow(r))
                continue;
            if (y < yy + RowHeights(r))
                row = r;
            yy += RowHeights(r);
        }
    }
    // At this point yy is the height of the fixed rows, unless the footer was hit or searched;
    // then it is at least footerTop and the loop does not run.
    for (int r = fTopRow; row < 0 && r <= LastDataRow() && yy < footerTop; ++r) {
        if (IsHiddenRow(r))
            continue;
        if (y < yy + RowHeights(r))
            row = r;
        yy += RowHeights(r);
    }
    int xx = 0;
    for (int c = 0; c < FixedCols() && col < 0; ++c) {
        if (IsHiddenColumn(c))
            continue;
        if (x < xx + ColWidths(c))
            col = c;
        xx += ColWidths(c);
    }
    for (int c = fLeftCol; col < 0 && c < ColCount() && xx < ClientWidth(); ++c) {
        if (IsHiddenColumn(c))
            continue;
        if (x < xx + ColWidths(c))
            col = c;
        xx += ColWidths(c);
    }
    // A hit on one axis alone is no cell, so a point right of the last column clears the row found
    // as well.
    if (col < 0 || row < 0) {
        col = row = -1;
        return false;
    }
    return true;
}

// Counts the data rows that fit whole from fTopRow on. The result is at least 1, so that paging by
// it moves even when a single row is taller than the page.
int TAdvStringGrid::VisibleRowCount() const
{
    const int avail = ClientHeight() - FixedHeight() - FooterHeight();
    int n = 0, h = 0;
    for (int r = fTopRow; r <= LastDataRow(); ++r) {
        if (IsHiddenRow(r))
            continue;
        h += RowHeights(r);
        if (h > avail)
            break;
        ++n;
    }
    return std::max(1, n);
}

int TAdvStringGrid::VisibleColCount() const
{
    const int avail = ClientWidth() - FixedWidth();
    int n = 0, w = 0;
    for (int c = fLeftCol; c < ColCount(); ++c) {
        if (IsHiddenColumn(c))
            continue;
        w += ColWidths(c);
        if (w > avail)
            break;
        ++n;
    }
    return std::max(1, n);
}

void TAdvStringGrid::ClampTop()
{
    // the last top row that still fills the page
    const int avail = ClientHeight() - FixedHeight() - FooterHeight();
    // Walks up from the last row until the page is full. With 100 pixels free, rows 20 high and
    // last row 50, maxTop ends at 46 and rows 46 to 50 fill the page.
    int maxTop = LastDataRow(), h = 0;
    for (int r = LastDataRow(); r >= FirstDataRow(); --r) {
        if (IsHiddenRow(r))
            continue;
        h += RowHeights(r);
        if (h > avail)
            break;
        maxTop = r;
    }
    // std::clamp needs its lower bound not to exceed the upper one. The inner maximum keeps that
    // true for a grid without data rows, where the last row lies before the first.
    fTopRow = std::clamp(fTopRow, FirstDataRow(), std::max(FirstDataRow(), maxTop));
    fLeftCol = std::clamp(fLeftCol, FixedCols(), std::max(FixedCols(), ColCount() - 1));
}

// Takes any number, since ClampTop brings it into range; the scroll handlers count on this. The
// comparison comes after clamping, so scrolling past an end does not repaint.
void TAdvStringGrid::SetTopRow(int row)
{
    const int old = fTopRow;
    fTopRow = row;
    ClampTop();
    if (fTopRow == old)
        return;
    UpdateScrollBars();
    Invalidate();
}

void TAdvStringGrid::SetLeftCol(int col)
{
    const int old = fLeftCol;
    fLeftCol = col;
    ClampTop();
    if (fLeftCol == old)
        return;
    UpdateScrollBars();
    Invalidate();
}

namespace {

// The lowest first row (or column) that still shows `index` whole in `avail` pixels.
template <class Hidden, class Size> int FirstStillShowing(int index, int first, int avail, Hidden hidden, Size size)
{
    int used = 0, start = index;
    for (int i = index; i >= first; --i) {
        if (hidden(i))
            continue;
        // The wanted line is exempt from the test: one larger than the whole area is still
        // returned as the start and shows from its beginning.
        if (used + size(i) > avail && i != index)
            break;
        used += size(i);
        start = i;
    }
    return start;
}

} // namespace

// Scrolls by the least amount that brings the cell into view: a cell before the first shown line
// becomes the first, and one past the end is moved just far enough to show whole. Fixed and footer
// rows are left alone, as they do not scroll.
void TAdvStringGrid::ScrollInView(int col, int row)
{
    if (IsDataRow(row)) {
        if (row < fTopRow)
            SetTopRow(row);
        else {
            const int top = FirstStillShowing(row, FirstDataRow(), ClientHeight() - FixedHeight() - FooterHeight(),
                                              [this](int r) { return IsHiddenRow(r); },
                                              [this](int r) { return RowHeights(r); });
            if (fTopRow < top)
                SetTopRow(top);
        }
    }
    if (col >= FixedCols() && col < ColCount()) {
        if (col < fLeftCol)
            SetLeftCol(col);
        else {
            const int left = FirstStillShowing(col, FixedCols(), ClientWidth() - FixedWidth(),
                                               [this](int c) { return IsHiddenColumn(c); },
                                               [this](int c) { return ColWidths(c); });
            if (fLeftCol < left)
                SetLeftCol(left);
        }
    }
}

void TAdvStringGrid::SetColumnSize(const TColumnSize &size)
{
    fColumnSize = size;
    StretchColumnToFit();
}

// Gives the chosen column the client width that the other shown columns leave. A negative
// StretchColumn means the last column. In a client area of 320 with 250 taken by the others the
// column becomes 70 wide; with 400 taken it gets the minimum of 8.
void TAdvStringGrid::StretchColumnToFit()
{
    if (!fColumnSize.Stretch || fStretching || ColCount() == 0)
        return;
    const int col = fColumnSize.StretchColumn < 0 ? ColCount() - 1 : fColumnSize.StretchColumn;
    if (col >= ColCount() || IsHiddenColumn(col))
        return;
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != col && !IsHiddenColumn(c))
            others += ColWidths(c);
    // The column never shrinks below a few pixels: a narrow grid scrolls instead.
    const int width = std::max(ClientWidth() - others, 8);
    if (width == ColWidths(col))
        return;
    // Setting the width can come back here through Changed and UpdateScrollBars. The flag stops
    // that round, and it must be cleared afterwards or the column would not stretch again.
    fStretching = true;
    SetColWidths(col, width);
    fStretching = false;
}

void TAdvStringGrid::UpdateScrollBars()
{
    // Clamping and stretching come before the handle test, so that the layout is right even before
    // the window exists. CreateWnd calls this again to set the bars themselves.
    ClampTop();
    StretchColumnToFit();
    if (!HandleAllocated())
        return;
    SCROLLINFO v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The vertical bar counts in rows and not pixels. With data rows 1 to 100 and a page of 10 the
    // thumb goes up to 100 - 10 + 1 = 91, which is the last top row that ClampTop allows when the
    // rows are equally high.
    v.nMin = FirstDataRow();
    v.nMax = std::max(FirstDataRow(), LastDataRow());
    v.nPage = UINT(VisibleRowCount());
    v.nPos = fTopRow;
    const bool vert = (fScrollBars == ssVertical || fScrollBars == ssBoth) && DataRowCount() > VisibleRowCount();
    ShowScrollBar(Handle(), SB_VERT, vert);
    if (vert)
        SetScrollInfo(Handle(), SB_VERT, v, true);
    SCROLLINFO h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = FixedCols();
    h.nMax = std::max(FixedCols(), ColCount() - 1);
    h.nPage = UINT(VisibleColCount());
    h.nPos = fLeftCol;
    // The horizontal bar depends on the pixel width of all shown columns, while its range and page
    // count columns.
    int total = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (!IsHiddenColumn(c))
            total += ColWidths(c);
    const bool horz = (fScrollBars == ssHorizontal || fScrollBars == ssBoth) && total > ClientWidth();
    ShowScrollBar(Handle(), SB_HORZ, horz);
    if (horz)
        SetScrollInfo(Handle(), SB_HORZ, h, true);
    // The vertical bar may have taken or given back width.
    StretchColumnToFit();
}

void TAdvStringGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    UpdateScrollBars();
}

void TAdvStringGrid::Resize()
{
    UpdateScrollBars();
    // The editor is a child control with its own bounds, so it does not follow the cell unless it
    // is placed again.
    if (EditMode())
        PlaceEditor();
    TCustomControl::Resize();
}

void TAdvStringGrid::Changed(const TGridChange &change)
{
    // A layout change can move all cells, so the whole grid is repainted. It can also remove the
    // cell being edited; that edit is cancelled, because there is no longer a cell to store its
    // text in.
    if (change.Layout) {
        UpdateScrollBars();
        if (EditMode() && !ValidCell(fEditCol, fEditRow))
            CancelInplaceEdit();
        Invalidate();
        return;
    }
    // The range 0 to a negative last row stands for the whole grid. The loop below would do
    // nothing for it.
    if (change.FirstRow == 0 && change.LastRow < 0) {
        Invalidate();
        return;
    }
    for (int r = change.FirstRow; r <= change.LastRow; ++r)
        InvalidateRow(r);
}

// Marks the full client width of the row for repaint. Rows out of view have a top of -1 and are
// skipped.
void TAdvStringGrid::InvalidateRow(int row)
{
    const int y = RowTop(row);
    if (y >= 0)
        InvalidateRect(TRect{0, y, ClientWidth(), y + RowHeights(row)});
}

void TAdvStringGrid::InvalidateCell(int col, int row)
{
    const TRect r = CellRect(col, row);
    if (!r.IsEmpty())
        InvalidateRect(r);
}

void TAdvStringGrid::CurrentCellChanged(int oldCol, int oldRow)
{
    // The editor belongs to fEditCol and fEditRow. Once the current cell is another one, the edit
    // is committed to the cell it was started in.
    if (EditMode() && (fEditCol != Col() || fEditRow != Row()))
        HideInplaceEdit();
    // Both rows are repainted, since the focus marks leave one and appear on the other.
    InvalidateRow(oldRow);
    InvalidateRow(Row());
}

bool TAdvStringGrid::FocusCell(int col, int row)
{
    if (!TGridModel::FocusCell(col, row))
        return false;
    // A plain move makes the row the new anchor for range selection. MoveCurrent calls the
    // TGridModel version directly when it has to keep the old anchor.
    fAnchorRow = row;
    return true;
}

// Moves the current cell from code, scrolls it into view and then reports the row change. Nothing
// is scrolled or reported when the cell refuses the focus.
void TAdvStringGrid::GotoCell(int col, int row)
{
    const int old = Row();
    if (!FocusCell(col, row))
        return;
    ScrollInView(col, row);
    if (old != row)
        RowChanged(old, row);
}

// --- painting

void TAdvStringGrid::Paint()
{
    PaintGrid(Canvas(), Canvas().ClipRect());
}

// Paints the cells that meet the clip rectangle, in the order fixed rows, data rows, footers. The
// order matters: a data row may run past footerTop, and the footers painted last cover that part.
void TAdvStringGrid::PaintGrid(TCanvas &canvas, const TRect &clip)
{
    fPaintedCells = 0;
    Fill(canvas, clip, Color());
    const int width = ClientWidth();
    const int footerTop = ClientHeight() - FooterHeight();
    // the columns in view: fixed ones, then from the left column on
    std::vector<std::pair<int, int>> cols; // column, x
    int x = 0;
    for (int c = 0; c < FixedCols(); ++c)
        if (!IsHiddenColumn(c)) {
            cols.push_back({c, x});
            x += ColWidths(c);
        }
    for (int c = fLeftCol; c < ColCount() && x < width; ++c)
        if (!IsHiddenColumn(c)) {
            cols.push_back({c, x});
            x += ColWidths(c);
        }
    // Base cells already painted in this call. The first visible cell of a merged area paints all
    // of it, and the later cells are skipped so that they do not paint over it.
    std::vector<TPoint> drawnBases;
    auto paintRow = [&](int row, int y, int bottomLimit) {
        const int h = RowHeights(row);
        // A row is skipped when it lies outside the clip or starts at or below its limit. One that
        // only ends below the limit is still painted.
        if (y >= clip.Bottom || y + h <= clip.Top || y >= bottomLimit)
            return;
        for (const auto &[col, cx] : cols) {
            TRect r{cx, y, cx + ColWidths(col), y + h};
            if (r.Left >= clip.Right || r.Right <= clip.Left)
                continue;
            if (IsMergedCell(col, row)) {
                const TPoint b = BaseCell(col, row);
                if (std::find_if(drawnBases.begin(), drawnBases.end(),
                                 [&](const TPoint &p) { return p.X == b.X && p.Y == b.Y; }) != drawnBases.end())
                    continue;
                drawnBases.push_back(b);
                // The rectangle comes from the visible cell and not from the base, since the base
                // may be scrolled out of view and would give an empty one.
                r = CellRect(col, row);
                if (r.IsEmpty())
                    continue;
                PaintCell(canvas, b.X, b.Y, r);
            } else {
                PaintCell(canvas, col, row, r);
            }
        }
    };
    int y = 0;
    for (int r = 0; r < FixedRows(); ++r)
        if (!IsHiddenRow(r)) {
            paintRow(r, y, footerTop);
            y += RowHeights(r);
        }
    for (int r = fTopRow; r <= LastDataRow() && y < footerTop; ++r)
        if (!IsHiddenRow(r)) {
            paintRow(r, y, footerTop);
            y += RowHeights(r);
        }
    y = footerTop;
    for (int r = LastDataRow() + 1; r < RowCount(); ++r)
        if (r >= FixedRows() && !IsHiddenRow(r)) {
            paintRow(r, y, ClientHeight());
            y += RowHeights(r);
        }
}

// Works out the drawing state of one cell. For a merged area it gets the base cell's indexes with
// the rectangle of the whole area.
void TAdvStringGrid::PaintCell(TCanvas &canvas, int col, int row, const TRect &rect)
{
    ++fPaintedCells;
    TGridDrawState state;
    if (IsFixedCell(col, row))
        state |= gdFixed;
    else {
        const TGridRect s = Selection();
        const bool inRange = col >= s.Left && col <= s.Right;
        // Being in a selected row is not enough: the column must lie in the selection too, unless
        // whole rows are selected or more than one row is, in which case the row is marked from
        // end to end.
        if (RowSelect(row) && (inRange || fOptions.testFlag(goRowSelect) || SelectedRowCount() > 1))
            state |= gdSelected;
        if (col == Col() && row == Row())
            state |= gdFocused;
    }
    DrawCell(canvas, col, row, rect, state);
}

// Writes the colours straight into the given brush and font, from the weakest source to the
// strongest: grid, band, column, cell properties, selection, active cell and last the disabled
// font colour. A later step overrides an earlier one, so moving a step changes which setting wins.
void TAdvStringGrid::GetCellColor(int col, int row, TGridDrawState state, TBrush &brush, TFont &font)
{
    const TCellProperties props = CellProperties(col, row);
    const TGridColumnItem &column = Column(col);
    if (state.testFlag(gdFixed)) {
        brush.SetColor(row == FooterRow() ? FloatingFooter().Color : fAppearance.FixedColor);
        font.Assign(fAppearance.FixedFont);
    } else {
        font.Assign(column.UseFont ? column.Font : Font());
        TColor back = Color();
        if (fAppearance.Bands.Active && column.ShowBands) {
            // Bands count from the first data row, so that row has the primary colour however many
            // fixed rows there are. They count row numbers, so hiding a row does not shift the
            // colours of the others.
            const int n = row - FirstDataRow();
            back = n % 2 == 0 ? fAppearance.Bands.PrimaryColor : fAppearance.Bands.SecondaryColor;
        }
        if (column.Color != clNone)
            back = column.Color;
        brush.SetColor(back);
    }
    if (props.BrushColor != clNone)
        brush.SetColor(props.BrushColor);
    if (props.FontColor != clNone)
        font.SetColor(props.FontColor);
    if (props.FontStyle)
        font.SetStyle(props.FontStyle);
    // When the active cell has colours of its own the selection leaves it out, and the block below
    // sets them.
    if (state.testFlag(gdSelected) && fAppearance.ShowSelection &&
        !(state.testFlag(gdFocused) && fAppearance.ActiveCellShow)) {
        brush.SetColor(fAppearance.SelectionColor);
        font.SetColor(fAppearance.SelectionTextColor);
    }
    if (state.testFlag(gdFocused) && fAppearance.ActiveCellShow) {
        brush.SetColor(fAppearance.ActiveCellColor);
        font.SetColor(fAppearance.ActiveCellFontColor);
    }
    if (!IsEnabledChain())
        font.SetColor(fAppearance.DisabledFontColor);
}

void TAdvStringGrid::GetCellBorder(int col, int row, TPen &pen, TCellBorders &borders)
{
    const TGridColumnItem &column = Column(col);
    borders = column.Borders;
    pen.SetColor(column.BorderColor);
    // A width of 0 or less is raised to 1 for the pen.
    pen.SetWidth(std::max(1, column.BorderWidth));
}

TRect TAdvStringGrid::CheckBoxRect(const TRect &cell) const
{
    // The size is kept in units of 96 dots per inch and scaled to the current density: 16 becomes
    // 24 at 144.
    const int size = MulDiv(fAppearance.ControlLook.CheckSize, CurrentPPI(), 96);
    const int x = cell.Left + (cell.Width() - size) / 2;
    const int y = cell.Top + (cell.Height() - size) / 2;
    return {x, y, x + size, y + size};
}

void TAdvStringGrid::DrawCheck(TCanvas &canvas, const TRect &box, bool state)
{
    const TControlLook &look = fAppearance.ControlLook;
    const TBitmap &glyph = state ? look.CheckedGlyph : look.UnCheckedGlyph;
    // The glyph style needs a bitmap for this state. When that one is empty, the drawn box below
    // is used instead.
    if (look.ControlStyle == csGlyph && glyph.Width() > 0) {
        canvas.Draw(box.Left + (box.Width() - glyph.Width()) / 2, box.Top + (box.Height() - glyph.Height()) / 2,
                    glyph);
        return;
    }
    Fill(canvas, box, clWindow);
    canvas.Brush().SetColor(clWindowText);
    canvas.FrameRect(box);
    if (state) {
        canvas.Pen().SetColor(clWindowText);
        canvas.Pen().SetWidth(2);
        // The tick goes down to the middle and up to the right. In a box of 20 by 20 at the origin
        // its points are (4,10), (8,15) and (16,5).
        const TPoint tick[] = {{box.Left + box.Width() / 5, box.Top + box.Height() / 2},
                               {box.Left + box.Width() * 2 / 5, box.Top + box.Height() * 3 / 4},
                               {box.Right - box.Width() / 5, box.Top + box.Height() / 4}};
        canvas.Polyline(tick);
        // The pen is shared by what is drawn next, so the width goes back to 1.
        canvas.Pen().SetWidth(1);
    }
}

// Gives the place of the cell's button, or an empty rectangle when the cell has none. Mouse
// handling calls it too, so the place where a button is drawn and the place where it reacts come
// from the same sums.
TRect TAdvStringGrid::ButtonRect(int col, int row, const TRect &cell) const
{
    const std::optional<TCellButton> b = CellButton(col, row);
    if (!b)
        return {};
    // A full alignment takes the whole side. Otherwise the scaled size is cut to the cell, so a
    // large button does not reach into the next cell.
    const int w = b->HAlign == TButtonHAlign::Full ? cell.Width() : std::min(cell.Width(), MulDiv(b->Width, CurrentPPI(), 96));
    const int h = b->VAlign == TButtonVAlign::Full ? cell.Height() : std::min(cell.Height(), MulDiv(b->Height, CurrentPPI(), 96));
    int x = cell.Left, y = cell.Top;
    switch (b->HAlign) {
    // Buttons at an edge keep one pixel of distance from it.
    case TButtonHAlign::Left: x = cell.Left + 1; break;
    case TButtonHAlign::Center: x = cell.Left + (cell.Width() - w) / 2; break;
    case TButtonHAlign::Right: x = cell.Right - w - 1; break;
    case TButtonHAlign::Full: x = cell.Left; break;
    }
    switch (b->VAlign) {
    case TButtonVAlign::Top: y = cell.Top + 1; break;
    case TButtonVAlign::Center: y = cell.Top + (cell.Height() - h) / 2; break;
    case TButtonVAlign::Bottom: y = cell.Bottom - h - 1; break;
    case TButtonVAlign::Full: y = cell.Top; break;
    }
    return {x, y, x + w, y + h};
}

void TAdvStringGrid::DrawCellButton(TCanvas &canvas, int col, int row, TRect rect, const QString &caption,
                                    TCellButtonState state)
{
    Fill(canvas, rect, state == cbsDown ? clBtnShadow : clBtnFace);
    // FrameRect draws with the brush and not with the pen, so the frame colour is set on the
    // brush.
    canvas.Brush().SetColor(state == cbsHot ? clHighlight : clBtnShadow);
    canvas.FrameRect(rect);
    // A clear brush keeps the caption from painting a background over the button face.
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(state == cbsDisabled ? clGrayText : clBtnText);
    TRect text = rect;
    canvas.TextRect(text, caption, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

// Draws a cell's text on one line. Without a match for the highlight text a single call does it;
// otherwise the line is cut into plain and highlighted pieces that are placed one by one.
void TAdvStringGrid::DrawHighlightedText(TCanvas &canvas, const TRect &rect, const QString &text, TAlignment alignment)
{
    const unsigned align = alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    const unsigned vert = fAppearance.VerticalCenter ? DT_VCENTER : DT_TOP;
    canvas.Brush().SetStyle(bsClear);
    TRect r = rect;
    const QString needle = HilightText();
    const Qt::CaseSensitivity cs = HilightCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (needle.isEmpty() || !text.contains(needle, cs)) {
        canvas.TextRect(r, text, DT_SINGLELINE | DT_NOPREFIX | align | vert);
        return;
    }
    // the text on one line with each occurrence on the highlight colours
    const int width = canvas.TextWidth(text);
    const int height = canvas.TextHeight(text);
    // The pieces are placed by coordinates, so the alignment that the text flags gave above has to
    // be worked out here by hand.
    int x = rect.Left;
    if (align == DT_RIGHT)
        x = rect.Right - width;
    else if (align == DT_CENTER)
        x = rect.Left + (rect.Width() - width) / 2;
    const int y = vert == DT_VCENTER ? rect.Top + (rect.Height() - height) / 2 : rect.Top;
    const TColor normal = canvas.Font().Color();
    int from = 0;
    // For "banana" with "an" highlighted, the loop draws "b", then "an" from 1, "an" from 3, and
    // the plain rest "a" from 5. Each piece starts at the measured width of all the text before
    // it.
    while (from < text.size()) {
        const int at = int(text.indexOf(needle, from, cs));
        const int end = at < 0 ? int(text.size()) : at;
        if (end > from) {
            canvas.Brush().SetStyle(bsClear);
            canvas.Font().SetColor(normal);
            canvas.TextRect(rect, x + canvas.TextWidth(text.left(from)), y, text.mid(from, end - from));
        }
        // No further match: the rest was just drawn as plain text.
        if (at < 0)
            break;
        const QString hit = text.mid(at, needle.size());
        const int hx = x + canvas.TextWidth(text.left(at));
        TRect back{hx, y, hx + canvas.TextWidth(hit), y + height};
        // The fill is cut to the cell by hand, or a match in a long text would colour the
        // neighbouring cell.
        back = back.Intersected(rect);
        Fill(canvas, back, fAppearance.HighlightColor);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(fAppearance.HighlightTextColor);
        canvas.TextRect(rect, hx, y, hit);
        // The search goes on behind the match, so matches do not overlap. The needle is not empty
        // here, which means each round moves forward and the loop ends.
        from = at + int(needle.size());
    }
    canvas.Font().SetColor(normal);
}

// Draws one cell in layers: background, content, comment mark, grid lines, column borders and
// focus marks. Later layers cover earlier ones, so borders hide the grid line on the same edge.
void TAdvStringGrid::DrawCell(TCanvas &canvas, int col, int row, TRect rect, TGridDrawState state)
{
    GetCellColor(col, row, state, canvas.Brush(), canvas.Font());
    // Text drawing leaves the shared brush clear, so the style is set again before the background
    // is filled.
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(rect);

    const bool fixed = state.testFlag(gdFixed);
    const TGridColumnItem &column = Column(col);
    TRect content = rect;
    // The last pixel on the right and at the bottom is kept free for the grid lines.
    content.Right -= 1;
    content.Bottom -= 1;

    bool check = false;
    if (!fixed && column.EditorType == edDataCheckBox) {
        // This editor type takes its state from the cell text: the box is ticked when the text
        // equals CheckTrue. The other boxes take it from GetCheckBoxState.
        DrawCheck(canvas, CheckBoxRect(content), Cells(col, row) == column.CheckTrue);
    } else if (GetCheckBoxState(col, row, check)) {
        const QString text = Cells(col, row);
        if (text.isEmpty()) {
            DrawCheck(canvas, CheckBoxRect(content), check);
        } else {
            const int size = MulDiv(fAppearance.ControlLook.CheckSize, CurrentPPI(), 96);
            // A box beside text sits 2 pixels from the left edge and the text starts 4 pixels
            // after it. With a box of 16 in a cell at 0, the box covers 2 to 18 and the text
            // starts at 22.
            TRect box{content.Left + 2, content.Top + (content.Height() - size) / 2, content.Left + 2 + size, 0};
            box.Bottom = box.Top + size;
            DrawCheck(canvas, box, check);
            TRect t = content;
            t.Left = box.Right + 4;
            DrawHighlightedText(canvas, t, text, column.Alignment);
        }
    } else {
        TRect t = content;
        t.Left += 2;
        t.Right -= 2;
        const std::optional<TCellButton> button = CellButton(col, row);
        TRect buttonRect;
        if (button) {
            buttonRect = ButtonRect(col, row, content);
            // A button at the left or right takes its width from the text area, so the text does
            // not run beneath it.
            if (button->HAlign == TButtonHAlign::Right)
                t.Right = buttonRect.Left - 1;
            else if (button->HAlign == TButtonHAlign::Left)
                t.Left = buttonRect.Right + 2;
        }
        // A centred or full button takes the place of the text, which is then not drawn.
        if (!button || (button->HAlign != TButtonHAlign::Full && button->HAlign != TButtonHAlign::Center))
            DrawHighlightedText(canvas, t, Cells(col, row), fixed ? taLeftJustify : column.Alignment);
        if (button) {
            TCellButtonState bs = cbsNormal;
            // Disabled wins over pressed and pressed over hot, so a pressed button does not turn
            // to the hot look while the pointer is on it.
            if (!button->Enabled || !IsEnabledChain())
                bs = cbsDisabled;
            else if (fDownButton.X == col && fDownButton.Y == row)
                bs = cbsDown;
            else if (fHotButton.X == col && fHotButton.Y == row)
                bs = cbsHot;
            DrawCellButton(canvas, col, row, buttonRect, button->Caption, bs);
        }
    }

    // A small triangle in the upper right corner marks a cell with a comment.
    if (HasComment(col, row)) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(fAppearance.CommentColor);
        canvas.Pen().SetColor(fAppearance.CommentColor);
        const TPoint corner[] = {{rect.Right - 7, rect.Top}, {rect.Right - 1, rect.Top}, {rect.Right - 1, rect.Top + 6}};
        canvas.Polygon(corner);
    }

    // grid lines on the right and bottom edges
    const bool vert = fixed ? fOptions.testFlag(goFixedVertLine) : fOptions.testFlag(goVertLine);
    const bool horz = fixed ? fOptions.testFlag(goFixedHorzLine) : fOptions.testFlag(goHorzLine);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(fixed ? fAppearance.FixedGridLineColor : fAppearance.GridLineColor);
    // The lines lie on the last pixel inside the rectangle, so each cell draws its own right and
    // bottom line and needs no neighbour to be repainted.
    if (vert)
        Line(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
    if (horz)
        Line(canvas, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
    TCellBorders borders;
    // The call changes the pen's colour and width, so it has to come after the grid lines.
    GetCellBorder(col, row, canvas.Pen(), borders);
    if (borders) {
        if (borders.testFlag(cbLeft))
            Line(canvas, rect.Left, rect.Top, rect.Left, rect.Bottom);
        if (borders.testFlag(cbTop))
            Line(canvas, rect.Left, rect.Top, rect.Right, rect.Top);
        if (borders.testFlag(cbRight))
            Line(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
        if (borders.testFlag(cbBottom))
            Line(canvas, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
    }
    canvas.Pen().SetWidth(1);

    // The focus rectangle shows only while the grid itself has the focus and no editor lies over
    // the cell.
    if (state.testFlag(gdFocused) && Focused() && fAppearance.ShowFocusRect && !EditMode())
        canvas.DrawFocusRect(TRect{rect.Left + 1, rect.Top + 1, rect.Right - 2, rect.Bottom - 2});
    if (state.testFlag(gdFocused) && fAppearance.SelectionRectangle) {
        canvas.Brush().SetColor(fAppearance.SelectionRectangleColor);
        canvas.FrameRect(TRect{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
    }
}

// --- editing

void TAdvStringGrid::GetCellEditor(int col, int row, TEditorType &editor)
{
    if (OnGetEditorType)
        OnGetEditorType(this, col, row, editor);
}

// Starts from the column's type and lets the handler change it for the single cell. Code that
// needs a cell's editor type should ask here and not the column.
TEditorType TAdvStringGrid::EditorTypeOf(int col, int row)
{
    TEditorType t = Column(col).EditorType;
    GetCellEditor(col, row, t);
    return t;
}

// Decides whether a cell may be edited. The fixed rules come first and cannot be overruled;
// OnCanEditCell is asked last, so it can refuse a cell or allow one whose editor type is edNone.
bool TAdvStringGrid::IsEditableCell(int col, int row)
{
    if (!ValidCell(col, row) || IsFixedCell(col, row) || !fOptions.testFlag(goEditing))
        return false;
    if (IsHiddenColumn(col) || IsHiddenRow(row) || Column(col).ReadOnly || ReadOnly(col, row))
        return false;
    // In a merged area only the base cell can be edited, as the others do not show their own text.
    const TPoint b = BaseCell(col, row);
    if (b.X != col || b.Y != row)
        return false;
    bool can = EditorTypeOf(col, row) != edNone;
    if (OnCanEditCell)
        OnCanEditCell(this, col, row, can);
    return can;
}

// Judges one typed character against the text already there. It filters keys and does not check
// that the whole text is a number.
bool TAdvStringGrid::EditorAccepts(TEditorType type, QChar key, const QString &current) const
{
    const QChar dec = rtl::FormatSettings().DecimalSeparator;
    switch (type) {
    case edNumeric:
    case edNumericEditBtn: return key.isDigit() || key == u'-' || key == u'+';
    case edPositiveNumeric: return key.isDigit();
    case edFloat:
    case edFloatEditBtn:
        // A point is taken as well as the local decimal separator, as long as the text has no
        // separator yet. With a comma as separator, "1,5" refuses both a second comma and a point.
        return key.isDigit() || key == u'-' || key == u'+' || ((key == dec || key == u'.') && !current.contains(dec));
    case edPositiveFloat: return key.isDigit() || ((key == dec || key == u'.') && !current.contains(dec));
    default: return true;
    }
}

TEdit *TAdvStringGrid::InplaceEditor() const
{
    // Null outside edit mode and also while the combo is in use, so callers have to test the
    // result.
    return EditMode() ? dynamic_cast<TEdit *>(fEditor) : nullptr;
}

TComboBox *TAdvStringGrid::ComboEditor() const
{
    return EditMode() ? dynamic_cast<TComboBox *>(fEditor) : nullptr;
}

void TAdvStringGrid::PlaceEditor()
{
    if (!fEditor)
        return;
    TRect r = CellRect(fEditCol, fEditRow);
    // A cell scrolled out of view has an empty rectangle. The control is hidden then, or it would
    // float over another cell.
    if (r.IsEmpty()) {
        fEditor->SetVisible(false);
        return;
    }
    // Leaves the grid lines on the right and bottom visible beside the editor.
    r.Right -= 1;
    r.Bottom -= 1;
    fEditor->SetBoundsRect(r);
    fEditor->SetVisible(true);
}

// Starts editing the current cell. The editor control is kept between edits and reused while the
// next cell needs the same kind; otherwise it is deleted and made anew.
void TAdvStringGrid::ShowInplaceEdit()
{
    const int col = Col(), row = Row();
    if (EditMode() || !IsEditableCell(col, row))
        return;
    const TEditorType type = EditorTypeOf(col, row);
    if (type == edDataCheckBox || HasCheckBox(col, row))
        return; // toggled, not typed into
    // Scrolling comes first, because the editor is placed by the cell's rectangle, which is empty
    // for a cell out of view.
    ScrollInView(col, row);
    // The static casts further down are valid only because of this test: after it, fEditor is
    // either null or of the kind that the type needs.
    if (fEditor && IsComboEditor(type) != (dynamic_cast<TInplaceCombo *>(fEditor) != nullptr)) {
        delete fEditor;
        fEditor = nullptr;
    }
    // The cell and the flag are set before the control is filled, since PlaceEditor and the
    // combo's drop-down handler read them.
    fEditCol = col;
    fEditRow = row;
    fEditorVisible = true;
    if (IsComboEditor(type)) {
        auto *combo = static_cast<TInplaceCombo *>(fEditor ? fEditor : (fEditor = new TInplaceCombo(this)));
        combo->SetStyle(type == edComboList ? csDropDownList : csDropDown);
        combo->Items()->Clear();
        for (const QString &item : Column(col).ComboItems)
            combo->Items()->Add(item);
        // A text that is not in the list gives index -1, which selects no item.
        combo->SetItemIndex(int(Column(col).ComboItems.indexOf(Cells(col, row))));
        // The free-text combo shows the cell's text even when the list does not contain it.
        if (type == edComboEdit)
            combo->SetComboText(Cells(col, row));
        combo->SetFont(Font());
        PlaceEditor();
        if (CanFocus())
            combo->SetFocus();
    } else {
        auto *edit = static_cast<TInplaceEdit *>(fEditor ? fEditor : (fEditor = new TInplaceEdit(this)));
        edit->Type = type;
        edit->SetCharCase(type == edUpperCase ? ecUpperCase : type == edLowerCase ? ecLowerCase : ecNormal);
        edit->SetFont(Column(col).UseFont ? Column(col).Font : Font());
        edit->SetText(Cells(col, row));
        edit->SelectAll();
        PlaceEditor();
        if (CanFocus())
            edit->SetFocus();
    }
    InvalidateCell(col, row);
}

// Ends the edit and stores the text: case conversion, validation, hiding, storing, then the
// notices. A rejected value is dropped and the cell keeps its old text, but the editor closes and
// OnEditCellDone runs all the same.
void TAdvStringGrid::HideInplaceEdit()
{
    // A handler below may open a box or move the focus, which makes the editor exit and call this
    // again. The flag turns that second call away, so the value is stored once.
    if (!EditMode() || fInEditorChange)
        return;
    fInEditorChange = true;
    // The cell is copied, because a handler could start another edit and change the fields.
    const int col = fEditCol, row = fEditRow;
    QString value = fEditor->Text();
    if (auto *combo = dynamic_cast<TComboBox *>(fEditor))
        value = combo->Text();
    value = ApplyEditorCase(EditorTypeOf(col, row), value);
    bool valid = true;
    if (OnCellValidate)
        OnCellValidate(this, col, row, value, valid);
    // Cleared before the control is hidden, so that its exit handler does not take the hiding for
    // a loss of focus.
    fEditorVisible = false;
    // Asked before hiding, because a hidden control no longer has the focus. The grid takes the
    // focus back only if the editor had it; a click on another control keeps it there.
    const bool hadFocus = fEditor->IsWindowed() && static_cast<TWinControl *>(fEditor)->Focused();
    fEditor->SetVisible(false);
    // An unchanged text is not written, so opening and closing an editor does not mark the grid as
    // modified. The cell is tested again, since validation could have removed rows.
    if (valid && ValidCell(col, row) && value != Cells(col, row)) {
        SetCells(col, row, value);
        SetModified(true);
        CellsChanged(TRect{col, row, col, row});
    }
    if (OnEditCellDone)
        OnEditCellDone(this, col, row);
    if (hadFocus && CanFocus())
        SetFocus();
    fInEditorChange = false;
    InvalidateCell(col, row);
}

// Drops the text: no validation, no store and no OnEditCellDone. The focus goes back to the grid
// as in HideInplaceEdit.
void TAdvStringGrid::CancelInplaceEdit()
{
    if (!EditMode())
        return;
    fEditorVisible = false;
    const bool hadFocus = fEditor->IsWindowed() && static_cast<TWinControl *>(fEditor)->Focused();
    fEditor->SetVisible(false);
    if (hadFocus && CanFocus())
        SetFocus();
    InvalidateCell(fEditCol, fEditRow);
}

void TAdvStringGrid::ComboDropDown(int col, int row)
{
    if (OnComboDropDown)
        OnComboDropDown(this, col, row);
}

// Writes tab-separated lines into the cells from the current one on and returns whether a cell
// changed. Changes are gathered into one update and one notice for the whole block.
bool TAdvStringGrid::PasteText(const QString &text)
{
    if (text.isEmpty() || !ValidCell(Col(), Row()))
        return false;
    // The text "a\tb\r\nc\td\r\n" splits into three lines, of which the last is empty because of
    // the final line break. It is removed, or the paste would clear the cell below the block.
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const int col0 = Col(), row0 = Row();
    int lastRow = row0, lastCol = col0;
    bool changed = false;
    BeginUpdate();
    for (int i = 0; i < lines.size(); ++i) {
        const int row = row0 + i;
        // Lines past the last data row are dropped unless growing is allowed. If it is, one row is
        // added for each such line, directly behind the data and before the footers.
        if (row > LastDataRow()) {
            if (!fAllowClipboardRowGrow)
                break;
            InsertRows(LastDataRow() + 1, 1);
            DoAddRowOnPaste(row);
        }
        const QStringList values = lines[i].split(u'\t');
        for (int j = 0; j < values.size(); ++j) {
            const int col = col0 + j;
            if (col >= ColCount())
                break;
            // A cell that cannot be written still uses up its value, so the values after it stay
            // in their own columns.
            if (Column(col).ReadOnly || ReadOnly(col, row) || IsFixedCell(col, row))
                continue;
            if (Cells(col, row) != values[j]) {
                SetCells(col, row, values[j]);
                changed = true;
            }
            lastCol = std::max(lastCol, col);
        }
        lastRow = row;
    }
    EndUpdate();
    if (changed) {
        SetModified(true);
        CellsChanged(TRect{col0, row0, lastCol, lastRow});
    }
    return changed;
}

bool TAdvStringGrid::PasteFromClipboard()
{
    return PasteText(Clipboard().AsText());
}

// Copies the selected rows in the form that PasteText reads. Rows in the range that are not
// selected are left out, so with rows 2 and 4 selected out of 2 to 4 the text has two lines.
void TAdvStringGrid::CopyToClipboard()
{
    const TGridRect s = Selection();
    QStringList lines;
    for (int r = s.Top; r <= s.Bottom; ++r) {
        if (!RowSelect(r))
            continue;
        QStringList values;
        for (int c = s.Left; c <= s.Right; ++c)
            values << Cells(c, r);
        lines << values.join(u'\t');
    }
    Clipboard().SetAsText(lines.join(QStringLiteral("\r\n")));
}

void TAdvStringGrid::DoAddRowOnPaste(int row)
{
    if (OnAddRowOnPaste)
        OnAddRowOnPaste(this, Col(), row);
}

// --- notifications

void TAdvStringGrid::RowChanged(int oldRow, int newRow)
{
    if (OnRowChanged)
        OnRowChanged(this, oldRow, newRow);
}

void TAdvStringGrid::CellsChanged(const TRect &range)
{
    if (OnCellsChanged)
        OnCellsChanged(this, range);
}

void TAdvStringGrid::SelectionChanged()
{
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TAdvStringGrid::DoButtonClick(int col, int row)
{
    if (OnButtonClick)
        OnButtonClick(this, col, row);
}

void TAdvStringGrid::SelectFirstRow()
{
    // Keeps the current column but moves it out of the fixed ones. Without data rows the current
    // cell stays where it is.
    if (DataRowCount() > 0)
        FocusCell(std::max(Col(), FixedCols()), FirstDataRow());
}

void TAdvStringGrid::RowMoved(int fromRow, int toRow)
{
    if (OnRowMoved)
        OnRowMoved(this, fromRow, toRow);
}

// Moves a data row by the rules for the user: the option must be on and both places must be
// different data rows. OnRowMoved runs only after a real move.
bool TAdvStringGrid::MoveRowChecked(int from, int to)
{
    if (!fOptions.testFlag(goRowMoving) || !IsDataRow(from) || !IsDataRow(to) || from == to)
        return false;
    MoveRow(from, to);
    RowMoved(from, to);
    return true;
}

void TAdvStringGrid::Loaded()
{
    TCustomControl::Loaded();
    // Comes after the base call, when the stored properties have been read and the rows exist.
    SelectFirstRow();
}

void TAdvStringGrid::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomControl::ChangeScale(m, d, isDpiChange);
    // The base class has scaled its own part by now. Equal numbers change nothing, and a zero
    // divisor would make the ratio meaningless.
    if (m == d || d == 0)
        return;
    // The many size changes are gathered into one update. At 144 to 96 a row of 20 becomes 30.
    BeginUpdate();
    const int defaultHeight = MulDiv(DefaultRowHeight(), m, d);
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeights(r, MulDiv(RowHeights(r), m, d));
    for (int c = 0; c < ColCount(); ++c)
        SetColWidths(c, MulDiv(ColWidths(c), m, d));
    // the default only, so that rows keep the heights just scaled
    const std::vector<int> keep = [&] {
        std::vector<int> h;
        for (int r = 0; r < RowCount(); ++r)
            h.push_back(RowHeights(r));
        return h;
    }();
    SetDefaultRowHeight(defaultHeight);
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeights(r, keep[size_t(r)]);
    fAppearance.FixedFont.SetHeight(MulDiv(fAppearance.FixedFont.Height(), m, d));
    EndUpdate();
}

// --- input

TCursor TAdvStringGrid::GetCellCursor(int col, int row, TPoint p)
{
    return crDefault;
}

// Gives the next shown data row in the direction of the step, or the starting row when there is
// none. With row 3 hidden, a step of 1 from row 2 gives 4; from the last row it gives that row
// again.
int TAdvStringGrid::NextVisibleRow(int row, int step) const
{
    int r = row + step;
    while (r >= FirstDataRow() && r <= LastDataRow() && IsHiddenRow(r))
        r += step > 0 ? 1 : -1;
    if (r < FirstDataRow() || r > LastDataRow())
        return row;
    return r;
}

int TAdvStringGrid::NextVisibleCol(int col, int step) const
{
    int c = col + step;
    while (c >= FixedCols() && c < ColCount() && IsHiddenColumn(c))
        c += step > 0 ? 1 : -1;
    if (c < FixedCols() || c >= ColCount())
        return col;
    return c;
}

// Moves the current cell for keys and clicks, extends the selection when Shift is held, scrolls
// and reports a changed row.
void TAdvStringGrid::MoveCurrent(int col, int row, TShiftState shift)
{
    const int oldRow = Row();
    if (!ValidCell(col, row))
        return;
    const int anchor = fAnchorRow;
    if (shift.testFlag(ssShift) && fOptions.testFlag(goRangeSelect) && anchor >= FirstDataRow()) {
        // Goes past the grid's own FocusCell, which would make the new row the anchor. With the
        // anchor at 3, a move to 6 selects rows 3 to 6, and a later one to 1 selects 1 to 3.
        TGridModel::FocusCell(col, row);
        fAnchorRow = anchor;
        SetSelection({std::min(col, Selection().Left), std::min(anchor, row), std::max(col, Selection().Right),
                      std::max(anchor, row)});
    } else {
        FocusCell(col, row);
    }
    ScrollInView(col, row);
    if (oldRow != row)
        RowChanged(oldRow, row);
}

// Handles the keys while no editor has the focus, and also those that the in-place edit passes on.
// A handled key is set to 0 at the end; the early returns leave it for others.
void TAdvStringGrid::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The base class or a handler has used up the key.
    if (key == 0)
        return;
    const int col = Col(), row = Row();
    const bool ctrl = shift.testFlag(ssCtrl);
    switch (key) {
    case VK_UP: MoveCurrent(col, NextVisibleRow(row, -1), shift); break;
    case VK_DOWN: MoveCurrent(col, NextVisibleRow(row, 1), shift); break;
    case VK_LEFT: MoveCurrent(NextVisibleCol(col, -1), row, shift); break;
    case VK_RIGHT: MoveCurrent(NextVisibleCol(col, 1), row, shift); break;
    case VK_TAB:
        // Without the option Tab stays unhandled here and does not move the current cell.
        if (!fOptions.testFlag(goTabs))
            return;
        MoveCurrent(NextVisibleCol(col, shift.testFlag(ssShift) ? -1 : 1), row, {});
        break;
    case VK_NEXT: MoveCurrent(col, std::min(LastDataRow(), row + VisibleRowCount()), shift); break;
    case VK_PRIOR: MoveCurrent(col, std::max(FirstDataRow(), row - VisibleRowCount()), shift); break;
    case VK_HOME:
        if (ctrl)
            MoveCurrent(col, FirstDataRow(), shift);
        else
            MoveCurrent(NextVisibleCol(FixedCols() - 1, 1), row, shift);
        break;
    case VK_END:
        if (ctrl)
            MoveCurrent(col, LastDataRow(), shift);
        else
            MoveCurrent(NextVisibleCol(ColCount(), -1), row, shift);
        break;
    case VK_F2:
    case VK_RETURN: ShowInplaceEdit(); break;
    case VK_SPACE: {
        bool state;
        if (!IsFixedCell(col, row) && GetCheckBoxState(col, row, state) && !Column(col).ReadOnly &&
            !ReadOnly(col, row)) {
            ToggleCheckBox(col, row);
            SetModified(true);
            // The state is read again after the toggle, so the handler gets the new value and not
            // the old one.
            GetCheckBoxState(col, row, state);
            if (OnCheckBoxClick)
                OnCheckBoxClick(this, col, row, state);
            CellsChanged(TRect{col, row, col, row});
        } else {
            return;
        }
        break;
    }
    case 'V':
        if (!ctrl)
            return;
        PasteFromClipboard();
        break;
    case 'C':
        if (!ctrl)
            return;
        CopyToClipboard();
        break;
    default: return;
    }
    key = 0;
}

void TAdvStringGrid::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull() || key.unicode() < 32 || EditMode())
        return;
    // A cell that cannot be edited leaves the character unhandled.
    if (!IsEditableCell(Col(), Row()))
        return;
    const TEditorType type = EditorTypeOf(Col(), Row());
    if (type == edDataCheckBox || HasCheckBox(Col(), Row()) || IsComboEditor(type) || key == u' ')
        return;
    // The typed character replaces the cell's text, so it is judged against an empty text: a
    // decimal separator is accepted even if the cell already holds one.
    if (!EditorAccepts(type, key, QString()))
        return;
    // typing starts the editor with that character
    ShowInplaceEdit();
    if (auto *edit = InplaceEditor()) {
        edit->SetText(QString(key));
        // Setting the text does not leave the caret where typing should go on, so it is put behind
        // the first character.
        edit->SetSelStart(1);
    }
    key = QChar();
}

// Turns a click into an action, tried in this order: button, Ctrl selection, Shift selection,
// plain move with a possible toggle of the box. Each of the first three returns, so a click does
// one of them.
void TAdvStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Taking the focus makes an open editor exit, which commits its text before the click is
    // handled.
    if (CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    int col, row;
    if (!MouseToCell(x, y, col, row))
        return;
    // From here on a merged area is handled as its base cell, which holds its text, button and
    // box.
    const TPoint base = BaseCell(col, row);
    col = base.X;
    row = base.Y;
    if (IsFixedCell(col, row))
        return;
    // Ends an edit that is still open, before the rectangle below is measured, since storing the
    // text may change the layout.
    if (EditMode())
        HideInplaceEdit();
    const TRect cell = CellRect(col, row);
    if (HasButton(col, row) && ButtonRect(col, row, cell).Contains({x, y}) && CellButton(col, row)->Enabled) {
        // Only marks the button as pressed. The click itself comes in MouseUp, and the capture
        // makes sure that the release arrives even outside the grid.
        fDownButton = {col, row};
        InvalidateCell(col, row);
        SetMouseCapture(true);
        return;
    }
    const int oldRow = Row();
    if (fDisjunctRowSelect && shift.testFlag(ssCtrl)) {
        const int keepAnchor = row;
        TGridModel::FocusCell(col, row); // the focus moves, the other rows stay selected
        // The row that was current stays in the selection beside the clicked one.
        SetRowSelect(oldRow, true);
        fAnchorRow = keepAnchor;
        if (oldRow != row)
            RowChanged(oldRow, row);
        return;
    }
    if (shift.testFlag(ssShift) && (fOptions.testFlag(goRangeSelect) || fDisjunctRowSelect)) {
        MoveCurrent(col, row, TShiftState(ssShift));
        return;
    }
    MoveCurrent(col, row, {});
    bool state;
    if (GetCheckBoxState(col, row, state) && !Column(col).ReadOnly && !ReadOnly(col, row)) {
        // a click on the box (or anywhere in a box-only cell) toggles it
        const bool boxOnly = Cells(col, row).isEmpty() || Column(col).EditorType == edDataCheckBox;
        const int size = MulDiv(fAppearance.ControlLook.CheckSize, CurrentPPI(), 96);
        // A cell without text has its box in the middle. With text the sensitive area is a strip
        // at the left edge, as wide as the box and as high as the cell.
        const TRect box = boxOnly ? CheckBoxRect(cell) : TRect{cell.Left + 2, cell.Top, cell.Left + 2 + size, cell.Bottom};
        if (box.Contains({x, y})) {
            ToggleCheckBox(col, row);
            SetModified(true);
            GetCheckBoxState(col, row, state);
            if (OnCheckBoxClick)
                OnCheckBoxClick(this, col, row, state);
            CellsChanged(TRect{col, row, col, row});
        }
    }
}

// Keeps track of the button under the pointer and of the cursor. Without a cell the cursor is the
// default one.
void TAdvStringGrid::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    int col, row;
    TPoint hot{-1, -1};
    TCursor cursor = crDefault;
    if (MouseToCell(x, y, col, row)) {
        const TPoint b = BaseCell(col, row);
        if (HasButton(b.X, b.Y) && ButtonRect(b.X, b.Y, CellRect(b.X, b.Y)).Contains({x, y}))
            hot = b;
        cursor = GetCellCursor(b.X, b.Y, {x, y});
    }
    if (Cursor() != cursor)
        SetCursor(cursor);
    // Only a change repaints, and then both the old and the new button. The value -1 for no button
    // has an empty rectangle, so InvalidateCell does nothing for it.
    if (hot.X != fHotButton.X || hot.Y != fHotButton.Y) {
        InvalidateCell(fHotButton.X, fHotButton.Y);
        fHotButton = hot;
        InvalidateCell(hot.X, hot.Y);
    }
}

void TAdvStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || fDownButton.X < 0)
        return;
    const TPoint down = fDownButton;
    // Cleared before the click is reported, so a handler that repaints the grid sees the button
    // released.
    fDownButton = {-1, -1};
    SetMouseCapture(false);
    InvalidateCell(down.X, down.Y);
    int col, row;
    // It counts as a click only when the pointer is still on the button that was pressed. Moving
    // away before the release calls it off.
    if (MouseToCell(x, y, col, row) && BaseCell(col, row).X == down.X && BaseCell(col, row).Y == down.Y &&
        ButtonRect(down.X, down.Y, CellRect(down.X, down.Y)).Contains({x, y}))
        DoButtonClick(down.X, down.Y);
}

void TAdvStringGrid::DblClick()
{
    TCustomControl::DblClick();
    ShowInplaceEdit();
}

bool TAdvStringGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // One wheel notch is 120 and scrolls three rows. Fine wheels send smaller steps, so the rest
    // is kept: 50 gives one row, uses up 40 and leaves 10 for the next message.
    fWheelRest += wheelDelta;
    const int rows = fWheelRest * 3 / 120;
    fWheelRest -= rows * 120 / 3;
    int top = fTopRow;
    // Steps over shown rows, so hidden ones do not use up part of the scroll. A positive delta
    // goes up.
    for (int i = 0; i < std::abs(rows); ++i)
        top = NextVisibleRow(top, rows > 0 ? -1 : 1);
    SetTopRow(top);
    if (EditMode())
        PlaceEditor();
    return true;
}

void TAdvStringGrid::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_GETDLGCODE:
        // Tells the dialog code which keys the grid wants for itself. Without goTabs, Tab is left
        // to it for moving between controls.
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (fOptions.testFlag(goTabs) ? LRESULT(DLGC_WANTTAB) : 0);
        return;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // Both bars share one path. The positions may go out of range, such as 0 or the row count,
        // because SetTopRow and SetLeftCol clamp them.
        const bool vert = message.Msg == WM_VSCROLL;
        const int pos = vert ? fTopRow : fLeftCol;
        const int page = vert ? VisibleRowCount() : VisibleColCount();
        int next = pos;
        switch (LOWORD(message.WParam)) {
        case SB_LINEUP: next = vert ? NextVisibleRow(pos, -1) : NextVisibleCol(pos, -1); break;
        case SB_LINEDOWN: next = vert ? NextVisibleRow(pos, 1) : NextVisibleCol(pos, 1); break;
        case SB_PAGEUP: next = pos - page; break;
        case SB_PAGEDOWN: next = pos + page; break;
        case SB_TOP: next = 0; break;
        case SB_BOTTOM: next = vert ? RowCount() : ColCount(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The scroll message carries only 16 bits of position, so the thumb is read from the
            // bar itself, which gives the full number.
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(Handle(), vert ? SB_VERT : SB_HORZ, info);
            next = info.nTrackPos;
            break;
        }
        default: break;
        }
        if (vert)
            SetTopRow(next);
        else
            SetLeftCol(next);
        // The editor has to follow its cell, or be hidden once the cell has left the view.
        if (EditMode())
            PlaceEditor();
        message.Result = 0;
        return;
    }
    case WM_SIZE:
        TCustomControl::Dispatch(message);
        // The new client size changes how many rows fit, the bars and the stretched column.
        UpdateScrollBars();
        return;
    case CM_HINTSHOW: {
        // The base class goes first, so OnGridHint starts from its hint text and has the last
        // word.
        TCustomControl::Dispatch(message);
        auto *info = reinterpret_cast<vcl::THintInfo *>(message.LParam);
        int col = -1, row = -1;
        if (info && OnGridHint && MouseToCell(info->CursorPos.X, info->CursorPos.Y, col, row)) {
            OnGridHint(this, col, row, info->HintStr);
            // Another cell gets its own hint.
            info->CursorRect = CellRect(col, row);
        }
        return;
    }
    case CM_ENTER:
    case CM_EXIT:
    case CM_FONTCHANGED:
        // The focus marks and the text depend on these states, so the grid is repainted; the
        // message then goes on to the base class.
        Invalidate();
        break;
    default: break;
    }
    TCustomControl::Dispatch(message);
}

} // namespace tms
