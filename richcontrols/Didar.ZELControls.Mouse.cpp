// TNodeTree: mouse input and hit testing, hover, the folder and check-box clicks, atom
// clicks, the wheel, the automatic scroll while the button is held outside the rows,
// column sizing and the drag image of the selected rows.
#include "richcontrols/Didar.ZELControls.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>
#include <cstdlib>

using namespace vcl;

namespace {
constexpr rtl::UINT UM_GRIDCELLCLICK = 1282;
constexpr rtl::UINT UM_GRIDCELLDBLCLICK = 1283;
constexpr rtl::UINT UM_GRIDBOOLCLICK = 1539;
constexpr rtl::UINT UM_ATOMCLICK = 1796;
constexpr rtl::UINT UM_WINBTNDOWN = 1805;
constexpr rtl::UINT UM_DROPDOWNCLICK = 1815;
constexpr rtl::UINT UM_HEADERCLICK = 1825;
// MouseDispatch compares WM_TIMER ids with this value; a timer with another id is reported as not
// handled.
constexpr int ScrollerTimerId = 101;

// The window system asks each mouse message's hit test; the layer asks it only over the
// frame, so the client's own presses and moves refresh the header and caption hits.
void RefreshNCHit(TNodeTree *tree, int x, int y)
{
    // Without a window handle there is nothing to convert or send to, so the header and caption
    // hits keep their last values.
    if (!tree->HandleAllocated())
        return;
    const TPoint s = tree->ClientToScreen({x, y});
    // A hit-test message carries screen coordinates, x in the low word and y in the high word. The
    // masks keep a negative x, as on a monitor left of the primary one, from spilling into y: x =
    // -5, y = 10 packs to 0x000AFFFB.
    tree->Perform(WM_NCHITTEST, 0, rtl::LPARAM((s.X & 0xFFFF) | ((s.Y & 0xFFFF) << 16)));
}

// Null and atoms of another kind both give nullptr, so callers may pass mii.atom unchecked. The
// static cast relies on atEDIT being reported by TAtomEdit objects.
TAtomEdit *AsEdit(TAtomItem *atom) { return atom && atom->AType() == atEDIT ? static_cast<TAtomEdit *>(atom) : nullptr; }
} // namespace

// --- hit test

TNodeItemParts TNodeTree::MouseToItem(int x, int y, TMouseItemInfo &r)
{
    // r is input as well as output: its row, atom and column from the last call decide the
    // "changed" parts, so they are saved before being overwritten. They are merely compared, not
    // dereferenced. A caller that passes a fresh record gets different change flags from one that
    // passes mii.
    const TNodeItem *oldRow = r.row;
    const TAtomItem *oldAtom = r.atom;
    const TZELColumn *oldColumn = r.column;
    r.x = x;
    r.y = y;
    // Rows are looked up in scrolled coordinates: with fTopPos 100, a mouse at y = 20 asks for the
    // row at 120.
    r.row = ItemAtYPos(fTopPos + y);
    r.atom = nullptr;
    r.column = nullptr;
    TNodeItemParts p;
    int offset = fLeftPos;
    if (!r.row)
        p.Include(nipOutside);
    // Fixed left columns do not scroll, so the column lookup below must not add fLeftPos there.
    // With fLeftPos 200 and a fixed width of 50, x = 30 looks up 30, while x = 80 looks up 280.
    // This runs before the row check, so nipFixedLeft is also reported below the last row.
    if (x < fColumns->FixedLeftWidth()) {
        p.Include(nipFixedLeft);
        offset = 0;
    }
    if (!r.row)
        return p;
    TNodeItem *row = r.row;
    // An unselectable row stays in r.row but gets no nipItem, so callers must test the parts and
    // not just the row pointer.
    if (!row->Selectable() || !GetRowRect(row, r.rect))
        return p;
    // The row was found by y alone; a point beside its rectangle drops it again.
    if (!r.rect.Contains({x, y})) {
        r.row = nullptr;
        return p;
    }
    p.Include(nipItem);
    if (row != oldRow)
        p.Include(nipRowChanged);
    const TRect rowRect = r.rect;
    // The tree columns (indent, folder, check box) sit in the main column's cell for grid rows,
    // and at the start of the whole row otherwise.
    const bool gridRow = fGridMode && ColumnAt(fMainCol) && row->Grid();
    bool cellVisible = true;
    if (gridRow)
        cellVisible = GetCellRect(fMainCol, row->Index(), r.rect);
    if (cellVisible) {
        // a is the running right edge of the strips before the content. With the cell at 10, level
        // 2 and a folder width of 16, the indent covers 10 to 41 and a is 42; a folder strip moves
        // it to 58, and an 18 pixel check strip to 76, where the content starts.
        int a = r.rect.Left + row->Level() * fFolderWidth;
        // A point left of the main cell belongs to another column, so it skips the strips and goes
        // on to the column lookup.
        if (x >= r.rect.Left) {
            if (x < a) {
                r.rect.Right = a;
                p.Include(nipPadd);
                return p;
            }
            if (fFolders && row->Enabled() && row->Toggle()) {
                a += fFolderWidth;
                if (x < a) {
                    // The glyph can be hit two pixels beyond its edge. A point in the strip but
                    // off the glyph still returns here, with neither nipFolder nor nipContent.
                    const TRect fr = row->GetFolderRect(rowRect).Inflated(2, 2);
                    if (!fr.IsEmpty() && fr.Contains({x, y})) {
                        p.Include(nipFolder);
                        r.rect = fr;
                    }
                    return p;
                }
            }
            if (fCheckboxes && row->Enabled()) {
                a += fCheckboxWidth;
                if (x < a) {
                    const TRect cr = row->GetCheckRect(rowRect, 2);
                    if (!cr.IsEmpty() && r.rect.Contains({x, y})) {
                        p.Include(nipCheck);
                        r.rect = cr;
                    }
                    return p;
                }
            }
        }
        r.rect = {a, rowRect.Top, rowRect.Right, rowRect.Bottom};
    }
    // A disabled row reports nipItem but stops before the content, so no cell, column or atom is
    // found on it.
    if (!row->Enabled())
        return p;
    p.Include(nipContent);
    if (fGridMode && row->Grid()) {
        const int cw = ClientWidth();
        const int fixedRight = fColumns->FixedRightWidth();
        TZELColumn *column = nullptr;
        // Columns fixed at the right are placed from the client's right edge. With a client width
        // of 500, a fixed width of 80 and the first fixed column's Left at 900, x = 450 maps to
        // 450 + 80 - 500 + 900 = 930. Before that edge the scroll offset applies, and a point past
        // the last scrolling column finds none.
        if (x < cw - fixedRight) {
            if (x < TotalWidth() - fixedRight)
                column = fColumns->GetColumn(x + offset);
        } else if (const TZELColumn *first = ColumnAt(fColumns->Count() - FixedRightCols())) {
            column = fColumns->GetColumn(x + fixedRight - cw + first->Left());
        }
        r.column = column;
        // The gap beside the columns counts as outside although nipContent is already set. That is
        // why MouseMove tests both parts before it moves the current cell.
        if (!column) {
            p.Exclude(nipRowChanged);
            p.Include(nipOutside);
        } else {
            // A new row counts as a new column too, so moving straight down within one column
            // still reports a new cell.
            if (column != oldColumn || p.Has(nipRowChanged))
                p.Include(nipColChanged);
            const int ci = column->Index();
            r.rect.Left = ColumnLeft(ci);
            r.rect.Right = r.rect.Left + ColumnWidth(ci);
            if (ci == fMainCol)
                r.rect.Left += (fFolders ? fFolderWidth : 0) + row->Level() * fFolderWidth +
                               (fCheckboxes ? fCheckboxWidth : 0);
            p.Include(nipCell);
            // The hit test has a side effect: it moves overCell to the cell under the mouse. While
            // the mouse stays in that cell the stored rectangle is used and the cell is not set
            // again.
            if (overCell->Col() != ci || overCell->Row() != row->Index()) {
                overCell->Leave();
                r.rect = overCell->SetToCell(ci, row->Index(), false);
            } else if (!overCell->Rect().IsEmpty()) {
                r.rect = overCell->Rect();
            }
            // GetAtom takes a point relative to the content rectangle, so the left and top are
            // subtracted here and added back to the atom's bounds further down.
            if (overCell->Active())
                r.atom = overCell->GetAtom(x - r.rect.Left, y - r.rect.Top);
        }
    } else {
        r.atom = row->Content().GetAtom(x - r.rect.Left, y - r.rect.Top);
    }
    // This comes before the enabled check, so moving onto a disabled atom is still reported as a
    // change, though r.atom is then cleared.
    if (r.atom != oldAtom || p.Has(nipRowChanged) || p.Has(nipColChanged))
        p.Include(nipLinkChanged);
    TAtomItem *atom = r.atom;
    if (!atom || !atom->Enabled()) {
        r.atom = nullptr;
        return p;
    }
    p.Include(nipLink);
    if (atom->AType() == atBUTTON)
        p.Include(nipButton);
    else if (atom->AType() == atEDIT)
        p.Include(nipEdit);
    TRect ar = atom->BoundsRect();
    ar.Offset(r.rect.Left, r.rect.Top);
    r.rect = ar;
    if (TAtomEdit *edit = AsEdit(atom)) {
        // The button at the left edge is tested first and wins over the drop-down parts. r.rect
        // narrows to the part that was hit.
        if (edit->WinBtn() && x < r.rect.Left + WinBtnWidth) {
            p.Include(nipLinkWinBtn);
            r.rect.Right = r.rect.Left + WinBtnWidth;
        } else if (edit->DropDownStyle != dsNone) {
            if (edit->DropDownStyle == dsDropDownList)
                p.Include(nipDropDownList);
            if (x >= r.rect.Right - DropBtnWidth - Px2) {
                p.Include(edit->DropDownStyle == dsEllipsis ? nipEllipsis : nipLinkCombo);
                r.rect.Left = r.rect.Right - (DropBtnWidth - Px2);
            } else if (edit->DataType != dtColor) {
                r.rect.Right -= DropBtnWidth;
            }
        }
        // nip still holds the previous hit, because callers assign the result after the return.
        // Hence nipPartChanged compares the last position with this one, and reports a move on or
        // off a button inside the same atom.
        const bool had = nip.Has(nipLinkWinBtn) || nip.Has(nipLinkCombo);
        const bool has = p.Has(nipLinkWinBtn) || p.Has(nipLinkCombo);
        if (had != has)
            p.Include(nipPartChanged);
    }
    return p;
}

