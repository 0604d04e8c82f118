/*
 * Holds sets of default looks for the controls and writes them into live forms. A TZELStyleManager
 * owns the style objects for the control kinds; a TZELStyleForm placed on a form hooks its window
 * procedure and posts WM_ZEL_APPLYSTYLE to it. When that message arrives, the current manager
 * walks the form's windowed controls, finds the kind of each and calls AssignTo on the matching
 * style. Assign goes the other way and copies one style into another. The managers, the style
 * forms and the current and default manager sit in one shared state, set up by a counted
 * initialiser that CurrentStyleManager() also runs on demand.
 */
#include "controls/Didar.ZELStyleManager.h"

#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELEdit.h"
#include "controls/Didar.ZELPopupTitleBar.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/IconFont.h"

using namespace vcl;

// --- TZELDefaultStyle, TZELDefaultStyle3

void TZELDefaultStyle::Changed()
{
    // Having no handler is a normal state: styles built by MakeStyle get one, while the
    // appearances that TZELDefaultButtonStyle creates do not.
    if (Change)
        Change(this);
}

// Raises no change notice; an Assign that wants one calls Changed() itself after the copy.
void TZELDefaultStyle3::CopyBase(const TZELDefaultStyle3 &source)
{
    fColor = source.fColor;
    fTextColor = source.fTextColor;
    fBorderColor = source.fBorderColor;
}

// A null source, or one that is no TZELDefaultStyle3, is ignored. The toggle switch, edit and form
// versions call this first and then cast to their own type, so a source of another kind still
// hands over its three colours: an edit style assigned to a toggle switch style changes those and
// nothing else.
void TZELDefaultStyle3::Assign(const rtl::TPersistent *source)
{
    if (auto *style = dynamic_cast<const TZELDefaultStyle3 *>(source))
        CopyBase(*style);
}

