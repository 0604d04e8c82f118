#pragma once
// The Cegid PGI Expert connector: the client files listed in DB000000.dbo.DOSSIER, one
// database "DB" + client code per client, its description (SOCIETE), fiscal years
// (EXERCICE) and period balances summed by the server from ECRITURE and GENERAUX.
//
// Statements are rendered by the dialect of DialectePGI.h; dates and names compared with
// column values travel as parameters.
#include "connectors/DataModuleConnexionPlug.h"

#include <QString>
#include <cstdint>

class TDataModuleConnexionPlugPGI : public TDataModuleConnexionPlug {
public:
    explicit TDataModuleConnexionPlugPGI(rtl::TComponent *AOwner = nullptr);

    // --- Slots of the base.
    bool LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC) override;
    void ConstruireChaineConnexion(const QString &ParamDataSource) override;
    void AffecterDescription(StructDescriptionPlug &Description, bool ModeListe) override;
    bool RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure) override;
    void ExecuterRequetes(const QString &ARequeteDossier, const QString &ARequeteExercices,
                          bool AvecDonneesComptables) override;
    bool SelectionExercice(const QString &DateN) override;
    bool SelectionClient(bool ModeGED) override;
    void ExecuterRequeteBalanceMensuelle() override;
    bool RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients) override;

    bool SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche, bool AvecDonneesComptables,
                             bool ImportFEC) override;
    using TDataModuleConnexionPlug::SynchroniserDossier;
    bool LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison) override;

    // --- Its own operations.
    bool RecupererDossierClientPGI(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &LPlug);
    // Whether the server accepts the login; a warning when it does not.
    bool TestConnexion(const QString &ALogin, const QString &AMotPasse, const QString &ANomServeur);
    void AffecterTabExercicesPGI();

    void RecupererNomBaseEtCodeClient(const QString &Code);
    // Whether the client database is on the server. A server that cannot be reached, or a
    // check that fails, is not a database found: the answer is false.
    bool VerifierExistanceDossier(const QString &Serveur);
    void ExecuterRequeteBalance(const QString &ARequeteBalance, std::int16_t Exercice, rtl::TDateTime Debut,
                                rtl::TDateTime Fin);
    void AffecterListeExercicesPlug(std::int16_t IndiceExercice, const StructExercice &Exercice);
    void AffecterExercicePGI(std::int16_t IndiceExercice, const StructExercice &Exercice);

    // --- The statements, as the dialect writes them.
    static QString RequeteListeClients();
    static QString RequeteDescription(const QString &Base);
    static QString RequeteExercices(const QString &Base);
    // The years that ended before the one parameter.
    static QString RequeteExercicesAvant(const QString &Base);
    // The balance of a period: four parameters, the first and last day twice.
    static QString RequeteBalance(const QString &Base);

private:
    void QueryExercicesAfterOpen(db::TADOQuery &DataSet);
    void installerEvenementsPGI();
    // The balance of [Debut, Fin] as year Exercice, with the warning when it holds nothing.
    void BalancePeriode(std::int16_t Exercice, const QString &Debut, const QString &Fin);
    bool BalanceVide() const;
};

// Registers the module's factory with the common layer; idempotent. The calling
// application runs it at start-up.
void InstallerConnecteurPGI();
