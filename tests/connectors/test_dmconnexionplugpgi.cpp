/*
 * Checks the PGI connector at two levels. The first tests compare the exact T-SQL and connection
 * strings built by the SQL Server dialect, without connecting. The others go through the
 * ConnecteurPGI fixture, mostly on SQLite database files, so that imports, lists and existence
 * checks run real queries. Input is set in the global ParamsPlug before the module is called;
 * results come back there or in a TLiaisonPlug, and message boxes are collected in fUi. The last
 * test connects through FreeTDS to a closed port instead.
 */
#include "connectors/DMConnexionPLugPGI.h"

#include "connectors/DefPGI.h"
#include "connectors/DialectePGI.h"
#include "connectors/GeneralPlugs.h"
#include "foundation/GlobalTypes.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Providers.h"
#include "platform/rtl/Numbers.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/connectors/pgi_fixtures.h"
#include "tests/db/db_fixtures.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace pgitest;

// ---------------------------------------------------------------- the T-SQL itself

TEST(RequetesPGI, TSqlTextsAsTheServerReceivesThem)
{
    // The texts expected below are in SQL Server syntax, so nothing after this line makes sense if
    // another dialect is current.
    ASSERT_NE(dynamic_cast<const TDialectePGISqlServer *>(&DialectePGI()), nullptr);
    EXPECT_EQ(TDataModuleConnexionPlugPGI::RequeteListeClients(),
              QStringLiteral("SELECT DOSSIER.DOS_NODOSSIER as CodeDossier, DOSSIER.DOS_LIBELLE as RaisonSociale  FROM "
                             "DB000000.dbo.DOSSIER DOSSIER"));
    EXPECT_EQ(TDataModuleConnexionPlugPGI::RequeteDescription(QStringLiteral("DB042")),
              QStringLiteral("SELECT SO_LIBELLE as RaisonSociale, SO_SIRET as Siret, SO_ADRESSE1 as Adresse1, "
                             "SO_ADRESSE2 as Adresse2, SO_CODEPOSTAL as CodePostal, SO_VILLE as NomVille, "
                             "SO_TELEPHONE as Telephone, SO_FAX as Fax, SO_MAIL as Email FROM [DB042].dbo.SOCIETE"));
    EXPECT_EQ(TDataModuleConnexionPlugPGI::RequeteExercices(QStringLiteral("DB042")),
              QStringLiteral("SELECT EX_EXERCICE as CodeExercice, EX_DATEDEBUT as DateDebut, EX_DATEFIN as DateFin, "
                             "EX_ETATCPTA as Etat FROM [DB042].dbo.EXERCICE ORDER BY EX_EXERCICE DESC"));
    // The bound is strict: a year that ends exactly on the date given is left out.
    EXPECT_EQ(TDataModuleConnexionPlugPGI::RequeteExercicesAvant(QStringLiteral("DB042")),
              QStringLiteral("SELECT EX_EXERCICE as CodeExercice, EX_DATEDEBUT as DateDebut, EX_DATEFIN as DateFin, "
                             "EX_ETATCPTA as Etat FROM [DB042].dbo.EXERCICE WHERE EX_DATEFIN < ? ORDER BY EX_EXERCICE "
                             "DESC"));
    // Collective accounts are grouped by number alone and take MAX of the label, the others by
    // number and label. COALESCE is needed because a null flag compared with 'X' is neither equal
    // nor different, and such an account would drop out of both halves. The period appears in each
    // half, so four values are bound: start, end, start, end.
    EXPECT_EQ(TDataModuleConnexionPlugPGI::RequeteBalance(QStringLiteral("DB042")),
              QStringLiteral(
                  "SELECT G.G_GENERAL as NoCompte, MAX(G.G_LIBELLE) as Intitule, SUM(E.E_Credit) as Credit, "
                  "SUM(E.E_Debit) as Debit FROM [DB042].dbo.ECRITURE E INNER JOIN [DB042].dbo.GENERAUX G ON "
                  "E.E_GENERAL = G.G_GENERAL WHERE G.G_COLLECTIF = 'X' AND E.E_GENERAL >= '100000' AND "
                  "E.E_QUALIFPIECE = 'N' AND E.E_DATECOMPTABLE BETWEEN ? AND ? GROUP BY G.G_GENERAL UNION SELECT "
                  "E.E_GENERAL as NoCompte, G.G_LIBELLE as Intitule, SUM(E.E_Credit) as Credit, SUM(E.E_Debit) as "
                  "Debit FROM [DB042].dbo.ECRITURE E INNER JOIN [DB042].dbo.GENERAUX G ON E.E_GENERAL = G.G_GENERAL "
                  "WHERE COALESCE(G.G_COLLECTIF, '') <> 'X' AND E.E_GENERAL >= '100000' AND E.E_QUALIFPIECE = 'N' AND "
                  "E.E_DATECOMPTABLE BETWEEN ? AND ? GROUP BY E.E_GENERAL, G.G_LIBELLE"));
    // The database name is compared as a value here and can be a bound parameter; in the queries
    // above it is an identifier, which SQL cannot bind, hence the brackets.
    EXPECT_EQ(DialectePGI().RequeteExistenceBase(), QStringLiteral("SELECT name FROM sys.databases WHERE name = ?"));
}

