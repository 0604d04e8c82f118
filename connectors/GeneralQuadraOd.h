#pragma once
// The Quadra On Demand web-service client: the browser sign-in (implicit grant) and its
// ten-hour token reuse, and the client list, fiscal years, trial balance and entry requests,
// each a POST with its values in the query and an empty form. Replies land in the tables of
// DefQuadraOd.h. Every request goes through the shared connector web client.
//
// Settings: ZEL_QUADRAOD_URL, the service's base address; ZEL_ONDEMAND_CLIENT_ID, the OAuth2
// client id shared with the Cegid On Demand sign-in.
//
// A paged answer is read whole or not at all: a page that fails makes the request fail and
// leaves no partial list behind (a missing page would pass for a complete list or FEC).
#include "connectors/DefQuadraOd.h"
#include "connectors/OnDemandCommun.h"

#include <QString>

QString UrlQuadraOd();

// The body of the last reply, or the error text after a failure.
extern QString ReponseQuadraOd;
// The last error message shown; emptied at the start of each request.
extern QString MessageErreurQuadraOd;

// A token younger than ten hours installed on the shared client, else the sign-in.
bool RecupererJetonQuadraOdValide();
// The browser sign-in; Forcer drops the current token first (and puts it back on failure).
// From a worker thread the window is shown by the main thread.
bool GetJetonQuadraOd(bool Forcer);

// Page and the pages after it; page 1 (or below) replaces the list, later pages append.
bool GetListeDossiersQuadraOd(int Page);
// The client of that code (case ignored) into DossierQuadraOd; the list is read first when empty.
bool GetDossierQuadraOd(const QString &CodeClient);
// The client's fiscal years: all of them, oldest first, or the five slots N-4..N ending on
// the calling application's year N.
bool GetExercicesQuadraOd(const QString &CodeClient, bool TousExercices);
bool GetBalanceQuadraOd(const QString &CodeClient, const QString &DateDeb, const QString &DateFin);
// The entries of the period from Page on; dates left out of the query when empty.
bool GetEcrituresQuadraOd(const QString &CodeClient, const QString &DateDeb, const QString &DateFin, int Page);

// What the unit gives back at shutdown: the shared client and the two texts.
void LibererGeneralQuadraOd();
