#pragma once
// The fixture of the web connectors' tests: the sign-in fixture (fake provider, scripted
// browser, recorded boxes), the registry and key file in a fresh sandbox folder, ParamsPlug
// and the application's identity kept as they were, and the bearer check of a fake API
// whose tokens the test can declare stale while moving the clock on.
#include "connectors/GlobalLiaisonPlugs.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTypes.h"
#include "tests/support/sandbox.h"
#include "tests/web/oauth_fixture.h"

#include <QDateTime>
#include <atomic>
#include <mutex>
#include <set>

class ConnecteurWebTest : public OAuthFixture {
protected:
    void SetUp() override
    {
        static int compteur = 0;
        const QString dossier = zeltest::SandboxRoot() + QStringLiteral("/connecteur-web-%1").arg(++compteur);
        qputenv("ZEL_REGISTRY_HKCU", (dossier + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_PROTECTED_DATA_KEY", (dossier + "/cle/protected-data.key").toLocal8Bit());
        fSauve = ParamsPlug;
        fCode = IdentiteApplication().CodeApplication;
        ParamsPlug = StructParamsPlug();
        ParamsPlug.TabPlugs = TabPlugsDefaut;
        ParamsPlugActif = &ParamsPlug;
        // An application with accounting data and without the history question.
        IdentiteApplication().CodeApplication = ListeApplications()[4].Code;
    }
    void TearDown() override
    {
        IdentiteApplication().CodeApplication = fCode;
        ParamsPlug = fSauve;
        ParamsPlugActif = nullptr;
        qunsetenv("ZEL_REGISTRY_HKCU");
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
    }

    // A bearer the provider issued and the test has not declared stale.
    bool Autorise(const httplib::Request &q)
    {
        const std::string auth = q.get_header_value("Authorization");
        std::lock_guard verrou(fVerrou);
        return auth.rfind("Bearer ", 0) == 0 && fProvider.Issued(auth.substr(7)) && !fPerimes.count(auth.substr(7));
    }
    // From now on the clock (Horloge) reads that much later and the request's token is refused.
    void Perimer(const httplib::Request &q, int secondes)
    {
        std::lock_guard verrou(fVerrou);
        fPerimes.insert(q.get_header_value("Authorization").substr(7));
        fDecalage = secondes;
    }
    bool Perime(const std::string &authorization)
    {
        std::lock_guard verrou(fVerrou);
        return authorization.rfind("Bearer ", 0) == 0 && fPerimes.count(authorization.substr(7)) > 0;
    }
    QDateTime Horloge() const { return QDateTime::currentDateTimeUtc().addSecs(fDecalage); }

private:
    std::mutex fVerrou;
    std::set<std::string> fPerimes;
    std::atomic<int> fDecalage{0};
    StructParamsPlug fSauve;
    QString fCode;
};
