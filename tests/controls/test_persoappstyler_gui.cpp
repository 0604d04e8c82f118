// The application's colour pair carried by the form stylers into a form's stylers, and
// the pager looks.
#include "controls/Outils.h"
#include "controls/PersoAppStyler.h"
#include "controls/VivuRivizo.h"
#include "controls/VivuRivizo.ToolButton.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Two distinct values, so an expectation that swaps them fails. C1 is also the TextColorSelected
// that LooksSetTabAndPageColours expects, so on a sub-tab styler that field could not tell whether
// the application's colour arrived; TextColorHot is compared there instead.
constexpr TColor C1 = TColor(1852151), C2 = TColor(7031808);

// Gives each colour its own small number, so the value found after a propagation tells which field
// it was copied from: a PictureLeftColor that goes from 3 to 11 took CaptionColor. The owner frees
// the styler.
TPersoButtonStyler *ButtonStyler(rtl::TComponent *owner, TLookPersoButton look)
{
    auto *s = new TPersoButtonStyler(owner);
    TPersoButtonAppearance &a = s->Appearance();
    // Set before the colours, so nothing the look may write can replace the seeds below.
    a.SetLook(look);
    a.SetCaptionColor(TColor(11));
    a.SetCaptionColorHot(TColor(12));
    a.SetCaptionColorDown(TColor(13));
    a.SetColorHot(TColor(1));
    a.SetColorDown(TColor(2));
    a.SetPictureLeftColor(TColor(3));
    return s;
}

} // namespace

TEST(PersoAppStyler, ColoursReachEveryStylerKindOfTheOwner)
{
    RegisterControlsClasses();
    // Declared before the form, so the form and the stylers it owns are destroyed while the
    // application styler still exists.
    TPersoAppStyler app;
    TForm form;
    auto *formStyler = new TPersoFormStyler(&form);
    auto *tool = new TPersoToolButtonStyler(&form);
    auto *navigation = ButtonStyler(&form, lpbNavigation);
    auto *accueil = ButtonStyler(&form, lpbAccueil);
    auto *normal = ButtonStyler(&form, lpbNormal);
    auto *fond = new TFondStyler(&form);
    auto *menu = new TAdvMenuFantasyStyler(&form);
    auto *tabSet = new TPersoTabSetStyler(&form);
    auto *niv2 = new TPersoSousOngletStyler(&form);
    niv2->SetLook(plNiv2);
    auto *detail = new TPersoSousOngletStyler(&form);
    detail->SetLook(plDetail);
    auto *pager = new TAdvOfficePagerOfficeStyler(&form);
    // Read after SetLook, which sets the tab colours, and before the link, so it is the value that
    // the link has to leave alone.
    const TColor detailText = detail->TabAppearance.TextColorHot;

    // The link precedes the colours, so C1 and C2 have to arrive through the change notifications
    // of the two setters rather than through the linking itself.
    formStyler->SetAppStyler(&app);
    app.SetCouleur1(C1);
    app.SetCouleur2(C2);

    EXPECT_EQ(tool->Appearance().ShapeColorHot(), C1);
    EXPECT_EQ(tool->Appearance().ShapeColorDown(), C2);
    // These looks take the pair the other way round from the tool styler: C2 when hot and C1 when
    // down. Their picture colours come from the styler's own caption colours (12, 13 and 11), not
    // from the pair.
    for (TPersoButtonStyler *s : {navigation, accueil}) {
        const TPersoButtonAppearance &a = s->Appearance();
        EXPECT_EQ(a.ColorHot(), C2);
        EXPECT_EQ(a.ColorDown(), C1);
        EXPECT_EQ(a.PictureColorHot(), TColor(12));
        EXPECT_EQ(a.PictureColorDown(), TColor(13));
        EXPECT_EQ(a.PictureLeftColor(), TColor(11));
    }
    // another look keeps its colours
    EXPECT_EQ(normal->Appearance().ColorHot(), TColor(1));
    EXPECT_EQ(normal->Appearance().PictureLeftColor(), TColor(3));
    EXPECT_EQ(fond->Color(), C1);
    EXPECT_EQ(fond->ColorTo(), C2);
    EXPECT_EQ(menu->RootItem.GradientColor, C2);
    EXPECT_EQ(menu->RootItem.GradientColorTo, C2);
    EXPECT_EQ(menu->RootItem.Color, C1);
    EXPECT_EQ(menu->RootItem.ColorTo, C1);
    EXPECT_EQ(menu->SelectedItem.Color, C1);
    EXPECT_EQ(menu->SelectedItem.GradientColorMirrorTo, C2);
    EXPECT_EQ(menu->SideBar.BorderColor, C1);
    EXPECT_EQ(menu->SideBar.Background.ColorTo, C1);
    EXPECT_EQ(tabSet->TabAppearance.TextColorSelected, C1);
    EXPECT_EQ(tabSet->TabAppearance.TextColorHot, C1);
    EXPECT_EQ(niv2->TabAppearance.TextColorHot, C1);
    // The look decides within one class: plNiv2 takes C1 as its hot text, plDetail keeps the
    // colour it had before the link.
    EXPECT_EQ(detail->TabAppearance.TextColorHot, detailText);
    EXPECT_EQ(pager->TabAppearance.TextColorSelected, C1);
}

