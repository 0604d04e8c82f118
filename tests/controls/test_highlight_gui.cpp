#include "controls/GDIPUtils.Highlight.h"
#include "platform/vcl/TextMetrics.h"
#include "tests/vcl/canvas_support.h"

#include <gtest/gtest.h>
#include <set>

using namespace vcl;

namespace {

constexpr QRgb kYellow = 0xFFFFFF00;

// A white surface with the bundled DejaVu Sans selected, black text drawn transparently;
// expectations come from the same integer metrics.
struct TextSurface {
    explicit TextSurface(int w, int h = 60) : image(w, h, QImage::Format_ARGB32_Premultiplied), dc(&image)
    {
        image.fill(0xFFFFFFFF);
        SelectFont(&dc, font);
        SetBkMode(&dc, TRANSPARENT);
        SetTextColor(&dc, 0);
    }
    // Width of the first n characters.
    int Ext(const QString &text, int n) const
    {
        return n <= 0 ? 0 : TextMetrics().CharEnds(font, text)[std::size_t(n - 1)];
    }
    bool YellowAt(int x, int top) const
    {
        for (int y = top; y < top + LineHeight() && y < image.height(); ++y)
            if (image.pixel(x, y) == kYellow)
                return true;
        return false;
    }
    int LineHeight() const { return TextMetrics().GetTextMetrics(font).tmHeight; }
    // Columns of row band [top, top + line height) that show the highlight.
    std::set<int> Yellow(int top) const
    {
        std::set<int> cols;
        for (int y = top; y < top + LineHeight() && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == kYellow)
                    cols.insert(x);
        return cols;
    }
    static std::set<int> Span(int from, int to)
    {
        std::set<int> s;
        for (int x = from; x < to; ++x)
            s.insert(x);
        return s;
    }
    TFont font{QStringLiteral("DejaVu Sans"), 10};
    QImage image;
    TMemoryDC dc;
};

std::set<int> operator+(std::set<int> a, const std::set<int> &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

TEST(DrawTextHighlight, MeasuresWrappedLinesWithTheFontsMetrics)
{
    TextSurface s(200);
    const QString text = QStringLiteral("abc defgh");
    const int lh = s.LineHeight();
    // narrower than the whole text, wider than its first word: a word's offset counts one
    // pixel less than its start, so the second word wraps below the full width minus one
    TRect r = Rect(0, 0, s.Ext(text, 9) - 1, 100);
    EXPECT_EQ(DrawTextHighlight(&s.dc, text, QString(), r, DTH_CALCRECT), lh);
    r = Rect(0, 0, s.Ext(text, 9) - 2, 100);
    EXPECT_EQ(DrawTextHighlight(&s.dc, text, QString(), r, DTH_CALCRECT), 2 * lh);
    EXPECT_EQ(r, Rect(0, 0, std::max(s.Ext(text, 3), s.Ext(text, 9) - s.Ext(text, 4)), 2 * lh));

    // wide enough: one line, trailing blanks counted in the width
    r = Rect(0, 0, 500, 10);
    EXPECT_EQ(DrawTextHighlight(&s.dc, text + QStringLiteral("  "), QString(), r, DTH_CALCRECT), lh);
    EXPECT_EQ(r, Rect(0, 0, s.Ext(text + QStringLiteral("  "), 11), lh));

    // a word wider than the rectangle stays on its one line
    r = Rect(0, 0, 5, 10);
    EXPECT_EQ(DrawTextHighlight(&s.dc, QStringLiteral("mmmmmmmm"), QString(), r, DTH_CALCRECT), lh);

    r = Rect(3, 3, 50, 50);
    EXPECT_EQ(DrawTextHighlight(&s.dc, QString(), QStringLiteral("a"), r, DTH_CALCRECT), 0);
    EXPECT_EQ(r, Rect(0, 0, 0, 0));
    // measuring draws nothing
    EXPECT_EQ(canvastest::Art(s.image).count(u'#'), 0);
}

TEST(DrawTextHighlight, SingleLineStopsBeforeTheWrapAndShortensWithAnEllipsis)
{
    const QString text = QStringLiteral("abc defgh");
    TextSurface s(200);
    TRect r = Rect(0, 0, s.Ext(text, 5), 30);
    EXPECT_EQ(DrawTextHighlight(&s.dc, text, QString(), r, DTH_SINGLELINE), s.LineHeight());
    TextSurface first(200);
    TextOutW(&first.dc, 0, 0, u"abc");
    EXPECT_EQ(s.image, first.image);

    // six letters, room for three and the ellipsis
    const QString word = QStringLiteral("abcdef");
    TextSurface e(200);
    TSize dots{};
    GetTextExtentPoint32W(&e.dc, u"\u2026", &dots);
    r = Rect(0, 0, e.Ext(word, 3) + dots.cx, 30);
    DrawTextHighlight(&e.dc, word, QString(), r, DTH_SINGLELINE | DTH_END_ELLIPSIS);
    TextSurface shortened(200);
    TextOutW(&shortened.dc, 0, 0, u"abc\u2026");
    EXPECT_EQ(e.image, shortened.image);
    // measuring applies no ellipsis
    r = Rect(0, 0, e.Ext(word, 3) + dots.cx, 30);
    DrawTextHighlight(&e.dc, word, QString(), r, DTH_SINGLELINE | DTH_END_ELLIPSIS | DTH_CALCRECT);
    EXPECT_EQ(r.Right, e.Ext(word, 6));
}

TEST(DrawTextHighlight, HighlightsEveryOccurrenceAcrossLineBreaks)
{
    {
        // two occurrences on one line
        const QString text = QStringLiteral("xab yab z");
        TextSurface s(300);
        TRect r = Rect(0, 0, 300, 60);
        DrawTextHighlight(&s.dc, text, QStringLiteral("AB"), r, 0);
        EXPECT_EQ(s.Yellow(0), TextSurface::Span(s.Ext(text, 1), s.Ext(text, 3)) +
                                   TextSurface::Span(s.Ext(text, 5), s.Ext(text, 7)));
    }
    {
        // "b c" is cut by the first break, the second occurrence by the next one
        const QString text = QStringLiteral("ab cb cx");
        TextSurface s(300);
        const int lh = s.LineHeight();
        TRect r = Rect(10, 0, 10 + s.Ext(text, 2) + 1, 60);
        EXPECT_EQ(DrawTextHighlight(&s.dc, text, QStringLiteral("b c"), r, 0), 3 * lh);
        const int b = s.Ext(text, 2) - s.Ext(text, 1); // 'b' alone
        const int c = s.Ext(text, 4) - s.Ext(text, 3); // 'c' alone
        EXPECT_EQ(s.Yellow(0), TextSurface::Span(10 + s.Ext(text, 1), 10 + s.Ext(text, 2)));
        EXPECT_EQ(s.Yellow(lh), TextSurface::Span(10, 10 + c) + TextSurface::Span(10 + c, 10 + c + b));
        EXPECT_EQ(s.Yellow(2 * lh), TextSurface::Span(10, 10 + c));
    }
}

TEST(DrawTextHighlight, AlignsLinesAndTheBlock)
{
    const QString text = QStringLiteral("ab");
    TextSurface s(100);
    const int w = s.Ext(text, 2), lh = s.LineHeight();
    TRect r = Rect(0, 0, 100, 60);
    DrawTextHighlight(&s.dc, text, text, r, DTH_RIGHT | DTH_BOTTOM);
    EXPECT_EQ(s.Yellow(60 - lh), TextSurface::Span(100 - w, 100));
    TextSurface c(100);
    DrawTextHighlight(&c.dc, text, text, r, DTH_CENTER | DTH_VCENTER);
    EXPECT_EQ(c.Yellow((60 - lh) / 2), TextSurface::Span((100 - w) / 2, (100 - w) / 2 + w));
}

TEST(TextOutHighlight, CountsOccurrencesAndMatchesOnlyAToZWithoutCase)
{
    struct Row {
        const char *text;
        const char *search;
        int count;
    };
    const Row rows[] = {
        {"axbxc", "x", 2},   {"ABCab", "b", 2},      {"\u00c9t\u00e9", "\u00e9", 1},
        {"\u00e9t\u00e9", "\u00c9", 0}, {"abc", "", 0}, {"abc", "abcd", 0},
        {"", "a", 0},
    };
    for (const Row &row : rows) {
        TextSurface s(200);
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(TextOutHighlight(&s.dc, 0, 0, Rect(0, 0, 200, 30), text, QString::fromUtf8(row.search), false),
                  row.count)
            << row.text;
    }

    const QString text = QStringLiteral("axbxc");
    TextSurface s(200);
    TextOutHighlight(&s.dc, 5, 2, Rect(0, 0, 200, 30), text, QStringLiteral("x"), false);
    EXPECT_EQ(s.Yellow(2), TextSurface::Span(5 + s.Ext(text, 1), 5 + s.Ext(text, 2)) +
                               TextSurface::Span(5 + s.Ext(text, 3), 5 + s.Ext(text, 4)));
    // clipped to its rectangle
    TextSurface clipped(200);
    TextOutHighlight(&clipped.dc, 5, 2, Rect(0, 0, 5 + s.Ext(text, 2) - 2, 30), text, QStringLiteral("x"), false);
    EXPECT_EQ(clipped.Yellow(2), TextSurface::Span(5 + s.Ext(text, 1), 5 + s.Ext(text, 2) - 2));
}

TEST(TextOutHighlight, LongTextsAreLaidOutBeyondAnyFixedLimit)
{
    // far wider than 32768 pixels and longer than 2048 characters
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("ab ");
    TextSurface s(40000, 20);
    const int full = s.Ext(text, int(text.size()));
    ASSERT_GT(full, 32768);
    EXPECT_EQ(TextOutHighlight(&s.dc, 0, 0, Rect(0, 0, 40000, 20), text, QStringLiteral("b"), false), 3000);
    // an occurrence beyond 32768 pixels is highlighted where it is
    int far = 0;
    while (s.Ext(text, (far + 1) * 3 + 1) < 39990)
        ++far;
    const int x = s.Ext(text, far * 3 + 1);
    ASSERT_GT(x, 32768);
    EXPECT_TRUE(s.YellowAt(x, 0));
    EXPECT_FALSE(s.YellowAt(x - 1, 0));

    // the ellipsis keeps every character that fits, thousands of them
    TextSurface e(40000, 20);
    const int count = TextOutHighlight(&e.dc, 0, 0, Rect(0, 0, 30000, 20), text, QStringLiteral("b"), true);
    EXPECT_GT(count, 2046 / 3);
    EXPECT_LT(count, 3000);
    EXPECT_TRUE(e.YellowAt(e.Ext(text, (count - 1) * 3 + 1), 0));
}
