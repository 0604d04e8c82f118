/*
 * Exercises the shared connector layer through a stub connector: importing a client folder,
 * opening the base through a cascade of providers, running balance queries, building client lists
 * and running a procedure under the splash. A typical case makes a connector active with Activer,
 * fills the stub's hooks (Liaison, Liste, Clients, Base), calls the entry point, then reads the
 * outcome from the global ParamsPlug, the module's MaLiaisonPlug and the boxes recorded by fUi.
 * That state lasts from one step to the next inside a test, so steps that depend on a clean start
 * reset it themselves. The splash tests use no fixture and check on which thread each piece of
 * work runs.
 */
#include "connectors/DataModuleConnexionPlug.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalSplash.h"
#include "foundation/GlobalDialogues.h"
#include "platform/db/Providers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Numbers.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/db/db_fixtures.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QThread>

namespace {

// Expected amounts are written with a decimal comma, as in "0,0001", and parsed to an exact
// Currency so that no comparison goes through floating point.
rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte)); }

// A link of three accounts, one of them without any amount.
std::shared_ptr<TLiaisonPlug> Liaison(const QString &code = QStringLiteral("IMP"))
{
    StructDescriptionPlug description;
    description.CodeDossier = code;
    description.RaisonSociale = QStringLiteral("Société importée");
    auto liaison = std::make_shared<TLiaisonPlug>(0, description);
    std::vector<TCompteBalancePlugRef> balance;
    // The numbers are added out of order on purpose: a result of 101000, 512000 then proves that
    // the balance was sorted, not just filtered. 401000 gets no amount, which makes it the one
    // account an import may drop.
    for (const char *numero : {"512000", "401000", "101000"}) {
        auto compte = std::make_shared<TCompteBalancePlug>(QLatin1String(numero));
        // One ten-thousandth is the smallest amount a Currency can hold, and it sits in the oldest
        // year used here, N-4. The account must survive, so the test for "no amount" has to look
        // at the older years too and must not round.
        if (QLatin1String(numero) == QLatin1String("512000"))
            compte->SetSoldeCreditN_4(C("0,0001"));
        if (QLatin1String(numero) == QLatin1String("101000"))
            compte->SetCumulDebitN(C("10"));
        balance.push_back(compte);
    }
    liaison->AjouterBalance(balance);
    return liaison;
}

// Keeps the order of the balance, so comparing with a literal list checks the sorting as well as
// the content.
QStringList Numeros(const TLiaisonPlug &l)
{
    QStringList n;
    for (const auto &c : *l.TabBalance())
        n << c->Compte();
    return n;
}

// Gives the calling application a description and a client code that differ from those of Liaison
// ("Société importée", "IMP"). Whichever text comes out therefore tells which side won.
class DataModule : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        ParamsPlug.DescriptionAvantSunchro.RaisonSociale = QStringLiteral("Description de l'application");
        ParamsPlug.CodeClient = QStringLiteral("CLI");
    }
};

