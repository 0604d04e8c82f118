/*
 * Builds a banner at the top of the form that hosts a control and returns its height, so the
 * caller can make room for it. The profile and form checks come first, so a refused call leaves
 * the form untouched. The texts are chosen next, then the panel is created, and the button and
 * label are placed inside it.
 */
#include "controls/GlobalBarreProfil.h"

#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.ToolButton.h"
#include "foundation/GlobalFenetres.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

using namespace vcl;

int AjouterBarreProfil(TControl *Controle, const StructInfosConfiguration *Profil)
{
    if (!Profil || !Profil->AfficherBandeau)
        return 0;
    const int dpi = RecupererResolution();
    TCustomForm *fiche = RecupererFicheParente(Controle);
    if (!fiche)
        return 0;

    QString texte, info;
    if (Profil->RedirectionParametrage) {
        texte = QStringLiteral("Redirection du fichier de paramétrage");
        info = Profil->FichierParametrage;
    } else {
        texte = QStringLiteral("Profil ") + Profil->Titre;
        // The directory stands in for an empty file name here; the redirected case above has no
        // such fallback.
        info = Profil->FichierParametrage.isEmpty() ? Profil->RepertoireParametrage : Profil->FichierParametrage;
    }

    auto *barre = new TFond(fiche);
    barre->SetName(QStringLiteral("BarreProfil"));
    barre->SetParent(fiche);
    barre->SetColor(TColor(7031808));
    // In the VCL, naming a control can copy the name into its caption, so the caption is cleared
    // after SetName.
    barre->SetCaption(QString());
    barre->Font().SetName(QStringLiteral("Calibri"));
    barre->Font().SetSize(10);
    barre->Font().SetColor(clWhite);
    barre->SetAlign(alTop);
    barre->SetAlignCenter(true);
    // Pixel sizes are given for 96 dpi and scaled: at 120 dpi, 20 becomes 25.
    barre->SetHeight(MulDiv(20, dpi, 96));
    barre->SetTop(0);

    auto *bouton = new TPersoToolButton(barre);
    bouton->SetName(QStringLiteral("BoutonInfo"));
    bouton->SetParent(barre);
    bouton->SetCaption(QString());
    bouton->SetHint(info);
    bouton->SetShowHint(true);
    bouton->SetAlignWithMargins(true);
    bouton->SetAlign(alRight);
    bouton->SetWidth(MulDiv(16, dpi, 96));
    // Without the data module the button is still created, but gets no image list.
    if (TDataModuleParametrageInterfaceZEL *dm = DataModuleParametrageInterfaceZEL())
        bouton->SetImages(dm->PngImageListBoutonDeBase);
    TPersoToolButtonAppearance &a = bouton->Appearance();
    a.SetImageIndex(55);
    a.SetPictureColor(clWhite);
    a.SetPictureColorHot(clWhite);
    a.SetPictureColorDown(clWhite);

    auto *label = new TLabel(barre);
    label->SetName(QStringLiteral("LabelInfo"));
    label->SetParent(barre);
    label->SetCaption(texte);
    label->SetAutoSize(true);

    return barre->Height();
}
