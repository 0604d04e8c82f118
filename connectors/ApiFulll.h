#pragma once
// The client of the Fulll accounting web API: OAuth2 sign-in through the token-keeping
// client (provider "Fulll"), the company the user chose while signing in, the company
// list, a company's fiscal years, its trial balance with the customer and supplier
// accounts folded into their collective accounts. Results go into the lists of DefFulll.
//
// Settings: ZEL_FULLL_URL, the API's base address when "Commun.ini" names none.
#include "connectors/DefFulll.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "web/GlobalWeb.OAuth2.h"

#include <QString>
#include <cstdint>
#include <memory>

class TApiFulll : public TWebClient_OAuth2 {
public:
    TApiFulll();

    QString ClassName() const override { return QStringLiteral("TApiFulll"); }

    // The Fulll company every accounting request is made for; 0 for none.
    std::uint64_t CompanyId() const { return FCompanyId; }
    void SetCompanyId(std::uint64_t Value) { FCompanyId = Value; }

    // The base address, ending with "/": [Plug] "UrlServeurFulll" of "Commun.ini" in the
    // shared data folder, whose presence also makes Fulll the active connector.
    static QString LireUrlServeur();
    bool VerifierUtilisateurConnecte();
    // Every page of the company list into TabClientsFulll; one failed page fails it all.
    bool GetCompanies();
    bool GetExercices(const QString &DateMax);
    // The balance of a range of months, or of the fiscal year of that code, folded. The
    // customer and supplier accounts are read first: when one of their pages cannot be
    // read the balance is not requested, TabBalancesFulll is emptied and the answer is
    // false, so a balance is never folded with part of the accounts.
    bool GetBalances(rtl::TDateTime DateDebut, rtl::TDateTime DateFin);
    bool GetBalances(const QString &ACode);
    bool GetComptes(const QString &ACode, int APage, int &ANbPages, DefFulll::ArrayListeComptes &ATabComptes);
    // Whether the last GetBalances failed on a page of the accounts.
    bool EchecPagination() const { return FEchecPagination; }

    static void TrierExercices();
    static void CompenserDebitCredit(DefFulll::ArrayListeBalanceSituation &Lignes);
    static rtl::TFormatSettings FormatDateFulll();

protected:
    void BeforeNavigateAuthentification(TWebAuthent &Sender, QString &URL, QString &Method, rtl::TStrings &Headers,
                                        QByteArray &Content) override;
    // A token that lapses while a worker reads is renewed by the main thread: the sign-in
    // window is a main-thread window.
    void NotifierAvantEnvoi(const QString &Method, const QString &Url, const QByteArray &Body) override;

private:
    bool GetCompanies(int APage, int &ANbPages, DefFulll::ArrayListeClient &ATabDossiers);
    bool ChargerComptes(const QString &ACode, DefFulll::ArrayListeComptes &TabListeComptes);
    bool GetBalances(const rtl::TStrings &Params);
    static void AjouterTabTempListeComptes(const DefFulll::ArrayListeComptes &Source,
                                           DefFulll::ArrayListeComptes &Destination);
    static QStringList GetDistinctCollectiveNumber(const DefFulll::ArrayListeComptes &ATabListeComptes);
    static int RechercheCompte(const QString &AAccountNumber);
    static void TraitementCompteCentralisateur(const QStringList &AslCollectiveNumber,
                                              const DefFulll::ArrayListeComptes &ATabListeComptes);
    void DefinirSociete(bool AvecSociete);
    // The trace line and the warning of an answer other than 200.
    void SignalerErreur(const QString &Operation, const TWebResponse &Reponse);

    std::uint64_t FCompanyId = 0;
    bool FEchecPagination = false;
    int FDernierStatut = 0; // of the last account page
};

// The process's instance, made on first use.
TApiFulll &ApiFulll();
// Frees it (tests, and the end of the process).
void LibererApiFulll();

// The warning box captioned "FULLL": the message between double quotes, two line breaks
// and "Relancez le traitement, si le problème persiste contactez FULLL.".
void AfficherAvertissementFulll(const QString &Message);
