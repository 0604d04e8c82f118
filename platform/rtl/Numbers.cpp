/*
 * Turns numbers into text and text into numbers, with some rounding helpers. On the way out, a
 * double or Currency first becomes a Decimal, a digit string with an exponent; rounding then works
 * on those decimal digits, and FixedText, ScientificText or a format pattern lays them out. On the
 * way in, ParseIntegerText and LexNumber check the syntax, and the Try functions build the value
 * and test its range. The raising and defaulting functions wrap the Try functions. Overloads
 * without settings pass on FormatSettings().
 */
#include "platform/rtl/Numbers.h"

#include "platform/rtl/Convert_p.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rtl {

// ---------------------------------------------------------------------------------------
// Rounding

namespace {

// 2^63 is exact as a double, while INT64_MAX is not and would round up to it, so the upper bound
// has to be this value, excluded.
constexpr double kTwo63 = 9223372036854775808.0;

// Expects a value that already has no fraction; Round and Trunc differ only in how they remove it.
std::int64_t ToInt64Checked(double whole)
{
    // Written as a negated "in range" test so that NaN, which fails both comparisons, raises too.
    // Casting an out-of-range double to an integer is undefined, so the test must come before the
    // cast.
    if (!(whole >= -kTwo63 && whole < kTwo63))
        throw EInvalidOp(texts::InvalidOp);
    return static_cast<std::int64_t>(whole);
}

} // namespace

// nearbyint follows the current floating-point rounding mode; the default mode gives ties to even,
// so 2.5 becomes 2 and 3.5 becomes 4.
std::int64_t Round(double value) { return ToInt64Checked(std::nearbyint(value)); }

// Divides the scaled integer directly, so large amounts lose no digits by passing through a
// double.
std::int64_t Round(Currency value)
{
    bool overflow = false;
    return detail::DivRoundHalfEven(value.Raw, Currency::Scale, overflow);
}

std::int64_t Trunc(double value) { return ToInt64Checked(std::trunc(value)); }

// Frac(-1.25) is -1.25 - (-1) = -0.25. An infinity gives NaN, since it is subtracted from itself.
double Frac(double value) { return value - std::trunc(value); }

double Int(double value) { return std::trunc(value); }

// ---------------------------------------------------------------------------------------
// Integer texts

QString IntToStr(std::int64_t value) { return QString::number(value); }

QString IntToHex(std::uint64_t value, int digits)
{
    // A negative field width would make arg pad on the right, turning 1 into 10, hence the floor
    // of 0. The width is a minimum, so longer values are not cut.
    return QStringLiteral("%1").arg(value, qMax(digits, 0), 16, QLatin1Char('0')).toUpper();
}

QString IntToHex(std::int64_t value, int digits) { return IntToHex(static_cast<std::uint64_t>(value), digits); }
// Goes through 32 bits first: widening a negative int straight to 64 bits would extend the sign
// and give sixteen digits instead of eight.
QString IntToHex(int value, int digits) { return IntToHex(std::uint64_t(static_cast<std::uint32_t>(value)), digits); }

namespace {

// Reads the magnitude and sign of an integer text; `bits` bounds hexadecimal texts.
bool ParseIntegerText(const QString &text, int bits, bool &negative, bool &hex, std::uint64_t &magnitude)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    negative = false;
    // The sign comes before the hexadecimal prefix: "-$10" is read as -16, while "$-10" fails at
    // the minus.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Fails for an empty text, blanks alone, and a sign or prefix with no digit after it.
    if (i >= n)
        return false;
    // Shifting a 64-bit value by 64 is undefined, so the full width is a case of its own.
    const std::uint64_t hexLimit = bits == 64 ? UINT64_MAX : (std::uint64_t(1) << bits) - 1;
    magnitude = 0;
    for (; i < n; ++i) {
        // isDigit also accepts decimal digits of other scripts, whose codes do not start at '0';
        // the bound of 128 keeps the subtraction valid.
        const int d =
            hex ? HexDigitValue(text[i]) : (text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - u'0' : -1);
        if (d < 0)
            return false;
        const unsigned base = hex ? 16 : 10;
        // Tests before multiplying, because unsigned overflow would wrap silently. In decimal,
        // 1844674407370955161 may still take a 5, giving UINT64_MAX, but not a 6.
        if (magnitude > (UINT64_MAX - d) / base)
            return false;
        magnitude = magnitude * base + d;
        // Limits the value and not the number of digits, so leading zeros are harmless:
        // "$00000000FF" still fits 32 bits.
        if (hex && magnitude > hexLimit)
            return false;
    }
    return true;
}

