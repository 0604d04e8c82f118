// What the connectors' Jet SQL needs on top of SQLite.
#include "platform/db/AccessEngine.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QDateTime>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace db {

namespace {

// Julian days begin at noon, which is why a midnight ends in .5.
constexpr double kJulianOfDateTimeZero = 2415018.5; // 30/12/1899 00:00

// ---- XOR

struct Token {
    // The tokens cover the statement without gaps, blanks included, so joining their texts gives
    // the source back.
    enum Kind { Space, Word, Quoted, Open, Close, Comma, Other } kind;
    QString text;
};

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            tokens << Token{Token::Space, sql.mid(start, i - start)};
        } else if (c.isLetterOrNumber() || c == u'_') {
            // Whole words are taken, so a name such as "xorder" doesn't count as the operator.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_'))
                ++i;
            tokens << Token{Token::Word, sql.mid(start, i - start)};
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[' || c == u'#') {
            // A quoted token is opaque: an XOR, comma or parenthesis inside a string, a [name] or
            // a #date# doesn't affect the rewriting. Without a closing mark it runs to the end.
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled quote stays inside the token, so 'it''s' is one string; "]" and
                    // "#" have no such escape and close at once.
                    if (close != u']' && close != u'#' && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens << Token{Token::Quoted, sql.mid(start, i - start)};
        } else {
            ++i;
            const Token::Kind kind = c == u'(' ? Token::Open : c == u')' ? Token::Close : c == u',' ? Token::Comma : Token::Other;
            tokens << Token{kind, sql.mid(start, 1)};
        }
    }
    return tokens;
}

bool isWord(const Token &t, const char *word) { return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }

// Words that end an expression: XOR binds least of all operators, so its operands reach
// as far as these.
bool isBoundary(const Token &t)
{
    if (t.kind == Token::Comma)
        return true;
    // AND, OR and NOT are absent on purpose of the precedence: in "WHERE a=1 AND b=2 XOR c=3" the
    // operands are "a=1 AND b=2" and "c=3".
    static const char *const words[] = {"SELECT", "DISTINCT", "FROM", "WHERE", "HAVING", "GROUP", "BY", "ORDER",
                                        "UNION", "ALL", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "CASE",
                                        "WHEN", "THEN", "ELSE", "END", "AS", "LIMIT", "INTO", "VALUES", "SET"};
    for (const char *w : words)
        if (isWord(t, w))
            return true;
    return false;
}

// A piece of one expression at one nesting level. A whole parenthesised group is a single item
// whose inside is already rewritten.
struct Item {
    QString text;
    bool isXor = false;
    bool isBoundary = false;
};

// Writes out the items gathered between two boundaries. Without an XOR they are joined unchanged,
// blanks included.
QString flush(const QList<Item> &segment)
{
    bool hasXor = false;
    for (const Item &item : segment)
        hasXor = hasXor || item.isXor;
    QString out;
    if (!hasXor) {
        for (const Item &item : segment)
            out += item.text;
        return out;
    }
    // Each XOR opens a new operand, so n of them give n + 1 operands.
    QStringList operands{QString()};
    for (const Item &item : segment) {
        if (item.isXor)
            operands << QString();
        else
            operands.back() += item.text;
    }
    // Blanks around the chain shrink to one on each side, which keeps it apart from the
    // neighbouring keywords. The size test comes first because front() needs a non-empty string.
    const QString lead = operands.front().size() > operands.front().trimmed().size() && operands.front().front().isSpace()
                             ? QStringLiteral(" ")
                             : QString();
    // Comparing with 0 reduces each operand to 0 or 1 before the two are compared: 2 XOR 1 becomes
    // 1<>1, which is false, where 2<>1 would be true. Further operands wrap the chain from the
    // left, so "a XOR b XOR c" is read as (a XOR b) XOR c.
    QString chain = QStringLiteral("((") + operands[0].trimmed() + QStringLiteral(")<>0)");
    for (int i = 1; i < operands.size(); ++i)
        chain = QStringLiteral("(") + chain + QStringLiteral("<>((") + operands[i].trimmed() + QStringLiteral(")<>0))");
    const QString trail = !operands.back().isEmpty() && operands.back().back().isSpace() ? QStringLiteral(" ") : QString();
    return lead + chain + trail;
}

