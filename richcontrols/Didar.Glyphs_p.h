#pragma once
// Written by UpdateDpiMetrics only; drops the cached glyph font when the DPI changes.
void SetGlyphUnitDpi(int dpi);
