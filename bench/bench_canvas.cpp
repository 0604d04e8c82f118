// The canvas against plain Qt doing the same drawing: text rows, grid rows and lines on a
// memory DC against QPainter on a QImage, text widths against QFontMetrics, a grid page
// repainted after a one-row invalidation, and one-row scroll steps against QWidget::scroll.
// Prints each ratio, ours over the reference's (target: at most 1.3; a one-row repaint at
// most a tenth of the full page's).
#include "bench/BenchWidgets.h"
#include "bench/RatioReporter.h"
#include "platform/rtl/Application.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vcl;

namespace {

constexpr int kRows = 1000;
constexpr int kRowHeight = 18;
constexpr int kCells = 6;
constexpr int kCellWidth = 120;
// The 1000 rows of the drawing benchmarks wrap on this page of 40, so each position is drawn over
// 25 times per iteration.
constexpr int kPageRows = 40;
// DT_NOPREFIX has no counterpart in the Qt flags below because drawText leaves an ampersand as it
// is unless Qt::TextShowMnemonic is given.
constexpr unsigned kCellFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr int kQtCellFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

const TFont &GridFont()
{
    // One font for both sides; the Qt code takes it through ToQFont, so the same face and size are
    // drawn and measured.
    static const TFont font("Segoe UI", 9);
    return font;
}

const std::vector<QString> &Texts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        // For i = 2 the text is "Ligne 2 : ZELFichier14.dll mis à jour, 26 Ko".
        for (int i = 0; i < kRows; ++i)
            t.push_back(QStringLiteral("Ligne %1 : ZELFichier%2.dll mis à jour, %3 Ko").arg(i).arg(i * 7).arg(i * 13));
        return t;
    }();
    return texts;
}

// The text is formatted anew on each call, a cost both sides bear equally inside the timing. Row 2
// gives "Module 2-0" for cell 0 and "63 Ko" for cell 1 (2 * 31 + 1).
QString CellText(int row, int cell)
{
    return cell % 2 == 0 ? QStringLiteral("Module %1-%2").arg(row).arg(cell) : QStringLiteral("%1 Ko").arg(row * 31 + cell);
}

// 6 cells of 120 by 40 rows of 18 make 720 x 720 pixels. The image is not initialised here: the
// caller fills it or paints over it whole.
QImage Page() { return QImage(kCells * kCellWidth, kPageRows * kRowHeight, QImage::Format_ARGB32_Premultiplied); }
// Wraps at the foot of the page: row 43 is drawn at (43 % 40) * 18 = 54.
int RowTop(int i) { return (i % kPageRows) * kRowHeight; }

// --- one grid row: a fill, two texts, two lines -----------------------------------------

void OurGridRow(TCanvas &c, int y, int i)
{
    c.Brush().SetColor(i % 2 ? clWindow : TColor(0xF5F0EB));
    c.FillRect(Rect(0, y, kCells * kCellWidth, y + kRowHeight));
    // The right edge is exclusive, so 4 to 116 is 112 wide, the kCellWidth - 8 given to the QRect
    // on the Qt side.
    TRect a = Rect(4, y, kCellWidth - 4, y + kRowHeight);
    // A clear brush lets the text go over the row's colour without a background of its own. It is
    // set solid again afterwards, because the next row begins with a fill.
    c.Brush().SetStyle(bsClear);
    c.TextRect(a, CellText(i, 0), kCellFormat);
    TRect b = Rect(kCellWidth + 4, y, 2 * kCellWidth - 4, y + kRowHeight);
    c.TextRect(b, CellText(i, 1), kCellFormat);
    c.Brush().SetStyle(bsSolid);
    c.Pen().SetColor(clBtnFace);
    c.MoveTo(0, y + kRowHeight - 1);
    // LineTo leaves out its end point, as in GDI, while QPainter::drawLine includes it. Hence 720
    // here and 719 in QtGridRow for the same pixels.
    c.LineTo(kCells * kCellWidth, y + kRowHeight - 1);
    c.MoveTo(kCellWidth - 1, y);
    c.LineTo(kCellWidth - 1, y + kRowHeight);
}

