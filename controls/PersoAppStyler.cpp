/*
 * Carries a pair of colours from the application styler to the stylers that sit on forms. A
 * changed colour runs the application styler's OnChange, then ApplyColors in the form stylers
 * linked to it, and each of these walks its owner's components and recolours the kinds it knows.
 * The link is held on both sides, as a pointer in the form styler and a list in the application
 * styler, so attaching and both destructors must keep the two in step. The rest sets the fixed
 * palettes of the pager looks and registers the classes for form files.
 */
#include "controls/PersoAppStyler.h"

#include "controls/Outils.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include <array>

using namespace vcl;

// --- kinds

namespace {

// A function-local static is built on first use, so a registration made during another unit's
// static initialisation still finds the table. The empty braces leave a kind's test null until one
// is registered.
std::array<TFormStylerKindTest, kFormStylerKindCount> &Kinds()
{
    static std::array<TFormStylerKindTest, kFormStylerKindCount> kinds{};
    return kinds;
}

} // namespace

TFormStylerKindTest RegisterFormStylerKind(TFormStylerKind kind, TFormStylerKindTest test)
{
    return std::exchange(Kinds()[kind], test);
}

// A null component, or a kind without a registered test, answers false; ApplyColors then goes on
// to its casts.
bool IsFormStylerKind(const rtl::TComponent *component, TFormStylerKind kind)
{
    const TFormStylerKindTest test = Kinds()[kind];
    return component && test && test(component);
}

// --- application styler

TPersoAppStyler::TPersoAppStyler(rtl::TComponent *owner) : TComponent(owner) {}

TPersoAppStyler::~TPersoAppStyler()
{
    // The form stylers outlive it often (they sit on forms): they must not keep it.
    for (TPersoFormStyler *styler : std::exchange(fFormStylers, {}))
        styler->fAppStyler = nullptr;
}

void TPersoAppStyler::SetCouleur1(TColor v)
{
    if (v == fCouleur1)
        return;
    fCouleur1 = v;
    // Setting both colours runs two full passes, the first with the new Couleur1 and the old
    // Couleur2.
    ColorsChanged();
}

void TPersoAppStyler::SetCouleur2(TColor v)
{
    if (v == fCouleur2)
        return;
    fCouleur2 = v;
    ColorsChanged();
}

void TPersoAppStyler::ColorsChanged()
{
    if (OnChange)
        OnChange(this);
    // The loop runs over a copy because an OnChange handler may attach, detach or destroy form
    // stylers meanwhile; the contains test skips those that have left. One that joins during the
    // pass is not in the copy, but SetAppStyler has already applied the colours to it.
    for (TPersoFormStyler *styler : QList<TPersoFormStyler *>(fFormStylers))
        if (fFormStylers.contains(styler))
            styler->ApplyColors();
}

// --- form styler

namespace {

// Works through published property names, as this unit does not know the class. Here c1 is the hot
// colour and c2 the down colour, the reverse of RecolourButtonStyler.
void RecolourToolButtonStyler(rtl::TComponent *styler, TColor c1, TColor c2)
{
    rtl::TPersistent *a = PublishedObject(styler, u"Appearance");
    WritePublishedOrdinal(a, u"ShapeColorHot", c1);
    WritePublishedOrdinal(a, u"ShapeColorDown", c2);
}

// Through the appearance's setters, so that the styler's buttons repaint.
void RecolourButtonStyler(TPersoButtonStyler &styler, TColor c1, TColor c2)
{
    TPersoButtonAppearance &a = styler.Appearance();
    if (a.Look() != lpbAccueil && a.Look() != lpbNavigation)
        return;
    a.SetColorHot(c2);
    a.SetColorDown(c1);
    a.SetPictureColorHot(a.CaptionColorHot());
    a.SetPictureColorDown(a.CaptionColorDown());
    a.SetPictureLeftColor(a.CaptionColor());
}

// Both ends of a gradient get the same colour, which gives flat fills.
void RecolourMenuStyler(TAdvMenuFantasyStyler &m, TColor c1, TColor c2)
{
    m.RootItem.GradientColor = c2;
    m.RootItem.GradientColorTo = c2;
    m.RootItem.Color = c1;
    m.RootItem.ColorTo = c1;
    m.SelectedItem.Color = c1;
    m.SelectedItem.GradientColor = c2;
    m.SelectedItem.GradientColorTo = c2;
    m.SelectedItem.GradientColorMirror = c2;
    m.SelectedItem.GradientColorMirrorTo = c2;
    m.SideBar.BorderColor = c1;
    m.SideBar.Background.Color = c1;
    m.SideBar.Background.ColorTo = c1;
}

void RecolourTabText(TTabAppearance &tabs, TColor c1)
{
    tabs.TextColorSelected = c1;
    tabs.TextColorHot = c1;
}

} // namespace

