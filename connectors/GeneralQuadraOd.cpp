/*
 * Signs in to the QUADRA On Demand web service and fetches a client list, fiscal years, a balance
 * and accounting entries into global lists. The functions that query the service first obtain a
 * usable token, which is put on the shared web client, then send a POST and read the JSON reply.
 * HTTP failures meet in one routine that fills the error globals, logs the body and warns the
 * user. Tokens and the calling application's fiscal years live in ParamsPlug, so the years must be
 * there before the service's years are matched against them. Paged results are kept only when each
 * requested page was read.
 */
#include "connectors/GeneralQuadraOd.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "connectors/OnDemandCommun.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/rtl/Application.h"
#include "web/GlobalWeb.OAuth.h"

#include <algorithm>
#include <memory>

// Body of the last reply with status 200. After an HTTP error it holds the service's short message
// instead, so it is not always JSON.
QString ReponseQuadraOd;
// Emptied before each data request and filled here only by TraiterErreur. A call can therefore
// fail with this text still empty, for instance when a reply with status 200 has a blank body.
QString MessageErreurQuadraOd;

namespace {

const QString Titre = QStringLiteral("QUADRA On Demand");
const QString Racine = QStringLiteral("/QuadraODOpenPass");
const QString AucunExercice = QStringLiteral("Aucun exercice n’a été trouvé pour cette période.");
const QString FormatErreur = QStringLiteral(
    "«\r\n%1\r\n»\r\n\r\nActivez les logs dans notre application ZEL, relancez le traitement, si le problème persiste "
    "contactez l'assistance QUADRA on Demand.\r\n\r\nActivation des logs :\r\nCtrl+Maj+L dans la fiche "
    "Assistance.\r\n\r\nRécupération des logs :\r\nParamètres - Ouvrir le répertoire - Répertoire des logs");
// Age in hours from which a stored token is no longer reused and a new sign-in is asked for.
constexpr int HeuresValiditeJeton = 10;
// Index of the one application whose year N is the second entry of TabExercices; DateN reads the
// first entry for the others.
constexpr int IndiceApplicationDateNSuivante = 6;

// Chemin must begin with a slash, since nothing is inserted between Racine and it.
QString Url(const QString &Chemin) { return AdresseSansBarre(UrlQuadraOd()) + Racine + Chemin; }

// The error reply as the service writes it.
struct ErreurQuadraOd {
    QString ErrorCode;
    QString Message;
    std::vector<QString> errors;
    ZEL_RECORD(ErreurQuadraOd, "GeneralQuadraOd", ZEL_FIELD(ErrorCode), ZEL_FIELD(Message), ZEL_FIELD(errors))
};

// Turns a failed reply into the shared error state: ErreurPlug for the separate fields, the two
// globals for the text, then the log and a warning to the user. Callers only have to return their
// failure afterwards.
void TraiterErreur(const TWebResponse &Reponse, const QString &Routine)
{
    const QString corps = CorpsReponse(Reponse);
    ReponseQuadraOd = corps;
    // Reset first, so that nothing of an earlier error remains when the body gives no readable
    // fields.
    ErreurPlug = StructErreur();
    ErreurQuadraOd lue;
    LireReponseJson(corps, lue, Routine);
    ErreurPlug.ErrorCode = lue.ErrorCode;
    ErreurPlug.Message = lue.Message;
    ErreurPlug.errors = lue.errors;
    QString texte = lue.Message.trimmed();
    if (!lue.errors.empty())
        texte += QStringLiteral("\r\n") + lue.errors.front();
    // With a status text "Bad Request", a Message "Refus" and errors "A" and "B", this gives "Bad
    // Request", a blank line, "Refus", then "A" on its own line. Only the first detail is shown;
    // the full list stays in ErreurPlug.
    MessageErreurQuadraOd = Reponse.StatusMessage + QStringLiteral("\r\n\r\n") + texte;
    // Replaces the raw body set above with the short text. The complete body is still written to
    // the log just below.
    ReponseQuadraOd = texte;
    EcrireLog(Routine + QStringLiteral(" - ERROR ") + QString::number(Reponse.StatusCode) + QStringLiteral(" = ") +
              corps);
    AfficherAvertissementTitre(Titre, FormatErreur.arg(MessageErreurQuadraOd));
}

// A POST of an empty form, its values in the query (percent-encoded: a code or a date
// holding "&" or "#" must not change the request).
std::unique_ptr<TWebResponse> Poster(const QString &Chemin, const rtl::TStringList &Query)
{
    const rtl::TStringList vide;
    return WebClientStandard().Post(TWebClient::ConstruireURLAvecParams(Url(Chemin), &Query, true), vide);
}

// Any status other than 200, including other 2xx codes, is handled as an error by the callers.
bool Reussie(const TWebResponse &Reponse) { return Reponse.StatusCode == 200; }

// The end date of year N of the calling application, false when it has none that reads.
bool DateN(rtl::TDateTime &Date)
{
    const ArrayExercice &tab = ParamsPlug.TabExercices;
    // The index is checked against the size before the entry is read, so an empty table or one
    // with a single year answers false instead of reading past its end.
    const std::size_t indice = EstApplication(IndiceApplicationDateNSuivante) ? 1 : 0;
    return indice < tab.size() && rtl::TryStrToDate(tab[indice].DateFin, Date);
}

bool FinLe(const StructExerciceQuadraOd &Exercice, rtl::TDateTime Date)
{
    rtl::TDateTime fin = 0;
    // Ten characters are the length of "yyyy-mm-dd"; a shorter or empty date never matches. The
    // dates are compared for exact equality, so a year ending one day earlier is not year N.
    return Exercice.DatFinEx.size() >= 10 && DateISOLue(Exercice.DatFinEx, fin) && fin == Date;
}

} // namespace

