// The picture store and its fitting rule.
#include "richcontrols/Didar.ZELPictureStock.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "richcontrols/Didar.Glyphs.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/richcontrols/richcontrols_support.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

using namespace richtest;
using canvastest::kWhitePx;

namespace {

// The colours passed in are opaque and the format is ARGB32, so pixel() returns exactly the value
// given and the tests can compare it without a tolerance.
QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// The picture store is reached through free functions and outlives a test, so it is emptied on
// both sides: a picture cached under "Logo" by one test would otherwise answer in the next without
// its loader being asked.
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
    // A loader takes part from its construction on, and the loaders are asked in the order they
    // were created. They sit in unique_ptrs so that one of them can be destroyed in mid-test.
    auto first = std::make_unique<TZELPictureLoader>();
    // For any name but "a" this handler leaves the image null, which the store takes as "not mine"
    // and goes on to the next loader.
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
    // "b" passes the first loader (second call, nothing filled), then the one without a handler,
    // and gets its 6 x 3 picture from the last.
    const TZELPicture *b = GetStockPicture(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 6);
    // The same pointer shows that the cached entry was found again. The call count stays at 2, one
    // for "a" and one for "b", as this lookup asks no loader.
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
    // A miss leaves no entry behind. Were the failure cached, the second lookup would give null
    // too and the loader would be called once instead of twice.
    EXPECT_EQ(GetStockPicture(QStringLiteral("Later")), nullptr);
    ready = true;
    EXPECT_NE(GetStockPicture(QStringLiteral("Later")), nullptr);
    EXPECT_EQ(calls, 2);
}

TEST(FitRectTest, KeepsTheProportionsAndCentres)
{
    // The longer side fills the box and the other is centred: 100 x 50 becomes 40 x 20 with top
    // (40 - 20) / 2 = 10. The stretch flag matters only for a picture smaller than the box: 10 x
    // 10 fills it when set and stays 10 x 10 at 15,15 when not. A picture with a zero side has no
    // proportions and gets the whole box.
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
    // Here the height is the limit: the box is 80 x 20, so the square becomes 20 x 20 and starts
    // at 10 + (80 - 20) / 2 = 40.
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
    // The 100 x 50 logo is fitted to 40 x 20 and covers rows 10 to 29; rows 9 and 30 are the first
    // ones outside it.
    EXPECT_EQ(s.At(20, 20), canvastest::kRedPx);
    EXPECT_EQ(s.At(20, 9), kWhitePx) << "a 10-pixel band above";
    EXPECT_EQ(s.At(20, 10), canvastest::kRedPx);
    EXPECT_EQ(s.At(20, 30), kWhitePx) << "and below";

    // Wiped to white first, or the red of the previous drawing could pass for the result of this
    // one.
    s.image.fill(kWhitePx);
    EXPECT_TRUE(DrawStockPicture(&canvas, vcl::Rect(0, 0, 40, 40), QStringLiteral("Logo"), vcl::clGray));
    SaveForViewing(s.image, QStringLiteral("stock-greyed"));
    // Both checks are needed: a pixel without colour could also be untouched white, so it must be
    // neither coloured nor white.
    EXPECT_FALSE(Coloured(s.At(20, 20))) << "greyed: " << std::hex << s.At(20, 20);
    EXPECT_FALSE(IsWhite(s.At(20, 20)));
    EXPECT_EQ(s.At(20, 5), kWhitePx);

    s.image.fill(kWhitePx);
    canvas.Font().SetSize(14);
    // False means that no picture was found, not that nothing was painted: the placeholder is
    // drawn all the same.
    EXPECT_FALSE(DrawStockPicture(&canvas, vcl::Rect(0, 0, 40, 40), QStringLiteral("Absent"), vcl::clBlue));
    EXPECT_GT(Count(s.image, Bluish), 20) << "the placeholder glyph in the colour";
    // Left and right are both 5, so the width is 0. The name is a known one, which leaves the
    // rectangle as the reason for the false result.
    EXPECT_FALSE(DrawStockPicture(&canvas, vcl::Rect(5, 5, 5, 30), QStringLiteral("Logo"), vcl::clDefault))
        << "an empty rectangle";
    EXPECT_FALSE(DrawStockPicture(nullptr, vcl::Rect(0, 0, 40, 40), QStringLiteral("Logo"), vcl::clDefault));
}

