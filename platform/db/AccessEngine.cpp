#include "platform/db/AccessEngine.h"

#include "platform/db/Backend_p.h"
#include "platform/db/MdbImport_p.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

namespace db {

namespace {

const QString kUnknownFormat = QStringLiteral("Format de base de données non reconnu : '%1'.");
const QString kNotFound = QStringLiteral("Le fichier '%1' est introuvable.");
const QString kUnreadable = QStringLiteral("La base '%1' n'a pas pu être lue : %2");
const QString kTimedOut = QStringLiteral("La lecture de la base '%1' n'a pas abouti dans le délai imparti.");
const QString kReadOnly = QStringLiteral("La base '%1' est ouverte en lecture seule : l'instruction ne peut pas la modifier.");
const QString kQueryTimeout = QStringLiteral("Délai d'attente expiré");

// Bases that did not read in time, by file identity: every provider of the cascade tries
// the same file, and each would wait the whole time-out again.
std::mutex gStuckMutex;
std::set<QString> gStuck;

// The canonical path makes links to the same file share one key. Size and modification time are
// part of it, so a file changed since its time-out gets a new key and is tried again.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1|%2|%3").arg(info.canonicalFilePath()).arg(info.size()).arg(
        info.lastModified().toMSecsSinceEpoch());
}

QString sqliteError(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text belongs to SQLite and is copied before it is freed; SQLite may also fail
        // without giving one.
        const QString message = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}

// Names come from the base itself and may hold spaces or quotes. An inner quote is doubled, so a"b
// becomes "a""b" and stays a single identifier.
QString quoteName(const QString &name)
{
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

sqlite3 *openMemory()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("Mémoire insuffisante."));
    }
    // SQL functions belong to the connection in SQLite, not to a database, so they remain usable
    // once an image replaces main.
    RegisterJetFunctions(db);
    return db;
}

void deserialize(sqlite3 *db, const char *schema, const QByteArray &image, const QString &path)
{
    // The buffer must come from SQLite's own allocator: with FREEONCLOSE SQLite takes ownership
    // and frees it itself, also when the call fails. That is why neither path below frees it.
    auto *copy = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(image.size())));
    if (!copy)
        throw EDatabaseError(QStringLiteral("Mémoire insuffisante."));
    std::memcpy(copy, image.constData(), std::size_t(image.size()));
    if (sqlite3_deserialize(db, schema, copy, image.size(), image.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE)
        != SQLITE_OK)
        throw EDatabaseError(kUnreadable.arg(path, sqliteError(db)));
}

// Decides which copied columns get the JET collation; "varchar(50)" does, "INTEGER" does not.
bool textAffinity(const QString &declared)
{
    const QString t = declared.toUpper();
    return t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT");
}

bool dateType(const QString &declared)
{
    const QString t = declared.toUpper();
    return t.contains(u"DATE") || t.contains(u"TIME");
}

