#pragma once
// The component pack's string grid and column grid as controls of our layer: the model of
// AdvGridModel.h painted on the control's canvas (only the rows in view), with looks,
// bands, check boxes, cell buttons, comments' corner marks, highlighting, the floating
// footer, the current cell and the selection; mouse and keyboard navigation, multi-row
// selection, the in-place editor (an edit, or a combo box for combo columns) and the
// clipboard paste.
//
// The descendants' hooks are the virtual operations below (cell drawing, button drawing,
// cell colour, border and cursor, editor query, selection and row changes, button click,
// combo drop-down, first-row selection, add-row-on-paste, row moved).
#include "platform/tms/AdvGridModel.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

namespace tms {

using vcl::TCanvas;
using vcl::TShiftState;

enum TGridOption : std::uint32_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)

enum TGridLook : std::uint8_t {
    glStandard, glSoft, glClassic, glTMS, glXP, glListView, glVista, glWin7, glOffice2007, glCustom,
};

enum TGridDrawStateFlag : std::uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4, gdHot = 8 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// How check boxes, radio buttons and nodes are drawn: the classic boxes, or the glyphs.
enum TGridControlStyle : std::uint8_t { csClassic, csGlyph };

// The state of a cell button when drawn: 0 normal, 1 hot, 2 pressed, 3 disabled.
enum TCellButtonState : std::uint8_t { cbsNormal, cbsHot, cbsDown, cbsDisabled };

struct TGridBands {
    bool Active = false;
    TColor PrimaryColor = vcl::clInfoBk;
    TColor SecondaryColor = vcl::clWindow;
};

struct TControlLook {
    TGridControlStyle ControlStyle = csClassic;
    int CheckSize = 13;
    int RadioSize = 13;
    // Used when ControlStyle is csGlyph and they are not empty.
    vcl::TBitmap CheckedGlyph, UnCheckedGlyph, RadioOnGlyph, RadioOffGlyph, NodeOpenGlyph, NodeClosedGlyph;
    TColor NodeColor = vcl::clGray;
    TColor ComboButtonColor = vcl::clBtnFace;
    TColor ComboButtonTextColor = vcl::clBtnText;
    TColor ComboBorderColor = vcl::clGray;
};

// Colours and looks; change them, then call Invalidate.
struct TGridAppearance {
    TColor FixedColor = vcl::clBtnFace;
    vcl::TFont FixedFont;
    TColor GridLineColor = vcl::clSilver;
    TColor FixedGridLineColor = vcl::clGray;
    TColor SelectionColor = vcl::clHighlight;
    TColor SelectionTextColor = vcl::clHighlightText;
    bool ShowSelection = true;
    TColor ActiveCellColor = vcl::clHighlight;
    TColor ActiveCellFontColor = vcl::clHighlightText;
    bool ActiveCellShow = false;
    bool SelectionRectangle = false;
    TColor SelectionRectangleColor = vcl::clHighlight;
    bool ShowFocusRect = true;
    TColor CommentColor = vcl::clRed; // the corner mark of a cell with a comment
    TColor DisabledFontColor = vcl::clGrayText;
    TColor HighlightColor = vcl::clHighlight;
    TColor HighlightTextColor = vcl::clHighlightText;
    bool VerticalCenter = true;
    bool ShowLongHints = false;
    TGridBands Bands;
    TControlLook ControlLook;
};

class TAdvStringGrid;
using TGridNotifyEvent = std::function<void(TAdvStringGrid *sender)>;
using TCellEvent = std::function<void(TAdvStringGrid *sender, int col, int row)>;
using TCellsChangedEvent = std::function<void(TAdvStringGrid *sender, TRect range)>;
using TRowChangedEvent = std::function<void(TAdvStringGrid *sender, int oldRow, int newRow)>;
using TCanEditCellEvent = std::function<void(TAdvStringGrid *sender, int col, int row, bool &canEdit)>;
using TCellValidateEvent = std::function<void(TAdvStringGrid *sender, int col, int row, QString &value, bool &valid)>;
using TGetEditorTypeEvent = std::function<void(TAdvStringGrid *sender, int col, int row, TEditorType &editor)>;
using TCheckBoxClickEvent = std::function<void(TAdvStringGrid *sender, int col, int row, bool state)>;
using TRowMovedEvent = std::function<void(TAdvStringGrid *sender, int fromRow, int toRow)>;
// The hint of the cell under the mouse; the handler may change it (empty: no hint).
using TGridHintEvent = std::function<void(TAdvStringGrid *sender, int col, int row, QString &hint)>;

