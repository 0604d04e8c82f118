/*
 * Keeps a tree as one flat list of rows, each item followed at once by its whole subtree, with
 * parent and sibling pointers alongside. An item's subtree is therefore the range from its index
 * through its index plus its count of descendants, and inserting, indenting, outdenting and
 * exchanging rely on that. The list owns the items, and most item methods pass structural work on
 * to it. Visible rows carry running pixel tops, which hit testing, scrolling and painting read.
 * Update batches nest: the lowest index touched is remembered, and positions are recomputed from
 * there when the outermost batch ends. Grid rows add one value and one data record per column.
 */
#include "richcontrols/Didar.ZELControls.Nodes.h"

#include "platform/rtl/Exceptions.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Stands for "no rectangle" by giving it a negative width: with Left 10, Right becomes 9. The
// rectangle methods return it when the row has nothing of that kind to show.
vcl::TRect EmptyRect(const vcl::TRect &itemRect)
{
    vcl::TRect r = itemRect;
    r.Right = r.Left - 1;
    return r;
}

} // namespace

// --- enumerators and hit-test record

void TNodeEnumerator::Init(const TNodeItem *aList)
{
    fNode = nullptr;
    if (aList && aList->HasChild()) {
        fList = aList->Owner();
        fLevel = aList->Level();
        // The index starts on the item itself, because MoveNext advances before it reads; the
        // first row handed out is thus the first child.
        fIndex = aList->Index();
    } else {
        // A null list makes the first MoveNext return false, which is how a leaf or a null item
        // gives an empty walk.
        fList = nullptr;
    }
}

// Walks all descendants, not just direct children, and stops at the first row that is no deeper
// than the starting item. With levels 0, 1, 2, 1, 0 and a start at row 0, it yields rows 1, 2 and
// 3 and stops at row 4. Running off the end of the list stops it too, since Items returns null
// there.
bool TNodeEnumerator::MoveNext()
{
    if (!fList)
        return false;
    ++fIndex;
    TNodeItem *item = fList->Items(fIndex);
    if (!item || item->Level() <= fLevel)
        return false;
    fNode = item;
    return true;
}

TNodeItem *TNodesEnumerator::GetCurrent() const { return fList->Items(fIndex); }

// The bound is tested before the step, so the index never passes the last row: with three rows it
// stops at 2.
bool TNodesEnumerator::MoveNext()
{
    if (!fList || fIndex >= fList->Count() - 1)
        return false;
    ++fIndex;
    return true;
}

// Yields -1 when the record holds no row, so callers must check before using it as an index.
int TMouseItemInfo::RowIndex() const { return row ? row->Index() : -1; }

// --- item

TNodeItem::TNodeItem() = default;

TNodeItem::~TNodeItem() = default;

// The extra block is allocated on first use, so an item that needs none of its fields does not pay
// for it. The item owns the block, and the reference is good only as long as the item lives.
TNodeItem::TExtra &TNodeItem::Extra()
{
    if (!fExtra)
        fExtra = std::make_unique<TExtra>();
    return *fExtra;
}

void TNodeItem::SetColor(vcl::TColor value)
{
    // Setting the colour the item already has returns before Extra() can allocate a block for it.
    if (value == Color())
        return;
    Extra().color = value;
    Invalidate();
}

void TNodeItem::SetFlagRepaint(TXNodeFlag flag, bool on)
{
    if (fFlags.Contains(flag) == on)
        return;
    fFlags.Set(flag, on);
    Invalidate();
}

// Checking a radio item walks the sibling chain both ways and unchecks the other radio siblings;
// siblings not in radio mode keep their state. Unchecking touches no sibling, so a group can end
// with none checked.
void TNodeItem::SetChecked(bool v)
{
    if (Checked() == v)
        return;
    fFlags.Set(nfChecked, v);
    if (v && RadioMode()) {
        auto uncheck = [](TNodeItem *sibling) {
            if (sibling->RadioMode() && sibling->Checked()) {
                sibling->fFlags.Exclude(nfChecked);
                sibling->Invalidate();
            }
        };
        for (TNodeItem *s = fPrev; s; s = s->fPrev)
            uncheck(s);
        for (TNodeItem *s = fNext; s; s = s->fNext)
            uncheck(s);
    }
    Invalidate();
}

// Counts direct children only, by following sibling links; each checked child adds 1.
int TNodeItem::CheckedCount() const
{
    int n = 0;
    if (fChildCount > 0)
        for (TNodeItem *c = FirstChild(); c; c = c->fNext)
            n += c->Checked();
    return n;
}

bool TNodeItem::Current() const { return fOwner && fOwner->ItemIndex() == fIndex; }

void TNodeItem::SetCurrent(bool v)
{
    if (!fOwner)
        return;
    if (v)
        fOwner->SetCurrentItem(this);
    else
        fOwner->SetItemIndex(-1);
}

// Gives the root-level ancestor, or null for an item that is itself at root level.
TNodeItem *TNodeItem::TopParent() const
{
    if (!fParent)
        return nullptr;
    TNodeItem *p = fParent;
    while (p->fParent)
        p = p->fParent;
    return p;
}

// The first child lies directly after its parent in the flat list, so no pointer to it is stored.
// This needs fIndex to be current.
TNodeItem *TNodeItem::FirstChild() const
{
    return fChildCount > 0 && fOwner ? fOwner->Items(fIndex + 1) : nullptr;
}

// Finds the last row of the whole subtree, at whatever depth it lies: an item at row 4 with three
// descendants gives row 7. A leaf, or an item without an owner, gives itself.
TNodeItem *TNodeItem::LastLevelChild() const
{
    TNodeItem *last = fOwner ? fOwner->Items(fIndex + fTotalChildren) : nullptr;
    return last ? last : const_cast<TNodeItem *>(this);
}

// Counts rows, not siblings: the descendants of earlier siblings are included. With the parent at
// row 2 and this item at row 6 the result is 3.
int TNodeItem::LocalIndex() const { return fParent ? fIndex - fParent->fIndex - 1 : fIndex; }

TNodeItem *TNodeItem::NextRow() const { return fOwner ? fOwner->Items(fIndex + 1) : nullptr; }
TNodeItem *TNodeItem::PrevRow() const { return fOwner ? fOwner->Items(fIndex - 1) : nullptr; }

// Neighbours are found by pixel offset, which passes over hidden and zero-height rows: for a row
// with top 40 and height 20, NextVisible asks for offset 60 and PrevVisible for 39.
TNodeItem *TNodeItem::NextVisible() const { return fOwner ? fOwner->ItemAtY(fTop + fHeight) : nullptr; }
TNodeItem *TNodeItem::PrevVisible() const { return fOwner && fTop > 0 ? fOwner->ItemAtY(fTop - 1) : nullptr; }
TNodeItem *TNodeItem::NextInView() const { return fOwner ? fOwner->NextInView(const_cast<TNodeItem *>(this)) : nullptr; }

