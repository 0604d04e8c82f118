// The picture store and its fitting rule.
#include "richcontrols/Didar.ZELPictureStock.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "richcontrols/Didar.Glyphs.h"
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
