/*
 * Turns the user tables of an Access file held in memory into an in-memory SQLite database, with
 * one CREATE TABLE and one prepared INSERT per table, in a single transaction. The column's kind
 * decides whether a cell is decoded from the raw page bytes or taken from a buffer that libmdb
 * filled. The parent forks, and the child does this work and answers on a pipe with a status byte,
 * an eight-byte length and a payload, which is the database or the error text. The parent accepts
 * an answer only if the payload has the announced length, so a child that dies midway counts as a
 * failure.
 */
#include "platform/db/MdbImport_p.h"

#include "platform/db/AccessEngine.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// libmdb cuts a text or memo at its bind size: 64 KiB keeps long memos whole.
constexpr std::size_t kBindSize = 1 << 16;

// How a cell is stored, which decides how bindValue reads it. Text covers three Access types
// because libmdb delivers them as strings; None has no reader and yields NULL.
enum class Kind { Bool, Byte, Int16, Int32, Money, Single, Double, Date, Binary, Text, Ole, Number, None };

// A type without a case becomes None, so its column still exists in SQLite and is filled with
// NULL. Keep this switch in step with the one in declared.
Kind kindOf(int type)
{
    switch (type) {
    case MDB_BOOL: return Kind::Bool;
    case MDB_BYTE: return Kind::Byte;
    case MDB_INT: return Kind::Int16;
    case MDB_LONGINT: return Kind::Int32;
    case MDB_MONEY: return Kind::Money;
    case MDB_FLOAT: return Kind::Single;
    case MDB_DOUBLE: return Kind::Double;
    case MDB_DATETIME: return Kind::Date;
    case MDB_BINARY: return Kind::Binary;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return Kind::Text;
    case MDB_OLE: return Kind::Ole;
    case MDB_NUMERIC: return Kind::Number;
    default: return Kind::None;
    }
}

// The word returned goes straight into CREATE TABLE, where SQLite derives the column affinity from
// it: SMALLINT gives integer affinity, LONGTEXT gives text, CURRENCY gives numeric.
const char *declared(int type)
{
    switch (type) {
    case MDB_BOOL: return "BOOLEAN";
    case MDB_BYTE: return "TINYINT";
    case MDB_INT: return "SMALLINT";
    case MDB_LONGINT: return "INTEGER";
    case MDB_MONEY: return "CURRENCY";
    case MDB_FLOAT: return "REAL";
    case MDB_DOUBLE: return "DOUBLE";
    case MDB_DATETIME: return "DATETIME";
    case MDB_BINARY: return "BINARY";
    case MDB_TEXT: return "TEXT COLLATE JET";
    case MDB_MEMO: return "LONGTEXT COLLATE JET";
    case MDB_REPID: return "GUIDTEXT";
    case MDB_OLE: return "LONGBINARY";
    case MDB_NUMERIC: return "DECIMAL";
    default: return "INTEGER";
    }
}

// Makes an SQL identifier by doubling inner quotes: a"b becomes "a""b". The name must not be null.
std::string quoted(const char *name)
{
    std::string out = "\"";
    for (const char *p = name; *p; ++p) {
        if (*p == '"')
            out += '"';
        out += *p;
    }
    return out + '"';
}

// Copies with memcpy because a field can start at an unaligned offset in the page. Nothing here
// checks the length, so callers compare it with the size of T first where a shorter field is
// possible.
template <typename T>
T raw(const MdbHandle *mdb, const MdbColumn *col)
{
    T value;
    std::memcpy(&value, mdb->pg_buf + col->cur_value_start, sizeof value); // little-endian file, little-endian host
    return value;
}

// Accepts several statements in one string. On failure SQLite allocates the message, hence the
// copy into error before sqlite3_free.
bool run(sqlite3 *db, const std::string &sql, std::string &error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : "?";
    sqlite3_free(message);
    return false;
}

// One source column with the buffer libmdb writes into. Once bound, libmdb holds the addresses of
// the text data and of length, so the object must stay where it is.
struct Column {
    MdbColumn *col;
    Kind kind;
    std::vector<char> text;
    // Rewritten by libmdb at each fetched row; it stays 0 for columns that are not bound.
    int length = 0;
};

