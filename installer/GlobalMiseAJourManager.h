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
class TRecupererZELUpdaterThread;
class TThreadServeurPipeMAJ;
class TCentreNotifications;
class TProgressionLanceur;
namespace rtl {
class TCriticalSection;
class TMemIniFile;
} // namespace rtl

// Process-wide: the updater is told to run in the IT department's mode ("/DSI").
extern bool ModeDSI;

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

    // Deployment, results, uninstallation, queues, notifications and progress
    // (GlobalMiseAJourManager.Deploiement.cpp).

    // The pipe that the deployers and uninstallers report to; its server thread is created
    // and started on the first call.
    QString GetNomServeurPipe();
    // One "INSTALL?" or "UNINSTALL" result; any other text is ignored. Main thread.
    virtual void MessageMAJExterne(const QString &Message);
    // The in-process deployer's result handler.
    void TransmettreMessageMetteur(const QString &Message);

    bool ConfigAMettreAJour(const StructInfoMAJ &Produit, const StructInfoConfig &Config) const;
    std::unique_ptr<TMiseAJour> ConstruireMAJConfig(const StructInfoMAJ &Produit, const StructInfoConfig &Config) const;
    const TMiseAJour *TrouverMAJCommun() const;
    void RemplacerMarqueursCibles(TMiseAJour &MiseAJour, const StructInfoMAJ &Produit, const StructInfoConfig &Config) const;
    void VerifierDroitsAdmin(const TMiseAJour &MiseAJour, const StructInfoMAJ &Produit, StructInfoConfig &Config) const;
    static bool PeutEcrireDossier(const QString &Chemin);
    static bool PeutEcrireFichier(const QString &Chemin);
    bool MAJProgrammeCourant(const TMiseAJour &MiseAJour) const;
    static bool EstMAJCommun(const TMiseAJour &MiseAJour);
    // The updater's command line for the job file.
    QString LigneCommandeZELUpdater(const QString &FichierTache, bool AutoMAJ);

    // The updater copy in the download folder: ready once fetched (or copied from the
    // offline source) and checked.
    bool ZELUpdaterPret() const;
    const QString &CheminZELUpdater() const { return FCheminZELUpdater; }
    bool LancerRecuperationZELUpdater();
    void CopierZELUpdaterOffLine();
    // How long (ms) an external deployment may stay without any report before it counts
    // as failed.
    int DelaiRapportZELUpdater = 30 * 60 * 1000;

    bool AjouterFileInstallation(const QString &ACodeApp, std::int32_t AIdentConfig, const QString &ARepertoireInstallation,
                                 bool AvecQuestion, bool ALancerRecherche);
    bool AjouterFileDesinstallation(const QString &ACodeApp, std::int32_t AIdentConfig, bool AvecQuestion,
                                    bool ALancerSuppression);
    bool PresentFileInstall(const QString &ACodeApp, std::int32_t AIdentConfig) const;
    bool PresentFileDesinstall(const QString &ACodeApp, std::int32_t AIdentConfig) const;
    void RetirerFileInstall(const QString &ACodeApp, std::int32_t AIdentConfig);
    void RetirerFileDesinstall(const QString &ACodeApp, std::int32_t AIdentConfig);

    void NotificationUtilisateur(const QString &TexteMessage, const QString &NomNotification);
    // A click on the toast of that name ("MAJManager." + the step's name).
    void NotificationClick(const QString &NomNotification);
    virtual bool NotificationsSupportee();
    void CalculerProgression(std::int64_t &Maximum, std::int64_t &Progress);

protected:
    TGlobalMAJManager();
    void AfterConstruction();
    void SetEtatMAJ(TEtatMAJManager Etat) { FEtatMAJ = Etat; }

    // The steps that the deployment fills in: message 1226, message 1227, a toast (with
    // AfficherNotifications), the taskbar progress. The base does nothing.
    virtual void DeployerMisesAJour();
    virtual void LancerDesinstallation();
    virtual void AfficherNotification(const QString &Texte, const QString &Nom);
    virtual void AfficherProgressTaskBar();
    // Shows one toast, withdrawing the earlier ones; false when no notification service
    // answers. Tests record them instead.
    virtual bool MontrerNotification(const QString &Nom, const QString &Texte, const QString &Titre);
    // Closes the main form for a self-update; nothing while there is none.
    virtual void FermerFichePrincipale();

    void EcrireTacheMAJ(rtl::TMemIniFile &Tache, const StructInfoMAJ &Produit, const TMiseAJour &MiseAJour,
                        std::int32_t IdentConfig, int &Compteur);
    void LancerZELUpdater(const QString &FichierTache, bool Admin, bool AutoMAJ);
    void DemarrerRecuperationZELUpdater();
    void FinRecuperationZELUpdater();
    void AttendreZELUpdater();

    // One empty list per product in each queue; the queues follow the products.
    void CreerFiles();
    void LibererFiles();

    TTableauBufferInstall FListInstall;
    TTableauBufferInstall FListDesinstall;
    bool FRelancerRecherche = false;
    bool FDestroyEnCours = false;
    // The first folder whose rights sent a deployment to the administrator's updater.
    mutable QString FDossierNonInscriptible;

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

    // Deployment step.
    void ArmerTimerFileAttente();
    void TimerFileAttenteTimer();
    void ArmerDelaiRapport();
    void DelaiRapportEcoule();
    void FenetreTimers(rtl::TMessage &Message);
    bool AjouterConfigInstallation(const QString &Code, const QString &Dossier, std::int32_t Numero, bool AvecQuestion);
    void AssurerConfigCommun(const QString &DossierCommun);
    bool MarquerConfigDesinstallation(const QString &Code, std::int32_t Numero, bool AvecQuestion);
    void EnfilerConfig(const QString &Code, std::int32_t Numero, TTableauBufferInstall &File);
    void RetirerConfig(const QString &Code, std::int32_t Numero, TTableauBufferInstall &File);
    bool PresentFile(const QString &Code, std::int32_t Numero, const TTableauBufferInstall &File) const;
    void AppliquerResultatInstallation(const QUuid &GUID, std::int32_t IdentConfig, bool Succes, std::int32_t Erreur,
                                       std::int32_t Version, std::int32_t VersionCommun, std::int32_t VersionOFFLine);
    bool AppliquerResultatDesinstallation(const QUuid &GUID, std::int32_t IdentConfig, bool Succes);

    struct TFenetreTimers {
        rtl::HWND Handle = 0;
        ~TFenetreTimers();
    } FFenetreTimers;
    QString FCheminZELUpdater;
    std::int64_t FTailleZELUpdater = 0;
    bool FZELUpdaterPret = false;
    bool FRecupereZELUpdaterEnCours = false;
    std::shared_ptr<rtl::TCriticalSection> FLockZELUpdater;
    std::unique_ptr<TCentreNotifications> FCentreNotifications;
    std::unique_ptr<TProgressionLanceur> FProgressionTaskBar;
    // Last, so that they stop first: their end handlers and hand-offs see the manager whole.
    std::unique_ptr<TRecupererZELUpdaterThread> FRecupererZELUpdaterThread;
    std::unique_ptr<TThreadServeurPipeMAJ> FThreadServeurPipe;
};
