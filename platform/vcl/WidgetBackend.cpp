#include "platform/vcl/WidgetBackend.h"

#include "platform/rtl/Application.h"
#include "platform/vcl/KeyboardBackend.h"

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <unordered_map>
#include <vector>

namespace vcl {

namespace {

std::unordered_map<HWND, TWindowHandle *> gHandles;
std::vector<TWindowHandle *> gTopLevels; // z-order, topmost last
TControl *gMouseControl = nullptr;
TWinControl *gFocused = nullptr;
TPoint gCursorPos;
backend::THintMouseHook gHintMouse = nullptr;
backend::TCancelHintHook gCancelHint = nullptr;
backend::TDestroyedHook gDestroyed = nullptr;
// Qt events being handled by host widgets now: a control freed by its own handler must
// not delete the widget that Qt is still inside.
int gEventDepth = 0;

struct EventDepth {
    EventDepth() { ++gEventDepth; }
    ~EventDepth() { --gEventDepth; }
};

// The one translator of Qt events: every host widget forwards to its handle.
class HostWidget : public QWidget {
public:
    HostWidget(TWindowHandle *handle, bool client, QWidget *parent) : QWidget(parent), fHandle(handle), fClient(client)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent, client);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        // Dead keys and input methods commit their text to the focused window.
        setAttribute(Qt::WA_InputMethodEnabled, client);
    }
    TWindowHandle *Handle() const { return fHandle; }
    bool IsClient() const { return fClient; }
    void Detach() { fHandle = nullptr; }

protected:
    bool event(QEvent *e) override
    {
        EventDepth depth;
        if (fHandle && e->type() != QEvent::Paint && fHandle->Event(this, e))
            return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *e) override
    {
        EventDepth depth;
        if (!fHandle)
            return;
        QPainter painter(this);
        try {
            if (fClient)
                fHandle->PaintClient(painter, e->rect());
            else
                fHandle->PaintFrame(painter, e->rect());
        } catch (...) {
            rtl::HandleCurrentException();
        }
    }

private:
    TWindowHandle *fHandle;
    bool fClient;
};

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

WPARAM MouseKeys(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

Qt::CursorShape ShapeOf(TCursor c)
{
    switch (int(c)) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

WORD VirtualKeyOf(int key, Qt::KeyboardModifiers mods, const QString &text)
{
    const bool keypad = mods & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? WORD(VK_NUMPAD0 + (key - Qt::Key_0)) : WORD(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return WORD(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return WORD(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Asterisk: return keypad ? WORD(VK_MULTIPLY) : WORD(0);
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_Less: case Qt::Key_Greater: return VK_OEM_102;
    }
    if (text.size() == 1 && text[0].toUpper() >= u'A' && text[0].toUpper() <= u'Z')
        return WORD(text[0].toUpper().unicode());
    return 0;
}

// The character the key types, as the window system's translation gives it.
char16_t CharCodeOf(WORD vk, Qt::KeyboardModifiers mods, const QString &text)
{
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
        return char16_t(vk - 'A' + 1);
    switch (vk) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return ctrl ? 0 : 9;
    }
    if (ctrl && !alt)
        return 0;
    if (!text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F)
        return text[0].unicode();
    return 0;
}

// --- backend state -----------------------------------------------------------------------

namespace backend {

void ControlDestroyed(TControl *control)
{
    if (gMouseControl == control)
        gMouseControl = nullptr;
    if (gFocused == control)
        gFocused = nullptr;
    if (gDestroyed)
        gDestroyed(control);
}

TWinControl *ControlOfHandle(HWND window)
{
    auto it = gHandles.find(window);
    return it == gHandles.end() ? nullptr : it->second->Control();
}

TWinControl *FocusedWindow()
{
    return gFocused;
}

TWinControl *TopLevelAt(TPoint p)
{
    for (auto it = gTopLevels.rbegin(); it != gTopLevels.rend(); ++it) {
        TWindowHandle *h = *it;
        QWidget *w = h->FrameWidget();
        if (h->HandleAllocated() && w && w->isVisible() && w->geometry().contains(p.toQPoint()))
            return h->Control();
    }
    return nullptr;
}

void UpdateMouseControl(TPoint screenPos)
{
    TControl *now = FindDragTarget(screenPos, true);
    if (now == gMouseControl)
        return;
    TControl *old = gMouseControl;
    gMouseControl = now;
    if (old)
        old->Perform(CM_MOUSELEAVE);
    if (now && gMouseControl == now)
        now->Perform(CM_MOUSEENTER);
}

void SetLastInput(TPoint screenPos, TShiftState)
{
    gCursorPos = screenPos;
}

void HintMouseMessage(TControl *control, TMessage &m)
{
    if (gHintMouse)
        gHintMouse(control, m);
}

void CancelHintOnInput()
{
    if (gCancelHint)
        gCancelHint();
}

void SetHintHooks(THintMouseHook mouse, TCancelHintHook cancel)
{
    gHintMouse = mouse;
    gCancelHint = cancel;
}

void SetDestroyedHook(TDestroyedHook hook)
{
    gDestroyed = hook;
}

void SetOverrideCursor(TCursor cursor)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (cursor == crDefault) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(ShapeOf(cursor));
    } else {
        QGuiApplication::setOverrideCursor(ShapeOf(cursor));
    }
}

} // namespace backend

TShiftState GetShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s |= ssMiddle;
    return s;
}

