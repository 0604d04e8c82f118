#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace rtl;
using namespace std::chrono_literals;

namespace {

class TRecorder : public TMessageTarget {
public:
    std::vector<TMessage> received;
    std::vector<bool> onMain;
    std::function<void(TMessage &)> reply;
    int *counter = nullptr; // outlives the target
    void WndProc(TMessage &message) override
    {
        if (counter)
            ++*counter;
        received.push_back(message);
        onMain.push_back(IsMainThread());
        if (reply)
            reply(message);
    }
};

// Runs the event loop until `done` or about five seconds.
bool PumpUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    QTimer tick; // keeps the wait below from sleeping past the deadline
    tick.start(10);
    while (!done() && !deadline.hasExpired())
        Application().HandleMessage();
    return done();
}

} // namespace

TEST(Messages, PostedMessagesArriveLaterInOrderOnTheMainThread)
{
    TRecorder target;
    const HWND window = target.AllocateHandle();
    EXPECT_TRUE(IsWindow(window));
    ASSERT_TRUE(PostMessage(window, WM_USER + 200, 1, -1));
    std::thread([window] { PostMessage(window, WM_USER + 201, 2, 20); }).join();
    EXPECT_TRUE(target.received.empty()); // never during the post

    // Waits of the call queue do not run message handlers.
    WaitUntil([] { return false; }, 10ms);
    EXPECT_TRUE(target.received.empty());

    ASSERT_TRUE(PumpUntil([&] { return target.received.size() == 2; }));
    EXPECT_EQ(target.received[0].Msg, WM_USER + 200u);
    EXPECT_EQ(target.received[0].LParam, -1);
    EXPECT_EQ(target.received[1].Msg, WM_USER + 201u);
    EXPECT_EQ(target.received[1].WParam, 2u);
    EXPECT_EQ(target.onMain, std::vector<bool>(2, true));
}

TEST(Messages, MessagesToAGoneTargetAreDropped)
{
    int goneCount = 0;
    auto *target = new TRecorder;
    target->counter = &goneCount;
    TRecorder survivor;
    const HWND gone = target->AllocateHandle();
    const HWND alive = survivor.AllocateHandle();
    ASSERT_TRUE(PostMessage(gone, 1224));
    ASSERT_TRUE(PostMessage(alive, 1224));
    delete target;
    ASSERT_TRUE(PumpUntil([&] { return !survivor.received.empty(); }));
    Application().ProcessMessages();
    EXPECT_EQ(goneCount, 0);

    // Posting or sending to it afterwards fails, and its handle is not given to another.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostMessage(gone, 1225));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessage(gone, 1225), 0);
    EXPECT_FALSE(IsWindow(gone));
    TRecorder next;
    EXPECT_NE(next.AllocateHandle(), gone);

    // A handle given back on purpose drops what was posted to it, too.
    ASSERT_TRUE(PostMessage(alive, 1226));
    survivor.DestroyHandle();
    Application().ProcessMessages();
    EXPECT_EQ(survivor.received.size(), 1u);
    EXPECT_FALSE(PostMessage(0, 1226));
}

TEST(Messages, SendMessageRunsOnTheMainThreadAndReturnsTheResult)
{
    TRecorder target;
    target.reply = [](TMessage &m) { m.Result = LRESULT(m.WParam * 10); };
    const HWND window = target.AllocateHandle();
    EXPECT_EQ(SendMessage(window, WM_USER, 4), 40);
    ASSERT_EQ(target.received.size(), 1u); // at once, on the main thread

    std::atomic<LRESULT> fromWorker{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        fromWorker = SendMessage(window, WM_USER, 7);
        finished = true;
        WakeWaiters();
    });
    ASSERT_TRUE(WaitUntil([&] { return finished.load(); }, 10s));
    worker.join();
    EXPECT_EQ(fromWorker.load(), 70);
    EXPECT_EQ(target.onMain, std::vector<bool>(2, true));
}

TEST(Messages, HiddenWindowsAndHandlerErrors)
{
    std::vector<UINT> seen;
    HWND window = 0;
    window = AllocateHWnd([&](TMessage &m) {
        seen.push_back(m.Msg);
        if (m.Msg == 1228)
            DeallocateHWnd(window); // freeing itself from its own handler is allowed
        if (m.Msg == 1300)
            throw EInvalidOperation("panne");
        m.Result = DefWindowProc(window, m.Msg, m.WParam, m.LParam);
    });
    ASSERT_NE(window, 0u);

    // An exception of a handler goes to the application's handler, not to the loop.
    QStringList handled;
    Application().OnException = [&](const std::exception &e) { handled << QString::fromUtf8(e.what()); };
    PostMessage(window, 1300);
    PostMessage(window, 1224);
    PostMessage(window, 1228);
    PostMessage(window, 1229); // after the window went: dropped
    ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 3; }));
    Application().ProcessMessages();
    Application().OnException = nullptr;
    EXPECT_EQ(seen, (std::vector<UINT>{1300, 1224, 1228}));
    EXPECT_EQ(handled, QStringList{"panne"});
    EXPECT_FALSE(IsWindow(window));
}

TEST(Messages, WindowTimersDeliverTimerMessagesUntilKilled)
{
    TRecorder target;
    const HWND window = target.AllocateHandle();
    EXPECT_EQ(SetTimer(window, 102, 1), 102u);
    ASSERT_TRUE(PumpUntil([&] { return target.received.size() >= 3; }));
    for (const TMessage &m : target.received) {
        EXPECT_EQ(m.Msg, UINT(WM_TIMER));
        EXPECT_EQ(m.WParam, 102u);
    }
    EXPECT_TRUE(KillTimer(window, 102));
    EXPECT_FALSE(KillTimer(window, 102));
    const size_t count = target.received.size();
    // A second timer proves the loop ran long enough for the first to have fired again.
    TRecorder other;
    SetTimer(other.AllocateHandle(), 1, 5);
    ASSERT_TRUE(PumpUntil([&] { return other.received.size() >= 2; }));
    EXPECT_EQ(target.received.size(), count);

    // Timers stop with their handle; none can be set on a gone one or from a worker.
    other.DestroyHandle();
    EXPECT_EQ(SetTimer(window + 100000, 1, 5), 0u);
    UINT_PTR fromWorker = 1;
    std::thread([&] { fromWorker = SetTimer(window, 3, 5); }).join();
    EXPECT_EQ(fromWorker, 0u);
}
