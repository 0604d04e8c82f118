/*
 * Exercises the ADO-style connection and query classes without needing a database server. One
 * fixture opens an Access-named file through Jet, ACE and MSDASQL provider strings, the other
 * reaches a SQLite file through its ODBC driver, and a separate test aims at a closed TCP port. In
 * both fixtures the query holds a pointer to the connection and opens it on demand, so the tests
 * check the two states together: closing the connection closes the query, while a failed statement
 * leaves the query closed and the connection open. Provider registration lives outside the
 * connection objects, hence its renewal around the Access tests.
 */
#include "platform/db/ADODB.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Providers.h"

#include "db_fixtures.h"
#include "tests/support/qstring_printer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace db;

namespace {

// The quote opened before Driver= is left open: whoever uses the constant appends the remaining
// items, the DBQ path and the closing quote, so that they all land inside Extended Properties.
const QString kMsdasqlAccess = QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver={Microsoft Access Driver (*.mdb)};Uid=Admin;");

// Gives each test its own folder, database file, connection and query. The connection string is
// left to the test, because the provider is what varies.
class AdoOnAccessBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Repeated before each test, since one of them removes a provider key and the registration
        // outlives the connection objects.
        RegisterProviders();
        path = dir.filePath(QStringLiteral("QCompta.accdb"));
        // The file has to exist before a connection opens it. Despite the accdb extension it is
        // written by the same SQLite helper as the base of the ODBC fixture.
        dbtest::WriteSqliteBase(path, dbtest::AccountingScript());
        connection.SetName(QStringLiteral("ADOConnexionPlug"));
        connection.SetLoginPrompt(false);
        connection.SetMode(cmRead);
        connection.SetCommandTimeout(15);
        query.SetName(QStringLiteral("QueryBalance"));
        query.SetConnection(&connection);
        // With parameter checking off, a colon in the SQL stays plain text and the parameter list
        // is filled by hand, one AddParameter for each ? marker.
        query.SetParamCheck(false);
    }
    // Puts back a key the test removed, even when a fatal assertion ended that test early.
    void TearDown() override { RegisterProviders(); }

    // Both values go in through a single arg call, so a path that happened to contain %1 would not
    // be taken for a placeholder.
    QString jet(const char *provider) const
    {
        return QStringLiteral("Provider=%1;Data Source=%2;Persist Security Info=False;").arg(QLatin1String(provider), path);
    }

    // Members are destroyed in reverse order: the query goes before the connection it points to,
    // and the folder goes last, once nothing holds the file open.
    QTemporaryDir dir;
    QString path;
    TADOConnection connection;
    TADOQuery query;
};

} // namespace

// One connection object goes through the strings in turn, so each Close must leave it ready for
// another string and another Open.
TEST_F(AdoOnAccessBase, EveryAccessProviderOfTheCascadeOpensTheBase)
{
    const QString strings[] = {
        kMsdasqlAccess + QStringLiteral("Persist Security Info=False;DBQ=") + path + u'"',
        jet("Microsoft.Jet.OLEDB.4.0"),
        jet("Microsoft.ACE.OLEDB.12.0"),
        jet("Microsoft.ACE.OLEDB.15.0"),
    };
    for (const QString &text : strings) {
        SCOPED_TRACE(text.toStdString());
        connection.SetConnectionString(text);
        connection.Open();
        EXPECT_TRUE(connection.Connected());
        rtl::TStringList tables;
        connection.GetTableNames(tables);
        // The names are not in alphabetical order, and Text ends each of them with CR LF, the last
        // one included.
        EXPECT_EQ(tables.Text(), QStringLiteral("Dossier1\r\nComptes\r\nEcritures\r\n"));
        connection.Close();
        EXPECT_FALSE(connection.Connected());
    }
}

