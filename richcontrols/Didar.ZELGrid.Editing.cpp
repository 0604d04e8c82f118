// TZELGrid: in-place editing of the current cell (typed save, cell events), the keys it
// adds to the tree's (spreadsheet-like Tab, Enter and Space, cell moves, Insert, Delete,
// Escape) and the tab-separated clipboard.
#include "richcontrols/Didar.ZELGrid.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Keyboard.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.ZELControls.Format.h"

#include <algorithm>

using namespace vcl;

namespace {

// KeyPress posts this when Space falls on a cell that holds a link: WPARAM packs the column, row
// and atom ID, and LPARAM carries the row again.
constexpr rtl::UINT UM_ATOMCLICK = 1796;

// A colour typed in a cell: a colour name, "#RRGGBB" or "#RGB" (red first), or a number
// (hexadecimal after "$"); 0 when unreadable.
int ReadColorText(const QString &text)
{
    TColor color = TColor(0);
    return TryStringToColor(text.trimmed(), color) ? int(color) : 0;
}

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

} // namespace

// --- starting, formatting and ending an edit

bool TZELGrid::BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt, int *aCaretX)
{
    // Three gates in order: the column must exist, the column's own setting gives the first
    // answer, and OnCellCanEdit may turn that answer either way. OnCellBeginEdit is told only
    // after all of them have passed and before the tree opens the editor, so a handler can still
    // prepare the cell.
    const TZELColumn *column = ColumnAt(aCol);
    if (!column)
        return false;
    bool canEdit = column->Editable();
    if (OnCellCanEdit)
        OnCellCanEdit(this, aCol, aRow, canEdit);
    if (!canEdit)
        return false;
    if (OnCellBeginEdit)
        OnCellBeginEdit(this, aCol, aRow);
    return TNodeTree::BeginEdit(aCol, aRow, aID, aOpt, aCaretX);
}

void TZELGrid::DoFormatEdit(TAtomEdit *edit, TZELColumn *aCol, TNodeItem *aRow)
{
    if (!edit)
        return;
    // A missing column or row is reported as index -1, so a handler has to test both before it
    // uses them.
    if (OnCellEdit)
        OnCellEdit(this, aCol ? aCol->Index() : -1, aRow ? aRow->Index() : -1, edit->DataType);
    const auto *row = dynamic_cast<const TZELRow *>(aRow);
    // A row that is not a TZELRow, or a missing column, leaves an empty value here, and the switch
    // then formats that instead of failing.
    const TZELValue value = row && aCol ? row->GetCell(aCol->Index()) : TZELValue();
    // The atom's own field: its setter would hand the text to an editor that is not open yet.
    switch (edit->DataType) {
    case dtInteger:
        edit->Ident = value.AsInteger();
        if (edit->DropDownStyle == dsDropDownList) {
            // The atom's own list wins; without one the editor's shared list is used. The text is
            // set only when the list knows the number, so an unknown Ident stays stored in the
            // atom while its text is left as it was.
            const TDropDownList *list = edit->DropList ? edit->DropList : &TAtomEditor::DropList();
            QString desc;
            if (list->TryGet(desc, edit->Ident))
                edit->TAtomItem::SetText(desc);
        } else {
            edit->TAtomItem::SetText(QString::number(edit->Ident));
        }
        break;
    case dtColor: edit->TAtomItem::SetText(ColorToString(TColor(value.AsInteger()))); break;
    case dtFloat:
    case dtCurrency: edit->TAtomItem::SetText(rtl::FloatToStr(value.AsFloat(), rtl::FormatSettings())); break;
    // The other types keep the text the atom already has; only numbers and colours need to be
    // written out from the typed value.
    default: break;
    }
}

void TZELGrid::DoEditChange(TNodeItem *, TAtomEdit *) {}

void TZELGrid::DoEditChanged(TNodeItem *, TAtomEdit *)
{
    // Changes are reported only while efEditing is set. The scope below marks the time spent
    // inside the handler with efEditEvent.
    if (!OnCellChange || !iFlags.Has(efEditing))
        return;
    TFlagScope scope(iFlags, efEditEvent);
    OnCellChange(this, CurCell().Col(), CurCell().Row());
}

