#pragma once
// The control model: `TControl` (bounds, alignment, visibility, font and colour
// inheritance, mouse handling, the message chain), `TWinControl` (a window: children,
// handle life cycle, non-client frame, scroll bars, focus, keyboard, painting of its
// graphic children), `TGraphicControl` and `TCustomControl` (the two kinds that draw on
// a canvas). No Qt widget is named here: each window reaches the window system through
// the narrow interface of WindowSystem.h, whose back end (WidgetBackend) owns the
// widgets and turns their events into the messages below.
//
// Messages go to `WindowProc` (WndProc by default), which handles the mouse state and
// calls `Dispatch`; each class overrides Dispatch for the numbers it handles and passes
// the others to its base; the last stop is `DefaultHandler`.
#include "platform/rtl/Component.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/WinApi.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace vcl {

class TDC;
using HDC = TDC *;
class TCanvas;
class TControl;
class TWinControl;
class TCustomForm;
class IWindow;
class TWindowTarget;
class TBasicAction;
class TControlActionLink;
class TPopupMenu;

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
constexpr TAnchors AnchorsLeftTop() { return TAnchors(akLeft | akTop); }

enum TShiftStateFlag : std::uint16_t {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// A distinct type, so that form files know it takes cursor identifiers.
enum TCursor : std::int16_t {};
constexpr TCursor crDefault = TCursor(0), crNone = TCursor(-1), crArrow = TCursor(-2), crCross = TCursor(-3),
                  crIBeam = TCursor(-4), crSizeNESW = TCursor(-6), crSizeNS = TCursor(-7),
                  crSizeNWSE = TCursor(-8), crSizeWE = TCursor(-9), crUpArrow = TCursor(-10),
                  crHourGlass = TCursor(-11), crDrag = TCursor(-12), crNoDrop = TCursor(-13),
                  crHSplit = TCursor(-14), crVSplit = TCursor(-15), crNo = TCursor(-18),
                  crAppStart = TCursor(-19), crHelp = TCursor(-20), crHandPoint = TCursor(-21),
                  crSizeAll = TCursor(-22);

enum TControlStyleFlag : std::uint32_t {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csClickEvents = 1u << 3,
    csFramed = 1u << 4,
    csSetCaption = 1u << 5,
    csOpaque = 1u << 6,
    csDoubleClicks = 1u << 7,
    csFixedWidth = 1u << 8,
    csFixedHeight = 1u << 9,
    csNoStdEvents = 1u << 12,
    csReplicatable = 1u << 11,
    csNeedsBorderPaint = 1u << 18,
    csParentBackground = 1u << 19,
};
Q_DECLARE_FLAGS(TControlStyle, TControlStyleFlag)

enum TControlStateFlag : std::uint32_t {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csAlignmentNeeded = 1u << 4,
    csFocusing = 1u << 5,
    csCreating = 1u << 6,
    csCustomPaint = 1u << 8,
    csDestroyingHandle = 1u << 9,
    csRecreating = 1u << 13,
    csAligning = 1u << 14,
};
Q_DECLARE_FLAGS(TControlState, TControlStateFlag)

// The four spacings of Margins (default 3) and Padding (default 0).
class TMargins {
public:
    explicit TMargins(int initial = 3) : fLeft(initial), fTop(initial), fRight(initial), fBottom(initial) {}
    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Right() const { return fRight; }
    int Bottom() const { return fBottom; }
    void SetLeft(int v) { SetBounds(v, fTop, fRight, fBottom); }
    void SetTop(int v) { SetBounds(fLeft, v, fRight, fBottom); }
    void SetRight(int v) { SetBounds(fLeft, fTop, v, fBottom); }
    void SetBottom(int v) { SetBounds(fLeft, fTop, fRight, v); }
    void SetBounds(int left, int top, int right, int bottom);
    void Assign(const TMargins &other) { SetBounds(other.fLeft, other.fTop, other.fRight, other.fBottom); }
    void ChangeScale(int m, int d);
    std::function<void()> OnChange;

private:
    int fLeft, fTop, fRight, fBottom;
};

class TSizeConstraints {
public:
    int MinWidth() const { return fMinWidth; }
    int MinHeight() const { return fMinHeight; }
    int MaxWidth() const { return fMaxWidth; }
    int MaxHeight() const { return fMaxHeight; }
    void SetMinWidth(int v) { Set(fMinWidth, v); }
    void SetMinHeight(int v) { Set(fMinHeight, v); }
    void SetMaxWidth(int v) { Set(fMaxWidth, v); }
    void SetMaxHeight(int v) { Set(fMaxHeight, v); }
    // 0 is no limit; a maximum below the minimum yields to it.
    void Apply(int &width, int &height) const;
    void ChangeScale(int m, int d);
    std::function<void()> OnChange;

private:
    void Set(int &field, int v);
    int fMinWidth = 0, fMinHeight = 0, fMaxWidth = 0, fMaxHeight = 0;
};

struct TCreateParams {
    QString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = 0;
    DWORD ClassStyle = 0;
};

// What CM_HINTSHOW carries (LParam); the control may change it, or answer non-zero to
// show nothing.
class THintWindow;
struct THintInfo {
    TControl *HintControl = nullptr;
    std::function<THintWindow *()> HintWindowClass; // makes the window; null: the default
    TPoint HintPos;                                 // screen
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;                               // client coordinates of HintControl
    TPoint CursorPos;                               // client coordinates
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    QString HintStr;
    void *HintData = nullptr;
};

struct NCCALCSIZE_PARAMS {
    TRect rgrc[3]; // in: the window rectangle in parent coordinates; out: the client's
};

using TWndMethod = std::function<void(TMessage &)>;
using TNotifyEvent = std::function<void(TControl *sender)>;
using TMouseEvent = std::function<void(TControl *sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TControl *sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TControl *sender, WORD &key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TControl *sender, QChar &key)>;
// `wheelDelta`: 120 per notch, positive away from the user; `mousePos` in screen pixels.
using TMouseWheelEvent =
    std::function<void(TControl *sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool &handled)>;

class TControl : public rtl::TComponent {
public:
    explicit TControl(rtl::TComponent *owner = nullptr);
    ~TControl() override;

