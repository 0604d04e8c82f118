// The node tree's keyboard: row navigation, folders, scrolling and row moves with the
// arrows, Tab, Enter, Space, Insert and Delete, and the keys the in-place editor takes.
#include "richcontrols/Didar.ZELControls.h"

#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>

using namespace vcl;

namespace {

bool Held(TShiftState shift, TShiftStateFlag f) { return shift.testFlag(f); }

// The row's enabled input atoms, in content order.
std::vector<TAtomEdit *> InputAtoms(TNodeItem *item)
{
    // Disabled atoms are listed too. MoveInputFocus tests Enabled itself, after looking for the
    // atom it starts from, so that atom is found even when disabled.
    std::vector<TAtomEdit *> atoms;
    TRichContent &content = item->Content();
    for (int k = 0; k < content.AtomCount(); ++k)
        if (auto *edit = dynamic_cast<TAtomEdit *>(&content.Atoms(k)))
            atoms.push_back(edit);
    return atoms;
}

} // namespace

bool TNodeTree::MoveRow(int &target, bool up, bool)
{
    // A negative index holds a row as its bitwise complement: -1 gives row 0, -4 gives row 3. The
    // move then lands on that row itself, not on a neighbour.
    if (fItemIndex < 0) {
        target = ~fItemIndex;
        InvalidateRow(target);
        return true;
    }
    if (!up && VisibleHeight() == 0)
        return false;
    if (up ? fItemIndex == 0 : fItemIndex == Count() - 1) {
        DoBoundaryReached(up ? bdTop : bdBottom);
        return false;
    }
    TNodeItem *item = Items(fItemIndex);
    // Steps over visible rows that cannot be selected. The editor is ended only when a landing row
    // is found; otherwise target keeps the caller's value and the result is still true.
    while (item) {
        item = up ? item->PrevVisible() : item->NextVisible();
        if (item && item->Selectable()) {
            target = item->Index();
            EndEdit(true);
            return true;
        }
    }
    return true;
}

// Modes 0 and 3 search forward, 1 and 2 backward; 2 and 3 start beyond the given atom, or act like
// 1 and 0 when it is null. Returns true once an enabled atom has been found and its editor
// requested.
bool TNodeTree::MoveInputFocus(TAtomEdit *atom, int mode)
{
    const bool forward = mode == 0 || mode == 3;
    TNodeItem *start = Current();
    if (!start)
        start = forward ? FirstVisible() : LastVisible();
    if (!start)
        return false;
    // While set, atoms are skipped up to and including the given one. With A, B, C in the row and
    // B given, mode 3 reaches C first; mode 2 walks the reversed list and reaches A first.
    bool passing = (mode == 2 || mode == 3) && atom;
    TNodeItem *item = start;
    do {
        std::vector<TAtomEdit *> atoms = InputAtoms(item);
        if (!forward)
            std::reverse(atoms.begin(), atoms.end());
        for (TAtomEdit *a : atoms) {
            if (passing) {
                passing = a != atom;
                continue;
            }
            if (!a->Enabled())
                continue;
            SetCurrent(item);
            BeginEdit(-1, item->Index(), a->ID(),
                      (fAutoEdit || item->Flags().Contains(nfAutoEditor)) ? eoSelectAll : eoEnd);
            return true;
        }
        TNodeItem *next = forward ? item->NextVisible() : item->PrevVisible();
        // Wraps from the last visible row to the first, or the other way when going backward,
        // until the starting row comes up again.
        item = next ? next : (forward ? FirstVisible() : LastVisible());
    } while (item && item != start);
    // The row we started from, once more, for the atoms before the given one.
    if (item == start && (mode == 2 || mode == 3) && atom) {
        // Stops at the given atom, so focus is not handed back to it: if it is the only enabled
        // atom in the tree, the result is false.
        std::vector<TAtomEdit *> atoms = InputAtoms(start);
        if (!forward)
            std::reverse(atoms.begin(), atoms.end());
        for (TAtomEdit *a : atoms) {
            if (a == atom)
                break;
            if (a->Enabled()) {
                BeginEdit(-1, start->Index(), a->ID(), fAutoEdit ? eoSelectAll : eoEnd);
                return true;
            }
        }
    }
    return false;
}

bool TNodeTree::DoKeyInsert()
{
    if (!Current() || !fKeysAction->AllowInsert())
        return false;
    bool allow = true;
    if (OnKeyInsert)
        OnKeyInsert(this, TPoint{CurCol(), fItemIndex}, allow);
    // The handler can veto the insertion by clearing allow. The result then is false and KeyDown
    // leaves the key unconsumed.
    if (allow) {
        InsertNode(Current(), nullptr, imBefore);
        DoRowInserted(fItemIndex);
    }
    return allow;
}