TPoint GetCursorPos()
{
    return gCursorPos;
}

std::unique_ptr<TDC> GetDC(HWND window)
{
    TWinControl *c = FindControl(window);
    return c ? std::make_unique<TWindowDC>(c, false) : nullptr;
}

std::unique_ptr<TDC> GetWindowDC(HWND window)
{
    TWinControl *c = FindControl(window);
    return c ? std::make_unique<TWindowDC>(c, true) : nullptr;
}

// --- TWindowHandle --------------------------------------------------------------------------

TWindowHandle::TWindowHandle(TWinControl *control) : fControl(control)
{
    fOwnedFrame = std::make_unique<HostWidget>(this, false, nullptr);
    fFrame = fOwnedFrame.get();
    fClient = new HostWidget(this, true, fFrame);
    gTopLevels.push_back(this);
    for (int i = 0; i < 2; ++i) {
        auto *bar = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, fFrame);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        const int which = i == 0 ? SB_HORZ : SB_VERT;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, which](int action) {
            try {
                ScrollAction(which, action);
            } catch (...) {
                rtl::HandleCurrentException();
            }
        });
        QObject::connect(bar, &QAbstractSlider::sliderPressed,
                         [this, which] { fControl->ScrollBar(which).Tracking = true; });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, [this, which] {
            try {
                ScrollReleased(which);
            } catch (...) {
                rtl::HandleCurrentException();
            }
        });
        fBars[i] = bar;
    }
}

TWindowHandle::~TWindowHandle()
{
    ReleaseWindow();
    std::erase(gTopLevels, this);
    for (QWidget *w : {static_cast<QWidget *>(fClient), static_cast<QWidget *>(fFrame)})
        if (auto *host = dynamic_cast<HostWidget *>(w))
            host->Detach();
    QWidget *frame = fOwnedFrame ? fOwnedFrame.release() : fFrame.data();
    if (!frame)
        return;
    if (gEventDepth > 0) {
        frame->hide();
        frame->deleteLater();
    } else {
        delete frame;
    }
}

HWND TWindowHandle::AllocateWindow()
{
    const HWND h = AllocateHandle();
    gHandles[h] = this;
    return h;
}

void TWindowHandle::ReleaseWindow()
{
    if (!HandleAllocated())
        return;
    gHandles.erase(HandleIfAllocated());
    if (gFocused == fControl)
        gFocused = nullptr;
    DestroyHandle();
}

