/*
 * Checks how connection strings are parsed, quoted, masked and translated, mostly through tables
 * of input and expected output. Two syntaxes are involved: ADO, which quotes values with " or ',
 * and ODBC, which wraps them in braces and can sit nested inside an ADO Extended Properties value.
 * Parsing and building must agree, so values are also written and read back. The last test turns
 * ADO items for SQL Server into the string a FreeTDS driver takes.
 */
#include "platform/db/ConnectionString.h"
#include "platform/db/Providers.h"

#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace db;

TEST(ConnectionString, ParsesTheAdoSyntax)
{
    // The cases fix the ADO rules. Empty parts between semicolons are skipped, and blanks around
    // keys and unquoted values are trimmed. A doubled quote inside quotes gives one quote, and ==
    // inside a key gives one =, so A==B=c is key "A=B" with value "c". A repeated key keeps its
    // first spelling and takes the last value. A part without = is dropped, and an unclosed quote
    // runs to the end of the text.
    const struct {
        const char *text;
        QList<TConnectionItem> items;
    } cases[] = {
        {"Provider=SQLOLEDB.1;User ID=sa;Data Source=srv", {{"Provider", "SQLOLEDB.1"}, {"User ID", "sa"}, {"Data Source", "srv"}}},
        {"  Provider = Microsoft.Jet.OLEDB.4.0 ;; Data Source= C:\\a b\\QCompta.mdb ;",
         {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", "C:\\a b\\QCompta.mdb"}}},
        {"Password=\"p;w=\"\"x\"\"\";User ID='o''k'", {{"Password", "p;w=\"x\""}, {"User ID", "o'k"}}},
        {"Password=' padded ';A==B=c", {{"Password", " padded "}, {"A=B", "c"}}},
        {"Provider=MSDASQL;Extended Properties=\"Driver={Microsoft Access Driver (*.mdb)};Uid=Admin;DBQ=/d/Q.mdb\"",
         {{"Provider", "MSDASQL"}, {"Extended Properties", "Driver={Microsoft Access Driver (*.mdb)};Uid=Admin;DBQ=/d/Q.mdb"}}},
        {"provider=A;PROVIDER=B", {{"provider", "B"}}},
        {"NoValue;Password=\"open", {{"Password", "open"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TConnectionString cs = TConnectionString::Parse(QString::fromUtf8(c.text));
        // Fatal on purpose of the loop below: with fewer items parsed than expected, indexing
        // would run past the end.
        ASSERT_EQ(cs.Items().size(), c.items.size());
        for (int i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(cs.Items()[i].Key, c.items[i].Key);
            EXPECT_EQ(cs.Items()[i].Value, c.items[i].Value);
        }
    }
    const TConnectionString cs = TConnectionString::Parse(QStringLiteral("Data Source=x;User ID=sa"));
    // Keys are found whatever their case, and a missing key gives an empty string, not an error.
    EXPECT_EQ(cs.Value(QStringLiteral("data source")), QStringLiteral("x"));
    EXPECT_EQ(cs.Value(QStringLiteral("Initial Catalog")), QString());
}

TEST(ConnectionString, ParsesTheNestedOdbcSyntax)
{
    // Inside braces a semicolon is plain text and }} stands for one }, so the path reads as
    // /d/a;b}c.mdb. The second uid is dropped, which leaves three items; the ADO syntax would have
    // kept the later value.
    const TConnectionString odbc = TConnectionString::Parse(
        QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};DBQ={/d/a;b}}c.mdb};Uid=Admin;uid=other"), TConnectionString::csOdbc);
    ASSERT_EQ(odbc.Items().size(), 3);
    EXPECT_EQ(odbc.Value(QStringLiteral("driver")), QStringLiteral("Microsoft Access Driver (*.mdb)"));
    EXPECT_EQ(odbc.Value(QStringLiteral("DBQ")), QStringLiteral("/d/a;b}c.mdb"));
    EXPECT_EQ(odbc.Value(QStringLiteral("UID")), QStringLiteral("Admin")); // ODBC keeps the first
}

TEST(ConnectionString, QuotesWhatNeedsIt)
{
    // ADO wraps a value in double quotes, or in single quotes when it holds only double ones; when
    // it holds both kinds, the inner double quotes are doubled. ODBC uses braces for ; = } or a
    // leading blank and writes } as }}, while quotes mean nothing to it.
    const struct {
        const char *value, *ado, *odbc;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"a;b", "\"a;b\"", "{a;b}"},
        {"a=b", "\"a=b\"", "{a=b}"},
        {"say \"hi\"", "'say \"hi\"'", "say \"hi\""},
        {"it's \"x\"", "\"it's \"\"x\"\"\"", "it's \"x\""},
        {"o'k", "\"o'k\"", "o'k"},
        {" lead", "\" lead\"", "{ lead}"},
        {"a}b", "a}b", "{a}}b}"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QuoteAdoValue(QString::fromUtf8(c.value)), QString::fromUtf8(c.ado));
        EXPECT_EQ(QuoteOdbcValue(QString::fromUtf8(c.value)), QString::fromUtf8(c.odbc));
        // What is written reads back as it was.
        TConnectionString cs;
        // The password is followed by another item, so a value written without its quoting would
        // be cut short or run into its neighbour when read back.
        cs.SetValue(QStringLiteral("Password"), QString::fromUtf8(c.value));
        cs.SetValue(QStringLiteral("Data Source"), QStringLiteral("srv"));
        EXPECT_EQ(TConnectionString::Parse(cs.Build()).Value(QStringLiteral("Password")), QString::fromUtf8(c.value));
    }
    TConnectionString cs;
    cs.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
    cs.SetValue(QStringLiteral("User ID"), QStringLiteral("sa"));
    // Setting a key that differs only by case replaces the value in place: the item stays first
    // and keeps the spelling "Provider".
    cs.SetValue(QStringLiteral("provider"), QStringLiteral("MSDASQL"));
    EXPECT_EQ(cs.Build(), QStringLiteral("Provider=MSDASQL;User ID=sa"));
    cs.Remove(QStringLiteral("USER ID"));
    EXPECT_EQ(cs.Build(), QStringLiteral("Provider=MSDASQL"));
}

TEST(ConnectionString, MasksPasswordsWhole)
{
    // The mask is eight stars whatever the length of the password, so it does not give the length
    // away. A quoted password is masked up to its closing quote, and an unclosed one hides the
    // rest of the string, Data Source included. Passwords nested in Extended Properties are found
    // too, and a string without one comes back unchanged.
    const struct {
        const char *text, *masked;
    } cases[] = {
        {"Provider=SQLOLEDB.1;User ID=sa;Password=secret;Data Source=srv",
         "Provider=SQLOLEDB.1;User ID=sa;Password=********;Data Source=srv"},
        {"Password=\"se;cr=et\";Data Source=srv", "Password=********;Data Source=srv"},
        {"Password='it''s';x=1", "Password=********;x=1"},
        {"PWD=abc;Jet OLEDB:Database Password=xyz", "PWD=********;Jet OLEDB:Database Password=********"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=x;UID=u;PWD={p;q}\"",
         "Provider=MSDASQL;Extended Properties=\"DSN=x;UID=u;PWD=********\""},
        {"Password=\"never closed;Data Source=srv", "Password=********"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/QCompta.accdb", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/QCompta.accdb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST(ConnectionString, SqlServerItemsBecomeFreeTdsOnes)
{
    // The expected strings are built from the driver found at run time, so they do not depend on
    // where it is installed.
    const QString driver = FreeTdsDriver();
    // The server decides the port: a plain name gets 1433, "tcp:host,1500" loses its prefix and
    // gives PORT=1500, and a name with an instance after the backslash gets no PORT at all.
    // (local) becomes localhost. DATABASE appears only when Initial Catalog is given, and
    // Encryption=require is written even when the ADO string says False.
    const struct {
        const char *ado;
        QString odbc;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=pw;Data Source=srv;Initial Catalog=DB042",
         "DRIVER=" + driver + ";SERVER=srv;PORT=1433;DATABASE=DB042;UID=sa;PWD=pw;TDS_Version=7.4;Encryption=require"},
        {"User ID=sa;Password=\"a;b\";Data Source=srv\\CEGID;Use Encryption for Data=False",
         "DRIVER=" + driver + ";SERVER=srv\\CEGID;UID=sa;PWD={a;b};TDS_Version=7.4;Encryption=require"},
        {"User ID=sa;Password=pw;Data Source=tcp:10.0.0.5,1500",
         "DRIVER=" + driver + ";SERVER=10.0.0.5;PORT=1500;UID=sa;PWD=pw;TDS_Version=7.4;Encryption=require"},
        {"User ID=sa;Password=pw;Data Source=(local)",
         "DRIVER=" + driver + ";SERVER=localhost;PORT=1433;UID=sa;PWD=pw;TDS_Version=7.4;Encryption=require"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlServerOdbcString(QString::fromUtf8(c.ado)), c.odbc) << c.ado;
}
