#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/Forms.h"

namespace vcl {

TButton::TButton(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetControlStyle(TControlStyle(csSetCaption | csDoubleClicks | csCaptureMouse | csClickEvents | csOpaque));
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v)
{
    if (v == fDefault)
        return;
    fDefault = v;
    TCustomForm *form = GetParentForm(this);
    fActive = v && !(form && dynamic_cast<TButton *>(form->ActiveControl()) && form->ActiveControl() != this);
    if (form && Focused())
        fActive = true;
    Invalidate();
}

void TButton::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    params.Style |= fActive ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click()
{
    if (TCustomForm *form = GetParentForm(this))
        form->SetModalResult(fModalResult);
    TCustomControl::Click();
}

void TButton::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY:
        if (((m.WParam == VK_RETURN && fActive) || (m.WParam == VK_ESCAPE && fCancel)) &&
            (KeyDataToShiftState(m.LParam) & TShiftState(ssShift | ssCtrl | ssAlt)) == TShiftState() && CanFocus()) {
            Click();
            m.Result = 1;
            return;
        }
        m.Result = 0;
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(QChar(char16_t(m.WParam)), Caption()) && CanFocus()) {
            SetFocus();
            Click();
            m.Result = 1;
            return;
        }
        m.Result = 0;
        return;
    case CM_FOCUSCHANGED: {
        auto *focused = reinterpret_cast<TWinControl *>(m.LParam);
        const bool active = dynamic_cast<TButton *>(focused) ? focused == this : fDefault;
        if (active != fActive) {
            fActive = active;
            Invalidate();
        }
        m.Result = 0;
        return;
    }
    case WM_GETDLGCODE:
        m.Result = DLGC_BUTTON | (fActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
    case WM_ERASEBKGND:
        m.Result = 1;
        return;
    case CM_TEXTCHANGED:
    case CM_ENTER:
    case CM_EXIT:
        Invalidate();
        TCustomControl::Dispatch(m);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A push button takes the focus when pressed, as the system's does.
    if (button == mbLeft && CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::KeyDown(WORD &key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == VK_SPACE)
        fSpaceDown = true;
}

void TButton::KeyUp(WORD &key, TShiftState shift)
{
    TCustomControl::KeyUp(key, shift);
    if (key == VK_SPACE && fSpaceDown) {
        fSpaceDown = false;
        Click();
    }
}

void TButton::Paint()
{
    TCanvas &c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(r);
    c.Brush().SetColor(fActive ? clHighlight : clBtnShadow);
    c.FrameRect(r);
    c.SetFont(Font());
    c.Brush().SetStyle(bsClear);
    c.TextRect(r, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        r.Inflate(-3, -3);
        c.DrawFocusRect(r);
    }
}

} // namespace vcl
