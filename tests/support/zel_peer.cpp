// A small program that the process and pipe tests start as a real peer. Copies of it in
// folders with blanks stand for the suite's programs. Modes (first argument):
//   sleep MS                      stays alive for MS milliseconds
//   record FILE ARGS...           writes its folder, program path and arguments to FILE
//   fds FILE                      writes where each of its open descriptors leads to FILE
//   elevate LOG PROGRAM ARGS...   a recording elevation command: logs, then runs PROGRAM
//   send NAME TEXT                sends one message; prints "connected" once the pipe opened
//   split NAME PART1 PART2 MS     writes PART1, waits MS, writes PART2, closes
//   silent NAME MS                connects (prints "connected"), says nothing for MS milliseconds
//   serve NAME TIMEOUT            serves NAME for one message, prints "ready" then it
//   caps                          prints its effective capabilities (hex)
//   undumpable MS                 like sleep, with its /proc entries closed to its own user;
//                                 prints "hidden" once they are
//   instance TITLE                exit 0 when it became the single instance, 1 when not
//   claim KEY [MS]                the same for a bare key, printing "won" or "lost"; a
//                                 winner then answers for MS ms
//   gdiplus                       runs the start-up clean-up
//   hold FILE                     holds FILE open as a document (others may only read);
//                                 prints "held", lets go when its standard input closes
#include "foundation/GlobalGDIPlus.h"
#include "foundation/GlobalPipes.h"
#include "foundation/GlobalProcessus.h"
#include "platform/os/Pipes.h"
#include "platform/os/SingleInstance.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void say(const QByteArray &line)
{
    fwrite(line.constData(), 1, line.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

int rawConnect(const QString &name)
{
    const QByteArray path = QFile::encodeName(os::PipeSocketPath(name.startsWith("//") ? name : "//./pipe/" + name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return -1;
    memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString mode = args.value(0);

    if (mode == "sleep") {
        sleepMs(args.value(1).toInt());
        return 0;
    }
    if (mode == "record") {
        QFile out(args.value(1));
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        QStringList lines{QDir::currentPath(), QString::fromLocal8Bit(argv[0])};
        lines << args.mid(2);
        out.write(lines.join('\n').toUtf8());
        return 0;
    }
    if (mode == "fds") {
        QStringList lines;
        for (const QString &fd : QDir("/proc/self/fd").entryList(QDir::System | QDir::NoDotAndDotDot))
            lines << fd + " " + QFile::symLinkTarget("/proc/self/fd/" + fd);
        QFile out(args.value(1));
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        out.write(lines.join('\n').toUtf8());
        return 0;
    }
    if (mode == "elevate") {
        QFile log(args.value(1));
        if (!log.open(QIODevice::Append))
            return 2;
        log.write(args.mid(2).join('\n').toUtf8() + "\n--\n");
        log.close();
        execv(argv[3], argv + 3);
        return 127;
    }
    if (mode == "send") {
        const THandlePipe client = OuvrirPipeClient(args.value(1));
        if (client == PIPE_INVALIDE)
            return 3;
        say("connected");
        const bool sent = EcrireMessagePipe(client, args.value(2));
        FermerPipeClient(client);
        return sent ? 0 : 1;
    }
    if (mode == "split") {
        const int fd = rawConnect(args.value(1));
        if (fd < 0)
            return 3;
        const QByteArray first = args.value(2).toLatin1(), second = args.value(3).toLatin1();
        if (write(fd, first.constData(), first.size()) != first.size())
            return 1;
        sleepMs(args.value(4).toInt());
        if (write(fd, second.constData(), second.size()) != second.size())
            return 1;
        close(fd);
        return 0;
    }
    if (mode == "silent") {
        const int fd = rawConnect(args.value(1));
        if (fd < 0)
            return 3;
        say("connected");
        sleepMs(args.value(2).toInt());
        close(fd);
        return 0;
    }
    if (mode == "serve") {
        const THandlePipe server = CreerPipeServeur(args.value(1), 2048);
        if (server == PIPE_INVALIDE) {
            say("error " + QByteArray::number(rtl::GetLastError()));
            return 3;
        }
        say("ready");
        if (!AttendreConnexionPipe(server, args.value(2).toInt())) {
            say("error " + QByteArray::number(rtl::GetLastError()));
            return 2;
        }
        QString message;
        while (OctetsDisponiblesPipe(server) == 0 && rtl::GetLastError() == rtl::ERROR_SUCCESS)
            sleepMs(10);
        if (!LireMessagePipe(server, message)) {
            say("nothing " + QByteArray::number(rtl::GetLastError()));
            return 1;
        }
        say("message " + message.toUtf8());
        FermerPipeServeur(server);
        return 0;
    }
    if (mode == "caps") {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return 2;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("CapEff:"))
                say(line.mid(7).trimmed());
        }
        return 0;
    }
    if (mode == "undumpable") {
        prctl(PR_SET_DUMPABLE, 0);
        say("hidden");
        sleepMs(args.value(1).toInt());
        return 0;
    }
    if (mode == "instance")
        return ActiverInstancePrecedente(args.value(1)) ? 0 : 1;
    if (mode == "claim") {
        if (!os::ClaimSingleInstance(args.value(1))) {
            say("lost");
            return 1;
        }
        say("won");
        sleepMs(args.value(2).toInt());
        return 0;
    }
    if (mode == "hold") {
        try {
            rtl::TFileStream held(args.value(1), rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
            say("held");
            char byte;
            while (read(STDIN_FILENO, &byte, 1) > 0) {
            }
        } catch (const std::exception &) {
            say("refused");
            return 2;
        }
        return 0;
    }
    if (mode == "gdiplus") {
        NettoyerGDIPlus();
        return 0;
    }
    return 64;
}
