// The rich panel driven by real mouse and key events (QTest) on a shown form: hit tests
// over atom parts, clicks matched by atom id and posted, button groups, hover cursors, rich
// hints, the border and the disabled blend by sampled pixels, editing with Tab and Enter,
// and the atoms read and written by id. Fixed-advance metrics (10 pixels a character).
#include "richcontrols/Didar.ZELControls.RichPanel.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TextMetrics.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <algorithm>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// A handled event can post another one, so a few rounds run such chains before a test looks at the
// result.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Integer division, so a box from 10 to 31 has its centre at 20. The point is in the coordinates
// of the rectangle, which for the atoms here means panel client coordinates.
QPoint Center(const TRect &r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// A plain focusable control beside the panel, to see where the focus goes.
class Other : public TCustomControl {
public:
    // Without the tab stop, Tab would pass this control by and the tests that follow the focus out
    // of the panel would have nowhere to land.
    explicit Other(rtl::TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
};

// Builds one form with the panel between two focusable controls and turns the panel's events into
// lines of text in `log`. A test fills the content through C(), calls Show() to have it laid out,
// sends mouse or key events to the form's window, pumps, then compares the log, the atoms or the
// pixels. The order matters: atom rectangles mean nothing before Show(), and posted clicks are not
// in the log before a pump.
class RichPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor is static and shared by the panels, so an edit left by an earlier test would
        // otherwise show up in this one.
        TAtomEditor::ResetState();
        // The translucent fills borrow the shared surface this makes.
        InitialiserGDIPBitmap();
        // The form is created with the application as owner and the controls with the form, so the
        // raw pointers of the fixture own nothing and nothing here deletes them.
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(40, 40, 480, 260);
        // The parents are set in the order before, panel, after, and that gives the tab order the
        // focus tests count on.
        before = new Other(form);
        before->SetBounds(10, 5, 40, 20);
        before->SetParent(form);
        panel = new TCustomRichPanel(form);
        panel->SetBounds(10, 30, 440, 90);
        panel->SetParent(form);
        // Content held to the top left keeps the lower right corner free: the tests use the point
        // (430, 85) of this 440 by 90 panel as empty space.
        panel->SetVertAlign(vaTop);
        panel->SetHorzAlign(haLeft);
        after = new Other(form);
        after->SetBounds(10, 200, 40, 20);
        after->SetParent(form);
        panel->OnLinkClick = [this](TControl *, int id, const QString &text, const QString &hint) {
            // Text and hint go in with one call, so a percent sign in the text cannot be taken for
            // the place of the hint. An empty hint leaves a trailing space, which the expected
            // strings keep, as in "link 2 Autre ".
            log << QStringLiteral("link %1 %2 %3").arg(id).arg(text, hint);
        };
        panel->OnButtonClick = [this](TControl *, int id) { log << QStringLiteral("button %1").arg(id); };
        panel->OnCheckClick = [this](TControl *, int id, bool on) {
            // The bool is written as a number: 1 when the box becomes checked, 0 when it is
            // cleared.
            log << QStringLiteral("check %1 %2").arg(id).arg(on);
        };
        panel->OnEditChange = [this](TControl *, int id, const QString &text) {
            log << QStringLiteral("change %1 %2").arg(id).arg(text);
        };
    }
    // Undoes SetUp in a fixed order: the editor's state goes before the forms, and the shared
    // surface goes last, after the pump has run what was still posted.
    void TearDown() override
    {
        TAtomEditor::ResetState();
        ResetForms();
        ResetDpiMetrics();
        Screen().SetCursor(crDefault);
        Pump();
        FinaliserGDIPBitmap();
    }

    // Shows the form; the first paint lays the content out.
    void Show()
    {
        form->Show();
        // A failed ASSERT returns from this method only. The calling test carries on after Show(),
        // so further failures may follow this one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        zeltest::Settle();
        // Only this panel is repainted here. A test with a second panel has to repaint that one
        // itself before it asks for atom rectangles.
        panel->Repaint();
        Pump();
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    TRichContent &C() { return panel->RichContent(); }
    // The cast keeps the low 16 bits, so test ids must stay within 0 to 65535; 65537 would look up
    // atom 1.
    TAtomItem *Atom(int id) { return C().GetAtom(std::uint16_t(id)); }
    // Valid after Show(), and only for an id the content has. When several atoms share an id the
    // first one answers, so the others must be reached through GetAllAtoms().
    TRect RectOf(int id) { return panel->AtomClientRect(Atom(id)); }
    // Panel client points to form points.
    QPoint F(QPoint p) const { return {p.x() + panel->Left(), p.y() + panel->Top()}; }
    // The events go to the form's window, hence the shift by F: with the panel at (10, 30), its
    // point (5, 5) is sent as (15, 35). Press, Release and Move do not pump, so a test can act
    // between the mouse event and the messages it posted; ClickAt and Key do pump.
    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(Window(), Qt::LeftButton, m, F(p)); }
    void Release(QPoint p) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, F(p)); }
    void Move(QPoint p) { QTest::mouseMove(Window(), F(p)); }
    void ClickAt(QPoint p)
    {
        Press(p);
        Release(p);
        Pump();
    }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(Window(), k, m);
        Pump();
    }
    // The RGB32 format has an opaque alpha byte, which is why pure black can be compared with
    // 0xFF000000.
    QImage Shot() { return ClientWidgetOf(panel)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Lives as long as the fixture object, and gtest makes a new one for each test. It may use
    // `fixed`, declared below it, because that one is static and exists before any fixture does.
    TScopedTextMetrics metrics{fixed};
    static inline const TFixedTextMetrics fixed{10};
    TForm *form = nullptr;
    Other *before = nullptr;
    TCustomRichPanel *panel = nullptr;
    Other *after = nullptr;
    // Starts empty in each test. Tests with several steps clear it between them, so that a
    // comparison covers one step only.
    QStringList log;
};

