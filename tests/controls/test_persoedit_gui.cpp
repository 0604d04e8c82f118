// The library's entry field as a user meets it: typed and pasted input against each
// character-case and value mode, the plain form of amounts while focused, the checks on
// leaving, the keys (Esc, Enter, F3, F7) and the inner button. Keys and mouse go through
// Qt's events to the shown form; the message box and the calculator are injected.
#include "controls/VivuRivizo.Edit.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/controls/controls_support.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/window_system.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>

using namespace vcl;
using namespace controlstest;

namespace {

using zeltest::MemoryClipboard;

// The recorded boxes, with the control that had the focus when each was shown.
class BoxServices : public zeltest::RecordingUiServices {
public:
    // The focus is read while the box is being asked for, before the call is passed on. The list
    // is separate from the recorded calls, so a test that clears those must empty it as well.
    int MessageBox(const QString &text, const QString &caption, unsigned flags) override
    {
        focusedAtBox.append(Screen().ActiveControl());
        return RecordingUiServices::MessageBox(text, caption, flags);
    }
    QList<TWinControl *> focusedAtBox;
    int Beeps() const
    {
        int n = 0;
        for (const Call &c : Calls())
            n += c.kind == Kind::Beep;
        return n;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const Call &c : Boxes())
            texts << c.text;
        return texts;
    }
};

// In the French settings used here a no-break space parts the thousands; an ordinary blank in an
// expected amount would not match.
const QChar kNbsp(0x00A0);

// Two fields share the form so that leaving one gives the focus a place to go. `edit` is made
// first, hence Tab leads from it to `other`.
class PersoEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPersoEditClasses();
        // The clipboard store and the calculator are global; the former ones are kept for
        // TearDown, and pasted text comes from `clipboard` instead of the desktop.
        formerClipboard = Clipboard().SetStore(&clipboard);
        formerCalculator = SetCalculatorRunner({});
        form = new TForm();
        form->SetBorderStyle(zeltest::OnWindowSystem() ? bsSizeable : bsNone);
        form->SetColor(clBtnFace);
        form->SetBounds(60, 60, 360, 200);
        edit = Place(10, 10);
        other = Place(10, 50);
    }
    void TearDown() override
    {
        // The forms go first and pending messages run while the test clipboard is still installed;
        // that store is a member of the fixture, so it has to be taken out before the fixture
        // dies.
        ResetForms();
        zeltest::Settle();
        SetCalculatorRunner(formerCalculator);
        Clipboard().SetStore(formerClipboard);
    }
    TPersoEdit *Place(int left, int top, int width = 200)
    {
        auto *e = new TPersoEdit(form);
        e->SetParent(form);
        e->SetBounds(left, top, width, 24);
        e->Font().SetName(QStringLiteral("DejaVu Sans"));
        e->Font().SetHeight(-12);
        return e;
    }
    void Show() { ShowActive(form); }
    void Focus(TWinControl *c)
    {
        c->SetFocus();
        zeltest::Settle();
    }
    // Call it after Show(): Qt gives a widget its window handle when the native window is created.
    QWindow *Window() { return FrameWidgetOf(form)->windowHandle(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Window(), key, mods);
        zeltest::Settle();
    }
    void Type(const QString &text) { zeltest::TypeText(Window(), text); }
    // Focuses the field, types, then tabs to the other field and lets posted messages run.
    void TypeAndLeave(TPersoEdit *field, const QString &text)
    {
        Focus(field);
        Type(text);
        Key(Qt::Key_Tab);
        // Key() has settled once already; this second pass runs what those messages may have
        // posted in their turn, such as a box shown after the focus moved.
        zeltest::Settle();
    }
    // Client point of the form for a point of a control.
    QPoint At(TControl *c, int x, int y) { return QPoint(c->Left() + x, c->Top() + y); }

    BoxServices ui;
    // Declared after `ui` because it refers to it: members are destroyed in reverse, so the scope
    // ends while the recorder still exists.
    rtl::ScopedUiServices scopedUi{ui};
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
    MemoryClipboard clipboard;
    IClipboardStore *formerClipboard = nullptr;
    TCalculatorRunner formerCalculator;
    TForm *form = nullptr;
    TPersoEdit *edit = nullptr;
    TPersoEdit *other = nullptr;
};

struct ModeCase {
    const char *name;
    std::function<void(TPersoEdit &)> setup;
    QString input;
    QString expected;
};

