/*
 * Sizes and draws a push button from an appearance, a set of colours, margins and flags that a
 * named look fills in one step. An appearance reports its changes through OnChange to whoever
 * holds it: a button measures and repaints itself, a styler does the same for the buttons linked
 * to it. Measuring and painting both read the current appearance, which is the styler's while one
 * is linked, with a few values still taken from the button's own. The button's styler pointer and
 * the styler's button list must change together, and the destructors on both sides undo the link.
 * The last function publishes the classes to the form reader.
 */
#include "controls/Didar.ZELButton.h"

#include "controls/GDIPUtils.h"
#include "controls/GlobalStyle.h"
#include "foundation/GlobalProcessus.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"

#include <cmath>
#include <utility>

using namespace vcl;

// --- TZELButtonAppearance

TZELButtonAppearance::TZELButtonAppearance(rtl::TComponent *owner) : fOwner(owner)
{
    // Replaces the field defaults, so the margins start at 16, 12 and 4 rather than 15. OnChange
    // is still empty here, so nobody is notified.
    ApplyLook(blPrimary);
}

void TZELButtonAppearance::Changed()
{
    // Empty during construction, and again once the owner's destructor has cleared it.
    if (OnChange)
        OnChange(this);
}

void TZELButtonAppearance::SetOpacity(int v)
{
    // The clamp comes before the comparison: 150 becomes 100, which is no change if the opacity
    // was 100 already.
    if (StoreChanged(fOpacity, std::clamp(v, 0, 100)))
        Changed();
}

void TZELButtonAppearance::SetPicture(const TPicture &picture)
{
    if (CopyPicture(fPicture, picture))
        Changed();
}

// A look that differs overwrites the colours, margins and opacity, so values set one by one must
// be set after it. In design mode, choosing the same look again restores the values it defines.
void TZELButtonAppearance::SetLook(TZELButtonLook look)
{
    // at run time the same look again keeps the colours set one by one
    if ((fOwner && fOwner->HasState(rtl::csDesigning)) || look != fLook) {
        ApplyLook(look);
        return;
    }
    fLook = look;
}

namespace {

// The border and fill arrays are indexed normal, hot, down, disabled; caption stops at down. The
// disabled caption and picture colours stand apart because blToolBar gives them different values.
struct LookColours {
    TColor border[4];
    TColor fill[4];
    TColor caption[3]; // the picture's too
    TColor captionDisable;
    TColor pictureDisable;
};

// Looks that share a row differ elsewhere: blContentPrimary has the colours of blGhost, but
// ApplyLook gives it square corners and PaintOn a bold caption when hot or down.
LookColours ColoursOf(TZELButtonLook look)
{
    using namespace BrandShades;
    switch (look) {
    case blPrimary: return {{W, W, W, N}, {P500, P700, P900, G100}, {W, W, W}, G600, G600};
    case blSecondary: return {{W, W, W, N}, {S500, S700, S900, G100}, {W, W, W}, G600, G600};
    case blOutlinedPrimary:
    case blOutlinedIcon: return {{P500, P500, P900, N}, {W, P050, P050, G100}, {P500, P500, P900}, G600, G600};
    case blOutlinedSecondary: return {{S500, S500, S900, N}, {W, S100, S100, G100}, {S500, S500, S900}, G600, G600};
    case blGhost:
    case blContentPrimary: return {{N, N, N, N}, {N, P050, P050, N}, {P500, P600, P900}, G600, G600};
    case blGhostSecondary:
    case blContentSecondary: return {{N, N, N, N}, {N, S050, S200, N}, {S500, S800, S900}, G600, G600};
    case blUnderlined: return {{N, N, N, N}, {N, N, N, N}, {P500, P700, P900}, G600, G600};
    case blAlert: return {{Red, Red, Blood, N}, {W, Pink, Pink, G100}, {Red, Red, DarkRed}, G600, G600};
    case blGhostAlert: return {{N, N, N, N}, {N, Pink, Pink, G100}, {Red, Red, DarkRed}, G600, G600};
    case blMinimalIcon: return {{N, N, N, N}, {N, P050, P050, N}, {G900, P500, P900}, G600, G600};
    case blNavigation: return {{N, N, N, N}, {P500, P700, P400, W}, {W, W, W}, W, W};
    case blStatusBar: return {{G900, G900, G900, G900}, {G900, G900, G900, G900}, {W, W, W}, W, W};
    case blToolBar: return {{N, S700, S700, N}, {N, N, S050, G100}, {G900, G900, G900}, G700, G900};
    case blCustom: break;
    }
    // Reached for blCustom, which ApplyLook filters out before it calls this function.
    return {};
}

} // namespace