void TZELGrid::DoEditEnd(TNodeItem *item, TAtomEdit *edit)
{
    TNodeTree::DoEditEnd(item, edit);
    // Catches up on the rebuild that FormatCellContent put off while the editor stood on the cell.
    // The flag is cleared before the rebuild, and the tree's version is called directly, so this
    // call cannot be put off again. OnCellEndEdit comes last and finds the cell already rebuilt.
    if (std::exchange(fRebuildAfterEdit, false)) {
        TNodeTree::FormatCellContent();
        CurCell().Invalidate();
    }
    if (OnCellEndEdit)
        OnCellEndEdit(this, CurCol(), ItemIndex());
}

void TZELGrid::FormatCellContent()
{
    // Rebuilding the content would replace the atoms under the open editor, which is tied to one
    // of them. So the request is only noted here, and DoEditEnd carries it out.
    if (EditsCurrentCell()) {
        fRebuildAfterEdit = true;
        return;
    }
    TNodeTree::FormatCellContent();
}

void TZELGrid::DoCellEdited()
{
    // efEvent is held while the handler runs, so a handler that causes another cell edit does not
    // get called again from inside itself.
    if (!OnCellEdited || iFlags.Has(efEvent))
        return;
    TFlagScope scope(iFlags, efEvent);
    OnCellEdited(this, CurCol(), ItemIndex());
}

void TZELGrid::CellClicked(int aCol, int aRow)
{
    // A click toggles a cell only when its column is boolean and editable and the cell itself is
    // not read-only; the cell's own flag overrides an editable column. The value is stored at
    // once, without an editor, and then reported through DoCellEdited.
    const TZELColumn *column = ColumnAt(aCol);
    TZELRow *row = Rows(aRow);
    if (!column || !row || column->DataType() != dtBool || !column->Editable())
        return;
    if (const TZELCellData *data = row->getPCellDatas(aCol); data && data->ReadOnly())
        return;
    fMouseStates.Include(msNONDBLCLICK);
    row->SetCell(aCol, TZELValue(!row->GetCell(aCol).AsBoolean()));
    DoCellEdited();
}

bool TZELGrid::EditsCurrentCell() const
{
    const TCellContent &cell = *fCurCell;
    // The editor is shared by all controls, so it is not enough that it is active: it must belong
    // to this grid and stand on this very column, item and atom. Callers use this to tell an edit
    // of the current cell from one elsewhere.
    return TAtomEditor::IsActive(this) && TAtomEditor::IsOwner(this) &&
           TAtomEditor::IsTarget(cell.Column(), Items(cell.Row()), cell.AtomID());
}

// --- the save of an edited cell

void TZELGrid::UMCellSaveEdit(const TGridCoords &c)
{
    // Saving runs the OnCellValidate and OnCellEdited handlers, and either may do something that
    // asks for a save again. The flag makes such a nested request return at once, so one edit is
    // not stored or reported twice.
    if (iFlags.Has(efCellValidate))
        return;
    TFlagScope guard(iFlags, efCellValidate);
    TCellContent &cell = *fCurCell;
    // The coordinates come from the caller and may be out of date. The save goes on only if they
    // still name the active cell and atom, and if the editor, checked next, is still aimed at the
    // same place.
    if (!cell.Active() || c.Col != cell.Col() || c.Row != cell.Row() || c.ID != cell.AtomID())
        return;
    TZELRow *row = cell.Line();
    if (!row || !TAtomEditor::IsOwner(this) || !TAtomEditor::IsTarget(cell.Column(), row, c.ID))
        return;
    auto *edit = dynamic_cast<TAtomEdit *>(TAtomEditor::fAtom);
    // Without a modification there is nothing to store. Escape relies on this: KeyPress resets the
    // modified state before it ends the edit, so the old value stays.
    if (!edit || !TAtomEditor::fModified)
        return;

    QString text = edit->Text();
    bool valid = true;
    if (OnCellValidate) {
        // The handler may rewrite the text as well as refuse it. A rewritten text goes back into
        // the atom, because the date, float, rate and boolean cases below read the atom and not
        // the local string.
        const QString asked = text;
        OnCellValidate(this, cell.Col(), cell.Row(), text, valid);
        if (text != asked)
            edit->SetText(text);
    }
    // A refusal returns before anything is stored, and the modified state is left alone, so a
    // later save asks the handler again.
    if (!valid)
        return;

    const int col = c.Col;
    switch (edit->DataType) {
    case dtText:
    case dtPassword:
    case dtUrl:
    case dtImage:
    case dtPicture: row->SetCell(col, TZELValue(text)); break;
    case dtHtml:
    case dtRowNumber: break;
    case dtColor: row->SetCell(col, TZELValue(ReadColorText(text))); break;
    case dtFloat:
    case dtDate:
    case dtRate: row->SetCell(col, TZELValue(edit->AsFloat())); break;
    case dtCurrency: row->SetCell(col, TZELValue(ParseCurrencyText(text).ToDouble())); break;
    case dtBool: row->SetCell(col, TZELValue(edit->AsBool())); break;
    case dtInteger:
    case dtGlyph:
    case dtProgressBar:
        // With a drop-down list the text is only the description, so the number behind it, Ident,
        // is stored; otherwise the typed text is parsed.
        row->SetCell(col, TZELValue(edit->DropDownStyle == dsDropDownList ? edit->Ident : ParseIntLoose(text)));
        break;
    }
    DoCellEdited();
    // While the editor is still on this cell, this only marks the rebuild as due and DoEditEnd
    // does it.
    FormatCellContent();
    cell.Invalidate();
}

