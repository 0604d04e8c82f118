// Window scroll bars with their SB_ codes, window timers, the window life cycle, hints.
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// A control with a border and a vertical scroll bar that records the messages it gets and counts
// its window's creations and destructions. It answers WM_VSCROLL as a scrolling control would, by
// reading the bar's state, working out the new position and writing it back. The hint fields let a
// test decide how CM_HINTSHOW is answered: another text, one hint per band, or a refusal.
class Scroller : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    QStringList log;
    int creates = 0, destroys = 0;
    bool hintRefused = false;
    QString hintText;
    int hintBand = 0; // > 0: a hint per band of that height, numbered, as a tree has per row

protected:
    void CreateParams(TCreateParams &p) override
    {
        // The base fills in the parameters first; adding the styles before that call could see
        // them overwritten.
        TCustomControl::CreateParams(p);
        p.Style |= WS_VSCROLL | WS_BORDER;
    }
    void CreateWnd() override
    {
        TCustomControl::CreateWnd();
        ++creates;
    }
    void DestroyWnd() override
    {
        ++destroys;
        TCustomControl::DestroyWnd();
    }
    void Dispatch(TMessage &m) override
    {
        switch (m.Msg) {
        case WM_VSCROLL: {
            // The low word of WParam is the scroll code and the high word a position, which the
            // log shows as 0 for the line, page and end codes.
            const int code = LOWORD(m.WParam);
            log << QStringLiteral("vscroll %1 %2").arg(code).arg(HIWORD(m.WParam));
            SCROLLINFO si;
            // Everything is read because the new position may depend on the page or on the track
            // position. A code without a branch below, such as SB_THUMBTRACK or SB_ENDSCROLL,
            // leaves nPos as it was, so writing it back moves nothing.
            si.fMask = SIF_ALL;
            GetScrollInfo(Handle(), SB_VERT, si);
            if (code == SB_LINEDOWN)
                si.nPos += 1;
            if (code == SB_PAGEDOWN)
                si.nPos += int(si.nPage);
            if (code == SB_THUMBPOSITION)
                si.nPos = si.nTrackPos;
            // Narrowed to the position so that range and page are left alone. Line and page steps
            // need no limit of their own here, since SetScrollInfo clamps the position.
            si.fMask = SIF_POS;
            SetScrollInfo(Handle(), SB_VERT, si, true);
            return;
        }
        case WM_TIMER:
            log << QStringLiteral("timer %1").arg(m.WParam);
            return;
        case CM_HINTSHOW: {
            // LParam points to the sender's own structure; what is changed in it is the answer,
            // and it must not be kept after this message.
            auto *info = reinterpret_cast<THintInfo *>(m.LParam);
            log << "hintshow";
            if (!hintText.isEmpty())
                info->HintStr = hintText;
            if (hintBand > 0) {
                // Integer division rounds down to the start of the band: with a height of 20, y 25
                // gives top 20, a rectangle from 20 to 40 and the number 1.
                const int top = info->CursorPos.Y / hintBand * hintBand;
                info->CursorRect = TRect{0, top, ClientWidth(), top + hintBand};
                info->HintStr = hintText + QString::number(top / hintBand);
            }
            // A nonzero result refuses the hint. The rectangle has been filled in by then, so even
            // a refusal says which area it is for.
            m.Result = hintRefused ? 1 : 0;
            return;
        }
        }
        TCustomControl::Dispatch(m);
    }
};

// A distinct hint window class with a counter, which the factory installed by the hint test
// raises, so that the test can tell the layer created its window through that factory.
class TaggedHint : public THintWindow {
public:
    using THintWindow::THintWindow;
    static int made;
};
int TaggedHint::made = 0;

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(50, 50, 300, 200);
        box = new Scroller(form);
        box->SetBounds(10, 10, 120, 100);
        box->SetParent(form);
        form->Show();
        // Tests send mouse events to the form's window and grab its pixels, so it must be on
        // screen before they start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    }
    void TearDown() override { ResetForms(); }
    // The Qt scroll bar behind the control's vertical bar; moving it directly stands for what the
    // user does with the mouse.
    QScrollBar *Bar() { return ScrollBarOf(box, SB_VERT); }
    TForm *form = nullptr;
    Scroller *box = nullptr;
};

} // namespace

