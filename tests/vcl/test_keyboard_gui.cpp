// Virtual keys by layout and position, the key record behind GetKeyState, dead keys and
// input-method commits; on the X server, real keys of the French keyboard.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/KeyboardBackend.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_system.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// What Field's handlers saw, in order of arrival. Tests compare the whole list, so a leftover line
// would fail the next comparison; SetUp clears it, and the loops over key tables clear it per row.
QStringList gLog;

QString ShiftText(TShiftState s)
{
    QString t;
    if (s & ssShift) t += " shift";
    if (s & ssCtrl) t += " ctrl";
    if (s & ssAlt) t += " alt";
    return t;
}

class Field : public TCustomControl {
public:
    explicit Field(rtl::TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
    SHORT shiftStateInKeyDown = 0;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_DEADCHAR)
            gLog << QStringLiteral("dead %1").arg(QChar(char16_t(m.WParam)));
        TCustomControl::Dispatch(m);
    }
    void KeyDown(WORD &key, TShiftState shift) override
    {
        gLog << QStringLiteral("down %1%2").arg(key).arg(ShiftText(shift));
        // Sampled while the message is being handled: the record has to show Shift as down
        // already, which makes the SHORT negative. A later key down overwrites the sample.
        shiftStateInKeyDown = GetKeyState(VK_SHIFT);
    }
    void KeyPress(QChar &key) override
    {
        gLog << (key.unicode() < 0x20 ? QStringLiteral("press #%1").arg(key.unicode())
                                      : QStringLiteral("press %1").arg(key));
    }
    void KeyUp(WORD &key, TShiftState shift) override { gLog << QStringLiteral("up %1%2").arg(key).arg(ShiftText(shift)); }
};

// X key codes are the evdev numbers plus 8; evdev numbers of the main block are scan codes.
constexpr quint32 X(int scan) { return quint32(scan + 8); }

// Gives a test its own form with one Field. The key record and the chosen layout outlive a form,
// so both are reset here; otherwise a key or layout from one test would show up in the next.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        backend::KeyboardLost();
        form = new TForm(&rtl::Application());
        form->SetClientSize(200, 100);
        field = new Field(form);
        field->SetBounds(10, 10, 100, 30);
        field->SetParent(form);
    }
    void TearDown() override
    {
        ResetForms();
        // Withdraws the layout a test has set. RealFrenchKeysOnTheXServer asks for the current
        // layout and would otherwise meet a French one left by an earlier test.
        SetKeyboardLayout(std::nullopt);
        backend::KeyboardLost();
    }
    QWidget *Target() { return ClientWidgetOf(field); }
    // The form shown with the field focused, keys read on the French layout.
    void ShowFrench()
    {
        SetKeyboardLayout(TKeyboardLayout::French);
        form->Show();
        field->SetFocus();
    }
    // A key as the X server sends it: its key code, and what Qt makes of it.
    void Native(QEvent::Type type, int key, quint32 code, const QString &text, Qt::KeyboardModifiers mods = {})
    {
        // The scan code is the one native value filled in; native virtual key and modifiers stay
        // 0, and the event is not marked as auto-repeat. Position and repeat have to come from the
        // code and the key record. Delivery is synchronous, so the log can be compared right after
        // the call.
        QKeyEvent e(type, key, mods, code, 0, 0, text);
        QCoreApplication::sendEvent(Target(), &e);
    }
    void Stroke(int key, quint32 code, const QString &text, Qt::KeyboardModifiers mods = {})
    {
        Native(QEvent::KeyPress, key, code, text, mods);
        Native(QEvent::KeyRelease, key, code, text, mods);
    }

    TForm *form = nullptr;
    Field *field = nullptr;
};

} // namespace

