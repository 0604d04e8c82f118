// The markup reader: markup read into a content is compared with the content the builder
// makes for it; bad input reads as plain text without a fault; outside texts escaped into
// markup stay text; the inputs kept from fuzzing run through the fuzz target's checks.
#include "richcontrols/Didar.Utils.RichContent.h"

#include "richcontrols/Didar.Utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace vcl;

// The fuzz target itself, so the kept inputs meet the same checks.
#include "tests/fuzz/fuzz_rich_markup.cpp"

namespace {

// The cast to unsigned makes a negative int print as eight hex digits, so -1 gives ffffffff, not
// -1.
QString Hex(int v) { return QString::number(std::uint32_t(v), 16); }

QString Chars(const QString &s)
{
    QString out;
    for (QChar c : s)
        out += c.unicode() < 32 || c.unicode() > 126 ? QStringLiteral("\\u%1").arg(Hex(c.unicode())) : QString(c);
    return out;
}

// Everything the reader can set, one atom a line, nested contents indented.
void Describe(const TRichContent &c, QString &out, const QString &indent)
{
    out += indent + QStringLiteral("content align=%1 valign=%2 back=%3\n")
                        .arg(int(c.HorzAlign()))
                        .arg(int(c.VertAlign()))
                        .arg(Hex(c.BackColor()));
    for (const auto &a : c) {
        QString line = QStringLiteral("%1type=%2 id=%3 flags=%4 color=%5 text=\"%6\" hint=\"%7\" lim=%8,%9,%10,%11 "
                                      "client=%12,%13")
                           .arg(indent)
                           .arg(int(a->AType()))
                           .arg(a->ID())
                           .arg(Hex(a->Flags().Bits()))
                           .arg(Hex(a->Color()))
                           .arg(Chars(a->Text()), Chars(a->Hint()))
                           .arg(a->MinWidth())
                           .arg(a->MaxWidth())
                           .arg(a->MinHeight())
                           .arg(a->MaxHeight())
                           .arg(a->clientWidth)
                           .arg(a->clientHeight);
        // The casts are tried one after another, not as else branches, so an atom whose class
        // derives from several of these types adds the fields of each. A field missing from these
        // lines can't make a comparison fail: when the reader learns to set a new one, print it
        // here too.
        if (auto *g = dynamic_cast<const TAtomGlyphItem *>(a.get()))
            line += QStringLiteral(" image=\"%1\" gc=%2 gbc=%3").arg(Chars(g->Image), Hex(g->GlyphColor), Hex(g->GlyphBackColor));
        if (auto *l = dynamic_cast<const TAtomLabel *>(a.get()))
            line += QStringLiteral(" align=%1 radius=%2 back=%3").arg(int(l->Align)).arg(l->Radius).arg(Hex(l->BackColor));
        if (auto *e = dynamic_cast<const TAtomEdit *>(a.get()))
            line += QStringLiteral(" dt=%1 h=%2 v=%3 back=%4 border=%5 ph=\"%6\" max=%7 combo=%8 radius=%9 wbg=%10")
                        .arg(int(e->DataType))
                        .arg(int(e->HorzAlign))
                        .arg(int(e->VertAlign))
                        .arg(Hex(e->BackColor), Hex(e->BorderColor), e->PlaceHolder)
                        .arg(e->MaxLength)
                        .arg(int(e->DropDownStyle))
                        .arg(e->Radius)
                        .arg(Hex(e->WinBtnGlyph.unicode()));
        if (auto *b = dynamic_cast<const TAtomButton *>(a.get()))
            line += QStringLiteral(" group=%1 radius=%2").arg(b->Group()).arg(b->Radius);
        if (auto *g = dynamic_cast<const TAtomGlyph *>(a.get()))
            line += QStringLiteral(" set=%1 size=%2 c2=%3").arg(int(g->GlyphSet())).arg(g->Size()).arg(Hex(g->Color2()));
        out += line + u'\n';
        // A paragraph holds a content of its own, so it is described by recursion, two spaces
        // deeper. Its inner atoms follow directly below the paragraph's line, which keeps a
        // wrongly nested atom apart from one at the outer level.
        if (auto *p = dynamic_cast<const TAtomParagraph *>(a.get()))
            Describe(p->Content(), out, indent + QStringLiteral("  "));
    }
}

QString Describe(const TRichContent &c)
{
    QString out;
    Describe(c, out, QString());
    return out;
}

// Reads into a fresh content, so nothing from an earlier case, such as an open font, carries over.
QString Read(const QString &markup)
{
    TRichContent c;
    c.Html(markup);
    return Describe(c);
}

// The counterpart of Read: the builder calls also start from a fresh content and go through the
// same Describe, so two equal strings mean equal atoms, as far as Describe prints them.
QString Built(const std::function<void(TRichContent &)> &build)
{
    TRichContent c;
    build(c);
    return Describe(c);
}

// The cast is unchecked, so the current atom must be an edit; call this right after c.Edit, before
// another atom is added.
TAtomEdit &LastEdit(TRichContent &c) { return static_cast<TAtomEdit &>(*c.Current()); }

// The screen metrics are shared by the whole process and one test below changes them. Resetting
// them before and after each test keeps pixel sizes independent of the order in which tests run,
// also for the plain TEST cases that don't use this fixture.
class MarkupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDpiMetrics(); }
    void TearDown() override { ResetDpiMetrics(); }
};

} // namespace

