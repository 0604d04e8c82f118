/*
 * Drives an installation run from the command line to the exit code. LireLigneCommande fills
 * StructInfos, InitialiserInstallation derives the folder, server and product list from it,
 * VerifierPrerequisInstallation decides whether the run may start, and LancerInstallation queues
 * the products on a fresh manager. ActualiserEtatInstallation then turns the manager's state into
 * an end: TerminerInstallation with its end steps, or EchouerInstallation. These functions share
 * the file-level outcome variables below, so initialising, checking, launching and refreshing must
 * happen in that order. The rest carries over the former launcher's settings and runs the message
 * loop of the silent modes.
 */
#include "installer/General.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFichierParams.h"
#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "foundation/GlobalXor.h"
#include "installer/DefJournalMAJ.h"
#include "installer/App.h"
#include "installer/GlobalMAJ.h"
#include "installer/MiseAJourManager.h"
#include "installer/ProgressionSimple.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UiServices.h"
#include "web/GlobalWeb.h"

#include <QDir>

#include <cstdio>
#include <QFileInfo>

// Shared state of the run: InfosParams holds the parsed command line, the other fields what is
// derived from it. ReinitialiserInstallation assigns a new value to the same object, so a
// reference to InfosParams stays valid but sees the reset content.
StructInfosInstall StructInfos;

