/*
 * Checks the Access engine from opening a base to the values of its rows. Real sample files are
 * read through TAccessDatabase and compared with what the mdbtools programs print for the same
 * file, so mdb-sql, mdb-json and mdb-export must be on the path. The Jet functions, the XOR
 * rewriting and the two accounting statements are checked against worked results, mostly on a
 * small SQLite base that the AccountingBase fixture writes and opens before each of its tests.
 * Other tests cover damaged files, refused files, writes, parameters and time-outs.
 */
#include "platform/db/AccessEngine.h"

#include "db_fixtures.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

using namespace db;
using dbtest::SampleBase;

namespace {

TResultSet Query(TAccessDatabase &base, const QString &sql)
{
    return base.Execute(sql);
}

// The rows as mdb-sql prints them: fields joined by "|", NULL empty.
QByteArray AsMdbSqlText(const TResultSet &rs)
{
    // Each row ends in a newline, the last one included, so a result without rows gives an empty
    // text. NULL and an empty string look the same here.
    QByteArray out;
    for (const QVariantList &row : rs.Rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QString() : v.toString());
        out += cells.join(u'|').toUtf8() + '\n';
    }
    return out;
}

// Runs the query through the mdb-sql program to get a reference answer. The options turn off table
// drawing, footer and header, which leaves bare rows that AsMdbSqlText() can reproduce.
QByteArray MdbSql(const QString &file, const QString &query)
{
    QTemporaryDir dir;
    QFile input(dir.filePath(QStringLiteral("q.sql")));
    EXPECT_TRUE(input.open(QIODevice::WriteOnly));
    input.write(query.toUtf8() + '\n');
    // Closing flushes the query to disk; the program started next reads the file by name and could
    // otherwise find it empty.
    input.close();
    QProcess p;
    p.start(QStringLiteral("mdb-sql"), {QStringLiteral("-P"), QStringLiteral("-F"), QStringLiteral("-H"), QStringLiteral("-d"),
                                        QStringLiteral("|"), QStringLiteral("-i"), input.fileName(), file});
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.readAllStandardOutput();
}

// mdb-json writes one object per line and escapes line breaks inside values, so the number of
// newlines is the number of rows.
int MdbJsonRows(const QString &file, const QString &table)
{
    QProcess p;
    p.start(QStringLiteral("mdb-json"), {file, table});
    EXPECT_TRUE(p.waitForFinished(60000));
    return int(p.readAllStandardOutput().count('\n'));
}

} // namespace