QString UrlQuadraOd() { return ReglageConnecteur("ZEL_QUADRAOD_URL", QStringLiteral("https://quadraod.invalid")); }

// ====================================================================== token

bool RecupererJetonQuadraOdValide()
{
    // Reuses the stored token when both it and its date are present and recent, otherwise falls
    // back to an interactive sign-in. Any data function here may therefore open the sign-in
    // window.
    const StructParamsPlug &p = ParamsPlug;
    if (!p.JetonQuadraOd.isEmpty() && !p.DateJetonQuadraOd.isEmpty()) {
        // The text was produced by DateTimeToStr at sign-in, so it must be read with matching date
        // settings. A difference of 9 hours is accepted and one of 10 is refused.
        rtl::TDateTime date = 0;
        // A date that does not read counts as an old token.
        if (rtl::TryStrToDateTime(p.DateJetonQuadraOd, date) &&
            std::abs(rtl::HoursBetween(rtl::Now(), date)) < HeuresValiditeJeton) {
            // Set again at each call because the web client is shared; the request that follows
            // then carries this connector's token.
            WebClientStandard().SetCredentialWithToken(p.JetonQuadraOd);
            return true;
        }
    }
    return GetJetonQuadraOd(false);
}

bool GetJetonQuadraOd(bool Forcer)
{
    // With Forcer the current token is dropped before the sign-in and put back if that fails.
    // Without it, a failed sign-in leaves ParamsPlug as it was. The answer is true only for a new
    // token, so restoring the old one still gives false.
    EcrireLog(QStringLiteral("GetJetonQuadraOd - Debut"));
    StructParamsPlug &p = ParamsPlug;
    QString ancien;
    if (Forcer) {
        ancien = p.JetonQuadraOd;
        p.JetonQuadraOd.clear();
        WebClientStandard().DelCredential();
    }
    TWebReponseAuthent reponse;
    // Captures by reference and fills reponse, which is read right after SurFilPrincipal. That
    // call must therefore not return before the window has finished.
    const auto connecter = [&] {
        TWebAuthent authent;
        TWebRequeteAuthent &requete = authent.RequeteAuthent();
        requete.URL = Url(QStringLiteral("/OAuth/Authorize"));
        requete.Method = QStringLiteral("GET");
        requete.SendUrlParamsIn = TWebRequeteSendUrlParamsIn::URL;
        requete.UrlParams.Add(QStringLiteral("application_name=") + IdentiteApplication().NomApplication);
        requete.UrlParams.Add(QStringLiteral("application_version=") +
                              RecupererVersionFichier(rtl::Application().ExeName(), true));
        authent.OAuth2Option().ClientId = ClientIdOnDemand();
        authent.OAuth2Option().TypeJeton = TTypeIdentificationOAuth2::ImpliciteGrant;
        authent.CallBackID = QStringLiteral("Quadra-OAuth2");
        authent.NettoyerCacheEtCookies = true;
        // PlugActif may hold no valid connector index, so it is checked before it is used on the
        // table.
        if (ArrayPlug::InRange(p.PlugActif))
            authent.TitreFenetre = p.TabPlugs[p.PlugActif].Libelle;
        reponse = authent.AfficherAuthentification();
    };
    SurFilPrincipal(connecter);

    bool resultat = false;
    TWebClientStandard &client = WebClientStandard();
    if (reponse.AuthentificationReussie) {
        client.SetCredentialWithToken(reponse.AccessToken);
        // These two fields must be set before EcrireJetonsPlug, which receives them as arguments.
        // The same access token is thus passed both as the connector's token and as the OAuth2
        // one.
        p.JetonOauth2 = reponse.AccessToken;
        p.RefreshJetonOauth2 = reponse.RefreshToken;
        p.JetonQuadraOd = reponse.AccessToken;
        p.DateJetonQuadraOd = rtl::DateTimeToStr(rtl::Now());
        EcrireJetonsPlug(QStringLiteral("QuadraOd"), reponse.AccessToken, p.JetonOauth2, p.RefreshJetonOauth2);
        resultat = true;
    } else if (Forcer && !ancien.isEmpty()) {
        // DateJetonQuadraOd was not touched when the token was dropped, so the restored token
        // keeps its real age for the next validity check.
        p.JetonQuadraOd = ancien;
        client.SetHeaders();
        client.SetCredentialWithToken(ancien);
    }
    EcrireLog(QStringLiteral("GetJetonQuadraOd - Fin"));
    return resultat;
}

