#include "controls/Didar.ZELStyleManager.h"

#include "controls/Didar.ZELButton.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

using namespace vcl;

// --- TZELDefaultStyle, TZELDefaultStyle3

void TZELDefaultStyle::Changed()
{
    if (Change)
        Change(this);
}

void TZELDefaultStyle3::CopyBase(const TZELDefaultStyle3 &source)
{
    fColor = source.fColor;
    fTextColor = source.fTextColor;
    fBorderColor = source.fBorderColor;
}

void TZELDefaultStyle3::Assign(const rtl::TPersistent *source)
{
    if (auto *style = dynamic_cast<const TZELDefaultStyle3 *>(source))
        CopyBase(*style);
}

void TZELDefaultStyle3::AssignTo(rtl::TPersistent *dest) const
{
    if (!dynamic_cast<TControl *>(dest))
        return;
    const std::pair<const char *, TColor> values[] = {
        {"Color", fColor}, {"TextColor", fTextColor}, {"BorderColor", fBorderColor}};
    for (const auto &[name, value] : values) {
        TPublishedProperty property;
        if (!FindPublishedProperty(dest, QString::fromLatin1(name), property) || !property.Set)
            continue;
        // integer-kind properties only: colours and plain integers
        if (property.Type == QMetaType::fromType<TColor>())
            property.Set(dest, QVariant::fromValue(value));
        else if (property.Type == QMetaType::fromType<int>())
            property.Set(dest, QVariant(int(value)));
    }
}

// --- kinds

TZELDefaultHotPointStyle::TZELDefaultHotPointStyle(rtl::TPersistent *owner) : TZELDefaultStyle3(owner)
{
    fColor = TColor(16185078);
}

TZELDefaultToggleSwitchStyle::TZELDefaultToggleSwitchStyle(rtl::TPersistent *owner) : TZELDefaultStyle3(owner)
{
    fBorderColor = clGray;
}

void TZELDefaultToggleSwitchStyle::Assign(const rtl::TPersistent *source)
{
    TZELDefaultStyle3::Assign(source);
    auto *s = dynamic_cast<const TZELDefaultToggleSwitchStyle *>(source);
    if (!s)
        return;
    fBorderStyle = s->fBorderStyle;
    fBorderWidth = s->fBorderWidth;
    fSpacing = s->fSpacing;
    fSwitchColor = s->fSwitchColor;
    fSwitchCheckedColor = s->fSwitchCheckedColor;
    fSwitchHoverColor = s->fSwitchHoverColor;
    fSwitchWidth = s->fSwitchWidth;
    fSwitchHeight = s->fSwitchHeight;
    fKnobColor = s->fKnobColor;
    fKnobShadow = s->fKnobShadow;
    fKnobSpacing = s->fKnobSpacing;
}

TZELDefaultEditStyle::TZELDefaultEditStyle(rtl::TPersistent *owner) : TZELDefaultStyle3(owner) { fColor = clWindow; }

void TZELDefaultEditStyle::Assign(const rtl::TPersistent *source)
{
    TZELDefaultStyle3::Assign(source);
    auto *s = dynamic_cast<const TZELDefaultEditStyle *>(source);
    if (!s)
        return;
    fBorderStyle = s->fBorderStyle;
    fBorderWidth = s->fBorderWidth;
    fBorderErrorColor = s->fBorderErrorColor;
    fBorderWarningColor = s->fBorderWarningColor;
    fBorderFilledColor = s->fBorderFilledColor;
    fBorderFocusedColor = s->fBorderFocusedColor;
    fRoundCorners = s->fRoundCorners;
    fRoundRadius = s->fRoundRadius;
    fTextErrorColor = s->fTextErrorColor;
    fTextWarningColor = s->fTextWarningColor;
    fTextFilledColor = s->fTextFilledColor;
    fTextFocusedColor = s->fTextFocusedColor;
}

void TZELDefaultComboStyle::Assign(const rtl::TPersistent *source)
{
    TZELDefaultEditStyle::Assign(source);
    if (auto *s = dynamic_cast<const TZELDefaultComboStyle *>(source))
        fDropDownCount = s->fDropDownCount;
}

TZELDefaultListStyle::TZELDefaultListStyle(rtl::TPersistent *owner) : TZELDefaultStyle3(owner) { fColor = clWindow; }

void TZELDefaultListStyle::Assign(const rtl::TPersistent *source) { TZELDefaultStyle3::Assign(source); }

