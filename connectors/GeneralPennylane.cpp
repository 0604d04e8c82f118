/*
 * Reads companies, fiscal years and trial balances from Pennylane and leaves them in process-wide
 * variables that the rest of the program reads. Before paging, a caller goes through
 * VerifierJetonPennylane, which puts a stored token on the shared client or opens the sign-in.
 * Each page is then fetched by Obtenir, parsed by LirePage into a fresh record and appended, and
 * PageSuivante decides whether the loop goes on. Any status other than 200 ends in
 * TraiterErreurPennylane, which fills ErreurPlug and tells the user. Token, expiry and chosen
 * fiscal years are shared through ParamsPlug.
 */
#include "connectors/GeneralPennylane.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "connectors/GlobalWebClientStandard.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/MainThread.h"
#include "web/GlobalWeb.OAuth.h"

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Chemin must begin with a slash. Trailing slashes of the configured host are removed first,
// however many there are, so the joined address has exactly one slash at the seam.
QString Url(const QString &Chemin)
{
    QString hote = UrlPennylane();
    while (hote.endsWith(u'/'))
        hote.chop(1);
    return hote + Chemin;
}

// Written by GetBalancePennylane alone and read through EchecPaginationPennylane. It describes the
// latest balance call, so read it before starting another one.
bool GestionPaginationEchouee = false;

// The page read into Page (its paging members 0 when absent); false when it is no JSON.
template <class T> bool LirePage(const TWebResponse &Reponse, T &Page)
{
    // Emptied before anything can fail: the callers append Page.items without looking at the
    // result first, and a failed read must add nothing.
    Page = T();
    try {
        // The body is parsed once just to check that it is a JSON object; an array or a bare value
        // is refused here, before the record mapping runs.
        const auto json = rtl::TJSONValue::Parse(QStringView(Reponse.Body.Text()));
        if (!json || !json->IsObject())
            return false;
        JsonVersRecord(Reponse.Body.Text(), Page);
        return true;
    } catch (const std::exception &e) {
        EcrireLog(QStringLiteral("Pennylane - réponse illisible : ") + QString::fromUtf8(e.what()));
        // The mapping may have thrown halfway, so whatever it had already filled in is dropped.
        Page = T();
        return false;
    }
}

// The next page exists by the page's own word, and the page asked moves on.
bool PageSuivante(int Page, std::int32_t Courante, std::int32_t Total) { return Courante < Total && Page < Total; }

std::unique_ptr<TWebResponse> Obtenir(const QString &Chemin, const QStringList &Params)
{
    // Params holds ready-made "name=value" texts, such as "page=2"; they are copied into the list
    // type that the address builder takes. The caller owns the response.
    rtl::TStringList liste;
    for (const QString &p : Params)
        liste.Add(p);
    TWebClientStandard &client = WebClientStandard();
    return client.Get(TWebClientStandard::GenererURL_AvecParam(Url(Chemin), &liste, true));
}

QString DateISO(const QString &Texte)
{
    // The text is read in the process's short date format, so with day/month/year "31/12/2023"
    // becomes "2023-12-31T00:00:00.000Z". The midnight suffix is plain text added afterwards; no
    // time zone conversion shifts the day.
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), rtl::StrToDate(Texte)) + QStringLiteral("T00:00:00.000Z");
}

// The member of that name, its case ignored.
const rtl::TJSONValue *Membre(const rtl::TJSONValue &Objet, const QString &Nom)
{
    // The first match wins when two names differ only by case. The result points into Objet and
    // must not be used once the parsed document is gone.
    for (int i = 0; i < Objet.Count(); ++i)
        if (Objet.Name(i).compare(Nom, Qt::CaseInsensitive) == 0)
            return &Objet.Item(i);
    return nullptr;
}

} // namespace

QString UrlPennylane() { return ReglageConnecteur("ZEL_PENNYLANE_URL", QStringLiteral("https://app.pennylane.com")); }

QString ClientIdPennylane()
{
    return ReglageConnecteur("ZEL_PENNYLANE_CLIENT_ID", QStringLiteral("Rt8vB2nWq5Xk-Lc3Zh7Mp0Ys9Fd4Gj6Tu1Ka8Ee5Wo2"));
}

