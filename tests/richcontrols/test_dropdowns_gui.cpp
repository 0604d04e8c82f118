// The drop-down panels of edit atoms: the shadowed panel, the value list and its search,
// the calendar's cell grid and the month calendar, alone and through the atom editor.
#include "richcontrols/Didar.Classes.CalendarListBox.h"
#include "richcontrols/Didar.Utils.DropDownCalendar.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <QDateTime>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Midday gives a pinned clock the time part 0.5 in a TDateTime, so a value taken from it must lose
// its fraction before it can equal an EncodeDate result.
QDateTime Noon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

// Records the grid's messages as the calendar panel would receive them.
class GridOwner : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Message code and WParam, in order of arrival; the WParam differs between a day pick and a
    // month pick.
    QList<std::pair<UINT, WPARAM>> messages;

protected:
    // Only the two pick messages stop here. Everything else has to reach the base class, or the
    // control would no longer paint, show or take input.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_CALENDAR_DAYPICKED || m.Msg == WM_CALENDAR_MONTHPICKED) {
            messages.append({m.Msg, m.WParam});
            return;
        }
        TCustomControl::Dispatch(m);
    }
};

// Answers the editor's drop-down questions as a rich panel does, and records 1818.
class Host : public TCustomControl {
public:
    explicit Host(rtl::TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
    // The answer to WM_ATOMEDIT_DROPTYPE, from which the editor settles which panel to open.
    // Open() copies it from the atom just before asking.
    TAtomDataType dropType = dtText;
    int replaced = 0;

protected:
    // Three outcomes: the type question is answered and ends here, the range from WM_ATOMEDIT_DONE
    // to WM_ATOMEDIT_ELLIPSIS is swallowed, and the rest goes to the base class.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_ATOMEDIT_DROPTYPE) {
            m.Result = dropType;
            return;
        }
        // Counts without returning, so the message still passes through the tests below like any
        // other.
        if (m.Msg == WM_DROPPANEL_REPLACED)
            ++replaced;
        if (m.Msg >= WM_ATOMEDIT_DONE && m.Msg <= WM_ATOMEDIT_ELLIPSIS)
            return;
        TCustomControl::Dispatch(m);
    }
    void KeyDown(WORD &key, TShiftState shift) override
    {
        // The editor is shared by all controls, so keys are handed on only while it is editing in
        // this one.
        if (TAtomEditor::IsOwner(this))
            TAtomEditor::KeyDown(key, shift);
    }
};

// Builds a form, a host control on it and one edit atom in the content. The atom editor keeps its
// state in static members, so it is reset around each test. Tests call Begin() to start an edit
// and then Open() to drop the panel, or create a panel directly with host as its owner.
class DropDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAtomEditor::ResetState();
        form = new TForm(&rtl::Application());
        form->SetBounds(100, 100, 420, 160);
        host = new Host(form);
        host->SetBounds(10, 10, 380, 60);
        host->SetParent(form);
        // A pointer to the atom inside content, which owns it; one test points it at a second atom
        // later.
        edit = &AddEdit(7, 200);
    }
    // An edit atom at (20, 10), 24 high, as the layout would place it.
    TAtomEdit &AddEdit(std::uint16_t id, int width)
    {
        TAtomEdit &atom = content.AddEdit();
        atom.SetID(id);
        atom.fLeft = 20;
        atom.fTop = 10;
        atom.fWidth = width;
        atom.fHeight = 24;
        // The text area lies 4 inside the left and right edges and 2 inside the top and bottom: an
        // atom of 200 x 24 gets 192 x 20.
        atom.SetClientRect(Bounds(4, 2, width - 8, 20));
        return atom;
    }
    void TearDown() override
    {
        // The editor goes first, while the host and the atom it refers to still exist. Deleting
        // the form then frees the host, and pending events are run last so that none is left for
        // the next test.
        TAtomEditor::ResetState();
        delete form;
        ResetCaret();
        QCoreApplication::processEvents();
    }

    // An edit of the atom with `text`, as a host starts it.
    void Begin(const QString &text, TAtomDataType type = dtText)
    {
        edit->DataType = type;
        edit->SetText(text);
        // The form must be on the screen, and its events processed, before the host can take the
        // focus.
        form->Show();
        zeltest::Settle();
        host->SetFocus();
        TAtomEditor::SetTagY(edit);
        TAtomEditor::Init(host, &content, edit, Bounds(0, 0, 380, 60), edit->BoundsRect(), text, 0);
        // Only dates are typed under a mask. It comes from the short date format in force at this
        // moment, so a test that wants another format has to set it before calling Begin().
        if (type == dtDate) {
            TAtomEditor::MoveCursor(0);
            TAtomEditor::SetDateMask(rtl::FormatSettings().ShortDateFormat);
        }
        TAtomEditor::ShowCursor();
    }
    // Opens the atom's panel through the editor.
    TDropDownPanel *Open()
    {
        // Must precede DropDown, which asks the host for the type. A dtDate atom then opens the
        // calendar and the other types used here the value list.
        host->dropType = edit->DataType;
        TAtomEditor::DropDown(host, {});
        // The panel the editor now refers to, which can be null; callers assert on it before use.
        return TAtomEditor::fDropPanel;
    }

    TRichContent content;
    TForm *form = nullptr;
    Host *host = nullptr;
    TAtomEdit *edit = nullptr;
};

