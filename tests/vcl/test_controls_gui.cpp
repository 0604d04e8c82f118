// The control layer on the offscreen platform: a custom control inside a form, painting,
// mouse order, enter and leave, capture, focus, posted messages, DPI scaling.
#include "platform/rtl/Application.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/qstring_printer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Records the messages and events it sees, in order.
class Probe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    QStringList log;
    TColor fill = clRed;

    // The entry is written before the base class handles the message, so it stands ahead of
    // whatever that handling logs in turn.
    void Dispatch(TMessage &m) override
    {
        switch (m.Msg) {
        // The VCL passes a child's enter and leave on to its parent with the child in LParam.
        // Taking 0 alone keeps the log to the control's own.
        case CM_MOUSEENTER: if (m.LParam == 0) log << "enter"; break;
        case CM_MOUSELEAVE: if (m.LParam == 0) log << "leave"; break;
        case CM_ENTER: log << "CM_ENTER"; break;
        case CM_EXIT: log << "CM_EXIT"; break;
        default:
            if (m.Msg >= WM_USER && m.Msg < WM_USER + 100)
                log << QStringLiteral("user%1:%2:%3").arg(m.Msg - WM_USER).arg(m.WParam).arg(m.LParam);
        }
        TCustomControl::Dispatch(m);
    }

protected:
    void Paint() override
    {
        Canvas().Brush().SetColor(fill);
        Canvas().FillRect(ClientRect());
    }
    // The entry holds the button number, a d for a double click, and the position in the control:
    // "down0d 20,20" is the second press of a double click at 20, 20.
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        log << QStringLiteral("down%1%2 %3,%4").arg(int(b)).arg(s & ssDouble ? "d" : "").arg(x).arg(y);
    }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override
    {
        log << QStringLiteral("up%1 %2,%3").arg(int(b)).arg(x).arg(y);
    }
    void MouseMove(TShiftState, int x, int y) override { log << QStringLiteral("move %1,%2").arg(x).arg(y); }
    void Click() override { log << "click"; }
    void DblClick() override { log << "dblclick"; }
};

// The counterpart of Probe without a window of its own: its painting and mouse messages reach it
// through the parent, which makes its coordinates worth checking.
class GraphicProbe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    QStringList log;

    void Dispatch(TMessage &m) override
    {
        if (m.Msg == CM_MOUSEENTER && m.LParam == 0)
            log << "enter";
        if (m.Msg == CM_MOUSELEAVE && m.LParam == 0)
            log << "leave";
        TGraphicControl::Dispatch(m);
    }

protected:
    void Paint() override
    {
        Canvas().Brush().SetColor(clBlue);
        Canvas().FillRect(ClientRect());
    }
    void MouseDown(TMouseButton, TShiftState, int x, int y) override { log << QStringLiteral("down %1,%2").arg(x).arg(y); }
    void MouseMove(TShiftState, int x, int y) override { log << QStringLiteral("move %1,%2").arg(x).arg(y); }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override { log << QStringLiteral("up %1,%2").arg(x).arg(y); }
};

// Mouse and key events are sent to the form's top window, so they pass through the layer's own
// search for the control under the pointer or in focus.
QWindow *WindowOf(TWinControl *form)
{
    return FrameWidgetOf(form)->windowHandle();
}

// The second pass picks up events that were posted while the first was being handled.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The probe covers x 10 to 109 and y 20 to 69 of the form. A point sent to the window is therefore
// 10 and 20 larger than the one the probe logs: 30, 40 arrives as 20, 20.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm();
        // Without a border, window coordinates and client coordinates are the same, and the sums
        // in the tests rely on it.
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 300, 200);
        probe = new Probe(form);
        probe->SetBounds(10, 20, 100, 50);
        probe->SetParent(form);
    }
    // Pumping after the reset lets events still queued for the forms run out before the next test
    // starts.
    void TearDown() override
    {
        ResetForms();
        Pump();
    }
    void ShowForm()
    {
        form->Show();
        // A failed ASSERT here returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(form)));
        Pump();
    }
    TForm *form = nullptr;
    Probe *probe = nullptr;
};

} // namespace