TEST_F(WindowsTest, ScrollBarsReportTheirCodesAndFollowTheWindowsPosition)
{
    ASSERT_TRUE(box->HandleAllocated());
    const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, 96);
    // The 120 by 100 box loses one pixel of border on each side, and the bar's width comes off the
    // right: 119 - bar.
    EXPECT_EQ(box->ClientInWindow(), Rect(1, 1, 119 - bar, 99));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 200; // clamped to the last page
    // With a range of 0 to 99 and a page of 10, the last position that still fills a page is 99 -
    // 10 + 1 = 90; the call returns the position really set.
    EXPECT_EQ(SetScrollInfo(box->Handle(), SB_VERT, si, true), 90);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->maximum(), 90);
    EXPECT_EQ(Bar()->pageStep(), 10);

    si.fMask = SIF_POS;
    si.nPos = 5;
    SetScrollInfo(box->Handle(), SB_VERT, si, true);
    // The control's own handler does the moving: from 5 a line step gives 6 and a page step 6 + 10
    // = 16. Each action is logged as its code, 1 and then 3, followed by the end code 8.
    Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(box->log, QStringList({"vscroll 1 0", "vscroll 8 0", "vscroll 3 0", "vscroll 8 0"}));
    EXPECT_EQ(Bar()->value(), 16);

    // Dragging the thumb: tracking reports the track position, the release the final one.
    box->log.clear();
    Bar()->setSliderDown(true);
    // With the slider held down only the track position changes to 40; nPos stays 16, because the
    // handler ignores the tracking code 5. On release code 4 arrives and the handler takes over
    // the track position.
    Bar()->setSliderPosition(40);
    si.fMask = SIF_TRACKPOS | SIF_POS;
    GetScrollInfo(box->Handle(), SB_VERT, si);
    EXPECT_EQ(si.nTrackPos, 40);
    EXPECT_EQ(si.nPos, 16);
    Bar()->setSliderDown(false);
    EXPECT_EQ(box->log, QStringList({"vscroll 5 40", "vscroll 4 40", "vscroll 8 0"}));
    GetScrollInfo(box->Handle(), SB_VERT, si);
    EXPECT_EQ(si.nPos, 40);

    // A range that the page covers hides the bar and gives its width back to the client.
    si.fMask = SIF_RANGE | SIF_PAGE;
    // The range 0 to 5 has six positions and the page holds ten, so there is nothing to scroll.
    // Without the bar the client is 120 less two border pixels, 118 wide.
    si.nMax = 5;
    si.nPage = 10;
    SetScrollInfo(box->Handle(), SB_VERT, si, true);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(box->ClientWidth(), 118);
    EXPECT_FALSE(GetWindowLong(box->Handle(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(WindowsTest, RecreatingKeepsTheHandleTimersAndWidgets)
{
    const HWND h = box->Handle();
    QWidget *client = ClientWidgetOf(box);
    ASSERT_TRUE(rtl::SetTimer(h, 7, 1));
    box->RecreateWnd();
    EXPECT_EQ(box->Handle(), h);
    EXPECT_EQ(ClientWidgetOf(box), client);
    // One creation came from SetUp and one from RecreateWnd. No destruction is counted, because
    // recreating goes on with the same handle and widgets, and so the timer set before it still
    // fires.
    EXPECT_EQ(box->creates, 2);
    EXPECT_EQ(box->destroys, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->log.contains("timer 7"); }, 2000));

    box->DestroyHandle();
    EXPECT_EQ(box->destroys, 1);
    // Once the handle is destroyed, messages and timers for the old number are refused; the timer
    // went with the window.
    EXPECT_FALSE(rtl::PostMessage(h, WM_USER));
    EXPECT_FALSE(rtl::KillTimer(h, 7));
    // Asking for Handle() creates a window again when there is none.
    EXPECT_NE(box->Handle(), h); // a new handle, never the old number
}

TEST_F(WindowsTest, HintsAreShownThroughTheirClassAndCancelled)
{
    // The part before the bar is the short hint, the one expected in the hint window below.
    box->SetHint("Aide courte|Aide longue");
    box->SetShowHint(true);
    // The layer calls this factory when it needs a hint window, which is how an application
    // supplies its own class.
    HintManager().HintWindowClass = [] {
        ++TaggedHint::made;
        return new TaggedHint(nullptr);
    };
    const TPoint inside = box->ClientToScreen({20, 20});
    HintManager().ActivateHint(inside);
    ASSERT_TRUE(HintManager().HintActive());
    EXPECT_EQ(TaggedHint::made, 1);
    EXPECT_EQ(HintManager().HintWindow()->Caption(), "Aide courte");
    EXPECT_EQ(HintManager().HintControl(), box);
    EXPECT_TRUE(box->log.contains("hintshow"));
    EXPECT_GE(HintManager().HintWindow()->Top(), inside.Y);

    // A click cancels it.
    QWindow *w = FrameWidgetOf(form)->windowHandle();
    // The point 40,40 lies inside the box, so the hint is cancelled by the click itself and not by
    // the mouse leaving the control.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(HintManager().HintActive());

    // The control may change the text, or refuse.
    box->hintText = "Autre";
    HintManager().ActivateHint(inside);
    EXPECT_EQ(HintManager().HintWindow()->Caption(), "Autre");
    HintManager().CancelHint();
    box->hintRefused = true;
    HintManager().ActivateHint(inside);
    EXPECT_FALSE(HintManager().HintActive());

    // Resting the mouse shows the hint after the pause; leaving the control cancels it.
    box->hintRefused = false;
    HintManager().SetHintPause(1);
    // Starts outside the box, so that the next move really enters it and begins the pause,
    // shortened to 1 ms here.
    QTest::mouseMove(w, QPoint(5, 150));
    QTest::mouseMove(w, QPoint(40, 40));
    EXPECT_TRUE(QTest::qWaitFor([] { return HintManager().HintActive(); }, 2000));
    QTest::mouseMove(w, QPoint(250, 150));
    // Checked without waiting: leaving the control must cancel at once, not after a pause.
    EXPECT_FALSE(HintManager().HintActive());
}

TEST_F(WindowsTest, AControlWithoutHintTextIsAskedAgainForEachPartItAnswersFor)
{
    // No hint text of its own: its rows have hints, which only its CM_HINTSHOW knows.
    box->SetHint(QString());
    box->SetShowHint(true);
    box->hintText = QStringLiteral("Ligne ");
    box->hintBand = 20;
    HintManager().SetHintPause(1);
    QWindow *w = FrameWidgetOf(form)->windowHandle();
    auto shown = [](const QString &text) {
        return QTest::qWaitFor([&] { return HintManager().HintActive() && HintManager().HintWindow()->Caption() == text; },
                               2000);
    };
    QTest::mouseMove(w, QPoint(250, 150));
    QTest::mouseMove(w, QPoint(40, 15)); // client y 5: band 0
    EXPECT_TRUE(shown(QStringLiteral("Ligne 0")));
    // Remembered as the base for what follows: the move to band 1 adds one question and the
    // refused one in band 2 another, hence asked + 2 below.
    const qsizetype asked = box->log.count(QStringLiteral("hintshow"));
    // Within the band nothing is asked again; into the next band the hint follows.
    QTest::mouseMove(w, QPoint(60, 25));
    QCoreApplication::processEvents();
    EXPECT_EQ(box->log.count(QStringLiteral("hintshow")), asked);
    QTest::mouseMove(w, QPoint(60, 35)); // client y 25: band 1
    EXPECT_TRUE(shown(QStringLiteral("Ligne 1")));
    // A refusal also covers its band: moving inside it asks nothing more.
    box->hintRefused = true;
    QTest::mouseMove(w, QPoint(60, 55)); // band 2
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->log.count(QStringLiteral("hintshow")) == asked + 2; }, 2000));
    QTest::mouseMove(w, QPoint(70, 57));
    // 20 ms is well beyond the 1 ms pause, so a second question for the same band would have been
    // logged by now.
    QTest::qWait(20);
    EXPECT_EQ(box->log.count(QStringLiteral("hintshow")), asked + 2);
    EXPECT_FALSE(HintManager().HintActive());
}

