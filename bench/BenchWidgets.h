#pragma once
// The environment of the widget benchmarks, set before the application object exists: the
// offscreen platform unless one is named, and no Qt scaling (the layer owns the DPI).
#include <cstdlib>

inline void PrepareWidgetEnvironment()
{
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_USE_PHYSICAL_DPI");
}

#include <benchmark/benchmark.h>

#include <memory>

// A benchmark side (a type with Build and Free) built on first use and kept for the steps
// that follow.
template <class Side> Side &BuiltOnce(std::unique_ptr<Side> &side)
{
    if (!side) {
        side = std::make_unique<Side>();
        side->Build();
    }
    return *side;
}

// One build of the side per iteration; its freeing is not timed.
template <class Side> void TimeBuild(benchmark::State &state)
{
    for (auto _ : state) {
        Side side;
        side.Build();
        state.PauseTiming();
        side.Free();
        state.ResumeTiming();
    }
}
