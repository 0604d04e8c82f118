/*
 * Checks the access functions against real folders in the sandbox, using mode bits and POSIX ACLs
 * as the file system reports them. Write access is tested from inside AsUnprivileged, since root
 * passes permission checks that an ordinary user fails. Grants are verified twice: by what that
 * user can do, and by reading the ACL entries with aclPerms. The default ACL matters as much as
 * the access ACL, because new children take their rights from it.
 */
#include "platform/os/AccessRights.h"

#include "tests/support/sandbox.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

using namespace os;

namespace {

QString makeFolder(const QString &name, mode_t mode)
{
    const QString path = zeltest::SandboxRoot() + "/rights/" + name;
    QDir().mkpath(path);
    // mkpath is subject to the umask, which could strip bits from the requested mode; chmod sets
    // it exactly.
    chmod(QFile::encodeName(path).constData(), mode);
    zeltest::OpenForUnprivileged(path);
    return path;
}

// The permissions of one tag in a file's ACL (-1 when absent).
int aclPerms(const QString &path, acl_type_t type, acl_tag_t wanted)
{
    acl_t acl = acl_get_file(QFile::encodeName(path).constData(), type);
    int perms = -1;
    acl_entry_t entry;
    // A failed acl_get_file gives a null acl, so the loop does not run and -1 is returned.
    // acl_get_entry returns 1 while there is an entry to look at.
    for (int w = ACL_FIRST_ENTRY; acl && acl_get_entry(acl, w, &entry) == 1; w = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_get_tag_type(entry, &tag);
        if (tag != wanted)
            continue;
        acl_permset_t set;
        acl_get_permset(entry, &set);
        // Packed like an octal mode digit: read 4, write 2, execute 1. Read and execute without
        // write is therefore 5.
        perms = (acl_get_perm(set, ACL_READ) ? 4 : 0) | (acl_get_perm(set, ACL_WRITE) ? 2 : 0) |
                (acl_get_perm(set, ACL_EXECUTE) ? 1 : 0);
    }
    if (acl)
        acl_free(acl);
    return perms;
}

} // namespace

TEST(AccessRights, WriteAccessFollowsModeBitsForAnUnprivilegedUser)
{
    const QString open = makeFolder("open", 0777);
    const QString closed = makeFolder("closed", 0755);
    EXPECT_EQ(zeltest::AsUnprivileged([&] { return HasWriteAccess(open) ? 0 : 1; }), 0);
    // The returned number tells the failures apart: 1 means the folder was writable, 2 means it
    // was refused with the wrong error code.
    EXPECT_EQ(zeltest::AsUnprivileged([&] {
                  if (HasWriteAccess(closed))
                      return 1;
                  return rtl::GetLastError() == rtl::ERROR_ACCESS_DENIED ? 0 : 2;
              }),
              0);
}

TEST(AccessRights, ReadOnlyMeansNoWriteBitAtAll)
{
    const QString folder = makeFolder("ro", 0755);
    const QString file = folder + "/f.txt";
    QFile(file).open(QIODevice::WriteOnly);
    // 0464 has its only write bit on the group and is still not read-only. 0000 is, although
    // nobody may read it either.
    const std::pair<mode_t, bool> rows[] = {{0444, true}, {0644, false}, {0464, false}, {0000, true}};
    for (auto [mode, readOnly] : rows) {
        chmod(QFile::encodeName(file).constData(), mode);
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails
        // the test.
        bool seen = !readOnly;
        ASSERT_TRUE(IsReadOnlyPath(file, seen));
        EXPECT_EQ(seen, readOnly) << std::oct << mode;
    }
    bool seen = false;
    EXPECT_FALSE(IsReadOnlyPath(folder + "/missing", seen));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}

TEST(AccessRights, NamedUserGrantLetsThatUserWriteAndIsInherited)
{
    const QString folder = makeFolder("grant-user", 0755);
    // Shows that the user cannot write beforehand; otherwise the check after the grant would prove
    // nothing.
    ASSERT_EQ(zeltest::AsUnprivileged([&] { return HasWriteAccess(folder) ? 1 : 0; }), 0);
    const QString nobody = QString::fromLocal8Bit(getpwuid(zeltest::kNobody)->pw_name);
    if (geteuid() != 0)
        GTEST_SKIP() << "granting to another user needs to own the folder as root does here";
    ASSERT_TRUE(GrantAccess(folder, nobody, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE));
    EXPECT_EQ(zeltest::AsUnprivileged([&] { return HasWriteAccess(folder) ? 0 : 1; }), 0);
    // 7 is read, write and execute, found in the default ACL that later children inherit.
    EXPECT_EQ(aclPerms(folder, ACL_TYPE_DEFAULT, ACL_USER), 7);
}

TEST(AccessRights, EveryoneGetsReadAndExecuteButNeverWrite)
{
    // Mode 0700 gives others nothing at the start, so the 5 found below comes from the grant.
    const QString folder = makeFolder("everyone", 0700);
    for (const char *name : {"Tout le monde", "tout le monde", "Everyone"}) {
        // Write is asked for but left out of the result. The later rounds repeat the grant under
        // another spelling and must end with the same entries.
        ASSERT_TRUE(GrantAccess(folder, name, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) << name;
        EXPECT_EQ(aclPerms(folder, ACL_TYPE_ACCESS, ACL_OTHER), 5);
        EXPECT_EQ(aclPerms(folder, ACL_TYPE_DEFAULT, ACL_OTHER), 5);
    }
    // What is created inside later inherits the entry.
    QDir().mkdir(folder + "/later");
    QFile(folder + "/later.txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(aclPerms(folder + "/later", ACL_TYPE_ACCESS, ACL_OTHER), 5);
    // A file is created without execute permission, so the inherited 5 is reduced to 4. The folder
    // above keeps the full 5.
    EXPECT_EQ(aclPerms(folder + "/later.txt", ACL_TYPE_ACCESS, ACL_OTHER), 4);
    zeltest::OpenForUnprivileged(folder);
    EXPECT_EQ(zeltest::AsUnprivileged([&] { return HasWriteAccess(folder) ? 1 : 0; }), 0);
    EXPECT_EQ(zeltest::AsUnprivileged([&] { return QDir(folder).exists("later") ? 0 : 1; }), 0);
}

TEST(AccessRights, UnknownTrusteeOrMissingPathFails)
{
    const QString folder = makeFolder("unknown", 0755);
    EXPECT_FALSE(GrantAccess(folder, "no-such-account-zel", GENERIC_READ));
    // An unknown account and a missing path must stay distinguishable by their error codes.
    EXPECT_EQ(rtl::GetLastError(), ERROR_NONE_MAPPED);
    EXPECT_FALSE(GrantAccess(folder + "/missing", "Tout le monde", GENERIC_READ));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}
