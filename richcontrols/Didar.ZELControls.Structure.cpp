// TNodeTree: structure editing (adding, inserting, deleting, moving, exchanging, sorting,
// expanding everything, the column count) and the list primitives it stands on.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <iterator>

using namespace vcl;

// --- list primitives

void TNodeList::UnlinkSubtree(TNodeItem *x)
{
    TNodeItem *p = x->fParent;
    if (x->fPrev)
        x->fPrev->fNext = x->fNext;
    if (x->fNext)
        x->fNext->fPrev = x->fPrev;
    if (p) {
        if (p->fLastChild == x)
            p->fLastChild = x->fPrev;
        TNodeItem::AdjustCounts(p, -1, -(x->fTotalChildren + 1));
    } else {
        --fRootCount;
        if (f1stLevelTeal == x)
            f1stLevelTeal = x->fPrev;
    }
}

std::vector<std::unique_ptr<TNodeItem>> TNodeList::TakeOut(TNodeItem *item, bool childrenOnly)
{
    const int a = item->fIndex;
    const int t = item->fTotalChildren;
    const int from = childrenOnly ? a + 1 : a;
    const int n = childrenOnly ? t : t + 1;
    int top = item->fTop;
    if (childrenOnly) {
        TNodeItem::AdjustCounts(item, -item->fChildCount, -t);
        item->fLastChild = nullptr;
        if (item->IsVisible())
            top += item->fHeight;
    } else {
        UnlinkSubtree(item);
        item->fPrev = item->fNext = nullptr;
    }
    std::vector<std::unique_ptr<TNodeItem>> taken;
    taken.reserve(std::size_t(n));
    const auto first = fItems.begin() + from;
    std::move(first, first + n, std::back_inserter(taken));
    fItems.erase(first, first + n);
    RecalcRowPositions(from, top);
    return taken;
}

std::vector<std::unique_ptr<TNodeItem>> TNodeList::TakeOutRange(int from, int end, int last)
{
    std::vector<std::unique_ptr<TNodeItem>> taken;
    if (from > last)
        return taken;
    const int top = fItems[std::size_t(from)]->fTop;
    taken.reserve(std::size_t(last - from + 1));
    const auto first = fItems.begin() + from;
    std::move(first, first + (last - from + 1), std::back_inserter(taken));
    fItems.erase(first, first + (last - from + 1));
    // Last first: each row leaves with the descendants that are still counted under it.
    for (int k = end; k >= from; --k) {
        TNodeItem *item = taken[std::size_t(k - from)].get();
        UnlinkSubtree(item);
        item->fPrev = item->fNext = nullptr;
    }
    RecalcRowPositions(from, top);
    return taken;
}

