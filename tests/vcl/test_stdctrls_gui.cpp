/*
 * Exercises the standard controls on live Qt windows: mouse, keys, caret, clipboard, timers,
 * painting and loading from form text. The fixture makes a borderless form, Place puts controls on
 * it, ShowForm exposes it, and ClickAt, Key and Type send input to its window and pump the queue
 * so that results can be checked at once. Input needs ShowForm first, since it goes to the native
 * window; painting checks go through PixelOf, which works on a hidden form too. Registered
 * resources, the clipboard and the timer scheduler are shared beyond one control, so the order of
 * steps within a test matters.
 */
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PackControls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WidgetBackend.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// The second pass picks up events posted by handlers that ran in the first.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class StdCtrlsTest : public ::testing::Test {
protected:
    // Without a border the client area starts at the window's origin, so ClickAt can pass form
    // coordinates straight to the window.
    void SetUp() override
    {
        form = new TForm();
        form->SetBorderStyle(bsNone);
        form->SetBounds(50, 50, 400, 300);
    }
    // Pumped after the reset so that events still queued are handled here and not during the next
    // test.
    void TearDown() override
    {
        ResetForms();
        Pump();
    }
    // The form is handed to the constructor even when another control is the parent. The parent is
    // set before the bounds, so left and top are read in that parent's coordinates.
    template <class T> T *Place(int left, int top, int width, int height, TWinControl *parent = nullptr)
    {
        auto *c = new T(form);
        c->SetParent(parent ? parent : form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    // Waits for exposure because input sent to a window that is not up yet may be lost.
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        Pump();
    }
    // Null until the frame widget has a native window, hence ShowForm before input.
    QWindow *Window() { return FrameWidgetOf(form)->windowHandle(); }
    // A click at a point of the form's client area.
    void ClickAt(int x, int y)
    {
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(x, y));
        Pump();
    }
    // Sent to the window, which passes it to the focused control: click or SetFocus first.
    void Key(Qt::Key key)
    {
        QTest::keyClick(Window(), key, Qt::NoModifier);
        Pump();
    }
    // toLatin1 gives 0 for a character outside Latin-1, so the text must stay within that set.
    void Type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(Window(), c.toLatin1());
        Pump();
    }
    TForm *form = nullptr;
};

} // namespace

TEST_F(StdCtrlsTest, CheckBoxesToggleByMouseSpaceAndCode)
{
    auto *box = Place<TCheckBox>(10, 10, 120, 20);
    box->SetCaption(QStringLiteral("Créer un raccourci"));
    int clicks = 0;
    box->OnClick = [&](TControl *) { ++clicks; };
    ShowForm();

    ClickAt(20, 20);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->Focused());
    Key(Qt::Key_Space);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
    ClickAt(200, 200); // outside: nothing
    EXPECT_FALSE(box->Checked());

    box->SetChecked(true); // code raises the event as the user does
    EXPECT_EQ(clicks, 3);
    // Already checked: no change, no event, and the count stays at 3.
    box->SetChecked(true);
    EXPECT_EQ(clicks, 3);
    box->SetEnabled(false);
    // A disabled box ignores the click and stays checked.
    ClickAt(20, 20);
    EXPECT_TRUE(box->Checked());

    box->SetEnabled(true);
    box->SetAllowGrayed(true);
    box->SetChecked(false);
    // With AllowGrayed the clicks go from unchecked to grayed to checked, so two clicks are needed
    // to check the box.
    ClickAt(20, 20);
    EXPECT_EQ(box->State(), cbGrayed);
    ClickAt(20, 20);
    EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(StdCtrlsTest, RadioButtonsOfOneParentExcludeEachOther)
{
    auto *a = Place<TRadioButton>(10, 10, 100, 20);
    auto *b = Place<TRadioButton>(10, 40, 100, 20);
    auto *panel = Place<TPanel>(150, 10, 200, 100);
    auto *c = Place<TRadioButton>(10, 10, 100, 20, panel);
    int clicksA = 0;
    a->OnClick = [&](TControl *) { ++clicksA; };
    // Checked up front as a witness: it sits in the panel, so clicks on the form's two buttons
    // must not clear it.
    c->SetChecked(true);
    ShowForm();

    ClickAt(20, 20);
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(clicksA, 1);
    ClickAt(20, 20); // a checked radio stays checked, silently
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(clicksA, 1);
    ClickAt(20, 50);
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(c->Checked()); // another parent: untouched
    // Setting from code clears b and raises the click event like the mouse does, so clicksA goes
    // from 1 to 2.
    a->SetChecked(true);
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(clicksA, 2);
}

