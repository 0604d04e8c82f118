/*
 * Tests the Sage Coala connector against a real child process, a bridge that answers scripted
 * replies on a local port. Installer puts the bridge in fDossier under a name the connector looks
 * for, Demarrer starts it, and VerifierLiaisonCoala then has to find its process, its port and a
 * signed-in user before any folder can be read. The bridge leaves its port, pid and request log in
 * files, which PortEcrit, PidEcrit and Journal read back for comparison with
 * ParamsPlug.ProcessIDCoala and PortCoala. The connector's waits are recorded in fAttentes and
 * pass through the AvantAttente hook, where a test can hold them until the child has caught up.
 */
#include "connectors/DMConnexionPLugCOALA.h"

#include "connectors/GeneralCOALA.h"
#include "connectors/GlobalListeConnecteurs.h"
#include "platform/os/Processes.h"
#include "platform/os/TcpTable.h"
#include "platform/rtl/Numbers.h"
#include "tests/connectors/pont_coala.h"
#include "tests/support/loopback_http.h"
#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

// The bridge replies with a decimal point ("100.5") while the expected amounts are written with a
// comma ("100,5"), so the comparisons also cover the conversion.
rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte)); }

using coalatest::CoalaTest;
using coalatest::Client;
using coalatest::Lanceur;

// One link is taken through its whole life, and each step needs the state left by the one before:
// attached, found sound, stale port, dead process. Moving a step would change which case it tests.
TEST_F(CoalaTest, AttachesWaitsForTheLoginFollowsANewPortAndRestartsTheClient)
{
    ScopedDebugTrace trace(QStringLiteral("ZELCoala"));
    const QString lanceur = Installer(Lanceur, Script(3));
    const QString client = Installer(Client, Script(3));
    const std::int64_t pid = Demarrer(client);
    fLances.push_back(pid);
    ParamsPlug.CoalaEmplacementExecutable = lanceur;
    TDataModuleConnexionPlugCOALA *m = Module();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, 0);

    // The launcher is configured and core.exe runs: it is attached, nothing is started.
    QString message;
    ASSERT_TRUE(m->VerifierLiaisonCoala(message));
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, pid);
    EXPECT_EQ(PortCoala, PortEcrit());
    // Two refused logins and one accepted make three requests, with one wait of 2000 ms after each
    // refusal. The absence of 250 ms waits shows that no process had to be waited for.
    EXPECT_EQ(Journal().count("_login"), 3) << "the login answers on the third try";
    EXPECT_EQ(Attentes(2000).size(), 2u);
    EXPECT_TRUE(Attentes(250).empty());
    EXPECT_EQ(PidEcrit(), pid);

    // A sound link is only checked.
    fAttentes.clear();
    ASSERT_TRUE(m->VerifierLiaisonCoala(message));
    EXPECT_TRUE(fAttentes.empty());
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, pid);

    // The same process now listens elsewhere: dropped and attached again with the new port.
    const int ancien = PortCoala;
    ::kill(pid_t(pid), SIGUSR1);
    ASSERT_TRUE(AttendrePort(ancien));
    ASSERT_TRUE(m->VerifierLiaisonCoala(message));
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, pid);
    EXPECT_EQ(PortCoala, PortEcrit());
    EXPECT_NE(PortCoala, ancien);
    EXPECT_TRUE(ScopedDebugTrace::AllTraces().contains(
        QStringLiteral("VerifierLiaisonCoala - Liaison COALA (ProcessID=%1) détériorée, reconnexion...").arg(pid)));

    // The client ended: the launcher is started, and the core.exe it starts is attached. The
    // waits go on once the new client is there, however slow it is to start.
    Tuer(pid);
    // With the old client's files gone, whatever is read later was written by the new one. The
    // login count is 3 again and not 6 for the same reason.
    for (const char *f : {"pont-coala.port", "pont-coala.log", "pont-coala.pid"})
        QFile::remove(fDossier + u'/' + QLatin1String(f));
    // Ties the connector's waits to the real child: a 250 ms wait holds until the pid file is
    // there, and a 100 ms one until the port is written. This keeps the number of waits steady on
    // a slow machine.
    AvantAttente = [this](std::uint32_t ms) {
        if (ms == 250)
            AttendreFichier("pont-coala.pid");
        else if (ms == 100)
            AttendrePort();
    };
    fAttentes.clear();
    ASSERT_TRUE(m->VerifierLiaisonCoala(message));
    // The pid can only be read now, because the process was started by the launcher and not by the
    // test. It is then added to fLances like the ones the test starts itself.
    const std::int64_t nouveau = PidEcrit();
    fLances.push_back(nouveau);
    EXPECT_NE(nouveau, pid);
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, nouveau);
    EXPECT_EQ(PortCoala, PortEcrit());
    EXPECT_EQ(Journal().count("_login"), 3);
    EXPECT_LE(Attentes(250).size(), 1u);
    const QString traces = ScopedDebugTrace::AllTraces();
    EXPECT_TRUE(traces.contains(
        QStringLiteral("VerifierLiaisonCoala - Logiciel COALA non lancé (ProcessID=%1), reconnexion...").arg(pid)));
    EXPECT_TRUE(traces.contains(
        QStringLiteral("VerifierLiaisonCoala - RechercherPIDCoala - EspaceExpertClient : utilisation du core.exe")));
    EXPECT_TRUE(traces.contains(QStringLiteral("VerifierLiaisonCoala - Liaison COALA établie avec l'utilisateur jdupont")));
}