TEST_F(ControlsTest, PaintsThroughThePaintEventAndIntoMemory)
{
    auto *graphic = new GraphicProbe(form);
    graphic->SetBounds(150, 20, 40, 30);
    graphic->SetParent(form);
    ShowForm();
    const QImage shot = ClientWidgetOf(form)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(15, 25), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(5, 5), ToQColor(clBtnFace));
    EXPECT_EQ(shot.pixelColor(110, 25), ToQColor(clBtnFace)); // right edge excluded
    // The graphic control is painted by its parent, clipped to its rectangle.
    EXPECT_EQ(shot.pixelColor(150, 20), QColor(Qt::blue));
    // The last pixel of the graphic control, as 150 + 40 - 1 = 189 and 20 + 30 - 1 = 49. One
    // further to the right is the form again.
    EXPECT_EQ(shot.pixelColor(189, 49), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(190, 49), ToQColor(clBtnFace));

    QImage bitmap = CreateBitmap32(300, 200);
    TMemoryDC dc(&bitmap);
    // Paints the form and its child into a bitmap without a paint event. The checks take the
    // probe's first and last pixels and the one diagonally past its corner.
    form->PaintTo(&dc, 0, 0);
    EXPECT_EQ(bitmap.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(bitmap.pixelColor(109, 69), QColor(Qt::red));
    EXPECT_EQ(bitmap.pixelColor(110, 70), ToQColor(clBtnFace));
}

TEST_F(ControlsTest, ACanvasOutsideThePaintEventDrawsNothingAndInvalidates)
{
    ShowForm();
    // Clears what showing the form left to be repainted, so the update rectangle read below comes
    // from the FillRect alone.
    probe->ValidateAll();
    probe->Canvas().Brush().SetColor(clLime);
    probe->Canvas().FillRect(Rect(0, 0, 10, 10));
    TRect update;
    EXPECT_TRUE(GetUpdateRect(probe->Handle(), &update, false));
    EXPECT_EQ(update, Rect(0, 0, 10, 10));
    // Runs the pending paint at once, without the event loop, after which no update region may
    // remain.
    probe->Update();
    EXPECT_FALSE(GetUpdateRect(probe->Handle(), nullptr, false));
}

TEST_F(ControlsTest, MouseMessagesComeInTheOrderOfTheVcl)
{
    ShowForm();
    QWindow *w = WindowOf(form);
    // Brings the pointer over the probe before the log is cleared, so that enter and the first
    // move do not mix with the click.
    QTest::mouseMove(w, QPoint(30, 40));
    Pump();
    probe->log.clear();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, 40));
    Pump();
    // Click is called from within the handling of the release, before MouseUp, so a handler of the
    // click runs while the button's up event is still to come.
    EXPECT_EQ(probe->log, QStringList({"down0 20,20", "click", "up0 20,20"}));

    probe->log.clear();
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(30, 40));
    Pump();
    // A double click: the second press becomes DblClick then a press with ssDouble.
    EXPECT_EQ(probe->log.filter(QRegularExpression("^(down|up|click|dbl)")),
              QStringList({"down0 20,20", "click", "up0 20,20", "dblclick", "down0d 20,20", "up0 20,20"}));
}

TEST_F(ControlsTest, CaptureKeepsTheMouseUntilTheButtonIsReleased)
{
    ShowForm();
    QWindow *w = WindowOf(form);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(30, 40));
    // The press alone takes the capture; the test does not ask for it.
    EXPECT_EQ(GetCaptureControl(), probe);
    probe->log.clear();
    QTest::mouseMove(w, QPoint(200, 150));
    Pump();
    // 200, 150 lies outside the probe, which still gets the move in its own coordinates: 200 - 10
    // = 190 and 150 - 20 = 130.
    EXPECT_TRUE(probe->log.contains("move 190,130")) << probe->log.join(";").toStdString();
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(200, 150));
    Pump();
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // Released outside: no click.
    EXPECT_FALSE(probe->log.contains("click"));
    EXPECT_TRUE(probe->log.contains("up0 190,130"));
}

TEST_F(ControlsTest, EnterAndLeaveFromTheLayersRecordForWindowedAndGraphicControls)
{
    auto *graphic = new GraphicProbe(form);
    graphic->SetBounds(150, 20, 40, 40);
    graphic->SetParent(form);
    ShowForm();
    QWindow *w = WindowOf(form);
    // Parks the pointer on the bare form, so both controls start from "not entered".
    QTest::mouseMove(w, QPoint(5, 5));
    Pump();
    probe->log.clear();
    // The path goes into the probe, moves within it, crosses to the graphic control and ends on
    // the bare form. The second move must not log another enter.
    QTest::mouseMove(w, QPoint(30, 40));
    QTest::mouseMove(w, QPoint(35, 40));
    QTest::mouseMove(w, QPoint(160, 30));
    QTest::mouseMove(w, QPoint(250, 150));
    Pump();
    EXPECT_EQ(probe->log.filter(QRegularExpression("^(enter|leave)$")), QStringList({"enter", "leave"}));
    // Enter follows the move that found the control, as the idle check does.
    EXPECT_EQ(graphic->log, QStringList({"move 10,10", "enter", "leave"}));

    // A graphic control under capture still gets the moves, in its own coordinates.
    graphic->log.clear();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(160, 30));
    QTest::mouseMove(w, QPoint(20, 150));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 150));
    Pump();
    EXPECT_TRUE(graphic->log.contains("down 10,10"));
    // Released at 20, 150, relative to a control at 150, 20: x = 20 - 150 = -130 and y = 150 - 20
    // = 130. Negative positions must come through as they are.
    EXPECT_TRUE(graphic->log.contains("move -130,130"));
    EXPECT_TRUE(graphic->log.contains("up -130,130"));
}

