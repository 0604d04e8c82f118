/*
 * Keeps an on/off state and shows it as a pill-shaped track with a sliding knob. A mouse press and
 * click or a key leads to Toggle, and SetChecked is the one place that changes the state; with a
 * window it starts a timer whose messages Dispatch hands to AnimationTick until the knob reaches
 * KnobTarget. Layout computes the track, caption and sensitive rectangles that both painting and
 * mouse hit-testing read, so it has to run before either uses them. PaintOn builds the picture on
 * an off-screen surface and copies it in one step, which is why background erasing is suppressed.
 */
#include "controls/Didar.ZELToggleSwitch.h"

#include "controls/Didar.Utils.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

// Delphi's Round: to the nearest integer, ties to even.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// Opacity of track, knob and outlines out of 255; a disabled switch lets the background show
// through at 70, about 27 percent.
constexpr std::uint8_t kEnabledAlpha = 255;
constexpr std::uint8_t kDisabledAlpha = 70;

} // namespace

// A zero duration counts as finished, which also avoids the division. Of 200 ms, 50 ms gives t =
// 0.25 and 4 * 0.015625 = 0.0625, while 150 ms gives u = 0.5 and 1 - 0.125 / 2 = 0.9375; the two
// halves meet at 0.5.
float ToggleSwitchEasing(DWORD elapsedMs, DWORD durationMs)
{
    const float t = durationMs == 0 ? 1.0f : std::min(float(elapsedMs) / float(durationMs), 1.0f);
    if (t < 0.5f)
        return 4.0f * t * t * t;
    const float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * u / 2.0f;
}

// The style is read once, here, and its values become the switch's own. The fields are written
// directly because the setters repaint and clamp against a height that is not settled yet.
TZELToggleSwitch::TZELToggleSwitch(rtl::TComponent *owner) : TCustomControl(owner)
{
    const TZELDefaultToggleSwitchStyle &style = *CurrentStyleManager()->ToggleSwitch();
    fKnobColor = style.KnobColor();
    fKnobShadow = style.KnobShadow();
    fKnobSpacing = style.KnobSpacing();
    fBorderColor = style.BorderColor();
    fBorderWidth = style.BorderWidth();
    fSwitchColor = style.SwitchColor();
    fSwitchCheckedColor = style.SwitchCheckedColor();
    fSwitchHoverColor = style.SwitchHoverColor();
    fSwitchWidth = style.SwitchWidth();
    fSwitchHeight = style.SwitchHeight();
    fSpacing = style.Spacing();
    // Four more than the track, so that Layout, which centres it, leaves two pixels above and
    // below for outline and shadow.
    SetBounds(Left(), Top(), 100, fSwitchHeight + 4);
    // each click of a double click is a click
    SetControlStyle(ControlStyle() & ~TControlStyle(csDoubleClicks));
    SetParentBackground(true);
    SetParentColor(true);
    SetTabStop(true);
}

TZELToggleSwitch::~TZELToggleSwitch()
{
    StopAnimation();
}

// Setters clamp first and compare here, so a request that clamps to the present value costs no
// repaint.
template <class V> void TZELToggleSwitch::Store(V &field, V value)
{
    if (field == value)
        return;
    field = value;
    Invalidate();
}

void TZELToggleSwitch::SetBorderColor(TColor v) { Store(fBorderColor, v); }
// The limit comes from the control's height at the moment of the call. The inner max keeps the
// upper bound from dropping below 0, since std::clamp requires low <= high.
void TZELToggleSwitch::SetBorderWidth(int v) { Store(fBorderWidth, std::clamp(v, 0, std::max(Height() / 2, 0))); }
void TZELToggleSwitch::SetKnobColor(TColor v) { Store(fKnobColor, v); }
void TZELToggleSwitch::SetKnobShadow(bool v) { Store(fKnobShadow, v); }
// Half the height less one keeps the knob from vanishing: a track height of 20 allows 9, and the
// painted diameter is then 19 - 18 = 1.
void TZELToggleSwitch::SetKnobSpacing(int v) { Store(fKnobSpacing, std::clamp(v, 0, std::max(fSwitchHeight / 2 - 1, 0))); }
void TZELToggleSwitch::SetShowFocusRect(bool v) { Store(fShowFocusRect, v); }
void TZELToggleSwitch::SetSpacing(int v) { Store(fSpacing, v); }
void TZELToggleSwitch::SetSwitchColor(TColor v) { Store(fSwitchColor, v); }
void TZELToggleSwitch::SetSwitchCheckedColor(TColor v) { Store(fSwitchCheckedColor, v); }
void TZELToggleSwitch::SetSwitchHoverColor(TColor v) { Store(fSwitchHoverColor, v); }
void TZELToggleSwitch::SetSwitchWidth(int v)
{
    Store(fSwitchWidth, v);
    // Has to follow the store, because KnobTarget is computed from the new width.
    KeepKnobAtItsEnd();
}