// The provider is looked up at Open and not when the string is set: setting the string raises
// nothing, and the same string opens once the key is back.
TEST_F(AdoOnAccessBase, AProviderWhoseKeyIsRemovedDoesNotOpen)
{
    ASSERT_TRUE(ProviderRegistered(QStringLiteral("Microsoft.ACE.OLEDB.15.0")));
    ASSERT_TRUE(UnregisterProvider(QStringLiteral("Microsoft.ACE.OLEDB.15.0")));
    EXPECT_FALSE(ProviderRegistered(QStringLiteral("Microsoft.ACE.OLEDB.15.0")));
    // Provider names match whatever their case, and removing 15.0 leaves 12.0 in place.
    EXPECT_TRUE(ProviderRegistered(QStringLiteral("microsoft.ace.oledb.12.0")));
    EXPECT_FALSE(ProviderRegistered(QStringLiteral("Microsoft.ACE.OLEDB.16.0")));

    connection.SetConnectionString(jet("Microsoft.ACE.OLEDB.15.0"));
    // By default FAIL returns from the test without throwing, so the handler only sees what Open
    // raises.
    try {
        connection.Open();
        FAIL() << "opened without its provider";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fournisseur introuvable. Il se peut qu'il ne soit pas installé correctement."));
    }
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.State(), stClosed);
    // A new connection does not bring the key back; registering does.
    TADOConnection other;
    EXPECT_FALSE(ProviderRegistered(QStringLiteral("Microsoft.ACE.OLEDB.15.0")));
    RegisterProviders();
    // The refused connection kept its string and needs no reset before it opens.
    connection.Open();
    EXPECT_TRUE(connection.Connected());
}

// The handlers append their name and flags to one log, so a single list comparison checks order
// and state together. A bool given to arg is written as 0 or 1: "BeforeConnect 1" means that the
// state was still stClosed when the handler ran.
TEST_F(AdoOnAccessBase, EventsComeInOrderWithTheStates)
{
    QStringList log;
    connection.SetConnectionString(jet("Microsoft.ACE.OLEDB.12.0"));
    connection.BeforeConnect = [&](TADOConnection &c) { log << QStringLiteral("BeforeConnect %1").arg(c.State() == stClosed); };
    // Missing from the first expected list, because the fixture turns the login prompt off.
    connection.OnLogin = [&](TADOConnection &, const QString &, const QString &) { log << QStringLiteral("Login"); };
    // stConnecting is tested as a bit of the state. The second flag tells that the text handed
    // over by reference starts out equal to the connection's own string.
    connection.OnWillConnect = [&](TADOConnection &c, QString &text, QString &, QString &, TEventStatus &) {
        log << QStringLiteral("WillConnect %1 %2").arg(bool(c.State() & stConnecting)).arg(text == c.ConnectionString());
    };
    connection.AfterConnect = [&](TADOConnection &c) { log << QStringLiteral("AfterConnect %1").arg(c.State() == stOpen); };
    // The query pointer is tested before use, a dash standing for a missing query. The first arg
    // call fills %1 and %2 together, the second fills %3.
    connection.OnWillExecute = [&](TADOConnection &c, QString &text, TADOQuery *q, TEventStatus &) {
        log << QStringLiteral("WillExecute %1 %2 %3").arg(q ? q->Name() : QStringLiteral("-"), text).arg(c.State() == stOpen);
    };
    query.BeforeOpen = [&](TADOQuery &q) { log << QStringLiteral("BeforeOpen %1").arg(q.Active()); };
    query.AfterOpen = [&](TADOQuery &q) { log << QStringLiteral("AfterOpen %1").arg(q.RecordCount()); };
    query.SQL().SetText(QStringLiteral("select * from Dossier1"));
    query.Open();
    connection.Close();
    // As with ADO, the query's BeforeOpen runs before it opens its connection.
    EXPECT_EQ(log, (QStringList{"BeforeOpen 0", "BeforeConnect 1", "WillConnect 1 1", "AfterConnect 1",
                                "WillExecute QueryBalance select * from Dossier1 1", "AfterOpen 1"}));
    EXPECT_FALSE(query.Active()); // closing the connection closes its queries
    EXPECT_EQ(connection.State(), stClosed);

    // With the prompt on, the login handler sees the string's user; a cancelled connection stays closed.
    log.clear();
    connection.SetLoginPrompt(true);
    // Takes the place of the logging handler, so WillConnect no longer shows in the log. Setting
    // the status to esCancel makes Open throw before AfterConnect is reached.
    connection.OnWillConnect = [&](TADOConnection &, QString &, QString &, QString &, TEventStatus &status) { status = esCancel; };
    EXPECT_THROW(connection.Open(), EDatabaseError);
    EXPECT_EQ(log, (QStringList{"BeforeConnect 1", "Login"}));
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.State(), stClosed);
}