TNodeItem *TNodeItem::LevelParent() const
{
    if (!fParent)
        return nullptr;
    TNodeItem *row = PrevRow();
    while (row && row->fLevel == fLevel)
        row = row->PrevRow();
    return row;
}

// True for an ancestor at any distance; an item is not a child of itself.
bool TNodeItem::ChildOf(const TNodeItem *aNode) const
{
    if (!aNode)
        return false;
    for (TNodeItem *p = fParent; p; p = p->fParent)
        if (p == aNode)
            return true;
    return false;
}

// Adds up every descendant, hidden ones included, so under a collapsed item this is not the height
// taken on screen.
int TNodeItem::ChildrenHeight() const
{
    int sum = 0;
    for (TNodeEnumerator e = GetEnumerator(); e.MoveNext();)
        sum += e.Current()->fHeight;
    return sum;
}

// Takes one folder width off for each level and one more for the item's own folder column: client
// width 300, folder width 20 and level 2 leave 300 - 40 - 20 = 240.
int TNodeItem::Width() const
{
    if (!fOwner)
        return 0;
    return fOwner->ClientWidth() - fOwner->FolderWidth() * fLevel - fOwner->FolderWidth();
}

QString TNodeItem::GroupName() const { return fOwner ? fOwner->ReportGutterGroup(const_cast<TNodeItem *>(this)) : QString(); }

QString TNodeItem::ToString() const { return fContent.ToString(); }

TNodeEnumerator TNodeItem::GetEnumerator() const
{
    TNodeEnumerator e;
    e.Init(this);
    return e;
}

// --- structure

void TNodeItem::AttachToTree(TNodeList *tree, TNodeItem *parent, int index, int height)
{
    fOwner = tree;
    fParent = parent;
    // The tree's defaults can only add these flags; one already set on the item before it was
    // attached stays set.
    if (tree->AutoEdit())
        fFlags.Include(nfAutoEditor);
    if (tree->Defaults().Checked())
        fFlags.Include(nfChecked);
    if (tree->Defaults().Expanded())
        fFlags.Include(nfExpanded);
    if (parent) {
        fLevel = std::uint16_t(parent->fLevel + 1);
        // A row shows only if its parent is both expanded and itself visible, so a collapsed
        // ancestor at any height hides it.
        fFlags.Set(nfVisible, parent->Expanded() && parent->IsVisible());
        TNodeItem::AdjustCounts(parent, 1, 1);
    } else {
        fLevel = 0;
        fFlags.Include(nfVisible);
        ++tree->fRootCount;
    }
    tree->fMainDepth = std::max(tree->fMainDepth, int(fLevel));
    // An item joins as a leaf: its counts start at zero and grow as its own children are attached.
    // Its top and sibling links are left to the calling code.
    fTotalChildren = 0;
    fChildCount = 0;
    fLastChild = nullptr;
    fIndex = index;
    fHeight = height;
}

// The change in direct children applies to this item alone, while the change in descendants runs
// up through every ancestor. Detaching a child that has three descendants passes -1 and -4.
void TNodeItem::AdjustCounts(TNodeItem *item, int dChildren, int dTotal)
{
    // Tested before the count changes: removing the last remaining child must also clear
    // fLastChild, or it would still point at the child that left.
    const bool dropsToZero = item->fChildCount == -dChildren;
    item->fChildCount += dChildren;
    if (dropsToZero)
        item->fLastChild = nullptr;
    for (TNodeItem *p = item; p; p = p->fParent)
        p->fTotalChildren += dTotal;
}

void TNodeItem::LinkNext(TNodeItem *x)
{
    fNext = x;
    if (x)
        x->fPrev = this;
}

void TNodeItem::LinkPrev(TNodeItem *x)
{
    fPrev = x;
    if (x)
        x->fNext = this;
}

// Moves the whole subtree's count from the old ancestors to the new ones. The sibling links are
// read as they stand at the call: fPrev replaces this item as the old parent's last child, and an
// empty fNext makes it the new parent's last child. Only this item's own level is set here;
// FixSubtree is the method that renews the levels of descendants.
void TNodeItem::SetParentNode(TNodeItem *aNewParent)
{
    const int n = fTotalChildren;
    if (fParent) {
        TNodeItem *old = fParent;
        TNodeItem::AdjustCounts(old, -1, -(n + 1));
        if (old->fLastChild == this)
            old->fLastChild = fPrev;
    }
    fParent = aNewParent;
    if (aNewParent) {
        ++aNewParent->fChildCount;
        aNewParent->fTotalChildren += n + 1;
        if (!fNext)
            aNewParent->fLastChild = this;
        fLevel = std::uint16_t(aNewParent->fLevel + 1);
        for (TNodeItem *p = aNewParent->fParent; p; p = p->fParent)
            p->fTotalChildren += n + 1;
    } else {
        fLevel = 0;
    }
    if (fOwner)
        fOwner->fMainDepth = std::max(fOwner->fMainDepth, int(fLevel));
}

TNodeItem *TNodeItem::AddNode() { return fOwner ? fOwner->AddChildNode(this, nullptr) : nullptr; }

TNodeItem *TNodeItem::InsNode() { return fOwner ? InsNode(fOwner->Defaults().RowHeight()) : nullptr; }

TNodeItem *TNodeItem::InsNode(TNodeInsertMode aInsertMode)
{
    if (!fOwner)
        return nullptr;
    if (aInsertMode == imBefore)
        return fOwner->InsertBeforeNode(this);
    // Inserting after this item means inserting before its next sibling. Without one this item is
    // the last at its level, so appending to the parent, or to the root level, gives the same
    // place.
    if (fNext)
        return fOwner->InsertBeforeNode(fNext);
    if (fParent)
        return fParent->AddNode();
    return fOwner->AddChildNode(nullptr, nullptr);
}

TNodeItem *TNodeItem::InsNode(int aHeight)
{
    if (!fOwner)
        return nullptr;
    TNodeList *tree = fOwner;
    // Must be read before the insertion, because afterwards the row at fIndex + 1 is the new item.
    TNodeItem *first = FirstChild();
    TNodeItem *n = tree->InsertItemAt(this, nullptr, fIndex + 1, aHeight);
    n->fPrev = nullptr;
    n->fNext = first;
    if (first)
        first->fPrev = n;
    else
        fLastChild = n;
    // Inside a batch the links are complete at this point, and scrolling and painting wait until
    // the batch ends.
    if (tree->UpdateCount() > 0)
        return n;
    // A count of 1 means the item has just gained its first child, so its own row is repainted as
    // well.
    if (fChildCount == 1)
        Invalidate();
    if (tree->IsTreeVisible() && n->IsVisible()) {
        vcl::TRect rc;
        // Offset of the new row from the top of the view. With the view at 100 and a new 20-high
        // row at 40, this is -60, and the view moves to 120: a row that was at 150 is now at 170
        // and still appears 50 below the view's top.
        const int y = n->fTop - tree->TopPos();
        if (tree->GetRowRect(n, rc))
            tree->ShiftRowsBelow(y, aHeight);
        else if (y < 0)
            // Rows above the view grew: keep those on screen where they are.
            tree->SetTopPos(tree->TopPos() + aHeight, false);
    }
    tree->UpdateScrollBars();
    return n;
}

