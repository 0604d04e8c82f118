#pragma once
// The node tree's auxiliary contents: `TMouseContent`, the caption bar's rich content that
// tracks the atom under the mouse and the atom pressed and turns clicks into messages sent
// to its control; `TCellContent`, the rich content of one grid cell (the tree keeps one for
// the current cell, with events, and one for the hovered cell, without); `TCellSelection`,
// the range of whole rows selected in multi-selection mode.
//
// Main thread only; none of them is a window, all work through their owner.
#include "platform/rtl/Messages.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Geometry.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGPBitmap;
class TNodeTree;
class TNodeItem;
class TZELColumn;
class TZELRow;

enum TMouseContentFlag : std::uint8_t { cfLocked, cfMouseIn };
using TMouseContentFlags = TByteSet<TMouseContentFlag>;

enum TMultiSelectMode : std::uint8_t { msNone, msRow, msCell };

class TMouseContent : public TRichContent {
public:
    explicit TMouseContent(vcl::TWinControl *aControl);
    ~TMouseContent() override;

    vcl::TWinControl *Control() const { return fControl; }
    std::uint16_t AtomID() const { return fAtomID; }
    std::uint16_t AtomDown() const { return fAtomDown; }
    // No atom hovered or pressed.
    void ResetAtoms() { fAtomID = fAtomDown = 0; }
    bool Active() const { return fActive; }
    void SetActive(bool v) { fActive = v; }
    TMouseContentFlags Flags() const { return fFlags; }
    TAtomPaintStates PaintStates() const { return fPaintStates; }

    const vcl::TRect &BoundsRect() const { return fBoundsRect; }
    // A new rectangle or size drops the paint buffer; a move keeps it.
    void SetBoundsRect(const vcl::TRect &r);
    int Left() const { return fBoundsRect.Left; }
    int Top() const { return fBoundsRect.Top; }
    int Width() const { return fBoundsRect.Width(); }
    int Height() const { return fBoundsRect.Height(); }
    void SetLeft(int v) { fBoundsRect = vcl::Bounds(v, fBoundsRect.Top, Width(), Height()); }
    void SetTop(int v) { fBoundsRect = vcl::Bounds(fBoundsRect.Left, v, Width(), Height()); }
    void SetWidth(int v);
    void SetHeight(int v);
    bool IsEmpty() const { return fBoundsRect.IsEmpty(); }
    // Where the buffer is copied to, also the offset of the mouse coordinates.
    const vcl::TPoint &Location() const { return fLocation; }
    void SetLocation(const vcl::TPoint &p) { fLocation = p; }
    rtl::UINT LinkMSG() const { return fLinkMSG; }
    void SetLinkMSG(rtl::UINT v) { fLinkMSG = v; }
    rtl::UINT ClickMSG() const { return fClickMSG; }
    void SetClickMSG(rtl::UINT v) { fClickMSG = v; }
    // Asked to redraw the content (the tree repaints its caption band).
    std::function<void()> OnPaint;
    // The off-screen surface of the content's size, made on demand; a new size drops it.
    TGPBitmap &Buffer();
    bool HasBuffer() const { return fBuffer != nullptr; }
    // Paints the content on the buffer (which the caller filled) and copies aWidth x
    // aHeight of it to Location in dc; a negative size is the buffer's.
    virtual void PaintTo(vcl::HDC dc, const TSVGIconImageCollection *aImages, int aWidth, int aHeight);

    // The paint states of the hovered atom, then OnPaint.
    virtual void Invalidate();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(vcl::TShiftState shift, int x, int y);
    virtual void MouseDown(vcl::TShiftState shift, int x, int y);
    // A release over the atom pressed sends LinkMSG (wParam: the atom id).
    virtual void MouseUp(vcl::TShiftState shift, int x, int y);
    // Sends ClickMSG with this object as wParam.
    virtual void MouseClick(vcl::TShiftState shift, int x, int y);

private:
    std::uint16_t HitAtom(int x, int y) const;

    vcl::TWinControl *fControl;
    std::uint16_t fAtomID = 0;
    std::uint16_t fAtomDown = 0;
    bool fActive = true;
    vcl::TRect fBoundsRect;
    TMouseContentFlags fFlags;
    TAtomPaintStates fPaintStates;
    vcl::TPoint fLocation;
    rtl::UINT fLinkMSG = 0;
    rtl::UINT fClickMSG = 0;
    std::unique_ptr<TGPBitmap> fBuffer;
};