TEST_F(StdCtrlsTest, EditsApplyTheirRulesToTypedText)
{
    auto *edit = Place<TMaskEdit>(10, 10, 150, 21);
    int changes = 0;
    edit->OnChange = [&](TControl *) { ++changes; };
    edit->SetCharCase(ecUpperCase);
    edit->SetMaxLength(5);
    // A null character stops the key before it reaches the text, so it neither uses up MaxLength
    // nor raises OnChange.
    edit->OnKeyPress = [](TControl *, QChar &key) {
        if (key == u'x')
            key = QChar(); // swallowed
    };
    edit->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    ShowForm();
    edit->SetFocus();
    Type(QStringLiteral("abxcdefg"));
    EXPECT_EQ(edit->Text(), "ABCDE");
    // Of the eight keys in "abxcdefg", x is swallowed and f and g come after the limit of five; a,
    // b, c, d and e each make one change.
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(edit->Modified());
    Key(Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "ABCD");
    Key(Qt::Key_Home);
    // Home has put the caret before the A, so Delete removes that letter: "ABCD" becomes "BCD".
    Key(Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), "BCD");
    EXPECT_EQ(edit->EditMask(), "!99/99/0000;1;_"); // kept, not applied

    edit->SetPasswordChar(u'*');
    EXPECT_EQ(edit->DisplayText(), "***");
    edit->SetPasswordChar(QChar());
    EXPECT_EQ(edit->DisplayText(), "BCD");
    edit->SetReadOnly(true);
    Type(QStringLiteral("z"));
    EXPECT_EQ(edit->Text(), "BCD");
    edit->SetText(QStringLiteral("toolongtext")); // code is not cut by MaxLength, but keeps the case rule
    EXPECT_EQ(edit->Text(), "TOOLONGTEXT");
    edit->SelectAll();
    EXPECT_EQ(edit->SelLength(), 11);
    // Replaces the whole selection. The x gets through because OnKeyPress sees typed keys, not
    // text set by code, while the case rule still turns it into X.
    edit->SetSelText(QStringLiteral("x"));
    EXPECT_EQ(edit->Text(), "X");
}

TEST_F(StdCtrlsTest, TimersTickOnADrivenClock)
{
    TDrivenTimerScheduler clock;
    // The scheduler is shared by all timers, so the former one is kept and put back at the end,
    // before this local clock goes away.
    ITimerScheduler *former = SetTimerScheduler(&clock);
    {
        // Lives in its own block so that it is destroyed while the clock can still be asked for
        // its active count.
        TTimer timer;
        int ticks = 0;
        timer.SetInterval(100);
        // A timer needs a handler, an interval above zero and the enabled flag to run; here the
        // handler is lacking.
        EXPECT_FALSE(timer.Running()); // no handler yet
        timer.SetOnTimer([&](TTimer *sender) {
            EXPECT_EQ(sender, &timer);
            ++ticks;
        });
        EXPECT_TRUE(timer.Running());
        clock.Advance(99);
        EXPECT_EQ(ticks, 0);
        // The clock now stands at 99 + 251 = 350 ms, past the ticks at 100, 200 and 300.
        clock.Advance(251);
        EXPECT_EQ(ticks, 3);
        timer.SetEnabled(false);
        clock.Advance(1000);
        EXPECT_EQ(ticks, 3);
        timer.SetEnabled(true); // starts a full interval afresh
        clock.Advance(50);
        // An interval of 0 stops the timer halfway through its 100 ms, so the next 1000 ms add
        // nothing.
        timer.SetInterval(0);
        clock.Advance(1000);
        EXPECT_EQ(ticks, 3);
        // An interval above zero starts it again. The new handler counts on from 3 and stops at 5,
        // although 1000 ms would leave room for 100 ticks.
        timer.SetInterval(10);
        timer.SetOnTimer([&](TTimer *self) {
            if (++ticks == 5)
                self->SetEnabled(false); // a handler may stop its own timer
        });
        clock.Advance(1000);
        EXPECT_EQ(ticks, 5);
    }
    EXPECT_EQ(clock.ActiveCount(), 0); // a deleted timer leaves nothing behind

    // read from a form file: nothing runs until Loaded
    rtl::TComponent module;
    TMethodTable methods;
    int fired = 0;
    // The reader looks up the handler named in the form text in this table, so it is filled before
    // reading.
    methods.Add<TTimer::TTimerEvent>(QStringLiteral("Tic"), [&](TTimer *) { ++fired; });
    ReadFormText(&module, QStringLiteral("object M: TComponent\n  object T: TTimer\n    Interval = 20\n    OnTimer = Tic\n  end\nend\n"),
                 methods);
    EXPECT_TRUE(FormComponent<TTimer>(&module, QStringLiteral("T"))->Running());
    clock.Advance(60);
    // 60 ms at an interval of 20 ticks at 20, 40 and 60: a tick due exactly at the end of the
    // advance still counts.
    EXPECT_EQ(fired, 3);
    SetTimerScheduler(former);
}

