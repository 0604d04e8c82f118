#include "tests/support/sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <unistd.h>

namespace zeltest {

namespace {
QTemporaryDir *gSandbox = nullptr;
pid_t gOwner = 0;
}

QString SandboxRoot() { return gSandbox ? gSandbox->path() : QString(); }

void SetUpSandbox()
{
    if (gSandbox)
        return;
    gSandbox = new QTemporaryDir(QDir::tempPath() + "/zeltest-XXXXXX");
    // Children of a test that exit normally must not remove the parent's sandbox.
    gSandbox->setAutoRemove(false);
    gOwner = getpid();
    const QString root = gSandbox->path();
    auto put = [&](const char *name, const QString &sub) {
        const QString path = root + "/" + sub;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(name, path.toLocal8Bit().constData(), 1);
    };
    put("HOME", "home");
    put("XDG_CONFIG_HOME", "home/.config");
    put("XDG_DATA_HOME", "home/.local/share");
    put("XDG_CACHE_HOME", "home/.cache");
    put("XDG_RUNTIME_DIR", "run");
    put("TMPDIR", "tmp");
    put("ZEL_SYSTEM_ROOT", "system");
}

void TearDownSandbox()
{
    if (!gSandbox || getpid() != gOwner)
        return;
    const QString root = gSandbox->path();
    delete gSandbox;
    gSandbox = nullptr;
    // Tests may leave read-only folders behind; give write back before removing.
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(root).removeRecursively();
}

void SetUpQtEnvironment()
{
    // The second pass sets ZEL_TEST_QPA_PLATFORM=xcb (tests/support/x11-session); a test
    // program may also ask for an offscreen configuration (screens, DPIs) of its own.
    const char *platform = getenv("ZEL_TEST_QPA_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_USE_PHYSICAL_DPI");
    setenv("TZ", "Europe/Paris", 1);
}

} // namespace zeltest
