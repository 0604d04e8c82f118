#pragma once
// The data of the component pack's column grid, without any window: cells (text, object,
// properties, comment, check box, button), merged cells, hidden rows and columns, fixed
// rows and columns at the top and left, fixed footer rows at the bottom, the floating
// footer and its calculation, multi-row selection and the current cell, search and
// highlighting, begin/end update and the modified flag.
//
// Every index is a real index (fixed and hidden rows and columns counted), 0-based. An
// index outside the grid is refused: a reader gets an empty value, a writer changes
// nothing and answers false. Rows are 32-bit throughout.
//
// A cell object is held with an explicit ownership: an owned object is deleted with its
// cell (row removed, count lowered, object replaced or released, grid destroyed); a
// borrowed one (a pointer into the caller's own table) is only forgotten.
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/StdCtrls.h" // TAlignment

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace tms {

using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

// The in-place editor a column (or, through the editor query, a cell) uses.
enum TEditorType : std::uint8_t {
    edNormal,
    edRichEdit,
    edCapital,    // each word starts upper case
    edMixedCase,  // the first letter upper case
    edLowerCase,
    edUpperCase,
    edNumeric,         // digits and a leading sign
    edPositiveNumeric, // digits only
    edFloat,           // digits, sign and one decimal separator
    edPositiveFloat,   // digits and one decimal separator
    edEditBtn,
    edNumericEditBtn,
    edFloatEditBtn,
    edDataCheckBox, // the text is CheckTrue or CheckFalse, shown as a check box
    edComboEdit,
    edComboList,
    edNone, // not editable
};

// What a cell holds besides its text; ctEmpty is the "no special content" test.
enum TCellType : std::uint8_t { ctEmpty, ctCheckBox, ctDataCheckBox, ctButton };

enum TCellBorder : std::uint8_t { cbLeft = 1, cbTop = 2, cbRight = 4, cbBottom = 8 };
Q_DECLARE_FLAGS(TCellBorders, TCellBorder)

// How a button sits in its cell.
enum class TButtonHAlign : std::uint8_t { Left, Center, Right, Full };
enum class TButtonVAlign : std::uint8_t { Top, Center, Bottom, Full };

// What the floating footer shows for a column.
enum TFloatCalc : std::uint8_t { acNONE, acSUM, acAVG, acCOUNT, acMIN, acMAX, acCUSTOM };

// Search options.
enum TFindParam : std::uint16_t {
    fnMatchCase = 1u << 0,
    fnMatchFull = 1u << 1,  // the whole cell text
    fnMatchStart = 1u << 2, // the cell text starts with it
    fnDirectionLeftRight = 1u << 3, // row by row (else column by column)
    fnBackward = 1u << 4,
    fnIncludeFixed = 1u << 5,
    fnIncludeHiddenColumns = 1u << 6,
    fnIncludeHiddenRows = 1u << 7,
    fnAutoGoto = 1u << 8,      // the found cell becomes current (the view scrolls to it)
    fnIgnoreHTMLTags = 1u << 9, // <...> in a cell text does not count
    fnIgnoreAccents = 1u << 10, // é matches e
    fnFindInCurrentRow = 1u << 11,
    fnFindInCurrentCol = 1u << 12,
};
Q_DECLARE_FLAGS(TFindParams, TFindParam)

// An object attached to a cell. Move-only; the type it was made with is kept so that
// As<T>() never reinterprets a foreign pointer.
class TCellObject {
public:
    TCellObject() = default;
    ~TCellObject() { Reset(); }
    TCellObject(TCellObject &&other) noexcept { *this = std::move(other); }
    TCellObject &operator=(TCellObject &&other) noexcept;
    TCellObject(const TCellObject &) = delete;
    TCellObject &operator=(const TCellObject &) = delete;

    // The grid deletes it with its cell.
    template <class T> static TCellObject Owned(std::unique_ptr<T> object)
    {
        TCellObject o;
        o.fPtr = object.release();
        o.fType = &typeid(T);
        o.fDelete = [](void *p) { delete static_cast<T *>(p); };
        return o;
    }
    // The caller keeps it alive for as long as the cell holds it; the grid never frees it.
    template <class T> static TCellObject Borrowed(T *object)
    {
        TCellObject o;
        o.fPtr = const_cast<std::remove_const_t<T> *>(object);
        o.fType = object ? &typeid(T) : nullptr;
        return o;
    }

    explicit operator bool() const { return fPtr != nullptr; }
    void *Get() const { return fPtr; }
    bool Owns() const { return fDelete != nullptr; }
    const std::type_info *Type() const { return fType; }
    // The object when it was attached as a T, else null.
    template <class T> T *As() const { return fType && *fType == typeid(T) ? static_cast<T *>(fPtr) : nullptr; }
    // Deletes an owned object, forgets a borrowed one.
    void Reset();

private:
    void *fPtr = nullptr;
    const std::type_info *fType = nullptr;
    void (*fDelete)(void *) = nullptr;
};

// Per-cell overrides; clNone leaves the column's or the grid's value.
struct TCellProperties {
    TColor FontColor = vcl::clNone;
    TColor BrushColor = vcl::clNone;
    vcl::TFontStyles FontStyle;
    bool ReadOnly = false;
    friend bool operator==(const TCellProperties &, const TCellProperties &) = default;
};

struct TCellComment {
    QString Text;
    TColor Color = vcl::clInfoBk;     // the comment window's background
    TColor FontColor = vcl::clInfoText;
    friend bool operator==(const TCellComment &, const TCellComment &) = default;
};

struct TCellButton {
    int Width = 0, Height = 0;
    QString Caption;
    TButtonHAlign HAlign = TButtonHAlign::Right;
    TButtonVAlign VAlign = TButtonVAlign::Center;
    bool Enabled = true;
};

// A column: editor, check texts, fonts, borders, bands, mask, header, footer calculation.
class TGridColumnItem {
public:
    TGridColumnItem();
    TGridColumnItem(const TGridColumnItem &other) { Assign(other); }
    TGridColumnItem &operator=(const TGridColumnItem &other)
    {
        Assign(other);
        return *this;
    }
    void Assign(const TGridColumnItem &other);

    int Width = 64;
    TEditorType EditorType = edNormal;
    bool ReadOnly = false;
    QString CheckTrue = QStringLiteral("Y");
    QString CheckFalse = QStringLiteral("N");
    QString EditMask;
    QString Header;
    QStringList ComboItems;
    vcl::TFont Font;
    vcl::TFont HeaderFont;
    bool UseFont = false; // Font takes the place of the grid's font
    TColor Color = vcl::clNone;
    TCellBorders Borders;
    TColor BorderColor = vcl::clSilver;
    int BorderWidth = 1;
    bool ShowBands = true;
    vcl::TAlignment Alignment = vcl::taLeftJustify;
    TFloatCalc ColumnCalc = acNONE;
};

struct TFloatingFooter {
    bool Visible = false;
    bool CalculateHiddenRows = true;
    // Off while rows change in bulk; nothing is recalculated until it is on again.
    bool CalculationEnabled = true;
    TColor Color = vcl::clBtnFace;
    TColor BorderColor = vcl::clGray;
};

// The search bar's texts and visibility (the bar itself belongs to the view).
struct TSearchFooter {
    bool Visible = false;
    QString FindNextCaption = QStringLiteral("Find next");
    QString FindPrevCaption = QStringLiteral("Find previous");
    QString HighLightCaption = QStringLiteral("Highlight");
    QString MatchCaseCaption = QStringLiteral("Match case");
    QString HintClose = QStringLiteral("Close");
    QString HintFindNext = QStringLiteral("Find next occurrence");
    QString HintFindPrev = QStringLiteral("Find previous occurrence");
    QString HintHighlight = QStringLiteral("Highlight occurrences");
    vcl::TFont Font;
    TColor Color = vcl::clWhite;
};

struct TFilterDropDown {
    QString CheckedText = QStringLiteral("Checked");
    QString UnCheckedText = QStringLiteral("Unchecked");
    QString AllText = QStringLiteral("(All)");
};

// A rectangle of cells, both corners included.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TGridRect &, const TGridRect &) = default;
};

