/*
 * Installs one delivery's files over the installed ones and records the result, or puts the
 * originals back. EffectuerMiseAJour drives it: texts and paths are checked, each download is
 * staged beside its target and verified, the files go in place one by one, then either the
 * manifest and version keys are written or the backups are restored. The steps share per-call
 * state that makes their order matter: VerifierFichiersMAJ fills FCopiesPreparees, which
 * CopierVersCible consumes, and Sauvegarder fills FSauvegardes, without which Restaurer refuses a
 * file. Every outcome of a non-null delivery that returns normally is reported through
 * EnvoyerResultat.
 */
#include "installer/DeployerMAJ.h"

#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalPipes.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "installer/DefJournalMAJ.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "platform/os/Files.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/StringList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Ends with a separator because EcrireFichierDat appends the name of the manifest's folder to it.
const QString CleUninstall = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

// True for a regular file only: a folder, or a link whose target is gone, counts as absent.
bool existe(const QString &chemin) { return QFileInfo(chemin).isFile(); }

QString sansSeparateurFinal(QString chemin)
{
    // Stops at one character so that "/" stays "/"; "/a//" becomes "/a".
    while (chemin.size() > 1 && chemin.endsWith(u'/'))
        chemin.chop(1);
    return chemin;
}

QString joindre(const QString &dossier, const QString &nom)
{
    // "/opt/app\" and "bin\x.exe" give "/opt/app/bin/x.exe". An empty folder gives "/x.exe", an
    // absolute path that VerifierChemins then tests like the others.
    return sansSeparateurFinal(CheminLivraison(dossier)) + u'/' + CheminLivraison(nom);
}

QString cible(const TFichierMAJ &f) { return joindre(f.Destination(), f.Nom()); }
QString actuel(const TFichierMAJ &f) { return joindre(f.EmplacementActuel(), f.Nom()); }

bool creerDossierDe(const QString &fichier) { return QDir().mkpath(QFileInfo(fichier).absolutePath()); }

// Creates the folder of `fichier` and its parents, noting in `crees` each one it made and
// in `connus` the folder, which is then not looked at again.
bool creerDossierNote(const QString &fichier, QStringList &crees, os::TKnownFolders &connus)
{
    const QString dossier = QFileInfo(fichier).absolutePath();
    if (connus.Knows(dossier))
        return true;
    QStringList manquants;
    // Climbs to the nearest existing ancestor. With only "/a" present, "/a/b/c" yields "/a/b" then
    // "/a/b/c", parents first, which is the order mkdir needs. The test inside ends the climb at
    // the root or on a path already seen.
    for (QString d = dossier; !QFileInfo(d).isDir(); d = QFileInfo(d).absolutePath()) {
        if (manquants.contains(d) || d == QLatin1String("/"))
            break;
        manquants.prepend(d);
    }
    for (const QString &d : std::as_const(manquants)) {
        // A mkdir that fails because the folder has appeared in the meantime is accepted.
        if (!QDir().mkdir(d) && !QFileInfo(d).isDir())
            return false;
        crees << d;
    }
    if (!manquants.isEmpty() && !QFileInfo(dossier).isDir())
        return false;
    connus.Note(dossier);
    return true;
}

bool renommer(const QString &de, const QString &vers)
{
    // rename replaces an existing target in one step, so a reader sees the old file or the new
    // one, never a partial one. It works only within one file system, which is why copies are
    // staged beside their target.
    if (::rename(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) == 0)
        return true;
    rtl::SetLastErrorFromErrno(errno);
    return false;
}

// A checked copy put in place at once; the sums of what was written.
bool copieControlee(const QString &source, const QString &cible, qint64 &taille, QString &md5)
{
    QString preparee;
    if (!os::StageCheckedCopy(source, cible, preparee, taille, md5))
        return false;
    if (renommer(preparee, cible))
        return true;
    // Read before the clean-up and set again after it, so that the caller reports why the rename
    // failed and not what unlink left behind.
    const auto erreur = rtl::GetLastError();
    ::unlink(QFile::encodeName(preparee).constData());
    rtl::SetLastError(erreur);
    return false;
}

