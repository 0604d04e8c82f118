#pragma once
// Numbered window messages sent and posted to message targets.
//
// A target gets a handle (HWND) when it asks for one; handles are never reused, so a
// message posted to a target that has gone is dropped rather than reaching another one.
// Messages are handled on the main thread: posted ones through the Qt event loop (never
// from the waits of the call queue), sent ones directly, or, from another thread, through
// the call queue while the sender waits.
#include <QString>
#include <cstdint>
#include <functional>

namespace rtl {

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
// 0 is no window.
using HWND = std::uintptr_t;

enum : UINT {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_TIMER = 0x0113,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// An object that receives messages. Its handle exists from AllocateHandle to
// DestroyHandle or its destruction; messages posted to it and not yet delivered are
// dropped then, and its timers stop. Main thread only, except for the handle look-up that
// PostMessage and SendMessage do.
class TMessageTarget {
public:
    TMessageTarget() = default;
    virtual ~TMessageTarget();
    TMessageTarget(const TMessageTarget &) = delete;
    TMessageTarget &operator=(const TMessageTarget &) = delete;

    // The handle, made on first call.
    HWND AllocateHandle();
    bool HandleAllocated() const { return fHandle != 0; }
    HWND HandleIfAllocated() const { return fHandle; }
    void DestroyHandle();

    // Handles one message; the default leaves Result at 0.
    virtual void WndProc(TMessage &message);

    // Delivers a message as the message loop does: exceptions raised by WndProc go to the
    // application's exception handler.
    void Dispatch(TMessage &message);

private:
    HWND fHandle = 0;
};

// Queues the message for the target; false (last error ERROR_INVALID_HANDLE) when the
// handle names no live target. Any thread.
bool PostMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Runs the target's handler and returns its Result; 0 when the handle names no live
// target. From another thread, the handler runs on the main thread while the caller waits.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

bool IsWindow(HWND window);

// What a window procedure answers for messages it does not handle.
LRESULT DefWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// A hidden window for an object that is not a control: `wndProc` gets its messages until
// DeallocateHWnd. Main thread.
using TWndMethod = std::function<void(TMessage &)>;
HWND AllocateHWnd(TWndMethod wndProc);
void DeallocateHWnd(HWND window);

// Window timers: every `elapseMs` the target gets WM_TIMER with WParam = id. Setting an
// existing id again restarts it with the new period. Main thread; returns 0 (false) for a
// handle that names no live target or from another thread.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND window, UINT_PTR id);

} // namespace rtl
