#pragma once
// `TNodeTree`: one owner-drawn control showing its flat, display-ordered item list as a
// tree, a list or (grid mode) a grid of rows under columns. It owns the items, the
// columns, the option objects, the caption content, the current and hovered cells and the
// selection; it answers what items and columns ask of their view, batches updates, sizes
// itself and its parent on request, and runs deferred work through messages posted to its
// own window.
//
// Geometry: the caption, the header, the gutter and (outside grid mode) the footer are
// non-client bands; rows are stacked by their tops in content coordinates and shown less
// TopPos (and, for scrolling columns, LeftPos).
//
// Main thread only.
#include "controls/GDIPUtils.h"
#include "platform/vcl/Controls.h"
#include "richcontrols/Didar.Classes.Timers.h"
#include "richcontrols/Didar.ZELControls.Columns.h"
#include "richcontrols/Didar.ZELControls.Content.h"
#include "richcontrols/Didar.ZELControls.Format.h"
#include "richcontrols/Didar.ZELControls.Input.h"
#include "richcontrols/Didar.ZELControls.Nodes.h"
#include "richcontrols/Didar.ZELControls.Options.h"
#include "richcontrols/Didar.ZELDrag.h"
#include "richcontrols/Didar.ZELHint.h"

#include <functional>
#include <memory>
#include <vector>

class TZELActionBar;

// Messages of the tree to itself.
enum : rtl::UINT {
    UM_RECREATEWND = 1281,      // wParam: the TopPos to apply once the frame is new
    UM_AUTOBOUNDS = 1680,
    UM_PARENTBOUNDS = 1681,     // wParam, lParam: the size (0: the current one)
    UM_BOUNDSCHANGED = 1682,
    UM_BOUNDARYREACHED = 1683,  // wParam: 0 top, 1 bottom
    UM_SCROLLPOS = 1684,        // wParam LeftPos, lParam TopPos
    UM_FOOTERREFRESH = 1687,    // wParam: column
    UM_CAPTIONCLICK = 1793,
    UM_TREEELLIPSISCLICK = 1797, // TGridCoords
    UM_ACTIONBARPLACE = 1834,
    UM_AUTOFITCOLUMNS = 1941,
};

enum TCaptionStyle : std::uint8_t { csText, csExpanded, csCollapsed };
enum TAutoBound : std::uint8_t { abWidth, abHeight, abParentWidth, abParentHeight };
using TAutoBounds = TByteSet<TAutoBound>;
enum TZELPendingFlag : std::uint8_t { pfAutoFit, pfClientBounds, pfParentBounds };
using TZELPendingFlags = TByteSet<TZELPendingFlag>;
enum TEventFlag : std::uint8_t {
    efEvent, efCreateWnd, efUpdateScroll, efHScrolling, efVScrolling, efHorzScrollPresent, efVertScrollPresent,
    efEditing, efEditEvent, efIgnoreKeyPress, efSizeEvent, efCellValidate,
};
using TEventFlags = TSet16<TEventFlag>;
// Sets a flag for the time of an event handler, restoring what it was.
class TFlagScope {
public:
    TFlagScope(TEventFlags &flags, TEventFlag flag) : fFlags(flags), fFlag(flag), fWas(flags.Has(flag))
    {
        fFlags.Include(fFlag);
    }
    ~TFlagScope() { fFlags.Set(fFlag, fWas); }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    TEventFlags &fFlags;
    TEventFlag fFlag;
    bool fWas;
};
enum TNodeScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TValidRow : std::uint8_t { vrNextInput, vrRetryInput, vrStopInput };
enum TBoundaryDirection : std::uint8_t { bdTop, bdBottom };
enum TNodeScrollBar : std::uint8_t { sbHorizontal, sbVertical };
enum TNodeBorderStyle : std::uint8_t { bsNone, bsSingle };
enum TZELGridLines : std::uint8_t { glNone, glHorizontal, glVertical, glBoth };
enum TFolderShowMode : std::uint8_t { fmNone, fmLine, fmRoundedLine, fmEnclose };
enum TFolderGlyphStyle : std::uint8_t { fgChevron, fgPlusMinus };

using TNodeClickEvent = std::function<void(vcl::TControl *sender, TNodeItem *item)>;
using TNodeItemEvent = std::function<void(TNodeItem *item)>;
using TNodeExitEvent = std::function<void(vcl::TControl *sender, TNodeItem *item, TNodeItem *newItem)>;
using TNodeExchangeEvent = std::function<void(vcl::TControl *sender, TNodeItem *itemA, TNodeItem *itemB)>;
using TNodeIndentEvent = std::function<void(vcl::TControl *sender, TNodeItem *item, int delta)>;
using TAutoBoundsEvent = std::function<void(vcl::TControl *sender, vcl::TSize &size)>;
using TCellDataEvent =
    std::function<void(vcl::TControl *sender, int col, int row, TZELValue &value, TCellParams &params)>;
using TCellPaintEvent = std::function<void(vcl::TControl *sender, vcl::TCanvas &canvas, int col, int row,
                                           TCellContent &content, const vcl::TRect &rect, bool &handled)>;
using TCellDefaultEvent = std::function<void(vcl::TControl *sender, int col, int row)>;
using TCellValidRowEvent = std::function<void(vcl::TControl *sender, TNodeItem *row, TValidRow &operation)>;
using TNodeBoundaryEvent = std::function<void(vcl::TControl *sender, TBoundaryDirection direction)>;
using TWinScrollEvent = std::function<void(vcl::TControl *sender, TNodeScrollBar bar, const vcl::TMessage &msg)>;
using TLinkClickEvent = std::function<void(vcl::TControl *sender, int id)>;
// In-place editing and footer totals.
using TNodeEditEvent = std::function<void(vcl::TControl *sender, TNodeItem *item, TAtomEdit *edit)>;
using TLoadDropListEvent =
    std::function<void(rtl::TComponent *sender, TDropDownList &list, int col, int row, std::uint16_t id)>;
using TFooterCalcEvent = std::function<void(vcl::TControl *sender, int col, TZELRow *row, bool &accept)>;
// A header or footer cell of the grid about to paint its content; handled: nothing is painted.
using THeaderPaintEvent = std::function<void(vcl::TControl *sender, vcl::TCanvas &canvas, TZELColumn *column,
                                             TRichContent &content, const vcl::TRect &rect, bool &handled)>;

// Messages of the editor, the mouse and the drop-down panels to the tree.
enum : rtl::UINT {
    UM_TREECOLORBTN = 1804,    // wParam the row, lParam the atom
    UM_TREEWINBTNCLICK = 1806,
    UM_TREEDROPDOWN = 1814,    // TGridCoords
    UM_TREEVALUEPICKED = 1818,
};

