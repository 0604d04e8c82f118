// Layout of rich content with fixed-advance metrics (exact boxes), painting checked by
// sampled pixel classes, hit tests after Format, and the clicks and changes of atoms.
#include "richcontrols/Didar.Utils.RichContent.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/TextMetrics.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vcl;
using richtest::Count;
using richtest::Surface;

namespace {

// Expected widths are character counts times this value, so "abcd" is 20 wide. Many cases spell
// the product out as a plain number, so changing the advance means changing those numbers too.
constexpr int kAdvance = 5;

bool Blue(QRgb c) { return richtest::Bluish(c); }
bool Red(QRgb c) { return richtest::Reddish(c); }
bool Green(QRgb c) { return richtest::Greenish(c); }
bool Yellow(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80; }
// Counts anything clearly darker than mid-grey, whatever its hue. Tests that need black text alone
// use a stricter grey limit of 60 instead.
bool Ink(QRgb c) { return qGray(c) < 160; }
// Compares channel by channel and ignores alpha. With the default tolerance, a red of 200 matches
// 194 to 206; callers widen it where antialiasing or blending shifts the colour.
bool Near(QRgb c, QRgb want, int tol = 6)
{
    return std::abs(qRed(c) - qRed(want)) <= tol && std::abs(qGreen(c) - qGreen(want)) <= tol &&
           std::abs(qBlue(c) - qBlue(want)) <= tol;
}
QRect Q(const TRect &r) { return r.toQRect(); }

// Paints into a white surface with a 9-point font whose characters all advance 5 pixels.
class RichPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDpiMetrics();
        InitialiserGDIPBitmap();
        Make(300, 80);
    }
    void TearDown() override { FinaliserGDIPBitmap(); }
    // Starts a fresh surface with the default font, so pixels counted afterwards cannot come from
    // an earlier paint. Tests that paint several cases call it once per case.
    void Make(int w, int h)
    {
        // The canvas holds a pointer to the surface's dc, so it has to go before the surface it
        // draws on is replaced.
        canvas.reset();
        surface = std::make_unique<Surface>(w, h);
        canvas = std::make_unique<TCanvas>(&surface->dc);
        canvas->Font().SetName(QStringLiteral("DejaVu Sans"));
        canvas->Font().SetSize(9);
        canvas->Font().SetColor(clBlack);
    }
    // Height of one text row in the current font. Expected heights are built from it rather than
    // from a number, because only the advance is fixed by the test.
    int Cell() { return canvas->TextHeight(QStringLiteral("H")); }
    // Paints with no handlers attached. The states concern the atom named by atomID, and with the
    // defaults no atom is singled out.
    void PaintAll(TRichContent &c, const TRect &rc, std::uint16_t atomID = 0, TAtomPaintStates states = {},
                  const QString &highlight = {}, const TSVGIconImageCollection *images = nullptr)
    {
        c.Paint(*canvas, rc, images, highlight, nullptr, nullptr, atomID, states);
    }
    const QImage &Img() const { return surface->image; }
    static TRect Box(const TAtomItem &a) { return a.BoundsRect(); }

    // Declaration order matters in these four members: the scope refers to the fake metrics, and
    // the canvas to the surface. Destruction runs in reverse, so each user is gone before the
    // thing it uses.
    TFixedTextMetrics fake{kAdvance};
    TScopedTextMetrics scoped{fake};
    std::unique_ptr<Surface> surface;
    std::unique_ptr<TCanvas> canvas;
};

// The atom editor at work on one edit of a content, in a small host window.
class EditorSession {
public:
    // The content must already be laid out, because the edit's box is handed to the editor as it
    // stands. Tests therefore paint once before they open a session. The editor keeps its state in
    // static members, so only one session can be open at a time.
    EditorSession(TRichContent &content, TAtomEdit &edit)
    {
        // Clears static state that an earlier test may have left, before this session builds its
        // window.
        TAtomEditor::ResetState();
        fForm = new TForm();
        fForm->SetBorderStyle(bsNone);
        fForm->SetBounds(50, 50, 300, 80);
        auto *host = new TCustomControl(fForm);
        host->SetBounds(0, 0, 300, 80);
        host->SetParent(fForm);
        fForm->Show();
        QCoreApplication::processEvents();
        TAtomEditor::Init(host, &content, &edit, host->ClientRect(), edit.BoundsRect(), edit.Text(), 0);
    }
    ~EditorSession()
    {
        // The editor is ended while its host window still exists; the form is deleted only
        // afterwards, and the last reset keeps the static state from reaching the next test.
        TAtomEditor::Done(false, false);
        delete fForm;
        TAtomEditor::ResetState();
    }

private:
    TForm *fForm = nullptr;
};

} // namespace