// --- press

void TNodeTree::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // A press of another button matters just for a popup menu; without one it ends here and leaves
    // the mouse state alone.
    if (button != mbLeft && !PopupMenu())
        return;
    // The separator, caption and header fields of mii are read just below, so they must be brought
    // up to this point first.
    RefreshNCHit(this, x, y);
    mii.downBtn = button;
    // The press position is the zero point for ColumnSizingDelta, which measures the drag from it.
    mii.downPos = {x, y};
    mii.oldCellPos = {CurCol(), fItemIndex};
    overCell->SetAtomID(0);
    overCell->SetAtomDown(0);
    lastCaptureRect = {};
    if (mii.hitSep >= 0 && (fHeaderOptions.Contains(hoSizeable) || IsDesigning())) {
        mii.colSizing = mii.hitSep;
        fMouseStates.Include(msCOLSIZING);
        InvalidateHeader();
        Invalidate();
    } else {
        // A caption press is finished by MouseUp through msCAPTION, so it returns before the row
        // hit test and takes no capture here.
        if (mii.hitCaption) {
            if (CanFocus() && !Focused())
                SetFocus();
            fMouseStates.Include(msCAPTION);
            fCaption->MouseDown(shift, x, y);
            return;
        }
        if (TZELColumn *h = mii.header) {
            const bool clickable = (fHeaderOptions.Contains(hoClickable) && h->Clickable()) ||
                                   (fHeaderOptions.Contains(hoSortable) && h->Sortable());
            if (clickable || h->IsAllCheckbox()) {
                // MouseUp compares the header under the mouse with this column, so a press
                // released elsewhere does not sort or click. msNONDBLCLICK makes the next double
                // press count as a plain one.
                mii.downCol = h;
                fMouseStates.Include(msCOLDOWN);
                fMouseStates.Include(msNONDBLCLICK);
                InvalidateHeader();
                return;
            }
        }
    }
    nip = MouseToItem(x, y, mii);
    // A press on a row of the selection may start a drag.
    if (nip.Has(nipItem) && mii.row && fSelection->Mode() == msRow && fSelection->Has(mii.row))
        nip.Include(nipHitSelection);
    // ReleaseOnAtom fires a button part if it was hit at the press as well as at the release; this
    // is the press half.
    lastAtomNip = nip;
    // The cell where the press began, with -1 for no row. The release on a field's left button and
    // the drag image both read it later.
    mii.downCellPos = {mii.ColIndex(), mii.row ? mii.row->Index() : -1};
    if (shift.testFlag(ssDouble)) {
        fMouseStates.Exclude(msISDOWN);
        if (GetCaptureControl() == this)
            ReleaseCapture();
        // A double press in the text part of an edit selects its text and goes no further, so the
        // row is not toggled by MouseUp.
        if (AsEdit(mii.atom) && nip.Has(nipLink) && !nip.Has(nipLinkWinBtn) && !nip.Has(nipDropDownList) &&
            !nip.Has(nipLinkCombo)) {
            TAtomEditor::SelectAll(true);
            return;
        }
        // msNONDBLCLICK is used up by one double press, which then goes on as a single press.
        // Otherwise msDBLCLICK tells MouseUp to toggle the row, and the press ends here.
        if (fMouseStates.Has(msNONDBLCLICK)) {
            fMouseStates.Exclude(msNONDBLCLICK);
        } else if (!nip.Has(nipFolder) && !nip.Has(nipCheck)) {
            fMouseStates.Include(msDBLCLICK);
            return;
        }
        // Quick presses on a folder glyph or check box count as separate clicks, so the double
        // flag is removed before the normal path.
        shift &= ~TShiftState(ssDouble);
    } else {
        fMouseStates.Exclude(msDBLCLICK);
    }
    if (Visible() && CanFocus() && TabStop() && !IsDesigning() && !Focused())
        SetFocus();
    fMouseStates.Exclude(msITEMCLICK);
    fMouseStates.Exclude(msEXTITEMCLICK);
    // A press on the selection may be a click or the start of a drag, so it is held back. If the
    // drag is still pending at release, MouseUp calls MouseDown again; the controller is then no
    // longer in ddsNone, and the press runs through to selection and atoms.
    if (fClipboardOptions->Move() && nip.Has(nipHitSelection)) {
        TZELDragController &drag = DragController();
        // The lambda keeps a plain pointer to the tree. The tree owns the controller through
        // fDragDrop, and the image is built when the controller asks for it.
        drag.OnGetDragData = [this] { return DragImage(); };
        if (drag.State() == ddsNone) {
            drag.BeginDrag(this, {x, y});
            return;
        }
    }
    TNodeItem *row = mii.row;
    // Folders toggle on the press, not the release. The hot glyph is cleared first, and the return
    // leaves the mouse without capture and msISDOWN unset.
    if (nip.Has(nipFolder)) {
        if (row && row->Toggle()) {
            SetHotFolderItem(nullptr);
            if (IsDesigning())
                ToggleExpandItem(row);
            else
                row->ToggleExpand();
        }
        return;
    }
    // The press just paints the box and remembers the row; the state changes in MouseUp, if the
    // release is on a check box.
    if (nip.Has(nipCheck)) {
        TRect pr;
        if (row && GetPaddRect(row, pr))
            PaintCheckbox(row, true, pr);
        lastCheckItem = row;
    } else if (nip.Has(nipOutside)) {
        // Emptying nip is how this branch keeps the code at the end from taking the capture.
        nip.Clear();
    } else {
        if (nip.Has(nipCell) && row && mii.column) {
            if (!row->Selectable())
                return;
            const int ci = mii.column->Index();
            // Moving to another cell first closes the drop list and the editor, which belong to
            // the old cell, and then leaves it. fCurCell is set again only if ViewCell succeeds.
            if (!IsCurrentCell(ci, row->Index())) {
                if (TAtomEditor::IsDropListVisible(this))
                    TAtomEditor::CloseUp();
                EndEdit(false);
                fCurCell->Leave();
                if (ViewCell(ci, row->Index())) {
                    fCurCell->SetToCell(ci, row->Index(), false);
                    fCurCell->Enter();
                }
            }
            CellClicked(fCurCell->Col(), fCurCell->Row());
            // A boolean cell sends its click on the press. MouseUp leaves out dtBool cells, so the
            // click is not posted twice. The ID field carries the column plus one.
            if (fGridMode && fCurCell->DataType() == dtBool) {
                TGridCoords c = fCurCell->GridCoords();
                c.ID = std::uint16_t(fCurCell->Col() + 1);
                PostToWindow(UM_GRIDCELLCLICK, c.WParam(), rtl::LPARAM(c.Row));
                PostToWindow(UM_GRIDBOOLCLICK, c.WParam(), rtl::LPARAM(c.Row));
            }
        }
        // A press on a button atom clicks the button without moving the current row or changing
        // the selection.
        if (nip.Has(nipItem) && row && !(nip.Has(nipLink) && mii.atom && mii.atom->AType() == atBUTTON)) {
            fMouseStates.Include(msITEMCLICK);
            // msEXTITEMCLICK marks a press on the row that was current already.
            if (row->Index() == fItemIndex)
                fMouseStates.Include(msEXTITEMCLICK);
            else
                SetItemIndex(row->Index());
            if (fSelection->Mode() == msRow) {
                // Shift moves the end of the range and keeps its start; a plain left press starts
                // a new range at this row. A right press without Shift leaves the selection as it
                // was.
                if (shift.testFlag(ssShift)) {
                    fSelection->SetSelEnd(row->Index());
                } else if (button == mbLeft) {
                    fSelection->Hide();
                    fSelection->SetSelStart(row->Index());
                }
            }
        }
        // The right button may move the current row but presses no atom and takes no capture;
        // clearing nip skips both steps below.
        if (button == mbRight)
            nip.Clear();
        if (nip.Has(nipLink) && mii.atom)
            PressOnAtom(shift, x);
    }
    // With the capture held, moves outside the control still arrive here, which selecting by
    // dragging and the automatic scroll need.
    if (!nip.Empty() && button == mbLeft) {
        SetCaptureControl(this);
        fMouseStates.Include(msISDOWN);
    }
}