void TNodeItem::Delete()
{
    if (fOwner)
        fOwner->DeleteItem(this, false);
}

void TNodeItem::Clear()
{
    if (fOwner)
        fOwner->DeleteItem(this, true);
}

bool TNodeItem::Move(TNodeItem *aDestination, TNodeInsertMode aMode)
{
    return fOwner && fOwner->MoveNode(this, aDestination, aMode);
}

bool TNodeItem::Indent() { return fOwner && fOwner->IndentItem(this); }
bool TNodeItem::UnIndent() { return fOwner && fOwner->UnIndentItem(this); }

void TNodeItem::MoveStep(bool up)
{
    TNodeList *tree = fOwner;
    TNodeItem *sibling = up ? fPrev : fNext;
    if (!tree || !sibling)
        return;
    // Taken before the move, since both the item's index and the list's current index may differ
    // afterwards.
    const bool wasCurrent = tree->ItemIndex() == fIndex;
    const bool editing = tree->EditorActive();
    if (editing)
        tree->CloseEditor();
    bool moved;
    // If either item has children, whole subtrees have to change places, which goes through
    // MoveNode; two leaves take the single-step path.
    if (HasChild() || sibling->HasChild())
        moved = tree->MoveNode(this, sibling, up ? imBefore : imAfter);
    else
        moved = tree->MoveNodeBy(this, up ? -1 : 1);
    if (tree->GridMode() && tree->HasCurrentCell()) {
        if (wasCurrent && moved)
            tree->SetCurrentCellRow(tree->ItemIndex());
        tree->ResetCurrentCell();
        if (editing)
            tree->BeginEdit(tree->CurCol(), tree->ItemIndex(), 0, eoNone);
    }
}

// Once no sibling is left on that side, MoveStep returns without doing anything, so a repeat count
// larger than the distance is allowed. MoveDown works likewise.
void TNodeItem::MoveUp(int aRepeat)
{
    for (int k = 0; k < aRepeat; ++k)
        MoveStep(true);
}

void TNodeItem::MoveDown(int aRepeat)
{
    for (int k = 0; k < aRepeat; ++k)
        MoveStep(false);
}

void TNodeItem::SetExpanded(bool v)
{
    if (Expanded() == v)
        return;
    fFlags.Set(nfExpanded, v);
    TNodeList *tree = fOwner;
    if (!tree)
        return;
    // Read before any row is shown or hidden; the scroll bar decision further down compares this
    // old state with the new total height.
    const int v0 = tree->RowsAreaHeight();
    const bool barNeeded = tree->VertScrollPresent() || v0 < tree->fVisibleHeight;
    const bool editorActive = tree->EditorActive();

    // Signed height of the rows that appear or disappear. Only rows whose visibility really
    // changes count towards it.
    int sum = 0;
    tree->BeginUpdate(fIndex);
    try {
        for (TNodeEnumerator e = GetEnumerator(); e.MoveNext();) {
            TNodeItem *d = e.Current();
            if (v) {
                // Parents come before their children in the walk, so the parent's flag is already
                // renewed here. Expanding A, whose child B is collapsed with a child C, shows B
                // and leaves C hidden; with 20-high rows the sum is 20.
                const bool show = d->fParent->Expanded() && d->fParent->IsVisible();
                if (show && !d->IsVisible())
                    sum += d->fHeight;
                d->fFlags.Set(nfVisible, show);
            } else if (d->IsVisible()) {
                sum -= d->fHeight;
                d->fFlags.Exclude(nfVisible);
                // An editor must not stay open on a row that is being hidden.
                if (editorActive && tree->IsEditing(d))
                    tree->EndEdit(false);
            }
        }
    } catch (...) {
        tree->EndUpdate(false);
        throw;
    }
    tree->EndUpdate(false);
    // In an outer batch the tops are not renewed yet, and with a sum of 0 no row has moved, so
    // there is nothing to shift on screen.
    if (tree->UpdateCount() > 0 || sum == 0)
        return;

    const int oldTop = tree->TopPos();
    const int h = tree->fVisibleHeight;
    // True when the change crosses the point where the rows fit the view: a collapse that makes
    // them fit, or an expansion that makes them overflow. With a view of 200, growing from 180 to
    // 260 takes this path.
    if ((!v && barNeeded && v0 >= h) || (v && !barNeeded && v0 < h)) {
        tree->UpdateScrollBars();
        if (tree->VertScrollAllowed())
            return;
        if (h < v0 + tree->TopPos())
            tree->SetTopPos(std::max(h - v0, 0), true);
        tree->InvalidateTree();
        return;
    }
    if (barNeeded)
        tree->UpdateScrollBars();
    Invalidate();
    if (tree->GutterWidth() > 0)
        tree->InvalidateGutter();
    vcl::TRect rc;
    const bool inView = tree->GetRowRect(this, rc);
    // Screen offset of this row's lower edge, which is where the rows below start to shift.
    const int y = fTop - tree->TopPos() + fHeight;
    if (inView)
        tree->ShiftRowsBelow(y, sum);
    else
        tree->InvalidateTree();
    // On expansion, take a view of 200 and a lower edge at 150. New rows of 80 end at 230, so the
    // view scrolls by 30. New rows of 250 cannot fit at all, so this item goes to the top instead.
    // On collapse, a top position changed by the scroll bar update calls for a full repaint.
    if (!v) {
        if (tree->TopPos() != oldTop)
            tree->InvalidateTree();
    } else if (inView && v0 < y + sum) {
        // The new rows end below the view: bring the last one up, or the item to the top.
        if (v0 < sum)
            tree->SetTopPos(fTop, true);
        else
            tree->SetTopPos(tree->TopPos() + y + sum - v0, true);
    }
}

void TNodeItem::ToggleExpand()
{
    if (!fOwner)
        return;
    TNodeList *tree = fOwner;
    // A counter rather than a flag, so nested toggles keep the mode on until the outermost one
    // finishes. It is lowered on the exception path too, or the mode would stay on.
    ++tree->fSmoothMode;
    try {
        tree->ToggleExpandItem(this);
    } catch (...) {
        --tree->fSmoothMode;
        throw;
    }
    --tree->fSmoothMode;
}

namespace {
void ToggleSubtree(TNodeItem *item, bool expand)
{
    TNodeList *tree = item->Owner();
    if (!tree)
        return;
    // One batch around all the toggles postpones the row positions to its end. The starting item's
    // index and count are read again on every step, so that item must outlive the handlers run by
    // the toggles.
    tree->BeginUpdate(item->Index());
    try {
        if (item->Expanded() != expand)
            item->ToggleExpand();
        // A toggle's handler may add or remove items: walk by index, re-read each time.
        for (int k = item->Index() + 1; k <= item->Index() + item->TotalChildren(); ++k) {
            TNodeItem *d = tree->Items(k);
            if (d && d->HasChild() && d->Expanded() != expand)
                d->ToggleExpand();
        }
    } catch (...) {
        tree->EndUpdate(true);
        throw;
    }
    tree->EndUpdate(true);
}
} // namespace

