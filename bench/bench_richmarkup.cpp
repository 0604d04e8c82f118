// The rich-content markup reader against QTextDocument::setHtml, on 1 MB of mixed tags
// and the equivalent HTML; prints our time over the reference's. Each side builds its
// document from nothing and frees it.
#include "bench/RatioReporter.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Both strings are filled by the same loop in Texts(), so they hold the same number of paragraphs.
struct TPair {
    QString markup;
    QString html;
};

// One paragraph of each kind of tag the reader knows, and the HTML that shows the same.
const TPair &Texts()
{
    // Built on the first call, which comes from Verifier() before the benchmarks start, so
    // building the texts is in no measured time.
    static const TPair texts = [] {
        TPair t;
        // The size is tested before each whole paragraph, so the markup ends at or just past
        // 1,048,576 QChars (UTF-16 units, not bytes). The HTML has no limit of its own and comes
        // out at whatever length the same paragraphs need.
        for (int i = 0; t.markup.size() < (1 << 20); ++i) {
            const QString n = QString::number(i);
            // %1 is the paragraph number; %2 is an id kept within 1..60000, so i = 59999 gives
            // 60000 and i = 60000 gives 1 again. The doubled "<<" is the markup's way of writing a
            // plain "<", which Verifier() looks for in the text read back.
            t.markup += QStringLiteral("Ligne %1 : <b>gras</b>, <i>italique</i>, <u>souligné</u> et "
                                       "<font face='Carlito' size=11 color=#0000FF>rouge</font> ; "
                                       "<a href=%1>lien %1</a><br>"
                                       "<p align=center>centré <label text='étiquette' backcolor=#F0F0F0></p>"
                                       "<edit id=%2 text='valeur %1' maxlength=20> a<<b "
                                       "<check checked=1 text=case><glyph src=59000><img src=3><br>\r\n")
                            .arg(n, QString::number(i % 60000 + 1));
            // The glyph is the same character on both sides: 0xE678 is the 59000 of the markup.
            t.html += QStringLiteral("Ligne %1 : <b>gras</b>, <i>italique</i>, <u>souligné</u> et "
                                     "<font face=\"Carlito\" size=\"3\" color=\"#FF0000\">rouge</font> ; "
                                     "<a href=\"#%1\">lien %1</a><br>"
                                     "<p align=\"center\">centré <span style=\"background-color:#F0F0F0\">"
                                     "étiquette</span></p>"
                                     "<span style=\"border:1px solid\">valeur %1</span> a&lt;b "
                                     "<span>&#x2611; case</span><span>&#xE678;</span><span>[3]</span><br>\n")
                          .arg(n);
        }
        return t;
    }();
    return texts;
}

// Reads both texts once and ends the process with status 1 if either side came out empty, since a
// reader that skips its input would otherwise win the comparison.
void Verifier()
{
    TRichContent content;
    content.Html(Texts().markup);
    QTextDocument doc;
    doc.setHtml(Texts().html);
    const int atoms = int(content.GetAllAtoms().size());
    // "a<b" is found only if the reader turned "a<<b" into a single "<"; the raw markup does not
    // contain it.
    if (atoms == 0 || doc.characterCount() < 1000 || !content.ToText(QString()).contains(QStringLiteral("a<b"))) {
        std::fprintf(stderr, "bench_richmarkup: a side read nothing\n");
        std::exit(1);
    }
    std::printf("bench_richmarkup: %.2f MB of markup into %d atoms; %.2f MB of HTML into %d characters\n",
                double(Texts().markup.size()) / (1 << 20), atoms, double(Texts().html.size()) / (1 << 20),
                doc.characterCount());
}

void BM_Markup_Ours(benchmark::State &state)
{
    // Fetched before the loop so that the look-up of the static stays out of the timing.
    const QString &markup = Texts().markup;
    for (auto _ : state) {
        // Constructed and destroyed inside the loop, so the time covers freeing the atoms as well
        // as reading them.
        TRichContent content;
        content.Html(markup);
        benchmark::DoNotOptimize(content.AtomCount());
    }
}

void BM_Markup_QTextDocument(benchmark::State &state)
{
    const QString &html = Texts().html;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

BENCHMARK(BM_Markup_Ours)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Markup_QTextDocument)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed;
    // "offscreen" lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InitialiserEntrelace(argc, argv);
    Verifier();
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // A benchmark filter on the command line may leave one side out; at() would then throw on the
    // missing name, so the ratio is printed only when both times are there.
    if (t.size() == 2)
        std::printf("bench_richmarkup: ratio ours / QTextDocument::setHtml: %.2f (target <= 1.0)\n",
                    t.at("BM_Markup_Ours") / t.at("BM_Markup_QTextDocument"));
    benchmark::Shutdown();
    return 0;
}
