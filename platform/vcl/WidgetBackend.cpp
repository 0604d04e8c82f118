/*
 * Puts a Win32-style window model on top of Qt widgets: Qt events go to a TWinControl as messages,
 * and the control's changes go out to its widgets. A TQtWindow holds a frame widget, a client
 * widget inside it and two scroll bars; frame and client forward their events to TQtWindow::Event,
 * which translates them for MainWndProc. Drawing needs a running paint event, whose painter is
 * kept so that a TWindowDC can find it. A message handler may free its own control, so several
 * paths check the HWND with FindControl afterwards, and widgets are deleted later while an event
 * is being handled.
 */
#include "platform/vcl/WidgetBackend.h"

#include "platform/rtl/Application.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/KeyboardBackend.h"
#include "platform/vcl/ShellAPI.h"
#include "platform/vcl/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QPointer>
#include <QWindow>
#include <vector>

namespace vcl {

// The Qt side of one windowed control: its frame and client widgets and the window
// scroll bars.
class TQtWindow final : public IWindow {
public:
    // The new window starts as a hidden top-level one; SetParentWindow turns it into a child when
    // the control gets a parent.
    explicit TQtWindow(TWinControl *control);
    ~TQtWindow() override;

    void HandleChanged() override;
    void SetParentWindow(IWindow *parent) override;
    void SetGeometry(const TRect &window, const TRect &client) override;
    void SetVisible(bool visible) override;
    void SetActivateOnShow(bool activate) override { fActivateOnShow = activate; }
    void SetEnabled(bool enabled) override;
    void SetShowState(TShowState state) override;
    void SetTitle(const QString &title) override;
    void SetTopLevelStyle(DWORD style, DWORD exStyle, IWindow *owner) override;
    void SetAlpha(int alpha) override;
    void SetLayeredContent(TDC *source, TPoint sourcePos, TSize size, int alpha) override;
    void Invalidate(const TRect &clientRect) override;
    void InvalidateFrame() override;
    bool ScrollClient(const TRect &area, int dx, int dy) override;
    void PaintNow() override;
    void SetFocus() override;
    void Activate() override;
    void Raise() override;
    void Lower() override;
    void SetCursorShape(TCursor cursor) override;
    void SyncScrollBar(int bar) override;
    int ScreenIndex() const override;
    std::unique_ptr<TDC> CreateDC(bool whole) override;
    bool StartSystemMove() override;
    void SetAcceptFiles(bool accept) override;

    TWinControl *Control() const { return fControl; }
    QWidget *FrameWidget() const { return fFrame; }
    QWidget *ClientWidget() const { return fClient; }
    // Any value other than SB_HORZ selects the vertical bar. The result is null once Qt has
    // deleted the bar.
    QScrollBar *ScrollBarWidget(int bar) const { return fBars[bar == SB_HORZ ? 0 : 1]; }
    // The painter of the paint event running on the client (or frame) widget, or null.
    QPainter *ClientPainter() const { return fClientPainter; }
    // Valid during WM_NCPAINT alone; TWindowDC uses it for a DC over the whole window.
    QPainter *FramePainter() const { return fFramePainter; }

    // Called by the widgets.
    void PaintClient(QPainter &painter, const QRegion &area);
    void PaintFrame(QPainter &painter, const QRect &area);
    bool Event(QWidget *widget, QEvent *event);

private:
    // The handler may destroy the control, and this object with it, so a caller must not assume
    // that its members still exist afterwards.
    void Deliver(TMessage &m);
    void MouseEvent(QWidget *widget, QEvent *event);
    void KeyEvent(QEvent *event);
    void ActivationEvent(bool active);
    void ScrollAction(int bar, int action);
    void ScrollReleased(int bar);
    void LayoutScrollBars();
    // Tells the model about a place or size that the window system chose, and stops the echo of
    // the model's own changes.
    void GeometryFromWindowSystem();
    void ApplyInputShape();
    void StateFromWindowSystem();