TEST_F(AdoOnAccessBase, QueriesFetchEveryRowAndNameTheirFields)
{
    connection.SetConnectionString(jet("Microsoft.Jet.OLEDB.4.0"));
    query.SQL().SetText(QStringLiteral("SELECT Numero, Intitule, Debit, Credit FROM Comptes WHERE Type = ? ORDER BY Numero"));
    query.Parameters().AddParameter().Value = QStringLiteral("g");
    query.Open();
    EXPECT_TRUE(connection.Connected()); // the query opened it
    ASSERT_EQ(query.RecordCount(), 6);
    EXPECT_TRUE(query.Bof());
    EXPECT_FALSE(query.Eof());
    QStringList seen;
    // Eof turns true only when Next is called on the last row, so the sixth row is still read, and
    // RecNo, which counts from 1, then stays at 6. Field names match whatever their case, Fields
    // counts from 0, so Fields(3) is Credit, and amounts read as text take a decimal comma.
    while (!query.Eof()) {
        seen << query.FieldByName(QStringLiteral("numero")).AsString() + u' ' + query.Fields(3).AsString();
        query.Next();
    }
    EXPECT_EQ(seen, (QStringList{"401000 0", "512000 400,1", "607000 0,2", "609000 0", "609000 0", "ABC 0"}));
    EXPECT_EQ(query.RecNo(), 6);
    query.First();
    EXPECT_EQ(query.FieldByName(QStringLiteral("Intitule")).AsString(), QStringLiteral("Fournisseurs"));
    query.SetRecNo(2);
    // Currency is held as a whole number of ten-thousandths: 10003000 / 10000 = 1000.30, the Debit
    // of the second row.
    EXPECT_EQ(query.Fields(2).AsCurrency(), rtl::Currency::FromRaw(10003000));
    EXPECT_EQ(query.Fields(2).DataType(), ftCurrency);
    try {
        query.FieldByName(QStringLiteral("Absent"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QueryBalance : Champ 'Absent' non trouvé"));
    }
    // Four columns were selected, so the valid indexes run from 0 to 3 and 4 must throw.
    EXPECT_THROW(query.Fields(4), EDatabaseError);

    // Changing the text closes the query; a text with ":" has no parameter in it.
    query.SQL().SetText(QStringLiteral("SELECT DebutExercice, FinExercice, DureeExercice, ':Code' AS Code FROM Dossier1"));
    EXPECT_FALSE(query.Active());
    // The value added for the earlier ? has no marker in the new text, so the list is emptied by
    // hand.
    query.Parameters().Clear();
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("DebutExercice")).AsDateTime(), rtl::EncodeDate(2023, 1, 1));
    EXPECT_EQ(query.FieldByName(QStringLiteral("FinExercice")).AsString(), QStringLiteral("31/12/2023"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("DureeExercice")).AsInteger(), 12);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral(":Code"));

    rtl::TStringList fields;
    connection.GetFieldNames(QStringLiteral("Ecritures"), fields);
    EXPECT_EQ(fields.CommaText(), QStringLiteral("NumeroCompte,MontantTenuDebit,MontantTenuCredit,TypeLigne,PeriodeEcriture"));
    EXPECT_THROW(connection.GetFieldNames(QStringLiteral("Absente"), fields), EDatabaseError);
}

// A statement error is kept apart from a connection error: the connection opened on the query's
// behalf stays open, and a closed query counts 0 records instead of throwing.
TEST_F(AdoOnAccessBase, AFailedStatementLeavesTheQueryClosed)
{
    connection.SetConnectionString(jet("Microsoft.ACE.OLEDB.12.0"));
    query.SQL().SetText(QStringLiteral("SELECT * FROM Absente"));
    EXPECT_THROW(query.Open(), EDatabaseError);
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(connection.State(), stOpen);
    query.SQL().SetText(QStringLiteral("UPDATE Comptes SET Debit = 0"));
    EXPECT_THROW(query.ExecSQL(), EDatabaseError); // Access bases are read from a snapshot, never written
}

