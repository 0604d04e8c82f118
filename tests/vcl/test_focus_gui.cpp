// Focus, capture, cancel mode and activation: WM_SETFOCUS and WM_KILLFOCUS on every focus
// change, WM_CAPTURECHANGED, WM_CANCELMODE and CM_CANCELMODE, activation by the window
// system reaching WM_ACTIVATE, OnActivate, OnDeactivate and Screen.ActiveForm.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_system.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Shared by all fields, popups and forms, so one list shows the order of messages between them.
// Tests clear it before each phase and mostly compare it whole, so one extra message fails them.
QStringList gLog;

// Gives "0" for no window and "?" for a handle that belongs to no control, so the two cases stay
// apart in the log.
QString NameOf(HWND h)
{
    if (h == 0)
        return "0";
    TWinControl *c = FindControl(h);
    return c ? c->Name() : QStringLiteral("?");
}

// Logs the focus, capture and cancel messages; takes the focus when clicked, as a grid does.
class Field : public TCustomControl {
public:
    // The tab stop is needed for the Tab step, which moves from a to b.
    Field(rtl::TComponent *owner, const QString &name) : TCustomControl(owner)
    {
        SetName(name);
        SetTabStop(true);
    }

protected:
    // Logs before the inherited handler runs, so whatever that handler sets off is logged after
    // its cause: "cancelmode a" comes before "capturechanged a>0".
    void Dispatch(TMessage &m) override
    {
        switch (m.Msg) {
        // In the log, "<" names the window that lost the focus and ">" the one that gets the focus
        // or the capture. WParam holds the other window for both focus messages; for the capture
        // it is LParam.
        case WM_SETFOCUS: gLog << QStringLiteral("set %1<%2").arg(Name(), NameOf(m.WParam)); break;
        case WM_KILLFOCUS: gLog << QStringLiteral("kill %1>%2").arg(Name(), NameOf(m.WParam)); break;
        case WM_CAPTURECHANGED: gLog << QStringLiteral("capturechanged %1>%2").arg(Name(), NameOf(m.LParam)); break;
        case WM_CANCELMODE: gLog << QStringLiteral("cancelmode %1").arg(Name()); break;
        case CM_CANCELMODE:
            // Here LParam is a control pointer, not a handle, so NameOf cannot be used, and the
            // sender must not be null.
            gLog << QStringLiteral("cm_cancelmode %1 by %2").arg(Name(), reinterpret_cast<TControl *>(m.LParam)->Name());
            break;
        }
        TCustomControl::Dispatch(m);
    }
    // Only the left button takes the focus. The test of clicks outside the focused control relies
    // on a right click leaving it where it is.
    void MouseDown(TMouseButton button, TShiftState, int, int) override
    {
        if (button == mbLeft && CanFocus())
            SetFocus();
    }
};

// A drop-down's list: a parentless popup window.
class Popup : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // The inherited call must come first, because Style is then replaced outright while ExStyle is
    // only added to. WS_EX_NOACTIVATE keeps the popup from taking the activation from its form.
    void CreateParams(TCreateParams &params) override
    {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP;
        params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    }
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_CANCELMODE)
            gLog << "cancelmode popup";
        TCustomControl::Dispatch(m);
    }
};

// Writes its activation events to the same log as the fields, so their order against the focus
// messages can be checked. It does not log its own focus messages, which is why a move to the form
// shows only as "kill a>form".
class LoggedForm : public TForm {
public:
    LoggedForm(rtl::TComponent *owner, const QString &name) : TForm(owner)
    {
        SetName(name);
        OnActivate = [this](TControl *) { gLog << "activate " + Name(); };
        OnDeactivate = [this](TControl *) { gLog << "deactivate " + Name(); };
    }
    // The raw WParam of each WM_ACTIVATE; the low word holds the activation state.
    QList<WPARAM> activations;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_ACTIVATE)
            activations << m.WParam;
        TForm::Dispatch(m);
    }
};

QWindow *WindowOf(TWinControl *form)
{
    return FrameWidgetOf(form)->windowHandle();
}

// Clicks the top-level window at a point 3 pixels inside the control, so Qt finds the widget under
// the mouse as it does for real input.
void Click(TWinControl *c, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *w = ClientWidgetOf(c);
    const QPoint p = w->mapTo(w->window(), QPoint(3, 3));
    QTest::mouseClick(w->window()->windowHandle(), button, {}, p);
}

