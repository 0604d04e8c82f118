// SVG documents from resources, the tree glyph set at three resolutions, the window
// button and the colour swatch of edit atoms, checked by sampled pixels.
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Resources.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.Glyphs.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <functional>

using namespace richtest;
using canvastest::kWhitePx;

namespace {

// Channels run from 0 to 255 with the alpha divided out, so a predicate can judge the ink's colour
// separately from how much of the pixel it covers.
struct Pixel {
    int a, r, g, b; // not premultiplied
};

// Reads the word as alpha, red, green, blue from the top byte down and undoes the
// premultiplication. With 0x80400000 the alpha is 128 and the stored red 64, which becomes 64 *
// 255 / 128 = 127, rounded down.
Pixel At(const TGPBitmap &bitmap, int x, int y)
{
    const std::uint32_t w = bitmap.GetPixel(x, y);
    const int a = int(w >> 24);
    // A fully transparent pixel has no colour to recover, so it yields 0 instead of dividing by
    // zero.
    auto un = [a](std::uint32_t c) { return a == 0 ? 0 : int(c * 255 / std::uint32_t(a)); };
    return {a, un((w >> 16) & 0xFF), un((w >> 8) & 0xFF), un(w & 0xFF)};
}

bool Transparent(Pixel p) { return p.a == 0; }
bool Opaque(Pixel p) { return p.a >= 230; }
// The alpha test is needed here: a transparent pixel comes out of At() with all channels 0 and
// would otherwise pass as black ink. 160 still accepts edges softened by anti-aliasing.
bool DarkInk(Pixel p) { return p.a >= 160 && p.r < 110 && p.g < 110 && p.b < 110; }
bool WhiteFill(Pixel p) { return Opaque(p) && p.r > 240 && p.g > 240 && p.b > 240; }
// Compares channels with each other, not with one exact colour, so blended edge pixels of the bar
// still count.
bool Teal(Pixel p) { return p.a >= 160 && p.g > p.r + 60 && p.b > p.r + 60; }

// A point of a glyph drawn in `units` x `units`, at the bitmap's scale.
QPoint Scaled(double x, double y, int units, int side) { return QPoint(int(x * side / units), int(y * side / units)); }

// A point to probe, in the drawing units of the glyph and not in pixels, so that one table serves
// all three resolutions. The text in `what` appears only in the failure message.
struct Sample {
    double x, y;
    std::function<bool(Pixel)> holds;
    const char *what;
};

// The DPI metrics are global, so they are reset on both sides of each test. TearDown also runs
// after a failed ASSERT, so a test that stops halfway leaves no scaled sizes to the next one.
struct DpiFixture : ::testing::Test {
    void SetUp() override { ResetDpiMetrics(); }
    void TearDown() override
    {
        ResetDpiMetrics();
        TGlyph::Reset();
    }
};

// The whole glyph as drawn on white, to look at (ZEL_SAVE_PNG).
QImage OnWhite(TGPBitmap &bitmap)
{
    QImage out(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    out.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is returned.
    QPainter(&out).drawImage(0, 0, bitmap.Image());
    return out;
}

} // namespace

TEST(SvgResourceTest, LoadsDocumentsAndAnswersNullForAMissingName)
{
    const ISVG svg = LoadSvgFromResource(QStringLiteral("treenodecheckbox"));
    ASSERT_NE(svg, nullptr) << "found without regard to case";
    EXPECT_TRUE(svg->IsValid());
    // A square picture in 40 x 20 becomes 20 x 20 and starts at x = 10. So x = 5 lies in the empty
    // margin and (20, 10) is the middle of the box.
    const QImage image = svg->Render(QSize(40, 20));
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(qAlpha(image.pixel(5, 10)), 0) << "kept at its proportions: a square centred in 40 x 20";
    EXPECT_EQ(image.pixel(20, 10), 0xFFFFFFFFu) << "the box's white inside";
    // With false the proportions are given up and the 20 units of width spread over 40 pixels. The
    // left side of the box, near unit 4, then lands at x = 8, which the centred rendering leaves
    // outside the picture.
    EXPECT_GT(qAlpha(svg->Render(QSize(40, 20), false).pixel(8, 10)), 0) << "stretched, the box reaches x = 8";

    EXPECT_EQ(LoadSvgFromResource(QStringLiteral("NoSuchPictureAnywhere")), nullptr);
    // An empty name is answered like an unknown one, with null and not with an invalid document.
    EXPECT_EQ(LoadSvgFromResource(QString()), nullptr);
}

// A resource that exists but cannot be read gives an object that is not null and not valid, unlike
// a missing name. Callers therefore have to check both.
TEST(SvgResourceTest, AResourceThatIsNoSvgDrawsNothing)
{
    vcl::RegisterResource(QStringLiteral("TruncatedSvgForTest"),
                          QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" he"));
    // The length is given because the bytes contain zeros: 8 + 4 + 4 = 16. Without it the array
    // would end at the first zero, after 8 bytes.
    vcl::RegisterResource(QStringLiteral("PngBytesForTest"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    for (const char *name : {"TruncatedSvgForTest", "PngBytesForTest"}) {
        const ISVG svg = LoadSvgFromResource(QString::fromLatin1(name));
        ASSERT_NE(svg, nullptr) << name;
        EXPECT_FALSE(svg->IsValid()) << name;
        EXPECT_TRUE(svg->Render(QSize(10, 10)).isNull()) << name;

        // The target starts at another size and filled with opaque red, so a bitmap that was not
        // resized, or not cleared, shows up in the two checks below.
        TGPBitmap bitmap(3, 3);
        bitmap.Clear(0xFFFF0000u);
        RenderSvgResource(bitmap, QString::fromLatin1(name), 16);
        ASSERT_EQ(bitmap.Width(), 16) << "sized even so";
        EXPECT_EQ(Count(bitmap.Image(), [](QRgb p) { return p != 0; }), 0) << name << ": left transparent";
    }
    // A missing resource takes the same path from the caller's view: the bitmap, here one without
    // a size of its own, still becomes 7 x 7, and its centre pixel is transparent.
    TGPBitmap missing;
    RenderSvgResource(missing, QStringLiteral("NoSuchPictureAnywhere"), 7);
    EXPECT_EQ(missing.Width(), 7);
    EXPECT_EQ(missing.GetPixel(3, 3), 0u);
}

TEST_F(DpiFixture, TheGlyphSetIsRenderedAtTheSizesOfEachResolution)
{
    // `e` and `c` grow with the resolution, 12 to 15 to 18 and 20 to 25 to 30. `plusMinus` is `e`
    // plus a fixed 2, not 14 scaled: at 120 DPI it is 15 + 2 = 17.
    struct Case {
        int dpi, e, plusMinus, c;
    } cases[] = {{96, 12, 14, 20}, {120, 15, 17, 25}, {144, 18, 20, 30}};
    // Points in the units each picture is drawn in (12, 14 or 20 to the side).
    const std::vector<Sample> chevronDown = {{6, 7.4, DarkInk, "the point of the chevron"},
                                             {3, 4.5, DarkInk, "its left arm"},
                                             {6, 2.5, Transparent, "nothing above the point"},
                                             {6, 11, Transparent, "nor below"},
                                             {0.5, 0.5, Transparent, "corner"}};
    // The point is tested for coverage only, because this chevron keeps its grey and DarkInk would
    // tie the test to a shade.
    const std::vector<Sample> chevronRight = {{7.4, 6, [](Pixel p) { return p.a >= 160; }, "the point, to the right"},
                                              {2.5, 6, Transparent, "nothing left of it"},
                                              {11, 6, Transparent, "nor right"}};
    // The order matters: `plus` below copies this table and replaces the entry at index 2, the
    // point above the bar.
    const std::vector<Sample> minus = {{7, 7, Teal, "the teal bar"},
                                       {4.6, 7, Teal, "its left end"},
                                       {7, 4.6, WhiteFill, "no upright"},
                                       {7, 2.2, WhiteFill, "white inside the box"},
                                       {0.3, 7, [](Pixel p) { return p.a > 100 && p.r > 110 && p.r < 210; }, "grey border"},
                                       {0.2, 0.2, [](Pixel p) { return p.a < 100; }, "rounded corner"}};
    std::vector<Sample> plus = minus;
    // Above the bar is the one sampled place where the two pictures differ: white for the minus,
    // teal for the plus.
    plus[2] = {7, 4.6, Teal, "the upright"};
    const std::vector<Sample> box = {{10, 10, WhiteFill, "white inside"},
                                     {3.6, 10, DarkInk, "left side"},
                                     {16.4, 10, DarkInk, "right side"},
                                     {1, 1, Transparent, "margin"}};
    std::vector<Sample> checked = box;
    // Index 0 is the white centre of the plain box. It gives way to a point on the tick, while the
    // side and margin samples stay in force.
    checked[0] = {8.75, 12.2, DarkInk, "the bottom of the tick"};
    checked.push_back({12.5, 8.6, DarkInk, "its long stroke"});
    checked.push_back({6, 6, WhiteFill, "white above the tick"});
    const std::vector<Sample> radioOn = {{10, 10, DarkInk, "the dot"},
                                         {3.7, 10, DarkInk, "the ring"},
                                         {5.2, 10, WhiteFill, "white between ring and dot"},
                                         {4, 4, Transparent, "outside the circle"}};
    std::vector<Sample> radioOff = radioOn;
    // Only the centre changes. The ring, the white gap and the outside are the same as for the
    // selected button.
    radioOff[0] = {10, 10, WhiteFill, "no dot"};
    // The arrow must have a middling alpha, 60 to 190, and be nearly black once the alpha is
    // divided out. An opaque grey arrow would look similar on white but fail here.
    const std::vector<Sample> window = {
        {4.75, 15.25, DarkInk, "the box's corner"},
        {12, 8, [](Pixel p) { return p.a >= 60 && p.a <= 190 && p.r < 40; }, "the half-transparent arrow"},
        {7, 12, Transparent, "empty inside the box"},
        {18.5, 18.5, Transparent, "margin"}};
    // `units` also decides which size of the case applies. The Expand glyphs go with the downward
    // chevron and the minus, the Collapse glyphs with the rightward chevron and the plus, so the
    // names follow the state of the node and not what a click would do.
    struct Glyph {
        TTreeGlyph glyph;
        int units;
        const std::vector<Sample> *samples;
    } glyphs[] = {{tgTreeNodeExpand, 12, &chevronDown}, {tgTreeNodeCollapse, 12, &chevronRight},
                  {tgZELExpand, 14, &minus},            {tgZELCollapse, 14, &plus},
                  {tgTreeNodeCheckBox, 20, &box},       {tgTreeNodeCheckedBox, 20, &checked},
                  {tgTreeNodeRadioOn, 20, &radioOn},    {tgTreeNodeRadioOff, 20, &radioOff},
                  {tgOpenWindow, 20, &window}};

    for (const Case &c : cases) {
        // Each round starts from the reset metrics, so a resolution is never applied on top of the
        // one before. The old bitmaps are freed before the set is requested again.
        ResetDpiMetrics();
        UpdateDpiMetrics(c.dpi, 96, true);
        FreeTreeGlyphBitmaps();
        TreeGlyphBitmaps();
        for (const Glyph &g : glyphs) {
            TGPBitmap &bitmap = TreeGlyphBitmap(g.glyph);
            const int side = g.units == 12 ? c.e : g.units == 14 ? c.plusMinus : c.c;
            const QString name = TreeGlyphResourceName(g.glyph);
            SaveForViewing(OnWhite(bitmap), QStringLiteral("treeglyph-%1-%2").arg(name).arg(c.dpi));
            // Fatal, because the sample positions below are computed from `side` and would mean
            // nothing in a bitmap of another size.
            ASSERT_EQ(bitmap.Width(), side) << name.toStdString() << " at " << c.dpi;
            ASSERT_EQ(bitmap.Height(), side);
            for (const Sample &s : *g.samples) {
                // At 120 DPI the chevron's point (6, 7.4) becomes (6 * 15 / 12, 7.4 * 15 / 12) =
                // (7.5, 9.25), cut to pixel (7, 9). At 96 DPI side and units are equal and only
                // the fraction is dropped.
                const QPoint p = Scaled(s.x, s.y, g.units, side);
                const Pixel px = At(bitmap, p.x(), p.y());
                EXPECT_TRUE(s.holds(px)) << name.toStdString() << " at " << c.dpi << " DPI, " << s.what << " ("
                                         << p.x() << ", " << p.y() << "): a=" << px.a << " rgb " << px.r << ","
                                         << px.g << "," << px.b;
            }
        }
        // Counts pixels that have some alpha and some colour. Premultiplied black has zero in all
        // three channels at whatever opacity, so soft edges do not disturb the count.
        EXPECT_EQ(Count(TreeGlyphBitmap(tgTreeNodeExpand).Image(), [](QRgb w) { return qAlpha(w) && (w & 0xFFFFFF); }), 0)
            << "the expanded chevron is made black";
        EXPECT_GT(Count(TreeGlyphBitmap(tgTreeNodeCollapse).Image(), [](QRgb w) { return qAlpha(w) && (w & 0xFFFFFF); }), 0)
            << "the collapsed one keeps its grey";
    }
}

TEST_F(DpiFixture, AChangedResolutionRendersTheSetAgainOnce)
{
    FreeTreeGlyphBitmaps();
    // The counter is read as a starting point and compared by difference, since other tests in the
    // same process also cause builds.
    const int builds = TreeGlyphBuildCount();
    EXPECT_EQ(TreeGlyphBitmap(tgTreeNodeCheckBox).Width(), 20);
    EXPECT_EQ(TreeGlyphBitmap(tgTreeNodeRadioOn).Width(), 20);
    EXPECT_EQ(TreeGlyphBuildCount(), builds + 1) << "built once, on first use";
    // The reference is kept across the change of resolution. Code that holds a bitmap must see the
    // new picture through it, so the set may not be replaced by new objects.
    TGPBitmap &held = TreeGlyphBitmap(tgTreeNodeCheckBox);
    UpdateDpiMetrics(144, 96, true);
    EXPECT_EQ(TreeGlyphBitmap(tgTreeNodeCheckBox).Width(), 30);
    EXPECT_EQ(&TreeGlyphBitmap(tgTreeNodeCheckBox), &held) << "rendered again in place";
    // The lookups above have already brought the set up to date. That a held reference changes
    // without a new lookup is not shown here.
    EXPECT_EQ(held.Width(), 30);
    EXPECT_EQ(TreeGlyphBitmap(tgTreeNodeExpand).Width(), 18);
    EXPECT_EQ(TreeGlyphBitmap(tgZELCollapse).Width(), 20) << "the scaled 18 plus two";
    EXPECT_EQ(TreeGlyphBuildCount(), builds + 2);
    UpdateDpiMetrics(144, 144, true); // another control reporting the same DPI
    TreeGlyphBitmap(tgOpenWindow);
    EXPECT_EQ(TreeGlyphBuildCount(), builds + 2) << "same DPI: no new rendering";
}

TEST_F(DpiFixture, WindowButtonTintsCentresAndMovesWhenPressed)
{
    const QRgb blue = canvastest::kBluePx, disabled = qRgb(0xD0, 0xD0, 0xD0), dimmed = qRgb(0xB8, 0xB8, 0xB8);
    // Hot appears together with disabled and with dimmed to fix the priority: both win over the
    // blue. Pressed alone keeps black and only moves the glyph.
    struct Case {
        bool hot, pressed, disabled, dimmed;
        QRgb darkest;                    // the opaque box in that colour
        // Applied to the whole surface, background included, so each condition must also hold for
        // white. Blue ink mixed with white keeps blue at 255 and lowers red and green equally.
        std::function<bool(QRgb)> tint; // every inked pixel
    } cases[] = {
        {false, false, false, false, 0xFF000000u, [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }},
        {true, false, false, false, blue, [](QRgb c) { return qBlue(c) == 255 && qRed(c) == qGreen(c); }},
        {false, false, true, false, disabled, [](QRgb c) { return qRed(c) == qGreen(c) && qRed(c) >= 0xD0; }},
        {true, false, true, false, disabled, [](QRgb c) { return qRed(c) == qGreen(c) && qRed(c) >= 0xD0; }},
        {true, false, false, true, dimmed, [](QRgb c) { return qRed(c) == qGreen(c) && qRed(c) >= 0xB8; }},
        {false, true, false, false, 0xFF000000u, [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }},
    };
    for (int dpi : {96, 120, 144}) {
        ResetDpiMetrics();
        UpdateDpiMetrics(dpi, 96, true);
        TGPBitmap &glyph = TreeGlyphBitmap(tgOpenWindow);
        // Read inside the loop, after the update, because the value changes with the resolution.
        const int side = TreeCheckWidth;
        ASSERT_EQ(glyph.Width(), side);
        // The expected place is derived from the ink of the bitmap itself, so the glyph's inner
        // margins need no numbers here.
        const QRect own = Box(glyph.Image(), [](QRgb w) { return qAlpha(w) != 0; });
        const int cell = 2 * side;
        for (const Case &c : cases) {
            Surface s(cell, cell);
            DrawOpenWindowGlyph(&s.dc, vcl::Rect(0, 0, cell, cell), c.hot, c.pressed, c.disabled, c.dimmed);
            const auto inked = [](QRgb p) { return !IsWhite(p); };
            SaveForViewing(s.image, QStringLiteral("openwindow-%1-%2%3%4%5").arg(dpi).arg(c.hot).arg(c.pressed).arg(c.disabled).arg(c.dimmed));
            // The halves are cut to whole pixels: a 25-pixel glyph in a 50-pixel cell starts at
            // 12. Pressing moves it by Px1 both right and down.
            const int offset = (cell - side) / 2 + (c.pressed ? Px1 : 0);
            EXPECT_EQ(Box(s.image, inked), own.translated(offset, offset))
                << dpi << " DPI " << c.hot << c.pressed << c.disabled << c.dimmed;
            EXPECT_EQ(Count(s.image, c.tint), Count(s.image, [](QRgb) { return true; }))
                << "only the tint over white " << c.hot << c.pressed << c.disabled << c.dimmed;
            // More than `side` pixels must have the exact colour. The half-transparent arrow
            // blends with the white into other shades, so it is the outline of the box that has to
            // supply them.
            EXPECT_GT(Count(s.image, [&](QRgb p) { return p == c.darkest; }), side) << "the opaque box";
        }
    }
}

TEST_F(DpiFixture, ColourSwatchFramesAndFillsInTheStateColours)
{
    // A system colour is only an index until ColorToRGB resolves it. The channels are then taken
    // apart and repacked, since the VCL keeps red in the lowest byte and QRgb keeps blue there.
    const auto rgb = std::uint32_t(vcl::ColorToRGB(vcl::clHighlight));
    const QRgb highlight = qRgb(vcl::GetRValue(rgb), vcl::GetGValue(rgb), vcl::GetBValue(rgb));
    const QRgb disabled = qRgb(0xD0, 0xD0, 0xD0), dimmed = qRgb(0xB8, 0xB8, 0xB8), red = canvastest::kRedPx;
    // Hot changes the frame alone. Disabled and dimmed replace both frame and fill, so the brush's
    // red must vanish, and disabled wins over hot.
    struct Case {
        bool hot, pressed, disabled, dimmed;
        QRgb frame, fill;
    } cases[] = {
        {false, false, false, false, 0xFF000000u, red}, {true, false, false, false, highlight, red},
        {true, false, true, false, disabled, disabled},   {false, false, false, true, dimmed, dimmed},
        {false, true, false, false, 0xFF000000u, red},
    };
    struct Dpi {
        int dpi, side;
    } dpis[] = {{96, 18}, {120, 22}, {144, 27}}; // 18 x 1.25 = 22.5, to even
    for (const Dpi &d : dpis) {
        ResetDpiMetrics();
        UpdateDpiMetrics(d.dpi, 96, true);
        ASSERT_EQ(CheckGlyphBox, d.side);
        for (const Case &c : cases) {
            Surface s(40, 40);
            vcl::TCanvas canvas(&s.dc);
            // The brush is the input for the fill colour: DrawColorSwatch takes it from the
            // canvas, not as a parameter.
            canvas.Brush().SetColor(vcl::clRed);
            DrawColorSwatch(canvas, vcl::Rect(0, 0, 40, 40), c.hot, c.pressed, c.disabled, c.dimmed);
            const int o = c.pressed ? Px1 : 0;
            // The frame lies one pixel inside the centred box. At 96 DPI the box starts at (40 -
            // 18) / 2 = 11, so the frame runs from 12 to 27. At 144 DPI it starts at 13 / 2 = 6
            // and the frame runs from 7 to 31.
            const int first = (40 - d.side) / 2 + 1 + o, last = (40 - d.side) / 2 + d.side - 2 + o;
            const auto what = [&] { return testing::Message() << d.dpi << " DPI " << c.hot << c.pressed << c.disabled << c.dimmed; };
            EXPECT_EQ(s.At(first, first), c.frame) << what();
            EXPECT_EQ(s.At(last, (first + last) / 2), c.frame) << what();
            EXPECT_EQ(s.At(first + 1, first + 1), kWhitePx) << what() << ": the ring between frame and fill";
            EXPECT_EQ(s.At(first + 2, first + 2), c.fill) << what();
            EXPECT_EQ(s.At(last - 2, last - 2), c.fill) << what();
            EXPECT_EQ(s.At(last - 1, last - 1), kWhitePx) << what();
            // The frame is side - 2 wide, and frame and ring take two pixels on either side. For
            // 18 that leaves 12, the pixels 14 to 25.
            const int inner = d.side - 2 - 4;
            EXPECT_EQ(Count(s.image, [&](QRgb p) { return p == c.fill; }, QRect(first + 2, first + 2, inner, inner)),
                      inner * inner)
                << what();
        }
    }
}

TEST_F(DpiFixture, IconGlyphsScaleWithTheLibraryResolution)
{
    const QChar placeholder(0xEB9F);
    // Zero lets the first resolution pass with whatever positive size it has. Each later one is
    // compared with the one before it.
    int lastHeight = 0, lastCell = 0;
    for (int dpi : {96, 120, 144}) {
        ResetDpiMetrics();
        UpdateDpiMetrics(dpi, 96, true);
        // The size is given in points and no DPI is passed, so the growth can come only from the
        // metrics updated above.
        const vcl::TSize cell = TGlyph::GetCharSize(placeholder, 9, {});
        EXPECT_GT(cell.cy, lastCell) << dpi << " DPI: a 9-point glyph takes more pixels";
        lastCell = cell.cy;
        Surface s(60, 60);
        TGlyph::Draw(&s.dc, vcl::Rect(0, 0, 60, 60), placeholder, vcl::clBlue, 18, vcl::clNone);
        SaveForViewing(s.image, QStringLiteral("placeholder-%1").arg(dpi));
        const QRect ink = Box(s.image, Bluish);
        // An empty box has no meaningful centre or height, so the test stops here if nothing was
        // drawn.
        ASSERT_FALSE(ink.isEmpty()) << dpi;
        EXPECT_GT(ink.height(), lastHeight) << dpi << " DPI draws larger";
        EXPECT_LE(std::abs(ink.center().x() - 30), 2) << "centred";
        // Pixels lighter than grey 200 are let through, because the faint edges of the glyph may
        // be too pale to count as blue.
        EXPECT_EQ(Count(s.image, [](QRgb p) { return !IsWhite(p) && !Bluish(p) && qGray(p) < 200; }), 0) << "blue only";
        lastHeight = ink.height();
    }
}
