// A plain document of about 5 MB: opened, every key read, saved. The floor does only what
// any program must do with the same file: read its bytes, decode Windows-1252, split the
// lines, join them again, encode and write the file back.
#include "foundation/GlobalFichierZEL.h"

#include "bench/RatioReporter.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QString gFichier;

QByteArray Document()
{
    QString texte;
    for (int s = 0; s < 2000; ++s) {
        texte += QStringLiteral("[Écriture%1]\r\n").arg(s);
        for (int k = 0; k < 50; ++k)
            texte += QStringLiteral("Libellé%1=Règlement fournisseur n°%2, montant 1234,56 €\r\n").arg(k).arg(s * 50 + k);
        texte += QStringLiteral("\r\n");
    }
    return rtl::AnsiEncode(texte);
}

void BM_Document(benchmark::State &state)
{
    std::int64_t cles = 0;
    for (auto _ : state) {
        TFichierInfos doc;
        if (!doc.OuvrirFichier(gFichier)) {
            state.SkipWithError("ouverture");
            return;
        }
        rtl::TStringList sections, noms;
        doc.Fic().ReadSections(sections);
        for (int s = 0; s < sections.Count(); ++s) {
            doc.Fic().ReadSection(sections[s], noms);
            for (int k = 0; k < noms.Count(); ++k) {
                benchmark::DoNotOptimize(doc.Fic().ReadString(sections[s], noms[k], QString()));
                ++cles;
            }
        }
        doc.EcrireFichier(false);
    }
    state.counters["cles"] = benchmark::Counter(double(cles), benchmark::Counter::kAvgIterations);
}

void BM_Plancher(benchmark::State &state)
{
    for (auto _ : state) {
        QFile entree(gFichier);
        entree.open(QIODevice::ReadOnly);
        const QString texte = rtl::AnsiDecode(entree.readAll());
        entree.close();
        const QStringList lignes = texte.split(QStringLiteral("\r\n"));
        const QByteArray octets = rtl::AnsiEncode(lignes.join(QStringLiteral("\r\n")));
        QFile sortie(gFichier);
        sortie.open(QIODevice::WriteOnly | QIODevice::Truncate);
        sortie.write(octets);
    }
}


} // namespace

// Interleaved repetitions, compared by their fastest run: the machine's other load only
// ever slows a run down.
double Minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_Document)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
BENCHMARK(BM_Plancher)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    QTemporaryDir dossier;
    gFichier = dossier.filePath(QStringLiteral("document.zel"));
    {
        QFile f(gFichier);
        if (!f.open(QIODevice::WriteOnly) || f.write(Document()) < 0)
            return 1;
        std::printf("document: %lld bytes\n", static_cast<long long>(f.size()));
    }
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.times.find("BM_Document/min_time:0.500/repeats:9_min");
    const auto floor = reporter.times.find("BM_Plancher/min_time:0.500/repeats:9_min");
    if (ours != reporter.times.end() && floor != reporter.times.end() && floor->second > 0)
        std::printf("document / floor time ratio: %.3f (target: at most 3)\n", ours->second / floor->second);
    return 0;
}
