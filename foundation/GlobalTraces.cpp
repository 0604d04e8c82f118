/*
 * Writes dated trace lines to a log file, but only while the Debug setting in the application's
 * ini file is not 0. The other writing routines lead to EcrireLigneLog, which joins label and
 * text, masks secrets, then creates the folder and appends the line under a lock. The first line a
 * process writes is preceded by its version details. InitialiserTraces removes old files and does
 * not depend on the Debug setting.
 */
#include "foundation/GlobalTraces.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Held while the folder is made and the line is appended. It is not recursive, so EcrireLigneLog
// must not call itself while holding it.
std::mutex gVerrou;
std::atomic<bool> gPremiereEcriture{true};

// Must directly follow the failed system call, since another call in between could change errno.
[[noreturn]] void erreurES()
{
    throw rtl::EInOutError(rtl::SysErrorMessage(rtl::SetLastErrorFromErrno(errno)));
}

// Each missing folder is made private: the lines may carry what callers trace.
void creerDossierPrive(const QString &dossier)
{
    // Parents are created first, and the recursion ends at a folder that exists or at the root,
    // which is its own parent. Folders already present keep their rights.
    if (QFileInfo(dossier).isDir())
        return;
    const QString parent = QFileInfo(dossier).absolutePath();
    if (parent != dossier)
        creerDossierPrive(parent);
    // Another process may create the folder between the test and this call, so finding it there is
    // not an error.
    if (::mkdir(QFile::encodeName(dossier).constData(), 0700) != 0 && errno != EEXIST)
        erreurES();
}

