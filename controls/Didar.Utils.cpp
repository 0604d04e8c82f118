/*
 * Looks for a text in a null-terminated string, trying it at each position in turn.
 */
#include "controls/Didar.Utils.h"

#include <QString>

namespace {

// Folds a to z only: 'b' (98) becomes 'B' (66), while an accented letter matches just itself.
char16_t FoldAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

} // namespace

const QChar *FindTextNoCase(const QChar *str, const QString &text)
{
    if (!str || str->isNull() || text.isEmpty())
        return nullptr;
    for (const QChar *p = str; !p->isNull(); ++p) {
        qsizetype i = 0;
        // The null test stops the comparison at the end of str.
        while (i < text.size() && !p[i].isNull() && FoldAsciiLetter(p[i].unicode()) == FoldAsciiLetter(text[i].unicode()))
            ++i;
        if (i == text.size())
            return p;
    }
    return nullptr;
}
