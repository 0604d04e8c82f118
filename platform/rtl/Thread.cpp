#include "platform/rtl/Thread.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"

#include <QLoggingCategory>
#include <atomic>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcThread, "zel.rtl.thread")

std::mutex gUncaughtMutex;
std::function<void(const QString &)> gUncaught;
} // namespace

namespace rtl {

// Shared with the running thread, so that it can still signal its end after a thread that
// frees itself has been deleted.
struct TThread::State {
    std::mutex joinMutex;
    std::thread thread;
    std::thread::id id;
    bool createSuspended = true;
    std::atomic<bool> started{false};
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> done{false};
    std::atomic<bool> dying{false};
    std::atomic<bool> freeOnTerminate{false};
    std::atomic<bool> inTerminateHandler{false}; // main thread, in OnTerminate
    mutable std::mutex errorMutex;
    std::exception_ptr fatal;
    QString fatalMessage;
};

namespace {

QString MessageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception inconnue");
    }
}

} // namespace

TThread::TThread(bool createSuspended) : fState(std::make_shared<State>())
{
    fState->createSuspended = createSuspended;
}

TThread::~TThread()
{
    State &s = *fState;
    // The derived part is gone: calls queued for it must not run, not even in the wait below.
    s.dying = true;
    RemoveQueuedEvents(this);
    if (s.started && (std::this_thread::get_id() == s.id || (s.inTerminateHandler && IsMainThread()))) {
        // Freeing itself at its end, or freed by its own OnTerminate while the thread waits
        // for that handler: nobody joins it, and it touches only the shared state after.
        std::lock_guard lock(s.joinMutex);
        if (s.thread.joinable())
            s.thread.detach();
    } else if (s.started) {
        s.terminated = true;
        auto state = fState;
        WaitUntil([state] { return state->done.load(); });
        std::lock_guard lock(s.joinMutex);
        if (s.thread.joinable())
            s.thread.join();
    }
}

void TThread::AfterConstruction()
{
    if (!fState->createSuspended && !fState->started)
        Start();
}

void TThread::Start()
{
    State &s = *fState;
    if (s.started.exchange(true))
        throw EThread(texts::ThreadStartError);
    std::lock_guard lock(s.joinMutex);
    try {
        s.thread = std::thread([this] { Run(); });
        s.id = s.thread.get_id();
    } catch (const std::system_error &e) {
        s.started = false;
        throw EThread(texts::ThreadCreateError.arg(QString::fromLocal8Bit(e.what())));
    }
}

void TThread::Run()
{
    auto state = fState;
    {
        // Start() records the id under this lock; wait for it before anything reads it.
        std::lock_guard lock(state->joinMutex);
        state->id = std::this_thread::get_id();
    }
    auto keep = [&](std::exception_ptr error) {
        const QString message = MessageOf(error);
        qCWarning(lcThread) << "exception in a thread:" << message;
        {
            std::lock_guard lock(state->errorMutex);
            if (!state->fatal) {
                state->fatal = error;
                state->fatalMessage = message;
            }
        }
        std::function<void(const QString &)> handler;
        {
            std::lock_guard lock(gUncaughtMutex);
            handler = gUncaught;
        }
        if (handler) {
            try {
                handler(message);
            } catch (...) {
                qCWarning(lcThread) << "uncaught-exception handler failed";
            }
        }
    };
    try {
        if (!state->terminated)
            Execute();
    } catch (...) {
        keep(std::current_exception());
    }
    state->finished = true;
    try {
        DoTerminate();
    } catch (...) {
        keep(std::current_exception());
    }
    if (state->freeOnTerminate && !state->dying)
        delete this;
    // From here on only the shared state: the owner may delete the object at once.
    state->done = true;
    WakeWaiters();
}

void TThread::SetUncaughtHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard lock(gUncaughtMutex);
    gUncaught = std::move(handler);
}

void TThread::Terminate()
{
    fState->terminated = true;
}

bool TThread::Terminated() const
{
    return fState->terminated;
}

bool TThread::Finished() const
{
    return fState->finished;
}

bool TThread::Started() const
{
    return fState->started;
}

int TThread::WaitFor()
{
    State &s = *fState;
    if (s.freeOnTerminate)
        throw EThread(texts::ThreadFreeOnTerminateWait);
    if (s.started && std::this_thread::get_id() == s.id)
        throw EThread(texts::ThreadSelfWait);
    if (!s.started)
        return fReturnValue; // never started: nothing will ever end
    if (s.inTerminateHandler && IsMainThread())
        return fReturnValue; // Execute is over; the thread only waits for this handler
    auto state = fState;
    WaitUntil([state] { return state->done.load(); });
    std::lock_guard lock(s.joinMutex);
    if (s.thread.joinable())
        s.thread.join();
    return fReturnValue;
}

void TThread::TerminateAndWait()
{
    Terminate();
    if (fState->started && !fState->freeOnTerminate && std::this_thread::get_id() != fState->id)
        WaitFor();
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard lock(fState->errorMutex);
    return fState->fatal;
}

QString TThread::FatalMessage() const
{
    std::lock_guard lock(fState->errorMutex);
    return fState->fatalMessage;
}

bool TThread::FreeOnTerminate() const
{
    return fState->freeOnTerminate;
}

void TThread::SetFreeOnTerminate(bool value)
{
    fState->freeOnTerminate = value;
}

void TThread::DoTerminate()
{
    if (!OnTerminate)
        return;
    Synchronize([this, state = fState] {
        // A copy: the handler may delete this thread, and with it OnTerminate.
        auto handler = OnTerminate;
        state->inTerminateHandler = true;
        struct Clear {
            State *s;
            ~Clear() { s->inTerminateHandler = false; }
        } clear{state.get()};
        handler(this);
    });
}

void TThread::Synchronize(std::function<void()> call)
{
    Synchronize(this, std::move(call));
}

void TThread::Synchronize(TThread *, std::function<void()> call)
{
    RunOnMainThreadAndWait(std::move(call));
}

void TThread::Queue(std::function<void()> call)
{
    Queue(this, std::move(call));
}

void TThread::Queue(TThread *thread, std::function<void()> call)
{
    if (IsMainThread())
        call();
    else
        ForceQueue(thread, std::move(call));
}

void TThread::ForceQueue(TThread *thread, std::function<void()> call)
{
    if (!thread) {
        QueueOnMainThread(std::move(call), nullptr);
        return;
    }
    // Checked when the call is about to run, on the main thread where `dying` is set.
    QueueOnMainThread(
        [state = thread->fState, call = std::move(call)] {
            if (!state->dying)
                call();
        },
        thread);
}

void TThread::RemoveQueuedEvents(TThread *thread)
{
    RemoveQueuedCalls(thread);
}

void TThread::NameThreadForDebugging(const QString &name)
{
    pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
}

} // namespace rtl