// An SQLite file standing for an Access one: its tables copied into the memory database
// with Jet's case-blind texts and dates as Julian numbers (from text or number).
void loadSqlite(sqlite3 *db, const QByteArray &image, const QString &path)
{
    // The image goes into an attached database of its own, leaving main empty for the tables
    // rebuilt with other column definitions.
    exec(db, "ATTACH DATABASE ':memory:' AS src");
    deserialize(db, "src", image, path);
    QStringList tables;
    {
        sqlite3_stmt *st = nullptr;
        // The underscore is escaped because LIKE takes it for any character: only SQLite's
        // internal "sqlite_" tables are skipped, and a user table named "sqlitedata" is kept.
        // Ordering by rowid keeps the order of the schema.
        if (sqlite3_prepare_v2(db, "SELECT name FROM src.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                               -1, &st, nullptr)
            != SQLITE_OK)
            throw EDatabaseError(kUnreadable.arg(path, sqliteError(db)));
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // One transaction covers the copy of all the tables, instead of one for each statement.
    exec(db, "BEGIN");
    for (const QString &table : tables) {
        QStringList definitions, values;
        sqlite3_stmt *st = nullptr;
        // Only column names and types are taken from here, so keys, defaults and indexes are not
        // carried over to the copy.
        const QByteArray info = ("PRAGMA src.table_info(" + quoteName(table) + ")").toUtf8();
        if (sqlite3_prepare_v2(db, info.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw EDatabaseError(kUnreadable.arg(path, sqliteError(db)));
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            if (dateType(type)) {
                definitions << quoteName(name) + QStringLiteral(" DATETIME");
                // Text such as '2000-01-01 12:00' becomes 2451545.0. Numbers and nulls pass
                // unchanged, so a number stored in a date column has to be a Julian day already.
                values << QStringLiteral("CASE WHEN typeof(%1)='text' THEN julianday(%1) ELSE %1 END").arg(quoteName(name));
            } else {
                definitions << quoteName(name) + u' ' + type + (textAffinity(type) ? QStringLiteral(" COLLATE JET") : QString());
                values << quoteName(name);
            }
        }
        // A statement left open on src would keep it locked and make the final DETACH fail.
        sqlite3_finalize(st);
        exec(db, ("CREATE TABLE main." + quoteName(table) + " (" + definitions.join(QStringLiteral(", ")) + ")").toUtf8());
        exec(db, ("INSERT INTO main." + quoteName(table) + " SELECT " + values.join(QStringLiteral(", ")) + " FROM src."
                  + quoteName(table))
                     .toUtf8());
    }
    // The commit has to come first, as SQLite refuses to detach a database inside a transaction.
    exec(db, "COMMIT");
    exec(db, "DETACH DATABASE src");
}

// Maps a declared type by the words it contains, so the order of the tests matters: LONGTEXT must
// be caught as a memo before the plain TEXT test. Types that match nothing, such as DOUBLE or
// DECIMAL, count as ftFloat.
TFieldType declaredType(const char *declared)
{
    // SQLite gives no declared type for an expression; Execute later settles such a column from
    // its values.
    if (!declared)
        return ftUnknown;
    const QString t = QString::fromUtf8(declared).toUpper();
    if (t.contains(u"DATE") || t.contains(u"TIME"))
        return ftDateTime;
    if (t.contains(u"CURRENCY") || t.contains(u"MONEY"))
        return ftCurrency;
    if (t.contains(u"BOOL") || t == u"BIT" || t.contains(u"YESNO"))
        return ftBoolean;
    if (t.contains(u"LONGTEXT") || t.contains(u"MEMO") || t.contains(u"CLOB"))
        return ftMemo;
    if (t.contains(u"CHAR") || t.contains(u"TEXT"))
        return ftString;
    if (t.contains(u"INT"))
        return ftInteger;
    if (t.contains(u"BLOB") || t.contains(u"BINARY") || t.contains(u"OLE"))
        return ftBlob;
    return ftFloat;
}

// Goes by the storage class of this very value, since SQLite lets rows of one column differ. Text
// and blobs are copied with their byte length, because SQLite's pointers die at the next step.
QVariant rawValue(sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)),
                                          sqlite3_column_bytes(st, column)));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, column)));
    }
    default: return QVariant();
    }
}

// The stored value as its field type holds it (TResultSet).
QVariant typed(const QVariant &v, TFieldType type)
{
    if (v.isNull())
        return v;
    const bool number = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
    switch (type) {
    case ftDateTime:
        // Numbers are Julian days here; a text that was never converted is returned as it is.
        if (number)
            return QVariant(JulianToDateTime(v.toDouble()));
        return v;
    case ftCurrency:
        // The result holds ten-thousandths: the integer 12 becomes 120000.
        if (v.typeId() == QMetaType::LongLong)
            return QVariant(qlonglong(rtl::Currency::FromInt(v.toLongLong()).Raw));
        if (v.typeId() == QMetaType::Double) {
            rtl::Currency c;
            // An amount that does not fit a Currency stays a double rather than failing the whole
            // query.
            if (rtl::Currency::TryFromDouble(v.toDouble(), c))
                return QVariant(qlonglong(c.Raw));
        }
        return v;
    case ftBoolean:
        if (number)
            return QVariant(v.toDouble() != 0);
        return v;
    case ftInteger:
        // A fraction in an integer column is kept, not cut: 2.5 stays a double while 2.0 becomes
        // 2.
        if (v.typeId() == QMetaType::Double && v.toDouble() != std::floor(v.toDouble()))
            return v;
        return number ? QVariant(v.toLongLong()) : v;
    default: return v;
    }
}

// Used for computed columns only; the caller skips nulls, so the default case stands for text.
TFieldType valueType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return ftLargeint;
    case QMetaType::Double: return ftFloat;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