TEST(AccessEngine, ReadsTheThreeSampleFormatsTableByTable)
{
    struct Case {
        const char *file;
        TAccessFormat format;
        // Compared as a list, so the order in which the engine returns the tables counts as well
        // as their names.
        QStringList tables;
        QString table;
        QStringList columns;
    };
    const Case cases[] = {
        {"nwind.mdb", afJet3,
         {"Order Details", "Orders", "Products", "Shippers", "Categories", "Customers", "Employees", "Suppliers", "Umsätze"},
         "Products",
         {"ProductID", "ProductName", "SupplierID", "CategoryID", "QuantityPerUnit", "UnitPrice", "UnitsInStock",
          "UnitsOnOrder", "ReorderLevel", "Discontinued"}},
        {"DateTestDatabase.mdb", afJet4, {"DateTest"}, "DateTest",
         {"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}},
        {"ASampleDatabase.accdb", afAce, {"Asset Items"}, "asset items",
         {"Asset No", "Asset Category", "Make", "Model", "Description", "Owner", "Serial No", "Acquired", "Cost",
          "Warranty", "Tax Scale", "Supplier No", "Comments"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto base = TAccessDatabase::Open(SampleBase(c.file), 60);
        EXPECT_EQ(base->Format(), c.format);
        EXPECT_EQ(base->TableNames(), c.tables);
        // The last case asks for 'asset items' although the base lists 'Asset Items': the table
        // lookup must ignore case.
        EXPECT_EQ(base->FieldNames(c.table), c.columns);
        for (const QString &table : c.tables) {
            // The brackets are needed for names with a space, such as Order Details.
            const TResultSet rs = Query(*base, QStringLiteral("SELECT * FROM [%1]").arg(table));
            EXPECT_EQ(rs.Rows.size(), MdbJsonRows(SampleBase(c.file), table)) << table.toStdString();
        }
    }
}

TEST(AccessEngine, TextsKeepTheirAccentsAndNumbersTheirTypes)
{
    auto base = TAccessDatabase::Open(SampleBase("nwind.mdb"), 60);
    TResultSet rs = Query(*base, QStringLiteral("SELECT CompanyName, Address, City FROM Customers WHERE CustomerID = 'BERGS'"));
    ASSERT_EQ(rs.Rows.size(), 1);
    EXPECT_EQ(rs.Rows[0], (QVariantList{QStringLiteral("Berglunds snabbköp"), QStringLiteral("Berguvsvägen  8"), QStringLiteral("Luleå")}));
    EXPECT_EQ(rs.Columns[0].DataType, ftString);

    rs = Query(*base, QStringLiteral("SELECT ProductID, UnitPrice, Discontinued FROM Products WHERE ProductID IN (1, 5) ORDER BY ProductID"));
    ASSERT_EQ(rs.Rows.size(), 2);
    // The declared column types must survive the conversion. A currency value arrives as an
    // integer of ten-thousandths, so 21.35 is read as 213500.
    EXPECT_EQ(rs.Columns[0].DataType, ftInteger);
    EXPECT_EQ(rs.Columns[1].DataType, ftCurrency);
    EXPECT_EQ(rs.Columns[2].DataType, ftBoolean);
    EXPECT_EQ(rs.Rows[0][1].toLongLong(), 180000); // 18.0000 in ten-thousandths
    EXPECT_EQ(rs.Rows[1][1].toLongLong(), 213500); // 21.35
    EXPECT_EQ(rs.Rows[0][2].toBool(), false);
    EXPECT_EQ(rs.Rows[1][2].toBool(), true);

    // An amount compared as Jet compares it: 18.00 is not above 80.
    rs = Query(*base, QStringLiteral("SELECT count(*) FROM Products WHERE UnitPrice > 80"));
    // The literal 80 is in whole units while 18.00 is delivered as 180000. Comparing those raw
    // numbers would let nearly any price through, so the engine has to bring both to one scale.
    EXPECT_EQ(rs.Rows[0][0].toLongLong(), 4);

    // OLE objects come whole, byte for byte as mdbtools exports them.
    QProcess hex;
    hex.start(QStringLiteral("mdb-export"), {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-d"), QStringLiteral("|"),
                                             SampleBase("nwind.mdb"), QStringLiteral("Categories")});
    ASSERT_TRUE(hex.waitForFinished(60000));
    const QList<QByteArray> lines = hex.readAllStandardOutput().split('\n');
    ASSERT_GT(lines.size(), 1);
    const QByteArray picture = lines[1].split('|').value(3);
    ASSERT_GT(picture.size(), 1000);
    rs = Query(*base, QStringLiteral("SELECT hex(Picture) FROM Categories WHERE CategoryID = 1"));
    EXPECT_EQ(rs.Rows[0][0].toString().toLatin1(), picture.mid(1, picture.size() - 2)); // without its quotes

    rs = Query(*base, QStringLiteral("SELECT count(*) FROM [Umsätze]"));
    EXPECT_EQ(rs.Rows[0][0].toLongLong(), MdbJsonRows(SampleBase("nwind.mdb"), QStringLiteral("Umsätze")));
}

TEST(AccessEngine, DatesComeFromTheStoredDayCount)
{
    // The 8-byte day counts stored in the file (days from 30/12/1899); libmdb's own text
    // turns the years 9999, 1898 and 632 into "1900-01-00".
    struct Row {
        int id;
        double dateTime, date, time;
        int year;
    };
    const Row rows[] = {
        {1, 44532, 44532, 44532, 2021},
        {2, 2958101, 2958101, 2958101, 9999},
        {3, -728, -363, 2, 1898},
        {4, -463126, -462760, -462395, 632},
    };
    auto base = TAccessDatabase::Open(SampleBase("DateTestDatabase.mdb"), 60);
    // Sorting by IDCol makes row i of the result match entry i of the table above.
    const TResultSet rs = Query(*base, QStringLiteral("SELECT IDCol, DateTimeCol, DateCol, TimeCol FROM DateTest WHERE IDCol <= 4 ORDER BY IDCol"));
    ASSERT_EQ(rs.Rows.size(), 4);
    EXPECT_EQ(rs.Columns[1].DataType, ftDateTime);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(rs.Rows[i][0].toInt(), rows[i].id);
        EXPECT_EQ(rs.Rows[i][1].toDouble(), rows[i].dateTime);
        EXPECT_EQ(rs.Rows[i][2].toDouble(), rows[i].date);
        EXPECT_EQ(rs.Rows[i][3].toDouble(), rows[i].time);
        rtl::Word y, m, d;
        // Decoding goes through the run-time library's own calendar, so this also checks that
        // negative day counts give the right year.
        rtl::DecodeDate(rs.Rows[i][1].toDouble(), y, m, d);
        EXPECT_EQ(y, rows[i].year);
    }
    // Julian numbers order as dates do, the years before 1900 and 1000 included.
    const TResultSet before = Query(*base, QStringLiteral("SELECT IDCol FROM DateTest WHERE DateTimeCol < CDATE('01/01/1900') ORDER BY DateTimeCol"));
    // Rows 1 and 2 fall after 1900. Row 4, in the year 632, must come before row 3, in 1898; a
    // comparison of unpadded text would get this wrong.
    ASSERT_EQ(before.Rows.size(), 2);
    EXPECT_EQ(before.Rows[0][0].toInt(), 4);
    EXPECT_EQ(before.Rows[1][0].toInt(), 3);
    const TResultSet text = Query(*base, QStringLiteral("SELECT FORMAT(DateCol, 'dd/mm/yyyy') FROM DateTest WHERE IDCol = 2"));
    EXPECT_EQ(text.Rows[0][0].toString(), QStringLiteral("01/01/9999"));
}

TEST(AccessEngine, SampleQueriesGiveTheRowsMdbtoolsGives)
{
    QFile script(SampleBase("nwind.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The script holds one query per line, so a query spread over two lines would break this split
    // and the count of 3 below.
    const QStringList queries = QString::fromUtf8(script.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(queries.size(), 3);
    auto base = TAccessDatabase::Open(SampleBase("nwind.mdb"), 60);
    for (const QString &query : queries) {
        SCOPED_TRACE(query.toStdString());
        QString sql = query.trimmed();
        // The engine gets the statement without its final semicolon, while mdb-sql receives the
        // line as written.
        if (sql.endsWith(u';'))
            sql.chop(1);
        const TResultSet rs = Query(*base, sql);
        // Guards the comparison below: if mdb-sql failed to start, its empty output would equal an
        // empty result and the test would pass for nothing.
        EXPECT_FALSE(rs.Rows.isEmpty());
        EXPECT_EQ(AsMdbSqlText(rs), MdbSql(SampleBase("nwind.mdb"), query));
    }
}

TEST(AccessEngine, ADamagedBaseFailsWithinTheTimeOut)
{
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("nwind.mdb"));
    QFile source(SampleBase("nwind.mdb"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // Keeps the first 1,500,000 bytes, so the beginning of the file is intact and the trouble
    // comes later, while the content is being read.
    target.write(source.read(1500000));
    target.close();

    QElapsedTimer clock;
    clock.start();
    try {
        // The small time-out keeps the test short. The message must mention the time allowed,
        // which tells this failure from an unrecognised format.
        TAccessDatabase::Open(cut, 2);
        FAIL() << "the cut base opened";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(u"délai imparti")) << e.Message().toStdString();
    }
    // A wide margin over the time-out, for slow machines; the point is that the call returns at
    // all.
    EXPECT_LT(clock.elapsed(), 30000);
    // The reader that never returned is gone, not left running or as a zombie.
    errno = 0;
    // With WNOHANG, 0 would mean a child still running and a positive number a finished one that
    // nobody had collected. The value -1 with ECHILD means this process has no child left, so no
    // earlier test may leave one behind either.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // The providers tried after it fail at once instead of waiting again.
    clock.restart();
    // Same path and same time-out as before: staying under 2000 ms leaves no room for a second
    // full wait, so the first failure has to be remembered.
    EXPECT_THROW(TAccessDatabase::Open(cut, 2), EDatabaseError);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(AccessEngine, FilesThatAreNoBaseAreRefused)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("QCompta.mdb"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just words");
    f.close();
    // The first path exists but holds plain words, the second was never created. Each has its own
    // message, and both messages quote the full path.
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {text, QStringLiteral("Format de base de données non reconnu : '%1'.").arg(text)},
        {dir.filePath(QStringLiteral("absent.mdb")),
         QStringLiteral("Le fichier '%1' est introuvable.").arg(dir.filePath(QStringLiteral("absent.mdb")))},
    };
    for (const auto &c : cases) {
        try {
            TAccessDatabase::Open(c.path, 5);
            // Records the failure and goes on to the next case, where FAIL() would leave the test.
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Gives each test its own accounting base, written to a temporary directory and opened there.
// Members are destroyed in reverse order, so base is released before dir deletes the directory.
class AccountingBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file is SQLite under an .mdb name, and Open() accepts it: the content decides, not
        // the extension.
        path = dir.filePath(QStringLiteral("QCompta.mdb"));
        dbtest::WriteSqliteBase(path, dbtest::AccountingScript());
        base = TAccessDatabase::Open(path, 15);
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TAccessDatabase> base;
};

TEST_F(AccountingBase, JetFunctionsAnswerAsJetDoes)
{
    // A null QVariant stands for an expected NULL. FORMAT treats a string of digits as a number
    // and fills the mask from the right, so '01122023' loses its zero and gives 1/12/2023, which
    // CDATE still reads day first. Decimals use the French comma. The type counts ignore case: six
    // accounts are 'G' or 'g'. In the last case (0.30 - 0.10) + (0 - 0.20) must be exactly 0,
    // which binary floating point would miss by a tiny remainder.
    const struct {
        const char *expression;
        QVariant expected;
    } cases[] = {
        {"ISNUMERIC('401000')", 1},
        {"ISNUMERIC(' 12,5 ')", 1},
        {"ISNUMERIC('1.5e3')", 1},
        {"ISNUMERIC(12)", 1},
        {"ISNUMERIC('C0001')", 0},
        {"ISNUMERIC('')", 0},
        {"ISNUMERIC('-')", 0},
        {"ISNUMERIC(NULL)", 0},
        {"FORMAT('31122023','##/##/####')", "31/12/2023"},
        {"FORMAT('01122023','##/##/####')", "1/12/2023"},
        {"FORMAT(1234.5,'0.00')", "1234,50"},
        {"FORMAT(0.5,'#.##')", ",5"},
        {"FORMAT(7,'000')", "007"},
        {"FORMAT(-3.456,'0.0')", "-3,5"},
        {"FORMAT('abc','##')", "abc"},
        {"FORMAT(CDATE('31/12/2023'),'yyyy-mm-dd')", "2023-12-31"},
        {"date(CDATE('31/12/2023'))", "2023-12-31"},
        {"date(CDATE(FORMAT('01122023','##/##/####')))", "2023-12-01"},
        {"datetime(CDATE('2023-07-14 10:30:00'))", "2023-07-14 10:30:00"},
        {"CDATE(NULL)", QVariant()},
        {"(1=1 XOR 1=0)", 1},
        {"(1=1 XOR 2=2)", 0},
        {"(0 XOR 0)", 0},
        {"(NULL XOR 1)", QVariant()},
        {"(SELECT count(*) FROM Comptes WHERE Type = 'g')", 6},
        {"(SELECT count(*) FROM Comptes WHERE Type IN ('a'))", 3},
        {"(SELECT count(*) FROM Dossier1 WHERE NomVille = 'BESANÇON')", 1},
        {"(SELECT SUM(Debit - DebitHorsEx) FROM Comptes WHERE Numero = '609000')", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        const TResultSet rs = Query(*base, QStringLiteral("SELECT ") + QString::fromUtf8(c.expression));
        ASSERT_EQ(rs.Rows.size(), 1);
        const QVariant got = rs.Rows[0][0];
        // NULL is tested apart because toString() would make it equal to an empty text. The other
        // values are compared as text, so an integer 1 and a string "1" both pass.
        if (c.expected.isNull())
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        else
            EXPECT_EQ(got.toString(), c.expected.toString());
    }
    // A text that is no date raises an error, unlike NULL, which CDATE passes through.
    EXPECT_THROW(Query(*base, QStringLiteral("SELECT CDATE('pas une date')")), EDatabaseError);
}

// Each operand is first reduced to 0 or 1 by <>0, and the two results are then compared: 2 XOR 1
// becomes 1<>1, which is 0, where a plain 2<>1 would give 1. An operand ends at a keyword such as
// WHERE or ORDER BY or at its enclosing parenthesis, and a chain groups from the left. XOR inside
// quotes, brackets or a longer word is left alone.
TEST(RewriteJetSql, OnlyXorChanges)
{
    const struct {
        const char *jet;
        const char *sqlite;
    } cases[] = {
        {"SELECT a FROM t WHERE a<>0 XOR b<>0", "SELECT a FROM t WHERE (((a<>0)<>0)<>((b<>0)<>0))"},
        {"HAVING (SUM(x)  <> 0 xor SUM(y) <> 0) OR (z)", "HAVING ((((SUM(x)  <> 0)<>0)<>((SUM(y) <> 0)<>0))) OR (z)"},
        {"WHERE a XOR b XOR c ORDER BY a", "WHERE ((((a)<>0)<>((b)<>0))<>((c)<>0)) ORDER BY a"},
        {"SELECT 'a XOR b', [XOR], \"x xor y\" FROM t", "SELECT 'a XOR b', [XOR], \"x xor y\" FROM t"},
        {"SELECT Xorbit, a FROM t", "SELECT Xorbit, a FROM t"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RewriteJetSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
}

namespace {

// Joins with CR LF, so a line break may be the sole space between two words. In
// AccountsStatement() an XOR ends its line, and the rewriting must recognise it there too.
QString Statement(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")); }

// The balance from the entry lines up to a date, as the Quadratus bases are read.
QString EntriesStatement(const QString &date)
{
    // The first half adds up the lines of auxiliary accounts under their collective, the second
    // those of general accounts under their own number. ISNUMERIC drops accounts whose collective
    // is NULL or a word such as CLIENTS.
    QString sql = Statement({
        "SELECT DISTINCT",
        "  Comptes.Collectif as NoCompte,",
        "  (select DISTINCT co.Intitule FROM Comptes co WHERE co.Numero=Comptes.Collectif) as Intitule,",
        "  SUM(Ecritures.MontantTenuDebit) as Debit,",
        "  SUM(Ecritures.MontantTenuCredit) as Credit",
        "FROM Ecritures",
        "  INNER JOIN Comptes ON Ecritures.[NumeroCompte]=Comptes.[Numero]",
        "WHERE",
        "  ISNUMERIC(Comptes.Collectif) AND",
        "  Ecritures.TypeLigne='E' AND",
        "  Ecritures.PeriodeEcriture <= cdate(format('%0:s','##/##/####'))",
        "GROUP BY Comptes.Collectif",
        "UNION SELECT DISTINCT",
        "  Ecritures.NumeroCompte as NoCompte,",
        "  Comptes.Intitule as Intitule,",
        "  SUM(Ecritures.MontantTenuDebit) as Debit,",
        "  SUM(Ecritures.MontantTenuCredit) as Credit",
        "FROM Ecritures",
        "  INNER JOIN Comptes ON Ecritures.[NumeroCompte]=Comptes.[Numero]",
        "WHERE",
        "  ISNUMERIC(Comptes.Numero) AND",
        "  Comptes.Type='G' AND ",
        "  Ecritures.TypeLigne='E' AND",
        "  Ecritures.PeriodeEcriture <= cdate(format('%0:s','##/##/####'))",
        "GROUP BY Ecritures.NumeroCompte, Comptes.Intitule",
    });
    // Fills the date into both halves. It must be eight digits, day first: 31122023 becomes
    // 31/12/2023 through format and then a date through cdate.
    return sql.replace(QStringLiteral("%0:s"), date);
}

// The balance from the chart of accounts' totals, amounts outside the year removed.
QString AccountsStatement()
{
    // The HAVING clause, (debit XOR credit) OR (debit AND credit), keeps a group when at least one
    // of its totals is not zero. The NOT IN list stops a collective account from appearing a
    // second time in the second half. ISNUMERIC inside that list also removes NULL, and this
    // matters: NOT IN against a list that holds a NULL is never true, so the second half would
    // return nothing.
    return Statement({
        "SELECT DISTINCT",
        "  Comptes.Collectif as NoCompte,",
        "  (select DISTINCT co.Intitule FROM Comptes co WHERE co.Numero=Comptes.Collectif) as Intitule,",
        "  SUM(Comptes.Debit - Comptes.DebitHorsEx) as Debit,",
        "  SUM(Comptes.Credit - Comptes.CreditHorsEx) as Credit",
        "FROM Comptes",
        "WHERE",
        "  ISNUMERIC(Comptes.Collectif)",
        "GROUP BY Comptes.Collectif",
        "HAVING",
        "  (SUM(Comptes.Debit - Comptes.DebitHorsEx)  <> 0 XOR",
        "  SUM(Comptes.Credit - Comptes.CreditHorsEx) <> 0) OR",
        "  (SUM(Comptes.Debit - Comptes.DebitHorsEx)  <> 0 AND",
        "  SUM(Comptes.Credit - Comptes.CreditHorsEx) <> 0)",
        "UNION",
        "SELECT DISTINCT",
        "  Comptes.Numero as NoCompte,",
        "  Comptes.Intitule as Intitule,",
        "  SUM(Comptes.Debit - Comptes.DebitHorsEx) as Debit,",
        "  SUM(Comptes.Credit - Comptes.CreditHorsEx) as Credit",
        "FROM Comptes",
        "WHERE",
        "  ISNUMERIC(Comptes.Numero) AND",
        "  Comptes.Type = 'G' AND",
        "  Comptes.Numero not in",
        "    (SELECT DISTINCT Comptes.Collectif FROM Comptes WHERE  ISNUMERIC(Comptes.Collectif))",
        "GROUP BY Comptes.Numero, Comptes.Intitule",
        "HAVING",
        "  (SUM(Comptes.Debit - Comptes.DebitHorsEx)  <> 0 XOR",
        "  SUM(Comptes.Credit - Comptes.CreditHorsEx) <> 0) OR",
        "  (SUM(Comptes.Debit - Comptes.DebitHorsEx)  <> 0 AND",
        "  SUM(Comptes.Credit - Comptes.CreditHorsEx) <> 0)",
        "ORDER BY NoCompte",
    });
}

// Amounts are kept as integers so that the comparison, which covers the four members, is exact.
struct Balance {
    QString account;
    QString title;
    qint64 debit;  // ten-thousandths
    qint64 credit;
    bool operator==(const Balance &) const = default;
};

// Expects the columns in the order account, title, debit, credit. The sums arrive in whole units,
// so 120.00 becomes 1200000 through FromDouble(), which also rounds away any binary remainder.
std::vector<Balance> Balances(const TResultSet &rs)
{
    std::vector<Balance> out;
    for (int i = 0; i < rs.Rows.size(); ++i) {
        out.push_back({rs.Rows[i][0].toString(), rs.Rows[i][1].toString(),
                       rtl::Currency::FromDouble(rs.Rows[i][2].toDouble()).Raw,
                       rtl::Currency::FromDouble(rs.Rows[i][3].toDouble()).Raw});
    }
    // Sorted here because EntriesStatement() has no ORDER BY, so its row order must not decide the
    // outcome.
    std::sort(out.begin(), out.end(), [](const Balance &a, const Balance &b) { return a.account < b.account; });
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Balance. Without it a failed comparison would print raw bytes.
void PrintTo(const Balance &b, std::ostream *os)
{
    *os << b.account.toStdString() << " " << b.title.toStdString() << " " << b.debit << " " << b.credit;
}

} // namespace

TEST_F(AccountingBase, AccountsStatementGivesTheBalance)
{
    // For 401000 the debit is (100.10 - 0.10) + 20 = 120.00 and the credit 250.30 + 30 = 280.30.
    // For 512000 the debit is 1000.30 - 0.20 = 1000.10.
    const TResultSet rs = Query(*base, AccountsStatement());
    // 401000 gathers its auxiliary accounts under its own title; 609000 cancels out to
    // exactly zero and is left out; 607000 of type 'g' counts as 'G'; ABC and the account
    // under the non-numeric collective stay out.
    const std::vector<Balance> expected = {
        {"401000", "Fournisseurs", 1200000, 2803000},
        {"512000", "Banque", 10001000, 4001000},
        {"607000", "Achats", 2000, 2000},
    };
    EXPECT_EQ(Balances(rs), expected);
    ASSERT_EQ(rs.Rows.size(), 3);
    // Balances() sorts its own copy, so the order given by the statement has to be checked on the
    // result set itself.
    EXPECT_EQ(rs.Rows[0][0].toString(), QStringLiteral("401000")); // ORDER BY the alias
}

TEST_F(AccountingBase, EntriesStatementGivesTheBalanceUpToTheDate)
{
    // Lines of 31/12/2023 count (dates compare as dates), the line type and the account of
    // a line compare without regard to case, later lines and other types stay out.
    const std::vector<Balance> expected = {
        {"401000", "Fournisseurs", 1000000, 500000},
        {"512000", "Banque", 100000, 3000},
        {"607000", "Achats", 3000, 0},
    };
    // FDUPONT brings 100 in debit and 50 in credit to 401000; its line of 2024 and its line of
    // type 'P' are left out. The two lines of 607000 add up to 0.30, which is 3000.
    EXPECT_EQ(Balances(Query(*base, EntriesStatement(QStringLiteral("31122023")))), expected);

    const std::vector<Balance> june = {
        {"401000", "Fournisseurs", 1000000, 0},
        {"512000", "Banque", 100000, 3000},
        {"607000", "Achats", 3000, 0},
    };
    // With the limit at 30 June the credit of 50 dated 31 December disappears, while the debit
    // dated 30 June itself still counts.
    EXPECT_EQ(Balances(Query(*base, EntriesStatement(QStringLiteral("30062023")))), june);
}

TEST_F(AccountingBase, TheBaseIsASnapshotThatCannotBeWritten)
{
    const QString sizeBefore = QString::number(QFileInfo(path).size());
    // Both a change of rows and a change of structure must be refused with an error, not silently
    // ignored.
    EXPECT_THROW(Query(*base, QStringLiteral("DELETE FROM Comptes")), EDatabaseError);
    EXPECT_THROW(Query(*base, QStringLiteral("CREATE TABLE x (a)")), EDatabaseError);
    // What was read stays, whatever becomes of the file.
    ASSERT_TRUE(QFile::remove(path));
    const TResultSet rs = Query(*base, QStringLiteral("SELECT count(*) FROM Comptes"));
    // The nine accounts include 609000 twice, as the script inserts it in two rows.
    EXPECT_EQ(rs.Rows[0][0].toLongLong(), 9);
    EXPECT_EQ(base->TableNames(), (QStringList{"Dossier1", "Comptes", "Ecritures"}));
    // An unknown table raises an error and does not pass for a table without fields.
    EXPECT_THROW(base->FieldNames(QStringLiteral("Absente")), EDatabaseError);
}

TEST_F(AccountingBase, ParametersArePositionalAndTheQueryHasATimeOut)
{
    QList<TParameter> params;
    // Values are bound in the order of the question marks. The name is in lower case and the date
    // is a day count, so both must compare as they would if written in the statement.
    params << TParameter{ftUnknown, QStringLiteral("fdupont")} << TParameter{ftDateTime, rtl::EncodeDate(2023, 12, 31)};
    const TResultSet rs = base->Execute(QStringLiteral("SELECT count(*), ':x' FROM Ecritures WHERE NumeroCompte = ? AND PeriodeEcriture <= ?"), params);
    // Three lines match: 100 of June, 50 of 31 December and 77 of type 'P', since the type is not
    // filtered. The line of 2024 is too late.
    EXPECT_EQ(rs.Rows[0][0].toLongLong(), 3);
    // A colon inside a quoted text is plain text, not the start of a named parameter.
    EXPECT_EQ(rs.Rows[0][1].toString(), QStringLiteral(":x"));

    try {
        // The recursion has no end condition, so just the time-out given as the last argument can
        // stop it. The engine must interrupt a running query, not merely check the time between
        // rows, because count(*) yields no row before the end.
        base->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n"), {}, 1);
        FAIL() << "an endless query ended";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Délai d'attente expiré"));
    }
}
