#include "platform/vcl/KeyboardBackend.h"

#include "platform/rtl/Application.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WindowSystem.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <memory>
#include <utility>

namespace vcl::backend {

namespace {

// Keys outside the main block whose scan codes Windows marks extended, by evdev code.
struct ExtendedKey {
    int evdev;
    WORD scan;
};
constexpr ExtendedKey kExtended[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47}, {103, 0x48},
    {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52},
    {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};
// evdev numbers of the right-hand modifiers.
constexpr int kRightShift = 54, kRightCtrl = 97, kRightAlt = 100;

struct DeadKey {
    int qtKey;
    char16_t mark;    // the combining character it puts on the next letter
    char16_t spacing; // what it types alone
};
constexpr DeadKey kDeadKeys[] = {
    {Qt::Key_Dead_Grave, 0x0300, u'`'},      {Qt::Key_Dead_Acute, 0x0301, 0x00B4},
    {Qt::Key_Dead_Circumflex, 0x0302, u'^'}, {Qt::Key_Dead_Tilde, 0x0303, u'~'},
    {Qt::Key_Dead_Diaeresis, 0x0308, 0x00A8}, {Qt::Key_Dead_Abovering, 0x030A, 0x02DA},
    {Qt::Key_Dead_Caron, 0x030C, 0x02C7},    {Qt::Key_Dead_Cedilla, 0x0327, 0x00B8},
};

const DeadKey *DeadKeyOf(int qtKey)
{
    for (const DeadKey &d : kDeadKeys)
        if (d.qtKey == qtKey)
            return &d;
    return nullptr;
}

// The dead key waiting for the next character, if any.
const DeadKey *gDead = nullptr;
// AltGr is down: Windows holds Ctrl and the right Alt for it, which Qt does not report.
bool gAltGr = false;

// What an input method committed, held until the key that composed it is known: the
// platform sends the commit at once, ahead of the key events it has queued before it.
struct PendingCommit {
    TWinControl *target = nullptr;
    HWND window = 0;
    QString text;
} gCommit;
void FlushCommit(const TKeyStroke *key);

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta;
}

// The side-specific key that the record keeps for a modifier.
WORD RecordedKey(WORD vk, int evdev)
{
    switch (vk) {
    case VK_SHIFT: return evdev == kRightShift ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return evdev == kRightCtrl ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return evdev == kRightAlt ? VK_RMENU : VK_LMENU;
    default: return vk;
    }
}

int EvdevOf(const QKeyEvent &e)
{
    const quint32 code = e.nativeScanCode();
    return code >= 8 ? int(code - 8) : 0;
}

// The layout names that the X server holds (_XKB_RULES_NAMES: rules, model, layouts,
// variants, options), or empty ones off X.
bool XkbNames(QString &layouts, QString &variants)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // The atom is asked for once per connection; the names on every key (setxkbmap may
    // change them at any time).
    static xcb_connection_t *atomConnection = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atomConnection != c || atom == XCB_ATOM_NONE) {
        static const char kName[] = "_XKB_RULES_NAMES";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr), &free);
        atomConnection = c;
        atom = reply ? reply->atom : XCB_ATOM_NONE;
    }
    if (atom == XCB_ATOM_NONE)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> prop(
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom, XCB_ATOM_STRING, 0, 1024), nullptr),
        &free);
    if (!prop)
        return false;
    const auto *data = static_cast<const char *>(xcb_get_property_value(prop.get()));
    const QList<QByteArray> parts = QByteArray(data, xcb_get_property_value_length(prop.get())).split('\0');
    layouts = parts.size() > 2 ? QString::fromLatin1(parts[2]) : QString();
    variants = parts.size() > 3 ? QString::fromLatin1(parts[3]) : QString();
    return true;
}

// Sends the reflected notification, then the message: false when the pre-hook took the
// key or the window went.
bool SendKey(TWinControl *target, HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage cn{CN_BASE + msg, wParam, lParam, 0};
    target->MainWndProc(cn);
    if (cn.Result != 0 || FindControl(h) != target)
        return false;
    TMessage m{msg, wParam, lParam, 0};
    target->MainWndProc(m);
    return FindControl(h) == target;
}

