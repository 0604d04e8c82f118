/*
 * Finds the program's standard folders, builds and splits path strings, and lists, copies,
 * deletes, backs up and checks files on disk. The path helpers work on text alone, with "/" as
 * separator, and the disk operations build on them and on one shared existence test that refuses
 * folders. The functions keep no state between calls. Most failures come back as false, zero or an
 * empty string, and copying and deleting also set the runtime's last error when the source is
 * missing. DateFichier throws instead, and CalculerMD5Fichier lets stream exceptions through.
 */
#include "foundation/GlobalFichiersDossiers.h"

#include "foundation/GlobalDialogues.h"
#include "platform/os/AccessRights.h"
#include "platform/os/Files.h"
#include "platform/os/Md5.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTailleBloc = 16384;
// The Windows and system folders keep the limit of the system call's 144-character buffer.
constexpr int kLimiteRepertoireWindows = 143;

// A path of 143 characters passes unchanged, while one of 144 gives an empty string rather than a
// truncated path that would name another folder.
QString limite144(const QString &chemin) { return chemin.size() > kLimiteRepertoireWindows ? QString() : chemin; }

// ExtractFileExt: from the last "." of the name part, dot included; empty without one.
QString extensionDe(const QString &Nom)
{
    const qsizetype point = Nom.lastIndexOf(u'.');
    // A dot before the last "/" belongs to a folder: in "/a.b/c" the dot is at 2 and the slash at
    // 4, so there is no extension.
    if (point < 0 || point < Nom.lastIndexOf(u'/'))
        return QString();
    return Nom.mid(point);
}