// Reads a signed integer of the width of T. The value is written only on success, so a caller's
// variable keeps its content after a failure.
template <typename T> bool ParseSigned(const QString &text, T &value)
{
    constexpr int bits = sizeof(T) * 8;
    using U = std::make_unsigned_t<T>;
    bool negative, hex;
    std::uint64_t m;
    if (!ParseIntegerText(text, bits, negative, hex, m))
        return false;
    if (hex) {
        // Hexadecimal fills the type's bits, then the sign applies.
        const T v = static_cast<T>(static_cast<U>(m));
        // Negates in the unsigned type, where wrapping is defined; negating the smallest T
        // directly would overflow. For 32 bits, "-$FFFFFFFF" negates -1 and gives 1.
        value = negative ? static_cast<T>(U(0) - static_cast<U>(v)) : v;
        return true;
    }
    const std::uint64_t max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // The negative side reaches one further: an int takes "-2147483648" but not "2147483648".
    if (m > max + (negative ? 1 : 0))
        return false;
    // For the smallest value, m is 2^31 in 32 bits; 0 - m wraps to the same bits, which read as
    // signed are the minimum.
    value = negative ? static_cast<T>(U(0) - static_cast<U>(m)) : static_cast<T>(m);
    return true;
}

} // namespace

bool TryStrToInt(const QString &text, int &value) { return ParseSigned(text, value); }
bool TryStrToInt64(const QString &text, std::int64_t &value) { return ParseSigned(text, value); }

bool TryStrToUInt64(const QString &text, std::uint64_t &value)
{
    bool negative, hex;
    std::uint64_t m;
    // A minus sign is accepted on zero alone: "-0" gives 0 and "-1" fails.
    if (!ParseIntegerText(text, 64, negative, hex, m) || (negative && m != 0))
        return false;
    value = m;
    return true;
}

// Like the other raising and defaulting functions below, this hands its Try function to a shared
// helper, so the variants of a type accept the same texts and differ only in what a failure does.
int StrToInt(const QString &text)
{
    return detail::ConvertOrRaise<int>(
        text, texts::InvalidInteger, [](const QString &t, int &v) { return TryStrToInt(t, v); });
}

int StrToIntDef(const QString &text, int defaultValue)
{
    return detail::ConvertOrDefault(text, defaultValue, [](const QString &t, int &v) { return TryStrToInt(t, v); });
}

std::int64_t StrToInt64(const QString &text)
{
    return detail::ConvertOrRaise<std::int64_t>(
        text, texts::InvalidInteger, [](const QString &t, std::int64_t &v) { return TryStrToInt64(t, v); });
}

std::int64_t StrToInt64Def(const QString &text, std::int64_t defaultValue)
{
    return detail::ConvertOrDefault(
        text, defaultValue, [](const QString &t, std::int64_t &v) { return TryStrToInt64(t, v); });
}

std::uint64_t StrToUInt64(const QString &text)
{
    return detail::ConvertOrRaise<std::uint64_t>(
        text, texts::InvalidInteger, [](const QString &t, std::uint64_t &v) { return TryStrToUInt64(t, v); });
}

// ---------------------------------------------------------------------------------------
// Decimal digits of a value, the common ground of every float and amount text

