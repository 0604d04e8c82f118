// Shows the Cegid On Demand user picker over three users of one e-mail address and saves
// what the screen shows to the PNG named by the first argument. A demo to look at: it
// checks nothing.
#include "connectors/SelectionUtilisateurCegidOd.h"
#include "platform/vcl/Forms.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>

using namespace vcl;

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("users_picker_demo.png");
    ArrayListeUtilisateurs users = {{"U1", "Anne Duval", "aduval"},
                                    {"U2", "Émile Lefèvre-Château", "elefevre"},
                                    {"U3", "Cabinet Noël (comptes)", "cnoel"}};
    bool saved = false;
    DefinirSelectionUtilisateurModale([&](TFicheSelectionUtilisateurCegidOd &f) {
        f.SetPosition(poScreenCenter);
        f.Show();
        saved = zeltest::SaveShownWindow("users_picker_demo", out, f.Width(), f.Height());
        return mrCancel;
    });
    QString id;
    ChoisirUtilisateurCegidOd(1002, users, id);
    ResetForms();
    return saved ? 0 : 1;
}