QImage Shot(TWinControl *control)
{
    // Format_RGB32 makes each pixel opaque, so pixels compare directly with qRgb() values.
    return ClientWidgetOf(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb Rgb(TColor color)
{
    // ColorToRGB turns system colours such as clHighlight into real ones. A TColor holds red in
    // its low byte, the reverse of a QRgb: clBlue is 0xFF0000 and becomes qRgb(0, 0, 255).
    const std::int32_t c = ColorToRGB(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// --- the calendar's cell grid

class CalendarGridTest : public ::testing::Test {
protected:
    // 42 items in 7 columns give six weeks. Items are numbered down the columns, so the cell in
    // column c and row r is item c * 6 + r; the tests write their indexes in that form.
    void SetUp() override
    {
        owner = new GridOwner(nullptr);
        owner->SetBounds(0, 0, 260, 200);
        grid = new TCalendarListBox(owner);
        grid->SetBounds(2, 54, 7 * 34, 2 + 6 * 20);
        grid->SetItemHeight(20);
        grid->SetColumns(7);
        grid->SetItemCount(42);
        // Keeps each reported date in order, so a test can check how often the event fired as well
        // as its value.
        grid->OnDateTimeChange = [this](TControl *, rtl::TDateTime d) { changes.push_back(d); };
    }
    void TearDown() override { delete owner; }
    void DayMode()
    {
        grid->SetMode(smDay);
        grid->SetColumns(7);
        grid->SetItemHeight(20);
        grid->SetItemCount(42);
    }
    void MonthMode()
    {
        // Twelve months in 4 columns and 3 rows, still numbered downwards: item c * 3 + r. The
        // third of the client height lets the three rows fill the grid.
        grid->SetMode(smMonth);
        grid->SetColumns(4);
        grid->SetItemHeight(grid->ClientHeight() / 3);
        grid->SetItemCount(12);
    }
    // Press and release at the centre of item `index`.
    void Click(int index, Qt::MouseButton button = Qt::LeftButton)
    {
        // The rectangle is asked for at click time, because it depends on the mode and the scroll
        // position.
        const TRect r = grid->ItemRect(index);
        const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QTest::mouseClick(ClientWidgetOf(grid), button, {}, at);
    }

    GridOwner *owner = nullptr;
    TCalendarListBox *grid = nullptr;
    std::vector<rtl::TDateTime> changes;
};

TEST_F(CalendarGridTest, TheFirstOfTheMonthLiesInTheFirstRowForEitherStartOfTheWeek)
{
    struct Row {
        int y, m;
        TXStartOfWeek start;
        // The code tells which month a cell belongs to: the plain day for the shown month, the day
        // negated for the month before, and 1000 plus the day for the month after.
        int firstCode;          // the code of cell (0, 0)
        rtl::TDateTime first;   // and its date
        int dayOneItem;         // where day 1 lies
    } rows[] = {
        // June 2026 begins on a Monday.
        {2026, 6, sowMonday, 1, rtl::EncodeDate(2026, 6, 1), 0},
        {2026, 6, sowSunday, -31, rtl::EncodeDate(2026, 5, 31), 6},
        // August 2026 begins on a Saturday: the last column of a Sunday week.
        {2026, 8, sowSunday, -26, rtl::EncodeDate(2026, 7, 26), 36},
        {2026, 8, sowMonday, -27, rtl::EncodeDate(2026, 7, 27), 30},
        // February 2026 begins on a Sunday: the last column of a Monday week.
        {2026, 2, sowMonday, -26, rtl::EncodeDate(2026, 1, 26), 36},
        // March 2024 after a leap February.
        {2024, 3, sowMonday, -26, rtl::EncodeDate(2024, 2, 26), 24},
        // January: the previous month is last year's December.
        {2027, 1, sowMonday, -28, rtl::EncodeDate(2026, 12, 28), 24},
    };
    // Worked through for August 2026 in a Sunday week: the 1st is a Saturday, column 6, hence item
    // 6 * 6 + 0 = 36. Cell (0, 0) lies six days earlier, on 26 July, hence -26.
    for (const Row &r : rows) {
        SCOPED_TRACE(QStringLiteral("%1-%2 start %3").arg(r.y).arg(r.m).arg(int(r.start)).toStdString());
        grid->SetStartOfWeek(r.start);
        grid->SetDatim(rtl::EncodeDate(r.y, r.m, 1));
        rtl::TDateTime date = 0;
        EXPECT_EQ(grid->GetCellDay(date, 0, 0), r.firstCode);
        EXPECT_EQ(date, r.first);
        EXPECT_EQ(grid->ItemIndex(), r.dayOneItem) << "day 1 selected";
        // Turns the item number back into a cell: the quotient by 6 is the column, the remainder
        // the row.
        EXPECT_EQ(grid->GetCellDay(date, r.dayOneItem / 6, r.dayOneItem % 6), 1);
        EXPECT_EQ(date, rtl::EncodeDate(r.y, r.m, 1));
    }
}

TEST_F(CalendarGridTest, CellsAfterTheLastDayCarryTheNextMonthsDates)
{
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    EXPECT_EQ(grid->ItemIndex(), 2 * 6 + 2) << "Wednesday of the third week";
    rtl::TDateTime date = 0;
    // Row 4, column 1 is the 30th cell counted along the weeks, and June 2026 starts in the first
    // one, so it holds the 30th. The next cell is already 1 July.
    EXPECT_EQ(grid->GetCellDay(date, 1, 4), 30);
    EXPECT_EQ(grid->GetCellDay(date, 2, 4), 1001);
    EXPECT_EQ(date, rtl::EncodeDate(2026, 7, 1));
    // The last cell is number 42, and 42 - 30 days of June = 12 July, coded 1012.
    EXPECT_EQ(grid->GetCellDay(date, 6, 5), 1012);
    EXPECT_EQ(date, rtl::EncodeDate(2026, 7, 12));
    // December rolls into next year.
    grid->SetDatim(rtl::EncodeDate(2026, 12, 5));
    // December 2026 starts on a Tuesday, one cell in, so the last cell holds 42 - 1 - 31 = 10, now
    // in January 2027.
    EXPECT_EQ(grid->GetCellDay(date, 6, 5), 1010);
    EXPECT_EQ(date, rtl::EncodeDate(2027, 1, 10));
}

TEST_F(CalendarGridTest, ChangesAreReportedOnceAndAHiddenGridOnlyStoresTheDate)
{
    // The start of the week is set first because it decides where the date's cell lies.
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    EXPECT_EQ(changes, (std::vector<rtl::TDateTime>{rtl::EncodeDate(2026, 6, 17)})) << "no change, no event";

    changes.clear();
    // A hidden grid takes the new date but neither reports it nor moves its view: item 14 is still
    // 17 June. Code that sets a date while the grid is hidden cannot count on the event.
    grid->SetVisible(false);
    grid->SetDatim(rtl::EncodeDate(2026, 8, 3));
    EXPECT_TRUE(changes.empty()) << "hidden: no event";
    EXPECT_EQ(grid->Datim(), rtl::EncodeDate(2026, 8, 3));
    EXPECT_EQ(grid->ItemIndex(), 14) << "the view stays on June";

    grid->SetVisible(true);
    // Another date than the stored one, since setting 3 August again would be no change and would
    // leave the June view in place.
    grid->SetDatim(rtl::EncodeDate(2026, 8, 4));
    EXPECT_EQ(changes, (std::vector<rtl::TDateTime>{rtl::EncodeDate(2026, 8, 4)}));
    // The offset is added to the cell number, counted along the weeks from 0, to give the day:
    // Saturday the 1st lies in cell 5, and -4 + 5 = 1.
    EXPECT_EQ(grid->MonthOffset(), -4) << "August's view (Saturday the 1st)";
    EXPECT_EQ(grid->ItemIndex(), 1 * 6 + 1) << "Tuesday of the second week";
}

TEST_F(CalendarGridTest, MonthCellsKeepTheDayClampedToTheMonthsEnd)
{
    MonthMode();
    // Month cells read across, so column 3 of row 0 is April and column 3 of row 2 is December.
    // The last row carries a time of day, 0.75, which has to survive the change of month.
    struct Row {
        rtl::TDateTime from;
        int col, row;
        rtl::TDateTime to;
    } rows[] = {
        {rtl::EncodeDate(2025, 1, 31), 3, 0, rtl::EncodeDate(2025, 4, 30)},
        {rtl::EncodeDate(2025, 1, 31), 1, 0, rtl::EncodeDate(2025, 2, 28)},
        {rtl::EncodeDate(2024, 1, 31), 1, 0, rtl::EncodeDate(2024, 2, 29)},
        {rtl::EncodeDate(2024, 3, 15), 3, 2, rtl::EncodeDate(2024, 12, 15)},
        {rtl::EncodeDate(2024, 5, 31) + 0.75, 0, 0, rtl::EncodeDate(2024, 1, 31) + 0.75},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.from);
        grid->SetDatim(r.from);
        rtl::TDateTime date = 0;
        rtl::Word y = 0, m = 0, d = 0;
        rtl::DecodeDate(r.from, y, m, d);
        // In month mode the code is the day of the starting date before clamping: 31 for the April
        // cell, although the date returned is the 30th.
        EXPECT_EQ(grid->GetCellDay(date, r.col, r.row), d) << "the code is the day";
        EXPECT_EQ(date, r.to);
        // The months run across four columns while items are counted down three rows. May has m -
        // 1 = 4, so column 0 and row 1, which is item 1.
        EXPECT_EQ(grid->ItemIndex(), ((m - 1) % 4) * 3 + (m - 1) / 4);
    }
}

TEST_F(CalendarGridTest, ReleasingTheLeftButtonPicksTheCellAndTellsTheOwner)
{
    // The mouse events need a shown and laid out widget, hence the wait before the first click.
    owner->Show();
    zeltest::Settle();
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    // Drops the event caused by setting the start date, so that only picks are counted from here
    // on.
    changes.clear();
    // The right button picks nothing.
    Click(4 * 6 + 3, Qt::RightButton);
    EXPECT_TRUE(owner->messages.isEmpty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(grid->Datim(), rtl::EncodeDate(2026, 6, 17));

    // A grey cell of the next month: Thursday of the fifth week is 2 July.
    Click(3 * 6 + 4);
    // Item 3 * 6 + 4 is cell 32 along the weeks, and 32 - 30 = 2 July. Picking a grey cell moves
    // the date into that month, with one message to the owner and one change event.
    ASSERT_EQ(owner->messages.size(), 1);
    EXPECT_EQ(owner->messages[0], (std::pair<UINT, WPARAM>{WM_CALENDAR_DAYPICKED, 0}));
    EXPECT_EQ(grid->Datim(), rtl::EncodeDate(2026, 7, 2));
    EXPECT_EQ(changes, (std::vector<rtl::TDateTime>{rtl::EncodeDate(2026, 7, 2)}));

    // Month mode: the 31st picked on April becomes the 30th.
    owner->messages.clear();
    changes.clear();
    grid->SetDatim(rtl::EncodeDate(2025, 1, 31));
    MonthMode();
    grid->SetDatim(grid->Datim());
    // Item 3 * 3 + 0 is column 3 of the first row, April.
    Click(3 * 3 + 0);
    ASSERT_EQ(owner->messages.size(), 1);
    // A month pick sends another code with WParam 1, where the day pick sent 0; the owner can tell
    // from it that the selection is not finished.
    EXPECT_EQ(owner->messages[0], (std::pair<UINT, WPARAM>{WM_CALENDAR_MONTHPICKED, 1}));
    EXPECT_EQ(grid->Datim(), rtl::EncodeDate(2025, 4, 30));
}

TEST_F(CalendarGridTest, AWheelNotchMovesThreeRowsNeverAboveTheFirst)
{
    owner->Show();
    zeltest::Settle();
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    QWidget *w = ClientWidgetOf(grid);
    auto wheel = [&](int delta) {
        // A delta of 120 is one notch, negative towards the user. sendEvent delivers it before
        // returning, so TopRow can be read straight after the call.
        QWheelEvent e(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, delta), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    };
    wheel(-120);
    EXPECT_EQ(grid->TopRow(), 3);
    wheel(120);
    EXPECT_EQ(grid->TopRow(), 0);
    // Already at row 0, so three rows further up would be -3 without a lower limit.
    wheel(120);
    EXPECT_EQ(grid->TopRow(), 0) << "never above the first row";
}

TEST_F(CalendarGridTest, TodayIsOutlinedOtherMonthsAreGreyAndBoldDaysAsked)
{
    // Pins today to 17 June for this test; otherwise the outlined cell would depend on the day the
    // test is run.
    rtl::ScopedClock clock(Noon(2026, 6, 17));
    owner->Show();
    zeltest::Settle();
    grid->SetColor(clWhite);
    grid->Font().SetColor(clBlack);
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 3)); // today is another cell than the selected one
    std::vector<rtl::TDateTime> asked;
    // Records which dates the painting asks about and accepts only the 24th. It is installed
    // before the repaint, because the question is asked while painting.
    grid->OnCalcBoldDay = [&](TControl *, rtl::TDateTime d, bool &accept) {
        asked.push_back(d);
        accept = d == rtl::EncodeDate(2026, 6, 24);
    };
    grid->Invalidate();
    zeltest::Settle();
    const QImage img = Shot(grid);
    richtest::SaveForViewing(img, QStringLiteral("calendar-grid"));
    // A cell may be painted more than once, so repeats are removed before counting. From 1 June to
    // 12 July there are 30 + 12 = 42 days.
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    ASSERT_EQ(asked.size(), 42u) << "every day cell, the other months' included";
    EXPECT_EQ(asked.front(), rtl::EncodeDate(2026, 6, 1));
    EXPECT_EQ(asked.back(), rtl::EncodeDate(2026, 7, 12));

    const TRect today = grid->ItemRect(2 * 6 + 2);
    const QRgb highlight = Rgb(clHighlight);
    // Sampled at mid-height, where the outline is the only thing at the cell's edge. Right is
    // exclusive, hence the - 1.
    EXPECT_EQ(img.pixel(today.Left, (today.Top + today.Bottom) / 2), highlight) << "outline, left side";
    EXPECT_EQ(img.pixel(today.Right - 1, (today.Top + today.Bottom) / 2), highlight) << "outline, right side";
    // Tuesday the 16th, the neighbour on the left: neither today nor the selected 3 June, so its
    // edge must be free of the highlight colour.
    const TRect other = grid->ItemRect(1 * 6 + 2);
    EXPECT_NE(img.pixel(other.Left, (other.Top + other.Bottom) / 2), highlight) << "no outline elsewhere";

    // Always counts in img, the first picture; the later one is therefore counted by a direct
    // call.
    auto inkIn = [&](const TRect &r, const std::function<bool(QRgb)> &pred) {
        return richtest::Count(img, pred, QRect(r.Left, r.Top, r.Width(), r.Height()));
    };
    const QRgb grey = Rgb(clGrayText);
    const TRect nextMonth = grid->ItemRect(6 * 6 + 5);
    // Counts only pixels of exactly the grey, without blended edges, so one solid pixel is enough.
    // The next line makes sure the number is not drawn in black as well.
    EXPECT_GT(inkIn(nextMonth, [&](QRgb c) { return c == grey; }), 0) << "the 12 July in grey";
    EXPECT_EQ(inkIn(nextMonth, [](QRgb c) { return c == qRgb(0, 0, 0); }), 0);
    // The 24th in bold, then regular once the event refuses it: more ink the first time.
    auto black = [](QRgb c) { return qGray(c) < 128; };
    // Column 2, row 3 is cell 3 * 7 + 2 = 23 counted from 0; the month begins in cell 0, so it is
    // the 24th.
    const int bold = inkIn(grid->ItemRect(2 * 6 + 3), black);
    grid->OnCalcBoldDay = [](TControl *, rtl::TDateTime, bool &accept) { accept = false; };
    grid->Invalidate();
    zeltest::Settle();
    const QImage plain = Shot(grid);
    const TRect r24 = grid->ItemRect(2 * 6 + 3);
    const int regular = richtest::Count(plain, black, QRect(r24.Left, r24.Top, r24.Width(), r24.Height()));
    EXPECT_GT(regular, 0);
    EXPECT_GT(bold, regular);
}

// --- the panel

TEST_F(DropDownTest, TheEditorsReferenceIsClearedWhenItsPanelGoes)
{
    TDropDownPanel *reference = nullptr;
    // The watched address is a local variable here, so it has to be withdrawn before the test
    // returns, which the last line does.
    TDropDownPanel::WatchReference(&reference);
    auto *mine = new TDropDownListBox(host);
    auto *other = new TDropDownCalendar(host);
    reference = mine;
    delete other;
    EXPECT_EQ(reference, mine) << "another panel leaves it";
    delete mine;
    EXPECT_EQ(reference, nullptr);
    TDropDownPanel::WatchReference(nullptr);
}

TEST_F(DropDownTest, APanelShowsInsideItsShadowAndHidingRemovesTheShadowAtOnce)
{
    // The drop location and size describe the shadow's place; the panel itself goes inside it.
    form->Show();
    auto *panel = new TDropDownListBox(host);
    panel->SetColor(clWhite);
    panel->SetShadowRadius(6);
    panel->SetDropLocation({300, 200});
    panel->SetDropSize({150, 80});
    panel->DropDown();
    ASSERT_NE(panel->ShadowWindow(), nullptr);
    // At 96 DPI s is 7. The shadow window is 150 - 1 + 7 = 156 wide and 80 - 1 + 7 = 86 high. The
    // panel is moved in by the inset of 4 and loses 8 each way, which leaves 142 x 72.
    const int s = ScaleToDpi(7), inset = panel->ShadowInset();
    EXPECT_EQ(inset, 4) << "6 / 1.6 = 3.75";
    EXPECT_EQ(panel->ShadowWindow()->BoundsRect(), Bounds(300, 200, 150 - 1 + s, 80 - 1 + s));
    EXPECT_EQ(panel->BoundsRect(), Bounds(304, 204, 150 - 8, 80 - 8));
    EXPECT_EQ(panel->Parent(), nullptr) << "a top-level popup";
    const DWORD ex = GetWindowLong(panel->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    const DWORD shadowEx = GetWindowLong(panel->ShadowWindow()->Handle(), GWL_EXSTYLE);
    // A layered window can carry a picture with per-pixel transparency. WS_EX_TRANSPARENT lets
    // mouse input pass to what lies beneath, and WS_EX_NOACTIVATE keeps the focus where it is.
    EXPECT_TRUE(shadowEx & WS_EX_LAYERED);
    EXPECT_TRUE(shadowEx & WS_EX_TRANSPARENT);
    EXPECT_TRUE(shadowEx & WS_EX_NOACTIVATE);

    // The picture: transparent in the corner, the body in the panel's colour, a shadow
    // band below the body, the outline in the edit style's focus colour.
    const QImage &img = panel->ShadowBitmap()->Image();
    richtest::SaveForViewing(img.convertToFormat(QImage::Format_ARGB32), QStringLiteral("dropdown-shadow"));
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, 0)), 0) << "top-right corner";
    // Column 2 lies in the strip between the shadow picture's edge and the panel, which starts at
    // 4. The alpha bits are forced on here so that only the colour is compared; the next line
    // checks the alpha by itself.
    EXPECT_EQ(img.pixel(2, img.height() / 2) | 0xFF000000, qRgb(255, 255, 255)) << "the body, left of the hole";
    EXPECT_EQ(qAlpha(img.pixel(2, img.height() / 2)), 255);
    // With a height of 86 this is row 82, below the 80 rows of the body and so within the shadow
    // band.
    EXPECT_GT(qAlpha(img.pixel(img.width() / 2, img.height() - s / 2 - 1)), 0) << "the shadow under the body";
    const QRgb focus = Rgb(CurrentStyleManager()->Edit()->BorderFocusedColor());
    const QRgb edge = img.pixel(img.width() / 2, 0);
    // The top row may be blended with its surroundings, so red and blue only have to come close to
    // the focus colour: their differences may add up to less than 120.
    EXPECT_LT(std::abs(qBlue(edge) - qBlue(focus)) + std::abs(qRed(edge) - qRed(focus)), 120) << "the outline";

    panel->SetVisible(false);
    EXPECT_EQ(panel->ShadowWindow(), nullptr) << "hidden: the shadow goes with it";
    // The two messages do what DropDown() and CloseUp() do, and the shadow window is created and
    // removed along with them.
    panel->Perform(WM_DROPPANEL_DROPDOWN);
    EXPECT_TRUE(panel->Visible());
    EXPECT_NE(panel->ShadowWindow(), nullptr);
    panel->Perform(WM_DROPPANEL_CLOSEUP);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(panel->ShadowWindow(), nullptr);
}

