#include "richcontrols/Didar.Glyphs.h"

#include "richcontrols/Didar.Glyphs_p.h"

namespace {

int gCurrentDpi = 96;

} // namespace

int CurrentDpi() { return gCurrentDpi; }

void SetGlyphUnitDpi(int dpi) { gCurrentDpi = dpi; }