void TNodeTree::PressOnAtom(TShiftState shift, int x)
{
    TAtomItem *atom = mii.atom;
    const std::uint16_t id = atom->ID();
    // Needs a non-null mii.atom and a fresh nip. The id is stored as hovered and as pressed:
    // MouseUp clicks the atom if the id under the mouse still equals AtomDown.
    overCell->SetAtomID(id);
    overCell->SetAtomDown(id);
    fCurCell->SetAtomID(id);
    // A non-empty rectangle marks a press that began on an atom. MouseMove then follows the text
    // selection or the pressed look instead of hovering and selecting rows; MouseUp empties it.
    lastCaptureRect = mii.rect;
    const TGridCoords coords = mii.GridCoords();
    TAtomEdit *edit = AsEdit(atom);
    // Text starts after the left button, so its width is taken off before the mouse x is turned
    // into a cursor position.
    const int winBtn = edit && edit->WinBtn() ? WinBtnWidth : 0;
    // In a dsDropDownList field the whole field opens the list, otherwise just its arrow. An
    // ellipsis button waits for the release.
    if ((nip.Has(nipDropDownList) || nip.Has(nipLinkCombo)) && !nip.Has(nipEllipsis)) {
        PostToWindow(UM_TREEDROPDOWN, coords.WParam(), rtl::LPARAM(coords.Row));
    } else if (nip.Has(nipLinkWinBtn)) {
        PostToWindow(UM_WINBTNDOWN, coords.WParam(), rtl::LPARAM(coords.Row));
    } else if (TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(atom)) {
        if (edit && edit->DropDownStyle != dsDropDownList) {
            // fExtendSel belongs to the shared editor, not to this tree, so it is set for this one
            // cursor move and put back to 0 at once.
            TAtomEditor::fExtendSel = shift.testFlag(ssShift) ? 1 : 0;
            TAtomEditor::MoveCursorToX(x - mii.rect.Left - winBtn);
            TAtomEditor::fExtendSel = 0;
            // A plain click drops the old selection, except in a date field, which keeps it.
            if (!shift.testFlag(ssShift) && edit->DataType != dtDate)
                TAtomEditor::ResetSelection();
        } else if (TAtomEditor::IsDropListVisible(this)) {
            // A click on a list field whose list is open closes it and ends the edit with true,
            // unlike the other EndEdit calls of the mouse code, which pass false.
            TAtomEditor::CloseUp();
            EndEdit(true);
        }
    } else {
        if (atom->AType() != atBUTTON && EditorActive())
            EndEdit(false);
        if (edit) {
            BeginEdit(coords.Col, coords.Row, id, eoNone);
            // BeginEdit may not have opened an editor on this atom, so the ownership is tested
            // again before the cursor moves.
            if (TAtomEditor::IsOwner(this) && TAtomEditor::IsAtom(atom)) {
                TAtomEditor::MoveCursorToX(x - mii.rect.Left - winBtn);
                // If the edit opens with its text selected, the first small mouse move would
                // shrink that selection. The flag makes MouseMove skip one move and then clears
                // itself.
                if (TAtomEditor::IsAllSelected())
                    fMouseStates.Include(msDONEINDOWN);
            }
            Screen().SetCursor(edit->DropDownStyle == dsDropDownList ? crHandPoint
                               : edit->DropDownStyle == dsEllipsis   ? crDefault
                                                                     : crIBeam);
            if (TZELColumn *c = fCurCell->Column(); c && c->DropDownStyle() == dsDropDownList) {
                PostToWindow(UM_TREEDROPDOWN, coords.WParam(), rtl::LPARAM(coords.Row));
                fMouseStates.Include(msNONDBLCLICK);
            }
        } else {
            RepaintHoverContent(true);
            Screen().SetCursor(crHandPoint);
        }
    }
}

