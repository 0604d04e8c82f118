// The step-counting window timer on a test control: started only with a window, stepped
// by the control's WM_TIMER handler, stopped by its last step, by a new interval or id, by
// its destruction; and a timer whose control dies stops without calling back.
#include "richcontrols/Didar.Classes.Timers.h"

#include "platform/rtl/Messages.h"
#include "platform/vcl/Controls.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Steps its timer on each WM_TIMER for the timer's id and logs what it hears.
class TimerHost : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Not owned. The fixture sets it in Attach. While it is null the host still counts timer
    // messages but steps nothing.
    TWndTimer *timer = nullptr;
    QStringList log;
    int ticks = 0;
    QList<rtl::WPARAM> tickIds;

    void WndProc(TMessage &m) override
    {
        if (m.Msg == WM_TIMER) {
            // Counted and logged before the step, so the message that ends the run is included, as
            // are messages with a foreign id.
            ++ticks;
            tickIds << m.WParam;
            if (timer && m.WParam == rtl::WPARAM(timer->ID()))
                timer->Step();
            // Timer messages end here and do not reach the base class.
            return;
        }
        TCustomControl::WndProc(m);
    }
};

struct WndTimerTest : ::testing::Test {
    TimerHost *host = new TimerHost(nullptr);
    TWndTimer *timer = nullptr;

    void SetUp() override { Attach(new TWndTimer(host, 102)); }
    void TearDown() override
    {
        // The timer goes first, while its owner is still alive. Either pointer may be null when a
        // test has destroyed the object itself, and delete then does nothing.
        delete timer;
        delete host;
    }
    // Makes `t` the timer that the host steps and that TearDown deletes. The timer it replaces is
    // not freed here, so a test must do that first.
    void Attach(TWndTimer *t)
    {
        timer = t;
        host->timer = t;
        timer->OnStart = [this](TControl *sender) { host->log << (sender == host ? "start" : "start from another"); };
        timer->OnTerminate = [this](TControl *sender) { host->log << (sender == host ? "terminate" : "terminate from another"); };
    }
    // Whether the window still holds a system timer under that id (killing it if so).
    bool SystemTimerAlive(int id) { return rtl::KillTimer(host->Handle(), rtl::UINT_PTR(id)); }
};

} // namespace

TEST_F(WndTimerTest, StartsOnlyOnceTheWindowExists)
{
    EXPECT_EQ(timer->Owner(), host);
    EXPECT_EQ(timer->ID(), 102);
    EXPECT_EQ(timer->Interval(), 1u);
    EXPECT_EQ(timer->Tag(), 0);
    EXPECT_TRUE(timer->Terminated());
    ASSERT_FALSE(host->HandleAllocated());
    // Without a window there is nothing to attach a system timer to. Start then leaves the timer
    // idle and does not create the window.
    timer->Start();
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_TRUE(host->log.isEmpty()) << "no event without a window";

    host->HandleNeeded();
    // The time is the number of steps left, not milliseconds.
    timer->SetTime(5);
    timer->Start();
    EXPECT_TRUE(timer->IsRunning());
    timer->Start();
    EXPECT_EQ(host->log, QStringList{"start"}) << "a running timer does not start twice";
    timer->Stop();
    // The second Stop finds an idle timer and must not report another end.
    timer->Stop();
    EXPECT_EQ(host->log, (QStringList{"start", "terminate"}));
    EXPECT_FALSE(SystemTimerAlive(102));
}

TEST_F(WndTimerTest, TheWindowsTimerMessagesStepItToItsEnd)
{
    host->HandleNeeded();
    timer->SetTime(3);
    timer->Start();
    // qWaitFor runs the event loop, through which the timer messages arrive. The 5000 ms are only
    // an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->IsRunning(); }, 5000));
    EXPECT_EQ(host->ticks, 3) << "stopped by the third step";
    EXPECT_EQ(host->tickIds, (QList<rtl::WPARAM>{102, 102, 102}));
    EXPECT_EQ(host->log, (QStringList{"start", "terminate"}));
    EXPECT_TRUE(timer->Terminated());
    EXPECT_FALSE(SystemTimerAlive(102));
    // Twenty times the interval of 1 ms, long enough for a timer that was not killed to be
    // noticed.
    QTest::qWait(20);
    EXPECT_EQ(host->ticks, 3) << "no message after the end";
}

