/*
 * Talks to the COALA bridge on this machine by posting one-line text commands to a loopback
 * address and cutting replies at ';' into records and at '#' into fields. Most routines build
 * their command through Commande, which refuses an argument that would split it, and send it
 * through Poster; GetDonneesExistant posts a ready-made command as it stands. The last good reply
 * and the last error stay in shared variables. The three schedule routines take five years from
 * ParamsPlug.TabExercicesZEL and append to ParamsPlug a result whose total is positive, so
 * PortCoala and the exercises must be set first.
 */
#include "connectors/GeneralCOALA.h"

#include "connectors/GeneralPlugs.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Numbers.h"

#include <array>
#include <functional>
#include <mutex>

std::int32_t PortCoala = 0;
QString DerniereReponseCoala;
QString DerniereErreurCoala;
ArrayListeDossier TabListeDossiersCoala;
ArrayListeExercicesCoala TabListeExercicesCoala;
ArrayListeBalanceCoala TabListeBalanceCoala;

namespace {

// Holds the one client: WebClientCOALA fills it at first use and FinaliserGeneralCOALA empties it.
std::unique_ptr<TWebClientCOALA> &Client()
{
    static std::unique_ptr<TWebClientCOALA> client;
    return client;
}

// Statut stays 0 when no request was sent, which is how GetListeExercices tells a refused argument
// from an answer of the bridge.
struct TReponseCoala {
    int Statut = 0;
    QString Message;
    QString Texte;
};

// Only the pair CR LF is removed; a lone line feed stays in the text.
QString SansRetours(QString Texte) { return Texte.remove(QStringLiteral("\r\n")); }

// The command word and its arguments, each after one blank; false (nothing to send) when
// an argument would split the command.
bool Commande(const QString &Routine, const QString &Mot, const QStringList &Arguments, QString &Texte)
{
    for (const QString &a : Arguments) {
        if (!ArgumentCoalaSur(a)) {
            DerniereErreurCoala = QStringLiteral("Argument refusé");
            EcrireLog(Routine + QStringLiteral(" - ERREUR argument refusé : ") + a);
            return false;
        }
    }
    // For example "_libelle" with F1, 31/12/2024 and 601 gives "_libelle F1 31/12/2024 601". The
    // bridge gets arguments by position, so their order in the list matters.
    Texte = Mot;
    for (const QString &a : Arguments)
        Texte += u' ' + a;
    return true;
}

QString UrlCoala() { return QStringLiteral("http://127.0.0.1:%1/coalarequest").arg(PortCoala); }

// One POST; true on status 200. Any other status is kept and traced.
bool Poster(const QString &Routine, const QString &Texte, TReponseCoala &Reponse)
{
    // The fields are copied out before the response is released; nothing of it may be used after
    // that.
    std::unique_ptr<TWebResponse> reponse = WebClientCOALA().PostAvecContent(UrlCoala(), Texte);
    Reponse.Statut = reponse->StatusCode;
    Reponse.Message = reponse->StatusMessage;
    Reponse.Texte = reponse->Body.Text();
    LibererWebResponse(reponse);
    if (Reponse.Statut != 200) {
        // The last error and the last reply are kept apart and a success does not clear the error,
        // so DerniereErreurCoala may be older than DerniereReponseCoala.
        DerniereErreurCoala = Reponse.Message;
        EcrireLog(Routine + QStringLiteral(" - ERROR ") + QString::number(Reponse.Statut) + QStringLiteral("+ = ") +
                  Reponse.Message);
        return false;
    }
    DerniereReponseCoala = Reponse.Texte;
    return true;
}

// A refused argument stops here: nothing is posted, and Reponse keeps its initial values.
bool Envoyer(const QString &Routine, const QString &Mot, const QStringList &Arguments, TReponseCoala &Reponse)
{
    QString texte;
    return Commande(Routine, Mot, Arguments, texte) && Poster(Routine, texte, Reponse);
}

// Callers read the fields with value(i), which gives an empty string when a record is shorter than
// expected.
QStringList Champs(const QString &Enregistrement)
{
    QStringList champs;
    DecouperChaine(Enregistrement, champs, u'#');
    return champs;
}

// Shared by the debit and credit routines. Solde picks the first half of the keyword and Sens the
// second: true with "Debit" gives "soldeDebit", false gives "masseDebit". A reply "1250.50" comes
// back as "1250,50", and a failed call as an empty string.
QString MontantCompte(const QString &Routine, const QString &Sens, const QString &Dossier, const QString &Compte,
                      const QString &Debut, const QString &Fin, bool Solde)
{
    EcrireLog(Routine + QStringLiteral(" - deb"));
    QString resultat;
    TReponseCoala r;
    // The account goes last in the command, after the two dates, unlike in the parameter list.
    if (Envoyer(Routine, QStringLiteral("_inputCompte"),
                {(Solde ? QStringLiteral("solde") : QStringLiteral("masse")) + Sens, Dossier, Debut, Fin, Compte}, r))
        resultat = SansRetours(r.Texte).replace(u'.', u',');
    EcrireLog(Routine + QStringLiteral(" - Fin"));
    return resultat;
}

// --- Schedules.

rtl::Currency Montant(const QString &Texte) { return rtl::StrToCurrDef(Texte, rtl::Currency()); }

bool DateValide(const QString &Texte, rtl::TDateTime &Date) { return rtl::TryStrToDate(Texte, Date); }

// Numbers months without a break across years, so that two dates compare by month whatever their
// day: March 2024 gives 2024 * 12 + 2 = 24290, January 2025 gives 24300.
int RangMois(rtl::TDateTime Date)
{
    rtl::Word a, m, j;
    rtl::DecodeDate(Date, a, m, j);
    return a * 12 + (m - 1);
}

// The remainder by 12 gives the month back: 24290 % 12 + 1 = 3, March.
int NumeroMois(rtl::TDateTime Date) { return RangMois(Date) % 12 + 1; }

// 15/02/2024 gives 29/02/2024: the length is taken from the date's own month and year.
rtl::TDateTime DernierJourDuMois(rtl::TDateTime Date)
{
    rtl::Word a, m, j;
    rtl::DecodeDate(Date, a, m, j);
    return rtl::EncodeDate(a, m, rtl::DaysInMonth(Date));
}

// The French settings are passed explicitly because "/" in the format stands for the separator of
// the settings, which could differ on the user's machine.
QString DateCommande(rtl::TDateTime Date)
{
    return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date, FormatSettingsFR());
}