TEST_F(MarkupTest, ReadsAsTheBuilderBuilds)
{
    using B = TRichContent &;
    // The number and order of atoms count as well as the texts. Opening and closing a font is an
    // atom each, so "Hello <b>world</b>!" makes five: text, font, text, font end, text. Pairs of
    // cases show what quoting does to a value: pic.png unquoted reads as pic, quoted it stays
    // whole. A line end in the markup splits the text but adds no break atom; that takes a br tag.
    const struct {
        const char *markup;
        std::function<void(TRichContent &)> build;
    } cases[] = {
        {"Hello <b>world</b>!",
         [](B c) { c.Text("Hello ").Font(fsBold).Text("world")._Font().Text("!"); }},
        {"<b><i>x</i></b>", [](B c) { c.Font(fsBold).Font(fsItalic).Text("x")._Font()._Font(); }},
        {"a<<b", [](B c) { c.Text("a<b"); }},
        {"a < b", [](B c) { c.Text("a < b"); }},
        {"<foo x=1>bar", [](B c) { c.Text("<foo x=1>").Text("bar"); }},
        {"a\r\nb", [](B c) { c.Text("a").Text("b"); }},
        {"<br><br/>", [](B c) { c.AddBR(); c.AddBR(); }},
        {"<a href=12>link</a> text", [](B c) { c.HRef(12).ALink(12, {}).Text("link")._Font().Text(" text"); }},
        {"<edit id=submit>", [](B c) { c.Edit(999, QString()); }},
        {"<edit id=SUBMIT text=x>", [](B c) { c.Edit(999, "x"); }},
        {"<edit datatype=date>", [](B c) { c.Edit(0, QString()).ADataType(dtDate).AText("  /  /    "); }},
        {"<edit text='01/02/2003' type=date>", [](B c) { c.Edit(0, "01/02/2003").ADataType(dtDate); }},
        // Unquoted, the date is a number (its text empty) and the slash ends the attributes.
        {"<edit text=01/02/2003 type=date>", [](B c) { c.Edit(0, QString()); }},
        {"<edit type=nosuch>", [](B c) { c.Edit(0, QString()); }},
        {"<glyph src=59000 glyphset=2>", [](B c) { c.Glyph(QChar(59000)); }},
        {"<glyph src=59000 glyphset='2'>", [](B c) { c.Glyph(QChar(59000)).AGlyphSet(gsSymbol); }},
        {"<glyph src=59000 glyphset=emoji>", [](B c) { c.Glyph(QChar(59000)).AGlyphSet(gsEmoji); }},
        {"<glyph src='59000:red,59001:#C0C0C0' size=14 backcolor=blue>",
         [](B c) { c.Glyph(QChar(59000), QChar(59001), clRed, clBlue).ASize(14); }},
        {"<label foo=1 text=x>", [](B c) { c.AddLabel(); }},
        {"<label foo text=x>", [](B c) { c.AddLabel().SetText("x"); }},
        {"<label width=10p>", [](B c) { c.AddLabel(); c.AWidth(10); }},
        {"<img src=pic.png>", [](B c) { c.AddImage().SetSrc("pic"); }},
        {"<img src='pic.png'>", [](B c) { c.AddImage().SetSrc("pic.png"); }},
        {"<img src=3>", [](B c) { c.AddImage().SetSrc("#3"); }},
        {"<pic src=store hint='h' title=t2>", [](B c) { c.AddPicture().SetSrc("store"); c.AHint("t2"); }},
        {"<p align=center>x</p>y",
         [](B c) {
             // P() returns the content inside the new paragraph, so the alignment goes there and
             // not to c. _P() leads back to the outer content, which puts "y" beside the paragraph
             // rather than in it.
             TRichContent &p = c.P();
             p.SetHorzAlign(haCenter);
             p.Text("x")._P().Text("y");
         }},
        {"<label glyph='59000:red,59001:#C0C0C0' align=right backcolor=#FF radius=3>",
         [](B c) {
             TAtomLabel &l = c.AddLabel();
             // In the glyph value the part before the comma gives the front character and its
             // colour, the part after it the back character and its colour.
             l.SetGlyph(QChar(59000));
             l.GlyphColor = clRed;
             l.SetGlyphBack(QChar(59001));
             l.GlyphBackColor = TColor(0xC0C0C0);
             c.AAlign(haRight);
             l.BackColor = TColor(0xFF);
             l.Radius = 3;
             // Describe prints the flag bits, so the rounded flag that the reader leaves on this
             // label has to be set here by hand; without it the two sides would differ.
             l.SetFlag(afRounded, true);
         }},
        {"<label glyph=59000 rounded=0>", [](B c) { c.AddLabel().SetGlyph(QChar(59000)); }},
        {"<font face='Carlito' size=12 style='bold; Italic,strike,u' color=red>t</font>",
         [](B c) { c.Font("Carlito", 12, fsBold | fsItalic | fsUnderline).Text("t")._Font(); c.getAtoms(0).SetColor(clRed); }},
        {"<button id=4 group=2 radius=3 glyph=59000>",
         [](B c) {
             TAtomButton &b = c.AddButton();
             b.SetID(4);
             b.SetGroup(2);
             b.Radius = 3;
             b.SetGlyph(QChar(59000)); // padded, unlike AGlyph's two characters
         }},
        {"<check checked=1 text=c><gauge value=150><space width=8><data id=3 text=d>",
         [](B c) { c.Check(0, true, "c").Gauge(100); c.AddAtom(atSPACE).SetWidth(8); c.Data(3, "d"); }},
        {"<edit combo=list winbtn=59000 maxlength=5 placeholder='p' bordercolor=#0000FF backcolor=clRed "
         "align=right valign=top radius=9>",
         [](B c) {
             c.Edit(0, QString()).AWinBtn(true).AWinBtnGlyph(QChar(59000)).AMaxLength(5).APlaceHolder("p")
                 .ABorderColor(clRed).AAlign(haRight).AVertAlign(vaTop).ARadius(9);
             // The style is set on the atom itself. combo=list selects the plain list, while
             // another word, as in the combo=other case below, gives dsDropDown.
             LastEdit(c).DropDownStyle = dsDropDownList;
             LastEdit(c).BackColor = TColor(0); // "clRed" gets "cl" put in front: an unknown name
         }},
        {"<edit winbtn=1 combo=other>", [](B c) { c.Edit(0, QString()).AWinBtn(true); LastEdit(c).DropDownStyle = dsDropDown; }},
        {"<left><center><right>x", [](B c) { c.Left().Center().Right().Text("x"); }},
        {"<paragraph><align><endfont><cell><text><drawing>x", [](B c) { c.Text("x"); }},
        {"<label enabled=0 border=1 outline=1 color=255 minwidth=5 maxwidth=9 minheight=2 maxheight=4 hint=\"it\"\"s\">",
         [](B c) {
             // AddLabel returns the label, not the content, so the chain starts anew from c, whose
             // A calls act on the atom just added. In the markup a doubled quote inside a quoted
             // value stands for one, hence the hint it"s.
             c.AddLabel();
             c.AEnabled(false).ABorder(coRectangle).AOutline(coRectangle).AColor(clRed).AMinWidth(5).AMaxWidth(9)
                 .AMinHeight(2).AMaxHeight(4).AHint("it\"s");
         }},
        // A known attribute without "=" runs to the next "=": the i tag goes with it.
        {"<b face>x<i size=3>y", [](B c) { c.Font(fsBold).Text("y"); }},
        {"// note\r\n<b>// inside\nx</b>", [](B c) { c.Font(fsBold).Text("x")._Font(); }},
        {"http://host/x", [](B c) { c.Text("http://host/x"); }},
    };
    for (const auto &k : cases)
        EXPECT_EQ(Read(QString::fromUtf8(k.markup)).toStdString(), Built(k.build).toStdString()) << k.markup;
}

