// The layer against the window system: mouse positions as the window system places the
// windows, moves, resizes and window states made outside the program flowing back into the
// model, system commands, DPI scaling that keeps anchors, parent backgrounds, parentless
// windows (popups, layered and click-through windows). The cases
// that need a window manager and real input run in the xcb pass only.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_system.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace vcl;

namespace {

// Drives forms, child controls and parentless popups through real Qt windows and checks that the
// control model and the Qt widgets agree afterwards. The fixture builds a fresh form with an
// anchored button and a painting probe for each test; ShowForm then exposes it and empties its
// message log, so tests read only what follows. Changes enter from either side, through QWindow,
// the Win32-style calls or xdotool, and reach the model as messages that RecordingForm logs.
// Because the window system answers asynchronously, tests wait on a condition before they compare,
// and let events settle before they check that nothing more arrived.
class Probe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Holds one entry per press, with the position relative to the probe itself, so an entry shows
    // both who got the click and how it was translated.
    QStringList log;

protected:
    void Paint() override
    {
        Canvas().Brush().SetColor(clRed);
        Canvas().FillRect(ClientRect());
    }
    void MouseDown(TMouseButton, TShiftState, int x, int y) override { log << QStringLiteral("down %1,%2").arg(x).arg(y); }
};

// Records what the window system's changes bring.
class RecordingForm : public TForm {
public:
    using TForm::TForm;
    // Size entries carry the message's WParam: "size0" is restored, "size1" minimised and "size2"
    // maximised, as in Win32.
    QStringList log;
    // Keeps counting over the whole test; ShowForm clears the log but not this, so an exact check
    // needs a baseline taken first.
    int resizes = 0;

    // Logs before handing the message on, so an entry comes ahead of whatever the base class does
    // in response. The base call must stay, since it is what lets the form act on the message.
    void Dispatch(TMessage &m) override
    {
        switch (m.Msg) {
        case WM_WINDOWPOSCHANGED: log << "poschanged"; break;
        case WM_SIZE: log << QStringLiteral("size%1").arg(m.WParam); break;
        case WM_MOVE: log << "move"; break;
        default: break;
        }
        TForm::Dispatch(m);
    }

protected:
    void Resize() override
    {
        ++resizes;
        TForm::Resize();
    }
};

// Goes through the frame widget, the top-level one. QWidget::windowHandle() is null until the
// native window exists, so call this after the form has been shown.
QWindow *WindowOf(TWinControl *form)
{
    return FrameWidgetOf(form)->windowHandle();
}

// The second pass picks up events that handlers of the first one have queued.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

using zeltest::Settle;
using zeltest::XDo;

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application owns the form, and the form owns the button and the probe, so the
        // fixture holds plain pointers and deletes none of them.
        form = new RecordingForm(&rtl::Application());
        form->SetPosition(poDesigned);
        form->SetBounds(100, 100, 400, 300);
        ok = new TButton(form);
        ok->SetParent(form);
        // Leaves 10 pixels to the right (85 - 75) and 10 below (35 - 25). It is computed from the
        // client size because the 400 x 300 given above is the outer size, and the frame's share
        // may vary.
        ok->SetBounds(form->ClientWidth() - 85, form->ClientHeight() - 35, 75, 25);
        ok->SetAnchors(TAnchors(akRight | akBottom));
        probe = new Probe(form);
        probe->SetBounds(10, 20, 100, 50);
        probe->SetParent(form);
    }
    void TearDown() override
    {
        // Forms go first, then the event queue is emptied, so that what their closing left behind
        // does not run into the next test.
        ResetForms();
        Pump();
    }
    // Returns void because ASSERT_TRUE needs that in a helper. Handlers and extra children that
    // must be there from the first exposure are set up before this call.
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(form)));
        Settle();
        // Drops the messages caused by showing; Settle has to come first, or late ones would land
        // in the emptied log.
        form->log.clear();
    }
    // The OK button's distances from the client area's right and bottom edges.
    std::pair<int, int> OkDistances() const
    {
        return {form->ClientWidth() - ok->BoundsRect().Right, form->ClientHeight() - ok->BoundsRect().Bottom};
    }

    RecordingForm *form = nullptr;
    TButton *ok = nullptr;
    Probe *probe = nullptr;
};

} // namespace