// Year k of the schedules: its start and its length in months.
struct TAnnee {
    rtl::TDateTime Debut = 0;
    int Duree = 0;
};

// Year 0 is the first exercise with its own length; years 1 to 4 start 12 * k months after its
// start and last 12 months. A start of 01/01/2024 puts year 3 at 01/01/2027.
std::array<TAnnee, 5> AnneesEcheancier()
{
    std::array<TAnnee, 5> annees;
    const ArrayExercice &zel = ParamsPlug.TabExercicesZEL;
    const rtl::TDateTime debut = zel.empty() ? 0 : rtl::StrToDate(zel[0].DateDebut, FormatSettingsFR());
    // A negative length is brought to 0, as it is later converted to an unsigned vector size.
    annees[0] = {debut, zel.empty() ? 0 : std::max(0, int(zel[0].Duree))};
    for (int k = 1; k < 5; ++k)
        annees[std::size_t(k)] = {rtl::IncMonth(debut, 12 * k), 12};
    return annees;
}

// Months count from 0: for a year starting on 01/01/2024, m = 11 gives 31/12/2024.
QString MoisDeLAnnee(const TAnnee &Annee, int m) { return DateCommande(DernierJourDuMois(rtl::IncMonth(Annee.Debut, m))); }

// "/sdata/coala/dossiers('F')/immos/comptes('A')/" and the query's end; empty when a code
// would change the path.
QString CheminSData(const QString &Routine, const QString &Dossier, const QString &Compte, const QString &Fin)
{
    // The codes are placed between quotes and parentheses in the path, hence the stricter form of
    // the check. The callers stop on an empty path before sending a query.
    if (!ArgumentCoalaSur(Dossier, true) || !ArgumentCoalaSur(Compte, true)) {
        EcrireLog(Routine + QStringLiteral(" - ERREUR code refusé : ") + Dossier + QStringLiteral(" / ") + Compte);
        return QString();
    }
    return QStringLiteral("/sdata/coala/dossiers('") + Dossier + QStringLiteral("')/immos/comptes('") + Compte +
           QStringLiteral("')/") + Fin;
}

