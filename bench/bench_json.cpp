// Our JSON converters against a hand-written nlohmann-json mapping with the same keys, on
// about 10 MB of file records; prints our time over the reference's. Both sides write
// UTF-8 bytes and read them back, as a file or an HTTP body holds them.
#include "bench/BenchJsonRecords.h"
#include "bench/RatioReporter.h"
#include "foundation/GlobalJson.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace Bench;
using nlohmann::ordered_json;

namespace {

// --- the reference mapping --------------------------------------------------------------

const char *const kEtats[] = {"efATelecharger", "efEnTelechargement", "efADeployer", "efASupprimer", "efErreur"};

// Fields with no value are written as null, never left out, because NlohmannLire looks up each key
// with at(), which throws when a key is absent. ordered_json keeps the keys in the order they are
// assigned here.
ordered_json FichierVersJson(const TFichier &f)
{
    ordered_json j;
    j["Nom"] = f.FNom.toStdString();
    j["Destination"] = f.FDestination.toStdString();
    j["CleControle"] = f.FCleControle.toStdString();
    j["TailleFichier"] = f.FTailleFichier;
    j["TailleMorceaux"] = f.FTailleMorceaux;
    if (f.FIdentifiant.isNull())
        j["Identifiant"] = nullptr;
    else
        j["Identifiant"] = GUIDVersTexteJSON(f.FIdentifiant).toStdString();
    // A date of 0 counts as no date. The true passed here is passed again to ISO8601ToDate in
    // NlohmannLire, so the two calls have to change together.
    if (f.FDatePublication == 0)
        j["DatePublication"] = nullptr;
    else
        j["DatePublication"] = rtl::DateToISO8601(f.FDatePublication, true).toStdString();
    // The enum's number is the index into kEtats, so the names must stay in the order of
    // TEtatFichier, and a sixth state without a name would read past the array.
    j["EtatFichier"] = kEtats[int(f.FEtatFichier)];
    if (f.FIdParent.HasValue())
        j["IdParent"] = f.FIdParent.Value();
    else
        j["IdParent"] = nullptr;
    return j;
}

std::string NlohmannEcrire(const TLivraison &l)
{
    ordered_json j;
    j["CodeAppli"] = l.FCodeAppli.toStdString();
    j["NumLivraison"] = l.FNumLivraison;
    ordered_json fichiers = ordered_json::array();
    for (const TFichier *f : *l.FFichiers)
        fichiers.push_back(FichierVersJson(*f));
    // Moved, since a copy would duplicate the whole array of records inside the timed write.
    j["Fichiers"] = std::move(fichiers);
    return j.dump();
}

// Anything but a string, null included, gives a null QString instead of an exception; get_ref
// reads the text without copying the std::string first.
QString Texte(const ordered_json &j) { return j.is_string() ? QString::fromStdString(j.get_ref<const std::string &>()) : QString(); }

std::unique_ptr<TLivraison> NlohmannLire(const std::string &text)
{
    const ordered_json j = ordered_json::parse(text);
    auto l = std::make_unique<TLivraison>();
    l->FCodeAppli = Texte(j.at("CodeAppli"));
    l->FNumLivraison = j.at("NumLivraison").get<std::int64_t>();
    l->FFichiers = std::make_unique<rtl::TObjectList<TFichier>>();
    for (const ordered_json &jf : j.at("Fichiers")) {
        auto *f = new TFichier;
        // The list receives the record before its fields are read, so an exception from a later
        // at() or get() does not leave it held by a local pointer alone.
        l->FFichiers->Add(f);
        f->FNom = Texte(jf.at("Nom"));
        f->FDestination = Texte(jf.at("Destination"));
        f->FCleControle = Texte(jf.at("CleControle"));
        f->FTailleFichier = jf.at("TailleFichier").get<std::int64_t>();
        f->FTailleMorceaux = jf.at("TailleMorceaux").get<std::int64_t>();
        const ordered_json &id = jf.at("Identifiant");
        if (id.is_string())
            f->FIdentifiant = QUuid::fromString(u'{' + Texte(id) + u'}');
        const ordered_json &date = jf.at("DatePublication");
        if (date.is_string())
            f->FDatePublication = rtl::ISO8601ToDate(Texte(date), true);
        const std::string etat = jf.at("EtatFichier").get<std::string>();
        // The name is searched among the five entries of kEtats; one that matches none leaves the
        // state the constructor gave.
        for (int i = 0; i < 5; ++i)
            if (etat == kEtats[i])
                f->FEtatFichier = TEtatFichier(i);
        const ordered_json &parent = jf.at("IdParent");
        if (!parent.is_null())
            f->FIdParent = parent.get<std::int64_t>();
    }
    return l;
}

// --- the data ---------------------------------------------------------------------------

const TLivraison &Donnees()
{
    // Built once, on the first call, which comes from Verifier; the benchmarks then find it ready
    // and do not time its construction. The values depend on i alone, so each run measures the
    // same data.
    static const std::unique_ptr<TLivraison> l = [] {
        auto p = std::make_unique<TLivraison>();
        TLivraison &d = *p;
        d.FCodeAppli = QStringLiteral("CZEL");
        d.FNumLivraison = 4200000000123LL;
        d.FFichiers = std::make_unique<rtl::TObjectList<TFichier>>();
        for (int i = 0; i < 36000; ++i) {
            auto *f = new TFichier;
            f->FNom = QStringLiteral("Programmes/Module%1/fichier_%2.dll").arg(i % 97).arg(i);
            // The accented letter takes two bytes in UTF-8 and the backslashes need escaping in
            // JSON, so both sides do that work for every record.
            f->FDestination = QString::fromUtf8("<EXE>\\Modules\\Comptabilité\\%1\\").arg(i % 13);
            // 32 hexadecimal digits padded with zeros: i = 1 gives 24 zeros, then 9e3779b1.
            f->FCleControle = QStringLiteral("%1").arg(quint64(i) * 2654435761ULL, 32, 16, QLatin1Char('0'));
            f->FTailleFichier = 1000003LL * i;
            f->FTailleMorceaux = 1048576;
            f->FIdentifiant = QUuid(uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
            // One minute more per record: i = 1440 falls on 45001, a day after the first.
            f->FDatePublication = 45000 + i / 1440.0;
            // Brought to whole milliseconds, because the fraction left by the division might not
            // come back identical from the text, and Verifier compares what was read with this
            // data.
            f->FDatePublication = rtl::MillisecondsToDateTime(rtl::DateTimeToMilliseconds(f->FDatePublication));
            f->FEtatFichier = TEtatFichier(i % 5);
            // Every third record has no parent; i = 1 gets parent 0, which must stay distinct from
            // none.
            if (i % 3)
                f->FIdParent = i - 1;
            d.FFichiers->Add(f);
        }
        return p;
    }();
    return *l;
}

// The counts are compared first, so the loop can index both lists with the same i.
bool Egales(const TLivraison &a, const TLivraison &b)
{
    if (a.FCodeAppli != b.FCodeAppli || a.FNumLivraison != b.FNumLivraison || a.FFichiers->Count() != b.FFichiers->Count())
        return false;
    for (int i = 0; i < a.FFichiers->Count(); ++i)
        if (!(*(*a.FFichiers)[i] == *(*b.FFichiers)[i]))
            return false;
    return true;
}

QByteArray NotreEcriture(const TLivraison &l) { return TJsonSerialiseur().ObjetVersJSONString(&l).toUtf8(); }

// Returns null when the text does not parse or its root is not an object. The static_cast checks
// nothing: it relies on TLivraison being the class requested from JsonVersObjet.
std::unique_ptr<TLivraison> NotreLecture(const QByteArray &utf8)
{
    const std::optional<rtl::TJSONValue> json = rtl::TJSONValue::Parse(QByteArrayView(utf8));
    if (!json || !json->IsObject())
        return nullptr;
    rtl::TOwnedObject objet = TJSONDeSerialiseur().JsonVersObjet(rtl::TypeInfoOf<TLivraison>(), *json);
    return std::unique_ptr<TLivraison>(static_cast<TLivraison *>(objet.Release()));
}

// Compares the two texts as parsed values, so spacing or escaping may differ, then reads each back
// against the source. A mismatch ends the program before anything is timed.
void Verifier()
{
    const TLivraison &l = Donnees();
    const QByteArray ours = NotreEcriture(l);
    const std::string theirs = NlohmannEcrire(l);
    const auto a = rtl::TJSONValue::Parse(QByteArrayView(ours));
    const auto b = rtl::TJSONValue::Parse(QByteArrayView(theirs.data(), qsizetype(theirs.size())));
    const std::unique_ptr<TLivraison> relue = NotreLecture(ours);
    if (!a || !b || !(*a == *b) || !relue || !Egales(*relue, l) || !Egales(*NlohmannLire(theirs), l)) {
        std::fprintf(stderr, "bench_json: the two mappings disagree\n");
        std::exit(1);
    }
    std::printf("bench_json: %.1f MB of UTF-8 JSON (ours: %.1f MB), %d records, both mappings equal\n",
                double(theirs.size()) / 1e6, double(ours.size()) / 1e6, l.FFichiers->Count());
}

// The result is destroyed within each iteration, so freeing it is part of the time, as in the
// three other benchmarks.
void BM_Json_Ours_Write(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NotreEcriture(Donnees()));
}

void BM_Json_Nlohmann_Write(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NlohmannEcrire(Donnees()));
}