TEST_F(RichPaint, BodySizesOfRowsAndLineBreaks)
{
    const int h = Cell();
    struct Case {
        const char *what;
        std::function<void(TRichContent &)> build;
        TSize size;
    };
    // Sizes are those of the body alone, without the content margins. The middle-row case has rows
    // of 10, 0 and 15 pixels, so the width is the largest, 15, while the empty row still adds a
    // full h. A button of "ok" is 2 * 5 + 12 + 12 = 34 wide and h + 6 + 6 high. The check adds up
    // a 20-pixel glyph, a gap of 4, 15 for the caption and 4 more, which is 43.
    const Case cases[] = {
        {"empty", [](TRichContent &) {}, {0, 0}},
        {"one text", [](TRichContent &c) { c.Text(QStringLiteral("abcd")); }, {20, h}},
        {"empty middle row counts as H",
         [](TRichContent &c) { c.Text(QStringLiteral("ab")).BR().BR().Text(QStringLiteral("abc")); }, {15, 3 * h}},
        {"a trailing break adds nothing", [](TRichContent &c) { c.Text(QStringLiteral("ab")).BR(); }, {10, h}},
        {"single line stops at the first break",
         [](TRichContent &c) {
             c.SetSingleLine(true);
             c.Text(QStringLiteral("a")).BR().Text(QStringLiteral("bbbbbb"));
         },
         {5, h}},
        {"label has a one-pixel margin", [](TRichContent &c) { c.AddLabel().SetText(QStringLiteral("abc")); },
         {15 + 2, h + 2}},
        {"button padding 12, 6, 12", [](TRichContent &c) { c.Button(1, QStringLiteral("ok")); }, {10 + 24, h + 12}},
        {"check with caption", [](TRichContent &c) { c.Check(1, true, QStringLiteral("abc")); },
         {20 + 4 + 15 + 4, 20 + 4}},
        {"image without size", [](TRichContent &c) { c.Image(QStringLiteral("x")); }, {20 + 8, 20 + 8}},
        {"space", [](TRichContent &c) { c.Text(QStringLiteral("a")).SPC(7); }, {12, h}},
    };
    for (const Case &k : cases) {
        // A new content per case, so no atoms or cached size carry over from the one before.
        TRichContent c;
        k.build(c);
        EXPECT_EQ(c.CalcSize(*canvas, Rect(0, 0, 300, 80), nullptr), k.size) << k.what;
        EXPECT_TRUE(c.States().Has(csFormatted)) << k.what;
    }
}

TEST_F(RichPaint, TooSmallRectangleKeepsThePreviousBodySize)
{
    TRichContent c;
    c.Text(QStringLiteral("abcd"));
    const TSize first = c.CalcSize(*canvas, Rect(0, 0, 300, 80), nullptr);
    c.Text(QStringLiteral("more text"));
    // A width of twice the margin leaves no room for a body, so no new layout is made and the
    // stored 20-pixel size comes back, although the added text would have made it wider.
    EXPECT_EQ(c.CalcSize(*canvas, Rect(0, 0, 2 * ContentMarginX, 80), nullptr), first);
    PaintAll(c, Rect(10, 10, 10 + 2 * ContentMarginX, 60));
    EXPECT_EQ(Count(Img(), Ink), 0) << "nothing drawn";
}

TEST_F(RichPaint, StretchingAtomsShareTheFreeWidth)
{
    TRichContent c;
    c.AddLabel().SetText(QStringLiteral("x"));
    c.AWidth(38); // a box of 40 with its margins
    // A width of -1 marks an edit as stretching. Of the 204 pixels the label takes 40, and the two
    // edits split 160 of the rest evenly, 80 each.
    c.Edit(1, QStringLiteral("a")).AWidth(-1).Edit(2, QStringLiteral("b")).AWidth(-1);
    c.CalcSize(*canvas, Rect(0, 0, 204, 60), nullptr);
    EXPECT_EQ(c.getAtoms(0).fWidth, 40);
    EXPECT_EQ(c.getAtoms(1).fWidth, 80);
    EXPECT_EQ(c.getAtoms(2).fWidth, 80);
    const TAtomItem &e = c.getAtoms(1);
    // The text area is what remains of the 80-pixel box after its own left offset and the right
    // padding, so it has to be recomputed when the box stretches.
    EXPECT_EQ(e.clientWidth, 80 - e.clientX - static_cast<const TAtomEdit &>(e).Padding.Right);
}

