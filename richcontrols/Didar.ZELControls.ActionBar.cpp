/*
 * Turns the bar's action, description and indent into rich-panel markup and loads it into the base
 * panel. Markup() composes the string from the current fields and BuildMarkup() hands it to
 * LoadMarkup. The constructor builds once from the field defaults, Loaded() builds again after the
 * base class has finished loading, and the setters build when what is shown has to change. A DPI
 * change alters the indent alone and leaves the loaded markup as it is. The last function
 * publishes the bar to form files.
 */
#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include "platform/rtl/Numbers.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/IdentMaps.h"
#include "richcontrols/Didar.Utils.h"

#include <array>

using namespace vcl;

TZELActionBar::TZELActionBar(rtl::TComponent *owner) : TCustomRichPanel(owner)
{
    SetHorzAlign(haLeft);
    BuildMarkup();
}

QString TZELActionBar::Markup() const
{
    // An indent of zero or less adds no space element, so the glyph then starts at the panel's
    // edge.
    QString markup = fIndent > 0 ? QStringLiteral("<space width=%1>").arg(fIndent) : QString();
    switch (fAction) {
    case atCustom:
        // Returns ahead of the shared ending, which closes a link that this branch never opened.
        return markup + fCustomMarkup;
    case atAppend:
        markup += QStringLiteral("<glyph href=1 src=#E948> <a href=1>");
        break;
    case atModify:
        markup += QStringLiteral("<glyph id=1 src=#E70F> <a href=1>");
        break;
    case atDelete:
        markup += QStringLiteral("<glyph id=1 src=#E74D> <a href=1>");
        break;
    }
    return markup + fDescription + QStringLiteral("</a>");
}

void TZELActionBar::BuildMarkup() { LoadMarkup(Markup()); }

void TZELActionBar::SetAction(TZELActionType value)
{
    if (value == fAction)
        return;
    fAction = value;
    BuildMarkup();
}

void TZELActionBar::SetDescription(const QString &value)
{
    if (value == fDescription)
        return;
    fDescription = value;
    BuildMarkup();
}

void TZELActionBar::SetIndent(int value)
{
    if (value == fIndent)
        return;
    fIndent = value;
    BuildMarkup();
}

void TZELActionBar::SetContent(const QString &value)
{
    // Kept under each action but shown only under atCustom; a later switch to that action picks
    // the text up through SetAction.
    fCustomMarkup = value;
    if (fAction == atCustom)
        BuildMarkup();
}

void TZELActionBar::Loaded()
{
    TCustomRichPanel::Loaded();
    BuildMarkup();
}

void TZELActionBar::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomRichPanel::ChangeScale(m, d, isDpiChange);
    // Has to precede the scaling below, which reads DpiRatio() for this change.
    UpdateDpiMetrics(m, d, isDpiChange);
    // Only a DPI change records a ratio: a form's own scaling must not reuse an old one.
    if (!isDpiChange || d == 0 || m == 1)
        return;
    // The markup shown keeps its indent until it is built again.
    fIndent = int(rtl::Round(fIndent * double(DpiRatio())));
}

void RegisterZELActionBarClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const std::array<TIdentMapEntry, 4> actions{{
        {atCustom, "atCustom"}, {atAppend, "atAppend"}, {atModify, "atModify"}, {atDelete, "atDelete"}}};
    RegisterEnumIdents<TZELActionType>(actions);
    RegisterPointerType<TBorderWidths>();
    using P = TCustomRichPanel;
    TPublish<P>("TCustomRichPanel")
        .Property("BorderColor", &P::BorderColor, &P::SetBorderColor)
        .Property("LinkColor", &P::LinkColor, &P::SetLinkColor)
        .Property("HighlightText", &P::HighlightText, &P::SetHighlightText)
        .Property("RoundRadius", &P::RoundRadius, &P::SetRoundRadius)
        .Object("BorderWidths", &P::BorderWidths)
        .Event("OnLinkClick", &P::OnLinkClick)
        .Event("OnButtonClick", &P::OnButtonClick)
        .Event("OnCheckClick", &P::OnCheckClick)
        .Event("OnEditChange", &P::OnEditChange)
        .Event("OnEditEnter", &P::OnEditEnter)
        .Event("OnEditLeave", &P::OnEditLeave)
        .Event("OnSearchClick", &P::OnSearchClick)
        .Event("OnEllipsisClick", &P::OnEllipsisClick)
        .Event("OnLoadDropList", &P::OnLoadDropList)
        .Event("OnHint", &P::OnHint);
    using B = TZELActionBar;
    TPublish<B>("TZELActionBar")
        .Property("Action", &B::Action, &B::SetAction)
        .Property("Description", &B::Description, &B::SetDescription)
        .Property("Indent", &B::Indent, &B::SetIndent)
        .Property("Content", &B::Content, &B::SetContent);
    RegisterClass<B>(QStringLiteral("TZELActionBar"));
}
