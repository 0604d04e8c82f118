#pragma once
// The ACD dOdede Expert connector: the firm's client files to pick from, their fiscal years,
// and the import of a client file's description with, per year, its balance or FEC files
// (from the general ledger during the import, or from the dOdede FEC export), all through
// the dOdede API client.
//
// InstallerConnecteurdOdede registers the module with the common layer and puts the
// sign-in behind the dOdede login box; the calling application runs it at start-up.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/DefdOdede.h"

#include <QString>
#include <memory>

class TLigneFEC;

class TDataModuleConnexionPlugdOdede : public TDataModuleConnexionPlug {
public:
    using TDataModuleConnexionPlug::TDataModuleConnexionPlug;

    // --- The base's slots.
    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    void AlimenterTabBalanceLiaison(std::int16_t Exercice) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;
    bool RecuperationFECAvecSplash() override;
    // The session checked first, then LireInfos under the splash; LPlug takes a copy.
    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;

    // --- The connector's own operations.
    // Reached by no flow of the common layer (its dispatch has no dOdede branch).
    bool RecupererDossierClientdOdede(const QString &CodeClient);
    // -2 description only, -1 the monthly period, 0 to 4 the years N to N-4.
    void AlimenterLiaisondOdede(std::int16_t Exercice);
    void AlimenterFECLiaisondOdede(std::int16_t Exercice, bool ADepuisGrandLivre);
    // The FEC export of every fiscal year of the result. A year whose dates dOdede does not
    // know gets no file (never an empty one) and its message.
    bool RecuperationFEC(bool AAvecSplash);
    void AffecterTabExercicesdOdede(bool Liaison);
    void AffecterExercicesListesdOdede(int Indice, const StructExercicedOdede &Exercice);
    void AffecterExercicedOdede(int Indice, const StructExercicedOdede &Exercice);

    static std::unique_ptr<TLigneFEC> EcritureVersLigneFEC(const StructEcritureDOdede &Ecriture);
    static std::unique_ptr<TLigneFEC> GrandLivreVersLigneFEC(const StructGrandLivredOdede &Ligne);
};

// Registers the module's factory and the login box's sign-in; idempotent.
void InstallerConnecteurdOdede();