TEST_F(WindowSystemTest, MousePositionsComeFromTheWidgetThatGotTheEvent)
{
    ShowForm();
    struct Case {
        const char *name;
        QPoint moveTo; // where the window system puts the client area, or none
    };
    // The empty point is QPoint(0, 0), for which isNull() is true, so the first case leaves the
    // form where it was. For the same reason 0,0 cannot serve as a target here.
    const Case cases[] = {{"as placed", {}}, {"moved by the window system", {420, 260}}};
    for (const Case &c : cases) {
        QWindow *w = WindowOf(form);
        if (!c.moveTo.isNull()) {
            w->setPosition(c.moveTo);
            // The request is only carried out later, so the test polls. QWidget::geometry() leaves
            // out the window decoration, which makes its corner comparable with the position given
            // to the QWindow.
            ASSERT_TRUE(QTest::qWaitFor([&] { return FrameWidgetOf(form)->geometry().topLeft() == c.moveTo; }, 5000))
                << c.name << ": frame at " << FrameWidgetOf(form)->geometry().x() << ","
                << FrameWidgetOf(form)->geometry().y();
            Settle();
        }
        probe->log.clear();
        // The click goes to the top-level window at 40,50. The probe sits at 10,20 in the client
        // area, so it must report 30,30 wherever the window is on the screen.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10 + 30, 20 + 30));
        Pump();
        EXPECT_EQ(probe->log, QStringList{"down 30,30"}) << c.name;
        // The model places the control where the window system shows it.
        EXPECT_EQ(probe->ClientToScreen({30, 30}).toQPoint(), ClientWidgetOf(probe)->mapToGlobal(QPoint(30, 30)))
            << c.name;
    }
}

TEST_F(WindowSystemTest, MovesAndResizesByTheWindowSystemReachTheModelAndItsOwnAreNotEchoed)
{
    ShowForm();
    const auto distances = OkDistances();
    // What the frame adds to the client size in the model. QWindow sizes exclude the decoration
    // while SetBounds takes outer sizes, so the expectations below convert with these two values.
    const int frameW = form->Width() - form->ClientWidth(), frameH = form->Height() - form->ClientHeight();
    QWindow *w = WindowOf(form);

    // Sets the client area to 500 x 350 behind the model's back, as a user dragging the border
    // would.
    w->resize(500, 350);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientWidth() == 500 && form->ClientHeight() == 350; }, 5000))
        << "client " << form->ClientWidth() << "x" << form->ClientHeight();
    EXPECT_EQ(form->ClientWidth(), 500);
    EXPECT_EQ(form->ClientHeight(), 350);
    EXPECT_EQ(form->Width(), 500 + frameW);
    EXPECT_EQ(form->Height(), 350 + frameH);
    EXPECT_TRUE(form->log.contains("poschanged"));
    EXPECT_TRUE(form->log.contains("size0"));
    EXPECT_GE(form->resizes, 1);
    EXPECT_EQ(OkDistances(), distances); // realigned: the anchored button stays inside

    w->setPosition(300, 240);
    // The QWindow position is that of the client area, so it is compared with ClientOrigin and not
    // with the form's Left and Top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientOrigin() == TPoint{300, 240}; }, 5000))
        << "client origin " << form->ClientOrigin().X << "," << form->ClientOrigin().Y;
    EXPECT_TRUE(form->log.contains("move"));

    // The program's own changes go out once and do not come back.
    Settle();
    // Cleared only after settling, so that leftovers of the outside move are not taken for an echo
    // of the next change.
    form->log.clear();
    // The outside resize above has already been counted, hence a difference is checked and not a
    // total.
    const int before = form->resizes;
    // Outer bounds: with the frame added, the client area must come out as 450 x 320.
    form->SetBounds(150, 120, 450 + frameW, 320 + frameH);
    Settle();
    // Exactly one more: a second Resize would mean the window system's confirmation had been
    // treated as a new change.
    EXPECT_EQ(form->resizes, before + 1);
    EXPECT_FALSE(form->log.contains("poschanged")) << form->log.join(' ');
    // The widget's geometry is the client area, so its corner is the outer corner 150,120 shifted
    // by the client's offset inside the window.
    EXPECT_EQ(FrameWidgetOf(form)->geometry(), (QRect(150 + form->ClientInWindow().Left, 120 + form->ClientInWindow().Top, 450, 320)));
    EXPECT_EQ(form->ClientWidth(), 450);
}

