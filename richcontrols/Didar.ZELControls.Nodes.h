#pragma once
// The node item model of the node tree: `TNodeItem`, one node of a tree of any depth kept
// in its tree's single flat list in display (pre-)order, and `TZELRow`, the grid row that
// adds one value and one cell record per column. `TNodeList` is the list and the state
// the items share with their tree (counts, tops, depth, update batches); what an item
// asks of the view (scrolling, repainting, editing, events, footers) are its pure virtual
// operations, which the tree control implements.
//
// Invariants of the flat list (outside an update batch):
//  1. Items(i)->Index() == i;
//  2. a subtree is the index range Index() .. Index() + TotalChildren(); the first child
//     follows its parent; TotalChildren = ChildCount + the children's TotalChildren;
//  3. Top() is the sum of the heights of the visible items before it;
//  4. siblings are chained by Prev/Next in display order, LastChild has no Next;
//  5. an item is visible exactly when it is top-level or its parent is expanded and visible.
// Main thread only.
#include "platform/rtl/Messages.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Geometry.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.ZELControls.Columns.h"
#include "richcontrols/Didar.ZELControls.Options.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TNodeItem;
class TNodeList;
class TZELRow;

enum TXNodeFlag : std::uint8_t {
    nfGrid, nfModified, nfVisible, nfDisabled, nfNoCheckbox, nfRadioButton, nfChecked, nfFolder, nfExpanded,
    nfBaseLine, nfUnselectable, nfAutoEditor, nfReadOnly, nfNoEnclose, nfNoToggle, nfDimmed,
};
struct TXNodeFlags {
    std::uint16_t Bits = 0;
    constexpr bool Contains(TXNodeFlag f) const { return Bits & (1u << f); }
    constexpr void Include(TXNodeFlag f) { Bits |= std::uint16_t(1u << f); }
    constexpr void Exclude(TXNodeFlag f) { Bits &= std::uint16_t(~(1u << f)); }
    constexpr void Set(TXNodeFlag f, bool on) { on ? Include(f) : Exclude(f); }
};

enum TNodeInsertMode : std::uint8_t { imBefore, imAfter, imInside };

// A grid message posted by a row after one of its values changed (wParam: column,
// lParam: row).
constexpr rtl::UINT UM_CELLCHANGED = 1537;

// Handed to the tree's cell-data event, which may adjust one cell.
struct TCellParams {
    TAtomDataType DataType = dtText;
    bool Enabled = false;
    bool Editable = false;
    bool Dimmed = false;
    TDropDownList *DropDownList = nullptr;
    TAtomDropDownStyle DropDownStyle = dsNone;
    int MaxLength = 0;
    bool Readonly = false;
    bool WinBtn = false;
    QChar WinBtnGlyph = QChar(0);
    bool ShowEmpty = false;
    bool ShowDecimal = false;
    QString DisplayFormat;
};

// The descendants of one item in display order.
struct TNodeEnumerator {
    int fIndex = 0;
    int fLevel = 0;
    const TNodeList *fList = nullptr;
    TNodeItem *fNode = nullptr;

    void Init(const TNodeItem *aList);
    bool MoveNext();
    TNodeItem *Current() const { return fNode; }
};

// Every item of a list in display order.
struct TNodesEnumerator {
    int fIndex = -1;
    const TNodeList *fList = nullptr;

    TNodeItem *GetCurrent() const;
    bool MoveNext();
};

// The tree's hit-test record (filled by the tree's mouse handling). Its pointers are
// valid only while the items and columns it names are.
struct TMouseItemInfo {
    vcl::TPoint hitTest;
    int hitSep = 0;
    bool hitCaption = false;
    vcl::TMouseButton downBtn = vcl::mbLeft;
    vcl::TPoint downPos;
    TZELColumn *downCol = nullptr;
    vcl::TPoint oldCellPos;
    vcl::TPoint downCellPos;
    int x = 0;
    int y = 0;
    int colSizing = 0;
    TZELColumn *header = nullptr;
    TZELColumn *column = nullptr;
    TNodeItem *row = nullptr;
    TAtomItem *atom = nullptr;
    vcl::TRect rect;

