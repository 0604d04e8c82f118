#pragma once
// The debug trace switched on for one test: a program named `program` in the sandbox whose
// INI asks for the trace, its trace files read back whole.
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Application.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class ScopedDebugTrace {
public:
    // The INI is named as the program in lower case after its first letter.
    explicit ScopedDebugTrace(const QString &program)
    {
        const QString root = zeltest::SandboxRoot() + "/trace-" + program;
        const QString bin = root + "/bin/";
        QDir().mkpath(bin);
        qputenv("ZEL_DOCUMENTS_DIR", (root + "/Documents").toLocal8Bit());
        QFile::link(QCoreApplication::applicationFilePath(), bin + program);
        rtl::Application().SetExeName(bin + program);
        InitialiserInfosApplication();
        ViderCacheRepertoireDonnees();
        QFile ini(bin + program.left(1) + program.mid(1).toLower() + ".ini");
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Param]\r\nDebug=1\r\n");
    }
    ~ScopedDebugTrace()
    {
        qunsetenv("ZEL_DOCUMENTS_DIR");
        rtl::Application().Reset();
        InitialiserInfosApplication();
        ViderCacheRepertoireDonnees();
    }
    ScopedDebugTrace(const ScopedDebugTrace &) = delete;
    ScopedDebugTrace &operator=(const ScopedDebugTrace &) = delete;

    static QString AllTraces()
    {
        QString text;
        const QDir folder(RecupererRepertoireLogs());
        for (const QString &name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    }
};
