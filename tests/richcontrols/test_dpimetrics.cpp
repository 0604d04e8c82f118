// The DPI state and its metric table: scaling, one rescale per reported change, rounding.
#include "richcontrols/Didar.Utils.h"

#include "platform/vcl/WinApi.h"

#include <gtest/gtest.h>

namespace {

// The metrics are variables shared by the whole process, so a test that ended at 144 DPI would
// hand its enlarged sizes to the next one. Resetting on both sides makes every test here start
// from the 96 DPI values.
struct DpiFixture : ::testing::Test {
    void SetUp() override { ResetDpiMetrics(); }
    void TearDown() override { ResetDpiMetrics(); }
};

struct Row {
    const char *name;
    // A reference to the live variable, so the one static table reads the current value after each
    // update. A plain int would keep what the metric held when the table was built.
    const int &metric;
    int at96, at120, at144;
};

// Round(ratio x metric), ties to even: 2.5 -> 2, 27.5 -> 28, 7.5 -> 8, 19.5 -> 20, 1.5 -> 2.
const Row kTable[] = {
    {"HeaderCellInset", HeaderCellInset, 2, 2, 3}, {"FocusInset", FocusInset, 3, 3, 3},
    {"EditPaddingX", EditPaddingX, 2, 2, 3},       {"EditPaddingY", EditPaddingY, 2, 2, 3},
    {"EditRadius", EditRadius, 4, 5, 6},           {"ButtonPadding", ButtonPadding, 6, 8, 9},
    {"ButtonRadius", ButtonRadius, 8, 10, 12},     {"GlyphSpacing", GlyphSpacing, 4, 5, 6},
    {"GlyphSize", GlyphSize, 20, 25, 30},          {"CheckSize", CheckSize, 20, 25, 30},
    {"TreeFolderWidth", TreeFolderWidth, 24, 30, 36}, {"TreeCheckWidth", TreeCheckWidth, 20, 25, 30},
    {"GridHeaderHeight", GridHeaderHeight, 28, 28, 28}, {"GridRowHeight", GridRowHeight, 28, 28, 28},
    {"ContentMarginX", ContentMarginX, 2, 2, 3},   {"ContentMarginY", ContentMarginY, 0, 0, 0},
    {"GlyphPadding", GlyphPadding, 1, 1, 2},       {"WinBtnWidth", WinBtnWidth, 18, 22, 27},
    {"DropBtnWidth", DropBtnWidth, 22, 28, 33},    {"EditGlyphWidth", EditGlyphWidth, 18, 22, 27},
    {"ComboArrowSize", ComboArrowSize, 13, 16, 20},
};

// Entry i points at the constant for i + 1 pixels; pointers are used so that the values are read
// after the update, not copied before it.
const int *const kPx[] = {&Px1, &Px2, &Px3, &Px4, &Px5, &Px6, &Px7, &Px8};

} // namespace

TEST_F(DpiFixture, MetricTableRescalesOnceWhenSeveralControlsReportOneChange)
{
    for (const Row &r : kTable)
        EXPECT_EQ(r.metric, r.at96) << r.name;
    EXPECT_EQ(ScrollBarWidth, vcl::GetSystemMetricsForDpi(vcl::SM_CXVSCROLL, 96));
    EXPECT_EQ(ScrollBarHeight, vcl::GetSystemMetricsForDpi(vcl::SM_CYHSCROLL, 96));
    for (int dpi : {120, 144}) {
        // Without this, the pass for 144 would start from values already rounded at 120 instead of
        // from the 96 DPI ones.
        ResetDpiMetrics();
        UpdateDpiMetrics(dpi, 96, true);
        // The repeated report must not scale again: at 120 DPI a second pass would take GlyphSize
        // from 25 to 31 (31.25).
        UpdateDpiMetrics(dpi, 96, true); // a second control on the same window
        EXPECT_EQ(CurrentDpi(), dpi);
        EXPECT_FLOAT_EQ(DpiFactor(), dpi / 96.0f);
        EXPECT_FLOAT_EQ(DpiRatio(), dpi / 96.0f);
        for (const Row &r : kTable)
            EXPECT_EQ(r.metric, dpi == 120 ? r.at120 : r.at144) << r.name << " at " << dpi;
    }
}

