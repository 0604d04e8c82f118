#include "platform/tms/AdvGridModel.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tms {

// --- cell objects

TCellObject &TCellObject::operator=(TCellObject &&other) noexcept
{
    if (this != &other) {
        Reset();
        fPtr = std::exchange(other.fPtr, nullptr);
        fType = std::exchange(other.fType, nullptr);
        fDelete = std::exchange(other.fDelete, nullptr);
    }
    return *this;
}

void TCellObject::Reset()
{
    if (fPtr && fDelete)
        fDelete(fPtr);
    fPtr = nullptr;
    fType = nullptr;
    fDelete = nullptr;
}

// --- columns

TGridColumnItem::TGridColumnItem() = default;

void TGridColumnItem::Assign(const TGridColumnItem &o)
{
    Width = o.Width;
    EditorType = o.EditorType;
    ReadOnly = o.ReadOnly;
    CheckTrue = o.CheckTrue;
    CheckFalse = o.CheckFalse;
    EditMask = o.EditMask;
    Header = o.Header;
    ComboItems = o.ComboItems;
    Font.Assign(o.Font);
    HeaderFont.Assign(o.HeaderFont);
    UseFont = o.UseFont;
    Color = o.Color;
    Borders = o.Borders;
    BorderColor = o.BorderColor;
    BorderWidth = o.BorderWidth;
    ShowBands = o.ShowBands;
    Alignment = o.Alignment;
    ColumnCalc = o.ColumnCalc;
}

// --- storage. Most cells hold text only: everything else sits behind one pointer.

struct TGridModel::CellExtra {
    TCellObject object;
    TCellProperties props;
    std::optional<TCellComment> comment;
    std::optional<TCellButton> button;
    bool hasCheck = false;
    bool checkState = false;
    bool checkData = false;
    bool Empty() const
    {
        return !object && props == TCellProperties{} && !comment && !button && !hasCheck;
    }
};

struct TGridModel::Cell {
    QString text;
    std::unique_ptr<CellExtra> extra;
};

struct TGridModel::RowData {
    std::vector<Cell> cells;
    int height = 22;
    bool hidden = false;
    bool selected = false;
};

TGridModel::TGridModel()
{
    SetColCount(5);
    SetRowCount(5);
}

TGridModel::~TGridModel() = default;

int TGridModel::RowCount() const
{
    return int(fRows.size());
}

TGridModel::Cell *TGridModel::CellAt(int col, int row)
{
    return ValidCell(col, row) ? &fRows[size_t(row)].cells[size_t(col)] : nullptr;
}

const TGridModel::Cell *TGridModel::CellAt(int col, int row) const
{
    return ValidCell(col, row) ? &fRows[size_t(row)].cells[size_t(col)] : nullptr;
}

TGridModel::CellExtra &TGridModel::Extra(int col, int row)
{
    Cell &c = *CellAt(col, row);
    if (!c.extra)
        c.extra = std::make_unique<CellExtra>();
    return *c.extra;
}

void TGridModel::PruneExtra(Cell &cell)
{
    if (cell.extra && cell.extra->Empty())
        cell.extra.reset();
}

void TGridModel::Notify(const TGridChange &change)
{
    if (fUpdateCount > 0) {
        fPendingChange = true;
        return;
    }
    Changed(change);
}

void TGridModel::BeginUpdate()
{
    ++fUpdateCount;
}

void TGridModel::EndUpdate()
{
    if (fUpdateCount == 0)
        return;
    if (--fUpdateCount == 0 && fPendingChange) {
        fPendingChange = false;
        Changed({0, -1, true});
    }
}

// --- dimensions

void TGridModel::SetColCount(int count)
{
    count = std::max(0, count);
    if (count == ColCount())
        return;
    const int old = ColCount();
    if (count < old) {
        fMerges.erase(std::remove_if(fMerges.begin(), fMerges.end(),
                                     [&](const Merge &m) { return m.col + m.spanX > count; }),
                      fMerges.end());
    }
    fColumns.resize(size_t(count));
    for (int c = old; c < count; ++c)
        fColumns[size_t(c)].Width = fDefaultColWidth;
    fHiddenCols.resize(size_t(count), 0);
    for (RowData &r : fRows)
        r.cells.resize(size_t(count));
    ClampCurrent();
    Notify({0, -1, true});
}

