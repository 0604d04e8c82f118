#include "tests/vcl/canvas_support.h"

#include "platform/vcl/GdiPlus.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace canvastest;

namespace {
constexpr ARGB kRedArgb = 0xFFFF0000;
constexpr ARGB kBlueArgb = 0xFF0000FF;
} // namespace

TEST(GdiPlusPath, FiguresJoinAndCloseAsInGdiPlus)
{
    // A rounded top-left corner and three square ones: arc, then lines joined to it.
    TGPGraphicsPath p;
    p.AddArc(0, 0, 8, 8, 180, 90);
    p.AddLine(20, 0, 20, 0);
    p.AddLine(20, 10, 20, 10);
    p.AddLine(0, 10, 0, 10);
    p.CloseFigure();
    EXPECT_EQ(p.FigureCount(), 1);
    EXPECT_EQ(std::count(p.Parts().begin(), p.Parts().end(), TGPGraphicsPath::pkArc), 1);
    // The arc runs clockwise from the left (180) to the top (270).
    const QPainterPath &qp = p.ToQPainterPath();
    EXPECT_NEAR(qp.elementAt(0).x, 0, 1e-3);
    EXPECT_NEAR(qp.elementAt(0).y, 4, 1e-3);
    const TGPRectF b = p.GetBounds();
    EXPECT_FLOAT_EQ(b.Width, 20);
    EXPECT_FLOAT_EQ(b.Height, 10);
    EXPECT_FALSE(p.IsVisible(0.3f, 0.3f)); // cut by the rounding
    EXPECT_TRUE(p.IsVisible(19.5f, 0.5f)); // a square corner
    EXPECT_TRUE(p.IsVisible(10, 5));

    // Alternate fill: a rectangle inside another is a hole; winding fills it.
    TGPGraphicsPath rings;
    rings.AddRectangle({0, 0, 10, 10});
    rings.AddRectangle({2, 2, 6, 6});
    EXPECT_EQ(rings.FigureCount(), 2);
    EXPECT_TRUE(rings.AllFiguresClosed());
    EXPECT_TRUE(p.AllFiguresClosed());
    TGPGraphicsPath open;
    open.AddLine(0, 0, 5, 5);
    open.StartFigure();
    open.AddRectangle({0, 0, 1, 1});
    EXPECT_FALSE(open.AllFiguresClosed());
    EXPECT_FALSE(rings.IsVisible(5, 5));
    EXPECT_TRUE(rings.IsVisible(1, 5));
    rings.SetFillMode(FillModeWinding);
    EXPECT_TRUE(rings.IsVisible(5, 5));
}

TEST(GdiPlusPath, RightAngleArcsAreTheCurvesOfAGeneralArc)
{
    // Quarter arcs take a shortcut; it must give the elements Qt's own arc gives, in both
    // directions, from every right angle, including ones past a full turn, and an arc
    // joined to the figure before it.
    for (const float start : {0.f, 90.f, 180.f, 270.f, 360.f, 450.f, -90.f, -180.f})
        for (const float sweep : {90.f, -90.f}) {
            const QRectF box(3, 5, 14, 8);
            TGPGraphicsPath ours;
            ours.AddLine(0, 0, 1, 1);
            ours.AddArc(box.x(), box.y(), box.width(), box.height(), start, sweep);
            QPainterPath qt;
            qt.moveTo(0, 0);
            qt.lineTo(1, 1);
            qt.arcTo(box, -start, -sweep);
            const QPainterPath &got = ours.ToQPainterPath();
            ASSERT_EQ(got.elementCount(), qt.elementCount()) << start << " " << sweep;
            for (int i = 0; i < got.elementCount(); ++i) {
                EXPECT_EQ(got.elementAt(i).type, qt.elementAt(i).type) << start << " " << sweep << " #" << i;
                EXPECT_NEAR(got.elementAt(i).x, qt.elementAt(i).x, 1e-4) << start << " " << sweep << " #" << i;
                EXPECT_NEAR(got.elementAt(i).y, qt.elementAt(i).y, 1e-4) << start << " " << sweep << " #" << i;
            }
        }
}

