// The update manager's deployment step (message 1226), its result handling, the
// uninstallation step (message 1227), the install and uninstall queues, the toasts and the
// progress, and the fetch of the updater program.
#include "installer/GlobalMiseAJourManager.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalPipes.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "installer/DefJournalMAJ.h"
#include "installer/DeployerMAJ.h"
#include "installer/NotificationsBureau.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "installer/RecupererZELUpdater.h"
#include "installer/ThreadServeurPipeMAJ.h"
#include "platform/os/CommandLine.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/UiServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

// When true, LigneCommandeZELUpdater passes /DSI on to the updater.
bool ModeDSI = false;

namespace {

// Both timers live on the one window of FFenetreTimers, and FenetreTimers tells them apart by
// these numbers. They must differ: setting a timer with a number already in use replaces the
// running one.
enum : rtl::UINT_PTR { TimerFileAttente = 1, TimerDelaiRapport = 2 };

// Relies on the order of TEtatMiseAJour: whatever is declared from emEchecMAJ to emEchecAccesCanal
// counts as a failure, so a state inserted between the two becomes one as well.
bool EstEchec(TEtatMiseAJour etat)
{
    return etat >= TEtatMiseAJour::emEchecMAJ && etat <= TEtatMiseAJour::emEchecAccesCanal;
}

// Folders lose their trailing separators because the path after a placeholder brings its own:
// "<EXE>\bin" with "C:\ZEL\" would otherwise give a doubled one. The size test keeps a lone "/"
// from becoming an empty string.
QString sansSeparateur(QString chemin)
{
    while (chemin.size() > 1 && (chemin.endsWith(u'/') || chemin.endsWith(u'\\')))
        chemin.chop(1);
    return chemin;
}

const QStringList Marqueurs{QStringLiteral("<EXE>"), QStringLiteral("<DLL>"), QStringLiteral("<APPDATA>"),
                            QStringLiteral("<DOCS>")};

QString guidSuite() { return ListeApplications()[IndiceZELSuite].GUIDProduit; }

} // namespace

TGlobalMAJManager::TFenetreTimers::~TFenetreTimers()
{
    // The window is created by the first timer that is armed, so the handle is still null in a
    // manager that never armed one.
    if (Handle)
        rtl::DeallocateHWnd(Handle);
}

// ---------------------------------------------------------------------------------------
// The pipe and the results.

QString TGlobalMAJManager::GetNomServeurPipe()
{
    // The pipe server is created on first use, so asking for its name also starts it. The name is
    // built from the process id, which keeps two running instances on separate pipes.
    if (!FThreadServeurPipe) {
        FThreadServeurPipe = std::make_unique<TThreadServeurPipeMAJ>(NomServeurPipeMAJ(QCoreApplication::applicationPid()));
        // Every message refreshes the display, one that is no result too.
        FThreadServeurPipe->SetUpdateForms([this] {
            if (!FDestroyEnCours)
                ActualiserAffichage();
        });
        // Started last, so the thread cannot receive a message before its refresh callback is in
        // place.
        FThreadServeurPipe->Start();
    }
    return FThreadServeurPipe->NomServeurPipe();
}

// The in-process deployer reports through the same text messages as the external updater, so both
// ways of deploying share the decoding and the end-of-step logic of MessageMAJExterne. The call
// comes back while DeployerMisesAJour is still inside its loops.
void TGlobalMAJManager::TransmettreMessageMetteur(const QString &Message)
{
    MessageMAJExterne(Message);
    ActualiserAffichage();
}

// Tries the text as an installation result, then as an uninstallation result, and drops it if it
// is neither. A result is first written into its product; then the whole product list is read
// again to decide whether the step is over, since one message only speaks for one configuration.
void TGlobalMAJManager::MessageMAJExterne(const QString &Message)
{
    // A hand-off still pending while the manager is being destroyed changes nothing.
    if (FDestroyEnCours)
        return;
    QUuid guid;
    std::int32_t config = -1, version = -1, commun = -1, offline = -1, erreur = 0;
    bool succes = false;
    if (DecoderMessageInstall(Message, guid, config, version, commun, offline, succes, erreur)) {
        AppliquerResultatInstallation(guid, config, succes, erreur, version, commun, offline);
        if (succes)
            ApresInstallationReussie();
        // The versions reported decide whether the step is complete, not the success flags. With
        // delivery 12, configurations at 12 and 11 keep complet false; once both stand at 12 or
        // above it becomes true. Products without a delivery are left out of the count.
        bool complet = true, echec = false, echecInstallation = false, suspendu = false;
        const bool avecOffLine = !DossierInstallOffLine().isEmpty();
        {
            std::lock_guard verrou(Produits().Verrou);
            for (const StructInfoMAJ &p : InfosProduits()) {
                // Tested before the delivery check below, so a suspended product counts even when
                // it holds no TMiseAJour.
                if (p.EtatInfoMAJ == TEtatMiseAJour::emMAJSuspendue)
                    suspendu = true;
                if (!p.MiseAJour)
                    continue;
                bool passent = true;
                // A higher number passes too, unlike in ConfigAMettreAJour, where any difference
                // counts. In an offline installation the offline number must also have been
                // reached.
                for (const StructInfoConfig &c : p.Configurations)
                    if (c.VersionEnCours < p.MiseAJour->NumLivraison() ||
                        (avecOffLine && c.VersionOFFLineEnCours < p.MiseAJour->NumLivraisonOFFLine()))
                        passent = false;
                complet = complet && passent;
                if (passent && EstEchec(p.EtatInfoMAJ)) {
                    echec = true;
                    echecInstallation |= p.MiseAJour->TypeTraitement() == TTypeTraitement::ttInstallation;
                }
            }
        }
        // The report timer is stopped before the state changes, as nothing more is awaited.
        // ApresToutTermine is held back while a product is suspended, because the work then goes
        // on further down.
        if (complet) {
            rtl::KillTimer(FFenetreTimers.Handle, TimerDelaiRapport);
            SetEtatMAJ(TEtatMAJManager::emmTermine);
            if (echec) {
                NotificationUtilisateur(
                    QStringLiteral("Installation(s) terminée(s) en erreur.\r\nCliquez ici pour consulter le journal"),
                    QStringLiteral("FinDeploiementErreur"));
                if (echecInstallation)
                    AfficherErreur(QStringLiteral("Installation(s) terminée(s) en erreur.\r\nContactez votre administrateur"));
            } else {
                NotificationUtilisateur(QStringLiteral("Installation(s) terminée(s)."), QStringLiteral("FinDeploiement"));
                if (!suspendu)
                    ApresToutTermine();
            }
        } else if (EtatMAJ() == TEtatMAJManager::emmDeploiementExterneEnCours) {
            ArmerDelaiRapport();  // the updater is still working: its silence counts from now
        }
        ActualiserAffichage();
        // Done after the finished state has been displayed. FRelancerRecherche is the flag that
        // DeployerMisesAJour tests at its end, so a result delivered during an in-process
        // deployment leads straight to a new search there.
        if (suspendu && EtatMAJ() == TEtatMAJManager::emmTermine) {
            ReprendreSuspendus();
            FRelancerRecherche = true;
        }
        return;
    }
    if (DecoderMessageUninstall(Message, guid, config, succes)) {
        AppliquerResultatDesinstallation(guid, config, succes);
        if (succes)
            ApresInstallationReussie();
        // The uninstallation ends when no product is left in emDesinstallationEnCours. Until then
        // only the display is refreshed, and the state and the toast wait for the last result.
        bool enCours = false, echec = false;
        {
            std::lock_guard verrou(Produits().Verrou);
            for (const StructInfoMAJ &p : InfosProduits()) {
                enCours |= p.EtatInfoMAJ == TEtatMiseAJour::emDesinstallationEnCours;
                echec |= EstEchec(p.EtatInfoMAJ);
            }
        }
        if (!enCours) {
            SetEtatMAJ(TEtatMAJManager::emmTermine);
            if (echec) {
                NotificationUtilisateur(
                    QStringLiteral("Désinstallation(s) terminée(s) en erreur.\r\nCliquez ici pour consulter le journal"),
                    QStringLiteral("FinDesinstallErreur"));
                AfficherErreur(QStringLiteral("Désinstallation(s) terminée(s) en erreur.\r\nContactez votre administrateur"));
            } else {
                NotificationUtilisateur(QStringLiteral("Désinstallation(s) terminée(s)."), QStringLiteral("FinDesinstall"));
            }
        }
        ActualiserAffichage();
    }
}

