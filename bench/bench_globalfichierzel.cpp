// A plain document of about 5 MB: opened, every key read, saved. Two references:
// - the floor does only what any program must do with the same file: read its bytes,
//   decode Windows-1252, split the lines, join them again, encode and write the file back,
//   with its own lookup tables, and durably, as the document's save is (a file beside it,
//   flushed, renamed over it, the folder flushed);
// - QSettings (IniFormat) reads the same document (in UTF-8, its own encoding), every key,
//   and writes it back.
// Then the cost of deleting every key of a section and erasing every section, at 2,000 and
// 32,000 keys: the cost per key stays the same when it is linear.
#include "foundation/GlobalFichierZEL.h"

#include "bench/RatioReporter.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString gFichier;
QString gFichierQSettings;
QByteArray gDocumentUtf8;

QString Texte()
{
    QString texte;
    for (int s = 0; s < 2000; ++s) {
        texte += QStringLiteral("[Écriture%1]\r\n").arg(s);
        for (int k = 0; k < 50; ++k)
            texte += QStringLiteral("Libellé%1=Règlement fournisseur n°%2, montant 1234,56 €\r\n").arg(k).arg(s * 50 + k);
        texte += QStringLiteral("\r\n");
    }
    return texte;
}

bool Ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
}

// The floor's own tables, filled from the code page once: a lookup per character, nothing
// more.
struct TablesPlancher {
    std::array<char16_t, 256> versTexte{};
    std::vector<char> versOctet = std::vector<char>(0x10000, '?');
    TablesPlancher()
    {
        for (int b = 0; b < 256; ++b)
            versTexte[b] = rtl::AnsiDecode(QByteArray(1, char(b)))[0].unicode();
        for (int u = 0; u < 0x10000; ++u)
            if (const int b = rtl::AnsiByteOf(char16_t(u)); b >= 0)
                versOctet[u] = char(b);
    }
};
const TablesPlancher &Tables()
{
    static const TablesPlancher tables;
    return tables;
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
    const TablesPlancher &tables = Tables();
    for (auto _ : state) {
        QFile entree(gFichier);
        entree.open(QIODevice::ReadOnly);
        const QByteArray lu = entree.readAll();
        entree.close();
        QString texte(lu.size(), Qt::Uninitialized);
        char16_t *t = reinterpret_cast<char16_t *>(texte.data());
        for (qsizetype i = 0; i < lu.size(); ++i)
            t[i] = tables.versTexte[static_cast<unsigned char>(lu[i])];
        const QString joint = texte.split(QStringLiteral("\r\n")).join(QStringLiteral("\r\n"));
        QByteArray octets(joint.size(), Qt::Uninitialized);
        const char16_t *j = reinterpret_cast<const char16_t *>(joint.constData());
        for (qsizetype i = 0; i < joint.size(); ++i)
            octets[i] = tables.versOctet[j[i]];
        const QByteArray cible = QFile::encodeName(gFichier), temporaire = cible + ".tmp";
        const int fd = ::open(temporaire.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, octets.constData(), size_t(octets.size())) != octets.size() || ::fsync(fd) != 0
            || ::close(fd) != 0 || ::rename(temporaire.constData(), cible.constData()) != 0) {
            state.SkipWithError("écriture");
            return;
        }
        const int dossier = ::open(QFile::encodeName(QFileInfo(gFichier).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        ::fsync(dossier);
        ::close(dossier);
    }
}

void BM_QSettings(benchmark::State &state)
{
    std::int64_t cles = 0;
    for (auto _ : state) {
        // The original text again, so that each round parses a file QSettings has not
        // just written (it would otherwise reuse what it holds).
        state.PauseTiming();
        if (!Ecrire(gFichierQSettings, gDocumentUtf8)) {
            state.SkipWithError("copie");
            return;
        }
        state.ResumeTiming();
        QSettings reglages(gFichierQSettings, QSettings::IniFormat);
        const QStringList groupes = reglages.childGroups();
        QString premier;
        for (const QString &groupe : groupes) {
            reglages.beginGroup(groupe);
            for (const QString &cle : reglages.childKeys()) {
                benchmark::DoNotOptimize(reglages.value(cle));
                if (premier.isEmpty())
                    premier = groupe + u'/' + cle;
                ++cles;
            }
            reglages.endGroup();
        }
        // Any change makes sync() write the whole document back.
        reglages.setValue(premier, reglages.value(premier));
        reglages.sync();
        if (reglages.status() != QSettings::NoError) {
            state.SkipWithError("écriture");
            return;
        }
    }
    state.counters["cles"] = benchmark::Counter(double(cles), benchmark::Counter::kAvgIterations);
}

QString Cle(int k) { return QStringLiteral("Libellé%1").arg(k); }

// Each round removes 32,000 keys, from documents of n keys each: the same memory is
// touched at every size, so a smaller document gains nothing from fitting the caches.
constexpr int kClesParTour = 32000;

// Times `retirer` on fresh documents made of `texte`; `reste` tells whether one
// removal was missed.
template <class Retirer, class Reste>
void Retraits(benchmark::State &state, const QString &texte, Retirer retirer, Reste reste)
{
    std::vector<rtl::TMemIniFile> documents;
    for (auto _ : state) {
        state.PauseTiming();
        documents.clear(); // the previous round's documents freed untimed
        documents.resize(kClesParTour / state.range(0));
        for (rtl::TMemIniFile &ini : documents)
            ini.SetText(texte);
        state.ResumeTiming();
        for (rtl::TMemIniFile &ini : documents)
            retirer(ini);
        if (reste(documents.back()))
            state.SkipWithError("retrait manqué");
    }
    state.SetItemsProcessed(state.iterations() * kClesParTour);
}

// Every key of one section deleted in file order.
void BM_DeleteKey(benchmark::State &state)
{
    const int n = int(state.range(0));
    QString texte = QStringLiteral("[Écriture]\r\n");
    QStringList cles;
    for (int k = 0; k < n; ++k) {
        cles.append(Cle(k));
        texte += Cle(k) + QStringLiteral("=Règlement n°%1\r\n").arg(k);
    }
    Retraits(
        state, texte,
        [&](rtl::TMemIniFile &ini) {
            for (const QString &cle : cles)
                ini.DeleteKey(QStringLiteral("Écriture"), cle);
        },
        [&](rtl::TMemIniFile &ini) { return ini.ValueExists(QStringLiteral("Écriture"), cles.last()); });
}

// The same number of keys, four to a section; every section erased in file order.
void BM_EraseSection(benchmark::State &state)
{
    const int n = int(state.range(0));
    QString texte;
    QStringList sections;
    for (int s = 0; s < n / 4; ++s) {
        sections.append(QStringLiteral("Écriture%1").arg(s));
        texte += u'[' + sections.last() + QStringLiteral("]\r\n");
        for (int k = 0; k < 4; ++k)
            texte += Cle(k) + QStringLiteral("=Règlement n°%1\r\n").arg(s * 4 + k);
    }
    Retraits(
        state, texte,
        [&](rtl::TMemIniFile &ini) {
            for (const QString &section : sections)
                ini.EraseSection(section);
        },
        [&](rtl::TMemIniFile &ini) { return ini.SectionExists(sections.last()); });
}

double Minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// Interleaved repetitions, compared by their fastest run: the machine's other load only
// ever slows a run down.
BENCHMARK(BM_Document)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
BENCHMARK(BM_Plancher)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
BENCHMARK(BM_QSettings)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteKey)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
BENCHMARK(BM_EraseSection)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dossier;
    gFichier = dossier.filePath(QStringLiteral("document.zel"));
    gFichierQSettings = dossier.filePath(QStringLiteral("document.ini"));
    const QString texte = Texte();
    gDocumentUtf8 = texte.toUtf8();
    const QByteArray ansi = rtl::AnsiEncode(texte);
    if (!Ecrire(gFichier, ansi) || !Ecrire(gFichierQSettings, gDocumentUtf8))
        return 1;
    std::printf("document: %lld bytes\n", static_cast<long long>(ansi.size()));
    Tables();

    InitialiserEntrelace(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto temps = [&](const char *nom) {
        const auto t = reporter.times.find(nom);
        return t == reporter.times.end() ? 0.0 : t->second;
    };
    const double document = temps("BM_Document/min_time:0.500/repeats:9_min");
    const double plancher = temps("BM_Plancher/min_time:0.500/repeats:9_min");
    const double qsettings = temps("BM_QSettings/min_time:0.500/repeats:9_min");
    if (document > 0 && plancher > 0)
        std::printf("document / floor time ratio: %.3f (target: at most 3)\n", document / plancher);
    if (document > 0 && qsettings > 0)
        std::printf("document / QSettings time ratio: %.3f (target: at most 0.5)\n", document / qsettings);
    for (const char *nom : {"BM_DeleteKey", "BM_EraseSection"}) {
        const std::string base = std::string(nom) + "/";
        const double petit = temps((base + "2000/min_time:0.200/repeats:9_min").c_str());
        const double grand = temps((base + "32000/min_time:0.200/repeats:9_min").c_str());
        if (petit > 0 && grand > 0)
            std::printf("%s: cost per key in a document of 32,000 keys / of 2,000: %.3f (linear: about 1)\n",
                        nom + 3, grand / petit);
    }
    return 0;
}
