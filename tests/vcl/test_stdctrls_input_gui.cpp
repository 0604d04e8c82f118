// What a user does with the standard controls: typing, selecting, copying and pasting in
// edits and memos, dropping down combo boxes, scrolling list boxes; and the colours that
// labels and check boxes take from a grey form. Offscreen through Qt's events, and once
// more on the X server with real input.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/KeyboardBackend.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/window_system.h"

#include <QProcess>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

using zeltest::MemoryClipboard;

// Fixture that gives each test a form, an in-memory clipboard and helpers acting as the user. A
// test places its controls, calls ShowForm, then drives them through ClickAt, Key and Type; the
// first two let the event queue settle, so an assertion right after them sees the result. ShowForm
// must come before any input, because input goes to the form's native window. TearDown puts the
// shared clipboard store and the caret back for the next test.
class StdInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetStore hands back the store it replaces; it is kept so that TearDown can reinstall it.
        former = Clipboard().SetStore(&clipboard);
        form = new TForm();
        // on the X server a framed window, which the window manager activates
        form->SetBorderStyle(zeltest::OnWindowSystem() ? bsSizeable : bsNone);
        form->SetColor(clBtnFace);
        form->SetBounds(60, 60, 420, 320);
    }
    void TearDown() override
    {
        // The forms go first, while the in-memory store is still installed. The former store has
        // to be back before the fixture dies, because `clipboard` is a member of it and a pointer
        // to it must not outlive the test.
        ResetForms();
        zeltest::Settle();
        Clipboard().SetStore(former);
        ResetCaret();
    }
    // The form is passed as owner and also set as parent, so tests use the returned pointer
    // without deleting it. The position is relative to the form, as are the points given to
    // ClickAt: a control placed at 10,10 is hit at its inner point 5,10 by ClickAt(15, 20).
    template <class T> T *Place(int left, int top, int width, int height)
    {
        auto *c = new T(form);
        c->SetParent(form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    void ShowForm()
    {
        form->Show();
        // An ASSERT_ macro returns from the function it stands in, which is why this helper must
        // stay void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        if (zeltest::OnWindowSystem()) {
            Window()->requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
            // Qt takes the focus at once; the window manager makes the window its active one
            // later, and the layer hears of both: clicks wait for the last
            ASSERT_TRUE(QTest::qWaitFor([&] { return ActiveXWindow() == Window()->winId(); }, 5000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Screen().ActiveForm() == form; }, 5000));
            zeltest::Settle();
        }
        zeltest::Settle();
    }
    // Qt gives a widget its QWindow only once the native window exists, so this is usable after
    // Show, not in SetUp.
    QWindow *Window() { return FrameWidgetOf(form)->windowHandle(); }
    static WId ActiveXWindow()
    {
        // xdotool prints the active window's id as a decimal number. A missing program, a timeout
        // or output that is no number all give 0, which matches no window, so the polling in
        // ShowForm goes on until its own timeout.
        QProcess p;
        p.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        if (!p.waitForFinished(5000))
            return 0;
        return WId(p.readAllStandardOutput().trimmed().toULongLong());
    }
    // The point is relative to `window`. A dropped combo list lives in a window of its own, so
    // clicks on its rows must pass that window; without one the click goes to the form.
    void ClickAt(int x, int y, QWindow *window = nullptr)
    {
        QTest::mouseClick(window ? window : Window(), Qt::LeftButton, {}, QPoint(x, y));
        zeltest::Settle();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Window(), key, mods);
        zeltest::Settle();
    }
    // Types text as key presses carrying their characters (accented ones included).
    void Type(const QString &text) { zeltest::TypeText(Window(), text); }
    // The x of the boundary before character `index` of an edit's shown text (form coordinates).
    int XOf(TCustomEdit *edit, int index)
    {
        // TextWidth measures with the canvas's font, so the edit's own font must be set first or
        // the boundaries would not match the text on screen.
        edit->Canvas().SetFont(edit->Font());
        // Adds the edit's place in the form, the left edge of its text area and the width of the
        // characters before `index`, less what has scrolled out on the left. DisplayText is
        // measured rather than Text, because a password field shows other characters than it
        // holds.
        return edit->Left() + edit->FormattingRect().Left - edit->ScrollOffset() +
               edit->Canvas().TextWidth(edit->DisplayText().left(index));
    }
    // Tests read `text` to see what a copy left and set it to prepare a paste, so the desktop's
    // clipboard is neither needed nor changed.
    MemoryClipboard clipboard;
    IClipboardStore *former = nullptr;
    TForm *form = nullptr;
};

