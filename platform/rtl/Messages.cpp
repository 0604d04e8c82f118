/*
 * Gives message targets numeric handles and delivers posted messages, sent messages and timer
 * ticks to them through Dispatch and WndProc. Deliveries carry the handle, not the target, and
 * look it up in gTargets when they run, so one whose handle has been destroyed meanwhile is
 * dropped. gMutex guards that map and is released before a handler runs, since handlers may call
 * back into these functions.
 */
#include "platform/rtl/Messages.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/MainThread.h"

#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

namespace rtl {

namespace {

struct Entry {
    TMessageTarget *target = nullptr;
    std::map<UINT_PTR, QTimer *> timers; // main thread only
};

std::mutex gMutex;
std::unordered_map<HWND, Entry> gTargets;
// Starts away from small numbers so that a stray integer is unlikely to name a window.
std::atomic<HWND> gNextHandle{0x10000};

TMessageTarget *Find(HWND window)
{
    std::lock_guard lock(gMutex);
    auto it = gTargets.find(window);
    return it == gTargets.end() ? nullptr : it->second.target;
}

void StopTimer(QTimer *timer)
{
    timer->stop();
    // The timer may be the one whose signal is running now.
    timer->deleteLater();
}

void Deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (TMessageTarget *target = Find(window)) {
        TMessage message{msg, wParam, lParam, 0};
        target->Dispatch(message);
    }
}

// The hidden window of AllocateHWnd. Freed after its handler returns when it is
// deallocated from inside that handler.
class MethodTarget : public TMessageTarget {
public:
    explicit MethodTarget(TWndMethod method) : fMethod(std::move(method)) {}
    void WndProc(TMessage &message) override
    {
        // Counts nested entries, as a handler can cause another message to its own window. If the
        // inner of two calls dooms the target, the depth falls from 2 to 1 without effect, then to
        // 0, where the object is deleted.
        ++fDepth;
        // A destructor does the counting down so that it also happens when fMethod throws.
        struct Leave {
            MethodTarget *self;
            ~Leave()
            {
                if (--self->fDepth == 0 && self->fDoomed)
                    delete self;
            }
        } leave{this};
        fMethod(message);
    }
    void Doom()
    {
        // The handle goes first, so no new message finds the object while a running handler keeps
        // it alive. The base destructor's own DestroyHandle then does nothing.
        DestroyHandle();
        if (fDepth == 0)
            delete this;
        else
            fDoomed = true;
    }

private:
    TWndMethod fMethod;
    int fDepth = 0;
    bool fDoomed = false;
};

std::unordered_map<HWND, MethodTarget *> gHiddenWindows; // main thread only

} // namespace

TMessageTarget::~TMessageTarget()
{
    DestroyHandle();
}

HWND TMessageTarget::AllocateHandle()
{
    if (fHandle == 0) {
        // Numbers count up from 0x10000 and are not given back on destruction, so a late message
        // for an old handle does not reach a newer target.
        fHandle = gNextHandle.fetch_add(1);
        std::lock_guard lock(gMutex);
        gTargets[fHandle].target = this;
    }
    return fHandle;
}

void TMessageTarget::DestroyHandle()
{
    if (fHandle == 0)
        return;
    std::map<UINT_PTR, QTimer *> timers;
    {
        std::lock_guard lock(gMutex);
        auto it = gTargets.find(fHandle);
        if (it != gTargets.end()) {
            // Timers are taken out under the lock and stopped after it, which keeps Qt calls
            // outside gMutex.
            timers.swap(it->second.timers);
            gTargets.erase(it);
        }
    }
    fHandle = 0;
    for (auto &[id, timer] : timers)
        StopTimer(timer);
}

void TMessageTarget::WndProc(TMessage &message)
{
    message.Result = 0;
}

void TMessageTarget::Dispatch(TMessage &message)
{
    // Nothing of this object is touched after WndProc: a handler may free its own target.
    try {
        WndProc(message);
    } catch (...) {
        HandleCurrentException();
    }
}

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Tells the caller about a window unknown at posting time; true does not promise delivery, as
    // the handle may be destroyed before the event loop runs.
    if (!Find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    PostToEventLoop([=] { Deliver(window, msg, wParam, lParam); });
    return true;
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Capturing by reference works because the caller blocks until the call has run. The result
    // stays 0 when the window is gone, and it is read from the local message because the handler
    // may have freed its target.
    RunOnMainThreadAndWait([&] {
        if (TMessageTarget *target = Find(window)) {
            TMessage message{msg, wParam, lParam, 0};
            target->Dispatch(message);
            result = message.Result;
        }
    });
    return result;
}

bool IsWindow(HWND window)
{
    return window != 0 && Find(window) != nullptr;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

HWND AllocateHWnd(TWndMethod wndProc)
{
    auto *target = new MethodTarget(std::move(wndProc));
    const HWND window = target->AllocateHandle();
    gHiddenWindows[window] = target;
    return window;
}

void DeallocateHWnd(HWND window)
{
    auto it = gHiddenWindows.find(window);
    if (it == gHiddenWindows.end())
        return;
    MethodTarget *target = it->second;
    // Erased before Doom, which may delete the target at once. A second call with the same handle
    // finds nothing and returns.
    gHiddenWindows.erase(it);
    target->Doom();
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs)
{
    // A QTimer lives in the thread that creates it and must be started and stopped there.
    if (!IsMainThread()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    QTimer *timer = nullptr;
    {
        std::lock_guard lock(gMutex);
        auto it = gTargets.find(window);
        if (it == gTargets.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // One timer per window and id: setting id 5 to 500 ms and then to 200 ms restarts the same
        // QTimer at 200.
        QTimer *&slot = it->second.timers[id];
        if (!slot) {
            slot = new QTimer;
            QObject::connect(slot, &QTimer::timeout, [window, id] { Deliver(window, WM_TIMER, id, 0); });
        }
        timer = slot;
    }
    timer->start(int(elapseMs));
    // Windows answers a non-zero id even for id 0.
    return id == 0 ? 1 : id;
}

bool KillTimer(HWND window, UINT_PTR id)
{
    if (!IsMainThread())
        return false;
    QTimer *timer = nullptr;
    {
        std::lock_guard lock(gMutex);
        auto it = gTargets.find(window);
        if (it == gTargets.end())
            return false;
        auto t = it->second.timers.find(id);
        if (t == it->second.timers.end())
            return false;
        timer = t->second;
        // Removed from the map before it is stopped, so a later DestroyHandle does not handle the
        // same timer again.
        it->second.timers.erase(t);
    }
    StopTimer(timer);
    return true;
}

} // namespace rtl