void TGridModel::SetRowCount(int count)
{
    count = std::max(0, count);
    const int old = RowCount();
    if (count == old)
        return;
    if (count < old) {
        RemoveRows(count, old - count);
        return;
    }
    InsertRows(old, count - old);
}

void TGridModel::SetFixedRows(int count)
{
    fFixedRows = std::clamp(count, 0, std::max(0, RowCount()));
    ClampCurrent();
    Notify({0, -1, true});
}

void TGridModel::SetFixedCols(int count)
{
    fFixedCols = std::clamp(count, 0, std::max(0, ColCount()));
    ClampCurrent();
    Notify({0, -1, true});
}

void TGridModel::SetFixedFooters(int count)
{
    fFixedFooters = std::clamp(count, 0, std::max(0, RowCount() - fFixedRows));
    ClampCurrent();
    Notify({0, -1, true});
}

bool TGridModel::IsFixedCell(int col, int row) const
{
    return col < fFixedCols || row < fFixedRows || row >= RowCount() - fFixedFooters;
}

void TGridModel::SetDefaultRowHeight(int height)
{
    fDefaultRowHeight = std::max(0, height);
    for (RowData &r : fRows)
        r.height = fDefaultRowHeight;
    Notify({0, -1, true});
}

int TGridModel::RowHeights(int row) const
{
    return row >= 0 && row < RowCount() ? fRows[size_t(row)].height : 0;
}

void TGridModel::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    fRows[size_t(row)].height = std::max(0, height);
    Notify({0, -1, true});
}

void TGridModel::SetDefaultColWidth(int width)
{
    fDefaultColWidth = std::max(0, width);
    for (TGridColumnItem &c : fColumns)
        c.Width = fDefaultColWidth;
    Notify({0, -1, true});
}

int TGridModel::ColWidths(int col) const
{
    return col >= 0 && col < ColCount() ? fColumns[size_t(col)].Width : 0;
}

void TGridModel::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    fColumns[size_t(col)].Width = std::max(0, width);
    Notify({0, -1, true});
}

void TGridModel::ClampCurrent()
{
    // an empty grid keeps the cursor where it will be once it has cells
    if (RowCount() == 0 || ColCount() == 0)
        return;
    const int lastRow = std::max(0, RowCount() - 1);
    const int lastCol = std::max(0, ColCount() - 1);
    fRow = std::clamp(fRow, std::min(fFixedRows, lastRow), lastRow);
    fCol = std::clamp(fCol, std::min(fFixedCols, lastCol), lastCol);
    auto clampRect = [&](TGridRect &s) {
        s.Top = std::clamp(s.Top, 0, lastRow);
        s.Bottom = std::clamp(s.Bottom, s.Top, lastRow);
        s.Left = std::clamp(s.Left, 0, lastCol);
        s.Right = std::clamp(s.Right, s.Left, lastCol);
    };
    clampRect(fSelection);
}

// --- rows