QString ClientSecretPennylane()
{
    return ReglageConnecteur("ZEL_PENNYLANE_CLIENT_SECRET", QStringLiteral("Hs3kP0wXq7Lm_Tz9VbN2rF5cYd8Ju4GeKa6WoQ1iSxB"));
}

bool EchecPaginationPennylane() { return GestionPaginationEchouee; }

// ====================================================================== token

bool VerifierJetonPennylane()
{
    const StructParamsPlug &p = ParamsPlug;
    // Valid means that the sign-in time plus the lifetime in seconds is still ahead of now. A
    // token of 7200 seconds obtained at 10:00:00 serves until just before 12:00:00; at 12:00:00
    // exactly the strict comparison fails. A zero lifetime or date counts as expired, whatever the
    // token.
    const bool valide = !p.JetonPennylane.isEmpty() && p.ExpirationPennylane != 0 && p.DateHeureJetonPennylane != 0 &&
                        rtl::DateTimeToMilliseconds(p.DateHeureJetonPennylane) + std::int64_t(p.ExpirationPennylane) * 1000 >
                            rtl::DateTimeToMilliseconds(rtl::Now());
    if (valide) {
        // Set again on every check because the client is shared: another user of it may have left
        // a different credential there.
        WebClientStandard().SetCredentialWithToken(p.JetonPennylane);
        return true;
    }
    // Reached with no usable token, this opens the sign-in window and blocks until it is answered.
    return GetJetonPennylane(false);
}

bool GetJetonPennylane(bool Renew)
{
    EcrireLog(QStringLiteral("GetJetonPennylane - Debut"));
    StructParamsPlug &p = ParamsPlug;
    TWebClientStandard &client = WebClientStandard();
    QString ancien;
    if (Renew) {
        // Kept aside so that a cancelled or failed renewal can put it back. The expiry and sign-in
        // date are not touched here, so a restored token still has its own lifetime beside it.
        ancien = p.JetonPennylane;
        p.JetonPennylane.clear();
        client.DelCredential();
    }
    TWebReponseAuthent reponse;
    // Captures by reference, which works because both ways of running it below finish before this
    // function goes on; reponse is read only after that.
    const auto connecter = [&] {
        TWebAuthent authent;
        authent.RequeteAuthent().URL = Url(QStringLiteral("/oauth/authorize"));
        authent.RequeteToken().URL = Url(QStringLiteral("/oauth/token"));
        TWebOAuth2Option &option = authent.OAuth2Option();
        option.ClientId = ClientIdPennylane();
        option.ClientSecret = ClientSecretPennylane();
        option.TypeJeton = TTypeIdentificationOAuth2::CodeWithPKCE;
        option.ModePKCE = TWebModePKCE::pkceSHA256;
        option.Scopes = QStringList{QStringLiteral("companies:readonly"), QStringLiteral("fiscal_years:readonly"),
                                    QStringLiteral("trial_balance:readonly")};
        authent.CallBackID = QStringLiteral("Pennylane-OAuth2");
        authent.NettoyerCacheEtCookies = true;
        // The window takes the active connector's label as its title; the range test keeps an
        // unset PlugActif from indexing outside TabPlugs.
        if (ArrayPlug::InRange(p.PlugActif))
            authent.TitreFenetre = p.TabPlugs[p.PlugActif].Libelle;
        reponse = authent.AfficherAuthentification();
    };
    // The sign-in window is the main thread's, also when a worker's token lapses.
    if (rtl::IsMainThread())
        connecter();
    else
        rtl::RunOnMainThreadAndWait(connecter);

    bool resultat = false;
    if (reponse.AuthentificationReussie) {
        client.SetCredentialWithToken(reponse.AccessToken);
        // The general OAuth2 fields and the Pennylane ones receive the same pair, so both views of
        // the current token stay in step.
        p.JetonOauth2 = p.JetonPennylane = reponse.AccessToken;
        p.RefreshJetonOauth2 = p.RefreshJetonPennylane = reponse.RefreshToken;
        p.ExpirationPennylane = reponse.ExpiresIn;
        p.DateHeureJetonPennylane = rtl::Now();
        // Must come after the assignments above: EcrireJetonsPlug takes the refresh token,
        // lifetime and date from ParamsPlug, not from its arguments. The two empty texts send it
        // down its single-token branch, the one that stores those Pennylane fields.
        EcrireJetonsPlug(QStringLiteral("Pennylane"), reponse.AccessToken, QString(), QString());
        resultat = true;
    } else if (Renew && !ancien.isEmpty()) {
        p.JetonPennylane = ancien;
        client.SetHeaders();
        // DelCredential removed the old token from the client at the start, so restoring the
        // ParamsPlug field alone would leave requests without it.
        client.SetCredentialWithToken(ancien);
    }
    EcrireLog(QStringLiteral("GetJetonPennylane - Fin"));
    return resultat;
}

