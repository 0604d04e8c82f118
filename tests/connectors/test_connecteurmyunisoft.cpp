// The MyUnisoft connector against its loopback fake: the firm sign-in (accepted, refused,
// cancelled, forced), the token's expiry (also in the middle of an import), the partner
// and society headers, the paged society list, the years aligned on the client file, the
// balance periods, and a full import of one society into ParamsPlug.MaliaisonPlug.
#include "connectors/DMConnexionPlugMyUnisoft.h"

#include "connectors/GeneralMyUnisoft.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlug.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/SelectionListeExclusion.h"
#include "platform/rtl/DateTime.h"
#include "tests/connectors/connecteur_identifiants.h"
#include "tests/support/fake_api_server.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <atomic>
#include <deque>

namespace {

// The fake compares the partner header with this value and the trace test searches the trace for
// it, so both sides have to share the one constant.
const std::string Secret = "zel-Test0Secret0Partenaire00";
// Base of the frozen clock. Expiry dates follow from it: a sign-in at 10:00 gets a token dated
// 12:00:00, which the sign-in test compares as text.
const QString Maintenant = QStringLiteral("2026-06-01T10:00:00");

// Puts the connector's server, password dialog and clock under the test's control. Routes and
// dialog run while a connector call is waiting, so the counters they change are atomic and the
// password queue is guarded by fVerrou. The plain fields are set before the call that makes the
// routes read them.
class MyUnisoftTest : public ConnecteurIdentifiantsTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        // Both variables are in place before the connector is installed, so whenever it reads them
        // its requests go to the loopback fake with the expected secret.
        qputenv("ZEL_MYUNISOFT_URL", fApi.BaseUrl().toLocal8Bit());
        qputenv("ZEL_MYUNISOFT_SECRET", QByteArray::fromStdString(Secret));
        InstallerConnecteurMyUnisoft();
        Activer("MyUnisoft");
        // The cast gives null when the global module is of another type; the first test asserts on
        // that.
        fModule = dynamic_cast<TDataModuleConnexionPlugMyUnisoft *>(DataModuleConnexionPlugMyUnisoft);
        // Replaces the dialog: one opening takes one queued password, and an empty queue plays the
        // user who cancels. The handler handed back is the former one, kept for TearDown.
        fAncienneSaisie = DefinirSaisieIdentifiantsMyUnisoft([this](const QString &titre, QString &login, QString &mdp) {
            // Counted before the queue is looked at, so a cancelled dialog counts as an opening
            // too.
            ++fSaisies;
            EXPECT_EQ(titre, QStringLiteral("Identifiant My Unisoft cabinet"));
            std::lock_guard verrou(fVerrou);
            if (fMotsDePasse.empty())
                return false;
            login = QStringLiteral("cabinet@exemple.fr");
            mdp = fMotsDePasse.front();
            fMotsDePasse.pop_front();
            return true;
        });
        Routes();
    }
    void TearDown() override
    {
        // The handler in place captures this fixture, so it has to be replaced before the fixture
        // is destroyed.
        DefinirSaisieIdentifiantsMyUnisoft(fAncienneSaisie);
        qunsetenv("ZEL_MYUNISOFT_URL");
        qunsetenv("ZEL_MYUNISOFT_SECRET");
        ConnecteurIdentifiantsTest::TearDown();
    }

    // The fake: tokens "jeton-N" issued for the password "bon", every data request checked
    // for the partner secret and a bearer still valid.
    void Routes()
    {
        // The password alone decides here. A refusal returns before the counter moves, so
        // "mauvais" followed by "bon" still yields "jeton-1".
        fApi.Route("POST", "/api/authenticate/firm", [this](const httplib::Request &q, int &status) {
            const QJsonObject corps = QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
            if (corps.value("password").toString() != QStringLiteral("bon")) {
                status = 401;
                return std::string(R"({"code":"E_AUTH","message":"Identifiants invalides"})");
            }
            // Raising the counter also retires the earlier token, since Autorise accepts just the
            // newest number.
            const std::string jeton = "jeton-" + std::to_string(++fJetons);
            // Valid two hours from the fake's clock.
            const std::string expiration = Horloge().addSecs(7200).toString("yyyy-MM-dd HH:mm:ss").toStdString();
            return R"({"api_token":")" + jeton + R"(","expiresIn":")" + expiration + R"(","firm":[{"id":"7","label":"C"}]})";
        });
        // One path gives two answers, told apart by a header: with society-id the detail of that
        // society, without it a page of the list. A header left behind by an earlier call would
        // turn the list into a detail.
        fApi.Route("GET", "/api/v1/society", [this](const httplib::Request &q, int &status) {
            if (!Autorise(q, status))
                return Refus();
            if (q.has_header("society-id")) {
                if (q.get_header_value("society-id") != "101") {
                    status = 404;
                    return std::string(R"({"error":{"code":"E_404","message":"Société inconnue"}})");
                }
                return std::string(R"({"ape":{"id":"1","label":"Conseil","value":"7022Z"},"society_id":101,)"
                                   R"("name":"Boulangerie Martin","siret":"12345678900011","activity":"Boulangerie",)"
                                   R"("address_number":"12","street_name":"rue Haute","postal_code":"69001",)"
                                   R"("country":"France","city":{"label":"LYON","value":"Lyon"}})");
            }
            // The connector asks for its first page without a page parameter, so a missing one
            // means page 1.
            const std::string page = q.has_param("page") ? q.get_param_value("page") : "1";
            if (page == "2" && fEchecPage2) {
                status = 500;
                return std::string(R"({"error":{"code":"E_500","message":"Page indisponible"}})");
            }
            // row_numbers counts the three societies of both pages together; pages_number is what
            // tells the reader that a second request is needed.
            if (page == "2")
                return std::string(R"({"row_numbers":3,"pages_number":2,"society_array":[)"
                                   R"({"society_id":103,"name":"Garage Durand","siret":"333"}]})");
            return std::string(R"({"row_numbers":3,"pages_number":2,"society_array":[)"
                               R"({"society_id":101,"name":"Boulangerie Martin","siret":"12345678900011","capital":1000.5},)"
                               R"({"society_id":102,"name":"Café du Port","siret":"222"}]})");
        });
        fApi.Route("GET", "/api/v1/society/exercice", [this](const httplib::Request &q, int &status) {
            if (!Autorise(q, status))
                return Refus();
            // Newest first, one year more recent than the client file's year N.
            std::string annees = "[";
            // Seven years, 2024 down to 2018, dated as yyyyMMdd. With fAnneeAbsente at 0 none of
            // them is left out.
            for (int a = 2024; a >= 2018; --a) {
                if (a == fAnneeAbsente)
                    continue;
                // The text starts as a lone bracket, so a length above 1 means a year is already
                // there and a comma must come first.
                if (annees.size() > 1)
                    annees += ',';
                annees += R"({"exercice_id":)" + std::to_string(a) + R"(,"start_date":")" + std::to_string(a) +
                          R"(0101","end_date":")" + std::to_string(a) + R"(1231","duration":12,"closed":true})";
            }
            return annees + "]";
        });
        fApi.Route("GET", "/api/v1/zel/balance", [this](const httplib::Request &q, int &status) {
            if (!Autorise(q, status))
                return Refus();
            // Calls are numbered from 1, so fPerimerAuAppel left at 0 matches no call and the
            // clock stays put.
            const int appel = ++fBalances;
            if (appel == fPerimerAuAppel)
                fDecalageHeures = 3; // the next request finds the token expired
            const std::string debut = q.get_param_value("date_debut");
            // The failure is tied to the period's start, not to the call's rank, so the chosen
            // year fails whatever the reading order.
            if (debut == fDebutEnEchec) {
                status = 503;
                return std::string(R"({"error":{"code":"E_503","message":"Balance indisponible"}})");
            }
            // Puts the year into the amounts, so a balance stored under the wrong year shows.
            // "20230101" gives "23": customers 23.25 in debit, bank 23 in credit, and account
            // 999000 at zero on both sides.
            const std::string an = debut.substr(2, 2);
            return R"([{"NumeroCompte":"411000","LibelleCompte":"Clients","SoldeDebit":)" + an +
                   R"(.25,"SoldeCredit":0},{"NumeroCompte":"512000","LibelleCompte":"Banque","SoldeDebit":0,)"
                   R"("SoldeCredit":)" + an + R"(},{"NumeroCompte":"999000","LibelleCompte":"Vide","SoldeDebit":0,"SoldeCredit":0}])";
        });
    }
    // A token is valid here if it carries the newest number; its expiry time isn't looked at.
    // Noticing the expiry is therefore the connector's part, and the tests see it in the token
    // number of the next request. Requiring fJetons above 0 refuses "jeton-0" before a first
    // sign-in.
    bool Autorise(const httplib::Request &q, int &status)
    {
        const bool ok = q.get_header_value("X-Third-Party-Secret") == Secret &&
                        q.get_header_value("Authorization") == "Bearer jeton-" + std::to_string(fJetons.load()) &&
                        fJetons > 0;
        if (!ok)
            status = 401;
        return ok;
    }
    // The body alone: Autorise has already set the status to 401 when this is returned.
    static std::string Refus() { return R"({"error":{"code":"E_401","message":"Jeton refusé"}})"; }

    // Adds to the queue, one password per expected dialog, used in the order given.
    void MotsDePasse(std::initializer_list<const char *> mdp)
    {
        std::lock_guard verrou(fVerrou);
        for (const char *m : mdp)
            fMotsDePasse.push_back(QString::fromUtf8(m));
    }
    // Signed in with the fake, the dialog used once.
    void Connecter()
    {
        MotsDePasse({"bon"});
        // A failed ASSERT in a helper leaves the helper, not the test that called it; the failure
        // is still reported.
        ASSERT_TRUE(GetJetonMyUnisoft(false));
        // Sets the counts back so that a test sees its own dialogs, boxes and requests. The token
        // counter isn't touched: the next sign-in gives "jeton-2".
        fSaisies = 0;
        fUi.Clear();
        fApi.Server().ClearRequests();
    }
    // The boxes' texts; those captioned "MyUnisoft" are marked so.
    QStringList Boites() const
    {
        QStringList textes;
        // Folding the caption into the text lets one string comparison check both.
        for (const auto &b : fUi.Boxes())
            textes << (b.caption == QStringLiteral("MyUnisoft") ? QStringLiteral("MyUnisoft | ") : QString()) + b.text;
        return textes;
    }
    std::vector<zeltest::RecordedRequest> Requetes(const std::string &chemin) const { return RequetesDe(fApi, chemin); }
    // The clock: fixed, plus what the fake decided.
    QDateTime Horloge() const
    {
        // The routes date their tokens from this same clock that the connector reads, so moving
        // fDecalageHeures ages a token already issued and gives the next one a later expiry.
        return QDateTime::fromString(Maintenant, Qt::ISODate).addSecs(3600LL * fDecalageHeures.load());
    }

    zeltest::FakeApiServer fApi;
    // Holds the replaced clock for the fixture's lifetime and asks Horloge at each reading, so a
    // jump made in the middle of a call takes effect at once.
    rtl::ScopedClock fHorloge{[this] { return Horloge(); }};
    TDataModuleConnexionPlugMyUnisoft *fModule = nullptr;
    TSaisieIdentifiantsMyUnisoft fAncienneSaisie;
    std::mutex fVerrou;
    std::deque<QString> fMotsDePasse;
    std::atomic<int> fSaisies{0};
    std::atomic<int> fJetons{0};
    std::atomic<int> fBalances{0};
    std::atomic<int> fDecalageHeures{0};
    // Rank of the balance request during which the clock jumps, from 1; 0 means no jump.
    int fPerimerAuAppel = 0;
    int fAnneeAbsente = 0;
    // Start date, as yyyyMMdd, of the balance period the fake answers with a 503.
    std::string fDebutEnEchec;
    bool fEchecPage2 = false;
};