// Writes the fields directly instead of through the setters, so a whole look costs one
// notification. Alignment, picture, picture position, stretch, image index and HideCaption belong
// to no look and keep their values; blCustom keeps all the others too.
void TZELButtonAppearance::ApplyLook(TZELButtonLook look)
{
    if (look != blCustom) {
        const LookColours c = ColoursOf(look);
        fBorderColor = c.border[0];
        fBorderColorHot = c.border[1];
        fBorderColorDown = c.border[2];
        fBorderColorDisable = c.border[3];
        fColor = c.fill[0];
        fColorHot = c.fill[1];
        fColorDown = c.fill[2];
        fColorDisable = c.fill[3];
        fCaptionColor = fPictureColor = c.caption[0];
        fCaptionColorHot = fPictureColorHot = c.caption[1];
        fCaptionColorDown = fPictureColorDown = c.caption[2];
        fCaptionColorDisable = c.captionDisable;
        fPictureColorDisable = c.pictureDisable;
        // PaintOn draws no dot for clNone, so under the other looks ActiverNotification shows
        // nothing until a notification colour is set.
        fNotificationColor = look == blOutlinedPrimary || look == blOutlinedIcon ? TColor(2437337) : clNone;
        // The border type counts for rounded backgrounds only, where btNone makes the outline zero
        // wide; with a radius of 0 PaintBackground goes by the border colour alone.
        switch (look) {
        case blOutlinedPrimary: case blOutlinedSecondary: case blAlert: case blGhostAlert: case blOutlinedIcon:
        case blToolBar:
            fBorderType = btSimple;
            break;
        default:
            fBorderType = btNone;
        }
        // The caption margin is the space between the caption and the button's edge; next to a
        // glyph, the glyph's side uses the picture margin instead.
        fCaptionMargin = look == blNavigation ? 0
                         : look == blUnderlined || look == blStatusBar || look == blToolBar ? 12
                                                                                              : 16;
        // The icon looks take 10, so a button with just a 20 pixel glyph is 10 + 20 + 10 = 40 wide
        // when it sizes itself.
        fPictureMargin = look == blOutlinedIcon || look == blMinimalIcon ? 10 : look == blToolBar ? 4 : 12;
        fCaptionPictureMargin = look == blNavigation ? 0 : 4;
        // A radius of 0 also sends PaintBackground down its plain drawing path.
        fRoundRadius = look == blStatusBar || look == blContentPrimary || look == blContentSecondary ? 0 : 4;
        fTransparent = true;
        fOpacity = 100;
        fCaptionUpperCase = false;
    }
    // Handlers run before fLook is stored, so inside them Look still gives the previous look.
    Changed();
    fLook = look;
}

void TZELButtonAppearance::Assign(const rtl::TPersistent *source)
{
    // Copies field by field to notify once. The look is copied as a mere value and not applied, so
    // colours that the source had set one by one survive.
    if (auto *s = dynamic_cast<const TZELButtonAppearance *>(source)) {
        fBorderColor = s->fBorderColor;
        fBorderColorHot = s->fBorderColorHot;
        fBorderColorDown = s->fBorderColorDown;
        fBorderColorDisable = s->fBorderColorDisable;
        fColor = s->fColor;
        fColorHot = s->fColorHot;
        fColorDown = s->fColorDown;
        fColorDisable = s->fColorDisable;
        fCaptionColor = s->fCaptionColor;
        fCaptionColorHot = s->fCaptionColorHot;
        fCaptionColorDown = s->fCaptionColorDown;
        fCaptionColorDisable = s->fCaptionColorDisable;
        fPictureColor = s->fPictureColor;
        fPictureColorHot = s->fPictureColorHot;
        fPictureColorDown = s->fPictureColorDown;
        fPictureColorDisable = s->fPictureColorDisable;
        fRoundRadius = s->fRoundRadius;
        fBorderType = s->fBorderType;
        fCaptionAlignment = s->fCaptionAlignment;
        fCaptionMargin = s->fCaptionMargin;
        fCaptionPictureMargin = s->fCaptionPictureMargin;
        fCaptionUpperCase = s->fCaptionUpperCase;
        fLook = s->fLook;
        fOpacity = s->fOpacity;
        CopyPicture(fPicture, s->fPicture);
        fPicturePosition = s->fPicturePosition;
        fPictureMargin = s->fPictureMargin;
        fPictureStretch = s->fPictureStretch;
        fTransparent = s->fTransparent;
        fImageIndex = s->fImageIndex;
        Changed();
        return;
    }
    // The older appearance has no look to hand over, so fLook stays as it was. ColorDisable,
    // PictureColor, PictureColorDisable, the radius, the border type and the gap between caption
    // and picture also keep their present values.
    if (auto *s = dynamic_cast<const TPersoButtonAppearance *>(source)) {
        fBorderColor = s->BorderColor();
        fBorderColorHot = s->BorderColorHot();
        fBorderColorDown = s->BorderColorDown();
        fBorderColorDisable = s->BorderColorDisable();
        fColor = s->Color();
        fColorHot = s->ColorHot();
        fColorDown = s->ColorDown();
        fCaptionColor = s->CaptionColor();
        fCaptionColorHot = s->CaptionColorHot();
        fCaptionColorDown = s->CaptionColorDown();
        fCaptionColorDisable = s->CaptionColorDisable();
        fPictureColorHot = s->PictureColorHot();
        fPictureColorDown = s->PictureColorDown();
        fCaptionAlignment = s->CaptionAlignment();
        fCaptionMargin = s->CaptionMargin();
        fCaptionUpperCase = s->CaptionUpperCase();
        fOpacity = s->Opacity();
        fPictureMargin = s->PictureMargin();
        fPictureStretch = s->PictureStretch();
        fTransparent = s->Transparent();
        Changed();
        return;
    }
    // A null source fails both casts and ends here as well.
    rtl::TPersistent::Assign(source);
}

