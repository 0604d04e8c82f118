/*
 * Reads companies, fiscal years, accounts and trial balances from a web API and leaves them in the
 * global lists TabClientsFulll, TabExercicesFulll and TabBalancesFulll. Requests follow one path:
 * DefinirSociete sets the company header, Get sends, the status is compared with 200, LireTableau
 * decodes a JSON array and LibererWebResponse releases the answer. The company id is picked out of
 * the sign-in navigation, so a sign-in or SetCompanyId has to come before the requests made for a
 * company. A balance takes several requests: supplier and customer accounts page by page, then the
 * sums, whose rows are finally merged into their collective accounts. TrierExercices and
 * CompenserDebitCredit are separate steps that the loading methods do not run.
 */
#include "connectors/ApiFulll.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/MainThread.h"

#include <QFileInfo>
#include <algorithm>

using namespace DefFulll;

namespace {

const QString Classe = QStringLiteral("TApiFulll.");
const QString SautsDeLigne = QStringLiteral("\r\n\r\n");

void TracerFulll(const QString &Operation, const QString &Etape) { EcrireLog(Classe + Operation + QStringLiteral(" - ") + Etape); }

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QString UrlParDefaut()
{
    // qEnvironmentVariable gives an empty string both for an unset variable and for one set to
    // nothing, so either case falls back to the built-in address.
    const QString url = qEnvironmentVariable("ZEL_FULLL_URL");
    return url.isEmpty() ? QStringLiteral("https://api.fulll.io/") : url;
}

// The month as "mm/yyyy" with a literal "/", whatever the regional date separator.
QString MoisFulll(rtl::TDateTime Date)
{
    rtl::Word annee = 0, mois = 0, jour = 0;
    rtl::DecodeDate(Date, annee, mois, jour);
    // Zero padding keeps the width fixed: 5 March 2024 gives "03/2024". The day is dropped.
    return QStringLiteral("%1/%2").arg(mois, 2, 10, QLatin1Char('0')).arg(annee, 4, 10, QLatin1Char('0'));
}

QString CorpsReponse(const TWebResponse &Reponse) { return Reponse.Body.Text().trimmed(); }

// The array at that path of the body into Cible; false when the path is missing, is no
// array of the records, or holds no element.
template <class T>
bool LireTableau(const QString &Chemin, const QString &Json, T &Cible, bool &Present)
{
    // Present and the return value answer different questions: Present says that the path exists,
    // the return value that at least one record was decoded. GetExercices and GetBalances need the
    // first to tell an empty list from an answer without one.
    Present = false;
    const auto valeur = TrouverValeurTexteJson(Chemin, Json);
    if (!valeur)
        return false;
    Present = true;
    // Decoding goes into a local list, so a failure halfway never leaves Cible with part of the
    // records: it then receives an empty list. When the path is missing Cible is not touched at
    // all.
    T lu;
    try {
        TJSONDeSerialiseur lecteur;
        if (!lecteur.JsonVersElement(*valeur, &lu, rtl::TypeInfoOf<T>()))
            lu.clear();
    } catch (const std::exception &e) {
        EcrireLog(Classe + QStringLiteral("LireTableau ") + Chemin + QStringLiteral(" ERREUR = ") +
                  QString::fromUtf8(e.what()));
        lu.clear();
    }
    Cible = std::move(lu);
    return !Cible.empty();
}

// An exception from the read gives the default as well. Both callers pass 1, so an unreadable page
// count means a single page and their loops still end.
int LireEntierDefaut(const QString &Chemin, const QString &Json, int Defaut)
{
    try {
        return LireEntierJson(Chemin, Json, Defaut);
    } catch (const std::exception &) {
        return Defaut;
    }
}

std::unique_ptr<TApiFulll> &Instance()
{
    static std::unique_ptr<TApiFulll> instance;
    return instance;
}

} // namespace

void AfficherAvertissementFulll(const QString &Message)
{
    AfficherAvertissementTitre(QStringLiteral("FULLL"),
                               u'"' + Message + u'"' + SautsDeLigne +
                                   QStringLiteral("Relancez le traitement, si le problème persiste contactez FULLL."));
}

