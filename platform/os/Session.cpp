/*
 * Answers questions about the running process from the user and group databases, the environment
 * and files under /run and /proc. Each call looks the facts up again and keeps nothing. A source
 * that cannot be read counts as a "no" from that source, not as an error.
 */
#include "platform/os/Session.h"

#include <QFile>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

bool groupIdOf(const char *name, gid_t &gid)
{
    std::vector<char> buffer(16384);
    group entry {};
    group *found = nullptr;
    // A group that does not exist is no error for getgrnam_r: it returns 0 and leaves found null,
    // so both are tested.
    if (getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    gid = found->gr_gid;
    return true;
}

std::vector<gid_t> groupsOfUser()
{
    std::vector<gid_t> groups;
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        groups.resize(count);
        // The second call can fail and return -1, which becomes an empty list.
        groups.resize(std::max(getgroups(count, groups.data()), 0));
    }
    // getgroups need not include the effective group, so it is added; a duplicate does no harm to
    // a search.
    groups.push_back(getegid());
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        int listed = 64;
        std::vector<gid_t> database(listed);
        // With more than 64 groups, say 70, the call returns -1 and sets listed to 70; the second
        // call then has room for all.
        if (getgrouplist(found->pw_name, found->pw_gid, database.data(), &listed) < 0) {
            database.resize(listed);
            getgrouplist(found->pw_name, found->pw_gid, database.data(), &listed);
        }
        database.resize(listed);
        groups.insert(groups.end(), database.begin(), database.end());
    }
    return groups;
}

} // namespace

bool IsEffectiveRoot() { return geteuid() == 0; }

bool IsInAdministratorsGroup()
{
    if (IsEffectiveRoot())
        return true;
    const std::vector<gid_t> groups = groupsOfUser();
    for (const char *name : {"sudo", "wheel"}) {
        gid_t gid;
        // gid is set only when groupIdOf succeeds, so the order of the two tests matters.
        if (groupIdOf(name, gid) && std::find(groups.begin(), groups.end(), gid) != groups.end())
            return true;
    }
    return false;
}

bool IsRemoteSession()
{
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    // The id becomes a file name, so one with a slash, which would lead to another folder, is not
    // used.
    if (!session.isEmpty() && !session.contains(u'/')) {
        QFile record(QStringLiteral("/run/systemd/sessions/") + session);
        if (record.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : record.readAll().split('\n')) {
                if (line == "REMOTE=1")
                    return true;
            }
        }
    }
    return !qEnvironmentVariableIsEmpty("SSH_CONNECTION") || !qEnvironmentVariableIsEmpty("SSH_CLIENT");
}

bool IsDebuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads "TracerPid:", 10 characters, then a tab and the tracer's process id,
        // which is 0 when there is none.
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

} // namespace os
