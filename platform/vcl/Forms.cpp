/*
 * Implements top-level forms, the screen object that tracks them, and pop-up hints, on top of Qt
 * screens and Windows-style messages. Showing, closing, activating and resizing a form end up in
 * TCustomForm::Dispatch or SetActive, which share two pointers held by the screen: the active form
 * and the form that last held the focus. They differ in purpose, because a form can lose input to
 * another program and later return without being activated anew. Hints run on one timer in the
 * hint manager, fed by mouse messages. A hook run when a control is destroyed clears the pointers
 * that the screen and the hint manager hold to it.
 */
#include "platform/vcl/Forms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/TextMetrics.h"
#include "platform/vcl/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace vcl {

// Declared ahead because the hook inside the unnamed namespace calls it before its definition.
void OnScreenControlDestroyed(TControl *control);

namespace {

const QString kCannotShowModal = QStringLiteral("Impossible de rendre modale une fenêtre visible");
const QString kCannotFocus = QStringLiteral("Impossible de focaliser une fenêtre désactivée ou invisible");

// Default DPI source, used by TScreen::DpiProvider while no other provider is set.
class QtDpiProvider final : public IDpiProvider {
public:
    int MonitorDpi(int index) const override
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // An index without a screen, such as 0 when the list is empty, falls back to 96 instead of
        // reading outside the list.
        if (index < 0 || index >= screens.size())
            return 96;
        // Qt reports a fraction: 119.6 becomes 120, where a plain cast would give 119.
        return int(std::lround(screens[index]->logicalDotsPerInch()));
    }
};

QtDpiProvider gQtDpi;

void OnControlDestroyed(TControl *control);
void OnHintMouse(TControl *control, TMessage &m) { HintManager().MouseMessage(control, m); }
void OnCancelHint()
{
    // Runs the cancellation only when a hint is showing or a control is waiting for one.
    if (HintManager().HintActive() || HintManager().HintControl())
        HintManager().CancelHint();
}

// Fonts made in code take the primary screen's DPI, read on the main thread once the
// window system is up.
int ScreenFontDpi()
{
    // The cast fails on a null or non-GUI application, and the || then stops before app->thread()
    // is read. The result 0 means that no screen DPI can be given at this point.
    auto *app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication *>(app) || QThread::currentThread() != app->thread())
        return 0;
    return Screen().PixelsPerInch();
}

// The hooks are installed as soon as the forms layer is linked in.
const bool gHooksInstalled = [] {
    // This runs during static initialisation, so it hands over function addresses and touches
    // neither the screen nor the hint manager; both are built on their first use.
    SetDefaultFontDpiSource(&ScreenFontDpi);
    SetDestroyedHook(&OnControlDestroyed);
    SetHintHooks(&OnHintMouse, &OnCancelHint);
    return true;
}();

void OnControlDestroyed(TControl *control)
{
    OnScreenControlDestroyed(control);
}

// Splits the spare room evenly: 320 x 240 in a 1920 x 1080 area at 0,0 lands at 800,420. A window
// larger than the area gets a negative offset and sticks out on both sides, as 300 in 100 starts
// at -100.
TRect CenteredIn(const TRect &outer, int width, int height)
{
    const int left = outer.Left + (outer.Width() - width) / 2;
    const int top = outer.Top + (outer.Height() - height) / 2;
    return Bounds(left, top, width, height);
}

} // namespace

// Both calls compare the pointer with stored ones, and the screen also asks the control for its
// parent, so the hook has to run while the control can still answer that.
void OnScreenControlDestroyed(TControl *control)
{
    Screen().Forget(control);
    HintManager().Forget(control);
}

// Gives null when the control has no enclosing window or when that window is not a form; the
// IsForm test is what makes the static_cast valid.
TCustomForm *GetParentForm(const TControl *control)
{
    TWinControl *w = GetParentFormWindow(control);
    return w && w->IsForm() ? static_cast<TCustomForm *>(w) : nullptr;
}

// --- TCustomForm ----------------------------------------------------------------------------

TCustomForm::TCustomForm(rtl::TComponent *owner) : TWinControl(owner)
{
    (void)gHooksInstalled;
    SetControlStyle(TControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks));
    SetParentFont(false);
    SetColor(clBtnFace);
    SetVisible(false);
    // Registration puts the form in the list that ShowModal, hiding and ResetForms walk; the
    // destructor takes it out again.
    Screen().AddForm(this);
    // The frame is settled before the client size, as in SetBorderStyle and ScaleBounds.
    UpdateFrame();
    SetClientSize(320, 240);
}

namespace {

// Marks the component as going, then runs its OnDestroy; nothing escapes a destructor.
template <class C> void DestroyingWithEvent(C *component)
{
    component->Destroying();
    if (!component->OnDestroy)
        return;
    try {
        // Runs while the form is still listed by the screen, since the destructor calls RemoveForm
        // only afterwards.
        component->OnDestroy(component);
    } catch (...) {
        // Destructors are noexcept by default, so an exception passing this point would end the
        // program through std::terminate.
        rtl::HandleCurrentException();
    }
}

} // namespace