// --- hit test

TEST_F(RichPanelTest, HitTestNamesTheButtonPartsOfAnEditAndNarrowsItsRectangle)
{
    // The edits borrow this list by address, so it has to outlive their use in the test.
    TDropDownList list;
    list.Add(1, QStringLiteral("Un"));
    C().Edit(3, QStringLiteral("texte")).AWidth(200).AWinBtn(true).ACombo(&list, dsDropDown);
    C().SPC(10).Edit(4, QStringLiteral("gris")).AWidth(80).AEnabled(false);
    C().BR().Edit(6, QStringLiteral("clRed")).AWidth(200).ADataType(dtColor).ACombo(&list, dsDropDown);
    C().SPC(10).Text(QStringLiteral("lien")).ALink(5, {});
    Show();
    const TRect r = RectOf(3), c6 = RectOf(6);
    // Makes sure there is text left between the two buttons; in a narrower edit the sample points
    // below would fall on the wrong part.
    ASSERT_GT(r.Width(), WinBtnWidth + DropBtnWidth + 10);
    const int W = WinBtnWidth, D = DropBtnWidth;

    struct Case {
        const char *where;
        TRect atom;
        int x;
        bool winBtn, combo;
        int left, right; // the hit rectangle
    };
    // The text's rectangle ends at Right - D, but that of the drop-down button starts Px2 further
    // right, so a strip Px2 wide lies in neither. The colour edit has a drop-down style too, yet
    // its text part runs to the right edge.
    const Case cases[] = {
        {"window button", r, r.Left + 2, true, false, r.Left, r.Left + W},
        {"text part", r, r.Left + W + 20, false, false, r.Left + W, r.Right - D},
        {"drop-down button", r, r.Right - 3, false, true, r.Right - (D - Px2), r.Right},
        // A colour keeps its right part; its window button is the swatch.
        {"colour text", c6, c6.Left + W + 20, false, false, c6.Left + W, c6.Right},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const TNodeItemParts p = panel->HitTestAtom(c.x, Center(c.atom).y());
        // The button flags come on top of nipLink: a hit on a button is still a hit on the atom.
        EXPECT_TRUE(p.Has(nipLink));
        EXPECT_EQ(p.Has(nipLinkWinBtn), c.winBtn);
        EXPECT_EQ(p.Has(nipLinkCombo), c.combo);
        // HitTestAtom leaves the narrowed rectangle behind, so HitRect() belongs to the latest
        // call and must be read before the next one.
        EXPECT_EQ(panel->HitRect().Left, c.left);
        EXPECT_EQ(panel->HitRect().Right, c.right);
        EXPECT_EQ(panel->HitRect().Top, c.atom.Top);
    }
    // What a move across the parts reports: the part changed, the atom did not.
    Move({r.Left + 2, Center(r).y()});
    Move({r.Left + W + 20, Center(r).y()});
    // LastParts() holds what the latest mouse move found, compared with the move before it.
    TNodeItemParts p = panel->LastParts();
    EXPECT_TRUE(p.Has(nipPartChanged)) << "from the window button to the text";
    EXPECT_FALSE(p.Has(nipLinkChanged));
    // Ten pixels further inside the same text part: neither the atom nor the part differs, so no
    // change is reported.
    Move({r.Left + W + 30, Center(r).y()});
    EXPECT_FALSE(panel->LastParts().Has(nipPartChanged));
    // The disabled edit gives no atom; the empty space neither, and no change after it.
    const TNodeItemParts off = panel->HitTestAtom(Center(RectOf(4)).x(), Center(RectOf(4)).y());
    // The change flags compare with the previous hit, so the order of these calls counts. Edit 3
    // was hit last, so arriving at no atom is a change; going from there to empty space is none;
    // reaching the link is a change again.
    EXPECT_FALSE(off.Has(nipLink));
    EXPECT_TRUE(off.Has(nipLinkChanged));
    EXPECT_TRUE(panel->HitTestAtom(430, 85).Empty());
    const TNodeItemParts link = panel->HitTestAtom(Center(RectOf(5)).x(), Center(RectOf(5)).y());
    EXPECT_TRUE(link.Has(nipLink) && link.Has(nipLinkChanged));
}

// --- clicks