namespace {

// Reaches a SQLite file through MSDASQL and an ODBC driver. Unlike the Access fixture it leaves
// the mode and the parameter checking at their defaults, so ? markers and a quoted ":x" are tried
// here under those defaults.
class AdoOverOdbc : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("DB000000.db"));
        // The account and folder numbers are TEXT, so leading zeros survive and comparisons go
        // character by character: '099999' comes before '100000'.
        dbtest::WriteSqliteBase(file, R"(
CREATE TABLE DOSSIER (DOS_NODOSSIER TEXT, DOS_LIBELLE TEXT, DOS_CREE DATE);
INSERT INTO DOSSIER VALUES ('042', 'Société Ørsted', '2023-03-31');
INSERT INTO DOSSIER VALUES ('043', 'Martin', '2024-01-15');
CREATE TABLE ECRITURE (E_GENERAL TEXT, E_DEBIT REAL, E_NUM INTEGER);
INSERT INTO ECRITURE VALUES ('099999', 1.5, 1);
INSERT INTO ECRITURE VALUES ('100000', 2.25, 2);
INSERT INTO ECRITURE VALUES ('401000', 10, 3);
)");
        connection.SetLoginPrompt(false);
        // Driver and database sit inside the quoted Extended Properties value, otherwise their own
        // semicolon would end the item. The driver macro must expand to a string literal, since
        // QStringLiteral is applied to it.
        connection.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"Driver=%1;Database=%2\"")
                                           .arg(QStringLiteral(ZEL_SQLITE_ODBC_DRIVER), file));
        query.SetConnection(&connection);
    }
    QTemporaryDir dir;
    QString file;
    TADOConnection connection;
    TADOQuery query;
};

} // namespace

TEST_F(AdoOverOdbc, ListsTablesAndFieldsAndRunsPositionalQueries)
{
    connection.Open();
    ASSERT_TRUE(connection.Connected());
    rtl::TStringList list;
    connection.GetTableNames(list);
    // Sorted so that the check does not depend on the order in which the driver lists its tables.
    list.Sort();
    EXPECT_EQ(list.CommaText(), QStringLiteral("DOSSIER,ECRITURE"));
    // The list still holds the table names: GetFieldNames must replace them, not append to them.
    connection.GetFieldNames(QStringLiteral("DOSSIER"), list);
    EXPECT_EQ(list.CommaText(), QStringLiteral("DOS_NODOSSIER,DOS_LIBELLE,DOS_CREE"));

    query.SQL().SetText(QStringLiteral("SELECT E_GENERAL, E_DEBIT, E_NUM FROM ECRITURE WHERE E_GENERAL >= ? AND E_NUM BETWEEN ? AND ? ORDER BY E_NUM"));
    // Values bind to the markers in the order they are added, here as text, int and 64-bit
    // integer. Account '099999' fails the text comparison, which leaves the rows numbered 2 and 3,
    // both between 1 and 3.
    query.Parameters().AddParameter().Value = QStringLiteral("100000");
    query.Parameters().AddParameter().Value = 1;
    query.Parameters().AddParameter().Value = qlonglong(3);
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("E_GENERAL")).AsString(), QStringLiteral("100000"));
    // 2.25 has an exact binary form, so plain equality holds for the float.
    EXPECT_EQ(query.FieldByName(QStringLiteral("E_DEBIT")).AsFloat(), 2.25);
    EXPECT_EQ(query.FieldByName(QStringLiteral("E_DEBIT")).AsString(), QStringLiteral("2,25"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("E_NUM")).AsInteger(), 2);
    query.Last();
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("401000"));

    // An amount goes out as SQL's decimal text, whatever the process's format settings.
    query.SQL().SetText(QStringLiteral("SELECT E_NUM FROM ECRITURE WHERE E_DEBIT = ?"));
    query.Parameters().Clear();
    // Assigning a whole TParameter sets the type along with the value. Under ftCurrency the
    // integer counts ten-thousandths: 22500 / 10000 = 2.25, the debit of entry 2.
    query.Parameters().AddParameter() = TParameter{ftCurrency, qlonglong(22500)};
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);

    query.SQL().SetText(QStringLiteral("SELECT DOS_LIBELLE, ':x' || ? AS T FROM DOSSIER WHERE DOS_NODOSSIER = ?"));
    query.Parameters().Clear();
    // The first marker stands in the select list and the second in the WHERE clause, so the
    // accented letter is added before the folder number. Accents must survive both as a bound
    // value and as stored data.
    query.Parameters().AddParameter().Value = QStringLiteral("é");
    query.Parameters().AddParameter().Value = QStringLiteral("042");
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("Société Ørsted"));
    EXPECT_EQ(query.Fields(1).AsString(), QStringLiteral(":xé"));
}