namespace {

// Message texts must break their lines with this exact pair, because TexteJournal looks for it
// when it makes the one-line journal form.
const QString CRLF = QStringLiteral("\r\n");
const QString CodeJournalInstall = QStringLiteral("ZELSuiteInstall");

// Starts as iiEnCours, which CodeSortieInstallation maps to 1: a run that stops before reaching an
// end exits as a failure.
TIssueInstallation gIssue = TIssueInstallation::iiEnCours;
// The end of this run was reached (journaled and, in the silent modes, terminated): later
// refreshes of the manager change nothing.
bool gFinAtteinte = false;
// The manager has left its waiting state once since the run began.
bool gRechercheCommencee = false;
// The last failure of the run, for the line on standard error.
QString gRaisonEchec;
// Kept as typed, with the leading "-" or "/", and rebuilt by each LireLigneCommande.
QStringList gParametresInconnus;

// A variable that is set but empty counts as unset, so an empty override falls back to the
// default.
QString Reglage(const char *nom, const QString &defaut)
{
    const QString valeur = qEnvironmentVariable(nom);
    return valeur.isEmpty() ? defaut : valeur;
}

// Relies on IndiceZELSuite being a valid index into ListeApplications.
QString CodeSuite() { return ListeApplications()[IndiceZELSuite].Code; }

bool EstCodeCommun(const QString &Code) { return Code.compare(QString::fromUtf16(CodeCommun), Qt::CaseInsensitive) == 0; }

bool Vide(const QString &Texte) { return Texte.trimmed().isEmpty(); }

// The first occurrence only, as the macros are documented.
QString RemplacerPremier(QString Texte, const QString &Macro, const QString &Valeur)
{
    // The search is case-sensitive, and -1 (macro absent) returns the text unchanged.
    const int pos = int(Texte.indexOf(Macro));
    if (pos >= 0)
        Texte.replace(pos, Macro.size(), Valeur);
    return Texte;
}

bool Drapeau(const QString &Nom) { return rtl::Application().FindCmdLineSwitch(Nom); }

// Nom includes its "=", as in "DIR=".
bool Valeur(const QString &Nom, QString &Resultat)
{
    // LireLigneCommande reuses one variable for its successive switches; clearing it first keeps
    // the value of an earlier switch from passing for this one's.
    Resultat.clear();
    return rtl::Application().FindCmdLineSwitch(Nom, Resultat);
}

// The journal's form of a message: one line.
QString TexteJournal(const QString &Texte) { return QString(Texte).replace(CRLF, QStringLiteral(" - ")); }

// The wizard comes up (from SILENT's hidden state, or minimised) before a box or a question.
void MontrerFichePrincipale()
{
    // The wizard may not exist, for instance in a run without windows; the caller's box then comes
    // up alone.
    if (!FicheApp)
        return;
    FicheApp->SetVisible(true);
    if (FicheApp->WindowState() == vcl::wsMinimized)
        FicheApp->SetWindowState(vcl::wsNormal);
}

// Common path of errors and warnings, which differ only in the box function passed as Afficher.
// The reason is stored and journaled before the mode is looked at, so VERYSILENT loses the box but
// not the trace.
void SignalerInstallation(const QString &Texte, void (*Afficher)(const QString &))
{
    // The journal and RaisonEchecInstallation get the one-line form, while the box below gets
    // Texte with its line breaks.
    gRaisonEchec = TexteJournal(Texte);
    EcrireJournal(ojDeploiement, false, CodeJournalInstall, -1, gRaisonEchec);
    // Nobody is there to close a box in this mode, and an open one would block the run.
    if (StructInfos.InfosParams.VerySilent)
        return;
    MontrerFichePrincipale();
    Afficher(Texte);
}

// The progress of the mode: the wizard's page, SILENT's own window, nothing in VERYSILENT.
void AfficherProgressionMode()
{
    // VerySilent is tested before Silent, so with both switches given nothing is shown.
    const StructInfosParams &params = StructInfos.InfosParams;
    if (params.VerySilent)
        return;
    if (params.Silent) {
        // The window is made at the first refresh that needs it, and later refreshes reuse it.
        if (!FicheProgressionSimple)
            AfficherProgressionSimple(0);
        // Tested again because the creation above returns nothing that would tell whether the
        // window now exists.
        if (FicheProgressionSimple)
            FicheProgressionSimple->ActualiserProgression();
        return;
    }
    if (FicheApp)
        FicheApp->AfficherProgression();
}

// The installation folder with its trailing "/", or the system drive's "ZEL" folder.
QString RepertoireDefautProfil()
{
    return RepertoireInstallationDefaut(StructInfos.CheminInstallation, true, QString());
}

QString FichierProfils(const QString &FichierIniSuite)
{
    // EcrireProfilAutomatique and MigrerParametresLanceur both get the path here, which makes them
    // update the same "Profils.ini" beside the suite's INI.
    return ConstruireNomFichier(QFileInfo(FichierIniSuite).absolutePath(), QStringLiteral("Profils"), QStringLiteral("ini"));
}

// ----- the former launcher -----

QString RepertoireDonneesLanceur()
{
    return CalculerRepertoireDonnees(0, StructInfos.InfosParams.RepInstallLanceur, QStringLiteral("LanceurZEL"));
}

// The launcher's INI and the two files that the migration writes, open for one migration.
struct TMigrationLanceur {
    // Source of the migration: MigrerParametresLanceur reads it and saves the other two files.
    std::unique_ptr<rtl::TMemIniFile> Lanceur;
    std::unique_ptr<rtl::TMemIniFile> Suite;
    std::unique_ptr<rtl::TMemIniFile> Profils;
};
// Points to a local variable of MigrerParametresLanceur while that function runs, and owns
// nothing. When it is null, CopierValeurLanceur and CopierBooleenLanceur return their default and
// write nothing.
TMigrationLanceur *gMigration = nullptr;

QString ParentDossier(const QString &Dossier)
{
    // cleanPath drops a trailing "/" first: "/opt/ZEL/Compta/" becomes "/opt/ZEL/Compta", whose
    // absolutePath is "/opt/ZEL". With the slash left on, absolutePath would give the folder
    // itself instead of its parent.
    return AjouterAntiSlash(QFileInfo(QDir::cleanPath(Dossier)).absolutePath());
}

// ----- end of installation -----

// An end step writes only where a delivery made the folder.
bool DossierDuFichierExiste(const QString &Fichier)
{
    // Tests the folder, not the file, so an INI that does not exist yet can still be created in a
    // delivered folder. An empty path is refused before any path is derived from it.
    return !Fichier.isEmpty() && QFileInfo(QFileInfo(Fichier).absolutePath()).isDir();
}

// The result points into Produits: it is valid while that container lives and is not resized. Null
// when no product has this code.
const StructInfoMAJ *TrouverProduit(const ArrayStructInfoMAJ &Produits, const QString &Code)
{
    for (const StructInfoMAJ &produit : Produits)
        if (produit.CodeAppCourt.compare(Code, Qt::CaseInsensitive) == 0)
            return &produit;
    return nullptr;
}

// First of the end steps, so that the launcher has been asked to stop before its settings are read
// and its uninstaller is started.
void ArreterAncienLanceur()
{
    const QString dossier = StructInfos.InfosParams.RepInstallLanceur;
    if (dossier.isEmpty())
        return;
    const QString exe = ConstruireNomFichier(dossier, QStringLiteral("LanceurZEL"), QStringLiteral("exe"));
    if (QFileInfo(exe).isFile())
        TerminerProgramme(exe, true);
}

// Creates the desktop shortcut, then records its path in the suite's manifest. Nothing happens
// when the user declined the shortcut, when there is no manifest path, or when the suite's program
// is not on disk.
void CreerRaccourciSuite(const QString &DossierSuite, const QString &FichierDAT)
{
    if (!StructInfos.ChoixRaccourci || FichierDAT.isEmpty() || !QFileInfo(StructInfos.CheminExeZELSuite).isFile())
        return;
    const QString bureau = os::SpecialFolder(os::TSpecialFolder::Desktop);
    // The desktop folder may be missing from an account; mkpath also succeeds when it is already
    // there.
    QDir().mkpath(bureau);
    CreerRaccourci(StructInfos.CheminExeZELSuite, QString(), QStringLiteral("ZEL Suite"), bureau);
    // This path is rebuilt, not returned by CreerRaccourci, so the name here must change together
    // with the title passed just above.
    const QString raccourci = ConstruireNomFichier(bureau, QStringLiteral("ZEL Suite"), QStringLiteral("desktop"));
    // Without a manifest file the shortcut stays in place and just goes unrecorded.
    if (!QFileInfo(FichierDAT).isFile())
        return;
    TFichierInfos manifeste;
    if (!manifeste.OuvrirFichier(FichierDAT))
        return;
    manifeste.Fic().EcrireChaineSection(QStringLiteral("Logiciel"), QStringLiteral("RaccourciApplication"), raccourci,
                                        QString());
    manifeste.EcrireFichier(true);
    manifeste.FermerFichier();
}

// Records where the suite gets its updates when that differs from the default. A value equal to
// the default writes nothing, and a key already in the file is then left as it is.
void EcrireIniSuite(const QString &FichierIni)
{
    rtl::TMemIniFile ini(FichierIni);
    const StructInfosParams &params = StructInfos.InfosParams;
    // The comparison is exact. LireLigneCommande removes one trailing "/" from "serveur=", so the
    // default production address typed with a slash still compares equal.
    if (params.Serveur != ServeurProduction())
        ini.WriteString(QStringLiteral("MiseAJour"), QStringLiteral("LienServeur"), params.Serveur);
    if (!params.DossierInstallOffLine.isEmpty())
        ini.WriteString(QStringLiteral("MiseAJour"), QStringLiteral("DossierInstallOffLine"), params.DossierInstallOffLine);
    // The writes above change the in-memory copy; this call is what saves them.
    ini.UpdateFile();
}

// Stores the distribution channel and its key beside the suite's INI, for channels other than
// PROD. The exact comparison with "PROD" works because LireLigneCommande puts the channel in upper
// case.
void EcrireFichierParams(const QString &FichierIni)
{
    const StructInfosParams &params = StructInfos.InfosParams;
    if (params.CanalDistribution == QStringLiteral("PROD"))
        return;
    // completeBaseName drops just the last suffix: "ZELSuite.ini" gives "ZELSuite.lzel", and
    // "A.B.ini" gives "A.B.lzel".
    const QString fichier = QFileInfo(FichierIni).path() + u'/' + QFileInfo(FichierIni).completeBaseName() + QStringLiteral(".lzel");
    TFichierInfosParams parametres;
    // Creation is tried first, then opening the existing file; when both fail the step is given up
    // without an error.
    if (!parametres.CreerFichierComplet(fichier, false) && !parametres.OuvrirFichier(fichier))
        return;
    // The channel's access code: other local users do not read it.
    os::RestrictToOwner(fichier);
    TFichierApp &fic = parametres.Fic();
    fic.EcrireChaineSection(QStringLiteral("Param"), QStringLiteral("Canal"), params.CanalDistribution, QString());
    fic.EcrireChaineSection(QStringLiteral("Param"), QStringLiteral("CanalKey"), params.CanalKey, QString());
    parametres.EcrireFichier(true);
    parametres.FermerFichier();
}

// Writes the folders of this run's products as a profile titled "Automatique". It applies when
// products were chosen on the command line, by ALL or by their codes. A later run finds the title
// and rewrites the same section instead of adding another.
void EcrireProfilAutomatique(const QString &FichierIni, const ArrayStructInfoMAJ &Produits)
{
    const StructInfosParams &params = StructInfos.InfosParams;
    if (!params.LogicielAll && params.TabCodeLogiciel.isEmpty())
        return;
    rtl::TMemIniFile profils(FichierProfils(FichierIni));
    const QString paramApp = QStringLiteral("ParamApp"), nbCle = QStringLiteral("NbParamEmplacementExe");
    // Profile sections are numbered from 0 and this count tells how many there are, so section
    // number and count must be written together.
    const int nb = profils.ReadInteger(paramApp, nbCle, 0);
    int indice = -1;
    for (int i = 0; i < nb && indice < 0; ++i)
        if (profils.ReadString(QStringLiteral("ParamEmplacementExe%1").arg(i), QStringLiteral("Titre"), QString())
                .compare(QStringLiteral("Automatique"), Qt::CaseInsensitive) == 0)
            indice = i;
    // Not found, so the profile is appended: with a count of 2, sections 0 and 1 exist, the new
    // one is number 2 and the count becomes 3.
    if (indice < 0) {
        indice = nb;
        profils.WriteInteger(paramApp, nbCle, nb + 1);
    }
    const QString section = QStringLiteral("ParamEmplacementExe%1").arg(indice);
    profils.WriteString(section, QStringLiteral("Titre"), QStringLiteral("Automatique"));
    profils.WriteString(section, QStringLiteral("RepertoireDefaut"), RepertoireDefautProfil());
    for (const StructInfoMAJ &produit : Produits) {
        // The suite and the common component are not products of a profile. A product without
        // configuration must be skipped too, since front() on an empty container is undefined.
        if (produit.CodeAppCourt.compare(CodeSuite(), Qt::CaseInsensitive) == 0 || EstCodeCommun(produit.CodeAppCourt)
            || produit.Configurations.empty())
            continue;
        // When a product has several configurations, the profile keeps the folder of the first.
        profils.WriteString(section, produit.CodeAppCourt, produit.Configurations.front().RepertoireLogiciel);
    }
    profils.UpdateFile();
}

// Without REDUIRESUITE or FERMERSUITE the stored choice is left alone; the two accepted values are
// the ones those switches set.
void EcrireActionFermeture()
{
    const std::uint8_t action = StructInfos.InfosParams.ActionFermeture;
    if (action != std::uint8_t(TActionFermeture::afReduire) && action != std::uint8_t(TActionFermeture::afFermer))
        return;
    os::TRegistry registre;
    // The second argument lets the key be created when it is absent. A key that cannot be opened
    // skips the write without failing the end steps.
    if (registre.OpenKey(CleParamsSuite(), true))
        registre.WriteInteger(QStringLiteral("ActionFermeture"), action);
}

// Writes the channel and the proxy settings into the INI of each configuration of the common
// component whose folder exists.
void EcrireIniCommun(const ArrayStructInfoMAJ &Produits)
{
    const StructInfoMAJ *commun = TrouverProduit(Produits, QString::fromUtf16(CodeCommun));
    if (!commun)
        return;
    const QString canal = StructInfos.InfosParams.CanalDistribution;
    for (const StructInfoConfig &config : commun->Configurations) {
        if (!DossierDuFichierExiste(config.NomFichierINI))
            continue;
        rtl::TMemIniFile ini(config.NomFichierINI);
        if (canal != QStringLiteral("PROD"))
            ini.WriteString(QStringLiteral("MiseAJour"), QStringLiteral("CanalUtilise"), canal);
        const QString proxy = QStringLiteral("Proxy");
        // The active flag is written whether true or false, so it replaces an earlier one. The
        // texts below are written when not empty, so an empty setting leaves the existing key in
        // place.
        ini.WriteBool(proxy, QStringLiteral("ProxyActif"), GetProxyActif());
        if (!GetProxyAdresse().isEmpty())
            ini.WriteString(proxy, QStringLiteral("ProxyServeur"), GetProxyAdresse());
        if (!GetProxyUtilisateur().isEmpty())
            ini.WriteString(proxy, QStringLiteral("ProxyUtilisateur"), GetProxyUtilisateur());
        // The scrambled form is hexadecimal text, which fits on one INI line whatever characters
        // the password holds.
        if (!GetProxyMotDePasse().isEmpty())
            ini.WriteString(proxy, QStringLiteral("ProxyMDP"), BrouillerTexte(GetProxyMotDePasse()));
        // The scrambling is a fixed one that other programs read back: the file itself is
        // what keeps the proxy's password from other local users.
        os::RestrictToOwner(config.NomFichierINI);
        ini.UpdateFile();
    }
}

// Last of the end steps, because the migration must have read the launcher's data before its
// uninstaller runs. It needs an administrator, a launcher folder given by DIRLANCEUR, and an
// uninstaller in that folder.
void DesinstallerAncienLanceur()
{
    const StructInfosParams &params = StructInfos.InfosParams;
    if (params.RepInstallLanceur.isEmpty() || !(EstAdministrateur() || EstGroupeAdministrateurs()))
        return;
    if (!QFileInfo(params.RepInstallLanceur).isDir())
        return;
    rtl::TStringList fichiers;
    if (!ListerFichiers(params.RepInstallLanceur, fichiers, QStringLiteral("unins*.exe"), false, true, false))
        return;
    // SILENT still asks; VERYSILENT short-circuits the question and goes ahead. A refusal keeps
    // the launcher and does not make the installation fail.
    if (!params.VerySilent
        && PoserQuestionTitre(QStringLiteral("Finalisation de l'installation"),
                              QStringLiteral("L'ancien lanceur ZEL va être désinstallé.") + CRLF
                                  + QStringLiteral("Confirmez-vous l'opération?"))
               != rtl::IDYES)
        return;
    LancerShell(fichiers[0], QStringLiteral("/VERYSILENT"), true);
}

// A range test on the enumeration: it relies on the failure states being declared next to each
// other from emEchecMAJ to emEchecAccesCanal. A state inserted between them counts as a failure,
// one added after them does not.
bool ProduitEnEchec(const StructInfoMAJ &Produit)
{
    return Produit.EtatInfoMAJ >= TEtatMiseAJour::emEchecMAJ && Produit.EtatInfoMAJ <= TEtatMiseAJour::emEchecAccesCanal;
}

// Installed or up to date: every configuration holds a delivery, deployed by this run or
// recorded in its INI by an earlier one, and none failed.
bool ProduitInstalle(const StructInfoMAJ &Produit)
{
    // The empty case must be refused here, because all_of returns true on an empty range and would
    // report a product without configuration as installed.
    if (ProduitEnEchec(Produit) || Produit.Configurations.empty())
        return false;
    if (Produit.EtatInfoMAJ == TEtatMiseAJour::emMAJOk)
        return true;
    // One configuration without a version is enough to fail the product: with VersionEnCours at 12
    // for the first, and 0 and no INI for the second, the result is false. An INI without the
    // "Version" key reads as 0 and fails too.
    return std::all_of(Produit.Configurations.begin(), Produit.Configurations.end(), [](const StructInfoConfig &c) {
        return c.VersionEnCours > 0
               || (QFileInfo(c.NomFichierINI).isFile()
                   && rtl::TMemIniFile(c.NomFichierINI).ReadInteger(QStringLiteral("MiseAJour"), QStringLiteral("Version"), 0) > 0);
    });
}

// A failed run, once: journaled, shown outside VERYSILENT, and the end of VERYSILENT.
void EchouerInstallation(const QString &Texte)
{
    // Flag and outcome are set before the message is shown, so that a refresh arriving while the
    // box is open finds the run already ended and does not report it twice.
    gFinAtteinte = true;
    SetIssueInstallation(TIssueInstallation::iiEchec);
    AfficherErreurInstallation(Texte);
    if (StructInfos.InfosParams.VerySilent) {
        rtl::Application().Terminate();
        return;
    }
    // A failed SILENT run becomes an interactive one: its progress window goes, and with Silent
    // cleared the next refreshes use the wizard's page. It does not terminate by itself.
    if (StructInfos.InfosParams.Silent) {
        LibererProgressionSimple();
        StructInfos.InfosParams.Silent = false;
    }
    if (FicheApp)
        FicheApp->ActiverSaisieFiche(true);
}

} // namespace

