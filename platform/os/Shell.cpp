/*
 * Starts programs and opens documents or addresses by building a command line as a list and
 * handing it to SpawnProcess. openerTarget decides what the opener gets, and the environment can
 * replace the opener and the elevation command. ShellExecute returns a process id, or 0 when there
 * is nothing to start, while ShellOpenDocument turns the outcome into an SE_ code.
 */
#include "platform/os/Shell.h"

#include "platform/os/CommandLine.h"
#include "platform/rtl/MainThread.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// The variable may hold a program with options; it is split into words, and an unset or blank one
// gives the fallback.
QStringList commandFrom(const char *variable, const QString &fallback)
{
    const QStringList command = SplitCommandLine(qEnvironmentVariable(variable));
    return command.isEmpty() ? QStringList{fallback} : command;
}

// The list must not be empty, as its first word is taken as the program.
TProcessId run(QStringList command, TSpawnOptions options = {}, int *exitCode = nullptr)
{
    const QString program = command.takeFirst();
    return SpawnProcess(program, command, options, exitCode);
}

bool isAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // A one-letter scheme is taken for a drive, as in "C:\a.txt", and not for an address. "file:"
    // URLs count as local files.
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
}

// An address as it is; a local file as its absolute path (never taken for an option of
// the opener); empty for a local file that does not exist.
QString openerTarget(const QString &fileOrAddress)
{
    if (isAddress(fileOrAddress))
        return fileOrAddress;
    const QUrl url(fileOrAddress);
    const QFileInfo local(url.isLocalFile() ? url.toLocalFile() : fileOrAddress);
    return local.exists() ? local.absoluteFilePath() : QString();
}

} // namespace

QStringList ElevationCommand() { return commandFrom("ZEL_ELEVATION_COMMAND", QStringLiteral("pkexec")); }
QStringList OpenerCommand() { return commandFrom("ZEL_OPEN_COMMAND", QStringLiteral("xdg-open")); }

bool IsExecutableFile(const QString &path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // Folders carry execute bits too, so only regular files pass. The mode test is for root, to
    // whom access may grant X_OK on a file without any such bit.
    return !native.isEmpty() && stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && access(native.constData(), X_OK) == 0 && (st.st_mode & 0111) != 0;
}

TProcessId ShellExecute(const QString &file, const QStringList &arguments, bool elevated)
{
    QStringList command;
    if (elevated)
        command << ElevationCommand();
    // A program is run directly with its arguments; anything else goes to the opener, and the
    // arguments are dropped. With elevated set, the elevation command comes first and starts
    // either one.
    if (IsExecutableFile(file))
        command << QFileInfo(file).absoluteFilePath() << arguments;
    else if (const QString target = openerTarget(file); !target.isEmpty())
        command << OpenerCommand() << target;
    else
        return 0;
    return run(command);
}

int ShellOpenDocument(const QString &fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return SE_ERR_FNF;
    const QString target = openerTarget(fileOrAddress);
    if (target.isEmpty())
        return SE_ERR_FNF;
    QStringList command = OpenerCommand();
    command << target;
    TSpawnOptions options;
    options.WaitMs = 2000;
    // Stays -1 if no exit code is stored, which the switch below counts as opened.
    int code = -1;
    if (run(command, options, &code) == 0)
        return SE_ERR_NOASSOC;
    // The opener's own exit codes: 1 bad arguments, 2 file not found, 3 no tool, 4 failed.
    switch (code) {
    case -1:
    case 0: return SE_OPEN_OK;
    case 1:
    case 2: return SE_ERR_FNF;
    default: return SE_ERR_NOASSOC;
    }
}

} // namespace os