// Keeps the file in use under its "_AVANTMAJ" name too, never replacing a file of that name;
// the target itself stays in place until the new content is renamed over it.
bool conserverAvantMAJ(const QString &chemin, QString &avantMAJ)
{
    avantMAJ = AjouterSuffixeFichier(chemin, QStringLiteral("_AVANTMAJ"));
    const QByteArray de = QFile::encodeName(chemin), vers = QFile::encodeName(avantMAJ);
    // link fails when the name exists, where rename would replace it: the test and the creation
    // are one step. The content then has two names, and renaming a new file over the first leaves
    // the old content under the second.
    if (::link(de.constData(), vers.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return rtl::SetLastError(rtl::ERROR_ALREADY_EXISTS), false;
    rtl::SetLastError(rtl::ERROR_ACCESS_DENIED);
    return false;
}

// The simple case folding of each code point, as a case-blind comparison sees the text.
QString cleSansCasse(const QString &texte)
{
    // Works on code points, not UTF-16 units, so characters stored as surrogate pairs are folded
    // too. Each one maps to exactly one other, so the length in code points does not change.
    QList<uint> points = texte.toUcs4();
    for (uint &c : points)
        c = QChar::toCaseFolded(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

bool supprimerLien(const QString &chemin) { return ::unlink(QFile::encodeName(chemin).constData()) == 0; }

// Reads the last error at the moment of the call, so call it before anything else that may set
// that error.
QString messageErreurSysteme() { return rtl::SysErrorMessage(rtl::GetLastError()); }

} // namespace

// Opens the file for writing without truncating it, which leaves the content alone; the system
// answers ETXTBSY while the file is being executed. Any other failure, such as a missing file or a
// refused permission, gives false, so false does not mean that the file can be written.
bool FichierProgrammeEnCours(const QString &Chemin)
{
    const int fd = ::open(QFile::encodeName(Chemin).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ETXTBSY;
}

// Only the separators change: letter case and ".." parts stay as delivered, and CheminAutorise
// deals with them.
QString CheminLivraison(const QString &Chemin)
{
    QString c = Chemin;
    c.replace(u'\\', u'/');
    return c;
}

// Collects the folders a delivery may touch: those of its INI files and manifest, plus two shared
// places when ModeInstall is 1. The list can come back empty, which VerifierChemins must treat as
// a refusal because CheminAutorise reads an empty list as no limit.
QStringList RacinesLivraison(const TMiseAJour &MiseAJour)
{
    QStringList racines;
    auto ajouter = [&racines](const QString &dossier) {
        const QString d = sansSeparateurFinal(CheminLivraison(dossier));
        // "/" is never accepted as a root, since every absolute path would then be allowed.
        if (d.startsWith(u'/') && d != QLatin1String("/") && !racines.contains(d))
            racines << d;
    };
    // Tested before absolutePath, which would turn an empty or relative name into a folder under
    // the current directory.
    for (const QString &fichier : {MiseAJour.FichierIni(), MiseAJour.FichierIniCommun(), MiseAJour.FichierDat()})
        if (CheminLivraison(fichier).startsWith(u'/'))
            ajouter(QFileInfo(CheminLivraison(fichier)).absolutePath());
    if (MiseAJour.ModeInstall() == 1) {
        ajouter(RecupererRepertoireSysteme());
        ajouter(AjouterAntiSlash(RecupererRepertoireSpecial(os::CSIDL_COMMON_DOCUMENTS)) + QStringLiteral("ZEL"));
    }
    return racines;
}

// Judges the text alone, so the path need not exist. It must be absolute, hold no control
// character and no ".." part, and lie in one of the roots; with no roots the first three
// conditions are enough.
bool CheminAutorise(const QString &Chemin, const QStringList &Racines)
{
    const QString c = CheminLivraison(Chemin);
    if (!c.startsWith(u'/') || ContientCaracteresControle(c))
        return false;
    const QStringList parties = c.split(u'/');
    // Compares whole parts: "/a/../b" is refused while "/a/x..y" passes.
    if (std::any_of(parties.begin(), parties.end(), [](const QString &p) { return p == QLatin1String(".."); }))
        return false;
    if (Racines.isEmpty())
        return true;
    return std::any_of(Racines.begin(), Racines.end(), [&](const QString &racine) {
        // The added "/" keeps neighbours out: root "/opt/zel" accepts "/opt/zel" and "/opt/zel/x"
        // but not "/opt/zelx". An empty root matches nothing.
        const QString r = sansSeparateurFinal(CheminLivraison(racine));
        // Case counts: another spelling is another folder here.
        return !r.isEmpty() && (c == r || c.startsWith(r == QLatin1String("/") ? r : r + u'/'));
    });
}

TMetteurAJour::TMetteurAJour(const QString &ANomProduit, const QUuid &AGUID, std::int32_t AIdentConfig,
                             const QString &ANomServeurPipe)
    : FNomProduit(ANomProduit), FGUIDProduit(AGUID), FIdentConfig(AIdentConfig), FNomServeurPipe(ANomServeurPipe),
      FCopieFichier(CopierFichier)
{
}

void TMetteurAJour::Journal(const TMiseAJour &MiseAJour, bool Succes, const QString &Message)
{
    EcrireJournal(ojDeploiement, Succes, MiseAJour.CodeAppCourt(), FIdentConfig, Message);
}

// Returns true once the files are in place, even if writing the manifest then fails. A null
// delivery returns false without sending a result. A refusal before the deployment leaves
// ErreurDeploiement as the caller passed it.
bool TMetteurAJour::EffectuerMiseAJour(TMiseAJour *MiseAJour, const QString &ADossierSource, bool NettoyerSource,
                                       TErreurDeploiement &ErreurDeploiement)
{
    if (!MiseAJour)
        return false;
    TMiseAJour &maj = *MiseAJour;
    FDossierSource = ADossierSource;
    // DeployerFichier receives no TMiseAJour, so its journal lines take the code from this copy.
    FCodeAppCourt = maj.CodeAppCourt();
    // The map is keyed by the address of each TFichierMAJ, so entries kept from an earlier call
    // could match an unrelated file.
    FCopiesPreparees.clear();
    FDossiersCrees.clear();
    FDossiersConnus.Clear();
    FSauvegardes.clear();
    // The prepared copies that a failure left unused go, whatever the outcome.
    const auto nettoyage = qScopeGuard([this] { AbandonnerCopiesPreparees(); });
    // A text with a line break would add lines of its own to the manifest and the INI files.
    if (const QString champ = TexteLivraisonRefuse(maj); !champ.isEmpty()) {
        // The code itself may be the refused field. It is escaped, and EcrireJournal is called
        // directly because Journal would take the raw code from the delivery and could split the
        // line.
        FCodeAppCourt = EchapperCaracteresControle(FCodeAppCourt);
        EcrireJournal(ojDeploiement, false, FCodeAppCourt, FIdentConfig,
                      QStringLiteral("Livraison refusée : le champ \"%1\" contient un caractère de contrôle.").arg(champ));
        EnvoyerResultat(maj, false, TErreurDeploiement::edDeploiementOk);
        return false;
    }
    // Paths first: nothing, not even a prepared copy, is written outside the configuration.
    if (!VerifierChemins(maj) || !VerifierFichiersMAJ(maj)) {
        // Must precede the rmdir loop: a folder still holding a prepared copy is not empty and
        // would stay. The scope guard then finds nothing left to do.
        AbandonnerCopiesPreparees();
        // Walked backwards because parents were noted before their children, and a parent is empty
        // only once its child is gone.
        for (auto it = FDossiersCrees.crbegin(); it != FDossiersCrees.crend(); ++it)
            QDir().rmdir(*it);  // only when empty
        EnvoyerResultat(maj, false, TErreurDeploiement::edDeploiementOk);
        return false;
    }
    // Precise to the minute, with a suffix such as "-202503140905". SupprimerAnciensBackups finds
    // older folders by the same prefix and spares this exact name, so the two must stay in step.
    FDossierBackup = QStringLiteral("BackUp_") + FNomProduit + u'-' +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    QStringList dossiersIni{QFileInfo(maj.FichierIni()).absolutePath()};
    if (!maj.FichierIniCommun().isEmpty())
        dossiersIni << QFileInfo(maj.FichierIniCommun()).absolutePath();
    dossiersIni.removeDuplicates();
    for (const QString &dossier : dossiersIni) {
        // Without a FichierIni no folder is prepared here, not even that of the common INI.
        if (dossier.isEmpty() || maj.FichierIni().isEmpty())
            continue;
        QDir().mkpath(dossier);
        DonnerAccesToutLeMonde(dossier);
    }
    ErreurDeploiement = TErreurDeploiement::edDeploiementOk;
    if (DeployerFichiers(maj, ErreurDeploiement)) {
        // The new names durable too before anything records the files as installed.
        SynchroniserCibles();
        Journal(maj, true, QStringLiteral("Installation terminé. Nouvelle version : %1").arg(maj.NomVersion()));
        SupprimerAnciensBackups();
        if (NettoyerSource)
            SupprimerFichiersTemporaires(maj);
        try {
            EcrireFichierDat(maj);
        } catch (const std::exception &e) {
            // The files are in place; only the manifest is missing, which the journal says.
            Journal(maj, false, QStringLiteral("Erreur lors de l'écriture du fichier \"%1\" : %2")
                                    .arg(maj.FichierDat(), QString::fromUtf8(e.what())));
        }
        // Comes after the deployment so that an INI delivered and merged by FusionnerIni cannot
        // leave its own version keys in place of these.
        if (!maj.FichierIni().isEmpty())
            EcrireVersionIni(maj.FichierIni(), maj.NumLivraison(), maj.NomVersion());
        if (!maj.FichierIniCommun().isEmpty())
            EcrireVersionIni(maj.FichierIniCommun(), maj.NumLivraisonCommun(), maj.NomVersionCommun());
        EnvoyerResultat(maj, true, ErreurDeploiement);
        return true;
    }
    Journal(maj, false,
            ErreurDeploiement == TErreurDeploiement::edVerrou
                ? QStringLiteral("Impossible de mettre à jour car logiciel utilisé. Fichiers originaux restaurés.")
                : QStringLiteral("Erreur lors de la mise à jour. Fichiers originaux restaurés."));
    // Done before the result is sent, so that whoever receives it finds the restoration already
    // attempted.
    RestaurerFichiers(maj);
    EnvoyerResultat(maj, false, ErreurDeploiement);
    return false;
}

// Each downloaded file is read once, into a fresh file beside its target, and the size and
// MD5 checked are those of the bytes written there: the download folder may belong to
// another user than the one deploying, who could otherwise swap a file between the check
// and the copy. Those copies are what gets installed.
bool TMetteurAJour::VerifierFichiersMAJ(TMiseAJour &MiseAJour)
{
    // The loop goes on after a bad file so that the journal names each of them; one is enough to
    // refuse the delivery.
    bool ok = true;
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        // Size 0 marks a file to delete, as DeployerFichier treats it, so there is no download to
        // verify. A negative size is not skipped: it fails the test below.
        if (f.EstRepertoire() || f.TailleFichier() == 0)
            continue;
        QString preparee, md5;
        qint64 taille = -1;
        const QString c = cible(f);
        // No writeback started per copy: the one flush below writes them all together. A
        // download of this run that stayed as it arrived is linked rather than copied: the
        // download folder keeps it (a later run still finds it), its bytes go to disk once.
        bool valide = f.TailleFichier() > 0 && creerDossierNote(c, FDossiersCrees, FDossiersConnus) &&
                      os::StageCheckedCopy(f.FichierTemp(), c, preparee, taille, md5, false, true);
        // The sums are compared as text, so the letter case of CleControle counts.
        if (valide && (taille != f.TailleFichier() || md5 != f.CleControle())) {
            supprimerLien(preparee);
            valide = false;
        }
        if (valide) {
            // The address is the key, so the delivery's file objects must neither move nor be
            // replaced until the deployment ends.
            FCopiesPreparees.insert(&f, preparee);
            continue;
        }
        Journal(MiseAJour, false, QStringLiteral("Erreur : fichier non valide : %1").arg(f.FichierTemp()));
        ok = false;
    }
    if (!ok) {
        Journal(MiseAJour, false, QStringLiteral("Erreur : au moins un fichier non valide."));
        return false;
    }
    // One flush per file system, once all are written: old or new content in each file
    // after a crash or a power cut.
    SynchroniserCibles();
    return true;
}

// Called twice per successful deployment: once for the content of the staged copies, and again for
// the names the renames gave them.
void TMetteurAJour::SynchroniserCibles() const
{
    // Looked up by folder: many copies share a few folders, those of their targets.
    std::set<dev_t> synchronises;
    for (const QString &dossier : FDossiersConnus.Folders()) {
        struct stat st {};
        // insert reports whether the device is new, so ten folders on two file systems cause two
        // flushes. A folder that stat cannot read is passed over.
        if (::stat(QFile::encodeName(dossier).constData(), &st) == 0 && synchronises.insert(st.st_dev).second)
            os::SyncFileSystemOf(dossier);
    }
}

// Delivery paths come from the server, and the delivery file of an elevated deployment
// from a folder of the user: nothing is written or deleted outside the configuration's own
// folders, whatever the caller allows.
bool TMetteurAJour::VerifierChemins(TMiseAJour &MiseAJour)
{
    bool ok = true;
    const QStringList racines = RacinesLivraison(MiseAJour);
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        // The current location is checked as well as the target, because DeployerFichier backs up
        // and may delete the file found there.
        for (const QString &chemin : {cible(f), actuel(f)}) {
            // An empty list of roots refuses everything here. FRacinesAutorisees can only narrow
            // what the delivery's own roots allow, never widen it.
            if (!racines.isEmpty() && CheminAutorise(chemin, racines) &&
                (FRacinesAutorisees.isEmpty() || CheminAutorise(chemin, FRacinesAutorisees)))
                continue;
            Journal(MiseAJour, false, QStringLiteral("Erreur : destination non autorisée : %1").arg(chemin));
            ok = false;
            // One journal line per file is enough, even when both its paths are refused.
            break;
        }
    }
    return ok;
}

// Must return the same path for a file throughout a call: DeployerFichier saves under it, and
// RestaurerFichiers computes it again to find both the backup and its sums in FSauvegardes.
QString TMetteurAJour::CheminBackup(const TFichierMAJ &Fichier) const
{
    const QString source = sansSeparateurFinal(FDossierSource);
    if (!source.isEmpty() && Fichier.FichierTemp().startsWith(source + u'/', Qt::CaseInsensitive))
        return Fichier.EmplacementBackup(source, FDossierBackup);
    // A download outside the source folder still gets its backup inside this call's folder.
    return AjouterAntiSlash(source) + FDossierBackup + u'/' + QFileInfo(cible(Fichier)).fileName();
}

// Copies renamed into place have already left the map, so installed files are not touched. Calling
// it again does nothing.
void TMetteurAJour::AbandonnerCopiesPreparees()
{
    for (const QString &preparee : std::as_const(FCopiesPreparees))
        supprimerLien(preparee);
    FCopiesPreparees.clear();
}

bool TMetteurAJour::CopierVersCible(const TFichierMAJ &Fichier, const QString &Cible)
{
    const QString preparee = FCopiesPreparees.value(&Fichier);
    // value gives an empty string for a file that was never staged or whose copy has already been
    // used.
    if (preparee.isEmpty())
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    // With a replacement copy function the staged file stays in the map, and
    // AbandonnerCopiesPreparees deletes it at the end.
    if (!FCopieParDefaut)
        return FCopieFichier(preparee, Cible);
    // Kept when the rename fails: the retry after the "_AVANTMAJ" step takes it again.
    if (!renommer(preparee, Cible))
        return false;
    FCopiesPreparees.remove(&Fichier);
    return true;
}

bool TMetteurAJour::Sauvegarder(const QString &Actuel, const QString &Sauvegarde)
{
    qint64 taille = 0;
    QString md5;
    if (!creerDossierDe(Sauvegarde) || !copieControlee(Actuel, Sauvegarde, taille, md5))
        return false;
    // These sums are kept in memory, apart from the backup itself. Restaurer compares against them
    // and refuses a path that has no entry.
    FSauvegardes.insert(Sauvegarde, {taille, md5});
    return true;
}

// The backups lie in the download folder: only one that still holds what was saved goes back.
bool TMetteurAJour::Restaurer(const QString &Sauvegarde, const QString &Cible)
{
    const auto sauvee = FSauvegardes.constFind(Sauvegarde);
    if (sauvee == FSauvegardes.cend())
        return rtl::SetLastError(rtl::ERROR_FILE_NOT_FOUND), false;
    QString preparee, md5;
    qint64 taille = 0;
    // Staged beside the target first, so the sums are those of the very bytes to be renamed, and
    // the target stays as it is when they do not match.
    if (!creerDossierDe(Cible) || !os::StageCheckedCopy(Sauvegarde, Cible, preparee, taille, md5))
        return false;
    if (taille != sauvee->first || md5 != sauvee->second) {
        supprimerLien(preparee);
        return rtl::SetLastError(rtl::ERROR_INVALID_DATA), false;
    }
    if (renommer(preparee, Cible))
        return true;
    const auto erreur = rtl::GetLastError();
    supprimerLien(preparee);
    rtl::SetLastError(erreur);
    return false;
}

// Stops at the first file that fails and leaves the restoration to EffectuerMiseAJour. On success
// it also sets CheminExe and FichierRedir, which the manifest and the uninstall entry use
// afterwards.
bool TMetteurAJour::DeployerFichiers(TMiseAJour &MiseAJour, TErreurDeploiement &Erreur)
{
    MiseAJour.SetCheminExe(QString());
    const QString nomIni = QFileInfo(MiseAJour.FichierIni()).fileName();
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        const bool ok = DeployerFichier(f, !nomIni.isEmpty() && f.Nom().compare(nomIni, Qt::CaseInsensitive) == 0, Erreur);
        // With several programs the last in delivery order wins. The extension is matched in
        // either case, "uninstall" in lower case only.
        if (f.Nom().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && !f.Nom().contains(QLatin1String("uninstall")))
            MiseAJour.SetCheminExe(cible(f));
        if (!ok) {
            // Only the files before this one are marked; DeployerFichier has set the state of the
            // failing file itself.
            for (int j = 0; j < i; ++j)
                MiseAJour.FichierMAJ(j)->SetEtatFichier(TEtatFichier::efARestaurer);
            return false;
        }
    }
    // Waits until every file has been handled, since deletions may have emptied a delivered
    // folder.
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        const QString dossier = cible(f);
        if (f.EstRepertoire() && QFileInfo(dossier).isDir())
            QDir().rmdir(dossier);  // only when empty
    }
    // FichierRedir becomes empty when no redirection is needed, and EcrireFichierDat then lists
    // none.
    if (!MiseAJour.CheminExe().isEmpty())
        MiseAJour.SetFichierRedir(EcrireIniRedirection(MiseAJour.CheminExe(), MiseAJour.FichierIni()));
    return true;
}

