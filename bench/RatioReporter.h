#pragma once
// The console reporter, keeping each run's time so that a benchmark can print the ratio of
// two of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// The console reporter, keeping the median of each benchmark's repetitions: medians resist
// the load of a shared machine.
class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Google Benchmark started with repetitions run in mixed order, so that a change of load on
// the machine weighs on ours and on the reference alike; arguments given may override.
inline void InitialiserEntrelace(int argc, char **argv)
{
    static std::vector<char *> args;
    args = {argv[0], const_cast<char *>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

// One line per step: ours over the reference, when both were measured in this run.
inline void PrintRatio(const std::map<std::string, double> &times, const char *bench, int width, const char *what,
                       const char *ours, const char *theirs, double target = 1.0)
{
    if (times.count(ours) && times.count(theirs))
        std::printf("%s: %-*s %.2f (target <= %.1f)\n", bench, width, what, times.at(ours) / times.at(theirs), target);
}