TEST_F(CoalaTest, FailuresOfTheAttachment)
{
    TDataModuleConnexionPlugCOALA *m = Module();
    ASSERT_NE(m, nullptr);
    QString message;

    // A bridge on every interface is not the loopback listener looked for: no port in 30 s.
    const QString client = Installer(Client, Script(1, {}, "0.0.0.0"));
    ParamsPlug.CoalaEmplacementExecutable = client;
    bool vu = false;
    // Holds the port wait until the bridge really listens. The failure is then due to the address
    // it listens on and not to a slow start, which the check on this flag confirms.
    AvantAttente = [&](std::uint32_t ms) {
        if (ms == 100 && !vu)
            vu = AttendrePort();
    };
    const std::uint32_t debut = fMaintenant;
    EXPECT_FALSE(m->VerifierLiaisonCoala(message));
    fLances.push_back(PidEcrit());
    ASSERT_TRUE(vu) << "the bridge listened during the wait";
    EXPECT_EQ(message, QStringLiteral("La liaison avec COALA n'a pas pu être établie !"));
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, 0);
    // The subtraction is unsigned, so the elapsed time stays right even if the millisecond counter
    // wraps during the wait.
    EXPECT_GE(std::uint32_t(fMaintenant - debut), 30000u);
    // Looks in the system's own TCP table for the bridge with local address 0, meaning all
    // interfaces. This proves that a listener on the right port existed and that the connector
    // passed it over.
    bool toutesInterfaces = false;
    QList<os::TTcpRowOwnerPid> table;
    ASSERT_EQ(os::ExtendedTcpTableOwnerPid(table, true), 0);
    for (const os::TTcpRowOwnerPid &r : table)
        toutesInterfaces |= r.OwningPid == PidEcrit() && r.LocalAddr == 0 && r.LocalPort == PortEcrit();
    EXPECT_TRUE(toutesInterfaces);
    // The bridge is stopped before the next case, which would otherwise find this process instead
    // of starting its own.
    Arreter();
    AvantAttente = nullptr;

    // Nobody signs in within 60 s.
    Installer(Client, Script(1000000));
    QFile::remove(fDossier + "/pont-coala.port");
    fAttentes.clear();
    EXPECT_FALSE(m->VerifierLiaisonCoala(message));
    fLances.push_back(PidEcrit());
    EXPECT_EQ(message, QStringLiteral("Impossible d'établir une connexion avec le logiciel COALA déjà ouvert.\r\n"
                                      "Veuillez fermer toutes les instances de COALA et réessayer !"));
    EXPECT_EQ(ParamsPlug.ProcessIDCoala, 0);
    EXPECT_EQ(Attentes(2000).size(), 30u);
    Arreter();

    // A missing or foreign executable: the specific warning, then the caller's.
    for (const QString &exe : {fDossier + "/absent.exe", fDossier + "/pont-coala.json", QString()}) {
        fUi.Clear();
        ParamsPlug.CoalaEmplacementExecutable = exe;
        rtl::TStringList liste;
        EXPECT_FALSE(m->RecupererListeClients(liste, false));
        ASSERT_EQ(fUi.Boxes().size(), 2) << exe.toStdString();
        EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Veuillez sélectionner le logiciel de production comptable SAGE."));
        EXPECT_EQ(fUi.Boxes()[1].text, QStringLiteral("La liaison avec COALA n'a pas pu être établie !"));
    }
}