// Follows symbolic links, so a link whose target is gone counts as missing. Anything that is not a
// folder counts as a file.
bool existeFichier(const QString &chemin)
{
    struct stat st {};
    return ::stat(QFile::encodeName(chemin).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Appends to Liste without clearing it. False means either a failed listing or no match, but the
// warning is shown only for the failure or an empty folder name.
bool lister(const QString &Dossier, rtl::TStrings &Liste, const QString &Masque, bool Recursif, bool CheminComplet,
            bool AvecMessage, os::TEntryKind genre)
{
    QStringList trouves;
    if (Dossier.isEmpty() || !os::ListEntries(Dossier, Masque, genre, Recursif, CheminComplet, trouves)) {
        if (AvecMessage)
            AfficherAvertissement(QStringLiteral("Répertoire incorrect !"));
        return false;
    }
    for (const QString &entree : trouves)
        Liste.Add(entree);
    return !trouves.isEmpty();
}

} // namespace

QString RecupererRepertoireExe() { return AjouterAntiSlash(QFileInfo(rtl::Application().ExeName()).absolutePath()); }

QString RecupererRepertoireTemp() { return AjouterAntiSlash(os::SpecialFolder(os::TSpecialFolder::Temp)); }

QString RecupererRepertoireWindows() { return limite144(os::SpecialFolder(os::TSpecialFolder::Windows)); }

QString RecupererRepertoireSysteme() { return limite144(os::SpecialFolder(os::TSpecialFolder::System)); }

QString RecupererRepertoireTousUtilisateurs() { return os::SpecialFolder(os::TSpecialFolder::AllUsersProfile); }

QString RecupererRepertoireSpecial(int CSIDL) { return os::SpecialFolderFromCsidl(CSIDL); }

QString GetNomUtilisateur() { return os::UserName().left(80); }

QString AjouterAntiSlash(const QString &Chemin)
{
    // An empty path stays empty: adding "/" would turn a relative name into one at the root.
    // NomFichierTemporaire also relies on this to detect a missing temporary folder.
    if (Chemin.isEmpty() || Chemin.endsWith(u'/'))
        return Chemin;
    return Chemin + u'/';
}

QString AjouterPointExtension(const QString &Ext)
{
    if (Ext.isEmpty() || Ext.startsWith(u'.'))
        return Ext;
    return u'.' + Ext;
}

QString ConstruireNomFichier(const QString &Dossier, const QString &Nom, const QString &Ext)
{
    return AjouterAntiSlash(Dossier) + Nom + AjouterPointExtension(Ext);
}

QString ConstruireChemin(const QString &Dossier, const QString &Nom) { return AjouterAntiSlash(Dossier) + Nom; }

QString SupprimerExtension(const QString &Nom)
{
    const qsizetype point = Nom.lastIndexOf(u'.');
    return point < 0 ? Nom : Nom.left(point);
}

QString ExtraireNomSansExtension(const QString &Nom) { return SupprimerExtension(Nom); }

// Without the dot: "photo.jpg" gives "JPG", and a name without extension gives an empty string.
QString ExtensionMajuscule(const QString &Nom) { return extensionDe(Nom).mid(1).toUpper(); }

// The suffix goes before the extension: "photo.jpg" with "_2" gives "photo_2.jpg". Without an
// extension it goes at the end.
QString AjouterSuffixeFichier(const QString &Nom, const QString &Suffixe)
{
    const QString extension = extensionDe(Nom);
    return Nom.left(Nom.size() - extension.size()) + Suffixe + extension;
}

QString NomFichierTemporaire(const QString &Prefixe)
{
    const QString dossier = RecupererRepertoireTemp();
    if (dossier.isEmpty())
        return QString();  // no private folder: better no name than one in the working folder
    for (;;) {
        // Unpredictable, so that nobody can plant the name before the caller creates it.
        const QString nom = dossier + Prefixe + QString::number(QRandomGenerator::system()->generate64(), 36);
        struct stat st {};
        // lstat does not follow links, so a dangling link still counts as a taken name. Only
        // ENOENT proves the name free; any other result draws a new one. The file itself is left
        // for the caller to create.
        if (::lstat(QFile::encodeName(nom).constData(), &st) != 0 && errno == ENOENT)
            return nom;
    }
}

bool ListerFichiers(const QString &Dossier, rtl::TStrings &Liste, const QString &Masque, bool Recursif,
                    bool CheminComplet, bool AvecMessage)
{
    return lister(Dossier, Liste, Masque, Recursif, CheminComplet, AvecMessage, os::TEntryKind::Files);
}

bool ListerRepertoires(const QString &Dossier, rtl::TStrings &Liste, const QString &Masque, bool Recursif,
                       bool CheminComplet, bool AvecMessage)
{
    return lister(Dossier, Liste, Masque, Recursif, CheminComplet, AvecMessage, os::TEntryKind::Folders);
}

// Zero stands for a missing file, a folder and an empty file alike, so a caller who must tell them
// apart has to test existence first.
std::int64_t TailleFichier(const QString &Fichier)
{
    struct stat st {};
    if (::stat(QFile::encodeName(Fichier).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return st.st_size;
}

rtl::TDateTime DateFichier(const QString &Fichier)
{
    QDateTime instant;
    if (!os::ModificationTime(Fichier, instant))
        throw rtl::EInOutError(QStringLiteral("Lecture imposible de : ") + Fichier);
    return rtl::QDateTimeToDateTime(instant);
}

bool CopierFichier(const QString &Source, const QString &Cible)
{
    if (!existeFichier(Source))
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    return os::CopyFileKeepingDates(Source, Cible);
}

bool CopierFichierVersRepertoire(const QString &DossierSource, const QString &DossierCible, const QString &Nom,
                                 const QString &Ext)
{
    // mkpath creates missing parents and succeeds if the folder is already there. It runs before
    // the source is checked, so a missing source can still leave a new target folder.
    if (!QDir().mkpath(DossierCible))
        return rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND), false;
    return CopierFichier(ConstruireNomFichier(DossierSource, Nom, Ext), ConstruireNomFichier(DossierCible, Nom, Ext));
}

bool SupprimerFichier(const QString &Fichier, bool Corbeille)
{
    if (!existeFichier(Fichier))
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    if (Corbeille)
        return os::MoveToTrash(Fichier);
    return os::DeleteFile(Fichier);
}

bool SupprimerRepertoire(const QString &Dossier)
{
    if (os::RemoveTree(Dossier))
        return true;
    if (rtl::GetLastError() == rtl::ERROR_FILE_NOT_FOUND)
        rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND);  // a missing folder, as the runtime's error said
    return false;
}

bool SauvegarderFichierTilde(const QString &Fichier, bool Renommer)
{
    // With no file there is nothing to back up, which counts as success, so a first save can go
    // ahead.
    if (!existeFichier(Fichier))
        return true;
    const QString tilde = Fichier + u'~';
    // The previous backup must go first to free the name; if it cannot be deleted, the current
    // file is left untouched.
    if (existeFichier(tilde) && !os::DeleteFile(tilde))
        return false;
    return Renommer ? os::RenameFile(Fichier, tilde) : CopierFichier(Fichier, tilde);
}

// True only when the file exists and its path is positively reported read-only; a failed query
// gives false, like a writable file.
bool VerifierDossierVerrouille(const QString &Fichier, bool Avertir)
{
    bool lectureSeule = false;
    if (!existeFichier(Fichier) || !os::IsReadOnlyPath(Fichier, lectureSeule) || !lectureSeule)
        return false;
    if (Avertir)
        AfficherAvertissement(QStringLiteral("ATTENTION ! Le dossier \"%1\" est verrouillé.\r\n"
                                             "Vous ne pourrez pas enregistrer vos modifications !")
                                  .arg(QFileInfo(Fichier).fileName()));
    return true;
}

// True means the file could be opened for reading and writing; false means it is missing or the
// opening failed. The warning is skipped when the file is the one named by NomPrecedentFichier.
bool AvertirFichierUtilise(const QString &Fichier, bool Avertir, const QString &NomPrecedentFichier)
{
    if (!existeFichier(Fichier))
        return false;
    try {
        // The stream is only a trial: it is destroyed on leaving the block, so the file is not
        // held open afterwards.
        rtl::TFileStream essai(Fichier, rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
        return true;
    } catch (const rtl::EStreamError &) {
    }
    if (Avertir && Fichier != NomPrecedentFichier)
        AfficherAvertissement(
            QStringLiteral("ATTENTION ! Le fichier \"%1\" est peut-être déjà en cours d'utilisation !").arg(Fichier));
    return false;
}

// Reads from the stream's current position without rewinding, so the caller must position it
// first. A null stream gives an empty string, whereas a stream with nothing left gives the digest
// of zero bytes.
QString CalculerMD5Flux(rtl::TStream *Flux)
{
    if (!Flux)
        return QString();
    os::TMd5 md5;
    char bloc[kTailleBloc];
    for (;;) {
        const std::int64_t lus = Flux->Read(bloc, sizeof bloc);
        if (lus <= 0)
            break;
        // Only the bytes just read are hashed, as a block may be partly filled: 20000 bytes read
        // in full blocks give 16384, then 3616.
        md5.Update(bloc, lus);
    }
    return md5.HexDigest();
}

QString CalculerMD5Fichier(const QString &Fichier)
{
    rtl::TFileStream flux(Fichier, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    return CalculerMD5Flux(&flux);
}

bool VerifierFichier(const QString &Fichier, std::int64_t Taille, const QString &MD5)
{
    // An expected size of zero means no check at all: even a missing file passes.
    if (Taille == 0)
        return true;
    // Comparing sizes first avoids reading the whole file when the length already differs.
    if (Taille < 0 || !existeFichier(Fichier) || TailleFichier(Fichier) != Taille)
        return false;
    try {
        // The comparison is case-sensitive, so MD5 must use the same letter case as HexDigest.
        return CalculerMD5Fichier(Fichier) == MD5;
    } catch (const rtl::Exception &) {
        return false;
    }
}
