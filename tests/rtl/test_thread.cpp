#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Thread.h"

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace rtl;
using namespace std::chrono_literals;

namespace {

// Runs a body given by the test.
class TBodyThread : public TThread {
public:
    explicit TBodyThread(std::function<void(TBodyThread &)> body, bool suspended = true,
                         std::atomic<bool> *destroyed = nullptr)
        : TThread(suspended), fBody(std::move(body)), fDestroyed(destroyed)
    {
    }
    ~TBodyThread() override
    {
        TerminateAndWait();
        if (fDestroyed)
            *fDestroyed = true;
    }
    using TThread::Terminated;

protected:
    void Execute() override { fBody(*this); }

private:
    std::function<void(TBodyThread &)> fBody;
    std::atomic<bool> *fDestroyed;
};

} // namespace

TEST(Thread, MainThreadWaitingForAWorkerThatSynchronizesDoesNotDeadlock)
{
    const auto mainId = std::this_thread::get_id();
    std::vector<bool> ranOnMain;
    bool terminateOnMain = false;
    bool terminateBeforeWaitReturned = false;
    TBodyThread thread([&](TBodyThread &self) {
        EXPECT_FALSE(IsMainThread());
        for (int i = 0; i < 5; ++i)
            self.Synchronize([&] { ranOnMain.push_back(std::this_thread::get_id() == mainId && IsMainThread()); });
        self.SetReturnValue(17);
    });
    thread.OnTerminate = [&](TThread *sender) {
        EXPECT_EQ(sender, &thread);
        terminateOnMain = std::this_thread::get_id() == mainId;
        terminateBeforeWaitReturned = true;
    };
    thread.Start();
    EXPECT_EQ(thread.WaitFor(), 17);
    EXPECT_EQ(ranOnMain, std::vector<bool>(5, true));
    EXPECT_TRUE(terminateOnMain);
    EXPECT_TRUE(terminateBeforeWaitReturned);
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(Thread, DestroyingARunningThreadStopsItWhileItSynchronizes)
{
    // The worker loops on synchronised calls until told to stop; the main thread deletes it.
    std::atomic<int> calls{0};
    auto *thread = new TBodyThread([&](TBodyThread &self) {
        while (!self.Terminated())
            self.Synchronize([&] { ++calls; });
    });
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return calls.load() > 0; }, 10s));
    delete thread;
    EXPECT_GE(calls.load(), 1);
}

TEST(Thread, ExceptionsAreKeptNotThrownAcrossTheThread)
{
    struct Case {
        std::function<void()> raise;
        QString message;
    } cases[] = {
        {[] { throw EConvertError("'x' n'est pas une valeur entière correcte"); },
         "'x' n'est pas une valeur entière correcte"},
        {[] { throw std::runtime_error("plain"); }, "plain"},
        {[] { throw 42; }, "Exception inconnue"},
    };
    for (const Case &c : cases) {
        bool terminated = false;
        TBodyThread thread([&](TBodyThread &) { c.raise(); });
        thread.OnTerminate = [&](TThread *) { terminated = true; };
        thread.Start();
        thread.WaitFor();
        EXPECT_NE(thread.FatalException(), nullptr);
        EXPECT_EQ(thread.FatalMessage(), c.message);
        EXPECT_TRUE(terminated); // OnTerminate still runs
    }

    // An exception of a synchronised call comes back to the worker that asked for it.
    QString seen;
    TBodyThread thread([&](TBodyThread &self) {
        try {
            self.Synchronize([] { throw EInvalidOperation("refusé"); });
        } catch (const EInvalidOperation &e) {
            seen = e.Message();
        }
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(seen, "refusé");
    EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(Thread, StartRulesAndWaits)
{
    std::atomic<bool> ran{false};
    {
        TBodyThread never([&](TBodyThread &) { ran = true; });
        EXPECT_EQ(never.WaitFor(), 0); // never started: nothing to wait for
    }
    EXPECT_FALSE(ran);

    TBodyThread thread([&](TBodyThread &) { ran = true; });
    thread.Start();
    try {
        thread.Start();
        ADD_FAILURE() << "second start accepted";
    } catch (const EThread &e) {
        EXPECT_EQ(e.Message(), texts::ThreadStartError);
    }
    thread.WaitFor();
    EXPECT_TRUE(ran);
    EXPECT_EQ(thread.WaitFor(), 0); // a second wait returns at once

    // A thread that waits for itself is refused rather than blocked for ever.
    QString selfWait;
    TBodyThread self([&](TBodyThread &me) {
        try {
            me.WaitFor();
        } catch (const EThread &e) {
            selfWait = e.Message();
        }
    });
    self.Start();
    self.WaitFor();
    EXPECT_EQ(selfWait, texts::ThreadSelfWait);

    // Created running: starts once built, through New.
    std::atomic<bool> autoRan{false};
    auto *running = TThread::New<TBodyThread>([&](TBodyThread &) { autoRan = true; }, false);
    running->WaitFor();
    EXPECT_TRUE(autoRan);
    delete running;
}

TEST(Thread, FreeOnTerminateDeletesItselfAfterItsHandler)
{
    std::atomic<bool> destroyed{false};
    bool handled = false;
    auto *thread = new TBodyThread([](TBodyThread &) {}, true, &destroyed);
    thread->SetFreeOnTerminate(true);
    EXPECT_THROW(thread->WaitFor(), EThread);
    thread->OnTerminate = [&](TThread *) { handled = !destroyed; };
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return destroyed.load(); }, 10s));
    EXPECT_TRUE(handled);
}