void TZELGrid::UMEllipsisClick(const TGridCoords &c)
{
    if (!OnCellEllipsis)
        return;
    // The handler gets a copy of the text and the cell is written only if that copy came back
    // different, so opening the ellipsis and changing nothing leaves the typed value untouched.
    const QString before = Cells(c.Col, c.Row).AsString();
    QString s = before;
    OnCellEllipsis(this, c.Col, c.Row, s);
    if (s != before)
        SetCells(c.Col, c.Row, TZELValue(s));
}

// --- cell moves

bool TZELGrid::MoveRow(int &aRow, bool aBackward, bool aWrap)
{
    // Moves to the next usable cell, running over into the neighbouring row at the end of a line;
    // Tab-like keys use it through KeyDown. aRow goes in as the row to validate and comes back as
    // the current row, and the result tells whether the column or the row changed.
    const int count = ColCount();
    const int rows = RowCount();
    if (count == 0 || rows == 0)
        return false;
    const int oldCol = CurCol(), oldRow = ItemIndex();
    int col = oldCol, row = oldRow;
    if (row < 0 || row >= rows)
        row = aBackward ? rows - 1 : 0;
    // With no current column the start lies just outside the row, so that the first step lands on
    // a real one: forward from -1 to 0, backward from count to count - 1.
    if (col < 0 || col >= count)
        col = aBackward ? count : -1;
    const bool editing = TAtomEditor::IsActive(this) && TAtomEditor::IsOwner(this);
    // Read before the loop because ResetModified clears the editor's flag when a row is left, and
    // ValidateRow must still be asked for an edit that was modified when the move began.
    const bool modified = editing && TAtomEditor::fModified;
    const int step = aBackward ? -1 : 1;

    // At most count steps, so each column gets one look and a grid without a usable column ends
    // the loop. With 4 columns and a forward move from column 2, the order is 3, then 0, 1 and 2
    // of the next row.
    for (int n = 0; n < count; ++n) {
        col += step;
        if (col < 0 || col >= count) {
            // Leaving the row: the typed text must be in the cell before ValidateRow judges the
            // row, so it is saved and reported first.
            if (iFlags.Has(efEditing) && editing && TAtomEditor::fModified && fCurEdit &&
                TAtomEditor::IsAtom(fCurEdit)) {
                // A typed date that does not exist is refused, as at the end of an edit.
                if (fCurEdit->DataType != dtDate || StoreEditedDate(fCurEdit)) {
                    fCurCell->SaveEdit();
                    DoEditChanged(static_cast<TNodeItem *>(TAtomEditor::fTagY), fCurEdit);
                }
                TAtomEditor::ResetModified();
            }
            const TValidRow op = modified ? ValidateRow(aRow) : vrNextInput;
            if (op == vrRetryInput || op == vrStopInput) {
                // A refused row keeps the move where it began: col goes back to the current column
                // and row is not advanced. On a retry the code below opens the editor there again;
                // on a stop the edit ends and the loop with it.
                col = CurCol();
                if (op == vrStopInput) {
                    EndEdit(true);
                    break;
                }
            } else {
                row += step;
                if (row < 0 || row >= rows) {
                    DoBoundaryReached(row >= 0 ? bdBottom : bdTop);
                    if (aWrap)
                        row = aBackward ? rows - 1 : 0;
                    else
                        row = std::clamp(row, 0, rows - 1);
                }
                col = aBackward ? count - 1 : 0;
            }
        }
        const TZELColumn *column = ColumnAt(col);
        if (!column || !column->Visible())
            continue;
        // Without an open editor any visible column will do and the current cell just moves. With
        // one, the loop goes on to the next editable column and opens the editor there, so typing
        // can continue from cell to cell.
        if (!editing) {
            PostToWindow(UM_CELLCLICK, TGridCoords::Init(std::int16_t(col), row, 0).WParam(), rtl::LPARAM(row));
            SetCurLocation({col, row});
            break;
        }
        if (column->Editable()) {
            PostToWindow(UM_CELLCLICK, TGridCoords::Init(std::int16_t(col), row, 0).WParam(), rtl::LPARAM(row));
            BeginEdit(col, row, 0, eoSelectAll, nullptr);
            break;
        }
    }
    aRow = ItemIndex();
    return CurCol() != oldCol || ItemIndex() != oldRow;
}

