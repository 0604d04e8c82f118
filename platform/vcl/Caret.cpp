/*
 * Keeps one caret for the whole process, in gCaret, and blinks it with a timer on a hidden window.
 * Each tick flips the phase and invalidates the caret's rectangle; the drawing happens when
 * PaintCaret is called with the owner's DC. A new caret starts hidden, so CreateCaret must be
 * followed by ShowCaret. Most entry points ask Alive first, which drops a caret whose window has
 * gone.
 */
#include "platform/vcl/Caret.h"

#include "platform/vcl/DC.h"
#include "platform/vcl/WindowSystem.h"

#include <optional>
#include <utility>

namespace vcl {

namespace {

struct Caret {
    HWND owner = 0;
    HBITMAP shape = 0;
    int width = 0, height = 0;
    TPoint pos;
    // The caret shows only at 0. It starts at 1, a HideCaret makes it 2, and then two ShowCaret
    // calls are needed.
    int hideCount = 1;
    bool phaseOn = true; // the visible half of the blink
};

Caret gCaret;
std::optional<unsigned> gBlinkTime;
HWND gTimer = 0;

// The caret dies with its window.
bool Alive()
{
    // Only the record is cleared here; a running timer stops itself at its next tick, when this
    // test fails.
    if (gCaret.owner != 0 && !FindControl(gCaret.owner))
        gCaret = {};
    return gCaret.owner != 0;
}

TRect Area()
{
    return Bounds(gCaret.pos.X, gCaret.pos.Y, gCaret.width, gCaret.height);
}

void InvalidateCaret()
{
    if (gCaret.owner != 0 && gCaret.hideCount == 0) {
        const TRect r = Area();
        InvalidateRect(gCaret.owner, &r, false);
    }
}

void StopBlink()
{
    if (gTimer)
        rtl::KillTimer(gTimer, 1);
}

// A show or a move starts the blink over in its visible phase.
void RestartBlink()
{
    gCaret.phaseOn = true;
    StopBlink();
    const unsigned period = GetCaretBlinkTime();
    // With a period of 0 or INFINITE the timer stays off and the caret stays lit, since phaseOn is
    // already true.
    if (gCaret.owner == 0 || gCaret.hideCount != 0 || period == INFINITE || period == 0)
        return;
    if (!gTimer)
        gTimer = rtl::AllocateHWnd([](TMessage &m) {
            if (m.Msg != WM_TIMER)
                return;
            if (!Alive() || gCaret.hideCount != 0) {
                StopBlink();
                return;
            }
            gCaret.phaseOn = !gCaret.phaseOn;
            InvalidateCaret();
        });
    rtl::SetTimer(gTimer, 1, period);
}

bool OwnedBy(HWND window)
{
    return Alive() && (window == 0 || window == gCaret.owner);
}

} // namespace

bool CreateCaret(HWND window, HBITMAP bitmap, int width, int height)
{
    TWinControl *control = FindControl(window);
    if (!control)
        return false;
    // Done after the window check, so an unknown window leaves the existing caret alone.
    DestroyCaret();
    const int dpi = control->CurrentPPI();
    gCaret.owner = window;
    gCaret.shape = bitmap;
    gCaret.width = width > 0 ? width : GetSystemMetricsForDpi(SM_CXBORDER, dpi);
    gCaret.height = height > 0 ? height : GetSystemMetricsForDpi(SM_CYBORDER, dpi);
    gCaret.hideCount = 1;
    return true;
}

bool DestroyCaret()
{
    if (!Alive())
        return false;
    InvalidateCaret();
    StopBlink();
    gCaret = {};
    // No caret, nothing to blink: its window goes too, not left for the process's end.
    if (gTimer)
        rtl::DeallocateHWnd(std::exchange(gTimer, 0));
    return true;
}

bool ShowCaret(HWND window)
{
    if (!OwnedBy(window))
        return false;
    if (gCaret.hideCount > 0 && --gCaret.hideCount == 0) {
        RestartBlink();
        InvalidateCaret();
    }
    return true;
}

bool HideCaret(HWND window)
{
    if (!OwnedBy(window))
        return false;
    // Must come before the count rises, because InvalidateCaret does nothing for a hidden caret.
    InvalidateCaret();
    ++gCaret.hideCount;
    StopBlink();
    return true;
}

bool SetCaretPos(int x, int y)
{
    if (!Alive())
        return false;
    if (gCaret.pos == TPoint{x, y})
        return true;
    // The old place is invalidated before the move and the new one after it; otherwise the old
    // image could stay on screen.
    InvalidateCaret();
    gCaret.pos = {x, y};
    RestartBlink();
    InvalidateCaret();
    return true;
}

bool GetCaretPos(TPoint *point)
{
    if (!point || !Alive())
        return false;
    *point = gCaret.pos;
    return true;
}

unsigned GetCaretBlinkTime()
{
    return gBlinkTime ? *gBlinkTime : WindowSystem().CaretBlinkTime();
}

bool SetCaretBlinkTime(unsigned ms)
{
    gBlinkTime = ms;
    if (Alive() && gCaret.hideCount == 0) {
        RestartBlink();
        InvalidateCaret();
    }
    return true;
}

void PaintCaret(TWinControl *window, HDC dc)
{
    if (!dc || !window || !CaretVisibleNow() || window->HandleIfAllocated() != gCaret.owner)
        return;
    const TRect r = Area();
    if (gCaret.shape != 1) {
        InvertRect(dc, r);
        return;
    }
    // A shape of 1 gives a checkerboard: even rows invert from Left, odd rows from Left + 1, each
    // in steps of two pixels.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left + ((y - r.Top) & 1); x < r.Right; x += 2)
            InvertRect(dc, Bounds(x, y, 1, 1));
}

bool CaretVisibleNow()
{
    return Alive() && gCaret.hideCount == 0 && gCaret.phaseOn;
}

TRect CaretRect()
{
    return Alive() ? Area() : TRect{};
}

HWND CaretWindow()
{
    return Alive() ? gCaret.owner : 0;
}

void ResetCaret()
{
    DestroyCaret();
    gBlinkTime.reset();
    // DestroyCaret returns early when the owner window is already gone, which leaves the timer
    // window for this step.
    if (gTimer)
        rtl::DeallocateHWnd(std::exchange(gTimer, 0));
}

} // namespace vcl
