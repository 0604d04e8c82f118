/*
 * Brings a client folder from the Cegid On Demand web service into the shared ParamsPlug tables
 * and the MaLiaisonPlug link. SelectionExercice picks a folder and lists its years;
 * SelectionClient then reads the description and balances through SynchroniserDossier and
 * LireInfos. ParamsPlug.ContinuerTraitement links the two: once raised, SelectionClient shows the
 * picker again instead of keeping the folder already chosen. Answers of the service are held in
 * lists such as ListeExercicesCegidOd and ListeBalanceCegidOd, so a fetch has to come before the
 * method that copies its list. Dates come as ISO text and are stored as French date text.
 */
#include "connectors/DMConnexionPLugCegidOd.h"

#include "connectors/GeneralCegidOd.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/ImportConnecteurWeb.h"
#include "connectors/OnDemandCommun.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/UiServices.h"

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugCegidOd.");
const QString Titre = QStringLiteral("CEGID On Demand");
constexpr int AideSelection = 1002;

// A year missing either bound is passed over before it is given an index, so it leaves no gap in
// the tables.
bool AvecDates(const StructExerciceCegidOd &e) { return !e.DateStart.isEmpty() && !e.DateEnd.isEmpty(); }

// Code, dates and length of one year of the service in an entry of the fiscal-year tables.
bool Ecrire(StructExercice &Cible, const StructExerciceCegidOd &Source, const QString &Table, int Indice)
{
    // Both dates are read before Cible is touched: a date that does not parse returns false and
    // leaves the entry as it was.
    rtl::TDateTime debut = 0, fin = 0;
    if (!DateISOLue(Source.DateStart, debut) || !DateISOLue(Source.DateEnd, fin))
        return false;
    const rtl::TFormatSettings fr = FormatSettingsFR();
    Cible.CodeExercice = Source.Id;
    Cible.DateDebut = rtl::DateToStr(debut, fr);
    Cible.DateFin = rtl::DateToStr(fin, fr);
    // The month difference gets one more so that the last month counts: January to December is a
    // difference of 11, hence a length of 12.
    Cible.Duree = NombreMoisEntre(debut, fin) + 1;
    const QString t = QStringLiteral("ParamsPlug.%1[IndiceExercice].").arg(Table);
    // Indice serves the trace alone; the caller has already checked it and resolved Cible.
    EcrireLog(t + QStringLiteral("CodeExercice = ") + Cible.CodeExercice + QStringLiteral(" (") + QString::number(Indice) + u')');
    EcrireLog(t + QStringLiteral("DateDebut = ") + Cible.DateDebut);
    EcrireLog(t + QStringLiteral("DateFin = ") + Cible.DateFin);
    EcrireLog(t + QStringLiteral("Duree = ") + QString::number(Cible.Duree));
    return true;
}

// Two dates in the same month of the same year.
bool MemeMois(rtl::TDateTime A, rtl::TDateTime B)
{
    // DecodeDate gives the day as well, but it is not compared: 01/03/2023 and 31/03/2023 match,
    // 31/03/2023 and 01/04/2023 do not.
    rtl::Word ya, ma, da, yb, mb, db;
    rtl::DecodeDate(A, ya, ma, da);
    rtl::DecodeDate(B, yb, mb, db);
    return ya == yb && ma == mb;
}

// Turns a date text of the year tables into the ISO form given to GetBalance. A text that does not
// parse, an empty one included, gives an empty string.
QString Iso(const QString &DateFr)
{
    rtl::TDateTime d = 0;
    return rtl::TryStrToDate(DateFr, d) ? DateTimeVersDateISO(d) : QString();
}

} // namespace

// ====================================================================== fiscal years

void TDataModuleConnexionPlugCegidOd::AffecterExercicesListesCegidOd(int Indice, const StructExerciceCegidOd &Exercice)
{
    // The table is not grown here: an index past its end is ignored, so the years beyond its size
    // are dropped.
    ArrayExercice &liste = ParamsPlug.ListeExercicesPlug;
    if (Indice >= 0 && std::size_t(Indice) < liste.size())
        Ecrire(liste[std::size_t(Indice)], Exercice, QStringLiteral("ListeExercicesPlug"), Indice);
}