    // --- tree
    TWinControl *Parent() const { return fParent; }
    virtual void SetParent(TWinControl *parent);
    // True for TWinControl.
    virtual bool IsWindowed() const { return false; }
    // Nearest windowed control (itself, when windowed).
    TWinControl *WindowedSelf();

    // --- geometry, in the parent's client coordinates
    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    void SetLeft(int v) { SetBounds(v, fTop, fWidth, fHeight); }
    void SetTop(int v) { SetBounds(fLeft, v, fWidth, fHeight); }
    void SetWidth(int v) { SetBounds(fLeft, fTop, v, fHeight); }
    void SetHeight(int v) { SetBounds(fLeft, fTop, fWidth, v); }
    // Applies the constraints, stores, sends WM_MOVE/WM_SIZE, realigns the parent and the
    // children, then pushes the rectangle to the widgets.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(fLeft, fTop, fWidth, fHeight); }
    void SetBoundsRect(const TRect &r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // (0, 0, client width, client height).
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
    void SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }
    virtual void SetClientSize(int width, int height);
    // Screen position of the client origin.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    // A point of this control's client area in `ancestor`'s client coordinates (the
    // parent when null).
    TPoint ClientToParent(TPoint p, const TWinControl *ancestor = nullptr) const;

    TAlign Align() const { return fAlign; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return fAnchors; }
    void SetAnchors(TAnchors anchors);
    TMargins &Margins() { return fMargins; }
    bool AlignWithMargins() const { return fAlignWithMargins; }
    void SetAlignWithMargins(bool v);
    TSizeConstraints &Constraints() { return fConstraints; }
    bool AutoSize() const { return fAutoSize; }
    virtual void SetAutoSize(bool v);
    // Gives the control the size its content asks for, when AutoSize.
    virtual void AdjustSize();