TEST_F(DropDownTest, CancelModeClosesThePanelUnlessTheInputStaysWithItOrItsOwner)
{
    form->Show();
    auto *panel = new TDropDownListBox(host);
    TPanel other(form);
    other.SetParent(form);
    // LParam carries the control that the input goes to. The panel's own list and the owner keep
    // it open; another control or none closes it.
    struct Row {
        const TControl *to;
        bool staysOpen;
    } rows[] = {{panel->List(), true}, {host, true}, {&other, false}, {nullptr, false}};
    for (const Row &r : rows) {
        // Dropped down again in every round, because the third row closes the panel and the fourth
        // has to find it open.
        panel->SetDropLocation({200, 200});
        panel->SetDropSize({100, 60});
        panel->DropDown();
        panel->Perform(WM_CANCELMODE, 0, LPARAM(r.to));
        EXPECT_EQ(panel->Visible(), r.staysOpen) << (r.to ? r.to->Name().toStdString() : "none");
    }
}

TEST_F(DropDownTest, ThePanelOpensUnderTheAtomAndAValueListWidthAlignsItRight)
{
    TDropDownList values;
    values.Add(1, QStringLiteral("Un"));
    edit->DropList = &values;
    auto *panel = new TDropDownListBox(host);
    panel->SetOwnerInfo(&content, edit, nullptr, nullptr);
    for (int width : {-1, 0, 120}) {
        SCOPED_TRACE(width);
        values.SetDropDownWidth(width);
        // DoGetPopupRect moves the location by the atom's position, so the starting point has to
        // be set again in each round.
        panel->SetDropLocation({100, 100});
        // The qualified call runs the base class version and not the list box's own, which
        // computes a size from its entries.
        panel->TDropDownPanel::DoGetPopupRect(0);
        if (width > 0) {
            EXPECT_EQ(panel->DropSize().cx, 120);
            // Left is 100 + 20 + 200 - 120 = 200, so the panel ends at 320 like the atom; top is
            // 100 + 10 + 24 = 134, right under it.
            EXPECT_EQ(panel->DropLocation(), (TPoint{100 + 20 + 200 - 120, 100 + 10 + 24})) << "right edges meet";
        } else {
            // A width of -1 or 0 means none is set: the panel is then 200 wide like the atom, and
            // their left edges meet at 120.
            EXPECT_EQ(panel->DropSize(), (TSize{200, 200}));
            EXPECT_EQ(panel->DropLocation(), (TPoint{100 + 20, 100 + 10 + 24}));
        }
    }
}

