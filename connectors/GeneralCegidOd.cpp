/*
 * Signs the user in to CEGID On Demand and fetches folders, contacts, fiscal years and account
 * balances over one shared web client. A data request first obtains a working token (the stored
 * one, then a refreshed one, then a sign-in window), next selects the folder it concerns, then
 * reads the JSON answer into shared lists and records. That order matters, because checking the
 * token switches the client to a neutral folder. Tokens, login, user id and client code live in
 * ParamsPlug, while the last answer and the last error text stay in two globals. A refused data
 * request is shown to the user and logged, and the routine then returns false or an empty text.
 */
#include "connectors/GeneralCegidOd.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/OnDemandCommun.h"
#include "connectors/SelectionUtilisateurCegidOd.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/JsonDom.h"
#include "web/GlobalWeb.OAuth.h"

#include <QCryptographicHash>
#include <memory>

// What the last request left behind: usually the whole body, the bare folder array after
// GetListDossiersForUser, or the readable error text once TraiterErreur has run. The token check
// writes here too, so read it before starting another operation.
QString ReponseCegidOd;
// Filled by TraiterErreur. The data routines empty it after the token step and just before their
// own request, so a message left by the sign-in does not pass for theirs.
QString MessageErreurCegidOd;

namespace {

const QString Titre = QStringLiteral("CEGID On Demand");
// Folder code selected for requests that concern the user or the connection and not one client's
// folder.
const QString DossierNeutre = QStringLiteral("000000");
// %1 receives the text built by TraiterErreur: the HTTP status message, a blank line, then the
// service's own explanation.
const QString FormatErreur = QStringLiteral(
    "«\r\n%1\r\n»\r\n\r\nActivez les logs dans notre application ZEL, relancez le traitement, si le problème persiste "
    "contactez CEGID On Demand.\r\n\r\nActivation des logs :\r\nCtrl+Maj+L dans la fiche Assistance.\r\n\r\n"
    "Récupération des logs :\r\nParamètres - Ouvrir le répertoire - Répertoire des logs");
constexpr int IndiceApplicationDateNSuivante = 6;
constexpr int AideSelection = 1002;

// Chemin must start with a slash, since it is joined directly to the base address. Query holds
// plain "name=value" texts that are not yet encoded; encoding them beforehand would encode them
// twice.
QString Api(const QString &Chemin, const QStringList &Query = {})
{
    rtl::TStringList liste;
    for (const QString &q : Query)
        liste.Add(q);
    // Every value is encoded: a code or an id holding "&" must not add a parameter.
    return TWebClient::ConstruireURLAvecParams(AdresseSansBarre(UrlApiCegidOd()) + Chemin, &liste, true);
}

// Common end of a refused request: it fills both globals, warns the user and logs. It decides
// nothing about the session, so a caller that wants the credential dropped must call
// OublierSession itself.
void TraiterErreur(const TWebResponse &Reponse, const QString &Routine)
{
    const QString corps = CorpsReponse(Reponse);
    ReponseCegidOd = corps;
    LireReponseJson(corps, ErreurCegidOd, Routine);
    const QString texte = ErreurCegidOd.MessageSimple.trimmed() + QStringLiteral("\r\n") + ErreurCegidOd.exceptionMessage;
    // The readable text replaces the raw body set above; the raw body still goes to the log line
    // below, where the complete answer can be found.
    ReponseCegidOd = texte;
    MessageErreurCegidOd = Reponse.StatusMessage + QStringLiteral("\r\n\r\n") + texte;
    AfficherAvertissementTitre(Titre, FormatErreur.arg(MessageErreurCegidOd));
    EcrireLog(Routine + QStringLiteral(" - ERROR ") + QString::number(Reponse.StatusCode) + QStringLiteral(" = ") + corps);
}

// The shared client back to a state without a session. It is kept, not freed: the callers
// up the stack still hold it.
void OublierSession()
{
    TWebClientStandard &client = WebClientStandard();
    client.DelCredential();
    // The folder header is emptied along with the credential, so the next session does not start
    // on the folder of the previous one.
    client.SetCustomHeaderValue(QStringLiteral("CegidExpert-DossierConnect"), QString());
}

// Long puts the ResponseTimeDebut and ResponseTimeFin pair around the call; the request itself is
// the same either way. The status is left for the caller to test.
std::unique_ptr<TWebResponse> Obtenir(const QString &Url, bool Long = false)
{
    if (Long)
        ResponseTimeDebut();
    std::unique_ptr<TWebResponse> r = WebClientStandard().Get(Url);
    if (Long)
        ResponseTimeFin();
    return r;
}

// Gives the end date of the reference year in ISO form, the form the service's dates are compared
// in. The year is entry 0 of the user's years, or entry 1 for the application tested here. False,
// with Texte untouched, when that entry does not exist or its date cannot be read.
bool DateN(QString &Texte)
{
    const ArrayExercice &tab = ParamsPlug.TabExercices;
    const std::size_t indice = EstApplication(IndiceApplicationDateNSuivante) ? 1 : 0;
    rtl::TDateTime date = 0;
    if (indice >= tab.size() || !rtl::TryStrToDate(tab[indice].DateFin, date))
        return false;
    Texte = DateTimeVersDateISO(date);
    return true;
}

// The folder array of a {"dossiers":[...]} reply. Read as JSON: a text cut at the first "]}"
// would end inside a folder's own application list and lose the folders after it.
QString TableauDossiers(const QString &Corps)
{
    // A parse failure is not an error here: whether the parser returns null, throws, or finds no
    // "dossiers" array, control falls through to the text search below.
    try {
        const auto json = rtl::TJSONValue::Parse(QStringView(Corps));
        if (json && json->IsObject())
            for (int i = 0; i < json->Count(); ++i)
                if (json->Name(i) == u"dossiers" && json->Item(i).IsArray())
                    return json->Item(i).ToJSON();
    } catch (const std::exception &) {
    }
    // Not JSON as a whole: the array as the service's text lays it out.
    const QString ouverture = QStringLiteral("{\"dossiers\":");
    const qsizetype debut = Corps.indexOf(ouverture);
    if (debut < 0)
        return QString();
    QString tableau = Corps.mid(debut + ouverture.size());
    // The kept part ends with the closing bracket, hence fin + 1. For {"dossiers":[{"a":1}]} the
    // text after the opening is [{"a":1}]} with "]}" found at 8, and the first 9 characters give
    // [{"a":1}]. Without that ending, the remainder is returned as it is.
    const qsizetype fin = tableau.indexOf(QStringLiteral("]}"));
    return fin < 0 ? tableau : tableau.left(fin + 1);
}

} // namespace