void TZELGrid::MoveCellSideways(bool left)
{
    const int from = CurCol();
    int col = -1;
    if (left) {
        // The bounds also cover a missing current column. From -1, a move to the left starts at -2
        // and finds nothing, while a move to the right starts at 0 and takes the first visible
        // column.
        for (int k = std::min(from, ColCount()) - 1; k >= 0; --k)
            if (ColumnAt(k)->Visible()) {
                col = k;
                break;
            }
    } else {
        for (int k = std::max(from + 1, 0); k < ColCount(); ++k)
            if (ColumnAt(k)->Visible()) {
                col = k;
                break;
            }
    }
    if (col < 0)
        return;
    const int row = ItemIndex();
    fCurCell->Leave();
    if (!ViewCell(col, row))
        return;
    fCurCell->SetToCell(col, row, true);
    fCurCell->Enter();
    PostToWindow(UM_CELLCLICK, TGridCoords::Init(std::int16_t(col), row, 0).WParam(), rtl::LPARAM(row));
}

void TZELGrid::MoveCellLeft(WORD &, TShiftState) { MoveCellSideways(true); }
void TZELGrid::MoveCellRight(WORD &, TShiftState) { MoveCellSideways(false); }

void TZELGrid::MoveCellVertically(WORD key, bool up)
{
    if (ItemIndex() < 0) {
        // A negative index is turned into a row by its complement, so -1 becomes row 0 and the
        // first arrow key merely picks a row. Column 0 is chosen if there is no valid column yet.
        SetCurRow(~ItemIndex());
        if (!ColumnAt(CurCol()))
            SetCurCol(0);
        return;
    }
    const int from = fCurCell->Active() ? fCurCell->Row() : ItemIndex();
    TNodeItem *current = Items(from);
    TNodeItem *target = nullptr;
    if (current && key == (up ? VK_PRIOR : VK_NEXT)) {
        // A page: as many rows as the view holds, counted from the current row's height.
        const int view = GetViewHeight();
        // The target is set before the height is tested, so the page ends on the first row that no
        // longer fits. With a view of 100 and rows of 20, the sum reaches 100 after four further
        // rows, and the fifth becomes the target.
        int sum = current->Height();
        for (TNodeItem *next = up ? current->PrevVisible() : current->NextVisible(); next;
             next = up ? next->PrevVisible() : next->NextVisible()) {
            target = next;
            if (sum + next->Height() > view)
                break;
            sum += next->Height();
        }
    } else if (current) {
        for (TNodeItem *next = up ? current->PrevVisible() : current->NextVisible(); next;
             next = up ? next->PrevVisible() : next->NextVisible())
            if (next->Selectable()) {
                target = next;
                break;
            }
    }
    // At the first or last row, or when the walk found no target, the owner only hears of the
    // boundary; the edit and the current cell are left as they are.
    if ((up ? from <= 0 : from >= RowCount() - 1) || !target) {
        DoBoundaryReached(up ? bdTop : bdBottom);
        return;
    }
    const int index = target->Index();
    // Repainting is held back while the edit ends and the cell moves, and is switched on again at
    // the end. No return may be added between the two calls.
    SetForceRepaint(false);
    EndEdit(false);
    // Asked for only after EndEdit but before Leave, so that the column of the cell being left is
    // carried over to the target row.
    const int col = fCurCell->Active() ? fCurCell->Col() : CurCol();
    fCurCell->Leave();
    if (up ? ViewCell(col, index) : ViewItem(index)) {
        fCurCell->SetCol(col);
        if (target->Grid()) {
            fCurCell->SetToCell(col, index, true);
            SetItemIndex(index);
            fCurCell->Enter();
            PostToWindow(UM_CELLCLICK, TGridCoords::Init(std::int16_t(col), index, 0).WParam(), rtl::LPARAM(index));
        } else {
            SetItemIndex(index);
        }
    }
    SetForceRepaint(true);
}