class TNodeTree : public vcl::TCustomControl,
                  public TNodeList,
                  public IZELColumnsOwner,
                  public INodeOptionsOwner {
public:
    explicit TNodeTree(rtl::TComponent *owner = nullptr);
    ~TNodeTree() override;

    // --- items
    TZELColumns &ColumnsRef() { return *fColumns; }
    // Null outside 0..Count-1.
    TZELColumn *ColumnAt(int index) const;
    // Raises the list's range error outside 0..Count-1.
    TNodeItem *ItemAt(int index) const;
    TNodeItem *First() const { return Items(0); }
    TNodeItem *Last() const { return LastRoot(); }
    int TotalHeight() const { return VisibleHeight(); }
    virtual void Clear();
    // The item (a new one when null) as the last child of `parent` (or the last top-level
    // item); repaints what moved.
    TNodeItem *AddNode(TNodeItem *parent = nullptr, TNodeItem *item = nullptr);
    void BeginUpdate(int aIndex = -1) override { TNodeList::BeginUpdate(aIndex); }
    void EndUpdate(bool aRefresh) override { TNodeList::EndUpdate(aRefresh); }
    int UpdateCount() const { return TNodeList::UpdateCount(); }

    // --- placement
    // Keeps the current index and the current cell on their rows and asks for new bounds.
    TNodeItem *InsertItemAt(TNodeItem *parent, TNodeItem *item, int index, int height) override;
    TNodeItem *InsertNode(TNodeItem *aRef, TNodeItem *aItem, TNodeInsertMode aMode);
    // Two childless siblings change places; false for another pair. Raises for an index
    // outside the list.
    virtual bool ExchangeRows(int index1, int index2);
    // Moves the item |aDirection| rows among its visible neighbours; whether it moved.
    bool MoveNode(TNodeItem *aItem, int aDirection);
    bool MoveNode(TNodeItem *item, TNodeItem *destination, TNodeInsertMode mode) override;
    bool Indent(TNodeItem *item);
    bool UnIndent(TNodeItem *item);
    // Opens (delta > 0) or closes a gap in the rows at y.
    void ShiftRowsBelow(int y, int delta) override;
    void ItemHeightChanged(TNodeItem *item) override;
    // Whether the gap animation takes its time (off: every step at once, for tests).
    static void SetAnimationsTimed(bool timed);
    bool Animating() const { return fGapAnim.running; }
    // Ends a running gap animation at once.
    void FinishAnimation();

    // --- structure editing: adding, deleting, moving, exchanging, sorting (Structure.cpp)
    using TNodeSortMethod = std::function<int(TNodeItem *a, TNodeItem *b)>;
    using TNodeCutList = std::vector<std::unique_ptr<TNodeItem>>;
    // The item (a new one when null) as the last child of `parent` (the last top-level
    // item without one), or before `node`; what moved is repainted outside a batch.
    TNodeItem *AddChildNode(TNodeItem *parent, TNodeItem *item = nullptr) override;
    TNodeItem *InsertBeforeNode(TNodeItem *node, TNodeItem *item = nullptr) override;
    // Removes the item's descendants, and the item unless `childrenOnly`; they are freed,
    // or handed to `cutList` (in display order, without destroy events) when one is given.
    void Delete(TNodeItem *item, bool childrenOnly = false, TNodeCutList *cutList = nullptr);
    // The rows start..end (clamped to the list), last first, in one batch.
    void Delete(int start, int end);
    // Two childless siblings change places; nothing for another pair.
    void Exchange(TNodeItem *item1, TNodeItem *item2);
    // Quicksort of the rows start..end by `compare` (negative: a first). Only sibling leaves
    // change places, so it orders flat lists; the current item stays current.
    void Sort(int start, int end, const TNodeSortMethod &compare);
    void ExpandAll();
    void CollapseAll();
    int ColCount() const { return fColumns->Count(); }
    // Adds columns at the end or deletes them from the end; every row follows.
    void SetColCount(int value);

private:
    void SortRange(int l, int r, const TNodeSortMethod &compare);
    // The item is in this tree's list.
    bool Holds(const TNodeItem *item) const;
    // In one batch, on every top-level item.
    void ForEachRoot(void (TNodeItem::*operation)());
    void ExcludeRowFromFooters(TNodeItem *item);
    void RaiseItemDestroy(TNodeItem *item);
    // One deletion's effect on the remembered rows: the rows [from, from + n) of a list of
    // `count` rows go with the item at `a` (its hover or cell leaves first, when `hoverGoes`).
    void LeaveDeletedRows(int a, int from, int n, bool hoverGoes);
    void ShiftRowsAfterDeletion(int a, int from, int n, int count);
    // OnItemDestroy handlers run while items go: the tree refuses to change under them.
    void CheckStructureUnlocked() const;
    int fDestroyEvents = 0;

public:
    // --- update batches, repaint
    void RedrawParts(TZELRedrawFlags parts) override;
    TZELRedrawFlags RedrawFlags() const { return fRedrawFlags; }
    virtual bool InvalidateFrameParts(int mask);
    void InvalidateCaption() { InvalidateFrameParts(2); }
    void InvalidateHeader() override { InvalidateFrameParts(4); }
    void InvalidateFooter() { InvalidateFrameParts(8); }
    void InvalidateGutter() override;
    void InvalidateRect(const vcl::TRect &rect) override;
    void InvalidateClientRect(const vcl::TRect &rect) { InvalidateRect(rect); }
    bool InvalidateRow(int index);
    void InvalidateCell(int col, int row);
    void InvalidateTree() override { Invalidate(); }

    // --- sizes and auto bounds
    TAutoBounds AutoBounds() const { return fAutoBounds; }
    void SetAutoBounds(TAutoBounds v);
    int AutoBoundsMargin() const { return fAutoBoundsMargin; }
    void SetAutoBoundsMargin(int v);
    virtual vcl::TSize AutoBoundsSize();
    virtual void RequestAutoBounds();
    TZELPendingFlags PendingFlags() const { return fPendingFlags; }
    TEventFlags EventFlags() const { return iFlags; }
    int CaptionHeight() const { return fCaptionHeight; }
    void SetCaptionHeight(int v);
    int HeaderHeight() const { return fHeaderHeight; }
    void SetHeaderHeight(int v);
    int FooterHeight() const { return fFooterHeight; }
    virtual void SetFooterHeight(int v);
    int GutterWidth() const override { return fGutterWidth; }
    void SetGutterWidth(int v);
    TCaptionStyle CaptionStyle() const { return fCaptionStyle; }
    void SetCaptionStyle(TCaptionStyle v);
    TNodeBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TNodeBorderStyle v);
    int RoundRadius() const { return fRoundRadius; }
    void SetRoundRadius(int v);
    TNodeScrollStyle ScrollBars() const { return fScrollBars; }
    void SetScrollBars(TNodeScrollStyle v);
    int FixedFooters() const;
    void SetFixedFooters(int n);
    TZELActionBar *ActionBar() const { return fActionBar; }
    void SetActionBar(TZELActionBar *bar);
    TMouseContent &CaptionContent() { return *fCaption; }
    vcl::TFont &CaptionFont() { return *fCaptionFont; }
    vcl::TFont &HeaderFont() { return *fHeaderFont; }
    vcl::TFont &FooterFont() { return *fFooterFont; }
    vcl::TFont &GutterFont() { return *fGutterFont; }

    // --- geometry
    int GetBorderWidth() const;
    int GetViewHeight() const;
    int GetViewWidth() const;
    int TotalWidth() const;
    bool GetRowRect(const TNodeItem *item, vcl::TRect &rect) const override;
    bool GetRowRect(int index, vcl::TRect &rect) const;
    bool GetCellRect(int col, int row, vcl::TRect &rect) const;
    bool GetCellRect(const TZELColumn *col, const TNodeItem *row, vcl::TRect &rect) const;
    bool GetPaddRect(const TNodeItem *row, vcl::TRect &rect) const;
    bool GetCellContentRect(int col, int row, vcl::TRect &rect) const;
    bool GetViewRect(const TNodeItem *item, vcl::TRect &rect) const;
    bool GetFooterRect(vcl::TRect &rect) const;
    int ItemIndexAtY(int y) const;
    TNodeItem *ItemAtYPos(int y) const { return Items(ItemIndexAtY(y)); }
    TNodeItem *FirstInView() const { return ItemAtYPos(fTopPos); }
    TNodeItem *LastInView() const { return ItemAtYPos(fTopPos + GetViewHeight() - 1); }
    TNodeItem *LastVisibleItem() const { return ItemAtYPos(VisibleHeight() - 1); }
    TNodeItem *NextInView(TNodeItem *item) const override;
    bool InView(int index) const;
    bool ViewItem(int index);
    bool ViewColumn(int col);
    bool ViewCell(int col, int row);
    int TopRow() const;
    void SetTopRow(int index);
    int BottomRow() const;
    void SetBottomRow(int index);
    int TopPos() const override { return fTopPos; }
    void SetTopPos(int value);
    void SetTopPos(int value, bool scroll) override;
    int LeftPos() const override { return fLeftPos; }
    void SetLeftPos(int value);
    int LeftCol() const { return fLeftCol; }
    vcl::TPoint GetScreenPos();
    bool GetCurColumn(TZELColumn *&column) const;
    // A column's left edge in client coordinates and its width.
    int ColumnLeft(int col) const;
    int ColumnWidth(int col) const;
    virtual void RepositionEditor();
    void UpdateScrollBars() override;
    bool HorzScrollPresent() const { return iFlags.Has(efHorzScrollPresent); }
    bool VertScrollPresent() const override { return iFlags.Has(efVertScrollPresent); }
    // The wheel: a smooth scroll toward TopPos - ScaleToDpi(delta).
    void WheelScroll(int wheelDelta);
    TWndTimer &WheelTimer() { return *tmWheel; }
    // What the last non-client hit test found.
    const TMouseItemInfo &MouseInfo() const { return mii; }
    TMouseStates MouseStates() const { return fMouseStates; }
    void ChangeScale(int m, int d, bool isDpiChange) override;

    // --- selection and current item
    int ItemIndex() const override { return fItemIndex; }
    void SetItemIndex(int value) override;
    TNodeItem *Current() const;
    void SetCurrent(TNodeItem *item);
    void SetCurrentItem(TNodeItem *item) override { SetCurrent(item); }
    int CurCol() const override;
    void SetCurCol(int col) override;
    bool GetSelected(TNodeItem *&item) const;
    bool GetNode(TNodeItem *&item, int index) const;
    int SelectedCount() const;
    std::vector<TNodeItem *> SelectedItems() const { return fSelection->Items(); }
    TMultiSelectMode MultiSelect() const { return fSelection->Mode(); }
    void SetMultiSelect(TMultiSelectMode v);
    TCellSelection &Selection() { return *fSelection; }
    void CheckedAll() { SetAllChecks(true); }
    void UncheckedAll() { SetAllChecks(false); }
    void ToggleAllChecks();
    int CheckedCount() const;
    bool KeepFocusEffect() const { return fKeepFocusEffect; }
    void SetKeepFocusEffect(bool v);
    bool HasFocus() const { return fHasFocus; }
    void SetFocus() override;
    TCellContent &CurCell() { return *fCurCell; }
    TCellContent &OverCell() { return *overCell; }
    bool SelFullRow() const { return fSelFullRow; }
    void SetSelFullRow(bool v);
    // The current row's selection look: a new value repaints it.
    vcl::TColor SelColor() const { return fSelColor; }
    void SetSelColor(vcl::TColor v) { SetSelLook(fSelColor, v); }
    vcl::TColor SelTextColor() const { return fSelTextColor; }
    void SetSelTextColor(vcl::TColor v) { SetSelLook(fSelTextColor, v); }
    vcl::TColor SelBorder() const { return fSelBorder; }
    void SetSelBorder(vcl::TColor v) { SetSelLook(fSelBorder, v); }

    // --- editing, plain forms
    void EndEdit(bool save) override;
    bool BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt) override;
    bool EditorActive() const override;
    bool IsEditing(const TNodeItem *item) const override;
    void CloseEditor() override;

    // --- options
    bool GridMode() const override { return fGridMode; }
    void SetGridMode(bool v) { fGridMode = v; }
    TNodeDefaults &Defaults() override { return *fDefaults; }
    TCustomSettings &CustomSettings() { return *fCustomSettings; }
    TKeysAction &KeysAction() { return *fKeysAction; }
    TClipboardOptions &ClipboardOptions() { return *fClipboardOptions; }
    TZELColumns *Columns() const override { return fColumns.get(); }
    bool AutoEdit() const override { return fAutoEdit; }
    void SetAutoEdit(bool v);
    bool Folders() const override { return fFolders; }
    void SetFolders(bool v);
    bool Checkboxes() const override { return fCheckboxes; }
    void SetCheckboxes(bool v);
    int FolderWidth() const override { return fFolderWidth; }
    int CheckboxWidth() const override { return fCheckboxWidth; }
    int MainCol() const override { return fMainCol; }
    void setMainCol(int v);
    int MainDepth() const override { return TNodeList::MainDepth(); }
    int SortCol() const override { return fSortCol; }
    void SetSortCol(int col) override;
    bool SmoothExpand() const { return fSmoothExpand; }
    void SetSmoothExpand(bool v) { fSmoothExpand = v; }
    bool ForceRepaint() const { return fForceRepaint; }
    void SetForceRepaint(bool v) { fForceRepaint = v; }
    TZELHeaderOptions HeaderOptions() const { return fHeaderOptions; }
    void SetHeaderOptions(TZELHeaderOptions v) { fHeaderOptions = v; }
    int FixedCols() const { return fColumns->FixedLeftCols(); }
    int FixedRightCols() const { return fColumns->FixedRightCols(); }

    // --- answers to the items and columns
    int ClientWidth() const override { return vcl::TCustomControl::ClientWidth(); }
    bool IsTreeVisible() const override { return Visible(); }
    int RowsAreaHeight() const override { return GetViewHeight(); }
    bool VertScrollAllowed() const override { return fScrollBars == ssVertical || fScrollBars == ssBoth; }
    void DoItemCreate(TNodeItem *item) override;
    virtual void DoItemDestroy(TNodeItem *item);
    void ToggleExpandItem(TNodeItem *item) override;
    void DoCheckClick(TNodeItem *item) override;
    void DoItemClick(TNodeItem *item) override;
    void DeleteItem(TNodeItem *item, bool childrenOnly) override;
    bool MoveNodeBy(TNodeItem *item, int steps) override { return MoveNode(item, steps); }
    bool IndentItem(TNodeItem *item) override { return Indent(item); }
    bool UnIndentItem(TNodeItem *item) override { return UnIndent(item); }
    bool HasCurrentCell() const override;
    bool IsCurrentCell(int col, int row) const override;
    void SetCurrentCellRow(int row) override;
    void ResetCurrentCell() override;
    void FormatCellContent() override;
    int ColumnScreenLeft(int col) const override { return ColumnLeft(col); }
    int ColumnScreenWidth(int col) const override { return ColumnWidth(col); }
    void DoCellData(int col, int row, TZELValue &value, TCellParams &params) override;
    void ExcludeFooter(int aCol, TZELRow *row) override;
    void IncludeFooter(int aCol, TZELRow *row) override;
    void RefreshFooter(int col) override;
    bool InEditEvent() const override { return iFlags.Has(efEditEvent); }
    bool PostToWindow(rtl::UINT msg, rtl::WPARAM wParam, rtl::LPARAM lParam) override;
    rtl::TComponent *GridComponent() override { return this; }
    bool IsLoading() const override;
    bool IsDesigning() const override;
    bool InUpdate() const override { return UpdateCount() > 0; }
    bool HasWindow() const override { return HandleAllocated(); }
    void InvalidateControl() override { Invalidate(); }
    void InvalidateHeaderStrip() override { InvalidateHeader(); }
    int HeaderTextWidth(const QString &text) override;
    void SetAutoFitPending(bool pending) override { fPendingFlags.Set(pfAutoFit, pending); }
    void SetLeftCol(int index) override { fLeftCol = index; }
    int OnScreenWidth(const TZELColumn &column) const override;
    void UpdateAutoActive() override;
    int RowCount() const override { return Count(); }
    void DoColumnVisibleChanged(int col) override;
    // The rows' values follow the two column definitions that exchanged places.
    void ColumnsExchanged(int index1, int index2) override { ExchangeColumnCells(index1, index2); }
    void ApplyDefaultRowHeight() override;
    // The cell's content for the current or hovered cell; false for no grid cell.
    virtual bool FormatCellAt(int col, int row, TCellContent &content);
    virtual void DoCellPaint(vcl::TCanvas &canvas, int col, int row, TCellContent &content, const vcl::TRect &rect,
                             bool &handled);
    virtual void DoItemExchange(TNodeItem *a, TNodeItem *b);
    virtual void DoItemIndented(TNodeItem *item, int delta);
    virtual void DoBoundaryReached(TBoundaryDirection direction);
    virtual void ItemLeave(TNodeItem *item);
    virtual void RowUpdated(int, int) {}
    // The hint content of a cell, which the handler may change.
    using TCellHintEvent = std::function<void(vcl::TControl *sender, int col, int row, TRichContent &content)>;
    TCellHintEvent OnCellHint;
    virtual void DoCellHint(int col, int row, TRichContent &content)
    {
        if (OnCellHint)
            OnCellHint(this, col, row, content);
    }
    virtual void DoTopPosChanged();
    virtual void DoLeftPosChanged();

    // --- events
    vcl::TNotifyEvent OnBoundsChanged, OnTopPosChanged, OnLeftPosChanged;
    TAutoBoundsEvent OnBoundsOfParent;
    TNodeExchangeEvent OnItemExchange;
    TNodeIndentEvent OnItemIndented;
    TNodeItemEvent OnItemCreate, OnItemDestroy;
    TNodeClickEvent OnItemLeave, OnClick, OnEditRequest, OnCheckClick, OnFolderStateChanged;
    TNodeExitEvent OnItemExit;
    TCellDataEvent OnCellData;
    TCellPaintEvent OnCellPaint;
    TCellDefaultEvent OnCellEnter, OnCellLeave;
    TCellValidRowEvent OnValidRow;
    TNodeBoundaryEvent OnBoundaryReached;
    TWinScrollEvent OnScrollEvent;
    TLinkClickEvent OnEllipsisClick;

    // --- in-place editing and footer totals (the editing unit)
    // aCaretX: a client X where the caret goes, or null.
    virtual bool BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt, int *aCaretX);
    void SaveEdit();
    // The date typed in the editor becomes the edit's text as its serial number (a cleared
    // date 0); a date that does not exist is refused: false, the text from before the edit back.
    bool StoreEditedDate(TAtomEdit *edit);
    void FlushEdit() { EndEdit(false); }
    TAtomEdit *CurEdit() const { return fCurEdit; }
    void DropDown(int aCol, int aRow, std::uint16_t aAtomID);
    void CloseUp();
    void IncludeRowInFooters(TZELRow *row);
    void ExcludeRowFromFooters(TZELRow *row);
    // The first atom of that ID of type atTEXT or later, depth-first into paragraphs.
    static TAtomItem *TryGetAtom(const TRichContent &content, std::uint16_t id);
    static TAtomEdit *TryGetEditAtom(const TRichContent &content, std::uint16_t id);
    // Opens the editor's drop-down under its atom (the panels' unit may replace it).
    static inline std::function<void(TNodeTree *tree)> OpenDropDownHook;
    virtual void DoEditBegin(TNodeItem *item, TAtomEdit *edit);
    // Prepares the atom before an edit starts (the grid overrides it).
    virtual void DoFormatEdit(TAtomEdit *, TZELColumn *, TNodeItem *) {}
    virtual void DoEditChange(TNodeItem *item, TAtomEdit *edit);
    virtual void DoEditChanged(TNodeItem *item, TAtomEdit *edit);
    virtual void DoEditEnd(TNodeItem *item, TAtomEdit *edit);
    TNodeEditEvent OnEditBegin, OnEditChange, OnEditChanged, OnEditEnd;
    TLoadDropListEvent OnLoadDropList;
    TFooterCalcEvent OnFooterCalc;

    // --- mouse input and hit testing
    using TNodeFolderEvent = std::function<void(vcl::TControl *sender, TNodeItem *item, bool &allowed)>;
    using TCellLinkClickEvent = std::function<void(vcl::TControl *sender, int col, int row, int id,
                                                   const QString &text, const QString &hint)>;
    using TCellLinkEvent = std::function<void(vcl::TControl *sender, int col, int row, int id)>;
    using TCellSelectionEvent = std::function<void(vcl::TControl *sender, const vcl::TRect &rect)>;
    using TZELColumnEvent = std::function<void(vcl::TControl *sender, int col)>;
    enum TSortOrder : std::uint8_t { soNone, soAsc, soDesc };
    TSortOrder SortOrder() const { return fSortOrder; }
    void SetSortOrder(TSortOrder v);
    // Raised before a header click sorts the rows; `cancel` keeps them as they are.
    using TNodeSortEvent = std::function<void(vcl::TControl *sender, int col, TSortOrder order, bool &cancel)>;
    TNodeSortEvent OnSort;
    // Hovered rows are entered, left and repainted.
    bool HotTrack() const { return fHotTrack; }
    void SetHotTrack(bool v);
    // What lies at (x, y) (client coordinates), into r.
    TNodeItemParts MouseToItem(int x, int y, TMouseItemInfo &r);
    TNodeItemParts LastParts() const { return nip; }
    TNodeItem *HoverItem() const { return mii.row; }
    TNodeItem *LastHoverRow() const { return lastHoverRow; }
    TNodeItem *HotFolderItem() const { return lastFolderItem; }
    TNodeItem *HotCheckItem() const { return lastCheckItem; }
    // Whether the folder toggle was allowed by the expanding or collapsing event.
    bool ToggleExpandAllowed(TNodeItem *item);
    virtual void DoItemDblClick(TNodeItem *item);
    virtual void DoFolderStateChanged(TNodeItem *item);
    virtual void DoSelection();
    virtual void ItemEnter(TNodeItem *item);
    virtual void CellClicked(int, int) {}
    void SetHotFolderItem(TNodeItem *item);
    void SetHotCheckItem(TNodeItem *item);
    void EndColumnSizing();
    // One tick of the scroller timer while the button is held outside the rows.
    void AutoScrollStep();
    TWndTimer &ScrollerTimer() { return *tmScroller; }
    // The drag controller of ClipboardOptions.Move, made on first use.
    TZELDragController &DragController();
    // The drag image of the selected rows (null bitmap: none).
    TDragDropData DragImage();
    TNodeFolderEvent OnItemCollapsing, OnItemExpanding;
    TNodeClickEvent OnItemEnter, OnDblClick;
    TCellLinkClickEvent OnLinkClick;
    TCellLinkEvent OnButtonClick;
    TCellSelectionEvent OnSelection;
    TZELColumnEvent OnColumnResize;
    // A click that ends a drag reports it with the tree itself as the target, at (0, 0).
    std::function<void(vcl::TControl *sender, vcl::TControl *target, int x, int y)> OnEndDrag;
