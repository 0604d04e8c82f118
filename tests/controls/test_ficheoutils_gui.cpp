// A form file placing the tool buttons, the office combo box, the file and folder edits
// and the scrolling background, with the profile banner added at run time: it reads, lays
// out and paints offscreen and on the window system (the xcb pass), where what the window
// shows is also saved as a PNG when ZEL_CONTROLS_SCREENSHOT names one.
#include "controls/Didar.ZELDirectoryEdit.h"
#include "controls/Didar.ZELFileNameEdit.h"
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/GlobalBarreProfil.h"
#include "controls/Outils.FondScroll.h"
#include "controls/VivuRivizo.ComboBox.h"
#include "controls/VivuRivizo.ToolButton.h"
#include "platform/vcl/FormReader.h"
#include "tests/controls/controls_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vcl;
using namespace controlstest;

namespace {

class FicheOutilsTest : public FormFixture {
protected:
    void Read()
    {
        QFile f(QStringLiteral(ZEL_TEST_DATA "/FicheOutils.dfm"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        delete form;
        form = new TForm();
        ReadFormText(form, QString::fromLatin1(f.readAll()));
    }
    template <class T> T *Get(const char *name) { return FormComponent<T>(form, QString::fromLatin1(name)); }
};

TEST_F(FicheOutilsTest, ReadsPlacesAndShowsEveryControl)
{
    TDataModuleParametrageInterfaceZEL module; // the banner's information picture
    Read();
    auto *aide = Get<TPersoToolButton>("OutilAide");
    EXPECT_EQ(aide->Appearance().Shape(), asHexagon);
    EXPECT_EQ(aide->TexteIcone(), QStringLiteral("Ai"));
    EXPECT_EQ(Get<TPersoToolButton>("OutilDisque")->Appearance().Shape(), asCircle);
    auto *combo = Get<TPersoComboBox>("ComboVilles");
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_FALSE(combo->AutoCompleteCaseSensitive());
    EXPECT_FALSE(combo->Button().Glyph.Empty()); // loaded with the form
    combo->Items()->Add(QStringLiteral("Bordeaux"));
    combo->Items()->Add(QStringLiteral("Lyon"));
    combo->SetItemIndex(1);
    auto *fichier = Get<TZELFileNameEdit>("EditFichier");
    EXPECT_EQ(fichier->Filter(), QStringLiteral("Fichiers FEC|*.txt;*.csv|Tous|*.*"));
    EXPECT_EQ(fichier->FilterIndex(), 0);
    fichier->SetText(QStringLiteral("/données/FEC_2024.txt"));
    auto *dossier = Get<TZELDirectoryEdit>("EditDossier");
    EXPECT_EQ(dossier->BrowseDialogText(), QStringLiteral("Sélectionner le répertoire CPTA"));
    dossier->SetText(QStringLiteral("/compta/CPTA"));
    auto *defilement = Get<TFondScroll>("Defilement");
    EXPECT_TRUE(defilement->EnableMouseWheel());
    EXPECT_EQ(defilement->VertScrollBar().Range(), 8 + 400);

    StructInfosConfiguration profil;
    profil.Titre = QStringLiteral("Cabinet Martin");
    profil.FichierParametrage = QStringLiteral("/partage/Cabinet Martin.lzel");
    profil.AfficherBandeau = true;
    const int hauteur = AjouterBarreProfil(Get<TFond>("FondPrincipal"), &profil);
    EXPECT_EQ(hauteur, 20);
    form->SetClientHeight(form->ClientHeight() + hauteur);

    const QImage shown = ShownImage(form);
    ASSERT_FALSE(shown.isNull());
    // the banner across the top, the scrolling content's colour inside its box
    EXPECT_TRUE(Near(shown.pixel(3, 3), Px(TColor(7031808)), 2)) << std::hex << shown.pixel(3, 3);
    const TPoint inside = defilement->ClientToParent({20, 20}, form);
    EXPECT_TRUE(Near(shown.pixel(inside.X, inside.Y), Px(TColor(14848385)), 2));
    const TPoint frame = combo->ClientToParent({0, 10}, form);
    EXPECT_TRUE(Near(shown.pixel(frame.X, frame.Y), Px(TColor(14277081)), 2));
}

} // namespace
