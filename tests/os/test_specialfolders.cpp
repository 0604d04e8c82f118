/*
 * Checks which path each special folder resolves to. System folders hang below ZEL_SYSTEM_ROOT,
 * user folders follow HOME and the XDG variables, and a variable of its own can move many of them.
 * The temporary folder has stricter rules: it must be private to the user, and no path is given
 * when its place is taken by something else. The tests steer all this through the environment, and
 * ScopedEnv puts the old values back so that one test does not affect the next.
 */
#include "platform/os/Registry.h"
#include "platform/os/SpecialFolders.h"

#include "tests/support/sandbox.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace os;

namespace {

// Sets or clears environment variables for the lifetime of the object.
class ScopedEnv {
public:
    // A null string clears the variable, while an empty one sets it to empty. fHad is kept beside
    // fOld because qgetenv gives an empty result both for an unset variable and for an empty one.
    ScopedEnv(const char *name, const QString &value) : fName(name), fHad(qEnvironmentVariableIsSet(name)), fOld(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (fHad)
            qputenv(fName, fOld);
        else
            qunsetenv(fName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char *fName;
    bool fHad;
    QByteArray fOld;
};

} // namespace

TEST(SpecialFolders, SystemEntriesLiveUnderTheSystemRoot)
{
    const QString root = qEnvironmentVariable("ZEL_SYSTEM_ROOT");
    // With an empty root the expected paths would be those of the real machine, such as /opt.
    ASSERT_FALSE(root.isEmpty());
    const std::pair<TSpecialFolder, QString> rows[] = {
        {TSpecialFolder::ProgramFiles, root + "/opt"},      {TSpecialFolder::Windows, root + "/etc"},
        {TSpecialFolder::System, root + "/usr/lib"},        {TSpecialFolder::CommonAppData, root + "/var/lib"},
        {TSpecialFolder::SystemDrive, root},                {TSpecialFolder::AllUsersProfile, root + "/var/lib"},
        {TSpecialFolder::CommonDocuments, root + "/srv/zel-documents"},
    };
    for (auto [folder, path] : rows)
        EXPECT_EQ(SpecialFolder(folder), path) << int(folder);
    EXPECT_EQ(HiveFile(HKEY_LOCAL_MACHINE), root + "/etc/zel/registry/HKLM.reg");

    // A root of "/" must not double the slash: the result is "/opt", not "//opt".
    ScopedEnv realRoot("ZEL_SYSTEM_ROOT", "/");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::ProgramFiles), "/opt");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::SystemDrive), "/");
}

TEST(SpecialFolders, UserEntriesFollowXdgAndEveryEntryCanBeMoved)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Documents), home + "/Documents");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Desktop), home + "/Desktop");
    EXPECT_EQ(SpecialFolder(TSpecialFolder::LocalAppData), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(HiveFile(HKEY_CURRENT_USER), qEnvironmentVariable("XDG_CONFIG_HOME") + "/zel/registry/HKCU.reg");

    const std::tuple<const char *, TSpecialFolder> overrides[] = {
        {"ZEL_DOCUMENTS_DIR", TSpecialFolder::Documents},       {"ZEL_DESKTOP_DIR", TSpecialFolder::Desktop},
        {"ZEL_TEMP_DIR", TSpecialFolder::Temp},                 {"ZEL_LOCAL_APPDATA_DIR", TSpecialFolder::LocalAppData},
        {"ZEL_COMMON_APPDATA_DIR", TSpecialFolder::CommonAppData}, {"ZEL_PROGRAM_FILES_DIR", TSpecialFolder::ProgramFiles},
        {"ZEL_WINDOWS_DIR", TSpecialFolder::Windows},           {"SYSTEMDRIVE", TSpecialFolder::SystemDrive},
        {"ALLUSERSPROFILE", TSpecialFolder::AllUsersProfile},
    };
    for (auto [variable, folder] : overrides) {
        // Lives for one round of the loop, so each variable is tested alone. The path does not
        // exist, which shows that an override is taken as given.
        ScopedEnv moved(variable, "/moved/place");
        EXPECT_EQ(SpecialFolder(folder), "/moved/place") << variable;
    }
    EXPECT_EQ(SpecialFolderFromCsidl(CSIDL_PERSONAL), home + "/Documents");
    // An unknown number gives an empty path instead of some default folder.
    EXPECT_EQ(SpecialFolderFromCsidl(0x7777), "");
}