// Ends a run whose manager has finished: judges the products, runs the end steps in a fixed order,
// records the outcome, then either terminates (silent modes) or unlocks the wizard. A product that
// is not installed makes the run fail, but the end steps still run for the others.
void TerminerInstallation(TGlobalMAJManager &Manager)
{
    // Set before anything else: a further refresh in the finished state then returns early instead
    // of running the end steps a second time.
    gFinAtteinte = true;
    // Cleared so that a path from an earlier run cannot be started when this run has no suite
    // configuration.
    StructInfos.CheminExeZELSuite.clear();

    // A copy: the end steps read the products while nothing else runs, and the suite's
    // start below may end this manager.
    ArrayStructInfoMAJ produits;
    // Codes of the products that ProduitInstalle rejects; it decides both the outcome and the
    // failure text.
    QStringList manquants;
    {
        // The lock covers the copying alone and is released before the end steps, which may wait
        // for the user's answer.
        std::lock_guard verrou(Manager.Produits().Verrou);
        for (const StructInfoMAJ &produit : Manager.InfosProduits()) {
            // Copied field by field; the fields not named here keep their defaults, so an end step
            // that needs another one must have it added to this list.
            StructInfoMAJ copie;
            copie.EtatInfoMAJ = produit.EtatInfoMAJ;
            copie.CodeApplication = produit.CodeApplication;
            copie.CodeAppCourt = produit.CodeAppCourt;
            copie.GUIDApp = produit.GUIDApp;
            copie.Configurations = produit.Configurations;
            if (!ProduitInstalle(produit))
                manquants.append(produit.CodeAppCourt);
            produits.push_back(std::move(copie));
        }
    }
    // Provisional: an exception in an end step changes it to iiEchec further down. With one
    // product missing out of five it is iiEchec already, and the exit code is 1.
    SetIssueInstallation(manquants.isEmpty() ? TIssueInstallation::iiReussie : TIssueInstallation::iiEchec);

    const StructInfosParams &params = StructInfos.InfosParams;
    QString dossierSuite;
    QString echecEtape;
    try {
        ArreterAncienLanceur();
        if (!params.NoZELSuite) {
            QString iniSuite, datSuite;
            const StructInfoMAJ *suite = TrouverProduit(produits, CodeSuite());
            if (suite && !suite->Configurations.empty()) {
                const StructInfoConfig &config = suite->Configurations.front();
                dossierSuite = config.RepertoireLogiciel;
                StructInfos.CheminExeZELSuite = ConstruireNomFichier(dossierSuite, QStringLiteral("ZELSuite"), QStringLiteral("exe"));
                iniSuite = config.NomFichierINI;
                datSuite = config.NomFichierDAT;
            }
            // No delivery made the suite's folder: nothing of it is written.
            if (!DossierDuFichierExiste(iniSuite))
                iniSuite.clear();
            // It receives the manifest path and makes its own checks, so it does not depend on
            // iniSuite. The two migration functions that follow return at once when iniSuite was
            // emptied above.
            CreerRaccourciSuite(dossierSuite, datSuite);
            MigrerParametresLanceur(iniSuite);
            MigrerFichiersLanceur(iniSuite);
            if (!iniSuite.isEmpty()) {
                EcrireIniSuite(iniSuite);
                EcrireFichierParams(iniSuite);
                // Must come after the migration, which rewrites the profile count. With 2 launcher
                // profiles the migration leaves sections 0 to 2 and a count of 3, so a new
                // "Automatique" becomes section 3 and the count 4. In the opposite order the
                // migration would write its own count over the one set here.
                EcrireProfilAutomatique(iniSuite, produits);
            }
            // Outside the test on iniSuite because it writes to the registry and needs no suite
            // folder.
            EcrireActionFermeture();
        }
        // Done with NOZELSUITE as well, since these settings belong to the common component and
        // not to the suite.
        EcrireIniCommun(produits);
        DesinstallerAncienLanceur();
    } catch (const std::exception &E) {
        echecEtape = TPersoExceptionCatcher::TexteException(E);
        JournaliserExceptionSilencieuse(E);
        // In these modes the call above has already set the failed outcome and terminated the
        // application. The wizard mode goes on, to show its final page.
        if (params.Silent || params.VerySilent)
            return;
    }

    if (!echecEtape.isEmpty()) {
        // Already journaled as the exception it was.
        SetIssueInstallation(TIssueInstallation::iiEchec);
        gRaisonEchec = TexteJournal(echecEtape);
    } else if (!manquants.isEmpty()) {
        // The codes are listed in the manager's order, for example "A, B" when those two are
        // missing.
        gRaisonEchec = QStringLiteral("Installation incomplète, logiciel(s) non installé(s) : ") + manquants.join(QStringLiteral(", "));
        EcrireJournal(ojDeploiement, false, CodeJournalInstall, -1, gRaisonEchec);
    } else {
        EcrireJournal(ojDeploiement, true, CodeJournalInstall, -1, QStringLiteral("Installation terminée"));
    }

    if (params.Silent || params.VerySilent) {
        // The path is still empty when the suite was left out or has no configuration, and
        // NORESTART clears ChoixExecuter. The suite is started before this program is told to
        // terminate.
        if (!StructInfos.CheminExeZELSuite.isEmpty() && StructInfos.ChoixExecuter)
            LancerSuiteInstallee();
        rtl::Application().Terminate();
    } else if (FicheApp) {
        // the final page, from which the user starts the suite
        FicheApp->ActiverSaisieFiche(true);
    }
}


