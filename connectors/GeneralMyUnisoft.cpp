/*
 * Signs a firm in to the MyUnisoft web API and reads its society list, one society, its fiscal
 * years and a balance over the shared web client. The four reads go through Demander, which first
 * makes sure of a token, then adds the partner header and, when needed, the society header, and
 * hands back the body of a 200 answer. Token, expiry and login live in ParamsPlug, while replies
 * land in the unit-wide variables that callers consult after a true result. Those variables and
 * the client's headers are shared without a lock, so calls must follow one another.
 */
#include "connectors/GeneralMyUnisoft.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/ParamsConnexionGenerique.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/Numbers.h"

#include <QRegularExpression>
#include <mutex>
#include <optional>

// Holds the trimmed body of the latest answer, sign-in and error replies included, so each request
// overwrites it.
QString ReponseMyUnisoft;
std::vector<StructDossierMyUnisoft> TabSocietesMyUnisoft;
StructUnDossierMyUnisoft DossierMyUnisoft;
std::vector<StructExerciceMyUnisoft> TabExercicesMyUnisoft;
std::vector<StructBalanceMyUnisoft> TabBalanceMyUnisoft;
// Data requests carry their error inside an "error" object, read into this record; the sign-in
// reply has the same fields at its top level, hence the separate ContenuErreurMyUnisoft.
StructErrorMessageMyUnisoft ErreurMyUnisoft;
StructContenuError ContenuErreurMyUnisoft;
StructJetonMyUnisoft JetonRecuMyUnisoft;