bool TNodeTree::DoKeyDelete()
{
    if (!Current() || !fKeysAction->AllowDelete())
        return false;
    bool allow = true;
    if (OnKeyDelete)
        OnKeyDelete(this, fSelection->Rect(), allow);
    // Rows are deleted only while a selection is in progress, but the result depends on allow
    // alone, so the key counts as handled either way.
    if (allow && fSelection->Progressing())
        Delete(fSelection->Top(), fSelection->Bottom());
    return allow;
}

void TNodeTree::DoRowInserted(int row)
{
    if (OnRowInserted)
        OnRowInserted(this, row);
}

// Adds up row heights, starting with the current row, while they fit the view. With a view of 100
// and rows of 30, paging down from row 10 reaches 90 at row 12 and stops there, as row 13 would
// make 120. If not even one neighbour fits, the current row is returned.
int TNodeTree::PageTarget(bool up) const
{
    TNodeItem *item = Items(std::max(fItemIndex, 0));
    if (!item || VisibleHeight() == 0)
        return fItemIndex;
    const int view = GetViewHeight();
    int sum = item->Height();
    TNodeItem *last = item;
    for (TNodeItem *next = up ? item->PrevVisible() : item->NextVisible(); next;
         next = up ? next->PrevVisible() : next->NextVisible()) {
        if (sum + next->Height() > view)
            break;
        sum += next->Height();
        last = next;
    }
    return last->Index();
}

bool TNodeTree::KeyMoveRows(bool up)
{
    if (!fClipboardOptions->Move())
        return false;
    bool moved = false;
    if (SelectedCount() < 2) {
        if (TNodeItem *item = Current())
            moved = MoveNode(item, up ? -1 : 1);
    } else if (up) {
        TNodeItem *first = fSelection->StartItem();
        // If the leading row is already at the edge, none of the selected rows is moved, which
        // keeps the block together.
        if (first && !first->IsFirst()) {
            for (TNodeItem *item : SelectedItems())
                moved = MoveNode(item, -1) || moved;
        }
    } else {
        TNodeItem *last = fSelection->EndItem();
        if (last && !last->IsLast()) {
            std::vector<TNodeItem *> items = SelectedItems();
            // Walks the list from its end so that the rows do not step over each other: with 3 and
            // 4 selected, 4 goes to 5 first, then 3 goes to 4.
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                moved = MoveNode(*it, 1) || moved;
        }
    }
    if (!moved)
        return false;
    if (fSelection->Progressing()) {
        const int d = up ? -1 : 1;
        // Shifts the selection along with its rows. Both ends are computed before either is set,
        // so the second does not depend on what the first setter changes.
        const int s = fSelection->SelStart() + d, e = fSelection->SelEnd() + d;
        fSelection->SetSelStart(s);
        fSelection->SetSelEnd(e);
    }
    if (fGridMode)
        fCurCell->ResetToCell();
    fSelection->EnsureView();
    return true;
}

// Step 1 of a key while the editor is open here; true when the key is done with.
bool TNodeTree::KeyWhileEditing(WORD &key, TShiftState shift)
{
    const bool withShift = Held(shift, ssShift);
    if (key == VK_TAB) {
        if (!fGridMode) {
            if (fTabAction == taIndentation) {
                // Under taIndentation, Tab only closes the editor; the row is indented by a later
                // Tab, pressed with no editor open.
                EndEdit(true);
                key = 0;
            } else if (fTabAction == taInternal) {
                MoveInputFocus(fCurEdit, withShift ? 2 : 3);
                key = 0;
            }
        } else if (fTabNavigation) {
            if (fInputOptions.Contains(ioAutoComboDrop) && TAtomEditor::IsDropListVisible(this))
                TAtomEditor::ReplaceValue(true, false);
            int target = fItemIndex;
            MoveRow(target, withShift, true);
            key = 0;
            // A list-only cell opens its list at once: the editor gets F4.
            if (fInputOptions.Contains(ioAutoComboDrop) && fCurCell->IsEditable() &&
                fCurCell->DropDownStyle() == dsDropDownList)
                key = VK_F4;
        }
    }
    // A Tab replaced by F4 is not zero, so it goes on to the editor below, as does a Tab that no
    // branch above has consumed.
    if (key == 0)
        return true;
    TAtomEditor::KeyDown(key, shift);
    if (key == 0)
        return true;
    if (key == VK_RETURN) {
        // Read before EndEdit, so that the redraw does not rely on the editor's state after it has
        // closed.
        auto *item = static_cast<TNodeItem *>(TAtomEditor::fTagY);
        // In auto-edit mode the editor is not ended here: a changed value is reported, and the
        // modified mark reset so that the same change is not reported twice.
        if (fAutoEdit) {
            if (TAtomEditor::fModified) {
                DoEditChanged(item, fCurEdit);
                TAtomEditor::ResetModified();
            }
            if (fKeysAction->Enter() == kaTab)
                MoveInputFocus(fCurEdit, withShift ? 2 : 3);
        } else {
            EndEdit(true);
            if (item)
                InvalidateRow(item->Index());
        }
        key = 0;
        return true;
    }
    return false;
}

