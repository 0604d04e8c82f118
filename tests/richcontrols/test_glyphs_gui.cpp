// The glyph service: fonts chosen per set and remapped to installed faces, one cached
// font, drawing checked by sampled pixels.
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <gtest/gtest.h>

using namespace richtest;

namespace {

// Draws glyphs onto small white surfaces and judges the result by counting pixels of a colour or
// by the bounding box of the ink. Cell sizes come from the glyph service itself, so the expected
// rectangles follow the installed font. The chosen set, style, size and cached font are static
// state, as are the DPI metrics, so a setting made by one call governs the draws after it and the
// fixture has to reset both around each test.
constexpr TGlyphSet kDefault = gsDefault, kSymbol = gsSymbol, kEmoji = gsEmoji;
constexpr QChar kBox(0xE739), kCheckedBox(0xE73A), kSortAscending(0xF0AD);

// Without the reset on both sides, a test that picks the symbol set, a bold style or 144 DPI would
// change the sizes and faces seen by the next one.
struct GlyphFixture : ::testing::Test {
    void SetUp() override
    {
        ResetDpiMetrics();
        TGlyph::Reset();
    }
    void TearDown() override
    {
        TGlyph::Reset();
        ResetDpiMetrics();
    }
};

} // namespace

TEST_F(GlyphFixture, DrawsInkInTheColourAndFillsTheCellOnlyWithABackColour)
{
    Surface s(80, 40);
    const vcl::TSize cell = TGlyph::GetCharSize(kCheckedBox, 14, {});
    // The corner checks below subtract 1 from these sizes, so an empty cell has to stop the test
    // here.
    ASSERT_GT(cell.cx, 4);
    ASSERT_GT(cell.cy, 4);
    // The two draws differ only in the last argument, the cell's fill, and each has its own
    // 40-pixel half so that they can be counted apart.
    TGlyph::Draw(&s.dc, 4, 4, kCheckedBox, vcl::clRed, 14, vcl::clNone);
    TGlyph::Draw(&s.dc, 44, 4, kCheckedBox, vcl::clRed, 14, vcl::clBlue);
    SaveForViewing(s.image, QStringLiteral("glyph-back"));

    const QRect left(4, 4, cell.cx, cell.cy), right(44, 4, cell.cx, cell.cy);
    EXPECT_GT(Count(s.image, Reddish, left), 20) << "the box and its check";
    EXPECT_EQ(Count(s.image, Bluish, left), 0);
    // Pixels with a grey of 200 or more are left out, which lets pale antialiased edges through.
    EXPECT_EQ(Count(s.image, [](QRgb c) { return !IsWhite(c) && !Reddish(c) && qGray(c) < 200; }, left), 0)
        << "only red ink (and its edges) on the untouched white";
    EXPECT_TRUE(left.contains(Box(s.image.copy(0, 0, 40, 40), [](QRgb c) { return !IsWhite(c); })))
        << "nothing outside the cell";
    EXPECT_GT(Count(s.image, Reddish, right), 20);
    EXPECT_EQ(s.At(44, 4), canvastest::kBluePx) << "the cell's corner takes the back colour";
    // The far corner is the last filled pixel: a cell 18 wide starting at 44 covers 44 to 61, and
    // 62 must still be white.
    EXPECT_EQ(s.At(44 + cell.cx - 1, 4 + cell.cy - 1), canvastest::kBluePx);
    EXPECT_EQ(s.At(44 + cell.cx, 4 + cell.cy), 0xFFFFFFFFu) << "not beyond the cell";
    EXPECT_EQ(vcl::GetBkMode(&s.dc), vcl::OPAQUE) << "the DC's mode is put back";
    EXPECT_EQ(vcl::GetBkColor(&s.dc), 0xFFFFFFu);
}

