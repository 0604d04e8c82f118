/*
 * Holds one process-wide DPI state and a table of pixel metrics, which callers read through const
 * references and so see each update without a call. UpdateDpiMetrics moves this state to a new DPI
 * and remembers the change it applied, so that a repeated report does not scale the table twice.
 * ResetDpiMetrics restores the stored start values. The other functions are separate helpers for
 * input state, windows, fonts and small values, and keep nothing between calls.
 */
#include "richcontrols/Didar.Utils.h"

#include "controls/GDIPUtils.h"
#include "platform/rtl/Messages.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Glyphs_p.h"

#include <array>
#include <cmath>

namespace {

// `value` is overwritten by each rescale, and rounding makes that irreversible, so `at96` keeps
// the start value for a reset.
struct Metric {
    int value;
    int at96;
    bool rescaled;
};

// The order has to match the rows of gMetrics, as the enumerators index it. kMetricCount stays
// last because it sizes the array.
enum MetricIndex {
    kHeaderCellInset, kFocusInset, kEditPaddingX, kEditPaddingY, kEditRadius, kButtonPadding, kButtonRadius,
    kGlyphSpacing, kGlyphSize, kCheckSize, kTreeFolderWidth, kTreeCheckWidth, kGridHeaderHeight, kGridRowHeight,
    kContentMarginX, kContentMarginY, kGlyphPadding, kWinBtnWidth, kDropBtnWidth, kEditGlyphWidth, kComboArrowSize,
    kExpanderGlyphSize, kCheckGlyphBox, kMetricCount
};

// A row left out would not fail to compile: later metrics would shift by one and the last would be
// zero.
std::array<Metric, kMetricCount> gMetrics = {{
    {2, 2, true},   {3, 3, false},  {2, 2, true},   {2, 2, true},   {4, 4, true},   {6, 6, true},  {8, 8, true},
    {4, 4, true},   {20, 20, true}, {20, 20, true}, {24, 24, true}, {20, 20, true}, {28, 28, false}, {28, 28, false},
    {2, 2, true},   {0, 0, true},   {1, 1, true},   {18, 18, true}, {22, 22, true}, {18, 18, true}, {13, 13, true},
    {12, 12, true}, {18, 18, true},
}};

// The start values equal ScaleToDpi(1) to ScaleToDpi(8) at factor 1, so Px1 to Px8 can be read
// before any update.
std::array<int, 8> gPx = {1, 2, 3, 4, 5, 6, 7, 8};
float gDpiFactor = 1.0f;
float gDpiRatio = 1.0f;
// The system's 96-DPI scroll-bar sizes, as constants so that no start-up order can read 0.
int gScrollBarWidth = 17;
int gScrollBarHeight = 17;
// The (old, new) DPI pair of the change last applied to the table; the first report of a
// change rescales, the copies that other controls report are recognised by the pair.
// (Recognising them by an equal ratio would also skip a real second change such as
// 144 -> 216 after 96 -> 144.)
int gAppliedFrom = 96;
int gAppliedTo = 96;

// Ties go to the even neighbour in the default rounding mode: 4.5 gives 4 and 19.5 gives 20.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

} // namespace

// Bound to the array element, not to a copy, so writing gPx is enough to change what callers read.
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
const int &ExpanderGlyphSize = gMetrics[kExpanderGlyphSize].value;
const int &CheckGlyphBox = gMetrics[kCheckGlyphBox].value;

float DpiFactor() { return gDpiFactor; }
float DpiRatio() { return gDpiRatio; }

// At 144 DPI the factor is 1.5, so 3 gives 4.5 and then 4, while 5 gives 7.5 and then 8.
int ScaleToDpi(int value) { return int(std::nearbyintf(float(value) * gDpiFactor)); }

// Not an exact inverse: at factor 1.5 a length of 7 becomes 5, which scales back to 8.
int UnscaleFromDpi(int value) { return int(std::nearbyintf(float(value) / gDpiFactor)); }