// --- move

void TNodeTree::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    // While the tree holds the capture the header and caption hits stay as the press left them;
    // MouseUp refreshes them before it uses them.
    if (GetCaptureControl() != this)
        RefreshNCHit(this, x, y);
    // The position is stored before the early returns because ColumnSizingDelta computes the
    // dragged width from mii.x.
    mii.x = x;
    mii.y = y;
    if (fMouseStates.Has(msDRAGGING) || fMouseStates.Has(msWHEELED))
        return;
    if (fMouseStates.Has(msCOLSIZING)) {
        EndEdit(false);
        fCurCell->ResetToCell();
        fColumns->UpdateFixedWidths();
        InvalidateHeader();
        // Without live resize just the header follows the drag, and the rows wait for
        // EndColumnSizing.
        if (IsDesigning() || fHeaderOptions.Contains(hoLiveResize)) {
            Invalidate();
            Update();
            UpdateScrollBars();
        }
        if (OnColumnResize)
            OnColumnResize(this, mii.colSizing);
        return;
    }
    if (fMouseStates.Has(msCOLDOWN)) {
        InvalidateHeader();
        Invalidate();
        Update();
        return;
    }
    if (mii.hitCaption) {
        fCaption->MouseEnter();
        fCaption->MouseMove(shift, x, y);
        return;
    }
    fCaption->MouseLeave();
    // The cursor is read before the hit test so that MoveCursorOverAtom can tell whether it
    // changed and the row content needs a repaint.
    const TCursor previous = Screen().Cursor();
    nip = MouseToItem(x, y, mii);
    // An empty capture rectangle means that no atom is held: the mouse hovers, drags rows or
    // extends the selection. The code after this block handles a press that began on an atom.
    if (lastCaptureRect.IsEmpty()) {
        if (fClipboardOptions->Move() && fDragDrop) {
            fDragDrop->MoveDrag(this, shift, {x, y});
            if (fDragDrop->State() == ddsDragging)
                return;
        }
        if (nip.Has(nipOutside)) {
            overCell->Leave();
            Screen().SetCursor(crDefault);
            return;
        }
        if (nip.Has(nipContent) && HotTrack()) {
            // Grid rows repaint the hovered cell when the row, column or atom changes; other rows
            // go through ItemEnter. The cast also gives null for a null row.
            if (fGridMode && dynamic_cast<TZELRow *>(mii.row)) {
                if (nip.Has(nipRowChanged) || nip.Has(nipColChanged) || nip.Has(nipLinkChanged))
                    overCell->Invalidate();
            } else if (mii.row != lastHoverRow) {
                ItemEnter(mii.row);
            }
        }
        if (fFolders)
            SetHotFolderItem(nip.Has(nipFolder) ? mii.row : nullptr);
        if (fCheckboxes)
            SetHotCheckItem(nip.Has(nipCheck) ? mii.row : nullptr);
        if (fMouseStates.Has(msISDOWN)) {
            // The timer starts as soon as the held mouse is above or below the rows; with a view
            // height of 300, that is y = -1 or y = 300.
            if (y < 0 || y >= GetViewHeight())
                tmScroller->Start();
            TNodeItem *row = mii.row;
            // Nothing happens while the mouse stays in one cell, so the selection is not rebuilt
            // for each pixel of movement.
            if (nip.Has(nipContent) && !nip.Has(nipOutside) && row &&
                (row->Index() != fItemIndex || nip.Has(nipColChanged))) {
                // An automatic editor on the old row is ended before the index moves, since the
                // row it edits is about to stop being the current one.
                if (fItemIndex >= 0 && fItemIndex != row->Index() &&
                    (fAutoEdit || (Current() && Current()->AutoEditor())))
                    EndEdit(false);
                const int ci = mii.ColIndex();
                if (fGridMode && nip.Has(nipColChanged) && !IsCurrentCell(ci, row->Index()))
                    fCurCell->Leave();
                SetItemIndex(row->Index());
                if (fGridMode && ci >= 0 && !IsCurrentCell(ci, row->Index())) {
                    fCurCell->SetToCell(ci, row->Index(), false);
                    fCurCell->Enter();
                }
                if (fSelection->Mode() == msRow) {
                    fSelection->SetSelEnd(row->Index());
                    // msSELECTING makes MouseUp report one selection through DoSelection instead
                    // of an item or cell click.
                    fMouseStates.Include(msSELECTING);
                }
            }
        }
        MoveCursorOverAtom(shift, x, previous);
        return;
    }
    if (TAtomEditor::IsOwner(this) && TAtomEditor::fAtom && TAtomEditor::IsActive(this)) {
        if (nip.Has(nipLinkWinBtn) || nip.Has(nipLinkCombo))
            return;
        // The selection is extended from the rectangle of the press and not from mii.rect, because
        // the mouse may by now be over another atom or row.
        if (!fMouseStates.Has(msDONEINDOWN)) {
            const TAtomEdit *edit = AsEdit(TAtomEditor::fAtom);
            const int winBtn = edit && edit->WinBtn() ? WinBtnWidth : 0;
            TAtomEditor::fExtendSel = 1;
            TAtomEditor::MoveCursorToX(x - lastCaptureRect.Left - winBtn);
            TAtomEditor::fExtendSel = 0;
            InvalidateRect(lastCaptureRect);
            Update();
        }
        fMouseStates.Exclude(msDONEINDOWN);
        return;
    }
    if (!nip.Has(nipContent))
        return;
    // Just the pressed atom can look hovered while it is held. After a press on atom 3, moving
    // over atom 5 gives 0 and takes the pressed look away; moving back to 3 restores it.
    const std::uint16_t hovered = mii.AtomID() == overCell->AtomDown() ? mii.AtomID() : 0;
    if (hovered == overCell->AtomID() && !nip.Has(nipLinkChanged))
        return;
    overCell->SetAtomID(hovered);
    RepaintHoverContent(true);
}