TEST_F(DropDownTest, NearTheBottomOfTheWorkAreaTheListOpensAboveTheAtom)
{
    TDropDownList values;
    for (int i = 1; i <= 5; ++i)
        values.Add(i, QStringLiteral("Valeur %1").arg(i));
    edit->DropList = &values;
    edit->DropDownStyle = dsDropDownList;
    // The monitor under the mouse pointer; its work area leaves out the taskbar.
    const TRect work = Screen().MonitorFromPoint(GetCursorPos())->WorkareaRect();
    for (bool nearBottom : {false, true}) {
        SCOPED_TRACE(nearBottom);
        // In the second round the form starts 90 above the lower limit. The atom ends at least 10
        // + 10 + 24 = 44 further down, so at most 46 pixels remain, too few for the five entries.
        form->SetBounds(work.Left + 100, nearBottom ? work.Bottom - 90 : work.Top + 100, 420, 90);
        Begin(QStringLiteral("Valeur 2"));
        TDropDownPanel *panel = Open();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->Visible());
        const TRect atom = edit->BoundsRect();
        // The atom's rectangle is in the host's coordinates and the panel's is on the screen, so
        // both corners are converted before comparing.
        const TPoint atomTop = host->ClientToScreen({atom.Left, atom.Top});
        const TPoint atomBottom = host->ClientToScreen({atom.Left, atom.Bottom});
        // Built from the drop location and size, which include the shadow; the panel's own bounds
        // are smaller by the inset.
        const TRect outer = Bounds(panel->DropLocation().X, panel->DropLocation().Y, panel->DropSize().cx,
                                   panel->DropSize().cy);
        if (nearBottom) {
            // One scaled pixel of overlap is accepted, so that the two borders may coincide. The
            // rounded corners are then the upper ones, away from the atom.
            EXPECT_LE(outer.Bottom, atomTop.Y + ScaleToDpi(1)) << "above the atom";
            EXPECT_EQ(panel->ShadowCorners(), TGPRoundCorners(rcTopLeft | rcTopRight));
        } else {
            EXPECT_GE(outer.Top, atomBottom.Y) << "below the atom";
            EXPECT_EQ(panel->ShadowCorners(), TGPRoundCorners(rcBottomLeft | rcBottomRight));
        }
        EXPECT_LE(outer.Bottom, work.Bottom);
        // Ends the edit without keeping the panel open, so that the next round starts and places
        // both afresh.
        TAtomEditor::Done(false, false);
        panel->CloseUp();
    }
}