// One column may take the width that the others leave (when it is shown).
struct TColumnSize {
    bool Stretch = false;
    // -1: the last column.
    int StretchColumn = -1;
};

class TAdvStringGrid : public vcl::TCustomControl, public TGridModel {
public:
    explicit TAdvStringGrid(rtl::TComponent *owner = nullptr);
    ~TAdvStringGrid() override;

    TGridOptions Options() const { return fOptions; }
    void SetOptions(TGridOptions options);
    TScrollStyle ScrollBars() const { return fScrollBars; }
    void SetScrollBars(TScrollStyle style);
    TGridLook Look() const { return fLook; }
    // Sets the look's colours into Appearance (glCustom keeps them) and repaints.
    virtual void SetLook(TGridLook look);
    TGridAppearance &Appearance() { return fAppearance; }
    const TGridAppearance &Appearance() const { return fAppearance; }
    // Disjunct multi-row selection: Ctrl+click adds or removes a row, Shift+click a range.
    bool DisjunctRowSelect() const { return fDisjunctRowSelect; }
    void SetDisjunctRowSelect(bool v) { fDisjunctRowSelect = v; }
    // A paste below the last row adds rows (DoAddRowOnPaste for each).
    bool AllowClipboardRowGrow() const { return fAllowClipboardRowGrow; }
    void SetAllowClipboardRowGrow(bool v) { fAllowClipboardRowGrow = v; }
    // Fixed rows stay shown even when the grid is scrolled horizontally (always true here;
    // kept for the callers that copy it).
    bool AlwaysShowFixedRow() const { return fAlwaysShowFixedRow; }
    void SetAlwaysShowFixedRow(bool v) { fAlwaysShowFixedRow = v; }
    const TColumnSize &ColumnSize() const { return fColumnSize; }
    // Applies at once, and again whenever the grid's width or columns change.
    void SetColumnSize(const TColumnSize &size);

