/*
 * Signs requests to the provider-parameter service and reads its answers. The command line picks
 * the base URL; signatures combine the shared key, the request and a time stamp. The clock offset
 * behind that stamp is measured by a first request signed with local time, then kept in one atomic
 * shared by all threads. The parameter list is fetched by a client whose before-send hook signs
 * with the corrected time, and values carrying the cipher prefix are deciphered with the same key
 * as the signatures use.
 */
#include "web/GlobalFournisseurParams.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalXor.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Numbers.h"
#include "web/GlobalWeb.h"
#include "web/TwofishTexte.h"

#include <botan/hex.h>
#include <botan/mac.h>

#include <atomic>

namespace {

// The key as shipped: never in the clear in the program, rebuilt only when asked for.
constexpr std::uint8_t CleStockee[40] = {0x04, 0x5B, 0x8F, 0x88, 0x25, 0x6C, 0x56, 0x36, 0x2E, 0x0A,
                                         0x7D, 0x57, 0x4E, 0x6D, 0x4F, 0x46, 0x36, 0x4F, 0xCD, 0xC3,
                                         0x75, 0x41, 0x58, 0x36, 0x27, 0x77, 0x0E, 0x5E, 0x62, 0x7A,
                                         0x5C, 0x40, 0x2F, 0x17, 0xE5, 0xC5, 0x29, 0x6C, 0x42, 0x47};
constexpr std::uint8_t MasqueCle[16] = {0x6E, 0x21, 0xBF, 0xB0, 0x47, 0x35, 0x10, 0x72,
                                        0x65, 0x3C, 0x44, 0x1A, 0x0B, 0x2B, 0x36, 0x29};

const QString PrefixeChiffre = QStringLiteral("$Crypt:");
const QString CheminService = QStringLiteral("api/") + QStringLiteral("fournisseur_params");

// 1 means "not measured yet"; a measured offset of exactly 1 is therefore never kept.
constexpr std::int64_t DecalageNonMesure = 1;
std::atomic<std::int64_t> gDecalageHorloge{DecalageNonMesure};

QString Reglage(const char *nom, const QString &defaut)
{
    const QString valeur = qEnvironmentVariable(nom);
    return valeur.isEmpty() ? defaut : valeur;
}

QString ValeurSwitch(const QString &nom)
{
    QString valeur;
    if (rtl::Application().FindCmdLineSwitch(nom, valeur, true))
        return valeur;
    return QString();
}

QString GuidApplicationCourante()
{
    const std::uint16_t indice = RecupererIndiceApplicationCourante();
    return indice < NombreApplications ? ListeApplications()[indice].GUIDProduit : QString();
}

QByteArray VersOctets(const std::uint8_t *data, std::size_t taille)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(taille));
}

} // namespace

// The choice is compared exactly, case included: dev picks the test host with /dev/ appended,
// while Dev, an unknown word or no switch at all falls through to the production host.
QString RecupererUrlServeurApi()
{
    QString choix = ValeurSwitch(QStringLiteral("serveur_api_tevno="));
    // The bare form is read only when the form with the equals sign gave nothing.
    if (choix.isEmpty())
        choix = ValeurSwitch(QStringLiteral("serveur_api_tevno"));

    QString base;
    if (choix == QLatin1String("local")) {
        base = QStringLiteral("http://") + Reglage("ZEL_API_TEVNO_LOCAL", QStringLiteral("127.0.0.1:8080")) + u'/';
    } else if (choix == QLatin1String("dev") || choix == QLatin1String("test") || choix == QLatin1String("preprod")) {
        base = QStringLiteral("https://") + Reglage("ZEL_API_TEVNO_HOTE_TEST", QStringLiteral("api-recette.tevno.fr")) +
               u'/' + choix + u'/';
    } else {
        base = QStringLiteral("https://") + Reglage("ZEL_API_TEVNO_HOTE", QStringLiteral("api.tevno.fr"));
    }
    // Only the production host can arrive here without a closing slash; callers append their paths
    // straight to the result.
    if (!base.endsWith(u'/'))
        base += u'/';
    return base;
}

QString RecupererCleFournisseurParams()
{
    const QString reglage = qEnvironmentVariable("ZEL_FOURNISSEUR_PARAMS_CLE");
    if (!reglage.isEmpty())
        return reglage;
    return DechiffrerXorEnTexte(VersOctets(CleStockee, sizeof CleStockee), VersOctets(MasqueCle, sizeof MasqueCle));
}

QString CalculerSignature(const QString &key, const QString &applicationGuid, std::int64_t timestamp,
                          const QString &method, const QString &url, const QByteArray &body)
{
    // The parts are joined with no separator: GUID G, method get, URL u, an empty body and time
    // stamp 5 give GGETu5. The service has to arrive at the same bytes, so the order and the
    // encodings are part of the protocol.
    const QByteArray message = rtl::AnsiEncode(applicationGuid) + rtl::AnsiEncode(method.toUpper()) +
                               rtl::AnsiEncode(url) + body + QByteArray::number(qlonglong(timestamp));
    const QByteArray cle = key.toUtf8();
    auto hmac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
    hmac->set_key(reinterpret_cast<const std::uint8_t *>(cle.constData()), std::size_t(cle.size()));
    hmac->update(reinterpret_cast<const std::uint8_t *>(message.constData()), std::size_t(message.size()));
    return QString::fromStdString(Botan::hex_encode(hmac->final(), false));
}