TPersoFormStyler::TPersoFormStyler(rtl::TComponent *owner) : TComponent(owner) {}

TPersoFormStyler::~TPersoFormStyler()
{
    if (fAppStyler)
        fAppStyler->fFormStylers.removeOne(this);
}

void TPersoFormStyler::SetAppStyler(TPersoAppStyler *styler)
{
    // Leaving comes before joining, so setting the same styler again moves this one to the end of
    // the list instead of entering it twice. With null, ApplyColors only runs OnChange and the
    // colours already pushed stay.
    if (fAppStyler)
        fAppStyler->fFormStylers.removeOne(this);
    if (styler)
        styler->fFormStylers.append(this);
    fAppStyler = styler;
    ApplyColors();
}

void TPersoFormStyler::ApplyColors()
{
    if (OnChange)
        OnChange(this);
    rtl::TComponent *owner = Owner();
    if (!fAppStyler || !(dynamic_cast<TCustomForm *>(owner) || dynamic_cast<TDataModule *>(owner)))
        return;
    const TColor c1 = fAppStyler->Couleur1(), c2 = fAppStyler->Couleur2();
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        rtl::TComponent *c = owner->Components(i);
        if (IsFormStylerKind(c, fskToolButtonStyler)) {
            RecolourToolButtonStyler(c, c1, c2);
        } else if (auto *button = dynamic_cast<TPersoButtonStyler *>(c)) {
            RecolourButtonStyler(*button, c1, c2);
        } else if (auto *fond = dynamic_cast<TFondStyler *>(c)) {
            fond->SetColor(c1);
            fond->SetColorTo(c2);
        } else if (auto *menu = dynamic_cast<TAdvMenuFantasyStyler *>(c)) {
            RecolourMenuStyler(*menu, c1, c2);
        } else if (auto *tabSet = dynamic_cast<TAdvOfficeTabSetOfficeStyler *>(c)) {
            RecolourTabText(tabSet->TabAppearance, c1);
        } else if (auto *sousOnglet = dynamic_cast<TPersoSousOngletStyler *>(c)) {
            // This class derives from TAdvOfficePagerOfficeStyler, so its branch must stay ahead
            // of the pager's, which would otherwise recolour plDetail and plCustom too.
            if (sousOnglet->Look() == plNiv1 || sousOnglet->Look() == plNiv2)
                RecolourTabText(sousOnglet->TabAppearance, c1);
        } else if (auto *pager = dynamic_cast<TAdvOfficePagerOfficeStyler *>(c)) {
            RecolourTabText(pager->TabAppearance, c1);
        }
    }
}

// --- pager and tab-set stylers