namespace {

const QString Caption = QStringLiteral("MyUnisoft");
const QString EnteteSecret = QStringLiteral("X-Third-Party-Secret");
const QString EnteteSociete = QStringLiteral("society-id");
const QString CheminConnexion = QStringLiteral("/api/authenticate/firm");
const QString CheminSociete = QStringLiteral("/api/v1/society");
const QString CheminExercices = QStringLiteral("/api/v1/society/exercice");
const QString CheminBalance = QStringLiteral("/api/v1/zel/balance");
// A firm list cannot reasonably run past this many pages; a reply that says more is not
// followed into an endless walk.
constexpr int PagesMaximum = 10000;

// Guards gSaisie alone, not the results or the web client.
std::mutex gVerrouSaisie;
TSaisieIdentifiantsMyUnisoft gSaisie;

// Asks for the login through the installed function, or through the standard box when none is
// installed. Both write the typed values back through the references.
bool SaisirIdentifiants(const QString &Titre, QString &Login, QString &MotDePasse)
{
    TSaisieIdentifiantsMyUnisoft saisie;
    {
        // The function is copied under the lock and called after its release: a box may stay open
        // for long, and a callback that installs another one would otherwise deadlock on this
        // mutex.
        std::lock_guard verrou(gVerrouSaisie);
        saisie = gSaisie;
    }
    if (saisie)
        return saisie(Titre, Login, MotDePasse);
    bool seSouvenir = false;
    int resultat = 0;
    return AfficherParamsConnexionGenerique(Titre, Login, MotDePasse, false, seSouvenir, resultat);
}

QString Corps(const TWebResponse &Reponse) { return Reponse.Body.Text().trimmed(); }

QString TexteErreurDonnees(const QString &Message)
{
    return QStringLiteral("«\r\n%1\r\n»\r\n\r\nActivez les logs dans notre application ZEL, relancez le traitement, si "
                          "le problème persiste contactez l'assistance MyUnisoft.\r\n\r\nActivation des logs :\r\n"
                          "Ctrl+Maj+L dans la fiche Assistance.\r\n\r\nRécupération des logs :\r\nParamètres - Ouvrir "
                          "le répertoire - Répertoire des logs")
        .arg(Message);
}

void TracerErreur(const QString &Operation, const StructContenuError &E)
{
    EcrireLog(Operation + QStringLiteral(" - Erreur : Code erreur = ") + E.code + QStringLiteral("\r\n, Message = ") +
              E.message + QStringLiteral("\r\n, Details.Url =  ") + E.details.url +
              QStringLiteral("\r\n, Details.method = ") + E.details.method +
              QStringLiteral("\r\n, Details.requestedAt = ") + E.details.requestedAt +
              QStringLiteral("\r\n, Details.correlationId = ") + E.details.correlationId);
}

// The error reply of a data request: traced and shown; always false.
bool SignalerErreurDonnees(const QString &Operation, const TWebResponse &Reponse)
{
    // Starting from a blank record keeps the message of an earlier error from showing when this
    // reply cannot be read.
    ErreurMyUnisoft = StructErrorMessageMyUnisoft();
    try {
        JsonVersRecord(Corps(Reponse), ErreurMyUnisoft);
    } catch (const rtl::Exception &e) {
        // An unreadable error body, such as an HTML page, is only traced here, so the user still
        // gets the warning below.
        EcrireLog(Operation + QStringLiteral(" - réponse d'erreur illisible : ") + e.Message());
    }
    TracerErreur(Operation, ErreurMyUnisoft.error);
    AfficherAvertissementTitre(Caption, TexteErreurDonnees(ErreurMyUnisoft.error.message));
    return false;
}

// Removes the society header however the request ends.
struct SocieteTemporaire {
    // An empty Id makes the whole object inert: it neither sets the header nor clears it at the
    // end.
    explicit SocieteTemporaire(const QString &Id) : fAvec(!Id.isEmpty())
    {
        if (fAvec)
            DefinirSocieteMyUnisoft(Id);
    }
    ~SocieteTemporaire()
    {
        if (fAvec)
            RetirerSocieteMyUnisoft();
    }
    // A copy would clear the header at its own end, while the request of the first object may
    // still need it.
    SocieteTemporaire(const SocieteTemporaire &) = delete;
    SocieteTemporaire &operator=(const SocieteTemporaire &) = delete;
    bool fAvec;
};

// One GET of a data request with a valid token, the partner header and, while it runs,
// the society header (when Societe is given). The trimmed body of a 200 answer (also kept
// in ReponseMyUnisoft); nothing after a failed sign-in or an error answer, which is traced
// and shown.
std::optional<QString> Demander(const QString &Operation, const QString &Url, const QString &Societe = QString())
{
    // The token check comes before the society header is set, because it may run a sign-in with a
    // POST of its own, which must not carry that header.
    if (!VerifierJetonMyUnisoft())
        return std::nullopt;
    AjouterSecretPartenaireMyUnisoft();
    // Lives until the function returns, so the header is in place for the Get and is withdrawn on
    // the error return or an exception too.
    SocieteTemporaire societe(Societe);
    const auto reponse = WebClientStandard().Get(Url, nullptr, false);
    ReponseMyUnisoft = Corps(*reponse);
    // Only 200 counts as success; another 2xx status would be reported as an error as well.
    if (reponse->StatusCode != 200) {
        SignalerErreurDonnees(Operation, *reponse);
        return std::nullopt;
    }
    return ReponseMyUnisoft;
}

// Tells a JSON object from an array, a bare value or text that does not parse; the last three give
// false.
bool EstObjetJson(const QString &Texte)
{
    const auto valeur = rtl::TJSONValue::Parse(QStringView(Texte));
    return valeur && valeur->IsObject();
}

} // namespace

// ====================================================================== settings

QString UrlMyUnisoft() { return ReglageConnecteur("ZEL_MYUNISOFT_URL", QStringLiteral("https://api.myunisoft.fr")); }

QString SecretPartenaireMyUnisoft()
{
    return ReglageConnecteur("ZEL_MYUNISOFT_SECRET", QStringLiteral("zel-K7pW2mQ9xR4tV8nB3sD6hJ1c"));
}

QString ParametrePageMyUnisoft() { return ReglageConnecteur("ZEL_MYUNISOFT_PAGE", QStringLiteral("page")); }

// Installs a login function and returns the one it replaces, so that a caller can put it back
// later. An empty function brings back the standard box.
TSaisieIdentifiantsMyUnisoft DefinirSaisieIdentifiantsMyUnisoft(TSaisieIdentifiantsMyUnisoft Saisie)
{
    std::lock_guard verrou(gVerrouSaisie);
    // After the swap the parameter holds the former function, which is what gets returned.
    std::swap(gSaisie, Saisie);
    return Saisie;
}

// ====================================================================== conversions, headers