TEST_F(ControlsTest, FocusMovesSendExitThenEnter)
{
    auto *other = new Probe(form);
    other->SetBounds(150, 20, 100, 50);
    other->SetParent(form);
    probe->SetTabStop(true);
    other->SetTabStop(true);
    ShowForm();
    EXPECT_EQ(Screen().ActiveForm(), form);
    EXPECT_EQ(form->ActiveControl(), probe); // the first tab stop
    EXPECT_TRUE(probe->Focused());
    probe->log.clear();
    other->SetFocus();
    // Checked without pumping, so the focus messages must have been sent before SetFocus returned.
    EXPECT_EQ(probe->log, QStringList({"CM_EXIT"}));
    EXPECT_EQ(other->log.filter("CM_"), QStringList({"CM_ENTER"}));
    EXPECT_EQ(Screen().ActiveControl(), other);
    EXPECT_TRUE(other->Focused());
    EXPECT_FALSE(probe->Focused());

    // Tab goes back to the first one through the form's dialog keys.
    QTest::keyClick(WindowOf(form), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(Screen().ActiveControl(), probe);
}

TEST_F(ControlsTest, PostedMessagesArriveInOrderAndAreDroppedWithTheirTarget)
{
    // The handle does not exist until it is needed; showing the form creates it.
    EXPECT_FALSE(probe->HandleAllocated());
    ShowForm();
    const HWND h = probe->Handle();
    ASSERT_TRUE(rtl::PostMessage(h, WM_USER + 1, 7, 8));
    ASSERT_TRUE(rtl::PostMessage(h, WM_USER + 2, 9, 10));
    // Posting just queues the messages; nothing may reach the control before the event loop runs.
    EXPECT_TRUE(probe->log.filter("user").isEmpty());
    Pump();
    EXPECT_EQ(probe->log.filter("user"), QStringList({"user1:7:8", "user2:9:10"}));

    // Left in the queue on purpose while its target is deleted, so the next pump has a message
    // with nowhere to go.
    ASSERT_TRUE(rtl::PostMessage(h, WM_USER + 3));
    delete probe;
    probe = nullptr;
    Pump(); // nothing reaches the freed control
    // The handle died with its control, so posting to it fails and it no longer leads to a
    // control.
    EXPECT_FALSE(rtl::PostMessage(h, WM_USER + 4));
    EXPECT_EQ(FindControl(h), nullptr);
}

TEST_F(ControlsTest, AFormScalesOnceWhenShownOnA144DpiMonitor)
{
    // Stands in for the screen until the end of the test, and must be in place before the form is
    // shown, since that is when the form scales.
    zeltest::ScreenAtDpi screen(144);
    form->Font().SetHeight(-11);
    probe->SetParentFont(true);
    ShowForm();
    EXPECT_EQ(form->PixelsPerInch(), 144);
    EXPECT_EQ(form->ClientWidth(), 450);
    // Scaling by 144 / 96 = 1.5 takes the edges 10, 20, 110, 70 to 15, 30, 165, 105.
    EXPECT_EQ(probe->BoundsRect(), Rect(15, 30, 165, 105));
    EXPECT_EQ(form->Font().Height(), -17); // -16.5 away from zero
    EXPECT_EQ(probe->Font().Height(), -17);
    // Showing again does not scale again.
    form->Hide();
    form->Show();
    EXPECT_EQ(form->ClientWidth(), 450);
    EXPECT_EQ(probe->Width(), 150);
}

namespace {

// Sets its own point size in its constructor, as many controls do.
class TenPointProbe : public TCustomControl {
public:
    explicit TenPointProbe(rtl::TComponent *owner) : TCustomControl(owner) { Font().SetSize(10); }
};

} // namespace

// A control starts at 96 PPI whatever the screen, and its form scales it afterwards: a
// point size set in a constructor must be taken at 96, or the form's scaling enlarges it
// a second time.
TEST_F(ControlsTest, PointSizesSetBeforeTheFormScalesAreScaledOnce)
{
    // The 96 DPI pass has a factor of 1 and checks that showing the form then changes nothing.
    for (const int screenDpi : {96, 120, 144}) {
        SCOPED_TRACE(testing::Message() << screenDpi << " DPI");
        zeltest::ScreenAtDpi screen(screenDpi);
        auto *page = new TForm();
        page->SetBorderStyle(bsNone);
        page->SetBounds(0, 0, 200, 100);
        // The form is at 96 although the simulated screen may not be; the heights below are worked
        // out from that.
        ASSERT_EQ(page->CurrentPPI(), 96);
        page->Font().SetSize(9);
        auto *own = new TenPointProbe(page);
        own->SetParent(page);
        auto *inherits = new Probe(page);
        inherits->SetParent(page);
        auto *graphic = new GraphicProbe(page);
        graphic->Font().SetSize(10);
        graphic->SetParent(page);
        for (TControl *c : {static_cast<TControl *>(page), static_cast<TControl *>(own),
                            static_cast<TControl *>(inherits), static_cast<TControl *>(graphic)})
            EXPECT_EQ(c->Font().PixelsPerInch(), c->CurrentPPI());
        // At 96 DPI, 9 points are 9 * 96 / 72 = 12 pixels, and 10 points are 13.33, rounded to 13.
        EXPECT_EQ(page->Font().Height(), -12);
        EXPECT_EQ(own->Font().Height(), -13);
        EXPECT_EQ(graphic->Font().Height(), -13);
        // taking the control's DPI is no font change of its own
        EXPECT_TRUE(inherits->ParentFont());
        EXPECT_EQ(inherits->Font().Height(), -12);

        page->Show();
        ASSERT_EQ(page->PixelsPerInch(), screenDpi);
        // The scaled height comes from the rounded one: -13 gives -16 at 120 DPI and, from -19.5,
        // -20 at 144.
        EXPECT_EQ(page->Font().Height(), MulDiv(-12, screenDpi, 96));
        EXPECT_EQ(own->Font().Height(), MulDiv(-13, screenDpi, 96));
        EXPECT_EQ(graphic->Font().Height(), MulDiv(-13, screenDpi, 96));
        EXPECT_EQ(inherits->Font().Height(), page->Font().Height());
        for (TControl *c : {static_cast<TControl *>(page), static_cast<TControl *>(own),
                            static_cast<TControl *>(graphic)})
            EXPECT_EQ(c->Font().PixelsPerInch(), screenDpi);
        EXPECT_EQ(page->Font().Size(), 9);
        // The size is worked back from the height at the new DPI and has to survive the rounding:
        // 16 pixels at 120 DPI are 16 * 72 / 120 = 9.6 points, which rounds to 10.
        EXPECT_EQ(own->Font().Size(), 10);
        // Takes its controls with it and has to go before the simulated screen does, so that the
        // next pass starts with no form from this one.
        delete page;
    }
}

// A control made after its form scaled stands in the form's pixels: it takes the form's
// DPI, its children with it, and its point sizes hold there.
TEST_F(ControlsTest, AControlAddedToAScaledFormTakesItsDpi)
{
    zeltest::ScreenAtDpi screen(144);
    ShowForm();
    ASSERT_EQ(form->CurrentPPI(), 144);
    // The box belongs to the form but has no parent yet, so it and its children are built at 96
    // DPI, which is why the inner height is still -13 below.
    auto *box = new Probe(form);
    auto *inner = new TenPointProbe(box);
    inner->SetParent(box);
    auto *inherits = new Probe(box);
    inherits->SetParent(box);
    ASSERT_EQ(inner->Font().Height(), -13);
    // This one call has to bring the whole subtree to 144, not just the box.
    box->SetParent(form);
    for (TControl *c : {static_cast<TControl *>(box), static_cast<TControl *>(inner), static_cast<TControl *>(inherits)}) {
        EXPECT_EQ(c->CurrentPPI(), 144);
        EXPECT_EQ(c->Font().PixelsPerInch(), 144);
    }
    // -13 * 1.5 = -19.5, rounded away from zero to -20, which still reads as 10 points.
    EXPECT_EQ(inner->Font().Height(), -20);
    EXPECT_EQ(inner->Font().Size(), 10);
    EXPECT_TRUE(inherits->ParentFont());
    EXPECT_EQ(inherits->Font().Height(), form->Font().Height());
    auto *late = new TenPointProbe(form);
    late->SetParent(form);
    // The size is set after the control joined the form, so it is taken at 144 straight away: 12 *
    // 144 / 72 = 24 pixels, with no scaling to follow.
    late->Font().SetSize(12);
    EXPECT_EQ(late->Font().Height(), -24);
    // the form's next DPI change scales them once, from where they stand
    form->ScaleForPPI(96);
    // Back from 144 to 96 multiplies by 2 / 3: -20 gives -13.33, rounded to -13, and -24 gives
    // -16.
    EXPECT_EQ(inner->Font().Height(), -13);
    EXPECT_EQ(late->Font().Height(), -16);
}

TEST_F(ControlsTest, UnhandledWheelTurnsGoToTheParent)
{
    QStringList seen;
    probe->OnMouseWheel = [&](TControl *, TShiftState shift, int delta, TPoint pos, bool &handled) {
        seen << QStringLiteral("probe %1 %2,%3%4").arg(delta).arg(pos.X).arg(pos.Y).arg(shift & ssCtrl ? " ctrl" : "");
        // The probe accepts turns with a negative delta and declines the others, so one handler
        // serves both cases.
        handled = delta < 0;
    };
    form->OnMouseWheel = [&](TControl *, TShiftState, int delta, TPoint, bool &handled) {
        seen << QStringLiteral("form %1").arg(delta);
        handled = true;
    };
    ShowForm();
    QWidget *client = ClientWidgetOf(probe);
    const QPoint local(5, 5);
    const QPoint global = client->mapToGlobal(local);
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        // The event carries a local and a global position. The handler is given the global one:
        // form at 100, 100, probe at 10, 20 and the point at 5, 5 make 115, 125.
        QWheelEvent e(local, global, {}, QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(client, &e);
    };
    wheel(120, {});
    wheel(-120, Qt::ControlModifier);
    // The first turn is declined and goes on to the form; the second is handled by the probe, so
    // the form logs nothing for it.
    EXPECT_EQ(seen, QStringList({"probe 120 115,125", "form 120", "probe -120 115,125 ctrl"}));
}

TEST_F(ControlsTest, AFormReleasedFromAClickInsideItGoesAfterTheClick)
{
    ShowForm();
    // Takes the form out of the role of main form first, so that its release is that of an
    // ordinary window.
    rtl::Application().SetMainForm(nullptr);
    // Kept because the form pointer cannot be used once the form is gone; the handle can still be
    // asked about.
    const HWND h = form->Handle();
    int clicks = 0;
    form->OnClick = [&](TControl *) {
        ++clicks;
        // Release puts off the destruction until the click has finished; deleting here would pull
        // the form from under the code that is calling this handler.
        form->Release();
        // Still whole while the click runs.
        EXPECT_EQ(probe->Parent(), form);
    };
    // The point lies outside the probe, so the form itself gets the click.
    QTest::mouseClick(WindowOf(form), Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_EQ(clicks, 1);
    Pump();
    EXPECT_FALSE(rtl::IsWindow(h));
    EXPECT_EQ(Screen().FormCount(), 0);
    // Both objects are gone, the probe along with the form that owned it, so the fixture's
    // pointers are cleared.
    form = nullptr;
    probe = nullptr;
}

TEST_F(ControlsTest, AChildHiddenBeforeItsFormShowsStaysHidden)
{
    // Hidden before the form's first show (as a form file hides it) and hidden in OnShow:
    // neither may come up with the form, nor cover the form's paint where it lies.
    probe->SetVisible(false);
    auto *hiddenOnShow = new Probe(form);
    hiddenOnShow->SetBounds(150, 20, 100, 50);
    hiddenOnShow->SetParent(form);
    // Hides the child while Show is still running, when the form may already have begun to bring
    // its children up.
    form->OnShow = [&](TControl *) { hiddenOnShow->SetVisible(false); };
    ShowForm();
    EXPECT_FALSE(FrameWidgetOf(probe)->isVisible());
    EXPECT_FALSE(FrameWidgetOf(hiddenOnShow)->isVisible());
    const QImage shot = ClientWidgetOf(form)->grab().toImage();
    // Both points lie inside the hidden controls' rectangles, so the form's own colour there shows
    // that nothing covers its painting.
    EXPECT_EQ(shot.pixelColor(15, 25), ToQColor(clBtnFace));
    EXPECT_EQ(shot.pixelColor(155, 25), ToQColor(clBtnFace));

    probe->SetVisible(true);
    Pump();
    EXPECT_TRUE(FrameWidgetOf(probe)->isVisible());
    // Showing the child later works as usual: the same point now has the probe's red.
    EXPECT_EQ(ClientWidgetOf(form)->grab().toImage().pixelColor(15, 25), QColor(Qt::red));
}
