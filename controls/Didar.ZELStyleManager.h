#pragma once
// The default styles of the library's styled controls: one persistent object per control
// kind, whose values a control copies when it is created and which AssignTo writes into
// existing controls, and the sixteen appearances of the button looks in brand colours.
//
// Setters of the kind styles store a differing value and then call Change; an equal value
// does nothing. The appearances' setters only store. Nothing here raises: an unsupported
// Assign source is ignored and AssignTo skips what a control lacks.
#include "controls/GDIPUtils.h"
#include "controls/GlobalStyle.h"
#include "platform/rtl/Component.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>

enum TZELButtonLook : std::uint8_t {
    blPrimary, blSecondary, blOutlinedPrimary, blOutlinedSecondary, blGhost, blGhostSecondary, blUnderlined,
    blAlert, blGhostAlert, blOutlinedIcon, blMinimalIcon, blNavigation, blCustom, blStatusBar, blToolBar,
    blContentPrimary, blContentSecondary,
};
enum TZELButtonBorderType : std::uint8_t { btNone, btSimple };
enum TZELPicturePosition : std::uint8_t { ppLeft, ppTop, ppRight };

// A value with its getter and a setter that notifies on change.
#define ZEL_STYLE_VALUE(Type, Name, Default)                                               \
public:                                                                                    \
    Type Name() const { return f##Name; }                                                  \
    void Set##Name(Type v) { SetValue(f##Name, v); }                                       \
                                                                                           \
protected:                                                                                 \
    Type f##Name = Default;

class TZELDefaultStyle : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    // The owner is the style manager that holds the style, or null.
    explicit TZELDefaultStyle(rtl::TPersistent *owner = nullptr) : fOwner(owner) {}
    rtl::TPersistent *Owner() const { return fOwner; }
    // This level knows no source and ignores it.
    void Assign(const rtl::TPersistent *) override {}
    using rtl::TPersistent::AssignTo;
    void AssignTo(rtl::TPersistent *) const override {}
    // Calls Change with the style.
    virtual void Changed();
    std::function<void(TZELDefaultStyle *)> Change;

protected:
    template <class T> void SetValue(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }

private:
    rtl::TPersistent *fOwner;
};

class TZELDefaultStyle3 : public TZELDefaultStyle {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(vcl::TColor, Color, vcl::clBtnFace)
    ZEL_STYLE_VALUE(vcl::TColor, TextColor, vcl::clWindowText)
    ZEL_STYLE_VALUE(vcl::TColor, BorderColor, vcl::clSilver)
public:
    using TZELDefaultStyle::TZELDefaultStyle;
    // The three colours of any TZELDefaultStyle3, without notification.
    void Assign(const rtl::TPersistent *source) override;
    // Onto a control: its published "Color", "TextColor" and "BorderColor" of an
    // integer kind, those it has.
    void AssignTo(rtl::TPersistent *dest) const override;

protected:
    void CopyBase(const TZELDefaultStyle3 &source);
};

class TZELDefaultHotPointStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(vcl::TColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(vcl::TColor DownColor READ DownColor WRITE SetDownColor)
    Q_PROPERTY(vcl::TColor OverColor READ OverColor WRITE SetOverColor)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(vcl::TColor, OverColor, vcl::TColor(15003644))
    ZEL_STYLE_VALUE(vcl::TColor, DownColor, vcl::TColor(12508924))
public:
    explicit TZELDefaultHotPointStyle(rtl::TPersistent *owner = nullptr);
};

class TZELDefaultCheckBoxStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor TextColor READ TextColor WRITE SetTextColor)
    ZEL_PUBLISHED_CLASS
public:
    using TZELDefaultStyle3::TZELDefaultStyle3;
};

class TZELDefaultToggleSwitchStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(vcl::TColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderStyle READ BorderStyleValue WRITE SetBorderStyleValue)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(vcl::TColor SwitchColor READ SwitchColor WRITE SetSwitchColor)
    Q_PROPERTY(vcl::TColor SwitchCheckedColor READ SwitchCheckedColor WRITE SetSwitchCheckedColor)
    Q_PROPERTY(vcl::TColor SwitchHoverColor READ SwitchHoverColor WRITE SetSwitchHoverColor)
    Q_PROPERTY(int SwitchWidth READ SwitchWidth WRITE SetSwitchWidth)
    Q_PROPERTY(int SwitchHeight READ SwitchHeight WRITE SetSwitchHeight)
    Q_PROPERTY(vcl::TColor KnobColor READ KnobColor WRITE SetKnobColor)
    Q_PROPERTY(bool KnobShadow READ KnobShadow WRITE SetKnobShadow)
    Q_PROPERTY(int KnobSpacing READ KnobSpacing WRITE SetKnobSpacing)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(vcl::TColor, SwitchCheckedColor, ColorBrandSecondary500)
    ZEL_STYLE_VALUE(int, SwitchWidth, 36)
    ZEL_STYLE_VALUE(vcl::TColor, SwitchColor, ColorBrandGrey600)
    ZEL_STYLE_VALUE(vcl::TColor, SwitchHoverColor, ColorBrandSecondary700)
    ZEL_STYLE_VALUE(int, Spacing, 12)
    ZEL_STYLE_VALUE(int, SwitchHeight, 20)
    ZEL_STYLE_VALUE(int, KnobSpacing, 1)
    ZEL_STYLE_VALUE(vcl::TColor, KnobColor, ColorBrandGrey100)
    ZEL_STYLE_VALUE(bool, KnobShadow, false)
    ZEL_STYLE_VALUE(int, BorderWidth, 1)
    ZEL_STYLE_VALUE(vcl::TBorderStyle, BorderStyle, vcl::bsSingleBorder)
