/*
 * Expands a format text in one pass from left to right, copying plain characters and handling one
 * directive at a time. The main Format function parses index, alignment, width and precision, then
 * Convert checks the argument's kind and produces the text, which is padded last. A single
 * argument position, `next`, is shared by "*" and the directives themselves and can be moved by an
 * index. A failed directive is recopied from its remembered start. The other overloads only adapt
 * their arguments and settings to the main one.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Numbers.h"

#include <algorithm>

namespace rtl {

namespace {

// Digits of a width, precision or index; stops growing at the cap so that a long run of
// digits cannot overflow.
int ReadCount(const QString &format, qsizetype &i)
{
    // The cap is 10240, so n * 10 + 9 is at most 102409 and fits an int. Digits past the cap are
    // still consumed: "99999" gives 10240 and leaves `i` after the last 9. Without any digit the
    // result is 0 and `i` does not move, which is how the caller detects that there was no number.
    int n = 0;
    // isDigit also accepts the digits of other scripts, for which subtracting '0' would give a
    // wrong value, hence the ASCII test.
    while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128) {
        n = std::min(n * 10 + (format[i].unicode() - '0'), FormatMaxWidth * 10);
        ++i;
    }
    return n;
}

// The sign is set aside so that the zeros go between it and the digits: "-7" with 3 digits becomes
// "-007". A precision of -1, meaning none was given, adds nothing.
QString PadDigits(QString digits, int minDigits)
{
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    return negative ? u'-' + digits : digits;
}

bool FitsInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Precision: significant digits for e and g (15 by default), decimals for f, n and m.
QString FloatText(char16_t type, int precision, double v, const TFormatSettings &fs)
{
    // An explicit 0 is raised to 1, as at least one significant digit is needed; 17 digits are
    // enough to identify any double.
    const int digits = std::clamp(precision < 0 ? 15 : precision, 1, 17);
    auto decimals = [&](int byDefault) { return precision < 0 ? std::clamp(byDefault, 0, 18) : std::min(precision, 18); };
    switch (type) {
    case 'e':
        return FloatToStrF(v, TFloatFormat::ffExponent, digits, 3, fs);
    case 'g':
        return FloatToStrF(v, TFloatFormat::ffGeneral, digits, 0, fs);
    case 'f':
        return FloatToStrF(v, TFloatFormat::ffFixed, 15, decimals(2), fs);
    case 'n':
        return FloatToStrF(v, TFloatFormat::ffNumber, 15, decimals(2), fs);
    // Only 'm' gets here, since Convert passes on no other letters. With no currency text, the
    // space before it is left out too.
    default: {
        // The French currency forms: "1 234,50 €" and "-1 234,50 €".
        QString text = FloatToStrF(v, TFloatFormat::ffNumber, 15, decimals(fs.CurrencyDecimals), fs);
        if (!fs.CurrencyString.isEmpty())
            text += u' ' + fs.CurrencyString;
        return text;
    }
    }
}

// The text of one directive, or false when its type is unknown or the argument is of
// another kind.
bool Convert(QChar type, int precision, const TFormatArg &arg, const TFormatSettings &fs, QString &out)
{
    const bool isInt = arg.ArgKind() == TFormatArg::akInteger;
    const bool isFloat = arg.ArgKind() == TFormatArg::akFloat;
    const std::int64_t n = arg.Integer();
    switch (type.toLower().unicode()) {
    case 'd':
        if (!isInt)
            return false;
        out = PadDigits(QString::number(n), precision);
        return true;
    // -1 gives 4294967295. A negative value outside the 32-bit range is shown as 64-bit unsigned
    // instead: -3000000000 gives 18446744070709551616.
    case 'u':
        if (!isInt)
            return false;
        // Delphi shows a negative Integer as its 32-bit unsigned value.
        out = PadDigits(FitsInt32(n) ? QString::number(std::uint32_t(n)) : QString::number(std::uint64_t(n)), precision);
        return true;
    case 'x':
        if (!isInt)
            return false;
        // The cast selects the int overload for values within 32 bits. A missing precision arrives
        // as -1 and becomes a minimum of 0 digits.
        out = FitsInt32(n) ? IntToHex(int(n), std::max(precision, 0)) : IntToHex(n, std::max(precision, 0));
        return true;
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm':
        if (!isFloat)
            return false;
        out = FloatText(type.toLower().unicode(), precision, arg.Float(), fs);
        return true;
    case 's':
        if (arg.ArgKind() != TFormatArg::akString)
            return false;
        // For a text the precision is a maximum length: "%.3s" turns "abcdef" into "abc", and
        // "%.0s" gives nothing.
        out = precision >= 0 ? arg.Text().left(precision) : arg.Text();
        return true;
    default:
        return false;
    }
}

} // namespace

QString Format(const QString &format, std::span<const TFormatArg> args, const TFormatSettings &fs)
{
    QString result;
    result.reserve(format.size());
    // May run past the end of `args`, through an index or repeated failures, so each read is
    // preceded by a bounds check.
    std::size_t next = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c != u'%') {
            result += c;
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < format.size() && format[i] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        // Any failure below copies the directive as written.
        bool ok = true;
        // Reads a width or precision from the arguments or from digits. After a bad "*" argument
        // only `ok` is cleared and parsing goes on, so that the directive's end is found and it is
        // copied whole. A negative "*" width becomes 0 and does not switch to left alignment.
        auto takeCount = [&](int &value) {
            if (i < format.size() && format[i] == u'*') {
                ++i;
                if (next >= args.size() || args[next].ArgKind() != TFormatArg::akInteger) {
                    ok = false;
                    ++next;
                    return;
                }
                value = int(std::clamp<std::int64_t>(args[next++].Integer(), 0, FormatMaxWidth));
            } else {
                value = std::min(ReadCount(format, i), FormatMaxWidth);
            }
        };
        // An index is digits followed by ':'; otherwise the digits were the width.
        const qsizetype digitsStart = i;
        int count = ReadCount(format, i);
        if (i > digitsStart && i < format.size() && format[i] == u':') {
            // The index also sets where later directives continue: after "%1:s", a plain "%s"
            // takes argument 2.
            next = std::size_t(count);
            ++i;
        } else {
            // In "%8d" no ':' follows the 8, so the scan goes back and takeCount reads the 8 again
            // as the width.
            i = digitsStart;
        }
        bool left = false;
        if (i < format.size() && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        takeCount(width);
        // -1 stands for no precision, which differs from 0: "%f" shows 2 decimals, "%.f" and
        // "%.0f" none.
        int precision = -1;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            precision = 0;
            takeCount(precision);
        }
        if (i >= format.size()) {
            result += format.mid(start);
            break;
        }
        const QChar type = format[i++];
        QString text;
        if (ok && next < args.size())
            ok = Convert(type, precision, args[next], fs, text);
        else
            ok = false;
        // Advances after a failure too, so one bad directive does not shift the rest: "%d %s" with
        // the texts "a" and "b" gives "%d b".
        ++next;
        if (!ok) {
            result += format.mid(start, i - start);
            continue;
        }
        // The width is a minimum; a longer text is never cut.
        if (text.size() < width) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        result += text;
    }
    return result;
}

QString Format(const QString &format, std::span<const TFormatArg> args)
{
    return Format(format, args, FormatSettings());
}

QString Format(const QString &format, std::initializer_list<TFormatArg> args)
{
    // The span only borrows the caller's list, which lives until the call's full expression ends;
    // the returned text holds its own characters.
    return Format(format, std::span<const TFormatArg>(args.begin(), args.size()), FormatSettings());
}

QString Format(const QString &format, std::initializer_list<TFormatArg> args, const TFormatSettings &settings)
{
    return Format(format, std::span<const TFormatArg>(args.begin(), args.size()), settings);
}

} // namespace rtl
