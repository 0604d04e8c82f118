/*
 * Translates the brand colours to and from their names, and gives owner-drawn controls their
 * painting helpers. The name look-ups form a chain: registration remembers the TColor converters
 * found at that moment and puts its own pair in front, and that pair falls back on the remembered
 * one. The chain lives in three plain process-wide variables, so registering and unregistering
 * must be paired and not run on two threads at once. The drawing half keeps no state: the control
 * wrappers take canvas, font or enabled state from the control, and the rectangle and colour
 * helpers work from their arguments alone.
 */
#include "controls/GlobalStyle.h"

#include "platform/rtl/Numbers.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/IdentMaps.h"

#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>

using namespace vcl;

namespace {

// The search order of both look-ups.
constexpr std::array<TIdentMapEntry, 30> kBrandColors{{
    {ColorBrandPrimary050, "ColorBrandPrimary050"},     {ColorBrandPrimary100, "ColorBrandPrimary100"},
    {ColorBrandPrimary200, "ColorBrandPrimary200"},     {ColorBrandPrimary300, "ColorBrandPrimary300"},
    {ColorBrandPrimary400, "ColorBrandPrimary400"},     {ColorBrandPrimary500, "ColorBrandPrimary500"},
    {ColorBrandPrimary600, "ColorBrandPrimary600"},     {ColorBrandPrimary700, "ColorBrandPrimary700"},
    {ColorBrandPrimary800, "ColorBrandPrimary800"},     {ColorBrandPrimary900, "ColorBrandPrimary900"},
    {ColorBrandSecondary050, "ColorBrandSecondary050"}, {ColorBrandSecondary100, "ColorBrandSecondary100"},
    {ColorBrandSecondary200, "ColorBrandSecondary200"}, {ColorBrandSecondary300, "ColorBrandSecondary300"},
    {ColorBrandSecondary400, "ColorBrandSecondary400"}, {ColorBrandSecondary500, "ColorBrandSecondary500"},
    {ColorBrandSecondary600, "ColorBrandSecondary600"}, {ColorBrandSecondary700, "ColorBrandSecondary700"},
    {ColorBrandSecondary800, "ColorBrandSecondary800"}, {ColorBrandSecondary900, "ColorBrandSecondary900"},
    {ColorBrandGrey050, "ColorBrandGrey050"},           {ColorBrandGrey100, "ColorBrandGrey100"},
    {ColorBrandGrey200, "ColorBrandGrey200"},           {ColorBrandGrey300, "ColorBrandGrey300"},
    {ColorBrandGrey400, "ColorBrandGrey400"},           {ColorBrandGrey500, "ColorBrandGrey500"},
    {ColorBrandGrey600, "ColorBrandGrey600"},           {ColorBrandGrey700, "ColorBrandGrey700"},
    {ColorBrandGrey800, "ColorBrandGrey800"},           {ColorBrandGrey900, "ColorBrandGrey900"},
}};

// What was registered for TColor before the brand names, read once when they join.
TIdentToInt gPreviousIdentToInt = nullptr;
TIntToIdent gPreviousIntToIdent = nullptr;
// Registrations not yet undone; only the steps from 0 to 1 and from 1 to 0 touch the registry.
int gRegistrations = 0;

QMetaType ColorType() { return QMetaType::fromType<TColor>(); }

// Clamped while still 64 bits wide, then narrowed: 269.14 gives 255, -3.2 gives 0.
int Channel(double v) { return int(std::clamp<std::int64_t>(rtl::Round(v), 0, 255)); }

} // namespace

bool IdentToColorBrand(const QString &ident, int &value)
{
    if (IdentToInt(ident, value, kBrandColors))
        return true;
    // Null when no converter stood before ours, or when ours is not registered; an unknown name
    // then gives false.
    return gPreviousIdentToInt && gPreviousIdentToInt(ident, value);
}

bool ColorBrandToIdent(int value, QString &ident)
{
    if (IntToIdent(value, ident, kBrandColors))
        return true;
    return gPreviousIntToIdent && gPreviousIntToIdent(value, ident);
}

void RegisterColorBrand()
{
    // The count goes up even when nothing else is done, so that each caller owes one
    // unregistration.
    if (gRegistrations++ > 0)
        return;
    // The earlier converters must be read before ours are registered: read afterwards, the search
    // could return our own functions, which would then call themselves without end on an unknown
    // name.
    gPreviousIdentToInt = FindIdentToInt(ColorType());
    gPreviousIntToIdent = FindIntToIdent(ColorType());
    RegisterIntegerConsts(ColorType(), IdentToColorBrand, ColorBrandToIdent);
}