public:
    explicit TZELDefaultToggleSwitchStyle(rtl::TPersistent *owner = nullptr);
    void Assign(const rtl::TPersistent *source) override;

private:
    int BorderStyleValue() const { return fBorderStyle; }
    void SetBorderStyleValue(int v) { SetBorderStyle(vcl::TBorderStyle(v)); }
};

class TZELDefaultEditStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderStyle READ BorderStyleValue WRITE SetBorderStyleValue)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(vcl::TColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(vcl::TColor BorderErrorColor READ BorderErrorColor WRITE SetBorderErrorColor)
    Q_PROPERTY(vcl::TColor BorderWarningColor READ BorderWarningColor WRITE SetBorderWarningColor)
    Q_PROPERTY(vcl::TColor BorderFilledColor READ BorderFilledColor WRITE SetBorderFilledColor)
    Q_PROPERTY(vcl::TColor BorderHoverColor READ BorderHoverColor WRITE SetBorderHoverColor)
    Q_PROPERTY(vcl::TColor BorderFocusedColor READ BorderFocusedColor WRITE SetBorderFocusedColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int RoundCorners READ RoundCornersValue WRITE SetRoundCornersValue)
    Q_PROPERTY(int RoundRadius READ RoundRadius WRITE SetRoundRadius)
    Q_PROPERTY(int SymbolWidth READ SymbolWidth WRITE SetSymbolWidth)
    Q_PROPERTY(vcl::TColor TextErrorColor READ TextErrorColor WRITE SetTextErrorColor)
    Q_PROPERTY(vcl::TColor TextWarningColor READ TextWarningColor WRITE SetTextWarningColor)
    Q_PROPERTY(vcl::TColor TextFilledColor READ TextFilledColor WRITE SetTextFilledColor)
    Q_PROPERTY(vcl::TColor TextFocusedColor READ TextFocusedColor WRITE SetTextFocusedColor)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(vcl::TColor, BorderHoverColor, vcl::TColor(12758043))
    ZEL_STYLE_VALUE(vcl::TColor, BorderFocusedColor, ColorBrandSecondary500)
    ZEL_STYLE_VALUE(vcl::TColor, TextFocusedColor, ColorBrandGrey900)
    ZEL_STYLE_VALUE(vcl::TColor, BorderWarningColor, vcl::TColor(2133998))
    ZEL_STYLE_VALUE(vcl::TColor, BorderFilledColor, ColorBrandGrey400)
    ZEL_STYLE_VALUE(vcl::TColor, TextWarningColor, ColorBrandGrey900)
    ZEL_STYLE_VALUE(vcl::TColor, TextFilledColor, ColorBrandGrey900)
    ZEL_STYLE_VALUE(vcl::TColor, BorderErrorColor, vcl::TColor(2437337))
    ZEL_STYLE_VALUE(vcl::TColor, TextErrorColor, ColorBrandGrey900)
    ZEL_STYLE_VALUE(int, Height, 32)
    ZEL_STYLE_VALUE(int, SymbolWidth, 12)
    ZEL_STYLE_VALUE(TGPRoundCorners, RoundCorners, AllRoundCorners())
    ZEL_STYLE_VALUE(int, RoundRadius, 4)
    ZEL_STYLE_VALUE(int, BorderWidth, 1)
    ZEL_STYLE_VALUE(vcl::TBorderStyle, BorderStyle, vcl::bsSingleBorder)
public:
    explicit TZELDefaultEditStyle(rtl::TPersistent *owner = nullptr);
    // The base colours, then of an edit or combo style all but BorderHoverColor, Height
    // and SymbolWidth.
    void Assign(const rtl::TPersistent *source) override;
    // The base part, then onto an edit (combo boxes included) its border width, corners,
    // radius and symbol width, and the current manager's font.
    void AssignTo(rtl::TPersistent *dest) const override;

private:
    int BorderStyleValue() const { return fBorderStyle; }
    void SetBorderStyleValue(int v) { SetBorderStyle(vcl::TBorderStyle(v)); }
    int RoundCornersValue() const { return int(fRoundCorners); }
    void SetRoundCornersValue(int v) { SetRoundCorners(TGPRoundCorners(v)); }
};

class TZELDefaultComboStyle : public TZELDefaultEditStyle {
    Q_GADGET
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(int, DropDownCount, 8)
public:
    using TZELDefaultEditStyle::TZELDefaultEditStyle;
    void Assign(const rtl::TPersistent *source) override;
};

class TZELDefaultPanelStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor BorderColor READ BorderColor WRITE SetBorderColor)
    ZEL_PUBLISHED_CLASS
public:
    using TZELDefaultStyle3::TZELDefaultStyle3;
};

class TZELDefaultListStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(vcl::TColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(vcl::TColor GridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(int RoundCorners READ RoundCornersValue WRITE SetRoundCornersValue)
    Q_PROPERTY(int RoundRadius READ RoundRadius WRITE SetRoundRadius)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(vcl::TColor, GridColor, vcl::TColor(15263976))
    ZEL_STYLE_VALUE(TGPRoundCorners, RoundCorners, AllRoundCorners())
    ZEL_STYLE_VALUE(int, RoundRadius, 4)
public:
    explicit TZELDefaultListStyle(rtl::TPersistent *owner = nullptr);
    // The base colours only.
    void Assign(const rtl::TPersistent *source) override;

private:
    int RoundCornersValue() const { return int(fRoundCorners); }
    void SetRoundCornersValue(int v) { SetRoundCorners(TGPRoundCorners(v)); }
};

class TZELDefaultGridStyle : public TZELDefaultListStyle {
    Q_GADGET
    Q_PROPERTY(vcl::TColor RowEvenColor READ RowEvenColor WRITE SetRowEvenColor)
    Q_PROPERTY(vcl::TColor RowOddColor READ RowOddColor WRITE SetRowOddColor)
    Q_PROPERTY(vcl::TColor InfoColor READ InfoColor WRITE SetInfoColor)
    Q_PROPERTY(vcl::TFontStyles InfoFontStyle READ InfoFontStyle WRITE SetInfoFontStyle)
    Q_PROPERTY(int InfoFontSize READ InfoFontSize WRITE SetInfoFontSize)
    Q_PROPERTY(vcl::TColor TotalColor READ TotalColor WRITE SetTotalColor)
    Q_PROPERTY(vcl::TFontStyles TotalFontStyle READ TotalFontStyle WRITE SetTotalFontStyle)
    Q_PROPERTY(int TotalFontSize READ TotalFontSize WRITE SetTotalFontSize)
    Q_PROPERTY(vcl::TColor SummaryColor READ SummaryColor WRITE SetSummaryColor)
    Q_PROPERTY(vcl::TFontStyles SummaryFontStyle READ SummaryFontStyle WRITE SetSummaryFontStyle)
    Q_PROPERTY(int SummaryFontSize READ SummaryFontSize WRITE SetSummaryFontSize)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(vcl::TColor, SummaryColor, vcl::TColor(15464160))
    ZEL_STYLE_VALUE(int, SummaryFontSize, 9)
    ZEL_STYLE_VALUE(vcl::TFontStyles, SummaryFontStyle, vcl::fsBold)
    ZEL_STYLE_VALUE(int, TotalFontSize, 9)
    ZEL_STYLE_VALUE(vcl::TFontStyles, TotalFontStyle, {})
    ZEL_STYLE_VALUE(vcl::TColor, TotalColor, vcl::TColor(16708068))
    ZEL_STYLE_VALUE(vcl::TColor, InfoColor, vcl::TColor(16769255))
    ZEL_STYLE_VALUE(int, InfoFontSize, 9)
    ZEL_STYLE_VALUE(vcl::TFontStyles, InfoFontStyle, {})
    ZEL_STYLE_VALUE(vcl::TColor, RowOddColor, ColorBrandGrey050)
    ZEL_STYLE_VALUE(vcl::TColor, RowEvenColor, vcl::clNone)
public:
    using TZELDefaultListStyle::TZELDefaultListStyle;
    // From a grid style its own values only; from another source the list's copy.
    void Assign(const rtl::TPersistent *source) override;
};

class TZELDefaultFormStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(int, FontSize, 9)
    ZEL_STYLE_VALUE(QString, FontName, QStringLiteral("Segoe UI"))
public:
    using TZELDefaultStyle3::TZELDefaultStyle3;
    void Assign(const rtl::TPersistent *source) override;
    // The base part, then onto a form: its font's size, name and colour and its colour.
    void AssignTo(rtl::TPersistent *dest) const override;
    // Written to a form file only when it differs from "Segoe UI".
    bool IsFontNameStored() const { return fFontName != QLatin1String("Segoe UI"); }
};

