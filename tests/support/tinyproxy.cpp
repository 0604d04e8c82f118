#include "tests/support/tinyproxy.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace zeltest {

TinyProxy::TinyProxy(const QString &user, const QString &password)
{
    QTemporaryDir folder(SandboxRoot() + "/tinyproxy-XXXXXX");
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
        fProcess->setArguments({QStringLiteral("-d"), QStringLiteral("-c"), conf.fileName()});
        fProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProcess->setStandardOutputFile(QProcess::nullDevice());
        fProcess->start();
        if (fProcess->waitForStarted(5000) && WaitForPort(fPort, 5000)
            && fProcess->state() == QProcess::Running)
            return;
        fProcess->kill();
        fProcess->waitForFinished(2000);
    }
    throw std::runtime_error("tinyproxy did not start");
}

TinyProxy::~TinyProxy()
{
    if (fProcess && fProcess->state() != QProcess::NotRunning) {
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
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace zeltest