rtl::TDateTime DateDepuisTexteMyUnisoft(const QString &Texte)
{
    // Cuts by position: "20241231" gives 2024, 12 and 31. Text too short leaves an empty piece,
    // which StrToInt refuses with EConvertError; characters after the eighth are ignored.
    return rtl::EncodeDate(rtl::StrToInt(Texte.mid(0, 4)), rtl::StrToInt(Texte.mid(4, 2)),
                           rtl::StrToInt(Texte.mid(6, 2)));
}

// Turns "31/12/2024" into "20241231" by position alone. Nothing is checked, so day and month must
// have two digits each.
QString TexteDateMyUnisoft(const QString &Texte) { return Texte.mid(6, 4) + Texte.mid(3, 2) + Texte.mid(0, 2); }

rtl::TDateTime DateExpirationMyUnisoft(const QString &Texte)
{
    // The time is optional and may follow a space or a T, and its seconds may be left out. A
    // fraction of a second or a zone suffix does not match.
    static const QRegularExpression forme(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = forme.match(Texte);
    rtl::TDateTime valeur = 0;
    // Groups that did not take part are empty and convert to 0, so "2025-03-07" means midnight.
    // The encoding step also refuses what the pattern lets through, such as "2025-02-30".
    if (!m.hasMatch() ||
        !rtl::TryEncodeDateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, valeur))
        throw rtl::EConvertError(QStringLiteral("'%1' n'est pas une date et heure correcte").arg(Texte));
    return valeur;
}

void AjouterSecretPartenaireMyUnisoft() { WebClientStandard().SetCustomHeaderValue(EnteteSecret, SecretPartenaireMyUnisoft()); }

void DefinirSocieteMyUnisoft(const QString &Id) { WebClientStandard().SetCustomHeaderValue(EnteteSociete, Id); }

void RetirerSocieteMyUnisoft() { WebClientStandard().SetCustomHeaderValue(EnteteSociete, QString()); }

// ====================================================================== sign-in

bool VerifierJetonMyUnisoft()
{
    StructParamsPlug &p = ParamsPlug;
    // Both values are needed: a token without an expiry leads to a new sign-in.
    if (!p.JetonMyUnisoft.isEmpty() && !p.ExpirationJetonMyUnisoft.isEmpty()) {
        bool valide = false;
        try {
            valide = DateExpirationMyUnisoft(p.ExpirationJetonMyUnisoft) > rtl::Now();
        } catch (const rtl::EConvertError &) {
            // An expiry that does not read is taken as passed: the user signs in again.
            EcrireLog(QStringLiteral("VerifierJetonMyUnisoft - expiration illisible : ") + p.ExpirationJetonMyUnisoft);
        }
        if (valide) {
            // Set again on each successful check, since the shared client may be carrying another
            // credential or none.
            WebClientStandard().SetCredentialWithToken(p.JetonMyUnisoft);
            return true;
        }
    }
    return GetJetonMyUnisoft(false);
}

// Wraps the sign-in loop and, when forced, puts the former token aside for its duration.
bool GetJetonMyUnisoft(bool Forcer)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(QStringLiteral("GetJetonMyUnisoft - Debut"));
    QString ancien;
    if (Forcer) {
        // The old token is saved, then removed from both ParamsPlug and the client, so the sign-in
        // request does not go out under it.
        ancien = p.JetonMyUnisoft;
        p.JetonMyUnisoft.clear();
        WebClientStandard().DelCredential();
    }
    const bool resultat = GenererJetonMyunisoft();
    // Undoes the clearing after a cancelled forced sign-in. The expiry needs no restoring: it is
    // rewritten only when a new token arrives, so it still belongs to the old one.
    if (Forcer && !resultat && !ancien.isEmpty()) {
        p.JetonMyUnisoft = ancien;
        AjouterSecretPartenaireMyUnisoft();
        WebClientStandard().SetCredentialWithToken(ancien);
    }
    EcrireLog(QStringLiteral("GetJetonMyUnisoft - Fin"));
    return resultat;
}