// What changed, for the view: a range of rows (Last -1: to the end), or everything.
struct TGridChange {
    int FirstRow = 0;
    int LastRow = -1;
    bool Layout = false; // counts, sizes, hidden or merged cells changed
};

class TGridModel {
public:
    TGridModel();
    virtual ~TGridModel();
    TGridModel(const TGridModel &) = delete;
    TGridModel &operator=(const TGridModel &) = delete;

    // --- dimensions. Lowering a count deletes the owned objects of what goes.
    int ColCount() const { return int(fColumns.size()); }
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedRows() const { return fFixedRows; }
    void SetFixedRows(int count);
    int FixedCols() const { return fFixedCols; }
    void SetFixedCols(int count);
    // Fixed rows at the bottom (a visible floating footer is one of them).
    int FixedFooters() const { return fFixedFooters; }
    void SetFixedFooters(int count);
    // The rows between the fixed rows and the fixed footers.
    int FirstDataRow() const { return fFixedRows; }
    int LastDataRow() const { return RowCount() - 1 - fFixedFooters; }
    int DataRowCount() const { return std::max(0, LastDataRow() - FirstDataRow() + 1); }
    bool IsDataRow(int row) const { return row >= FirstDataRow() && row <= LastDataRow(); }
    bool IsFixedCell(int col, int row) const;
    bool ValidCell(int col, int row) const { return col >= 0 && col < ColCount() && row >= 0 && row < RowCount(); }