void TZELGrid::MoveCellUp(WORD &key, TShiftState) { MoveCellVertically(key, true); }
void TZELGrid::MoveCellDown(WORD &key, TShiftState) { MoveCellVertically(key, false); }

// --- keys

void TZELGrid::KeyDown(WORD &key, TShiftState shift)
{
    TCellContent &cell = *fCurCell;
    const bool alt = shift.testFlag(ssAlt);
    if (key == VK_SPACE && !EditorActive() && CurrentEditable() && cell.DataType() != dtBool &&
        cell.DataType() != dtHtml && cell.LinkCount() - cell.InputCount() < 1) {
        // Space opens a cell as if another key had been pressed: F4 for a drop-down list, Return
        // for the rest. The branches below then handle the new key, which is why this test has to
        // come first.
        key = cell.DropDownStyle() == dsDropDownList ? VK_F4 : VK_RETURN;
        // The space that follows is not typed into the editor.
        iFlags.Include(efIgnoreKeyPress);
    }
    const bool dropStyle = cell.DropDownStyle() != dsNone;
    if (key == VK_RETURN) {
        const bool autoDrop = InputOptions().Contains(ioAutoComboDrop);
        // An open drop-down list gets Return first and may use it up by changing key, hence the
        // second test of key below.
        if (autoDrop && TAtomEditor::IsDropListVisible(this))
            TAtomEditor::KeyDown(key, shift);
        if (key == VK_RETURN && (autoDrop || !TAtomEditor::IsDropListVisible(this))) {
            bool started = false;
            if (!EditorActive() && cell.IsEditable())
                started = BeginEdit(CurCol(), ItemIndex(), 0, eoSelectAll, nullptr);
            if (started) {
                // When the edit has just started, a drop-down list cell passes F4 on to the tree;
                // for other cells the key is used up, so that the same Return does not also end
                // the edit.
                key = autoDrop && cell.DropDownStyle() == dsDropDownList ? VK_F4 : 0;
            } else {
                switch (KeysAction().Enter()) {
                case kaDblClick:
                    EndEdit(true);
                    key = 0;
                    break;
                case kaTab: {
                    int row = ItemIndex();
                    // Shift reverses the direction, and the move does not wrap at the ends of the
                    // grid. The cell tested below is then the one moved to, since cell refers to
                    // the grid's current cell object.
                    MoveRow(row, shift.testFlag(ssShift), false);
                    key = 0;
                    if (autoDrop && cell.IsEditable() && cell.DropDownStyle() == dsDropDownList)
                        key = VK_F4;
                    break;
                }
                case kaEnter:
                    // The tree's Enter reports the change and forgets it: the cell keeps it
                    // first. A date goes through the end of the edit, which checks the day.
                    if (EditorActive() && fCurEdit && fCurEdit->DataType == dtDate) {
                        EndEdit(true);
                        key = 0;
                    } else {
                        SaveEdit();
                    }
                    break;
                }
            }
        }
    } else if ((key == VK_UP && alt && cell.Active() && dropStyle) ||
               (key == VK_DOWN && alt && cell.Active() && (dropStyle || cell.DataType() == dtDate)) ||
               (key == VK_F4 && dropStyle)) {
        // The drop-down is not opened here but posted as a message with the cell's coordinates, so
        // it happens after this key has been dealt with. Date cells answer to Alt+Down even
        // without a drop-down style.
        key = 0;
        const TGridCoords c = cell.GridCoords();
        PostToWindow(UM_TREEDROPDOWN, c.WParam(), rtl::LPARAM(c.Row));
    }
    if (key != 0)
        TNodeTree::KeyDown(key, shift);
}