// Only mode 0 asks the user, and only Yes to that question takes the import's description. In
// modes -1 and 1 the application's own description stays without a question, and -1 also tells the
// connector to work without data.
TEST_F(DataModule, SynchroniserDossierPublishesTheImportByBalanceMode)
{
    ApplicationCourante(1);
    // ModeBalance, answer queued → data flag passed, question asked, description taken,
    // code of the calling application's client kept.
    const struct {
        int modeBalance;
        int reponse;
        bool avecDonnees, question, description;
    } cas[] = {
        {-1, rtl::IDYES, false, false, false},
        {0, rtl::IDYES, true, true, true},
        {0, rtl::IDNO, true, true, false},
        {0, rtl::IDCANCEL, true, true, false}, // Cancel acts as No
        {1, rtl::IDYES, true, false, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message() << c.modeBalance << " " << c.reponse);
        ConnecteurFactice *module = Activer("PGI");
        ASSERT_NE(module, nullptr);
        // The hook builds a new link on each call. Sharing one between rows would let the accounts
        // dropped or the description replaced by one row show up in the next.
        module->Liaison = [] { return Liaison(); };
        ParamsPlug.ImportBalancePlug = true;
        ParamsPlug.LiaisonComptaCodeDossier.clear();
        fUi.Clear();
        // An answer is queued on every row, even where no question is expected; the number of
        // boxes tells whether it was asked. Clearing comes first so that the count covers this row
        // alone.
        fUi.QueueAnswer(c.reponse);
        ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, std::int16_t(c.modeBalance)));
        EXPECT_EQ(module->AvecDonneesRecu, c.avecDonnees);
        EXPECT_EQ(fUi.Boxes().size(), c.question ? 1 : 0);
        if (c.question) {
            EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Voulez-vous récupérer la description ?"));
            // The mask keeps the button bits only, so the icon chosen for the question does not
            // matter here.
            EXPECT_EQ(fUi.Boxes()[0].flags & rtl::MB_TYPEMASK, unsigned(rtl::MB_YESNOCANCEL));
        }
        EXPECT_EQ(ParamsPlug.AvecDescription, c.description);
        const auto &publiee = ParamsPlug.MaliaisonPlug;
        ASSERT_NE(publiee, nullptr);
        // Compares the pointers, not the contents: the module and the global parameters must share
        // one link, so that a change made through one is seen through the other.
        EXPECT_EQ(publiee, DataModuleConnexionPlug->MaLiaisonPlug);
        EXPECT_EQ(publiee->Description().RaisonSociale,
                  c.description ? QStringLiteral("Société importée") : QStringLiteral("Description de l'application"));
        // The import's code wins in every case; accounts without amounts are dropped.
        EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("IMP"));
        EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.CodeDossier, QStringLiteral("IMP"));
        EXPECT_EQ(Numeros(*publiee), (QStringList{"101000", "512000"}));
        EXPECT_TRUE(ParamsPlug.ImportBalancePlug);
        // Puts the application's text back, since the next row must start from the same
        // description whatever this synchronisation did with it.
        ParamsPlug.DescriptionAvantSunchro.RaisonSociale = QStringLiteral("Description de l'application");
    }
}

// The steps run on the state left by the ones before, so their order matters: the period start,
// the import flags and the published link are set or dropped just where a step needs it.
TEST_F(DataModule, SynchroniserDossierEdgeCases)
{
    ApplicationCourante(1);
    ConnecteurFactice *module = Activer("Pennylane");
    ASSERT_NE(module, nullptr);

    // A period keeps the accounts without amounts; the suite takes the description unasked.
    ApplicationCourante(20);
    // An empty code in the import is the one case where the code "CLI" from the fixture is kept,
    // while "IMP" would have replaced it.
    module->Liaison = [] { return Liaison(QString()); };
    ParamsPlug.LiaisonComptaDateDeb = 45000;
    ParamsPlug.ImportBalancePlug = true;
    // Mode 0 again, which asked its question in the test above. Here the first argument is true
    // and the description is taken with no box shown.
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(true, 0));
    EXPECT_TRUE(fUi.Boxes().isEmpty());
    EXPECT_TRUE(ParamsPlug.AvecDescription);
    EXPECT_EQ(Numeros(*ParamsPlug.MaliaisonPlug), (QStringList{"101000", "401000", "512000"}));
    // Without a code in the import, the calling application's client code stays.
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("CLI"));

    // A found client without any data.
    module->Liaison = nullptr;
    // Drops the link published by the step before. Without this, the null check after the failing
    // call would find the old link and could not show that nothing was published.
    ParamsPlug.MaliaisonPlug.reset();
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
    EXPECT_EQ(ParamsPlug.MaliaisonPlug, nullptr);

    // The connector's refusal is the answer; FEC flag only for the connectors importing FEC.
    module->ReponseSynchro = false;
    module->Liaison = [] { return Liaison(); };
    ParamsPlug.ImportFECPlug = true;
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
    EXPECT_FALSE(module->ImportFECRecu);
    EXPECT_EQ(ParamsPlug.MaliaisonPlug, nullptr);
    ConnecteurFactice *dodede = Activer("DOdede");
    // The flag is set again so that this step does not depend on what the refused import or the
    // change of connector left in it. The two connectors get the same request, and only the second
    // one receives the FEC flag as true.
    ParamsPlug.ImportFECPlug = true;
    dodede->Liaison = [] { return Liaison(); };
    EXPECT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
    EXPECT_TRUE(dodede->ImportFECRecu);

    // A balance that comes out empty turns the balance import off.
    auto vide = [] {
        auto l = std::make_shared<TLiaisonPlug>(StructDescriptionPlug());
        l->TabBalanceCreate();
        return l;
    };
    dodede->Liaison = vide;
    ParamsPlug.ImportBalancePlug = true;
    // Undoes the period start set in the first step, so that the empty balance is met outside a
    // period import.
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = -1;
    EXPECT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
    EXPECT_FALSE(ParamsPlug.ImportBalancePlug);

    // ACD alone has no module: nothing is dispatched.
    Activer("ACD");
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
}