TEST(Thread, OnTerminateMayFreeItsThread)
{
    std::atomic<bool> destroyed{false};
    auto *thread = new TBodyThread([](TBodyThread &) {}, true, &destroyed);
    thread->OnTerminate = [](TThread *sender) { delete sender; };
    thread->Start();
    EXPECT_TRUE(WaitUntil([&] { return destroyed.load(); }, 10s));
}

TEST(Thread, QueuedCallsRunInOrderOnTheMainThreadUnlessTheirThreadWentFirst)
{
    std::vector<int> order;
    std::promise<void> queued;
    TBodyThread thread([&](TBodyThread &self) {
        for (int i = 1; i <= 3; ++i)
            self.Queue([&order, i] { order.push_back(i); });
        queued.set_value();
    });
    thread.Start();
    queued.get_future().wait();
    EXPECT_TRUE(order.empty()); // not before the main thread runs its queue
    thread.WaitFor();           // a wait on the main thread runs them
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // On the main thread Queue runs at once, ForceQueue later.
    order.clear();
    TThread::Queue(nullptr, [&] { order.push_back(1); });
    TThread::ForceQueue(nullptr, [&] { order.push_back(3); });
    order.push_back(2);
    Application().ProcessMessages();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // Calls queued by a thread that is destroyed before they run are dropped. The thread is
    // made and freed off the main thread, so that no wait runs the queue meanwhile.
    std::atomic<bool> lateRan{false};
    std::thread owner([&] {
        TBodyThread doomed([&](TBodyThread &self) { self.Queue([&] { lateRan = true; }); });
        doomed.Start();
        doomed.WaitFor();
    });
    owner.join();
    Application().ProcessMessages();
    EXPECT_FALSE(lateRan);
}

TEST(Thread, SynchronizeFromAPlainThreadAndWaitUntilOnTheMainThread)
{
    std::atomic<bool> finished{false};
    bool onMain = false;
    std::thread worker([&] {
        TThread::Synchronize(nullptr, [&] { onMain = IsMainThread(); });
        finished = true;
        WakeWaiters();
    });
    EXPECT_TRUE(WaitUntil([&] { return finished.load(); }, 10s));
    worker.join();
    EXPECT_TRUE(onMain);
    // A condition that never comes true gives up at the time-out.
    EXPECT_FALSE(WaitUntil([] { return false; }, 20ms));
}

TEST(Thread, CriticalSectionIsRecursiveAndExcludesOthers)
{
    TCriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // same thread again
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.Leave();
    lock.Leave();
    std::thread([&] {
        otherGotIt = lock.TryEnter();
        if (otherGotIt)
            lock.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}