TEST_F(WndTimerTest, StepsCountDownAndTheLastOneStops)
{
    host->HandleNeeded();
    // At one minute the real timer cannot fire during the test, so the counts depend only on the
    // messages performed by hand.
    timer->SetInterval(60000); // only the steps below move it
    host->log.clear();
    timer->SetTime(3);
    timer->Start();
    const struct {
        std::uint32_t timeAfter;
        bool running;
    } steps[] = {{2, true}, {1, true}, {0, false}};
    for (const auto &s : steps) {
        // Goes straight to the host's WndProc without the event loop, and from there to Step if
        // the id matches.
        host->Perform(WM_TIMER, 102);
        EXPECT_EQ(timer->Time(), s.timeAfter);
        EXPECT_EQ(timer->IsRunning(), s.running);
    }
    EXPECT_EQ(host->log, (QStringList{"start", "terminate"})) << "one OnTerminate";
    // A step with none left ends the run at once instead of counting on from 2^32 - 1.
    timer->Start();
    host->Perform(WM_TIMER, 102);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(timer->Time(), 0u);
}

TEST_F(WndTimerTest, ANewIntervalRestartsARunningTimer)
{
    host->HandleNeeded();
    // 1 is the interval a new timer starts with.
    timer->SetInterval(1);
    EXPECT_TRUE(host->log.isEmpty()) << "the same interval changes nothing";
    timer->SetInterval(50);
    EXPECT_TRUE(host->log.isEmpty()) << "an idle timer only stores it";
    EXPECT_EQ(timer->Interval(), 50u);

    timer->SetTime(100);
    timer->Start();
    host->log.clear();
    // The same value must not restart a running timer either.
    timer->SetInterval(50);
    EXPECT_TRUE(host->log.isEmpty());
    // A restart is visible to the owner as an end followed by a start, in that order.
    timer->SetInterval(1);
    EXPECT_EQ(host->log, (QStringList{"terminate", "start"}));
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->ticks > 0; }, 5000)) << "ticking at the new interval";
}

TEST_F(WndTimerTest, ANewIdMovesARunningTimer)
{
    host->HandleNeeded();
    timer->SetTime(1000);
    timer->Start();
    host->log.clear();
    // Setting the id it already has leaves the run alone, so no events are logged.
    timer->SetID(102);
    EXPECT_TRUE(host->log.isEmpty());
    timer->SetID(101);
    EXPECT_EQ(timer->ID(), 101);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(host->log, (QStringList{"terminate", "start"}));
    EXPECT_FALSE(SystemTimerAlive(102)) << "the old id is gone";
    // Cleared after the change, so ticks counted from here on belong to the moved timer.
    host->ticks = 0;
    host->tickIds.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->ticks >= 2; }, 5000));
    EXPECT_EQ(host->tickIds.first(), 101u);
    // Equal counts mean that not a single message came with the old id.
    EXPECT_EQ(host->tickIds.count(101), host->tickIds.size());

    timer->Stop();
    host->log.clear();
    timer->SetID(7);
    EXPECT_FALSE(timer->IsRunning()) << "an idle timer stays idle";
    EXPECT_TRUE(host->log.isEmpty());
}

TEST_F(WndTimerTest, AWindowRecreatedKeepsTheTimerTicking)
{
    host->HandleNeeded();
    // Large enough that the run cannot end by itself while the test waits.
    timer->SetTime(1000000);
    timer->Start();
    host->RecreateWnd();
    // Ticks from the old window are discarded, so the two awaited below have to come from the new
    // one.
    host->ticks = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->ticks >= 2; }, 5000));
    EXPECT_TRUE(timer->IsRunning());
    // The owner hears nothing of the change of window: no end and no second start.
    EXPECT_EQ(host->log, QStringList{"start"});
}

