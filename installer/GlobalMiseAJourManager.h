#pragma once
// The update manager: keeps every installed configuration of every product up to date.
// Its steps are serialised on the main thread by six messages to its hidden window (1224
// search, 1225 download, 1226 deployment, 1227 uninstallation, 1228 and 1229 free the
// finished search and download threads); the threads' ends move its state.
//
// Create through New<T>(), which runs ChargerProduits and ChargerParametres of the actual
// class once it is built. A subclass whose overrides use its own members calls
// ArreterThreads() first thing in its destructor.
#include "installer/DefGestionMAJ.h"
#include "platform/rtl/Messages.h"

#include <QString>
#include <memory>

class TRecuperationInfoMAJThread;
class TTelechargeMAJThread;

// The manager's settings.
struct StructInfosMAJ {
    QString CanalDistribution = QStringLiteral("PROD");
    QString CodeAcces;
    bool Automatisation_Install = false;
    bool Automatisation_HeurePlanifie = false;
    bool Automatisation_GenerationOFFLine = false;
    bool AfficherNotifications = true;
    bool MDPPourInstaller = false;
    bool ControlerCommunExiste = true;
};

enum : rtl::UINT {
    WM_MAJ_RECHERCHE = rtl::WM_USER + 200,            // 1224
    WM_MAJ_TELECHARGEMENT = rtl::WM_USER + 201,       // 1225
    WM_MAJ_DEPLOIEMENT = rtl::WM_USER + 202,          // 1226
    WM_MAJ_DESINSTALLATION = rtl::WM_USER + 203,      // 1227
    WM_MAJ_LIBERER_RECHERCHE = rtl::WM_USER + 204,    // 1228
    WM_MAJ_LIBERER_TELECHARGEMENT = rtl::WM_USER + 205, // 1229
};

class TGlobalMAJManager {
public:
    template <class T = TGlobalMAJManager, class... Args> static std::unique_ptr<T> New(Args &&...args)
    {
        std::unique_ptr<T> manager(new T(std::forward<Args>(args)...));
        manager->AfterConstruction();
        return manager;
    }
    virtual ~TGlobalMAJManager();
    TGlobalMAJManager(const TGlobalMAJManager &) = delete;
    TGlobalMAJManager &operator=(const TGlobalMAJManager &) = delete;

    // Posts 1224.
    void StartRechercheMAJ();
    // Post 1225 / 1226 in their ready state, else beep.
    void StartTelechargementDesFichiers();
    void StartMiseAJourDesFichiers();
    // Posts 1227.
    void StartSuppressionLogiciel();

    // Back to waiting: suspended products are searched again, no configuration installs
    // on its own.
    void ReprendreSuspendus();
    // Each delivery takes its product's short code.
    void AlignerCodesMAJ();
    bool ConfigInstallAuto() const;
    // Products with a mode-2 configuration whose common files are older than the delivery
    // become ready to deploy.
    void MarquerProduitsCommun(const TMiseAJour &MiseAJourCommun);

    // The start of the destruction: asks the threads to stop and waits for them (their end
    // handlers run meanwhile and only post their messages). The manager starts nothing after.
    void ArreterThreads();

    TEtatMAJManager EtatMAJ() const { return FEtatMAJ; }
    // The user's private temporary folder + "MAJZEL/<channel>/", fixed on first use; empty
    // when the user has none (every file then fails).
    QString DossierTelechargement();
    rtl::HWND Handle();
    TProduitsMAJ &Produits() { return FProduits; }
    ArrayStructInfoMAJ &InfosProduits() { return FProduits.Produits; }
    StructInfosMAJ &InfosMAJ() { return FInfosMAJ; }
    void SetInfosMAJ(const StructInfosMAJ &Infos) { FInfosMAJ = Infos; }
    const QString &DossierInstallOffLine() const { return FDossierInstallOffLine; }
    void SetDossierInstallOffLine(const QString &Dossier) { FDossierInstallOffLine = Dossier; }
    bool IgnorerMDPTemporairement() const { return FIgnorerMDPTemporairement; }
    void SetIgnorerMDPTemporairement(bool Valeur) { FIgnorerMDPTemporairement = Valeur; }
    bool AccesManuel() { return GetAccesManuel(); }
    void SetAccesManuel(bool Valeur) { FAccesManuel = Valeur; }
    bool RedemarrerZELSuite() const { return FRedemarrerZELSuite; }
    void SetRedemarrerZELSuite(bool Valeur) { FRedemarrerZELSuite = Valeur; }
    int NbInstallEnAttente() const;
    int NbDesinstallEnAttente() const;

    // The failure state of the last failed product of the last search.
    TEtatMiseAJour RaisonErreur = TEtatMiseAJour::emPasDeMAJ;

    virtual void ApresInstallationReussie() {}
    virtual bool VerifierAvantDeploiement(QString &Message);
    virtual void ChargerProduits() {}
    virtual void ChargerParametres();
    virtual void ActualiserAffichage();
    virtual void ApresChangementConfig(std::int32_t IdentConfig, const QString &CodeCourt, const QString &RepertoireLogiciel) {}
    virtual void ApresRecherche() {}
    virtual bool DemanderMotDePasse() { return true; }
    virtual void AfficherJournal() {}
    virtual bool GetAccesManuel() { return FAccesManuel; }
    virtual void ApresToutTermine() {}

protected:
    TGlobalMAJManager();
    void AfterConstruction();
    void SetEtatMAJ(TEtatMAJManager Etat) { FEtatMAJ = Etat; }

    // The steps that the deployment fills in: message 1226, message 1227, a toast (with
    // AfficherNotifications), the taskbar progress. The base does nothing.
    virtual void DeployerMisesAJour() {}
    virtual void LancerDesinstallation() {}
    virtual void AfficherNotification(const QString &Texte, const QString &Nom) {}
    virtual void AfficherProgressTaskBar() {}

    // One empty list per product in each queue; the queues follow the products.
    void CreerFiles();
    void LibererFiles();

    TTableauBufferInstall FListInstall;
    TTableauBufferInstall FListDesinstall;
    bool FRelancerRecherche = false;
    bool FDestroyEnCours = false;

private:
    void FenetreMAJ(rtl::TMessage &Message);
    void StartRecherche();
    void StartTelechargement();
    void TraiterFinRecherche();
    void TraiterFinTelechargement();
    void LibererThreadRecherche();
    void LibererThreadTelechargement();
    bool ProduitSuspendu() const;
    // The end of a thread's step: its release is posted, suspended products start again.
    void FinirEtape(rtl::UINT MessageLiberation);

    rtl::HWND FHandle = 0;
    TEtatMAJManager FEtatMAJ = TEtatMAJManager::emmEnAttente;
    std::unique_ptr<TRecuperationInfoMAJThread> FRecuperationInfoMAJThread;
    std::unique_ptr<TTelechargeMAJThread> FTelechargementFichiersThread;
    // A finished thread is freed only once its end has been handled, so that a message
    // posted for it never frees a newer one.
    bool FFinRechercheTraitee = false;
    bool FFinTelechargementTraitee = false;
    bool FRedemarrerZELSuite = true;
    TProduitsMAJ FProduits;
    StructInfosMAJ FInfosMAJ;
    QString FDossierTelechargement;
    bool FIgnorerMDPTemporairement = false;
    bool FUtiliserRepertoireTemporaire = true;
    bool FAccesManuel = true;
    QString FDossierInstallOffLine;
};
