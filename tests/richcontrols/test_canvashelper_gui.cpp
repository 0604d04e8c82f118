// Canvas helpers and the named SVG drawing, checked by counted and sampled pixels.
#include "richcontrols/Didar.Utils.Canvas.h"
#include "richcontrols/Didar.Utils.Svg.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <gtest/gtest.h>

using namespace richtest;
using canvastest::kBluePx;
using canvastest::kRedPx;
using canvastest::kWhitePx;

namespace {

// Draws with the canvas helpers and the named SVG function on small surfaces, then counts or
// samples the pixels. The canvas fixture makes red the background colour, so a helper given no
// colour, or clDefault, paints red, and one given its own colour must leave that red in place
// afterwards. The SVG fixture fills an icon list by name, and its tests vary the list's and the
// items' settings between draws. A COLORREF holds red in its low byte, which is why 0x0000FF is
// red here and 0xFF0000 blue.
constexpr vcl::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;

// The canvas is built on the surface's device context, so the surface has to stay declared before
// it. The DPI metrics are reset at both ends because they are shared state that outlives a test,
// and one test here changes them.
struct CanvasFixture : ::testing::Test {
    Surface s{20, 20};
    vcl::TCanvas canvas{&s.dc};
    void SetUp() override
    {
        InitialiserGDIPBitmap();
        ResetDpiMetrics();
        vcl::SetBkColor(&s.dc, kRed);
    }
    void TearDown() override
    {
        ResetDpiMetrics();
        TGlyph::Reset();
        FinaliserGDIPBitmap();
    }
    // Counts exact matches only, so a pixel blended at an edge is not included.
    int CountPx(QRgb px) { return Count(s.image, [px](QRgb c) { return c == px; }); }
};

} // namespace

TEST_F(CanvasFixture, FrameChamferedLeavesTheFourCornersOut)
{
    TCanvasHelper::FrameChamfered(canvas, 0, 0, 4, 4);
    // A 4 by 4 frame has 12 border pixels; without the four corners 8 remain.
    EXPECT_EQ(CountPx(kRedPx), 8);
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}, {1, 1}, {2, 2}})
        EXPECT_EQ(s.At(x, y), kWhitePx) << x << "," << y;
    EXPECT_EQ(s.At(1, 0), kRedPx);
    EXPECT_EQ(s.At(0, 2), kRedPx);
    EXPECT_EQ(s.At(3, 1), kRedPx);
    EXPECT_EQ(s.At(2, 3), kRedPx);
}

TEST_F(CanvasFixture, LinesIncludeBothEndsAndPutTheBackgroundColourBack)
{
    TCanvasHelper::HLine(canvas, 2, 1, 5);
    // Columns 2 to 5 of row 1, both ends included, make 4 pixels.
    EXPECT_EQ(CountPx(kRedPx), 4);
    EXPECT_EQ(s.At(5, 1), kRedPx);
    EXPECT_EQ(s.At(6, 1), kWhitePx);
    TCanvasHelper::VLine(canvas, 10, 3, 9, vcl::clBlue);
    EXPECT_EQ(CountPx(kBluePx), 7);
    EXPECT_EQ(s.At(10, 9), kBluePx);
    TCanvasHelper::HLine(canvas, 0, 15, 2, vcl::clBlue);
    // The 7 pixels of the vertical line (rows 3 to 9) plus 3 of this one (columns 0 to 2).
    EXPECT_EQ(CountPx(kBluePx), 10);
    EXPECT_EQ(vcl::GetBkColor(&s.dc), kRed) << "the colour overloads restore it";
    // Start and end are the same, which still draws one pixel.
    TCanvasHelper::VLine(canvas, 19, 0, 0);
    EXPECT_EQ(s.At(19, 0), kRedPx);
    TCanvasHelper::SetBackColor(canvas, vcl::clBlue);
    EXPECT_EQ(vcl::GetBkColor(&s.dc), kBlue);
}