TEST(PersoAppStyler, NotificationsRunInOrderAndOnlyOnChange)
{
    QStringList calls;
    TPersoAppStyler app;
    app.OnChange = [&](TPersoAppStyler *) { calls << "app"; };
    TForm form1, form2;
    auto *first = new TPersoFormStyler(&form1);
    auto *second = new TPersoFormStyler(&form2);
    first->OnChange = [&](TPersoFormStyler *) { calls << "first"; };
    second->OnChange = [&](TPersoFormStyler *) { calls << "second"; };
    // Linked in the reverse order of construction, which shows that the list follows the order of
    // linking. Linking runs the form styler's OnChange at once but not the application's, hence no
    // "app" entry.
    second->SetAppStyler(&app);
    first->SetAppStyler(&app);
    EXPECT_EQ(calls, (QStringList{"second", "first"}));
    EXPECT_EQ(app.FormStylers(), (QList<TPersoFormStyler *>{second, first}));
    calls.clear();
    app.SetCouleur1(app.Couleur1());
    EXPECT_TRUE(calls.isEmpty());
    app.SetCouleur2(C2);
    EXPECT_EQ(calls, (QStringList{"app", "second", "first"}));

    // relinked: registered with the new one only
    TPersoAppStyler other;
    // Being declared after the forms, the second application styler is destroyed before them, so
    // the end of the test also makes this form styler drop a link that is still set.
    second->SetAppStyler(&other);
    EXPECT_EQ(app.FormStylers(), QList<TPersoFormStyler *>{first});
    EXPECT_EQ(other.FormStylers(), QList<TPersoFormStyler *>{second});
    delete first;
    EXPECT_TRUE(app.FormStylers().isEmpty());
}

TEST(PersoAppStyler, AFormStylerOfAPlainComponentChangesNothing)
{
    TPersoAppStyler app;
    rtl::TComponent plain;
    auto *formStyler = new TPersoFormStyler(&plain);
    auto *fond = new TFondStyler(&plain);
    int changes = 0;
    formStyler->OnChange = [&](TPersoFormStyler *) { ++changes; };
    // Linking still raises the form styler's own change once; what an owner that is not a form
    // prevents is the recolouring of its other components.
    formStyler->SetAppStyler(&app);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fond->Color(), clBtnFace);
}

TEST(PersoAppStyler, AnApplicationStylerThatGoesIsForgotten)
{
    TForm form;
    auto *formStyler = new TPersoFormStyler(&form);
    {
        // The inner scope destroys the application styler while the link is still set. Without the
        // reset the form styler would hold a dangling pointer.
        TPersoAppStyler app;
        formStyler->SetAppStyler(&app);
    }
    EXPECT_EQ(formStyler->AppStyler(), nullptr);
    delete formStyler; // leaves no list it was in
}

TEST(PersoSousOngletStyler, LooksSetTabAndPageColours)
{
    struct Row {
        TPersoPagerLook look;
        TColor area, selected, page;
    };
    const TColor fond = TColor(16053490), zone = TColor(14540767);
    const Row rows[] = {{plNiv2, zone, fond, fond}, {plDetail, zone, clWhite, clWhite}};
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.look));
        TPersoSousOngletStyler s;
        s.SetLook(r.look);
        EXPECT_EQ(s.Look(), r.look);
        EXPECT_EQ(s.TabAppearance.BackGround.Color, r.area);
        EXPECT_EQ(s.TabAppearance.BackGround.ColorTo, clNone);
        EXPECT_EQ(s.TabAppearance.ColorSelected, r.selected);
        EXPECT_EQ(s.TabAppearance.ColorSelectedTo, r.selected);
        EXPECT_EQ(s.PageAppearance.Color, r.page);
        // Expected for both looks, so the border does not follow the page colour, which is white
        // for plDetail.
        EXPECT_EQ(s.PageAppearance.BorderColor, fond);
        EXPECT_EQ(s.TabAppearance.BorderColorSelected, clNone);
        EXPECT_EQ(s.TabAppearance.TextColor, TColor(7434094));
        EXPECT_EQ(s.TabAppearance.TextColorSelected, TColor(1852151));
        EXPECT_EQ(s.TabAppearance.TextColorDisabled, TColor(8421504));
        EXPECT_EQ(s.TabAppearance.ColorDisabled, TColor(12632256));
        EXPECT_EQ(s.TabAppearance.Gradients, gdVertical);
        EXPECT_EQ(s.TabRounding, 0);
        EXPECT_FALSE(s.Show3D);
        EXPECT_FALSE(s.ShowShadow);
    }
    // back to plNiv1 from another look applies its colours; plCustom only records itself
    TPersoSousOngletStyler s;
    // The detour is needed because a new styler already has plNiv1, and setting the look it has
    // applies no colours.
    s.SetLook(plNiv2);
    s.SetLook(plNiv1);
    EXPECT_EQ(s.TabAppearance.BackGround.Color, clWhite);
    EXPECT_EQ(s.TabAppearance.ColorSelected, clWhite);
    EXPECT_EQ(s.PageAppearance.Color, fond);
    s.TabAppearance.TextColor = clRed;
    s.SetLook(plCustom);
    EXPECT_EQ(s.TabAppearance.TextColor, clRed);
    // a new styler is plNiv1 already: setting it keeps what it holds
    TPersoSousOngletStyler fresh;
    const TColor own = fresh.TabAppearance.TextColor;
    fresh.SetLook(plNiv1);
    EXPECT_EQ(fresh.TabAppearance.TextColor, own);

    TPersoTabSetStyler tabs;
    EXPECT_EQ(tabs.Style, tsCustom);
    EXPECT_FALSE(tabs.SelectedTextBold);
}