void TZELGrid::KeyPress(QChar &key)
{
    const TCellContent &cell = *fCurCell;
    if (key == QChar(VK_ESCAPE)) {
        key = QChar();
        if (TAtomEditor::IsOwner(this)) {
            // Undone and closed: nothing is saved.
            TAtomEditor::Undo();
            TAtomEditor::ResetModified();
        }
        EndEdit(false);
        return;
    }
    if (key == QChar(VK_TAB) || key == QChar(VK_RETURN)) {
        // Nothing of the grid's own.
    } else if (key == u' ') {
        if (iFlags.Has(efIgnoreKeyPress)) {
            // KeyDown set this flag when it turned Space into another key. It is good for one
            // character only, so the next space is typed as usual.
            iFlags.Exclude(efIgnoreKeyPress);
            key = QChar();
            return;
        }
        const TZELColumn *column = ColumnAt(CurCol());
        if (column && !EditsCurrentCell()) {
            const int col = CurCol(), index = ItemIndex();
            if (column->Editable() && column->DataType() == dtBool) {
                // The space is used up even when the cell turns out to be read-only, so it never
                // reaches the tree's handling as a typed character.
                key = QChar();
                TZELRow *row = Rows(index);
                const TZELCellData *data = row ? row->getPCellDatas(col) : nullptr;
                if (row && !(data && data->ReadOnly())) {
                    const bool value = !row->GetCell(col).AsBoolean();
                    row->SetCell(col, TZELValue(value));
                    if (OnCheckBoxClick)
                        OnCheckBoxClick(this, col, index, value);
                }
            } else if (cell.Active()) {
                // Only the first link in the cell is activated, however many it has.
                for (const TAtomItem *atom : cell.GetAllAtoms())
                    if (atom->IsALink()) {
                        const TGridCoords c = TGridCoords::Init(std::int16_t(col), index, atom->ID());
                        PostToWindow(UM_ATOMCLICK, c.WParam(), rtl::LPARAM(index));
                        key = QChar();
                        break;
                    }
            }
        }
    } else if (key.unicode() >= 32 && AutoEdit() && cell.Active() && !EditsCurrentCell()) {
        // Typing a printable character opens the editor without selecting the text. The key is not
        // cleared, so the character that opened the editor still goes on to the tree's KeyPress
        // below.
        if (const TZELColumn *column = ColumnAt(CurCol()); column && column->Editable())
            BeginEdit(CurCol(), ItemIndex(), 0, eoNone, nullptr);
    }
    if (!key.isNull())
        TNodeTree::KeyPress(key);
}

bool TZELGrid::DoKeyInsert()
{
    if (ItemIndex() < 0 || !KeysAction().AllowInsert())
        return false;
    bool allow = true;
    if (OnKeyInsert)
        OnKeyInsert(this, TPoint{CurCol(), ItemIndex()}, allow);
    if (!allow)
        return false;
    // The new row takes the place of the current one: inserted before row 3, it becomes row 3 and
    // the old row moves to 4. Setting the former index again therefore selects the new row.
    const int former = ItemIndex();
    TZELRow *row = InsRow(former, imBefore);
    DoRowInserted(row->Index());
    SetItemIndex(former);
    return true;
}

bool TZELGrid::DoKeyDelete()
{
    const int col = CurCol();
    // The column and the start of the selection are noted before the tree deletes, and used only
    // if the count really dropped. Deleting rows 8 and 9 of 10 leaves 8 rows, so the start 8 is
    // clamped to row 7.
    const int selStart = Selection().SelStart();
    const int before = Count();
    const bool done = TNodeTree::DoKeyDelete();
    if (Count() < before) {
        SetCurCol(col);
        if (RowCount() == 0)
            SetItemIndex(-1);
        else
            SetCurRow(std::clamp(selStart, 0, RowCount() - 1));
    }
    return done;
}

// --- clipboard

