/*
 * Turns folder kinds and shell folder numbers into Linux paths, reading the environment anew at
 * each call. An override variable is looked at first; without it, personal folders come from the
 * XDG settings, system-wide ones from a fixed path under SystemRoot, and the temporary one from a
 * private folder that is created and checked on the spot. Folder numbers are translated to kinds
 * and then take the same path. PrivateTempFolderRefusal repeats the temporary folder's checks to
 * tell why it came back empty.
 */
#include "platform/os/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// An unset variable and an empty one both give an empty text, so an empty value selects the
// fallback.
QString env(const char *name) { return qEnvironmentVariable(name); }

QString withoutTrailingSlash(QString path)
{
    // The size test keeps the root: "/" stays "/", while "/data//" becomes "/data".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString homeFolder()
{
    QString home = env("HOME");
    // Without HOME, the account entry of the effective user decides, the same identity that the
    // ownership checks below use.
    if (home.isEmpty()) {
        if (const passwd *pw = getpwuid(geteuid()))
            home = QString::fromLocal8Bit(pw->pw_dir);
    }
    return withoutTrailingSlash(home);
}

QString xdg(const char *variable, const QString &fallbackUnderHome)
{
    const QString value = env(variable);
    // A relative value is ignored, as the XDG rules ask: with HOME=/home/u, XDG_DATA_HOME=data
    // still gives /home/u/.local/share.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return withoutTrailingSlash(value);
    return homeFolder() + u'/' + fallbackUnderHome;
}

// The XDG user folder (user-dirs.dirs), under HOME when the session names none.
QString userFolder(QStandardPaths::StandardLocation location, const QString &fallback)
{
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? homeFolder() + u'/' + fallback : withoutTrailingSlash(path);
}

// A real folder (not a link) that we own and nobody else may enter.
bool ownPrivateFolder(const QByteArray &native)
{
    struct stat st {};
    // lstat looks at the entry itself, so a link to a good folder fails S_ISDIR. The mask 0077
    // covers the group and other bits: 0700 passes, 0750 leaves 0050 and fails.
    return lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0077) == 0;
}

