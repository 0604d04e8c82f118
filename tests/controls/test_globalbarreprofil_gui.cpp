/*
 * Checks AjouterBarreProfil, which adds a profile banner to the form holding a given control and
 * returns the banner's height, or 0 when it adds none. The tests go through the refusals, then the
 * label and tooltip texts for three profiles, then placement, colours and scaling at 144 DPI. The
 * bar is looked up by component name on the form, and its label and button by name on the bar, so
 * those names are part of what is tested.
 */
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/GlobalBarreProfil.h"
#include "controls/VivuRivizo.ToolButton.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class BarreProfilTest : public FormFixture {
protected:
    TControl *Child()
    {
        auto *c = Place<TFond>(0, 0, 100, 50);
        return c;
    }
    // Gives null both when the name is absent and when the component has another type, so one null
    // check covers the two cases.
    template <class T> T *Found(const char *name) { return dynamic_cast<T *>(form->FindComponent(QString::fromLatin1(name))); }
};

TEST_F(BarreProfilTest, NothingWithoutAProfileABannerWishOrAForm)
{
    StructInfosConfiguration profil;
    profil.Titre = QStringLiteral("Cabinet");
    EXPECT_EQ(AjouterBarreProfil(Child(), nullptr), 0);
    EXPECT_EQ(AjouterBarreProfil(Child(), &profil), 0); // AfficherBandeau off
    profil.AfficherBandeau = true;
    // A control without a parent has no form above it to carry the banner, even when the profile
    // asks for one.
    TFond orphan;
    EXPECT_EQ(AjouterBarreProfil(&orphan, &profil), 0);
    // the form itself is not among its own parents
    EXPECT_EQ(AjouterBarreProfil(form, &profil), 0);
    // A return of 0 alone would not show that no bar was left behind, so the form is searched too.
    EXPECT_EQ(Found<TFond>("BarreProfil"), nullptr);
}

TEST_F(BarreProfilTest, TextAndTooltipFollowTheRedirectionAndTheFiles)
{
    struct Row {
        bool redirection;
        const char *fichier, *repertoire, *texte, *info;
    };
    // Redirection replaces the title in the label, while the tooltip still gives the file. With an
    // empty file name the tooltip falls back to the directory, as in the third row.
    const Row rows[] = {
        {true, "/p/redirige.lzel", "/p/", "Redirection du fichier de paramétrage", "/p/redirige.lzel"},
        {false, "/p/profil.lzel", "/p/", "Profil Cabinet", "/p/profil.lzel"},
        {false, "", "/p/profils/", "Profil Cabinet", "/p/profils/"},
    };
    for (const Row &r : rows) {
        // A new form for each row keeps the lookup by name from finding the banner of the row
        // before.
        auto *fiche = new TForm();
        auto *child = new TFond(fiche);
        child->SetParent(fiche);
        StructInfosConfiguration profil;
        profil.Titre = QStringLiteral("Cabinet");
        profil.FichierParametrage = QString::fromUtf8(r.fichier);
        profil.RepertoireParametrage = QString::fromUtf8(r.repertoire);
        profil.RedirectionParametrage = r.redirection;
        profil.AfficherBandeau = true;
        EXPECT_EQ(AjouterBarreProfil(child, &profil), 20);
        auto *barre = dynamic_cast<TFond *>(fiche->FindComponent(QStringLiteral("BarreProfil")));
        ASSERT_NE(barre, nullptr);
        auto *label = dynamic_cast<TLabel *>(barre->FindComponent(QStringLiteral("LabelInfo")));
        auto *bouton = dynamic_cast<TPersoToolButton *>(barre->FindComponent(QStringLiteral("BoutonInfo")));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(bouton, nullptr);
        EXPECT_EQ(label->Caption(), QString::fromUtf8(r.texte));
        EXPECT_EQ(bouton->Hint(), QString::fromUtf8(r.info));
        EXPECT_TRUE(bouton->ShowHint());
        delete fiche;
    }
}

TEST_F(BarreProfilTest, BannerAtTheTopSizedForTheDpiWithItsLabelCentred)
{
    // Must exist before the banner is built: the button is expected to use this module's image
    // list.
    auto *module = new TDataModuleParametrageInterfaceZEL();
    zeltest::FixedDpi dpi(144);
    Screen().SetDpiProvider(&dpi);
    form->SetBounds(0, 0, 400, 200);
    TControl *child = Child();
    StructInfosConfiguration profil;
    profil.Titre = QStringLiteral("Cabinet");
    profil.AfficherBandeau = true;
    // The 20 pixels of the previous test scale to 20 x 144 / 96 = 30.
    EXPECT_EQ(AjouterBarreProfil(child, &profil), 30);
    auto *barre = Found<TFond>("BarreProfil");
    ASSERT_NE(barre, nullptr);
    EXPECT_EQ(barre->Parent(), form);
    EXPECT_EQ(barre->Align(), alTop);
    EXPECT_EQ(barre->Top(), 0);
    EXPECT_EQ(barre->Height(), 30);
    EXPECT_EQ(barre->Width(), form->ClientWidth());
    EXPECT_EQ(barre->Color(), TColor(7031808));
    EXPECT_EQ(barre->Font().Color(), clWhite);
    EXPECT_EQ(barre->Font().Size(), 10);
    auto *bouton = dynamic_cast<TPersoToolButton *>(barre->FindComponent(QStringLiteral("BoutonInfo")));
    ASSERT_NE(bouton, nullptr);
    EXPECT_EQ(bouton->Width(), 24);
    EXPECT_EQ(bouton->Align(), alRight);
    EXPECT_EQ(bouton->Images(), module->PngImageListBoutonDeBase);
    EXPECT_EQ(bouton->Appearance().ImageIndex(), 55);
    EXPECT_EQ(bouton->Appearance().PictureColor(), clWhite);
    // Shows that the right alignment really moved the button and was not merely stored.
    EXPECT_GT(bouton->Left(), barre->Width() / 2);
    auto *label = dynamic_cast<TLabel *>(barre->FindComponent(QStringLiteral("LabelInfo")));
    ASSERT_NE(label, nullptr);
    // Integer halving loses up to half a pixel on each side, hence the tolerance of 1.
    EXPECT_NEAR(label->Left() + label->Width() / 2, barre->ClientWidth() / 2, 1);
    EXPECT_NEAR(label->Top() + label->Height() / 2, barre->ClientHeight() / 2, 1);
    delete module;
}

} // namespace