// Rewrites tokens [pos, end of the level); stops after the ")" closing the level.
QString rewriteLevel(const QList<Token> &tokens, int &pos, bool nested)
{
    // Holds the items since the last boundary, which may still turn out to be operands of an XOR.
    QList<Item> segment;
    QString out;
    while (pos < tokens.size()) {
        const Token &t = tokens[pos++];
        // The closing parenthesis is consumed but not written, as the caller adds both. At the top
        // level an unmatched one is kept as ordinary text.
        if (t.kind == Token::Close && nested)
            break;
        if (t.kind == Token::Open) {
            // The position is shared by reference, so after the call it stands behind the group.
            // An XOR inside the group is settled there and doesn't split the outer expression.
            const QString inner = rewriteLevel(tokens, pos, true);
            segment << Item{u'(' + inner + u')'};
        } else if (isWord(t, "XOR")) {
            segment << Item{t.text, true};
        } else if (isBoundary(t)) {
            // The pending expression must go out before the word that ended it, or the order of
            // the statement would change.
            out += flush(segment);
            segment.clear();
            out += t.text;
        } else {
            segment << Item{t.text};
        }
    }
    // The last expression has no boundary after it and is written here.
    return out + flush(segment);
}

// ---- values

QString valueText(sqlite3_value *v)
{
    // The text is fetched before its byte count, because fetching may convert the value to UTF-8
    // and change the length. NULL gives a null pointer and so an empty string.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(v)) : QString();
}

// A number as Jet's IsNumeric reads one: sign, digits, one decimal separator (either
// kind), an exponent; blanks around.
bool parseNumber(const QString &raw, double &value)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    // With one separator form left, "1,5" reads as 1.5, while "1,234.5" has a second point that no
    // step consumes and is rejected at the end.
    text.replace(u',', u'.');
    int i = 0;
    const int n = int(text.size());
    if (text[i] == u'+' || text[i] == u'-')
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit())
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit())
            ++i, ++digits;
    }
    // Digits on either side suffice: "5." and ".5" are numbers, "." and "-" are not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        int exponent = 0;
        while (i < n && text[i].isDigit())
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    if (i != n)
        return false;
    value = std::strtod(text.toLatin1().constData(), nullptr);
    // A well-formed number can still overflow: "1e999" becomes infinite and is rejected.
    return std::isfinite(value);
}

// NULL and blobs aren't numbers, so ISNUMERIC(NULL) is 0 and not NULL.
bool numericValue(sqlite3_value *v, double &value)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: value = sqlite3_value_double(v); return true;
    case SQLITE_TEXT: return parseNumber(valueText(v), value);
    default: return false;
    }
}

// Built on the first call and shared afterwards. The SQL functions read and write in this format
// whatever settings the process has.
const rtl::TFormatSettings &french()
{
    static const rtl::TFormatSettings settings = rtl::TFormatSettings::French();
    return settings;
}

// Tries the French form, then ISO. The result is a TDateTime, not a Julian day: CDATE still has to
// convert it, while FORMAT uses it as it is.
bool parseDate(const QString &raw, rtl::TDateTime &value)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    if (rtl::TryStrToDateTime(text, value, french()))
        return true;
    QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    // Covers a blank between date and time in place of the "T".
    if (!iso.isValid())
        iso = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!iso.isValid())
        return false;
    const QDate d = iso.date();
    const QTime t = iso.time();
    return rtl::TryEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), value);
}

// ---- functions

const char kMismatch[] = "Type de données incompatible dans l'expression du critère.";

void isNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double value = 0;
    sqlite3_result_int(ctx, numericValue(argv[0], value) ? 1 : 0);
}

void cdate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(v)); return; // a date of the engine already
    default: {
        rtl::TDateTime value = 0;
        if (!parseDate(valueText(v), value)) {
            // Unreadable text fails the statement instead of yielding NULL.
            sqlite3_result_error(ctx, kMismatch, -1);
            return;
        }
        sqlite3_result_double(ctx, DateTimeToJulian(value));
    }
    }
}