// --- the value list

TEST_F(DropDownTest, TheListShowsEveryEntryWithHalfHeightSeparatorsThatAreNeverCurrent)
{
    TDropDownList values;
    values.Add(1, QStringLiteral("Un"));
    // The line "<->" stands for a separator. It goes in as a raw line, having neither ident nor
    // text.
    values.Items().Add(QStringLiteral("<->"));
    values.Add(2, QStringLiteral("Deux"));
    values.Add(3, QStringLiteral("Trois"));
    values.Items().Add(QStringLiteral("<->"));
    edit->DropList = &values;
    auto *panel = new TDropDownListBox(host);
    panel->SetRowHeight(22);
    edit->Ident = 2;
    panel->SetOwnerInfo(&content, edit, nullptr, nullptr);
    panel->DoFillDropList(edit);
    TDropDownItemList *list = panel->List();
    ASSERT_EQ(list->Count(), 5);
    EXPECT_TRUE(list->Item(1).Separator);
    EXPECT_EQ(list->Item(1).Tag, -1);
    // Half of the row height of 22.
    EXPECT_EQ(list->Item(1).Height, 11);
    EXPECT_EQ(list->Item(2).Text(), QStringLiteral("Deux"));
    // Three entries and two separators: 66 + 22 = 88.
    EXPECT_EQ(list->VisibleHeight(), 3 * 22 + 2 * 11);
    // Item indexes count the separators too: Un is 0, the separator 1 and Deux 2.
    EXPECT_EQ(panel->ItemIndex(), 2) << "on the atom's ident";

    // A negative ident: the entry whose text is the atom's, without case.
    edit->Ident = -1;
    edit->SetText(QStringLiteral("TROIS"));
    panel->DoFillDropList(edit);
    EXPECT_EQ(panel->ItemIndex(), 3);

    // Up and Down skip separators and stop at the ends; nothing lands on a separator.
    struct Step {
        // From item 3: Up gives 2, the next Up passes the separator at 1 and gives 0, where it
        // stays. Down goes back over 1 to 2, then 3, and stops there because only a separator
        // follows.
        WORD key;
        int index;
    } steps[] = {{VK_UP, 2}, {VK_UP, 0}, {VK_UP, 0}, {VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 3}};
    for (const Step &st : steps) {
        // A copy, since KeyDown can change the key it is given.
        WORD key = st.key;
        panel->KeyDown(key, {});
        EXPECT_EQ(panel->ItemIndex(), st.index) << st.key;
    }
    panel->SetItemIndex(1);
    EXPECT_EQ(panel->ItemIndex(), -1) << "a separator is never current";
}

TEST_F(DropDownTest, TheListOpensAtMostDropDownCountRowsHigh)
{
    TDropDownList values;
    auto *panel = new TDropDownListBox(host);
    panel->SetRowHeight(22);
    panel->SetOwnerInfo(&content, edit, nullptr, nullptr);
    edit->DropList = &values;
    const int count = CurrentStyleManager()->ComboBox()->DropDownCount();
    // Checked first because the limit of 8 is written out below; with another style value, the
    // heights would fail without showing why.
    ASSERT_EQ(count, 8);
    for (int n : {3, 8, 20}) {
        SCOPED_TRACE(n);
        values.Clear();
        for (int i = 0; i < n; ++i)
            values.Add(i, QStringLiteral("Entrée %1").arg(i));
        panel->DoFillDropList(edit);
        const int inset = 1;
        panel->DoGetPopupRect(inset);
        // Each side adds the inset and 3 more, 2 x (1 + 3) = 8. Three entries give 66 + 8 = 74,
        // while 8 and 20 entries both give 176 + 8 = 184.
        EXPECT_EQ(panel->DropSize().cy, std::min(n, 8) * 22 + 2 * (inset + 3));
        // The atom's width is the lower limit, however short the entries are.
        EXPECT_GE(panel->DropSize().cx, 200) << "at least the atom's width";
    }
    // A long entry widens the panel past the atom.
    values.Clear();
    // Sixty wide letters need more than the atom's 200 pixels, so here the text decides the width.
    values.Add(1, QString(60, u'W'));
    panel->DoFillDropList(edit);
    panel->DoGetPopupRect(1);
    EXPECT_GT(panel->DropSize().cx, 200);
}

TEST_F(DropDownTest, PageKeysMoveByWhatTheListShows)
{
    TDropDownList values;
    for (int i = 0; i < 20; ++i)
        values.Add(i, QStringLiteral("Ligne %1").arg(i));
    edit->DropList = &values;
    auto *panel = new TDropDownListBox(host);
    panel->SetRowHeight(20);
    panel->SetOwnerInfo(&content, edit, nullptr, nullptr);
    panel->DoFillDropList(edit);
    panel->SetDropLocation({100, 100});
    panel->SetShadowRadius(0);
    // The size must be computed before DropDown, which shows the panel at that size.
    panel->DoGetPopupRect(0);
    panel->DropDown();
    // 8 rows of 20 in the panel, the shadow's inset taken off: 7 whole rows fit.
    const int fit = panel->List()->ClientHeight() / 20;
    // A page moves fit - 1 rows, so with fewer than two rows the key would not move at all.
    ASSERT_GE(fit, 2);
    panel->SetItemIndex(0);
    WORD key = VK_NEXT;
    panel->KeyDown(key, {});
    // One row less than a full page, so a row stays in view as a guide: with 7 rows the index goes
    // 0, 6, 12 and back to 6.
    EXPECT_EQ(panel->ItemIndex(), fit - 1);
    key = VK_NEXT;
    panel->KeyDown(key, {});
    EXPECT_EQ(panel->ItemIndex(), 2 * (fit - 1));
    key = VK_PRIOR;
    panel->KeyDown(key, {});
    EXPECT_EQ(panel->ItemIndex(), fit - 1);
    // A full page from 18 would pass the end, so the move is cut to the last index, 19.
    panel->SetItemIndex(18);
    key = VK_NEXT;
    panel->KeyDown(key, {});
    EXPECT_EQ(panel->ItemIndex(), 19) << "stops on the last row";
}

