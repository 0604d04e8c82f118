/*
 * Talks to the dOdede Expert web service: it signs in, selects the client file the session works
 * on, then downloads fiscal years, balance, ledger and FEC entries into global lists. The session
 * sits in ParamsPlug and is mirrored in the user's registry, which VerifierJetondOdede rereads at
 * each check. A download by client code runs VerifierJetondOdede, then ChangerLeDossierCourant,
 * then posts or gets an address built by ConstruireURLdOdede through Client, which adds the token.
 * That order matters because the balance, ledger and FEC requests name no client file: they apply
 * to the one open in the session. Replies with an unexpected status go to TraiterErreurdOdede,
 * which logs them.
 */
#include "connectors/GeneraldOdede.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalFichierFEC.h"
#include "connectors/GlobalLiaisonPlug.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/ParamsConnexionDOdede.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/Numbers.h"

#include <QRegularExpression>
#include <mutex>

namespace {

const QString Caption = QStringLiteral("dOdede Expert");
const QString CaptionFEC = QStringLiteral("dOdede Expert - Erreur récupération du FEC");
const QString Relancer = QStringLiteral("Relancez le traitement, si le problème persiste contactez dOdede.");
// EcrireJetondOdede and LireJetondOdede share this path under HKEY_CURRENT_USER, so a session is
// kept per Windows user.
const QString Cle = QStringLiteral("\\Software\\ZEL\\DOdede");

// Guards gSaisie alone; the session fields of ParamsPlug are not covered by it.
std::mutex gVerrouSaisie;
// Empty by default, in which case VerifierJetondOdede opens the standard login box.
TSaisieConnexionDOdede gSaisie;

void Tracer(const QString &Routine, const QString &Texte) { EcrireLog(Routine + QStringLiteral(" - ") + Texte); }

QString Corps(const TWebResponse &Reponse) { return Reponse.Body.Text().trimmed(); }

// Every request: JSON, and the session's token except on the sign-in.
TWebClientStandard &Client(bool AvecSession = true)
{
    // The web client is shared with other connectors, so the content type and the UUID header are
    // set again at each call instead of relying on what the previous user left. The token is read
    // from ParamsPlug at that moment, so a new sign-in takes effect at the next request.
    TWebClientStandard &c = WebClientStandard();
    c.SetDefaultContentType(QStringLiteral("application/json"));
    c.SetCustomHeaderValue(QStringLiteral("UUID"), AvecSession ? ParamsPlug.IdentSessionDOdede : QString());
    return c;
}

// Body of the FEC request. It holds two ISO dates and no client code: the service exports the file
// currently open in the session.
rtl::TJSONValue Periode(rtl::TDateTime Debut, rtl::TDateTime Fin)
{
    rtl::TJSONValue o = rtl::TJSONValue::Object();
    o.AddPair(QStringLiteral("DateDebut"), rtl::TJSONValue::String(DateTimeVersDateISO(Debut)));
    o.AddPair(QStringLiteral("DateFin"), rtl::TJSONValue::String(DateTimeVersDateISO(Fin)));
    return o;
}

// One family of accounts as the service splits them. Type is also the last segment of the request
// address, Debut and Fin bound the account codes asked for, and Prefixe is put before each code
// received.
struct TypeCompte {
    QString Type, Debut, Fin, Prefixe;
};
// Balance and ledger send one request per row, in this order, and append the results, so the order
// here is also the order of the lists. The prefix turns a client code such as CDUPONT into
// 410CDUPONT and a supplier code FDURAND into 400FDURAND; general accounts keep their code.
const TypeCompte TypesComptes[] = {
    {QStringLiteral("generaux"), QStringLiteral("1"), QStringLiteral("999999999999"), QString()},
    {QStringLiteral("clients"), QStringLiteral("C"), QStringLiteral("Czzzzzzzzzzzz"), QStringLiteral("410")},
    {QStringLiteral("fournisseurs"), QStringLiteral("F"), QStringLiteral("Fzzzzzzzzzzzz"), QStringLiteral("400")},
};

// Common body of the balance and ledger requests; only the address tells the service which of the
// two is wanted.
QString CorpsComptes(const TypeCompte &T, rtl::TDateTime Debut, rtl::TDateTime Fin)
{
    rtl::TJSONValue o = rtl::TJSONValue::Object();
    o.AddPair(QStringLiteral("CptDebut"), rtl::TJSONValue::String(T.Debut));
    o.AddPair(QStringLiteral("CptFin"), rtl::TJSONValue::String(T.Fin));
    o.AddPair(QStringLiteral("DateDebut"), rtl::TJSONValue::String(DateTimeVersDateISO(Debut)));
    o.AddPair(QStringLiteral("DateFin"), rtl::TJSONValue::String(DateTimeVersDateISO(Fin)));
    o.AddPair(QStringLiteral("RecupererANouveau"), rtl::TJSONValue::Bool(true));
    return o.ToJSON();
}

// A member of an object whatever the case of its name.
const rtl::TJSONValue *Membre(const rtl::TJSONValue &Objet, const QString &Nom)
{
    // The first match wins when two names differ only by case. The pointer leads into Objet, so it
    // must not be used after that value is destroyed; nullptr means the member is absent.
    for (int i = 0; i < Objet.Count(); ++i)
        if (Objet.Name(i).compare(Nom, Qt::CaseInsensitive) == 0)
            return &Objet.Item(i);
    return nullptr;
}

// A problem of the FEC text: recorded in the result in background mode, shown otherwise.
void SignalerFEC(const QString &Texte)
{
    EcrireLog(QStringLiteral("ChargerEcrituresFECdOdede - ") + Texte);
    if (ParamsPlug.RecuperationArrierePlan && ParamsPlug.MaliaisonPlug)
        ParamsPlug.MaliaisonPlug->AjouterErreurRecupFEC(Texte);
    else
        AfficherAvertissementTitre(CaptionFEC, Texte);
}

} // namespace