TEST_F(WindowSystemTest, SystemCommandsMinimiseMaximiseAndRestoreThroughTheWindowSystem)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    ShowForm();
    // Outer bounds before maximising; the restored width is worked out from them later.
    const TRect normal = form->BoundsRect();
    const auto distances = OkDistances();

    form->Perform(WM_SYSCOMMAND, SC_MAXIMIZE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->WindowState() == wsMaximized; }, 5000))
        << "state " << int(form->WindowState());
    // State and size can arrive separately, so the new state alone does not mean the client area
    // has grown. The wait after this one lets model and widget reach the same size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientWidth() > 400; }, 5000)) << form->ClientWidth();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return form->ClientWidth() == FrameWidgetOf(form)->width()
                && form->ClientHeight() == FrameWidgetOf(form)->height();
        },
        5000))
        << "client " << form->ClientWidth() << "x" << form->ClientHeight() << ", frame "
        << FrameWidgetOf(form)->width() << "x" << FrameWidgetOf(form)->height();
    EXPECT_EQ(form->ClientWidth(), FrameWidgetOf(form)->width());
    EXPECT_EQ(form->ClientHeight(), FrameWidgetOf(form)->height());
    EXPECT_TRUE(form->log.contains("size2")) << form->log.join(' ');
    EXPECT_EQ(OkDistances(), distances);

    form->Perform(WM_SYSCOMMAND, SC_RESTORE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->WindowState() == wsNormal; }, 5000))
        << "state " << int(form->WindowState());
    // Evaluated anew on every poll, since the frame's share may still be changing while the window
    // is restored. With a frame adding 16 pixels, the outer 400 would give a client width of 384.
    const auto restoredWidth = [&] { return normal.Width() - (form->Width() - form->ClientWidth()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientWidth() == restoredWidth(); }, 5000))
        << "client width " << form->ClientWidth() << ", expected " << restoredWidth();
    EXPECT_EQ(form->ClientWidth(), restoredWidth());
    EXPECT_EQ(OkDistances(), distances);

    form->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->WindowState() == wsMinimized; }, 5000))
        << "state " << int(form->WindowState());
    EXPECT_TRUE(form->log.contains("size1")) << form->log.join(' ');
    // Minimising changes the window state only; the form still counts as visible.
    EXPECT_TRUE(form->Visible());
}