QString ServeurProduction() { return Reglage("ZEL_SERVEUR_PRODUCTION", QStringLiteral("https://maj.zelsuite.example")); }
// Must end with "/", including when it comes from ZEL_SERVEUR_TEST, because the environment's name
// is appended to it directly.
QString ServeurTestBase() { return Reglage("ZEL_SERVEUR_TEST", QStringLiteral("https://recette.zelsuite.example/")); }
QString ServeurLocal() { return QStringLiteral("http://localhost:8080"); }

// Replaces "{pf}" by the program files folder, then "{sd}" by the system drive, each once.
// "{sd}/ZEL" gives the system drive's folder followed by "/ZEL"; "{SD}" is left as typed.
QString RemplacerMacrosDossier(const QString &Dossier)
{
    QString resultat = RemplacerPremier(Dossier, QStringLiteral("{pf}"), os::SpecialFolder(os::TSpecialFolder::ProgramFiles));
    return RemplacerPremier(resultat, QStringLiteral("{sd}"), os::SpecialFolder(os::TSpecialFolder::SystemDrive));
}

// Parses the command line into StructInfos.InfosParams and lists the switches it does not know. It
// applies nothing itself: InitialiserInstallation derives the rest of the state from these fields.
void LireLigneCommande()
{
    StructInfosParams &p = StructInfos.InfosParams;
    // Starts from the defaults, so that a second call does not keep product codes or flags of the
    // first.
    p = StructInfosParams();
    QString valeur;

    // The first match wins, in the order written: an explicit "serveur=" beats the named
    // environments, and production is what remains.
    if (Valeur(QStringLiteral("serveur="), valeur)) {
        p.Serveur = valeur.endsWith(u'/') ? valeur.chopped(1) : valeur;
    } else if (Drapeau(QStringLiteral("preprod"))) {
        p.Serveur = ServeurTestBase() + QStringLiteral("preprod/");
    } else if (Drapeau(QStringLiteral("test"))) {
        p.Serveur = ServeurTestBase() + QStringLiteral("test/");
    } else if (Drapeau(QStringLiteral("dev"))) {
        p.Serveur = ServeurTestBase() + QStringLiteral("dev/");
    } else if (Drapeau(QStringLiteral("local"))) {
        p.Serveur = ServeurLocal();
    } else {
        p.Serveur = ServeurProduction();
    }

    // An explicit "canal=" beats the "preview" switch.
    if (Valeur(QStringLiteral("canal="), valeur))
        p.CanalDistribution = valeur;
    else
        p.CanalDistribution = Drapeau(QStringLiteral("preview")) ? QStringLiteral("PREVIEW") : QStringLiteral("PROD");
    // Later comparisons with "PROD" are exact, so "canal=prod" has to become "PROD" here.
    p.CanalDistribution = p.CanalDistribution.toUpper();
    if (Valeur(QStringLiteral("canalkey="), valeur))
        p.CanalKey = valeur;
    if (Valeur(QStringLiteral("DIR="), valeur)) {
        // Macros are replaced before the relative test, since "{sd}/ZEL" looks relative until
        // then. Started from "/home/u", "DIR=ZEL" gives "/home/u/ZEL".
        p.RepInstall = RemplacerMacrosDossier(valeur);
        // Against the working folder now: the deployments check their targets against
        // absolute folders.
        if (!p.RepInstall.isEmpty() && QDir::isRelativePath(p.RepInstall))
            p.RepInstall = QDir::cleanPath(QDir::current().absoluteFilePath(p.RepInstall));
    }
    // Unlike DIR, this folder and DIRSOURCE keep a relative path as it was typed.
    if (Valeur(QStringLiteral("DIRLANCEUR="), valeur))
        p.RepInstallLanceur = RemplacerMacrosDossier(valeur);
    if (Valeur(QStringLiteral("DIRSOURCE="), valeur))
        p.DossierInstallOffLine = RemplacerMacrosDossier(valeur);

    p.NoIcons = Drapeau(QStringLiteral("NOICONS"));
    p.NoRestart = Drapeau(QStringLiteral("NORESTART"));
    p.Silent = Drapeau(QStringLiteral("SILENT"));
    p.VerySilent = Drapeau(QStringLiteral("VERYSILENT"));
    p.LogicielAll = Drapeau(QStringLiteral("ALL"));
    // A product is chosen by giving its code as a switch. Entries without a code are skipped, and
    // a code already in the list is not added twice.
    for (const TInfosApplication &application : ListeApplications())
        if (!application.Code.isEmpty() && Drapeau(application.Code) && !p.TabCodeLogiciel.contains(application.Code, Qt::CaseInsensitive))
            p.TabCodeLogiciel.append(application.Code);
    // NOZELSUITE counts when ALL or a product code is given too; alone it is ignored, or the run
    // would have no product left but the common component. This must stay after the loop that
    // fills TabCodeLogiciel.
    p.NoZELSuite = Drapeau(QStringLiteral("NOZELSUITE")) && (p.LogicielAll || !p.TabCodeLogiciel.isEmpty());
    if (Drapeau(QStringLiteral("NOPROXY")))
        p.PrxyActif = false;
    if (Valeur(QStringLiteral("PROXYSRV="), valeur))
        p.PrxyServeur = valeur;
    if (Valeur(QStringLiteral("PROXYUTI="), valeur))
        p.PrxyUtilisateur = valeur;
    // A password given here wins: the environment variable is read when this one leaves the field
    // empty.
    if (Valeur(QStringLiteral("PROXYMDP="), valeur))
        p.PrxyMotPasse = valeur;
    // The password never stays readable in /proc/<pid>/cmdline: ZEL_PROXYMDP takes it
    // from the environment instead.
    if (p.PrxyMotPasse.isEmpty() && qEnvironmentVariableIsSet("ZEL_PROXYMDP"))
        p.PrxyMotPasse = qEnvironmentVariable("ZEL_PROXYMDP");
    // With both switches given, REDUIRESUITE wins.
    if (Drapeau(QStringLiteral("REDUIRESUITE")))
        p.ActionFermeture = std::uint8_t(TActionFermeture::afReduire);
    else if (Drapeau(QStringLiteral("FERMERSUITE")))
        p.ActionFermeture = std::uint8_t(TActionFermeture::afFermer);

    // A mistyped switch (often a product code) is ignored, but the person running the
    // program is told which.
    static const QStringList drapeaux = {"preprod", "test", "dev", "local", "preview", "NOICONS", "NORESTART",
                                         "SILENT", "VERYSILENT", "ALL", "NOZELSUITE", "NOPROXY", "REDUIRESUITE",
                                         "FERMERSUITE", "QUIT"};
    // These are matched as prefixes, and the "=" in each keeps "canal=" from matching "canalkey=".
    // A switch read above but absent from both lists and from the product codes would work and
    // still be reported as unknown.
    static const QStringList valeurs = {"serveur=", "canal=", "canalkey=", "DIR=", "DIRLANCEUR=", "DIRSOURCE=",
                                        "PROXYSRV=", "PROXYUTI=", "PROXYMDP="};
    gParametresInconnus.clear();
    for (const QString &argument : rtl::Application().Arguments()) {
        if (!argument.startsWith(u'-') && !argument.startsWith(u'/'))
            continue;
        // Removes a single character: "-SILENT" is compared as "SILENT", while "--SILENT" becomes
        // "-SILENT" and is listed as unknown.
        const QString nom = argument.mid(1);
        const auto egal = [&](const QString &d) { return nom.compare(d, Qt::CaseInsensitive) == 0; };
        const bool connu = std::any_of(drapeaux.begin(), drapeaux.end(), egal)
                           || std::any_of(valeurs.begin(), valeurs.end(),
                                          [&](const QString &v) { return nom.startsWith(v, Qt::CaseInsensitive); })
                           || std::any_of(ListeApplications().begin(), ListeApplications().end(),
                                          [&](const TInfosApplication &a) { return !a.Code.isEmpty() && egal(a.Code); });
        if (!connu)
            gParametresInconnus.append(argument);
    }
}