// Handles one entry: a folder is created, a file of size 0 is deleted, a delivered INI is merged
// into the installed one, and anything else replaces its target. An existing file is backed up
// before any of this, because RestaurerFichiers has no other source.
bool TMetteurAJour::DeployerFichier(TFichierMAJ &Fichier, bool EstIni, TErreurDeploiement &Erreur)
{
    const QString c = cible(Fichier), a = actuel(Fichier);
    if (Fichier.EstRepertoire()) {
        if (!QDir().mkpath(c))
            return false;
        Fichier.SetEtatFichier(TEtatFichier::efDeployé);
        return true;
    }
    // Remembered now because the move step below may delete this file.
    const bool actuelExiste = existe(a);
    if (actuelExiste) {
        // Without its backup the original could not be put back: the file fails untouched.
        const QString sauvegarde = CheminBackup(Fichier);
        if (!Sauvegarder(a, sauvegarde)) {
            EcrireJournal(ojDeploiement, false, FCodeAppCourt, FIdentConfig,
                          QStringLiteral("Erreur lors de la sauvegarde du fichier \"%1\" vers \"%2\" : %3")
                              .arg(a, sauvegarde, messageErreurSysteme()));
            return false;
        }
    }
    bool deplace = false;
    // When the delivery moves a file to another folder, the old copy goes first; its backup has
    // just been made.
    if (CheminLivraison(Fichier.Destination()).compare(CheminLivraison(Fichier.EmplacementActuel()), Qt::CaseInsensitive) != 0 &&
        existe(a))
        deplace = SupprimerFichier(a, true);

    bool ok;
    if (Fichier.TailleFichier() != 0) {
        // After a move the installed INI exists only as its backup, which then supplies the user's
        // keys.
        if (EstIni && (existe(a) || (deplace && existe(CheminBackup(Fichier))))) {
            // The installed INI keeps the user's keys: it is merged, not replaced.
            const QString installe = existe(a) ? a : CheminBackup(Fichier);
            ok = true;
            try {
                // The installed INI is first brought to the target, unless it is there already, so
                // that the merge adds to the user's content and not to an empty file.
                if (installe.compare(c, Qt::CaseInsensitive) != 0) {
                    qint64 taille = 0;
                    QString md5;
                    ok = creerDossierDe(c) &&
                         (FCopieParDefaut ? copieControlee(installe, c, taille, md5) : FCopieFichier(installe, c));
                }
                if (ok)
                    FusionnerIni(FCopiesPreparees.value(&Fichier), c);
            } catch (const std::exception &) {
                ok = false;
            }
            if (!ok)
                Erreur = TErreurDeploiement::edVerrou;
        } else {
            // True when the current file is the target and was just seen to be missing, which
            // spares RemplacerFichier the test for a running program.
            ok = RemplacerFichier(Fichier, c, !actuelExiste && a == c, Erreur);
        }
    } else {
        // Deleting a file that is already gone counts as success.
        ok = !existe(c) || SupprimerFichier(c, true);
    }
    // A failed file needs restoring only if its old copy was removed by the move.
    if (ok)
        Fichier.SetEtatFichier(TEtatFichier::efDeployé);
    else if (deplace)
        Fichier.SetEtatFichier(TEtatFichier::efARestaurer);
    return ok;
}