TEST_F(CanvasFixture, FrameOpaqueWidthFollowsTheDpiFactor)
{
    struct Case {
        int dpi, width;
    } cases[] = {{96, 1}, {120, 1}, {144, 2}, {192, 2}, {240, 2}}; // 2.5 rounds to even
    for (const Case &c : cases) {
        ResetDpiMetrics();
        UpdateDpiMetrics(c.dpi, 96, true);
        s.image.fill(kWhitePx);
        EXPECT_EQ(FrameOpaque(canvas, vcl::Rect(2, 2, 12, 12), vcl::clBlue), c.width) << c.dpi;
        // The 10 by 10 square less its untouched inside: width 1 gives 100 - 64 = 36, width 2
        // gives 100 - 36 = 64.
        EXPECT_EQ(CountPx(kBluePx), 100 - (10 - 2 * c.width) * (10 - 2 * c.width)) << c.dpi;
        EXPECT_EQ(vcl::GetBkColor(&s.dc), kRed);
    }
    s.image.fill(kWhitePx);
    // The DPI is still 240 from the last case, yet a width passed by the caller is used as it is.
    // The inside left is 4 by 4, hence the 16 below.
    EXPECT_EQ(FrameOpaque(canvas, vcl::Rect(0, 0, 10, 10), vcl::clDefault, 3), 3);
    EXPECT_EQ(CountPx(kRedPx), 100 - 16) << "clDefault: the background colour";
}

TEST_F(CanvasFixture, FillFramedShrinksInsideTheFrame)
{
    TCanvasHelper::FillRectFramed(canvas, vcl::Rect(0, 0, 6, 6), vcl::clBlue, vcl::clGreen);
    // The frame takes 36 - 16 = 20 pixels of the 6 by 6 rectangle, and the 4 by 4 inside gets the
    // fill.
    EXPECT_EQ(CountPx(0xFF008000), 20) << "a one-pixel frame in clGreen";
    EXPECT_EQ(CountPx(kBluePx), 16);
    // Takes a width and a height, not a right and bottom edge: 5 by 5 from column 10 is 25 pixels.
    TCanvasHelper::FillBoundsFramed(canvas, 10, 0, 5, 5, vcl::clDefault, vcl::clNone);
    EXPECT_EQ(CountPx(kRedPx), 25) << "no frame; the background colour inside";
    EXPECT_EQ(vcl::GetBkColor(&s.dc), kRed);
}

TEST_F(CanvasFixture, AlphaFillsBlendOverWhatIsThere)
{
    TCanvasHelper::FillAlpha(canvas, vcl::Rect(0, 0, 8, 8), vcl::clRed, 128);
    const QRgb p = s.At(3, 3);
    // Red over white stays at 255 in the red channel, while green and blue keep (255 - 128) / 255
    // of the white, about 127.
    EXPECT_EQ(qRed(p), 255);
    EXPECT_NEAR(qGreen(p), 127, 2);
    EXPECT_NEAR(qBlue(p), 127, 2);
    EXPECT_EQ(Count(s.image, [p](QRgb c) { return c == p; }), 64) << "the whole rectangle, evenly";

    TCanvasHelper::FillAlphaChamfered(canvas, vcl::Rect(10, 10, 16, 16), vcl::clBlue, 255);
    // The right and bottom edges are exclusive, so the square is 6 by 6 with its last pixel at 15,
    // and the chamfer drops four corners.
    EXPECT_EQ(CountPx(kBluePx), 36 - 4);
    for (auto [x, y] : {std::pair{10, 10}, {15, 10}, {10, 15}, {15, 15}})
        EXPECT_EQ(s.At(x, y), kWhitePx) << x << "," << y;
}