TEST_F(RichPaint, LimitsClampTheClientWidth)
{
    // Sixteen characters at 5 pixels give a natural width of 80, which lies between the two limits
    // tried below.
    const QString eighty = QString(16, u'm');
    // A zero in the table means that limit is not set at all. A maximum of 50 cuts 80 down to 50,
    // a minimum of 100 raises it to 100, and without limits 80 stays.
    for (auto [min, max, want] : {std::tuple{0, 50, 50}, {100, 0, 100}, {0, 0, 80}}) {
        TRichContent c;
        c.AddLabel().SetText(eighty);
        if (min)
            c.AMinWidth(min);
        if (max)
            c.AMaxWidth(max);
        c.CalcSize(*canvas, Rect(0, 0, 300, 60), nullptr);
        EXPECT_EQ(c.getAtoms(0).clientWidth, want) << min << ' ' << max;
    }
}

TEST_F(RichPaint, SectionsOnEveryRow)
{
    const int W = 200, MX = ContentMarginX;
    TRichContent c;
    c.SetVertAlign(vaTop);
    // The section calls add atoms of their own, as the row changes below do. The texts therefore
    // sit at indexes 0, 2, 4, 6 and 9, and inserting a call here shifts the indexes used in the
    // checks.
    c.Text(QStringLiteral("ab")).Center().Text(QStringLiteral("cd")).Right().Text(QStringLiteral("efg"));
    c.BR().Text(QStringLiteral("ij")); // still the right section
    c.BR().Left().Text(QStringLiteral("h"));
    PaintAll(c, Rect(0, 0, W, 60));
    // Right sections end MX before the right edge, on both rows.
    const TAtomItem &efg = c.getAtoms(4);
    const TAtomItem &ij = c.getAtoms(6);
    EXPECT_EQ(efg.fLeft + efg.fWidth, W - MX);
    EXPECT_EQ(ij.fLeft + ij.fWidth, W - MX);
    // The centre section sits midway between the left section's end and the right start.
    const TAtomItem &cd = c.getAtoms(2);
    // Measured from inside the left margin: the usable width is W - 2 * MX, and the right
    // section's text "efg" takes the last 15 pixels of it.
    const int rightStart = W - 15 - 2 * MX;
    // The left text ends at 10, so the midpoint of the gap is (10 + rightStart) / 2. Half of the
    // 10-pixel "cd" is taken off to centre it, and MX turns the result back into a content
    // coordinate.
    EXPECT_EQ(cd.fLeft, MX + (10 + rightStart) / 2 - 10 / 2);
    EXPECT_EQ(c.getAtoms(0).fLeft, MX);
    EXPECT_EQ(ij.fTop, Cell()) << "second row starts below the first";
    EXPECT_EQ(c.getAtoms(9).fLeft, MX) << "Left goes back to the left section";
    EXPECT_EQ(c.getAtoms(9).fTop, 2 * Cell());
}

TEST_F(RichPaint, BodyIsPlacedByTheContentAlignments)
{
    const int W = 200, H = 60, MX = ContentMarginX, MY = ContentMarginY, h = Cell();
    struct Case {
        TContentHorzAlign ha;
        TContentVertAlign va;
        int left, top;
    };
    // The body is 20 wide and h high. Centred in 200 pixels it starts at (200 - 20) / 2 = 90,
    // while the margins only enter at the edge alignments.
    for (const Case &k : {Case{haLeft, vaTop, MX, MY}, Case{haCenter, vaCenter, (W - 20) / 2, (H - h) / 2},
                          Case{haRight, vaBottom, W - 20 - MX, H - h - MY}}) {
        TRichContent c;
        c.SetHorzAlign(k.ha);
        c.SetVertAlign(k.va);
        c.Text(QStringLiteral("abcd"));
        // The rectangle is deliberately not at the origin: atom boxes stay relative to it, and
        // only the content's location takes up the (30, 5).
        PaintAll(c, Rect(30, 5, 30 + W, 5 + H));
        EXPECT_EQ(c.getAtoms(0).fLeft, k.left) << int(k.ha);
        EXPECT_EQ(c.getAtoms(0).fTop, k.top) << int(k.va);
        EXPECT_EQ(c.Location(), (TPoint{30, 5}));
    }
}

