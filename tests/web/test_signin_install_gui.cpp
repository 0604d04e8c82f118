// The window asking for the embedded browser's installation: its texts and links, the
// button that retries, closing it, and the sign-in that starts over once the browser is
// found again.
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.CheckBox.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/FixedDpi.h"
#include "tests/web/oauth_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vcl;

namespace {

// The label's caption is compared whole, so the CR LF pairs and accents here count as much as the
// words.
const QString kIntro = QStringLiteral("Pour l'authentification, il est nécessaire d'installer : \r\n\r\n");
// The two package links the window offers when no environment variable replaces them; tests also
// use them to find a link to click.
const QString kLienNavigateur = QStringLiteral("https://packages.debian.org/bookworm/libqt6webenginecore6");
const QString kLienProcessus = QStringLiteral("https://packages.debian.org/bookworm/libqt6webenginecore6-bin");

// Runs the window while `act` looks at it from inside its modal loop; `act` ends it.
class InstallWindow : public OAuthFixture {
protected:
    // One test installs an opener that writes to its own local list, so it is taken away here
    // before another test can click a link. The events still queued are then run while the fixture
    // exists.
    void TearDown() override
    {
        SetUrlOpener({});
        QApplication::processEvents();
    }

    // The window is recognised by its link label, not by its caption, which varies with
    // TitreFenetre. nullptr means that no such form is on the screen: Arm reads it as "not up
    // yet", and a test reads it as "freed".
    TCustomForm *ShownWindow() const
    {
        for (int i = 0; i < Screen().FormCount(); ++i)
            if (Screen().Forms(i)->FindComponent(QStringLiteral("LabelLiens")))
                return Screen().Forms(i);
        return nullptr;
    }

    // Each time the window shows, the next action of `acts` runs on it (one per showing).
    void OnEachWindow(std::vector<std::function<void(TCustomForm &)>> acts)
    {
        // Call this before the code that shows the window, because that call blocks in its modal
        // loop until an action ends it. The count restarts at 0, so one test can run several
        // series.
        fActs = std::move(acts);
        fShown = 0;
        Arm();
    }

    int Shown() const { return fShown; }

    static TLinkLabel &Label(TCustomForm &form)
    {
        // The result is dereferenced unchecked, so the form must be one that ShownWindow returned,
        // which is known to hold this component.
        return *dynamic_cast<TLinkLabel *>(form.FindComponent(QStringLiteral("LabelLiens")));
    }
    static TPersoButton &Button(TCustomForm &form)
    {
        return *dynamic_cast<TPersoButton *>(form.FindComponent(QStringLiteral("BoutonInstalle")));
    }
    static void Click(TWinControl &control, TPoint p)
    {
        // The point is in the control's own client coordinates. Running the events afterwards lets
        // the click take effect before the caller checks anything.
        QTest::mouseClick(ClientWidgetOf(&control), Qt::LeftButton, {}, QPoint(p.X, p.Y));
        QApplication::processEvents();
    }
    // A real click on the link run whose target is `link`.
    static void ClickLink(TCustomForm &form, const QString &link)
    {
        // The target is compared unescaped: a link written with &amp; in the caption is found here
        // with a plain &.
        for (const TLinkLabel::TRun &run : Label(form).Runs())
            if (run.IsLink && run.Link == link) {
                // Two pixels in from the corner, so the click falls inside the run and not on its
                // edge.
                Click(Label(form), {run.Bounds.Left + 2, run.Bounds.Top + 2});
                return;
            }
        ADD_FAILURE() << "no link " << link.toStdString();
    }
    static void PressButton(TCustomForm &form)
    {
        TPersoButton &b = Button(form);
        Click(b, {b.Width() / 2, b.Height() / 2});
    }

private:
    void Arm()
    {
        // The zero delay timer fires from whichever event loop runs next, normally the window's
        // modal one. Until a window is ready it rearms itself, which also covers the time between
        // two showings.
        QTimer::singleShot(0, [this] {
            TCustomForm *form = ShownWindow();
            // a window closed by the previous action may still be in its loop
            if (!form || !(form->FormState() & fsModal) || form->ModalResult() != mrNone) {
                Arm(); // not up yet
                return;
            }
            // The showing is counted before its action runs, so an action that ends the window is
            // already included in Shown().
            const size_t index = size_t(fShown++);
            if (index < fActs.size()) {
                fActs[index](*form);
            } else {
                ADD_FAILURE() << "the window showed once more";
                form->Close();
            }
            // An action that only looks leaves the result at mrNone. Closing here lets the modal
            // call return, with mrCancel; this also covers an ASSERT that left the action early.
            if (form->ModalResult() == mrNone)
                form->Close();
            // With two actions, index 0 arms the timer again and index 1 does not, so no timer is
            // left polling after the last one.
            if (index + 1 < fActs.size())
                Arm();
        });
    }