namespace {

// value = 0.d1d2d3... x 10^exponent; no leading or trailing zero digits; empty is zero.
struct Decimal {
    // Cleared by Trim when no digits remain, so zero has no sign.
    bool negative = false;
    // ASCII digits, most significant first.
    std::string digits;
    // Place of the decimal point relative to the start of the digits: 1234.5 is "12345" with 4,
    // and 0.05 is "5" with -1.
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
    // Restores the normal form after digits were set or cut. It strips the end only: leading zeros
    // occur just when the value is zero, and then the whole string goes. Other functions rely on
    // an empty string as the test for zero.
    void Trim()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty()) {
            negative = false;
            exponent = 0;
        }
    }
};

void RoundToDecimals(Decimal &d, int decimals);

// The double's 17 significant digits, then `precision` of them rounded half away from
// zero, as the original rounded its exact digits (1234.5 to four digits is 1235).
Decimal DecimalOf(double value, int precision)
{
    Decimal d;
    char buf[64];
    // A precision of 16 after the point gives 17 significant digits. The value must be finite,
    // which the callers check first; the sign is taken off here and read back with signbit.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
    // d.dddddddddddddddde[+-]xx: read in place, the grid's copy formats a value per cell.
    const char *e = std::find(buf, r.ptr, 'e');
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            d.digits += *p;
    const char *x = e < r.ptr ? e + 1 : r.ptr;
    // from_chars accepts a minus but not a plus, and to_chars writes "e+03" for positive
    // exponents.
    if (x < r.ptr && *x == '+')
        ++x;
    int exponent = 0;
    std::from_chars(x, r.ptr, exponent);
    // to_chars puts one digit before the point and Decimal puts none, so the exponent grows by
    // one: 1.2345e+03 becomes 0.12345 x 10^4.
    d.exponent = exponent + 1;
    d.negative = std::signbit(value);
    d.Trim();
    // Asking for precision - exponent decimals makes RoundToDecimals keep exactly `precision`
    // digits. The count may be negative, which rounds to the left of the point.
    RoundToDecimals(d, precision - d.exponent);
    return d;
}

Decimal DecimalOf(Currency value)
{
    Decimal d;
    // Negates as unsigned because the smallest Raw has no positive counterpart in 64 bits.
    const std::uint64_t magnitude = value.Raw < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value.Raw)
                                                  : static_cast<std::uint64_t>(value.Raw);
    d.digits = std::to_string(magnitude);
    // Raw counts ten-thousandths, so four of its digits lie after the point: 1234.5 is 12345000,
    // eight digits, exponent 4. A Raw of 5 gives -3, which is 0.0005.
    d.exponent = static_cast<int>(d.digits.size()) - 4;
    d.negative = value.Raw < 0;
    d.Trim();
    return d;
}

// Keeps `decimals` places after the point, rounding half away from zero.
void RoundToDecimals(Decimal &d, int decimals)
{
    if (d.IsZero())
        return;
    // How many leading digits survive. With as many or more than there are, the value is already
    // short enough and nothing is padded.
    const int keep = d.exponent + decimals;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // Here the first dropped place is a zero between the point and the digits, so the value is
    // under half a unit: 0.05 to no decimals is 0. A keep of exactly 0 goes on, since 0.5 must
    // still round to 1.
    if (keep < 0) {
        d.digits.clear();
        d.Trim();
        return;
    }
    // The first dropped digit decides alone, and the sign plays no part, which gives half away
    // from zero.
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        // Carries through nines by dropping them, as they would become trailing zeros. If none is
        // left, the value gained a place: 9.99 to one decimal keeps "99", becomes "1" and the
        // exponent goes from 1 to 2, which is 10.
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits = "1";
            d.exponent += 1;
        } else {
            d.digits.back() += 1;
        }
    }
    d.Trim();
}

std::string IntegerDigits(const Decimal &d)
{
    // A value below one yields no digits; the caller decides whether a "0" is shown.
    if (d.exponent <= 0)
        return {};
    std::string s = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), d.exponent));
    // Puts back the zeros that Trim removed: 1500 is stored as "15" with exponent 4.
    s.append(d.exponent - s.size(), '0');
    return s;
}

std::string FractionDigits(const Decimal &d)
{
    if (static_cast<int>(d.digits.size()) <= d.exponent)
        return {};
    if (d.exponent >= 0)
        return d.digits.substr(d.exponent);
    // A negative exponent counts the zeros right after the point: 0.05 has exponent -1 and gives
    // "05".
    return std::string(-d.exponent, '0') + d.digits;
}