TEST_F(MyUnisoftTest, RefusedSignInShowsTheMessageAndAsksAgainUntilAccepted)
{
    ASSERT_NE(fModule, nullptr);
    // The first password brings a 401 and its box, the second is taken by the dialog that opens
    // again.
    MotsDePasse({"mauvais", "bon"});
    EXPECT_TRUE(GetJetonMyUnisoft(false));
    EXPECT_EQ(fSaisies, 2);
    EXPECT_EQ(Boites(), QStringList{QStringLiteral("MyUnisoft | Identifiants invalides")});
    EXPECT_EQ(ParamsPlug.JetonMyUnisoft, QStringLiteral("jeton-1"));
    EXPECT_EQ(ParamsPlug.ExpirationJetonMyUnisoft, QStringLiteral("2026-06-01 12:00:00"));
    EXPECT_EQ(ParamsPlug.LoginMyUnisoft, QStringLiteral("cabinet@exemple.fr"));

    // Both attempts named the partner and sent the typed credentials as JSON.
    const auto essais = Requetes("/api/authenticate/firm");
    ASSERT_EQ(essais.size(), 2u);
    for (const auto &q : essais) {
        // The sign-in route doesn't check the partner secret itself, so it is checked here on the
        // recorded requests.
        EXPECT_EQ(q.Header("X-Third-Party-Secret"), Secret);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object().value("mail").toString(),
                  QStringLiteral("cabinet@exemple.fr"));
    }

    // The token is kept for the user: a later session reads it back without a dialog.
    ParamsPlug.JetonMyUnisoft.clear();
    // Token and expiry are both emptied first, so the values found after LireJetonsPlug can only
    // come from storage.
    ParamsPlug.ExpirationJetonMyUnisoft.clear();
    LireJetonsPlug(QStringLiteral("MyUnisoft"));
    EXPECT_EQ(ParamsPlug.JetonMyUnisoft, QStringLiteral("jeton-1"));
    EXPECT_EQ(ParamsPlug.ExpirationJetonMyUnisoft, QStringLiteral("2026-06-01 12:00:00"));

    // Cancelling the dialog ends the loop.
    fSaisies = 0;
    // Both passwords are used up, so this dialog is cancelled. It opens although the token just
    // read back is valid until 12:00: GetJetonMyUnisoft signs in when called, and the expiry is
    // weighed before a data request instead.
    EXPECT_FALSE(GetJetonMyUnisoft(false));
    EXPECT_EQ(fSaisies, 1);
}