TEST(RequetesPGI, TypedCodeCannotCloseTheBracketedName)
{
    const TDialectePGISqlServer d;
    // Inside a bracketed name a closing bracket is written twice. "DB42]" becomes "DB42]]", the
    // name goes on to the last single bracket, and the DROP text is only part of it.
    EXPECT_EQ(d.Table(QStringLiteral("DB42]; DROP TABLE x; --"), QStringLiteral("SOCIETE")),
              QStringLiteral("[DB42]]; DROP TABLE x; --].dbo.SOCIETE"));
    // Two brackets become four, and the fifth one ends the name.
    EXPECT_EQ(d.Table(QStringLiteral("DB]]"), QStringLiteral("EXERCICE")), QStringLiteral("[DB]]]]].dbo.EXERCICE"));
}

TEST(RequetesPGI, ConnectionStringsQuoteValuesAndAskForEncryption)
{
    const TDialectePGISqlServer d;
    // The semicolon would end the value, so the password needs quotes; as it holds a double quote
    // itself, single quotes are used. The plain values stay bare.
    EXPECT_EQ(d.ChaineConnexion(QStringLiteral("sa"), QStringLiteral("a;b\"c"), QStringLiteral("SRV\\PGI"),
                                QStringLiteral("DB042")),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password='a;b\"c';Data "
                             "Source=SRV\\PGI;Initial Catalog=DB042"));
    // Spaces at the ends and an equals sign call for quotes too, double ones when the value holds
    // none. An empty database name still leaves the Initial Catalog key in place.
    EXPECT_EQ(d.ChaineConnexion(QStringLiteral(" moi "), QStringLiteral("x=y"), QStringLiteral("srv"), QString()),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=\" moi \";Password=\"x=y\";Data "
                             "Source=srv;Initial Catalog="));
    const QString test = d.ChaineTestConnexion(QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("srv"));
    EXPECT_EQ(test, QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=pw;Data "
                                   "Source=srv;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Use "
                                   "Encryption for Data=True;Tag with column collation when possible=False"));
    // Whatever the string says, the driver is told to encrypt.
    EXPECT_TRUE(db::SqlServerOdbcString(test).contains(QStringLiteral("Encryption=require")));
}

TEST_F(ConnecteurPGI, ClientCodeAndDatabaseName)
{
    struct Cas {
        const char *code, *base, *client;
    };
    // The DB prefix is recognised in either case and kept as typed: "db042" stays the database
    // name and gives client "042". "D42" does not start with DB, so it is a client code as a whole
    // and its database is "DBD42".
    for (const Cas &c : {Cas{"DB042", "DB042", "042"}, Cas{"042", "DB042", "042"}, Cas{"db042", "db042", "042"},
                         Cas{"D42", "DBD42", "D42"}}) {
        fModule->RecupererNomBaseEtCodeClient(QLatin1String(c.code));
        EXPECT_EQ(ParamsPlug.NomBase, QLatin1String(c.base)) << c.code;
        EXPECT_EQ(ParamsPlug.CodeClient, QLatin1String(c.client)) << c.code;
        EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QLatin1String(c.client)) << c.code;
    }
}