TEST_F(DataModule, QuadratusWithoutItsExclusionFileImportsNothing)
{
    ApplicationCourante(1);
    ConnecteurFactice *quadra = Activer("QUADRA");
    ASSERT_NE(quadra, nullptr);
    quadra->Liaison = [] { return Liaison(); };
    // The folder is created but left without the exclusion file, so what is tested is the missing
    // file and not a missing folder.
    const QString cpta = zeltest::SandboxRoot() + "/cpta-sans-exclusions";
    QDir().mkpath(cpta);
    ParamsPlug.CegidQuadratusRepertoireCPTA = cpta;
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
    // No call reaches the stub, which shows that the check on the file comes before the dispatch
    // to the connector.
    EXPECT_EQ(quadra->AppelsSynchro, 0);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    const QString message = fUi.Boxes()[0].text;
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("le lanceur"))) << message.toStdString();
    // A "%1" left in the text would mean that the message was shown without its argument.
    EXPECT_FALSE(message.contains(QStringLiteral("%1")));

    // With the file the connector runs.
    ParamsPlug.TabPlugs[4].DossiersExclus = QStringLiteral("X1");
    EcrireDossiersExclusQuadra();
    EXPECT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));
    EXPECT_EQ(quadra->AppelsSynchro, 1);
}

// Gives each test its own accounting base: a SQLite file under an Access file name, in a temporary
// folder that QTemporaryDir deletes with the fixture.
class Cascade : public DataModule {
protected:
    void SetUp() override
    {
        DataModule::SetUp();
        fBase = fDir.filePath(QStringLiteral("QCompta.mdb"));
        dbtest::WriteSqliteBase(fBase, dbtest::AccountingScript());
    }
    QTemporaryDir fDir;
    QString fBase;
};