TEST(KeyboardLayouts, MainBlockPositionsAndCharactersGiveWindowsVirtualKeys)
{
    using L = TKeyboardLayout;
    // Scan codes are positions: 0x10 is 'A' on the French layout and 'Q' on the US one. The last
    // three rows expect 0, the answer for a position that has no virtual key through the layout.
    struct Row {
        L layout;
        int scan;
        WORD vk;
    } rows[] = {
        {L::French, 0x02, '1'},          {L::French, 0x03, '2'},           {L::French, 0x0B, '0'},
        {L::French, 0x0C, VK_OEM_4},     {L::French, 0x0D, VK_OEM_PLUS},   {L::French, 0x10, 'A'},
        {L::French, 0x11, 'Z'},          {L::French, 0x1A, VK_OEM_6},      {L::French, 0x1B, VK_OEM_1},
        {L::French, 0x1E, 'Q'},          {L::French, 0x27, 'M'},           {L::French, 0x28, VK_OEM_3},
        {L::French, 0x29, VK_OEM_7},     {L::French, 0x2B, VK_OEM_5},      {L::French, 0x2C, 'W'},
        {L::French, 0x32, VK_OEM_COMMA}, {L::French, 0x33, VK_OEM_PERIOD}, {L::French, 0x34, VK_OEM_2},
        {L::French, 0x35, VK_OEM_8},     {L::French, 0x56, VK_OEM_102},    {L::UnitedStates, 0x10, 'Q'},
        {L::UnitedStates, 0x27, VK_OEM_1}, {L::UnitedStates, 0x32, 'M'},   {L::UnitedStates, 0x35, VK_OEM_2},
        {L::French, 0x01, 0},            {L::French, 0x1C, 0},             {L::French, 0x47, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(LayoutVirtualKey(r.layout, r.scan), r.vk) << int(r.layout) << " " << r.scan;

    // The reverse direction, from a character to its key and whether Shift is needed: French '&'
    // and '1' share key '1', plain and shifted. A virtual key of 0 means neither way types it;
    // French '~' needs AltGr, as AltGrHoldsCtrlAndAltAsWindowsDoes shows.
    struct CharRow {
        L layout;
        char16_t ch;
        WORD vk;
        bool shifted;
    } chars[] = {
        {L::French, u'&', '1', false},       {L::French, u'1', '1', true},     {L::French, u'é', '2', false},
        {L::French, u'!', VK_OEM_8, false},  {L::French, u'§', VK_OEM_8, true}, {L::French, u'ù', VK_OEM_3, false},
        {L::French, u';', VK_OEM_PERIOD, false}, {L::French, u'.', VK_OEM_PERIOD, true},
        {L::French, u'M', 'M', true},        {L::UnitedStates, u';', VK_OEM_1, false},
        {L::UnitedStates, u'!', '1', true},  {L::French, u'~', 0, false},      {L::UnitedStates, u'é', 0, false},
    };
    for (const CharRow &c : chars) {
        const TLayoutKey k = LayoutKeyOfChar(c.layout, QChar(c.ch));
        EXPECT_EQ(k.VirtualKey, c.vk) << QString(QChar(c.ch)).toStdString();
        if (c.vk != 0) {
            EXPECT_EQ(k.Shifted, c.shifted) << QString(QChar(c.ch)).toStdString();
        }
    }

    EXPECT_EQ(KeyboardLayoutNamed("fr"), L::French);
    EXPECT_EQ(KeyboardLayoutNamed("fr", "oss"), L::French);
    EXPECT_EQ(KeyboardLayoutNamed("fr", "bepo"), L::UnitedStates);
    EXPECT_EQ(KeyboardLayoutNamed("de"), L::UnitedStates);
}

TEST(KeyRecord, SidesTogglesAndTheAsynchronousPressBit)
{
    backend::KeyboardLost();
    BYTE before[256];
    ASSERT_TRUE(GetKeyboardState(before));
    const bool capsToggled = before[VK_CAPITAL] & 1;

    EXPECT_FALSE(RecordKey(VK_LSHIFT, true));
    EXPECT_TRUE(RecordKey(VK_LSHIFT, true)); // auto-repeat: it was down
    RecordKey(VK_RSHIFT, true);
    RecordKey(VK_LSHIFT, false);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the right Shift still holds it";
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
    RecordKey(VK_RSHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Every press flips the toggle; releases do not.
    RecordKey(VK_CAPITAL, true);
    RecordKey(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, capsToggled ? 0 : 1);
    // The second press flips the toggle back to its starting value while bit 0x8000 says the key
    // is down. Starting from off, the first press gave 1 and this one gives 0x8000.
    RecordKey(VK_CAPITAL, true);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), SHORT(0x8000 | (capsToggled ? 1 : 0)));
    RecordKey(VK_CAPITAL, false);

    // The asynchronous state tells once that the key went down meanwhile.
    GetAsyncKeyState('K');
    // Pressed and released between two queries: bit 0 reports the press although the key is up
    // again, and reading clears it, so the next call gives 0. Pressed once more and still held,
    // the answer is 0x8001.
    RecordKey('K', true);
    RecordKey('K', false);
    EXPECT_EQ(GetAsyncKeyState('K'), 1);
    EXPECT_EQ(GetAsyncKeyState('K'), 0);
    RecordKey('K', true);
    EXPECT_EQ(GetAsyncKeyState('K'), SHORT(0x8001));

    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state['K'] & 0x80, 0x80);
    // K is still down from the press above. Writing the changed array back replaces the record,
    // which releases K and turns Num Lock on without a RecordKey call.
    state['K'] = 0;
    state[VK_NUMLOCK] = 0x01;
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_EQ(GetKeyState('K'), 0);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK), 1);
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(0x100), 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST_F(KeyboardTest, FrenchKeysGiveTheirVirtualKeysByPositionWithShiftAndCtrl)
{
    ShowFrench();
    // Logs hold decimal virtual keys: '!' at 0x35 gives 223, which is VK_OEM_8, as in the layout
    // table. Key and text are what Qt reports; the number comes from the scan code.
    struct Row {
        int key;
        int scan;
        QString text;
        Qt::KeyboardModifiers mods;
        QStringList log;
    } rows[] = {
        {Qt::Key_Ampersand, 0x02, "&", {}, {"down 49", "press &", "up 49"}},
        {Qt::Key_Eacute, 0x03, "é", {}, {"down 50", "press é", "up 50"}},
        {Qt::Key_Exclam, 0x35, "!", {}, {"down 223", "press !", "up 223"}},
        {Qt::Key_Semicolon, 0x33, ";", {}, {"down 190", "press ;", "up 190"}},
        {Qt::Key_Ugrave, 0x28, "ù", {}, {"down 192", "press ù", "up 192"}},
        {Qt::Key_A, 0x10, "a", {}, {"down 65", "press a", "up 65"}},
        {Qt::Key_Q, 0x1E, "q", {}, {"down 81", "press q", "up 81"}},
        {Qt::Key_M, 0x27, "M", Qt::ShiftModifier, {"down 77 shift", "press M", "up 77 shift"}},
        {Qt::Key_1, 0x02, "1", Qt::ShiftModifier, {"down 49 shift", "press 1", "up 49 shift"}},
        {Qt::Key_Period, 0x33, ".", Qt::ShiftModifier, {"down 190 shift", "press .", "up 190 shift"}},
        // Ctrl: a letter gives its control character, the digit row nothing.
        {Qt::Key_A, 0x10, "\x01", Qt::ControlModifier, {"down 65 ctrl", "press #1", "up 65 ctrl"}},
        {Qt::Key_Eacute, 0x03, "", Qt::ControlModifier, {"down 50 ctrl", "up 50 ctrl"}},
        {Qt::Key_Exclam, 0x35, "", Qt::ControlModifier, {"down 223 ctrl", "up 223 ctrl"}},
    };
    for (const Row &r : rows) {
        gLog.clear();
        Stroke(r.key, X(r.scan), r.text, r.mods);
        // Shift and Ctrl held by a modifier of the event alone leave with the next plain key.
        backend::SyncKeyRecord({}, {});
        EXPECT_EQ(gLog, r.log) << r.text.toStdString();
    }

    // The US layout reads the same positions as its own keys.
    SetKeyboardLayout(TKeyboardLayout::UnitedStates);
    gLog.clear();
    Stroke(Qt::Key_A, X(0x10), "q");
    Stroke(Qt::Key_Semicolon, X(0x27), ";");
    EXPECT_EQ(gLog, QStringList({"down 81", "press q", "up 81", "down 186", "press ;", "up 186"}));
}

