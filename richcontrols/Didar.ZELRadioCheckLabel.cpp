#include "richcontrols/Didar.ZELRadioCheckLabel.h"

#include "foundation/GlobalFenetres.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Resources.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>

using namespace vcl;

namespace {

void RenderInto(TPicture &picture, const QString &name, int side)
{
    QSvgRenderer renderer(LoadResource(name));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    picture.LoadFromData(png);
}

constexpr TZELStatePictureNames kCheckPictures{"Coche_vide_SVG", "Coche_vide_DIS_SVG", "Coche_vide_HOV_SVG",
                                               "Coche_plein_SVG", "Coche_plein_DIS_SVG"};
constexpr TZELStatePictureNames kRadioPictures{"Radio_off_SVG", "radio_off_DIS_SVG", "radio_off_HOV_SVG",
                                               "Radio_on_SVG", "radio_on_DIS_SVG"};

void ApplyTexts(TAdvGraphicCheckLabel &label, const QString *uncheckedText, const QString *checkedText)
{
    if (uncheckedText)
        label.StateUnChecked().SetText(*uncheckedText);
    if (checkedText)
        label.StateChecked().SetText(*checkedText);
}

} // namespace

void LoadSvgStatePictures(TAdvGraphicCheckLabel &label, const TZELStatePictureNames &names, int pixelsPerInch)
{
    const int side = MulDiv(20, pixelsPerInch, 96);
    RenderInto(label.StateUnChecked().Picture(), QString::fromLatin1(names.Unchecked), side);
    RenderInto(label.StateUnChecked().DisabledPicture(), QString::fromLatin1(names.UncheckedDisabled), side);
    RenderInto(label.StateUnChecked().HoverPicture(), QString::fromLatin1(names.UncheckedHover), side);
    RenderInto(label.StateChecked().Picture(), QString::fromLatin1(names.Checked), side);
    RenderInto(label.StateChecked().DisabledPicture(), QString::fromLatin1(names.CheckedDisabled), side);
    // the checked state shows no hover picture
    label.StateChecked().HoverPicture().SetGraphic(nullptr);
}

TZELCheckLabel::TZELCheckLabel(rtl::TComponent *owner) : TPersoCheckLabel(owner)
{
    // the base constructors ran their own loaders: this class's pictures replace them
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TZELCheckLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK"))
        return TPersoCheckLabel::LoadStatePictures(name, uncheckedText, checkedText);
    LoadSvgStatePictures(*this, kCheckPictures, RecupererResolution());
    ApplyTexts(*this, uncheckedText, checkedText);
}

TZELRadioLabel::TZELRadioLabel(rtl::TComponent *owner) : TPersoRadioLabel(owner)
{
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TZELRadioLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK"))
        return TPersoRadioLabel::LoadStatePictures(name, uncheckedText, checkedText);
    LoadSvgStatePictures(*this, kRadioPictures, RecupererResolution());
    ApplyTexts(*this, uncheckedText, checkedText);
}

void RegisterZELRadioCheckLabelClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClass<TZELCheckLabel>(QStringLiteral("TZELCheckLabel"));
    RegisterClass<TZELRadioLabel>(QStringLiteral("TZELRadioLabel"));
}
