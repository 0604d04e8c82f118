// The picture store, its fitting rule, and the window and colour-swatch buttons.
#include "richcontrols/Didar.ZELPictureStock.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.Canvas.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace richtest;
using canvastest::kWhitePx;

namespace {

QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

struct StoreFixture : ::testing::Test {
    void SetUp() override { ClearStockPictures(); }
    void TearDown() override
    {
        ClearStockPictures();
        TGlyph::Reset();
        ResetDpiMetrics();
    }
};

} // namespace

TEST_F(StoreFixture, FirstLoaderThatFillsWinsAndIsCachedWithoutCase)
{
    int firstCalls = 0, secondCalls = 0;
    auto first = std::make_unique<TZELPictureLoader>();
    first->OnLoad = [&](QImage &pic, const QString &name) {
        ++firstCalls;
        if (name.compare(u"a", Qt::CaseInsensitive) == 0)
            pic = Solid(4, 4, qRgb(255, 0, 0));
    };
    auto silent = std::make_unique<TZELPictureLoader>(); // no OnLoad: skipped
    auto second = std::make_unique<TZELPictureLoader>();
    second->OnLoad = [&](QImage &pic, const QString &) {
        ++secondCalls;
        pic = Solid(6, 3, qRgb(0, 0, 255));
    };
    const TZELPicture *a = GetStockPicture(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(secondCalls, 0) << "the remaining loaders are not asked";
    const TZELPicture *b = GetStockPicture(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 6);
    EXPECT_EQ(GetStockPicture(QStringLiteral("A")), a) << "one entry for both cases";
    EXPECT_EQ(firstCalls, 2);

    second.reset(); // a loader that goes leaves no dangling entry
    EXPECT_EQ(GetStockPicture(QStringLiteral("c")), nullptr);
    EXPECT_EQ(GetStockPicture(QStringLiteral("B")), b) << "cached pictures outlive their loader";
}

TEST_F(StoreFixture, AMissingPictureIsAskedForAgain)
{
    bool ready = false;
    int calls = 0;
    TZELPictureLoader loader;
    loader.OnLoad = [&](QImage &pic, const QString &) {
        ++calls;
        if (ready)
            pic = Solid(2, 2, qRgb(0, 255, 0));
    };
    EXPECT_EQ(GetStockPicture(QStringLiteral("Later")), nullptr);
    ready = true;
    EXPECT_NE(GetStockPicture(QStringLiteral("Later")), nullptr);
    EXPECT_EQ(calls, 2);
}

TEST(FitRectTest, KeepsTheProportionsAndCentres)
{
    const vcl::TRect box = vcl::Rect(0, 0, 40, 40);
    struct Case {
        int w, h;
        bool stretch;
        vcl::TRect expected;
    } cases[] = {
        {100, 50, false, vcl::Rect(0, 10, 40, 30)}, {100, 50, true, vcl::Rect(0, 10, 40, 30)},
        {50, 100, false, vcl::Rect(10, 0, 30, 40)}, {10, 10, true, vcl::Rect(0, 0, 40, 40)},
        {10, 10, false, vcl::Rect(15, 15, 25, 25)}, {30, 7, true, vcl::Rect(0, 15, 40, 24)}, // Trunc(40 / (30/7)) = 9, top (40 - 9) div 2
        {0, 10, true, box},                         {10, 0, false, box},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitRectKeepAspect(box, c.w, c.h, c.stretch), c.expected) << c.w << "x" << c.h << " " << c.stretch;
    EXPECT_EQ(FitRectKeepAspect(vcl::Rect(10, 0, 90, 20), 10, 10, true), vcl::Rect(40, 0, 60, 20)) << "wide box, square";
}

TEST_F(StoreFixture, DrawsFittedGreyedOrThePlaceholder)
{
    TZELPictureLoader loader;
    loader.OnLoad = [](QImage &pic, const QString &name) {
        if (name == u"Logo")
            pic = Solid(100, 50, qRgb(255, 0, 0));
    };
    Surface s(40, 40);
    vcl::TCanvas canvas(&s.dc);
    EXPECT_TRUE(DrawStockPicture(&canvas, vcl::Rect(0, 0, 40, 40), QStringLiteral("Logo"), vcl::clDefault));
    EXPECT_EQ(s.At(20, 20), canvastest::kRedPx);
    EXPECT_EQ(s.At(20, 9), kWhitePx) << "a 10-pixel band above";
    EXPECT_EQ(s.At(20, 10), canvastest::kRedPx);
    EXPECT_EQ(s.At(20, 30), kWhitePx) << "and below";

    s.image.fill(kWhitePx);
    EXPECT_TRUE(DrawStockPicture(&canvas, vcl::Rect(0, 0, 40, 40), QStringLiteral("Logo"), vcl::clGray));
    SaveForViewing(s.image, QStringLiteral("stock-greyed"));
    EXPECT_FALSE(Coloured(s.At(20, 20))) << "greyed: " << std::hex << s.At(20, 20);
    EXPECT_FALSE(IsWhite(s.At(20, 20)));
    EXPECT_EQ(s.At(20, 5), kWhitePx);

    s.image.fill(kWhitePx);
    canvas.Font().SetSize(14);
    EXPECT_FALSE(DrawStockPicture(&canvas, vcl::Rect(0, 0, 40, 40), QStringLiteral("Absent"), vcl::clBlue));
    EXPECT_GT(Count(s.image, Bluish), 20) << "the placeholder glyph in the colour";
    EXPECT_FALSE(DrawStockPicture(&canvas, vcl::Rect(5, 5, 5, 30), QStringLiteral("Logo"), vcl::clDefault))
        << "an empty rectangle";
    EXPECT_FALSE(DrawStockPicture(nullptr, vcl::Rect(0, 0, 40, 40), QStringLiteral("Logo"), vcl::clDefault));
}

TEST_F(StoreFixture, WindowButtonTintsAndPressedOffset)
{
    struct Case {
        bool hover, down, disabled, dimmed;
        std::function<bool(QRgb)> ink;
    } cases[] = {
        {false, false, false, false, [](QRgb c) { return c == 0xFF000000u; }},
        {true, false, false, false, [](QRgb c) { return c == canvastest::kBluePx; }},
        {true, false, true, false, [](QRgb c) { return c == qRgb(0xD0, 0xD0, 0xD0); }},
        {false, false, false, true, [](QRgb c) { return c == qRgb(0xB8, 0xB8, 0xB8); }},
        {false, true, false, false, [](QRgb c) { return c == 0xFF000000u; }},
    };
    QRect normal;
    for (const Case &c : cases) {
        Surface s(30, 30);
        DrawWinButton(&s.dc, vcl::Rect(0, 0, 30, 30), c.hover, c.down, c.disabled, c.dimmed);
        const QRect ink = Box(s.image, [](QRgb p) { return !IsWhite(p); });
        EXPECT_EQ(Count(s.image, c.ink), Count(s.image, [](QRgb p) { return !IsWhite(p); }))
            << c.hover << c.down << c.disabled << c.dimmed;
        EXPECT_EQ(ink.size(), QSize(12, 12));
        if (normal.isNull())
            normal = ink;
        EXPECT_EQ(ink.topLeft(), normal.topLeft() + (c.down ? QPoint(1, 1) : QPoint())) << "down: one pixel";
    }
    EXPECT_EQ(normal.topLeft(), QPoint(9, 9)) << "centred";
    UpdateDpiMetrics(144, 96, true);
    EXPECT_EQ(WinButtonBitmap().Width(), 18) << "follows the DPI";
}

TEST_F(StoreFixture, ColourButtonFramesAndFillsWithTheBrush)
{
    const auto rgb = std::uint32_t(vcl::ColorToRGB(vcl::clHighlight));
    const QRgb highlight = qRgb(vcl::GetRValue(rgb), vcl::GetGValue(rgb), vcl::GetBValue(rgb));
    struct Case {
        bool hover, down, disabled, dimmed;
        QRgb frame;
    } cases[] = {
        {false, false, false, false, 0xFF000000u},
        {true, false, false, false, highlight},
        {true, false, true, false, qRgb(0xD0, 0xD0, 0xD0)},
        {false, false, false, true, qRgb(0xB8, 0xB8, 0xB8)},
        {false, true, false, false, 0xFF000000u},
    };
    for (const Case &c : cases) {
        Surface s(30, 30);
        vcl::TCanvas canvas(&s.dc);
        canvas.Brush().SetColor(vcl::clRed);
        DrawColorButton(canvas, vcl::Rect(0, 0, 30, 30), c.hover, c.down, c.disabled, c.dimmed);
        const int o = c.down ? 1 : 0;
        // 18 centred at 6, less one: the frame from 7 to 22; the fill from 9 to 20.
        EXPECT_EQ(s.At(7 + o, 7 + o), c.frame);
        EXPECT_EQ(s.At(22 + o, 15 + o), c.frame);
        EXPECT_EQ(s.At(8 + o, 8 + o), kWhitePx) << "a pixel between frame and fill";
        EXPECT_EQ(s.At(9 + o, 9 + o), canvastest::kRedPx);
        EXPECT_EQ(s.At(20 + o, 20 + o), canvastest::kRedPx);
        EXPECT_EQ(s.At(21 + o, 21 + o), kWhitePx);
        EXPECT_EQ(Count(s.image, [](QRgb p) { return p == canvastest::kRedPx; }), 12 * 12);
    }
}