TEST_F(RichPanelTest, AClickIsAPressAndAReleaseOnTheSameAtomIdAndRunsAfterTheMouseHandler)
{
    // The text and the glyph share id 1, the usual make-up of a link with an icon, so that a press
    // on one and a release on the other can count as one click.
    C().Text(QStringLiteral("Ajouter")).ALink(1, QStringLiteral("aide")).SPC(10).Glyph(QChar(0xE948)).ALink(1, {});
    C().SPC(20).Text(QStringLiteral("Autre")).ALink(2, {});
    Show();
    // By id only the text could be found. In content order the atoms are the text at 0, the space
    // at 1 and the glyph at 2.
    const std::vector<TAtomItem *> all = C().GetAllAtoms();
    const QPoint text = Center(panel->AtomClientRect(all[0]));
    const QPoint glyph = Center(panel->AtomClientRect(all[2]));
    const QPoint other = Center(RectOf(2));

    // Straight through the window procedure: the event waits for the message loop.
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text.x(), text.y()));
    // Perform runs the handler before it returns, so the check that follows sees the moment
    // between the release and the posted click.
    panel->Perform(WM_LBUTTONUP, 0, MAKELPARAM(text.x(), text.y()));
    EXPECT_TRUE(log.isEmpty()) << "posted, not raised inside the mouse handler";
    Pump();
    EXPECT_EQ(log, QStringList{QStringLiteral("link 1 Ajouter aide")});

    struct Case {
        const char *what;
        QPoint press, release;
        QStringList expected;
    };
    // The release is compared by id and not by atom, so the two mixed cases of id 1 give a click,
    // while a press on id 1 or on nothing followed by a release on id 2 gives none.
    const Case cases[] = {
        // The first atom of the id answers: the link's text and hint.
        {"glyph then link of the same id", glyph, text, {QStringLiteral("link 1 Ajouter aide")}},
        {"link then glyph of the same id", text, glyph, {QStringLiteral("link 1 Ajouter aide")}},
        {"one id then another", text, other, {}},
        {"beside every atom, then on one", QPoint{430, 85}, other, {}},
        {"on the other link", other, other, {QStringLiteral("link 2 Autre ")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Press(c.press);
        Move(c.release);
        Release(c.release);
        Pump();
        EXPECT_EQ(log, c.expected);
        // The pressed atom is forgotten on release whether or not a click came of it; a leftover
        // would pair with the next release.
        EXPECT_EQ(panel->AtomDown(), nullptr);
    }
}

// Two lists of buttons make two groups. The test reads the checked state of all four buttons as a
// string of digits, so one comparison shows both the button that was clicked and the ones that had
// to change with it.
TEST_F(RichPanelTest, ButtonGroupsCheckOneButtonAndClicksRunTheHandlerThenTheEvent)
{
    QStringList handled;
    // The number after the captions is the index of the button checked at first: 1 checks "Mois",
    // and -1 in the next group checks none. The string therefore starts as "0100".
    C().Button(QStringList{QStringLiteral("Jour"), QStringLiteral("Mois"), QStringLiteral("An")}, 1,
               [&handled](TAtomButton &b) { handled << b.Text(); });
    C().SPC(20).Button(QStringList{QStringLiteral("Seul")}, -1, nullptr);
    C().SPC(20).Check(30, false, QStringLiteral("Coché"));
    Show();
    std::vector<TAtomButton *> days;
    for (TAtomItem *a : C().GetAllAtoms())
        if (a->AType() == atBUTTON)
            days.push_back(static_cast<TAtomButton *>(a));
    // Three buttons from the first list and one from the second. The check box is an atom of
    // another type and is not counted.
    ASSERT_EQ(days.size(), 4u);
    ASSERT_NE(days[0]->Group(), 0);
    // Different group numbers keep the lone button apart from the first three: checking it must
    // not clear them.
    ASSERT_NE(days[3]->Group(), days[0]->Group());
    // One digit per button in content order, so "0010" means that only "An" is checked.
    auto checked = [&] {
        QString s;
        for (TAtomButton *b : days)
            s += b->Checked() ? u'1' : u'0';
        return s;
    };
    ASSERT_EQ(checked(), QStringLiteral("0100"));

    ClickAt(Center(panel->AtomClientRect(days[2])));
    EXPECT_EQ(checked(), QStringLiteral("0010"));
    EXPECT_EQ(handled, QStringList{QStringLiteral("An")});
    // These buttons were given no id by the test, so the expected one is read from the button
    // itself.
    EXPECT_EQ(log, QStringList{QStringLiteral("button %1").arg(days[2]->ID())});

    ClickAt(Center(panel->AtomClientRect(days[2])));
    EXPECT_EQ(checked(), QStringLiteral("0010")) << "a checked button of a group stays checked";

    // A group of one button toggles.
    ClickAt(Center(panel->AtomClientRect(days[3])));
    EXPECT_EQ(checked(), QStringLiteral("0011"));
    ClickAt(Center(panel->AtomClientRect(days[3])));
    EXPECT_EQ(checked(), QStringLiteral("0010"));

    log.clear();
    ClickAt(Center(RectOf(30)));
    EXPECT_TRUE(Atom(30)->Checked());
    EXPECT_EQ(log, QStringList{QStringLiteral("check 30 1")});
}

// Covers clicks without a mouse, then a message that outlives its atom: the posted start of an
// edit must not act once the content has been replaced.
TEST_F(RichPanelTest, ClickByIdPostsTheSameClickAndAReloadedContentDropsAPendingEdit)
{
    C().Text(QStringLiteral("Lien")).ALink(8, QStringLiteral("h"));
    C().SPC(10).Edit(9, QStringLiteral("abc")).AWidth(100);
    Show();
    panel->Click(8);
    // No atom has this id, so the call must add nothing, neither now nor after the pump.
    panel->Click(77);
    EXPECT_TRUE(log.isEmpty());
    Pump();
    EXPECT_EQ(log, QStringList{QStringLiteral("link 8 Lien h")});

    // The press posts the start of the edit with the atom; the content goes before it arrives.
    Press(Center(RectOf(9)));
    // ClickAt would not do here: its pump would start the edit before the content is replaced.
    Release(Center(RectOf(9)));
    // The new content has an atom 9 as well, but a link. The pending start belongs to the old atom
    // and must not pass to the new one with the same id.
    panel->LoadMarkup(QStringLiteral("<a href=9>neuf</a>"));
    Pump();
    EXPECT_EQ(panel->CurEdit(), nullptr);
    EXPECT_FALSE(TAtomEditor::IsOwner(panel));
}

// --- hover

TEST_F(RichPanelTest, HoverFollowsTheAtomAndSetsTheCursorForItsKind)
{
    TDropDownList list;
    C().Text(QStringLiteral("Lien")).ALink(1, {});
    C().SPC(10).Edit(2, QStringLiteral("abc")).AWidth(100);
    // The list can stay empty, since the cursor depends on the edit's style and no list is opened
    // here.
    C().SPC(10).Edit(3, QStringLiteral("Un")).AWidth(100).ACombo(&list, dsDropDownList);
    Show();
    struct Case {
        const char *what;
        QPoint at;
        int over; // id, 0 for none
        TCursor cursor;
    };
    // A list edit shows the hand over its text where a plain edit shows the text cursor. Over the
    // drop-down button the cursor is the default one although the atom under the mouse is still 3,
    // so cursor and atom are checked separately.
    const Case cases[] = {
        {"link", Center(RectOf(1)), 1, crHandPoint},
        {"edit text", Center(RectOf(2)), 2, crIBeam},
        {"list edit", {RectOf(3).Left + 10, Center(RectOf(3)).y()}, 3, crHandPoint},
        {"its drop-down button", {RectOf(3).Right - 3, Center(RectOf(3)).y()}, 3, crDefault},
        {"nothing", {430, 85}, 0, crDefault},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Move(c.at);
        EXPECT_EQ(panel->AtomOver() ? panel->AtomOver()->ID() : 0, c.over);
        EXPECT_EQ(Screen().Cursor(), c.cursor);
    }
}

// --- hints

TEST_F(RichPanelTest, AnAtomsHintShowsItsHintElseItsTextBelowTheCursorAndNothingWithoutEither)
{
    C().Text(QStringLiteral("Lien")).ALink(1, QStringLiteral("Aide du lien"));
    C().SPC(10).Text(QStringLiteral("Sans aide")).ALink(2, {});
    // With no text and no hint, this edit has nothing to offer as a hint.
    C().SPC(10).Edit(3, QString()).AWidth(60);
    C().SPC(10).Text(QStringLiteral("ailleurs"));
    Show();
    struct Case {
        const char *what;
        QPoint at;
        QString shown; // empty: no hint
    };
    const Case cases[] = {
        {"hint text", Center(RectOf(1)), QStringLiteral("Aide du lien")},
        {"no hint: the text", Center(RectOf(2)), QStringLiteral("Sans aide")},
        {"neither", Center(RectOf(3)), QString()},
        {"the panel's own hint elsewhere", {430, 85}, QStringLiteral("Aide du panneau")},
    };
    panel->SetHint(QStringLiteral("Aide du panneau"));
    int asked = 0;
    // Leaves the content as it is and only counts, to show that the event is raised even where no
    // hint appears in the end.
    panel->OnHint = [&asked](TControl *, int, TRichContent &) { ++asked; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the hint of the previous case could still be up and pass for the one
        // expected here.
        HintManager().CancelHint();
        Move(c.at);
        const TPoint screen = panel->ClientToScreen({c.at.x(), c.at.y()});
        HintManager().ActivateHint(screen);
        // There is no hint window to look into in this case, so the checks below are skipped.
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(HintManager().HintActive());
            continue;
        }
        ASSERT_TRUE(HintManager().HintActive());
        auto *w = dynamic_cast<TZELHintWindow *>(HintManager().HintWindow());
        ASSERT_NE(w, nullptr) << "the rich hint window";
        ASSERT_NE(w->Content(), nullptr);
        EXPECT_EQ(w->Content()->ToString(), c.shown);
        if (c.at != QPoint{430, 85}) {
            EXPECT_EQ(w->Top(), screen.Y + ScaleToDpi(24)) << "24 pixels below the cursor";
        }
    }
    // One call for each of the four cases, including the edit without text or hint and the panel's
    // own hint.
    EXPECT_EQ(asked, 4);

    // OnHint may rewrite the content; emptied, no hint shows.
    panel->OnHint = [](TControl *, int id, TRichContent &h) {
        h.Clear();
        // Id 2, which showed its own text above, is left with emptied content and so must show no
        // hint.
        if (id == 1)
            h.Bold().Text(QStringLiteral("Réécrite"));
    };
    HintManager().CancelHint();
    // The mouse has not moved since the last case and is still over empty space: the screen point
    // given here is what selects the atom.
    HintManager().ActivateHint(panel->ClientToScreen({Center(RectOf(1)).x(), Center(RectOf(1)).y()}));
    ASSERT_TRUE(HintManager().HintActive());
    EXPECT_EQ(dynamic_cast<TZELHintWindow *>(HintManager().HintWindow())->Content()->ToString(),
              QStringLiteral("Réécrite"));
    HintManager().CancelHint();
    HintManager().ActivateHint(panel->ClientToScreen({Center(RectOf(2)).x(), Center(RectOf(2)).y()}));
    EXPECT_FALSE(HintManager().HintActive());
}

