/*
 * Imports accounting data from the QUADRA On Demand service into the shared ParamsPlug and into
 * MaLiaisonPlug. SelectionExercice and SelectionClient settle the client code, then
 * SynchroniserDossier obtains a token and has LireInfos run under the splash. The Get...QuadraOd
 * requests leave their answers in member lists (folders, years, balance, entries), and the
 * Alimenter... methods turn the current list into liaison content, so each request must come just
 * before the method that consumes its list. RecuperationFEC is a separate entry point that reads
 * the entries again for years already held in ParamsPlug.
 */
#include "connectors/DMConnexionPLugQuadraOd.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GeneralQuadraOd.h"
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
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"

namespace {

// Two log prefixes that differ only in the case of the last letter: the error lines of LireInfos
// use ClasseOD, the start and end lines use this one. A log search has to ignore case to find
// both.
const QString Classe = QStringLiteral("TDataModuleConnexionPlugQuadraOd.");
const QString ClasseOD = QStringLiteral("TDataModuleConnexionPlugQuadraOD.");
const QString Titre = QStringLiteral("QUADRA On Demand");
const QString AucuneDonnee = QStringLiteral("Aucune donnée comptable n’a été trouvée pour cette période.");
constexpr int AideSelection = 1002;

// Both bounds are required. Callers skip a year that lacks one, such as a year with a start and no
// end.
bool AvecDates(const StructExerciceQuadraOd &e) { return !e.DatDebEx.isEmpty() && !e.DatFinEx.isEmpty(); }

// Dates, start and end of one year of the service in an entry of the fiscal-year tables.
bool Ecrire(StructExercice &Cible, const StructExerciceQuadraOd &Source)
{
    // Both dates are parsed before Cible is touched, so a date that cannot be read leaves the
    // entry as it was.
    rtl::TDateTime debut = 0, fin = 0;
    if (!DateISOLue(Source.DatDebEx, debut) || !DateISOLue(Source.DatFinEx, fin))
        return false;
    const rtl::TFormatSettings fr = FormatSettingsFR();
    Cible.DateDebut = rtl::DateToStr(debut, fr);
    Cible.DateFin = rtl::DateToStr(fin, fr);
    // Both end months belong to the year, hence the one added: when NombreMoisEntre gives 11
    // between January and December, Duree is 12.
    Cible.Duree = NombreMoisEntre(debut, fin) + 1;
    return true;
}

// The word IndiceExercice is written literally in the log; the real index appears only in
// parentheses after the start date.
void Tracer(const QString &Table, int Indice, const StructExercice &e)
{
    const QString debut = QStringLiteral("ParamsPlug.%1[IndiceExercice].").arg(Table);
    EcrireLog(debut + QStringLiteral("DateDebut = ") + e.DateDebut + QStringLiteral(" (") + QString::number(Indice) + u')');
    EcrireLog(debut + QStringLiteral("DateFin = ") + e.DateFin);
    EcrireLog(debut + QStringLiteral("Duree = ") + QString::number(e.Duree));
}

QString Montant(rtl::Currency Valeur) { return rtl::CurrToStr(Valeur); }

} // namespace

// ====================================================================== fiscal years

void TDataModuleConnexionPlugQuadraOd::AffecterExercicesListesQuadraOd(int Indice, const StructExerciceQuadraOd &Exercice)
{
    // An index outside the table is ignored and the table is not enlarged. The negative test comes
    // first because converting -1 to std::size_t would give a huge number.
    ArrayExercice &liste = ParamsPlug.ListeExercicesPlug;
    if (Indice < 0 || std::size_t(Indice) >= liste.size())
        return;
    if (Ecrire(liste[std::size_t(Indice)], Exercice))
        Tracer(QStringLiteral("ListeExercicesPlug"), Indice, liste[std::size_t(Indice)]);
}

// Same bounds rule as AffecterExercicesListesQuadraOd, but for the table of years to import. Its
// indexes come from AffecterTabExercicesQuadraOd, which numbers them without gaps.
void TDataModuleConnexionPlugQuadraOd::AffecterExerciceQuadraOd(int Indice, const StructExerciceQuadraOd &Exercice)
{
    ArrayExercice &tab = ParamsPlug.TabExercicesZEL;
    if (Indice < 0 || std::size_t(Indice) >= tab.size())
        return;
    if (Ecrire(tab[std::size_t(Indice)], Exercice))
        Tracer(QStringLiteral("TabExercicesZEL"), Indice, tab[std::size_t(Indice)]);
}

