/*
 * Keeps track of which atom, cell or row range the mouse and the selection are on, and asks the
 * owner to repaint what changed. The mouse handlers store the hovered and pressed atom ids,
 * Invalidate turns them into paint states and calls OnPaint, and PaintTo draws with those states.
 * A cell is a column and row, with -1 for none: SetToCell moves there and lays the content out,
 * Enter needs that location to be set, and Leave clears it. A selection is two row indexes in
 * either order, and moving one end in row mode repaints only the rows near the edges.
 */
#include "richcontrols/Didar.ZELControls.Content.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.ZELControls.h"

#include <algorithm>

using namespace vcl;

// --- TMouseContent

TMouseContent::TMouseContent(TWinControl *aControl) : fControl(aControl) {}

// Defined here because the header only forward-declares TGPBitmap, and destroying the unique_ptr
// needs the complete type.
TMouseContent::~TMouseContent() = default;

// The reference lasts only until SetBoundsRect, SetWidth or SetHeight changes something and drops
// the bitmap, so fetch it again after those calls.
TGPBitmap &TMouseContent::Buffer()
{
    if (!fBuffer)
        fBuffer = std::make_unique<TGPBitmap>(Width(), Height());
    else if (fBuffer->Width() != Width() || fBuffer->Height() != Height())
        fBuffer->SetSize(Width(), Height());
    return *fBuffer;
}

void TMouseContent::PaintTo(HDC dc, const TSVGIconImageCollection *aImages, int aWidth, int aHeight)
{
    TGPBitmap &buffer = Buffer();
    if (buffer.Empty())
        return;
    // Drawing happens in buffer coordinates starting at its own origin; fLocation matters only for
    // the copy below.
    Paint(buffer.Canvas(), buffer.BoundsRect(), aImages, QString(), fControl, nullptr, fAtomID, fPaintStates);
    if (aWidth < 0)
        aWidth = buffer.Width();
    if (aHeight < 0)
        aHeight = buffer.Height();
    BitBlt(dc, fLocation.X, fLocation.Y, aWidth, aHeight, buffer.Handle(), 0, 0, SRCCOPY);
}

void TMouseContent::SetBoundsRect(const vcl::TRect &r)
{
    if (r == fBoundsRect)
        return;
    // Even a pure move made this way drops the buffer, while SetLeft and SetTop keep it.
    fBoundsRect = r;
    fBuffer.reset();
}

void TMouseContent::SetWidth(int v)
{
    if (v == Width())
        return;
    fBoundsRect.Right = fBoundsRect.Left + v;
    fBuffer.reset();
}

void TMouseContent::SetHeight(int v)
{
    if (v == Height())
        return;
    fBoundsRect.Bottom = fBoundsRect.Top + v;
    fBuffer.reset();
}

void TMouseContent::Invalidate()
{
    if (!OnPaint)
        return;
    fPaintStates = {};
    // Hover needs the mouse inside as well as an atom id, because MouseLeave keeps fAtomID.
    // Pressed is added only while the mouse is over the same atom that went down: with atom 3
    // pressed and atom 5 hovered, 5 is painted as hovered only.
    if (fAtomID != 0 && fFlags.Contains(cfMouseIn)) {
        fPaintStates.Include(psHover);
        if (fAtomID == fAtomDown)
            fPaintStates.Include(psPressed);
    }
    OnPaint();
}

void TMouseContent::MouseEnter()
{
    if (fFlags.Contains(cfMouseIn))
        return;
    fFlags.Include(cfMouseIn);
    Invalidate();
}

void TMouseContent::MouseLeave()
{
    if (!fFlags.Contains(cfMouseIn))
        return;
    fFlags.Exclude(cfMouseIn);
    Invalidate();
}

std::uint16_t TMouseContent::HitAtom(int x, int y) const
{
    return GetAtomID(x + fLocation.X - fBoundsRect.Left, y + fLocation.Y - fBoundsRect.Top);
}

void TMouseContent::MouseMove(TShiftState, int x, int y)
{
    const std::uint16_t id = HitAtom(x, y);
    if (id == fAtomID)
        return;
    fAtomID = id;
    Invalidate();
}

void TMouseContent::MouseDown(TShiftState, int x, int y)
{
    const std::uint16_t id = HitAtom(x, y);
    if (id == fAtomDown)
        return;
    fAtomDown = id;
    Invalidate();
}

void TMouseContent::MouseUp(TShiftState, int, int)
{
    if (fAtomDown == 0)
        return;
    // Both ids are copied before being cleared, so the repaint shows the atom released and the
    // test below still has them. The hover id is cleared too, so hover returns only when MouseMove
    // next finds an atom.
    const std::uint16_t down = fAtomDown;
    const std::uint16_t over = fAtomID;
    fAtomDown = 0;
    fAtomID = 0;
    Invalidate();
    // Pressing atom 3 and releasing over atom 5 sends nothing. The send comes last because
    // SendMessage runs the handler before returning, by which time the state is already settled.
    if (fControl && down == over && fLinkMSG != 0 && fControl->HandleAllocated())
        rtl::SendMessage(fControl->Handle(), fLinkMSG, down, 0);
}