TEST_F(DpiFixture, PixelsAndScaleToDpiRoundHalfToEven)
{
    // The rows sit on the ties: at 144, 3 gives 4.5 and goes down to 4 while 5 gives 7.5 and goes
    // up to 8. The sign makes no difference, as -4.5 gives -4.
    struct Case {
        int dpi, value, scaled;
    } cases[] = {
        {96, 1, 1}, {96, 7, 7}, {96, 20, 20}, {144, 1, 2}, {144, 3, 4}, {144, 5, 8}, {144, 20, 30},
        {120, 2, 2}, {120, 6, 8}, {120, 1, 1}, {120, 20, 25}, {144, -3, -4},
    };
    for (const Case &c : cases) {
        ResetDpiMetrics();
        UpdateDpiMetrics(c.dpi, 96, true);
        EXPECT_EQ(ScaleToDpi(c.value), c.scaled) << c.value << " at " << c.dpi;
        // Ties the stored constants to the function: both have to round the same way at each DPI
        // of the table.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(*kPx[i], ScaleToDpi(i + 1)) << "Px" << i + 1 << " at " << c.dpi;
    }
    ResetDpiMetrics();
    UpdateDpiMetrics(120, 96, true);
    // Unscaling divides by the factor and rounds as well: 25 / 1.25 = 20 exactly, 3 / 1.25 = 2.4
    // gives 2.
    EXPECT_EQ(UnscaleFromDpi(25), 20);
    EXPECT_EQ(UnscaleFromDpi(3), 2) << "2.4";
    EXPECT_EQ(ScrollBarWidth, 21) << "17 at 120 DPI";
    EXPECT_EQ(ScrollBarHeight, 21);
}

TEST_F(DpiFixture, CallsThatAreNoChangeLeaveTheState)
{
    // A zero or negative divisor, a zero or tiny numerator, and a valid pair whose change flag is
    // false. There is no reset between the rows, so a row that altered the state would also show
    // in those after it.
    struct Case {
        int m, d;
        bool change;
    } cases[] = {{144, 0, true}, {1, 96, true}, {144, 96, false}, {0, 96, true}, {144, -96, true}};
    for (const Case &c : cases) {
        UpdateDpiMetrics(c.m, c.d, c.change);
        EXPECT_EQ(CurrentDpi(), 96) << c.m << "/" << c.d;
        EXPECT_EQ(GlyphSize, 20);
        EXPECT_EQ(Px1, 1);
    }
    // Equal DPIs at the current DPI: only the ratio is set back to 1.
    UpdateDpiMetrics(144, 96, true);
    // Depends on the call before it, which made 144 the current DPI.
    UpdateDpiMetrics(144, 144, true);
    EXPECT_FLOAT_EQ(DpiRatio(), 1.0f);
    EXPECT_EQ(CurrentDpi(), 144);
    EXPECT_EQ(GlyphSize, 30);
    // Equal DPIs elsewhere: a change from the current DPI.
    ResetDpiMetrics();
    // The same kind of call with 96 as the current DPI: the ratio comes from the state, 120 / 96 =
    // 1.25, not from the two equal arguments.
    UpdateDpiMetrics(120, 120, true);
    EXPECT_EQ(CurrentDpi(), 120);
    EXPECT_FLOAT_EQ(DpiRatio(), 1.25f);
    EXPECT_EQ(GlyphSize, 25);
}

TEST_F(DpiFixture, SuccessiveChangesCompoundAndAnEqualRatioIsStillApplied)
{
    UpdateDpiMetrics(144, 96, true);
    UpdateDpiMetrics(216, 144, true); // the same ratio, but a new change
    EXPECT_EQ(CurrentDpi(), 216);
    // Px1 is taken from the whole factor, 216 / 96 = 2.25. Compounding the rounded value would
    // give 1 -> 2 -> 3, as it does for GlyphPadding below.
    EXPECT_EQ(Px1, 2) << "2.25";
    EXPECT_EQ(Px2, 4) << "4.5 to even";
    EXPECT_EQ(GlyphSize, 45);
    EXPECT_EQ(GlyphPadding, 3) << "1 -> 2 -> 3 (compounded from the rounded value)";
    // Not compounded either: 17 x 2.25 = 38.25 gives 38, whereas 17 -> 26 -> 39 would come from
    // two rounded steps.
    EXPECT_EQ(ScrollBarWidth, 38);
    // One step back over both changes, with a ratio of 96 / 216 = 0.444; GlyphSize returns from 45
    // to exactly 20.
    UpdateDpiMetrics(96, 216, true);
    EXPECT_EQ(CurrentDpi(), 96);
    EXPECT_EQ(Px8, 8);
    EXPECT_EQ(GlyphSize, 20);
    EXPECT_EQ(EditPaddingX, 2) << "2 -> 3 -> 4 (4.5 to even) -> 2 (1.78)";
    EXPECT_EQ(GlyphPadding, 1) << "3 x 96 / 216 = 1.33";
}
