#pragma once
// The Qt side of the keyboard: Qt's key and input-method events become the window
// system's key messages (CN_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP and their system and
// dead-key kinds) with the virtual keys that Windows gives on the current layout, and the
// layer's key record follows every key, button and modifier seen. Only the back end
// includes this header.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Keyboard.h"

#include <Qt>

class QKeyEvent;
class QInputMethodEvent;

namespace vcl::backend {

// A key as the window system names it.
struct TKeyStroke {
    WORD VirtualKey = 0;
    WORD ScanCode = 0;
    bool Extended = false;
};

// The key of a Qt key event on `layout`. With a native scan code (the X key code) the
// position decides; without one (synthetic events) the Qt key and the typed character do.
TKeyStroke KeyStrokeOf(const QKeyEvent &event, TKeyboardLayout layout);
// The layout that translation uses now: the one set by SetKeyboardLayout, else the window
// system's for the keyboard group in `nativeModifiers` (XKB's state bits).
TKeyboardLayout CurrentKeyboardLayout(quint32 nativeModifiers = 0);

// Delivers a key event of `target`'s window as the window system's messages.
void DeliverKeyEvent(TWinControl *target, QKeyEvent *event);
// Delivers what an input method commits: one WM_CHAR per character.
void DeliverInputMethodEvent(TWinControl *target, QInputMethodEvent *event);
// Brings the modifier keys and mouse buttons of the key record in line with what Qt reports
// for an input event.
void SyncKeyRecord(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The application lost the keyboard: held keys and a waiting dead key are forgotten.
void KeyboardLost();

} // namespace vcl::backend