TEST_F(MarkupTest, FontsAndLinksInEffect)
{
    TRichContent c;
    c.Html(QStringLiteral("<b><i>x</i></b>"));
    // Font tags take up indexes too: 0 is the b tag, 1 the i tag, 2 the "x".
    EXPECT_EQ(c.getAtoms(2).Font()->Style(), int(fsItalic)) << "the i tag replaces the copied bold";
    // SetHtmlText replaces what was read before, so the indexes start from 0 again: 0 opens the
    // link, 1 is its text, 2 closes it and 3 is the text after it.
    c.SetHtmlText(QStringLiteral("<a href=12>link</a> text"));
    EXPECT_EQ(c.getAtoms(1).ID(), 12);
    EXPECT_TRUE(c.getAtoms(1).IsALink());
    EXPECT_EQ(c.getAtoms(3).ID(), 0);
    EXPECT_FALSE(c.getAtoms(3).IsALink());
    EXPECT_TRUE(c.Loaded());
    // Compares addresses: once each tag is closed, the content must be back at its own root font,
    // not at an equal copy.
    EXPECT_EQ(c.CurFont(), &c.RootFont());

    c.SetHtmlText(QStringLiteral("<p align=center valign=bottom backcolor=#0000FF>x</p>y"));
    // The whole paragraph is one atom of the outer content, so it sits at 0 and "y" at 1. Its
    // attributes belong to the inner content.
    auto &para = static_cast<TAtomParagraph &>(c.getAtoms(0));
    EXPECT_EQ(para.Content().HorzAlign(), haCenter);
    EXPECT_EQ(para.Content().VertAlign(), vaBottom);
    EXPECT_EQ(para.Content().BackColor(), clRed);
    EXPECT_EQ(para.Content().Parent(), &c);
    EXPECT_EQ(c.getAtoms(1).Text(), QStringLiteral("y"));

    // A body tag sets the content itself and adds no atom, so "x" is the single one. The unknown
    // foo is passed over without spoiling the attributes before it.
    c.SetHtmlText(QStringLiteral("<body align=right valign=center backcolor=red foo=1>x"));
    EXPECT_EQ(c.HorzAlign(), haRight);
    EXPECT_EQ(c.VertAlign(), vaCenter);
    EXPECT_EQ(c.BackColor(), clRed);
    EXPECT_EQ(c.AtomCount(), 1);
}