void ajouterLigne(const QString &fichier, const QByteArray &ligne)
{
    // Append mode puts each write at the current end of the file, and O_CLOEXEC keeps the
    // descriptor from programs started meanwhile. The mode 0600 applies only when the file is
    // created.
    const int fd = ::open(QFile::encodeName(fichier).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        erreurES();
    qsizetype fait = 0;
    // A write may take only part of the bytes, so the loop goes on from what is done; one
    // interrupted by a signal before writing anything is tried again.
    while (fait < ligne.size()) {
        const ssize_t n = ::write(fd, ligne.constData() + fait, ligne.size() - fait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so a full disk is reported. The code is kept
            // aside because close may change errno.
            const int erreur = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = erreur;
            erreurES();
        }
        fait += n;
    }
    if (::close(fd) != 0)
        erreurES();
}

// This list is inserted into several patterns whose replacements refer to groups by number. A
// capturing group added here would shift those numbers.
const QString kNomsSecrets = QStringLiteral(
    "access_token|refresh_token|id_token|token|password|passwd|pwd|mdp|motdepasse|client_secret|secret|"
    "code_verifier|code|api_key|apikey|key|oauth_token_secret|oauth_token|oauth_signature|signature|sig|"
    "client_assertion|assertion|codeaccescanal|canalkey");

struct TMasque {
    QRegularExpression motif;
    QString remplacement;
};

const std::vector<TMasque> &masques()
{
    const auto options = QRegularExpression::CaseInsensitiveOption;
    // Built once, on first use; the language makes this initialisation safe between threads, which
    // matters because masking happens before the lock is taken. In the first pattern the value
    // ends at an ampersand, blank, quote or angle bracket: "token=abc&x=1" becomes
    // "token=***&x=1". In the third, the closing tag must repeat the name of the opening one.
    static const std::vector<TMasque> liste = {
        {QRegularExpression(QStringLiteral("(?<![\\w-])(%1)=[^&\\s\"'<>]+").arg(kNomsSecrets), options), QStringLiteral("\\1=***")},
        {QRegularExpression(QStringLiteral("(\"(%1)\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"").arg(kNomsSecrets), options),
         QStringLiteral("\\1\"***\"")},
        {QRegularExpression(QStringLiteral("(<((?:\\w+:)?(?:%1))>)[^<]*(</\\2>)").arg(kNomsSecrets), options),
         QStringLiteral("\\1***\\3")},
        // user:password@ in an address (proxy settings, URLs with credentials)
        {QRegularExpression(QStringLiteral("\\b([a-z][a-z0-9+.-]*://[^\\s/:@]*:)[^\\s/@]+@"), options), QStringLiteral("\\1***@")},
        {QRegularExpression(QStringLiteral("\\b((?:Proxy-)?Authorization)\\s*:\\s*[^\\r\\n]+"), options), QStringLiteral("\\1: ***")},
        {QRegularExpression(QStringLiteral("\\b(Bearer|Basic)\\s+[A-Za-z0-9\\-._~+/]+=*"), options), QStringLiteral("\\1 ***")},
    };
    return liste;
}

} // namespace

QString MasquerSecrets(const QString &Texte)
{
    QString resultat = Texte;
    // The patterns run in list order, each on the result of the one before.
    for (const TMasque &m : masques())
        resultat.replace(m.motif, m.remplacement);
    return resultat;
}

QString RecupererRepertoireLogs()
{
    return ConstruireChemin(RecupererRepertoireSpecial(os::CSIDL_PERSONAL), QStringLiteral("ZEL/logs"));
}

bool ModeDebugActif()
{
    // The file is looked up at each call, so a change of the setting takes effect without a
    // restart. A missing file or a missing entry means off.
    const QString ini = ConstruireNomFichier(RecupererRepertoireDonnees(), RecupererNomApplication(), QStringLiteral("ini"));
    if (!QFileInfo::exists(ini))
        return false;
    rtl::TIniFile fichier(ini);
    return fichier.ReadInteger(QStringLiteral("Param"), QStringLiteral("Debug"), 0) != 0;
}

void EcrireLog(const QString &Texte) { EcrireLigneLog(QString(), Texte); }

void EcrireLigneLog(const QString &Libelle, const QString &Texte)
{
    if (!ModeDebugActif())
        return;
    // The exchange lets a single thread through, and clears the flag before the nested calls
    // below, which would otherwise recurse without end. Coming after the debug test, it keeps the
    // version lines for the first trace really written.
    if (gPremiereEcriture.exchange(false)) {
        const QString exe = rtl::Application().ExeName();
        EcrireLog(QStringLiteral("======= VERSION EXE ======="));
        EcrireLigneLog(exe + QStringLiteral(" : ") + RecupererVersionFichier(exe, true),
                       QStringLiteral("du ") + DateFichierExe());
    }
    // One instant serves both the line and the file name, so a line written around midnight goes
    // into the file of its own day.
    const rtl::TDateTime maintenant = rtl::Now();
    // Masking comes after the joining so that a label can complete a pattern: the label
    // "Authorization" with the text "Bearer abc" becomes "Authorization: ***".
    const QString ligne = rtl::DateTimeToStr(maintenant) + QStringLiteral(" - ") +
                          MasquerSecrets(Libelle.isEmpty() ? Texte : Libelle + QStringLiteral(" : ") + Texte) +
                          QStringLiteral("\r\n");
    std::lock_guard verrou(gVerrou);
    const QString dossier = RecupererRepertoireLogs();
    creerDossierPrive(dossier);
    // The name is made of application, day and process id. Since each process has a file of its
    // own, a lock within the process is enough to keep lines whole.
    const QString nom = RecupererNomApplication() + u'_' + rtl::FormatDateTime(QStringLiteral("yyyymmdd"), maintenant) +
                        u'_' + QString::number(::getpid());
    ajouterLigne(ConstruireNomFichier(dossier, nom, QStringLiteral("log")), rtl::AnsiEncode(ligne));
}

void EcrireLogSection(const QString &Libelle, const QString &Texte)
{
    // The heading and the text are two separate writes, so a line from another thread can fall
    // between them.
    EcrireLog(QStringLiteral("======= ") + Libelle.toUpper() + QStringLiteral(" ======="));
    EcrireLigneLog(Libelle, Texte);
}

void PurgerLogs()
{
    const QString dossier = RecupererRepertoireLogs();
    if (!QFileInfo(dossier).isDir())
        return;
    rtl::TStringList fichiers;
    ListerFichiers(dossier, fichiers, RecupererNomApplication() + QStringLiteral("*.log"), false, true, false);
    const rtl::TDateTime maintenant = rtl::Now();
    for (int i = 0; i < fichiers.Count(); ++i) {
        // The try is inside the loop so that trouble with one file does not spare the following
        // ones. A file 31 days old stays, and one of 32 days is deleted.
        try {
            if (rtl::DaysBetween(maintenant, DateFichier(fichiers[i])) > 31)
                SupprimerFichier(fichiers[i], false);
        } catch (const rtl::Exception &) {
            // An undatable file stays; the purge goes on.
        }
    }
}

void InitialiserTraces() { PurgerLogs(); }