// The process that runs may have another name than the configured program. In the first row
// EspaceExpertClient.exe is configured while intuisage.exe runs, and the connector must attach to
// the running one; an equal pid shows that it started nothing itself.
TEST_F(CoalaTest, TheOtherNamesOfTheClient)
{
    // Name running, name configured → the trace of the search.
    const struct {
        const char *lance, *configure, *trace;
    } cas[] = {
        {"intuisage.exe", "EspaceExpertClient.exe", "EspaceExpertClient : utilisation du intuisage.exe"},
        {"Mockoon.Portable.exe", "Mockoon.Portable.exe", "EspaceExpertClient : utilisation du mockoon"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.lance);
        ScopedDebugTrace trace(QStringLiteral("ZELCoala"));
        const QString configure = Installer(QLatin1String(c.configure), Script(1));
        const std::int64_t pid = Demarrer(Installer(QLatin1String(c.lance), Script(1)));
        fLances.push_back(pid);
        ParamsPlug.CoalaEmplacementExecutable = configure;
        // Each row has its own module, so nothing a module remembers about the previous process
        // can help or disturb the search.
        TDataModuleConnexionPlugCOALA module;
        QString message;
        ASSERT_TRUE(module.VerifierLiaisonCoala(message));
        EXPECT_EQ(ParamsPlug.ProcessIDCoala, pid);
        EXPECT_EQ(PortCoala, PortEcrit());
        EXPECT_TRUE(ScopedDebugTrace::AllTraces().contains(QLatin1String(c.trace)));
        // Without stopping the process here, the next row could attach to this one instead of its
        // own.
        Arreter();
        fLances.clear();
    }
}

TEST_F(CoalaTest, PortAndDescendants)
{
    // Two loopback listeners of one process: the first row of the sorted table wins.
    zeltest::LoopbackServer a, b;
    // The system hands out the two ports in no guaranteed order, so the expected value is the
    // smaller one and not that of the first server. The second argument makes no difference to the
    // result.
    const int attendu = std::min(a.Port(), b.Port());
    EXPECT_EQ(RecupererPortSelonPid(getpid(), false), attendu);
    EXPECT_EQ(RecupererPortSelonPid(getpid(), true), attendu);

    // Parent ids that loop (reused ids) end the walk; depth first in snapshot order.
    auto p = [](std::int64_t pid, std::int64_t parent) {
        os::TProcessEntry e;
        e.Pid = pid;
        e.ParentPid = parent;
        return e;
    };
    // Walk from 11: its children are 12 and 14. Under 12 come 11, which is the starting point and
    // is skipped, and 13, which leads to 15; then 14 follows. The result is 12, 13, 15, 14. Entry
    // 16 has no child, so its list is empty. Without the check for pids already met, 11 and 12
    // would call each other forever.
    const QList<os::TProcessEntry> instantane = {p(11, 12), p(12, 11), p(13, 12), p(14, 11), p(15, 13), p(16, 1)};
    EXPECT_EQ(ListerProcessusDescendants(11, instantane), (QList<std::int64_t>{12, 13, 15, 14}));
    EXPECT_TRUE(ListerProcessusDescendants(16, instantane).isEmpty());
}