TEST_F(RichPaint, WiderBodyIsClippedAndStartsAtTheLeft)
{
    TRichContent c;
    c.SetHorzAlign(haCenter);
    c.AddLabel().SetText(QStringLiteral("x"));
    // The label is far wider than the 50-pixel rectangle, so plain centring would give a negative
    // left edge. The layout has to pin it to 0, which keeps the start of the content visible.
    c.AWidth(120).ABorder(coRectangle);
    c.Last()->SetBorder(true);
    const TRect rc = Rect(50, 10, 100, 50);
    PaintAll(c, rc);
    EXPECT_EQ(c.getAtoms(0).fLeft, 0);
    EXPECT_GT(Count(Img(), Ink, Q(rc)), 0);
    EXPECT_EQ(Count(Img(), Ink, QRect(100, 0, 200, 80)), 0) << "nothing right of the rectangle";
    EXPECT_EQ(Count(Img(), Ink, QRect(0, 0, 49, 80)), 0) << "nothing left of it";
}

TEST_F(RichPaint, SingleLineDrawsNothingAfterTheBreak)
{
    TRichContent c;
    c.SetSingleLine(true);
    c.Text(QStringLiteral("a")).BR().Text(QStringLiteral("bbbbbbbbbb"));
    PaintAll(c, Rect(0, 0, 300, 80));
    // An atom behind the break gets no box at all, so its width stays 0 instead of holding a
    // position outside the visible row.
    EXPECT_EQ(c.getAtoms(2).fWidth, 0) << "never placed";
    EXPECT_EQ(Count(Img(), Ink, QRect(10, 0, 290, 80)), 0);
}

TEST_F(RichPaint, HitTestsAfterFormat)
{
    TRichContent c;
    // The link call applies to the atom added just before it, so "link" answers to id 7 while "go
    // " keeps id 0 and is not reported by hit tests.
    c.Text(QStringLiteral("go ")).Text(QStringLiteral("link")).ALink(7, {}).Button(9, QStringLiteral("ok"));
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetSize(9);
    // Lays the content out from a font alone, without the test's canvas. It still sets csPainted
    // and leaves boxes that hit tests can use.
    c.Format(font, Rect(0, 0, 300, 40), nullptr);
    const TRect link = c.GetAtomRect(7);
    const TRect button = c.GetAtomRect(9);
    ASSERT_FALSE(link.IsEmpty());
    EXPECT_EQ(link.Width(), 20 + 2) << "text and its link margins";
    EXPECT_EQ(button.Left, link.Right);
    struct Probe {
        int x, y;
        std::uint16_t id;
    };
    // The probes cover the inside of the link, the inside of the button, the plain text before
    // them and a point just past the button's right edge. The last two must give 0, meaning no
    // atom.
    for (const Probe &p : {Probe{link.Left + 1, link.Top + 2, 7}, Probe{button.Left + 3, button.Top + 3, 9},
                           Probe{ContentMarginX + 1, link.Top + 2, 0}, Probe{button.Right + 2, button.Top + 3, 0}})
        EXPECT_EQ(c.GetAtomID(p.x, p.y), p.id) << p.x << ',' << p.y;
    EXPECT_TRUE(c.States().Has(csPainted));
}

TEST_F(RichPaint, NestedParagraphIsLaidOutInsideItsBox)
{
    TRichContent c;
    c.Text(QStringLiteral("ab"));
    // Everything up to the closing call goes into the nested content, so the outer one holds just
    // two atoms and the paragraph is at index 1.
    c.P().Text(QStringLiteral("cde")).BR().Text(QStringLiteral("f"))._P();
    const TSize size = c.CalcSize(*canvas, Rect(0, 0, 300, 80), nullptr);
    // The widest nested row is "cde" with 15 pixels, next to the 10 of "ab". The nested content
    // brings its own margins on both sides, and its two rows set the height.
    EXPECT_EQ(size, (TSize{10 + 15 + 2 * ContentMarginX, 2 * Cell() + 2 * ContentMarginY}));
    PaintAll(c, Rect(0, 0, 300, 80));
    const TAtomItem &para = c.getAtoms(1);
    const TRichContent &inner = static_cast<const TAtomParagraph &>(para).Content();
    EXPECT_EQ(inner.Location().X, para.fLeft) << "the nested rectangle starts at the paragraph's box";
    EXPECT_GT(Count(Img(), Ink, QRect(para.fLeft, 0, para.fWidth, 80)), 0);
}