TEST_F(WindowSystemTest, DraggingTheBackgroundMovesTheFormThroughTheWindowSystem)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    bool pressed = false;
    // Set before the form is shown. The capture taken by the press is released before the command,
    // so that the window system can take over the mouse for the drag.
    form->OnMouseDown = [&](TControl *, TMouseButton, TShiftState, int, int) {
        pressed = true;
        ReleaseCapture();
        form->Perform(WM_SYSCOMMAND, SC_DRAGMOVE);
    };
    ShowForm();
    // A spot on the bare form: the probe ends at 110,70 and the button sits in the bottom right
    // corner, so the press reaches the form's own handler.
    const TPoint start = form->ClientToScreen({200, 150});
    const TPoint origin = form->ClientOrigin();
    ASSERT_TRUE(XDo({"mousemove", "--sync", QString::number(start.X), QString::number(start.Y)}));
    ASSERT_TRUE(XDo({"mousedown", "1"}));
    // The pointer must not move before the form has seen the press, or the drag would start from
    // somewhere else.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }, 5000)) << "the form got no mouse-down";
    Settle();
    // Moves in two steps, the second ending 60 right and 40 down from the start; the form's origin
    // must shift by that same amount.
    ASSERT_TRUE(XDo({"mousemove", QString::number(start.X + 30), QString::number(start.Y + 20)}));
    ASSERT_TRUE(XDo({"mousemove", QString::number(start.X + 60), QString::number(start.Y + 40)}));
    Settle();
    ASSERT_TRUE(XDo({"mouseup", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ClientOrigin() == TPoint{origin.X + 60, origin.Y + 40}; }, 5000))
        << "client origin " << form->ClientOrigin().X << "," << form->ClientOrigin().Y << ", expected "
        << origin.X + 60 << "," << origin.Y + 40;
    EXPECT_EQ(FrameWidgetOf(form)->geometry().topLeft(), (QPoint(origin.X + 60, origin.Y + 40)));
}

// Both ways of scaling must give the same layout, so one set of expectations serves the two cases.
TEST_F(WindowSystemTest, ScalingKeepsAnchorsAgainstTheScaledParent)
{
    struct Case {
        const char *name;
        bool onMonitor; // shown on a 144-DPI monitor, else scaled by a call
    };
    for (const Case &c : {Case{"ScaleForPPI", false}, Case{"shown on a 144-DPI monitor", true}}) {
        SCOPED_TRACE(c.name);
        zeltest::FixedDpi dpi144(144);
        // Installed before the form is created and shown, so that showing it already finds 144
        // DPI.
        if (c.onMonitor)
            Screen().SetDpiProvider(&dpi144);
        auto *f = new TForm(&rtl::Application());
        f->SetPosition(poDesigned);
        f->SetBounds(100, 100, 316, 239); // client 300 x 200 at 96 DPI
        auto *button = new TButton(f);
        button->SetParent(f);
        // Right edge 215 + 75 = 290 and bottom edge 165 + 25 = 190, so 10 pixels are left on both
        // sides of the 300 x 200 client area.
        button->SetBounds(215, 165, 75, 25);
        button->SetAnchors(TAnchors(akRight | akBottom));
        if (c.onMonitor)
            f->Show();
        else
            f->ScaleForPPI(144);
        // 144 / 96 = 1.5, so 300 becomes 450 and the margin of 10 becomes 15. A margin measured
        // against the unscaled parent would come out differently.
        ASSERT_EQ(f->ClientWidth(), 450);
        EXPECT_EQ(f->ClientWidth() - button->BoundsRect().Right, 15);
        EXPECT_EQ(f->ClientHeight() - button->BoundsRect().Bottom, 15);
        // Widening by 100 shows that the anchor was stored against the scaled size: the right edge
        // has to go from 435 to 535.
        f->SetClientWidth(550);
        EXPECT_EQ(f->ClientWidth() - button->BoundsRect().Right, 15);
        ResetForms();
    }
}

namespace {

// Paints two colour bands, so that what shows through a child says where it came from.
class Banded : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // The bands meet at x = 60, so a pixel's colour tells which side of that line it was taken
    // from.
    void Paint() override
    {
        Canvas().Brush().SetColor(clBlue);
        Canvas().FillRect(Rect(0, 0, 60, ClientHeight()));
        Canvas().Brush().SetColor(clLime);
        Canvas().FillRect(Rect(60, 0, ClientWidth(), ClientHeight()));
    }
};

