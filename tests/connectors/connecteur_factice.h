/*
 * A scripted module answers from fields the test fills in beforehand and notes what it was asked.
 * The fixture saves the global settings, installs a factory for each module number and undoes this
 * in TearDown. A test usually calls Activer with a connector's code, scripts the module it
 * returns, then runs the code under test. Vivants tells whether the modules made were also
 * destroyed.
 */
#pragma once
// A connector module scripted by the tests, registered for every connector, and the
// fixture that keeps ParamsPlug, the modules and the application's identity as they were.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/GeneralPlugs.h"
#include "foundation/GlobalTypes.h"
#include "platform/db/Providers.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/UiServices.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/sandbox.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <map>

class ConnecteurFactice : public TDataModuleConnexionPlug {
public:
    explicit ConnecteurFactice(TModulePlug Module) : Module(Module) { ++Vivants(); }
    ~ConnecteurFactice() override { --Vivants(); }
    // One counter for the whole test program, not reset between tests; it falls back as modules
    // are destroyed.
    static int &Vivants()
    {
        static int n = 0;
        return n;
    }

    TModulePlug Module;
    // What SynchroniserDossier answers and hands back, and how it was called.
    bool ReponseSynchro = true;
    // When left empty, the caller's link is not touched.
    std::function<std::shared_ptr<TLiaisonPlug>()> Liaison;
    int AppelsSynchro = 0;
    bool AvecDonneesRecu = false;
    bool ImportFECRecu = false;
    // The readers: one client's link per code, the list of codes, or a failure.
    std::map<QString, StructDescriptionPlug> Clients;
    QStringList Liste;
    std::function<void()> AvantListe;
    // Where the connection points (an Access base).
    QString Base;
    // In the order of the calls, repeats included.
    QStringList DriversDemandes;

    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool, bool AvecDonneesComptables,
                             bool ImportFEC) override
    {
        // The count grows with each call, while the two flags keep the values of the last one. The
        // answer does not depend on whether a link was handed back.
        ++AppelsSynchro;
        AvecDonneesRecu = AvecDonneesComptables;
        ImportFECRecu = ImportFEC;
        if (Liaison)
            LPlug = Liaison();
        return ReponseSynchro;
    }
    using TDataModuleConnexionPlug::SynchroniserDossier;

    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &L) override
    {
        // An unknown code changes neither the argument nor MaLiaisonPlug.
        const auto it = Clients.find(CodeClient);
        if (it == Clients.end())
            return false;
        // These three modules hand the link back through the argument, the others through their
        // own MaLiaisonPlug. Either way it is a new copy, so changes to it do not reach the
        // scripted Clients.
        if (Module == TModulePlug::Quadra || Module == TModulePlug::PGI || Module == TModulePlug::COALA)
            L = std::make_shared<TLiaisonPlug>(it->second);
        else
            MaLiaisonPlug = std::make_shared<TLiaisonPlug>(it->second);
        return true;
    }

    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool) override
    {
        // Runs before the list is read, so it can still change Liste, or throw to play a failure.
        if (AvantListe)
            AvantListe();
        // Added to what the caller's list already holds; the answer is about the scripted list
        // alone.
        ListeDossiersClients.AddStrings(Liste);
        return !Liste.isEmpty();
    }

    bool RecupererDriver(const QString &Driver) override
    {
        DriversDemandes << Driver;
        return db::ProviderRegistered(Driver);
    }

    void ConstruireChaineConnexion(const QString &) override
    {
        // The ODBC form ends with a quote that closes one opened in the provider text. Nothing is
        // put between the pieces, so that text must bring its own separator.
        const QString &provider = ParamConnexionAccess();
        ADOConnexionPlug.SetConnectionString(provider.startsWith(QStringLiteral("Provider=MSDASQL"))
                                                 ? provider + QStringLiteral("DBQ=") + Base + QStringLiteral(";\"")
                                                 : provider + QStringLiteral("Data Source=") + Base + u';');
    }
};

// Every connector's factory makes a ConnecteurFactice; the ACD check counts its calls.
class ConnecteursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the reset below; TearDown puts it back.
        fSauve = ParamsPlug;
        fCode = IdentiteApplication().CodeApplication;
        ParamsPlug = StructParamsPlug();
        ParamsPlug.TabPlugs = TabPlugsDefaut;
        ParamsPlugActif = &ParamsPlug;
        // The number is captured by value because the factory is called after the loop has ended.
        for (int i = 0; i < NombreModulesPlug; ++i)
            DefinirFabriqueModulePlug(TModulePlug(i), [i] { return new ConnecteurFactice(TModulePlug(i)); });
        // Captures the fixture, so TearDown has to remove it before the fixture is gone.
        DefinirVerificationVersionDllACD([this] { ++fVerificationsACD; });
        db::RegisterProviders();
    }
    void TearDown() override
    {
        // The modules go first, while the settings they were made with are still in place.
        DestroyAll();
        for (int i = 0; i < NombreModulesPlug; ++i)
            DefinirFabriqueModulePlug(TModulePlug(i), nullptr);
        DefinirVerificationVersionDllACD(nullptr);
        db::RegisterProviders();
        rtl::Application().SetArguments({});
        IdentiteApplication().CodeApplication = fCode;
        ParamsPlug = fSauve;
        ParamsPlugActif = nullptr;
    }
    // Releases every module, whatever the flags say.
    static void DestroyAll()
    {
        for (int i = 0; i < NombreModulesPlug; ++i) {
            delete ModulePlug(TModulePlug(i));
            // Cleared so that the next test does not find a pointer to a destroyed module.
            ModulePlug(TModulePlug(i)) = nullptr;
        }
        delete DataModuleConnexionPlug;
        DataModuleConnexionPlug = nullptr;
    }
    static void ApplicationCourante(int Ligne) { IdentiteApplication().CodeApplication = ListeApplications()[Ligne].Code; }
    // The active connector by its code, modules made.
    static ConnecteurFactice *Activer(const char *Code)
    {
        // Null when no connector is active for the code. The cast is unchecked: it holds as long
        // as the module's factory is still the one installed by SetUp.
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QLatin1String(Code));
        SetModePlug();
        TModulePlug module;
        return PremierModePlug(module) ? static_cast<ConnecteurFactice *>(ModulePlug(module)) : nullptr;
    }

    zeltest::RecordingUiServices fUi;
    // Declared after fUi so that it is destroyed first and the services are no longer in use when
    // the recorder goes.
    rtl::ScopedUiServices fUiActifs{fUi};
    int fVerificationsACD = 0;

private:
    StructParamsPlug fSauve;
    QString fCode;
};
