/*
 * Turns the service's JSON replies into plain structs, where nested structs stand for nested
 * objects and vectors for arrays. A ZEL_RECORD line in each struct names the type, the unit and
 * the fields, so a new member has to be added there as well as declared. Some replies wrap their
 * array in an object, and a small envelope struct takes that outer level. The extern objects at
 * the end are where the code that calls the service and the code that reads the results meet. They
 * are declared here and need exactly one definition in a source file.
 */
#pragma once
// The records the Cegid On Demand services answer with (names matched without regard to
// case) and the process-wide tables holding the last replies, read by its data module.
#include "foundation/GlobalJson.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

// Both members are text, isGlobalPassword included, so a reader compares strings rather than
// testing a bool.
struct StructDossierRight {
    QString hashedGlobalPassword, isGlobalPassword;
    ZEL_RECORD(StructDossierRight, "DefCegidOd", ZEL_FIELD(hashedGlobalPassword), ZEL_FIELD(isGlobalPassword))
};

struct StructDossierApplicationProtect {
    QString exeName, hashedPassword;
    ZEL_RECORD(StructDossierApplicationProtect, "DefCegidOd", ZEL_FIELD(exeName), ZEL_FIELD(hashedPassword))
};

// DossierRight is held by value, so it exists even in a default-built entry, with empty strings.
// The struct itself cannot tell an absent right from a blank one.
struct StructListeDossierCegidOd {
    QString NoDossier, Description, TypeDossier;
    StructDossierRight DossierRight;
    std::vector<StructDossierApplicationProtect> DossierApplicationProtect;
    ZEL_RECORD(StructListeDossierCegidOd, "DefCegidOd", ZEL_FIELD(NoDossier), ZEL_FIELD(Description),
               ZEL_FIELD(TypeDossier), ZEL_FIELD(DossierRight), ZEL_FIELD(DossierApplicationProtect))
};

// Repeats the first three fields of the list entry but shares no base with it, so moving data
// between the two goes field by field.
struct StructDossierCegidOd {
    QString NoDossier, Description, TypeDossier;
    std::int32_t PersonCode = 0;
    QString PersonId;
    std::int32_t TypePerson = 0;
    // In the French numbering, SIREN (nine digits) followed by NIC (five digits) makes the SIRET:
    // 123456789 and 00012 give 12345678900012. Kept as text, the leading zeros of the NIC survive.
    QString LegalStatus, SIREN, NIC, CodeINSEE, CodeNAF;
    ZEL_RECORD(StructDossierCegidOd, "DefCegidOd", ZEL_FIELD(NoDossier), ZEL_FIELD(Description), ZEL_FIELD(TypeDossier),
               ZEL_FIELD(PersonCode), ZEL_FIELD(PersonId), ZEL_FIELD(TypePerson), ZEL_FIELD(LegalStatus),
               ZEL_FIELD(SIREN), ZEL_FIELD(NIC), ZEL_FIELD(CodeINSEE), ZEL_FIELD(CodeNAF))
};

struct StructAdresseDossierCegidOd {
    // The same address can appear split into parts and as the free lines Address1 to Address3;
    // nothing here keeps the two forms in agreement.
    QString StreetNumber, StreetNumberPrecision, StreetType, StreetName, Address1, Address2, Address3, ZipCode, City,
        Country, Residence, Building, Stairs, Stage, ApartmentNumber;
    ZEL_RECORD(StructAdresseDossierCegidOd, "DefCegidOd", ZEL_FIELD(StreetNumber), ZEL_FIELD(StreetNumberPrecision),
               ZEL_FIELD(StreetType), ZEL_FIELD(StreetName), ZEL_FIELD(Address1), ZEL_FIELD(Address2),
               ZEL_FIELD(Address3), ZEL_FIELD(ZipCode), ZEL_FIELD(City), ZEL_FIELD(Country), ZEL_FIELD(Residence),
               ZEL_FIELD(Building), ZEL_FIELD(Stairs), ZEL_FIELD(Stage), ZEL_FIELD(ApartmentNumber))
};

struct StructTelephoneEmailDossierCegidOd {
    QString Phone1, Phone2, Phone3, Email, WebSite;
    ZEL_RECORD(StructTelephoneEmailDossierCegidOd, "DefCegidOd", ZEL_FIELD(Phone1), ZEL_FIELD(Phone2), ZEL_FIELD(Phone3),
               ZEL_FIELD(Email), ZEL_FIELD(WebSite))
};

// Serves as a part of a contact and, alone, as the type of ContactPrincipalCegidOd, so a change
// here reaches both.
struct StructAnnuaryContactIdentification {
    QString FirstName, LastName;
    ZEL_RECORD(StructAnnuaryContactIdentification, "DefCegidOd", ZEL_FIELD(FirstName), ZEL_FIELD(LastName))
};

