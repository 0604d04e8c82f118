/*
 * Offers a month calendar in the drop-down panel: a list box draws the days or months, with a
 * title link and buttons around it. The grid holds the current date; keys, buttons and the host
 * change it there, and its change event runs DateTimeChanged, which refreshes the title, writes
 * the date into the atom and tells the host. FollowDate takes a date over without writing it back.
 * The selector mode chooses between days and months, and UpdateGrid lays the grid out again after
 * a switch.
 */
#include "richcontrols/Didar.Utils.DropDownCalendar.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/IconFont.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"

#include <cmath>

namespace {

// 96-DPI lengths of the calendar.
constexpr int CellWidth = 34, CellHeight = 20, ButtonSize = 24;

int BorderHeight() { return vcl::GetSystemMetricsForDpi(vcl::SM_CYBORDER, CurrentDpi()); }

// Changes the letters a to z alone: "mai" becomes "Mai", while a word starting with an accented
// letter, or an empty one, comes back unchanged.
QString UpperFirstAscii(QString s)
{
    if (!s.isEmpty() && s[0] >= u'a' && s[0] <= u'z')
        s[0] = QChar(s[0].unicode() - 32);
    return s;
}

} // namespace

TDropDownCalendar::TDropDownCalendar(rtl::TComponent *owner) : TDropDownPanel(owner)
{
    // Set before BuildCalendar, which copies this font into the grid. UpdateGrid comes last
    // because it uses the grid, the title and the month buttons.
    Font().SetSize(10);
    BuildCalendar();
    UpdateGrid();
}

void TDropDownCalendar::BuildCalendar()
{
    const int cw = ScaleToDpi(CellWidth), ch = ScaleToDpi(CellHeight), bs = ScaleToDpi(ButtonSize);
    const int b = BorderHeight();
    // At 96 DPI with a one-pixel system border this is 244 x 205. The grid ends at 54 + 122 = 176
    // and the lower buttons run from 178 to 202.
    fDropSize = vcl::TSize{7 * cw + 2 * b + ScaleToDpi(4), 2 * b + 6 * ch + ScaleToDpi(83)};

    fGrid = new TCalendarListBox(this);
    fGrid->SetBounds(ScaleToDpi(2), ScaleToDpi(54), 7 * cw, 2 * b + 6 * ch);
    fGrid->SetColor(Color());
    fGrid->Font().Assign(Font());
    fGrid->OnCalcBoldDay = [this](vcl::TControl *, rtl::TDateTime date, bool &accept) {
        if (OnCalcBoldDay)
            OnCalcBoldDay(this, date, accept);
    };
    fGrid->OnDateTimeChange = [this](vcl::TControl *, rtl::TDateTime date) { DateTimeChanged(date); };

    const int top = ScaleToDpi(4);
    btPrevY = CreateButton(ScaleToDpi(4), top, QChar(0xE100), QStringLiteral("L'année précédente"));
    btNextY = CreateButton(fDropSize.cx - bs - ScaleToDpi(4) - 1, top, QChar(0xE101),
                           QStringLiteral("L'année suivante"));
    btPrevM = CreateButton(ScaleToDpi(8) + bs, top, QChar(0xE973), QStringLiteral("Le mois précédent"));
    btNextM = CreateButton(fDropSize.cx - 2 * bs - ScaleToDpi(8) - 1, top, QChar(0xE974),
                           QStringLiteral("Le mois suivant"));
    // The returned handler captures `this` and the month count by value, so it outlives `step`,
    // and it reads the date at the time of the click. A year is 12 months; IncMonth moves a day
    // that the target month lacks to its last day, so 31 January goes to the end of February.
    auto step = [this](int months) { return [this, months](vcl::TControl *) { SetDate(rtl::IncMonth(Date(), months)); }; };
    btPrevY->OnClick = step(-12);
    btNextY->OnClick = step(12);
    btPrevM->OnClick = step(-1);
    btNextM->OnClick = step(1);

    lbMonth = new vcl::TLinkLabel(this);
    lbMonth->SetParent(this);
    // The title fills the gap between the two month buttons, which therefore have to exist by now:
    // at 96 DPI from 60 to 183.
    const int titleLeft = btPrevM->Left() + btPrevM->Width() + ScaleToDpi(4);
    const int titleRight = btNextM->Left() - ScaleToDpi(4);
    lbMonth->SetBounds(titleLeft, top, titleRight - titleLeft, bs);
    lbMonth->Font().SetStyle(vcl::TFontStyles(vcl::fsBold));
    lbMonth->Font().SetSize(10);
    lbMonth->SetAutoSize(true);
    lbMonth->OnLinkClick = [this](vcl::TLinkLabel *, const QString &, vcl::TSysLinkType) { ToggleSelectorMode(); };

    const int bottomTop = fGrid->Top() + fGrid->Height() + ScaleToDpi(2);
    btToday = new vcl::TSpeedButton(this);
    btToday->SetParent(this);
    btToday->SetCaption(QString(QChar(0xE14A)) + QStringLiteral(" Aujourd'hui"));
    btToday->SetBounds(titleLeft, bottomTop, titleRight - titleLeft, bs);
    btToday->Font().SetSize(10);
    btToday->SetHint(QStringLiteral("Aujourd'hui"));
    btToday->SetShowHint(true);
    btToday->OnClick = [this](vcl::TControl *) { TodayClick(); };

    btClearDate = CreateButton(btPrevM->Left(), bottomTop, QChar(0xE10A), QStringLiteral("Effacer la date"));
    btClearDate->OnClick = [this](vcl::TControl *) { ClearDateClick(); };
    btValidDate = CreateButton(btNextM->Left(), bottomTop, QChar(0xE10B), QStringLiteral("Valider la date"));
    btValidDate->OnClick = [this](vcl::TControl *) { ValidDateClick(); };
}