TEST_F(MarkupTest, BothReadingsOfHashColours)
{
    // Red is the low byte of a TColor, so #0000FF, which is 255, is clRed, and #FF0000 is clBlue.
    // Names are written without their cl prefix, and an unknown one gives 0.
    const struct {
        const char *markup;
        TColor expected;
    } cases[] = {
        {"<label color=#0000FF>", clRed},       // a number as written: low byte red
        {"<label color='#0000FF'>", clRed},     // TextToColor of the text: the same reading
        {"<label color=#FF0000>", clBlue},
        {"<label color=red>", clRed},
        {"<label color=255>", clRed},
        {"<label color=btnface>", clBtnFace},
        {"<label color='oops'>", TColor(0)},
    };
    for (const auto &k : cases) {
        TRichContent c;
        c.Html(QString::fromUtf8(k.markup));
        EXPECT_EQ(c.getAtoms(0).Color(), k.expected) << k.markup;
    }
    // The web reading of the metric unit's StringToColorDef puts red first.
    EXPECT_EQ(StringToColorDef(QStringLiteral("#0000FF"), clNone), clBlue);
}

TEST_F(MarkupTest, PixelSuffixScalesToTheScreen)
{
    // 144 against 96 is a factor of 1.5, so 10p becomes 15 and 3P becomes 4.5 before rounding. The
    // suffix counts in either case.
    UpdateDpiMetrics(144, 96, true);
    TRichContent c;
    c.Html(QStringLiteral("<label width=10p height=3P><label maxwidth=10>"));
    EXPECT_EQ(c.getAtoms(0).Width(), 15);
    EXPECT_EQ(c.getAtoms(0).Height(), 4) << "4.5 rounds to even";
    EXPECT_EQ(c.getAtoms(1).MaxWidth(), 10) << "no p, no scaling";
}

