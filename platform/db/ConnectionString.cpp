/*
 * Reads, edits, writes and masks connection strings. One scanner cuts the text into raw items and
 * feeds both Parse and the masking. Parse folds the items into a list without repeated keys, on
 * which lookup, SetValue and Remove work through indexOf, and Build writes that list back with
 * fresh quoting. Masking skips the list and edits the text in place by the spans the scanner
 * recorded, so everything but the passwords keeps its spelling.
 */
#include "platform/db/ConnectionString.h"

namespace db {

namespace {

const QString kMask = QStringLiteral("********");

// The value is unquoted while the span indexes the source text, so their lengths may differ:
// PWD="a""b" gives the value a"b with the span 4 to 10.
struct RawItem {
    QString key;
    QString value;
    int valueStart = 0; // span of the value as written, quotes or braces included
    int valueEnd = 0;
};

// Never fails: each pass of the outer loop consumes one item or skips it, and malformed text
// yields fewer or longer items.
QList<RawItem> scan(const QString &text, TConnectionString::TSyntax syntax)
{
    QList<RawItem> items;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        QString key;
        while (i < n && text[i] != u';') {
            if (text[i] == u'=') {
                // In "a==b=c" the pair adds one "=" to the key and the single one ends it: key
                // "a=b", value "c".
                if (syntax == TConnectionString::csAdo && i + 1 < n && text[i + 1] == u'=') {
                    key += u'=';
                    i += 2;
                    continue;
                }
                break;
            }
            key += text[i++];
        }
        if (i >= n || text[i] == u';')
            continue; // a key without a value says nothing
        ++i;
        while (i < n && text[i].isSpace() && text[i] != u';')
            ++i;
        RawItem item;
        item.key = key.trimmed();
        item.valueStart = i;
        // At the end of the text the null character matches no quote, so the value stays empty.
        const QChar open = i < n ? text[i] : QChar();
        const bool quoted = syntax == TConnectionString::csAdo ? (open == u'"' || open == u'\'') : open == u'{';
        if (quoted) {
            const QChar close = syntax == TConnectionString::csAdo ? open : QChar(u'}');
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) {
                        item.value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.value += text[i++];
            }
            // The span ends after the closing quote, or at the end of the text when none was
            // found.
            item.valueEnd = i;
            while (i < n && text[i] != u';')
                ++i; // what follows a closing quote up to the separator is dropped
        } else {
            while (i < n && text[i] != u';')
                item.value += text[i++];
            // Trailing blanks stay outside the span, so a replacement leaves them in the text.
            int end = i;
            while (end > item.valueStart && text[end - 1].isSpace())
                --end;
            item.valueEnd = end;
            item.value = item.value.trimmed();
        }
        if (!item.key.isEmpty())
            items << item;
    }
    return items;
}

bool needsQuotes(const QString &value, bool odbc)
{
    // Must come first: front() and back() need a non-empty string.
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (QChar c : value) {
        if (c == u';' || c == u'=')
            return true;
        if (odbc ? (c == u'{' || c == u'}') : (c == u'"' || c == u'\''))
            return true;
    }
    return false;
}

bool isPasswordKey(const QString &key)
{
    const QString k = key.toCaseFolded();
    // The suffix test also catches longer keys such as "Jet OLEDB:Database Password".
    return k == u"pwd" || k.endsWith(u"password");
}

QString mask(const QString &text, TConnectionString::TSyntax syntax)
{
    QString out = text;
    const QList<RawItem> items = scan(text, syntax);
    // Replaced from the end so the spans before stay valid.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (isPasswordKey(it->key)) {
            // The mask has a fixed length and also fills an empty value, so neither the length nor
            // the absence of a password shows.
            out.replace(it->valueStart, it->valueEnd - it->valueStart, kMask);
        } else if (syntax == TConnectionString::csAdo
                   && it->key.compare(u"Extended Properties", Qt::CaseInsensitive) == 0) {
            // The value is unquoted already, so it scans as plain ODBC text. This branch needs the
            // ADO syntax, so the recursion stops after one level.
            const QString inner = mask(it->value, TConnectionString::csOdbc);
            if (inner != it->value)
                out.replace(it->valueStart, it->valueEnd - it->valueStart, QuoteAdoValue(inner));
        }
    }
    return out;
}

} // namespace

TConnectionString TConnectionString::Parse(const QString &text, TSyntax syntax)
{
    TConnectionString result(syntax);
    for (const RawItem &item : scan(text, syntax)) {
        // A repeated key keeps the place and spelling of its first occurrence: "A=1;a=2" gives A=2
        // in ADO and A=1 in ODBC.
        const int at = result.indexOf(item.key);
        if (at < 0)
            result.fItems << TConnectionItem{item.key, item.value};
        else if (syntax == csAdo)
            result.fItems[at].Value = item.value;
    }
    return result;
}

int TConnectionString::indexOf(const QString &key) const
{
    const QString k = key.trimmed();
    for (int i = 0; i < fItems.size(); ++i)
        if (fItems[i].Key.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A missing key and an empty value both read as empty; Contains tells them apart.
QString TConnectionString::Value(const QString &key) const
{
    const int at = indexOf(key);
    return at < 0 ? QString() : fItems[at].Value;
}

void TConnectionString::SetValue(const QString &key, const QString &value)
{
    const int at = indexOf(key);
    if (at < 0)
        fItems << TConnectionItem{key.trimmed(), value};
    else
        fItems[at].Value = value;
}

void TConnectionString::Remove(const QString &key)
{
    const int at = indexOf(key);
    if (at >= 0)
        fItems.removeAt(at);
}

QString TConnectionString::Build() const
{
    QStringList parts;
    for (const TConnectionItem &item : fItems) {
        QString key = item.Key;
        // Undoes what scan does with "==" in ADO keys; the ODBC scan has no such escape.
        if (fSyntax == csAdo)
            key.replace(u'=', QStringLiteral("=="));
        parts << key + u'=' + (fSyntax == csAdo ? QuoteAdoValue(item.Value) : QuoteOdbcValue(item.Value));
    }
    return parts.join(u';');
}

QString QuoteAdoValue(const QString &value)
{
    if (!needsQuotes(value, false))
        return value;
    // Single quotes spare the doubling: a"b becomes 'a"b'. A value with both kinds takes the path
    // below, where a"b'c becomes "a""b'c".
    if (value.contains(u'"') && !value.contains(u'\''))
        return u'\'' + value + u'\'';
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString QuoteOdbcValue(const QString &value)
{
    if (!needsQuotes(value, true))
        return value;
    QString doubled = value;
    // Only "}" is doubled because scan ends a value on it, while "{" inside is plain text: a}b
    // becomes {a}}b}.
    doubled.replace(u'}', QStringLiteral("}}"));
    return u'{' + doubled + u'}';
}

QString MaskPasswords(const QString &connectionString) { return mask(connectionString, TConnectionString::csAdo); }

} // namespace db