// Writes one result into its product, under the product lock. An unknown GUID changes nothing. The
// reported versions are stored on failure as well, and before the state is worked out, because the
// alignment test below reads them back.
void TGlobalMAJManager::AppliquerResultatInstallation(const QUuid &GUID, std::int32_t IdentConfig, bool Succes,
                                                      std::int32_t Erreur, std::int32_t Version,
                                                      std::int32_t VersionCommun, std::int32_t VersionOFFLine)
{
    const bool avecOffLine = !DossierInstallOffLine().isEmpty();
    std::lock_guard verrou(Produits().Verrou);
    ArrayStructInfoMAJ &produits = InfosProduits();
    for (std::size_t i = 0; i < produits.size(); ++i) {
        StructInfoMAJ &p = produits[i];
        if (p.GUIDApp != GUID)
            continue;
        for (StructInfoConfig &c : p.Configurations)
            if (c.IdentConfig == IdentConfig) {
                c.InstallAuto = false;
                c.VersionEnCours = Version;
                c.VersionEnCoursCommun = VersionCommun;
                c.VersionOFFLineEnCours = VersionOFFLine;
                break;
            }
        // The queues run parallel to the product array, row i for product i. The size test covers
        // a queue array that has fewer rows than there are products.
        if (i < FListInstall.size()) {
            auto &liste = FListInstall[i];
            if (auto it = std::find(liste.begin(), liste.end(), IdentConfig); it != liste.end())
                liste.erase(it);
        }
        // Compares every configuration of the product with the versions just reported. With two
        // configurations, the first result at version 12 leaves the other at 11, so the product
        // stays in emMAJEnCours; the second result at 12 brings emMAJOk. The common version
        // matters in mode 2 only, and -1 on either side leaves it out.
        bool aligne = true;
        for (const StructInfoConfig &c : p.Configurations) {
            if (c.VersionEnCours != Version || (avecOffLine && c.VersionOFFLineEnCours != VersionOFFLine) ||
                (c.ModeInstallation == 2 && c.VersionEnCoursCommun != -1 && VersionCommun != -1 &&
                 c.VersionEnCoursCommun != VersionCommun))
                aligne = false;
        }
        // After a failure, error code 1 alone gives emEchecVerrou; other codes give emEchecMAJ.
        if (Succes)
            p.EtatInfoMAJ = aligne ? TEtatMiseAJour::emMAJOk : TEtatMiseAJour::emMAJEnCours;
        else
            p.EtatInfoMAJ = Erreur == 1 ? TEtatMiseAJour::emEchecVerrou : TEtatMiseAJour::emEchecMAJ;
        return;
    }
}

// Returns true only when a configuration was really removed. A failed uninstallation changes the
// product's state and keeps the configuration, so it can be tried again. An unknown product or
// configuration number gives false, without a journal line.
bool TGlobalMAJManager::AppliquerResultatDesinstallation(const QUuid &GUID, std::int32_t IdentConfig, bool Succes)
{
    QString code;
    {
        std::lock_guard verrou(Produits().Verrou);
        ArrayStructInfoMAJ &produits = InfosProduits();
        std::size_t i = 0;
        while (i < produits.size() && produits[i].GUIDApp != GUID)
            ++i;
        if (i == produits.size())
            return false;
        StructInfoMAJ &p = produits[i];
        if (!Succes) {
            p.EtatInfoMAJ = TEtatMiseAJour::emEchecMAJ;
            return false;
        }
        p.EtatInfoMAJ = TEtatMiseAJour::emDesinstallationTemine;
        auto it = std::find_if(p.Configurations.begin(), p.Configurations.end(),
                               [&](const StructInfoConfig &c) { return c.IdentConfig == IdentConfig; });
        if (it == p.Configurations.end())
            return false;
        // After this erase the iterator no longer designates the removed configuration, which is
        // why the queue is searched by IdentConfig and not through it.
        p.Configurations.erase(it);
        if (i < FListDesinstall.size()) {
            auto &liste = FListDesinstall[i];
            if (auto f = std::find(liste.begin(), liste.end(), IdentConfig); f != liste.end())
                liste.erase(f);
        }
        code = p.CodeAppCourt;
    }
    // The short code was copied out under the lock so that this notice and the journal entry can
    // run after it has been released.
    ApresChangementConfig(IdentConfig, code, QString());
    EcrireJournal(ojDeploiement, true, code, IdentConfig, QStringLiteral("Désinstallation"));
    return true;
}

// ---------------------------------------------------------------------------------------
// Deployment dispatch.

const TMiseAJour *TGlobalMAJManager::TrouverMAJCommun() const
{
    // The pointer stays owned by the product row and is valid only as long as that row keeps its
    // delivery. It is null when the common files are not listed or have nothing new, and the
    // callers test for that.
    for (const StructInfoMAJ &p : FProduits.Produits)
        if (EstProduitCommun(p.GUIDApp) && p.MiseAJour)
            return p.MiseAJour.get();
    return nullptr;
}

bool TGlobalMAJManager::ConfigAMettreAJour(const StructInfoMAJ &Produit, const StructInfoConfig &Config) const
{
    // A mode-2 configuration also follows the common files, even when its own product has
    // nothing new: that is what a delivery built from nothing is for.
    const TMiseAJour *commun = TrouverMAJCommun();
    // Example: common delivery 40 against a mode-2 configuration at 38 gives true, even if its own
    // product has no delivery at all.
    if (Config.ModeInstallation == 2 && commun && commun->NumLivraison() != Config.VersionEnCoursCommun)
        return true;
    if (!Produit.MiseAJour)
        return false;
    // Any difference counts, so a delivery with a lower number than the installed one is deployed
    // too.
    if (Config.VersionEnCours != Produit.MiseAJour->NumLivraison())
        return true;
    return !DossierInstallOffLine().isEmpty() && Config.VersionOFFLineEnCours != Produit.MiseAJour->NumLivraisonOFFLine();
}

// Gives the caller a delivery of its own for one configuration: a copy of the product's, or one
// built from the configuration's values when the product has none. The shared TMiseAJour must stay
// untouched, because RemplacerMarqueursCibles then writes this configuration's folders into the
// result.
std::unique_ptr<TMiseAJour> TGlobalMAJManager::ConstruireMAJConfig(const StructInfoMAJ &Produit,
                                                                    const StructInfoConfig &Config) const
{
    std::unique_ptr<TMiseAJour> maj;
    const bool deRien = !Produit.MiseAJour;
    if (!deRien) {
        maj = Produit.MiseAJour->Copie();
    } else {
        maj = std::make_unique<TMiseAJour>();
        maj->SetCodeAppCourt(Produit.CodeAppCourt);
        maj->SetNomAppli(Produit.NomApplication);
        // The product itself has nothing new in this branch, so the number already installed is
        // carried along and only common files can be added below.
        maj->SetNumLivraison(Config.VersionEnCours);
        maj->SetFichierIni(Config.NomFichierINI);
        maj->SetFichierIniCommun(Config.NomFichierINICommun);
        maj->SetModeInstall(Config.ModeInstallation);
        maj->SetFichierDat(Config.NomFichierDAT);
        maj->SetNumLivraisonOFFLine(Config.VersionOFFLineEnCours);
    }
    if (Config.ModeInstallation == 2) {
        // The number in place serves as the fallback; it is replaced just below when the common
        // files have a delivery.
        maj->SetNumLivraisonCommun(Config.VersionEnCoursCommun);
        if (const TMiseAJour *commun = TrouverMAJCommun()) {
            maj->SetNumLivraisonCommun(commun->NumLivraison());
            maj->SetNomVersionCommun(commun->NomVersion());
            if (deRien) {
                maj->SetNomVersion(commun->NomVersion());
                maj->SetDateVersion(commun->DateVersion());
            }
            for (int i = 0; i < commun->FichierCount(); ++i) {
                const TFichierMAJ &f = *commun->FichierMAJ(i);
                // Only files newer than the configuration's common version are added. At common
                // version 38, a file of version 38 is skipped, while those of 39 and 40 are
                // copied.
                if (f.IdVersion() <= Config.VersionEnCoursCommun)
                    continue;
                // Each file is rebuilt field by field because Add takes ownership, while the
                // common delivery keeps its own objects for the next configuration. A field added
                // to TFichierMAJ has to be copied here too.
                auto copie = std::make_unique<TFichierMAJ>(f.IdFichier(), f.IdVersion(), f.Nom(), f.Destination(),
                                                           f.EmplacementActuel());
                copie->SetCleControle(f.CleControle());
                copie->SetEtatFichier(f.EtatFichier());
                copie->SetTailleFichier(f.TailleFichier());
                copie->SetTailleMorceaux(f.TailleMorceaux());
                copie->SetFichierTemp(f.FichierTemp());
                copie->SetURL_CDN(f.URL_CDN());
                maj->Add(std::move(copie));
            }
        }
    }
    return maj;
}

