#include "richcontrols/Didar.Utils.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Glyphs_p.h"

#include <array>
#include <cmath>

namespace {

struct Metric {
    int value;
    int at96;
    bool rescaled;
};

enum MetricIndex {
    kHeaderCellInset, kFocusInset, kEditPaddingX, kEditPaddingY, kEditRadius, kButtonPadding, kButtonRadius,
    kGlyphSpacing, kGlyphSize, kCheckSize, kTreeFolderWidth, kTreeCheckWidth, kGridHeaderHeight, kGridRowHeight,
    kContentMarginX, kContentMarginY, kGlyphPadding, kWinBtnWidth, kDropBtnWidth, kEditGlyphWidth, kComboArrowSize,
    kMetricCount
};

std::array<Metric, kMetricCount> gMetrics = {{
    {2, 2, true},   {3, 3, false},  {2, 2, true},   {2, 2, true},   {4, 4, true},   {6, 6, true},  {8, 8, true},
    {4, 4, true},   {20, 20, true}, {20, 20, true}, {24, 24, true}, {20, 20, true}, {28, 28, false}, {28, 28, false},
    {2, 2, true},   {0, 0, true},   {1, 1, true},   {18, 18, true}, {22, 22, true}, {18, 18, true}, {13, 13, true},
}};

std::array<int, 8> gPx = {1, 2, 3, 4, 5, 6, 7, 8};
float gDpiFactor = 1.0f;
float gDpiRatio = 1.0f;
int gScrollBarWidth = vcl::GetSystemMetricsForDpi(vcl::SM_CXVSCROLL, 96);
int gScrollBarHeight = vcl::GetSystemMetricsForDpi(vcl::SM_CYHSCROLL, 96);
// The (old, new) DPI pair of the change last applied to the table; the first report of a
// change rescales, the copies that other controls report are recognised by the pair.
// (Recognising them by an equal ratio would also skip a real second change such as
// 144 -> 216 after 96 -> 144.)
int gAppliedFrom = 96;
int gAppliedTo = 96;

int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

} // namespace

const int &Px1 = gPx[0];
const int &Px2 = gPx[1];
const int &Px3 = gPx[2];
const int &Px4 = gPx[3];
const int &Px5 = gPx[4];
const int &Px6 = gPx[5];
const int &Px7 = gPx[6];
const int &Px8 = gPx[7];
const int &ScrollBarWidth = gScrollBarWidth;
const int &ScrollBarHeight = gScrollBarHeight;

const int &HeaderCellInset = gMetrics[kHeaderCellInset].value;
const int &FocusInset = gMetrics[kFocusInset].value;
const int &EditPaddingX = gMetrics[kEditPaddingX].value;
const int &EditPaddingY = gMetrics[kEditPaddingY].value;
const int &EditRadius = gMetrics[kEditRadius].value;
const int &ButtonPadding = gMetrics[kButtonPadding].value;
const int &ButtonRadius = gMetrics[kButtonRadius].value;
const int &GlyphSpacing = gMetrics[kGlyphSpacing].value;
const int &GlyphSize = gMetrics[kGlyphSize].value;
const int &CheckSize = gMetrics[kCheckSize].value;
const int &TreeFolderWidth = gMetrics[kTreeFolderWidth].value;
const int &TreeCheckWidth = gMetrics[kTreeCheckWidth].value;
const int &GridHeaderHeight = gMetrics[kGridHeaderHeight].value;
const int &GridRowHeight = gMetrics[kGridRowHeight].value;
const int &ContentMarginX = gMetrics[kContentMarginX].value;
const int &ContentMarginY = gMetrics[kContentMarginY].value;
const int &GlyphPadding = gMetrics[kGlyphPadding].value;
const int &WinBtnWidth = gMetrics[kWinBtnWidth].value;
const int &DropBtnWidth = gMetrics[kDropBtnWidth].value;
const int &EditGlyphWidth = gMetrics[kEditGlyphWidth].value;
const int &ComboArrowSize = gMetrics[kComboArrowSize].value;

float DpiFactor() { return gDpiFactor; }
float DpiRatio() { return gDpiRatio; }

int ScaleToDpi(int value) { return int(std::nearbyintf(float(value) * gDpiFactor)); }

int UnscaleFromDpi(int value) { return int(std::nearbyintf(float(value) / gDpiFactor)); }

void UpdateDpiMetrics(int multiplier, int divisor, bool isDpiChange)
{
    // A DPI is positive; 0 and negative values are as meaningless as a zero divisor.
    if (divisor <= 0 || multiplier == 1 || multiplier <= 0 || !isDpiChange)
        return;
    const int from = multiplier == divisor ? CurrentDpi() : divisor;
    float ratio;
    if (multiplier == divisor) {
        gDpiRatio = 1.0f;
        if (multiplier == CurrentDpi())
            return;
        ratio = float(double(multiplier) / double(CurrentDpi()));
    } else {
        ratio = float(double(multiplier) / double(divisor));
    }
    SetGlyphUnitDpi(multiplier);
    gDpiFactor = float(double(multiplier) / 96.0);
    if (from == gAppliedFrom && multiplier == gAppliedTo)
        return;
    gAppliedFrom = from;
    gAppliedTo = multiplier;
    gDpiRatio = ratio;
    for (int i = 0; i < int(gPx.size()); ++i)
        gPx[i] = ScaleToDpi(i + 1);
    for (Metric &m : gMetrics)
        if (m.rescaled)
            m.value = RoundHalfEven(double(ratio) * m.value);
    gScrollBarWidth = vcl::GetSystemMetricsForDpi(vcl::SM_CXVSCROLL, multiplier);
    gScrollBarHeight = vcl::GetSystemMetricsForDpi(vcl::SM_CYHSCROLL, multiplier);
}

void InitialiserDpiMetrics() { UpdateDpiMetrics(vcl::Screen().PixelsPerInch(), 96, true); }

void ResetDpiMetrics()
{
    SetGlyphUnitDpi(96);
    gDpiFactor = 1.0f;
    gDpiRatio = 1.0f;
    gAppliedFrom = gAppliedTo = 96;
    for (int i = 0; i < int(gPx.size()); ++i)
        gPx[i] = i + 1;
    for (Metric &m : gMetrics)
        m.value = m.at96;
    gScrollBarWidth = vcl::GetSystemMetricsForDpi(vcl::SM_CXVSCROLL, 96);
    gScrollBarHeight = vcl::GetSystemMetricsForDpi(vcl::SM_CYHSCROLL, 96);
}