    // --- state
    bool Visible() const { return fVisible; }
    void SetVisible(bool v);
    // Makes the control visible; a parentless window that already is gets its handle and
    // shows.
    void Show();
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to a top-level window visible.
    bool Showing() const;
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool v);
    // Enabled, and every parent enabled.
    bool IsEnabledChain() const;
    QString Caption() const { return fText; }
    void SetCaption(const QString &v) { SetText(v); }
    QString Text() const { return fText; }
    void SetText(const QString &v);
    QString Hint() const { return fHint; }
    void SetHint(const QString &v) { fHint = v; }
    bool ShowHint() const { return fShowHint; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return fParentShowHint; }
    void SetParentShowHint(bool v);
    TCursor Cursor() const { return fCursor; }
    void SetCursor(TCursor cursor);
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    bool ParentColor() const { return fParentColor; }
    void SetParentColor(bool v);
    TFont &Font() { return fFont; }
    const TFont &Font() const { return fFont; }
    // Copies `font`; clears ParentFont.
    void SetFont(const TFont &font) { fFont.Assign(font); }
    bool ParentFont() const { return fParentFont; }
    void SetParentFont(bool v);
    TControlStyle ControlStyle() const { return fControlStyle; }
    void SetControlStyle(TControlStyle s) { fControlStyle = s; }
    TControlState ControlState() const { return fControlState; }
    void SetControlState(TControlState s) { fControlState = s; }
    // The DPI the control's sizes are written for.
    int CurrentPPI() const { return fCurrentPPI; }

    // --- messages
    TWndMethod WindowProc;
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage &message);
    virtual void Dispatch(TMessage &message);
    virtual void DefaultHandler(TMessage &message);

    // --- painting
    virtual void Invalidate();
    // Invalidates a rectangle of this control's client area.
    virtual void InvalidateRect(const TRect &r);
    // Paints what is invalid now.
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    // Scales bounds, margins, constraints and an own font by m/d; recursive for windows.
    virtual void ChangeScale(int m, int d, bool isDpiChange);

    // --- events
    TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;

    // The form or top-level window that holds the control (itself when it is one).
    TWinControl *TopLevel() const;

    // Sets or clears capture to this control (Windows' SetCapture through the layer).
    bool MouseCapture() const;
    void SetMouseCapture(bool v);
    // The input goes to `sender` (a button went down on it): the active control of every
    // form holding this control gets CM_CANCELMODE (LParam: sender) and closes what it had
    // open, unless the sender is its own.
    void SendCancelMode(TControl *sender);

    void Loaded() override;

    virtual void Click();
    virtual void DblClick();

    // --- actions and menus
    // The action the control follows (caption, enabled state, hint, visibility) and runs
    // on a click that has no OnClick of its own; null unlinks.
    TBasicAction *Action() const;
    void SetAction(TBasicAction *action);
    TControlActionLink *ActionLink() const { return fActionLink.get(); }
    // The menu a right click shows (not owned).
    TPopupMenu *PopupMenu() const { return fPopupMenu; }
    void SetPopupMenu(TPopupMenu *menu);
    // A pop-up menu that goes is forgotten.
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