// --- TZELButtonStyler

TZELButtonStyler::TZELButtonStyler(rtl::TComponent *owner)
    : TComponent(owner), fAppearance(std::make_unique<TZELButtonAppearance>(this))
{
    fAppearance->OnChange = [this](TZELButtonAppearance *) { AppearanceChanged(); };
}

// The list is emptied before the loop, which then runs over the old contents, so the styler holds
// no button while the buttons are being released.
TZELButtonStyler::~TZELButtonStyler()
{
    // buttons that outlive the styler go back to their own appearance
    for (TZELButton *button : std::exchange(fButtons, {})) {
        // Cleared directly rather than through SetStyler, which would try to edit the list of the
        // styler being destroyed. From here on CurrentAppearance gives the button's own
        // appearance.
        button->fStyler = nullptr;
        button->Invalidate();
    }
    fAppearance->OnChange = nullptr;
}

void TZELButtonStyler::SetAppearance(const TZELButtonAppearance &appearance)
{
    fAppearance->Assign(&appearance);
}

void TZELButtonStyler::AppearanceChanged()
{
    if (HasState(rtl::csDestroying))
        return;
    // Runs over a copy of the list, so a button that links or unlinks while it is being resized
    // does not disturb the loop. The width is measured again because margins, picture and upper
    // case may come from the shared appearance.
    for (TZELButton *button : QList<TZELButton *>(fButtons)) {
        if (button->AutoSizeWidth())
            button->AdjustWidthSize();
        button->Invalidate();
    }
}

// --- TZELButton

TZELButton::TZELButton(rtl::TComponent *owner)
    : TCustomPersoButton(owner), fAppearance(std::make_unique<TZELButtonAppearance>(this))
{
    // The starting width follows the inherited height: a height of 25 gives 125.
    SetWidth(Height() * 5);
    fAppearance->OnChange = [this](TZELButtonAppearance *) { AppearanceChanged(); };
    // A negative height asks for the height of the characters, 14 pixels, without the leading that
    // a positive one would include.
    Font().SetHeight(-14);
    // Called when the linked image list changes, since both the width and the drawing depend on
    // it. The pointer has to be cleared before AdjustWidthSize, which would otherwise reach the
    // departing list through HasGlyph.
    fGlyphLink.OnChange = [this] {
        if (!fGlyphLink.Sender())
            fGlyphs = nullptr; // the list is going
        if (fAutoSizeWidth)
            AdjustWidthSize();
        Invalidate();
    };
}

TZELButton::~TZELButton()
{
    // Takes the button out of the styler's list, so that a later change of the shared appearance
    // does not call a button that is gone; the image list's link is undone in the same way.
    SetStyler(nullptr);
    SetImages(nullptr);
    fAppearance->OnChange = nullptr;
}

void TZELButton::AppearanceChanged()
{
    // While a form is loading, the properties arrive one at a time, and measuring after each would
    // work from half-read values.
    if (HasState(rtl::csLoading) || HasState(rtl::csDestroying))
        return;
    if (fAutoSizeWidth)
        AdjustWidthSize();
    Invalidate();
}

