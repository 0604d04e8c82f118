// The installer's windows as a person sees them: runs the wizard (or SILENT mode) on the
// command line given after the output folder, steps through every page by clicking its
// buttons, and saves what the screen shows of each page there (1-installation.png,
// 2-options.png, 3-progression.png, 4-termine.png; in SILENT mode silencieux.png). Run it
// under a real X server (xvfb-run); it asserts nothing.
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTypes.h"
#include "installer/App.h"
#include "installer/General.h"
#include "installer/MiseAJourManager.h"
#include "installer/ProgressionSimple.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/Application.h"
#include "platform/tms/AdvSmoothProgressBar.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

QString gSortie;

void Attendre(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool AttendreQue(const std::function<bool()> &pret, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pret()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the screen shows of the form's window.
void Capturer(vcl::TCustomForm *fiche, const QString &nom)
{
    Attendre(400);
    const vcl::TPoint origine = fiche->ClientOrigin();
    QScreen *ecran = QApplication::primaryScreen();
    const QImage image = ecran->grabWindow(0, origine.X, origine.Y, fiche->ClientWidth(), fiche->ClientHeight()).toImage();
    const QString chemin = gSortie + u'/' + nom;
    std::printf("zel_wizard_demo: %s %s\n", image.save(chemin) ? "enregistré" : "non enregistré", qPrintable(chemin));
}

void ParcourirAssistant()
{
    TFicheApp *fiche = FicheApp;
    if (!fiche || !AttendreQue([&] { return fiche->Visible(); }, 5000)) {
        std::printf("zel_wizard_demo: pas d'assistant\n");
        rtl::Application().Terminate();
        return;
    }
    Capturer(fiche, QStringLiteral("1-installation.png"));
    fiche->BtAvance->Click();
    Capturer(fiche, QStringLiteral("2-options.png"));
    fiche->BtAvance->Click();
    fiche->BtInstaller->Click();
    // the bar under way
    AttendreQue([&] {
        return (fiche->LibProgress->Caption() == QStringLiteral("Téléchargement des fichiers ...")
                && fiche->ProgressInstall->Position() > fiche->ProgressInstall->Maximum() * 0.3)
               || fiche->BtInstaller->Tag() == 2;
    }, 30000);
    Capturer(fiche, QStringLiteral("3-progression.png"));
    if (!AttendreQue([&] { return fiche->BtInstaller->Tag() == 2; }, 60000)) {
        std::printf("zel_wizard_demo: l'installation ne s'est pas terminée\n");
        rtl::Application().Terminate();
        return;
    }
    Capturer(fiche, QStringLiteral("4-termine.png"));
    EcrireCocheControle(fiche->ChoixExecuter, false, false);
    fiche->BtInstaller->Click();
}

// Checked from a timer, never waiting inside the checks that come before the run.
void SuivreSilencieux(QTimer &veille)
{
    const bool telechargement = FicheProgressionSimple
                                && FicheProgressionSimple->LibProgress->Caption() == QStringLiteral("Téléchargement des fichiers ...")
                                && FicheProgressionSimple->ProgressInstall->Position() > FicheProgressionSimple->ProgressInstall->Maximum() * 0.3;
    if (!FicheProgressionSimple || !FicheProgressionSimple->Visible() || (!telechargement && !rtl::Application().Terminated()))
        return;
    veille.stop();
    Capturer(FicheProgressionSimple, QStringLiteral("silencieux.png"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zel_wizard_demo DOSSIER [paramètres de ZELSuiteInstall...]\n");
        return 2;
    }
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    QApplication qt(argc, argv);
    gSortie = QString::fromLocal8Bit(argv[1]);
    rtl::Application().SetArguments(QCoreApplication::arguments().mid(2));
    InstallerGestionnaireExceptions();
    IdentiteApplication() = {QStringLiteral("ZELSInstall"), QStringLiteral("ZELSuiteInstall")};
    rtl::Application().SetTitle(QStringLiteral("ZEL Suite Install"));
    InitialiserInstallation();
    // The suite the demo installs is a stand-in: nothing is started at the end.
    DefinirLancementSuite([](const QString &, const QString &) {});
    QTimer veille;
    if (StructInfos.InfosParams.Silent) {
        QObject::connect(&veille, &QTimer::timeout, [&veille] { SuivreSilencieux(veille); });
        veille.start(20);
    } else {
        QTimer::singleShot(0, ParcourirAssistant);
    }
    const int code = ExecuterModeFenetre();
    LibererMAJManager();
    rtl::Application().Shutdown();
    return code;
}
