#pragma once
// The control library's one DPI state and its table of ready-scaled metrics, read by every
// owner-drawn control (the styled controls included) instead of literal pixel counts.
// Lengths are stated at 96 DPI; `UpdateDpiMetrics` moves the state to a new DPI.
//
// Main thread only; nothing here is synchronised.
#include "richcontrols/Didar.Glyphs.h"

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
