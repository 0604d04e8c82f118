#pragma once
// The control library's one DPI state and its table of ready-scaled metrics, read by every
// owner-drawn control (the styled controls included) instead of literal pixel counts.
// Lengths are stated at 96 DPI; `UpdateDpiMetrics` moves the state to a new DPI.
//
// Main thread only; nothing here is synchronised.
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Font.h"
#include "richcontrols/Didar.Glyphs.h"

#include <cstdint>
#include <memory>

// CurrentDpi / 96, single precision.
float DpiFactor();
// The ratio (new DPI / old DPI) of the last DPI change that was applied, 1.0 at start.
// Controls multiply their own stored sizes by it when they handle a DPI change.
float DpiRatio();

// One to eight pixels at the current DPI (ScaleToDpi of 1 .. 8).
extern const int &Px1;
extern const int &Px2;
extern const int &Px3;
extern const int &Px4;
extern const int &Px5;
extern const int &Px6;
extern const int &Px7;
extern const int &Px8;

// The system's vertical scroll-bar width and horizontal scroll-bar height at the current DPI.
extern const int &ScrollBarWidth;
extern const int &ScrollBarHeight;

// The metric table. Values start at 96 DPI; those marked "rescaled" are multiplied by the
// ratio of each applied DPI change, from their current value (so changes compound).
extern const int &HeaderCellInset; // rescaled: inset left and right of a grid header cell
extern const int &FocusInset;      // not rescaled: callers scale it themselves
extern const int &EditPaddingX;    // rescaled: edit atoms and the atom editor
extern const int &EditPaddingY;    // rescaled
extern const int &EditRadius;      // rescaled: corner radius of an edit atom
extern const int &ButtonPadding;   // rescaled: button atom (twice that horizontally)
extern const int &ButtonRadius;    // rescaled
extern const int &GlyphSpacing;    // rescaled: gap between a glyph and its text
extern const int &GlyphSize;       // rescaled: image glyph square, image atom without size
extern const int &CheckSize;       // rescaled: check atom square
extern const int &TreeFolderWidth; // rescaled: tree expand column
extern const int &TreeCheckWidth;  // rescaled: tree check-box column
extern const int &GridHeaderHeight; // not rescaled
extern const int &GridRowHeight;   // not rescaled
extern const int &ContentMarginX;  // rescaled: inner margins of rich content
extern const int &ContentMarginY;  // rescaled
extern const int &GlyphPadding;    // rescaled: around a glyph atom
extern const int &WinBtnWidth;     // rescaled: window button of an edit atom
extern const int &DropBtnWidth;    // rescaled: drop-down button of an edit atom
extern const int &EditGlyphWidth;  // rescaled: room left of an edit atom's text for its glyph
extern const int &ComboArrowSize;  // rescaled: combo-box arrow picture
extern const int &ExpanderGlyphSize; // rescaled: tree folder sign (chevron)
extern const int &CheckGlyphBox;   // rescaled: colour swatch of an edit atom

// A 96-DPI length at the current DPI: single-precision product, nearest integer, ties to
// even. UnscaleFromDpi divides instead.
int ScaleToDpi(int value);
int UnscaleFromDpi(int value);

// A control's DPI-change scaling (new DPI `multiplier`, old DPI `divisor`). Nothing when
// the divisor is 0, the multiplier 1 or `isDpiChange` false. Otherwise the current DPI
// becomes `multiplier`; the ratio is multiplier / divisor (or multiplier / current DPI when
// both are equal). Each control on the moved window reports the same change: only the
// first report of a given (old, new) pair rescales Px1..Px8, the metric table and the
// scroll-bar sizes; the others only refresh CurrentDpi and DpiFactor.
void UpdateDpiMetrics(int multiplier, int divisor, bool isDpiChange);

// Brings the state to the screen's DPI once the application exists (start-up).
void InitialiserDpiMetrics();

// Back to the 96-DPI start state, table included (tests).
void ResetDpiMetrics();

// --- keys, mouse, windows

// ssShift, ssCtrl, ssLeft, ssRight and ssMiddle from the keyboard state (a key is down
// when the high bit of its state byte is set); Alt is never reported.
vcl::TShiftState KeyboardShiftState();
// The MK_ flags of a shift state (MK_SHIFT, MK_CONTROL, MK_LBUTTON, MK_RBUTTON, MK_MBUTTON).
std::uint16_t ShiftStateToMouseKeys(vcl::TShiftState shift);
// Makes the window re-evaluate the mouse without a real move: WM_MOUSEMOVE with the mouse
// keys of KeyboardShiftState and the cursor's client position packed as (y << 16) | x.
void SendMouseMove(vcl::HWND wnd);
// The work area of the monitor nearest to the main form, else the screen's work area.
vcl::TRect MainFormWorkArea();
// Sizes the control so that its client area is w x h under its window styles.
void SetClientSize(vcl::TWinControl *control, int w, int h);
// The control or one of its parents is a scroll box.
bool IsInScrollBox(const vcl::TControl *control);
// The window's style has WS_VSCROLL (vertical) or WS_HSCROLL; false for no window.
bool HasScrollBar(vcl::HWND wnd, bool vertical);
// The font's cell height (tmHeight) as the screen measures it.
int FontPixelHeight(const vcl::TFont &font);
std::unique_ptr<vcl::TFont> NewFont(const QString &name, int size, vcl::TFontStyles style);

// --- small values

// The colour that TryStringToColor reads (a colour name, "#RGB", "#RRGGBB" read as web
// colours, or a number), else the default.
using vcl::StringToColorDef;
// Value + delta wrapped into low .. high.
int WrapIndex(int value, int delta, int low, int high);
// An alignment, or `defaultAlign` when it is its enumeration's first value (not set).
template <class E> E HorzAlignOr(E align, E defaultAlign) { return int(align) == 0 ? defaultAlign : align; }
template <class E> E VertAlignOr(E align, E defaultAlign) { return int(align) == 0 ? defaultAlign : align; }
// Bold 1, italic 2, underline 4, strike-out 8; other bits are dropped.
int FontStylesToBits(vcl::TFontStyles styles);
vcl::TFontStyles BitsToFontStyles(int bits);

struct TColorHelper {
    // The colour, or `defaultColor` when it is clDefault.
    static vcl::TColor OrDefault(vcl::TColor color, vcl::TColor defaultColor);
    // Red, green and blue scaled to `percent`.
    static vcl::TColor Percent(vcl::TColor color, int percent);
};

struct TRectHelper {
    // An empty rectangle becomes `other`; any other the union with it.
    static vcl::TRect UnionWith(const vcl::TRect &r, const vcl::TRect &other);
    static vcl::TRect Inflated(const vcl::TRect &r, int dx, int dy) { return r.Inflated(dx, dy); }
};