void TZELButton::SetAppearance(const TZELButtonAppearance &appearance)
{
    fAppearance->Assign(&appearance);
}

int TZELButton::CurrentImageIndex() const
{
    // The own index starts at 0, not -1, so a linked button follows the styler's index only after
    // its own has been set to -1. Without a styler, -1 is returned and means no glyph.
    const int own = fAppearance->ImageIndex();
    if (own == -1 && fStyler)
        return fStyler->Appearance().ImageIndex();
    return own;
}

void TZELButton::SetAutoSizeWidth(bool v)
{
    if (v == fAutoSizeWidth)
        return;
    // Switching the option off leaves the width as it was last computed.
    fAutoSizeWidth = v;
    if (v)
        AdjustWidthSize();
}

// Keeps one rule: a button stands once in the list of the styler it points to, and in no other.
// The early return for the same styler prevents a double entry, and the old list is left before
// the pointer is replaced.
void TZELButton::SetStyler(TZELButtonStyler *styler)
{
    if (styler == fStyler)
        return;
    if (fStyler)
        fStyler->fButtons.removeOne(this);
    fStyler = styler;
    if (fStyler)
        fStyler->fButtons.append(this);
    // Tested after the lists are updated, so that a button being destroyed still leaves its styler
    // but is neither measured nor repainted.
    if (HasState(rtl::csDestroying))
        return;
    if (fAutoSizeWidth)
        AdjustWidthSize();
    Invalidate();
}

void TZELButton::SetActiverNotification(bool v)
{
    if (v == fActiverNotification)
        return;
    fActiverNotification = v;
    // The dot lies over the glyph and takes no room of its own, so the width need not be measured
    // again.
    Invalidate();
}

void TZELButton::SetImages(TCustomImageList *images)
{
    // LinkImageList stands first in the condition because it must run even while the button is
    // being destroyed; just the measuring and repainting are skipped then.
    if (!LinkImageList(this, fGlyphs, images, fGlyphLink) || HasState(rtl::csDestroying))
        return;
    Invalidate();
    if (fAutoSizeWidth)
        AdjustWidthSize();
}

void TZELButton::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomPersoButton::Notification(component, operation);
    // The pointer is dropped before the repaint, so HasGlyph answers false from then on. A
    // departing styler needs no case here, as its destructor clears fStyler itself.
    if (operation == rtl::opRemove && component == fGlyphs) {
        fGlyphs = nullptr;
        Invalidate();
    }
}

bool TZELButton::HasGlyph() const
{
    // No list, an index of -1 or one past the end of the list all count as having no glyph.
    return fGlyphs && fGlyphs->IsValidIndex(CurrentImageIndex());
}

TSize TZELButton::GlyphSize() const
{
    if (!fGlyphs)
        return {0, 0};
    // Each side is rounded to the nearest pixel: 16 at a factor of 1.5 gives 24, and 10 at 1.25
    // gives 12.5, which becomes 13.
    return {int(std::lround(fGlyphs->Width() * fScaleFactor)), int(std::lround(fGlyphs->Height() * fScaleFactor))};
}

// Adds up outer margin, picture, gap, caption and outer margin. Under blPrimary a 16 pixel glyph
// and a 50 pixel caption give 12 + 16 + 4 + 50 + 16 = 98; the caption alone gives 16 + 50 + 16 =
// 82, the glyph alone 12 + 16 + 12 = 40. PaintOn lays out a left glyph with the same margins,
// which leaves the caption exactly its 50 pixels.
void TZELButton::AdjustWidthSize()
{
    TZELButtonAppearance &a = CurrentAppearance();
    double picture = 0;
    // A picture on top stands above the caption and adds nothing to the width. Otherwise the glyph
    // comes first, then the button's own picture, then the styler's.
    if (a.PicturePosition() != ppTop) {
        if (HasGlyph())
            picture = fGlyphs->Width();
        else if (!fAppearance->Picture().Empty())
            picture = fAppearance->Picture().Width();
        else if (fStyler && !fStyler->Appearance().Picture().Empty())
            picture = fStyler->Appearance().Picture().Width();
    }
    const int g = int(std::lround(picture * fScaleFactor));
    int t = 0;
    if (!Caption().isEmpty() && !a.HideCaption()) {
        TCanvas &c = Canvas();
        // The caption must be measured in the button's font, whatever the canvas used last, and in
        // capitals if it will be drawn so, as these are usually wider.
        c.SetFont(Font());
        t = c.TextWidth(a.CaptionUpperCase() ? Caption().toUpper() : Caption());
    }
    int width = (g > 0 ? a.PictureMargin() : (t > 0 ? a.CaptionMargin() : 0)) + g + t +
                (g > 0 && t > 0 ? a.CaptionPictureMargin() : 0) +
                (t > 0 ? a.CaptionMargin() : (g > 0 ? a.PictureMargin() : 0));
    // With neither picture nor caption the sum is 0, and the minimum keeps the button from
    // vanishing.
    SetWidth(std::max(width, 8));
}