// An open editor gets the key first, then come Tab, the inherited handler and navigation. Outside
// grid mode most cases just compute target; the current row is changed once, near the end, and the
// row selection is brought into line after that.
void TNodeTree::KeyDown(WORD &key, TShiftState shift)
{
    const bool editing = TAtomEditor::IsActive(this);
    const bool withShift = Held(shift, ssShift), ctrl = Held(shift, ssCtrl), alt = Held(shift, ssAlt);
    if (editing && KeyWhileEditing(key, shift))
        return;
    if (key == VK_TAB) {
        if (!fGridMode) {
            if (fTabAction == taInternal) {
                MoveInputFocus(nullptr, withShift ? 1 : 0);
                key = 0;
            } else if (fTabAction == taIndentation) {
                if (TNodeItem *item = Current())
                    withShift ? UnIndent(item) : Indent(item);
                // Zeroing the key does not leave the method: the inherited handler is still
                // called, the switch matches nothing, and the selection step at the end runs.
                key = 0;
            }
        } else if (fTabNavigation) {
            int target = fItemIndex;
            MoveRow(target, withShift, true);
            ViewCell(CurCol(), fItemIndex);
        }
    }
    TCustomControl::KeyDown(key, shift);
    // Leaves before the selection step, which would otherwise collapse a row selection to the
    // current row when such a key is pressed with no modifier held.
    if (key >= 16 && key <= 20)
        return;
    int target = fItemIndex;
    bool selectAll = false;
    const bool rowSelect = MultiSelect() == msRow;
    // Fixes the anchor before the row moves. With row 4 current, Shift+Down starts the selection
    // at 4, and the last step extends it to 5.
    if (rowSelect && withShift && !fSelection->Progressing())
        fSelection->SetSelStart(fItemIndex);

    if (key == VK_RETURN) {
        // On the last row Enter does not move the focus and falls through to the editing code
        // below.
        if (fKeysAction->Enter() == kaTab && fItemIndex < Count() - 1) {
            MoveInputFocus(fCurEdit, withShift ? 2 : 3);
            key = 0;
            return;
        }
        if (!fAutoEdit) {
            if (iFlags.Has(efEditing)) {
                EndEdit(true);
                if (fGridMode)
                    InvalidateCell(CurCol(), fItemIndex);
                else
                    InvalidateRow(fItemIndex);
            } else if (BeginEdit(fGridMode && HasCurrentCell() ? CurCol() : -1, fItemIndex, 0, eoSelectAll)) {
                key = 0;
                return;
            }
        }
    }

    const TKeysAction &ka = *fKeysAction;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        if (fGridMode)
            key == VK_PRIOR ? MoveCellUp(key, shift) : MoveCellDown(key, shift);
        else
            target = PageTarget(key == VK_PRIOR);
        break;
    case VK_HOME:
    case VK_END:
        if (!fGridMode && VisibleHeight() > 0)
            if (TNodeItem *item = key == VK_HOME ? FirstVisible() : LastVisible())
                target = item->Index();
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        if (fGridMode) {
            if (ka.IsScrollAction(shift)) {
                SetLeftPos(fLeftPos + (left ? -1 : 1) * ScaleToDpi(120));
                break;
            }
            if (ctrl) {
                if (HasCurrentCell()) {
                    const int count = ColCount();
                    for (int k = 0; k < count; ++k) {
                        // Ctrl+Left scans columns from 0 upward and Ctrl+Right from the last one
                        // downward, so each stops at the outermost visible column on its side.
                        const int col = left ? k : count - 1 - k;
                        if (ColumnAt(col) && ColumnAt(col)->Visible()) {
                            SetCurCol(col);
                            ViewCell(col, fItemIndex);
                            break;
                        }
                    }
                    key = 0;
                }
                break;
            }
            // In grid mode only a swap action gets past this block to the folder handling below.
            if (!ka.IsSwapAction(shift)) {
                left ? MoveCellLeft(key, shift) : MoveCellRight(key, shift);
                break;
            }
        }
        TNodeItem *item = Current();
        if (!fFolders || !item)
            break;
        if (left) {
            // Left collapses an expanded folder; on any other row it goes to the nearest visible
            // ancestor, if there is one.
            if (item->Folder() && item->Expanded() && item->Toggle()) {
                ToggleExpandItem(item);
            } else {
                TNodeItem *parent = item->Parent();
                while (parent && !parent->IsVisible())
                    parent = parent->Parent();
                if (parent)
                    target = parent->Index();
            }
        } else if (item->Folder() && item->Toggle()) {
            // Right works in two presses: the first expands the folder, the next enters it by
            // moving to the following visible row.
            if (item->Expanded()) {
                if (TNodeItem *next = item->NextVisible()) {
                    target = next->Index();
                    EndEdit(true);
                }
            } else {
                ToggleExpandItem(item);
            }
        }
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        const bool up = key == VK_UP;
        if (ka.IsScrollAction(shift)) {
            SetTopPos(fTopPos + (up ? -1 : 1) * fDefaults->RowHeight());
        } else if (ka.IsSwapAction(shift)) {
            // Returns at once after a move, because the selection step below could collapse or
            // stretch the block that KeyMoveRows has just shifted.
            if (KeyMoveRows(up))
                return;
        } else if (fGridMode) {
            up ? MoveCellUp(key, shift) : MoveCellDown(key, shift);
        } else {
            MoveRow(target, up);
        }
        break;
    }
    case VK_INSERT:
    case VK_DELETE:
        if (key == VK_INSERT ? DoKeyInsert() : DoKeyDelete())
            key = 0;
        // The rows moved under the current one: it is not to be set back.
        target = fItemIndex;
        break;
    case 'A':
        if (ctrl) {
            if (fCheckboxes)
                ToggleAllChecks();
            if (rowSelect)
                selectAll = true;
        }
        break;
    default: break;
    }

    // A case that left target alone causes neither a row change nor a click report.
    if (!fGridMode && target != fItemIndex) {
        SetItemIndex(target);
        if (TNodeItem *item = Current())
            DoItemClick(item);
    }
    // Must follow SetItemIndex, as it reads the new fItemIndex. Shift extends the selection, a
    // plain key collapses it to the current row, and Ctrl or Alt without Shift leaves it as it is.
    if (rowSelect) {
        if (selectAll) {
            fSelection->SetSelStart(0);
            fSelection->SetSelEnd(Count() - 1);
        } else if (withShift) {
            fSelection->SetSelEnd(fItemIndex);
        } else if (!ctrl && !alt) {
            fSelection->SetSelStart(fItemIndex);
            fSelection->SetSelEnd(fItemIndex);
        }
    }
}