TEST_F(RichPaint, LinkColoursAndHoverFill)
{
    struct Case {
        bool enabled;
        std::uint16_t atomID;
        bool blueText, filled;
    };
    // The hover state is passed in all three cases, but the first names atom 0, so it must not
    // fill the link. The third names the link while it is disabled, which must suppress both the
    // fill and the blue text.
    for (const Case &k : {Case{true, 0, true, false}, Case{true, 7, true, true}, Case{false, 7, false, false}}) {
        Make(120, 30);
        TRichContent c;
        c.SetBackColor(clWhite);
        c.Text(QStringLiteral("MMMM")).ALink(7, {}).AEnabled(k.enabled);
        PaintAll(c, Rect(0, 0, 120, 30), k.atomID, TAtomPaintStates{psHover});
        const TRect box = c.GetAtomRect(7);
        EXPECT_EQ(Count(Img(), Blue, Q(box)) > 0, k.blueText) << k.enabled << k.atomID;
        // The fill tints the box's background: a pixel just inside its corner.
        const QRgb corner = Img().pixel(box.Left + 1, box.Bottom - 2);
        EXPECT_EQ(corner != 0xFFFFFFFF, k.filled) << k.enabled << k.atomID;
        if (!k.enabled) {
            EXPECT_GT(Count(Img(), [](QRgb p) { return Near(p, qRgb(0xD0, 0xD0, 0xD0), 30) && p != 0xFFFFFFFF; }, Q(box)),
                      0)
                << "disabled text is light grey";
        }
    }
}

TEST_F(RichPaint, FontRunsPaintInTheirOwnColourOrTheCanvasOne)
{
    Make(200, 30);
    TRichContent c;
    // A font call without arguments ends the run. The font calls are atoms as well, which puts the
    // two texts at indexes 1 and 4.
    c.Bold().Text(QStringLiteral("MMMM")).Font().Font(fsBold, clRed).Text(QStringLiteral("MMMM")).Font();
    PaintAll(c, Rect(0, 0, 200, 30));
    const QRect plain = Q(c.getAtoms(1).BoundsRect());
    const QRect red = Q(c.getAtoms(4).BoundsRect());
    EXPECT_GT(Count(Img(), [](QRgb p) { return qGray(p) < 60; }, plain), 0) << "a run without a colour stays black";
    EXPECT_GT(Count(Img(), Red, red), 0);
    // Painting changes the canvas font for each run, so it has to restore it; otherwise the bold
    // style would leak into whatever is drawn next.
    EXPECT_EQ(canvas->Font().Style(), TFontStyles()) << "back to the canvas font";
}

TEST_F(RichPaint, HighlightReachesTextAndEditsButNotLabels)
{
    Make(300, 40);
    TRichContent c;
    c.Text(QStringLiteral("abc")).SPC(10);
    c.AddLabel().SetText(QStringLiteral("abc"));
    // With the spacers at 1 and 3, the text, label and edit are atoms 0, 2 and 4. All three
    // contain the "b" searched for, so only the atom type can explain a missing highlight.
    c.SPC(10).Edit(3, QStringLiteral("abc"));
    PaintAll(c, Rect(0, 0, 300, 40), 0, {}, QStringLiteral("b"));
    EXPECT_GT(Count(Img(), Yellow, Q(c.getAtoms(0).BoundsRect())), 0) << "text";
    EXPECT_EQ(Count(Img(), Yellow, Q(c.getAtoms(2).BoundsRect())), 0) << "label";
    EXPECT_GT(Count(Img(), Yellow, Q(c.getAtoms(4).BoundsRect())), 0) << "edit";
}