// The order tried is ODBC, Jet 4, ACE 12, ACE 15. Only the ACE attempts ask for a driver, hence
// the empty lists in the first two rows. With ODBC and Jet removed, ACE 12 is asked for and
// connects, so ACE 15 is never reached; with all four removed, both ACE drivers are asked for and
// no provider is kept.
TEST_F(Cascade, ProvidersAreTriedInTurnUntilOneOpensTheBase)
{
    // Providers removed → the provider that connects (empty: none), the drivers asked.
    const struct {
        QStringList retires;
        QString connecte;
        QStringList drivers;
    } cas[] = {
        {{}, ProviderAccessOdbc, {}},
        {{"MSDASQL"}, ProviderJet4, {}},
        {{"MSDASQL", "Microsoft.Jet.OLEDB.4.0"}, ProviderAce12, {"Microsoft.ACE.OLEDB.12.0"}},
        {{"MSDASQL", "Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0"},
         ProviderAce15,
         {"Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.15.0"}},
        {{"MSDASQL", "Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.15.0"},
         QString(),
         {"Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.15.0"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.retires.join(u' ').toStdString());
        ConnecteurFactice *quadra = Activer("QUADRA");
        quadra->Base = fBase;
        // Registers the providers again before removing this row's, because the removals of the
        // row before are global and would otherwise add up.
        db::RegisterProviders();
        for (const QString &p : c.retires)
            ASSERT_TRUE(db::UnregisterProvider(p));
        // A marker that the call must overwrite. The last row matters most here: the path of the
        // base is recorded even when no provider could open it.
        ParamsPlug.CheminBaseQUADRAEnCours = QStringLiteral("avant");
        const bool connecte = quadra->PreparerConnexion(QString());
        EXPECT_EQ(connecte, !c.connecte.isEmpty());
        EXPECT_EQ(quadra->ADOConnexionPlug.Connected(), connecte);
        EXPECT_EQ(quadra->ParamConnexionAccess(), c.connecte);
        EXPECT_EQ(quadra->DriversDemandes, c.drivers);
        EXPECT_EQ(ParamsPlug.CheminBaseQUADRAEnCours, fBase);
        if (connecte) {
            // The table check has to come before the field checks: VerifierChampExiste takes no
            // table name, and NomTable shows which table is current. The lower and upper case
            // spellings show that names match whatever their case.
            EXPECT_TRUE(quadra->VerifierTableExiste(QStringLiteral("comptes")));
            EXPECT_EQ(quadra->NomTable(), QStringLiteral("comptes"));
            EXPECT_TRUE(quadra->VerifierChampExiste(QStringLiteral("DEBITHORSEX")));
            EXPECT_FALSE(quadra->VerifierChampExiste(QStringLiteral("Solde")));
            EXPECT_FALSE(quadra->VerifierTableExiste(QStringLiteral("Journal")));
            // An empty table name counts as existing, unlike the unknown "Journal".
            EXPECT_TRUE(quadra->VerifierTableExiste(QString()));
        }
    }
}

TEST_F(Cascade, OutsideQuadratusOneAttemptIsMade)
{
    ConnecteurFactice *pgi = Activer("PGI");
    pgi->Base = fBase;
    // A string that names no provider takes the connection's own, ACE 12.
    EXPECT_TRUE(pgi->PreparerConnexion(QString()));
    // The first call connected, so this second one also checks that a failed attempt leaves the
    // connection closed rather than still open from before. ACE 15 is not tried in its place,
    // since the cascade belongs to Quadratus.
    ASSERT_TRUE(db::UnregisterProvider(QStringLiteral("Microsoft.ACE.OLEDB.12.0")));
    EXPECT_FALSE(pgi->PreparerConnexion(QString()));
    EXPECT_FALSE(pgi->ADOConnexionPlug.Connected());
    EXPECT_EQ(pgi->ParamConnexionAccess(), QString());
    EXPECT_TRUE(pgi->DriversDemandes.isEmpty());
}

// The fourth argument of ExecuterRequete is how many years back the amounts belong: 0 fills the
// movements of N, 2 fills the net balance of N-2. Both calls use the same query, so any difference
// between the two results comes from that argument alone.
TEST_F(Cascade, TheBalanceQueryFillsTheLinkAndAFailedOneNamesTheBase)
{
    ApplicationCourante(1);
    ConnecteurFactice *quadra = Activer("QUADRA");
    quadra->Base = fBase;
    ASSERT_TRUE(quadra->PreparerConnexion(QString()));
    ParamsPlug.TabExercices = {{"", "01/01/2023", "31/12/2023", 12, "", ""}};
    const QString balance =
        QStringLiteral("SELECT Numero AS NoCompte, Intitule, Debit, Credit FROM Comptes WHERE Type = 'G' ORDER BY Numero");
    quadra->ExecuterRequete(QString(), balance, QString(), 0, true);
    ASSERT_NE(quadra->MaLiaisonPlug, nullptr);
    EXPECT_EQ(quadra->MaLiaisonPlug->TabExercices()[0].DateFin, QStringLiteral("31/12/2023"));
    // This reference is kept across the second query, which is valid only because that query fills
    // the same link instead of making a new one.
    const TListeBalancePlug &b = *quadra->MaLiaisonPlug->TabBalance();
    ASSERT_EQ(b.Count(), 5);
    const int banque = b.IndexOf(QStringLiteral("512000"));
    ASSERT_GE(banque, 0);
    EXPECT_EQ(b[banque]->CumulDebitN(), C("1000,3"));
    EXPECT_EQ(b[banque]->CumulCreditN(), C("400,1"));
    EXPECT_EQ(b[banque]->Libelle(), QStringLiteral("Banque"));
    // Year N-2 merges into the same accounts, as a net balance.
    quadra->ExecuterRequete(QString(), balance, QString(), 2, true);
    EXPECT_EQ(b.Count(), 5);
    // The same row read as a net balance: 1000,3 debit less 400,1 credit leaves 600,2 on the debit
    // side and 0 on the credit side. The movements of N must stay as the first query left them.
    EXPECT_EQ(b[banque]->SoldeDebitN_2(), C("600,2"));
    EXPECT_EQ(b[banque]->SoldeCreditN_2(), C("0"));
    EXPECT_EQ(b[banque]->CumulDebitN(), C("1000,3"));

    fUi.Clear();
    // The table does not exist, so the query fails. The user gets one box that names the file of
    // the base, not the text of the query.
    quadra->ExecuterRequete(QString(), QStringLiteral("SELECT Debit FROM Inconnue"), QString(), 0, false);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("La base %1 est inexploitable !").arg(fBase));
}

