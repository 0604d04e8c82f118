#pragma once
// Runs the real ZELSuiteInstall program in a fresh sandbox of its own (HOME, TMPDIR, the
// XDG folders, the registry store, the special folders, no proxy in the environment)
// against the fake update server, and reads back what it left.
#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalTypes.h"
#include "installer/DefGestionMAJ.h"
#include "platform/rtl/IniFiles.h"
#include "tests/support/fake_update_server.h"
#include "tests/support/qstring_printer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

namespace zele2e {

struct RunResult {
    int ExitCode = -1;
    bool Finished = false;
    QString Stdout;
    QString Stderr;
};

class InstallerSandbox {
public:
    InstallerSandbox()
    {
        const QString root = fDir.path();
        fEnv = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY", "ZEL_PROXYMDP"})
            fEnv.remove(QString::fromLatin1(name));
        auto put = [&](const char *name, const QString &sub) {
            const QString path = root + u'/' + sub;
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            fEnv.insert(QString::fromLatin1(name), path);
        };
        put("HOME", QStringLiteral("home"));
        put("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
        put("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
        put("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
        put("XDG_RUNTIME_DIR", QStringLiteral("run"));
        put("TMPDIR", QStringLiteral("tmp"));
        put("ZEL_SYSTEM_ROOT", QStringLiteral("system"));
        put("SYSTEMDRIVE", QStringLiteral("drive"));
        put("ZEL_DESKTOP_DIR", QStringLiteral("Bureau"));
        fEnv.insert(QStringLiteral("ZEL_REGISTRY_HKCU"), root + QStringLiteral("/registry/HKCU.reg"));
        fEnv.insert(QStringLiteral("ZEL_REGISTRY_HKLM"), root + QStringLiteral("/registry/HKLM.reg"));
        QDir().mkpath(root + QStringLiteral("/registry"));
        // The program keeps its data folder (journals for the updater among them) beside
        // itself: a link of its own keeps each run's out of the build tree.
        const QString folder = root + QStringLiteral("/programme");
        QDir().mkpath(folder);
        fProgram = folder + u'/' + QFileInfo(QStringLiteral(ZEL_INSTALL_EXE)).fileName();
        if (::link(ZEL_INSTALL_EXE, QFile::encodeName(fProgram).constData()) != 0)
            QFile::copy(QStringLiteral(ZEL_INSTALL_EXE), fProgram);
    }

    QString Root() const { return fDir.path(); }
    QString Zel() const { return fDir.path() + QStringLiteral("/drive/ZEL"); }
    QString Desktop() const { return fDir.path() + QStringLiteral("/Bureau"); }
    QProcessEnvironment &Env() { return fEnv; }

    // Starts the program; the caller waits.
    std::unique_ptr<QProcess> Start(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(fEnv);
        process->setWorkingDirectory(fDir.path());
        process->start(fProgram, arguments);
        return process;
    }

    RunResult Run(const QStringList &arguments, int timeoutMs = 60000) const
    {
        std::unique_ptr<QProcess> process = Start(arguments);
        RunResult result;
        result.Finished = process->waitForFinished(timeoutMs);
        if (!result.Finished) {
            process->kill();
            process->waitForFinished(5000);
        }
        result.ExitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        result.Stdout = QString::fromLocal8Bit(process->readAllStandardOutput());
        result.Stderr = QString::fromLocal8Bit(process->readAllStandardError());
        return result;
    }

    // The journal of the installer, in the download folder of its channel (in the
    // session's runtime folder, or the temporary one).
    QString Journal(const QString &canal) const
    {
        const QStringList found = Find(fDir.path(), QStringLiteral("Journal-ZELSuiteInstall.log"));
        for (const QString &path : found) {
            if (!path.contains(QStringLiteral("/MAJZEL/") + canal + u'/'))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                return QString::fromLatin1(file.readAll());
        }
        return QString();
    }

    // The month's journal in the program's data folder.
    QString JournalDuMois() const
    {
        QString texte;
        for (const QString &path : Find(fDir.path(), QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".log"))) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                texte += QString::fromLatin1(file.readAll());
        }
        return texte;
    }

    // The registry store's text of a hive.
    QString Registry(const char *hive = "HKCU") const
    {
        QFile file(fDir.path() + QStringLiteral("/registry/") + QString::fromLatin1(hive) + QStringLiteral(".reg"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QStringList Find(const QString &folder, const QString &name)
    {
        QStringList result;
        QDir dir(folder);
        for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir())
                result << Find(info.absoluteFilePath(), name);
            else if (info.fileName() == name)
                result << info.absoluteFilePath();
        }
        return result;
    }

private:
    QTemporaryDir fDir;
    QString fProgram;
    QProcessEnvironment fEnv;
};

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The content of a document file, plain or compressed.
inline QString ReadDocument(const QString &path)
{
    TFichierInfos document;
    if (!document.OuvrirFichier(path))
        return QString();
    const QString text = document.Fic().Text();
    document.FermerFichier();
    return text;
}

inline QString GuidOf(const QString &code)
{
    return code == QStringLiteral("CZEL") ? GUIDCommun : ListeApplications()[RecupererIndiceApplication(code)].GUIDProduit;
}

// The scenario: the suite with its program, the common files and the products asked,
// a few real files each, on one channel.
inline zeltest::FakeDelivery Delivery(const QString &code, int firstId, qint64 numLivraison, const QString &canal,
                                      bool viaCdn = false)
{
    zeltest::FakeDelivery d;
    d.Guid = GuidOf(code);
    d.Canal = canal;
    d.NumLivraison = numLivraison;
    d.NomVersion = QStringLiteral("2026.%1").arg(numLivraison);
    const QByteArray payload = QByteArray("contenu ") + code.toLatin1() + ' ' + QByteArray::number(numLivraison) + '\n';
    if (code == QStringLiteral("ZELS")) {
        // A program that records how it was started.
        d.Fichiers.push_back({firstId, int(numLivraison), QStringLiteral("ZELSuite.exe"), QStringLiteral("<EXE>"),
                              QByteArray("#!/bin/sh\necho \"$PWD $*\" >> \"$ZEL_E2E_SUITE_RECORD\"\n"), viaCdn ? 0 : 4096, viaCdn, 0, {}});
    }
    d.Fichiers.push_back({firstId + 1, int(numLivraison), code + QStringLiteral(".bin"), QStringLiteral("<EXE>"),
                          payload.repeated(2000), viaCdn ? 0 : 4096, viaCdn, 0, {}});
    d.Fichiers.push_back({firstId + 2, int(numLivraison), QStringLiteral("lisezmoi.txt"), QStringLiteral("<EXE>\\Aide"),
                          QByteArray("Version ") + QByteArray::number(numLivraison) + "\r\n", viaCdn ? 0 : 4096, viaCdn, 0, {}});
    return d;
}

} // namespace zele2e