void TZELButton::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomPersoButton::ChangeScale(m, d, isDpiChange);
    // Equal values change nothing, and a zero divisor cannot be used below.
    if (m == d || d == 0)
        return;
    // Updated before the margins, because their setters can trigger AdjustWidthSize, which reads
    // the factor. Going from 96 to 144 DPI turns 1 into 1.5 and a margin of 16 into 24.
    fScaleFactor = fScaleFactor * m / d;
    // Only the button's own appearance is scaled. A styler's is shared, and scaling it from each
    // linked button would multiply its margins once per button.
    fAppearance->SetCaptionMargin(MulDiv(fAppearance->CaptionMargin(), m, d));
    fAppearance->SetCaptionPictureMargin(MulDiv(fAppearance->CaptionPictureMargin(), m, d));
    fAppearance->SetPictureMargin(MulDiv(fAppearance->PictureMargin(), m, d));
    // Still needed after the setters: with margins of 0, or with a styler's appearance in use,
    // they may not have measured at the new factor.
    if (fAutoSizeWidth)
        AdjustWidthSize();
}

void TZELButton::Dispatch(TMessage &m)
{
    TCustomPersoButton::Dispatch(m);
    // Measured after the base class has handled the message, so its own reaction to the new
    // caption is complete.
    if (m.Msg == CM_TEXTCHANGED && fAutoSizeWidth)
        AdjustWidthSize();
}

void TZELButton::Paint()
{
    PaintOn(Canvas());
}

void TZELButton::PaintBackground(TCanvas &canvas, TColor border, TColor fill, const TZELButtonAppearance &a)
{
    const int w = Width(), h = Height();
    // The opacity in percent becomes an alpha from 0 to 255, cut to a whole number: 100 gives 255
    // and 50 gives 127. At 0 the background is left out, while PaintOn still draws caption and
    // glyph.
    const int alpha = int(std::trunc(a.Opacity() / 100.0 * 255));
    if (w <= 0 || h <= 0 || alpha <= 0)
        return;
    // drawn on a clear surface, then laid over what is under the button at the opacity:
    // the same as keeping those pixels aside and blending them back with 255 - alpha
    QImage surface = CreateBitmap32(w, h);
    TMemoryDC memory(&surface);
    {
        // The drawing canvas has a block of its own, so that it is finished with the surface
        // before AlphaBlend reads it.
        TCanvas offscreen(&memory);
        // Square corners and screens of few colours take the plain path without smoothing. There
        // clNone turns into a clear brush or pen, so that part is not drawn at all.
        if (a.RoundRadius() == 0 || EcranPeuDeCouleurs()) {
            offscreen.Brush().SetStyle(fill == clNone ? bsClear : bsSolid);
            if (fill != clNone)
                offscreen.Brush().SetColor(fill);
            offscreen.Pen().SetStyle(border == clNone ? psClear : psSolid);
            if (border != clNone)
                offscreen.Pen().SetColor(border);
            // RoundRect expects the width and height of the corner ellipse, not its radius, hence
            // the doubling: a radius of 4 becomes 8.
            offscreen.RoundRect(0, 0, w, h, 2 * a.RoundRadius(), 2 * a.RoundRadius());
        } else {
            TGDIPFill gdip;
            // Both ends of the gradient get the same colour and the mirror half is switched off,
            // which leaves one even fill.
            gdip.Color = fill;
            gdip.ColorTo = fill;
            gdip.ColorMirror = clNone;
            gdip.ColorMirrorTo = clNone;
            gdip.GradientType = gtSolid;
            gdip.RoundingType = rtBoth;
            gdip.Rounding = a.RoundRadius();
            gdip.BorderColor = border;
            gdip.BorderWidth = a.BorderType() == btSimple && border != clNone ? 1 : 0;
            gdip.Opacity = a.Opacity() * 255 / 100;
            gdip.OpacityTo = gdip.Opacity;
            TGPGraphics graphics(offscreen.Handle());
            graphics.SetSmoothingMode(SmoothingModeHighQuality);
            // One less than the size, because an outline along the full width would put its right
            // and bottom edges just outside the surface.
            gdip.Fill(graphics, TGPRectF{0, 0, float(w - 1), float(h - 1)});
        }
    }
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = std::uint8_t(alpha);
    // Uses the alpha of each pixel along with the constant one, so that the corners outside the
    // rounded shape let the parent show through.
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(canvas.Handle(), 0, 0, w, h, &memory, 0, 0, w, h, blend);
    // The blend went through the raw handle, so the canvas is refreshed before the caption is
    // drawn with it.
    canvas.Refresh();
}