protected:
    friend class TWinControl;
    // The link made for a new action; descendants link more of the action's properties.
    virtual std::unique_ptr<TControlActionLink> CreateActionLink();
    // The action changed or was linked: the control takes its values; with `checkDefaults`
    // (while loading) only where the control still has its default.
    virtual void ActionChange(TBasicAction *sender, bool checkDefaults);

    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // The wheel turned over the control; unhandled turns go to the parent.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void MouseEnter() { if (OnMouseEnter) OnMouseEnter(this); }
    virtual void MouseLeave() { if (OnMouseLeave) OnMouseLeave(this); }
    // The size the content asks for; false keeps the size.
    virtual bool CanAutoSize(int &newWidth, int &newHeight);
    virtual void Resize() { if (OnResize) OnResize(this); }
    // Called after the rectangle changed and before the widgets move.
    virtual void BoundsChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged() {}
    virtual void VisibleChanging() {}
    // Sets the DPI the control's pixels stand for, without scaling its rectangle; its own
    // font keeps its point size at the new DPI. Children follow.
    void SetCurrentPPI(int ppi);
    // Scales the rectangle for ChangeScale; forms keep their place and scale the client.
    virtual void ScaleBounds(int m, int d);
    // Remembers the distances that anchors keep from the parent's edges.
    void UpdateAnchorRules();

private:
    void DoMouseDown(TMessage &m, TMouseButton button, TShiftState extra);
    void DoMouseUp(TMessage &m, TMouseButton button);
    void HandleButtonDown(TMessage &m, TMouseButton button, bool dbl);
    void HandleButtonUp(TMessage &m, TMouseButton button);
    void ParentFontChanged();
    void ParentColorChanged();
    void ApplyAnchors(int parentWidth, int parentHeight);
    void RequestAlign();

    TWinControl *fParent = nullptr;
    int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
    TAlign fAlign = alNone;
    TAnchors fAnchors = AnchorsLeftTop();
    TMargins fMargins{3};
    bool fAlignWithMargins = false;
    TSizeConstraints fConstraints;
    bool fAutoSize = false;
    bool fVisible = true;
    bool fEnabled = true;
    QString fText;
    QString fHint;
    bool fShowHint = false;
    bool fParentShowHint = true;
    TCursor fCursor = crDefault;
    TColor fColor = clWindow;
    bool fParentColor = false;
    TFont fFont;
    bool fParentFont = true;
    bool fFontFromParent = false;
    TControlStyle fControlStyle = TControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
    TControlState fControlState;
    int fCurrentPPI = 96;
    // Anchor rules: the parent's client size and the distances when they were taken.
    struct AnchorRules {
        bool valid = false;
        int parentWidth = 0, parentHeight = 0;
        int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    } fAnchorRules;
    bool fAnchorMove = false;
    std::unique_ptr<TControlActionLink> fActionLink;
    TPopupMenu *fPopupMenu = nullptr;
};

// A control without a window: its parent paints it (WM_PAINT with the parent's DC, origin
// moved to its corner, clip narrowed to it) and routes its mouse messages.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(rtl::TComponent *owner = nullptr);
    ~TGraphicControl() override;
    TCanvas &Canvas();
    void Dispatch(TMessage &message) override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> fCanvas;
};

struct TScrollBarState {
    SCROLLINFO Info;
    bool Visible = false;
    bool Enabled = true;
    bool Tracking = false; // the thumb is being dragged: nTrackPos is the user's
};

// The designer of a form being designed: it sees the messages of the form's controls first
// (true: it took the message) and is told when the design changed.
class IDesigner {
public:
    virtual ~IDesigner() = default;
    virtual bool IsDesignMsg(TControl *sender, TMessage &message) = 0;
    virtual void Modified() = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(rtl::TComponent *owner = nullptr);
    ~TWinControl() override;
    bool IsWindowed() const override { return true; }

