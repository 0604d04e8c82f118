#pragma once
// The records the Fulll web API answers with, the description of the client being
// imported, and the four lists the Fulll client fills and its data module reads. One of
// each per process; the connector uses them from one thread at a time.
#include "foundation/GlobalJson.Serialiseur.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

// Named as the API's own records; the namespace keeps them apart from the other connectors'.
namespace DefFulll {

struct structAdresseClient {
    QString Adresse;
    QString ComplementAdresse1;
    QString ComplementAdresse2;
    QString CodePostal;
    QString Ville;
    ZEL_RECORD(structAdresseClient, "DefFulll", ZEL_FIELD(Adresse, JSONNom("address")),
               ZEL_FIELD(ComplementAdresse1, JSONNom("first_additional_address")),
               ZEL_FIELD(ComplementAdresse2, JSONNom("second_additional_address")),
               ZEL_FIELD(CodePostal, JSONNom("zip_code")), ZEL_FIELD(Ville, JSONNom("city")))
};

// One company; Database is its code, the client code everywhere in the connector.
struct StructClient {
    std::uint64_t id = 0;
    QString Name;
    QString Database;
    bool IsProtected = false;
    QString Siret;
    structAdresseClient Adresse;
    ZEL_RECORD(StructClient, "DefFulll", ZEL_FIELD(id, JSONNom("id")), ZEL_FIELD(Name, JSONNom("corporate_name")),
               ZEL_FIELD(Database, JSONNom("file_number")), ZEL_FIELD(IsProtected, JSONNom("vip")),
               ZEL_FIELD(Siret, JSONNom("siret")), ZEL_FIELD(Adresse, JSONNom("address")))
};

// One fiscal year; dates as dd/mm/yyyy texts.
struct StructExercice {
    QString Name;
    QString Debut;
    QString Fin;
    QString State;
    ZEL_RECORD(StructExercice, "DefFulll", ZEL_FIELD(Name, JSONNom("code")), ZEL_FIELD(Debut, JSONNom("datestart")),
               ZEL_FIELD(Fin, JSONNom("dateend")), ZEL_FIELD(State, JSONNom("closed")))
};

struct StructBalanceSituation {
    QString AccountName;
    QString AccountNumber;
    QString ExerciceStart;
    QString ExerciceEnd;
    QString PeriodStart;
    QString PeriodEnd;
    double Credit = 0;
    double Debit = 0;
    double Balance = 0;
    QString TypeCompte;
    ZEL_RECORD(StructBalanceSituation, "DefFulll", ZEL_FIELD(AccountName, JSONNom("label")),
               ZEL_FIELD(AccountNumber, JSONNom("account")), ZEL_FIELD(ExerciceStart), ZEL_FIELD(ExerciceEnd),
               ZEL_FIELD(PeriodStart, JSONNom("period")), ZEL_FIELD(PeriodEnd), ZEL_FIELD(Credit, JSONNom("credit")),
               ZEL_FIELD(Debit, JSONNom("debit")), ZEL_FIELD(Balance, JSONNom("balance")),
               ZEL_FIELD(TypeCompte, JSONNom("type")))
};

struct structAccount {
    std::uint64_t Id = 0;
    QString Number;
    QString LabelAccount;
    QString TypeCompte;
    QString CollectiveNumber;
    QString CollectiveLabel;
    double Credit = 0;
    double Debit = 0;
    double Balance = 0;
    ZEL_RECORD(structAccount, "DefFulll", ZEL_FIELD(Id, JSONNom("id")), ZEL_FIELD(Number, JSONNom("number")),
               ZEL_FIELD(LabelAccount, JSONNom("label")), ZEL_FIELD(TypeCompte, JSONNom("type")),
               ZEL_FIELD(CollectiveNumber, JSONNom("collective_number")),
               ZEL_FIELD(CollectiveLabel, JSONNom("collective_label")), ZEL_FIELD(Credit, JSONNom("credit")),
               ZEL_FIELD(Debit, JSONNom("debit")), ZEL_FIELD(Balance, JSONNom("balance")))
};

using ArrayListeClient = std::vector<StructClient>;
using ArrayListeExercice = std::vector<StructExercice>;
using ArrayListeBalanceSituation = std::vector<StructBalanceSituation>;
using ArrayListeComptes = std::vector<structAccount>;

// The client being imported, filled by the data module (never read from JSON).
struct StructDossier {
    std::uint64_t id = 0;
    QString Database, InternalCode, LegalName, MainActivity, ExecutiveStatus, LastName, FirstName, Mobile,
        Address_building, Address_street, Address_postCode, Address_town, Address_country, CodeNAF, Email, Fax, Tel,
        SIREN, SIRET;
    bool VatPayer = false;
    QString ExerciceStart_N, ExerciceEnd_N, ExerciceEnd_N1, ExerciceEnd_N2, ExerciceEnd_N3, ExerciceEnd_N4,
        BusinessType, TaxationRegime, Title;
    std::int32_t ExerciceDurationN = 0, ExerciceDurationN1 = 0, ExerciceDurationN2 = 0, ExerciceDurationN3 = 0,
                 ExerciceDurationN4 = 0;
    bool Password = false;
};

extern ArrayListeClient TabClientsFulll;
extern StructDossier DossierFulll;
extern ArrayListeBalanceSituation TabBalancesFulll;
extern ArrayListeExercice TabExercicesFulll;

} // namespace DefFulll
