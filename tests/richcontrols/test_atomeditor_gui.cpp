// The in-place atom editor driven through a small host control as a rich panel would:
// real key events (QTest) reach the host, which forwards them to the editor. Fixed-advance
// metrics (10 pixels a character) make every caret position exact.
#include "richcontrols/Didar.Utils.AtomEditor.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TextMetrics.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WindowSystem.h"
#include "richcontrols/Didar.Classes.Timers.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.DropDownCalendar.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_system.h"

#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// The unit behind the expected positions. Literals such as 10, 20, 30 in the caret checks and the
// x values of the mouse rows assume it too, so changing it here alone breaks them.
constexpr int kAdvance = 10;

// Answers the editor's messages as the rich panel does and records them in order.
class Host : public TCustomControl {
public:
    // The host must be able to take the focus: Begin focuses it so that keys sent to the form's
    // window end up in KeyDown and KeyPress below.
    explicit Host(rtl::TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
    struct Msg {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Filled by Dispatch in order of arrival. Tests that check a single action clear it after the
    // edit has started.
    QList<Msg> messages;
    // The answer to WM_ATOMEDIT_DROPTYPE, which decides the kind of panel: dtText leads to the
    // list box in the tests below, dtDate to the calendar.
    TAtomDataType dropType = dtText;
    // Handed to the panel while the editor is preparing it, and added to the host's screen corner
    // when the panel is placed. With {0, 40} the panel opens 40 pixels lower.
    TPoint locOffset{0, 0};
    // An optional hook that runs after the message has been recorded and answered, so it sees the
    // complete list. Left empty, it is skipped.
    std::function<void(UINT)> onMessage;

    // Reduces the record to message numbers, so that a whole sequence can be compared in one
    // expectation and a wrong order shows up as well as a wrong count.
    QList<UINT> Numbers() const
    {
        QList<UINT> n;
        for (const Msg &m : messages)
            n << m.msg;
        return n;
    }

protected:
    void Dispatch(TMessage &m) override
    {
        // By the Windows convention a control has to claim arrows, characters and keys such as
        // Enter and Escape, otherwise they serve dialog navigation. The tests send all of these
        // and expect them in the editor or its panel.
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
            return;
        }
        // The test is on a range, so it relies on the editor's message numbers lying between DONE
        // and ELLIPSIS. A new message numbered outside these would go to the base class and be
        // missing from the record.
        if (m.Msg >= WM_ATOMEDIT_DONE && m.Msg <= WM_ATOMEDIT_ELLIPSIS) {
            messages.append({m.Msg, m.WParam, m.LParam});
            if (m.Msg == WM_ATOMEDIT_DROPTYPE)
                m.Result = dropType;
            if (m.Msg == WM_ATOMEDIT_DROPPANEL) {
                // The message carries the panel itself in WParam, so the host can adjust it before
                // it is shown. Only the width is replaced here; the height the panel already has
                // is passed back unchanged.
                auto *panel = reinterpret_cast<TDropDownPanel *>(m.WParam);
                panel->SetLocOffset(locOffset);
                panel->SetItemSize(TSize{160, panel->ItemSize().cy});
            }
            if (onMessage)
                onMessage(m.Msg);
            // The message is fully answered at this point, so it does not go on to the base class,
            // and m.Result stays as set above.
            return;
        }
        TCustomControl::Dispatch(m);
    }
    // Keys go to the editor only while this host's edit runs.
    void KeyDown(WORD &key, TShiftState shift) override
    {
        // The editor's state is static and shared by all hosts. Without this check a key that
        // reaches a second host would change the text being edited in the first.
        if (TAtomEditor::IsOwner(this))
            TAtomEditor::KeyDown(key, shift);
    }
    void KeyPress(QChar &key) override
    {
        // Characters need the same check as keys, because they arrive by a separate path: KeyDown
        // handles keys such as Home or F4, KeyPress the typed text.
        if (TAtomEditor::IsOwner(this))
            TAtomEditor::KeyPress(key);
    }
};

// Owns one content with one edit atom, shown in one host on one form. Since the editor keeps its
// state in static members, it is reset before and after each test; otherwise an edit left running
// would leak into the next one.
class AtomEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any control exists, so the test starts without an owner, an atom or a panel
        // from an earlier one.
        TAtomEditor::ResetState();
        // From here on beeps go to the recorder, where Beeps counts them. The replacement lasts as
        // long as this object does.
        beeps = std::make_unique<rtl::ScopedUiServices>(ui);
        form = new TForm(&rtl::Application());
        form->SetBounds(100, 100, 400, 200);
        // The form owns the host, which is why the fixture keeps a plain pointer. A test that
        // deletes the host itself must also clear that pointer.
        host = new Host(form);
        host->SetBounds(10, 10, 360, 60);
        host->SetParent(form);
        edit = &content.AddEdit();
        // The ID comes back as WPARAM or LPARAM in the host's messages, so the tests can tell
        // which atom a message is about.
        edit->SetID(7);
        // No layout runs here, so the box is set by hand. Left 20 and top 10 with the client
        // margin give the edit rectangle at 24, 12, which later expectations use.
        Place(*edit, 20, 10, 200);
    }
    void TearDown() override
    {
        // The editor has to let go of the host and the atom before ResetForms takes the controls
        // away.
        TAtomEditor::ResetState();
        ResetForms();
        // The clipboard is shared beyond this fixture, so text copied by one test must not be
        // there for the next.
        Clipboard().SetAsText(QString());
    }

    // The box the layout would give: 24 high, a 4-pixel client margin.
    static void Place(TAtomItem &atom, int left, int top, int width)
    {
        atom.fLeft = left;
        atom.fTop = top;
        atom.fWidth = width;
        atom.fHeight = 24;
        // The client rectangle is relative to the atom's own box. A width of 200 leaves 192 for
        // text, and a width of 108 leaves 100, ten characters.
        atom.SetClientRect(Bounds(4, 2, width - 8, 20));
    }

    // Starts an edit in the order a host would: data type, focus, tag, Init, mask, caret. The
    // position may be NoPos to select the whole text or -1 for the end. For dates the caret is put
    // at 0 whatever the position, so date tests call MoveCursor afterwards.
    void Begin(const QString &text, int pos, TAtomDataType type = dtText)
    {
        // Set before Init because the type affects how the text is measured: a password gets the
        // widths of its mask characters.
        edit->DataType = type;
        // Tests with a table call Begin once a row. The form is shown and waited for the first
        // time only; later rows reuse the window.
        if (!form->Visible()) {
            form->Show();
            // On an X server the window manager places the window first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(Window()));
            zeltest::Settle();
        }
        host->SetFocus();
        // Together with the X tag and the atom's ID this identifies the edit for IsTarget. The
        // test of IsTarget sets the X tag itself.
        TAtomEditor::SetTagY(edit);
        TAtomEditor::Init(host, &content, edit, Bounds(0, 0, 360, 60), edit->BoundsRect(), text, pos);
        // Each notification is stored as its number in order of arrival, so both the kinds and
        // their sequence can be compared.
        TAtomEditor::fOnNotify = [this](TAtomItem *, std::uint8_t kind) { notes.push_back(kind); };
        if (type == dtDate) {
            TAtomEditor::MoveCursor(0);
            // The mask comes from the format settings in force at this moment, so a test with its
            // own settings must install them before it calls Begin.
            TAtomEditor::SetDateMask(rtl::FormatSettings().ShortDateFormat);
        }
        TAtomEditor::ShowCursor();
        // Whatever was notified during the start is dropped, so a test sees only what its own
        // action causes.
        notes.clear();
    }

    // Key events are sent to the form's native window and travel from there to the focused
    // control, as real keyboard input does. Call it after Begin has shown the form.
    QWindow *Window() { return FrameWidgetOf(form)->windowHandle(); }
    // One key a character, as the keyboard would send it (its text is what counts).
    void Type(const QString &text)
    {
        for (QChar c : text) {
            // Qt's key codes for ASCII letters are the codes of the capitals, so 'a' becomes Key_A
            // while the event text stays "a". A character such as é has no such code and goes out
            // as Key_unknown with its text.
            const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, Window(), key, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, Window(), key, QString(c), {});
        }
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Window(), key, mods); }
    // Counts from SetUp onwards, not from the last Begin. A test with several rows therefore has
    // to compare the count before and after its action.
    int Beeps() const
    {
        int n = 0;
        // The comparison adds 1 for a beep and 0 for any other recorded call.
        for (const auto &c : ui.Calls())
            n += c.kind == zeltest::RecordingUiServices::Kind::Beep;
        return n;
    }
    QString SelText() const { return TAtomEditor::SelectedText(); }

    // As a member it takes effect before SetUp, so no text is measured with real fonts. The
    // metrics it refers to are static and therefore exist before any fixture and outlive it.
    TScopedTextMetrics metrics{fixed};
    static inline const TFixedTextMetrics fixed{kAdvance};
    // Declared before the object that installs it: members are destroyed in reverse order, so the
    // installation ends while the recorder still exists.
    zeltest::RecordingUiServices ui;
    std::unique_ptr<rtl::ScopedUiServices> beeps;
    // Holds the atom that edit points to. As a member it is destroyed after TearDown, when the
    // editor has already been reset.
    TRichContent content;
    TForm *form = nullptr;
    Host *host = nullptr;
    TAtomEdit *edit = nullptr;
    // Kept as int, although the callback delivers a byte, so that it compares directly with lists
    // of int and prints as numbers.
    std::vector<int> notes;
};

} // namespace