// Prepares a run: reads the command line, then sets the journal, the server address, the default
// choices, the product list and the web client from it. The command line must come first, since
// the steps after it use its fields.
void InitialiserInstallation()
{
    LireLigneCommande();
    const StructInfosParams &p = StructInfos.InfosParams;
    // Without its private temporary folder, the month's journal of the data folder takes
    // the lines, rather than a file of that name wherever the program was started.
    const QString telechargement = GetMAJManager()->DossierTelechargement();
    FichierJournal = telechargement.isEmpty()
                         ? QString()
                         : ConstruireNomFichier(telechargement, QStringLiteral("Journal-ZELSuiteInstall"), QStringLiteral("log"));
    URLServeurMAJ = p.Serveur;
    StructInfos.ModeInstallation = 0;
    StructInfos.CheminInstallation = AjouterAntiSlash(os::SpecialFolder(os::TSpecialFolder::SystemDrive)) + QStringLiteral("ZEL");
    // A DIR under Program Files is ignored here and the "ZEL" folder of the system drive is used.
    // VerifierPrerequisInstallation repeats the test on the folder in force when the run is about
    // to start.
    if (!p.RepInstall.isEmpty() && !EstDansProgramFiles(p.RepInstall))
        StructInfos.CheminInstallation = p.RepInstall;
    StructInfos.CheminExeZELSuite.clear();
    // The switches are negative and the choices positive: without NOICONS and NORESTART, both the
    // shortcut and the start of the suite are on.
    StructInfos.ChoixRaccourci = !p.NoIcons;
    StructInfos.ChoixExecuter = !p.NoRestart;
    ConstruireListeLogiciels();
    SharedWebClient().Init(IdentiteApplication().CodeApplication,
                           RecupererVersionFichier(rtl::Application().ExeName(), true), p.PrxyServeur, p.PrxyUtilisateur,
                           p.PrxyMotPasse, p.PrxyActif, true);
}

// Rebuilds the list from the parsed parameters, so LireLigneCommande must have run. The suite
// enters it by default, other products through ALL or their own code, and the common component is
// appended at the end.
void ConstruireListeLogiciels()
{
    const StructInfosParams &p = StructInfos.InfosParams;
    StructInfos.ListeLogiciels.clear();
    for (const TInfosApplication &application : ListeApplications()) {
        const bool estSuite = application.Code.compare(CodeSuite(), Qt::CaseInsensitive) == 0;
        if (!((estSuite && !p.NoZELSuite) || p.LogicielAll || p.TabCodeLogiciel.contains(application.Code, Qt::CaseInsensitive)))
            continue;
        StructInfosLogiciel logiciel;
        logiciel.Code = application.Code;
        logiciel.CodeApp = application.NomInterne;
        logiciel.Lib = application.Libelle;
        logiciel.ClasseID = application.GUIDProduit;
        logiciel.OrdreMAJ = RecupererOrdreInstallation(application.Code);
        // A product absent from the installation order has rank -1: it stays in the list but is
        // marked as not to install, and TrierListeLogicielAMAJ leaves it out.
        logiciel.MAJ = logiciel.OrdreMAJ != -1;
        StructInfos.ListeLogiciels.append(logiciel);
    }
    // Initialised by position, so the values must follow the declaration order of
    // StructInfosLogiciel.
    StructInfos.ListeLogiciels.append(StructInfosLogiciel{QString::fromUtf16(CodeCommun), QString::fromUtf16(CodeAppCommun),
                                                          QString::fromUtf16(LibCommun), GUIDCommun, 1, true});
}