vcl::TSpeedButton *TDropDownCalendar::CreateButton(int x, int y, QChar glyph, const QString &hint)
{
    auto *button = new vcl::TSpeedButton(this);
    button->SetParent(this);
    // The library's icon font (ours is registered on first use), where the glyph is found in it.
    vcl::RegisterIconFonts();
    const TGlyphFace face = TGlyph::FaceFor(glyph);
    button->Font().SetName(face.Family == QStringLiteral("Material Icons") ? face.Family : TGlyph::FaceName());
    // A face without a code for this glyph (0) leaves the caption at the character passed in.
    button->SetCaption(QString(face.Code ? QChar(face.Code) : glyph));
    const int bs = ScaleToDpi(ButtonSize);
    button->SetBounds(x, y, bs, bs);
    button->SetVisible(true);
    button->SetHint(hint);
    button->SetShowHint(true);
    return button;
}

int TDropDownCalendar::GridTop() const { return fGrid->Top(); }

void TDropDownCalendar::UpdateGrid()
{
    fGrid->SetMode(fSelectorMode);
    if (fSelectorMode == smDay) {
        fGrid->SetTop(ScaleToDpi(54));
        fGrid->SetColumns(7);
        fGrid->SetItemHeight(ScaleToDpi(CellHeight));
        // Six weeks are needed: a 31-day month that starts in the last column takes 6 + 31 = 37
        // cells, more than five rows hold. The months fill 3 rows of 4.
        fGrid->SetItemCount(42);
    } else {
        // No weekday names are painted in this mode, so the grid moves up by 8 (at 96 DPI).
        fGrid->SetTop(ScaleToDpi(46));
        fGrid->SetColumns(4);
        // Three rows share the client height, 120 giving 40 each; the limit of 1 keeps the item
        // height positive when the grid is very low.
        fGrid->SetItemHeight(std::max(fGrid->ClientHeight() / 3, 1));
        fGrid->SetItemCount(12);
    }
    btPrevM->SetVisible(fSelectorMode == smDay);
    btNextM->SetVisible(fSelectorMode == smDay);
    // The cells of the new layout follow the current date (no change is reported).
    fGrid->SetDatim(fGrid->Datim());
    UpdateMonthLabel();
    Invalidate();
}

void TDropDownCalendar::SetSelectorMode(TDTSelectorMode value)
{
    if (value == fSelectorMode)
        return;
    fSelectorMode = value;
    UpdateGrid();
}

void TDropDownCalendar::ToggleSelectorMode()
{
    SetSelectorMode(fSelectorMode == smDay ? smMonth : smDay);
    Invalidate();
}

int TDropDownCalendar::ItemIndex() const { return fGrid->ItemIndex(); }

TXStartOfWeek TDropDownCalendar::StartOfWeek() const { return fGrid->StartOfWeek(); }

void TDropDownCalendar::SetStartOfWeek(TXStartOfWeek value)
{
    fGrid->SetStartOfWeek(value);
    fGrid->SetDatim(fGrid->Datim());
    Invalidate();
}

// The date of the selected cell, or the grid's own value while no cell is selected. DateTime reads
// that value directly.
rtl::TDateTime TDropDownCalendar::Date() const
{
    const int index = fGrid->ItemIndex();
    return index >= 0 ? fGrid->ItemDate(index) : fGrid->Datim();
}

void TDropDownCalendar::SetDate(rtl::TDateTime value) { fGrid->SetDatim(value); }