TEST_F(ConnecteurPGI, FullImportWithHistoryPublishesTheBalanceLineByLine)
{
    ParamsPlug.ChoixHistoriquesCompta = true;
    // The history option makes this import look up the earlier years itself, instead of taking
    // only the second year of the caller.
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 0)) << Avertissements().join(u'\n').toStdString();

    const std::shared_ptr<TLiaisonPlug> l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Description().CodeDossier, QStringLiteral("042"));
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Boulangerie Éloïse"));
    EXPECT_EQ(l->Description().Ville, QStringLiteral("Besançon"));
    EXPECT_EQ(l->Description().Telecopie, QStringLiteral("0381000001"));
    EXPECT_EQ(l->Description().Email, QStringLiteral("contact@eloise.fr"));
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.CodeDossier, QStringLiteral("042"));

    // Below "100000" and of another type never counts; the collective account and the one
    // with no collective flag both do.
    EXPECT_EQ(Numeros(*l), (QStringList{"101000", "401000", "512000", "607000"}));
    // The suffixes N, N1, N2 and N3 stand for the current year and the first, second and third
    // years before it. Only the sides that the loop compares have a column.
    struct Ligne {
        const char *compte;
        const char *debitN, *creditN, *debitN1, *creditN1, *debitN2, *creditN3;
    };
    // Year N keeps both totals, while an earlier year is reduced to one side. For 512000 the
    // second year has 500 in debit and 200 in credit, as the row 6 case of
    // YearNPeriodFollowsTheCallingApplication reads them, so 300 is expected in debit and 0 in
    // credit.
    const Ligne attendu[] = {
        {"101000", "0", "1000", "0", "0", "0", "0"},
        {"401000", "20", "100,1", "0", "50", "0", "0"},
        {"512000", "100,1", "20", "300", "0", "0", "5"},
        {"607000", "0,3", "0", "0", "0", "10", "0"},
    };
    for (const Ligne &a : attendu) {
        SCOPED_TRACE(a.compte);
        const TCompteBalancePlug *c = Compte(*l, a.compte);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->CumulDebitN(), C(a.debitN));
        EXPECT_EQ(c->CumulCreditN(), C(a.creditN));
        EXPECT_EQ(c->SoldeDebitN_1(), C(a.debitN1));
        EXPECT_EQ(c->SoldeCreditN_1(), C(a.creditN1));
        EXPECT_EQ(c->SoldeDebitN_2(), C(a.debitN2));
        EXPECT_EQ(c->SoldeCreditN_3(), C(a.creditN3));
        // 2018 is the fifth earlier year: never examined.
        EXPECT_EQ(c->SoldeDebitN_4(), rtl::Currency());
    }
    EXPECT_EQ(Compte(*l, "401000")->Libelle(), QStringLiteral("Fournisseurs"));

    // Four most recent earlier years examined, the one without a start date leaving no gap.
    const ArrayExercice &t = ParamsPlug.TabExercices;
    ASSERT_EQ(t.size(), 5u);
    // Earlier years start at index 1. 2022, 2021, 2020 and 2019 are examined; 2020 has no start
    // date and is skipped, so 2019 moves up to index 3 and index 4 stays empty.
    EXPECT_EQ(t[1].DateDebut, QStringLiteral("01/01/2022"));
    EXPECT_EQ(t[2].DateDebut, QStringLiteral("01/01/2021"));
    EXPECT_EQ(t[3].DateDebut, QStringLiteral("01/01/2019"));
    EXPECT_EQ(t[3].DateFin, QStringLiteral("31/12/2019"));
    EXPECT_EQ(t[3].Duree, 12);
    EXPECT_TRUE(t[4].DateDebut.isEmpty());
    // The same client gives seven years in FirstPassYearsFillTheYearListWithLengths, where the
    // query has no date bound.
    ASSERT_EQ(TabListeExercicesPGI.size(), 6u);
    EXPECT_EQ(TabListeExercicesPGI[0].CodeExercice, QStringLiteral("006"));
    EXPECT_TRUE(Avertissements().isEmpty()) << Avertissements().join(u'\n').toStdString();
}