// --- border and disabled blend

TEST_F(RichPanelTest, ContentRectangleFollowsBorderWidthsAndRadius)
{
    Show();
    // Taken once, before the widths change: the border lies inside the client area, so this
    // rectangle serves all the cases.
    const TRect client = panel->ClientRect();
    struct Case {
        const char *what;
        int radius;
        TBorderWidths widths;
        TRect expected;
    };
    // The widths run left, top, right, bottom. Radius 3 gives Round(3 x 0.293) = 1, plus 1 for the
    // border, so 2 on each side. With zero widths the radius of 16 no longer counts and the
    // content takes the whole client area.
    const Case cases[] = {
        {"default one-pixel border", 0, TBorderWidths(1, 1, 1, 1), client.Inflated(-1, -1)},
        {"four widths", 0, TBorderWidths(1, 2, 3, 4), {1, 2, client.Right - 3, client.Bottom - 4}},
        // Round(16 x (1 - 1/sqrt 2)) + 1 = 6 on every side.
        {"radius 16", 16, TBorderWidths(1, 1, 1, 1), client.Inflated(-6, -6)},
        {"radius 3", 3, TBorderWidths(1, 1, 1, 1), client.Inflated(-2, -2)},
        {"no border", 16, TBorderWidths(0, 0, 0, 0), client},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panel->SetRoundRadius(c.radius);
        panel->SetBorderWidths(c.widths);
        EXPECT_EQ(panel->ContentRect(), c.expected);
    }
    // The radius is held to the range 0 to 16: 40 is stored as 16 and -5 as 0.
    panel->SetRoundRadius(40);
    EXPECT_EQ(panel->RoundRadius(), 16);
    panel->SetRoundRadius(-5);
    EXPECT_EQ(panel->RoundRadius(), 0);
}