TEST_F(CoalaTest, DatesAndLegalForms)
{
    // The day comes first: 05/02 is 5 February, which a month-first reading would turn into 2 May.
    EXPECT_EQ(DateCoalaVersDate("05/02/2023"), rtl::EncodeDate(2023, 2, 5));
    // Dashes are accepted as separators and a time after the date is ignored.
    EXPECT_EQ(DateCoalaVersDate("31-12-2022 00:00"), rtl::EncodeDate(2022, 12, 31));
    // Refused with an exception, not read as some default date: nothing at all, a day and month
    // without their leading zero, a day that February does not have, and letters.
    for (const char *faux : {"", "5/2/2023", "31/02/2023", "aa/bb/cccc"})
        EXPECT_THROW(DateCoalaVersDate(QLatin1String(faux)), rtl::EConvertError) << faux;
    // Several labels can share a code, as 1 does here, and 0 is a real result for "E.A.R.L.". The
    // code alone therefore cannot signal an unknown label; the returned bool does.
    const std::pair<const char *, int> formes[] = {{"S.A.R.L.", 1}, {"E.A.R.L.", 0}, {"ASSOC.", 2},
                                                   {"S.N.C.", 3},    {"Sté Participation", 1}};
    for (const auto &[libelle, code] : formes) {
        std::int16_t c = -1;
        EXPECT_TRUE(FormeJuridiqueCoala(QString::fromUtf8(libelle), c));
        EXPECT_EQ(c, code) << libelle;
    }
    // Starts at a value no label in the table gives, to show that an unknown label leaves the
    // output untouched.
    std::int16_t c = 9;
    EXPECT_FALSE(FormeJuridiqueCoala("s.a.r.l.", c)) << "labels match exactly";
    EXPECT_EQ(c, 9);
}

