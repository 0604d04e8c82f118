// The node tree's side of in-place editing: starting, saving and ending an edit through
// the one atom editor, the editing events, the messages that the editor, the drop-down
// panels and the buttons send, the atom look-ups, and the footer totals kept one cell at
// a time.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Dialogs.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.h"

using namespace vcl;

namespace {

// Searches depth first in list order and returns the first match. A paragraph is only descended
// into and is itself never a result, even when its own identifier equals `id`. A match needs the
// identifier, IsControl() and the type T.
template <class T> T *FindAtom(const TRichContent &content, std::uint16_t id)
{
    for (const auto &item : content.AtomList()) {
        TAtomItem *atom = item.get();
        if (atom->AType() == atPARAGRAPH) {
            if (T *found = FindAtom<T>(static_cast<TAtomParagraph *>(atom)->Content(), id))
                return found;
        } else if (atom->ID() == id && atom->IsControl()) {
            // A control with the right identifier but another type does not end the search; a
            // later atom may still match.
            if (T *typed = dynamic_cast<T *>(atom))
                return typed;
        }
    }
    return nullptr;
}

// Picks the types whose footer counts filled cells instead of adding numbers; see FooterCellValue.
bool IsTextLike(TAtomDataType type)
{
    switch (type) {
    case dtText:
    case dtHtml:
    case dtPassword:
    case dtUrl:
    case dtImage:
    case dtPicture:
    case dtGlyph: return true;
    default: return false;
    }
}

// A date text with no digit at all: the user cleared the date.
bool IsBlankDate(const QString &text)
{
    // An empty text is blank as well. A text of separators alone, such as "  /  /", is blank,
    // while "12/  /" is not, because of its digits.
    for (QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

} // namespace

TAtomItem *TNodeTree::TryGetAtom(const TRichContent &content, std::uint16_t id)
{
    return FindAtom<TAtomItem>(content, id);
}

TAtomEdit *TNodeTree::TryGetEditAtom(const TRichContent &content, std::uint16_t id)
{
    return FindAtom<TAtomEdit>(content, id);
}

// --- the events

void TNodeTree::DoEditBegin(TNodeItem *item, TAtomEdit *edit)
{
    TFlagScope scope(iFlags, efEditEvent);
    if (OnEditBegin)
        OnEditBegin(this, item, edit);
}

void TNodeTree::DoEditChange(TNodeItem *item, TAtomEdit *edit)
{
    // BeginEdit sets efEditing as its last step, so changes raised while the editor is still being
    // set up, or from OnEditBegin, are not reported.
    if (!iFlags.Has(efEditing))
        return;
    TFlagScope scope(iFlags, efEditEvent);
    if (OnEditChange)
        OnEditChange(this, item, edit);
}

void TNodeTree::DoEditChanged(TNodeItem *item, TAtomEdit *edit)
{
    if (!iFlags.Has(efEditing))
        return;
    TFlagScope scope(iFlags, efEditEvent);
    if (OnEditChanged)
        OnEditChanged(this, item, edit);
    // The atom's own notification comes after the tree's event, and only within a running edit.
    if (edit)
        edit->Change();
}

void TNodeTree::DoEditEnd(TNodeItem *item, TAtomEdit *edit)
{
    TFlagScope scope(iFlags, efEditEvent);
    if (OnEditEnd)
        OnEditEnd(this, item, edit);
}

// --- starting, saving, ending

void TNodeTree::EditNotify(TNodeItem *row, const TRect &cellRect, TAtomItem *atom, std::uint8_t kind)
{
    if (kind != anTextChanged || !row)
        return;
    // Only the first change of a row marks it and repaints it; later ones go straight to the
    // change event.
    if (!row->Modified()) {
        row->SetModified(true);
        if (fDefaults->BoldOnModified()) {
            if (fGridMode)
                InvalidateCell(CurCol(), row->Index());
            else
                row->InvalidateContent();
            // The repaint must happen now: bold text can change the layout, and the atom's bounds
            // are read right after it to put the editor back over the atom. `cellRect` is the copy
            // BeginEdit captured, with its offsets already applied.
            Update();
            if (atom) {
                const TRect box = atom->BoundsRect();
                TAtomEditor::SetOrigin({box.Left + cellRect.Left, box.Top + cellRect.Top});
            }
        }
    }
    DoEditChange(row, dynamic_cast<TAtomEdit *>(atom));
}

bool TNodeTree::BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt)
{
    return BeginEdit(aCol, aRow, aID, aOpt, nullptr);
}

// Ends any running edit, brings the cell or row into view, finds the atom, lets the events adjust
// it and then hands it to TAtomEditor. With `aID` 0 the first enabled edit atom is taken and its
// text selected. `aCaretX`, when given, is a client X coordinate for the caret. On false no new
// edit has started, but the former one has been ended.
bool TNodeTree::BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt, int *aCaretX)
{
    // The base's focus: the tree's own would start an automatic edit in the middle.
    if (!Focused() && CanFocus())
        TCustomControl::SetFocus();
    // This must come before `fCurCell` is moved: in grid mode the save goes through that shared
    // cell, which still stands on the old position here.
    EndEdit(true);

    if (fGridMode ? !ViewCell(aCol, aRow) : !ViewItem(aRow))
        return false;
    TNodeItem *row = ItemAt(aRow);
    TZELColumn *column = ColumnAt(aCol);
    TRichContent *content = &row->Content();
    TRect cellRect;
    // A full row has no cell content: its own content is edited.
    const bool inCell = column && row->Grid();
    if (inCell) {
        if (fGridMode) {
            if (fItemIndex != aRow)
                SetItemIndex(aRow);
            SetCurCol(aCol);
        }
        cellRect = fCurCell->SetToCell(aCol, aRow, true);
        content = fCurCell.get();
    }

    bool selectAll = false;
    // Only the top level of the content is searched here, so an edit nested in a paragraph needs
    // its identifier passed in.
    if (aID == 0)
        for (const auto &a : content->AtomList())
            if (auto *e = dynamic_cast<TAtomEdit *>(a.get()); e && e->Enabled()) {
                aID = e->ID();
                selectAll = true;
                break;
            }
    if (aID == 0)
        return false;
    // Only a cell in grid mode keeps the rectangle from SetToCell; a full row or a plain tree node
    // uses the row's content rectangle.
    if (!inCell || !fGridMode) {
        TRect rowRect;
        GetRowRect(aRow, rowRect);
        cellRect = row->GetContentRect(rowRect);
    }
    // An atom of another kind under the same identifier is no edit.
    TAtomEdit *atom = TryGetEditAtom(*content, aID);
    if (!atom)
        return false;
    // The cell names the atom it edits, as the window button's save checks.
    if (inCell)
        fCurCell->SetAtomID(aID);
    if (!atom->Enabled()) {
        rtl::UiServices().MessageBox(QStringLiteral("Contrôle [") + QString::number(aID) +
                                         QStringLiteral("] n'est activé pour edtion."),
                                     QStringLiteral("Erreur"), rtl::MB_OK | rtl::MB_ICONERROR);
        return false;
    }

    if (Visible() && CanFocus() && TabStop() && !IsDesigning() && !Focused())
        TCustomControl::SetFocus();
    TAtomEditor::SetTagX(column);
    TAtomEditor::SetTagY(row);
    TRect editRect = atom->BoundsRect();
    editRect.Offset(cellRect.Left, cellRect.Top);
    DoFormatEdit(atom, column, row);

    // The atom and the column give the starting values and OnCellData may replace them. Data type,
    // window button and drop-down style are then written back to the atom, so the code below reads
    // the final choice from there.
    TCellParams params;
    params.DataType = atom->DataType;
    params.WinBtn = atom->WinBtn();
    params.DropDownStyle = atom->DropDownStyle;
    if (column) {
        params.ShowDecimal = column->ShowDecimal();
        params.DisplayFormat = column->DisplayFormat();
    }
    if (OnCellData) {
        TZELValue value;
        // `value` stays default-constructed outside grid mode and for a row that is not a TZELRow.
        if (fGridMode)
            if (auto *line = dynamic_cast<TZELRow *>(row))
                value = line->GetCell(aCol);
        OnCellData(this, aCol, aRow, value, params);
    }
    atom->DropDownStyle = params.DropDownStyle;
    atom->SetWinBtn(params.WinBtn);
    atom->DataType = params.DataType;

    const bool winBtn = atom->WinBtn();
    if (winBtn)
        editRect.Left += WinBtnWidth;
    if (atom->DropDownStyle != dsNone)
        editRect.Right -= DropBtnWidth;
    // 0 puts the caret at the start, NoPos goes with selecting everything, and -1 stands for the
    // remaining options.
    const int caretPos = aOpt == eoBeginning ? 0 : aOpt == eoSelectAll ? TAtomEditor::NoPos : -1;

    // The text handed to Init as the one before the edit. In grid mode it comes from a fresh
    // formatting of the cell, matched by identifier; if that yields no such atom, the atom's
    // present text serves.
    QString before = atom->Text();
    if (fGridMode && inCell) {
        TCellContent formatted(this, false);
        if (FormatCellAt(CurCol(), fItemIndex, formatted))
            if (TAtomItem *same = formatted.GetAtom(aID))
                before = same->Text();
    }

    // A nested content was laid out at its own place inside the row's or cell's content.
    int dx = 0, dy = 0;
    if (const TRichContent *owner = atom->Owner(); owner && owner != content) {
        dx = owner->Location().X - content->Location().X;
        dy = owner->Location().Y - content->Location().Y;
    }
    if (fGridMode && atom->FullSize())
        dx += atom->Padding.Left;
    // The offset back and the larger `dx` cancel out for the edit rectangle, so only the cell
    // rectangle moves. With a button of 20 and an edit of 100 to 200, the left side became 120
    // above; here it turns to 100 to 180, and the final offset gives 120 to 200.
    if (winBtn) {
        editRect.Offset(-WinBtnWidth, 0);
        dx += WinBtnWidth;
    }
    cellRect.Offset(dx, dy);
    editRect.Offset(dx, dy);

    TAtomEditor::Init(this, content, atom, cellRect, editRect, before, caretPos);
    // Init closes an edit elsewhere, which forgets the tags.
    TAtomEditor::fTagX = column;
    TAtomEditor::fTagY = row;
    // Finds formats with a fixed decimal place: "#,##0.00" contains "0.0", "0.##" does not.
    // Without ShowDecimal, neither the format nor the data type allows decimals.
    const bool decimalFormat = params.DisplayFormat.contains(QStringLiteral("0.0"));
    TAtomEditor::fAllowDecimals =
        params.ShowDecimal && (decimalFormat || params.DataType == dtFloat || params.DataType == dtCurrency ||
                               params.DataType == dtRate);
    TAtomEditor::fOnNotify = [this, row, cellRect](TAtomItem *a, std::uint8_t kind) {
        EditNotify(row, cellRect, a, kind);
    };
    // An edit started by a mouse press puts the caret under the pointer, overriding `caretPos`.
    // With Shift held the selection is extended to that point; otherwise it is reset.
    if (fMouseStates.Has(msISDOWN) && !PressOnEditButton()) {
        const TShiftState shift = GetShiftState();
        TAtomEditor::fExtendSel = shift.testFlag(ssShift) ? 1 : 0;
        TAtomEditor::MoveCursorToX(ScreenToClient(GetCursorPos()).X - editRect.Left);
        if (!shift.testFlag(ssShift))
            TAtomEditor::ResetSelection();
    }
    if (TAtomEditor::AdjustAtomOffset())
        TAtomEditor::Invalidate(true);
    if (atom->DataType == dtDate) {
        TAtomEditor::MoveCursor(0);
        TAtomEditor::SetDateMask(column && !column->DisplayFormat().isEmpty() ? column->DisplayFormat()
                                                                              : rtl::FormatSettings().ShortDateFormat);
    }
    // A caret that lands on either end selects the whole text. With five characters, positions 0
    // and 5 select all, while 1 to 4 leave the caret inside the text.
    if (aCaretX) {
        TAtomEditor::MoveCursorToX(*aCaretX - editRect.Left);
        if (TAtomEditor::fCaretPos == 0 || TAtomEditor::fCaretPos >= TAtomEditor::TextLength())
            selectAll = true;
    }
    TAtomEditor::ShowCursor();
    fCurEdit = atom;
    DoEditBegin(row, atom);
    // The OnEditBegin handler may have ended or replaced the edit, so the selection is made only
    // if the editor still holds this atom.
    if (selectAll && TAtomEditor::IsAtom(atom))
        TAtomEditor::SelectAll(true);
    if (!fGridMode)
        InvalidateRow(aRow);
    iFlags.Include(efEditing);
    return true;
}

