#pragma once
// Wall-clock timing shared by the benchmarks that compare with a reference tool.
#include <algorithm>
#include <chrono>
#include <vector>

namespace benchtiming {

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double Seconds(F &&run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace benchtiming