TEST_F(StdCtrlsTest, SpeedButtonsOfAGroupStayExclusive)
{
    auto *a = Place<TSpeedButton>(10, 10, 30, 30);
    auto *b = Place<TSpeedButton>(50, 10, 30, 30);
    auto *plain = Place<TSpeedButton>(90, 10, 30, 30);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    int clicks = 0;
    plain->OnClick = [&](TControl *) { ++clicks; };
    ShowForm();
    ClickAt(20, 20);
    EXPECT_TRUE(a->Down());
    ClickAt(60, 20);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    ClickAt(60, 20); // the last one down stays down
    EXPECT_TRUE(b->Down());
    // The setting belongs to the group: given to b, it reads back from a. It is what lets the next
    // click release b, the one button down.
    b->SetAllowAllUp(true);
    EXPECT_TRUE(a->AllowAllUp());
    ClickAt(60, 20);
    EXPECT_FALSE(b->Down());
    ClickAt(100, 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(plain->Down());
    EXPECT_EQ(plain->State(), bsUp);
    // Press, move and release are sent apart to see the states between them. The button is down
    // while held, comes up when the pointer leaves it, and a release outside raises no click.
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(100, 20));
    Pump();
    EXPECT_EQ(plain->State(), bsDown);
    QTest::mouseMove(Window(), QPoint(300, 200));
    Pump();
    EXPECT_EQ(plain->State(), bsUp);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(300, 200));
    Pump();
    EXPECT_EQ(clicks, 1); // released outside
}

TEST_F(StdCtrlsTest, LabelsSizeToTheirCaptionAndPanelsAndGroupBoxesInsetTheirChildren)
{
    auto *label = Place<TLabel>(10, 10, 10, 10);
    label->SetCaption(QStringLiteral("Emplacement de l'installation"));
    // A bitmap canvas with the label's own font gives the expected extent, so no font size is
    // written into the test.
    TBitmap measure(1, 1);
    measure.Canvas().SetFont(label->Font());
    const TSize extent = measure.Canvas().TextExtent(label->Caption());
    EXPECT_EQ(label->Width(), extent.cx);
    EXPECT_EQ(label->Height(), extent.cy);
    label->SetWordWrap(true);
    // Off while the width is set, so that the caption does not size the label again. Switched back
    // on with WordWrap, it keeps the 60 pixels and grows the height instead.
    label->SetAutoSize(false);
    label->SetWidth(60);
    label->SetAutoSize(true);
    EXPECT_EQ(label->Width(), 60);
    EXPECT_GE(label->Height(), 2 * extent.cy);

    auto *right = Place<TLabel>(100, 40, 10, 10);
    right->SetAlignment(taRightJustify);
    // The edge that must stay put while the captions below change width.
    const int edge = right->BoundsRect().Right;
    right->SetCaption(QStringLiteral("12 %"));
    EXPECT_EQ(right->BoundsRect().Right, edge); // grows to the left
    EXPECT_LT(right->Left(), 100);
    right->SetCaption(QStringLiteral("100 %"));
    EXPECT_EQ(right->BoundsRect().Right, edge);

    auto *panel = Place<TPanel>(0, 100, 200, 100);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    auto *fill = Place<TPanel>(0, 0, 10, 10, panel);
    fill->SetAlign(alClient);
    // The outer bevel, present by default, and the inner one are 2 wide each, so a 200 x 100 panel
    // leaves its child 4 to 196 across and 4 to 96 down.
    EXPECT_EQ(fill->BoundsRect(), Rect(4, 4, 196, 96));

    auto *group = Place<TGroupBox>(210, 100, 150, 100);
    group->SetCaption(QStringLiteral("PARAMÈTRES PROXY"));
    auto *inner = Place<TPanel>(0, 0, 10, 10, group);
    inner->SetAlign(alTop);
    measure.Canvas().SetFont(group->Font());
    // Children of a group box start under its caption: one line of text in the group's font plus 2
    // pixels, and 2 pixels in from the left.
    EXPECT_EQ(inner->Top(), measure.Canvas().TextHeight(QStringLiteral("0")) + 2);
    EXPECT_EQ(inner->Left(), 2);
}