TEST(SpecialFolders, TheTemporaryFolderIsPrivateAndNeverAPlantedOne)
{
    const QString base = zeltest::SandboxRoot() + "/shared-tmp";
    QDir().mkpath(base);
    // The mode usual for /tmp: everybody may create entries, and the sticky bit keeps users from
    // removing those of others. chmod sets it exactly, whatever the umask left.
    chmod(QFile::encodeName(base).constData(), 01777);
    zeltest::OpenForUnprivileged(base);
    ScopedEnv tmp("TMPDIR", base);
    // Left empty so that the session's runtime folder, which would come first, is out of the way
    // and TMPDIR decides.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");

    const QString mine = SpecialFolder(TSpecialFolder::Temp);
    // The user id in the name keeps users apart in the shared place: id 1000 gets zel-1000.
    EXPECT_EQ(mine, base + QStringLiteral("/zel-%1").arg(geteuid()));
    struct stat st {};
    // lstat does not follow links, so the mode read is that of the entry itself.
    ASSERT_EQ(lstat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Another user finds a link planted where its folder would be, or a folder it does
    // not own: it gets no temporary folder rather than that one.
    const QString theirs = base + QStringLiteral("/zel-%1").arg(zeltest::kNobody);
    ASSERT_EQ(symlink(QFile::encodeName(mine).constData(), QFile::encodeName(theirs).constData()), 0);
    // The function run as the other user answers with a number, where 0 means that no folder was
    // given.
    EXPECT_EQ(zeltest::AsUnprivileged([] { return SpecialFolder(TSpecialFolder::Temp).isEmpty() ? 0 : 1; }), 0);
    // The reason is given, naming the folder.
    EXPECT_EQ(zeltest::AsUnprivileged([&] {
                  return PrivateTempFolderRefusal().contains(theirs) ? 0 : 1;
              }), 0);
    // Frees the name so that a real folder can take the place of the link.
    unlink(QFile::encodeName(theirs).constData());
    if (geteuid() == 0) {
        QDir().mkdir(theirs);  // owned by root, not by nobody
        EXPECT_EQ(zeltest::AsUnprivileged([] { return SpecialFolder(TSpecialFolder::Temp).isEmpty() ? 0 : 1; }), 0);
        rmdir(QFile::encodeName(theirs).constData());
    }
    // A folder of ours that others could enter is made private again.
    chmod(QFile::encodeName(mine).constData(), 0777);
    // Asking again gives the same path and also takes the mode from 0777 back to 0700.
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Temp), mine);
    ASSERT_EQ(lstat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No reason may be left once the folder has been given.
    EXPECT_EQ(PrivateTempFolderRefusal(), "");
}

TEST(SpecialFolders, TheSessionsRuntimeFolderComesFirstForTemporaryFiles)
{
    const QString runtime = zeltest::SandboxRoot() + "/runtime-first";
    QDir().mkpath(runtime);
    // mkpath leaves the mode to the umask, and a runtime folder open to others would be passed
    // over.
    chmod(QFile::encodeName(runtime).constData(), 0700);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    // No user id is needed in this name, as the runtime folder already belongs to one user.
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Temp), runtime + "/zel");
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(runtime + "/zel").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A runtime folder that others may enter is not the session's own: the shared place
    // is used instead.
    chmod(QFile::encodeName(runtime).constData(), 0755);
    // Mode 0755 lets group and others enter, so the answer moves from runtime/zel to the per-user
    // folder below TMPDIR.
    EXPECT_EQ(SpecialFolder(TSpecialFolder::Temp),
              QString::fromLocal8Bit(qgetenv("TMPDIR")) + QStringLiteral("/zel-%1").arg(geteuid()));
    chmod(QFile::encodeName(runtime).constData(), 0700);
}
