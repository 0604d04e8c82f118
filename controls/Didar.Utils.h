#pragma once
// The DPI state (CurrentDpi, DpiFactor, DpiRatio, ScaleToDpi, UpdateDpiMetrics) and the
// metric table are the rich-content library's: one state for both libraries.
#include "richcontrols/Didar.Utils.h"

class QChar;
class QString;
// The first occurrence of `text` in the null-terminated `str`, the letters A to Z matched
// without regard to case and every other character exactly; null for an empty text, a
// null or empty string, or no occurrence.
const QChar *FindTextNoCase(const QChar *str, const QString &text);