void TZELDefaultGridStyle::Assign(const rtl::TPersistent *source)
{
    auto *s = dynamic_cast<const TZELDefaultGridStyle *>(source);
    if (!s) {
        TZELDefaultListStyle::Assign(source);
        return;
    }
    fRowEvenColor = s->fRowEvenColor;
    fRowOddColor = s->fRowOddColor;
    fInfoColor = s->fInfoColor;
    fInfoFontStyle = s->fInfoFontStyle;
    fInfoFontSize = s->fInfoFontSize;
    fTotalColor = s->fTotalColor;
    fTotalFontStyle = s->fTotalFontStyle;
    fTotalFontSize = s->fTotalFontSize;
    fSummaryColor = s->fSummaryColor;
    fSummaryFontStyle = s->fSummaryFontStyle;
    fSummaryFontSize = s->fSummaryFontSize;
}

void TZELDefaultFormStyle::Assign(const rtl::TPersistent *source)
{
    TZELDefaultStyle3::Assign(source);
    if (auto *s = dynamic_cast<const TZELDefaultFormStyle *>(source)) {
        fFontName = s->fFontName;
        fFontSize = s->fFontSize;
    }
}

void TZELDefaultFormStyle::AssignTo(rtl::TPersistent *dest) const
{
    TZELDefaultStyle3::AssignTo(dest);
    auto *form = dynamic_cast<TCustomForm *>(dest);
    if (!form)
        return;
    form->Font().SetSize(fFontSize);
    form->Font().SetName(fFontName);
    form->Font().SetColor(fTextColor);
    form->SetColor(fColor);
}

void TZELDefaultPopupTitleBarStyle::Assign(const rtl::TPersistent *source)
{
    TZELDefaultFormStyle::Assign(source);
    if (auto *s = dynamic_cast<const TZELDefaultPopupTitleBarStyle *>(source)) {
        fImageIndexMaximize = s->fImageIndexMaximize;
        fTitleHeight = s->fTitleHeight;
        fTitleFontColor = s->fTitleFontColor;
        fImageIndexHelp = s->fImageIndexHelp;
        fImageIndexMinimize = s->fImageIndexMinimize;
        fBaseLine = s->fBaseLine;
        fImageIndexClose = s->fImageIndexClose;
        fTitleFontSize = s->fTitleFontSize;
        fIconFontSize = s->fIconFontSize;
        fTitleColor = s->fTitleColor;
        fBaseLineColor = s->fBaseLineColor;
        fButtonSize = s->fButtonSize;
    }
    Changed();
}

// --- appearances

namespace {

using namespace BrandShades;

struct LookColors {
    TColor Color, ColorHot, ColorDown, ColorDisable, Caption, CaptionHot, CaptionDown, CaptionDisable;
    TColor Border, BorderHot, BorderDown, BorderDisable, Picture, PictureHot, PictureDown, PictureDisable;
};

// By look ordinal; blCustom's row is never read.
constexpr LookColors kLooks[17] = {
    /* blPrimary */ {P500, P700, P900, G100, W, W, W, G600, W, W, W, N, W, W, W, G600},
    /* blSecondary */ {S500, S700, S900, G100, W, W, W, G600, W, W, W, N, W, W, W, G600},
    /* blOutlinedPrimary */ {W, P050, P050, G100, P500, P500, P900, G600, P500, P500, P900, N, P500, P500, P900, G600},
    /* blOutlinedSecondary */ {W, S100, S100, G100, S500, S500, S900, G600, S500, S500, S900, N, S500, S500, S900, G600},
    /* blGhost */ {N, P050, P050, N, P500, P600, P900, G600, N, N, N, N, P500, P600, P900, G600},
    /* blGhostSecondary */ {N, S050, S200, N, S500, S800, S900, G600, N, N, N, N, S500, S800, S900, G600},
    /* blUnderlined */ {N, N, N, N, P500, P700, P900, G600, N, N, N, N, P500, P700, P900, G600},
    /* blAlert */ {W, Pink, Pink, G100, Red, Red, DarkRed, G600, Red, Red, Blood, N, Red, Red, DarkRed, G600},
    /* blGhostAlert */ {W, Pink, Pink, G100, Red, Red, DarkRed, G600, N, N, N, N, Red, Red, DarkRed, G600},
    /* blOutlinedIcon */ {W, P050, P050, G100, P500, P500, P900, G600, P500, P500, P900, N, P500, P500, P900, G600},
    /* blMinimalIcon */ {N, P050, P050, N, G900, P500, P900, G600, N, N, N, N, G900, P500, P900, G600},
    /* blNavigation */ {P500, P700, P400, W, W, W, W, W, N, N, N, N, W, W, W, W},
    /* blCustom */ {},
    /* blStatusBar */ {G900, G900, G900, G900, W, W, W, W, G900, G900, G900, G900, W, W, W, W},
    /* blToolBar */ {N, N, S050, G100, G900, G900, G900, G700, N, S700, S700, N, G900, G900, G900, G900},
    /* blContentPrimary */ {N, P050, P050, N, P500, P600, P900, G600, N, N, N, N, P500, P600, P900, G600},
    /* blContentSecondary */ {N, S050, S200, N, S500, S800, S900, G600, N, N, N, N, S500, S800, S900, G600},
};

bool In(TZELButtonLook look, std::initializer_list<TZELButtonLook> looks)
{
    return std::find(looks.begin(), looks.end(), look) != looks.end();
}

} // namespace