void SignerRequete(TWebClient &client, std::int64_t timestamp, const QString &method, const QString &url,
                   const QByteArray &body)
{
    // One GUID and one time stamp serve both the headers and the signature; reading either again
    // in between could send a header that differs from what was signed.
    const QString guid = GuidApplicationCourante();
    client.SetCustomHeaderValue(QStringLiteral("Tevno-Application"), guid);
    client.SetCustomHeaderValue(QStringLiteral("Tevno-Timestamp"), QString::number(timestamp));
    client.SetCustomHeaderValue(QStringLiteral("Tevno-Signature"),
                                CalculerSignature(RecupererCleFournisseurParams(), guid, timestamp, method, url, body));
}

// Getting the time stamp may itself need a request. That one goes out from a separate client
// without this hook, which keeps the call from recursing.
void TFournisseurParamsAuth::AvantEnvoiRequete(TWebClient &sender, const QString &method, const QString &url,
                                               const QByteArray &body)
{
    SignerRequete(sender, RecupererTimestampServeur(), method, url, body);
}

std::int64_t RecupererTimestampServeur()
{
    // Read once, before the request, and used for the signature, the offset and the return value
    // alike; the offset therefore takes in part of the request's travel time.
    const std::int64_t maintenant = rtl::DateTimeToUnix(rtl::NowUTC());
    std::int64_t decalage = gDecalageHorloge.load();
    if (decalage != DecalageNonMesure)
        return maintenant - decalage;

    // Zero makes the final return yield local time whenever no measurement succeeds. The shared
    // value stays untouched in that case, so the next call tries again.
    decalage = 0;
    TWebClient client;
    const QString url = RecupererUrlServeurApi() + CheminService + QStringLiteral("/get_timestamp");
    // Signed directly with the uncorrected local time, since no offset is known yet.
    SignerRequete(client, maintenant, QStringLiteral("GET"), url, QByteArray());
    const std::unique_ptr<TWebResponse> reponse = client.Get(url);
    if (reponse->StatusCode == 200) {
        const QString texte = DechiffrerTwofish(RecupererCleFournisseurParams(), reponse->Body.Text());
        std::int64_t heureServeur = 0;
        // A reply that is not a time would make every later signature of the process
        // fail: it is not kept, and the next call asks again.
        if (rtl::TryStrToInt64(texte.trimmed(), heureServeur) && heureServeur > 0) {
            // Positive when the local clock is ahead: local 1000 and service 940 give 60, and this
            // call returns 940. A later call at local 1100 returns 1040 without a request.
            decalage = maintenant - heureServeur;
            gDecalageHorloge.store(decalage);
        } else {
            EcrireLigneLog(QStringLiteral("RecupererTimestampServeur"),
                           QStringLiteral("réponse de get_timestamp illisible, heure locale utilisée"));
        }
    }
    return maintenant - decalage;
}

void ReinitialiserDecalageHorloge() { gDecalageHorloge.store(DecalageNonMesure); }

std::unique_ptr<rtl::TStringList> RecupererListeParamsFournisseur(const QString &urlApi)
{
    TWebClient client;
    client.SetDebutURL(RecupererUrlServeurApi() + CheminService + u'/');
    client.SetOnBeforeSendRequest(&TFournisseurParamsAuth::AvantEnvoiRequete);
    client.SetDefaultContentType(QStringLiteral("application/json"));
    rtl::TStringList parametres;
    parametres.Add(QStringLiteral("UrlApi=") + urlApi);
    const std::unique_ptr<TWebResponse> reponse =
        client.Get(QStringLiteral("Fournisseur/RecupererListeParamsFromURL"), &parametres, false);
    if (reponse->StatusCode != 200)
        return nullptr;

    const auto document = rtl::TJSONValue::Parse(QStringView(reponse->Body.Text()));
    if (!document || !document->IsObject() || document->Count() == 0)
        return nullptr;
    // From here on the result is not null, even if every value turns out empty and no line is
    // added.
    auto liste = std::make_unique<rtl::TStringList>();
    const QString cle = RecupererCleFournisseurParams();
    for (int i = 0; i < document->Count(); ++i) {
        QString valeur = document->Item(i).Value();
        // The seven characters of the prefix are cut off before deciphering. A value that does not
        // decipher comes back empty and is then left out like any empty one.
        if (valeur.startsWith(PrefixeChiffre))
            valeur = DechiffrerTwofish(cle, valeur.mid(PrefixeChiffre.size()));
        if (!valeur.isEmpty())
            liste->Add(document->Name(i) + u'=' + valeur);
    }
    return liste;
}

QString DechiffrerTwofish(const QString &password, const QString &text)
{
    // A failure and a clear text of no bytes both end as an empty string, so callers cannot tell
    // them apart.
    const std::optional<QByteArray> clair = DechiffrerOctetsTwofish(password, text);
    return clair ? rtl::AnsiDecode(*clair) : QString();
}

bool EssayerLireChaineJson(const rtl::TJSONValue *value, const QString &path, QString &text)
{
    // Cleared first so that a false return cannot leave the caller's previous text in place.
    text.clear();
    const rtl::TJSONValue *trouve = value ? value->FindValue(path) : nullptr;
    if (!trouve || trouve->IsObject() || trouve->IsArray())
        return false;
    if (!trouve->IsNull())
        text = trouve->Value();
    return true;
}
