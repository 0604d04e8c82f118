#pragma once
// Look-ups of the running application in the catalogue, and the folders of the suite's
// applications: install folder (registry "AppExe", else an INI in the Windows folder), data
// folder (beside the program unless an INI beside it redirects it), the shared "Commun"
// folder and the root of migration copies. Main thread only.
#include <QString>
#include <cstdint>

// The running application's row (its declared CodeApplication); 65535 when none.
std::uint16_t RecupererIndiceApplicationCourante();
// Whether the running application is row Index; false outside 0..26.
bool EstApplication(int Index);
// The row's document extension; -1 means the running application; empty outside the catalogue.
QString RecupererExtensionDossier(int Index);
// "<Libelle> (*.<ext>)|*.<ext>"; Index -1 means the running application.
QString RecupererFiltreFichier(const QString &Libelle, int Index = -1);

// Writes the program's folder to "AppExe" of the current user's key "\Software\ZEL\<Nom>"
// when it holds something else.
void MettreAJourAppExe(const QString &Nom);
// The row's internal name with a trailing "\" (a registry key); empty for an unknown code.
QString RecupererCleApplication(const QString &Code);
// "zel<Code>.ini" in the Windows folder.
QString RecupererFichierIniWindows(const QString &Code);
// The install folder as "AppExe" holds it, else as the Windows-folder INI gives it; empty.
QString RecupererRepertoireInstallation(const QString &Code);
bool SuiteInstallee();

// Mode 0: the data folder, Mode 1: the shared data folder, of the application whose program
// lies in RepExe and whose INI is Nom.ini. Ends with "/" and exists on return; raises
// rtl::EInOutError when it cannot be created.
QString CalculerRepertoireDonnees(int Mode, const QString &RepExe = QString(), const QString &Nom = QString());
// The running application's data folder, computed once per process.
QString RecupererRepertoireDonnees();
// Forgets the cached data folder (the end of the process, tests).
void ViderCacheRepertoireDonnees();

bool EstDispositionPartagee(const QString &RepExe = QString());
// "Commun/" in the parent folder of RepExe (empty: the program's folder).
QString RecupererRepertoireCommun(const QString &RepExe = QString());
// 0 shared layout; 1 data elsewhere than RepExe; 2 data in RepExe.
int RecupererModeRepertoireDonnees(const QString &RepExe = QString(), const QString &Nom = QString());
// "VirtualStore" of the local application data, followed by RepExe, with "/".
QString RecupererDossierVirtualStore(const QString &RepExe);
// "ZEL/<NomApplication>/" in the user's private temporary folder.
QString RecupererRepertoireSauvegarde();
