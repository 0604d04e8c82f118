// Keyboard order, key preview, the CN_KEYDOWN pre-hook, dialog codes, default and cancel
// buttons, accelerators and modal forms, through real key and mouse events.
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Shared by the controls, so that it shows the order of calls across form and field. SetUp clears
// it for each test of the fixture.
QStringList gLog;

// A focusable control that logs its key calls. Its public switches choose the dialog code it
// answers with and where it stops a key: in the pre-hook or in KeyDown.
class Field : public TCustomControl {
public:
    explicit Field(rtl::TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
    LRESULT dlgCode = 0;
    bool eatInPreHook = false;
    bool zeroKeyDown = false;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = dlgCode;
            return;
        }
        if (m.Msg == CN_KEYDOWN && eatInPreHook) {
            gLog << "prehook";
            // A result of 1 reports the key as handled; returning without the base call keeps it
            // from going any further.
            m.Result = 1;
            return;
        }
        TCustomControl::Dispatch(m);
    }
    void KeyDown(WORD &key, TShiftState shift) override
    {
        gLog << QStringLiteral("down %1%2").arg(key).arg(shift & ssCtrl ? " ctrl" : "");
        if (zeroKeyDown)
            key = 0;
    }
    void KeyPress(QChar &key) override { gLog << QStringLiteral("press %1").arg(key.unicode()); }
    void KeyUp(WORD &key, TShiftState) override { gLog << QStringLiteral("up %1").arg(key); }
};

// A form that logs the keys it previews and can take some for itself: F3 in KeyDown when
// eatPreview is set, and the character x in KeyPress in any case.
class Dialog : public TForm {
public:
    using TForm::TForm;
    bool eatPreview = false;

protected:
    void KeyDown(WORD &key, TShiftState) override
    {
        gLog << QStringLiteral("form down %1").arg(key);
        // Setting the key to zero is how a handler consumes it; the focused field then gets no
        // key-down.
        if (eatPreview && key == VK_F3)
            key = 0;
    }
    void KeyPress(QChar &key) override
    {
        gLog << QStringLiteral("form press %1").arg(key.unicode());
        if (key == u'x')
            key = QChar(0);
    }
};

QWindow *WindowOf(TWinControl *form)
{
    // Keys and clicks are sent to the native window rather than to a control, so routing by focus
    // and position is part of what runs. The handle exists only once the window has been created.
    return FrameWidgetOf(form)->windowHandle();
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        form = new Dialog(&rtl::Application());
        form->SetBorderStyle(bsDialog);
        form->SetClientSize(300, 200);
        // Given its parent before the buttons, the field comes first in the tab order and has the
        // focus when the form is shown.
        field = new Field(form);
        field->SetBounds(10, 10, 100, 30);
        field->SetParent(form);
        ok = new TButton(form);
        ok->SetCaption("&Valider");
        ok->SetBounds(10, 150, 80, 25);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        ok->SetParent(form);
        cancel = new TButton(form);
        cancel->SetCaption("Annuler");
        cancel->SetBounds(100, 150, 80, 25);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->SetParent(form);
    }
    void TearDown() override { ResetForms(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(WindowOf(form), key, mods); }
    // Runs `action` once the modal loop is running.
    TModalResult Modal(std::function<void()> action)
    {
        // Must be queued before ShowModal, which does not return until the form closes; the timer
        // fires once the modal loop handles events.
        QTimer::singleShot(0, [action] { action(); });
        return form->ShowModal();
    }

    Dialog *form = nullptr;
    Field *field = nullptr;
    TButton *ok = nullptr;
    TButton *cancel = nullptr;
};

} // namespace

TEST_F(InputTest, KeysComeDownPressUpWithVirtualKeysAndCharacterCodes)
{
    form->Show();
    ASSERT_TRUE(field->Focused());
    Key(Qt::Key_A);
    // Ctrl turns the letter into its control character: A is 65, and 65 - 64 = 1 is what KeyPress
    // receives.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_F7);
    Key(Qt::Key_Period, Qt::KeypadModifier);
    // The modifier keys come down and up themselves, as the system sends them.
    EXPECT_EQ(gLog, QStringList({"down 65", "press 97", "up 65", "down 17 ctrl", "down 65 ctrl", "press 1", "up 65",
                                 "up 17", "down 118", "up 118", "down 110", "press 46", "up 110"}));
}