// Digit `i` of a whole number, followed by the thousand separator when a group ends there.
void AppendWholeDigit(QString &out, const std::string &digits, std::size_t i, bool thousands, const TFormatSettings &fs)
{
    out += QLatin1Char(digits[i]);
    // Groups are counted from the right: in 1234567 the first digit has six to its right, so a
    // separator follows it. The last digit has none, so no separator ends the number.
    const std::size_t left = digits.size() - 1 - i;
    if (thousands && left > 0 && left % 3 == 0 && !fs.ThousandSeparator.isNull())
        out += fs.ThousandSeparator;
}

void AppendGrouped(QString &out, const std::string &digits, bool thousands, const TFormatSettings &fs)
{
    for (std::size_t i = 0; i < digits.size(); ++i)
        AppendWholeDigit(out, digits, i, thousands, fs);
}

// Fixed form with `minDecimals` to the digits' own decimals.
QString FixedText(const Decimal &d, int minDecimals, bool thousands, const TFormatSettings &fs)
{
    QString out;
    if (d.negative)
        out += u'-';
    std::string whole = IntegerDigits(d);
    if (whole.empty())
        whole = "0";
    std::string frac = FractionDigits(d);
    out.reserve(qsizetype(whole.size() + whole.size() / 3 + frac.size() + std::max(minDecimals, 0) + 2));
    if (thousands)
        AppendGrouped(out, whole, thousands, fs);
    else
        out += QLatin1String(whole.data(), static_cast<qsizetype>(whole.size()));
    // Pads but does not cut, so a caller that wants a fixed number of decimals has to round first.
    if (static_cast<int>(frac.size()) < minDecimals)
        frac.append(minDecimals - frac.size(), '0');
    if (!frac.empty()) {
        out += fs.DecimalSeparator;
        out += QLatin1String(frac.data(), static_cast<qsizetype>(frac.size()));
    }
    return out;
}

QString ExponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString out;
    if (exponent < 0)
        out += u'-';
    else if (alwaysSign)
        out += u'+';
    // The sign is written apart from the number so that it does not use up the padding: -5 with
    // two digits is "-05".
    out += QStringLiteral("%1").arg(std::abs(exponent), minDigits, 10, QLatin1Char('0'));
    return out;
}

// d.ddd with `mantissaDigits` digits at least (trailing zeros added), then "E" and the exponent.
QString ScientificText(const Decimal &d, int mantissaDigits, bool alwaysSign, int expDigits, const TFormatSettings &fs)
{
    QString out;
    if (d.negative)
        out += u'-';
    std::string m = d.IsZero() ? std::string("0") : d.digits;
    if (static_cast<int>(m.size()) < mantissaDigits)
        m.append(mantissaDigits - m.size(), '0');
    out += QLatin1Char(m[0]);
    if (m.size() > 1) {
        out += fs.DecimalSeparator;
        out += QLatin1String(m.data() + 1, static_cast<qsizetype>(m.size() - 1));
    }
    out += u'E';
    // One digit stands before the point, so the exponent is one less than the Decimal's: 1500,
    // with exponent 4, ends in E3. Zero would give -1 that way and is set to 0.
    out += ExponentText(d.IsZero() ? 0 : d.exponent - 1, alwaysSign, expDigits);
    return out;
}