// Fills the table the import works from, where the list above serves the choice of a year. The
// accounting state is written only once both dates have parsed, so it is not paired with another
// year's dates.
void TDataModuleConnexionPlugCegidOd::AffecterExerciceCegidOd(int Indice, const StructExerciceCegidOd &Exercice)
{
    ArrayExercice &tab = ParamsPlug.TabExercicesZEL;
    if (Indice < 0 || std::size_t(Indice) >= tab.size())
        return;
    if (Ecrire(tab[std::size_t(Indice)], Exercice, QStringLiteral("TabExercicesZEL"), Indice)) {
        tab[std::size_t(Indice)].Etat = Exercice.StateComptable;
        EcrireLog(QStringLiteral("ParamsPlug.TabExercicesZEL[IndiceExercice].Etat = ") + Exercice.StateComptable);
    }
}

// Walks the service's list backwards, so its last year becomes entry 0. With dated years A, B, C
// in that order, C goes to 0, B to 1 and A to 2. The index moves only for a dated year.
void TDataModuleConnexionPlugCegidOd::AffecterListeExercicesCegidOd()
{
    int indice = 0;
    for (auto it = ListeExercicesCegidOd.rbegin(); it != ListeExercicesCegidOd.rend(); ++it)
        if (AvecDates(*it))
            AffecterExerciceCegidOd(indice++, *it);
}

// Rebuilds the years from the service alone. The table is emptied first because the fill writes no
// more entries than there are dated years, and older ones would otherwise stay behind them.
void TDataModuleConnexionPlugCegidOd::AffecterTabExercicesCegidOd(bool Liaison)
{
    ViderTabExercicesPlug();
    AffecterListeExercicesCegidOd();
    if (Liaison && MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = ParamsPlug.TabExercicesZEL;
    // Comes last, once the table is complete: LireInfos goes on with ParamsPlug.TabExercices,
    // which nothing in this method writes directly.
    AffecterExercices();
}

// Keeps the years already in the table and looks up the service's code for them by month and year
// of start. An entry starting 01/01/2023 matches a service year starting 2023-01-15, takes its Id
// and becomes 15/01/2023. An entry without a match keeps what it had.
void TDataModuleConnexionPlugCegidOd::RecupererLesCodeExerciceCegidOd()
{
    ArrayExercice &tab = ParamsPlug.TabExercicesZEL;
    const rtl::TFormatSettings fr = FormatSettingsFR();
    for (int k = int(tab.size()) - 1; k >= 0; --k) {
        StructExercice &e = tab[std::size_t(k)];
        rtl::TDateTime debut = 0;
        if (e.DateDebut.isEmpty() || !rtl::TryStrToDate(e.DateDebut, debut))
            continue;
        // Searched from the end with a break at the first match: if two service years start in the
        // same month, the one placed later in the list wins.
        for (auto it = ListeExercicesCegidOd.rbegin(); it != ListeExercicesCegidOd.rend(); ++it) {
            rtl::TDateTime s = 0, f = 0;
            if (!DateISOLue(it->DateStart, s) || !MemeMois(s, debut))
                continue;
            e.CodeExercice = it->Id;
            e.DateDebut = rtl::DateToStr(s, fr);
            // The end date follows the service too, since a match on the month lets the days
            // differ. If it does not parse, the entry's own end date stays.
            if (DateISOLue(it->DateEnd, f))
                e.DateFin = rtl::DateToStr(f, fr);
            break;
        }
    }
    if (MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = tab;
    AffecterExercices();
}

// ====================================================================== folders

bool TDataModuleConnexionPlugCegidOd::RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure)
{
    TDataModuleConnexionPlug::RecupererListeClients(ListeDossiersClients, DossiersAExclure);
    // Cleared before the call, so a failed fetch leaves no folder selected.
    ParamsPlug.CodeClient.clear();
    if (!GetListDossiersForUser())
        return false;
    for (const StructListeDossierCegidOd &d : ListeDossiersCegidOd)
        ListeDossiersClients.Add(d.NoDossier);
    // No folder at all also answers false for a list that came in empty; SelectionExercice shows
    // the same warning for that case and for a failed call.
    return ListeDossiersClients.Count() > 0;
}

// Works from ListeDossiersCegidOd and ignores the list argument, so RecupererListeClients must
// have run first. When no folder was fetched, TabClients keeps its content and the result speaks
// of that content.
bool TDataModuleConnexionPlugCegidOd::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    EcrireLog(QStringLiteral("RecupererTabClients - Deb"));
    if (!ListeDossiersCegidOd.empty()) {
        TabClients.clear();
        for (const StructListeDossierCegidOd &d : ListeDossiersCegidOd) {
            StrucDossierPlug c;
            c.Code = d.NoDossier;
            c.Nom = d.Description;
            TabClients.push_back(c);
        }
    }
    EcrireLog(QStringLiteral("RecupererTabClients - Fin"));
    return !TabClients.empty();
}

