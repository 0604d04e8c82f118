#pragma once
// The demo programs' last step: lets the window paint, then saves what the screen shows
// of the visible top-level window (its top-left w x h) to `out`.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/Forms.h"

#include <cstdio>
#include <functional>

namespace zeltest {

inline bool SaveShownWindow(const char *demo, const QString &out, int w, int h)
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 500)
        QApplication::processEvents();
    QWidget *window = QApplication::topLevelWidgets().value(0);
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (candidate->isVisible())
            window = candidate;
    if (!window) {
        std::printf("%s: no window to save\n", demo);
        return false;
    }
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    const QImage shot = window->screen()->grabWindow(0, at.x(), at.y(), w, h).toImage();
    const bool saved = shot.save(out);
    std::printf("%s: %s %s\n", demo, saved ? "saved" : "could not save", qPrintable(out));
    return saved;
}

// Once a visible form of class T shows, `fill` runs, what the screen shows of its client
// area is saved to `out` (`saved` turns false when that fails), then `close` runs.
template <class T>
void WhenShown(const char *demo, const QString &out, bool &saved, std::function<void(T &)> fill,
               std::function<void(T &)> close)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=, &saved] {
        for (int i = 0; i < vcl::Screen().FormCount(); ++i) {
            auto *form = dynamic_cast<T *>(vcl::Screen().Forms(i));
            if (!form || !form->Visible())
                continue;
            timer->stop();
            timer->deleteLater();
            fill(*form);
            saved &= SaveShownWindow(demo, out, form->ClientWidth(), form->ClientHeight());
            close(*form);
            return;
        }
    });
    timer->start();
}

} // namespace zeltest