class TZELDefaultPopupTitleBarStyle : public TZELDefaultFormStyle {
    Q_GADGET
    Q_PROPERTY(vcl::TColor BaseLineColor READ BaseLineColor WRITE SetBaseLineColor)
    Q_PROPERTY(bool BaseLine READ BaseLine WRITE SetBaseLine)
    Q_PROPERTY(int ButtonSize READ ButtonSize WRITE SetButtonSize)
    Q_PROPERTY(int IconFontSize READ IconFontSize WRITE SetIconFontSize)
    Q_PROPERTY(int ImageIndexClose READ ImageIndexClose WRITE SetImageIndexClose)
    Q_PROPERTY(int ImageIndexMinimize READ ImageIndexMinimize WRITE SetImageIndexMinimize)
    Q_PROPERTY(int ImageIndexMaximize READ ImageIndexMaximize WRITE SetImageIndexMaximize)
    Q_PROPERTY(int ImageIndexHelp READ ImageIndexHelp WRITE SetImageIndexHelp)
    Q_PROPERTY(vcl::TColor TitleColor READ TitleColor WRITE SetTitleColor)
    Q_PROPERTY(vcl::TColor TitleFontColor READ TitleFontColor WRITE SetTitleFontColor)
    Q_PROPERTY(int TitleFontSize READ TitleFontSize WRITE SetTitleFontSize)
    Q_PROPERTY(int TitleHeight READ TitleHeight WRITE SetTitleHeight)
    ZEL_PUBLISHED_CLASS
    ZEL_STYLE_VALUE(int, ImageIndexMaximize, -1)
    ZEL_STYLE_VALUE(int, TitleHeight, 72)
    ZEL_STYLE_VALUE(vcl::TColor, TitleFontColor, ColorBrandGrey900)
    ZEL_STYLE_VALUE(int, ImageIndexHelp, -1)
    ZEL_STYLE_VALUE(int, ImageIndexMinimize, -1)
    ZEL_STYLE_VALUE(bool, BaseLine, true)
    ZEL_STYLE_VALUE(int, ImageIndexClose, -1)
    ZEL_STYLE_VALUE(int, TitleFontSize, 16)
    ZEL_STYLE_VALUE(int, IconFontSize, 16)
    ZEL_STYLE_VALUE(vcl::TColor, TitleColor, vcl::clDefault)
    ZEL_STYLE_VALUE(vcl::TColor, BaseLineColor, vcl::clSilver)
    ZEL_STYLE_VALUE(int, ButtonSize, 40)
public:
    using TZELDefaultFormStyle::TZELDefaultFormStyle;
    // The form's copy, then the twelve own values of a title-bar style, then Changed.
    void Assign(const rtl::TPersistent *source) override;
};

#undef ZEL_STYLE_VALUE