TEST_F(WndTimerTest, AWindowDestroyedWhileRunningDoesNotWedgeTheTimer)
{
    host->HandleNeeded();
    timer->SetTime(1000000);
    timer->Start();
    // Unlike RecreateWnd, this leaves no window behind and the timer is not told, so it goes on
    // reporting that it runs.
    host->DestroyHandle();
    EXPECT_TRUE(timer->IsRunning()) << "it cannot know yet";
    host->ticks = 0;
    QTest::qWait(20);
    EXPECT_EQ(host->ticks, 0) << "the system timer went with the window";

    // Stopped without a window: the run ends and the owner hears of it.
    timer->Stop();
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(host->log, (QStringList{"start", "terminate"}));
    // Creates a fresh window. The Stop before it made the timer idle, so this Start is an ordinary
    // one.
    host->HandleNeeded();
    timer->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->ticks >= 1; }, 5000));

    // Started again on a new window without a Stop in between: the old run ends first.
    host->DestroyHandle();
    host->HandleNeeded();
    host->log.clear();
    host->ticks = 0;
    timer->Start();
    // A second Start is normally ignored. Here the window it was started on is gone, so the run is
    // closed and a new one begins on the present window.
    EXPECT_EQ(host->log, (QStringList{"terminate", "start"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->ticks >= 1; }, 5000));
}

TEST_F(WndTimerTest, DestroyingTheTimerStopsIt)
{
    host->HandleNeeded();
    timer->SetTime(1000);
    timer->Start();
    delete timer;
    // The host still points at the deleted timer until Attach replaces it. The new one also gives
    // TearDown something valid to delete.
    Attach(new TWndTimer(host, 5));
    // The single "terminate" comes from the destructor. The replacement is idle and adds nothing.
    EXPECT_EQ(host->log, (QStringList{"start", "terminate"}));
    EXPECT_FALSE(SystemTimerAlive(102));
}

TEST_F(WndTimerTest, AnOwnerDestroyedWhileRunningStopsItWithoutCallingBack)
{
    host->HandleNeeded();
    timer->SetTime(1000000);
    int events = 0;
    timer->Start();
    // The handlers are exchanged after Start, so that start is not counted. The fixture's own ones
    // write to the host's log, which is about to be freed.
    timer->OnStart = [&](TControl *) { ++events; };
    timer->OnTerminate = [&](TControl *) { ++events; };
    // Makes sure the system timer is really ticking before its owner is destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->ticks >= 1; }, 5000));
    delete host;
    // Keeps TearDown from deleting the host a second time.
    host = nullptr;
    EXPECT_EQ(timer->Owner(), nullptr);
    EXPECT_FALSE(timer->IsRunning());
    // Under ASan: nothing below may reach the freed control.
    QTest::qWait(20);
    // With no owner left, each of these calls must do nothing harmful and raise no event, even
    // Start.
    timer->Step();
    timer->Start();
    timer->Stop();
    timer->SetInterval(9);
    timer->SetID(3);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(events, 0);
}

TEST(WndTimer, ATimerFreedBeforeItsOwnerLeavesTheOthersListening)
{
    auto *host = new TimerHost(nullptr);
    host->HandleNeeded();
    // On the heap so that it can be freed before the host, while `second` on the stack outlives
    // it. The host's own timer pointer stays null, so no message steps either of them.
    auto *first = new TWndTimer(host, 101);
    TWndTimer second(host, 102);
    first->SetTime(10);
    first->Start();
    second.SetTime(10);
    second.Start();
    delete first;
    EXPECT_TRUE(second.IsRunning());
    // Under ASan a watcher of the freed timer left listening would be reached here.
    delete host;
    // The remaining timer must still learn of the host's end after the first one has stopped
    // listening.
    EXPECT_EQ(second.Owner(), nullptr);
    EXPECT_FALSE(second.IsRunning());
}
