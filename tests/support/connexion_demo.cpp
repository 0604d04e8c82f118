// Opens the connectors' two login boxes as their callers do (the generic one with and
// without its "remember me" box, the dOdede one with a known login), saves what the screen
// shows of each to PREFIX-generique.png, PREFIX-generique-court.png and PREFIX-dodede.png,
// then cancels it. A demo to look at: it checks nothing.
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/ParamsConnexionDOdede.h"
#include "connectors/ParamsConnexionGenerique.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QTimer>
#include <functional>

using namespace vcl;

namespace {

bool gSaved = true;

// Once a visible form of class T shows, `fill` runs, the screen is saved, then the box
// is cancelled.
template <class T>
void WhenShown(const QString &out, std::function<void(T &)> fill)
{
    zeltest::WhenShown<T>("connexion_demo", out, gSaved, std::move(fill), [](T &form) { form.BoutonAnnuler->Click(); });
}

} // namespace

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("connexion_demo");

    QString login = QStringLiteral("cabinet.durand"), password = QStringLiteral("secret");
    bool remember = true;
    int modal = 0;
    WhenShown<TFicheParamsConnexionGenerique>(prefix + QStringLiteral("-generique.png"),
                                              [](TFicheParamsConnexionGenerique &) {});
    AfficherParamsConnexionGenerique(QStringLiteral("Identifiant My Unisoft cabinet"), login, password, true, remember,
                                     modal);
    WhenShown<TFicheParamsConnexionGenerique>(prefix + QStringLiteral("-generique-court.png"),
                                              [](TFicheParamsConnexionGenerique &) {});
    AfficherParamsConnexionGenerique(QStringLiteral("Identifiant My Unisoft cabinet"), login, password, false, remember,
                                     modal);

    ParamsPlug.ModedOdede = true;
    ParamsPlug.LoginDOdede = QStringLiteral("expert.comptable");
    WhenShown<TFicheParamsConnexionDOdede>(prefix + QStringLiteral("-dodede.png"),
                                           [](TFicheParamsConnexionDOdede &f) {
                                               EcrireValeurControle(f.MotDePasseExpert, QStringLiteral("secret"));
                                           });
    AfficherParamsConnexionDOdede(1002);
    ResetCaret(); // the blink timer's window
    return gSaved ? 0 : 1;
}
