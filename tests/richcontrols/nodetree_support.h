/*
 * Lets the item list and column code run without a real control or window. TestTree inherits the
 * genuine TNodeList and implements the callbacks of both the list and the columns, so a change
 * made by a test goes through the real list code and comes back here as a logged call or a
 * counter. A test sets the public fields, acts, then reads the logs, with ClearLog between steps.
 * ListInvariantsHold recomputes positions, parent ranges and counts from the items and compares
 * them with what the list reports.
 */
#pragma once
// A stand-in for the node tree control: it owns a flat item list and a column collection,
// answers the view questions from a few settings (a rows area of `rowsArea` pixels
// scrolled by `topPos`) and records what the items and columns ask of it.
#include "richcontrols/Didar.ZELControls.Columns.h"
#include "richcontrols/Didar.ZELControls.Nodes.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <tuple>
#include <vector>

class TestTree : public TNodeList, public IZELColumnsOwner {
public:
    // Members are built in declaration order: the settings above columns exist when it receives
    // this pointer, the logs below it do not, so its constructor may ask questions but must not
    // cause a logged call.
    TestTree() : columns(this) {}
    // The items go while this object is still whole. Once this body ends, the columns and logs are
    // destroyed and virtual calls no longer reach these overrides.
    ~TestTree() override { ClearItems(); }

    // --- settings
    TNodeDefaults defaults;
    bool autoEdit = false;
    bool grid = false;
    int clientWidth = 400;
    int folderWidth = 24;
    int checkboxWidth = 20;
    bool folders = true;
    bool checkboxes = false;
    bool treeVisible = true;
    int rowsArea = 200;
    bool vertBarPresent = false;
    bool vertAllowed = true;
    int topPos = 0;
    int gutter = 0;
    bool loading = false;
    bool designing = false;
    bool hasWindow = true;
    int mainCol = -1;
    int leftPos = 0;
    int sortCol = -1;
    int curCol = -1;
    int itemIndex = -1;
    bool editorActive = false;
    // Compared by pointer in IsEditing. A test sets it to simulate an open edit, and EndEdit sets
    // it back to null.
    const TNodeItem *edited = nullptr;
    bool inEditEvent = false;
    bool currentCell = false;
    // Supplies cell contents on demand; while it is empty, DoCellData leaves the value and the
    // parameters as they came.
    std::function<void(int, int, TZELValue &, TCellParams &)> onCellData;
    rtl::TComponent component;
    TZELColumns columns;

    // --- what was asked
    std::vector<std::pair<int, int>> shifts; // (y, delta)
    std::vector<int> topPosWrites;
    int scrollBarUpdates = 0;
    int treeRepaints = 0;
    int headerRepaints = 0;
    std::vector<vcl::TRect> invalidated;
    std::vector<std::tuple<rtl::UINT, rtl::WPARAM, rtl::LPARAM>> posted;
    std::vector<std::pair<int, int>> exchanged;
    std::vector<int> redraws; // the redraw sets' bits
    int currentCellResets = 0;
    int visibleChanges = 0;
    int endedEdits = 0;
    int closedEditors = 0;
    QStringList footerLog;
    std::vector<TNodeItem *> created;
    int endedBatches = 0;

    // Settings are untouched. The lists exchanged and created and the counters closedEditors and
    // endedBatches keep their contents too, so compare those with a value taken earlier.
    void ClearLog()
    {
        shifts.clear();
        topPosWrites.clear();
        scrollBarUpdates = treeRepaints = headerRepaints = currentCellResets = visibleChanges = endedEdits = 0;
        invalidated.clear();
        posted.clear();
        redraws.clear();
        footerLog.clear();
    }

    // --- shared by both interfaces
    int ClientWidth() const override { return clientWidth; }
    int FolderWidth() const override { return folderWidth; }
    int CheckboxWidth() const override { return checkboxWidth; }
    bool Folders() const override { return folders; }
    bool Checkboxes() const override { return checkboxes; }
    // The message is only recorded and reported as posted; nothing delivers it, so a test that
    // wants its effect has to trigger that itself.
    bool PostToWindow(rtl::UINT msg, rtl::WPARAM w, rtl::LPARAM l) override
    {
        posted.emplace_back(msg, w, l);
        return true;
    }
    void ResetCurrentCell() override { ++currentCellResets; }
    void RefreshFooter(int col) override { footerLog << QStringLiteral("refresh %1").arg(col); }
    int CurCol() const override { return curCol; }

