// Shows one connector settings dialog, filled from a sample settings record, and saves
// what the screen shows to the PNG named by the first argument; the second argument is the
// connector code ("COALA" by default, "DODEDE", "PGI", ...). A demo to look at: it checks
// nothing.
#include "connectors/FicheParametrageConnecteur.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "platform/vcl/Forms.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>

using namespace vcl;

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings_demo.png");
    const QString code = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("COALA");

    ParamsPlug.TabPlugs = TabPlugsDefaut;
    ParamsPlugActif = &ParamsPlug;
    ParamsPlug.CoalaEmplacementExecutable = QStringLiteral("C:\\CoalaClient\\EspaceExpertClient.exe");
    ParamsPlug.CoalaUtiliserListeDossiers = 1;
    ParamsPlug.NomServeurdOdede = QStringLiteral("https://cabinet.exemple.fr/cnx/api");
    ParamsPlug.ACDdodedeTypeImport = TTypeImportDonnees::tidFEC;
    ParamsPlug.CegidPGIServeur = QStringLiteral("SRVCOMPTA\\SQLPGI");
    ParamsPlug.CegidPGILogin = QStringLiteral("sa");
    ParamsPlug.CegidPGIMotDePasse = QStringLiteral("secret");

    InstallerFichesParametrageConnecteurs();
    bool saved = false;
    DefinirFicheParametrageModale([&](TFicheParametrageConnecteur &f) {
        f.SetPosition(poScreenCenter);
        f.Show();
        saved = zeltest::SaveShownWindow("settings_demo", out, f.Width(), f.Height());
        return mrCancel;
    });
    const auto connecteur = CreerConnecteur(GuidDepuisIndicePlug(IndicePlugDepuisCode(code)));
    if (connecteur)
        connecteur->Configurer();
    ResetForms();
    return saved ? 0 : 1;
}
