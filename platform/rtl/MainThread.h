#pragma once
// The main thread's call queue. Worker threads hand calls to the main thread here
// (TThread::Synchronize and Queue, SendMessage from a worker). The queue is drained by the
// Qt event loop and by every wait that the main thread makes through this unit
// (TThread::WaitFor, WaitUntil), so a main thread that waits for a worker that is
// itself waiting for a synchronised call never deadlocks.
//
// The main thread is the thread of the QCoreApplication, or, before one exists, the thread
// that loaded the program.
#include <chrono>
#include <functional>

namespace rtl {

bool IsMainThread();

// Runs `call` on the main thread and returns once it has run; directly when already there.
// An exception raised by `call` is raised again in the calling thread.
void RunOnMainThreadAndWait(std::function<void()> call);

// Adds `call` to the queue and returns at once. `tag` groups calls so that they can be
// taken back before they run (a thread's calls are removed when the thread is destroyed).
// An exception raised by a queued call goes to the application's exception handler.
void QueueOnMainThread(std::function<void()> call, const void *tag = nullptr);

// Drops the queued calls carrying `tag` that have not started yet.
void RemoveQueuedCalls(const void *tag);

// Runs the queued calls on the main thread; returns whether any ran. Does nothing on
// another thread.
bool CheckSynchronize();

// Runs `call` on the main thread the next time its event loop runs, never from a wait.
// Posted window messages take this road, so that waits do not run message handlers.
void PostToEventLoop(std::function<void()> call);

// Waits until `ready` answers true, or `timeout` has passed (negative: no limit). On the
// main thread the call queue is drained meanwhile. Whoever makes `ready` true calls
// WakeWaiters afterwards. Returns whether `ready` answered true.
bool WaitUntil(const std::function<bool()> &ready,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

// Wakes the waits of WaitUntil so that they test their condition again.
void WakeWaiters();

} // namespace rtl