// Binds one cell of the current row. A cell whose length does not fit its kind is stored as NULL
// and still counts as success; false means that SQLite refused the bind.
bool bindValue(MdbHandle *mdb, sqlite3_stmt *st, int index, Column &c)
{
    const MdbColumn *col = c.col;
    // This must come before the empty-length test below, which would turn a true value, whose
    // length is 0, into NULL.
    if (c.kind == Kind::Bool) // the value is the null bit: set means false
        return sqlite3_bind_int(st, index, col->cur_value_len ? 0 : 1) == SQLITE_OK;
    const int len = col->cur_value_len;
    // Length is the only sign of absence used here, so a zero-length text also ends up as NULL.
    if (len == 0 || c.kind == Kind::None)
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (c.kind) {
    case Kind::Byte: return sqlite3_bind_int(st, index, raw<std::uint8_t>(mdb, col)) == SQLITE_OK;
    case Kind::Int16:
        return len == 2 ? sqlite3_bind_int(st, index, raw<std::int16_t>(mdb, col)) == SQLITE_OK : sqlite3_bind_null(st, index) == SQLITE_OK;
    case Kind::Int32:
        return len == 4 ? sqlite3_bind_int64(st, index, raw<std::int32_t>(mdb, col)) == SQLITE_OK : sqlite3_bind_null(st, index) == SQLITE_OK;
    // The file holds a 64-bit count of ten-thousandths: 123400 becomes 12.34.
    case Kind::Money:
        if (len != 8)
            return sqlite3_bind_null(st, index) == SQLITE_OK;
        return sqlite3_bind_double(st, index, double(raw<std::int64_t>(mdb, col)) / 10000.0) == SQLITE_OK;
    case Kind::Single:
        return len == 4 ? sqlite3_bind_double(st, index, raw<float>(mdb, col)) == SQLITE_OK : sqlite3_bind_null(st, index) == SQLITE_OK;
    case Kind::Double:
        return len == 8 ? sqlite3_bind_double(st, index, raw<double>(mdb, col)) == SQLITE_OK : sqlite3_bind_null(st, index) == SQLITE_OK;
    case Kind::Date: {
        // The stored day count itself: libmdb's text loses years outside 1900-9998.
        if (len != 8)
            return sqlite3_bind_null(st, index) == SQLITE_OK;
        return sqlite3_bind_double(st, index, DateTimeToJulian(raw<double>(mdb, col))) == SQLITE_OK;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the bound value no longer depends on the
    // page buffer, which later reads reuse.
    case Kind::Binary:
        return sqlite3_bind_blob(st, index, mdb->pg_buf + col->cur_value_start, len, SQLITE_TRANSIENT) == SQLITE_OK;
    case Kind::Text: return sqlite3_bind_text(st, index, c.text.data(), c.length, SQLITE_TRANSIENT) == SQLITE_OK;
    // The std::string limits the text to the fetched length and ends it with a null for strtod.
    // When no number can be read, end stays at the start and the cell becomes NULL.
    case Kind::Number: {
        const std::string text(c.text.data(), std::size_t(c.length));
        char *end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str())
            return sqlite3_bind_null(st, index) == SQLITE_OK;
        return sqlite3_bind_double(st, index, v) == SQLITE_OK;
    }
    case Kind::Ole: {
        size_t size = 0;
        void *data = mdb_ole_read_full(mdb, c.col, &size);
        if (!data)
            return sqlite3_bind_null(st, index) == SQLITE_OK;
        // Ownership passes to SQLite, which calls free on the buffer when it is done with it, even
        // if the bind fails.
        return sqlite3_bind_blob64(st, index, data, size, free) == SQLITE_OK;
    }
    default: return sqlite3_bind_null(st, index) == SQLITE_OK;
    }
}

// Creates and fills one table. After a failure the table may be left half filled, so the caller
// has to abandon the whole database.
bool importTable(MdbHandle *mdb, MdbCatalogEntry *entry, sqlite3 *db, std::string &error)
{
    MdbTableDef *table = mdb_read_table(entry);
    if (!table) {
        error = std::string("table illisible : ") + entry->object_name;
        return false;
    }
    mdb_read_columns(table);
    std::vector<Column> columns;
    std::string create = "CREATE TABLE " + quoted(table->name) + " (";
    std::string insert = "INSERT INTO " + quoted(table->name) + " VALUES (";
    // Both statements grow together, keeping placeholder order equal to column order. Two columns
    // give "a" INTEGER, "b" DOUBLE on one side and ?,? on the other.
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        create += (i ? ", " : "") + quoted(col->name) + ' ' + declared(col->col_type);
        insert += i ? ",?" : "?";
        columns.push_back(Column{col, kindOf(col->col_type), {}, 0});
    }
    create += ")";
    insert += ")";
    // Binding waits until the vector is complete: a later push_back could move the elements and
    // leave libmdb with stale addresses for length.
    for (unsigned i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        // Only the columns whose text libmdb must build are bound; the others are read raw.
        if (c.kind == Kind::Text || c.kind == Kind::Number || c.kind == Kind::Ole || c.kind == Kind::Bool) {
            c.text.assign(kBindSize, 0);
            // libmdb counts columns from 1, hence i + 1.
            mdb_bind_column(table, int(i + 1), c.text.data(), &c.length);
        }
    }
    sqlite3_stmt *st = nullptr;
    // The INSERT can be prepared only once its table exists, so the order of these two operands
    // matters.
    bool ok = run(db, create, error) && sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        mdb_rewind_table(table);
        while (ok && mdb_fetch_row(table)) {
            for (unsigned i = 0; ok && i < columns.size(); ++i)
                ok = bindValue(mdb, st, int(i + 1), columns[i]);
            // An INSERT returns no rows, so SQLITE_DONE is its one successful outcome. The reset
            // that follows makes the statement usable for the next row.
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        if (!ok)
            error = sqlite3_errmsg(db);
    } else if (error.empty()) {
        // A failed CREATE has already filled error through run; an empty one means that the
        // prepare failed.
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    mdb_free_tabledef(table);
    return ok;
}