TZELDefaultAppearanceStyle::TZELDefaultAppearanceStyle(TZELButtonLook look) : TZELDefaultStyle3(nullptr), fLook(look)
{
    fNotificationColor = look == blOutlinedIcon ? TColor(2437337) : clNone;
    fBorderType = In(look, {blOutlinedPrimary, blOutlinedSecondary, blAlert, blGhostAlert, blOutlinedIcon, blToolBar})
                      ? btSimple
                      : btNone;
    fCaptionMargin = In(look, {blUnderlined, blStatusBar, blToolBar}) ? 12 : look == blNavigation ? 0 : 16;
    fPictureMargin = In(look, {blOutlinedIcon, blMinimalIcon}) ? 10 : 12;
    fCaptionPictureMargin = look == blNavigation ? 0 : 4;
    fRoundRadius = In(look, {blStatusBar, blContentPrimary, blContentSecondary}) ? 0 : 4;
    fCaptionAlignment = look == blNavigation ? taCenter : taLeftJustify;
    fTransparent = true;
    fOpacity = 100;
    fCaptionUpperCase = false;
    fPictureIndex = 0;
    fPicturePosition = ppLeft;
    fPictureStretch = false;

    const LookColors &c = kLooks[look];
    fColor = c.Color;
    fColorHot = c.ColorHot;
    fColorDown = c.ColorDown;
    fColorDisable = c.ColorDisable;
    fTextColor = c.Caption;
    fCaptionColorHot = c.CaptionHot;
    fCaptionColorDown = c.CaptionDown;
    fCaptionColorDisable = c.CaptionDisable;
    fBorderColor = c.Border;
    fBorderColorHot = c.BorderHot;
    fBorderColorDown = c.BorderDown;
    fBorderColorDisable = c.BorderDisable;
    fPictureColor = c.Picture;
    fPictureColorHot = c.PictureHot;
    fPictureColorDown = c.PictureDown;
    fPictureColorDisable = c.PictureDisable;
}

void TZELDefaultAppearanceStyle::Assign(const rtl::TPersistent *source)
{
    TZELDefaultStyle3::Assign(source);
    if (auto *s = dynamic_cast<const TZELDefaultAppearanceStyle *>(source)) {
        fOpacity = s->fOpacity;
        fPicturePosition = s->fPicturePosition;
        fTransparent = s->fTransparent;
        fBorderColorHot = s->fBorderColorHot;
        fPictureStretch = s->fPictureStretch;
        fCaptionAlignment = s->fCaptionAlignment;
        fCaptionColorDisable = s->fCaptionColorDisable;
        fCaptionMargin = s->fCaptionMargin;
        fBorderType = s->fBorderType;
        fBorderColorDisable = s->fBorderColorDisable;
        fCaptionPictureMargin = s->fCaptionPictureMargin;
        fCaptionColorDown = s->fCaptionColorDown;
        fColorHot = s->fColorHot;
        fRoundRadius = s->fRoundRadius;
        fPictureColor = s->fPictureColor;
        fBorderColorDown = s->fBorderColorDown;
        fPictureColorHot = s->fPictureColorHot;
        fPictureIndex = s->fPictureIndex;
        fColorDisable = s->fColorDisable;
        fPictureColorDisable = s->fPictureColorDisable;
        fPictureMargin = s->fPictureMargin;
        fColorDown = s->fColorDown;
        fCaptionUpperCase = s->fCaptionUpperCase;
        fPictureColorDown = s->fPictureColorDown;
        fCaptionColorHot = s->fCaptionColorHot;
    }
    Changed();
}

// --- button style