QString SpecialText(double value)
{
    // NaN has to be tested first; it compares false with 0 and would otherwise come out as "INF".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString GeneralText(const Decimal &d, int precision, int expDigits, const TFormatSettings &fs)
{
    if (d.IsZero())
        return QStringLiteral("0");
    // 0.0001 has exponent -3 and stays fixed; 0.00001 has -4 and takes the exponent form. At
    // precision 15, 1E15 has 16 integer digits and takes it too.
    if (d.exponent > precision || d.exponent < -3)
        return ScientificText(d, 1, false, expDigits, fs);
    return FixedText(d, 0, false, fs);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Float texts

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    if (!std::isfinite(value))
        return SpecialText(value);
    precision = std::clamp(precision, 1, 17);
    Decimal d = DecimalOf(value, precision);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return GeneralText(d, precision, std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffExponent:
        return ScientificText(d, precision, true, std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
        // The digits past the precision were already rounded away, so the fixed form would show
        // zeros in their place as if they were exact.
        if (d.exponent > precision)
            return GeneralText(d, precision, 0, fs);
        digits = std::clamp(digits, 0, 18);
        // A second rounding, after the one to `precision`: 0.0446 with precision 2 and two
        // decimals becomes 0.045 and then 0.05.
        RoundToDecimals(d, digits);
        return FixedText(d, digits, format == TFloatFormat::ffNumber, fs);
    }
    return {};
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings &fs)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 is written as 0.3 with the separator of the
    // settings.
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, fs);
}
QString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

// ---------------------------------------------------------------------------------------
// Format strings

namespace {

// What one section of a format string asks for. AnalyseSection fills it before any output, because
// ApplySection must know the placeholder counts before it can place the first digit.
struct FormatSection {
    QString text;
    int intPlaceholders = 0;
    // Digits from the first "0" up to the point: 1 for "#,##0" and 3 for "0##".
    int minIntDigits = 0;
    int decPlaceholders = 0;
    // Position of the last "0" after the point: "0.0#0#" demands three decimals and allows four.
    int minDecimals = 0;
    bool thousands = false;
    bool scientific = false;
    bool hasPoint = false;
};

QList<QString> SplitSections(const QString &format)
{
    // Starts with one empty section, so the result has a first element even for an empty format.
    QList<QString> sections{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';' && sections.size() < 3) {
            // Once there are three sections, a further semicolon is kept as an ordinary character
            // of the third.
            sections.append(QString());
            continue;
        }
        // Quotes are copied with their content, since the later passes need them to tell literals
        // from placeholders.
        sections.back() += c;
    }
    return sections;
}

FormatSection AnalyseSection(const QString &text)
{
    FormatSection s;
    s.text = text;
    int firstZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            // A quote left open runs to the end of the section, here and in ApplySection; both
            // scans must agree or the counts would not match the output.
            i = end < 0 ? text.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (s.hasPoint) {
                ++s.decPlaceholders;
                if (c == u'0')
                    s.minDecimals = s.decPlaceholders;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        } else if (c == u'.') {
            s.hasPoint = true;
        } else if (c == u',') {
            s.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            s.scientific = true;
            // Stops so that the zeros of the exponent are not counted as decimals; ApplySection
            // reads them itself.
            break;
        }
    }
    s.minIntDigits = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
    return s;
}

