#pragma once
// The Cegid On Demand web-service client: the token (refresh grant, else the browser
// sign-in, whose reply comes as JSON under "SaasAdminToken"), the user's e-mail read from
// the token and the user it names, the user's folders and the folder password check, the
// folder's annuary, fiscal years and trial balance. Replies land in the tables of
// DefCegidOd.h; every request goes through the shared connector web client.
//
// Settings: ZEL_CEGIDOD_ADMIN_URL (token endpoint's service) and ZEL_CEGIDOD_API_URL (data
// requests), ZEL_CEGIDOD_CONSUMER_ID and ZEL_CEGIDOD_CONSUMER_SECRET, and the OAuth2 client
// id shared with Quadra On Demand (ZEL_ONDEMAND_CLIENT_ID). The consumer secret goes in
// request bodies only: never in an address a browser shows or a trace line.
#include "connectors/DefCegidOd.h"

#include <QString>

QString UrlAdminCegidOd();
QString UrlApiCegidOd();
QString ConsumerIdCegidOd();
QString ConsumerSecretCegidOd();

extern QString ReponseCegidOd;
extern QString MessageErreurCegidOd;

// The stored token probed and renewed (refresh grant, then the browser sign-in).
bool RecupererJetonCegidOdValide();
// RefreshToken empty: the browser sign-in (shown by the main thread from a worker).
bool GetJetonCegidOd(const QString &RefreshToken);
bool TestConnexion();
// The id of the user of that e-mail; with several, the user picks one. Empty when none.
QString GetUserId(const QString &Email);
void EcrireIdUtilisateurCegidOd(const QString &Nom, const QString &Id);
bool GetListDossiersForUser();
// Whether the folder ParamsPlug.CodeClient may be opened, its password asked when protected.
bool TesterDossieravecMotdePasse();
bool GetDossierForUser(const QString &CodeClient);
bool GetListOfContactCegidOd();
bool GetAdresseDossierCegidOd();
bool GetTelephoneEmailDossierCegidOd();
// All years in the order received, or the slots N-4..N ending on year N of the application.
bool GetListExercices(bool TousExercices);
bool GetBalance(const QString &DateStart, const QString &DateEnd, const QString &FiscalYear);

// The e-mail a token carries after `//email/customerId":"`; empty without one.
QString EmailDepuisJetonCegidOd(const QString &Jeton);
// Base64 of the SHA-256 of the first eight characters, upper-cased, in UTF-8.
QString HashMotDePasseCegidOd(const QString &MotDePasse);

void LibererGeneralCegidOd();