TEST_F(Cascade, ConnectionTracesMaskThePassword)
{
    ScopedDebugTrace trace(QStringLiteral("ZELTestPlugs"));
    ConnecteurFactice *pgi = Activer("PGI");
    // The password is quoted and contains a semicolon, the character that otherwise ends a value
    // in a connection string, so masking has to respect the quotes. The connection is expected to
    // fail, and the short timeout bounds the wait.
    pgi->ADOConnexionPlug.SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=\"s3cr;et\";Data Source=127.0.0.1,1;Initial Catalog=DB000000"));
    pgi->ADOConnexionPlug.SetConnectionTimeout(2);
    EXPECT_FALSE(pgi->Connecter());
    const QString texte = ScopedDebugTrace::AllTraces();
    EXPECT_TRUE(texte.contains(QStringLiteral("TDataModuleConnexionPlug.Connecter = "))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("s3cr"))) << texte.toStdString();
}

TEST_F(Cascade, ClientListsAndDescriptionFromTheBase)
{
    ConnecteurFactice *quadra = Activer("QUADRA");
    quadra->Base = fBase;
    rtl::TStringList codes;
    quadra->ExecuterRequeteListe(
        QStringLiteral("SELECT Numero AS CodeDossier, Intitule FROM Comptes WHERE Type = 'A' ORDER BY Numero"), codes);
    // Only the CodeDossier column goes into the list; the label selected beside it is ignored.
    EXPECT_EQ(codes.ToStringList(), (QStringList{"C001", "FDUPONT", "FMARTIN"}));
    // The table form fills the entries it already has, in row order.
    ArrayDossierPlug table(2);
    quadra->ExecuterRequeteListe(
        QStringLiteral("SELECT Numero, Intitule FROM Comptes WHERE Type = 'A' ORDER BY Numero"), table);
    EXPECT_EQ(table, (ArrayDossierPlug{{"C001", "Client", "", "", false}, {"FDUPONT", "Dupont SA", "", "", false}}));

    // The description as the calling application takes it, with the active slot.
    ParamsPlug.PlugActif = 4;
    StructDescriptionPlug source;
    source.CodeDossier = QStringLiteral("D1");
    source.Ville = QStringLiteral("Besançon");
    // A field filled in the source only to show that the copy is selective: it must come out
    // empty.
    source.Portable = QStringLiteral("non copié");
    quadra->MaLiaisonPlug = std::make_shared<TLiaisonPlug>(source);
    StructDescriptionPlug lue;
    quadra->LireDescriptionDossierPermanentPlug(lue);
    EXPECT_EQ(lue.CodeDossier, QStringLiteral("D1"));
    EXPECT_EQ(lue.Ville, QStringLiteral("Besançon"));
    EXPECT_EQ(lue.Portable, QString());
    EXPECT_EQ(lue.LiaisonCompta, 4);

    // Closing the session drops the connection and every result.
    DataModuleConnexionPlug->ADOConnexionPlug.SetConnectionString(ProviderJet4 + QStringLiteral("Data Source=") + fBase);
    DataModuleConnexionPlug->QueryDivers.Open();
    ASSERT_TRUE(DataModuleConnexionPlug->QueryDivers.Active());
    EXPECT_EQ(DataModuleConnexionPlug->QueryDivers.RecordCount(), 1);
    // The link is put in both places and the FEC flag is raised before closing, so that the checks
    // afterwards prove a reset and not just values that were empty from the start.
    DataModuleConnexionPlug->MaLiaisonPlug = Liaison();
    ParamsPlug.MaliaisonPlug = DataModuleConnexionPlug->MaLiaisonPlug;
    ParamsPlug.ImportFECPlug = true;
    FermerRequetesPlug();
    EXPECT_FALSE(DataModuleConnexionPlug->ADOConnexionPlug.Connected());
    EXPECT_FALSE(DataModuleConnexionPlug->QueryDivers.Active());
    EXPECT_TRUE(DataModuleConnexionPlug->VerifierMaliaisonPlugVide());
    EXPECT_EQ(ParamsPlug.MaliaisonPlug, nullptr);
    EXPECT_FALSE(ParamsPlug.ImportFECPlug);

    // Nothing to export: a warning, then a silent abort.
    EXPECT_THROW(DataModuleConnexionPlug->VerifierBalanceAExporter(), rtl::EAbort);
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Aucune balance à exporter !"));
}

