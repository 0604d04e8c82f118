#pragma once
// The Fulll connector's data module: the pick of a Fulll company, its fiscal years into the
// settings record, and the import of its description and of the balances of up to five
// fiscal years (or of one monthly period). Every exchange goes through ApiFulll.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/DefFulll.h"

// Set when the chosen company is marked "vip" by Fulll; the calling application reads it.
extern bool DossierProtegePlug;

class TDataModuleConnexionPlugFULLL : public TDataModuleConnexionPlug {
public:
    explicit TDataModuleConnexionPlugFULLL(rtl::TComponent *AOwner = nullptr);

    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    void AlimenterTabBalanceLiaison(std::int16_t Exercice) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;

    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables);
    bool RecupererDossierClientFULLL(const QString &CodeClient);
    void AlimenterLiaisonIbiza(std::int16_t Exercice);

private:
    void AffecterExercicesListesFULLL(int IndiceExercice, const DefFulll::StructExercice &Exercice);
    bool LireProtectionDossier(const ArrayDossierPlug &TabClients, const QString &CodeClient);
    // DossierFulll from one company of the list.
    static void RemplirDossier(const DefFulll::StructClient &Client, const QString &Code);
};

// Registers the module's factory with the common layer; the calling application runs it
// at start-up. Idempotent.
void InstallerConnecteurFULLL();