// Rebuilds the import table by walking the service's list backwards, so the last dated year gets
// index 0. With 2021, 2022 without an end date, and 2023, year 2023 goes to entry 0 and 2021 to
// entry 1. A year whose dates are present but unreadable still uses up an index.
void TDataModuleConnexionPlugQuadraOd::AffecterTabExercicesQuadraOd(bool Liaison)
{
    ViderTabExercicesPlug();
    int indice = 0;
    for (auto it = ListeExercicesQuadraOd.rbegin(); it != ListeExercicesQuadraOd.rend(); ++it)
        if (AvecDates(*it))
            AffecterExerciceQuadraOd(indice++, *it);
    // The liaison receives its own copy of the years, taken before AffecterExercices runs. Without
    // a liaison only ParamsPlug is updated.
    if (Liaison && MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = ParamsPlug.TabExercicesZEL;
    AffecterExercices();
}

// ====================================================================== clients

bool TDataModuleConnexionPlugQuadraOd::RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure)
{
    TDataModuleConnexionPlug::RecupererListeClients(ListeDossiersClients, DossiersAExclure);
    // Listing the clients drops the current selection. Callers that need the former code must save
    // it first, as SelectionClient does.
    ParamsPlug.CodeClient.clear();
    if (!GetListeDossiersQuadraOd(1))
        return false;
    for (const StructDossierQuadraOd &d : ListeDossiersQuadraOd)
        ListeDossiersClients.Add(d.CodeDossier);
    return ListeDossiersClients.Count() > 0;
}

// Sends no request: it converts the folders left by RecupererListeClients, which must have run
// before. With no folder in memory TabClients is left as received, so the answer then depends on
// what the caller put in it.
bool TDataModuleConnexionPlugQuadraOd::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    EcrireLog(QStringLiteral("RecupererTabClients - Deb"));
    if (!ListeDossiersQuadraOd.empty()) {
        TabClients.clear();
        for (const StructDossierQuadraOd &d : ListeDossiersQuadraOd) {
            StrucDossierPlug c;
            c.Code = d.CodeDossier;
            c.Nom = d.RaisonSociale;
            c.Siret = d.Siret;
            TabClients.push_back(c);
        }
    }
    EcrireLog(QStringLiteral("RecupererTabClients - Fin"));
    return !TabClients.empty();
}

// Finds the folder in the list already loaded, ignoring case; the first match wins. The code is
// kept as the caller wrote it: asking for "abc1" when the list holds "ABC1" stores "abc1".
// ParamsPlug.CodeClient is changed even when nothing is found.
bool TDataModuleConnexionPlugQuadraOd::RecupererDossierClientQuadraOd(const QString &CodeClient)
{
    ParamsPlug.CodeClient = CodeClient;
    for (const StructDossierQuadraOd &d : ListeDossiersQuadraOd) {
        if (d.CodeDossier.compare(CodeClient, Qt::CaseInsensitive) != 0)
            continue;
        // Starting from an empty folder keeps the address, manager and other details of the
        // previous client from staying beside the new name.
        DossierQuadraOd = StructDossierQuadraOd();
        DossierQuadraOd.CodeDossier = CodeClient;
        DossierQuadraOd.RaisonSociale = d.RaisonSociale;
        DossierQuadraOd.Siret = d.Siret;
        CreerMaLiaisonPlug();
        return true;
    }
    return false;
}

// The liaison parameter is not filled; the outcome is in DossierQuadraOd and in the liaison made
// by CreerMaLiaisonPlug.
bool TDataModuleConnexionPlugQuadraOd::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &)
{
    return RecupererDossierClientQuadraOd(CodeClient);
}

// Besides filling Description, this rewrites the client code and Siret in ParamsPlug from
// DossierQuadraOd. The folder must therefore be loaded first: an empty one would clear the
// selected code. The base runs first so that the service's values prevail.
void TDataModuleConnexionPlugQuadraOd::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    StructParamsPlug &p = ParamsPlug;
    const StructDossierQuadraOd &d = DossierQuadraOd;
    p.CodeClient = d.CodeDossier;
    p.SiretQuadraOd = d.Siret;
    Description.CodeDossier = d.CodeDossier;
    Description.FormeJuridiqueComplet = d.FormeJuridique;
    Description.RaisonSociale = d.RaisonSociale;
    Description.Siret = d.Siret;
    Description.Activite = d.Activite;
    Description.CodeNAF = d.CodeNAF;
    Description.CiviliteResponsable = d.CiviliteResponsable;
    Description.NomResponsable = d.NomPrenomResponsable;
    Description.FonctionResponsable = d.FonctionResponsable;
    Description.Adresse1 = d.Adresse;
    Description.CodePostal = d.CodePostal;
    Description.Ville = d.Ville;
    Description.Telephone = d.Telephone;
    Description.Portable = d.Portable;
    Description.Telecopie = d.Telecopie;
    Description.Email = d.Email;
}