// Works by published property name, so it needs to know no concrete control class. A target that
// is no TControl is left alone.
void TZELDefaultStyle3::AssignTo(rtl::TPersistent *dest) const
{
    if (!dynamic_cast<TControl *>(dest))
        return;
    const std::pair<const char *, TColor> values[] = {
        {"Color", fColor}, {"TextColor", fTextColor}, {"BorderColor", fBorderColor}};
    for (const auto &[name, value] : values) {
        TPublishedProperty property;
        // A control that lacks one of the names, or publishes it without a setter, loses only that
        // value and still takes the others. Otherwise the setter gets the value in the property's
        // own type, TColor or int.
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

// A plain edit style is a valid source here: its part is copied and the drop-down count stays as
// it was.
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

// The inherited part runs for any control and writes the published colours by name; the font and
// background below need a real form, so other controls stop after the colours.
void TZELDefaultFormStyle::AssignTo(rtl::TPersistent *dest) const
{
    TZELDefaultStyle3::AssignTo(dest);
    auto *form = dynamic_cast<TCustomForm *>(dest);
    if (!form)
        return;
    // points at the form's own DPI: a font made at the screen's would grow again when the
    // form scales to it
    form->Font().SetPixelsPerInch(form->CurrentPPI());
    form->Font().SetSize(fFontSize);
    form->Font().SetName(fFontName);
    form->Font().SetColor(fTextColor);
    form->SetColor(fColor);
}

// The notice at the end goes out even if the source is of another kind, because the inherited
// versions may already have copied colours or the font without raising one.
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

// The table rows below fill this by position, so the field order is part of the table: four states
// (normal, hot, down, disabled) for background, caption, border and picture in turn. In the
// blPrimary row P500, P700, P900, G100 are the backgrounds, and the G600 that ends the second
// group of four is the disabled caption. Rows are found by enum ordinal, which is why blCustom
// needs its empty row: without it blStatusBar would move from 13 to 12.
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

// Settings other than colours are chosen by look with a common fallback, and colours come from
// kLooks. For example blNavigation gets no border, caption margin 0, picture margin 12, no gap
// between caption and picture, radius 4 and a centred caption; blOutlinedIcon gets a simple
// border, caption margin 16, picture margin 10, a gap of 4 and radius 4. A new look has to be
// weighed against each of these lists.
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

    // The index is not range-checked, so look has to be an ordinal from 0 to 16, and a new look
    // needs a new row in the table.
    const LookColors &c = kLooks[look];
    fColor = c.Color;
    fColorHot = c.ColorHot;
    fColorDown = c.ColorDown;
    fColorDisable = c.ColorDisable;
    // The normal caption colour lives in the inherited fTextColor, just as the normal background
    // and border use fColor and fBorderColor. That is why Assign below copies only the hot, down
    // and disabled colours by itself and leaves the normal ones to the base class.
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

// fLook is not copied: an appearance keeps the look it was built for, so a slot of the button
// style still answers for its own look after taking values from another one.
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
    // The slot for blCustom is never filled and stays null. Code that reads fLooks must allow for
    // that, as Assign and AssignTo do.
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

// Returns null for blCustom and for an ordinal past the end of the array, so callers test the
// result. The object stays owned by this style.
TZELDefaultAppearanceStyle *TZELDefaultButtonStyle::GetAppearance(TZELButtonLook look) const
{
    return look < fLooks.size() ? fLooks[look].get() : nullptr;
}

// Copies the values into the existing appearance and keeps no hold on the caller's object. The
// notice is raised here because the appearance has no handler that would pass its own Changed() on
// to this style.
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
    // Copies slot by slot into the appearances already here, so pointers handed out by
    // GetAppearance stay valid. Empty slots on either side are skipped, and one notice follows for
    // the whole set.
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
    // The button's own look picks the appearance. A blCustom button finds none and keeps its
    // settings, which is how a button opts out of the styles.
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

// --- control kinds and the styles' own writes into them

namespace {

// State shared by the whole unit. The kind table starts out all null and the constructor fills in
// the kinds known here; skComboBox, skGrid and skTreeView get no test, so no control counts as one
// of them until RegisterStyledKind supplies it. The tests use dynamic_cast, so derived controls
// match too.
struct TUnitState {
    TUnitState()
    {
        kinds[skForm] = [](const TControl *c) { return dynamic_cast<const TCustomForm *>(c) != nullptr; };
        kinds[skButton] = [](const TControl *c) { return dynamic_cast<const TZELButton *>(c) != nullptr; };
        kinds[skEdit] = [](const TControl *c) { return dynamic_cast<const TZELEdit *>(c) != nullptr; };
        kinds[skPopupTitleBar] = [](const TControl *c) { return dynamic_cast<const TZELPopupTitleBar *>(c) != nullptr; };
        kinds[skToggleSwitch] = [](const TControl *c) { return dynamic_cast<const TZELToggleSwitch *>(c) != nullptr; };
        kinds[skCheckBox] = [](const TControl *c) { return dynamic_cast<const TCustomCheckBox *>(c) != nullptr; };
    }
    std::array<TZELKindTest, kStyledKindCount> kinds{};
    int initCount = 0;
    TZELStyleManager *current = nullptr;
    TZELStyleManager *defaultManager = nullptr;
    QList<TZELStyleManager *> managers;
    QSet<TZELStyleForm *> forms;
};

// Built on first use, so it is ready even when another unit's static initialiser calls in before
// this unit's own statics would have been set up.
TUnitState &State()
{
    static TUnitState state;
    return state;
}

} // namespace

// Returns the test that was there before, null if none, so a caller can chain to it or put it back
// later. The kind is used as an index without a range check.
TZELKindTest RegisterStyledKind(TZELStyledKind kind, TZELKindTest test)
{
    return std::exchange(State().kinds[kind], test);
}

bool IsStyledKindRegistered(TZELStyledKind kind) { return State().kinds[kind] != nullptr; }

// A null control or a kind without a test gives false, so callers may pass the result of a failed
// cast straight in.
bool IsStyledKind(const TControl *control, TZELStyledKind kind)
{
    const TZELKindTest test = State().kinds[kind];
    return control && test && test(control);
}

// Kinds are tried in enum order and the first match wins. If a control passes two tests, the one
// with the lower ordinal decides its style. -1 means the control is not styled.
int StyledKindOf(const TControl *control)
{
    for (int kind = 0; kind < kStyledKindCount; ++kind)
        if (IsStyledKind(control, TZELStyledKind(kind)))
            return kind;
    return -1;
}

// Defined down here because it needs IsStyledKind and the current manager. Any control takes the
// base colours; only edits and combo boxes go on to the border, corner and symbol sizes. The font
// comes from the current manager, not from this style.
void TZELDefaultEditStyle::AssignTo(rtl::TPersistent *dest) const
{
    TZELDefaultStyle3::AssignTo(dest);
    auto *control = dynamic_cast<TControl *>(dest);
    if (!IsStyledKind(control, skEdit) && !IsStyledKind(control, skComboBox))
        return;
    WritePublishedOrdinal(dest, u"BorderWidth", fBorderWidth);
    WritePublishedOrdinal(dest, u"RoundCorners", int(fRoundCorners));
    WritePublishedOrdinal(dest, u"RoundRadius", fRoundRadius);
    WritePublishedOrdinal(dest, u"SymbolWidth", fSymbolWidth);
    AssignStyleFont(*control, CurrentStyleManager()->Font());
}

// Gives the control a copy of the font that keeps its point size at the control's DPI.
void AssignStyleFont(TControl &control, const TFont &font)
{
    const int ppi = control.CurrentPPI();
    if (font.PixelsPerInch() == ppi) {
        control.Font().Assign(font);
        return;
    }
    TFont atControlDpi(font);
    // Height is in pixels and must grow with the DPI: -12 at 96 becomes -18 at 144, which is 9
    // points in both cases. The work is done on a copy so that the shared font keeps its own DPI.
    atControlDpi.SetHeight(MulDiv(font.Height(), ppi, font.PixelsPerInch()));
    atControlDpi.SetPixelsPerInch(ppi);
    control.Font().Assign(atControlDpi);
}

// --- manager

template <class S> std::unique_ptr<S> TZELStyleManager::MakeStyle()
{
    auto style = std::make_unique<S>(this);
    // The lambda keeps a bare pointer to this manager, so a style must not outlive it; the manager
    // holds its styles in unique_ptr members and resets them in its destructor.
    style->Change = [this](TZELDefaultStyle *) { Changed(); };
    return style;
}

// A new manager joins the shared list but does not become current; that takes SetActive(true). The
// font values set here are the ones IsFontStored compares against.
TZELStyleManager::TZELStyleManager(rtl::TComponent *owner)
    : TComponent(owner), fFont(QStringLiteral("Segoe UI"), 9)
{
    fBaseDPI = Screen().PixelsPerInch();
    fFont.SetColor(clWindowText);
    // No Windows build to read here: the older icon font, which the layer draws too.
    fIconFontName = QString::fromLatin1(kIconFontFamily);
    fButton = MakeStyle<TZELDefaultButtonStyle>();
    fCheckBox = MakeStyle<TZELDefaultCheckBoxStyle>();
    fToggleSwitch = MakeStyle<TZELDefaultToggleSwitchStyle>();
    fHotPoint = MakeStyle<TZELDefaultHotPointStyle>();
    fEdit = MakeStyle<TZELDefaultEditStyle>();
    fComboBox = MakeStyle<TZELDefaultComboStyle>();
    fList = MakeStyle<TZELDefaultListStyle>();
    fPanel = MakeStyle<TZELDefaultPanelStyle>();
    fGrid = MakeStyle<TZELDefaultGridStyle>();
    fForm = MakeStyle<TZELDefaultFormStyle>();
    fPopupTitleBar = MakeStyle<TZELDefaultPopupTitleBarStyle>();
    State().managers.append(this);
    // The number is the list size after joining, not a unique id: with three managers, deleting
    // the second and creating another gives "Style 3" a second time.
    fDescription = QStringLiteral("Style %1").arg(State().managers.size());
}

// The styles go first, while the manager their Change handlers point to is still whole.
TZELStyleManager::~TZELStyleManager()
{
    fPopupTitleBar.reset();
    fForm.reset();
    fPanel.reset();
    fGrid.reset();
    fList.reset();
    fHotPoint.reset();
    fComboBox.reset();
    fEdit.reset();
    fToggleSwitch.reset();
    fCheckBox.reset();
    fButton.reset();
    TUnitState &state = State();
    // Must come before the hand-over below: SetActive walks this list and would otherwise write to
    // the manager being destroyed.
    state.managers.removeOne(this);
    if (state.defaultManager == this)
        state.defaultManager = nullptr;
    // Never leave the controls' constructors reading a manager that is gone.
    if (state.current == this) {
        // Set by hand first because SetActive returns early if the default already counts as
        // active. If the default is the one being destroyed, it was cleared above and current
        // becomes null.
        state.current = state.defaultManager;
        if (state.current)
            state.current->SetActive(true);
    }
}

// Keeps one manager current. With default A active, B.SetActive(true) makes B current and clears
// A's flag; B.SetActive(false) then brings A back. Switching off the default itself turns it
// straight on again, so while a default exists there is a manager to read from.
void TZELStyleManager::SetActive(bool value)
{
    if (value == fActive)
        return;
    // Stored before anything else, so that the nested SetActive call on the default sees the new
    // value when this manager is the default.
    fActive = value;
    Changed();
    TUnitState &state = State();
    if (value) {
        state.current = this;
        // The flag is written directly. Calling SetActive(false) on the others would run the
        // branch below and hand control back to the default in the middle of the switch.
        for (TZELStyleManager *other : state.managers)
            if (other != this)
                other->fActive = false;
    } else {
        // Also covers a default whose flag is already set, where the nested call would return
        // without touching current.
        state.current = state.defaultManager;
        if (state.defaultManager)
            state.defaultManager->SetActive(true);
    }
    // The first notice went out while current still named the earlier manager; this one comes
    // after the switch, when listeners can read the new state.
    if (state.current)
        state.current->Changed();
}

void TZELStyleManager::SetFont(const TFont &font)
{
    fFont.Assign(font);
    Changed();
}

// True once the font differs from the one the constructor sets, so a change to the name, size or
// colour there must be repeated here.
bool TZELStyleManager::IsFontStored() const
{
    return !(fFont.Name() == QLatin1String("Segoe UI") && fFont.Size() == 9 && fFont.Style() == TFontStyles() &&
             fFont.Color() == clWindowText && fFont.Quality() == fqDefault && fFont.Pitch() == fpDefault &&
             fFont.Orientation() == 0);
}

void TZELStyleManager::SetImages(TSvgImageList *images)
{
    if (images == fImages)
        return;
    // The manager does not own the image list. It moves its free notification from the old list to
    // the new one, so that Notification can drop the pointer when the list is destroyed first.
    if (fImages)
        fImages->RemoveFreeNotification(this);
    fImages = images;
    if (fImages)
        fImages->FreeNotification(this);
    Changed();
}

// Clears the pointer directly rather than through SetImages, which would call back into a list
// that is on its way out.
void TZELStyleManager::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == rtl::opRemove && component && component == fImages)
        fImages = nullptr;
}