namespace {

// A window with a caption band of its own above the client area.
class Captioned : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    QStringList log;

protected:
    void Dispatch(TMessage &m) override
    {
        switch (m.Msg) {
        case WM_NCCALCSIZE: {
            // The base computes the client rectangle first and the band is then taken off its top.
            // Of an 80 pixel high control, 20 to 80 remains as client area.
            TCustomControl::Dispatch(m);
            reinterpret_cast<NCCALCSIZE_PARAMS *>(m.LParam)->rgrc[0].Top += 20;
            return;
        }
        case WM_NCHITTEST: {
            // The base has reported the band as border. In client coordinates a point above the
            // client area has a negative y, and only such points are turned into caption.
            TCustomControl::Dispatch(m);
            const TPoint p = ScreenToClient(PointFromLParam(m.LParam));
            if (m.Result == HTBORDER && p.Y < 0)
                m.Result = HTCAPTION;
            return;
        }
        // WParam is the hit code that WM_NCHITTEST gave. Returning here keeps the press from the
        // base's own handling.
        case WM_NCLBUTTONDOWN:
            log << QStringLiteral("nc down %1").arg(m.WParam);
            return;
        case WM_LBUTTONDOWN: {
            const TPoint p = PointFromLParam(m.LParam);
            log << QStringLiteral("down %1,%2").arg(p.X).arg(p.Y);
            // Unlike the non-client press, this one goes on to the base, whose click handling ends
            // in Click().
            break;
        }
        }
        TCustomControl::Dispatch(m);
    }
    // Throws on purpose, to show where an exception from an event handler ends up.
    void Click() override { throw rtl::EInvalidOperation("refusé"); }
};

} // namespace

