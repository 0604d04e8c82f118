#pragma once
// The Pennylane firm API for the Pennylane connector: the PKCE sign-in in the embedded
// sign-in window, whose token is kept in ParamsPlug (and for the user) until it expires,
// the paged companies, a company's fiscal years and its trial balance. Every request goes
// through the shared connector web client with the bearer token.
//
// Settings: ZEL_PENNYLANE_URL, the host of the Pennylane application and of its API;
// ZEL_PENNYLANE_CLIENT_ID and ZEL_PENNYLANE_CLIENT_SECRET, the OAuth2 client (defaults:
// the connector's own). The secret goes in the token request only, never in a trace.
//
// A paged answer is read whole or not at all: a page that fails makes the operation answer
// false and leaves no part of the answer behind.
#include "connectors/DefPennylane.h"
#include "web/GlobalWeb.h"

#include <QString>

QString UrlPennylane();
QString ClientIdPennylane();
QString ClientSecretPennylane();

bool VerifierJetonPennylane();
// The interactive sign-in; Renew forgets the current token first and puts it back when
// the sign-in does not go through. Shown by the main thread whatever thread asks.
bool GetJetonPennylane(bool Renew);
// Companies from that page on into TabClientsPennylane (page 1 empties it first).
bool GetListeDossiersPennylane(int Page);
bool GetDossierPennylane(const QString &Id);
bool GetExercicesPennylane(const QString &Id, bool All);
bool GetPageExercicesPennylane(ArrayListeExerciePennylane &List, const QString &Id, bool All, int Page);
// The trial balance of DateDebut .. DateFin (texts in the process's short date format) from
// that page on; page 1 empties BalancesPennylane first.
bool GetBalancePennylane(const QString &Id, const QString &DateDebut, const QString &DateFin, int Page);
// Whether the last GetBalancePennylane failed past its first page.
bool EchecPaginationPennylane();
void TraiterErreurPennylane(const TWebResponse &Reponse, const QString &Fonction, bool Afficher);