TApiFulll &ApiFulll()
{
    // A reference to the holder, not a copy of the pointer: assigning through it is what keeps the
    // new client for the next call.
    auto &instance = Instance();
    if (!instance)
        instance = std::make_unique<TApiFulll>();
    return *instance;
}

// References obtained earlier from ApiFulll() are dangling after this. The next call builds a
// fresh client, which reads the server address again and starts with company id 0.
void LibererApiFulll() { Instance().reset(); }

TApiFulll::TApiFulll() : TWebClient_OAuth2(QStringLiteral("Fulll"))
{
    TracerFulll(QStringLiteral("Create"), QStringLiteral("Deb"));
    SetAvecLog(ModeDebugActif());
    SetDefaultContentType(QStringLiteral("application/json"));
    // Building the client has an effect outside it: LireUrlServeur may switch ParamsPlug to this
    // connector.
    SetDebutURL(LireUrlServeur());
    FCompanyId = 0;
    TracerFulll(QStringLiteral("Create"), QStringLiteral("Fin"));
}

// The entry of the ini file wins over the environment variable, which wins over the built-in
// address; the last two come from UrlParDefaut and also serve as the default of ReadString.
QString TApiFulll::LireUrlServeur()
{
    TracerFulll(QStringLiteral("LireUrlServeur"), QStringLiteral("Deb"));
    QString url = UrlParDefaut();
    const QString fichier = ConstruireNomFichier(CalculerRepertoireDonnees(1), QStringLiteral("Commun"), QStringLiteral("ini"));
    if (QFileInfo(fichier).isFile()) {
        rtl::TMemIniFile ini(fichier);
        // The presence of the key is what selects the connector, whatever its value. Without the
        // file or the key, ParamsPlug is left as it was.
        if (ini.ValueExists(QStringLiteral("Plug"), QStringLiteral("UrlServeurFulll"))) {
            ParamsPlug.ModeFULLL = true;
            ParamsPlug.PlugActif = RecupererIndicePlug(QStringLiteral("FULLL"));
            url = ini.ReadString(QStringLiteral("Plug"), QStringLiteral("UrlServeurFulll"), url);
        }
    }
    // Request paths such as "accounting/v1/accounts" have no leading slash, so the base has to end
    // with one or host and path would run together.
    if (!url.endsWith(u'/'))
        url += u'/';
    TracerFulll(QStringLiteral("LireUrlServeur"), QStringLiteral("Fin ") + url);
    return url;
}

