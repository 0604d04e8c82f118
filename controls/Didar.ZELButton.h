#pragma once
// The push button of the newer forms: a rounded background in per-state colours, a
// caption and a recoloured SVG glyph from a virtual image list, a notification dot over
// the glyph, and a width that can follow its content. Its colours and margins live in an
// appearance that a named look fills in one step; a styler shares one appearance among
// several buttons. States, groups, Default and Cancel keys and ModalResult come from the
// base button.
#include "controls/Didar.ZELStyleManager.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"

#include <QList>
#include <functional>
#include <memory>

class TZELButtonAppearance;
using TZELAppearanceEvent = std::function<void(TZELButtonAppearance *sender)>;

// A setter stores a differing value and notifies; CaptionUpperCase is stored without a
// notification and Opacity is clamped to 0..100 first.
class TZELButtonAppearance : public rtl::TPersistent {
public:
    // `owner`: the button or the styler; starts with the blPrimary look.
    explicit TZELButtonAppearance(rtl::TComponent *owner);
    rtl::TComponent *Owner() const { return fOwner; }

    // From another appearance: everything but NotificationColor and HideCaption; from the
    // older button's appearance: the values of the same names it has. Other sources raise
    // the platform's assignment error. One notification at the end.
    void Assign(const rtl::TPersistent *source) override;

    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColor, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColorHot, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColorDown, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, BorderColorDisable, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, Color, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, ColorHot, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, ColorDown, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, ColorDisable, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColor, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorHot, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorDown, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, CaptionColorDisable, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColor, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorHot, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorDown, vcl::clNone)
    ZEL_NOTIFYING_VALUE(vcl::TColor, PictureColorDisable, vcl::clNone)
    ZEL_NOTIFYING_VALUE(int, RoundRadius, 0)
    ZEL_NOTIFYING_VALUE(TZELButtonBorderType, BorderType, btNone)
    ZEL_NOTIFYING_VALUE(vcl::TAlignment, CaptionAlignment, vcl::taLeftJustify)
    ZEL_NOTIFYING_VALUE(int, CaptionMargin, 15)
    ZEL_NOTIFYING_VALUE(int, CaptionPictureMargin, 15)
    ZEL_NOTIFYING_VALUE(TZELPicturePosition, PicturePosition, ppLeft)
    ZEL_NOTIFYING_VALUE(int, PictureMargin, 15)
    ZEL_NOTIFYING_VALUE(bool, PictureStretch, false)
    ZEL_NOTIFYING_VALUE(bool, Transparent, true)
    ZEL_NOTIFYING_VALUE(int, ImageIndex, 0)
    ZEL_NOTIFYING_VALUE(vcl::TColor, NotificationColor, vcl::clNone)
    ZEL_NOTIFYING_VALUE(bool, HideCaption, false)

public:
    bool CaptionUpperCase() const { return fCaptionUpperCase; }
    void SetCaptionUpperCase(bool v) { fCaptionUpperCase = v; }
    int Opacity() const { return fOpacity; }
    void SetOpacity(int v);
    // Counts in the automatic width only; never painted.
    vcl::TPicture &Picture() { return fPicture; }
    const vcl::TPicture &Picture() const { return fPicture; }
    void SetPicture(const vcl::TPicture &picture);
    // The last look applied. A look is applied when the owner is designed or the look
    // differs from the current one; blCustom only notifies.
    TZELButtonLook Look() const { return fLook; }
    void SetLook(TZELButtonLook look);

    TZELAppearanceEvent OnChange;
    void Changed();

private:
    void ApplyLook(TZELButtonLook look);
    rtl::TComponent *fOwner;
    bool fCaptionUpperCase = false;
    int fOpacity = 100;
    vcl::TPicture fPicture;
    TZELButtonLook fLook = blPrimary;
};

class TZELButton;

// One appearance shared by its linked buttons (not owned, in the order they were linked).
// A styler that goes first unlinks them.
class TZELButtonStyler : public rtl::TComponent {
public:
    explicit TZELButtonStyler(rtl::TComponent *owner = nullptr);
    ~TZELButtonStyler() override;
    TZELButtonAppearance &Appearance() { return *fAppearance; }
    void SetAppearance(const TZELButtonAppearance &appearance);
    const QList<TZELButton *> &Buttons() const { return fButtons; }

private:
    friend class TZELButton;
    void AppearanceChanged();
    std::unique_ptr<TZELButtonAppearance> fAppearance;
    QList<TZELButton *> fButtons;
};

class TZELButton : public TCustomPersoButton {
public:
    explicit TZELButton(rtl::TComponent *owner = nullptr);
    ~TZELButton() override;

    TZELButtonAppearance &Appearance() { return *fAppearance; }
    void SetAppearance(const TZELButtonAppearance &appearance);
    // The styler's appearance when linked, else the own one.
    TZELButtonAppearance &CurrentAppearance() { return fStyler ? fStyler->Appearance() : *fAppearance; }
    // The own ImageIndex, or the styler's when the own one is -1.
    int CurrentImageIndex() const;
    bool AutoSizeWidth() const { return fAutoSizeWidth; }
    void SetAutoSizeWidth(bool v);
    // One styler at a time.
    TZELButtonStyler *Styler() const { return fStyler; }
    void SetStyler(TZELButtonStyler *styler);
    bool ActiverNotification() const { return fActiverNotification; }
    void SetActiverNotification(bool v);
    // Where the glyph comes from; not owned, forgotten when it goes.
    vcl::TCustomImageList *Images() const { return fGlyphs; }
    void SetImages(vcl::TCustomImageList *images);
    // The product of the scalings the button went through (1 at 96 DPI).
    double ScaleFactor() const { return fScaleFactor; }

    // Width from glyph and caption, at least 8.
    void AdjustWidthSize();
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;
    // The painting of Paint, on any canvas.
    void PaintOn(vcl::TCanvas &canvas);

protected:
    void Paint() override;

private:
    friend class TZELButtonStyler;
    void AppearanceChanged();
    // The glyph's size on screen: the list's size times the scale factor.
    vcl::TSize GlyphSize() const;
    bool HasGlyph() const;
    void PaintBackground(vcl::TCanvas &canvas, vcl::TColor border, vcl::TColor fill, const TZELButtonAppearance &a);

    std::unique_ptr<TZELButtonAppearance> fAppearance;
    bool fAutoSizeWidth = false;
    TZELButtonStyler *fStyler = nullptr;
    bool fActiverNotification = false;
    vcl::TCustomImageList *fGlyphs = nullptr;
    vcl::TChangeLink fGlyphLink;
    double fScaleFactor = 1.0;
};

// Registers the button, its styler and their looks with the form reader; once.
void RegisterZELButtonClasses();
