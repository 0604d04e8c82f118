// The dOdede login box worked in its own modal loop against a scripted sign-in: the form as
// its file makes it, the missing login or password (blanks count as nothing), a refused
// sign-in that keeps the box open with the cursor in the password field, a sign-in that
// stores its session and closes, the login shown only while dOdede is the connector, Enter
// released, a plain http address that is never sent the password, and a worker's call.
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/ParamsConnexionDOdede.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/connectors/fiche_modale.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <thread>

using namespace vcl;
using zeltest::FenetreDe;
using zeltest::PendantModale;

namespace {

using Fiche = TFicheParamsConnexionDOdede;

// The texts are compared in full with what the box displays, so a change of wording there must be
// made here too.
const QString kLoginManquant = QStringLiteral("Vous devez indiquer le login.");
const QString kMotDePasseManquant = QStringLiteral("Vous devez indiquer le mot de passe.");
const QString kConnexionRefusee =
    QStringLiteral("La connexion n'a pu être établie.\nVérifiez votre Login et/ou Mot de passe !");

// A sign-in that accepts one login and password, and records what it was given.
struct ServiceFactice {
    QString login = QStringLiteral("expert");
    QString motDePasse = QStringLiteral("bon");
    QStringList essais; // "login/password" as ParamsPlug held them
    QList<bool> reinitialisations;
    int sessionsEcrites = 0;

    // Both functions capture this, so the object must outlive their installation. The first reads
    // the login and password from ParamsPlug, not from arguments: the box has to store what was
    // typed before it calls. For example "expert" and "bon" record "expert/bon" and return true.
    // The second only counts the sessions written.
    TConnexionDOdede Connexion()
    {
        return {[this](bool reinitialiser) {
                    reinitialisations << reinitialiser;
                    essais << ParamsPlug.LoginDOdede + u'/' + ParamsPlug.MdpDOdede;
                    return ParamsPlug.LoginDOdede == login && ParamsPlug.MdpDOdede == motDePasse;
                },
                [this] { ++sessionsEcrites; }};
    }
};

// Installs the scripted sign-in for the length of a test and collects the messages shown. The box
// runs its own modal loop, so each test that opens it prepares a PendantModale callback to act on
// the form from inside.
class ConnexionDOdedeTest : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        fAncienne = DefinirConnexionDOdede(service.Connexion());
    }
    void TearDown() override
    {
        // Put back before the fixture dies, since the installed functions point into its service
        // member.
        DefinirConnexionDOdede(fAncienne);
        ResetForms();
        zeltest::Settle();
        ConnecteursTest::TearDown();
    }
    // Texts of the message boxes in the order recorded. Comparing the whole list also catches a
    // warning shown twice.
    QStringList Avertissements() const
    {
        QStringList textes;
        for (const auto &c : fUi.Boxes())
            textes << c.text;
        return textes;
    }
    // Fills both fields without key events; the Enter test types real keys instead.
    static void Saisir(Fiche &f, const QString &login, const QString &motDePasse)
    {
        EcrireValeurControle(f.LoginExpert, login);
        EcrireValeurControle(f.MotDePasseExpert, motDePasse);
    }

    ServiceFactice service;

private:
    // The sign-in that was installed before the test, as returned by DefinirConnexionDOdede().
    TConnexionDOdede fAncienne;
};

} // namespace