// Works from the outside in: the user's event first, then the references held by the screen, the
// application and the mouse capture, so that none of them keeps pointing at the dead form.
TCustomForm::~TCustomForm()
{
    DestroyingWithEvent(this);
    if (fActive)
        fActive = false;
    Screen().RemoveForm(this);
    // MainForm() casts and returns this pointer, so it has to be cleared here. The application is
    // asked for only if it exists.
    if (rtl::ApplicationExists() && rtl::Application().MainForm() == this)
        rtl::Application().SetMainForm(nullptr);
    if (GetCaptureControl() && ContainsControl(GetCaptureControl()))
        SetCaptureControl(nullptr);
}

TDataModule::~TDataModule() { DestroyingWithEvent(this); }

// Keeps the client area and lets the outer size change: the client size is read under the old
// frame and set again once the new one is in place. An existing window is rebuilt, because its
// style bits come from CreateParams.
void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == fBorderStyle)
        return;
    const int cw = ClientWidth(), ch = ClientHeight();
    fBorderStyle = style;
    if (HandleAllocated())
        RecreateWnd();
    else
        UpdateFrame();
    SetClientSize(cw, ch);
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == fBorderIcons)
        return;
    fBorderIcons = icons;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (style == fFormStyle)
        return;
    fFormStyle = style;
    if (HandleAllocated())
        RecreateWnd();
}