QString TZELGrid::QuoteClipboardField(const QString &field)
{
    // Only a tab, a quote or a line break makes quoting necessary. The field a"b becomes "a""b",
    // which ParseClipboardText turns back into a"b.
    const bool quote = std::any_of(field.begin(), field.end(), [](QChar c) {
        return c == u'\t' || c == u'"' || IsLineBreak(c);
    });
    if (!quote)
        return field;
    QString out = field;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

std::vector<QStringList> TZELGrid::ParseClipboardText(const QString &text)
{
    const qsizetype n = text.size();
    // Where the last run of quotes of odd length starts: an opening quote whose own run is
    // odd is closed only by such a run after it (runs of even length are doubled quotes).
    qsizetype lastOddRun = -1;
    // For the text "a""b" the runs start at 0, 2 and 5 with lengths 1, 2 and 1, so lastOddRun ends
    // as 5. Finding it once in advance spares a search to the end of the text for every quoted
    // field.
    for (qsizetype i = 0; i < n;) {
        if (text[i] != u'"') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && text[j] == u'"')
            ++j;
        if ((j - i) % 2 == 1)
            lastOddRun = i;
        i = j;
    }

    std::vector<QStringList> lines;
    QStringList fields;
    bool content = false;
    qsizetype i = 0;
    // Lines without content are dropped, so blank lines and the break at the end of the text yield
    // no rows. A tab or a closed pair of quotes counts as content even when its fields are empty.
    auto endLine = [&] {
        if (content)
            lines.push_back(fields);
        fields.clear();
        content = false;
    };
    while (i < n) {
        const qsizetype start = i;
        bool closes = false;
        if (text[i] == u'"') {
            qsizetype run = i;
            while (run < n && text[run] == u'"')
                ++run;
            // Decides whether a leading quote opens a quoted field. In "x with no later quote,
            // lastOddRun is the position of that quote itself, so the field is taken literally,
            // quote included. A run of four quotes is even and reads as a field holding one quote.
            closes = (run - i) % 2 == 0 || lastOddRun > i;
        }
        QString field;
        if (closes) {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // Anything between the closing quote and the next tab or line break is dropped.
            while (i < n && text[i] != u'\t' && !IsLineBreak(text[i]))
                ++i;
            content = true;
        } else {
            while (i < n && text[i] != u'\t' && !IsLineBreak(text[i]))
                ++i;
            field = text.mid(start, i - start);
            content = content || i > start;
        }
        fields << field;
        if (i >= n)
            break;
        if (text[i] == u'\t') {
            content = true;
            // A tab at the very end still announces one more field, so "a" and a tab give two
            // fields, the second empty. The loop would stop before it could add it.
            if (++i >= n)
                fields << QString();
            continue;
        }
        // A carriage return followed by a line feed is one break; either one alone also ends the
        // line.
        i += text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
        endLine();
    }
    endLine();
    return lines;
}

QString TZELGrid::CellClipboardText(int aCol, const TZELRow &row) const
{
    const TZELColumn *column = ColumnAt(aCol);
    const TZELValue value = row.GetCell(aCol);
    if (!column || value.IsEmpty())
        return {};
    switch (column->DataType()) {
    case dtInteger: return QString::number(value.AsInteger());
    case dtFloat:
    case dtCurrency:
    // The invariant format keeps the copied number independent of the user's regional settings,
    // unlike the text DoFormatEdit shows in the editor.
    case dtRate: return rtl::FloatToStr(value.AsFloat(), rtl::TFormatSettings::Invariant());
    // As the cell shows it: a secret never reaches the desktop's clipboard.
    case dtPassword: return QString(value.AsString().size(), PasswordMaskChar);
    default: return value.AsRawString();
    }
}

bool TZELGrid::ClipboardRange(int &first, int &last) const
{
    if (MultiSelect() == msRow && fSelection->Progressing()) {
        first = fSelection->Top();
        last = fSelection->Bottom();
    } else if (ItemIndex() >= 0) {
        first = last = ItemIndex();
    } else {
        return false;
    }
    // The range is cut to the existing rows, and an empty result is reported as false. In each
    // failing case a caller that starts with 0 and -1 is left with first greater than last.
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    return first <= last;
}

