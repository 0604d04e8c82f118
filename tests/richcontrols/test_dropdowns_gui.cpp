// The drop-down panels of edit atoms: the shadowed panel, the value list and its search,
// the calendar's cell grid and the month calendar, alone and through the atom editor.
#include "richcontrols/Didar.Classes.CalendarListBox.h"
#include "richcontrols/Didar.Utils.DropDownCalendar.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

QDateTime Noon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

// Records the grid's messages as the calendar panel would receive them.
class GridOwner : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    QList<std::pair<UINT, WPARAM>> messages;

protected:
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
    TAtomDataType dropType = dtText;
    int replaced = 0;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_ATOMEDIT_DROPTYPE) {
            m.Result = dropType;
            return;
        }
        if (m.Msg == WM_DROPPANEL_REPLACED)
            ++replaced;
        if (m.Msg >= WM_ATOMEDIT_DONE && m.Msg <= WM_ATOMEDIT_ELLIPSIS)
            return;
        TCustomControl::Dispatch(m);
    }
    void KeyDown(WORD &key, TShiftState shift) override
    {
        if (TAtomEditor::IsOwner(this))
            TAtomEditor::KeyDown(key, shift);
    }
};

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
        edit = &content.AddEdit();
        edit->SetID(7);
        edit->fLeft = 20;
        edit->fTop = 10;
        edit->fWidth = 200;
        edit->fHeight = 24;
        edit->SetClientRect(Bounds(4, 2, 192, 20));
    }
    void TearDown() override
    {
        TAtomEditor::ResetState();
        delete form;
        QCoreApplication::processEvents();
    }

    // An edit of the atom with `text`, as a host starts it.
    void Begin(const QString &text, TAtomDataType type = dtText)
    {
        edit->DataType = type;
        edit->SetText(text);
        form->Show();
        zeltest::Settle();
        host->SetFocus();
        TAtomEditor::SetTagY(edit);
        TAtomEditor::Init(host, &content, edit, Bounds(0, 0, 380, 60), edit->BoundsRect(), text, 0);
        if (type == dtDate) {
            TAtomEditor::MoveCursor(0);
            TAtomEditor::SetDateMask(rtl::FormatSettings().ShortDateFormat);
        }
        TAtomEditor::ShowCursor();
    }
    // Opens the atom's panel through the editor.
    TDropDownPanel *Open()
    {
        host->dropType = edit->DataType;
        TAtomEditor::DropDown(host, {});
        return TAtomEditor::fDropPanel;
    }

    TRichContent content;
    TForm *form = nullptr;
    Host *host = nullptr;
    TAtomEdit *edit = nullptr;
};

