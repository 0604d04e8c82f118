/*
 * Answers questions about the screen, running processes, session and rights, starts and stops
 * programs, and writes desktop entries and per-user registry keys, mostly by calling the os
 * helpers. Each process search walks a snapshot taken for that call, so its answer may already be
 * out of date when it returns. The search and the stop share one comparison of names, which the
 * search alone widens with a process's other names. Most failures come back as a plain result, but
 * CreerRaccourci throws and also sets the last error.
 */
#include "foundation/GlobalProcessus.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "platform/os/CommandLine.h"
#include "platform/os/DesktopEntry.h"
#include "platform/os/Processes.h"
#include "platform/os/Registry.h"
#include "platform/os/Session.h"
#include "platform/os/Shell.h"
#include "platform/os/SingleInstance.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// Gives the text after the last slash: "/opt/bin/outil" gives "outil", and a name without a slash
// comes back whole.
QString nomFichier(const QString &chemin)
{
    const qsizetype slash = chemin.lastIndexOf(u'/');
    return slash < 0 ? chemin : chemin.mid(slash + 1);
}

// Compares whole names, never parts of them. An unreadable path is empty and is left out of the
// comparison, otherwise an empty name would match it.
bool memeNom(const os::TProcessEntry &processus, const QString &nom)
{
    return processus.ExeName.compare(nom, Qt::CaseInsensitive) == 0
        || (!processus.ExePath.isEmpty() && processus.ExePath.compare(nom, Qt::CaseInsensitive) == 0);
}

// Also the other names the process goes by: a Windows program run by Wine shows its own
// name only in its first argument.
bool porteLeNom(const os::TProcessEntry &processus, const QString &nom)
{
    // Only ProgrammeEnCours accepts these other names. TerminerProgramme calls memeNom directly,
    // so a process known only by another name is found but not stopped.
    return memeNom(processus, nom) || processus.Names.contains(nom, Qt::CaseInsensitive);
}

} // namespace

std::uint16_t ProfondeurCouleurs()
{
    // The cast gives null both when there is no application object and when it is not a graphical
    // one, so the screen is asked for only when Qt can have one.
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QScreen *screen = application ? QGuiApplication::primaryScreen() : nullptr;
    return static_cast<std::uint16_t>(screen ? screen->depth() : 32);
}

// A depth of 8 gives 256 and a depth of 24 gives 16777216; the powers are whole numbers that a
// double holds exactly.
std::int64_t NombreCouleurs() { return std::llround(std::pow(2.0, ProfondeurCouleurs())); }

bool EcranPeuDeCouleurs() { return NombreCouleurs() <= 256; }

bool ProgrammeEnCours(const QString &NomExe, std::uint32_t &PID, std::uint32_t Session)
{
    // PID is written only on a match, so it keeps the caller's value when the result is false. The
    // walk does not stop at the first match: with several, the last one in the snapshot is
    // reported. Session 0 means any session.
    bool trouve = false;
    for (const os::TProcessEntry &processus : os::ProcessSnapshot()) {
        if (!porteLeNom(processus, NomExe) || (Session != 0 && processus.Session != Session))
            continue;
        PID = static_cast<std::uint32_t>(processus.Pid);
        trouve = true;
    }
    return trouve;
}

bool ProcessusExiste(std::uint32_t PID) { return os::ProcessExists(PID); }

std::uint32_t SessionCourante() { return os::CurrentSession(); }

std::uint32_t LancerProgramme(const QString &Exe, const QString &Parametres, bool Visible, bool Attendre,
                              const QString &DossierCourant)
{
    os::TSpawnOptions options;
    options.WorkingFolder = DossierCourant;
    // -1 waits without limit and 0 returns at once. After a wait, the id returned is that of a
    // process that has ended.
    options.WaitMs = Attendre ? -1 : 0;
    return static_cast<std::uint32_t>(os::SpawnProcess(Exe, os::SplitCommandLine(Parametres), options));
}

bool TerminerProgramme(const QString &Exe, bool VerifierChemin)
{
    // For "/opt/bin/outil" with the path check, "outil" selects the candidates and the loop then
    // requires the full path. Without the check, Exe is compared as given, so it may be either a
    // name or a path.
    const QString nom = VerifierChemin ? nomFichier(Exe) : Exe;
    bool resultat = false;
    for (const os::TProcessEntry &processus : os::ProcessSnapshot()) {
        if (!memeNom(processus, nom))
            continue;
        // A process whose path cannot be read may be another program of the same name: spared.
        if (VerifierChemin && (processus.ExePath.isEmpty() || processus.ExePath.compare(Exe, Qt::CaseInsensitive) != 0))
            continue;
        resultat = os::KillProcess(processus.Pid);
    }
    return resultat;
}

void LancerShell(const QString &Fichier, const QString &Parametres, bool Administrateur)
{
    os::ShellExecute(Fichier, os::SplitCommandLine(Parametres), Administrateur);
}