void TMouseContent::MouseClick(TShiftState, int, int)
{
    if (fControl && fClickMSG != 0 && fControl->HandleAllocated())
        rtl::SendMessage(fControl->Handle(), fClickMSG, rtl::WPARAM(this), 0);
}

// --- TCellContent

TCellContent::TCellContent(TNodeTree *aOwner, bool aEvent) : fOwner(aOwner), fEvent(aEvent) {}

bool TCellContent::Active() const
{
    // Column() and Items(fRow) are dereferenced unchecked elsewhere in this class once this holds,
    // so it must keep testing both ranges.
    return fOwner && fCol >= 0 && fCol < fOwner->ColumnsRef().Count() && fRow >= 0 && fRow < fOwner->Count();
}

TZELColumn *TCellContent::Column() const { return fOwner ? fOwner->ColumnAt(fCol) : nullptr; }

// Null leaves the column as it was; it does not clear it. SetLine treats the row the same way.
void TCellContent::SetColumn(const TZELColumn *c)
{
    if (c)
        fCol = c->Index();
}

// Null also when the item at fRow is not a TZELRow.
TZELRow *TCellContent::Line() const { return fOwner ? dynamic_cast<TZELRow *>(fOwner->Items(fRow)) : nullptr; }

void TCellContent::SetLine(const TNodeItem *item)
{
    if (item)
        fRow = item->Index();
}

TAtomDataType TCellContent::DataType() const { return Active() ? Column()->DataType() : dtText; }

TAtomDropDownStyle TCellContent::DropDownStyle() const
{
    const TZELColumn *c = Column();
    return c ? c->DropDownStyle() : dsNone;
}

TGridCoords TCellContent::GridCoords() const { return TGridCoords::Init(std::int16_t(fCol), fRow, fAtomID); }

bool TCellContent::IsEditable() const
{
    if (!fOwner || !fOwner->GridMode())
        return false;
    const TZELColumn *c = Column();
    return c && c->Editable();
}

bool TCellContent::InVisibleArea() const
{
    vcl::TRect r;
    return fOwner && fOwner->GetCellRect(fCol, fRow, r);
}

vcl::TRect TCellContent::SetToCell(int aCol, int aRow, bool aForce)
{
    // Forgetting the location makes the comparison below fail, so a cell already held is built
    // again.
    if (aForce)
        fCol = fRow = -1;
    if (aCol == fCol && aRow == fRow)
        return fRect;
    const vcl::TRect empty{0, 0, 0, 0};
    fCol = aCol;
    fRow = aRow;
    if (!Active())
        return empty;
    TNodeItem *item = fOwner->Items(aRow);
    // A row that is not a grid row has no cells to format, so the whole row is repainted. The
    // location stays on it, which lets Enter and Leave handle such rows too.
    if (!item->Grid()) {
        fOwner->InvalidateRow(aRow);
        return empty;
    }
    vcl::TRect r;
    if (!fOwner->GetCellContentRect(aCol, aRow, r))
        return empty;
    // Stored before FormatCellAt, which receives this object and may read the rectangle from it.
    fRect = r;
    if (!fOwner->FormatCellAt(aCol, aRow, *this))
        return empty;
    bool handled = false;
    fOwner->DoCellPaint(fOwner->Canvas(), aCol, aRow, *this, fRect, handled);
    // Layout runs last, so it works on whatever FormatCellAt and DoCellPaint left in this content.
    Format(fOwner->Font(), fRect, nullptr);
    return fRect;
}

vcl::TRect TCellContent::ResetToCell()
{
    if (!Active())
        return fRect;
    const int col = fCol, row = fRow;
    // Clearing the location forces the rebuild; the open editor, if this owner has it, is then
    // moved to the new rectangle.
    fCol = fRow = -1;
    const vcl::TRect r = SetToCell(col, row, false);
    if (TAtomEditor::IsOwner(fOwner))
        TAtomEditor::SetBounds(r);
    return r;
}

void TCellContent::Enter()
{
    if (!Active())
        return;
    HintManager().CancelHint();
    if (fOwner->Items(fRow)->Grid()) {
        fOwner->InvalidateCell(fCol, fRow);
        if (fEvent && fOwner->OnCellEnter)
            fOwner->OnCellEnter(fOwner, fCol, fRow);
    } else {
        fOwner->InvalidateRow(fRow);
    }
}

vcl::TPoint TCellContent::Leave()
{
    const vcl::TPoint was = Location();
    if (!Active())
        return was;
    HintManager().CancelHint();
    // Read while fRow is still valid, since the next line clears it.
    const bool grid = fOwner->Items(fRow)->Grid();
    fCol = fRow = -1;
    fAtomID = 0;
    // Only the owner's current cell lets go of the editor's atom; another content leaving its cell
    // must not disturb an edit.
    if (this == &fOwner->CurCell() && TAtomEditor::IsOwner(fOwner))
        TAtomEditor::fAtom = nullptr;
    if (grid) {
        // Repaint and event use the saved location, and both come after the clearing, so a handler
        // already sees this content as inactive.
        fOwner->InvalidateCell(was.X, was.Y);
        if (fEvent && fOwner->OnCellLeave)
            fOwner->OnCellLeave(fOwner, was.X, was.Y);
    } else {
        fOwner->InvalidateRow(was.Y);
    }
    return was;
}

