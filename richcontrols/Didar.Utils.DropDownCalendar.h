#pragma once
// The drop-down panel of a date atom: a month calendar with day names, month and year
// buttons, a month title that switches to a month selector, and "Aujourd'hui", "Effacer
// la date" and "Valider la date". Every date change is written at once into the atom's
// date parts; Enter or the validation button closes it.
#include "richcontrols/Didar.Classes.CalendarListBox.h"
#include "richcontrols/Didar.Utils.DropDown.h"

namespace vcl {
class TSpeedButton;
class TLinkLabel;
} // namespace vcl

class TDropDownCalendar : public TDropDownPanel {
public:
    explicit TDropDownCalendar(rtl::TComponent *owner = nullptr);

    bool IsVisible() const { return Visible(); }
    TCalendarListBox *Calendar() const { return fGrid; }
    TDTSelectorMode SelectorMode() const { return fSelectorMode; }
    void SetSelectorMode(TDTSelectorMode value);
    int ItemIndex() const;
    TXStartOfWeek StartOfWeek() const;
    void SetStartOfWeek(TXStartOfWeek value);
    // The selected cell's date, else the grid's date-time.
    rtl::TDateTime Date() const;
    void SetDate(rtl::TDateTime value);
    rtl::TDateTime DateTime() const;
    void SetDateTime(rtl::TDateTime value);
    rtl::TDateTime Time() const;
    rtl::TDateTime MinDate() const { return fMinDate; }
    void SetMinDate(rtl::TDateTime value);
    rtl::TDateTime MaxDate() const { return fMaxDate; }
    void SetMaxDate(rtl::TDateTime value);
    // The editor's date as the user types it: the view follows without writing it back
    // (a date not yet complete leaves the view).
    void FollowDate(rtl::TDateTime value);

    vcl::TSpeedButton *PrevMonthButton() const { return btPrevM; }
    vcl::TSpeedButton *NextMonthButton() const { return btNextM; }
    vcl::TSpeedButton *PrevYearButton() const { return btPrevY; }
    vcl::TSpeedButton *NextYearButton() const { return btNextY; }
    vcl::TSpeedButton *ClearDateButton() const { return btClearDate; }
    vcl::TSpeedButton *TodayButton() const { return btToday; }
    vcl::TSpeedButton *ValidDateButton() const { return btValidDate; }
    vcl::TLinkLabel *MonthLabel() const { return lbMonth; }

    TDTCalcBoldDayEvent OnCalcBoldDay;
    TDTDateTimeEvent OnDateTimeChange;

    void DropDown() override;
    bool IsMe(const vcl::TControl *control) const override;
    void DoFillDropList(TAtomEdit *atom) override;
    void DoGetPopupRect(int inset) override;
    void ReplaceValue() override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void Dispatch(vcl::TMessage &message) override;

    void TodayClick();
    void ClearDateClick();
    void ValidDateClick();
    void ToggleSelectorMode();

protected:
    void Paint() override;
    virtual void UpdateGrid();

private:
    void BuildCalendar();
    vcl::TSpeedButton *CreateButton(int x, int y, QChar glyph, const QString &hint);
    void DateTimeChanged(rtl::TDateTime value);
    void UpdateMonthLabel();
    int GridTop() const;

    TDTSelectorMode fSelectorMode = smDay;
    TCalendarListBox *fGrid = nullptr;
    vcl::TSpeedButton *btPrevM = nullptr;
    vcl::TSpeedButton *btNextM = nullptr;
    vcl::TSpeedButton *btPrevY = nullptr;
    vcl::TSpeedButton *btNextY = nullptr;
    vcl::TSpeedButton *btClearDate = nullptr;
    vcl::TSpeedButton *btToday = nullptr;
    vcl::TSpeedButton *btValidDate = nullptr;
    vcl::TLinkLabel *lbMonth = nullptr;
    rtl::TDateTime fDateTime = 0;
    rtl::TDateTime fMinDate = 0;
    rtl::TDateTime fMaxDate = 0;
    bool fFollowing = false;
};