// ApplyKind uses the result without a null test, so each kind that can be matched needs a case
// here. Tree views share the list style.
TZELDefaultStyle *TZELStyleManager::StyleOfKind(TZELStyledKind kind) const
{
    switch (kind) {
    case skForm: return fForm.get();
    case skButton: return fButton.get();
    case skComboBox: return fComboBox.get();
    case skEdit: return fEdit.get();
    case skGrid: return fGrid.get();
    case skTreeView: return fList.get();
    case skPopupTitleBar: return fPopupTitleBar.get();
    case skToggleSwitch: return fToggleSwitch.get();
    case skCheckBox: return fCheckBox.get();
    }
    return nullptr;
}

// Goes depth first: the children are styled before the control that holds them, so for a form the
// form itself comes last.
void TZELStyleManager::ApplyTo(TWinControl *control)
{
    if (!control)
        return;
    // IsWindowed() is what justifies the static_cast. Children without a window are passed over
    // and get no style from this walk.
    for (int i = 0; i < control->ControlCount(); ++i)
        if (TControl *child = control->Controls(i); child->IsWindowed())
            ApplyTo(static_cast<TWinControl *>(child));
    ApplyKind(control);
}

void TZELStyleManager::ApplyKind(TControl *control)
{
    // A control of no known kind gives -1 and is left as it is, though ApplyTo has still gone
    // through its children.
    const int kind = StyledKindOf(control);
    if (kind >= 0)
        StyleOfKind(TZELStyledKind(kind))->AssignTo(control);
}