QString ApplySection(const FormatSection &s, Decimal d, bool withMinus, const TFormatSettings &fs)
{
    int exponentOut = 0;
    if (s.scientific && !d.IsZero()) {
        const int intDigits = std::max(s.intPlaceholders, 1);
        // Moves the point to fit the integer placeholders and puts the difference in the exponent:
        // 1234.5 with "0.00E+00" becomes 1.2345 with exponent 3, then rounds to 1.23.
        exponentOut = d.exponent - intDigits;
        d.exponent = intDigits;
        RoundToDecimals(d, s.decPlaceholders);
        // Rounding can carry into a new integer digit: 9.996 with "0.00E+00" becomes 10.00, shown
        // as 1.00 with the exponent one higher.
        if (d.exponent > intDigits) {
            d.exponent -= 1;
            exponentOut += 1;
        }
    } else {
        RoundToDecimals(d, s.decPlaceholders);
    }
    std::string whole = IntegerDigits(d);
    if (static_cast<int>(whole.size()) < s.minIntDigits)
        whole.insert(0, s.minIntDigits - whole.size(), '0');
    std::string frac = FractionDigits(d);
    if (static_cast<int>(frac.size()) < s.minDecimals)
        frac.append(s.minDecimals - frac.size(), '0');

    QString out;
    if (withMinus && d.negative)
        out += u'-';
    const bool thousands = s.thousands && !s.scientific;
    // Lines digits up with placeholders from the right. Positive means more digits than
    // placeholders, negative means leading placeholders without a digit.
    const int offset = static_cast<int>(whole.size()) - s.intPlaceholders;
    auto emitWholeDigit = [&](int j) { AppendWholeDigit(out, whole, j, thousands, fs); };
    int intSeen = 0, decSeen = 0;
    bool afterPoint = false;
    const QString &t = s.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = t.indexOf(c, i + 1);
            out += t.mid(i + 1, (end < 0 ? t.size() : end) - i - 1);
            i = end < 0 ? t.size() : end;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            // Surplus digits go out at the first placeholder, so no integer digit is lost: 123
            // with "0" writes 1 and 2 here and 3 below.
            if (intSeen == 0)
                for (int j = 0; j < offset; ++j)
                    emitWholeDigit(j);
            const int j = intSeen + offset;
            if (j >= 0)
                emitWholeDigit(j);
            ++intSeen;
        } else if ((c == u'0' || c == u'#') && afterPoint) {
            // A "#" past the last remaining decimal writes nothing; zeros demanded by "0" were
            // already added to frac.
            if (decSeen < static_cast<int>(frac.size()))
                out += QLatin1Char(frac[decSeen]);
            ++decSeen;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            // With a pattern such as ".00" there is no placeholder to carry the integer digits, so
            // they are written at the point: 12.5 shows both 12 and 50.
            if (s.intPlaceholders == 0)
                for (int j = 0; j < static_cast<int>(whole.size()); ++j)
                    emitWholeDigit(j);
            // No separator is left hanging: 5 with "0.##" is just "5".
            if (!frac.empty())
                out += fs.DecimalSeparator;
        } else if (c == u',') {
            // Thousand separators are placed by the digits, not here.
        } else if (s.scientific && (c == u'E' || c == u'e') && i + 1 < t.size() &&
            (t[i + 1] == u'+' || t[i + 1] == u'-')) {
            out += c;
            const bool alwaysSign = t[i + 1] == u'+';
            i += 2;
            int zeros = 0;
            while (i < t.size() && t[i] == u'0') {
                ++zeros;
                ++i;
            }
            // The zeros were consumed by the inner loop; stepping back lets the outer loop's
            // increment land on the next character.
            --i;
            out += ExponentText(exponentOut, alwaysSign, zeros);
        } else {
            out += c;
        }
    }
    return out;
}

QString FormatDecimal(const QString &format, const Decimal &value, const TFormatSettings &fs)
{
    const QList<QString> sections = SplitSections(format);
    // A missing or empty negative section falls back to the positive one, and a minus sign is then
    // added.
    const bool useNegative = value.negative && sections.size() > 1 && !sections[1].isEmpty();
    const QString &chosen = useNegative ? sections[1] : sections[0];
    if (chosen.isEmpty())
        return GeneralText(value, 15, 0, fs);
    const FormatSection s = AnalyseSection(chosen);

    Decimal rounded = value;
    // A scientific pattern can show a tiny value, so only fixed patterns may round it to zero. For
    // -0.001 with "0.00" the result is zero, written without a minus.
    if (!s.scientific)
        RoundToDecimals(rounded, s.decPlaceholders);
    if (rounded.IsZero()) {
        // A value that shows as zero takes the zero section, else the positive one.
        const bool zeroSection = sections.size() > 2 && !sections[2].isEmpty();
        return ApplySection(AnalyseSection(zeroSection ? sections[2] : sections[0]), Decimal{}, false, fs);
    }
    Decimal shown = value;
    // A negative section supplies its own marks: -5 with "0;(0)" gives "(5)".
    if (useNegative)
        shown.negative = false;
    return ApplySection(s, shown, !useNegative, fs);
}

} // namespace

QString FormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    // Has to come before DecimalOf, which can only read the digits of a finite value.
    if (!std::isfinite(value))
        return SpecialText(value);
    const Decimal d = DecimalOf(value, 15);
    // Beyond 18 integer digits the original gave up on the pattern.
    if (d.exponent > 18)
        return GeneralText(d, 15, 0, fs);
    return FormatDecimal(format, d, fs);
}