// Each test starts with one form holding a, b and c from top to bottom, not yet shown, and an
// empty log.
class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        form = MakeForm("form", 0, a, b);
        c = new Field(form, "c");
        c->SetBounds(10, 90, 80, 30);
        c->SetParent(form);
    }
    void TearDown() override { ResetForms(); }
    // Hands the two fields back through the references. The form called "form" gets "a" and "b";
    // another, such as "other", gets "other1" and "other2". The left offset keeps two forms apart:
    // with 350, the first covers 100 to 400 and the second starts at 450.
    LoggedForm *MakeForm(const QString &name, int left, Field *&first, Field *&second)
    {
        auto *f = new LoggedForm(&rtl::Application(), name);
        f->SetPosition(poDesigned);
        f->SetBounds(100 + left, 100, 300, 200);
        first = new Field(f, name == "form" ? "a" : name + "1");
        first->SetBounds(10, 10, 80, 30);
        first->SetParent(f);
        second = new Field(f, name == "form" ? "b" : name + "2");
        second->SetBounds(10, 50, 80, 30);
        second->SetParent(f);
        return f;
    }

    LoggedForm *form = nullptr;
    Field *a = nullptr, *b = nullptr, *c = nullptr;
};

} // namespace

TEST_F(FocusTest, EveryFocusChangeSendsKillFocusThenSetFocus)
{
    form->Show();
    // The steps build on each other, each starting from the focus the one before left, so they
    // cannot be reordered. A click logs the cancel notice first, then the focus change, and the
    // release of the capture last, when the button goes up.
    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList log;
        TWinControl *focused;
    } steps[] = {
        {"shown", [] {}, {"activate form", "set a<0"}, a},
        {"tab", [this] { QTest::keyClick(WindowOf(form), Qt::Key_Tab); }, {"kill a>b", "set b<a"}, b},
        {"click", [this] { Click(c); }, {"cm_cancelmode b by c", "kill b>c", "set c<b", "capturechanged c>0"}, c},
        {"code", [this] { a->SetFocus(); }, {"kill c>a", "set a<c"}, a},
        {"same again", [this] { a->SetFocus(); }, {}, a},
        {"disabled", [this] { a->SetEnabled(false); }, {"kill a>form"}, form},
        {"hidden", [this] { b->SetFocus(); b->SetVisible(false); }, {"set b<form", "kill b>form"}, form},
    };
    // The first step checks what form->Show() logged before the loop, so the log must not be
    // cleared ahead of it.
    bool first = true;
    for (Step &s : steps) {
        if (!first)
            gLog.clear();
        first = false;
        s.act();
        EXPECT_EQ(gLog, s.log) << s.what;
        // The window focus and the screen's active control must agree after every step, even when
        // the focus is on the form itself.
        EXPECT_EQ(FindControl(GetFocus()), s.focused) << s.what;
        EXPECT_EQ(Screen().ActiveControl(), s.focused) << s.what;
    }
    // With a disabled and b hidden, the focus falls to the form, although c could still take it.
    EXPECT_TRUE(form->Focused());
    EXPECT_FALSE(a->Focused());
}