// These four settings go through ReglageConnecteur at each call and nothing is kept here, so
// callers should not assume that two calls return the same value.
QString UrlAdminCegidOd() { return ReglageConnecteur("ZEL_CEGIDOD_ADMIN_URL", QStringLiteral("https://cegidod-admin.invalid")); }
QString UrlApiCegidOd() { return ReglageConnecteur("ZEL_CEGIDOD_API_URL", QStringLiteral("https://cegidod-api.invalid")); }
QString ConsumerIdCegidOd()
{
    return ReglageConnecteur("ZEL_CEGIDOD_CONSUMER_ID", QStringLiteral("A0D2E9B4-5C7A-4E8D-9F02-C6B3A1E5D7F8"));
}
QString ConsumerSecretCegidOd()
{
    return ReglageConnecteur("ZEL_CEGIDOD_CONSUMER_SECRET", QStringLiteral("Qm7TvW2xLp9RkN4sHc8YbJ3fGd6ZaE1uXo5VtI0yPqM"));
}

// Reads the address from the middle part of a dot-separated token, which is base64url without
// padding. Empty when the token has fewer than two parts or does not carry the expected claim.
QString EmailDepuisJetonCegidOd(const QString &Jeton)
{
    const QStringList parties = Jeton.split(u'.');
    if (parties.size() < 2)
        return QString();
    const QString json = QString::fromUtf8(QByteArray::fromBase64(
        parties[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString marque = QStringLiteral("//email/customerId\":\"");
    const qsizetype debut = json.indexOf(marque);
    if (debut < 0)
        return QString();
    const qsizetype de = debut + marque.size();
    const qsizetype fin = json.indexOf(u'"', de);
    return fin < 0 ? json.mid(de) : json.mid(de, fin - de);
}

// Must reproduce the hash held by the service, so the steps and their order are fixed: first eight
// characters, upper case, UTF-8, SHA-256, base64. "motdepasse" is therefore hashed as "MOTDEPAS",
// and neither case nor anything past the eighth character changes the result.
QString HashMotDePasseCegidOd(const QString &MotDePasse)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(MotDePasse.left(8).toUpper().toUtf8(), QCryptographicHash::Sha256).toBase64());
}

// ====================================================================== token

bool RecupererJetonCegidOdValide()
{
    StructParamsPlug &p = ParamsPlug;
    if (!p.JetonCegidOd.isEmpty()) {
        WebClientStandard().SetCredentialWithToken(p.JetonCegidOd);
        if (TestConnexion())
            return true;
        if (!p.RefresJetonCegidOd.isEmpty() && GetJetonCegidOd(p.RefresJetonCegidOd))
            return true;
    }
    return GetJetonCegidOd(QString());
}

// A non-empty RefreshToken renews silently; an empty one opens the sign-in window. Both ways first
// fill the JetonOauth2 pair, which is copied to the CEGID fields and saved only when an access
// token was really obtained, so a failed attempt leaves the stored CEGID tokens as they were.
bool GetJetonCegidOd(const QString &RefreshToken)
{
    EcrireLog(QStringLiteral("GetJetonCegidOd - Debut"));
    StructParamsPlug &p = ParamsPlug;
    bool resultat = false;
    if (!RefreshToken.isEmpty()) {
        rtl::TStringList form;
        form.Add(QStringLiteral("consumer_id=") + ConsumerIdCegidOd());
        form.Add(QStringLiteral("consumer_secret=") + ConsumerSecretCegidOd());
        form.Add(QStringLiteral("grant_type=refresh_token"));
        form.Add(QStringLiteral("refresh_token=") + RefreshToken);
        std::unique_ptr<TWebResponse> r = WebClientStandard().Post(AdresseSansBarre(UrlAdminCegidOd()) + QStringLiteral("/Passport/OAuth/token"), form);
        if (r->StatusCode == 200) {
            StructJetonCegidOd jeton;
            LireReponseJson(CorpsReponse(*r).trimmed(), jeton, QStringLiteral("GetJetonCegidOd"));
            p.JetonOauth2 = jeton.access_token;
            p.RefreshJetonOauth2 = jeton.refresh_token;
            // A 200 answer is not enough: an unreadable body or one without an access token counts
            // as a failure, and RecupererJetonCegidOdValide then goes on to the sign-in window.
            resultat = !p.JetonOauth2.isEmpty();
        } else {
            EcrireLog(QStringLiteral("GetJetonCegidOd - ERROR ") + QString::number(r->StatusCode) + QStringLiteral(" = ") +
                      r->StatusMessage);
            OublierSession();
        }
    } else {
        TWebReponseAuthent reponse;
        // The window has to run on the main thread. The block fills a local by reference and that
        // local is read right after, so the code relies on the block being finished when
        // SurFilPrincipal returns.
        SurFilPrincipal([&] {
            TWebAuthent authent;
            TWebRequeteAuthent &requete = authent.RequeteAuthent();
            requete.URL = AdresseSansBarre(UrlAdminCegidOd()) + QStringLiteral("/Passport/OAuth/token");
            requete.Method = QStringLiteral("POST");
            // In the posted form, not the address: the address is what the browser shows.
            requete.SendUrlParamsIn = TWebRequeteSendUrlParamsIn::BodyAsURLEncoded;
            requete.UrlParams.Add(QStringLiteral("consumer_id=") + ConsumerIdCegidOd());
            requete.UrlParams.Add(QStringLiteral("consumer_secret=") + ConsumerSecretCegidOd());
            requete.UrlParams.Add(QStringLiteral("grant_type=client_credentials"));
            requete.UrlParams.Add(QStringLiteral("vendor_name=ZEL"));
            requete.UrlParams.Add(QStringLiteral("application_name=") + IdentiteApplication().NomApplication);
            requete.UrlParams.Add(QStringLiteral("application_version=") +
                                  RecupererVersionFichier(rtl::Application().ExeName(), true));
            authent.OAuth2Option().ClientId = ClientIdOnDemand();
            authent.OAuth2Option().TypeJeton = TTypeIdentificationOAuth2::ImpliciteGrant;
            authent.CallBackID = QStringLiteral("Cegidod-OAuth2");
            authent.CleReponseEnJSON = QStringLiteral("SaasAdminToken");
            authent.NettoyerCacheEtCookies = true;
            // The active plug may be out of range; the window then keeps its default title instead
            // of indexing outside the table.
            if (ArrayPlug::InRange(p.PlugActif))
                authent.TitreFenetre = p.TabPlugs[p.PlugActif].Libelle;
            reponse = authent.AfficherAuthentification();
        });
        p.JetonOauth2 = reponse.AccessToken;
        p.RefreshJetonOauth2 = reponse.RefreshToken;
        resultat = !p.JetonOauth2.isEmpty();
    }
    if (resultat) {
        // The credential must be set before GetUserId below, which sends a request with this same
        // client. A failed user lookup leaves an empty id but does not cancel the sign-in: the
        // token is still saved and the result stays true.
        WebClientStandard().SetCredentialWithToken(p.JetonOauth2);
        p.JetonCegidOd = p.JetonOauth2;
        p.RefresJetonCegidOd = p.RefreshJetonOauth2;
        p.LoginCegidOd = EmailDepuisJetonCegidOd(p.JetonOauth2);
        p.IdUtilisateurCegidOd = GetUserId(p.LoginCegidOd);
        EcrireJetonsPlug(QStringLiteral("CegidOd"), QString(), p.JetonOauth2, p.RefreshJetonOauth2);
    }
    EcrireLog(QStringLiteral("GetJetonCegidOd - Fin"));
    return resultat;
}

// Proves the current credential by a small request on the neutral folder, where status 200 is the
// sole criterion. A failure is logged without a warning to the user, because it is the normal way
// to learn that a token must be renewed.
bool TestConnexion()
{
    EcrireLog(QStringLiteral("TestConnexion - deb"));
    SetDossierConnectCegid(DossierNeutre);
    std::unique_ptr<TWebResponse> r = Obtenir(Api(QStringLiteral("/Comptabilite/CustomerReadAccessWebService/GetCustomerCount")));
    ReponseCegidOd = CorpsReponse(*r);
    const bool resultat = r->StatusCode == 200;
    if (!resultat)
        EcrireLog(QStringLiteral("TestConnexion - ERROR ") + QString::number(r->StatusCode) + QStringLiteral(" = ") +
                  ReponseCegidOd);
    EcrireLog(QStringLiteral("TestConnexion - Fin"));
    return resultat;
}

// ====================================================================== user

QString GetUserId(const QString &Email)
{
    EcrireLog(QStringLiteral("GetUserId - deb"));
    QString resultat;
    MessageErreurCegidOd.clear();
    SetDossierConnectCegid(DossierNeutre);
    std::unique_ptr<TWebResponse> r =
        Obtenir(Api(QStringLiteral("/SystemInfo/UserReadAccessBasicWebService/GetUsersByEmail"), {QStringLiteral("email=") + Email}), true);
    if (r->StatusCode != 200) {
        TraiterErreur(*r, QStringLiteral("GetUserId"));
    } else if (const QString corps = CorpsReponse(*r); !corps.trimmed().isEmpty()) {
        ReponseCegidOd = corps;
        // Emptied before the answer is read, so an answer without users leads to the warning and
        // not to the users of an earlier lookup.
        ListeUtilisateursCegidOd.clear();
        StructReponseUsers users;
        LireReponseJson(corps, users, QStringLiteral("GetUserId"));
        if (!users.Users.empty())
            ListeUtilisateursCegidOd = users.Users;
        if (ListeUtilisateursCegidOd.empty()) {
            AfficherAvertissementTitre(Titre, QStringLiteral("Votre login n'est associé à aucun utilisateur !\r\n\r\nContactez CEGID On Demand."));
        } else {
            if (ListeUtilisateursCegidOd.size() == 1) {
                resultat = ListeUtilisateursCegidOd.front().id;
            } else {
                QString id;
                // The choice is made in a window, hence the main thread. The id starts empty and
                // is stored in ParamsPlug as the dialogue left it.
                SurFilPrincipal([&] { ChoisirUtilisateurCegidOd(AideSelection, ListeUtilisateursCegidOd, id); });
                resultat = id;
                ParamsPlug.IdUtilisateurCegidOd = id;
            }
            EcrireIdUtilisateurCegidOd(QStringLiteral("CegidOd"), resultat);
        }
    }
    EcrireLog(QStringLiteral("GetUserId - Fin"));
    return resultat;
}

// Keeps the id under the current user's registry key named after the connector. When the key
// cannot be opened, nothing is written and the caller is not told.
void EcrireIdUtilisateurCegidOd(const QString &Nom, const QString &Id)
{
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    if (registre.OpenKey(QStringLiteral("\\Software\\ZEL\\") + Nom, true))
        registre.EcrireChaine(QStringLiteral("Id"), Id, QString());
}

// ====================================================================== folders

bool GetListDossiersForUser()
{
    EcrireLog(QStringLiteral("GetListDossiersForUser - deb"));
    if (!RecupererJetonCegidOdValide())
        return false;
    StructParamsPlug &p = ParamsPlug;
    MessageErreurCegidOd.clear();
    // The id kept from the sign-in is preferred; the lookup by login runs only when it is missing,
    // for instance when the lookup made at sign-in found nobody.
    QString id = p.IdUtilisateurCegidOd;
    if (id.isEmpty())
        id = GetUserId(p.LoginCegidOd);
    if (id.isEmpty()) {
        EcrireLog(QStringLiteral("GetListDossiersForUser - ParamsPlug.IdUtilisateurCegidOd = ") + id);
        return false;
    }
    std::unique_ptr<TWebResponse> r = Obtenir(
        Api(QStringLiteral("/SystemInfo/DossierReadAccessWebService/GetListDossierForUserWithApplicationProtect"),
            {QStringLiteral("userId=") + id}),
        true);
    bool resultat = false;
    if (r->StatusCode == 200) {
        const QString tableau = TableauDossiers(CorpsReponse(*r));
        ReponseCegidOd = tableau;
        // The test is on the array's text, not on its content: "[]" is a success that leaves an
        // empty list. Without an array the result is false and the previous list is kept.
        if (!tableau.isEmpty()) {
            ListeDossiersCegidOd.clear();
            LireReponseJson(tableau, ListeDossiersCegidOd, QStringLiteral("GetListDossiersForUser"));
            resultat = true;
        }
    } else {
        TraiterErreur(*r, QStringLiteral("GetListDossiersForUser"));
    }
    EcrireLog(QStringLiteral("GetListDossiersForUser - Fin"));
    return resultat;
}

// Decides whether the current client's folder may be opened, asking for its password where one
// applies. A folder absent from the user's list is refused. The list is downloaded only when it is
// empty, so rights come from the last download.
bool TesterDossieravecMotdePasse()
{
    EcrireLog(QStringLiteral("TesterDossieravecMotdePasse - Debut"));
    if (ListeDossiersCegidOd.empty())
        GetListDossiersForUser();
    const QString code = ParamsPlug.CodeClient;
    // Points into the shared list, so nothing may refill that list while the pointer is in use;
    // the download above is done before the search for that reason.
    const StructListeDossierCegidOd *dossier = nullptr;
    for (const StructListeDossierCegidOd &d : ListeDossiersCegidOd)
        if (d.NoDossier == code) {
            dossier = &d;
            break;
        }
    bool resultat = false;
    if (dossier) {
        QString hash;
        bool parApplication = false;
        // A password set for one of these two programs takes precedence over the folder's global
        // one. The first matching entry decides, and parApplication remembers that it exists even
        // if its hash is empty.
        for (const StructDossierApplicationProtect &a : dossier->DossierApplicationProtect)
            if (a.exeName == u"DOZ5" || a.exeName == u"eDOZ5") {
                hash = a.hashedPassword;
                parApplication = true;
                break;
            }
        if (!parApplication)
            hash = dossier->DossierRight.hashedGlobalPassword;
        const QString global = dossier->DossierRight.isGlobalPassword;
        // "X" asks when there is a hash to compare with, whichever of the two it is; "-" asks only
        // when a program entry was found. So "X" with no program entry and an empty global hash
        // opens directly, as does "-" without a program entry, while "-" with an entry asks for
        // that entry's password.
        const bool demander = (global == u"X" && !hash.isEmpty()) || (parApplication && global == u"-");
        if (!demander) {
            resultat = true;
        } else {
            SurFilPrincipal([&] {
                QString motDePasse;
                // The typed text is hashed and compared inside the dialogue's check. The hash is
                // captured by copy, so the check does not depend on the shared list.
                resultat = SaisirMotDePasse(1, motDePasse, 0, true, QString(), [hash](const QString &Saisi) {
                    return HashMotDePasseCegidOd(Saisi) == hash;
                });
            });
            if (resultat)
                EcrireLog(QStringLiteral("TesterDossieravecMotdePasse - OK"));
        }
    }
    EcrireLog(QStringLiteral("TesterDossieravecMotdePasse - Fin"));
    return resultat;
}

// Loads the current client's record, then its contacts, address and telephone details. The
// argument is ignored: the folder is the one in ParamsPlug.CodeClient.
bool GetDossierForUser(const QString &)
{
    EcrireLog(QStringLiteral("GetDossierForUser - deb"));
    if (!RecupererJetonCegidOdValide())
        return false;
    MessageErreurCegidOd.clear();
    SetDossierConnectCegid(ParamsPlug.CodeClient);
    std::unique_ptr<TWebResponse> r = Obtenir(Api(QStringLiteral("/SystemInfo/DossierReadAccessWebService/GetDossierAnnuaryReference")));
    bool resultat = false;
    if (r->StatusCode == 200) {
        ReponseCegidOd = CorpsReponse(*r);
        LireReponseJson(ReponseCegidOd, DossierCegidOd, QStringLiteral("GetDossierForUser"));
        const StructDossierCegidOd &d = DossierCegidOd;
        const std::pair<const char *, QString> champs[] = {
            {"NoDossier", d.NoDossier}, {"Description", d.Description}, {"TypeDossier", d.TypeDossier},
            {"PersonCode", QString::number(d.PersonCode)}, {"PersonId", d.PersonId},
            {"TypePerson", QString::number(d.TypePerson)}, {"LegalStatus", d.LegalStatus}, {"SIREN", d.SIREN},
            {"NIC", d.NIC}, {"CodeINSEE", d.CodeINSEE}, {"CodeNAF", d.CodeNAF}};
        for (const auto &[nom, valeur] : champs)
            EcrireLog(QStringLiteral("GetDossierForUser - ") + QLatin1String(nom) + QStringLiteral("\t  = ") + valeur);
        // These three calls use the PersonId just read, so they must follow the parsing above.
        // Their results are ignored: a missing address does not make the folder fail. They pass
        // through the token check again, which leaves the client on the neutral folder and
        // replaces ReponseCegidOd.
        GetListOfContactCegidOd();
        GetAdresseDossierCegidOd();
        GetTelephoneEmailDossierCegidOd();
        resultat = true;
    } else {
        TraiterErreur(*r, QStringLiteral("GetDossierForUser"));
        // Besides the warning, a refusal here drops the credential and the folder header from the
        // client; the next operation sets the credential again through the token step.
        OublierSession();
    }
    EcrireLog(QStringLiteral("GetDossierForUser - Fin"));
    return resultat;
}

namespace {

// One annuary request on the folder's person; the body when it came back non-empty.
bool Annuaire(const QString &Routine, const QString &Methode, QString &Corps)
{
    EcrireLog(Routine + QStringLiteral(" - deb"));
    bool resultat = false;
    if (RecupererJetonCegidOdValide()) {
        MessageErreurCegidOd.clear();
        std::unique_ptr<TWebResponse> r = Obtenir(
            Api(QStringLiteral("/SalesAdministration/AnnuaryReadAccessBasicWebService/") + Methode,
                {QStringLiteral("id=") + DossierCegidOd.PersonId}),
            true);
        if (r->StatusCode == 200) {
            Corps = CorpsReponse(*r);
            ReponseCegidOd = Corps;
            resultat = !Corps.trimmed().isEmpty();
        } else {
            TraiterErreur(*r, Routine);
        }
    }
    EcrireLog(Routine + QStringLiteral(" - Fin"));
    return resultat;
}

} // namespace

bool GetListOfContactCegidOd()
{
    QString corps;
    if (!Annuaire(QStringLiteral("GetListOfContactCegidOd"), QStringLiteral("GetAnnuaryListOfContacts"), corps))
        return false;
    StructReponseContactCegidOd reponse;
    LireReponseJson(corps, reponse, QStringLiteral("GetListOfContactCegidOd"));
    ListeContactsCegidOd.clear();
    if (!reponse.contacts.empty())
        ListeContactsCegidOd = reponse.contacts;
    // The first contact flagged as main becomes the principal contact; any later one with the flag
    // is ignored.
    for (const StructListOfContactCegidOd &c : ListeContactsCegidOd)
        if (c.Main) {
            ContactPrincipalCegidOd = c.AnnuaryContactIdentification;
            break;
        }
    return !ListeContactsCegidOd.empty();
}

bool GetAdresseDossierCegidOd()
{
    QString corps;
    if (!Annuaire(QStringLiteral("GetAdresseDossierCegidOd"), QStringLiteral("GetAnnuaryLegalAddressInformation"), corps))
        return false;
    LireReponseJson(corps, AdresseDossierCegidOd, QStringLiteral("GetAdresseDossierCegidOd"));
    return true;
}

bool GetTelephoneEmailDossierCegidOd()
{
    QString corps;
    if (!Annuaire(QStringLiteral("GetTelephoneEmailDossierCegidOd"), QStringLiteral("GetAnnuaryCommunicationInformation"), corps))
        return false;
    LireReponseJson(corps, TelephoneEmailDossierCegidOd, QStringLiteral("GetTelephoneEmailDossierCegidOd"));
    return true;
}

// ====================================================================== years, balance

bool GetListExercices(bool TousExercices)
{
    EcrireLog(QStringLiteral("GetListExercices - deb"));
    if (!RecupererJetonCegidOdValide())
        return false;
    StructParamsPlug &p = ParamsPlug;
    MessageErreurCegidOd.clear();
    SetDossierConnectCegid(p.CodeClient);
    std::unique_ptr<TWebResponse> r = Obtenir(Api(QStringLiteral("/Comptabilite/FiscalYearWebService/GetAllFiscalYear")));
    ReponseCegidOd = CorpsReponse(*r).trimmed();
    bool resultat = false;
    if (r->StatusCode == 200) {
        std::vector<StructExerciceCegidOd> recus;
        if (!ReponseCegidOd.isEmpty() && LireReponseJson(ReponseCegidOd, recus, QStringLiteral("GetListExercices"))) {
            // Counts what the service sent, before the limit of five, so it can exceed the size of
            // the list kept.
            p.NombreExercicePlug = std::int32_t(recus.size());
            if (TousExercices) {
                ListeExercicesCegidOd = recus;
                resultat = !recus.empty();
            } else {
                const int places = std::min<int>(5, int(recus.size()));
                // The slots are created blank and filled from the last one down. Those with no
                // year to receive stay blank, so users of the list must accept empty entries at
                // its start.
                ListeExercicesCegidOd.assign(std::size_t(places), StructExerciceCegidOd());
                QString dateN;
                const bool avecDateN = DateN(dateN);
                int compteur = places;
                bool pris = false;
                for (const StructExerciceCegidOd &e : recus) {
                    // The service's date may carry a time, so its first ten characters are
                    // compared, as in 2024-12-31. With years ending 2025, 2024 and 2023 received
                    // in that order and a reference date in 2024, 2025 is skipped, 2024 goes to
                    // slot 2, 2023 to slot 1, and slot 0 stays blank.
                    const bool egal = avecDateN && e.DateEnd.left(10) == dateN;
                    if (compteur > 0) {
                        if (egal || pris) {
                            pris = true;
                            ListeExercicesCegidOd[std::size_t(--compteur)] = e;
                        }
                    } else if (egal && places > 0) {
                        ListeExercicesCegidOd[0] = e;
                    }
                }
                // True when at least one year was placed. Without a usable reference date nothing
                // matches, and the result is false although the list holds blank entries.
                resultat = compteur < places;
            }
        }
    } else {
        TraiterErreur(*r, QStringLiteral("GetListExercices"));
    }
    if (!resultat)
        AfficherAvertissementTitre(Titre, QStringLiteral("Aucun exercice n’a été trouvé pour cette période."));
    EcrireLog(QStringLiteral("GetListExercices - Fin"));
    return resultat;
}

// Asks for the balance of one fiscal year between two dates, which are sent exactly as given.
// False when the answer is blank or lists no account; the previous balance is replaced only once a
// non-blank answer has arrived.
bool GetBalance(const QString &DateStart, const QString &DateEnd, const QString &FiscalYear)
{
    EcrireLog(QStringLiteral("GetBalance - deb"));
    if (!RecupererJetonCegidOdValide())
        return false;
    MessageErreurCegidOd.clear();
    QString corpsRequete = QStringLiteral("{");
    const std::pair<const char *, QString> membres[] = {
        {"FiscalYear", FiscalYear}, {"QualifPiece", QStringLiteral("N")}, {"DateStart", DateStart},
        {"DateEnd", DateEnd}, {"GeneralAccountStart", QStringLiteral("1")}, {"GeneralAccountEnd", QStringLiteral("8")}};
    // The body is assembled by hand, with a comma before each member but the first. Names and
    // values go through WriteJSONString, so a quote in an argument cannot break the JSON.
    bool premier = true;
    for (const auto &[nom, valeur] : membres) {
        if (!premier)
            corpsRequete += u',';
        premier = false;
        rtl::WriteJSONString(corpsRequete, QString::fromLatin1(nom));
        corpsRequete += u':';
        rtl::WriteJSONString(corpsRequete, valeur);
    }
    corpsRequete += u'}';
    SetDossierConnectCegid(ParamsPlug.CodeClient);
    std::unique_ptr<TWebResponse> r = WebClientStandard().PostAvecContent(
        Api(QStringLiteral("/Comptabilite/EntryGeneralAccountBalanceReportWebService/GetGeneralsAccountsPeriodicBalanceReport")),
        corpsRequete);
    bool resultat = false;
    if (r->StatusCode == 200) {
        ReponseCegidOd = CorpsReponse(*r);
        if (!ReponseCegidOd.trimmed().isEmpty()) {
            ListeBalanceCegidOd.clear();
            StructReponseBalanceCegidOd reponse;
            LireReponseJson(ReponseCegidOd, reponse, QStringLiteral("GetBalance"));
            if (!reponse.generalsAccountsBalanceReport.empty())
                ListeBalanceCegidOd = reponse.generalsAccountsBalanceReport;
            resultat = !ListeBalanceCegidOd.empty();
        }
    } else {
        TraiterErreur(*r, QStringLiteral("GetBalance"));
    }
    EcrireLog(QStringLiteral("GetBalance - Fin"));
    return resultat;
}

// Unlike OublierSession, this releases the client itself, so it belongs at the end of the work,
// when no caller up the stack still uses it. The lists and the tokens in ParamsPlug are not
// touched here.
void LibererGeneralCegidOd()
{
    LibererWebClientStandard();
    ReponseCegidOd.clear();
    MessageErreurCegidOd.clear();
}