protected:
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint mousePos) override;
private:
    bool MouseDispatch(vcl::TMessage &m);
    void WMMouseWheel(vcl::TMessage &m);
    void AtomClick(const TGridCoords &coords);
    void PressOnAtom(vcl::TShiftState shift, int x);
    void ReleaseOnAtom();
    void MoveCursorOverAtom(vcl::TShiftState shift, int x, vcl::TCursor previous);
    void RepaintHoverContent(bool current);
    void ToggleCheckAtRelease(TNodeItem *item);
    int ColumnSizingDelta(int col) const;
    // An item that goes is no longer hovered, hot or clicked.
    void ForgetMouseItem(const TNodeItem *item);
    TNodeItemParts nip;
    TNodeItemParts lastAtomNip;
    TNodeItem *lastFolderItem = nullptr;
    TNodeItem *lastCheckItem = nullptr;
    TNodeItem *lastClickedItem = nullptr;
    TNodeItem *lastHoverRow = nullptr;
    vcl::TRect lastCaptureRect;
    std::unique_ptr<TZELDragController> fDragDrop;
    TSortOrder fSortOrder = soNone;
    bool fHotTrack = true;
    // --- clipboard: copy, cut and paste as text (the clipboard unit)
public:
    using TClipboardEvent = std::function<void(vcl::TControl *sender, bool &allow)>;
    using TRowInsertedEvent = std::function<void(vcl::TControl *sender, int index)>;
    // Each option, asked of its event when one is assigned (allow preset to true).
    bool AllowCopy();
    bool AllowPaste();
    bool AllowCut();
    bool AllowMove();
    // The rows of the range in msRow (each ending with CR LF), else the current item's text.
    virtual bool CopyToClipboard();
    // Copies, then deletes the rows of the range; nothing is deleted that was not copied.
    virtual bool CutToClipboard();
    // Overwrites the current item, or adds a child of it (pmInsert, or no current item).
    virtual bool PasteFromClipboard();
    // An item's text as the clipboard gets it: password edits masked as they are shown.
    static QString ClipboardText(const TRichContent &content);
    TClipboardEvent OnClipboardCopy, OnClipboardCut, OnClipboardPaste, OnClipboardMove;
    TRowInsertedEvent OnRowInserted;
