/*
 * Runs a tinyproxy child process for the lifetime of one object. The constructor writes a
 * configuration into a fresh folder, starts the child, then polls the kernel's socket table until
 * that very process is listening, and retries on a newly picked port when it is not. Folder, port
 * and process stay in the object: the log is read from the folder on demand, and destruction stops
 * the child before it deletes the folder.
 */
#include "tests/support/tinyproxy.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace zeltest {

namespace {

// Whether process `pid` holds the socket listening on 127.0.0.1:`port`. A port that merely
// answers may belong to another test's server that took it once it was free.
bool listensOn(qint64 pid, int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    constexpr const char *kListen = "0A";
    QByteArray inode;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 3 is the socket state, 0A for listening, and field 9 its inode; the size test
        // skips the empty last line.
        if (fields.size() > 9 && fields[1] == local && fields[3] == kListen)
            inode = fields[9];
    }
    if (inode.isEmpty())
        return false;
    const QString socket = QStringLiteral("socket:[%1]").arg(QString::fromLatin1(inode));
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // Socket links lead to no real file, and QDir lists such dangling links only with the System
    // filter.
    for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds + u'/' + fd).endsWith(socket))
            return true;
    }
    return false;
}

bool waitUntilListening(const QProcess &process, int port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A child that exits early, say because its port was taken, ends the wait at once.
    while (process.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
        if (listensOn(process.processId(), port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TinyProxy::TinyProxy(const QString &user, const QString &password)
{
    QTemporaryDir folder(SandboxRoot() + "/tinyproxy-XXXXXX");
    // The folder must outlive this local object; the destructor removes it instead.
    folder.setAutoRemove(false);
    fFolder = folder.path();
    // The port is free only until someone takes it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        fPort = FreeLoopbackPort();
        QFile conf(fFolder + "/tinyproxy.conf");
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("tinyproxy: cannot write its configuration");
        QString text = QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 64\n"
                                      "LogLevel Connect\nLogFile \"%2/tinyproxy.log\"\nDisableViaHeader Yes\n")
                           .arg(fPort)
                           .arg(fFolder);
        if (!user.isEmpty())
            text += QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
        conf.write(text.toUtf8());
        conf.close();

        fProcess = std::make_unique<QProcess>();
        fProcess->setProgram(QStringLiteral("tinyproxy"));
        // -d keeps tinyproxy in the foreground, so the process id polled is the one that listens.
        fProcess->setArguments({QStringLiteral("-d"), QStringLiteral("-c"), conf.fileName()});
        fProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProcess->setStandardOutputFile(QProcess::nullDevice());
        fProcess->start();
        if (fProcess->waitForStarted(5000) && waitUntilListening(*fProcess, fPort, 5000))
            return;
        fProcess->kill();
        fProcess->waitForFinished(2000);
    }
    throw std::runtime_error("tinyproxy did not start");
}

TinyProxy::~TinyProxy()
{
    if (fProcess && fProcess->state() != QProcess::NotRunning) {
        // A polite stop first, then a kill after 3 s, so that the child is gone before its folder.
        fProcess->terminate();
        if (!fProcess->waitForFinished(3000)) {
            fProcess->kill();
            fProcess->waitForFinished(3000);
        }
    }
    QDir(fFolder).removeRecursively();
}

QString TinyProxy::Log() const
{
    QFile log(fFolder + "/tinyproxy.log");
    // A log that cannot be opened reads as an empty string, just like an empty one.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace zeltest