// Translates the form's properties into window styles, replacing the style the base class chose.
// Setters for properties read here call RecreateWnd when a window exists, as this runs only when
// one is made.
void TCustomForm::CreateParams(TCreateParams &params)
{
    TWinControl::CreateParams(params);
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.ExStyle = 0;
    switch (fBorderStyle) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        params.Style |= WS_CAPTION | WS_BORDER;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // A form without border gets no title-bar buttons, whatever fBorderIcons says. Dialogs and
    // both tool-window styles can have the system menu but not minimise or maximise. A bsSizeable
    // form with the three icons ends up with WS_SYSMENU, WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
    if (fBorderStyle != bsNone) {
        if (fBorderIcons & biSystemMenu)
            params.Style |= WS_SYSMENU;
        if (fBorderStyle != bsDialog && fBorderStyle != bsToolWindow && fBorderStyle != bsSizeToolWin) {
            if (fBorderIcons & biMinimize)
                params.Style |= WS_MINIMIZEBOX;
            if (fBorderIcons & biMaximize)
                params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (fFormStyle == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    // The popup parent counts only in pmExplicit mode, and a form is kept from becoming its own
    // parent.
    if (fPopupMode == pmExplicit && fPopupParent && fPopupParent != this)
        params.WndParent = fPopupParent->Handle();
}

void TCustomForm::SetPopupMode(TPopupMode mode)
{
    if (mode == fPopupMode)
        return;
    fPopupMode = mode;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomForm::SetPopupParent(TCustomForm *form)
{
    if (form == fPopupParent)
        return;
    // The free notification follows the pointer: withdrawn from the old parent, requested from the
    // new one, so that Notification hears when the current parent goes away.
    if (fPopupParent)
        fPopupParent->RemoveFreeNotification(this);
    fPopupParent = form;
    if (form)
        form->FreeNotification(this);
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomForm::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Without this, the next CreateParams would ask a destroyed form for its handle.
    if (operation == rtl::opRemove && component == fPopupParent)
        fPopupParent = nullptr;
}

void TCustomForm::CreateWnd()
{
    TWinControl::CreateWnd();
    CheckMonitorDpi();
}

void TCustomForm::BoundsChanged()
{
    TWinControl::BoundsChanged();
    CheckMonitorDpi();
}

// Called after the window is created and after bounds changes, and acts only when the form is on
// another monitor than last time. Moving from a 96 DPI screen to a 144 DPI one sends WM_DPICHANGED
// with 144 in both words, which Dispatch passes to ScaleForPPI if the form is scaled.
void TCustomForm::CheckMonitorDpi()
{
    if (!HandleAllocated())
        return;
    const int index = PlatformWindow()->ScreenIndex();
    if (index < 0 || index == fMonitorIndex)
        return;
    // Stored before the message goes out: scaling changes the bounds, and a nested call then finds
    // the same index and returns instead of scaling again.
    fMonitorIndex = index;
    const int dpi = Screen().DpiProvider().MonitorDpi(index);
    if (dpi != CurrentPPI()) {
        TRect suggested = BoundsRect();
        Perform(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));
    }
}

void TCustomForm::ScaleForPPI(int ppi)
{
    if (ppi <= 0 || ppi == CurrentPPI())
        return;
    // New over old: going from 96 to 144 passes 144 and 96, a factor of 1.5.
    ChangeScale(ppi, CurrentPPI(), true);
}

void TCustomForm::ScaleBounds(int m, int d)
{
    // A form keeps its place; its client area scales, the frame follows the new DPI.
    const int cw = MulDiv(ClientWidth(), m, d);
    const int ch = MulDiv(ClientHeight(), m, d);
    UpdateFrame();
    SetClientSize(cw, ch);
}

// The reverse of the mapping that Dispatch applies to WM_SIZE; the two have to agree.
WPARAM TCustomForm::SizeKind() const
{
    return fWindowState == wsMaximized ? SIZE_MAXIMIZED : fWindowState == wsMinimized ? SIZE_MINIMIZED : SIZE_RESTORED;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    if (state == fWindowState)
        return;
    const TWindowState former = fWindowState;
    // Bounds are saved only on leaving the normal state. Normal, maximised, minimised, normal
    // therefore returns to the first bounds and not to the maximised ones.
    if (former == wsNormal)
        fRestoreBounds = BoundsRect();
    // Set before the window is told, so that a WM_SIZE reporting this same state finds nothing to
    // change and leaves fRestoreBounds alone.
    fWindowState = state;
    PlatformWindow()->SetShowState(state == wsMinimized   ? TShowState::Minimized
                                   : state == wsMaximized ? TShowState::Maximized
                                                          : TShowState::Normal);
    if (state == wsMaximized) {
        TMonitor *m = Monitor();
        SetBoundsRect(m ? m->WorkareaRect() : Screen().WorkAreaRect());
    } else if (state == wsNormal) {
        SetBoundsRect(fRestoreBounds);
    }
}

TMonitor *TCustomForm::Monitor() const
{
    return Screen().MonitorFromRect(BoundsRect());
}

// Chooses the control that has the focus whenever this form is active; null means the form itself.
// On an inactive form the choice is only stored, and SetActive applies it later.
void TCustomForm::SetActiveControl(TWinControl *control)
{
    if (control == fActiveControl)
        return;
    // Refuses the form itself, a control of another form and, once loading is over, one that
    // cannot take the focus. The test comes before the assignment, so a refused control leaves the
    // former choice intact. Loaded makes up for the check skipped while loading.
    if (control && (control == this || GetParentForm(control) != this ||
                    (!HasState(rtl::csLoading) && !control->CanFocus())))
        throw rtl::EInvalidOperation(kCannotFocus);
    fActiveControl = control;
    if (!HasState(rtl::csLoading) && fActive)
        SetFocusedControl(control ? control : this);
}

// On an active form SetActiveControl has already moved the focus. Otherwise SetFocus activates the
// form, which then focuses the stored control; it throws if the form is hidden or disabled, with
// the choice already stored.
void TCustomForm::FocusControl(TWinControl *control)
{
    const bool wasActive = fActive;
    SetActiveControl(control);
    if (!wasActive)
        SetFocus();
}

void TCustomForm::SetFocus()
{
    if (!Visible() || !Enabled())
        throw rtl::EInvalidOperation(kCannotFocus);
    SetActive(true);
}

void TCustomForm::DefocusControl(TWinControl *control, bool)
{
    // Covers the control and what it contains: if the active control is inside, the focus falls
    // back to the form and fActiveControl becomes null.
    if (control && control->ContainsControl(fActiveControl))
        SetFocusedControl(this);
}

// Moves the focus inside this form, sending CM_EXIT up the old branch and CM_ENTER down the new
// one. From Edit1 in Panel1 to Edit2 in Panel2, the exits go to Edit1 and Panel1, the enters to
// Panel2 and Edit2, while the form that holds both gets neither. Returns false for a control of
// another form, or when a handler moved the focus on.
bool TCustomForm::SetFocusedControl(TWinControl *control)
{
    if (!control)
        control = this;
    if (GetParentForm(control) != this)
        return false;
    fActiveControl = control == this ? nullptr : control;
    if (!fActive) {
        // Applied when the form becomes active.
        if (Visible() && Enabled())
            SetActive(true);
        return true;
    }
    // Numbers this move. A handler that starts another one raises fFocusCount, and the comparison
    // after each message makes this older move give up instead of overriding it.
    const int count = ++fFocusCount;
    Screen().fFocusedForm = this;
    if (control->ControlState().testFlag(csFocusing))
        return true;
    control->SetControlState(control->ControlState() | csFocusing);
    // Clears csFocusing on each way out, including the early returns and an exception from a
    // handler.
    struct Clear {
        TWinControl *c;
        ~Clear() { c->SetControlState(c->ControlState() & ~TControlState(csFocusing)); }
    } clear{control};
    if (!fFocusedControl)
        fFocusedControl = this;
    if (fFocusedControl != control) {
        while (fFocusedControl && !fFocusedControl->ContainsControl(control)) {
            TWinControl *leaving = fFocusedControl;
            // Stepped to the parent before CM_EXIT is sent, so a handler that moves the focus
            // starts from a control that has not been left yet.
            fFocusedControl = fFocusedControl->Parent();
            leaving->Perform(CM_EXIT);
            if (count != fFocusCount)
                return false; // the handler moved the focus elsewhere
        }
        while (fFocusedControl != control) {
            // Climbs from the target to the child directly below the current position, so that
            // containers are entered from the outermost inwards.
            TWinControl *next = control;
            while (next->Parent() != fFocusedControl)
                next = next->Parent();
            fFocusedControl = next;
            next->Perform(CM_ENTER);
            if (count != fFocusCount)
                return false;
        }
    }
    Perform(CM_FOCUSCHANGED, 0, LPARAM(control));
    if (control->HandleAllocated())
        vcl::SetFocus(control->Handle());
    return true;
}

void TCustomForm::CancelActiveMode(TControl *sender)
{
    if (fActive && fActiveControl)
        fActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(sender));
}

void TCustomForm::CancelModes()
{
    // What the form had going ends: the focused window's and the capturing window's modes,
    // the capture itself, the popups.
    if (TWinControl *focused = FindControl(GetFocus()); focused && GetParentForm(focused) == this)
        focused->Perform(WM_CANCELMODE);
    if (TControl *capture = GetCaptureControl(); capture && GetParentForm(capture) == this) {
        if (TWinControl *w = capture->WindowedSelf())
            w->Perform(WM_CANCELMODE);
        // Asked again because the WM_CANCELMODE handler may have released the capture or given it
        // to another control.
        if (GetCaptureControl() == capture)
            ReleaseCapture();
    }
    SendCancelModeToPopups(nullptr);
}

// Ends the form's input but leaves the screen's active and focused form pointers as they are. That
// is how SetActive later tells a return to the same form from a real change of form.
void TCustomForm::LoseInput(bool keepFocus)
{
    fActive = false;
    CancelModes();
    if (!keepFocus)
        if (TWinControl *focused = FindControl(GetFocus()); focused && GetParentForm(focused) == this)
            vcl::SetFocus(0);
}

// Order matters: the former form leaves first, then this one is recorded as active, then the
// handlers run, and the focus is placed last.
void TCustomForm::SetActive(bool active)
{
    TScreen &screen = Screen();
    if (active) {
        TCustomForm *former = screen.fActiveForm;
        // A form that lost input to another program is still the screen's active form but has
        // fActive cleared, so it passes this test and is activated again.
        if (former == this && fActive)
            return;
        if (former && former != this)
            former->LeaveActivation(this);
        fActive = true;
        screen.fActiveForm = this;
        // OnActivate when the focus comes from another form, not when the application
        // itself comes back to this one.
        const bool newlyFocused = screen.fFocusedForm != this;
        screen.fFocusedForm = this;
        if (HandleAllocated())
            PlatformWindow()->Activate();
        if (newlyFocused) {
            Perform(CM_ACTIVATE);
            Activate();
            if (!fActive || screen.fActiveForm != this)
                return; // a handler moved the activation on
        }
        // The remembered control is preferred; if it is missing or cannot take the focus, the
        // first suitable one is looked for, and failing that the form itself gets it.
        TWinControl *target = fActiveControl;
        if (!target || !target->CanFocus())
            target = FindNextControl(nullptr, true, true, false);
        SetFocusedControl(target ? target : this);
    } else {
        LeaveActivation(nullptr);
    }
}

void TCustomForm::LeaveActivation(TCustomForm *successor)
{
    TScreen &screen = Screen();
    // Both must be tested: after LoseInput the form is no longer active itself but is still the
    // screen's active form, and it still owes its deactivation.
    if (!fActive && screen.fActiveForm != this)
        return;
    // The successor moves the focus itself: Windows tells both windows who the other is.
    LoseInput(successor != nullptr);
    if (screen.fActiveForm == this)
        screen.fActiveForm = nullptr;
    if (screen.fFocusedForm == this)
        screen.fFocusedForm = nullptr;
    Perform(CM_DEACTIVATE);
    Deactivate();
}

// Runs from Dispatch before DoShow, so a position chosen by a show handler is not overwritten.
// Other values of fPosition leave the bounds alone.
void TCustomForm::PlaceOnShow()
{
    TRect outer;
    const TScreen &screen = Screen();
    auto monitorRect = [&] {
        TCustomForm *active = screen.ActiveForm();
        // Follows the monitor of the active form, if that is another form, and otherwise takes the
        // primary one.
        TMonitor *m = active && active != this ? active->Monitor() : screen.PrimaryMonitor();
        return m ? m->BoundsRect() : screen.DesktopRect();
    };
    switch (fPosition) {
    case poScreenCenter: outer = monitorRect(); break;
    case poDesktopCenter: outer = screen.DesktopRect(); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // An owner that is missing or not a form gives null, and the main form stands in. A
        // reference that is hidden or is this form itself is replaced by the monitor.
        TCustomForm *ref = fPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm *>(Owner()) : nullptr;
        if (!ref)
            ref = MainForm();
        outer = ref && ref != this && ref->Visible() ? ref->BoundsRect() : monitorRect();
        break;
    }
    default: return;
    }
    const TRect r = CenteredIn(outer, Width(), Height());
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomForm::Show()
{
    SetVisible(true);
    SetActive(true);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

// Asks CloseQuery, lets DoClose choose an action, then carries it out. For the main form, an
// action other than caNone ends the application.
void TCustomForm::Close()
{
    if (fFormState & fsModal) {
        // A modal form only records the answer here; the loop in ShowModal sees it and calls
        // CloseModal, which asks the close query.
        fModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (MainForm() == this) {
        rtl::Application().Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: fWindowState = wsMinimized; break;
    case caFree: Release(); break;
    default: break;
    }
}

// Called by the ShowModal loop once a result is set. A refusal, by the query or by caNone, puts
// the result back to mrNone and so keeps the loop running. Hiding is left to ShowModal's restore
// step.
void TCustomForm::CloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone: fModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
    }
}

// Runs a nested message loop until fModalResult is set and CloseModal accepts it. The form must
// start out hidden and enabled, not already modal and not an MDI child.
TModalResult TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || (fFormState & fsModal) || fFormStyle == fsMDIChild)
        throw rtl::EInvalidOperation(kCannotShowModal);
    // What the capturing window had going ends before the modal form takes the input.
    if (TWinControl *capture = FindControl(GetCapture()))
        capture->Perform(WM_CANCELMODE);
    ReleaseCapture();
    HintManager().CancelHint();
    fFormState |= fsModal;
    TCustomForm *before = Screen().ActiveForm();
    QList<TCustomForm *> disabled;
    for (TCustomForm *f : Screen().fForms)
        if (f != this && f->Visible() && f->Enabled()) {
            f->SetEnabled(false);
            // Only forms disabled here are listed, so one that was disabled beforehand stays so
            // afterwards.
            disabled.append(f);
        }
    auto restore = [&] {
        // Handlers may have destroyed forms during the loop, so a pointer is used only if the
        // screen still lists it. The others are enabled before this form hides, because hiding
        // passes the activation to a visible, enabled form.
        for (TCustomForm *f : disabled)
            if (Screen().fForms.contains(f))
                f->SetEnabled(true);
        if (Screen().fForms.contains(this)) {
            fFormState &= ~TFormState(fsModal);
            Hide();
        }
        if (before && Screen().fForms.contains(before) && before->Visible() && before->Enabled())
            before->SetActive(true);
    };
    // Reset before Show: a result set by a show handler is then kept, and the loop acts on it
    // without waiting for a message.
    fModalResult = mrNone;
    TModalResult result = mrNone;
    try {
        Show();
        rtl::TApplication &app = rtl::Application();
        for (;;) {
            if (fModalResult == mrNone && !app.Terminated()) {
                app.HandleMessage();
                if (!Screen().fForms.contains(this))
                    return mrCancel; // freed by a handler: nothing of it is touched
            }
            // Termination ends the loop with mrCancel and skips CloseModal, so no close query can
            // hold it up.
            if (app.Terminated())
                fModalResult = mrCancel;
            else if (fModalResult != mrNone)
                CloseModal();
            if (fModalResult != mrNone)
                break;
        }
        result = fModalResult;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// Posts the deletion instead of doing it, so that the form can be released from inside one of its
// own handlers; Dispatch deletes it when the message arrives.
void TCustomForm::Release()
{
    rtl::PostMessage(Handle(), CM_RELEASE);
}

// Tab moves through the form and Shift+Tab goes back; arrows move among the controls of the active
// control's parent, Right and Down going forward. Combinations with Alt, and Ctrl+Tab, go on to
// the base class.
void TCustomForm::CMDialogKey(TMessage &m)
{
    const TShiftState shift = KeyDataToShiftState(m.LParam) | GetShiftState();
    if (!(shift & ssAlt)) {
        switch (m.WParam) {
        case VK_TAB:
            if (!(shift & ssCtrl)) {
                SelectNext(fActiveControl, !(shift & ssShift), true);
                m.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (fActiveControl && fActiveControl->Parent()) {
                fActiveControl->Parent()->SelectNext(fActiveControl, m.WParam == VK_RIGHT || m.WParam == VK_DOWN,
                                                     false);
                m.Result = 1;
            }
            return;
        }
    }
    TWinControl::Dispatch(m);
}

void TCustomForm::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case CM_RELEASE:
        // The object is gone after this line, so the method has to return without touching a
        // member.
        delete this;
        return;
    case CM_DIALOGKEY:
        CMDialogKey(m);
        return;
    case CM_VISIBLECHANGED:
        if (Visible()) {
            fFormState |= fsShowing;
            try {
                // Placement and the show handler come before the base class handles the change. If
                // either throws, fsShowing is still cleared and the base class is not reached.
                PlaceOnShow();
                DoShow();
            } catch (...) {
                fFormState &= ~TFormState(fsShowing);
                throw;
            }
            fFormState &= ~TFormState(fsShowing);
            TWinControl::Dispatch(m);
        } else {
            DoHide();
            TWinControl::Dispatch(m);
            // Also true for a form that lost input to another program but is still the screen's
            // active form.
            if (fActive || Screen().fActiveForm == this) {
                SetActive(false);
                // The topmost other visible form takes over.
                for (qsizetype i = Screen().fForms.size() - 1; i >= 0; --i) {
                    TCustomForm *f = Screen().fForms[i];
                    if (f != this && f->Visible() && f->Enabled()) {
                        f->SetActive(true);
                        break;
                    }
                }
            }
        }
        return;
    case WM_ACTIVATE:
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (Visible() && Enabled())
                SetActive(true);
        } else if (fActive) {
            // LParam: the window that takes the activation. Another form takes the focus
            // over itself; anything else (another program, a system dialog, a popup) leaves
            // the form inactive without focus, and still the screen's active form.
            TWinControl *next = FindControl(HWND(m.LParam));
            if (!(next && next != this && next->IsForm() && next->Visible()))
                LoseInput(false);
        }
        return;
    case WM_SIZE: {
        // The window system's own minimise, maximise and restore.
        const TWindowState state = m.WParam == SIZE_MINIMIZED   ? wsMinimized
                                   : m.WParam == SIZE_MAXIMIZED ? wsMaximized
                                                                : wsNormal;
        if (state != fWindowState) {
            if (fWindowState == wsNormal)
                fRestoreBounds = BoundsRect();
            fWindowState = state;
        }
        TWinControl::Dispatch(m);
        return;
    }
    case WM_DPICHANGED:
        // A form that is not scaled ignores the change, and CheckMonitorDpi does not ask again
        // until the form reaches another monitor.
        if (fScaled)
            ScaleForPPI(LOWORD(m.WParam));
        return;
    default:
        TWinControl::Dispatch(m);
    }
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    // Drops a control accepted during loading that turns out unable to take the focus.
    if (fActiveControl && !fActiveControl->CanFocus() && Visible())
        fActiveControl = nullptr;
}

