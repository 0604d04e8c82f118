// The Cegid Quadratus connector over a generated CPTA tree of SQLite bases under Access
// names: the folder walk without regard to case, the base file choice, the provider gate
// and the engine download question, the description, the archived years and their
// matching with the client file's years, and the annual and monthly imports checked
// account by account.
#include "connectors/DMConnexionPlugQuadra.h"

#include "connectors/GeneralPlugs.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Providers.h"
#include "platform/rtl/Numbers.h"
#include "tests/connectors/arbre_quadratus.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <algorithm>

using quadratus::ArbreQuadratus;

namespace {

// Swaps the decimal point for a comma before StrToCurr, so the tables can be written with points:
// "280.30" is handed over as "280,30". Text without a point goes through unchanged.
rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte).replace(u'.', u',')); }

// Sorts a copy, leaving the list itself alone, so the expectations don't depend on the order in
// which the disk returns the client folders.
QStringList Tries(const rtl::TStringList &l)
{
    QStringList s = l.ToStringList();
    s.sort();
    return s;
}

// One account as the balance holds it: number, label, then debit and credit per year.
struct Ligne {
    const char *compte;
    const char *libelle;
    // Keyed by balance year, 0 being the client file's current year and 4 the oldest. A year left
    // out is not ignored: VerifierBalance expects zero on both sides for it.
    std::vector<std::pair<int, std::pair<const char *, const char *>>> montants;
};

// Compares the whole balance in two stages: the account numbers as one ordered list, then label,
// debit and credit for each account. An ASSERT in here leaves this helper but not the calling
// test, which carries on with its own checks.
void VerifierBalance(const TLiaisonPlug &liaison, const std::vector<Ligne> &attendu)
{
    ASSERT_TRUE(liaison.TabBalance());
    const TListeBalancePlug &balance = *liaison.TabBalance();
    QStringList comptes, voulus;
    for (int i = 0; i < balance.Count(); ++i)
        comptes << balance[i]->Compte();
    for (const Ligne &l : attendu)
        voulus << QLatin1String(l.compte);
    // Order counts, and so does a missing or extra account. Stopping here on a difference also
    // keeps the index below valid for both lists, since from then on they have the same length.
    ASSERT_EQ(comptes, voulus);
    for (std::size_t i = 0; i < attendu.size(); ++i) {
        SCOPED_TRACE(attendu[i].compte);
        TCompteBalancePlug &c = *balance[int(i)];
        EXPECT_EQ(c.Libelle(), QString::fromUtf8(attendu[i].libelle));
        // Goes through all five years rather than the listed ones, so an amount put in the wrong
        // year fails too. For 401000 with {0, 120/280.30} and {1, 0/20}, years 2, 3 and 4 must
        // read 0/0.
        for (int exercice = 0; exercice <= 4; ++exercice) {
            rtl::Currency debit, credit;
            for (const auto &[k, dc] : attendu[i].montants)
                if (k == exercice) {
                    debit = C(dc.first);
                    credit = C(dc.second);
                }
            EXPECT_EQ(c.Debit(exercice), debit) << "year " << exercice;
            EXPECT_EQ(c.Credit(exercice), credit) << "year " << exercice;
        }
    }
}

// Gives the tests their suite name, since TEST_F takes it from the fixture class; all the
// behaviour comes from ArbreQuadratus.
class Quadratus : public ArbreQuadratus {};

} // namespace

TEST_F(Quadratus, ClientListWalksTheDcFolderWithoutRegardToCase)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ASSERT_NE(q, nullptr);
    // "dc" stands for DC; VIDE has no base; DELTA is excluded only when asked.
    rtl::TStringList liste;
    EXPECT_TRUE(q->RecupererListeClients(liste, false));
    EXPECT_EQ(Tries(liste), (QStringList{"ALPHA", "BETA", "DELTA", "GAMMA"}));
    rtl::TStringList sansExclus;
    EXPECT_TRUE(q->RecupererListeClients(sansExclus, true));
    EXPECT_EQ(Tries(sansExclus), (QStringList{"ALPHA", "BETA", "GAMMA"}));

    // Without the DC folder the list stays as it was.
    ParamsPlug.CegidQuadratusRepertoireCPTA = fRacine.filePath(QStringLiteral("ailleurs"));
    // Starts with an entry so that a list left untouched can be told from one that was emptied
    // before the folder was found missing.
    rtl::TStringList avant(QStringList{"X"});
    EXPECT_FALSE(q->RecupererListeClients(avant, false));
    EXPECT_EQ(avant.ToStringList(), QStringList{"X"});
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

