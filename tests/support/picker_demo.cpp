// Shows the connectors' excluded-folders dialog over a few hundred folders, in the job the
// second argument names ("exclusion": ticks with a search typed, the default; "selection":
// a client pick with the reload button; "saisie": the typed list), and saves what the screen
// shows to the PNG named by the first argument. A demo to look at: it checks nothing.
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/SelectionListeExclusion.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "platform/vcl/Forms.h"
#include "tests/support/demo_screenshot.h"
#include "tests/support/sandbox.h"

#include <QApplication>

using namespace vcl;

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("picker_demo.png");
    const QString job = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("exclusion");

    ParamsPlug.ContinuerTraitement = true;
    ParamsPlug.UtiliserListeDossiers = 1;
    if (job == QLatin1String("selection"))
        ParamsPlug.ModeQUADRA = true;
    else
        ParamsPlug.ModeCOALA = true;

    const char *noms[] = {"Boulangerie Émile", "Cabinet Dupré", "SCI Les Érables", "Garage Noël", "Pharmacie Hélène",
                          "Transports Lefèvre", "Café de la Gare", "Menuiserie Gérard"};
    const char *villes[] = {"Évreux", "Nîmes", "Besançon", "Orléans", "Reims", "Angoulême"};
    ArrayDossierPlug dossiers;
    for (int i = 0; i < 400; ++i) {
        StrucDossierPlug d;
        d.Code = QStringLiteral("CL%1").arg(i + 1, 4, 10, QChar(u'0'));
        d.Nom = QString::fromUtf8(noms[i % 8]) + QStringLiteral(" %1").arg(i / 8 + 1);
        d.Ville = QString::fromUtf8(villes[i % 6]);
        dossiers.push_back(d);
    }
    dossiers[3].Code = QStringLiteral("CODE-CLIENT-TRES-LONG");

    bool saved = false;
    DefinirSelectionListeExclusionModale([&](TFicheSelectionListeExclusion &f) {
        f.SetPosition(poScreenCenter);
        f.Show();
        if (job == QLatin1String("exclusion"))
            EcrireValeurControle(f.CritereRecherche, QStringLiteral("erables"));
        else if (job == QLatin1String("saisie"))
            EcrireValeurControle(f.CritereRecherche, QStringLiteral("CL0099"));
        saved = zeltest::SaveShownWindow("picker_demo", out, f.Width(), f.Height());
        return mrCancel;
    });
    rtl::TStringList liste;
    liste.AddStrings(QStringList{"CL0003", "CL0011", "CL0019"});
    QString code;
    if (job == QLatin1String("selection"))
        AfficherSelectionClient(1002, dossiers, code);
    else if (job == QLatin1String("saisie"))
        AfficherSaisieListeExclusion(1002, {}, liste);
    else
        AfficherSelectionDossiersAExclure(1002, dossiers, liste);
    ResetForms();
    return saved ? 0 : 1;
}