TEST_F(CanvasFixture, GlyphRoundRectBitmapAndClip)
{
    Surface big(60, 40);
    vcl::TCanvas c(&big.dc);
    c.Font().SetColor(vcl::clGreen);
    c.Font().SetSize(12);
    c.Font().SetStyle(vcl::fsUnderline);
    TCanvasHelper::DrawGlyph(c, vcl::Rect(0, 0, 30, 30), QChar(0xE73A), vcl::clNone);
    EXPECT_EQ(TGlyph::Style(), vcl::TFontStyles(vcl::fsUnderline)) << "the canvas font's style";
    // With clNone passed, the glyph comes out in the font's green.
    EXPECT_GT(Count(big.image, Greenish, QRect(0, 0, 30, 30)), 20);
    EXPECT_EQ(Count(big.image, [](QRgb x) { return !IsWhite(x); }, QRect(30, 0, 30, 40)), 0);

    TCanvasHelper::DrawRoundRect(c, vcl::Rect(32, 2, 58, 22), 8, AllRoundCorners(), vcl::clRed, vcl::clBlue, 1);
    EXPECT_EQ(big.At(45, 12), kBluePx);
    EXPECT_TRUE(Reddish(big.At(45, 2))) << "the outline";
    EXPECT_EQ(big.At(32, 2), kWhitePx) << "a rounded corner";
    // Only the top left corner is rounded this time, so the outline must reach the last column,
    // 57, in the top row.
    TCanvasHelper::DrawRoundRect(c, vcl::Rect(32, 24, 58, 38), 8, rcTopLeft, vcl::clRed, vcl::clBlue, 1);
    EXPECT_EQ(big.At(32, 24), kWhitePx) << "the rounded corner";
    EXPECT_TRUE(Reddish(big.At(57, 24))) << "a square corner";
    big.image.fill(kWhitePx);
    TCanvasHelper::DrawRoundRect(c, vcl::Rect(32, 24, 58, 38), 8, AllRoundCorners(), vcl::clNone, vcl::clBlue, 1);
    EXPECT_EQ(big.At(45, 30), kWhitePx) << "without a pen the drawing surface draws nothing";

    TGPBitmap bmp(4, 4);
    bmp.Clear(0xFFFF0000);
    TCanvasHelper::DrawBitmap(canvas, 16, 16, bmp, vcl::clDefault, 255);
    EXPECT_EQ(s.At(17, 17), kRedPx);
    EXPECT_EQ(s.At(15, 15), kWhitePx);

    TCanvasHelper::ClipTo(canvas, 0, 0, 5, 5);
    TCanvasHelper::HLine(canvas, 0, 8, 10);
    EXPECT_EQ(s.At(1, 8), kWhitePx) << "outside the clip";
    TCanvasHelper::HLine(canvas, 0, 2, 10);
    // The clip ends before column 5, so column 4 is the last one painted.
    EXPECT_EQ(s.At(4, 2), kRedPx);
    EXPECT_EQ(s.At(5, 2), kWhitePx);
    TCanvasHelper::ResetClip(canvas);
    // The same line that the clip suppressed above, now drawn in full.
    TCanvasHelper::HLine(canvas, 0, 8, 10);
    EXPECT_EQ(s.At(9, 8), kRedPx);

    ISmart<vcl::TGPGraphics> g = TCanvasHelper::Graphics(canvas);
    ASSERT_TRUE(g.Invoke());
    EXPECT_EQ(g->GetHDC(), &s.dc);
}

TEST_F(CanvasFixture, TextCenteredIsCentredAndClipped)
{
    Surface big(80, 30);
    vcl::TCanvas c(&big.dc);
    c.Font().SetName(QStringLiteral("DejaVu Sans"));
    c.Font().SetSize(9);
    c.Font().SetColor(vcl::clBlack);
    c.Brush().SetStyle(vcl::bsClear);
    const vcl::TRect r = vcl::Rect(10, 5, 70, 25);
    // Measured on the same canvas and font as the drawing, so the expected left edge can be worked
    // out as 10 + (60 - width) / 2.
    const vcl::TSize size = c.TextExtent(QStringLiteral("HH"));
    TCanvasHelper::TextCentered(c, r, QStringLiteral("HH"));
    const QRect ink = Box(big.image, Dark);
    ASSERT_FALSE(ink.isEmpty());
    const int x = r.Left + (r.Width() - size.cx) / 2;
    EXPECT_GE(ink.left(), x);
    EXPECT_LE(ink.right(), x + size.cx);
    // The middle of the rectangle is (10 + 70) / 2 = 40; the tolerance allows for the blank space
    // around the letters.
    EXPECT_NEAR(ink.center().x(), 40, 2);

    big.image.fill(kWhitePx);
    TCanvasHelper::TextCentered(c, vcl::Rect(30, 5, 50, 25), QStringLiteral("HHHHHHHHHHHHHHHH"));
    // Any pixel that is not white counts here, so even a pale blended edge outside columns 30 to
    // 49 would fail the test.
    const QRect clipped = Box(big.image, [](QRgb p) { return !IsWhite(p); });
    EXPECT_GE(clipped.left(), 30);
    EXPECT_LE(clipped.right(), 49);
}

namespace {

// A top half in red and a bottom half in green; a square document.
const char *kHalves = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
<rect x="0" y="0" width="10" height="5" fill="#ff0000"/><rect x="0" y="5" width="10" height="5" fill="#00ff00"/></svg>)";
// No fill of its own: black, the root's fill when one is given.
const char *kPlain = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";

// Items keep the order they are added in, and a later test relies on "Halves" being item 0.
// "Broken" stays in the list under its name although its document cannot be parsed.
struct SvgFixture : ::testing::Test {
    TSVGIconImageCollection list;
    Surface s{60, 30};
    void SetUp() override
    {
        list.Add(QString::fromLatin1(kHalves), QStringLiteral("Halves"));
        list.Add(QString::fromLatin1(kPlain), QStringLiteral("Plain"));
        list.Add(QStringLiteral("<svg><rect"), QStringLiteral("Broken"));
    }
};

} // namespace

