/*
 * Shows a calendar grid, either the days around one month or the twelve months of a year, and lets
 * the mouse pick a date from it. Items run down the columns; GetCellDay turns a column and row
 * into a date relative to fDatim. Relayout derives fMonthOffset and the selected index from
 * fDatim, for painting and picking to use. The index formulas assume six rows of days or three of
 * months, so columns and item count must fit the mode (42 in 7, 12 in 4) before a date is set.
 * Dragging moves only the selection and fMouseDate; fDatim changes on release.
 */
#include "richcontrols/Didar.Classes.CalendarListBox.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/WinApi.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole days are the integer part of a TDateTime, so flooring drops the time of day.
rtl::TDateTime DatePart(rtl::TDateTime value) { return std::floor(value); }

// The same day in another month of the same year, clamped to that month's last day (the
// 31st picked towards April gives the 30th).
rtl::TDateTime WithMonth(rtl::TDateTime value, int month)
{
    rtl::Word y = 0, m = 0, d = 0;
    rtl::DecodeDate(value, y, m, d);
    const int day = std::min<int>(d, rtl::DaysInAMonth(y, month));
    // The time of day is carried over: 31 January 18:00 moved to April becomes 30 April 18:00.
    return rtl::EncodeDate(y, month, day) + (value - DatePart(value));
}

} // namespace

// An owner that is a windowed control also becomes the parent; with any other owner the list stays
// without a parent and Panel() is null.
TCalendarListBox::TCalendarListBox(rtl::TComponent *owner) : vcl::TCustomControl(owner)
{
    if (auto *parent = dynamic_cast<vcl::TWinControl *>(owner))
        SetParent(parent);
    SetControlStyle(ControlStyle() & ~vcl::TControlStyle(vcl::csDoubleClicks));
    SetTabStop(false);
    SetParentFont(false);
}

vcl::TWinControl *TCalendarListBox::Panel() const { return dynamic_cast<vcl::TWinControl *>(Owner()); }

// Only stores the mode: cells and selection are not recomputed until the next Relayout, and
// nothing is repainted here.
void TCalendarListBox::SetMode(TDTSelectorMode value) { fMode = value; }

void TCalendarListBox::SetStartOfWeek(TXStartOfWeek value) { fStartOfWeek = value; }

void TCalendarListBox::SetColumns(int value)
{
    if (value < 1 || value == fColumns)
        return;
    fColumns = value;
    Invalidate();
}

void TCalendarListBox::SetItemHeight(int value)
{
    if (value < 1 || value == fItemHeight)
        return;
    fItemHeight = value;
    Invalidate();
}

// Clears the selection and scroll position even when the count is unchanged, so the date's cell
// has to be selected again afterwards, as Relayout does.
void TCalendarListBox::SetItemCount(int value)
{
    fItemCount = std::max(value, 0);
    fItemIndex = -1;
    fTopRow = 0;
    Invalidate();
}

// An index out of range clears the selection (-1) instead of being clamped to the nearest item.
void TCalendarListBox::SetItemIndex(int value)
{
    if (value < -1 || value >= fItemCount)
        value = -1;
    if (value == fItemIndex)
        return;
    fItemIndex = value;
    Invalidate();
}

void TCalendarListBox::SetTopRow(int value)
{
    value = std::clamp(value, 0, std::max(RowCount() - 1, 0));
    if (value == fTopRow)
        return;
    fTopRow = value;
    Invalidate();
}

// Rounds up so that a partly filled last column still counts: 42 items in 7 columns give 6 rows,
// 43 would give 7.
int TCalendarListBox::RowCount() const { return (fItemCount + fColumns - 1) / fColumns; }

int TCalendarListBox::ItemAtPos(vcl::TPoint p) const
{
    const int rows = RowCount();
    if (rows == 0 || p.X < 0 || p.Y < 0 || p.X >= ClientWidth() || p.Y >= ClientHeight())
        return -1;
    const int colWidth = std::max(ClientWidth() / fColumns, 1);
    const int col = p.X / colWidth;
    const int row = p.Y / fItemHeight + fTopRow;
    // The width rarely divides evenly: 200 pixels in 7 columns make cells of 28, and the last 4
    // pixels belong to no item.
    if (col >= fColumns || row >= rows)
        return -1;
    const int index = col * rows + row;
    return index < fItemCount ? index : -1;
}

// Rows scrolled off above get a negative top, which Paint uses to skip them.
vcl::TRect TCalendarListBox::ItemRect(int index) const
{
    const int rows = RowCount();
    if (index < 0 || index >= fItemCount || rows == 0)
        return {};
    const int colWidth = ClientWidth() / fColumns;
    const int col = index / rows, row = index % rows - fTopRow;
    return vcl::Bounds(col * colWidth, row * fItemHeight, colWidth, fItemHeight);
}

