#include "richcontrols/Didar.Classes.Timers.h"

#include "platform/rtl/Messages.h"

#include <algorithm>
#include <cmath>

// Hears of the owner's destruction (free notification), after its window is gone.
class TWndTimer::TOwnerWatch : public rtl::TComponent {
public:
    explicit TOwnerWatch(TWndTimer *timer) : fTimer(timer) {}
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override
    {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::opRemove && component == fTimer->fOwner)
            fTimer->OwnerDestroyed();
    }

private:
    TWndTimer *fTimer;
};

TWndTimer::TWndTimer(vcl::TWinControl *owner, int id) : fOwner(owner), fID(id), fWatch(new TOwnerWatch(this))
{
    if (fOwner)
        fOwner->FreeNotification(fWatch);
}

TWndTimer::~TWndTimer()
{
    Stop();
    delete fWatch;
}

void TWndTimer::OwnerDestroyed()
{
    // The owner's window took the system timer with it; events would reach a dead sender.
    fOwner = nullptr;
    fIsRunning = false;
    fTimerWindow = 0;
}

void TWndTimer::SetID(int value)
{
    if (value == fID)
        return;
    const bool wasRunning = fIsRunning;
    Stop();
    fID = value;
    if (wasRunning)
        Start();
}

void TWndTimer::SetInterval(std::uint32_t value)
{
    if (value == fInterval)
        return;
    fInterval = value;
    if (fIsRunning) {
        Stop();
        Start();
    }
}

void TWndTimer::Start()
{
    if (!fOwner || !fOwner->HandleAllocated())
        return;
    if (fIsRunning) {
        if (fTimerWindow == fOwner->HandleIfAllocated())
            return;
        // The window was destroyed while running: that run ended with it.
        Stop();
        if (!fOwner || !fOwner->HandleAllocated() || fIsRunning)
            return;
    }
    const rtl::HWND window = fOwner->HandleIfAllocated();
    if (!rtl::SetTimer(window, rtl::UINT_PTR(fID), fInterval))
        return;
    fTimerWindow = window;
    fIsRunning = true;
    DoStart();
}

void TWndTimer::Stop()
{
    if (!fIsRunning)
        return;
    // Without its window the system timer is already gone; the run still ends here, so the
    // owner hears of it and a later Start works.
    if (fOwner && fTimerWindow && fTimerWindow == fOwner->HandleIfAllocated())
        rtl::KillTimer(fTimerWindow, rtl::UINT_PTR(fID));
    fIsRunning = false;
    fTimerWindow = 0;
    DoTerminate();
}

void TWndTimer::Step()
{
    DoStep();
}

void TWndTimer::DoStart()
{
    if (OnStart)
        OnStart(fOwner);
}

void TWndTimer::DoTerminate()
{
    if (OnTerminate)
        OnTerminate(fOwner);
}

void TWndTimer::DoStep()
{
    // A step with none left ends the run too (counting on would wrap to 2^32 - 1 steps).
    if (fTime > 0)
        --fTime;
    if (fTime == 0)
        Stop();
}

TCursorBlinkTimer::TCursorBlinkTimer(rtl::TComponent *owner) : vcl::TTimer(owner)
{
    SetEnabled(false);
    SetInterval(5000);
    SetOnTimer([this](vcl::TTimer *) {
        if (fCallback)
            fCallback();
    });
}

namespace {

// Nearest integer, ties to even (the FPU's default rounding).
std::int64_t RoundEven(float f) { return std::int64_t(std::nearbyint(double(f))); }

// t to the power 2 or 4, each product in double precision from single operands and stored
// back as single.
float EasePower(float t, TEaseKind kind)
{
    float p = float(double(t) * double(t));
    if (kind == ekQuartic)
        p = float(double(p) * double(p));
    return p;
}

} // namespace

void TEaseState::Init(int from, int to, int steps, bool easeOut)
{
    StartValue = from;
    EndValue = to;
    LastValue = from;
    StepCount = std::max(steps, 1);
    StepIndex = 0;
    EaseOut = easeOut;
}

bool TEaseState::EaseStep(int &value)
{
    // A zero-filled state has no step count: it behaves as a one-step run.
    const int n = std::max(StepCount, 1);
    if (StepIndex > n)
        return false;
    const int i = StepIndex;
    const std::int64_t d = std::int64_t(EndValue) - StartValue;
    std::int64_t v;
    if (Kind == ekLinear) {
        // d x i as an integer product, then divided.
        Fraction = float(double(__int128(d) * i) / n);
        v = StartValue + RoundEven(Fraction);
    } else if (!EaseOut) {
        const float t = float(double(i) / n);
        Fraction = float(double(d) * double(EasePower(t, Kind)));
        v = StartValue + RoundEven(Fraction);
    } else {
        const float t = float(double(n - i) / n);
        Fraction = float(double(d) * double(EasePower(t, Kind)));
        v = EndValue - RoundEven(Fraction);
    }
    // Single precision misses by a few units once the distance passes 2^24: the run still
    // begins and ends exactly where it was asked to, and never leaves the range between.
    if (i == 0)
        v = StartValue;
    else if (i == n)
        v = EndValue;
    value = int(std::clamp<std::int64_t>(v, std::min(StartValue, EndValue), std::max(StartValue, EndValue)));
    ++StepIndex;
    return true;
}

bool TEaseState::EaseDelta(int &delta)
{
    int value = 0;
    if (!EaseStep(value))
        return false;
    delta = int(std::int64_t(value) - LastValue); // wraps across the full range, never overflows
    LastValue = value;
    return true;
}