// A value whose setter only stores.
#define ZEL_APPEARANCE_VALUE(Type, Name)                                                   \
public:                                                                                    \
    Type Name() const { return f##Name; }                                                  \
    void Set##Name(Type v) { f##Name = v; }                                                \
                                                                                           \
private:                                                                                   \
    Type f##Name{};

// One button look. Color, CaptionColor and BorderColor are the base's three colours.
class TZELDefaultAppearanceStyle : public TZELDefaultStyle3 {
    Q_GADGET
    Q_PROPERTY(vcl::TColor BorderColor READ BorderColor WRITE SetBorderColorOnly)
    Q_PROPERTY(vcl::TColor BorderColorDisable READ BorderColorDisable WRITE SetBorderColorDisable)
    Q_PROPERTY(vcl::TColor BorderColorDown READ BorderColorDown WRITE SetBorderColorDown)
    Q_PROPERTY(vcl::TColor BorderColorHot READ BorderColorHot WRITE SetBorderColorHot)
    Q_PROPERTY(int BorderType READ BorderTypeValue WRITE SetBorderTypeValue)
    Q_PROPERTY(int CaptionAlignment READ CaptionAlignmentValue WRITE SetCaptionAlignmentValue)
    Q_PROPERTY(vcl::TColor CaptionColor READ CaptionColor WRITE SetCaptionColor)
    Q_PROPERTY(vcl::TColor CaptionColorDisable READ CaptionColorDisable WRITE SetCaptionColorDisable)
    Q_PROPERTY(vcl::TColor CaptionColorDown READ CaptionColorDown WRITE SetCaptionColorDown)
    Q_PROPERTY(vcl::TColor CaptionColorHot READ CaptionColorHot WRITE SetCaptionColorHot)
    Q_PROPERTY(int CaptionMargin READ CaptionMargin WRITE SetCaptionMargin)
    Q_PROPERTY(int CaptionPictureMargin READ CaptionPictureMargin WRITE SetCaptionPictureMargin)
    Q_PROPERTY(bool CaptionUpperCase READ CaptionUpperCase WRITE SetCaptionUpperCase)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColorOnly)
    Q_PROPERTY(vcl::TColor ColorDisable READ ColorDisable WRITE SetColorDisable)
    Q_PROPERTY(vcl::TColor ColorDown READ ColorDown WRITE SetColorDown)
    Q_PROPERTY(vcl::TColor ColorHot READ ColorHot WRITE SetColorHot)
    Q_PROPERTY(vcl::TColor NotificationColor READ NotificationColor WRITE SetNotificationColor)
    Q_PROPERTY(int Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(vcl::TColor PictureColor READ PictureColor WRITE SetPictureColor)
    Q_PROPERTY(vcl::TColor PictureColorDisable READ PictureColorDisable WRITE SetPictureColorDisable)
    Q_PROPERTY(vcl::TColor PictureColorDown READ PictureColorDown WRITE SetPictureColorDown)
    Q_PROPERTY(vcl::TColor PictureColorHot READ PictureColorHot WRITE SetPictureColorHot)
    Q_PROPERTY(int PictureIndex READ PictureIndex WRITE SetPictureIndex)
    Q_PROPERTY(int PictureMargin READ PictureMargin WRITE SetPictureMargin)
    Q_PROPERTY(int PicturePosition READ PicturePositionValue WRITE SetPicturePositionValue)
    Q_PROPERTY(bool PictureStretch READ PictureStretch WRITE SetPictureStretch)
    Q_PROPERTY(int RoundRadius READ RoundRadius WRITE SetRoundRadius)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    ZEL_PUBLISHED_CLASS
    ZEL_APPEARANCE_VALUE(int, Opacity)
    ZEL_APPEARANCE_VALUE(TZELPicturePosition, PicturePosition)
    ZEL_APPEARANCE_VALUE(bool, Transparent)
    ZEL_APPEARANCE_VALUE(vcl::TColor, BorderColorHot)
    ZEL_APPEARANCE_VALUE(bool, PictureStretch)
    ZEL_APPEARANCE_VALUE(vcl::TAlignment, CaptionAlignment)
    ZEL_APPEARANCE_VALUE(vcl::TColor, CaptionColorDisable)
    ZEL_APPEARANCE_VALUE(int, CaptionMargin)
    ZEL_APPEARANCE_VALUE(TZELButtonBorderType, BorderType)
    ZEL_APPEARANCE_VALUE(vcl::TColor, BorderColorDisable)
    ZEL_APPEARANCE_VALUE(int, CaptionPictureMargin)
    ZEL_APPEARANCE_VALUE(vcl::TColor, CaptionColorDown)
    ZEL_APPEARANCE_VALUE(vcl::TColor, ColorHot)
    ZEL_APPEARANCE_VALUE(int, RoundRadius)
    ZEL_APPEARANCE_VALUE(vcl::TColor, PictureColor)
    ZEL_APPEARANCE_VALUE(vcl::TColor, BorderColorDown)
    ZEL_APPEARANCE_VALUE(vcl::TColor, PictureColorHot)
    ZEL_APPEARANCE_VALUE(int, PictureIndex)
    ZEL_APPEARANCE_VALUE(vcl::TColor, NotificationColor)
    ZEL_APPEARANCE_VALUE(vcl::TColor, ColorDisable)
    ZEL_APPEARANCE_VALUE(vcl::TColor, PictureColorDisable)
    ZEL_APPEARANCE_VALUE(int, PictureMargin)
    ZEL_APPEARANCE_VALUE(vcl::TColor, ColorDown)
    ZEL_APPEARANCE_VALUE(bool, CaptionUpperCase)
    ZEL_APPEARANCE_VALUE(vcl::TColor, PictureColorDown)
    ZEL_APPEARANCE_VALUE(vcl::TColor, CaptionColorHot)
public:
    // The look's layout values and colours; no owner, no Change.
    explicit TZELDefaultAppearanceStyle(TZELButtonLook look);
    TZELButtonLook Look() const { return fLook; }
    vcl::TColor CaptionColor() const { return TextColor(); }
    void SetCaptionColor(vcl::TColor c) { fTextColor = c; }
    void SetColorOnly(vcl::TColor c) { fColor = c; }
    void SetBorderColorOnly(vcl::TColor c) { fBorderColor = c; }
    // The base colours, then of another appearance every value but NotificationColor,
    // then Changed.
    void Assign(const rtl::TPersistent *source) override;

private:
    int BorderTypeValue() const { return fBorderType; }
    void SetBorderTypeValue(int v) { fBorderType = TZELButtonBorderType(v); }
    int CaptionAlignmentValue() const { return fCaptionAlignment; }
    void SetCaptionAlignmentValue(int v) { fCaptionAlignment = vcl::TAlignment(v); }
    int PicturePositionValue() const { return fPicturePosition; }
    void SetPicturePositionValue(int v) { fPicturePosition = TZELPicturePosition(v); }
    TZELButtonLook fLook;
};

#undef ZEL_APPEARANCE_VALUE

// The sixteen look classes, named after their look.
#define ZEL_APPEARANCE_CLASS(Name, LookValue)                                              \
    class Name : public TZELDefaultAppearanceStyle {                                       \
    public:                                                                                \
        Name() : TZELDefaultAppearanceStyle(LookValue) {}                                  \
        QString ClassName() const override { return QStringLiteral(#Name); }                \
    };
ZEL_APPEARANCE_CLASS(TZELDefaultAppearancePrimary, blPrimary)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceSecondary, blSecondary)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceOutlinedPrimary, blOutlinedPrimary)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceOutlinedSecondary, blOutlinedSecondary)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceGhost, blGhost)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceGhostSecondary, blGhostSecondary)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceUnderlined, blUnderlined)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceAlert, blAlert)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceGhostAlert, blGhostAlert)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceOutlinedIcon, blOutlinedIcon)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceMinimalIcon, blMinimalIcon)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceNavigation, blNavigation)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceStatusBar, blStatusBar)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceToolBar, blToolBar)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceContentPrimary, blContentPrimary)
ZEL_APPEARANCE_CLASS(TZELDefaultAppearanceContentSecondary, blContentSecondary)
#undef ZEL_APPEARANCE_CLASS