// The result carries the month as well as the day: 1 to 31 for the month shown, negative for the
// previous one, above 1000 for the next. With fMonthOffset -1 and a 30-day month after a 31-day
// one, cell (0, 0) has d = -1 and returns -30, while d = 31 returns 1001. Month mode returns
// fDatim's own day, even where aDate was clamped to a shorter month.
int TCalendarListBox::GetCellDay(rtl::TDateTime &aDate, int aCol, int aRow) const
{
    rtl::Word y = 0, m = 0, day = 0;
    rtl::DecodeDate(fDatim, y, m, day);
    if (fMode == smMonth) {
        aDate = WithMonth(fDatim, std::clamp(aCol + 4 * aRow + 1, 1, 12));
        return day;
    }
    const int n = rtl::DaysInAMonth(y, m);
    const int d = aCol + fMonthOffset + 7 * aRow;
    if (d < 1) {
        aDate = rtl::EncodeDate(y, m, 1) + d - 1;
        const int prevMonth = m == 1 ? 12 : m - 1;
        const int prevYear = m == 1 ? y - 1 : y;
        return -(d + rtl::DaysInAMonth(prevYear, prevMonth));
    }
    if (d > n) {
        aDate = rtl::EncodeDate(y, m, n) + (d - n);
        return (d - n) + 1000;
    }
    // Day cells are whole dates, so picking one drops fDatim's time of day; month cells keep it
    // through WithMonth.
    aDate = rtl::EncodeDate(y, m, d);
    return d;
}

rtl::TDateTime TCalendarListBox::ItemDate(int index) const
{
    rtl::TDateTime date = fDatim;
    if (fMode == smMonth)
        GetCellDay(date, index / 3, index % 3);
    else
        GetCellDay(date, index / 6, index % 6);
    return date;
}

// Sets fItemIndex directly, without a repaint; callers invalidate when needed.
void TCalendarListBox::Relayout()
{
    rtl::Word y = 0, m = 0, d = 0;
    rtl::DecodeDate(fDatim, y, m, d);
    int item = -1;
    if (fMode == smDay) {
        const int s = FirstDayOfWeek(fStartOfWeek);
        const int w = rtl::DayOfWeek(rtl::EncodeDate(y, m, 1));
        const int c = (w - s + 8) % 7;
        // fMonthOffset is the day number of the top left cell, from -5 to 1. With w = 4 and s = 2,
        // c is 3 and the offset -1, which puts the 1st in column 2.
        fMonthOffset = c == 0 ? -5 : 2 - c;
        const int diff = d - fMonthOffset;
        // Inverse of GetCellDay: day 15 with offset -1 gives diff 16, hence column 2, row 2 and
        // item 14.
        item = (diff % 7) * 6 + diff / 7;
    } else {
        // July gives column 2, row 1 and item 7, which GetCellDay maps back to 2 + 4 + 1 = 7.
        item = ((m - 1) % 4) * 3 + (m - 1) / 4;
    }
    fItemIndex = item < fItemCount ? item : -1;
}

void TCalendarListBox::SetDatim(rtl::TDateTime value)
{
    rtl::Word oy = 0, om = 0, od = 0, y = 0, m = 0, d = 0;
    rtl::DecodeDate(fDatim, oy, om, od);
    rtl::DecodeDate(value, y, m, d);
    const bool viewChanged = fMode == smDay ? (y != oy || m != om) : y != oy;
    const bool dateChanged = value != fDatim;
    fDatim = value;
    // While hidden, only the date is stored: layout and selection stay as they were and
    // OnDateTimeChange is not raised.
    if (!Visible())
        return;
    const int oldOffset = fMonthOffset, oldItem = fItemIndex;
    Relayout();
    if (viewChanged || oldOffset != fMonthOffset || oldItem != fItemIndex)
        Invalidate();
    // The full value is compared, so a change of time alone raises the event without a repaint.
    if (dateChanged)
        DoDateTimeChange(fDatim);
}

void TCalendarListBox::DoDateTimeChange(rtl::TDateTime value)
{
    if (OnDateTimeChange)
        OnDateTimeChange(this, value);
}

void TCalendarListBox::Paint()
{
    vcl::TCanvas &canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.FillRect(ClientRect());
    canvas.Font().Assign(Font());
    for (int i = 0; i < fItemCount; ++i) {
        const vcl::TRect r = ItemRect(i);
        if (r.Bottom <= 0 || r.Top >= ClientHeight())
            continue;
        const bool selected = i == fItemIndex;
        // DrawItem may leave the font grey or bold and the brush clear, so each cell starts again
        // from the control's font and a solid brush.
        canvas.Font().Assign(Font());
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(selected ? vcl::clHighlight : Color());
        canvas.Font().SetColor(selected ? vcl::clHighlightText : Font().Color());
        DrawItem(i, r, selected);
    }
}