void TNodeTree::MoveCursorOverAtom(TShiftState, int, TCursor previous)
{
    TCursor cursor = crDefault;
    if (nip.Has(nipLink) && mii.atom) {
        const TAtomEdit *edit = AsEdit(mii.atom);
        if (!edit)
            cursor = crHandPoint;
        else if (nip.Has(nipLinkWinBtn) || nip.Has(nipLinkCombo) || nip.Has(nipEllipsis))
            cursor = crDefault;
        else
            cursor = edit->DropDownStyle == dsDropDownList ? crHandPoint : crIBeam;
        const std::uint16_t id = mii.AtomID();
        // The hint and the repaint follow a change of atom id, so moving within one atom costs
        // nothing here.
        if (id != overCell->AtomID()) {
            HintManager().CancelHint();
            overCell->SetAtomID(id);
            // In grid mode MouseToItem has already moved overCell to this cell; outside it the
            // position has to be recorded here.
            if (!fGridMode) {
                overCell->SetCol(mii.ColIndex());
                overCell->SetRow(mii.RowIndex());
            }
            // With the button held, an atom other than the pressed one gets neither the hover look
            // nor the hand or text cursor.
            if (fMouseStates.Has(msISDOWN) && overCell->AtomDown() != 0 && overCell->AtomDown() != id) {
                overCell->SetAtomID(0);
                cursor = crDefault;
            }
            RepaintHoverContent(false);
        }
    } else {
        // Leaving the atoms also forgets the pressed id, so a later release on that atom is not
        // taken as its click.
        if (overCell->AtomID() != 0 || overCell->AtomDown() != 0) {
            HintManager().CancelHint();
            overCell->SetAtomID(0);
            overCell->SetAtomDown(0);
            RepaintHoverContent(false);
        }
        cursor = crDefault;
    }
    Screen().SetCursor(cursor);
    if (cursor != previous && mii.row)
        mii.row->InvalidateContent(fGridMode ? overCell->Col() : -1);
}

void TNodeTree::RepaintHoverContent(bool current)
{
    // Column -1 stands for a row without grid cells. In grid mode the flag picks the current cell,
    // which a press has just changed, or the hovered cell.
    if (TNodeItem *row = mii.row)
        row->InvalidateContent(fGridMode ? (current ? CurCol() : overCell->Col()) : -1);
}

// --- release

void TNodeTree::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The capture goes first, for each button, so the early returns below cannot leave it held.
    if (GetCaptureControl() == this)
        ReleaseCapture();
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    // The header or caption under the mouse now, not where the captured press began.
    RefreshNCHit(this, x, y);
    lastCaptureRect = {};
    if (fMouseStates.Has(msCOLSIZING)) {
        EndColumnSizing();
    } else if (fMouseStates.Has(msCAPTION)) {
        fMouseStates.Exclude(msCAPTION);
        fCaption->MouseUp(shift, x, y);
        // The caption sees each release, but a click just when the mouse is still on it.
        if (mii.hitCaption)
            fCaption->MouseClick(shift, x, y);
    } else if (fMouseStates.Has(msCOLDOWN)) {
        fMouseStates.Exclude(msCOLDOWN);
        TZELColumn *pressed = mii.downCol;
        if (pressed && mii.header == pressed) {
            if (fHeaderOptions.Contains(hoSortable) && pressed->Sortable()) {
                const int ci = pressed->Index();
                // A first click on a column sorts it ascending, a second descending, a third
                // ascending again; another column starts ascending. The order is set before
                // SetSortCol, so both values agree when it runs.
                fSortOrder = fSortCol == ci && fSortOrder == soAsc ? soDesc : soAsc;
                SetSortCol(ci);
            }
            mii.downCol = nullptr;
            if ((fHeaderOptions.Contains(hoClickable) && pressed->Clickable()) || pressed->IsAllCheckbox())
                PostToWindow(UM_HEADERCLICK, WPARAM(pressed->Index()), 0);
            else
                InvalidateHeader();
        }
    }
    nip = MouseToItem(x, y, mii);
    if (fClipboardOptions->Move() && fDragDrop) {
        // The drag never got going, so the press that MouseDown held back is played now, and the
        // rest of this method completes it as a normal click. EndDrag comes afterwards, because
        // MouseDown must not find ddsNone and begin a new drag.
        if (fDragDrop->State() == ddsPending)
            MouseDown(mbLeft, shift, x, y);
        fDragDrop->EndDrag();
    }
    // A double press toggles the row here, on the release, and returns so that the same release is
    // not handled as an item or atom click too.
    if (fMouseStates.Has(msDBLCLICK)) {
        if (TNodeItem *row = mii.row; row && nip.Has(nipItem) && row->Enabled() && row->Folder() && row->Toggle())
            row->SetExpanded(!row->Expanded());
        fMouseStates.Exclude(msDBLCLICK);
        fMouseStates.Exclude(msISDOWN);
        return;
    }
    tmScroller->Stop();
    // The end of a drag selection raises OnSelection and nothing else: no check box, item or atom
    // click follows.
    if (fMouseStates.Has(msSELECTING)) {
        fMouseStates.Exclude(msSELECTING);
        fMouseStates.Exclude(msISDOWN);
        fMouseStates.Exclude(msEXTITEMCLICK);
        DoSelection();
        return;
    }
    if (nip.Has(nipCheck) && fCheckboxes && lastCheckItem) {
        TNodeItem *item = lastCheckItem;
        ToggleCheckAtRelease(item);
        // The other selected rows take the clicked row's new state. If A is clicked from unchecked
        // to checked, an unchecked B becomes checked and raises its own event, while a checked C
        // is left alone.
        if (SelectedCount() > 1 && fSelection->Has(item))
            for (TNodeItem *other : fSelection->Items())
                if (other != item && other->Checked() != item->Checked()) {
                    other->SetChecked(item->Checked());
                    ToggleCheckAtRelease(other);
                }
    } else if (fMouseStates.Has(msITEMCLICK)) {
        if (nip.Has(nipCell)) {
            if (fGridMode) {
                // Boolean cells posted their click on the press.
                if (fCurCell->DataType() != dtBool) {
                    TGridCoords c = fCurCell->GridCoords();
                    c.ID = std::uint16_t(fCurCell->Col() + 1);
                    PostToWindow(UM_GRIDCELLCLICK, c.WParam(), rtl::LPARAM(c.Row));
                }
            } else {
                const TGridCoords c = mii.GridCoords();
                PostToWindow(UM_GRIDCELLCLICK, c.WParam(), rtl::LPARAM(c.Row));
            }
        } else if (nip.Has(nipContent)) {
            DoItemClick(mii.row);
        }
    }
    fMouseStates.Exclude(msISDOWN);
    // Ids are compared, not pointers. A press on one atom and a release on another clicks neither.
    if (nip.Has(nipLink) && mii.atom && mii.atom->ID() == overCell->AtomDown())
        ReleaseOnAtom();
    if (mii.row && (fCurCell->AtomID() != 0 || overCell->AtomDown() != 0))
        RepaintHoverContent(true);
    fMouseStates.Exclude(msEXTITEMCLICK);
}