[[maybe_unused]] void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

// Returns a function that holds the mode by value, so it can be stored in a table and applied to a
// field made later.
auto Mode(TCharCase mode) { return [mode](TPersoEdit &e) { e.SetCharCase(mode); }; }

TEST_F(PersoEditTest, TypedCharactersFollowTheMode)
{
    // Characters a mode refuses vanish one by one and the rest stays: unsigned value mode turns
    // `-12,5a+.` into `12,5`. Numeric mode lets signs through anywhere, as their place is judged
    // on leaving. Alpha only keeps blanks but drops the accented letter as well as digits and
    // hyphens.
    const ModeCase cases[] = {
        {"normal", Mode(ccNormal), "Ab1-,", "Ab1-,"},
        {"upper", Mode(ccUpper), "abc d", "ABC D"},
        {"lower", Mode(ccLower), "ABC D", "abc d"},
        {"mixed", Mode(ccMixed), "jean-PAUL dupont", "Jean-Paul Dupont"},
        {"numeric takes digits and signs anywhere", Mode(ccNumeric), "1a2-+3,4 ", "12-+34"},
        {"value without sign", Mode(ccValue), "-12,5a+.", "12,5"},
        {"value with sign", [](TPersoEdit &e) { e.SetCharCase(ccValue); e.SetSigned(true); }, "-12,5+", "-12,5+"},
        {"alpha only", [](TPersoEdit &e) { e.SetAlphaOnly(true); }, "ab1 C-dé", "ab Cd"},
        {"no char", [](TPersoEdit &e) { e.SetNoChar(QStringLiteral("/;")); }, "a/b;c", "abc"},
        {"alpha only and upper", [](TPersoEdit &e) { e.SetAlphaOnly(true); e.SetCharCase(ccUpper); }, "ab1c", "ABC"},
    };
    Show();
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *field = Place(10, 90);
        c.setup(*field);
        Focus(field);
        Type(c.input);
        EXPECT_EQ(field->Text(), c.expected);
        delete field;
    }
}