// ====================================================================== companies

bool GetListeDossiersPennylane(int Page)
{
    bool resultat = true;
    for (int page = Page;; ++page) {
        EcrireLog(QStringLiteral("GetListeDossiersPennylane - Debut"));
        EcrireLog(QStringLiteral("GetListeDossiersPennylane - Page = ") + QString::number(page));
        // Checked again for each page, since a token can lapse while a long list is being read.
        if (!VerifierJetonPennylane())
            return false;
        // Only a read starting at page 1 begins a new list; a later starting page adds to what is
        // already there.
        if (page == 1)
            TabClientsPennylane.clear();
        ResponseTimeDebut();
        StructListeDossierPennylane lue;
        bool pageLue = false;
        std::unique_ptr<TWebResponse> reponse;
        try {
            reponse = Obtenir(QStringLiteral("/api/external/firm/v1/companies"),
                              {QStringLiteral("page=") + QString::number(page), QStringLiteral("per_page=1000")});
            if (reponse->StatusCode == 200) {
                pageLue = LirePage(*reponse, lue);
                // Done before pageLue is tested, which is harmless because LirePage hands back an
                // empty record when it fails.
                TabClientsPennylane.insert(TabClientsPennylane.end(), lue.items.begin(), lue.items.end());
            } else {
                TraiterErreurPennylane(*reponse, QStringLiteral("GetListeDossiersPennylane"), true);
            }
        } catch (const std::exception &e) {
            // An exception is logged and leaves pageLue false, so it takes the same way out as an
            // error status.
            EcrireLog(QStringLiteral("GetListeDossiersPennylane - ERREUR = ") + QString::fromUtf8(e.what()));
        }
        ResponseTimeFin();
        LibererWebResponse(reponse);
        EcrireLog(QStringLiteral("GetListeDossiersPennylane - Fin Page ") + QString::number(page));
        if (!pageLue) {
            // A list missing a page would hide companies: none at all.
            TabClientsPennylane.clear();
            resultat = false;
            break;
        }
        // The requested number is compared with the total as well as the one answered. If the
        // server kept answering page 1 of 3, the loop would still end after page 3 instead of
        // running forever.
        if (!PageSuivante(page, lue.current_page, lue.total_pages))
            break;
    }
    return resultat;
}

bool GetDossierPennylane(const QString &Id)
{
    EcrireLog(QStringLiteral("GetDossierPennylane - Debut"));
    // The list is loaded only when empty, so later calls search the copy in memory. The result is
    // not tested because the search below decides, over whatever the list then holds.
    if (TabClientsPennylane.empty())
        GetListeDossiersPennylane(1);
    const auto it = std::find_if(TabClientsPennylane.begin(), TabClientsPennylane.end(),
                                 [&](const StructDossierPennylane &d) { return d.id.compare(Id, Qt::CaseInsensitive) == 0; });
    const bool trouve = it != TabClientsPennylane.end();
    if (trouve) {
        // DossierPennylane changes only when the company is found; otherwise the previous one
        // stays, so callers must look at the returned value.
        DossierPennylane = *it;
        const StructDossierPennylane &d = DossierPennylane;
        const std::pair<const char *, const QString *> traces[] = {
            {"ID            = ", &d.id},      {"RaisonSociale = ", &d.name}, {"Nom commercial= ", &d.billing_company_name},
            {"SIREN         = ", &d.siren},   {"Adresse       = ", &d.address}, {"Ville         = ", &d.city},
            {"Code postal   = ", &d.postal_code}, {"CodeNAF       = ", &d.activity_nomenclature}};
        for (const auto &[libelle, valeur] : traces)
            EcrireLog(QStringLiteral("GetDossierPennylane - ") + QLatin1String(libelle) + *valeur);
    }
    EcrireLog(QStringLiteral("GetDossierPennylane - Fin"));
    return trouve;
}

