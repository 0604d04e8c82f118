// The proxy settings dialog and the proxy test window, each in its own modal loop: the
// choice read from the process-wide proxy, the manual settings' checks (the dialog stays
// open), what confirming applies for each choice, Ctrl+Shift+T and Ctrl+Shift+F5, and the
// test window against a real tinyproxy (Basic authentication, no or wrong credentials),
// a refused port and a proxy that never answers, each row ending with its text and the
// windows left usable.
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/GlobalBarreProfil.h"
#include "controls/Outils.h"
#include "controls/OutilsTableau.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "installer/ParamsProxy.h"
#include "installer/TestProxy.h"
#include "platform/net/SystemProxy.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/connectors/fiche_modale.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/loopback_http.h"
#include "tests/support/tinyproxy.h"
#include "tests/support/window_system.h"
#include "web/GlobalWeb.h"

#include <QDeadlineTimer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace vcl;
using zeltest::FenetreDe;
using zeltest::PendantModale;

namespace
{

using Dialogue = TFicheOptionMiseAJourAutomatique;

// These texts are compared whole with the recorded message boxes, so accents, spacing and
// punctuation must match the dialog's wording exactly. The table of refused entries stores the
// addresses of these constants, and a null address there means the entry is accepted.
const QString kServeurManquant = QStringLiteral("En configuration manuelle, vous devez saisir un serveur.");
const QString kPortManquant = QStringLiteral("En configuration manuelle, vous devez saisir un numéro de port.");
const QString kPortInvalide = QStringLiteral("Le numéro de port doit être supérieur à zéro.");
// Expected once for each address the proxy turns away with a 407, so a run over two addresses
// records it twice. The \r\n is part of the comparison.
const QString kProxy407 = QStringLiteral("Votre accès à Internet utilise un serveur Proxy, vous devez renseigner les "
                                         "éléments de connexion !\r\nDans le menu \"Mises à jour\" de ZEL Suite, "
                                         "cliquez sur l'onglet \"Général\".");

// Sets the process-wide proxy as the installer's start-up does (silently).
void ProxyProcessus(const QString &adresse, const QString &utilisateur, const QString &mdp, bool actif)
{
    // The address is passed as one "server:port" string, while the getters return the two halves
    // separately. The setting outlives the test that made it, which is why the fixture resets it
    // both before and after each test.
    SharedWebClient().Init(QStringLiteral("ZELSInstall"), QStringLiteral("1.0"), adresse, utilisateur, mdp, actif,
                           true);
}

// The defaulted comparison covers all five fields, so one EXPECT_EQ checks a whole proxy. The
// tables and ProxyActuel() fill the struct by position: swapping two of the strings here would
// still compile and put values in the wrong field.
struct Proxy {
    bool actif;
    QString serveur, port, utilisateur, mdp;
    bool operator==(const Proxy &) const = default;
};
// Returns a copy of the current settings, so a snapshot taken before a dialog opens can be
// compared with the state after it closes.
Proxy ProxyActuel()
{
    return {GetProxyActif(), GetProxyServeur(), GetProxyPort(), GetProxyUtilisateur(), GetProxyMotDePasse()};
}
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Proxy. A failed comparison then prints, for example, "actif relais:3128 jean/s3cret" instead
// of raw bytes.
void PrintTo(const Proxy &p, std::ostream *os)
{
    *os << (p.actif ? "actif " : "inactif ") << p.serveur.toStdString() << ":" << p.port.toStdString() << " "
        << p.utilisateur.toStdString() << "/" << p.mdp.toStdString();
}

// Gives each test the same start: no proxy in force, a fixed system proxy, two loopback addresses
// for the test window and a recorder for the message boxes. Most of what it sets belongs to the
// process rather than to the fixture object, so anything added to SetUp needs its counterpart in
// TearDown.
class ProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses(); // the module's form file names them
        module = std::make_unique<TDataModuleParametrageInterfaceZEL>();
        // Replaces the machine's own system proxy with a fixed answer, so that the rows expecting
        // "proxy-systeme" and "8888" give the same result on any machine. TearDown removes it by
        // passing a null source.
        net::SetSystemProxySource([](QString &proxy) {
            proxy = QStringLiteral("proxy-systeme:8888");
            return true;
        });
        ProxyProcessus(QString(), QString(), QString(), false);
        // the test's requests never leave the machine, and a silent peer is not waited on long
        qputenv("ZEL_TEST_PROXY_URL1", serveur.Url("/un").toUtf8());
        qputenv("ZEL_TEST_PROXY_URL2", serveur.Url("/deux").toUtf8());
        // The two addresses answer differently on purpose: this one ends as "OK" and the other as
        // "Erreur : 404 : Not Found", so results written to the wrong row would be noticed.
        serveur.On("GET", "/un",
                   [](const httplib::Request &, httplib::Response &res) { res.set_content("un", "text/plain"); });
        serveur.On("GET", "/deux", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
        // Generous for the peers that answer, on a loaded machine; the silent-proxy test
        // shortens it to what it waits for.
        Delai(kDelaiNormal);
    }
    // Sets both limits because a peer can fail at either stage: by not accepting the connection,
    // or by accepting it and then sending nothing. The values stay on the shared client, so SetUp
    // puts the normal delay back after a test that shortened it.
    static void Delai(int ms)
    {
        SharedWebClient().ClientWeb().SetConnectionTimeout(ms);
        SharedWebClient().ClientWeb().SetResponseTimeout(ms);
    }
    void TearDown() override
    {
        // Forms are dropped while the data module still exists; the module goes next, and the
        // process-wide settings are restored last.
        ResetForms();
        module.reset();
        net::SetSystemProxySource(nullptr);
        ProxyProcessus(QString(), QString(), QString(), false);
        qunsetenv("ZEL_TEST_PROXY_URL1");
        qunsetenv("ZEL_TEST_PROXY_URL2");
        zeltest::Settle();
    }

