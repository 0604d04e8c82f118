#include "controls/Didar.Utils.h"

#include <QString>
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

namespace {

char16_t FoldAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

} // namespace

const QChar *FindTextNoCase(const QChar *str, const QString &text)
{
    if (!str || str->isNull() || text.isEmpty())
        return nullptr;
    for (const QChar *p = str; !p->isNull(); ++p) {
        qsizetype i = 0;
        while (i < text.size() && !p[i].isNull() && FoldAsciiLetter(p[i].unicode()) == FoldAsciiLetter(text[i].unicode()))
            ++i;
        if (i == text.size())
            return p;
    }
    return nullptr;
}