// Shows the login box until a sign-in succeeds or the user cancels; a refused password therefore
// brings the box back, and cancelling is the only way to get false.
bool GenererJetonMyunisoft()
{
    EcrireLog(QStringLiteral("GenererJetonMyunisoft - Debut"));
    // Declared outside the loop, so the box reopens with the password typed last.
    QString motDePasse;
    bool resultat = false;
    for (;;) {
        if (!SaisirIdentifiants(QStringLiteral("Identifiant My Unisoft cabinet"), ParamsPlug.LoginMyUnisoft,
                                motDePasse))
            break;
        if (GetJetonUtilisateurMyUnisoft(ParamsPlug.LoginMyUnisoft, motDePasse)) {
            resultat = true;
            break;
        }
    }
    EcrireLog(QStringLiteral("GenererJetonMyunisoft - Fin"));
    return resultat;
}

// Makes one sign-in attempt. The token, its expiry and the login are stored together, and only on
// success; a failed attempt leaves the stored ones as they were.
bool GetJetonUtilisateurMyUnisoft(const QString &Mail, const QString &MotDePasse)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(QStringLiteral("GetJetonUtilisateurMyUnisoft - Debut"));
    // Building the body as a JSON value escapes quotes and backslashes that a password may
    // contain.
    rtl::TJSONValue corps = rtl::TJSONValue::Object();
    corps.AddPair(QStringLiteral("mail"), rtl::TJSONValue::String(Mail));
    corps.AddPair(QStringLiteral("password"), rtl::TJSONValue::String(MotDePasse));
    // The partner is named on the sign-in too, not only when an earlier request left it.
    AjouterSecretPartenaireMyUnisoft();
    const auto reponse = WebClientStandard().PostAvecContent(UrlMyUnisoft() + CheminConnexion, corps.ToJSON());
    ReponseMyUnisoft = Corps(*reponse);
    bool resultat = false;
    if (reponse->StatusCode == 200) {
        JetonRecuMyUnisoft = StructJetonMyUnisoft();
        JsonVersRecord(ReponseMyUnisoft, JetonRecuMyUnisoft);
        // A 200 answer without a token counts as a failure, though no warning is shown;
        // GenererJetonMyunisoft then simply asks again.
        if (!JetonRecuMyUnisoft.api_token.isEmpty()) {
            WebClientStandard().SetCredentialWithToken(JetonRecuMyUnisoft.api_token);
            p.JetonMyUnisoft = JetonRecuMyUnisoft.api_token;
            p.ExpirationJetonMyUnisoft = JetonRecuMyUnisoft.expiresIn;
            // Called from GenererJetonMyunisoft, Mail refers to this very field; the assignment
            // matters for a caller passing its own text.
            p.LoginMyUnisoft = Mail;
            EcrireJetonsPlug(QStringLiteral("MyUnisoft"), p.JetonMyUnisoft, QString(), QString());
            resultat = true;
        }
    } else {
        // Blanked first, so an unreadable reply does not repeat the previous refusal.
        ContenuErreurMyUnisoft = StructContenuError();
        try {
            JsonVersRecord(ReponseMyUnisoft, ContenuErreurMyUnisoft);
        } catch (const rtl::Exception &e) {
            EcrireLog(QStringLiteral("GetJetonUtilisateurMyUnisoft - réponse d'erreur illisible : ") + e.Message());
        }
        AfficherAvertissementTitre(Caption, ContenuErreurMyUnisoft.message);
        TracerErreur(QStringLiteral("GetJetonUtilisateurMyUnisoft"), ContenuErreurMyUnisoft);
    }
    EcrireLog(QStringLiteral("GetJetonUtilisateurMyUnisoft - Fin"));
    return resultat;
}

// ====================================================================== reads