    // In milliseconds. The short delay is run out in full by each row of the silent-proxy case, so
    // raising it lengthens that test twice over.
    static constexpr int kDelaiNormal = 15000, kDelaiMuet = 700;
    zeltest::LoopbackServer serveur;
    std::unique_ptr<TDataModuleParametrageInterfaceZEL> module;
    // Has to be declared before uiScope, which keeps a reference to it: members are built in this
    // order and destroyed in reverse, so the scope ends while the recorder is still alive.
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices uiScope{ui};
};

// ------------------------------------------------------------------ the dialog

TEST_F(ProxyTest, DialogReadsItsFormAsStored)
{
    // Constructed but not shown, so these values come from the stored form and the constructor,
    // before any modal loop runs.
    Dialogue f;
    EXPECT_EQ(f.Caption(), QStringLiteral("Options de mise à jour"));
    EXPECT_EQ(f.BorderStyle(), bsDialog);
    EXPECT_TRUE(f.KeyPreview());
    EXPECT_EQ(f.Position(), poScreenCenter);
    EXPECT_EQ(f.ParamProxy->Caption(), QStringLiteral("PARAMÈTRES PROXY"));
    // Each item of the list's text ends with CR LF, the last one included. The manual choice is
    // the third item, hence index 2 further down.
    EXPECT_EQ(f.ParamProxy->Items()->Text(),
              QStringLiteral("Aucun proxy\r\nDétecter automatiquement les réglages (recommandé)\r\n"
                             "Configurer manuellement :\r\n"));
    EXPECT_EQ(f.ParamProxy->Parent(), f.FondProxy);
    // The fields are children of the radio group itself and not of the panel behind it, so they
    // move with the group and their positions are relative to it.
    for (TControl *c :
         std::initializer_list<TControl *>{f.LabelServeur, f.Serveur, f.LabelPort, f.Port, f.LabelUtilisateur,
                                           f.Utilisateur, f.LabelMDP, f.MDP, f.TesterProxy})
        EXPECT_EQ(c->Parent(), f.ParamProxy) << c->Name().toStdString();
    EXPECT_EQ(f.LabelServeur->Caption(), QStringLiteral("Serveur"));
    EXPECT_EQ(f.LabelPort->Caption(), QStringLiteral("Port"));
    EXPECT_EQ(f.LabelUtilisateur->Caption(), QStringLiteral("Utilisateur"));
    EXPECT_EQ(f.LabelMDP->Caption(), QStringLiteral("Mot de passe"));
    EXPECT_EQ(f.MDP->PasswordChar(), QChar(u'#'));
    // A null character means the text is shown as typed; the password field just above masks it
    // with '#'.
    EXPECT_EQ(f.Serveur->PasswordChar(), QChar());
    EXPECT_EQ(f.TesterProxy->Caption(), QStringLiteral("Tester la connexion"));
    // The button is hidden, yet the test window can still be reached by keyboard, as the
    // Ctrl+Shift+T test shows.
    EXPECT_FALSE(f.TesterProxy->Visible());
    EXPECT_EQ(f.BoutonOK->Caption(), QStringLiteral("VALIDER"));
    EXPECT_EQ(f.BoutonAnnuler->Caption(), QStringLiteral("ANNULER"));
    EXPECT_TRUE(f.BoutonAnnuler->Cancel());
    EXPECT_EQ(f.BoutonAnnuler->ModalResult(), mrCancel);
    EXPECT_EQ(f.BoutonOK->ModalResult(), mrNone) << "the entry is checked before closing";
    // the item buttons stay above the fields they lead to
    const TAdvGraphicCheckLabel *manuel = f.ParamProxy->GetButtons(2);
    // Asserted rather than expected, since the pointer is dereferenced on the next line.
    ASSERT_NE(manuel, nullptr);
    EXPECT_LE(manuel->Top() + manuel->Height(), f.Serveur->Top());
}

