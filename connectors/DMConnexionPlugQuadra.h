#pragma once
// The Cegid Quadratus connector: one Access base per client folder under the CPTA folder
// ("DC/<code>/QCompta.accdb" or ".mdb" for the current year, "DA*/<code>/..." for the
// archived ones), read through the data-module base with the Access providers. Folder and
// file names are matched without regard to case.
//
// InstallerConnecteurQuadratus registers the module with the common layer and gives the
// client picker's reload the connector's client table; the calling application runs it at
// start-up.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/DefQUADRA.h"

#include <QString>
#include <memory>

class TDataModuleConnexionPlugQuadra : public TDataModuleConnexionPlug {
public:
    using TDataModuleConnexionPlug::TDataModuleConnexionPlug;

    // --- The base's slots.
    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void ConstruireChaineConnexion(const QString &ParamDataSource) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    // Whether the provider's key is registered (always true outside Quadratus mode); a
    // missing Access engine is offered for download.
    bool RecupererDriver(const QString &Driver) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    // LireInfos under the splash; LPlug takes a copy of the result.
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;

    // --- The connector's own operations.
    bool SynchroniserDossierViergePlugQuadra(bool DepuisRecherche, bool &PresenceDossier);
    void RecupererNomBase();
    bool RecupererDossierClientQuadra(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &LPlug);
    void AffecterTabExercicesQUADRA(bool Liaison, bool ChoixHistorique);
    // Chooses the provider by the base's extension; empty when the one needed is missing.
    void AffecterParamsConnexionAccess();

private:
    void TracerStructureComptable();
};

// The balance from the entry lines up to a date ("%0:s": eight digits, ddmmyyyy).
QString RequeteBalanceEcrituresQuadra(const QString &DateFin);
// The balance from the chart of accounts' totals, amounts outside the year taken off.
QString RequeteBalanceComptesQuadra();

// The download pages of the Access database engines (2013 for ACE 15.0, 2010 for ACE 12.0);
// ZEL_ACCESS2013_URL and ZEL_ACCESS2010_URL override them.
QString PageMoteurAccess2013();
QString PageMoteurAccess2010();

// Registers the module's factory and the picker's client table; idempotent.
void InstallerConnecteurQuadratus();