    int StepX() const { return x - downPos.X; }
    int StepY() const { return y - downPos.Y; }
    int ColIndex() const { return column ? column->Index() : -1; }
    int RowIndex() const;
    vcl::TPoint Location() const { return {ColIndex(), RowIndex()}; }
    std::uint16_t AtomID() const { return atom ? atom->ID() : 0; }
    TGridCoords GridCoords() const { return TGridCoords::Init(std::int16_t(ColIndex()), RowIndex(), AtomID()); }
};

class TNodeItem {
public:
    TNodeItem();
    virtual ~TNodeItem();
    TNodeItem(const TNodeItem &) = delete;
    TNodeItem &operator=(const TNodeItem &) = delete;

    // --- fields
    TNodeList *Owner() const { return fOwner; }
    TNodeItem *Parent() const { return fParent; }
    TNodeItem *Prev() const { return fPrev; }
    TNodeItem *Next() const { return fNext; }
    TNodeItem *LastChild() const { return fLastChild; }
    int Index() const { return fIndex; }
    int Level() const { return fLevel; }
    int Top() const { return fTop; }
    TRichContent &Content() const { return fContent; }
    int ChildCount() const { return fChildCount; }
    int TotalChildren() const { return fTotalChildren; }
    TXNodeFlags Flags() const { return fFlags; }
    int Height() const { return fHeight; }
    // A negative or zero height is 0; the later rows follow at once outside a batch.
    void SetHeight(int value);
    void *Data() const { return fExtra ? fExtra->data : nullptr; }
    void SetData(void *value)
    {
        if (value || fExtra)
            Extra().data = value;
    }
    int Tag() const { return fExtra ? fExtra->tag : 0; }
    void SetTag(int value)
    {
        if (value || fExtra)
            Extra().tag = value;
    }
    vcl::TColor FontColor() const { return fExtra ? fExtra->fontColor : vcl::clDefault; }
    void SetFontColor(vcl::TColor value)
    {
        if (value != vcl::clDefault || fExtra)
            Extra().fontColor = value;
    }
    vcl::TColor Color() const { return fExtra ? fExtra->color : vcl::clNone; }
    void SetColor(vcl::TColor value);
    vcl::TFontStyles FontStyle() const { return fExtra ? fExtra->fontStyle : vcl::TFontStyles(); }
    void SetFontStyle(vcl::TFontStyles value)
    {
        if (value != vcl::TFontStyles() || fExtra)
            Extra().fontStyle = value;
    }

    // The owned object, of any class: freed when replaced and with the item; storing
    // the object already held keeps it.
    void *OwnsObj() const { return fExtra && fExtra->ownsObj ? fExtra->ownsObj->Object : nullptr; }
    template <class T> T *OwnsObjAs() const { return static_cast<T *>(OwnsObj()); }
    template <class T> void SetOwnsObj(T *value)
    {
        if (value == OwnsObj())
            return;
        if (fExtra)
            fExtra->ownsObj.reset();
        if (value)
            Extra().ownsObj = std::make_unique<TOwned>(value, [](void *p) { delete static_cast<T *>(p); });
    }
    void SetOwnsObj(std::nullptr_t)
    {
        if (fExtra)
            fExtra->ownsObj.reset();
    }
    template <class T> TNodeItem *Put(T *aOwnsObj, int aTag)
    {
        SetOwnsObj(aOwnsObj);
        SetTag(aTag);
        return this;
    }