TEST_F(PersoEditTest, KeypadDecimalTypesTheDecimalSeparatorOfAValue)
{
    edit->SetCharCase(ccValue);
    Show();
    Focus(edit);
    Type(QStringLiteral("12"));
    // The key event is a period with the keypad flag; under the French settings the field must
    // write a comma for it.
    QTest::keyClick(Window(), Qt::Key_Period, Qt::KeypadModifier);
    Type(QStringLiteral("5"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12,5"));
}

// `typed` is the text carried by the key event, empty for Backspace; `caret` is the position
// expected once the letters have been recased.
struct CaretCase {
    const char *name;
    QString text;
    int selStart;
    int selLength;
    Qt::Key key;
    QString typed;
    QString expected;
    int caret;
};

TEST_F(PersoEditTest, MixedCasePutsTheCaretWhereTheTypedCharacterEnded)
{
    // A key can change the case of letters around it, and the caret must still follow the key. In
    // `jean paul` with the caret at 6, Backspace removes the `p` at 5; the word becomes `Aul` and
    // the caret stands at 5, not at the end.
    const CaretCase cases[] = {
        {"typing in the middle", "jean", 2, 0, Qt::Key_X, "x", "Jexan", 3},
        {"backspace at the end", "jean", 4, 0, Qt::Key_Backspace, "", "Jea", 3},
        {"backspace in the middle", "jean paul", 6, 0, Qt::Key_Backspace, "", "Jean Aul", 5},
        {"over a selection", "jean paul", 5, 4, Qt::Key_M, "m", "Jean M", 6},
        {"a blank starts a word", "jeanpaul", 4, 0, Qt::Key_Space, " ", "Jean Paul", 5},
    };
    edit->SetCharCase(ccMixed);
    Show();
    Focus(edit);
    for (const CaretCase &c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(c.text);
        // The start is set before the length, since in the VCL a new start drops the selection.
        edit->SetSelStart(c.selStart);
        edit->SetSelLength(c.selLength);
        QTest::sendKeyEvent(QTest::Press, Window(), c.key, c.typed, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, Window(), c.key, c.typed, Qt::NoModifier);
        zeltest::Settle();
        EXPECT_EQ(edit->Text(), c.expected);
        EXPECT_EQ(edit->CaretPos(), c.caret);
    }
}

struct PasteCase {
    const char *name;
    std::function<void(TPersoEdit &)> setup;
    QString before;
    QString clipboard;
    QString expected;
    int beeps;
};

TEST_F(PersoEditTest, PastedTextThatTheModeRefusesIsRefusedWhole)
{
    const auto value = [](TPersoEdit &e) {
        e.SetCharCase(ccValue);
        e.SetFormatValue(QStringLiteral("#,##0.00"));
    };
    // In the filtering modes one refused character turns the whole paste down with a beep: `23a4`
    // leaves `1` as it was, not `1234`. Value mode reads the clipboard as an amount that replaces
    // the text, so `9` is gone and two decimals appear. Text that is no number is ignored there
    // without a beep, but a forbidden minus beeps.
    const PasteCase cases[] = {
        {"numeric digits", Mode(ccNumeric), "1", "234", "1234", 0},
        {"numeric with a letter", Mode(ccNumeric), "1", "23a4", "1", 1},
        {"numeric with a decimal", Mode(ccNumeric), "1", "2,5", "1", 1},
        {"alpha only letters", [](TPersoEdit &e) { e.SetAlphaOnly(true); }, "a", "b c", "ab c", 0},
        {"alpha only with a digit", [](TPersoEdit &e) { e.SetAlphaOnly(true); }, "a", "b1", "a", 1},
        {"no char", [](TPersoEdit &e) { e.SetNoChar(QStringLiteral("/")); }, "a", "b/c", "a", 1},
        {"mixed", Mode(ccMixed), "", "jean dupont", "Jean Dupont", 0},
        {"normal takes the first line", Mode(ccNormal), "", "ab\r\ncd", "ab", 0},
        {"value replaces the whole text, formatted", value, "9", QString("1") + kNbsp + "234,5", "1" + QString(kNbsp) + "234,50", 0},
        {"value without sign refuses a negative", value, "9", "-5", "9", 1},
        {"value ignores what is no number", value, "9", "abc", "9", 0},
        {"signed value takes a negative",
         [value](TPersoEdit &e) { value(e); e.SetSigned(true); }, "9", "-5", "-5,00", 0},
    };
    Show();
    for (const PasteCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *field = Place(10, 90);
        c.setup(*field);
        Focus(field);
        field->SetText(c.before);
        field->SetSelStart(int(c.before.size()));
        clipboard.text = c.clipboard;
        const int beepsBefore = ui.Beeps();
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->Text(), c.expected);
        EXPECT_EQ(ui.Beeps() - beepsBefore, c.beeps);
        delete field;
    }
}

TEST_F(PersoEditTest, ShiftInsertPastesThroughTheSameFilter)
{
    edit->SetCharCase(ccNumeric);
    Show();
    Focus(edit);
    clipboard.text = QStringLiteral("12x");
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->Text(), QString());
    // The second paste shows that the key works; without it an ignored Shift+Insert would pass the
    // first check too.
    clipboard.text = QStringLiteral("12");
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
}

TEST_F(PersoEditTest, AValueIsEditedPlainAndKeptAsTypedOnExit)
{
    edit->SetCharCase(ccValue);
    edit->SetFormatValue(QStringLiteral("#,##0.00"));
    const QString shown = QString("1") + kNbsp + "234,50";
    edit->RAZText(shown);
    Show();
    Focus(edit);
    // Entering strips the thousands space and the closing zero for editing, while OldText keeps
    // the formatted text.
    EXPECT_EQ(edit->Text(), QStringLiteral("1234,5"));
    EXPECT_EQ(edit->OldText(), shown);
    EXPECT_EQ(edit->SelLength(), 6) << "entering selects the whole text";
    Key(Qt::Key_Tab);
    EXPECT_EQ(edit->Text(), QStringLiteral("1234,5")) << "a number is left as typed";
    // A raw Currency counts ten-thousandths: 1234.5 times 10000 is 12345000.
    EXPECT_EQ(edit->AsCurrency(), rtl::Currency::FromRaw(12345000));
}

