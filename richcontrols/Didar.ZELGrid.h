#pragma once
// `TZELGrid`: the node tree kept in grid mode, with the interface of a string grid. A row
// index is a display index of the tree's flat list (children included), a column index
// one of the tree's columns. Cells hold typed values and per-cell data in their row; the
// grid reads and writes them through the row, and treats a missing row as a missing cell.
//
// Notifications reach the grid as messages posted to its own window (TGridCoords: wParam
// = ID << 16 | column as 16 bits, lParam = row), so they run after the current message.
//
// Main thread only.
#include "richcontrols/Didar.ZELControls.h"

#include <QVariant>
#include <initializer_list>
#include <string>

class QMetaObject;

enum TZELGridOption : std::uint8_t {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
    goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking,
    goFixedColClick, goFixedRowClick, goFixedHotTrack, goFixedColDefAlign, goFixedRowDefAlign,
};
using TZELGridOptions = TSet32<TZELGridOption>;
enum TFolderLine : std::uint8_t { flNone, flLine, flRounded };

// Messages the grid handles (the tree posts most of them; a row posts UM_CELLCHANGED, a
// column UM_FOOTERRECALC).
enum : rtl::UINT {
    UM_CELLCLICK = 1282,      // TGridCoords; ID 0 after a keyboard move
    UM_CELLDBLCLICK = 1283,   // TGridCoords
    UM_CELLREFRESH = 1539,
    UM_FOOTERRECALC = 1686,   // wParam: column
    UM_HEADERCLICK = 1825,    // wParam: column
    UM_FOOTERCLICK = 1826,    // wParam: column
};

class TZELGrid;

using TCellCanEditEvent = std::function<void(vcl::TControl *sender, int col, int row, bool &canEdit)>;
using TCellEditEvent = std::function<void(vcl::TControl *sender, int col, int row, TAtomDataType &aType)>;
using TCellValidateEvent =
    std::function<void(vcl::TControl *sender, int col, int row, QString &value, bool &valid)>;
using TCellPlaceHolderEvent = std::function<void(vcl::TControl *sender, QString &text, int col, int row)>;
using TCellEllipsClickEvent = std::function<void(vcl::TControl *sender, int col, int row, QString &s)>;
using TCellCheckClickEvent = std::function<void(vcl::TControl *sender, int col, int row, bool state)>;
// r: columns Left..Right, rows Top..Bottom.
using TCellsChangedEvent = std::function<void(vcl::TControl *sender, const vcl::TRect &r)>;
using TRowChangedEvent = std::function<void(vcl::TControl *sender, int row)>;
using TRowUpdateEvent = std::function<void(vcl::TControl *sender, int oldRow, int newRow)>;
using TCellPaintOverEvent = std::function<void(vcl::TControl *sender, vcl::TCanvas &canvas, int col, int row,
                                               const TRichContent &c, const vcl::TRect &rc)>;
using TCellIndicatorEvent =
    std::function<void(vcl::TControl *sender, int col, int row, TCellIndicator &aIndicator, vcl::TColor &clr)>;
using TAfficherLigneCategorieParDefautEvent = std::function<void(vcl::TControl *sender, int aRow)>;

// One element of the value list AddRow stores into consecutive columns. Each kind keeps
// the conversion it gets in a row; the kinds the grid does not store still take a column.
class TGridRowValue {
public:
    enum TKind : std::uint8_t { vkNone, vkInteger, vkBoolean, vkString, vkFloat };