TEST_F(StdCtrlsTest, ListAndComboBoxesKeepIndexAndText)
{
    auto *list = Place<TListBox>(10, 10, 100, 100);
    list->Items()->AddStrings(QStringList({"un", "deux", "trois"}));
    auto *combo = Place<TComboBox>(150, 10, 120, 23);
    combo->Items()->AddStrings(QStringList({"Aucun proxy", "Automatique"}));
    int changes = 0;
    combo->OnChange = [&](TControl *) { ++changes; };
    ShowForm();
    // List top 10, one row down, then 2 pixels into the second row, "deux", which has index 1.
    ClickAt(20, 10 + list->ItemHeight() + 2);
    EXPECT_EQ(list->ItemIndex(), 1);
    // Index 2 goes first so that index 1 still means "deux", the selected row. With that row gone
    // nothing is selected.
    list->Items()->Delete(2);
    list->Items()->Delete(1);
    EXPECT_EQ(list->ItemIndex(), -1);
    // One item is left, so 7 is out of range and ends as no selection.
    list->SetItemIndex(7);
    EXPECT_EQ(list->ItemIndex(), -1);

    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "Automatique");
    EXPECT_EQ(changes, 0); // set by code: no change event
    // Text equal to an item selects it; other text, as in the next step, stays in the box with
    // index -1.
    combo->SetComboText(QStringLiteral("Aucun proxy"));
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->SetComboText(QStringLiteral("autre"));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "autre");
    combo->SetStyle(csDropDownList);
    // A drop-down list takes just the text of its items, so "inconnu" is ignored and the earlier
    // "autre" remains.
    combo->SetComboText(QStringLiteral("inconnu"));
    EXPECT_EQ(combo->Text(), "autre");

    auto *memo = Place<TMemo>(10, 150, 200, 80);
    memo->Lines()->AddStrings(QStringList({"ligne 1", "ligne 2"}));
    // Lines are joined with CR LF and nothing follows the last one.
    EXPECT_EQ(memo->Text(), "ligne 1\r\nligne 2");
    // A bare line feed separates lines as well, so this makes three.
    memo->SetText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(memo->Lines()->Count(), 3);
}

TEST_F(StdCtrlsTest, LinkLabelsReportTheLinkUnderTheClick)
{
    // Five runs: "Voir ", "le site", " ou ", "aide" and " <b". The entity in the address is
    // decoded, an anchor without href is still a link, and a tag left unfinished at the end is
    // kept as plain text.
    const auto runs = ParseLinkMarkup(QStringLiteral("Voir <a href=\"https://exemple.fr/?a=1&amp;b=2\">le site</a> ou <a>aide</a> <b"));
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0].Text, "Voir ");
    EXPECT_EQ(runs[1].Link, "https://exemple.fr/?a=1&b=2");
    EXPECT_TRUE(runs[3].IsLink);
    EXPECT_EQ(runs[3].Text, "aide");
    EXPECT_EQ(runs[4].Text, " <b");
    EXPECT_FALSE(runs[4].IsLink);
    EXPECT_EQ(ParseLinkMarkup(QStringLiteral("<a href=\"x\">ouvert")).size(), 1); // unclosed: text

    auto *link = Place<TLinkLabel>(10, 10, 10, 10);
    link->SetCaption(QStringLiteral("Voir <a href=\"https://exemple.fr\">le site</a>"));
    QStringList clicked;
    link->OnLinkClick = [&](TLinkLabel *, const QString &target, TSysLinkType type) {
        clicked << target + (type == sltURL ? QStringLiteral(" url") : QStringLiteral(" id"));
    };
    // The label sizes itself to its caption: its width is where the last run ends.
    EXPECT_EQ(link->Width(), link->Runs().last().Bounds.Right);
    ShowForm();
    const TRect site = link->Runs()[1].Bounds;
    // Run bounds are relative to the label, which stands at 10, 10 in the form; the extra 2 pixels
    // land inside the run.
    ClickAt(10 + site.Left + 2, 10 + site.Top + 2);
    ClickAt(12, 12); // plain text
    EXPECT_EQ(clicked, QStringList({"https://exemple.fr url"}));

    // line breaks start new lines, in plain text and inside a link; the height counts the
    // empty lines at the end
    link->SetCaption(QStringLiteral("Choix :\r\n\r\n\u2022  <a href=\"https://a.fr\">https://a.fr</a> et\nla <a href=\"https://b.fr\">suite\r\nici</a>\r\n"));
    // Fetched after the caption changed, so these are the new runs. Empty lines have no run of
    // their own, and the link broken by a line feed yields two runs.
    const auto &lines = link->Runs();
    const int h = lines[0].Bounds.Height();
    ASSERT_GT(h, 0);
    struct Row { const char *text; int line; bool isLink; } rows[] = {
        {"Choix :", 0, false}, {"\u2022  ", 2, false}, {"https://a.fr", 2, true}, {" et", 2, false},
        {"la ", 3, false},     {"suite", 3, true},      {"ici", 4, true}};
    ASSERT_EQ(lines.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(lines[i].Text, QString::fromUtf8(rows[i].text)) << i;
        EXPECT_EQ(lines[i].Bounds.Top, rows[i].line * h) << i;
        EXPECT_EQ(lines[i].IsLink, rows[i].isLink) << i;
    }
    EXPECT_EQ(lines[4].Bounds.Left, 0);
    EXPECT_EQ(lines[6].Link, "https://b.fr");
    EXPECT_EQ(link->Height(), 6 * h);
    EXPECT_EQ(link->Width(), std::max(lines[3].Bounds.Right, lines[5].Bounds.Right));
    clicked.clear();
    // The second half of the broken link, on its own line, must still report the whole link's
    // target.
    const TRect ici = link->Runs()[6].Bounds;
    ClickAt(10 + ici.Left + 2, 10 + ici.Top + 2);
    EXPECT_EQ(clicked, QStringList({"https://b.fr url"}));
}