// ====================================================================== clients

bool GetListeDossiersQuadraOd(int Page)
{
    // Reads from Page up to the last page the service announces. Page 1 replaces the list and
    // later pages are appended, so a call starting at page 2 or beyond adds to what is already
    // there.
    bool resultat = false;
    for (int page = Page;; ++page) {
        const QString numero = QString::number(page);
        EcrireLog(QStringLiteral("GetListeDossiersQuadraOd - Debut Page") + numero);
        // Checked for each page, as the token can reach its age limit during a long read.
        if (!RecupererJetonQuadraOdValide()) {
            if (page > Page)
                ListeDossiersQuadraOd.clear();
            return false;
        }
        MessageErreurQuadraOd.clear();
        rtl::TStringList query;
        query.Add(QStringLiteral("numeroPage=") + numero);
        query.Add(QStringLiteral("maxPage=20000"));
        query.Add(QStringLiteral("sortie=false"));
        ResponseTimeDebut();
        std::unique_ptr<TWebResponse> reponse = Poster(QStringLiteral("/api/v1/gi/clients"), query);
        ResponseTimeFin();
        bool lue = false;
        if (Reussie(*reponse)) {
            ReponseQuadraOd = CorpsReponse(*reponse);
            StructureListeDossierQuadraOd lecture;
            // Read into a local structure first, so an unreadable reply does not alter the global
            // page or list.
            if (!ReponseQuadraOd.trimmed().isEmpty() && LireReponseJson(ReponseQuadraOd, lecture, QStringLiteral("GetListeDossiersQuadraOd"))) {
                lue = true;
                PageDossiersQuadraOd = lecture;
                if (page < 2) {
                    if (!lecture.Data.empty())
                        ListeDossiersQuadraOd = lecture.Data;
                } else {
                    ListeDossiersQuadraOd.insert(ListeDossiersQuadraOd.end(), lecture.Data.begin(), lecture.Data.end());
                }
            }
        } else {
            TraiterErreur(*reponse, QStringLiteral("GetListeDossiersQuadraOd"));
        }
        EcrireLog(QStringLiteral("GetListeDossiersQuadraOd - Fin Page ") + numero);
        if (!lue) {
            // Pages already appended would pass for the whole list.
            if (page > Page)
                ListeDossiersQuadraOd.clear();
            return false;
        }
        if (page == Page)
            resultat = !ListeDossiersQuadraOd.empty();
        // With NbPage at 3 and a start at 1, pages 1, 2 and 3 are requested and the loop ends on
        // 3. A count of 0 or 1 ends it after the first page.
        if (page >= PageDossiersQuadraOd.NbPage)
            return resultat && !ListeDossiersQuadraOd.empty();
    }
}