// ====================================================================== the two phases

bool TDataModuleConnexionPlugQuadraOd::SelectionExercice(const QString &)
{
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Deb"));
    StructParamsPlug &p = ParamsPlug;
    bool resultat = false;
    rtl::TStringList liste;
    ArrayDossierPlug tab;
    if (RecupererListeClients(liste, false))
        RecupererTabClients(liste, tab);
    if (tab.empty()) {
        AfficherAvertissementTitre(Titre, QStringLiteral("Aucun dossier n'a été trouvé.\r\n\r\nContactez QUADRA On Demand."));
        // With this flag set, SelectionClient shows the client list itself instead of relying on a
        // code chosen here.
        p.ContinuerTraitement = true;
    } else {
        QString code;
        // Three outcomes: a refusal leaves the choice to SelectionClient, a code that comes back
        // filled is used without asking, and an empty code opens the selection window.
        if (!VerifierCodeDossier(code, tab)) {
            p.ContinuerTraitement = true;
        } else if (!code.isEmpty() || AfficherSelectionClient(AideSelection, tab, code)) {
            // RecupererListeClients has emptied this field, so the chosen code has to be stored
            // again.
            p.CodeClient = code;
            bool retour = false;
            ExecuterAvecSplash([&] { retour = GetExercicesQuadraOd(code, true); }, 2);
            if (retour) {
                ViderListeExercicesPlug();
                // Here each year keeps its position in the service's list, unlike in
                // AffecterTabExercicesQuadraOd. With three years and the middle one undated,
                // entries 2 and 0 are written and entry 1 stays as ViderListeExercicesPlug left
                // it.
                for (int i = int(ListeExercicesQuadraOd.size()) - 1; i >= 0; --i)
                    if (AvecDates(ListeExercicesQuadraOd[std::size_t(i)]))
                        AffecterExercicesListesQuadraOd(i, ListeExercicesQuadraOd[std::size_t(i)]);
            }
            resultat = retour;
        }
    }
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
    return resultat;
}

// Runs in two ways. When ContinuerTraitement is false, the code already in ParamsPlug is used;
// otherwise the user picks a client here. If no client is chosen, the answer of the base is
// returned and nothing is imported.
bool TDataModuleConnexionPlugQuadraOd::SelectionClient(bool ModeGED)
{
    EcrireLog(Classe + QStringLiteral("SelectionClient - Deb"));
    StructParamsPlug &p = ParamsPlug;
    const bool premier = !p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    // Must be read before RecupererListeClients, which clears the code; it serves below to tell
    // whether the client has changed.
    const QString precedent = p.CodeClient;
    bool choisi = premier;
    if (!premier) {
        rtl::TStringList liste;
        ArrayDossierPlug tab;
        if (RecupererListeClients(liste, false))
            RecupererTabClients(liste, tab);
        QString code;
        choisi = AfficherSelectionClient(AideSelection, tab, code);
        // Cancelling leaves no client selected, not the previous one.
        p.CodeClient = choisi ? code : QString();
        choisi = choisi && !code.isEmpty();
    }
    if (choisi) {
        // The linked period belongs to one client, so both dates go back to -1 when the code
        // changes. The comparison respects case: going from "A01" to "a01" also resets them.
        if (precedent.isEmpty() || precedent != p.CodeClient)
            p.LiaisonComptaDateDeb = p.LiaisonComptaDateFin = -1.0;
        if (premier && (EstApplication(0) || EstApplication(1) || EstApplication(2) || EstApplication(4))) {
            // The applications that take FEC files import what the connector is set to.
            p.ImportBalancePlug = p.TypeImportDonness == TTypeImportDonnees::tidBalance;
            p.ImportFECPlug = p.TypeImportDonness == TTypeImportDonnees::tidFEC;
        } else {
            ChoisirDonneesComptablesImport(!premier);
        }
        std::shared_ptr<TLiaisonPlug> lplug;
        resultat = SynchroniserDossier(lplug, true, p.ImportBalancePlug, p.ImportFECPlug);
        resultat = PublierImport(*this, lplug, !premier, resultat, Classe);
        // The permanent file follows the linked folder.
        if (resultat && !MaLiaisonPlug->Description().CodeDossier.isEmpty())
            p.DossierPermanentLiaisonCompta.CodeDossier = MaLiaisonPlug->Description().CodeDossier;
    }
    EcrireLog(Classe + QStringLiteral("SelectionClient - Fin"));
    return resultat;
}