TEST_F(KeyboardTest, KeyDataCarriesScanCodeRepeatAndTheRecordAnswersDuringTheMessage)
{
    ShowFrench();
    QList<LPARAM> data;
    // The lambda copies the old WindowProc before the assignment replaces it and calls it last;
    // without that call the messages would be recorded here but no longer reach Field's handlers.
    field->WindowProc = [this, &data, proc = field->WindowProc](TMessage &m) {
        if (m.Msg == WM_KEYDOWN || m.Msg == WM_KEYUP)
            data << m.LParam;
        proc(m);
    };
    Native(QEvent::KeyPress, Qt::Key_Shift, 50, "", Qt::ShiftModifier); // left Shift
    Native(QEvent::KeyPress, Qt::Key_Eacute, X(0x03), "2", Qt::ShiftModifier);
    EXPECT_LT(field->shiftStateInKeyDown, 0);
    Native(QEvent::KeyPress, Qt::Key_Eacute, X(0x03), "2", Qt::ShiftModifier); // held: a repeat
    Native(QEvent::KeyRelease, Qt::Key_Eacute, X(0x03), "2", Qt::ShiftModifier);
    Native(QEvent::KeyRelease, Qt::Key_Shift, 50, "");
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Messages name the general VK_SHIFT, 16, though the record knows the sides. The last line has
    // no " shift" because Shift already counts as up when its own release is told.
    EXPECT_EQ(gLog, QStringList({"down 16 shift", "down 50 shift", "press 2", "down 50 shift", "press 2",
                                 "up 50 shift", "up 16"}));
    ASSERT_EQ(data.size(), 5);
    // LParam holds the repeat count 1 in its low word and the scan code from bit 16: X code 50
    // less 8 is 42, or 0x2A. The held key adds the repeat bit, and its release adds the up bit as
    // well.
    EXPECT_EQ(data[0], LPARAM(1 | (0x2A << 16)));
    EXPECT_EQ(data[1], LPARAM(1 | (0x03 << 16)));
    EXPECT_EQ(data[2], LPARAM(1 | (0x03 << 16)) | KF_REPEAT_BIT);
    EXPECT_EQ(data[3], LPARAM(1 | (0x03 << 16)) | KF_REPEAT_BIT | KF_UP_BIT);

    // Extended keys say so.
    data.clear();
    // X code 110 is evdev 102, outside the main block where the two numberings agree, so it has to
    // be translated: scan code 0x47 with the extended bit.
    Stroke(Qt::Key_Home, 110, "");
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[0], LPARAM(1 | (0x47 << 16)) | KF_EXTENDED_BIT);
}

