// Opens the installer's proxy settings dialog (a manual proxy in force), the proxy test
// window (two loopback sites, one answering 404) and the password dialog, as their callers
// do, saves what the screen shows of each to PREFIX-proxy.png, PREFIX-testproxy.png and
// PREFIX-motdepasse.png, then closes it. A demo to look at: it checks nothing.
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/MotDePasse.h"
#include "controls/Outils.h"
#include "controls/OutilsTableau.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFichierZEL.h"
#include "installer/ParamsProxy.h"
#include "installer/TestProxy.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"
#include "tests/support/window_system.h"
#include "web/GlobalWeb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

using namespace vcl;

namespace {

// Passed by reference to each of the three captures, and turned into the exit code by main.
bool gSaved = true;

// Call it before the function that opens the dialog, so that both steps are in place when a form
// of type T appears: fill prepares the form for the picture, close then dismisses it.
template <class T> void WhenShown(const QString &out, std::function<void(T &)> fill, std::function<void(T &)> close)
{
    zeltest::WhenShown<T>("proxy_demo", out, gSaved, std::move(fill), std::move(close));
}

} // namespace

int main(int argc, char **argv)
{
    // Both calls set environment variables, and Qt reads its platform from them when the
    // QApplication is built, so they must come first.
    zeltest::SetUpQtEnvironment();
    zeltest::SetUpSandbox();
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("proxy_demo");
    RegisterControlsClasses();
    // Declared after the application, so it is destroyed before it.
    TDataModuleParametrageInterfaceZEL module;
    {
        // The block keeps the two sites alive until both proxy dialogs have closed; the password
        // dialog needs neither.
        zeltest::LoopbackServer sites;
        sites.On("GET", "/",
                 [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
        sites.On("GET", "/ancien", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
        // The addresses come from the running server, so they are published once it exists and
        // before the test window opens.
        qputenv("ZEL_TEST_PROXY_URL1", sites.Url("/").toUtf8());
        qputenv("ZEL_TEST_PROXY_URL2", sites.Url("/ancien").toUtf8());

        // Must precede the settings dialog, which would otherwise have no manual proxy to show.
        SharedWebClient().Init(QStringLiteral("ZELSInstall"), QStringLiteral("1.0"),
                               QStringLiteral("relais.cabinet:3128"), QStringLiteral("jean.durand"),
                               QStringLiteral("s3cret"), true, true);
        WhenShown<TFicheOptionMiseAJourAutomatique>(
            prefix + QStringLiteral("-proxy.png"), [](TFicheOptionMiseAJourAutomatique &) {},
            [](TFicheOptionMiseAJourAutomatique &f) { f.BoutonAnnuler->Click(); });
        AfficherParametresProxy();

        WhenShown<TFicheTestProxy>(
            prefix + QStringLiteral("-testproxy.png"),
            [](TFicheTestProxy &t) {
                // Waits for the state cell of row 2 to hold a result: empty and "En cours ..."
                // keep the loop going, other text ends it. Events must be handled here, or the
                // window could not update. After 20 seconds the picture is taken with whatever the
                // table then holds.
                QDeadlineTimer limit(20000);
                while (!limit.hasExpired() &&
                       (LireCellule(t.Tableau, ColTestEtat, 2).isEmpty() ||
                        LireCellule(t.Tableau, ColTestEtat, 2) == QStringLiteral("En cours ...")))
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
            },
            [](TFicheTestProxy &t) { t.BoutonFermer->Click(); });
        AfficherTestProxy(QString(), QString(), QString(), QString(), false, 0);
    }

    WhenShown<TFicheMotDePasse>(
        prefix + QStringLiteral("-motdepasse.png"),
        [](TFicheMotDePasse &f) {
            // The keys are sent to the native window, not to the edit, so the focus decides where
            // they land. It must be set before typing, once the window has settled.
            zeltest::Settle();
            f.ZoneMotDePasse->SetFocus();
            zeltest::TypeText(vcl::FrameWidgetOf(&f)->windowHandle(), QStringLiteral("secret"));
        },
        [](TFicheMotDePasse &f) { f.BoutonAnnuler->Click(); });
    QString motDePasse = QStringLiteral("secret");
    SaisirMotDePasse(1, motDePasse, 0, true, QStringLiteral("Mot de passe du dossier"), {});
    ResetCaret(); // the blink timer's window
    return gSaved ? 0 : 1;
}
