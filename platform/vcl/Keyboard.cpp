/*
 * Keeps one process-wide record of which keys and mouse buttons are held or toggled, and
 * translates between key positions, virtual keys and characters with two fixed layout tables.
 * Changes come in through RecordKey, which stores the side-specific key and then derives VK_SHIFT,
 * VK_CONTROL and VK_MENU from their two sides; the query functions read the same array. The layout
 * functions don't touch that record: they scan the table of the layout they are given. An optional
 * layout override is stored here too, for the code that chooses the layout to consult.
 */
#include "platform/vcl/Keyboard.h"

#include <array>
#include <cstring>

namespace vcl {

namespace {

// One key position: `scan` is what LayoutVirtualKey searches by, `base` and `shifted` are what
// LayoutKeyOfChar searches by. Both searches take the first matching row, so row order matters
// where a character occurs twice.
struct MainKey {
    WORD scan;
    WORD vk;
    char16_t base;
    char16_t shifted;
};

// What Windows' layouts give their main block; 0 where a level types nothing plain (a dead
// key's own character is typed by the dead key followed by a space, not listed here).
constexpr MainKey kUnitedStates[] = {
    {0x29, VK_OEM_3, u'`', u'~'},     {0x02, '1', u'1', u'!'},          {0x03, '2', u'2', u'@'},
    {0x04, '3', u'3', u'#'},          {0x05, '4', u'4', u'$'},          {0x06, '5', u'5', u'%'},
    {0x07, '6', u'6', u'^'},          {0x08, '7', u'7', u'&'},          {0x09, '8', u'8', u'*'},
    {0x0A, '9', u'9', u'('},          {0x0B, '0', u'0', u')'},          {0x0C, VK_OEM_MINUS, u'-', u'_'},
    {0x0D, VK_OEM_PLUS, u'=', u'+'},  {0x10, 'Q', u'q', u'Q'},          {0x11, 'W', u'w', u'W'},
    {0x12, 'E', u'e', u'E'},          {0x13, 'R', u'r', u'R'},          {0x14, 'T', u't', u'T'},
    {0x15, 'Y', u'y', u'Y'},          {0x16, 'U', u'u', u'U'},          {0x17, 'I', u'i', u'I'},
    {0x18, 'O', u'o', u'O'},          {0x19, 'P', u'p', u'P'},          {0x1A, VK_OEM_4, u'[', u'{'},
    {0x1B, VK_OEM_6, u']', u'}'},     {0x1E, 'A', u'a', u'A'},          {0x1F, 'S', u's', u'S'},
    {0x20, 'D', u'd', u'D'},          {0x21, 'F', u'f', u'F'},          {0x22, 'G', u'g', u'G'},
    {0x23, 'H', u'h', u'H'},          {0x24, 'J', u'j', u'J'},          {0x25, 'K', u'k', u'K'},
    {0x26, 'L', u'l', u'L'},          {0x27, VK_OEM_1, u';', u':'},     {0x28, VK_OEM_7, u'\'', u'"'},
    {0x2B, VK_OEM_5, u'\\', u'|'},    {0x2C, 'Z', u'z', u'Z'},          {0x2D, 'X', u'x', u'X'},
    {0x2E, 'C', u'c', u'C'},          {0x2F, 'V', u'v', u'V'},          {0x30, 'B', u'b', u'B'},
    {0x31, 'N', u'n', u'N'},          {0x32, 'M', u'm', u'M'},          {0x33, VK_OEM_COMMA, u',', u'<'},
    {0x34, VK_OEM_PERIOD, u'.', u'>'}, {0x35, VK_OEM_2, u'/', u'?'},    {0x56, VK_OEM_102, u'\\', u'|'},
};

// The French (AZERTY) layout: the digit row gives the digits' keys although its first level
// types "&é\"'(-è_çà"; the punctuation keys keep the numbers of the French typewriter.
constexpr MainKey kFrench[] = {
    {0x29, VK_OEM_7, u'²', 0},        {0x02, '1', u'&', u'1'},          {0x03, '2', u'é', u'2'},
    {0x04, '3', u'"', u'3'},          {0x05, '4', u'\'', u'4'},         {0x06, '5', u'(', u'5'},
    {0x07, '6', u'-', u'6'},          {0x08, '7', u'è', u'7'},          {0x09, '8', u'_', u'8'},
    {0x0A, '9', u'ç', u'9'},          {0x0B, '0', u'à', u'0'},          {0x0C, VK_OEM_4, u')', u'°'},
    {0x0D, VK_OEM_PLUS, u'=', u'+'},  {0x10, 'A', u'a', u'A'},          {0x11, 'Z', u'z', u'Z'},
    {0x12, 'E', u'e', u'E'},          {0x13, 'R', u'r', u'R'},          {0x14, 'T', u't', u'T'},
    {0x15, 'Y', u'y', u'Y'},          {0x16, 'U', u'u', u'U'},          {0x17, 'I', u'i', u'I'},
    {0x18, 'O', u'o', u'O'},          {0x19, 'P', u'p', u'P'},          {0x1A, VK_OEM_6, 0, 0},
    {0x1B, VK_OEM_1, u'$', u'£'},     {0x1E, 'Q', u'q', u'Q'},          {0x1F, 'S', u's', u'S'},
    {0x20, 'D', u'd', u'D'},          {0x21, 'F', u'f', u'F'},          {0x22, 'G', u'g', u'G'},
    {0x23, 'H', u'h', u'H'},          {0x24, 'J', u'j', u'J'},          {0x25, 'K', u'k', u'K'},
    {0x26, 'L', u'l', u'L'},          {0x27, 'M', u'm', u'M'},          {0x28, VK_OEM_3, u'ù', u'%'},
    {0x2B, VK_OEM_5, u'*', u'µ'},     {0x2C, 'W', u'w', u'W'},          {0x2D, 'X', u'x', u'X'},
    {0x2E, 'C', u'c', u'C'},          {0x2F, 'V', u'v', u'V'},          {0x30, 'B', u'b', u'B'},
    {0x31, 'N', u'n', u'N'},          {0x32, VK_OEM_COMMA, u',', u'?'}, {0x33, VK_OEM_PERIOD, u';', u'.'},
    {0x34, VK_OEM_2, u':', u'/'},     {0x35, VK_OEM_8, u'!', u'§'},     {0x56, VK_OEM_102, u'<', u'>'},
};

// Takes the array by reference so that N is deduced; the pointer and count then let both tables
// pass through one return type.
template <std::size_t N>
constexpr std::pair<const MainKey *, std::size_t> Table(const MainKey (&t)[N])
{
    return {t, N};
}

std::pair<const MainKey *, std::size_t> TableOf(TKeyboardLayout layout)
{
    return layout == TKeyboardLayout::French ? Table(kFrench) : Table(kUnitedStates);
}

// Empty means no override, in which case CurrentKeyboardLayout asks the X server.
std::optional<TKeyboardLayout> gLayout;

// The key record: 0x80 down, 0x01 toggled, as GetKeyboardState gives it.
std::array<BYTE, 256> gKeys{};
// Pressed since the last GetAsyncKeyState of the key.
std::array<bool, 256> gPressedSince{};

// The toggle flips only on the change from up to down, so auto-repeat leaves it alone. Starting
// from 0x00, press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
void SetDown(WORD vk, bool down)
{
    BYTE &k = gKeys[vk & 0xFF];
    if (down) {
        if (!(k & 0x80))
            k ^= 0x01;
        k |= 0x80;
        // Set on repeats as well, and not cleared by the release, so a short tap between two polls
        // is still reported.
        gPressedSince[vk & 0xFF] = true;
    } else {
        k &= BYTE(~0x80);
    }
}

// The generic key follows its two sides.
void UpdateGeneric(WORD generic, WORD left, WORD right)
{
    // Acts only when the combined state changes: with both Shift keys held, releasing one leaves
    // VK_SHIFT down, and pressing the second doesn't flip its toggle again.
    const bool down = (gKeys[left] | gKeys[right]) & 0x80;
    if (down != bool(gKeys[generic] & 0x80))
        SetDown(generic, down);
}

} // namespace

TKeyboardLayout KeyboardLayoutNamed(const QString &layout, const QString &variant)
{
    // Compares the whole name, so a list such as "us,fr" has to be split before the call.
    if (layout.compare(u"fr", Qt::CaseInsensitive) != 0)
        return TKeyboardLayout::UnitedStates;
    // The BÉPO and Dvorak variants move the letters: their punctuation reads as the US one.
    static const QString kMoved[] = {QStringLiteral("bepo"), QStringLiteral("bepo_latin9"), QStringLiteral("bepo_afnor"),
                                     QStringLiteral("dvorak"), QStringLiteral("ergol"), QStringLiteral("us")};
    for (const QString &v : kMoved)
        if (variant.compare(v, Qt::CaseInsensitive) == 0)
            return TKeyboardLayout::UnitedStates;
    // An empty or unlisted variant of "fr" ends here.
    return TKeyboardLayout::French;
}

void SetKeyboardLayout(std::optional<TKeyboardLayout> layout)
{
    gLayout = layout;
}

std::optional<TKeyboardLayout> KeyboardLayoutSet()
{
    return gLayout;
}

// KeyStrokeOf passes the evdev number straight in, as it equals the set 1 scan code for these
// keys. X key code 24 becomes 16 (0x10), which is 'A' on the French table and 'Q' on the US one.
WORD LayoutVirtualKey(TKeyboardLayout layout, int scanCode)
{
    const auto [keys, count] = TableOf(layout);
    for (std::size_t i = 0; i < count; ++i)
        if (keys[i].scan == scanCode)
            return keys[i].vk;
    return 0;
}

// On the French table 'é' gives key '2' with Shifted false, and '2' gives the same key with
// Shifted true. A US backslash is listed at both 0x2B and 0x56; the earlier row wins, giving
// VK_OEM_5.
TLayoutKey LayoutKeyOfChar(TKeyboardLayout layout, QChar ch)
{
    const auto [keys, count] = TableOf(layout);
    for (std::size_t i = 0; i < count; ++i) {
        const MainKey &k = keys[i];
        // The zero tests keep a null character from matching a level that types nothing, such as
        // the French key 0x1A.
        if (k.base != 0 && k.base == ch.unicode())
            return {k.vk, k.scan, false};
        if (k.shifted != 0 && k.shifted == ch.unicode())
            return {k.vk, k.scan, true};
    }
    return {};
}

bool RecordKey(WORD vk, bool down)
{
    vk &= 0xFF;
    // The generic keys stand for their left sides when the system does not say which.
    switch (vk) {
    case VK_SHIFT: vk = VK_LSHIFT; break;
    case VK_CONTROL: vk = VK_LCONTROL; break;
    case VK_MENU: vk = VK_LMENU; break;
    }
    // Has to be read before SetDown overwrites it. It is the state of the side key, not of the
    // generic one.
    const bool sideWas = gKeys[vk] & 0x80;
    SetDown(vk, down);
    // Run for every key, since each call does nothing unless a side has changed. Releasing plain
    // VK_SHIFT clears only the left side, so a held right Shift keeps the generic key down.
    UpdateGeneric(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    UpdateGeneric(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    UpdateGeneric(VK_MENU, VK_LMENU, VK_RMENU);
    return sideWas;
}

// Unlike GetAsyncKeyState, this leaves the pressed-since mark in place.
bool KeyIsDown(WORD vk)
{
    return gKeys[vk & 0xFF] & 0x80;
}

void ReleaseAllKeys()
{
    // Sides and generic keys are cleared in the same pass, so no UpdateGeneric is needed. Toggles
    // such as Caps Lock's survive.
    for (BYTE &k : gKeys)
        k &= BYTE(~0x80);
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 0xFF)
        return 0;
    const BYTE k = gKeys[vk];
    // The cast makes 0x8000 the sign bit, so a held key reads as negative: -32768, or -32767 when
    // it is toggled too.
    return SHORT((k & 0x80 ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 0xFF)
        return 0;
    const bool since = gPressedSince[vk];
    // Reading consumes the mark: after a tap the first call returns 1 and the next returns 0.
    gPressedSince[vk] = false;
    return SHORT((gKeys[vk] & 0x80 ? 0x8000 : 0) | (since ? 1 : 0));
}

bool GetKeyboardState(BYTE *state)
{
    if (!state)
        return false;
    // The caller's buffer must hold 256 bytes.
    std::memcpy(state, gKeys.data(), gKeys.size());
    return true;
}

bool SetKeyboardState(const BYTE *state)
{
    if (!state)
        return false;
    // Keeps just the down and toggle bits. Generic keys are stored as given; the next RecordKey of
    // any key brings them back in line with their sides. The pressed-since marks are not changed.
    for (std::size_t i = 0; i < gKeys.size(); ++i)
        gKeys[i] = BYTE(state[i] & 0x81);
    return true;
}

} // namespace vcl