void TZELToggleSwitch::SetSwitchHeight(int v)
{
    Store(fSwitchHeight, v);
    KeepKnobAtItsEnd();
}

// A moving knob is left alone, as AnimationTick reads the target afresh on each tick. At rest, a
// checked 44 x 20 switch widened to 54 moves its knob from 24 to 34.
void TZELToggleSwitch::KeepKnobAtItsEnd()
{
    // a form file writes Checked before the track's size: the end moved under the knob
    if (!fAnimating)
        fKnobPosition = KnobTarget();
}

void TZELToggleSwitch::SetChecked(bool value)
{
    if (value == fChecked)
        return;
    fChecked = value;
    // The animation timer needs a window handle. This path also leaves before DoChange, so a state
    // set this early raises no event.
    if (!HandleAllocated()) {
        fKnobPosition = KnobTarget();
        return;
    }
    if (HasState(rtl::csDesigning)) {
        fKnobPosition = KnobTarget();
        Invalidate();
    } else {
        // a change while the knob moves only turns it round: the start tick stays
        StartAnimation();
    }
    // Runs when the animation starts, not when it ends: a handler sees the new Checked while
    // KnobPosition may still be the old one.
    DoChange();
}

void TZELToggleSwitch::DoChange()
{
    if (HasState(rtl::csDesigning) || HasState(rtl::csLoading))
        return;
    if (OnChange)
        OnChange(this);
}

void TZELToggleSwitch::StartAnimation()
{
    if (fAnimating)
        return;
    fAnimating = true;
    fAnimationStart = GetTickCount();
    fAnimationDuration = kAnimationMs;
    rtl::SetTimer(Handle(), kAnimationTimer, kAnimationPeriodMs);
}

// The flag is cleared first, because a timer message already queued can still arrive after
// KillTimer; Dispatch then passes it on instead of moving the knob. Without a handle there is no
// window timer left to kill.
void TZELToggleSwitch::StopAnimation()
{
    if (!fAnimating)
        return;
    fAnimating = false;
    if (HandleAllocated())
        rtl::KillTimer(Handle(), kAnimationTimer);
}

// The position follows from elapsed time, not from the number of ticks, so late timer messages
// make the motion coarser but not longer. With d = 24, 50 ms gives 0.0625 * 24 = 1.5, rounded to
// 2: the knob stands at 2 on its way on and at 24 - 2 = 22 on its way off.
void TZELToggleSwitch::AnimationTick()
{
    const int d = fSwitchWidth - fSwitchHeight;
    const int target = KnobTarget();
    // unsigned: the tick count wraps every 49.7 days
    const DWORD elapsed = GetTickCount() - fAnimationStart;
    const float e = ToggleSwitchEasing(elapsed, fAnimationDuration);
    const int step = RoundEven(e * float(d));
    if (fKnobPosition < target)
        fKnobPosition = std::min(step, target);
    else if (fKnobPosition > target)
        fKnobPosition = std::max(d - step, target);
    // Also true at the first tick when two toggles cancelled out before the knob moved; the timer
    // then stops without any motion.
    if (fKnobPosition == target)
        StopAnimation();
    Invalidate();
}

// Depends on fPressed, which MouseDown sets and MouseUp clears, so the click has to arrive between
// the two. The base runs before the toggle and its handlers still see the old state. A pointer
// dragged off track and caption before release toggles nothing.
void TZELToggleSwitch::Click()
{
    if (!fPressed)
        return;
    TCustomControl::Click();
    if (fHovered)
        Toggle();
}

void TZELToggleSwitch::KeyDown(WORD &key, TShiftState shift)
{
    if (key == VK_SPACE || key == VK_RETURN) {
        Toggle();
        return;
    }
    TCustomControl::KeyDown(key, shift);
}

void TZELToggleSwitch::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (TabStop() && !Focused() && CanFocus())
        SetFocus();
    // Remembers whether the press began on track or caption, as found by the latest mouse move; a
    // press on the empty part of the control is thereby ignored by Click.
    fPressed = fHovered;
    TCustomControl::MouseDown(button, shift, x, y);
}

void TZELToggleSwitch::MouseMove(TShiftState shift, int x, int y)
{
    // Caption, font or sizes may have changed since the last paint, so the sensitive area is
    // measured again before the hit test.
    Layout();
    SetHovered(fSensitiveRect.Contains({x, y}));
    TCustomControl::MouseMove(shift, x, y);
}

void TZELToggleSwitch::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    fPressed = false;
    SetHovered(fSensitiveRect.Contains({x, y}));
}