void TNodeList::MoveSubtree(TNodeItem *x, TNodeItem *parent, TNodeItem *before)
{
    const int a = x->fIndex;
    const int m = x->fTotalChildren + 1;
    // Out of its place: siblings, counts and the block of rows.
    UnlinkSubtree(x);
    std::vector<std::unique_ptr<TNodeItem>> block;
    block.reserve(std::size_t(m));
    std::move(fItems.begin() + a, fItems.begin() + a + m, std::back_inserter(block));
    fItems.erase(fItems.begin() + a, fItems.begin() + a + m);
    for (int k = a; k < Count(); ++k)
        fItems[std::size_t(k)]->fIndex = k;

    // Into the new one.
    const int t = before ? before->fIndex : parent ? parent->fIndex + parent->fTotalChildren + 1 : Count();
    fItems.insert(fItems.begin() + t, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    TNodeItem *prev = before ? before->fPrev : parent ? parent->fLastChild : f1stLevelTeal;
    x->fParent = parent;
    x->fPrev = prev;
    x->fNext = before;
    if (prev)
        prev->fNext = x;
    if (before)
        before->fPrev = x;
    else if (parent)
        parent->fLastChild = x;
    else
        f1stLevelTeal = x;
    if (parent)
        TNodeItem::AdjustCounts(parent, 1, m);
    else
        ++fRootCount;
    const int low = std::min(a, t);
    for (int k = low; k < Count(); ++k)
        fItems[std::size_t(k)]->fIndex = k;
    FixSubtree(x);
    RecalcRowPositions(low);
}

// --- adding

namespace {
// Folder lines are drawn in every folder mode but fmNone; fmLine is the default.
constexpr bool kFolderLinesDrawn = true;
} // namespace

TNodeItem *TNodeTree::AddNode(TNodeItem *parent, TNodeItem *item) { return AddChildNode(parent, item); }

TNodeItem *TNodeTree::AddChildNode(TNodeItem *parent, TNodeItem *item)
{
    item = TNodeList::AddChildNode(parent, item);
    if (UpdateCount() > 0 || !HandleAllocated())
        return item;
    vcl::TRect r;
    if (parent) {
        if (!GetRowRect(parent, r))
            return item;
        if (parent->ChildCount() == 1 || kFolderLinesDrawn) {
            // Its folder glyph appears, or the folder lines change.
            Invalidate();
        } else if (item->IsVisible()) {
            if (GetRowRect(item, r) && item->Index() < Count() - 1)
                ShiftRowsBelow(item->Top() - fTopPos, item->Height());
            else
                Invalidate();
        }
        UpdateScrollBars();
    } else if (item->IsVisible()) {
        if (kFolderLinesDrawn)
            Invalidate();
        else
            InvalidateRow(item->Index());
        UpdateScrollBars();
    }
    return item;
}

TNodeItem *TNodeTree::InsertBeforeNode(TNodeItem *node, TNodeItem *item)
{
    if (!node)
        return AddChildNode(nullptr, item);
    item = TNodeList::InsertBeforeNode(node, item);
    if (UpdateCount() > 0 || !HandleAllocated() || !item->IsVisible())
        return item;
    vcl::TRect r;
    if (GetRowRect(item, r))
        ShiftRowsBelow(item->Top() - fTopPos, item->Height());
    else if (item->Top() < fTopPos)
        // Above the view: the rows on screen stay where they are.
        fTopPos += item->Height();
    UpdateScrollBars();
    return item;
}

// --- deleting

void TNodeTree::CheckStructureUnlocked() const
{
    if (fDestroyEvents > 0)
        throw rtl::Exception(QStringLiteral("L'arbre ne peut pas être modifié pendant la suppression d'un élément."));
}

void TNodeTree::RaiseItemDestroy(TNodeItem *item)
{
    ++fDestroyEvents;
    try {
        DoItemDestroy(item);
    } catch (...) {
        --fDestroyEvents;
        throw;
    }
    --fDestroyEvents;
}

void TNodeTree::ExcludeRowFromFooters(TNodeItem *item)
{
    auto *row = dynamic_cast<TZELRow *>(item);
    if (!fGridMode || !row)
        return;
    for (int k = 0; k < fColumns->Count(); ++k)
        ExcludeFooter(k, row);
}

bool TNodeTree::Holds(const TNodeItem *item) const
{
    // An item handed to a cut list still names this tree but is no longer in its list.
    return item && item->Owner() == this && Items(item->Index()) == item;
}

void TNodeTree::DeleteItem(TNodeItem *item, bool childrenOnly) { Delete(item, childrenOnly, nullptr); }

void TNodeTree::LeaveDeletedRows(int a, int from, int n, bool hoverGoes)
{
    const auto removed = [&](int index) { return index >= from && index < from + n; };
    if (fGridMode) {
        if (fCurCell->Active() && fCurCell->Row() == a)
            fCurCell->Leave();
        if (removed(overCell->Row()))
            overCell->SetRow(-1);
    }
    if (mii.row && hoverGoes) {
        // The hit record names items and atoms that are going.
        if (!fGridMode)
            ItemLeave(mii.row);
        mii.row = nullptr;
        mii.atom = nullptr;
    }
}

void TNodeTree::ShiftRowsAfterDeletion(int a, int from, int n, int count)
{
    const auto removed = [&](int index) { return index >= from && index < from + n; };
    // The current row: inside the removed rows there is none (its place is remembered);
    // a row after them keeps being current at its new index.
    if (fItemIndex >= 0) {
        if (removed(fItemIndex))
            fItemIndex = ~a;
        else if (fItemIndex >= from + n)
            fItemIndex -= n;
    } else if (~fItemIndex >= from + n) {
        fItemIndex = ~(~fItemIndex - n);
    }
    if (fItemIndex < -count)
        fItemIndex = -count;
    if (fItemIndex >= count)
        fItemIndex = count - 1;
    if (fGridMode && fCurCell->Row() >= from)
        fCurCell->SetRow(removed(fCurCell->Row()) ? -1 : fCurCell->Row() - n);
    if (!removed(overCell->Row()) && overCell->Row() >= from + n)
        overCell->SetRow(overCell->Row() - n);
}

void TNodeTree::Delete(TNodeItem *item, bool childrenOnly, TNodeCutList *cutList)
{
    if (!Holds(item))
        return;
    CheckStructureUnlocked();
    FinishAnimation();
    EndEdit(false);
    const int a = item->Index();
    const int from = childrenOnly ? a + 1 : a;
    const int n = childrenOnly ? item->TotalChildren() : item->TotalChildren() + 1;
    LeaveDeletedRows(a, from, n, mii.row && mii.row->Index() >= from && mii.row->Index() < from + n);
    if (n == 0 && childrenOnly)
        return;

    TNodeCutList taken = TakeOut(item, childrenOnly);
    ShiftRowsAfterDeletion(a, from, n, Count());

    if (UpdateCount() == 0 && HandleAllocated()) {
        UpdateScrollBars();
        Invalidate();
        const TNodeItem *current = Current();
        if ((fAutoEdit || (current && current->AutoEditor())) && CanFocus())
            SetFocus();
    }

    if (cutList) {
        std::move(taken.begin(), taken.end(), std::back_inserter(*cutList));
    } else {
        // Descendants in display order, then the item itself.
        const std::size_t firstChild = childrenOnly ? 0 : 1;
        for (std::size_t k = firstChild; k < taken.size(); ++k) {
            ExcludeRowFromFooters(taken[k].get());
            RaiseItemDestroy(taken[k].get());
            taken[k].reset();
        }
        if (!childrenOnly) {
            ExcludeRowFromFooters(taken[0].get());
            RaiseItemDestroy(taken[0].get());
            taken[0].reset();
        }
    }
    RequestAutoBounds();
}

void TNodeTree::Delete(int start, int end)
{
    start = std::max(start, 0);
    end = std::min(end, Count() - 1);
    if (start > end)
        return;
    CheckStructureUnlocked();
    // The steps of deleting the rows one by one from the last to the first, each taking its
    // item with the descendants that later steps left (those below the range), in the same
    // order and with the same events; but the list loses its rows in two erases and the
    // positions are recomputed twice, where a step per row cost an erase and a pass each.
    BeginUpdate(start);
    TNodeCutList below, within;
    bool belowTaken = false, withinTaken = false;
    int split = end;
    const auto slot = [&](int index) -> std::unique_ptr<TNodeItem> & {
        return index > split ? below[std::size_t(index - split - 1)] : within[std::size_t(index - start)];
    };
    try {
        FinishAnimation();
        EndEdit(false);
        int last = end;
        for (int k = start; k <= end; ++k)
            last = std::max(last, k + Items(k)->TotalChildren());
        // Each row below the range goes with its nearest ancestor in the range.
        std::vector<std::vector<TNodeItem *>> followers(std::size_t(end - start + 1));
        for (int k = end + 1; k <= last; ++k) {
            TNodeItem *x = Items(k);
            const TNodeItem *p = x->Parent();
            while (p->Index() > end)
                p = p->Parent();
            followers[std::size_t(p->Index() - start)].push_back(x);
        }
        // The current cell leaves from its own row, which is still listed then: the rows
        // after it go first, the others once it has left.
        if (fGridMode && fCurCell->Active() && fCurCell->Row() >= start && fCurCell->Row() <= end)
            split = fCurCell->Row();
        int left = Count();
        below = TakeOutRange(split + 1, end, last);
        belowTaken = true;
        for (int k = end; k >= start; --k) {
            const std::vector<TNodeItem *> &with = followers[std::size_t(k - start)];
            const int n = int(with.size()) + 1;
            TNodeItem *item = k > split || withinTaken ? slot(k).get() : Items(k);
            const bool hoverGoes =
                mii.row && (mii.row == item || std::find(with.begin(), with.end(), mii.row) != with.end());
            LeaveDeletedRows(k, k, n, hoverGoes);
            if (k == split) {
                within = TakeOutRange(start, split, split);
                withinTaken = true;
            }
            left -= n;
            ShiftRowsAfterDeletion(k, k, n, left);
            for (TNodeItem *x : with) {
                ExcludeRowFromFooters(x);
                RaiseItemDestroy(x);
                slot(x->Index()).reset();
            }
            ExcludeRowFromFooters(item);
            RaiseItemDestroy(item);
            slot(k).reset();
        }
    } catch (...) {
        // A handler failed: what is still listed of the range goes too, without its events,
        // so that no row stays counted under an item that went.
        if (belowTaken && !withinTaken)
            within = TakeOutRange(start, split, split);
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TNodeTree::Clear()
{
    CheckStructureUnlocked();
    const bool destroying = ComponentState() & rtl::csDestroying;
    FinishAnimation();
    if (!destroying) {
        if (EditorActive())
            CloseEditor();
        if (fGridMode)
            fCurCell->Leave();
    }
    fCurCell->SetLocation({-1, -1});
    overCell->SetLocation({-1, -1});
    fSelection->Hide();
    fSelection->SetSelStart(-1);
    fSelection->SetSelEnd(-1);
    mii.row = nullptr;
    mii.atom = nullptr;
    // A handler that raises still leaves an empty, reset tree.
    const auto reset = [this] {
        ClearItems();
        fItemIndex = -1;
        fTopPos = 0;
        fLeftPos = 0;
        for (int k = 0; k < fColumns->Count(); ++k) {
            fColumns->Items(k)->SetFooterValue(0);
            fColumns->Items(k)->SetFooterCounted(0);
        }
    };
    ++fDestroyEvents;
    try {
        for (int k = Count() - 1; k >= 0; --k)
            DoItemDestroy(Items(k));
    } catch (...) {
        --fDestroyEvents;
        reset();
        throw;
    }
    --fDestroyEvents;
    reset();
    if (!destroying && HandleAllocated() && UpdateCount() == 0) {
        UpdateScrollBars();
        Invalidate();
    }
}

// --- moving and exchanging

bool TNodeTree::MoveNode(TNodeItem *source, TNodeItem *destination, TNodeInsertMode mode)
{
    if (!Holds(source))
        return false;
    if (!destination) {
        destination = LastRoot();
        mode = imAfter;
    }
    if (!Holds(destination))
        return false;
    const int s = source->Index();
    if (destination == source || (destination->Index() > s && destination->Index() <= s + source->TotalChildren()))
        return false;
    CheckStructureUnlocked();
    FinishAnimation();
    EndEdit(false);
    TNodeItem *current = Current();
    TNodeItem *cellRow = fGridMode && fCurCell->Active() ? Items(fCurCell->Row()) : nullptr;
    BeginUpdate(std::min(s, destination->Index()));
    switch (mode) {
    case imBefore: MoveSubtree(source, destination->Parent(), destination); break;
    case imAfter: MoveSubtree(source, destination->Parent(), destination->Next()); break;
    case imInside: MoveSubtree(source, destination, nullptr); break;
    }
    if (current)
        fItemIndex = current->Index();
    if (cellRow)
        fCurCell->SetRow(cellRow->Index());
    // The hovered cell is found again by the next mouse move.
    overCell->SetLocation({-1, -1});
    EndUpdate(false);
    if (UpdateCount() == 0 && HandleAllocated()) {
        UpdateScrollBars();
        Invalidate();
    }
    DoItemExchange(source, source);
    return true;
}

void TNodeTree::Exchange(TNodeItem *item1, TNodeItem *item2)
{
    if (!Holds(item1) || !Holds(item2))
        return;
    ExchangeRows(item1->Index(), item2->Index());
    if (UpdateCount() == 0) {
        item1->Invalidate();
        item2->Invalidate();
        InvalidateGutter();
    }
}

// --- sorting

void TNodeTree::SortRange(int l, int r, const TNodeSortMethod &compare)
{
    // The smaller part is sorted by recursion and the larger by the loop, so the depth
    // stays within log2 of the rows whatever their order.
    while (l < r) {
        int i = l;
        int j = r;
        int p = (l + r) / 2;
        do {
            // Both scans stay inside l..r: a refused pair leaves the order partial, and
            // an unbounded scan could then run past the range.
            while (i < r && compare(Items(i), Items(p)) < 0)
                ++i;
            while (j > l && compare(Items(j), Items(p)) > 0)
                --j;
            if (i <= j) {
                // The pivot follows its item only when the pair really changed places.
                if (i != j && ExchangeRows(i, j)) {
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j)
                SortRange(l, j, compare);
            l = i;
        } else {
            if (i < r)
                SortRange(i, r, compare);
            r = j;
        }
    }
}

void TNodeTree::Sort(int start, int end, const TNodeSortMethod &compare)
{
    start = std::max(start, 0);
    end = std::min(end, Count() - 1);
    if (start >= end || !compare)
        return;
    CheckStructureUnlocked();
    BeginUpdate(start);
    try {
        SortRange(start, end, compare);
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
    InvalidateGutter();
}

// --- everything at once

void TNodeTree::ForEachRoot(void (TNodeItem::*operation)())
{
    if (Count() == 0)
        return;
    BeginUpdate(0);
    try {
        for (TNodeItem *item = Items(0); item; item = item->Next())
            (item->*operation)();
    } catch (...) {
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TNodeTree::ExpandAll() { ForEachRoot(&TNodeItem::ExpandAll); }

void TNodeTree::CollapseAll() { ForEachRoot(&TNodeItem::CollapseAll); }

void TNodeTree::SetColCount(int value)
{
    value = std::max(value, 0);
    if (value == fColumns->Count())
        return;
    BeginUpdate(-1);
    fColumns->BeginUpdate();
    try {
        while (fColumns->Count() < value)
            fColumns->Add();
        while (fColumns->Count() > value)
            fColumns->Delete(fColumns->Count() - 1);
    } catch (...) {
        fColumns->EndUpdate();
        EndUpdate(true);
        throw;
    }
    fColumns->EndUpdate();
    for (int k = 0; k < Count(); ++k)
        if (auto *row = dynamic_cast<TZELRow *>(Items(k)))
            row->SetColCount(value);
    EndUpdate(true);
}