// Without a valid token nothing is read and LPlug is not touched. The search flag has no effect
// for this connector.
bool TDataModuleConnexionPlugQuadraOd::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                           bool AvecDonneesComptables, bool ImportFEC)
{
    return RecupererJetonQuadraOdValide() && LireInfosSousSplash(*this, LPlug, AvecDonneesComptables, ImportFEC, Classe);
}

// ====================================================================== import

bool TDataModuleConnexionPlugQuadraOd::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC)
{
    EcrireLog(Classe + QStringLiteral("LireInfos - Deb"));
    StructParamsPlug &p = ParamsPlug;
    // All the requests below use this copy, because AffecterDescription may rewrite the code in
    // ParamsPlug during the import.
    const QString code = p.CodeClient;
    if (code.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    TDataModuleConnexionPlug::LireInfos(ImportMensuel, AvecDonneesComptables, ImportFEC);
    bool resultat = false;
    bool sansDonnees = false;
    bool arret = false;
    // The number given to AlimenterLiaisonQuadraOd tells the cases apart: -1 for the monthly
    // balance, -2 for the folder before any year, and 0 or more for the year at that index.
    if (ImportMensuel) {
        const QString debut = p.TabExercices.empty() ? QString() : p.TabExercices[0].DateDebut;
        // A failed request and an empty balance both return false, but only the empty balance
        // leads to the "no data" warning.
        if (GetBalanceQuadraOd(code, debut, rtl::DateTimeToStr(p.LiaisonComptaDateFin))) {
            if (!ListeBalanceQuadraOd.empty()) {
                AlimenterLiaisonQuadraOd(-1);
                resultat = true;
            } else {
                sansDonnees = true;
            }
        }
    } else {
        if (p.ContinuerTraitement)
            VerifierChoixHistorique(AvecDonneesComptables);
        if (!GetDossierQuadraOd(code)) {
            EcrireLog(Classe + QStringLiteral("LireInfos - Fin"));
            return false;
        }
        AlimenterLiaisonQuadraOd(-2);
        // From here on the result stays true: a year that fails or has no data produces a warning,
        // but the folder itself counts as imported.
        resultat = true;
        if (AvecDonneesComptables || ImportFEC) {
            // The service's years replace the table only when history is wanted; otherwise the
            // years already in ParamsPlug are used.
            if (p.ChoixHistoriquesCompta && GetExercicesQuadraOd(code, false))
                AffecterTabExercicesQuadraOd(true);
            if (EstApplication(7) && p.TabExercices.size() > 1)
                p.TabExercices.resize(1);
            int essayes = 0, faits = 0;
            // Applications 0 and 1 go past the first year only when history is chosen. With three
            // years and no history, application 0 reads k = 0 and stops at k = 1, while
            // application 2 reads all three.
            const bool tous = !EstApplication(0) && !EstApplication(1);
            for (std::size_t k = 0; k < p.TabExercices.size() && !arret; ++k) {
                if (!(p.ChoixHistoriquesCompta || k == 0 || tous))
                    break;
                const StructExercice e = p.TabExercices[k];
                if (e.DateDebut.isEmpty())
                    continue;
                // Counted after the empty-date test, so an unused entry does not trigger the "no
                // data" warning.
                ++essayes;
                const QString debut = e.DateDebut;
                const QString fin = (k == 0 && EstApplication(2) && p.ImportSituation)
                                        ? rtl::DateTimeToStr(p.DateFinSituation)
                                        : e.DateFin;
                // The years are requested again on each pass, since the check below compares with
                // ListeExercicesQuadraOd. A failure ends the loop, but years already added stay in
                // the liaison.
                if (!GetExercicesQuadraOd(code, p.ImportDossierViergePlug == 1)) {
                    EcrireLog(ClasseOD + QStringLiteral("LireInfos - Erreur dans la fonction GetExercicesQuadraOd pour le dossier ") + code);
                    AfficherAvertissement(QStringLiteral("Une erreur est survenue lors de la récupération des exercices"));
                    arret = true;
                    break;
                }
                rtl::TDateTime dDebut = 0, dFin = 0;
                bool coherent = rtl::TryStrToDate(debut, dDebut) && rtl::TryStrToDate(fin, dFin);
                if (coherent) {
                    coherent = false;
                    // One and the same service year must match on both its first and last day. The
                    // conversion to int drops the time, so 45292.0 and 45292.75 count as the same
                    // day. Texts under 10 characters, the length of "2024-01-01", are passed over.
                    for (const StructExerciceQuadraOd &y : ListeExercicesQuadraOd) {
                        rtl::TDateTime a = 0, b = 0;
                        if (y.DatDebEx.size() >= 10 && y.DatFinEx.size() >= 10 && DateISOLue(y.DatDebEx, a) &&
                            DateISOLue(y.DatFinEx, b) && int(a) == int(dDebut) && int(b) == int(dFin)) {
                            coherent = true;
                            break;
                        }
                    }
                }
                if (!coherent) {
                    EcrireLog(ClasseOD + QStringLiteral("LireInfos - Incohérence dans les dates d'exercices du dossier ") + code);
                    AfficherAvertissement(QStringLiteral(
                        "Il y a une incohérence dans les dates d'exercices. Les données ne peuvent pas être importées."));
                    arret = true;
                    break;
                }
                // Entries take precedence: if both kinds of data are requested, no balance is
                // read. A failed entry request does not stop the loop, whereas a failed balance
                // request does.
                if (ImportFEC) {
                    if (GetEcrituresQuadraOd(code, debut, fin, 1)) {
                        AlimenterFECLiaisonQuadraOd(std::int16_t(k));
                        ++faits;
                    }
                } else {
                    if (!GetBalanceQuadraOd(code, debut, fin)) {
                        EcrireLog(ClasseOD + QStringLiteral("LireInfos - Erreur dans la fonction GetBalanceQuadraOd pour le dossier ") + code);
                        AfficherAvertissement(
                            QStringLiteral("Une erreur est survenue lors de la récupération de la balance de la période du %1 au %2")
                                .arg(debut, fin));
                        arret = true;
                        break;
                    }
                    AlimenterLiaisonQuadraOd(std::int16_t(k));
                    ++faits;
                }
            }
            // Three years tried and two read gives 2 < 3, hence the warning. In balance mode the
            // counts differ only after a stop, so in practice this reports missing entries; an
            // empty balance still counts as done.
            sansDonnees = faits < essayes;
        }
    }
    // A stop has already shown its own message, so the user does not get a second one.
    if (sansDonnees && !arret)
        AfficherAvertissement(AucuneDonnee);
    EcrireLog(Classe + QStringLiteral("LireInfos - Fin"));
    return resultat;
}

void TDataModuleConnexionPlugQuadraOd::AlimenterLiaisonQuadraOd(std::int16_t Exercice)
{
    QStringList comptes;
    for (const StructBalanceQuadraOd &b : ListeBalanceQuadraOd)
        comptes << b.Numero;
    AlimenterLiaisonOnDemand(*this, Exercice, int(ListeBalanceQuadraOd.size()), comptes);
}

// The member pointers tell the shared routine which fields hold the account, label, debit and
// credit, so the service's own structure is used without conversion. MaLiaisonPlug keeps ownership
// of the liaison.
void TDataModuleConnexionPlugQuadraOd::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    AjouterBalanceOnDemand(MaLiaisonPlug.get(), Exercice, ListeBalanceQuadraOd, &StructBalanceQuadraOd::Numero,
                           &StructBalanceQuadraOd::Intitule, &StructBalanceQuadraOd::Debit, &StructBalanceQuadraOd::Credit);
}