// --- TScreen ----------------------------------------------------------------------------------

TScreen &Screen()
{
    static TScreen screen;
    return screen;
}

void TScreen::RemoveForm(TCustomForm *form)
{
    fForms.removeOne(form);
    if (fActiveForm == form)
        fActiveForm = nullptr;
    if (fFocusedForm == form)
        fFocusedForm = nullptr;
}

// Gives the focused form itself when it has no active control, and null when no form has the
// focus.
TWinControl *TScreen::ActiveControl() const
{
    if (!fFocusedForm)
        return nullptr;
    return fFocusedForm->ActiveControl() ? fFocusedForm->ActiveControl() : fFocusedForm;
}

// Removes a dying control from the screen and the forms. The focus position moves to its parent,
// so that the next walk in SetFocusedControl starts from there; if there is no parent, that method
// starts from the form.
void TScreen::Forget(TControl *control)
{
    if (fActiveForm == control)
        fActiveForm = nullptr;
    for (TCustomForm *f : fForms) {
        if (f->fActiveControl == control)
            f->fActiveControl = nullptr;
        if (f->fFocusedControl == control)
            f->fFocusedControl = control->Parent();
    }
}

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == fCursor)
        return;
    fCursor = cursor;
    WindowSystem().SetOverrideCursor(cursor);
}

