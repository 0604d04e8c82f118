#pragma once
// The speed button: a windowless button that can stay down. Buttons of one parent with
// the same non-zero GroupIndex act as a group: pressing one releases the others, and one
// stays down unless AllowAllUp.
#include "platform/vcl/Controls.h"

namespace vcl {

enum TButtonState : std::uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(rtl::TComponent *owner = nullptr);

    bool Down() const { return fDown; }
    // Refused (kept up) for a button outside any group; releases the group's others.
    void SetDown(bool v);
    int GroupIndex() const { return fGroupIndex; }
    void SetGroupIndex(int v);
    bool AllowAllUp() const { return fAllowAllUp; }
    void SetAllowAllUp(bool v);
    bool Flat() const { return fFlat; }
    void SetFlat(bool v);
    TButtonState State() const { return fState; }
    bool MouseInControl() const { return fMouseInControl; }

    // A grouped button toggles Down (a down one goes up only with AllowAllUp), then
    // OnClick runs.
    void Click() override;
    void Dispatch(TMessage &message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void UpdateExclusive();
    void SetState(TButtonState state);
    bool fDown = false;
    int fGroupIndex = 0;
    bool fAllowAllUp = false;
    bool fFlat = false;
    bool fDragging = false;
    bool fMouseInControl = false;
    TButtonState fState = bsUp;
};

} // namespace vcl