// Paints from back to front: background, caption, glyph, dot. The state is worked out once at the
// top, with disabled before down and down before hot, and chooses the colours of all the parts.
void TZELButton::PaintOn(TCanvas &canvas)
{
    TZELButtonAppearance &a = CurrentAppearance();
    // Must come before fState is read, since the disabled state is taken from there.
    UpdateEnabledState();
    const int W = Width(), H = Height();
    const bool disabled = fState == bsDisabled;
    // bsExclusive, the button held down in its group, looks the same as one being pressed.
    const bool down = fState == bsDown || fState == bsExclusive;
    // Keyboard focus counts as hot, so a focused button has the hover colours even without the
    // mouse over it.
    const bool hot = !disabled && !down && (fMouseInControl || Focused());

    TColor border = a.BorderColor(), fill = a.Color(), picture = a.PictureColor();
    if (disabled) {
        border = a.BorderColorDisable();
        fill = a.ColorDisable();
        picture = a.PictureColorDisable();
    } else if (down) {
        border = a.BorderColorDown();
        fill = a.ColorDown();
        picture = a.PictureColorDown();
    } else if (hot) {
        border = a.BorderColorHot();
        fill = a.ColorHot();
        picture = a.PictureColorHot();
    }
    PaintBackground(canvas, border, fill, a);

    // caption
    QString text;
    if (!a.HideCaption())
        text = a.CaptionUpperCase() || fAppearance->CaptionUpperCase() ? Caption().toUpper() : Caption();
    canvas.SetFont(Font());
    TColor captionColor = a.CaptionColor();
    TFontStyles style = Font().Style();
    if (down) {
        captionColor = a.CaptionColorDown();
    } else if (hot) {
        captionColor = a.CaptionColorHot();
        if (fAppearance->Look() == blStatusBar)
            style = TFontStyles(fsUnderline);
    } else if (disabled) {
        captionColor = a.CaptionColorDisable();
    }
    // Bold is added to the font's own style, whereas the underline above replaces that style.
    if ((down || hot) && (a.Look() == blContentPrimary || a.Look() == blContentSecondary))
        style |= fsBold;
    // Set after SetFont, which would otherwise put the font's own colour and style back.
    canvas.Font().SetColor(captionColor);
    canvas.Font().SetStyle(style);

    const bool glyph = HasGlyph();
    const TSize g = GlyphSize();
    // The caption's area when there is no glyph: the full height, less the caption margin on both
    // sides.
    TRect T = Rect(a.CaptionMargin(), 0, W - a.CaptionMargin(), H);
    bool centre = true;
    if (glyph) {
        switch (a.PicturePosition()) {
        case ppLeft:
            // The caption starts after margin, glyph and gap: 12 + 16 + 4 = 32 for a 16 pixel
            // glyph under blPrimary. The right edge keeps the caption margin.
            T.Left = g.cx + a.PictureMargin() + a.CaptionPictureMargin();
            break;
        case ppTop:
            T.Left = a.CaptionMargin();
            // The caption begins right below the glyph and stays at the top of that area, so the
            // vertical centring is switched off.
            T.Top = g.cy + a.PictureMargin();
            centre = false;
            break;
        case ppRight:
            T.Left = a.PictureMargin();
            T.Right = W - a.PictureMargin() - g.cx - a.CaptionPictureMargin();
            break;
        }
    }
    if (!text.isEmpty()) {
        unsigned align = DT_LEFT;
        if (a.CaptionAlignment() == taRightJustify)
            align = DT_RIGHT;
        else if (a.CaptionAlignment() == taCenter)
            align = DT_CENTER;
        // Long captions wrap at words, and text that still does not fit ends in an ellipsis. The
        // measuring and the drawing must share these flags, or the lines would break differently.
        const unsigned flags = DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | align;
        TRect measured = T;
        // Without a clear brush the text would paint a box over the background.
        canvas.Brush().SetStyle(bsClear);
        canvas.TextRect(measured, text, flags | DT_CALCRECT);
        // Measuring can move the right edge to fit the text. It is put back so that right and
        // centre alignment work across the whole area.
        measured.Right = T.Right;
        if (centre) {
            // Text of height 16 in an area of 40 moves down by (40 - 16) / 2 = 12. Text as tall as
            // the area or taller is cut to it instead, as a negative shift would push its first
            // line out at the top.
            if (measured.Height() < T.Height())
                measured.Offset(0, (T.Height() - measured.Height()) / 2);
            else
                measured = Rect(std::max(measured.Left, T.Left), std::max(measured.Top, T.Top),
                                 std::min(measured.Right, T.Right), std::min(measured.Bottom, T.Bottom));
        }
        canvas.TextRect(measured, text, flags);
    }

    // glyph and notification dot
    if (!glyph)
        return;
    TRect P;
    switch (a.PicturePosition()) {
    case ppTop:
        P = Rect((W - g.cx) / 2, a.PictureMargin(), (W + g.cx) / 2, g.cy + a.PictureMargin());
        break;
    case ppLeft:
    case ppRight:
        // Without a visible caption the glyph sits in the middle, whether its position is left or
        // right. In a 40 by 40 button a 16 pixel glyph runs from 12 to 28 both ways.
        if (text.isEmpty())
            P = Rect((W - g.cx) / 2, (H - g.cy) / 2, (W + g.cx) / 2, (H + g.cy) / 2);
        else if (a.PicturePosition() == ppLeft)
            P = Rect(a.PictureMargin(), (H - g.cy) / 2, a.PictureMargin() + g.cx, (H + g.cy) / 2);
        else
            P = Rect(W - g.cx - a.PictureMargin(), (H - g.cy) / 2, W - a.PictureMargin(), (H + g.cy) / 2);
        break;
    }
    DessinerGlyphe(canvas, fGlyphs, CurrentImageIndex(), picture, P, disabled);
    if (!fActiverNotification || a.NotificationColor() == clNone)
        return;
    // The dot is half as wide as the glyph and fills its top right corner: for a glyph from 12 to
    // 28 it is 8 wide and runs from 20 to 28.
    const int diameter = P.Width() / 2;
    const TRect dot = Rect(P.Right - diameter, P.Top, P.Right, P.Top + diameter);
    // Few colours leave no room for the blended edge shades of smoothing, so a plain ellipse is
    // drawn.
    if (EcranPeuDeCouleurs()) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(a.NotificationColor());
        canvas.Pen().SetStyle(psClear);
        canvas.Ellipse(dot);
        return;
    }
    TGPGraphics graphics(canvas.Handle());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.FillEllipse(TGPSolidBrush(ColorToARGB(a.NotificationColor(), 255)),
                         TGPRectF{float(dot.Left), float(dot.Top), float(diameter), float(diameter)});
    canvas.Refresh();
}

