#pragma once
// The client of the MyUnisoft web API: the firm's sign-in by mail address and password
// (the token kept until its expiry), the partner and society headers, and the four reads
// (society list, one society, its fiscal years, a balance), their replies kept in the
// unit-wide results below for the MyUnisoft data module.
//
// Settings (environment): ZEL_MYUNISOFT_URL, the API's base address; ZEL_MYUNISOFT_SECRET,
// the partner secret (never traced); ZEL_MYUNISOFT_PAGE, the query parameter that asks a
// page of the society list beyond the first ("page" by default).
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct StructFirmMyUnisoft {
    QString id;
    QString label;
    ZEL_RECORD(StructFirmMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(id), ZEL_FIELD(label))
};

struct StructJetonMyUnisoft {
    QString api_token;
    QString expiresIn;
    std::vector<StructFirmMyUnisoft> firm;
    ZEL_RECORD(StructJetonMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(api_token), ZEL_FIELD(expiresIn), ZEL_FIELD(firm))
};

struct StructDetailError {
    QString url, method, requestedAt, correlationId;
    ZEL_RECORD(StructDetailError, "GeneralMyUnisoft", ZEL_FIELD(url), ZEL_FIELD(method), ZEL_FIELD(requestedAt),
               ZEL_FIELD(correlationId))
};

struct StructContenuError {
    QString code;
    QString message;
    StructDetailError details;
    ZEL_RECORD(StructContenuError, "GeneralMyUnisoft", ZEL_FIELD(code), ZEL_FIELD(message), ZEL_FIELD(details))
};

struct StructErrorMessageMyUnisoft {
    StructContenuError error;
    ZEL_RECORD(StructErrorMessageMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(error))
};

struct StructDossierMyUnisoft {
    QString ape, name, step, insee, siret, status, address;
    rtl::Currency capital;
    QString country;
    bool secured = false;
    bool analytics = false;
    std::int32_t member_id = 0;
    QString road_type, complement, coordonnee;
    std::int32_t society_id = 0;
    QString address_bis, companyType, mail_liasse, postal_code;
    bool safe_status = false;
    QString street_name, address_number;
    std::int32_t id_type_company = 0;
    QString folder_reference;
    ZEL_RECORD(StructDossierMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(ape), ZEL_FIELD(name), ZEL_FIELD(step),
               ZEL_FIELD(insee), ZEL_FIELD(siret), ZEL_FIELD(status), ZEL_FIELD(address), ZEL_FIELD(capital),
               ZEL_FIELD(country), ZEL_FIELD(secured), ZEL_FIELD(analytics), ZEL_FIELD(member_id),
               ZEL_FIELD(road_type), ZEL_FIELD(complement), ZEL_FIELD(coordonnee), ZEL_FIELD(society_id),
               ZEL_FIELD(address_bis), ZEL_FIELD(companyType), ZEL_FIELD(mail_liasse), ZEL_FIELD(postal_code),
               ZEL_FIELD(safe_status), ZEL_FIELD(street_name), ZEL_FIELD(address_number),
               ZEL_FIELD(id_type_company), ZEL_FIELD(folder_reference))
};

struct StructDossiersMyUnisoft {
    std::int32_t row_numbers = 0;
    std::int32_t pages_number = 0;
    std::vector<StructDossierMyUnisoft> society_array;
    ZEL_RECORD(StructDossiersMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(row_numbers), ZEL_FIELD(pages_number),
               ZEL_FIELD(society_array))
};

struct StructApeMyUnisoft {
    QString id, label, value;
    ZEL_RECORD(StructApeMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(id), ZEL_FIELD(label), ZEL_FIELD(value))
};

struct StructCityMyUnisoft {
    QString label, value;
    ZEL_RECORD(StructCityMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(label), ZEL_FIELD(value))
};

struct StructUnDossierMyUnisoft {
    StructApeMyUnisoft ape;
    std::int32_t society_id = 0;
    QString name, siret, activity, address_number, street_name, postal_code, country;
    StructCityMyUnisoft city;
    ZEL_RECORD(StructUnDossierMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(ape), ZEL_FIELD(society_id), ZEL_FIELD(name),
               ZEL_FIELD(siret), ZEL_FIELD(activity), ZEL_FIELD(address_number), ZEL_FIELD(street_name),
               ZEL_FIELD(postal_code), ZEL_FIELD(country), ZEL_FIELD(city))
};

