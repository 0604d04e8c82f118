/*
 * Turns Windows-style access requests into POSIX mode bits and ACLs. A grant maps the trustee name
 * to an ACL tag and id and the mask to read, write and execute bits, then reads the path's ACL,
 * edits one entry and writes it back; a folder gets a second pass over its default ACL. The ACL
 * helpers leave their failure in errno and the exported functions copy it to the last error, so
 * errno must survive the cleanup in between.
 */
#include "platform/os/AccessRights.h"

#include <QFile>

#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

struct Trustee {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    id_t id = 0;
};

// The everyone names are tested first, so an account with such a name is not looked up. A name
// held by both a user and a group resolves to the user. For everyone the id stays unused, since
// ACL_OTHER takes no qualifier.
bool resolve(const QString &name, Trustee &out)
{
    if (IsEveryoneTrustee(name)) {
        out.tag = ACL_OTHER;
        return true;
    }
    const QByteArray native = name.toLocal8Bit();
    if (const passwd *pw = getpwnam(native.constData())) {
        out = {ACL_USER, pw->pw_uid};
        return true;
    }
    if (const group *gr = getgrnam(native.constData())) {
        out = {ACL_GROUP, gr->gr_gid};
        return true;
    }
    return false;
}

// Mask bits not tested here are dropped. FILE_GENERIC_EXECUTE (0x001200A0) contains 0x0020 and so
// gives execute alone; a mask with none of the tested bits gives 0, an entry without rights.
int permissionsOf(DWORD mask)
{
    int perms = 0;
    if (mask & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA))
        perms |= ACL_READ;
    if (mask & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        perms |= ACL_WRITE;
    if (mask & (GENERIC_EXECUTE | GENERIC_ALL | FILE_EXECUTE))
        perms |= ACL_EXECUTE;
    return perms;
}

// Sets the trustee's permissions in `acl`, creating its entry when missing ("set" mode:
// the trustee's previous rights are replaced).
bool setEntry(acl_t &acl, const Trustee &t, int perms)
{
    acl_entry_t entry = nullptr;
    bool found = false;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) != 0 || tag != t.tag)
            continue;
        // Several named users or groups can share a tag, so the id must match too; for ACL_OTHER
        // the tag is enough.
        if (tag == ACL_USER || tag == ACL_GROUP) {
            void *q = acl_get_qualifier(entry);
            const bool same = q && *static_cast<id_t *>(q) == t.id;
            acl_free(q);
            if (!same)
                continue;
        }
        found = true;
        break;
    }
    if (!found) {
        if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, t.tag) != 0)
            return false;
        if ((t.tag == ACL_USER || t.tag == ACL_GROUP) && acl_set_qualifier(entry, &t.id) != 0)
            return false;
    }
    acl_permset_t set;
    if (acl_get_permset(entry, &set) != 0 || acl_clear_perms(set) != 0)
        return false;
    for (acl_perm_t p : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if ((perms & p) && acl_add_perm(set, p) != 0)
            return false;
    if (acl_set_permset(entry, set) != 0)
        return false;
    // An ACL with named entries needs a mask entry, which caps what they grant. Recomputing it as
    // the union of the group-class rights makes the new permissions effective.
    return acl_calc_mask(&acl) == 0 && acl_valid(acl) == 0;
}

bool apply(const QByteArray &path, acl_type_t type, const Trustee &t, int perms)
{
    acl_t acl = acl_get_file(path.constData(), type);
    if (acl && type == ACL_TYPE_DEFAULT && acl_entries(acl) == 0) {
        // No default yet: start from the folder's own rights, as a new folder's would be.
        acl_free(acl);
        acl = acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    }
    bool ok = acl && setEntry(acl, t, perms) && acl_set_file(path.constData(), type, acl) == 0;
    // acl_free may change errno, which GrantAccess reads after this returns.
    const int saved = errno;
    if (acl)
        acl_free(acl);
    errno = saved;
    return ok;
}

} // namespace

bool IsEveryoneTrustee(const QString &trustee)
{
    return trustee.compare(QStringLiteral("Tout le monde"), Qt::CaseInsensitive) == 0 ||
           trustee.compare(QStringLiteral("Everyone"), Qt::CaseInsensitive) == 0 || trustee == QLatin1String("*S-1-1-0");
}

bool IsReadOnlyPath(const QString &path, bool &readOnly)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return rtl::SetLastErrorFromErrno(errno), false;
    // Mode 0444 gives true; 0644 still has the owner's write bit and gives false.
    readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
}

bool HasWriteAccess(const QString &path)
{
    // Without AT_EACCESS the test would use the real ids, which can differ from the effective
    // ones.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return true;
    rtl::SetLastErrorFromErrno(errno);
    return false;
}

bool GrantAccess(const QString &path, const QString &trustee, DWORD mask)
{
    Trustee t;
    if (!resolve(trustee, t))
        return rtl::SetLastError(ERROR_NONE_MAPPED), false;
    int perms = permissionsOf(mask);
    // Opening a folder to every local user must not let them replace what others run.
    if (t.tag == ACL_OTHER)
        perms &= ~ACL_WRITE;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Fails on a missing path before any ACL is touched; the mode also decides below whether there
    // is a default ACL to set.
    if (::stat(native.constData(), &st) != 0)
        return rtl::SetLastErrorFromErrno(errno), false;
    if (!apply(native, ACL_TYPE_ACCESS, t, perms))
        return rtl::SetLastErrorFromErrno(errno), false;
    // Only directories carry a default ACL. When this step fails, the access ACL has already been
    // changed.
    if (S_ISDIR(st.st_mode) && !apply(native, ACL_TYPE_DEFAULT, t, perms))
        return rtl::SetLastErrorFromErrno(errno), false;
    return true;
}

} // namespace os