// RecupererNomBase takes its client from ParamsPlug.CodeClient and leaves the file name in
// ParamsPlug.NomBase, spelled as on disk: GAMMA gives "qcompta.MDB", not a normalised form.
TEST_F(Quadratus, BaseFileIsTheAccdbOneWhenBothArePresent)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    const struct {
        const char *client;
        const char *base;
    } cas[] = {{"BETA", "QCompta.accdb"}, {"GAMMA", "qcompta.MDB"}, {"ALPHA", "QCompta.mdb"}, {"VIDE", "QCompta.mdb"}};
    // The order of the rows matters. VIDE comes right after ALPHA and so still shows ALPHA's
    // "QCompta.mdb"; placed after GAMMA it would have to expect "qcompta.MDB".
    for (const auto &c : cas) {
        SCOPED_TRACE(c.client);
        ParamsPlug.CodeClient = QLatin1String(c.client);
        q->RecupererNomBase(); // VIDE has none: the name read before stays
        EXPECT_EQ(ParamsPlug.NomBase, QLatin1String(c.base));
    }
    std::shared_ptr<TLiaisonPlug> l;
    // The company name stored in the base shows which file was really opened, something the file
    // name alone can't prove.
    ASSERT_TRUE(q->RecupererDossierClientQuadra(QStringLiteral("BETA"), l));
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Beta ACCDB"));
}

// The bases don't share one set of columns, so the reading has to adapt to each. Adresse1 joins
// street number and street name when both are there ("12" and "rue des Lilas"), and takes the one
// that remains otherwise: "7" for GAMMA, "Grand-Rue" without a leading space for DELTA.
TEST_F(Quadratus, DescriptionTakesTheColumnsThatExist)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    const struct {
        const char *client;
        const char *raison, *naf, *adresse1, *ville;
    } cas[] = {
        {"ALPHA", "Alpha SARL", "6920Z", "12 rue des Lilas", "Besançon"},
        {"GAMMA", "Gamma", "741C", "7", "Dole"},          // no CodeNAF2008, no NomVoie
        {"DELTA", "Delta", "0111Z", "Grand-Rue", ""},     // empty NumVoie
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.client);
        // A new empty pointer for each client, so a filled one proves that this very call created
        // the description.
        std::shared_ptr<TLiaisonPlug> l;
        ASSERT_TRUE(q->RecupererDossierClientQuadra(QLatin1String(c.client), l));
        ASSERT_TRUE(l);
        const StructDescriptionPlug &d = l->Description();
        EXPECT_EQ(d.CodeDossier, QLatin1String(c.client));
        // Names and towns go through fromUtf8 because some carry accents, such as "Besançon"; read
        // as Latin-1, the two bytes of the "ç" would become two characters.
        EXPECT_EQ(d.RaisonSociale, QString::fromUtf8(c.raison));
        EXPECT_EQ(d.CodeNAF, QLatin1String(c.naf));
        EXPECT_EQ(d.Adresse1, QLatin1String(c.adresse1));
        EXPECT_EQ(d.Ville, QString::fromUtf8(c.ville));
        // Each read has to close its connection, as the same ADOConnexionPlug then serves the next
        // client with another base.
        EXPECT_FALSE(q->ADOConnexionPlug.Connected());
    }
    // ALPHA is read again for the columns that the table above doesn't cover. The reference d
    // points into the object held by l, so the VIDE call, which receives l and may change it,
    // comes after the last use of d.
    std::shared_ptr<TLiaisonPlug> l;
    q->RecupererDossierClientQuadra(QStringLiteral("ALPHA"), l);
    const StructDescriptionPlug &d = l->Description();
    EXPECT_EQ(d.Siret, QStringLiteral("12345678900011"));
    EXPECT_EQ(d.CiviliteResponsable, QStringLiteral("M."));
    EXPECT_EQ(d.Adresse2, QStringLiteral("Bât. B"));
    EXPECT_EQ(d.CodePostal, QStringLiteral("25000"));
    EXPECT_FALSE(q->RecupererDossierClientQuadra(QStringLiteral("VIDE"), l));
}

