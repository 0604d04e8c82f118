// The installer's program entry. VERYSILENT runs a whole installation without any window;
// the wizard and SILENT windows are not part of this program yet.
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalTraces.h"
#include "installer/DefJournalMAJ.h"
#include "installer/General.h"
#include "installer/MiseAJourManager.h"
#include "platform/rtl/Application.h"

#include <QCoreApplication>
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

    if (!StructInfos.InfosParams.VerySilent) {
        std::fputs("ZELSuiteInstall : les fenêtres de l'assistant et du mode SILENT ne sont pas encore disponibles ; "
                   "utilisez /VERYSILENT.\n",
                   stderr);
        return 2;
    }
    // Nothing is shown in this mode: what the exception box would say goes to the trace
    // and the journal.
    PreparerExecutionSilencieuse();
    if (!VerifierPrerequisInstallation()) {
        application.Terminate();
        return CodeSortieInstallation();
    }
    LancerInstallation();
    BoucleMessagesSilencieuse();
    return CodeSortieInstallation();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qt(argc, argv);
    rtl::Application().SetArguments(QCoreApplication::arguments().mid(1));
    MasquerMotDePasseProxy(argc, argv);
    int code = 1;
    try {
        code = Executer();
    } catch (const std::exception &E) {
        JournaliserExceptionSilencieuse(E);
        code = 1;
    }
    LibererMAJManager();
    if (code != 0 && code != 2 && StructInfos.InfosParams.VerySilent) {
        const QString raison = RaisonEchecInstallation().isEmpty() ? QStringLiteral("Échec de l'installation")
                                                                   : RaisonEchecInstallation();
        std::fprintf(stderr, "ZELSuiteInstall : %s (journal : %s)\n", raison.toLocal8Bit().constData(),
                     FichierJournal.toLocal8Bit().constData());
    }
    rtl::Application().Shutdown();
    return code;
}