TEST_F(PersoEditTest, IgnoringTheFormatOnExitPutsBackTheSameAmountCharacterForCharacter)
{
    edit->SetCharCase(ccValue);
    edit->SetFormatValue(QStringLiteral("#,##0.00"));
    // With this set, an amount left unchanged comes back as its former text, although the field
    // went through the plain form in between; a changed one is formatted, `99,5` giving `99,50`.
    edit->SetIgnoreFormatageValeurOnExit(true);
    const QString shown = QString("1") + kNbsp + "234,50";
    edit->RAZText(shown);
    Show();
    Focus(edit);
    Key(Qt::Key_Tab);
    EXPECT_EQ(edit->Text(), shown);
    // another amount is formatted
    Focus(edit);
    Type(QStringLiteral("99,5"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(edit->Text(), QStringLiteral("99,50"));
}

struct NumericExitCase {
    const char *name;
    QString typed;
    QString expected;
};

TEST_F(PersoEditTest, ANumericTextThatIsNoWholeNumberGivesTheOldTextBack)
{
    // Typing lets signs and long rows of digits through, so the limits show on leaving: one
    // leading sign at most and a signed 64-bit range. 9223372036854775807 is kept, one more gives
    // the 7 back.
    const NumericExitCase cases[] = {
        {"a number", "-42", "-42"},
        {"the largest 64-bit number", "9223372036854775807", "9223372036854775807"},
        {"20 digits", "12345678901234567890", "7"},
        {"one past the largest", "9223372036854775808", "7"},
        {"a sign inside", "12-3", "7"},
        {"two signs", "+-3", "7"},
    };
    edit->SetCharCase(ccNumeric);
    Show();
    for (const NumericExitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The focus moves away first, so that the 7 is set from outside and the next Focus(edit)
        // is a true entry that remembers it as the old text.
        Focus(other);
        edit->RAZText(QStringLiteral("7"));
        Focus(edit);
        Type(c.typed);
        Key(Qt::Key_Tab);
        EXPECT_EQ(edit->Text(), c.expected);
        EXPECT_TRUE(other->Focused());
    }
}

// `passes` is the returned verdict and `result` the text afterwards, which a failing call leaves
// as it came.
struct FormatCase {
    const char *name;
    TCharCase mode;
    bool showSign;
    bool formatted;
    QString text;
    bool passes;
    QString result;
};

TEST_F(PersoEditTest, FormatValueTextGivesTheFormOfEachMode)
{
    const QString thousand = QString("1") + kNbsp + "234";
    // ShowSign adds a plus once and to positive numbers: `5` becomes `+5`, `+5` stays and `0` gets
    // none. Numeric mode takes 1 234 with its no-break space as it stands, whereas 20 digits fail.
    // Normal mode returns false even for `12`.
    const FormatCase cases[] = {
        {"value plain", ccValue, false, false, thousand + ",50", true, "1234,5"},
        {"value formatted", ccValue, false, true, "1234,5", true, thousand + ",50"},
        {"value with its sign", ccValue, true, true, "1234,5", true, "+" + thousand + ",50"},
        {"negative value keeps its sign", ccValue, true, false, "-3", true, "-3"},
        {"value unreadable", ccValue, false, true, "12a", false, "12a"},
        {"numeric", ccNumeric, false, true, thousand, true, thousand},
        {"numeric signed once", ccNumeric, true, true, "5", true, "+5"},
        {"numeric already signed", ccNumeric, true, true, "+5", true, "+5"},
        {"numeric zero gets no sign", ccNumeric, true, true, "0", true, "0"},
        {"numeric 20 digits", ccNumeric, false, true, "12345678901234567890", false, "12345678901234567890"},
        {"numeric with a sign inside", ccNumeric, false, true, "1-2", false, "1-2"},
        {"other modes", ccNormal, false, true, "12", false, "12"},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        TPersoEdit field;
        field.SetCharCase(c.mode);
        field.SetFormatValue(QStringLiteral("#,##0.00"));
        field.SetShowSign(c.showSign);
        // A copy, because the call rewrites its argument.
        QString s = c.text;
        EXPECT_EQ(field.FormatValueText(s, c.formatted), c.passes);
        EXPECT_EQ(s, c.result);
    }
}

struct CheckCase {
    const char *name;
    int minLength;
    TCheckInput check;
    QString typed;
    QStringList boxes;
};

TEST_F(PersoEditTest, ExitChecksShowTheirBoxAfterTheFocusMovedAndTakeItBack)
{
    const QString mail = QStringLiteral("Cet email est incorrect.");
    const QString web = QStringLiteral("Cette adresse Web est incorrecte.");
    const CheckCase cases[] = {
        {"good e-mail", 0, ciEmail, "a@b.fr", {}},
        {"e-mail without at sign", 0, ciEmail, "ab.fr", {mail}},
        {"e-mail with two", 0, ciEmail, "a@b@c.fr", {mail}},
        {"blanks only", 5, ciEmail, "   ", {}},
        {"good web address", 0, ciURL, "www.zel.fr", {}},
        {"web address without www", 0, ciURL, "zel.fr", {web}},
        {"web address with it twice", 0, ciURL, "www.www.fr", {web}},
        {"too short", 5, ciNone, "abc", {QStringLiteral("La saisie doit avoir au moins 5 caractères.")}},
        {"too short and no e-mail", 5, ciEmail, "a.b",
         {QStringLiteral("La saisie doit avoir au moins 5 caractères."), mail}},
    };
    rtl::Application().SetTitle(QStringLiteral("Titre du programme"));
    Show();
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui.Clear();
        ui.focusedAtBox.clear();
        edit->RAZText(QString());
        edit->SetMinLength(c.minLength);
        edit->SetCheckInput(c.check);
        TypeAndLeave(edit, c.typed);
        EXPECT_EQ(ui.BoxTexts(), c.boxes);
        for (const auto &box : ui.Boxes()) {
            EXPECT_EQ(box.caption, QStringLiteral("Titre du programme"));
            EXPECT_EQ(box.flags, unsigned(rtl::MB_OK));
        }
        for (TWinControl *focused : ui.focusedAtBox)
            EXPECT_EQ(focused, other) << "the box comes once the focus has moved";
        // The focus comes back to the faulty field when at least one box was shown.
        EXPECT_EQ(edit->Focused(), !c.boxes.isEmpty());
        EXPECT_EQ(edit->Text(), c.typed) << "the entry stays";
        // Leaving the field again may report once more; clearing afterwards keeps that out of the
        // next case.
        Focus(other);
        ui.Clear();
    }
}

TEST_F(PersoEditTest, TwoInvalidFieldsDoNotTakeTheFocusFromEachOther)
{
    edit->SetCheckInput(ciEmail);
    other->SetCheckInput(ciEmail);
    // Wrong text is set here but not typed, so `other` counts as unmodified and its check stays
    // silent when the focus is taken from it.
    other->RAZText(QStringLiteral("faux aussi"));
    Show();
    Focus(other);
    Focus(edit);
    Type(QStringLiteral("faux"));
    Key(Qt::Key_Tab);
    // Extra rounds give a tug-of-war between the fields time to show as further boxes or a moved
    // focus.
    for (int i = 0; i < 5; ++i)
        zeltest::Settle();
    // the box came once `other` had the focus; taking it back to `edit` left `other`
    // unmodified, so nothing more was reported and the focus stays put
    EXPECT_EQ(ui.BoxTexts(), QStringList{QStringLiteral("Cet email est incorrect.")});
    EXPECT_EQ(ui.focusedAtBox, QList<TWinControl *>{other});
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->Text(), QStringLiteral("faux"));
}