QString FormatFloat(const QString &format, double value) { return FormatFloat(format, value, FormatSettings()); }

QString FormatCurr(const QString &format, Currency value, const TFormatSettings &fs)
{
    // The digits come exactly from the scaled integer, so an amount is not first cut to 15
    // significant digits as a double is.
    return FormatDecimal(format, DecimalOf(value), fs);
}

QString FormatCurr(const QString &format, Currency value) { return FormatCurr(format, value, FormatSettings()); }

QString CurrToStr(Currency value, const TFormatSettings &fs) { return FixedText(DecimalOf(value), 0, false, fs); }
QString CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings &fs)
{
    if (format == TFloatFormat::ffGeneral || format == TFloatFormat::ffExponent)
        return CurrToStr(value, fs);
    digits = std::clamp(digits, 0, 18);
    Decimal d = DecimalOf(value);
    // An amount has four decimals, so asking for more changes nothing here and FixedText fills up
    // with zeros.
    RoundToDecimals(d, digits);
    return FixedText(d, digits, format == TFloatFormat::ffNumber, fs);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, FormatSettings());
}

// ---------------------------------------------------------------------------------------
// Reading float and amount texts

namespace {

// The parts of a number text as written, before any conversion, so that doubles and amounts share
// one syntax.
struct NumberText {
    bool negative = false;
    std::string whole;    // digits before the separator
    std::string fraction; // digits after it
    long exponent = 0;    // saturated
};

// Splits a text into sign, digits and exponent, appending to `n`, which must therefore be fresh.
// On failure `n` may be partly filled.
bool LexNumber(const QString &text, QChar decimalSeparator, NumberText &n)
{
    const qsizetype len = text.size();
    qsizetype i = 0;
    // Includes the bounds check, so the loops can call it at the end of the text; it accepts ASCII
    // digits only.
    auto isDigit = [&](qsizetype k) { return k < len && text[k] >= u'0' && text[k] <= u'9'; };
    while (i < len && text[i] == u' ')
        ++i;
    if (i < len && (text[i] == u'+' || text[i] == u'-')) {
        n.negative = text[i] == u'-';
        ++i;
    }
    while (isDigit(i))
        n.whole += static_cast<char>(text[i++].unicode());
    if (i < len && text[i] == decimalSeparator) {
        ++i;
        while (isDigit(i))
            n.fraction += static_cast<char>(text[i++].unicode());
    }
    // Digits on one side of the separator are enough: with a comma, ",5" and "5," are read, while
    // "," alone fails.
    if (n.whole.empty() && n.fraction.empty())
        return false;
    if (i < len && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool expNegative = false;
        if (i < len && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (!isDigit(i))
            return false;
        while (isDigit(i)) {
            // The cap keeps a very long exponent from overflowing; it is far beyond what a double
            // or an amount can hold.
            n.exponent = std::min<long>(n.exponent * 10 + (text[i].unicode() - u'0'), 1000000);
            ++i;
        }
        if (expNegative)
            n.exponent = -n.exponent;
    }
    while (i < len && text[i] == u' ')
        ++i;
    // Anything left after the trailing blanks, such as a thousand separator or a unit, makes the
    // text invalid.
    return i == len;
}

} // namespace

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &fs)
{
    NumberText n;
    if (!LexNumber(text, fs.DecimalSeparator, n))
        return false;
    // Rebuilds the text with a point, the separator that from_chars expects whatever the settings
    // say.
    std::string s =
        (n.whole.empty() ? std::string("0") : n.whole) + "." + n.fraction + "e" + std::to_string(n.exponent);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the position of the first significant digit.
        const std::string digits = n.whole + n.fraction;
        const std::size_t first = digits.find_first_not_of('0');
        // The power of ten of the leading digit. "1E400" gives 1 - 0 + 400 = 401 and fails as too
        // large; "1E-400" gives -399 and is read as zero.
        const long magnitude = static_cast<long>(n.whole.size()) - static_cast<long>(first) + n.exponent;
        if (magnitude > 0)
            return false;
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return false;
    }
    // The rebuilt text carries no sign, so it is applied here.
    value = n.negative ? -v : v;
    return true;
}