// A round child that paints its disc only.
class Round : public TCustomControl {
public:
    explicit Round(rtl::TComponent *owner) : TCustomControl(owner) { SetParentBackground(true); }

protected:
    // Leaves the corners outside the ellipse unpainted; whatever appears there comes from the
    // background.
    void Paint() override
    {
        Canvas().Brush().SetColor(clRed);
        Canvas().Pen().SetColor(clRed);
        Canvas().Ellipse(0, 0, Width(), Height());
    }
};

} // namespace

TEST_F(WindowSystemTest, AParentBackgroundChildShowsItsParentsPaintingUnderItsOwn)
{
    auto *banded = new Banded(form);
    banded->SetBounds(150, 20, 120, 80);
    banded->SetParent(form);
    auto *round = new Round(form);
    // Covers x 40 to 79 of the parent, so the band edge at 60 falls on the child's own x = 20.
    round->SetBounds(40, 10, 40, 40); // over both bands of the parent
    round->SetParent(banded);
    auto *opaque = new Round(form);
    // Same class with the parent background off. It lies wholly over the blue band, so a blue
    // corner instead of a yellow one would show the parent leaking through.
    opaque->SetParentBackground(false);
    opaque->SetColor(clYellow);
    opaque->SetBounds(0, 50, 20, 20);
    opaque->SetParent(banded);
    ShowForm();
    // Pixels 1,1 and 38,1 are corners outside the disc and correspond to x 41 and 78 in the
    // parent, one in each band.
    const QImage shot = ClientWidgetOf(round)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::blue));    // the parent's left band
    EXPECT_EQ(shot.pixelColor(38, 1), QColor(Qt::green));  // its right band
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::red));   // the child's own painting
    const QImage plain = ClientWidgetOf(opaque)->grab().toImage();
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(Qt::yellow)); // without it: its own colour
}

namespace {

// A parentless window with the styles a drop-down, a drag image or a shadow asks for.
class Popup : public TCustomControl {
public:
    // Passes no component owner, so whoever creates the popup must delete it; the tests use
    // unique_ptr. The HWND is the owner window in the Win32 sense and does not manage its
    // lifetime.
    Popup(DWORD style, DWORD exStyle, HWND owner = 0) : TCustomControl(nullptr), fStyle(style), fExStyle(exStyle), fOwner(owner)
    {
    }
    int downs = 0;

protected:
    // The base class fills the structure first and the test's styles then replace its values; the
    // other way round the base could overwrite them.
    void CreateParams(TCreateParams &params) override
    {
        TCustomControl::CreateParams(params);
        params.Style = fStyle;
        params.ExStyle = fExStyle;
        params.WndParent = fOwner;
    }
    void Paint() override
    {
        Canvas().Brush().SetColor(clRed);
        Canvas().FillRect(ClientRect());
    }
    void MouseDown(TMouseButton, TShiftState, int, int) override { ++downs; }

private:
    DWORD fStyle, fExStyle;
    HWND fOwner;
};

// Reads the screen and not a widget, so it sees the windows as composed together. It is only
// meaningful on a real window system.
QRgb ScreenPixel(TPoint p)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, p.X, p.Y, 1, 1).toImage().pixel(0, 0);
}

} // namespace

