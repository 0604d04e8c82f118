#include "controls/Didar.Utils.h"

#include <cmath>

namespace {

int gCurrentDpi = 96;
float gDpiFactor = 1.0f;
float gDpiRatio = 1.0f;

} // namespace

int CurrentDpi() { return gCurrentDpi; }
double DpiFactor() { return gDpiFactor; }
float DpiRatio() { return gDpiRatio; }

void UpdateDpiMetrics(int multiplier, int divisor, bool isDpiChange)
{
    if (divisor == 0 || multiplier == 1 || !isDpiChange || multiplier <= 0)
        return;
    const int old = gCurrentDpi;
    gCurrentDpi = multiplier;
    gDpiFactor = float(multiplier) / 96.0f;
    gDpiRatio = float(multiplier) / float(old);
}

int ScaleToDpi(int value) { return int(std::nearbyintf(float(value) * gDpiFactor)); }

int UnscaleFromDpi(int value) { return int(std::nearbyintf(float(value) / gDpiFactor)); }

void ResetDpiMetrics()
{
    gCurrentDpi = 96;
    gDpiFactor = 1.0f;
    gDpiRatio = 1.0f;
}