bool TZELGrid::CopyWithHeaders(bool aWithHeaders)
{
    if (!AllowCopy())
        return false;
    int first = 0, last = -1;
    // With headers wanted, a missing range is no failure: first stays above last, the row loop
    // does not run, and only the header line is copied.
    if (!ClipboardRange(first, last) && !aWithHeaders)
        return false;
    std::vector<int> cols;
    for (int k = 0; k < ColCount(); ++k)
        if (ColumnAt(k)->Visible())
            cols.push_back(k);
    QString text;
    auto addLine = [&](const std::function<QString(int)> &fieldOf) {
        for (std::size_t j = 0; j < cols.size(); ++j) {
            if (j > 0)
                text += u'\t';
            text += QuoteClipboardField(fieldOf(cols[j]));
        }
        text += QStringLiteral("\r\n");
    };
    if (aWithHeaders)
        addLine([this](int k) { return ColumnAt(k)->Header(); });
    for (int i = first; i <= last; ++i) {
        TNodeItem *item = Items(i);
        if (!item || !item->IsVisible())
            continue;
        const auto *row = dynamic_cast<const TZELRow *>(item);
        addLine([&](int k) { return row ? CellClipboardText(k, *row) : QString(); });
    }
    Clipboard().SetAsText(text);
    return true;
}

bool TZELGrid::CopyToClipboard() { return CopyWithHeaders(false); }

bool TZELGrid::CutToClipboard()
{
    if (!AllowCut())
        return false;
    int first = 0, last = -1;
    // Rows that did not reach the clipboard stay.
    if (!ClipboardRange(first, last) || !CopyToClipboard())
        return false;
    BeginUpdate();
    try {
        // Deleted from the bottom up, so that a deletion does not shift the indices still to come.
        for (int i = last; i >= first; --i)
            if (TNodeItem *item = Items(i))
                Delete(item);
    } catch (...) {
        // BeginUpdate has to be matched on the failing path too, or the grid would stay locked in
        // its update after an exception.
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
    fSelection->Hide();
    fCurCell->SetRow(-1);
    UpdateScrollBars();
    Invalidate();
    return true;
}

bool TZELGrid::PasteFromClipboard()
{
    if (!AllowPaste())
        return false;
    // A clipboard without text counts as handled: nothing changes and the result is true.
    if (!Clipboard().HasFormat(CF_TEXT))
        return true;
    const std::vector<QStringList> lines = ParseClipboardText(Clipboard().AsText());
    const bool overwrite = ClipboardOptions().PasteMode() == pmOverwrite;
    TZELRow *item = dynamic_cast<TZELRow *>(Current());
    fSelection->Hide();
    bool firstLine = true;
    for (const QStringList &fields : lines) {
        TZELRow *target = item;
        // In insert mode item stays the same, so every line goes in before the same row and the
        // lines keep their order. In overwrite mode item walks down the visible rows, and once it
        // runs out the remaining lines are inserted as new rows.
        if (!overwrite || !item) {
            target = InsRow(item, imBefore);
            DoRowInserted(target->Index());
        }
        SetCurrent(target);
        const int index = target->Index();
        int f = 0;
        // Fields are dealt out to visible columns only. With column 1 of 0 to 2 hidden, the first
        // field goes to column 0 and the second to column 2. Surplus fields are ignored, and
        // columns without a field keep their value.
        for (int k = 0; k < ColCount() && f < int(fields.size()); ++k) {
            const TZELColumn *column = ColumnAt(k);
            if (!column->Visible())
                continue;
            const QString &field = fields[f++];
            // A read-only cell keeps its value; its field is used up all the same.
            if (const TZELCellData *data = target->getPCellDatas(k); data && data->ReadOnly())
                continue;
            // Text with markup pasted into a plain text column is stored as HTML, as it would be
            // in an HTML column; all other fields go in as plain strings.
            const bool html = column->DataType() == dtHtml || (column->DataType() == dtText && ContainsMarkup(field));
            target->SetCell(k, html ? TZELValue(THtml{field}) : TZELValue(field));
            DoCellsChanged(TRect{k, index, k, index});
        }
        if (firstLine)
            fSelection->SetSelStart(index);
        else
            fSelection->SetSelEnd(index);
        firstLine = false;
        if (overwrite && item) {
            TNodeItem *next = item->NextVisible();
            item = dynamic_cast<TZELRow *>(next);
        }
    }
    // The current cell is brought to the row the paste ended on and then reset, since its row may
    // have been overwritten or moved meanwhile.
    fCurCell->SetRow(ItemIndex());
    fCurCell->ResetToCell();
    return true;
}
