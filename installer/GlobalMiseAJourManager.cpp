/*
 * Drives the product updates as a state machine: a search thread fills the product list, a
 * download thread fetches what is available, then deployment is posted or offered to the user.
 * Public Start methods only post a message, and the window handler runs the step after checking
 * FEtatMAJ again. When a thread ends, its handler reads the product states under FProduits.Verrou,
 * picks the next manager state and posts the message that frees the thread. Products left
 * suspended send the manager back to a new search once it reaches emmTermine. Products and
 * settings must be loaded before the queues, which are sized from the product list.
 */
#include "installer/GlobalMiseAJourManager.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "installer/TelechargerMAJ.h"
#include "installer/ThreadMiseAJour.h"
#include "platform/rtl/UiServices.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <mutex>

namespace {

// Tests a range, so it depends on the order of the enumerators: a state inserted between
// emEchecMAJ and emEchecAccesCanal counts as a failure.
bool EstEchec(TEtatMiseAJour etat)
{
    return etat >= TEtatMiseAJour::emEchecMAJ && etat <= TEtatMiseAJour::emEchecAccesCanal;
}

} // namespace

TGlobalMAJManager::TGlobalMAJManager() = default;

// Kept out of the constructor because the load calls are virtual: during base construction they
// would not reach a subclass's overrides. CreerFiles comes last, as it makes one list per loaded
// product.
void TGlobalMAJManager::AfterConstruction()
{
    ChargerProduits();
    ChargerParametres();
    CreerFiles();
}

// The threads stop first because they work on FProduits, and the window goes only afterwards
// because their end handlers still post to it. Virtual calls made from here reach this class's
// versions, no longer a subclass's.
TGlobalMAJManager::~TGlobalMAJManager()
{
    FDestroyEnCours = true;
    ArreterThreads();
    if (FHandle) {
        rtl::DeallocateHWnd(FHandle);
        FHandle = 0;
    }
    LibererFiles();
    std::lock_guard verrou(FProduits.Verrou);
    for (StructInfoMAJ &produit : FProduits.Produits) {
        produit.MiseAJour.reset();
        produit.Configurations.clear();
    }
    FProduits.Produits.clear();
}

// Setting the flag before waiting makes the end handlers skip their state changes and keeps
// UpdateForm from refreshing the display. A second call is harmless, since both pointers are then
// null.
void TGlobalMAJManager::ArreterThreads()
{
    FDestroyEnCours = true;
    // The waits run the threads' pending synchronised calls and end handlers, which only
    // post their messages now.
    if (FRecuperationInfoMAJThread) {
        FRecuperationInfoMAJThread->TerminateAndWait();
        FRecuperationInfoMAJThread.reset();
    }
    if (FTelechargementFichiersThread) {
        FTelechargementFichiersThread->TerminateAndWait();
        FTelechargementFichiersThread.reset();
    }
}

// Creates the window on first use, so a manager that never posts anything has none.
rtl::HWND TGlobalMAJManager::Handle()
{
    if (!FHandle)
        FHandle = rtl::AllocateHWnd([this](rtl::TMessage &message) { FenetreMAJ(message); });
    return FHandle;
}