TEST_F(WindowSystemTest, ParentlessWindowsFollowShowWindowAndSetWindowPos)
{
    ShowForm();
    std::unique_ptr<Popup> popup(new Popup(WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW));
    popup->SetBounds(300, 200, 60, 40);
    // The model counts the popup as visible before it has a window, which is the starting point
    // the next call deals with.
    ASSERT_TRUE(popup->Visible());
    popup->Show(); // already Visible: it gets its handle and shows
    ASSERT_TRUE(popup->HandleAllocated());
    QWidget *frame = FrameWidgetOf(popup.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->windowHandle()));
    // WS_POPUP | WS_BORDER: a frameless popup whose one-pixel border is its own.
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(frame->windowType(), Qt::Window);
    // 60 less one border pixel on each side; the client widget therefore starts at 1,1 and
    // measures 58 x 38.
    EXPECT_EQ(popup->ClientWidth(), 58);
    EXPECT_EQ(frame->geometry(), QRect(300, 200, 60, 40));
    EXPECT_EQ(ClientWidgetOf(popup.get())->geometry(), QRect(1, 1, 58, 38));
    Settle();
    const QImage shot = frame->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), ToQColor(clWindowFrame));
    EXPECT_EQ(shot.pixelColor(59, 39), ToQColor(clWindowFrame));
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::red));

    const HWND h = popup->Handle();
    // As in Win32, ShowWindow returns whether the window was visible before, not whether the call
    // succeeded: true when hiding a shown window, false when showing a hidden one.
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->testAttribute(Qt::WA_ShowWithoutActivating));

    // Hidden again so that SWP_SHOWWINDOW below has something to do. That one call then changes
    // stacking, position, size and visibility.
    ShowWindow(h, SW_HIDE);
    ASSERT_TRUE(SetWindowPos(h, HWND_TOPMOST, 320, 210, 80, 50, SWP_SHOWWINDOW | SWP_NOACTIVATE));
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(popup->BoundsRect(), Bounds(320, 210, 80, 50));
    EXPECT_EQ(frame->geometry(), QRect(320, 210, 80, 50));
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popup->Params().ExStyle & WS_EX_TOPMOST);
    if (zeltest::OnWindowSystem()) {
        Settle();
        EXPECT_EQ(QApplication::activeWindow(), FrameWidgetOf(form)); // not activated
    }
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so the bounds must still be
    // 320,210,80,50.
    ASSERT_TRUE(SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup->BoundsRect(), Bounds(320, 210, 80, 50));
    // Qt hides a widget when its window flags are changed, so leaving the topmost state must not
    // leave the popup hidden.
    EXPECT_TRUE(frame->isVisible());

    // An owned window stays with its owner.
    std::unique_ptr<Popup> owned(new Popup(WS_POPUP, WS_EX_TOOLWINDOW, form->Handle()));
    owned->SetBounds(150, 150, 30, 30);
    owned->Show();
    ASSERT_TRUE(owned->HandleAllocated());
    ASSERT_NE(FrameWidgetOf(owned.get())->windowHandle(), nullptr);
    // The transient parent is how Qt ties an owned window to its owner.
    EXPECT_EQ(FrameWidgetOf(owned.get())->windowHandle()->transientParent(), WindowOf(form));
}

TEST_F(WindowSystemTest, LayeredWindowsComposeWithPerPixelAndConstantAlpha)
{
    ShowForm();
    std::unique_ptr<Popup> plain(new Popup(WS_POPUP, WS_EX_TOOLWINDOW));
    plain->SetBounds(0, 0, 10, 10);
    // Asking for Handle() is enough to create the window, so this popup is never shown. Without
    // WS_EX_LAYERED the call must be refused.
    EXPECT_FALSE(SetLayeredWindowAttributes(plain->Handle(), 0, 128, LWA_ALPHA)); // not layered

    form->SetColor(clBlue);
    Settle();
    std::unique_ptr<Popup> layered(new Popup(WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
    // A parentless window is placed in screen coordinates, so the spot over the form is converted
    // first.
    const TPoint at = form->ClientToScreen({200, 20});
    layered->SetBounds(at.X, at.Y, 40, 20);
    layered->Show();
    QWidget *frame = FrameWidgetOf(layered.get());
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TranslucentBackground));
    // Left half opaque red, right half red at half alpha (premultiplied).
    QImage bits = CreateBitmap32(40, 20);
    bits.fill(qRgba(255, 0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            bits.setPixel(x, y, qRgba(128, 0, 0, 128));
    TMemoryDC source(&bits);
    const TPoint origin{0, 0};
    const TSize size{40, 20};
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    ASSERT_TRUE(UpdateLayeredWindow(layered->Handle(), &at, &size, &source, &origin, &blend, ULW_ALPHA));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->windowHandle()));
    Settle();
    const QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shot.pixel(5, 5)), 255);
    EXPECT_EQ(qRed(shot.pixel(5, 5)), 255);
    EXPECT_NEAR(qAlpha(shot.pixel(30, 5)), 128, 2);
    if (zeltest::OnWindowSystem()) {
        // Composed over the blue form below.
        const QRgb seen = ScreenPixel({at.X + 30, at.Y + 5});
        // Blue form under half-transparent red: 255 * (255 - 128) / 255 = 127 of the blue remains,
        // and the stored red of 128 is added unchanged. The tolerance of 4 allows for rounding.
        EXPECT_NEAR(qBlue(seen), 127, 4) << std::hex << seen;
        EXPECT_NEAR(qRed(seen), 128, 4) << std::hex << seen;
        EXPECT_NEAR(qRed(ScreenPixel({at.X + 5, at.Y + 5})), 255, 2);
    }
    // Constant alpha for the whole window, on top of the per-pixel bitmap; Qt expresses it as an
    // opacity of 128 / 255, about 0.50.
    ASSERT_TRUE(SetLayeredWindowAttributes(layered->Handle(), 0, 128, LWA_ALPHA));
    EXPECT_NEAR(frame->windowOpacity(), 128 / 255.0, 0.01);
}