    // --- flags
    bool Checkbox() const { return !fFlags.Contains(nfNoCheckbox); }
    void SetCheckbox(bool v) { SetFlagRepaint(nfNoCheckbox, !v); }
    bool Dimmed() const { return fFlags.Contains(nfDimmed); }
    void SetDimmed(bool v) { SetFlagRepaint(nfDimmed, v); }
    bool Enabled() const { return !fFlags.Contains(nfDisabled); }
    void SetEnabled(bool v) { SetFlagRepaint(nfDisabled, !v); }
    bool Enclose() const { return !fFlags.Contains(nfNoEnclose); }
    void SetEnclose(bool v) { SetFlagRepaint(nfNoEnclose, !v); }
    bool RadioMode() const { return fFlags.Contains(nfRadioButton); }
    void SetRadioMode(bool v) { fFlags.Set(nfRadioButton, v); }
    bool AutoEditor() const { return fFlags.Contains(nfAutoEditor); }
    void SetAutoEditor(bool v) { fFlags.Set(nfAutoEditor, v); }
    bool ReadOnly() const { return fFlags.Contains(nfReadOnly); }
    void SetReadOnly(bool v) { fFlags.Set(nfReadOnly, v); }
    bool BaseLine() const { return fFlags.Contains(nfBaseLine); }
    void SetBaseLine(bool v) { fFlags.Set(nfBaseLine, v); }
    bool Grid() const { return fFlags.Contains(nfGrid); }
    void SetGrid(bool v) { fFlags.Set(nfGrid, v); }
    bool Modified() const { return fFlags.Contains(nfModified); }
    void SetModified(bool v) { fFlags.Set(nfModified, v); }
    bool Toggle() const { return !fFlags.Contains(nfNoToggle); }
    void SetToggle(bool v) { fFlags.Set(nfNoToggle, !v); }
    bool Selectable() const { return !fFlags.Contains(nfUnselectable); }
    void SetSelectable(bool v) { fFlags.Set(nfUnselectable, !v); }
    bool Checked() const { return fFlags.Contains(nfChecked); }
    // Checking a radio item unchecks the radio items among its siblings.
    void SetChecked(bool v);
    bool Expanded() const { return fFlags.Contains(nfExpanded); }
    // Shows or hides the subtree and keeps the rows on screen in place (no event).
    void SetExpanded(bool v);
    bool Folder() const { return fFlags.Contains(nfFolder) || fChildCount > 0; }
    void SetFolder(bool v) { fFlags.Set(nfFolder, v); }
    bool HasChild() const { return fChildCount > 0; }
    bool IsFirst() const { return !fPrev; }
    bool IsLast() const { return !fNext; }
    bool IsVisible() const { return fFlags.Contains(nfVisible); }
    int CheckedCount() const;
    bool Current() const;
    void SetCurrent(bool v);

    // --- relatives
    TNodeItem *TopParent() const;
    TNodeItem *FirstChild() const;
    TNodeItem *LastLevelChild() const;
    int LocalIndex() const;
    TNodeItem *NextRow() const;
    TNodeItem *PrevRow() const;
    TNodeItem *NextVisible() const;
    TNodeItem *PrevVisible() const;
    TNodeItem *NextInView() const;
    virtual TNodeItem *LevelParent() const;
    bool ChildOf(const TNodeItem *aNode) const;
    int ChildrenHeight() const;
    int Width() const;
    QString GroupName() const;
    QString ToString() const;
    TNodeEnumerator GetEnumerator() const;

