// Laying out and painting a rich content of 10,000 mixed atoms into a 1000-pixel-wide
// rectangle, against QTextDocument laying out and drawing the equivalent document on the
// same surface; prints our time over the reference's. Both documents are built once; each
// iteration lays out anew and draws everything.
#include "bench/RatioReporter.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A lower bound: Docs() tests the count once per group, so the last group is always completed and
// the total may go past it.
constexpr int kAtoms = 10000;
constexpr int kWidth = 1000;
constexpr int kHeight = 4096;

// One instance serves Verifier() and both benchmarks, so what is checked is also what is timed.
struct TDocs {
    TRichContent content;
    QTextDocument doc;
};

// Each group of ten atoms: texts, a label, a button, an edit, a check, a glyph, a gauge, a
// bold run, then a line break; the HTML shows the same words with spans and borders.
TDocs &Docs()
{
    // Allocated once and never deleted, so no document destructor runs at exit, when the
    // QGuiApplication of main() is already gone.
    static TDocs *docs = [] {
        auto *d = new TDocs;
        QString html;
        for (int i = 0; d->content.AtomCount() < kAtoms; ++i) {
            const QString n = QString::number(i);
            TRichContent &c = d->content;
            c.Text(QStringLiteral("Ligne %1 : ").arg(n));
            c.AddLabel().SetText(QStringLiteral("étiquette"));
            // The button, the edit and the check of a group share one id, kept within 1..30000 so
            // that it fits 16 bits and is never 0.
            c.Button(std::uint16_t(i % 30000 + 1), QStringLiteral("bouton"));
            c.Edit(std::uint16_t(i % 30000 + 1), QStringLiteral("valeur %1").arg(n));
            c.Check(std::uint16_t(i % 30000 + 1), i % 2 == 0, QStringLiteral("case"));
            c.Glyph(QChar(0xE73A));
            // The gauge runs through 0..100 and starts again: i = 100 gives 100, i = 101 gives 0.
            // The HTML shows the same value as text, "%2%" becoming for instance "42%".
            c.Gauge(i % 101);
            c.Bold().Text(QStringLiteral("gras")).Font();
            c.BR();
            html += QStringLiteral("<p>Ligne %1 : <span style=\"background-color:#F0F0F0\">étiquette</span> "
                                   "<span style=\"border:1px solid; background-color:#E0E0E0\">bouton</span> "
                                   "<span style=\"border:1px solid\">valeur %1</span> &#x2611; case &#xE73A; "
                                   "<span style=\"background-color:#00FF00\">%2%</span> <b>gras</b></p>\n")
                        .arg(n, QString::number(i % 101));
        }
        // The same family and size as the canvas gets in Verifier() and BM_RichPaint_Ours, so both
        // sides measure and draw comparable text.
        d->doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        d->doc.setHtml(html);
        // Wraps the lines at the width of the rectangle our side is given.
        d->doc.setTextWidth(kWidth);
        return d;
    }();
    return *docs;
}

// Both sides draw into this one image, so neither gains from another size, pixel format or memory
// block.
QImage &Surface()
{
    static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Lays out our content once and asks the document for its size, then ends the process with status
// 1 if either is practically empty; a side that lays out nothing would look very fast.
void Verifier()
{
    TDocs &d = Docs();
    vcl::TMemoryDC dc(&Surface());
    // Declared after the device context it draws through, so it is destroyed first.
    vcl::TCanvas canvas(&dc);
    canvas.Font().SetName(QStringLiteral("DejaVu Sans"));
    canvas.Font().SetSize(9);
    const vcl::TSize size = d.content.CalcSize(canvas, vcl::Rect(0, 0, kWidth, kHeight), nullptr);
    if (size.cx == 0 || size.cy == 0 || d.doc.size().height() < 100) {
        std::fprintf(stderr, "bench_richpaint: a side laid out nothing\n");
        std::exit(1);
    }
    std::printf("bench_richpaint: %d atoms into a body of %d x %d; QTextDocument %d characters, %.0f x %.0f\n",
                int(d.content.GetAllAtoms().size()), size.cx, size.cy, d.doc.characterCount(), d.doc.size().width(),
                d.doc.size().height());
}

void BM_RichPaint_Ours(benchmark::State &state)
{
    TDocs &d = Docs();
    QImage &image = Surface();
    vcl::TMemoryDC dc(&image);
    vcl::TCanvas canvas(&dc);
    for (auto _ : state) {
        // Clearing the image is part of the timed work on both sides, so it weighs equally.
        image.fill(0xFFFFFFFF);
        // The font is set again on each pass, style included, so that every iteration starts from
        // the same canvas state whatever the previous painting left there.
        canvas.Font().SetName(QStringLiteral("DejaVu Sans"));
        canvas.Font().SetSize(9);
        canvas.Font().SetStyle({});
        // Layout and drawing both happen in this one call; the other side needs separate steps for
        // them.
        d.content.Paint(canvas, vcl::Rect(0, 0, kWidth, kHeight), nullptr, QString(), nullptr, nullptr, 0, {});
        benchmark::DoNotOptimize(d.content.BodyHeight());
    }
}

void BM_RichPaint_QTextDocument(benchmark::State &state)
{
    TDocs &d = Docs();
    QImage &image = Surface();
    for (auto _ : state) {
        image.fill(0xFFFFFFFF);
        // Marks every character as changed. Without this the document would keep its finished
        // layout and only the drawing would be timed.
        d.doc.markContentsDirty(0, d.doc.characterCount());
        // The size of the whole document is known only once all of it is laid out, so this forces
        // the full layout before drawing.
        benchmark::DoNotOptimize(d.doc.size());
        // Lives for one iteration only, so the next fill() finds no painter active on the image.
        QPainter painter(&image);
        d.doc.drawContents(&painter, QRectF(0, 0, kWidth, kHeight));
    }
}

BENCHMARK(BM_RichPaint_Ours)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_RichPaint_QTextDocument)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Comes before Verifier(), the first code to lay out and draw, and is paired with
    // FinaliserGDIPBitmap() at the end.
    InitialiserGDIPBitmap();
    InitialiserEntrelace(argc, argv);
    Verifier();
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // With a filter that runs one side only, at() would throw on the missing name.
    if (t.size() == 2)
        std::printf("bench_richpaint: ratio ours / QTextDocument layout and drawing: %.2f (target <= 1.0)\n",
                    t.at("BM_RichPaint_Ours") / t.at("BM_RichPaint_QTextDocument"));
    benchmark::Shutdown();
    FinaliserGDIPBitmap();
    return 0;
}