void TNodeItem::ExpandAll() { ToggleSubtree(this, true); }
void TNodeItem::CollapseAll() { ToggleSubtree(this, false); }

void TNodeItem::ToggleCheck()
{
    SetChecked(!Checked());
    if (!fOwner)
        return;
    // The click notification comes after the flag has changed, so it sees the new state, and the
    // box is painted last to reflect whatever the handler left.
    fOwner->DoCheckClick(this);
    vcl::TRect rc;
    if (fOwner->GetRowRect(this, rc) && !rc.IsEmpty())
        fOwner->PaintCheckbox(this, true, rc);
}

void TNodeItem::Click()
{
    if (fOwner)
        fOwner->DoItemClick(this);
}

void TNodeItem::Edit(std::uint16_t aID)
{
    if (fOwner)
        fOwner->BeginEdit(-1, fIndex, aID, eoNone);
}

// Negative heights become 0, and a zero-height row is legal: the visible-row searches pass over
// it.
void TNodeItem::SetHeight(int value)
{
    value = std::max(value, 0);
    if (value == fHeight)
        return;
    const int delta = value - fHeight;
    fHeight = value;
    // A hidden row takes up no room, so its new height is only stored and no other row moves.
    if (!IsVisible() || !fOwner)
        return;
    TNodeList *tree = fOwner;
    if (tree->UpdateCount() > 0) {
        tree->LowerUpdateIndex(fIndex);
        return;
    }
    // Only later rows shift, each by the same difference: going from 20 to 35 adds 15 to every
    // following top and to the total height.
    tree->fVisibleHeight += delta;
    for (int k = fIndex + 1; k < tree->Count(); ++k)
        tree->fItems[std::size_t(k)]->fTop += delta;
    tree->ItemHeightChanged(this);
}

void TNodeItem::BeginUpdate()
{
    // While this count is above zero, InsertItemAt leaves the indexes of later rows alone when
    // adding under this item and notes from where they are out of date. Many insertions under one
    // parent then avoid a pass over the list each.
    ++Extra().updateCount;
    if (fOwner)
        fOwner->BeginUpdate(-1);
}

void TNodeItem::EndUpdate()
{
    if (UpdateCount() == 0)
        return;
    if (--fExtra->updateCount > 0 || !fOwner)
        return;
    // Inside an outer batch of the tree, with every index right, the tops wait for that
    // batch to end: an expand-all toggling each folder in its own item batch then costs one
    // pass instead of one per folder.
    if (fOwner->UpdateCount() > 1 && fOwner->fStaleIndexFrom < 0)
        fOwner->LowerUpdateIndex(fIndex);
    else
        fOwner->RecalcRowPositions(fIndex, fTop);
    // Closed last, so that the positions are either already right or recorded for the outer batch
    // when the tree's own end-of-batch work runs.
    fOwner->EndUpdate(true);
}

void TNodeItem::Invalidate()
{
    if (!fOwner || UpdateCount() > 0 || fOwner->UpdateCount() > 0)
        return;
    vcl::TRect rc;
    if (fOwner->GetRowRect(this, rc))
        fOwner->InvalidateRect(rc);
}

void TNodeItem::InvalidateContent(int aCol)
{
    if (!fOwner || UpdateCount() > 0 || fOwner->UpdateCount() > 0)
        return;
    vcl::TRect rc;
    if (!fOwner->GetRowRect(this, rc))
        return;
    // A negative column stands for the whole content area rather than one cell.
    if (aCol < 0) {
        fOwner->InvalidateRect(GetContentRect(rc));
        return;
    }
    rc.Left = fOwner->ColumnScreenLeft(aCol);
    rc.Right = rc.Left + fOwner->ColumnScreenWidth(aCol);
    TZELColumns *columns = fOwner->Columns();
    // Scrolled cells never paint over the fixed-left band.
    if (columns && aCol >= columns->FixedLeftCols())
        rc.Left = std::max(rc.Left, columns->FixedLeftWidth());
    fOwner->InvalidateRect(rc);
}

// --- rectangles

vcl::TRect TNodeItem::BoundsRect() const
{
    // Counted from the top of the whole list, not of the view; subtract the list's top position to
    // get a screen offset.
    return {0, fTop, fOwner ? fOwner->ClientWidth() : 0, fTop + fHeight};
}

vcl::TRect TNodeItem::GetPaddRect(const vcl::TRect &itemRect) const
{
    vcl::TRect r = itemRect;
    if (!fOwner)
        return r;
    // The indent covers one folder width per level, plus one for the folder column if shown: at
    // width 20 and level 2 that is 60 with folders and 40 without.
    r.Right = r.Left + fOwner->FolderWidth() * (fOwner->Folders() ? fLevel + 1 : fLevel);
    return r;
}

vcl::TRect TNodeItem::GetFolderRect(const vcl::TRect &itemRect, int aInflate) const
{
    if (!fOwner || !IsVisible() || !Folder())
        return EmptyRect(itemRect);
    const int s = TreeFolderWidth;
    const int fw = fOwner->FolderWidth();
    // Centres the folder box within the folder column of the item's own level. If the box were 10
    // wide, with folder width 20, level 2 and a row starting at 0, it would begin at 5 + 40 = 45
    // before inflation.
    const int left = itemRect.Left + (fw - s) / 2 + fLevel * fw - aInflate;
    const int top = itemRect.Top + (itemRect.Height() - s) / 2 - aInflate;
    return vcl::Bounds(left, top, s + aInflate, s + aInflate);
}

vcl::TRect TNodeItem::GetCheckRect(const vcl::TRect &itemRect, int aInflate) const
{
    if (!fOwner || !IsVisible() || fFlags.Contains(nfNoCheckbox))
        return EmptyRect(itemRect);
    const int c = TreeCheckWidth;
    const int fw = fOwner->FolderWidth();
    // The box is centred in the checkbox column, which follows the indent and the folder column.
    // For a box of 14, a checkbox column of 22, a folder width of 20 and level 1 with folders
    // shown, the offset is 4 + 20 + 20 = 44.
    const int x = itemRect.Left + (fOwner->CheckboxWidth() - c) / 2 + fw * fLevel + (fOwner->Folders() ? fw : 0);
    const int y = itemRect.Top + (itemRect.Height() - c) / 2;
    return vcl::Bounds(x, y, c, c).Inflated(aInflate, aInflate);
}