// Looks the folder up in the list already fetched, without calling the service, and ignores case.
// ParamsPlug.CodeClient is set before the search, so it holds the requested code even when the
// answer is false.
bool TDataModuleConnexionPlugCegidOd::RecupererDossierClientCegidOd(const QString &CodeClient)
{
    ParamsPlug.CodeClient = CodeClient;
    for (const StructListeDossierCegidOd &d : ListeDossiersCegidOd) {
        if (d.NoDossier.compare(CodeClient, Qt::CaseInsensitive) != 0)
            continue;
        // A fresh structure drops the legal details of the folder read before; only the code and
        // the name are known at this point.
        DossierCegidOd = StructDossierCegidOd();
        DossierCegidOd.NoDossier = CodeClient;
        DossierCegidOd.Description = d.Description;
        CreerMaLiaisonPlug();
        return true;
    }
    return false;
}

bool TDataModuleConnexionPlugCegidOd::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &)
{
    return RecupererDossierClientCegidOd(CodeClient);
}

void TDataModuleConnexionPlugCegidOd::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    const StructDossierCegidOd &d = DossierCegidOd;
    // The description also settles the current client: its code goes back to ParamsPlug, which
    // later calls read.
    ParamsPlug.CodeClient = d.NoDossier;
    Description.CodeDossier = d.NoDossier;
    Description.FormeJuridiqueComplet = d.LegalStatus;
    Description.RaisonSociale = d.Description;
    // A SIRET is the nine-digit SIREN followed by the five-digit NIC: 123456789 and 00012 give
    // 12345678900012.
    Description.Siret = d.SIREN + d.NIC;
    Description.CodeNAF = d.CodeNAF;
    Description.NomResponsable = ContactPrincipalCegidOd.LastName;
    Description.PrenomResponsable = ContactPrincipalCegidOd.FirstName;
    Description.Adresse1 = AdresseDossierCegidOd.Address1;
    Description.Adresse2 = AdresseDossierCegidOd.Address2;
    Description.CodePostal = AdresseDossierCegidOd.ZipCode;
    Description.Ville = AdresseDossierCegidOd.City;
    Description.Telephone = TelephoneEmailDossierCegidOd.Phone1;
    Description.Portable = TelephoneEmailDossierCegidOd.Phone2;
    Description.Email = TelephoneEmailDossierCegidOd.Email;
}

// ====================================================================== the two phases

bool TDataModuleConnexionPlugCegidOd::SelectionExercice(const QString &DateN)
{
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Deb"));
    TDataModuleConnexionPlug::SelectionExercice(DateN);
    StructParamsPlug &p = ParamsPlug;
    bool resultat = false;
    rtl::TStringList liste;
    ArrayDossierPlug tab;
    if (RecupererListeClients(liste, false))
        RecupererTabClients(liste, tab);
    if (tab.empty()) {
        AfficherAvertissementTitre(Titre, QStringLiteral("Aucun dossier n'a été trouvé.\r\n\r\nContactez CEGID On Demand."));
        // Raising this flag makes SelectionClient open the picker, since no folder has been
        // accepted here to carry over.
        p.ContinuerTraitement = true;
    } else {
        QString code;
        // A code supplied by VerifierCodeDossier skips the picker; an empty one opens it.
        // Cancelling the picker returns false and leaves ContinuerTraitement unchanged.
        if (!VerifierCodeDossier(code, tab)) {
            p.ContinuerTraitement = true;
        } else if (!code.isEmpty() || AfficherSelectionClient(AideSelection, tab, code)) {
            // Set before the password test, which takes no argument and so has to find the folder
            // in the shared state.
            p.CodeClient = code;
            if (!TesterDossieravecMotdePasse()) {
                p.ContinuerTraitement = true;
            } else {
                bool retour = false;
                ExecuterAvecSplash([&] { retour = GetListExercices(true); }, 2);
                if (retour) {
                    // Emptied only after a successful fetch, so a failed call leaves the previous
                    // list in place. The refill runs from the end of the service's list, as for
                    // the import table.
                    ViderListeExercicesPlug();
                    int indice = 0;
                    for (auto it = ListeExercicesCegidOd.rbegin(); it != ListeExercicesCegidOd.rend(); ++it)
                        if (AvecDates(*it))
                            AffecterExercicesListesCegidOd(indice++, *it);
                }
                resultat = retour;
            }
        }
    }
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
    return resultat;
}

