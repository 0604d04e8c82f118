#include "tests/vcl/canvas_support.h"

#include "platform/vcl/DC.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace canvastest;

TEST(DC, FillsExcludeRightAndBottomAndFollowTheOrigins)
{
    Surface s(8, 5);
    EXPECT_EQ(FillRect(&s.dc, Rect(1, 1, 4, 3), SolidBrush(kBlack)), 1);
    // Empty and inverted rectangles draw nothing.
    FillRect(&s.dc, Rect(5, 1, 5, 4), SolidBrush(kRed));
    FillRect(&s.dc, Rect(7, 4, 6, 2), SolidBrush(kRed));
    // Device = logical - window origin + viewport origin.
    SetViewportOrgEx(&s.dc, 3, 2);
    FillRect(&s.dc, Rect(2, 1, 4, 2), SolidBrush(kBlue));
    SetWindowOrgEx(&s.dc, 1, 0);
    FillRect(&s.dc, Rect(-2, -2, -1, -1), SolidBrush(kRed));
    EXPECT_EQ(Art(s.image), Lines({
                                "r.......",
                                ".###....",
                                ".###....",
                                ".....bb.",
                                "........",
                            }));
    TPoint pts[] = {{0, 0}, {5, 7}};
    LPtoDP(&s.dc, pts);
    EXPECT_EQ(pts[0], (TPoint{2, 2}));
    DPtoLP(&s.dc, pts);
    EXPECT_EQ(pts[1], (TPoint{5, 7}));
}

TEST(DC, RectanglesUsePenAndBrushWithGdiEdges)
{
    Surface s(12, 6);
    SelectPen(&s.dc, SolidPen(kBlack));
    SelectBrush(&s.dc, SolidBrush(kRed));
    Rectangle(&s.dc, 0, 0, 5, 4);
    // No pen: the inside is one pixel smaller to the right and bottom.
    SelectPen(&s.dc, {PS_NULL, 1, 0});
    Rectangle(&s.dc, 6, 0, 10, 4);
    // A hollow brush leaves the inside alone.
    SelectPen(&s.dc, SolidPen(kBlue));
    SelectBrush(&s.dc, {BS_NULL, 0, 0});
    Rectangle(&s.dc, 8, 2, 12, 6);
    EXPECT_EQ(Art(s.image), Lines({
                                "#####.rrr...",
                                "#rrr#.rrr...",
                                "#rrr#.rrbbbb",
                                "#####...b..b",
                                "........b..b",
                                "........bbbb",
                            }));
    FrameRect(&s.dc, Rect(1, 1, 4, 3), SolidBrush(kGreen));
    EXPECT_EQ(Art(s.image, QRect(0, 0, 5, 4)), Lines({"#####", "#ggg#", "#ggg#", "#####"}));
}

TEST(DC, LinesLeaveOutTheirEndPoint)
{
    struct Row {
        TPoint from, to;
        int pixels;
        TPoint last; // the last pixel drawn
    };
    const Row rows[] = {
        {{1, 1}, {6, 1}, 5, {5, 1}},  {{6, 1}, {1, 1}, 5, {2, 1}},  {{2, 0}, {2, 4}, 4, {2, 3}},
        {{0, 0}, {4, 4}, 4, {3, 3}},  {{4, 0}, {0, 4}, 4, {1, 3}},  {{0, 0}, {6, 2}, 6, {5, 2}},
        {{3, 3}, {3, 3}, 0, {-1, -1}},
    };
    for (const auto &r : rows) {
        Surface s(8, 6);
        SelectPen(&s.dc, SolidPen(kBlack));
        MoveToEx(&s.dc, r.from.X, r.from.Y);
        LineTo(&s.dc, r.to.X, r.to.Y);
        EXPECT_EQ(CountOf(s.image, 0xFF000000), r.pixels) << r.to.X << "," << r.to.Y << "\n" << Art(s.image).toStdString();
        if (r.pixels > 0) {
            EXPECT_EQ(s.At(r.last.X, r.last.Y), 0xFF000000u);
            EXPECT_EQ(s.At(r.to.X, r.to.Y), 0xFFFFFFFFu);
            EXPECT_EQ(s.At(r.from.X, r.from.Y), 0xFF000000u);
        }
        EXPECT_EQ(s.dc.State().PenPos, r.to);
    }
    // A closed outline drawn with LineTo touches every corner exactly once: a white
    // pen in XOR mode turns white black, and back to white where drawn twice.
    Surface s(6, 5);
    SelectPen(&s.dc, SolidPen(0xFFFFFF));
    SetROP2(&s.dc, R2_XORPEN);
    MoveToEx(&s.dc, 0, 0);
    LineTo(&s.dc, 5, 0);
    LineTo(&s.dc, 5, 4);
    LineTo(&s.dc, 0, 4);
    LineTo(&s.dc, 0, 0);
    EXPECT_EQ(Art(s.image), Lines({"######", "#....#", "#....#", "#....#", "######"}));
    // Dotted pens: three on, three off.
    Surface d(13, 1);
    SelectPen(&d.dc, {PS_DOT, 1, kBlack});
    SetBkMode(&d.dc, TRANSPARENT);
    MoveToEx(&d.dc, 0, 0);
    LineTo(&d.dc, 13, 0);
    EXPECT_EQ(Art(d.image), "###...###...#");
}