TEST_F(FocusTest, CaptureChangesAndCancelModeReleaseIt)
{
    form->Show();
    gLog.clear();
    a->SetMouseCapture(true);
    b->SetMouseCapture(true);
    ReleaseCapture();
    // When the capture passes straight from a to b, only a is told, and it learns who took it.
    // Releasing it names 0.
    EXPECT_EQ(gLog, QStringList({"capturechanged a>b", "capturechanged b>0"}));

    // The window system's default answer to WM_CANCELMODE lets the capture go.
    gLog.clear();
    a->SetMouseCapture(true);
    a->Perform(WM_CANCELMODE);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(gLog, QStringList({"cancelmode a", "capturechanged a>0"}));

    // Disabling the capturing window ends its mode.
    gLog.clear();
    b->SetMouseCapture(true);
    b->SetEnabled(false);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // Only the first two entries are compared; what disabling b logs after them is left open.
    EXPECT_EQ(gLog.mid(0, 2), QStringList({"cancelmode b", "capturechanged b>0"}));

    // A modal form ends the capture before it takes the input.
    auto *dialog = new TForm(&rtl::Application());
    gLog.clear();
    c->SetMouseCapture(true);
    // ShowModal blocks, so the check is queued beforehand and runs inside the modal loop. Setting
    // the modal result there is what lets ShowModal return.
    QTimer::singleShot(0, [dialog] {
        EXPECT_EQ(GetCaptureControl(), nullptr);
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_EQ(gLog.mid(0, 2), QStringList({"cancelmode c", "capturechanged c>0"}));
}

TEST_F(FocusTest, ActivationByTheWindowSystemMovesFocusAndRunsTheFormEvents)
{
    Field *o1 = nullptr, *o2 = nullptr;
    LoggedForm *other = MakeForm("other", 350, o1, o2);
    form->Show();
    other->Show();
    EXPECT_EQ(Screen().ActiveForm(), other);
    // Focusing a control on another form also makes that form the active one. The rest of the test
    // starts from there, hence the ASSERT that follows.
    a->SetFocus(); // back to the first form, by code
    ASSERT_EQ(Screen().ActiveForm(), form);
    auto *popup = new Popup(form);
    popup->SetBounds(0, 0, 50, 50);
    popup->HandleNeeded();
    popup->Show();
    gLog.clear();

    // The window system gives the activation to the other form.
    QApplication::setActiveWindow(FrameWidgetOf(other));
    // The modes are cancelled first, in the focused field and in the open popup, while the old
    // form is still active. Then the form events run, and the focus moves last.
    EXPECT_EQ(gLog, QStringList({"cancelmode a", "cancelmode popup", "deactivate form", "activate other",
                                 "kill a>other1", "set other1<a"}));
    EXPECT_EQ(Screen().ActiveForm(), other);
    EXPECT_TRUE(other->Active());
    EXPECT_FALSE(form->Active());
    ASSERT_FALSE(other->activations.isEmpty());
    EXPECT_EQ(LOWORD(other->activations.last()), WA_ACTIVE);

    // Another program takes it: the focus and the modes go, the form stays the screen's;
    // keys held now are released where this program cannot see it.
    gLog.clear();
    RecordKey(VK_SHIFT, true);
    QApplication::setActiveWindow(nullptr);
    // GetKeyState is negative while a key is down, so zero or more means the recorded Shift was
    // let go.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // No "deactivate other" here: OnDeactivate runs when another form of this program takes over,
    // not when the whole program loses the activation.
    EXPECT_EQ(gLog, QStringList({"cancelmode other1", "cancelmode popup", "kill other1>0"}));
    EXPECT_FALSE(other->Active());
    EXPECT_EQ(Screen().ActiveForm(), other);
    EXPECT_EQ(GetFocus(), HWND(0));

    // Back to the application: the focus returns, OnActivate does not run again.
    gLog.clear();
    QApplication::setActiveWindow(FrameWidgetOf(other));
    // The focus goes back to the field that had it, with 0 as the loser because no window held it
    // in between.
    EXPECT_EQ(gLog, QStringList({"set other1<0"}));
    EXPECT_TRUE(other->Active());
}

TEST_F(FocusTest, AClickOutsideTheFocusedControlCancelsItsMode)
{
    form->Show();
    b->SetFocus();
    gLog.clear();
    // A click on the focused control itself tells it so; the control keeps what is open.
    Click(b);
    // The notice goes to b, which has the focus, and names a as the control clicked. No capture
    // entry follows, unlike after the left click.
    Click(a, Qt::RightButton); // does not take the focus, still cancels
    EXPECT_EQ(gLog, QStringList({"cm_cancelmode b by b", "capturechanged b>0", "cm_cancelmode b by a"}));
}

TEST_F(FocusTest, RealClicksActivateTheFormsThroughTheWindowManager)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    Field *o1 = nullptr, *o2 = nullptr;
    LoggedForm *other = MakeForm("other", 350, o1, o2);
    form->Show();
    other->Show();
    // Both windows must be on screen before the pointer is moved, or the click could land on
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(form)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(other)));
    gLog.clear();
    auto clickAt = [](TControl *c) {
        // The control's point is turned into screen coordinates because the pointer is moved on
        // the real screen; "--sync" waits for the move before button 1 is clicked.
        const TPoint p = c->ClientToScreen({5, 5});
        return zeltest::XDo({"mousemove", "--sync", QString::number(p.X), QString::number(p.Y), "click", "1"});
    };
    ASSERT_TRUE(clickAt(b));
    // Real input arrives later through the event loop, so the result is waited for, up to 5
    // seconds, and the log is printed if it never comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Screen().ActiveForm() == form && b->Focused(); }, 5000))
        << gLog.join(" | ").toStdString();
    EXPECT_TRUE(gLog.contains("deactivate other")) << gLog.join(" | ").toStdString();
    EXPECT_TRUE(gLog.contains("activate form"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == WindowOf(form); }, 5000));

    gLog.clear();
    ASSERT_TRUE(clickAt(o2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Screen().ActiveForm() == other && o2->Focused(); }, 5000))
        << gLog.join(" | ").toStdString();
    EXPECT_TRUE(gLog.contains("deactivate form"));
    EXPECT_TRUE(gLog.contains("activate other"));
    // The activation gives the focus to the form's active control, then the click takes it.
    EXPECT_EQ(gLog.mid(gLog.indexOf("kill b>other1")),
              QStringList({"kill b>other1", "set other1<b", "cm_cancelmode other1 by other2", "kill other1>other2",
                           "set other2<other1", "capturechanged other2>0"}))
        << gLog.join(" | ").toStdString();
    EXPECT_FALSE(b->Focused());
}