bool TDataModuleConnexionPlugCegidOd::SelectionClient(bool ModeGED)
{
    EcrireLog(Classe + QStringLiteral("SelectionClient - Deb"));
    StructParamsPlug &p = ParamsPlug;
    // Read at the start because it decides three things below: whether the picker is shown, and
    // what is told to the accounting choice and to PublierImport.
    const bool premier = !p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    // Saved before the picker branch, because RecupererListeClients clears the shared code.
    const QString precedent = p.CodeClient;
    bool choisi = premier;
    if (!premier) {
        rtl::TStringList liste;
        ArrayDossierPlug tab;
        if (RecupererListeClients(liste, false))
            RecupererTabClients(liste, tab);
        QString code;
        choisi = AfficherSelectionClient(AideSelection, tab, code) && !code.isEmpty();
        p.CodeClient = choisi ? code : QString();
        // Another folder, or the same one picked again: its password is asked again.
        if (choisi && !TesterDossieravecMotdePasse())
            choisi = false;
    }
    if (choisi) {
        // A period belongs to the folder it was chosen for. Another folder resets both bounds to
        // -1, the value for no period; the same folder keeps them.
        if (precedent.isEmpty() || precedent != p.CodeClient)
            p.LiaisonComptaDateDeb = p.LiaisonComptaDateFin = -1.0;
        // The accounting choice comes before the read, which takes ImportBalancePlug as an
        // argument.
        ChoisirDonneesComptablesImport(!premier);
        std::shared_ptr<TLiaisonPlug> lplug;
        resultat = SynchroniserDossier(lplug, true, p.ImportBalancePlug, false);
        resultat = PublierImport(*this, lplug, !premier, resultat, Classe);
    }
    EcrireLog(Classe + QStringLiteral("SelectionClient - Fin"));
    return resultat;
}

bool TDataModuleConnexionPlugCegidOd::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                          bool AvecDonneesComptables, bool)
{
    // The token is checked first and the && stops there when it is not valid, so no read starts
    // without one.
    return RecupererJetonCegidOdValide() && LireInfosSousSplash(*this, LPlug, AvecDonneesComptables, false, Classe);
}

// ====================================================================== import