// Stores a modified text while leaving the editor open. The cell is written before the event so
// that the handler finds the new value, and the modified mark is cleared last so that the same
// change is not stored again by EndEdit.
void TNodeTree::SaveEdit()
{
    if (!TAtomEditor::IsOwner(this) || !TAtomEditor::fModified)
        return;
    if (fGridMode)
        fCurCell->SaveEdit();
    DoEditChanged(static_cast<TNodeItem *>(TAtomEditor::fTagY), fCurEdit);
    TAtomEditor::ResetModified();
}

// Keeps a date as its number in text form, and accepts a blank one too. Any other text is replaced
// by the undo text, and false tells EndEdit to store and report nothing. The qualified SetText
// calls go directly to the base class version, past any override in TAtomEdit.
bool TNodeTree::StoreEditedDate(TAtomEdit *edit)
{
    rtl::TDateTime date = 0;
    if (TAtomEditor::TryDateValue(date) || IsBlankDate(TAtomEditor::Text())) {
        edit->TAtomItem::SetText(rtl::FloatToStr(date, rtl::FormatSettings()));
        return true;
    }
    edit->TAtomItem::SetText(TAtomEditor::UndoText());
    return false;
}

// Calling it with no edit running does nothing. If the editor meanwhile belongs to another
// control, only this tree's flag is cleared and nothing is saved.
void TNodeTree::EndEdit(bool aRefresh)
{
    if (!iFlags.Has(efEditing))
        return;
    if (TAtomEditor::IsOwner(this)) {
        // Read before Done, since closing an edit forgets the tags, and the end event still needs
        // the row.
        auto *item = static_cast<TNodeItem *>(TAtomEditor::fTagY);
        if (TAtomEditor::fModified && fCurEdit && TAtomEditor::IsAtom(fCurEdit)) {
            if (fCurEdit->DataType != dtDate || StoreEditedDate(fCurEdit)) {
                if (fGridMode)
                    fCurCell->SaveEdit();
                DoEditChanged(item, fCurEdit);
                if (item)
                    item->SetModified(true);
            }
            TAtomEditor::ResetModified();
        }
        TAtomEditor::Done(aRefresh, false);
        DoEditEnd(item, fCurEdit);
        fCurEdit = nullptr;
        if (HandleAllocated())
            Update();
    }
    // Cleared only now because DoEditChanged above reports nothing without this flag.
    iFlags.Exclude(efEditing);
}