// Twenty characters with accents, a space and an apostrophe. The tests count on its layout:
// "Prénom" is 0 to 6, "élève" 7 to 12 and "l'été" the last five, from 15.
const QString kFrench = QStringLiteral("Prénom élève à l'été");

} // namespace

TEST_F(StdInputTest, AnEditTypesSelectsCopiesPastesAndUndoesWithACaretThatFollows)
{
    auto *edit = Place<TEdit>(10, 10, 100, 23);
    auto *next = Place<TEdit>(10, 50, 100, 23);
    ShowForm();
    ClickAt(15, 20);
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(CaretWindow(), edit->Handle());

    Type(kFrench);
    EXPECT_EQ(edit->Text(), kFrench);
    EXPECT_EQ(edit->CaretPos(), kFrench.size());
    // the text is wider than the field: it scrolled to keep the caret inside
    EXPECT_GT(edit->ScrollOffset(), 0);
    // The caret must be inside the field and in its right half, so scrolling far too much fails as
    // well as scrolling too little.
    EXPECT_LE(CaretRect().Left, edit->ClientWidth());
    EXPECT_GE(CaretRect().Left, edit->ClientWidth() / 2);

    Key(Qt::Key_Home);
    EXPECT_EQ(edit->ScrollOffset(), 0);
    EXPECT_EQ(CaretRect().Left, edit->FormattingRect().Left);
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit->SelText(), kFrench);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text, kFrench);

    // End without Shift drops the selection and leaves the caret at 20; five Shift+Left then
    // extend back to 15, which is exactly "l'été".
    Key(Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(edit->SelText(), QStringLiteral("l'été"));
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text, QStringLiteral("l'été"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Prénom élève à "));
    // The cut left 15 characters with the caret at the end. The first paste restores the whole
    // phrase and the second adds "l'été" once more, so undoing one paste must give the phrase and
    // not the cut text.
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("Prénom élève à l'étél'été"));
    Key(Qt::Key_Z, Qt::ControlModifier); // one level: the last paste only
    EXPECT_EQ(edit->Text(), kFrench);
    Type(QStringLiteral("s ok"));
    Key(Qt::Key_Z, Qt::ControlModifier); // typing in a row is one step
    EXPECT_EQ(edit->Text(), kFrench);
    Key(Qt::Key_Z, Qt::ControlModifier); // and undoing it again gives it back
    EXPECT_EQ(edit->Text(), kFrench + QStringLiteral("s ok"));
    // Puts a known text back, since the character positions used with the mouse below are counted
    // in the phrase.
    edit->SetText(kFrench);

    // the mouse: a double click takes a word, a drag selects
    Key(Qt::Key_Home);
    // Character 9 is the "è" in the middle of "élève", so the word has to be extended both ways
    // from the click.
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, QPoint(XOf(edit, 9), 20));
    zeltest::Settle();
    EXPECT_EQ(edit->SelText(), QStringLiteral("élève"));
    // One pixel past boundary 0 is still nearest to it, so the drag starts before the "P".
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(XOf(edit, 0) + 1, 20));
    // The move is handed straight to the edit with the left button marked as down. Its point is in
    // the edit's own coordinates, hence the subtraction of Left and a y of 10, while the press and
    // release around it use form coordinates and y 20.
    edit->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(XOf(edit, 6) - edit->Left(), 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(XOf(edit, 6), 20));
    zeltest::Settle();
    EXPECT_EQ(edit->SelText(), QStringLiteral("Prénom"));

    // arrows stay in the field; Tab leaves it and takes the caret along
    EXPECT_EQ(edit->Perform(WM_GETDLGCODE) & (DLGC_WANTARROWS | DLGC_WANTCHARS), LRESULT(DLGC_WANTARROWS | DLGC_WANTCHARS));
    // The drag left 0 to 6 selected. After Right and Down the caret is expected at 6, the end of
    // that selection, and not one or two characters further.
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->CaretPos(), 6);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(next->Focused());
    EXPECT_EQ(CaretWindow(), next->Handle());
    EXPECT_EQ(next->SelLength(), 0); // an empty field: nothing to select
}