class AccessBackend final : public Backend {
public:
    explicit AccessBackend(std::unique_ptr<TAccessDatabase> db) : fDb(std::move(db)) {}
    // The system-table flag is ignored: the list is the same either way.
    QStringList TableNames(bool) override { return fDb->TableNames(); }
    QStringList FieldNames(const QString &table) override { return fDb->FieldNames(table); }
    TResultSet Execute(const QString &sql, const QList<TParameter> &parameters, int timeoutSeconds) override
    {
        return fDb->Execute(sql, parameters, timeoutSeconds);
    }

private:
    std::unique_ptr<TAccessDatabase> fDb;
};

} // namespace

TAccessFormat SniffAccessFormat(const QByteArray &head)
{
    // The length is given explicitly so that the closing zero byte takes part in the comparison.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return afSqlite;
    // 21 bytes are the least needed, because the last test reads offset 0x14 (20), just behind the
    // 16-byte name that starts at offset 4.
    if (head.size() < 0x15 || head.left(4) != QByteArray("\x00\x01\x00\x00", 4))
        return afUnknown;
    const QByteArray name = head.mid(4, 16);
    if (name == QByteArray("Standard ACE DB\0", 16))
        return afAce;
    if (name != QByteArray("Standard Jet DB\0", 16))
        return afUnknown;
    // Both Jet formats carry the same name; only this byte tells them apart.
    return head[0x14] == 0 ? afJet3 : afJet4;
}

std::unique_ptr<TAccessDatabase> TAccessDatabase::Open(const QString &path, int timeoutSeconds)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EDatabaseError(kNotFound.arg(path));
    // The snapshot: the live file is read once, here, and never again.
    const QByteArray image = file.readAll();
    file.close();
    const TAccessFormat format = SniffAccessFormat(image.left(64));
    if (format == afUnknown)
        throw EDatabaseError(kUnknownFormat.arg(path));

    sqlite3 *db = openMemory();
    // Owns the handle from here on, so each throw below also closes the memory database.
    std::unique_ptr<TAccessDatabase> result(new TAccessDatabase(db, format));
    result->fPath = path;
    if (format == afSqlite) {
        loadSqlite(db, image, path);
    } else {
        const QString key = identity(path);
        {
            // The lock is held for the lookup only, so a slow import of one base does not block
            // the opening of others.
            std::lock_guard lock(gStuckMutex);
            if (gStuck.count(key))
                throw EDatabaseError(kTimedOut.arg(path));
        }
        QString error;
        QByteArray built;
        // The import works on the bytes already read, not on the path, and returns a complete
        // SQLite image in built.
        switch (ImportMdbInChild(image, timeoutSeconds, built, error)) {
        case TImportResult::Done: break;
        case TImportResult::TimedOut: {
            std::lock_guard lock(gStuckMutex);
            // Only time-outs are remembered. A failed import is tried again at the next opening.
            gStuck.insert(key);
            throw EDatabaseError(kTimedOut.arg(path));
        }
        case TImportResult::Failed: throw EDatabaseError(kUnreadable.arg(path, error));
        }
        deserialize(db, "main", built, path);
    }
    // Comes last because the loading above has to write; from here on SQLite refuses changes on
    // this connection.
    exec(db, "PRAGMA query_only = 1");
    return result;
}

// SQLite does not close a handle that still has open statements, so each method must finalize its
// own before it returns or throws.
TAccessDatabase::~TAccessDatabase() { sqlite3_close(fDb); }