rtl::TDateTime TDropDownCalendar::DateTime() const { return fGrid->Datim(); }

void TDropDownCalendar::SetDateTime(rtl::TDateTime value) { fGrid->SetDatim(value); }

// The fraction of the day: 45000.75 gives 0.75, which is 18:00.
rtl::TDateTime TDropDownCalendar::Time() const
{
    const rtl::TDateTime v = fGrid->Datim();
    return v - std::floor(v);
}

void TDropDownCalendar::SetMinDate(rtl::TDateTime value) { fMinDate = std::trunc(value); }

void TDropDownCalendar::SetMaxDate(rtl::TDateTime value) { fMaxDate = std::trunc(value); }

// For a date that comes from the atom: the flag stops DateTimeChanged from writing it back there,
// while the title and OnDateTimeChange still follow. Values below 1 carry no date and are ignored.
void TDropDownCalendar::FollowDate(rtl::TDateTime value)
{
    if (value < 1)
        return;
    fFollowing = true;
    fGrid->SetDatim(value);
    fFollowing = false;
}

// Compares with a fixed list instead of asking for contained controls. A control added to the
// calendar must be added here too, or a cancel message naming it closes the panel.
bool TDropDownCalendar::IsMe(const vcl::TControl *control) const
{
    if (!control)
        return false;
    for (const vcl::TControl *own : std::initializer_list<const vcl::TControl *>{
             this, fGrid, lbMonth, btPrevM, btNextM, btPrevY, btNextY, btClearDate, btToday, btValidDate})
        if (control == own)
            return true;
    return false;
}

void TDropDownCalendar::DoFillDropList(TAtomEdit *atom)
{
    rtl::TDateTime value = 0;
    // A missing atom or a text that is no date falls back to the present moment.
    if (!atom || !rtl::TryStrToDate(atom->Text(), value))
        value = rtl::Now();
    SetDateTime(value);
}

void TDropDownCalendar::DoGetPopupRect(int inset)
{
    // Called for the location under the atom; the size it computes is replaced by the calendar's.
    // At 96 DPI with a one-pixel border that is 251 x 214, a little more than BuildCalendar's,
    // since the shadow inset is taken off it.
    TDropDownPanel::DoGetPopupRect(inset);
    const int cw = ScaleToDpi(CellWidth), ch = ScaleToDpi(CellHeight), b = BorderHeight();
    fDropSize = vcl::TSize{7 * cw + 2 * b + ScaleToDpi(4) + 7, 2 * b + 6 * ch + ScaleToDpi(92)};
}

void TDropDownCalendar::DropDown()
{
    // Comes before the panel shows, so a calendar closed in the month view opens again on days.
    SetSelectorMode(smDay);
    TDropDownPanel::DropDown();
}

void TDropDownCalendar::ReplaceValue()
{
    // SetDateValue is not told which atom to write to, so the editor is first asked whether it is
    // on this panel's target.
    if (fTargetAtom && TAtomEditor::IsAtom(fTargetAtom))
        TAtomEditor::SetDateValue(Date());
}

// ReplaceValue reads the date from the grid and not from `value`, so the grid must already hold
// the new date. The host's handler runs last and finds title and atom up to date.
void TDropDownCalendar::DateTimeChanged(rtl::TDateTime value)
{
    fDateTime = value;
    UpdateMonthLabel();
    if (!fFollowing)
        ReplaceValue();
    if (OnDateTimeChange)
        OnDateTimeChange(this, value);
}

void TDropDownCalendar::UpdateMonthLabel()
{
    const QString title = UpperFirstAscii(rtl::FormatDateTime(QStringLiteral("mmmm yyyy"), Date()));
    // The anchor makes the title clickable, which leads to ToggleSelectorMode. The caption is set
    // before centring because the label sizes itself to its text: between 60 and 183 a width of 91
    // starts at 60 + 32 / 2 = 76.
    lbMonth->SetCaption(QStringLiteral("<a href=\"month\">") + title + QStringLiteral("</a>"));
    const int left = btPrevM->Left() + btPrevM->Width() + ScaleToDpi(4);
    const int right = btNextM->Left() - ScaleToDpi(4);
    lbMonth->SetLeft(left + (right - left - lbMonth->Width()) / 2);
    lbMonth->SetTop(btPrevM->Top() + (btPrevM->Height() - lbMonth->Height()) / 2);
}

void TDropDownCalendar::TodayClick()
{
    const rtl::TDateTime current = fGrid->Datim();
    // Today's date with the time of day kept: 45000.75 becomes today plus 0.75.
    fGrid->SetDatim(rtl::Date() + (current - std::floor(current)));
    DateTimeChanged(fGrid->Datim());
    ReplaceValue();
    CloseUp();
}

