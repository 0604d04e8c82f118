#pragma once
// Access tests must not run as root (root may write anything): `AsUnprivileged` runs a
// body in a child process that, when started as root, drops to nobody (65534) first.
// The body returns the child's exit code; files it uses must be reachable by nobody
// (see `OpenForUnprivileged`).
#include <QFile>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltest {

inline constexpr uid_t kNobody = 65534;

template <typename Body>
int AsUnprivileged(Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                               setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(97);
        int code = 98;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets nobody traverse every folder from "/" down to `folder` (the sandbox is 0700).
inline void OpenForUnprivileged(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &st) == 0 && (st.st_mode & S_IXOTH) == 0)
            ::chmod(native.constData(), (st.st_mode & 07777) | S_IXOTH);
        path = path.left(path.lastIndexOf(u'/'));
    }
}

} // namespace zeltest