    // --- view
    int TopRow() const { return fTopRow; }
    void SetTopRow(int row);
    int LeftCol() const { return fLeftCol; }
    void SetLeftCol(int col);
    // Non-fixed rows that show whole at the current top row (at least 1).
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The client rectangle of a cell (a merged cell's whole area); empty when not in view.
    TRect CellRect(int col, int row) const;
    // The cell under a client point; false outside every cell.
    bool MouseToCell(int x, int y, int &col, int &row) const;
    // Scrolls so that the cell shows.
    void ScrollInView(int col, int row);
    bool FocusCell(int col, int row) override;
    // FocusCell, scrolled into view, with the row-changed notification.
    void GotoCell(int col, int row);
    // How many cells the last paint drew (for tests of the visible-rows painting).
    int PaintedCellCount() const { return fPaintedCells; }
    // Repaints one row.
    void InvalidateRow(int row);
    void InvalidateCell(int col, int row);
    // Paints the grid into `canvas` (whose origin is the client's corner).
    void PaintGrid(TCanvas &canvas, const TRect &clip);

    // --- editing
    // The editor type of a cell: the column's, passed through GetCellEditor.
    TEditorType EditorTypeOf(int col, int row);
    bool IsEditableCell(int col, int row);
    bool EditMode() const { return fEditor != nullptr && fEditorVisible; }
    void ShowInplaceEdit();
    // Commits the editor's text (when it changed: Modified and OnCellsChanged).
    void HideInplaceEdit();
    // Leaves the editor without keeping its text.
    void CancelInplaceEdit();
    // The edit of the in-place editor while it shows (null otherwise).
    vcl::TEdit *InplaceEditor() const;
    vcl::TComboBox *ComboEditor() const;
    // Pastes tab- and line-separated text at the current cell; true when any cell changed.
    bool PasteText(const QString &text);
    // PasteText of the clipboard's text.
    bool PasteFromClipboard();
    void CopyToClipboard();

    // --- events
    TCellsChangedEvent OnCellsChanged;
    TRowChangedEvent OnRowChanged;
    TGridNotifyEvent OnSelectionChanged;
    TCellEvent OnButtonClick;
    TCellEvent OnEditCellDone;
    TCellEvent OnComboDropDown;
    TCanEditCellEvent OnCanEditCell;
    TCellValidateEvent OnCellValidate;
    TGetEditorTypeEvent OnGetEditorType;
    TCheckBoxClickEvent OnCheckBoxClick;
    TRowMovedEvent OnRowMoved;
    TCellEvent OnAddRowOnPaste;
    TGridHintEvent OnGridHint;

    void Dispatch(vcl::TMessage &message) override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Loaded() override;
    // The row-changed notification (OnRowChanged); descendants run it after row changes.
    virtual void RowChanged(int oldRow, int newRow);
    // The cells-changed notification (OnCellsChanged).
    void CellsChanged(const TRect &range);
    // MoveRow with the row-moved reaction, when goRowMoving is on.
    bool MoveRowChecked(int from, int to);

protected:
    // --- hooks for descendants
    // Paints one cell (the whole area of a merged one) in `rect`.
    virtual void DrawCell(TCanvas &canvas, int col, int row, TRect rect, TGridDrawState state);
    // Paints a cell's button.
    virtual void DrawCellButton(TCanvas &canvas, int col, int row, TRect rect, const QString &caption,
                                TCellButtonState state);
    // The brush and font a cell is painted with; the default takes the cell, column and
    // look colours.
    virtual void GetCellColor(int col, int row, TGridDrawState state, vcl::TBrush &brush, vcl::TFont &font);
    // The borders a cell draws besides the grid lines.
    virtual void GetCellBorder(int col, int row, vcl::TPen &pen, TCellBorders &borders);
    virtual vcl::TCursor GetCellCursor(int col, int row, TPoint p);
    // The editor a cell uses; the default asks OnGetEditorType.
    virtual void GetCellEditor(int col, int row, TEditorType &editor);
    virtual void SelectionChanged();
    virtual void DoButtonClick(int col, int row);
    virtual void ComboDropDown(int col, int row);
    // The grid put the cursor on its first row (rows came after an empty grid, or the
    // form loaded): the first data row becomes current.
    virtual void SelectFirstRow();
    // A paste added `row` at the end.
    virtual void DoAddRowOnPaste(int row);
    // A row was moved by the user or MoveRowChecked.
    virtual void RowMoved(int fromRow, int toRow);
    // The button rectangle of a cell's button inside `cellRect`.
    TRect ButtonRect(int col, int row, const TRect &cellRect) const;
    TRect CheckBoxRect(const TRect &cellRect) const;

    void Paint() override;
    void KeyDown(vcl::WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MouseDown(vcl::TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;
    void CreateWnd() override;

    void Changed(const TGridChange &change) override;
    void CurrentCellChanged(int oldCol, int oldRow) override;
    void SelectionChangedNotify() override { SelectionChanged(); }

private:
    class TInplaceEdit;
    class TInplaceCombo;
    friend class TInplaceEdit;
    friend class TInplaceCombo;
    int RowTop(int row) const;   // client y of a row in view
    int ColLeft(int col) const;  // client x of a column in view
    int FixedHeight() const;
    int FixedWidth() const;
    int FooterHeight() const;    // fixed footers drawn at the bottom
    void UpdateScrollBars();
    void StretchColumnToFit();
    void ClampTop();
    void MoveCurrent(int col, int row, TShiftState shift);
    int NextVisibleRow(int row, int step) const;
    int NextVisibleCol(int col, int step) const;
    void PaintCell(TCanvas &canvas, int col, int row, const TRect &rect);
    void DrawCheck(TCanvas &canvas, const TRect &box, bool state);
    void DrawHighlightedText(TCanvas &canvas, const TRect &rect, const QString &text, vcl::TAlignment alignment);
    void PlaceEditor();
    bool EditorAccepts(TEditorType type, QChar key, const QString &current) const;

    TGridOptions fOptions = TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    TScrollStyle fScrollBars = ssBoth;
    TGridLook fLook = glClassic;
    TGridAppearance fAppearance;
    bool fDisjunctRowSelect = false;
    bool fAllowClipboardRowGrow = false;
    bool fAlwaysShowFixedRow = false;
    TColumnSize fColumnSize;
    bool fStretching = false;
    int fTopRow = 1;
    int fLeftCol = 1;
    int fPaintedCells = 0;
    int fAnchorRow = -1;
    int fWheelRest = 0;
    TPoint fHotButton{-1, -1};
    TPoint fDownButton{-1, -1};
    vcl::TControl *fEditor = nullptr; // TInplaceEdit or TInplaceCombo
    bool fEditorVisible = false;
    int fEditCol = -1, fEditRow = -1;
    bool fInEditorChange = false;
};

// The column grid: the string grid whose columns carry editors, check texts, fonts,
// borders and bands (Column(i) of the model, reached here as Columns(i)).
class TAdvColumnGrid : public TAdvStringGrid {
public:
    explicit TAdvColumnGrid(rtl::TComponent *owner = nullptr);
    TGridColumnItem &Columns(int col) { return Column(col); }
    const TGridColumnItem &Columns(int col) const { return Column(col); }
};

} // namespace tms

Q_DECLARE_OPERATORS_FOR_FLAGS(tms::TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(tms::TGridDrawState)