TEST_F(AdoOverOdbc, DriverErrorsReachTheCaller)
{
    query.SQL().SetText(QStringLiteral("SELECT * FROM ABSENTE"));
    try {
        query.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        // Only the table name is looked for, because the rest of the wording belongs to the
        // driver.
        EXPECT_TRUE(e.Message().contains(u"ABSENTE")) << e.Message().toStdString();
    }
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(connection.Connected());

    TADOConnection missing;
    // The driver path leads nowhere, so Open fails before any database is involved.
    missing.SetConnectionString(QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver=/nowhere/libnone.so;Database=x\""));
    EXPECT_THROW(missing.Open(), EDatabaseError);
    EXPECT_FALSE(missing.Connected());
}

// A failed network connection must end as an EDatabaseError within a bounded time, leave the state
// at stClosed and keep the password out of the message.
TEST(AdoOverFreeTds, AClosedServerPortFailsTheConnection)
{
    // A port that was just free: nothing listens there.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the system choose a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // Reads back the port the system chose. It comes in network byte order, hence the ntohs below.
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    ::close(s);

    TADOConnection connection;
    connection.SetLoginPrompt(false);
    connection.SetConnectionTimeout(5);
    // The password contains a semicolon and is therefore quoted: cutting the string there would
    // leave the rest of it loose. Data Source takes the form host,port.
    const QString text = QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=\"s3cr;et\";"
                                        "Data Source=127.0.0.1,%1;Use Procedure for Prepare=1;Auto Translate=True;"
                                        "Packet Size=4096;Use Encryption for Data=False")
                             .arg(port);
    connection.SetConnectionString(text);
    QElapsedTimer clock;
    clock.start();
    try {
        connection.Open();
        FAIL() << "connected to a closed port";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        // Searching for the start of the password also catches a message that shows only the part
        // before the semicolon.
        EXPECT_FALSE(e.Message().contains(u"s3cr")) << e.Message().toStdString();
    }
    // The limit is in milliseconds and well above the connection timeout of 5 seconds, so it
    // catches a hang without depending on the exact delay.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.State(), stClosed);
    EXPECT_EQ(MaskPasswords(connection.ConnectionString()).count(u"s3cr"), 0);
}

TEST_F(AdoOnAccessBase, FieldsConvertAsTheRuntimeDoes)
{
    connection.SetConnectionString(jet("Microsoft.ACE.OLEDB.12.0"));
    // One row of literals, with no table behind it, gives each conversion its own source type:
    // text, number or null.
    query.SQL().SetText(QStringLiteral("SELECT '12' AS a, 'a1' AS b, 2.5 AS c, NULL AS d, 'Vrai' AS e, '31/12/2023' AS f"));
    query.Open();
    TField &a = query.FieldByName(QStringLiteral("a"));
    EXPECT_EQ(a.AsInteger(), 12);
    EXPECT_EQ(a.AsFloat(), 12.0);
    try {
        query.FieldByName(QStringLiteral("b")).AsInteger();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'a1' n'est pas une valeur entière correcte pour le champ 'b'"));
    }
    TField &c = query.FieldByName(QStringLiteral("c"));
    EXPECT_EQ(c.AsString(), QStringLiteral("2,5"));
    EXPECT_EQ(c.AsInteger(), 2); // rounded half to even, as the runtime rounds
    // 2.5 * 10000 = 25000 ten-thousandths.
    EXPECT_EQ(c.AsCurrency(), rtl::Currency::FromRaw(25000));
    // A null reads as empty text, 0 or date 0.0 without throwing, so callers need IsNull to tell
    // it from a real zero.
    TField &d = query.FieldByName(QStringLiteral("d"));
    EXPECT_TRUE(d.IsNull());
    EXPECT_EQ(d.AsString(), QString());
    EXPECT_EQ(d.AsInteger(), 0);
    EXPECT_EQ(d.AsDateTime(), 0.0);
    // Text converts as well: the French word "Vrai" counts as true, and day/month/year text
    // becomes a date.
    EXPECT_TRUE(query.FieldByName(QStringLiteral("e")).AsBoolean());
    EXPECT_EQ(query.FieldByName(QStringLiteral("f")).AsDateTime(), rtl::EncodeDate(2023, 12, 31));
}
