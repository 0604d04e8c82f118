/*
 * Keeps a toolbar styler's link to a menu styler valid while either may be destroyed first, and
 * registers the styler classes with their properties for form files. The link is a plain pointer
 * backed by a free notification, so every change to it goes through SetMenuStyler, except when the
 * menu styler itself goes away. Registration does its work on the first call only.
 */
#include "platform/vcl/PackStylers.h"

#include "platform/vcl/FormReader.h"

namespace vcl {

// Ends the subscription, so that the menu styler does not notify a destroyed object later.
TAdvToolBarOfficeStyler::~TAdvToolBarOfficeStyler() { SetMenuStyler(nullptr); }

void TAdvToolBarOfficeStyler::SetMenuStyler(TAdvMenuFantasyStyler *styler)
{
    if (styler == fMenuStyler)
        return;
    // The old styler is unsubscribed before the pointer is replaced, as it could not be reached
    // afterwards. Null is accepted and just ends the link.
    if (fMenuStyler)
        fMenuStyler->RemoveFreeNotification(this);
    fMenuStyler = styler;
    if (fMenuStyler)
        fMenuStyler->FreeNotification(this);
}

void TAdvToolBarOfficeStyler::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TComponent::Notification(component, operation);
    // The component is already going, so the pointer is only cleared, with no call back into it.
    if (operation == rtl::opRemove && component && component == fMenuStyler)
        fMenuStyler = nullptr;
}

void RegisterPackStylerClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static constexpr TIdentMapEntry kTabSetStyles[] = {{tsOffice2007Luna, "tsOffice2007Luna"}, {tsCustom, "tsCustom"}};
    static constexpr TIdentMapEntry kStatusStyles[] = {{psOffice2007Luna, "psOffice2007Luna"}, {psCustom, "psCustom"}};
    RegisterEnumIdents<TTabSetStyle>(kTabSetStyles);
    RegisterEnumIdents<TStatusBarStyle>(kStatusStyles);
    TPublish<TAdvOfficeTabSetOfficeStyler>("TAdvOfficeTabSetOfficeStyler")
        .Property<TTabSetStyle>(
            "Style", [](TAdvOfficeTabSetOfficeStyler &s) { return s.Style; },
            [](TAdvOfficeTabSetOfficeStyler &s, TTabSetStyle v) { s.Style = v; });
    TPublish<TAdvOfficeStatusBarOfficeStyler>("TAdvOfficeStatusBarOfficeStyler")
        .Property<TStatusBarStyle>(
            "Style", [](TAdvOfficeStatusBarOfficeStyler &s) { return s.Style; },
            [](TAdvOfficeStatusBarOfficeStyler &s, TStatusBarStyle v) { s.Style = v; })
        .Property<TColor>(
            "BorderColor", [](TAdvOfficeStatusBarOfficeStyler &s) { return s.BorderColor; },
            [](TAdvOfficeStatusBarOfficeStyler &s, TColor v) { s.BorderColor = v; });
    // SideBarSize is a flat name for the nested SideBar.Size. NotesFont has no setter: the reader
    // hands out the address of the styler's own font, which is edited in place.
    TPublish<TAdvMenuFantasyStyler>("TAdvMenuFantasyStyler")
        .Property<int>(
            "IconBarSize", [](TAdvMenuFantasyStyler &s) { return s.IconBarSize; },
            [](TAdvMenuFantasyStyler &s, int v) { s.IconBarSize = v; })
        .Property<int>(
            "SideBarSize", [](TAdvMenuFantasyStyler &s) { return s.SideBar.Size; },
            [](TAdvMenuFantasyStyler &s, int v) { s.SideBar.Size = v; })
        .Property<int>(
            "SeparatorMargin", [](TAdvMenuFantasyStyler &s) { return s.SeparatorMargin; },
            [](TAdvMenuFantasyStyler &s, int v) { s.SeparatorMargin = v; })
        .Property<int>(
            "SeparatorWidth", [](TAdvMenuFantasyStyler &s) { return s.SeparatorWidth; },
            [](TAdvMenuFantasyStyler &s, int v) { s.SeparatorWidth = v; })
        .Property<TFont *>("NotesFont", [](TAdvMenuFantasyStyler &s) { return &s.NotesFont; }, nullptr);
    RegisterPointerType<TAdvMenuFantasyStyler>();
    // Writing through SetMenuStyler, not to the field, sets up the free notification for a link
    // read from a form as well.
    TPublish<TAdvToolBarOfficeStyler>("TAdvToolBarOfficeStyler")
        .Property<TAdvMenuFantasyStyler *>(
            "MenuStyler", [](TAdvToolBarOfficeStyler &s) { return s.MenuStyler(); },
            [](TAdvToolBarOfficeStyler &s, TAdvMenuFantasyStyler *m) { s.SetMenuStyler(m); });
    // The names must match what each class returns from ClassName. The pager styler is registered
    // here without any published properties of its own.
    RegisterClass<TAdvOfficePagerOfficeStyler>(QStringLiteral("TAdvOfficePagerOfficeStyler"));
    RegisterClass<TAdvOfficeTabSetOfficeStyler>(QStringLiteral("TAdvOfficeTabSetOfficeStyler"));
    RegisterClass<TAdvOfficeStatusBarOfficeStyler>(QStringLiteral("TAdvOfficeStatusBarOfficeStyler"));
    RegisterClass<TAdvMenuFantasyStyler>(QStringLiteral("TAdvMenuFantasyStyler"));
    RegisterClass<TAdvToolBarOfficeStyler>(QStringLiteral("TAdvToolBarOfficeStyler"));
}

} // namespace vcl