void QtGridRow(QPainter &p, int y, int i)
{
    p.fillRect(QRect(0, y, kCells * kCellWidth, kRowHeight), i % 2 ? ToQColor(clWindow) : ToQColor(TColor(0xF5F0EB)));
    // Text takes the pen's colour, and the previous row left the pen on that of the lines, so it
    // is set again for each row.
    p.setPen(Qt::black);
    p.drawText(QRect(4, y, kCellWidth - 8, kRowHeight), kQtCellFlags, CellText(i, 0));
    p.drawText(QRect(kCellWidth + 4, y, kCellWidth - 8, kRowHeight), kQtCellFlags, CellText(i, 1));
    p.setPen(ToQColor(clBtnFace));
    p.drawLine(0, y + kRowHeight - 1, kCells * kCellWidth - 1, y + kRowHeight - 1);
    p.drawLine(kCellWidth - 1, y, kCellWidth - 1, y + kRowHeight - 1);
}

// A full page row: every cell's text, the row's lines.
void OurPageRow(TCanvas &c, int row)
{
    const int y = row * kRowHeight;
    c.Brush().SetColor(row % 2 ? clWindow : TColor(0xF5F0EB));
    c.FillRect(Rect(0, y, kCells * kCellWidth, y + kRowHeight));
    c.Brush().SetStyle(bsClear);
    for (int k = 0; k < kCells; ++k) {
        TRect r = Rect(k * kCellWidth + 4, y, (k + 1) * kCellWidth - 4, y + kRowHeight);
        c.TextRect(r, CellText(row, k), kCellFormat);
    }
    c.Brush().SetStyle(bsSolid);
    c.Pen().SetColor(clBtnFace);
    c.MoveTo(0, y + kRowHeight - 1);
    c.LineTo(kCells * kCellWidth, y + kRowHeight - 1);
    // Lines close the right side of each cell, at x = 119, 239 and so on up to 719, the last
    // column of the page.
    for (int k = 1; k <= kCells; ++k) {
        c.MoveTo(k * kCellWidth - 1, y);
        c.LineTo(k * kCellWidth - 1, y + kRowHeight);
    }
}

void QtPageRow(QPainter &p, int row)
{
    const int y = row * kRowHeight;
    p.fillRect(QRect(0, y, kCells * kCellWidth, kRowHeight), row % 2 ? ToQColor(clWindow) : ToQColor(TColor(0xF5F0EB)));
    p.setPen(Qt::black);
    for (int k = 0; k < kCells; ++k)
        p.drawText(QRect(k * kCellWidth + 4, y, kCellWidth - 8, kRowHeight), kQtCellFlags, CellText(row, k));
    p.setPen(ToQColor(clBtnFace));
    p.drawLine(0, y + kRowHeight - 1, kCells * kCellWidth - 1, y + kRowHeight - 1);
    for (int k = 1; k <= kCells; ++k)
        p.drawLine(k * kCellWidth - 1, y, k * kCellWidth - 1, y + kRowHeight - 1);
}

// --- memory DC against QImage ------------------------------------------------------------

void BM_Canvas_TextOut(benchmark::State &state)
{
    QImage img = Page();
    img.fill(Qt::white);
    // The DC draws into the image and the canvas into the DC, so they are declared in this order
    // and destroyed in reverse. They are made once, before the timing.
    TMemoryDC dc(&img);
    TCanvas canvas(&dc);
    canvas.SetFont(GridFont());
    canvas.Brush().SetStyle(bsClear);
    for (auto _ : state)
        for (int i = 0; i < kRows; ++i)
            canvas.TextOut(4, RowTop(i), Texts()[size_t(i)]);
}

void BM_QPainter_TextOut(benchmark::State &state)
{
    QImage img = Page();
    img.fill(Qt::white);
    // drawText at a point places the baseline there, while TextOut is given the top of the text;
    // adding the ascent brings both to the same height.
    const int ascent = QFontMetrics(GridFont().ToQFont()).ascent();
    for (auto _ : state) {
        // Opening and closing the painter is part of the timed work, once per 1000 texts.
        QPainter p(&img);
        p.setFont(GridFont().ToQFont());
        p.setPen(Qt::black);
        for (int i = 0; i < kRows; ++i)
            p.drawText(QPointF(4, RowTop(i) + ascent), Texts()[size_t(i)]);
    }
}

void BM_Canvas_GridRows(benchmark::State &state)
{
    // No fill is needed first: each row paints its own background over the full width.
    QImage img = Page();
    TMemoryDC dc(&img);
    TCanvas canvas(&dc);
    canvas.SetFont(GridFont());
    for (auto _ : state)
        for (int i = 0; i < kRows; ++i)
            OurGridRow(canvas, RowTop(i), i);
}

void BM_QPainter_GridRows(benchmark::State &state)
{
    QImage img = Page();
    for (auto _ : state) {
        QPainter p(&img);
        p.setFont(GridFont().ToQFont());
        for (int i = 0; i < kRows; ++i)
            QtGridRow(p, RowTop(i), i);
    }
}