// Tries the direct replacement first, then once more after keeping the old content under its
// "_AVANTMAJ" name. A running program goes straight to the second way. When both fail, the
// original is still at its place and Erreur is edVerrou.
bool TMetteurAJour::RemplacerFichier(const TFichierMAJ &Fichier, const QString &Cible, bool CibleAbsente,
                                     TErreurDeploiement &Erreur)
{
    if (!FDossiersConnus.Make(QFileInfo(Cible).absolutePath()))
        return false;
    // The suite's programs keep their ".exe" names; here they need the execute bits.
    const auto copier = [&] {
        if (!CopierVersCible(Fichier, Cible))
            return false;
        // Runs after the rename, on the installed file. Group and others may execute only if they
        // may read: 0644 becomes 0755 and 0640 becomes 0750.
        if (Cible.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            QFile::setPermissions(Cible, QFile::permissions(Cible) | QFile::ExeOwner | QFile::ExeUser
                                             | (QFile::permissions(Cible) & QFile::ReadGroup ? QFile::ExeGroup : QFile::Permissions())
                                             | (QFile::permissions(Cible) & QFile::ReadOther ? QFile::ExeOther : QFile::Permissions()));
        return true;
    };
    if ((CibleAbsente || !FichierProgrammeEnCours(Cible)) && copier())
        return true;
    QString avantMAJ;
    // With no file at the target there is nothing to set aside, so a second try would change
    // nothing.
    if (!existe(Cible) || !conserverAvantMAJ(Cible, avantMAJ)) {
        Erreur = TErreurDeploiement::edVerrou;
        return false;
    }
    // The staged copy is still available, since CopierVersCible drops it only after a successful
    // rename.
    if (copier())
        return true;
    // The original is still in place: its extra name goes, so nothing stays renamed.
    supprimerLien(avantMAJ);
    Erreur = TErreurDeploiement::edVerrou;
    return false;
}

// Goes on after a failure, so one file that cannot be restored does not stop the others; each
// failure gets its own journal line.
void TMetteurAJour::RestaurerFichiers(TMiseAJour &MiseAJour)
{
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        if (f.EtatFichier() != TEtatFichier::efARestaurer || f.EstRepertoire())
            continue;
        const QString sauvegarde = CheminBackup(f), c = cible(f);
        const QString entete = QStringLiteral("Erreur lors de la restauration du fichier \"%1\" vers \"%2\" : ").arg(sauvegarde, c);
        try {
            if (!creerDossierDe(c) || !Restaurer(sauvegarde, c))
                Journal(MiseAJour, false, entete + messageErreurSysteme());
        } catch (const std::exception &e) {
            Journal(MiseAJour, false, entete + QString::fromUtf8(e.what()));
        }
    }
}