// Fits a delivery to one configuration: its INI and DAT names, mode and type of treatment, then
// real folders in place of the placeholders. It works in place, so it must receive the result of
// ConstruireMAJConfig and not the product's own delivery, whose placeholders the next
// configuration still needs.
void TGlobalMAJManager::RemplacerMarqueursCibles(TMiseAJour &MiseAJour, const StructInfoMAJ &Produit,
                                                 const StructInfoConfig &Config) const
{
    MiseAJour.SetFichierIni(Config.NomFichierINI);
    MiseAJour.SetFichierIniCommun(Config.NomFichierINICommun);
    MiseAJour.SetModeInstall(Config.ModeInstallation);
    MiseAJour.SetFichierDat(Config.NomFichierDAT);
    MiseAJour.SetNomAppli(Produit.NomApplication);
    // Version 0 marks a configuration with nothing installed yet. DeployerMisesAJour relies on
    // this type to create the application folder beforehand.
    MiseAJour.SetTypeTraitement(Config.VersionEnCours == 0 ? TTypeTraitement::ttInstallation : TTypeTraitement::ttMAJ);

    const bool commun = EstProduitCommun(Produit.GUIDApp);
    const int mode = Config.ModeInstallation;
    const QString logiciel = sansSeparateur(Config.RepertoireLogiciel);
    const QString application = sansSeparateur(Config.RepertoireApplication);
    const QString systeme = sansSeparateur(RecupererRepertoireSysteme());
    const QString documents = sansSeparateur(AjouterAntiSlash(RecupererRepertoireSpecial(os::CSIDL_COMMON_DOCUMENTS)) +
                                             QStringLiteral("ZEL/") + Produit.CodeApplication);
    // Modes 0 and 2 put everything of an ordinary product in its software folder. Mode 1 spreads
    // it over the system folder, the application folder and the shared documents. In any other
    // mode an ordinary product resolves <EXE> alone, so a file under another placeholder ends with
    // an empty destination.
    QList<std::pair<QString, QString>> table{{QStringLiteral("<EXE>"), logiciel}};
    if (commun) {
        table << std::pair{QStringLiteral("<DLL>"), logiciel} << std::pair{QStringLiteral("<APPDATA>"), application};
        if (mode == 0 || mode == 2)
            table << std::pair{QStringLiteral("<DOCS>"), logiciel};
        else if (mode == 1)
            table << std::pair{QStringLiteral("<DOCS>"), documents};
    } else if (mode == 0 || mode == 2) {
        table << std::pair{QStringLiteral("<DLL>"), logiciel} << std::pair{QStringLiteral("<APPDATA>"), logiciel}
              << std::pair{QStringLiteral("<DOCS>"), logiciel};
    } else if (mode == 1) {
        table << std::pair{QStringLiteral("<DLL>"), systeme} << std::pair{QStringLiteral("<APPDATA>"), application}
              << std::pair{QStringLiteral("<DOCS>"), documents};
    }
    auto remplacer = [&](const QString &chemin) {
        // A destination must begin with a placeholder that this configuration resolves: a
        // server path elsewhere is emptied, which the deployer refuses.
        const QString debut = chemin.trimmed();
        const bool racine = std::any_of(table.begin(), table.end(), [&](const auto &m) {
            return debut.startsWith(m.first, Qt::CaseInsensitive);
        });
        if (!racine)
            return QString();
        QString r = chemin;
        // With "C:\ZEL\Paie" as the software folder, "<exe>\bin" becomes "C:\ZEL\Paie\bin": case
        // is ignored, and the separator comes from the delivered path.
        for (const auto &[marqueur, dossier] : table)
            r.replace(marqueur, dossier, Qt::CaseInsensitive);
        return r;
    };
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        // Resolved first, since the fallback for the current location reads this destination back.
        f.SetDestination(remplacer(f.Destination()));
        // A current location without a placeholder (the bare name a new file gets) is no
        // other place: the file stays where its destination is.
        const QString actuel = remplacer(f.EmplacementActuel());
        f.SetEmplacementActuel(actuel.isEmpty() ? f.Destination() : actuel);
    }
}

// Climbs to the nearest folder that exists and tests that one: for "D:\A\B\C" with only "D:\A"
// present, the answer is that of "D:\A". An empty path gives false, and a test that throws counts
// as not writable.
bool TGlobalMAJManager::PeutEcrireDossier(const QString &Chemin)
{
    if (Chemin.trimmed().isEmpty())
        return false;
    const QString dossier = sansSeparateur(Chemin);
    const QFileInfo info(dossier);
    if (info.isDir()) {
        try {
            return VerifierDroitEcriture(dossier);
        } catch (const std::exception &) {
            return false;
        }
    }
    const QString parent = QFileInfo(dossier).absolutePath();
    // At a root the parent is the path itself; without this stop, a drive that does not exist
    // would recurse without end.
    if (parent.isEmpty() || parent == info.absoluteFilePath())
        return false;
    return PeutEcrireDossier(parent);
}

// An existing file is tested itself, since it may be protected within a writable folder. For a
// file still to be created, its folder answers instead. An empty path gives false.
bool TGlobalMAJManager::PeutEcrireFichier(const QString &Chemin)
{
    if (QFileInfo(Chemin).isFile()) {
        try {
            return VerifierDroitEcriture(Chemin);
        } catch (const std::exception &) {
            return false;
        }
    }
    return !Chemin.isEmpty() && PeutEcrireDossier(QFileInfo(Chemin).absolutePath());
}

// Decides whether a configuration needs the administrator's updater and records it in Config.
// Outside emMAJPrete it returns at once and the flag keeps its earlier value. The delivery must
// already have its placeholders resolved, as the file checks look at real paths on disk.
void TGlobalMAJManager::VerifierDroitsAdmin(const TMiseAJour &MiseAJour, const StructInfoMAJ &Produit,
                                            StructInfoConfig &Config) const
{
    if (Produit.EtatInfoMAJ != TEtatMiseAJour::emMAJPrete)
        return;
    // An empty path counts as not writable and so asks for the administrator; only the common INI
    // is excused when its name is empty.
    bool admin = !PeutEcrireFichier(Config.NomFichierINI) ||
                 (Config.ModeInstallation == 2 && !Config.NomFichierINICommun.isEmpty() &&
                  !PeutEcrireFichier(Config.NomFichierINICommun)) ||
                 !PeutEcrireDossier(Config.RepertoireLogiciel) || !PeutEcrireDossier(Config.RepertoireApplication) ||
                 !PeutEcrireDossier(Config.RepertoireApplicationCommun);
    // A file in a missing folder is missing too: a first installation looks at each of its
    // folders once instead of at each file.
    QHash<QString, bool> dossiersPresents;
    // Stops at the first target that refuses writing, since one is enough to decide.
    for (int i = 0; !admin && i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        const QString destination = CheminLivraison(f.Destination());
        const QString chemin = f.EstRepertoire() ? destination : AjouterAntiSlash(destination) + CheminLivraison(f.Nom());
        if (!f.EstRepertoire()) {
            const QString dossier = QFileInfo(chemin).absolutePath();
            auto present = dossiersPresents.constFind(dossier);
            if (present == dossiersPresents.cend())
                present = dossiersPresents.insert(dossier, QFileInfo(dossier).isDir());
            if (!*present)
                continue;
        }
        if (!QFileInfo::exists(chemin))
            continue;
        try {
            admin = !VerifierDroitEcriture(chemin);
        } catch (const std::exception &) {
            admin = true;
        }
    }
    Config.NecessiteDroitAdmin = admin;
    // The first configuration that needs an administrator supplies the folder that
    // LancerZELUpdater names in the journal; later ones do not replace it.
    if (admin && FDossierNonInscriptible.isEmpty())
        FDossierNonInscriptible = Config.RepertoireLogiciel;
}

