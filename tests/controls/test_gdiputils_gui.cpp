/*
 * Checks the drawing helpers on small white surfaces, comparing single pixels or a letter picture
 * of the whole surface, and the colour, border-width, DPI and text-search routines by their
 * results. Painting objects are closed in an inner scope or finished explicitly before their
 * pixels are read, because part of the drawing may come only then. The panel painter needs a fixed
 * order: Init, Start, its settings, FillBackground, the content, then the border. The DPI scale is
 * one global state, which its test resets before and after use.
 */
#include "controls/Didar.Utils.h"
#include "controls/GDIPUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Canvas.h"
#include "tests/vcl/canvas_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using canvastest::Surface;

TEST(ColourRoutinesTest, ConvertBlendAndScaleByTheTables)
{
    // a system colour resolves through the palette; clNone and clDefault lose their top byte
    EXPECT_EQ(ColorToARGB(clWindow, 0x80), 0x80000000u | std::uint32_t(ColorToARGB(TColor(GetSysColor(COLOR_WINDOW)), 0)));
    // clNone is 0x1FFFFFFF and clDefault 0x20000000, so without the top byte they turn into white
    // and black. Callers that mean "no colour" have to test for it before converting.
    EXPECT_EQ(ColorToARGB(clNone, 255), 0xFFFFFFFFu);
    EXPECT_EQ(ColorToARGB(clDefault, 255), 0xFF000000u);
    // A TColor holds red in its low byte and an ARGB word holds blue there, so the outer bytes
    // change places. The way back drops the alpha.
    EXPECT_EQ(ColorToARGB(TColor(0x00332211), 0x7F), 0x7F112233u);
    EXPECT_EQ(ARGBToColor(0x7F112233u), TColor(0x00332211));

    EXPECT_EQ(BlendColors(clBlack, clWhite, 128), TColor(0x808080));
    EXPECT_EQ(BlendColors(clBlack, clWhite, 0), clBlack);
    EXPECT_EQ(BlendColors(clBlack, clWhite, 255), clWhite);
    // outside 0..255 it extrapolates and saturates
    EXPECT_EQ(BlendColors(TColor(0x404040), TColor(0x808080), 510), TColor(0xC0C0C0));
    EXPECT_EQ(BlendColors(TColor(0x404040), TColor(0x808080), 2000), clWhite);
    // ties go to even: 1 + 254 x 1/2 = 128.0 exactly, 0 + 1 x 128/255 rounds to 1
    EXPECT_EQ(BlendARGB(0x00000000u, 0x00000001u, 128), 0x00000001u);

    const TColor rgb = RGB(128, 64, 32);
    EXPECT_EQ(ScaleColorPercent(rgb, 50), RGB(64, 32, 16));
    // Red would become 256 and is held at 255, while the other channels still double. A negative
    // percentage counts as 0.
    EXPECT_EQ(ScaleColorPercent(rgb, 200), RGB(255, 128, 64));
    EXPECT_EQ(ScaleColorPercent(rgb, -10), RGB(0, 0, 0));
    EXPECT_EQ(ColorOrDefault(clDefault, clRed), clRed);
    EXPECT_EQ(ColorOrDefault(clBlue, clRed), clBlue);

    // nearest, ties to even, with the sums in double precision
    EXPECT_EQ(RectFToRect(MakeRect(0.5f, 1.5f, 2.0f, 2.0f)), Rect(0, 2, 2, 4));
    int a = 5, b = 2;
    SortPair(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
}

TEST(GdiFillsTest, PackedBordersFramesAndLinesPaintTheirPixels)
{
    Surface s(6, 5);
    // Each hex digit of the packed value is the width of one side, so 0x1111 is a border of one
    // pixel all round.
    FillRectPackedBorders(&s.dc, Rect(0, 0, 6, 5), 0x1111, canvastest::kBlue, canvastest::kRed);
    EXPECT_EQ(canvastest::Art(s.image), canvastest::Lines({"rrrrrr", "rbbbbr", "rbbbbr", "rbbbbr", "rrrrrr"}));

    Surface t(6, 5);
    // A colour the fill itself does not use, so a call that left its own colour in the context
    // would be noticed.
    SetBkColor(&t.dc, canvastest::kGreen);
    FillRectPackedBorders(&t.dc, Rect(0, 0, 6, 5), 0x2010, canvastest::kBlue, canvastest::kRed); // left 2, right 1
    EXPECT_EQ(canvastest::Art(t.image), canvastest::Lines({"rrbbbr", "rrbbbr", "rrbbbr", "rrbbbr", "rrbbbr"}));
    EXPECT_EQ(GetBkColor(&t.dc), canvastest::kGreen) << "the DC's background colour comes back";

    Surface f(6, 5);
    FrameRectColor(&f.dc, 1, 1, 4, 3, canvastest::kBlack);
    // The end column is included: 0 to 2 paints three pixels.
    HLineColor(&f.dc, 0, 4, 2, canvastest::kRed);
    EXPECT_EQ(canvastest::Art(f.image), canvastest::Lines({"......", ".####.", ".#..#.", ".####.", "rrr..."}));

    Surface w(5, 5);
    TBorderWidths widths(2, 1, 0, 0);
    DrawBorderWidths(&w.dc, Rect(0, 0, 5, 5), canvastest::kBlue, widths);
    EXPECT_EQ(canvastest::Art(w.image), canvastest::Lines({"bbbbb", "bb...", "bb...", "bb...", "bb..."}));
}

TEST(BorderWidthsTest, SettersAllValidateAndAssign)
{
    TBorderWidths w;
    // A fresh object has width 1 on all sides, as the Validate check further down confirms. That
    // is why setting the left side to -5, stored as 0, counts as a change.
    EXPECT_TRUE(w.IsDefaults());
    int changes = 0;
    w.OnChange = [&](TBorderWidths *) { ++changes; };
    w.SetLeft(-5);
    EXPECT_EQ(w.Left(), 0);
    w.SetTop(4);
    w.SetTop(4);
    EXPECT_EQ(changes, 2) << "-5 then 4 once";
    w.SetAll(3);
    w.SetAll(3);
    EXPECT_EQ(changes, 4) << "All calls Changed even when nothing changed";

    TBorderWidths mixed(1, 2, 3, 5);
    // The mean of the four sides in whole numbers: 11 / 4 gives 2. Width adds left and right,
    // Height adds top and bottom.
    EXPECT_EQ(mixed.All(), 2);
    EXPECT_EQ(mixed.Width(), 4);
    EXPECT_EQ(mixed.Height(), 7);
    EXPECT_TRUE(mixed.HasBorder());
    EXPECT_FALSE(TBorderWidths(0, 0, 0, 0).HasBorder());

    TBorderWidths v(3, 1, 4, 1);
    // Left and right need 3 + 4 = 7 but only 5 are there, so both become 5 / 2 = 2. The vertical
    // pair fits into 100 and stays.
    v.Validate(5, 100);
    EXPECT_EQ(v.Left(), 2);
    EXPECT_EQ(v.Right(), 2);
    EXPECT_EQ(v.Top(), 1);
    TBorderWidths fits(1, 1, 1, 1);
    fits.Validate(10, 10);
    EXPECT_TRUE(fits.IsDefaults());

    changes = 0;
    w.Assign(&mixed);
    w.Assign(&mixed);
    // Four sides differ from the previous values, yet the handler is called once for the whole
    // assignment.
    EXPECT_EQ(changes, 1) << "Assign reports only a real change";
    TMargins margins(0);
    margins.SetBounds(7, 8, 9, 10);
    w.Assign(margins);
    EXPECT_EQ(w.Left() + w.Top() + w.Right() + w.Bottom(), 34);
    rtl::TComponent unrelated;
    // A component that carries no border widths is refused with an exception and not silently
    // ignored.
    EXPECT_THROW(w.Assign(&unrelated), rtl::EConvertError);
}

TEST(RoundPathTest, StructureFollowsRadiusAndCorners)
{
    using Kind = TGPGraphicsPath::TPartKind;
    // A radius of 0 and an empty set of corners both give a single plain rectangle, so callers
    // need no case of their own for square panels.
    const auto all = CreateRoundRectPathF(MakeRect(0, 0, 20, 10), 0, AllRoundCorners());
    EXPECT_EQ(all->Parts(), std::vector<Kind>{TGPGraphicsPath::pkRectangle});
    const auto none = CreateRoundRectPathF(MakeRect(0, 0, 20, 10), 4, {});
    EXPECT_EQ(none->Parts(), std::vector<Kind>{TGPGraphicsPath::pkRectangle});
    const auto four = CreateRoundRectPath(Rect(0, 0, 20, 10), 4, AllRoundCorners());
    EXPECT_EQ(std::count(four->Parts().begin(), four->Parts().end(), TGPGraphicsPath::pkArc), 4);
    const auto one = CreateRoundRectPathF(MakeRect(0, 0, 20, 10), 4, rcTopLeft);
    EXPECT_EQ(std::count(one->Parts().begin(), one->Parts().end(), TGPGraphicsPath::pkArc), 1);
    // One arc and three lines; closing the figure supplies the last edge.
    EXPECT_EQ(std::count(one->Parts().begin(), one->Parts().end(), TGPGraphicsPath::pkLine), 3);
    EXPECT_TRUE(one->AllFiguresClosed());
    // the square corners stay inside, the rounded one is cut
    EXPECT_TRUE(one->IsVisible(19.5f, 0.5f));
    // This point is inside the bounding rectangle but beyond the arc.
    EXPECT_FALSE(one->IsVisible(0.3f, 0.3f));
}

TEST(RoundRectTest, DrawsOnlyWithPenCornersAndWidth)
{
    Surface s(20, 20);
    // These three calls each lack one thing needed to draw: a rounded corner, a pen width, a pen
    // colour. Even the blue fill is left out then, so all 20 x 20 = 400 pixels stay white.
    DrawRoundRectDC(&s.dc, Rect(0, 0, 20, 20), 1, 5, {}, clRed, clBlue);
    DrawRoundRectDC(&s.dc, Rect(0, 0, 20, 20), 0, 5, AllRoundCorners(), clRed, clBlue);
    DrawRoundRectDC(&s.dc, Rect(0, 0, 20, 20), 2, 5, AllRoundCorners(), clNone, clBlue);
    EXPECT_EQ(canvastest::CountOf(s.image, canvastest::kWhitePx), 400) << "nothing drawn";

    DrawRoundRectDC(&s.dc, Rect(0, 0, 20, 20), 2, 5, AllRoundCorners(), clRed, clBlue);
    EXPECT_EQ(s.At(10, 10), canvastest::kBluePx);
    EXPECT_EQ(s.At(10, 0), canvastest::kRedPx) << "a 2-pixel pen centred 1 pixel in";
    EXPECT_EQ(s.At(0, 0), canvastest::kWhitePx) << "the corner is rounded off";
}

TEST(PanelPainterTest, ClipsFillsAndDrawsTheBorderLast)
{
    Surface s(40, 30);
    {
        TGPPanelPainter p;
        p.Init();
        p.Start(&s.dc, Rect(0, 0, 40, 30));
        p.Radius = 8;
        p.Corners = AllRoundCorners();
        // With rounded corners this also sets a clip, which holds until DrawBorder. Painting the
        // content between the two calls keeps it inside the shape.
        p.FillBackground();
        EXPECT_TRUE(p.ClipRegion.has_value());
        // content painted now stays inside the rounded shape
        FillBoundsColor(&s.dc, 0, 0, 40, 30, canvastest::kGreen);
        p.DrawBorder();
        EXPECT_FALSE(p.ClipRegion.has_value());
    }
    EXPECT_EQ(s.At(20, 15), 0xFF00FF00u);
    EXPECT_EQ(s.At(0, 0), canvastest::kWhitePx) << "outside the rounding";
    // An empty ClipRegion only shows that the painter let go of it; painting the corner shows that
    // the context is free too.
    FillBoundsColor(&s.dc, 0, 0, 1, 1, canvastest::kRed);
    EXPECT_EQ(s.At(0, 0), canvastest::kRedPx) << "the clip is gone";

    Surface b(40, 30);
    {
        TGPPanelPainter p;
        p.Init();
        p.Start(&b.dc, Rect(0, 0, 40, 30));
        p.Color = clBlue;
        p.BorderColor = clRed;
        p.BorderWidth = 4;
        p.FillBackground();
        // no DrawBorder: Done (here the destructor) draws it
    }
    EXPECT_EQ(b.At(20, 15), canvastest::kBluePx);
    EXPECT_EQ(b.At(1, 15), canvastest::kRedPx);
    // The 4-pixel border covers rows 0 to 3, so row 3 is its last and row 5 is clear of it.
    EXPECT_EQ(b.At(20, 3), canvastest::kRedPx);
    EXPECT_EQ(b.At(20, 5), canvastest::kBluePx);

    Surface g(40, 10);
    {
        TGPPanelPainter p;
        p.Init();
        p.Start(&g.dc, Rect(0, 0, 40, 10));
        p.Color = clBlack;
        p.ColorTo = clWhite;
        p.GradientMode = 1;
        p.FillBackground();
        // Finishing explicitly is allowed; the destructor at the end of the block then finds a
        // painter that is already done.
        p.Done();
    }
    EXPECT_LT(qRed(g.At(3, 5)), 40);
    EXPECT_GT(qRed(g.At(36, 5)), 215);
    EXPECT_LT(qRed(g.At(3, 5)), qRed(g.At(20, 5)));
}

TEST(PanelPainterTest, CornerSquaresTakeTheCornerColour)
{
    Surface s(30, 30);
    TGPPanelPainter p;
    p.Init();
    p.Start(&s.dc, Rect(0, 0, 30, 30));
    p.Radius = 6;
    p.Corners = rcTopLeft;
    p.CornerColor = clRed;
    p.Color = clBlue;
    p.FillBackground();
    // The painter lives until the end of the test, so the border must be finished here, before the
    // pixels are read.
    p.Done();
    EXPECT_EQ(s.At(0, 0), canvastest::kRedPx);
    // a square corner is filled to its last pixel (the smoothed outline lightens it a little)
    EXPECT_EQ(qBlue(s.At(29, 0)), 255);
    EXPECT_LT(qRed(s.At(29, 0)), 0x80);
    EXPECT_EQ(s.At(28, 28), canvastest::kBluePx);
    EXPECT_EQ(s.At(1, 1), canvastest::kRedPx) << "the rounded corner's square keeps its colour";
}

TEST(HeaderFrameTest, BandsSeparatorsAndOuterColour)
{
    // Returns the painted surface, so both variants can be compared with nothing but the separator
    // colour changed.
    const auto paint = [](TColor separators) {
        auto s = std::make_unique<Surface>(30, 40);
        TFramePaintInfo info;
        info.BorderWidth = 2;
        info.Radius = 0;
        info.Corners = AllRoundCorners();
        info.HeaderHeight = 6;
        info.HeaderColor = clBlue;
        info.FooterHeight = 5;
        info.FooterColor = clRed;
        info.Color = clLime;
        info.BorderColor = separators;
        info.PenColor = clBlack;
        info.OuterColor = clWhite;
        DrawHeaderFrame(info, &s->dc, Rect(0, 0, 30, 40));
        return s;
    };
    const auto plain = paint(clNone);
    // no separators: the header covers the ring's 2 rows and its 6 rows
    for (int y = 1; y < 8; ++y)
        EXPECT_EQ(plain->At(15, y), canvastest::kBluePx) << y;
    EXPECT_EQ(plain->At(15, 20), canvastest::kWhitePx) << "the body is no part of the frame";
    EXPECT_EQ(plain->At(1, 20), 0xFF00FF00u) << "the ring";
    EXPECT_EQ(plain->At(15, 36), canvastest::kRedPx) << "the footer";

    const auto lined = paint(clBlack);
    EXPECT_EQ(lined->At(15, 6), canvastest::kBluePx);
    // The separator takes the last row of the header, 2 + 6 - 1 = 7, and adds none of its own. The
    // footer likewise begins at 40 - 2 - 5 = 33, and its separator is that first row.
    EXPECT_EQ(lined->At(15, 7), canvastest::kBlackPx) << "the separator under the header";
    EXPECT_EQ(lined->At(15, 33), canvastest::kBlackPx) << "the separator above the footer";
}

TEST(DpiMetricsTest, OneStateScaledByTheLastChange)
{
    // The metrics are global, so a scale set elsewhere would change the results here; the reset at
    // the end does the same for later tests.
    ResetDpiMetrics();
    EXPECT_EQ(ScaleToDpi(10), 10);
    UpdateDpiMetrics(144, 0, true);
    UpdateDpiMetrics(1, 96, true);
    UpdateDpiMetrics(144, 96, false);
    EXPECT_EQ(CurrentDpi(), 96) << "a zero divisor, a multiplier of 1 or no DPI change leave it";
    UpdateDpiMetrics(144, 96, true);
    EXPECT_EQ(CurrentDpi(), 144);
    EXPECT_FLOAT_EQ(DpiRatio(), 1.5f);
    EXPECT_EQ(ScaleToDpi(3), 4) << "4.5 rounds to even";
    EXPECT_EQ(ScaleToDpi(5), 8) << "7.5 rounds to even";
    UpdateDpiMetrics(120, 144, true);
    // The ratio covers the last change only: 120 / 144, and not 120 / 96.
    EXPECT_FLOAT_EQ(DpiRatio(), 120.0f / 144.0f);
    // Unscaling works from the current DPI against 96: 125 x 96 / 120 = 100. Dividing by the ratio
    // above would give 150.
    EXPECT_EQ(UnscaleFromDpi(125), 100);
    ResetDpiMetrics();
}

TEST(EllipseShadowTest, DarkensARingAroundTheEllipseOnly)
{
    Surface s(60, 60);
    {
        TGPGraphics g(&s.dc);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        DrawEllipseShadow(g, 20, 20, 20, 20, 3, 200);
        // Drawn twice, for the comparison with a single pass at the end of the test.
        DrawEllipseShadow(g, 20, 20, 20, 20, 3, 200);
    }
    // The ellipse's box starts at row 20, so this pixel is directly above its top. The far one is
    // well beyond the shadow's reach.
    const QRgb ring = s.At(30, 19), far = s.At(2, 2);
    EXPECT_LT(qRed(ring), 250) << "the shadow shows right outside the ellipse";
    EXPECT_EQ(qRed(ring), qGreen(ring)) << "a grey shadow";
    EXPECT_EQ(far, canvastest::kWhitePx) << "nothing far from it";
    Surface once(60, 60);
    {
        TGPGraphics g(&once.dc);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        DrawEllipseShadow(g, 20, 20, 20, 20, 3, 200);
    }
    // A lower value is darker, so the single pass must leave the higher one.
    EXPECT_GT(qRed(once.At(30, 19)), qRed(ring)) << "repeating it deepens the shadow";
}

TEST(FindTextNoCaseTest, LettersAToZIgnoreCaseAndTheRestMatchesExactly)
{
    const QString hay = QStringLiteral("Déjà vu, DEJA VU, deja vu");
    const QChar *s = hay.constData();
    // The result is a pointer into the searched text, so its distance from s is the position. The
    // first word is passed over because its second letter is é.
    EXPECT_EQ(FindTextNoCase(s, QStringLiteral("deja")), s + 9) << "é is no letter of A to Z";
    // É and é differ as well, since folding stops at A to Z; the same word in its exact spelling
    // is found at the start.
    EXPECT_EQ(FindTextNoCase(s, QStringLiteral("DÉJÀ")), nullptr);
    EXPECT_EQ(FindTextNoCase(s, QStringLiteral("déjà")), s);
    EXPECT_EQ(FindTextNoCase(s + 10, QStringLiteral("deja")), s + 18) << "searched again after an occurrence";
    // The pattern may run across punctuation and blanks, and its d still matches the capital D at
    // position 9.
    EXPECT_EQ(FindTextNoCase(s, QStringLiteral("vu, d")), s + 5);
    EXPECT_EQ(FindTextNoCase(s, QString()), nullptr);
    EXPECT_EQ(FindTextNoCase(nullptr, QStringLiteral("a")), nullptr);
    const QString empty;
    // Only a pointer is passed, so the text ends at its zero character. An empty string consists
    // of nothing else and has to stop the search at once.
    EXPECT_EQ(FindTextNoCase(empty.constData(), QStringLiteral("a")), nullptr);
    // The last "vu" is followed by that final zero, so a match that has begun must end there as
    // well.
    EXPECT_EQ(FindTextNoCase(s, QStringLiteral("vu!")), nullptr) << "no match past the end";
}