// Takes three pictures of one panel: enabled with a plain border, disabled, then enabled with
// rounded corners. Form, panel and border have clearly different colours, so a single pixel tells
// which of them was painted there.
TEST_F(RichPanelTest, BordersArePaintedPlainOrRoundedAndADisabledPanelIsDimmed)
{
    form->SetColor(TColor(0x00FF00)); // green around a rounded panel
    panel->SetColor(clWhite);
    // A TColor keeps red in its lowest byte, the reverse of the QRgb values read back from the
    // picture.
    panel->SetBorderColor(TColor(0x0000FF)); // red
    C().Text(QStringLiteral("MMMMMMMMMMMMMMMMMMMM"));
    // A black label: what the content draws the same whether enabled or not.
    C().SPC(10).AddLabel().SetText(QStringLiteral("    "));
    // Last() is the label just added, which is what makes the cast valid.
    static_cast<TAtomLabel *>(C().Last())->BackColor = clBlack;
    Show();
    QImage img = Shot();
    richtest::SaveForViewing(img, QStringLiteral("richpanel-plain"));
    EXPECT_TRUE(richtest::Reddish(img.pixel(0, 0))) << "plain border in the corner";
    EXPECT_TRUE(richtest::Reddish(img.pixel(200, 0)));
    EXPECT_TRUE(richtest::IsWhite(img.pixel(200, 1))) << "the content inside the one-pixel border";
    const QRect text(4, 4, 300, 40);
    const int darkEnabled = richtest::Count(img, richtest::Dark, text);
    EXPECT_GT(darkEnabled, 50) << "the text is drawn";
    // Two pixels are taken off each side to stay clear of the label's edges. It is worked out
    // after Show(), because the label has no rectangle before the layout.
    const QRect label = [&] {
        const TRect r = panel->AtomClientRect(C().Last());
        return QRect(r.Left + 2, r.Top + 2, r.Width() - 4, r.Height() - 4);
    }();
    ASSERT_GT(label.width(), 10);
    EXPECT_EQ(img.pixel(label.center()), 0xFF000000u) << "the label is black while enabled";

    panel->SetEnabled(false);
    panel->Repaint();
    Pump();
    img = Shot();
    richtest::SaveForViewing(img, QStringLiteral("richpanel-disabled"));
    // White at 160 of 255 over whatever the content drew: no channel below 160 anywhere in
    // the content, however dark the disabled atoms paint themselves.
    const QRect content(1, 1, img.width() - 2, img.height() - 2);
    // The limit is 158 and not 160 to allow for rounding. The one-pixel border is outside the area
    // counted: it stays pure red, whose green and blue would fall below the limit.
    EXPECT_EQ(richtest::Count(img, [](QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) < 158; }, content), 0);
    // After the blend, a grey below 230 comes from one below about 188, since (230 - 160) x 255 /
    // 95 is 188: enough to tell text from the white background.
    EXPECT_GT(richtest::Count(img, [](QRgb c) { return qGray(c) < 230; }, text), 20) << "dimmed, still shown";
    EXPECT_NEAR(qRed(img.pixel(label.center())), 160, 1) << "black under white at 160 of 255";
    EXPECT_TRUE(richtest::Reddish(img.pixel(200, 0))) << "the border is not blended";

    // Enabled again first, or the colours around the rounded corner would be read through the
    // blend.
    panel->SetEnabled(true);
    panel->SetRoundRadius(12);
    panel->Repaint();
    Pump();
    img = Shot();
    richtest::SaveForViewing(img, QStringLiteral("richpanel-rounded"));
    EXPECT_TRUE(richtest::Greenish(img.pixel(0, 0))) << "the parent's colour outside the rounded corner";
    EXPECT_TRUE(richtest::Reddish(img.pixel(200, 0))) << "the rounded outline along the top";
    // By the rule of the content rectangle, radius 12 insets the content by Round(3.5) + 1 = 5, so
    // row 3 is the panel's own fill between the outline and the content.
    EXPECT_TRUE(richtest::IsWhite(img.pixel(200, 3)));
}

// --- editing

class RichPanelEditTest : public RichPanelTest {
protected:
    // The tests count on this display order: edit 1 nested in a paragraph, the disabled edit 2,
    // edit 3, link 9, edit 4. Forward from 3 comes 4, and backward from 3 comes 1. The form is
    // shown at the end, so anything else it needs should be created before the call.
    void Build()
    {
        C().P().Edit(1, QStringLiteral("para")).AWidth(60)._P();
        C().Edit(2, QStringLiteral("deux")).AWidth(80).AEnabled(false);
        C().SPC(10).Edit(3, QStringLiteral("trois")).AWidth(80);
        C().SPC(10).Text(QStringLiteral("lien")).ALink(9, {});
        C().SPC(10).Edit(4, QStringLiteral("quatre")).AWidth(80);
        Show();
    }
    // The editor is shared, so a current edit counts only while this panel owns the editor. Gives
    // 0 for no edit, which is why no atom here may use the id 0.
    int Editing() const { return panel->CurEdit() && TAtomEditor::IsOwner(panel) ? panel->CurEdit()->ID() : 0; }
};