void TWindowHandle::WndProc(TMessage &m)
{
    // A copy: the handler may free the control, and this procedure with it.
    const TWndMethod proc = fControl->WindowProc;
    proc(m);
}

QWidget *TWindowHandle::FrameWidget() const { return fFrame; }
QWidget *TWindowHandle::ClientWidget() const { return fClient; }

void TWindowHandle::SetParentWindow(TWindowHandle *parent)
{
    if (!fFrame)
        return;
    const bool wasTop = fOwnedFrame != nullptr;
    if (parent) {
        QWidget *frame = wasTop ? fOwnedFrame.release() : fFrame.data();
        frame->setParent(parent->ClientWidget());
        std::erase(gTopLevels, this);
    } else if (!wasTop) {
        fOwnedFrame.reset(fFrame.data());
        fFrame->setParent(nullptr, Qt::Window);
        gTopLevels.push_back(this);
    }
}

void TWindowHandle::SetGeometry(const TRect &window, const TRect &client)
{
    if (!fFrame)
        return;
    if (fOwnedFrame) {
        const QRect g(window.Left + client.Left, window.Top + client.Top, client.Width(), client.Height());
        if (fFrame->geometry() != g)
            fFrame->setGeometry(g);
        fClient->setGeometry(0, 0, client.Width(), client.Height());
    } else {
        fFrame->setGeometry(window.toQRect());
        fClient->setGeometry(client.toQRect());
    }
    LayoutScrollBars();
}

void TWindowHandle::LayoutScrollBars()
{
    if (fOwnedFrame)
        return; // a top-level window's bars would lie outside its Qt window
    const TRect c = fControl->ClientInWindow();
    const int size = GetSystemMetricsForDpi(SM_CXVSCROLL, fControl->CurrentPPI());
    if (QScrollBar *h = fBars[0])
        h->setGeometry(c.Left, c.Bottom, c.Width(), size);
    if (QScrollBar *v = fBars[1])
        v->setGeometry(c.Right, c.Top, size, c.Height());
}

void TWindowHandle::SyncScrollBar(int bar)
{
    QScrollBar *w = ScrollBarWidget(bar);
    if (!w)
        return;
    const TScrollBarState &s = fControl->ScrollBar(bar);
    fSyncing = true;
    const int page = int(s.Info.nPage);
    w->setRange(s.Info.nMin, std::max(s.Info.nMin, s.Info.nMax - std::max(page - 1, 0)));
    w->setPageStep(std::max(page, 1));
    w->setSingleStep(1);
    if (!w->isSliderDown())
        w->setSliderPosition(s.Info.nPos);
    w->setEnabled(s.Enabled);
    w->setVisible(s.Visible && HandleAllocated());
    fSyncing = false;
    LayoutScrollBars();
}

void TWindowHandle::ScrollAction(int bar, int action)
{
    if (fSyncing || !HandleAllocated())
        return;
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    QScrollBar *w = ScrollBarWidget(bar);
    const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    const HWND h = HandleIfAllocated();
    int pos = 0;
    if (code == SB_THUMBTRACK) {
        pos = w->sliderPosition();
        fControl->ScrollBar(bar).Info.nTrackPos = pos;
    }
    TMessage m{msg, MAKEWPARAM(code, pos), 0, 0};
    fControl->MainWndProc(m);
    if (!backend::ControlOfHandle(h))
        return;
    if (code != SB_THUMBTRACK) {
        // The window decides where the thumb goes, through SetScrollInfo.
        fSyncing = true;
        w->setSliderPosition(fControl->ScrollBar(bar).Info.nPos);
        fSyncing = false;
        TMessage end{msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0, 0};
        fControl->MainWndProc(end);
    }
}