void TMetteurAJour::SupprimerAnciensBackups()
{
    rtl::TStringList dossiers;
    ListerRepertoires(FDossierSource, dossiers, QStringLiteral("BackUp_") + FNomProduit + QStringLiteral("-*"), false,
                      true, false);
    for (int i = 0; i < dossiers.Count(); ++i) {
        // The final separator must go: fileName of "x/" is empty, would differ from
        // FDossierBackup, and this run's backup would be deleted too.
        const QString dossier = sansSeparateurFinal(dossiers[i]);
        if (QFileInfo(dossier).fileName() != FDossierBackup)
            SupprimerRepertoire(dossier);
    }
}

void TMetteurAJour::SupprimerFichiersTemporaires(TMiseAJour &MiseAJour)
{
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const QString temp = MiseAJour.FichierMAJ(i)->FichierTemp();
        if (!temp.isEmpty() && existe(temp))
            SupprimerFichier(temp, false);
    }
}

// Merges the names already in the manifest with those of this delivery, so a partial update keeps
// the files of earlier ones. The old list must be read before its section is erased. Exceptions go
// up to EffectuerMiseAJour, which journals them.
void TMetteurAJour::EcrireFichierDat(TMiseAJour &MiseAJour)
{
    const QString dat = MiseAJour.FichierDat();
    if (dat.isEmpty())
        return;
    TFichierInfos fichier;
    creerDossierDe(dat);
    if (!existe(dat) || !fichier.OuvrirFichier(dat))
        fichier.CreerFichier(dat);
    TFichierApp &fic = fichier.Fic();

    QStringList liste;
    // Case-folded names already listed: one look-up per file, not a scan of the list.
    QSet<QString> presents;
    auto ajouter = [&liste, &presents](const QString &chemin) {
        if (chemin.isEmpty())
            return;
        const qsizetype avant = presents.size();
        // The set grows only for a new name, so the first spelling met is kept; the manifest's own
        // entries come before the delivery's.
        presents.insert(cleSansCasse(chemin));
        if (presents.size() != avant)
            liste << chemin;
    };
    const int nb = fic.ReadInteger(QStringLiteral("Fichier"), QStringLiteral("NbFichier"), 0);
    for (int i = 0; i < nb; ++i)
        ajouter(fic.ReadString(QStringLiteral("Fichier"), QStringLiteral("Fichier%1").arg(i), QString()));
    std::int64_t tailleKo = 0;
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        // Each entry is listed, folders and deleted files included.
        ajouter(cible(f));
        // Rounded down per file: 1500 and 3000 bytes count 1 + 2 = 3. Only this delivery's files
        // are added up, not those listed before.
        tailleKo += f.TailleFichier() / 1024;
    }
    ajouter(dat);
    ajouter(MiseAJour.FichierRedir());
    std::sort(liste.begin(), liste.end(),
              [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });

    const QString logiciel = QStringLiteral("Logiciel");
    fic.WriteString(logiciel, QStringLiteral("CodeApplication"), MiseAJour.CodeAppCourt());
    fic.WriteString(logiciel, QStringLiteral("NomApplication"), MiseAJour.NomAppli());
    if (!MiseAJour.CheminExe().isEmpty())
        fic.WriteString(logiciel, QStringLiteral("RepertoireInstallation"),
                        AjouterAntiSlash(QFileInfo(MiseAJour.CheminExe()).absolutePath()));
    const bool installation = MiseAJour.TypeTraitement() == TTypeTraitement::ttInstallation;
    // The key takes the name of the folder holding the manifest: "/opt/zel/app/x.dat" gives "app".
    const QString cle = CleUninstall + QFileInfo(QFileInfo(dat).absolutePath()).fileName();
    if (installation)
        fic.WriteString(QStringLiteral("Registre"), QStringLiteral("CleUninstall"), cle);
    // Erasing first keeps no stale entries: going from 10 names to 8 would otherwise leave
    // Fichier8 and Fichier9 behind.
    fic.EraseSection(QStringLiteral("Fichier"));
    fic.WriteInteger(QStringLiteral("Fichier"), QStringLiteral("NbFichier"), int(liste.size()));
    for (int i = 0; i < liste.size(); ++i)
        fic.WriteString(QStringLiteral("Fichier"), QStringLiteral("Fichier%1").arg(i), liste[i]);
    fichier.EcrireFichier(true);
    fichier.FermerFichier();
    if (installation)
        EcrireEntreeDesinstallation(MiseAJour, cle, tailleKo);
}