TEST_F(Quadratus, PathsWithSemicolonsAndQuotesOpenThroughEveryProvider)
{
    // A CPTA folder whose name would break a connection string written as it stands.
    const QString etrange = fRacine.filePath(QStringLiteral("a;b\"c"));
    // fCpta keeps the old path after the rename, so from here on both the setting and the expected
    // paths are built from etrange.
    ASSERT_TRUE(QDir().rename(fCpta, etrange));
    ParamsPlug.CegidQuadratusRepertoireCPTA = etrange;
    // Each row withdraws some providers and names the prefix then expected: with nothing withdrawn
    // the ".mdb" base goes through ODBC, and without MSDASQL it falls back to Jet 4.
    const struct {
        QStringList retires;
        QString prefixe;
    } cas[] = {{{}, ProviderAccessOdbc}, {{"MSDASQL"}, ProviderJet4}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.prefixe.toStdString());
        // Withdrawals outlast a turn of the loop, so the full set is registered again before each
        // row takes its own away.
        db::RegisterProviders();
        for (const QString &p : c.retires)
            ASSERT_TRUE(db::UnregisterProvider(p));
        TDataModuleConnexionPlugQuadra *q = Quadra();
        std::shared_ptr<TLiaisonPlug> l;
        ASSERT_TRUE(q->RecupererDossierClientQuadra(QStringLiteral("ALPHA"), l));
        EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Alpha SARL"));
        EXPECT_EQ(q->ParamConnexionAccess(), c.prefixe);
        // The base's path reads back whole from the string.
        const auto ado = db::TConnectionString::Parse(q->ADOConnexionPlug.ConnectionString());
        const QString chemin = etrange + QStringLiteral("/dc/ALPHA/QCompta.mdb");
        if (c.prefixe == ProviderAccessOdbc)
            EXPECT_EQ(db::TConnectionString::Parse(ado.Value(QStringLiteral("Extended Properties")),
                                                   db::TConnectionString::csOdbc)
                          .Value(QStringLiteral("DBQ")),
                      chemin);
        else
            EXPECT_EQ(ado.Value(QStringLiteral("Data Source")), chemin);
    }
}

// Complements the test with the odd folder name: parsing back accepts several spellings of the
// same string, whereas this compares the text character by character, so quoting added for
// difficult paths must not alter ordinary ones.
TEST_F(Quadratus, ConnectionStringsKeepTheirFormForPlainPaths)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    std::shared_ptr<TLiaisonPlug> l;
    ASSERT_TRUE(q->RecupererDossierClientQuadra(QStringLiteral("ALPHA"), l));
    const QString source = fCpta + QStringLiteral("/dc/ALPHA/QCompta.mdb;");
    // The string is read after the connection has been closed, so it must outlive the closing. It
    // ends with the semicolon that follows the path, then a double quote.
    EXPECT_EQ(q->ADOConnexionPlug.ConnectionString(),
              ProviderAccessOdbc + QStringLiteral("Persist Security Info=False;DBQ=") + source + u'"');
}

