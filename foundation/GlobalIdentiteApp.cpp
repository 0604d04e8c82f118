/*
 * Holds one set of start-up values that InitialiserInfosApplication fills and the small getters
 * read. The name comes from the application title, matched against the catalogue; the date and
 * switches come from the application object.
 */
#include "foundation/GlobalIdentiteApp.h"

#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/rtl/Application.h"

namespace {

struct TInfosDemarrage {
    QString NomApplication;
    QString DateFichierExe;
    bool Admin = false;
    bool Perso = false;
    bool ComparaisonRefCalcul = false;
    bool Preprod = false;
};

// The local static is built on first use, so it is ready even when gInitialise runs during static
// initialisation, before main.
TInfosDemarrage &infos()
{
    static TInfosDemarrage valeurs;
    return valeurs;
}

// Before the main block runs, the title is still the platform's default one.
const bool gInitialise = (InitialiserInfosApplication(), true);

} // namespace

QString RecupererTitreApplication()
{
    QString titre = rtl::Application().Title();
    if (titre.isEmpty())
        titre = rtl::Application().ExeName();
    // The whole title must match apart from case; otherwise it is returned as it stands.
    for (const TInfosApplication &application : ListeApplications())
        if (application.NomInterne.compare(titre, Qt::CaseInsensitive) == 0)
            return application.NomInterne;
    return titre;
}

QString RecupererNomApplication() { return infos().NomApplication; }
QString DateFichierExe() { return infos().DateFichierExe; }
bool ParamAdmin() { return infos().Admin; }
bool ParamPerso() { return infos().Perso; }
bool ParamComparaisonRefCalcul() { return infos().ComparaisonRefCalcul; }
bool ParamPreprod() { return infos().Preprod; }

void InitialiserInfosApplication()
{
    TInfosDemarrage &v = infos();
    const rtl::TApplication &application = rtl::Application();
    v.NomApplication = RecupererTitreApplication();
    v.DateFichierExe = RecupererDateFichier(application.ExeName());
    v.Admin = application.FindCmdLineSwitch(QStringLiteral("ADMIN"));
    v.Perso = application.FindCmdLineSwitch(QStringLiteral("PERSO"));
    v.ComparaisonRefCalcul = application.FindCmdLineSwitch(QStringLiteral("COMPARAISONREFCALCUL"));
    v.Preprod = application.FindCmdLineSwitch(QStringLiteral("PREPROD"));
}

void FinaliserInfosApplication()
{
    // Just the two texts are emptied; the four switches keep their values until the next
    // InitialiserInfosApplication.
    infos().NomApplication.clear();
    infos().DateFichierExe.clear();
}