TEST_F(StdInputTest, EditRulesHoldForTypedAndPastedText)
{
    // Each row types `typed`, pastes `pasted` behind it and compares the text with `expected`.
    // With a limit of 4, "abc" leaves room for one character of "xyz", giving "abcx"; the plain
    // field keeps only the "c" before the line break of the pasted text. The password row expects
    // "presse" on the clipboard, the marker put there before Ctrl+C, because its copy must change
    // nothing.
    struct Row {
        const char *name;
        std::function<void(TEdit *)> setup;
        QString typed;
        QString pasted;
        QString expected;
        QString copied; // what Ctrl+A, Ctrl+C leaves on the clipboard
    } rows[] = {
        {"plain", [](TEdit *) {}, "ab", "c\r\nd", "abc", "abc"},
        {"max length", [](TEdit *e) { e->SetMaxLength(4); }, "abc", "xyz", "abcx", "abcx"},
        {"upper case", [](TEdit *e) { e->SetCharCase(ecUpperCase); }, "été", "à", "ÉTÉÀ", "ÉTÉÀ"},
        {"read only", [](TEdit *e) { e->SetText("fixe"); e->SetReadOnly(true); }, "ab", "cd", "fixe", "fixe"},
        {"password", [](TEdit *e) { e->SetPasswordChar(u'*'); }, "mdp", "!", "mdp!", "presse"},
    };
    auto *edit = Place<TEdit>(10, 10, 150, 23);
    ShowForm();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // One edit serves all the rows, so the previous row's rules are lifted here before `setup`
        // applies the next ones. Without this the read-only or length rule would carry over into
        // later rows.
        edit->SetReadOnly(false);
        edit->SetMaxLength(0);
        edit->SetCharCase(ecNormal);
        edit->SetPasswordChar(QChar());
        edit->SetText(QString());
        r.setup(edit);
        edit->SetFocus();
        // Places the caret behind any text that `setup` left, with nothing selected, so that
        // typing would append and not replace.
        edit->SetSelStart(edit->Text().size());
        Type(r.typed);
        clipboard.text = r.pasted;
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->Text(), r.expected);
        // A marker that differs from every row's text: if it is still there after Ctrl+C, the
        // field refused to copy.
        clipboard.text = QStringLiteral("presse");
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard.text, r.copied);
        // Ctrl+A left everything selected, so a cut empties the field, except in the read-only and
        // password rows, which must keep their text.
        Key(Qt::Key_X, Qt::ControlModifier);
        // `name` is a plain character pointer; wrapping the literal in std::string makes the
        // comparison look at the characters instead of the addresses.
        EXPECT_EQ(edit->Text(), r.name == std::string("read only") || r.name == std::string("password") ? r.expected : QString());
    }
    // Relies on the password row being the last one: the field still holds "mdp!", four
    // characters, shown as four stars.
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("****"));
}

TEST_F(StdInputTest, TheFormattingRectAndScrollCaretPlaceTheText)
{
    // The 63 characters are far wider than 80 pixels, so bringing the end into view has to scroll.
    auto *edit = Place<TEdit>(10, 10, 80, 23);
    edit->SetText(QString(60, u'x') + QStringLiteral("fin"));
    ShowForm();
    edit->SetSelStart(edit->Text().size());
    EXPECT_EQ(edit->ScrollOffset(), 0); // the selection alone scrolls nothing
    edit->Perform(EM_SCROLLCARET);
    EXPECT_GT(edit->ScrollOffset(), 0);
    TRect inner = Rect(20, 2, 60, 20);
    edit->Perform(EM_SETRECTNP, 0, LPARAM(&inner));
    EXPECT_EQ(edit->FormattingRect(), inner);
    TRect back;
    edit->Perform(EM_GETRECT, 0, LPARAM(&back));
    EXPECT_EQ(back, inner);
    // Taking the focus brings the caret into this field. It must lie between 20 and 60, the sides
    // of the new rectangle, although the control itself is wider.
    edit->SetFocus();
    zeltest::Settle();
    EXPECT_LE(CaretRect().Left, inner.Right);
    EXPECT_GE(CaretRect().Left, inner.Left);
    // From 0 to -1 means the whole text. EM_GETSEL packs the start into the low word and the end
    // into the high word, so the answer expected below is 63 shifted left by 16, with a start of
    // 0.
    edit->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(edit->SelLength(), edit->Text().size());
    EXPECT_EQ(edit->Perform(EM_GETSEL), LRESULT(DWORD(edit->Text().size()) << 16));
}