bool GetListeDossiersMyUnisoft()
{
    const QString nom = QStringLiteral("GetListeDossiersMyUnisoft");
    EcrireLog(nom + QStringLiteral(" - Debut"));
    // Emptied at the start: after a failure the caller finds no societies rather than those of an
    // earlier call.
    TabSocietesMyUnisoft.clear();
    std::vector<StructDossierMyUnisoft> societes;
    bool resultat = true;
    // One page is assumed until the first reply gives the real number, which then extends the
    // loop.
    int pages = 1;
    for (int page = 1; resultat && page <= pages; ++page) {
        QString url = UrlMyUnisoft() + CheminSociete;
        // The first page is asked for without a parameter; with the default name, the second ends
        // in "?page=2".
        if (page > 1)
            url += u'?' + ParametrePageMyUnisoft() + u'=' + QString::number(page);
        const std::optional<QString> texte = Demander(nom, url);
        resultat = texte && !texte->isEmpty();
        if (resultat) {
            StructDossiersMyUnisoft lus;
            JsonVersRecord(*texte, lus);
            // Read from the first page only, so a later reply cannot move the end of the loop. A
            // count of 0 becomes 1, and 25000 becomes 10000.
            if (page == 1)
                pages = std::clamp(int(lus.pages_number), 1, PagesMaximum);
            EcrireLog(nom + QStringLiteral(" - page %1 / %2 : %3 société(s)").arg(page).arg(pages).arg(lus.society_array.size()));
            societes.insert(societes.end(), lus.society_array.begin(), lus.society_array.end());
        }
    }
    // A list missing a page would hide clients: nothing rather than part of it.
    if (resultat && !societes.empty())
        TabSocietesMyUnisoft = std::move(societes);
    else
        resultat = false;
    EcrireLog(nom + QStringLiteral(" - Fin"));
    return resultat;
}

bool GetDossierMyUnisoft(const QString &SocieteId)
{
    const QString nom = QStringLiteral("GetDossierMyUnisoft");
    EcrireLog(nom + QStringLiteral(" - Debut"));
    bool resultat = false;
    {
        // The address is that of the society list; the society header alone narrows it to one.
        // SocieteId must therefore not be empty, or the request is the same as for the list's
        // first page.
        const std::optional<QString> texte = Demander(nom, UrlMyUnisoft() + CheminSociete, SocieteId);
        // When this test fails, DossierMyUnisoft keeps the society read before, so callers must
        // look at the result first.
        if (texte && EstObjetJson(*texte)) {
            DossierMyUnisoft = StructUnDossierMyUnisoft();
            JsonVersRecord(*texte, DossierMyUnisoft);
            resultat = true;
            const StructUnDossierMyUnisoft &d = DossierMyUnisoft;
            const QString pre = QStringLiteral("GetDossierMyunisoft - ");
            EcrireLog(pre + QStringLiteral("ape.label              = ") + d.ape.label);
            EcrireLog(pre + QStringLiteral("ape.value              = ") + d.ape.value);
            EcrireLog(pre + QStringLiteral("society_id        = ") + QString::number(d.society_id));
            EcrireLog(pre + QStringLiteral("name              = ") + d.name);
            EcrireLog(pre + QStringLiteral("siret             = ") + d.siret);
            EcrireLog(pre + QStringLiteral("activity              = ") + d.activity);
            EcrireLog(pre + QStringLiteral("address_number           = ") + d.address_number);
            EcrireLog(pre + QStringLiteral("street_name         = ") + d.street_name);
            EcrireLog(pre + QStringLiteral("postal_code        = ") + d.postal_code);
            EcrireLog(pre + QStringLiteral("country        = ") + d.country);
            EcrireLog(pre + QStringLiteral("city.label       = ") + d.city.label);
            EcrireLog(pre + QStringLiteral("city.value       = ") + d.city.value);
        }
    }
    EcrireLog(nom + QStringLiteral(" - Fin"));
    return resultat;
}