TEST_F(StdCtrlsTest, TheGraphicCheckLabelTogglesInItsBoxOnly)
{
    auto *check = Place<TAdvGraphicCheckLabel>(10, 10, 200, 20);
    check->StateUnChecked().SetText(QStringLiteral("Exécuter ZEL Suite"));
    int notified = 0;
    check->OnCheckClick = [&](TControl *) { ++notified; };
    // Called by hand because this control does not come from a form file. It gives the checked
    // state, left without text, the text of the unchecked one.
    check->Loaded();
    EXPECT_EQ(check->StateChecked().Text(), "Exécuter ZEL Suite");
    ShowForm();
    const TRect box = check->BoxRect();
    ClickAt(10 + box.Left + 2, 10 + box.Top + 2);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(notified, 1);
    // 30 pixels to the right of the box: the same control, but not the part that toggles.
    ClickAt(10 + box.Right + 30, 10 + box.Top + 2); // on the text
    EXPECT_TRUE(check->Checked());
    check->SetFocus();
    Key(Qt::Key_Space);
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(notified, 2);
    // Already unchecked since the space key, so there is no second notice.
    check->SetChecked(false);
    EXPECT_EQ(notified, 2);
}

TEST(GdipFillTest, FillsRoundedAndMirroredHalves)
{
    TBitmap surface(40, 40);
    // A white ground shows which pixels the fill leaves alone at the rounded corners.
    surface.Canvas().Brush().SetColor(clWhite);
    surface.Canvas().FillRect(Rect(0, 0, 40, 40));
    TGDIPFill fill;
    // Start and end colours are equal within each half, so a sampled pixel has one exact expected
    // value.
    fill.Color = clRed;
    fill.ColorTo = clRed;
    fill.ColorMirror = clBlue;
    fill.ColorMirrorTo = clBlue;
    fill.GradientType = gtSolid;
    // No border line, which could otherwise colour the pixels sampled near the edges.
    fill.BorderColor = clNone;
    fill.Rounding = 10;
    fill.RoundingType = rtTop;
    {
        // The drawing object ends with this block, before the pixels are read.
        TGPGraphics g(surface.DC());
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        fill.Fill(g, {0, 0, 40, 40});
    }
    const QImage &img = surface.Image();
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(Qt::white));    // rounded corner
    EXPECT_EQ(QColor(img.pixel(20, 5)), QColor(Qt::red));     // upper half
    EXPECT_EQ(QColor(img.pixel(20, 35)), QColor(Qt::blue));   // lower half, mirror colour
    EXPECT_EQ(QColor(img.pixel(1, 38)), QColor(Qt::blue));    // square bottom corner
    // Rounded top and square bottom still form a single closed path.
    EXPECT_EQ(fill.Outline({0, 0, 40, 40}).FigureCount(), 1);
}

namespace {

// Two 1 x 1 frames, red then blue, looping.
QByteArray TwoFrameGif()
{
    const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
        0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
        0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,
        0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,
        0x3B};
    // The length is passed explicitly because the data contains zero bytes, where a plain C string
    // would end.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// Paints the form into a bitmap of its client size, so the form need not be on screen. The
// coordinates are the form's, so a child's own offset has to be added.
QColor PixelOf(TWinControl *form, int x, int y)
{
    TBitmap shot(form->ClientWidth(), form->ClientHeight());
    form->PaintTo(shot.DC(), 0, 0);
    return QColor(shot.Image().pixel(x, y));
}

} // namespace