TEST_F(ConnexionDOdedeTest, ReadsItsFormAsStored)
{
    Fiche f;
    EXPECT_EQ(f.Caption(), QStringLiteral("Paramètres de connexion"));
    EXPECT_EQ(f.BorderStyle(), bsDialog);
    EXPECT_EQ(f.ClientWidth(), 278);
    EXPECT_EQ(f.ClientHeight(), 154);
    EXPECT_EQ(f.Color(), clWhite);
    EXPECT_EQ(f.Font().Name(), QStringLiteral("Calibri"));
    EXPECT_TRUE(f.KeyPreview());
    EXPECT_EQ(f.CadreExpert->Caption(), QStringLiteral("Identifiants DOdede"));
    EXPECT_EQ(f.CadreExpert->StyleFrame(), sgHeaderBottomLine);
    EXPECT_EQ(f.CadreExpert->ColorHeader(), TColor(13606400));
    EXPECT_TRUE(f.CadreExpert->UpperCase());
    TZELPadding &marges = f.CadreExpert->VirtualGrid().Margins();
    // Left, top, right, bottom: the top margin is 20 where the other sides have 10.
    EXPECT_EQ((std::array{marges.Left(), marges.Top(), marges.Right(), marges.Bottom()}), (std::array{10, 20, 10, 10}));
    EXPECT_EQ(f.Label23->Caption(), QStringLiteral("Login"));
    EXPECT_EQ(f.Label4->Caption(), QStringLiteral("Mot de passe"));
    EXPECT_EQ(f.LoginExpert->MaxLength(), 255);
    EXPECT_EQ(f.MotDePasseExpert->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(f.FondBouton->Color(), TColor(16053490));
    EXPECT_EQ(f.BoutonValider->Caption(), QStringLiteral("Valider"));
    EXPECT_EQ(f.BoutonAnnuler->Caption(), QStringLiteral("Annuler"));
    EXPECT_TRUE(f.BoutonAnnuler->Cancel());
}

TEST_F(ConnexionDOdedeTest, AMissingLoginOrPasswordIsAskedForAndNothingIsSent)
{
    struct Row {
        const char *login, *motDePasse;
        // A reference to one of the constants above, which live as long as the program.
        const QString &avertissement;
        bool surLogin; // where the cursor goes
    } rows[] = {
        {"", "bon", kLoginManquant, true},
        {"   ", "bon", kLoginManquant, true},
        {"", "", kLoginManquant, true},
        {"expert", "", kMotDePasseManquant, false},
        {" expert ", "  ", kMotDePasseManquant, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.login) + "/" + r.motDePasse);
        fUi.Clear();
        // A marker that matches no row, so any write to the stored login before the entry is
        // accepted would show.
        ParamsPlug.LoginDOdede = QStringLiteral("avant");
        bool resteOuverte = false;
        TWinControl *curseur = nullptr;
        // Must exist before the box is opened: AfficherParamsConnexionDOdede() returns only once
        // the box has closed, so everything done to the form happens in this callback.
        PendantModale<Fiche> pendant([&](Fiche &f) {
            Saisir(f, QString::fromUtf8(r.login), QString::fromUtf8(r.motDePasse));
            f.BoutonValider->Click();
            // Read before the click on "Annuler", which sets a result of its own. mrNone means the
            // loop goes on and the box is still open.
            resteOuverte = f.ModalResult() == mrNone;
            curseur = f.ActiveControl();
            EXPECT_EQ(curseur, r.surLogin ? static_cast<TWinControl *>(f.LoginExpert)
                                          : static_cast<TWinControl *>(f.MotDePasseExpert));
            // Ends the modal loop; after a refused entry nothing else would close the box.
            f.BoutonAnnuler->Click();
        });
        EXPECT_FALSE(AfficherParamsConnexionDOdede(1002));
        EXPECT_TRUE(resteOuverte);
        // Exactly one warning per row. With both fields empty only the login is asked for, as it
        // is checked first.
        EXPECT_EQ(Avertissements(), QStringList{r.avertissement});
        EXPECT_TRUE(service.essais.isEmpty());
        EXPECT_EQ(ParamsPlug.LoginDOdede, QStringLiteral("avant")) << "nothing taken from a refused entry";
    }
}

