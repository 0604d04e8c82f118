#pragma once
// The icon-font glyph service of the control library.
//
// Main thread only.

// The library's current screen DPI, 96 at start; the glyph font's height follows it.
// Only UpdateDpiMetrics (Didar.Utils) changes it.
int CurrentDpi();