TEST_F(StdInputTest, AMemoBreaksLinesMovesBetweenThemAndScrollsToTheCaret)
{
    auto *memo = Place<TMemo>(10, 10, 200, 60);
    auto *after = Place<TEdit>(10, 100, 100, 23);
    ShowForm();
    ClickAt(20, 20);
    ASSERT_TRUE(memo->Focused());
    // Return is pressed between lines but not after the eighth; one more would add an empty ninth
    // line and break the count. Eight lines do not fit in the memo's 60 pixels, which forces it to
    // scroll.
    for (int i = 1; i <= 8; ++i) {
        Type(QStringLiteral("ligne %1").arg(i));
        if (i < 8)
            Key(Qt::Key_Return);
    }
    EXPECT_EQ(memo->Lines()->Count(), 8);
    EXPECT_EQ(memo->Lines()->Get(7), QStringLiteral("ligne 8"));
    EXPECT_GT(memo->FirstVisibleLine(), 0); // the caret's line shows
    EXPECT_LT(CaretRect().Bottom, memo->ClientHeight());
    Key(Qt::Key_Up);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(memo->SelText(), QStringLiteral("\r\nligne 7")); // from the end of row 6 to the end of row 7
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(memo->FirstVisibleLine(), 0);
    EXPECT_EQ(memo->CaretPos(), 0);

    // Enter and the arrows are the memo's; Tab moves on
    EXPECT_TRUE(memo->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(after->Focused());

    // long lines wrap at the width, and rows are what Up and Down move between
    memo->SetText(QStringLiteral("un deux trois quatre cinq six sept huit neuf dix onze douze"));
    memo->SetFocus();
    memo->SetSelStart(0);
    Key(Qt::Key_Down);
    // Down from the start lands on the second wrapped row, so the caret is past 0 but not yet at
    // the end of the text.
    EXPECT_GT(memo->CaretPos(), 0);
    EXPECT_LT(memo->CaretPos(), memo->Text().size());
    // Wrapping makes rows on screen only: Lines counts line breaks in the text, so it still
    // reports one line.
    EXPECT_EQ(memo->Lines()->Count(), 1);
}

TEST_F(StdInputTest, AComboDropsDownByMouseAndKeysAndClosesByEnterEscapeAndClickOutside)
{
    auto *combo = Place<TComboBox>(10, 10, 150, 23);
    combo->SetStyle(csDropDownList);
    combo->Items()->AddStrings(QStringList({"Production", "Recette", "Développement", "Démonstration"}));
    auto *other = Place<TEdit>(10, 200, 100, 23);
    int changes = 0;
    combo->OnChange = [&](TControl *) { ++changes; };
    ShowForm();

    ClickAt(20, 20); // a click focuses and drops the list
    ASSERT_TRUE(combo->Focused());
    ASSERT_TRUE(combo->DroppedDown());
    TCustomListBox *list = combo->ListWindow();
    // The list opens below the box. Its Top is compared in screen coordinates, as the list is a
    // window of its own and not a child inside the form.
    EXPECT_GE(list->Top(), combo->ClientToScreen({0, combo->Height()}).Y);
    QWindow *listWindow = FrameWidgetOf(list)->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(listWindow));
    // One row height plus two pixels falls in the second row, index 1, which is "Recette".
    ClickAt(10, list->ItemHeight() + 2, listWindow);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), QStringLiteral("Recette"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(combo->Focused());

    // Alt+Down opens the list on item 1. A plain Down then moves to item 2 and shows its text
    // while the list is still open, and Return closes it with that choice kept.
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->DroppedDown());
    Key(Qt::Key_Down);
    EXPECT_EQ(combo->Text(), QStringLiteral("Développement"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_TRUE(combo->Focused()); // Enter went to the box, not to the form

    Key(Qt::Key_F4);
    EXPECT_TRUE(combo->DroppedDown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);

    Key(Qt::Key_F4);
    ASSERT_TRUE(combo->DroppedDown());
    // 300,280 is clear of both the combo and the edit, so the list has to close without any other
    // control taking the click.
    ClickAt(300, 280); // the form outside the box: cancel mode closes the list
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    ClickAt(20, 20);
    ASSERT_TRUE(combo->DroppedDown());
    ClickAt(20, 210); // another control takes the focus
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_TRUE(other->Focused());

    // type-ahead: a letter goes to the first item it begins, again to the next one
    combo->SetFocus();
    Type(QStringLiteral("r"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Recette"));
    Type(QStringLiteral("d")); // no item begins "rd": the letter alone counts
    EXPECT_EQ(combo->Text(), QStringLiteral("Développement"));
    // Item 2 already begins with "d", so the search must go on from the item after it and reach 3
    // instead of staying put.
    Type(QStringLiteral("d"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Démonstration"));
    EXPECT_EQ(combo->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, LRESULT(DLGC_WANTARROWS));

    // the wheel over a closed box steps through the items
    changes = 0;
    // A wheel message carries its signed distance in the high word. 120 is one notch away from the
    // user, which means one item back: from 3, "Démonstration", to 2. The counter was set to 0
    // just before, so it shows that this step alone raised OnChange once.
    combo->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, WORD(std::int16_t(120))), 0);
    EXPECT_EQ(combo->Text(), QStringLiteral("Développement"));
    EXPECT_EQ(changes, 1);
}

TEST_F(StdInputTest, AnEditableComboCompletesTypedTextAndDropsByItsArrow)
{
    auto *combo = Place<TComboBox>(10, 10, 150, 23);
    combo->Items()->AddStrings(QStringList({"Production", "Recette"}));
    ShowForm();
    ClickAt(20, 20); // the edit field: focus, no drop
    ASSERT_TRUE(combo->Focused());
    EXPECT_FALSE(combo->DroppedDown());
    ASSERT_NE(combo->EditField(), nullptr);
    EXPECT_EQ(CaretWindow(), combo->EditField()->Handle());
    // The typed "R" is completed to the matching item and the added "ecette" is left selected, so
    // the next key replaces it.
    Type(QStringLiteral("R"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Recette"));
    EXPECT_EQ(combo->EditField()->SelText(), QStringLiteral("ecette"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Typing on over the selected tail gives "Rex". No item has that text, so the index falls back
    // to -1 while the text stays.
    Type(QStringLiteral("ex"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Rex"));
    EXPECT_EQ(combo->ItemIndex(), -1);

    // The combo spans 10 to 160, so x 150 hits the arrow at its right end, whereas 20 above hit
    // the edit field.
    ClickAt(150, 20); // the arrow
    EXPECT_TRUE(combo->DroppedDown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), QStringLiteral("Rex"));
}

TEST_F(StdInputTest, AListBoxOfAThousandItemsScrollsByWheelAndKeys)
{
    // Room for five rows of 15 pixels and a 2 pixel border above and below. The checks use
    // VisibleRows instead of assuming five, so another row height does not break them.
    auto *list = Place<TListBox>(10, 10, 150, 5 * 15 + 4);
    for (int i = 0; i < 1000; ++i)
        list->Items()->Add(QStringLiteral("Élément %1").arg(i));
    ShowForm();
    EXPECT_EQ(list->ClientInWindow().Left, 2); // the sunken border lies outside the client area
    const int rows = list->VisibleRows();
    SCROLLINFO info;
    // The mask names the fields to fill. The range ends at 999, the last index, and the page is
    // the number of visible rows, so the highest possible top row is 1000 - rows.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, info));
    EXPECT_EQ(info.nMax, 999);
    EXPECT_EQ(int(info.nPage), rows);
    EXPECT_TRUE(list->ScrollBar(SB_VERT).Visible);

    list->SetItemIndex(8);
    // The list scrolls just far enough to make item 8 the bottom row: with five rows the top
    // becomes 4.
    EXPECT_EQ(list->TopIndex(), 8 - rows + 1);
    EXPECT_EQ(list->ItemAtPos({5, list->ItemRect(8).Top + 1}), 8);

    list->SetFocus();
    QWidget *client = ClientWidgetOf(list);
    const QPointF at(20, 20);
    // An angle of 120 is one notch and a negative one turns towards the user, so -240 scrolls down
    // by two. With five rows the top goes from 4 to 10, which moves the selected item 8 out of
    // view without changing it.
    QWheelEvent wheel(at, client->mapToGlobal(at), {}, {0, -240}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(client, &wheel);
    zeltest::Settle();
    EXPECT_EQ(list->TopIndex(), 8 - rows + 1 + 6); // two notches, three rows each
    EXPECT_EQ(list->ItemIndex(), 8);               // the wheel only scrolls

    Key(Qt::Key_End);
    EXPECT_EQ(list->ItemIndex(), 999);
    EXPECT_EQ(list->TopIndex(), 1000 - rows);
    Key(Qt::Key_PageUp);
    // Page Up from the last item goes to the first row of the visible page: with five rows, from
    // 999 to 995.
    EXPECT_EQ(list->ItemIndex(), 999 - rows + 1);
    Key(Qt::Key_Home);
    EXPECT_EQ(list->TopIndex(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Focused()); // arrows are the list's

    // the bar's thumb
    list->Perform(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
    EXPECT_EQ(list->TopIndex(), rows);
    list->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    EXPECT_EQ(list->TopIndex(), 1000 - rows);

    // owner-drawn rows go through the event with their state
    QList<int> drawn;
    TOwnerDrawState selectedState;
    list->SetStyle(lbOwnerDrawFixed);
    list->OnDrawItem = [&](TWinControl *, int index, TRect, TOwnerDrawState state) {
        drawn << index;
        if (index == list->ItemIndex())
            selectedState = state;
    };
    // SB_BOTTOM has left the last page in view. Item 996 is expected to lie within it, so
    // selecting it scrolls nothing and the first row drawn is still 1000 - rows.
    list->SetItemIndex(996);
    list->Repaint();
    zeltest::Settle();
    EXPECT_EQ(drawn.first(), 1000 - rows);
    EXPECT_TRUE(drawn.contains(999));
    EXPECT_TRUE(selectedState & odSelected);
    // The list took the focus before the wheel test and kept it, so its selected row must also be
    // drawn as focused.
    EXPECT_TRUE(selectedState & odFocused);
}

TEST_F(StdInputTest, LabelsAndCheckBoxesShowTheGreyFormEditsKeepTheWindowColour)
{
    auto *label = Place<TLabel>(10, 10, 80, 17);
    label->SetCaption(QStringLiteral("Nom :"));
    auto *box = Place<TCheckBox>(10, 40, 120, 20);
    box->SetCaption(QStringLiteral("Se souvenir"));
    auto *edit = Place<TEdit>(10, 70, 100, 23);
    auto *list = Place<TListBox>(10, 100, 100, 40);
    auto *combo = Place<TComboBox>(10, 150, 100, 23);
    auto *memo = Place<TMemo>(150, 10, 100, 60);
    EXPECT_TRUE(label->ParentColor());
    EXPECT_TRUE(box->ParentColor());
    EXPECT_EQ(label->Color(), clBtnFace);
    EXPECT_EQ(box->Color(), clBtnFace);
    EXPECT_EQ(box->Perform(WM_GETDLGCODE), LRESULT(DLGC_BUTTON)); // arrows and Enter are the form's
    // A braced list needs one element type, so each pointer is cast to the common base.
    for (TControl *c : {static_cast<TControl *>(edit), static_cast<TControl *>(list), static_cast<TControl *>(combo),
                        static_cast<TControl *>(memo)}) {
        EXPECT_FALSE(c->ParentColor());
        EXPECT_EQ(c->Color(), clWindow);
    }
    form->SetColor(TColor(0x00D0E0F0));
    EXPECT_EQ(label->Color(), TColor(0x00D0E0F0));
    EXPECT_EQ(box->Color(), TColor(0x00D0E0F0));
    EXPECT_EQ(edit->Color(), clWindow);

    // what shows: no white box around the caption
    ShowForm();
    const QImage shot = FrameWidgetOf(form)->grab().toImage();
    // A TColor keeps red in its lowest byte, so 0x00D0E0F0 is red F0, green E0, blue D0, the
    // reverse of the order in which the number reads.
    const QColor grey = QColor::fromRgb(0xF0, 0xE0, 0xD0);
    // Samples near the top right corner, away from the caption at the left; for the label that is
    // the pixel 88,11.
    auto background = [&](TControl *c) { return shot.pixelColor(c->Left() + c->Width() - 2, c->Top() + 1); };
    EXPECT_EQ(background(label), grey);
    EXPECT_EQ(background(box), grey);
    // Five pixels in from the corner is past the edit's border, so this reads the field's own
    // background.
    EXPECT_EQ(shot.pixelColor(edit->Left() + edit->Width() - 5, edit->Top() + 5), QColor(Qt::white));
}

TEST_F(StdInputTest, RealFrenchTypingAndClicksOnTheXServer)
{
    // Both skips leave the test before any control is placed or real input is sent; TearDown still
    // clears up the form that SetUp made.
    ZEL_NEEDS_WINDOW_SYSTEM();
    if (backend::CurrentKeyboardLayout() != TKeyboardLayout::French)
        GTEST_SKIP() << "the X server's keyboard is not French (setxkbmap fr)";
    auto *edit = Place<TEdit>(10, 10, 100, 23);
    auto *combo = Place<TComboBox>(10, 60, 150, 23);
    combo->SetStyle(csDropDownList);
    combo->Items()->AddStrings(QStringList({"Production", "Recette"}));
    ShowForm();
    auto click = [](TControl *c, int x, int y) {
        // xdotool moves the real pointer, so the point is converted to screen coordinates. --sync
        // holds the click back until the pointer has arrived.
        const TPoint p = c->ClientToScreen({x, y});
        return zeltest::XDo({"mousemove", "--sync", QString::number(p.X), QString::number(p.Y), "click", "1"});
    };
    ASSERT_TRUE(click(edit, 5, 5));
    // Real input travels through the X server and arrives some time after xdotool has returned.
    // Each step therefore polls for its effect before the next one starts, instead of checking at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Focused(); }, 5000));
    ASSERT_TRUE(zeltest::XDo({"type", "--delay", "20", kFrench}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Text() == kFrench; }, 5000)) << "[" << edit->Text().toUtf8().constData() << "]";
    EXPECT_GT(edit->ScrollOffset(), 0);
    EXPECT_LE(CaretRect().Left, edit->ClientWidth());
    // Home, Shift+End and Ctrl+X cut the whole phrase. Only when the field is seen empty is the
    // clipboard compared, since before that the cut may not have happened.
    ASSERT_TRUE(zeltest::XDo({"key", "--clearmodifiers", "Home", "shift+End", "ctrl+x"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Text().isEmpty(); }, 5000));
    EXPECT_EQ(clipboard.text, kFrench);
    ASSERT_TRUE(zeltest::XDo({"key", "--clearmodifiers", "ctrl+v"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Text() == kFrench; }, 5000));

    ASSERT_TRUE(click(combo, 10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }, 5000));
    TCustomListBox *list = combo->ListWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(list)->windowHandle()));
    ASSERT_TRUE(click(list, 10, list->ItemHeight() + 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->DroppedDown(); }, 5000));
    EXPECT_EQ(combo->Text(), QStringLiteral("Recette"));
    ASSERT_TRUE(click(combo, 10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }, 5000));
    ASSERT_TRUE(click(edit, 5, 5)); // a click elsewhere closes it
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->DroppedDown(); }, 5000));
    EXPECT_EQ(combo->Text(), QStringLiteral("Recette"));
}