// The bridge's data for folder DOS1: description, three Coala years, the accounts of each
// period with their label and amounts, one loan, one lease and one fixed asset.
QJsonObject DonneesDossier()
{
    QJsonObject r;
    // Each key is the request as the connector words it and each value the raw reply. In replies
    // "#" separates fields and ";" separates records; a folder record is its name, then its code.
    // The blank after "Martin" must be trimmed by the reader.
    r["_listeDossiers"] = "Dupont SA#DOS1;Martin #dos2";
    // Only the part before "#" counts, so "Gérant#x" reads as "Gérant". A lone "?" stands for no
    // value, and the blanks around " IS " must go before the tax status is recognised.
    const std::pair<const char *, const char *> attributs[] = {
        {"RaisonSociale", "Dupont SA#"}, {"RepresentantLegal", "Jean Dupont#"}, {"QualiteRepresentantLegal", "Gérant#x"},
        {"formeJuridique", "S.A.R.L.#"}, {"Siret", "12345678900011#"},       {"Activite", "Commerce#"},
        {"StatutFiscal", " IS #"},       {"Adresse1", "1 rue A#"},           {"Adresse2", "Bât B#"},
        {"Adresse3", "Étage 2#"},        {"CodePostal", "75001#"},           {"Ville", "Paris#"},
        {"Telephone", "0102030405#"},    {"Fax", "?#"},                      {"Email", "a@b.fr#"}};
    for (const auto &[nom, valeur] : attributs)
        r[QStringLiteral("_attributDossier DOS1 \"%1\"").arg(QString::fromUtf8(nom))] = QString::fromUtf8(valeur);
    r["_VerificationMotDePasseDossier DOS1"] = "V";
    // The years come newest first, the order in which the connector receives them; the list of
    // years shown to the user is expected the other way round.
    r["_listeExercices DOS1"] = "2023#01/01/2023#31/12/2023;2022#01/01/2022#31/12/2022;2021#01/01/2021#31/12/2021";
    // Period, its accounts (label, debit, credit); year N asks movements, the others balances.
    struct Compte {
        const char *numero, *libelle, *debit, *credit;
    };
    const struct {
        const char *debut, *fin, *sens;
        std::vector<Compte> comptes;
    } periodes[] = {
        {"01/01/2024", "31/12/2024", "masse",
         {{"401000", "Fournisseurs", "100.5", "1200"}, {"1641", "Emprunt", "0", "5000"}, {"1664", "Dépôt", "10", "0"},
          {"6122", "Crédit-bail", "300", "0"}, {"2154", "Matériel", "2000", "0"}, {"2800", "Amort", "0", "0"}}},
        {"01/01/2023", "31/12/2023", "solde", {{"401000", "Fournisseurs", "0", "900.25"}, {"512000", "Banque", "50", "0"}}},
        {"01/01/2022", "31/12/2022", "solde", {{"401000", "Fournisseurs", "0", "800"}}},
        {"01/01/2021", "31/12/2021", "solde", {{"512000", "Banque", "10", "0"}}},
    };
    for (const auto &p : periodes) {
        QStringList numeros;
        for (const Compte &c : p.comptes) {
            numeros << QLatin1String(c.numero);
            const QString fin = QStringLiteral(" DOS1 %1 %2 %3").arg(p.debut, p.fin, c.numero);
            // The label is asked with the end date only, while amounts take both dates. For 401000
            // in year N the amount key reads "_inputCompte masseDebit DOS1 01/01/2024 31/12/2024
            // 401000" and the reply is 100.5.
            r[QStringLiteral("_libelle DOS1 %1 %2").arg(p.fin, c.numero)] = QString::fromUtf8(c.libelle);
            r[QStringLiteral("_inputCompte ") + p.sens + "Debit" + fin] = c.debit;
            r[QStringLiteral("_inputCompte ") + p.sens + "Credit" + fin] = c.credit;
        }
        // Two numbers that are listed without label or amounts, one with a leading zero and one
        // with a letter. The import must discard them before asking for anything, which the
        // request log proves later.
        if (QLatin1String(p.debut) == u"01/01/2024")
            numeros << "0401" << "40100A";
        r[QStringLiteral("_listeComptesXNew DOS1 %1 %2 \"\" 1").arg(p.debut, p.fin)] = numeros.join(u';');
    }
    const QString sdata = "_listeSData DOS1 /sdata/coala/dossiers('DOS1')/immos/comptes('%1')/%2 %3";
    // The reply follows the column order given in the key: 100 is "am", 5 is "int" and 1 is
    // "fraisPeriode". Only the end of January has a reply, so the expected amounts are all in the
    // first month.
    r[sdata.arg("1641", "emprunts/matrix('Nom;am;int;fraisPeriode;dateDernierVersement;periodeRbmt;DateEntree;echeance1')",
                "31/01/2024")] = "Prêt#100#5#1#31/12/2030#Mensuelle#01/01/2024#31/01/2024";
    r[sdata.arg("6122",
                "creditsbails/matrix('Nom;mtEcheanceReel;dateFinAmortTheorique;periodiciteCBL;dateContrat;dateEcheance;"
                "mtAssurance')",
                "31/01/2024")] = "Bail#50#31/12/2030#Mensuel#01/01/2024#31/01/2024#5";
    // Assets are asked for at the end of the year, unlike the loan and the lease, which are asked
    // for at the end of a month.
    r[sdata.arg("2154", "immos/matrix('pcg.AmEco;DateEntree')?sortie=faux", "31/12/2024")] = "1000#01/02/2020";
    // A monthly period: balances up to its end.
    r["_listeComptesXNew DOS1 01/01/2024 31/03/2024 \"\" 1"] = "401000";
    r["_libelle DOS1 31/03/2024 401000"] = "Fournisseurs";
    r["_inputCompte soldeDebit DOS1 01/01/2024 31/03/2024 401000"] = "30";
    r["_inputCompte soldeCredit DOS1 01/01/2024 31/03/2024 401000"] = "12.5";
    // An empty list is the reply of a period without accounts, and leads to the warning at the end
    // of the import test.
    r["_listeComptesXNew DOS1 01/01/2024 29/02/2024 \"\" 1"] = "";
    return r;
}