// Tells whether the delivery replaces the executable that is running now. The comparison needs
// resolved destinations: a path still holding a placeholder would match nothing.
bool TGlobalMAJManager::MAJProgrammeCourant(const TMiseAJour &MiseAJour) const
{
    const QString programme = QCoreApplication::applicationFilePath();
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        if (ConstruireChemin(CheminLivraison(f.Destination()), CheminLivraison(f.Nom())).compare(programme, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// DeployerMisesAJour handles a common delivery like an update of the running program: either one
// sets autoMAJ.
bool TGlobalMAJManager::EstMAJCommun(const TMiseAJour &MiseAJour) { return MiseAJour.CodeAppCourt() == QLatin1String("CZEL"); }

// Adds one configuration to the updater's task: the delivery goes into a JSON file of its own, and
// the INI section holds its path. The INI itself stays in memory until DeployerMisesAJour calls
// UpdateFile.
void TGlobalMAJManager::EcrireTacheMAJ(rtl::TMemIniFile &Tache, const StructInfoMAJ &Produit, const TMiseAJour &MiseAJour,
                                       std::int32_t IdentConfig, int &Compteur)
{
    // Sections count from 0 and NbMAJ holds their number: after two calls there are MAJ0 and MAJ1,
    // with NbMAJ at 2.
    const QString section = QStringLiteral("MAJ%1").arg(Compteur);
    ++Compteur;
    Tache.WriteInteger(QStringLiteral("Description"), QStringLiteral("NbMAJ"), Compteur);
    QDir().mkpath(DossierTelechargement());
    const QString fichier = ConstruireNomFichier(
        DossierTelechargement(),
        MiseAJour.CodeAppCourt() + u'.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")),
        QStringLiteral("json"));
    // Two entries written within one millisecond still get two files.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EnregistrerMiseAJour(MiseAJour, fichier);
    Tache.WriteString(section, QStringLiteral("GUID"), GUIDVersTexte(Produit.GUIDApp));
    Tache.WriteString(section, QStringLiteral("FichierMAJ"), fichier);
    Tache.WriteString(section, QStringLiteral("Source"), DossierTelechargement());
    Tache.WriteInteger(section, QStringLiteral("IdentConfig"), IdentConfig);
    Tache.WriteString(section, QStringLiteral("NomAppli"), MiseAJour.NomAppli());
    Tache.WriteString(section, QStringLiteral("CodeAppli"), MiseAJour.CodeAppCourt());
}

// Deploys in two passes. The first changes no file of a product: it looks for one configuration
// that needs the external updater and stops there. The second then writes the configurations into
// the updater's task if one was found, or installs them in this process. Deciding beforehand keeps
// the early products from being installed here when a later one calls for the updater.
void TGlobalMAJManager::DeployerMisesAJour()
{
    QString message;
    if (!VerifierAvantDeploiement(message)) {
        AfficherAvertissement(message);
        return;
    }
    // A refused password puts the manager back to emmPretADeployer, so the installation can be
    // started again later. The permission to skip the password serves once: this branch, the
    // exception path and the normal end all reset it.
    if (InfosMAJ().MDPPourInstaller && !IgnorerMDPTemporairement() && !DemanderMotDePasse()) {
        SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
        SetIgnorerMDPTemporairement(false);
        NotificationUtilisateur(QStringLiteral("Il y a des mises à jours à installer.\r\nCliquez ici pour démarrer l'installation"),
                                QStringLiteral("FinTelecharge"));
        return;
    }
    SetEtatMAJ(TEtatMAJManager::emmDeploiementEnCours);
    DesactiverFenetres();
    std::unique_ptr<rtl::TMemIniFile> tache;
    int compteur = 0;
    bool admin = false, autoMAJ = false;
    try {
        ArrayStructInfoMAJ &produits = InfosProduits();
        // A product in emMAJPrete counts even without a delivery of its own, which is the case of
        // a mode-2 product that only follows the common files.
        auto concerne = [](const StructInfoMAJ &p) { return p.EtatInfoMAJ == TEtatMiseAJour::emMAJPrete || p.MiseAJour; };
        bool externe = false;
        for (std::size_t i = 0; i < produits.size() && !externe; ++i) {
            StructInfoMAJ &p = produits[i];
            if (!concerne(p))
                continue;
            for (std::size_t j = 0; j < p.Configurations.size() && !externe; ++j) {
                StructInfoConfig &c = p.Configurations[j];
                if (!ConfigAMettreAJour(p, c))
                    continue;
                // This delivery is thrown away after the test; it is built because the rights
                // check needs the resolved paths of its files.
                auto maj = ConstruireMAJConfig(p, c);
                RemplacerMarqueursCibles(*maj, p, c);
                VerifierDroitsAdmin(*maj, p, c);
                externe = p.ForcerMAJExterne || c.NecessiteDroitAdmin;
            }
        }
        for (std::size_t i = 0; i < produits.size(); ++i) {
            if (!concerne(produits[i]))
                continue;
            int comptes = 0;
            // The in-process deployer's results come back inline and change states and
            // versions, never the product or configuration arrays.
            for (std::size_t j = 0; j < produits[i].Configurations.size(); ++j) {
                StructInfoMAJ &p = produits[i];
                StructInfoConfig &c = p.Configurations[j];
                if (!ConfigAMettreAJour(p, c))
                    continue;
                ++comptes;
                auto maj = ConstruireMAJConfig(p, c);
                RemplacerMarqueursCibles(*maj, p, c);
                // Comes before the rights check on purpose: PeutEcrireDossier would otherwise
                // climb to an existing parent and judge that folder instead of this one.
                if (maj->TypeTraitement() == TTypeTraitement::ttInstallation && !c.RepertoireApplication.isEmpty()) {
                    QDir().mkpath(c.RepertoireApplication);
                    DonnerAccesToutLeMonde(c.RepertoireApplication);
                }
                VerifierDroitsAdmin(*maj, p, c);
                if (p.ForcerMAJExterne || externe || c.NecessiteDroitAdmin) {
                    // One task file serves all configurations and is created with the first of
                    // them, so tache is set exactly when compteur is above 0. The uses of tache
                    // after the loops depend on that.
                    if (!tache)
                        tache = std::make_unique<rtl::TMemIniFile>(ConstruireNomFichier(
                            DossierTelechargement(),
                            QStringLiteral("MiseAJour-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                            QStringLiteral("ini")));
                    EcrireTacheMAJ(*tache, p, *maj, c.IdentConfig, compteur);
                    // Both flags add up over the whole task: one configuration needing an
                    // administrator raises the single updater run, and one touching this program
                    // or the common files makes it a self-update.
                    admin = admin || c.NecessiteDroitAdmin;
                    autoMAJ = autoMAJ || MAJProgrammeCourant(*maj) || EstMAJCommun(*maj);
                } else {
                    // The outcome arrives through the messages, handled before EffectuerMiseAJour
                    // returns, so erreur is not read afterwards.
                    TMetteurAJour metteur(p.NomApplication, p.GUIDApp, c.IdentConfig, QString());
                    metteur.SetEnvoiMessagePipe([this](const QString &m) { TransmettreMessageMetteur(m); });
                    // Holds the folders that RemplacerMarqueursCibles can resolve to, plus the
                    // common application folder. A new placeholder target has to be added here as
                    // well.
                    metteur.SetRacinesAutorisees({c.RepertoireLogiciel, c.RepertoireApplication, c.RepertoireApplicationCommun,
                                                  RecupererRepertoireSysteme(),
                                                  RecupererRepertoireSpecial(os::CSIDL_COMMON_DOCUMENTS)});
                    TErreurDeploiement erreur = TErreurDeploiement::edDeploiementOk;
                    metteur.EffectuerMiseAJour(maj.get(), DossierTelechargement(), false, erreur);
                }
            }
            // A concerned product with no configuration left to update goes to emPasDeMAJ, or it
            // would keep showing an update as ready.
            if (comptes == 0) {
                std::lock_guard verrou(Produits().Verrou);
                produits[i].EtatInfoMAJ = TEtatMiseAJour::emPasDeMAJ;
            }
        }
        // Written once, after the last entry: the updater started below reads this file, so it
        // must be complete by then.
        if (compteur > 0)
            tache->UpdateFile();
    } catch (const std::exception &e) {
        // The windows come back before HandleException, which may show the error to the user, and
        // the state is already final when the display is refreshed.
        ReactiverFenetres();
        SetIgnorerMDPTemporairement(false);
        // A silent run would otherwise wait for ever in the deployment state.
        SetEtatMAJ(TEtatMAJManager::emmTermineEnEchec);
        EcrireJournal(ojDeploiement, false, QStringLiteral("ZELS"), -1,
                      QStringLiteral("Erreur lors du déploiement. %1").arg(QString::fromUtf8(e.what())));
        ActualiserAffichage();
        rtl::Application().HandleException(e);
        return;
    }
    ReactiverFenetres();
    SetIgnorerMDPTemporairement(false);
    // Without a task everything was done in this process. With one, the user is asked only if the
    // program itself would be closed and restarted outside a planned hour. Any answer but yes
    // returns to emmPretADeployer without starting the updater.
    if (compteur == 0) {
        SetEtatMAJ(TEtatMAJManager::emmTermine);
    } else if (autoMAJ && RedemarrerZELSuite() && !InfosMAJ().Automatisation_HeurePlanifie &&
               PoserQuestion(QStringLiteral("Voulez-vous fermer et installer les mises à jour de ZEL Suite ?")) != rtl::IDYES) {
        SetEtatMAJ(TEtatMAJManager::emmPretADeployer);
    } else {
        SetEtatMAJ(TEtatMAJManager::emmDeploiementExterneEnCours);
        LancerZELUpdater(tache->FileName(), admin, autoMAJ);
    }
    // Set when a product was queued or resumed in the meantime. The manager goes back to waiting
    // first, and the new search starts from that state.
    if (FRelancerRecherche) {
        SetEtatMAJ(TEtatMAJManager::emmEnAttente);
        StartRechercheMAJ();
    }
    ActualiserAffichage();
}

// Builds the updater's arguments. For a self-update it names this program instead of a pipe, since
// the program closes and could not listen. Otherwise it gives the pipe's name, and asking for that
// name starts the pipe server if it is not running yet.
QString TGlobalMAJManager::LigneCommandeZELUpdater(const QString &FichierTache, bool AutoMAJ)
{
    // Quoted by the splitter's own rules: a value holding '"' or '\\"' cannot end its
    // argument early and add switches of its own.
    auto valeur = [](const QString &v) { return os::QuoteCommandLineValue(v) + u' '; };
    QString ligne = QStringLiteral("/Fichier=") + valeur(FichierTache);
    if (AutoMAJ) {
        ligne += QStringLiteral("/ZELSuite=") + valeur(QCoreApplication::applicationFilePath());
        if (RedemarrerZELSuite())
            ligne += QStringLiteral("/RedemarrerZELSuite ");
    } else {
        // The full name: the elevated updater reaches this user's pipe by it.
        ligne += QStringLiteral("/NomCanalComm=") + valeur(NomCompletPipe(GetNomServeurPipe()));
    }
    ligne += QStringLiteral("/Journal=") + valeur(RepertoireJournaux());
    if (ModeDSI)
        ligne += QStringLiteral("/DSI ");
    QString paramCommun;
    // Handed on as received on this program's own command line, so the updater works with the same
    // common parameter.
    if (rtl::Application().FindCmdLineSwitch(QStringLiteral("ParamCommun="), paramCommun))
        ligne += QStringLiteral("/ParamCommun=") + valeur(paramCommun);
    return ligne;
}

// The caller has already set emmDeploiementExterneEnCours, so each early return here must first
// set emmTermineEnEchec; the state would otherwise promise a report that no updater is going to
// send.
void TGlobalMAJManager::LancerZELUpdater(const QString &FichierTache, bool Admin, bool AutoMAJ)
{
    const QString ligne = LigneCommandeZELUpdater(FichierTache, AutoMAJ);
    // Whoever reads the journal learns why the administrator's updater is needed.
    if (Admin && !FDossierNonInscriptible.isEmpty())
        EcrireJournal(ojZELUpdater, false, QStringLiteral("ZELS"), -1,
                      QStringLiteral("Le dossier %1 n'est pas accessible en écriture : l'installation passe par ZELUpdater, "
                                     "en administrateur.")
                          .arg(FDossierNonInscriptible));
    bool pret = false;
    try {
        pret = LancerRecuperationZELUpdater();
    } catch (const std::exception &e) {
        SetEtatMAJ(TEtatMAJManager::emmTermineEnEchec);
        rtl::Application().HandleException(e);
        return;
    }
    if (!pret) {
        // Nothing will report: the step ends failed instead of waiting for ever.
        SetEtatMAJ(TEtatMAJManager::emmTermineEnEchec);
        return;
    }
    {
        // The lock is shared with the fetching thread, so the program is not rewritten while it is
        // being copied. It exists at this point because both ways of fetching the updater create
        // it.
        std::lock_guard verrou(*FLockZELUpdater);
        // The program may run elevated: what starts is a copy read once into a fresh
        // folder, whose MD5 is the one the server gave, not the download folder's file.
        const QString programme = PreparerLancementZELUpdater(FCheminZELUpdater, FMD5ZELUpdater);
        if (programme.isEmpty()) {
            EcrireJournal(ojZELUpdater, false, QStringLiteral("ZELS"), -1,
                          QStringLiteral("Erreur lors de la récupération de ZELUpdater. %1")
                              .arg(QStringLiteral("Empreinte MD5 inattendue de %1").arg(FCheminZELUpdater)));
            // Makes the next attempt fetch the updater again instead of meeting the same unusable
            // file.
            FZELUpdaterPret = false;
            SetEtatMAJ(TEtatMAJManager::emmTermineEnEchec);
            return;
        }
        LancerShell(programme, ligne, Admin);
    }
    // A self-update needs this program out of the way. In the other case it stays open, and the
    // timer limits how long it waits for the updater's first message.
    if (AutoMAJ)
        FermerFichePrincipale();
    else
        ArmerDelaiRapport();
}

void TGlobalMAJManager::FermerFichePrincipale()
{
    // The forms layer owns the main form; without one (silent runs, tests) nothing closes.
    if (rtl::Application().MainForm())
        rtl::Application().Terminate();
}

// ---------------------------------------------------------------------------------------
// The updater program's copy.

bool TGlobalMAJManager::ZELUpdaterPret() const { return !FRecupereZELUpdaterEnCours && FZELUpdaterPret; }

// Starts at most one fetch at a time. With an offline folder the copy is made at once, before
// returning, and its exceptions reach the caller. Online, a thread does the work and the result
// arrives later in FinRecuperationZELUpdater; a failure to start is only journaled.
void TGlobalMAJManager::DemarrerRecuperationZELUpdater()
{
    if (FRecupereZELUpdaterEnCours)
        return;
    if (!FLockZELUpdater)
        FLockZELUpdater = std::make_shared<rtl::TCriticalSection>();
    if (!DossierInstallOffLine().isEmpty()) {
        CopierZELUpdaterOffLine();
        return;
    }
    try {
        // Frees the previous thread object before the new one is built; the assignment alone would
        // do it in the opposite order.
        FRecupererZELUpdaterThread.reset();
        FRecupererZELUpdaterThread = std::make_unique<TRecupererZELUpdaterThread>(
            Produits(), DossierTelechargement(), FLockZELUpdater, InfosMAJ().CanalDistribution);
        FRecupererZELUpdaterThread->OnTerminate = [this](rtl::TThread *) {
            if (!FDestroyEnCours)
                FinRecuperationZELUpdater();
        };
        FRecupererZELUpdaterThread->UpdateForm = [this] {
            if (!FDestroyEnCours)
                ActualiserAffichage();
        };
        // Raised before Start because the end handler lowers it: raised afterwards, it could stay
        // set for a fetch that is already over.
        FRecupereZELUpdaterEnCours = true;
        FRecupererZELUpdaterThread->Start();
    } catch (const std::exception &e) {
        FRecupereZELUpdaterEnCours = false;
        EcrireJournal(ojZELUpdater, false, QStringLiteral("ZELS"), -1,
                      QStringLiteral("Erreur lors de la récupération de ZELUpdater. %1").arg(QString::fromUtf8(e.what())));
    }
}

// Takes the results over from the thread object, then lowers the flag. The order matters:
// AttendreZELUpdater leaves its loop on that flag, and its caller then reads the path and the
// ready mark. The thread is not freed here, since this runs from its own end handler.
void TGlobalMAJManager::FinRecuperationZELUpdater()
{
    FZELUpdaterPret = FRecupererZELUpdaterThread->FichierOK();
    FCheminZELUpdater = FRecupererZELUpdaterThread->CheminZELUpdater();
    FMD5ZELUpdater = FRecupererZELUpdaterThread->MD5ZELUpdater();
    if (!FZELUpdaterPret)
        EcrireJournal(ojZELUpdater, false, QStringLiteral("ZELS"), -1,
                      QStringLiteral("Erreur lors de la récupération de ZELUpdater. %1").arg(FRecupererZELUpdaterThread->RaisonEchec()));
    FRecupereZELUpdaterEnCours = false;
    ActualiserAffichage();
}

// Offline counterpart of the download: takes ZELUpdater.exe from the installation sources and
// throws when it is not there. A file already in place with the same MD5 is reused. The fetch flag
// is never raised, so AttendreZELUpdater has nothing to wait for.
void TGlobalMAJManager::CopierZELUpdaterOffLine()
{
    FZELUpdaterPret = false;
    const QString source = ConstruireNomFichier(DossierInstallOffLine(), QStringLiteral("ZELUpdater"), QStringLiteral("exe"));
    if (!QFileInfo(source).isFile())
        throw rtl::Exception(QStringLiteral("Les sources d'installations OFFLine ne contiennent pas ZELUpdater.exe"));
    if (!FLockZELUpdater)
        FLockZELUpdater = std::make_shared<rtl::TCriticalSection>();
    FCheminZELUpdater = NomLibreZELUpdater(DossierTelechargement());
    const QString md5Source = CalculerMD5Fichier(source);
    if (QFileInfo(FCheminZELUpdater).isFile())
        FZELUpdaterPret = CalculerMD5Fichier(FCheminZELUpdater) == md5Source;
    if (!FZELUpdaterPret) {
        std::lock_guard verrou(*FLockZELUpdater);
        QDir().mkpath(QFileInfo(FCheminZELUpdater).absolutePath());
        FZELUpdaterPret = CopierFichier(source, FCheminZELUpdater);
    }
    // The MD5 kept is that of the source, not of the copy, so PreparerLancementZELUpdater compares
    // the copied file with what it should contain. A failed copy leaves it empty.
    FMD5ZELUpdater = FZELUpdaterPret ? md5Source : QString();
}

// Waits for the fetch while messages keep running: 60 rounds of 20 steps of 50 ms, so about one
// minute plus the time spent on messages. Running out of time raises nothing; the caller finds out
// by testing ZELUpdaterPret.
void TGlobalMAJManager::AttendreZELUpdater()
{
    if (!FRecupereZELUpdaterEnCours)
        DemarrerRecuperationZELUpdater();
    // The windows stay disabled while messages run here: a cancel clicked meanwhile would
    // free this manager in the middle of its own method.
    DesactiverFenetres(true);
    // The destructor enables the windows again however the method is left, including by an
    // exception thrown while messages are processed.
    struct TReactivation {
        ~TReactivation() { ReactiverFenetres(true); }
    } reactivation;
    for (int i = 0; i < 60 && FRecupereZELUpdaterEnCours; ++i) {
        // Short steps of one second in all: the fetch's end handler runs in the meantime.
        for (int k = 0; k < 20 && FRecupereZELUpdaterEnCours; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rtl::Application().ProcessMessages();
        }
    }
}

// Returns true only with the updater on disk, waiting for a fetch if necessary. The file is tested
// besides the flag because it may have been deleted since it was fetched. After the wait,
// ZELUpdaterPret also rejects a fetch that is still running.
bool TGlobalMAJManager::LancerRecuperationZELUpdater()
{
    if (!FZELUpdaterPret || !QFileInfo(FCheminZELUpdater).isFile())
        AttendreZELUpdater();
    if (ZELUpdaterPret() && QFileInfo(FCheminZELUpdater).isFile())
        return true;
    AfficherErreurDetail(QStringLiteral("Erreur lors de la récupération de ZELUpdater.exe"),
                         QStringLiteral("Impossible de récupérer ZELUpdater."));
    return false;
}

// ---------------------------------------------------------------------------------------
// Uninstallation.

void TGlobalMAJManager::LancerDesinstallation()
{
    // One program handles the whole batch: the uninstall.exe of the first marked configuration.
    // Each marked configuration adds an entry with its own uninstall.dat, GUID and number, ended
    // by "|". If that program does not exist, the entries are journaled as failed and nothing is
    // started.
    QString programme, liste;
    bool existe = false;
    const QUuid suite = QUuid::fromString(guidSuite());
    {
        std::lock_guard verrou(Produits().Verrou);
        for (const StructInfoMAJ &p : InfosProduits()) {
            // The common files and the suite are passed over here even when they are marked for
            // uninstallation.
            if (p.EtatInfoMAJ != TEtatMiseAJour::emDesinstallationEnCours || EstProduitCommun(p.GUIDApp) || p.GUIDApp == suite)
                continue;
            for (const StructInfoConfig &c : p.Configurations) {
                if (!c.ADesinstaller)
                    continue;
                const QString sienne = ConstruireNomFichier(c.RepertoireApplication, QStringLiteral("uninstall"), QStringLiteral("exe"));
                if (programme.isEmpty()) {
                    programme = sienne;
                    existe = QFileInfo(programme).isFile();
                }
                liste += QStringLiteral("(Fichier=\"%1\";GUID=%2;IdentConfig=%3;)|")
                             .arg(ConstruireNomFichier(c.RepertoireApplication, QStringLiteral("uninstall"), QStringLiteral("dat")),
                                  GUIDVersTexte(p.GUIDApp))
                             .arg(c.IdentConfig);
                if (!existe)
                    EcrireJournal(ojDeploiement, false, p.CodeAppCourt, c.IdentConfig,
                                  QStringLiteral("Échec de la désinstallation: %1 non trouvé").arg(sienne));
            }
        }
    }
    if (existe)
        LancerShell(programme,
                    QStringLiteral("/SILENT /NomCanalComm=") + NomCompletPipe(GetNomServeurPipe()) + QStringLiteral(" /Configs=") + liste,
                    false);
    ActualiserAffichage();
}

// ---------------------------------------------------------------------------------------
// Queues and their timer.

bool TGlobalMAJManager::PresentFile(const QString &Code, std::int32_t Numero, const TTableauBufferInstall &File) const
{
    // The row is found through the product's position, as queues and products share their index.
    // The first product with the code settles the answer; an unknown code, or a product without a
    // row, counts as not queued.
    const ArrayStructInfoMAJ &produits = FProduits.Produits;
    for (std::size_t i = 0; i < produits.size() && i < File.size(); ++i)
        if (produits[i].CodeApplication == Code)
            return std::find(File[i].begin(), File[i].end(), Numero) != File[i].end();
    return false;
}

// Adds the number without looking for an earlier entry, so queuing twice leaves two, and
// RetirerConfig takes out one per call. An unknown code, or a queue without a row for the product,
// changes nothing.
void TGlobalMAJManager::EnfilerConfig(const QString &Code, std::int32_t Numero, TTableauBufferInstall &File)
{
    const ArrayStructInfoMAJ &produits = FProduits.Produits;
    for (std::size_t i = 0; i < produits.size() && i < File.size(); ++i)
        if (produits[i].CodeApplication == Code) {
            File[i].push_back(Numero);
            return;
        }
}

void TGlobalMAJManager::RetirerConfig(const QString &Code, std::int32_t Numero, TTableauBufferInstall &File)
{
    const ArrayStructInfoMAJ &produits = FProduits.Produits;
    for (std::size_t i = 0; i < produits.size() && i < File.size(); ++i)
        if (produits[i].CodeApplication == Code) {
            if (auto it = std::find(File[i].begin(), File[i].end(), Numero); it != File[i].end())
                File[i].erase(it);
            return;
        }
}

bool TGlobalMAJManager::PresentFileInstall(const QString &ACodeApp, std::int32_t AIdentConfig) const
{
    return PresentFile(ACodeApp, AIdentConfig, FListInstall);
}
bool TGlobalMAJManager::PresentFileDesinstall(const QString &ACodeApp, std::int32_t AIdentConfig) const
{
    return PresentFile(ACodeApp, AIdentConfig, FListDesinstall);
}
void TGlobalMAJManager::RetirerFileInstall(const QString &ACodeApp, std::int32_t AIdentConfig)
{
    RetirerConfig(ACodeApp, AIdentConfig, FListInstall);
}
void TGlobalMAJManager::RetirerFileDesinstall(const QString &ACodeApp, std::int32_t AIdentConfig)
{
    RetirerConfig(ACodeApp, AIdentConfig, FListDesinstall);
}

// Gives the common files a configuration in this folder unless they already have one there,
// compared without case. When ControlerCommunExiste is set, a configuration whose folder has
// disappeared does not count, and a new one is added. It takes the product lock itself.
void TGlobalMAJManager::AssurerConfigCommun(const QString &DossierCommun)
{
    std::lock_guard verrou(FProduits.Verrou);
    for (StructInfoMAJ &p : FProduits.Produits) {
        if (!EstProduitCommun(p.GUIDApp))
            continue;
        for (const StructInfoConfig &c : p.Configurations)
            if (c.RepertoireApplication.compare(DossierCommun, Qt::CaseInsensitive) == 0 &&
                (!InfosMAJ().ControlerCommunExiste || QFileInfo(DossierCommun).isDir()))
                return;
        p.EtatInfoMAJ = TEtatMiseAJour::emRecuperationAFaire;
        StructInfoConfig c;
        c.ModeInstallation = 0;
        c.RepertoireLogiciel = c.RepertoireApplication = c.RepertoireApplicationCommun = DossierCommun;
        c.NomFichierINI = ConstruireNomFichier(DossierCommun, p.CodeApplication, QStringLiteral("ini"));
        c.DateDernier = rtl::Now();
        // Version 0 makes RemplacerMarqueursCibles treat the new configuration as a first
        // installation.
        c.VersionEnCours = 0;
        c.VersionOFFLineEnCours = 0;
        p.Configurations.push_back(c);
        return;
    }
}

// Adds a configuration for the product and makes sure the common files beside it have one. Gives
// false for an unknown code or a refused question. The question comes before the lock, so that the
// lock is not held while the user thinks.
bool TGlobalMAJManager::AjouterConfigInstallation(const QString &Code, const QString &Dossier, std::int32_t Numero,
                                                   bool AvecQuestion)
{
    ArrayStructInfoMAJ &produits = FProduits.Produits;
    for (std::size_t i = 0; i < produits.size(); ++i) {
        if (produits[i].CodeApplication != Code)
            continue;
        if (AvecQuestion &&
            PoserQuestion(QStringLiteral("Voulez-vous installer %1 ?").arg(produits[i].NomApplication)) != rtl::IDYES)
            return false;
        SetEtatMAJ(TEtatMAJManager::emmEnAttente);
        StructInfoConfig c;
        QString code;
        {
            std::lock_guard verrou(FProduits.Verrou);
            StructInfoMAJ &p = produits[i];
            p.EtatInfoMAJ = TEtatMiseAJour::emRecuperationAFaire;
            p.CanalDistribution = InfosMAJ().CanalDistribution;
            c.InstallAuto = true;
            c.IdentConfig = Numero;
            // Example: folder "C:\ZEL" and application code "Paie" give "C:\ZEL\Paie\", used both
            // as software and as application folder.
            c.RepertoireLogiciel = c.RepertoireApplication = AjouterAntiSlash(AjouterAntiSlash(Dossier) + p.CodeApplication);
            c.RepertoireApplicationCommun = RecupererRepertoireCommun(c.RepertoireLogiciel);
            c.NomFichierINI = ConstruireNomFichier(c.RepertoireApplication, p.CodeApplication, QStringLiteral("ini"));
            c.ModeInstallation = 0;
            c.NomFichierDAT = ConstruireNomFichier(c.RepertoireApplication, QStringLiteral("uninstall"), QStringLiteral("dat"));
            p.Configurations.push_back(c);
            code = p.CodeAppCourt;
        }
        // Called after the block above has released the lock, which AssurerConfigCommun takes
        // again; c is a local copy and remains usable here.
        AssurerConfigCommun(c.RepertoireApplicationCommun);
        ApresChangementConfig(Numero, code, c.RepertoireLogiciel);
        return true;
    }
    return false;
}

// Marks the configuration and puts its product in emDesinstallationEnCours, the state
// LancerDesinstallation looks for. The result tells the caller whether to queue it: false for an
// unknown code or number, or a refused question.
bool TGlobalMAJManager::MarquerConfigDesinstallation(const QString &Code, std::int32_t Numero, bool AvecQuestion)
{
    for (StructInfoMAJ &p : FProduits.Produits) {
        if (p.CodeApplication != Code)
            continue;
        if (AvecQuestion && PoserQuestion(QStringLiteral("Voulez-vous désinstaller %1 ?").arg(p.NomApplication)) != rtl::IDYES)
            return false;
        std::lock_guard verrou(FProduits.Verrou);
        bool marque = false;
        for (StructInfoConfig &c : p.Configurations)
            if (c.IdentConfig == Numero)
                c.ADesinstaller = marque = true;
        // A product without that configuration keeps its state: nothing was queued for it.
        if (marque)
            p.EtatInfoMAJ = TEtatMiseAJour::emDesinstallationEnCours;
        return marque;
    }
    return false;
}

// An installation asked for while the same configuration waits to be uninstalled simply cancels
// that request: it leaves the uninstall queue, its mark is cleared, and no second configuration is
// created. Otherwise a new configuration is added and queued. The result is false only when
// nothing was changed in either way.
bool TGlobalMAJManager::AjouterFileInstallation(const QString &ACodeApp, std::int32_t AIdentConfig,
                                                const QString &ARepertoireInstallation, bool AvecQuestion,
                                                bool ALancerRecherche)
{
    bool resultat = false;
    if (PresentFileDesinstall(ACodeApp, AIdentConfig)) {
        RetirerFileDesinstall(ACodeApp, AIdentConfig);
        std::lock_guard verrou(FProduits.Verrou);
        for (StructInfoMAJ &p : FProduits.Produits) {
            auto it = std::find_if(p.Configurations.begin(), p.Configurations.end(),
                                   [&](const StructInfoConfig &c) { return c.IdentConfig == AIdentConfig; });
            if (it != p.Configurations.end()) {
                it->ADesinstaller = false;
                break;
            }
        }
        resultat = true;
    } else if (AjouterConfigInstallation(ACodeApp, ARepertoireInstallation, AIdentConfig, AvecQuestion)) {
        EnfilerConfig(ACodeApp, AIdentConfig, FListInstall);
        // If a deployment is running now, it will start another search at its end and pick up the
        // new product.
        FRelancerRecherche = true;
        resultat = true;
    }
    if (ALancerRecherche && resultat)
        ArmerTimerFileAttente();
    return resultat;
}

// Mirror of AjouterFileInstallation: a configuration still waiting to be installed is taken out of
// the queue and deleted, as nothing of it needs uninstalling. Any other is marked and queued.
bool TGlobalMAJManager::AjouterFileDesinstallation(const QString &ACodeApp, std::int32_t AIdentConfig, bool AvecQuestion,
                                                   bool ALancerSuppression)
{
    bool resultat = false;
    if (PresentFileInstall(ACodeApp, AIdentConfig)) {
        RetirerFileInstall(ACodeApp, AIdentConfig);
        std::lock_guard verrou(FProduits.Verrou);
        for (StructInfoMAJ &p : FProduits.Produits) {
            if (p.CodeApplication != ACodeApp)
                continue;
            // Searched from the end, where AjouterConfigInstallation puts new configurations, so
            // the most recent one with this number goes.
            for (auto it = p.Configurations.rbegin(); it != p.Configurations.rend(); ++it)
                if (it->IdentConfig == AIdentConfig) {
                    // The base of a reverse iterator lies one place further on. For the last of
                    // three configurations, it.base() is the end, while std::next(it).base() is
                    // index 2, the element to erase.
                    p.Configurations.erase(std::next(it).base());
                    break;
                }
            break;
        }
        resultat = true;
    } else if (MarquerConfigDesinstallation(ACodeApp, AIdentConfig, AvecQuestion)) {
        EnfilerConfig(ACodeApp, AIdentConfig, FListDesinstall);
        resultat = true;
    }
    if (ALancerSuppression && resultat)
        ArmerTimerFileAttente();
    return resultat;
}

void TGlobalMAJManager::FenetreTimers(rtl::TMessage &Message)
{
    if (Message.Msg != rtl::WM_TIMER)
        return;
    if (Message.WParam == TimerFileAttente)
        TimerFileAttenteTimer();
    else if (Message.WParam == TimerDelaiRapport)
        DelaiRapportEcoule();
}

void TGlobalMAJManager::ArmerTimerFileAttente()
{
    if (!FFenetreTimers.Handle)
        FFenetreTimers.Handle = rtl::AllocateHWnd([this](rtl::TMessage &m) { FenetreTimers(m); });
    // Set again, the period starts over: the tick comes one second after the last call.
    rtl::KillTimer(FFenetreTimers.Handle, TimerFileAttente);
    rtl::SetTimer(FFenetreTimers.Handle, TimerFileAttente, 1000);
}

// Starts the queued work once the manager is free. In the four busy states it returns without
// stopping the timer, so the question comes up again every second until the current step ends.
void TGlobalMAJManager::TimerFileAttenteTimer()
{
    switch (EtatMAJ()) {
    case TEtatMAJManager::emmRechercheEnCours:
    case TEtatMAJManager::emmTelechargementEnCours:
    case TEtatMAJManager::emmDeploiementEnCours:
    case TEtatMAJManager::emmDeploiementExterneEnCours: return;
    default: break;
    }
    // Stopped before the work starts, which makes it a single run; the next request arms it again.
    rtl::KillTimer(FFenetreTimers.Handle, TimerFileAttente);
    if (NbInstallEnAttente() > 0)
        StartRechercheMAJ();
    if (NbDesinstallEnAttente() > 0)
        StartSuppressionLogiciel();
}

// Starts the wait for the updater's next message, or restarts it: setting a timer with the same
// number begins its period anew, so each message grants a full delay.
void TGlobalMAJManager::ArmerDelaiRapport()
{
    if (!FFenetreTimers.Handle)
        FFenetreTimers.Handle = rtl::AllocateHWnd([this](rtl::TMessage &m) { FenetreTimers(m); });
    // The lower bound of 1 guards the conversion to an unsigned type, where -1 would turn into a
    // delay of some 49 days.
    rtl::SetTimer(FFenetreTimers.Handle, TimerDelaiRapport, rtl::UINT(std::max(DelaiRapportZELUpdater, 1)));
}

// Ends the wait for an updater that stays silent. The state is tested because the step may have
// ended in the meantime, in which case the tick changes nothing.
void TGlobalMAJManager::DelaiRapportEcoule()
{
    rtl::KillTimer(FFenetreTimers.Handle, TimerDelaiRapport);
    if (EtatMAJ() != TEtatMAJManager::emmDeploiementExterneEnCours)
        return;
    EcrireJournal(ojZELUpdater, false, QStringLiteral("ZELS"), -1,
                  QStringLiteral("ZELUpdater n'a transmis aucun résultat dans le délai imparti."));
    SetEtatMAJ(TEtatMAJManager::emmTermineEnEchec);
    ActualiserAffichage();
}

// ---------------------------------------------------------------------------------------
// Toasts and progress.

void TGlobalMAJManager::AfficherNotification(const QString &Texte, const QString &Nom) { NotificationUtilisateur(Texte, Nom); }

// Toasts are a courtesy: switched off or unsupported, they are skipped silently, and one that
// cannot be shown is only journaled. The name passed in decides what a click does in
// NotificationClick.
void TGlobalMAJManager::NotificationUtilisateur(const QString &TexteMessage, const QString &NomNotification)
{
    if (!InfosMAJ().AfficherNotifications || !NotificationsSupportee())
        return;
    const QString nom = QStringLiteral("MAJManager.") + NomNotification;
    // Titled with the suite's caption, whichever program shows it.
    if (!MontrerNotification(nom, TexteMessage, ListeApplications()[IndiceZELSuite].Libelle))
        EcrireJournal(ojZELUpdater, false, QStringLiteral("ZELS"), -1,
                      QStringLiteral("Erreur impossible de créer le centre de notification. %1")
                          .arg(QStringLiteral("Le service de notifications ne répond pas.")));
}

void TGlobalMAJManager::NotificationClick(const QString &NomNotification)
{
    // Strips "MAJManager.", which is 11 characters long: "MAJManager.FinRecherche" leaves
    // "FinRecherche". A change of that prefix in NotificationUtilisateur needs a change here.
    const QString nom = NomNotification.mid(11);
    if (nom == QLatin1String("FinRecherche"))
        StartTelechargementDesFichiers();
    else if (nom == QLatin1String("FinTelecharge"))
        StartMiseAJourDesFichiers();
    else if (nom == QLatin1String("FinDeploiementErreur") || nom == QLatin1String("FinDesinstallErreur"))
        AfficherJournal();
}

// Gives the progress of the current step in that step's own unit: products while searching or
// deploying, bytes while downloading. Both values stay at -1 in the other states, which
// AfficherProgressTaskBar takes as nothing to show.
void TGlobalMAJManager::CalculerProgression(std::int64_t &Maximum, std::int64_t &Progress)
{
    Maximum = -1;
    Progress = -1;
    std::lock_guard verrou(FProduits.Verrou);
    ArrayStructInfoMAJ &produits = FProduits.Produits;
    switch (EtatMAJ()) {
    case TEtatMAJManager::emmRechercheEnCours:
        // Positions count from 0: with five products the maximum is 4, and searching the third
        // gives 2, which is half.
        Maximum = std::int64_t(produits.size()) - 1;
        for (std::size_t i = 0; i < produits.size(); ++i)
            if (produits[i].EtatInfoMAJ == TEtatMiseAJour::emRecuperationEnCours) {
                Progress = std::int64_t(i);
                break;
            }
        break;
    case TEtatMAJManager::emmTelechargementEnCours:
        // Maximum is a running total, so a file's progress is the sum before it plus its own part.
        // Example: a product of 300 bytes comes first, then one with a finished file of 100 and
        // one of 200 at 50 %. Progress goes to 400, then 500, and Maximum ends at 600.
        Maximum = Progress = 0;
        for (StructInfoMAJ &p : produits) {
            if (!p.MiseAJour)
                continue;
            if (p.EtatInfoMAJ != TEtatMiseAJour::emTelechargementFichiersEnCours) {
                Maximum += p.MiseAJour->TailleTotale();
                continue;
            }
            for (int i = 0; i < p.MiseAJour->FichierCount(); ++i) {
                const TFichierMAJ &f = *p.MiseAJour->FichierMAJ(i);
                // Files after the current one only raise the maximum.
                if (i <= p.IdxFichierEnCoursDL) {
                    if (f.EtatFichier() == TEtatFichier::efEnTelechargement)
                        Progress = Maximum + std::llround(double(f.TailleFichier()) * p.AvancementFichierEnCoursDL / 100.0);
                    else if (f.EtatFichier() == TEtatFichier::efADeployer)
                        Progress = Maximum + f.TailleFichier();
                }
                Maximum += f.TailleFichier();
            }
        }
        break;
    case TEtatMAJManager::emmDeploiementEnCours:
        Maximum = std::int64_t(produits.size()) - 1;
        // Starts at -1 to match a maximum of one less than the product count: of five products,
        // the first one finished gives 0 of 4 and the fifth gives 4 of 4. Failed products count as
        // finished.
        Progress = -1;
        for (const StructInfoMAJ &p : produits)
            if (p.EtatInfoMAJ == TEtatMiseAJour::emMAJOk || p.EtatInfoMAJ == TEtatMiseAJour::emEchecMAJ ||
                p.EtatInfoMAJ == TEtatMiseAJour::emEchecVerrou)
                ++Progress;
        break;
    default: break;
    }
}

bool TGlobalMAJManager::NotificationsSupportee() { return TCentreNotifications::ServiceDisponible(); }

bool TGlobalMAJManager::MontrerNotification(const QString &Nom, const QString &Texte, const QString &Titre)
{
    // Created with the first toast and kept afterwards, because its callback brings the later
    // clicks back to this manager.
    if (!FCentreNotifications)
        FCentreNotifications = std::make_unique<TCentreNotifications>([this](const QString &n) { NotificationClick(n); });
    return FCentreNotifications->Montrer(Nom, Texte, Titre);
}

void TGlobalMAJManager::AfficherProgressTaskBar()
{
    std::int64_t maximum = -1, progres = -1;
    CalculerProgression(maximum, progres);
    if (!FProgressionTaskBar)
        FProgressionTaskBar = std::make_unique<TProgressionLanceur>(QString::fromLatin1(FichierBureauSuite));
    // A maximum of 0, as with a single product being searched, hides the bar and also avoids
    // dividing by zero. The ratio is capped at 1.0.
    const bool visible = maximum > 0 && progres >= 0;
    FProgressionTaskBar->Afficher(visible, visible ? std::min(1.0, double(progres) / double(maximum)) : 0.0);
}
