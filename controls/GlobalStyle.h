#pragma once
// The suite's brand colours, named for form files and colour texts, and the drawing
// routines shared by the owner-drawn controls: background fills, recoloured SVG glyphs,
// aligned captions, icon and picture rectangles, and a few colour conversions.
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PackControls.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

#include <QString>

// --- brand colours (TColor values)

constexpr vcl::TColor ColorBrandPrimary050 = vcl::TColor(16444645);
constexpr vcl::TColor ColorBrandPrimary100 = vcl::TColor(16244176);
constexpr vcl::TColor ColorBrandPrimary200 = vcl::TColor(16038826);
constexpr vcl::TColor ColorBrandPrimary300 = vcl::TColor(14848385);
constexpr vcl::TColor ColorBrandPrimary400 = vcl::TColor(14772057);
constexpr vcl::TColor ColorBrandPrimary500 = vcl::TColor(14305848);
constexpr vcl::TColor ColorBrandPrimary600 = vcl::TColor(12400939);
constexpr vcl::TColor ColorBrandPrimary700 = vcl::TColor(10166805);
constexpr vcl::TColor ColorBrandPrimary800 = vcl::TColor(8263693);
constexpr vcl::TColor ColorBrandPrimary900 = vcl::TColor(6297091);
constexpr vcl::TColor ColorBrandSecondary050 = vcl::TColor(16710899);
constexpr vcl::TColor ColorBrandSecondary100 = vcl::TColor(16513518);
constexpr vcl::TColor ColorBrandSecondary200 = vcl::TColor(16184289);
constexpr vcl::TColor ColorBrandSecondary300 = vcl::TColor(15196341);
constexpr vcl::TColor ColorBrandSecondary400 = vcl::TColor(13681523);
constexpr vcl::TColor ColorBrandSecondary500 = vcl::TColor(11705371);
constexpr vcl::TColor ColorBrandSecondary600 = vcl::TColor(10653212);
constexpr vcl::TColor ColorBrandSecondary700 = vcl::TColor(9338134);
constexpr vcl::TColor ColorBrandSecondary800 = vcl::TColor(7036432);
constexpr vcl::TColor ColorBrandSecondary900 = vcl::TColor(4668939);
constexpr vcl::TColor ColorBrandGrey050 = vcl::TColor(16448250);
constexpr vcl::TColor ColorBrandGrey100 = vcl::TColor(16119285);
constexpr vcl::TColor ColorBrandGrey200 = vcl::TColor(15592942);
constexpr vcl::TColor ColorBrandGrey300 = vcl::TColor(14474202);
constexpr vcl::TColor ColorBrandGrey400 = vcl::TColor(14078927);
constexpr vcl::TColor ColorBrandGrey500 = vcl::TColor(12696759);
constexpr vcl::TColor ColorBrandGrey600 = vcl::TColor(10131348);
constexpr vcl::TColor ColorBrandGrey700 = vcl::TColor(7762026);
constexpr vcl::TColor ColorBrandGrey800 = vcl::TColor(5656650);
constexpr vcl::TColor ColorBrandGrey900 = vcl::TColor(3879724);

// Short names of the shades, for the look tables of the buttons; the four last are the
// alert looks' colours outside the brand's palette.
namespace BrandShades {
constexpr vcl::TColor W = vcl::clWhite, N = vcl::clNone;
constexpr vcl::TColor P050 = ColorBrandPrimary050, P400 = ColorBrandPrimary400, P500 = ColorBrandPrimary500,
                      P600 = ColorBrandPrimary600, P700 = ColorBrandPrimary700, P900 = ColorBrandPrimary900;
constexpr vcl::TColor S050 = ColorBrandSecondary050, S100 = ColorBrandSecondary100,
                      S200 = ColorBrandSecondary200, S500 = ColorBrandSecondary500,
                      S700 = ColorBrandSecondary700, S800 = ColorBrandSecondary800,
                      S900 = ColorBrandSecondary900;
constexpr vcl::TColor G100 = ColorBrandGrey100, G600 = ColorBrandGrey600, G700 = ColorBrandGrey700,
                      G900 = ColorBrandGrey900;
constexpr vcl::TColor Pink = vcl::TColor(15263231), Red = vcl::TColor(2437337), DarkRed = vcl::TColor(923798),
                      Blood = vcl::TColor(67401);
} // namespace BrandShades

// The brand names first (identifiers without regard to ASCII case), then the look-ups
// that were registered for TColor before ours; false when no one knows the value.
bool IdentToColorBrand(const QString &ident, int &value);
bool ColorBrandToIdent(int value, QString &ident);

// Chains the brand names in front of the colour identifiers of TColor, once per process
// however often it is called; the matching last unregistration takes them out again.
void RegisterColorBrand();
void UnregisterColorBrand();

// --- drawing on a custom control (its canvas and font)

// The pack's GDI+ fill over the rectangle, on a GDI+ surface of the canvas.
void DessinerFondControle(vcl::TCustomControl &control, const vcl::TGPRectF &rect, vcl::TColor color,
                          vcl::TColor colorTo, vcl::TColor colorMirror, vcl::TColor colorMirrorTo,
                          vcl::TColor borderColor, int borderWidth, vcl::TFillRoundingType roundingType, int rounding,
                          vcl::SmoothingMode smoothingMode);
// Greyed when the control is disabled.
void DessinerGlypheImageList(vcl::TCustomControl &control, const vcl::TCustomImageList *images, int index,
                             vcl::TColor color, const vcl::TRect &rect);
// The caption in the control's font, transparent; nothing for an empty text.
void DessinerTexteControle(vcl::TCustomControl &control, const vcl::TRect &rect, const QString &text, bool wordWrap,
                           vcl::TAlignment alignment, bool useLayout, vcl::TTextLayout layout);

// The icon at the left (right) of the text rectangle, centred vertically; the text
// rectangle gives up the icon's width and the gap.
vcl::TRect ExtraireRectIconeGauche(vcl::TRect &textRect, int iconHeight, int iconWidth, int gap);
vcl::TRect ExtraireRectIconeDroite(vcl::TRect &textRect, int iconHeight, int iconWidth, int gap);
vcl::TGPRectF RectEnGPRectF(const vcl::TRect &rect);

// --- global routines

// An SVG list item drawn with its default ink "#212121" (and "#2C333B") in `color`
// (clDefault and clNone: "#2C333B"), in grey when disabled, keeping its aspect; an item
// of another list drawn at rect's top-left corner; nothing without a list or for an index
// it does not have. A document that does not parse draws nothing.
void DessinerGlyphe(vcl::TCanvas &canvas, const vcl::TCustomImageList *images, int index, vcl::TColor color,
                    const vcl::TRect &rect, bool disabled);
// "#rrggbb", lower case, system colours resolved.
QString CouleurEnHexa(vcl::TColor color);
// Centred in rect less the margin, height / width = ratio.
vcl::TRect CalculerRectProportionnel(const vcl::TRect &rect, int margin, double ratio);
vcl::TRect CalculerRectImage(const vcl::TRect &rect, int margin, const vcl::TPicture &picture);
// Each channel less MulDiv(channel, percent, 100).
vcl::TColor AssombrirCouleur(vcl::TColor color, int percent);
// Saturation matrix of factor 2 over the luminance weights, clamped.
vcl::TColor SaturerCouleur(vcl::TColor color);
// Item `index` of the SVG list loaded into the picture; false without picture or list, or
// for an index outside the list. A document the picture cannot read raises the picture's
// EInvalidGraphic.
bool ChargerImageSVG(vcl::TPicture *picture, const vcl::TSvgImageList *collection, int index);
