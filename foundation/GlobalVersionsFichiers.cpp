/*
 * Reads dates, versions and access rights of a path through the os layer and turns them into texts
 * or yes/no answers. The readers report a failure as an empty text or false; only the write check
 * raises.
 */
#include "foundation/GlobalVersionsFichiers.h"

#include "platform/os/AccessRights.h"
#include "platform/os/Files.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>


namespace {

// Leaves Date untouched on failure, so callers test the result before formatting it.
bool dateModification(const QString &Chemin, rtl::TDateTime &Date)
{
    QDateTime instant;
    if (!os::ModificationTime(Chemin, instant))
        return false;
    Date = rtl::QDateTimeToDateTime(instant);
    return true;
}

} // namespace

QString RecupererDateHeureFichier(const QString &Chemin)
{
    rtl::TDateTime date = 0;
    return dateModification(Chemin, date) ? rtl::DateTimeToStr(date) : QString();
}

QString RecupererDateFichier(const QString &Chemin)
{
    rtl::TDateTime date = 0;
    return dateModification(Chemin, date) ? rtl::DateToStr(date) : QString();
}

bool LireInfosVersionFichier(const QString &Chemin, os::VS_FIXEDFILEINFO &Infos)
{
    return os::ReadFileVersionInfo(Chemin, Infos);
}

QString RecupererVersionFichier(const QString &Chemin, bool Complet)
{
    os::VS_FIXEDFILEINFO infos;
    if (!LireInfosVersionFichier(Chemin, infos))
        return QString();
    const unsigned majeur = infos.dwFileVersionMS >> 16;
    const unsigned mineur = infos.dwFileVersionMS & 0xFFFF;
    if (Complet)
        return QStringLiteral("%1.%2.%3.%4").arg(majeur).arg(mineur).arg(infos.dwFileVersionLS >> 16).arg(infos.dwFileVersionLS & 0xFFFF);
    return mineur == 0 ? QString::number(majeur) : QStringLiteral("%1.%2").arg(majeur).arg(mineur);
}

bool VerifierDroitEcriture(const QString &Chemin)
{
    bool lectureSeule = false;
    // The system error is read at once, since a further system call could replace it.
    if (!os::IsReadOnlyPath(Chemin, lectureSeule))
        throw rtl::EInOutError(rtl::SysErrorMessage(rtl::GetLastError()));
    if (lectureSeule)
        return false;
    return os::HasWriteAccess(Chemin);
}

bool DonnerAccesFichier(const QString &Chemin, const QString &NomUtilisateur, rtl::DWORD Masque)
{
    return os::GrantAccess(Chemin, NomUtilisateur, Masque);
}

bool DonnerAccesToutLeMonde(const QString &Chemin)
{
    return DonnerAccesFichier(Chemin, QStringLiteral("Tout le monde"), os::GENERIC_READ | os::GENERIC_WRITE | os::GENERIC_EXECUTE);
}