    // Borrowed: this object does not delete the control.
    TWinControl *fControl;
    // Doubles as the test for a top-level window: it is set exactly while the frame has no parent
    // widget. A child's frame belongs to its parent widget instead.
    std::unique_ptr<QWidget> fOwnedFrame; // top-level windows only
    // QPointer, because Qt deletes a child frame together with the parent widget, possibly before
    // this object goes. The pointer then turns null and the methods that test it do nothing.
    QPointer<QWidget> fFrame;
    QPointer<QWidget> fClient;
    QPointer<QScrollBar> fBars[2];
    QPainter *fClientPainter = nullptr;
    QPainter *fFramePainter = nullptr;
    // True while the model's scroll state is being written to a bar, so that ScrollAction does not
    // take the change for one made by the user.
    bool fSyncing = false;
    // Read in SetVisible when a top-level window is shown; changing it has no effect on a window
    // that is already up.
    bool fActivateOnShow = true;
    // A top-level window without the window manager's frame: its Qt window is the whole
    // window rectangle, and the model paints the non-client band (a popup's border).
    bool fFrameless = false;
    QImage fLayered; // a layered window's content, when the program gave one
    int fLayeredAlpha = 255;
};

// A DC over a window: inside the window's paint event it draws through that event's
// painter; outside it draws nothing and invalidates what it would have touched.
class TWindowDC : public TDC {
public:
    // `whole`: the window rectangle (origin at the window's corner), else the client area.
    TWindowDC(TWinControl *control, bool whole);
    // Width and height are the model's, not the widget's, so they hold even before Qt has applied
    // a new geometry.
    TRect DeviceBounds() const override;
    bool ScrollPixels(const QRect &area, int dx, int dy) override;

protected:
    QPainter *BeginPaint() override;
    void EndPaint(QPainter *painter) override;
    void Undrawn(const QRegion &deviceArea) override;

private:
    // The widget this DC draws on. It turns null when Qt deletes the widget, and the DC then has
    // empty bounds and no painter.
    QPointer<QWidget> fGuard;
    TWinControl *fControl;
    bool fWhole;
};

namespace {

// The pointers are not owned: the constructor adds a window, and the destructor or a move under a
// parent takes it out. Hidden windows are in the list too, so a reader has to test visibility
// itself.
std::vector<TQtWindow *> gTopLevels; // z-order, topmost last
// Qt events being handled by host widgets now: a control freed by its own handler must
// not delete the widget that Qt is still inside.
int gEventDepth = 0;

// A counter and not a flag, because a handler can open a dialog whose own event loop runs further
// events inside this one. The destructor restores the count also when an exception passes.
struct EventDepth {
    EventDepth() { ++gEventDepth; }
    ~EventDepth() { --gEventDepth; }
};

// The one translator of Qt events: every host widget forwards to its handle.
class HostWidget : public QWidget {
public:
    HostWidget(TQtWindow *handle, bool client, QWidget *parent) : QWidget(parent), fHandle(handle), fClient(client)
    {
        // The model paints the background itself through WM_ERASEBKGND, so Qt must not fill it
        // first. The client also promises to paint its whole exposed area, which lets Qt leave the
        // old pixels in place.
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent, client);
        setAutoFillBackground(false);
        // Clicks and Tab must not move Qt's focus on their own. The model decides, and
        // TQtWindow::SetFocus pushes its choice, which works under this policy too.
        setFocusPolicy(Qt::NoFocus);
        // Without tracking, Qt would send moves only while a button is down, and the model would
        // miss plain hovering.
        setMouseTracking(true);
        // Dead keys and input methods commit their text to the focused window.
        setAttribute(Qt::WA_InputMethodEnabled, client);
    }
    TQtWindow *Handle() const { return fHandle; }
    bool IsClient() const { return fClient; }
    // Cuts the link before the handle dies. A widget waiting for its deferred deletion can still
    // get events, which then go to plain QWidget handling.
    void Detach() { fHandle = nullptr; }

protected:
    bool event(QEvent *e) override
    {
        EventDepth depth;
        // Paint events are left to QWidget::event, which sets up the painting and calls
        // paintEvent. For the others, true from the handle ends the event here.
        if (fHandle && e->type() != QEvent::Paint && fHandle->Event(this, e))
            return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *e) override
    {
        EventDepth depth;
        if (!fHandle)
            return;
        // The painter ends with this block, so the handle may keep a pointer to it only for the
        // length of the call.
        QPainter painter(this);
        try {
            if (fClient)
                fHandle->PaintClient(painter, e->region());
            else
                fHandle->PaintFrame(painter, e->rect());
        } catch (...) {
            // Exceptions must not travel through Qt's event loop, so a failing paint handler is
            // reported here.
            rtl::HandleCurrentException();
        }
    }

private:
    TQtWindow *fHandle;
    bool fClient;
};

WPARAM MouseKeys(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    // Alt is not represented: the key flags of Win32 mouse messages have no bit for it.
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
    // Cursors without a case of their own, such as crDefault, end as the arrow.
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
    // Qt uses one key code for the main and the keypad key and tells them apart by this modifier,
    // while Win32 has two codes. Key_7 from the keypad becomes VK_NUMPAD0 + 7, from the main row
    // the plain code of '7'.
    const bool keypad = mods & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? WORD(VK_NUMPAD0 + (key - Qt::Key_0)) : WORD(key);
    // Qt's codes for digits and Latin letters are their ASCII capitals, and so are the virtual
    // keys: no table is needed.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return WORD(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return WORD(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    // Qt reports Shift+Tab as a key of its own. Here it is Tab again, with Shift left to the
    // modifiers.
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
    // Off the keypad, plus shares its code with the equals sign below, as both sit on one key of a
    // US keyboard.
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
    // A key that Qt names by another symbol can still type a Latin letter. The letter then gives
    // the code: the text "q" yields 'Q'. Longer or other text yields 0, which stands for no
    // virtual key.
    if (text.size() == 1 && text[0].toUpper() >= u'A' && text[0].toUpper() <= u'Z')
        return WORD(text[0].toUpper().unicode());
    return 0;
}

// The character the key types, as the window system's translation gives it.
char16_t CharCodeOf(WORD vk, Qt::KeyboardModifiers mods, const QString &text)
{
    // Ctrl together with Alt is kept apart from Ctrl alone, since AltGr can arrive as that pair
    // and types ordinary characters.
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    // Ctrl with a letter gives the ASCII control character: Ctrl+A is 1, Ctrl+C is 3 and Ctrl+Z is
    // 26.
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
        return char16_t(vk - 'A' + 1);
    // These keys have fixed characters whatever the text says. Ctrl turns Return's 13 into 10 and
    // leaves Tab without a character.
    switch (vk) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return ctrl ? 0 : 9;
    }
    if (ctrl && !alt)
        return 0;
    // Control characters and DEL do not count as typed text. Only the first UTF-16 unit is
    // returned, and 0 means that the key types nothing.
    if (!text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F)
        return text[0].unicode();
    return 0;
}

// --- the window system ------------------------------------------------------------------

namespace {

class TQtWindowSystem final : public IWindowSystem {
public:
    std::unique_ptr<IWindow> CreateWindow(TWinControl *control) override
    {
        return std::make_unique<TQtWindow>(control);
    }

    TWinControl *TopLevelAt(TPoint p) const override
    {
        // Walks from the end of the list, where the topmost window is, so that of two overlapping
        // windows the upper one wins.
        for (auto it = gTopLevels.rbegin(); it != gTopLevels.rend(); ++it) {
            TQtWindow *h = *it;
            QWidget *w = h->FrameWidget();
            // A click-through window is not where the mouse is, as the window system sees it.
            if (h->Control()->HandleAllocated() && w && w->isVisible() && !(w->windowFlags() & Qt::WindowTransparentForInput)
                && w->geometry().contains(p.toQPoint()))
                return h->Control();
        }
        return nullptr;
    }