TEST_F(StdCtrlsTest, ImagesShowPicturesAndAnimatedGifs)
{
    auto *image = Place<TImage>(10, 10, 20, 20);
    // Spreads the 1 x 1 frame over the 20 x 20 control, so that the sample at 15, 15 falls on it.
    image->SetStretch(true);
    image->LoadAnimation(TwoFrameGif());
    EXPECT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(PixelOf(form, 15, 15), QColor(Qt::red));
    image->NextFrame();
    EXPECT_EQ(image->CurrentFrame(), 1);
    EXPECT_EQ(PixelOf(form, 15, 15), QColor(Qt::blue));
    image->NextFrame(); // loops
    EXPECT_EQ(PixelOf(form, 15, 15), QColor(Qt::red));
    image->SetAnimate(true); // plays on its own
    // Playing runs in real time here, not on a driven clock, so the test waits up to two seconds
    // for the change from frame 0 to frame 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->CurrentFrame() == 1; }, 2000));
    // Registered with a capital and asked for in lower case by the form text below: resource names
    // match regardless of case.
    RegisterResource(QStringLiteral("Attente"), TwoFrameGif());
    rtl::TComponent module;
    ReadFormText(&module, QStringLiteral("object M: TComponent\n  object Sablier: TImage\n    AnimationResource = 'attente'\n"
                                         "    Animate = True\n  end\nend\n"));
    auto *sablier = FormComponent<TImage>(&module, QStringLiteral("Sablier"));
    EXPECT_EQ(sablier->FrameCount(), 2);
    EXPECT_TRUE(sablier->Animate());
    // A failed load throws and leaves the image empty instead of keeping the two frames it had.
    EXPECT_THROW(image->LoadAnimation(QByteArray("GIF89a pas vraiment")), EInvalidGraphic);
    EXPECT_EQ(image->FrameCount(), 0);

    TBitmap green(4, 2);
    green.Canvas().Brush().SetColor(clLime);
    green.Canvas().FillRect(Rect(0, 0, 4, 2));
    auto *still = Place<TImage>(50, 10, 30, 30);
    still->SetAutoSize(true);
    still->Picture()->SetGraphic(&green);
    EXPECT_EQ(still->BoundsRect(), Bounds(50, 10, 4, 2)); // sized to the picture
    EXPECT_EQ(PixelOf(form, 51, 11), QColor(Qt::green));
    // Switched off first so that the new 40 x 40 bounds hold and the picture is fitted into them.
    still->SetAutoSize(false);
    still->SetBounds(50, 10, 40, 40);
    still->SetProportional(true);
    still->SetStretch(true);
    still->SetCenter(true);
    // The 4 x 2 picture grows by the smaller of 40 / 4 and 40 / 2, that is 10, to 40 x 20.
    // Centred, it starts (40 - 20) / 2 = 10 down, in the image's own coordinates.
    EXPECT_EQ(still->DestRect(), Bounds(0, 10, 40, 20));
}

