#pragma once
// The Qt back end of windowed controls: each TWinControl owns one TWindowHandle, which
// owns two widgets kept for the control's life: the frame widget over the window
// rectangle (non-client paint and hit tests, the window scroll bars) and the client
// widget over the client rectangle (content, children, client input). A top-level
// window's Qt window is its client area; its frame is the model's alone.
//
// One event filter turns the widgets' Qt events into the control's messages; Qt's own
// move, resize and size-hint machinery is ignored: the model's bounds are the truth.
// Only the control layer includes this header.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DC.h"

#include <QPointer>
#include <QScrollBar>
#include <memory>

class QWidget;
class QPainter;
class QEvent;

namespace vcl {

// The handle is the window's message target: posted messages and timers reach the
// control's WindowProc through it, and die with it.
class TWindowHandle : public rtl::TMessageTarget {
public:
    explicit TWindowHandle(TWinControl *control);
    ~TWindowHandle() override;

    // The HWND, allocated once; ReleaseWindow drops it (posted messages and timers go).
    HWND AllocateWindow();
    void ReleaseWindow();
    void WndProc(TMessage &message) override;
    QScrollBar *ScrollBarWidget(int bar) const { return fBars[bar == SB_HORZ ? 0 : 1]; }

    TWinControl *Control() const { return fControl; }
    QWidget *FrameWidget() const;
    QWidget *ClientWidget() const;

    // Child windows sit in the parent's client widget; null makes a top-level window.
    void SetParentWindow(TWindowHandle *parent);
    // `window`: the window rectangle in the parent's client coordinates (screen for a
    // top-level window); `client`: the client rectangle inside it.
    void SetGeometry(const TRect &window, const TRect &client);
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    // A top-level window shown minimised (or back).
    void SetMinimized(bool minimized);
    void SetTitle(const QString &title);
    // Top-level flags from the create params: frameless, tool window, no activation.
    void SetTopLevelStyle(DWORD style, DWORD exStyle, bool popup);
    void Invalidate(const TRect &clientRect);
    void InvalidateFrame();
    void PaintNow();
    void SetFocus();
    bool HasFocus() const;
    void Activate();
    void Raise();
    void Lower();
    void SetCursorShape(TCursor cursor);
    // Pushes the model's bar to its QScrollBar (the push is not echoed back).
    void SyncScrollBar(int bar);
    // The painter of the paint event running on the client (or frame) widget, or null.
    QPainter *ClientPainter() const { return fClientPainter; }
    QPainter *FramePainter() const { return fFramePainter; }
    // The screen the top-level window is on (index into QGuiApplication::screens()).
    int ScreenIndex() const;

    // Called by the widgets.
    void PaintClient(QPainter &painter, const QRect &area);
    void PaintFrame(QPainter &painter, const QRect &area);
    bool Event(QWidget *widget, QEvent *event);
    void ScreenChanged();

private:
    void Deliver(TMessage &m);
    void MouseEvent(QWidget *widget, QEvent *event);
    void KeyEvent(QEvent *event);
    void ScrollAction(int bar, int action);
    void ScrollReleased(int bar);
    void LayoutScrollBars();

    TWinControl *fControl;
    std::unique_ptr<QWidget> fOwnedFrame; // top-level windows only
    QPointer<QWidget> fFrame;
    QPointer<QWidget> fClient;
    QPointer<QScrollBar> fBars[2];
    QPainter *fClientPainter = nullptr;
    QPainter *fFramePainter = nullptr;
    bool fSyncing = false;
    int fScreen = -1;
};

// A DC over a window: inside the window's paint event it draws through that event's
// painter; outside it draws nothing and invalidates what it would have touched.
class TWindowDC : public TDC {
public:
    // `whole`: the window rectangle (origin at the window's corner), else the client area.
    TWindowDC(TWinControl *control, bool whole);
    TRect DeviceBounds() const override;

protected:
    QPainter *BeginPaint() override;
    void EndPaint(QPainter *painter) override;
    void Undrawn(const QRegion &deviceArea) override;

private:
    QPointer<QWidget> fGuard;
    TWinControl *fControl;
    bool fWhole;
};

// The canvas of a control: a window DC taken when it is first drawn on outside a paint
// event (graphic controls use their parent's window).
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl *control) : fControl(control) {}
    ~TControlCanvas() override;
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl *fControl;
    std::unique_ptr<TWindowDC> fOwnDC;
};

// The virtual key of a Qt key (0 when it has none) and the character the system's
// translation gives for it (0 for none).
WORD VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
char16_t CharCodeOf(WORD virtualKey, Qt::KeyboardModifiers modifiers, const QString &text);

// The Qt window that dialogs (message boxes, pickers) take as their owner: the active
// form's, else the main form's; null when no form is shown.
QWidget *DialogOwnerWindow();

// Mouse-under tracking and capture, owned by the back end.
namespace backend {
void ControlDestroyed(TControl *control);
TWinControl *ControlOfHandle(HWND window);
// The window whose client widget has Qt's focus, when the model put it there.
TWinControl *FocusedWindow();
// The visible top-level window at a screen point, topmost first.
TWinControl *TopLevelAt(TPoint screenPos);
// Set by the forms layer: mouse moves for the hint manager, and input that cancels hints.
void HintMouseMessage(TControl *control, TMessage &m);
void CancelHintOnInput();
using THintMouseHook = void (*)(TControl *, TMessage &);
using TCancelHintHook = void (*)();
using TDestroyedHook = void (*)(TControl *);
void SetHintHooks(THintMouseHook mouse, TCancelHintHook cancel);
void SetDestroyedHook(TDestroyedHook hook);
// The application-wide cursor (crDefault removes it).
void SetOverrideCursor(TCursor cursor);
void UpdateMouseControl(TPoint screenPos);
void SetLastInput(TPoint screenPos, TShiftState shift);
} // namespace backend

} // namespace vcl
