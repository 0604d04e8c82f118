#pragma once
// The system caret: one for the process, owned by a window, drawn by inverting its
// rectangle over what the window painted and blinking at GetCaretBlinkTime. ShowCaret and
// HideCaret count: a caret hidden twice needs two ShowCaret calls to show again; a new
// caret starts hidden once.
#include "platform/vcl/Controls.h"

#include <cstdint>

namespace vcl {

// The caret's shape: 0 a solid block, 1 a gray (every other pixel) one.
using HBITMAP = std::uintptr_t;
constexpr unsigned INFINITE = 0xFFFFFFFFu;

// Replaces the process's caret by one of `window`, hidden; a width or height of 0 takes the
// window border's. False for a handle that names no window.
bool CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
bool DestroyCaret();
// `window` 0 names the caret's own window; another window than the owner fails.
bool ShowCaret(HWND window);
bool HideCaret(HWND window);
// In the owner's client coordinates.
bool SetCaretPos(int x, int y);
bool GetCaretPos(TPoint *point);
// Milliseconds of each phase of the blink; INFINITE: no blinking.
unsigned GetCaretBlinkTime();
bool SetCaretBlinkTime(unsigned ms);

// For the back end: draws the caret into the paint of `window` when it shows there now.
void PaintCaret(TWinControl *window, HDC dc);
// Whether the caret is on screen now (shown and in the visible phase of its blink), and
// where (the owner's client coordinates); tests and input methods read it.
bool CaretVisibleNow();
TRect CaretRect();
HWND CaretWindow();
// No caret, the desktop's blink time again (between tests).
void ResetCaret();

} // namespace vcl