// GetDonneesExistant does not check its command, so Dossier must already have passed CheminSData
// and Chemin must come from it. The result is a list even on failure, then empty.
std::unique_ptr<rtl::TStringList> RequeteSData(const QString &Dossier, const QString &Chemin, const QString &Date)
{
    return GetDonneesExistant(QStringLiteral("_listeSData ") + Dossier + u' ' + Chemin + u' ' + Date);
}

// The index returned is the code EstMoisEcheance expects. The match is exact, capitals included;
// an unknown word gives -1, which that method answers with false, so the row is left out.
int CodePeriodicite(const QString &Texte, const std::array<const char *, 5> &Mots)
{
    for (int i = 0; i < 5; ++i)
        if (Texte == QLatin1String(Mots[std::size_t(i)]))
            return i;
    return -1;
}

// Whether a row of a month counts: its three dates valid, its first instalment not before
// its start, the month not after its last instalment, and the month an instalment month.
bool LigneDuMois(const QString &DerniereEcheance, const QString &Entree, const QString &PremiereEcheance,
                 const QString &Periodicite, const std::array<const char *, 5> &Mots, rtl::TDateTime Mois)
{
    rtl::TDateTime derniere, entree, premiere;
    if (!DateValide(DerniereEcheance, derniere) || !DateValide(Entree, entree) ||
        !DateValide(PremiereEcheance, premiere))
        return false;
    // Whole months are compared: with a last instalment on 05/06/2025, the query date 30/06/2025
    // still counts although its day is later.
    if (RangMois(premiere) < RangMois(entree) || RangMois(Mois) > RangMois(derniere))
        return false;
    return EstMoisEcheance(NumeroMois(Mois), NumeroMois(premiere), CodePeriodicite(Periodicite, Mots));
}

// The order runs parallel to the period lengths in EstMoisEcheance (1, 2, 3, 6, 12 months) and
// must change with them. Loans and leases need separate tables because the bridge words differ in
// gender.
const std::array<const char *, 5> MotsEmprunt = {"Mensuelle", "Bimestrielle", "Trimestrielle", "Semestrielle",
                                                 "Annuelle"};
const std::array<const char *, 5> MotsCreditBail = {"Mensuel", "Bimestriel", "Trimestriel", "Semestriel", "Annuel"};

// The entry and exit lines of a schedule routine, also when it ends early.
struct TTraceRoutine {
    explicit TTraceRoutine(const QString &Routine) : Nom(Routine) { EcrireLog(Nom + QStringLiteral(" - deb")); }
    ~TTraceRoutine() { EcrireLog(Nom + QStringLiteral(" - Fin")); }
    QString Nom;
};

// One query per month of the five years. Ligne adds one record's amounts to the month's two
// sums (capital and interest of a loan; the rent of a lease and nothing); the sums of each
// month go into A and B, year by year.
using TLigneMois = std::function<void(const QStringList &Champs, rtl::TDateTime Mois, rtl::Currency &A,
                                      rtl::Currency &B)>;
using TEcheancier = std::vector<std::vector<rtl::Currency>>;

// Both results get five rows, each as long as its year and filled with zeros, so a month without a
// matching record still has its place. The queries are sent one after the other: 60 of them when
// the first year has 12 months.
void EcheancierMensuel(const QString &Dossier, const QString &Chemin, const TLigneMois &Ligne, TEcheancier &A,
                       TEcheancier &B)
{
    const std::array<TAnnee, 5> annees = AnneesEcheancier();
    A.assign(5, {});
    B.assign(5, {});
    for (std::size_t k = 0; k < 5; ++k) {
        const TAnnee &annee = annees[k];
        A[k].assign(std::size_t(annee.Duree), rtl::Currency());
        B[k].assign(std::size_t(annee.Duree), rtl::Currency());
        for (int m = 0; m < annee.Duree; ++m) {
            const rtl::TDateTime mois = DernierJourDuMois(rtl::IncMonth(annee.Debut, m));
            // The date of the query is the last day of the month, and the same date is handed to
            // Ligne, which decides whether the record falls due in that month.
            for (const QString &e : RequeteSData(Dossier, Chemin, DateCommande(mois))->ToStringList())
                if (!e.isEmpty())
                    Ligne(Champs(e), mois, A[k][std::size_t(m)], B[k][std::size_t(m)]);
        }
    }
}

