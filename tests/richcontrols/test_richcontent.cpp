// The atom model of rich content and its builder: defaults, size limits, glyph strings,
// chains of builder calls, the setters of the last atom, queries, and ownership (fonts
// and atoms freed by Clear and Remove are never reached again; ASan checks it).
#include "richcontrols/Didar.Utils.RichContent.h"

#include "richcontrols/Didar.Utils.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <set>

using namespace vcl;

namespace {

// Top level only: a paragraph counts as one atom, whatever it contains.
std::vector<TAtomType> Types(const TRichContent &c)
{
    std::vector<TAtomType> types;
    for (const auto &a : c)
        types.push_back(a->AType());
    return types;
}

// Each test gets a new fixture and so an empty content. The metrics are reset first because
// default paddings and radii depend on the DPI, and the expected numbers are those without
// scaling.
class RichContentTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDpiMetrics(); }
    TRichContent c;
};

} // namespace

TEST(AtomSets, BitsFollowTheOrdinals)
{
    // Each member stands for the bit 1 shifted by its ordinal: 0x0400 is bit 10. Inserting a
    // member in the middle of the enum would shift the values after it and fail here.
    EXPECT_EQ(TAtomPaintStates{psCurrent}.Bits(), 0x0400);
    EXPECT_EQ(TAtomPaintStates{psEditing}.Bits(), 0x0800);
    EXPECT_EQ(TAtomPaintStates{psRounded}.Bits(), 0x1000);
    EXPECT_EQ(TAtomPaintStates{psDisabled}.Bits(), 0x2000);
    EXPECT_EQ(TAtomPaintStates{psDimmed}.Bits(), 0x4000);
    // Bits 3 and 4 together: 0x08 + 0x10 = 0x18.
    EXPECT_EQ((TAtomFlags{afLink, afBorder}).Bits(), 0x0018);
    EXPECT_EQ(TAtomFlags{afEndEllipsis}.Bits(), 0x4000);
    EXPECT_EQ(TAtomFlags{afFixedSize}.Bits(), 0x0200);
    EXPECT_EQ(int(atDRAWING), 26);
    EXPECT_EQ(int(dtRowNumber), 15);
}

TEST_F(RichContentTest, EveryKindStartsWithItsDefaults)
{
    // The entries are evaluated from top to bottom, so this table also fixes the position of each
    // atom in the content. The casts below rely on it: 1 is the edit, 2 the button, 4 the glyph, 7
    // the check, 8 the gauge.
    const struct {
        TAtomItem *atom;
        TAtomType type;
        TColor color;
        std::uint16_t flags;
    } cases[] = {
        {&c.AddLabel(), atLABEL, clDefault, 0},
        {&c.AddEdit(), atEDIT, clDefault, TAtomFlags{afLink, afBorder}.Bits()},
        {&c.AddButton(), atBUTTON, clBtnFace, TAtomFlags{afLink}.Bits()},
        {&c.AddFont(), atFONT, clNone, 0},
        {&c.AddGlyph(), atGLYPH, clDefault, 0},
        {&c.AddPicture(), atPICTURE, clNone, 0},
        {&c.AddImage(), atIMAGE, clDefault, 0},
        {&c.AddCheck(), atCHECK, clNone, TAtomFlags{afLink}.Bits()},
        {&c.AddGauge(), atGAUGE, TColor(0x00FF00), 0},
        {&c.AddData(), atDATA, clNone, 0},
        {&c.AddBR(), atBR, clNone, 0},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(k.atom->AType(), k.type);
        EXPECT_EQ(k.atom->Color(), k.color) << int(k.type);
        EXPECT_EQ(k.atom->Flags().Bits(), k.flags) << int(k.type);
        EXPECT_EQ(k.atom->Owner(), &c);
        // 0 stands for "no ID".
        EXPECT_EQ(k.atom->ID(), 0);
    }
    EXPECT_EQ(TAtomItem().AType(), atSPACE);

    auto &edit = static_cast<TAtomEdit &>(c.getAtoms(1));
    EXPECT_EQ(edit.Padding, TPadd::Create(2, 2, 2, 2));
    EXPECT_EQ(edit.Radius, 4);
    EXPECT_EQ(edit.BackColor, clWindow);
    // The value for "no ident" is -1, since 0 is a real one: an edit made from false has it.
    EXPECT_EQ(edit.Ident, -1);
    EXPECT_EQ(edit.DataType, dtText);
    EXPECT_EQ(edit.HorzAlign, haLeft);
    EXPECT_EQ(edit.VertAlign, vaCenter);
    auto &button = static_cast<TAtomButton &>(c.getAtoms(2));
    EXPECT_EQ(button.Radius, 8);
    EXPECT_EQ(button.Corners, AllRoundCorners());
    EXPECT_EQ(button.BorderColor, clBtnShadow);
    auto &glyph = static_cast<TAtomGlyph &>(c.getAtoms(4));
    // Two null characters, not an empty string: the front and the back glyph each have a fixed
    // place that can be read before either is set.
    EXPECT_EQ(glyph.Text(), QString(2, QChar(0)));
    EXPECT_EQ(glyph.Size(), -1);
    auto &check = static_cast<TAtomCheck &>(c.getAtoms(7));
    EXPECT_EQ(check.GlyphChecked(), QChar(0xE73A));
    EXPECT_EQ(check.GlyphUnchecked(), QChar(0xE739));
    auto &label = static_cast<TAtomLabel &>(c.getAtoms(0));
    EXPECT_EQ(label.Align, haCenter);
    EXPECT_EQ(label.BackColor, clNone);
    EXPECT_EQ(static_cast<TAtomProgressBar &>(c.getAtoms(8)).BorderColor(), TColor(0x808080));
}

TEST_F(RichContentTest, EditDefaultsFollowTheMetricTable)
{
    // 144 against 96 is a factor of 1.5, which turns the edit's radius 4 into 6 and the button's 8
    // into 12. The atoms take their defaults when constructed, so they must be created after this
    // call.
    UpdateDpiMetrics(144, 96, true);
    TAtomEdit edit;
    EXPECT_EQ(edit.Padding, TPadd::Create(EditPaddingX, EditPaddingY, EditPaddingX, EditPaddingY));
    EXPECT_EQ(edit.Radius, 6);
    EXPECT_EQ(TAtomButton().Radius, 12);
    // The metrics are global, and the plain TEST cases that follow have no fixture to reset them.
    ResetDpiMetrics();
}

