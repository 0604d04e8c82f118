#pragma once
// Shared set-up of the usage-statistics tests: an HTTPS loopback server named as the
// statistics host, a machine identifier file in the sandbox, fresh identity caches.
#include "web/GlobalWeb.h"
#include "web/IdentiteMachine.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

class Statistiques : public ::testing::Test {
protected:
    // SHA-512 of "0123456789abcdef0123456789abcdef", computed outside this program.
    static constexpr const char *kMachineIdHash =
        "0372a8619ebcbbcd91abcda1ba389ac36e72962887b3019de3372a561fd962da7e9cfa0c3069c46ca5dc2ad88e607e70bb7a87996ab96fea7aa27e5288952055";

    void SetUp() override
    {
        fSavedBundle = net::THTTPClient::CABundle();
        net::THTTPClient::SetCABundle(QString::fromStdString(zeltest::TestCertificates::Get().CAFile));
        fServer = std::make_unique<zeltest::LoopbackServer>(zeltest::LoopbackServer::Mode::Https);
        fServer->On("*", "/stats", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
        qputenv("ZEL_STATS_HOST", fServer->HostPort().toUtf8());
        fMachineIdFile = zeltest::SandboxRoot() + "/machine-id";
        WriteMachineId("0123456789abcdef0123456789abcdef\n");
        qputenv("ZEL_MACHINE_ID_FILE", fMachineIdFile.toUtf8());
        ViderCacheIdentite();
    }

    void TearDown() override
    {
        qunsetenv("ZEL_STATS_HOST");
        qunsetenv("ZEL_MACHINE_ID_FILE");
        ViderCacheIdentite();
        net::THTTPClient::SetCABundle(fSavedBundle);
    }

    void WriteMachineId(const QByteArray &text)
    {
        QFile file(fMachineIdFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QString UserName() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }

    // The "user-os.*" names that the client holds, in the order it set them.
    static QStringList StatisticsHeaders(TWebClient &client)
    {
        QStringList names;
        for (const auto &h : client.ClientWeb().CustomHeaders())
            if (h.Name.startsWith("user-os."))
                names << h.Name;
        return names;
    }

    std::unique_ptr<zeltest::LoopbackServer> fServer;
    QString fMachineIdFile;
    QString fSavedBundle;
};
