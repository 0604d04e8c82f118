#pragma once
// The library's file-system routines. Paths use "/"; folders built here end with "/".
// Routines that copy or delete return false and leave the thread's last error (Windows
// numbering) set; they show nothing unless asked to. Sizes are 64-bit.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

namespace rtl {
class TStream;
class TStrings;
} // namespace rtl

// Folders and names.
QString RecupererRepertoireExe();                 // the program's folder, with "/"
QString RecupererRepertoireTemp();                // the user's private temporary folder, with "/"; empty when none
QString RecupererRepertoireWindows();             // the "Windows" folder of the special-folders table
QString RecupererRepertoireSysteme();             // its "System" folder
QString RecupererRepertoireTousUtilisateurs();    // ALLUSERSPROFILE, else the common application data
QString RecupererRepertoireSpecial(int CSIDL);    // without a trailing "/"
QString GetNomUtilisateur();                      // the session's user name (at most 80 characters)

QString AjouterAntiSlash(const QString &Chemin);
QString AjouterPointExtension(const QString &Ext);
QString ConstruireNomFichier(const QString &Dossier, const QString &Nom, const QString &Ext);
QString ConstruireChemin(const QString &Dossier, const QString &Nom);
QString SupprimerExtension(const QString &Nom);
QString ExtraireNomSansExtension(const QString &Nom);
QString ExtensionMajuscule(const QString &Nom);
QString AjouterSuffixeFichier(const QString &Nom, const QString &Suffixe);
// The temporary folder, Prefixe and an unpredictable part; the name is absent at the call
// and nothing is created (whoever creates it there uses O_EXCL). Empty when the user has
// no private temporary folder.
QString NomFichierTemporaire(const QString &Prefixe);

// Listing: appends matching entries (the list is not cleared); true when at least one was
// added. A folder that cannot be searched gives false and, with AvecMessage, the warning
// "Répertoire incorrect !".
bool ListerFichiers(const QString &Dossier, rtl::TStrings &Liste, const QString &Masque, bool Recursif,
                    bool CheminComplet, bool AvecMessage);
bool ListerRepertoires(const QString &Dossier, rtl::TStrings &Liste, const QString &Masque, bool Recursif,
                       bool CheminComplet, bool AvecMessage);

// Files.
std::int64_t TailleFichier(const QString &Fichier);  // 0 when the file does not exist
// Raises rtl::EInOutError "Lecture imposible de : <path>" when the date cannot be read.
rtl::TDateTime DateFichier(const QString &Fichier);
bool CopierFichier(const QString &Source, const QString &Cible);
bool CopierFichierVersRepertoire(const QString &DossierSource, const QString &DossierCible, const QString &Nom,
                                 const QString &Ext);
bool SupprimerFichier(const QString &Fichier, bool Corbeille);
bool SupprimerRepertoire(const QString &Dossier);
bool SauvegarderFichierTilde(const QString &Fichier, bool Renommer);
bool VerifierDossierVerrouille(const QString &Fichier, bool Avertir);
bool AvertirFichierUtilise(const QString &Fichier, bool Avertir, const QString &NomPrecedentFichier = QString());

// MD5 as 32 lower-case hexadecimal digits, read in blocks of 16 KB.
QString CalculerMD5Flux(rtl::TStream *Flux);  // from the position to the end; empty without a stream
QString CalculerMD5Fichier(const QString &Fichier);  // raises for a missing file
// Size 0: true at once (a delivery entry of size 0 asks for a deletion). A negative size
// is refused. Otherwise the file must exist with that size and that MD5, compared exactly.
bool VerifierFichier(const QString &Fichier, std::int64_t Taille, const QString &MD5);