// Builds one line that the caller owns. Only the entry date becomes a real date; the document,
// lettering and validation dates are passed on as received, and amounts are turned into text.
std::unique_ptr<TLigneFEC> TDataModuleConnexionPlugQuadraOd::ConvertirEcritureEnLigneFEC(const StructEcritureQuadraOd &E) const
{
    auto l = std::make_unique<TLigneFEC>();
    l->SetJournalCode(E.JournalCode);
    l->SetJournalLib(E.JournalLib);
    l->SetEcritureNum(E.EcritureNum);
    rtl::TDateTime date = 0;
    // An empty or unreadable date becomes 0, so the line is kept rather than dropped.
    l->SetEcritureDate(rtl::TryStrToDate(E.EcritureDate, date) ? date : 0);
    l->SetCompteNum(E.CompteNum);
    l->SetCompteLib(E.CompteLib);
    l->SetCompAuxNum(E.CompAuxNum);
    l->SetCompAuxLib(E.CompAuxLib);
    l->SetPieceRef(E.PieceRef);
    l->SetPieceDate(E.PieceDate);
    l->SetEcritureLib(E.EcritureLib);
    l->SetDebit(Montant(E.Debit));
    l->SetCredit(Montant(E.Credit));
    l->SetEcritureLet(E.EcritureLet);
    l->SetDateLet(E.DateLet);
    l->SetValidDate(E.ValidDate);
    l->SetMontantdevise(Montant(E.Montantdevise));
    l->SetIdevise(E.CodeDevise);
    return l;
}