TEST_F(GlyphFixture, BackGlyphIsDrawnUnderneathUnlessItsColourIsNone)
{
    // The front glyph is the empty box; the back glyph adds the check mark, so the mark
    // shows in the back colour and the frame in the front colour.
    Surface s(80, 40);
    // The colours follow the order of the glyphs: red for the front box, blue for the one behind.
    // The blue threshold is low because the front frame covers most of the back glyph's own frame.
    TGlyph::Draw(&s.dc, 4, 4, kBox, kCheckedBox, vcl::clRed, vcl::clBlue, 14, vcl::clNone);
    TGlyph::Draw(&s.dc, 44, 4, kBox, kCheckedBox, vcl::clRed, vcl::clNone, 14, vcl::clNone);
    SaveForViewing(s.image, QStringLiteral("glyph-layers"));
    EXPECT_GT(Count(s.image, Bluish, QRect(0, 0, 40, 40)), 5);
    EXPECT_GT(Count(s.image, Reddish, QRect(0, 0, 40, 40)), 20);
    EXPECT_EQ(Count(s.image, Bluish, QRect(40, 0, 40, 40)), 0);
    EXPECT_GT(Count(s.image, Reddish, QRect(40, 0, 40, 40)), 20);
}

TEST_F(GlyphFixture, CentredOnePixelBelowTheMiddle)
{
    Surface s(60, 60);
    const vcl::TRect rc = vcl::Rect(10, 10, 50, 50);
    // The green fill makes the whole cell differ from white, so the bounding box measures the cell
    // and not just the ink.
    TGlyph::Draw(&s.dc, rc, kCheckedBox, vcl::clBlack, 12, vcl::clGreen);
    const vcl::TSize cell = TGlyph::GetCharSize(kCheckedBox, 12, {});
    const QRect cellBox = Box(s.image, [](QRgb c) { return !IsWhite(c); });
    // The target rectangle 10 to 50 shares its centre with the 60-pixel surface, hence the 60
    // here. A cell 16 high starts at (60 - 16) / 2 + 1 = 23.
    EXPECT_EQ(cellBox, QRect((60 - cell.cx) / 2, (60 - cell.cy) / 2 + 1, cell.cx, cell.cy));
}

TEST_F(GlyphFixture, EachSetDrawsFromItsInstalledFace)
{
    // FaceName reports the Windows name of the set, while FaceFor gives the family that really
    // draws; the two differ when another installed face takes over.
    struct Case {
        TGlyphSet set;
        QChar ch;
        const char *windowsFace;
        const char *family;
        bool colour; // the emoji face draws its own colours
    } cases[] = {
        {kDefault, kCheckedBox, "Segoe Fluent Icons", "Segoe Fluent Icons", false},
        {kSymbol, QChar(0x2713), "Segoe UI Symbol", "Symbola", false},
        {kEmoji, QChar(0x263A), "Segoe UI Emoji", "Noto Color Emoji", true},
    };
    int i = 0;
    for (const Case &c : cases) {
        SelectGlyphSet(c.set);
        EXPECT_EQ(TGlyph::FaceName(), QString::fromLatin1(c.windowsFace));
        Surface s(60, 60);
        TGlyph::Draw(&s.dc, 5, 5, c.ch, vcl::clBlack, 24, vcl::clNone);
        SaveForViewing(s.image, QStringLiteral("glyph-set-%1").arg(i++));
        EXPECT_EQ(TGlyph::FaceFor(c.ch).Family, QString::fromLatin1(c.family));
        EXPECT_GT(Count(s.image, [](QRgb p) { return !IsWhite(p); }), 30) << c.family;
        // The glyph is asked for in black, so more than 30 coloured pixels can only come from the
        // face's own colours.
        EXPECT_EQ(Count(s.image, Coloured) > 30, c.colour) << c.family;
    }
}

TEST_F(GlyphFixture, IconCodePointsOurIconFontLacksAreRemapped)
{
    const TGlyphFace face = TGlyph::FaceFor(kSortAscending);
    EXPECT_EQ(face.Family, QStringLiteral("Material Icons"));
    EXPECT_EQ(face.Code, 0xE5D8);
    EXPECT_EQ(TGlyph::FaceFor(kBox).Code, kBox.unicode()) << "our icon font draws it";
    Surface s(40, 40);
    TGlyph::Draw(&s.dc, 4, 4, kSortAscending, vcl::clBlack, 16, vcl::clNone);
    SaveForViewing(s.image, QStringLiteral("glyph-remapped"));
    // An upward arrow: a stem down the middle, its head at the top, empty lower corners.
    const QRect ink = Box(s.image, Dark);
    ASSERT_GE(ink.height(), 8);
    const int mid = ink.center().x();
    // The strip is three pixels wide and needs about one dark pixel per row: ink 12 high needs 11
    // of its 36 pixels, which a continuous stem gives.
    EXPECT_GE(Count(s.image, [](QRgb c) { return qGray(c) < 160; }, QRect(mid - 1, ink.top(), 3, ink.height())),
              ink.height() - 1);
    EXPECT_TRUE(IsWhite(s.At(ink.left(), ink.bottom())));
    EXPECT_TRUE(IsWhite(s.At(ink.right(), ink.bottom())));
    SelectGlyphSet(kSymbol);
    EXPECT_EQ(TGlyph::FaceFor(kSortAscending).Code, kSortAscending.unicode()) << "only the icon set is remapped";
}

