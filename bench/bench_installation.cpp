// A whole VERYSILENT first installation (content-delivery URLs, loopback update server)
// against the same work done by standard tools as whole processes: one curl fetching every
// URL over one connection, md5sum checking every file, one cp -a to the target, then sync
// (the installer flushes what it installed). The two sides alternate which goes first,
// each starts on a settled disk (sync, not timed), and the ratio printed is the median of
// the rounds. Two scenarios: 2,000 files / 500 MiB and 32,000 files of 16 KiB (targets: at
// most 1.0 each). The installer alone with 2,000 and 32,000 files of 16 KiB gives the cost
// per file at each count (target: within 20 % of each other).
// ZEL_BENCH_AVANT names another build of the program (an earlier state) run as a third side
// of the same rounds, so that a change is measured against its starting point under the
// same load.
#include "bench/BenchProcess.h"
#include "bench/BenchTiming.h"
#include "tests/e2e/installer_run.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMap>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// ZEL_BENCH_TOURS gives fewer rounds for a quick look, more for a steadier median.
const int kTours = std::max(1, qEnvironmentVariableIntValue("ZEL_BENCH_TOURS") > 0 ? qEnvironmentVariableIntValue("ZEL_BENCH_TOURS") : 3);

using benchtiming::Median;

struct TScenario {
    int Fichiers;
    qsizetype Taille;
    int Dossiers;
};

