#pragma once
// Forms, the screen and the application's window side: `TCustomForm`/`TForm` (border
// styles with a fixed Windows 10 frame, position, key preview, closing, modal loop, DPI
// changes), `TScreen` (forms, active form and control, cursor, monitors, DPI provider),
// the hint manager with its hint windows, and the application helpers that create forms.
#include "platform/rtl/Application.h"
#include "platform/vcl/Controls.h"

#include <QList>
#include <functional>
#include <memory>

namespace vcl {

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
enum TPosition : std::uint8_t {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter,
};
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
// pmExplicit: the window is owned by PopupParent, so the window system keeps it above it.
enum TPopupMode : std::uint8_t { pmNone, pmAuto, pmExplicit };
enum TFormStateFlag : std::uint8_t { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsActivated = 16 };
Q_DECLARE_FLAGS(TFormState, TFormStateFlag)

using TModalResult = int;
enum : TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11,
};

class TMonitor;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(rtl::TComponent *owner = nullptr);
    ~TCustomForm() override;
    bool IsForm() const override { return true; }

    TFormBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return fBorderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return fPosition; }
    void SetPosition(TPosition p) { fPosition = p; }
    TFormStyle FormStyle() const { return fFormStyle; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const { return fWindowState; }
    // Maximised: the monitor's work area; minimised: the window is hidden from view but
    // stays Visible; normal: back to the bounds it had before.
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return fKeyPreview; }
    void SetKeyPreview(bool v) { fKeyPreview = v; }
    bool KeyPreviewOn() const override { return fKeyPreview; }
    int HelpContext() const { return fHelpContext; }
    void SetHelpContext(int v) { fHelpContext = v; }
    // Whether the form scales with the monitor's DPI.
    bool Scaled() const { return fScaled; }
    void SetScaled(bool v) { fScaled = v; }
    int PixelsPerInch() const { return CurrentPPI(); }
    TFormState FormState() const { return fFormState; }
    // The monitor holding the form's centre (the nearest one when none does).
    TMonitor *Monitor() const;
    // Whether the form has the activation now (false while another program has it).
    bool Active() const { return fActive; }
    // Not owned; a designer that goes must be unset first.
    IDesigner *Designer() const override { return fDesigner; }
    void SetDesigner(IDesigner *designer) { fDesigner = designer; }
    TPopupMode PopupMode() const { return fPopupMode; }
    void SetPopupMode(TPopupMode mode);
    TCustomForm *PopupParent() const { return fPopupParent; }
    // A parent that is freed is forgotten.
    void SetPopupParent(TCustomForm *form);

    TWinControl *ActiveControl() const { return fActiveControl; }
    // EInvalidOperation when the control cannot take the focus.
    void SetActiveControl(TWinControl *control);
    bool SetFocusedControl(TWinControl *control) override;
    void CancelActiveMode(TControl *sender) override;
    void FocusControl(TWinControl *control);
    // Moves the focus off `control` (and its children) to the form.
    void DefocusControl(TWinControl *control, bool removing);
    void SetFocus() override;

    TModalResult ModalResult() const { return fModalResult; }
    void SetModalResult(TModalResult r) { fModalResult = r; }

    void Show();
    void Hide() { SetVisible(false); }
    // Asks OnCloseQuery, then OnClose decides: hide, free (deferred), minimise or nothing.
    void Close();
    bool CloseQuery();
    // Shows the form and runs the message loop until ModalResult is set; the other forms
    // are disabled meanwhile. EInvalidOperation when the form is already visible or modal.
    TModalResult ShowModal();
    // Frees the form once the messages waiting now have been handled.
    void Release();

    // Scales the form to `ppi` (a monitor change): once per change, fonts included.
    void ScaleForPPI(int ppi);

    // Runs OnCreate; the form creators call it once the form is built.
    void DoCreate() { if (OnCreate) OnCreate(this); }

    TNotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
    std::function<void(TCustomForm *sender, TCloseAction &action)> OnClose;
    std::function<void(TCustomForm *sender, bool &canClose)> OnCloseQuery;

    void Dispatch(TMessage &message) override;
    void Loaded() override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