    // --- children
    int ControlCount() const { return int(fControls.size()); }
    TControl *Controls(int index) const { return fControls.at(index); }
    int IndexOfControl(const TControl *c) const { return int(fControls.indexOf(const_cast<TControl *>(c))); }
    bool ContainsControl(const TControl *c) const;
    // The visible, enabled child at `p` (client coordinates), topmost first; graphic
    // children only unless `allowWinControls`.
    TControl *ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = false) const;
    // Sends the message to every child until one answers non-zero.
    void Broadcast(TMessage &message);

    // --- window life cycle
    // The handle, made (with the parents' handles) on first use.
    HWND Handle();
    bool HandleAllocated() const;
    void HandleNeeded();
    void RecreateWnd();
    // Releases the handle (the widgets stay); posted messages to it are dropped.
    void DestroyHandle();
    // The window's style bits, as CreateParams gave them at the last CreateWnd.
    const TCreateParams &Params() const { return fParams; }
    // Sets or clears style bits of the live window (the scroll-bar functions use it).
    void SetStyleBits(DWORD bits, bool on) { fParams.Style = on ? fParams.Style | bits : fParams.Style & ~bits; }
    // Gives the live window other styles (SetWindowLong, SetWindowPos): the frame and a
    // top-level window's kind follow.
    void SetWindowStyles(DWORD style, DWORD exStyle);
    // The window-system side of the window (never null while the control lives).
    IWindow *PlatformWindow() const { return fWindow.get(); }
    // The handle when it exists, else 0 (never makes it).
    HWND HandleIfAllocated() const;

    // --- geometry
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void SetClientSize(int width, int height) override;
    // Where the client area lies in the window rectangle (window coordinates).
    TRect ClientInWindow() const { return fClientInWindow; }
    virtual void AlignControls(TControl *control, TRect &rect);
    virtual void AdjustClientRect(TRect &rect);
    void DisableAlign() { ++fAlignLevel; }
    void EnableAlign();
    bool AlignDisabled() const { return fAlignLevel > 0; }
    void Realign();
    TMargins &Padding() { return fPadding; }
    // Whether the parent's background shows through (csParentBackground); Qt composes it.
    bool ParentBackground() const { return ControlStyle().testFlag(csParentBackground); }
    void SetParentBackground(bool v);
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int v);
    // Recomputes the client rectangle through WM_NCCALCSIZE and moves the widgets.
    void UpdateFrame();

    // --- scroll bars (Windows' functions below reach these)
    TScrollBarState &ScrollBar(int bar) { return bar == SB_HORZ ? fHScroll : fVScroll; }

    // --- focus and keyboard
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return fTabStop; }
    void SetTabStop(bool v);
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // The windowed children in tab order, depth first, into `list`.
    void GetTabOrderList(QList<TWinControl *> &list) const;
    // The next (or previous) control after `current` that can take the focus.
    TWinControl *FindNextControl(TWinControl *current, bool goForward, bool checkTabStop, bool checkParent) const;
    void SelectNext(TWinControl *current, bool goForward, bool checkTabStop);
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

    // --- painting
    // Paints the control and its children into `dc` at (x, y), without a paint event.
    void PaintTo(HDC dc, int x, int y);
    void Invalidate() override;
    void InvalidateRect(const TRect &r) override;
    void Update() override;
    // Windows' update rectangle of the client area; empty when nothing is invalid. While a
    // paint event runs it holds what that paint repaints.
    TRect UpdateRect() const;

    void ChangeScale(int m, int d, bool isDpiChange) override;
    void WndProc(TMessage &message) override;
    void Dispatch(TMessage &message) override;
    void DefaultHandler(TMessage &message) override;
    void SetParent(TWinControl *parent) override;
    // Forms answer true; the keyboard and dialog keys go to the nearest one.
    virtual bool IsForm() const { return false; }
    // A form's designer while it is designed (null otherwise, and for other windows).
    virtual IDesigner *Designer() const { return nullptr; }
    virtual bool KeyPreviewOn() const { return false; }
    // For a form: makes `control` the focused one, sending CM_EXIT and CM_ENTER along the
    // way. Other windows pass it to their form.
    virtual bool SetFocusedControl(TWinControl *control);
    // For a form: CM_CANCELMODE to its active control while it is active.
    virtual void CancelActiveMode(TControl *sender) {}

    // For the back end: the window procedure reached through the handle.
    void MainWndProc(TMessage &message);
    // Records an invalid rectangle (client coordinates); the back end asks for a paint.
    void AddUpdateRect(const TRect &r);
    void ValidateAll() { fUpdateRect = {}; }
    // For the back end: a paint event repaints `area` (client coordinates) from now until
    // EndPaintArea; what was invalid is then valid.
    void BeginPaintArea(const TRect &area);
    void EndPaintArea();

