// Test main for the WebEngine sign-in window: a QApplication (offscreen, or xcb in the
// second pass) prepared for WebEngine, whose NSS store in the sandbox trusts the test
// certificate authority, as a user's store trusts a real one.
#include "platform/net/webengine/WebEngineBrowser.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

// Findings inside the engine's own code, built without the sanitizers: it frees some
// objects through a base of another size, and leaves its caches (and fontconfig's) to the
// end of the process.
extern "C" const char *__asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n";
}

namespace {

bool TrustTestAuthority()
{
    const QString store = QDir::homePath() + QStringLiteral("/.pki/nssdb");
    QDir().mkpath(store);
    const QString database = QStringLiteral("sql:") + store;
    const QString ca = QString::fromStdString(zeltest::TestCertificates::Get().CAFile);
    for (const QStringList &arguments :
         {QStringList{"-N", "-d", database, "--empty-password"},
          QStringList{"-A", "-d", database, "-n", "ZEL test authority", "-t", "C,,", "-i", ca}}) {
        QProcess certutil;
        certutil.start(QStringLiteral("certutil"), arguments);
        if (!certutil.waitForFinished(30000) || certutil.exitStatus() != QProcess::NormalExit
            || certutil.exitCode() != 0) {
            std::fprintf(stderr, "certutil %s: %s\n", qPrintable(arguments.join(' ')),
                         certutil.readAllStandardError().constData());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    zeltest::SetUpSandbox();
    // Chromium refuses its sandbox to root, and CI runs as root.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        unsetenv(name);
    net::PrepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 1;
    if (TrustTestAuthority())
        result = RUN_ALL_TESTS();
    zeltest::TearDownSandbox();
    return result;
}
