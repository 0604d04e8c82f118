#include "platform/rtl/StrUtils.h"

namespace rtl {

namespace {
bool IsBlank(QChar c) { return c.unicode() <= 32; }
} // namespace

QString TrimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.left(n);
}

QString Trim(const QString &s) { return TrimLeft(TrimRight(s)); }

} // namespace rtl