TEST_F(WindowSystemTest, ClickThroughWindowsLetTheClickReachTheWindowBelow)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    int formDowns = 0;
    form->OnMouseDown = [&](TControl *, TMouseButton, TShiftState, int, int) { ++formDowns; };
    ShowForm();
    const TPoint at = form->ClientToScreen({200, 100});
    struct Case {
        const char *name;
        DWORD exStyle;
        DWORD laterExStyle; // given by SetWindowLong once shown, or 0
        int popupDowns, formDowns; // after the click
    };
    const DWORD layered = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    // Being layered does not let clicks through; only WS_EX_TRANSPARENT does, whether given at
    // creation or added later.
    const Case cases[] = {
        {"layered", layered, 0, 1, 0},
        {"layered and transparent", layered | WS_EX_TRANSPARENT, 0, 0, 1},
        {"made transparent once shown", layered, layered | WS_EX_TRANSPARENT, 0, 1},
    };
    int shift = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        formDowns = 0;
        std::unique_ptr<Popup> popup(new Popup(WS_POPUP, c.exStyle));
        // 20 x 20 centred on the click point, with the bare form beneath, so popup and form
        // compete for the same click.
        popup->SetBounds(at.X - 10, at.Y - 10, 20, 20);
        popup->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(popup.get())->windowHandle()));
        if (c.laterExStyle) {
            SetWindowLong(popup->Handle(), GWL_EXSTYLE, c.laterExStyle);
            // The window handle is fetched again and waited for, as changing the window flags can
            // make Qt show the window anew.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(popup.get())->windowHandle()));
        }
        // The input flag is expected in just those cases where the form is to get the click.
        EXPECT_EQ(bool(FrameWidgetOf(popup.get())->windowFlags() & Qt::WindowTransparentForInput), c.formDowns == 1);
        Settle();
        // Each case clicks one pixel further right, at offsets 0, 1 and 2, so the pointer really
        // moves every time. The popup reaches from -10 to +9 around the point, so the click stays
        // inside it.
        ASSERT_TRUE(XDo({"mousemove", "--sync", QString::number(at.X + shift++), QString::number(at.Y), "click", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->downs + formDowns >= 1; }, 5000))
            << "downs: popup " << popup->downs << ", form " << formDowns;
        // The sum shows that one click is delivered once, and not to both windows.
        EXPECT_EQ(popup->downs + formDowns, 1);
        EXPECT_EQ(popup->downs, c.popupDowns);
        EXPECT_EQ(formDowns, c.formDowns);
        popup->Hide();
        Settle();
    }
}