// Decides between the two readings of a FORMAT pattern. An unquoted "#" or "0" makes it a number
// pattern at once, whatever letters came before; otherwise one date letter is enough. "dd/mm/yyyy"
// is a date pattern, "##/##/####" a number pattern.
bool isDatePattern(const QString &format)
{
    bool quoted = false;
    bool letters = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\') {
            // The escaped character is literal and must not count as a letter or a placeholder.
            ++i;
        } else if (c == u'#' || c == u'0') {
            return false;
        } else if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's') {
            letters = true;
        }
    }
    return letters;
}

// Fills a digit pattern ("##/##/####", "0.00", "# ##0,00" ...) as Jet's Format does.
QString formatNumber(double value, const QString &pattern)
{
    // Up to three sections separated by unquoted semicolons: positive, negative and zero.
    QStringList sections;
    {
        QString current;
        bool quoted = false;
        for (QChar c : pattern) {
            if (c == u'"')
                quoted = !quoted;
            if (c == u';' && !quoted) {
                sections << current;
                current.clear();
            } else {
                current += c;
            }
        }
        sections << current;
    }
    QString section = sections[0];
    bool sign = value < 0;
    // A negative section brings its own marks, so no minus is added: -5 with "0;(0)" gives "(5)".
    if (value < 0 && sections.size() > 1) {
        section = sections[1];
        sign = false;
    } else if (value == 0 && sections.size() > 2) {
        section = sections[2];
    }
    value = std::fabs(value);

    // Split at the first unquoted ".", count the placeholders.
    int point = -1;
    {
        bool quoted = false;
        for (int i = 0; i < section.size(); ++i) {
            if (section[i] == u'"')
                quoted = !quoted;
            else if (!quoted && section[i] == u'\\')
                ++i;
            else if (!quoted && section[i] == u'.') {
                point = i;
                break;
            }
        }
    }
    const QString intPattern = point < 0 ? section : section.left(point);
    const QString fracPattern = point < 0 ? QString() : section.mid(point + 1);
    int fracPlaces = 0;
    for (QChar c : fracPattern)
        if (c == u'#' || c == u'0')
            ++fracPlaces;
    const double scale = std::pow(10.0, fracPlaces);
    // The value is already absolute, so halves round away from zero: with "0", 2.5 gives 3 and
    // -2.5 gives -3.
    const double rounded = std::floor(value * scale + 0.5) / scale;
    const double whole = std::floor(rounded);
    // A zero integer part has no digits, so only a "0" placeholder shows it: 0.5 gives ",50" with
    // "#.00" and "0,50" with "0.00".
    QString intDigits = whole == 0 ? QString() : QString::number(whole, 'f', 0);
    // Padding on the left keeps the leading zeros of the decimals: 1.05 with two places leaves 5,
    // which must become "05". Rounding to an integer first absorbs the residue of the subtraction.
    QString fracDigits = fracPlaces == 0 ? QString()
                                         : QString::number(qint64(std::llround((rounded - whole) * scale)))
                                               .rightJustified(fracPlaces, u'0');

    // Integer part, right to left; extra digits go before the leftmost placeholder.
    QString intOut;
    int leftmost = -1;
    for (int i = 0; i < intPattern.size(); ++i)
        if (intPattern[i] == u'#' || intPattern[i] == u'0') {
            leftmost = i;
            break;
        }
    bool quoted = false;
    QList<QString> pieces(intPattern.size());
    // Each placeholder takes the last digit left, so literals fall between the digits: 12032024
    // with "##/##/####" gives 12/03/2024, and 1032024 gives 1/03/2024.
    for (int i = int(intPattern.size()) - 1; i >= 0; --i) {
        const QChar c = intPattern[i];
        if (c == u'"') {
            quoted = !quoted;
            // Quote marks leave their piece empty and so vanish from the result.
            continue;
        }
        if (quoted || (i > 0 && intPattern[i - 1] == u'\\')) {
            pieces[i] = c;
            continue;
        }
        if (c == u'\\')
            continue;
        if (c == u'#' || c == u'0') {
            if (!intDigits.isEmpty()) {
                pieces[i] = intDigits.right(1);
                intDigits.chop(1);
            } else if (c == u'0') {
                pieces[i] = QStringLiteral("0");
            }
            // The digits that found no placeholder go here, so a short pattern never cuts a
            // number: 1234 with "0" gives 1234.
            if (i == leftmost && !intDigits.isEmpty()) {
                pieces[i] = intDigits + pieces[i];
                intDigits.clear();
            }
        } else {
            pieces[i] = c;
        }
    }
    for (const QString &p : pieces)
        intOut += p;
    // A pattern such as ".00" has no place for the integer part, which is put in front: 12.5 gives
    // "12,50".
    if (leftmost < 0)
        intOut = intDigits + intOut;

    QString fracOut;
    if (point >= 0) {
        // Trailing "#" places drop their zeros.
        QString kinds;
        for (QChar c : fracPattern)
            if (c == u'#' || c == u'0')
                kinds += c;
        int keep = fracPlaces;
        // Stops at the first "0" place or nonzero digit from the right: 1.5 with "0.0#" has the
        // decimals "50", of which one is kept, giving "1,5".
        while (keep > 0 && kinds[keep - 1] == u'#' && fracDigits[keep - 1] == u'0')
            --keep;
        int next = 0;
        for (int i = 0; i < fracPattern.size(); ++i) {
            const QChar c = fracPattern[i];
            if (c == u'#' || c == u'0') {
                if (next < keep)
                    fracOut += fracDigits[next];
                // Counts dropped places too, so each placeholder stays matched with its own digit.
                ++next;
            } else if (c != u'"' && c != u'\\') {
                fracOut += c;
            }
        }
        // The separator follows from the pattern alone, so it remains when all decimals were
        // dropped: 2 with "0.##" gives "2,".
        fracOut = french().DecimalSeparator + fracOut;
    }
    return (sign ? QStringLiteral("-") : QString()) + intOut + fracOut;
}