protected:
    void CreateParams(TCreateParams &params) override;
    void CreateWnd() override;
    void ScaleBounds(int m, int d) override;
    void BoundsChanged() override;
    WPARAM SizeKind() const override;
    virtual void DoShow() { if (OnShow) OnShow(this); }
    virtual void DoHide() { if (OnHide) OnHide(this); }
    virtual void DoClose(TCloseAction &action) { if (OnClose) OnClose(this, action); }
    virtual void Activate() { if (OnActivate) OnActivate(this); }
    virtual void Deactivate() { if (OnDeactivate) OnDeactivate(this); }

private:
    friend class TScreen;
    void SetActive(bool active);
    // The form stops being the active one: OnDeactivate; `successor` takes the focus over.
    void LeaveActivation(TCustomForm *successor);
    // The input goes elsewhere: modes end, the capture goes, the focus too unless kept.
    void LoseInput(bool keepFocus);
    void CancelModes();
    void CloseModal();
    void PlaceOnShow();
    void CMDialogKey(TMessage &m);
    void CheckMonitorDpi();

    TFormBorderStyle fBorderStyle = bsSizeable;
    TBorderIcons fBorderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TPosition fPosition = poDefaultPosOnly;
    TFormStyle fFormStyle = fsNormal;
    TWindowState fWindowState = wsNormal;
    bool fKeyPreview = false;
    int fHelpContext = 0;
    bool fScaled = true;
    TFormState fFormState;
    TWinControl *fActiveControl = nullptr;
    TWinControl *fFocusedControl = nullptr;
    TModalResult fModalResult = mrNone;
    bool fActive = false;
    int fFocusCount = 0;
    int fMonitorIndex = -1;
    TRect fRestoreBounds;
    IDesigner *fDesigner = nullptr;
    TPopupMode fPopupMode = pmNone;
    TCustomForm *fPopupParent = nullptr;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// A form without a window: the non-visual components a program shares (stylers, image
// lists), read from its own form file like a form.
class TDataModule : public rtl::TComponent {
public:
    explicit TDataModule(rtl::TComponent *owner = nullptr) : TComponent(owner) {}
    // Runs OnDestroy first.
    ~TDataModule() override;
    QString ClassName() const override { return QStringLiteral("TDataModule"); }
    // Runs OnCreate; the module creators call it once the module is built.
    void DoCreate() { if (OnCreate) OnCreate(this); }
    std::function<void(TDataModule *sender)> OnCreate, OnDestroy;
};

// A monitor as the screen object lists it; rectangles in screen pixels.
class TMonitor {
public:
    int MonitorNum() const { return fIndex; }
    bool Primary() const { return fIndex == 0; }
    TRect BoundsRect() const { return fBounds; }
    TRect WorkareaRect() const { return fWorkarea; }
    int Left() const { return fBounds.Left; }
    int Top() const { return fBounds.Top; }
    int Width() const { return fBounds.Width(); }
    int Height() const { return fBounds.Height(); }
    // The DPI the provider gives for this monitor.
    int PixelsPerInch() const;

private:
    friend class TScreen;
    int fIndex = 0;
    TRect fBounds;
    TRect fWorkarea;
};

// Where monitor DPIs come from: Qt's logical DPI of each screen unless a test set another.
class IDpiProvider {
public:
    virtual ~IDpiProvider() = default;
    virtual int MonitorDpi(int monitorIndex) const = 0;
};

class TScreen {
public:
    int FormCount() const { return int(fForms.size()); }
    TCustomForm *Forms(int index) const { return fForms.at(index); }
    // The form that has (or last had, while another program has it) the activation.
    TCustomForm *ActiveForm() const { return fActiveForm; }
    TCustomForm *ActiveCustomForm() const { return fActiveForm; }
    // The control with the focus in the focused form (the form itself when none has it).
    TWinControl *ActiveControl() const;
    TCursor Cursor() const { return fCursor; }
    // A cursor other than crDefault overrides every control's.
    void SetCursor(TCursor cursor);
    TPoint CursorPos() const { return GetCursorPos(); }

    int MonitorCount() const;
    // Rebuilt from the window system on every call; valid until the next one.
    TMonitor *Monitors(int index) const;
    TMonitor *PrimaryMonitor() const { return Monitors(0); }
    TMonitor *MonitorFromPoint(TPoint p) const;
    TMonitor *MonitorFromRect(const TRect &r) const;
    TRect WorkAreaRect() const;
    TRect DesktopRect() const;
    int Width() const;
    int Height() const;
    // The primary monitor's DPI.
    int PixelsPerInch() const;