// Describes the program under the current user's uninstall key. If the key cannot be opened it
// returns without an error, and the installation still counts as successful.
void TMetteurAJour::EcrireEntreeDesinstallation(TMiseAJour &MiseAJour, const QString &Cle, std::int64_t TailleKo)
{
    const auto &catalogue = ListeApplications();
    const int indice = RecupererIndiceApplication(MiseAJour.CodeAppCourt());
    // A negative index means the code is not in the catalogue; the IndiceZELSuite entry then
    // supplies the links.
    const TInfosApplication &ligne = catalogue[indice >= 0 ? indice : IndiceZELSuite];
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    if (!registre.OpenKey(Cle, true))
        return;
    auto chaine = [&registre](const QString &nom, const QString &valeur) {
        // An empty value is not written, so one already stored under that name stays.
        if (!valeur.isEmpty())
            registre.WriteString(nom, valeur);
    };
    const QString exe = MiseAJour.CheminExe();
    // The uninstaller is expected beside the manifest under the same base name: "x.dat" gives
    // "x.exe". The quotes keep a path with spaces in one piece before " /SILENT" is appended.
    const QString desinstalleur = QStringLiteral("\"%1\"").arg(SupprimerExtension(MiseAJour.FichierDat()) + QStringLiteral(".exe"));
    chaine(QStringLiteral("DisplayName"), MiseAJour.NomAppli());
    if (TailleKo != 0)
        registre.WriteInteger(QStringLiteral("EstimatedSize"), std::int32_t(TailleKo));
    chaine(QStringLiteral("HelpLink"), ligne.LienAide);
    chaine(QStringLiteral("InstallDate"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    if (!exe.isEmpty())
        chaine(QStringLiteral("InstallLocation"), QFileInfo(exe).absolutePath());
    chaine(QStringLiteral("Publisher"), QStringLiteral("ZEL"));
    chaine(QStringLiteral("UninstallString"), desinstalleur);
    chaine(QStringLiteral("QuietUninstallString"), desinstalleur + QStringLiteral(" /SILENT"));
    chaine(QStringLiteral("URLInfoAbout"), ligne.LienProduit);
    chaine(QStringLiteral("URLUpdateInfo"), ligne.LienMAJ);
    if (!exe.isEmpty())
        chaine(QStringLiteral("DisplayVersion"), RecupererVersionFichier(exe, true));
    registre.CloseKey();
}

void TMetteurAJour::EnvoyerResultat(TMiseAJour &MiseAJour, bool Succes, TErreurDeploiement Erreur)
{
    const QString message = ConstruireMessageInstall(
        FGUIDProduit, FIdentConfig, std::int32_t(MiseAJour.NumLivraison()), std::int32_t(MiseAJour.NumLivraisonCommun()),
        std::int32_t(MiseAJour.NumLivraisonOFFLine()), Succes, std::int32_t(Erreur));
    // The callback, when set, replaces the pipe; with neither, the message is dropped. Sending by
    // pipe also holds the caller for half a second.
    if (FEnvoiMessagePipe) {
        FEnvoiMessagePipe(message);
    } else if (!FNomServeurPipe.isEmpty()) {
        EnvoyerMessagePipe(FNomServeurPipe, message);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// Delivered values win over those of Cible, while keys found only in Cible stay. Changes are held
// in memory until UpdateFile, so an exception while reading leaves the file as it was.
void FusionnerIni(const QString &Source, const QString &Cible)
{
    rtl::TMemIniFile source(Source), cible(Cible);
    rtl::TStringList sections, lignes;
    source.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        lignes.Clear();
        source.ReadSectionValues(sections[s], lignes);
        for (int i = 0; i < lignes.Count(); ++i) {
            const QString ligne = lignes[i];
            const qsizetype egal = ligne.indexOf(u'=');
            // Cuts at the first "=", so "A=b=c" gives key "A" and value "b=c". Lines without "="
            // or with nothing before it are ignored.
            if (egal > 0)
                cible.WriteString(sections[s], ligne.left(egal), ligne.mid(egal + 1));
        }
    }
    cible.UpdateFile();
}

// Changes these three keys and leaves the rest of the INI, including what FusionnerIni has just
// merged.
void EcrireVersionIni(const QString &FichierIni, std::int64_t Version, const QString &NomVersion)
{
    rtl::TMemIniFile ini(FichierIni);
    ini.WriteString(QStringLiteral("MiseAJour"), QStringLiteral("Version"), QString::number(Version));
    ini.WriteString(QStringLiteral("MiseAJour"), QStringLiteral("NomVersion"), NomVersion);
    ini.WriteString(QStringLiteral("MiseAJour"), QStringLiteral("DateDernier"), rtl::DateToStr(rtl::Date()));
    ini.UpdateFile();
}

QString EcrireIniRedirection(const QString &CheminExe, const QString &FichierIni)
{
    // Program and INI share a folder, so no pointer is needed; the empty result tells the caller
    // that no file was written.
    if (QFileInfo(CheminExe).absolutePath().compare(QFileInfo(FichierIni).absolutePath(), Qt::CaseInsensitive) == 0)
        return QString();
    // Named after the program: "/opt/app/prog.exe" gets "/opt/app/prog.ini", whose Application key
    // holds the path of the real INI.
    const QString redirection = SupprimerExtension(CheminExe) + QStringLiteral(".ini");
    rtl::TMemIniFile ini(redirection);
    ini.WriteString(QStringLiteral("Repertoire"), QStringLiteral("Application"), FichierIni);
    ini.UpdateFile();
    return redirection;
}