int OuvrirDocument(const QString &Fichier, int Affichage) { return os::ShellOpenDocument(Fichier); }

void CreerRaccourci(const QString &Cible, const QString &Arguments, const QString &Nom, const QString &Dossier,
                    const QString &NomExistant)
{
    const QString existant = NomExistant.isEmpty() ? QString() : ConstruireNomFichier(Dossier, NomExistant, QStringLiteral("desktop"));
    // A NomExistant whose file is missing is ignored, and the entry is then written under Nom.
    const bool miseAJour = !existant.isEmpty() && QFileInfo::exists(existant);
    const QString fichier = miseAJour ? existant : ConstruireNomFichier(Dossier, Nom, QStringLiteral("desktop"));

    os::TDesktopEntry entree;
    // The test is on the chosen file, since Nom.desktop may exist too. An existing entry that
    // cannot be loaded must stop the work here: saving would replace it with one that lacks its
    // other keys.
    if (QFileInfo::exists(fichier) && !entree.Load(fichier)) {
        rtl::SetLastError(rtl::ERROR_ACCESS_DENIED);
        throw rtl::EOSError(QStringLiteral("Lecture impossible du raccourci %1").arg(fichier));
    }
    QStringList arguments = os::SplitCommandLine(Arguments);
    if (Arguments.isEmpty() && entree.HasKey(QStringLiteral("Exec"))) {
        // Without new arguments, those of the existing shortcut stay.
        const QStringList anciens = os::TDesktopEntry::SplitExecLine(entree.Value(QStringLiteral("Exec")));
        // The first word of the old Exec line is the program, which Cible replaces, so only what
        // follows it is kept: "outil -a b" leaves "-a" and "b".
        arguments = anciens.mid(1);
    }
    // Type and Name are filled in only when absent, so an existing shortcut keeps its displayed
    // name even when Nom differs. Exec and Path below are replaced at each call.
    if (!entree.HasKey(QStringLiteral("Type")))
        entree.SetValue(QStringLiteral("Type"), QStringLiteral("Application"));
    if (!entree.HasKey(QStringLiteral("Name")))
        entree.SetValue(QStringLiteral("Name"), Nom);
    entree.SetValue(QStringLiteral("Exec"), os::TDesktopEntry::ExecLine(Cible, arguments));
    entree.SetValue(QStringLiteral("Path"), QFileInfo(Cible).absolutePath());
    if (!entree.Save(fichier)) {
        rtl::SetLastError(rtl::ERROR_ACCESS_DENIED);
        throw rtl::EOSError(rtl::SysErrorMessage(rtl::ERROR_ACCESS_DENIED));
    }
}

// Links the extension to ProgID, then gives ProgID its icon and its open command. Nothing is
// rolled back: when a step fails, the keys written before it stay.
bool AssocierExtension(const QString &ProgID, const QString &Extension, const QString &Exe)
{
    try {
        os::TRegistry registre;
        registre.SetRootKey(os::HKEY_CURRENT_USER);
        const QString classes = QStringLiteral("\\SOFTWARE\\Classes\\");
        // Creates the key if needed, writes its default value and closes it again. The throw
        // leaves the whole sequence for the catch below, which turns it into false.
        auto valeurParDefaut = [&](const QString &cle, const QString &valeur) {
            if (!registre.OpenKey(classes + cle, true))
                throw rtl::EOSError(QStringLiteral("Clé inaccessible : ") + cle);
            registre.WriteString(QString(), valeur);
            registre.CloseKey();
        };
        valeurParDefaut(Extension, ProgID);
        valeurParDefaut(ProgID, ProgID);
        valeurParDefaut(ProgID + QStringLiteral("\\DefaultIcon"), Exe);
        // For /opt/outil the command is "/opt/outil" "%1". The quotes keep a program path or a
        // document name with blanks as one argument.
        valeurParDefaut(ProgID + QStringLiteral("\\shell\\open\\command"), u'"' + Exe + QStringLiteral("\" \"%1\""));
        if (!registre.OpenKey(classes + ProgID, true))
            return false;
        // A value already present is left as it is.
        if (!registre.ValueExists(QStringLiteral("URL Protocol")))
            registre.WriteString(QStringLiteral("URL Protocol"), QString());
        registre.CloseKey();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool EstAdministrateur() { return os::IsEffectiveRoot(); }

bool EstGroupeAdministrateurs() { return os::IsInAdministratorsGroup(); }

bool ActiverInstancePrecedente(const QString &Titre)
{
    // Every program of the suite has the same class of hidden main window: the title alone
    // tells the copies apart.
    return os::ClaimSingleInstance(QStringLiteral("TApplication|") + Titre);
}

// Action runs later, when another copy asks, and not during this call, so whatever it captures
// must still be alive then.
void DefinirActivationInstance(std::function<void()> Action) { os::SetActivationHandler(std::move(Action)); }

bool EstSessionDistante() { return os::IsRemoteSession(); }

bool DebogueurActif() { return os::IsDebuggerAttached(); }