TEST_F(ConnecteurPGI, WithoutHistoryYearNMinusOneComesFromTheCallersSecondYear)
{
    ParamsPlug.ChoixHistoriquesCompta = false;
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    const std::shared_ptr<TLiaisonPlug> l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    EXPECT_EQ(Compte(*l, "512000")->SoldeDebitN_1(), C("300"));
    EXPECT_EQ(Compte(*l, "401000")->SoldeCreditN_1(), C("50"));
    // The test with history finds 10 here for the same account, so zero shows that the second
    // earlier year was not read.
    EXPECT_EQ(Compte(*l, "607000")->SoldeDebitN_2(), rtl::Currency());
}

TEST_F(ConnecteurPGI, MonthlyImportReadsOnlyThePeriodAsTheMonthlyCumul)
{
    // Setting these two dates is what turns the import into a monthly one. The end falls inside a
    // month, on the 15th, and is used as it stands.
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2023, 3, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2023, 6, 15);
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    const std::shared_ptr<TLiaisonPlug> l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    // 101000 and 512000 have amounts over the full year but are absent here: an account without
    // entries in the period gets no line at all.
    EXPECT_EQ(Numeros(*l), (QStringList{"401000", "607000"}));
    // The monthly cumul is netted to one side.
    EXPECT_EQ(Compte(*l, "401000")->CumulCreditN(), C("100,1"));
    EXPECT_EQ(Compte(*l, "401000")->CumulDebitN(), rtl::Currency());
    EXPECT_EQ(Compte(*l, "607000")->CumulDebitN(), C("0,3"));
}

TEST_F(ConnecteurPGI, PeriodsWithoutEntriesWarnOncePerPeriod)
{
    // The caller's years and the working table are set alike, to periods for which the database
    // has no entries.
    ParamsPlug.TabExercicesZEL = {Exercice("01/01/2030", "31/12/2030"), Exercice("01/01/2029", "31/12/2029")};
    ParamsPlug.TabExercices = ParamsPlug.TabExercicesZEL;
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    // The second message shows that an empty year N does not stop the import from trying the year
    // before; the import as a whole still returns false.
    EXPECT_EQ(Avertissements(),
              (QStringList{QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du 01/01/2030 au "
                                          "31/12/2030."),
                           QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du 01/01/2029 au "
                                          "31/12/2029.")}));
}

TEST_F(ConnecteurPGI, DatabaseWithoutEntryTablesReadsNoBalance)
{
    // The database of client 043 has a company description but no entry tables, so the balance
    // query cannot run.
    ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("043");
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    // A failed import publishes nothing, not even the description it could have read.
    EXPECT_FALSE(ParamsPlug.MaliaisonPlug);
    // Without balance wanted, the description alone is a result.
    std::shared_ptr<TLiaisonPlug> l;
    // The third argument asks for the balance. When it is false the missing tables are never
    // queried and the call succeeds.
    ASSERT_TRUE(fModule->SynchroniserDossier(l, false, false, false));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Garage du Pont"));
    EXPECT_EQ(l->Description().Ville, QStringLiteral("Dole"));
    EXPECT_TRUE(l->Description().Siret.isEmpty());
}