LPARAM KeyData(const TKeyStroke &k, bool wasDown, bool up)
{
    LPARAM data = 1 | (LPARAM(k.ScanCode & 0xFF) << 16);
    if (k.Extended)
        data |= KF_EXTENDED_BIT;
    if (KeyIsDown(VK_MENU))
        data |= KF_ALTDOWN_BIT;
    if (wasDown || up)
        data |= KF_REPEAT_BIT;
    if (up)
        data |= KF_UP_BIT;
    return data;
}

// Alt without Ctrl (and F10) makes the system's kind of key message.
bool SystemKey(WORD vk)
{
    return (KeyIsDown(VK_MENU) && !KeyIsDown(VK_CONTROL)) || vk == VK_F10;
}

bool SendChar(TWinControl *target, HWND h, char16_t ch, LPARAM keyData)
{
    const UINT msg = SystemKey(0) ? WM_SYSCHAR : WM_CHAR;
    return SendKey(target, h, msg, ch, keyData);
}

// AltGr: Windows sends the left Ctrl, then the right Alt.
void DeliverAltGr(TWinControl *target, HWND h, bool press)
{
    const TKeyStroke ctrl{VK_CONTROL, 0x1D, false}, alt{VK_MENU, 0x38, true};
    if (press) {
        gAltGr = true;
        const bool ctrlWas = RecordKey(VK_LCONTROL, true);
        if (!SendKey(target, h, WM_KEYDOWN, VK_CONTROL, KeyData(ctrl, ctrlWas, false)))
            return;
        const bool altWas = RecordKey(VK_RMENU, true);
        SendKey(target, h, WM_KEYDOWN, VK_MENU, KeyData(alt, altWas, false));
        return;
    }
    gAltGr = false;
    RecordKey(VK_LCONTROL, false);
    if (!SendKey(target, h, WM_KEYUP, VK_CONTROL, KeyData(ctrl, true, true)))
        return;
    RecordKey(VK_RMENU, false);
    SendKey(target, h, WM_KEYUP, VK_MENU, KeyData(alt, true, true));
}

} // namespace

TKeyboardLayout CurrentKeyboardLayout(quint32 nativeModifiers)
{
    if (const std::optional<TKeyboardLayout> set = KeyboardLayoutSet())
        return *set;
    QString layouts, variants;
    if (!XkbNames(layouts, variants))
        return TKeyboardLayout::UnitedStates;
    // XKB keeps the group in bits 13 and 14 of the event state.
    const int group = int((nativeModifiers >> 13) & 3);
    const QStringList l = layouts.split(u','), v = variants.split(u',');
    return KeyboardLayoutNamed(l.value(group, l.value(0)).trimmed(), v.value(group).trimmed());
}