void TNodeTree::ToggleCheckAtRelease(TNodeItem *item)
{
    // The clicked row is flipped here. For the other selected rows MouseUp has already set the
    // state, and this call just repaints them and raises the event.
    if (item == lastCheckItem)
        item->SetChecked(!item->Checked());
    TRect pr;
    // A bold style for checked rows changes the text as well, so the whole row is repainted rather
    // than the box alone.
    if (fDefaults->BoldOnChecked())
        item->Invalidate();
    else if (GetPaddRect(item, pr))
        PaintCheckbox(item, true, pr);
    DoCheckClick(item);
}

void TNodeTree::ReleaseOnAtom()
{
    TAtomItem *atom = mii.atom;
    // A quick second press on an atom then counts as another click and not as a double click on
    // the row.
    fMouseStates.Include(msNONDBLCLICK);
    const TGridCoords coords = mii.GridCoords();
    switch (atom->AType()) {
    case atTEXT:
    case atGLYPH:
    case atIMAGE:
    case atPICTURE:
    case atBUTTON:
    case atCHECK:
        if (atom->AType() == atBUTTON || atom->AType() == atCHECK)
            atom->SetChecked(!atom->Checked());
        // The message carries the column, row and id instead of the atom pointer; AtomClick looks
        // the atom up again when it arrives.
        PostToWindow(UM_ATOMCLICK, coords.WParam(), rtl::LPARAM(coords.Row));
        return;
    case atEDIT: {
        auto *edit = static_cast<TAtomEdit *>(atom);
        // A part fires if the press and the release both hit it, so sliding from the text onto the
        // arrow does nothing.
        auto both = [&](TNodeItemPart part) { return nip.Has(part) && lastAtomNip.Has(part); };
        if (both(nipEllipsis)) {
            PostToWindow(UM_TREEELLIPSISCLICK, coords.WParam(), rtl::LPARAM(coords.Row));
        } else if (both(nipLinkWinBtn)) {
            // The left button must also be released in the cell where it was pressed, since the
            // same part exists in other rows.
            if (mii.Location() == mii.downCellPos) {
                if (edit->DataType == dtColor)
                    PostToWindow(UM_TREECOLORBTN, WPARAM(coords.Row), LPARAM(atom->ID()));
                else
                    PostToWindow(UM_TREEWINBTNCLICK, coords.WParam(), rtl::LPARAM(coords.Row));
            }
        } else if (both(nipLinkCombo)) {
            PostToWindow(UM_DROPDOWNCLICK, coords.WParam(), rtl::LPARAM(coords.Row));
        } else if (TZELColumn *c = fCurCell->Column(); c && c->DropDownStyle() == dsDropDownList) {
            fMouseStates.Include(msNONDBLCLICK);
            PostToWindow(UM_DROPDOWNCLICK, coords.WParam(), rtl::LPARAM(coords.Row));
        }
        return;
    }
    default: return;
    }
}

void TNodeTree::DblClick()
{
    // The item click flag is left by the press before; msNONDBLCLICK rules out presses that
    // already did something on an atom, header or drop list.
    if (!fMouseStates.Has(msITEMCLICK) || fMouseStates.Has(msNONDBLCLICK))
        return;
    // This method gets no coordinates, so the mouse position is read and the hit test repeated.
    const TPoint p = ScreenToClient(GetCursorPos());
    nip = MouseToItem(p.X, p.Y, mii);
    if (!nip.Has(nipContent) || !mii.row || mii.row != Current())
        return;
    if (fGridMode) {
        const TGridCoords c = fCurCell->GridCoords();
        PostToWindow(UM_GRIDCELLDBLCLICK, c.WParam(), rtl::LPARAM(c.Row));
    } else {
        DoItemDblClick(Current());
    }
}

// --- slots

void TNodeTree::DoItemDblClick(TNodeItem *item)
{
    // The button state and the capture are dropped before the handler runs, so a window opened by
    // it does not find the mouse still held by the tree.
    fMouseStates.Exclude(msISDOWN);
    if (GetCaptureControl() == this)
        ReleaseCapture();
    if (OnDblClick)
        OnDblClick(this, item);
}

void TNodeTree::DoItemClick(TNodeItem *item)
{
    if (!item)
        return;
    if (fMouseStates.Has(msDRAGGING))
        if (OnEndDrag)
            OnEndDrag(this, this, 0, 0);
    if (OnClick)
        OnClick(this, item);
    // Clicking the same item a second time asks for an edit; the first click just records it in
    // lastClickedItem.
    if (item == lastClickedItem && OnEditRequest)
        OnEditRequest(this, item);
    lastClickedItem = item;
    // Automatic editing needs the focus and no editor already open; column -1 is passed because
    // the whole item was clicked.
    if (fHasFocus && (fAutoEdit || item->AutoEditor()) && !EditorActive())
        BeginEdit(-1, item->Index(), 0, eoSelectAll);
}

bool TNodeTree::ToggleExpandAllowed(TNodeItem *item)
{
    if (!item)
        return false;
    bool allowed = true;
    // Both update counts are held while the handler may change the item or the list. They are
    // released in reverse order on the normal path and when the handler throws; missing one would
    // leave the updates blocked.
    item->BeginUpdate();
    TNodeList::BeginUpdate(-1);
    try {
        if (item->Expanded()) {
            if (OnItemCollapsing)
                OnItemCollapsing(this, item, allowed);
        } else if (OnItemExpanding) {
            OnItemExpanding(this, item, allowed);
        }
    } catch (...) {
        TNodeList::EndUpdate(false);
        item->EndUpdate();
        throw;
    }
    TNodeList::EndUpdate(false);
    item->EndUpdate();
    if (allowed) {
        // The state is read again after the handler, and the folder event follows a permitted
        // change. The result tells whether it was permitted; a null item gives false.
        item->SetExpanded(!item->Expanded());
        DoFolderStateChanged(item);
    }
    return allowed;
}

