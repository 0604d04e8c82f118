#pragma once
// TZELVirtualGrid: an invisible grid of rows and columns that a container owns to lay its
// children out in cells. A cell holds the name of one child; the grid places that child
// in the cell with a padding and an alignment, paints alternating row bands under the
// children, hides and shows whole rows and columns by moving the other children, and in
// the designer snaps a dropped or moved child into the cell under its centre. Nothing
// happens until `Active` is set.
#include "controls/Didar.Utils.Align.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/Controls.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>


class TZELVirtualGrid;

// Four spacings (2 each at creation) with one change procedure.
class TZELPadding : public rtl::TPersistent {
    Q_GADGET
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Right READ Right WRITE SetRight)
    Q_PROPERTY(int Bottom READ Bottom WRITE SetBottom)
    ZEL_PUBLISHED_CLASS
public:
    explicit TZELPadding(std::function<void()> onChange = {}) : fOnChange(std::move(onChange)) {}
    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Right() const { return fRight; }
    int Bottom() const { return fBottom; }
    void SetLeft(int v) { Set(fLeft, v); }
    void SetTop(int v) { Set(fTop, v); }
    void SetRight(int v) { Set(fRight, v); }
    void SetBottom(int v) { Set(fBottom, v); }
    int All() const { return (fLeft + fTop + fRight + fBottom) / 4; }
    // All four sides; the change procedure runs every time.
    void SetAll(int v);
    int Width() const { return fLeft + fRight; }
    int Height() const { return fTop + fBottom; }
    bool IsCustomized() const { return fLeft != 2 || fTop != 2 || fRight != 2 || fBottom != 2; }
    void Assign(const rtl::TPersistent *source) override;

private:
    friend class TZELVirtualGrid;
    void Set(int &field, int v);
    void Changed() { if (fOnChange) fOnChange(); }
    int fRight = 2, fBottom = 2, fTop = 2, fLeft = 2;
    std::function<void()> fOnChange;
};

// An item of the grid's rows or columns.
class TFondGridItem : public vcl::TCollectionItem {
public:
    TZELVirtualGrid *Grid() const;

protected:
    // Stores a changed value and reports the change to the collection.
    template <class V> void Set(V &field, V v)
    {
        if (field == v)
            return;
        field = v;
        Changed(false);
    }
};

class TFondColItem : public TFondGridItem {
    Q_GADGET
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(TCellHAlign HorzAlign READ HorzAlign WRITE SetHorzAlign)
    Q_PROPERTY(TCellVAlign VertAlign READ VertAlign WRITE SetVertAlign)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    ZEL_PUBLISHED_CLASS
public:
    int Width() const { return fWidth; }
    void SetWidth(int v);
    TCellHAlign HorzAlign() const { return fHorzAlign; }
    void SetHorzAlign(TCellHAlign v);
    TCellVAlign VertAlign() const { return fVertAlign; }
    void SetVertAlign(TCellVAlign v);
    bool Visible() const { return fVisible; }
    // Moves the children of the columns to its right and shows or hides its own.
    void SetVisible(bool v);
    int Left() const { return fLeft; }
    int SeparatorPos() const { return fSeparatorPos; }
    void SetSeparatorPos(int v) { fSeparatorPos = v; }
    void Assign(const rtl::TPersistent *source) override;

private:
    friend class TZELVirtualGrid;
    int fWidth = 80;
    TCellHAlign fHorzAlign = haCenter;
    TCellVAlign fVertAlign = vaCenter;
    int fSeparatorPos = 0;
    int fLeft = 0;
    bool fVisible = true;
};

class TFondRowItem : public TFondGridItem {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Full READ Full WRITE SetFull)
    Q_PROPERTY(QString Controls READ Controls WRITE SetControls)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    ZEL_PUBLISHED_CLASS
public:
    vcl::TColor Color() const { return fColor; }
    void SetColor(vcl::TColor v);
    // -1: the grid's RowHeight.
    int Height() const { return fHeight; }
    void SetHeight(int v);
    bool Full() const { return fFull; }
    void SetFull(bool v);
    // The names joined with " | "; written, split at ",", ";", "|" and line ends.
    QString Controls() const;
    void SetControls(const QString &text);
    bool Visible() const { return fVisible; }
    void SetVisible(bool v);
    int Top() const { return fTop; }
    int Count() const { return int(fControlNames.size()); }
    void SetCount(int n);
    const QStringList &ControlNames() const { return fControlNames; }
    // The child named in the cell, or null.
    vcl::TControl *Control(int col) const;
    void SetControl(int col, vcl::TControl *control);
    void Assign(const rtl::TPersistent *source) override;