bool GetDossierQuadraOd(const QString &CodeClient)
{
    // Looks the code up in the list already in memory, ignoring case, and copies the first match
    // to DossierQuadraOd. When nothing matches, DossierQuadraOd keeps its former content, so
    // callers must test the answer.
    EcrireLog(QStringLiteral("GetDossierQuadraOd - Debut"));
    // The result of the load is not tested: if it leaves the list empty, the search below finds
    // nothing and the answer is false.
    if (ListeDossiersQuadraOd.empty())
        GetListeDossiersQuadraOd(1);
    bool trouve = false;
    for (const StructDossierQuadraOd &d : ListeDossiersQuadraOd) {
        if (d.CodeDossier.compare(CodeClient, Qt::CaseInsensitive) != 0)
            continue;
        DossierQuadraOd = StructDossierQuadraOd();
        DossierQuadraOd = d;
        // Holds pointers into the current list element, so the list must not change before the log
        // loop ends.
        const std::pair<const char *, const QString *> champs[] = {
            {"CodeDossier", &d.CodeDossier}, {"RaisonSociale", &d.RaisonSociale}, {"FormeJuridique", &d.FormeJuridique},
            {"CodeActivite", &d.CodeActivite}, {"Activite", &d.Activite}, {"CodeNAF", &d.CodeNAF}, {"Siret", &d.Siret},
            {"CodeResponsable", &d.CodeResponsable}, {"NomPrenomResponsable", &d.NomPrenomResponsable},
            {"CiviliteResponsable", &d.CiviliteResponsable}, {"FonctionResponsable", &d.FonctionResponsable},
            {"Adresse", &d.Adresse}, {"Complement", &d.Complement}, {"CodePostal", &d.CodePostal}, {"Ville", &d.Ville},
            {"pays", &d.Pays}, {"Telephone", &d.Telephone}, {"Portable", &d.Portable}, {"Telecopie", &d.Telecopie},
            {"Email", &d.Email}};
        for (const auto &[nom, valeur] : champs)
            EcrireLog(QStringLiteral("GetDossierQuadraOd - ") + QString::fromLatin1(nom).leftJustified(21) +
                      QStringLiteral("= ") + *valeur);
        trouve = true;
        break;
    }
    EcrireLog(QStringLiteral("GetDossierQuadraOd - Fin"));
    return trouve;
}

// ====================================================================== years, balance, entries