rtl::Currency Somme(const std::vector<rtl::Currency> &Montants)
{
    rtl::Currency s;
    for (const rtl::Currency &m : Montants)
        s += m;
    return s;
}

} // namespace

// Commands are posted as plain text, so the content type is set once here for all requests.
TWebClientCOALA::TWebClientCOALA()
{
    SetDefaultContentType(QStringLiteral("text/plain"));
    SetAvecLog(true);
    // The bridge listens on the loopback: a proxy would only stand in the way.
    ClientWeb().SetProxy(net::TProxySettings{});
}

// The client is made again after FinaliserGeneralCOALA if a request follows; a reference obtained
// before that call must not be kept.
TWebClientCOALA &WebClientCOALA()
{
    std::unique_ptr<TWebClientCOALA> &client = Client();
    if (!client)
        client = std::make_unique<TWebClientCOALA>();
    return *client;
}

void FinaliserGeneralCOALA()
{
    Client().reset();
    DerniereReponseCoala.clear();
    DerniereErreurCoala.clear();
    TabListeDossiersCoala.clear();
    TabListeExercicesCoala.clear();
    TabListeBalanceCoala.clear();
}

// "?" and "-" count as no value only when they are the whole reply: "A-1" is kept. "ERREUR OLE" is
// looked for anywhere in the text and in any case.
QString ValiderReponseCoala(const QString &Reponse)
{
    if (Reponse == u"?" || Reponse == u"-" || Reponse.contains(QStringLiteral("ERREUR OLE"), Qt::CaseInsensitive))
        return QString();
    return Reponse;
}

// Blanks of any kind would split the command, and control or format characters would travel
// unseen. With DansChemin, quotes, parentheses and slashes are refused too, as they could end the
// quoted code or add a path step. An empty argument passes.
bool ArgumentCoalaSur(const QString &Argument, bool DansChemin)
{
    for (const QChar c : Argument) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
        if (DansChemin && (c == u'\'' || c == u'"' || c == u'(' || c == u')' || c == u'/' || c == u'\\'))
            return false;
    }
    return true;
}

// Gives no outcome to the caller: a failure shows only in the log and in DerniereErreurCoala.
void VerifierCle()
{
    EcrireLog(QStringLiteral("VerifierCle - deb"));
    TReponseCoala r;
    Envoyer(QStringLiteral("VerifierCle"), QStringLiteral("verifierCle"), {}, r);
    EcrireLog(QStringLiteral("VerifierCle - Fin"));
}

// The key check is sent first, but its outcome does not hold back the login request.
QString GetLogin()
{
    EcrireLog(QStringLiteral("GetLogin - deb"));
    VerifierCle();
    QString resultat;
    TReponseCoala r;
    if (Envoyer(QStringLiteral("GetLogin"), QStringLiteral("_login"), {}, r))
        resultat = ValiderReponseCoala(r.Texte);
    EcrireLog(QStringLiteral("GetLogin - Fin"));
    return resultat;
}

bool GetListeDossiers()
{
    const QString routine = QStringLiteral("GetListeDossiers");
    EcrireLog(routine + QStringLiteral(" - deb"));
    bool resultat = false;
    TReponseCoala r;
    if (Envoyer(routine, QStringLiteral("_listeDossiers"), {}, r)) {
        EcrireLog(routine + QStringLiteral(" - lastBody") + r.Texte);
        rtl::TStringList enregistrements;
        DecouperChaineLignes(r.Texte, enregistrements, u';');
        for (int i = 0; i < enregistrements.Count(); ++i) {
            const QString e = enregistrements[i];
            if (e.isEmpty())
                continue;
            const QStringList champs = Champs(e);
            // The table index is the record's position in the reply, so an empty record between
            // two others keeps a default entry. The first record also cuts a longer table from an
            // earlier call. When no record comes, the table stays as it was and the answer is
            // false.
            TabListeDossiersCoala.resize(std::size_t(i) + 1);
            StructListeDossier &d = TabListeDossiersCoala[std::size_t(i)];
            d.CoalaName = champs.value(0).trimmed();
            d.CoalaCode = champs.value(1);
            resultat = true;
        }
    }
    EcrireLog(routine + QStringLiteral(" - Fin"));
    return resultat;
}

