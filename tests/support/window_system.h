#pragma once
// Tests of what only a real window system shows (moves and resizes by the window manager,
// activation, keyboard maps, translucency) run in the second pass, on the xcb platform
// (tests/support/x11-session), and skip on the offscreen platform.
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace zeltest {

inline bool OnWindowSystem()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace zeltest

#define ZEL_NEEDS_WINDOW_SYSTEM()                                                                  \
    do {                                                                                           \
        if (!::zeltest::OnWindowSystem())                                                          \
            GTEST_SKIP() << "needs a window system (the xcb pass)";                                \
    } while (0)
