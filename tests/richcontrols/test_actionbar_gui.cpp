// The action bar: the markup each action gives, the indent and the custom markup, a
// description read as markup, clicks on its glyph and its link, the DPI ratio applied to
// the indent, and a bar read from a form file.
#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TextMetrics.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Several rounds, so that events queued while others are handled get their turn as well.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The atoms of the bar's content as "type:text" (glyphs as their code), paragraphs opened.
QStringList Atoms(const TRichContent &c)
{
    QStringList out;
    for (const TAtomItem *a : c.GetAllAtoms()) {
        switch (a->AType()) {
        case atSPACE: out << QStringLiteral("space"); break;
        // The type tag just tested is what makes the static_cast valid. Base 16 prints lower-case
        // digits, so U+E948 becomes "glyph:e948", the spelling the expected values use.
        case atGLYPH: out << QStringLiteral("glyph:%1").arg(static_cast<const TAtomGlyph *>(a)->Src().unicode(), 0, 16); break;
        case atTEXT: out << QStringLiteral("text:") + a->Text(); break;
        case atFONT: out << QStringLiteral("font"); break;
        case atENDFONT: out << QStringLiteral("endfont"); break;
        default: out << QStringLiteral("other"); break;
        }
    }
    return out;
}

// Gives each test a new form with one bar and a list of the link ids clicked. The form stays
// unshown unless the test calls Show(), which those that click do first.
class ActionBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor's state is static and would carry over between tests, so it is reset here and
        // again in TearDown.
        TAtomEditor::ResetState();
        InitialiserGDIPBitmap();
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(40, 40, 400, 80);
        bar = new TZELActionBar(form);
        bar->SetBounds(0, 10, 400, 40);
        bar->SetParent(form);
        bar->OnLinkClick = [this](TControl *, int id, const QString &, const QString &) {
            clicks << id;
        };
    }
    void TearDown() override
    {
        TAtomEditor::ResetState();
        ResetForms();
        ResetDpiMetrics();
        // Leftover events are handled while the bitmap support is still up; FinaliserGDIPBitmap
        // has to come after.
        Pump();
        FinaliserGDIPBitmap();
    }
    // A failed assertion leaves only this helper, not the test that called it.
    void Show()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        zeltest::Settle();
        bar->Repaint();
        Pump();
    }
    QWindow *Window() const { return FrameWidgetOf(form)->windowHandle(); }
    // Clicks the centre of an atom. The rectangle is relative to the bar while the mouse event
    // goes to the form's window, so the bar's position is added: an atom from 80 to 100 across and
    // 10 to 30 down, in a bar at (0, 10), is clicked at (90, 30).
    void ClickOn(const TAtomItem *atom)
    {
        const TRect r = bar->AtomClientRect(atom);
        QTest::mouseClick(Window(), Qt::LeftButton, {},
                          QPoint((r.Left + r.Right) / 2 + bar->Left(), (r.Top + r.Bottom) / 2 + bar->Top()));
        Pump();
    }

    // Refers to a member declared after it, which works because fixed is static and is built
    // before any fixture object.
    TScopedTextMetrics metrics{fixed};
    static inline const TFixedTextMetrics fixed{10};
    TForm *form = nullptr;
    TZELActionBar *bar = nullptr;
    QList<int> clicks;
};