private:
    bool AskClipboard(bool option, const TClipboardEvent &event);
    // Ctrl+C, Ctrl+V and Ctrl+X on CN_KEYDOWN; true when the message is done with.
    bool ClipboardDispatch(vcl::TMessage &m);
    // --- keyboard: navigation, folders, row moves, Tab, Enter, Space, Insert, Delete (Keys.cpp)
public:
    enum TNodeInputOption : std::uint8_t { ioAutoComboDrop, ioAutoDateDrop };
    using TNodeInputOptions = TByteSet<TNodeInputOption>;
    using TKeyInsertEvent = std::function<void(vcl::TControl *sender, const vcl::TPoint &ps, bool &allow)>;
    using TKeyDeleteEvent = std::function<void(vcl::TControl *sender, const vcl::TRect &rc, bool &allow)>;
    TNodeTabAction TabAction() const { return fTabAction; }
    void SetTabAction(TNodeTabAction v) { fTabAction = v; }
    bool TabNavigation() const { return fTabNavigation; }
    void SetTabNavigation(bool v) { fTabNavigation = v; }
    TNodeInputOptions InputOptions() const { return fInputOptions; }
    void SetInputOptions(TNodeInputOptions v) { fInputOptions = v; }
    // The previous (up) or next selectable visible row into target; false at a boundary,
    // which is reported. `wrap` is for the grid's Tab.
    virtual bool MoveRow(int &target, bool up, bool wrap = false);
    // Editing moves among the rows' input atoms: mode 0 the first forward, 1 the first
    // backward, 2 the one before `atom`, 3 the one after it.
    bool MoveInputFocus(TAtomEdit *atom, int mode);
    // True consumes the key.
    virtual bool DoKeyInsert();
    virtual bool DoKeyDelete();
    virtual void DoRowInserted(int row);
    TKeyInsertEvent OnKeyInsert;
    TKeyDeleteEvent OnKeyDelete;