TEST_F(StoreFixture, TheInterpolationSettingChoosesTheFilter)
{
    // Read before the loop below, which changes the setting.
    EXPECT_EQ(StockPictureInterpolation(), icIMModeHighQualityCubic);
    // Two pixels stretched 20 times make the filter visible: a smoothing one mixes red and blue
    // around column 20, nearest neighbour cuts cleanly between them. The 40 x 20 target has the
    // same 2:1 shape, so no white band adds pixels of a third colour.
    QImage halves(2, 1, QImage::Format_ARGB32);
    halves.setPixel(0, 0, qRgb(255, 0, 0));
    halves.setPixel(1, 0, qRgb(0, 0, 255));
    TZELPictureLoader loader;
    loader.OnLoad = [&](QImage &pic, const QString &) { pic = halves; };
    const auto blended = [](QRgb p) { return p != canvastest::kRedPx && p != canvastest::kBluePx; };
    struct Case {
        TImageCollectionInterpolationMode mode;
        bool smooth;
    } cases[] = {{icIMModeHighQualityCubic, true}, {icIMFant, true}, {icIMLinear, true}, {icIMCubic, true},
                 {icIMModeNearestNeighbor, false}};
    for (const Case &c : cases) {
        SetStockPictureInterpolation(c.mode);
        Surface s(40, 20);
        vcl::TCanvas canvas(&s.dc);
        ASSERT_TRUE(DrawStockPicture(&canvas, vcl::Rect(0, 0, 40, 20), QStringLiteral("Moitiés"), vcl::clDefault));
        EXPECT_EQ(s.At(0, 10), canvastest::kRedPx) << int(c.mode);
        EXPECT_EQ(s.At(39, 10), canvastest::kBluePx) << int(c.mode);
        EXPECT_EQ(Count(s.image, blended) > 0, c.smooth) << int(c.mode) << ": blended pixels between the halves";
    }
}

TEST_F(StoreFixture, LoadersReadEveryFormatOfThePlatformPictures)
{
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 30, 30));
    // Gives an empty array when Qt has no writer for the format, which the loop below reports
    // apart from a missing reader.
    const auto written = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    // Qt reads GIF but does not write it: a 1 x 1 red GIF by hand.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                         "\x00\x02\x02\x44\x01\x00;",
                         35);
    // The name serves as the stock name and as the key by which the loader finds the bytes. The
    // GIF literal above is passed with its length because it contains zero bytes, at the first of
    // which it would otherwise end.
    struct Case {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {{"png", written("PNG"), {6, 4}},  {"jpeg", written("JPEG"), {6, 4}}, {"bmp", written("BMP"), {6, 4}},
                 {"tiff", written("TIFF"), {6, 4}}, {"ico", written("ICO"), {6, 4}},   {"gif", gif, {1, 1}}};
    TZELPictureLoader loader;
    loader.OnLoad = [&](QImage &pic, const QString &name) {
        for (const Case &c : cases)
            if (name == QLatin1String(c.name))
                pic.loadFromData(c.bytes);
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name << ": no writer for it";
        const TZELPicture *p = GetStockPicture(QString::fromLatin1(c.name));
        ASSERT_NE(p, nullptr) << c.name << ": no reader for it";
        EXPECT_EQ(QSize(p->Width(), p->Height()), c.size) << c.name;
        // Only roughly red is asked for, since JPEG is lossy and need not return 200, 30, 30
        // exactly.
        EXPECT_TRUE(Reddish(p->Image().pixel(0, 0))) << c.name;
    }
}