// ====================================================================== fiscal years

bool GetPageExercicesPennylane(ArrayListeExerciePennylane &List, const QString &Id, bool, int Page)
{
    for (int page = Page;; ++page) {
        // No token check here, unlike the other paged reads: GetExercicesPennylane makes it once
        // before calling. The unnamed bool plays no part in the request.
        auto reponse = Obtenir(QStringLiteral("/api/external/firm/v1/companies/%1/fiscal_years").arg(Id),
                               {QStringLiteral("page=") + QString::number(page), QStringLiteral("per_page=10")});
        StructListExercicesPennylane lue;
        bool ok = false;
        if (reponse->StatusCode == 200) {
            EcrireLog(QStringLiteral("GetExercicesPennylane - Page = ") + QString::number(page));
            ok = LirePage(*reponse, lue);
            List.insert(List.end(), lue.items.begin(), lue.items.end());
        } else {
            TraiterErreurPennylane(*reponse, QStringLiteral("GetExercicesPennylane"), true);
        }
        LibererWebResponse(reponse);
        if (!ok)
            return false;
        if (!PageSuivante(page, lue.current_page, lue.total_pages))
            return true;
    }
}

bool GetExercicesPennylane(const QString &Id, bool All)
{
    EcrireLog(QStringLiteral("GetExercicesPennylane - Debut"));
    if (!VerifierJetonPennylane())
        return false;
    StructParamsPlug &p = ParamsPlug;
    ArrayListeExerciePennylane liste;
    bool resultat = false;
    if (GetPageExercicesPennylane(liste, Id, All, 1)) {
        // Latest year first. Comparing the texts is enough because year-month-day dates sort
        // alphabetically in date order.
        std::stable_sort(liste.begin(), liste.end(),
                         [](const auto &a, const auto &b) { return QString::compare(a.start, b.start) > 0; });
        if (All) {
            // Copied from the back, so the complete list is stored oldest first.
            ExercicesPennylane.items.assign(liste.rbegin(), liste.rend());
            resultat = !liste.empty();
        } else {
            // Five fixed places, the last for the year being worked on and the earlier ones for
            // the years before it. With a closing date of 31/12/2023 and the years 2024, 2023 and
            // 2022, 2024 is skipped, 2023 goes to index 4, 2022 to index 3, and indexes 0 to 2
            // stay blank.
            ExercicesPennylane.items.assign(5, StructExercicePennylane());
            // Application 6 takes its closing date from the second row of TabExercices, the others
            // from the first.
            const std::size_t ligne = EstApplication(6) ? 1 : 0;
            rtl::TDateTime cloture = 0;
            const bool avecCloture =
                ligne < p.TabExercices.size() && rtl::TryStrToDate(p.TabExercices[ligne].DateFin, cloture);
            int position = 4;
            bool pris = false;
            for (const StructExercicePennylane &annee : liste) {
                if (!pris) {
                    try {
                        // Once one year matches the closing date, pris stays true and the older
                        // years follow without a test. A finish text that cannot be converted
                        // counts as no match and does not stop the search.
                        pris = avecCloture && DateISOVersDateTime(annee.finish) == cloture;
                    } catch (const std::exception &) {
                        pris = false;
                    }
                }
                if (!pris)
                    continue;
                ExercicesPennylane.items[std::size_t(position)] = annee;
                resultat = true;
                if (--position < 0)
                    break;
            }
        }
        p.TabExerciceVideQuadraOd = !resultat;
        p.NombreExercicePlug = std::int32_t(ExercicesPennylane.items.size());
    }
    // Covers a failed page, an empty list and a closing date that matches no year; all three give
    // the same warning.
    if (!resultat) {
        ExercicesPennylane.items.clear();
        AfficherAvertissementTitre(QStringLiteral("Pennylane"),
                                   QStringLiteral("Aucun exercice n’a été trouvé pour cette période."));
    }
    EcrireLog(QStringLiteral("GetExercicesPennylane - Fin"));
    return resultat;
}