void BM_Json_Ours_Read(benchmark::State &state)
{
    // Prepared outside the loop, so only the reading is timed.
    const QByteArray text = NotreEcriture(Donnees());
    for (auto _ : state)
        benchmark::DoNotOptimize(NotreLecture(text));
}

void BM_Json_Nlohmann_Read(benchmark::State &state)
{
    const std::string text = NlohmannEcrire(Donnees());
    for (auto _ : state)
        benchmark::DoNotOptimize(NlohmannLire(text));
}

BENCHMARK(BM_Json_Ours_Write)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Json_Nlohmann_Write)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Json_Ours_Read)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Json_Nlohmann_Read)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    InitialiserEntrelace(argc, argv);
    Verifier();
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // With fewer results, as when a filter is given, at() would throw, so no ratio is printed. The
    // keys are the benchmark function names.
    if (t.size() == 4) {
        const double write = t.at("BM_Json_Ours_Write") / t.at("BM_Json_Nlohmann_Write");
        const double read = t.at("BM_Json_Ours_Read") / t.at("BM_Json_Nlohmann_Read");
        // A ratio of sums, so the slower operation weighs more: 20 + 90 against 40 + 60 gives
        // 1.10, where averaging 0.50 and 1.50 would give 1.00.
        const double both = (t.at("BM_Json_Ours_Write") + t.at("BM_Json_Ours_Read")) /
                            (t.at("BM_Json_Nlohmann_Write") + t.at("BM_Json_Nlohmann_Read"));
        std::printf("bench_json: ratio ours / nlohmann: write %.2f, read %.2f, write and read %.2f (target <= 1.0)\n",
                    write, read, both);
    }
    benchmark::Shutdown();
    return 0;
}