TEST_F(ConnecteurPGI, FirstPassSelectionImportsTheClientOfTheClientFile)
{
    // A false ContinuerTraitement marks the first pass: the client comes from CodeClient, without
    // a dialog, and the flag must still be false afterwards.
    ParamsPlug.ContinuerTraitement = false;
    ParamsPlug.CodeClient = QStringLiteral("DB042");
    ASSERT_TRUE(fModule->SelectionClient(false));
    EXPECT_FALSE(ParamsPlug.ContinuerTraitement);
    ASSERT_TRUE(ParamsPlug.MaliaisonPlug);
    // Both names must share one object, so a change made through either is seen by the other.
    EXPECT_EQ(ParamsPlug.MaliaisonPlug, fModule->MaLiaisonPlug);
    EXPECT_TRUE(ParamsPlug.ImportBalancePlug);
    // The code was given with its prefix, "DB042", and is published as the bare client code.
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("042"));
    EXPECT_EQ(Compte(*ParamsPlug.MaliaisonPlug, "512000")->CumulDebitN(), C("100,1"));
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

TEST_F(ConnecteurPGI, ClientListAndPickEntriesComeFromTheCommonDatabase)
{
    rtl::TStringList liste;
    ASSERT_TRUE(fModule->RecupererListeClients(liste, false));
    EXPECT_EQ(liste.Count(), 3);
    // The codes in the list come without the DB prefix, and RecupererTabClients takes that list as
    // its input to find the names.
    EXPECT_EQ(liste[0], QStringLiteral("042"));
    ArrayDossierPlug tab;
    ASSERT_TRUE(fModule->RecupererTabClients(liste, tab));
    ASSERT_EQ(tab.size(), 3u);
    EXPECT_EQ(tab[1].Code, QStringLiteral("043"));
    EXPECT_EQ(tab[1].Nom, QStringLiteral("Garage du Pont"));

    // A server that cannot be reached leaves the list as it was.
    ParamsPlug.CegidPGIServeur = fServeur.filePath(QStringLiteral("nulle-part"));
    rtl::TStringList vide;
    // The result is true even though the server cannot be reached, so a caller has to look at the
    // count to know whether there is anything to choose from.
    EXPECT_TRUE(fModule->RecupererListeClients(vide, false));
    EXPECT_EQ(vide.Count(), 0);
}

TEST_F(ConnecteurPGI, ExistenceCheckAnswersTrueOnlyForADatabaseFound)
{
    StructParamsPlug &p = ParamsPlug;
    // With 0 the code was typed by the user, so the server has to confirm it; with 1 it was picked
    // from the server's own list.
    p.UtiliserListeDossiers = 0;
    // The check receives only the server. The database to look for is the one this call has just
    // put in ParamsPlug, so the two calls belong together in this order.
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("042"));
    EXPECT_TRUE(fModule->VerifierExistanceDossier(p.CegidPGIServeur));
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("DB043"));
    EXPECT_TRUE(fModule->VerifierExistanceDossier(p.CegidPGIServeur));
    EXPECT_TRUE(fUi.Boxes().isEmpty());

    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("044"));
    EXPECT_FALSE(fModule->VerifierExistanceDossier(p.CegidPGIServeur));
    EXPECT_EQ(Avertissements(), QStringList{QStringLiteral("Le dossier 044 n'est pas présent !")});

    // A server that cannot be asked is no database found.
    fUi.Clear();
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("042"));
    EXPECT_FALSE(fModule->VerifierExistanceDossier(fServeur.filePath(QStringLiteral("nulle-part"))));
    EXPECT_EQ(fUi.Boxes().size(), 1);

    // From the server's own list, no question is asked of it.
    fUi.Clear();
    p.UtiliserListeDossiers = 1;
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("099"));
    // The unreachable path proves the point: any query would fail here, and so would the check.
    EXPECT_TRUE(fModule->VerifierExistanceDossier(fServeur.filePath(QStringLiteral("nulle-part"))));
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