TKeyStroke KeyStrokeOf(const QKeyEvent &e, TKeyboardLayout layout)
{
    const int evdev = EvdevOf(e);
    const int key = e.key();
    if (evdev != 0) {
        if (const WORD vk = LayoutVirtualKey(layout, evdev)) {
            WORD result = vk;
            // Layouts read as the US one may still move the letters (QWERTZ, BÉPO): the
            // letter the key types names it.
            const quint32 sym = e.nativeVirtualKey();
            if (layout == TKeyboardLayout::UnitedStates) {
                if (sym >= 'a' && sym <= 'z')
                    result = WORD(sym - 'a' + 'A');
                else if (sym >= 'A' && sym <= 'Z')
                    result = WORD(sym);
            }
            return {result, WORD(evdev), false};
        }
        for (const ExtendedKey &x : kExtended)
            if (x.evdev == evdev)
                return {VirtualKeyOf(key, e.modifiers(), e.text()), x.scan, true};
        const WORD scan = evdev <= 0x58 ? WORD(evdev) : 0;
        return {VirtualKeyOf(key, e.modifiers(), e.text()), scan, false};
    }
    // A synthetic event: the Qt key, or the character it types on the layout.
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    const bool plain = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    const QString text = e.text();
    if (!keypad && !plain && text.size() == 1 && text[0].unicode() >= 0x20) {
        const TLayoutKey k = LayoutKeyOfChar(layout, text[0]);
        if (k.VirtualKey != 0)
            return {k.VirtualKey, k.ScanCode, false};
    }
    if (!keypad && layout == TKeyboardLayout::French &&
        (key == Qt::Key_Dead_Circumflex || key == Qt::Key_Dead_Diaeresis))
        return {VK_OEM_6, 0x1A, false};
    if (!keypad && key >= Qt::Key_Exclam && key <= Qt::Key_ydiaeresis && !plain && text.isEmpty()) {
        // Ctrl held: Qt names the key by its character.
        const TLayoutKey k = LayoutKeyOfChar(layout, QChar(char16_t(key)).toLower());
        if (k.VirtualKey != 0)
            return {k.VirtualKey, k.ScanCode, false};
    }
    const WORD vk = VirtualKeyOf(key, e.modifiers(), text);
    const TLayoutKey k = vk >= 'A' && vk <= 'Z' ? LayoutKeyOfChar(layout, QChar(char16_t(vk))) : TLayoutKey{};
    return {vk, k.ScanCode, false};
}

