/*
 * Shows the installation's progress in a borderless window and provides the helpers behind it,
 * which take their controls or form as parameters. A refresh reads the existing update manager,
 * without creating one, turns its state into a caption and its totals into the bar's range, then
 * repaints. The form records itself in a global when built, and that global is how
 * LibererProgressionSimple finds it to destroy it. Dragging goes through a replaceable command
 * handler, with a system command as the fallback.
 */
#include "installer/ProgressionSimple.h"

#include "controls/Outils.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTypes.h"
#include "installer/MiseAJourManager.h"
#include "platform/tms/AdvSmoothProgressBar.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WinApi.h"

#include <memory>

using namespace vcl;

TFicheProgressionSimple *FicheProgressionSimple = nullptr;

namespace {

// A function-local static is built on first use, so a handler can be set even during the start-up
// of another source file. It stays empty until DefinirCommandeFiche fills it.
TCommandeFiche &CommandeFiche()
{
    static TCommandeFiche commande;
    return commande;
}

} // namespace

void RegisterProgressionSimpleClasses()
{
    RegisterControlsClasses();
    RegisterAdvSmoothProgressBarClasses();
}

TFicheProgressionSimple::TFicheProgressionSimple(rtl::TComponent *owner) : TForm(owner)
{
    RegisterProgressionSimpleClasses();
    TMethodTable methods;
    methods.Add<TMouseMoveEvent>(QStringLiteral("FormMouseMove"),
                                 [this](TControl *, TShiftState shift, int, int) { FormMouseMove(shift); });
    methods.Add<TNotifyEvent>(QStringLiteral("LogoZELClick"), [this](TControl *) { LogoZELClick(); });
    ReadFormResource(this, QStringLiteral("ProgressionSimple"), methods);
    FondImageZEL = FormComponent<TFondImage>(this, QStringLiteral("FondImageZEL"));
    FondVoletGauche = FormComponent<TFond>(this, QStringLiteral("FondVoletGauche"));
    LogoZEL = FormComponent<TImage>(this, QStringLiteral("LogoZEL"));
    FondLogiciel = FormComponent<TFond>(this, QStringLiteral("FondLogiciel"));
    FondTitre = FormComponent<TFond>(this, QStringLiteral("FondTitre"));
    LblNomLogiciel = FormComponent<TZoneTexte>(this, QStringLiteral("LblNomLogiciel"));
    FondProgression = FormComponent<TFond>(this, QStringLiteral("FondProgression"));
    LibProgress = FormComponent<TZoneTexte>(this, QStringLiteral("LibProgress"));
    FondProgressInstall = FormComponent<TFond>(this, QStringLiteral("FondProgressInstall"));
    ProgressInstall = FormComponent<TAdvSmoothProgressBar>(this, QStringLiteral("ProgressInstall"));
    // The first live form takes the global; another one built meanwhile leaves it as it is.
    if (!FicheProgressionSimple)
        FicheProgressionSimple = this;
}

TFicheProgressionSimple::~TFicheProgressionSimple()
{
    // A form that never took the global must not clear the registration of the one that did.
    if (FicheProgressionSimple == this)
        FicheProgressionSimple = nullptr;
}

void TFicheProgressionSimple::CreateParams(TCreateParams &params)
{
    // The base fills the parameters first; the border bits are then removed from the style it
    // chose.
    TForm::CreateParams(params);
    ParametresFenetreSansCadre(params);
}

void TFicheProgressionSimple::ActualiserProgression()
{
    AfficherProgressionInstallation(LibProgress, ProgressInstall, this);
}

void TFicheProgressionSimple::FormMouseMove(TShiftState Shift) { DeplacerFicheSansBordure(this, Shift); }

void TFicheProgressionSimple::LogoZELClick() { OuvrirPageProduitSuite(); }

void AfficherProgressionSimple(int HelpContext)
{
    TFicheProgressionSimple *fiche = nullptr;
    // The local pointer is not kept: the constructor records the form in FicheProgressionSimple
    // when that is free, and LibererProgressionSimple deletes it from there.
    CreerFiche(fiche, HelpContext, true);
    fiche->Show();
}

void LibererProgressionSimple()
{
    // Forgotten first: a refresh while it goes finds none.
    std::unique_ptr<TFicheProgressionSimple> fiche(FicheProgressionSimple);
    // The form is destroyed at the closing brace, once the global is null, so its destructor has
    // nothing left to clear. Without a form, the pointer is null and nothing happens.
    FicheProgressionSimple = nullptr;
}

void AfficherProgressionInstallation(TZoneTexte *Libelle, TAdvSmoothProgressBar *Barre, TCustomForm *Fiche)
{
    TMAJManager *manager = MAJManagerExistant();
    if (!manager)
        return;
    // A state not listed keeps the caption already shown.
    switch (manager->EtatMAJ()) {
    case TEtatMAJManager::emmRechercheEnCours: Libelle->SetCaption(QStringLiteral("Préparation de l'installation ...")); break;
    case TEtatMAJManager::emmTelechargementEnCours: Libelle->SetCaption(QStringLiteral("Téléchargement des fichiers ...")); break;
    case TEtatMAJManager::emmDeploiementEnCours: Libelle->SetCaption(QStringLiteral("Déploiement des fichiers ...")); break;
    case TEtatMAJManager::emmTermine: Libelle->SetCaption(QStringLiteral("Finalisation de l'installation ...")); break;
    default: break;
    }
    std::int64_t maximum = 0, position = 0;
    manager->CalculerProgression(maximum, position);
    // A zero maximum gives nothing to measure, so the bar keeps its last display; a zero position
    // is valid and shows the start.
    if (maximum > 0 && position >= 0) {
        // A maximum the bar refuses leaves the position alone; nothing is shown of it.
        try {
            // The maximum goes first so that the position fits the new range: moving from 50 of
            // 100 to 150 of 400, a position set first would exceed the old maximum of 100.
            Barre->SetMaximum(double(maximum));
            Barre->SetPosition(double(position));
        } catch (const std::exception &) {
        }
    }
    if (Fiche)
        Fiche->Repaint();
}

// Replaces the earlier handler; an empty one brings back the WM_SYSCOMMAND path in
// DeplacerFicheSansBordure.
void DefinirCommandeFiche(TCommandeFiche Commande) { CommandeFiche() = std::move(Commande); }

void DeplacerFicheSansBordure(TCustomForm *Fiche, TShiftState Shift)
{
    // Only a held button drags: without one the window system would start a move that
    // follows the bare pointer.
    if (!Fiche || !Shift.testFlag(ssLeft))
        return;
    // The pressed button has given the mouse capture to a control; it must be released before the
    // system's move loop can follow the pointer.
    ReleaseCapture();
    if (CommandeFiche())
        CommandeFiche()(Fiche, SC_DRAGMOVE);
    else
        Fiche->Perform(WM_SYSCOMMAND, SC_DRAGMOVE);
}

void OuvrirPageProduitSuite()
{
    const QString lien = ListeApplications()[IndiceZELSuite].LienProduit;
    // the browser is one of the injectable services
    if (!lien.isEmpty())
        rtl::UiServices().OpenUrl(lien);
}

void ParametresFenetreSansCadre(TCreateParams &Params)
{
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME combined, so all three names clear the same two
    // bits; the rest of the style is kept, with WS_POPUP added.
    Params.Style = (Params.Style | WS_POPUP) & ~DWORD(WS_DLGFRAME | WS_CAPTION | WS_BORDER);
}
