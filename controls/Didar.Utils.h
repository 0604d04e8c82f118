#pragma once
// The control library's one DPI state: the current DPI, its factor to 96 and the ratio of
// the last scale change, with the routines that read and change them. Every owner-drawn
// control reads these rather than keeping its own copy; the rich-content helpers of this
// unit build their metric tables on the same state.
//
// Main thread only.

// The library's current screen DPI (96 at start).
int CurrentDpi();
// CurrentDpi / 96.
double DpiFactor();
// New DPI / old DPI of the last applied change (1.0 at start), single precision.
float DpiRatio();

// Nothing when divisor is 0, multiplier is 1 or the change is not a DPI change; otherwise
// `multiplier` becomes the current DPI and the ratio is multiplier / divisor.
void UpdateDpiMetrics(int multiplier, int divisor, bool isDpiChange);
// A 96-DPI pixel length at the current DPI, nearest integer (ties to even).
int ScaleToDpi(int value);
int UnscaleFromDpi(int value);

// Back to 96 DPI and ratio 1 (tests).
void ResetDpiMetrics();

class QChar;
class QString;
// The first occurrence of `text` in the null-terminated `str`, the letters A to Z matched
// without regard to case and every other character exactly; null for an empty text, a
// null or empty string, or no occurrence.
const QChar *FindTextNoCase(const QChar *str, const QString &text);