// --- style form

TZELStyleForm::TZELStyleForm(rtl::TComponent *owner) : TComponent(owner)
{
    // The owner's insertion notice reached only the base class: join the list here.
    if (owner)
        RegisterStyleForm(this);
    // An owner that is not a form is allowed: fForm stays null, no hook is installed, and
    // PostApply and ApplyStyle do nothing.
    fForm = dynamic_cast<TCustomForm *>(owner);
    if (!fForm)
        return;
    // A form keeps one style form, and the newest wins. The search stops after the delete because
    // the component list has just changed under the loop.
    for (int i = 0; i < fForm->ComponentCount(); ++i)
        if (auto *other = dynamic_cast<TZELStyleForm *>(fForm->Components(i)); other && other != this) {
            delete other;
            break;
        }
    // Read only after the older style form is gone: its destructor puts back the procedure it had
    // replaced. Reading earlier would save a hook that points to a deleted object.
    fOldWndProc = fForm->WindowProc;
    fForm->WindowProc = [this](TMessage &m) {
        // Taken first: the hook may free this component.
        const TWndMethod old = fOldWndProc;
        // Styles are applied before the form's earlier procedure sees the message, which is then
        // passed on in every case. After this call only the local copy may be used, not a member.
        HookWndProc(m);
        old(m);
    };
}