    // Installs a provider (not owned; null: Qt's) and returns the former one.
    IDpiProvider *SetDpiProvider(IDpiProvider *provider);
    IDpiProvider &DpiProvider() const;

    // The font of hint windows (the system's status font: the default face, clInfoText).
    TFont &HintFont() const;

    // The control under a screen point, graphic ones included.
    TControl *ControlAtPos(TPoint p, bool allowDisabled = false) const { return FindDragTarget(p, allowDisabled); }

private:
    friend class TCustomForm;
    friend TScreen &Screen();
    friend void ResetForms();
    friend void OnScreenControlDestroyed(TControl *control);
    void AddForm(TCustomForm *form) { fForms.append(form); }
    void RemoveForm(TCustomForm *form);
    void Forget(TControl *control);

    QList<TCustomForm *> fForms;
    TCustomForm *fActiveForm = nullptr;
    TCustomForm *fFocusedForm = nullptr;
    TCursor fCursor = crDefault;
    IDpiProvider *fProvider = nullptr;
    mutable QList<TMonitor> fMonitors;
    mutable std::unique_ptr<TFont> fHintFont;
};

TScreen &Screen();
void ResetForms();

// The form holding `control` (itself when it is a form), or null.
TCustomForm *GetParentForm(const TControl *control);

// --- hints

// A hint window: a top-level popup that paints the hint text on clInfoBk.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(rtl::TComponent *owner = nullptr);
    // Shows the window at `rect` (screen) with `hint`, moved inside the work area of the
    // monitor that holds its top-left corner.
    virtual void ActivateHint(const TRect &rect, const QString &hint);
    virtual void ActivateHintData(const TRect &rect, const QString &hint, void *data) { ActivateHint(rect, hint); }
    // The rectangle (origin 0, 0) that the text asks for, at most `maxWidth` wide.
    virtual TRect CalcHintRect(int maxWidth, const QString &hint, void *data);
    void ReleaseHandle() { Hide(); }

protected:
    void CreateParams(TCreateParams &params) override;
    void Paint() override;
};

class THintManager {
public:
    bool ShowHint() const { return fShowHint; }
    void SetShowHint(bool v);
    int HintPause() const { return fHintPause; }
    void SetHintPause(int ms) { fHintPause = ms; }
    int HintHidePause() const { return fHintHidePause; }
    void SetHintHidePause(int ms) { fHintHidePause = ms; }
    // Makes the default hint window for hints whose CM_HINTSHOW names no class.
    std::function<THintWindow *()> HintWindowClass;

    // Shows the hint of the control under `cursorPos` (screen) now.
    void ActivateHint(TPoint cursorPos);
    void CancelHint();
    // The hint window on screen, or null.
    THintWindow *HintWindow() const { return fHintWindow; }
    TControl *HintControl() const { return fHintControl; }
    bool HintActive() const { return fHintWindow && fHintWindow->Visible(); }

    // The mouse moved over `control` (from TControl::WndProc).
    void MouseMessage(TControl *control, TMessage &m);
    void Forget(TControl *control);
    // Cancels and frees the timer window (tests, shutdown).
    void Reset();

private:
    void StartTimer(int ms);
    void StopTimer();
    void TimerFired();
    void HideWindow();

    bool fShowHint = true;
    int fHintPause = 500;
    int fHintHidePause = 2500;
    TControl *fHintControl = nullptr;
    TRect fCursorRect;
    THintWindow *fHintWindow = nullptr;
    HWND fTimer = 0;
    bool fShowing = false; // the timer's next firing hides instead of shows
    bool fAsked = false;   // fHintControl answered CM_HINTSHOW for fCursorRect
};

THintManager &HintManager();

// --- application helpers

// The application's main form (the first form created through CreateForm).
TCustomForm *MainForm();
// Creates a form owned by the application; the first one becomes the main form.
template <class T>
void CreateForm(T *&form)
{
    form = new T(&rtl::Application());
    if (!MainForm())
        rtl::Application().SetMainForm(static_cast<TCustomForm *>(form));
    static_cast<TCustomForm *>(form)->DoCreate();
}

// Puts the layer in a fresh state between tests: frees the application's forms, drops the
// hint window, the cursor and the DPI provider.
void ResetForms();

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TBorderIcons)
Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TFormState)