TEST(AtomItem, SizeLimits)
{
    TAtomItem a;
    // Setting a width sets both limits. As a limit of 0 otherwise means "none", a width of 0 can
    // be told from an unset one only by the fixed-size flag.
    a.SetWidth(0);
    EXPECT_EQ(a.MinWidth(), 0);
    EXPECT_EQ(a.MaxWidth(), 0);
    EXPECT_TRUE(a.FixedSize()) << "a zero width still fixes the size";

    TAtomItem b;
    // The limits push each other so that the minimum never exceeds the maximum: 50 as minimum
    // raises the maximum from 30 to 50, then 10 as maximum pulls the minimum down to 10.
    b.SetMaxWidth(30);
    b.SetMinWidth(50);
    EXPECT_EQ(b.MaxWidth(), 50);
    b.SetMaxWidth(10);
    EXPECT_EQ(b.MinWidth(), 10);
    // Equal limits yield a width even though the atom is not flagged as fixed.
    EXPECT_EQ(b.Width(), 10);
    EXPECT_FALSE(b.FixedSize());
    b.SetMinHeight(5);
    b.SetMaxHeight(9);
    EXPECT_EQ(b.Height(), 0) << "unequal limits give no height";

    // A limit of 0 does not restrict: with a minimum width of 10 alone, 7 grows to 10; with a
    // maximum of 5 alone, it shrinks to 5. A height of 9 rises to 12 when it has to lie between 12
    // and 20.
    const struct {
        int minW, maxW, minH, maxH;
        TSize in, out;
    } cases[] = {
        {0, 0, 0, 0, {7, 9}, {7, 9}},
        {10, 0, 0, 0, {7, 9}, {10, 9}},
        {0, 5, 0, 0, {7, 9}, {5, 9}},
        {0, 0, 12, 20, {7, 9}, {7, 12}},
        {0, 0, 0, 4, {7, 9}, {7, 4}},
    };
    for (const auto &k : cases) {
        TAtomItem s;
        // The fields are written directly because the setters would adjust the opposite limit: a
        // minimum of 10 would bring a maximum with it, and the case of a minimum alone would be
        // lost.
        s.fMinWidth = k.minW;
        s.fMaxWidth = k.maxW;
        s.fMinHeight = k.minH;
        s.fMaxHeight = k.maxH;
        TSize cs = k.in;
        s.AdjustSize(cs);
        EXPECT_EQ(cs, k.out);
    }
}

TEST(AtomItem, RectanglesIntsAndLinks)
{
    TAtomItem a(atTEXT);
    a.SetClientRect({1, 2, 11, 22});
    EXPECT_EQ(a.ClientRect(), (TRect{1, 2, 11, 22}));
    EXPECT_EQ(a.clientWidth, 10);
    // The bounds are held as position and size, so moving them by 2,3 changes only the position:
    // left 5 + 2 = 7, right 7 + 10 = 17, top 1 + 3 = 4, bottom 4 + 3 = 7.
    a.fLeft = 5;
    a.fWidth = 10;
    a.fTop = 1;
    a.fHeight = 3;
    a.OffsetBounds(TPoint{2, 3});
    EXPECT_EQ(a.BoundsRect(), (TRect{7, 4, 17, 7}));
    a.SetText(QStringLiteral("n° -42 ex"));
    // Int takes the number out of the surrounding text, with its sign, and stops at the first
    // character that does not belong to it.
    EXPECT_EQ(a.Int(), -42);
    a.SetInt(17);
    EXPECT_EQ(a.Text(), QStringLiteral("17"));
    a.SetLink(5, true);
    EXPECT_TRUE(a.IsALink());
    // The flag alone is not enough: the same call with ID 5 made a link, with ID 0 it does not.
    a.SetLink(0, true);
    EXPECT_FALSE(a.IsALink()) << "ID 0 is no link";
    EXPECT_TRUE(a.IsControl());
    EXPECT_FALSE(TAtomItem(atFONT).IsControl());
}

TEST(AtomItem, GlyphStringsOfLabelsEditsAndButtons)
{
    TAtomLabel label;
    EXPECT_EQ(label.Glyph(), QChar(0));
    // The glyphs are packed into the Image string: a leading character, 2 for a label and 1 for a
    // button or an edit, then the front and the back glyph. A glyph that is not set is held by a
    // space so that the other keeps its place.
    label.SetGlyphBack(QChar(0xE001));
    EXPECT_EQ(label.Image, QString(QChar(2)) + u' ' + QChar(0xE001));
    EXPECT_EQ(label.Glyph(), QChar(u' '));
    label.SetGlyph(QChar(0xE000));
    EXPECT_EQ(label.Image, QString(QChar(2)) + QChar(0xE000) + QChar(0xE001));

    TAtomButton button;
    button.SetGlyph(QChar(0xE002));
    EXPECT_EQ(button.Image, QString(QChar(1)) + QChar(0xE002) + u' ');
    EXPECT_EQ(button.GlyphBack(), QChar(u' '));

    TAtomEdit edit;
    // Image holds either packed glyphs or the name of a picture. Glyph has to tell them apart, or
    // it would return a letter of "search".
    edit.Image = QStringLiteral("search");
    EXPECT_EQ(edit.Glyph(), QChar(0)) << "an image name holds no glyph";
    edit.SetGlyph(QChar(0xE003));
    EXPECT_EQ(edit.Image, QString(QChar(1)) + QChar(0xE003) + u' ') << "a glyph replaces the image name";
}

TEST(AtomItem, GlyphAtomKeepsTwoCharacters)
{
    // The text is padded with null characters or cut until it has exactly two, so the front and
    // back glyph can be reached by position.
    const struct {
        QString written, kept;
    } cases[] = {
        {QString(), QString(2, QChar(0))},
        {QStringLiteral("x"), QStringLiteral("x") + QChar(0)},
        {QStringLiteral("xy"), QStringLiteral("xy")},
        {QStringLiteral("xyz"), QStringLiteral("xy")},
    };
    for (const auto &k : cases) {
        TAtomGlyph g;
        g.SetText(k.written);
        EXPECT_EQ(g.Text(), k.kept) << k.written.toStdString();
        g.SetBack(QChar(0xE001));
        EXPECT_EQ(g.Back(), QChar(0xE001));
        // Writing the back glyph must leave the front one as it was, also where that is the
        // padding.
        EXPECT_EQ(g.Src(), k.kept[0]);
    }
}

TEST(AtomItem, GaugePercentIsClamped)
{
    const struct {
        int written;
        const char *text;
    } cases[] = {{150, "100"}, {-5, "0"}, {42, "42"}};
    for (const auto &k : cases) {
        TAtomProgressBar g;
        // The percentage is limited to 0 to 100 before it is stored, and the text is where it is
        // stored: 150 gives "100".
        g.SetPercent(k.written);
        EXPECT_EQ(g.Text(), QString::fromUtf8(k.text));
        EXPECT_EQ(g.Percent(), QString::fromUtf8(k.text).toInt());
    }
}