vcl::TRect TNodeItem::GetContentRect(const vcl::TRect &itemRect) const
{
    if (!fOwner || !IsVisible())
        return EmptyRect(itemRect);
    vcl::TRect r = itemRect;
    const int fw = fOwner->FolderWidth();
    // Content starts after the indent, the folder column and the checkbox column: level 1, folder
    // width 20 and checkbox width 22 give 20 + 20 + 22 = 62.
    r.Left = fLevel * fw + (fOwner->Folders() ? fw : 0) + (fOwner->Checkboxes() ? fOwner->CheckboxWidth() : 0);
    r.Right = r.Left + fOwner->ClientWidth();
    return r;
}

// --- grid row

TZELRow::~TZELRow()
{
    // The row owns the block attached to each cell and releases it with free, so such blocks must
    // come from the malloc family, and no destructor runs for what they hold.
    for (TZELCellData &d : fDatas)
        std::free(d.OwnsPtr);
}

void TZELRow::AttachToTree(TNodeList *tree, TNodeItem *parent, int index, int height)
{
    TNodeItem::AttachToTree(tree, parent, index, height);
    // Cells are created as the row joins the tree, one per column. InsertItemAt attaches the row
    // before it calls DoItemCreate, so the cells exist by then.
    if (tree->GridMode() && tree->Columns())
        SetColCount(tree->Columns()->Count());
}

namespace {
[[noreturn]] void UseAddRow() { throw rtl::Exception(QStringLiteral("Use the 'AddRow' function")); }
} // namespace

// The inherited versions would pass no item along, and InsertItemAt would then create a plain
// TNodeItem without cells. Throwing here forces callers to AddRow and InsRow, which supply a real
// grid row.
TNodeItem *TZELRow::AddNode() { UseAddRow(); }
TNodeItem *TZELRow::InsNode() { UseAddRow(); }
TNodeItem *TZELRow::InsNode(TNodeInsertMode) { UseAddRow(); }
TNodeItem *TZELRow::InsNode(int) { UseAddRow(); }

TZELRow *TZELRow::AddRow()
{
    if (!fOwner)
        return nullptr;
    // The new row belongs to the list as soon as InsertItemAt takes it. The cast holds because
    // AddChildNode returns the very item it was given.
    return static_cast<TZELRow *>(fOwner->AddChildNode(this, new TZELRow()));
}

TZELRow *TZELRow::InsRow()
{
    if (!fOwner)
        return nullptr;
    return static_cast<TZELRow *>(fOwner->InsertBeforeNode(this, new TZELRow()));
}

void TZELRow::SetColCount(int value)
{
    value = std::max(value, 0);
    if (value == ColCount())
        return;
    // Going from 5 columns to 3 frees the blocks of cells 3 and 4. This must come before the
    // resize, which drops the only pointers to them.
    for (int k = value; k < ColCount(); ++k)
        std::free(fDatas[std::size_t(k)].OwnsPtr);
    fValues.resize(std::size_t(value));
    fDatas.resize(std::size_t(value));
}

void TZELRow::SetFullRow(bool value)
{
    if (FullRow() == value)
        return;
    // The flag is stored inverted: nfGrid is set when the row is not a full row.
    fFlags.Set(nfGrid, !value);
    Invalidate();
}

void TZELRow::SetRowType(TZELRowType value)
{
    if (value == fRowType)
        return;
    fRowType = value;
    Invalidate();
}

TZELColumn *TZELRow::Column(int aCol) const
{
    TZELColumns *columns = fOwner ? fOwner->Columns() : nullptr;
    return columns && aCol < columns->Count() ? columns->Items(aCol) : nullptr;
}

// Returns what the cell shows rather than what is stored. An index out of range gives a default
// value, and without a column the stored value comes back unchanged. A row-number column ignores
// the store and counts from 1, so row index 3 gives 4. Otherwise DoCellData is called before the
// value is returned.
TZELValue TZELRow::GetCell(int aCol) const
{
    if (!InRange(aCol))
        return {};
    const TZELValue &stored = fValues[std::size_t(aCol)];
    TZELColumn *column = Column(aCol);
    if (!column)
        return stored;
    if (column->DataType() == dtRowNumber)
        return TZELValue(fIndex + 1);
    // A copy, so nothing done to it in DoCellData reaches the stored cell.
    TZELValue value = stored;
    const TZELCellData &data = fDatas[std::size_t(aCol)];
    TCellParams params;
    params.DataType = column->DataType();
    params.ShowEmpty = column->ShowZeroValue();
    params.Readonly = data.ReadOnly();
    params.WinBtn = data.WinBtn() || data.DataType == dtColor;
    fOwner->DoCellData(aCol, fIndex, value, params);
    return value;
}

void TZELRow::SetCell(int aCol, const TZELValue &aValue)
{
    // Compared with the stored value, not with GetCell's result, which may differ from it.
    if (!InRange(aCol) || fValues[std::size_t(aCol)] == aValue)
        return;
    TZELColumn *column = Column(aCol);
    TNodeList *tree = column ? fOwner : nullptr;
    const bool isBool = column && column->DataType() == dtBool;
    // Read before the value is stored, so that it can be compared afterwards and the header
    // repainted only if the state changed.
    const TAllCheckboxState before = isBool ? column->AllCheckboxState() : acsUnchecked;
    // The footer has to drop the old value while it is still stored and take in the new one only
    // after the assignment; in another order the total would be wrong.
    if (tree)
        tree->ExcludeFooter(aCol, this);
    fValues[std::size_t(aCol)] = aValue;
    fFlags.Include(nfModified);
    if (!tree)
        return;
    tree->IncludeFooter(aCol, this);
    // In a batch the footer totals are still kept up to date, but repainting and the change
    // message are skipped.
    if (tree->UpdateCount() > 0)
        return;
    if (tree->IsCurrentCell(aCol, fIndex))
        tree->FormatCellContent();
    InvalidateContent(aCol);
    if (!tree->InEditEvent())
        tree->PostToWindow(UM_CELLCHANGED, rtl::WPARAM(aCol), rtl::LPARAM(fIndex));
    if (isBool && column->AllCheckboxState() != before)
        tree->InvalidateHeader();
    if (column->AffectsTotals()) {
        TZELColumns *columns = tree->Columns();
        for (int k = 0; k < columns->Count(); ++k) {
            TZELColumn *other = columns->Items(k);
            if (k == aCol || !(other->FooterType() == ftAvg || other->FooterType() == ftSum || other->DataType() == dtBool))
                continue;
            tree->ExcludeFooter(k, this);
            tree->IncludeFooter(k, this);
            tree->RefreshFooter(k);
        }
    }
    tree->RefreshFooter(aCol);
}

// These pointers lead straight into the row's arrays, so SetColCount may invalidate them. Writing
// through them also bypasses SetCell: no modified flag, no footer update and no repaint.
TZELValue *TZELRow::getPCell(int aCol) { return InRange(aCol) ? &fValues[std::size_t(aCol)] : nullptr; }
TZELCellData *TZELRow::getPCellDatas(int aCol) { return InRange(aCol) ? &fDatas[std::size_t(aCol)] : nullptr; }

void *TZELRow::GetObjects(int aCol) const { return InRange(aCol) ? fDatas[std::size_t(aCol)].OwnsPtr : nullptr; }

