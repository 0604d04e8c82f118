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

// The five pictures of the "CHECK" kind, by resource name.
struct TZELStatePictureNames {
    const char *Unchecked, *UncheckedDisabled, *UncheckedHover, *Checked, *CheckedDisabled;
};
// Each SVG resource, read through the library's SVG documents, as a vector picture of
// 20 pixels square at 96 DPI scaled to `pixelsPerInch`, into the label's state settings;
// the checked state has no hover picture. A missing resource raises the resource error
// and leaves the pictures as they were.
void LoadSvgStatePictures(vcl::TAdvGraphicCheckLabel &label, const TZELStatePictureNames &names, int pixelsPerInch);

void RegisterZELRadioCheckLabelClasses();