// RecupererDriver answers whether the import can go on with the provider. Outside ModeQUADRA it
// says yes without looking, even with the provider withdrawn. A missing ACE 12 or 15 raises the
// question, and accepting still gives false, because opening the download page installs nothing
// yet. An unknown ProgID gives false without a question.
TEST_F(Quadratus, DriverProbeAndTheEngineDownloadQuestion)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    const struct {
        const char *cas;
        bool quadra;
        const char *retire;
        const char *driver;
        int reponse; // 0: no question expected
        bool attendu;
        QString page;
    } lignes[] = {
        {"outside Quadratus", false, "Microsoft.ACE.OLEDB.15.0", "Microsoft.ACE.OLEDB.15.0", 0, true, {}},
        {"registered", true, nullptr, "Microsoft.ACE.OLEDB.15.0", 0, true, {}},
        {"ACE 15 declined", true, "Microsoft.ACE.OLEDB.15.0", "Microsoft.ACE.OLEDB.15.0", rtl::IDNO, false, {}},
        {"ACE 15 accepted", true, "Microsoft.ACE.OLEDB.15.0", "Microsoft.ACE.OLEDB.15.0", rtl::IDYES, false,
         PageMoteurAccess2013()},
        {"ACE 12 accepted", true, "Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.12.0", rtl::IDYES, false,
         PageMoteurAccess2010()},
        {"another ProgID", true, nullptr, "Inconnu.Provider.1", 0, false, {}},
    };
    for (const auto &l : lignes) {
        SCOPED_TRACE(l.cas);
        // Boxes and calls add up over the turns; without this the count of one box per row would
        // fail from the second question on.
        fUi.Clear();
        db::RegisterProviders();
        if (l.retire) {
            ASSERT_TRUE(db::UnregisterProvider(QLatin1String(l.retire)));
        }
        ParamsPlug.ModeQUADRA = l.quadra;
        if (l.reponse)
            fUi.QueueAnswer(l.reponse);
        EXPECT_EQ(q->RecupererDriver(QLatin1String(l.driver)), l.attendu);
        const auto boites = fUi.Boxes();
        // Besides checking that a question came only when due, this makes the boites[0] access
        // below valid.
        ASSERT_EQ(boites.size(), l.reponse ? 1 : 0);
        if (l.reponse) {
            // The engine year follows from the end of the ProgID: "15.0" gives 2013, and "12.0"
            // gives 2010.
            const QString annee = QLatin1String(QByteArray(l.driver).endsWith("15.0") ? "2013" : "2010");
            EXPECT_EQ(boites[0].text, QStringLiteral("Pour continuer le chargement de la liste de dossiers, vous devez "
                                                     "installer le moteur de base de données Microsoft Access ") +
                                          annee + QStringLiteral(". Souhaitez-vous le faire maintenant ?"));
        }
        // Only the OpenUrl calls are kept, as the recorder also notes other kinds. Rows with an
        // empty page expect no call at all, which covers the declined question.
        QStringList ouvertes;
        for (const auto &appel : fUi.Calls())
            if (appel.kind == zeltest::RecordingUiServices::Kind::OpenUrl)
                ouvertes << appel.text;
        EXPECT_EQ(ouvertes, l.page.isEmpty() ? QStringList() : QStringList{l.page});
    }
    EXPECT_TRUE(PageMoteurAccess2013().contains(QStringLiteral("/fr-FR/download/details.aspx?id=")));
}

// BETA's base is an ".accdb", so its reading depends on ACE 15. When the user declines the
// download, the reading must leave neither a description nor a connection prefix behind.
TEST_F(Quadratus, AnAccdbBaseWithoutTheAce15ProviderIsSkipped)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ASSERT_TRUE(db::UnregisterProvider(QStringLiteral("Microsoft.ACE.OLEDB.15.0")));
    fUi.QueueAnswer(rtl::IDNO);
    std::shared_ptr<TLiaisonPlug> l;
    EXPECT_FALSE(q->RecupererDossierClientQuadra(QStringLiteral("BETA"), l));
    EXPECT_FALSE(l);
    EXPECT_TRUE(q->ParamConnexionAccess().isEmpty());
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_TRUE(fUi.Boxes()[0].text.contains(QStringLiteral("Access 2013")));
    // An ".mdb" base takes the ODBC driver, which needs no ACE provider.
    EXPECT_TRUE(q->RecupererDossierClientQuadra(QStringLiteral("ALPHA"), l));
    EXPECT_EQ(q->ParamConnexionAccess(), ProviderAccessOdbc);
}