void TNodeTree::KeyPress(QChar &key)
{
    if (TAtomEditor::IsActive(this)) {
        TAtomEditor::KeyPress(key);
        if (key.isNull())
            return;
    }
    // KeyDown has already acted on Tab, so its character is dropped here before the inherited
    // handler sees it.
    if (key == QChar(VK_TAB) && fTabAction != taDefault) {
        key = QChar();
        return;
    }
    TCustomControl::KeyPress(key);
    TNodeItem *item = Current();
    if (!item)
        return;
    if (key == QChar(VK_RETURN) && fKeysAction->Enter() == kaDblClick) {
        DoItemDblClick(item);
        key = QChar();
    } else if (key == QChar(' ') && fCheckboxes && item->Checkbox() && item->Enabled()) {
        // The state is flipped before the report, so a handler reached through DoCheckClick reads
        // the new value.
        item->SetChecked(!item->Checked());
        InvalidateRow(item->Index());
        DoCheckClick(item);
        key = QChar();
    }
}

// Answers the dialog manager's question about which keys the control wants; without these flags a
// dialog would use the arrows for its own navigation. The inherited answer comes first and flags
// are added to it. Tab is claimed only when fTabAction gives it a use. False leaves other messages
// to the caller.
bool TNodeTree::KeyDispatch(TMessage &m)
{
    if (m.Msg != WM_GETDLGCODE)
        return false;
    TCustomControl::Dispatch(m);
    m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | (fTabAction != taDefault ? LRESULT(DLGC_WANTTAB) : 0);
    return true;
}
