/*
 * Brings calls to the main thread by two roads. Queued calls sit in gQueue until CheckSynchronize
 * runs them, started either by a drain event reaching Pump or by a main thread inside WaitUntil.
 * PostToEventLoop bypasses the queue and wraps its call in a Qt event. gMutex guards the queue,
 * the counters and each SyncState, and is released while a call runs, so that call may queue or
 * wait in turn.
 */
#include "platform/rtl/MainThread.h"

#include "platform/rtl/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace rtl {

namespace {

// Shared by the waiting caller and the queued call; both fields are written and read under gMutex.
struct SyncState {
    bool done = false;
    std::exception_ptr error;
};

struct QueuedCall {
    std::function<void()> call;
    const void *tag = nullptr;
    std::shared_ptr<SyncState> sync; // set for a call whose caller waits
};

std::mutex gMutex;
std::condition_variable gCv;
std::deque<QueuedCall> gQueue;
unsigned long long gGeneration = 0;
// True while a drain event is under way, so several calls queued in a row post one event.
bool gDrainPosted = false;
// Static initialisation runs on the thread that loads the program.
const std::thread::id gLoadThread = std::this_thread::get_id();

const QEvent::Type DrainEvent = QEvent::Type(QEvent::User + 901);
const QEvent::Type CallEvent = QEvent::Type(QEvent::User + 902);

class PostedCall : public QEvent {
public:
    explicit PostedCall(std::function<void()> call) : QEvent(CallEvent), fCall(std::move(call)) {}
    std::function<void()> fCall;
};

// Lives in the main thread; Qt's event loop hands it our events there.
class Pump : public QObject {
protected:
    void customEvent(QEvent *event) override
    {
        // No exception may cross a Qt event handler.
        try {
            if (event->type() == DrainEvent) {
                {
                    std::lock_guard lock(gMutex);
                    // Cleared before draining: a call queued during CheckSynchronize falls outside
                    // its budget and needs a fresh event to be run.
                    gDrainPosted = false;
                }
                CheckSynchronize();
            } else if (event->type() == CallEvent) {
                static_cast<PostedCall *>(event)->fCall();
            }
        } catch (...) {
            HandleCurrentException();
        }
    }
};

Pump *ThePump()
{
    static Pump *pump = [] {
        auto *p = new Pump;
        // The first caller may be a worker. An object can be moved only from the thread it belongs
        // to, which here is the one that has just created it.
        if (QCoreApplication *app = QCoreApplication::instance(); app && p->thread() != app->thread())
            p->moveToThread(app->thread());
        return p;
    }();
    return pump;
}

// Called with gMutex held.
void PostDrainLocked()
{
    ++gGeneration;
    gCv.notify_all();
    if (!gDrainPosted) {
        gDrainPosted = true;
        QCoreApplication::postEvent(ThePump(), new QEvent(DrainEvent));
    }
}

} // namespace

bool IsMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gLoadThread;
}

void RunOnMainThreadAndWait(std::function<void()> call)
{
    // Queueing here would make the main thread wait for a drain that only it can perform.
    if (IsMainThread()) {
        call();
        return;
    }
    // Creates the pump before gMutex is taken, so PostDrainLocked merely fetches it.
    ThePump();
    auto state = std::make_shared<SyncState>();
    std::unique_lock lock(gMutex);
    gQueue.push_back({std::move(call), nullptr, state});
    PostDrainLocked();
    gCv.wait(lock, [&] { return state->done; });
    if (state->error)
        std::rethrow_exception(state->error);
}

void QueueOnMainThread(std::function<void()> call, const void *tag)
{
    ThePump();
    std::lock_guard lock(gMutex);
    gQueue.push_back({std::move(call), tag, nullptr});
    PostDrainLocked();
}

void RemoveQueuedCalls(const void *tag)
{
    std::lock_guard lock(gMutex);
    // Calls with a sync state stay, since dropping one would leave its caller waiting forever. A
    // null tag removes the untagged calls.
    std::erase_if(gQueue, [tag](const QueuedCall &c) { return !c.sync && c.tag == tag; });
}

bool CheckSynchronize()
{
    if (!IsMainThread())
        return false;
    // Only the calls present now: a call that queues another must not keep us here.
    size_t budget;
    {
        std::lock_guard lock(gMutex);
        budget = gQueue.size();
    }
    bool ran = false;
    while (budget-- > 0) {
        QueuedCall item;
        {
            std::lock_guard lock(gMutex);
            // A running call may drain the queue itself through WaitUntil, or remove entries, so
            // fewer calls than the budget can remain.
            if (gQueue.empty())
                break;
            item = std::move(gQueue.front());
            gQueue.pop_front();
        }
        ran = true;
        if (item.sync) {
            std::exception_ptr error;
            try {
                item.call();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(gMutex);
            item.sync->error = error;
            item.sync->done = true;
            // All are notified because callers of RunOnMainThreadAndWait and WaitUntil share gCv;
            // waking just one could pick the wrong thread.
            gCv.notify_all();
        } else {
            try {
                item.call();
            } catch (...) {
                HandleCurrentException();
            }
        }
    }
    return ran;
}

void PostToEventLoop(std::function<void()> call)
{
    QCoreApplication::postEvent(ThePump(), new PostedCall(std::move(call)));
}

bool WaitUntil(const std::function<bool()> &ready, std::chrono::milliseconds timeout)
{
    const bool onMain = IsMainThread();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        unsigned long long generation;
        {
            std::lock_guard lock(gMutex);
            // Read before `ready` is tested, so no wake is lost: if it is 7 here and WakeWaiters
            // makes it 8 just after `ready` answered false, the wait below sees the difference and
            // loops at once.
            generation = gGeneration;
        }
        if (onMain)
            CheckSynchronize();
        if (ready())
            return true;
        std::unique_lock lock(gMutex);
        auto woken = [&] { return gGeneration != generation || (onMain && !gQueue.empty()); };
        if (timeout.count() < 0) {
            gCv.wait(lock, woken);
        } else if (!gCv.wait_until(lock, deadline, woken)) {
            // CheckSynchronize locks gMutex itself, so the lock must go first. With a timeout of 0
            // and no wake, `ready` is thus tested twice.
            lock.unlock();
            if (onMain)
                CheckSynchronize();
            return ready();
        }
    }
}

void WakeWaiters()
{
    std::lock_guard lock(gMutex);
    ++gGeneration;
    gCv.notify_all();
}

} // namespace rtl