TEST_F(WindowsTest, TheNonClientBandTakesItsOwnMessagesAndHandlerErrorsStayInTheLayer)
{
    auto *c = new Captioned(form);
    c->SetBounds(150, 10, 100, 80);
    c->SetParent(form);
    EXPECT_EQ(c->ClientInWindow(), Rect(0, 20, 100, 80));
    EXPECT_EQ(ClientWidgetOf(c)->geometry(), QRect(0, 20, 100, 60));
    QStringList errors;
    // The handler refers to the local `errors`, so it is removed again after the clicks, before
    // that list goes out of scope.
    rtl::Application().OnException = [&](const std::exception &e) { errors << QString::fromUtf8(e.what()); };
    QWindow *w = FrameWidgetOf(form)->windowHandle();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(160, 15)); // in the caption band
    // The control starts at 150,10 and its client area 20 lower, so 160,40 arrives as 10,10, while
    // 160,15 above is only 5 pixels down and hits the band.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(160, 40)); // in the client area
    rtl::Application().OnException = nullptr;
    EXPECT_EQ(c->log, QStringList({QStringLiteral("nc down %1").arg(HTCAPTION), "down 10,10"}));
    // The click's exception reached the application's handler, not Qt.
    EXPECT_EQ(errors, QStringList({"refusé"}));
    EXPECT_EQ(DialogOwnerWindow(), FrameWidgetOf(form));
}