private:
    friend class TZELVirtualGrid;
    vcl::TColor fColor = vcl::clDefault;
    int fHeight = -1;
    bool fFull = false;
    int fTop = 0;
    QStringList fControlNames;
    bool fVisible = true;
};

// An owned collection of the grid: a change of an item realigns and repaints the owner.
template <class Item> class TFondCollection : public vcl::TCollection {
public:
    explicit TFondCollection(TZELVirtualGrid *grid);
    Item *Items(int i) const { return ItemAs<Item>(i); }
    Item *Add() { return static_cast<Item *>(vcl::TCollection::Add()); }

protected:
    void Update(vcl::TCollectionItem *item) override;
};
using TFondColCollection = TFondCollection<TFondColItem>;
using TFondRowCollection = TFondCollection<TFondRowItem>;

struct TFondColRow {
    TFondColItem *Col = nullptr;
    TFondRowItem *Row = nullptr;
    bool IsEmpty() const { return !Col || !Row; }
};

enum TZELDesignAction : std::uint8_t { daAdded, daUpdated, daMoved, daResized };

struct TZELDesignControlInfo {
    TZELDesignAction Action = daAdded;
    vcl::TPoint Position, OldPosition;
    vcl::TSize Size, OldSize;
    bool BResult = false;
    vcl::TRect BoundsRect() const { return vcl::Bounds(Position.X, Position.Y, Size.cx, Size.cy); }
    vcl::TRect OldBoundsRect() const { return vcl::Bounds(OldPosition.X, OldPosition.Y, OldSize.cx, OldSize.cy); }
};

// What the designer last saw of each child. Keys are never dereferenced after the grid
// hears that the child left its container.
class TZELDesignMonitor {
public:
    using TAction = std::function<void(vcl::TControl *, TZELDesignControlInfo &)>;
    void Check(vcl::TControl *control, const TAction &action);
    void Save(vcl::TControl *control);
    bool Exists(vcl::TControl *control) const { return fStock.contains(control); }
    TZELDesignControlInfo *Info(vcl::TControl *control) const;
    void Remove(vcl::TControl *control) { fStock.remove(control); }
    void Remove(const QString &name);
    void Clear() { fStock.clear(); }
    QList<vcl::TControl *> Controls() const { return fStock.keys(); }

private:
    QHash<vcl::TControl *, std::shared_ptr<TZELDesignControlInfo>> fStock;
};

class TZELVirtualGrid : public rtl::TPersistent {
    Q_GADGET
    Q_PROPERTY(vcl::TColor EvenColor READ EvenColor WRITE SetEvenColor)
    Q_PROPERTY(vcl::TColor OddColor READ OddColor WRITE SetOddColor)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight)
    Q_PROPERTY(bool RowWhole READ RowWhole WRITE SetRowWhole)
    Q_PROPERTY(TZELPadding *CellPadding READ CellPaddingPtr)
    Q_PROPERTY(TZELPadding *FullPadding READ FullPaddingPtr)
    Q_PROPERTY(vcl::TCollection *Cols READ ColsPtr)
    Q_PROPERTY(vcl::TCollection *Rows READ RowsPtr)
    Q_PROPERTY(int ColSpacing READ ColSpacing WRITE SetColSpacing)
    Q_PROPERTY(TZELPadding *Margins READ MarginsPtr)
    Q_PROPERTY(bool DesignTabOrder READ DesignTabOrder WRITE SetDesignTabOrder)
    ZEL_PUBLISHED_CLASS