// --- start, caret, messages

TEST_F(AtomEditorTest, InitPlacesTheCaretAndSelectionFromThePosition)
{
    // NoPos selects the whole text with the caret at its end, while -1 puts the caret at the end
    // without selecting. Other positions give an empty selection at the caret.
    struct Row {
        int pos;
        int caret, selStart, selLen;
    } rows[] = {
        {TAtomEditor::NoPos, 3, 0, 3},
        {1, 1, 1, 0},
        {-1, 3, 3, 0},
        {0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.pos);
        // The atom holds "old" before the edit begins with "abc". This shows that the undo text is
        // what the atom contained earlier, not the text handed to Init.
        edit->SetText(QStringLiteral("old"));
        Begin(QStringLiteral("abc"), r.pos);
        EXPECT_EQ(TAtomEditor::fCaretPos, r.caret);
        EXPECT_EQ(TAtomEditor::Selection().Start, r.selStart);
        EXPECT_EQ(TAtomEditor::SelLength(), r.selLen);
        EXPECT_FALSE(TAtomEditor::fModified) << "even though the text was set";
        EXPECT_EQ(TAtomEditor::UndoText(), QStringLiteral("old"));
        EXPECT_EQ(TAtomEditor::CharPos(), (std::vector<int>{10, 20, 30}));
        // The edit rectangle is the client rectangle moved to the atom's box.
        EXPECT_EQ(TAtomEditor::fEditRect, Bounds(24, 12, 192, 20));
        // The text starts at the edit rectangle's left edge, 24. For caret 3 that gives 24 + 30 =
        // 54.
        EXPECT_EQ(TAtomEditor::CursorX(), 24 + kAdvance * r.caret);
        // The caret is centred between the rectangle's top, 12, and its bottom, 32.
        EXPECT_EQ(TAtomEditor::CursorY(), (12 + 32 - TAtomEditor::CaretHeight()) / 2);
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, TheCaretIsTheHostsOneCaretAndFollowsTheText)
{
    // The caret starts between "ab" and "cd", so its left edge is at 24 + 20 = 44 before the key
    // is pressed.
    Begin(QStringLiteral("abcd"), 2);
    ASSERT_TRUE(TAtomEditor::CursorVisible());
    EXPECT_EQ(CaretWindow(), host->Handle());
    EXPECT_EQ(CaretRect(), Bounds(TAtomEditor::CursorX(), TAtomEditor::CursorY(), Px1, TAtomEditor::CaretHeight()));
    EXPECT_EQ(TAtomEditor::CaretHeight(), FontPixelHeight(host->Font()) + Px1);
    EXPECT_TRUE(CaretVisibleNow());
    EXPECT_TRUE(TAtomEditor::BlinkTimer().Enabled());
    // One step right takes the caret from 2 to 3. The caret is hidden while it moves, so the
    // visibility check afterwards catches an unbalanced pair.
    Key(Qt::Key_Right);
    EXPECT_EQ(CaretRect().Left, 24 + 30);
    EXPECT_TRUE(CaretVisibleNow()) << "each hide is paired with a show";

    // Another control: active while this edit shows its caret, but not the owner.
    Host other(form);
    EXPECT_TRUE(TAtomEditor::IsActive(&other));
    EXPECT_FALSE(TAtomEditor::IsOwner(&other));
    EXPECT_TRUE(TAtomEditor::IsActive(host));

    // Hiding through the editor gives the caret up altogether: it belongs to no window afterwards,
    // which is also why another control no longer sees an active edit.
    TAtomEditor::HideCursor();
    EXPECT_FALSE(TAtomEditor::CursorVisible());
    EXPECT_EQ(CaretWindow(), HWND(0));
    EXPECT_FALSE(TAtomEditor::IsActive(&other));
}

TEST_F(AtomEditorTest, ADropDownListKeepsItsCaretHiddenThroughMoves)
{
    // The style has to be set before the edit starts. The caret is then still created and owned by
    // the host, but stays hidden because the text of such a list is chosen, not typed.
    edit->DropDownStyle = dsDropDownList;
    Begin(QStringLiteral("abcd"), 0);
    EXPECT_TRUE(TAtomEditor::CursorVisible());
    EXPECT_EQ(CaretWindow(), host->Handle());
    EXPECT_FALSE(CaretVisibleNow());
    // Moving and inserting each hide and show the caret again. Such balanced pairs must leave the
    // extra hide from the start in place.
    TAtomEditor::MoveCursor(3);
    TAtomEditor::InsertText(QStringLiteral("x"));
    EXPECT_FALSE(CaretVisibleNow()) << "the hide count stays above zero";
}

TEST_F(AtomEditorTest, DoneTellsTheHostAtOnceAndForgetsTheEdit)
{
    Begin(QStringLiteral("abc"), 0);
    TAtomEditor::SetTagX(host);
    EXPECT_TRUE(TAtomEditor::IsTarget(host, edit, 7));
    // Tags alone are not enough: with the same host and atom but another ID the edit is not the
    // target.
    EXPECT_FALSE(TAtomEditor::IsTarget(host, edit, 8));
    TAtomEditor::Done(true, true);
    // No events are processed between Done and this check, so the message must have been delivered
    // during the call. The count of one also shows that starting the edit sent nothing to the
    // host.
    ASSERT_EQ(host->messages.size(), 1);
    EXPECT_EQ(host->messages[0].msg, UINT(WM_ATOMEDIT_DONE));
    EXPECT_EQ(host->messages[0].wParam, WPARAM(7));
    EXPECT_EQ(TAtomEditor::Owner(), nullptr);
    EXPECT_EQ(TAtomEditor::fAtom, nullptr);
    EXPECT_FALSE(TAtomEditor::IsTarget(host, edit, 7));
    EXPECT_EQ(CaretWindow(), HWND(0));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc")) << "the text stays in the atom";
}

// --- typing

TEST_F(AtomEditorTest, TypingIsFilteredByTheDataType)
{
    // A sign is taken only at the start of a number without one: "-" at 0 turns "12" into "-12",
    // but a further sign is refused. A float accepts one separator, and a typed "." becomes the
    // "," of the settings. A rate takes a single "%". A colour starting with "$" or "#" takes
    // hexadecimal digits only, while a colour name takes other letters.
    struct Row {
        TAtomDataType type;
        const char *text;
        int caret;
        const char16_t *keys;
        const char16_t *expected;
        // Rows that leave this out allow decimals. With false, both separators in ".,5" are
        // dropped and only the digit arrives, giving "15".
        bool decimals = true;
    } rows[] = {
        {dtInteger, "12", 0, u"-", u"-12"},
        {dtInteger, "-12", 0, u"+", u"-12"},
        {dtInteger, "-12", 1, u"-", u"-12"},
        {dtInteger, "12", 2, u"a3", u"123"},
        {dtFloat, "1", 1, u".", u"1,"},
        {dtFloat, "1,5", 3, u",.", u"1,5"},
        {dtFloat, "1", 1, u".,5", u"15", false},
        {dtCurrency, "10", 2, u"%", u"10"},
        {dtRate, "5", 1, u"%%", u"5%"},
        {dtRate, "5", 1, u"x", u"5"},
        {dtColor, "$1", 2, u"gfA", u"$1fA"},
        {dtColor, "#a", 2, u"z9", u"#a9"},
        {dtColor, "Red", 3, u"xy", u"Redxy"},
        {dtText, "ab", 2, u"é%$+", u"abé%$+"},
        {dtPassword, "", 0, u"s3cr", u"s3cr"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(QString::fromUtf16(r.keys) + QStringLiteral(" into ") + QString::fromUtf8(r.text));
        Begin(QString::fromUtf8(r.text), r.caret, r.type);
        // Set for each row, because the flag is static and would otherwise keep the value of the
        // row before.
        TAtomEditor::fAllowDecimals = r.decimals;
        Type(QString::fromUtf16(r.keys));
        EXPECT_EQ(edit->Text(), QString::fromUtf16(r.expected));
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, DecimalsFollowTheInjectedSettings)
{
    rtl::TFormatSettings english = rtl::TFormatSettings::Invariant();
    // Must be in place before Begin and stays so until the test ends.
    rtl::ScopedFormatSettings scoped(english);
    Begin(QStringLiteral("2"), 1, dtFloat);
    // With "." as the separator the typed "," becomes a dot, 5 follows, and the last "." is
    // refused as a second separator. If the comma were dropped instead, the result would be "25.".
    Type(QStringLiteral(",5."));
    EXPECT_EQ(edit->Text(), QStringLiteral("2.5"));
}

TEST_F(AtomEditorTest, InputMethodCommitsAreTypedLikeKeys)
{
    Begin(QStringLiteral("1"), 1, dtInteger);
    QInputMethodEvent commit;
    // The "x" in the middle shows that committed text passes the same integer filter: 2 and 3 are
    // appended to 1 and the letter is lost.
    commit.setCommitString(QStringLiteral("2x3"));
    QCoreApplication::sendEvent(ClientWidgetOf(host), &commit);
    // The layer types a commit once the event loop sees that no key release follows.
    QDeadlineTimer deadline(5000);
    // Leaves as soon as the text has changed. The deadline limits a failing run to about five
    // seconds instead of letting it hang.
    while (edit->Text() == QStringLiteral("1") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(edit->Text(), QStringLiteral("123"));
}

TEST_F(AtomEditorTest, MaxLengthCutsOrRefusesWithABeep)
{
    // The limit is 5. "abcd" has room for one character, so "xyz" is cut to "x". A full "abcde"
    // refuses. Where one character is selected, its place is freed first: 5 - 1 + 1 leaves room
    // for "x" from "xy". The last row fits exactly and stays silent.
    struct Row {
        const char *text;
        int selStart, selLen;
        const char *insert;
        const char *expected;
    } rows[] = {
        {"abcd", 4, 0, "xyz", "abcdx"},
        {"abcde", 5, 0, "x", "abcde"},
        {"abcde", 2, 1, "xy", "abxde"},
        {"abc", 3, 0, "xy", "abcxy"},
    };
    edit->MaxLength = 5;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        Begin(QString::fromUtf8(r.text), r.selStart);
        TAtomEditor::Select(r.selStart, r.selLen);
        const int before = Beeps();
        TAtomEditor::InsertText(QString::fromUtf8(r.insert));
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        // No beep is expected when the result is simply the text with the whole insertion
        // appended. This shortcut works because the one row that fits appends at the end; a row
        // replacing a selection in full would need a different rule.
        EXPECT_EQ(Beeps() - before, QByteArray(r.expected) == QByteArray(r.text) + r.insert ? 0 : 1);
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, TypingNotifiesAndMarksTheEditModified)
{
    TAtomEdit *changed = nullptr;
    // Installed before the edit starts, so it would also catch a change event fired by Init.
    edit->SetOnChange([&](TAtomEdit &a) { changed = &a; });
    Begin(QStringLiteral("ab"), 2);
    Type(QStringLiteral("c"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    EXPECT_TRUE(TAtomEditor::fModified);
    EXPECT_EQ(notes, (std::vector<int>{anTextChanged, anTextChanged})) << "once from the text, once from the insertion";
    EXPECT_EQ(changed, nullptr) << "the atom's own change event waits for the host";
    EXPECT_EQ(TAtomEditor::fCaretPos, 3);

    // The same handler is then tried with no edit running, to show that it was held back by the
    // edit and not lost.
    TAtomEditor::Done(false, false);
    edit->SetText(QStringLiteral("z"));
    EXPECT_EQ(changed, edit) << "outside an edit the atom tells its handler";
}

TEST_F(AtomEditorTest, OverwriteReplacesAsManyCharactersAsItTypes)
{
    Begin(QStringLiteral("abcd"), 1);
    // Insert toggles the mode. While it is on, the character about to be replaced is shown as a
    // selection of length 1.
    Key(Qt::Key_Insert);
    EXPECT_TRUE(TAtomEditor::IsOverwrite());
    EXPECT_EQ(TAtomEditor::Selection().Start, 1);
    EXPECT_EQ(TAtomEditor::SelLength(), 1);
    // X replaces b, the highlight moves on, and Y replaces c. The text keeps its length of four.
    Type(QStringLiteral("XY"));
    EXPECT_EQ(edit->Text(), QStringLiteral("aXYd"));
    // Back in insert mode the caret is at 3, so Z goes in before d and the text grows.
    Key(Qt::Key_Insert);
    Type(QStringLiteral("Z"));
    EXPECT_EQ(edit->Text(), QStringLiteral("aXYZd"));
}

// --- navigation and selection

TEST_F(AtomEditorTest, NavigationKeysMoveAndExtend)
{
    // The text "ab  cd" has two blanks, so a word step has to skip both: Ctrl+Right goes from 0 to
    // 4, and Ctrl+Left from 4 to 0. Steps past an end stop there. After Shift+Home from 4 a plain
    // Right drops the selection and moves on from the caret, 0 to 1.
    struct Row {
        int start;
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int caret;
        const char *selected;
    } rows[] = {
        {3, {{Qt::Key_Home, {}}}, 0, ""},
        {0, {{Qt::Key_End, {}}}, 6, ""},
        {3, {{Qt::Key_Left, {}}, {Qt::Key_Left, {}}}, 1, ""},
        {5, {{Qt::Key_Right, {}}, {Qt::Key_Right, {}}}, 6, ""},
        {0, {{Qt::Key_Right, Qt::ControlModifier}}, 4, ""},
        {6, {{Qt::Key_Left, Qt::ControlModifier}}, 4, ""},
        {4, {{Qt::Key_Left, Qt::ControlModifier}}, 0, ""},
        {1, {{Qt::Key_End, Qt::ShiftModifier}}, 6, "b  cd"},
        {4, {{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}}, 2, "  "},
        {4, {{Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_Right, {}}}, 1, ""},
        {2, {{Qt::Key_A, Qt::ControlModifier}}, 6, "ab  cd"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.start);
        Begin(QStringLiteral("ab  cd"), r.start);
        for (const auto &[key, mods] : r.keys)
            Key(key, mods);
        EXPECT_EQ(TAtomEditor::fCaretPos, r.caret);
        EXPECT_EQ(SelText(), QString::fromUtf8(r.selected));
        // The caret drawn on the screen has to agree with the position the editor computes,
        // whichever key moved it.
        EXPECT_EQ(CaretRect().Left, TAtomEditor::CursorX());
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, TheMouseXPicksTheNearestBoundary)
{
    // In insert mode the halfway point of a character decides: 4 stays at 0, 5 goes to 1, 16 goes
    // to 2. In overwrite mode the character under the mouse counts, so 16 lies in the second one
    // and gives 1. Far to the right both modes end at 4.
    struct Row {
        int x;
        bool overwrite;
        int caret;
    } rows[] = {
        {0, false, 0}, {4, false, 0}, {5, false, 1}, {14, false, 1},
        {16, false, 2}, {200, false, 4}, {16, true, 1}, {200, true, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.x);
        Begin(QStringLiteral("abcd"), 2);
        if (r.overwrite)
            Key(Qt::Key_Insert);
        // The position passed in includes the atom's left padding, so the row's x is counted from
        // where the text starts.
        TAtomEditor::MoveCursorToX(edit->Padding.Left + r.x);
        EXPECT_EQ(TAtomEditor::fCaretPos, r.caret);
        // Insert is pressed again to leave overwrite mode, so the next row begins in insert mode.
        if (r.overwrite)
            Key(Qt::Key_Insert);
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, TheProtectedRangeStaysInTheSelection)
{
    Begin(QStringLiteral("abcdefg"), 0);
    // Protects the range from 2 to 5, the characters "cde".
    TAtomEditor::Select(2, 3);
    TAtomEditor::ProtectSelection();
    // The smaller request lies inside the protected range, so the reported selection remains 2 to
    // 5. The request is still remembered: once protection is lifted the length becomes 1.
    TAtomEditor::Select(3, 1);
    EXPECT_EQ(TAtomEditor::Selection().Start, 2);
    EXPECT_EQ(TAtomEditor::Selection().Stop, 5);
    EXPECT_EQ(TAtomEditor::SelLength(), 3);
    EXPECT_TRUE(TAtomEditor::IsSelectionProtected());
    TAtomEditor::UnprotectSelection();
    EXPECT_EQ(TAtomEditor::SelLength(), 1);
    TAtomEditor::ResetSelection();
    EXPECT_EQ(TAtomEditor::SelLength(), 0);
    EXPECT_EQ(TAtomEditor::SelStart(), TAtomEditor::NoPos);
}

TEST_F(AtomEditorTest, BackspaceAndDeleteRemoveTheSelectionOrOneCharacter)
{
    // Backspace at the start and Delete at the end leave the text alone. With a selection both
    // remove just the selection, and the caret goes to where it began, as in the third row from 2
    // to 1.
    struct Row {
        int caret, selStart, selLen;
        Qt::Key key;
        const char *expected;
        int caretAfter;
    } rows[] = {
        {2, 2, 0, Qt::Key_Backspace, "acd", 1},
        {0, 0, 0, Qt::Key_Backspace, "abcd", 0},
        {2, 1, 2, Qt::Key_Backspace, "ad", 1},
        {1, 1, 0, Qt::Key_Delete, "acd", 1},
        {4, 4, 0, Qt::Key_Delete, "abcd", 4},
        {0, 0, 3, Qt::Key_Delete, "d", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.expected);
        Begin(QStringLiteral("abcd"), r.caret);
        // Select is called only for rows with a selection; the others keep the caret and empty
        // selection that Begin set.
        if (r.selLen)
            TAtomEditor::Select(r.selStart, r.selLen);
        Key(r.key);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        EXPECT_EQ(TAtomEditor::fCaretPos, r.caretAfter);
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, ALongTextScrollsToKeepTheCaretInView)
{
    Place(*edit, 0, 10, 108); // 100 pixels of text room, 10 characters
    // Twenty characters need 200 pixels, twice the room there is.
    Begin(QStringLiteral("abcdefghijklmnopqrst"), 0);
    EXPECT_EQ(TAtomEditor::VisibleWidth(), 100);
    EXPECT_EQ(edit->BoundsOffset, 0);
    Key(Qt::Key_End);
    // The offset shifts the text to the left, so it is negative when the end is in view and 0 when
    // the start is.
    EXPECT_LT(edit->BoundsOffset, 0);
    const int visibleRight = TAtomEditor::fEditRect.Left + TAtomEditor::VisibleWidth();
    EXPECT_GE(TAtomEditor::CursorX(), TAtomEditor::fEditRect.Left);
    EXPECT_LE(TAtomEditor::CursorX(), visibleRight);
    Key(Qt::Key_Home);
    EXPECT_EQ(edit->BoundsOffset, 0);
    EXPECT_EQ(TAtomEditor::CursorX(), TAtomEditor::fEditRect.Left);

    // Text that fits again scrolls back when the painter asks.
    Key(Qt::Key_End);
    // Typing now replaces the whole text with "ab", which needs 20 of the 100 pixels while the
    // offset still belongs to the long text.
    TAtomEditor::SelectAll(true);
    Type(QStringLiteral("ab"));
    // The result tells whether the offset had to change. The second call returns false, so a
    // painter that asks again finds nothing more to do.
    EXPECT_TRUE(TAtomEditor::AdjustAtomOffset());
    EXPECT_EQ(edit->BoundsOffset, 0);
    EXPECT_FALSE(TAtomEditor::AdjustAtomOffset());
}

// --- clipboard and undo

TEST_F(AtomEditorTest, ClipboardKeysCopyCutAndPaste)
{
    // Each change of the text leaves two entries before the note for the cut or paste itself.
    // Ctrl+Delete puts the text on the clipboard like a cut but gives no cut note, and plain
    // Delete leaves the clipboard alone. Pasted text is checked as a whole against its type: ".25"
    // into "1" is adapted to ",25", while ",2" into "1,5" would add a second separator and is
    // refused.
    struct Row {
        TAtomDataType type;
        const char *text;
        int selStart, selLen;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *clipBefore;
        const char *expected;
        const char *clipAfter;
        std::vector<int> notes;
    } rows[] = {
        {dtText, "abcd", 1, 2, Qt::Key_C, Qt::ControlModifier, "", "abcd", "bc", {anCopied}},
        {dtText, "abcd", 1, 2, Qt::Key_X, Qt::ControlModifier, "", "ad", "bc", {0, 0, anCut}},
        {dtText, "abcd", 1, 2, Qt::Key_Delete, Qt::ControlModifier, "", "ad", "bc", {0, 0}},
        {dtText, "abcd", 1, 2, Qt::Key_Delete, {}, "zz", "ad", "zz", {0, 0}},
        {dtText, "abcd", 2, 0, Qt::Key_V, Qt::ControlModifier, "XY", "abXYcd", "XY", {0, 0, anPasted}},
        {dtInteger, "12", 2, 0, Qt::Key_V, Qt::ControlModifier, "34", "1234", "34", {0, 0, anPasted}},
        // Refused whole: one character the type does not take.
        {dtInteger, "12", 2, 0, Qt::Key_V, Qt::ControlModifier, "3a4", "12", "3a4", {}},
        {dtInteger, "12", 0, 0, Qt::Key_V, Qt::ControlModifier, "-5", "-512", "-5", {0, 0, anPasted}},
        {dtFloat, "1", 1, 0, Qt::Key_V, Qt::ControlModifier, ".25", "1,25", ".25", {0, 0, anPasted}},
        {dtFloat, "1,5", 3, 0, Qt::Key_V, Qt::ControlModifier, ",2", "1,5", ",2", {}},
        // A password never reaches the clipboard, and a cut leaves it whole.
        {dtPassword, "s3cret", 0, 6, Qt::Key_C, Qt::ControlModifier, "prior", "s3cret", "prior", {}},
        {dtPassword, "s3cret", 0, 6, Qt::Key_X, Qt::ControlModifier, "prior", "s3cret", "prior", {}},
        {dtPassword, "s3cret", 0, 6, Qt::Key_Delete, Qt::ControlModifier, "prior", "", "prior", {0, 0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(QString::fromUtf8(r.text) + u' ' + QString::fromUtf8(r.expected));
        // Each row starts from a known clipboard, so clipAfter also shows when a key must leave it
        // untouched.
        Clipboard().SetAsText(QString::fromUtf8(r.clipBefore));
        Begin(QString::fromUtf8(r.text), r.selStart, r.type);
        if (r.selLen)
            TAtomEditor::Select(r.selStart, r.selLen);
        // Select can notify too; clearing here leaves just the notes of the key.
        notes.clear();
        Key(r.key, r.mods);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        EXPECT_EQ(Clipboard().AsText(), QString::fromUtf8(r.clipAfter));
        EXPECT_EQ(notes, r.notes);
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, ARefusedPasteBeeps)
{
    Clipboard().SetAsText(QStringLiteral("1x"));
    Begin(QStringLiteral("5"), 1, dtInteger);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("5"));
    // One beep for the whole refused paste, not one for each character. No earlier count is
    // needed, since this is the first action that can beep.
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(AtomEditorTest, UndoTwiceComesBack)
{
    // What the atom holds when the edit begins becomes the undo text, so it is set to the same
    // "start" first.
    edit->SetText(QStringLiteral("start"));
    Begin(QStringLiteral("start"), 5);
    Type(QStringLiteral("ed"));
    ASSERT_EQ(edit->Text(), QStringLiteral("started"));
    // Undo exchanges the current text with the stored one. Both typed characters go in one step,
    // and the second Ctrl+Z swaps them back, so it acts as a redo.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("start"));
    EXPECT_EQ(TAtomEditor::fCaretPos, 5);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("started"));
}

// --- dates

TEST_F(AtomEditorTest, TheDateMaskSplitsTheFormatIntoParts)
{
    // Positions count from 1, so in "dd/mm/yyyy" the month starts at 4, after two day digits and
    // the separator.
    struct Part {
        TAtomEditor::TDatePart part;
        int start, len;
    };
    // Letters count in either case and the order of the parts is free. In "d.M yy" the blank gives
    // no part of its own but still takes a position, so the year starts at 5, and the separator
    // remains the dot.
    struct Row {
        const char *mask;
        QList<Part> parts;
        QChar separator;
    } rows[] = {
        {"dd/mm/yyyy",
         {{TAtomEditor::dpDay, 1, 2}, {TAtomEditor::dpSeparator, 3, 1}, {TAtomEditor::dpMonth, 4, 2},
          {TAtomEditor::dpSeparator, 6, 1}, {TAtomEditor::dpYear, 7, 4}},
         u'/'},
        {"YYYY-MM-DD",
         {{TAtomEditor::dpYear, 1, 4}, {TAtomEditor::dpSeparator, 5, 1}, {TAtomEditor::dpMonth, 6, 2},
          {TAtomEditor::dpSeparator, 8, 1}, {TAtomEditor::dpDay, 9, 2}},
         u'-'},
        {"d.M yy",
         {{TAtomEditor::dpDay, 1, 1}, {TAtomEditor::dpSeparator, 2, 1}, {TAtomEditor::dpMonth, 3, 1},
          {TAtomEditor::dpYear, 5, 2}},
         u'.'},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mask);
        TAtomEditor::SetDateMask(QString::fromUtf8(r.mask));
        const auto &parts = TAtomEditor::DateParts();
        // An ASSERT, because the loop below indexes the parts by the expected count and would run
        // past the end of a shorter list.
        ASSERT_EQ(int(parts.size()), r.parts.size());
        for (int i = 0; i < r.parts.size(); ++i) {
            EXPECT_EQ(parts[i].Part, r.parts[i].part);
            EXPECT_EQ(parts[i].Start, r.parts[i].start);
            EXPECT_EQ(parts[i].Len, r.parts[i].len);
        }
        EXPECT_EQ(TAtomEditor::DateSeparator(), r.separator);
    }
    TAtomEditor::SetDateMask(QStringLiteral("dd/mm/yyyy"));
    // Position 5 is the second character of the month, which starts at 4, so the offset is 1.
    // Position 11 lies behind the last of the ten characters.
    const auto month = TAtomEditor::FindDatePart(5);
    EXPECT_TRUE(month.Found);
    EXPECT_EQ(month.Part, TAtomEditor::dpMonth);
    EXPECT_EQ(month.Offset, 1);
    EXPECT_FALSE(TAtomEditor::FindDatePart(11).Found);
}

TEST_F(AtomEditorTest, DigitsFillTheDateThroughTheMask)
{
    // A digit that cannot begin a part is padded: 5 gives day 05 and moves on, 3 as a month gives
    // 03. One that can begin it waits for a second: after "121" the month reads 10 with the caret
    // at 4. Typing a separator closes the part, so "3/" gives 30, and "." works as well as "/".
    // The first digit of a year clears the rest: "19" over 2026 leaves "19" and two blanks.
    struct Row {
        const char *text;
        int caret;
        const char16_t *keys;
        const char *expected;
        int caretAfter;
    } rows[] = {
        {"  /  /    ", 0, u"5", "05/  /    ", 3},
        {"  /  /    ", 0, u"12", "12/  /    ", 3},
        {"  /  /    ", 0, u"121", "12/10/    ", 4},
        {"  /  /    ", 0, u"123", "12/03/    ", 6},
        {"  /  /    ", 0, u"25122026", "25/12/2026", 9},
        {"25/12/2026", 6, u"19", "25/12/19  ", 8},
        {"  /  /    ", 0, u"3/", "30/  /    ", 3},
        {"  /  /    ", 0, u"1.", "10/  /    ", 3},
        {"  /  /    ", 0, u"3/1/", "30/10/    ", 6},
        {"05/06/2024", 1, u"8", "08/06/2024", 3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(QString::fromUtf16(r.keys));
        Begin(QString::fromUtf8(r.text), 0, dtDate);
        // Begin leaves a date's caret at 0, so the row's own position is set here.
        TAtomEditor::MoveCursor(r.caret);
        Type(QString::fromUtf16(r.keys));
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        EXPECT_EQ(TAtomEditor::fCaretPos, r.caretAfter);
        EXPECT_EQ(TAtomEditor::SelLength(), 1) << "the caret stands before one highlighted character";
        EXPECT_TRUE(TAtomEditor::fModified);
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, DateValueReadsTheTextOrZeroForAnImpossibleDate)
{
    // Impossible dates are refused, not adjusted: 29 February of 2023, month 13, day 39, or a part
    // left blank. A two-digit year is completed, 26 becoming 2026.
    struct Row {
        const char *text;
        int year, month, day; // 0: no date
    } rows[] = {
        {"25/12/2026", 2026, 12, 25},
        {"29/02/2024", 2024, 2, 29},
        {"01/01/26  ", 2026, 1, 1},
        {"29/02/2023", 0, 0, 0},
        {"12/13/2026", 0, 0, 0},
        {"39/01/2026", 0, 0, 0},
        {"  /12/2026", 0, 0, 0},
        {"  /  /    ", 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        Begin(QString::fromUtf8(r.text), 0, dtDate);
        rtl::TDateTime value = -1;
        const bool valid = TAtomEditor::TryDateValue(value);
        if (r.year) {
            EXPECT_TRUE(valid);
            // Both ways of reading are checked: TryDateValue reports whether there is a date,
            // DateValue gives its value, or 0.0 when there is none.
            EXPECT_EQ(TAtomEditor::DateValue(), rtl::EncodeDate(r.year, r.month, r.day));
        } else {
            EXPECT_FALSE(valid);
            EXPECT_EQ(TAtomEditor::DateValue(), 0.0);
        }
        TAtomEditor::Done(false, false);
    }
    // Typed through the mask: the digits are not checked, the value is.
    Begin(QStringLiteral("  /  /    "), 0, dtDate);
    // The mask checks whether a first digit can begin a part, not whether the two together fit: 3
    // then 9 makes day 39, 1 then 3 makes month 13.
    Type(QStringLiteral("39132026"));
    EXPECT_EQ(edit->Text(), QStringLiteral("39/13/2026"));
    EXPECT_EQ(TAtomEditor::DateValue(), 0.0);
    TAtomEditor::Done(false, false);
    Begin(QStringLiteral("  /  /    "), 0, dtDate);
    // Here the day is valid and the month, 19, is not, so a single wrong part is enough to give no
    // date.
    Type(QStringLiteral("31192026"));
    EXPECT_EQ(edit->Text(), QStringLiteral("31/19/2026"));
    EXPECT_EQ(TAtomEditor::DateValue(), 0.0);
}

TEST_F(AtomEditorTest, UpAndDownStepThePartUnderTheCaret)
{
    // The step works on the whole date, not on the digits of one part. December plus one month
    // moves to January of the next year, and the day before 1 March 2024 is 29 February. Where the
    // new month is shorter, the day is reduced: 31 January becomes 29 February 2024, and 29
    // February becomes the 28th in 2023.
    struct Row {
        const char *text;
        int caret;
        Qt::Key key;
        const char *expected;
    } rows[] = {
        {"25/12/2026", 3, Qt::Key_Up, "25/01/2027"},
        {"25/12/2026", 0, Qt::Key_Down, "24/12/2026"},
        {"25/12/2026", 7, Qt::Key_Up, "25/12/2027"},
        {"31/01/2024", 4, Qt::Key_Up, "29/02/2024"},
        {"01/03/2024", 1, Qt::Key_Down, "29/02/2024"},
        {"29/02/2024", 9, Qt::Key_Down, "28/02/2023"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(QString::fromUtf8(r.text) + u' ' + QString::number(r.caret));
        Begin(QString::fromUtf8(r.text), 0, dtDate);
        TAtomEditor::MoveCursor(r.caret);
        Key(r.key);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        TAtomEditor::Done(false, false);
    }
    // An empty date steps from today.
    Begin(QStringLiteral("  /  /    "), 0, dtDate);
    // The caret is at 0, in the day part, so Up gives tomorrow.
    Key(Qt::Key_Up);
    EXPECT_EQ(TAtomEditor::DateValue(), rtl::Date() + 1);
}

TEST_F(AtomEditorTest, BackspaceClearsADateCharacterAndMovesLeft)
{
    // The character after the caret is cleared, then the caret steps left over any separator. In
    // the day and month the digit becomes 0, in the year a blank: at 8 the 2 of 26 disappears and
    // "20 6" remains. At 0 the digit is still cleared, but the caret stays.
    struct Row {
        int caret;
        const char *expected;
        int caretAfter;
    } rows[] = {
        {1, "20/12/2026", 0},
        {4, "25/10/2026", 3},
        {8, "25/12/20 6", 7},
        {0, "05/12/2026", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.caret);
        Begin(QStringLiteral("25/12/2026"), 0, dtDate);
        TAtomEditor::MoveCursor(r.caret);
        Key(Qt::Key_Backspace);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        EXPECT_EQ(TAtomEditor::fCaretPos, r.caretAfter);
        EXPECT_TRUE(TAtomEditor::fModified) << "the host must store the cleared character";
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, TheCaretSkipsSeparatorsOfTheMask)
{
    Begin(QStringLiteral("25/12/2026"), 0, dtDate);
    std::vector<int> right, left;
    // Nine steps are more than the seven needed, so the list also shows that the caret stops at 9,
    // before the last digit, and not behind it. Positions 2 and 5, the separators, are skipped.
    for (int i = 0; i < 9; ++i) {
        Key(Qt::Key_Right);
        right.push_back(TAtomEditor::fCaretPos);
    }
    for (int i = 0; i < 9; ++i) {
        Key(Qt::Key_Left);
        left.push_back(TAtomEditor::fCaretPos);
    }
    EXPECT_EQ(right, (std::vector<int>{1, 3, 4, 6, 7, 8, 9, 9, 9}));
    EXPECT_EQ(left, (std::vector<int>{8, 7, 6, 4, 3, 1, 0, 0, 0}));
    // The mouse on a separator goes to the side of it that it is on.
    TAtomEditor::MoveCursorToX(edit->Padding.Left + 21);
    EXPECT_EQ(TAtomEditor::fCaretPos, 1);
    TAtomEditor::MoveCursorToX(edit->Padding.Left + 27);
    EXPECT_EQ(TAtomEditor::fCaretPos, 3);
}

TEST_F(AtomEditorTest, AnInjectedDateFormatGivesItsOwnMask)
{
    rtl::TFormatSettings iso = rtl::TFormatSettings::French();
    // Only the short date format differs from the French settings, so the order of the parts and
    // the "-" in the results must come from this mask.
    iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    rtl::ScopedFormatSettings scoped(iso);
    Begin(QStringLiteral("    -  -  "), 0, dtDate);
    Type(QStringLiteral("20261225"));
    EXPECT_EQ(edit->Text(), QStringLiteral("2026-12-25"));
    EXPECT_EQ(TAtomEditor::DateValue(), rtl::EncodeDate(2026, 12, 25));
    // Writing a value uses the same mask, so month 3 and day 4 are padded to two digits.
    TAtomEditor::SetDateValue(rtl::EncodeDate(2027, 3, 4));
    EXPECT_EQ(edit->Text(), QStringLiteral("2027-03-04"));
}

TEST_F(AtomEditorTest, ADatePasteMustKeepTheMask)
{
    // A date paste needs the mask's exact shape. "1/2/2025" is a valid date but too short,
    // "01-02-2025" has other separators, and the last has letters where digits belong. In these
    // cases the old date stays.
    struct Row {
        const char *clip;
        const char *expected;
    } rows[] = {
        {"01/02/2025", "01/02/2025"},
        {"1/2/2025", "25/12/2026"},
        {"01-02-2025", "25/12/2026"},
        {"ab/cd/efgh", "25/12/2026"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.clip);
        Clipboard().SetAsText(QString::fromUtf8(r.clip));
        Begin(QStringLiteral("25/12/2026"), 0, dtDate);
        // A date highlights a single character, yet an accepted paste replaces the whole date and
        // not just that character.
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(r.expected));
        TAtomEditor::Done(false, false);
    }
}

// --- drop-down

TEST_F(AtomEditorTest, SearchAndEllipsisButtonsOnlyTellTheHost)
{
    // Both styles send their own message and nothing else: the host is not asked for a type, and
    // no panel is built.
    for (auto [style, msg] : {std::pair{dsEllipsis, WM_ATOMEDIT_ELLIPSIS}, std::pair{dsSearch, WM_ATOMEDIT_SEARCH}}) {
        edit->DropDownStyle = style;
        Begin(QStringLiteral("abc"), 0);
        host->messages.clear();
        Key(Qt::Key_F4);
        ASSERT_EQ(host->messages.size(), 1);
        EXPECT_EQ(host->messages[0].msg, UINT(msg));
        EXPECT_EQ(host->messages[0].wParam, WPARAM(7));
        EXPECT_EQ(TAtomEditor::fDropPanel, nullptr) << "no panel";
        TAtomEditor::Done(false, false);
    }
}

TEST_F(AtomEditorTest, TheDropDownAsksTheHostThenOpensUnderTheContent)
{
    TDropDownList values;
    values.Add(1, QStringLiteral("Un"));
    values.Add(2, QStringLiteral("Deux"));
    values.Add(3, QStringLiteral("Trois"));
    // The atom is given the address of the list, so the list has to exist for as long as the
    // drop-down may be opened.
    edit->DropList = &values;
    edit->DropDownStyle = dsDropDown;
    host->locOffset = {0, 40};
    Begin(QStringLiteral("Un"), 0);
    host->messages.clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    // The order matters: the type decides which panel is created, then the host may adjust that
    // panel, and the list comes last.
    EXPECT_EQ(host->Numbers(), (QList<UINT>{WM_ATOMEDIT_DROPTYPE, WM_ATOMEDIT_DROPPANEL, WM_ATOMEDIT_DROPLIST}));
    EXPECT_EQ(host->messages[0].wParam, WPARAM(edit));
    // The list message carries the editor's own list, not the one set on the atom, together with
    // the atom's ID in LPARAM.
    EXPECT_EQ(host->messages[2].wParam, WPARAM(&TAtomEditor::DropList()));
    EXPECT_EQ(host->messages[2].lParam, LPARAM(7));
    auto *panel = dynamic_cast<TDropDownListBox *>(TAtomEditor::fDropPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(TAtomEditor::IsDropListVisible(host));
    EXPECT_EQ(panel->Atom(), edit);
    EXPECT_EQ(panel->RowHeight(), 20 + Px2);
    // The host's corner on the screen, its offset, the shadow's room (radius 4 at
    // creation: one pixel), the content's corner, then under the atom (20, 10, 200 x 24).
    const TPoint corner = form->ClientToScreen({host->Left(), host->Top()});
    EXPECT_EQ(panel->DropLocation(), (TPoint{corner.X + 1 + 20, corner.Y + 40 + 1 + 10 + 24}));
    // The host's answer set the item width to 160, but the panel still becomes as wide as the
    // atom, 200.
    EXPECT_EQ(panel->DropSize().cx, 200) << "as wide as the atom";
    // A panel that opens downwards has its lower corners rounded. The test of the flipped panel
    // expects the upper ones instead.
    EXPECT_EQ(panel->ShadowCorners(), TGPRoundCorners(rcBottomLeft | rcBottomRight));
    EXPECT_EQ(panel->ShadowRadius(), 6);

    // Keys go to the panel while it shows: Down moves in it, Enter writes the value.
    panel->SetItemIndex(0);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(TAtomEditor::IsDropListVisible());
    EXPECT_EQ(TAtomEditor::fDropPanel, panel) << "hidden, kept for the edit";
    Key(Qt::Key_F4);
    EXPECT_TRUE(TAtomEditor::IsDropListVisible());
    // Index 2 is the third entry, "Trois", which Enter then writes into the atom.
    panel->SetItemIndex(2);
    Key(Qt::Key_Return);
    EXPECT_FALSE(TAtomEditor::IsDropListVisible());
    EXPECT_EQ(edit->Text(), QStringLiteral("Trois"));
    EXPECT_EQ(edit->Ident, -1) << "a free-text list writes the text alone";
    EXPECT_EQ(SelText(), QStringLiteral("Trois"));

    // Typing with the list open finds the first matching entry.
    Key(Qt::Key_F4);
    // The text still reads "Trois". Selecting it first makes "d" the whole search text, which then
    // finds "Deux" regardless of case.
    TAtomEditor::SelectAll(true);
    Type(QStringLiteral("d"));
    EXPECT_EQ(panel->ItemIndex(), 1);
}

TEST_F(AtomEditorTest, APanelThatWouldLeaveTheWorkAreaFlipsAndStaysOnIt)
{
    edit->DropDownStyle = dsDropDown;
    TDropDownList values;
    values.Add(1, QStringLiteral("Un"));
    values.Add(2, QStringLiteral("Deux"));
    values.Add(3, QStringLiteral("Trois"));
    edit->DropList = &values;
    // Takes the screen the mouse pointer is on, so the test does not assume a particular size or
    // position of the work area.
    const TRect work = Screen().MonitorFromPoint(GetCursorPos())->WorkareaRect();
    // The host sits at the work area's bottom-right corner; its panel would open below it.
    form->SetBounds(work.Right - 200, work.Bottom - 90, 200, 90);
    host->SetBounds(0, 0, 200, 60);
    host->locOffset = {0, 60};
    Begin(QStringLiteral("abc"), 0);
    // Opened by a direct call, without a key, because the test is about the placement alone.
    TAtomEditor::DropDown(host, {});
    TDropDownPanel *panel = TAtomEditor::fDropPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ShadowCorners(), TGPRoundCorners(rcTopLeft | rcTopRight));
    const TPoint corner = form->ClientToScreen({0, 0});
    EXPECT_LT(panel->DropLocation().Y, corner.Y) << "above the host";
    // The outer rectangle includes the room for the shadow. It has to stay within the work area as
    // a whole, not just the window inside it.
    const TRect r = Bounds(panel->DropLocation().X, panel->DropLocation().Y, panel->DropSize().cx, panel->DropSize().cy);
    EXPECT_LE(r.Bottom, work.Bottom);
    EXPECT_GE(r.Left, work.Left);
    EXPECT_GE(r.Top, work.Top);
    // The panel's window lies inside its outer rectangle, the shadow's room around it.
    const int inset = panel->ShadowInset();
    EXPECT_EQ(panel->BoundsRect(), r.Inflated(-inset, -inset));
}

TEST_F(AtomEditorTest, ADateOpensTheCalendarAndTypingFollowsIt)
{
    edit->DropDownStyle = dsDropDown;
    // The calendar is chosen by this answer to WM_ATOMEDIT_DROPTYPE.
    host->dropType = dtDate;
    Begin(QStringLiteral("  /  /    "), 0, dtDate);
    Key(Qt::Key_F4);
    auto *calendar = dynamic_cast<TDropDownCalendar *>(TAtomEditor::fDropPanel);
    ASSERT_NE(calendar, nullptr);
    // The digits still go to the text through the mask while the calendar is open; once they form
    // a date, the calendar shows it.
    Type(QStringLiteral("14072026"));
    EXPECT_EQ(calendar->Date(), rtl::EncodeDate(2026, 7, 14));
}

// --- what dies under the editor

TEST_F(AtomEditorTest, ClearingOrFreeingTheContentEndsTheEditFirst)
{
    // Three ways of losing the atom: the content is destroyed, the content is cleared, or just the
    // paragraph inside it that holds the atom is cleared. Each must end the edit with one message
    // to the host.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        // A separate content is needed because the test destroys it; the fixture's own stays
        // intact. Begin would pass the fixture's content to Init, so the edit is started by hand
        // below.
        auto owned = std::make_unique<TRichContent>();
        TRichContent *para = nullptr;
        owned->AddPara(para);
        edit = &para->AddEdit();
        edit->SetID(9);
        Place(*edit, 0, 0, 100);
        form->Show();
        TAtomEditor::SetTagY(edit);
        TAtomEditor::Init(host, owned.get(), edit, Bounds(0, 0, 360, 60), edit->BoundsRect(), QStringLiteral("x"), 0);
        TAtomEditor::ShowCursor();
        host->messages.clear();
        if (how == 0)
            owned.reset();
        else if (how == 1)
            owned->Clear();
        else
            para->Clear();
        ASSERT_EQ(host->messages.size(), 1);
        EXPECT_EQ(host->messages[0].msg, UINT(WM_ATOMEDIT_DONE));
        // The message still carries ID 9, although the atom is on its way out when it is sent.
        EXPECT_EQ(host->messages[0].wParam, WPARAM(9));
        EXPECT_EQ(TAtomEditor::fAtom, nullptr);
        EXPECT_EQ(CaretWindow(), HWND(0));
        // Only destroying the content makes the editor forget it as well. After a Clear the object
        // still exists, so nothing is claimed about it here.
        if (how == 0) {
            EXPECT_EQ(TAtomEditor::Content(), nullptr);
        }
        // Whatever a host still sends is harmless.
        QChar key = u'a';
        TAtomEditor::KeyPress(key);
        TAtomEditor::InsertText(QStringLiteral("y"));
        EXPECT_EQ(TAtomEditor::Text(), QString());
    }
    // The last atom went with its content, so the fixture must not keep pointing to it.
    edit = nullptr;
}

TEST_F(AtomEditorTest, RemovingTheEditedAtomEndsTheEdit)
{
    Begin(QStringLiteral("abc"), 0);
    host->messages.clear();
    // Removal goes by ID, here the 7 given in SetUp.
    ASSERT_TRUE(content.Remove(7));
    EXPECT_EQ(host->Numbers(), (QList<UINT>{WM_ATOMEDIT_DONE}));
    EXPECT_EQ(TAtomEditor::fAtom, nullptr);
}

TEST_F(AtomEditorTest, AFreedHostOrPanelIsForgotten)
{
    edit->DropDownStyle = dsDropDown;
    Begin(QStringLiteral("abc"), 0);
    Key(Qt::Key_F4);
    ASSERT_NE(TAtomEditor::fDropPanel, nullptr);
    // Deletes the panel behind the editor's back. Its pointer has to become null, otherwise the
    // next F4 would use freed memory instead of building a new panel.
    delete TAtomEditor::fDropPanel;
    EXPECT_EQ(TAtomEditor::fDropPanel, nullptr);
    Key(Qt::Key_F4);
    ASSERT_NE(TAtomEditor::fDropPanel, nullptr) << "a new panel";

    delete host;
    // The fixture must drop its pointer too, since the object is gone.
    host = nullptr;
    EXPECT_EQ(TAtomEditor::Owner(), nullptr);
    EXPECT_EQ(TAtomEditor::fDropPanel, nullptr) << "the host owned it";
    EXPECT_EQ(TAtomEditor::fAtom, nullptr);
    EXPECT_FALSE(TAtomEditor::CursorVisible());
    // With no host left, a key and a further Done must do nothing: the atom outlives the host and
    // keeps its text.
    WORD key = VK_LEFT;
    TAtomEditor::KeyDown(key, {});
    TAtomEditor::Done(true, true);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
}

TEST_F(AtomEditorTest, ANewEditInAnotherHostEndsTheFirst)
{
    Begin(QStringLiteral("abc"), 0);
    // A local object, so it is destroyed when the test body ends, before TearDown deals with the
    // form.
    Host second(form);
    second.SetBounds(10, 100, 200, 40);
    second.SetParent(form);
    TAtomEdit &other = content.AddEdit();
    Place(other, 0, 0, 100);
    // Init is called without ending the first edit. ShowCursor is left out on purpose of the check
    // below: any caret still present would be the first host's.
    TAtomEditor::Init(&second, &content, &other, Bounds(0, 0, 200, 40), other.BoundsRect(), QStringLiteral("z"), 0);
    EXPECT_TRUE(TAtomEditor::IsOwner(&second));
    EXPECT_EQ(CaretWindow(), HWND(0)) << "the first host's caret is gone";
    EXPECT_TRUE(host->messages.isEmpty()) << "ended without a refresh";
}

// --- the edit atom's values

TEST(AtomEditValues, TypedValuesReadAndWriteTheText)
{
    // Stands alone, with no editor and no host, so the atom reports its changes to the handler
    // directly.
    TAtomEdit e;
    int changes = 0;
    e.SetOnChange([&](TAtomEdit &) { ++changes; });

    // A minimum and maximum of 0 mean no limits, so -5 passes. As soon as one of them is not 0
    // both apply: with -3 and 0, the value -9 becomes -3.
    struct IntRow {
        int min, max, value;
        const char *text;
    } ints[] = {{0, 0, -5, "-5"}, {1, 10, -5, "1"}, {1, 10, 50, "10"}, {0, 10, 7, "7"}, {-3, 0, -9, "-3"}};
    for (const IntRow &r : ints) {
        e.SetMinValue(r.min);
        e.SetMaxValue(r.max);
        e.SetAsInteger(r.value);
        EXPECT_EQ(e.Text(), QString::fromUtf8(r.text));
    }
    // Five values give five events, so setting the limits in between does not count as a change.
    EXPECT_EQ(changes, 5);
    // The blank between the groups of digits is ignored when the number is read.
    e.SetText(QStringLiteral("1 234"));
    EXPECT_EQ(e.AsInteger(), 1234);
    e.DropDownStyle = dsDropDownList;
    e.Ident = 42;
    EXPECT_EQ(e.AsInteger(), 42) << "a list reads its ident";
    // Back to a plain edit, so that the later checks read the text again and not the ident.
    e.DropDownStyle = dsNone;

    // Writing uses a dot, while reading also accepts a comma, as "1,25" below shows.
    e.SetAsFloat(2.5);
    EXPECT_EQ(e.Text(), QStringLiteral("2.5"));
    e.SetText(QStringLiteral("1,25"));
    EXPECT_DOUBLE_EQ(e.AsFloat(), 1.25);

    e.SetAsColor(clRed);
    EXPECT_EQ(e.Text(), QStringLiteral("clRed"));
    EXPECT_EQ(e.AsColor(), clRed);
    // A colour without a name is written in hexadecimal with eight digits, and its value is kept
    // in the ident.
    e.SetAsColor(TColor(0x123456));
    EXPECT_EQ(e.Text(), QStringLiteral("$00123456"));
    EXPECT_EQ(e.AsColor(), TColor(0x123456)) << "a number reads the ident";
    // The ident still belongs to the colour before. A name in the text must win over it.
    e.SetText(QStringLiteral("clBlue"));
    EXPECT_EQ(e.AsColor(), clBlue);

    e.SetAsBool(true);
    EXPECT_EQ(e.Text(), QStringLiteral("1"));
    EXPECT_TRUE(e.AsBool());
    e.SetAsBool(false);
    EXPECT_FALSE(e.AsBool());
    EXPECT_EQ(e.Text(), QStringLiteral("0"));
}

namespace {

// "$" is 7 pixels wide, every other character 10: what was measured shows in the ends.
class DollarMetrics : public ITextMetrics {
public:
    TTextMetric GetTextMetrics(const TFont &font) const override { return TFixedTextMetrics(10).GetTextMetrics(font); }
    std::vector<int> CharEnds(const TFont &, QStringView text) const override
    {
        std::vector<int> ends;
        int x = 0;
        // Each end adds to the one before: "a$" gives 10 and 17.
        for (QChar c : text)
            ends.push_back(x += c == u'$' ? 7 : 10);
        return ends;
    }
};

} // namespace

TEST_F(AtomEditorTest, APasswordIsMeasuredAsItsMaskCharacters)
{
    const DollarMetrics dollars;
    // Replaces the fixture's metrics for this test. It is declared after the metrics it uses, so
    // it is removed before they are.
    TScopedTextMetrics scoped(dollars);
    Begin(QStringLiteral("abc"), 3, dtPassword);
    // Three mask characters of 7 pixels each give 7, 14, 21. Measuring the letters themselves
    // would give 10, 20, 30, as the plain text below does.
    EXPECT_EQ(TAtomEditor::CharPos(), (std::vector<int>{7, 14, 21}));
    EXPECT_EQ(TAtomEditor::CursorX(), TAtomEditor::fEditRect.Left + 21);
    TAtomEditor::Done(false, false);
    Begin(QStringLiteral("abc"), 3, dtText);
    EXPECT_EQ(TAtomEditor::CharPos(), (std::vector<int>{10, 20, 30}));
}

TEST_F(AtomEditorTest, SelectWordAndMovedBoundsFollowTheHost)
{
    Begin(QStringLiteral("ab  cdef gh"), 6);
    // Position 6 is inside "cdef", which runs from 4 to 8. The word is selected from the caret's
    // place without its neighbouring blanks, and one notification covers the whole action.
    TAtomEditor::SelectWord();
    EXPECT_EQ(SelText(), QStringLiteral("cdef"));
    EXPECT_EQ(notes, (std::vector<int>{anCaretMoved}));

    // The host scrolled its content by 30 pixels: the edit rectangle follows.
    const TRect before = TAtomEditor::fEditRect;
    // The new bounds are those of the content in the host; the atom's own box is not touched. The
    // top of the edit rectangle goes from 12 to -18, and the caret must move with it.
    TAtomEditor::SetBounds(Bounds(0, -30, 360, 60));
    EXPECT_EQ(TAtomEditor::fEditRect, before.Offsetted(0, -30));
    EXPECT_EQ(TAtomEditor::CursorY(), (before.Top - 30 + before.Bottom - 30 - TAtomEditor::CaretHeight()) / 2);
}

TEST_F(AtomEditorTest, TheBlinkTimerRestartsTheCaretWhereItIs)
{
    Begin(QStringLiteral("abc"), 1);
    const TRect at = CaretRect();
    // Runs the timer's action directly, so the test does not wait for the interval of 5000
    // milliseconds.
    TAtomEditor::BlinkTimer().Callback()();
    EXPECT_EQ(CaretRect(), at);
    EXPECT_TRUE(CaretVisibleNow());
    EXPECT_EQ(TAtomEditor::BlinkTimer().Interval(), 5000);
}

TEST_F(AtomEditorTest, AHostThatFreesItsContentAsItGoesEndsTheEditCleanly)
{
    struct OwningHost : Host {
        using Host::Host;
        std::unique_ptr<TRichContent> owned = std::make_unique<TRichContent>();
        QList<UINT> *log = nullptr;
        // The content is freed inside the destructor's body, while the Host part still exists and
        // can record the message. Left to the automatic destruction of members, it would go after
        // the log had been copied, and the message would be missed.
        ~OwningHost() override
        {
            owned.reset();
            *log = Numbers();
        }
    };
    QList<UINT> heard;
    auto *owning = new OwningHost(form);
    // Must be set before the host is deleted, because the destructor writes through this pointer
    // without a check. The list it points to outlives the host.
    owning->log = &heard;
    owning->SetBounds(10, 100, 200, 40);
    owning->SetParent(form);
    TAtomEdit &inside = owning->owned->AddEdit();
    inside.SetID(5);
    Place(inside, 0, 0, 100);
    // Begin is not used in this test, so the form has to be shown here.
    form->Show();
    TAtomEditor::Init(owning, owning->owned.get(), &inside, Bounds(0, 0, 200, 40), inside.BoundsRect(),
                      QStringLiteral("abc"), 0);
    TAtomEditor::ShowCursor();
    delete owning;
    // Exactly one message: the content ended the edit as it went, before the log was taken.
    EXPECT_EQ(heard, (QList<UINT>{WM_ATOMEDIT_DONE}));
    EXPECT_EQ(TAtomEditor::Owner(), nullptr);
    EXPECT_EQ(TAtomEditor::fAtom, nullptr);
    EXPECT_EQ(TAtomEditor::Content(), nullptr);
}