    void SetOverrideCursor(TCursor cursor) override
    {
        // Override cursors belong to QGuiApplication, so a program without one, such as a console
        // test, has nothing to set.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        // Qt keeps override cursors on a stack. The default cursor empties it, and a new cursor
        // replaces the top entry instead of adding one; otherwise repeated calls would need as
        // many restores.
        if (cursor == crDefault) {
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        } else if (QGuiApplication::overrideCursor()) {
            QGuiApplication::changeOverrideCursor(ShapeOf(cursor));
        } else {
            QGuiApplication::setOverrideCursor(ShapeOf(cursor));
        }
    }

    unsigned CaretBlinkTime() const override
    {
        // Qt's flash time is a whole cycle, shown then hidden.
        const int cycle = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                              ? QGuiApplication::styleHints()->cursorFlashTime()
                              : 1060;
        // Half a cycle is one phase: the fallback of 1060 gives 530 ms. A cycle of 0 or less means
        // a caret that does not blink, expressed as INFINITE.
        return cycle > 0 ? unsigned(cycle / 2) : INFINITE;
    }
};

TQtWindow *QtWindowOf(const TWinControl *control)
{
    // The static cast relies on platform windows being made by TQtWindowSystem::CreateWindow,
    // which returns nothing but TQtWindow. A control without a window gives null, and the
    // accessors below pass that on.
    return control ? static_cast<TQtWindow *>(control->PlatformWindow()) : nullptr;
}

} // namespace

IWindowSystem &WindowSystem()
{
    // Made on first use and kept to the end of the program, so the returned reference stays valid
    // for callers that store it.
    static TQtWindowSystem system;
    return system;
}

QWidget *FrameWidgetOf(const TWinControl *control)
{
    TQtWindow *w = QtWindowOf(control);
    return w ? w->FrameWidget() : nullptr;
}

QWidget *ClientWidgetOf(const TWinControl *control)
{
    TQtWindow *w = QtWindowOf(control);
    return w ? w->ClientWidget() : nullptr;
}

QScrollBar *ScrollBarOf(const TWinControl *control, int bar)
{
    TQtWindow *w = QtWindowOf(control);
    return w ? w->ScrollBarWidget(bar) : nullptr;
}

QWidget *DialogOwnerWindow()
{
    TCustomForm *form = Screen().ActiveForm();
    // With no visible active form the main form takes its place. If that is hidden or has no
    // handle either, the dialog gets no owner, since a hidden owner could not keep it in front.
    if (!form || !form->Visible())
        form = MainForm();
    if (!form || !form->Visible() || !form->HandleAllocated())
        return nullptr;
    return FrameWidgetOf(form);
}

// --- TQtWindow -------------------------------------------------------------------------------

TQtWindow::TQtWindow(TWinControl *control) : fControl(control)
{
    // The frame has no Qt parent, so the unique_ptr owns it; client and bars are its children and
    // go with it.
    fOwnedFrame = std::make_unique<HostWidget>(this, false, nullptr);
    fFrame = fOwnedFrame.get();
    fClient = new HostWidget(this, true, fFrame);
    gTopLevels.push_back(this);
    for (int i = 0; i < 2; ++i) {
        auto *bar = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, fFrame);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        const int which = i == 0 ? SB_HORZ : SB_VERT;
        // The lambdas catch what the message handlers throw, because they are called from inside
        // Qt's signal code, which exceptions must not cross.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, which](int action) {
            try {
                ScrollAction(which, action);
            } catch (...) {
                rtl::HandleCurrentException();
            }
        });
        // Marks the drag in the model; ScrollReleased clears the mark when the thumb is let go.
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

TQtWindow::~TQtWindow()
{
    // Leaves the list first, so that TopLevelAt and the activation lookup cannot reach a window
    // that is half destroyed.
    std::erase(gTopLevels, this);
    // Detached before the delete: hiding or deleting a widget sends events, and these must not
    // come back into this object. The casts give null for a pointer that Qt has already cleared.
    for (QWidget *w : {static_cast<QWidget *>(fClient), static_cast<QWidget *>(fFrame)})
        if (auto *host = dynamic_cast<HostWidget *>(w))
            host->Detach();
    // Ownership is given up here because the widget may have to outlive this object by one turn of
    // the event loop.
    QWidget *frame = fOwnedFrame ? fOwnedFrame.release() : fFrame.data();
    if (!frame)
        return;
    // Qt may still be inside this very widget's event function. Hiding takes it off the screen at
    // once, and the deletion waits for the event loop.
    if (gEventDepth > 0) {
        frame->hide();
        frame->deleteLater();
    } else {
        delete frame;
    }
}

void TQtWindow::SetAcceptFiles(bool accept)
{
    if (fClient)
        fClient->setAcceptDrops(accept);
}

void TQtWindow::HandleChanged()
{
}

void TQtWindow::SetParentWindow(IWindow *parentWindow)
{
    if (!fFrame)
        return;
    const bool wasTop = fOwnedFrame != nullptr;
    auto *parent = static_cast<TQtWindow *>(parentWindow);
    // Under a parent, the parent's client widget owns the frame, so the unique_ptr has to let go
    // first; otherwise the frame would have two owners. The child also leaves the list of
    // top-level windows.
    if (parent) {
        QWidget *frame = wasTop ? fOwnedFrame.release() : fFrame.data();
        frame->setParent(parent->ClientWidget());
        // Qt shows a child with its parent unless it was hidden by name: one that is not
        // showing yet waits for SetVisible.
        if (!(fControl->Visible() && fControl->HandleAllocated()))
            frame->hide();
        std::erase(gTopLevels, this);
        // Qt shows a child with its parent unless it was hidden on purpose: a hidden
        // control, or one without its window yet, must not appear when its parent does.
        frame->hide();
        SetVisible(fControl->Visible());
    } else if (!wasTop) {
        // The way back to a top-level window: ownership returns to the unique_ptr and the frame
        // joins the list as topmost. Qt hides a widget when its parent changes, so it needs a
        // later SetVisible to appear.
        fOwnedFrame.reset(fFrame.data());
        fFrame->setParent(nullptr, Qt::Window);
        gTopLevels.push_back(this);
    }
}

