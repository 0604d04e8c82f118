#pragma once
// Standard controls of the layer. TButton: a push button with Caption, Default, Cancel
// and ModalResult, painted by the layer; Enter and Escape reach the default and cancel
// buttons through CM_DIALOGKEY, "&" accelerators through CM_DIALOGCHAR.
#include "platform/vcl/Controls.h"

namespace vcl {

class TButton : public TCustomControl {
public:
    explicit TButton(rtl::TComponent *owner = nullptr);

    bool Default() const { return fDefault; }
    void SetDefault(bool v);
    bool Cancel() const { return fCancel; }
    void SetCancel(bool v) { fCancel = v; }
    int ModalResult() const { return fModalResult; }
    void SetModalResult(int v) { fModalResult = v; }
    // Sets the form's ModalResult, then runs OnClick.
    void Click() override;
    // Whether Enter clicks this button now: the focused button, or the default one while
    // no other button has the focus.
    bool IsActiveDefault() const { return fActive; }

    void Dispatch(TMessage &message) override;

protected:
    void CreateParams(TCreateParams &params) override;
    void Paint() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyUp(WORD &key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool fDefault = false;
    bool fCancel = false;
    bool fActive = false;
    bool fSpaceDown = false;
    int fModalResult = 0;
};

} // namespace vcl