TEST_F(MyUnisoftTest, StoredTokenIsUsedUntilItsExpiry)
{
    // The clock reads 10:00:00 in these cases. A date that can't be read, or an empty one, counts
    // as expired and leads to the dialog.
    struct Cas {
        const char *quoi;
        const char *expiration;
        bool dialogue;
    } cas[] = {
        {"later today", "2026-06-01 12:00:00", false},
        {"a minute ago", "2026-06-01 09:59:00", true},
        {"without seconds, later", "2026-06-01 10:30", false},
        {"unreadable", "demain", true},
        {"none", "", true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        // Makes the fake accept the stored "jeton-5". It is set again for each case because a
        // sign-in raises the counter to 6.
        fJetons = 5;
        ParamsPlug.JetonMyUnisoft = QStringLiteral("jeton-5");
        ParamsPlug.ExpirationJetonMyUnisoft = QString::fromUtf8(c.expiration);
        fSaisies = 0;
        // A password is ready even where no dialog is expected, so an unwanted dialog shows up as
        // a wrong count and not as a failed request.
        MotsDePasse({"bon"});
        EXPECT_TRUE(GetListeDossiersMyUnisoft());
        EXPECT_EQ(fSaisies, c.dialogue ? 1 : 0);
        std::lock_guard verrou(fVerrou);
        // Drops a password the case didn't use; otherwise it would pile up for the next one.
        fMotsDePasse.clear();
    }
}

TEST_F(MyUnisoftTest, CancelledForcedSignInKeepsThePreviousToken)
{
    Connecter();
    EXPECT_FALSE(GetJetonMyUnisoft(true)); // the dialog is cancelled
    EXPECT_EQ(fSaisies, 1);
    EXPECT_EQ(ParamsPlug.JetonMyUnisoft, QStringLiteral("jeton-1"));
    EXPECT_TRUE(GetListeDossiersMyUnisoft());
    // The cancelled sign-in must leave the request header alone as well as the stored token.
    EXPECT_EQ(fApi.LastRequest().Header("Authorization"), "Bearer jeton-1");

    // A forced sign-in that succeeds replaces it.
    MotsDePasse({"bon"});
    // Forced, the sign-in takes place although "jeton-1" would be valid for two more hours.
    EXPECT_TRUE(GetJetonMyUnisoft(true));
    EXPECT_EQ(ParamsPlug.JetonMyUnisoft, QStringLiteral("jeton-2"));
}

TEST_F(MyUnisoftTest, SocietyListFollowsEveryPageAndFailsWithAFailingPage)
{
    Connecter();
    ASSERT_TRUE(GetListeDossiersMyUnisoft());
    ASSERT_EQ(TabSocietesMyUnisoft.size(), 3u);
    EXPECT_EQ(TabSocietesMyUnisoft[0].society_id, 101);
    // Raw currency counts ten-thousandths: 1000.5 becomes 10005000.
    EXPECT_EQ(TabSocietesMyUnisoft[0].capital, rtl::Currency::FromRaw(10005000));
    EXPECT_EQ(TabSocietesMyUnisoft[2].name, QStringLiteral("Garage Durand"));
    const auto pages = Requetes("/api/v1/society");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].target, "/api/v1/society");
    EXPECT_EQ(pages[1].target, "/api/v1/society?page=2");
    // With a society-id header the fake would have answered with one society's detail instead of a
    // page.
    for (const auto &q : pages)
        EXPECT_FALSE(q.HasHeader("society-id"));

    // The module's pick list and table.
    rtl::TStringList codes;
    ArrayDossierPlug tab;
    ASSERT_TRUE(fModule->RecupererListeClients(codes, false));
    // Compared as words, so the separators used inside the list don't matter.
    EXPECT_EQ(codes.Text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
              (QStringList{"101", "102", "103"}));
    ASSERT_TRUE(fModule->RecupererTabClients(codes, tab));
    EXPECT_EQ(tab[1].Nom, QStringLiteral("Café du Port"));
    EXPECT_EQ(tab[1].Siret, QStringLiteral("222"));

    // A failing second page is the list's failure, not a shorter list.
    fEchecPage2 = true;
    fUi.Clear();
    EXPECT_FALSE(GetListeDossiersMyUnisoft());
    // Neither the three societies of the earlier reading nor the two of the good first page may
    // remain.
    EXPECT_TRUE(TabSocietesMyUnisoft.empty());
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].caption, QStringLiteral("MyUnisoft"));
    // Just the start is compared: the server's message between the quotation marks, then the
    // advice about the logs.
    EXPECT_TRUE(fUi.Boxes()[0].text.startsWith(QStringLiteral("«\r\nPage indisponible\r\n»\r\n\r\nActivez les logs")));
    rtl::TStringList aucun;
    EXPECT_FALSE(fModule->RecupererListeClients(aucun, false));
}

