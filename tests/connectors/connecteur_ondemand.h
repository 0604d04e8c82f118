#pragma once
// The fixture of the On Demand connectors' tests: the sign-in fixture (scripted browser,
// recorded boxes), the registry and key file in a fresh sandbox folder, ParamsPlug and the
// application's identity kept as they were, an application with accounting data and
// without the history question, and the client file's five calendar years 2023 to 2019.
#include "connectors/GlobalLiaisonPlugs.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTypes.h"
#include "tests/support/sandbox.h"
#include "tests/web/oauth_fixture.h"

class ConnecteurOnDemandTest : public OAuthFixture {
protected:
    void PreparerParams(bool StructParamsPlug::*Mode)
    {
        static int compteur = 0;
        const QString dossier = zeltest::SandboxRoot() + QStringLiteral("/ondemand-%1").arg(++compteur);
        qputenv("ZEL_REGISTRY_HKCU", (dossier + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROTECTED_DATA_KEY", (dossier + "/cle/protected-data.key").toLocal8Bit());
        fSauve = ParamsPlug;
        fCode = IdentiteApplication().CodeApplication;
        ParamsPlug = StructParamsPlug();
        ParamsPlug.TabPlugs = TabPlugsDefaut;
        ParamsPlug.*Mode = true;
        ParamsPlugActif = &ParamsPlug;
        IdentiteApplication().CodeApplication = ListeApplications()[4].Code;
        for (int an = 2023; an >= 2019; --an) {
            StructExercice e;
            e.DateDebut = QStringLiteral("01/01/%1").arg(an);
            e.DateFin = QStringLiteral("31/12/%1").arg(an);
            e.Duree = 12;
            ParamsPlug.TabExercices.push_back(e);
        }
    }
    void RestaurerParams()
    {
        IdentiteApplication().CodeApplication = fCode;
        ParamsPlug = fSauve;
        ParamsPlugActif = nullptr;
        qunsetenv("ZEL_REGISTRY_HKCU");
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
    }

private:
    StructParamsPlug fSauve;
    QString fCode;
};