struct StructExerciceMyUnisoft {
    std::int32_t exercice_id = 0;
    QString start_date, label, end_date; // eight digits, year first
    bool closed = false;
    bool blocked = false;
    std::int32_t duration = 0; // months
    rtl::Currency result, ca;
    QString closed_at;
    std::int32_t closed_by = 0;
    ZEL_RECORD(StructExerciceMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(exercice_id), ZEL_FIELD(start_date),
               ZEL_FIELD(label), ZEL_FIELD(end_date), ZEL_FIELD(closed), ZEL_FIELD(blocked), ZEL_FIELD(duration),
               ZEL_FIELD(result), ZEL_FIELD(ca), ZEL_FIELD(closed_at), ZEL_FIELD(closed_by))
};

struct StructBalanceMyUnisoft {
    QString NumeroCompte, LibelleCompte;
    rtl::Currency SoldeDebit, SoldeCredit;
    ZEL_RECORD(StructBalanceMyUnisoft, "GeneralMyUnisoft", ZEL_FIELD(NumeroCompte), ZEL_FIELD(LibelleCompte),
               ZEL_FIELD(SoldeDebit), ZEL_FIELD(SoldeCredit))
};

// --- Unit-wide results (one MyUnisoft import at a time).
extern QString ReponseMyUnisoft;
extern std::vector<StructDossierMyUnisoft> TabSocietesMyUnisoft;
extern StructUnDossierMyUnisoft DossierMyUnisoft;
extern std::vector<StructExerciceMyUnisoft> TabExercicesMyUnisoft;
extern std::vector<StructBalanceMyUnisoft> TabBalanceMyUnisoft;
extern StructErrorMessageMyUnisoft ErreurMyUnisoft;
extern StructContenuError ContenuErreurMyUnisoft;
extern StructJetonMyUnisoft JetonRecuMyUnisoft;

// --- Settings.
QString UrlMyUnisoft();
QString SecretPartenaireMyUnisoft();
QString ParametrePageMyUnisoft();

// --- Sign-in.
// A valid token on the shared web client, signing in when there is none or it has expired.
bool VerifierJetonMyUnisoft();
// Signs in through the login box; with Forcer, even when a token exists (a cancelled
// forced sign-in keeps the former token).
bool GetJetonMyUnisoft(bool Forcer);
bool GenererJetonMyunisoft();
bool GetJetonUtilisateurMyUnisoft(const QString &Mail, const QString &MotDePasse);

// What asks the firm's login: AfficherParamsConnexionGenerique unless tests put their own.
// Login comes in filled and goes back as typed; false when cancelled.
using TSaisieIdentifiantsMyUnisoft = std::function<bool(const QString &Titre, QString &Login, QString &MotDePasse)>;
TSaisieIdentifiantsMyUnisoft DefinirSaisieIdentifiantsMyUnisoft(TSaisieIdentifiantsMyUnisoft Saisie);

// --- Reads.
// Every page of the firm's societies; a page that fails fails the list.
bool GetListeDossiersMyUnisoft();
bool GetDossierMyUnisoft(const QString &SocieteId);
// Every year (Tous), or the five aligned on the client file's year N.
bool GetExercicesMyUnisoft(const QString &SocieteId, bool Tous);
// Dates as "dd/mm/yyyy".
bool GetBalanceMyUnisoft(const QString &SocieteId, const QString &DateDebut, const QString &DateFin);

// --- Conversions (rtl::EConvertError for a text that does not read) and headers.
rtl::TDateTime DateDepuisTexteMyUnisoft(const QString &Texte);
QString TexteDateMyUnisoft(const QString &Texte);
rtl::TDateTime DateExpirationMyUnisoft(const QString &Texte);
void AjouterSecretPartenaireMyUnisoft();
void DefinirSocieteMyUnisoft(const QString &Id);
void RetirerSocieteMyUnisoft();