void UpdateDpiMetrics(int multiplier, int divisor, bool isDpiChange)
{
    // A DPI is positive; 0 and negative values are as meaningless as a zero divisor.
    if (divisor <= 0 || multiplier == 1 || multiplier <= 0 || !isDpiChange)
        return;
    // Has to be read before SetGlyphUnitDpi changes the current DPI. With equal arguments the
    // divisor does not tell the old DPI: a report of 144 and 144 while at 96 counts as the pair
    // (96, 144) with ratio 1.5.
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
    // Done ahead of the duplicate test, so a repeated report still refreshes the glyph DPI and the
    // factor.
    SetGlyphUnitDpi(multiplier);
    gDpiFactor = float(double(multiplier) / 96.0);
    if (from == gAppliedFrom && multiplier == gAppliedTo)
        return;
    // The pair is stored before the table changes; the next report of the same pair returns above
    // and leaves both the metrics and DpiRatio as they are.
    gAppliedFrom = from;
    gAppliedTo = multiplier;
    gDpiRatio = ratio;
    // Computed from 1 to 8 with the new gDpiFactor, which therefore has to be set first. Unlike
    // the table below, these gather no rounding error over several changes.
    for (int i = 0; i < int(gPx.size()); ++i)
        gPx[i] = ScaleToDpi(i + 1);
    for (Metric &m : gMetrics)
        if (m.rescaled)
            m.value = RoundHalfEven(double(ratio) * m.value);
    gScrollBarWidth = vcl::GetSystemMetricsForDpi(vcl::SM_CXVSCROLL, multiplier);
    gScrollBarHeight = vcl::GetSystemMetricsForDpi(vcl::SM_CYHSCROLL, multiplier);
}

// On a 144-DPI screen this records the pair (96, 144), so a control that later reports the same
// change does not rescale again.
void InitialiserDpiMetrics() { UpdateDpiMetrics(vcl::Screen().PixelsPerInch(), 96, true); }

void ResetDpiMetrics()
{
    SetGlyphUnitDpi(96);
    gDpiFactor = 1.0f;
    gDpiRatio = 1.0f;
    // Forgetting the last pair lets the same change be applied again after a reset.
    gAppliedFrom = gAppliedTo = 96;
    for (int i = 0; i < int(gPx.size()); ++i)
        gPx[i] = i + 1;
    // Every row is restored, whether rescaled or not, since `at96` is set for each.
    for (Metric &m : gMetrics)
        m.value = m.at96;
    gScrollBarWidth = vcl::GetSystemMetricsForDpi(vcl::SM_CXVSCROLL, 96);
    gScrollBarHeight = vcl::GetSystemMetricsForDpi(vcl::SM_CYHSCROLL, 96);
}

// --- keys, mouse, windows

vcl::TShiftState KeyboardShiftState()
{
    // Zeroed first, so keys read as up if the call fills nothing in.
    vcl::BYTE state[256] = {};
    vcl::GetKeyboardState(state);
    // Only the high bit means held down; the low bit is the toggle state and must not count.
    const auto down = [&](int vk) { return (state[vk] & 0x80) != 0; };
    vcl::TShiftState shift;
    if (down(vcl::VK_SHIFT))
        shift |= vcl::ssShift;
    if (down(vcl::VK_CONTROL))
        shift |= vcl::ssCtrl;
    if (down(vcl::VK_LBUTTON))
        shift |= vcl::ssLeft;
    if (down(vcl::VK_RBUTTON))
        shift |= vcl::ssRight;
    if (down(vcl::VK_MBUTTON))
        shift |= vcl::ssMiddle;
    return shift;
}

std::uint16_t ShiftStateToMouseKeys(vcl::TShiftState shift)
{
    std::uint16_t keys = 0;
    if (shift & vcl::ssShift)
        keys |= vcl::MK_SHIFT;
    if (shift & vcl::ssCtrl)
        keys |= vcl::MK_CONTROL;
    if (shift & vcl::ssLeft)
        keys |= vcl::MK_LBUTTON;
    if (shift & vcl::ssRight)
        keys |= vcl::MK_RBUTTON;
    if (shift & vcl::ssMiddle)
        keys |= vcl::MK_MBUTTON;
    return keys;
}

void SendMouseMove(vcl::HWND wnd)
{
    vcl::TWinControl *control = vcl::FindControl(wnd);
    if (!control)
        return;
    const vcl::TPoint p = control->ScreenToClient(vcl::GetCursorPos());
    // The mask keeps a negative x out of the upper half: x -1 and y 5 pack to 0x0005FFFF. Without
    // it the sign bits would overwrite y.
    const auto packed = vcl::LPARAM((std::uint32_t(p.Y) << 16) | (std::uint32_t(p.X) & 0xFFFF));
    rtl::SendMessage(wnd, vcl::WM_MOUSEMOVE, ShiftStateToMouseKeys(KeyboardShiftState()), packed);
}