// ====================================================================== trial balance

bool GetBalancePennylane(const QString &Id, const QString &DateDebut, const QString &DateFin, int Page)
{
    // Cleared before the dates are converted and the first page is asked for, so an earlier call's
    // failure cannot be read as this one's.
    GestionPaginationEchouee = false;
    const QString debut = DateISO(DateDebut);
    const QString fin = DateISO(DateFin);
    for (int page = Page;; ++page) {
        EcrireLog(QStringLiteral("GetBalancePennylane - Debut"));
        EcrireLog(QStringLiteral("GetBalancePennylane - Page = ") + QString::number(page));
        if (!VerifierJetonPennylane())
            return false;
        if (page == 1)
            BalancesPennylane = StructListBalancesPennylane();
        auto reponse = Obtenir(QStringLiteral("/api/external/firm/v1/companies/%1/trial_balance").arg(Id),
                               {QStringLiteral("period_start=") + debut, QStringLiteral("period_end=") + fin,
                                QStringLiteral("page=") + QString::number(page), QStringLiteral("per_page=500")});
        StructListBalancesPennylane lue;
        bool ok = false;
        if (reponse->StatusCode == 200) {
            ok = LirePage(*reponse, lue);
            BalancesPennylane.items.insert(BalancesPennylane.items.end(), lue.items.begin(), lue.items.end());
        } else {
            TraiterErreurPennylane(*reponse, QStringLiteral("GetBalancePennylane"), true);
        }
        LibererWebResponse(reponse);
        EcrireLog(QStringLiteral("GetBalancePennylane - Fin"));
        if (!ok) {
            // Part of a trial balance is no trial balance.
            GestionPaginationEchouee = page > 1;
            BalancesPennylane.items.clear();
            return false;
        }
        if (!PageSuivante(page, lue.current_page, lue.total_pages))
            return true;
    }
}

// ====================================================================== errors

void TraiterErreurPennylane(const TWebResponse &Reponse, const QString &Fonction, bool Afficher)
{
    // Reset first, so that an answer without a usable body leaves no message from an earlier
    // error.
    ErreurPlug = StructErreur();
    if (const auto json = rtl::TJSONValue::Parse(QStringView(Reponse.Body.Text())); json && json->IsObject()) {
        // Names are matched without regard to case, and a value that is not a string is kept as
        // its JSON text, so a numeric code is not lost.
        if (const rtl::TJSONValue *m = Membre(*json, QStringLiteral("Message")))
            ErreurPlug.Message = m->IsString() ? m->Text() : m->ToJSON();
        if (const rtl::TJSONValue *c = Membre(*json, QStringLiteral("ErrorCode")))
            ErreurPlug.ErrorCode = c->IsString() ? c->Text() : c->ToJSON();
        if (const rtl::TJSONValue *e = Membre(*json, QStringLiteral("errors")); e && e->IsArray())
            for (int i = 0; i < e->Count(); ++i)
                ErreurPlug.errors.push_back(e->Item(i).IsString() ? e->Item(i).Text() : e->Item(i).ToJSON());
    }
    QString detail = ErreurPlug.Message.trimmed();
    // Only the first entry is shown, to keep the message short; the complete list stays in
    // ErreurPlug.errors.
    if (!ErreurPlug.errors.empty())
        detail += CRLF + ErreurPlug.errors.front();
    const QString texte = Reponse.StatusMessage + CRLF + CRLF + detail;
    EcrireLog(Fonction + QStringLiteral(" - ERROR ") + QString::number(Reponse.StatusCode) + QStringLiteral(" = ") + texte);
    // The log line above is written in either case; Afficher governs the window alone.
    if (Afficher)
        AfficherErreurDetail(u'"' + texte + u'"' + CRLF + CRLF +
                                 QStringLiteral("Relancez le traitement, si le problème persiste veuillez contacter "
                                                "notre assistance pour diagnostic."),
                             QStringLiteral("Pennylane"));
}