TEST_F(GlyphFixture, OneCachedFontDroppedOnlyByARealChange)
{
    Surface s(40, 40);
    // Counts are compared with this starting value, so the test does not depend on fonts created
    // earlier.
    const int before = TGlyph::FontCreations();
    TGlyph::Draw(&s.dc, 0, 0, kBox, vcl::clBlack, 10, vcl::clNone);
    TGlyph::Draw(&s.dc, 0, 0, kBox, vcl::clBlack, 10, vcl::clNone);
    EXPECT_EQ(TGlyph::FontCreations(), before + 1) << "two draws of one size";
    TGlyph::Draw(&s.dc, 0, 0, kBox, vcl::clBlack, 11, vcl::clNone);
    EXPECT_EQ(TGlyph::FontCreations(), before + 2) << "another size";
    // Both calls set what is already in force, so the font of size 11 has to survive them.
    SelectGlyphStyle(0);
    SelectGlyphSet(kDefault);
    TGlyph::Draw(&s.dc, 0, 0, kBox, vcl::clBlack, 11, vcl::clNone);
    EXPECT_EQ(TGlyph::FontCreations(), before + 2) << "unchanged settings keep it";
    SelectGlyphStyle(vcl::fsBold);
    TGlyph::Draw(&s.dc, 0, 0, kBox, vcl::clBlack, 11, vcl::clNone);
    EXPECT_EQ(TGlyph::FontCreations(), before + 3) << "a style change drops it";
    SelectGlyphSet(kSymbol);
    TGlyph::Draw(&s.dc, 0, 0, kBox, vcl::clBlack, 11, vcl::clNone);
    EXPECT_EQ(TGlyph::FontCreations(), before + 4) << "a set change drops it";
}

TEST_F(GlyphFixture, SizesFollowTheLibraryDpiAndItalicIsIgnored)
{
    // Size 9 at 96 DPI is 9 * 96 / 72 = 12 pixels, negative as in Windows fonts, where the sign
    // marks a character height.
    EXPECT_EQ(TGlyph::Height(), -12);
    EXPECT_EQ(TGlyph::Size(), 9);
    EXPECT_EQ(TGlyph::GetCharSize(kBox, 9, {}).cy, 12) << "size 9 at 96 DPI: a 12-pixel cell";
    EXPECT_EQ(TGlyph::GetCharSize(kBox, 12, {vcl::fsItalic}), TGlyph::GetCharSize(kBox, 12, {}));
    vcl::TFont font(QStringLiteral("DejaVu Sans"), 12, vcl::fsItalic);
    EXPECT_EQ(TGlyph::GetCharSize(kBox, font), TGlyph::GetCharSize(kBox, 12, {}));
    UpdateDpiMetrics(144, 96, true);
    EXPECT_EQ(CurrentDpi(), 144);
    TGlyph::SetSize(9);
    // The same size at 144 DPI is 9 * 144 / 72 = 18; the other way, a height of -24 gives size 24
    // * 72 / 144 = 12.
    EXPECT_EQ(TGlyph::Height(), -18);
    EXPECT_EQ(TGlyph::GetCharSize(kBox, 9, {}).cy, 18);
    TGlyph::SetHeight(-24);
    EXPECT_EQ(TGlyph::Size(), 12);

    // The pairs sit on both sides of the limit: build 21999 is one short of it, and the high build
    // under major 6 shows that the build alone does not decide.
    struct Case {
        int major, build;
        const char *name;
    } names[] = {{10, 22000, "Segoe Fluent Icons"}, {10, 21999, "Segoe MDL2 Assets"}, {6, 30000, "Segoe MDL2 Assets"},
                 {11, 22621, "Segoe Fluent Icons"}};
    for (const Case &c : names)
        EXPECT_EQ(IconFontNameFor(c.major, c.build), QString::fromLatin1(c.name)) << c.major << "." << c.build;
}