TEST_F(RichPaint, EditFramesInEveryState)
{
    struct Case {
        const char *what;
        bool error, disabled, editing;
        std::function<bool(QRgb)> frame;
    };
    // An empty frame predicate means the left edge must be pure background white. The error rows
    // show that red wins even while the edit is being edited.
    const Case cases[] = {
        {"error", true, false, false, Red},
        {"error while editing", true, false, true, Red},
        {"disabled: no frame", false, true, false, nullptr},
        {"plain: border grey", false, false, false, [](QRgb p) { return Near(p, qRgb(0xCF, 0xD3, 0xD6), 12); }},
    };
    for (const Case &k : cases) {
        Make(200, 40);
        TRichContent c;
        c.SetBackColor(clWhite);
        c.Edit(5, QStringLiteral("abc"));
        TAtomEdit &e = static_cast<TAtomEdit &>(*c.Last());
        e.SetError(k.error);
        e.SetEnabled(!k.disabled);
        e.Radius = 0;
        // This first paint gives the edit its box, which the session below passes to the editor;
        // the second paint then draws the edit with the editor active.
        PaintAll(c, Rect(0, 0, 200, 40));
        // Declared after the content, so it is destroyed first and the editor lets go of the edit
        // while that still exists.
        std::unique_ptr<EditorSession> editor;
        if (k.editing) {
            editor = std::make_unique<EditorSession>(c, e);
            ASSERT_TRUE(TAtomEditor::IsAtom(&e));
            PaintAll(c, Rect(0, 0, 200, 40));
        }
        const TRect box = e.BoundsRect();
        // Samples the left edge at half height, away from the corners, so one pixel is enough to
        // tell the frame's colour.
        const int y = (box.Top + box.Bottom) / 2;
        const QRgb left = Img().pixel(box.Left, y);
        if (k.frame)
            EXPECT_TRUE(k.frame(left)) << k.what << ' ' << std::hex << left;
        else
            EXPECT_EQ(left, 0xFFFFFFFFu) << k.what;
        if (k.editing) {
            EXPECT_EQ(TAtomEditor::fEditRect.Width(), e.clientWidth) << "the editor's rectangle follows the box";
        }
    }
}

TEST_F(RichPaint, EditDisplayTextPasswordAndPlaceholder)
{
    QString shown;
    // The hook receives the text as it would be shown, not as stored. Setting handled takes the
    // drawing over, so only the captured string is checked in the password case.
    auto capture = [&](TCanvas &, const TRect &, const TSVGIconImageCollection *, const QString &text,
                       const QString &, bool &handled) {
        shown = text;
        handled = true;
    };
    TRichContent c;
    c.Edit(1, QStringLiteral("abc")).ADataType(dtPassword);
    TAtomEdit &e = static_cast<TAtomEdit &>(*c.Last());
    e.SetOnPaint(capture);
    PaintAll(c, Rect(0, 0, 200, 40));
    // The three stored characters must arrive as three mask characters, never as "abc".
    EXPECT_EQ(shown, QString(3, TAtomEditor::fPasswordChar));

    // An empty edit shows its placeholder in grey, never highlighted, and never calls the hook.
    Make(200, 40);
    TRichContent p;
    p.SetBackColor(clWhite);
    p.Edit(2, QString()).APlaceHolder(QStringLiteral("MMMM"));
    // Cleared so that a non-empty value later could only come from an unexpected call of the hook.
    shown.clear();
    static_cast<TAtomEdit &>(*p.Last()).SetOnPaint(capture);
    // The search text matches the placeholder on purpose, so the absence of yellow shows that
    // placeholders are skipped and not merely unmatched.
    PaintAll(p, Rect(0, 0, 200, 40), 0, {}, QStringLiteral("M"));
    EXPECT_TRUE(shown.isEmpty());
    const QRect box = Q(p.Last()->BoundsRect());
    EXPECT_EQ(Count(Img(), Yellow, box), 0);
    EXPECT_EQ(Count(Img(), [](QRgb q) { return qGray(q) < 60; }, box), 0) << "no black text";
    EXPECT_GT(Count(Img(), [](QRgb q) { return qGray(q) < 230 && !richtest::Coloured(q); }, box), 0) << "grey text";
}

TEST_F(RichPaint, EditSelectionIsDrawnInHighlightColours)
{
    Make(200, 40);
    TRichContent c;
    c.SetBackColor(clWhite);
    c.Edit(1, QStringLiteral("MMMMMM"));
    TAtomEdit &e = static_cast<TAtomEdit &>(*c.Last());
    PaintAll(c, Rect(0, 0, 200, 40));
    EditorSession editor(c, e);
    // Starts at character 2 and takes 2 characters. At 5 pixels each, the marked area begins 10
    // pixels after the text's left edge and is 10 wide.
    TAtomEditor::Select(2, 2);
    ASSERT_EQ(TAtomEditor::Selection().len, 2);
    PaintAll(c, Rect(0, 0, 200, 40));
    const QRgb highlight = ColorToRGB(clHighlight);
    // ColorToRGB returns red in the lowest byte and blue in the third, the reverse of QRgb, so the
    // channels are unpacked one by one.
    const QRgb want = qRgb(highlight & 0xFF, (highlight >> 8) & 0xFF, (highlight >> 16) & 0xFF);
    const QRect box = Q(e.BoundsRect());
    const QRect sel = Count(Img(), [&](QRgb p) { return Near(p, want, 2); }, box) > 0
                          ? richtest::Box(Img(), [&](QRgb p) { return Near(p, want, 2); })
                          : QRect();
    ASSERT_FALSE(sel.isNull());
    const int textLeft = e.BoundsRect().Left + e.Padding.Left;
    EXPECT_EQ(sel.left(), textLeft + 2 * kAdvance);
    EXPECT_EQ(sel.width(), 2 * kAdvance);
}