void TZELRow::SetObjects(int aCol, void *value)
{
    if (!InRange(aCol))
        return;
    void *&block = fDatas[std::size_t(aCol)].OwnsPtr;
    // The row takes ownership of the new block and frees the old one. Without this test, setting
    // the same pointer again would free the block and then keep it.
    if (block == value)
        return;
    std::free(block);
    block = value;
}

// These accessors accept any index: reading a cell out of range gives false or ctNone, and writing
// to one is ignored.
bool TZELRow::getIsReadOnly(int aCol) const { return InRange(aCol) && fDatas[std::size_t(aCol)].ReadOnly(); }
void TZELRow::setIsReadOnly(int aCol, bool value)
{
    if (InRange(aCol))
        fDatas[std::size_t(aCol)].SetReadOnly(value);
}
bool TZELRow::getIsEditable(int aCol) const { return InRange(aCol) && fDatas[std::size_t(aCol)].Editable(); }
void TZELRow::setIsEditable(int aCol, bool value)
{
    if (InRange(aCol))
        fDatas[std::size_t(aCol)].SetEditable(value);
}
TZELCellType TZELRow::getCellType(int aCol) const { return InRange(aCol) ? fDatas[std::size_t(aCol)].CellType : ctNone; }
void TZELRow::setCellType(int aCol, TZELCellType value)
{
    if (InRange(aCol))
        fDatas[std::size_t(aCol)].CellType = value;
}
bool TZELRow::getWinBtn(int aCol) const
{
    // A colour cell reports a button even if its own flag is off.
    return InRange(aCol) && (fDatas[std::size_t(aCol)].WinBtn() || fDatas[std::size_t(aCol)].DataType == dtColor);
}
void TZELRow::setWinBtn(int aCol, bool value)
{
    if (InRange(aCol))
        fDatas[std::size_t(aCol)].SetWinBtn(value);
}
bool TZELRow::getShowDecimal(int aCol) const { return InRange(aCol) && fDatas[std::size_t(aCol)].ShowDecimal(); }
void TZELRow::setShowDecimal(int aCol, bool value)
{
    if (InRange(aCol))
        fDatas[std::size_t(aCol)].SetShowDecimal(value);
}

void TZELRow::ExchangeCells(int aCol1, int aCol2)
{
    if (!InRange(aCol1) || !InRange(aCol2) || aCol1 == aCol2)
        return;
    // Value and data change places together, and swapping the records leaves each attached block
    // with exactly one owner.
    std::swap(fValues[std::size_t(aCol1)], fValues[std::size_t(aCol2)]);
    std::swap(fDatas[std::size_t(aCol1)], fDatas[std::size_t(aCol2)]);
}

// --- edit atoms of the visible rows

TEditAtomEnumerator::TEditAtomEnumerator(const TNodeList *list, TNodeItem *start, bool forward)
    : fList(list), fStart(start), fForward(forward)
{
    if (!fStart && fList)
        fStart = forward ? fList->FirstVisible() : fList->LastVisible();
    fRow = fStart;
    // The value -10 means "begin at the last atom of the row", whose index is not known until the
    // atoms are fetched. It has to differ from -1, which is where a backward count ends when a row
    // is used up.
    fAtomIndex = forward ? 0 : -10;
}

// Goes round the visible rows once, starting at fStart, and ends when it would return there. The
// row and atom index are kept between calls, so each call resumes just past the last edit atom
// found. The atoms are fetched anew each time.
bool TEditAtomEnumerator::MoveNext()
{
    constexpr int kFromEnd = -10;
    fAtom = nullptr;
    while (fRow) {
        const std::vector<TAtomItem *> atoms = fRow->Content().GetAllAtoms();
        if (fForward) {
            while (fAtomIndex < int(atoms.size())) {
                TAtomItem *atom = atoms[std::size_t(fAtomIndex++)];
                if (auto *edit = dynamic_cast<TAtomEdit *>(atom)) {
                    fAtom = edit;
                    return true;
                }
            }
            TNodeItem *next = fRow->NextVisible();
            if (!next)
                next = fList->FirstVisible();
            // Past the last visible row the walk continues at the first; coming back to the start
            // sets the row to null, which ends this loop and all later calls.
            fRow = next == fStart ? nullptr : next;
            fAtomIndex = 0;
        } else {
            // With three atoms the count goes 2, 1, 0; a row with none starts at -1 and is passed
            // over.
            if (fAtomIndex == kFromEnd)
                fAtomIndex = int(atoms.size()) - 1;
            while (fAtomIndex >= 0) {
                TAtomItem *atom = atoms[std::size_t(fAtomIndex--)];
                if (auto *edit = dynamic_cast<TAtomEdit *>(atom)) {
                    fAtom = edit;
                    return true;
                }
            }
            TNodeItem *prev = fRow->PrevVisible();
            if (!prev)
                prev = fList->LastVisible();
            fRow = prev == fStart ? nullptr : prev;
            fAtomIndex = kFromEnd;
        }
    }
    return false;
}

// --- the list

TNodeList::TNodeList() = default;

TNodeList::~TNodeList() = default;

// Null for any index outside the list. The neighbour methods and enumerators depend on this to
// stop at the ends.
TNodeItem *TNodeList::Items(int index) const
{
    return index >= 0 && index < Count() ? fItems[std::size_t(index)].get() : nullptr;
}

TNodeItem *TNodeList::FirstVisible() const
{
    for (const auto &item : fItems)
        if (item->IsVisible() && item->Height() > 0)
            return item.get();
    return nullptr;
}

TNodeItem *TNodeList::LastVisible() const
{
    // Asks for the row at the last pixel: with a total height of 100, that is offset 99.
    return fVisibleHeight > 0 ? ItemAtY(fVisibleHeight - 1) : nullptr;
}

// Valid offsets run from 0 to the total height less one. The binary search works because tops
// never decrease along the list, so it must not be relied on while positions are waiting to be
// recomputed.
TNodeItem *TNodeList::ItemAtY(int y) const
{
    if (y < 0 || y >= fVisibleHeight)
        return nullptr;
    // The last item whose top is at or above y.
    auto it = std::upper_bound(fItems.begin(), fItems.end(), y,
                               [](int value, const std::unique_ptr<TNodeItem> &item) { return value < item->Top(); });
    if (it == fItems.begin())
        return nullptr;
    TNodeItem *item = std::prev(it)->get();
    // A hidden item shares its top with the rows after its collapsed ancestor, and an
    // empty row holds no offset: step back to the visible row that does.
    while (item) {
        // Climbing ends at the latest at a root item, since root items are given the visible flag.
        while (!item->IsVisible())
            item = item->Parent();
        if (item->Height() > 0)
            break;
        item = item->PrevRow();
    }
    return item && y < item->Top() + item->Height() ? item : nullptr;
}

TEditAtomEnumerable TNodeList::EditableAtoms(TNodeItem *aStart, bool aForward) const
{
    return {this, aStart, aForward};
}