TEST_F(KeyboardTest, AltGrHoldsCtrlAndAltAsWindowsDoes)
{
    ShowFrench();
    // Qt reports no modifier for AltGr (the right Alt key, evdev 100).
    Native(QEvent::KeyPress, Qt::Key_AltGr, X(100), "");
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_RMENU), 0);
    Stroke(Qt::Key_AsciiTilde, X(0x03), "~");
    Stroke(Qt::Key_At, X(0x0B), "@");
    Native(QEvent::KeyRelease, Qt::Key_AltGr, X(100), "");
    // The single AltGr press yields Ctrl down and then Alt down, and its release lets Ctrl go
    // first, hence "up 17 alt" before "up 18". The strokes between were sent without modifiers, so
    // their " ctrl alt" comes from the key record.
    EXPECT_EQ(gLog, QStringList({"down 17 ctrl", "down 18 ctrl alt", "down 50 ctrl alt", "press ~", "up 50 ctrl alt",
                                 "down 48 ctrl alt", "press @", "up 48 ctrl alt", "up 17 alt", "up 18"}));
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(KeyboardTest, DeadKeysComposeTheNextCharacterOrTypeThemselves)
{
    ShowFrench();
    // 221 is VK_OEM_6, the French key at 0x1A. Space turns the waiting accent into a character of
    // its own; Escape discards it and logs no press, neither for the accent nor for its own text.
    struct Row {
        int key;
        QString text;
        int scan;
        QStringList log;
    } rows[] = {
        {Qt::Key_E, "e", 0x12, {"down 221", "dead ^", "up 221", "down 69", "press ê", "up 69"}},
        {Qt::Key_Space, " ", 0x39, {"down 221", "dead ^", "up 221", "down 32", "press ^", "up 32"}},
        // No "q̂" in one character: the accent is typed, then the letter.
        {Qt::Key_Q, "q", 0x1E, {"down 221", "dead ^", "up 221", "down 81", "press ^", "press q", "up 81"}},
        {Qt::Key_Escape, "\x1b", 0x01, {"down 221", "dead ^", "up 221", "down 27", "up 27"}},
    };
    for (const Row &r : rows) {
        gLog.clear();
        // The dead key's event has no text, so the accent must be found from the key itself. It
        // waits until the following stroke uses or drops it; were it kept, the next row would
        // begin with an accent pending.
        Stroke(Qt::Key_Dead_Circumflex, X(0x1A), "");
        Stroke(r.key, X(r.scan), r.text);
        EXPECT_EQ(gLog, r.log) << r.text.toStdString();
    }
    // With Shift, the same key waits with the diaeresis.
    gLog.clear();
    Stroke(Qt::Key_Dead_Diaeresis, X(0x1A), "", Qt::ShiftModifier);
    backend::SyncKeyRecord({}, {});
    Stroke(Qt::Key_I, X(0x17), "i");
    EXPECT_EQ(gLog, QStringList({"down 221 shift", "dead ¨", "up 221 shift", "down 73", "press ï", "up 73"}));
}

