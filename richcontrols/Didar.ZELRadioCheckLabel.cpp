/*
 * Gives check and radio labels SVG pictures for the "CHECK" kind and leaves other kinds to the
 * base classes. Both classes follow one path: LoadStatePictures picks a set of resource names,
 * LoadSvgStatePictures reads and sets the five pictures, then ApplyTexts sets the captions. For
 * another kind the disabled and hover pictures are cleared first, then the base loader runs.
 */
#include "richcontrols/Didar.ZELRadioCheckLabel.h"

#include "foundation/GlobalFenetres.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GraphicsErrors.h"
#include "richcontrols/Didar.Glyphs.h"

#include <array>

using namespace vcl;

namespace {

// Filled by position, so the order must follow the fields of TZELStatePictureNames: unchecked, its
// disabled and hover forms, then checked and its disabled form.
constexpr TZELStatePictureNames kCheckPictures{"Coche_vide_SVG", "Coche_vide_DIS_SVG", "Coche_vide_HOV_SVG",
                                               "Coche_plein_SVG", "Coche_plein_DIS_SVG"};
constexpr TZELStatePictureNames kRadioPictures{"Radio_off_SVG", "radio_off_DIS_SVG", "radio_off_HOV_SVG",
                                               "Radio_on_SVG", "radio_on_DIS_SVG"};

TSvgGraphic SvgPicture(const char *name, int side)
{
    const QString resource = QString::fromLatin1(name);
    const ISVG document = LoadSvgFromResource(resource);
    if (!document)
        throw EResNotFound(texts::ResNotFound.arg(resource));
    TSvgGraphic graphic;
    graphic.LoadFromData(document->Source().toUtf8());
    graphic.SetSize(side, side);
    return graphic;
}

// A null pointer leaves that state's text alone, while an empty string replaces it with an empty
// one.
void ApplyTexts(TAdvGraphicCheckLabel &label, const QString *uncheckedText, const QString *checkedText)
{
    if (uncheckedText)
        label.StateUnChecked().SetText(*uncheckedText);
    if (checkedText)
        label.StateChecked().SetText(*checkedText);
}

// The disabled and hover pictures belong to the vector "CHECK" set: another kind's
// pictures come from the base loader alone, and a heart must not turn into a box when
// it is disabled or hovered.
void ForgetVectorExtras(TAdvGraphicCheckLabel &label)
{
    for (TLabelSettings *s : {&label.StateUnChecked(), &label.StateChecked()}) {
        s->DisabledPicture().SetGraphic(nullptr);
        s->HoverPicture().SetGraphic(nullptr);
    }
}

} // namespace

void LoadSvgStatePictures(TAdvGraphicCheckLabel &label, const TZELStatePictureNames &names, int pixelsPerInch)
{
    // At 144 DPI this gives 30 pixels, at 96 the plain 20.
    const int side = MulDiv(20, pixelsPerInch, 96);
    // every document read before any is set: a missing one changes nothing
    const std::array pictures{SvgPicture(names.Unchecked, side), SvgPicture(names.UncheckedDisabled, side),
                              SvgPicture(names.UncheckedHover, side), SvgPicture(names.Checked, side),
                              SvgPicture(names.CheckedDisabled, side)};
    label.StateUnChecked().Picture().SetGraphic(&pictures[0]);
    label.StateUnChecked().DisabledPicture().SetGraphic(&pictures[1]);
    label.StateUnChecked().HoverPicture().SetGraphic(&pictures[2]);
    label.StateChecked().Picture().SetGraphic(&pictures[3]);
    label.StateChecked().DisabledPicture().SetGraphic(&pictures[4]);
    label.StateChecked().HoverPicture().SetGraphic(nullptr);
}

// During construction a virtual call reaches no further than the class being built, so the base
// constructors could not run this override; hence the call here. A missing resource makes the
// construction throw.
TZELCheckLabel::TZELCheckLabel(rtl::TComponent *owner) : TPersoCheckLabel(owner)
{
    // the base constructors ran their own loaders: this class's pictures replace them
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TZELCheckLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    // The comparison is case-sensitive: "check" goes to the base loader.
    if (name != QLatin1String("CHECK")) {
        ForgetVectorExtras(*this);
        return TPersoCheckLabel::LoadStatePictures(name, uncheckedText, checkedText);
    }
    // Pictures go first: if a resource is missing, the exception leaves the texts untouched too.
    LoadSvgStatePictures(*this, kCheckPictures, RecupererResolution());
    ApplyTexts(*this, uncheckedText, checkedText);
}

TZELRadioLabel::TZELRadioLabel(rtl::TComponent *owner) : TPersoRadioLabel(owner)
{
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TZELRadioLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK")) {
        ForgetVectorExtras(*this);
        return TPersoRadioLabel::LoadStatePictures(name, uncheckedText, checkedText);
    }
    LoadSvgStatePictures(*this, kRadioPictures, RecupererResolution());
    ApplyTexts(*this, uncheckedText, checkedText);
}

void RegisterZELRadioCheckLabelClasses()
{
    // Later calls return at once, so more than one caller may ask for the registration.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClass<TZELCheckLabel>(QStringLiteral("TZELCheckLabel"));
    RegisterClass<TZELRadioLabel>(QStringLiteral("TZELRadioLabel"));
}