QString GetAttributDossier(const QString &Dossier, const QString &Attribut)
{
    const QString routine = QStringLiteral("GetAttributDossier");
    EcrireLog(routine + QStringLiteral(" - deb"));
    QString resultat;
    TReponseCoala r;
    if (Envoyer(routine, QStringLiteral("_attributDossier"), {Dossier, Attribut}, r)) {
        // The value is what stands before the first '#': "ABC#x" gives "ABC", and a reply without
        // '#' gives an empty string.
        const qsizetype diese = r.Texte.indexOf(u'#');
        if (diese >= 0)
            resultat = ValiderReponseCoala(r.Texte.left(diese));
    }
    EcrireLog(routine + QStringLiteral(" - Fin"));
    return resultat;
}

bool GetListeExercices(const QString &Dossier, rtl::TStringList &Liste)
{
    const QString routine = QStringLiteral("GetListeExercices");
    EcrireLog(routine + QStringLiteral(" - deb"));
    TReponseCoala r;
    const bool resultat = Envoyer(routine, QStringLiteral("_listeExercices"), {Dossier}, r);
    if (resultat) {
        DecouperChaineLignes(r.Texte, Liste, u';');
        // The shared count changes only on success, so after a failure it still describes the
        // previous list.
        ParamsPlug.NombreExercicePlug = Liste.Count();
    } else if (r.Statut != 0 && !ParamsPlug.ContinuerTraitement) {
        AfficherErreurDetail(r.Message, QStringLiteral(" Erreur ") + QString::number(r.Statut));
    }
    EcrireLog(routine + QStringLiteral(" - Fin"));
    return resultat;
}

bool GetListeComptes(const QString &Dossier, const QString &Debut, const QString &Fin, rtl::TStringList &Liste,
                     std::int16_t N)
{
    const QString routine = QStringLiteral("GetListeComptes");
    EcrireLog(routine + QStringLiteral(" - deb"));
    QString texte;
    TReponseCoala r;
    // Commande and Poster are called apart so that the address and the text can be traced between
    // them. The fourth argument is a literal pair of quotes, which keeps N in fifth place.
    if (Commande(routine, QStringLiteral("_listeComptesXNew"), {Dossier, Debut, Fin, QStringLiteral("\"\""), QString::number(N)},
                 texte)) {
        EcrireLog(routine + QStringLiteral(" - Url = ") + UrlCoala());
        EcrireLog(routine + QStringLiteral(" - BodyContent = ") + texte);
        if (Poster(routine, texte, r)) {
            EcrireLog(routine + QStringLiteral(" - Resultat = ") + r.Texte);
            DecouperChaineLignes(r.Texte, Liste, u';');
        }
    }
    EcrireLog(routine + QStringLiteral(" - Fin"));
    // The answer rests on Liste and not on the call, so Liste must come in empty for true to mean
    // that accounts were received.
    return Liste.Count() > 0;
}

QString GetLibelleCompte(const QString &Dossier, const QString &Compte, const QString &Fin)
{
    const QString routine = QStringLiteral("GetLibelleCompte");
    EcrireLog(routine + QStringLiteral(" - deb"));
    QString resultat;
    TReponseCoala r;
    // The end date precedes the account in this command.
    if (Envoyer(routine, QStringLiteral("_libelle"), {Dossier, Fin, Compte}, r))
        resultat = SansRetours(r.Texte);
    EcrireLog(routine + QStringLiteral(" - Fin"));
    return resultat;
}

QString GetDebitCompte(const QString &Dossier, const QString &Compte, const QString &Debut, const QString &Fin,
                       bool Solde)
{
    return MontantCompte(QStringLiteral("GetDebitCompte"), QStringLiteral("Debit"), Dossier, Compte, Debut, Fin, Solde);
}

QString GetCreditCompte(const QString &Dossier, const QString &Compte, const QString &Debut, const QString &Fin,
                        bool Solde)
{
    return MontantCompte(QStringLiteral("GetCreditCompte"), QStringLiteral("Credit"), Dossier, Compte, Debut, Fin,
                         Solde);
}