protected:
    friend class TControl;
    virtual void CreateParams(TCreateParams &params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void CreateHandle();
    virtual void KeyDown(WORD &key, TShiftState shift) { if (OnKeyDown) OnKeyDown(this, key, shift); }
    virtual void KeyUp(WORD &key, TShiftState shift) { if (OnKeyUp) OnKeyUp(this, key, shift); }
    virtual void KeyPress(QChar &key) { if (OnKeyPress) OnKeyPress(this, key); }
    // KeyDown (kind WM_KEYDOWN), KeyUp (WM_KEYUP) or KeyPress (WM_CHAR), after the form's
    // preview; true when the key was consumed.
    bool DoKey(TMessage &m, UINT kind);
    virtual void DoEnter() { if (OnEnter) OnEnter(this); }
    virtual void DoExit() { if (OnExit) OnExit(this); }
    // Paints the window's own content; TCustomControl gives it to Paint.
    virtual void PaintWindow(HDC dc);
    void PaintHandler(HDC dc);
    void PaintControls(HDC dc, TControl *first);
    virtual void ControlsAligned() {}
    // The kind WM_SIZE reports (SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED).
    virtual WPARAM SizeKind() const { return SIZE_RESTORED; }
    bool CanAutoSize(int &newWidth, int &newHeight) override;
    void BoundsChanged() override;
    void VisibleChanging() override;

private:
    friend class TCustomForm;
    void InsertControl(TControl *c);
    void RemoveControl(TControl *c);
    void AlignControl(TControl *control);
    void NotifyControls(UINT msg);
    bool IsControlMouseMsg(TMessage &m);
    void UpdateShowing();
    void WMNCCalcSize(TMessage &m);
    void WMNCHitTest(TMessage &m);
    void WMPaint(TMessage &m);
    void WMEraseBkgnd(TMessage &m);
    void WMWindowPosChanged(TMessage &m);
    void ApplyTopLevelStyle();
    void WMSysCommand(TMessage &m);
    void CNKeyDown(TMessage &m);
    void CNChar(TMessage &m);

    QList<TControl *> fControls;
    QList<TWinControl *> fTabList;
    std::unique_ptr<TWindowTarget> fTarget;
    std::unique_ptr<IWindow> fWindow;
    TCreateParams fParams;
    TRect fClientInWindow;
    int fAlignLevel = 0;
    TMargins fPadding{0};
    int fBorderWidth = 0;
    bool fTabStop = false;
    TScrollBarState fHScroll, fVScroll;
    TRect fUpdateRect;
    TRect fPaintRect;
    bool fPainting = false;
};

// A window that draws its content on its Canvas in Paint.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(rtl::TComponent *owner = nullptr);
    ~TCustomControl() override;
    TCanvas &Canvas();

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TCanvas> fCanvas;
};

// --- Windows' functions over the layer

// The control of a handle, or null.
TWinControl *FindControl(HWND window);
// Like the window system's SetCapture: mouse input goes to `control` until released.
void SetCaptureControl(TControl *control);
TControl *GetCaptureControl();
HWND GetCapture();
// Releasing the capture (or taking it to another window) sends WM_CAPTURECHANGED to the
// window that had it.
bool ReleaseCapture();

// The window with the keyboard focus, the layer's one record of it (0: none of ours).
HWND GetFocus();
// Moves the keyboard focus as the window system does: WM_KILLFOCUS to the window that had
// it (WParam: the new one), then WM_SETFOCUS to the new one (WParam: the former); 0 takes
// the focus from every window. Returns the former focus window, 0 for an unknown handle.
HWND SetFocus(HWND window);
// WM_CANCELMODE to every visible popup window but the one holding `except`: the input went
// elsewhere.
void SendCancelModeToPopups(const TControl *except);