TEST_F(DropDownTest, TypedTextIsFoundAnywhereInAnEntryFromTheCurrentOneOn)
{
    TDropDownList values;
    const char *entries[] = {"Janvier", "Mars", "Mai", "Dimanche", "Été", "été indien", "Écu", "<->", "Omar"};
    // Each entry becomes a line "number=text", so that its ident equals its index; the separator
    // is passed on unchanged.
    for (int i = 0; i < int(std::size(entries)); ++i)
        values.Items().Add(QString::fromUtf8(entries[i]) == QStringLiteral("<->")
                               ? QStringLiteral("<->")
                               : QStringLiteral("%1=%2").arg(i).arg(QString::fromUtf8(entries[i])));
    edit->DropList = &values;
    auto *panel = new TDropDownListBox(host);
    panel->SetOwnerInfo(&content, edit, nullptr, nullptr);
    panel->DoFillDropList(edit);
    struct Row {
        int from; // current item before the search (-1: none)
        const char *typed;
        int found; // -1 keeps `from`
    } rows[] = {
        {-1, "ma", 1},   // no current item: from the first; "Mars" holds "MA"
        {1, "ma", 1},    // the current one counts
        {2, "ma", 2},    // "Mai"
        {3, "ma", 3},    // "Dimanche" holds it in the middle
        {4, "MA", 8},    // on to "Omar", past the separator
        {8, "ja", 0},    // wraps to the first
        {0, "ÉT", 4},    // "Été": the same accented capital
        {0, "ét", 5},    // a small é finds "été indien", never "Été" (only a-z change case)
        {0, "éc", 0},    // and never "Écu": nothing changes
        {2, "zz", 2},
        {0, "", 0},      // an empty text matches the current entry
    };
    // The search starts at the current entry, goes to the end and wraps. From 4, "MA" passes Été,
    // été indien, Écu and the separator and stops at Omar, 8. If nothing matches, the item stays.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        // Each row sets its own starting point, so the rows do not depend on one another.
        panel->SetItemIndex(r.from);
        panel->Select(QString::fromUtf8(r.typed));
        EXPECT_EQ(panel->ItemIndex(), r.found == -1 ? r.from : r.found);
    }
}

TEST_F(DropDownTest, ChoosingAnEntryWritesTheAtomAsItsStyleAndTypeSay)
{
    TDropDownList values;
    // The colour ident 65280 is FF00 in hexadecimal, which padded to eight digits gives $0000FF00.
    // In the last row the type is plain text, so only the text is written and the ident stays -1.
    struct Row {
        TAtomDropDownStyle style;
        TAtomDataType type;
        QString line; // the chosen entry's line
        QString text;
        int ident;
    } rows[] = {
        // A pick list of idents: the description, else "$" and eight hex digits for colours.
        {dsDropDownList, dtColor, QStringLiteral("255=Rouge"), QStringLiteral("Rouge"), 255},
        {dsDropDownList, dtColor, QStringLiteral("65280="), QStringLiteral("$0000FF00"), 65280},
        {dsDropDownList, dtInteger, QStringLiteral("12="), QStringLiteral("12"), 12},
        {dsDropDownList, dtInteger, QStringLiteral("12=Douze"), QStringLiteral("Douze"), 12},
        // Free text: the description; a colour name gives that colour, another description
        // keeps the entry's own colour instead of failing.
        {dsDropDown, dtColor, QStringLiteral("255=clBlue"), QStringLiteral("clBlue"), int(clBlue)},
        {dsDropDown, dtColor, QStringLiteral("255=Rouge"), QStringLiteral("Rouge"), 255},
        {dsDropDown, dtInteger, QStringLiteral("7=Sept"), QStringLiteral("Sept"), 7},
        {dsDropDown, dtText, QStringLiteral("7=Sept"), QStringLiteral("Sept"), -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line.toStdString() + " style " + std::to_string(r.style));
        values.Clear();
        // A first entry that is never chosen, so that the result cannot come from a default of
        // item 0.
        values.Items().Add(QStringLiteral("1=Premier"));
        values.Items().Add(r.line);
        edit->DropList = &values;
        edit->DropDownStyle = r.style;
        // Cleared in each round, so that an ident found afterwards was written by this choice.
        edit->Ident = -1;
        Begin(QStringLiteral("x"), r.type);
        // Set to zero after Begin, so that only the replacement itself is counted.
        host->replaced = 0;
        TDropDownPanel *panel = Open();
        ASSERT_TRUE(panel && panel->Visible());
        auto *list = dynamic_cast<TDropDownListBox *>(panel);
        list->SetItemIndex(1);
        list->ReplaceValue();
        EXPECT_EQ(edit->Text(), r.text);
        EXPECT_EQ(edit->Ident, r.ident);
        EXPECT_EQ(host->replaced, 1) << "the owner hears of it";
        EXPECT_FALSE(panel->Visible());
        // The new text is left selected, so typing would replace it as a whole.
        EXPECT_TRUE(TAtomEditor::IsAllSelected());
        TAtomEditor::Done(false, false);
    }
    // Without a current entry nothing is written.
    Begin(QStringLiteral("x"), dtInteger);
    auto *list = dynamic_cast<TDropDownListBox *>(Open());
    // With no current item, ReplaceValue leaves the text alone and sends the owner no message.
    list->SetItemIndex(-1);
    host->replaced = 0;
    list->ReplaceValue();
    EXPECT_EQ(edit->Text(), QStringLiteral("x"));
    EXPECT_EQ(host->replaced, 0);
}

TEST_F(DropDownTest, AClickOnAnEntryChoosesItAndAColourListShowsSwatches)
{
    TDropDownList values;
    // The idents are the colours themselves, and the list's Tag carries them to the swatches.
    values.Add(int(clRed), QStringLiteral("Rouge"));
    values.Add(int(clBlue), QStringLiteral("Bleu"));
    values.Add(int(clLime), QStringLiteral("Vert"));
    edit->DropList = &values;
    edit->DropDownStyle = dsDropDownList;
    Begin(QStringLiteral("Rouge"), dtColor);
    auto *panel = dynamic_cast<TDropDownListBox *>(Open());
    ASSERT_TRUE(panel && panel->Visible());
    // The list must have been painted before the picture is taken.
    zeltest::Settle();
    TDropDownItemList *list = panel->List();
    const QImage img = Shot(list);
    richtest::SaveForViewing(img, QStringLiteral("dropdown-colours"));
    const int rowH = list->DefaultRowHeight();
    const int g = ScaleToDpi(18);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The swatch is a square of 18 scaled pixels, centred in its row and starting 2 scaled
        // pixels from the left. Its centre shows the entry's colour, and the column just inside
        // its left edge the frame.
        const int top = i * rowH + (rowH - g - 1) / 2;
        const int left = Px2;
        EXPECT_EQ(img.pixel(left + g / 2, top + g / 2), Rgb(TColor(list->Item(i).Tag))) << "the swatch";
        EXPECT_EQ(img.pixel(left + 1, top + g / 2), qRgb(0, 0, 0)) << "its black frame";
    }
    // A release on the third row picks it.
    const QPoint at(list->ClientWidth() / 2, 2 * rowH + rowH / 2);
    // A press and release at half the height of the third row; the release makes the choice,
    // writes the atom and closes the panel.
    QTest::mouseClick(ClientWidgetOf(list), Qt::LeftButton, {}, at);
    EXPECT_EQ(edit->Ident, int(clLime));
    EXPECT_EQ(edit->Text(), QStringLiteral("Vert"));
    EXPECT_FALSE(panel->Visible());
}

// --- the month calendar