bool DossierProtegeMDP(const QString &Dossier)
{
    const QString routine = QStringLiteral("DossierProtegeMDP");
    EcrireLog(routine + QStringLiteral(" - deb"));
    TReponseCoala r;
    // Only a reply of "V" means that the folder is open. A refused code, a failed request or
    // another text all count as protected, so a doubt closes the folder rather than opening it.
    const bool libre = Envoyer(routine, QStringLiteral("_VerificationMotDePasseDossier"), {Dossier}, r) &&
                       r.Texte.trimmed() == u"V";
    EcrireLog(routine + QStringLiteral(" - Fin"));
    return !libre;
}

// Posts Commande unchanged, without the argument check of Envoyer: the caller must have checked
// what it put in. The list returned is not null, and is empty after a failure, so callers loop
// over it without a test.
std::unique_ptr<rtl::TStringList> GetDonneesExistant(const QString &Commande)
{
    const QString routine = QStringLiteral("GetDonneesExistant");
    EcrireLog(routine + QStringLiteral(" - deb"));
    auto liste = std::make_unique<rtl::TStringList>();
    EcrireLog(routine + QStringLiteral(" - BodyContent = ") + Commande);
    TReponseCoala r;
    if (Poster(routine, Commande, r)) {
        // Line ends go before the cut at ';', so a record spread over two lines becomes one again.
        const QString texte = SansRetours(r.Texte);
        EcrireLog(routine + QStringLiteral(" - Resultat = ") + texte);
        DecouperChaineLignes(texte, *liste, u';');
    }
    EcrireLog(routine + QStringLiteral(" - Fin"));
    return liste;
}

bool EstMoisEcheance(int Mois, int MoisPremiereEcheance, int CodePeriodicite)
{
    static constexpr int periodes[] = {1, 2, 3, 6, 12};
    if (CodePeriodicite < 0 || CodePeriodicite > 4)
        return false;
    // The remainder of a negative number is negative in C++, hence the added 12. A quarterly
    // schedule starting in November, asked for February: (2 - 11) % 12 = -9, plus 12 gives 3, a
    // multiple of 3, so true; March gives 4, so false.
    const int ecart = ((Mois - MoisPremiereEcheance) % 12 + 12) % 12;
    return ecart % periodes[CodePeriodicite] == 0;
}

// Builds one loan entry: the capital still due just before the first year, then monthly capital
// and interest, then their yearly totals. Nothing is queried when a code is refused.
void GetDonneesExistantEmprunt(const QString &Dossier, const QString &Compte, const QString &Libelle)
{
    const TTraceRoutine trace(QStringLiteral("GetDonneesExistantEmprunt"));
    const QString cheminCapital = CheminSData(trace.Nom, Dossier, Compte, QStringLiteral("emprunts/matrix('cap')"));
    const QString cheminMois = CheminSData(
        trace.Nom, Dossier, Compte,
        QStringLiteral("emprunts/matrix('Nom;am;int;fraisPeriode;dateDernierVersement;periodeRbmt;DateEntree;echeance1')"));
    if (cheminCapital.isEmpty() || cheminMois.isEmpty())
        return;
    StructEmpruntExistantPlug emprunt;
    emprunt.Compte = Compte;
    emprunt.Libelle = Libelle;
    // The capital due is read at the end of the month before year 0: a start of 01/01/2024 gives
    // 31/12/2023.
    const QString veille = DateCommande(DernierJourDuMois(rtl::IncMonth(AnneesEcheancier()[0].Debut, -1)));
    // This query asks for a single column, so the whole record is the amount; a text that is no
    // number adds zero.
    for (const QString &e : RequeteSData(Dossier, cheminCapital, veille)->ToStringList())
        emprunt.CapitalRestantDu += Montant(e);
    EcheancierMensuel(
        Dossier, cheminMois,
        [](const QStringList &c, rtl::TDateTime mois, rtl::Currency &capital, rtl::Currency &interet) {
            // Positions follow the column list in cheminMois: 4 is dateDernierVersement, 6
            // DateEntree, 7 echeance1. A column inserted in one must be inserted in the other.
            const StructDetailContenu d{c.value(0), Montant(c.value(1)), Montant(c.value(2)), Montant(c.value(3)),
                                        c.value(4), c.value(5),          c.value(6),          c.value(7)};
            if (!LigneDuMois(d.DateDerniereEcheance, d.DateEntree, d.DatePremiereEcheance, d.Periodicite, MotsEmprunt,
                             mois))
                return;
            capital += d.Capital;
            // Period fees have no schedule of their own: they are counted with the interest.
            interet += d.Interet + d.FraisPeriode;
        },
        emprunt.EcheancierCapital, emprunt.EcheancierInteret);
    for (std::size_t k = 0; k < 5; ++k) {
        emprunt.Capital.push_back(Somme(emprunt.EcheancierCapital[k]));
        emprunt.Interet.push_back(Somme(emprunt.EcheancierInteret[k]));
    }
    // The test is on the instalments of the five years alone, so a loan with capital still due but
    // nothing to pay in that span is not added.
    if (Somme(emprunt.Capital) + Somme(emprunt.Interet) > rtl::Currency())
        ParamsPlug.TabEmpruntExistantCoala.push_back(emprunt);
}