TZELStyleForm::~TZELStyleForm()
{
    UnregisterStyleForm(this);
    // A form being destroyed has already gone past its controls' part: leave it alone.
    if (fForm && fOldWndProc && Owner() && !Owner()->HasState(rtl::csDestroying))
        fForm->WindowProc = fOldWndProc;
}

// Only turning it on has an effect on the form: it queues a new pass. Turning it off leaves the
// styles already written in place.
void TZELStyleForm::SetActive(bool value)
{
    if (value == fActive)
        return;
    fActive = value;
    if (value)
        PostApply();
}

QString TZELStyleForm::Description() const
{
    TZELStyleManager *manager = CurrentStyleManager();
    return manager ? manager->Description() : QString();
}

// Falls back to the caption for a form without a name, and to a fixed text when there is no form.
QString TZELStyleForm::FormName() const
{
    if (!fForm)
        return QStringLiteral("(nil)");
    return fForm->Name().isEmpty() ? fForm->Caption() : fForm->Name();
}

void TZELStyleForm::HookWndProc(TMessage &message)
{
    if (message.Msg == WM_ZEL_APPLYSTYLE)
        ApplyStyle();
}

void TZELStyleForm::ApplyStyle()
{
    if (!fForm)
        return;
    bool cancel = false;
    // The handler runs before any control is touched and can set cancel to keep the form as it is.
    if (OnChange)
        OnChange(this, cancel);
    if (!cancel)
        if (TZELStyleManager *manager = CurrentStyleManager())
            manager->ApplyTo(fForm);
}