TEST_F(Quadratus, CurrentAndArchivedYearsOfAClient)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ParamsPlug.CodeClient = QStringLiteral("ALPHA");
    // Starts at false so that the true expected below can only come from the call.
    bool presence = false;
    EXPECT_TRUE(q->SynchroniserDossierViergePlugQuadra(false, presence));
    EXPECT_TRUE(presence);
    // Newest archive first; DA2020 repeats 2021 and takes no entry, DA2019 still comes
    // after it; DA2018 has no ALPHA and DA2017 no base.
    const struct {
        const char *debut, *fin, *dossier, *base;
    } attendu[] = {
        {"01/01/2023", "31/12/2023", "dc", "QCompta.mdb"},
        {"01/01/2022", "31/12/2022", "DA2022", "QCompta.mdb"},
        {"01/01/2021", "31/12/2021", "da2021", "QCompta.accdb"},
        {"01/01/2019", "31/12/2019", "DA2019", "QCompta.mdb"},
    };
    // The connector's table and the list in ParamsPlug are filled side by side, one entry per
    // year. Their sizes are asserted first because the loop indexes both.
    ASSERT_EQ(TabExercicesQuadra.size(), std::size(attendu));
    ASSERT_EQ(ParamsPlug.ListeExercicesPlug.size(), std::size(attendu));
    for (std::size_t i = 0; i < std::size(attendu); ++i) {
        SCOPED_TRACE(i);
        const StructExerciceQuadra &e = TabExercicesQuadra[i];
        EXPECT_EQ(e.DateDebut, QLatin1String(attendu[i].debut));
        EXPECT_EQ(e.DateFin, QLatin1String(attendu[i].fin));
        EXPECT_EQ(e.Duree, 12);
        // cleanPath drops a trailing separator, so the comparison holds whether or not the stored
        // folder ends with one. The folder names keep their case on disk, as in "dc" and "da2021".
        EXPECT_EQ(QDir::cleanPath(e.CheminDossier), fCpta + u'/' + QLatin1String(attendu[i].dossier));
        EXPECT_EQ(e.NomBase, QLatin1String(attendu[i].base));
        EXPECT_EQ(ParamsPlug.ListeExercicesPlug[i].DateDebut, e.DateDebut);
    }
    EXPECT_FALSE(q->ADOConnexionPlug.Connected());

    // Without any archive of its own: exactly the current year.
    ParamsPlug.CodeClient = QStringLiteral("BETA");
    // Runs over the four entries left by ALPHA: both lists must be replaced, not extended, so they
    // shrink to one.
    EXPECT_TRUE(q->SynchroniserDossierViergePlugQuadra(false, presence));
    EXPECT_EQ(TabExercicesQuadra.size(), 1u);
    EXPECT_EQ(ParamsPlug.ListeExercicesPlug.size(), 1u);
    EXPECT_EQ(TabExercicesQuadra[0].NomBase, QStringLiteral("QCompta.accdb"));
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

// With UtiliserListeDossiers at 1 the message is general and the call succeeds whatever
// ContinuerTraitement says. At 0 the message names the client, and the result follows
// ContinuerTraitement. The presence flag has to agree with the result in each case.
TEST_F(Quadratus, AClientWithoutBaseIsReportedAsTheSettingsSay)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    const struct {
        std::int16_t liste;
        bool continuer;
        const char *message;
        bool attendu;
    } cas[] = {
        {1, false, "Aucun dossier n'est présent !", true},
        {0, false, "Le dossier VIDE n'est pas présent !", false},
        {0, true, "Le dossier VIDE n'est pas présent !", true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.message);
        fUi.Clear();
        ParamsPlug.CodeClient = QStringLiteral("VIDE");
        ParamsPlug.UtiliserListeDossiers = c.liste;
        ParamsPlug.ContinuerTraitement = c.continuer;
        bool presence = true;
        EXPECT_EQ(q->SynchroniserDossierViergePlugQuadra(false, presence), c.attendu);
        EXPECT_EQ(presence, c.attendu);
        ASSERT_EQ(fUi.Boxes().size(), 1);
        EXPECT_EQ(fUi.Boxes()[0].text, QString::fromUtf8(c.message));
    }
}

