#pragma once
// Worker threads in the runtime's form, and a lock.
//
// A thread runs `Execute` once. No exception leaves it: the first one is kept as
// `FatalException` (and traced), so the owner decides what to report. When Execute ends,
// `OnTerminate` runs on the main thread, and WaitFor returns only after it has run (on the
// main thread, the wait itself runs it).
//
// Creation: a thread created suspended runs when Start is called. One created running is
// made with `TThread::New<T>(...)`, which starts it once the whole object is built (a start
// from the base constructor would run Execute on a half-built object).
//
// Destruction: deleting a running thread asks it to terminate and waits for it. The wait
// in ~TThread comes after the derived destructors, so a class whose Execute uses its own
// members calls `TerminateAndWait()` first thing in its destructor. Calls the thread queued
// and that have not run yet are dropped when it is deleted.
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace rtl {

class TThread {
public:
    explicit TThread(bool createSuspended);
    template <class T, class... Args>
    static T *New(Args &&...args)
    {
        T *thread = new T(std::forward<Args>(args)...);
        thread->AfterConstruction();
        return thread;
    }
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    // Starts the thread unless it was created suspended.
    void AfterConstruction();
    // Starts a thread created suspended. EThread when it has already been started.
    void Start();
    // Asks Execute to stop; Execute reads Terminated() and returns.
    void Terminate();
    bool Terminated() const;
    // True from the end of Execute on.
    bool Finished() const;
    bool Started() const;

    // Waits for the end of the thread (and of its OnTerminate) and returns ReturnValue.
    // On the main thread, the synchronised calls of every thread run meanwhile.
    // EThread for a thread that frees itself and for a wait from the thread itself.
    int WaitFor();
    // Terminate, then wait if the thread was started. Safe to call more than once.
    void TerminateAndWait();

    // The thread deletes itself after OnTerminate. Set before Start; never WaitFor it.
    bool FreeOnTerminate() const;
    void SetFreeOnTerminate(bool value);

    int ReturnValue() const { return fReturnValue; }
    void SetReturnValue(int value) { fReturnValue = value; }

    // The exception that ended Execute, or null. FatalMessage is its text.
    std::exception_ptr FatalException() const;
    QString FatalMessage() const;

    // Runs on the main thread when Execute has ended; the argument is this thread, which
    // the handler may delete.
    std::function<void(TThread *)> OnTerminate;

    // Runs `call` on the main thread and waits for it; an exception it raises is raised
    // again here. Directly when called on the main thread.
    void Synchronize(std::function<void()> call);
    static void Synchronize(TThread *thread, std::function<void()> call);
    // Runs `call` on the main thread later and returns at once; directly when called on the
    // main thread. Calls queued for a thread are dropped if it is destroyed first.
    void Queue(std::function<void()> call);
    static void Queue(TThread *thread, std::function<void()> call);
    // Like Queue, but always later, also from the main thread.
    static void ForceQueue(TThread *thread, std::function<void()> call);
    static void RemoveQueuedEvents(TThread *thread);

    // The thread's name in debuggers and `ps -L` (at most 15 bytes are kept).
    static void NameThreadForDebugging(const QString &name);

    // Process-wide: called on the failing thread with the text of every exception that
    // escapes an Execute or an end handler, after it is kept as FatalException. Unset by
    // default; a program that must not carry on after such a failure sets it.
    static void SetUncaughtHandler(std::function<void(const QString &)> handler);

protected:
    virtual void Execute() = 0;
    // Runs OnTerminate on the main thread; overrides call the base.
    virtual void DoTerminate();

private:
    struct State;
    void Run();

    std::shared_ptr<State> fState;
    int fReturnValue = 0;
};

// A recursive lock, like the system's critical sections.
class TCriticalSection {
public:
    void Enter() { fMutex.lock(); }
    void Leave() { fMutex.unlock(); }
    bool TryEnter() { return fMutex.try_lock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }

    // std::lock_guard and std::unique_lock work on it.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex fMutex;
};

} // namespace rtl