// Serves both the one- and the two-argument FORMAT. NULL stays NULL, and without a pattern the
// value comes back as SQLite writes it.
void format(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argc > 1 ? valueText(argv[1]) : QString();
    QString out;
    if (pattern.isEmpty()) {
        out = valueText(v);
    } else if (isDatePattern(pattern)) {
        rtl::TDateTime date = 0;
        double number = 0;
        // Text is parsed as a date, numbers are taken as Julian days. The trailing "true" makes
        // the test depend on the value being numeric and not on the date obtained.
        if (sqlite3_value_type(v) == SQLITE_TEXT ? parseDate(valueText(v), date)
                                                 : (numericValue(v, number) && ((date = JulianToDateTime(number)), true))) {
            QString delphi = pattern;
            delphi.replace(QStringLiteral("\""), QStringLiteral("'"));
            out = rtl::FormatDateTime(delphi, date, french());
        } else {
            // Text that is no date comes back unchanged, where CDATE would raise an error.
            out = valueText(v);
        }
    } else {
        double number = 0;
        out = numericValue(v, number) ? formatNumber(number, pattern) : valueText(v);
    }
    const QByteArray utf8 = out.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the buffer dies when
    // this function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Amounts are binary fractions in SQLite: 0.3 - 0.1 is not 0.2. Every addend and the
// total are taken to fifteen significant digits (a double's sure ones), so sums of
// amounts come out as exact as Jet's and compare equal to zero when they cancel.
double settle(double x)
{
    // Whole numbers skip the rounding, which would damage those of more than fifteen digits.
    if (!std::isfinite(x) || x == std::floor(x))
        return x;
    // Fifteen digits with sign, point and exponent take at most 22 characters, so the buffer
    // suffices.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", x);
    return std::strtod(text, nullptr);
}

// Lives in memory that SQLite hands out zeroed and frees itself. No constructor or destructor
// runs, so every initial value must be all zero bits and no member may own anything.
struct SumState {
    bool any = false;
    bool real = false;
    sqlite3_int64 integer = 0;
    double sum = 0;
    double compensation = 0;

    void add(double x)
    {
        const double t = sum + x;
        // Collects the low-order part that the addition lost, subtracting from the larger operand
        // first. With sum 1e16 and x 1, t stays 1e16 and the compensation receives the 1.
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
};

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The first call in a group allocates the state and later calls return the same block; null
    // means that memory ran out.
    auto *state = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!state)
        return;
    sqlite3_value *v = argv[0];
    // Text that reads as a number counts as one, so '12' is added as an integer. Other text goes
    // to the floating-point branch, where 'abc' adds 0.
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    state->any = true;
    if (type == SQLITE_INTEGER && !state->real) {
        // While only integers were seen the total is exact, and an overflow is reported rather
        // than wrapped.
        if (!__builtin_add_overflow(state->integer, sqlite3_value_int64(v), &state->integer))
            return;
        sqlite3_result_error(ctx, "integer overflow", -1);
        return;
    }
    // The first non-integer moves the integer total over to the floating sum; from then on
    // integers are added there as well.
    if (!state->real) {
        state->real = true;
        state->sum = double(state->integer);
    }
    state->add(type == SQLITE_INTEGER ? double(sqlite3_value_int64(v)) : settle(sqlite3_value_double(v)));
}

void sumFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the state without creating it. It is null when no row was stepped, and like
    // a group holding only NULLs that gives NULL, not 0.
    auto *state = static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->any)
        sqlite3_result_null(ctx);
    else if (state->real)
        sqlite3_result_double(ctx, settle(state->sum + state->compensation));
    else
        sqlite3_result_int64(ctx, state->integer);
}

int foldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Compares ASCII byte by byte without decoding. The first byte above 0x7F in either text sends
// both whole texts to Qt's case-blind comparison, so "É" equals "é". The lengths are in bytes, and
// the texts need no terminating zero.
int jetCollation(void *, int n1, const void *a, int n2, const void *b)
{
    const auto *p = static_cast<const unsigned char *>(a);
    const auto *q = static_cast<const unsigned char *>(b);
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        if (p[i] >= 0x80 || q[i] >= 0x80) {
            const int r = QString::fromUtf8(reinterpret_cast<const char *>(p), n1)
                              .compare(QString::fromUtf8(reinterpret_cast<const char *>(q), n2), Qt::CaseInsensitive);
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        const int x = foldAscii(p[i]), y = foldAscii(q[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first.
    return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

} // namespace

double DateTimeToJulian(rtl::TDateTime value)
{
    // Before 30/12/1899 the fraction still counts forward from midnight.
    const double day = std::trunc(value);
    // -1.25 is 29/12/1899 06:00: the day is -1 and the time 0.25, so the linear value is -0.75 and
    // the Julian day 2415017.75.
    const double linear = value < 0 ? day + std::fabs(value - day) : value;
    return linear + kJulianOfDateTimeZero;
}

rtl::TDateTime JulianToDateTime(double julian)
{
    double linear = julian - kJulianOfDateTimeZero;
    // At this magnitude a double resolves about 40 microseconds, so the subtraction leaves a
    // residue that would show up in times.
    linear = std::round(linear * 86400000.0) / 86400000.0; // to the millisecond
    if (linear >= 0)
        return linear;
    // The reverse of DateTimeToJulian: -0.75 has the floor -1 and the time 0.25, which gives
    // -1.25.
    const double day = std::floor(linear);
    const double time = linear - day;
    return time == 0 ? day : day - time;
}

QString RewriteJetSql(const QString &sql)
{
    // A quick way out that leaves the statement untouched. A match may still lie inside a string
    // or a name, which the tokens sort out.
    if (!sql.contains(u"xor", Qt::CaseInsensitive))
        return sql;
    const QList<Token> tokens = tokenize(sql);
    int pos = 0;
    return rewriteLevel(tokens, pos, false);
}

void RegisterJetFunctions(sqlite3 *db)
{
    // The deterministic flag lets SQLite evaluate a call with constant arguments once, so these
    // functions must depend on their arguments alone.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "ISNUMERIC", 1, flags, nullptr, isNumeric, nullptr, nullptr);
    sqlite3_create_function(db, "CDATE", 1, flags, nullptr, cdate, nullptr, nullptr);
    sqlite3_create_function(db, "FORMAT", 1, flags, nullptr, format, nullptr, nullptr);
    sqlite3_create_function(db, "FORMAT", 2, flags, nullptr, format, nullptr, nullptr);
    // Takes the place of SQLite's own SUM on this connection.
    sqlite3_create_function(db, "SUM", 1, flags, nullptr, nullptr, sumStep, sumFinal);
    // Registering the collation doesn't apply it: a column or an expression has to name JET,
    // otherwise SQLite compares bytes.
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, jetCollation);
}

} // namespace db