TEST_F(MyUnisoftTest, DetailAndYearsCarryTheSocietyHeaderOnlyWhileTheyRun)
{
    Connecter();
    ASSERT_TRUE(GetDossierMyUnisoft(QStringLiteral("101")));
    EXPECT_EQ(DossierMyUnisoft.city.value, QStringLiteral("Lyon"));
    EXPECT_EQ(DossierMyUnisoft.ape.value, QStringLiteral("7022Z"));
    EXPECT_FALSE(GetDossierMyUnisoft(QStringLiteral("555"))); // refused: box, header removed all the same
    EXPECT_EQ(fUi.Boxes().size(), 1);
    // With true the years come unaligned, all seven from 2018 to 2024.
    ASSERT_TRUE(GetExercicesMyUnisoft(QStringLiteral("101"), true));
    EXPECT_EQ(TabExercicesMyUnisoft.size(), 7u);
    ASSERT_TRUE(GetBalanceMyUnisoft(QStringLiteral("101"), QStringLiteral("01/01/2023"), QStringLiteral("31/12/2023")));

    const auto requetes = fApi.Requests();
    ASSERT_EQ(requetes.size(), 4u);
    // Four calls in order: detail of 101, refused detail of 555, years of 101, balance. The third
    // shows that 555 didn't stay in the header, the fourth that the years' own header was removed.
    EXPECT_EQ(requetes[0].Header("society-id"), "101");
    EXPECT_EQ(requetes[1].Header("society-id"), "555");
    EXPECT_EQ(requetes[2].Header("society-id"), "101");
    EXPECT_FALSE(requetes[3].HasHeader("society-id"));
    // The balance names its society in the query, and the dates typed as dd/MM/yyyy go out as
    // yyyyMMdd.
    EXPECT_EQ(requetes[3].target, "/api/v1/zel/balance?date_debut=20230101&date_fin=20231231&id_societe=101");
    for (const auto &q : requetes)
        EXPECT_EQ(q.Header("Authorization"), "Bearer jeton-1");
}