void TDropDownCalendar::ClearDateClick()
{
    fGrid->SetDatim(0);
    CloseUp();
}

// Writes the date even if it was not changed since the panel opened.
void TDropDownCalendar::ValidDateClick()
{
    ReplaceValue();
    CloseUp();
}

void TDropDownCalendar::KeyDown(vcl::WORD &key, vcl::TShiftState shift)
{
    // Read before a mode switch, because UpdateGrid sets the grid back to its own value and the
    // selected month's cell would be lost.
    const rtl::TDateTime d = Date();
    const bool days = fSelectorMode == smDay;
    switch (key) {
    case vcl::VK_RETURN:
        key = 0;
        if (days) {
            // Closes without writing; the atom relies on DateTimeChanged for the date.
            CloseUp();
        } else {
            SetSelectorMode(smDay);
            SetDate(d);
        }
        return;
    case vcl::VK_PRIOR:
        // A page is the next larger unit: a month in the day view, a year in the month view.
        SetDate(rtl::IncMonth(d, days ? -1 : -12));
        return;
    case vcl::VK_NEXT:
        SetDate(rtl::IncMonth(d, days ? 1 : 12));
        return;
    case vcl::VK_LEFT:
        // One cell to the side, a day or a month. Setting the key to 0 marks it as consumed.
        SetDate(days ? d - 1 : rtl::IncMonth(d, -1));
        key = 0;
        return;
    case vcl::VK_RIGHT:
        SetDate(days ? d + 1 : rtl::IncMonth(d, 1));
        key = 0;
        return;
    case vcl::VK_UP:
        // One row up: 7 days or, with four columns, 4 months. The key keeps its value here, as for
        // Down and the page keys.
        SetDate(days ? d - 7 : rtl::IncMonth(d, -4));
        return;
    case vcl::VK_DOWN:
        SetDate(days ? d + 7 : rtl::IncMonth(d, 4));
        return;
    default:
        return;
    }
}

void TDropDownCalendar::Dispatch(vcl::TMessage &message)
{
    switch (message.Msg) {
    case WM_CALENDAR_ASKMODE:
        // The same codes as in WM_CALENDAR_MONTHPICKED below: 2 is the month view, and there
        // another value means days.
        message.Result = fSelectorMode == smMonth ? 2 : 1;
        return;
    case WM_CALENDAR_MONTHPICKED:
        SetSelectorMode(message.WParam == 2 ? smMonth : smDay);
        Invalidate();
        return;
    default:
        TDropDownPanel::Dispatch(message);
    }
}

void TDropDownCalendar::Paint()
{
    vcl::TCanvas &canvas = Canvas();
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
    if (fSelectorMode == smDay) {
        canvas.Font().Assign(Font());
        canvas.Font().SetSize(8);
        canvas.Pen().SetStyle(vcl::psClear);
        // The clear brush lets the names be drawn without filling their cells.
        canvas.Brush().SetStyle(vcl::bsClear);
        const int first = FirstDayOfWeek(fGrid->StartOfWeek());
        // At 96 DPI this is 34, the width of a grid column, so the names stand above their days.
        const int cellW = ScaleToDpi(35) - 1, cellH = ScaleToDpi(18);
        const int y = GridTop() - ScaleToDpi(20);
        for (int i = 0; i < 7; ++i) {
            // Wraps around the week: with a first day of 2 (Monday), i = 0 gives 2 and i = 6 gives
            // (1 + 6) % 7 + 1 = 1, Sunday. The name array starts at 0, hence day - 1.
            const int day = (first - 1 + i) % 7 + 1; // 1 Sunday .. 7 Saturday
            const QString name = UpperFirstAscii(rtl::FormatSettings().ShortDayNames[day - 1].left(3));
            canvas.Font().SetColor(day == 1 || day == 7 ? vcl::clRed : Font().Color());
            const vcl::TRect cell = vcl::Bounds(ScaleToDpi(2) + i * cellW, y, cellW, cellH);
            const vcl::TSize size = canvas.TextExtent(name);
            canvas.TextRect(cell, cell.Left + (cell.Width() - size.cx) / 2, cell.Top + (cell.Height() - size.cy) / 2,
                            name);
        }
        canvas.Pen().SetStyle(vcl::psSolid);
        canvas.Pen().SetColor(vcl::TColor(13158600));
        canvas.MoveTo(0, GridTop() - ScaleToDpi(3));
        canvas.LineTo(ClientWidth(), GridTop() - ScaleToDpi(3));
    }
    // The window's one-pixel frame (the panel has no non-client area of its own here).
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(vcl::clHighlight);
    canvas.FrameRect(ClientRect());
}