// --- drop-downs

void TNodeTree::DropDown(int aCol, int aRow, std::uint16_t aAtomID)
{
    // The drop-down works on the running edit, so nothing opens when the edit cannot start. A
    // hook, if set, replaces the editor's own drop-down.
    if (!BeginEdit(aCol, aRow, aAtomID, eoNone, nullptr))
        return;
    if (OpenDropDownHook)
        OpenDropDownHook(this);
    else
        TAtomEditor::DropDown(this, TRect{});
}

void TNodeTree::CloseUp()
{
    if (TAtomEditor::IsOwner(this))
        TAtomEditor::CloseUp();
}

void TNodeTree::PickColor(TNodeItem *row, TAtomEdit *atom)
{
    // A text that names no colour opens the dialog on clWindow. The inner block destroys the
    // dialog before any edit starts, and cancelling leaves everything as it was.
    TColor color = StringToColorDef(atom->Text(), clWindow);
    {
        TColorDialog dialog(this);
        dialog.Color = color;
        if (!dialog.Execute())
            return;
        color = dialog.Color;
    }
    if (fGridMode && !iFlags.Has(efEditing))
        BeginEdit(CurCol(), fItemIndex, 0, eoNone, nullptr);
    const QString text = ColorToString(color);
    if (TAtomEditor::Text() != text)
        TAtomEditor::SetText(text);
    fCurCell->Invalidate();
    // Raised directly and not through DoEditChanged, so it also reaches the handler when no edit
    // is running; the atom's Change is not called here.
    if (OnEditChanged)
        OnEditChanged(this, row, atom);
}

