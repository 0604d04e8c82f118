/*
 * Shows a borderless top-level panel inside a painted frame whose shadow lives in a second,
 * layered window. DoGetPopupRect works out place and size from the target atom, DropDown paints
 * the frame for that rectangle and fits the panel into the hole left in it, and CloseUp hides
 * both. SetOwnerInfo and the drop location must therefore come before DoGetPopupRect, and that
 * before DropDown. Dispatch turns the panel messages into these calls and closes the panel when
 * the input goes to a foreign control.
 */
#include "richcontrols/Didar.Utils.DropDown.h"

#include "controls/Didar.ZELStyleManager.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>

namespace {

// Address of the variable that holds the editor's panel, one for the whole program: a later
// WatchReference replaces it. The variable must outlive its registration, since a panel's
// destructor reads through it.
TDropDownPanel **gEditorReference = nullptr;

// A click-through popup of no parent that never takes the activation; the whole of its
// content comes from UpdateLayeredWindow.
class TShadowWindow : public vcl::TWinControl {
public:
    TShadowWindow() : vcl::TWinControl(nullptr) { SetVisible(false); }

protected:
    void CreateParams(vcl::TCreateParams &params) override
    {
        vcl::TWinControl::CreateParams(params);
        params.Caption.clear();
        params.Style = vcl::WS_POPUP;
        // Assigned rather than added to, so no inherited extended style survives.
        // UpdateLayeredWindow fails on a window without WS_EX_LAYERED.
        params.ExStyle = vcl::WS_EX_NOACTIVATE | vcl::WS_EX_LAYERED | vcl::WS_EX_TRANSPARENT | vcl::WS_EX_TOPMOST
                         | vcl::WS_EX_TOOLWINDOW;
        params.WndParent = 0;
    }
};

} // namespace

// The floor of 2 catches small radii: 1 gives 0.625, rounded to 1, hence 2. Radius 4 gives 2.5,
// which goes to the even 2, and 12 gives 7.5, hence 8.
int PopupShadowInset(int radius) { return std::max<int>(2, int(rtl::Round(double(radius) / 1.6))); }

