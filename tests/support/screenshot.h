#pragma once
// For the demo programs: lets the event loop run a moment, then saves what the screen
// shows of the visible top-level window (its top-left width x height) to a PNG.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace zeltest {

inline bool SaveScreenOfWindow(const QString &path, int width, int height)
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 500)
        QApplication::processEvents();
    QWidget *window = QApplication::topLevelWidgets().value(0);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            window = w;
    if (!window)
        return false;
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    return window->screen()->grabWindow(0, at.x(), at.y(), width, height).toImage().save(path);
}

} // namespace zeltest