    TGridRowValue(int v) : fKind(vkInteger), fValue(v) {}
    TGridRowValue(bool v) : fKind(vkBoolean), fValue(v) {}
    // Byte characters and byte strings are text.
    TGridRowValue(char v) : fKind(vkString), fValue(QString(QChar::fromLatin1(v))) {}
    TGridRowValue(const char *v) : fKind(vkString), fValue(QString::fromUtf8(v)) {}
    TGridRowValue(const QByteArray &v) : fKind(vkString), fValue(QString::fromUtf8(v)) {}
    TGridRowValue(const QString &v) : fKind(vkString), fValue(v) {}
    TGridRowValue(double v) : fKind(vkFloat), fValue(v) {}
    TGridRowValue(float v) : fKind(vkFloat), fValue(double(v)) {}
    // Amounts and 64-bit integers are stored as floats.
    TGridRowValue(rtl::Currency v) : fKind(vkFloat), fValue(v.ToDouble()) {}
    TGridRowValue(long long v) : fKind(vkFloat), fValue(double(v)) {}
    TGridRowValue(long v) : fKind(vkFloat), fValue(double(v)) {}
    // A variant gives its text.
    TGridRowValue(const QVariant &v) : fKind(vkString), fValue(v.toString()) {}
    // An object or a class gives its class name.
    TGridRowValue(const rtl::TPersistent *object);
    TGridRowValue(const QMetaObject *aClass);
    // UTF-16 characters, UTF-16 character pointers and untyped pointers store nothing.
    TGridRowValue(char16_t) {}
    TGridRowValue(QChar) {}
    TGridRowValue(const char16_t *) {}
    TGridRowValue(const void *) {}
    // Nor do wide strings.
    TGridRowValue(const std::wstring &) {}

    TKind Kind() const { return fKind; }
    const TZELValue &Value() const { return fValue; }

private:
    TKind fKind = vkNone;
    TZELValue fValue;
};
using TGridRowValues = std::initializer_list<TGridRowValue>;

class TZELGrid : public TNodeTree, public vcl::IDefineProperties {
public:
    explicit TZELGrid(rtl::TComponent *owner = nullptr);
    ~TZELGrid() override;
    QString ClassName() const override { return QStringLiteral("TZELGrid"); }

    void Loaded() override;
    void Dispatch(vcl::TMessage &message) override;
    // The other platform's published properties and events, read without effect.
    void DefineProperties(vcl::TFiler &filer) override;

    // --- properties
    bool Modified() const { return fModified; }
    void SetModified(bool v) { fModified = v; }
    TZELGridOptions Options() const { return fOptions; }
    void SetOptions(TZELGridOptions v) { fOptions = v; }
    TFolderLine FolderLine() const;
    void SetFolderLine(TFolderLine v);
    // Fewer rows: the last top-level rows go with their children (the count may fall
    // below the one asked); more: top-level rows are added.
    void SetRowCount(int value);
    int CurRow() const { return ItemIndex(); }
    void SetCurRow(int row) { SetItemIndex(row); }
    vcl::TPoint CurLocation() const { return {CurCol(), CurRow()}; }
    // Ignored outside the grid.
    void SetCurLocation(const vcl::TPoint &p);

    // --- cells (a missing cell reads as empty and ignores writes)
    // Null outside 0..RowCount-1.
    TZELRow *Rows(int aRow) const;
    TZELValue Cells(int aCol, int aRow) const;
    void SetCells(int aCol, int aRow, const TZELValue &value);
    void *Objects(int aCol, int aRow) const;
    // The block is malloc'ed; the row frees it with the cell.
    void SetObjects(int aCol, int aRow, void *value);
    // Raises the list's range error for a row outside the grid; null for a column outside.
    TZELValue *PCells(int aCol, int aRow) const;
    TCellIndicator Indicators(int aCol, int aRow);
    void SetIndicators(int aCol, int aRow, TCellIndicator value);
    bool WindowBtn(int aCol, int aRow) const;
    void SetWindowBtn(int aCol, int aRow, bool value);
    bool ShowDecimal(int aCol, int aRow) const;
    void SetShowDecimal(int aCol, int aRow, bool value);
    // The stored colour (still read after clNone or clDefault took it off the cell); the
    // grid's Color without cell data.
    vcl::TColor Colors(int aCol, int aRow) const;
    void SetColors(int aCol, int aRow, vcl::TColor value);
    QString CellFormat(int aCol, int aRow) const;
    void SetCellFormat(int aCol, int aRow, const QString &value);
    // The cell's data when its row and column exist.
    TZELCellData *CellData(int aCol, int aRow) const;