protected:
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(vcl::WORD &key, vcl::TShiftState shift) override { vcl::TCustomControl::KeyUp(key, shift); }
    // Cell moves of the grid; nothing in a tree.
    virtual void MoveCellLeft(vcl::WORD &, vcl::TShiftState) {}
    virtual void MoveCellRight(vcl::WORD &, vcl::TShiftState) {}
    virtual void MoveCellUp(vcl::WORD &, vcl::TShiftState) {}
    virtual void MoveCellDown(vcl::WORD &, vcl::TShiftState) {}
private:
    bool KeyDispatch(vcl::TMessage &m);
    bool KeyWhileEditing(vcl::WORD &key, vcl::TShiftState shift);
    bool KeyMoveRows(bool up);
    int PageTarget(bool up) const;
    TNodeTabAction fTabAction = taDefault;
    bool fTabNavigation = true;
    TNodeInputOptions fInputOptions;
    // --- design time: the column editor over a clicked header, sizing in the designer (DesignEditor.cpp)
public:
    // Tells the parent form's designer that the design changed: at design time, with a
    // window and not while being destroyed.
    void NotifyDesigner();
    // A left press in the caption or header band is held at design time.
    bool DesignMouseDown() const { return fDesignMseDown; }
protected:
    // Result 1: the control takes the designer's mouse message (keys, client position).
    virtual void CMDesignHitTest(vcl::TMessage &m);
    // The property popup of the column, shown under its header.
    virtual void EditColumnAtDesign(TZELColumn *column);