    // --- the item list's questions
    TNodeDefaults &Defaults() override { return defaults; }
    bool AutoEdit() const override { return autoEdit; }
    bool GridMode() const override { return grid; }
    // The question is const but the caller gets a modifiable collection. The cast is well defined
    // as long as the TestTree object itself was not declared const.
    TZELColumns *Columns() const override { return const_cast<TZELColumns *>(&columns); }
    bool IsTreeVisible() const override { return treeVisible; }
    int RowsAreaHeight() const override { return rowsArea; }
    bool VertScrollPresent() const override { return vertBarPresent; }
    bool VertScrollAllowed() const override { return vertAllowed; }
    int TopPos() const override { return topPos; }
    // Takes the value without clamping and logs it even when unchanged, so a test sees exactly
    // what was computed and how often.
    void SetTopPos(int value, bool) override
    {
        topPos = value;
        topPosWrites.push_back(value);
    }
    void UpdateScrollBars() override { ++scrollBarUpdates; }
    // The rectangle is filled in even when the answer is false. With topPos 40 and a rows area of
    // 200, an item at 230 of height 20 gives 190 to 210 and counts as on screen, being partly
    // visible; one at 250 gives 210 to 230 and does not.
    bool GetRowRect(const TNodeItem *item, vcl::TRect &rect) const override
    {
        rect = {0, item->Top() - topPos, clientWidth, item->Top() - topPos + item->Height()};
        return item->IsVisible() && item->Height() > 0 && rect.Bottom > 0 && rect.Top < rowsArea;
    }
    void InvalidateRect(const vcl::TRect &rect) override { invalidated.push_back(rect); }
    void InvalidateTree() override { ++treeRepaints; }
    void InvalidateHeader() override { ++headerRepaints; }
    int GutterWidth() const override { return gutter; }
    void InvalidateGutter() override {}
    void ShiftRowsBelow(int y, int delta) override { shifts.emplace_back(y, delta); }
    void ItemHeightChanged(TNodeItem *) override {}
    bool EditorActive() const override { return editorActive; }
    bool IsEditing(const TNodeItem *item) const override { return item == edited; }
    void EndEdit(bool) override
    {
        ++endedEdits;
        edited = nullptr;
    }
    void CloseEditor() override { ++closedEditors; }
    // Accepts the request without touching edited, so IsEditing does not change as a result.
    bool BeginEdit(int, int, std::uint16_t, TAtomEditOption) override { return true; }
    void DoItemCreate(TNodeItem *item) override { created.push_back(item); }
    void ToggleExpandItem(TNodeItem *item) override { item->SetExpanded(!item->Expanded()); }
    void DoCheckClick(TNodeItem *) override {}
    void PaintCheckbox(TNodeItem *, bool, const vcl::TRect &) override {}
    void DoItemClick(TNodeItem *) override {}
    int ItemIndex() const override { return itemIndex; }
    void SetItemIndex(int value) override { itemIndex = value; }
    void SetCurrentItem(TNodeItem *item) override { itemIndex = item ? item->Index() : -1; }
    void DeleteItem(TNodeItem *, bool) override { ADD_FAILURE() << "deletion is not part of these tests"; }
    // Adjacent siblings only, as the items ask for.
    bool MoveNode(TNodeItem *item, TNodeItem *destination, TNodeInsertMode mode) override
    {
        // ExchangeSiblings gets the upper sibling first, here as in MoveNodeBy. Moving before the
        // destination means that the destination stands above the item; any other mode takes it to
        // stand below.
        const bool moved = mode == imBefore ? ExchangeSiblings(destination, item) : ExchangeSiblings(item, destination);
        // Index() is read after the exchange, when it gives the new row. An existing selection
        // goes to the moved item whichever row it was on, and -1 stays -1.
        if (moved && itemIndex >= 0)
            itemIndex = item->Index();
        return moved;
    }
    bool MoveNodeBy(TNodeItem *item, int steps) override
    {
        // Only the sign of steps counts: -3 exchanges with the previous sibling once, just as -1
        // does.
        const bool moved = steps < 0 ? ExchangeSiblings(item->Prev(), item) : ExchangeSiblings(item, item->Next());
        if (moved && itemIndex >= 0)
            itemIndex = item->Index();
        return moved;
    }
    bool IndentItem(TNodeItem *) override { return false; }
    bool UnIndentItem(TNodeItem *) override { return false; }
    TNodeItem *NextInView(TNodeItem *) const override { return nullptr; }
    QString ReportGutterGroup(TNodeItem *) override { return {}; }
    bool HasCurrentCell() const override { return currentCell; }
    bool IsCurrentCell(int col, int row) const override { return currentCell && col == curCol && row == itemIndex; }
    void SetCurrentCellRow(int) override {}
    void FormatCellContent() override { footerLog << QStringLiteral("format"); }
    // Column position less the horizontal scroll: a column at 120 with leftPos 50 starts at 70,
    // and one scrolled out on the left gets a negative value.
    int ColumnScreenLeft(int col) const override { return columns.Items(col)->Left() - leftPos; }
    int ColumnScreenWidth(int col) const override { return columns.Items(col)->Width(); }
    void DoCellData(int col, int row, TZELValue &value, TCellParams &params) override
    {
        if (onCellData)
            onCellData(col, row, value, params);
    }
    // With countBools, a small footer engine: a Boolean column counts its checked rows.
    bool countBools = false;
    // Keeps the footer total by differences, not by recounting. That works only if a row is
    // excluded while its cell still holds the old value and included once it holds the new one.
    // Unticking a row with the total at 5 takes 1 off on exclusion and adds nothing on inclusion,
    // which leaves 4.
    void CountBool(int col, TZELRow *row, int sign)
    {
        TZELColumn *c = columns.Items(col);
        if (!countBools || c->DataType() != dtBool)
            return;
        // Set before the cell is looked at, so the number of rows counted stays current for
        // unticked rows too.
        c->SetFooterCounted(Count());
        if (row->getPCell(col)->AsBoolean())
            c->SetFooterValue(c->FooterValue() + sign);
    }
    void ExcludeFooter(int col, TZELRow *row) override
    {
        footerLog << QStringLiteral("exclude %1 %2").arg(col).arg(row->Index());
        CountBool(col, row, -1);
    }
    void IncludeFooter(int col, TZELRow *row) override
    {
        footerLog << QStringLiteral("include %1 %2").arg(col).arg(row->Index());
        CountBool(col, row, +1);
    }
    bool InEditEvent() const override { return inEditEvent; }

