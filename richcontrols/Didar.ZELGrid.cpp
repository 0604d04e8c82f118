// TZELGrid: creation and loading defaults, the cell, row and column interface, comments,
// indicators, hints and the grid's own messages.
#include "richcontrols/Didar.ZELGrid.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"
#include "richcontrols/Didar.ZELControls.Columns.h"
#include "richcontrols/Didar.ZELControls.Options.h"

#include <QMetaObject>

using namespace vcl;

// --- the value list of AddRow

TGridRowValue::TGridRowValue(const rtl::TPersistent *object)
{
    // A nil object has no class name: like the other unstored kinds, it only takes its column.
    if (object) {
        // A live object contributes its class name as text, so AddRow writes that name into the
        // cell, not a reference to the object.
        fKind = vkString;
        fValue = object->ClassName();
    }
}

// Takes the class name from Qt's meta-object and drops the namespace, so both constructors that
// take a class or an object leave a plain string for AddRow.
TGridRowValue::TGridRowValue(const QMetaObject *aClass)
{
    // Without a class the kind stays as it was initialised, and the value only takes its place in
    // the list.
    if (!aClass)
        return;
    QString name = QString::fromLatin1(aClass->className());
    const int sep = name.lastIndexOf(QStringLiteral("::"));
    // Searching from the end drops nested scopes too: in "A::B::C" the last separator is at 4, and
    // mid(6) leaves "C". A name without a separator gives -1 and is kept whole.
    if (sep >= 0)
        name = name.mid(sep + 2);
    fKind = vkString;
    fValue = name;
}

// --- creation and loading

TZELGrid::TZELGrid(rtl::TComponent *owner) : TNodeTree(owner)
{
    SetGridMode(true);
    SetAutoEdit(true);
    SetScrollBars(ssBoth);
    SetGridLines(glBoth);
    Defaults().SetSingleLine(true);
    SetFolders(false);
    fOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goFixedRowDefAlign};
    SetHeaderHeight(GridHeaderHeight);
    Defaults().SetRowHeight(GridRowHeight);
    // The style manager is optional, and so is its grid style. The two row colors are copied once
    // at creation, so a later change of style does not reach the grid through this code.
    if (TZELStyleManager *styles = CurrentStyleManager(); styles && styles->Grid()) {
        SetRowEvenColor(styles->Grid()->RowEvenColor());
        SetRowOddColor(styles->Grid()->RowOddColor());
    }
}

TZELGrid::~TZELGrid() = default;

void TZELGrid::Loaded()
{
    // The tree finishes loading first. The five setters below must come after it, since the values
    // they replace are published properties that the form may have just filled in. A value set in
    // code after loading stays.
    TNodeTree::Loaded();
    // The grid's look wins over what the form stored.
    SetHeaderColor(TColor(16119285));
    SetFooterColor(TColor(15464160));
    SetGridColor(TColor(15592942));
    SetRoundRadius(8);
    SetSelBorder(TColor(16759429));
}

// --- properties

TFolderLine TZELGrid::FolderLine() const
{
    // There is no field behind this property: it is a reduced view of FolderMode. A mode other
    // than the two line modes reads as flNone, so writing that result back would replace such a
    // mode with fmNone.
    switch (FolderMode()) {
    case fmLine: return flLine;
    case fmRoundedLine: return flRounded;
    default: return flNone;
    }
}

void TZELGrid::SetFolderLine(TFolderLine v)
{
    SetFolderMode(v == flLine ? fmLine : v == flRounded ? fmRoundedLine : fmNone);
}