TEST_F(RichPaint, ButtonLooksAndGroups)
{
    // A disabled content leaves buttons as they are; only the button's own flag greys it.
    auto textInk = [&](bool contentDisabled, bool buttonDisabled) {
        Make(120, 40);
        TRichContent c;
        c.SetBackColor(clWhite);
        c.SetEnabled(!contentDisabled);
        c.Button(1, QStringLiteral("MMM"));
        c.Last()->SetEnabled(!buttonDisabled);
        static_cast<TAtomButton &>(*c.Last()).SetColor(clWhite);
        PaintAll(c, Rect(0, 0, 120, 40));
        return Count(Img(), [](QRgb p) { return qGray(p) < 60; }, Q(c.Last()->BoundsRect()));
    };
    const int normal = textInk(false, false);
    EXPECT_GT(normal, 0);
    // Compares exact counts rather than asking for some ink, so even a slight change of the text's
    // shade would show.
    EXPECT_EQ(textInk(true, false), normal);
    EXPECT_EQ(textInk(false, true), 0);

    TRichContent g;
    g.Button(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0, nullptr);
    g.Button(1, QStringLiteral("free"));
    std::vector<TAtomButton *> buttons;
    // Collects the buttons by type, so the checks below do not depend on where each sits among the
    // atoms.
    for (const auto &a : g)
        if (a->AType() == atBUTTON)
            buttons.push_back(static_cast<TAtomButton *>(a.get()));
    ASSERT_EQ(buttons.size(), 4u);
    for (int i = 0; i < 3; ++i)
        buttons[std::size_t(i)]->SetGroup(4);
    // The ungrouped button is checked first, so that checking one in group 4 afterwards would
    // reveal any effect across groups.
    buttons[3]->SetChecked(true);
    buttons[1]->SetChecked(true);
    EXPECT_FALSE(buttons[0]->Checked());
    EXPECT_TRUE(buttons[1]->Checked());
    EXPECT_FALSE(buttons[2]->Checked());
    EXPECT_TRUE(buttons[3]->Checked()) << "group 0 is untouched";
    buttons[3]->SetChecked(false);
    EXPECT_TRUE(buttons[1]->Checked()) << "a group-0 button touches no other";

    int clicks = 0;
    TAtomButton *clicked = nullptr;
    buttons[2]->SetOnClick([&](TAtomButton &b) {
        ++clicks;
        clicked = &b;
    });
    buttons[2]->Click();
    // Clicking without a handler must do nothing: the count stays at 1 and the recorded button is
    // still the third.
    buttons[0]->Click(); // no handler
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked, buttons[2]);
}

TEST_F(RichPaint, CheckChangeAndCaptionPlace)
{
    TRichContent c;
    std::vector<bool> seen;
    c.Check(true, QStringLiteral("MMM"), [&](TAtomEdit &e) { seen.push_back(e.Checked()); });
    auto &check = static_cast<TAtomCheck &>(*c.Last());
    check.Change();
    check.SetChecked(false);
    check.Change();
    // Two entries for two Change calls: setting the flag alone does not notify. The handler reads
    // the state at the time of the call, so it sees true first and false after the update.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    Make(120, 40);
    c.SetBackColor(clWhite);
    PaintAll(c, Rect(0, 0, 120, 40));
    const TRect box = check.BoundsRect();
    const QRect ink = richtest::Box(Img(), [](QRgb p) { return qGray(p) < 100; });
    const QRect caption = richtest::Box(Img(), [&](QRgb p) { return qGray(p) < 100; });
    ASSERT_FALSE(ink.isNull());
    // The caption's ink starts at or right after the 24-pixel glyph column.
    const QRect right = QRect(box.Left + 24, box.Top, box.Width() - 24, box.Height());
    EXPECT_GT(Count(Img(), [](QRgb p) { return qGray(p) < 100; }, right), 0);
    EXPECT_LE(caption.right(), box.Right);
}