QStringList TAccessDatabase::TableNames() const
{
    QStringList names;
    sqlite3_stmt *st = nullptr;
    // A failed prepare leaves a null statement, which finalize accepts, and gives an empty list
    // instead of an error.
    if (sqlite3_prepare_v2(fDb, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

QStringList TAccessDatabase::FieldNames(const QString &table) const
{
    QStringList names;
    sqlite3_stmt *st = nullptr;
    const QByteArray info = ("PRAGMA table_info(" + quoteName(table) + ")").toUtf8();
    if (sqlite3_prepare_v2(fDb, info.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    // SQLite answers a table_info on an unknown table with no rows rather than an error, so an
    // empty list is what reveals it.
    if (names.isEmpty())
        throw EDatabaseError(QStringLiteral("La table « %1 » n'existe pas.").arg(table));
    return names;
}

TResultSet TAccessDatabase::Execute(const QString &jetSql, const QList<TParameter> &parameters, int timeoutSeconds)
{
    const QByteArray sql = RewriteJetSql(jetSql).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(fDb, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(sqliteError(fDb));
    // Finalizes the statement on each way out, the exceptions below included.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
    TResultSet result;
    if (!st)
        return result; // an empty text
    // Refused before anything runs, with a message naming the file instead of SQLite's own error.
    if (!sqlite3_stmt_readonly(st))
        throw EDatabaseError(kReadOnly.arg(fPath));
    for (int i = 0; i < parameters.size(); ++i) {
        const TParameter &p = parameters[i];
        const QVariant &v = p.Value;
        // SQLite numbers its markers from 1: parameters[0] fills the first "?".
        const int index = i + 1;
        // The order of these tests is the rule: null first, then the Qt date types, then DataType,
        // and only then the plain type of the value. Otherwise a double marked ftDateTime would be
        // bound as an ordinary number.
        if (v.isNull()) {
            sqlite3_bind_null(st, index);
        } else if (v.typeId() == QMetaType::QDate) {
            // Bound as a Julian number to compare with the stored dates: 1 January 2000 at
            // midnight is 2451544.5.
            sqlite3_bind_double(st, index, DateTimeToJulian(rtl::QDateTimeToDateTime(v.toDate().startOfDay())));
        } else if (v.typeId() == QMetaType::QDateTime) {
            sqlite3_bind_double(st, index, DateTimeToJulian(rtl::QDateTimeToDateTime(v.toDateTime())));
        } else if (p.DataType == ftDateTime) {
            sqlite3_bind_double(st, index, DateTimeToJulian(v.toDouble()));
        } else if (p.DataType == ftCurrency) {
            // A double is already the amount, while an integer counts ten-thousandths: 125000 is
            // bound as 12.5.
            sqlite3_bind_double(st, index, v.typeId() == QMetaType::Double
                                               ? v.toDouble()
                                               : rtl::Currency::FromRaw(v.toLongLong()).ToDouble());
        } else if (v.typeId() == QMetaType::Bool) {
            sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt) {
            sqlite3_bind_int64(st, index, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, index, v.toDouble());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, as the local array is gone
            // before the statement runs.
            sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text64(st, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    // The handler is called about every 10000 virtual-machine steps and stops the statement once
    // the deadline has passed. A time-out of 0 or less installs none, so the query may run without
    // limit.
    if (timeoutSeconds > 0)
        sqlite3_progress_handler(
            fDb, 10000, [](void *at) { return Clock::now() > *static_cast<const Clock::time_point *>(at) ? 1 : 0; },
            const_cast<Clock::time_point *>(&deadline));
    // The handler holds the address of the local deadline, so it must be removed before this
    // method ends, also when it ends by an exception.
    struct ProgressOff {
        sqlite3 *db;
        ~ProgressOff() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } progressOff{fDb};

    const int columns = sqlite3_column_count(st);
    QList<TFieldType> types;
    for (int c = 0; c < columns; ++c) {
        result.Columns << TColumn{QString::fromUtf8(sqlite3_column_name(st, c)), declaredType(sqlite3_column_decltype(st, c))};
        types << result.Columns.back().DataType;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << rawValue(st, c);
        result.Rows << row;
    }
    // An interrupted or failed run raises, and the rows read so far are dropped with the result.
    if (rc != SQLITE_DONE)
        throw EDatabaseError(rc == SQLITE_INTERRUPT ? kQueryTimeout : sqliteError(fDb));
    // Computed columns take the type of their first value.
    for (int c = 0; c < columns; ++c) {
        if (types[c] != ftUnknown)
            continue;
        TFieldType t = ftUnknown;
        for (const QVariantList &row : result.Rows) {
            if (row[c].isNull())
                continue;
            const TFieldType v = valueType(row[c]);
            // A later fraction widens an integer column: the values 1 then 2.5 give ftFloat. No
            // other type found first is changed by later rows.
            if (t == ftUnknown || (t == ftLargeint && v == ftFloat))
                t = v;
        }
        // With no rows, or nothing but nulls, there is no value to judge by and the column is
        // called text.
        result.Columns[c].DataType = t == ftUnknown ? ftString : t;
    }
    // Converted in a separate pass, because a computed column's type is known only after all the
    // rows have been looked at.
    for (QVariantList &row : result.Rows)
        for (int c = 0; c < columns; ++c)
            row[c] = typed(row[c], result.Columns[c].DataType);
    return result;
}

// Only the connection time-out is taken from the request. Its ReadOnly mode makes no difference
// here, since each base is opened as a copy that cannot be written.
std::unique_ptr<Backend> OpenAccess(const QString &path, const TOpenRequest &request)
{
    return std::make_unique<AccessBackend>(TAccessDatabase::Open(path, request.ConnectionTimeout));
}

} // namespace db