    // --- structure, through the owner tree
    virtual void ItemHook() {}
    virtual void Clear();
    virtual void Delete();
    virtual TNodeItem *AddNode();
    virtual TNodeItem *InsNode();
    virtual TNodeItem *InsNode(TNodeInsertMode aInsertMode);
    // A new item of that height as the first child.
    virtual TNodeItem *InsNode(int aHeight);
    bool Move(TNodeItem *aDestination, TNodeInsertMode aMode);
    void MoveUp(int aRepeat = 1);
    void MoveDown(int aRepeat = 1);
    bool Indent();
    bool UnIndent();
    void ExpandAll();
    void CollapseAll();
    void ToggleExpand();
    void ToggleCheck();
    void Click();
    void Edit(std::uint16_t aID);
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return fExtra ? fExtra->updateCount : 0; }
    void Invalidate();
    void InvalidateContent(int aCol = -1);

    // --- rectangles; "empty" is itemRect with Right = Left - 1
    vcl::TRect BoundsRect() const;
    vcl::TRect GetPaddRect(const vcl::TRect &itemRect) const;
    vcl::TRect GetFolderRect(const vcl::TRect &itemRect, int aInflate = 0) const;
    vcl::TRect GetCheckRect(const vcl::TRect &itemRect, int aInflate = 0) const;
    vcl::TRect GetContentRect(const vcl::TRect &itemRect) const;

protected:
    friend class TNodeList;
    // Called by the list's insertion once the item has its place.
    virtual void AttachToTree(TNodeList *tree, TNodeItem *parent, int index, int height);
    // Moves the item (and its subtree) under another parent; the caller relinks the
    // siblings and the levels of the descendants.
    void SetParentNode(TNodeItem *aNewParent);
    static void AdjustCounts(TNodeItem *item, int dChildren, int dTotal);
    void LinkNext(TNodeItem *x);
    void LinkPrev(TNodeItem *x);
    void SetFlagRepaint(TXNodeFlag flag, bool on);
    void MoveStep(bool up);

    // Pointers first, then the 32-bit and the small fields: a million items hold no padding.
    TNodeItem *fParent = nullptr;
    TNodeItem *fPrev = nullptr;
    TNodeItem *fNext = nullptr;
    TNodeItem *fLastChild = nullptr;
    TNodeList *fOwner = nullptr;
    // Held in the item, one allocation less per row; declared before the owned object, so
    // that the object is freed first, then the content.
    mutable TRichContent fContent;
    // The owned object with its deleter, only for the items that hold one.
    struct TOwned {
        void *Object;
        void (*Free)(void *);
        TOwned(void *object, void (*free)(void *)) : Object(object), Free(free) {}
        ~TOwned() { Free(Object); }
        TOwned(const TOwned &) = delete;
        TOwned &operator=(const TOwned &) = delete;
    };
    // What few items set, in a block made on first write: a million plain rows keep one
    // null pointer each.
    struct TExtra {
        void *data = nullptr;
        std::unique_ptr<TOwned> ownsObj;
        int tag = 0;
        int updateCount = 0;
        vcl::TColor color = vcl::clNone;
        vcl::TColor fontColor = vcl::clDefault;
        vcl::TFontStyles fontStyle;
    };
    TExtra &Extra();
    std::unique_ptr<TExtra> fExtra;
    int fIndex = 0;
    int fTop = 0;
    int fHeight = 0;
    int fChildCount = 0;
    int fTotalChildren = 0;
    TXNodeFlags fFlags;
    std::uint16_t fLevel = 0;
};

class TZELRow : public TNodeItem {
public:
    TZELRow() = default;
    // Frees the blocks its cells own.
    ~TZELRow() override;

    TZELRow *AddRow();
    TZELRow *InsRow();
    // Rows are added with AddRow and InsRow only: these raise.
    TNodeItem *AddNode() override;
    TNodeItem *InsNode() override;
    TNodeItem *InsNode(TNodeInsertMode aInsertMode) override;
    TNodeItem *InsNode(int aHeight) override;

    int ColCount() const { return int(fValues.size()); }
    // The cells that go release their blocks; new cells are empty.
    void SetColCount(int value);
    bool FullRow() const { return !Grid(); }
    void SetFullRow(bool value);
    TZELRowType RowType() const { return fRowType; }
    void SetRowType(TZELRowType value);