// A negative index opens the batch without asking for any rows to be repositioned.
void TNodeList::BeginUpdate(int aIndex)
{
    ++fUpdateCount;
    if (aIndex >= 0)
        LowerUpdateIndex(aIndex);
}

void TNodeList::EndUpdate(bool aRefresh)
{
    // An end without a matching begin is ignored. Only the end that brings the count to zero does
    // any work.
    if (fUpdateCount == 0)
        return;
    if (--fUpdateCount > 0)
        return;
    if (fUpdateIndex >= 0) {
        const int from = fUpdateIndex;
        // Cleared before the recalculation, so the next batch starts with nothing recorded.
        fUpdateIndex = -1;
        RecalcRowPositions(from);
    }
    UpdateEnded(aRefresh);
}

void TNodeList::LowerUpdateIndex(int aIndex)
{
    // The lowest index is enough, because recomputing from it covers every later row: 7, then 3,
    // then 5 leaves 3.
    if (fUpdateIndex < 0 || aIndex < fUpdateIndex)
        fUpdateIndex = aIndex;
}

// Derives the starting top from the row before, so the position of that row must already be right.
void TNodeList::RecalcRowPositions(int aIndex)
{
    aIndex = std::clamp(aIndex, 0, Count());
    int top = 0;
    if (aIndex > 0) {
        const TNodeItem *prev = fItems[std::size_t(aIndex - 1)].get();
        top = prev->fTop + (prev->IsVisible() ? prev->fHeight : 0);
    }
    RecalcRowPositions(aIndex, top);
}

void TNodeList::RecalcRowPositions(int aIndex, int aTop)
{
    aIndex = std::max(aIndex, 0);
    // Every index from aIndex on is about to be rewritten, so an out-of-date range beginning there
    // or later is gone.
    if (fStaleIndexFrom >= aIndex)
        fStaleIndexFrom = -1;
    for (int k = aIndex; k < Count(); ++k) {
        TNodeItem *item = fItems[std::size_t(k)].get();
        item->fIndex = k;
        item->fTop = aTop;
        // A hidden row receives the running top but adds nothing to it. For three 20-high rows
        // with the middle one hidden, the tops are 0, 20 and 20 and the total is 40.
        if (item->IsVisible())
            aTop += item->fHeight;
    }
    // A start equal to Count() changes no row but still sets the total, as is needed when the tail
    // of the list has gone.
    if (aIndex <= Count())
        fVisibleHeight = aTop;
}

// Takes ownership of the item, creating a plain one if none is given, and keeps flat order, counts
// and tops in step. It does not set sibling links; callers do that. The index must be where the
// item belongs under its parent.
TNodeItem *TNodeList::InsertItemAt(TNodeItem *parent, TNodeItem *item, int index, int height)
{
    index = std::clamp(index, 0, Count());
    std::unique_ptr<TNodeItem> owned(item ? item : new TNodeItem());
    item = owned.get();
    // A height the item already has wins over the one passed in.
    if (item->fHeight > 0)
        height = item->fHeight;
    height = std::max(height, 0);
    int top = 0;
    if (index > 0) {
        const TNodeItem *prev = fItems[std::size_t(index - 1)].get();
        top = prev->fTop + (prev->IsVisible() ? prev->fHeight : 0);
    } else if (!fItems.empty()) {
        top = fItems.front()->fTop;
    }
    fItems.insert(fItems.begin() + index, std::move(owned));
    item->AttachToTree(this, parent, index, height);
    item->fTop = top;
    const bool visible = item->IsVisible();
    // Normally all later rows are renumbered at once and move down if the new row is visible.
    // While the parent is in its own batch that pass is put off, and the first out-of-date index
    // is recorded instead.
    if (!parent || parent->UpdateCount() == 0)
        for (int k = index + 1; k < Count(); ++k) {
            TNodeItem *later = fItems[std::size_t(k)].get();
            later->fIndex = k;
            if (visible)
                later->fTop += height;
        }
    else {
        LowerUpdateIndex(index);
        if (fStaleIndexFrom < 0 || index < fStaleIndexFrom)
            fStaleIndexFrom = index;
    }
    if (visible)
        fVisibleHeight += height;
    // Runs before the calling method has linked the siblings, so fPrev and fNext of the new item
    // are not set up yet.
    DoItemCreate(item);
    return item;
}

TNodeItem *TNodeList::AddChildNode(TNodeItem *parent, TNodeItem *item)
{
    // A new last child goes behind the parent's whole subtree: a parent at row 2 with three
    // descendants puts it at row 6.
    const int index = parent ? parent->fIndex + parent->fTotalChildren + 1 : Count();
    TNodeItem *prev = parent ? parent->fLastChild : f1stLevelTeal;
    item = InsertItemAt(parent, item, index, Defaults().RowHeight());
    item->fNext = nullptr;
    item->LinkPrev(prev);
    if (parent)
        parent->fLastChild = item;
    else
        f1stLevelTeal = item;
    // Rows added inside a batch, such as a bulk load, start out unmodified; rows added singly
    // count as modified.
    item->fFlags.Set(nfModified, fUpdateCount == 0);
    return item;
}

TNodeItem *TNodeList::InsertBeforeNode(TNodeItem *node, TNodeItem *item)
{
    // Without a reference node the item is appended at root level.
    if (!node)
        return AddChildNode(nullptr, item);
    TNodeItem *prev = node->fPrev;
    item = InsertItemAt(node->fParent, item, node->fIndex, Defaults().RowHeight());
    item->LinkPrev(prev);
    if (!prev)
        item->fPrev = nullptr;
    item->LinkNext(node);
    item->fFlags.Set(nfModified, fUpdateCount == 0);
    return item;
}

bool TNodeList::ExchangeSiblings(TNodeItem *first, TNodeItem *second)
{
    // The two must be adjacent siblings in this order, because the rotation below treats their
    // subtrees as one unbroken range.
    if (!first || !second || first->fNext != second || first->fOwner != this)
        return false;
    // With first at row 2 with one descendant and second at row 4 with two, the range is rows 2 to
    // 6. Afterwards second holds rows 2 to 4 and first rows 5 and 6.
    const int a = first->fIndex;
    const int b = second->fIndex;
    const int end = b + second->fTotalChildren + 1;
    // [a, b) holds the first subtree, [b, end) the second: the second comes first now.
    std::rotate(fItems.begin() + a, fItems.begin() + b, fItems.begin() + end);
    TNodeItem *p = first->fPrev;
    TNodeItem *n = second->fNext;
    second->fPrev = p;
    if (p)
        p->fNext = second;
    second->LinkNext(first);
    first->fNext = n;
    if (n)
        n->fPrev = first;
    if (first->fParent) {
        if (first->fParent->fLastChild == second)
            first->fParent->fLastChild = first;
    } else if (f1stLevelTeal == second) {
        f1stLevelTeal = first;
    }
    if (fUpdateCount > 0)
        LowerUpdateIndex(a);
    for (int k = a; k < end; ++k)
        fItems[std::size_t(k)]->fIndex = k;
    RecalcRowPositions(a);
    return true;
}