bool GetExercicesMyUnisoft(const QString &SocieteId, bool Tous)
{
    StructParamsPlug &p = ParamsPlug;
    const QString nom = QStringLiteral("GetExercicesMyUnisoft");
    EcrireLog(nom + QStringLiteral(" - Debut"));
    // A refused sign-in is no missing year: no warning.
    if (!VerifierJetonMyUnisoft())
        return false;
    bool resultat = false;
    {
        const std::optional<QString> texte = Demander(nom, UrlMyUnisoft() + CheminExercices, SocieteId);
        if (texte && !texte->isEmpty()) {
            std::vector<StructExerciceMyUnisoft> recus;
            JsonVersRecord(*texte, recus);
            // Counts the years received, even if fewer are kept in the aligned table below.
            p.NombreExercicePlug = std::int32_t(recus.size());
            if (recus.empty()) {
                resultat = false;
            } else if (Tous) {
                TabExercicesMyUnisoft = std::move(recus);
                resultat = true;
            } else {
                // Five blank slots, the last for year N and the first for N-4; a year that was not
                // received stays blank with exercice_id 0.
                TabExercicesMyUnisoft.assign(5, StructExerciceMyUnisoft());
                const std::size_t indice = EstApplication(6) ? 1 : 0;
                rtl::TDateTime reference = 0;
                // A missing entry or an unreadable date leaves no reference: no year can match,
                // and the call ends as if none had been found.
                const bool avecReference = indice < p.TabExercices.size() &&
                                           rtl::TryStrToDate(p.TabExercices[indice].DateFin, reference, FormatSettingsFR());
                bool trouve = false;
                // One past the last slot, because the position is lowered before each store.
                int position = 5;
                // Relies on the years coming newest first. With years ending 2025 down to 2018 and
                // a reference of 31/12/2024, 2025 is skipped, 2024 goes to slot 4, 2023 to slot 3
                // and so on to 2020 in slot 0; 2019 and 2018 are left out.
                for (const StructExerciceMyUnisoft &e : recus) {
                    // A year whose end date does not read gets -1, so it does not match a real
                    // closing date, but it still takes its slot once the reference year has been
                    // found.
                    rtl::TDateTime fin = -1;
                    try {
                        fin = DateDepuisTexteMyUnisoft(e.end_date);
                    } catch (const rtl::EConvertError &) {
                        fin = -1;
                    }
                    if (trouve || (avecReference && fin == reference)) {
                        trouve = true;
                        position = std::max(position - 1, 0);
                        TabExercicesMyUnisoft[std::size_t(position)] = e;
                        resultat = true;
                        // Slot 0 is filled, so the run stops; otherwise older years would keep
                        // overwriting it.
                        if (position == 0)
                            trouve = false;
                    }
                }
            }
            // Set only when an answer with content was received; a failed request leaves the flag
            // unchanged.
            p.TabExerciceVideMyUnisoft = !resultat;
        }
    }
    // Also reached after a failed request, in which case this warning follows the one Demander has
    // shown.
    if (!resultat) {
        TabExercicesMyUnisoft.clear();
        AfficherAvertissementTitre(Caption, QStringLiteral("Aucun exercice n’a été trouvé pour cette période."));
    }
    EcrireLog(nom + QStringLiteral(" - Fin"));
    return resultat;
}

bool GetBalanceMyUnisoft(const QString &SocieteId, const QString &DateDebut, const QString &DateFin)
{
    const QString nom = QStringLiteral("GetBalanceMyUnisoft");
    EcrireLog(nom + QStringLiteral(" - Debut"));
    rtl::TStringList params;
    // The service takes dates with the year first: "01/02/2024" is sent as 20240201.
    params.Add(QStringLiteral("date_debut=") + TexteDateMyUnisoft(DateDebut));
    params.Add(QStringLiteral("date_fin=") + TexteDateMyUnisoft(DateFin));
    // The balance names its society in the address, so Demander is called without one and sets no
    // society header.
    params.Add(QStringLiteral("id_societe=") + SocieteId);
    const QString url = TWebClientStandard::GenererURL_AvecParam(UrlMyUnisoft() + CheminBalance, &params, false);
    const std::optional<QString> texte = Demander(nom, url);
    EcrireLog(nom + QStringLiteral(" - WebClientStandard.Get \r\n date_debut = ") + params.Values("date_debut") +
              QStringLiteral("\r\n, date_fin =  ") + params.Values("date_fin") + QStringLiteral("\r\n, id_societe = ") +
              params.Values("id_societe"));
    bool resultat = false;
    if (texte && !texte->isEmpty()) {
        // Emptied only once there is a body to read: after a failed request the previous balance
        // is still in the table, and only the false result tells.
        TabBalanceMyUnisoft.clear();
        try {
            JsonVersRecord(*texte, TabBalanceMyUnisoft);
        } catch (const rtl::EConvertError &e) {
            EcrireLog(nom + QStringLiteral(" - balance illisible : ") + e.Message());
            // Drops rows that may have been loaded before the bad value, so a partial balance is
            // not taken for a full one.
            TabBalanceMyUnisoft.clear();
        }
        // A balance without a single row gives false, with no warning from here.
        resultat = !TabBalanceMyUnisoft.empty();
    }
    EcrireLog(nom + QStringLiteral(" - Fin"));
    return resultat;
}