TEST_F(Quadratus, QuadratusYearsComeIntoTheClientFileYears)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    // The folder is filled in on purpose: the last part of this test shows that a current year
    // with an empty one blocks the whole assignment.
    const auto annee = [](const char *debut, const char *fin, int duree = 12) {
        return StructExerciceQuadra{QLatin1String(debut), QLatin1String(fin), duree, QStringLiteral("/cpta/DC"),
                                    QStringLiteral("QCompta.mdb")};
    };
    const ArrayStructExerciceQuadra quadra = {
        annee("01/01/2024", "31/12/2024"),      // the current year matches nothing
        annee("15/03/2023", "14/03/2024"),      // March 2023: history starts here
        annee("01/01/2022", "31/12/2022", 14),  // another month, still taken by the history
        annee("01/03/2021", ""),                // no end date: never used
        annee("01/07/2020", "30/06/2021"),
        annee("01/03/2019", "29/02/2020"),
        annee("01/03/2018", "28/02/2019"),
        annee("20/03/2019", "19/03/2020", 11),  // a later March 2019: the one matching searches from the end find
    };
    // "fin" and "code" are markers. After the call, "fin" still in place means the year was kept,
    // and "code" shows that a copied year leaves the client file's own code alone.
    const auto zel = [](std::vector<const char *> debuts) {
        ArrayExercice t;
        for (const char *d : debuts) {
            StructExercice e;
            e.DateDebut = QLatin1String(d);
            e.DateFin = QStringLiteral("fin");
            e.CodeExercice = QStringLiteral("code");
            t.push_back(e);
        }
        return t;
    };
    // With history, the first client year finds 15/03/2023 by month and year, then the following
    // entries are taken in order, skipping the one without an end date, until five are filled; the
    // client file's two years grow to five. Without it, each client year is looked up by itself:
    // March 2022 finds nothing and stays, while March 2019 finds 20/03/2019, the last entry for
    // that month.
    const struct {
        bool historique;
        std::vector<const char *> debuts, attendus;
    } cas[] = {
        {true,
         {"01/03/2023", "01/03/2022"},
         {"15/03/2023", "01/01/2022", "01/07/2020", "01/03/2019", "01/03/2018"}},
        {false,
         {"01/03/2023", "01/03/2022", "01/03/2021", "01/03/2020", "01/03/2019"},
         {"15/03/2023", "01/03/2022", "01/03/2021", "01/03/2020", "20/03/2019"}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.historique);
        // The call rewrites TabExercicesZEL, so both tables are set afresh before each row.
        TabExercicesQuadra = quadra;
        ParamsPlug.TabExercicesZEL = zel(c.debuts);
        q->AffecterTabExercicesQUADRA(true, c.historique);
        QStringList debuts;
        for (const StructExercice &e : ParamsPlug.TabExercicesZEL)
            debuts << e.DateDebut;
        QStringList voulus;
        for (const char *d : c.attendus)
            voulus << QLatin1String(d);
        EXPECT_EQ(debuts, voulus);
        // A copied year brings its end and length; the others keep theirs.
        EXPECT_EQ(ParamsPlug.TabExercicesZEL[0].DateFin, QStringLiteral("14/03/2024"));
        EXPECT_EQ(ParamsPlug.TabExercicesZEL[0].CodeExercice, QStringLiteral("code"));
        EXPECT_EQ(ParamsPlug.TabExercicesZEL[1].DateFin, c.historique ? QStringLiteral("31/12/2022") : QStringLiteral("fin"));
        // Tells which entry filled the fifth place: 11 + 1 = 12 months for 01/03/2018 with
        // history, 11 for 20/03/2019 without.
        EXPECT_EQ(ParamsPlug.TabExercicesZEL[4].Duree, 11 + int(c.historique));
        EXPECT_EQ(ParamsPlug.TabExercices, ParamsPlug.TabExercicesZEL);
    }
    // A table whose current year has no folder is not applied.
    TabExercicesQuadra = quadra;
    TabExercicesQuadra[0].CheminDossier.clear();
    ParamsPlug.TabExercicesZEL = zel({"01/03/2023"});
    q->AffecterTabExercicesQUADRA(true, true);
    // With history on, an applied table would have grown to five years as above, so a size of one
    // shows that nothing was assigned.
    ASSERT_EQ(ParamsPlug.TabExercicesZEL.size(), 1u);
    EXPECT_EQ(ParamsPlug.TabExercicesZEL[0].DateDebut, QStringLiteral("01/03/2023"));
}