// Queues a pass once the component has been read from its form file, so that values loaded from
// the file are in place before the styles are written over them.
void TZELStyleForm::Loaded()
{
    TComponent::Loaded();
    PostApply();
}

// Reacts only to its own insertion and removal. Joining the list twice, here and in the
// constructor, does no harm because the list is a set.
void TZELStyleForm::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TComponent::Notification(component, operation);
    if (component != this)
        return;
    if (operation == rtl::opRemove) {
        UnregisterStyleForm(this);
    } else {
        RegisterStyleForm(this);
        PostApply();
    }
}

void TZELStyleForm::PostApply()
{
    // Posted, not sent: the caller finishes first and the styles are applied when the queue is
    // next read. Each request posts its own message, so two calls in a row give two passes.
    if (fForm)
        rtl::PostMessage(fForm->Handle(), WM_ZEL_APPLYSTYLE, 0, 0);
}

// --- unit state

void InitialiserStyleManager()
{
    TUnitState &state = State();
    // Counted, so several users may call this and only the first builds the default manager. The
    // count goes up before the manager exists, which keeps CurrentStyleManager() from starting a
    // second set-up if it is called during the first.
    if (state.initCount++ > 0)
        return;
    auto *manager = new TZELStyleManager();
    manager->SetName(QStringLiteral("ZELStyleManager0_default"));
    // Recorded before activation so that the manager is already known as the default when
    // SetActive raises its notices.
    state.defaultManager = manager;
    manager->SetActive(true);
    // Repeats what SetActive does, for the case where it returns early because the flag already
    // had that value.
    state.current = manager;
}

void FinaliserStyleManager()
{
    TUnitState &state = State();
    // Calls beyond the matching number are ignored, and the work is done only when the last user
    // leaves: after two initialiser calls the first call here lowers the count to 1 and stops.
    if (state.initCount == 0 || --state.initCount > 0)
        return;
    // Both pointers are cleared before the delete, so the destructor finds itself neither default
    // nor current and does not try to activate a successor.
    TZELStyleManager *manager = std::exchange(state.defaultManager, nullptr);
    state.current = nullptr;
    delete manager;
    state.current = nullptr;
    // Only forgets the pointers; the style forms belong to their owners and are not deleted here.
    state.forms.clear();
}

// Starts the unit on first use. That start counts as one user, so it needs its own
// FinaliserStyleManager call before the default manager is freed. The current manager stays owned
// by the unit or by its creator.
TZELStyleManager *CurrentStyleManager()
{
    if (State().initCount == 0)
        InitialiserStyleManager();
    return State().current;
}

TZELStyleManager *DefaultStyleManager()
{
    if (State().initCount == 0)
        InitialiserStyleManager();
    return State().defaultManager;
}

// This is the live list, not a copy: creating or destroying a manager during a loop over it
// changes the list being walked.
const QList<TZELStyleManager *> &StyleManagers() { return State().managers; }
// Live as well, and unordered, so nothing should depend on the sequence of the forms.
const QSet<TZELStyleForm *> &StyleForms() { return State().forms; }
void RegisterStyleForm(TZELStyleForm *form) { State().forms.insert(form); }
void UnregisterStyleForm(TZELStyleForm *form) { State().forms.remove(form); }

// --- form files