// True means the message is finished. False lets the caller go on with it, even where some work
// was already done here.
bool TNodeTree::DispatchEditing(TMessage &m)
{
    switch (m.Msg) {
    case WM_ATOMEDIT_DROPTYPE: {
        auto *atom = reinterpret_cast<TAtomEdit *>(m.WParam);
        auto *column = static_cast<TZELColumn *>(TAtomEditor::fTagX);
        // The column's type wins over the atom's; with neither, the value is handled as text.
        m.Result = rtl::LRESULT(column ? column->DataType() : atom ? atom->DataType : dtText);
        return true;
    }
    case WM_ATOMEDIT_DROPPANEL:
        if (auto *panel = reinterpret_cast<TDropDownPanel *>(m.WParam)) {
            panel->Font().Assign(Font());
            const int border = GetBorderWidth();
            // Shifts by what lies before the cells: a border of 1, a gutter of 30 and a caption of
            // 20 give {31, 50}.
            panel->SetLocOffset({border + GutterWidth(), border + CaptionHeight()});
        }
        return true;
    case WM_ATOMEDIT_DROPLIST: {
        auto *list = reinterpret_cast<TDropDownList *>(m.WParam);
        if (!list || !OnLoadDropList)
            return true;
        auto *column = static_cast<TZELColumn *>(TAtomEditor::fTagX);
        // A column's own list takes the place of the one sent. Only the editor's shared list is
        // emptied below, as it may hold another column's items; a column's list reaches the
        // handler with its items intact.
        if (column && column->DropDownList())
            list = column->DropDownList();
        auto *row = static_cast<TNodeItem *>(TAtomEditor::fTagY);
        list->Items().BeginUpdate();
        try {
            if (list == &TAtomEditor::DropList())
                list->Items().Clear();
            OnLoadDropList(Owner(), *list, column ? column->Index() : -1, row ? row->Index() : -1,
                           std::uint16_t(m.LParam));
        } catch (...) {
            // BeginUpdate must be paired on this path too, or a throwing handler would leave the
            // list locked against updates.
            list->Items().EndUpdate();
            throw;
        }
        list->Items().EndUpdate();
        return true;
    }
    // The button works as a toggle: a list already visible for this tree is closed, otherwise an
    // edit starts on the given cell and drops down.
    case UM_TREEDROPDOWN: {
        const TGridCoords c = TGridCoords::FromMessage(m);
        if (TAtomEditor::IsDropListVisible(this))
            CloseUp();
        else
            DropDown(c.Col, c.Row, c.ID);
        return true;
    }
    case UM_TREEVALUEPICKED:
        if (!TAtomEditor::IsOwner(this))
            return true;
        SaveEdit();
        if (Current())
            Invalidate();
        // SaveEdit returns at once for an unmodified editor; this call reports the pick in that
        // case as well.
        DoEditChanged(static_cast<TNodeItem *>(TAtomEditor::fTagY), dynamic_cast<TAtomEdit *>(TAtomEditor::fAtom));
        TAtomEditor::ResetModified();
        return true;
    case UM_TREEWINBTNCLICK:
        // Saves only when the editor holds exactly the current cell's column, row and atom;
        // otherwise the text would go into the wrong cell.
        if (iFlags.Has(efEditing) && fCurCell->Active() && TAtomEditor::fModified && TAtomEditor::IsOwner(this) &&
            TAtomEditor::IsTarget(fCurCell->Column(), Items(fCurCell->Row()), fCurCell->AtomID())) {
            auto *item = static_cast<TNodeItem *>(TAtomEditor::fTagY);
            fCurCell->SaveEdit();
            DoEditChanged(item, fCurEdit);
            TAtomEditor::ResetModified();
            if (item)
                item->SetModified(true);
        }
        return false; // the grid goes on with it
    case UM_TREECOLORBTN:
        if (auto *atom = reinterpret_cast<TAtomEdit *>(m.LParam))
            PickColor(reinterpret_cast<TNodeItem *>(m.WParam), atom);
        return true;
    case UM_FOOTERREFRESH:
        // Clearing the mark lets RefreshFooter post again for changes that come after this
        // message.
        if (TZELColumn *c = ColumnAt(int(m.WParam)))
            c->SetFooterPending(false);
        InvalidateFooter();
        return false; // the grid recomputes its footer
    default: return false;
    }
}