// ====================================================================== address, errors

QString ConstruireURLdOdede(const QString &Ressource, const QString &SousChemin, const QString &Version)
{
    // The pieces are assembled as protocol, host, reference, /api/, version, optional sub-path,
    // resource. With reference cnx, no version, SousChemin compta/balance and Ressource clients,
    // the path is /cnx/api/v1/compta/balance/clients.
    QString schema = QStringLiteral("https");
    QString hote;
    QString reference;
    const QString adresse = ParamsPlug.NomServeurdOdede;
    if (adresse.isEmpty()) {
        hote = qEnvironmentVariable("ZEL_DODEDE_HOTE");
        if (hote.isEmpty())
            hote = QStringLiteral("api.dodede.fr");
        reference = QStringLiteral("cnx");
    } else {
        // Anchored at the start: an address with more segments would otherwise match from
        // one of them and send the password to a host that was not typed.
        static const QRegularExpression forme(
            QStringLiteral(R"(^(?>(?<protocole>https?):\/\/)?(?<domaine>[^\/]+)\/(?<cnx>[^\/]*)\/api\/?$)"),
            QRegularExpression::CaseInsensitiveOption);
        // An address made of a host, the reference abc and /api, with or without a final slash,
        // gives domaine = the host and cnx = abc. When no protocol is typed, schema keeps https.
        // The cnx group may match nothing, so that a missing reference gets its own message below
        // instead of the general one.
        const QRegularExpressionMatch m = forme.match(adresse);
        if (!m.hasMatch() || m.capturedLength() == 0)
            throw rtl::Exception(QStringLiteral("URL paramétrée dans ZELSuite invalide."));
        if (!m.captured(QStringLiteral("protocole")).isEmpty())
            schema = m.captured(QStringLiteral("protocole")).toLower();
        // The password goes to this address: never in the clear.
        if (schema != QLatin1String("https"))
            throw rtl::Exception(TexteAdresseDOdedeEnClair());
        hote = m.captured(QStringLiteral("domaine"));
        reference = m.captured(QStringLiteral("cnx"));
        if (reference.isEmpty())
            throw rtl::Exception(QStringLiteral("Référence de connexion non renseignée !\r\nOuvrez les options de plug "
                                                "dans ZELSuite pour compléter l'URL."));
    }
    QString url = schema + QStringLiteral("://") + hote + u'/' + reference + QStringLiteral("/api/") +
                  (Version.isEmpty() ? QStringLiteral("v1") : Version);
    if (!SousChemin.isEmpty())
        url += u'/' + SousChemin;
    return url + u'/' + Ressource;
}