    // --- rows
    TZELRow *AddRow(TZELRow *aParent = nullptr);
    TZELRow *AddRow(TGridRowValues aValues) { return AddRow(nullptr, aValues); }
    TZELRow *AddRow(TZELRow *aParent, TGridRowValues aValues);
    TZELRow *InsRow(TZELRow *aPos, TNodeInsertMode aInsertMode);
    TZELRow *InsRow(int aIndexPos, TNodeInsertMode aInsertMode);
    void HideRow(int aRow);
    void Clear() override;

    // --- columns (indices outside the columns are skipped)
    void HideColumn(int aCol) { ShowColumn(aCol, false); }
    void UnHideColumn(int aCol) { ShowColumn(aCol, true); }
    void ShowColumn(int aCol, bool state);
    void HideColumns(int aFromCol, int aToCol) { ShowColumns(aFromCol, aToCol, false); }
    void UnHideColumns(int aFromCol, int aToCol) { ShowColumns(aFromCol, aToCol, true); }
    void ShowColumns(int aFromCol, int aToCol, bool state);
    void UnHideColumnsAll();

    // --- positions and tests
    bool MouseToCell(int x, int y, int &aCol, int &aRow);
    vcl::TRect CellRect(int aCol, int aRow) const;
    bool IsValidCellPos(int x, int y) const;
    // Raises the list's range error for a row outside the grid.
    bool CellIsEmpty(int aCol, int aRow) const;
    bool CurrentEditable() const;

    // --- comments (nothing for a cell without cell data; nothing repaints)
    void SetComment(int aCol, int aRow, const QString &value, TCellIndicator indicator);
    void AddComment(int aCol, int aRow, const QString &comment) { SetComment(aCol, aRow, comment, TCellIndicator::ciComment); }
    // The indicator of the colour: 255 error, 42495 warning, 7031808, 4210687 and 4502407
    // the three comments, 16711680 modified, 32896 validated; none for another colour.
    void AddColorComment(int aCol, int aRow, const QString &comment, vcl::TColor color);
    static TCellIndicator ColorIndicator(vcl::TColor color);
    QString GetComment(int aCol, int aRow) const;
    bool IsComment(int aCol, int aRow, QString &comment) const;
    bool IsAllComment(int aCol, int aRow, QString &comment) const;
    void RemoveComment(int aCol, int aRow) { SetComment(aCol, aRow, QString(), TCellIndicator::ciNone); }
    void RemoveAllComments();

    // --- indicators, hints, notifications
    // The stored indicator (none without cell data) and clDefault, offered to OnCellIndicator.
    virtual TCellIndicator GetCellIndicator(int aCol, int aRow, vcl::TColor &clr);
    virtual void DoCellsChanged(const vcl::TRect &aRect);
    void DoCellHint(int aCol, int aRow, TRichContent &content) override;
    void RowUpdated(int oldRow, int newRow) override;
    void DoItemDblClick(TNodeItem *item) override;
    void SetFooterColor(vcl::TColor v) override;
    void SetFooterHeight(int v) override;

    // --- events
    TCellPaintOverEvent OnCellPaintOver;
    TCellDefaultEvent OnCellBeginEdit;
    TCellCanEditEvent OnCellCanEdit;
    TCellDefaultEvent OnCellChange;
    TCellEditEvent OnCellEdit;
    TCellDefaultEvent OnCellEdited;
    TCellDefaultEvent OnCellEndEdit;
    TCellsChangedEvent OnCellsChanged;
    TCellDefaultEvent OnCellClick;
    TCellLinkEvent OnCellWinBtn;
    TCellDefaultEvent OnCellDblClick;
    TCellPlaceHolderEvent OnCellPlaceHolder;
    TCellEllipsClickEvent OnCellEllipsis;
    TCellValidateEvent OnCellValidate;
    TCellCheckClickEvent OnCheckBoxClick;
    TCellIndicatorEvent OnCellIndicator;
    TRowChangedEvent OnRowClick;
    TRowUpdateEvent OnRowUpdate;
    TZELColumnEvent OnHeaderClick;
    TZELColumnEvent OnFooterClick;
    // Kept for the forms that assign it; the grid never raises it.
    TAfficherLigneCategorieParDefautEvent OnAfficherLigneCategorieParDefaut;

