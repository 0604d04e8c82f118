#pragma once
// The Access file engine. A base (.mdb of Jet 3 or 4, .accdb of ACE 12 and later) is read
// whole, table by table, with libmdb into an in-memory SQLite database, where the Jet SQL
// of the connectors runs: ISNUMERIC, FORMAT and CDATE are SQLite functions, "a XOR b" is
// rewritten, texts compare without regard to case as Jet's do, dates are Julian day
// numbers taken from the column's own 8-byte value, amounts keep their ten-thousandths.
// An SQLite file under an Access name (recognised by its header) is accepted as well.
//
// The file is read from a snapshot taken when the base opens, never in place. libmdb runs
// in a child process, so a damaged file on which it never returns ends with the time-out.
// The database is read-only: a statement that would write fails.
#include "platform/db/ADODB.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace db {

enum TAccessFormat { afUnknown, afJet3, afJet4, afAce, afSqlite };

// The format that a file's first bytes announce.
TAccessFormat SniffAccessFormat(const QByteArray &head);

class TAccessDatabase {
public:
    // Reads the file within `timeoutSeconds`; EDatabaseError when it is missing, unknown,
    // damaged or not read in time.
    static std::unique_ptr<TAccessDatabase> Open(const QString &path, int timeoutSeconds);
    ~TAccessDatabase();
    TAccessDatabase(const TAccessDatabase &) = delete;
    TAccessDatabase &operator=(const TAccessDatabase &) = delete;

    TAccessFormat Format() const { return fFormat; }
    QStringList TableNames() const;
    // EDatabaseError for an unknown table.
    QStringList FieldNames(const QString &table) const;
    // Runs one Jet statement; "?" are the positional parameters. EDatabaseError on failure,
    // on a statement that writes, or past `timeoutSeconds` (0: no limit).
    TResultSet Execute(const QString &jetSql, const QList<TParameter> &parameters = {}, int timeoutSeconds = 0);
    sqlite3 *Handle() const { return fDb; }

private:
    TAccessDatabase(sqlite3 *db, TAccessFormat format) : fDb(db), fFormat(format) {}
    sqlite3 *fDb;
    TAccessFormat fFormat;
    QString fPath;
};

// The Jet statement as SQLite runs it: every "a XOR b" becomes "(((a)<>0)<>((b)<>0))",
// the logical exclusive or (NULL stays NULL); strings, [names] and the rest are untouched.
QString RewriteJetSql(const QString &sql);

// Registers on a connection what the Jet SQL needs: ISNUMERIC, FORMAT, CDATE, a SUM that
// adds amounts without binary residue, and the case-blind collation "JET".
void RegisterJetFunctions(sqlite3 *db);

// Jet's Julian day conversions for a TDateTime (negative dates count the time forward).
double DateTimeToJulian(rtl::TDateTime value);
rtl::TDateTime JulianToDateTime(double julian);

} // namespace db