// --- footer totals

namespace {

// One cell's share of the total: a Boolean gives 1 or 0, a text-like type gives 1 when not empty,
// and the others give their number. Three Boolean cells true, false, true thus total 2.
double FooterCellValue(const TZELColumn &column, const TZELRow &row, int col)
{
    const TZELValue value = row.GetCell(col);
    if (column.DataType() == dtBool)
        return value.AsBoolean() ? 1 : 0;
    if (IsTextLike(column.DataType()))
        return value.AsString().isEmpty() ? 0 : 1;
    return value.AsFloat();
}

} // namespace

// Adds one cell to its column's running total. Columns other than averages, sums and Booleans are
// left alone, as is a missing row, column or cell record.
void TNodeTree::IncludeFooter(int aCol, TZELRow *row)
{
    TZELColumn *column = ColumnAt(aCol);
    TZELCellData *data = row ? row->getPCellDatas(aCol) : nullptr;
    if (!column || !data)
        return;
    if (column->FooterType() != ftAvg && column->FooterType() != ftSum && column->DataType() != dtBool)
        return;
    // A cell already in the total is not counted again.
    if (data->Flags.Contains(cfTotaled))
        return;
    // The row type gives the first answer, and OnFooterCalc can turn it either way.
    bool accept = column->FooterCalcRows().Contains(row->RowType());
    if (OnFooterCalc)
        OnFooterCalc(this, aCol, row, accept);
    if (!accept)
        return;
    // Total, count and flag must change together. Cells of 10 and 20 leave a total of 30 and a
    // count of 2.
    column->SetFooterValue(column->FooterValue() + FooterCellValue(*column, *row, aCol));
    column->SetFooterCounted(column->FooterCounted() + 1);
    data->Flags.Include(cfTotaled);
}