void TPersoSousOngletStyler::SetLook(TPersoPagerLook look)
{
    if (look == fLook)
        return;
    fLook = look;
    if (look == plCustom)
        return;
    constexpr TColor kFond = TColor(16053490), kGrisClair = TColor(12632256), kZone = TColor(14540767);
    PageAppearance.Color = PageAppearance.ColorTo = PageAppearance.BorderColor = kFond;
    PageAppearance.ColorMirror = PageAppearance.ColorMirrorTo = kFond;
    PageAppearance.Gradient = PageAppearance.GradientMirror = gdVertical;
    Show3D = false;
    ShowShadow = false;
    TTabAppearance &t = TabAppearance;
    t.BorderColor = t.BorderColorHot = t.BorderColorSelected = t.BorderColorSelectedHot = clNone;
    t.BorderColorDisabled = t.BorderColorDown = clNone;
    t.Color = kFond;
    t.ColorTo = clNone;
    t.ColorDisabled = kGrisClair;
    t.ColorDisabledTo = clNone;
    t.ColorHot = t.ColorHotTo = clWhite;
    t.ColorMirror = t.ColorMirrorTo = clNone;
    t.ColorMirrorDisabled = kGrisClair;
    t.ColorMirrorDisabledTo = clNone;
    t.Gradients = gdVertical;
    t.TextColor = TColor(7434094);
    // For plNiv1 and plNiv2 these two last only until the next ApplyColors, which writes Couleur1
    // over them.
    t.TextColorHot = t.TextColorSelected = TColor(1852151);
    t.TextColorDisabled = TColor(8421504);
    t.ShadowColor = t.HighLightColor = clNone;
    t.BackGround = {kZone, clNone, gdVertical};
    TabRounding = 0;
    struct LookColors {
        TColor area, selected, page;
    };
    // Only these three colours differ between the looks. plDetail, for example, takes kZone behind
    // the tabs and white for the selected tab and the page, while the page's border and mirror
    // colours stay kFond.
    const LookColors colors = look == plNiv1   ? LookColors{clWhite, clWhite, kFond}
                              : look == plNiv2 ? LookColors{kZone, kFond, kFond}
                                               : LookColors{kZone, clWhite, clWhite};
    t.BackGround.Color = colors.area;
    t.ColorSelected = t.ColorSelectedTo = colors.selected;
    PageAppearance.Color = PageAppearance.ColorTo = colors.page;
}

TPersoTabSetStyler::TPersoTabSetStyler(rtl::TComponent *owner) : TAdvOfficeTabSetOfficeStyler(owner)
{
    Style = tsCustom;
    SelectedTextBold = false;
}

// --- form files

void RegisterAppStylerClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterPackStylerClasses();
    // Form files spell the look by these names, so a new look needs its entry here.
    static constexpr TIdentMapEntry kLooks[] = {{plNiv1, "plNiv1"}, {plNiv2, "plNiv2"}, {plDetail, "plDetail"},
                                                {plCustom, "plCustom"}};
    RegisterEnumIdents<TPersoPagerLook>(kLooks);
    RegisterPointerType<TPersoAppStyler>();
    TPublish<TPersoAppStyler>("TPersoAppStyler")
        .Property("Couleur1", &TPersoAppStyler::Couleur1, &TPersoAppStyler::SetCouleur1)
        .Property("Couleur2", &TPersoAppStyler::Couleur2, &TPersoAppStyler::SetCouleur2);
    TPublish<TPersoFormStyler>("TPersoFormStyler")
        .Property<TPersoAppStyler *>(
            "AppStyler", [](TPersoFormStyler &s) { return s.AppStyler(); },
            [](TPersoFormStyler &s, TPersoAppStyler *a) { s.SetAppStyler(a); });
    TPublish<TPersoSousOngletStyler>("TPersoSousOngletStyler")
        .Property("Look", &TPersoSousOngletStyler::Look, &TPersoSousOngletStyler::SetLook);
    RegisterClass<TPersoAppStyler>(QStringLiteral("TPersoAppStyler"));
    RegisterClass<TPersoFormStyler>(QStringLiteral("TPersoFormStyler"));
    RegisterClass<TPersoSousOngletStyler>(QStringLiteral("TPersoSousOngletStyler"));
    RegisterClass<TPersoTabSetStyler>(QStringLiteral("TPersoTabSetStyler"));
}
