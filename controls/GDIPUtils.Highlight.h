#pragma once
// Text drawn with every occurrence of a search text on a yellow background: a
// word-wrapping multi-line form and a one-line form. Occurrences are found as
// FindTextNoCase finds them (A-Z without regard to case). Texts of any length are laid
// out: extents are measured without a limit and the shortened text is a plain string.
#include "platform/vcl/DC.h"

#include <QString>

// The flags that DrawTextHighlight understands (the values of DrawText's).
enum : unsigned {
    DTH_CENTER = 0x1, DTH_RIGHT = 0x2, DTH_VCENTER = 0x4, DTH_BOTTOM = 0x8, DTH_SINGLELINE = 0x20,
    DTH_CALCRECT = 0x400, DTH_END_ELLIPSIS = 0x8000,
};

// Lays the text out in r, breaking lines between words, and draws it (or with
// DTH_CALCRECT sets r to (0, 0, widest line, height) and draws nothing); returns the
// laid-out height (lines x line height). A word wider than r stays on its line; in
// single-line mode the text stops before the first word that would wrap.
int DrawTextHighlight(vcl::HDC dc, const QString &text, const QString &searchText, vcl::TRect &r, unsigned flags);
// One line at (x, y) clipped to r, shortened with "…" when asked and wider than r;
// returns how many occurrences were highlighted.
int TextOutHighlight(vcl::HDC dc, int x, int y, const vcl::TRect &r, const QString &text, const QString &searchText,
                     bool endEllipsis);
