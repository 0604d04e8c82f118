// unixODBC back end: wide calls throughout (SQLWCHAR is UTF-16 as QString is), every row
// fetched when the statement runs.
#include "platform/db/Backend_p.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Numbers.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>

namespace db {

namespace {

// The pointer casts below, and the lengths passed with them, hold only while both types are 16
// bits wide, so a driver manager with wider characters stops the build here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 16-bit SQLWCHAR");

// Returns a mutable copy, because the ODBC calls take non-const text pointers.
std::u16string wide(const QString &text) { return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), text.size()); }

// The pointer is good only while s lives and is not resized, so callers keep the string in a named
// variable.
SQLWCHAR *sqlw(std::u16string &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

// Numbers as SQL writes them: "." before the decimals, no grouping.
const rtl::TFormatSettings &sqlNumbers()
{
    // Built once, on first use. Only the two separators differ from the French settings, so 1234.5
    // is written without a group mark.
    static const rtl::TFormatSettings settings = [] {
        rtl::TFormatSettings s = rtl::TFormatSettings::French();
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = QChar();
        return s;
    }();
    return settings;
}

// Collects the handle's diagnostic records, numbered from 1, until the driver has no more. The
// result is never empty, so an exception always carries some text. Call it before the handle is
// used again or freed, as either discards the records.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList messages;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The driver reports the full length even when it cut the text. A message of 1500
        // characters is therefore limited to the 1023 that fit before the terminator.
        messages << QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                                       std::min<qsizetype>(length, qsizetype(std::size(text)) - 1));
    }
    return messages.isEmpty() ? QStringLiteral("Erreur ODBC inconnue.") : messages.join(u'\n');
}

// SQL_SUCCESS_WITH_INFO passes, but SQL_NO_DATA does not count as success and throws. Callers for
// which the end of data is normal test for it first.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        throw EDatabaseError(diagnostics(type, handle));
}

// Owns one statement handle and frees it on leaving scope, exceptions included, which also closes
// the cursor and drops the parameter bindings. Copying is disabled because two owners would free
// the same handle.
class Statement {
public:
    explicit Statement(SQLHDBC dbc)
    {
        // No statement exists yet after a failed allocation, so the reason is read from the
        // connection.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &fHandle)))
            throw EDatabaseError(diagnostics(SQL_HANDLE_DBC, dbc));
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, fHandle); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    SQLHSTMT handle() const { return fHandle; }
    void check(SQLRETURN rc) const { db::check(rc, SQL_HANDLE_STMT, fHandle); }

private:
    SQLHSTMT fHandle = SQL_NULL_HSTMT;
};

// The result also decides which C type readValue asks the driver for. A type without a case is
// read as text.
TFieldType fieldType(SQLSMALLINT sqlType, SQLSMALLINT scale)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID: return ftString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_TINYINT:
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_BIT: return ftBoolean;
    // A DECIMAL with 2 decimals is read as currency; one with 6 has more than the four allowed
    // here and goes to a double.
    case SQL_DECIMAL:
    case SQL_NUMERIC: return scale <= 4 ? ftCurrency : ftFloat; // money and amounts stay exact
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ftFloat;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP: return ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ftBlob;
    default: return ftString;
    }
}

// Reads a column in pieces until the driver has given it all.
template <typename Char>
bool readLong(const Statement &st, SQLUSMALLINT column, SQLSMALLINT cType, std::basic_string<Char> &out)
{
    // False stands for SQL NULL, while true with an empty out is an empty value.
    out.clear();
    Char buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(st.handle(), column, cType, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        st.check(rc);
        if (indicator == SQL_NULL_DATA)
            return false;
        // Character pieces end with a terminator that is not data, so a full buffer yields 4095
        // characters; binary pieces have none and yield 4096 bytes.
        const std::size_t terminator = cType == SQL_C_BINARY ? 0 : 1;
        std::size_t got = sizeof buffer / sizeof(Char) - terminator;
        // The indicator gives the bytes that remained before this call. For 5000 wide characters
        // it is 10000 and 4095 are taken, then 1810 and the last 905 are taken. SQL_NO_TOTAL means
        // the driver does not know, so a full piece is assumed.
        if (indicator != SQL_NO_TOTAL && std::size_t(indicator) / sizeof(Char) < got)
            got = std::size_t(indicator) / sizeof(Char);
        out.append(buffer, got);
        // A cut piece comes back as SQL_SUCCESS_WITH_INFO and keeps the loop going; plain success
        // marks the last piece.
        if (rc == SQL_SUCCESS)
            return true;
    }
}