void TZELToggleSwitch::MouseLeave()
{
    SetHovered(false);
    TCustomControl::MouseLeave();
}

// Called on each mouse move; the comparison limits repainting to the moments the pointer enters or
// leaves.
void TZELToggleSwitch::SetHovered(bool v)
{
    if (v == fHovered)
        return;
    fHovered = v;
    Invalidate();
}

void TZELToggleSwitch::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomControl::ChangeScale(m, d, isDpiChange);
    if (m == d || d == 0)
        return;
    // Follows scalings of either kind, while the pixel sizes below change just for a DPI change.
    // The product is formed in double, so 1.0 * 120 / 96 gives 1.25 rather than an integer
    // quotient.
    fScaleFactor = fScaleFactor * m / d;
    if (!isDpiChange)
        return;
    // The ratio is the library's one DPI state; reporting the change here too keeps it
    // right on a form where no other control of the library reported it first (a pair
    // already reported is not applied twice).
    UpdateDpiMetrics(m, d, isDpiChange);
    // Read after UpdateDpiMetrics, so that it includes this change. At a ratio of 1.5 a width of
    // 35 becomes 52.5 and rounds to the even 52.
    const float ratio = DpiRatio();
    fSwitchWidth = RoundEven(fSwitchWidth * ratio);
    fSwitchHeight = RoundEven(fSwitchHeight * ratio);
    fKnobSpacing = RoundEven(fKnobSpacing * ratio);
    fBorderWidth = RoundEven(fBorderWidth * ratio);
    fSpacing = RoundEven(fSpacing * ratio);
    // The track's length has changed under a running animation, so the knob is put at its new end
    // instead of finishing the old course.
    StopAnimation();
    fKnobPosition = KnobTarget();
    Invalidate();
}

void TZELToggleSwitch::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_TIMER:
        // Other timers, and a late message of a stopped animation, go to the base class.
        if (m.WParam == kAnimationTimer && fAnimating) {
            AnimationTick();
            return;
        }
        break;
    case WM_ERASEBKGND:
        // the surface paints the whole client area, background included
        m.Result = 1;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The base handles the focus change before the repaint is requested. Without TabStop no
        // focus rectangle is drawn, so nothing on screen would change.
        TCustomControl::Dispatch(m);
        if (TabStop())
            Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

void TZELToggleSwitch::Paint()
{
    PaintOn(Canvas().Handle());
}

void TZELToggleSwitch::Layout()
{
    const int top = (Height() - fSwitchHeight) / 2;
    // Width and height are one less than the switch size because a one-pixel outline covers both
    // end pixels. A 44 x 20 switch in a control 24 high gives top 2, a track of 0, 2, 43, 19 and a
    // sensitive area of 0, 2, 44, 22.
    fTrack = TRect{0, top, fSwitchWidth - 1, fSwitchHeight - 1};
    fSensitiveRect = TRect{0, top, fSwitchWidth, top + fSwitchHeight};
    fCaptionBox = TRect();
    if (Caption().isEmpty())
        return;
    TCanvas &c = Canvas();
    // The font has to be selected before measuring, or the caption box would not match the painted
    // text.
    c.SetFont(Font());
    const TSize text = c.TextExtent(Caption());
    const int x = fSwitchWidth + fSpacing + 1;
    const int y = (Height() - text.cy) / 2;
    fCaptionBox = TRect{x, y, x + text.cx, y + text.cy};
    // Extends the area over the gap to the caption's right edge: 44 + 6 + 50 + 1 = 101 for spacing
    // 6 and text 50 wide, equal to x + text.cx. The height stays that of the track.
    fSensitiveRect.Right += fSpacing + text.cx + 1;
}