TEST_F(ProxyTest, OpeningShowsTheProcessProxyAndTheFieldsFollowTheChoice)
{
    // An active proxy with a known server is shown as manual, even when the address was empty and
    // the system supplied it, as in "detected". An address without a colon yields no server, so
    // that row falls back to the detect choice with port 80. An inactive proxy shows an empty
    // server and port 80, although an address was passed in.
    struct Row {
        const char *name;
        const char *adresse, *utilisateur, *mdp;
        bool actif;
        int choix;
        const char *serveur, *port;
    } rows[] = {
        {"manual", "relais:3128", "jean", "s3cret", true, ChoixProxyManuel, "relais", "3128"},
        {"detected", "", "", "", true, ChoixProxyManuel, "proxy-systeme", "8888"},
        {"active without a server", "sans-deux-points", "", "", true, ChoixProxyDetecte, "", "80"},
        {"off", "relais:3128", "jean", "s3cret", false, ChoixAucunProxy, "", "80"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ProxyProcessus(QString::fromLatin1(r.adresse), QString::fromLatin1(r.utilisateur), QString::fromLatin1(r.mdp),
                       r.actif);
        // Taken before the dialog opens, so the comparison at the end catches a change made by
        // opening, by switching items or by cancelling.
        const Proxy avant = ProxyActuel();
        // AfficherParametresProxy() returns only when its modal loop ends, so the checks sit in a
        // callback that runs while the dialog is open. It must be in place before that call.
        PendantModale<Dialogue> pendant([&](Dialogue &f) {
            zeltest::Settle();
            EXPECT_EQ(f.ParamProxy->ItemIndex(), r.choix);
            EXPECT_EQ(LireTexteControle(f.Serveur), QString::fromLatin1(r.serveur));
            EXPECT_EQ(LireTexteControle(f.Port), QString::fromLatin1(r.port));
            // Compared with the process getters and not with the row, because the dialog has to
            // show what the process holds, which need not be what was handed to Init.
            EXPECT_EQ(LireTexteControle(f.Utilisateur), GetProxyUtilisateur());
            EXPECT_EQ(LireTexteControle(f.MDP), GetProxyMotDePasse());
            for (TControl *c : std::initializer_list<TControl *>{f.LabelServeur, f.Serveur, f.LabelPort, f.Port,
                                                                 f.LabelUtilisateur, f.Utilisateur, f.LabelMDP, f.MDP})
                EXPECT_EQ(c->Enabled(), r.choix == ChoixProxyManuel) << c->Name().toStdString();
            // a click on another item switches the fields
            const int autre = r.choix == ChoixProxyManuel ? ChoixAucunProxy : ChoixProxyManuel;
            // A row that opens on manual moves to no proxy and must disable the fields; the others
            // move to manual and must enable them. Both directions are therefore covered.
            f.ParamProxy->GetButtons(autre)->Click();
            EXPECT_EQ(f.ParamProxy->ItemIndex(), autre);
            EXPECT_EQ(f.Serveur->Enabled(), autre == ChoixProxyManuel);
            EXPECT_EQ(f.MDP->Enabled(), autre == ChoixProxyManuel);
            // The callback has to close the dialog itself, otherwise the modal loop would go on
            // and the call below would not return.
            f.BoutonAnnuler->Click();
        });
        EXPECT_FALSE(AfficherParametresProxy());
        // Without this count, a dialog that never opened would skip every check in the callback
        // and the row could still pass.
        EXPECT_EQ(pendant.Ouvertures(), 1);
        EXPECT_EQ(ProxyActuel(), avant) << "cancelling changes nothing";
    }
}

TEST_F(ProxyTest, ManualSettingsAreCheckedAndARefusalKeepsTheDialogOpen)
{
    // A field holding only blanks counts as missing and gets its own message, while a port that is
    // present but not a positive whole number gets the third one. "80a" is refused like "abc", so
    // a leading number is not enough. The champ index names the field expected to take the focus
    // after the refusal.
    struct Row {
        const char *name;
        const char *serveur, *port;
        const QString *avertissement; // null: accepted
        int champ;                    // 0 Serveur, 1 Port
    } rows[] = {
        {"no server", "  ", "3128", &kServeurManquant, 0},
        {"no port", "relais", " ", &kPortManquant, 1},
        {"port 0", "relais", "0", &kPortInvalide, 1},
        {"letters", "relais", "abc", &kPortInvalide, 1},
        {"negative", "relais", "-8", &kPortInvalide, 1},
        {"trailing letters", "relais", "80a", &kPortInvalide, 1},
        {"accepted, blanks cut", " relais ", " 3128 ", nullptr, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ui.Clear();
        // Filled in by the callback and read after the modal call has returned, when the dialog
        // can no longer be asked.
        bool resteOuvert = false;
        TWinControl *focus = nullptr;
        QString selection;
        PendantModale<Dialogue> pendant([&](Dialogue &f) {
            zeltest::Settle();
            // The dialog opens on "no proxy" for these rows; manual must be chosen for the server
            // and port to be checked at all.
            f.ParamProxy->GetButtons(ChoixProxyManuel)->Click();
            EcrireValeurControle(f.Serveur, QString::fromLatin1(r.serveur));
            EcrireValeurControle(f.Port, QString::fromLatin1(r.port));
            EcrireValeurControle(f.Utilisateur, QStringLiteral("jean"));
            EcrireValeurControle(f.MDP, QStringLiteral("s3cret"));
            // For the accepted row this click ends the dialog, so nothing more is done to it. A
            // refused row stays open and has to be cancelled explicitly.
            f.BoutonOK->Click();
            // twice: each refusal warns again
            if (r.avertissement) {
                f.BoutonOK->Click();
                // Both conditions matter: a result other than mrNone would end the modal loop, and
                // a hidden window would be of no use to the user.
                resteOuvert = f.ModalResult() == mrNone && f.Visible();
                focus = f.ActiveControl();
                TPersoEdit *champ = r.champ == 0 ? f.Serveur : f.Port;
                EXPECT_EQ(focus, champ);
                selection = champ->SelText();
                EXPECT_EQ(selection, champ->Text()) << "the text is selected";
                f.BoutonAnnuler->Click();
            }
        });
        const bool reponse = AfficherParametresProxy();
        if (r.avertissement) {
            EXPECT_FALSE(reponse);
            EXPECT_TRUE(resteOuvert);
            // Exactly two boxes for two clicks: a missing one means the second refusal was silent,
            // and an extra one means a single click reported several errors.
            EXPECT_EQ(ui.BoxTexts(), QStringList({*r.avertissement, *r.avertissement}));
            // Relies on the accepted row being last in the table. That row leaves the proxy
            // active, and a refused row placed after it would fail here.
            EXPECT_FALSE(GetProxyActif());
        } else {
            EXPECT_TRUE(reponse);
            EXPECT_EQ(ui.BoxTexts(), QStringList());
            // " relais " and " 3128 " come back as "relais" and "3128", so the blanks are removed
            // before the values are applied and not just for the check.
            EXPECT_EQ(ProxyActuel(), (Proxy{true, "relais", "3128", "jean", "s3cret"}));
        }
    }
}

TEST_F(ProxyTest, ConfirmingAppliesEachChoice)
{
    // The same values are typed for each row, so attendu shows which of them a choice keeps:
    // manual keeps all, detect keeps the user and password, and no proxy drops everything and
    // returns to port 80.
    struct Row {
        const char *name;
        int choix;
        Proxy attendu;
    } rows[] = {
        // the typed server is not kept, and no proxy is used
        {"none", ChoixAucunProxy, {false, "", "80", "", ""}},
        // the system's proxy, with the typed credentials
        {"detect", ChoixProxyDetecte, {true, "proxy-systeme", "8888", "jean", "s3cret"}},
        {"manual", ChoixProxyManuel, {true, "relais", "3128", "jean", "s3cret"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from an active proxy that no row expects. A dialog that closed with success but
        // applied nothing would leave "ancien" in place and fail, even for the "none" row.
        ProxyProcessus(QStringLiteral("ancien:1"), QString(), QString(), true);
        ui.Clear();
        PendantModale<Dialogue> pendant([&](Dialogue &f) {
            zeltest::Settle();
            // The fields are filled under the manual choice, then the row's own choice is clicked,
            // so that typed text is present when another choice is confirmed.
            f.ParamProxy->GetButtons(ChoixProxyManuel)->Click();
            EcrireValeurControle(f.Serveur, QStringLiteral("relais"));
            EcrireValeurControle(f.Port, QStringLiteral("3128"));
            EcrireValeurControle(f.Utilisateur, QStringLiteral("jean"));
            EcrireValeurControle(f.MDP, QStringLiteral("s3cret"));
            f.ParamProxy->GetButtons(r.choix)->Click();
            // the disabled fields are not checked: a bad port does not matter then
            if (r.choix != ChoixProxyManuel)
                EcrireValeurControle(f.Port, QStringLiteral("x"));
            f.BoutonOK->Click();
        });
        EXPECT_TRUE(AfficherParametresProxy());
        EXPECT_EQ(ProxyActuel(), r.attendu);
        EXPECT_EQ(ui.BoxTexts(), QStringList());
        // later clients take it
        TWebClient later;
        // Checked on a newly built client, because the shared one could be right while the
        // defaults for new clients were not. For "none" the expected host is the empty string.
        EXPECT_EQ(later.ClientWeb().Proxy().Host, r.attendu.serveur);
    }
}

TEST_F(ProxyTest, ABannerForAProfileGrowsTheDialog)
{
    int sans = 0, avec = 0;
    StructInfosConfiguration profil;
    profil.Titre = QStringLiteral("Cabinet");
    profil.AfficherBandeau = true;
    // The first pass opens the dialog without a profile and the second with one; the callback
    // stores the height in the variable matching the pass.
    for (const StructInfosConfiguration *p :
         std::initializer_list<const StructInfosConfiguration *>{nullptr, &profil}) {
        PendantModale<Dialogue> pendant([&](Dialogue &f) {
            (p ? avec : sans) = f.ClientHeight();
            // Looked up by name because the banner exists only when a profile is given. The cast
            // yields null when there is none, and the next line requires presence and profile to
            // agree in both directions.
            auto *barre = dynamic_cast<TFond *>(f.FindComponent(QStringLiteral("BarreProfil")));
            EXPECT_EQ(barre != nullptr, p != nullptr);
            const TMargins &m = f.ParamProxy->Margins();
            // The client height must be the exact sum of the stacked parts: banner if any, the
            // group with its top and bottom margins, then the button panel. A part that overlaps
            // or leaves a gap breaks the equality.
            EXPECT_EQ(f.ClientHeight(), (barre ? barre->Height() : 0) + m.Top() + f.ParamProxy->Height() + m.Bottom() +
                                            f.FondBouton->Height());
            f.BoutonAnnuler->Click();
        });
        AfficherParametresProxy(p);
    }
    // Only the banner differs between the two openings, so the growth is its height.
    EXPECT_EQ(avec - sans, 20);
}

TEST_F(ProxyTest, CtrlShiftTAndF5OpenTheTestWithTheFieldsAsTheyStand)
{
    // A copy of what the test window received, taken while it is open, since the window no longer
    // exists when the values are compared.
    struct Vu {
        QString serveur, port, utilisateur, mdp;
        bool avecProxy;
        int aide;
    };
    // The last three rows each miss part of the shortcut, a modifier or the right key, and must
    // open nothing. Their avecProxy value is never read.
    struct Row {
        const char *name;
        Qt::Key touche;
        Qt::KeyboardModifiers modifs;
        int choix;
        bool ouvre;
        bool avecProxy;
    } rows[] = {
        {"ctrl+shift+T, manual", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, ChoixProxyManuel, true, true},
        {"ctrl+shift+F5, detect", Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, ChoixProxyDetecte, true, true},
        {"ctrl+shift+T, none", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, ChoixAucunProxy, true, false},
        {"ctrl+T alone", Qt::Key_T, Qt::ControlModifier, ChoixProxyManuel, false, true},
        {"shift+F5 alone", Qt::Key_F5, Qt::ShiftModifier, ChoixProxyManuel, false, true},
        {"ctrl+shift+U", Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, ChoixProxyManuel, false, true},
    };
    // a refused port: the test ends at once
    const int ferme = zeltest::FreeLoopbackPort();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::optional<Vu> vu;
        // Registered before the dialog's own callback runs, because the test window opens from
        // inside it and starts a second modal loop within the first.
        PendantModale<TFicheTestProxy> test([&](TFicheTestProxy &t) {
            vu = Vu{t.Serveur, t.Port, t.Utilisateur, t.MDP, t.AvecProxy, t.HelpContext()};
            t.BoutonFermer->Click();
        });
        PendantModale<Dialogue> pendant([&](Dialogue &f) {
            zeltest::Settle();
            // An arbitrary number, set on the dialog so that finding it on the test window proves
            // the help context was handed over.
            f.SetHelpContext(77);
            f.ParamProxy->GetButtons(r.choix)->Click();
            // The blanks around the server and after the user name must be gone when the test
            // window gets them.
            f.Serveur->SetText(QStringLiteral(" 127.0.0.1 "));
            f.Port->SetText(QString::number(ferme));
            f.Utilisateur->SetText(QStringLiteral("jean "));
            f.MDP->SetText(QStringLiteral("s3cret"));
            // With the focus on a button instead of an edit field, the shortcut works only if the
            // form itself sees the key first, which is what KeyPreview provides.
            f.BoutonOK->SetFocus();
            QTest::keyClick(FenetreDe(f), r.touche, r.modifs);
            zeltest::Settle();
            EXPECT_EQ(f.ModalResult(), mrNone) << "the dialog stays open after the test";
            f.BoutonAnnuler->Click();
        });
        EXPECT_FALSE(AfficherParametresProxy());
        // Compared both ways, so a shortcut that wrongly opens the window fails as surely as one
        // that does not open it. The rows that open nothing stop after this, as there is nothing
        // to read from vu.
        ASSERT_EQ(vu.has_value(), r.ouvre);
        if (!vu)
            continue;
        EXPECT_EQ(vu->serveur, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(vu->port, QString::number(ferme));
        EXPECT_EQ(vu->utilisateur, QStringLiteral("jean"));
        EXPECT_EQ(vu->mdp, QStringLiteral("s3cret"));
        // The typed server, port and credentials are passed on for every choice; with "no proxy"
        // selected this flag alone tells the window to leave them unused.
        EXPECT_EQ(vu->avecProxy, r.avecProxy);
        EXPECT_EQ(vu->aide, 77);
    }
}

// ------------------------------------------------------------------ the test window

struct Resultat {
    // Parallel lists: entry i of both comes from the same grid row, without the header.
    QStringList urls, etats;
    bool fini = false;
};

// Opens the test window on these values, waits for the rows to end, and closes it with
// its button.
Resultat Tester(const QString &serveur, const QString &port, const QString &utilisateur, const QString &mdp,
                bool avecProxy)
{
    Resultat res;
    PendantModale<TFicheTestProxy> pendant([&](TFicheTestProxy &t) {
        // Reads the whole grid again at each poll, so after a timeout the lists still hold the
        // last state seen. A run is over when there are exactly two rows and neither is blank or
        // still marked as running; a third address would never satisfy this.
        const auto lire = [&] {
            res.urls.clear();
            res.etats.clear();
            for (int l = t.Tableau->FixedRows(); l < t.Tableau->RowCount(); ++l) {
                res.urls << LireCellule(t.Tableau, ColTestURL, l);
                res.etats << LireCellule(t.Tableau, ColTestEtat, l);
            }
            return res.etats.size() == 2 && !res.etats.contains(QString()) &&
                   !res.etats.contains(QStringLiteral("En cours ..."));
        };
        // Bounds the wait, so a row that never ends is reported as a failure through fini instead
        // of blocking the run.
        QDeadlineTimer limite(30000);
        // Stores the answer and tests it in one go. The wait between polls runs the event loop,
        // which lets the window go on working.
        while (!(res.fini = lire()) && !limite.hasExpired())
            QTest::qWait(10);
        EXPECT_EQ(t.Tableau->Row(), t.Tableau->RowCount() - 1) << "the last row tested is selected";
        t.BoutonFermer->Click();
    });
    AfficherTestProxy(serveur, port, utilisateur, mdp, avecProxy, 0);
    // An EXPECT, as GoogleTest's ASSERT macros return without a value and so cannot be used in a
    // function that returns a result.
    EXPECT_EQ(pendant.Ouvertures(), 1);
    EXPECT_TRUE(res.fini) << "the test never ended";
    return res;
}

TEST_F(ProxyTest, TestWindowReadsItsFormAndFillsItsTwoAddresses)
{
    // Never shown, so no request is sent: the test fills the grid by calling the methods directly.
    TFicheTestProxy t;
    EXPECT_EQ(t.Caption(), QStringLiteral("Test du proxy"));
    EXPECT_EQ(t.Position(), poOwnerFormCenter);
    EXPECT_EQ(t.Tableau->ColCount(), 2);
    EXPECT_EQ(LireCellule(t.Tableau, ColTestURL, 0), QStringLiteral("URL"));
    EXPECT_EQ(LireCellule(t.Tableau, ColTestEtat, 0), QStringLiteral("Etat"));
    EXPECT_TRUE(t.Tableau->Columns(ColTestURL).ReadOnly);
    EXPECT_TRUE(t.Tableau->Columns(ColTestEtat).ReadOnly);
    EXPECT_EQ(t.BoutonFermer->Caption(), QStringLiteral("Fermer"));
    EXPECT_TRUE(t.BoutonFermer->Cancel());

    // a blank address is ignored; the empty row is used first, then rows are added
    t.RemplirURLs();
    EXPECT_EQ(NombreLignesSaisie(t.Tableau), 2);
    t.AjouterURL(QStringLiteral("  "));
    t.AjouterURL(QStringLiteral("http://trois.example/"));
    // The blank address added nothing, so the third address makes three rows and not four.
    EXPECT_EQ(NombreLignesSaisie(t.Tableau), 3);
    t.RemplirURLs();
    // Filling again starts from a clean grid: the count goes from three back to two, and the extra
    // address is gone.
    ASSERT_EQ(NombreLignesSaisie(t.Tableau), 2);
    EXPECT_EQ(LireCellule(t.Tableau, ColTestURL, 1), serveur.Url("/un"));
    EXPECT_EQ(LireCellule(t.Tableau, ColTestURL, 2), serveur.Url("/deux"));
    // After the reset, a blank address must not use up the empty row; the next real one then lands
    // in row 1.
    ReinitialiserGrille(t.Tableau, false);
    t.AjouterURL(QString());
    t.AjouterURL(QStringLiteral("http://seul.example/"));
    EXPECT_EQ(NombreLignesSaisie(t.Tableau), 1);
    EXPECT_EQ(LireCellule(t.Tableau, ColTestURL, 1), QStringLiteral("http://seul.example/"));

    // without settings, two web sites of the maker
    qunsetenv("ZEL_TEST_PROXY_URL1");
    // Done at the end, since the earlier checks need both variables; SetUp defines them again for
    // the next test.
    qunsetenv("ZEL_TEST_PROXY_URL2");
    // Only the scheme and the difference between the two are checked, so nothing is sent over the
    // network and the addresses may change freely.
    EXPECT_TRUE(URLTestProxy1().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(URLTestProxy2().startsWith(QStringLiteral("https://")));
    EXPECT_NE(URLTestProxy1(), URLTestProxy2());
}

TEST_F(ProxyTest, ThroughTinyproxyWithBasicAuthentication)
{
    // Accepts this one user and password, and listens for the whole test, as the rows share it.
    zeltest::TinyProxy proxy(QStringLiteral("jean"), QStringLiteral("s3cret"));
    const QString port = QString::number(proxy.Port());
    // etats has one text per address and boites one entry per message box. Missing credentials
    // give a 407 and a box for each address; a wrong password gives a 401 and no box. The 404
    // still counts as a request, because it comes from the server behind the proxy.
    struct Row {
        const char *name;
        const char *utilisateur, *mdp;
        QStringList etats;
        QStringList boites;
        size_t requetes; // reaching the server
    } rows[] = {
        {"right credentials", "jean", "s3cret", {"OK", "Erreur : 404 : Not Found"}, {}, 2},
        {"no credentials",
         "",
         "",
         {"Erreur : 407 : Proxy Authentication Required", "Erreur : 407 : Proxy Authentication Required"},
         {kProxy407, kProxy407},
         0},
        {"wrong password", "jean", "faux", {"Erreur : 401 : Unauthorized", "Erreur : 401 : Unauthorized"}, {}, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ui.Clear();
        // Without this, the two requests of the first row would still be counted in the rows that
        // expect none.
        serveur.ClearRequests();
        const Resultat res = Tester(QStringLiteral("127.0.0.1"), port, QString::fromLatin1(r.utilisateur),
                                    QString::fromLatin1(r.mdp), true);
        EXPECT_EQ(res.urls, QStringList({serveur.Url("/un"), serveur.Url("/deux")}));
        EXPECT_EQ(res.etats, r.etats);
        EXPECT_EQ(ui.BoxTexts(), r.boites);
        EXPECT_EQ(serveur.Requests().size(), r.requetes);
        // the tested proxy stays in force for the process
        EXPECT_EQ(ProxyActuel(),
                  (Proxy{true, "127.0.0.1", port, QString::fromLatin1(r.utilisateur), QString::fromLatin1(r.mdp)}));
    }
    // "OK" alone could also come from a direct connection; the proxy's own log proves that the
    // request went through it.
    EXPECT_TRUE(proxy.Log().contains(QStringLiteral("/un")));

    // without a proxy the same window goes straight to the sites
    serveur.ClearRequests();
    // Passes the same server and port as before, so only the last argument can account for the
    // direct route.
    const Resultat direct = Tester(QStringLiteral("127.0.0.1"), port, QString(), QString(), false);
    EXPECT_EQ(direct.etats, QStringList({"OK", "Erreur : 404 : Not Found"}));
    EXPECT_EQ(serveur.Requests().size(), 2u);
    // The window applies its setting in this case too: testing without a proxy switches off the
    // one left by the last row.
    EXPECT_FALSE(GetProxyActif());
}

TEST_F(ProxyTest, AProxyThatRefusesOrNeverAnswersEndsEachRowWithItsText)
{
    const int ferme = zeltest::FreeLoopbackPort();
    // Accepts connections but writes nothing and keeps them open until stopped, so the client can
    // end only by its own time limit.
    zeltest::RawTcpServer muet([](int, zeltest::RawTcpServer &s) { s.WaitForStop(); });
    // Must come before the windows open, or each silent row would last the normal 15 seconds.
    Delai(kDelaiMuet);
    // Both failures carry the code -1, so only the text distinguishes a refused connection from
    // one that timed out.
    struct Row {
        const char *name;
        int port;
        QString etat;
    } rows[] = {
        {"refused", ferme, QStringLiteral("Erreur : -1 : Le serveur d'identification ne répond pas !")},
        {"silent", muet.Port(), QStringLiteral("Erreur : -1 : Délai de connexion dépassé !")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const Resultat res = Tester(QStringLiteral("127.0.0.1"), QString::number(r.port), QString(), QString(), true);
        // The same text twice shows that a failure on the first address does not stop the second
        // from being tried.
        EXPECT_EQ(res.etats, QStringList({r.etat, r.etat}));
    }
    // No request reached the sites, so a failing proxy is not bypassed by a direct connection.
    EXPECT_EQ(serveur.Requests().size(), 0u);
    // A lower bound, since a client may open more than one connection for a request.
    EXPECT_GE(muet.Connections(), 2) << "each row asked the silent proxy";
}

TEST_F(ProxyTest, AfterAFailedTestTheDialogIsStillUsableAndTheTestedProxyStays)
{
    const int ferme = zeltest::FreeLoopbackPort();
    QStringList etats;
    PendantModale<TFicheTestProxy> test([&](TFicheTestProxy &t) {
        QDeadlineTimer limite(30000);
        // Only the second address is polled, which relies on the rows being tested from top to
        // bottom: once it has a final text, both can be read.
        while (LireCellule(t.Tableau, ColTestEtat, 2).isEmpty() ||
               LireCellule(t.Tableau, ColTestEtat, 2) == QStringLiteral("En cours ...")) {
            if (limite.hasExpired())
                break;
            QTest::qWait(10);
        }
        etats << LireCellule(t.Tableau, ColTestEtat, 1) << LireCellule(t.Tableau, ColTestEtat, 2);
        QTest::keyClick(FenetreDe(t), Qt::Key_Escape); // the close button is the cancel one
        zeltest::Settle();
    });
    bool resteOuvert = false;
    PendantModale<Dialogue> pendant([&](Dialogue &f) {
        zeltest::Settle();
        f.ParamProxy->GetButtons(ChoixProxyManuel)->Click();
        EcrireValeurControle(f.Serveur, QStringLiteral("127.0.0.1"));
        EcrireValeurControle(f.Port, QString::number(ferme));
        // The test window opens, fails and is closed by its own callback while this dialog's
        // callback is still running.
        QTest::keyClick(FenetreDe(f), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        zeltest::Settle();
        resteOuvert = f.Visible() && f.ModalResult() == mrNone;
        // still answering: a check, then the choice confirmed
        EcrireValeurControle(f.Port, QStringLiteral("0"));
        // Port 0 has to be refused as usual, which shows that the dialog's check still works after
        // the nested window has gone.
        f.BoutonOK->Click();
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.BoutonAnnuler->Click();
    });
    EXPECT_FALSE(AfficherParametresProxy());
    EXPECT_EQ(test.Ouvertures(), 1);
    EXPECT_TRUE(resteOuvert);
    // Asserted because the list is indexed next; it stays empty if the test window never opened.
    ASSERT_EQ(etats.size(), 2);
    EXPECT_TRUE(etats[0].startsWith(QStringLiteral("Erreur : -1 : "))) << etats[0].toStdString();
    EXPECT_EQ(etats[1], etats[0]);
    // The single box comes from port 0. A refused connection is reported in the grid alone, unlike
    // a 407.
    EXPECT_EQ(ui.BoxTexts(), QStringList({kPortInvalide}));
    // the dialog was cancelled, but the test applied its proxy
    EXPECT_EQ(GetProxyAdresse(), QStringLiteral("127.0.0.1:%1").arg(ferme));
}

} // namespace
