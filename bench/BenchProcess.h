#pragma once
// Runs a program as a whole process and waits for it, giving its wall time and the peak
// resident memory that wait4 reports (which, for a program started from here, counts the
// memory of this process at the start too).
#include "bench/BenchTiming.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace benchprocess {

struct TResultat {
    int Code = -1;
    double Secondes = 0;
    long PicKo = 0;
};

inline TResultat Executer(const QStringList &commande, const QProcessEnvironment &env, const QString &dossier)
{
    std::vector<QByteArray> args, vars;
    for (const QString &a : commande)
        args.push_back(a.toLocal8Bit());
    for (const QString &v : env.toStringList())
        vars.push_back(v.toLocal8Bit());
    std::vector<char *> argv, envp;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray cwd = dossier.toLocal8Bit();
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    TResultat r;
    r.Secondes = benchtiming::Seconds([&] {
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            return;
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
            r.Code = WEXITSTATUS(status);
        r.PicKo = usage.ru_maxrss;
    });
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

} // namespace benchprocess