void TWindowHandle::ScrollReleased(int bar)
{
    if (fSyncing || !HandleAllocated())
        return;
    const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    const HWND h = HandleIfAllocated();
    const int track = fControl->ScrollBar(bar).Info.nTrackPos;
    TMessage m{msg, MAKEWPARAM(SB_THUMBPOSITION, track), 0, 0};
    fControl->MainWndProc(m);
    if (!backend::ControlOfHandle(h))
        return;
    TMessage end{msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0, 0};
    fControl->MainWndProc(end);
    if (backend::ControlOfHandle(h)) {
        TScrollBarState &s = fControl->ScrollBar(bar);
        s.Tracking = false;
        s.Info.nTrackPos = s.Info.nPos;
        SyncScrollBar(bar);
    }
}

void TWindowHandle::SetVisible(bool visible)
{
    if (!fFrame)
        return;
    const bool show = visible && HandleAllocated();
    if (fFrame->isVisibleTo(fFrame->parentWidget()) == show && (!fOwnedFrame || fFrame->isVisible() == show))
        return;
    if (fOwnedFrame && show && (fControl->Params().ExStyle & WS_EX_NOACTIVATE))
        fFrame->setAttribute(Qt::WA_ShowWithoutActivating);
    fFrame->setVisible(show);
}

void TWindowHandle::SetMinimized(bool minimized)
{
    if (!fOwnedFrame)
        return;
    Qt::WindowStates states = fFrame->windowState();
    states.setFlag(Qt::WindowMinimized, minimized);
    fFrame->setWindowState(states);
}

void TWindowHandle::SetEnabled(bool enabled)
{
    if (fFrame)
        fFrame->setEnabled(enabled);
}

void TWindowHandle::SetTitle(const QString &title)
{
    if (fOwnedFrame)
        fFrame->setWindowTitle(title);
}

void TWindowHandle::SetTopLevelStyle(DWORD style, DWORD exStyle, bool popup)
{
    if (!fOwnedFrame)
        return;
    Qt::WindowFlags flags = Qt::Window;
    if (popup && !(style & WS_CAPTION))
        flags = Qt::ToolTip | Qt::FramelessWindowHint;
    else if (exStyle & WS_EX_TOOLWINDOW)
        flags = Qt::Tool;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (fFrame->windowFlags() != flags) {
        const bool visible = fFrame->isVisible();
        fFrame->setWindowFlags(flags);
        if (visible)
            fFrame->show();
    }
}

void TWindowHandle::Invalidate(const TRect &r)
{
    if (fClient)
        fClient->update(r.toQRect());
}

void TWindowHandle::InvalidateFrame()
{
    if (fFrame)
        fFrame->update();
}

void TWindowHandle::PaintNow()
{
    if (fClient && fClient->isVisible())
        fClient->repaint(fControl->UpdateRect().toQRect());
}

void TWindowHandle::SetFocus()
{
    gFocused = fControl;
    if (fClient)
        fClient->setFocus(Qt::OtherFocusReason);
}

bool TWindowHandle::HasFocus() const
{
    return gFocused == fControl;
}

void TWindowHandle::Activate()
{
    std::erase(gTopLevels, this);
    gTopLevels.push_back(this);
    if (fOwnedFrame && fFrame->isVisible())
        fFrame->activateWindow();
}

void TWindowHandle::Raise()
{
    if (fOwnedFrame) {
        std::erase(gTopLevels, this);
        gTopLevels.push_back(this);
    } else if (fFrame) {
        fFrame->raise();
    }
}

void TWindowHandle::Lower()
{
    if (fFrame && !fOwnedFrame)
        fFrame->lower();
}

void TWindowHandle::SetCursorShape(TCursor cursor)
{
    if (fClient)
        fClient->setCursor(ShapeOf(cursor));
}

int TWindowHandle::ScreenIndex() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const TRect b = fControl->BoundsRect();
    const QPoint centre(b.Left + b.Width() / 2, b.Top + b.Height() / 2);
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(centre))
            return i;
    return -1;
}

void TWindowHandle::Deliver(TMessage &m)
{
    fControl->MainWndProc(m);
}