void BM_Canvas_Lines(benchmark::State &state)
{
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    TMemoryDC dc(&img);
    TCanvas canvas(&dc);
    for (auto _ : state)
        for (int i = 0; i < kRows; ++i) {
            canvas.MoveTo(0, i % 600);
            canvas.LineTo(800, i % 600);
        }
}

void BM_QPainter_Lines(benchmark::State &state)
{
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&img);
        p.setPen(Qt::black);
        for (int i = 0; i < kRows; ++i)
            p.drawLine(0, i % 600, 799, i % 600);
    }
}

// 10,000 distinct texts measured twice, from an empty cache each time.
const std::vector<QString> &WidthTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        for (int i = 0; i < 10000; ++i)
            t.push_back(QStringLiteral("Élément %1 — ZEL%2.exe").arg(i).arg(i * 3));
        return t;
    }();
    return texts;
}

void BM_Canvas_TextWidth(benchmark::State &state)
{
    for (auto _ : state) {
        // Made inside the loop so that no width measured in one iteration can serve the next.
        const TQtTextMetrics metrics;
        long sum = 0;
        // The second pass asks for the same texts again, so 20,000 widths are measured per
        // iteration, half of them repeats.
        for (int pass = 0; pass < 2; ++pass)
            for (const QString &t : WidthTexts())
                sum += metrics.TextWidth(GridFont(), t);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_QFontMetrics_TextWidth(benchmark::State &state)
{
    for (auto _ : state) {
        const QFontMetrics fm(GridFont().ToQFont());
        long sum = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (const QString &t : WidthTexts())
                sum += fm.horizontalAdvance(t);
        benchmark::DoNotOptimize(sum);
    }
}

// --- a page in its paint event -------------------------------------------------------------

class GridPage : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        Canvas().SetFont(GridFont());
        // Bottom is exclusive. With a clip from 36 to 54, row 3 starts at 54 and is skipped, row 1
        // ends at 36 and is skipped, and row 2 alone is painted.
        const TRect clip = Canvas().ClipRect();
        for (int r = 0; r < kPageRows; ++r) {
            // A grid paints the rows the clip reaches, as the controls do.
            if (r * kRowHeight >= clip.Bottom || (r + 1) * kRowHeight <= clip.Top)
                continue;
            OurPageRow(Canvas(), r);
        }
    }
};

class QtPage : public QWidget {
public:
    QtPage()
    {
        // Qt no longer clears the background before a paint, so paintEvent must cover the whole
        // clip. It does because QtPageRow fills each row's full width and the widget is exactly 40
        // rows high.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setFont(GridFont().ToQFont());
        const QRect clip = e->rect();
        for (int r = 0; r < kPageRows; ++r) {
            // QRect::bottom() is the last row of pixels inside, hence > where GridPage has >=. A
            // clip of 18 pixels from 36 has its bottom at 53, and row 3, at 54, is left out.
            if (r * kRowHeight > clip.bottom() || (r + 1) * kRowHeight <= clip.top())
                continue;
            QtPageRow(p, r);
        }
    }
};