// Exchanges two single rows, leaving levels, parents and counts alone. Both must therefore be
// leaves under the same parent.
void TNodeList::SwapItems(TNodeItem *a, TNodeItem *b)
{
    if (a->fIndex > b->fIndex)
        std::swap(a, b);
    const int i = a->fIndex;
    const int j = b->fIndex;
    TNodeItem *ap = a->fPrev;
    TNodeItem *bn = b->fNext;
    // Neighbours need their own case: the general one would read each as the other's neighbour and
    // link an item to itself.
    if (a->fNext == b) {
        b->fPrev = ap;
        b->fNext = a;
        a->fPrev = b;
        a->fNext = bn;
    } else {
        TNodeItem *an = a->fNext;
        TNodeItem *bp = b->fPrev;
        a->fPrev = bp;
        a->fNext = bn;
        b->fPrev = ap;
        b->fNext = an;
        an->fPrev = b;
        bp->fNext = a;
    }
    if (ap)
        ap->fNext = b;
    if (bn)
        bn->fPrev = a;
    if (a->fParent) {
        if (a->fParent->fLastChild == b)
            a->fParent->fLastChild = a;
    } else if (f1stLevelTeal == b) {
        f1stLevelTeal = a;
    }
    std::swap(a->fIndex, b->fIndex);
    std::swap(a->fTop, b->fTop);
    std::swap(fItems[std::size_t(i)], fItems[std::size_t(j)]);
    // Rows between the two move by the height difference. With a 20 high at 0, a 20-high row at 20
    // and b 50 high at 40, b ends at 0, the middle row at 50 and a at 70. The total is unchanged,
    // so rows after them stay put.
    const int shift = b->fHeight - a->fHeight;
    if (shift != 0 && a->IsVisible())
        for (int k = i + 1; k <= j; ++k)
            fItems[std::size_t(k)]->fTop += shift;
}

// Renews level and visibility from the top down; flat order ensures a parent is done before its
// children. The item's parent, index and descendant count must be right before the call.
void TNodeList::FixSubtree(TNodeItem *x)
{
    const int end = x->fIndex + x->fTotalChildren;
    for (int k = x->fIndex; k <= end; ++k) {
        TNodeItem *item = fItems[std::size_t(k)].get();
        const TNodeItem *p = item->fParent;
        item->fLevel = p ? std::uint16_t(p->fLevel + 1) : 0;
        item->fFlags.Set(nfVisible, !p || (p->Expanded() && p->IsVisible()));
        fMainDepth = std::max(fMainDepth, int(item->fLevel));
    }
}

// Makes x the last child of v, its previous sibling. No rows move: v's subtree ends just before x,
// exactly where a last child of v belongs.
void TNodeList::IndentUnder(TNodeItem *x, TNodeItem *v)
{
    TNodeItem *p = x->fParent;
    const int t = x->fTotalChildren;
    if (p) {
        if (p->fLastChild == x)
            p->fLastChild = v;
        // Taken off p's chain here and added back through v below. If p has a leaf v and an x with
        // three descendants, its total goes 5, 1, 5, while its direct children drop from 2 to 1.
        TNodeItem::AdjustCounts(p, -1, -(t + 1));
    } else {
        --fRootCount;
        if (f1stLevelTeal == x)
            f1stLevelTeal = v;
    }
    v->fNext = x->fNext;
    if (x->fNext)
        x->fNext->fPrev = v;
    x->fPrev = v->fLastChild;
    if (x->fPrev)
        x->fPrev->fNext = x;
    x->fNext = nullptr;
    x->fParent = v;
    v->fLastChild = x;
    TNodeItem::AdjustCounts(v, 1, t + 1);
    FixSubtree(x);
    RecalcRowPositions(x->fIndex);
}

// Makes x the next sibling of p. The caller must already have taken x out of p's counts and links
// and have its rows directly behind p's remaining subtree, with right indexes, because FixSubtree
// reads them.
void TNodeList::LinkAfterParent(TNodeItem *x, TNodeItem *p)
{
    TNodeItem *g = p->fParent;
    TNodeItem *n = p->fNext;
    x->fPrev = p;
    p->fNext = x;
    x->fNext = n;
    if (n)
        n->fPrev = x;
    x->fParent = g;
    if (g) {
        TNodeItem::AdjustCounts(g, 1, x->fTotalChildren + 1);
        if (!n)
            g->fLastChild = x;
    } else {
        ++fRootCount;
        if (f1stLevelTeal == p)
            f1stLevelTeal = x;
    }
    FixSubtree(x);
}

// Needs x to be the last child. Its rows already end p's subtree, so lowering p's counts leaves
// them directly behind it and nothing has to be moved.
void TNodeList::OutdentLast(TNodeItem *x)
{
    TNodeItem *p = x->fParent;
    const int t = x->fTotalChildren;
    TNodeItem *w = x->fPrev;
    TNodeItem::AdjustCounts(p, -1, -(t + 1));
    p->fLastChild = w;
    if (w)
        w->fNext = nullptr;
    LinkAfterParent(x, p);
    RecalcRowPositions(x->fIndex);
}

// Needs x to have a next sibling. The later siblings stay with p, so x's rows must pass behind
// them. With p at row 2, six descendants, and x at row 4 with one, rows 6 to 8 move up to 4 to 6
// and x lands on rows 7 and 8.
void TNodeList::OutdentMiddle(TNodeItem *x)
{
    TNodeItem *p = x->fParent;
    const int t = x->fTotalChildren;
    const int a = x->fIndex;
    // Taken before the counts are lowered, since it must span x's rows as well.
    const int pEnd = p->fIndex + p->fTotalChildren + 1;
    TNodeItem *xp = x->fPrev;
    TNodeItem *xn = x->fNext;
    if (xp)
        xp->fNext = xn;
    xn->fPrev = xp;
    TNodeItem::AdjustCounts(p, -1, -(t + 1));
    std::rotate(fItems.begin() + a, fItems.begin() + a + t + 1, fItems.begin() + pEnd);
    for (int k = a; k < pEnd; ++k)
        fItems[std::size_t(k)]->fIndex = k;
    LinkAfterParent(x, p);
    RecalcRowPositions(a);
}

void TNodeList::ExchangeColumnCells(int aCol1, int aCol2)
{
    // Items that are not grid rows have no cells and are passed over.
    for (const auto &item : fItems)
        if (auto *row = dynamic_cast<TZELRow *>(item.get()))
            row->ExchangeCells(aCol1, aCol2);
}

// Children lie behind their parents in the list, so removing from the back destroys every child
// before its parent.
void TNodeList::ClearItems()
{
    // Last first, so no item outlives what it points to.
    while (!fItems.empty())
        fItems.pop_back();
    fVisibleHeight = 0;
    fRootCount = 0;
    f1stLevelTeal = nullptr;
    fMainDepth = 0;
    fStaleIndexFrom = -1;
}