// Grid cell save request, sent with the cell's TGridCoords (handled by the grid).
constexpr rtl::UINT UM_CELLSAVEEDIT = 1538;

class TCellContent : public TRichContent {
public:
    TCellContent(TNodeTree *aOwner, bool aEvent);

    TNodeTree *Owner() const { return fOwner; }
    int Col() const { return fCol; }
    int Row() const { return fRow; }
    void SetCol(int v) { fCol = v; }
    void SetRow(int v) { fRow = v; }
    vcl::TPoint Location() const { return {fCol, fRow}; }
    void SetLocation(vcl::TPoint p)
    {
        fCol = p.X;
        fRow = p.Y;
    }
    std::uint16_t AtomID() const { return fAtomID; }
    void SetAtomID(std::uint16_t v) { fAtomID = v; }
    std::uint16_t AtomDown() const { return fAtomDown; }
    void SetAtomDown(std::uint16_t v) { fAtomDown = v; }
    const vcl::TRect &Rect() const { return fRect; }
    void SetRect(const vcl::TRect &r) { fRect = r; }
    bool Event() const { return fEvent; }

    // The location names a cell (a column and an item of the owner).
    bool Active() const;
    TZELColumn *Column() const;
    void SetColumn(const TZELColumn *c);
    TZELRow *Line() const;
    void SetLine(const TNodeItem *item);
    TAtomDataType DataType() const;
    TAtomDropDownStyle DropDownStyle() const;
    TGridCoords GridCoords() const;
    bool IsEditable() const;
    bool InVisibleArea() const;

    // Builds the content of (aCol, aRow) and returns its rectangle (empty when it is no
    // grid cell); the cell already held is not rebuilt unless aForce.
    vcl::TRect SetToCell(int aCol, int aRow, bool aForce);
    vcl::TRect ResetToCell();
    void Enter();
    // The location held on entry.
    vcl::TPoint Leave();
    void Reset();
    void SaveEdit();
    void StopEdit();
    void UndoEdit();
    void Invalidate();

private:
    TNodeTree *fOwner;
    int fCol = -1;
    int fRow = -1;
    std::uint16_t fAtomID = 0;
    vcl::TRect fRect;
    bool fEvent;
    std::uint16_t fAtomDown = 0;
};

class TCellSelection {
public:
    explicit TCellSelection(TNodeTree *aOwner) : fOwner(aOwner) {}

    TMultiSelectMode Mode() const { return fMode; }
    void SetMode(TMultiSelectMode v) { fMode = v; }
    int SelStart() const { return fSelStart; }
    int SelEnd() const { return fSelEnd; }
    // Setting one end while the other is unset sets both; msRow repaints the edges.
    void SetSelStart(int v);
    void SetSelEnd(int v);
    int Top() const { return std::min(fSelStart, fSelEnd); }
    int Bottom() const { return std::max(fSelStart, fSelEnd); }
    int Left() const { return 0; }
    int Right() const;
    vcl::TRect Rect() const { return {0, Top(), Right(), Bottom()}; }
    TNodeItem *StartItem() const;
    TNodeItem *EndItem() const;

    bool Progressing() const { return fSelStart >= 0 && fSelEnd >= 0; }
    int Count() const { return Progressing() ? Bottom() - Top() + 1 : 0; }
    bool Has(const TNodeItem *item) const;
    std::vector<TNodeItem *> Items() const;
    // The visible selected rows' heights.
    int Height() const;

    void Hide();
    // Repaints the rows whose membership may have changed at either edge.
    void Refresh(int aOldStart, int aOldEnd);
    // Repaints the selected rows in view.
    void Refresh();
    void EnsureView();
    // The mark over one row of a multi-row selection: a translucent fill, outlined at the
    // block's ends and at the sides whose column ends are in view.
    void DrawItem(const vcl::TRect &rc, TNodeItem *item);

private:
    TNodeTree *fOwner;
    TMultiSelectMode fMode = msNone;
    int fSelStart = -1;
    int fSelEnd = -1;
};