public:
    explicit TZELVirtualGrid(rtl::TComponent *owner);
    ~TZELVirtualGrid() override;

    rtl::TComponent *Owner() const { return fOwner; }
    TZELDesignMonitor &Monitor() { return fMonitor; }

    vcl::TColor EvenColor() const { return fEvenColor; }
    void SetEvenColor(vcl::TColor v);
    vcl::TColor OddColor() const { return fOddColor; }
    void SetOddColor(vcl::TColor v);
    bool Active() const { return fActive; }
    void SetActive(bool v);
    int RowHeight() const { return fRowHeight; }
    // Below 4 becomes 4.
    void SetRowHeight(int v);
    bool RowWhole() const { return fRowWhole; }
    void SetRowWhole(bool v);
    TZELPadding &CellPadding() { return fCellPadding; }
    TZELPadding &FullPadding() { return fFullPadding; }
    TZELPadding &Margins() { return fMargins; }
    void SetCellPadding(const TZELPadding &p);
    void SetFullPadding(const TZELPadding &p);
    void SetMargins(const TZELPadding &p);
    TFondColCollection &Cols() { return fCols; }
    TFondRowCollection &Rows() { return fRows; }
    const TFondColCollection &Cols() const { return fCols; }
    const TFondRowCollection &Rows() const { return fRows; }
    int ColSpacing() const { return fColSpacing; }
    void SetColSpacing(int v);
    bool DesignTabOrder() const { return fDesignTabOrder; }
    void SetDesignTabOrder(bool v);
    int ColCount() const { return fCols.Count(); }
    int RowCount() const { return fRows.Count(); }

    QString Cells(int col, int row);
    void SetCells(int col, int row, const QString &name);
    // The owner's child named in the cell (any case), or null.
    vcl::TControl *Child(int col, int row);
    void SetChild(int col, int row, vcl::TControl *control);

    // (col, row) of the first cell holding the name; (-1, -1) when none.
    vcl::TPoint GetColRow(const QString &name) const;
    vcl::TPoint GetColRow(const vcl::TControl *control) const;
    bool ControlExists(const QString &name) const;
    TFondColRow GetCellFromNames(const QString &name) const;
    bool RemoveControlName(const QString &name);

    // The owner's client area less Margins; empty when inactive.
    vcl::TRect GetFlowRect() const;
    int GetRowHeight(int i) const;
    int CalcTotalWidth() const;
    void UpdateCellPositions();
    bool GetCellRect(vcl::TRect &rect, vcl::TPoint colRow) const;
    bool GetCellRect(vcl::TRect &rect, const TFondColItem *col, const TFondRowItem *row) const;
    // (-1, -1) outside the cells.
    vcl::TPoint PointToColRow(vcl::TPoint p) const;
    void Clear();

    void AlignToCell(vcl::TControl *control, const vcl::TRect &cellRect, int col, int row);
    // The designer's arrangement of every child.
    void ArrangeControls();
    // The designer's snapping of one child (null: checks every child the monitor knows).
    void AlignControls(vcl::TControl *control, vcl::TRect &rect);
    // The owner's AlignControls around its inherited alignment, while the grid is active:
    // before, the child being aligned gives up Align (and an edit its AutoSize); after, in
    // the designer, the cells follow and the child (every child, for null) is snapped.
    void BeforeOwnerAlign(vcl::TControl *control);
    void AfterOwnerAlign(vcl::TControl *control, vcl::TRect &rect);
    // The owner heard CM_CONTROLLISTCHANGING (inserting: WParam's child is coming).
    void ControlListChanging(vcl::TControl *child, bool inserting);

    void DrawGrid(vcl::TCanvas &canvas, const vcl::TRect &rect, bool designPaint);
    void DrawTabOrder(vcl::TCanvas &canvas);

    virtual void Changed(bool realign);
    virtual void Loaded();
    void ChangeScale(int m, int d);
    void Assign(const rtl::TPersistent *source) override;

    // Called by the collections when an item changed.
    void ItemsChanged();

private:
    TZELPadding *CellPaddingPtr() { return &fCellPadding; }
    TZELPadding *FullPaddingPtr() { return &fFullPadding; }
    TZELPadding *MarginsPtr() { return &fMargins; }
    vcl::TCollection *ColsPtr() { return &fCols; }
    vcl::TCollection *RowsPtr() { return &fRows; }
    vcl::TWinControl *OwnerControl() const;
    vcl::TControl *FindChild(const QString &name) const;
    void PaddingChanged();
    friend class TFondColItem;
    friend class TFondRowItem;
    void ColumnVisibilityChanged(TFondColItem *col);
    void RowVisibilityChanged(TFondRowItem *row);

    rtl::TComponent *fOwner;
    TZELDesignMonitor fMonitor;
    vcl::TColor fEvenColor = vcl::TColor(16448250);
    vcl::TColor fOddColor = vcl::TColor(16777215);
    bool fActive = false;
    int fRowHeight = 32;
    bool fRowWhole = true;
    TZELPadding fCellPadding;
    TZELPadding fFullPadding;
    TFondColCollection fCols;
    TFondRowCollection fRows;
    int fColSpacing = 4;
    TZELPadding fMargins;
    bool fDesignTabOrder = false;
    bool fDestroying = false;
};

template <class Item>
TFondCollection<Item>::TFondCollection(TZELVirtualGrid *grid) : vcl::TCollection([] { return new Item(); }, grid)
{
}

template <class Item> void TFondCollection<Item>::Update(vcl::TCollectionItem *item)
{
    vcl::TCollection::Update(item);
    if (auto *grid = dynamic_cast<TZELVirtualGrid *>(Owner()))
        grid->ItemsChanged();
}

// Registers the grid's classes and value types with the form reader.
void RegisterVirtualGridClasses();