// The rank is the position from 0 in OrdreInstallation: the third code gives 2, an unknown one -1.
std::int32_t RecupererOrdreInstallation(const QString &Code)
{
    const auto &ordre = OrdreInstallation();
    for (std::size_t i = 0; i < ordre.size(); ++i)
        if (ordre[i].compare(Code, Qt::CaseInsensitive) == 0)
            return std::int32_t(i);
    return -1;
}

ArrayStructInfosLogiciel TrierListeLogicielAMAJ()
{
    ArrayStructInfosLogiciel resultat;
    for (const StructInfosLogiciel &logiciel : StructInfos.ListeLogiciels)
        if (logiciel.MAJ && logiciel.OrdreMAJ != -1)
            resultat.append(logiciel);
    // The sort is stable, so entries of equal rank keep their order from ListeLogiciels.
    std::stable_sort(resultat.begin(), resultat.end(),
                     [](const StructInfosLogiciel &a, const StructInfosLogiciel &b) { return a.OrdreMAJ < b.OrdreMAJ; });
    return resultat;
}

void AfficherErreurInstallation(const QString &Texte) { SignalerInstallation(Texte, AfficherErreur); }

// A warning takes the same path as an error: it is journaled as a failure and becomes the text of
// RaisonEchecInstallation.
void AfficherAvertissementInstallation(const QString &Texte) { SignalerInstallation(Texte, AfficherAvertissement); }

// An empty refusal means that the private temporary folder can be used. Otherwise the reason goes
// to standard error and the journal, without a box, and the caller gets false.
bool VerifierDossierTemporaire()
{
    const QString refus = os::PrivateTempFolderRefusal();
    if (refus.isEmpty())
        return true;
    std::fprintf(stderr, "ZELSuiteInstall : %s\n", refus.toLocal8Bit().constData());
    EcrireJournal(ojDeploiement, false, CodeJournalInstall, -1, TexteJournal(refus));
    return false;
}

// Runs the checks one after another and stops at the first that fails, after reporting it: path,
// offline folder, channel access, rights on the target, then the user's consent to overwrite. The
// target folder is created along the way, once the earlier checks have passed.
bool VerifierPrerequisInstallation()
{
    const StructInfosParams &p = StructInfos.InfosParams;
    const QString chemin = StructInfos.CheminInstallation;
    if (Vide(chemin)) {
        AfficherErreurInstallation(QStringLiteral("Veuillez renseigner un chemin d'installation"));
        return false;
    }
    if (EstDansProgramFiles(chemin)) {
        AfficherErreurInstallation(QStringLiteral("Installation non autorisée sous ")
                                   + os::SpecialFolder(os::TSpecialFolder::ProgramFiles));
        return false;
    }
    if (!Vide(p.DossierInstallOffLine) && !QFileInfo(p.DossierInstallOffLine).isDir()) {
        AfficherErreurInstallation(QStringLiteral("Le répertoire d'installation OFFLine ") + p.DossierInstallOffLine
                                   + QStringLiteral(" n'existe pas.") + CRLF
                                   + QStringLiteral("Vérifiez le paramètre d'exécution DIRSOURCE"));
        return false;
    }
    // An offline run takes its deliveries from a folder, so it needs no access to the channel.
    if (p.DossierInstallOffLine.isEmpty()) {
        // Starts as undetermined, so a check that sets no result is reported as a connection error
        // and does not pass.
        TResultatAccesCanal resultat = TResultatAccesCanal::racIndetermine;
        VerifierAccesCanal(p.CanalDistribution, p.CanalKey, true, resultat);
        const QString canal = p.CanalDistribution;
        switch (resultat) {
        case TResultatAccesCanal::racAccesAutorise: break;
        case TResultatAccesCanal::racIndetermine:
        case TResultatAccesCanal::racErreurConnexion:
            AfficherErreurInstallation(QStringLiteral("Erreur de connexion à Internet, vérifiez vos paramètres!"));
            return false;
        case TResultatAccesCanal::racCanalInconnu:
            AfficherErreurInstallation(QStringLiteral("Le canal ") + canal + QStringLiteral(" n'existe pas.") + CRLF
                                       + QStringLiteral("Vérifiez le paramètre d'exécution CANAL"));
            return false;
        case TResultatAccesCanal::racCodeAccesFaux:
            AfficherErreurInstallation(QStringLiteral("La clé d'accès renseignée pour le canal ") + canal
                                       + QStringLiteral(" n'est pas correcte.") + CRLF
                                       + QStringLiteral("Vérifiez le paramètre d'exécution CANALKEY"));
            return false;
        // Shown as a warning because a later attempt may succeed, yet it still stops this run.
        case TResultatAccesCanal::racServiceSurcharge:
            AfficherAvertissementInstallation(QStringLiteral("Le téléchargement des logiciels est momentanément indisponible, "
                                                             "veuillez réessayer ultérieurement!"));
            return false;
        default:
            AfficherErreurInstallation(QStringLiteral("Erreur d'accès au canal non identifiée"));
            return false;
        }
    }
    // A folder that cannot be made counts as no rights, as a raised error would.
    bool droits = false;
    // mkpath returns true for a folder that already exists, and isDir confirms the result. An
    // exception while opening the access also ends as "no rights", even though the folder may have
    // been made by then.
    try {
        droits = QDir().mkpath(chemin) && QFileInfo(chemin).isDir();
        if (droits)
            DonnerAccesToutLeMonde(chemin);
    } catch (...) {
        droits = false;
    }
    if (!droits) {
        AfficherErreurInstallation(QStringLiteral("Vous n'avez pas les droits d'installation dans ") + chemin + CRLF
                                   + QStringLiteral("Contactez votre administrateur"));
        return false;
    }
    // VERYSILENT overwrites existing products without asking; SILENT continues to the questions.
    if (p.VerySilent)
        return true;
    for (const StructInfosLogiciel &logiciel : StructInfos.ListeLogiciels) {
        if (EstCodeCommun(logiciel.Code))
            continue;
        const QString dossier = ConstruireChemin(chemin, logiciel.CodeApp);
        // A product counts as present when its folder holds the program of the same name: for a
        // CodeApp "Abc", "Abc/Abc.exe" under the installation folder. A folder without it is not
        // asked about.
        if (!QFileInfo(dossier).isDir() || !QFileInfo(ConstruireNomFichier(dossier, logiciel.CodeApp, QStringLiteral("exe"))).isFile())
            continue;
        const QString question = QStringLiteral("Le dossier ") + dossier + QStringLiteral(" existe déjà.") + CRLF
                                 + QStringLiteral("Voulez-vous écraser son contenu?");
        EcrireJournal(ojDeploiement, false, CodeJournalInstall, -1, TexteJournal(question));
        // One refusal stops the whole run, including the products already accepted. The wizard is
        // brought up because a SILENT run had it hidden.
        if (PoserQuestionTitre(QStringLiteral("Assistant d'installation"), question) != rtl::IDYES) {
            MontrerFichePrincipale();
            return false;
        }
    }
    return true;
}

// Starts a run on a new manager. The outcome and the two progress flags are reset first, since the
// first refresh of the new manager already reads them.
void LancerInstallation()
{
    SetIssueInstallation(TIssueInstallation::iiEnCours);
    gFinAtteinte = false;
    // Left true from an earlier run, it would make the waiting state before the search look like a
    // search that found nothing.
    gRechercheCommencee = false;
    // Drops the previous manager with its queue; a pointer obtained from GetMAJManager before this
    // line must not be used again.
    LibererMAJManager();
    TMAJManager *manager = GetMAJManager();
    for (const StructInfosLogiciel &logiciel : StructInfos.ListeLogiciels)
        if (!EstCodeCommun(logiciel.Code))
            manager->AjouterFileInstallation(logiciel.CodeApp, 0, StructInfos.CheminInstallation, false, false);
    manager->StartRechercheMAJ();
}