TEST(GdiPlus, PixelOffsetDecidesWherePixelsLie)
{
    // Half: pixel x covers x .. x + 1, so a rectangle from 0 to 4 fills pixels 0 to 3.
    Surface half(6, 1);
    TGPGraphics g(&half.dc);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    g.FillRectangle(TGPSolidBrush(0xFF000000), 0, 0, 4, 1);
    EXPECT_EQ(Art(half.image), "####..");
    // None: pixel x is centred on x, so the same rectangle half covers pixels 0 and 4.
    Surface none(6, 1);
    TGPGraphics n(&none.dc);
    n.SetSmoothingMode(SmoothingModeAntiAlias);
    n.FillRectangle(TGPSolidBrush(0xFF000000), 0, -0.5f, 4, 1);
    EXPECT_NEAR(qRed(none.At(0, 0)), 128, 2);
    EXPECT_EQ(none.At(2, 0), 0xFF000000u);
    EXPECT_NEAR(qRed(none.At(4, 0)), 128, 2);
    EXPECT_EQ(none.At(5, 0), 0xFFFFFFFFu);
    // Aliased, whole-pixel rectangles land on the same pixels in both modes.
    Surface aliased(6, 1);
    TGPGraphics a(&aliased.dc);
    a.SetSmoothingMode(SmoothingModeNone);
    a.FillRectangle(TGPSolidBrush(0xFF000000), 1, 0, 4, 1);
    EXPECT_EQ(Art(aliased.image), ".####.");
    // The DC's origin moves GDI+ drawing too; Clear sets whole words, alpha included
    // (premultiplied, as the surface keeps them).
    Surface moved(6, 2);
    SetViewportOrgEx(&moved.dc, 2, 1);
    TGPGraphics m(&moved.dc);
    m.SetPixelOffsetMode(PixelOffsetModeHalf);
    m.FillRectangle(TGPSolidBrush(kRedArgb), 0, 0, 1, 1);
    EXPECT_EQ(Art(moved.image), Lines({"......", "..r..."}));
    m.Clear(0x80000080);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t *>(moved.image.constScanLine(0))[0], 0x80000040u);
}