// Places frame and client from two model rectangles: the window in its parent or on the screen,
// and the client inside that window. A frameless window or a child maps them directly; a decorated
// one needs the conversion below.
void TQtWindow::SetGeometry(const TRect &window, const TRect &client)
{
    if (!fFrame)
        return;
    if (fOwnedFrame && fFrameless) {
        // Skipping an equal geometry avoids a needless request to the window system.
        if (fFrame->geometry() != window.toQRect())
            fFrame->setGeometry(window.toQRect());
        fClient->setGeometry(client.toQRect());
    } else if (fOwnedFrame) {
        // Qt's geometry leaves out the window manager's decoration, so the Qt window is the client
        // area placed on the screen. A window at (100, 100) whose client starts at (8, 31) and
        // measures 400 x 300 gets (108, 131, 400, 300); the client widget then fills it from 0, 0.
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

void TQtWindow::LayoutScrollBars()
{
    if (fOwnedFrame && !fFrameless)
        return; // a decorated top-level window's bars would lie outside its Qt window
    const TRect c = fControl->ClientInWindow();
    // Scaled for the control's own resolution, so bars keep the right thickness on a screen with
    // another scale.
    const int size = GetSystemMetricsForDpi(SM_CXVSCROLL, fControl->CurrentPPI());
    // The bars lie outside the client rectangle, along its lower and right edges, in the part of
    // the frame that the model has set aside for them.
    if (QScrollBar *h = fBars[0])
        h->setGeometry(c.Left, c.Bottom, c.Width(), size);
    if (QScrollBar *v = fBars[1])
        v->setGeometry(c.Right, c.Top, size, c.Height());
}

void TQtWindow::SyncScrollBar(int bar)
{
    QScrollBar *w = ScrollBarWidget(bar);
    if (!w)
        return;
    const TScrollBarState &s = fControl->ScrollBar(bar);
    // With tracking on, setSliderPosition triggers a SliderMove action. The flag makes
    // ScrollAction ignore it; without the flag the model's own change would return as a thumb
    // drag.
    fSyncing = true;
    const int page = int(s.Info.nPage);
    // Win32 counts the page into the range, Qt does not. With nMin 0, nMax 99 and a page of 10 the
    // last position is 99 - 9 = 90. A page larger than the range leaves nMin as the one position.
    w->setRange(s.Info.nMin, std::max(s.Info.nMin, s.Info.nMax - std::max(page - 1, 0)));
    w->setPageStep(std::max(page, 1));
    w->setSingleStep(1);
    // While the user holds the thumb it stays under the mouse, even if the program sets another
    // position.
    if (!w->isSliderDown())
        w->setSliderPosition(s.Info.nPos);
    w->setEnabled(s.Enabled);
    // A bar must not appear before its control has a window, however the state is set.
    w->setVisible(s.Visible && fControl->HandleAllocated());
    fSyncing = false;
    LayoutScrollBars();
}

void TQtWindow::ScrollAction(int bar, int action)
{
    // Runs for the user's actions on a bar, before Qt has applied the new position as the bar's
    // value.
    if (fSyncing || !fControl->HandleAllocated())
        return;
    int code = -1;
    // One table serves both directions, as the horizontal codes have the same values in Win32:
    // SB_LINERIGHT equals SB_LINEDOWN.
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
    // Taken before the message, since afterwards this object may be gone; a local handle can still
    // be looked up.
    const HWND h = fControl->HandleIfAllocated();
    int pos = 0;
    if (code == SB_THUMBTRACK) {
        pos = w->sliderPosition();
        // As in Win32, the message has 16 bits for the position, while nTrackPos keeps the full
        // value for programs with long ranges.
        fControl->ScrollBar(bar).Info.nTrackPos = pos;
    }
    TMessage m{msg, MAKEWPARAM(code, pos), 0, 0};
    fControl->MainWndProc(m);
    if (!FindControl(h))
        return;
    if (code != SB_THUMBTRACK) {
        // The window decides where the thumb goes, through SetScrollInfo.
        fSyncing = true;
        // Puts the thumb back where the model has it, which undoes the step Qt had prepared. If
        // the handler did not move the position, the thumb stays where it was.
        w->setSliderPosition(fControl->ScrollBar(bar).Info.nPos);
        fSyncing = false;
        TMessage end{msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0, 0};
        fControl->MainWndProc(end);
    }
}

void TQtWindow::ScrollReleased(int bar)
{
    if (fSyncing || !fControl->HandleAllocated())
        return;
    const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    const HWND h = fControl->HandleIfAllocated();
    const int track = fControl->ScrollBar(bar).Info.nTrackPos;
    // The end of a drag takes the last tracked position: SB_THUMBPOSITION says where the thumb was
    // dropped, then SB_ENDSCROLL closes the action.
    TMessage m{msg, MAKEWPARAM(SB_THUMBPOSITION, track), 0, 0};
    fControl->MainWndProc(m);
    if (!FindControl(h))
        return;
    TMessage end{msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0, 0};
    fControl->MainWndProc(end);
    if (FindControl(h)) {
        TScrollBarState &s = fControl->ScrollBar(bar);
        // Now that the thumb is free, the bar is set from the model once more. A program that
        // ignored the drag sees the thumb jump back to nPos.
        s.Tracking = false;
        s.Info.nTrackPos = s.Info.nPos;
        SyncScrollBar(bar);
    }
}

void TQtWindow::SetVisible(bool visible)
{
    if (!fFrame)
        return;
    // The control's wish is not enough: without a handle there is no window to show yet.
    const bool show = visible && fControl->HandleAllocated();
    // A child never shown nor hidden by name comes up with its parent: hiding it must be
    // said even while it is not visible yet.
    const bool hiddenByName = fOwnedFrame || show || fFrame->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // Nothing to do if Qt already agrees. A child is compared relative to its parent, so one
    // inside a hidden parent can already count as shown; a top-level window must be visible
    // itself.
    if (hiddenByName && fFrame->isVisibleTo(fFrame->parentWidget()) == show &&
        (!fOwnedFrame || fFrame->isVisible() == show))
        return;
    // Set before the show, because Qt reads the attribute while it shows the window.
    // WS_EX_NOACTIVATE has the same effect as a cleared fActivateOnShow.
    if (fOwnedFrame && show)
        fFrame->setAttribute(Qt::WA_ShowWithoutActivating,
                             !fActivateOnShow || (fControl->Params().ExStyle & WS_EX_NOACTIVATE));
    fFrame->setVisible(show);
    if (show)
        ApplyInputShape();
}

void TQtWindow::SetShowState(TShowState state)
{
    if (!fOwnedFrame)
        return;
    // The two state bits are cleared and at most one is set again, so that minimised and maximised
    // do not combine. Others, such as the active bit, pass through unchanged.
    Qt::WindowStates states = fFrame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == TShowState::Minimized)
        states |= Qt::WindowMinimized;
    else if (state == TShowState::Maximized)
        states |= Qt::WindowMaximized;
    fFrame->setWindowState(states);
}

void TQtWindow::SetEnabled(bool enabled)
{
    if (fFrame)
        fFrame->setEnabled(enabled);
}

void TQtWindow::SetTitle(const QString &title)
{
    if (fOwnedFrame)
        fFrame->setWindowTitle(title);
}

void TQtWindow::SetTopLevelStyle(DWORD style, DWORD exStyle, IWindow *owner)
{
    if (!fOwnedFrame)
        return;
    // Only a caption asks the window manager for its decorations: a popup's border
    // (WS_BORDER alone) is a line of its own non-client band.
    fFrameless = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    Qt::WindowFlags flags = Qt::Window;
    // A borderless form stays a window the window manager manages, so that it can move,
    // maximise and minimise it; other popups (hints, drop-downs) stay out of its way.
    if (fFrameless)
        flags = (fControl->IsForm() ? Qt::Window : Qt::ToolTip) | Qt::FramelessWindowHint;
    else if (exStyle & WS_EX_TOOLWINDOW)
        flags = Qt::Tool;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    const bool layered = exStyle & WS_EX_LAYERED;
    if (layered && (exStyle & WS_EX_TRANSPARENT))
        flags |= Qt::WindowTransparentForInput; // clicks go to the window below
    // A layered window composes with what lies under it: an alpha channel, set before
    // the native window is made (a change remakes it).
    const bool translucencyChanged = fFrame->testAttribute(Qt::WA_TranslucentBackground) != layered;
    if (translucencyChanged)
        fFrame->setAttribute(Qt::WA_TranslucentBackground, layered);
    // Leaving the layered style drops the stored image, so PaintClient goes back to sending paint
    // messages, and full opacity returns.
    if (!layered) {
        fLayered = {};
        fLayeredAlpha = 255;
        fFrame->setWindowOpacity(1.0);
    }
    if (fFrame->windowFlags() != flags || (translucencyChanged && fFrame->testAttribute(Qt::WA_WState_Created))) {
        // Qt hides a window when its flags change, so a visible one has to be shown again, and its
        // input shape given again with it.
        const bool visible = fFrame->isVisible();
        fFrame->setWindowFlags(flags);
        if (visible) {
            fFrame->show();
            ApplyInputShape();
        }
    }
    // An owned window stays above its owner and goes with it.
    QWidget *ownerFrame = owner ? static_cast<TQtWindow *>(owner)->fFrame.data() : nullptr;
    QWidget *ownerWindow = ownerFrame ? ownerFrame->window() : nullptr;
    if (ownerWindow && ownerWindow != fFrame) {
        // Asking for winId makes the native windows now. Before that windowHandle would be null
        // and there would be nothing to link.
        fFrame->winId();
        ownerWindow->winId();
        if (QWindow *mine = fFrame->windowHandle())
            mine->setTransientParent(ownerWindow->windowHandle());
    } else if (QWindow *mine = fFrame->windowHandle()) {
        mine->setTransientParent(nullptr);
    }
}

void TQtWindow::Invalidate(const TRect &r)
{
    if (fClient)
        fClient->update(r.toQRect());
}

void TQtWindow::InvalidateFrame()
{
    if (fFrame)
        fFrame->update();
}

bool TQtWindow::ScrollClient(const TRect &area, int dx, int dy)
{
    if (!fClient || !fClient->isVisible())
        return false;
    // The overload with a rectangle leaves the child widgets where they are: they move
    // only through the model.
    fClient->scroll(dx, dy, area.toQRect());
    return true;
}

void TQtWindow::PaintNow()
{
    // Paints at once, within this call, and just the part that the model still counts as invalid.
    // A hidden window has nothing to repaint.
    if (fClient && fClient->isVisible())
        fClient->repaint(fControl->UpdateRect().toQRect());
}

void TQtWindow::SetFocus()
{
    if (fClient)
        fClient->setFocus(Qt::OtherFocusReason);
}

void TQtWindow::Activate()
{
    // Taking the window out and adding it at the end makes it the topmost in the list that
    // TopLevelAt searches.
    std::erase(gTopLevels, this);
    gTopLevels.push_back(this);
    // An activation the window system made is not asked for again: two such requests in
    // flight would hand the activation back and forth.
    if (fOwnedFrame && fFrame->isVisible() && !fFrame->isActiveWindow())
        fFrame->activateWindow();
}

void TQtWindow::Raise()
{
    if (fOwnedFrame) {
        std::erase(gTopLevels, this);
        gTopLevels.push_back(this);
    }
    // For a child this reorders it among its siblings; for a top-level window it goes to the
    // window system.
    if (fFrame && fFrame->isVisible())
        fFrame->raise();
}

void TQtWindow::Lower()
{
    // Does nothing for a top-level window, whose place in the list stays as it was.
    if (fFrame && !fOwnedFrame)
        fFrame->lower();
}

void TQtWindow::SetCursorShape(TCursor cursor)
{
    if (fClient)
        fClient->setCursor(ShapeOf(cursor));
}

int TQtWindow::ScreenIndex() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const TRect b = fControl->BoundsRect();
    // The screen that holds the centre counts, so a window across two screens belongs to the one
    // with its middle. A centre on no screen gives -1.
    const QPoint centre(b.Left + b.Width() / 2, b.Top + b.Height() / 2);
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(centre))
            return i;
    return -1;
}