// Follows one edit from the press through typing to the focus leaving the panel at either end. In
// the panel Tab goes from edit to edit; past the last or the first one it goes on to the
// neighbouring control.
TEST_F(RichPanelEditTest, APressStartsTheEditTypingChangesItAndTabMovesWithoutWrapping)
{
    Build();
    ClickAt(Center(RectOf(3)));
    ASSERT_EQ(Editing(), 3);
    EXPECT_TRUE(panel->Focused());
    EXPECT_TRUE(TAtomEditor::IsAllSelected()) << "the whole text selected as the edit begins";
    zeltest::TypeText(Window(), QStringLiteral("x"));
    Pump();
    // The single letter replaces "trois" because the whole text was selected when the edit began.
    EXPECT_EQ(Atom(3)->Text(), QStringLiteral("x"));
    // The editor reports a typed key twice (the text, then the insertion): both say the same.
    log.removeDuplicates();
    EXPECT_EQ(log, QStringList{QStringLiteral("change 3 x")});

    // Forward past the disabled edit and the link; no wrap at the end: the focus moves on.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Editing(), 4);
    EXPECT_TRUE(TAtomEditor::IsAllSelected());
    Key(Qt::Key_Tab);
    EXPECT_EQ(Editing(), 0);
    EXPECT_TRUE(after->Focused()) << "the next control of the form";

    // Back into the panel on its third edit, then Shift+Tab: the paragraph's edit comes
    // first in display order, and before it the previous control.
    panel->SetFocus();
    Pump();
    // Starts the edit at once by sending the panel its own message, with the atom's address as the
    // first parameter; no mouse position is involved.
    panel->Perform(UM_BEGINEDIT, WPARAM(Atom(3)));
    ASSERT_EQ(Editing(), 3);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Editing(), 1) << "disabled edits are skipped, nested ones are not";
    // Shift+Tab can arrive as Tab with Shift or as Backtab. One step uses each form, and both must
    // go backward.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Editing(), 0);
    EXPECT_TRUE(before->Focused()) << "the previous control of the form";
}