namespace {

// The window's painter for the length of one paint event.
struct PainterScope {
    QPainter *&slot;
    PainterScope(QPainter *&s, QPainter &p) : slot(s) { slot = &p; }
    ~PainterScope() { slot = nullptr; }
};

} // namespace

void TWindowHandle::PaintClient(QPainter &painter, const QRect &)
{
    if (!HandleAllocated())
        return;
    PainterScope scope(fClientPainter, painter);
    TWindowDC dc(fControl, false);
    fControl->ValidateAll();
    TMessage erase{WM_ERASEBKGND, WPARAM(&dc), 0, 0};
    Deliver(erase);
    TMessage paint{WM_PAINT, WPARAM(&dc), 0, 0};
    Deliver(paint);
}

void TWindowHandle::PaintFrame(QPainter &painter, const QRect &)
{
    if (!HandleAllocated())
        return;
    PainterScope scope(fFramePainter, painter);
    TMessage m{WM_NCPAINT, 1, 0, 0};
    Deliver(m);
}

bool TWindowHandle::Event(QWidget *widget, QEvent *event)
{
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            MouseEvent(widget, event);
            return true;
        case QEvent::Leave:
            if (widget == fFrame && fOwnedFrame) {
                const QPoint p = QCursor::pos();
                backend::UpdateMouseControl({p.x(), p.y()});
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            KeyEvent(event);
            return true;
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        case QEvent::FocusIn:
            if (widget == fClient && HandleAllocated() && gFocused != fControl) {
                gFocused = fControl;
                TMessage m{WM_SETFOCUS, 0, 0, 0};
                Deliver(m);
            }
            return true;
        case QEvent::FocusOut:
            return true;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            if (widget == fFrame && fOwnedFrame && HandleAllocated()) {
                TMessage m{WM_ACTIVATE, event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0, 0};
                Deliver(m);
            }
            return false;
        case QEvent::Close:
            if (widget == fFrame && fOwnedFrame) {
                event->ignore();
                if (HandleAllocated()) {
                    TMessage m{WM_CLOSE, 0, 0, 0};
                    Deliver(m);
                }
                return true;
            }
            return false;
        default:
            return false;
        }
    } catch (...) {
        rtl::HandleCurrentException();
        return true;
    }
}

void TWindowHandle::MouseEvent(QWidget *widget, QEvent *event)
{
    if (!HandleAllocated())
        return;
    TPoint global;
    Qt::KeyboardModifiers mods;
    Qt::MouseButtons buttons;
    if (event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        const QPoint p = we->globalPosition().toPoint();
        global = {p.x(), p.y()};
        mods = we->modifiers();
        buttons = we->buttons();
    } else {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->globalPosition().toPoint();
        global = {p.x(), p.y()};
        mods = me->modifiers();
        buttons = me->buttons();
    }
    backend::SetLastInput(global, ShiftOf(mods, buttons));
    backend::SyncKeyRecord(mods, buttons);
    const WPARAM keys = MouseKeys(mods, buttons);

    if (event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
        const UINT msg = we->angleDelta().y() != 0 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        // The window under the mouse, as Windows 10 scrolls inactive windows.
        TWinControl *target = fControl;
        TMessage m{msg, MAKEWPARAM(int(keys), delta), PointToLParam(global), 0};
        target->MainWndProc(m);
        return;
    }

    UINT msg = WM_MOUSEMOVE;
    if (event->type() != QEvent::MouseMove) {
        const Qt::MouseButton b = static_cast<QMouseEvent *>(event)->button();
        const int index = b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0;
        if (b != Qt::LeftButton && b != Qt::RightButton && b != Qt::MiddleButton)
            return;
        const UINT down = WM_LBUTTONDOWN + 3 * index;
        switch (event->type()) {
        case QEvent::MouseButtonPress: msg = down; break;
        case QEvent::MouseButtonRelease: msg = down + 1; break;
        default: msg = down + 2; break;
        }
    }

    TWinControl *target = fControl;
    bool client = widget == fClient;
    if (TControl *capture = GetCaptureControl()) {
        if (TWinControl *w = capture->WindowedSelf()) {
            target = w;
            client = true;
        }
    }
    if (msg >= WM_LBUTTONDOWN && (msg - WM_LBUTTONDOWN) % 3 == 2 && !(target->Params().ClassStyle & CS_DBLCLKS))
        msg -= 2; // without double clicks the window sees a second press
    const HWND h = target->WindowHandle()->HandleIfAllocated();
    if (!client) {
        const LRESULT hit = target->Perform(WM_NCHITTEST, 0, PointToLParam(global));
        if (hit != HTCLIENT) {
            TMessage m{msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit), PointToLParam(global), 0};
            target->MainWndProc(m);
            if (backend::ControlOfHandle(h))
                backend::UpdateMouseControl(global);
            return;
        }
    }
    if (msg == WM_MOUSEMOVE) {
        TMessage cursor{WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), 0};
        target->MainWndProc(cursor);
        if (!backend::ControlOfHandle(h))
            return;
    }
    TMessage m{msg, keys, PointToLParam(target->ScreenToClient(global)), 0};
    target->MainWndProc(m);
    try {
        backend::UpdateMouseControl(global);
    } catch (...) {
        rtl::HandleCurrentException();
    }
}

