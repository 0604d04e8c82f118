/*
 * Turns mouse input, property changes and messages into a button state and paints the control from
 * it. fDown is the lasting group setting, while fState is the look that Paint draws. A left press
 * starts a drag, moves update the look, and the release ends the drag and calls Click if the
 * pointer is still inside. Group members are found by walking the parent's controls, so a button
 * without a parent releases no others.
 */
#include "platform/vcl/Buttons.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlHelpers_p.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"

namespace vcl {

using namespace detail;

TSpeedButton::TSpeedButton(rtl::TComponent *owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 23, 22);
    // csCaptureMouse keeps move and release messages coming while the pointer is outside, which
    // the drag in MouseMove and MouseUp depends on. csOpaque holds because Paint fills the whole
    // client rectangle first.
    SetControlStyle(TControlStyle(csCaptureMouse | csDoubleClicks | csOpaque));
    SetColor(clBtnFace);
}

void TSpeedButton::SetState(TButtonState state)
{
    if (state == fState)
        return;
    fState = state;
    Invalidate();
}

void TSpeedButton::SetDown(bool v)
{
    // Outside a group the request becomes false, so SetDown(true) on a button that is up ends at
    // the next test.
    if (fGroupIndex == 0)
        v = false;
    if (v == fDown)
        return;
    // the last button of a group stays down unless all may be up
    if (fDown && !v && !fAllowAllUp)
        return;
    fDown = v;
    if (v && fState == bsUp)
        SetState(bsExclusive);
    else if (!v && fState == bsExclusive)
        SetState(bsUp);
    Invalidate();
    if (v)
        UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v)
{
    if (v == fGroupIndex)
        return;
    fGroupIndex = v;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v)
{
    if (v == fAllowAllUp)
        return;
    fAllowAllUp = v;
    // the group shares the setting
    if (TWinControl *parent = Parent(); parent && fGroupIndex)
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto *b = dynamic_cast<TSpeedButton *>(parent->Controls(i)); b && b != this && b->fGroupIndex == fGroupIndex)
                b->fAllowAllUp = v;
}

void TSpeedButton::SetFlat(bool v)
{
    if (v == fFlat)
        return;
    fFlat = v;
    Invalidate();
}

void TSpeedButton::UpdateExclusive()
{
    TWinControl *parent = Parent();
    if (!parent || fGroupIndex == 0 || !fDown)
        return;
    // The fields are written directly because SetDown(false) would refuse to raise a down button
    // while fAllowAllUp is false.
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto *b = dynamic_cast<TSpeedButton *>(parent->Controls(i)); b && b != this && b->fGroupIndex == fGroupIndex &&
                                                                            b->fDown) {
            b->fDown = false;
            b->fState = bsUp;
            b->Invalidate();
        }
}

void TSpeedButton::Click()
{
    // Down changes before the inherited Click, so the click handler sees the new value.
    if (fGroupIndex != 0)
        SetDown(!fDown);
    TGraphicControl::Click();
}

void TSpeedButton::Dispatch(TMessage &message)
{
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED)
        Invalidate();
    else if (message.Msg == CM_ENABLEDCHANGED)
        SetState(Enabled() ? (fDown ? bsExclusive : bsUp) : bsDisabled);
    TGraphicControl::Dispatch(message);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled())
        return;
    if (!fDown)
        SetState(bsDown);
    fDragging = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!fDragging)
        return;
    const bool inside = ClientRect().Contains({x, y});
    // A button that is already down keeps its look wherever the pointer goes. Another one looks
    // pressed only while the pointer is inside, which shows that a release outside won't click.
    SetState(fDown ? bsExclusive : inside ? bsDown : bsUp);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!fDragging || button != mbLeft)
        return;
    fDragging = false;
    const bool inside = ClientRect().Contains({x, y});
    if (fGroupIndex == 0)
        SetState(bsUp);
    if (inside)
        Click(); // also moves a grouped button's state
    else
        SetState(fDown ? bsExclusive : bsUp);
}

void TSpeedButton::MouseEnter()
{
    fMouseInControl = true;
    if (fFlat)
        Invalidate();
    TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave()
{
    fMouseInControl = false;
    if (fFlat)
        Invalidate();
    TGraphicControl::MouseLeave();
}

void TSpeedButton::Paint()
{
    TCanvas &c = Canvas();
    TRect r = ClientRect();
    const bool pressed = fState == bsDown || fState == bsExclusive;
    FillSolid(c, r, pressed && fState == bsExclusive ? clBtnHighlight : Color());
    if (!fFlat || fMouseInControl || pressed) {
        // DrawEdge gets a copy, so r still holds the full client rectangle for the text.
        TRect edge = r;
        DrawEdge(c.Handle(), edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    c.Brush().SetStyle(bsClear);
    c.SetFont(Font());
    if (!IsEnabledChain())
        c.Font().SetColor(clGrayText);
    // A pressed caption moves one pixel right and down: a client area of (0, 0, 23, 22) gives a
    // text rectangle of (1, 1, 24, 23).
    if (pressed)
        r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
    c.TextRect(r, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

} // namespace vcl