// A pipe may take fewer bytes than offered, so the loop moves on by what was accepted and retries
// after a signal.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

// Sets database only on success. Once the file is open, failures clear ok rather than return, so
// both handles are closed at the end.
bool ImportMdb(const QByteArray &image, QByteArray &database, std::string &error)
{
    MdbHandle *mdb = mdb_open_buffer(const_cast<char *>(image.constData()), std::size_t(image.size()), MDB_NOFLAGS);
    if (!mdb) {
        error = "format de fichier non reconnu";
        return false;
    }
    // libmdb may write this many bytes into a bound buffer, so the value must not exceed the size
    // that importTable gives its buffers.
    mdb_set_bind_size(mdb, kBindSize);
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK;
    if (ok)
        RegisterJetFunctions(db); // the tables name its collation
    // No rollback is needed, since a failed import is thrown away with its memory database. That
    // allows journalling to be off and one transaction to span the tables.
    ok = ok && run(db, "PRAGMA journal_mode=OFF; BEGIN", error);
    if (ok && !mdb_read_catalog(mdb, MDB_TABLE)) {
        error = "catalogue illisible";
        ok = false;
    }
    for (unsigned i = 0; ok && i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // The first table that fails ends the loop and the whole import; no partial database is
        // returned.
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            ok = importTable(mdb, entry, db, error);
    }
    ok = ok && run(db, "COMMIT", error);
    if (ok) {
        sqlite3_int64 size = 0;
        // With flags 0 SQLite returns a separate allocation, which is copied into the QByteArray
        // and then released with sqlite3_free.
        unsigned char *data = sqlite3_serialize(db, "main", &size, 0);
        database = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        sqlite3_free(data);
    }
    sqlite3_close(db);
    mdb_close(mdb);
    return ok;
}

// Blocks until the child has answered or the deadline has passed. Database is set only on Done,
// and error is left untouched on TimedOut.
TImportResult ImportMdbInChild(const QByteArray &image, int timeoutSeconds, QByteArray &database, QString &error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return TImportResult::Failed;
    }
    // The child starts with its own view of image, so only the answer has to cross the pipe.
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return TImportResult::Failed;
    }
    if (pid == 0) {
        // The answer goes out on descriptor 3 and nothing else inherited stays open. libmdb
        // writes its warnings without end on some files: nobody reads them.
        const int answer = ::fcntl(fds[1], F_DUPFD, 10);
        // F_DUPFD placed the answer at descriptor 10 or above, so the dup2 calls onto 0 to 3
        // cannot overwrite it, even if the pipe itself received one of those low numbers.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::dup2(answer, 3);
        ::close_range(4, ~0u, 0);
        QByteArray built;
        std::string message;
        const bool ok = ImportMdb(image, built, message);
        const char status = ok ? 'D' : 'F';
        // Sent in the machine's own byte order, since both ends are the same program. A 20-byte
        // message makes an answer of 1 + 8 + 20 = 29 bytes.
        const std::uint64_t size = ok ? std::uint64_t(built.size()) : message.size();
        // The child then leaves through _exit, so exit handlers and unflushed stdio buffers copied
        // from the parent do not run or get written a second time.
        const bool sent = writeAll(3, &status, 1) && writeAll(3, reinterpret_cast<const char *>(&size), sizeof size)
                          && writeAll(3, ok ? built.constData() : message.data(), size);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);

    using Clock = std::chrono::steady_clock;
    // A time-out of zero or less becomes one second. The steady clock keeps the deadline
    // unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, timeoutSeconds));
    QByteArray received;
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits for the time left but at most one second: 250 ms left gives 250, 8000 gives 1000.
        // The loop then checks the deadline again.
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file. It can arrive only because the parent has closed its own copy of
        // the write end.
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    ::close(fds[0]);
    // The kill has to come before waitpid, which would otherwise wait for a child that may never
    // finish.
    if (timedOut)
        ::kill(pid, SIGKILL);
    // Reaps the child so that no zombie remains. Its exit status is not consulted; the answer's
    // length shows whether it is complete.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return TImportResult::TimedOut;

    std::uint64_t size = 0;
    // The header alone takes 9 bytes. Fewer means that the child ended before it could answer, as
    // after a crash.
    if (received.size() < qsizetype(1 + sizeof size)) {
        error = QStringLiteral("lecture interrompue");
        return TImportResult::Failed;
    }
    std::memcpy(&size, received.constData() + 1, sizeof size);
    const QByteArray payload = received.mid(1 + sizeof size);
    // Catches a child that stopped during the payload: 5000 bytes announced and 4096 received is a
    // failure, not a shorter database.
    if (std::uint64_t(payload.size()) != size) {
        error = QStringLiteral("lecture interrompue");
        return TImportResult::Failed;
    }
    if (received[0] != 'D') {
        error = QString::fromUtf8(payload);
        return TImportResult::Failed;
    }
    database = payload;
    return TImportResult::Done;
}

} // namespace db