TEST_F(StdCtrlsTest, AFormFileBuildsStandardControls)
{
    TBitmap blue(3, 3);
    blue.Canvas().Brush().SetColor(clBlue);
    blue.Canvas().FillRect(Rect(0, 0, 3, 3));
    TPngImage png;
    png.Assign(blue);
    RegisterResource(QStringLiteral("ImageDEssai"), png.SaveToData());
    TMethodTable methods;
    int clicks = 0;
    // Registered before the read, which connects OnClick by this name.
    methods.Add<TNotifyEvent>(QStringLiteral("ChoixClick"), [&](TControl *) { ++clicks; });
    // the platform's picture data: the class name (length byte first), then the bytes;
    // a bitmap's bytes follow their 32-bit length
    const QByteArray pngData = QByteArray("\x09TPngImage") + png.SaveToData();
    TBitmap bmp(2, 2);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 2, 2));
    const QByteArray bmpBytes = bmp.SaveToData();
    QByteArray bmpData = QByteArray("\x07TBitmap");
    // Narrowed to exactly four bytes, since size() returns a wider type; the bytes are appended as
    // they lie in memory.
    const quint32 size = quint32(bmpBytes.size());
    bmpData.append(reinterpret_cast<const char *>(&size), 4).append(bmpBytes);
    // A form of its own, filled by the reader; the fixture's form plays no part here.
    auto *fiche = new TForm();
    // Properties apply in the order written, which some of them need: CharCase stands before Text,
    // and Items.Strings before ItemIndex. #233 is the character code of é, and %1 and %2 take the
    // two pictures as hex digits.
    ReadFormText(fiche, QStringLiteral(
        "object Fiche: TForm\n  BorderStyle = bsNone\n  ClientWidth = 300\n  ClientHeight = 200\n"
        "  object Fond: TPanel\n    Align = alClient\n    BevelOuter = bvNone\n    Caption = ''\n"
        "    object Choix: TCheckBox\n      Left = 8\n      Top = 8\n      Width = 150\n      Height = 17\n"
        "      OnClick = ChoixClick\n      Checked = True\n      WordWrap = True\n      Caption = 'Ex'#233'cuter'\n    end\n"
        "    object Saisie: TEdit\n      Left = 8\n      Top = 30\n      CharCase = ecUpperCase\n      MaxLength = 25\n"
        "      PasswordChar = '*'\n      Text = 'abc'\n    end\n"
        "    object Liste: TListBox\n      Left = 8\n      Top = 60\n      Items.Strings = (\n        'un'\n        'deux')\n"
        "      ItemIndex = 1\n      ItemHeight = 20\n    end\n"
        "    object Avance: TProgressBar\n      Left = 8\n      Top = 170\n      Max = 50\n      Position = 20\n    end\n"
        "    object Notes: TMemo\n      Left = 150\n      Top = 100\n      WantTabs = True\n      WantReturns = False\n    end\n"
        "    object Logo: TImage\n      Left = 200\n      Top = 8\n      AutoSize = True\n      Picture = 'imagedessai'\n    end\n"
        "    object Png: TImage\n      Left = 250\n      Top = 8\n      AutoSize = True\n      Picture.Data = {%1}\n    end\n"
        "    object Bmp: TImage\n      Left = 250\n      Top = 40\n      AutoSize = True\n      Picture.Data = {%2}\n    end\n"
        "    object Coche: TAdvGraphicCheckLabel\n      Left = 8\n      Top = 150\n      StateUnChecked.Text = 'Raccourci'\n"
        "      StateUnChecked.Font.Style = [fsBold]\n    end\n"
        "  end\nend\n").arg(QString::fromLatin1(pngData.toHex()), QString::fromLatin1(bmpData.toHex())), methods);
    EXPECT_EQ(FormComponent<TImage>(fiche, QStringLiteral("Png"))->BoundsRect(), Bounds(250, 8, 3, 3));
    // The panel fills the client area and has no bevel, so positions inside it are also positions
    // in the form: the image at 250, 8 covers 251, 9.
    EXPECT_EQ(PixelOf(fiche, 251, 9), QColor(Qt::blue));
    EXPECT_EQ(FormComponent<TImage>(fiche, QStringLiteral("Bmp"))->BoundsRect(), Bounds(250, 40, 2, 2));
    EXPECT_EQ(PixelOf(fiche, 251, 41), QColor(Qt::red));
    auto *choix = FormComponent<TCheckBox>(fiche, QStringLiteral("Choix"));
    EXPECT_TRUE(choix->Checked());
    EXPECT_EQ(clicks, 0); // nothing fires while reading
    EXPECT_TRUE(choix->WordWrap());
    EXPECT_EQ(choix->Caption(), "Exécuter");
    // Components are found through the form, but the parent is the object they are nested in.
    EXPECT_EQ(choix->Parent(), FormComponent<TPanel>(fiche, QStringLiteral("Fond")));
    auto *saisie = FormComponent<TEdit>(fiche, QStringLiteral("Saisie"));
    EXPECT_EQ(saisie->Text(), "ABC"); // the case rule written first applies to the text
    EXPECT_EQ(saisie->DisplayText(), "***");
    EXPECT_EQ(saisie->Width(), 121);  // omitted: the constructor's
    auto *liste = FormComponent<TListBox>(fiche, QStringLiteral("Liste"));
    EXPECT_EQ(liste->Items()->Count(), 2);
    // Row 1 exists by then because the strings were read first.
    EXPECT_EQ(liste->ItemIndex(), 1);
    EXPECT_EQ(liste->ItemHeight(), 20);
    EXPECT_EQ(FormComponent<TProgressBar>(fiche, QStringLiteral("Avance"))->Position(), 20);
    EXPECT_EQ(FormComponent<TProgressBar>(fiche, QStringLiteral("Avance"))->Max(), 50);
    auto *notes = FormComponent<TMemo>(fiche, QStringLiteral("Notes"));
    // WantTabs is on and WantReturns off, so of the two bits tested just the one for tabs may be
    // set.
    EXPECT_EQ(notes->Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), LRESULT(DLGC_WANTTAB));
    auto *logo = FormComponent<TImage>(fiche, QStringLiteral("Logo"));
    EXPECT_EQ(logo->BoundsRect(), Bounds(200, 8, 3, 3)); // sized once loaded
    EXPECT_EQ(PixelOf(fiche, 201, 9), QColor(Qt::blue));
    auto *coche = FormComponent<TAdvGraphicCheckLabel>(fiche, QStringLiteral("Coche"));
    // The text was given for the unchecked state alone; the checked state has taken it over by the
    // end of the read.
    EXPECT_EQ(coche->StateChecked().Text(), "Raccourci");
    EXPECT_EQ(coche->StateUnChecked().Font().Style(), TFontStyles(fsBold));
    // A real change from True to False: one click shows that the handler was connected, though it
    // stayed silent during the read.
    choix->SetChecked(false);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StdCtrlsTest, EditsShowTheSystemCaretAndWorkTheClipboard)
{
    auto *edit = Place<TEdit>(10, 10, 150, 21);
    auto *memo = Place<TMemo>(10, 40, 150, 60);
    auto *other = Place<TEdit>(10, 110, 150, 21);
    ShowForm();
    edit->SetText(QStringLiteral("abc"));
    edit->SetFocus();
    EXPECT_EQ(CaretWindow(), edit->Handle());
    EXPECT_TRUE(CaretVisibleNow()) << "shown with the focus";
    // Two caret positions, after the first and after the third letter of "abc", are compared with
    // each other, so no pixel value is fixed.
    edit->SetSelStart(1);
    TPoint at;
    ASSERT_TRUE(GetCaretPos(&at));
    edit->SetSelStart(3);
    TPoint end;
    ASSERT_TRUE(GetCaretPos(&end));
    EXPECT_GT(end.X, at.X) << "the caret follows the selection";
    other->SetFocus();
    EXPECT_EQ(CaretWindow(), other->Handle()) << "one caret, the focused edit's";

    // Ctrl+C, Ctrl+X, Ctrl+V and their Insert and Delete forms; a line takes the first line.
    struct Row {
        // One step: its name for failure messages, the action, then the text and clipboard
        // expected afterwards.
        const char *what;
        std::function<void()> act;
        QString text;
        QString clipboard;
    } rows[] = {
        {"copy",
         [&] {
             other->SetText("un deux");
             other->SelectAll();
             QTest::keyClick(Window(), Qt::Key_C, Qt::ControlModifier);
         },
         "un deux", "un deux"},
        {"cut",
         [&] {
             // Position 2 and length 5 in "un deux" take " deux" with its leading space and leave
             // "un".
             other->SetSelStart(2);
             other->SetSelLength(5);
             QTest::keyClick(Window(), Qt::Key_X, Qt::ControlModifier);
         },
         "un", " deux"},
        {"paste", [&] { QTest::keyClick(Window(), Qt::Key_V, Qt::ControlModifier); }, "un deux", " deux"},
        {"first line",
         [&] {
             Clipboard().SetAsText("A\r\nB");
             QTest::keyClick(Window(), Qt::Key_Insert, Qt::ShiftModifier);
         },
         "un deuxA", "A\r\nB"},
        {"password",
         [&] {
             other->SetPasswordChar(u'*');
             // Selected so that copy and cut would have something to take. With a password
             // character set, neither changes the text or the clipboard.
             other->SelectAll();
             other->Perform(WM_COPY);
             other->Perform(WM_CUT);
         },
         "un deuxA", "A\r\nB"},
        {"read-only",
         [&] {
             // The password character is removed first, so that read-only alone accounts for the
             // refused paste.
             other->SetPasswordChar(QChar());
             other->SetReadOnly(true);
             other->Perform(WM_PASTE);
         },
         "un deuxA", "A\r\nB"},
    };
    // The steps build on each other: each starts from the text, caret and clipboard the one before
    // left, so they cannot be reordered.
    for (Row &r : rows) {
        r.act();
        Pump();
        EXPECT_EQ(other->Text(), r.text) << r.what;
        EXPECT_EQ(Clipboard().AsText(), r.clipboard) << r.what;
    }

    // A memo pastes every line; its caret stands on its rows.
    memo->SetFocus();
    EXPECT_EQ(CaretWindow(), memo->Handle());
    // The clipboard still holds the two lines put there by the "first line" step, since the later
    // steps did not change it.
    memo->Perform(WM_PASTE);
    EXPECT_EQ(memo->Text(), "A\r\nB");
}
