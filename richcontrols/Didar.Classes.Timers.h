#pragma once
// The caret timer of the atom editor: a periodic callback on the main thread.
#include "platform/vcl/ExtCtrls.h"

#include <functional>

class TCursorBlinkTimer : public vcl::TTimer {
public:
    // Disabled, every 5000 ms, without callback.
    explicit TCursorBlinkTimer(rtl::TComponent *owner = nullptr);

    // Runs on each tick while the timer is enabled; kept by the timer.
    const std::function<void()> &Callback() const { return fCallback; }
    void SetCallback(std::function<void()> callback) { fCallback = std::move(callback); }

private:
    std::function<void()> fCallback;
};