TEST_F(CoalaTest, FullImportOfAFolderIntoTheApplication)
{
    fLances.push_back(Demarrer(Installer(Client, Script(2, DonneesDossier()))));
    ApplicationCourante(2);
    StructParamsPlug &p = ParamsPlug;
    p.CoalaEmplacementExecutable = fDossier + u'/' + Client;
    TDataModuleConnexionPlugCOALA *m = Module();
    ASSERT_NE(m, nullptr);
    p.CodeClient = "DOS1";
    // The selection has to succeed from this value; it is not prepared by the test.
    p.ContinuerTraitement = false;
    p.ChoixHistoriquesCompta = true;
    // Five slots, N to N-4, with only N filled. The import has to find the earlier years itself
    // from Coala's list.
    p.TabExercicesZEL.assign(5, StructExercice());
    p.TabExercicesZEL[0] = {QString(), "01/01/2024", "31/12/2024", 12, QString(), QString()};
    p.TabExercices = p.TabExercicesZEL;

    ASSERT_TRUE(m->SelectionClient(false));
    EXPECT_TRUE(fUi.Boxes().isEmpty()) << fUi.Boxes().value(0).text.toStdString();
    // Holding this pointer keeps the first link alive. The later check that a new one was
    // published is reliable because the old address cannot be reused in the meantime.
    const std::shared_ptr<TLiaisonPlug> resultat = p.MaliaisonPlug;
    ASSERT_NE(resultat, nullptr);
    EXPECT_EQ(resultat, m->MaLiaisonPlug);

    const StructDescriptionPlug &d = resultat->Description();
    EXPECT_EQ(d.CodeDossier, QStringLiteral("DOS1"));
    EXPECT_EQ(d.RaisonSociale, QStringLiteral("Dupont SA"));
    EXPECT_EQ(d.NomResponsable, QStringLiteral("Jean Dupont"));
    EXPECT_EQ(d.FonctionResponsable, QStringLiteral("Gérant"));
    EXPECT_EQ(d.FormeJuridiqueComplet, QStringLiteral("S.A.R.L."));
    EXPECT_EQ(d.Siret, QStringLiteral("12345678900011"));
    EXPECT_EQ(d.RegimeImposition, 1);
    EXPECT_EQ(d.Adresse2, QStringLiteral("Bât B Étage 2"));
    EXPECT_EQ(d.Ville, QStringLiteral("Paris"));
    EXPECT_EQ(d.Telecopie, QString()) << "a '?' attribute is empty";
    EXPECT_EQ(d.Email, QStringLiteral("a@b.fr"));
    EXPECT_EQ(p.LiaisonComptaCodeDossier, QStringLiteral("DOS1"));
    EXPECT_TRUE(p.ImportBalancePlug);

    // Coala's years ending on the eve of N and before become N-1 to N-3.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(p.TabExercicesZEL[std::size_t(k)].DateDebut, QStringLiteral("01/01/%1").arg(2024 - k));
        EXPECT_EQ(p.TabExercicesZEL[std::size_t(k)].DateFin, QStringLiteral("31/12/%1").arg(2024 - k));
        EXPECT_EQ(p.TabExercicesZEL[std::size_t(k)].Duree, 12);
        EXPECT_EQ(resultat->TabExercices()[std::size_t(k)].DateFin, QStringLiteral("31/12/%1").arg(2024 - k));
    }
    // The bridge knows three earlier years, so the fifth slot stays empty and is not filled with a
    // guessed year.
    EXPECT_TRUE(p.TabExercicesZEL[4].DateDebut.isEmpty());

    // Sorted, accounts without any amount dropped, non-numeric numbers never asked for.
    QStringList numeros;
    for (const TCompteBalancePlugRef &c : *resultat->TabBalance())
        numeros << c->Compte();
    // Numbers are sorted as text, which is why 6122 comes after 512000 and 1641 before 401000.
    // 2800 is missing because both its amounts are zero.
    EXPECT_EQ(numeros, (QStringList{"1641", "1664", "2154", "401000", "512000", "6122"}));
    const TListeBalancePlug &b = *resultat->TabBalance();
    const TCompteBalancePlug &f = *b[b.IndexOf("401000")];
    EXPECT_EQ(f.Libelle(), QStringLiteral("Fournisseurs"));
    EXPECT_EQ(f.CumulDebitN(), C("100,5"));
    EXPECT_EQ(f.CumulCreditN(), C("1200"));
    EXPECT_EQ(f.SoldeCreditN_1(), C("900,25"));
    EXPECT_EQ(f.SoldeCreditN_2(), C("800"));
    EXPECT_EQ(f.SoldeDebitN_1(), C("0"));
    // 512000 has nothing in N and appears only in the replies for N-1 and N-3. It still gets an
    // entry with its label, so accounts are gathered over all the years and not just the current
    // one.
    const TCompteBalancePlug &banque = *b[b.IndexOf("512000")];
    EXPECT_EQ(banque.Libelle(), QStringLiteral("Banque"));
    EXPECT_EQ(banque.SoldeDebitN_1(), C("50"));
    EXPECT_EQ(banque.SoldeDebitN_3(), C("10"));
    EXPECT_EQ(b[b.IndexOf("1641")]->CumulCreditN(), C("5000"));

    // The schedules of the forecasting application: 1641 a loan, 6122 a lease, 2154 an
    // asset; 1664 (class 166) and 2800 none.
    ASSERT_EQ(p.TabEmpruntExistantCoala.size(), 1u);
    EXPECT_EQ(p.TabEmpruntExistantCoala[0].Compte, QStringLiteral("1641"));
    EXPECT_EQ(p.TabEmpruntExistantCoala[0].Libelle, QStringLiteral("Emprunt"));
    EXPECT_EQ(p.TabEmpruntExistantCoala[0].EcheancierCapital[0][0], C("100"));
    // Interest is 5 plus the period's fees of 1, hence 6. In the same way the lease payment below
    // is the instalment of 50 plus 5 of insurance, hence 55.
    EXPECT_EQ(p.TabEmpruntExistantCoala[0].Interet[0], C("6"));
    ASSERT_EQ(p.TabCreditBailExistantCoala.size(), 1u);
    EXPECT_EQ(p.TabCreditBailExistantCoala[0].Loyer[0], C("55"));
    ASSERT_EQ(p.TabImmoExistantCoala.size(), 1u);
    EXPECT_EQ(p.TabImmoExistantCoala[0].Montant[0], C("1000"));
    // A result can be right although useless requests were made, so the log itself is searched:
    // the malformed numbers never appear, and no schedule is asked for accounts that cannot have
    // one.
    const QString journal = Journal().join(u'\n');
    for (const char *absent : {"0401", "40100A", "comptes('1664')", "comptes('2800')", "comptes('401000')"})
        EXPECT_FALSE(journal.contains(QLatin1String(absent))) << absent;

    // The common layer's import runs through the same module and publishes a new result.
    fUi.QueueAnswer(rtl::IDYES);
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    ASSERT_NE(p.MaliaisonPlug, nullptr);
    EXPECT_NE(p.MaliaisonPlug, resultat);
    EXPECT_EQ(p.MaliaisonPlug->TabBalance()->Count(), 6);
    EXPECT_EQ(p.MaliaisonPlug->Description().RaisonSociale, QStringLiteral("Dupont SA"));

    // A monthly import: the period's balances as N's cumul, netted.
    ApplicationCourante(1);
    p.LiaisonComptaDateDeb = rtl::EncodeDate(2024, 1, 1);
    p.LiaisonComptaDateFin = rtl::EncodeDate(2024, 3, 31);
    fUi.Clear();
    fUi.QueueAnswer(rtl::IDYES);
    ASSERT_TRUE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    const TListeBalancePlug &mois = *p.MaliaisonPlug->TabBalance();
    ASSERT_EQ(mois.Count(), 1);
    EXPECT_EQ(mois[0]->Compte(), QStringLiteral("401000"));
    // The period's reply is 30 debit and 12.5 credit, netted to 17.5 on the debit side. Without
    // netting, both sides would be filled.
    EXPECT_EQ(mois[0]->CumulDebitN(), C("17,5"));
    EXPECT_EQ(mois[0]->CumulCreditN(), C("0"));

    // A period without accounts: the warning with its dates, and no import.
    p.LiaisonComptaDateFin = rtl::EncodeDate(2024, 2, 29);
    fUi.Clear();
    EXPECT_FALSE(DataModuleConnexionPlug->SynchroniserDossier(false, 0));
    ASSERT_FALSE(fUi.Boxes().isEmpty());
    EXPECT_EQ(fUi.Boxes()[0].text,
              QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du 01/01/2024 au 29/02/2024."));
}