QByteArray Contenu(int indice, qsizetype taille)
{
    QByteArray bytes(taille, Qt::Uninitialized);
    quint32 x = 2654435761u * quint32(indice + 1);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

zeltest::FakeDelivery Petite(const QString &code, int id)
{
    zeltest::FakeDelivery d;
    d.Guid = zele2e::GuidOf(code);
    d.NumLivraison = 1;
    d.Fichiers.push_back({id, 1, code + QStringLiteral(".txt"), QStringLiteral("<EXE>"), QByteArray("x\n"), 0, true, 0});
    return d;
}

// The update server of a scenario, and the md5sum list of its files under a folder.
class TBanc {
public:
    explicit TBanc(const TScenario &s) : fScenario(s)
    {
        fServer.AddChannel(QStringLiteral("PROD"));
        fServer.AddDelivery(Petite(QStringLiteral("ZELS"), 1));
        fServer.AddDelivery(Petite(QStringLiteral("CZEL"), 2));
        zeltest::FakeDelivery produit;
        produit.Guid = zele2e::GuidOf(QStringLiteral("ZCPT"));
        produit.NumLivraison = 1;
        for (int i = 0; i < s.Fichiers; ++i) {
            QByteArray octets = Contenu(i, s.Taille);
            fSommes << QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Md5).toHex());
            produit.Fichiers.push_back({100 + i, 1, NomFichier(i), QStringLiteral("<EXE>\\") + NomDossier(i),
                                        std::move(octets), 0, true, 0});
        }
        fServer.AddDelivery(std::move(produit));
    }

    QString NomDossier(int i) const { return QStringLiteral("d%1").arg(i % fScenario.Dossiers); }
    QString NomFichier(int i) const { return QStringLiteral("f%1.bin").arg(i); }

    // Wall seconds and peak memory (KiB) of one installation in `sandbox`; `autre`: another
    // build of the program to run instead.
    benchprocess::TResultat Installateur(zele2e::InstallerSandbox &sandbox, const QString &autre = QString())
    {
        QString programme = sandbox.Root() + QStringLiteral("/programme/") +
                            QFileInfo(QStringLiteral(ZEL_INSTALL_EXE)).fileName();
        if (!autre.isEmpty()) {
            // Beside its own data folder, as the sandbox does for this build.
            const QString dossier = sandbox.Root() + QStringLiteral("/avant");
            QDir().mkpath(dossier);
            programme = dossier + u'/' + QFileInfo(QStringLiteral(ZEL_INSTALL_EXE)).fileName();
            if (!QFileInfo::exists(programme) && ::link(QFile::encodeName(autre).constData(), QFile::encodeName(programme).constData()) != 0)
                QFile::copy(autre, programme);
        }
        // Through GNU time: a process started from this one would count this one's memory
        // (the server's files) as its own peak.
        const QString pic = sandbox.Root() + QStringLiteral("/pic.txt");
        // ZEL_BENCH_PREFIXE puts a tool in front of the installer (strace -c -f -o FILE, perf record ...).
        QStringList commande{QStringLiteral("/usr/bin/time"), QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), pic};
        commande << qEnvironmentVariable("ZEL_BENCH_PREFIXE").split(u' ', Qt::SkipEmptyParts);
        commande << programme << QStringLiteral("/serveur=") + fServer.BaseUrl() << QStringLiteral("/VERYSILENT")
                 << QStringLiteral("/NORESTART") << QStringLiteral("/DIR=") + sandbox.Zel() << QStringLiteral("/ZCPT");
        benchprocess::TResultat r = benchprocess::Executer(commande, sandbox.Env(), sandbox.Root());
        QFile memoire(pic);
        r.PicKo = memoire.open(QIODevice::ReadOnly) ? memoire.readAll().trimmed().toLong() : 0;
        const int dernier = fScenario.Fichiers - 1;
        const QString temoin = sandbox.Zel() + QStringLiteral("/ZELCompta/") + NomDossier(dernier) + u'/' + NomFichier(dernier);
        if (r.Code != 0 || QFileInfo(temoin).size() != fScenario.Taille)
            fErreur = true;
        return r;
    }

    // The same bytes with the standard tools, ending with sync as the installer flushes.
    double Outils(zele2e::InstallerSandbox &sandbox)
    {
        const QString ref = sandbox.Root() + QStringLiteral("/ref"), cible = sandbox.Root() + QStringLiteral("/cible");
        QFile config(sandbox.Root() + QStringLiteral("/curl.cfg")), sommes(sandbox.Root() + QStringLiteral("/md5.txt"));
        config.open(QIODevice::WriteOnly);
        sommes.open(QIODevice::WriteOnly);
        QTextStream out(&config), md5(&sommes);
        for (int i = 0; i < fScenario.Fichiers; ++i) {
            const QString chemin = ref + u'/' + NomDossier(i) + u'/' + NomFichier(i);
            out << "url = \"" << fServer.BaseUrl() << "/cdn/" << (100 + i) << "\"\noutput = \"" << chemin << "\"\n";
            md5 << fSommes[i] << "  " << chemin << '\n';
        }
        out.flush();
        md5.flush();
        config.close();
        sommes.close();
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        double total = 0;
        for (const QStringList &commande :
             {QStringList{QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("--create-dirs"), QStringLiteral("-K"),
                          config.fileName()},
              QStringList{QStringLiteral("md5sum"), QStringLiteral("-c"), QStringLiteral("--quiet"), sommes.fileName()},
              QStringList{QStringLiteral("cp"), QStringLiteral("-a"), ref, cible}, QStringList{QStringLiteral("sync")}}) {
            const benchprocess::TResultat r = benchprocess::Executer(commande, env, sandbox.Root());
            fErreur = fErreur || r.Code != 0;
            total += r.Secondes;
            fParOutil[commande[0]].push_back(r.Secondes);
        }
        return total;
    }

    // The median time of each tool, for where the tools' time goes.
    QString DetailOutils() const
    {
        QStringList parties;
        for (const QString &outil : {QStringLiteral("curl"), QStringLiteral("md5sum"), QStringLiteral("cp"), QStringLiteral("sync")})
            if (fParOutil.contains(outil))
                parties << QStringLiteral("%1 %2 s").arg(outil).arg(Median(fParOutil.value(outil)), 0, 'f', 2);
        return parties.join(QStringLiteral(", "));
    }

    bool Erreur() const { return fErreur; }

    // What either side wrote: the installation, its download folder, the tools' copies.
    static void Nettoyer(const zele2e::InstallerSandbox &sandbox)
    {
        for (const char *dossier : {"/drive/ZEL", "/run/zel", "/ref", "/cible"})
            QDir(sandbox.Root() + QLatin1String(dossier)).removeRecursively();
    }

private:
    TScenario fScenario;
    zeltest::FakeUpdateServer fServer;
    QStringList fSommes;
    QMap<QString, std::vector<double>> fParOutil;
    bool fErreur = false;
};

void Settle() { benchprocess::Executer({QStringLiteral("sync")}, QProcessEnvironment::systemEnvironment(), QString()); }