TEST_F(RichPaint, GaugeBarAndText)
{
    // Each pair is the value set and the value expected back; 250 is cut to 100, so the bar never
    // runs past its box.
    for (auto [percent, shown] : {std::pair{0, 0}, {50, 50}, {250, 100}}) {
        Make(140, 40);
        TRichContent c;
        c.Gauge(1, 0);
        auto &g = static_cast<TAtomProgressBar &>(*c.Last());
        g.SetPercent(percent);
        g.SetWidth(100);
        g.SetHeight(20);
        EXPECT_EQ(g.Percent(), shown);
        canvas->Brush().SetColor(clWhite);
        PaintAll(c, Rect(0, 0, 140, 40));
        const TRect box = g.BoundsRect();
        // The two samples leave a gap of about 10 pixels around the middle. At 50 percent the
        // bar's end falls in that gap, so green is found on the left only, without depending on
        // the exact edge.
        const int greenLeft = Count(Img(), Green, QRect(box.Left, box.Top, box.Width() / 2 - 5, box.Height()));
        const int greenRight = Count(Img(), Green, QRect(box.Left + box.Width() / 2 + 5, box.Top, 40, box.Height()));
        EXPECT_EQ(greenLeft > 0, shown > 0) << percent;
        EXPECT_EQ(greenRight > 0, shown == 100) << percent;
    }
}

TEST_F(RichPaint, ImageIndexOutsideTheCollectionShowsTheGreyOutline)
{
    TSvgImageList images;
    const QString svg = QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' fill='#ff0000'/></svg>");
    for (int i = 0; i < 5; ++i)
        images.Add(svg, QStringLiteral("i%1").arg(i));
    struct Case {
        const char *src;
        bool red, grey;
    };
    // The list holds indexes 0 to 4. A source with # is taken as an index and any other as a name,
    // so "#7" is out of range, "#x" is no number and "nope" is unknown; all three fall back to the
    // outline. Every image is solid red, so red pixels prove that one was drawn.
    for (const Case &k : {Case{"#7", false, true}, Case{"#2", true, false}, Case{"i4", true, false},
                          Case{"nope", false, true}, Case{"#x", false, true}}) {
        Make(60, 40);
        TRichContent c;
        c.Image(QString::fromLatin1(k.src));
        PaintAll(c, Rect(0, 0, 60, 40), 0, {}, {}, &images);
        const QRect box = Q(c.Last()->BoundsRect());
        EXPECT_EQ(Count(Img(), Red, box) > 0, k.red) << k.src;
        EXPECT_EQ(Count(Img(), [](QRgb p) { return Near(p, qRgb(0x80, 0x80, 0x80), 40) && !richtest::Coloured(p); }, box) > 0,
                  k.grey)
            << k.src;
    }
}

TEST_F(RichPaint, MissingPictureDrawsAFocusRectangle)
{
    Make(60, 40);
    TRichContent c;
    c.Picture(QStringLiteral("no-such-picture"), 20, 20);
    PaintAll(c, Rect(0, 0, 60, 40));
    const QRect box = Q(c.Last()->BoundsRect());
    // The requested size holds even though nothing could be loaded, so a missing picture does not
    // shift the atoms around it.
    EXPECT_EQ(box.size(), QSize(20, 20));
    EXPECT_GT(Count(Img(), Ink, box), 10) << "the dotted frame";
}

TEST(RichAtomInvalidate, AtomAsksItsHostForItsBoxMovedByTheLocation)
{
    auto *form = new TForm();
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 300, 200);
    auto *host = new TCustomControl(form);
    host->SetBounds(10, 20, 100, 50);
    host->SetParent(form);
    form->Show();
    QCoreApplication::processEvents();

    TRichContent c;
    c.Button(1, QStringLiteral("b"));
    c.SetLocation({3, 5});
    TAtomItem &button = c.getAtoms(0);
    button.fLeft = 4;
    button.fTop = 2;
    button.fWidth = 20;
    button.fHeight = 10;
    host->ValidateAll();
    // No offset is passed here: the atom takes it from its content's location, (3, 5). The
    // expected box is therefore 4 + 3 = 7 and 2 + 5 = 7, extended by 20 and 10 to 27 and 17.
    button.Invalidate(static_cast<TControl *>(host));
    TRect update;
    ASSERT_TRUE(GetUpdateRect(host->Handle(), &update, false));
    EXPECT_EQ(update, (TRect{7, 7, 27, 17}));
    delete form;
}