TEST_F(DropDownTest, TheCalendarOpensOnTheAtomsDateAndEveryKeyWritesTheAtomAtOnce)
{
    // Has to be set before Begin, which takes the editor's mask from it; the dates expected below
    // are written in this form.
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    edit->DropDownStyle = dsDropDown;
    Begin(QStringLiteral("29/02/2024"), dtDate);
    auto *calendar = dynamic_cast<TDropDownCalendar *>(Open());
    ASSERT_TRUE(calendar && calendar->IsVisible());
    EXPECT_EQ(calendar->SelectorMode(), smDay);
    EXPECT_EQ(calendar->Date(), rtl::EncodeDate(2024, 2, 29));
    EXPECT_EQ(calendar->Calendar()->Columns(), 7);
    // Six full weeks, so that any month fits wherever its first day falls.
    EXPECT_EQ(calendar->Calendar()->ItemCount(), 42);
    // The month title is a link, so the caption is markup and only the end of the link is
    // compared.
    EXPECT_TRUE(calendar->MonthLabel()->Caption().contains(QStringLiteral(">Février 2024</a>")))
        << calendar->MonthLabel()->Caption().toStdString();
    struct Row {
        WORD key;
        const char *text;
    } rows[] = {
        {VK_PRIOR, "29/01/2024"}, {VK_NEXT, "29/02/2024"}, {VK_LEFT, "28/02/2024"}, {VK_RIGHT, "29/02/2024"},
        {VK_DOWN, "07/03/2024"},  {VK_UP, "29/02/2024"},   {VK_NEXT, "29/03/2024"}, {VK_NEXT, "29/04/2024"},
    };
    // The keys act one after another on the same date. Page Up and Page Down move a month, Left
    // and Right a day, Up and Down a week: 29 February plus 7 days is 7 March in a leap year.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        WORD key = r.key;
        calendar->KeyDown(key, {});
        // The atom's text changes with each key, without Enter, and must agree with the calendar's
        // own date.
        EXPECT_EQ(edit->Text(), QString::fromLatin1(r.text));
        EXPECT_EQ(rtl::DateToStr(calendar->Date()), QString::fromLatin1(r.text));
    }
    // Enter in day mode closes.
    WORD key = VK_RETURN;
    calendar->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(calendar->IsVisible());
}

TEST_F(DropDownTest, TheMonthTitleSwitchesToTheTwelveMonthsAndEnterComesBack)
{
    edit->DropDownStyle = dsDropDown;
    Begin(QStringLiteral("31/01/2025"), dtDate);
    auto *calendar = dynamic_cast<TDropDownCalendar *>(Open());
    ASSERT_TRUE(calendar && calendar->IsVisible());
    calendar->ToggleSelectorMode();
    EXPECT_EQ(calendar->SelectorMode(), smMonth);
    EXPECT_EQ(calendar->Calendar()->Columns(), 4);
    EXPECT_EQ(calendar->Calendar()->ItemCount(), 12);
    // Moving by one month has no use while the twelve months are on view, so only the year buttons
    // remain.
    EXPECT_FALSE(calendar->PrevMonthButton()->Visible());
    EXPECT_FALSE(calendar->NextMonthButton()->Visible());
    EXPECT_TRUE(calendar->PrevYearButton()->Visible());
    EXPECT_EQ(calendar->ItemIndex(), 0) << "January";
    // The mode as the grid's owner reports it: 2 for months, 1 for days.
    EXPECT_EQ(calendar->Perform(WM_CALENDAR_ASKMODE), 2);
    // Month keys: Right one month (the 31st clamped), Down four, Page Down a year.
    struct Row {
        WORD key;
        const char *text;
    } rows[] = {{VK_RIGHT, "28/02/2025"}, {VK_DOWN, "28/06/2025"}, {VK_NEXT, "28/06/2026"}, {VK_UP, "28/02/2026"}};
    // The steps build on one another: 31 January goes to 28 February, and the day stays 28 from
    // then on, as the original 31 is not remembered. Down adds a row of four months, Page Down a
    // year, and Up takes four months off.
    for (const Row &r : rows) {
        WORD key = r.key;
        calendar->KeyDown(key, {});
        EXPECT_EQ(edit->Text(), QString::fromLatin1(r.text));
    }
    WORD key = VK_RETURN;
    // In month mode Enter leads back to the days and is used up; only a further Enter in day mode
    // would close the calendar.
    calendar->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(calendar->IsVisible()) << "Enter in month mode returns to the days";
    EXPECT_EQ(calendar->SelectorMode(), smDay);
    EXPECT_TRUE(calendar->PrevMonthButton()->Visible());
    EXPECT_EQ(calendar->Date(), rtl::EncodeDate(2026, 2, 28));
    EXPECT_EQ(calendar->Perform(WM_CALENDAR_ASKMODE), 1);
}

TEST_F(DropDownTest, PickingAMonthWithTheMouseShowsThatMonthsDays)
{
    edit->DropDownStyle = dsDropDown;
    Begin(QStringLiteral("31/01/2025"), dtDate);
    auto *calendar = dynamic_cast<TDropDownCalendar *>(Open());
    ASSERT_TRUE(calendar && calendar->IsVisible());
    // Fixed here because the item numbers below hold only for weeks that begin on Monday.
    calendar->SetStartOfWeek(sowMonday);
    calendar->SelectorMode() == smDay ? calendar->ToggleSelectorMode() : void();
    TCalendarListBox *grid = calendar->Calendar();
    // Column 3 of the first row is April. The rectangle is read after the switch, since the month
    // cells are larger than the day cells.
    const TRect april = grid->ItemRect(3 * 3 + 0);
    QTest::mouseClick(ClientWidgetOf(grid), Qt::LeftButton, {}, QPoint(april.Left + 5, april.Top + 5));
    EXPECT_EQ(calendar->SelectorMode(), smDay);
    // April has no 31st, so the day is clamped to the 30th and written at once.
    EXPECT_EQ(edit->Text(), QStringLiteral("30/04/2025"));
    EXPECT_EQ(calendar->Date(), rtl::EncodeDate(2025, 4, 30));
    // April 2025 begins on a Tuesday: the 30th is Wednesday of the fifth week.
    EXPECT_EQ(grid->ItemIndex(), 2 * 6 + 4);
    EXPECT_TRUE(calendar->IsVisible()) << "a month pick keeps the calendar open";
    // A day pick closes it.
    const TRect day = grid->ItemRect(0 * 6 + 1);
    // Item 1 is the Monday of the second week. April starts one cell in, so cell 7 holds the 7th.
    // The day cells only exist after the month pick has switched the mode back.
    QTest::mouseClick(ClientWidgetOf(grid), Qt::LeftButton, {}, QPoint(day.Left + 5, day.Top + 5));
    EXPECT_EQ(edit->Text(), QStringLiteral("07/04/2025"));
    EXPECT_FALSE(calendar->IsVisible());
}

