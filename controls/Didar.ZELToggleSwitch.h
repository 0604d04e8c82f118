#pragma once
// The owner-drawn on/off switch of the newer forms: a pill-shaped track with a round knob
// and an optional caption to its right, painted on a 32-bit surface. A change of state
// moves the knob with an eased 200 ms animation on window timer 1; the mouse over track
// and caption, Space and Enter toggle it. Its start values come from the current style
// manager's ToggleSwitch style.
#include "platform/vcl/Controls.h"

class TZELToggleSwitch : public vcl::TCustomControl {
public:
    // The window timer of the animation, its period and the animation's length.
    static constexpr rtl::UINT_PTR kAnimationTimer = 1;
    static constexpr vcl::UINT kAnimationPeriodMs = 15;
    static constexpr vcl::DWORD kAnimationMs = 200;

    explicit TZELToggleSwitch(rtl::TComponent *owner = nullptr);
    // Stops a running animation first.
    ~TZELToggleSwitch() override;

    // Before the window exists the knob goes to its end at once and nothing is reported;
    // with a window the knob is animated there (placed at once in design mode) and
    // DoChange follows.
    bool Checked() const { return fChecked; }
    void SetChecked(bool value);
    // Checked := not Checked.
    void Toggle() { SetChecked(!fChecked); }

    // Setters store a differing value (after the clamps) and repaint.
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    // Outline of track and knob; 0 draws none. Clamped to 0 .. Height / 2.
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int v);
    vcl::TColor KnobColor() const { return fKnobColor; }
    void SetKnobColor(vcl::TColor v);
    bool KnobShadow() const { return fKnobShadow; }
    void SetKnobShadow(bool v);
    // Gap between knob and track edge; clamped to 0 .. SwitchHeight / 2 - 1.
    int KnobSpacing() const { return fKnobSpacing; }
    void SetKnobSpacing(int v);
    bool ShowFocusRect() const { return fShowFocusRect; }
    void SetShowFocusRect(bool v);
    // Between track and caption.
    int Spacing() const { return fSpacing; }
    void SetSpacing(int v);
    vcl::TColor SwitchColor() const { return fSwitchColor; }
    void SetSwitchColor(vcl::TColor v);
    vcl::TColor SwitchCheckedColor() const { return fSwitchCheckedColor; }
    void SetSwitchCheckedColor(vcl::TColor v);
    // The outlines' colour while the mouse is over track or caption.
    vcl::TColor SwitchHoverColor() const { return fSwitchHoverColor; }
    void SetSwitchHoverColor(vcl::TColor v);
    // A knob at rest stays at its end when the track's size changes.
    int SwitchWidth() const { return fSwitchWidth; }
    void SetSwitchWidth(int v);
    int SwitchHeight() const { return fSwitchHeight; }
    void SetSwitchHeight(int v);

    // The knob's offset inside the track: 0 when off, SwitchWidth - SwitchHeight when on.
    int KnobPosition() const { return fKnobPosition; }
    bool Animating() const { return fAnimating; }
    bool Hovered() const { return fHovered; }
    // Track plus caption, as last laid out by a paint or a mouse move (client coordinates).
    vcl::TRect SensitiveRect() const { return fSensitiveRect; }
    // The product of the scalings the switch went through (1 at 96 DPI).
    double ScaleFactor() const { return fScaleFactor; }

    vcl::TNotifyEvent OnChange;

    // The painting of Paint, on any DC the size of the control.
    void PaintOn(vcl::HDC dc);

    void Click() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;

protected:
    // OnChange, except while loading or designing.
    virtual void DoChange();
    void Paint() override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseLeave() override;

private:
    template <class V> void Store(V &field, V value);
    int KnobTarget() const { return fChecked ? fSwitchWidth - fSwitchHeight : 0; }
    void KeepKnobAtItsEnd();
    void StartAnimation();
    void StopAnimation();
    void AnimationTick();
    // The track, caption and sensitive rectangles for the current size and caption.
    void Layout();
    void SetHovered(bool v);

    bool fChecked = false;
    vcl::TColor fBorderColor;
    int fBorderWidth;
    vcl::TColor fKnobColor;
    bool fKnobShadow;
    int fKnobSpacing;
    bool fShowFocusRect = false;
    int fSpacing;
    vcl::TColor fSwitchColor;
    vcl::TColor fSwitchCheckedColor;
    vcl::TColor fSwitchHoverColor;
    int fSwitchWidth;
    int fSwitchHeight;

    int fKnobPosition = 0;
    bool fAnimating = false;
    vcl::DWORD fAnimationStart = 0;
    vcl::DWORD fAnimationDuration = 0;
    bool fHovered = false;
    bool fPressed = false;
    vcl::TRect fTrack;         // x, y, width, height in Left, Top, Right, Bottom
    vcl::TRect fSensitiveRect; // left, top, right, bottom
    vcl::TRect fCaptionBox;
    double fScaleFactor = 1.0;
};

// The eased share of the animation done after `elapsedMs` of `durationMs`: 4t^3 for the
// first half, 1 - (2 - 2t)^3 / 2 after, single precision, t at most 1.
float ToggleSwitchEasing(vcl::DWORD elapsedMs, vcl::DWORD durationMs);

// Registers the switch with the form reader; once.
void RegisterZELToggleSwitchClasses();