QImage Shot(TWinControl *control)
{
    return ClientWidgetOf(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb Rgb(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// --- the calendar's cell grid

class CalendarGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = new GridOwner(nullptr);
        owner->SetBounds(0, 0, 260, 200);
        grid = new TCalendarListBox(owner);
        grid->SetBounds(2, 54, 7 * 34, 2 + 6 * 20);
        grid->SetItemHeight(20);
        grid->SetColumns(7);
        grid->SetItemCount(42);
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
        grid->SetMode(smMonth);
        grid->SetColumns(4);
        grid->SetItemHeight(grid->ClientHeight() / 3);
        grid->SetItemCount(12);
    }
    // Press and release at the centre of item `index`.
    void Click(int index, Qt::MouseButton button = Qt::LeftButton)
    {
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
    for (const Row &r : rows) {
        SCOPED_TRACE(QStringLiteral("%1-%2 start %3").arg(r.y).arg(r.m).arg(int(r.start)).toStdString());
        grid->SetStartOfWeek(r.start);
        grid->SetDatim(rtl::EncodeDate(r.y, r.m, 1));
        rtl::TDateTime date = 0;
        EXPECT_EQ(grid->GetCellDay(date, 0, 0), r.firstCode);
        EXPECT_EQ(date, r.first);
        EXPECT_EQ(grid->ItemIndex(), r.dayOneItem) << "day 1 selected";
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
    EXPECT_EQ(grid->GetCellDay(date, 1, 4), 30);
    EXPECT_EQ(grid->GetCellDay(date, 2, 4), 1001);
    EXPECT_EQ(date, rtl::EncodeDate(2026, 7, 1));
    EXPECT_EQ(grid->GetCellDay(date, 6, 5), 1012);
    EXPECT_EQ(date, rtl::EncodeDate(2026, 7, 12));
    // December rolls into next year.
    grid->SetDatim(rtl::EncodeDate(2026, 12, 5));
    EXPECT_EQ(grid->GetCellDay(date, 6, 5), 1010);
    EXPECT_EQ(date, rtl::EncodeDate(2027, 1, 10));
}

TEST_F(CalendarGridTest, ChangesAreReportedOnceAndAHiddenGridOnlyStoresTheDate)
{
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    EXPECT_EQ(changes, (std::vector<rtl::TDateTime>{rtl::EncodeDate(2026, 6, 17)})) << "no change, no event";

    changes.clear();
    grid->SetVisible(false);
    grid->SetDatim(rtl::EncodeDate(2026, 8, 3));
    EXPECT_TRUE(changes.empty()) << "hidden: no event";
    EXPECT_EQ(grid->Datim(), rtl::EncodeDate(2026, 8, 3));
    EXPECT_EQ(grid->ItemIndex(), 14) << "the view stays on June";

    grid->SetVisible(true);
    grid->SetDatim(rtl::EncodeDate(2026, 8, 4));
    EXPECT_EQ(changes, (std::vector<rtl::TDateTime>{rtl::EncodeDate(2026, 8, 4)}));
    EXPECT_EQ(grid->MonthOffset(), -4) << "August's view (Saturday the 1st)";
    EXPECT_EQ(grid->ItemIndex(), 1 * 6 + 1) << "Tuesday of the second week";
}

TEST_F(CalendarGridTest, MonthCellsKeepTheDayClampedToTheMonthsEnd)
{
    MonthMode();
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
        EXPECT_EQ(grid->GetCellDay(date, r.col, r.row), d) << "the code is the day";
        EXPECT_EQ(date, r.to);
        EXPECT_EQ(grid->ItemIndex(), ((m - 1) % 4) * 3 + (m - 1) / 4);
    }
}

TEST_F(CalendarGridTest, ReleasingTheLeftButtonPicksTheCellAndTellsTheOwner)
{
    owner->Show();
    zeltest::Settle();
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 17));
    changes.clear();
    // The right button picks nothing.
    Click(4 * 6 + 3, Qt::RightButton);
    EXPECT_TRUE(owner->messages.isEmpty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(grid->Datim(), rtl::EncodeDate(2026, 6, 17));

    // A grey cell of the next month: Thursday of the fifth week is 2 July.
    Click(3 * 6 + 4);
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
    Click(3 * 3 + 0);
    ASSERT_EQ(owner->messages.size(), 1);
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
        QWheelEvent e(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, delta), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    };
    wheel(-120);
    EXPECT_EQ(grid->TopRow(), 3);
    wheel(120);
    EXPECT_EQ(grid->TopRow(), 0);
    wheel(120);
    EXPECT_EQ(grid->TopRow(), 0) << "never above the first row";
}

TEST_F(CalendarGridTest, TodayIsOutlinedOtherMonthsAreGreyAndBoldDaysAsked)
{
    rtl::ScopedClock clock(Noon(2026, 6, 17));
    owner->Show();
    zeltest::Settle();
    grid->SetColor(clWhite);
    grid->Font().SetColor(clBlack);
    grid->SetStartOfWeek(sowMonday);
    grid->SetDatim(rtl::EncodeDate(2026, 6, 3)); // today is another cell than the selected one
    std::vector<rtl::TDateTime> asked;
    grid->OnCalcBoldDay = [&](TControl *, rtl::TDateTime d, bool &accept) {
        asked.push_back(d);
        accept = d == rtl::EncodeDate(2026, 6, 24);
    };
    grid->Invalidate();
    zeltest::Settle();
    const QImage img = Shot(grid);
    richtest::SaveForViewing(img, QStringLiteral("calendar-grid"));
    EXPECT_EQ(asked.size(), 42u) << "every day cell, the other months' included";

    const TRect today = grid->ItemRect(2 * 6 + 2);
    const QRgb highlight = Rgb(clHighlight);
    EXPECT_EQ(img.pixel(today.Left, (today.Top + today.Bottom) / 2), highlight) << "outline, left side";
    EXPECT_EQ(img.pixel(today.Right - 1, (today.Top + today.Bottom) / 2), highlight) << "outline, right side";
    const TRect other = grid->ItemRect(1 * 6 + 2);
    EXPECT_NE(img.pixel(other.Left, (other.Top + other.Bottom) / 2), highlight) << "no outline elsewhere";

    auto inkIn = [&](const TRect &r, const std::function<bool(QRgb)> &pred) {
        return richtest::Count(img, pred, QRect(r.Left, r.Top, r.Width(), r.Height()));
    };
    const QRgb grey = Rgb(clGrayText);
    const TRect nextMonth = grid->ItemRect(6 * 6 + 5);
    EXPECT_GT(inkIn(nextMonth, [&](QRgb c) { return c == grey; }), 0) << "the 12 July in grey";
    EXPECT_EQ(inkIn(nextMonth, [](QRgb c) { return c == qRgb(0, 0, 0); }), 0);
    // The 24th in bold, then regular once the event refuses it: more ink the first time.
    auto black = [](QRgb c) { return qGray(c) < 128; };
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
