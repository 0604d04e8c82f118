// Type-ahead over 100,000 entries: the read-only combo box against QCompleter
// (Qt::CaseInsensitive, UnsortedModel) over a QStringListModel holding the same entries.
// Both sides get the same typed prefixes, one key at a time: ours through the combo's key
// path (key-down, character, key-up), the posted look-up pumped after each key and the
// clock moved on instead of waited (a pause before each prefix starts a new search); the
// reference sets the prefix typed so far as its completion prefix and reads the current
// completion. Each run starts cold on both sides (our items just changed, a new
// completer with no cached matches). Both must land on the same entries. Prints the ratio, ours over the
// reference's (target: at most 1.0).
#include "bench/RatioReporter.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.ZELComboBox.h"

#include <QApplication>
#include <QCompleter>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

using namespace vcl;

namespace {

constexpr int kEntries = 100000;
constexpr int kPrefixes = 40;

QStringList gEntries;
QStringList gPrefixes;
QStringList gOursFound, gTheirsFound;

// Account labels from syllables, accented ones among them, in a fixed pseudo-random order.
void MakeData()
{
    static const char *const syllables[] = {"ba", "cé", "di", "fo", "gu", "la", "mé", "no", "pa", "ré",
                                            "si", "tu", "vo", "za", "chè", "lou", "mar", "tin", "ber", "dal"};
    std::mt19937 rng(20251231);
    std::uniform_int_distribution<int> pick(0, int(std::size(syllables)) - 1), words(2, 4);
    gEntries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        QString s;
        const int n = words(rng);
        for (int w = 0; w < n; ++w)
            s += QString::fromUtf8(syllables[pick(rng)]);
        s[0] = s[0].toUpper();
        gEntries << s + QStringLiteral(" %1").arg(i, 6, 10, QLatin1Char('0'));
    }
    std::uniform_int_distribution<int> entry(0, kEntries - 1), length(3, 6);
    for (int i = 0; i < kPrefixes; ++i)
        gPrefixes << gEntries[entry(rng)].left(length(rng)).toLower();
}

struct Ours {
    TForm *form = nullptr;
    TZELComboBox *combo = nullptr;
    DWORD now = 1000000;
    Ours()
    {
        form = new TForm();
        form->SetBounds(0, 0, 300, 100);
        combo = new TZELComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 250, 28);
        combo->SetStyle(::csDropDownList);
        for (const QString &e : gEntries)
            combo->Items().Add(e);
        combo->HandleNeeded();
        SetTickCountSource([this] { return now; });
    }
    ~Ours()
    {
        SetTickCountSource(nullptr);
        delete form;
    }
    void Key(QChar ch)
    {
        const char16_t u = ch.toUpper().unicode();
        const WPARAM vk = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? u : 0xE7;
        combo->Perform(WM_KEYDOWN, vk, 0);
        combo->Perform(WM_CHAR, ch.unicode(), 0);
        combo->Perform(WM_KEYUP, vk, 0);
        QCoreApplication::sendPostedEvents();
    }
};

void BM_ComboBox_TypeAhead(benchmark::State &state)
{
    Ours ours;
    for (auto _ : state) {
        // cold, as a form that was just filled: the items changed, nothing found yet
        ours.combo->Items().BeginUpdate();
        ours.combo->Items().EndUpdate();
        gOursFound.clear();
        for (const QString &prefix : gPrefixes) {
            ours.now += 1000; // the pause that starts a new search
            for (QChar ch : prefix) {
                ours.now += 60;
                ours.Key(ch);
            }
            gOursFound << ours.combo->Text();
        }
    }
}

void BM_QCompleter_TypeAhead(benchmark::State &state)
{
    QStringListModel model(gEntries);
    for (auto _ : state) {
        // cold too: a new completer keeps none of the matches the last run cached
        QCompleter completer(&model);
        completer.setCaseSensitivity(Qt::CaseInsensitive);
        completer.setModelSorting(QCompleter::UnsortedModel);
        gTheirsFound.clear();
        for (const QString &prefix : gPrefixes) {
            QString typed;
            for (QChar ch : prefix) {
                typed += ch;
                completer.setCompletionPrefix(typed);
                const QString current = completer.currentCompletion();
                benchmark::DoNotOptimize(current);
            }
            gTheirsFound << completer.currentCompletion();
        }
    }
}

} // namespace

BENCHMARK(BM_ComboBox_TypeAhead)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCompleter_TypeAhead)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_USE_PHYSICAL_DPI");
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    InitialiserStyleManager();
    MakeData();
    InitialiserEntrelace(argc, argv);
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (gOursFound != gTheirsFound) {
        std::printf("bench_combobox: the two sides found different entries\n");
        for (int i = 0; i < std::min(gOursFound.size(), gTheirsFound.size()); ++i)
            if (gOursFound[i] != gTheirsFound[i])
                std::printf("  %s: ours %s, reference %s\n", qPrintable(gPrefixes[i]), qPrintable(gOursFound[i]),
                            qPrintable(gTheirsFound[i]));
        return 1;
    }
    if (t.count("BM_ComboBox_TypeAhead") && t.count("BM_QCompleter_TypeAhead"))
        std::printf("bench_combobox: type-ahead over %d entries, %d prefixes: %.2f (target <= 1.0)\n", kEntries,
                    kPrefixes, t.at("BM_ComboBox_TypeAhead") / t.at("BM_QCompleter_TypeAhead"));
    std::fflush(stdout);
    ResetForms();
    FinaliserStyleManager();
    benchmark::Shutdown();
    return 0;
}