private:
    bool DesignDispatch(vcl::TMessage &m);
    // The column, while it is still one of this tree's.
    bool HoldsColumn(const TZELColumn *column) const;
    bool fDesignMseDown = false;
    // Handlers of open editors test it: a tree that is gone changes nothing.
    std::shared_ptr<TNodeTree *> fDesignToken = std::make_shared<TNodeTree *>(this);
public:
    // The grid's header and footer cells (the tree paints none).
    THeaderPaintEvent OnHeaderPaint, OnFooterPaint;
    virtual void DoHeaderPaint(vcl::TCanvas &canvas, TZELColumn *column, TRichContent &content, const vcl::TRect &rect,
                               bool &handled)
    {
        if (OnHeaderPaint)
            OnHeaderPaint(this, canvas, column, content, rect, handled);
    }
    virtual void DoFooterPaint(vcl::TCanvas &canvas, TZELColumn *column, TRichContent &content, const vcl::TRect &rect,
                               bool &handled)
    {
        if (OnFooterPaint)
            OnFooterPaint(this, canvas, column, content, rect, handled);
    }

    void Dispatch(vcl::TMessage &message) override;
    // A freed action bar is forgotten.
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void CreateWnd() override;
    void UpdateEnded(bool aRefresh) override;
    void RecreateFrame();
    // A non-client band's size: the frame is calculated again.
    void SetFrameSize(int &field, int v);
    void Paint() override;
    // The frame bands, painted on the window DC at the window rectangle.
    virtual void PaintCaption(vcl::TDC &dc, const vcl::TRect &windowRect);
    virtual void PaintHeader(vcl::TDC &, const vcl::TRect &) {}
    virtual void PaintFooter(vcl::TDC &dc, const vcl::TRect &windowRect);
    virtual void PaintGutter(vcl::TDC &dc, const vcl::TRect &windowRect);

private:
    friend class TCellContent;
    friend class TZELGrid;
    void SetAllChecks(bool on);
    void SetSelLook(vcl::TColor &field, vcl::TColor v);
    // OnValidRow's answer for a row being left (vrNextInput without a row).
    TValidRow ValidateRow(int index);
    void InvalidatePlace(int index, bool cellMode);
    void FocusRepaint();
    void ScrollRows(int dy);
    void ScrollGridBands(int dx);
    void WheelScrollStep();
    void WheelStopped();
    void GapStep();
    int EffectiveMargin() const;
    bool CanResizeParent() const;
    void HandleAutoBounds();
    void HandleParentBounds(int w, int h);
    void HandleBoundsChanged();
    void PlaceActionBar();
    void WMNCCalcSize(vcl::TMessage &m);
    void WMNCHitTest(vcl::TMessage &m);
    void WMScroll(vcl::TMessage &m, bool vertical);
    void WMSize(vcl::TMessage &m);
    void WMFocus(vcl::TMessage &m, bool gained);
    // Editing: the messages of the editor, the panels and the buttons; false for others.
    bool DispatchEditing(vcl::TMessage &m);
    void EditNotify(TNodeItem *row, const vcl::TRect &cellRect, TAtomItem *atom, std::uint8_t kind);
    // The press that is down was on a window or combo button.
    bool PressOnEditButton() const { return nip.Has(nipLinkWinBtn) || nip.Has(nipLinkCombo); }
    void PickColor(TNodeItem *row, TAtomEdit *atom);
    TAtomEdit *fCurEdit = nullptr;

    std::unique_ptr<TZELColumns> fColumns;
    std::unique_ptr<TNodeDefaults> fDefaults;
    std::unique_ptr<TCustomSettings> fCustomSettings;
    std::unique_ptr<TKeysAction> fKeysAction;
    std::unique_ptr<TClipboardOptions> fClipboardOptions;
    std::unique_ptr<TCellSelection> fSelection;
    std::unique_ptr<TCellContent> fCurCell;
    std::unique_ptr<TCellContent> overCell;
    std::unique_ptr<TMouseContent> fCaption;
    std::unique_ptr<TWndTimer> tmScroller;
    std::unique_ptr<TWndTimer> tmWheel;
    std::unique_ptr<vcl::TFont> fCaptionFont;
    std::unique_ptr<vcl::TFont> fHeaderFont;
    std::unique_ptr<vcl::TFont> fFooterFont;
    std::unique_ptr<vcl::TFont> fGutterFont;
    TZELActionBar *fActionBar = nullptr;

    TNodeBorderStyle fBorderStyle = bsSingle;
    int fBorderSize = 1;
    int fCaptionHeight = 0;
    TCaptionStyle fCaptionStyle = csText;
    int fHeaderHeight = 0;
    int fFooterHeight = 0;
    int fGutterWidth = 0;
    int fRoundRadius = 0;
    TNodeScrollStyle fScrollBars = ssBoth;
    bool fForceRepaint = true;
    int fCheckboxWidth = 20;
    int fFolderWidth = 24;
    bool fFolders = true;
    bool fCheckboxes = false;
    bool fAutoEdit = false;
    TAutoBounds fAutoBounds;
    int fAutoBoundsMargin = 4;
    bool fHasFocus = false;
    bool fKeepFocusEffect = false;
    bool fSmoothExpand = true;
    bool fSelFullRow = false;
    vcl::TColor fSelColor = vcl::clDefault;
    vcl::TColor fSelTextColor = vcl::TColor(16777215);
    vcl::TColor fSelBorder = vcl::clDefault;
    int fExpandedHeight = 0;
    TZELPendingFlags fPendingFlags;
    TZELHeaderOptions fHeaderOptions;
    bool fShowed = false;
    int fLeftCol = 0;
    int fItemIndex = -1;
    int fSortCol = -1;
    int fMainCol = 0;
    TMouseItemInfo mii;
    TMouseStates fMouseStates;
    TEventFlags iFlags;
    int fTopPos = 0;
    int fLeftPos = 0;
    vcl::TRect winClientRect;
    TCellDataGuard inEventCell;
    TZELRedrawFlags fRedrawFlags;
    bool fGridMode = false;
    // The gap animation: eased steps on a timer; a new change first finishes it.
    struct TGapAnimation {
        bool running = false;
        TEaseState ease;
        vcl::TRect area;
        int value = 0;
        int timerId = 0;
    } fGapAnim;

    // --- appearance: the remaining look setters, stream defaults, component and window
    // notifications, the rich hint (Appearance.cpp)