TEST_F(DataModule, ClientListsRunUnderTheSplashOnAWorker)
{
    ApplicationCourante(1);
    ConnecteurFactice *coala = Activer("COALA");
    ParamsPlug.UtiliserListeDossiers = 1;
    coala->Liste = {"C1", "C2"};
    Qt::HANDLE fil = nullptr;
    // The hook runs while the list is being read and notes the thread. The plain variable can be
    // read afterwards because UtiliserDossiers returns only once the retrieval is over.
    coala->AvantListe = [&] { fil = QThread::currentThreadId(); };
    // Sage Coala builds its table itself: the stub reads each client through the base.
    coala->Clients = {{"C1", {}}, {"C2", {}}};
    ArrayDossierPlug table;
    bool retour = true;
    DataModuleConnexionPlug->UtiliserDossiers(retour, table);
    EXPECT_NE(fil, nullptr);
    EXPECT_NE(fil, QThread::currentThreadId());
    EXPECT_TRUE(retour);
    ASSERT_EQ(table.size(), 2u);

    // An empty list fails the retrieval; Sage Coala goes on with its own pass.
    coala->Liste.clear();
    // Set to false so that the check below can tell that the call itself turned it on.
    ParamsPlug.ContinuerTraitement = false;
    DataModuleConnexionPlug->UtiliserDossiers(retour, table);
    EXPECT_FALSE(retour);
    EXPECT_TRUE(ParamsPlug.ContinuerTraitement);

    // Other list modes leave the answer as the caller set it.
    retour = true;
    ParamsPlug.UtiliserListeDossiers = 0;
    DataModuleConnexionPlug->UtiliserDossiers(retour, table);
    EXPECT_TRUE(retour);
}

TEST_F(DataModule, QuadratusPickListReadsEachClientThroughTheBase)
{
    ConnecteurFactice *quadra = Activer("QUADRA");
    ParamsPlug.UtiliserListeDossiers = 1;
    StructDescriptionPlug a, b;
    a.RaisonSociale = QStringLiteral("Alpha");
    a.Ville = QStringLiteral("Lyon");
    b.RaisonSociale = QStringLiteral("Bêta");
    // An empty code and a code without a description are mixed in with the real ones; the base
    // never opens in this test, so the walk ends before it gets to them.
    quadra->Liste = {"A", "", "B", "INCONNU"};
    quadra->Clients = {{"A", a}, {"B", b}};
    ArrayDossierPlug table;
    bool retour = false;
    DataModuleConnexionPlug->UtiliserDossiers(retour, table);
    // No provider opened the first base, so the walk stops after the first client.
    EXPECT_TRUE(retour);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], (StrucDossierPlug{"A", "Alpha", "Lyon", "", false}));
    // The link used to read client A is a working object and must not stay behind as if it were an
    // import.
    EXPECT_EQ(DataModuleConnexionPlug->MaLiaisonPlug, nullptr);
}