TEST(TickCount, TestsDriveTheClockAndGiveItBack)
{
    DWORD now = 0xFFFFFFF0u;
    // The source reads the local `now` by reference, so the former one must be put back before
    // this test returns.
    TTickSource former = SetTickCountSource([&] { return now; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 exceeds 32 bits and leaves 0x10, as unsigned arithmetic drops the carry.
    now += 0x20; // wraps as the system's does
    EXPECT_EQ(GetTickCount(), 0x10u);
    SetTickCountSource(former);
    const DWORD a = GetTickCount();
    // Subtracting as unsigned numbers gives the elapsed time even if the counter wraps between the
    // two calls.
    EXPECT_LT(GetTickCount() - a, 1000u);
}

TEST_F(WindowsTest, CursorsComeFromTheControlUnderTheMouseUnlessTheScreenSetsOne)
{
    // A graphic control has no window of its own, so its cursor has to appear on the form's client
    // widget while the mouse is over it; that widget is the one checked below.
    auto *link = new TGraphicControl(form);
    link->SetBounds(200, 20, 50, 20);
    link->SetCursor(crHandPoint);
    link->SetParent(form);
    form->SetCursor(crIBeam);
    QWindow *w = FrameWidgetOf(form)->windowHandle();
    QWidget *client = ClientWidgetOf(form);
    QTest::mouseMove(w, QPoint(210, 25));
    EXPECT_EQ(client->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(w, QPoint(210, 150));
    EXPECT_EQ(client->cursor().shape(), Qt::IBeamCursor);
    // The screen's cursor becomes Qt's override cursor, which wins over the widgets' own.
    // crDefault takes the override away, so the controls' cursors apply again.
    Screen().SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen().SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowsTest, TheFrameIsPaintedAroundTheClientAndScrollingMovesTheChildren)
{
    QWidget *frame = FrameWidgetOf(box);
    const QImage shot = frame->grab().toImage();
    // The box is 120 wide, so x 0 and x 119 are its outermost columns, the border; 1,1 is the
    // first pixel of the client area.
    EXPECT_EQ(shot.pixelColor(0, 0), ToQColor(clWindowFrame));
    EXPECT_EQ(shot.pixelColor(119, 50), ToQColor(clWindowFrame));
    EXPECT_EQ(shot.pixelColor(1, 1), ToQColor(clWindow)); // the client's erased background

    auto *inner = new TGraphicControl(box);
    inner->SetBounds(10, 30, 20, 20);
    inner->SetParent(box);
    // Clears what is already waiting to be painted, so that the update area checked below comes
    // from the scroll alone.
    box->ValidateAll();
    // Scrolling by -25 takes the child from y 30 to 5, because SW_SCROLLCHILDREN moves the
    // controls along with the content.
    ScrollWindowEx(box->Handle(), 0, -25, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
    EXPECT_EQ(inner->BoundsRect(), Bounds(10, 5, 20, 20));
    EXPECT_EQ(box->UpdateRect(), box->ClientRect());
    // RDW_UPDATENOW paints before the call returns, which is why the update area must be empty
    // right after it.
    EXPECT_TRUE(RedrawWindow(box->Handle(), nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW));
    EXPECT_TRUE(box->UpdateRect().IsEmpty());
}

TEST(Timer, FiresWhileEnabledAndStopsWhenDisabledOrFreed)
{
    int ticks = 0;
    auto *timer = new TTimer();
    timer->SetInterval(1);
    timer->SetOnTimer([&](TTimer *sender) {
        EXPECT_EQ(sender, timer);
        // The timer is switched off from inside its own handler; no further tick may follow, so
        // the count has to stay at exactly 3 after the wait.
        if (++ticks == 3)
            sender->SetEnabled(false);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    QTest::qWait(20);
    EXPECT_EQ(ticks, 3);
    timer->SetInterval(0);
    timer->SetEnabled(true); // interval 0: quiet
    QTest::qWait(20);
    EXPECT_EQ(ticks, 3);
    // Still enabled from the step above, so the new interval starts it. It is deleted before any
    // events are processed, so a tick that is already due must not reach the freed object.
    timer->SetInterval(1);
    delete timer; // nothing fires for a freed timer
    QTest::qWait(20);
    EXPECT_EQ(ticks, 3);
}

TEST(ChildWindows, AHiddenChildStaysHiddenWhenItsFormShows)
{
    // Qt shows a child widget with its parent unless the child was hidden on purpose; a
    // hidden control (made so before or after its parent, in code or by a form file's
    // order) must not appear as an unpainted rectangle.
    auto *form = new TForm(&rtl::Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 50, 300, 200);
    auto *panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 150);
    auto *hiddenFirst = new TPanel(form);
    // Hidden before it gets a parent, while the next panel is hidden after; both orders must give
    // the same result. The third panel is left alone, to show that siblings do appear with the
    // form.
    hiddenFirst->SetVisible(false);
    hiddenFirst->SetParent(panel);
    auto *hiddenAfter = new TPanel(form);
    hiddenAfter->SetParent(panel);
    hiddenAfter->SetVisible(false);
    auto *shown = new TPanel(form);
    shown->SetParent(panel);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
    EXPECT_FALSE(FrameWidgetOf(hiddenFirst)->isVisible());
    EXPECT_FALSE(FrameWidgetOf(hiddenAfter)->isVisible());
    EXPECT_TRUE(FrameWidgetOf(shown)->isVisible());
    EXPECT_TRUE(FrameWidgetOf(panel)->isVisible());
    // Staying hidden must not be final: once the form is up, making the control visible has to
    // show its widget.
    hiddenFirst->SetVisible(true);
    EXPECT_TRUE(FrameWidgetOf(hiddenFirst)->isVisible());
    // This test has no fixture, so it clears its form itself.
    ResetForms();
}
