// A whole VERYSILENT first installation of 2,000 files (500 MB, content-delivery URLs) from
// the loopback update server, against the same work done by standard tools: one curl
// process fetching the 2,000 URLs over one connection, md5sum of every file and one cp -a
// to the target. Median of 3 rounds each, in the same run; prints the ratio of wall times
// (target: at most 1.5).
#include "bench/BenchTiming.h"
#include "tests/e2e/installer_run.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kFichiers = 2000;
constexpr qsizetype kTaille = 256 * 1024;  // 2,000 x 256 KiB = 500 MiB
constexpr int kTours = 3;

using benchtiming::Median;
using benchtiming::Seconds;

QByteArray Contenu(int indice)
{
    QByteArray bytes(kTaille, Qt::Uninitialized);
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

void BM_InstallationContreOutils(benchmark::State &state)
{
    zeltest::FakeUpdateServer server;
    server.AddChannel(QStringLiteral("PROD"));
    server.AddDelivery(Petite(QStringLiteral("ZELS"), 1));
    server.AddDelivery(Petite(QStringLiteral("CZEL"), 2));
    zeltest::FakeDelivery produit;
    produit.Guid = zele2e::GuidOf(QStringLiteral("ZCPT"));
    produit.NumLivraison = 1;
    for (int i = 0; i < kFichiers; ++i)
        produit.Fichiers.push_back({100 + i, 1, QStringLiteral("f%1.bin").arg(i), QStringLiteral("<EXE>\\d%1").arg(i % 20),
                                    Contenu(i), 0, true, 0});
    server.AddDelivery(std::move(produit));

    std::vector<double> ours, tools;
    for (auto _ : state) {
        for (int round = 0; round < kTours; ++round) {
            zele2e::InstallerSandbox sandbox;
            const QStringList arguments = {QStringLiteral("/serveur=") + server.BaseUrl(), QStringLiteral("/VERYSILENT"),
                                           QStringLiteral("/NORESTART"), QStringLiteral("/DIR=") + sandbox.Zel(),
                                           QStringLiteral("/ZCPT")};
            int code = -1;
            ours.push_back(Seconds([&] { code = sandbox.Run(arguments, 600000).ExitCode; }));
            if (code != 0 || QFileInfo(sandbox.Zel() + QStringLiteral("/ZELCompta/d7/f1007.bin")).size() != kTaille)
                state.SkipWithError("installation failed");

            // The same bytes with the standard tools.
            const QString ref = sandbox.Root() + QStringLiteral("/ref"), cible = sandbox.Root() + QStringLiteral("/cible");
            QFile config(sandbox.Root() + QStringLiteral("/curl.cfg"));
            config.open(QIODevice::WriteOnly);
            QTextStream out(&config);
            QStringList fichiers;
            for (int i = 0; i < kFichiers; ++i) {
                const QString chemin = ref + QStringLiteral("/d%1/f%2.bin").arg(i % 20).arg(i);
                out << "url = \"" << server.BaseUrl() << "/cdn/" << (100 + i) << "\"\noutput = \"" << chemin << "\"\n";
                fichiers << chemin;
            }
            out.flush();
            config.close();
            const QStringList md5 = QStringList{QStringLiteral("-c"), QStringLiteral("md5sum \"$@\" >/dev/null"),
                                                QStringLiteral("sh")}
                                    + fichiers;
            tools.push_back(Seconds([&] {
                if (QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--create-dirs"),
                                                              QStringLiteral("-K"), config.fileName()})
                        != 0
                    || QProcess::execute(QStringLiteral("sh"), md5) != 0
                    || QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), ref, cible}) != 0)
                    state.SkipWithError("tools failed");
            }));
        }
    }
    const double a = Median(ours), b = Median(tools);
    state.counters["installer_s"] = a;
    state.counters["tools_s"] = b;
    state.counters["ratio"] = a / b;
    std::printf("ZELSuiteInstall %.2f s, curl + md5sum + cp %.2f s, ratio %.2f (target <= 1.5)\n", a, b, a / b);
}

BENCHMARK(BM_InstallationContreOutils)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return benchtiming::ExecuterAvecQt(argc, argv); }
