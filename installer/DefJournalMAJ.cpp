#include "installer/DefJournalMAJ.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "platform/os/Files.h"
#include "platform/rtl/Codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

QString FichierJournal;
rtl::TCriticalSection VerrouJournal;

QString RepertoireJournaux() { return AjouterAntiSlash(AjouterAntiSlash(RecupererRepertoireDonnees()) + QStringLiteral("Journaux")); }

QString FichierJournalMois()
{
    rtl::Word annee, mois, jour;
    rtl::DecodeDate(rtl::Now(), annee, mois, jour);
    return ConstruireNomFichier(RepertoireJournaux(), QStringLiteral("%1-%2").arg(annee, 4, 10, QChar(u'0')).arg(mois, 2, 10, QChar(u'0')),
                                QStringLiteral("log"));
}

QString FormaterLigneJournal(std::int32_t Operation, bool Succes, const QString &CodeApplication, std::int32_t Config,
                             const QString &Message, rtl::TDateTime DateHeure)
{
    rtl::Word a, mo, j, h, mi, s, ms;
    rtl::DecodeDateTime(DateHeure, a, mo, j, h, mi, s, ms);
    const auto deux = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    const QString date = QStringLiteral("%1/%2/%3-%4:%5:%6:%7")
                             .arg(a, 4, 10, QChar(u'0'))
                             .arg(deux(mo), deux(j), deux(h), deux(mi), deux(s))
                             .arg(ms, 3, 10, QChar(u'0'));
    return date + u';' + QString::number(Operation) + u';' + (Succes ? QStringLiteral("-1") : QStringLiteral("0")) + u';' +
           CodeApplication + u';' + QString::number(Config) + u';' + Message;
}

namespace {

// The journal stays open between lines: opening and closing it for each one cost most of a
// download's system calls. It is opened again when the chosen file changes, or when the
// file at that path is no longer the one held (deleted, or moved aside by log rotation).
struct TJournalOuvert {
    int Fd = -1;
    QString Chemin;
    dev_t Peripherique = 0;
    ino_t Inode = 0;

    void Fermer()
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
        Chemin.clear();
    }

    bool Ouvrir(const QString &fichier)
    {
        Fermer();
        if (!QDir().mkpath(QFileInfo(fichier).absolutePath()))
            return false;
        const int fd = ::open(QFile::encodeName(fichier).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        struct stat st {};
        if (fd < 0)
            return false;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        Fd = fd;
        Chemin = fichier;
        Peripherique = st.st_dev;
        Inode = st.st_ino;
        return true;
    }

    bool Courant(const QString &fichier) const
    {
        if (Fd < 0 || Chemin != fichier)
            return false;
        struct stat st {};
        return ::stat(QFile::encodeName(fichier).constData(), &st) == 0 && st.st_dev == Peripherique &&
               st.st_ino == Inode;
    }

    // The whole line in one write (O_APPEND), so that a line is never split by another
    // writer (the updater program appends to the same journals).
    bool Ecrire(const QByteArray &octets) { return os::WriteAll(Fd, octets); }
};

TJournalOuvert &JournalOuvert()
{
    // Never destroyed: a thread may still write a line while the process exits.
    static TJournalOuvert *const journal = new TJournalOuvert;
    return *journal;
}

} // namespace

void EcrireJournal(std::int32_t Operation, bool Succes, const QString &CodeApplication, std::int32_t Config,
                   const QString &Message, rtl::TDateTime DateHeure)
{
    try {
        std::lock_guard verrou(VerrouJournal);
        // Chosen under the lock too, so that two threads writing the first lines agree.
        if (FichierJournal.isEmpty())
            FichierJournal = FichierJournalMois();
        const QString fichier = FichierJournal;
        const QByteArray ligne = rtl::AnsiEncode(
            FormaterLigneJournal(Operation, Succes, CodeApplication, Config, Message, DateHeure == 0 ? rtl::Now() : DateHeure) +
            QStringLiteral("\r\n"));
        TJournalOuvert &journal = JournalOuvert();
        if (!journal.Courant(fichier) && !journal.Ouvrir(fichier))
            return;
        if (!journal.Ecrire(ligne))
            journal.Fermer();  // opened again for the next line
    } catch (...) {
        // The journal never stops its caller.
    }
}
