#pragma once
// The DPI state (CurrentDpi, DpiFactor, DpiRatio, ScaleToDpi, UpdateDpiMetrics) and the
// metric table are the rich-content library's: one state for both libraries; so is
// FindTextNoCase, the search of the highlighter.
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.h"