// --- form files

void RegisterZELButtonClasses()
{
    // Later calls return here, so callers need not keep track of whether the classes are
    // registered.
    static bool done = false;
    if (done)
        return;
    done = true;
    // These strings are the identifiers that form files use, so renaming one would leave existing
    // forms with an unknown value.
    static constexpr TIdentMapEntry kLooks[] = {
        {blPrimary, "blPrimary"}, {blSecondary, "blSecondary"}, {blOutlinedPrimary, "blOutlinedPrimary"},
        {blOutlinedSecondary, "blOutlinedSecondary"}, {blGhost, "blGhost"}, {blGhostSecondary, "blGhostSecondary"},
        {blUnderlined, "blUnderlined"}, {blAlert, "blAlert"}, {blGhostAlert, "blGhostAlert"},
        {blOutlinedIcon, "blOutlinedIcon"}, {blMinimalIcon, "blMinimalIcon"}, {blNavigation, "blNavigation"},
        {blCustom, "blCustom"}, {blStatusBar, "blStatusBar"}, {blToolBar, "blToolBar"},
        {blContentPrimary, "blContentPrimary"}, {blContentSecondary, "blContentSecondary"}};
    static constexpr TIdentMapEntry kBorders[] = {{btNone, "btNone"}, {btSimple, "btSimple"}};
    static constexpr TIdentMapEntry kPositions[] = {{ppLeft, "ppLeft"}, {ppTop, "ppTop"}, {ppRight, "ppRight"}};
    RegisterEnumIdents<TZELButtonLook>(kLooks);
    RegisterEnumIdents<TZELButtonBorderType>(kBorders);
    RegisterEnumIdents<TZELPicturePosition>(kPositions);
    RegisterPointerType<TZELButtonAppearance>();

    using A = TZELButtonAppearance;
    // The strings are the property names in form files. Most values go through the setters, so
    // reading one notifies the owner, which ignores it while loading if it is a button.
    TPublish<A>("TZELButtonAppearance")
        .Property("BorderColor", &A::BorderColor, &A::SetBorderColor)
        .Property("BorderColorHot", &A::BorderColorHot, &A::SetBorderColorHot)
        .Property("BorderColorDown", &A::BorderColorDown, &A::SetBorderColorDown)
        .Property("BorderColorDisable", &A::BorderColorDisable, &A::SetBorderColorDisable)
        .Property("Color", &A::Color, &A::SetColor)
        .Property("ColorHot", &A::ColorHot, &A::SetColorHot)
        .Property("ColorDown", &A::ColorDown, &A::SetColorDown)
        .Property("ColorDisable", &A::ColorDisable, &A::SetColorDisable)
        .Property("CaptionColor", &A::CaptionColor, &A::SetCaptionColor)
        .Property("CaptionColorHot", &A::CaptionColorHot, &A::SetCaptionColorHot)
        .Property("CaptionColorDown", &A::CaptionColorDown, &A::SetCaptionColorDown)
        .Property("CaptionColorDisable", &A::CaptionColorDisable, &A::SetCaptionColorDisable)
        .Property("PictureColor", &A::PictureColor, &A::SetPictureColor)
        .Property("PictureColorHot", &A::PictureColorHot, &A::SetPictureColorHot)
        .Property("PictureColorDown", &A::PictureColorDown, &A::SetPictureColorDown)
        .Property("PictureColorDisable", &A::PictureColorDisable, &A::SetPictureColorDisable)
        .Property("RoundRadius", &A::RoundRadius, &A::SetRoundRadius)
        .Property("BorderType", &A::BorderType, &A::SetBorderType)
        .Property("CaptionAlignment", &A::CaptionAlignment, &A::SetCaptionAlignment)
        .Property("CaptionMargin", &A::CaptionMargin, &A::SetCaptionMargin)
        .Property("CaptionPictureMargin", &A::CaptionPictureMargin, &A::SetCaptionPictureMargin)
        .Property("CaptionUpperCase", &A::CaptionUpperCase, &A::SetCaptionUpperCase)
        .Property("Look", &A::Look, &A::SetLook)
        .Property("Opacity", &A::Opacity, &A::SetOpacity)
        .Property<TPicture *>("Picture", [](A &a) { return &a.Picture(); }, nullptr)
        .Property("PicturePosition", &A::PicturePosition, &A::SetPicturePosition)
        .Property("PictureMargin", &A::PictureMargin, &A::SetPictureMargin)
        .Property("PictureStretch", &A::PictureStretch, &A::SetPictureStretch)
        .Property("Transparent", &A::Transparent, &A::SetTransparent)
        .Property("ImageIndex", &A::ImageIndex, &A::SetImageIndex)
        .Property("NotificationColor", &A::NotificationColor, &A::SetNotificationColor)
        .Property("HideCaption", &A::HideCaption, &A::SetHideCaption);

    // Published without a setter: the reader gets the existing appearance and fills it in place,
    // which keeps the OnChange link made in the constructor.
    TPublish<TZELButtonStyler>("TZELButtonStyler")
        .Property<A *>("Appearance", [](TZELButtonStyler &s) { return &s.Appearance(); }, nullptr);

    TPublish<TZELButton>("TZELButton")
        .Property<A *>("Appearance", [](TZELButton &b) { return &b.Appearance(); }, nullptr)
        .Property("AutoSizeWidth", &TZELButton::AutoSizeWidth, &TZELButton::SetAutoSizeWidth)
        .Property<TZELButtonStyler *>("Styler", [](TZELButton &b) { return b.Styler(); },
                                      [](TZELButton &b, TZELButtonStyler *s) { b.SetStyler(s); })
        .Property("ActiverNotification", &TZELButton::ActiverNotification, &TZELButton::SetActiverNotification)
        .Property<TCustomImageList *>("Images", [](TZELButton &b) { return b.Images(); },
                                      [](TZELButton &b, TCustomImageList *l) { b.SetImages(l); });

    // The classes are registered last, when their enums and properties are already known to the
    // reader.
    RegisterClass<TZELButtonStyler>(QStringLiteral("TZELButtonStyler"));
    RegisterClass<TZELButton>(QStringLiteral("TZELButton"));
}