bool TApiFulll::VerifierUtilisateurConnecte()
{
    TracerFulll(QStringLiteral("VerifierUtilisateurConnecte"), QStringLiteral("Deb"));
    bool resultat = false;
    // The exception is caught inside the lambda, so it is logged on the thread that runs the
    // sign-in and the caller simply gets false. Capturing resultat by reference works because both
    // branches finish the call before the function returns.
    const auto connecter = [&] {
        try {
            resultat = ConnectUser(DebutURL(), true);
        } catch (const std::exception &e) {
            EcrireLog(Classe + QStringLiteral("VerifierUtilisateurConnecte ERREUR = ") + QString::fromUtf8(e.what()));
        }
    };
    // The sign-in window is the main thread's, also when a worker reads.
    if (rtl::IsMainThread())
        connecter();
    else
        rtl::RunOnMainThreadAndWait(connecter);
    TracerFulll(QStringLiteral("VerifierUtilisateurConnecte"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// The lambda captures the three arguments by reference, which holds only because the worker waits
// for the main thread to finish. A queued call without the wait would read arguments that no
// longer exist.
void TApiFulll::NotifierAvantEnvoi(const QString &Method, const QString &Url, const QByteArray &Body)
{
    if (rtl::IsMainThread())
        TWebClient_OAuth2::NotifierAvantEnvoi(Method, Url, Body);
    else
        rtl::RunOnMainThreadAndWait([&] { TWebClient_OAuth2::NotifierAvantEnvoi(Method, Url, Body); });
}

void TApiFulll::BeforeNavigateAuthentification(TWebAuthent &, QString &URL, QString &, rtl::TStrings &, QByteArray &)
{
    // Only the authorize step of the provider's callback address carries the chosen company. Other
    // navigations, and an authorize address without "company_id=", leave FCompanyId as it was.
    const QString prefixe = GetValeurFournisseurParams(QStringLiteral("CompanyIdCallBack")) +
                            QStringLiteral("api/oauth2/authorize");
    const QString cle = QStringLiteral("company_id=");
    const int position = URL.indexOf(cle);
    if (!URL.startsWith(prefixe) || position < 0)
        return;
    // Cuts the value out between the key and the next "&": from "company_id=42&state=x" this takes
    // "42&state=x", then "42". With no "&" the rest of the address is the value.
    QString valeur = URL.mid(position + cle.size());
    const int fin = valeur.indexOf(u'&');
    if (fin >= 0)
        valeur.truncate(fin);
    bool ok = false;
    const std::uint64_t id = valeur.toULongLong(&ok);
    // Text that is empty, not a number or too large for 64 bits fails the conversion and gives 0,
    // the value for no company.
    FCompanyId = ok ? id : 0;
    EcrireLog(Classe + QStringLiteral("BeforeNavigateAuthentification - CompanyId = ") + QString::number(FCompanyId));
}

// The header is set on the client and not passed to Get, so request methods call this first. The
// company list passes false because it is read before any company matters; fiscal years, accounts
// and balances pass true.
void TApiFulll::DefinirSociete(bool AvecSociete)
{
    SetCustomHeaderValue(QStringLiteral("X-Company"), AvecSociete ? QString::number(FCompanyId) : QString());
}

// The numeric status reaches the log only; the user sees just the status text. Callers come here
// for anything but 200, other 2xx codes included.
void TApiFulll::SignalerErreur(const QString &Operation, const TWebResponse &Reponse)
{
    EcrireLog(Operation + QStringLiteral(" - ERROR ") + QString::number(Reponse.StatusCode) + QStringLiteral(" = ") +
              Reponse.StatusMessage);
    AfficherAvertissementFulll(Reponse.StatusMessage);
}

// ====================================================================== companies

bool TApiFulll::GetCompanies(int APage, int &ANbPages, ArrayListeClient &ATabDossiers)
{
    TracerFulll(QStringLiteral("GetCompanies"), QStringLiteral("Deb Page = ") + QString::number(APage));
    // Both outputs are reset before the request, so after a failed one the caller sees a single
    // page and no companies, not values from an earlier page.
    ANbPages = 1;
    ATabDossiers.clear();
    DefinirSociete(false);
    rtl::TStringList params;
    params.Add(QStringLiteral("expand=corporate_name,file_number,vip,siret,address"));
    params.Add(QStringLiteral("max_per_page=1000"));
    params.Add(QStringLiteral("page=") + QString::number(APage));
    auto reponse =
        Get(QStringLiteral("cred/v1/access/companies.json?expand=file_number%2Csiret%2Caddress%2Ccorporate_name"), &params);
    bool resultat = false;
    if (reponse->StatusCode != 200) {
        SignalerErreur(QStringLiteral("GetCompanies"), *reponse);
    } else {
        const QString json = CorpsReponse(*reponse);
        // An answer without the pagination block is refused even when it holds items, since the
        // number of pages could not be known. An empty items array also gives false, which makes
        // GetCompanies() drop the whole list.
        if (TrouverValeurTexteJson(QStringLiteral("metadata.pagination"), json)) {
            ANbPages = LireEntierDefaut(QStringLiteral("metadata.pagination.total_pages"), json, 1);
            bool present = false;
            resultat = LireTableau(QStringLiteral("items"), json, ATabDossiers, present);
        }
    }
    LibererWebResponse(reponse);
    TracerFulll(QStringLiteral("GetCompanies"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

bool TApiFulll::GetCompanies()
{
    TracerFulll(QStringLiteral("GetCompanies"), QStringLiteral("Deb"));
    TabClientsFulll.clear();
    int page = 1;
    // This value only lets the loop start: the first request overwrites it with the real count.
    // With total_pages at 3, pages 1, 2 and 3 are read and the loop ends when page becomes 4.
    int nbPages = std::numeric_limits<int>::max();
    bool lues = false;
    while (page <= nbPages) {
        ArrayListeClient tab;
        if (!GetCompanies(page, nbPages, tab)) {
            // A list missing one page would hide companies: none at all.
            TabClientsFulll.clear();
            lues = false;
            break;
        }
        TabClientsFulll.insert(TabClientsFulll.end(), tab.begin(), tab.end());
        lues = true;
        ++page;
    }
    TracerFulll(QStringLiteral("GetCompanies"), QStringLiteral("Fin ") + Booleen(lues));
    return lues;
}

// ====================================================================== fiscal years

bool TApiFulll::GetExercices(const QString &DateMax)
{
    TracerFulll(QStringLiteral("GetExercices"), QStringLiteral("Deb DateMax = ") + DateMax);
    DefinirSociete(true);
    auto reponse = Get(QStringLiteral("accounting/v1/fiscal_years"));
    bool resultat = false;
    if (reponse->StatusCode != 200) {
        SignalerErreur(QStringLiteral("GetExercices"), *reponse);
    } else {
        ArrayListeExercice tab;
        bool present = false;
        resultat = LireTableau(QStringLiteral("exercices"), CorpsReponse(*reponse), tab, present);
        // The list is replaced as soon as the answer contains one, even an empty one, and the
        // count in ParamsPlug follows it. After an error status or a missing path the former years
        // stay in place. The order is that of the answer; TrierExercices does the sorting.
        if (present) {
            TabExercicesFulll = std::move(tab);
            ParamsPlug.NombreExercicePlug = std::int32_t(TabExercicesFulll.size());
        }
    }
    LibererWebResponse(reponse);
    TracerFulll(QStringLiteral("GetExercices"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// ====================================================================== accounts

bool TApiFulll::GetComptes(const QString &ACode, int APage, int &ANbPages, ArrayListeComptes &ATabComptes)
{
    TracerFulll(QStringLiteral("GetComptes"), QStringLiteral("Deb ") + ACode + QStringLiteral(" Page = ") + QString::number(APage));
    ANbPages = 1;
    ATabComptes.clear();
    DefinirSociete(true);
    rtl::TStringList params;
    params.Add(QStringLiteral("account_class=") + ACode);
    params.Add(QStringLiteral("complete_mode=1"));
    params.Add(QStringLiteral("limit=1000"));
    params.Add(QStringLiteral("page=") + QString::number(APage));
    auto reponse = Get(QStringLiteral("accounting/v1/accounts"), &params);
    // Recorded before the test so that it is there for failures too: ChargerComptes uses it to
    // tell an empty class from a refused request, and GetBalances to avoid a second warning.
    FDernierStatut = reponse->StatusCode;
    bool resultat = false;
    if (reponse->StatusCode != 200) {
        SignalerErreur(QStringLiteral("GetComptes"), *reponse);
    } else {
        const QString json = CorpsReponse(*reponse);
        ANbPages = LireEntierDefaut(QStringLiteral("pages"), json, 1);
        bool present = false;
        resultat = LireTableau(QStringLiteral("_embedded.accounts"), json, ATabComptes, present);
    }
    LibererWebResponse(reponse);
    TracerFulll(QStringLiteral("GetComptes"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

void TApiFulll::AjouterTabTempListeComptes(const ArrayListeComptes &Source, ArrayListeComptes &Destination)
{
    Destination.insert(Destination.end(), Source.begin(), Source.end());
}

// Reads the pages of one account class in sequence; nbPages goes in by reference, so the first
// answer extends the loop. An empty first page with status 200 and one page in all gives true and
// no accounts. Status 500 on page 1, or an empty page 2 of 3, gives false, and what was read
// before stays in TabListeComptes.
bool TApiFulll::ChargerComptes(const QString &ACode, ArrayListeComptes &TabListeComptes)
{
    TracerFulll(QStringLiteral("ChargerComptes"), QStringLiteral("Deb ") + ACode);
    TabListeComptes.clear();
    int nbPages = 1;
    bool complet = true;
    for (int page = 1; page <= nbPages; ++page) {
        ArrayListeComptes tab;
        if (!GetComptes(ACode, page, nbPages, tab)) {
            // A class without accounts answers an empty first page; past the first page a
            // missing one leaves the accounts incomplete.
            complet = page == 1 && FDernierStatut == 200 && nbPages <= 1;
            break;
        }
        AjouterTabTempListeComptes(tab, TabListeComptes);
    }
    TracerFulll(QStringLiteral("ChargerComptes"), QStringLiteral("Fin ") + Booleen(complet));
    return complet;
}

// Keeps the order of first appearance. The merge goes through the numbers in that order, so it is
// also the order in which new collective rows are appended.
QStringList TApiFulll::GetDistinctCollectiveNumber(const ArrayListeComptes &ATabListeComptes)
{
    QStringList liste;
    for (const structAccount &compte : ATabListeComptes)
        if (!liste.contains(compte.CollectiveNumber, Qt::CaseInsensitive))
            liste << compte.CollectiveNumber;
    return liste;
}

// Gives the first matching index in TabBalancesFulll, or -1. The index holds only until the next
// erase in that list.
int TApiFulll::RechercheCompte(const QString &AAccountNumber)
{
    for (std::size_t i = 0; i < TabBalancesFulll.size(); ++i)
        if (TabBalancesFulll[i].AccountNumber == AAccountNumber)
            return int(i);
    return -1;
}

// Replaces the rows of individual accounts by their total in the collective account. With a 411
// row at debit 10, credit 0, balance -10 and a row 411A at debit 100, credit 30, the 411 row
// becomes debit 110, credit 30, balance -80 and 411A disappears. Accounts without a row in the
// balance are passed over.
void TApiFulll::TraitementCompteCentralisateur(const QStringList &AslCollectiveNumber,
                                               const ArrayListeComptes &ATabListeComptes)
{
    if (TabBalancesFulll.empty())
        return;
    // A working copy: accounts are removed from it once handled, which shortens the search for the
    // next collective number and leaves the caller's list intact.
    ArrayListeComptes comptes = ATabListeComptes;
    for (const QString &collectif : AslCollectiveNumber) {
        std::size_t j = 0;
        while (j < comptes.size() && !TabBalancesFulll.empty()) {
            const structAccount &compte = comptes[j];
            if (compte.CollectiveNumber != collectif) {
                ++j;
                continue;
            }
            const auto k = std::find_if(TabBalancesFulll.begin(), TabBalancesFulll.end(), [&](const auto &ligne) {
                return ligne.AccountNumber == compte.Number && ligne.TypeCompte == compte.TypeCompte;
            });
            if (k == TabBalancesFulll.end()) {
                ++j;
                continue;
            }
            // The position is kept as an index because push_back below may move the rows in memory
            // and make the iterator k invalid. Debit and credit are copied out beforehand for the
            // same reason.
            const std::size_t indiceK = std::size_t(k - TabBalancesFulll.begin());
            int p = RechercheCompte(collectif);
            // The collective account's own row is already where it belongs: summing it into
            // itself and then deleting it would lose its amounts.
            if (p != int(indiceK)) {
                const double debit = k->Debit;
                const double credit = k->Credit;
                if (p < 0) {
                    StructBalanceSituation ligne;
                    ligne.AccountNumber = collectif;
                    ligne.AccountName = compte.CollectiveLabel;
                    TabBalancesFulll.push_back(ligne);
                    p = int(TabBalancesFulll.size()) - 1;
                }
                StructBalanceSituation &cible = TabBalancesFulll[std::size_t(p)];
                cible.Credit += credit;
                cible.Debit += debit;
                cible.Balance += credit - debit;
                // The erase has to come last: it shifts the rows behind it, so p and cible could
                // point to another account afterwards.
                TabBalancesFulll.erase(TabBalancesFulll.begin() + std::ptrdiff_t(indiceK));
            }
            // j is not advanced here, since the next account has just moved into its place.
            comptes.erase(comptes.begin() + std::ptrdiff_t(j));
        }
    }
}

// ====================================================================== balances

bool TApiFulll::GetBalances(const rtl::TStrings &Params)
{
    FEchecPagination = false;
    ArrayListeComptes fournisseurs, clients;
    // The second class is not requested when the first fails, so FDernierStatut still belongs to
    // the page that failed when it is tested below.
    if (!ChargerComptes(QStringLiteral("F"), fournisseurs) || !ChargerComptes(QStringLiteral("C"), clients)) {
        FEchecPagination = true;
        TabBalancesFulll.clear();
        EcrireLog(Classe + QStringLiteral("GetBalances - comptes incomplets, balance non demandée"));
        // An answer other than 200 has had its warning already.
        if (FDernierStatut == 200)
            AfficherAvertissementFulll(QStringLiteral("Erreur de récupération des comptes"));
        return false;
    }
    DefinirSociete(true);
    auto reponse = Get(QStringLiteral("accounting/v1/balances"), &Params);
    bool resultat = false;
    if (reponse->StatusCode != 200) {
        SignalerErreur(QStringLiteral("GetBalances"), *reponse);
    } else {
        ArrayListeBalanceSituation tab;
        bool present = false;
        // The return value is ignored on purpose of the rule below: a "sums" array that exists but
        // is empty is a valid answer, giving true and an empty balance.
        LireTableau(QStringLiteral("sums"), CorpsReponse(*reponse), tab, present);
        if (present) {
            resultat = true;
            TabBalancesFulll = std::move(tab);
            ParamsPlug.NombreExercicePlug = std::int32_t(TabExercicesFulll.size());
        }
    }
    LibererWebResponse(reponse);
    TraitementCompteCentralisateur(GetDistinctCollectiveNumber(fournisseurs), fournisseurs);
    TraitementCompteCentralisateur(GetDistinctCollectiveNumber(clients), clients);
    return resultat;
}

bool TApiFulll::GetBalances(rtl::TDateTime DateDebut, rtl::TDateTime DateFin)
{
    TracerFulll(QStringLiteral("GetBalances"), QStringLiteral("Deb ") + MoisFulll(DateDebut) + QStringLiteral(" - ") +
                                               MoisFulll(DateFin));
    rtl::TStringList params;
    params.Add(QStringLiteral("mode=date"));
    // Whole months are requested: 15 January 2024 to 10 March 2024 is sent as 01/2024 to 03/2024.
    params.Add(QStringLiteral("periodstart=") + MoisFulll(DateDebut));
    params.Add(QStringLiteral("periodend=") + MoisFulll(DateFin));
    params.Add(QStringLiteral("excluded_book_types=S"));
    const bool resultat = GetBalances(params);
    TracerFulll(QStringLiteral("GetBalances"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

bool TApiFulll::GetBalances(const QString &ACode)
{
    TracerFulll(QStringLiteral("GetBalances"), QStringLiteral("Deb exercice ") + ACode);
    rtl::TStringList params;
    params.Add(QStringLiteral("mode=date"));
    params.Add(QStringLiteral("exercice=") + ACode);
    params.Add(QStringLiteral("excluded_book_types=S"));
    const bool resultat = GetBalances(params);
    TracerFulll(QStringLiteral("GetBalances"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// ====================================================================== helpers

void TApiFulll::TrierExercices()
{
    const auto date = [](const QString &texte) {
        rtl::TDateTime valeur = 0;
        rtl::TryStrToDate(texte, valeur);
        return valeur;
    };
    // Compares dates, not text: as text "01/01/2024" would sort before "01/07/2023". Years with
    // the same start are ordered by their end, and full ties keep the order they had.
    std::stable_sort(TabExercicesFulll.begin(), TabExercicesFulll.end(), [&](const auto &a, const auto &b) {
        const double da = date(a.Debut), db = date(b.Debut);
        return da != db ? da < db : date(a.Fin) < date(b.Fin);
    });
}

// Leaves the net amount on the larger side: debit 120 and credit 50 become 70 and 0, equal amounts
// become 0 and 0. Balance needs no change, as credit minus debit is the same before and after.
void TApiFulll::CompenserDebitCredit(ArrayListeBalanceSituation &Lignes)
{
    for (StructBalanceSituation &ligne : Lignes) {
        if (ligne.Credit > ligne.Debit) {
            ligne.Credit -= ligne.Debit;
            ligne.Debit = 0;
        } else if (ligne.Debit > ligne.Credit) {
            ligne.Debit -= ligne.Credit;
            ligne.Credit = 0;
        } else {
            ligne.Debit = 0;
            ligne.Credit = 0;
        }
    }
}

rtl::TFormatSettings TApiFulll::FormatDateFulll() { return FormatSettingsFR(); }