TEST_F(InputTest, ThePreviewingFormAndZeroedKeysConsume)
{
    form->SetKeyPreview(true);
    form->eatPreview = true;
    form->Show();
    Key(Qt::Key_B);
    // The field misses only the key-down; its key-up 114 still arrives.
    Key(Qt::Key_F3); // taken by the form
    Key(Qt::Key_X);  // its character taken by the form
    EXPECT_EQ(gLog, QStringList({"form down 66", "down 66", "form press 98", "press 98", "up 66", "form down 114",
                                 "up 114", "form down 88", "down 88", "form press 120", "up 88"}));

    // A zeroed key-down still lets its character through, as the system queued it.
    gLog.clear();
    // Without preview the form logs nothing, so the lines that follow come from the field alone.
    form->SetKeyPreview(false);
    field->zeroKeyDown = true;
    Key(Qt::Key_C);
    EXPECT_EQ(gLog, QStringList({"down 67", "press 99", "up 67"}));

    // The pre-hook takes the key before translation: neither down nor press follow.
    gLog.clear();
    // zeroKeyDown is still set but has no effect here, since the key never gets as far as KeyDown.
    // The key-up is a separate message and still arrives.
    field->eatInPreHook = true;
    Key(Qt::Key_D);
    EXPECT_EQ(gLog, QStringList({"prehook", "up 68"}));
}

TEST_F(InputTest, DialogCodesDecideWhoGetsTabAndArrows)
{
    form->Show();
    ASSERT_TRUE(field->Focused());
    Key(Qt::Key_Tab);
    EXPECT_TRUE(ok->Focused());
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(field->Focused());
    // Tab was used up by the focus change, so the field never saw it as a key.
    EXPECT_TRUE(gLog.filter("down 9").isEmpty());

    // By asking for Tab and the arrows the field takes them as ordinary keys: 9 and 37 are logged
    // and the focus stays.
    field->dlgCode = DLGC_WANTTAB | DLGC_WANTARROWS;
    Key(Qt::Key_Tab);
    Key(Qt::Key_Left);
    EXPECT_TRUE(field->Focused());
    EXPECT_TRUE(gLog.contains("down 9"));
    EXPECT_TRUE(gLog.contains("down 37"));
}

TEST_F(InputTest, EnterAndEscapeReachTheDefaultAndCancelButtons)
{
    int okClicks = 0;
    ok->OnClick = [&](TControl *) { ++okClicks; };
    // The field has the focus and does not ask for Enter, so the key goes to the default button,
    // whose ModalResult ends the loop.
    EXPECT_EQ(Modal([this] { Key(Qt::Key_Return); }), mrOk);
    EXPECT_EQ(okClicks, 1);
    EXPECT_FALSE(form->Visible());

    EXPECT_EQ(Modal([this] { Key(Qt::Key_Escape); }), mrCancel);
    // Still 1: Escape went to the cancel button without touching the default one.
    EXPECT_EQ(okClicks, 1);

    // With the focus on the cancel button, Enter clicks that one.
    EXPECT_EQ(Modal([this] {
                  cancel->SetFocus();
                  Key(Qt::Key_Return);
              }),
              mrCancel);
    // A field that wants Enter keeps it.
    field->dlgCode = DLGC_WANTALLKEYS;
    EXPECT_EQ(Modal([this] {
                  field->SetFocus();
                  Key(Qt::Key_Return);
                  // Checked before the accelerator is sent; otherwise the mrOk it produces would
                  // hide an Enter that had wrongly reached the default button.
                  EXPECT_EQ(form->ModalResult(), mrNone);
                  Key(Qt::Key_V, Qt::AltModifier); // the "&Valider" accelerator
              }),
              mrOk);
    EXPECT_TRUE(gLog.contains("down 13"));
}

TEST_F(InputTest, AModalFormEndsByAClickAndCloseQueryCanRefuse)
{
    int queries = 0;
    // The first query is refused and the second accepted, since ++queries > 1 gives false for 1
    // and true for 2.
    form->OnCloseQuery = [&](TCustomForm *, bool &canClose) { canClose = ++queries > 1; };
    auto *other = new TForm(&rtl::Application());
    other->Show();
    const TModalResult r = Modal([&] {
        EXPECT_FALSE(other->Enabled());
        EXPECT_EQ(Screen().ActiveForm(), form);
        // Message boxes shown now are owned by the modal form.
        EXPECT_EQ(DialogOwnerWindow(), FrameWidgetOf(form));
        QWindow *w = WindowOf(form);
        // The point lies 10 pixels inside the button placed at (10, 150), so this is a real click
        // on it.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 160)); // refused by the first query
        // The second click waits for a later turn of the modal loop, when the first has been
        // refused. w is captured by value because the enclosing lambda has returned by then.
        QTimer::singleShot(0, [this, w] {
            EXPECT_TRUE(form->Visible());
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 160));
        });
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_TRUE(other->Enabled());
    EXPECT_EQ(Screen().ActiveForm(), other);
    form->Show();
    // A form that is already visible cannot be shown modally.
    EXPECT_THROW(form->ShowModal(), rtl::EInvalidOperation);
}

