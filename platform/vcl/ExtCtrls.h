#pragma once
// TTimer: OnTimer every Interval milliseconds while Enabled, through a hidden window's
// timer, on the main thread. An Interval of 0 or no OnTimer keeps it quiet.
#include "platform/rtl/Component.h"
#include "platform/rtl/Messages.h"

#include <functional>

namespace vcl {

class TTimer : public rtl::TComponent {
public:
    explicit TTimer(rtl::TComponent *owner = nullptr);
    ~TTimer() override;

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool v);
    unsigned Interval() const { return fInterval; }
    void SetInterval(unsigned ms);
    // Setting it (re)starts the timer when enabled.
    void SetOnTimer(std::function<void(TTimer *sender)> handler);

private:
    void Update();

    bool fEnabled = true;
    unsigned fInterval = 1000;
    std::function<void(TTimer *)> fOnTimer;
    rtl::HWND fWindow = 0;
};

} // namespace vcl