// Enter is given an action, then pressed in an edit whose selection was dropped beforehand, so
// that a full selection afterwards can only come from that action.
TEST_F(RichPanelEditTest, EnterFollowsTheKeysAction)
{
    Build();
    struct Case {
        const char *what;
        TSpecialKeyAction action;
        int from, expected;
        bool allSelected;
    };
    // On the last edit, Enter set to kaTab differs from the Tab key itself: the edit goes on and
    // the focus stays in the panel.
    const Case cases[] = {
        {"kaTab moves on", kaTab, 3, 4, true},
        {"kaTab on the last edit keeps it", kaTab, 4, 4, false},
        {"kaDblClick selects all", kaDblClick, 3, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panel->KeysAction().SetEnter(c.action);
        panel->SetFocus();
        Pump();
        panel->Perform(UM_BEGINEDIT, WPARAM(Atom(c.from)));
        ASSERT_EQ(Editing(), c.from);
        // The edit begins with everything selected; moving the cursor drops that, or the check of
        // the selection after Enter would prove nothing.
        TAtomEditor::MoveCursor(1);
        ASSERT_FALSE(TAtomEditor::IsAllSelected());
        Key(Qt::Key_Return);
        EXPECT_EQ(Editing(), c.expected);
        EXPECT_EQ(TAtomEditor::IsAllSelected(), c.allSelected);
        EXPECT_TRUE(panel->Focused());
    }
}

// Focus and edit come in two steps: gaining the focus only chooses the active atom, and the paint
// that follows starts the edit. That first choice looks at top-level atoms only, while Shift+Tab
// can also reach the edit nested in the paragraph.
TEST_F(RichPanelEditTest, TheFocusStartsTheFirstTopLevelEditAtTheNextPaint)
{
    Build();
    ASSERT_EQ(panel->ActiveAtom(), 0);
    before->SetFocus();
    Pump();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(panel->Focused());
    EXPECT_EQ(panel->ActiveAtom(), 3) << "not the paragraph's edit, nor the disabled one";
    panel->Repaint();
    Pump();
    EXPECT_EQ(Editing(), 3);
    // Losing the focus ends the edit.
    after->SetFocus();
    Pump();
    EXPECT_EQ(Editing(), 0);
    EXPECT_FALSE(TAtomEditor::IsOwner(panel));
}

// The two panels share one editor, so beginning an edit in the second has to take it away from the
// first, which must then have no current edit.
TEST_F(RichPanelEditTest, PressingAnEditOfAnotherPanelEndsThisEdit)
{
    auto *second = new TCustomRichPanel(form);
    second->SetBounds(10, 130, 440, 60);
    second->SetParent(form);
    second->SetHorzAlign(haLeft);
    second->RichContent().Edit(5, QStringLiteral("ailleurs")).AWidth(100);
    Build();
    // Build() lays out the first panel only; the atom rectangle used below needs this paint.
    second->Repaint();
    Pump();
    ClickAt(Center(RectOf(4)));
    ASSERT_EQ(Editing(), 4);
    const TRect r = second->AtomClientRect(second->RichContent().GetAtom(5));
    // F() shifts by the position of the first panel, so the form point for this one is worked out
    // here.
    const QPoint p{Center(r).x() + second->Left(), Center(r).y() + second->Top()};
    QTest::mouseClick(Window(), Qt::LeftButton, {}, p);
    Pump();
    EXPECT_EQ(panel->CurEdit(), nullptr);
    ASSERT_NE(second->CurEdit(), nullptr);
    EXPECT_EQ(second->CurEdit()->ID(), 5);
    EXPECT_TRUE(TAtomEditor::IsOwner(second));
}

// The first click only begins the edit; the later presses place the caret and the selection. The
// sample points lie one or two pixels past a letter boundary, so rounding down and rounding to the
// nearest give the same position.
TEST_F(RichPanelEditTest, ASecondPressOnTheEditedAtomPlacesTheCaretUnderTheMouse)
{
    TDropDownList list;
    list.Add(1, QStringLiteral("abcdef"));
    C().Edit(3, QStringLiteral("abcdef")).AWidth(120).AWinBtn(true);
    // Both a window button and a drop-down: the caret is still measured from the text.
    C().SPC(10).Edit(4, QStringLiteral("abcdef")).AWidth(160).AWinBtn(true).ACombo(&list, dsDropDown);
    Show();
    for (int id : {3, 4}) {
        SCOPED_TRACE(id);
        ClickAt(Center(RectOf(id)));
        ASSERT_EQ(panel->CurEdit(), Atom(id));
        // The text starts after the window button and the edit's padding: 10 pixels a letter.
        const auto *edit = static_cast<TAtomEdit *>(Atom(id));
        const int textLeft = RectOf(id).Left + WinBtnWidth + edit->Padding.Left;
        const int y = Center(RectOf(id)).y();
        ClickAt({textLeft + 31, y});
        // 31 pixels at 10 a letter is position 3, between "c" and "d".
        EXPECT_EQ(TAtomEditor::fCaretPos, 3);
        EXPECT_EQ(TAtomEditor::SelLength(), 0);
        // Shift extends the selection from the caret; so does a drag.
        Press({textLeft + 52, y}, Qt::ShiftModifier);
        Release({textLeft + 52, y});
        Pump();
        // From the caret at 3 to 52 / 10 = 5: the letters at positions 3 and 4.
        EXPECT_EQ(TAtomEditor::SelectedText(), QStringLiteral("de"));
        Press({textLeft + 11, y});
        Move({textLeft + 42, y});
        Release({textLeft + 42, y});
        Pump();
        // Pressed without Shift, the old selection is dropped: the new one runs from 11 / 10 = 1
        // to 42 / 10 = 4.
        EXPECT_EQ(TAtomEditor::SelectedText(), QStringLiteral("bcd"));
    }
}

// --- atoms by id

TEST_F(RichPanelTest, AtomsAreReadAndWrittenByIdWithTheirDefaults)
{
    TDropDownList list;
    list.Add(2, QStringLiteral("Deux"));
    list.Add(3, QStringLiteral("Trois"));
    C().Edit(1, QStringLiteral("x")).ADataType(dtInteger).AWidth(80);
    // Only the style is set here; the list itself is registered with the panel under the same id
    // further down.
    static_cast<TAtomEdit *>(C().Last())->DropDownStyle = dsDropDownList;
    C().Edit(2, 5).AWidth(80);
    C().AddLabel().SetID(3);
    C().Gauge(4, 10);
    C().Button(5, QStringLiteral("Ok"));
    C().Text(QStringLiteral("texte")).ALink(6, {});
    C().Edit(7, QStringLiteral("01/02/2024")).AWidth(100);
    panel->SetDropDownList(1, &list);
    Show();

    // A list edit takes the description of its ident from the registered list.
    panel->SetAValue(1, 2);
    EXPECT_EQ(panel->AText(1), QStringLiteral("Deux"));
    EXPECT_EQ(panel->AValue(1), 2);
    panel->SetAValue(1, 5);
    // The list holds 2 and 3 only. An ident it does not know empties the text, but the value is
    // still kept as 5.
    EXPECT_EQ(panel->AText(1), QString());
    EXPECT_EQ(panel->AValue(1), 5);
    panel->SetAValue(2, 42);
    EXPECT_EQ(panel->AText(2), QStringLiteral("42"));
    panel->SetAValue(3, 7);
    EXPECT_EQ(panel->AText(3), QStringLiteral("7"));
    panel->SetAValue(4, 150);
    EXPECT_EQ(panel->AValue(4), 100) << "a gauge keeps to 0..100";
    panel->SetAValue(6, 9);
    EXPECT_EQ(panel->AText(6), QStringLiteral("texte")) << "other atoms are left alone";

    // A missing id: defaults, and setters do nothing.
    panel->SetAText(99, QStringLiteral("rien"));
    EXPECT_EQ(panel->AText(99), QString());
    EXPECT_FALSE(panel->AEnabled(99));
    EXPECT_EQ(panel->AValue(99), 0);
    EXPECT_EQ(panel->ABorderColor(99), clNone);
    // Atom 6 exists, but a linked text has no border colour and no glyph, so it answers the way a
    // missing id does.
    EXPECT_EQ(panel->ABorderColor(6), clNone);
    EXPECT_EQ(panel->AGlyph(6), QChar(0));
    EXPECT_EQ(panel->DropDownList(99), nullptr);

    panel->SetABorderColor(5, clRed);
    EXPECT_EQ(panel->ABorderColor(5), clRed);
    panel->SetAGlyph(5, QChar(0xE70F));
    EXPECT_EQ(panel->AGlyph(5), QChar(0xE70F));
    panel->SetAEnabled(5, false);
    EXPECT_FALSE(panel->AEnabled(5));
    // Setting the state from code works on a disabled button too.
    panel->SetAChecked(5, true);
    EXPECT_TRUE(panel->AChecked(5));
    panel->SetAHint(6, QStringLiteral("aide"));
    EXPECT_EQ(panel->AHint(6), QStringLiteral("aide"));

    // The text is read as day, month, year: "01/02/2024" is the first of February.
    EXPECT_EQ(panel->ADate(7), rtl::EncodeDate(2024, 2, 1));
    panel->SetADate(7, rtl::EncodeDate(2025, 12, 31));
    EXPECT_EQ(panel->AText(7), QStringLiteral("31/12/2025"));
    EXPECT_EQ(panel->ADate(6), 0) << "not a date";

    // A list that goes is forgotten by the panel and by the atom that borrowed it.
    {
        TDropDownList brief;
        brief.Add(1, QStringLiteral("Un"));
        // No atom has the id 8: a list can be registered without one.
        panel->SetDropDownList(8, &brief);
        EXPECT_EQ(panel->DropDownList(8), &brief);
    }
    EXPECT_EQ(panel->DropDownList(8), nullptr);
}

// While an atom is being edited, the editor holds its text too. Writing by id must change the
// editor's copy as well, or the two would differ.
TEST_F(RichPanelEditTest, WritingTheEditedAtomGoesThroughTheEditor)
{
    Build();
    ClickAt(Center(RectOf(3)));
    ASSERT_EQ(Editing(), 3);
    log.clear();
    panel->SetAText(3, QStringLiteral("neuf"));
    EXPECT_EQ(TAtomEditor::Text(), QStringLiteral("neuf"));
    // Writing from code raises the change event once, so no duplicates are removed here as they
    // are after a typed key.
    EXPECT_EQ(log, QStringList{QStringLiteral("change 3 neuf")});
    // The new text has four letters where the old one had five, so a caret left at the old end
    // would lie beyond it.
    EXPECT_LE(TAtomEditor::fCaretPos, 4);
}

} // namespace