// Reads one cell of the current row, with an invalid QVariant for NULL. The indicator must be
// looked at before the value, because the driver leaves the variable unset for NULL.
QVariant readValue(const Statement &st, SQLUSMALLINT column, TFieldType type)
{
    SQLLEN indicator = 0;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        // The integer types share a 64-bit read; the driver does the widening.
        SQLBIGINT v = 0;
        st.check(SQLGetData(st.handle(), column, SQL_C_SBIGINT, &v, 0, &indicator));
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(v));
    }
    case ftBoolean: {
        unsigned char v = 0;
        st.check(SQLGetData(st.handle(), column, SQL_C_BIT, &v, 0, &indicator));
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(v != 0);
    }
    case ftFloat: {
        double v = 0;
        st.check(SQLGetData(st.handle(), column, SQL_C_DOUBLE, &v, 0, &indicator));
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(v);
    }
    case ftCurrency: {
        // As text, so no binary fraction creeps in.
        char text[64] = {};
        st.check(SQLGetData(st.handle(), column, SQL_C_CHAR, text, sizeof text, &indicator));
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        rtl::Currency value;
        // Text that does not parse is handed on as a string rather than lost. Otherwise the
        // QVariant holds the integer Raw, the same form that bind takes back through FromRaw.
        if (!rtl::TryStrToCurr(QString::fromLatin1(text).trimmed(), value, sqlNumbers()))
            return QVariant(QString::fromLatin1(text));
        return QVariant(qlonglong(value.Raw));
    }
    case ftDateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        st.check(SQLGetData(st.handle(), column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        rtl::TDateTime value = 0;
        // A zero year means that there is no date part, so 30 December 1899, day zero of
        // TDateTime, is used: 18:00 alone becomes 0.75. The fraction counts nanoseconds, so
        // 250000000 gives 250 ms.
        rtl::TryEncodeDateTime(ts.year ? ts.year : 1899, ts.year ? ts.month : 12, ts.year ? ts.day : 30, ts.hour,
                               ts.minute, ts.second, int(ts.fraction / 1000000), value);
        return QVariant(value);
    }
    case ftBlob: {
        std::basic_string<char> bytes;
        if (!readLong(st, column, SQL_C_BINARY, bytes))
            return QVariant();
        return QVariant(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    // Strings and memos share this path, so neither is limited by a fixed buffer.
    default: {
        std::u16string text;
        if (!readLong(st, column, SQL_C_WCHAR, text))
            return QVariant();
        return QVariant(QString::fromUtf16(text.data(), qsizetype(text.size())));
    }
    }
}

// Holds one connection for its lifetime. The environment is created first, then the connection,
// then a statement local to each call; release takes the first two down in reverse order.
class OdbcBackend final : public Backend {
public:
    OdbcBackend(const QString &connectionString, const TOpenRequest &request)
    {
        check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &fEnv), SQL_HANDLE_ENV, SQL_NULL_HANDLE);
        // The version must be set before a connection handle can be allocated from this
        // environment.
        SQLSetEnvAttr(fEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        check(SQLAllocHandle(SQL_HANDLE_DBC, fEnv, &fDbc), SQL_HANDLE_ENV, fEnv);
        // The login time-out counts only if it is set before connecting. Zero or less keeps the
        // driver's default.
        if (request.ConnectionTimeout > 0)
            SQLSetConnectAttr(fDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(request.ConnectionTimeout)), 0);
        std::u16string text = wide(connectionString);
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc = SQLDriverConnectW(fDbc, nullptr, sqlw(text), SQLSMALLINT(text.size()), out,
                                               SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
        // A constructor that throws does not run its destructor, hence the explicit release. The
        // message is read first because release frees the handle that holds it.
        if (!SQL_SUCCEEDED(rc)) {
            const QString message = diagnostics(SQL_HANDLE_DBC, fDbc);
            release();
            throw EDatabaseError(message);
        }
        fConnected = true;
        if (request.ReadOnly)
            SQLSetConnectAttr(fDbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    }

    ~OdbcBackend() override { release(); }

    QStringList TableNames(bool systemTables) override
    {
        Statement st(fDbc);
        std::u16string types = wide(systemTables ? QStringLiteral("TABLE,SYSTEM TABLE") : QStringLiteral("TABLE"));
        st.check(SQLTablesW(st.handle(), nullptr, 0, nullptr, 0, nullptr, 0, sqlw(types), SQLSMALLINT(types.size())));
        // Column 3 of the SQLTables result is the table name.
        return column(st, 3);
    }

    QStringList FieldNames(const QString &table) override
    {
        Statement st(fDbc);
        std::u16string name = wide(table);
        st.check(SQLColumnsW(st.handle(), nullptr, 0, nullptr, 0, sqlw(name), SQLSMALLINT(name.size()), nullptr, 0));
        // Column 4 of the SQLColumns result is the column name. An unknown table gives an empty
        // result rather than an error, so emptiness is what raises the exception.
        const QStringList names = column(st, 4);
        if (names.isEmpty())
            throw EDatabaseError(QStringLiteral("La table « %1 » n'existe pas.").arg(table));
        return names;
    }

    // Prepares, binds, executes, describes the columns and then copies the rows out, so the result
    // no longer depends on the statement once it returns.
    TResultSet Execute(const QString &sql, const QList<TParameter> &parameters, int timeoutSeconds) override
    {
        Statement st(fDbc);
        if (timeoutSeconds > 0)
            SQLSetStmtAttr(st.handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
        std::u16string text = wide(sql);
        st.check(SQLPrepareW(st.handle(), sqlw(text), SQLINTEGER(text.size())));
        // Sized once and kept until after SQLExecute: the driver stores the addresses given by
        // bind and reads them only at execution, so the elements must not move.
        Bound bound(parameters.size());
        for (int i = 0; i < parameters.size(); ++i)
            bind(st, SQLUSMALLINT(i + 1), parameters[i], bound[i]);
        const SQLRETURN rc = SQLExecute(st.handle());
        TResultSet result;
        // An UPDATE or DELETE that matches no row may answer SQL_NO_DATA. It is a normal outcome,
        // and check would throw on it.
        if (rc == SQL_NO_DATA)
            return result;
        st.check(rc);
        // Stays at -1 when the driver gives no count, which is common for a SELECT.
        SQLLEN affected = -1;
        if (SQL_SUCCEEDED(SQLRowCount(st.handle(), &affected)))
            result.RowsAffected = int(affected);
        SQLSMALLINT columns = 0;
        st.check(SQLNumResultCols(st.handle(), &columns));
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
            SQLULEN size = 0;
            st.check(SQLDescribeColW(st.handle(), SQLUSMALLINT(c), name, SQLSMALLINT(std::size(name)), &nameLength, &sqlType,
                                     &size, &scale, &nullable));
            result.Columns << TColumn{QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                                         std::min<qsizetype>(nameLength, 255)),
                                      fieldType(sqlType, scale)};
        }
        // A statement without result columns has no cursor, and fetching from it would be an
        // error, so the loop is skipped.
        while (columns > 0) {
            const SQLRETURN fetched = SQLFetch(st.handle());
            if (fetched == SQL_NO_DATA)
                break;
            st.check(fetched);
            QVariantList row;
            row.reserve(columns);
            // Columns are read from left to right because many drivers allow SQLGetData only in
            // rising order.
            for (SQLSMALLINT c = 1; c <= columns; ++c)
                row << readValue(st, SQLUSMALLINT(c), result.Columns[c - 1].DataType);
            result.Rows << row;
        }
        return result;
    }

private:
    // Storage for one parameter, alive until execution. The kind of value decides which field is
    // used; indicator holds a byte count or SQL_NULL_DATA.
    struct BoundValue {
        std::u16string text;
        SQLBIGINT integer = 0;
        double real = 0;
        SQL_TIMESTAMP_STRUCT timestamp{};
        SQLLEN indicator = 0;
    };
    using Bound = std::vector<BoundValue>;

    // The order of the tests matters: null first, then dates, then currency, and only then the
    // QVariant's own type. A declared date or currency would otherwise be sent as a plain number.
    static void bind(const Statement &st, SQLUSMALLINT index, const TParameter &p, BoundValue &b)
    {
        const QVariant &v = p.Value;
        if (v.isNull()) {
            b.indicator = SQL_NULL_DATA;
            // A null needs some SQL type, so it goes as a one-character string with no data; the
            // indicator alone carries the meaning.
            st.check(SQLBindParameter(st.handle(), index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                                      &b.indicator));
            return;
        }
        rtl::TDateTime date = 0;
        bool isDate = false;
        if (v.typeId() == QMetaType::QDate) {
            isDate = true;
            date = rtl::QDateTimeToDateTime(v.toDate().startOfDay());
        } else if (v.typeId() == QMetaType::QDateTime) {
            isDate = true;
            // Both Qt date types are turned into a TDateTime, so they share the decoding below
            // with a plain number declared as ftDateTime, which is already a day count.
            date = rtl::QDateTimeToDateTime(v.toDateTime());
        } else if (p.DataType == ftDateTime) {
            isDate = true;
            date = v.toDouble();
        }
        if (isDate) {
            rtl::Word y, m, d, h, n, s, ms;
            rtl::DecodeDateTime(date, y, m, d, h, n, s, ms);
            // Milliseconds become nanoseconds: 250 gives 250000000. The size 23 with 3 decimals is
            // the length of yyyy-mm-dd hh:mm:ss.mmm.
            b.timestamp = SQL_TIMESTAMP_STRUCT{SQLSMALLINT(y), m, d, h, n, s, SQLUINTEGER(ms) * 1000000u};
            st.check(SQLBindParameter(st.handle(), index, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                      &b.timestamp, 0, nullptr));
            return;
        }
        if (p.DataType == ftCurrency) {
            // A double is an amount; any other type is read as the raw integer that readValue
            // returns. Passing an amount as an integer would therefore be misread.
            const rtl::Currency c = v.typeId() == QMetaType::Double ? rtl::Currency::FromDouble(v.toDouble())
                                                                     : rtl::Currency::FromRaw(v.toLongLong());
            b.text = wide(rtl::CurrToStr(c, sqlNumbers()));
            // The length is in bytes, not characters: "12.5" gives 8. Sending text avoids a binary
            // fraction.
            b.indicator = SQLLEN(b.text.size() * sizeof(char16_t));
            st.check(SQLBindParameter(st.handle(), index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_DECIMAL, 19, 4, b.text.data(),
                                      b.indicator, &b.indicator));
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            b.integer = v.toLongLong();
            st.check(SQLBindParameter(st.handle(), index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.integer, 0,
                                      nullptr));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            b.real = v.toDouble();
            st.check(SQLBindParameter(st.handle(), index, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.real, 0,
                                      nullptr));
            return;
        default:
            // Strings and the remaining types go as text. The column size is at least 1, so an
            // empty string is not declared with size 0, while its indicator stays 0.
            b.text = wide(v.toString());
            b.indicator = SQLLEN(b.text.size() * sizeof(char16_t));
            st.check(SQLBindParameter(st.handle(), index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      std::max<SQLULEN>(1, b.text.size()), 0, b.text.data(), b.indicator, &b.indicator));
        }
    }

    // Runs through the remaining rows and gathers one column as text. NULL cells are skipped, so
    // the list can be shorter than the number of rows.
    static QStringList column(const Statement &st, SQLUSMALLINT index)
    {
        QStringList values;
        for (;;) {
            const SQLRETURN rc = SQLFetch(st.handle());
            if (rc == SQL_NO_DATA)
                break;
            st.check(rc);
            std::u16string text;
            if (readLong(st, index, SQL_C_WCHAR, text))
                values << QString::fromUtf16(text.data(), qsizetype(text.size()));
        }
        return values;
    }

    // Disconnects, frees the connection and then the environment, as ODBC refuses to free a handle
    // that still has dependants. The handles are reset, so a second call does nothing.
    void release()
    {
        if (fDbc != SQL_NULL_HDBC) {
            if (fConnected)
                SQLDisconnect(fDbc);
            SQLFreeHandle(SQL_HANDLE_DBC, fDbc);
            fDbc = SQL_NULL_HDBC;
        }
        if (fEnv != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, fEnv);
            fEnv = SQL_NULL_HENV;
        }
        fConnected = false;
    }

    SQLHENV fEnv = SQL_NULL_HENV;
    SQLHDBC fDbc = SQL_NULL_HDBC;
    bool fConnected = false;
};

} // namespace

// Never returns null: a failed connection leaves as EDatabaseError from the constructor.
std::unique_ptr<Backend> OpenOdbc(const QString &odbcConnectionString, const TOpenRequest &request)
{
    return std::make_unique<OdbcBackend>(odbcConnectionString, request);
}

} // namespace db
