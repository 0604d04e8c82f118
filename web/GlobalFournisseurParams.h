#pragma once
// The maker's provider-parameter service: its base URL from the command line, the signed
// requests ("Tevno-Application", "Tevno-Timestamp", "Tevno-Signature": an HMAC-SHA256 over
// the request and a time stamp corrected by the service's clock), the provider parameters
// fetched by the URL of the provider's API, with their "$Crypt:" values deciphered.
//
// Settings (environment; the built-in values apply when they are unset or empty):
//   ZEL_FOURNISSEUR_PARAMS_CLE   the key shared with the service
//   ZEL_API_TEVNO_HOTE           host of the production service
//   ZEL_API_TEVNO_HOTE_TEST      host of the test back-end ("dev", "test", "preprod")
//   ZEL_API_TEVNO_LOCAL          host:port of the local development server ("local")
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TWebClient;

// The base URL chosen by "serveur_api_tevno=" (or "serveur_api_tevno"); ends with "/".
QString RecupererUrlServeurApi();

// The key text, built at run time; never written to a file or a trace.
QString RecupererCleFournisseurParams();

// The current Unix time in seconds corrected by the service's clock. The first call (and
// every call until a measurement is kept) asks the service; when it cannot tell, the local
// time is used for that call. Any thread.
std::int64_t RecupererTimestampServeur();
// Forgets the measured clock offset (the end of the process, tests).
void ReinitialiserDecalageHorloge();

// Sets the three signature headers on the client. Without a catalogue row for the running
// application, "Tevno-Application" is left out and the GUID signed is empty.
void SignerRequete(TWebClient &client, std::int64_t timestamp, const QString &method, const QString &url,
                   const QByteArray &body);

// Lower-case hexadecimal HMAC-SHA256, keyed by the key's UTF-8 bytes, of GUID, method in
// upper case and URL in Windows-1252, the body bytes, then the time stamp in decimal.
QString CalculerSignature(const QString &key, const QString &applicationGuid, std::int64_t timestamp,
                          const QString &method, const QString &url, const QByteArray &body);

class TFournisseurParamsAuth {
public:
    // The before-send hook of the service's clients: signs the request as it is sent.
    static void AvantEnvoiRequete(TWebClient &sender, const QString &method, const QString &url,
                                  const QByteArray &body);
};

// The provider's parameters as name=value lines in the order of the answer, values
// deciphered, empty values left out; null when the service gives nothing usable (no
// answer, another status than 200, a body that is not an object with members).
std::unique_ptr<rtl::TStringList> RecupererListeParamsFournisseur(const QString &urlApi);

// The service's cipher text deciphered and read in Windows-1252; empty when it does not
// decipher (empty password, not Base64, too short).
QString DechiffrerTwofish(const QString &password, const QString &text);

// True with the text (string content, number as received, true or false, empty for null)
// when the path (as TrouverValeurJson reads it) leads to a plain value; false with an empty
// text when it is missing or leads to an object or an array.
bool EssayerLireChaineJson(const rtl::TJSONValue *value, const QString &path, QString &text);