bool TDataModuleConnexionPlugCegidOd::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC)
{
    // Two modes: a monthly import makes one balance call for a period of year N, while the other
    // reads the description and then, if asked, one balance per year.
    EcrireLog(Classe + QStringLiteral("LireInfos - Deb"));
    StructParamsPlug &p = ParamsPlug;
    if (p.CodeClient.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    TDataModuleConnexionPlug::LireInfos(ImportMensuel, AvecDonneesComptables, ImportFEC);
    bool resultat = false;
    bool sansDonnees = false;
    if (ImportMensuel) {
        if (!p.TabExercices.empty()) {
            // GetBalance needs the service's code for the year. When entry 0 has none, the years
            // are fetched and matched by their start month.
            if (p.TabExercices[0].CodeExercice.isEmpty() && GetListExercices(false))
                RecupererLesCodeExerciceCegidOd();
            const StructExercice &n = p.TabExercices[0];
            // The period starts on the first day of the year, not of the month: a year from
            // 01/01/2023 and an end of 31/03/2023 ask for January to March together.
            if (GetBalance(Iso(n.DateDebut), DateTimeVersDateISO(p.LiaisonComptaDateFin), n.CodeExercice)) {
                if (!ListeBalanceCegidOd.empty()) {
                    // Negative values are not year indexes: -1 goes with the single period, -2
                    // with the description, and 0 upwards with the entries of TabExercices.
                    AlimenterLiaisonCegidOd(-1);
                    resultat = true;
                } else {
                    sansDonnees = true;
                }
            }
        }
    } else {
        // Runs before ChoixHistoriquesCompta is tested below, and only on a later pass.
        if (p.ContinuerTraitement)
            VerifierChoixHistorique(AvecDonneesComptables);
        if (!GetDossierForUser(p.CodeClient)) {
            EcrireLog(Classe + QStringLiteral("LireInfos - Fin"));
            return false;
        }
        AlimenterLiaisonCegidOd(-2);
        // The description alone makes the read a success; a missing year or balance further down
        // warns but does not turn this back to false.
        resultat = true;
        if (AvecDonneesComptables) {
            // Without history, the years already entered are kept and only matched to the
            // service's codes. With history, the table is first rebuilt from the service, unless
            // that fetch fails.
            if (!p.ChoixHistoriquesCompta) {
                GetListExercices(true);
                RecupererLesCodeExerciceCegidOd();
            } else if (GetListExercices(false)) {
                AffecterTabExercicesCegidOd(true);
                RecupererLesCodeExerciceCegidOd();
            }
            if (EstApplication(7) && p.TabExercices.size() > 1)
                p.TabExercices.resize(1);
            // The reference year is entry 1 for one application and entry 0 for the others.
            // Without a code there, no balance is asked for.
            const std::size_t reference = EstApplication(6) ? 1 : 0;
            if (reference >= p.TabExercices.size() || p.TabExercices[reference].CodeExercice.isEmpty()) {
                AfficherAvertissementTitre(
                    Titre, QStringLiteral("L'exercice saisi n'existe pas, les données comptables ne seront pas importées."));
            } else {
                int essayes = 0, faits = 0;
                // Entry 0 is read in any case; older entries need the history choice or an
                // application other than these two.
                const bool tous = !EstApplication(0) && !EstApplication(1);
                for (std::size_t k = 0; k < p.TabExercices.size(); ++k) {
                    if (!(p.ChoixHistoriquesCompta || k == 0 || tous))
                        break;
                    const StructExercice e = p.TabExercices[k];
                    if (e.DateDebut.isEmpty())
                        continue;
                    // Counted after the test on the start date, so an unused entry does not pass
                    // for missing data.
                    ++essayes;
                    // An interim statement shortens year N only: the chosen date replaces its end,
                    // and older years keep theirs.
                    const QString fin = (k == 0 && EstApplication(2) && p.ImportSituation)
                                            ? DateTimeVersDateISO(p.DateFinSituation)
                                            : Iso(e.DateFin);
                    if (!e.CodeExercice.isEmpty() && GetBalance(Iso(e.DateDebut), fin, e.CodeExercice)) {
                        AlimenterLiaisonCegidOd(std::int16_t(k));
                        ++faits;
                    }
                }
                // Three years tried and two read give 2 < 3, hence one warning, however many years
                // are missing.
                sansDonnees = faits < essayes;
            }
        }
    }
    if (sansDonnees)
        AfficherAvertissement(QStringLiteral("Aucune donnée comptable n’a été trouvée pour cette période."));
    EcrireLog(Classe + QStringLiteral("LireInfos - Fin"));
    return resultat;
}

// Sends the account numbers and row count of the balance list as it stands, so a year has to be
// stored before the next GetBalance call.
void TDataModuleConnexionPlugCegidOd::AlimenterLiaisonCegidOd(std::int16_t Exercice)
{
    QStringList comptes;
    for (const StructBalanceCegidOd &b : ListeBalanceCegidOd)
        comptes << b.Id;
    AlimenterLiaisonOnDemand(*this, Exercice, int(ListeBalanceCegidOd.size()), comptes);
}

void TDataModuleConnexionPlugCegidOd::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    // The member pointers tell the shared routine which fields of this service's rows hold number,
    // label, debit and credit. Their order matters: swapping the last two would exchange the
    // amounts.
    AjouterBalanceOnDemand(MaLiaisonPlug.get(), Exercice, ListeBalanceCegidOd, &StructBalanceCegidOd::Id,
                           &StructBalanceCegidOd::Description, &StructBalanceCegidOd::Debit, &StructBalanceCegidOd::Credit);
}

// ====================================================================== registration

void InstallerConnecteurCegidOd()
{
    // Both lambdas capture nothing, so they can outlive this call. The factory makes a new module
    // whenever it is run and hands the pointer to its caller.
    DefinirFabriqueModulePlug(TModulePlug::CegidOd, [] { return new TDataModuleConnexionPlugCegidOd(); });
    DefinirReconnexionPlug(TModulePlug::CegidOd, [] { return GetJetonCegidOd(QString()); });
}