TEST_F(ActionBarTest, EachActionGivesItsGlyphAndLink)
{
    EXPECT_EQ(bar->Action(), atAppend);
    EXPECT_EQ(bar->Indent(), 80);
    EXPECT_EQ(bar->HorzAlign(), haLeft);
    struct Case {
        TZELActionType action;
        const char *markup;
        const char *glyph;
    };
    // The label reads Ajouter in all three because the loop changes the action and leaves the
    // description at its default.
    const Case cases[] = {
        {atAppend, "<space width=80><glyph href=1 src=#E948> <a href=1>Ajouter</a>", "glyph:e948"},
        {atModify, "<space width=80><glyph id=1 src=#E70F> <a href=1>Ajouter</a>", "glyph:e70f"},
        {atDelete, "<space width=80><glyph id=1 src=#E74D> <a href=1>Ajouter</a>", "glyph:e74d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        bar->SetAction(c.action);
        EXPECT_EQ(bar->HtmlText(), QString::fromLatin1(c.markup));
        const QStringList atoms = Atoms(bar->RichContent());
        // Stops the test before the subscripts below could run past the end of a short list.
        ASSERT_GE(atoms.size(), 3);
        EXPECT_EQ(atoms[0], QStringLiteral("space"));
        EXPECT_EQ(atoms[1], QString::fromLatin1(c.glyph));
        EXPECT_TRUE(atoms.contains(QStringLiteral("text:Ajouter")));
        // The markup identifies the glyph by href for atAppend and by id for the other two; both
        // spellings must end in the same atom ID.
        const TAtomItem *glyph = bar->RichContent().GetAllAtoms()[1];
        EXPECT_EQ(glyph->ID(), 1) << "the glyph answers to the link's id";
    }
}

TEST_F(ActionBarTest, IndentAndCustomMarkup)
{
    bar->SetIndent(0);
    // An indent of 0 leaves the space element out altogether instead of giving it a width of 0.
    EXPECT_FALSE(Atoms(bar->RichContent()).contains(QStringLiteral("space")));
    EXPECT_TRUE(bar->HtmlText().startsWith(QStringLiteral("<glyph")));

    bar->SetIndent(30);
    bar->SetAction(atCustom);
    EXPECT_EQ(Atoms(bar->RichContent()), QStringList{QStringLiteral("space")}) << "an empty content: the indent alone";

    bar->SetContent(QStringLiteral("<a href=4>Ouvrir</a>"));
    // Two changes in a row show that the new indent replaces the old one: a single space must
    // remain, with the last width.
    bar->SetIndent(40);
    bar->SetIndent(50);
    EXPECT_EQ(bar->HtmlText(), QStringLiteral("<space width=50><a href=4>Ouvrir</a>"));
    const QStringList atoms = Atoms(bar->RichContent());
    EXPECT_EQ(atoms.count(QStringLiteral("space")), 1);
    EXPECT_EQ(atoms.first(), QStringLiteral("space"));

    // The custom markup is kept while another action shows, and comes back with atCustom.
    bar->SetAction(atDelete);
    EXPECT_EQ(bar->Content(), QStringLiteral("<a href=4>Ouvrir</a>"));
    bar->SetAction(atCustom);
    EXPECT_TRUE(bar->HtmlText().endsWith(QStringLiteral("Ouvrir</a>")));
}

TEST_F(ActionBarTest, ADescriptionIsReadAsMarkup)
{
    bar->SetDescription(QStringLiteral("<b>x</b>"));
    const TAtomItem *x = nullptr;
    for (const TAtomItem *a : bar->RichContent().GetAllAtoms())
        if (a->AType() == atTEXT && a->Text() == QStringLiteral("x"))
            x = a;
    ASSERT_NE(x, nullptr);
    // If the description were taken literally, its tags would turn up in a text atom.
    EXPECT_FALSE(Atoms(bar->RichContent()).contains(QStringLiteral("text:<b>x</b>")));
    ASSERT_NE(x->Font(), nullptr);
    EXPECT_TRUE(x->Font()->Style() & 1) << "bold";
    EXPECT_EQ(x->ID(), 1) << "inside the link";
    Show();
    ClickOn(x);
    EXPECT_EQ(clicks, QList<int>{1});
}

TEST_F(ActionBarTest, TheGlyphAndTheLinkBothClickWithId1And80PixelsFromTheLeft)
{
    Show();
    const std::vector<TAtomItem *> all = bar->RichContent().GetAllAtoms();
    ASSERT_GE(all.size(), 3u);
    const TRect space = bar->AtomClientRect(all[0]);
    EXPECT_EQ(space.Width(), 80);
    EXPECT_EQ(bar->AtomClientRect(all[1]).Left, space.Right) << "the glyph right after the indent";
    for (TZELActionType action : {atAppend, atModify, atDelete}) {
        SCOPED_TRACE(int(action));
        bar->SetAction(action);
        bar->Repaint();
        Pump();
        // Read again after SetAction, because the action changes the markup and the atoms must be
        // those of the content now shown.
        const std::vector<TAtomItem *> atoms = bar->RichContent().GetAllAtoms();
        // Emptied for each action, so the expected pair of ids is the glyph's click and then the
        // link's for this action alone.
        clicks.clear();
        ClickOn(atoms[1]);
        const TAtomItem *link = nullptr;
        for (const TAtomItem *a : atoms)
            if (a->AType() == atTEXT && a->Text() == QStringLiteral("Ajouter"))
                link = a;
        ASSERT_NE(link, nullptr);
        ClickOn(link);
        EXPECT_EQ(clicks, (QList<int>{1, 1}));
    }
}

TEST_F(ActionBarTest, ADpiChangeScalesTheIndentAndTheMarkupFollowsAtTheNextBuild)
{
    bar->ChangeScale(144, 96, false);
    EXPECT_EQ(bar->Indent(), 80) << "a form's own scaling records no DPI ratio";
    bar->ChangeScale(144, 96, true);
    // 80 x 144 / 96 = 120. Had the first call, made with false, scaled the indent as well, the
    // result would be 180.
    EXPECT_EQ(bar->Indent(), 120);
    EXPECT_TRUE(bar->HtmlText().startsWith(QStringLiteral("<space width=80>"))) << "until the markup is built again";
    // The new text matters only in that setting it builds the markup again, this time with the
    // scaled indent.
    bar->SetDescription(QStringLiteral("Nouveau"));
    EXPECT_TRUE(bar->HtmlText().startsWith(QStringLiteral("<space width=120>")));
}

TEST_F(ActionBarTest, ReadFromAFormFile)
{
    // The form text names the class as a string, so the class is registered before the text is
    // read.
    RegisterZELActionBarClasses();
    auto *root = new TForm(&rtl::Application());
    ReadFormText(root, QStringLiteral("object F: TForm\n"
                                      "  object Barre: TZELActionBar\n"
                                      "    Left = 0\n"
                                      "    Top = 0\n"
                                      "    Width = 300\n"
                                      "    Height = 30\n"
                                      "    Action = atDelete\n"
                                      "    Description = 'Supprimer'\n"
                                      "    Indent = 24\n"
                                      "    RoundRadius = 40\n"
                                      "    BorderWidths.Top = 3\n"
                                      "  end\n"
                                      "end\n"));
    auto *read = dynamic_cast<TZELActionBar *>(root->FindComponent(QStringLiteral("Barre")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Action(), atDelete);
    EXPECT_EQ(read->Indent(), 24);
    // The text asks for 40 and the property gives 16: the radius is limited on the way in, also
    // when it comes from a form file.
    EXPECT_EQ(read->RoundRadius(), 16);
    // The dotted name in the text has to reach a property of the nested object, not one of the bar
    // itself.
    EXPECT_EQ(read->BorderWidths().Top(), 3);
    EXPECT_EQ(read->HtmlText(), QStringLiteral("<space width=24><glyph id=1 src=#E74D> <a href=1>Supprimer</a>"));
}

} // namespace