TEST_F(PersoEditTest, TheReentryAfterAnErrorKeepsTheOldText)
{
    edit->SetCheckInput(ciEmail);
    edit->RAZText(QStringLiteral("a@b.fr"));
    Show();
    Focus(edit);
    edit->SelectAll();
    Type(QStringLiteral("faux"));
    Key(Qt::Key_Tab);
    zeltest::Settle();
    ASSERT_TRUE(edit->Focused());
    // The check's return of the focus is no new entry: were `faux` taken as the old text, Escape
    // would bring back the rejected entry.
    EXPECT_EQ(edit->OldText(), QStringLiteral("a@b.fr"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), QStringLiteral("a@b.fr"));
}

TEST_F(PersoEditTest, ExitChangeAndCustomCheck)
{
    int changes = 0, checks = 0;
    edit->OnExitChange = [&](TControl *) { ++changes; };
    edit->OnCheckInput = [&](TControl *) { ++checks; };
    Show();
    Focus(edit);
    Key(Qt::Key_Tab);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(checks, 0) << "nothing typed, nothing checked";
    TypeAndLeave(edit, QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(checks, 1);
}

TEST_F(PersoEditTest, EscapeRestoresTheTextOfEntryAndEnterMovesOn)
{
    // The setting makes Enter act as Tab. `other` is left without it, so the second Enter stays
    // there and writes nothing.
    edit->SetReturnTab(true);
    edit->RAZText(QStringLiteral("avant"));
    Show();
    Focus(edit);
    Type(QStringLiteral("après"));
    EXPECT_TRUE(edit->EnCoursDeSaisie());
    Key(Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), QStringLiteral("avant"));
    // 5 is the length of `avant`: Escape selects the restored text whole, ready to be typed over.
    EXPECT_EQ(edit->SelLength(), 5);
    Key(Qt::Key_Return);
    zeltest::Settle();
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(edit->Text(), QStringLiteral("avant")) << "Enter inserts nothing";
    // without ReturnTab Enter does nothing at all
    Key(Qt::Key_Return);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(other->Text(), QString());
}