TEST_F(Quadratus, FirstPassImportsTheFiveYearBalanceOfTheClientFile)
{
    ApplicationCourante(1);
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ParamsPlug.CodeClient = QStringLiteral("ALPHA");
    // Balance years 0 to 4 are then 2023 down to 2019. Nothing exists for 2020, which is year 3,
    // and so 512000 has amounts for years 0, 1, 2 and 4.
    AnneesDuDossier(2023);

    ASSERT_TRUE(q->SelectionClient(false));

    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    // ParamsPlug and the connector must share one object; with two copies, a later change to one
    // would not reach the other.
    EXPECT_EQ(l.get(), q->MaLiaisonPlug.get());
    // N as cumuls, less the amounts outside the year; earlier years netted; auxiliary
    // accounts under their collective one; zero and non-numeric accounts left out.
    VerifierBalance(*l, {
                            {"401000", "Fournisseurs", {{0, {"120", "280.30"}}, {1, {"0", "20"}}}},
                            {"411000", "Clients", {{0, {"500", "100"}}}},
                            {"445000", "TVA", {{1, {"10", "0"}}}},
                            {"512000", "Banque",
                             {{0, {"1000.10", "400.10"}}, {1, {"200", "0"}}, {2, {"50", "0"}}, {4, {"5", "0"}}}},
                            {"706000", "Ventes", {{0, {"0", "600"}}}},
                        });
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Alpha SARL"));
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("ALPHA"));
    EXPECT_EQ(ParamsPlug.DossierPermanentLiaisonCompta.CodeDossier, QStringLiteral("ALPHA"));
    EXPECT_TRUE(ParamsPlug.ImportBalancePlug);
    EXPECT_TRUE(ParamsPlug.AvecDescription);
    // The pass leaves this flag set, and a later selection then shows the dialog and asks its
    // questions.
    EXPECT_TRUE(ParamsPlug.ContinuerTraitement);
    EXPECT_FALSE(q->ADOConnexionPlug.Connected());
    // No question on the first pass; the one year without a base is reported once.
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text,
              QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du 01/01/2020 au 31/12/2020.\r\n"));
}

TEST_F(Quadratus, ApplicationRowsTwoSixAndSevenReadTheirOwnWay)
{
    // In row 6 a later read replaces the amounts of an account instead of adding to them: 512000
    // passes from 1000.10/400.10 through 200 and 50 to 5, the figure of 2019. Its 401000 shows
    // 40/60, which the netted rows give as a credit of 20, while 411000 exists in 2023 alone and
    // keeps that year's figures.
    const struct {
        int ligne;
        std::vector<Ligne> attendu;
    } cas[] = {
        // Row 2 with an interim statement up to 30/06/2023: year N from the entry lines,
        // the earlier years from the accounts.
        {2,
         {{"401000", "Fournisseurs", {{0, {"85", "0"}}, {1, {"0", "20"}}}},
          {"411000", "Clients", {{0, {"200", "0"}}}},
          {"445000", "TVA", {{1, {"10", "0"}}}},
          {"512000", "Banque", {{0, {"6.70", "0"}}, {1, {"200", "0"}}, {2, {"50", "0"}}, {4, {"5", "0"}}}},
          {"706000", "Ventes", {{0, {"0", "150"}}}}}},
        // Row 7: the first year only.
        {7,
         {{"401000", "Fournisseurs", {{0, {"120", "280.30"}}}},
          {"411000", "Clients", {{0, {"500", "100"}}}},
          {"512000", "Banque", {{0, {"1000.10", "400.10"}}}},
          {"706000", "Ventes", {{0, {"0", "600"}}}}}},
        // Row 6: every year's statement lands in year N, the oldest read last.
        {6,
         {{"401000", "Fournisseurs", {{0, {"40", "60"}}}},
          {"411000", "Clients", {{0, {"500", "100"}}}},
          {"445000", "TVA", {{0, {"10", "0"}}}},
          {"512000", "Banque", {{0, {"5", "0"}}}},
          {"706000", "Ventes", {{0, {"0", "600"}}}}}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.ligne);
        ApplicationCourante(c.ligne);
        // The interim statement is set for all three rows, yet it changes row 2 alone: rows 7 and
        // 6 still show the full-year 500/100 for 411000, against 200/0 in row 2.
        ParamsPlug.ImportSituation = true;
        ParamsPlug.DateFinSituation = rtl::EncodeDate(2023, 6, 30);
        TDataModuleConnexionPlugQuadra *q = Quadra();
        // The previous turn left this true, which would turn the next selection into a later one
        // with questions; clearing it makes each row a first pass.
        ParamsPlug.ContinuerTraitement = false;
        ParamsPlug.CodeClient = QStringLiteral("ALPHA");
        AnneesDuDossier(2023);
        ASSERT_TRUE(q->SelectionClient(false));
        VerifierBalance(*ParamsPlug.MaliaisonPlug, c.attendu);
    }
}