std::unique_ptr<vcl::TWinControl> ShowPopupShadow(TGPBitmap &bmp, vcl::TPoint at, vcl::TSize size,
                                                  const TPopupShadowLook &look, vcl::TRect &inner)
{
    const int s = look.shadowSize;
    // A size of 200 x 200 with a shadow of 7 makes a window of 206 x 206: the body takes 199 and
    // the shadow sticks out 7 to the right and below. The limit of 1 keeps an empty size from
    // asking for a bitmap without pixels.
    const int outerW = std::max(size.cx - 1 + s, 1);
    const int outerH = std::max(size.cy - 1 + s, 1);
    const int inset = PopupShadowInset(look.radius);
    inner = vcl::Bounds(inset, inset, std::max(size.cx - 2 * inset, 1), std::max(size.cy - 2 * inset, 1));
    const float radius = float(look.radius);

    bmp.SetSize(outerW, outerH);
    // The bitmap may still hold the last popup, and what is not painted below has to stay
    // transparent.
    bmp.Clear(0);
    {
        vcl::TGPGraphics &g = bmp.Graphics();
        g.SetSmoothingMode(look.smoothShadow ? vcl::SmoothingModeAntiAlias : vcl::SmoothingModeNone);
        const vcl::TGPRectF hole{float(inner.Left), float(inner.Top), float(inner.Width()), float(inner.Height())};
        // The shadow: darkest towards the bottom-right, fading out at the edge.
        const float s1 = float(look.leftOffset);
        const vcl::TGPRectF shadowRect{s1, 0, float(outerW) - s1, float(outerH)};
        auto shadow = CreateRoundRectPathF(shadowRect, radius, AllRoundCorners());
        // In the alternate fill mode a point inside both shapes counts as outside, so the popup's
        // rectangle stays unpainted and its own window shows through there.
        shadow->AddRectangle(hole);
        shadow->SetFillMode(vcl::FillModeAlternate);
        vcl::TGPPathGradientBrush shadowBrush(*shadow);
        // Two shadow widths in from the bottom-right corner: with a 206 x 206 window, offset 1 and
        // shadow 7 this is (192, 192).
        shadowBrush.SetCenterPoint({shadowRect.X + shadowRect.Width - 2.0f * float(s),
                                    shadowRect.Y + shadowRect.Height - 2.0f * float(s)});
        shadowBrush.SetCenterColor(look.shadowColor);
        const vcl::ARGB surround[] = {0};
        shadowBrush.SetSurroundColors(surround);
        g.FillPath(shadowBrush, *shadow);
        // The body and its outline in the edit style's focus colour.
        const vcl::TGPRectF bodyRect{0, 0, float(outerW - s), float(outerH - s)};
        auto body = CreateRoundRectPathF(bodyRect, radius, look.corners);
        body->AddRectangle(hole);
        body->SetFillMode(vcl::FillModeAlternate);
        g.FillPath(vcl::TGPSolidBrush(ColorToARGB(look.bodyColor, 255)), *body);
        g.SetSmoothingMode(vcl::SmoothingModeAntiAlias);
        const vcl::TColor border = look.borderColor == vcl::clDefault
                                       ? CurrentStyleManager()->Edit()->BorderFocusedColor()
                                       : look.borderColor;
        if (border != vcl::clNone) {
            // A path of its own, because stroking `body` would also draw a line around the hole.
            auto outline = CreateRoundRectPathF(bodyRect, radius, look.corners);
            g.DrawPath(vcl::TGPPen(ColorToARGB(border, 255), 1.0f), *outline);
        }
    }

    auto window = std::make_unique<TShadowWindow>();
    window->SetBounds(at.X, at.Y, outerW, outerH);
    const vcl::TSize outer{outerW, outerH};
    const vcl::TPoint origin{0, 0};
    vcl::BLENDFUNCTION blend;
    blend.AlphaFormat = vcl::AC_SRC_ALPHA;
    blend.SourceConstantAlpha = look.constantAlpha;
    // Position, size and picture are set in one call before the window is shown, so it does not
    // appear unpainted.
    vcl::UpdateLayeredWindow(window->Handle(), &at, &outer, bmp.Handle(), &origin, &blend, vcl::ULW_ALPHA);
    vcl::ShowWindow(window->Handle(), vcl::SW_SHOWNOACTIVATE);
    return window;
}

TDropDownPanel::TDropDownPanel(rtl::TComponent *owner)
    : vcl::TCustomControl(owner), TPopupFrameOptions(4, TGPRoundCorners(12))
{
    SetVisible(false);
    SetColor(vcl::clWindow);
    SetTabStop(false);
    // A popup of its own, laid out at the library's DPI: no form scales it.
    SetCurrentPPI(CurrentDpi());
}

TDropDownPanel::~TDropDownPanel()
{
    DestroyShadow();
    // The reference may already name another panel, which must then keep it.
    if (gEditorReference && *gEditorReference == this)
        *gEditorReference = nullptr;
}

void TDropDownPanel::WatchReference(TDropDownPanel **reference) { gEditorReference = reference; }

vcl::TWinControl *TDropDownPanel::OwnerControl() const { return dynamic_cast<vcl::TWinControl *>(Owner()); }

TAtomEdit *TDropDownPanel::Atom() const { return dynamic_cast<TAtomEdit *>(fTargetAtom); }

void TDropDownPanel::CreateParams(vcl::TCreateParams &params)
{
    vcl::TCustomControl::CreateParams(params);
    params.Style = vcl::WS_POPUP | vcl::WS_CLIPCHILDREN | vcl::WS_CLIPSIBLINGS;
    params.ExStyle |= vcl::WS_EX_TOOLWINDOW | vcl::WS_EX_TOPMOST | vcl::WS_EX_NOACTIVATE;
    params.WndParent = 0;
}

