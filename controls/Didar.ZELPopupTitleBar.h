#pragma once
// The title bar of the library's caption-less popup forms. Placed on a form (its owner),
// it takes the form's border and caption away, writes the form's caption in a bold title
// font, shows the window buttons (close, maximise or restore, minimise, help) as tool-bar
// TZELButtons at its right end, and moves the window when it is dragged.
#include "controls/Didar.ZELButton.h"
#include "platform/vcl/Forms.h"

#include <functional>

// Where the bar's window commands go (WM_SYSCOMMAND's SC_ numbers: SC_MAXIMIZE,
// SC_RESTORE, SC_MINIMIZE, and SC_DRAGMOVE for a drag): the form's own WM_SYSCOMMAND
// unless replaced. Tests record them here, as the offscreen platform moves nothing.
using TTitleBarCommandSink = std::function<void(vcl::TCustomForm *form, vcl::WPARAM command)>;
// Null puts the form's WM_SYSCOMMAND back; returns the former sink.
TTitleBarCommandSink SetTitleBarCommandSink(TTitleBarCommandSink sink);

class TZELPopupTitleBar : public vcl::TCustomControl {
public:
    enum TTitleButton : std::uint8_t { tbClose, tbMaximize, tbMinimize, tbHelp };

    explicit TZELPopupTitleBar(rtl::TComponent *owner = nullptr);
    ~TZELPopupTitleBar() override;

    bool BaseLine() const { return fBaseLine; }
    void SetBaseLine(bool v);
    vcl::TColor BaseLineColor() const { return fBaseLineColor; }
    void SetBaseLineColor(vcl::TColor v);
    // Which buttons exist; help only together with close.
    vcl::TBorderIcons BorderIcons() const { return fBorderIcons; }
    void SetBorderIcons(vcl::TBorderIcons v);
    // Width and height of each button.
    int ButtonSize() const { return fButtonSize; }
    void SetButtonSize(int v);
    // Point size of the window-button characters.
    int IconFontSize() const { return fIconFontSize; }
    void SetIconFontSize(int v);
    // The buttons' glyphs (not owned; forgotten when the list goes).
    vcl::TCustomImageList *Images() const { return fImages; }
    void SetImages(vcl::TCustomImageList *v);
    // -1: the window-button character instead of a glyph.
    int ImageIndex(TTitleButton button) const { return fImageIndex[button]; }
    void SetImageIndex(TTitleButton button, int v);
    bool ShowCaption() const { return fShowCaption; }
    void SetShowCaption(bool v);
    // clDefault paints white.
    vcl::TColor TitleColor() const { return fTitleColor; }
    void SetTitleColor(vcl::TColor v);
    vcl::TColor TitleFontColor() const { return fTitleFontColor; }
    void SetTitleFontColor(vcl::TColor v);
    int TitleFontSize() const { return fTitleFontSize; }
    void SetTitleFontSize(int v);
    int TitleHeight() const { return fTitleHeight; }
    void SetTitleHeight(int v);
    // Sender: the help button.
    vcl::TNotifyEvent OnHelpClick;

    // The button, or null when its icon is not in BorderIcons.
    TZELButton *Button(TTitleButton button) const { return fButtons[button]; }
    // The owner when it is a form, else null.
    vcl::TCustomForm *OwnerForm() const;
    // Applies the settings to the owner form and lays the buttons out from the right.
    virtual void SetupTitleBar();
    // The caption's rectangle: from (16, 4) to the leftmost button less 2 (or the width
    // less 8) and the height less 4.
    vcl::TRect CaptionRect() const;

    void PaintOn(vcl::TCanvas &canvas);
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;
    void Loaded() override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
    void PlaceButton(TTitleButton which, int x, int y, const QString &character);
    void FreeButton(TTitleButton which);
    void ButtonClicked(TTitleButton which);
    template <class V> void Store(V &field, V value, bool setup);

    bool fBaseLine = true;
    vcl::TColor fBaseLineColor = vcl::clSilver;
    vcl::TBorderIcons fBorderIcons = vcl::TBorderIcons(vcl::biSystemMenu);
    int fButtonSize = 40;
    int fIconFontSize = 12;
    vcl::TCustomImageList *fImages = nullptr;
    int fImageIndex[4] = {-1, -1, -1, -1};
    bool fShowCaption = true;
    vcl::TColor fTitleColor = vcl::clDefault;
    vcl::TColor fTitleFontColor = vcl::TColor(3879724);
    int fTitleFontSize = 16;
    int fTitleHeight = 72;
    bool fFormStyled = false;
    TZELButton *fButtons[4] = {};
};

// Registers the bar with the form reader; once.
void RegisterZELPopupTitleBarClasses();