bool TryStrToFloat(const QString &text, double &value) { return TryStrToFloat(text, value, FormatSettings()); }

double StrToFloat(const QString &text, const TFormatSettings &fs)
{
    return detail::ConvertOrRaise<double>(
        text, texts::InvalidFloat, [&fs](const QString &t, double &v) { return TryStrToFloat(t, v, fs); });
}

double StrToFloat(const QString &text) { return StrToFloat(text, FormatSettings()); }

double StrToFloatDef(const QString &text, double defaultValue, const TFormatSettings &fs)
{
    return detail::ConvertOrDefault(
        text, defaultValue, [&fs](const QString &t, double &v) { return TryStrToFloat(t, v, fs); });
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    return StrToFloatDef(text, defaultValue, FormatSettings());
}

// Works on the decimal digits without going through a double, so an amount is rounded once, from
// the text as typed.
bool TryStrToCurr(const QString &text, Currency &value, const TFormatSettings &fs)
{
    NumberText n;
    if (!LexNumber(text, fs.DecimalSeparator, n))
        return false;
    std::string digits = n.whole + n.fraction;
    const std::size_t first = digits.find_first_not_of('0');
    // Zero is settled first, whatever its exponent, because the counting below needs a nonzero
    // first digit.
    if (first == std::string::npos) {
        value = Currency();
        return true;
    }
    digits.erase(0, first);
    // raw = digits x 10^shift, rounded ties to even.
    const long shift = n.exponent + 4 - static_cast<long>(n.fraction.size());
    // How many digits the whole part of raw has. With a comma, "1,5" has digits "15", shift 4 - 1
    // = 3 and keep 5, giving 15000.
    const long keep = static_cast<long>(digits.size()) + shift;
    // No 64-bit integer has more than 19 digits; this also bounds the loop when the exponent is
    // huge.
    if (keep > 19)
        return false;
    // Nineteen digits can exceed the 64-bit signed range, so the wider type holds the value until
    // the check below.
    __int128 raw = 0;
    for (long k = 0; k < keep; ++k)
        raw = raw * 10 + (k < static_cast<long>(digits.size()) ? digits[k] - '0' : 0);
    // A negative keep means less than half a unit and leaves raw at 0. At 0 or more, the first
    // dropped digit decides, and an exact half goes to the even neighbour: 0.00015 gives raw 1,
    // then 2, while 0.00005 stays 0.
    if (keep >= 0 && keep < static_cast<long>(digits.size())) {
        const char next = digits[keep];
        const bool rest = digits.find_first_not_of('0', keep + 1) != std::string::npos;
        if (next > '5' || (next == '5' && (rest || raw % 2 != 0)))
            raw += 1;
    }
    if (n.negative)
        raw = -raw;
    // Checked after the sign is applied, so the smallest 64-bit value is accepted although its
    // magnitude is one above the maximum.
    if (raw > INT64_MAX || raw < INT64_MIN)
        return false;
    value = Currency::FromRaw(static_cast<std::int64_t>(raw));
    return true;
}

bool TryStrToCurr(const QString &text, Currency &value) { return TryStrToCurr(text, value, FormatSettings()); }

Currency StrToCurr(const QString &text, const TFormatSettings &fs)
{
    return detail::ConvertOrRaise<Currency>(
        text, texts::InvalidFloat, [&fs](const QString &t, Currency &v) { return TryStrToCurr(t, v, fs); });
}

Currency StrToCurr(const QString &text) { return StrToCurr(text, FormatSettings()); }

Currency StrToCurrDef(const QString &text, Currency defaultValue, const TFormatSettings &fs)
{
    return detail::ConvertOrDefault(
        text, defaultValue, [&fs](const QString &t, Currency &v) { return TryStrToCurr(t, v, fs); });
}

Currency StrToCurrDef(const QString &text, Currency defaultValue)
{
    return StrToCurrDef(text, defaultValue, FormatSettings());
}

} // namespace rtl
