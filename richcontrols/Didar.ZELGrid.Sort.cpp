// The grid's deferred jobs of header clicks, column auto-fit and footer totals: the
// all-rows check box, sorting the rows between category rows, widening columns to their
// content, and recounting and repainting a column's footer. Each runs from a message the
// tree posted to the grid's window, so it sees the state left by the handler that posted it.
#include "richcontrols/Didar.ZELGrid.h"

#include "foundation/SmartPtr.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

bool IsCategory(const TNodeItem *item)
{
    const auto *row = dynamic_cast<const TZELRow *>(item);
    return row && (row->RowType() == rtCategory || row->RowType() == rtCategoryDetail);
}

// NaN first, then the numbers in order.
int CompareNumbers(double a, double b)
{
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return int(nb) - int(na);
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

TZELGrid::TSortKind TZELGrid::SortKindOf(TAtomDataType type)
{
    switch (type) {
    case dtText: return skText;
    case dtInteger: return skInteger;
    // Rates are fractions (0,05 against 0,9): compared as integers they would all tie.
    case dtRate:
    case dtFloat:
    case dtCurrency: return skFloat;
    default: return skNone;
    }
}

TZELGrid::TRowSortKey TZELGrid::SortKey(const TNodeItem *item, int col, TSortKind kind) const
{
    TRowSortKey key;
    const auto *row = dynamic_cast<const TZELRow *>(item);
    if (!row)
        return key;
    const TZELValue value = row->GetCell(col);
    switch (kind) {
    case skText: key.text = value.AsString(); break;
    case skInteger: key.number = value.AsInteger(); break;
    case skFloat: key.number = value.AsFloat(); break;
    case skNone: break;
    }
    return key;
}

int TZELGrid::CompareKeys(const TRowSortKey &a, const TRowSortKey &b, TSortKind kind)
{
    switch (kind) {
    case skText: return a.text.compare(b.text, Qt::CaseInsensitive);
    case skInteger:
    case skFloat: return CompareNumbers(a.number, b.number);
    case skNone: break;
    }
    return 0;
}

int TZELGrid::CompareRows(TNodeItem *a, TNodeItem *b)
{
    if (!a || !b)
        return 0;
    const int sign = SortOrder() == soDesc ? -1 : 1;
    if (fSortRun.active) {
        const int ia = a->Index() - fSortRun.start, ib = b->Index() - fSortRun.start;
        const int n = int(fSortRun.keys.size());
        if (ia >= 0 && ia < n && ib >= 0 && ib < n) {
            const TRowSortKey &ka = fSortRun.keys[std::size_t(ia)];
            const TRowSortKey &kb = fSortRun.keys[std::size_t(ib)];
            if (const int c = CompareKeys(ka, kb, fSortRun.kind))
                return sign * c;
            // Ties keep the order they had, in both directions.
            return ka.order - kb.order;
        }
    }
    const TZELColumn *column = ColumnAt(SortCol());
    if (!column)
        return 0;
    const TSortKind kind = SortKindOf(column->DataType());
    if (kind == skNone)
        return 0;
    return sign * CompareKeys(SortKey(a, SortCol(), kind), SortKey(b, SortCol(), kind), kind);
}

bool TZELGrid::ExchangeRows(int index1, int index2)
{
    if (!TNodeTree::ExchangeRows(index1, index2))
        return false;
    // The keys of a running sort follow their rows.
    if (fSortRun.active) {
        const int i = index1 - fSortRun.start, j = index2 - fSortRun.start;
        const int n = int(fSortRun.keys.size());
        if (i >= 0 && i < n && j >= 0 && j < n)
            std::swap(fSortRun.keys[std::size_t(i)], fSortRun.keys[std::size_t(j)]);
    }
    return true;
}

void TZELGrid::SortRange(int start, int end, int col, TSortKind kind)
{
    fSortRun.keys.clear();
    fSortRun.keys.reserve(std::size_t(end - start + 1));
    for (int k = start; k <= end; ++k) {
        TRowSortKey key = SortKey(Items(k), col, kind);
        key.order = k - start;
        fSortRun.keys.push_back(std::move(key));
    }
    fSortRun.start = start;
    fSortRun.kind = kind;
    fSortRun.active = true;
    try {
        Sort(start, end, [this](TNodeItem *a, TNodeItem *b) { return CompareRows(a, b); });
    } catch (...) {
        fSortRun = TSortRun();
        throw;
    }
    fSortRun = TSortRun();
}

void TZELGrid::SortRows()
{
    const TZELColumn *column = ColumnAt(SortCol());
    if (!column)
        return;
    const TSortKind kind = SortKindOf(column->DataType());
    // Nothing to compare: the rows keep their order (a quicksort of ties would not).
    if (kind == skNone)
        return;
    const int col = SortCol();
    // Category rows are fixed separators. Within a run, only leaves of one parent can
    // change places, so each group of consecutive sibling leaves sorts on its own.
    int start = -1;
    const auto flush = [&](int end) {
        if (start >= 0 && start < end)
            SortRange(start, end, col, kind);
        start = -1;
    };
    // One batch: rows are placed and the view refreshed once, not once per group.
    BeginUpdate(-1);
    try {
        for (int k = 0; k < Count(); ++k) {
            const TNodeItem *item = Items(k);
            if (IsCategory(item) || item->HasChild()) {
                flush(k - 1);
                continue;
            }
            if (start >= 0 && Items(start)->Parent() != item->Parent())
                flush(k - 1);
            if (start < 0)
                start = k;
        }
        flush(Count() - 1);
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

// --- header click

void TZELGrid::UMHeaderClick(int col)
{
    TZELColumn *column = ColumnAt(col);
    if (!column)
        return;
    if (OnHeaderClick)
        OnHeaderClick(this, col);
    column->DoHeaderClick();
    if (column->IsAllCheckbox() && RowCount() > 0)
        ToggleAllRows(col, column->AllCheckboxState() != acsChecked);
    InvalidateHeader();
    if (!HeaderOptions().Contains(hoSortable) || !column->Sortable())
        return;
    bool cancel = false;
    if (OnSort)
        OnSort(this, col, SortOrder(), cancel);
    if (cancel)
        return;
    SetSortCol(col);
    SortRows();
}

void TZELGrid::ToggleAllRows(int col, bool target)
{
    const TZELValue wanted(target);
    const auto differs = [&](int k) {
        const auto *row = dynamic_cast<const TZELRow *>(Items(k));
        return row && !(row->GetCell(col) == wanted);
    };
    int first = 0, last = 0;
    for (int k = 0; k < Count(); ++k)
        if (differs(k)) {
            first = k;
            break;
        }
    for (int k = Count() - 1; k >= 0; --k)
        if (differs(k)) {
            last = k;
            break;
        }
    BeginUpdate(-1);
    try {
        for (int k = first; k <= last; ++k) {
            if (!differs(k))
                continue;
            auto *row = static_cast<TZELRow *>(Items(k));
            row->SetCell(col, wanted);
            if (OnCheckBoxClick)
                OnCheckBoxClick(this, col, k, row->GetCell(col).AsBoolean());
        }
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
    DoCellsChanged(Rect(col, first, col, last));
}

// --- auto-fit

int TZELGrid::ContentRoom(TRichContent &content, TCanvas &canvas, int width, int height)
{
    // The narrowest rectangle in which the content keeps its full width (within 64 pixels).
    int lo = width, hi = width + ScaleToDpi(64);
    const auto whole = [&](int w) { return content.CalcSize(canvas, Rect(0, 0, w, height), nullptr).cx >= width; };
    if (!whole(hi))
        return width;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (whole(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void TZELGrid::UMAutoFitColumns()
{
    // Whatever waits to be painted is painted once the widths are settled, unless a
    // column grew and the whole control is repainted anyway.
    ISmart<TDeferExec> repaint = Defer([this] {
        vcl::TRect pending;
        if (HandleAllocated() && GetUpdateRect(Handle(), &pending, false) && !pending.IsEmpty())
            InvalidateRect(pending);
    });
    TCellContent scratch(this, false);
    TCanvas &canvas = Canvas();
    TZELColumns &columns = ColumnsRef();
    for (int c = 0; c < columns.Count(); ++c) {
        TZELColumn *column = columns.Items(c);
        if (!column->Visible() || (column->AutoFit() != afContent && column->AutoFit() != afColumn))
            continue;
        canvas.Font().Assign(Font());
        const vcl::TRect measure = Rect(0, 0, columns.VisibleWidth(), Defaults().RowHeight());
        int need = 0, widestRow = -1, widestText = 0;
        for (int k = 0; k < Count(); ++k) {
            scratch.Clear();
            if (!FormatCellAt(c, k, scratch))
                continue;
            const int text = scratch.CalcSize(canvas, measure, nullptr).cx;
            int w = text;
            // A child row is indented by its level even without folders, and its text
            // must still fit.
            if (c == MainCol())
                w += FolderBandWidth(Items(k));
            if (w > need) {
                need = w;
                widestRow = k;
                widestText = text;
            }
        }
        // A cell's edit atom keeps room beside its text and shortens the text when it does
        // not have it: the widest cell gets that room too, so that it shows whole.
        if (widestRow >= 0) {
            scratch.Clear();
            FormatCellAt(c, widestRow, scratch);
            need += ContentRoom(scratch, canvas, widestText, measure.Height()) - widestText;
        }
        // The cell's padding on both sides, and the editor's frame for an editable column.
        need += 2 * ContentMarginX + ScaleToDpi(2);
        if (column->Editable())
            need += ScaleToDpi(2);
        if (column->MinWidth() > 0)
            need = std::max(need, column->MinWidth());
        if (column->MaxWidth() > 0)
            need = std::min(need, column->MaxWidth());
        if (column->Width() < need) {
            column->SetWidth(need);
            repaint->Cancel();
        }
    }
    SetAutoFitPending(false);
    if (repaint->Canceled())
        Invalidate();
}

// --- footer totals

void TZELGrid::UMFooterRecalc(int col)
{
    TZELColumn *column = ColumnAt(col);
    if (!column)
        return;
    column->SetFooterValue(0);
    column->SetFooterCounted(0);
    const bool counts =
        column->FooterType() == ftAvg || column->FooterType() == ftSum || column->DataType() == dtBool;
    if (counts)
        for (int k = 0; k < Count(); ++k) {
            auto *row = dynamic_cast<TZELRow *>(Items(k));
            TZELCellData *data = row ? row->getPCellDatas(col) : nullptr;
            if (!data)
                continue;
            data->Flags.Exclude(cfTotaled);
            IncludeFooter(col, row);
        }
    RefreshFooter(col);
}

void TZELGrid::UMFooterRefresh(int col)
{
    vcl::TRect footer;
    const bool shown = GetFooterRect(footer);
    TZELColumn *column = ColumnAt(col);
    if (!column) {
        for (int k = 0; k < ColumnsRef().Count(); ++k)
            ColumnAt(k)->SetFooterPending(false);
        if (shown)
            InvalidateRect(footer);
        return;
    }
    if (!column->Visible())
        return;
    column->SetFooterPending(false);
    if (!shown)
        return;
    footer.Left = ColumnLeft(col);
    footer.Right = footer.Left + ColumnWidth(col);
    InvalidateRect(footer);
}
