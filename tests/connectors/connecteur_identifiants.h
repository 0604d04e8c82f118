#pragma once
// The fixture of the web connectors that sign in with a login and a password (MyUnisoft,
// ACD dOdede Expert): the registry and key file in a fresh sandbox folder, the connector
// active with its real module (the test installs it first), a fresh shared web client, an
// application with accounting data and no history question, and the client file's five
// calendar years 2023 to 2019.
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/support/fake_api_server.h"

#include <string>
#include <vector>

// The requests the fake got on that path, in order.
inline std::vector<zeltest::RecordedRequest> RequetesDe(const zeltest::FakeApiServer &Api, const std::string &Chemin)
{
    std::vector<zeltest::RecordedRequest> r;
    for (const auto &q : Api.Requests())
        if (q.path == Chemin)
            r.push_back(q);
    return r;
}

class ConnecteurIdentifiantsTest : public ConnecteursTest {
protected:
    void Activer(const char *Code)
    {
        static int compteur = 0;
        const QString dossier = zeltest::SandboxRoot() + QStringLiteral("/connecteur-identifiants-%1").arg(++compteur);
        qputenv("ZEL_REGISTRY_HKCU", (dossier + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROTECTED_DATA_KEY", (dossier + "/cle/protected-data.key").toLocal8Bit());
        ApplicationCourante(4);
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QLatin1String(Code));
        SetModePlug();
        LibererWebClientStandard();
        for (int i = 0; i < 5; ++i)
            ParamsPlug.TabExercices.push_back({QString(), QStringLiteral("01/01/%1").arg(2023 - i),
                                               QStringLiteral("31/12/%1").arg(2023 - i), 12, {}, {}});
    }
    void TearDown() override
    {
        LibererWebClientStandard();
        qunsetenv("ZEL_REGISTRY_HKCU");
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
        ConnecteursTest::TearDown();
    }
};