void TQtWindow::Deliver(TMessage &m)
{
    fControl->MainWndProc(m);
}

namespace {

// The window's painter for the length of one paint event.
struct PainterScope {
    QPainter *&slot;
    PainterScope(QPainter *&s, QPainter &p) : slot(s)
    {
        // A DC created while the slot is set finds the painter; one used outside the event finds
        // null and invalidates instead.
        slot = &p;
        ForgetPainterClip(&p);
    }
    ~PainterScope()
    {
        // The painter is passed on before the slot is cleared, as the slot is the one place where
        // this scope holds it.
        ForgetPainterClip(slot);
        slot = nullptr;
    }
};

// The paint's own end: what it repainted is valid, also when a handler threw.
struct PaintAreaScope {
    TWinControl *control;
    PaintAreaScope(TWinControl *c, const TRect &area) : control(c) { control->BeginPaintArea(area); }
    ~PaintAreaScope() { control->EndPaintArea(); }
};

} // namespace

void TQtWindow::PaintClient(QPainter &painter, const QRegion &area)
{
    if (!fControl->HandleAllocated())
        return;
    // A window with content of its own skips the messages: no erase, no paint and no caret.
    if (!fLayered.isNull()) {
        // The program gave the whole content, alpha included.
        fControl->ValidateAll();
        // The fill replaces the old pixels, alpha included, since painting transparent over them
        // would change nothing. The image is then blended onto the cleared area with the window's
        // alpha, where 255 is fully opaque.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(fClient->rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(fLayeredAlpha / 255.0);
        painter.drawImage(0, 0, fLayered);
        return;
    }
    // The scopes end in reverse order: the paint area closes first, while the painter is still in
    // its slot.
    PainterScope scope(fClientPainter, painter);
    TWindowDC dc(fControl, false);
    // The paint sees what was invalidated as its clip and its update rectangle, and
    // draws nothing outside.
    const TRegion update(area & QRegion(fControl->ClientRect().toQRect()));
    SelectClipRgn(&dc, &update);
    PaintAreaScope paintArea(fControl, update.Box());
    // Background first, contents second, both with the same DC in WParam. The DC lives on this
    // stack frame, so a handler must not keep the pointer.
    TMessage erase{WM_ERASEBKGND, WPARAM(&dc), 0, 0};
    Deliver(erase);
    TMessage paint{WM_PAINT, WPARAM(&dc), 0, 0};
    Deliver(paint);
    // The caret goes on top of the finished contents. The handle is tested again, as the paint
    // handler may have destroyed the window.
    if (fControl->HandleAllocated())
        PaintCaret(fControl, &dc);
}