    // The stored value, through the tree's cell-data hook (a row number column gives
    // Index + 1); empty outside 0..ColCount-1.
    TZELValue GetCell(int aCol) const;
    // Stores a different value: footers, repaint, message 1537.
    void SetCell(int aCol, const TZELValue &aValue);
    TZELValue *getPCell(int aCol);
    TZELCellData *getPCellDatas(int aCol);
    // The cell's block (malloc'ed; the row frees it); a new block releases the old one.
    void *GetObjects(int aCol) const;
    void SetObjects(int aCol, void *value);
    bool getIsReadOnly(int aCol) const;
    void setIsReadOnly(int aCol, bool value);
    bool getIsEditable(int aCol) const;
    void setIsEditable(int aCol, bool value);
    TZELCellType getCellType(int aCol) const;
    void setCellType(int aCol, TZELCellType value);
    bool getWinBtn(int aCol) const;
    void setWinBtn(int aCol, bool value);
    bool getShowDecimal(int aCol) const;
    void setShowDecimal(int aCol, bool value);

    // The values and cell records of two columns change places (the tree does it when
    // two column definitions are exchanged).
    void ExchangeCells(int aCol1, int aCol2);

protected:
    void AttachToTree(TNodeList *tree, TNodeItem *parent, int index, int height) override;

private:
    bool InRange(int aCol) const { return aCol >= 0 && aCol < ColCount(); }
    TZELColumn *Column(int aCol) const;

    TZELRowType fRowType = rtNormal;
    std::vector<TZELValue> fValues;
    std::vector<TZELCellData> fDatas;
};

// The edit atoms of the visible rows, from a start row, wrapping once round the list.
class TEditAtomEnumerator {
public:
    TEditAtomEnumerator(const TNodeList *list, TNodeItem *start, bool forward);
    bool MoveNext();
    TAtomEdit *Current() const { return fAtom; }
    TNodeItem *Row() const { return fRow; }

private:
    const TNodeList *fList;
    TNodeItem *fStart;
    TNodeItem *fRow;
    bool fForward;
    int fAtomIndex;
    TAtomEdit *fAtom = nullptr;
};
struct TEditAtomEnumerable {
    const TNodeList *List = nullptr;
    TNodeItem *Start = nullptr;
    bool Forward = true;
    TEditAtomEnumerator GetEnumerator() const { return TEditAtomEnumerator(List, Start, Forward); }
};

class TNodeList {
public:
    TNodeList();
    virtual ~TNodeList();
    TNodeList(const TNodeList &) = delete;
    TNodeList &operator=(const TNodeList &) = delete;

    // --- the flat list
    int Count() const { return int(fItems.size()); }
    // Null outside 0..Count-1.
    TNodeItem *Items(int index) const;
    int VisibleHeight() const { return fVisibleHeight; }
    int MainDepth() const { return fMainDepth; }
    int RootCount() const { return fRootCount; }
    // The last top-level item.
    TNodeItem *LastRoot() const { return f1stLevelTeal; }
    TNodesEnumerator GetEnumerator() const { return TNodesEnumerator{-1, this}; }
    TNodeItem *FirstVisible() const;
    TNodeItem *LastVisible() const;
    // The visible item whose row holds the list offset y, or null.
    TNodeItem *ItemAtY(int y) const;
    TEditAtomEnumerable EditableAtoms(TNodeItem *aStart, bool aForward) const;

    // --- update batches: positions are recomputed once, from the lowest index touched
    int UpdateCount() const { return fUpdateCount; }
    void BeginUpdate(int aIndex = -1);
    void EndUpdate(bool aRefresh);
    int PendingIndex() const { return fUpdateIndex; }
    void LowerUpdateIndex(int aIndex);
    // Indices and tops of every item from aIndex (whose top is aTop) to the end.
    void RecalcRowPositions(int aIndex, int aTop);
    void RecalcRowPositions(int aIndex);
    // Raised by the expand toggle so that rows slide when smooth expansion is on.
    int SmoothMode() const { return fSmoothMode; }