    // --- the columns' questions
    rtl::TComponent *GridComponent() override { return &component; }
    bool IsLoading() const override { return loading; }
    bool IsDesigning() const override { return designing; }
    bool InUpdate() const override { return UpdateCount() > 0; }
    bool HasWindow() const override { return hasWindow; }
    // The qualified name matters: an unqualified call would resolve to this same override and
    // recurse without end. EndUpdate follows the same rule.
    void BeginUpdate(int index) override { TNodeList::BeginUpdate(index); }
    void EndUpdate(bool refresh) override { TNodeList::EndUpdate(refresh); }
    void RedrawParts(TZELRedrawFlags parts) override { redraws.push_back(parts.Bits()); }
    void InvalidateControl() override { ++treeRepaints; }
    void InvalidateHeaderStrip() override { ++headerRepaints; }
    // Seven pixels a character.
    int HeaderTextWidth(const QString &text) override { return 7 * int(text.size()); }
    bool autoFitPending = false;
    void SetAutoFitPending(bool pending) override { autoFitPending = pending; }
    int LeftPos() const override { return leftPos; }
    int leftCol = -1;
    void SetLeftCol(int index) override { leftCol = index; }
    int OnScreenWidth(const TZELColumn &column) const override { return column.Width(); }
    // Gives each row as many cells as there are columns. Plain items fail the cast and are
    // skipped, so a list may mix both kinds.
    void UpdateAutoActive() override
    {
        for (int k = 0; k < Count(); ++k)
            if (auto *row = dynamic_cast<TZELRow *>(Items(k)))
                row->SetColCount(columns.Count());
    }
    int MainCol() const override { return mainCol; }
    int MainDepth() const override { return TNodeList::MainDepth(); }
    int RowCount() const override { return Count(); }
    void DoColumnVisibleChanged(int) override { ++visibleChanges; }
    int SortCol() const override { return sortCol; }
    void SetSortCol(int col) override { sortCol = col; }
    void SetCurCol(int col) override { curCol = col; }
    void ColumnsExchanged(int index1, int index2) override
    {
        exchanged.emplace_back(index1, index2);
        // The cells of the rows have to follow the exchanged columns, or a cell index would no
        // longer match its column index.
        ExchangeColumnCells(index1, index2);
    }

protected:
    void UpdateEnded(bool) override { ++endedBatches; }
};