void TWindowHandle::KeyEvent(QEvent *event)
{
    if (!HandleAllocated())
        return;
    if (event->type() == QEvent::InputMethod)
        backend::DeliverInputMethodEvent(fControl, static_cast<QInputMethodEvent *>(event));
    else
        backend::DeliverKeyEvent(fControl, static_cast<QKeyEvent *>(event));
}

void TWindowHandle::ScreenChanged()
{
}

// --- TWindowDC ------------------------------------------------------------------------------

TWindowDC::TWindowDC(TWinControl *control, bool whole)
    : fGuard(whole ? control->WindowHandle()->FrameWidget() : control->WindowHandle()->ClientWidget()),
      fControl(control), fWhole(whole)
{
    State().Font.Assign(control->Font());
}

TRect TWindowDC::DeviceBounds() const
{
    if (!fGuard)
        return {};
    return fWhole ? Rect(0, 0, fControl->Width(), fControl->Height()) : fControl->ClientRect();
}

QPainter *TWindowDC::BeginPaint()
{
    if (!fGuard)
        return nullptr;
    TWindowHandle *h = fControl->WindowHandle();
    return fWhole ? h->FramePainter() : h->ClientPainter();
}

void TWindowDC::EndPaint(QPainter *)
{
}

void TWindowDC::Undrawn(const QRegion &area)
{
    if (!fGuard)
        return;
    const TRect r = TRect::fromQRect(area.boundingRect());
    if (fWhole) {
        fControl->WindowHandle()->InvalidateFrame();
        const TRect c = fControl->ClientInWindow();
        fControl->InvalidateRect(r.Offsetted(-c.Left, -c.Top));
    } else {
        fControl->InvalidateRect(r);
    }
}

// --- TControlCanvas ---------------------------------------------------------------------------

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::FreeHandle()
{
    if (fOwnDC && HandleAllocated() && Handle() == fOwnDC.get())
        SetHandle(nullptr);
    fOwnDC.reset();
}

void TControlCanvas::CreateHandle()
{
    TWinControl *window = fControl->WindowedSelf();
    if (!window)
        return;
    fOwnDC = std::make_unique<TWindowDC>(window, false);
    if (!fControl->IsWindowed()) {
        MoveWindowOrg(fOwnDC.get(), fControl->Left(), fControl->Top());
        IntersectClipRect(fOwnDC.get(), 0, 0, fControl->Width(), fControl->Height());
    }
    SetHandle(fOwnDC.get());
}

} // namespace vcl