// Reacts to a change of the manager: shows the progress, then ends the run when the state calls
// for it. The intermediate states fall to the default branch and do nothing more.
void ActualiserEtatInstallation()
{
    TMAJManager *manager = GetMAJManager();
    const TEtatMAJManager etat = manager->EtatMAJ();
    // Remembered because the waiting state has two meanings, before the search and after a
    // fruitless one, and the state alone does not tell them apart.
    if (etat != TEtatMAJManager::emmEnAttente)
        gRechercheCommencee = true;
    // Comes before the test for an ended run, so the display still follows the manager after the
    // end.
    AfficherProgressionMode();
    if (gFinAtteinte && etat != TEtatMAJManager::emmTermineEnEchec)
        return;
    switch (etat) {
    case TEtatMAJManager::emmTermineEnEchec:
        // Also after the end steps began: a failure reported then still ends the run.
        if (gFinAtteinte && (IssueInstallation() == TIssueInstallation::iiEchec || rtl::Application().Terminated()))
            break;
        EchouerInstallation(QStringLiteral("Erreur à l'installation, veuillez vérifier votre connexion internet."));
        break;
    case TEtatMAJManager::emmTermine:
        TerminerInstallation(*manager);
        break;
    case TEtatMAJManager::emmEnAttente:
        // Back to waiting after a search: nothing was found to install and nothing will
        // start again on its own.
        if (!gRechercheCommencee)
            break;
        // The same state has another likely cause offline, so the message names the folder and its
        // switch instead of the connection.
        if (!StructInfos.InfosParams.DossierInstallOffLine.isEmpty())
            EchouerInstallation(QStringLiteral("Aucune livraison trouvée dans le répertoire d'installation OFFLine ")
                                      + StructInfos.InfosParams.DossierInstallOffLine + CRLF
                                      + QStringLiteral("Vérifiez le paramètre d'exécution DIRSOURCE"));
        else
            EchouerInstallation(QStringLiteral("Erreur à l'installation, veuillez vérifier votre connexion internet."));
        break;
    default: break;
    }
}

// Carries the launcher's settings into the suite's INI and its profiles into "Profils.ini". Both
// targets are saved at the very end, so an exception on the way leaves the files on disk as they
// were. Without a suite INI, a launcher folder or a launcher INI it does nothing.
void MigrerParametresLanceur(const QString &FichierIndOdede)
{
    const StructInfosParams &p = StructInfos.InfosParams;
    if (FichierIndOdede.isEmpty() || p.RepInstallLanceur.isEmpty())
        return;
    const QString donnees = RepertoireDonneesLanceur();
    const QString iniLanceur = ConstruireNomFichier(donnees, QStringLiteral("LanceurZEL"), QStringLiteral("ini"));
    if (!QFileInfo(iniLanceur).isFile())
        return;
    TMigrationLanceur migration;
    migration.Lanceur = std::make_unique<rtl::TMemIniFile>(iniLanceur);
    migration.Suite = std::make_unique<rtl::TMemIniFile>(FichierIndOdede);
    migration.Profils = std::make_unique<rtl::TMemIniFile>(FichierProfils(FichierIndOdede));
    gMigration = &migration;
    // Clears the global pointer on every way out, exceptions included. Being declared after
    // migration, it is destroyed first, so gMigration never points to closed files.
    struct Fin {
        ~Fin() { gMigration = nullptr; }
    } fin;

    // The launcher's data folder serves as the default: a value equal to it, ignoring case, is not
    // written.
    CopierValeurLanceur(QStringLiteral("Repertoire"), QStringLiteral("FichierParamCabinet"), donnees, false);
    CopierBooleenLanceur(QStringLiteral("MiseAJour"), QStringLiteral("AutoriserMAJ"), true);
    CopierBooleenLanceur(QStringLiteral("Fichier"), QStringLiteral("IniLectureSeule"), false);
    CopierBooleenLanceur(QStringLiteral("ParamApp"), QStringLiteral("VerrouClient"), false);
    // The launcher numbers its profiles from 1. Each keeps its number in the new file, which
    // leaves section 0 free for the "Par défaut" profile written below.
    const int nb = migration.Lanceur->ReadInteger(QStringLiteral("ParamApp"), QStringLiteral("NbParamEmplacementExe"), 0);

    rtl::TMemIniFile &profils = *migration.Profils;
    const QString section0 = QStringLiteral("ParamEmplacementExe0");
    profils.WriteString(section0, QStringLiteral("Titre"), QStringLiteral("Par défaut"));
    profils.WriteString(section0, QStringLiteral("RepertoireDefaut"), RepertoireDefautProfil());
    for (const QString &code : CodesProfilsLanceur()) {
        // Section 0 describes the products as they are installed now; a product without a known
        // folder gets no key.
        const QString dossier = RecupererRepertoireInstallation(code);
        if (!dossier.isEmpty())
            profils.WriteString(section0, code, dossier);
    }
    QString dossierSuite = QFileInfo(FichierIndOdede).absolutePath();
    for (int k = 1; k <= nb; ++k) {
        const QString section = QStringLiteral("ParamEmplacementExe%1").arg(k);
        CopierValeurLanceur(section, QStringLiteral("Titre"), QString(), true);
        // First folder found in this profile, in the order of CodesProfilsLanceur; the profile's
        // default folder is derived from it.
        QString premier;
        for (const QString &code : CodesProfilsLanceur()) {
            const QString dossier = CopierValeurLanceur(section, code, QString(), true);
            if (premier.isEmpty() && !dossier.isEmpty())
                premier = dossier;
        }
        // The default is the parent of the first product's folder: "/opt/ZEL/Compta" leads to
        // "/opt/ZEL". When the profile has no folder, or has it under Program Files where
        // installing is refused, the parent of the suite INI's folder is used.
        const QString defaut = !premier.isEmpty() && !EstDansProgramFiles(premier) ? ParentDossier(premier)
                                                                                    : ParentDossier(dossierSuite);
        profils.WriteString(section, QStringLiteral("RepertoireDefaut"), defaut);
    }
    // One more than the launcher's count, for section 0: 2 launcher profiles give sections 0, 1
    // and 2, and a count of 3.
    profils.WriteInteger(QStringLiteral("ParamApp"), QStringLiteral("NbParamEmplacementExe"), nb + 1);
    migration.Suite->UpdateFile();
    profils.UpdateFile();
}

// Copies one text of the launcher's INI to the profiles or the suite's INI and returns it. A
// missing key returns Defaut. A key that is present but empty returns an empty text, not Defaut,
// and writes nothing.
QString CopierValeurLanceur(const QString &Section, const QString &Cle, const QString &Defaut, bool VersProfils)
{
    if (!gMigration || !gMigration->Lanceur->ValueExists(Section, Cle))
        return Defaut;
    const QString valeur = gMigration->Lanceur->ReadString(Section, Cle, Defaut);
    // With an empty Defaut, as for the profiles, this writes any value that is not empty.
    if (!valeur.isEmpty() && valeur.compare(Defaut, Qt::CaseInsensitive) != 0)
        (VersProfils ? *gMigration->Profils : *gMigration->Suite).WriteString(Section, Cle, valeur);
    return valeur;
}

// Writes to the suite's INI when the launcher's value differs from Defaut. For AutoriserMAJ, whose
// default is true, a stored false is copied and a stored true writes nothing.
bool CopierBooleenLanceur(const QString &Section, const QString &Cle, bool Defaut)
{
    if (!gMigration || !gMigration->Lanceur->ValueExists(Section, Cle))
        return Defaut;
    const bool valeur = gMigration->Lanceur->ReadBool(Section, Cle, Defaut);
    if (valeur != Defaut)
        gMigration->Suite->WriteBool(Section, Cle, valeur);
    return valeur;
}