TEST_F(DataModule, AnExceptionInTheSplashProcedureFailsTheRetrievalWithItsMessage)
{
    ApplicationCourante(1);
    for (const char *code : {"PGI", "QUADRAOD", "QUADRA"}) {
        SCOPED_TRACE(code);
        ConnecteurFactice *module = Activer(code);
        ParamsPlug.UtiliserListeDossiers = 1;
        module->Liste = {"C1"};
        module->Clients = {{"C1", {}}};
        // The exception is raised inside the list hook, which the Coala case above sees running on
        // a worker. It has to be carried back to the caller and shown as an error box instead of
        // ending the thread.
        module->AvantListe = [] { throw rtl::Exception(QStringLiteral("Connexion au serveur perdue")); };
        // The entry put in beforehand shows that a failed retrieval leaves the caller's table as
        // it was.
        ArrayDossierPlug table = {{"garde", "", "", "", false}};
        bool retour = true;
        fUi.Clear();
        DataModuleConnexionPlug->UtiliserDossiers(retour, table);
        EXPECT_FALSE(retour);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].Code, QStringLiteral("garde"));
        ASSERT_EQ(fUi.Boxes().size(), 1);
        EXPECT_TRUE(fUi.Boxes()[0].text.contains(QStringLiteral("Connexion au serveur perdue")));
        EXPECT_EQ(fUi.Boxes()[0].flags & rtl::MB_ICONMASK, unsigned(rtl::MB_ICONERROR));
    }
}

// Records the thread each box is shown on.
class UiParFil : public rtl::TSilentUiServices {
public:
    int MessageBox(const QString &, const QString &, unsigned) override
    {
        // The thread is noted at the moment the box is shown, which is what matters: a box asked
        // for by the worker must still appear on the main thread.
        Fils << QThread::currentThreadId();
        return rtl::IDNO;
    }
    QList<Qt::HANDLE> Fils;
};

TEST(SplashPlug, QuestionsFromTheWorkerAreAskedByTheMainThread)
{
    UiParFil ui;
    rtl::ScopedUiServices actifs(ui);
    int reponse = 0;
    QString erreur;
    // The lambda captures locals by reference, which is sound because the call returns only after
    // the procedure has finished.
    ASSERT_TRUE(ExecuterAvecSplashControle(
        [&] {
            AfficherInformation(QStringLiteral("info"));
            reponse = PoserQuestion(QStringLiteral("question ?"), true, true);
        },
        erreur));
    EXPECT_EQ(reponse, rtl::IDNO);
    EXPECT_EQ(ui.Fils, (QList<Qt::HANDLE>{QThread::currentThreadId(), QThread::currentThreadId()}));
}

// RunOnMainThreadAndWait blocks the worker until the main thread runs the call, so the executor
// has to go on serving such calls while it waits. Simply joining the worker would leave the two
// threads waiting for each other.
TEST(SplashPlug, TheProcedureRunsOnAWorkerWhoseSynchronisedCallsStillRun)
{
    Qt::HANDLE principal = QThread::currentThreadId(), travail = nullptr, appel = nullptr;
    // Starts with a text so that the check below shows that a success empties it.
    QString erreur = QStringLiteral("avant");
    EXPECT_TRUE(ExecuterAvecSplashControle(
        [&] {
            travail = QThread::currentThreadId();
            rtl::RunOnMainThreadAndWait([&] { appel = QThread::currentThreadId(); });
        },
        erreur));
    EXPECT_NE(travail, principal);
    EXPECT_EQ(appel, principal);
    EXPECT_EQ(erreur, QString());

    // A standard exception and one without a message both fail with a text.
    EXPECT_FALSE(ExecuterAvecSplashControle([] { throw std::runtime_error("panne"); }, erreur));
    EXPECT_EQ(erreur, QStringLiteral("panne"));
    // The message is empty, yet the error text must not be, since the caller would have nothing to
    // show for the failure.
    EXPECT_FALSE(ExecuterAvecSplashControle([] { throw rtl::Exception(QString()); }, erreur));
    EXPECT_FALSE(erreur.isEmpty());

    // An installed executor replaces the plain one; one that does not run the procedure
    // does not pass for a success.
    int appels = 0;
    // The executor is global and the previous one is returned, so it has to be put back at the end
    // or later splash calls would run nothing. This one counts its calls and ignores the
    // procedure, which must be reported as a failure.
    const TExecuteurSplash ancien = DefinirExecuteurSplash([&](const TProcedureSplash &, int mode) {
        ++appels;
        EXPECT_EQ(mode, 2);
    });
    EXPECT_FALSE(ExecuterAvecSplashControle([] {}, erreur));
    EXPECT_EQ(appels, 1);
    DefinirExecuteurSplash(ancien);
}

} // namespace