public:
    // Not owned; a collection that goes is forgotten. Icons of the caption, the footer and
    // the contents' image atoms.
    TSVGIconImageCollection *Images() const { return fImages; }
    void SetImages(TSVGIconImageCollection *v);
    QString CaptionIcon() const { return fCaptionIcon; }
    void SetCaptionIcon(const QString &v);
    QString FooterIcon() const { return fFooterIcon; }
    void SetFooterIcon(const QString &v);
    vcl::TColor CaptionGridColor() const { return fCaptionGridColor; }
    // Redrawn even when unchanged.
    void SetCaptionGridColor(vcl::TColor v);
    vcl::TColor HeaderGridColor() const { return fHeaderGridColor; }
    void SetHeaderGridColor(vcl::TColor v);
    bool FooterGridLine() const { return fFooterGridLine; }
    void SetFooterGridLine(bool v);
    vcl::TColor GutterColor() const { return fGutterColor; }
    void SetGutterColor(vcl::TColor v);
    vcl::TColor CheckedColor() const { return fCheckedColor; }
    void SetCheckedColor(vcl::TColor v) { SetLook(fCheckedColor, v); }
    vcl::TColor HoverColor() const { return fHoverColor; }
    void SetHoverColor(vcl::TColor v) { SetLook(fHoverColor, v); }
    int EncloseRadius() const { return fEncloseRadius; }
    void SetEncloseRadius(int v);
    int EncloseMargin() const { return fEncloseMargin; }
    void SetEncloseMargin(int v);
    void SetCheckboxWidth(int v);
    void SetFolderWidth(int v);
    bool DesignProperties() const { return fDesignProperties; }
    void SetDesignProperties(bool v);
    bool AnchorHint() const { return fAnchorHint; }
    void SetAnchorHint(bool v) { fAnchorHint = v; }
    // Read when items are added; the control's own AutoSize sizing is not used.
    bool AutoSize() const { return fNodeAutoSize; }
    void SetAutoSize(bool v) override;
    // The fonts are assigned (and their band always redrawn).
    void SetCaptionFont(const vcl::TFont &font);
    void SetHeaderFont(const vcl::TFont &font);
    void SetFooterFont(const vcl::TFont &font);
    void SetGutterFont(const vcl::TFont &font);
    void SetDefaults(const TNodeDefaults &defaults) { fDefaults->Assign(&defaults); }
    void SetCustomSettings(const TCustomSettings &settings) { fCustomSettings->Assign(&settings); }
    // Clamped so that the two fixed blocks leave no column counted twice.
    void SetFixedCols(int v);
    void SetFixedRightCols(int v);
    // Whether a form file holds the property (it differs from its stream default).
    bool IsCaptionFontStored() const;
    bool IsHeaderFontStored() const;
    bool IsFooterFontStored() const;
    bool IsHeaderColorStored() const { return fHeaderColor != vcl::TColor(15592942); }
    bool IsHeaderGridColorStored() const { return fHeaderGridColor != vcl::TColor(14078927); }
    bool IsHeaderHeightStored() const;
    bool IsCheckboxWidthStored() const;
    bool IsFolderWidthStored() const;
    bool IsRowEvenColorStored() const { return fRowEvenColor != vcl::clNone && fRowEvenColor != vcl::clDefault; }
    bool IsRowOddColorStored() const { return fRowOddColor != vcl::clNone && fRowOddColor != vcl::clDefault; }
    bool IsColumnsStored() const { return fColumns->Count() > 0; }
    bool IsCustomSettingsStored() const { return fCustomSettings->IsStored(); }
    // The rich hint of the row, cell or link under the mouse (CM_HINTSHOW); false: no hint.
    bool HintShow(vcl::THintInfo &info);
    THintWindowData &HintData() { return fHintData; }
    virtual void DoLinkHint(const QString &text, TRichContent &content);
    virtual void DoItemHint(TNodeItem *item, TRichContent &content);
    std::function<void(vcl::TControl *sender, const QString &text, TRichContent &content)> OnLinkHint;
    std::function<void(vcl::TControl *sender, TNodeItem *item, TRichContent &content)> OnItemHint;
    std::function<void(vcl::TControl *sender, int col)> OnColumnVisibleChanged;
    void Loaded() override;

protected:
    // The fill columns follow the new client width.
    void AlignControls(vcl::TControl *control, vcl::TRect &rect) override;
    // The enclosing frames of fmEnclose behind a row (the parts as PaintItemPadding's).
    virtual void PaintFolderLines(TNodeItem *item, const vcl::TRect &rowRect, int parts);

private:
    // The window and component messages of this group; false for others.
    bool AppearanceDispatch(vcl::TMessage &m);
    void CancelModeMessage(vcl::TMessage &m);
    void MouseLeaveMessage();
    void SetBandFont(vcl::TFont &field, const vcl::TFont &font, int band);
    TSVGIconImageCollection *fImages = nullptr;
    QString fCaptionIcon;
    QString fFooterIcon;
    vcl::TColor fCaptionGridColor = vcl::clNone;
    vcl::TColor fHeaderGridColor = vcl::TColor(14078927);
    bool fFooterGridLine = false;
    vcl::TColor fGutterColor = vcl::clDefault;
    vcl::TColor fCheckedColor = vcl::clNone;
    vcl::TColor fHoverColor = vcl::clHighlight;
    bool fDesignProperties = false;
    bool fAnchorHint = true;
    bool fNodeAutoSize = false;
    THintWindowData fHintData;

    // --- painting: rows, the frame and its bands, the colours they use (Paint.cpp)
