#pragma once
// The cell grid of the drop-down calendar: the 42 day cells of one month (7 columns of 6
// rows, a week a row) or the 12 months of one year (4 columns of 3 rows), numbered column
// by column. Its owner sets the columns, item height and item count and switches the mode;
// the grid draws the cells, follows the mouse and tells the owner what was picked
// (message 1817 in day mode, 2050 in month mode).
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"
#include "richcontrols/Didar.Classes.h"

#include <functional>

using TDTCalcBoldDayEvent = std::function<void(vcl::TControl *sender, rtl::TDateTime aDate, bool &accept)>;
using TDTDateTimeEvent = std::function<void(vcl::TControl *sender, rtl::TDateTime aDate)>;

enum : vcl::UINT {
    WM_CALENDAR_DAYPICKED = 1817,   // sent to the owner: a day cell was released on (WParam 0)
    WM_CALENDAR_ASKMODE = 2049,     // the owner answers 1 in day mode, 2 in month mode
    WM_CALENDAR_MONTHPICKED = 2050, // sent to the owner: a month was picked (WParam 1 = day mode next)
};

class TCalendarListBox : public vcl::TCustomControl {
public:
    // An owner given must be a windowed control: it becomes the parent.
    explicit TCalendarListBox(rtl::TComponent *owner = nullptr);

    vcl::TWinControl *Panel() const;

    TDTSelectorMode Mode() const { return fMode; }
    // The owner relays out and repaints.
    void SetMode(TDTSelectorMode value);
    rtl::TDateTime Datim() const { return fDatim; }
    // Moves the view when the month (day mode) or the year (month mode) changes; a hidden
    // grid only stores the date.
    void SetDatim(rtl::TDateTime value);
    TXStartOfWeek StartOfWeek() const { return fStartOfWeek; }
    void SetStartOfWeek(TXStartOfWeek value);

    int Columns() const { return fColumns; }
    void SetColumns(int value);
    int ItemHeight() const { return fItemHeight; }
    void SetItemHeight(int value);
    int ItemCount() const { return fItemCount; }
    // The owner's "empty items": the grid draws each one from its position.
    void SetItemCount(int value);
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int value);
    // The first row shown.
    int TopRow() const { return fTopRow; }
    void SetTopRow(int value);
    int MonthOffset() const { return fMonthOffset; }
    rtl::TDateTime MouseDate() const { return fMouseDate; }
    int BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(int value) { fBorderStyle = value; }

    // Rows of one column: the items divided among the columns.
    int RowCount() const;
    int ItemAtPos(vcl::TPoint p) const;
    vcl::TRect ItemRect(int index) const;

    // Day mode: the day cell's date and its code (the day; the negated day of the previous
    // month; 1000 + the day of the next month). Month mode: Datim moved to the cell's month
    // (its day clamped to that month's end) and the day of Datim.
    int GetCellDay(rtl::TDateTime &aDate, int aCol, int aRow) const;
    // The date of item `index` (column and row from the mode's layout).
    rtl::TDateTime ItemDate(int index) const;

    TDTCalcBoldDayEvent OnCalcBoldDay;
    TDTDateTimeEvent OnDateTimeChange;

    void Dispatch(vcl::TMessage &message) override;

protected:
    virtual void DoDateTimeChange(rtl::TDateTime value);
    virtual void DrawItem(int index, const vcl::TRect &rect, bool selected);
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    bool DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint mousePos) override;

private:
    // The month offset and the selected item for Datim.
    void Relayout();
    void PickAt(int x, int y);

    TDTSelectorMode fMode = smDay;
    rtl::TDateTime fDatim = 0;
    rtl::TDateTime fMouseDate = 0;
    int fMonthOffset = 0;
    TXStartOfWeek fStartOfWeek = sowDefault;
    int fColumns = 7;
    int fItemHeight = 20;
    int fItemCount = 0;
    int fItemIndex = -1;
    int fTopRow = 0;
    int fBorderStyle = 0;
};
