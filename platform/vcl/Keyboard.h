#pragma once
// The keyboard as the control layer sees it: the layer's own record of the keys and mouse
// buttons that are down, which GetKeyState, GetAsyncKeyState and GetKeyboardState answer,
// and the virtual keys that a keyboard layout gives the keys of its main block (the
// letters, the digit row and the punctuation around them), by position.
//
// Positions are Windows' scan codes (set 1): 0x02 is the key left of the digit row's
// second key on every layout, whatever it types.
#include "platform/vcl/WinApi.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace vcl {

using SHORT = std::int16_t;
using BYTE = std::uint8_t;

enum class TKeyboardLayout : std::uint8_t { UnitedStates, French };

// The layout of an XKB layout name and variant: "fr" and the variants that keep the
// AZERTY keys read as French; any other as the US layout, whose positions Windows gives
// most layouts' punctuation.
TKeyboardLayout KeyboardLayoutNamed(const QString &layout, const QString &variant = {});

// The layout that key translation uses: the one set here, else the window system's (the
// US layout where the window system names none).
void SetKeyboardLayout(std::optional<TKeyboardLayout> layout);
std::optional<TKeyboardLayout> KeyboardLayoutSet();

// A key of a layout's main block.
struct TLayoutKey {
    WORD VirtualKey = 0;
    WORD ScanCode = 0;
    bool Shifted = false; // the character needs Shift
};

// The virtual key of the main-block key at `scanCode`; 0 outside the main block.
WORD LayoutVirtualKey(TKeyboardLayout layout, int scanCode);
// The main-block key that types `ch` (letters in either case) without AltGr; a virtual key
// of 0 when no key of the layout types it.
TLayoutKey LayoutKeyOfChar(TKeyboardLayout layout, QChar ch);

// --- the key record

// Records a key (or mouse button) going down or up, before its message is delivered. The
// generic VK_SHIFT, VK_CONTROL and VK_MENU follow their left and right keys; every press
// flips the key's toggle, as the window system does. Answers whether the key was down
// already (an auto-repeat).
bool RecordKey(WORD virtualKey, bool down);
bool KeyIsDown(WORD virtualKey);
// Forgets every key held: the application lost the keyboard and will not see the releases.
void ReleaseAllKeys();

// High bit (negative) while down, low bit when toggled.
SHORT GetKeyState(int virtualKey);
// High bit while down; low bit when the key was pressed since the previous call.
SHORT GetAsyncKeyState(int virtualKey);
// 256 bytes: 0x80 while down, 0x01 when toggled.
bool GetKeyboardState(BYTE *state);
bool SetKeyboardState(const BYTE *state);

} // namespace vcl
