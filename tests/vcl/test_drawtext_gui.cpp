#include "tests/vcl/canvas_support.h"

#include "platform/vcl/DrawText.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace canvastest;

namespace {
// Every character 5 pixels wide; an em of 12 gives a 15-pixel cell.
struct DrawTextTest : ::testing::Test {
    TFixedTextMetrics fake{5};
    TScopedTextMetrics use{fake};
    Surface s{80, 60};
    void SetUp() override
    {
        TFont font;
        font.SetHeight(-12);
        SelectFont(&s.dc, font);
        SetBkColor(&s.dc, kRed); // opaque mode shows each line's cell
    }
};
} // namespace

TEST_F(DrawTextTest, CalcRectMeasuresLinesAsTheyBreak)
{
    struct Row {
        const char16_t *text;
        unsigned format;
        int width; // of the rectangle given
        int right, bottom, result;
    };
    const Row rows[] = {
        {u"Hello", DT_SINGLELINE, 100, 25, 15, 15},
        {u"a b c d e f", DT_WORDBREAK, 20, 15, 45, 45},
        {u"abcdefghij", DT_WORDBREAK, 20, 50, 15, 15},                  // a long word stays whole
        {u"abcdefghij", DT_WORDBREAK | DT_EDITCONTROL, 20, 20, 45, 45}, // unless in an edit control
        {u"ab\r\ncde\nf", 0, 100, 15, 45, 45},
        {u"ab\r\ncde\nf", DT_SINGLELINE, 100, 45, 15, 15},
        {u"&Fichier", DT_SINGLELINE, 100, 35, 15, 15},
        {u"a&&b", DT_SINGLELINE, 100, 15, 15, 15},
        {u"&Fichier", DT_SINGLELINE | DT_NOPREFIX, 100, 40, 15, 15},
        {u"abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, 30, 30, 15, 15}, // "abc..."
        {u"a\tb", DT_SINGLELINE | DT_EXPANDTABS, 100, 45, 15, 15},        // tab stops every 8 averages
        {u"", DT_SINGLELINE, 100, 0, 0, 0},
        {u"un  deux", DT_WORDBREAK, 25, 20, 30, 30}, // blanks at the break are dropped
    };
    for (const auto &r : rows) {
        TRect rect = Rect(0, 0, r.width, 40);
        const QString text = QString::fromUtf16(r.text);
        EXPECT_EQ(DrawTextW(&s.dc, text, rect, r.format | DT_CALCRECT), r.result) << text.toStdString();
        EXPECT_EQ(rect, Rect(0, 0, r.right, r.bottom)) << text.toStdString();
    }
    // Measuring draws nothing.
    EXPECT_EQ(CountOf(s.image, 0xFFFF0000), 0);
}

TEST_F(DrawTextTest, AlignsClipsAndDropsPartlyVisibleLines)
{
    TRect rect = Rect(0, 0, 60, 31);
    EXPECT_EQ(DrawTextW(&s.dc, u"abc", rect, DT_SINGLELINE | DT_RIGHT | DT_VCENTER), 23);
    EXPECT_EQ(BoxOf(s.image, 0xFFFF0000), QRect(45, 8, 15, 15));
    // DT_BOTTOM moves single lines only.
    for (const unsigned single : {unsigned(DT_SINGLELINE), 0u}) {
        Surface b(80, 60);
        b.dc.State() = s.dc.State();
        rect = Rect(0, 0, 60, 31);
        EXPECT_EQ(DrawTextW(&b.dc, u"abc", rect, single | DT_BOTTOM), single ? 31 : 15);
        EXPECT_EQ(BoxOf(b.image, 0xFFFF0000), QRect(0, single ? 16 : 0, 15, 15)) << single;
    }

    Surface c(80, 60);
    c.dc.State() = s.dc.State();
    rect = Rect(10, 0, 40, 40);
    DrawTextW(&c.dc, u"ab\nabcd", rect, DT_CENTER);
    EXPECT_EQ(BoxOf(c.image, 0xFFFF0000), QRect(15, 0, 20, 30));
    EXPECT_EQ(c.At(19, 2), 0xFFFFFFFFu); // the short line is centred on its own
    EXPECT_EQ(c.At(20, 2), 0xFFFF0000u);

    // Text wider than the rectangle stays inside it, unless DT_NOCLIP.
    Surface w(80, 60);
    w.dc.State() = s.dc.State();
    rect = Rect(0, 0, 20, 20);
    DrawTextW(&w.dc, u"abcdefgh", rect, DT_SINGLELINE);
    EXPECT_EQ(BoxOf(w.image, 0xFFFF0000), QRect(0, 0, 20, 15));
    rect = Rect(0, 20, 20, 40);
    DrawTextW(&w.dc, u"abcdefgh", rect, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(BoxOf(w.image, 0xFFFF0000), QRect(0, 0, 40, 35));

    // An edit control shows only whole lines, and says with "..." that more follows.
    struct Row {
        unsigned extra;
        int boxWidth;
    };
    for (const Row r : {Row{0, 20}, Row{DT_END_ELLIPSIS, 35}}) {
        Surface e(80, 60);
        e.dc.State() = s.dc.State();
        rect = Rect(0, 0, 40, 20);
        DrawTextW(&e.dc, u"aaaa bbbb cccc", rect, DT_WORDBREAK | DT_EDITCONTROL | r.extra);
        EXPECT_EQ(BoxOf(e.image, 0xFFFF0000), QRect(0, 0, r.boxWidth, 15)) << r.extra;
    }
}

TEST_F(DrawTextTest, AcceleratorsAreUnderlinedUnlessHidden)
{
    SetBkMode(&s.dc, TRANSPARENT);
    TRect rect = Rect(0, 0, 60, 20);
    DrawTextW(&s.dc, u"&ab", rect, DT_SINGLELINE);
    // One pixel under the baseline (ascent 12), across the first character.
    EXPECT_EQ(Art(s.image, QRect(0, 13, 7, 1)), "#####..");
    Surface h(80, 60);
    h.dc.State() = s.dc.State();
    DrawTextW(&h.dc, u"&ab", rect, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(Art(h.image, QRect(0, 13, 7, 1)), ".......");
}

// What DT_CALCRECT measures is what is drawn: for mixed texts and flags, the cells
// drawn in opaque mode fill exactly the measured rectangle's lines. (An empty line
// draws nothing, so the texts have no empty paragraph.)
TEST_F(DrawTextTest, MeasuredRectangleBoundsWhatIsDrawn)
{
    const char16_t *words[] = {u"a", u"bb", u"ccc", u"dddddddd", u" ", u"\n", u"&e", u"\t"};
    const unsigned flags[] = {0, DT_WORDBREAK, DT_WORDBREAK | DT_EDITCONTROL, DT_SINGLELINE, DT_EXPANDTABS,
                              DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 150; ++round) {
        QString text;
        const int count = 1 + int(next(8));
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(words[next(std::size(words))]);
        while (text.contains(QStringLiteral("\n\n")))
            text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
        if (text.startsWith(u'\n'))
            text.remove(0, 1);
        if (text.endsWith(u'\n'))
            text.chop(1);
        const unsigned format = flags[next(std::size(flags))];
        const int width = 10 + int(next(60));
        SCOPED_TRACE(QString("text [%1] format %2 width %3").arg(text).arg(format).arg(width).toStdString());
        TRect measured = Rect(2, 2, 2 + width, 2);
        const int height = DrawTextW(&s.dc, text, measured, format | DT_CALCRECT);
        EXPECT_EQ(height, measured.Height());
        EXPECT_EQ(height % 15, 0);

        Surface d(200, 200);
        d.dc.State() = s.dc.State();
        TRect box = Rect(2, 2, 2 + width, 200);
        DrawTextW(&d.dc, text, box, format | DT_NOCLIP);
        const QRect drawn = BoxOf(d.image, 0xFFFF0000);
        if (measured.Width() > 0 && !drawn.isEmpty()) {
            EXPECT_TRUE(measured.toQRect().contains(drawn));
            EXPECT_EQ(drawn.top(), 2);
            EXPECT_EQ(drawn.bottom() + 1, measured.Bottom);
        }
    }
}