// Every invariant of the flat list, checked from scratch in one pass and one reverse pass.
inline ::testing::AssertionResult ListInvariantsHold(const TNodeList &list)
{
    using ::testing::AssertionFailure;
    const int n = list.Count();
    // Per item index (n stands for the top level): the last child seen and the counts.
    std::vector<const TNodeItem *> lastSeen(std::size_t(n) + 1, nullptr);
    std::vector<int> childCount(std::size_t(n) + 1, 0);
    // Filled from the last item back, because descendants have higher indexes and a total must be
    // complete before it is added to the parent's. A root with a child and a grandchild gives 0
    // for the grandchild, 1 for the child, 2 for the root and 3 for the top-level slot.
    std::vector<int> total(std::size_t(n) + 1, 0);
    std::vector<int> parentOf(std::size_t(n), n);
    // Running sum of the visible heights, which is the expected top of the next item. A hidden
    // item adds nothing and so shares its top with the item after it: heights 20, 20 (hidden) and
    // 20 give tops 0, 20 and 20.
    int top = 0;
    int maxLevel = 0;
    for (int i = 0; i < n; ++i) {
        const TNodeItem *item = list.Items(i);
        if (item->Index() != i)
            return AssertionFailure() << "item " << i << " says index " << item->Index();
        if (item->Owner() != &list)
            return AssertionFailure() << "item " << i << " has another owner";
        if (item->Top() != top)
            return AssertionFailure() << "item " << i << " top " << item->Top() << ", expected " << top;
        const TNodeItem *p = item->Parent();
        // One level up is enough: a parent has a lower index, as checked below, so its own
        // visibility was already verified in an earlier round.
        const bool shouldShow = !p || (p->Expanded() && p->IsVisible());
        if (item->IsVisible() != shouldShow)
            return AssertionFailure() << "item " << i << " visibility " << item->IsVisible();
        if (item->Height() < 0)
            return AssertionFailure() << "item " << i << " has a negative height";
        if (item->IsVisible())
            top += item->Height();
        int slot = n;
        if (p) {
            slot = p->Index();
            // The parent's index must lead back to the same object, lie before the item and cover
            // it: a parent at 2 with 3 descendants spans rows 3 to 5.
            if (list.Items(slot) != p || slot >= i || i > slot + p->TotalChildren())
                return AssertionFailure() << "item " << i << " outside its parent's range";
            if (item->Level() != p->Level() + 1)
                return AssertionFailure() << "item " << i << " level " << item->Level();
            if (childCount[std::size_t(slot)] == 0 && slot + 1 != i)
                return AssertionFailure() << "item " << i << " is a first child but not its parent's next row";
        } else if (item->Level() != 0) {
            return AssertionFailure() << "top-level item " << i << " at level " << item->Level();
        }
        parentOf[std::size_t(i)] = slot;
        // Null for a first child, whose Prev() must then be null as well. Otherwise the link is
        // checked in both directions.
        const TNodeItem *prev = lastSeen[std::size_t(slot)];
        if (item->Prev() != prev || (prev && prev->Next() != item))
            return AssertionFailure() << "sibling chain broken before item " << i;
        lastSeen[std::size_t(slot)] = item;
        ++childCount[std::size_t(slot)];
        maxLevel = std::max(maxLevel, int(item->Level()));
    }
    // Every item lies in its parent's range and the totals count the descendants, so
    // each range holds exactly its subtree.
    for (int i = n - 1; i >= 0; --i)
        total[std::size_t(parentOf[std::size_t(i)])] += 1 + total[std::size_t(i)];
    // Runs to n inclusive so that the top-level chain is checked for its end too. That slot has no
    // item behind it, so only LastRoot is compared and the counts are passed over.
    for (int slot = 0; slot <= n; ++slot) {
        const TNodeItem *last = lastSeen[std::size_t(slot)];
        if (last && last->Next())
            return AssertionFailure() << "the last sibling " << last->Index() << " has a next one";
        if (slot == n) {
            if (list.LastRoot() != last)
                return AssertionFailure() << "wrong last top-level item";
            continue;
        }
        const TNodeItem *item = list.Items(slot);
        if (item->LastChild() != last)
            return AssertionFailure() << "item " << slot << " has the wrong last child";
        if (item->ChildCount() != childCount[std::size_t(slot)])
            return AssertionFailure() << "item " << slot << " child count " << item->ChildCount() << ", expected "
                                      << childCount[std::size_t(slot)];
        if (item->TotalChildren() != total[std::size_t(slot)])
            return AssertionFailure() << "item " << slot << " total " << item->TotalChildren() << ", expected "
                                      << total[std::size_t(slot)];
    }
    if (list.VisibleHeight() != top)
        return AssertionFailure() << "visible height " << list.VisibleHeight() << ", expected " << top;
    // An upper bound, not an exact match: a depth larger than the deepest level passes, a smaller
    // one fails.
    if (list.MainDepth() < maxLevel)
        return AssertionFailure() << "main depth " << list.MainDepth() << " below level " << maxLevel;
    return ::testing::AssertionSuccess();
}
