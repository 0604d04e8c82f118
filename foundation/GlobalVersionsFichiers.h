#pragma once
// File dates, version texts and access rights of files and folders.
#include "platform/os/FileVersion.h"
#include "platform/rtl/LastError.h"

#include <QString>

// The last-modification date and time (local, a link followed), as the format settings
// write a date-time; empty when the file does not exist.
QString RecupererDateHeureFichier(const QString &Chemin);
// The same date in the short date format; empty when it cannot be read.
QString RecupererDateFichier(const QString &Chemin);

bool LireInfosVersionFichier(const QString &Chemin, os::VS_FIXEDFILEINFO &Infos);
// "5.2.0.17" complete; "5.2" short ("6" when the minor number is 0); empty without version.
QString RecupererVersionFichier(const QString &Chemin, bool Complet);

// Whether the current user may write to the file or folder. Raises rtl::EInOutError with
// the system's text for a missing path; false when it cannot be shown to be writable.
bool VerifierDroitEcriture(const QString &Chemin);

// Adds the trustee's entry with the access mask to the path's ACL, inherited by what is
// created inside a folder.
bool DonnerAccesFichier(const QString &Chemin, const QString &NomUtilisateur, rtl::DWORD Masque);
// Opens the path to every local user ("Tout le monde"): read and execute; the owner keeps
// write, nobody else gets it.
bool DonnerAccesToutLeMonde(const QString &Chemin);