TEST_F(PersoEditTest, F3ClicksTheButtonAndTheTextBecomesTheOneToRestore)
{
    int clicks = 0;
    // The handler changes the text from code, as a chooser would. OldText must then be `choisi`,
    // so a later Escape does not undo the choice.
    edit->OnButtonClick = [&](TControl *) {
        ++clicks;
        edit->SetText(QStringLiteral("choisi"));
    };
    Show();
    Focus(edit);
    Key(Qt::Key_F3);
    EXPECT_EQ(clicks, 0) << "no button, no action";
    edit->SetShowButton(true);
    Key(Qt::Key_F3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->OldText(), QStringLiteral("choisi"));
}

// An empty `warning` means that the calculator must open; otherwise the text is the box shown in
// its place and the field keeps `10`.
struct CalculatorCase {
    const char *name;
    TCharCase mode;
    bool readOnly;
    bool enabled;
    QString warning;
    QString result;
};

TEST_F(PersoEditTest, F7OpensTheCalculatorOnNumberFieldsOnly)
{
    const CalculatorCase cases[] = {
        {"value", ccValue, false, true, {}, "1234,56"},
        {"numeric", ccNumeric, false, true, {}, "1234,56"},
        {"read-only", ccValue, true, true, "Ce champ n'est pas modifiable !", "10"},
        {"text", ccNormal, false, true, "Ce champ n'est pas calculable !", "10"},
    };
    QList<rtl::Currency> opened;
    // The injected calculator gets the field's amount by reference and writes its result into the
    // same variable; 12345600 ten-thousandths are 1234,56. Returning true makes the field take the
    // result.
    SetCalculatorRunner([&](rtl::Currency &value, bool arrondi, int help) {
        EXPECT_TRUE(arrondi);
        EXPECT_EQ(help, 0);
        opened.append(value);
        value = rtl::Currency::FromRaw(12345600);
        return true;
    });
    Show();
    for (const CalculatorCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui.Clear();
        opened.clear();
        edit->SetCharCase(c.mode);
        edit->SetReadOnly(c.readOnly);
        edit->SetText(QStringLiteral("10"));
        Focus(edit);
        Key(Qt::Key_F7);
        EXPECT_EQ(edit->Text(), c.result);
        if (c.warning.isEmpty()) {
            EXPECT_EQ(opened, QList<rtl::Currency>{rtl::Currency::FromInt(10)});
            EXPECT_TRUE(ui.Boxes().isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(ui.BoxTexts(), QStringList{c.warning});
        }
        Focus(other);
    }
}

TEST_F(PersoEditTest, TheButtonClicksOnlyWhenReleasedOnIt)
{
    int clicks = 0;
    edit->SetShowButton(true);
    edit->OnButtonClick = [&](TControl *) { ++clicks; };
    Show();
    const TRect b = edit->ButtonRect();
    // ButtonRect() is in the field's coordinates while Qt's mouse events go to the form, so At()
    // adds the field's place.
    const QPoint inside = At(edit, b.Left + b.Width() / 2, b.Top + b.Height() / 2);
    QTest::mousePress(Window(), Qt::LeftButton, {}, inside);
    zeltest::Settle();
    EXPECT_TRUE(edit->Pressed());
    EXPECT_TRUE(edit->Tracking());
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, inside);
    zeltest::Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(edit->Pressed());
    // Second round: pressed on the button, dragged to (5, 5) in the text and released there.
    // Pressed falls once the mouse is off the button, Tracking must be over after the release, and
    // the count stays at 1.
    QTest::mousePress(Window(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(Window(), At(edit, 5, 5));
    zeltest::Settle();
    EXPECT_FALSE(edit->Pressed()) << "the button looks released once the mouse leaves it";
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, At(edit, 5, 5));
    zeltest::Settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(edit->Tracking());
}

TEST_F(PersoEditTest, TheButtonPaintsAtItsEndWithItsPicture)
{
    edit->SetShowButton(true);
    edit->SetPasswordChar(u'*');
    edit->SetText(QStringLiteral("secret"));
    auto *left = Place(10, 90);
    left->SetShowButton(true);
    left->SetButtonLeft(true);
    TBitmap red(8, 8);
    red.MutableImage().fill(qRgb(255, 0, 0));
    TPicture picture;
    picture.SetGraphic(&red);
    left->SetButtonPicture(picture);
    TPngImageList list;
    left->SetButtonImageList(&list);
    left->SetButtonImageIndex(0); // the list is empty: the picture shows
    form->SetBorderStyle(bsNone); // painted client area only: no keys needed here
    Show();
    TBitmap shot(form->ClientWidth(), form->ClientHeight());
    form->PaintTo(shot.DC(), 0, 0);
    const QImage img = shot.Image();
    const TRect b = edit->ButtonRect();
    // the button's face, then the password's stars kept out of it
    EXPECT_TRUE(Near(img.pixel(edit->Left() + b.Left + 3, edit->Top() + b.Bottom - 3), Px(TColor(16053490))));
    EXPECT_TRUE(Near(img.pixel(edit->Left() + b.Left, edit->Top() + b.Top + 5), Px(clSilver)));
    // The search starts one pixel in, past the silver line at the button's left edge, which would
    // count as ink itself.
    const QRect dots = InkBox(img, Px(TColor(16053490)),
                              QRect(edit->Left() + b.Left + 1, edit->Top() + b.Top, b.Width() - 1, b.Height()));
    EXPECT_FALSE(dots.isEmpty()) << "the ellipsis stands for a missing picture";
    const TRect lb = left->ButtonRect();
    EXPECT_LT(lb.Left, 5);
    // One pixel for the line, half of what an 8-pixel picture leaves free, then 4 more to reach
    // the picture's middle.
    const QPoint middle(left->Left() + lb.Left + 1 + (lb.Width() - 8) / 2 + 4, left->Top() + lb.Top + lb.Height() / 2);
    EXPECT_TRUE(Near(img.pixel(middle), qRgb(255, 0, 0))) << "an index the list lacks falls back to the picture";
    EXPECT_GE(edit->FormattingRect().Right, 0);
    EXPECT_LE(edit->FormattingRect().Right, b.Left) << "the text keeps off the button";
    EXPECT_GE(left->FormattingRect().Left, lb.Right);
}

TEST_F(PersoEditTest, ValuesReadAndWriteWithTheFormat)
{
    TPersoEdit field;
    field.SetFormatValue(QStringLiteral("#,##0.00"));
    field.SetShowSign(true);
    field.SetAsCurrency(rtl::Currency::FromRaw(12345000));
    EXPECT_EQ(field.Text(), "+1" + QString(kNbsp) + "234,50");
    EXPECT_EQ(field.AsCurrency(), rtl::Currency::FromRaw(12345000));
    EXPECT_DOUBLE_EQ(field.AsFloat(), 1234.5);
    // Amounts use the format, but integers do not: with ShowSign on, 12 gives `+12` and not
    // `+12,00`.
    field.SetAsInteger(-12);
    EXPECT_EQ(field.Text(), QStringLiteral("-12"));
    field.SetAsInteger(12);
    EXPECT_EQ(field.Text(), QStringLiteral("+12"));
    EXPECT_EQ(field.AsInteger(), 12);
    // Text that is no number reads as zero in the three getters rather than raising an error.
    field.SetText(QStringLiteral("douze"));
    EXPECT_EQ(field.AsInteger(), 0);
    EXPECT_EQ(field.AsCurrency(), rtl::Currency());
    EXPECT_EQ(field.AsFloat(), 0);
    // Switching the mask off hides it from EditMask() but does not lose it: switching it on gives
    // `00/00` back.
    field.SetEditMask(QStringLiteral("00/00"));
    field.SetActiveEditMask(false);
    EXPECT_EQ(field.EditMask(), QString());
    field.SetActiveEditMask(true);
    EXPECT_EQ(field.EditMask(), QStringLiteral("00/00"));
}

} // namespace