TEST_F(Quadratus, MonthlyImportSumsTheEntryLinesUpToTheEndDate)
{
    ApplicationCourante(1);
    // Called for its effect, the result being unused: the import below goes through the general
    // DataModuleConnexionPlug pointer, as a caller that doesn't know the connector would.
    Quadra();
    ParamsPlug.CodeClient = QStringLiteral("ALPHA");
    AnneesDuDossier(2023);
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2023, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2023, 6, 30);

    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 1));

    // The line on the end date counts; a later one, a non-'E' line and a non-numeric
    // account do not; the cumul of the period is netted.
    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    VerifierBalance(*l, {
                            {"401000", "Fournisseurs", {{0, {"85", "0"}}}},
                            {"411000", "Clients", {{0, {"200", "0"}}}},
                            {"512000", "Banque", {{0, {"6.70", "0"}}}},
                            {"706000", "Ventes", {{0, {"0", "150"}}}},
                        });
    // The missing 2020 base goes unreported here, since the monthly import reads the current year
    // only.
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

TEST_F(Quadratus, EntriesStatementTakesTheDateAsEightDigits)
{
    const QString texte = RequeteBalanceEcrituresQuadra(QStringLiteral("31122023"));
    // The mask puts the separators back, turning 31122023 into 31/12/2023 when the engine runs the
    // statement. The date is needed in two places, hence the count of 2.
    EXPECT_EQ(texte.count(QStringLiteral("cdate(format('31122023','##/##/####'))")), 2);
    // A "%0" left in the text would mean that a placeholder had not been replaced.
    EXPECT_FALSE(texte.contains(QStringLiteral("%0")));
    // The statement's line layout is part of what is checked, so adding or removing a line means
    // changing this count; the next check even includes the space before the line break.
    EXPECT_EQ(texte.split(QStringLiteral("\r\n")).size(), 25);
    EXPECT_TRUE(texte.contains(QStringLiteral("  Comptes.Type='G' AND \r\n")));
    // Nothing but digits reaches the statement.
    EXPECT_FALSE(RequeteBalanceEcrituresQuadra(QStringLiteral("31'12")).contains(QStringLiteral("31'12")));
    EXPECT_EQ(RequeteBalanceComptesQuadra().split(QStringLiteral("\r\n")).size(), 33);
}

TEST_F(Quadratus, WithoutTheExclusionFileNothingIsRead)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    // The assertion also proves that the file was there beforehand, so the refusal below comes
    // from its removal.
    ASSERT_TRUE(QFile::remove(FichierDossiersExclusQuadra()));
    ParamsPlug.CodeClient = QStringLiteral("ALPHA");
    EXPECT_FALSE(q->SelectionClient(false));
    ASSERT_EQ(fUi.Boxes().size(), 1);
    const QString message = fUi.Boxes()[0].text;
    EXPECT_EQ(message, MessageDossiersExclusQuadraAbsent().arg(QStringLiteral("le lanceur")));
    EXPECT_FALSE(ParamsPlug.MaliaisonPlug);
    // Even a refused selection sets the flag, so the next attempt no longer counts as a first
    // pass.
    EXPECT_TRUE(ParamsPlug.ContinuerTraitement);
}

TEST_F(Quadratus, ReadingWithoutAClientWarns)
{
    TDataModuleConnexionPlugQuadra *q = Quadra();
    ParamsPlug.CodeClient.clear();
    EXPECT_FALSE(q->LireInfos(false, true, false));
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Vous devez sélectionner votre dossier !"));
    // An empty year is refused as well, and after both refusals ContinuerTraitement must still be
    // true.
    EXPECT_FALSE(q->SelectionExercice(QString()));
    EXPECT_TRUE(ParamsPlug.ContinuerTraitement);
}
