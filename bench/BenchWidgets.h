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