TEST_F(MarkupTest, BadInputBecomesText)
{
    const struct {
        QString markup;
        const char *text; // ToText with "|"
        // The count goes down into paragraphs but leaves out the paragraph atoms themselves:
        // "<p><p><p>x" gives 1. Font atoms do count though they have no text, so
        // "<b><i>x</b></i>y" gives 6, four font atoms and two texts.
        int atoms;        // every atom, paragraphs' included
    } cases[] = {
        {QString(), "", 0},
        {"<", "<", 1},
        {"a<", "a<", 1},
        {"<b", "", 1},
        {"</", "", 0},
        {"</>x", "x", 1},
        {"</nosuch>x", "x", 1},
        {"<1>", "<1>", 1},
        {"<unknown>", "<unknown>", 1},
        {"<foo", "<foo", 1},
        {"<foo x='>'", "<foo x='>|'", 2},
        {"<p><p><p>x", "x", 1},
        {"</p></p>x", "x", 1},
        {"<b><i>x</b></i>y", "x|y", 6},
        {"<label text='unterminated", "unterminated", 1},
        {"<label text=", "", 1},
        {"<edit maxlength=abc>", "", 1},
        {"<img src=>", "", 1},
        {QString::fromUtf8("a\x01\x02" "b\tc"), "a|b|c", 3},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "a|b", 2},
        {"<glyph src='59000:'>", "", 1},
        {"<glyph src='abc'>", "", 1},
        {"<label glyph='59000:nosuch;'>", "", 1},
        {"<<<", "<<", 1},
        {"<label id=>", "", 1},
        {"<edit datatype>", "", 1},
        {"<button text='a''b'>", "a'b", 1},
    };
    for (const auto &k : cases) {
        TRichContent c;
        c.Html(k.markup);
        EXPECT_EQ(c.ToText(QStringLiteral("|")), QString::fromUtf8(k.text)) << k.markup.toStdString();
        EXPECT_EQ(int(c.GetAllAtoms().size()), k.atoms) << k.markup.toStdString();
        // ToText yields nothing for a glyph, so its text is checked here: it must hold two
        // characters even when src names none, as in 'abc'.
        for (TAtomItem *a : c.GetAllAtoms())
            if (a->AType() == atGLYPH) {
                EXPECT_EQ(a->Text().size(), 2);
            }
    }
    // "<" before a letter beyond ASCII is no tag: the text is kept (the scanner may cut the
    // run in two there).
    TRichContent u;
    u.Html(QStringLiteral("<é>"));
    // Joined without a separator, so the result is the same whether the run was cut or not.
    EXPECT_EQ(u.ToText(QString()), QStringLiteral("<é>"));
    for (const auto &a : u)
        EXPECT_EQ(a->AType(), atTEXT);

    TRichContent g;
    // The first src has a colon but no colour after it: the character is kept and the colour stays
    // at its default. The second shows that a semicolon parts front and back as a comma does.
    g.Html(QStringLiteral("<glyph src='59000:'><glyph src='59000:blue;59001'>"));
    EXPECT_EQ(static_cast<TAtomGlyph &>(g.getAtoms(0)).Src(), QChar(59000)) << "what fits before the fault is kept";
    EXPECT_EQ(g.getAtoms(0).Color(), clDefault);
    EXPECT_EQ(static_cast<TAtomGlyph &>(g.getAtoms(1)).Back(), QChar(59001));
    EXPECT_EQ(g.getAtoms(1).Color(), clBlue);
}

// Functions such as Describe go one call deeper for each nested paragraph, so the reader has to
// limit the depth whatever the input. Tags beyond the limit open nothing and leave no text; what
// follows them lands in the innermost paragraph.
TEST_F(MarkupTest, DeepParagraphsStopNesting)
{
    QString markup;
    for (int i = 0; i < 100000; ++i)
        markup += QStringLiteral("<p>");
    markup += QStringLiteral("x");
    TRichContent c;
    c.Html(markup);
    int depth = 0;
    const TRichContent *at = &c;
    // Walks down with a loop, not by recursion, so a missing limit would show as a wrong depth
    // here instead of using up the stack in this test.
    while (at->AtomCount() > 0 && at->First()->AType() == atPARAGRAPH) {
        at = &static_cast<TAtomParagraph *>(at->First())->Content();
        ++depth;
    }
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(at->ToText(QString()), QStringLiteral("x"));
    EXPECT_EQ(c.ToString(), QStringLiteral("x"));
}