    int DefaultRowHeight() const { return fDefaultRowHeight; }
    // Every row takes the new height.
    void SetDefaultRowHeight(int height);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultColWidth() const { return fDefaultColWidth; }
    // Every column takes the new width.
    void SetDefaultColWidth(int width);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    // --- rows. Inserted rows take the default height and no content.
    bool InsertRows(int row, int count);
    // Deletes the owned objects of the rows that go.
    bool RemoveRows(int row, int count);
    // The row at `from` goes to `to`, the rows between shift by one.
    bool MoveRow(int from, int to);
    // Empties texts, check states and comments; objects, properties and buttons stay.
    bool ClearRows(int row, int count);
    void ClearRect(int left, int top, int right, int bottom);
    void ClearNormalCells(); // every non-fixed cell

    // --- columns
    TGridColumnItem &Column(int col);
    const TGridColumnItem &Column(int col) const;
    bool InsertCols(int col, int count);
    bool RemoveCols(int col, int count);

    // --- cells
    QString Cells(int col, int row) const;
    bool SetCells(int col, int row, const QString &text);
    // Ints and floats as the cells show them (floats in the float format).
    int Ints(int col, int row) const;
    bool SetInts(int col, int row, int value);
    double Floats(int col, int row) const;
    QString FloatFormat() const { return fFloatFormat; }
    void SetFloatFormat(const QString &format) { fFloatFormat = format; }
    // The texts of a row, one per column.
    QStringList Rows(int row) const;
    bool SetRows(int row, const QStringList &texts);

    void *Objects(int col, int row) const;
    const TCellObject *CellObject(int col, int row) const;
    template <class T> T *ObjectAs(int col, int row) const
    {
        const TCellObject *o = CellObject(col, row);
        return o ? o->As<T>() : nullptr;
    }
    // Replaces the cell's object (an owned previous one is deleted).
    bool SetObjects(int col, int row, TCellObject object);
    // Deletes an owned object, forgets a borrowed one, and clears the link; true when the
    // cell had one.
    bool ReleaseObject(int col, int row);
    // Gives up the link without deleting anything; the caller takes an owned object back.
    TCellObject TakeObject(int col, int row);

    // Properties (per cell, clNone when unset).
    TCellProperties CellProperties(int col, int row) const;
    bool SetCellProperties(int col, int row, const TCellProperties &props);
    TColor FontColors(int col, int row) const { return CellProperties(col, row).FontColor; }
    bool SetFontColors(int col, int row, TColor color);
    TColor Colors(int col, int row) const { return CellProperties(col, row).BrushColor; }
    bool SetColors(int col, int row, TColor color);
    bool ReadOnly(int col, int row) const { return CellProperties(col, row).ReadOnly; }
    bool SetReadOnly(int col, int row, bool readOnly);

    bool HasComment(int col, int row) const;
    TCellComment Comment(int col, int row) const;
    QString Comments(int col, int row) const { return Comment(col, row).Text; }
    bool SetComment(int col, int row, const QString &text);
    bool SetComment(int col, int row, const TCellComment &comment);
    bool RemoveComment(int col, int row);

    // Check boxes: a cell's own box (state kept with the cell) or, in a data check box
    // column, the text compared with CheckTrue.
    bool AddCheckBox(int col, int row, bool state, bool data = false);
    bool RemoveCheckBox(int col, int row);
    bool HasCheckBox(int col, int row) const;
    bool GetCheckBoxState(int col, int row, bool &state) const;
    bool SetCheckBoxState(int col, int row, bool state);
    bool ToggleCheckBox(int col, int row);

    bool AddButton(int col, int row, const TCellButton &button);
    bool RemoveButton(int col, int row);
    bool HasButton(int col, int row) const;
    std::optional<TCellButton> CellButton(int col, int row) const;

    TCellType CellTypes(int col, int row) const;

    // --- merged cells. The base cell holds the content; the others are covered.
    // Refused when the span leaves the grid or overlaps another merge.
    bool MergeCells(int col, int row, int spanX, int spanY);
    bool SplitCells(int col, int row);
    bool IsMergedCell(int col, int row) const;
    // The base cell of a covered cell (the cell itself when not merged).
    TPoint BaseCell(int col, int row) const;
    // (1, 1) when not merged.
    TPoint CellSpan(int col, int row) const;

    // --- hidden rows and columns
    bool HideRow(int row);
    bool UnHideRow(int row);
    bool IsHiddenRow(int row) const;
    int NumHiddenRows() const;
    bool HideColumn(int col);
    bool UnHideColumn(int col);
    bool IsHiddenColumn(int col) const;
    int NumHiddenColumns() const;