void TCalendarListBox::DrawItem(int index, const vcl::TRect &rect, bool)
{
    vcl::TCanvas &canvas = Canvas();
    QString text;
    vcl::TColor pen = vcl::clNone;
    if (fMode == smMonth) {
        rtl::TDateTime date = 0;
        GetCellDay(date, index / 3, index % 3);
        rtl::Word y = 0, m = 0, d = 0;
        rtl::DecodeDate(date, y, m, d);
        text = rtl::FormatSettings().ShortMonthNames[m - 1];
    } else {
        rtl::TDateTime date = 0;
        const int code = GetCellDay(date, index / 6, index % 6);
        if (code < 0) {
            text = QString::number(-code);
            canvas.Font().SetColor(vcl::clGrayText);
        } else if (code > 1000) {
            text = QString::number(code - 1000);
            canvas.Font().SetColor(vcl::clGrayText);
        } else {
            text = QString::number(code);
            if (DatePart(date) == DatePart(rtl::Date()))
                pen = vcl::clHighlight;
        }
        bool bold = false;
        if (OnCalcBoldDay)
            OnCalcBoldDay(this, date, bold);
        vcl::TFontStyles style = canvas.Font().Style();
        // Bold is set or cleared for each day, so the control's own bold style has no effect on
        // day cells.
        style.setFlag(vcl::fsBold, bold);
        canvas.Font().SetStyle(style);
    }
    const vcl::TSize size = canvas.TextExtent(text);
    canvas.TextRect(rect, rect.Left + (rect.Width() - size.cx) / 2, rect.Top + (rect.Height() - size.cy) / 2, text);
    if (pen != vcl::clNone) {
        canvas.Pen().SetColor(pen);
        canvas.Pen().SetStyle(vcl::psSolid);
        // The text is already drawn; a solid brush would make the frame around today cover it.
        canvas.Brush().SetStyle(vcl::bsClear);
        canvas.Rectangle(rect);
    }
}

void TCalendarListBox::PickAt(int x, int y)
{
    const int index = ItemAtPos({x, y});
    if (index < 0 || index == fItemIndex)
        return;
    SetItemIndex(index);
    fMouseDate = ItemDate(index);
}

void TCalendarListBox::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    SetMouseCapture(true);
    vcl::TCustomControl::MouseDown(button, shift, x, y);
    const int index = ItemAtPos({x, y});
    if (index >= 0) {
        // Runs even when the cell is already selected, unlike PickAt, so that fMouseDate is set
        // for a click on the current date.
        SetItemIndex(index);
        fMouseDate = ItemDate(index);
    }
}

void TCalendarListBox::MouseMove(vcl::TShiftState shift, int x, int y)
{
    vcl::TCustomControl::MouseMove(shift, x, y);
    if (!shift.testFlag(vcl::ssLeft))
        return;
    // Dragging past the top or bottom scrolls one row per mouse move; y is then clamped so that
    // the visible edge row is picked.
    if (y < 0 && fTopRow > 0)
        SetTopRow(fTopRow - 1);
    else if (y >= ClientHeight())
        SetTopRow(fTopRow + 1);
    PickAt(x, std::clamp(y, 0, std::max(ClientHeight() - 1, 0)));
}

void TCalendarListBox::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y)
{
    vcl::TCustomControl::MouseUp(button, shift, x, y);
    SetMouseCapture(false);
    if (button != vcl::mbLeft || ItemAtPos({x, y}) < 0)
        return;
    // Copied before the owner is told, since its handler runs first and may change this control.
    // During that message fDatim still holds the former date.
    const rtl::TDateTime picked = fMouseDate;
    if (vcl::TWinControl *panel = Panel()) {
        if (fMode == smDay)
            panel->Perform(WM_CALENDAR_DAYPICKED, 0, 0);
        else
            panel->Perform(WM_CALENDAR_MONTHPICKED, 1, 0);
    }
    fDatim = picked;
    // The owner may have switched to the days: their view follows the new date.
    Relayout();
    Invalidate();
    DoDateTimeChange(fDatim);
}

bool TCalendarListBox::DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint mousePos)
{
    // A standard notch of 120 scrolls three rows; deltas under 40 truncate to zero. SetTopRow
    // keeps the result in range.
    SetTopRow(fTopRow - wheelDelta / 40);
    return true;
}

void TCalendarListBox::Dispatch(vcl::TMessage &message)
{
    // Answered here without reaching the base class; by VCL convention a nonzero result keeps the
    // hint from showing.
    if (message.Msg == vcl::CM_HINTSHOW) {
        message.Result = 1;
        return;
    }
    vcl::TCustomControl::Dispatch(message);
}
