// The paint path: what a paint event sees as its clip and update rectangle, pixels that
// scrolling moves, DCs sharing one painter, text drawn where it was measured.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WindowSystem.h"
#include "tests/support/window_system.h"
#include "tests/vcl/canvas_support.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

constexpr int kRow = 10;

// Paints one colour per row (rows counted from `first`), and records what each paint saw.
class Rows : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int first = 0;
    int paints = 0;
    TRect clip, update;
    bool updateSeen = false;
    std::function<void(Rows &)> extra;

    static QRgb ColourOf(int row)
    {
        static constexpr QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFF00, 0xFF00FFFF};
        return colours[((row % 6) + 6) % 6];
    }

protected:
    void Paint() override
    {
        ++paints;
        clip = Canvas().ClipRect();
        updateSeen = GetUpdateRect(Handle(), &update, false);
        for (int y = 0; y < ClientHeight(); y += kRow) {
            const QRgb c = ColourOf(first + y / kRow);
            Canvas().Brush().SetColor(RGB(qRed(c), qGreen(c), qBlue(c)));
            Canvas().FillRect(Rect(0, y, ClientWidth(), y + kRow));
        }
        if (extra)
            extra(*this);
    }
};

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(40, 40, 200, 160);
        rows = new Rows(form);
        rows->SetBounds(10, 10, 120, 100);
        rows->SetParent(form);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(form)->windowHandle()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows->paints > 0; }, 3000));
        zeltest::Settle();
    }
    void TearDown() override { ResetForms(); }

    // Waits for a paint of `rows` after this call.
    bool WaitForPaint()
    {
        const int before = rows->paints;
        const bool painted = QTest::qWaitFor([&] { return rows->paints > before; }, 3000);
        zeltest::Settle();
        return painted;
    }

    // What the window shows now, in the client coordinates of `rows` (read from the
    // window's pixels, not painted again).
    QImage Shown()
    {
        QWidget *client = ClientWidgetOf(rows);
        const QPoint at = client->mapToGlobal(QPoint(0, 0));
        return client->screen()
            ->grabWindow(0, at.x(), at.y(), client->width(), client->height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The rows each pixel row shows, as the first row number whose colour it has.
    static std::vector<int> RowsShown(const QImage &img, int first)
    {
        std::vector<int> out;
        for (int y = 0; y < img.height(); y += kRow) {
            int found = -1;
            for (int r = first; r < first + 6; ++r)
                if (img.pixel(5, y) == Rows::ColourOf(r) && img.pixel(5, y + kRow - 1) == Rows::ColourOf(r))
                    found = r;
            out.push_back(found);
        }
        return out;
    }

    TForm *form = nullptr;
    Rows *rows = nullptr;
};

} // namespace

TEST_F(PaintTest, APaintAfterInvalidateRectSeesThatRectangleAndDrawsNothingElse)
{
    struct Case {
        const char *name;
        TRect invalid;
        TRect seen; // clipped to the client area
    };
    const Case cases[] = {
        {"inside", Rect(20, 30, 50, 37), Rect(20, 30, 50, 37)},
        {"one pixel", Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)},
        {"partly outside", Rect(100, 90, 200, 200), Rect(100, 90, 120, 100)},
    };
    for (const Case &c : cases) {
        rows->first += 1; // everything would look different if painted again
        rows->ValidateAll();
        ASSERT_TRUE(InvalidateRect(rows->Handle(), &c.invalid, false)) << c.name;
        TRect pending;
        EXPECT_TRUE(GetUpdateRect(rows->Handle(), &pending, false)) << c.name;
        EXPECT_EQ(pending, c.seen) << c.name;
        ASSERT_TRUE(WaitForPaint()) << c.name;
        EXPECT_EQ(rows->clip, c.seen) << c.name;
        EXPECT_TRUE(rows->updateSeen) << c.name;
        EXPECT_EQ(rows->update, c.seen) << c.name;
        EXPECT_FALSE(GetUpdateRect(rows->Handle(), nullptr, false)) << c.name;

        // The painter was clipped too: only the invalid pixels took the new colours.
        const QImage shown = Shown();
        int changed = 0, stray = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const bool now = shown.pixel(x, y) == Rows::ColourOf(rows->first + y / kRow);
                const bool inside = c.seen.Contains({x, y});
                changed += inside && now;
                stray += !inside && now;
            }
        EXPECT_EQ(changed, c.seen.Width() * c.seen.Height()) << c.name;
        EXPECT_EQ(stray, 0) << c.name;
    }
}