bool GetExercicesQuadraOd(const QString &CodeClient, bool TousExercices)
{
    // Gives either all the years, oldest first, or a window of five slots ending at the calling
    // application's year N. That window needs a readable date in TabExercices; without one no year
    // is kept.
    EcrireLog(QStringLiteral("GetExercicesQuadraOd - Debut"));
    if (!RecupererJetonQuadraOdValide())
        return false;
    StructParamsPlug &p = ParamsPlug;
    // Set to true further down only when a reply was read but gave no usable year. A network or
    // reading failure leaves it false, which lets callers tell the two cases apart.
    p.TabExerciceVideQuadraOd = false;
    MessageErreurQuadraOd.clear();
    rtl::TStringList query;
    query.Add(QStringLiteral("numeroDossier=") + CodeClient);
    std::unique_ptr<TWebResponse> reponse = Poster(QStringLiteral("/api/v1/comptabilite/exercices"), query);
    bool resultat = false;
    bool lue = false;
    if (Reussie(*reponse)) {
        ReponseQuadraOd = CorpsReponse(*reponse);
        ArrayListeExerciceQuadraOd recus;
        if (!ReponseQuadraOd.trimmed().isEmpty() && LireReponseJson(ReponseQuadraOd, recus, QStringLiteral("GetExercicesQuadraOd"))) {
            lue = true;
            // Counts the years received, not those kept in the window.
            p.NombreExercicePlug = std::int32_t(recus.size());
            // Newest first. The dates are compared as text, which follows the calendar for
            // "yyyy-mm-dd" values; years with equal start dates keep the order of the reply.
            std::stable_sort(recus.begin(), recus.end(), [](const auto &a, const auto &b) { return a.DatDebEx > b.DatDebEx; });
            ListeExercicesQuadraOd.clear();
            if (TousExercices) {
                ListeExercicesQuadraOd.assign(recus.rbegin(), recus.rend());
                resultat = !recus.empty();
            } else {
                // Filled from the end: year N goes to slot 4 and each older year to the slot
                // before. With years ending in 2024, 2023 and 2022 and N ending in 2023, 2024 is
                // skipped, 2023 takes slot 4, 2022 takes slot 3, and slots 0 to 2 stay blank.
                ListeExercicesQuadraOd.assign(5, StructExerciceQuadraOd());
                int compteur = 5;
                bool pris = false;
                rtl::TDateTime dateN = 0;
                const bool avecDateN = DateN(dateN);
                for (const StructExerciceQuadraOd &e : recus) {
                    const bool egal = avecDateN && FinLe(e, dateN);
                    if (compteur > 0) {
                        if (egal || pris) {
                            pris = true;
                            ListeExercicesQuadraOd[std::size_t(--compteur)] = e;
                        }
                    } else if (egal) {
                        ListeExercicesQuadraOd[0] = e;
                    }
                }
                // Still 5 when no year ended on the date of N, which counts as no year found.
                resultat = compteur < 5;
            }
        }
    } else {
        TraiterErreur(*reponse, QStringLiteral("GetExercicesQuadraOd"));
    }
    if (lue)
        p.TabExerciceVideQuadraOd = !resultat;
    if (!resultat) {
        // Removes the five blank slots too, so that callers never take them for years.
        ListeExercicesQuadraOd.clear();
        AfficherAvertissementTitre(Titre, AucunExercice);
    }
    EcrireLog(QStringLiteral("GetExercicesQuadraOd - Fin"));
    return resultat;
}

bool GetBalanceQuadraOd(const QString &CodeClient, const QString &DateDeb, const QString &DateFin)
{
    EcrireLog(QStringLiteral("GetBalanceQuadraOd - Debut"));
    if (!RecupererJetonQuadraOdValide())
        return false;
    MessageErreurQuadraOd.clear();
    rtl::TStringList query;
    query.Add(QStringLiteral("numeroDossier=") + CodeClient);
    query.Add(QStringLiteral("datedeb=") + DateDeb);
    query.Add(QStringLiteral("datefin=") + DateFin);
    std::unique_ptr<TWebResponse> reponse = Poster(QStringLiteral("/api/v1/comptabilite/balance"), query);
    bool resultat = false;
    if (Reussie(*reponse)) {
        ReponseQuadraOd = CorpsReponse(*reponse);
        // Emptied once a reply with status 200 arrives, so a blank body leaves no earlier balance
        // behind. After an HTTP error the former list is still in place.
        ListeBalanceQuadraOd.clear();
        if (!ReponseQuadraOd.trimmed().isEmpty())
            resultat = LireReponseJson(ReponseQuadraOd, ListeBalanceQuadraOd, QStringLiteral("GetBalanceQuadraOd"));
    } else {
        TraiterErreur(*reponse, QStringLiteral("GetBalanceQuadraOd"));
    }
    EcrireLog(QStringLiteral("GetBalanceQuadraOd - Fin"));
    return resultat;
}