TEST_F(CoalaTest, FolderYearsAndTheExclusionEditor)
{
    fLances.push_back(Demarrer(Installer(Client, Script(1, DonneesDossier()))));
    StructParamsPlug &p = ParamsPlug;
    p.CoalaEmplacementExecutable = fDossier + u'/' + Client;
    p.CoalaUtiliserListeDossiers = 1;
    TDataModuleConnexionPlugCOALA *m = Module();
    ASSERT_NE(m, nullptr);

    // The client file's linked folder is in Coala's list: no picker, its years in reverse.
    p.LiaisonComptaCodeDossier = "DOS1";
    // The folder already linked to the client is found in the list, so no choice is asked of the
    // user. The legal form and the tax status are read along with the years.
    ASSERT_TRUE(m->SelectionExercice(QString()));
    EXPECT_EQ(p.CodeClient, QStringLiteral("DOS1"));
    EXPECT_EQ(p.FormeJuridique, 1);
    EXPECT_EQ(p.RegimeImposition, 1);
    ASSERT_EQ(p.ListeExercicesPlug.size(), 3u);
    EXPECT_EQ(p.ListeExercicesPlug[0].DateDebut, QStringLiteral("01/01/2021"));
    EXPECT_EQ(p.ListeExercicesPlug[2].DateFin, QStringLiteral("31/12/2023"));
    EXPECT_EQ(p.ListeExercicesPlug[2].Duree, 12);

    // A folder Coala does not open without its password.
    p.LiaisonComptaCodeDossier = "dos2";
    fUi.Clear();
    EXPECT_FALSE(m->SelectionExercice(QString()));
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, QStringLiteral("Ce dossier est protégé.\r\nVous n'y avez pas accès ! "));

    // Codes match without regard to case.
    std::shared_ptr<TLiaisonPlug> l;
    ASSERT_TRUE(m->RecupererDossierClientCOALA("dos1", l));
    ASSERT_NE(l, nullptr);
    // A code that is missing from the list makes the call fail, even though the pointer still
    // holds the link of the previous call.
    EXPECT_FALSE(m->RecupererDossierClientCOALA("DOS3", l));

    // The catalogue's exclusion editor makes its own module through the factory.
    ArrayDossierPlug vus;
    // Takes the place of the dialogue: it notes the folders offered, excludes one and returns true
    // as if the user had confirmed. The previous handler is kept because this setting is global.
    const TDialogueExclusion ancien =
        DefinirSelectionDossiersAExclure([&](int, const ArrayDossierPlug &d, rtl::TStringList &liste) {
            vus = d;
            liste.Clear();
            liste.Add("dos2");
            return true;
        });
    TConnecteurSageCoala connecteur;
    EXPECT_EQ(connecteur.AfficherListeDossiersAExclureDepuisLogicielDeCompta("DOS1"), QStringLiteral("dos2"));
    // Put back before the ASSERT that follows, since a failing ASSERT leaves the test at once and
    // the handler would go on writing to a local that no longer exists.
    DefinirSelectionDossiersAExclure(ancien);
    ASSERT_EQ(vus.size(), 2u);
    EXPECT_EQ(vus[0].Code, QStringLiteral("DOS1"));
    EXPECT_EQ(vus[1].Nom, QStringLiteral("Martin"));
    // The editor works with a module of its own, made for the occasion. The cast checks that the
    // active connector's slot still holds a Coala module afterwards.
    EXPECT_NE(dynamic_cast<TDataModuleConnexionPlugCOALA *>(ModulePlug(TModulePlug::COALA)), nullptr)
        << "the active connector got its module back";
}

} // namespace