// The shadow is a separate top-level window and would stay on the screen if the panel lost its
// handle alone.
void TDropDownPanel::DestroyWnd()
{
    DestroyShadow();
    vcl::TCustomControl::DestroyWnd();
}

void TDropDownPanel::DestroyShadow() { fWndShadow.reset(); }

int TDropDownPanel::ShadowInset() const { return PopupShadowInset(fShadowRadius); }

// Stores plain pointers without owning them; the atom must stay alive while it is the target, as
// DoGetPopupRect and Atom read it.
void TDropDownPanel::SetOwnerInfo(TRichContent *content, TAtomItem *atom, void *tagX, void *tagY)
{
    fTargetContent = content;
    fTargetAtom = atom;
    fTargetCol = tagX;
    fTargetRow = tagY;
}

// Moves fDropLocation relative to its present value, so the caller sets it to the origin of the
// atom's coordinates before each call; a second call would shift it twice. Without an atom the
// location stays and the size is 200 x 200.
void TDropDownPanel::DoGetPopupRect(int)
{
    fDropSize = vcl::TSize{200, 200};
    // (A grid owner places the panel under its cell instead; the grid comes with its own unit.)
    if (fTargetAtom) {
        const vcl::TRect bounds = fTargetAtom->BoundsRect();
        fDropSize.cx = bounds.Width();
        fDropLocation.X += bounds.Left;
        fDropLocation.Y += bounds.Top + bounds.Height();
    }
    if (const TAtomEdit *edit = Atom(); edit && edit->DropList && edit->DropList->DropDownWidth() > 0) {
        const int width = edit->DropList->DropDownWidth();
        // Keeps the right edge in place: an atom 150 wide at 10 with a list width of 220 moves X
        // by -70 to -60, and -60 + 220 is again 160.
        fDropLocation.X += fDropSize.cx - width;
        fDropSize.cx = width;
    }
}

void TDropDownPanel::DropDown()
{
    DestroyShadow();
    if (!fShadowBmp)
        fShadowBmp = std::make_unique<TGPBitmap>();
    const TPopupShadowLook look{fShadowRadius, fShadowCorners, ScaleToDpi(fShadowSize), 1, Color(), true};
    vcl::TRect panelRect;
    fWndShadow = ShowPopupShadow(*fShadowBmp, fDropLocation, fDropSize, look, panelRect);
    // The panel window is smaller than fDropSize by the inset on each side, so that it fills the
    // hole exactly.
    SetBounds(fDropLocation.X + panelRect.Left, fDropLocation.Y + panelRect.Top, panelRect.Width(),
              panelRect.Height());
    SetVisible(true);
    Update();
}

void TDropDownPanel::CloseUp()
{
    SetVisible(false);
    DestroyShadow();
}

bool TDropDownPanel::IsMe(const vcl::TControl *control) const
{
    return control && (control == this || ContainsControl(control));
}

void TDropDownPanel::KeyDown(vcl::WORD &key, vcl::TShiftState shift) { vcl::TCustomControl::KeyDown(key, shift); }

void TDropDownPanel::Dispatch(vcl::TMessage &message)
{
    switch (message.Msg) {
    case WM_DROPPANEL_DROPDOWN:
        DropDown();
        return;
    case WM_DROPPANEL_CLOSEUP:
        CloseUp();
        return;
    // LParam is read as a pointer to the control that takes the input. The panel stays open for
    // itself, its own controls and its owner; null or another control closes it.
    case vcl::WM_CANCELMODE: {
        vcl::TCustomControl::Dispatch(message);
        const auto *other = reinterpret_cast<const vcl::TControl *>(message.LParam);
        if (!(other && (IsMe(other) || other == Owner())))
            CloseUp();
        return;
    }
    case vcl::CM_VISIBLECHANGED:
        vcl::TCustomControl::Dispatch(message);
        // Covers hiding by ways other than CloseUp. After CloseUp the shadow is already gone or
        // goes twice, and resetting an empty pointer does nothing.
        if (message.WParam == 0)
            DestroyShadow();
        return;
    default:
        vcl::TCustomControl::Dispatch(message);
    }
}