TEST_F(MyUnisoftTest, FiveYearsAreAlignedOnTheClientFilesYearN)
{
    Connecter();
    ASSERT_TRUE(GetExercicesMyUnisoft(QStringLiteral("101"), false));
    ASSERT_EQ(TabExercicesMyUnisoft.size(), 5u);
    // 2024 comes first and is passed over; 2023 (N) takes position 4, then down to 2019.
    for (int pos = 0; pos < 5; ++pos)
        EXPECT_EQ(TabExercicesMyUnisoft[std::size_t(pos)].end_date, QStringLiteral("%1").arg(2019 + pos) + "1231");
    // Seven years were received although the table keeps five.
    EXPECT_EQ(ParamsPlug.NombreExercicePlug, 7);
    EXPECT_FALSE(ParamsPlug.TabExerciceVideMyUnisoft);

    // The module puts N at entry 0 of the client file's years.
    fModule->AffecterTabExercicesMyUnisoft(false);
    // The order is reversed on the way: the connector's table runs from 2019 to 2023, the client
    // file's from 2023 down to 2019.
    ASSERT_EQ(ParamsPlug.TabExercicesZEL.size(), 5u);
    EXPECT_EQ(ParamsPlug.TabExercicesZEL[0].DateDebut, QStringLiteral("01/01/2023"));
    EXPECT_EQ(ParamsPlug.TabExercicesZEL[4].DateFin, QStringLiteral("31/12/2019"));
    EXPECT_EQ(ParamsPlug.TabExercices[1].DateFin, QStringLiteral("31/12/2022"));

    // No year ends on the client file's closing date.
    ParamsPlug.TabExercices[0].DateFin = QStringLiteral("30/06/2023");
    EXPECT_FALSE(GetExercicesMyUnisoft(QStringLiteral("101"), false));
    EXPECT_TRUE(TabExercicesMyUnisoft.empty());
    EXPECT_TRUE(ParamsPlug.TabExerciceVideMyUnisoft);
    EXPECT_EQ(Boites(), QStringList{QStringLiteral("MyUnisoft | Aucun exercice n’a été trouvé pour cette période.")});
}