// The two pages have the same size and contents, and are shown once for the page and scroll
// benchmarks. The form is 20 pixels larger than our page each way, so its edges do not cut the
// page.
struct Pages {
    Pages()
    {
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(0, 0, kCells * kCellWidth + 20, kPageRows * kRowHeight + 20);
        page = new GridPage(form);
        page->SetBounds(0, 0, kCells * kCellWidth, kPageRows * kRowHeight);
        page->SetParent(form);
        form->Show();
        qt.setGeometry(0, 0, kCells * kCellWidth, kPageRows * kRowHeight);
        qt.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    TForm *form;
    GridPage *page;
    QtPage qt;
};

// Made on first use, freed before the application object.
std::unique_ptr<Pages> gPages;
// Called before the timing loops, so making and showing the windows is not measured.
Pages &ThePages()
{
    if (!gPages)
        gPages = std::make_unique<Pages>();
    return *gPages;
}

void BM_Page_Full(benchmark::State &state)
{
    GridPage *page = ThePages().page;
    for (auto _ : state) {
        page->Invalidate();
        // Invalidate marks the area and this call paints it at once; left to the event loop, many
        // invalidations would merge into one paint.
        UpdateWindow(page->Handle());
    }
}

void BM_Page_OneRow(benchmark::State &state)
{
    GridPage *page = ThePages().page;
    int i = 0;
    for (auto _ : state) {
        // Each iteration takes the next row down the page and returns to the top after row 39, so
        // the result does not rest on one row's texts.
        const int y = (i++ % kPageRows) * kRowHeight;
        const TRect row = Rect(0, y, page->ClientWidth(), y + kRowHeight);
        // False asks for no background erasing; the row's own fill covers the rectangle.
        InvalidateRect(page->Handle(), &row, false);
        UpdateWindow(page->Handle());
    }
}

void BM_QWidget_Page_Full(benchmark::State &state)
{
    QtPage &qt = ThePages().qt;
    // repaint() paints before it returns, like the UpdateWindow of our side, where update() would
    // just queue the paint.
    for (auto _ : state)
        qt.repaint();
}

// 30 steps of one row each, every step painting what was uncovered.
void BM_Page_Scroll(benchmark::State &state)
{
    GridPage *page = ThePages().page;
    for (auto _ : state)
        for (int step = 0; step < 30; ++step) {
            // The contents move up by one row and the band uncovered at the bottom is invalidated.
            // Rows are painted by their position, so that band, from y = 702, is drawn as row 39
            // at every step, whatever was scrolled above it.
            ScrollWindowEx(page->Handle(), 0, -kRowHeight, nullptr, nullptr, SW_INVALIDATE);
            UpdateWindow(page->Handle());
        }
}

void BM_QWidget_Scroll(benchmark::State &state)
{
    QtPage &qt = ThePages().qt;
    // The bottom row, from 720 - 18 = 702, which is what one scroll step uncovers.
    const QRect band(0, qt.height() - kRowHeight, qt.width(), kRowHeight);
    for (auto _ : state)
        for (int step = 0; step < 30; ++step) {
            qt.scroll(0, -kRowHeight, qt.rect());
            qt.repaint(band);
        }
}

// The reporter keeps the median of the nine repetitions in this unit. Benchmarks compared with
// each other must share it, or the ratio would be off by the factor between the units.
#define REPEATED(bm) BENCHMARK(bm)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
REPEATED(BM_Canvas_TextOut);
REPEATED(BM_QPainter_TextOut);
REPEATED(BM_Canvas_GridRows);
REPEATED(BM_QPainter_GridRows);
REPEATED(BM_Canvas_Lines);
REPEATED(BM_QPainter_Lines);
REPEATED(BM_Canvas_TextWidth);
REPEATED(BM_QFontMetrics_TextWidth);
REPEATED(BM_Page_Full);
REPEATED(BM_Page_OneRow);
REPEATED(BM_QWidget_Page_Full);
REPEATED(BM_Page_Scroll);
REPEATED(BM_QWidget_Scroll);

} // namespace

int main(int argc, char **argv)
{
    // The screen as the program has it: our DPI, no scaling by Qt; no display needed.
    PrepareWidgetEnvironment();
    QApplication app(argc, argv);
    // Comes after QApplication, which first removes the options it knows from argc and argv.
    InitialiserEntrelace(argc, argv);
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // A ratio is printed when both names were measured, so a run with a filter shows fewer lines.
    // A renamed benchmark has to be renamed here too, or its line silently disappears.
    auto ratio = [&](const char *what, const char *ours, const char *theirs, double target) {
        PrintRatio(t, "bench_canvas", 28, what, ours, theirs, target);
    };
    ratio("TextOut / QPainter", "BM_Canvas_TextOut", "BM_QPainter_TextOut", 1.3);
    ratio("grid rows / QPainter", "BM_Canvas_GridRows", "BM_QPainter_GridRows", 1.3);
    ratio("lines / QPainter", "BM_Canvas_Lines", "BM_QPainter_Lines", 1.3);
    ratio("TextWidth / QFontMetrics", "BM_Canvas_TextWidth", "BM_QFontMetrics_TextWidth", 1.3);
    ratio("full page / QWidget", "BM_Page_Full", "BM_QWidget_Page_Full", 1.3);
    // Both times are ours here. One row of 40 is 0.025 of the drawing, so a limit of 0.1 leaves
    // room for the fixed cost of a paint.
    ratio("one-row repaint / full page", "BM_Page_OneRow", "BM_Page_Full", 0.1);
    ratio("ScrollWindowEx / scroll", "BM_Page_Scroll", "BM_QWidget_Scroll", 1.3);
    std::fflush(stdout);
    // The widgets go while the QApplication still exists; left to the static pointer, they would
    // be destroyed after main has ended it.
    gPages.reset();
    ResetForms();
    benchmark::Shutdown();
    return 0;
}
