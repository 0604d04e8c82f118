// The caret timer: created idle, ticks its callback every interval while enabled.
#include "richcontrols/Didar.Classes.Timers.h"

#include <gtest/gtest.h>

namespace {

// Runs the caret timer on a scheduler whose time moves only when a test calls Advance, so ticks
// are counted exactly and without waiting. SetUp installs the driven clock and keeps the former
// scheduler, and TearDown puts that one back before the clock member is destroyed.
struct DrivenClock : ::testing::Test {
    vcl::TDrivenTimerScheduler clock;
    vcl::ITimerScheduler *former = nullptr;
    void SetUp() override { former = vcl::SetTimerScheduler(&clock); }
    void TearDown() override { vcl::SetTimerScheduler(former); }
};

} // namespace

TEST_F(DrivenClock, TicksTheCallbackEveryFiveSecondsWhileEnabled)
{
    TCursorBlinkTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 5000);
    int ticks = 0;
    timer.SetCallback([&] { ++ticks; });
    clock.Advance(20000);
    EXPECT_EQ(ticks, 0) << "idle until enabled";
    EXPECT_EQ(clock.ActiveCount(), 0);

    timer.SetEnabled(true);
    clock.Advance(4999);
    EXPECT_EQ(ticks, 0);
    clock.Advance(1);
    EXPECT_EQ(ticks, 1);
    // Two more intervals of 5000 pass in one step and each gives its own tick, so the count goes
    // from 1 to 3.
    clock.Advance(10000);
    EXPECT_EQ(ticks, 3);

    timer.SetEnabled(false);
    clock.Advance(20000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock.ActiveCount(), 0);

    timer.SetInterval(500);
    timer.SetEnabled(true);
    // At the new interval of 500, a step of 1000 holds two ticks: 3 becomes 5.
    clock.Advance(1000);
    EXPECT_EQ(ticks, 5);
}

TEST_F(DrivenClock, ATickWithoutCallbackDoesNothingAndTheTimerStopsWithItsOwner)
{
    auto *owner = new rtl::TComponent(nullptr);
    auto *timer = new TCursorBlinkTimer(owner);
    timer->SetEnabled(true);
    clock.Advance(5000); // no callback: nothing happens
    int ticks = 0;
    timer->SetCallback([&] { ++ticks; });
    clock.Advance(5000);
    EXPECT_EQ(ticks, 1);
    delete owner; // frees the timer
    EXPECT_EQ(clock.ActiveCount(), 0);
    clock.Advance(10000);
    EXPECT_EQ(ticks, 1);
}
