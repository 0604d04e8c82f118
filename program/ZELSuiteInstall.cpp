// The installer's program entry: the wizard, SILENT with its small progress window, or
// VERYSILENT, which runs a whole installation without any window (and without a display).
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalTraces.h"
#include "installer/App.h"
#include "installer/DefJournalMAJ.h"
#include "installer/General.h"
#include "installer/MiseAJourManager.h"
#include "platform/rtl/Application.h"
#include "web/DeclarationsSoap.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <exception>

namespace {

const QString TitreInstall = QStringLiteral("ZEL Suite Install");

// The proxy password would stay readable by every local user in /proc/<pid>/cmdline:
// once the arguments are kept, its bytes are blanked in place.
void MasquerMotDePasseProxy(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        char *argument = argv[i];
        if (argument[0] != '-' && argument[0] != '/')
            continue;
        if (strncasecmp(argument + 1, "PROXYMDP=", 9) != 0)
            continue;
        char *valeur = argument + 10;
        if (*valeur == '\0' && i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '/')
            valeur = argv[i + 1];
        std::memset(valeur, '*', std::strlen(valeur));
    }
}

int Executer()
{
    rtl::TApplication &application = rtl::Application();
    InstallerGestionnaireExceptions();
    if (!ActiverInstancePrecedente(TitreInstall))
        return 0;
    MettreAJourAppExe(QStringLiteral("ZELSuiteInstall"));
    IdentiteApplication() = {QStringLiteral("ZELSInstall"), QStringLiteral("ZELSuiteInstall")};
    if (application.FindCmdLineSwitch(QStringLiteral("QUIT"))) {
        application.Terminate();
        return 0;
    }
    application.SetTitle(TitreInstall);
    InitialiserTraces();
    InitialiserInstallation();
    for (const QString &inconnu : ParametresInconnus())
        std::fprintf(stderr, "ZELSuiteInstall : paramètre inconnu ignoré : %s\n", inconnu.toLocal8Bit().constData());

    if (!StructInfos.InfosParams.VerySilent)
        return ExecuterModeFenetre();
    // Nothing is shown in this mode: what the exception box would say goes to the trace
    // and the journal.
    PreparerExecutionSilencieuse();
    if (!VerifierDossierTemporaire())
        return 1;
    if (!VerifierPrerequisInstallation()) {
        application.Terminate();
        return CodeSortieInstallation();
    }
    LancerInstallation();
    BoucleMessagesSilencieuse();
    return CodeSortieInstallation();
}

} // namespace

// VERYSILENT creates no window: it needs no display, so it runs on a core application.
bool DemandeTresSilencieuse(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if ((argv[i][0] == '-' || argv[i][0] == '/') && strcasecmp(argv[i] + 1, "VERYSILENT") == 0)
            return true;
    return false;
}

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> qt;
    if (DemandeTresSilencieuse(argc, argv)) {
        qt = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // The layer owns the DPI: Qt scales nothing.
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        unsetenv("QT_SCALE_FACTOR");
        unsetenv("QT_SCREEN_SCALE_FACTORS");
        unsetenv("QT_USE_PHYSICAL_DPI");
        qt = std::make_unique<QApplication>(argc, argv);
    }
    rtl::Application().SetArguments(QCoreApplication::arguments().mid(1));
    MasquerMotDePasseProxy(argc, argv);
    EnregistrerDeclarationsSoap();
    int code = 1;
    try {
        code = Executer();
    } catch (const std::exception &E) {
        JournaliserExceptionSilencieuse(E);
        code = 1;
    }
    LibererMAJManager();
    if (code != 0 && StructInfos.InfosParams.VerySilent) {
        const QString raison = RaisonEchecInstallation().isEmpty() ? QStringLiteral("Échec de l'installation")
                                                                   : RaisonEchecInstallation();
        std::fprintf(stderr, "ZELSuiteInstall : %s (journal : %s)\n", raison.toLocal8Bit().constData(),
                     FichierJournal.toLocal8Bit().constData());
    }
    rtl::Application().Shutdown();
    return code;
}