class TZELDefaultButtonStyle : public TZELDefaultStyle {
    Q_GADGET
    Q_PROPERTY(TZELDefaultAppearanceStyle *Primary READ Primary)
    Q_PROPERTY(TZELDefaultAppearanceStyle *Secondary READ Secondary)
    Q_PROPERTY(TZELDefaultAppearanceStyle *OutlinedPrimary READ OutlinedPrimary)
    Q_PROPERTY(TZELDefaultAppearanceStyle *OutlinedSecondary READ OutlinedSecondary)
    Q_PROPERTY(TZELDefaultAppearanceStyle *Ghost READ Ghost)
    Q_PROPERTY(TZELDefaultAppearanceStyle *GhostSecondary READ GhostSecondary)
    Q_PROPERTY(TZELDefaultAppearanceStyle *Underlined READ Underlined)
    Q_PROPERTY(TZELDefaultAppearanceStyle *Alert READ Alert)
    Q_PROPERTY(TZELDefaultAppearanceStyle *GhostAlert READ GhostAlert)
    Q_PROPERTY(TZELDefaultAppearanceStyle *OutlinedIcon READ OutlinedIcon)
    Q_PROPERTY(TZELDefaultAppearanceStyle *MinimalIcon READ MinimalIcon)
    Q_PROPERTY(TZELDefaultAppearanceStyle *Navigation READ Navigation)
    Q_PROPERTY(TZELDefaultAppearanceStyle *StatusBar READ StatusBar)
    Q_PROPERTY(TZELDefaultAppearanceStyle *Toolbar READ Toolbar)
    Q_PROPERTY(TZELDefaultAppearanceStyle *ContentPrimary READ ContentPrimary)
    Q_PROPERTY(TZELDefaultAppearanceStyle *ContentSecondary READ ContentSecondary)
    ZEL_PUBLISHED_CLASS
public:
    explicit TZELDefaultButtonStyle(rtl::TPersistent *owner = nullptr);
    ~TZELDefaultButtonStyle() override;

    // Null for blCustom.
    TZELDefaultAppearanceStyle *GetAppearance(TZELButtonLook look) const;
    TZELDefaultAppearanceStyle *Primary() const { return GetAppearance(blPrimary); }
    TZELDefaultAppearanceStyle *Secondary() const { return GetAppearance(blSecondary); }
    TZELDefaultAppearanceStyle *OutlinedPrimary() const { return GetAppearance(blOutlinedPrimary); }
    TZELDefaultAppearanceStyle *OutlinedSecondary() const { return GetAppearance(blOutlinedSecondary); }
    TZELDefaultAppearanceStyle *Ghost() const { return GetAppearance(blGhost); }
    TZELDefaultAppearanceStyle *GhostSecondary() const { return GetAppearance(blGhostSecondary); }
    TZELDefaultAppearanceStyle *Underlined() const { return GetAppearance(blUnderlined); }
    TZELDefaultAppearanceStyle *Alert() const { return GetAppearance(blAlert); }
    TZELDefaultAppearanceStyle *GhostAlert() const { return GetAppearance(blGhostAlert); }
    TZELDefaultAppearanceStyle *OutlinedIcon() const { return GetAppearance(blOutlinedIcon); }
    TZELDefaultAppearanceStyle *MinimalIcon() const { return GetAppearance(blMinimalIcon); }
    TZELDefaultAppearanceStyle *Navigation() const { return GetAppearance(blNavigation); }
    TZELDefaultAppearanceStyle *StatusBar() const { return GetAppearance(blStatusBar); }
    TZELDefaultAppearanceStyle *Toolbar() const { return GetAppearance(blToolBar); }
    TZELDefaultAppearanceStyle *ContentPrimary() const { return GetAppearance(blContentPrimary); }
    TZELDefaultAppearanceStyle *ContentSecondary() const { return GetAppearance(blContentSecondary); }
    // The look's object takes the given one's values, then Changed.
    void SetAppearance(TZELButtonLook look, const TZELDefaultAppearanceStyle *value);

    // From another button style: the sixteen appearances one by one, then Changed.
    void Assign(const rtl::TPersistent *source) override;
    // Onto a TZELButton whose look has an appearance here: every value of that look but
    // NotificationColor, through the button appearance's setters; nothing for blCustom.
    using TZELDefaultStyle::AssignTo;
    void AssignTo(rtl::TPersistent *dest) const override;

private:
    std::array<std::unique_ptr<TZELDefaultAppearanceStyle>, 17> fLooks; // blCustom's slot stays empty
};

Q_DECLARE_METATYPE(TZELDefaultAppearanceStyle *)

namespace vcl {
class TCustomForm;
}

// --- the kinds of control the manager restyles

// In the order ApplyTo tests them: the first that matches wins, so the combo box comes
// before the edit it derives from.
enum TZELStyledKind : std::uint8_t {
    skForm, skButton, skComboBox, skEdit, skGrid, skTreeView, skPopupTitleBar, skToggleSwitch, skCheckBox,
};
inline constexpr int kStyledKindCount = skCheckBox + 1;
// Whether a control is of a kind (descendants included).
using TZELKindTest = bool (*)(const vcl::TControl *control);