TEST_F(InputTest, CloseActionFreeReleasesTheFormAfterItsMessages)
{
    form->OnClose = [](TCustomForm *, TCloseAction &action) { action = caFree; };
    auto *keep = new TForm(&rtl::Application());
    // Another form takes the role of main form, so that the one closed here is an ordinary form.
    rtl::Application().SetMainForm(keep);
    form->Show();
    // Kept because the form object will be gone when its window is checked.
    const HWND h = form->Handle();
    form->Close();
    // Close only schedules the release, so handlers still running on the form can finish;
    // processing the events then destroys it.
    EXPECT_TRUE(rtl::IsWindow(h));
    QCoreApplication::processEvents();
    EXPECT_FALSE(rtl::IsWindow(h));
    // The object has been freed, so the fixture must not keep its address.
    form = nullptr;
}

TEST_F(InputTest, MaximisingTakesTheWorkAreaAndRestoringGivesTheBoundsBack)
{
    form->SetPosition(poDesigned);
    // 306 x 229 is the 300 x 200 client area plus the dialog frame of 6 and 29.
    form->SetBounds(40, 30, 306, 229);
    form->Show();
    // Where the window system put it (the offscreen platform's frame may shift it).
    const TRect normal = form->BoundsRect();
    EXPECT_EQ(normal.Width(), 306);
    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->BoundsRect(), Screen().WorkAreaRect());
    // Minimising from the maximised state must not replace the stored normal bounds, and the form
    // still counts as visible.
    form->SetWindowState(wsMinimized);
    EXPECT_TRUE(form->Visible());
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);
    form->SetWindowState(wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);
}

TEST_F(InputTest, CreatedFormsRunOnCreateAndTheFirstBecomesTheMainForm)
{
    struct Created : TForm {
        explicit Created(rtl::TComponent *owner) : TForm(owner)
        {
            OnCreate = [](TControl *) { gLog << "created"; };
        }
    };
    Created *a = nullptr, *b = nullptr;
    // CreateForm makes a form the main form only when there is none yet, so any earlier one is
    // cleared first.
    rtl::Application().SetMainForm(nullptr);
    CreateForm(a);
    CreateForm(b);
    EXPECT_EQ(MainForm(), a);
    // The handler is assigned in the constructor's body, so it can only have run after
    // construction was complete.
    EXPECT_EQ(gLog, QStringList({"created", "created"}));
    EXPECT_EQ(a->Owner(), &rtl::Application());
}

// A ch of 0 means that the key gives no character. Ctrl+Z gives 90 - 64 = 26, and the keypad 5
// differs from the main one in its virtual key but not in its character. Escape has no text, so
// its 27 comes from the virtual key; é has no virtual key, so its character comes from the text.
TEST(KeyTranslation, QtKeysGiveTheSystemsVirtualKeysAndCharacters)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        WORD vk;
        char16_t ch;
    } rows[] = {
        {Qt::Key_A, {}, "a", 0x41, u'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 0x41, u'A'},
        {Qt::Key_Z, Qt::ControlModifier, "", 0x5A, 26},
        {Qt::Key_5, {}, "5", 0x35, u'5'},
        {Qt::Key_5, Qt::KeypadModifier, "5", VK_NUMPAD0 + 5, u'5'},
        {Qt::Key_Comma, Qt::KeypadModifier, ",", VK_DECIMAL, u','},
        {Qt::Key_Comma, {}, ",", VK_OEM_COMMA, u','},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "*", VK_MULTIPLY, u'*'},
        {Qt::Key_F4, {}, "", VK_F4, 0},
        {Qt::Key_F12, Qt::AltModifier, "", VK_F12, 0},
        {Qt::Key_Return, {}, "\r", VK_RETURN, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, 13},
        {Qt::Key_Escape, {}, "", VK_ESCAPE, 27},
        {Qt::Key_Backspace, {}, "", VK_BACK, 8},
        {Qt::Key_Tab, {}, "\t", VK_TAB, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, 9},
        {Qt::Key_Delete, {}, "", VK_DELETE, 0},
        {Qt::Key_PageDown, {}, "", VK_NEXT, 0},
        {Qt::Key_Eacute, {}, QStringLiteral("é"), 0, u'é'},
    };
    for (const Row &r : rows) {
        const WORD vk = VirtualKeyOf(r.key, r.mods, r.text);
        EXPECT_EQ(vk, r.vk) << r.key;
        // Uses the key just computed rather than the expected one, so a wrong virtual key can make
        // this check fail as well.
        EXPECT_EQ(CharCodeOf(vk, r.mods, r.text), r.ch) << r.key;
    }
}