TEST_F(DropDownTest, NavigationButtonsTodayClearAndValidate)
{
    // Needed for the Today button, whose result would otherwise change from day to day.
    rtl::ScopedClock clock(Noon(2026, 6, 17));
    edit->DropDownStyle = dsDropDown;
    struct Row {
        // A pointer to the member function that returns the button, since the calendar itself is
        // opened only inside the loop.
        vcl::TSpeedButton *(TDropDownCalendar::*button)() const;
        const char *text;
        bool staysOpen;
    } rows[] = {
        {&TDropDownCalendar::PrevYearButton, "15/03/2023", true},
        {&TDropDownCalendar::NextYearButton, "15/03/2025", true},
        {&TDropDownCalendar::PrevMonthButton, "15/02/2024", true},
        {&TDropDownCalendar::NextMonthButton, "15/04/2024", true},
        {&TDropDownCalendar::TodayButton, "17/06/2026", false},
        {&TDropDownCalendar::ClearDateButton, "30/12/1899", false},
        {&TDropDownCalendar::ValidDateButton, "15/03/2024", false},
    };
    // The four arrows move the date and keep the calendar open; Today, Clear and Valid finish it.
    // Clear sets the date to 0, which is written as day zero of TDateTime, 30/12/1899.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        Begin(QStringLiteral("15/03/2024"), dtDate);
        auto *calendar = dynamic_cast<TDropDownCalendar *>(Open());
        ASSERT_TRUE(calendar && calendar->IsVisible());
        (calendar->*r.button)()->Click();
        EXPECT_EQ(edit->Text(), QString::fromLatin1(r.text));
        EXPECT_EQ(calendar->IsVisible(), r.staysOpen);
        // Ends the edit and closes a calendar that an arrow left open, so the next row starts from
        // 15/03/2024 again.
        TAtomEditor::Done(false, false);
        calendar->CloseUp();
    }
    EXPECT_EQ(TAtomEditor::fDropPanel ? dynamic_cast<TDropDownCalendar *>(TAtomEditor::fDropPanel)->PrevYearButton()->Hint()
                                      : QString(),
              QStringLiteral("L'année précédente"));
}

TEST_F(DropDownTest, AnAtomWithoutADateOpensOnTodayAndTakesIt)
{
    rtl::ScopedClock clock(Noon(2026, 6, 17));
    edit->DropDownStyle = dsDropDown;
    // What an empty date looks like under the mask: the separators with blanks between them, which
    // gives no date to open on.
    Begin(QStringLiteral("  /  /    "), dtDate);
    auto *calendar = dynamic_cast<TDropDownCalendar *>(Open());
    ASSERT_TRUE(calendar && calendar->IsVisible());
    // The date can carry the clock's midday fraction, so only its whole part is compared. The atom
    // has today's date although no key was pressed.
    EXPECT_EQ(std::floor(calendar->Date()), rtl::EncodeDate(2026, 6, 17));
    EXPECT_EQ(edit->Text(), QStringLiteral("17/06/2026"));
}

TEST_F(DropDownTest, TheDayHeaderFollowsTheStartOfTheWeekWithTheWeekendInRed)
{
    form->Show();
    auto *calendar = new TDropDownCalendar(host);
    calendar->SetColor(clWhite);
    calendar->Font().SetColor(clBlack);
    calendar->SetDateTime(rtl::EncodeDate(2026, 6, 17));
    calendar->SetDropLocation({200, 200});
    calendar->SetShadowRadius(6);
    // Gives the panel its size; no atom is attached here, so the date and the location were set by
    // hand above.
    calendar->DoGetPopupRect(1);
    for (TXStartOfWeek start : {sowMonday, sowSunday}) {
        SCOPED_TRACE(int(start));
        // The start of the week changes while the calendar lives on, so the header has to follow
        // on the next painting.
        calendar->SetStartOfWeek(start);
        calendar->DropDown();
        zeltest::Settle();
        const QImage img = Shot(calendar);
        richtest::SaveForViewing(img, QStringLiteral("calendar-header-%1").arg(int(start)));
        // The same geometry as the drawing: cells 34 wide at 96 DPI, and a band of names that
        // begins 20 above the grid and is sampled over 18.
        const int cellW = ScaleToDpi(35) - 1;
        const int top = calendar->Calendar()->Top() - ScaleToDpi(20);
        std::vector<bool> red;
        for (int i = 0; i < 7; ++i)
            red.push_back(richtest::Count(img, richtest::Reddish, QRect(ScaleToDpi(2) + i * cellW, top, cellW,
                                                                        ScaleToDpi(18))) > 0);
        // Saturday and Sunday are the last two columns of a Monday week, but the last and the
        // first of a Sunday week.
        const std::vector<bool> expected = start == sowMonday
                                               ? std::vector<bool>{false, false, false, false, false, true, true}
                                               : std::vector<bool>{true, false, false, false, false, false, true};
        EXPECT_EQ(red, expected);
    }
}

// What a person sees: an open value list and an open calendar, on the screen.
TEST_F(DropDownTest, AnOpenListAndAnOpenCalendarOnTheScreen)
{
    TDropDownList values;
    for (const char *name : {"Paris", "Lyon", "Marseille", "<->", "Toulouse", "Nice", "Nantes"})
        values.Add(QString::fromUtf8(name));
    edit->DropList = &values;
    edit->DropDownStyle = dsDropDownList;
    Begin(QStringLiteral("Lyon"));
    TDropDownPanel *list = Open();
    ASSERT_TRUE(list && list->Visible());
    zeltest::Settle();
    // Grabs the panel's own widget, so the shadow, being a separate window, is not in the picture.
    const QImage listShot = Shot(list);
    richtest::SaveForViewing(listShot, QStringLiteral("dropdown-list"));
    EXPECT_GT(richtest::Count(listShot, [](QRgb c) { return c == Rgb(CurrentStyleManager()->SelectionColor()); }), 0)
        << "the current entry in the selection colour";
    // Only with the variable set is the whole screen saved as well, which shows the shadow and the
    // form around the panel.
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + QStringLiteral("/screen-list.png"));
    TAtomEditor::Done(false, false);
    // The editor has to let go of the first atom before edit is pointed at another one.
    TAtomEditor::ResetState();

    edit = &AddEdit(8, 120);
    edit->DropDownStyle = dsDropDown;
    Begin(QStringLiteral("14/07/2026"), dtDate);
    auto *calendar = dynamic_cast<TDropDownCalendar *>(Open());
    ASSERT_TRUE(calendar && calendar->IsVisible());
    // DayOfWeek counts from Sunday as 1, so 2 makes the Mondays bold.
    calendar->OnCalcBoldDay = [](TControl *, rtl::TDateTime d, bool &accept) { accept = rtl::DayOfWeek(d) == 2; };
    // The calendar is already painted when the handler is set, so the panel and its grid, two
    // separate controls, must both be painted again.
    calendar->Invalidate();
    calendar->Calendar()->Invalidate();
    zeltest::Settle();
    const QImage calShot = Shot(calendar);
    richtest::SaveForViewing(calShot, QStringLiteral("dropdown-calendar"));
    EXPECT_GT(richtest::Count(calShot, richtest::Reddish), 0) << "the weekend's names";
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                             QStringLiteral("/screen-calendar.png"));
}

// A drop-down is a popup of its own, laid out at the library's DPI with no form to scale
// it: its point sizes are taken at that DPI.
TEST(DropDownCalendarDpi, PointSizesAreTakenAtTheLibrarysDpi)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        // There is no fixture here, so the DPI is set before the calendar is created and reset by
        // hand at the end of each round.
        UpdateDpiMetrics(dpi, 96, true);
        auto calendar = std::make_unique<TDropDownCalendar>();
        EXPECT_EQ(calendar->CurrentPPI(), dpi);
        for (vcl::TControl *c : {static_cast<vcl::TControl *>(calendar.get()),
                                 static_cast<vcl::TControl *>(calendar->MonthLabel()),
                                 static_cast<vcl::TControl *>(calendar->TodayButton())}) {
            // Font heights are negative for a size in points, with 72 points to the inch: 10
            // points give -13 at 96 DPI and -20 at 144. Read back as a size, both must still be
            // 10.
            EXPECT_EQ(c->Font().Height(), -vcl::MulDiv(10, dpi, 72));
            EXPECT_EQ(c->Font().Size(), 10);
        }
        // Destroyed while its own DPI is still in force, before the metrics return to 96.
        calendar.reset();
        ResetDpiMetrics();
    }
}