TEST_F(SvgFixture, DrawsTheNamedItemStretchedOverTheRectangle)
{
    // The name is given in lower case, so the lookup must ignore case. The square document covers
    // 40 by 20 pixels, with red in rows 0 to 9 and green in rows 10 to 19.
    EXPECT_TRUE(DrawNamed(list, &s.dc, vcl::Rect(0, 0, 40, 20), QStringLiteral("halves"), 1.0f));
    SaveForViewing(s.image, QStringLiteral("svg-halves"));
    EXPECT_TRUE(Reddish(s.At(1, 1))) << "the aspect is not kept: red reaches the left edge";
    EXPECT_TRUE(Reddish(s.At(38, 8)));
    EXPECT_TRUE(Greenish(s.At(1, 12)));
    EXPECT_TRUE(Greenish(s.At(38, 18)));
    EXPECT_EQ(s.At(41, 10), kWhitePx);
    EXPECT_FALSE(DrawNamed(list, &s.dc, vcl::Rect(0, 0, 40, 20), QStringLiteral("Absent"), 1.0f));
    // The result tells whether the name was found, not whether something was drawn.
    EXPECT_TRUE(DrawNamed(list, &s.dc, vcl::Rect(44, 0, 60, 20), QStringLiteral("Broken"), 1.0f))
        << "found; a document that does not parse draws nothing";
    EXPECT_EQ(Count(s.image, [](QRgb c) { return !IsWhite(c); }, QRect(42, 0, 18, 30)), 0);
}

TEST_F(SvgFixture, ColourGreyAndOpacitySettings)
{
    // Each case sets the list's colour, its root-only flag, the item's own colour and the grey
    // flag, then names the test for one sample in each half. The grey case leaves both colours
    // unset, so the grey must come from the document's own red and green.
    struct Case {
        const char *name;
        vcl::TColor listColor;
        bool rootOnly;
        vcl::TColor itemColor;
        bool gray;
        std::function<bool(QRgb)> top, bottom;
    } cases[] = {
        {"Halves", vcl::clBlue, false, vcl::clDefault, false, Bluish, Bluish},
        {"Halves", vcl::clBlue, true, vcl::clDefault, false, Reddish, Greenish}, // own fills stay
        {"Plain", vcl::clBlue, true, vcl::clDefault, false, Bluish, Bluish},     // the root's fill
        {"Halves", vcl::clBlue, false, vcl::clLime, false, Greenish, Greenish},  // the item's own wins
        {"Halves", vcl::clNone, false, vcl::clDefault, true,
         [](QRgb c) { return !Coloured(c) && !IsWhite(c); }, [](QRgb c) { return !Coloured(c) && !IsWhite(c); }},
    };
    for (const Case &c : cases) {
        list.SetFixedColor(c.listColor);
        list.SetApplyFixedColorToRootOnly(c.rootOnly);
        list.SetGrayScale(c.gray);
        const int index = list.IndexOf(QString::fromLatin1(c.name));
        list.Item(index)->SetFixedColor(c.itemColor);
        s.image.fill(kWhitePx);
        ASSERT_TRUE(DrawNamed(list, &s.dc, vcl::Rect(0, 0, 20, 20), QString::fromLatin1(c.name), 1.0f));
        EXPECT_TRUE(c.top(s.At(10, 2))) << c.name << " " << std::hex << s.At(10, 2);
        EXPECT_TRUE(c.bottom(s.At(10, 17))) << c.name << " " << std::hex << s.At(10, 17);
        list.Item(index)->SetFixedColor(vcl::clDefault);
    }
    // The list's settings are cleared first, so only the item's own flag can take the colour away.
    list.SetFixedColor(vcl::clNone);
    list.SetGrayScale(false);
    list.Item(0)->SetGrayScale(true);
    s.image.fill(kWhitePx);
    DrawNamed(list, &s.dc, vcl::Rect(0, 0, 20, 20), QStringLiteral("Halves"), 1.0f);
    EXPECT_FALSE(Coloured(s.At(10, 2))) << "the item asks for grey";
    list.Item(0)->SetGrayScale(false);

    s.image.fill(kWhitePx);
    DrawNamed(list, &s.dc, vcl::Rect(0, 0, 20, 20), QStringLiteral("Halves"), 0.5f);
    const QRgb half = s.At(10, 2);
    EXPECT_EQ(qRed(half), 255);
    // Red at half opacity leaves half of the white in the green channel: 255 * 0.5 is about 128.
    EXPECT_NEAR(qGreen(half), 128, 3) << "half opacity over white";
    s.image.fill(kWhitePx);
    DrawNamed(list, &s.dc, vcl::Rect(0, 0, 20, 20), QStringLiteral("Halves"), 0.0f);
    EXPECT_EQ(s.At(10, 2), kWhitePx);
}