void TNodeTree::ToggleExpandItem(TNodeItem *item) { ToggleExpandAllowed(item); }

void TNodeTree::DoFolderStateChanged(TNodeItem *item)
{
    if (OnFolderStateChanged)
        OnFolderStateChanged(this, item);
}

void TNodeTree::DoCheckClick(TNodeItem *item)
{
    if (OnCheckClick)
        OnCheckClick(this, item);
}

void TNodeTree::DoSelection()
{
    if (OnSelection)
        OnSelection(this, fSelection->Rect());
}

// --- hover

void TNodeTree::ItemEnter(TNodeItem *item)
{
    HintManager().CancelHint();
    if (!item) {
        // A null item means "whatever is under the mouse". The hit test works on a copy, so mii
        // keeps the change information for the next MouseMove.
        TMouseItemInfo r = mii;
        const TPoint p = ScreenToClient(GetCursorPos());
        MouseToItem(p.X, p.Y, r);
        item = r.row;
    }
    if (item == lastHoverRow)
        return;
    // The old row is left first: ItemLeave clears lastHoverRow, so if the new row is null or has
    // no rectangle, no row stays hovered.
    if (lastHoverRow)
        ItemLeave(lastHoverRow);
    TRect rc;
    if (item && GetRowRect(item, rc)) {
        lastHoverRow = item;
        if (OnItemEnter)
            OnItemEnter(this, item);
        item->Invalidate();
    }
}

void TNodeTree::ItemLeave(TNodeItem *item)
{
    HintManager().CancelHint();
    overCell->SetAtomID(0);
    overCell->SetAtomDown(0);
    overCell->SetCol(-1);
    // The hot folder is cleared before its row is invalidated, so the repaint finds the glyph no
    // longer hot.
    TNodeItem *hotFolder = lastFolderItem;
    lastFolderItem = nullptr;
    if (item && item == mii.row)
        nip.Clear();
    // Inside an update batch the repaints are left out, but the state is still cleared and
    // OnItemLeave still raised.
    const bool batch = UpdateCount() > 0;
    if (!batch) {
        if (lastHoverRow && lastHoverRow != item)
            lastHoverRow->Invalidate();
        if (hotFolder && hotFolder != item)
            hotFolder->Invalidate();
    }
    if (item) {
        if (item == lastHoverRow)
            lastHoverRow = nullptr;
        if (OnItemLeave)
            OnItemLeave(this, item);
        if (!batch)
            item->Invalidate();
    }
}

void TNodeTree::SetHotFolderItem(TNodeItem *item)
{
    if (item == lastFolderItem)
        return;
    TRect pr;
    // The glyph's look is the painter's: its padding is repainted.
    if (lastFolderItem && GetPaddRect(lastFolderItem, pr))
        InvalidateRect(lastFolderItem->GetFolderRect(pr, 2));
    lastFolderItem = item;
    if (item && GetPaddRect(item, pr))
        InvalidateRect(item->GetFolderRect(pr, 2));
}

void TNodeTree::SetHotCheckItem(TNodeItem *item)
{
    if (item == lastCheckItem)
        return;
    TRect pr;
    // The old box is painted plain while lastCheckItem still names it. The same field serves as
    // the pressed row for MouseUp, so moving to another box or away from the boxes replaces it.
    if (lastCheckItem && GetPaddRect(lastCheckItem, pr))
        PaintCheckbox(lastCheckItem, false, pr);
    lastCheckItem = item;
    if (item && GetPaddRect(item, pr))
        PaintCheckbox(item, true, pr);
}

void TNodeTree::ForgetMouseItem(const TNodeItem *item)
{
    // These are plain pointers that own nothing. Every one that names the item is cleared, so an
    // item about to go away must pass through here before it is freed.
    for (TNodeItem **p : {&mii.row, &lastFolderItem, &lastCheckItem, &lastClickedItem, &lastHoverRow})
        if (*p == item)
            *p = nullptr;
    // The atom lies in the row's content, so it cannot be kept without the row.
    if (mii.row == nullptr)
        mii.atom = nullptr;
}

// --- wheel and automatic scroll

bool TNodeTree::MouseDispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_MOUSEWHEEL: WMMouseWheel(m); return true;
    case WM_TIMER:
        if (m.WParam != ScrollerTimerId)
            return false;
        AutoScrollStep();
        return true;
    case UM_ATOMCLICK: AtomClick(TGridCoords::FromMessage(m)); return true;
    default: return false;
    }
}

void TNodeTree::WMMouseWheel(TMessage &m)
{
    TWinControl *parent = Parent();
    // Inside a drop-down panel or a combo box the wheel stays with the list, even at its end, and
    // is not handed to an outer scroll box.
    if (parent && (dynamic_cast<TDropDownPanel *>(parent) ||
                   parent->ClassName().contains(QLatin1String("ComboBox"), Qt::CaseInsensitive))) {
        TCustomControl::Dispatch(m);
        return;
    }
    // The wheel delta is the signed high word, positive for a turn away from the user; without the
    // cast, -120 would read as 65416.
    const int delta = std::int16_t(HIWORD(m.WParam));
    // The place where the wheel would take the view, held within the range. From 100, a delta of
    // 120 gives -20 and so 0. The outer max keeps it at 0 when the rows are shorter than the view.
    const int target = std::max(0, std::min(fTopPos - delta, VisibleHeight() - GetViewHeight()));
    // If the view can still move, the tree scrolls itself. At the end of the range the target
    // equals fTopPos, and the nearest scroll box above gets the message instead.
    if (VertScrollPresent() && target != fTopPos) {
        TCustomControl::Dispatch(m);
        return;
    }
    for (TWinControl *p = parent; p; p = p->Parent())
        if (dynamic_cast<TScrollBox *>(p)) {
            if (p->HandleAllocated())
                rtl::PostMessage(p->Handle(), m.Msg, m.WParam, m.LParam);
            return;
        }
    TCustomControl::Dispatch(m);
}

bool TNodeTree::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TAtomEditor::IsDropListVisible(this))
        TAtomEditor::CloseUp();
    // The base result is ignored: the tree scrolls and reports the wheel as handled in any case.
    TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos);
    WheelScroll(wheelDelta);
    return true;
}

void TNodeTree::AutoScrollStep()
{
    // The timer stops itself once the button is no longer held, which also covers paths that clear
    // msISDOWN without stopping it.
    if (!fMouseStates.Has(msISDOWN)) {
        tmScroller->Stop();
        return;
    }
    const int y = ScreenToClient(GetCursorPos()).Y;
    const int v = GetViewHeight();
    // The step is the distance outside the view, so scrolling speeds up as the mouse moves away.
    // With a height of 300, y = 299 gives 0, 300 gives 1, 310 gives 11 and -7 gives -7.
    const int step = y >= 0 ? (y > v - 1 ? y + 1 - v : 0) : y;
    if (step == 0)
        return;
    SetTopPos(fTopPos + step);
    Update();
}