void TQtWindow::PaintFrame(QPainter &painter, const QRect &)
{
    if (!fControl->HandleAllocated())
        return;
    PainterScope scope(fFramePainter, painter);
    // In Win32 a WParam of 1 asks for the whole frame, whatever part Qt reported as exposed.
    TMessage m{WM_NCPAINT, 1, 0, 0};
    Deliver(m);
}

// True means that the event is used up, false that QWidget::event still has to handle it. Move,
// resize, state and activation events return false, because Qt needs them for its own records as
// well.
bool TQtWindow::Event(QWidget *widget, QEvent *event)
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
        case QEvent::Move:
        case QEvent::Resize:
        // Showing can place the window (frame margins) without a move event.
        case QEvent::ShowToParent:
        case QEvent::ScreenChangeInternal:
            if (widget == fFrame && fOwnedFrame)
                GeometryFromWindowSystem();
            return false;
        case QEvent::WindowStateChange:
            if (widget == fFrame && fOwnedFrame)
                StateFromWindowSystem();
            return false;
        case QEvent::Leave:
            if (widget == fFrame && fOwnedFrame) {
                // No move event follows once the mouse is outside, so the current position is
                // handed over for the model to notice that it left.
                const QPoint p = QCursor::pos();
                UpdateMouseControl({p.x(), p.y()});
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            KeyEvent(event);
            return true;
        case QEvent::ShortcutOverride:
            // Accepting tells Qt not to treat the key as one of its shortcuts; it then arrives as
            // an ordinary KeyPress and the model sees it.
            event->accept();
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList files;
            // Just local files count; a drag with nothing but web links ends with an empty list
            // and is refused below.
            for (const QUrl &url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    files << url.toLocalFile();
            if (widget != fClient || files.isEmpty() || !fControl->HandleAllocated()) {
                event->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Entering and moving merely answer that a copy is welcome. The files go to the
            // control on the drop itself, with the position in client coordinates.
            if (event->type() == QEvent::Drop) {
                const QPoint p = drop->position().toPoint();
                DeliverDroppedFiles(fControl, files, {p.x(), p.y()});
            }
            return true;
        }
        case QEvent::InputMethodQuery: {
            // Input methods place their windows at the caret.
            auto *query = static_cast<QInputMethodQueryEvent *>(event);
            if (widget != fClient)
                return false;
            if (query->queries() & Qt::ImEnabled)
                query->setValue(Qt::ImEnabled, fControl->HandleAllocated() && fControl->Enabled());
            if (query->queries() & Qt::ImCursorRectangle) {
                // The rectangle is given when the caret is in this window. An empty one is
                // returned otherwise, as the caret belongs to another control.
                const bool here = CaretWindow() != 0 && CaretWindow() == fControl->HandleIfAllocated();
                query->setValue(Qt::ImCursorRectangle, here ? CaretRect().toQRect() : QRect());
            }
            query->accept();
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Qt's focus only follows the model's (SetFocus pushes it): the model sends the
            // focus messages, window activation included.
            return true;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            if (widget == fFrame && fOwnedFrame && fControl->HandleAllocated())
                ActivationEvent(event->type() == QEvent::WindowActivate);
            return false;
        case QEvent::Close:
            if (widget == fFrame && fOwnedFrame) {
                // Ignoring the event keeps Qt from hiding the window. WM_CLOSE leaves the decision
                // to the control, which may refuse or ask the user first.
                event->ignore();
                if (fControl->HandleAllocated()) {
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
        // Reported and treated as used up, so Qt does not go on with an event whose handler failed
        // halfway.
        rtl::HandleCurrentException();
        return true;
    }
}

void TQtWindow::MouseEvent(QWidget *widget, QEvent *event)
{
    if (!fControl->HandleAllocated())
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
    // Position and key state are recorded before a message goes out, so handlers that ask for them
    // see the state of this event.
    SetLastInput(global);
    backend::SyncKeyRecord(mods, buttons);
    const WPARAM keys = MouseKeys(mods, buttons);

    if (event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        // The vertical turn wins if an event has both. A standard notch is 120 in Qt as in Win32,
        // so the number needs no conversion.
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
        // Win32 numbers its button messages in threes: press, release, double click, for left,
        // right, then middle. Releasing the right button gives 0x201 + 3 * 1 + 1 = 0x205,
        // WM_RBUTTONUP. Other buttons are dropped.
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
    // Client coordinates as the window system places the windows, never the global
    // position through the model's bounds.
    QPoint local = static_cast<QMouseEvent *>(event)->position().toPoint();
    // Captured input goes to the capturing window wherever the mouse is. Setting client to true
    // skips the hit test below, so dragging across a frame still gives client messages, with
    // coordinates that may lie outside the client area.
    if (TControl *capture = GetCaptureControl()) {
        if (TWinControl *w = capture->WindowedSelf(); w && w != fControl) {
            target = w;
            client = true;
            local = ClientWidgetOf(w)->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition()).toPoint();
        } else if (w == fControl && !client) {
            client = true;
            local = fClient->mapFrom(widget, local);
        }
    }
    if (!GetCaptureControl() && !target->Enabled()) {
        // a disabled child's mouse input goes to its parent, as the window system does;
        // a disabled top-level window gets none
        if (!client)
            local = fClient->mapFrom(widget, local);
        // Climbs until an enabled window is found and converts the point at each step, so that it
        // ends in the coordinates of the window that gets the message.
        while (target && !target->Enabled()) {
            TWinControl *parent = target->Parent();
            if (!parent)
                return;
            const TPoint p = target->ClientToParent({local.x(), local.y()});
            local = QPoint(p.X, p.Y);
            target = parent;
        }
        client = true;
    }
    // A remainder of 2 marks a double click. For a class without CS_DBLCLKS, 0x203 becomes 0x201,
    // a left press.
    if (msg >= WM_LBUTTONDOWN && (msg - WM_LBUTTONDOWN) % 3 == 2 && !(target->Params().ClassStyle & CS_DBLCLKS))
        msg -= 2; // without double clicks the window sees a second press
    const HWND h = target->HandleIfAllocated();
    if (!client) {
        // The window itself says which part was hit, so a control can turn its own area into a
        // caption or a sizing edge.
        const LRESULT hit = target->Perform(WM_NCHITTEST, 0, PointToLParam(global));
        if (hit != HTCLIENT) {
            // The non-client messages have the same order as the client ones, so a fixed shift
            // converts them: 0x201 becomes 0xA1, WM_NCLBUTTONDOWN. They carry the hit code and
            // screen coordinates instead of keys and client ones.
            TMessage m{msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit), PointToLParam(global), 0};
            target->MainWndProc(m);
            if (FindControl(h))
                UpdateMouseControl(global);
            return;
        }
        // a frame the window counts as client area (HTCLIENT) gets client coordinates
        local = fClient->mapFrom(widget, local);
    }
    if (msg == WM_MOUSEMOVE) {
        // The cursor is chosen before the move is delivered, as in Win32. The handler may free the
        // window, hence the test before the next message.
        TMessage cursor{WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), 0};
        target->MainWndProc(cursor);
        if (!FindControl(h))
            return;
    }
    TMessage m{msg, keys, PointToLParam({local.x(), local.y()}), 0};
    target->MainWndProc(m);
    try {
        // Runs after the message, so that a control shown, moved or freed by the handler is
        // already taken into account.
        UpdateMouseControl(global);
    } catch (...) {
        rtl::HandleCurrentException();
    }
}

void TQtWindow::ActivationEvent(bool active)
{
    // Windows names the other window of the change in LParam (0: another program's).
    auto ours = [](QWidget *w) -> HWND {
        // Searches the known windows instead of casting the widget, so a Qt window from elsewhere,
        // such as a native Qt dialog, gives 0 like another program's.
        for (TQtWindow *h : gTopLevels)
            if (w && h->FrameWidget() == w)
                return h->Control()->HandleIfAllocated();
        return 0;
    };
    if (active) {
        // A button held at this moment is taken as the sign of an activation by click.
        const WPARAM how = QGuiApplication::mouseButtons() != Qt::NoButton ? WA_CLICKACTIVE : WA_ACTIVE;
        TMessage m{WM_ACTIVATE, how, 0, 0};
        Deliver(m);
        return;
    }
    const HWND next = ours(QApplication::activeWindow());
    if (next == 0) {
        // The application lost the keyboard: it will not see the releases of held keys.
        backend::KeyboardLost();
    }
    TMessage m{WM_ACTIVATE, WA_INACTIVE, LPARAM(next), 0};
    Deliver(m);
}

void TQtWindow::KeyEvent(QEvent *event)
{
    if (!fControl->HandleAllocated())
        return;
    if (event->type() == QEvent::InputMethod)
        backend::DeliverInputMethodEvent(fControl, static_cast<QInputMethodEvent *>(event));
    else
        backend::DeliverKeyEvent(fControl, static_cast<QKeyEvent *>(event));
}

void TQtWindow::GeometryFromWindowSystem()
{
    // A minimised window has no useful place, and the model keeps the one it had before.
    if (!fControl->HandleAllocated() || fFrame->isMinimized())
        return;
    if (fFrameless) {
        // Without decoration the Qt window and the model's window rectangle are the same, so they
        // compare directly.
        const QRect g = fFrame->geometry();
        if (TRect::fromQRect(g) == fControl->BoundsRect())
            return;
        WINDOWPOS pos;
        pos.hwnd = fControl->HandleIfAllocated();
        pos.x = g.x();
        pos.y = g.y();
        pos.cx = g.width();
        pos.cy = g.height();
        pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        TMessage m{WM_WINDOWPOSCHANGED, 0, LPARAM(&pos), 0};
        Deliver(m);
        return;
    }
    // The Qt window is the client area: the model's window rectangle adds its frame. The
    // echo of the model's own push matches the model and goes no further; a place the
    // window system chose instead is the truth.
    const QRect g = fFrame->geometry();
    const TRect c = fControl->ClientInWindow();
    WINDOWPOS pos;
    pos.hwnd = fControl->HandleIfAllocated();
    // The reverse of SetGeometry. With the client at (8, 31), a Qt window at (108, 131) gives back
    // (100, 100). The frame's share of the size is added the same way: width 416 with client 400,
    // now 500 in Qt, gives 500 + 416 - 400 = 516.
    pos.x = g.x() - c.Left;
    pos.y = g.y() - c.Top;
    pos.cx = g.width() + fControl->Width() - c.Width();
    pos.cy = g.height() + fControl->Height() - c.Height();
    pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (pos.x == fControl->Left() && pos.y == fControl->Top())
        pos.flags |= SWP_NOMOVE;
    if (pos.cx == fControl->Width() && pos.cy == fControl->Height())
        pos.flags |= SWP_NOSIZE;
    // Neither place nor size differs, so this is the echo and no message is sent.
    if ((pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE))
        return;
    TMessage m{WM_WINDOWPOSCHANGED, 0, LPARAM(&pos), 0};
    Deliver(m);
}

void TQtWindow::StateFromWindowSystem()
{
    if (!fControl->HandleAllocated())
        return;
    const Qt::WindowStates states = fFrame->windowState();
    const WPARAM kind = states & Qt::WindowMinimized   ? SIZE_MINIMIZED
                        : states & Qt::WindowMaximized ? SIZE_MAXIMIZED
                                                       : SIZE_RESTORED;
    // Sent with the client size the model has so far; the new geometry follows through
    // GeometryFromWindowSystem, except for a minimised window.
    TMessage m{WM_SIZE, kind, MAKELPARAM(fControl->ClientWidth(), fControl->ClientHeight()), 0};
    Deliver(m);
    if (kind != SIZE_MINIMIZED)
        GeometryFromWindowSystem();
}

void TQtWindow::ApplyInputShape()
{
    // The empty input shape of a click-through window takes hold only on a window that
    // exists: given again once it is shown.
    if (fOwnedFrame && (fFrame->windowFlags() & Qt::WindowTransparentForInput))
        if (QWindow *w = fFrame->windowHandle()) {
            // QWindow ignores flags equal to the present ones, so the bit is taken out and put
            // back to make the platform apply it again.
            w->setFlags(w->flags() & ~Qt::WindowTransparentForInput);
            w->setFlags(w->flags() | Qt::WindowTransparentForInput);
        }
}

void TQtWindow::SetAlpha(int alpha)
{
    if (fOwnedFrame)
        fFrame->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void TQtWindow::SetLayeredContent(TDC *source, TPoint sourcePos, TSize size, int alpha)
{
    // A DC without an image behind it leaves the present content as it is.
    QImage *surface = source ? source->Surface() : nullptr;
    if (!surface)
        return;
    // A copy, so later drawing on the source does not show until this is called again. Parts of
    // the rectangle beyond the source come out transparent, and the premultiplied format suits
    // QPainter's blending.
    fLayered = surface->copy(sourcePos.X, sourcePos.Y, size.cx, size.cy)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    fLayeredAlpha = std::clamp(alpha, 0, 255);
    if (fClient)
        fClient->update();
}

std::unique_ptr<TDC> TQtWindow::CreateDC(bool whole)
{
    return std::make_unique<TWindowDC>(fControl, whole);
}

bool TQtWindow::StartSystemMove()
{
    // The window system can move just a native top-level window. False tells the caller that the
    // move did not start.
    if (!fOwnedFrame || !fFrame->windowHandle())
        return false;
    return fFrame->windowHandle()->startSystemMove();
}

// --- TWindowDC ------------------------------------------------------------------------------

TWindowDC::TWindowDC(TWinControl *control, bool whole)
    : fGuard(whole ? FrameWidgetOf(control) : ClientWidgetOf(control)),
      fControl(control), fWhole(whole)
{
    // Starts with the control's font, so text drawn without choosing one looks like the control's
    // own.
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
    TQtWindow *h = QtWindowOf(fControl);
    // Null outside a paint event; Undrawn then has the area painted later.
    return fWhole ? h->FramePainter() : h->ClientPainter();
}

void TWindowDC::EndPaint(QPainter *)
{
}

bool TWindowDC::ScrollPixels(const QRect &area, int dx, int dy)
{
    // Only client pixels can be scrolled. False leaves it to the caller to bring the area up to
    // date in another way.
    if (!fGuard || fWhole)
        return false;
    TQtWindow *h = QtWindowOf(fControl);
    return h && h->ScrollClient(TRect::fromQRect(area), dx, dy);
}

void TWindowDC::Undrawn(const QRegion &area)
{
    if (!fGuard)
        return;
    // The bounding rectangle of the region, so somewhat more than the touched pixels may be
    // repainted.
    const TRect r = TRect::fromQRect(area.boundingRect());
    if (fWhole) {
        fControl->PlatformWindow()->InvalidateFrame();
        const TRect c = fControl->ClientInWindow();
        // The DC counts from the window's corner, the control from its client's. With the client
        // at (8, 31), the window point (10, 40) is (2, 9) there. Frame and client are separate
        // widgets, so both are invalidated.
        fControl->InvalidateRect(r.Offsetted(-c.Left, -c.Top));
    } else {
        fControl->InvalidateRect(r);
    }
}

} // namespace vcl
