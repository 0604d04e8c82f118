#pragma once
// Starting the test peer (zel_peer) and reading what it prints.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace zeltest {

inline QString PeerProgram() { return QStringLiteral(ZEL_PEER_EXE); }

// Started with `arguments`, behind `prefix` (setpriv ...) when given.
inline std::unique_ptr<QProcess> StartPeer(const QStringList &arguments, const QStringList &prefix = {},
                                           const QString &program = PeerProgram())
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = prefix;
    command << program << arguments;
    process->start(command.takeFirst(), command);
    process->waitForStarted(5000);
    return process;
}

// The next line the peer prints, or an empty text when none came within `timeoutMs`.
inline QString ReadPeerLine(QProcess &process, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine()) {
        const int left = timeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0 || (!process.waitForReadyRead(left) && process.state() != QProcess::Running
                          && !process.canReadLine()))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// The peer's exit code once it ended (within `timeoutMs`), else -1 after killing it. A
// test that ran the event loop may have seen the peer end already; waitForFinished then
// answers false, so the state is asked first.
inline int FinishPeer(QProcess &process, int timeoutMs = 10000)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (process.error() == QProcess::FailedToStart)
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace zeltest