void TZELGrid::SetRowCount(int value)
{
    // An unchanged count returns before the batch is opened, so it causes no refresh.
    if (value == RowCount())
        return;
    BeginUpdate();
    try {
        // Deleting stops once the count is reached: a last row's children go with it, so
        // the count may end below the value, and no row is added back.
        if (RowCount() > value) {
            // For example, going from 10 rows to 8 when the last row has three children removes
            // four rows at once and ends at 6. The test of Last() ends the loop when nothing is
            // left, which is also what stops it for a negative value.
            while (RowCount() > value && Last())
                Delete(Last());
        } else {
            while (RowCount() < value)
                AddRow();
        }
    } catch (...) {
        // The batch is closed on the error path too, before the exception goes on. Otherwise the
        // BeginUpdate above would stay unmatched.
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

void TZELGrid::SetCurLocation(const TPoint &p)
{
    // The position is accepted or refused as a whole: a good column with a bad row moves neither.
    if (!IsValidCellPos(p.X, p.Y))
        return;
    // Column and row are set by two separate calls, so code that runs during the first one sees
    // the new column together with the old row.
    SetCurCol(p.X);
    SetCurRow(p.Y);
}

// --- cells

TZELRow *TZELGrid::RowAt(int aRow) const { return dynamic_cast<TZELRow *>(Items(aRow)); }

// The range test lives here, while RowAt hands its index straight to Items. Use Rows for an index
// that comes from outside. The result is also null when the item is not a TZELRow.
TZELRow *TZELGrid::Rows(int aRow) const { return RowInRange(aRow) ? RowAt(aRow) : nullptr; }

// The common way to a cell's stored attributes. It gives null for a row out of range, an item that
// is not a TZELRow, or a column for which the row has no data. The setters built on it then do
// nothing, and the getters return a default.
TZELCellData *TZELGrid::CellData(int aCol, int aRow) const
{
    TZELRow *row = Rows(aRow);
    return row ? row->getPCellDatas(aCol) : nullptr;
}

TZELValue TZELGrid::Cells(int aCol, int aRow) const
{
    TZELRow *row = Rows(aRow);
    // A missing row reads as an empty value, so a caller who must tell it from an empty cell has
    // to check the position with IsValidCellPos first.
    return row ? row->GetCell(aCol) : TZELValue();
}

void TZELGrid::SetCells(int aCol, int aRow, const TZELValue &value)
{
    // A write to a row that does not exist is dropped silently.
    if (TZELRow *row = Rows(aRow))
        row->SetCell(aCol, value);
}

void *TZELGrid::Objects(int aCol, int aRow) const
{
    TZELRow *row = Rows(aRow);
    return row ? row->GetObjects(aCol) : nullptr;
}

void TZELGrid::SetObjects(int aCol, int aRow, void *value)
{
    if (TZELRow *row = Rows(aRow))
        row->SetObjects(aCol, value);
}

// Gives direct access to the stored value. A change made through this pointer does not pass
// through the row's SetCell, so whatever SetCell does besides storing is skipped.
TZELValue *TZELGrid::PCells(int aCol, int aRow) const
{
    auto *row = dynamic_cast<TZELRow *>(ItemAt(aRow));
    return row ? row->getPCell(aCol) : nullptr;
}

TCellIndicator TZELGrid::Indicators(int aCol, int aRow)
{
    // The color is required by GetCellIndicator but not wanted here. The call still raises
    // OnCellIndicator, so the answer can differ from the indicator stored in the cell.
    TColor clr = clDefault;
    return GetCellIndicator(aCol, aRow, clr);
}

void TZELGrid::SetIndicators(int aCol, int aRow, TCellIndicator value)
{
    if (TZELCellData *data = CellData(aCol, aRow)) {
        // This sets the stored indicator, which is only the starting value: an OnCellIndicator
        // handler is still asked each time the indicator is read through GetCellIndicator.
        data->Indicator = value;
        InvalidateCell(aCol, aRow);
    }
}

bool TZELGrid::WindowBtn(int aCol, int aRow) const
{
    const TZELCellData *data = CellData(aCol, aRow);
    return data && data->WinBtn();
}

void TZELGrid::SetWindowBtn(int aCol, int aRow, bool value)
{
    if (TZELCellData *data = CellData(aCol, aRow))
        data->SetWinBtn(value);
}

bool TZELGrid::ShowDecimal(int aCol, int aRow) const
{
    const TZELCellData *data = CellData(aCol, aRow);
    return data && data->ShowDecimal();
}

void TZELGrid::SetShowDecimal(int aCol, int aRow, bool value)
{
    if (TZELCellData *data = CellData(aCol, aRow))
        data->SetShowDecimal(value);
}

TColor TZELGrid::Colors(int aCol, int aRow) const
{
    const TZELCellData *data = CellData(aCol, aRow);
    // A cell without data takes the color of the control itself.
    return data ? data->fColor : Color();
}

void TZELGrid::SetColors(int aCol, int aRow, TColor value)
{
    if (TZELCellData *data = CellData(aCol, aRow))
        data->SetCellColor(value);
}

QString TZELGrid::CellFormat(int aCol, int aRow) const
{
    const TZELCellData *data = CellData(aCol, aRow);
    return data ? data->FormatStr : QString();
}

void TZELGrid::SetCellFormat(int aCol, int aRow, const QString &value)
{
    if (TZELCellData *data = CellData(aCol, aRow))
        data->FormatStr = value;
}

// --- rows

// A row of cells: FullRow is off by default.
std::unique_ptr<TZELRow> TZELGrid::NewRow()
{
    auto row = std::make_unique<TZELRow>();
    row->SetFullRow(false);
    return row;
}

TZELRow *TZELGrid::AddRow(TZELRow *aParent)
{
    auto row = NewRow();
    // The plain pointer is taken before release(), which empties the unique_ptr. From release()
    // on, the node belongs to the tree and the caller must not delete the result.
    TZELRow *added = row.get();
    AddChildNode(aParent, row.release());
    return added;
}

TZELRow *TZELGrid::AddRow(TZELRow *aParent, TGridRowValues aValues)
{
    // The row is already in the tree when its first cell is written, so code that reacts to the
    // writes can see it partly filled.
    TZELRow *row = AddRow(aParent);
    int col = 0;
    for (const TGridRowValue &v : aValues) {
        if (v.Kind() != TGridRowValue::vkNone)
            row->SetCell(col, v.Value());
        // The column advances for skipped values as well. A list of "a", an unstored value and 5
        // writes columns 0 and 2 and leaves column 1 as it was.
        ++col;
    }
    return row;
}

TZELRow *TZELGrid::InsRow(TZELRow *aPos, TNodeInsertMode aInsertMode)
{
    auto row = NewRow();
    TZELRow *added = row.get();
    InsertNode(aPos, row.release(), aInsertMode);
    return added;
}

TZELRow *TZELGrid::InsRow(int aIndexPos, TNodeInsertMode aInsertMode)
{
    // An index out of range is not refused: it reaches InsertNode as a null position, together
    // with the insert mode.
    return InsRow(Rows(aIndexPos), aInsertMode);
}

void TZELGrid::HideRow(int aRow)
{
    // Hiding is done by height alone. The row stays in the tree, still counts in RowCount and
    // keeps its index, and its former height is not remembered here.
    if (TNodeItem *item = RowInRange(aRow) ? Items(aRow) : nullptr)
        item->SetHeight(0);
}

void TZELGrid::Clear() { TNodeTree::Clear(); }

// --- columns

void TZELGrid::ShowColumn(int aCol, bool state)
{
    if (TZELColumn *column = ColumnAt(aCol))
        column->SetVisible(state);
}

void TZELGrid::ShowColumns(int aFromCol, int aToCol, bool state)
{
    if (aToCol < aFromCol)
        return;
    // One batch covers the whole range. Both ends are included, and indexes without a column are
    // passed over by ShowColumn, so the range may reach past the last column.
    BeginUpdate(-1);
    for (int col = aFromCol; col <= aToCol; ++col)
        ShowColumn(col, state);
    EndUpdate(true);
}

void TZELGrid::UnHideColumnsAll()
{
    BeginUpdate(-1);
    for (int col = 0; col < ColCount(); ++col)
        ShowColumn(col, true);
    EndUpdate(true);
}

// --- positions and tests

bool TZELGrid::MouseToCell(int x, int y, int &aCol, int &aRow)
{
    TMouseItemInfo info;
    // Outside a cell the two output arguments are left untouched, so the caller must test the
    // result before using them.
    if (!MouseToItem(x, y, info).Has(nipCell))
        return false;
    aCol = info.ColIndex();
    aRow = info.RowIndex();
    return true;
}

TRect TZELGrid::CellRect(int aCol, int aRow) const
{
    TRect r;
    // When the cell has no rectangle, a zero one is returned instead of whatever GetCellRect may
    // have left in r.
    return GetCellRect(aCol, aRow, r) ? r : TRect{0, 0, 0, 0};
}

// Hidden columns pass this test, because it looks only at the index: with 5 columns, 0 to 4 are
// valid whatever their visibility.
bool TZELGrid::IsValidCellPos(int x, int y) const { return x >= 0 && x < ColCount() && RowInRange(y); }

bool TZELGrid::CellIsEmpty(int aCol, int aRow) const
{
    auto *row = dynamic_cast<TZELRow *>(ItemAt(aRow));
    // A row that does not exist counts as empty, and so does an item that is not a TZELRow.
    return !row || row->GetCell(aCol).IsEmpty();
}

bool TZELGrid::CurrentEditable() const
{
    const TZELColumn *column = ColumnAt(CurCol());
    // HTML and row-number columns refuse editing even if their Editable is set. The decision rests
    // on the column and the current position; attributes of the single cell are not consulted.
    return column && RowInRange(CurRow()) && column->Visible() && column->Editable() &&
           column->DataType() != dtHtml && column->DataType() != dtRowNumber;
}

// --- comments

void TZELGrid::SetComment(int aCol, int aRow, const QString &value, TCellIndicator indicator)
{
    // Text and indicator are replaced together. An empty text with a real indicator is allowed,
    // but IsComment then reports no comment for that cell.
    if (TZELCellData *data = CellData(aCol, aRow)) {
        data->Comment = value;
        data->Indicator = indicator;
    }
}

TCellIndicator TZELGrid::ColorIndicator(TColor color)
{
    // Colors are matched exactly: a shade that differs by one falls through to ciNone.
    // AddColorComment then still stores the text, but without an indicator, and the color itself
    // is not kept.
    switch (int(color)) {
    case 255: return TCellIndicator::ciError;
    case 42495: return TCellIndicator::ciWarning;
    case 7031808: return TCellIndicator::ciComment;
    case 4210687: return TCellIndicator::ciComment2;
    case 4502407: return TCellIndicator::ciComment3;
    case 16711680: return TCellIndicator::ciModified;
    case 32896: return TCellIndicator::ciValidated;
    default: return TCellIndicator::ciNone;
    }
}

void TZELGrid::AddColorComment(int aCol, int aRow, const QString &comment, TColor color)
{
    SetComment(aCol, aRow, comment, ColorIndicator(color));
}

QString TZELGrid::GetComment(int aCol, int aRow) const
{
    const TZELCellData *data = CellData(aCol, aRow);
    return data ? data->Comment : QString();
}

bool TZELGrid::IsComment(int aCol, int aRow, QString &comment) const
{
    // The argument is overwritten in both cases, so after a false result it holds an empty string
    // and not its earlier content.
    comment = GetComment(aCol, aRow);
    return !comment.isEmpty();
}

bool TZELGrid::IsAllComment(int aCol, int aRow, QString &comment) const { return IsComment(aCol, aRow, comment); }

void TZELGrid::RemoveAllComments()
{
    // Indicators that were set without any comment, through SetIndicators, are cleared as well.
    for (int row = 0; row < RowCount(); ++row)
        for (int col = 0; col < ColCount(); ++col)
            SetComment(col, row, QString(), TCellIndicator::ciNone);
}

// --- indicators, hints, notifications

TCellIndicator TZELGrid::GetCellIndicator(int aCol, int aRow, TColor &clr)
{
    // The stored indicator, or ciNone for a cell without data, is offered to the handler as a
    // starting value together with clDefault. The handler is asked for cells without data too.
    const TZELCellData *data = CellData(aCol, aRow);
    TCellIndicator indicator = data ? data->Indicator : TCellIndicator::ciNone;
    clr = clDefault;
    if (OnCellIndicator)
        OnCellIndicator(this, aCol, aRow, indicator, clr);
    return indicator;
}

void TZELGrid::DoCellsChanged(const TRect &aRect)
{
    // The rectangle is in cells, not pixels: Left and Right are columns, Top and Bottom are rows.
    // ToggleAllRows, for instance, passes one column and its first and last differing rows.
    if (OnCellsChanged)
        OnCellsChanged(this, aRect);
}

void TZELGrid::DoCellHint(int aCol, int aRow, TRichContent &content)
{
    // The content is emptied first, then the tree builds its own hint, and the cell's comment
    // comes last.
    const QString comment = GetComment(aCol, aRow);
    content.Clear();
    TNodeTree::DoCellHint(aCol, aRow, content);
    if (!comment.isEmpty())
        content.Text(comment);
}

void TZELGrid::RowUpdated(int oldRow, int newRow)
{
    if (OnRowUpdate)
        OnRowUpdate(this, oldRow, newRow);
}

void TZELGrid::DoItemDblClick(TNodeItem *item)
{
    // The tree's handling runs first, and the event then reports the current column and item.
    // UM_CELLDBLCLICK raises the same event with the coordinates carried in its message.
    TNodeTree::DoItemDblClick(item);
    if (OnCellDblClick)
        OnCellDblClick(this, CurCol(), ItemIndex());
}

void TZELGrid::SetFooterColor(TColor v)
{
    if (v == FooterColor())
        return;
    TNodeTree::SetFooterColor(v);
    InvalidateFooter();
}

void TZELGrid::SetFooterHeight(int v)
{
    // Clamping comes before the comparison, so setting -5 on a footer of height 0 counts as no
    // change and repaints nothing.
    v = std::max(v, 0);
    if (v == fFooterHeight)
        return;
    // The grid's footer lies in the client area: no frame to recalculate.
    fFooterHeight = v;
    // A different footer height changes the room left for the rows, so the whole control is
    // repainted and the scroll bars are worked out again.
    Invalidate();
    UpdateScrollBars();
}

// --- messages

void TZELGrid::UMCellClick(const TGridCoords &c)
{
    // Only a press moves the row of a click: a keyboard move (ID 0) must not report the
    // last press again.
    if (c.ID != 0 && OnRowClick && mii.downCellPos.Y != mii.oldCellPos.Y)
        OnRowClick(this, mii.downCellPos.Y);
    // Cell clicks are reported for keyboard moves too, unlike the row click above and the check
    // box click below.
    if (OnCellClick)
        OnCellClick(this, c.Col, c.Row);
    // The column is looked up after the handlers have run, since they may have changed the
    // columns. The check box event reports the value the cell holds now; nothing is toggled here.
    const TZELColumn *column = ColumnAt(c.Col);
    if (column && column->DataType() == dtBool && c.ID != 0 && OnCheckBoxClick)
        OnCheckBoxClick(this, c.Col, c.Row, Cells(c.Col, c.Row).AsBoolean());
}

void TZELGrid::UMCellChanged(int col, int row)
{
    // While a handler runs, the flag makes a further change notice return at once. Such a notice
    // is dropped, not kept for later.
    if (!OnCellChange || iFlags.Has(efEditEvent))
        return;
    iFlags.Include(efEditEvent);
    try {
        OnCellChange(this, col, row);
    } catch (...) {
        // Without this, one exception in a handler would leave the flag set and silence all later
        // OnCellChange events.
        iFlags.Exclude(efEditEvent);
        throw;
    }
    iFlags.Exclude(efEditEvent);
}

void TZELGrid::UMFooterClick(int col)
{
    // The grid's event comes before the column's own. It is raised even when the index names no
    // column, and the column is fetched only afterwards, in case the handler removed it.
    if (OnFooterClick)
        OnFooterClick(this, col);
    if (TZELColumn *column = ColumnAt(col))
        column->DoFooterClick();
}

void TZELGrid::Dispatch(TMessage &m)
{
    // Each area of the grid keeps its messages in its own block below.
    switch (m.Msg) {
    // -- editing messages --
    case UM_CELLSAVEEDIT: UMCellSaveEdit(TGridCoords::FromMessage(m)); return;
    case UM_TREEELLIPSISCLICK: UMEllipsisClick(TGridCoords::FromMessage(m)); return;

    case WM_NCCALCSIZE:
        // Grid mode must hold before the first frame is calculated.
        SetGridMode(true);
        // Leaving the switch passes the message on to the tree, which still has to calculate the
        // frame. Cases that return keep their message from the tree unless they call it
        // themselves.
        break;
    case WM_GETDLGCODE:
        // The tree answers first, because the wanted keys are added to its result; flags set
        // before the call could be overwritten by it. The Tab flag is added only while
        // TabNavigation is on.
        TNodeTree::Dispatch(m);
        m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS | (TabNavigation() ? rtl::LRESULT(DLGC_WANTTAB) : 0);
        return;
    case UM_CELLCLICK: UMCellClick(TGridCoords::FromMessage(m)); return;
    case UM_CELLDBLCLICK: {
        const TGridCoords c = TGridCoords::FromMessage(m);
        if (OnCellDblClick)
            OnCellDblClick(this, c.Col, c.Row);
        return;
    }
    // This message carries the column in WParam and the row in LParam, unlike the click messages,
    // which are unpacked by TGridCoords.
    case UM_CELLCHANGED: UMCellChanged(int(m.WParam), int(m.LParam)); return;
    case UM_CELLREFRESH: CurCell().ResetToCell(); return;
    case UM_TREEWINBTNCLICK: {
        // The tree handles the button before the grid's event is raised, so the handler sees the
        // state it leaves.
        TNodeTree::Dispatch(m);
        const TGridCoords c = TGridCoords::FromMessage(m);
        if (OnCellWinBtn)
            OnCellWinBtn(this, c.Col, c.Row, c.ID);
        return;
    }
    case UM_FOOTERCLICK: UMFooterClick(int(m.WParam)); return;

    // -- painting messages --

    // -- sorting messages --
    case UM_HEADERCLICK: UMHeaderClick(int(m.WParam)); return;
    case UM_AUTOFITCOLUMNS: UMAutoFitColumns(); return;
    case UM_FOOTERRECALC: UMFooterRecalc(int(m.WParam)); return;
    // An index that names no column is meaningful here: it asks for the whole footer and clears
    // the pending mark of all columns.
    case UM_FOOTERREFRESH: UMFooterRefresh(int(m.WParam)); return;

    default: break;
    }
    TNodeTree::Dispatch(m);
}

// --- form files

void TZELGrid::DefineProperties(vcl::TFiler &filer)
{
    // Bevels, right-to-left reading, drag cursors, pop-up menus and file drops have no
    // counterpart here.
    static const char *const kIgnored[] = {"BevelEdges", "BiDiMode", "DragCursor", "ParentBiDiMode",
                                           "PopupMenu",  "OnConstrainedResize",    "OnDropFiles"};
    filer.IgnoreProperties(kIgnored);
}

void RegisterZELGridClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the other registrations run, so a call that comes back here from one of them
    // returns at once.
    done = true;
    // Set members are registered as bit masks: a member with ordinal 3 becomes 8. The enum table
    // below uses the plain values instead, so the two kinds of table must not be mixed.
    static constexpr TIdentMapEntry kOptions[] = {
        {1 << goFixedVertLine, "goFixedVertLine"}, {1 << goFixedHorzLine, "goFixedHorzLine"},
        {1 << goVertLine, "goVertLine"}, {1 << goHorzLine, "goHorzLine"}, {1 << goRangeSelect, "goRangeSelect"},
        {1 << goDrawFocusSelected, "goDrawFocusSelected"}, {1 << goRowSizing, "goRowSizing"},
        {1 << goColSizing, "goColSizing"}, {1 << goRowMoving, "goRowMoving"}, {1 << goColMoving, "goColMoving"},
        {1 << goEditing, "goEditing"}, {1 << goTabs, "goTabs"}, {1 << goRowSelect, "goRowSelect"},
        {1 << goAlwaysShowEditor, "goAlwaysShowEditor"}, {1 << goThumbTracking, "goThumbTracking"},
        {1 << goFixedColClick, "goFixedColClick"}, {1 << goFixedRowClick, "goFixedRowClick"},
        {1 << goFixedHotTrack, "goFixedHotTrack"}, {1 << goFixedColDefAlign, "goFixedColDefAlign"},
        {1 << goFixedRowDefAlign, "goFixedRowDefAlign"},
    };
    static constexpr TIdentMapEntry kFolderLines[] = {{flNone, "flNone"}, {flLine, "flLine"}, {flRounded, "flRounded"}};
    static constexpr TIdentMapEntry kHeaderOptions[] = {{1 << hoSizeable, "hoSizeable"},
                                                        {1 << hoClickable, "hoClickable"},
                                                        {1 << hoSortable, "hoSortable"},
                                                        {1 << hoLiveResize, "hoLiveResize"}};
    RegisterColumnClasses();
    RegisterNodeOptionClasses();
    RegisterZELActionBarClasses();
    RegisterSetIdents<TZELGridOptions>(kOptions);
    RegisterEnumIdents<TFolderLine>(kFolderLines);
    RegisterNodeTreeIdents();
    RegisterSetIdents<TZELHeaderOptions>(kHeaderOptions);
    using G = TZELGrid;
    // A null setter marks an object the grid holds itself: it is filled in place and never
    // replaced. An inherited event needs the cast in TREE_EVENT because its member pointer has the
    // base class's type. OnCellLink and OnLinkClick name the same field, so the one assigned last
    // wins.
    TPublish<G>("TZELGrid")
        .Property<TZELActionBar *>("ActionBar", [](G &g) { return g.ActionBar(); },
                                   [](G &g, TZELActionBar *v) { g.SetActionBar(v); })
        .Property("AutoEdit", &G::AutoEdit, &G::SetAutoEdit)
        .Property("BorderColor", &G::BorderColor, &G::SetBorderColor)
        .Property("BorderStyle", &G::BorderStyle, &G::SetBorderStyle)
        .Property("Checkboxes", &G::Checkboxes, &G::SetCheckboxes)
        .Property("CheckboxWidth", &G::CheckboxWidth, &G::SetCheckboxWidth)
        .Property("CheckedColor", &G::CheckedColor, &G::SetCheckedColor)
        .Property("RowColorMode", &G::RowColorMode, &G::SetRowColorMode)
        .Property<TCustomSettings *>("CustomSettings", [](G &g) { return &g.CustomSettings(); }, nullptr)
        .Property("ColCount", &G::ColCount, &G::SetColCount)
        .Property("FixedCols", &G::FixedCols, &G::SetFixedCols)
        .Property("FixedRightCols", &G::FixedRightCols, &G::SetFixedRightCols)
        .Property("FixedFooters", &G::FixedFooters, &G::SetFixedFooters)
        .Property("RowCount", &G::RowCount, &G::SetRowCount)
        .Property("MultiSelect", &G::MultiSelect, &G::SetMultiSelect)
        .Property<TClipboardOptions *>("ClipboardOptions", [](G &g) { return &g.ClipboardOptions(); }, nullptr)
        .Property<TZELColumns *>("Columns", [](G &g) { return &g.ColumnsRef(); }, nullptr)
        .Property("HeaderOptions", &G::HeaderOptions, &G::SetHeaderOptions)
        .Property("InputOptions", &G::InputOptions, &G::SetInputOptions)
        .Property<TNodeDefaults *>("Defaults", [](G &g) { return &g.Defaults(); }, nullptr)
        .Property<TKeysAction *>("KeysAction", [](G &g) { return &g.KeysAction(); }, nullptr)
        .Property("GridColor", &G::GridColor, &G::SetGridColor)
        .Property("GridLines", &G::GridLines, &G::SetGridLines)
        .Property("HeaderHeight", &G::HeaderHeight, &G::SetHeaderHeight)
        .Property("HeaderColor", &G::HeaderColor, &G::SetHeaderColor)
        .Property("HeaderGridColor", &G::HeaderGridColor, &G::SetHeaderGridColor)
        .Property<TFont *>("HeaderFont", [](G &g) { return &g.HeaderFont(); }, nullptr)
        // Scrolling keeps it; a written value is dropped.
        .Property<int>("LeftCol", [](G &g) { return g.LeftCol(); }, [](G &, int) {})
        .Property("MainCol", &G::MainCol, &G::setMainCol)
        .Property("SortCol", &G::SortCol, &G::SetSortCol)
        .Property("FolderLineColor", &G::FolderLineColor, &G::SetFolderLineColor)
        .Property("FolderLine", &G::FolderLine, &G::SetFolderLine)
        .Property("Folders", &G::Folders, &G::SetFolders)
        .Property("FolderWidth", &G::FolderWidth, &G::SetFolderWidth)
        .Property("FolderRootLine", &G::FolderRootLine, &G::SetFolderRootLine)
        .Property("FooterColor", &G::FooterColor, &G::SetFooterColor)
        .Property<TFont *>("FooterFont", [](G &g) { return &g.FooterFont(); }, nullptr)
        .Property("FooterHeight", &G::FooterHeight, &G::SetFooterHeight)
        .Property("FooterIcon", &G::FooterIcon, &G::SetFooterIcon)
        .Property("FooterGridLine", &G::FooterGridLine, &G::SetFooterGridLine)
        .Property("ForceRepaint", &G::ForceRepaint, &G::SetForceRepaint)
        .Property("RoundRadius", &G::RoundRadius, &G::SetRoundRadius)
        .Property("RoundCorners", &G::RoundCorners, &G::SetRoundCorners)
        .Property("RowEvenColor", &G::RowEvenColor, &G::SetRowEvenColor)
        .Property("RowOddColor", &G::RowOddColor, &G::SetRowOddColor)
        .Property("ScrollBars", &G::ScrollBars, &G::SetScrollBars)
        .Property("SelBorder", &G::SelBorder, &G::SetSelBorder)
        .Property("SelColor", &G::SelColor, &G::SetSelColor)
        .Property("SelTextColor", &G::SelTextColor, &G::SetSelTextColor)
        .Property("SelFullRow", &G::SelFullRow, &G::SetSelFullRow)
        .Property("SmoothExpand", &G::SmoothExpand, &G::SetSmoothExpand)
        .Property("Options", &G::Options, &G::SetOptions)
        .Property<TSVGIconImageCollection *>("Images", [](G &g) { return g.Images(); },
                                             [](G &g, TSVGIconImageCollection *v) { g.SetImages(v); })
        .Property("TabNavigation", &G::TabNavigation, &G::SetTabNavigation)
// The tree's own events, published as the grid's.
#define TREE_EVENT(name) Event(#name, static_cast<decltype(G::name) G::*>(&G::name))
        .TREE_EVENT(OnHeaderPaint)
        .TREE_EVENT(OnFooterPaint)
        .TREE_EVENT(OnClipboardCopy)
        .TREE_EVENT(OnClipboardCut)
        .TREE_EVENT(OnClipboardPaste)
        .TREE_EVENT(OnClipboardMove)
        .TREE_EVENT(OnKeyInsert)
        .TREE_EVENT(OnKeyDelete)
        .Event("OnRowClick", &G::OnRowClick)
        .Event("OnRowUpdate", &G::OnRowUpdate)
        .TREE_EVENT(OnCheckClick)
        .TREE_EVENT(OnDblClick)
        .TREE_EVENT(OnLinkClick)
        .TREE_EVENT(OnLinkHint)
        .TREE_EVENT(OnBoundaryReached)
        .TREE_EVENT(OnFolderStateChanged)
        .TREE_EVENT(OnBoundsChanged)
        .TREE_EVENT(OnBoundsOfParent)
        .Event("OnCheckBoxClick", &G::OnCheckBoxClick)
        .TREE_EVENT(OnCellData)
        .Event("OnCellBeginEdit", &G::OnCellBeginEdit)
        .Event("OnCellCanEdit", &G::OnCellCanEdit)
        .Event("OnCellClick", &G::OnCellClick)
        .Event("OnCellDblClick", &G::OnCellDblClick)
        .Event("OnCellChange", &G::OnCellChange)
        .Event("OnCellEdited", &G::OnCellEdited)
        .Event("OnCellEdit", &G::OnCellEdit)
        .Event("OnCellEndEdit", &G::OnCellEndEdit)
        .Event("OnCellsChanged", &G::OnCellsChanged)
        .Event("OnCellPlaceHolder", &G::OnCellPlaceHolder)
        .Event("OnCellValidate", &G::OnCellValidate)
        .Event("OnCellEllipsis", &G::OnCellEllipsis)
        // The tree's button and link clicks under the grid's names.
        .Event("OnCellButton", static_cast<decltype(G::OnButtonClick) G::*>(&G::OnButtonClick))
        .Event("OnCellLink", static_cast<decltype(G::OnLinkClick) G::*>(&G::OnLinkClick))
        .Event("OnCellWinBtn", &G::OnCellWinBtn)
        .TREE_EVENT(OnColumnVisibleChanged)
        .TREE_EVENT(OnCellEnter)
        .TREE_EVENT(OnCellLeave)
        .TREE_EVENT(OnCellHint)
        .Event("OnCellIndicator", &G::OnCellIndicator)
        .TREE_EVENT(OnCellPaint)
        .Event("OnCellPaintOver", &G::OnCellPaintOver)
        .TREE_EVENT(OnValidRow)
        .TREE_EVENT(OnItemPaintContent)
        .TREE_EVENT(OnSelection)
        .TREE_EVENT(OnScrollEvent)
        .TREE_EVENT(OnSort)
        .Event("OnHeaderClick", &G::OnHeaderClick)
        .Event("OnFooterClick", &G::OnFooterClick)
        .TREE_EVENT(OnFooterCalc)
        .TREE_EVENT(OnLoadDropList);
#undef TREE_EVENT
    RegisterClass<G>(QStringLiteral("TZELGrid"));
}
