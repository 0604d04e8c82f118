#pragma once
// Picture drawing helpers of the owner-drawn buttons (a silhouette in one colour; grey,
// unchanged or over-saturated), and the library's check and radio labels, whose state
// pictures follow the monitor's resolution.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/PackControls.h"
#include "platform/vcl/Pictures.h"

// The whole picture stretched to `rect`, every pixel in `color` with its own alpha. An
// empty picture draws nothing.
void DrawPictureTinted(vcl::TCanvas &canvas, const vcl::TPicture &picture, vcl::TColor color, const vcl::TRect &rect);
// Mode 0 grey (luminance), 1 unchanged, 2 over-saturated; any other mode is 0.
void DrawPictureSaturated(vcl::TCanvas &canvas, const vcl::TPicture &picture, const vcl::TRect &rect, std::uint8_t mode);

// "96" below 120 pixels per inch, "144" from 144 up, "120" otherwise.
QString ResolutionSuffix(int pixelsPerInch);

class TPersoCheckLabel : public vcl::TAdvGraphicCheckLabel {
public:
    explicit TPersoCheckLabel(rtl::TComponent *owner = nullptr);
    // "CHECK": "Coche_vide" and "Coche_plein" for the monitor's resolution.
    void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                           const QString *checkedText = nullptr) override;
    // Pictures stored in a form file give way to the ones of the current resolution.
    void Loaded() override;

protected:
    // No hover tracking inside the box and no OnMouseMove.
    void MouseMove(vcl::TShiftState, int, int) override {}
    void LoadPictures(const QString &unchecked, const QString &checked, const QString *uncheckedText,
                      const QString *checkedText);
};

class TPersoRadioLabel : public TPersoCheckLabel {
public:
    explicit TPersoRadioLabel(rtl::TComponent *owner = nullptr);
    // "CHECK": "Radio_off" and "Radio_on" for the monitor's resolution.
    void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                           const QString *checkedText = nullptr) override;

protected:
    // A checked label ignores clicks, Space and Enter.
    void ToggleChecked() override;
    // Checking unchecks the radio buttons and radio labels of the same parent first.
    void CheckClicked() override;
};

void RegisterVivuRivizoClasses();