bool GetEcrituresQuadraOd(const QString &CodeClient, const QString &DateDeb, const QString &DateFin, int Page)
{
    // Common exit for failures. When the first requested page fails, nothing was added yet and the
    // earlier entries are left alone.
    const auto echec = [&](int page) {
        // Entries missing a page would make a FEC that looks complete.
        if (page > Page) {
            ListeEcrituresQuadraOd.clear();
            PageEcrituresQuadraOd = StructListeEcrituresQuadraOD();
        }
        return false;
    };
    // Same paging as the client list, but a reply without entries is a success here: true means
    // that the pages were read, not that there are entries.
    for (int page = Page;; ++page) {
        EcrireLog(QStringLiteral("GetEcrituresQuadraOd - Debut"));
        if (!RecupererJetonQuadraOdValide())
            return echec(page);
        MessageErreurQuadraOd.clear();
        rtl::TStringList query;
        query.Add(QStringLiteral("numeroDossier=") + CodeClient);
        // The first page is requested without a page number. Likewise, an empty start or end date
        // is left out of the query rather than sent blank.
        if (page != 1)
            query.Add(QStringLiteral("numeroPage=") + QString::number(page));
        if (!DateDeb.isEmpty())
            query.Add(QStringLiteral("datedeb=") + DateDeb);
        if (!DateFin.isEmpty())
            query.Add(QStringLiteral("datefin=") + DateFin);
        // Built here rather than through Poster so that the exact address can be logged before the
        // request goes out.
        const QString url =
            TWebClient::ConstruireURLAvecParams(Url(QStringLiteral("/api/v1/comptabilite/ecritures")), &query, true);
        EcrireLog(QStringLiteral("GetEcrituresQuadraOd - URL = ") + url);
        const rtl::TStringList vide;
        std::unique_ptr<TWebResponse> reponse = WebClientStandard().Post(url, vide);
        bool lue = false;
        if (Reussie(*reponse)) {
            ReponseQuadraOd = CorpsReponse(*reponse);
            StructListeEcrituresQuadraOD lecture;
            if (!ReponseQuadraOd.trimmed().isEmpty() && LireReponseJson(ReponseQuadraOd, lecture, QStringLiteral("GetEcrituresQuadraOd"))) {
                lue = true;
                PageEcrituresQuadraOd = lecture;
                // Only page 1 replaces the entries. A call starting at a later page expects the
                // previous ones to be in the list already.
                if (page == 1)
                    ListeEcrituresQuadraOd = lecture.Data;
                else
                    ListeEcrituresQuadraOd.insert(ListeEcrituresQuadraOd.end(), lecture.Data.begin(), lecture.Data.end());
            }
        } else {
            TraiterErreur(*reponse, QStringLiteral("GetEcrituresQuadraOd"));
        }
        EcrireLog(QStringLiteral("GetEcrituresQuadraOd - Fin"));
        if (!lue)
            return echec(page);
        if (page >= PageEcrituresQuadraOd.NbPage)
            return true;
    }
}

void LibererGeneralQuadraOd()
{
    // Besides the web client, only the two text globals are emptied here; the lists read from the
    // service and the tokens in ParamsPlug are not cleared by this function.
    LibererWebClientStandard();
    ReponseQuadraOd.clear();
    MessageErreurQuadraOd.clear();
}