    // --- selection and current cell
    int Col() const { return fCol; }
    int Row() const { return fRow; }
    // Makes the cell current and the selection that cell's row; false for a cell outside.
    virtual bool FocusCell(int col, int row);
    TGridRect Selection() const { return fSelection; }
    // A range of rows (and columns); the rows' selection flags follow it.
    bool SetSelection(const TGridRect &range);
    bool RowSelect(int row) const;
    // Adds or removes one row (disjunct selection).
    bool SetRowSelect(int row, bool selected);
    int SelectedRowCount() const;
    // The i-th selected row from the top, -1 outside.
    int SelectedRow(int index) const;
    void ClearRowSelect();
    // Rows row .. row+count-1 selected, the others not.
    bool SelectRows(int row, int count);

    // --- updates and the modified flag
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return fUpdateCount; }
    bool Modified() const { return fModified; }
    void SetModified(bool modified) { fModified = modified; }

    // --- floating footer
    TFloatingFooter &FloatingFooter() { return fFooter; }
    const TFloatingFooter &FloatingFooter() const { return fFooter; }
    // Shows or hides the footer row (the grid's last row, counted in FixedFooters).
    void SetFloatingFooterVisible(bool visible);
    // The footer row's text of a column from its ColumnCalc (acCUSTOM asks OnFloatFooterCalc).
    void CalcFooter(int col);
    void CalcAllFooters();
    int FooterRow() const { return fFooter.Visible ? RowCount() - 1 : -1; }
    std::function<void(TGridModel &grid, int col, QString &value)> OnFloatFooterCalc;

    // --- automatic numbering: 1, 2, 3 ... down the data rows
    void AutoNumberCol(int col);

    // --- search. Found cells are returned as (col, row); (-1, -1) when none.
    TPoint FindFirst(const QString &text, TFindParams params);
    // From the cell after the last one found (or after the current cell with fnAutoGoto).
    TPoint FindNext();
    // From the cell after `start` ((-1, -1): from the first cell).
    TPoint Find(TPoint start, const QString &text, TFindParams params);
    TFindParams FindParams() const { return fFindParams; }
    void SetFindParams(TFindParams params) { fFindParams = params; }
    QString FindText() const { return fFindText; }
    // Whether a cell text contains `text` under the params' case, accent and tag rules.
    static bool MatchText(const QString &cellText, const QString &text, TFindParams params);

    // Highlights every occurrence when painting; an empty text removes it.
    void HilightInGrid(const QString &text, bool caseSensitive);
    void UnHilightInGrid() { HilightInGrid(QString(), false); }
    QString HilightText() const { return fHilightText; }
    bool HilightCaseSensitive() const { return fHilightCase; }

    TSearchFooter &SearchFooter() { return fSearchFooter; }
    TFilterDropDown &FilterDropDown() { return fFilterDropDown; }

protected:
    // Something changed; the view repaints. Not called inside BeginUpdate/EndUpdate
    // (one Layout change comes at the end).
    virtual void Changed(const TGridChange &change) {}
    // The current cell moved (after the model's state changed).
    virtual void CurrentCellChanged(int oldCol, int oldRow) {}
    virtual void SelectionChangedNotify() {}
    void Notify(const TGridChange &change);

private:
    struct Cell;
    struct CellExtra;
    struct RowData;
    Cell *CellAt(int col, int row);
    const Cell *CellAt(int col, int row) const;
    CellExtra &Extra(int col, int row);
    void PruneExtra(Cell &cell);
    void ClampCurrent();
    double CellNumber(int col, int row, bool &ok) const;

    std::vector<TGridColumnItem> fColumns;
    std::vector<RowData> fRows;
    int fFixedRows = 1, fFixedCols = 1, fFixedFooters = 0;
    int fDefaultRowHeight = 22, fDefaultColWidth = 64;
    int fCol = 1, fRow = 1;
    TGridRect fSelection{1, 1, 1, 1};
    int fUpdateCount = 0;
    bool fPendingChange = false;
    bool fModified = false;
    QString fFloatFormat = QStringLiteral("%g");
    TFloatingFooter fFooter;
    TSearchFooter fSearchFooter;
    TFilterDropDown fFilterDropDown;
    QString fFindText;
    TFindParams fFindParams;
    TPoint fFindPos{-1, -1};
    QString fHilightText;
    bool fHilightCase = false;
    // Merged areas: base cell and span, few enough for a list.
    struct Merge {
        int col, row, spanX, spanY;
    };
    std::vector<Merge> fMerges;
    std::vector<char> fHiddenCols;
    const Merge *MergeAt(int col, int row) const;
};

} // namespace tms

Q_DECLARE_OPERATORS_FOR_FLAGS(tms::TCellBorders)
Q_DECLARE_OPERATORS_FOR_FLAGS(tms::TFindParams)