public:
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    vcl::TColor CaptionColor() const { return fCaptionColor; }
    void SetCaptionColor(vcl::TColor v);
    vcl::TColor HeaderColor() const { return fHeaderColor; }
    void SetHeaderColor(vcl::TColor v);
    vcl::TColor FooterColor() const { return fFooterColor; }
    virtual void SetFooterColor(vcl::TColor v);
    vcl::TColor GridColor() const { return fGridColor; }
    void SetGridColor(vcl::TColor v) { SetLook(fGridColor, v); }
    vcl::TColor RowEvenColor() const { return fRowEvenColor; }
    void SetRowEvenColor(vcl::TColor v) { SetLook(fRowEvenColor, v); }
    vcl::TColor RowOddColor() const { return fRowOddColor; }
    void SetRowOddColor(vcl::TColor v) { SetLook(fRowOddColor, v); }
    TZELColorMode RowColorMode() const { return fRowColorMode; }
    void SetRowColorMode(TZELColorMode v);
    TZELGridLines GridLines() const { return fGridLines; }
    void SetGridLines(TZELGridLines v);
    TFolderShowMode FolderMode() const { return fFolderMode; }
    void SetFolderMode(TFolderShowMode v);
    TFolderGlyphStyle FolderGlyphStyle() const { return fFolderGlyphStyle; }
    void SetFolderGlyphStyle(TFolderGlyphStyle v);
    vcl::TColor FolderLineColor() const { return fFolderLineColor; }
    void SetFolderLineColor(vcl::TColor v) { SetLook(fFolderLineColor, v); }
    bool FolderRootLine() const { return fFolderRootLine; }
    void SetFolderRootLine(bool v);
    vcl::TColor PaddColor() const { return fPaddColor; }
    void SetPaddColor(vcl::TColor v) { SetLook(fPaddColor, v); }
    TGPRoundCorners RoundCorners() const { return fRoundCorners; }
    void SetRoundCorners(TGPRoundCorners v);
    QString EmptyMsg() const { return fEmptyMsg; }
    void SetEmptyMsg(const QString &v);
    QString HighlightText() const { return fHighlightText; }
    void SetHighlightText(const QString &v);
    QString FooterText() const { return fFooterText; }
    void SetFooterText(const QString &v);
    // The row's background: the stripes, then the item's own colour by RowColorMode.
    vcl::TColor RowColor(const TNodeItem *item) const;
    // Blended toward Color by 160/255 for a disabled control or item.
    vcl::TColor DimmedColor(const TNodeItem *item, vcl::TColor color) const;
    vcl::TColor ItemColorOrControl(const TNodeItem *item) const;
    // (border, fill) of the selection on that item.
    std::pair<vcl::TColor, vcl::TColor> SelectionColors(const TNodeItem *item) const;
    // Opaque fill with the item's row colour, or Color without item; nothing when empty.
    void FillBackground(const vcl::TRect &rect, const TNodeItem *item);
    void RedrawWindowFrame();
    // The update rectangle of the paint in progress (client coordinates).
    const vcl::TRect &PaintUpdateRect() const { return fUpdateRect; }

    std::function<void(vcl::TControl *sender, TNodeItem *item, const vcl::TRect &rc, bool &handled)> OnItemPaint;
    std::function<void(vcl::TControl *sender, TNodeItem *item, vcl::TRect &rc, std::uint16_t &atomID,
                       TAtomPaintStates &states)>
        OnItemPaintContent;
    std::function<void(vcl::TControl *sender, TNodeItem *item, const vcl::TRect &rc)> OnItemPainted;
    std::function<void(vcl::TControl *sender, TNodeItem *item, QString &group, float &volume)> OnGutterGroup;
    // Published for form files; the tree itself never raises it.
    std::function<void(vcl::TControl *sender, vcl::TCanvas &canvas, const vcl::TRect &rect)> OnGutterPaint;
    void PaintCheckbox(TNodeItem *item, bool hot, const vcl::TRect &rowRect) override;
    // Reads the item's gutter group; the volume is clamped to 0..1.
    void ReportGutterGroup(TNodeItem *item, QString &group, float &volume);
    QString ReportGutterGroup(TNodeItem *item) override;

protected:
    virtual void PaintItem(TNodeItem *item);
    virtual void PaintItemPadding(TNodeItem *item, const vcl::TRect &rowRect, int parts);
    virtual void PaintTreeLines(TNodeItem *item, const vcl::TRect &paddRect);
    virtual void PaintFolderConnector(TNodeItem *item, const vcl::TRect &r);
    virtual void PaintFolderGlyph(TNodeItem *item, bool hot, const vcl::TRect &rowRect);
    virtual void PaintEmptyMessage();
    virtual void DoItemPaint(TNodeItem *item, const vcl::TRect &rc, bool &handled);
    virtual void DoItemPaintContent(TNodeItem *item, vcl::TRect &rc, std::uint16_t &atomID, TAtomPaintStates &states);
    virtual void DoItemPainted(TNodeItem *item, const vcl::TRect &rc);
    // Held while a row paints: what its painting invalidates is being painted now.
    class TItemPaintScope {
    public:
        explicit TItemPaintScope(TNodeTree &tree) : fTree(tree) { ++fTree.fItemPaintDepth; }
        ~TItemPaintScope() { --fTree.fItemPaintDepth; }
        TItemPaintScope(const TItemPaintScope &) = delete;
        TItemPaintScope &operator=(const TItemPaintScope &) = delete;

    private:
        TNodeTree &fTree;
    };

private:
    void SetLook(vcl::TColor &field, vcl::TColor v);
    void WMNCPaint(vcl::TMessage &m);
    // Opaque fill in a resolved colour on the control's canvas.
    void FillColor(const vcl::TRect &r, vcl::TColor color);
    vcl::TColor FrameColor() const;
    vcl::TColor ParentColorOrFace() const;
    int SelectedState(const TNodeItem *item) const;

    vcl::TColor fBorderColor = vcl::TColor(14078927);
    vcl::TColor fCaptionColor = vcl::TColor(15592942);
    vcl::TColor fHeaderColor = vcl::TColor(15592942);
    vcl::TColor fFooterColor = vcl::TColor(15464160);
    vcl::TColor fGridColor = vcl::TColor(15263976);
    vcl::TColor fRowEvenColor = vcl::clNone;
    vcl::TColor fRowOddColor = vcl::clNone;
    TZELColorMode fRowColorMode = cmBlend;
    TZELGridLines fGridLines = glNone;
    TFolderShowMode fFolderMode = fmLine;
    TFolderGlyphStyle fFolderGlyphStyle = fgPlusMinus;
    vcl::TColor fFolderLineColor = vcl::TColor(12632256);
    bool fFolderRootLine = false;
    int fEncloseRadius = 12;
    int fEncloseMargin = 1;
    vcl::TColor fPaddColor = vcl::clDefault;
    TGPRoundCorners fRoundCorners = AllRoundCorners();
    QString fEmptyMsg;
    QString fHighlightText;
    QString fFooterText;
    vcl::TRect fUpdateRect;
    int fItemPaintDepth = 0;
};

// The identifiers of the node tree's enumerations and sets in form files (the tree view
// and the grid publish them).
void RegisterNodeTreeIdents();