int TScreen::MonitorCount() const
{
    return int(QGuiApplication::screens().size());
}

// Rebuilds the list from Qt on each call, so screens plugged in or removed are seen. The pointer
// returned refers into that list and is good only until the next call that rebuilds it: copy what
// you need.
TMonitor *TScreen::Monitors(int index) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    fMonitors.clear();
    for (int i = 0; i < screens.size(); ++i) {
        TMonitor m;
        m.fIndex = i;
        m.fBounds = TRect::fromQRect(screens[i]->geometry());
        m.fWorkarea = TRect::fromQRect(screens[i]->availableGeometry());
        fMonitors.append(m);
    }
    return index >= 0 && index < fMonitors.size() ? &fMonitors[index] : nullptr;
}

TMonitor *TScreen::MonitorFromPoint(TPoint p) const
{
    // Refreshes the list scanned below and supplies the answer for a point outside the monitors.
    // It is null when there are no screens.
    TMonitor *first = Monitors(0);
    for (TMonitor &m : fMonitors)
        if (m.BoundsRect().Contains(p))
            return &m;
    return first;
}

// The centre decides: a form 320 wide at left 1800 has its centre at 1960, so it belongs to a
// second screen that begins at 1920.
TMonitor *TScreen::MonitorFromRect(const TRect &r) const
{
    return MonitorFromPoint({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
}

TRect TScreen::WorkAreaRect() const
{
    TMonitor *m = PrimaryMonitor();
    return m ? m->WorkareaRect() : TRect{};
}

TRect TScreen::DesktopRect() const
{
    Monitors(0);
    TRect r;
    bool any = false;
    for (const TMonitor &m : fMonitors) {
        // The first monitor starts the union, so the empty initial rectangle does not enter it.
        // Two 1920-wide screens side by side give 0 to 3840.
        r = any ? r.United(m.BoundsRect()) : m.BoundsRect();
        any = true;
    }
    return r;
}

int TScreen::Width() const
{
    TMonitor *m = PrimaryMonitor();
    return m ? m->Width() : 0;
}

int TScreen::Height() const
{
    TMonitor *m = PrimaryMonitor();
    return m ? m->Height() : 0;
}

int TScreen::PixelsPerInch() const
{
    return DpiProvider().MonitorDpi(0);
}

// The provider is borrowed, not owned: it has to outlive its use here. The former one is returned
// so that the caller can put it back, and null restores the Qt source.
IDpiProvider *TScreen::SetDpiProvider(IDpiProvider *provider)
{
    IDpiProvider *former = fProvider;
    // Stored first, as PixelsPerInch on the next line already reads through the new provider.
    fProvider = provider;
    SetDefaultFontPixelsPerInch(provider ? PixelsPerInch() : 0);
    return former;
}

TFont &TScreen::HintFont() const
{
    if (!fHintFont) {
        fHintFont = std::make_unique<TFont>();
        fHintFont->SetColor(clInfoText);
    }
    return *fHintFont;
}

IDpiProvider &TScreen::DpiProvider() const
{
    return fProvider ? *fProvider : static_cast<IDpiProvider &>(gQtDpi);
}

int TMonitor::PixelsPerInch() const
{
    return Screen().DpiProvider().MonitorDpi(fIndex);
}

// --- hints ------------------------------------------------------------------------------------

THintWindow::THintWindow(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetColor(clInfoBk);
    SetVisible(false);
    Font().Assign(Screen().HintFont());
}

void THintWindow::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    // A top-level window's frame is not drawn by Qt: Paint draws the border itself.
    params.Style = WS_POPUP;
    // WS_EX_NOACTIVATE keeps a hint from taking the activation away from the form under the mouse.
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

TRect THintWindow::CalcHintRect(int maxWidth, const QString &hint, void *)
{
    // A width of zero or less means no practical limit. The height starts at 0 because DT_CALCRECT
    // works it out.
    TRect r = Rect(0, 0, maxWidth > 0 ? maxWidth : 10000, 0);
    TMemoryDC dc;
    dc.State().Font.Assign(Font());
    DrawTextW(&dc, hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Text margins, and the one-pixel border on both sides.
    r.Right += 6 + 2;
    r.Bottom += 2 + 2;
    return r;
}

void THintWindow::ActivateHint(const TRect &rect, const QString &hint)
{
    SetCaption(hint);
    const int w = rect.Width(), h = rect.Height();
    int x = rect.Left, y = rect.Top;
    if (const TMonitor *m = Screen().MonitorFromPoint(rect.TopLeft())) {
        // Right and bottom first, so that a hint larger than the area keeps its top-left.
        const TRect area = m->WorkareaRect();
        // With a right edge at 1920, a hint 200 wide asked for at 1850 moves to 1720. One 2500
        // wide would go to -580 and is brought back to the left edge.
        x = std::max(std::min(x, area.Right - w), area.Left);
        y = std::max(std::min(y, area.Bottom - h), area.Top);
    }
    SetBounds(x, y, w, h);
    SetVisible(true);
    Invalidate();
}

void THintWindow::Paint()
{
    TCanvas &c = Canvas();
    c.Brush().SetColor(Color());
    c.FillRect(ClientRect());
    c.Brush().SetColor(clWindowFrame);
    c.FrameRect(ClientRect());
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    TRect r = ClientRect();
    r.Inflate(-2, -1);
    // The wrapping flags match those in CalcHintRect; if they differed, the text could break
    // differently from the size measured for it.
    c.TextRect(r, Caption(), DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

THintManager &HintManager()
{
    static THintManager manager;
    return manager;
}

void THintManager::SetShowHint(bool v)
{
    fShowHint = v;
    if (!v)
        CancelHint();
}

namespace {

// Climbs to the nearest control with ShowHint set, so a child without it uses its parent's hint.
// Null means that no control on the way up wants one.
TControl *HintControlOf(TControl *c)
{
    while (c && !c->ShowHint())
        c = c->Parent();
    return c;
}

// Keeps the part before the bar: "Open|Opens a file" gives "Open". A hint that begins with the bar
// gives an empty text, which ActivateHint treats as a refusal unless the control supplies another.
QString ShortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

} // namespace

void THintManager::MouseMessage(TControl *control, TMessage &)
{
    if (!fShowHint)
        return;
    TControl *target = HintControlOf(control);
    const TPoint pos = GetCursorPos();
    // Asked again over another control, or once the cursor leaves the part the last answer
    // covered: a control without hint text of its own may still have one for a row, a
    // cell or a link, which only its CM_HINTSHOW knows.
    if (target != fHintControl || (fAsked && !fCursorRect.Contains(pos))) {
        // CancelHint clears fHintControl, so the new target is stored after it. While the mouse
        // stays over the same target the timer is left alone, and movement does not restart the
        // wait.
        CancelHint();
        fHintControl = target;
        if (target)
            StartTimer(fHintPause);
    }
}

// Asks the control under the cursor for its hint and shows it. The control receives the defaults
// in info through CM_HINTSHOW and can change them, or refuse with a nonzero result.
void THintManager::ActivateHint(TPoint cursorPos)
{
    TControl *control = HintControlOf(FindDragTarget(cursorPos, false));
    StopTimer();
    if (!control || !fShowHint) {
        CancelHint();
        return;
    }
    THintInfo info;
    info.HintControl = control;
    // Placed 20 pixels below the cursor: 300,200 gives 300,220.
    info.HintPos = {cursorPos.X, cursorPos.Y + 20};
    info.HintMaxWidth = Screen().Width();
    info.HintColor = clInfoBk;
    info.CursorRect = control->ClientRect();
    info.CursorPos = control->ScreenToClient(cursorPos);
    info.HideTimeout = fHintHidePause;
    info.HintStr = ShortHint(control->Hint());
    info.HintWindowClass = HintWindowClass;
    const bool refused = control->Perform(CM_HINTSHOW, 0, LPARAM(&info)) != 0 || info.HintStr.isEmpty();
    HideWindow();
    fHintControl = control;
    const TPoint origin = control->ClientToScreen({0, 0});
    // Converted to screen coordinates, as MouseMessage compares it with the screen cursor. A part
    // 0,0 to 80,20 in a control at 100,50 becomes 100,50 to 180,70.
    fCursorRect = info.CursorRect.Offsetted(origin.X, origin.Y);
    // Recorded even after a refusal, so that the same part is not asked again while the cursor
    // stays in it.
    fAsked = true;
    if (refused)
        return;
    // A hint-window class per hint: the window is made for this hint.
    THintWindow *window = info.HintWindowClass ? info.HintWindowClass() : new THintWindow(nullptr);
    fHintWindow = window;
    fHintControl = control;
    window->SetColor(info.HintColor);
    TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r.Offset(info.HintPos.X, info.HintPos.Y);
    window->ActivateHintData(r, info.HintStr, info.HintData);
    fShowing = true;
    // With a timeout of zero or less no timer is started, and the hint stays until something
    // cancels it.
    if (info.HideTimeout > 0)
        StartTimer(info.HideTimeout);
}

void THintManager::HideWindow()
{
    THintWindow *w = fHintWindow;
    // Cleared before the delete: destroying the window runs the destroyed hook, which comes back
    // through Forget and must not find it still recorded.
    fHintWindow = nullptr;
    fShowing = false;
    delete w;
}

// Unlike HideWindow, this also forgets the control and the answer, so the next mouse message over
// the same control starts afresh.
void THintManager::CancelHint()
{
    StopTimer();
    HideWindow();
    fHintControl = nullptr;
    fAsked = false;
}

void THintManager::Forget(TControl *control)
{
    // The window is being destroyed already, so the pointer is dropped and not deleted again.
    if (control == fHintWindow) {
        fHintWindow = nullptr;
        fShowing = false;
    }
    if (control == fHintControl)
        CancelHint();
}

void THintManager::Reset()
{
    CancelHint();
    HintWindowClass = nullptr;
    fHintPause = 500;
    fHintHidePause = 2500;
    fShowHint = true;
    if (fTimer)
        rtl::DeallocateHWnd(fTimer);
    fTimer = 0;
}

void THintManager::StartTimer(int ms)
{
    if (!fTimer)
        fTimer = rtl::AllocateHWnd([this](TMessage &m) {
            if (m.Msg == WM_TIMER)
                TimerFired();
        });
    // Raises a pause of zero or less to 1 millisecond.
    rtl::SetTimer(fTimer, 1, UINT(std::max(ms, 1)));
}

void THintManager::StopTimer()
{
    // The timer's window lives only while a hint is pending: every control the mouse
    // crosses may start one, and none may outlive the program.
    if (fTimer) {
        rtl::KillTimer(fTimer, 1);
        rtl::DeallocateHWnd(fTimer);
        fTimer = 0;
    }
}

// One timer serves two waits, told apart by fShowing: the pause before a hint appears and the time
// it stays up. It is stopped first because ActivateHint may start the second wait.
void THintManager::TimerFired()
{
    StopTimer();
    // Hidden after its time, the hint comes back only once the cursor has left its part.
    if (fShowing)
        HideWindow();
    else if (fHintControl)
        ActivateHint(GetCursorPos());
}

// --- application helpers ----------------------------------------------------------------------

TCustomForm *MainForm()
{
    return static_cast<TCustomForm *>(rtl::Application().MainForm());
}

// Brings the forms layer back to its starting state: hints first, then the forms, then the cursor,
// DPI source, main form, capture and caret.
void ResetForms()
{
    HintManager().Reset();
    // A copy, since each form's destructor takes it out of the screen's list. Going from the end,
    // the membership test skips forms that an earlier deletion already destroyed.
    const QList<TCustomForm *> forms = Screen().fForms;
    for (qsizetype i = forms.size() - 1; i >= 0; --i)
        if (Screen().fForms.contains(forms[i]))
            delete forms[i];
    Screen().SetCursor(crDefault);
    Screen().SetDpiProvider(nullptr);
    rtl::Application().SetMainForm(nullptr);
    SetCaptureControl(nullptr);
    ResetCaret();
}

} // namespace vcl