// The kinds of later units register their class; forms, buttons, edits, popup title bars,
// toggle switches and check boxes are known from the start.
// Returns the test registered before (null for none), so that a caller can put it back.
TZELKindTest RegisterStyledKind(TZELStyledKind kind, TZELKindTest test);
template <class T> TZELKindTest RegisterStyledKind(TZELStyledKind kind)
{
    return RegisterStyledKind(kind, [](const vcl::TControl *c) { return dynamic_cast<const T *>(c) != nullptr; });
}
bool IsStyledKindRegistered(TZELStyledKind kind);
bool IsStyledKind(const vcl::TControl *control, TZELStyledKind kind);
// The first kind that matches, or -1.
int StyledKindOf(const vcl::TControl *control);

// --- the style manager

class TZELStyleManager;
// Called with the sender; setting `cancel` stops what was about to happen.
using TZELStyleChangeEvent = std::function<void(rtl::TComponent *sender, bool &cancel)>;

// The default look of every kind of styled control. Exactly one manager is current; the
// controls copy their start values from it when they are created, and ApplyTo writes the
// current values into existing ones.
class TZELStyleManager : public rtl::TComponent {
public:
    explicit TZELStyleManager(rtl::TComponent *owner = nullptr);
    // A current manager that goes leaves the default one current.
    ~TZELStyleManager() override;
    QString ClassName() const override { return QStringLiteral("TZELStyleManager"); }

    bool Active() const { return fActive; }
    void SetActive(bool value);

    TZELDefaultButtonStyle *Button() const { return fButton.get(); }
    TZELDefaultCheckBoxStyle *CheckBox() const { return fCheckBox.get(); }
    TZELDefaultToggleSwitchStyle *ToggleSwitch() const { return fToggleSwitch.get(); }
    TZELDefaultHotPointStyle *HotPoint() const { return fHotPoint.get(); }
    TZELDefaultEditStyle *Edit() const { return fEdit.get(); }
    TZELDefaultComboStyle *ComboBox() const { return fComboBox.get(); }
    TZELDefaultListStyle *List() const { return fList.get(); }
    TZELDefaultPanelStyle *Panel() const { return fPanel.get(); }
    TZELDefaultGridStyle *Grid() const { return fGrid.get(); }
    TZELDefaultFormStyle *Form() const { return fForm.get(); }
    TZELDefaultPopupTitleBarStyle *PopupTitleBar() const { return fPopupTitleBar.get(); }
    // Each copies the given style into the manager's own (the caller keeps its object),
    // then Changed.
    void SetButton(const TZELDefaultButtonStyle *v) { AssignStyle(*fButton, v); }
    void SetCheckBox(const TZELDefaultCheckBoxStyle *v) { AssignStyle(*fCheckBox, v); }
    void SetToggleSwitch(const TZELDefaultToggleSwitchStyle *v) { AssignStyle(*fToggleSwitch, v); }
    void SetHotPoint(const TZELDefaultHotPointStyle *v) { AssignStyle(*fHotPoint, v); }
    void SetEdit(const TZELDefaultEditStyle *v) { AssignStyle(*fEdit, v); }
    void SetComboBox(const TZELDefaultComboStyle *v) { AssignStyle(*fComboBox, v); }
    void SetList(const TZELDefaultListStyle *v) { AssignStyle(*fList, v); }
    void SetPanel(const TZELDefaultPanelStyle *v) { AssignStyle(*fPanel, v); }
    void SetGrid(const TZELDefaultGridStyle *v) { AssignStyle(*fGrid, v); }
    void SetForm(const TZELDefaultFormStyle *v) { AssignStyle(*fForm, v); }
    void SetPopupTitleBar(const TZELDefaultPopupTitleBarStyle *v) { AssignStyle(*fPopupTitleBar, v); }

    int BaseDPI() const { return fBaseDPI; }
    QString Description() const { return fDescription; }
    // No Changed.
    void SetDescription(const QString &v) { fDescription = v; }
    vcl::TColor Color() const { return fColor; }
    void SetColor(vcl::TColor v) { SetValue(fColor, v); }
    vcl::TFont &Font() { return fFont; }
    const vcl::TFont &Font() const { return fFont; }
    void SetFont(const vcl::TFont &font);
    // Stored in form files only when it differs from Segoe UI, 9 points, plain, clWindowText.
    bool IsFontStored() const;
    QString IconFontName() const { return fIconFontName; }
    vcl::TSvgImageList *Images() const { return fImages; }
    void SetImages(vcl::TSvgImageList *images);
    TGPRoundCorners RoundCorners() const { return fRoundCorners; }
    void SetRoundCorners(TGPRoundCorners v) { SetValue(fRoundCorners, v); }
    vcl::TColor SelectionColor() const { return fSelectionColor; }
    void SetSelectionColor(vcl::TColor v) { SetValue(fSelectionColor, v); }
    vcl::TColor SelectionTextColor() const { return fSelectionTextColor; }
    void SetSelectionTextColor(vcl::TColor v) { SetValue(fSelectionTextColor, v); }
    vcl::TColor TextColor() const { return fTextColor; }
    void SetTextColor(vcl::TColor v) { SetValue(fTextColor, v); }
    vcl::TColor BorderColor() const { return fBorderColor; }
    int RoundRadius() const { return fRoundRadius; }
    vcl::TBorderStyle BorderStyle() const { return fBorderStyle; }
    // Stored with the manager; the manager itself never calls it.
    TZELStyleChangeEvent OnChange;