bool TGridModel::InsertRows(int row, int count)
{
    if (row < 0 || row > RowCount() || count <= 0)
        return false;
    std::vector<RowData> added(static_cast<size_t>(count));
    for (RowData &r : added) {
        r.cells.resize(size_t(ColCount()));
        r.height = fDefaultRowHeight;
    }
    fRows.insert(fRows.begin() + row, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    for (Merge &m : fMerges) {
        if (m.row >= row)
            m.row += count;
        else if (m.row + m.spanY > row)
            m.spanY += count;
    }
    const int before = RowCount() - count;
    if (before > fSelection.Top) {
        // the current cell keeps its row
        if (fRow >= row)
            fRow += count;
        if (fSelection.Top >= row) {
            fSelection.Top += count;
            fSelection.Bottom += count;
        }
    }
    ClampCurrent();
    if (before <= fSelection.Top) {
        // the selection's rows exist now: the cursor's row shows selected, as in a new grid
        for (int r = fSelection.Top; r <= fSelection.Bottom && r < RowCount(); ++r)
            fRows[size_t(r)].selected = true;
    }
    Notify({row, -1, true});
    return true;
}

bool TGridModel::RemoveRows(int row, int count)
{
    if (row < 0 || row >= RowCount() || count <= 0)
        return false;
    count = std::min(count, RowCount() - row);
    const int end = row + count; // first row kept after the removed ones
    // Owned objects go with their rows (the vector's cells delete them), borrowed ones are
    // only forgotten.
    fRows.erase(fRows.begin() + row, fRows.begin() + end);
    std::vector<Merge> kept;
    for (Merge m : fMerges) {
        const int mEnd = m.row + m.spanY;
        if (mEnd <= row) {
        } else if (m.row >= end) {
            m.row -= count;
        } else {
            // overlap: keep what lies outside the removed rows
            const int before = std::max(0, row - m.row);
            const int after = std::max(0, mEnd - end);
            m.row = std::min(m.row, row);
            m.spanY = before + after;
            if (m.spanY <= 0 || (m.spanY == 1 && m.spanX == 1))
                continue;
        }
        kept.push_back(m);
    }
    fMerges = std::move(kept);
    fFixedRows = std::min(fFixedRows, RowCount());
    fFixedFooters = std::min(fFixedFooters, std::max(0, RowCount() - fFixedRows));
    if (fFooter.Visible && RowCount() == 0)
        fFooter.Visible = false;
    if (fRow >= end)
        fRow -= count;
    ClampCurrent();
    if (SelectedRowCount() == 0 && ValidCell(fCol, fRow)) {
        // the selected rows went: the cursor's row is the selection, as it always is
        fRows[size_t(fRow)].selected = true;
        fSelection = {fCol, fRow, fCol, fRow};
    }
    Notify({row, -1, true});
    return true;
}

bool TGridModel::MoveRow(int from, int to)
{
    if (from < 0 || from >= RowCount() || to < 0 || to >= RowCount())
        return false;
    if (from == to)
        return true;
    if (from < to)
        std::rotate(fRows.begin() + from, fRows.begin() + from + 1, fRows.begin() + to + 1);
    else
        std::rotate(fRows.begin() + to, fRows.begin() + from, fRows.begin() + from + 1);
    Notify({std::min(from, to), std::max(from, to), false});
    return true;
}

bool TGridModel::ClearRows(int row, int count)
{
    if (row < 0 || row >= RowCount() || count <= 0)
        return false;
    const int end = std::min(RowCount(), row + count);
    for (int r = row; r < end; ++r) {
        for (Cell &c : fRows[size_t(r)].cells) {
            c.text.clear();
            if (c.extra) {
                c.extra->checkState = false;
                c.extra->comment.reset();
                PruneExtra(c);
            }
        }
    }
    Notify({row, end - 1, false});
    return true;
}

void TGridModel::ClearRect(int left, int top, int right, int bottom)
{
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(ColCount() - 1, right);
    bottom = std::min(RowCount() - 1, bottom);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            fRows[size_t(r)].cells[size_t(c)].text.clear();
    if (top <= bottom)
        Notify({top, bottom, false});
}

void TGridModel::ClearNormalCells()
{
    ClearRect(fFixedCols, fFixedRows, ColCount() - 1, LastDataRow());
}

// --- columns

TGridColumnItem &TGridModel::Column(int col)
{
    // An index outside is a caller's fault; it gets a scratch column rather than memory
    // beyond the vector.
    static thread_local TGridColumnItem scratch;
    if (col < 0 || col >= ColCount()) {
        scratch = TGridColumnItem();
        return scratch;
    }
    return fColumns[size_t(col)];
}

const TGridColumnItem &TGridModel::Column(int col) const
{
    return const_cast<TGridModel *>(this)->Column(col);
}

bool TGridModel::InsertCols(int col, int count)
{
    if (col < 0 || col > ColCount() || count <= 0)
        return false;
    fColumns.insert(fColumns.begin() + col, size_t(count), TGridColumnItem());
    for (int c = col; c < col + count; ++c)
        fColumns[size_t(c)].Width = fDefaultColWidth;
    fHiddenCols.insert(fHiddenCols.begin() + col, size_t(count), 0);
    for (RowData &r : fRows) {
        std::vector<Cell> added(static_cast<size_t>(count));
        r.cells.insert(r.cells.begin() + col, std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
    }
    for (Merge &m : fMerges) {
        if (m.col >= col)
            m.col += count;
        else if (m.col + m.spanX > col)
            m.spanX += count;
    }
    Notify({0, -1, true});
    return true;
}

bool TGridModel::RemoveCols(int col, int count)
{
    if (col < 0 || col >= ColCount() || count <= 0)
        return false;
    count = std::min(count, ColCount() - col);
    fColumns.erase(fColumns.begin() + col, fColumns.begin() + col + count);
    fHiddenCols.erase(fHiddenCols.begin() + col, fHiddenCols.begin() + col + count);
    for (RowData &r : fRows)
        r.cells.erase(r.cells.begin() + col, r.cells.begin() + col + count);
    fMerges.erase(std::remove_if(fMerges.begin(), fMerges.end(),
                                 [&](const Merge &m) { return m.col < col + count && m.col + m.spanX > col; }),
                  fMerges.end());
    for (Merge &m : fMerges)
        if (m.col >= col + count)
            m.col -= count;
    fFixedCols = std::min(fFixedCols, ColCount());
    ClampCurrent();
    Notify({0, -1, true});
    return true;
}

// --- cells

QString TGridModel::Cells(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    return c ? c->text : QString();
}

bool TGridModel::SetCells(int col, int row, const QString &text)
{
    Cell *c = CellAt(col, row);
    if (!c)
        return false;
    c->text = text;
    if (fUpdateCount == 0)
        Changed({row, row, false});
    else
        fPendingChange = true;
    return true;
}

int TGridModel::Ints(int col, int row) const
{
    return rtl::StrToIntDef(Cells(col, row).trimmed(), 0);
}

bool TGridModel::SetInts(int col, int row, int value)
{
    return SetCells(col, row, QString::number(value));
}

double TGridModel::Floats(int col, int row) const
{
    bool ok = false;
    const double v = CellNumber(col, row, ok);
    return ok ? v : 0.0;
}

QStringList TGridModel::Rows(int row) const
{
    QStringList out;
    if (row < 0 || row >= RowCount())
        return out;
    for (const Cell &c : fRows[size_t(row)].cells)
        out << c.text;
    return out;
}

bool TGridModel::SetRows(int row, const QStringList &texts)
{
    if (row < 0 || row >= RowCount())
        return false;
    auto &cells = fRows[size_t(row)].cells;
    for (int c = 0; c < int(cells.size()) && c < texts.size(); ++c)
        cells[size_t(c)].text = texts[c];
    Notify({row, row, false});
    return true;
}

void *TGridModel::Objects(int col, int row) const
{
    const TCellObject *o = CellObject(col, row);
    return o ? o->Get() : nullptr;
}

const TCellObject *TGridModel::CellObject(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    return c && c->extra && c->extra->object ? &c->extra->object : nullptr;
}

bool TGridModel::SetObjects(int col, int row, TCellObject object)
{
    if (!ValidCell(col, row))
        return false;
    Extra(col, row).object = std::move(object);
    PruneExtra(*CellAt(col, row));
    return true;
}

bool TGridModel::ReleaseObject(int col, int row)
{
    Cell *c = CellAt(col, row);
    if (!c || !c->extra || !c->extra->object)
        return false;
    c->extra->object.Reset();
    PruneExtra(*c);
    return true;
}

TCellObject TGridModel::TakeObject(int col, int row)
{
    Cell *c = CellAt(col, row);
    if (!c || !c->extra)
        return {};
    TCellObject o = std::move(c->extra->object);
    PruneExtra(*c);
    return o;
}

TCellProperties TGridModel::CellProperties(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    return c && c->extra ? c->extra->props : TCellProperties{};
}

bool TGridModel::SetCellProperties(int col, int row, const TCellProperties &props)
{
    if (!ValidCell(col, row))
        return false;
    Extra(col, row).props = props;
    PruneExtra(*CellAt(col, row));
    Notify({row, row, false});
    return true;
}

bool TGridModel::SetFontColors(int col, int row, TColor color)
{
    TCellProperties p = CellProperties(col, row);
    p.FontColor = color;
    return SetCellProperties(col, row, p);
}

bool TGridModel::SetColors(int col, int row, TColor color)
{
    TCellProperties p = CellProperties(col, row);
    p.BrushColor = color;
    return SetCellProperties(col, row, p);
}

bool TGridModel::SetReadOnly(int col, int row, bool readOnly)
{
    TCellProperties p = CellProperties(col, row);
    p.ReadOnly = readOnly;
    return SetCellProperties(col, row, p);
}

bool TGridModel::HasComment(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    return c && c->extra && c->extra->comment;
}

TCellComment TGridModel::Comment(int col, int row) const
{
    return HasComment(col, row) ? *CellAt(col, row)->extra->comment : TCellComment{};
}

bool TGridModel::SetComment(int col, int row, const QString &text)
{
    TCellComment c = Comment(col, row);
    c.Text = text;
    return SetComment(col, row, c);
}

bool TGridModel::SetComment(int col, int row, const TCellComment &comment)
{
    if (!ValidCell(col, row))
        return false;
    Extra(col, row).comment = comment;
    Notify({row, row, false});
    return true;
}

bool TGridModel::RemoveComment(int col, int row)
{
    if (!HasComment(col, row))
        return false;
    Cell &c = *CellAt(col, row);
    c.extra->comment.reset();
    PruneExtra(c);
    Notify({row, row, false});
    return true;
}

bool TGridModel::AddCheckBox(int col, int row, bool state, bool data)
{
    if (!ValidCell(col, row))
        return false;
    CellExtra &e = Extra(col, row);
    e.hasCheck = true;
    e.checkState = state;
    e.checkData = data;
    Notify({row, row, false});
    return true;
}

bool TGridModel::RemoveCheckBox(int col, int row)
{
    if (!HasCheckBox(col, row))
        return false;
    Cell &c = *CellAt(col, row);
    c.extra->hasCheck = false;
    c.extra->checkState = false;
    PruneExtra(c);
    Notify({row, row, false});
    return true;
}

bool TGridModel::HasCheckBox(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    return c && c->extra && c->extra->hasCheck;
}

bool TGridModel::GetCheckBoxState(int col, int row, bool &state) const
{
    const Cell *c = CellAt(col, row);
    if (!c)
        return false;
    if (Column(col).EditorType == edDataCheckBox && IsDataRow(row)) {
        state = c->text == Column(col).CheckTrue;
        return true;
    }
    if (!c->extra || !c->extra->hasCheck)
        return false;
    state = c->extra->checkState;
    return true;
}

bool TGridModel::SetCheckBoxState(int col, int row, bool state)
{
    Cell *c = CellAt(col, row);
    if (!c)
        return false;
    if (Column(col).EditorType == edDataCheckBox && IsDataRow(row)) {
        c->text = state ? Column(col).CheckTrue : Column(col).CheckFalse;
    } else {
        if (!c->extra || !c->extra->hasCheck)
            return false;
        c->extra->checkState = state;
    }
    Notify({row, row, false});
    return true;
}

bool TGridModel::ToggleCheckBox(int col, int row)
{
    bool state = false;
    return GetCheckBoxState(col, row, state) && SetCheckBoxState(col, row, !state);
}

bool TGridModel::AddButton(int col, int row, const TCellButton &button)
{
    if (!ValidCell(col, row))
        return false;
    Extra(col, row).button = button;
    Notify({row, row, false});
    return true;
}

bool TGridModel::RemoveButton(int col, int row)
{
    if (!HasButton(col, row))
        return false;
    Cell &c = *CellAt(col, row);
    c.extra->button.reset();
    PruneExtra(c);
    Notify({row, row, false});
    return true;
}

bool TGridModel::HasButton(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    return c && c->extra && c->extra->button;
}

std::optional<TCellButton> TGridModel::CellButton(int col, int row) const
{
    const Cell *c = CellAt(col, row);
    if (!c || !c->extra)
        return std::nullopt;
    return c->extra->button;
}

TCellType TGridModel::CellTypes(int col, int row) const
{
    if (!ValidCell(col, row))
        return ctEmpty;
    if (HasCheckBox(col, row))
        return CellAt(col, row)->extra->checkData ? ctDataCheckBox : ctCheckBox;
    if (HasButton(col, row))
        return ctButton;
    return ctEmpty;
}

// --- merged cells

const TGridModel::Merge *TGridModel::MergeAt(int col, int row) const
{
    for (const Merge &m : fMerges)
        if (col >= m.col && col < m.col + m.spanX && row >= m.row && row < m.row + m.spanY)
            return &m;
    return nullptr;
}

bool TGridModel::MergeCells(int col, int row, int spanX, int spanY)
{
    if (!ValidCell(col, row) || spanX < 1 || spanY < 1 || spanX > ColCount() - col || spanY > RowCount() - row)
        return false;
    // a merge based on this very cell is replaced; any other overlap is refused
    if (const Merge *own = MergeAt(col, row); own && own->col == col && own->row == row)
        SplitCells(col, row);
    for (const Merge &m : fMerges)
        if (m.col < col + spanX && m.col + m.spanX > col && m.row < row + spanY && m.row + m.spanY > row)
            return false;
    if (spanX == 1 && spanY == 1)
        return true;
    fMerges.push_back({col, row, spanX, spanY});
    Notify({row, row + spanY - 1, true});
    return true;
}

bool TGridModel::SplitCells(int col, int row)
{
    const TPoint base = BaseCell(col, row);
    for (auto it = fMerges.begin(); it != fMerges.end(); ++it) {
        if (it->col == base.X && it->row == base.Y) {
            const int first = it->row, last = it->row + it->spanY - 1;
            fMerges.erase(it);
            Notify({first, last, true});
            return true;
        }
    }
    return false;
}

bool TGridModel::IsMergedCell(int col, int row) const
{
    return MergeAt(col, row) != nullptr;
}

TPoint TGridModel::BaseCell(int col, int row) const
{
    const Merge *m = MergeAt(col, row);
    return m ? TPoint{m->col, m->row} : TPoint{col, row};
}

TPoint TGridModel::CellSpan(int col, int row) const
{
    const Merge *m = MergeAt(col, row);
    return m ? TPoint{m->spanX, m->spanY} : TPoint{1, 1};
}

// --- hidden rows and columns

bool TGridModel::HideRow(int row)
{
    if (row < 0 || row >= RowCount())
        return false;
    fRows[size_t(row)].hidden = true;
    Notify({row, -1, true});
    return true;
}

bool TGridModel::UnHideRow(int row)
{
    if (row < 0 || row >= RowCount())
        return false;
    fRows[size_t(row)].hidden = false;
    Notify({row, -1, true});
    return true;
}

bool TGridModel::IsHiddenRow(int row) const
{
    return row >= 0 && row < RowCount() && fRows[size_t(row)].hidden;
}

int TGridModel::NumHiddenRows() const
{
    return int(std::count_if(fRows.begin(), fRows.end(), [](const RowData &r) { return r.hidden; }));
}

bool TGridModel::HideColumn(int col)
{
    if (col < 0 || col >= ColCount())
        return false;
    fHiddenCols[size_t(col)] = 1;
    Notify({0, -1, true});
    return true;
}

bool TGridModel::UnHideColumn(int col)
{
    if (col < 0 || col >= ColCount())
        return false;
    fHiddenCols[size_t(col)] = 0;
    Notify({0, -1, true});
    return true;
}

bool TGridModel::IsHiddenColumn(int col) const
{
    return col >= 0 && col < ColCount() && fHiddenCols[size_t(col)];
}

int TGridModel::NumHiddenColumns() const
{
    return int(std::count(fHiddenCols.begin(), fHiddenCols.end(), 1));
}

// --- selection

bool TGridModel::FocusCell(int col, int row)
{
    if (!ValidCell(col, row))
        return false;
    const int oldCol = fCol, oldRow = fRow;
    fCol = col;
    fRow = row;
    SetSelection({col, row, col, row});
    if (oldCol != col || oldRow != row)
        CurrentCellChanged(oldCol, oldRow);
    return true;
}

bool TGridModel::SetSelection(const TGridRect &range)
{
    if (!ValidCell(range.Left, range.Top) || !ValidCell(range.Right, range.Bottom) || range.Left > range.Right ||
        range.Top > range.Bottom)
        return false;
    for (int r = 0; r < RowCount(); ++r)
        fRows[size_t(r)].selected = r >= range.Top && r <= range.Bottom;
    fSelection = range;
    Notify({0, -1, false});
    SelectionChangedNotify();
    return true;
}

bool TGridModel::RowSelect(int row) const
{
    return row >= 0 && row < RowCount() && fRows[size_t(row)].selected;
}

bool TGridModel::SetRowSelect(int row, bool selected)
{
    if (row < 0 || row >= RowCount())
        return false;
    if (fRows[size_t(row)].selected == selected)
        return true;
    fRows[size_t(row)].selected = selected;
    // the range follows the selected rows' extent
    int top = -1, bottom = -1;
    for (int r = 0; r < RowCount(); ++r)
        if (fRows[size_t(r)].selected) {
            if (top < 0)
                top = r;
            bottom = r;
        }
    if (top >= 0) {
        fSelection.Top = top;
        fSelection.Bottom = bottom;
    }
    Notify({row, row, false});
    SelectionChangedNotify();
    return true;
}

int TGridModel::SelectedRowCount() const
{
    return int(std::count_if(fRows.begin(), fRows.end(), [](const RowData &r) { return r.selected; }));
}

int TGridModel::SelectedRow(int index) const
{
    if (index < 0)
        return -1;
    for (int r = 0; r < RowCount(); ++r)
        if (fRows[size_t(r)].selected && index-- == 0)
            return r;
    return -1;
}

void TGridModel::ClearRowSelect()
{
    for (RowData &r : fRows)
        r.selected = false;
    Notify({0, -1, false});
    SelectionChangedNotify();
}

bool TGridModel::SelectRows(int row, int count)
{
    if (row < 0 || count <= 0 || row + count > RowCount())
        return false;
    return SetSelection({fSelection.Left, row, std::max(fSelection.Left, fSelection.Right), row + count - 1});
}

// --- floating footer

void TGridModel::SetFloatingFooterVisible(bool visible)
{
    if (fFooter.Visible == visible)
        return;
    fFooter.Visible = visible;
    if (visible) {
        InsertRows(RowCount(), 1);
        fFixedFooters += 1;
        CalcAllFooters();
    } else if (RowCount() > 0) {
        fFixedFooters = std::max(0, fFixedFooters - 1);
        RemoveRows(RowCount() - 1, 1);
    }
    Notify({0, -1, true});
}

namespace {

// A cell text as a number: blanks and thousand separators left out, the process's decimal
// separator or a dot.
bool ParseNumber(const QString &text, double &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    t.remove(fs.ThousandSeparator);
    t.remove(u' ');
    t.remove(QChar(0x202F));
    if (rtl::TryStrToFloat(t, value))
        return true;
    if (fs.DecimalSeparator != u'.') {
        t.replace(u'.', fs.DecimalSeparator);
        return rtl::TryStrToFloat(t, value);
    }
    return false;
}

// The footer format is a setting, so never a C format: "%s" there must not read a text.
QString FormatNumber(const QString &format, double value) { return rtl::Format(format, {value}); }

} // namespace

double TGridModel::CellNumber(int col, int row, bool &ok) const
{
    double v = 0;
    ok = ParseNumber(Cells(col, row), v);
    return v;
}

void TGridModel::CalcFooter(int col)
{
    if (!fFooter.Visible || !fFooter.CalculationEnabled || col < 0 || col >= ColCount())
        return;
    const int footer = FooterRow();
    const TFloatCalc calc = fColumns[size_t(col)].ColumnCalc;
    if (calc == acNONE)
        return;
    QString value;
    if (calc == acCUSTOM) {
        if (OnFloatFooterCalc)
            OnFloatFooterCalc(*this, col, value);
    } else {
        double sum = 0, mn = 0, mx = 0;
        int n = 0;
        for (int r = FirstDataRow(); r <= LastDataRow(); ++r) {
            if (!fFooter.CalculateHiddenRows && IsHiddenRow(r))
                continue;
            bool ok = false;
            const double v = CellNumber(col, r, ok);
            if (!ok)
                continue;
            mn = n == 0 ? v : std::min(mn, v);
            mx = n == 0 ? v : std::max(mx, v);
            sum += v;
            ++n;
        }
        switch (calc) {
        case acSUM: value = FormatNumber(fFloatFormat, sum); break;
        case acAVG: value = FormatNumber(fFloatFormat, n ? sum / n : 0.0); break;
        case acCOUNT: value = QString::number(n); break;
        case acMIN: value = FormatNumber(fFloatFormat, mn); break;
        case acMAX: value = FormatNumber(fFloatFormat, mx); break;
        default: break;
        }
    }
    fRows[size_t(footer)].cells[size_t(col)].text = value;
    Notify({footer, footer, false});
}

void TGridModel::CalcAllFooters()
{
    for (int c = 0; c < ColCount(); ++c)
        CalcFooter(c);
}

void TGridModel::AutoNumberCol(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    int n = 1;
    for (int r = FirstDataRow(); r <= LastDataRow(); ++r)
        fRows[size_t(r)].cells[size_t(col)].text = QString::number(n++);
    Notify({FirstDataRow(), LastDataRow(), false});
}

// --- search

namespace {

QString StripTags(const QString &text)
{
    if (!text.contains(u'<'))
        return text;
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    for (QChar c : text) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>' && inTag)
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

// Letters without their accents (é -> e, Ç -> C, œ stays).
QString FoldAccents(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0xC0)
            continue;
        const QString d = c.decomposition();
        if (!d.isEmpty() && c.decompositionTag() == QChar::Canonical)
            c = d.at(0);
    }
    return out;
}

} // namespace

bool TGridModel::MatchText(const QString &cellText, const QString &text, TFindParams params)
{
    if (text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = params.testFlag(fnMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString hay = params.testFlag(fnIgnoreHTMLTags) ? StripTags(cellText) : cellText;
    QString needle = text;
    if (params.testFlag(fnIgnoreAccents)) {
        hay = FoldAccents(hay);
        needle = FoldAccents(needle);
    }
    if (params.testFlag(fnMatchFull))
        return hay.compare(needle, cs) == 0;
    if (params.testFlag(fnMatchStart))
        return hay.startsWith(needle, cs);
    return hay.contains(needle, cs);
}

TPoint TGridModel::FindFirst(const QString &text, TFindParams params)
{
    return Find({-1, -1}, text, params);
}

TPoint TGridModel::FindNext()
{
    const TPoint from = fFindParams.testFlag(fnAutoGoto) ? TPoint{fCol, fRow} : fFindPos;
    return Find(from, fFindText, fFindParams);
}

TPoint TGridModel::Find(TPoint start, const QString &text, TFindParams params)
{
    fFindText = text;
    fFindParams = params;
    const bool fixed = params.testFlag(fnIncludeFixed);
    int r0 = fixed ? 0 : FirstDataRow();
    int r1 = fixed ? RowCount() - 1 : LastDataRow();
    int c0 = fixed ? 0 : fFixedCols;
    int c1 = ColCount() - 1;
    if (params.testFlag(fnFindInCurrentRow))
        r0 = r1 = fRow;
    if (params.testFlag(fnFindInCurrentCol))
        c0 = c1 = fCol;
    const bool backward = params.testFlag(fnBackward);
    const bool rowMajor = params.testFlag(fnDirectionLeftRight);
    if (text.isEmpty() || r0 > r1 || c0 > c1) {
        fFindPos = {-1, -1};
        return fFindPos;
    }
    // Cells in search order as one index: outer lines (rows or columns) times inner count.
    const long long innerN = rowMajor ? c1 - c0 + 1 : r1 - r0 + 1;
    const long long outerN = rowMajor ? r1 - r0 + 1 : c1 - c0 + 1;
    const long long total = innerN * outerN;
    long long k;
    if (start.X < 0 && start.Y < 0) {
        k = backward ? total - 1 : 0;
    } else {
        const int outer = rowMajor ? start.Y : start.X;
        const int inner = rowMajor ? start.X : start.Y;
        const int o0 = rowMajor ? r0 : c0, o1 = rowMajor ? r1 : c1;
        const int i0 = rowMajor ? c0 : r0, i1 = rowMajor ? c1 : r1;
        long long pos;
        if (outer < o0)
            pos = backward ? -1 : -1;
        else if (outer > o1)
            pos = total;
        else {
            const long long base = (outer - o0) * innerN;
            if (inner < i0)
                pos = backward ? base : base - 1;
            else if (inner > i1)
                pos = backward ? base + innerN : base + innerN - 1;
            else
                pos = base + (inner - i0);
        }
        k = backward ? pos - 1 : pos + 1;
    }
    const bool ignoreHidden = true;
    for (; k >= 0 && k < total; k += backward ? -1 : 1) {
        const int outer = int(k / innerN), inner = int(k % innerN);
        const int row = rowMajor ? r0 + outer : r0 + inner;
        const int col = rowMajor ? c0 + inner : c0 + outer;
        if (ignoreHidden && !params.testFlag(fnIncludeHiddenRows) && fRows[size_t(row)].hidden)
            continue;
        if (!params.testFlag(fnIncludeHiddenColumns) && fHiddenCols[size_t(col)])
            continue;
        if (!fMerges.empty()) {
            const TPoint b = BaseCell(col, row);
            if (b.X != col || b.Y != row)
                continue;
        }
        if (MatchText(fRows[size_t(row)].cells[size_t(col)].text, text, params)) {
            fFindPos = {col, row};
            if (params.testFlag(fnAutoGoto))
                FocusCell(col, row);
            return fFindPos;
        }
    }
    fFindPos = {-1, -1};
    return fFindPos;
}

void TGridModel::HilightInGrid(const QString &text, bool caseSensitive)
{
    fHilightText = text;
    fHilightCase = caseSensitive;
    Notify({0, -1, false});
}

} // namespace tms