struct StructAnnuaryContactCommunication {
    QString Phone, MobilePhone, Email, Job;
    ZEL_RECORD(StructAnnuaryContactCommunication, "DefCegidOd", ZEL_FIELD(Phone), ZEL_FIELD(MobilePhone),
               ZEL_FIELD(Email), ZEL_FIELD(Job))
};

struct StructListOfContactCegidOd {
    // Both flags start false, and the type does not stop several contacts from having Main set.
    bool Main = false, Closed = false;
    StructAnnuaryContactIdentification AnnuaryContactIdentification;
    StructAnnuaryContactCommunication AnnuaryContactCommunication;
    ZEL_RECORD(StructListOfContactCegidOd, "DefCegidOd", ZEL_FIELD(Main), ZEL_FIELD(Closed),
               ZEL_FIELD(AnnuaryContactIdentification), ZEL_FIELD(AnnuaryContactCommunication))
};

// Envelope whose inner vector has the same type as ListeContactsCegidOd, so it can be assigned
// there directly.
struct StructReponseContactCegidOd {
    std::vector<StructListOfContactCegidOd> contacts;
    ZEL_RECORD(StructReponseContactCegidOd, "DefCegidOd", ZEL_FIELD(contacts))
};

// Dates as "yyyy-mm-dd" in their first ten characters.
struct StructExerciceCegidOd {
    QString Id, Description, ShortDescription, DateStart, DateEnd, StateComptable;
    ZEL_RECORD(StructExerciceCegidOd, "DefCegidOd", ZEL_FIELD(Id), ZEL_FIELD(Description), ZEL_FIELD(ShortDescription),
               ZEL_FIELD(DateStart), ZEL_FIELD(DateEnd), ZEL_FIELD(StateComptable))
};

struct StructBalanceCegidOd {
    QString Id, Description;
    // There is no net column: a reader derives it, for example a Debit of 150.00 and a Credit of
    // 40.00 give 110.00.
    rtl::Currency Debit, Credit;
    ZEL_RECORD(StructBalanceCegidOd, "DefCegidOd", ZEL_FIELD(Id), ZEL_FIELD(Description), ZEL_FIELD(Debit),
               ZEL_FIELD(Credit))
};

struct StructReponseBalanceCegidOd {
    std::vector<StructBalanceCegidOd> generalsAccountsBalanceReport;
    ZEL_RECORD(StructReponseBalanceCegidOd, "DefCegidOd", ZEL_FIELD(generalsAccountsBalanceReport))
};

struct StructJetonCegidOd {
    QString access_token, token_type;
    // As in OAuth 2.0 this is a lifetime in seconds, not a clock time: 3600 received at 10:00 runs
    // out at 11:00, so the time of receipt has to be kept elsewhere.
    std::int32_t expires_in = 0;
    QString refresh_token;
    ZEL_RECORD(StructJetonCegidOd, "DefCegidOd", ZEL_FIELD(access_token), ZEL_FIELD(token_type), ZEL_FIELD(expires_in),
               ZEL_FIELD(refresh_token))
};

struct StructUser {
    QString id, name, logon;
    ZEL_RECORD(StructUser, "DefCegidOd", ZEL_FIELD(id), ZEL_FIELD(name), ZEL_FIELD(logon))
};
using ArrayListeUtilisateurs = std::vector<StructUser>;

struct StructReponseUsers {
    ArrayListeUtilisateurs Users;
    ZEL_RECORD(StructReponseUsers, "DefCegidOd", ZEL_FIELD(Users))
};

struct StructMessageErreurCegidOd {
    QString MessageSimple, exceptionMessage, exceptionType;
    // MessageSimple is tied to the key "message" by JSONNom; the other two fields use their own
    // names as keys, so renaming them changes what is matched.
    ZEL_RECORD(StructMessageErreurCegidOd, "DefCegidOd", ZEL_FIELD(MessageSimple, JSONNom(QStringLiteral("message"))),
               ZEL_FIELD(exceptionMessage), ZEL_FIELD(exceptionType))
};

// The last replies; one connector operation runs at a time, so no lock.
extern std::vector<StructListeDossierCegidOd> ListeDossiersCegidOd;
extern StructDossierCegidOd DossierCegidOd;
extern StructAdresseDossierCegidOd AdresseDossierCegidOd;
extern StructTelephoneEmailDossierCegidOd TelephoneEmailDossierCegidOd;
extern std::vector<StructListOfContactCegidOd> ListeContactsCegidOd;
// Carries the two name fields but no phone, e-mail or job; those remain in the entries of
// ListeContactsCegidOd.
extern StructAnnuaryContactIdentification ContactPrincipalCegidOd;
extern std::vector<StructExerciceCegidOd> ListeExercicesCegidOd;
extern std::vector<StructBalanceCegidOd> ListeBalanceCegidOd;
extern ArrayListeUtilisateurs ListeUtilisateursCegidOd;
extern StructMessageErreurCegidOd ErreurCegidOd;
