#pragma once
// Copies of the test peer in folders whose names hold blanks, standing for other programs.
#include "tests/support/peer_process.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>

namespace zeltest {

// <sandbox>/<folder>/<name>, a fresh executable copy of the peer.
inline QString CopyPeer(const QString &folder, const QString &name)
{
    const QString dir = SandboxRoot() + u'/' + folder;
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name;
    QFile::remove(path);
    QFile::copy(PeerProgram(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                    | QFile::ExeOther);
    return path;
}

inline QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

} // namespace zeltest