TEST_F(PaintTest, DCsSharingThePainterDoNotLeakTheirClipsOrOpacityIntoEachOther)
{
    QImage seen;
    rows->extra = [](Rows &r) {
        // A second DC of the same window draws through the same painter.
        std::unique_ptr<TDC> other = r.PlatformWindow()->CreateDC(false);
        HDC mine = r.Canvas().Handle();
        const int saved = SaveDC(mine);
        IntersectClipRect(mine, 0, 0, 10, 10);
        FillRect(mine, Rect(0, 0, 120, 100), SolidBrush(RGB(255, 255, 255)));
        FillRect(other.get(), Rect(20, 0, 40, 10), SolidBrush(RGB(255, 255, 255)));
        FillRect(mine, Rect(50, 0, 60, 10), SolidBrush(RGB(0, 0, 0)));
        RestoreDC(mine, saved);
        FillRect(mine, Rect(70, 0, 80, 10), SolidBrush(RGB(255, 255, 255)));
        // A translucent image leaves no opacity behind for the next drawing.
        QImage black(10, 10, QImage::Format_ARGB32_Premultiplied);
        black.fill(Qt::black);
        DrawImage(other.get(), Rect(90, 0, 100, 10), black, black.rect(), 64);
        FillRect(mine, Rect(100, 0, 110, 10), SolidBrush(RGB(255, 255, 255)));
    };
    rows->Invalidate();
    ASSERT_TRUE(WaitForPaint());
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixel(5, 5), 0xFFFFFFFF);  // inside the first DC's clip
    EXPECT_EQ(shown.pixel(15, 5), Rows::ColourOf(rows->first)); // outside it
    EXPECT_EQ(shown.pixel(30, 5), 0xFFFFFFFF); // the other DC has no such clip
    EXPECT_EQ(shown.pixel(55, 5), Rows::ColourOf(rows->first)); // back to the first: clipped again
    EXPECT_EQ(shown.pixel(75, 5), 0xFFFFFFFF); // its clip restored
    EXPECT_NE(shown.pixel(95, 5), Rows::ColourOf(rows->first)); // blended
    EXPECT_EQ(shown.pixel(105, 5), 0xFFFFFFFF);                 // opaque again
}

TEST_F(PaintTest, ScrollWindowExKeepsTheMovedPixelsAndInvalidatesOnlyTheBand)
{
    // 100 pixels high: rows 0..9 of 10 pixels; the content moves up by one row.
    ASSERT_EQ(rows->ClientHeight(), 100);
    EXPECT_EQ(RowsShown(Shown(), rows->first), (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3}));
    for (int step = 1; step <= 3; ++step) {
        rows->first = step;
        TRect update;
        EXPECT_EQ(ScrollWindowEx(rows->Handle(), 0, -kRow, nullptr, nullptr, SW_INVALIDATE, &update), SIMPLEREGION);
        const TRect band = Rect(0, 90, 120, 100);
        ASSERT_EQ(rows->ClientWidth(), 120);
        EXPECT_EQ(update, band);
        TRect pending;
        EXPECT_TRUE(GetUpdateRect(rows->Handle(), &pending, false));
        EXPECT_EQ(pending, band);
        ASSERT_TRUE(WaitForPaint());
        EXPECT_EQ(rows->clip, band) << "step " << step;
        // Rows 0..8 are the pixels that were there, one row up; the last one was painted.
        const std::vector<int> shown = RowsShown(Shown(), step);
        for (int r = 0; r < 10; ++r) // the palette repeats every six rows
            EXPECT_EQ(Rows::ColourOf(shown[r]), Rows::ColourOf(step + r)) << "step " << step << " row " << r;
    }
}

TEST_F(PaintTest, ChildWindowsMoveWithTheScrollOnlyWhenAskedAndTheModelSeesTheMove)
{
    auto *editor = new TCustomControl(rows);
    editor->SetBounds(10, 40, 50, 20);
    editor->SetParent(rows);
    zeltest::Settle();
    QWidget *widget = FrameWidgetOf(editor);
    ASSERT_NE(widget, nullptr);
    const QRect before = widget->geometry();

    ScrollWindowEx(rows->Handle(), 0, -kRow, nullptr, nullptr, SW_INVALIDATE);
    zeltest::Settle();
    EXPECT_EQ(editor->BoundsRect(), Bounds(10, 40, 50, 20));
    EXPECT_EQ(widget->geometry(), before);

    ScrollWindowEx(rows->Handle(), 0, -kRow, nullptr, nullptr, SW_INVALIDATE | SW_SCROLLCHILDREN);
    zeltest::Settle();
    EXPECT_EQ(editor->BoundsRect(), Bounds(10, 30, 50, 20));
    EXPECT_EQ(widget->geometry(), before.translated(0, -kRow));
}