TEST_F(MarkupTest, LargeMixedInputReadsInOnePass)
{
    const QString piece = QStringLiteral("<b>bold</b> and <a href=3>link</a><br><label text=l><edit id=4 text=e>a<<b\r\n");
    QString markup;
    // The shift binds tighter than the comparison, so this runs until the markup has at least
    // 1048576 characters. Whole pieces are appended, which makes the division below exact.
    while (markup.size() < 1 << 20)
        markup += piece;
    const int pieces = int(markup.size() / piece.size());
    TRichContent c;
    c.Html(markup);
    // Eleven atoms a piece: font, "bold", font end, " and ", link start, "link", link end, break,
    // label, edit and "a<b". The line end adds none, but keeps that last text apart from the next
    // piece.
    EXPECT_EQ(c.AtomCount(), pieces * 11);
    EXPECT_EQ(c.InputCount(), pieces);
    EXPECT_EQ(c.CurFont(), &c.RootFont());
}

// Escaping doubles each "<" and leaves ">" as it is. The reader takes a pair as one "<", so "a<<b"
// goes out as "a<<<<b" and reads back as it was.
TEST(MarkupEscape, OutsideTextsStayText)
{
    EXPECT_EQ(HtmlEscape(QStringLiteral("<button id=submit>")), QStringLiteral("<<button id=submit>"));
    EXPECT_EQ(HtmlEscape(QStringLiteral("a<<b")), QStringLiteral("a<<<<b"));
    EXPECT_EQ(HtmlEscape(QStringLiteral("plain")), QStringLiteral("plain"));

    const QString hostile[] = {
        QStringLiteral("<button id=submit>"),
        QStringLiteral("<a href=9>x</a>"),
        QStringLiteral("<edit>"),
        QStringLiteral("</p></p><p>"),
        QStringLiteral("<<b>"),
        QStringLiteral("x</b>y"),
    };
    for (const QString &name : hostile) {
        TRichContent safe;
        // The tags of the format itself stay live, while the texts put in for %s and %d are
        // escaped first. A </b> inside a name therefore can't close the bold around it.
        safe.Html(QStringLiteral("Client : <b>%s</b> (%d)"), {name, QStringLiteral("3")});
        // The five are "Client : ", font, name, font end and " (3)". A name that opened a tag or
        // split would change the count; the test stops here then, since the lines below index up
        // to 4.
        ASSERT_EQ(safe.AtomCount(), 5) << name.toStdString();
        EXPECT_EQ(safe.getAtoms(2).AType(), atTEXT);
        EXPECT_EQ(safe.getAtoms(2).Text(), name) << "the name comes back as itself";
        EXPECT_EQ(safe.getAtoms(4).Text(), QStringLiteral(" (3)"));
        TAtomEdit *edit = nullptr;
        // 999 is the ID that id=submit reads as, so no edit may be found under it.
        EXPECT_FALSE(safe.FindEditAtom(edit, 999));
        EXPECT_EQ(safe.LinkCount(), 0);
    }
    // Unescaped, the first name would have been a live button with ID 999.
    TRichContent raw;
    raw.Html(QStringLiteral("Client : ") + hostile[0]);
    EXPECT_EQ(raw.Last()->AType(), atBUTTON);
    EXPECT_EQ(raw.Last()->ID(), 999);

    TRichContent pct;
    // %% gives one percent sign, while the unknown %x and the lone % at the end stay as written.
    // No "|" shows up in the result, so the filled-in "<i>" has stayed part of one text.
    pct.Html(QStringLiteral("100%% %s %x %"), {QStringLiteral("<i>")});
    EXPECT_EQ(pct.ToText(QStringLiteral("|")), QStringLiteral("100% <i> %x %"));
}

TEST(MarkupFuzzInputs, KeptInputsPassTheFuzzChecks)
{
    const QDir corpus(QStringLiteral(ZEL_FIXTURES "/../fuzz/corpus/rich_markup"));
    const QStringList files = corpus.entryList(QDir::Files);
    // A missing or misplaced folder gives an empty list, and the loop would then pass without
    // having run anything.
    ASSERT_GE(files.size(), 20);
    for (const QString &name : files) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // The target gets a bare pointer and a length, so the array has to live until the call
        // returns.
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        // The fuzz target aborts on a broken check; a fault shows under ASan.
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    }
}