// Call this before the cell's value or the column's data type changes, because it subtracts what
// the cell yields now. With 10 and 20 totalled, changing the 10 to 15 first would leave 15 instead
// of 20. The flag alone decides, without asking footer type or event, so a cell counted under
// earlier settings still comes out.
void TNodeTree::ExcludeFooter(int aCol, TZELRow *row)
{
    TZELColumn *column = ColumnAt(aCol);
    TZELCellData *data = row ? row->getPCellDatas(aCol) : nullptr;
    if (!column || !data || !data->Flags.Contains(cfTotaled))
        return;
    column->SetFooterCounted(column->FooterCounted() - 1);
    column->SetFooterValue(column->FooterValue() - FooterCellValue(*column, *row, aCol));
    data->Flags.Exclude(cfTotaled);
}

void TNodeTree::IncludeRowInFooters(TZELRow *row)
{
    for (int k = 0; k < fColumns->Count(); ++k)
        IncludeFooter(k, row);
}

void TNodeTree::ExcludeRowFromFooters(TZELRow *row)
{
    for (int k = 0; k < fColumns->Count(); ++k)
        ExcludeFooter(k, row);
}

// Many changes in a row lead to one message: while a refresh is pending, further calls return at
// once.
void TNodeTree::RefreshFooter(int col)
{
    TZELColumn *c = ColumnAt(col);
    if (!c || c->FooterPending())
        return;
    if (!HandleAllocated()) {
        // Posted once the window exists.
        c->SetFooterPending(true);
        return;
    }
    if (fFooterHeight <= 0)
        return;
    // Set before posting; DispatchEditing clears it when UM_FOOTERREFRESH arrives.
    c->SetFooterPending(true);
    PostToWindow(UM_FOOTERREFRESH, rtl::WPARAM(col), 0);
}
