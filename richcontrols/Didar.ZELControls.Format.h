#pragma once
// Cell content formatting of the node tree's grid cells: from a cell's value, its row's
// cell data and its column's settings to the rich content that paints, hints and edits
// the cell (which atom, which text in which number or date format, alignment, edit
// limits, drop-down, and the enabled, read-only and dimmed states).
//
// The tree owns the event: its FormatCellContent reads the value (TZELRow::GetCell), fills
// the parameters (InitCellParams, TCellParams of the item model), lets `OnCellData` change
// both behind a TCellDataGuard, then builds (BuildCellContent). FormatCell does the same
// with a hook in place of the event.
//
// Number texts use the settings given (the tree's CustomSettings), never the C locale.
// Nothing here raises for data: user formats go through rtl::Format and FormatFloat.
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.ZELControls.Nodes.h"

#include "platform/rtl/FormatSettings.h"

#include <functional>

// What the tree knows of the cell beyond its column and row.
struct TCellFormatContext {
    bool ControlEnabled = true;
    // The tree's Defaults.SingleLine.
    bool SingleLine = true;
    // The content built is the current cell's or the hovered cell's: only those keep a
    // dsDropDown button.
    bool CurrentOrHovered = false;
    // The control's font size in points.
    int FontSize = 9;
    // The tree's CustomSettings; null: the process's settings.
    const rtl::TFormatSettings *Settings = nullptr;
};

// The glyphs of a Boolean cell (icon font), and the colour it takes in place of the
// default font colour and ColorBrandGrey900.
constexpr QChar BoolGlyphChecked = QChar(59197);
constexpr QChar BoolGlyphUnchecked = QChar(59193);
constexpr vcl::TColor BoolGlyphColor = vcl::TColor(11705371);
// Shown once per character of a password cell.
constexpr QChar PasswordMaskChar = QChar(0x25CF);

// The parameters' initial values for the cell of `column` in `row`.
TCellParams InitCellParams(const TZELColumn &column, const TZELRow &row, bool controlEnabled);

// Rebuilds `content` for the value with the (possibly changed) parameters.
void BuildCellContent(TRichContent &content, const TZELColumn &column, const TZELRow &row, const TZELValue &value,
                      const TCellParams &params, const TCellFormatContext &context);

using TCellDataHook = std::function<void(TZELValue &value, TCellParams &params)>;

// The whole formatting: value, parameters, the hook (when set) and the build. Always true.
bool FormatCell(TRichContent &content, const TZELColumn &column, const TZELRow &row,
                       const TCellFormatContext &context, const TCellDataHook &cellData = {});

// The texts of the number and date cells, each as the cell shows it (empty for a zero
// hidden by ShowEmpty false).
QString FormatIntegerCell(const TZELValue &value, const TCellParams &params);
QString FormatFloatCell(TAtomDataType type, const TZELValue &value, const TCellParams &params,
                        const rtl::TFormatSettings &settings);
// A date below 1 shows only its separators («  /  /    »).
QString FormatDateCell(const TZELValue &value, const TCellParams &params, const rtl::TFormatSettings &settings);

// The re-entry guard of `OnCellData`: while the event of one cell runs, a formatting of
// that same cell does not raise it again (other cells do).
class TCellDataGuard {
public:
    static constexpr int None = -999999;
    // False when the cell's event is already running.
    bool CanRaise(int col, int row) const { return col != fCol || row != fRow; }

    class Scope {
    public:
        // A handler that formats another cell serves that cell in turn; the cell before it
        // is served again afterwards, so it too cannot recurse.
        Scope(TCellDataGuard &guard, int col, int row) : fGuard(guard), fCol(guard.fCol), fRow(guard.fRow)
        {
            fGuard.fCol = col;
            fGuard.fRow = row;
        }
        ~Scope()
        {
            fGuard.fCol = fCol;
            fGuard.fRow = fRow;
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        TCellDataGuard &fGuard;
        int fCol;
        int fRow;
    };

private:
    int fCol = None;
    int fRow = None;
};
