// Typical amount formulas, each parsed and evaluated at every call, by our evaluator and
// by muparser in the same run. Prints our time over muparser's.
#include "foundation/GlobalParser.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Written so that both read them alike: "," decimal separator, no blanks, no "^" (ours
// gives it the rank of "*"), no "$" hexadecimal.
const char *const Formulas[] = {
    "1250,50*1,2",
    "(100+250,75)*0,196",
    "12345,67-2345,89+99,99",
    "1500/12",
    "-250+1000*0,2",
    "(1200-150,5)*0,8/2",
    "sqrt(2)*1000",
    "abs(-1234,5)+1",
    "(10+20)*(30-5)/2",
    "19,6*(1234,56+78,9)/100",
};
constexpr int Rounds = 100000; // x 10 formulas: one million evaluations

std::vector<QString> OurFormulas()
{
    std::vector<QString> result;
    for (const char *f : Formulas)
        result.push_back(QString::fromLatin1(f));
    return result;
}

void ConfigureReference(mu::Parser &parser)
{
    parser.SetDecSep(',');
    // The comma is muparser's argument separator by default, so once it marks decimals the
    // arguments need another sign.
    parser.SetArgSep(';');
}

double Reference(mu::Parser &parser, const char *formula)
{
    // Setting the expression drops what muparser compiled before, so Eval() parses the text again
    // at each call. Setting it once outside the loop would time only the evaluation, not the
    // parsing that EvaluerFormule does from its text.
    parser.SetExpr(formula);
    return parser.Eval();
}

void BM_EvaluerFormule(benchmark::State &state)
{
    // Converted before the loop, so building the strings stays out of the timing. One iteration
    // evaluates all ten formulas.
    const std::vector<QString> formulas = OurFormulas();
    for (auto _ : state)
        for (const QString &f : formulas)
            benchmark::DoNotOptimize(EvaluerFormule(f));
}

void BM_MuParser(benchmark::State &state)
{
    mu::Parser parser;
    ConfigureReference(parser);
    for (auto _ : state)
        for (const char *f : Formulas)
            benchmark::DoNotOptimize(Reference(parser, f));
}


bool SameValues()
{
    mu::Parser parser;
    ConfigureReference(parser);
    bool same = true;
    for (const char *f : Formulas) {
        const double ours = EvaluerFormule(QString::fromLatin1(f));
        const double theirs = Reference(parser, f);
        // The tolerance is relative above 1 and absolute below: for "1250,50*1,2", worth 1500.6,
        // it is about 1.5e-6, while a result under 1 gets 1e-9.
        if (std::fabs(ours - theirs) > 1e-9 * std::max(1.0, std::fabs(theirs))) {
            std::fprintf(stderr, "%s: %.17g here, %.17g in muparser\n", f, ours, theirs);
            same = false;
        }
    }
    return same;
}

} // namespace

// The fixed iteration count becomes part of the reported name, "/iterations:100000", so a change
// to Rounds must be carried into the look-ups in main().
BENCHMARK(BM_EvaluerFormule)->Iterations(Rounds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MuParser)->Iterations(Rounds)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (!SameValues())
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.times.find("BM_EvaluerFormule/iterations:100000");
    const auto theirs = reporter.times.find("BM_MuParser/iterations:100000");
    // A filter on the command line can leave either side out; no ratio is printed then.
    if (ours != reporter.times.end() && theirs != reporter.times.end() && theirs->second > 0)
        std::printf("EvaluerFormule / muparser time ratio: %.3f (target: at most 1.0)\n",
                    ours->second / theirs->second);
    return 0;
}