void GetDonneesExistantCreditBails(const QString &Dossier, const QString &Compte, const QString &Libelle)
{
    const TTraceRoutine trace(QStringLiteral("GetDonneesExistantCreditBails"));
    const QString chemin = CheminSData(
        trace.Nom, Dossier, Compte,
        QStringLiteral("creditsbails/matrix('Nom;mtEcheanceReel;dateFinAmortTheorique;periodiciteCBL;dateContrat;"
                       "dateEcheance;mtAssurance')"));
    if (chemin.isEmpty())
        return;
    StructCreditBailExistantPlug bail;
    bail.Compte = Compte;
    bail.Libelle = Libelle;
    // EcheancierMensuel fills two schedules; a lease has only its rent, so the second one stays at
    // zero and is dropped.
    TEcheancier rien;
    EcheancierMensuel(
        Dossier, chemin,
        [](const QStringList &c, rtl::TDateTime mois, rtl::Currency &loyer, rtl::Currency &) {
            // As for the loans, positions follow the query's columns: 2 is the end date, 4 the
            // contract date, 5 the first instalment. The insurance in 6 is added to the rent.
            const StructDetailContenuCB d{c.value(0), Montant(c.value(1)), c.value(2),         c.value(3),
                                          c.value(4), c.value(5),          Montant(c.value(6))};
            if (LigneDuMois(d.DateDerniereEcheance, d.DateContrat, d.DatePremiereEcheance, d.Periodicite,
                            MotsCreditBail, mois))
                loyer += d.Montant + d.MontantAssurance;
        },
        bail.EcheancierLoyer, rien);
    for (std::size_t k = 0; k < 5; ++k)
        bail.Loyer.push_back(Somme(bail.EcheancierLoyer[k]));
    if (Somme(bail.Loyer) > rtl::Currency())
        ParamsPlug.TabCreditBailExistantCoala.push_back(bail);
}

// Unlike the loans and leases, sends one query per year, and the amounts of its records add up to
// that year's figure without a monthly schedule.
void GetDonneesExistantImmos(const QString &Dossier, const QString &Compte, const QString &Libelle)
{
    const TTraceRoutine trace(QStringLiteral("GetDonneesExistantImmos"));
    const QString chemin =
        CheminSData(trace.Nom, Dossier, Compte, QStringLiteral("immos/matrix('pcg.AmEco;DateEntree')?sortie=faux"));
    if (chemin.isEmpty())
        return;
    const std::array<TAnnee, 5> annees = AnneesEcheancier();
    StructImmoExistantPlug immo;
    immo.Compte = Compte;
    immo.Libelle = Libelle;
    immo.Montant.assign(5, rtl::Currency());
    for (std::size_t k = 0; k < 5; ++k) {
        // The date is the end of the year's last month: a year of 12 months from 01/01/2024 is
        // asked for at 31/12/2024.
        const QString date = MoisDeLAnnee(annees[k], annees[k].Duree - 1);
        for (const QString &e : RequeteSData(Dossier, chemin, date)->ToStringList()) {
            const QStringList c = Champs(e);
            rtl::TDateTime entree;
            // The entry date only serves as a filter: a record without a readable one is left out,
            // whatever its amount.
            if (!e.isEmpty() && DateValide(c.value(1), entree))
                immo.Montant[k] += Montant(c.value(0));
        }
    }
    if (Somme(immo.Montant) > rtl::Currency())
        ParamsPlug.TabImmoExistantCoala.push_back(immo);
}
