#include "controls/VivuRivizo.h"

#include "foundation/GlobalFenetres.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/StdCtrls.h"

using namespace vcl;

namespace {

// Pixels of the picture with alpha, or null for a picture with nothing to draw.
const QImage *PicturePixels(const TPicture &picture)
{
    const TGraphic *g = picture.Graphic();
    if (!g || g->Empty() || g->Image().width() <= 0 || g->Image().height() <= 0)
        return nullptr;
    return &g->Image();
}

void DrawThrough(TCanvas &canvas, const QImage &image, const TRect &rect, const TGPImageAttributes *attributes)
{
    TGPGraphics graphics(canvas.Handle());
    graphics.DrawImage(TGPImage(image),
                       MakeRect(float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height())), 0, 0,
                       float(image.width()), float(image.height()), UnitPixel, attributes);
}

} // namespace

void DrawPictureTinted(TCanvas &canvas, const TPicture &picture, TColor color, const TRect &rect)
{
    // an empty picture ends this drawing only, never the paint that asked for it
    const QImage *image = PicturePixels(picture);
    if (!image)
        return;
    const std::uint32_t rgb = std::uint32_t(ColorToRGB(color));
    TColorMatrix m{};
    m[3][3] = 1;
    m[4][0] = float(GetRValue(rgb)) / 255.0f;
    m[4][1] = float(GetGValue(rgb)) / 255.0f;
    m[4][2] = float(GetBValue(rgb)) / 255.0f;
    TGPImageAttributes attributes;
    attributes.SetColorMatrix(m);
    DrawThrough(canvas, *image, rect, &attributes);
}

void DrawPictureSaturated(TCanvas &canvas, const TPicture &picture, const TRect &rect, std::uint8_t mode)
{
    const QImage *image = PicturePixels(picture);
    if (!image)
        return;
    if (mode == 1) {
        DrawThrough(canvas, *image, rect, nullptr);
        return;
    }
    const float s = mode == 2 ? 2.0f : 0.0f;
    const float x = 1 - s;
    const float weights[3] = {0.3086f, 0.6094f, 0.082f};
    TColorMatrix m{};
    for (int in = 0; in < 3; ++in)
        for (int out = 0; out < 3; ++out)
            m[in][out] = weights[in] * x + (in == out ? s : 0);
    m[3][3] = 1;
    m[4][4] = 1;
    TGPImageAttributes attributes;
    attributes.SetColorMatrix(m);
    DrawThrough(canvas, *image, rect, &attributes);
}

QString ResolutionSuffix(int ppi)
{
    if (ppi >= 144)
        return QStringLiteral("144");
    if (ppi < 120)
        return QStringLiteral("96");
    return QStringLiteral("120");
}

// --- TPersoCheckLabel

TPersoCheckLabel::TPersoCheckLabel(rtl::TComponent *owner) : TAdvGraphicCheckLabel(owner)
{
    SetParentColor(true);
    SetTabStop(false);
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TPersoCheckLabel::LoadPictures(const QString &unchecked, const QString &checked, const QString *uncheckedText,
                                    const QString *checkedText)
{
    const QString suffix = ResolutionSuffix(RecupererResolution());
    StateUnChecked().Picture().LoadFromResourceName(unchecked + suffix);
    StateChecked().Picture().LoadFromResourceName(checked + suffix);
    if (uncheckedText)
        StateUnChecked().SetText(*uncheckedText);
    if (checkedText)
        StateChecked().SetText(*checkedText);
}

void TPersoCheckLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK"))
        return TAdvGraphicCheckLabel::LoadStatePictures(name, uncheckedText, checkedText);
    LoadPictures(QStringLiteral("Coche_vide"), QStringLiteral("Coche_plein"), uncheckedText, checkedText);
}

void TPersoCheckLabel::Loaded()
{
    TAdvGraphicCheckLabel::Loaded();
    if (Kind() == ckCheck)
        LoadStatePictures(QStringLiteral("CHECK"));
}

// --- TPersoRadioLabel

TPersoRadioLabel::TPersoRadioLabel(rtl::TComponent *owner) : TPersoCheckLabel(owner)
{
    // the base constructor loaded the check pictures: a radio label shows its own
    LoadStatePictures(QStringLiteral("CHECK"));
}

void TPersoRadioLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    if (name != QLatin1String("CHECK"))
        return TPersoCheckLabel::LoadStatePictures(name, uncheckedText, checkedText);
    LoadPictures(QStringLiteral("Radio_off"), QStringLiteral("Radio_on"), uncheckedText, checkedText);
}

void TPersoRadioLabel::ToggleChecked()
{
    if (!Checked())
        TPersoCheckLabel::ToggleChecked();
}

void TPersoRadioLabel::CheckClicked()
{
    if (Checked() && Parent()) {
        TWinControl *parent = Parent();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            if (c == this)
                continue;
            if (auto *button = dynamic_cast<TRadioButton *>(c))
                button->SetChecked(false);
            else if (auto *label = dynamic_cast<TPersoRadioLabel *>(c))
                label->SetChecked(false);
        }
    }
    TPersoCheckLabel::CheckClicked();
}

void RegisterVivuRivizoClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClass<TPersoCheckLabel>(QStringLiteral("TPersoCheckLabel"));
    RegisterClass<TPersoRadioLabel>(QStringLiteral("TPersoRadioLabel"));
}
