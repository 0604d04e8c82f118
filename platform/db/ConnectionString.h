#pragma once
// Connection strings in the two syntaxes the data layer meets: the OLE DB one of ADO
// ("Key=Value;" items, a value quoted with " or ' doubling its own quote, "==" for an
// equals sign in a key) and the ODBC one nested in "Extended Properties" (a value in braces
// doubling "}"). Keys compare without regard to case and keep their spelling.
#include <QList>
#include <QString>

namespace db {

struct TConnectionItem {
    QString Key;
    QString Value;
};

class TConnectionString {
public:
    enum TSyntax { csAdo, csOdbc };

    TConnectionString() = default;
    explicit TConnectionString(TSyntax syntax) : fSyntax(syntax) {}

    // Lenient as the providers are: empty items are skipped, an unterminated quote runs to
    // the end. ADO keeps the last of repeated keys, ODBC the first.
    static TConnectionString Parse(const QString &text, TSyntax syntax = csAdo);

    TSyntax Syntax() const { return fSyntax; }
    const QList<TConnectionItem> &Items() const { return fItems; }
    bool Contains(const QString &key) const { return indexOf(key) >= 0; }
    QString Value(const QString &key) const;
    // Replaces the value in place, or appends the item.
    void SetValue(const QString &key, const QString &value);
    void Remove(const QString &key);

    // "Key=Value;" items in order, values quoted when they need it; no trailing ";".
    QString Build() const;

private:
    int indexOf(const QString &key) const;

    TSyntax fSyntax = csAdo;
    QList<TConnectionItem> fItems;
};

// A value as the ADO syntax writes it: quoted when it holds ";", "=", a quote or leading or
// trailing blanks ("..." doubling ", or '...' when it holds " and no ').
QString QuoteAdoValue(const QString &value);
// A value as the ODBC syntax writes it: in braces when it holds ";", braces, "=" or leading
// or trailing blanks.
QString QuoteOdbcValue(const QString &value);

// The text for a trace: every password ("Password", "PWD", also inside a nested ODBC
// string) replaced whole, quotes included, by asterisks; the rest kept as written.
QString MaskPasswords(const QString &connectionString);

} // namespace db