TZELDefaultButtonStyle::TZELDefaultButtonStyle(rtl::TPersistent *owner) : TZELDefaultStyle(owner)
{
    fLooks[blPrimary] = std::make_unique<TZELDefaultAppearancePrimary>();
    fLooks[blSecondary] = std::make_unique<TZELDefaultAppearanceSecondary>();
    fLooks[blOutlinedPrimary] = std::make_unique<TZELDefaultAppearanceOutlinedPrimary>();
    fLooks[blOutlinedSecondary] = std::make_unique<TZELDefaultAppearanceOutlinedSecondary>();
    fLooks[blGhost] = std::make_unique<TZELDefaultAppearanceGhost>();
    fLooks[blGhostSecondary] = std::make_unique<TZELDefaultAppearanceGhostSecondary>();
    fLooks[blUnderlined] = std::make_unique<TZELDefaultAppearanceUnderlined>();
    fLooks[blAlert] = std::make_unique<TZELDefaultAppearanceAlert>();
    fLooks[blGhostAlert] = std::make_unique<TZELDefaultAppearanceGhostAlert>();
    fLooks[blOutlinedIcon] = std::make_unique<TZELDefaultAppearanceOutlinedIcon>();
    fLooks[blMinimalIcon] = std::make_unique<TZELDefaultAppearanceMinimalIcon>();
    fLooks[blNavigation] = std::make_unique<TZELDefaultAppearanceNavigation>();
    fLooks[blStatusBar] = std::make_unique<TZELDefaultAppearanceStatusBar>();
    fLooks[blToolBar] = std::make_unique<TZELDefaultAppearanceToolBar>();
    fLooks[blContentPrimary] = std::make_unique<TZELDefaultAppearanceContentPrimary>();
    fLooks[blContentSecondary] = std::make_unique<TZELDefaultAppearanceContentSecondary>();
}

TZELDefaultButtonStyle::~TZELDefaultButtonStyle() = default;

TZELDefaultAppearanceStyle *TZELDefaultButtonStyle::GetAppearance(TZELButtonLook look) const
{
    return look < fLooks.size() ? fLooks[look].get() : nullptr;
}

void TZELDefaultButtonStyle::SetAppearance(TZELButtonLook look, const TZELDefaultAppearanceStyle *value)
{
    if (TZELDefaultAppearanceStyle *own = GetAppearance(look)) {
        own->Assign(value);
        Changed();
    }
}

void TZELDefaultButtonStyle::Assign(const rtl::TPersistent *source)
{
    auto *s = dynamic_cast<const TZELDefaultButtonStyle *>(source);
    if (!s)
        return;
    for (std::size_t i = 0; i < fLooks.size(); ++i)
        if (fLooks[i] && s->fLooks[i])
            fLooks[i]->Assign(s->fLooks[i].get());
    Changed();
}

void TZELDefaultButtonStyle::AssignTo(rtl::TPersistent *dest) const
{
    auto *button = dynamic_cast<TZELButton *>(dest);
    if (!button)
        return;
    TZELButtonAppearance &a = button->Appearance();
    const TZELDefaultAppearanceStyle *s = GetAppearance(a.Look());
    if (!s)
        return;
    // NotificationColor stays the button's
    a.SetBorderColor(s->BorderColor());
    a.SetBorderColorHot(s->BorderColorHot());
    a.SetBorderColorDown(s->BorderColorDown());
    a.SetBorderColorDisable(s->BorderColorDisable());
    a.SetColor(s->Color());
    a.SetColorHot(s->ColorHot());
    a.SetColorDown(s->ColorDown());
    a.SetColorDisable(s->ColorDisable());
    a.SetCaptionColor(s->CaptionColor());
    a.SetCaptionColorHot(s->CaptionColorHot());
    a.SetCaptionColorDown(s->CaptionColorDown());
    a.SetCaptionColorDisable(s->CaptionColorDisable());
    a.SetPictureColor(s->PictureColor());
    a.SetPictureColorHot(s->PictureColorHot());
    a.SetPictureColorDown(s->PictureColorDown());
    a.SetPictureColorDisable(s->PictureColorDisable());
    a.SetPicturePosition(s->PicturePosition());
    a.SetPictureMargin(s->PictureMargin());
    a.SetPictureStretch(s->PictureStretch());
    a.SetImageIndex(s->PictureIndex());
    a.SetRoundRadius(s->RoundRadius());
    a.SetBorderType(s->BorderType());
    a.SetCaptionAlignment(s->CaptionAlignment());
    a.SetCaptionMargin(s->CaptionMargin());
    a.SetCaptionPictureMargin(s->CaptionPictureMargin());
    a.SetCaptionUpperCase(s->CaptionUpperCase());
    a.SetOpacity(s->Opacity());
    a.SetTransparent(s->Transparent());
}