// Turns the entries of the last GetEcrituresQuadraOd call into one file for the given year. An
// existing liaison is kept and gains a file. If one must be created, its description is filled
// only for -2, so a year index starts with an empty description.
void TDataModuleConnexionPlugQuadraOd::AlimenterFECLiaisonQuadraOd(std::int16_t Exercice)
{
    StructDescriptionPlug description;
    if (Exercice == -2)
        AffecterDescription(description, false);
    if (!MaLiaisonPlug)
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(0, description, ParamsPlug.TabExercices);
    auto fichier = std::make_unique<TFichierFEC>();
    fichier->SetExercice(Exercice);
    for (const StructEcritureQuadraOd &e : ListeEcrituresQuadraOd)
        fichier->AjouterLigne(ConvertirEcritureEnLigneFEC(e));
    fichier->Setlu(true);
    // Sorting needs the complete set of lines, so it comes after the loop and before ownership
    // passes to the liaison.
    fichier->TrierLignes();
    MaLiaisonPlug->AjouterFichierFEC(std::move(fichier));
}

// ====================================================================== FEC later on

bool TDataModuleConnexionPlugQuadraOd::RecuperationFECAvecSplash()
{
    EcrireLog(Classe + QStringLiteral("SelectionFEC - Deb"));
    // Without a token the method stops before RecuperationFEC, which would otherwise discard the
    // files already held.
    if (!RecupererJetonQuadraOdValide())
        return false;
    return RecuperationFEC(true);
}

// Reads the entries of each year in ParamsPlug again, skipping years that lack a date. Token
// checking is left to the caller, as RecuperationFECAvecSplash does.
bool TDataModuleConnexionPlugQuadraOd::RecuperationFEC(bool AAvecSplash)
{
    StructParamsPlug &p = ParamsPlug;
    p.AvecDescription = true;
    if (!MaLiaisonPlug)
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(StructDescriptionPlug());
    MaLiaisonPlug->TabExercices() = p.TabExercices;
    // Old files are removed first, otherwise a second run would add another file for the same
    // year.
    MaLiaisonPlug->ViderFEC();
    bool auMoinsUn = false;
    bool resultat = false;
    for (std::size_t idx = 0; idx < p.TabExercices.size(); ++idx) {
        const StructExercice e = p.TabExercices[idx];
        if (e.DateDebut.isEmpty() || e.DateFin.isEmpty())
            continue;
        bool retour = false;
        // One lambda serves both modes, so the splash changes the display and not the reading. Its
        // captures are by reference, which is how retour and auMoinsUn reach the code after the
        // call.
        const auto lire = [&] {
            retour = GetEcrituresQuadraOd(p.CodeClient, e.DateDebut, e.DateFin, 1);
            if (retour) {
                auMoinsUn = true;
                AlimenterFECLiaisonQuadraOd(std::int16_t(idx));
            }
        };
        if (AAvecSplash)
            ExecuterAvecSplash(lire, 2);
        else
            lire();
        resultat = retour && auMoinsUn;
    }
    // Without the splash, one year read is enough for success. With it, the last year tried
    // decides: a success followed by a failure gives false there and true here.
    if (!AAvecSplash)
        resultat = auMoinsUn;
    // ParamsPlug is given the result of Copier, not the shared pointer, and this happens even when
    // no year could be read.
    p.MaliaisonPlug = MaLiaisonPlug->Copier(true);
    return resultat;
}

// ====================================================================== registration

void InstallerConnecteurQuadraOd()
{
    // Only lambdas are registered: no module is created and no token requested until the common
    // layer calls them. Each call of the factory makes a new module.
    DefinirFabriqueModulePlug(TModulePlug::QuadraOd, [] { return new TDataModuleConnexionPlugQuadraOd(); });
    DefinirReconnexionPlug(TModulePlug::QuadraOd, [] { return GetJetonQuadraOd(true); });
}