TEST_F(MyUnisoftTest, FullImportReadsTheDescriptionAndFiveBalances)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("101");
    ParamsPlug.ChoixHistoriquesCompta = true;
    // Zero for both dates selects the yearly import, with one balance per year; real dates select
    // a single period, as in the monthly test.
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = 0;
    ASSERT_TRUE(fModule->SelectionClient(false)) << Boites().join('\n').toStdString();
    EXPECT_TRUE(Boites().isEmpty()) << Boites().join('\n').toStdString();

    const auto balances = Requetes("/api/v1/zel/balance");
    ASSERT_EQ(balances.size(), 5u);
    // Years are asked for newest first, k = 0 being 2023 and k = 4 being 2019. The first arg fills
    // both %1, the second call then fills %2 and %3.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(balances[std::size_t(k)].target, QStringLiteral("/api/v1/zel/balance?date_debut=%1%2&date_fin=%1%3&id_societe=101")
                                                       .arg(2023 - k)
                                                       .arg("0101", "1231")
                                                       .toStdString());

    const std::shared_ptr<TLiaisonPlug> &l = ParamsPlug.MaliaisonPlug;
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Description().RaisonSociale, QStringLiteral("Boulangerie Martin"));
    // Street number and street name are joined with a space; the town below comes from the city's
    // value, "Lyon", not from its label "LYON".
    EXPECT_EQ(l->Description().Adresse1, QStringLiteral("12 rue Haute"));
    EXPECT_EQ(l->Description().Ville, QStringLiteral("Lyon"));
    EXPECT_EQ(ParamsPlug.LiaisonComptaCodeDossier, QStringLiteral("101"));
    EXPECT_TRUE(ParamsPlug.ImportBalancePlug);
    ASSERT_TRUE(l->TabBalance());
    const TListeBalancePlug &b = *l->TabBalance();
    ASSERT_EQ(b.Count(), 2); // the all-zero account is dropped
    const TCompteBalancePlug &clients = *b[b.IndexOf("411000")];
    // 23.25 for 2023 is 232500 in raw units. The lines below follow the year digits: 22.25 for
    // N-1, 19.25 for N-4, and 20 at the bank for N-3.
    EXPECT_EQ(clients.CumulDebitN(), rtl::Currency::FromRaw(232500));
    EXPECT_EQ(clients.SoldeDebitN_1(), rtl::Currency::FromRaw(222500));
    EXPECT_EQ(clients.SoldeDebitN_4(), rtl::Currency::FromRaw(192500));
    EXPECT_EQ(b[b.IndexOf("512000")]->SoldeCreditN_3(), rtl::Currency::FromInt(20));
}