void TraiterErreurdOdede(const TWebResponse &Reponse, const QString &Contexte, bool Afficher)
{
    QString detail;
    // The body may not be JSON, for example when a proxy answers: detail then stays empty and the
    // status text alone is reported. From an errors array only the first item is kept.
    if (const auto json = rtl::TJSONValue::Parse(QStringView(Corps(Reponse))); json && json->IsObject()) {
        if (const rtl::TJSONValue *m = Membre(*json, QStringLiteral("Message")))
            detail = m->Value().trimmed();
        if (const rtl::TJSONValue *e = Membre(*json, QStringLiteral("errors")); e && e->IsArray() && e->Count() > 0)
            detail += QStringLiteral("\r\n") + e->Item(0).Value();
    }
    const QString texte = Reponse.StatusMessage + QStringLiteral("\r\n\r\n") + detail;
    EcrireLog(Contexte + QStringLiteral(" - ERROR ") + QString::number(Reponse.StatusCode) + QStringLiteral(" = ") + texte);
    // The log is written in both cases. Callers that pass false leave it to their own caller to
    // tell the user, from the false answer.
    if (Afficher)
        AfficherErreurDetail(u'"' + texte + QStringLiteral("\"\r\n\r\n") + Relancer, Caption);
}

// ====================================================================== session

TSaisieConnexionDOdede DefinirSaisieConnexionDOdede(TSaisieConnexionDOdede Saisie)
{
    std::lock_guard verrou(gVerrouSaisie);
    // After the swap the parameter holds the previous callback, which is returned so that the
    // caller can put it back later.
    std::swap(gSaisie, Saisie);
    return Saisie;
}

