// The easing runs: the values a movement delivers step by step, as tables.
#include "richcontrols/Didar.Classes.Timers.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives an easing state from start to end and compares every integer it yields with a fixed
// table. A run is set up by SetKind, then Init, and is then drained by EaseStep for absolute
// values or EaseDelta for differences, until the call returns false. Both calls advance the same
// state, so each test drains a run with only one of them.
std::vector<int> RunOf(TEaseState &e)
{
    std::vector<int> values;
    int v = 0;
    // The cap of 1000 turns a run that never ends into a failed comparison instead of a hang.
    while (values.size() < 1000 && e.EaseStep(v))
        values.push_back(v);
    return values;
}

} // namespace

TEST(Easing, RunsAsStepTables)
{
    // A run of n steps yields n + 1 values, as the start itself is delivered first. Easing out
    // mirrors the curve: step 1 of 4 over 0 to 100 gives 100 * (1 - 0.75 * 0.75) = 43.75, hence
    // 44.
    const struct {
        const char *name;
        TEaseKind kind;
        bool easeOut;
        int from, to, steps;
        std::vector<int> values;
    } cases[] = {
        {"linear, 2.5 and 7.5 to even", ekLinear, false, 0, 10, 4, {0, 2, 5, 8, 10}},
        {"linear backwards", ekLinear, false, 10, 0, 4, {10, 8, 5, 2, 0}},
        {"linear ignores EaseOut", ekLinear, true, 0, 10, 4, {0, 2, 5, 8, 10}},
        {"quadratic", ekQuadratic, false, 0, 100, 4, {0, 6, 25, 56, 100}},
        {"quadratic easing out", ekQuadratic, true, 0, 100, 4, {0, 44, 75, 94, 100}},
        {"quartic", ekQuartic, false, 0, 100, 4, {0, 0, 6, 32, 100}},
        {"quartic easing out", ekQuartic, true, 0, 100, 4, {0, 68, 94, 100, 100}},
        {"quadratic from a negative start", ekQuadratic, false, -50, 50, 2, {-50, -25, 50}},
        {"no steps is one step", ekQuadratic, true, 0, 100, 0, {0, 100}},
        {"fewer than none is one", ekLinear, false, 0, 100, -3, {0, 100}},
        {"nowhere to go", ekQuartic, true, 7, 7, 3, {7, 7, 7, 7}},
        // f is single precision: 333333333.67 and 666666667.33 become 333333344 and
        // 666666688; the ends stay exact.
        {"single precision", ekLinear, false, 0, 1000000001, 3, {0, 333333344, 666666688, 1000000001}},
        {"the whole integer range", ekLinear, false, INT_MIN, INT_MAX, 2, {INT_MIN, 0, INT_MAX}},
        {"the whole range easing out", ekQuadratic, true, INT_MAX, INT_MIN, 2, {INT_MAX, -1073741824, INT_MIN}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TEaseState e;
        e.SetKind(c.kind);
        e.Init(c.from, c.to, c.steps, c.easeOut);
        EXPECT_EQ(e.Kind, c.kind) << "Init keeps the kind";
        EXPECT_EQ(RunOf(e), c.values);
        // A marker no table contains, so a refused step that still wrote its output would show.
        int untouched = 12345;
        EXPECT_FALSE(e.EaseStep(untouched)) << "the run is over";
        EXPECT_EQ(untouched, 12345);
        EXPECT_EQ(e.StepIndex, int(c.values.size())) << "a refused step changes nothing";
    }
}

TEST(Easing, DeltasAddUpToTheMovement)
{
    TEaseState e;
    e.SetKind(ekQuadratic);
    e.Init(0, 100, 4, true);
    std::vector<int> deltas;
    int d = 0;
    while (e.EaseDelta(d))
        deltas.push_back(d);
    // Differences of the rounded values 0, 44, 75, 94, 100, so rounding errors can't pile up and
    // the sum is exactly 100.
    EXPECT_EQ(deltas, (std::vector<int>{0, 44, 31, 19, 6}));
    EXPECT_EQ(e.LastValue, 100);

    // A new run starts from its own start, whatever came before.
    e.Init(200, 150, 2, false);
    EXPECT_EQ(e.LastValue, 200);
    deltas.clear();
    while (e.EaseDelta(d))
        deltas.push_back(d);
    // The midpoint 187.5 becomes 188, which leaves -38 for the last step.
    EXPECT_EQ(deltas, (std::vector<int>{0, -12, -38})) << "-12.5 rounds to even";
    EXPECT_FLOAT_EQ(e.Fraction, -50.0f) << "the last offset computed";
}

TEST(Easing, AZeroFilledStateIsALinearOneStepRun)
{
    TEaseState e;
    EXPECT_EQ(e.Kind, ekLinear);
    // Without Init the zero step count still counts as one step, giving a start and an end, both
    // 0.
    EXPECT_EQ(RunOf(e), (std::vector<int>{0, 0}));
}