void BM_InstallationContreOutils(benchmark::State &state)
{
    const TScenario scenario{int(state.range(0)), qsizetype(state.range(1)), int(state.range(2))};
    TBanc banc(scenario);
    const QString avant = qEnvironmentVariable("ZEL_BENCH_AVANT");
    std::vector<double> ratios, installateur, outils, ratiosAvant, tempsAvant, gains;
    long pic = 0;
    for (auto _ : state) {
        for (int round = 0; round < kTours; ++round) {
            // Each side goes first in turn.
            const int cotes = avant.isEmpty() ? 2 : 3;
            double temps[3] = {0, 0, 0};
            for (int rang = 0; rang < cotes; ++rang) {
                const int cote = (rang + round) % cotes;
                // A sandbox per side: no installation sees what another left in the registry.
                zele2e::InstallerSandbox sandbox;
                Settle();
                if (cote == 0) {
                    const benchprocess::TResultat r = banc.Installateur(sandbox);
                    temps[0] = r.Secondes;
                    pic = std::max(pic, r.PicKo);
                } else if (cote == 1) {
                    temps[1] = banc.Outils(sandbox);
                } else {
                    temps[2] = banc.Installateur(sandbox, avant).Secondes;
                }
                // One side's files at a time on the disk.
                banc.Nettoyer(sandbox);
            }
            installateur.push_back(temps[0]);
            outils.push_back(temps[1]);
            ratios.push_back(temps[0] / temps[1]);
            if (!avant.isEmpty()) {
                tempsAvant.push_back(temps[2]);
                ratiosAvant.push_back(temps[2] / temps[1]);
                gains.push_back(temps[0] / temps[2]);
            }
        }
    }
    if (banc.Erreur())
        state.SkipWithError("installation or tools failed");
    const double a = Median(installateur), b = Median(outils), ratio = Median(ratios);
    state.counters["installer_s"] = a;
    state.counters["tools_s"] = b;
    state.counters["ratio"] = ratio;
    state.counters["peak_MiB"] = double(pic) / 1024;
    state.counters["us_per_file"] = a / scenario.Fichiers * 1e6;
    std::printf("%d files of %lld KiB: ZELSuiteInstall %.2f s, curl + md5sum + cp -a + sync %.2f s, median ratio %.2f "
                "(target <= 1.0), %.0f us per file, installer peak %.1f MiB\n  tools: %s\n",
                scenario.Fichiers, (long long)(scenario.Taille / 1024), a, b, ratio, a / scenario.Fichiers * 1e6,
                double(pic) / 1024, qPrintable(banc.DetailOutils()));
    if (!avant.isEmpty()) {
        state.counters["before_s"] = Median(tempsAvant);
        state.counters["before_ratio"] = Median(ratiosAvant);
        std::printf("  before (%s): %.2f s, median ratio %.2f against the tools; this build / before %.2f\n",
                    qPrintable(avant), Median(tempsAvant), Median(ratiosAvant), Median(gains));
    }
}

// The installer alone: its cost per file, to set against the same files at 32,000.
void BM_InstallationSeule(benchmark::State &state)
{
    const TScenario scenario{int(state.range(0)), qsizetype(state.range(1)), int(state.range(2))};
    TBanc banc(scenario);
    std::vector<double> temps;
    for (auto _ : state)
        for (int round = 0; round < kTours; ++round) {
            zele2e::InstallerSandbox sandbox;
            Settle();
            temps.push_back(banc.Installateur(sandbox).Secondes);
            TBanc::Nettoyer(sandbox);
        }
    if (banc.Erreur())
        state.SkipWithError("installation failed");
    const double a = Median(temps);
    state.counters["installer_s"] = a;
    state.counters["us_per_file"] = a / scenario.Fichiers * 1e6;
    std::printf("%d files of %lld KiB, installer alone: %.2f s, %.0f us per file\n", scenario.Fichiers,
                (long long)(scenario.Taille / 1024), a, a / scenario.Fichiers * 1e6);
}

BENCHMARK(BM_InstallationContreOutils)
    ->Args({2000, 256 * 1024, 20})
    ->Args({32000, 16 * 1024, 100})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_InstallationSeule)
    ->Args({2000, 16 * 1024, 100})
    ->Args({32000, 16 * 1024, 100})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return benchtiming::ExecuterAvecQt(argc, argv); }
