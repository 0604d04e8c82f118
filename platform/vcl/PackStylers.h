#pragma once
// Stand-ins of the component pack's stylers that the library's application stylers set:
// the office pager and tab-set stylers, the status-bar styler, the fantasy menu styler
// and the toolbar styler. They hold only the settings the library writes; the pack's
// painting of pagers, tab sets, menus and status bars is not part of this layer.
#include "platform/rtl/Component.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"

namespace vcl {

enum TGradientDirection : std::uint8_t { gdHorizontal, gdVertical };

// A two-colour fill with its direction.
struct TGradientFill {
    TColor Color = clNone;
    TColor ColorTo = clNone;
    TGradientDirection Direction = gdHorizontal;
    bool operator==(const TGradientFill &) const = default;
};

// The look of a pager's page.
struct TPageAppearance {
    TColor Color = clWhite;
    TColor ColorTo = clWhite;
    TColor BorderColor = clGray;
    TColor ColorMirror = clWhite;
    TColor ColorMirrorTo = clWhite;
    TGradientDirection Gradient = gdHorizontal;
    TGradientDirection GradientMirror = gdHorizontal;
};

// The look of the tabs of a pager or tab set, state by state.
struct TTabAppearance {
    TColor BorderColor = clGray;
    TColor BorderColorHot = clGray;
    TColor BorderColorSelected = clGray;
    TColor BorderColorSelectedHot = clGray;
    TColor BorderColorDisabled = clGray;
    TColor BorderColorDown = clGray;
    TColor Color = clBtnFace;
    TColor ColorTo = clBtnFace;
    TColor ColorDisabled = clBtnFace;
    TColor ColorDisabledTo = clBtnFace;
    TColor ColorHot = clWhite;
    TColor ColorHotTo = clWhite;
    TColor ColorSelected = clWhite;
    TColor ColorSelectedTo = clWhite;
    TColor ColorMirror = clBtnFace;
    TColor ColorMirrorTo = clBtnFace;
    TColor ColorMirrorDisabled = clBtnFace;
    TColor ColorMirrorDisabledTo = clBtnFace;
    // Every gradient of the tabs (normal, hot, selected, disabled, their mirrors).
    TGradientDirection Gradients = gdHorizontal;
    TColor TextColor = clBlack;
    TColor TextColorHot = clBlack;
    TColor TextColorSelected = clBlack;
    TColor TextColorDisabled = clGray;
    TColor ShadowColor = clGray;
    TColor HighLightColor = clWhite;
    TGradientFill BackGround{clBtnFace, clNone, gdHorizontal};
};

// The office pager styler.
class TAdvOfficePagerOfficeStyler : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TAdvOfficePagerOfficeStyler"); }
    TPageAppearance PageAppearance;
    TTabAppearance TabAppearance;
    bool Show3D = true;
    bool ShowShadow = true;
    int TabRounding = 1;
};

enum TTabSetStyle : std::uint8_t { tsOffice2007Luna, tsCustom };

// The office tab-set styler.
class TAdvOfficeTabSetOfficeStyler : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TAdvOfficeTabSetOfficeStyler"); }
    TTabSetStyle Style = tsOffice2007Luna;
    TTabAppearance TabAppearance;
    bool SelectedTextBold = true;
};

enum TStatusBarStyle : std::uint8_t { psOffice2007Luna, psCustom };

// The look of a status bar's panels.
struct TStatusPanelAppearance {
    TColor BorderColor = clGray;
    TColor BorderColorHot = clGray;
    TColor BorderColorDown = clGray;
    TColor Color = clBtnFace;
    TColor ColorTo = clBtnFace;
    TColor ColorHot = clBtnFace;
    TColor ColorHotTo = clBtnFace;
    TColor ColorDown = clBtnFace;
    TColor ColorDownTo = clBtnFace;
    TColor ColorMirror = clBtnFace;
    TColor ColorMirrorTo = clBtnFace;
    TColor ColorMirrorHot = clBtnFace;
    TColor ColorMirrorHotTo = clBtnFace;
    TColor ColorMirrorDown = clBtnFace;
    TColor ColorMirrorDownTo = clBtnFace;
    TColor TextColor = clBlack;
    TColor TextColorHot = clBlack;
    TColor TextColorDown = clBlack;
    TFontStyles TextStyle;
};

class TAdvOfficeStatusBarOfficeStyler : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TAdvOfficeStatusBarOfficeStyler"); }
    TStatusBarStyle Style = psOffice2007Luna;
    TColor BorderColor = clGray;
    TStatusPanelAppearance PanelAppearanceLight;
    TStatusPanelAppearance PanelAppearanceDark;
};

// A menu item's look: its colours and the two pairs of its gradient.
struct TMenuItemAppearance {
    TColor Color = clBtnFace;
    TColor ColorTo = clBtnFace;
    TColor GradientColor = clBtnFace;
    TColor GradientColorTo = clBtnFace;
    TColor GradientColorMirror = clBtnFace;
    TColor GradientColorMirrorTo = clBtnFace;
};

struct TMenuSideBar {
    int Size = 20;
    TColor BorderColor = clGray;
    TGradientFill Background{clBtnFace, clBtnFace, gdVertical};
};

// The fantasy menu styler.
class TAdvMenuFantasyStyler : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TAdvMenuFantasyStyler"); }
    TGradientFill Background{clWhite, clWhite, gdVertical};
    TMenuItemAppearance RootItem;
    TMenuItemAppearance SelectedItem;
    TMenuSideBar SideBar;
    int IconBarSize = 24;
    TFont NotesFont;
    int SeparatorMargin = 0;
    int SeparatorWidth = 1;
};

// The toolbar styler; its menus take the look of the menu styler it names.
class TAdvToolBarOfficeStyler : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    ~TAdvToolBarOfficeStyler() override;
    QString ClassName() const override { return QStringLiteral("TAdvToolBarOfficeStyler"); }
    TAdvMenuFantasyStyler *MenuStyler() const { return fMenuStyler; }
    // Not owned; a styler that goes is forgotten.
    void SetMenuStyler(TAdvMenuFantasyStyler *styler);
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

private:
    TAdvMenuFantasyStyler *fMenuStyler = nullptr;
};

// The stylers' classes for form files; again adds nothing.
void RegisterPackStylerClasses();

} // namespace vcl