TEST(GdiPlus, PensAlignDashAndStayInTheirClip)
{
    struct Row {
        PenAlignment alignment;
        QRgb outside, inner; // pixel (15, 10) beyond the right edge, pixel (12, 10) inside it
    };
    for (const Row r : {Row{PenAlignmentCenter, 0xFF000000, 0xFF000000}, Row{PenAlignmentInset, 0xFFFFFFFF, 0xFF000000}}) {
        Surface s(20, 20);
        TGPGraphics g(&s.dc);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        TGPPen pen(0xFF000000, 4);
        pen.SetAlignment(r.alignment);
        g.DrawRectangle(pen, {4, 4, 10, 10}); // right edge at x = 14
        EXPECT_EQ(s.At(15, 10), r.outside) << r.alignment;
        EXPECT_EQ(s.At(12, 10), r.inner) << r.alignment;
        EXPECT_EQ(s.At(9, 9), 0xFFFFFFFFu);
        // The same outline as a path strokes the same pixels.
        Surface viaPath(20, 20);
        TGPGraphics pg(&viaPath.dc);
        pg.SetPixelOffsetMode(PixelOffsetModeHalf);
        TGPGraphicsPath rect;
        rect.AddRectangle({4, 4, 10, 10});
        pg.DrawPath(pen, rect);
        EXPECT_EQ(viaPath.image, s.image) << r.alignment;
    }
    // Dashes in pen widths: 3 on, 1 off.
    Surface d(20, 4);
    TGPGraphics g(&d.dc);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    TGPPen dash(0xFF000000, 2);
    dash.SetDashStyle(DashStyleDash);
    g.DrawLine(dash, 0, 2, 16, 2);
    EXPECT_EQ(Art(d.image, QRect(0, 2, 17, 1)), "######..######...");

    // A path clip keeps the drawing inside the ellipse.
    Surface c(20, 20);
    TGPGraphics cg(&c.dc);
    TGPGraphicsPath ellipse;
    ellipse.AddEllipse(0, 0, 20, 20);
    cg.SetClip(ellipse);
    cg.FillRectangle(TGPSolidBrush(kBlueArgb), 0, 0, 20, 20);
    EXPECT_EQ(c.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(c.At(19, 19), 0xFFFFFFFFu);
    EXPECT_EQ(c.At(10, 10), 0xFF0000FFu);
    cg.ResetClip();
    cg.FillRectangle(TGPSolidBrush(kBlueArgb), 0, 0, 1, 1);
    EXPECT_EQ(c.At(0, 0), 0xFF0000FFu);
}

TEST(GdiPlus, GradientsRunBetweenTheirColours)
{
    Surface s(100, 10);
    TGPGraphics g(&s.dc);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    TGPLinearGradientBrush lin(TGPRectF{0, 0, 100, 10}, kRedArgb, kBlueArgb, LinearGradientModeHorizontal);
    g.FillRectangle(lin, 0, 0, 100, 10);
    EXPECT_GT(qRed(s.At(0, 5)), 250);
    EXPECT_GT(qBlue(s.At(99, 5)), 250);
    EXPECT_NEAR(qRed(s.At(50, 5)), 128, 4);
    for (int x = 1; x < 100; ++x)
        EXPECT_LE(qRed(s.At(x, 5)), qRed(s.At(x - 1, 5))) << x;
    // Opacity: a half-transparent solid brush mixes with what is there.
    g.FillRectangle(TGPSolidBrush(0x80000000), 0, 0, 100, 10);
    EXPECT_NEAR(qRed(s.At(0, 5)), 127, 2);

    // The path gradient: centre colour in the middle, surround at the edge, nothing outside.
    Surface p(40, 40);
    TGPGraphics pg(&p.dc);
    pg.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPGraphicsPath ellipse;
    ellipse.AddEllipse(0, 0, 40, 40);
    TGPPathGradientBrush radial(ellipse);
    radial.SetCenterColor(0xFF000000);
    const ARGB surround[] = {0xFFFFFFFF};
    radial.SetSurroundColors(surround);
    pg.FillRectangle(radial, 0, 0, 40, 40);
    EXPECT_LT(qRed(p.At(20, 20)), 10);
    EXPECT_GT(qRed(p.At(20, 1)), 200);
    EXPECT_LT(qRed(p.At(20, 10)), qRed(p.At(20, 3)));
    // Drawn with an alpha centre over red, the corners stay red: the brush ends at its path.
    Surface shadow(40, 40, 0xFFFF0000);
    TGPGraphics sg(&shadow.dc);
    radial.SetCenterColor(0x80000000);
    const ARGB clear[] = {0};
    radial.SetSurroundColors(clear);
    TGPPen wide(radial, 16);
    sg.DrawEllipse(wide, -4, -4, 48, 48);
    EXPECT_EQ(shadow.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(shadow.At(1, 1), 0xFFFF0000u);
}

TEST(GdiPlus, ImagesThroughAColourMatrix)
{
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(0xFFFF0000);
    const TGPImage image(red);
    Surface s(8, 4);
    TGPGraphics g(&s.dc);
    TGPImageAttributes attrs;
    TColorMatrix m = IdentityColorMatrix();
    m[3][3] = 0.5f; // half opacity
    attrs.SetColorMatrix(m);
    g.DrawImage(image, {0, 0, 4, 4}, 0, 0, 4, 4, UnitPixel, &attrs);
    EXPECT_EQ(qRed(s.At(1, 1)), 255);
    EXPECT_NEAR(qGreen(s.At(1, 1)), 127, 2);
    // Grey: every output channel takes the weighted sum of the inputs.
    TColorMatrix grey{};
    for (int j = 0; j < 3; ++j) {
        grey[0][j] = 0.30f;
        grey[1][j] = 0.59f;
        grey[2][j] = 0.11f;
    }
    grey[3][3] = 1;
    attrs.SetColorMatrix(grey);
    g.DrawImage(image, {4, 0, 4, 4}, 0, 0, 4, 4, UnitPixel, &attrs);
    EXPECT_EQ(s.At(5, 1), qRgb(77, 77, 77));
    attrs.ClearColorMatrix();
    g.DrawImage(image, {4, 0, 4, 4}, 0, 0, 4, 4, UnitPixel, &attrs);
    EXPECT_EQ(s.At(5, 1), 0xFFFF0000u);
    EXPECT_EQ(g.DrawImage(image, {0, 0, 4, 4}, 0, 0, 4, 4, Unit(3)), InvalidParameter);
}

TEST(GdiPlus, CurvesEllipsesAndPolygons)
{
    // A Bézier bulges towards its control points without reaching them.
    TGPGraphicsPath curve;
    curve.AddBezier({0, 10}, {0, 0}, {20, 0}, {20, 10});
    curve.CloseFigure();
    EXPECT_TRUE(curve.IsVisible(10, 4));
    EXPECT_FALSE(curve.IsVisible(10, 1));
    EXPECT_FALSE(curve.IsVisible(1, 1));

    Surface s(20, 20);
    TGPGraphics g(&s.dc);
    EXPECT_EQ(g.FillEllipse(TGPSolidBrush(kRedArgb), {0, 0, 20, 20}), Ok);
    ExpectPixels(s.image, {{10, 10, kRedPx}, {10, 2, kRedPx}, {1, 1, kWhitePx}, {18, 18, kWhitePx}});

    // From the left (180 degrees) clockwise through the top: the upper half only.
    Surface a(20, 20);
    TGPGraphics ga(&a.dc);
    EXPECT_EQ(ga.DrawArc(TGPPen(kBlueArgb), {2, 2, 16, 16}, 180, 180), Ok);
    const QRect arc = BoxOf(a.image, 0xFF0000FF);
    EXPECT_LE(arc.top(), 3);
    EXPECT_LE(arc.bottom(), 11);
    EXPECT_GE(arc.width(), 15);

    Surface p(10, 10);
    TGPGraphics gp(&p.dc);
    const TGPPointF tri[] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_EQ(gp.FillPolygon(TGPSolidBrush(kRedArgb), tri), Ok);
    ExpectPixels(p.image, {{1, 1, kRedPx}, {8, 8, kWhitePx}});
}