void UnregisterColorBrand()
{
    // The test for zero comes first and keeps a surplus call from driving the count negative,
    // which would upset the next registration.
    if (gRegistrations == 0 || --gRegistrations > 0)
        return;
    // Ours leave the registry before the remembered pair is cleared, so the fallback works for as
    // long as they can be reached through it.
    UnregisterIntegerConsts(ColorType(), IdentToColorBrand, ColorBrandToIdent);
    gPreviousIdentToInt = nullptr;
    gPreviousIntToIdent = nullptr;
}

// --- drawing on a custom control

void DessinerFondControle(TCustomControl &control, const TGPRectF &rect, TColor color, TColor colorTo,
                          TColor colorMirror, TColor colorMirrorTo, TColor borderColor, int borderWidth,
                          TFillRoundingType roundingType, int rounding, SmoothingMode smoothingMode)
{
    TGDIPFill fill;
    fill.Color = color;
    fill.ColorTo = colorTo;
    fill.ColorMirror = colorMirror;
    fill.ColorMirrorTo = colorMirrorTo;
    fill.BorderColor = borderColor;
    fill.BorderWidth = borderWidth;
    fill.Rounding = rounding;
    fill.RoundingType = roundingType;
    TGPGraphics graphics(control.Canvas().Handle());
    // Set before the fill, since it applies only to what is drawn afterwards.
    graphics.SetSmoothingMode(smoothingMode);
    fill.Fill(graphics, rect);
}

void DessinerGlypheImageList(TCustomControl &control, const TCustomImageList *images, int index, TColor color,
                             const TRect &rect)
{
    DessinerGlyphe(control.Canvas(), images, index, color, rect, !control.Enabled());
}