namespace {

// The selection made at the start of the edit is dropped first, so the full selection at the end
// must come from the double click, and the edit must still be running.
TEST_F(RichPanelEditTest, ADoubleClickOnTheEditedTextSelectsItAll)
{
    Build();
    ClickAt(Center(RectOf(3)));
    ASSERT_EQ(Editing(), 3);
    TAtomEditor::MoveCursor(2);
    ASSERT_FALSE(TAtomEditor::IsAllSelected());
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, F(Center(RectOf(3))));
    Pump();
    EXPECT_EQ(Editing(), 3);
    EXPECT_TRUE(TAtomEditor::IsAllSelected());
}

// Two kinds of drop-down button: a list edit has the application fill the list and then opens it,
// while a search edit only raises its own event and opens nothing.
TEST_F(RichPanelTest, DropDownButtonsOpenTheListFillItOrAskTheApplication)
{
    TDropDownList months;
    months.Add(1, QStringLiteral("Janvier"));
    C().Edit(1, QStringLiteral("Janvier")).ACombo(&months, dsDropDownList).AWidth(120);
    C().SPC(10).Edit(2, QStringLiteral("")).AWidth(120);
    static_cast<TAtomEdit *>(C().Last())->DropDownStyle = dsSearch;
    QList<int> loads, searches;
    panel->OnLoadDropList = [&loads](TControl *, int id, TDropDownList *list) {
        EXPECT_EQ(list->Count(), 0) << "the editor's shared list comes empty";
        list->Add(7, QStringLiteral("Juillet"));
        loads << id;
    };
    panel->OnSearchClick = [&searches](TControl *, int id) { searches << id; };
    // Puts a leftover entry into the shared list, so that the check in the load handler shows it
    // was emptied before the application fills it.
    TAtomEditor::DropList().Add(9, QStringLiteral("reste d'avant"));
    Show();

    // A list edit opens its list as its edit begins.
    ClickAt(Center(RectOf(1)));
    ASSERT_EQ(panel->CurEdit(), Atom(1));
    EXPECT_TRUE(TAtomEditor::IsDropListVisible(panel));
    // Asked once, at the opening, even though this edit has a list of its own.
    EXPECT_EQ(loads, QList<int>{1});
    // Pressed again, it closes and the edit ends.
    ClickAt(Center(RectOf(1)));
    EXPECT_FALSE(TAtomEditor::IsDropListVisible(panel));
    EXPECT_EQ(panel->CurEdit(), nullptr);

    // A search edit's button asks the application.
    const TRect r = RectOf(2);
    // Three pixels from the right edge falls on the button and not on the text.
    ClickAt({r.Right - 3, Center(r).y()});
    EXPECT_EQ(searches, QList<int>{2});
    EXPECT_FALSE(TAtomEditor::IsDropListVisible(panel));
}

} // namespace

namespace {

// Both edits have a button on their left and begin to edit when it is pressed, but only the plain
// one reports its text through the event.
TEST_F(RichPanelTest, TheWindowButtonStartsTheEditAndReportsItsText)
{
    C().Edit(3, QStringLiteral("fichier.txt")).AWidth(160).AWinBtn(true);
    C().SPC(10).Edit(4, QStringLiteral("clRed")).AWidth(120).ADataType(dtColor);
    QStringList buttons;
    panel->OnEditWinBtn = [&buttons](TControl *, int id, const QString &text) {
        buttons << QStringLiteral("%1 %2").arg(id).arg(text);
    };
    Show();
    const TRect r = RectOf(3);
    ClickAt({r.Left + 3, Center(r).y()});
    EXPECT_EQ(panel->CurEdit(), Atom(3)) << "the press on the button begins the edit";
    EXPECT_EQ(buttons, QStringList{QStringLiteral("3 fichier.txt")});
    // A colour's button posts the colour message instead, which the panel leaves alone.
    const TRect c = RectOf(4);
    ClickAt({c.Left + 3, Center(c).y()});
    EXPECT_EQ(panel->CurEdit(), Atom(4));
    // Still the one entry from the first edit: the colour's button began the edit without raising
    // this event.
    EXPECT_EQ(buttons.size(), 1);
}

} // namespace
