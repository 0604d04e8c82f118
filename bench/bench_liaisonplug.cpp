// An import result filled with 200,000 balance lines given in random order, then looked up
// by number (in another case), against a std::map keyed by the same rule (numbers compared
// without regard to case) doing the same inserts and look-ups; prints our time over the map's.
#include "bench/RatioReporter.h"
#include "connectors/GlobalLiaisonPlug.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

namespace {

constexpr int kLignes = 200000;

struct Donnees {
    std::vector<TCompteBalancePlugRef> balance; // one year, random order
    std::vector<TCompteBalancePlug> recherches;  // every number, in another random order and case
};

const Donnees &LesDonnees()
{
    static const Donnees d = [] {
        Donnees d;
        std::mt19937 aleatoire(20240101);
        std::vector<QString> numeros;
        numeros.reserve(kLignes);
        for (int i = 0; i < kLignes; ++i) {
            // Account numbers as ledgers hold them: classes of digits, auxiliary accounts with letters.
            QString numero = QString::number(100000 + (i * 7919) % 900000) + QString::number(i % 97);
            if (i % 3 == 0)
                numero = QStringLiteral("411") + QChar(u'A' + i % 26) + QString::number(i);
            numeros.push_back(numero);
        }
        std::sort(numeros.begin(), numeros.end());
        numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
        std::shuffle(numeros.begin(), numeros.end(), aleatoire);
        for (const QString &n : numeros) {
            auto l = std::make_shared<TCompteBalancePlug>(n);
            // Year N-1, in its slot.
            l->SetSoldeDebitN_1(rtl::Currency::FromInt(std::int64_t(aleatoire() % 100000)));
            l->SetSoldeCreditN_1(rtl::Currency::FromInt(std::int64_t(aleatoire() % 100000)));
            d.balance.push_back(std::move(l));
        }
        std::shuffle(numeros.begin(), numeros.end(), aleatoire);
        for (const QString &n : numeros)
            d.recherches.emplace_back(n.toLower());
        return d;
    }();
    return d;
}

struct MemeRegle {
    bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
using Reference = std::map<QString, TCompteBalancePlugRef, MemeRegle>;

// Our side: the year merged (accounts created as found missing), then each number looked up.
rtl::Currency Nous(const Donnees &d)
{
    TLiaisonPlug liaison(0);
    liaison.AjouterExercice(1, d.balance);
    rtl::Currency total;
    for (const TCompteBalancePlug &r : d.recherches)
        total += (*liaison.TabBalance())[liaison.RecupererIndexCompte(r)]->SoldeDebitN_1();
    return total;
}

// The reference: the same find-or-insert with the same netting, then the same look-ups.
rtl::Currency Carte(const Donnees &d)
{
    Reference carte;
    for (const auto &s : d.balance) {
        auto [it, nouveau] = carte.try_emplace(s->Compte());
        if (nouveau) {
            it->second = std::make_shared<TCompteBalancePlug>(s->Compte());
            it->second->SetLibelle(s->Libelle());
        }
        TCompteBalancePlug &t = *it->second;
        const rtl::Currency dif = s->SoldeDebitN_1() - s->SoldeCreditN_1();
        t.SetSoldeDebitN_1(dif > rtl::Currency() ? dif : rtl::Currency());
        t.SetSoldeCreditN_1(dif > rtl::Currency() ? rtl::Currency() : -dif);
    }
    rtl::Currency total;
    for (const TCompteBalancePlug &r : d.recherches)
        total += carte.find(r.Compte())->second->SoldeDebitN_1();
    return total;
}

void Verifier()
{
    const Donnees &d = LesDonnees();
    TLiaisonPlug liaison(0);
    liaison.AjouterExercice(1, d.balance);
    if (liaison.TabBalance()->Count() != int(d.balance.size()) || Nous(d) != Carte(d)) {
        std::fprintf(stderr, "bench_liaisonplug: the two sides disagree\n");
        std::exit(1);
    }
    std::printf("bench_liaisonplug: %d accounts in random order, merged then looked up; both sides equal\n",
                liaison.TabBalance()->Count());
}

void BM_Liaison_Ours(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Nous(LesDonnees()));
}

void BM_Liaison_StdMap(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Carte(LesDonnees()));
}

BENCHMARK(BM_Liaison_Ours)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Liaison_StdMap)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    InitialiserEntrelace(argc, argv);
    Verifier();
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (t.count("BM_Liaison_Ours") && t.count("BM_Liaison_StdMap"))
        std::printf("bench_liaisonplug: ratio ours / std::map: %.2f (target <= 1.5)\n",
                    t.at("BM_Liaison_Ours") / t.at("BM_Liaison_StdMap"));
    benchmark::Shutdown();
    return 0;
}