TEST_F(ConnecteurPGI, FirstPassYearsFillTheYearListWithLengths)
{
    ParamsPlug.ContinuerTraitement = false;
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("042"));
    // The connection must be prepared before the query is run, and the database name must be known
    // before its text is built.
    ASSERT_TRUE(fModule->PreparerConnexion(ParamsPlug.CegidPGIServeur));
    fModule->ExecuterRequete(QString(), QString(), TDataModuleConnexionPlugPGI::RequeteExercices(ParamsPlug.NomBase), 0,
                             true);
    ASSERT_EQ(ParamsPlug.NombreExercicePlug, 7);
    const ArrayExercice &l = ParamsPlug.ListeExercicesPlug;
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0].DateDebut, QStringLiteral("01/01/2023"));
    EXPECT_EQ(l[0].DateFin, QStringLiteral("31/12/2023"));
    EXPECT_EQ(l[0].Duree, 12);
    // The first-pass list keeps a year without a start date, with an empty text, whereas the full
    // import with history skips it in TabExercices.
    EXPECT_TRUE(l[3].DateDebut.isEmpty()); // 2020 has no start date
    EXPECT_EQ(TabListeExercicesPGI[3].DateFin, QStringLiteral("31/12/2020"));
}

TEST_F(ConnecteurPGI, ConnectionTestOnAMissingServerWarnsAndNoTraceShowsThePassword)
{
    ScopedDebugTrace trace(QStringLiteral("PgiTrace"));
    // The caption of the box shows this configured name, while the connection is tried on the
    // server passed as argument, so the two differ on purpose.
    ParamsPlug.CegidPGIServeur = QStringLiteral("SRVPGI");
    EXPECT_FALSE(fModule->TestConnexion(QStringLiteral("sa"), QStringLiteral("Secr3t;PGI"),
                                        fServeur.filePath(QStringLiteral("nulle-part"))));
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].caption, QStringLiteral("Connexion au serveur SRVPGI"));
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Ce serveur SQL n'existe pas ou son accès est refusé !"));
    // A successful test and a full import follow, so that the traces cover the paths that do
    // connect as well as the refusal.
    EXPECT_TRUE(fModule->TestConnexion(QStringLiteral("sa"), QStringLiteral("Secr3t;PGI"), fServeur.path()));
    ParamsPlug.CegidPGIServeur = fServeur.path();
    ParamsPlug.ChoixHistoriquesCompta = true;
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    const QString traces = ScopedDebugTrace::AllTraces();
    // This shows that the connection string was traced at all; without it, the absence of the
    // password could come from an empty trace.
    EXPECT_TRUE(traces.contains(QStringLiteral("TestConnexion - ConnectionString=")));
    EXPECT_FALSE(traces.contains(QStringLiteral("Secr3t")));
}

// A server whose existence query cannot run.
class DialecteSansCatalogue : public TDialectePGISqlite {
public:
    using TDialectePGISqlite::TDialectePGISqlite;
    // The underscore makes this a table that does not exist, so the statement fails instead of
    // returning no rows.
    QString RequeteExistenceBase() const override { return QStringLiteral("SELECT name FROM sys_databases WHERE name = ?"); }
};

TEST_F(ConnecteurPGI, AnExistenceCheckThatFailsIsNoDatabaseFound)
{
    DefinirDialectePGI(std::make_shared<DialecteSansCatalogue>(QStringLiteral(ZEL_SQLITE_ODBC_DRIVER)));
    ParamsPlug.UtiliserListeDossiers = 0;
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("042"));
    EXPECT_FALSE(fModule->VerifierExistanceDossier(ParamsPlug.CegidPGIServeur));
    ASSERT_EQ(fUi.Boxes().size(), 1);
    // A failed query has its own message, distinct from the "n'est pas présent" shown when the
    // query runs and finds nothing.
    EXPECT_TRUE(fUi.Boxes()[0].text.startsWith(QStringLiteral("La présence du dossier 042 n'a pas pu être vérifiée")));
}