vcl::TRect MainFormWorkArea()
{
    vcl::TScreen &screen = vcl::Screen();
    if (vcl::TCustomForm *form = vcl::MainForm())
        if (const vcl::TMonitor *nearest = screen.MonitorFromRect(form->BoundsRect())) {
            const int index = nearest->MonitorNum();
            // The monitor's number serves as an index here, so it is checked against the count;
            // one out of range falls through to the screen's work area.
            if (index >= 0 && index < screen.MonitorCount())
                return screen.Monitors(index)->WorkareaRect();
        }
    return screen.WorkAreaRect();
}

void SetClientSize(vcl::TWinControl *control, int w, int h)
{
    if (!control)
        return;
    // Starts as the client area at the origin and is grown outwards by the frame. With borders of
    // 8 and a caption part of 31, 200 x 100 becomes (-8, -31, 208, 108), so only its width and
    // height, 216 x 139, are used. The false argument says there is no menu bar.
    vcl::TRect r = vcl::Rect(0, 0, w, h);
    const vcl::HWND wnd = control->Handle();
    vcl::AdjustWindowRectEx(r, vcl::GetWindowLong(wnd, vcl::GWL_STYLE), false, vcl::GetWindowLong(wnd, vcl::GWL_EXSTYLE));
    control->SetBounds(control->Left(), control->Top(), r.Width(), r.Height());
}

bool IsInScrollBox(const vcl::TControl *control)
{
    // The walk begins at the control itself, so a scroll box counts as being in one; null gives
    // false.
    for (const vcl::TControl *c = control; c; c = c->Parent())
        if (dynamic_cast<const vcl::TScrollBox *>(c))
            return true;
    return false;
}

bool HasScrollBar(vcl::HWND wnd, bool vertical)
{
    // A window that belongs to no known control answers false whatever its style.
    if (!vcl::FindControl(wnd))
        return false;
    return (vcl::GetWindowLong(wnd, vcl::GWL_STYLE) & (vertical ? vcl::WS_VSCROLL : vcl::WS_HSCROLL)) != 0;
}

int FontPixelHeight(const vcl::TFont &font)
{
    vcl::TInfoDC dc;
    // The font has to be selected before measuring, as the metrics describe the context's current
    // font. A failed measurement gives 0.
    vcl::SelectFont(&dc, font);
    vcl::TTextMetric tm;
    return vcl::GetTextMetricsW(&dc, &tm) ? tm.tmHeight : 0;
}

std::unique_ptr<vcl::TFont> NewFont(const QString &name, int size, vcl::TFontStyles style)
{
    return std::make_unique<vcl::TFont>(name, size, style);
}

// --- small values

int WrapIndex(int value, int delta, int low, int high)
{
    // Wraps once only, so from a value in range delta may not exceed the number of positions. In 0
    // to 4, 4 plus 1 gives 0 and 0 minus 1 gives 4.
    const int v = value + delta;
    if (v < low)
        return high + v - low + 1;
    if (v > high)
        return low + v - high - 1;
    return v;
}

int FontStylesToBits(vcl::TFontStyles styles) { return int(styles.toInt()) & 15; }

// Masked like the opposite direction, so stray bits in a stored number do not become styles.
vcl::TFontStyles BitsToFontStyles(int bits) { return vcl::TFontStyles::fromInt(bits & 15); }

vcl::TColor TColorHelper::OrDefault(vcl::TColor color, vcl::TColor defaultColor)
{
    return ColorOrDefault(color, defaultColor);
}

vcl::TColor TColorHelper::Percent(vcl::TColor color, int percent) { return ScaleColorPercent(color, percent); }

vcl::TRect TRectHelper::UnionWith(const vcl::TRect &r, const vcl::TRect &other)
{
    // Lets a running union start from an empty rectangle without its position counting: (0, 0, 0,
    // 0) with (10, 10, 20, 20) gives the second unchanged.
    return r.IsEmpty() ? other : r.United(other);
}