TEST(DC, PolylinesRegionFillsAndStretchedCopies)
{
    // A polyline draws each vertex once and leaves out only its last point: a white pen
    // in XOR mode would turn twice-drawn pixels back to white.
    Surface s(7, 5);
    SelectPen(&s.dc, SolidPen(0xFFFFFF));
    SetROP2(&s.dc, R2_XORPEN);
    const TPoint closed[] = {{0, 0}, {5, 0}, {5, 4}, {0, 4}, {0, 0}};
    EXPECT_TRUE(Polyline(&s.dc, closed));
    EXPECT_EQ(Art(s.image), Lines({"######.", "#....#.", "#....#.", "#....#.", "######."}));
    Surface open(5, 5);
    SelectPen(&open.dc, SolidPen(kBlack));
    const TPoint corner[] = {{0, 0}, {3, 0}, {3, 3}};
    Polyline(&open.dc, corner);
    EXPECT_EQ(Art(open.image), Lines({"####.", "...#.", "...#.", ".....", "....."}));

    // A filled region is in logical units, as the other drawing calls are.
    Surface r(6, 4);
    SetViewportOrgEx(&r.dc, 2, 1);
    EXPECT_TRUE(FillRgn(&r.dc, CreateRectRgn(0, 0, 3, 2), SolidBrush(kRed)));
    EXPECT_EQ(Art(r.image), Lines({"......", "..rrr.", "..rrr.", "......"}));

    // An outline that goes round twice: its inside is filled with WINDING only.
    const TPoint twice[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {6, 0}, {6, 6}, {0, 6}};
    for (const int mode : {ALTERNATE, WINDING}) {
        Surface f(7, 7);
        SelectPen(&f.dc, {PS_NULL, 1, 0});
        SelectBrush(&f.dc, SolidBrush(kRed));
        SetPolyFillMode(&f.dc, mode);
        Polygon(&f.dc, twice);
        EXPECT_EQ(f.At(3, 3), mode == WINDING ? 0xFFFF0000u : 0xFFFFFFFFu) << mode;
    }

    // A stretched copy repeats each source pixel over its share of the target.
    Surface src(2, 1);
    src.image.setPixel(0, 0, 0xFFFF0000);
    src.image.setPixel(1, 0, 0xFF0000FF);
    Surface dst(5, 3);
    EXPECT_TRUE(StretchBlt(&dst.dc, 0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(Art(dst.image), Lines({"rrbb.", "rrbb.", "....."}));
}

TEST(DC, RoundShapesStayInsideTheirBox)
{
    Surface s(20, 14);
    SelectPen(&s.dc, SolidPen(kBlack));
    SelectBrush(&s.dc, SolidBrush(kRed));
    RoundRect(&s.dc, 1, 1, 19, 13, 8, 8);
    const QRect drawn = BoxOf(s.image, 0xFF000000);
    EXPECT_EQ(drawn, QRect(1, 1, 18, 12));
    // Corners cut, straight edges in pen colour, inside in brush colour.
    ExpectPixels(s.image, {{1, 1, kWhitePx}, {18, 12, kWhitePx}, {10, 1, kBlackPx}, {18, 7, kBlackPx},
                           {10, 12, kBlackPx}, {10, 7, kRedPx}});
    // Left-right and top-bottom symmetric.
    EXPECT_EQ(s.image.copy(1, 1, 18, 12), s.image.copy(1, 1, 18, 12).mirrored(true, true));

    Surface e(11, 9);
    SelectPen(&e.dc, SolidPen(kBlack));
    SelectBrush(&e.dc, SolidBrush(kBlue));
    Ellipse(&e.dc, 0, 0, 11, 9);
    EXPECT_EQ(BoxOf(e.image, 0xFF000000), QRect(0, 0, 11, 9));
    ExpectPixels(e.image, {{0, 0, kWhitePx}, {5, 4, kBluePx}, {0, 4, kBlackPx}, {10, 4, kBlackPx}});

    // Polygons fill their inside and outline every side.
    Surface p(7, 7);
    SelectPen(&p.dc, SolidPen(kBlack));
    SelectBrush(&p.dc, SolidBrush(kRed));
    const TPoint tri[] = {{0, 0}, {6, 0}, {0, 6}};
    Polygon(&p.dc, tri);
    ExpectPixels(p.image, {{0, 0, kBlackPx}, {6, 0, kBlackPx}, {0, 6, kBlackPx}, {3, 3, kBlackPx},
                           {1, 1, kRedPx}, {5, 5, kWhitePx}});
}

TEST(DC, FocusRectanglesAndEdges)
{
    Surface s(6, 4);
    const QImage before = s.image;
    DrawFocusRect(&s.dc, Rect(0, 0, 6, 4));
    EXPECT_EQ(Art(s.image), Lines({"#.#.#.", ".....#", "#....."
                                   , ".#.#.#"}));
    DrawFocusRect(&s.dc, Rect(0, 0, 6, 4));
    EXPECT_EQ(s.image, before);

    Surface e(6, 6);
    TRect r = Rect(0, 0, 6, 6);
    DrawEdge(&e.dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(r, Rect(2, 2, 4, 4));
    const auto sys = [](int index) { return QColor(ToQColor(TColor(GetSysColor(index)))).rgb(); };
    EXPECT_EQ(e.At(0, 0), sys(COLOR_3DLIGHT));
    EXPECT_EQ(e.At(5, 5), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(e.At(5, 0), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(e.At(1, 1), sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(e.At(4, 4), sys(COLOR_BTNSHADOW));
    EXPECT_EQ(e.At(2, 3), sys(COLOR_BTNFACE));
    TRect sunken = Rect(0, 0, 6, 6);
    DrawEdge(&e.dc, sunken, EDGE_SUNKEN, BF_LEFT | BF_TOP);
    EXPECT_EQ(sunken, Rect(0, 0, 6, 6));
    EXPECT_EQ(e.At(0, 3), sys(COLOR_BTNSHADOW));
    EXPECT_EQ(e.At(1, 3), sys(COLOR_3DDKSHADOW));
}

TEST(Regions, RoundRectanglesCombinationsAndClipping)
{
    const TRegion round = CreateRoundRectRgn(0, 0, 10, 8, 6, 6);
    EXPECT_FALSE(round.Contains(0, 0));
    EXPECT_FALSE(round.Contains(9, 7));
    EXPECT_TRUE(round.Contains(5, 0));
    EXPECT_TRUE(round.Contains(0, 4));
    EXPECT_TRUE(round.Contains(9, 4));
    EXPECT_FALSE(round.Contains(10, 4));
    EXPECT_EQ(round.Box(), Rect(0, 0, 10, 8));
    EXPECT_EQ(round.Kind(), COMPLEXREGION);

    // Full XOR rounded: only what lies outside the rounding.
    TRegion outside;
    EXPECT_EQ(CombineRgn(outside, CreateRectRgn(0, 0, 10, 8), round, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(outside.Contains(0, 0));
    EXPECT_FALSE(outside.Contains(5, 4));
    TRegion both;
    CombineRgn(both, CreateRectRgn(0, 0, 2, 2), CreateRectRgn(4, 4, 6, 6), RGN_OR);
    EXPECT_EQ(both.Kind(), COMPLEXREGION);
    CombineRgn(both, both, CreateRectRgn(0, 0, 2, 2), RGN_DIFF);
    EXPECT_EQ(both.Kind(), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(both, both, CreateRectRgn(0, 0, 1, 1), RGN_AND), NULLREGION);

    Surface s(10, 8);
    EXPECT_EQ(SelectClipRgn(&s.dc, &round), COMPLEXREGION);
    FillRect(&s.dc, Rect(0, 0, 10, 8), SolidBrush(kBlack));
    EXPECT_EQ(s.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(s.At(5, 4), 0xFF000000u);
    // Clip rectangles are logical; regions and clip boxes go through the origins.
    Surface c(10, 8);
    SetViewportOrgEx(&c.dc, 2, 0);
    IntersectClipRect(&c.dc, 0, 0, 4, 8);
    ExcludeClipRect(&c.dc, 1, 0, 2, 8);
    TRect box;
    EXPECT_EQ(GetClipBox(&c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, Rect(0, 0, 4, 8));
    FillRect(&c.dc, Rect(-2, 2, 8, 3), SolidBrush(kRed));
    EXPECT_EQ(Art(c.image, QRect(0, 2, 10, 1)), "..r.rr....");
    EXPECT_FALSE(PtVisible(&c.dc, 1, 2));
    EXPECT_TRUE(PtVisible(&c.dc, 0, 2));
    // Nothing visible: an empty clip box.
    IntersectClipRect(&c.dc, 20, 20, 30, 30);
    EXPECT_EQ(GetClipBox(&c.dc, &box), NULLREGION);
}

TEST(DC, SaveAndRestoreBringBackEveryState)
{
    Surface s(4, 4);
    SetTextColor(&s.dc, kRed);
    SetViewportOrgEx(&s.dc, 1, 1);
    const int first = SaveDC(&s.dc);
    EXPECT_EQ(first, 1);
    SetTextColor(&s.dc, kBlue);
    IntersectClipRect(&s.dc, 0, 0, 1, 1);
    SetBkMode(&s.dc, TRANSPARENT);
    EXPECT_EQ(SaveDC(&s.dc), 2);
    SetViewportOrgEx(&s.dc, 3, 3);
    EXPECT_TRUE(RestoreDC(&s.dc, -1));
    EXPECT_EQ(s.dc.State().ViewportOrg, (TPoint{1, 1}));
    EXPECT_EQ(GetTextColor(&s.dc), kBlue);
    EXPECT_TRUE(RestoreDC(&s.dc, first));
    EXPECT_EQ(GetTextColor(&s.dc), kRed);
    EXPECT_EQ(GetBkMode(&s.dc), OPAQUE);
    TRegion clip;
    EXPECT_EQ(GetClipRgn(&s.dc, clip), 0);
    // Nothing left to restore, and no state 0.
    EXPECT_FALSE(RestoreDC(&s.dc, -1));
    EXPECT_FALSE(RestoreDC(&s.dc, 0));
    SaveDC(&s.dc);
    EXPECT_FALSE(RestoreDC(&s.dc, 2));
    // Colours given as system colours are stored resolved.
    SetBkColor(&s.dc, COLORREF(clBtnFace));
    EXPECT_EQ(GetBkColor(&s.dc), 0xF0F0F0u);
}

TEST(DC, OpaqueTextFillsItsCellAndClipsToItsRectangle)
{
    const TFixedTextMetrics fake(6);
    const TScopedTextMetrics use(fake);
    Surface s(60, 30);
    TFont font;
    font.SetHeight(-12); // cell 12 + 3
    SelectFont(&s.dc, font);
    SetTextColor(&s.dc, kBlack);
    SetBkColor(&s.dc, kRed);

    // An empty opaque text is the fill primitive.
    const TRect band = Rect(0, 20, 60, 24);
    EXPECT_TRUE(ExtTextOutW(&s.dc, 0, 0, ETO_OPAQUE, &band, u""));
    EXPECT_EQ(BoxOf(s.image, 0xFFFF0000), QRect(0, 20, 60, 4));

    // Opaque mode: the text's cell, n advances wide and one cell high, exactly.
    Surface t(60, 30);
    SelectFont(&t.dc, font);
    SetBkColor(&t.dc, kRed);
    TextOutW(&t.dc, 3, 2, u"Abc");
    const QRect cell(3, 2, 18, 15);
    EXPECT_EQ(BoxOf(t.image, 0xFFFF0000), cell);
    EXPECT_EQ(CountOf(t.image, 0xFFFFFFFF, cell), 0);
    EXPECT_GT(CountOf(t.image, 0xFFFF0000, cell), 0);
    EXPECT_LT(CountOf(t.image, 0xFFFF0000, cell), cell.width() * cell.height()); // glyphs are there

    // Right and baseline alignment move the cell.
    Surface a(60, 30);
    SelectFont(&a.dc, font);
    SetBkColor(&a.dc, kRed);
    SetTextAlign(&a.dc, TA_RIGHT | TA_BASELINE);
    TextOutW(&a.dc, 40, 14, u"ab");
    EXPECT_EQ(BoxOf(a.image, 0xFFFF0000), QRect(28, 2, 12, 15));

    // Clipped: nothing outside the rectangle, even though the text is wider.
    Surface c(60, 30);
    SelectFont(&c.dc, font);
    SetBkColor(&c.dc, kRed);
    const TRect clip = Rect(5, 0, 14, 30);
    ExtTextOutW(&c.dc, 2, 2, ETO_CLIPPED, &clip, u"WWWWW");
    EXPECT_EQ(BoxOf(c.image, 0xFFFF0000), QRect(5, 2, 9, 15));
    // Transparent mode draws glyphs only.
    Surface g(60, 30);
    SelectFont(&g.dc, font);
    SetBkMode(&g.dc, TRANSPARENT);
    SetBkColor(&g.dc, kRed);
    TextOutW(&g.dc, 2, 2, u"WWW");
    EXPECT_EQ(CountOf(g.image, 0xFFFF0000), 0);
    EXPECT_LT(CountOf(g.image, 0xFFFFFFFF), 60 * 30);
}

TEST(DC, TextExtentsAddUpWithRealFonts)
{
    Surface s(4, 4);
    TFont font("Segoe UI", 9);
    SelectFont(&s.dc, font);
    const QString text = QStringLiteral("Télécharger la mise à jour");
    std::vector<int> extents(text.size());
    int fit = -1;
    TSize size;
    ASSERT_TRUE(GetTextExtentExPointW(&s.dc, text, 40, &fit, extents.data(), &size));
    TSize whole;
    GetTextExtentPoint32W(&s.dc, text, &whole);
    EXPECT_EQ(size, whole);
    EXPECT_EQ(extents.back(), whole.cx);
    TTextMetric tm;
    GetTextMetricsW(&s.dc, &tm);
    EXPECT_EQ(whole.cy, tm.tmHeight);
    // fit counts the characters whose extent is within 40 pixels.
    ASSERT_GT(fit, 0);
    EXPECT_LE(extents[fit - 1], 40);
    EXPECT_GT(extents[fit], 40);
    TSize head, tail;
    GetTextExtentPoint32W(&s.dc, QStringView(text).left(fit), &head);
    GetTextExtentPoint32W(&s.dc, QStringView(text).mid(fit), &tail);
    EXPECT_EQ(head.cx, extents[fit - 1]);
    EXPECT_EQ(head.cx + tail.cx, whole.cx);

    // Drawn opaque, the text's cell is exactly its measured extent.
    Surface d(300, 30);
    SelectFont(&d.dc, font);
    SetBkColor(&d.dc, kRed);
    TextOutW(&d.dc, 4, 3, text);
    EXPECT_EQ(BoxOf(d.image, 0xFFFF0000), QRect(4, 3, whole.cx, whole.cy));
}

TEST(DC, BlitsCopyWordsAndBlendsMixByConstantAlpha)
{
    Surface src(4, 4, 0x80400000); // premultiplied: half-transparent, red 0x40
    src.image.setPixel(0, 0, 0xFFFF0000);
    Surface dst(6, 6);
    // A plain copy takes every word as it is, alpha included, and honours the clip.
    IntersectClipRect(&dst.dc, 0, 0, 5, 6);
    EXPECT_TRUE(BitBlt(&dst.dc, 2, 2, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.image.pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t *>(dst.image.constScanLine(3))[4], 0x80400000u);
    EXPECT_EQ(dst.At(5, 3), 0xFFFFFFFFu);
    EXPECT_EQ(dst.At(1, 1), 0xFFFFFFFFu);
    // Copies within one surface see the pixels as they were before.
    Surface self(5, 1);
    for (int x = 0; x < 5; ++x)
        self.image.setPixel(x, 0, qRgb(x * 10, 0, 0));
    BitBlt(&self.dc, 1, 0, 4, 1, &self.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(qRed(self.At(1, 0)), 0);
    EXPECT_EQ(qRed(self.At(4, 0)), 30);

    // Constant alpha over white: opaque red at 128 gives (255, 127, 127) within one step.
    Surface red(2, 2, 0xFFFF0000);
    Surface white(4, 4);
    BLENDFUNCTION bf;
    bf.SourceConstantAlpha = 128;
    EXPECT_TRUE(AlphaBlend(&white.dc, 0, 0, 4, 4, &red.dc, 0, 0, 2, 2, bf));
    const QRgb mixed = white.At(3, 3);
    EXPECT_EQ(qRed(mixed), 255);
    EXPECT_NEAR(qGreen(mixed), 127, 1);
    EXPECT_NEAR(qBlue(mixed), 127, 1);
    // With the source's own alpha: half-transparent source at full constant alpha.
    Surface w2(4, 4);
    bf.SourceConstantAlpha = 255;
    bf.AlphaFormat = AC_SRC_ALPHA;
    Surface half(1, 1, 0x80800000); // premultiplied red 128, alpha 128
    AlphaBlend(&w2.dc, 0, 0, 4, 4, &half.dc, 0, 0, 1, 1, bf);
    EXPECT_NEAR(qRed(w2.At(0, 0)), 255, 1);
    EXPECT_NEAR(qGreen(w2.At(0, 0)), 127, 1);
    // A source rectangle outside the source fails, as in GDI.
    EXPECT_FALSE(AlphaBlend(&w2.dc, 0, 0, 4, 4, &half.dc, 0, 0, 2, 2, bf));
    // No bitmap, no pixels.
    TMemoryDC empty;
    EXPECT_FALSE(BitBlt(&w2.dc, 0, 0, 1, 1, &empty, 0, 0, SRCCOPY));
}

namespace {
// A DC that cannot draw now, as a window's DC outside its paint event.
class TUndrawableDC : public TDC {
public:
    TRect DeviceBounds() const override { return Rect(0, 0, 50, 40); }
    QRegion pending;

protected:
    QPainter *BeginPaint() override { return nullptr; }
    void EndPaint(QPainter *) override {}
    void Undrawn(const QRegion &area) override { pending += area; }
};
} // namespace

TEST(DC, ADcThatCannotDrawReportsWhatItWouldHaveTouched)
{
    const TFixedTextMetrics fake(5);
    const TScopedTextMetrics use(fake);
    TUndrawableDC dc;
    SetViewportOrgEx(&dc, 10, 0);
    FillRect(&dc, Rect(0, 0, 5, 5), SolidBrush(kRed));
    EXPECT_EQ(dc.pending, QRegion(10, 0, 5, 5));
    // Clipped to the DC and to its device.
    dc.pending = {};
    IntersectClipRect(&dc, 0, 0, 3, 100);
    FillRect(&dc, Rect(0, 0, 100, 100), SolidBrush(kRed));
    EXPECT_EQ(dc.pending, QRegion(10, 0, 3, 40));
    // Measuring works as usual.
    TSize size;
    GetTextExtentPoint32W(&dc, u"abcd", &size);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(GetPixel(&dc, 0, 0), CLR_INVALID);
}

TEST(DC, AnInformationContextMeasuresAndDrawsNothing)
{
    const TFixedTextMetrics fake(4);
    const TScopedTextMetrics use(fake);
    TInfoDC dc;
    TFont font;
    font.SetHeight(-20);
    SelectFont(&dc, font);
    TTextMetric tm;
    ASSERT_TRUE(GetTextMetricsW(&dc, &tm));
    EXPECT_EQ(tm.tmHeight, 25);
    TSize size;
    GetTextExtentPoint32W(&dc, u"abc", &size);
    EXPECT_EQ(size, (TSize{12, 25}));
    EXPECT_TRUE(TextOutW(&dc, 0, 0, u"abc"));
    EXPECT_TRUE(FillRect(&dc, Rect(0, 0, 10, 10), SolidBrush(kRed)));
}