TEST_F(ConnecteurPGI, BalanceStatementErrorEndsTheReadAsAFailure)
{
    // All the tables exist, unlike for client 043, but ECRITURE lacks E_QUALIFPIECE and
    // E_DATECOMPTABLE, which the balance query filters on. The error therefore comes from the
    // statement itself.
    dbtest::WriteSqliteBase(fServeur.filePath(QStringLiteral("DB045.db")), R"(
CREATE TABLE SOCIETE (SO_LIBELLE TEXT, SO_SIRET TEXT, SO_ADRESSE1 TEXT, SO_ADRESSE2 TEXT, SO_CODEPOSTAL TEXT,
  SO_VILLE TEXT, SO_TELEPHONE TEXT, SO_FAX TEXT, SO_MAIL TEXT);
CREATE TABLE GENERAUX (G_GENERAL TEXT, G_LIBELLE TEXT, G_COLLECTIF TEXT);
CREATE TABLE ECRITURE (E_GENERAL TEXT, E_Debit NUMERIC, E_Credit NUMERIC);
)");
    ParamsPlug.LiaisonComptaCodeDossier = QStringLiteral("045");
    std::shared_ptr<TLiaisonPlug> l;
    EXPECT_FALSE(fModule->SynchroniserDossier(l, false, true, false));
    // The caller's pointer stays null on failure, although the company table could be read.
    EXPECT_FALSE(l);
}

TEST_F(ConnecteurPGI, YearNPeriodFollowsTheCallingApplication)
{
    struct Cas {
        int ligne;
        bool situation;
        const char *debitN, *creditN;
    };
    // Row 6 takes the period of the second year; row 2 with an interim statement ends at
    // its date; any other row reads the whole first year.
    for (const Cas &c : {Cas{6, false, "500", "200"}, Cas{2, true, "100,1", "0"}, Cas{2, false, "100,1", "20"}}) {
        SCOPED_TRACE(c.ligne);
        ApplicationCourante(c.ligne);
        ParamsPlug.ImportSituation = c.situation;
        ParamsPlug.DateFinSituation = rtl::EncodeDate(2023, 6, 30);
        // Each round starts again from the caller's years, so nothing left in the table by the
        // previous import carries over.
        ParamsPlug.TabExercices = ParamsPlug.TabExercicesZEL;
        std::shared_ptr<TLiaisonPlug> l;
        ASSERT_TRUE(fModule->SynchroniserDossier(l, false, true, false));
        const TCompteBalancePlug *banque = Compte(*l, "512000");
        ASSERT_NE(banque, nullptr);
        EXPECT_EQ(banque->CumulDebitN(), C(c.debitN));
        EXPECT_EQ(banque->CumulCreditN(), C(c.creditN));
    }
}

// ---------------------------------------------------------------- FreeTDS

TEST_F(ConnecteurPGI, FreeTdsAgainstAClosedPortRefusesTheConnectionTest)
{
    // Passing null drops the SQLite dialect, so the connection below goes through the FreeTDS
    // driver.
    DefinirDialectePGI(nullptr);
    // A loopback port that was just free: bound, then closed, so nobody listens on it.
    int port = 0;
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        // Zero initialisation leaves the port at 0, which asks the system to pick a free one;
        // getsockname then tells which it was, in network byte order, hence ntohs.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof a;
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr *>(&a), &taille), 0);
        port = ntohs(a.sin_port);
        close(s);
    }
    // SQL Server writes a port after a comma, not after a colon.
    ParamsPlug.CegidPGIServeur = QStringLiteral("127.0.0.1,%1").arg(port);
    {
        ScopedDebugTrace trace(QStringLiteral("PgiTds"));
        EXPECT_FALSE(fModule->TestConnexion(QStringLiteral("sa"), QStringLiteral("pw"), ParamsPlug.CegidPGIServeur));
        // The refusal comes from the driver itself, not from a provider missing here.
        EXPECT_TRUE(ScopedDebugTrace::AllTraces().contains(QStringLiteral("[FreeTDS]")))
            << ScopedDebugTrace::AllTraces().right(1500).toStdString();
    }
    // A refused test must not leave the module's connection marked as open.
    EXPECT_FALSE(fModule->ADOConnexionPlug.Connected());
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].caption, QStringLiteral("Connexion au serveur 127.0.0.1,%1").arg(port));

    // Neither is an unreachable server taken for a database that exists.
    fUi.Clear();
    ParamsPlug.UtiliserListeDossiers = 0;
    fModule->RecupererNomBaseEtCodeClient(QStringLiteral("042"));
    EXPECT_FALSE(fModule->VerifierExistanceDossier(ParamsPlug.CegidPGIServeur));
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
}

} // namespace
