#pragma once
// The library's routines around other processes and the desktop: colour depth, finding,
// starting and stopping programs, opening files and addresses, elevation, desktop
// shortcuts, the document-type association, the administrator tests, the single-instance
// probe, the remote-session and debugger tests. They show nothing and keep no state, except
// that the process which wins the single-instance probe answers later copies.
//
// Command lines (`Parametres`) are split into arguments by os::SplitCommandLine and never
// handed to a shell.
#include <QString>
#include <cstdint>
#include <functional>

// Screen.
std::uint16_t ProfondeurCouleurs();   // bits per pixel of the primary screen; 32 without one
std::int64_t NombreCouleurs();        // 2 raised to ProfondeurCouleurs (2^32 does not fit 32 bits)
bool EcranPeuDeCouleurs();            // 256 colours or fewer

// Processes. Names are compared without regard to case, with the executable's file name
// or its full path.
bool ProgrammeEnCours(const QString &NomExe, std::uint32_t &PID, std::uint32_t Session = 0);
bool ProcessusExiste(std::uint32_t PID);
// The session ProgrammeEnCours restricts to (that of the calling process).
std::uint32_t SessionCourante();
// Starts Exe with the arguments of Parametres in a new process group, in DossierCourant
// (empty: the caller's); with Attendre, waits for its end without limit. The new
// process's id, 0 when it could not start. `Visible` has no effect here: a program shows
// its own windows.
std::uint32_t LancerProgramme(const QString &Exe, const QString &Parametres, bool Visible = true, bool Attendre = false,
                              const QString &DossierCourant = QString());
// Stops every process of that name; with VerifierChemin only the file name selects and
// the full path must then equal Exe. A process whose path cannot be read is spared. The
// outcome of the last stop tried; false when none was tried.
bool TerminerProgramme(const QString &Exe, bool VerifierChemin);

// Shell.
// "runas" when Administrateur (through the elevation command), else "open"; no wait, no result.
void LancerShell(const QString &Fichier, const QString &Parametres, bool Administrateur);
// The shell's result: above 32 on success. `Affichage` (the show command) has no effect here.
int OuvrirDocument(const QString &Fichier, int Affichage = 1);
// Creates or updates the desktop entry NomExistant.desktop (when it exists) or
// Nom.desktop in Dossier: Exec runs Cible with Arguments (kept when Arguments is empty),
// Path is Cible's folder; every other key of an existing entry is kept. Raises
// rtl::EOSError when the entry cannot be written.
void CreerRaccourci(const QString &Cible, const QString &Arguments, const QString &Nom, const QString &Dossier,
                    const QString &NomExistant = QString());
// The document type's keys under the current user's "SOFTWARE\Classes\"; false when a step failed.
bool AssocierExtension(const QString &ProgID, const QString &Extension, const QString &Exe);

// Rights and session.
bool EstAdministrateur();         // effective uid 0
bool EstGroupeAdministrateurs();  // root, or a member of sudo or wheel even when not elevated
// True when no other copy of this user's programs answers for Titre: this process then
// answers for it. False when one did: it was asked to come forward.
bool ActiverInstancePrecedente(const QString &Titre);
// What this program does when a later copy asks it to come forward (main thread).
void DefinirActivationInstance(std::function<void()> Action);
bool EstSessionDistante();
// A debugger (any tracer) is attached to the process.
bool DebogueurActif();
