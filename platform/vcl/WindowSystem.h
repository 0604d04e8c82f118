#pragma once
// The one interface between the control model and the window system. The model (Controls,
// Forms) asks for windows and changes them through `IWindow` and `IWindowSystem`, both
// free of Qt; the Qt back end (WidgetBackend) implements them and reaches the model only
// through its public calls and the entry points at the end of this header.
#include "platform/vcl/Controls.h"

#include <memory>

namespace vcl {

// How a top-level window is shown (SW_ numbers of ShowWindow).
enum class TShowState : std::uint8_t { Normal, Minimized, Maximized };

// The window-system side of one windowed control, made with the control and kept for its
// life (the HWND is the model's and comes and goes with HandleNeeded/DestroyHandle).
class IWindow {
public:
    virtual ~IWindow() = default;

    // The control's handle was made or released: the window may now show, take input.
    virtual void HandleChanged() = 0;
    // Child windows sit in the parent's client area; null makes a top-level window.
    virtual void SetParentWindow(IWindow *parent) = 0;
    // `window`: the window rectangle in the parent's client coordinates (screen for a
    // top-level window); `client`: the client rectangle inside it.
    virtual void SetGeometry(const TRect &window, const TRect &client) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Whether showing a top-level window activates it (ShowWindow's SW_SHOWNA, SWP_NOACTIVATE).
    virtual void SetActivateOnShow(bool activate) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetShowState(TShowState state) = 0;
    virtual void SetTitle(const QString &title) = 0;
    // A top-level window's kind from its create params (frame, popup, tool window,
    // topmost, no activation, layered, click-through); `owner` is the owner window or null.
    virtual void SetTopLevelStyle(DWORD style, DWORD exStyle, IWindow *owner) = 0;
    // A layered window's constant alpha (255: opaque).
    virtual void SetAlpha(int alpha) = 0;
    // A layered window's whole content, per-pixel alpha included: `size` pixels of `source`
    // from `sourcePos`, drawn with a constant alpha on top.
    virtual void SetLayeredContent(TDC *source, TPoint sourcePos, TSize size, int alpha) = 0;
    virtual void Invalidate(const TRect &clientRect) = 0;
    virtual void InvalidateFrame() = 0;
    // Moves the client pixels in `area` by (dx, dy), child windows staying where they are,
    // and asks for a paint of what was uncovered; false when the window keeps no pixels
    // now (hidden), the caller then invalidates the area.
    virtual bool ScrollClient(const TRect &area, int dx, int dy) = 0;
    // Paints what is invalid now.
    virtual void PaintNow() = 0;
    virtual void SetFocus() = 0;
    // Brings a top-level window to the front and gives it the activation.
    virtual void Activate() = 0;
    virtual void Raise() = 0;
    virtual void Lower() = 0;
    virtual void SetCursorShape(TCursor cursor) = 0;
    // Pushes the model's bar to the window system (the push is not echoed back).
    virtual void SyncScrollBar(int bar) = 0;
    // The screen the window is on (index of the monitor list), -1 when unknown.
    virtual int ScreenIndex() const = 0;
    // A DC over the client area, or over the whole window rectangle.
    virtual std::unique_ptr<TDC> CreateDC(bool whole) = 0;
    // Hands a move of the top-level window to the window system (the 0xF012 command).
    virtual bool StartSystemMove() = 0;
    // Files dragged from the desktop may be dropped on the window (WS_EX_ACCEPTFILES).
    virtual void SetAcceptFiles(bool accept) = 0;
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;
    virtual std::unique_ptr<IWindow> CreateWindow(TWinControl *control) = 0;
    // The visible top-level window at a screen point, topmost first; click-through windows
    // (layered and transparent) are passed over.
    virtual TWinControl *TopLevelAt(TPoint screenPos) const = 0;
    // The application-wide cursor (crDefault removes it).
    virtual void SetOverrideCursor(TCursor cursor) = 0;
    // Milliseconds of each phase of the caret's blink as the desktop sets it; INFINITE
    // (0xFFFFFFFF) when the caret does not blink.
    virtual unsigned CaretBlinkTime() const = 0;
};

// The window system in use (the Qt back end).
IWindowSystem &WindowSystem();

// --- the layer's own records, kept by the model, fed by the back end

// The mouse position (screen) of the last input; the modifiers and buttons are the key
// record's (Keyboard.h).
void SetLastInput(TPoint screenPos);
// CM_MOUSEENTER/CM_MOUSELEAVE from the layer's record of the control under the mouse.
void UpdateMouseControl(TPoint screenPos);
// Input that cancels a hint being shown or waited for.
void CancelHintOnInput();

// Set by the forms layer: mouse moves for the hint manager, input that cancels hints, and
// controls that die (the screen and the hint manager forget them).
using THintMouseHook = void (*)(TControl *, TMessage &);
using TCancelHintHook = void (*)();
using TDestroyedHook = void (*)(TControl *);
void SetHintHooks(THintMouseHook mouse, TCancelHintHook cancel);
void SetDestroyedHook(TDestroyedHook hook);

} // namespace vcl
