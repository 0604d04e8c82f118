#pragma once
// The control library animates on the main thread with window timers, never with threads:
// a step-counting timer on a control's own window, the caret timer of the atom editor, and
// an easing state that yields the values of a movement in a fixed number of steps.
#include "platform/rtl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"

#include <cstdint>
#include <functional>

// A window timer of `Owner` under `ID`: while running, the owner's window gets WM_TIMER with
// WParam = ID every `Interval` ms, and its handler calls `Step`, which counts `Time` down
// and stops the timer at 0. Both events pass the owner as the sender.
//
// The timer follows its owner's window: it starts only when the window exists, a window
// destroyed without `Stop` took the system timer with it (the next `Stop` or `Start`
// settles that), and an owner that is destroyed stops the timer at once, without events.
// Main thread only.
class TWndTimer {
public:
    TWndTimer(vcl::TWinControl *owner, int id);
    virtual ~TWndTimer();
    TWndTimer(const TWndTimer &) = delete;
    TWndTimer &operator=(const TWndTimer &) = delete;

    // Null once the owner has been destroyed.
    vcl::TWinControl *Owner() const { return fOwner; }
    bool IsRunning() const { return fIsRunning; }
    int ID() const { return fID; }
    // A running timer moves to the new id (stopped, then started again).
    void SetID(int value);
    std::uint32_t Interval() const { return fInterval; }
    // A running timer is stopped and started again, so OnTerminate then OnStart fire.
    void SetInterval(std::uint32_t value);
    // Steps left.
    std::uint32_t Time() const { return fTime; }
    void SetTime(std::uint32_t value) { fTime = value; }
    int Tag() const { return fTag; }
    void SetTag(int value) { fTag = value; }
    bool Terminated() const { return fTime == 0; }

    // Nothing when running, or before the owner's window exists.
    void Start();
    // Nothing when not running.
    void Stop();
    // One step; the last one stops the timer.
    void Step();

    vcl::TNotifyEvent OnStart;
    vcl::TNotifyEvent OnTerminate;

protected:
    virtual void DoStart();
    virtual void DoTerminate();
    virtual void DoStep();

private:
    class TOwnerWatch;
    void OwnerDestroyed();

    vcl::TWinControl *fOwner = nullptr;
    int fID = 0;
    std::uint32_t fTime = 0;
    std::uint32_t fInterval = 1;
    bool fIsRunning = false;
    int fTag = 0;
    // The window the system timer was set on; handles are never reused, so a different
    // (or no) handle means the system timer went with the old window.
    rtl::HWND fTimerWindow = 0;
    TOwnerWatch *fWatch = nullptr;
};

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

enum TEaseKind : std::uint8_t { ekLinear, ekQuadratic, ekQuartic };

// A movement from StartValue to EndValue in StepCount steps: a run from Init delivers
// StepCount + 1 values, the first StartValue and the last EndValue, then answers false.
// Computed in single precision and rounded to the nearest integer, ties to even, so runs
// are the same on every machine. A zero-filled state is linear.
struct TEaseState {
    int StartValue = 0;
    int EndValue = 0;
    // The value EaseDelta delivered last.
    int LastValue = 0;
    int StepCount = 0;
    // The next step to deliver, from 0.
    int StepIndex = 0;
    // Fast first, slow at the end (quadratic and quartic kinds).
    bool EaseOut = false;
    TEaseKind Kind = ekLinear;
    // The last offset computed (from the start, or from the end when easing out).
    float Fraction = 0;

    // Kind is kept. Fewer than one step counts as one.
    void Init(int from, int to, int steps, bool easeOut);
    void SetKind(TEaseKind kind) { Kind = kind; }
    // The next value; false (value untouched) once the run is over.
    bool EaseStep(int &value);
    // The next value less the one delivered before it.
    bool EaseDelta(int &delta);
};