// Signs in with the login and password held in ParamsPlug and stores the token, the time and the
// lifetime there. It does not write the registry: EcrireJetondOdede must follow, or the next
// VerifierJetondOdede rereads the registry and loses this session.
bool GetJetondOdede(bool ReinitialiserJeton)
{
    StructParamsPlug &p = ParamsPlug;
    const QString nom = QStringLiteral("GetJetondOdede");
    Tracer(nom, QStringLiteral("Deb"));
    if (ReinitialiserJeton)
        p.IdentSessionDOdede.clear();
    QString url;
    try {
        // ConstruireURLdOdede throws on an address it refuses. It is caught here, before the login
        // and password are put into a body, and becomes a warning and a false answer.
        url = ConstruireURLdOdede(QStringLiteral("authentification"));
    } catch (const rtl::Exception &e) {
        Tracer(nom, e.Message());
        AfficherAvertissement(e.Message());
        return false;
    }
    rtl::TJSONValue corps = rtl::TJSONValue::Object();
    corps.AddPair(QStringLiteral("Identifiant"), rtl::TJSONValue::String(p.LoginDOdede));
    corps.AddPair(QStringLiteral("MotDePasse"), rtl::TJSONValue::String(p.MdpDOdede));
    // Passing false leaves the session token out, since this request is the one that obtains it.
    const auto reponse = Client(false).PostAvecContent(url, corps.ToJSON());
    Tracer(nom, QStringLiteral("StatusCode = ") + QString::number(reponse->StatusCode));
    bool resultat = false;
    if (reponse->StatusCode == 200) {
        const auto json = rtl::TJSONValue::Parse(QStringView(Corps(*reponse)));
        if (json && json->IsObject()) {
            if (const rtl::TJSONValue *uuid = Membre(*json, QStringLiteral("UUID"))) {
                p.IdentSessionDOdede = uuid->Value();
                // The age of the token is counted from this local time, not from a time given by
                // the service.
                p.DateHeureJetondOdede = rtl::Now();
            }
            const rtl::TJSONValue *variables = Membre(*json, QStringLiteral("VariablesSession"));
            if (variables && variables->IsObject())
                if (const rtl::TJSONValue *duree = Membre(*variables, QStringLiteral("SESSION_TIMEOUT"))) {
                    p.DureeJetonDOdede = rtl::StrToInt(duree->Value());
                    // Success needs a lifetime as well as a token: without SESSION_TIMEOUT the
                    // answer is false even if a UUID came, because VerifierJetondOdede could not
                    // tell when the token lapses.
                    resultat = !p.IdentSessionDOdede.isEmpty();
                }
        }
    } else {
        TraiterErreurdOdede(*reponse, nom, true);
    }
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

void EcrireJetondOdede()
{
    const StructParamsPlug &p = ParamsPlug;
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    if (!registre.OpenKey(Cle, true))
        return;
    // The token and the login are stored in protected form; the lifetime and the sign-in time are
    // stored as they are. The password is not written here, so a new sign-in needs it supplied
    // again.
    if (!p.IdentSessionDOdede.isEmpty())
        registre.EcrireChaine(QStringLiteral("Jeton"), ProtegerValeurParametre(p.IdentSessionDOdede), QString());
    if (!p.LoginDOdede.isEmpty())
        registre.EcrireChaine(QStringLiteral("Login"), ProtegerValeurParametre(p.LoginDOdede), QString());
    registre.EcrireEntier(QStringLiteral("DureeJeton"), p.DureeJetonDOdede, 0);
    registre.EcrireDateTime(QStringLiteral("DateHeureJeton"), p.DateHeureJetondOdede, 0);
    registre.CloseKey();
}

void LireJetondOdede()
{
    StructParamsPlug &p = ParamsPlug;
    // Everything is emptied first, so a missing registry key leaves no session rather than the one
    // held in memory. VerifierJetondOdede then asks for the login.
    p.IdentSessionDOdede.clear();
    p.LoginDOdede.clear();
    p.DureeJetonDOdede = 0;
    p.DateHeureJetondOdede = 0;
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    if (!registre.OpenKeyReadOnly(Cle))
        return;
    QString valeur;
    registre.LireChaine(QStringLiteral("Jeton"), valeur, QString());
    // A token protected for another Windows user comes back empty from
    // LireValeurParametreProtegee, which leads to a new sign-in rather than a request with an
    // unusable token.
    p.IdentSessionDOdede = LireValeurParametreProtegee(valeur);
    registre.LireChaine(QStringLiteral("Login"), valeur, QString());
    p.LoginDOdede = LireValeurParametreProtegee(valeur);
    registre.LireEntier(QStringLiteral("DureeJeton"), p.DureeJetonDOdede, 0);
    double date = 0;
    registre.LireDateTime(QStringLiteral("DateHeureJeton"), date, 0);
    p.DateHeureJetondOdede = date;
    registre.CloseKey();
}

// Run before requests that need a session. It replaces the session in memory with the registry's,
// then accepts it or asks for the login, so it may open a window and wait for the user.
bool VerifierJetondOdede()
{
    StructParamsPlug &p = ParamsPlug;
    LireJetondOdede();
    // The comparison is strict and in whole minutes. With a lifetime of 30, a token obtained at
    // 10:00 serves until 10:29 and is refused at 10:30; a lifetime of 0 is refused at once.
    if (!p.IdentSessionDOdede.isEmpty() && rtl::MinutesBetween(rtl::Now(), p.DateHeureJetondOdede) < p.DureeJetonDOdede)
        return true;
    TSaisieConnexionDOdede saisie;
    {
        std::lock_guard verrou(gVerrouSaisie);
        // The callback is copied under the lock and called after it is released. Otherwise the
        // lock would be held for as long as the login is being typed, and a callback that called
        // DefinirSaisieConnexionDOdede would block on it.
        saisie = gSaisie;
    }
    const bool connecte = saisie ? saisie() : AfficherParamsConnexionDOdede(1002);
    if (!connecte)
        p.ContinuerTraitement = true;
    return connecte;
}

void InstallerConnexionDOdede()
{
    // The login box gets both actions because signing in changes only memory, while the session
    // check reads the registry.
    DefinirConnexionDOdede({[](bool Reinitialiser) { return GetJetondOdede(Reinitialiser); }, [] { EcrireJetondOdede(); }});
}

// ====================================================================== client files

bool GetListeDossiersdOdede()
{
    const QString nom = QStringLiteral("GetListeDossiersdOdede");
    Tracer(nom, QStringLiteral("Deb"));
    bool resultat = false;
    if (VerifierJetondOdede()) {
        const auto reponse = Client().Get(ConstruireURLdOdede(QStringLiteral("dossiers")));
        const QString texte = Corps(*reponse);
        if (reponse->StatusCode == 200 && !texte.isEmpty()) {
            // Read into a local list and moved at the end, so a refused request or a conversion
            // that throws leaves the previous list in place. An empty body counts as a failure
            // even with status 200.
            StructureListeDossierdOdede liste;
            JsonVersRecord(texte, liste);
            ListeDossiersdOdede = std::move(liste);
            resultat = true;
        } else {
            TraiterErreurdOdede(*reponse, nom, false);
        }
    }
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

bool GetDossierdOdede(const QString &Code)
{
    const QString nom = QStringLiteral("GetDossierdOdede");
    Tracer(nom, QStringLiteral("Deb"));
    bool resultat = false;
    if (VerifierJetondOdede()) {
        const auto reponse = Client().Get(ConstruireURLdOdede(QStringLiteral("dossiers/") + Code));
        if (reponse->StatusCode == 200) {
            // Reset before reading, so that a field absent from the reply does not keep the value
            // of the client file read before.
            DossierdOdede = StructDossierdOdede();
            JsonVersRecord(Corps(*reponse), DossierdOdede);
            resultat = true;
        } else {
            TraiterErreurdOdede(*reponse, nom, false);
        }
    }
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

// Uses the token already in ParamsPlug without checking it, so a valid session must have been
// established beforehand. The list it fills is the one RecupererLibelleFormeJuridiquedOdede
// searches.
bool GetFormeJuridiquesdOdede()
{
    const QString nom = QStringLiteral("GetFormeJuridiquesdOdede");
    Tracer(nom, QStringLiteral("Deb"));
    const auto reponse = Client().Get(ConstruireURLdOdede(QStringLiteral("formes_juridiques")));
    bool resultat = false;
    if (reponse->StatusCode == 200) {
        ListeFormesJuridiquesdOdede.clear();
        JsonVersRecord(Corps(*reponse), ListeFormesJuridiquesdOdede);
        resultat = true;
    } else {
        TraiterErreurdOdede(*reponse, nom, false);
    }
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

QString RecupererLibelleFormeJuridiquedOdede(const QString &Code)
{
    QString libelle;
    // The loop does not stop at a match, so the last of two equal codes gives the label. An
    // unknown code, or a list not loaded yet, gives an empty text.
    for (const StructFormeJuridiquedOdede &f : ListeFormesJuridiquesdOdede)
        if (f.Code.compare(Code, Qt::CaseInsensitive) == 0)
            libelle = f.Libelle;
    return libelle;
}

// Makes Code the client file of the session, which later requests depend on. It first asks which
// file is open and posts a change only if it is another one.
bool ChangerLeDossierCourant(const QString &Code)
{
    const QString nom = QStringLiteral("ChangerLeDossierCourant");
    Tracer(nom, QStringLiteral("Deb"));
    if (!VerifierJetondOdede())
        return false;
    bool resultat = false;
    const auto courant = Client().Get(ConstruireURLdOdede(QStringLiteral("sessions/dossier")));
    if (courant->StatusCode == 200) {
        StructDossierdOdede dossier;
        JsonVersRecord(Corps(*courant), dossier);
        // The comparison is case-sensitive. A difference of case only costs an extra request, as
        // does a failed reading of the current file: both lead to the post below.
        resultat = dossier.Code == Code;
    } else {
        TraiterErreurdOdede(*courant, nom, false);
    }
    if (!resultat) {
        // This request uses version v2 of the address, and its body is a bare JSON string, the
        // code between quotes, not an object.
        const auto reponse = Client().PostAvecContent(
            ConstruireURLdOdede(QStringLiteral("sessions/dossier"), QString(), QStringLiteral("v2")),
            rtl::TJSONValue::String(Code).ToJSON());
        resultat = reponse->StatusCode == 200;
        if (!resultat) {
            AfficherAvertissementTitre(Caption, u'"' + Corps(*reponse) + QStringLiteral("\"\r\n\r\n") + Relancer);
            TraiterErreurdOdede(*reponse, nom, false);
        }
    }
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

// ====================================================================== fiscal years

bool GetListExercicesdOdede(const QString &Code, bool Tous)
{
    StructParamsPlug &p = ParamsPlug;
    const QString nom = QStringLiteral("GetListExercicesdOdede");
    Tracer(nom, QStringLiteral("Deb"));
    if (!VerifierJetondOdede() || !ChangerLeDossierCourant(Code))
        return false;
    const auto reponse = Client().Get(ConstruireURLdOdede(QStringLiteral("exercices")));
    Tracer(nom, QStringLiteral("StatusCode = ") + QString::number(reponse->StatusCode));
    // Status 204 means a successful reply without content, here a client file that has no fiscal
    // year. It is accepted and ends below with an empty list, a count of 0 and the answer true.
    if (reponse->StatusCode != 200 && reponse->StatusCode != 204) {
        TraiterErreurdOdede(*reponse, nom, false);
        return false;
    }
    ListeExercicesdOdede.clear();
    if (reponse->StatusCode == 204) {
        p.NombreExercicePlug = 0;
        Tracer(nom, QStringLiteral("Fin"));
        return true;
    }
    StructureListeExercicedOdede recus;
    JsonVersRecord(Corps(*reponse), recus);
    bool resultat = false;
    if (Tous) {
        // The full list is stored in the reverse of the order received.
        ListeExercicesdOdede.assign(recus.rbegin(), recus.rend());
        resultat = !recus.empty();
    } else {
        // Five slots are created whatever the service returns, so those without a year stay blank
        // and NombreExercicePlug is still 5.
        ListeExercicesdOdede.assign(5, StructExercicedOdede());
        const std::size_t indice = EstApplication(6) ? 1 : 0;
        rtl::TDateTime reference = 0;
        // The reference is the end date of the calling application's year, from slot 1 or 0 of
        // TabExercices. If that slot is missing or its date does not read, no year is collected
        // and the answer is false.
        const bool avecReference = indice < p.TabExercices.size() &&
                                   rtl::TryStrToDate(p.TabExercices[indice].DateFin, reference, FormatSettingsFR());
        // Filling starts at the year whose end date equals the reference and goes down from slot
        // 4. If the service sends 2024, 2023, 2022 and 2021 and the reference is the end of 2023,
        // 2024 is skipped, 2023 goes to slot 4, 2022 to slot 3 and 2021 to slot 2; slots 0 and 1
        // stay blank.
        int position = 5;
        bool collecte = false;
        for (const StructExercicedOdede &e : recus) {
            // An ISO date takes at least ten characters, as in 2023-12-31. A shorter or unreadable
            // date cannot start the collection, but once it has started such a year is still
            // stored.
            if (avecReference && e.DateFin.size() >= 10) {
                try {
                    if (DateISOVersDateTime(e.DateFin) == reference)
                        collecte = true;
                } catch (const rtl::EConvertError &) {
                }
            }
            if (collecte && position >= 0) {
                if (position > 0)
                    --position;
                ListeExercicesdOdede[std::size_t(position)] = e;
                resultat = true;
                // Slot 0 is the last one, so collecting stops and the years that follow are left
                // out.
                if (position == 0)
                    collecte = false;
            }
        }
        p.TabExerciceVideQuadraOd = !resultat;
    }
    p.NombreExercicePlug = std::int32_t(ListeExercicesdOdede.size());
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

// ====================================================================== balance, ledger, FEC

bool GetBalancesdOdede(const QString &Code, rtl::TDateTime DateDebut, rtl::TDateTime DateFin)
{
    const QString nom = QStringLiteral("GetBalancesdOdede");
    Tracer(nom, QStringLiteral("Deb"));
    if (!VerifierJetondOdede() || !ChangerLeDossierCourant(Code))
        return false;
    ListeBalancesdOdede.clear();
    for (const TypeCompte &t : TypesComptes) {
        const auto reponse = Client().PostAvecContent(ConstruireURLdOdede(t.Type, QStringLiteral("compta/balance")),
                                                      CorpsComptes(t, DateDebut, DateFin));
        // One refused account type makes the whole balance fail. The list may then already hold
        // rows of the types before it, so it is to be used only when the answer is true.
        if (reponse->StatusCode != 200) {
            TraiterErreurdOdede(*reponse, nom + u' ' + t.Type, false);
            return false;
        }
        StructureListeBalancedOdede lignes;
        JsonVersRecord(Corps(*reponse), lignes);
        for (StructBalancedOdede &l : lignes) {
            l.Code = t.Prefixe + l.Code;
            ListeBalancesdOdede.push_back(std::move(l));
        }
    }
    Tracer(nom, QStringLiteral("Fin"));
    return true;
}

bool GetGrandLivreDOdede(const QString &Code, rtl::TDateTime DateDebut, rtl::TDateTime DateFin)
{
    const QString nom = QStringLiteral("GetGrandLivreDOdede");
    Tracer(nom, QStringLiteral("Deb"));
    if (!VerifierJetondOdede() || !ChangerLeDossierCourant(Code))
        return false;
    GrandLivredOdede.clear();
    for (const TypeCompte &t : TypesComptes) {
        ResponseTimeDebut();
        std::unique_ptr<TWebResponse> reponse;
        try {
            reponse = Client().PostAvecContent(ConstruireURLdOdede(t.Type, QStringLiteral("compta/grandlivre")),
                                               CorpsComptes(t, DateDebut, DateFin));
        } catch (...) {
            // The time measurement opened before the request is closed on an exception too, before
            // the exception goes on to the caller.
            ResponseTimeFin();
            throw;
        }
        ResponseTimeFin();
        if (reponse->StatusCode != 200) {
            TraiterErreurdOdede(*reponse, nom + u' ' + t.Type, false);
            continue;
        }
        ArrayStructGrandLivreDOdede lignes;
        JsonVersRecord(Corps(*reponse), lignes);
        for (StructGrandLivredOdede &l : lignes) {
            l.Cpt = t.Prefixe + l.Cpt;
            GrandLivredOdede.push_back(std::move(l));
        }
    }
    Tracer(nom, QStringLiteral("Fin"));
    return true;
}

// The code is not used: the export covers the session's current client file, so
// ChangerLeDossierCourant must have succeeded for the wanted one first.
bool GetFECdOdede(const QString &, rtl::TDateTime DateDebut, rtl::TDateTime DateFin)
{
    const QString nom = QStringLiteral("GetFECdOdede");
    Tracer(nom, QStringLiteral("Deb"));
    const auto reponse = Client().PostAvecContent(ConstruireURLdOdede(QStringLiteral("compta/fec")),
                                                  Periode(DateDebut, DateFin).ToJSON());
    bool resultat = false;
    if (reponse->StatusCode == 200)
        resultat = ChargerEcrituresFECdOdede(reponse->ContentStream.Memory(), DateDebut, DateFin);
    else
        TraiterErreurdOdede(*reponse, nom, false);
    Tracer(nom, QStringLiteral("Fin"));
    return resultat;
}

bool ChargerEcrituresFECdOdede(const QByteArray &Texte, rtl::TDateTime DateDebut, rtl::TDateTime DateFin)
{
    ListeEcrituresdOdede.clear();
    // The pair \r\n comes first in the pattern so that it counts as one break. Tried as two, it
    // would put an empty line after each entry and shift the line numbers reported below.
    QStringList lignes = rtl::DecodeText(Texte, rtl::TEncoding::ANSI).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The line break that ends the last line opens no line.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    // The first line is the heading, so fewer than two lines means no entry.
    if (lignes.size() < 2) {
        SignalerFEC(QStringLiteral("Aucune écriture comptable pour la période du ") +
                    rtl::DateToStr(DateDebut, FormatSettingsFR()) + QStringLiteral(" au ") +
                    rtl::DateToStr(DateFin, FormatSettingsFR()));
        return false;
    }
    const QString entete = SupprimerBOM(lignes[0]);
    if (entete.size() < 12) {
        EcrireLog(QStringLiteral("ChargerEcrituresFECdOdede - en-tête trop court : ") + entete);
        return false;
    }
    // The heading of a FEC starts with JournalCode, 11 characters at positions 0 to 10, so
    // position 11 holds the separator, whichever the file uses. The byte-order mark has to be
    // removed first, or it would shift this position by one.
    const QChar separateur = entete[11];
    QStringList champs;
    DecouperChaine(entete, champs, separateur, u'"');
    // The FEC standard allows Debit and Credit, or Montant and Sens, as columns 12 and 13. The
    // heading decides whether these two fields are read as debit and credit.
    const bool avecDebitCredit = champs.size() >= 12 && champs[11].trimmed() == QLatin1String("Debit");

    ArrayStructEcritureDOdede ecritures;
    ecritures.reserve(std::size_t(lignes.size() - 1));
    for (int d = 1; d < lignes.size(); ++d) {
        if (lignes[d].trimmed().isEmpty())
            continue;
        champs.clear();
        DecouperChaine(lignes[d], champs, separateur, u'"');
        // The FEC standard defines 18 columns, read below by position. A line with fewer is
        // refused, and fields beyond the eighteenth are ignored.
        bool valide = champs.size() >= 18;
        StructEcritureDOdede e;
        if (valide) {
            for (QString &c : champs)
                c = c.trimmed();
            e.JournalCode = champs[0];
            e.JournalLib = champs[1];
            e.EcritureNum = champs[2];
            rtl::TDateTime date = 0;
            // Two forms are accepted: the French one such as 31/01/2024, then the FEC's own such
            // as 20240131. Only the entry date is converted and can make the line invalid; the
            // other dates are kept as text.
            if (rtl::TryStrToDate(champs[3], date, FormatSettingsFR()) && date > 0) {
                e.EcritureDate = date;
            } else {
                try {
                    e.EcritureDate = DateFECVersDateTime(champs[3]);
                } catch (const rtl::EConvertError &) {
                    valide = false;
                }
            }
            e.CompteNum = champs[4];
            e.CompteLib = champs[5];
            e.CompAuxNum = champs[6];
            e.CompAuxLib = champs[7];
            e.PieceRef = champs[8];
            e.PieceDate = champs[9];
            e.EcritureLib = champs[10];
            if (avecDebitCredit) {
                // Amounts stay as text with a decimal comma, and an empty one becomes 0,00.
                e.Debit = champs[11].isEmpty() ? QStringLiteral("0,00") : champs[11];
                e.Credit = champs[12].isEmpty() ? QStringLiteral("0,00") : champs[12];
            }
            e.EcritureLet = champs[13];
            e.DateLet = champs[14];
            e.ValidDate = champs[15];
            e.Montantdevise = champs[16];
            e.CodeDevise = champs[17];
        }
        if (!valide) {
            // Entries missing from a FEC file are worse than no file: nothing is kept.
            SignalerFEC(QStringLiteral("Le format du FEC dOdede est invalide à la ligne ") + QString::number(d));
            return false;
        }
        ecritures.push_back(std::move(e));
    }
    ListeEcrituresdOdede = std::move(ecritures);
    return true;
}