// A per-user folder is only ours when it is a real folder that we own and nobody else may
// enter; anything else (a planted link, another user's folder) is refused rather than
// used, with the reason in `refusal`. The session's runtime folder comes first: nobody
// else can plant anything there, as one can in a shared temporary place.
QString privateTempFolder(QString *refusal = nullptr)
{
    const QString runtime = env("XDG_RUNTIME_DIR");
    const bool withRuntime = QDir::isAbsolutePath(runtime) && ownPrivateFolder(QFile::encodeName(runtime));
    QString base = env("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    // The user's number is in the name only in the shared place, where users need distinct
    // folders: user 1000 gets /tmp/zel-1000 there, but /run/user/1000/zel in a runtime folder
    // /run/user/1000.
    const QString path = withRuntime ? withoutTrailingSlash(runtime) + QStringLiteral("/zel")
                                     : withoutTrailingSlash(base) + QStringLiteral("/zel-%1").arg(geteuid());
    const QByteArray native = QFile::encodeName(path);
    auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = QStringLiteral("Le dossier temporaire privé %1 est refusé : %2").arg(path, why);
        return QString();
    };
    // EEXIST is normal from the second call on. The entry found may be anybody's, so the checks
    // below decide whether it is used.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(QString::fromLocal8Bit(strerror(errno)));
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return refuse(QString::fromLocal8Bit(strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("ce n'est pas un dossier."));
    if (st.st_uid != geteuid())
        return refuse(QStringLiteral("il appartient à un autre utilisateur."));
    // This comes after the type and owner checks because chmod follows links. A folder of ours
    // left at 0755 is tightened to 0700 and accepted.
    if ((st.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0)
        return refuse(QStringLiteral("il ne peut pas être réservé à son propriétaire."));
    return path;
}

QString underRoot(const char *override, const char *relative)
{
    // The override is a complete path and gets no system root in front; only the default does.
    // With ZEL_SYSTEM_ROOT=/sandbox, "/opt" becomes /sandbox/opt.
    const QString value = env(override);
    if (!value.isEmpty())
        return withoutTrailingSlash(value);
    return SystemRoot() + QLatin1String(relative);
}

} // namespace

QString PrivateTempFolderRefusal()
{
    // A configured folder replaces the private one, so there is nothing to refuse.
    if (!env("ZEL_TEMP_DIR").isEmpty())
        return QString();
    QString refusal;
    // Asking also creates the folder when it is missing, since the check and the creation are one
    // function.
    return privateTempFolder(&refusal).isEmpty() ? refusal : QString();
}

QString SystemRoot()
{
    QString root = withoutTrailingSlash(env("ZEL_SYSTEM_ROOT"));
    // The real root has to be an empty prefix because the relative parts begin with a slash: "/"
    // would give "//opt".
    if (root == QLatin1String("/"))
        root.clear();
    return root;
}

QString SpecialFolder(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::Documents: {
        const QString value = env("ZEL_DOCUMENTS_DIR");
        if (!value.isEmpty())
            return withoutTrailingSlash(value);
        return userFolder(QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
    }
    case TSpecialFolder::CommonDocuments: return underRoot("ZEL_COMMON_DOCUMENTS_DIR", "/srv/zel-documents");
    case TSpecialFolder::Desktop: {
        const QString value = env("ZEL_DESKTOP_DIR");
        if (!value.isEmpty())
            return withoutTrailingSlash(value);
        return userFolder(QStandardPaths::DesktopLocation, QStringLiteral("Desktop"));
    }
    case TSpecialFolder::Temp: {
        const QString value = env("ZEL_TEMP_DIR");
        if (!value.isEmpty())
            return withoutTrailingSlash(value);
        return privateTempFolder();
    }
    case TSpecialFolder::LocalAppData: {
        const QString value = env("ZEL_LOCAL_APPDATA_DIR");
        return value.isEmpty() ? xdg("XDG_DATA_HOME", QStringLiteral(".local/share")) : withoutTrailingSlash(value);
    }
    case TSpecialFolder::AppData: {
        const QString value = env("ZEL_APPDATA_DIR");
        return value.isEmpty() ? xdg("XDG_CONFIG_HOME", QStringLiteral(".config")) : withoutTrailingSlash(value);
    }
    case TSpecialFolder::CommonAppData: return underRoot("ZEL_COMMON_APPDATA_DIR", "/var/lib");
    case TSpecialFolder::ProgramFiles: return underRoot("ZEL_PROGRAM_FILES_DIR", "/opt");
    case TSpecialFolder::Windows: return underRoot("ZEL_WINDOWS_DIR", "/etc");
    case TSpecialFolder::System: return underRoot("ZEL_SYSTEM_DIR", "/usr/lib");
    case TSpecialFolder::SystemDrive: {
        const QString value = env("SYSTEMDRIVE");
        if (!value.isEmpty())
            return value;
        const QString root = SystemRoot();
        return root.isEmpty() ? QStringLiteral("/") : root;
    }
    case TSpecialFolder::AllUsersProfile: {
        const QString value = env("ALLUSERSPROFILE");
        // The fallback goes through the common application data entry, so ZEL_COMMON_APPDATA_DIR
        // and ZEL_SYSTEM_ROOT move this one too.
        return value.isEmpty() ? SpecialFolder(TSpecialFolder::CommonAppData) : value;
    }
    }
    return QString();
}

QString SpecialFolderFromCsidl(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return SpecialFolder(TSpecialFolder::Desktop);
    case CSIDL_PERSONAL: return SpecialFolder(TSpecialFolder::Documents);
    case CSIDL_APPDATA: return SpecialFolder(TSpecialFolder::AppData);
    case CSIDL_LOCAL_APPDATA: return SpecialFolder(TSpecialFolder::LocalAppData);
    case CSIDL_COMMON_APPDATA: return SpecialFolder(TSpecialFolder::CommonAppData);
    case CSIDL_WINDOWS: return SpecialFolder(TSpecialFolder::Windows);
    case CSIDL_SYSTEM: return SpecialFolder(TSpecialFolder::System);
    case CSIDL_PROGRAM_FILES: return SpecialFolder(TSpecialFolder::ProgramFiles);
    case CSIDL_COMMON_DOCUMENTS: return SpecialFolder(TSpecialFolder::CommonDocuments);
    default: return QString();
    }
}

QString UserName()
{
    // The account entry comes before USER, which the environment can set to any name; the bare
    // user number is the last resort.
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = env("USER");
    return user.isEmpty() ? QString::number(geteuid()) : user;
}

} // namespace os