void TZELToggleSwitch::PaintOn(HDC dc)
{
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0)
        return;
    TGPBitmap surface(w, h);
    if (ParentBackground() && Parent()) {
        // the base's erase paints the parent's background, origin moved to this control
        TMessage erase{WM_ERASEBKGND, WPARAM(surface.Handle()), 0, 0};
        // Calls the base by name, since this class's own Dispatch answers WM_ERASEBKGND without
        // painting anything.
        TCustomControl::Dispatch(erase);
    } else {
        surface.Clear(ColorToARGB(Color(), 255));
    }
    Layout();

    const bool enabled = IsEnabledChain();
    const std::uint8_t alpha = enabled ? kEnabledAlpha : kDisabledAlpha;
    const float tx = float(fTrack.Left), ty = float(fTrack.Top);
    const float tw = float(fTrack.Right), th = float(fTrack.Bottom); // width and height
    {
        TGPGraphics &g = surface.Graphics();
        g.SetSmoothingMode(SmoothingModeHighQuality);
        TGPGraphicsPath track;
        // Angles run clockwise from the right: the first arc goes from the bottom over the left to
        // the top, the second from the top over the right to the bottom. CloseFigure adds the
        // missing straight edge.
        track.AddArc(tx, ty, th, th, 90, 180);
        track.AddArc(tx + tw - th, ty, th, th, 270, 180);
        track.CloseFigure();
        g.FillPath(TGPSolidBrush(ColorToARGB(fChecked ? fSwitchCheckedColor : fSwitchColor, alpha)), track);
        TGPPen pen(ColorToARGB(fHovered ? fSwitchHoverColor : fBorderColor, alpha), float(fBorderWidth));
        if (fBorderWidth > 0)
            g.DrawPath(pen, track);

        // The gap is equal at both ends. For a 44 x 20 switch with spacing 2 the diameter is 15;
        // switched on, the knob spans 24 + 2 = 26 to 41, two short of the track's 43.
        const float kx = tx + float(fKnobPosition + fKnobSpacing);
        const float ky = ty + float(fKnobSpacing);
        const float diameter = th - 2.0f * float(fKnobSpacing);
        if (fKnobShadow) {
            // Larger knobs get the same shadow drawn over itself more often, which deepens it. At
            // scale 1 a diameter of 15 gives one pass and 50 gives 50 / 20 = 2.5, rounded to 2.
            // Both minimums of 1 matter: one prevents a division by zero, the other guarantees a
            // shadow.
            const int unit = std::max(RoundEven(fScaleFactor * 20), 1);
            const int rings = std::max(RoundEven(diameter / float(unit)), 1);
            for (int i = 0; i < rings; ++i)
                DrawEllipseShadow(g, kx + 1, ky + 1, diameter - 2, diameter - 2, 2 * fBorderWidth,
                                  enabled ? 160 : 80);
        }
        const TGPRectF knob{kx, ky, diameter, diameter};
        g.FillEllipse(TGPSolidBrush(ColorToARGB(fKnobColor, alpha)), knob);
        if (fBorderWidth > 0) {
            // The knob's outline at rest is a fixed grey; BorderColor applies to the track alone.
            // Hovering gives both the same colour.
            pen.SetColor(ColorToARGB(fHovered ? fSwitchHoverColor : TColor(0x909090), alpha));
            g.DrawEllipse(pen, knob);
        }
    }

    if (!Caption().isEmpty()) {
        TCanvas &c = surface.Canvas();
        c.SetFont(Font());
        // The text is drawn without the alpha used above, so the disabled state shows in its
        // colour.
        if (!enabled)
            c.Font().SetColor(clSilver);
        c.Brush().SetStyle(bsClear);
        c.TextOut(fCaptionBox.Left, fCaptionBox.Top, Caption());
        // The rectangle surrounds the caption, so a switch without one shows no focus mark.
        if (TabStop() && Focused() && fShowFocusRect) {
            c.Brush().SetStyle(bsSolid);
            c.DrawFocusRect(fCaptionBox.Inflated(2, 2));
        }
    }
    surface.DrawTo(dc, 0, 0);
}

// --- form files

void RegisterZELToggleSwitchClasses()
{
    // Repeated calls return at once, so the class is published a single time.
    static bool done = false;
    if (done)
        return;
    done = true;
    using S = TZELToggleSwitch;
    TPublish<S>("TZELToggleSwitch")
        .Property("Checked", &S::Checked, &S::SetChecked)
        .Property("BorderColor", &S::BorderColor, &S::SetBorderColor)
        .Property("BorderWidth", &S::BorderWidth, &S::SetBorderWidth)
        .Property("KnobColor", &S::KnobColor, &S::SetKnobColor)
        .Property("KnobShadow", &S::KnobShadow, &S::SetKnobShadow)
        .Property("KnobSpacing", &S::KnobSpacing, &S::SetKnobSpacing)
        .Property("ShowFocusRect", &S::ShowFocusRect, &S::SetShowFocusRect)
        .Property("Spacing", &S::Spacing, &S::SetSpacing)
        .Property("SwitchColor", &S::SwitchColor, &S::SetSwitchColor)
        .Property("SwitchCheckedColor", &S::SwitchCheckedColor, &S::SetSwitchCheckedColor)
        .Property("SwitchHoverColor", &S::SwitchHoverColor, &S::SetSwitchHoverColor)
        .Property("SwitchWidth", &S::SwitchWidth, &S::SetSwitchWidth)
        .Property("SwitchHeight", &S::SwitchHeight, &S::SetSwitchHeight)
        .Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Event("OnChange", &S::OnChange);
    RegisterClass<S>(QStringLiteral("TZELToggleSwitch"));
}