TEST_F(ConnexionDOdedeTest, ARefusedSignInKeepsTheBoxOpenUntilTheServiceAcceptsOrTheUserCancels)
{
    struct Row {
        const char *name;
        bool corriger; // a second try with the right password, else "Annuler"
        bool reponse;
    } rows[] = {{"then right", true, true}, {"then cancelled", false, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        fUi.Clear();
        service.essais.clear();
        service.sessionsEcrites = 0;
        // Emptied so that the password found at the end of a row can only come from that row's own
        // tries.
        ParamsPlug.MdpDOdede.clear();
        PendantModale<Fiche> pendant([&](Fiche &f) {
            // Blanks around the login are typed on purpose; the recorded try must read
            // "expert/mauvais".
            Saisir(f, QStringLiteral(" expert "), QStringLiteral("mauvais"));
            f.BoutonValider->Click();
            EXPECT_EQ(f.ModalResult(), mrNone) << "still open";
            EXPECT_EQ(f.ActiveControl(), f.MotDePasseExpert);
            EXPECT_EQ(service.sessionsEcrites, 0) << "no session stored for a refusal";
            if (r.corriger) {
                // Only the password is corrected: the login field must still hold its text after
                // the refusal for the second try to succeed.
                EcrireValeurControle(f.MotDePasseExpert, QStringLiteral("bon"));
                f.BoutonValider->Click();
            } else {
                f.BoutonAnnuler->Click();
            }
        });
        EXPECT_EQ(AfficherParamsConnexionDOdede(1002), r.reponse);
        EXPECT_EQ(Avertissements(), QStringList{kConnexionRefusee});
        QStringList attendus{QStringLiteral("expert/mauvais")};
        if (r.corriger)
            attendus << QStringLiteral("expert/bon");
        EXPECT_EQ(service.essais, attendus) << "the login trimmed, each try with what was typed";
        EXPECT_EQ(service.sessionsEcrites, r.corriger ? 1 : 0);
        // the last try's texts stay in memory either way
        EXPECT_EQ(ParamsPlug.LoginDOdede, QStringLiteral("expert"));
        // A refusal does not roll the parameters back: the cancelled row leaves "mauvais" in
        // memory, the corrected one "bon".
        EXPECT_EQ(ParamsPlug.MdpDOdede, r.corriger ? QStringLiteral("bon") : QStringLiteral("mauvais"));
    }
    // This list is not cleared between rows, so it holds two tries from the first row and one from
    // the second, each made with false.
    EXPECT_EQ(service.reinitialisations, (QList<bool>{false, false, false})) << "the session is not reset first";
}

TEST_F(ConnexionDOdedeTest, EnterReleasedSignsInWithTheTypedKeys)
{
    int aide = 0;
    PendantModale<Fiche> pendant([&](Fiche &f) {
        // Lets pending window events run first, so that the form is ready to take focus and keys.
        zeltest::Settle();
        // Copied out because the form is to be examined after the box has closed; the value must
        // equal the number given to AfficherParamsConnexionDOdede().
        aide = f.AideLogiciel;
        EXPECT_EQ(f.HelpContext(), 1002);
        f.LoginExpert->SetFocus();
        zeltest::TypeText(FenetreDe(f), QStringLiteral("expert"));
        f.MotDePasseExpert->SetFocus();
        zeltest::TypeText(FenetreDe(f), QStringLiteral("bon"));
        EXPECT_EQ(f.MotDePasseExpert->Text(), QStringLiteral("bon"));
        // A click is a press followed by a release. No button is touched and nothing cancels, so
        // the box can close with true only if Enter validates the entry.
        QTest::keyClick(FenetreDe(f), Qt::Key_Return);
    });
    EXPECT_TRUE(AfficherParamsConnexionDOdede(1002));
    EXPECT_EQ(aide, 1002);
    EXPECT_EQ(service.essais, QStringList{QStringLiteral("expert/bon")});
    EXPECT_EQ(service.sessionsEcrites, 1);
    // A direct success shows no message at all.
    EXPECT_TRUE(fUi.Boxes().isEmpty());
}

TEST_F(ConnexionDOdedeTest, TheStoredLoginShowsOnlyWhileDOdedeIsTheConnector)
{
    for (const bool actif : {true, false}) {
        SCOPED_TRACE(actif);
        ParamsPlug.ModedOdede = actif;
        // The same login is stored in both rows, so a difference in what is displayed comes from
        // the connector flag alone.
        ParamsPlug.LoginDOdede = QStringLiteral("expert");
        // A question mark tells a callback that never ran from a field that was really empty.
        QString montre = QStringLiteral("?"), motDePasseMontre = QStringLiteral("?");
        PendantModale<Fiche> pendant([&](Fiche &f) {
            montre = f.LoginExpert->Text();
            motDePasseMontre = f.MotDePasseExpert->Text();
            f.BoutonAnnuler->Click();
        });
        EXPECT_FALSE(AfficherParamsConnexionDOdede(1002));
        EXPECT_EQ(montre, actif ? QStringLiteral("expert") : QString());
        EXPECT_EQ(motDePasseMontre, QString()) << "the password is never shown again";
    }
}

TEST_F(ConnexionDOdedeTest, APlainHttpAddressIsNeverSentThePassword)
{
    struct Row {
        const char *adresse;
        bool enClair;
    } rows[] = {
        {"", false}, // the production service
        {"https://dodede.example/cnx/api", false},
        {"dodede.example/cnx/api", false}, // no scheme: https
        {"http://dodede.example/cnx/api", true},
        {"HTTP://dodede.example/cnx/api/", true},
        {"  http://dodede.example:8080/cnx/api", true},
        {"http://10.0.0.5/cnx/api", true},
        {"http://127.evil.example/cnx/api", true},
        {"http://127.0.0.1.evil.example/cnx/api", true},
        {"http://user@/cnx/api", true},
        // a server on this machine: the password never reaches the network
        {"http://127.0.0.1:8080/cnx/api", false},
        {"http://localhost/cnx/api", false},
        {"http://[::1]:9000/cnx/api", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.adresse);
        EXPECT_EQ(AdresseDOdedeEnClair(QString::fromUtf8(r.adresse)), r.enClair);
    }

    // In the box: the warning, no try, nothing taken, the box open to be cancelled.
    ParamsPlug.NomServeurdOdede = QStringLiteral("http://dodede.example/cnx/api");
    // An old password different from the typed one, to show that the refused entry is not stored.
    ParamsPlug.MdpDOdede = QStringLiteral("ancien");
    bool resteOuverte = false;
    PendantModale<Fiche> pendant([&](Fiche &f) {
        // The scripted service would accept this pair, so the empty list of tries below proves
        // that the address is checked before the sign-in is called.
        Saisir(f, QStringLiteral("expert"), QStringLiteral("bon"));
        f.BoutonValider->Click();
        resteOuverte = f.ModalResult() == mrNone;
        f.BoutonAnnuler->Click();
    });
    EXPECT_FALSE(AfficherParamsConnexionDOdede(1002));
    EXPECT_TRUE(resteOuverte);
    EXPECT_TRUE(service.essais.isEmpty());
    EXPECT_EQ(ParamsPlug.MdpDOdede, QStringLiteral("ancien"));
    // An assertion that stops the test, because the next lines read the first box by index.
    ASSERT_EQ(fUi.Boxes().size(), 1);
    EXPECT_EQ(fUi.Boxes()[0].text, TexteAdresseDOdedeEnClair());
    // The flags combine several values in one number, so only the warning bit is tested.
    EXPECT_TRUE(fUi.Boxes()[0].flags & rtl::MB_ICONWARNING);
    EXPECT_TRUE(TexteAdresseDOdedeEnClair().contains(QStringLiteral("https://")));
}

TEST_F(ConnexionDOdedeTest, WithoutASignInInstalledEveryTryFails)
{
    // An empty pair of functions replaces the scripted one; TearDown() still restores the sign-in
    // saved by SetUp().
    DefinirConnexionDOdede({});
    PendantModale<Fiche> pendant([&](Fiche &f) {
        Saisir(f, QStringLiteral("expert"), QStringLiteral("bon"));
        f.BoutonValider->Click();
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.BoutonAnnuler->Click();
    });
    EXPECT_FALSE(AfficherParamsConnexionDOdede(1002));
    // The user sees the same message as for a wrong password, and the box stays open in the same
    // way.
    EXPECT_EQ(Avertissements(), QStringList{kConnexionRefusee});
}

TEST_F(ConnexionDOdedeTest, AWorkerThreadGetsTheBoxShownByTheMainThread)
{
    std::thread::id filFiche;
    PendantModale<Fiche> pendant([&](Fiche &f) {
        filFiche = std::this_thread::get_id();
        Saisir(f, QStringLiteral("expert"), QStringLiteral("bon"));
        // The accepted sign-in closes the box by itself, so no cancel follows here.
        f.BoutonValider->Click();
    });
    // Atomic because the worker writes them while the main thread polls.
    std::atomic<bool> fini{false}, reponse{false};
    std::thread worker([&] {
        reponse = AfficherParamsConnexionDOdede(1002);
        // Set after the answer is stored, so once the loop below sees it, the answer is there to
        // read.
        fini = true;
    });
    // The main thread has to keep handling events, because the box the worker waits for is shown
    // there. Joining straight away would block both threads for good. Each pass handles events for
    // at most about 10 ms before looking at the flag again.
    while (!fini)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // The callback ran inside the form's loop, so its thread identifier tells where the box lived:
    // on the main thread, not on the worker that asked for it.
    EXPECT_EQ(filFiche, std::this_thread::get_id());
    EXPECT_TRUE(reponse);
    EXPECT_EQ(service.sessionsEcrites, 1);
}