TEST_F(KeyboardTest, InputMethodCommitsReachKeyPressAfterTheirKey)
{
    ShowFrench();
    EXPECT_TRUE(Target()->testAttribute(Qt::WA_InputMethodEnabled));

    // A composing input method took both presses: the dead key's release, the commit, then
    // the letter's release.
    Native(QEvent::KeyRelease, Qt::Key_Dead_Circumflex, X(0x1A), "");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ê"));
    // The commit comes before the release of the key that composed it and is held until then. That
    // release, having had no press, first supplies "down 69", then the held ê, then "up 69", so
    // KeyPress follows its KeyDown as for a plain key.
    QCoreApplication::sendEvent(Target(), &commit);
    Native(QEvent::KeyRelease, Qt::Key_E, X(0x12), "e");
    EXPECT_EQ(gLog, QStringList({"down 221", "up 221", "down 69", "press ê", "up 69"}));

    // A longer commit is typed character by character.
    gLog.clear();
    QInputMethodEvent words;
    words.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(Target(), &words);
    EXPECT_TRUE(gLog.isEmpty()) << "held for the key that may have composed it";
    // No key release follows this commit, so the event loop has to run before the held text is let
    // go. Both characters must then arrive together, because the wait ends with the first line.
    EXPECT_TRUE(QTest::qWaitFor([] { return !gLog.isEmpty(); }));
    EXPECT_EQ(gLog, QStringList({"press 日", "press 本"}));
    EXPECT_GE(GetKeyState('E'), 0);
}

TEST_F(KeyboardTest, RealFrenchKeysOnTheXServer)
{
    ZEL_NEEDS_WINDOW_SYSTEM();
    // Reads the layout without setting one, unlike ShowFrench, because the keys here are
    // translated by the X server and the two have to agree.
    if (backend::CurrentKeyboardLayout() != TKeyboardLayout::French)
        GTEST_SKIP() << "the X server's keyboard is not French (setxkbmap fr)";
    form->Show();
    QWindow *window = FrameWidgetOf(form)->windowHandle();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field->SetFocus();
    // Modifiers arrive as keys of their own, so 16 and 17 get their own lines. The dead key row
    // has no "dead ^" line: it shows the sequence InputMethodCommitsReachKeyPressAfterTheirKey
    // expects for a commit.
    struct Row {
        QStringList keys;
        QStringList log;
    } rows[] = {
        {{"ampersand"}, {"down 49", "press &", "up 49"}},
        {{"eacute"}, {"down 50", "press é", "up 50"}},
        {{"exclam"}, {"down 223", "press !", "up 223"}},
        {{"a"}, {"down 65", "press a", "up 65"}},
        // xdotool lets the modifier go first.
        {{"shift+ampersand"}, {"down 16 shift", "down 49 shift", "press 1", "up 16", "up 49"}},
        {{"ctrl+eacute"}, {"down 17 ctrl", "down 50 ctrl", "up 17", "up 50"}},
        {{"ctrl+a"}, {"down 17 ctrl", "down 65 ctrl", "press #1", "up 17", "up 65"}},
        {{"dead_circumflex", "e"}, {"down 221", "up 221", "down 69", "press ê", "up 69"}},
    };
    for (const Row &r : rows) {
        gLog.clear();
        ASSERT_TRUE(zeltest::XDo(QStringList{"key", "--clearmodifiers"} + r.keys));
        // Delivery is asynchronous, so the wait ends at the expected number of lines or after five
        // seconds. Surplus lines also end it and then fail the comparison.
        EXPECT_TRUE(QTest::qWaitFor([&] { return gLog.size() >= r.log.size(); }, 5000)) << r.keys.join(' ').toStdString();
        QTest::qWait(20); // nothing more comes
        EXPECT_EQ(gLog, r.log) << r.keys.join(' ').toStdString();
    }
}