TEST(AtomItem, FontDescriptionToAndFromFonts)
{
    TFont source(QStringLiteral("Carlito"), 11, fsBold | fsItalic);
    source.SetColor(clRed);
    TAtomFont f;
    f.Assign(source);
    EXPECT_EQ(f.Name(), QStringLiteral("Carlito"));
    EXPECT_EQ(f.Style(), int(fsBold | fsItalic));
    EXPECT_EQ(f.Size(), 11);
    EXPECT_EQ(f.Color(), clRed);

    // The name differs from the atom's only in case, which counts as the same font, so the target
    // keeps its own spelling.
    TFont target(QStringLiteral("carlito"), 9);
    target.SetColor(clBlue);
    // 0 stands for "no size given" in a font atom, as a style-only font has it; the size of the
    // target then remains at 9.
    f.SetSize(0);
    f.AssignTo(target);
    EXPECT_EQ(target.Name(), QStringLiteral("carlito")) << "a name differing only in case is kept";
    EXPECT_EQ(target.Size(), 9) << "size 0 leaves the size";
    EXPECT_EQ(target.Style(), fsBold | fsItalic);
    EXPECT_EQ(target.Color(), clRed);

    f.SetColor(clDefault);
    target.SetColor(clBlue);
    // The second argument is the colour to blend with and the third tells whether the text is
    // enabled. When it is, the blend colour plays no part.
    f.AssignTo(target, clWhite, true);
    EXPECT_EQ(target.Color(), clBlue) << "clDefault keeps the font's colour";
    // An explicit black, so that the disabled case has a colour to blend: 128 of 256 parts lead
    // half way to white.
    f.SetColor(TColor(0x000000));
    f.AssignTo(target, clWhite, false);
    EXPECT_EQ(target.Color(), BlendColors(TColor(0), clWhite, 128)) << "disabled: half way to the blend colour";

    // A font atom without a colour (clNone, as the root font before any paint) keeps the
    // font's: a bold run must not turn the text invisible.
    f.SetColor(clNone);
    target.SetColor(clBlue);
    f.AssignTo(target);
    EXPECT_EQ(target.Color(), clBlue);
    // Without a colour there is nothing to blend either, so a disabled text keeps the font's
    // colour too.
    f.AssignTo(target, clWhite, false);
    EXPECT_EQ(target.Color(), clBlue);
}

TEST_F(RichContentTest, TextSplitsAtCarriageReturnLineFeed)
{
    c.Text(QStringLiteral("a\r\nb\r\n"));
    // The text after the last line break is an atom as well, though an empty one: two breaks make
    // three texts.
    EXPECT_EQ(Types(c), (std::vector<TAtomType>{atTEXT, atBR, atTEXT, atBR, atTEXT}));
    EXPECT_EQ(c.getAtoms(0).Text(), QStringLiteral("a"));
    EXPECT_EQ(c.getAtoms(2).Text(), QStringLiteral("b"));
    EXPECT_EQ(c.getAtoms(4).Text(), QString());
    c.Clear();
    c.Text(QStringLiteral("a\nb\rc"));
    EXPECT_EQ(c.AtomCount(), 1) << "only the pair breaks a line";
}

TEST_F(RichContentTest, HRefGivesAnIDAndALinkFlagsIt)
{
    // HRef opens a font that carries the ID, and the text inside takes the ID from it, but not the
    // link flag. The font itself is atom 0, hence the index 1 for the text.
    c.HRef(7).Text(QStringLiteral("x"))._Font();
    const TAtomItem &x = c.getAtoms(1);
    EXPECT_EQ(x.ID(), 7);
    EXPECT_FALSE(x.IsALink());
    // The font was closed above, so the ID no longer reaches this text.
    c.Text(QStringLiteral("after"));
    EXPECT_EQ(c.Last()->ID(), 0);
    // ALink acts on the atom added last and sets both the ID and the flag.
    c.Text(QStringLiteral("y")).ALink(7, QString());
    EXPECT_TRUE(c.Last()->IsALink());
    EXPECT_EQ(c.Last()->ID(), 7);
}

TEST_F(RichContentTest, FontStackReturnsToTheRoot)
{
    // Each end of a font adds an atom of its own, so the second, surplus end is atom 2. It leaves
    // the root font in place instead of going below it.
    c.Bold()._Font()._Font();
    EXPECT_EQ(c.CurFont(), &c.RootFont());
    EXPECT_EQ(c.getAtoms(2).Font(), &c.RootFont()) << "the second end finds nothing below the root";

    c.Clear();
    // The argument type decides: a style opens a bold font without a size, an integer opens a font
    // of that size.
    c.Font(fsBold).Font(12).Text(QStringLiteral("t"));
    ASSERT_EQ(static_cast<TAtomFont &>(c.getAtoms(0)).Size(), 0) << "a style is no size";
    auto &bold = static_cast<TAtomFont &>(c.getAtoms(0));
    auto &sized = static_cast<TAtomFont &>(c.getAtoms(1));
    EXPECT_EQ(sized.Style(), fsBold) << "a font copies the one it covers";
    EXPECT_EQ(sized.Size(), 12);
    // A font atom's Font() is the one it was opened on. This chain is how _Font finds its way back
    // to the bold font.
    EXPECT_EQ(sized.Font(), &bold);
    EXPECT_EQ(c.getAtoms(2).Font(), &sized);
    c._Font();
    EXPECT_EQ(c.CurFont(), &bold);
    // Italic adds to the style of the font it stands on, whereas the Font call with a name, a size
    // and a style below replaces it: only the underline is left there.
    c.Italic();
    EXPECT_EQ(c.CurFont()->Style(), int(fsBold | fsItalic));
    c.Font(QStringLiteral("Carlito"), 9, fsUnderline);
    EXPECT_EQ(c.CurFont()->Name(), QStringLiteral("Carlito"));
    EXPECT_EQ(c.CurFont()->Style(), fsUnderline);
}

TEST_F(RichContentTest, InsertPutsOnlyTheNextAtomFirst)
{
    c.Text(QStringLiteral("a")).Text(QStringLiteral("b"));
    // Insert sets a position for one atom and is then used up: "first" goes to the front, "last"
    // is appended again.
    c.Insert().Text(QStringLiteral("first")).Text(QStringLiteral("last"));
    EXPECT_EQ(c.ToText(QStringLiteral(",")), QStringLiteral("first,a,b,last"));
    // By the atom's position: before and after it.
    c.UpdateIndexes();
    c.getAtoms(1).Insert().Text(QStringLiteral("x"));
    c.UpdateIndexes();
    c.getAtoms(1).InsertAfter().Text(QStringLiteral("y"));
    EXPECT_EQ(c.ToText(QStringLiteral(",")), QStringLiteral("first,x,y,a,b,last"));
    // -1 means that no insertion is pending.
    EXPECT_EQ(c.InsertPos(), -1);
}