TEST_F(MyUnisoftTest, FailedYearIsListedAndTheOthersAreKept)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("101");
    // 2021 is N-2 of a client file closing in 2023.
    fDebutEnEchec = "20210101";
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = 0;
    ASSERT_TRUE(fModule->SelectionClient(false));
    // The two years after the failed one are still requested.
    EXPECT_EQ(Requetes("/api/v1/zel/balance").size(), 5u);
    const QStringList boites = Boites();
    // The server's message comes as the year fails, the list of missing periods once the years
    // have been read.
    ASSERT_EQ(boites.size(), 2);
    EXPECT_TRUE(boites[0].contains(QStringLiteral("Balance indisponible")));
    EXPECT_EQ(boites[1], QStringLiteral("Aucune donnée comptable n’a été trouvée :\r\ndu 01/01/2021 au 31/12/2021"))
        << boites[1].toStdString();
    const TListeBalancePlug &b = *ParamsPlug.MaliaisonPlug->TabBalance();
    const TCompteBalancePlug &clients = *b[b.IndexOf("411000")];
    EXPECT_EQ(clients.SoldeDebitN_1(), rtl::Currency::FromRaw(222500));
    // The failed year stays at zero in its own column; N-3 keeps its 20.25 and doesn't slide into
    // the gap.
    EXPECT_EQ(clients.SoldeDebitN_2(), rtl::Currency());
    EXPECT_EQ(clients.SoldeDebitN_3(), rtl::Currency::FromRaw(202500));
}

TEST_F(MyUnisoftTest, MonthlyImportMakesOneRequestAndKeepsEmptyAccounts)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("101");
    ParamsPlug.LiaisonComptaDateDeb = rtl::EncodeDate(2023, 1, 1);
    ParamsPlug.LiaisonComptaDateFin = rtl::EncodeDate(2023, 3, 31);
    std::shared_ptr<TLiaisonPlug> lplug;
    ASSERT_TRUE(fModule->SynchroniserDossier(lplug, true, true, false));
    const auto balances = Requetes("/api/v1/zel/balance");
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_EQ(balances[0].target, "/api/v1/zel/balance?date_debut=20230101&date_fin=20230331&id_societe=101");
    EXPECT_TRUE(Requetes("/api/v1/society").empty()); // no description in a monthly import
    ASSERT_TRUE(lplug && lplug->TabBalance());
    // Account 999000, zero on both sides, stays in here, where the yearly import drops it and
    // counts two.
    EXPECT_EQ(lplug->TabBalance()->Count(), 3);
}

