/*
 * Feeds the general update engine with the installer's own data: the sorted list of selected
 * software becomes the product list, and StructInfos supplies the settings. Product loading builds
 * its list from scratch, while the other overrides run the base step first and then add the
 * installer's part. A file-level pointer owns the manager of the moment; the refresh and
 * end-of-search hooks compare themselves with it, so an instance still being built or already
 * released leaves the installation state alone.
 */
#include "installer/MiseAJourManager.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "installer/DefJournalMAJ.h"
#include "installer/General.h"
#include "installer/ThreadServeurPipeMAJ.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::unique_ptr<TMAJManager> gManager;

// An empty text gives the null GUID, which ChargerProduits turns into the emPasDeGUID state.
// QUuid::fromString reports a failure as a null GUID too, hence the empty test before it: past
// that point, null means an unreadable text and raises.
QUuid LireGUID(const QString &Texte)
{
    if (Texte.isEmpty())
        return QUuid();
    const QUuid guid = QUuid::fromString(Texte);
    if (guid.isNull())
        throw rtl::EConvertError(QStringLiteral("'%1' n'est pas une valeur GUID valide").arg(Texte));
    return guid;
}

} // namespace

TMAJManager::TMAJManager() = default;

// The threads stop here, while this class's part of the object still exists; in the base
// destructor, virtual calls would no longer reach these overrides.
TMAJManager::~TMAJManager() { ArreterThreads(); }

void TMAJManager::ChargerProduits()
{
    // The list is built aside and moved in at the end, so an exception from LireGUID leaves the
    // earlier products in place.
    ArrayStructInfoMAJ produits;
    for (const StructInfosLogiciel &logiciel : TrierListeLogicielAMAJ()) {
        StructInfoMAJ produit;
        produit.EtatInfoMAJ = TEtatMiseAJour::emRecuperationAFaire;
        produit.CodeApplication = logiciel.CodeApp;
        produit.CodeAppCourt = logiciel.Code;
        produit.NomApplication = logiciel.Lib;
        produit.GUIDApp = LireGUID(logiciel.ClasseID);
        produit.CanalDistribution = StructInfos.InfosParams.CanalDistribution;
        produit.ForcerMAJExterne = false;
        if (produit.CodeApplication == QString::fromUtf16(CodeAppCommun)) {
            StructInfoConfig config;
            config.ModeInstallation = StructInfos.ModeInstallation;
            // The inner call separates the installation path from the code, the outer one ends the
            // folder with a separator; the three directory fields share the result.
            const QString dossier = AjouterAntiSlash(AjouterAntiSlash(StructInfos.CheminInstallation) + QString::fromUtf16(CodeAppCommun));
            config.RepertoireLogiciel = config.RepertoireApplication = config.RepertoireApplicationCommun = dossier;
            config.NomFichierINI = ConstruireNomFichier(dossier, QString::fromUtf16(CodeAppCommun), QStringLiteral("ini"));
            produit.Configurations.push_back(config);
        }
        if (produit.Configurations.empty() && !EstProduitCommun(produit.GUIDApp))
            produit.EtatInfoMAJ = TEtatMiseAJour::emPasInstalle;
        // Tested last so that it wins: a product with neither configuration nor GUID ends as
        // emPasDeGUID, not emPasInstalle.
        if (produit.GUIDApp.isNull())
            produit.EtatInfoMAJ = TEtatMiseAJour::emPasDeGUID;
        produits.push_back(std::move(produit));
    }
    // The lock covers just the replacement, not the slower building above.
    std::lock_guard verrou(Produits().Verrou);
    InfosProduits() = std::move(produits);
}

void TMAJManager::ChargerParametres()
{
    // The base settings load first, so the assignments below have the last word.
    TGlobalMAJManager::ChargerParametres();
    StructInfosMAJ &infos = InfosMAJ();
    infos.CanalDistribution = StructInfos.InfosParams.CanalDistribution;
    infos.CodeAcces = StructInfos.InfosParams.CanalKey;
    infos.Automatisation_Install = true;
    infos.Automatisation_HeurePlanifie = false;
    infos.AfficherNotifications = false;
    infos.MDPPourInstaller = false;
    infos.ControlerCommunExiste = false;
}

void TMAJManager::ActualiserAffichage()
{
    TGlobalMAJManager::ActualiserAffichage();
    // Not while the singleton is being replaced: the refresh would reach the old one.
    if (gManager.get() == this && !FDestroyEnCours)
        ActualiserEtatInstallation();
}

void TMAJManager::ApresRecherche()
{
    TGlobalMAJManager::ApresRecherche();
    if (gManager.get() == this && !FDestroyEnCours)
        NoterRechercheTerminee();
}

void TMAJManager::FermerFichePrincipale()
{
    TGlobalMAJManager::FermerFichePrincipale();
    if (!StructInfos.InfosParams.VerySilent || IssueInstallation() != TIssueInstallation::iiEnCours)
        return;
    // The outcome is recorded before the journal entry and the termination; a later call then
    // fails the iiEnCours test above and does not hand over twice.
    SetIssueInstallation(TIssueInstallation::iiRelaisZELUpdater);
    EcrireJournal(ojZELUpdater, true, QStringLiteral("ZELSuiteInstall"), -1,
                  QStringLiteral("Installation confiée à ZELUpdater"));
    rtl::Application().Terminate();
}

TMAJManager *GetMAJManager()
{
    if (!gManager) {
        // Results always reach the manager of the moment, never one being replaced.
        DefinirAccesMAJManager([]() -> TGlobalMAJManager * { return MAJManagerExistant(); });
        // While New runs, gManager is still null: the accessor registered above answers null, and
        // the hooks skip their installer part.
        gManager = TGlobalMAJManager::New<TMAJManager>();
        gManager->SetDossierInstallOffLine(StructInfos.InfosParams.DossierInstallOffLine);
    }
    return gManager.get();
}

TMAJManager *MAJManagerExistant() { return gManager.get(); }

void LibererMAJManager()
{
    // Forgotten before it is destroyed, so that a pipe message or a refresh handled while
    // its threads stop never reaches a half-destroyed manager.
    std::unique_ptr<TMAJManager> ancien = std::move(gManager);
    ancien.reset();
}