    // Depth first, children before the control: each windowed control gets the style of
    // the first kind it belongs to. Panel and hot-point styles are never applied this way.
    void ApplyTo(vcl::TWinControl *control);
    // The style ApplyTo gives a kind.
    TZELDefaultStyle *StyleOfKind(TZELStyledKind kind) const;

    // Told of any change of the manager or of one of its styles; empty here.
    virtual void Changed() {}
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

private:
    friend void InitialiserStyleManager();
    template <class S> void AssignStyle(S &own, const S *given)
    {
        if (given)
            own.Assign(given);
        Changed();
    }
    template <class V> void SetValue(V &field, V value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    template <class S> std::unique_ptr<S> MakeStyle();
    void ApplyKind(vcl::TControl *control);

    vcl::TColor fBorderColor = vcl::clSilver;
    int fBaseDPI = 96;
    TGPRoundCorners fRoundCorners = AllRoundCorners();
    vcl::TColor fColor = vcl::clWindow;
    int fRoundRadius = 4;
    vcl::TFont fFont;
    vcl::TSvgImageList *fImages = nullptr;
    vcl::TBorderStyle fBorderStyle = vcl::bsSingleBorder;
    bool fActive = false;
    QString fIconFontName;
    vcl::TColor fSelectionTextColor = vcl::clWhite;
    vcl::TColor fSelectionColor = vcl::TColor(13606400);
    vcl::TColor fTextColor = vcl::clWindowText;
    std::unique_ptr<TZELDefaultButtonStyle> fButton;
    std::unique_ptr<TZELDefaultCheckBoxStyle> fCheckBox;
    std::unique_ptr<TZELDefaultToggleSwitchStyle> fToggleSwitch;
    std::unique_ptr<TZELDefaultHotPointStyle> fHotPoint;
    std::unique_ptr<TZELDefaultEditStyle> fEdit;
    std::unique_ptr<TZELDefaultComboStyle> fComboBox;
    std::unique_ptr<TZELDefaultListStyle> fList;
    std::unique_ptr<TZELDefaultPanelStyle> fPanel;
    std::unique_ptr<TZELDefaultGridStyle> fGrid;
    std::unique_ptr<TZELDefaultFormStyle> fForm;
    std::unique_ptr<TZELDefaultPopupTitleBarStyle> fPopupTitleBar;
    QString fDescription;
};

// The message that makes a form holding a TZELStyleForm apply the current manager.
inline constexpr vcl::UINT WM_ZEL_APPLYSTYLE = 3329;

// Placed on a form, it stands in front of the form's window procedure and applies the
// current manager to the whole form on message 3329, which it posts when it is loaded,
// joins its form, or is switched on. A form keeps one: a second one frees the first.
class TZELStyleForm : public rtl::TComponent {
public:
    explicit TZELStyleForm(rtl::TComponent *owner = nullptr);
    // Gives the form back the window procedure it had.
    ~TZELStyleForm() override;
    QString ClassName() const override { return QStringLiteral("TZELStyleForm"); }

    bool Active() const { return fActive; }
    void SetActive(bool value);
    // The current manager's description.
    QString Description() const;
    // "(nil)" when the owner is no form, else its name, or its caption for an unnamed one.
    QString FormName() const;
    vcl::TCustomForm *Form() const { return fForm; }
    TZELStyleChangeEvent OnChange;

    // Every message of the form passes here first.
    virtual void HookWndProc(vcl::TMessage &message);
    // OnChange may cancel; then the current manager restyles the form. Active is not read.
    void ApplyStyle();

    void Loaded() override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

private:
    void PostApply();
    bool fActive = true;
    vcl::TWndMethod fOldWndProc;
    vcl::TCustomForm *fForm = nullptr;
};

// The unit's state. The first initialisation creates the default manager
// ("ZELStyleManager0_default", active and current); the matching last finalisation frees
// it and leaves no manager current. CurrentStyleManager initialises on first use.
void InitialiserStyleManager();
void FinaliserStyleManager();
TZELStyleManager *CurrentStyleManager();
TZELStyleManager *DefaultStyleManager();
const QList<TZELStyleManager *> &StyleManagers();
const QSet<TZELStyleForm *> &StyleForms();
// Copies a manager's font onto a control at the control's DPI. The manager's font is made
// at the screen's DPI while a new control still stands at its form's (96 until the form
// scales): copied as it is, the form's scaling would enlarge it a second time.
void AssignStyleFont(vcl::TControl &control, const vcl::TFont &font);
void RegisterStyleForm(TZELStyleForm *form);
void UnregisterStyleForm(TZELStyleForm *form);

// The manager's and the styles' classes for form files; again adds nothing.
void RegisterStyleManagerClasses();