void RegisterStyleManagerClasses()
{
    // Lets any number of callers ask for the registration while the body runs once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The looks, border types and picture positions are registered with the button.

    RegisterPointerType<TZELDefaultStyle>();
    RegisterPointerType<TZELDefaultAppearanceStyle>();
    RegisterPointerType<TZELDefaultButtonStyle>();
    RegisterPointerType<TZELDefaultCheckBoxStyle>();
    RegisterPointerType<TZELDefaultToggleSwitchStyle>();
    RegisterPointerType<TZELDefaultHotPointStyle>();
    RegisterPointerType<TZELDefaultEditStyle>();
    RegisterPointerType<TZELDefaultComboStyle>();
    RegisterPointerType<TZELDefaultListStyle>();
    RegisterPointerType<TZELDefaultPanelStyle>();
    RegisterPointerType<TZELDefaultGridStyle>();
    RegisterPointerType<TZELDefaultFormStyle>();
    RegisterPointerType<TZELDefaultPopupTitleBarStyle>();
    RegisterPointerType<TSvgImageList>();

    using M = TZELStyleManager;
    // A nullptr setter makes a property read-only. The style objects are published that way
    // because the manager owns them: their values can be changed through the pointer, but the
    // object itself cannot be swapped.
    TPublish<M>("TZELStyleManager")
        .Property("Active", &M::Active, &M::SetActive)
        .Property<TZELDefaultButtonStyle *>("Button", [](M &m) { return m.Button(); }, nullptr)
        .Property<TZELDefaultCheckBoxStyle *>("CheckBox", [](M &m) { return m.CheckBox(); }, nullptr)
        .Property<TZELDefaultToggleSwitchStyle *>("ToggleSwitch", [](M &m) { return m.ToggleSwitch(); }, nullptr)
        .Property<TZELDefaultHotPointStyle *>("HotPoint", [](M &m) { return m.HotPoint(); }, nullptr)
        .Property<TZELDefaultEditStyle *>("Edit", [](M &m) { return m.Edit(); }, nullptr)
        .Property<TZELDefaultComboStyle *>("ComboBox", [](M &m) { return m.ComboBox(); }, nullptr)
        .Property<TZELDefaultListStyle *>("List", [](M &m) { return m.List(); }, nullptr)
        .Property<TZELDefaultPanelStyle *>("Panel", [](M &m) { return m.Panel(); }, nullptr)
        .Property<TZELDefaultGridStyle *>("Grid", [](M &m) { return m.Grid(); }, nullptr)
        .Property<TZELDefaultFormStyle *>("Form", [](M &m) { return m.Form(); }, nullptr)
        .Property<TZELDefaultPopupTitleBarStyle *>("PopupTitleBar", [](M &m) { return m.PopupTitleBar(); }, nullptr)
        .Property<int>("BaseDPI", [](M &m) { return m.BaseDPI(); }, nullptr)
        .Property("Description", &M::Description, &M::SetDescription)
        .Property("Color", &M::Color, &M::SetColor)
        .Object("Font", static_cast<TFont &(M::*)()>(&M::Font))
        .Property<QString>("IconFontName", [](M &m) { return m.IconFontName(); }, nullptr)
        .Property<TSvgImageList *>("Images", [](M &m) { return m.Images(); }, [](M &m, TSvgImageList *i) { m.SetImages(i); })
        .Property("RoundCorners", &M::RoundCorners, &M::SetRoundCorners)
        .Property("SelectionColor", &M::SelectionColor, &M::SetSelectionColor)
        .Property("SelectionTextColor", &M::SelectionTextColor, &M::SetSelectionTextColor)
        .Property("TextColor", &M::TextColor, &M::SetTextColor)
        .Event("OnChange", &M::OnChange);
    using F = TZELStyleForm;
    // Description and FormName have no setter because they are worked out on each read, from the
    // current manager and from the form.
    TPublish<F>("TZELStyleForm")
        .Property("Active", &F::Active, &F::SetActive)
        .Property<QString>("Description", [](F &f) { return f.Description(); }, nullptr)
        .Property<QString>("FormName", [](F &f) { return f.FormName(); }, nullptr)
        .Event("OnChange", &F::OnChange);
    RegisterClass<TZELStyleManager>(QStringLiteral("TZELStyleManager"));
    RegisterClass<TZELStyleForm>(QStringLiteral("TZELStyleForm"));
}
