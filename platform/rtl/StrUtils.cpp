/*
 * Small text helpers: trimming, comparison without regard to ASCII case, and hexadecimal decoding.
 * The trimming functions share IsBlank, so they agree on what a blank is, and HexPairsToBytes
 * relies on the -1 of HexDigitValue to know where to stop.
 */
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

bool SameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // "A" (65) becomes "a" (97), whereas "É" and "é" stay different.
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i].unicode()) != fold(b[i].unicode()))
            return false;
    return true;
}

QStringView TrimView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // The lower bound is b, so a text of blanks alone ends as an empty view rather than a negative
    // length.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QByteArray HexPairsToBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]), low = HexDigitValue(text[i + 1]);
        // "4FG1" therefore gives the single byte 0x4F, with no error raised.
        if (high < 0 || low < 0)
            break;
        bytes.append(char(high << 4 | low));
    }
    return bytes;
}

} // namespace rtl