TEST_F(RichContentTest, SegmentedButtonGroup)
{
    // Four atoms ahead of the buttons, so that the group does not start at index 0. The buttons
    // are then atoms 4 to 6 and their group number comes out as 5.
    for (int i = 0; i < 4; ++i)
        c.Text(QStringLiteral("t"));
    int clicks = 0;
    c.Button(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1,
             [&](TAtomButton &) { ++clicks; });
    ASSERT_EQ(c.AtomCount(), 7);
    // The first and the last button get complementary corner sets, 5 and 10, which together make
    // 15. The middle one has all four but radius 0, so it stays square and the row looks like one
    // bar with rounded ends.
    const struct {
        int corners, radius;
        bool checked;
    } expected[] = {{5, 8, false}, {15, 0, true}, {10, 8, false}};
    std::set<std::uint16_t> ids;
    for (int i = 0; i < 3; ++i) {
        auto &b = static_cast<TAtomButton &>(c.getAtoms(4 + i));
        EXPECT_EQ(b.Group(), 5);
        EXPECT_EQ(b.CheckedIndex(), i);
        EXPECT_EQ(int(b.Corners), expected[i].corners);
        EXPECT_EQ(b.Radius, expected[i].radius);
        EXPECT_EQ(b.Checked(), expected[i].checked);
        EXPECT_TRUE(b.IsALink());
        // No ID was passed in, so the buttons get automatic ones, which start at 0x8000.
        EXPECT_GE(b.ID(), 0x8000);
        ids.insert(b.ID());
        // The handler is called directly, without a mouse. All three buttons carry the same one,
        // which brings the counter to 3.
        b.OnClick()(b);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(c.GetGroup(5).size(), 3u);

    static_cast<TAtomButton &>(c.getAtoms(6)).SetChecked(true);
    EXPECT_FALSE(c.getAtoms(5).Checked()) << "checking one unchecks the group";
    EXPECT_TRUE(c.getAtoms(6).Checked());

    c.Button(QStringList{QStringLiteral("solo")}, 0, {});
    // A single button is first and last at once, and takes the corners of the first.
    EXPECT_EQ(int(static_cast<TAtomButton *>(c.Last())->Corners), 5);

    // Buttons added one by one have group 0, which means no group: both can be checked at the same
    // time.
    c.Button(1, QStringLiteral("plain")).Button(2, QStringLiteral("plain2"));
    static_cast<TAtomButton *>(c.Last())->SetChecked(true);
    EXPECT_FALSE(c.getAtoms(c.AtomCount() - 2).Checked());
    c.getAtoms(c.AtomCount() - 2).SetChecked(true);
    EXPECT_TRUE(c.Last()->Checked()) << "group 0 touches no other button";
}

TEST_F(RichContentTest, QueriesByID)
{
    c.Text(QStringLiteral("a")).AID_(4, QStringLiteral("hint"));
    // P returns the content of the new paragraph. ID 4 is given inside it as well as at top level,
    // so that the queries have two matches to choose from.
    TRichContent &para = c.P();
    para.Text(QStringLiteral("inner")).AID_(4, QString());
    // The call to _P leads back to the parent, so both data atoms lie at top level, not in the
    // paragraph.
    para._P().Data(9, QStringLiteral("payload")).Data(9, QStringLiteral("second"));
    c.Text(QStringLiteral("b")).AID_(5, QString());

    EXPECT_EQ(c.GetAtom(std::uint16_t(4))->Text(), QStringLiteral("a"));
    EXPECT_EQ(c.GetAtom(std::uint16_t(4))->Hint(), QStringLiteral("hint"));
    EXPECT_EQ(c.GetAtom(std::uint16_t(77)), nullptr);
    // Of two data atoms with the same ID, the first one wins.
    EXPECT_EQ(c.GetData(9), QStringLiteral("payload"));
    EXPECT_EQ(c.GetData(8), QString());

    // The rectangle of the last match, moved by its own content's location.
    c.getAtoms(0).fLeft = 1;
    c.getAtoms(0).fWidth = 5;
    TAtomItem &inner = para.getAtoms(0);
    inner.fLeft = 10;
    inner.fTop = 2;
    inner.fWidth = 3;
    inner.fHeight = 4;
    para.SetLocation({100, 200});
    // Unlike GetAtom, this takes the last match, the one in the paragraph: 100 + 10 = 110 and 200
    // + 2 = 202, plus its size of 3 x 4. The atom at top level, also ID 4, is passed over.
    EXPECT_EQ(c.GetAtomRect(4), (TRect{110, 202, 113, 206}));
    // Several atoms have ID 0, but it means "none", so it yields an empty rectangle, like an ID
    // that is not there.
    EXPECT_EQ(c.GetAtomRect(0), TRect{});
    EXPECT_EQ(c.GetAtomRect(42), TRect{});

    EXPECT_FALSE(c.Remove(77));
    EXPECT_TRUE(c.Remove(5));
    // Five atoms, with the paragraph as one, less the removed one. Valid indexes are now 0 to 3,
    // and 4 throws just as -1 does.
    EXPECT_EQ(c.AtomCount(), 4);
    EXPECT_THROW(c.getAtoms(4), rtl::EListError);
    EXPECT_THROW(c.getAtoms(-1), rtl::EListError);
}

TEST_F(RichContentTest, RemoveDoesNotSearchParagraphs)
{
    c.P().Text(QStringLiteral("x")).AID_(3, QString());
    EXPECT_FALSE(c.Remove(3));
    // The flat list holds the text inside the paragraph but not the paragraph itself, hence 1 and
    // not 2.
    EXPECT_EQ(c.GetAllAtoms().size(), 1u);
}

TEST_F(RichContentTest, ToTextTakesTextsLabelsButtonsChecksEditsAndParagraphs)
{
    // An empty piece at the very start leaves no trace: a separator is written only once there is
    // text before it.
    c.AddLabel();
    c.Text(QStringLiteral("a")).Check(1, true, QStringLiteral("b"));
    EXPECT_EQ(c.ToText(QStringLiteral(", ")), QStringLiteral("a, b"));

    TRichContent d;
    d.Text(QStringLiteral("a"));
    d.AddLabel();
    EXPECT_EQ(d.ToText(QStringLiteral(", ")), QStringLiteral("a, ")) << "an empty piece after text still separates";

    TRichContent e;
    // Glyphs, pictures, data and line breaks add neither text nor a separator.
    e.Glyph(QChar(0xE000)).Image(QStringLiteral("img")).Button(1, QStringLiteral("ok")).Edit(2, QStringLiteral("v"));
    e.P().Text(QStringLiteral("p1")).Text(QStringLiteral("p2"));
    e.Data(3, QStringLiteral("hidden")).BR().Title(QStringLiteral("T"));
    EXPECT_EQ(e.ToText(QStringLiteral("|")), QStringLiteral("ok|v|p1 p2|T"));
    // The texts within a paragraph are joined by a space whatever the separator, which is why "p1
    // p2" was the same with "|" above.
    EXPECT_EQ(e.ToString(), QStringLiteral("ok v p1 p2 T"));
}

TEST_F(RichContentTest, PointHitTestFindsLinksOnly)
{
    c.Text(QStringLiteral("plain"));
    c.Button(3, QStringLiteral("b"));
    TRichContent &para = c.P();
    para.Edit(8, QStringLiteral("e"));
    // Writes the boxes directly, which spares the test a layout with its font-dependent sizes.
    const auto place = [](TAtomItem &a, int l, int t, int w, int h) {
        a.fLeft = l;
        a.fTop = t;
        a.fWidth = w;
        a.fHeight = h;
    };
    place(c.getAtoms(0), 0, 0, 10, 10);
    place(c.getAtoms(1), 10, 0, 10, 10);
    place(c.getAtoms(2), 0, 10, 40, 20);
    // This box is relative to the paragraph, which starts at 0,10. The point 6,16 is therefore 6,6
    // inside it and hits the edit, while 1,11 is 1,1 and misses.
    place(para.getAtoms(0), 5, 5, 10, 10);
    const struct {
        int x, y;
        std::uint16_t id;
    } cases[] = {
        {5, 5, 0},    // plain text is never hit
        {10, 0, 3},   // left and top edges belong to the box
        {19, 9, 3},
        {20, 5, 0},   // the right edge does not
        {6, 16, 8},   // inside the paragraph, relative to its box
        {1, 11, 0},   // in the paragraph but on no link
        {50, 50, 0},
    };
    for (const auto &k : cases)
        EXPECT_EQ(c.GetAtomID(k.x, k.y), k.id) << k.x << "," << k.y;
}

TEST_F(RichContentTest, CountsEnumeratorAndFlatList)
{
    c.Edit(1, QStringLiteral("a")).Text(QStringLiteral("t")).Check(2, false).Edit(3, 5);
    c.P().Edit(4, QStringLiteral("inner"));
    // Both counts stay at the top level: two edits, and with the check three links. The edit
    // inside the paragraph is in neither.
    EXPECT_EQ(c.InputCount(), 2);
    EXPECT_EQ(c.LinkCount(), 3);
    // Four atoms at top level and the one in the paragraph. The paragraph itself is left out,
    // while the enumerator below does stop at it and also comes to five.
    EXPECT_EQ(c.GetAllAtoms().size(), 5u);
    EXPECT_EQ(c.GetAllAtoms().back()->Text(), QStringLiteral("inner"));
    int seen = 0;
    // The enumerator starts before the first atom, so fAtom is meant to be read only after a
    // MoveNext that returned true.
    for (TAtomEnumerator e = c.GetEnumerator(); e.MoveNext();)
        EXPECT_EQ(e.fAtom, &c.getAtoms(seen++));
    EXPECT_EQ(seen, 5);
    TAtomEdit *found = nullptr;
    // Searches the paragraphs too, unlike Remove.
    ASSERT_TRUE(c.FindEditAtom(found, 4));
    EXPECT_EQ(found->Text(), QStringLiteral("inner"));
    EXPECT_FALSE(c.FindEditAtom(found, 2)) << "a check is no edit";
    EXPECT_EQ(c.First()->ID(), 1);
    EXPECT_EQ(TRichContent().First(), nullptr);
}

TEST_F(RichContentTest, EditAndCheckOverloads)
{
    int changes = 0;
    const TAtomEditChange change = [&](TAtomEdit &) { ++changes; };
    c.Edit(1, 42).Edit(2, 2.5).Edit(3, true).Edit(4, false).Edit(5, 7, change).Edit(6, QStringLiteral("s"), change);
    // The value's type decides the data type. Whole numbers and Booleans are also kept as the
    // ident, true as 1 and false as 0; fractions and texts have none and show -1.
    const struct {
        TAtomDataType type;
        const char *text;
        int ident;
    } expected[] = {{dtInteger, "42", 42}, {dtFloat, "2.5", -1}, {dtBool, "1", 1},
                    {dtBool, "0", 0},      {dtInteger, "7", 7},  {dtText, "s", -1}};
    for (int i = 0; i < 6; ++i) {
        auto &e = static_cast<TAtomEdit &>(c.getAtoms(i));
        EXPECT_EQ(e.ID(), i + 1);
        EXPECT_TRUE(e.IsALink());
        EXPECT_EQ(e.DataType, expected[i].type) << i;
        EXPECT_EQ(e.Text(), QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(e.Ident, expected[i].ident) << i;
    }
    static_cast<TAtomEdit &>(c.getAtoms(4)).OnChange()(static_cast<TAtomEdit &>(c.getAtoms(4)));
    // Exactly one call, made by hand above: building an edit with a value does not count as a
    // change.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(static_cast<TAtomEdit &>(c.getAtoms(0)).OnChange());

    // In C++ a char pointer converts to bool more readily than to a QString, so without an
    // overload of its own a literal would end up as a Boolean edit.
    c.Edit(10, "literal");
    EXPECT_EQ(c.Last()->Text(), QStringLiteral("literal")) << "a literal text is no Boolean";
    EXPECT_EQ(static_cast<TAtomEdit *>(c.Last())->DataType, dtText);
    // Taken out again so that the check added next has index 6, after the six edits.
    c.Remove(10);
    c.Check(9, true, QStringLiteral("label")).Check(false, change);
    EXPECT_TRUE(c.getAtoms(6).Checked());
    EXPECT_EQ(c.getAtoms(6).Text(), QStringLiteral("label"));
    // The check without an ID of its own gets an automatic one, so its handler can be reached like
    // that of an edit.
    EXPECT_GE(c.Last()->ID(), 0x8000);
    EXPECT_TRUE(static_cast<TAtomCheck *>(c.Last())->OnChange());
}

TEST_F(RichContentTest, AutomaticIDsNeverRepeatInOneTreeOfContents)
{
    // Lookup by ID goes down into paragraphs, so an ID given out twice within the tree would lead
    // to whichever atom comes first. The automatic IDs therefore have to be drawn for the whole
    // tree, not for each content.
    const TAtomEditChange change = [](TAtomEdit &) {};
    c.Edit(QStringLiteral("outer"), change);
    TRichContent &para = c.P();
    para.Edit(QStringLiteral("inner"), change);
    const std::uint16_t outer = c.getAtoms(0).ID(), inner = para.getAtoms(0).ID();
    EXPECT_NE(outer, inner) << "a paragraph's edit and its parent's never share an ID";
    TAtomEdit *found = nullptr;
    ASSERT_TRUE(c.FindEditAtom(found, inner));
    EXPECT_EQ(found->Text(), QStringLiteral("inner"));

    // Removing an atom does not release its ID. Code that still holds the old number then finds
    // nothing, and not some newer atom.
    ASSERT_TRUE(c.Remove(outer));
    c.Edit(0, change);
    EXPECT_NE(c.Last()->ID(), inner);
    EXPECT_NE(c.Last()->ID(), outer) << "no ID comes back after a Remove";
    c.Button(QStringLiteral("b"), {}).Check(true, change);
    std::set<std::uint16_t> ids;
    // The edit in the paragraph, the new edit, the button and the check: four atoms, and a set of
    // four IDs if none repeats.
    for (TAtomItem *a : c.GetAllAtoms())
        ids.insert(a->ID());
    EXPECT_EQ(ids.size(), c.GetAllAtoms().size());
}

TEST_F(RichContentTest, ClearAndRemoveLeaveNoFreedFontReachable)
{
    // Clear with fonts open: the next font copies the root, not a freed atom.
    c.Font(fsBold).Font(14).Text(QStringLiteral("x"));
    c.Clear();
    EXPECT_EQ(c.CurFont(), &c.RootFont());
    EXPECT_EQ(c.Current(), nullptr);
    EXPECT_EQ(c.InsertPos(), -1);
    // A new font copies the current one while it is being created, so this is where a current font
    // left over from before Clear would be read.
    c.AddFont();
    EXPECT_EQ(c.getAtoms(0).Font(), &c.RootFont());

    // Remove the current font, on which later atoms and an end stand.
    c.Clear();
    c.HRef(3).Bold().Text(QStringLiteral("y"));
    TAtomFont *href = static_cast<TAtomFont *>(&c.getAtoms(0));
    ASSERT_EQ(c.getAtoms(1).ID(), 3) << "the bold font inside the link carries its ID";
    // Takes out one atom per call. The others move up, which is why the bold font, atom 1 until
    // now, is atom 0 in the next line.
    ASSERT_TRUE(c.Remove(3)); // the HRef font: first top-level atom with ID 3
    EXPECT_EQ(c.getAtoms(0).Font(), &c.RootFont()) << "the bold font stood on the removed one";
    ASSERT_TRUE(c.Remove(3)); // now the bold font, the current one
    // With the current font gone, the content falls back to the root font, and so does the text
    // that stood on the removed one.
    EXPECT_EQ(c.CurFont(), &c.RootFont());
    EXPECT_EQ(c.getAtoms(0).Font(), &c.RootFont());
    (void)href;
    // Here _Font meets an empty stack and has to cope with it; the bold font opened next becomes
    // current as usual.
    c._Font().Bold().Text(QStringLiteral("z"));
    EXPECT_EQ(c.Last()->Font(), c.CurFont());

    // The last atom removed: the setters have no current atom any more.
    c.Clear();
    c.Text(QStringLiteral("t")).AID_(6, QString());
    ASSERT_TRUE(c.Remove(6));
    EXPECT_EQ(c.Current(), nullptr);
    // With no current atom the setters do nothing and still return the content, so a chain of
    // calls runs on.
    c.AHint(QStringLiteral("nothing to set")).AWidth(5);
    EXPECT_EQ(c.AtomCount(), 0);

    // A paragraph whose atoms stood on a removed font of the parent.
    c.Clear();
    // AID_ gives its ID to the last atom, here the font, so that Remove can find it.
    c.Font(10).AID_(8, QString());
    TRichContent &para = c.P();
    para.Text(QStringLiteral("p"));
    ASSERT_TRUE(c.Remove(8));
    EXPECT_EQ(c.getAtoms(0).Font(), &c.RootFont());
}

TEST_F(RichContentTest, ClearEmptiesStatesAndKeepsTheRootFont)
{
    c.SetSingleLine(true);
    c.SetWordBreak(true);
    c.Html(QStringLiteral("<b>x</b>"));
    // The address is compared after Clear: the root font belongs to the content and is reused, not
    // created anew, so pointers to it stay valid.
    TAtomFont *root = &c.RootFont();
    c.Clear();
    EXPECT_TRUE(c.States().Empty());
    EXPECT_EQ(&c.RootFont(), root);
    EXPECT_EQ(c.AtomCount(), 0);
}

TEST_F(RichContentTest, SettersActOnTheirKindsOnly)
{
    // Each setter acts on the atom added last and returns the content. The chain also holds
    // AGlyphSet and ASize, which are tried on other kinds of atoms further down.
    c.Edit(1, QStringLiteral("e")).AColor(clRed).ATextColor(clBlue).ABorderColor(clGreen).ARadius(3).AAlign(haRight)
        .AVertAlign(vaBottom).APadd(1, 2, 3, 4).ADataType(dtDate).AText(QStringLiteral("01/02/2003")).AIdent(5)
        .AMaxLength(10).AMinValue(-1).AMaxValue(9).APlaceHolder(QStringLiteral("ph")).AWinBtn(true)
        .AWinBtnGlyph(QChar(0xE700)).AGlyphSet(gsEmoji).ASize(30);
    const auto &e = static_cast<TAtomEdit &>(c.getAtoms(0));
    // For an edit AColor is the background and ATextColor the atom's own colour. For a label
    // AColor sets the atom's own colour, and for a button ATextColor has a separate field.
    EXPECT_EQ(e.BackColor, clRed);
    EXPECT_EQ(e.Color(), clBlue);
    EXPECT_EQ(e.BorderColor, clGreen);
    EXPECT_EQ(e.Radius, 3);
    EXPECT_EQ(e.HorzAlign, haRight);
    EXPECT_EQ(e.VertAlign, vaBottom);
    EXPECT_EQ(e.Padding, TPadd::Create(1, 2, 3, 4));
    EXPECT_EQ(e.DataType, dtDate);
    EXPECT_EQ(e.Text(), QStringLiteral("01/02/2003"));
    EXPECT_EQ(e.Ident, 5);
    EXPECT_EQ(e.MaxLength, 10);
    EXPECT_EQ(e.MinValue(), -1);
    EXPECT_EQ(e.MaxValue(), 9);
    EXPECT_EQ(e.PlaceHolder, QStringLiteral("ph"));
    EXPECT_TRUE(e.WinBtn());
    EXPECT_EQ(e.WinBtnGlyph, QChar(0xE700));

    c.Title(QStringLiteral("L")).AColor(clRed).ATextColor(clBlue).ARadius(-1).AAlign(haRight).APadd(2, 1).AVertAlign(vaTop);
    const auto &l = static_cast<TAtomLabel &>(c.getAtoms(1));
    EXPECT_EQ(l.Color(), clRed) << "ATextColor is not a label's";
    EXPECT_EQ(l.Radius, -1);
    EXPECT_EQ(l.Align, haRight);
    // Two arguments stand for the horizontal and the vertical padding, each used on both sides.
    EXPECT_EQ(l.Padding, TPadd::Create(2, 1, 2, 1));

    c.Button(2, QStringLiteral("b")).ATextColor(clRed).ARadius(1).AGlyph(QChar(0xE001), clBlue);
    const auto &b = static_cast<TAtomButton &>(c.getAtoms(2));
    EXPECT_EQ(b.TextColor, clRed);
    EXPECT_EQ(b.Radius, 8) << "ARadius is an edit's or a label's";
    // Only the leading character and the front glyph: AGlyph does not add the space for the back
    // glyph that SetGlyph appends.
    EXPECT_EQ(b.Image, QString(QChar(1)) + QChar(0xE001));
    EXPECT_EQ(b.GlyphColor, clBlue);
    c.AImage(QStringLiteral("pic"));
    EXPECT_EQ(b.Image, QStringLiteral("pic"));

    // On a check AGlyph replaces the glyph of the checked state, and the colour becomes the atom's
    // own.
    c.Check(3, false).AGlyph(QChar(0xE002), clGreen);
    EXPECT_EQ(static_cast<TAtomCheck &>(c.getAtoms(3)).GlyphChecked(), QChar(0xE002));
    EXPECT_EQ(c.getAtoms(3).Color(), clGreen);

    c.Glyph(QChar(0xE003)).AGlyphSet(gsSymbol).ASize(14);
    EXPECT_EQ(static_cast<TAtomGlyph &>(c.getAtoms(4)).GlyphSet(), gsSymbol);
    EXPECT_EQ(static_cast<TAtomGlyph &>(c.getAtoms(4)).Size(), 14);
    c.Image(QStringLiteral("i")).ASize(16);
    // One number gives a square, two give width and height.
    EXPECT_EQ(static_cast<TAtomImage &>(c.getAtoms(5)).Size(), (TSize{16, 16}));
    c.Picture(QStringLiteral("p")).ASize(3, 4);
    EXPECT_EQ(static_cast<TAtomPicture &>(c.getAtoms(6)).Size(), (TSize{3, 4}));
    c.Gauge(20).ABorderColor(clRed);
    EXPECT_EQ(static_cast<TAtomProgressBar &>(c.getAtoms(7)).BorderColor(), clRed);

    // A rounded border takes two flags, afBorder and afRounded. Taking the border away clears the
    // first only.
    c.Text(QStringLiteral("t")).ATextColor(clRed).ABorder(coRounded);
    EXPECT_EQ(c.Last()->Color(), clRed);
    EXPECT_TRUE(c.Last()->Flags().Has(afBorder));
    EXPECT_TRUE(c.Last()->Flags().Has(afRounded));
    c.ABorder(coNone);
    EXPECT_FALSE(c.Last()->Flags().Has(afBorder));
    EXPECT_TRUE(c.Last()->Flags().Has(afRounded)) << "clearing never clears the rounding";
    // The rectangular outline adds afOutline alone. The afRounded in the result is still the one
    // left by the border above, and afBorder is missing because it was cleared.
    c.AOutline(coRectangle).AEnabled(false).ADimmed(true).AReadOnly(true).AFullSize(true);
    EXPECT_EQ(c.Last()->Flags(),
              (TAtomFlags{afOutline, afRounded, afDisabled, afDimmed, afReadonly, afFullSize}));
}

TEST_F(RichContentTest, ComboTakesTheListsTypeForADropDownList)
{
    TDropDownList colours;
    colours.SetDataType(dtColor);
    // With dsDropDownList the edit takes over the data type of the list, here dtColor in place of
    // the dtText it got from its string. With dsSearch below it keeps its own.
    c.Edit(1, QStringLiteral("x")).ACombo(&colours, dsDropDownList);
    const auto &e1 = static_cast<TAtomEdit &>(*c.Last());
    EXPECT_EQ(e1.DropDownStyle, dsDropDownList);
    EXPECT_EQ(e1.DataType, dtColor);
    EXPECT_EQ(e1.DropList, &colours);

    c.Edit(2, QStringLiteral("y")).ACombo(&colours, dsSearch);
    EXPECT_EQ(static_cast<TAtomEdit &>(*c.Last()).DropDownStyle, dsSearch);
    EXPECT_EQ(static_cast<TAtomEdit &>(*c.Last()).DataType, dtText);

    // The integer makes this a typed edit, which turns the requested dsDropDown into
    // dsDropDownList. Without a list there is no type to take over, so dtInteger stays.
    c.Edit(3, 5).ACombo(nullptr, dsDropDown);
    EXPECT_EQ(static_cast<TAtomEdit &>(*c.Last()).DropDownStyle, dsDropDownList) << "a typed edit always lists";
    EXPECT_EQ(static_cast<TAtomEdit &>(*c.Last()).DataType, dtInteger);
}

TEST_F(RichContentTest, BuilderAtomsOfEveryKind)
{
    c.Left().Center().Right().SPC(6).Space(7).BR().Glyph(QChar(0xE000), QChar(0xE001), clRed, clBlue)
        .Image(5, QStringLiteral("img")).Image(QStringLiteral("sized"), 3, 4).Picture(QStringLiteral("p"), 9)
        .Picture(QStringLiteral("tinted"), clRed).Gauge(4, 60).Data(2, QStringLiteral("d"));
    EXPECT_EQ(Types(c), (std::vector<TAtomType>{atALIGN, atALIGN, atALIGN, atSPACE, atSPACE, atBR, atGLYPH, atIMAGE,
                                                atIMAGE, atPICTURE, atPICTURE, atGAUGE, atDATA}));
    // Alignment atoms have no size; clientWidth holds the alignment instead, 0 for left, 1 for
    // centre and 2 for right.
    EXPECT_EQ(c.getAtoms(0).clientWidth, 0);
    EXPECT_EQ(c.getAtoms(1).clientWidth, 1);
    EXPECT_EQ(c.getAtoms(2).clientWidth, 2);
    EXPECT_EQ(c.getAtoms(4).Width(), 7);
    EXPECT_TRUE(c.getAtoms(4).FixedSize());
    const auto &g = static_cast<TAtomGlyph &>(c.getAtoms(6));
    EXPECT_EQ(g.Src(), QChar(0xE000));
    EXPECT_EQ(g.Back(), QChar(0xE001));
    EXPECT_EQ(g.Color(), clRed);
    EXPECT_EQ(g.Color2(), clBlue);
    EXPECT_EQ(c.getAtoms(7).ID(), 5);
    // The ID alone does not make a link: without the flag the image can be looked up by its
    // number, but it does not count as clickable.
    EXPECT_FALSE(c.getAtoms(7).IsALink());
    EXPECT_EQ(static_cast<TAtomImage &>(c.getAtoms(8)).Size(), (TSize{3, 4}));
    EXPECT_EQ(static_cast<TAtomPicture &>(c.getAtoms(9)).Size(), (TSize{9, 9}));
    // A picture without a given colour gets clDefault from the builder, although a bare AddPicture
    // starts with clNone.
    EXPECT_EQ(c.getAtoms(9).Color(), clDefault);
    EXPECT_EQ(c.getAtoms(10).Color(), clRed);
    EXPECT_EQ(c.getAtoms(11).Int(), 60);
    EXPECT_EQ(c.getAtoms(11).ID(), 4);
    EXPECT_FALSE(c.Loaded());
    // Compares addresses: the paragraph leads back to this very content, not to a copy.
    EXPECT_EQ(&c.P()._P(), &c);
    EXPECT_EQ(&c._P(), &c) << "the root has no parent";
}

TEST(RichContentStates, StatePropertiesAndLinkColour)
{
    TRichContent c;
    c.SetEnabled(false);
    c.SetDimmed(true);
    c.SetReadOnly(true);
    c.SetEndEllipsis(true);
    EXPECT_EQ(c.States(), (TContentStates{csDisabled, csDimmed, csReadOnly, csEndEllipsis}));
    EXPECT_FALSE(c.Enabled());
    // Enabled is the inverse of csDisabled, so setting it takes that one state out again.
    c.SetEnabled(true);
    EXPECT_TRUE(c.Enabled());
    EXPECT_EQ(c.BackColor(), clWindow);
    EXPECT_EQ(c.HorzAlign(), haLeft);
    EXPECT_EQ(c.VertAlign(), vaCenter);
    TRichContent::Init();
    // TColor holds blue in its high byte and red in the low one, so 0xFF0000 is blue.
    EXPECT_EQ(TRichContent::LinkColor, TColor(0xFF0000));
}

TEST_F(RichContentTest, CurrentAtomFollowsRemovalsAndInsertions)
{
    // One atom, then a second put before it: the one-atom content grows into a list.
    c.Data(1, QStringLiteral("a"));
    EXPECT_EQ(c.Current(), c.First());
    c.Insert().Data(2, QStringLiteral("b"));
    ASSERT_EQ(c.AtomCount(), 2);
    EXPECT_EQ(c.First()->ID(), 2);
    EXPECT_EQ(c.Current(), c.First()) << "the atom just put first is current";
    c.Data(3, QStringLiteral("c"));
    c.Data(4, QStringLiteral("d"));
    // Kept as a pointer, since the index changes with the removals below while the atom stays
    // where it is in memory.
    TAtomItem *d = c.Last();

    // Removing atoms before the current one keeps it current; removing it leaves none.
    ASSERT_TRUE(c.Remove(2));
    ASSERT_TRUE(c.Remove(3));
    EXPECT_EQ(c.Current(), d);
    c.AHint(QStringLiteral("on d"));
    EXPECT_EQ(d->Hint(), QStringLiteral("on d"));
    ASSERT_TRUE(c.Remove(1));
    EXPECT_EQ(c.Current(), d);
    // The indexes are up to date right after a removal, without a call to UpdateIndexes.
    EXPECT_EQ(d->Index(), 0);
    ASSERT_TRUE(c.Remove(4));
    EXPECT_EQ(c.Current(), nullptr);
    EXPECT_EQ(c.AtomCount(), 0);
    EXPECT_EQ(c.First(), nullptr);
    c.AHint(QStringLiteral("nowhere")); // nothing current: nothing to set

    // Emptied, the content takes atoms again, in order.
    c.Data(5, QStringLiteral("e")).Data(6, QStringLiteral("f"));
    EXPECT_EQ(c.GetData(5), QStringLiteral("e"));
    EXPECT_EQ(c.GetData(6), QStringLiteral("f"));
    EXPECT_EQ(c.First()->ID(), 5);
    EXPECT_EQ(c.Last()->ID(), 6);
    EXPECT_EQ(c.Current(), c.Last());

    // A walk reaches atoms added while it runs.
    int seen = 0;
    // Starts with two atoms, and the first round adds two more. MoveNext therefore has to look at
    // the current count each time, not at the one from the start of the walk.
    for (TAtomEnumerator e = c.GetEnumerator(); e.MoveNext();) {
        if (seen == 0)
            c.Data(7, QStringLiteral("g")).Data(8, QStringLiteral("h"));
        EXPECT_EQ(e.fAtom, &c.Atoms(seen));
        ++seen;
    }
    EXPECT_EQ(seen, 4);
}

namespace {

// Each top-level atom with what a later call can tell apart.
std::string Describe(const TRichContent &c)
{
    // The result has to be comparable between two separate contents, whose addresses differ. Owner
    // and font are therefore reduced to whether they are the content's own, and the current atom
    // is given by its index.
    QStringList atoms;
    for (const auto &a : c)
        atoms << QStringLiteral("%1:%2:id%3%4@%5%6%7")
                     .arg(int(a->AType()))
                     .arg(a->Text())
                     .arg(a->ID())
                     .arg(a->IsALink() ? QStringLiteral("L") : QString())
                     .arg(a->Index())
                     .arg(a->Owner() == &c ? QString() : QStringLiteral(" foreign"))
                     .arg(a->Font() == &c.RootFont() ? QString() : QStringLiteral(" font"));
    // -1 stands for no current atom, as an index is never negative.
    const int current = c.Current() ? int(c.Current()->Index()) : -1;
    return (atoms.join(u' ') + QStringLiteral(" current %1 [%2]").arg(current).arg(c.ToText(QStringLiteral("|"))))
        .toStdString();
}

} // namespace

// A first plain text waits for its atom until the atoms are asked for; whatever comes
// next must find the content as if the atom had been added at once.
TEST_F(RichContentTest, FirstTextBehavesAsTheAtomAddedAtOnce)
{
    // Each step is something a caller may do right after the first text, and each reaches the
    // waiting text by another way: through the last atom, an insert position, the root font, an
    // ID, Clear or First.
    const std::vector<std::pair<const char *, std::function<void(TRichContent &)>>> next = {
        {"nothing", [](TRichContent &) {}},
        {"a link on it", [](TRichContent &x) { x.ALink(7, QStringLiteral("hint")); }},
        {"a second text", [](TRichContent &x) { x.Text(QStringLiteral("b")); }},
        {"an atom put first", [](TRichContent &x) { x.Insert().Text(QStringLiteral("first")); }},
        {"a bold text after", [](TRichContent &x) { x.Bold().Text(QStringLiteral("b"))._Font(); }},
        {"the root font linked later", [](TRichContent &x) { x.RootFont().SetLink(5, true); }},
        {"its ID removed", [](TRichContent &x) { x.Remove(0); }},
        {"cleared and refilled", [](TRichContent &x) { x.Clear(); x.Text(QStringLiteral("again")); }},
        {"the atom's text set", [](TRichContent &x) { x.First()->SetText(QStringLiteral("set")); }},
    };
    for (const auto &[name, then] : next) {
        // Two contents go through the same steps. One starts with Text, which may put off creating
        // its atom, the other with AddAtom, which creates it at once.
        TRichContent deferred, added;
        deferred.Text(QStringLiteral("a"));
        added.AddAtom(atTEXT).SetText(QStringLiteral("a"));
        // Asked before the step, so that reading the text is shown to work while it waits, and to
        // leave the content fit for what follows.
        EXPECT_EQ(deferred.ToString(), QStringLiteral("a")) << name;
        then(deferred);
        then(added);
        EXPECT_EQ(Describe(deferred), Describe(added)) << name;
    }

    // Under a linked root font the text takes the font's ID, as any atom does.
    c.RootFont().SetLink(9, true);
    c.Text(QStringLiteral("linked"));
    ASSERT_EQ(c.AtomCount(), 1);
    EXPECT_EQ(c.First()->ID(), 9);
    EXPECT_TRUE(c.First()->IsALink());

    // A walk that starts on a waiting text reaches it, and an empty text is an atom too.
    TRichContent empty;
    // An empty text still has to become an atom. Otherwise the content could not tell "text set to
    // nothing" from "nothing added", and the walk below would end without a single step.
    empty.Text(QString());
    int seen = 0;
    for (TAtomEnumerator e = empty.GetEnumerator(); e.MoveNext(); ++seen)
        EXPECT_EQ(e.fAtom->AType(), atTEXT);
    EXPECT_EQ(seen, 1);
}