void DessinerTexteControle(TCustomControl &control, const TRect &rect, const QString &text, bool wordWrap,
                           TAlignment alignment, bool useLayout, TTextLayout layout)
{
    if (text.isEmpty())
        return;
    TCanvas &canvas = control.Canvas();
    canvas.SetFont(control.Font());
    canvas.Brush().SetStyle(bsClear);
    unsigned flags = alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (useLayout)
        flags |= layout == tlCenter ? DT_VCENTER : layout == tlBottom ? DT_BOTTOM : DT_TOP;
    // The caller's rectangle is const; the drawing call takes one it may change, hence the copy.
    TRect r = rect;
    // DT_VCENTER and DT_BOTTOM act on single-line text only, so this branch can leave the vertical
    // placing to the flags.
    if (!wordWrap) {
        canvas.TextRect(r, text, flags | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        return;
    }
    // DT_CALCRECT draws nothing and rewrites the rectangle it is given, so the measuring has a
    // copy of its own and r keeps the full width and height.
    TRect measured = r;
    // A wrapped block is centred by lowering its top: a height of 40 in a rectangle of 100 moves
    // the top down by 30. A block taller than the rectangle starts at the top and, with DT_NOCLIP,
    // runs on past the bottom.
    const int h = canvas.TextRect(measured, text, flags | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    if (h < r.Height())
        r.Top += (r.Height() - h) / 2;
    canvas.TextRect(r, text, flags | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
}

TRect ExtraireRectIconeGauche(TRect &textRect, int iconHeight, int iconWidth, int gap)
{
    // For a text rectangle (10, 0, 110, 40), a 16 x 16 icon and a gap of 4, the icon gets (10, 12,
    // 26, 28) and the text then starts at 30. The icon is computed first because it needs the old
    // left edge.
    const int top = textRect.Top + (textRect.Height() - iconHeight) / 2;
    const TRect icon = Rect(textRect.Left, top, textRect.Left + iconWidth, top + iconHeight);
    textRect.Left += iconWidth + gap;
    return icon;
}

TRect ExtraireRectIconeDroite(TRect &textRect, int iconHeight, int iconWidth, int gap)
{
    // Mirror of the left version: with the same numbers the icon gets (94, 12, 110, 28) and the
    // text ends at 90. Calling both on one rectangle leaves the caption the space between two
    // icons.
    const int top = textRect.Top + (textRect.Height() - iconHeight) / 2;
    const TRect icon = Rect(textRect.Right - iconWidth, top, textRect.Right, top + iconHeight);
    textRect.Right -= iconWidth + gap;
    return icon;
}

TGPRectF RectEnGPRectF(const TRect &rect)
{
    // The GDI+ rectangle takes a width and a height where TRect holds right and bottom edges.
    return MakeRect(float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height()));
}

// --- global routines

void DessinerGlyphe(TCanvas &canvas, const TCustomImageList *images, int index, TColor color, const TRect &rect,
                    bool disabled)
{
    if (!images || !images->IsValidIndex(index))
        return;
    if (auto *svgList = dynamic_cast<const TSvgImageList *>(images)) {
        // A copy of the document: recolouring is a text replacement and must not reach the list's
        // item.
        QString svg = svgList->Item(index)->Svg();
        if (color == clDefault || color == clNone) {
            svg.replace(QStringLiteral("#212121"), QStringLiteral("#2C333B"));
        } else {
            // The replacement is case-sensitive and looks for these two spellings only; other
            // colours in the document stay as they are.
            const QString hex = CouleurEnHexa(color);
            svg.replace(QStringLiteral("#212121"), hex);
            svg.replace(QStringLiteral("#2C333B"), hex);
        }
        QImage image = RenderSvg(svg, QSize(rect.Width(), rect.Height()));
        if (image.isNull())
            return;
        // Greyed after the recolouring, so a disabled glyph shows the grey of the requested
        // colour.
        if (disabled)
            GrayScaleImage(image);
        DrawImage(canvas.Handle(), rect, image, image.rect());
        return;
    }
    // Images of other lists cannot be recoloured here: color is ignored, and only the position of
    // rect counts, not its size.
    images->Draw(canvas, rect.Left, rect.Top, index, !disabled);
}

QString CouleurEnHexa(TColor color)
{
    // TColor keeps red in its lowest byte, the reverse of the text's order: 14305848 is 0xDA4A38
    // and gives "#384ada".
    const auto rgb = std::uint32_t(ColorToRGB(color));
    return QString::asprintf("#%.2x%.2x%.2x", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TRect CalculerRectProportionnel(const TRect &rect, int margin, double ratio)
{
    // A margin wider than half the rectangle leaves a size of 0 instead of a negative one.
    const int w = std::max(0, rect.Width() - 2 * margin);
    const int h = std::max(0, rect.Height() - 2 * margin);
    // The full width is tried first, and the height decides only if the result is too tall. In (0,
    // 0, 200, 100) with margin 10 and ratio 0.5, the room is 180 x 80; a height of 90 does not
    // fit, so the size becomes 160 x 80 and the result (20, 10, 180, 90).
    int th = int(rtl::Round(w * ratio));
    int tw = w;
    if (h < th) {
        tw = ratio != 0 ? int(rtl::Round(h / ratio)) : w;
        th = h;
    }
    const int left = rect.Left + margin + (w - tw) / 2;
    const int top = rect.Top + margin + (h - th) / 2;
    return Rect(left, top, left + tw, top + th);
}

TRect CalculerRectImage(const TRect &rect, int margin, const TPicture &picture)
{
    // Avoids dividing by a zero width; the rectangle then comes back whole, margin included.
    if (picture.Width() == 0)
        return rect;
    return CalculerRectProportionnel(rect, margin, double(picture.Height()) / picture.Width());
}

TColor AssombrirCouleur(TColor color, int percent)
{
    const auto rgb = std::uint32_t(ColorToRGB(color));
    // MulDiv rounds to the nearest: 255 at 10 percent loses 26 and gives 229. A percent from 0
    // (unchanged) to 100 (black) keeps the channels within a byte.
    auto darker = [percent](int channel) { return channel - MulDiv(channel, percent, 100); };
    return RGB(darker(GetRValue(rgb)), darker(GetGValue(rgb)), darker(GetBValue(rgb)));
}

TColor SaturerCouleur(TColor color)
{
    const auto rgb = std::uint32_t(color);
    const float r = float(GetRValue(rgb)), g = float(GetGValue(rgb)), b = float(GetBValue(rgb));
    // The weights of each row add up to 1, so greys stay unchanged while other colours move away
    // from grey: (200, 100, 100) gives (269.14, 69.14, 69.14), clamped and rounded to (255, 69,
    // 69).
    const float r2 = 1.6914f * r - 0.6094f * g - 0.0820f * b;
    const float g2 = -0.3086f * r + 1.3906f * g - 0.0820f * b;
    const float b2 = -0.3086f * r - 0.6094f * g + 1.918f * b;
    return RGB(Channel(r2), Channel(g2), Channel(b2));
}

bool ChargerImageSVG(TPicture *picture, const TSvgImageList *collection, int index)
{
    if (!picture || !collection || !collection->IsValidIndex(index))
        return false;
    // The picture holds the document drawn at its own size: pictures here are pixels.
    QSvgRenderer renderer(collection->Item(index)->Svg().toUtf8());
    const QSize size = renderer.defaultSize();
    // Raised before the picture is touched, so it keeps its former content.
    if (!renderer.isValid() || size.isEmpty())
        throw EInvalidGraphic(texts::InvalidImage);
    TBitmap bitmap;
    bitmap.MutableImage() = RenderSvg(collection->Item(index)->Svg(), size);
    bitmap.SetAlphaFormat(afPremultiplied);
    picture->SetGraphic(&bitmap);
    return true;
}