TEST_F(MyUnisoftTest, TokenExpiringMidImportAsksTheLoginAgainAndTheImportGoesOn)
{
    Connecter();
    ParamsPlug.CodeClient = QStringLiteral("101");
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = 0;
    // The second balance moves the clock to 13:00, past the 12:00 expiry. The token issued then
    // lasts until 15:00 and carries the remaining years.
    fPerimerAuAppel = 2;
    MotsDePasse({"bon"});
    ASSERT_TRUE(fModule->SelectionClient(false));
    EXPECT_EQ(fSaisies, 1);
    const auto balances = Requetes("/api/v1/zel/balance");
    // Five requests for five years: the expiry is noticed before sending, so no balance is refused
    // and asked for again.
    ASSERT_EQ(balances.size(), 5u);
    EXPECT_EQ(balances[1].Header("Authorization"), "Bearer jeton-1");
    EXPECT_EQ(balances[2].Header("Authorization"), "Bearer jeton-2");
    EXPECT_TRUE(Boites().isEmpty()) << Boites().join('\n').toStdString();
    EXPECT_EQ(ParamsPlug.MaliaisonPlug->TabBalance()->Count(), 2);
}

TEST_F(MyUnisoftTest, WithoutClientCodeNothingIsAsked)
{
    Connecter();
    std::shared_ptr<TLiaisonPlug> lplug;
    ParamsPlug.LiaisonComptaDateDeb = ParamsPlug.LiaisonComptaDateFin = -1;
    EXPECT_FALSE(fModule->SynchroniserDossier(lplug, true, true, false));
    EXPECT_EQ(Boites(), QStringList{QStringLiteral("Vous devez sélectionner votre dossier !")});
    // The missing code is noticed before a request is built, so the box is the only effect.
    EXPECT_TRUE(fApi.Requests().empty());
}

TEST_F(MyUnisoftTest, NeitherPartnerSecretNorPasswordNorTokenReachTheTrace)
{
    ScopedDebugTrace trace(QStringLiteral("TraceMyUnisoft"));
    ASSERT_TRUE(ModeDebugActif());
    ApplicationCourante(4);
    MotsDePasse({"mauvais", "bon"});
    ASSERT_TRUE(GetJetonMyUnisoft(false));
    ASSERT_TRUE(GetListeDossiersMyUnisoft());
    const QString traces = ScopedDebugTrace::AllTraces();
    // Proves that a trace was written; on an empty one the checks for absence below would pass by
    // themselves.
    EXPECT_TRUE(traces.contains(QStringLiteral("GetListeDossiersMyUnisoft - Fin")));
    EXPECT_FALSE(traces.contains(QString::fromStdString(Secret)));
    EXPECT_FALSE(traces.contains(QStringLiteral("mauvais")));
    EXPECT_FALSE(traces.contains(QStringLiteral("jeton-1")));
}

TEST_F(MyUnisoftTest, PickersReconnectIsTheForcedSignIn)
{
    Connecter();
    // The registry hands out the registered function only in exchange for another, so null is put
    // in its place here and the function is given back at the end.
    const TReconnexionPlug reconnexion = DefinirReconnexionPlug(TModulePlug::MyUnisoft, nullptr);
    ASSERT_TRUE(reconnexion);
    MotsDePasse({"bon"});
    EXPECT_TRUE(reconnexion());
    EXPECT_EQ(ParamsPlug.JetonMyUnisoft, QStringLiteral("jeton-2"));
    DefinirReconnexionPlug(TModulePlug::MyUnisoft, reconnexion);
}

} // namespace