    // --- placement
    // Puts `item` (a new TNodeItem when null) at `index` under `parent`; the caller links
    // its siblings. An item that has a positive height keeps it.
    virtual TNodeItem *InsertItemAt(TNodeItem *parent, TNodeItem *item, int index, int height);
    // `item` (or a new item) as the last child of `parent`, or the last top-level item.
    virtual TNodeItem *AddChildNode(TNodeItem *parent, TNodeItem *item = nullptr);
    // `item` (or a new item) as the sibling before `node`.
    virtual TNodeItem *InsertBeforeNode(TNodeItem *node, TNodeItem *item = nullptr);
    // Two adjacent siblings (first->Next() == second) change places with their subtrees.
    bool ExchangeSiblings(TNodeItem *first, TNodeItem *second);
    // Two childless siblings i < j (indices) change places in the list and the sibling
    // chain; the rows between them move by the difference of the two heights.
    void SwapItems(TNodeItem *a, TNodeItem *b);
    // `x` (with its subtree) becomes the last child of its previous sibling `v`; display
    // positions stay.
    void IndentUnder(TNodeItem *x, TNodeItem *v);
    // The last child `x` of its parent becomes its parent's next sibling, in place.
    void OutdentLast(TNodeItem *x);
    // A child `x` that has a next sibling goes, with its subtree, below its parent's
    // subtree as the parent's next sibling.
    void OutdentMiddle(TNodeItem *x);
    // The rows' values and cell records of two columns change places: what the tree's
    // ColumnsExchanged does so that the values follow a moved column definition.
    void ExchangeColumnCells(int aCol1, int aCol2);
    // Takes the item's descendants, and the item itself unless `childrenOnly`, out of the
    // list in display order; counts, sibling links and positions of the rest stay whole.
    std::vector<std::unique_ptr<TNodeItem>> TakeOut(TNodeItem *item, bool childrenOnly);
    // The rows from..last in one erase (last: the end of the subtrees of the rows from..end):
    // the rows end down to from leave their siblings and counts as deleting them one by one
    // would; the positions of the rest are recomputed once.
    std::vector<std::unique_ptr<TNodeItem>> TakeOutRange(int from, int end, int last);
    // `x` with its subtree becomes the sibling before `before` under `parent` (the last
    // child, or the last top-level item, when `before` is null); the subtree keeps its shape.
    void MoveSubtree(TNodeItem *x, TNodeItem *parent, TNodeItem *before);
    // Deletes every item.
    void ClearItems();

