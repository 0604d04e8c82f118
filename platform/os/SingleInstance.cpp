/*
 * Lets the first process to create a named pipe answer for a key, while later ones send it a short
 * message and learn that they should not go on. Claiming first tries the pipe as a client and
 * turns to creating the server only when nobody answers. The server's thread takes one client at a
 * time and hands a recognised message to the main thread, where the current handler runs.
 */
#include "platform/os/SingleInstance.h"

#include "platform/os/Pipes.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/MainThread.h"

#include <QCryptographicHash>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace os {

namespace {

const QByteArray kActivate = QByteArrayLiteral("ACTIVER");

// Guards gHandler, which SetActivationHandler writes and the queued main-thread call reads.
std::mutex gMutex;
std::function<void()> gHandler;

class TInstanceServer {
public:
    ~TInstanceServer() { Stop(); }

    bool Start(TPipeHandle pipe)
    {
        Stop();
        fPipe = pipe;
        fStop = false;
        fThread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        // No thread exists before the first Start or after a Stop, so repeated calls, the
        // destructor's included, end here.
        if (!fThread.joinable())
            return;
        fStop = true;
        // The thread uses fPipe until it ends, so the join has to come before the close.
        fThread.join();
        PipeCloseServer(fPipe);
        fPipe = INVALID_PIPE_HANDLE;
    }

private:
    void Serve()
    {
        while (!fStop) {
            if (!PipeWaitForClient(fPipe, 100))
                continue;
            // A peer that says nothing is dropped once the pipe's idle time-out has passed.
            QByteArray message;
            while (!fStop) {
                if (PipeBytesAvailable(fPipe) > 0) {
                    PipeReadMessage(fPipe, message);
                    break;
                }
                if (rtl::GetLastError() != rtl::ERROR_SUCCESS)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            PipeDisconnect(fPipe);
            if (message == kActivate) {
                rtl::QueueOnMainThread([] {
                    std::function<void()> handler;
                    {
                        // The handler is copied under the lock and called outside it, so a handler
                        // that itself calls SetActivationHandler does not deadlock.
                        std::lock_guard lock(gMutex);
                        handler = gHandler;
                    }
                    if (handler)
                        handler();
                });
                rtl::WakeWaiters();
            }
        }
    }

    TPipeHandle fPipe = INVALID_PIPE_HANDLE;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

TInstanceServer &server()
{
    static TInstanceServer instance;
    return instance;
}

bool askRunningCopy(const QString &name)
{
    const TPipeHandle client = PipeOpenClient(name);
    if (client == INVALID_PIPE_HANDLE)
        return false;
    const bool sent = PipeWriteMessage(client, kActivate);
    PipeCloseClient(client);
    return sent;
}

} // namespace

QString SingleInstancePipeName(const QString &key)
{
    // 32 of the digest's 64 hexadecimal digits are kept, so the name is 45 characters long
    // whatever the key's length or characters.
    return QStringLiteral("zel-instance-")
        + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool ClaimSingleInstance(const QString &key)
{
    const QString name = SingleInstancePipeName(key);
    // A copy starting at the same moment may hold the name before it answers: it is alive
    // (its lock dies with it), so it is asked again until it does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (askRunningCopy(name))
            return false;
        const TPipeHandle pipe = PipeCreateServer(name, 256);
        if (pipe != INVALID_PIPE_HANDLE)
            return server().Start(pipe);
        // Only a name already taken is worth another try; any other failure lets the program start
        // without a server.
        if (rtl::GetLastError() != rtl::ERROR_ALREADY_EXISTS)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ReleaseSingleInstance() { server().Stop(); }

void SetActivationHandler(std::function<void()> handler)
{
    std::lock_guard lock(gMutex);
    gHandler = std::move(handler);
}

} // namespace os