    // -- editing --
    // In-place editing of the current cell, its keys and the tab-separated clipboard.
    using TNodeTree::BeginEdit;
    // False for no column or when the column (or OnCellCanEdit) refuses the edit.
    bool BeginEdit(int aCol, int aRow, std::uint16_t aID, TAtomEditOption aOpt, int *aCaretX) override;
    // The edit's text (and identifier) from the cell's typed value, after OnCellEdit.
    void DoFormatEdit(TAtomEdit *edit, TZELColumn *aCol, TNodeItem *aRow) override;
    void DoEditChange(TNodeItem *item, TAtomEdit *edit) override;
    void DoEditChanged(TNodeItem *item, TAtomEdit *edit) override;
    void DoEditEnd(TNodeItem *item, TAtomEdit *edit) override;
    // Under an open editor the current cell is rebuilt when the edit ends: rebuilding it
    // now would free the atom being edited.
    void FormatCellContent() override;
    // OnCellEdited, never nested.
    virtual void DoCellEdited();
    // A press on an editable Boolean cell toggles it.
    void CellClicked(int aCol, int aRow) override;
    // Tab: the next (aBackward: previous) visible cell, rows following at the ends of a row;
    // while editing, the next editable one, where the edit goes on. Whether the cell moved.
    bool MoveRow(int &aRow, bool aBackward, bool aWrap = false) override;
    bool DoKeyInsert() override;
    bool DoKeyDelete() override;
    // The rows of the range as tab-separated lines, each ended by CR LF.
    bool CopyWithHeaders(bool aWithHeaders);
    bool CopyToClipboard() override;
    bool CutToClipboard() override;
    bool PasteFromClipboard() override;
    // A cell's text as the clipboard gets it: numbers with a decimal point, passwords masked.
    QString CellClipboardText(int aCol, const TZELRow &row) const;
    // The field as written between tabs: quoted, quotes doubled, when it holds a tab, a line
    // break or a quote.
    static QString QuoteClipboardField(const QString &field);
    // Tab-separated text back into lines of fields. Lines break at CR LF, CR or LF outside
    // quotes; a field opened by a quote runs to its closing quote ("" inside is one quote,
    // what follows the closing quote up to the next tab is dropped); a quote that is never
    // closed is an ordinary character. Empty lines are skipped.
    static std::vector<QStringList> ParseClipboardText(const QString &text);

protected:
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MoveCellLeft(vcl::WORD &key, vcl::TShiftState shift) override;
    void MoveCellRight(vcl::WORD &key, vcl::TShiftState shift) override;
    void MoveCellUp(vcl::WORD &key, vcl::TShiftState shift) override;
    void MoveCellDown(vcl::WORD &key, vcl::TShiftState shift) override;

private:
    void UMCellSaveEdit(const TGridCoords &c);
    void UMEllipsisClick(const TGridCoords &c);
    // The editor is open on the current cell's atom.
    bool EditsCurrentCell() const;
    void MoveCellSideways(bool left);
    void MoveCellVertically(vcl::WORD key, bool up);
    // The rows copy and cut take, clamped to the grid; false when there are none.
    bool ClipboardRange(int &first, int &last) const;
    // The current cell changed under its open editor: rebuilt when the edit ends.
    bool fRebuildAfterEdit = false;

public:

    // -- painting -- (Didar.ZELGrid.Paint.cpp)
public:
    // The footer band lies in the client area: its frame part becomes a client repaint.
    bool InvalidateFrameParts(int mask) override;
    // A cell's indicator triangle in its top right corner (top left with leftCorner);
    // clDefault takes the indicator's own colour.
    void PaintIndicator(const vcl::TRect &rect, TCellIndicator indicator, vcl::TColor colour, bool leftCorner);
    // What a column's footer cell shows by its FooterType, FooterFormat and DataType, in
    // the grid's CustomSettings.
    QString FooterCellText(const TZELColumn &column);
    // The header band in client coordinates, as the last header paint placed it.
    const vcl::TRect &HeaderRect() const { return fHeaderRect; }

protected:
    void Paint() override;
    void PaintHeader(vcl::TDC &dc, const vcl::TRect &rect) override;
    void PaintFooter(vcl::TDC &dc, const vcl::TRect &rect) override;
    void PaintGutter(vcl::TDC &dc, const vcl::TRect &rect) override;
    void PaintItem(TNodeItem *item) override;
    void PaintItemPadding(TNodeItem *item, const vcl::TRect &rect, int flags) override;
    // The cells firstCol..lastCol of a grid row inside one band of it.
    virtual void PaintCells(TNodeItem *item, const vcl::TRect &band, int firstCol, int lastCol);
    // At design time with DesignProperties: an overlay listing the layout properties.
    virtual void PaintDesignProperties();

private:
    void PaintHeaderDesign(TGPBitmap &surface, const TZELColumn &column, const vcl::TRect &cell);
    // The main column's band of folders, level indent and check box, with its lines.
    void PaintFolderBand(TNodeItem *item, const vcl::TRect &cell, bool withLines);
    std::unique_ptr<TCellContent> fScratch;
    vcl::TRect fHeaderRect;
    // The row's font look, from PaintItem to its cells.
    bool fRowBold = false;
    vcl::TColor fRowTextColor = vcl::clDefault;

public:

    // -- sorting -- header clicks, sorting, auto-fit, footer totals (Didar.ZELGrid.Sort.cpp)
public:
    // The comparer of header-click sorts: by the type of SortCol's column (text without
    // regard to case, integers, rates and other numbers as floats), negated for soDesc;
    // 0 for a column of another type.
    int CompareRows(TNodeItem *a, TNodeItem *b);
    // Sorts by SortCol and SortOrder each group of sibling rows between category rows;
    // rows that compare equal keep their order, and a column whose type is not compared
    // leaves every row in place.
    void SortRows();
    // The keys of a running sort follow the rows that change places.
    bool ExchangeRows(int index1, int index2) override;
    // Message 1825: the column's click events, the all-rows check box, the header
    // repaint, then the sort.
    void UMHeaderClick(int col);
    // Message 1941: columns that fit their content grow to it.
    void UMAutoFitColumns();
    // Message 1686: a column's footer counted again from every row.
    void UMFooterRecalc(int col);
    // Message 1687: a column's footer cell repainted (every footer cell for another index).
    void UMFooterRefresh(int col);
private:
    enum TSortKind : std::uint8_t { skNone, skText, skInteger, skFloat };
    struct TRowSortKey {
        QString text;
        double number = 0;
        int order = 0;
    };
    static TSortKind SortKindOf(TAtomDataType type);
    TRowSortKey SortKey(const TNodeItem *item, int col, TSortKind kind) const;
    static int CompareKeys(const TRowSortKey &a, const TRowSortKey &b, TSortKind kind);
    void SortRange(int start, int end, int col, TSortKind kind);
    void ToggleAllRows(int col, bool target);
    // The width a rectangle needs for the content to lay out `width` pixels wide.
    static int ContentRoom(TRichContent &content, vcl::TCanvas &canvas, int width, int height);
    // The keys of the rows start.. while that range is sorted, by display index.
    struct TSortRun {
        bool active = false;
        int start = 0;
        TSortKind kind = skNone;
        std::vector<TRowSortKey> keys;
    } fSortRun;

private:
    void UMCellClick(const TGridCoords &c);
    void UMCellChanged(int col, int row);
    void UMFooterClick(int col);
    bool RowInRange(int aRow) const { return aRow >= 0 && aRow < RowCount(); }
    // The room the main column's cell gives its folder, level indent and check box before
    // the text, as rows paint it and auto-fit measures it.
    int FolderBandWidth(const TNodeItem *item) const;
    TZELRow *RowAt(int aRow) const;
    static std::unique_ptr<TZELRow> NewRow();

    bool fModified = false;
    TZELGridOptions fOptions;
};

// Lets form files create grids and set their published properties; idempotent.
void RegisterZELGridClasses();