void SyncKeyRecord(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    auto sync = [](bool held, WORD generic, WORD left, WORD right) {
        if (held && !KeyIsDown(generic)) {
            RecordKey(left, true);
        } else if (!held && KeyIsDown(generic)) {
            RecordKey(left, false);
            RecordKey(right, false);
        }
    };
    sync(mods & Qt::ShiftModifier, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    if (!gAltGr) {
        sync(mods & Qt::ControlModifier, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
        sync(mods & Qt::AltModifier, VK_MENU, VK_LMENU, VK_RMENU);
    }
    sync(buttons & Qt::LeftButton, VK_LBUTTON, VK_LBUTTON, VK_LBUTTON);
    sync(buttons & Qt::RightButton, VK_RBUTTON, VK_RBUTTON, VK_RBUTTON);
    sync(buttons & Qt::MiddleButton, VK_MBUTTON, VK_MBUTTON, VK_MBUTTON);
}

void KeyboardLost()
{
    gCommit = {};
    ReleaseAllKeys();
    gDead = nullptr;
    gAltGr = false;
}

void DeliverKeyEvent(TWinControl *target, QKeyEvent *ke)
{
    const HWND h = target->HandleIfAllocated();
    if (!h)
        return;
    const bool press = ke->type() == QEvent::KeyPress;
    const int qtKey = ke->key();
    if (!IsModifierKey(qtKey))
        SyncKeyRecord(ke->modifiers(), QGuiApplication::mouseButtons());
    CancelHintOnInput();
    if (qtKey == Qt::Key_AltGr) {
        if (!ke->isAutoRepeat())
            DeliverAltGr(target, h, press);
        return;
    }
    const TKeyboardLayout layout = CurrentKeyboardLayout(ke->nativeModifiers());
    const TKeyStroke k = KeyStrokeOf(*ke, layout);
    const WORD recorded = RecordedKey(k.VirtualKey, EvdevOf(*ke));
    const bool mainBlock = k.ScanCode != 0 && LayoutVirtualKey(layout, k.ScanCode) != 0;

    if (!gCommit.text.isEmpty() && !press && mainBlock && !KeyIsDown(recorded) && !DeadKeyOf(qtKey)) {
        // The release of a key whose press the input method took: the key that composed
        // the commit. Events queued before the commit (the dead key's release) pass first.
        FlushCommit(&k);
        if (FindControl(h) != target)
            return;
    }

    if (!press) {
        if (ke->isAutoRepeat() || k.VirtualKey == 0)
            return;
        // An input method took the press (a dead key, a composed letter): the window still
        // sees the key go down before it goes up.
        if (!KeyIsDown(recorded) && mainBlock) {
            RecordKey(recorded, true);
            if (!SendKey(target, h, SystemKey(k.VirtualKey) ? WM_SYSKEYDOWN : WM_KEYDOWN, k.VirtualKey,
                         KeyData(k, false, false)))
                return;
        }
        RecordKey(recorded, false);
        const UINT up = SystemKey(k.VirtualKey) || k.VirtualKey == VK_MENU ? WM_SYSKEYUP : WM_KEYUP;
        SendKey(target, h, up, k.VirtualKey, KeyData(k, true, true));
        return;
    }

    const bool wasDown = k.VirtualKey != 0 && (RecordKey(recorded, true) || ke->isAutoRepeat());
    const LPARAM data = KeyData(k, wasDown, false);
    if (k.VirtualKey != 0) {
        const UINT down = SystemKey(k.VirtualKey) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        if (!SendKey(target, h, down, k.VirtualKey, data))
            return; // taken before translation (or gone): no character follows
    }
    if (const DeadKey *dead = DeadKeyOf(qtKey)) {
        if (gDead) {
            // Two dead keys type both their characters.
            const char16_t first = gDead->spacing;
            gDead = nullptr;
            if (SendChar(target, h, first, data))
                SendChar(target, h, dead->spacing, data);
            return;
        }
        gDead = dead;
        SendKey(target, h, SystemKey(0) ? WM_SYSDEADCHAR : WM_DEADCHAR, dead->spacing, data);
        return;
    }
    char16_t ch = CharCodeOf(k.VirtualKey, ke->modifiers(), ke->text());
    if (ch == 0)
        return;
    if (const DeadKey *dead = gDead) {
        gDead = nullptr;
        if (ch < 0x20)
            return; // Escape, Backspace and the like drop the waiting accent
        const QString composed = (QString(QChar(ch)) + QChar(dead->mark)).normalized(QString::NormalizationForm_C);
        if (composed.size() == 1) {
            ch = composed[0].unicode();
        } else if (ch == u' ') {
            ch = dead->spacing;
        } else if (!SendChar(target, h, dead->spacing, data)) {
            return;
        }
    }
    SendChar(target, h, ch, data);
}

namespace {

// Types the waiting commit: the key that composed it goes down first (`key`, or the key of
// the composed letter's base on the layout), as on the system whose layout composes it.
void FlushCommit(const TKeyStroke *key)
{
    const PendingCommit c = std::exchange(gCommit, {});

    if (c.text.isEmpty() || FindControl(c.window) != c.target)
        return;
    TKeyStroke k;
    if (key) {
        k = *key;
    } else if (c.text.size() == 1) {
        const TLayoutKey base = LayoutKeyOfChar(CurrentKeyboardLayout(), c.text.normalized(QString::NormalizationForm_D)[0]);
        k = {base.VirtualKey, base.ScanCode, false};
    }
    if (k.VirtualKey != 0 && !KeyIsDown(k.VirtualKey)) {
        RecordKey(k.VirtualKey, true);
        if (!SendKey(c.target, c.window, WM_KEYDOWN, k.VirtualKey, KeyData(k, false, false)))
            return;
    }
    for (QChar ch : c.text)
        if (!SendChar(c.target, c.window, ch.unicode(), LPARAM(1) | (LPARAM(k.ScanCode) << 16)))
            return;
}

} // namespace

void DeliverInputMethodEvent(TWinControl *target, QInputMethodEvent *e)
{
    const HWND h = target->HandleIfAllocated();
    const QString text = e->commitString();
    if (!h || text.isEmpty())
        return;
    gDead = nullptr;
    CancelHintOnInput();
    FlushCommit(nullptr);
    gCommit = {target, h, text};
    // Typed without a key when no release of one comes first (an input method's own window).
    QTimer::singleShot(0, [] {
        try {
            FlushCommit(nullptr);
        } catch (...) {
            rtl::HandleCurrentException();
        }
    });
}

} // namespace vcl::backend