    std::vector<std::function<void(TCustomForm &)>> fActs;
    int fShown = 0;
};

TEST_F(InstallWindow, ShowsTheRuntimeLinksAndEndsWithRetryOrClose)
{
    // The first row leaves both settings empty and gets the default caption and no ending. The
    // second has a link with & and quotes, which must appear escaped as &amp; and &quot; in both
    // the href and the visible text.
    struct Row {
        const char *fiche;        // LienFichePratique
        const char *titre;        // TitreFenetre
        bool press;               // press the button, else close the window
        const char *caption;
        const char *ending;       // the label's text after the fixed part
    } rows[] = {
        {"", "", true, "Authentification ...", ""},
        {"https://aide.exemple.fr/fiche?id=3&v=\"2\"", "Connexion", false, "Connexion",
         "Pour plus d'informations : <a href=\"https://aide.exemple.fr/fiche?id=3&amp;v=&quot;2&quot;\">"
         "https://aide.exemple.fr/fiche?id=3&amp;v=&quot;2&quot;</a>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        TWebAuthent auth;
        auth.LienFichePratique = QString::fromUtf8(row.fiche);
        auth.TitreFenetre = QString::fromUtf8(row.titre);
        // The checks run inside AfficherInstallationEdge, which blocks below, so what the lambda
        // captures by reference is still alive.
        OnEachWindow({[&](TCustomForm &form) {
            EXPECT_EQ(form.Caption(), QString::fromUtf8(row.caption));
            EXPECT_EQ(form.BorderStyle(), bsDialog);
            EXPECT_EQ(form.Width(), 800);
            EXPECT_EQ(form.Height(), 350);
            EXPECT_EQ(form.Font().Name(), "Calibri");
            EXPECT_EQ(form.Font().Size(), 10);
            EXPECT_EQ(Label(form).Caption(),
                      kIntro + QStringLiteral("•  Qt WebEngine : <a href=\"") + kLienNavigateur + "\">" + kLienNavigateur
                          + QStringLiteral("</a>\r\n\r\n•  Processus QtWebEngineProcess : <a href=\"") + kLienProcessus
                          + "\">" + kLienProcessus
                          + QStringLiteral("</a>\r\n(droits administrateurs nécessaires)\r\n\r\n\r\n")
                          + QString::fromUtf8(row.ending));
            EXPECT_EQ(Label(form).Font().Size(), 13);
            // the text stands inside the window, centred on its height
            auto *fond = dynamic_cast<TFond *>(Label(form).Parent());
            // A failed ASSERT only leaves this lambda; the timer's code then closes the window and
            // the test goes on.
            ASSERT_NE(fond, nullptr);
            EXPECT_EQ(fond->Align(), alClient);
            EXPECT_LE(Label(form).Top() + Label(form).Height(), fond->ClientHeight());
            // One pixel of tolerance, since halving an odd difference rounds.
            EXPECT_NEAR(Label(form).Top(), (fond->ClientHeight() - Label(form).Height()) / 2, 1);
            TPersoButton &b = Button(form);
            EXPECT_EQ(b.Caption(), "   Je l'ai installé   ");
            EXPECT_TRUE(b.Appearance().CaptionUpperCase());
            EXPECT_EQ(b.Height(), 29);
            // The button holds the result itself: pressing it ends the modal loop with mrRetry,
            // the value the call returns below.
            EXPECT_EQ(b.ModalResult(), mrRetry);
            EXPECT_EQ(b.Parent()->Align(), alBottom);
            EXPECT_EQ(b.Parent()->Top() + b.Parent()->Height(), form.ClientHeight() - 12);
            if (row.press)
                PressButton(form);
            else
                form.Close();
        }});
        EXPECT_EQ(auth.AfficherInstallationEdge(), row.press ? mrRetry : mrCancel);
        EXPECT_EQ(Shown(), 1);
        EXPECT_EQ(ShownWindow(), nullptr); // freed
    }
}

TEST_F(InstallWindow, ScalesWithTheMonitorAndTakesTheDataModulesLook)
{
    RegisterControlsClasses(); // the module's form file names them
    // 144 against 96 DPI is a factor of 1.5: 800 x 350 becomes 1200 x 525, and the 12 pixel margin
    // under the button becomes 18.
    zeltest::FixedDpi dpi(144);
    // Declared after dpi, so it is destroyed first and the screen never keeps a pointer to a dead
    // provider.
    struct Restore {
        IDpiProvider *former;
        ~Restore() { Screen().SetDpiProvider(former); }
    } restore{Screen().SetDpiProvider(&dpi)};
    auto module = std::make_unique<TDataModuleParametrageInterfaceZEL>();
    TWebAuthent auth;
    OnEachWindow({[&](TCustomForm &form) {
        // once (a form scales its client area and takes the frame of the new DPI: a pixel
        // of rounding)
        EXPECT_NEAR(form.Width(), 1200, 2);
        EXPECT_NEAR(form.Height(), 525, 2);
        // The text half as tall again as at 96 DPI (10 points: 13 px there, 20 here; the
        // label's 13 points: 17 and 26), not scaled a second time.
        EXPECT_EQ(form.Font().Height(), -20);
        EXPECT_EQ(Label(form).Font().Height(), -26);
        TPersoButton &b = Button(form);
        // 29 x 1.5 = 43.5, rounded up.
        EXPECT_EQ(b.Height(), 44);
        EXPECT_EQ(b.Parent()->Top() + b.Parent()->Height(), form.ClientHeight() - 18);
        // The button takes its styler and images from the data module that exists while the window
        // is built.
        EXPECT_EQ(b.Styler(), module->FindComponent(QStringLiteral("StylerBouton")));
        EXPECT_NE(b.Styler(), nullptr);
        EXPECT_EQ(b.Images(), module->PngImageListBoutonDeBase);
        EXPECT_NE(b.Images(), nullptr);
        EXPECT_EQ(b.Appearance().ImageIndexLeft(), 0);
    }});
    EXPECT_EQ(auth.AfficherInstallationEdge(), mrCancel);
    // The module goes before the second showing, and the usual DPI returns with it. The guard sets
    // the same provider again at the end of the test.
    module.reset();
    Screen().SetDpiProvider(restore.former);
    // without the module the button keeps its own look
    OnEachWindow({[&](TCustomForm &form) {
        EXPECT_EQ(Button(form).Styler(), nullptr);
        EXPECT_EQ(Button(form).Images(), nullptr);
    }});
    EXPECT_EQ(auth.AfficherInstallationEdge(), mrCancel);
}

TEST_F(InstallWindow, ALinkOpensInTheBrowserUnlessTheCallerTakesTheClick)
{
    QStringList opened;
    SetUrlOpener([&](const QString &url) {
        opened << url;
        return true;
    });
    // This variable replaces the default link of the second package, and must be set before the
    // window builds its text.
    qputenv("ZEL_LIEN_WEBENGINE_PROCESSUS", "https://exemple.fr/paquets/processus");
    TWebAuthent auth;
    auth.LienFichePratique = QStringLiteral("https://aide.exemple.fr/fiche?id=3&v=2");
    OnEachWindow({[&](TCustomForm &form) {
        ClickLink(form, kLienNavigateur);
        ClickLink(form, QStringLiteral("https://exemple.fr/paquets/processus"));
        ClickLink(form, auth.LienFichePratique);
        // The corner of the label lies on the introduction, which has no link; the list of exactly
        // three opened addresses shows that this click added none.
        Click(Label(form), {2, 2}); // plain text
        EXPECT_EQ(form.ModalResult(), mrNone); // a link leaves the window open
    }});
    EXPECT_EQ(auth.AfficherInstallationEdge(), mrCancel);
    // Removed before the second half, which looks for the default link and would not find it
    // otherwise.
    qunsetenv("ZEL_LIEN_WEBENGINE_PROCESSUS");
    EXPECT_EQ(opened, QStringList({kLienNavigateur, "https://exemple.fr/paquets/processus",
                                   "https://aide.exemple.fr/fiche?id=3&v=2"}));

    opened.clear();
    QStringList taken;
    // Once the caller sets this callback it receives the click, and the opener must stay unused.
    auth.OnClickCallBackClickLien = [&](TLinkLabel *sender, const QString &link, TSysLinkType type) {
        EXPECT_NE(sender, nullptr);
        taken << link + (type == sltURL ? QStringLiteral(" url") : QStringLiteral(" id"));
    };
    OnEachWindow({[&](TCustomForm &form) { ClickLink(form, kLienProcessus); }});
    EXPECT_EQ(auth.AfficherInstallationEdge(), mrCancel);
    EXPECT_EQ(taken, QStringList({kLienProcessus + " url"}));
    EXPECT_TRUE(opened.isEmpty());
}

// A sign-in that needs the browser while it cannot start: the window, then the sign-in
// again once the user retries.
class InstallThenSignIn : public InstallWindow {
protected:
    void SetUp() override
    {
        // Kept whole, with its Create, so that the probe can put it back as the "installed"
        // browser.
        fReady = net::EmbeddedBrowserEngine(); // the scripted browser on the fake provider
        // Same library and version but an empty Create: an engine that is known yet cannot start.
        fFormer = net::SetEmbeddedBrowserEngine({fReady.Library, fReady.Version, {}});
        // Stands for the search made after a retry. It counts its calls and brings the working
        // engine back only when the test has set fInstalled.
        fFormerProbe = net::SetEmbeddedBrowserProbe([this] {
            ++fProbes;
            if (fInstalled)
                net::SetEmbeddedBrowserEngine(fReady);
        });
        PrepareSignIn(fAuth, QStringLiteral("installation"));
        // With the browser required, the sign-in shows the installation window rather than going
        // on without it.
        fAuth.AuthentAvecEdgeObligatoire = true;
    }
    void TearDown() override
    {
        // The probe captures this fixture, so it is removed before the fixture goes.
        net::SetEmbeddedBrowserProbe(fFormerProbe);
        net::SetEmbeddedBrowserEngine(fFormer);
        InstallWindow::TearDown();
    }

    TWebAuthent fAuth;
    net::TEmbeddedBrowserEngine fReady, fFormer;
    net::TEmbeddedBrowserProbe fFormerProbe;
    int fProbes = 0;
    bool fInstalled = false;
};

TEST_F(InstallThenSignIn, RetryFindsTheInstalledBrowserAndSignsIn)
{
    OnEachWindow({[&](TCustomForm &form) {
        // Set before the press, because the retry it triggers runs the probe.
        fInstalled = true;
        PressButton(form);
    }});
    const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(fProbes, 1);
    ExpectSignedIn(reply);
    // The caption logged by the scripted browser shows that the sign-in window did open after the
    // retry.
    EXPECT_EQ(fEngine.Log().Caption, "Authentification ...");
}

TEST_F(InstallThenSignIn, RetryWithoutTheBrowserAsksAgainAndClosingGivesNothing)
{
    OnEachWindow({[&](TCustomForm &form) { PressButton(form); }, [&](TCustomForm &form) { form.Close(); }});
    const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
    EXPECT_EQ(Shown(), 2);
    // Only the retry searches for the browser; closing the second window does not, so the count
    // stays at 1.
    EXPECT_EQ(fProbes, 1);
    EXPECT_FALSE(reply.AuthentificationReussie);
    EXPECT_TRUE(reply.AccessToken.isEmpty());
    EXPECT_TRUE(reply.ReponseComplete.isEmpty());
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
    // The abandoned sign-in must not have reached the token exchange either.
    EXPECT_EQ(fProvider.Server().RequestCount("/token"), 0u);
}

TEST_F(InstallThenSignIn, AnEngineTooOldAsksForTheInstallationToo)
{
    // This engine can start, since Create is present; its version alone makes the sign-in ask for
    // an installation.
    net::SetEmbeddedBrowserEngine({fReady.Library, QStringLiteral("86.0.615.99"), fReady.Create});
    OnEachWindow({[&](TCustomForm &form) { form.Close(); }});
    const TWebReponseAuthent reply = fAuth.AfficherAuthentification();
    EXPECT_EQ(Shown(), 1);
    EXPECT_FALSE(reply.AuthentificationReussie);
    EXPECT_TRUE(reply.ReponseComplete.isEmpty());
    EXPECT_TRUE(fEngine.Log().Caption.isEmpty()); // no sign-in window
    // not required: the old engine signs in without asking
    fAuth.AuthentAvecEdgeObligatoire = false;
    ExpectSignedIn(fAuth.AfficherAuthentification());
    // Still 1 from the first half: the second sign-in showed no installation window.
    EXPECT_EQ(Shown(), 1);
}

} // namespace
