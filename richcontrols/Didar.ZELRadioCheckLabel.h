#pragma once
// The newer look of the library's check and radio labels: the same behaviour, with vector
// state pictures (drawn at the monitor's scale) and their own pictures for the disabled
// states and for hovering an unchecked box.
#include "controls/VivuRivizo.h"

class TZELCheckLabel : public TPersoCheckLabel {
public:
    explicit TZELCheckLabel(rtl::TComponent *owner = nullptr);
    // "CHECK": the "Coche_*_SVG" pictures; any other kind goes to the base.
    void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                           const QString *checkedText = nullptr) override;
};

class TZELRadioLabel : public TPersoRadioLabel {
public:
    explicit TZELRadioLabel(rtl::TComponent *owner = nullptr);
    // "CHECK": the "Radio_*_SVG" pictures; any other kind goes to the base.
    void LoadStatePictures(const QString &name, const QString *uncheckedText = nullptr,
                           const QString *checkedText = nullptr) override;
};

// Five resource names: unchecked, unchecked disabled, unchecked hover, checked, checked
// disabled.
struct TZELStatePictureNames {
    const char *Unchecked, *UncheckedDisabled, *UncheckedHover, *Checked, *CheckedDisabled;
};
// Renders each named SVG resource square at 20 pixels scaled to `pixelsPerInch` into the
// label's state settings; a missing resource raises the resource error.
void LoadSvgStatePictures(vcl::TAdvGraphicCheckLabel &label, const TZELStatePictureNames &names, int pixelsPerInch);

void RegisterZELRadioCheckLabelClasses();
