#pragma once
// Tests of what only a real window system shows (moves and resizes by the window manager,
// activation, keyboard maps, translucency) run in the second pass, on the xcb platform
// (tests/support/x11-session), and skip on the offscreen platform.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace zeltest {

inline bool OnWindowSystem()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Lets the window system answer what was asked of it so far: on xcb the window manager
// and the X server answer asynchronously.
inline void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (OnWindowSystem()) {
        QTest::qWait(50);
        QCoreApplication::processEvents();
    }
}

// Types text into `window` as key presses carrying their characters (accented ones
// included), then lets the events run.
inline void TypeText(QWindow *window, const QString &text)
{
    for (QChar c : text) {
        const auto key = c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, window, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, key, QString(c), Qt::NoModifier);
    }
    Settle();
}

// Real input through the X server (xdotool's commands and arguments).
inline bool XDo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace zeltest

#define ZEL_NEEDS_WINDOW_SYSTEM()                                                                  \
    do {                                                                                           \
        if (!::zeltest::OnWindowSystem())                                                          \
            GTEST_SKIP() << "needs a window system (the xcb pass)";                                \
    } while (0)