// --- column sizing

int TNodeTree::ColumnSizingDelta(int col) const
{
    const TZELColumn *c = ColumnAt(col);
    // Any column but the one being dragged gives 0, as does this one once msCOLSIZING is cleared.
    // The stored width stays untouched during the drag.
    if (!c || !fMouseStates.Has(msCOLSIZING) || col != mii.colSizing)
        return 0;
    const int stored = c->Width();
    // The lower bound leaves at least 5 pixels: a stored 100 dragged by -200 is held to -95, so
    // the width is 5. The inner max keeps the bounds in order for clamp, which needs low not above
    // high.
    int w = stored + std::clamp(mii.x - mii.downPos.X, 5 - stored, std::max(5 - stored, ClientWidth()));
    // The main column must keep room for the strips of its deepest row. With depth 2, folders 16
    // wide and check boxes 18 wide, it stays at 18 + 16 * 3 = 66 or more.
    if (col == fMainCol)
        w = std::max(w, fCheckboxWidth * (fCheckboxes ? 1 : 0) + fFolderWidth * (MainDepth() + (fFolders ? 1 : 0)));
    return std::max(w, 0) - stored;
}

void TNodeTree::EndColumnSizing()
{
    if (TZELColumn *c = ColumnAt(mii.colSizing)) {
        // The width is read while msCOLSIZING is set, because ColumnSizingDelta gives 0
        // afterwards. The state is then cleared before SetWidth, so the drag is not added to the
        // new stored width.
        int w = ColumnWidth(c->Index());
        // Limits of 0 or less mean no limit. The maximum is applied last, so it wins if the two
        // conflict.
        if (c->MinWidth() > 0)
            w = std::max(w, c->MinWidth());
        if (c->MaxWidth() > 0)
            w = std::min(w, c->MaxWidth());
        fMouseStates.Exclude(msCOLSIZING);
        c->SetWidth(std::max(w, 0));
    }
    // Repeated for the case where the column no longer exists; the tree must not stay in sizing
    // mode.
    fMouseStates.Exclude(msCOLSIZING);
    mii.colSizing = -1;
    fColumns->UpdateColumn(nullptr);
}

// --- atom click

void TNodeTree::AtomClick(const TGridCoords &coords)
{
    fCurCell->SetAtomID(0);
    overCell->SetAtomDown(0);
    // The click arrives as a message, so the row may have gone since the release; the same holds
    // for the cell and the atom below.
    TNodeItem *row = Items(coords.Row);
    if (!row)
        return;
    TRichContent *content = &row->Content();
    // In grid mode the atoms are sought in a temporary cell, passed through DoCellPaint first,
    // rather than in fCurCell or overCell. It must live to the end of the method, since atom may
    // point into it.
    TCellContent cell(this, false);
    if (fGridMode) {
        TRect r;
        if (!GetCellContentRect(coords.Col, coords.Row, r))
            return;
        if (cell.SetToCell(coords.Col, coords.Row, true).IsEmpty())
            return;
        bool handled = false;
        DoCellPaint(Canvas(), coords.Col, coords.Row, cell, r, handled);
        content = &cell;
    }
    TAtomItem *atom = content->GetAtom(coords.ID);
    if (!atom)
        return;
    // Text and hint are copied before any handler runs, as a handler may change the content that
    // the atom belongs to. After Click or Change the atom is not touched again.
    const QString text = atom->Text();
    QString hint = atom->Hint();
    // The hint falls back from the atom to its font and then to the text, so OnLinkClick gets an
    // empty hint just when the text is empty too.
    if (hint.isEmpty() && atom->Font())
        hint = atom->Font()->Hint();
    if (hint.isEmpty())
        hint = text;
    if (atom->AType() == atBUTTON) {
        static_cast<TAtomButton *>(atom)->Click();
        if (OnButtonClick)
            OnButtonClick(this, coords.Col, coords.Row, coords.ID);
    } else if (atom->AType() == atCHECK) {
        static_cast<TAtomCheck *>(atom)->Change();
    }
    // Raised for buttons and check atoms as well, after their own events.
    if (OnLinkClick)
        OnLinkClick(this, coords.Col, coords.Row, coords.ID, text, hint);
}

// --- drag image

TZELDragController &TNodeTree::DragController()
{
    // Created on first use, which is why the mouse methods test fDragDrop before calling it.
    if (!fDragDrop)
        fDragDrop = std::make_unique<TZELDragController>();
    return *fDragDrop;
}

TDragDropData TNodeTree::DragImage()
{
    TDragDropData data;
    std::vector<TNodeItem *> rows = fSelection->Items();
    TRect pressed;
    TNodeItem *row = Items(mii.downCellPos.Y);
    // The pressed row must still be there and have a rectangle, since its size sets the size of
    // the image; otherwise the data is returned empty.
    if (rows.empty() || !row || !GetRowRect(row, pressed))
        return data;
    data.Origin = pressed.TopLeft();
    if (!HandleAllocated())
        return data;
    // At most 8 rows are drawn, however many are selected.
    const int n = std::min<int>(int(rows.size()), 8);
    if (n == 1) {
        data.Bitmap = TGPBitmap::CaptureScreen(Handle(), pressed);
        return data;
    }
    // Each further row adds one offset to both sides. Three rows with an offset of 4 and a pressed
    // row of 200 by 20 need 208 by 28, with the rows at (0, 8), (4, 4) and (8, 0).
    const int o = ScaleToDpi(4);
    const int w = pressed.Width() + o * (n - 1);
    const int h = pressed.Height() + o * (n - 1);
    data.Bitmap = std::make_unique<TGPBitmap>(w, h);
    // The two corners that the staggered rows do not cover stay zero, as does the place of a row
    // skipped below.
    std::fill(data.Bitmap->Bits(), data.Bitmap->Bits() + std::size_t(w) * std::size_t(h), 0u);
    // The last row first, each earlier one further left and lower: the first lies on top.
    for (int k = n - 1; k >= 0; --k) {
        TRect r;
        // A selected row without a rectangle is skipped, but its step in the stack is kept.
        if (!GetRowRect(rows[std::size_t(k)], r))
            continue;
        const auto shot = TGPBitmap::CaptureScreen(Handle(), Bounds(r.Left, r.Top, pressed.Width(), pressed.Height()));
        if (!shot || shot->Empty())
            continue;
        const int dx = o * k;
        const int dy = o * (n - 1 - k);
        // The captured picture may differ in size from the request, so the width is cut here and
        // the height in the loop, to keep the copy inside the bitmap.
        const int cw = std::min(shot->Width(), w - dx);
        for (int line = 0; line < shot->Height() && dy + line < h; ++line)
            std::copy_n(shot->Bits() + std::size_t(line) * std::size_t(shot->Width()), cw,
                        data.Bitmap->Bits() + std::size_t(dy + line) * std::size_t(w) + std::size_t(dx));
    }
    return data;
}