// Copies the launcher's shared parameter files into the common folder derived from the suite's INI
// path. Sources that do not exist are skipped, and the originals stay where they are.
void MigrerFichiersLanceur(const QString &FichierIndOdede)
{
    const StructInfosParams &p = StructInfos.InfosParams;
    if (FichierIndOdede.isEmpty() || p.RepInstallLanceur.isEmpty())
        return;
    const QString donnees = RepertoireDonneesLanceur();
    if (!QFileInfo(donnees).isDir())
        return;
    const QString commun = RecupererRepertoireCommun(AjouterAntiSlash(QFileInfo(FichierIndOdede).absolutePath()));
    const QString tousZEL = ConstruireChemin(RecupererRepertoireTousUtilisateurs(), QStringLiteral("ZEL"));
    // The two ".lzel" names appear with two source folders and one target each, so the order of
    // this list is the order in which the copies are tried.
    const QList<QPair<QString, QString>> copies = {
        {donnees, QStringLiteral("ParamCabinet.ini")}, {donnees, QStringLiteral("ParamClients.ini")},
        {donnees, QStringLiteral("DossiersZEL.lzel")}, {tousZEL, QStringLiteral("DossiersZEL.lzel")},
        {donnees, QStringLiteral("ParamsGED.lzel")},   {tousZEL, QStringLiteral("ParamsGED.lzel")},
    };
    // The target folder must exist before the first copy; the deliveries may not have made it.
    QDir().mkpath(commun);
    for (const auto &[dossier, nom] : copies) {
        const QString source = ConstruireChemin(dossier, nom);
        if (QFileInfo(source).isFile())
            CopierFichier(source, ConstruireChemin(commun, nom));
    }
}

// Product codes that can appear as keys in a profile: the installation order without the suite and
// the common component, then a few more products.
const QStringList &CodesProfilsLanceur()
{
    // Built once, at the first call, and returned by reference to static storage; a later change
    // in the lists it reads would not show.
    static const QStringList codes = [] {
        QStringList liste;
        for (const QString &code : OrdreInstallation())
            if (code.compare(CodeSuite(), Qt::CaseInsensitive) != 0 && !EstCodeCommun(code))
                liste.append(code);
        // Four products that the launcher placed but that this installer does not install.
        for (const TInfosApplication &application : ListeApplications()) {
            // The limit is on the total, not on the number added: 12 codes from the installation
            // order leave room for 4 more, 13 for 3.
            if (liste.size() >= 16)
                break;
            if (!application.Code.isEmpty() && RecupererOrdreInstallation(application.Code) == -1
                && application.Code.compare(CodeSuite(), Qt::CaseInsensitive) != 0
                && application.NomInterne.compare(QStringLiteral("LanceurZEL"), Qt::CaseInsensitive) != 0
                && application.NomInterne.compare(QStringLiteral("ZELUpdater"), Qt::CaseInsensitive) != 0)
                liste.append(application.Code);
        }
        return liste;
    }();
    return codes;
}

namespace {
QByteArray CleBrouillage()
{
    // The same key must be in force when a text is written and when it is read back; with another
    // one, DebrouillerTexte does not return the original.
    return Reglage("ZEL_CLE_BROUILLAGE", QStringLiteral("ZEL-Suite/Proxy")).toUtf8();
}
} // namespace

// Turns the text into UTF-8, combines it with the key and writes the bytes as upper-case
// hexadecimal, two characters per byte. An empty text stays empty.
QString BrouillerTexte(const QString &Texte)
{
    if (Texte.isEmpty())
        return QString();
    return QString::fromLatin1(AppliquerXor(Texte.toUtf8(), CleBrouillage()).toHex().toUpper());
}

QString DebrouillerTexte(const QString &Texte)
{
    if (Texte.isEmpty())
        return QString();
    // The steps of BrouillerTexte in reverse; fromHex accepts upper and lower case digits alike.
    return DechiffrerXorEnTexte(QByteArray::fromHex(Texte.toLatin1()), CleBrouillage());
}

// Logs and journals an exception without a box, and in the silent modes ends the run as failed.
// TerminerInstallation calls it too, and relies on this to have set the outcome and the reason.
void JournaliserExceptionSilencieuse(const std::exception &E)
{
    const QString texte = TPersoExceptionCatcher::TexteException(E);
    EcrireLog(texte);
    EcrireJournal(ojDeploiement, false, QStringLiteral("ZELSuite"), -1, TexteJournal(texte));
    // No one is there to decide whether to go on: a silent run ends failed.
    if (StructInfos.InfosParams.Silent || StructInfos.InfosParams.VerySilent) {
        // Set before Terminate, so that a refresh still to come does not start the end steps.
        gFinAtteinte = true;
        gRaisonEchec = TexteJournal(texte);
        SetIssueInstallation(TIssueInstallation::iiEchec);
        rtl::Application().Terminate();
    }
}

// For a search that ends without a refresh having seen the manager leave its waiting state: the
// next refresh in that state then ends the run as having found nothing.
void NoterRechercheTerminee() { gRechercheCommencee = true; }

// Routes exceptions to JournaliserExceptionSilencieuse, both those of the application and those
// that escape a worker thread. To be called before BoucleMessagesSilencieuse.
void PreparerExecutionSilencieuse()
{
    rtl::Application().OnException = JournaliserExceptionSilencieuse;
    // A worker's exception is handled by the silent loop, like a message's.
    rtl::TThread::SetUncaughtHandler([](const QString &Texte) {
        // Posted instead of called, because the handler changes the run's unguarded variables and
        // must do so on the event loop's thread. Texte is captured by value, since the reference
        // may be gone when the loop gets to it.
        rtl::PostToEventLoop([Texte] { JournaliserExceptionSilencieuse(rtl::Exception(Texte)); });
    });
}

void BoucleMessagesSilencieuse()
{
    rtl::TApplication &application = rtl::Application();
    while (!application.Terminated()) {
        // The try block is inside the loop, so an exception does not leave it: it is handled, and
        // Terminated is tested again.
        try {
            application.HandleMessage();
        } catch (const std::exception &E) {
            JournaliserExceptionSilencieuse(E);
        } catch (...) {
            // The handler takes a std::exception, so an exception of another type is replaced by
            // one with a fixed text.
            JournaliserExceptionSilencieuse(rtl::Exception(QStringLiteral("Exception inconnue")));
        }
    }
}

TIssueInstallation IssueInstallation() { return gIssue; }
void SetIssueInstallation(TIssueInstallation Issue) { gIssue = Issue; }

// Empty until a failure or a warning is recorded. LancerInstallation does not clear it;
// ReinitialiserInstallation does.
QString RaisonEchecInstallation() { return gRaisonEchec; }

QStringList ParametresInconnus() { return gParametresInconnus; }

int CodeSortieInstallation()
{
    // Handing over to ZELUpdater counts as a success; a failed run and one still in progress both
    // give 1.
    return gIssue == TIssueInstallation::iiReussie || gIssue == TIssueInstallation::iiRelaisZELUpdater ? 0 : 1;
}

// Brings the state kept here back to its starting values for another run in the same process. The
// manager is released first, before the parameters are reset. FichierJournal and URLServeurMAJ
// keep their values until the next InitialiserInstallation.
void ReinitialiserInstallation()
{
    LibererMAJManager();
    StructInfos = StructInfosInstall();
    gIssue = TIssueInstallation::iiEnCours;
    gFinAtteinte = false;
    gRechercheCommencee = false;
    gRaisonEchec.clear();
    gParametresInconnus.clear();
    rtl::TThread::SetUncaughtHandler(nullptr);
}