// Messages handled here answer 0; others keep the result of DefWindowProc, hence the early return.
void TGlobalMAJManager::FenetreMAJ(rtl::TMessage &Message)
{
    switch (Message.Msg) {
    case WM_MAJ_RECHERCHE: StartRecherche(); break;
    case WM_MAJ_TELECHARGEMENT: StartTelechargement(); break;
    case WM_MAJ_DEPLOIEMENT: DeployerMisesAJour(); break;
    case WM_MAJ_DESINSTALLATION: LancerDesinstallation(); break;
    case WM_MAJ_LIBERER_RECHERCHE: LibererThreadRecherche(); break;
    case WM_MAJ_LIBERER_TELECHARGEMENT: LibererThreadTelechargement(); break;
    default:
        Message.Result = rtl::DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    Message.Result = 0;
}

void TGlobalMAJManager::StartRechercheMAJ() { rtl::PostMessage(Handle(), WM_MAJ_RECHERCHE); }

// The state is tested here only to give the user a beep. StartTelechargement tests it again,
// because it may change before the posted message is handled.
void TGlobalMAJManager::StartTelechargementDesFichiers()
{
    if (FEtatMAJ == TEtatMAJManager::emmPretATelecharger)
        rtl::PostMessage(Handle(), WM_MAJ_TELECHARGEMENT);
    else
        rtl::UiServices().Beep(rtl::MB_OK);
}

void TGlobalMAJManager::StartMiseAJourDesFichiers()
{
    if (FEtatMAJ == TEtatMAJManager::emmPretADeployer)
        rtl::PostMessage(Handle(), WM_MAJ_DEPLOIEMENT);
    else
        rtl::UiServices().Beep(rtl::MB_OK);
}

void TGlobalMAJManager::StartSuppressionLogiciel() { rtl::PostMessage(Handle(), WM_MAJ_DESINSTALLATION); }

// The path is cached, so a later change of channel does not move the folder. With channel PROD it
// ends in MAJZEL, then PROD. An empty temporary folder is not cached, and the next call tries
// again.
QString TGlobalMAJManager::DossierTelechargement()
{
    if (FDossierTelechargement.isEmpty()) {
        const QString temp = RecupererRepertoireTemp();
        const QString canal = FInfosMAJ.CanalDistribution.isEmpty() ? QStringLiteral("PROD") : FInfosMAJ.CanalDistribution;
        if (!temp.isEmpty())
            FDossierTelechargement = AjouterAntiSlash(AjouterAntiSlash(temp + QStringLiteral("MAJZEL")) + canal);
    }
    return FDossierTelechargement;
}

// The base accepts every deployment and clears any text left in Message; an override can refuse.
bool TGlobalMAJManager::VerifierAvantDeploiement(QString &Message)
{
    Message.clear();
    return true;
}

// Sets the base defaults. Settings not named here, such as MDPPourInstaller, keep the value they
// had.
void TGlobalMAJManager::ChargerParametres()
{
    FInfosMAJ.CanalDistribution = QStringLiteral("PROD");
    FInfosMAJ.CodeAcces.clear();
    FInfosMAJ.Automatisation_HeurePlanifie = false;
    FInfosMAJ.Automatisation_Install = false;
    FInfosMAJ.AfficherNotifications = true;
    FInfosMAJ.ControlerCommunExiste = true;
}

void TGlobalMAJManager::ActualiserAffichage() { AfficherProgressTaskBar(); }

// Each queue is indexed like FProduits.Produits. Calling this again empties both queues, so
// pending entries are lost.
void TGlobalMAJManager::CreerFiles()
{
    std::lock_guard verrou(FProduits.Verrou);
    FListInstall.assign(FProduits.Produits.size(), {});
    FListDesinstall.assign(FProduits.Produits.size(), {});
}

void TGlobalMAJManager::LibererFiles()
{
    FListInstall.clear();
    FListDesinstall.clear();
}

// Adds up the lists of all products: sizes 2, 0 and 1 give 3.
int TGlobalMAJManager::NbInstallEnAttente() const
{
    int n = 0;
    for (const auto &liste : FListInstall)
        n += int(liste.size());
    return n;
}

int TGlobalMAJManager::NbDesinstallEnAttente() const
{
    int n = 0;
    for (const auto &liste : FListDesinstall)
        n += int(liste.size());
    return n;
}

// The return to emmEnAttente is required, as StartRecherche refuses any other state. InstallAuto
// is cleared on every product, not only on the suspended ones.
void TGlobalMAJManager::ReprendreSuspendus()
{
    FEtatMAJ = TEtatMAJManager::emmEnAttente;
    std::lock_guard verrou(FProduits.Verrou);
    for (StructInfoMAJ &produit : FProduits.Produits) {
        if (produit.EtatInfoMAJ == TEtatMiseAJour::emMAJSuspendue)
            produit.EtatInfoMAJ = TEtatMiseAJour::emRecuperationAFaire;
        for (StructInfoConfig &config : produit.Configurations)
            config.InstallAuto = false;
    }
}

void TGlobalMAJManager::AlignerCodesMAJ()
{
    std::lock_guard verrou(FProduits.Verrou);
    for (StructInfoMAJ &produit : FProduits.Produits)
        if (produit.MiseAJour && produit.MiseAJour->CodeAppCourt() != produit.CodeAppCourt)
            produit.MiseAJour->SetCodeAppCourt(produit.CodeAppCourt);
}

bool TGlobalMAJManager::ConfigInstallAuto() const
{
    std::lock_guard verrou(FProduits.Verrou);
    for (const StructInfoMAJ &produit : FProduits.Produits)
        for (const StructInfoConfig &config : produit.Configurations)
            if (config.InstallAuto)
                return true;
    return false;
}

// The comparison is strict: a mode-2 configuration with common files at 120 is marked for delivery
// 125, while one already at 125 is not. One outdated configuration is enough to mark the whole
// product.
void TGlobalMAJManager::MarquerProduitsCommun(const TMiseAJour &MiseAJourCommun)
{
    std::lock_guard verrou(FProduits.Verrou);
    for (StructInfoMAJ &produit : FProduits.Produits) {
        // A failed product stays failed: the common files must not hide its failure.
        if (EstEchec(produit.EtatInfoMAJ))
            continue;
        for (const StructInfoConfig &config : produit.Configurations)
            if (config.ModeInstallation == 2 && config.VersionEnCoursCommun < MiseAJourCommun.NumLivraison()) {
                produit.EtatInfoMAJ = TEtatMiseAJour::emMAJPrete;
                break;
            }
    }
}

bool TGlobalMAJManager::ProduitSuspendu() const
{
    std::lock_guard verrou(FProduits.Verrou);
    return std::any_of(FProduits.Produits.begin(), FProduits.Produits.end(),
                       [](const StructInfoMAJ &p) { return p.EtatInfoMAJ == TEtatMiseAJour::emMAJSuspendue; });
}

// Uses FHandle directly rather than Handle(), so that no window is created during destruction. The
// release is posted before any new search, so the finished thread is normally freed first.
void TGlobalMAJManager::FinirEtape(rtl::UINT MessageLiberation)
{
    if (FHandle)
        rtl::PostMessage(FHandle, MessageLiberation);
    if (!FDestroyEnCours && FEtatMAJ == TEtatMAJManager::emmTermine && ProduitSuspendu()) {
        ReprendreSuspendus();
        StartRechercheMAJ();
    }
}

void TGlobalMAJManager::StartRecherche()
{
    // Repeated requests are dropped here: once a search has started, the state is no longer
    // emmEnAttente.
    if (FEtatMAJ != TEtatMAJManager::emmEnAttente)
        return;
    // One search at a time: a thread whose end is not handled yet keeps its place.
    if (FRecuperationInfoMAJThread && !FFinRechercheTraitee)
        return;
    FRecuperationInfoMAJThread.reset();
    FRelancerRecherche = false;
    FEtatMAJ = TEtatMAJManager::emmRechercheEnCours;
    // Cleared before the thread starts, so that a release message still queued for the previous
    // thread cannot free this one.
    FFinRechercheTraitee = false;
    FRecuperationInfoMAJThread = std::make_unique<TRecuperationInfoMAJThread>(
        FProduits, FDossierInstallOffLine, FInfosMAJ.CanalDistribution, FInfosMAJ.CodeAcces, GetAccesManuel());
    FRecuperationInfoMAJThread->OnTerminate = [this](rtl::TThread *) { TraiterFinRecherche(); };
    FRecuperationInfoMAJThread->UpdateForm = [this] {
        if (!FDestroyEnCours)
            ActualiserAffichage();
    };
    FRecuperationInfoMAJThread->Start();
}

// Computes its flags under the lock, then acts on them in a fixed priority: failure, available
// update, everything done, otherwise waiting. One failed product therefore holds back the download
// even if another has an update. With no products at all, toutFait stays true and the manager ends
// in emmTermine.
void TGlobalMAJManager::TraiterFinRecherche()
{
    FFinRechercheTraitee = true;
    if (!FDestroyEnCours) {
        bool disponible = false, echec = false, suspendu = false, toutFait = true;
        {
            std::lock_guard verrou(FProduits.Verrou);
            for (StructInfoMAJ &produit : FProduits.Produits) {
                TEtatMiseAJour &etat = produit.EtatInfoMAJ;
                // A product still marked as being retrieved when the thread has ended was
                // interrupted, so it must not stay in that state.
                if (etat == TEtatMiseAJour::emRecuperationEnCours)
                    etat = TEtatMiseAJour::emRecuperationAnnule;
                if (etat == TEtatMiseAJour::emMAJDispo)
                    disponible = true;
                if (EstEchec(etat)) {
                    RaisonErreur = etat;
                    echec = true;
                }
                if (etat == TEtatMiseAJour::emMAJSuspendue)
                    suspendu = true;
                toutFait = toutFait && (etat == TEtatMiseAJour::emPasDeMAJ || etat == TEtatMiseAJour::emPasInstalle ||
                                        etat == TEtatMiseAJour::emPasDeGUID || etat == TEtatMiseAJour::emLogicielNonDisponible ||
                                        etat == TEtatMiseAJour::emMAJSuspendue);
            }
        }
        // Called with the lock released and after the flags are computed, so product states
        // changed by an override do not alter the choice below.
        ApresRecherche();
        if (FRelancerRecherche) {
            FRecuperationInfoMAJThread.reset();
            StartRechercheMAJ();
        } else {
            // The password exemption serves one run: it is taken out here and put back only when
            // the download follows directly.
            const bool ignorerMDP = std::exchange(FIgnorerMDPTemporairement, false);
            if (echec) {
                FEtatMAJ = TEtatMAJManager::emmTermineEnEchec;
            } else if (disponible) {
                FEtatMAJ = TEtatMAJManager::emmPretATelecharger;
                FIgnorerMDPTemporairement = ignorerMDP;
                rtl::PostMessage(Handle(), WM_MAJ_TELECHARGEMENT);
            } else if (toutFait) {
                FEtatMAJ = TEtatMAJManager::emmTermine;
                if (!suspendu)
                    ApresToutTermine();
            } else {
                FEtatMAJ = TEtatMAJManager::emmEnAttente;
            }
        }
        AlignerCodesMAJ();
        ActualiserAffichage();
    }
    // Manual access returns after each search, so a false value set beforehand holds for one
    // search only.
    FAccesManuel = true;
    FinirEtape(WM_MAJ_LIBERER_RECHERCHE);
}

void TGlobalMAJManager::LibererThreadRecherche()
{
    if (FRecuperationInfoMAJThread && FFinRechercheTraitee)
        FRecuperationInfoMAJThread.reset();
}

// A user's click and the automatic message can both be queued; the second finds
// emmTelechargementEnCours and does nothing. The manager also stays ready, without creating a
// thread, when no product is in emMAJDispo.
void TGlobalMAJManager::StartTelechargement()
{
    if (FEtatMAJ != TEtatMAJManager::emmPretATelecharger)
        return;
    {
        std::lock_guard verrou(FProduits.Verrou);
        if (std::none_of(FProduits.Produits.begin(), FProduits.Produits.end(),
                         [](const StructInfoMAJ &p) { return p.EtatInfoMAJ == TEtatMiseAJour::emMAJDispo; }))
            return;
    }
    if (FTelechargementFichiersThread && !FFinTelechargementTraitee)
        return;
    FTelechargementFichiersThread.reset();
    FFinTelechargementTraitee = false;
    FTelechargementFichiersThread = std::make_unique<TTelechargeMAJThread>(FProduits, FDossierInstallOffLine,
                                                                           DossierTelechargement(), FUtiliserRepertoireTemporaire);
    FTelechargementFichiersThread->OnTerminate = [this](rtl::TThread *) { TraiterFinTelechargement(); };
    FTelechargementFichiersThread->UpdateForm = [this] {
        if (!FDestroyEnCours)
            ActualiserAffichage();
    };
    FEtatMAJ = TEtatMAJManager::emmTelechargementEnCours;
    FTelechargementFichiersThread->Start();
}

void TGlobalMAJManager::TraiterFinTelechargement()
{
    FFinTelechargementTraitee = true;
    if (!FDestroyEnCours) {
        bool prete = false, echec = false;
        {
            std::lock_guard verrou(FProduits.Verrou);
            for (StructInfoMAJ &produit : FProduits.Produits) {
                if (!EstProduitCommun(produit.GUIDApp) || produit.EtatInfoMAJ != TEtatMiseAJour::emMAJPrete || !produit.MiseAJour)
                    continue;
                // Takes FProduits.Verrou again while this method holds it, so the code relies on
                // that lock being re-entrant.
                MarquerProduitsCommun(*produit.MiseAJour);
                // The common files travel inside the other products' deliveries.
                if (!produit.Configurations.empty()) {
                    // The oldest configuration decides. Versions 130 and 127 against delivery 127
                    // give 127, so the common product itself needs no update; with 126 as the
                    // lowest it stays ready. Without configurations this test is skipped, as
                    // INT_MAX would wrongly pass for up to date.
                    int plusBasse = INT_MAX;
                    for (const StructInfoConfig &config : produit.Configurations)
                        plusBasse = std::min(plusBasse, config.VersionEnCours);
                    if (plusBasse >= produit.MiseAJour->NumLivraison())
                        produit.EtatInfoMAJ = TEtatMiseAJour::emPasDeMAJ;
                }
            }
            // A separate pass, because the common product may have just marked products placed
            // before it in the list.
            for (const StructInfoMAJ &produit : FProduits.Produits) {
                if (produit.MiseAJour && produit.EtatInfoMAJ == TEtatMiseAJour::emMAJPrete)
                    prete = true;
                if (EstEchec(produit.EtatInfoMAJ))
                    echec = true;
            }
        }
        const bool ignorerMDP = std::exchange(FIgnorerMDPTemporairement, false);
        if (FRelancerRecherche) {
            StartRechercheMAJ();
        } else if (echec) {
            FEtatMAJ = TEtatMAJManager::emmTermineEnEchec;
        } else if (prete) {
            FEtatMAJ = TEtatMAJManager::emmPretADeployer;
            // Deployment follows at once when automatic installation has no planned hour, or when
            // any configuration has InstallAuto. Otherwise the manager stays in emmPretADeployer
            // and the user is notified.
            if ((FInfosMAJ.Automatisation_Install && !FInfosMAJ.Automatisation_HeurePlanifie) || ConfigInstallAuto()) {
                FIgnorerMDPTemporairement = ignorerMDP;
                rtl::PostMessage(Handle(), WM_MAJ_DEPLOIEMENT);
            } else {
                AfficherNotification(QStringLiteral("Il y a des mises à jours à installer.\r\nCliquez ici pour démarrer l'installation"),
                                     QStringLiteral("FinTelecharge"));
            }
        } else {
            FEtatMAJ = TEtatMAJManager::emmTermine;
        }
        ActualiserAffichage();
    }
    FinirEtape(WM_MAJ_LIBERER_TELECHARGEMENT);
}

// The flag is false while a newer download runs, so a late release message leaves that thread
// alone.
void TGlobalMAJManager::LibererThreadTelechargement()
{
    if (FTelechargementFichiersThread && FFinTelechargementTraitee)
        FTelechargementFichiersThread.reset();
}
