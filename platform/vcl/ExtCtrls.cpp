#include "platform/vcl/ExtCtrls.h"

namespace vcl {

TTimer::TTimer(rtl::TComponent *owner) : rtl::TComponent(owner)
{
    fWindow = rtl::AllocateHWnd([this](rtl::TMessage &m) {
        if (m.Msg == rtl::WM_TIMER && fOnTimer)
            fOnTimer(this);
    });
}

TTimer::~TTimer()
{
    rtl::DeallocateHWnd(fWindow);
}

void TTimer::SetEnabled(bool v)
{
    if (v == fEnabled)
        return;
    fEnabled = v;
    Update();
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms == fInterval)
        return;
    fInterval = ms;
    Update();
}

void TTimer::SetOnTimer(std::function<void(TTimer *)> handler)
{
    fOnTimer = std::move(handler);
    Update();
}

void TTimer::Update()
{
    rtl::KillTimer(fWindow, 1);
    if (fEnabled && fInterval != 0 && fOnTimer)
        rtl::SetTimer(fWindow, 1, fInterval);
}

} // namespace vcl