void TCellContent::Reset()
{
    if (Active() && fAtomID != 0) {
        fAtomID = 0;
        Invalidate();
    }
}

void TCellContent::SaveEdit()
{
    // The atom id goes in the high word and the column in the low one: atom 3 in column 2 gives
    // 0x00030002. The row travels alone in lParam.
    if (Active() && fOwner->HandleAllocated())
        rtl::SendMessage(fOwner->Handle(), UM_CELLSAVEEDIT, (rtl::WPARAM(fAtomID) << 16) | (fCol & 0xFFFF),
                         rtl::LPARAM(fRow));
}

void TCellContent::StopEdit() { TAtomEditor::Done(true, true); }

void TCellContent::UndoEdit() { TAtomEditor::Undo(); }

void TCellContent::Invalidate()
{
    if (fOwner)
        fOwner->InvalidateCell(fCol, fRow);
}

// --- TCellSelection

int TCellSelection::Right() const { return fOwner->ColumnsRef().Count() - 1; }

TNodeItem *TCellSelection::StartItem() const { return fOwner->Items(Top()); }

TNodeItem *TCellSelection::EndItem() const { return fOwner->Items(Bottom()); }

void TCellSelection::SetSelStart(int v)
{
    if (v == fSelStart)
        return;
    const int old = fSelStart;
    fSelStart = v;
    if (fSelEnd < 0)
        fSelEnd = v;
    // The old start and the unchanged end together describe the old range; Refresh sorts them, so
    // their order does not matter.
    if (fMode == msRow)
        Refresh(old, fSelEnd);
}

void TCellSelection::SetSelEnd(int v)
{
    if (v == fSelEnd)
        return;
    const int old = fSelEnd;
    fSelEnd = v;
    if (fSelStart < 0)
        fSelStart = v;
    // While the owner is loading, the end moves without a repaint.
    if (fMode == msRow && !fOwner->IsLoading())
        Refresh(fSelStart, old);
}

bool TCellSelection::Has(const TNodeItem *item) const
{
    return item && Progressing() && Top() <= item->Index() && item->Index() <= Bottom();
}

std::vector<TNodeItem *> TCellSelection::Items() const
{
    std::vector<TNodeItem *> items;
    if (!Progressing())
        return items;
    // Indexes for which the owner returns no item are skipped, so the result can be shorter than
    // Count().
    for (int k = Top(); k <= Bottom(); ++k)
        if (TNodeItem *item = fOwner->Items(k))
            items.push_back(item);
    return items;
}

int TCellSelection::Height() const
{
    int h = 0;
    if (Count() <= 0)
        return 0;
    for (int k = Top(); k <= Bottom(); ++k)
        if (const TNodeItem *item = fOwner->Items(k); item && item->IsVisible())
            h += item->Height();
    return h;
}

void TCellSelection::Hide()
{
    if (!Progressing())
        return;
    const int s = fSelStart, e = fSelEnd;
    // Cleared before Refresh, so the new edges are both -1 and its second loop runs from there
    // through the old bottom, covering every row that was selected.
    fSelStart = fSelEnd = -1;
    Refresh(s, e);
}

void TCellSelection::Refresh(int aOldStart, int aOldEnd)
{
    const int oldLow = std::min(aOldStart, aOldEnd), oldHigh = std::max(aOldStart, aOldEnd);
    const int newLow = Top(), newHigh = Bottom();
    // Each loop covers the span one edge moved across, both ends included. Shrinking 3..7 to 3..5
    // repaints row 3 here and rows 5 to 7 below; row 4 stays selected and is left alone.
    for (int k = std::min(oldLow, newLow); k <= std::max(oldLow, newLow); ++k)
        fOwner->InvalidateRow(k);
    for (int k = std::min(oldHigh, newHigh); k <= std::max(oldHigh, newHigh); ++k)
        fOwner->InvalidateRow(k);
}

void TCellSelection::Refresh()
{
    const TNodeItem *first = fOwner->FirstInView();
    if (!first)
        return;
    const TNodeItem *last = fOwner->LastInView();
    if (!last)
        last = fOwner->LastVisibleItem();
    // Intersects the view with the selection: rows 10..30 in view and 25..40 selected repaint
    // 25..30. With nothing selected Bottom() is -1 and the loop does not run.
    const int from = std::max(first->Index(), Top());
    const int to = std::min(last ? last->Index() : first->Index(), Bottom());
    for (int k = from; k <= to; ++k)
        fOwner->InvalidateRow(k);
}

void TCellSelection::EnsureView()
{
    // With fewer than two rows selected the current item is shown instead. A block that fits is
    // brought in by both its ends; one taller than the view causes no scrolling.
    if (Count() < 2) {
        fOwner->ViewItem(fOwner->ItemIndex());
    } else if (fOwner->GetViewHeight() >= Height()) {
        fOwner->ViewItem(Top());
        fOwner->ViewItem(Bottom());
    }
}