bool InvalidateRect(HWND window, const TRect *rect, bool erase);
enum : UINT { SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4 };
// Moves the client pixels by (dx, dy) and invalidates only what was uncovered (returned in
// update when given); with SW_SCROLLCHILDREN the children in the area move too (the model
// sees their moves), without it they stay where they are.
int ScrollWindowEx(HWND window, int dx, int dy, const TRect *scroll, const TRect *clip, UINT flags,
                   TRect *update = nullptr);
enum : UINT { RDW_INVALIDATE = 0x1, RDW_ERASE = 0x4, RDW_FRAME = 0x400, RDW_UPDATENOW = 0x100, RDW_ALLCHILDREN = 0x80 };
bool RedrawWindow(HWND window, const TRect *rect, UINT flags);
// The update rectangle of the window's client area; false when nothing is invalid.
bool GetUpdateRect(HWND window, TRect *rect, bool erase);
bool UpdateWindow(HWND window);
int SetScrollInfo(HWND window, int bar, const SCROLLINFO &info, bool redraw);
bool GetScrollInfo(HWND window, int bar, SCROLLINFO &info);
bool ShowScrollBar(HWND window, int bar, bool show);
bool EnableScrollBar(HWND window, int bar, bool enable);
// Grows a client rectangle into the window rectangle that the styles give at `dpi`.
bool AdjustWindowRectEx(TRect &rect, DWORD style, bool menu, DWORD exStyle, int dpi = 96);
DWORD GetWindowLong(HWND window, int index);
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20 };
bool IsWindowVisible(HWND window);
DWORD SetWindowLong(HWND window, int index, DWORD value);
// SW_ commands: shows (with or without activation), hides, minimises, maximises or
// restores the window; the answer is whether it was visible before.
bool ShowWindow(HWND window, int command);
// Places and sizes the window, puts it in the z-order (HWND_TOP, HWND_BOTTOM, and for
// top-level windows HWND_TOPMOST and HWND_NOTOPMOST), shows or hides it, all by SWP_ flags.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Layered (WS_EX_LAYERED) windows: a constant alpha over the window's painting, or the
// window's whole content from a 32-bit premultiplied DC with its own alpha (per pixel),
// times the blend's constant alpha. False for a window that is not layered.
struct BLENDFUNCTION;
bool SetLayeredWindowAttributes(HWND window, DWORD colorKey, std::uint8_t alpha, DWORD flags);
enum : DWORD { ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4 };
bool UpdateLayeredWindow(HWND window, const TPoint *position, const TSize *size, HDC source,
                         const TPoint *sourcePos, const BLENDFUNCTION *blend, DWORD flags);
bool IsWindowEnabled(HWND window);
bool EnableWindow(HWND window, bool enable);

// The modifier and button state that the layer saw last.
TShiftState GetShiftState();
TShiftState KeysToShiftState(WPARAM keys);
TShiftState KeyDataToShiftState(LPARAM keyData);
// The mouse position (screen) that the layer saw last.
TPoint GetCursorPos();

// The windowed control under `p` (screen), descending into children; null outside.
TWinControl *FindVCLWindow(TPoint p);
// The control (graphic ones included) under `p` (screen).
TControl *FindDragTarget(TPoint p, bool allowDisabled);

// The form (or top-level window) that holds `control`, or null.
TWinControl *GetParentFormWindow(const TControl *control);

// DCs of a window: the client area, or the whole window rectangle.
std::unique_ptr<TDC> GetDC(HWND window);
std::unique_ptr<TDC> GetWindowDC(HWND window);

// A character code that `caption`'s "&" accelerator names (a doubled "&&" is a plain one).
bool IsAccel(QChar key, const QString &caption);

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TAnchors)
Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TShiftState)
Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TControlStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TControlState)
Q_DECLARE_METATYPE(vcl::TCursor)