TEST(ScrollDC, MovesTheSurfacesPixelsAndGivesTheUncoveredBand)
{
    struct Case {
        int dx, dy;
        TRect band; // logical units
        QString art;
    };
    // Columns a b c d of a 4 x 3 surface: red, green, blue, black in row 0; white below.
    const Case cases[] = {
        {0, 1, Rect(0, 0, 4, 1), "rgb#\nrgb#\n...."},
        {-1, 0, Rect(3, 0, 4, 3), "gb##\n....\n...."},
        {1, 0, Rect(0, 0, 1, 3), "rrgb\n....\n...."},
        {0, -3, Rect(0, 0, 4, 3), "rgb#\n....\n...."},
    };
    for (const Case &c : cases) {
        canvastest::Surface s(4, 3);
        const QRgb top[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
        for (int x = 0; x < 4; ++x)
            s.image.setPixel(x, 0, top[x]);
        TRegion region;
        TRect update;
        ASSERT_TRUE(ScrollDC(&s.dc, c.dx, c.dy, nullptr, nullptr, &region, &update));
        EXPECT_EQ(update, c.band) << c.dx << "," << c.dy;
        EXPECT_EQ(region.Box(), c.band);
        // The uncovered band keeps what it had: ScrollDC paints nothing.
        EXPECT_EQ(canvastest::Art(s.image), c.art) << c.dx << "," << c.dy;
    }
}

TEST(GlyphRun, TextDrawnInOneCallLandsWhereEachCharacterWasMeasured)
{
    // A run drawn whole gives the pixels of its characters drawn one by one by Qt at
    // their measured extents: with the face's own glyphs and through a layout (the
    // combining accents).
    struct Face {
        const char *name;
        int size;
        TFontStyles style;
        TFontQuality quality;
    };
    const Face faces[] = {{"Segoe UI", 10, {}, fqDefault},
                          {"Calibri", 9, fsBold, fqDefault},
                          {"Courier New", 10, fsItalic, fqDefault},
                          {"Segoe UI", 9, fsBold | fsItalic, fqNonAntialiased}};
    const QString texts[] = {QStringLiteral("Mise à jour « WAVE » : fichier 12,50 € ffi"),
                             QStringLiteral("Cafe\u0301 de\u0301ja\u0300")};
    for (const Face &face : faces) {
        for (const QString &text : texts) {
            TFont font(face.name, face.size, face.style);
            font.SetQuality(face.quality);
            canvastest::Surface whole(320, 24), pieces(320, 24);
            SelectFont(&whole.dc, font);
            SetBkMode(&whole.dc, TRANSPARENT);
            ASSERT_TRUE(TextOutW(&whole.dc, 3, 2, text));
            const std::vector<int> ends = TextMetrics().CharEnds(font, text);
            const int baseline = 2 + TextMetrics().GetTextMetrics(font).tmAscent;
            // Widths add up character by character, ligatures of the face or not.
            int sum = 0;
            for (qsizetype i = 0; i < text.size(); ++i)
                if (!text[i].isMark())
                    sum += TextMetrics().TextWidth(font, QStringView(text).mid(i, 1));
            if (!text.contains(QChar(0x0301))) {
                EXPECT_EQ(ends.back(), sum) << face.name;
            }
            {
                QPainter p(&pieces.image);
                p.setFont(font.ToQFont());
                p.setPen(Qt::black);
                p.setRenderHint(QPainter::TextAntialiasing, face.quality != fqNonAntialiased);
                // Text stays in its cell, as it always did here.
                p.setClipRect(QRect(3, 2, ends.back(), TextMetrics().GetTextMetrics(font).tmHeight));
                for (qsizetype i = 0; i < text.size();) {
                    qsizetype j = i + 1;
                    while (j < text.size() && text[j].isMark())
                        ++j;
                    if (text[i] != u' ')
                        p.drawText(QPointF(3 + (i > 0 ? ends[size_t(i - 1)] : 0), baseline), text.mid(i, j - i));
                    i = j;
                }
            }
            EXPECT_EQ(whole.image, pieces.image) << face.name << " " << text.toStdString();
            int inked = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 320; ++x)
                    inked += whole.image.pixel(x, y) != 0xFFFFFFFF;
            EXPECT_GT(inked, 50) << text.toStdString();
        }
    }
}
