#pragma once
// The base of the connector data modules: the connection and four queries of the database
// connectors, the virtual operations each connector overrides, the import result under
// construction (MaLiaisonPlug, shared with ParamsPlug.MaliaisonPlug once published), and
// SynchroniserDossier, the one entry point through which the calling application imports
// the chosen client file.
//
// The process-wide instances are created by CreerModulesPlug and released by
// DestroyModulesPlug (GeneralPlugs.h); the connectors' own modules derive from this class
// and are made by the factories their units register.
#include "connectors/GlobalLiaisonPlug.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "platform/db/ADODB.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>

// The providers the Cegid Quadratus cascade tries, in order.
extern const QString ProviderAccessOdbc;
extern const QString ProviderJet4;
extern const QString ProviderAce12;
extern const QString ProviderAce15;

// The information shown when the Cegid Quadratus exclusion file is missing; %1 names where
// the connector is set up again ("ZELSuite" or "le lanceur").
QString MessageDossiersExclusQuadraAbsent();

class TDataModuleConnexionPlug : public rtl::TComponent {
public:
    explicit TDataModuleConnexionPlug(rtl::TComponent *AOwner = nullptr);
    ~TDataModuleConnexionPlug() override;

    db::TADOConnection ADOConnexionPlug;
    db::TADOQuery QueryDossier;
    db::TADOQuery QueryBalance;
    db::TADOQuery QueryExercices;
    db::TADOQuery QueryDivers;

    // Query texts kept for the descendants.
    QString ADORequeteDossier;
    QString ADORequeteExercices;
    QString ADORequete;
    std::shared_ptr<TLiaisonPlug> MaLiaisonPlug;

    const QString &NomTable() const { return FNomTable; }
    void SetNomTable(const QString &Value);
    const QString &VersionBase() const { return FVersionBase; }
    // The provider part of the connection string that PreparerConnexion chose.
    const QString &ParamConnexionAccess() const { return FParamConnexionAccess; }
    // Null until SetNomTable loads a table's fields.
    const rtl::TStringList *ListeChamps() const { return FListeChamps.get(); }

    // --- The virtual operations, in the order of their slots.
    virtual bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC);
    virtual bool PreparerConnexion(const QString &ParamDataSource);
    virtual void Deconnexion();
    virtual void ConstruireChaineConnexion(const QString &ParamDataSource);
    virtual void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe);
    virtual void AlimenterTabBalanceLiaison(std::int16_t Exercice);
    virtual void AlimenterTabClientsLiaison(ArrayDossierPlug &TabClients);
    virtual void AlimenterListeClientsLiaison(rtl::TStringList &ListeClients);
    // Without a result: the warning "Aucune balance à exporter !" and rtl::EAbort.
    virtual void VerifierBalanceAExporter();
    virtual bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure);
    virtual void ExecuterRequetes(const QString &ARequeteDossier, const QString &ARequeteExercices,
                                  bool AvecDonneesComptables);
    virtual void ExecuterRequeteListe(const QString &ARequete);
    virtual void ExecuterRequeteListe(const QString &ARequete, ArrayDossierPlug &TabClients);
    virtual void ExecuterRequeteListe(const QString &ARequete, rtl::TStringList &ListeClients);
    virtual bool RecupererDriver(const QString &Driver);
    virtual bool RecupererDossierClient(const QString &CodeClient);
    virtual bool SelectionExercice(const QString &DateN);
    virtual bool SelectionClient(bool ModeGED);
    virtual void ExecuterRequeteBalanceMensuelle();
    virtual bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients);
    virtual bool RecuperationFECAvecSplash();

    // --- What the base asks of a connector's own module.
    // The import of the chosen client into LPlug; ImportFEC is ParamsPlug.ImportFECPlug for
    // the connectors that import FEC files, false for the others. The base answers False.
    // A module that overrides it brings the base's entry point back into its scope with
    // `using TDataModuleConnexionPlug::SynchroniserDossier;`.
    virtual bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche,
                                     bool AvecDonneesComptables, bool ImportFEC);
    // The module's reader of one client: the database connectors (Cegid Quadratus, Cegid
    // PGI Expert, Sage Coala) hand the link back in Liaison; the web connectors set their
    // own MaLiaisonPlug. The base answers False.
    virtual bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison);

    // --- The base's own operations.
    bool SynchroniserDossier(bool DepuisRecherche, std::int16_t ModeBalance);
    void SupprimerLignesVides(TLiaisonPlug &LiaisonPlug);
    void AlimenterLiaison(std::int16_t Exercice);
    void ExecuterRequete(const QString &ARequeteDossier);
    void ExecuterRequete(const QString &ARequeteDossier, const QString &Arequete, const QString &ARequeteExercices,
                         std::int16_t Exercice, bool Liaison);
    void CreerMaLiaisonPlug();
    bool Connecter();
    void EnrEtatsConnection();
    void UtiliserDossiers(bool &Retour, ArrayDossierPlug &TabClients);
    void LireDescriptionDossierPermanentPlug(StructDescriptionPlug &Description);
    bool VerifierTableExiste(const QString &ANomTable);
    bool VerifierChampExiste(const QString &NomChamp);
    void RecupererListeTables(rtl::TStringList &AListe);
    bool VerifierMaliaisonPlugVide() const { return !MaLiaisonPlug; }

protected:
    QString FNomTable;
    QString FVersionBase;
    std::unique_ptr<rtl::TStringList> FListeChamps;
    QString FParamConnexionAccess;

private:
    bool tentativeConnexion(const QString &ParamDataSource);
    void installerEvenements();
};

// The process-wide instances; null until CreerModulesPlug makes them.
extern TDataModuleConnexionPlug *DataModuleConnexionPlug;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugQuadra;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugPGI;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugCOALA;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugFULLL;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugQuadraOd;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugCegidOd;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugMyUnisoft;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugdOdede;
extern TDataModuleConnexionPlug *DataModuleConnexionPlugPennylane;

// The connectors that have a data module, in the order the mode flags are tested.
enum class TModulePlug { Quadra, PGI, COALA, FULLL, QuadraOd, CegidOd, MyUnisoft, dOdede, Pennylane };
inline constexpr int NombreModulesPlug = 9;

// The instance of a connector's module.
TDataModuleConnexionPlug *&ModulePlug(TModulePlug Module);
// Whether the mode flag of that connector is set in ParamsPlug.
bool ModePlugActif(TModulePlug Module);
// The connector of the first mode flag set, in the order above; false when none is.
bool PremierModePlug(TModulePlug &Module);
