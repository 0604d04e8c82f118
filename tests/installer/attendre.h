#pragma once
// Polls a condition on the main thread, running queued calls and events meanwhile (for
// conditions that no one signals, such as a file appearing or a process writing).
#include "platform/rtl/MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

namespace zeltest {

inline bool Attendre(const std::function<bool()> &pret, std::chrono::milliseconds delai = std::chrono::seconds(10))
{
    QElapsedTimer chrono;
    chrono.start();
    for (;;) {
        rtl::CheckSynchronize();
        QCoreApplication::processEvents();
        if (pret())
            return true;
        if (chrono.elapsed() > delai.count())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace zeltest
