#pragma once
// The installer's own state and steps: the command line read into StructInfosParams, the
// one global record StructInfos, the product selection and its install order, the checks
// before installing, the installation run that follows the update manager, and the end of
// the installation (shortcut, former launcher, the suite's INI and parameter files, the
// common files' channel and proxy keys, the closing action). Main thread only.
#include "installer/DefGestionMAJ.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>

// Build settings: the three update servers that the switches name.
QString ServeurProduction();   // ZEL_SERVEUR_PRODUCTION, else the built-in address
QString ServeurTestBase();     // ends with "/"; ZEL_SERVEUR_TEST, else the built-in address
QString ServeurLocal();        // plain HTTP on port 8080 of this machine

inline constexpr std::uint8_t ActionFermetureNonDonnee = 255;

struct StructInfosParams {
    QString Serveur;
    QString CanalDistribution = QStringLiteral("PROD");
    QString CanalKey;
    QString RepInstall;
    QString RepInstallLanceur;
    bool NoIcons = false;
    bool NoRestart = false;
    bool Silent = false;
    bool VerySilent = false;
    bool LogicielAll = false;
    // Catalogue spellings, each once, in catalogue order.
    QStringList TabCodeLogiciel;
    bool NoZELSuite = false;
    QString DossierInstallOffLine;
    bool PrxyActif = true;
    QString PrxyServeur;
    QString PrxyUtilisateur;
    QString PrxyMotPasse;  // memory only
    std::uint8_t ActionFermeture = ActionFermetureNonDonnee;
};

struct StructInfosLogiciel {
    QString Code;
    QString CodeApp;
    QString Lib;
    QString ClasseID;
    std::int32_t OrdreMAJ = -1;
    bool MAJ = false;
};
using ArrayStructInfosLogiciel = QList<StructInfosLogiciel>;

struct StructInfosInstall {
    StructInfosParams InfosParams;
    std::int16_t ModeInstallation = 0;
    QString CheminInstallation;
    bool ChoixRaccourci = true;
    bool ChoixExecuter = true;
    QString CheminExeZELSuite;
    ArrayStructInfosLogiciel ListeLogiciels;
};

// The installer's one record, for the whole process.
extern StructInfosInstall StructInfos;

// The common files: no catalogue row (their GUID: GUIDCommun).
inline constexpr const char16_t *CodeCommun = u"CZEL";
inline constexpr const char16_t *CodeAppCommun = u"Commun";
inline constexpr const char16_t *LibCommun = u"Fichiers communs ZEL";

// The first "{pf}" becomes the Program Files folder, then the first "{sd}" the system
// drive; case-sensitive; later occurrences stay.
QString RemplacerMacrosDossier(const QString &Dossier);
// StructInfos.InfosParams from the application's arguments; never fails.
void LireLigneCommande();
// The command line, the journal file, the update manager, the installation folder, the
// product selection and the shared web client, in that order.
void InitialiserInstallation();

// Selection and order.
void ConstruireListeLogiciels();
std::int32_t RecupererOrdreInstallation(const QString &Code);
ArrayStructInfosLogiciel TrierListeLogicielAMAJ();

// The checks before installing; the first that fails is journaled, shown outside
// VERYSILENT, and gives false.
bool VerifierPrerequisInstallation();
void AfficherErreurInstallation(const QString &Texte);
void AfficherAvertissementInstallation(const QString &Texte);

// A fresh manager queues every selected product and starts the search.
void LancerInstallation();
// The reaction to each refresh of the manager.
void ActualiserEtatInstallation();
// The end of the installation, once the manager reports every product done: the former
// launcher stopped, the suite's shortcut, migration, INI, parameter file and profiles,
// the closing action, the common files' channel and proxy keys, the former uninstaller,
// and in the silent modes the suite's start and the program's end.
class TGlobalMAJManager;
void TerminerInstallation(TGlobalMAJManager &Manager);

// The former launcher's settings and files, into the suite's INI and "Profils.ini".
void MigrerParametresLanceur(const QString &FichierIndOdede);
void MigrerFichiersLanceur(const QString &FichierIndOdede);
QString CopierValeurLanceur(const QString &Section, const QString &Cle, const QString &Defaut, bool VersProfils);
bool CopierBooleenLanceur(const QString &Section, const QString &Cle, bool Defaut);

// The launcher's 16 profile codes: the twelve products of the install order, then four more.
const QStringList &CodesProfilsLanceur();

// The suite's text scrambler for the proxy password of the common files' INI; the suite's
// other programs read it back with DebrouillerTexte.
QString BrouillerTexte(const QString &Texte);
QString DebrouillerTexte(const QString &Texte);

// The silent modes: one message at a time until the application is terminated; an
// exception that escapes a message's handling is journaled (operation 2, failure, "ZELSuite",
// configuration -1) and the loop goes on. JournaliserExceptionSilencieuse is also the
// application's exception handler there, since no box can be shown.
void BoucleMessagesSilencieuse();
// Journals the exception; in the silent modes the run then ends failed (nobody is there to
// decide whether going on is safe).
void JournaliserExceptionSilencieuse(const std::exception &E);
// The silent modes' handlers: the application's exceptions and those escaping any thread
// go to JournaliserExceptionSilencieuse, the latter on the main thread.
void PreparerExecutionSilencieuse();
// The manager's search has ended once in this run: a manager back to waiting then means
// that nothing will be installed.
void NoterRechercheTerminee();
// The journal text of the run's last failure; empty while none.
QString RaisonEchecInstallation();
// The switches of the last LireLigneCommande that name nothing the program knows.
QStringList ParametresInconnus();

// How a silent run ended, for the process's exit status.
enum class TIssueInstallation { iiEnCours, iiReussie, iiEchec, iiRelaisZELUpdater };
TIssueInstallation IssueInstallation();
void SetIssueInstallation(TIssueInstallation Issue);
// 0 for a success or a hand-over to the updater, 1 otherwise.
int CodeSortieInstallation();

// Back to the state of a fresh process (tests).
void ReinitialiserInstallation();