    // --- what the items ask of the tree
    virtual TNodeDefaults &Defaults() = 0;
    virtual bool AutoEdit() const = 0;
    virtual bool GridMode() const = 0;
    // Null without columns.
    virtual TZELColumns *Columns() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int FolderWidth() const = 0;
    virtual int CheckboxWidth() const = 0;
    virtual bool Folders() const = 0;
    virtual bool Checkboxes() const = 0;
    virtual bool IsTreeVisible() const = 0;
    // The client height less the footer and the action bar.
    virtual int RowsAreaHeight() const = 0;
    virtual bool VertScrollPresent() const = 0;
    // ScrollBars is ssVertical or ssBoth.
    virtual bool VertScrollAllowed() const = 0;
    virtual int TopPos() const = 0;
    // `scroll` false: stored without scrolling the window.
    virtual void SetTopPos(int value, bool scroll) = 0;
    virtual void UpdateScrollBars() = 0;
    // The row's rectangle in client coordinates; false when it is not on screen.
    virtual bool GetRowRect(const TNodeItem *item, vcl::TRect &rect) const = 0;
    virtual void InvalidateRect(const vcl::TRect &rect) = 0;
    virtual void InvalidateTree() = 0;
    virtual void InvalidateHeader() = 0;
    virtual int GutterWidth() const = 0;
    virtual void InvalidateGutter() = 0;
    // Rows below y (relative to the rows area) move by delta pixels.
    virtual void ShiftRowsBelow(int y, int delta) = 0;
    virtual void ItemHeightChanged(TNodeItem *item) = 0;
    // The atom editor is open on this tree.
    virtual bool EditorActive() const = 0;
    virtual bool IsEditing(const TNodeItem *item) const = 0;
    virtual void EndEdit(bool save) = 0;
    // Closes the atom editor with refresh and update.
    virtual void CloseEditor() = 0;
    virtual bool BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt) = 0;
    virtual void DoItemCreate(TNodeItem *item) = 0;
    // The expand toggle with its events.
    virtual void ToggleExpandItem(TNodeItem *item) = 0;
    virtual void DoCheckClick(TNodeItem *item) = 0;
    virtual void PaintCheckbox(TNodeItem *item, bool hot, const vcl::TRect &rowRect) = 0;
    virtual void DoItemClick(TNodeItem *item) = 0;
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int value) = 0;
    virtual void SetCurrentItem(TNodeItem *item) = 0;
    virtual void DeleteItem(TNodeItem *item, bool childrenOnly) = 0;
    virtual bool MoveNode(TNodeItem *item, TNodeItem *destination, TNodeInsertMode mode) = 0;
    // Moves a childless item among its siblings; whether it moved.
    virtual bool MoveNodeBy(TNodeItem *item, int steps) = 0;
    virtual bool IndentItem(TNodeItem *item) = 0;
    virtual bool UnIndentItem(TNodeItem *item) = 0;
    virtual TNodeItem *NextInView(TNodeItem *item) const = 0;
    virtual QString ReportGutterGroup(TNodeItem *item) = 0;
    // Grid mode: the current cell.
    virtual bool HasCurrentCell() const = 0;
    virtual bool IsCurrentCell(int col, int row) const = 0;
    virtual int CurCol() const = 0;
    virtual void SetCurrentCellRow(int row) = 0;
    virtual void ResetCurrentCell() = 0;
    virtual void FormatCellContent() = 0;
    // A column's band on screen.
    virtual int ColumnScreenLeft(int col) const = 0;
    virtual int ColumnScreenWidth(int col) const = 0;
    virtual void DoCellData(int col, int row, TZELValue &value, TCellParams &params) = 0;
    virtual void ExcludeFooter(int col, TZELRow *row) = 0;
    virtual void IncludeFooter(int col, TZELRow *row) = 0;
    virtual void RefreshFooter(int col) = 0;
    // An edit event of the tree is running.
    virtual bool InEditEvent() const = 0;
    virtual bool PostToWindow(rtl::UINT msg, rtl::WPARAM wParam, rtl::LPARAM lParam) = 0;

protected:
    // The last EndUpdate ran: the tree refreshes its view (`aRefresh`: scroll bars, the
    // current item in view, full repaint).
    virtual void UpdateEnded(bool aRefresh) = 0;

private:
    friend class TNodeItem;
    // Levels and visibility of x's subtree from x's parent.
    void FixSubtree(TNodeItem *x);
    // `x` leaves its siblings and its parent's counts (or the top level); its rows stay.
    void UnlinkSubtree(TNodeItem *x);
    // Detached `x` becomes the next sibling of `p`, under p's parent.
    void LinkAfterParent(TNodeItem *x, TNodeItem *p);
    std::vector<std::unique_ptr<TNodeItem>> fItems;
    int fVisibleHeight = 0;
    int fMainDepth = 0;
    int fRootCount = 0;
    TNodeItem *f1stLevelTeal = nullptr;
    int fUpdateCount = 0;
    int fUpdateIndex = -1;
    // The lowest index from which indices lag (rows inserted under an item in its own
    // batch), -1 when every index is right.
    int fStaleIndexFrom = -1;
    int fSmoothMode = 0;
};
