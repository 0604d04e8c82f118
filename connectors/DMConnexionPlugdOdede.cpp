/*
 * Brings the client files, fiscal years, balances and accounting entries of dOdede Expert into
 * ParamsPlug and a TLiaisonPlug result. The Get...dOdede calls fill shared lists
 * (ListeDossiersdOdede, ListeExercicesdOdede, ListeBalancesdOdede, GrandLivredOdede,
 * ListeEcrituresdOdede) which the methods here read afterwards, so a fetch has to come before the
 * fill that uses it. SelectionClient settles the client and the kind of import, then
 * SynchroniserDossier checks the session and runs LireInfos under the splash. LireInfos fetches
 * one period at a time and the Alimenter methods add it to MaLiaisonPlug. RecuperationFEC is a
 * separate path that empties the link's FEC files and fills them again from the dOdede export.
 */
#include "connectors/DMConnexionPlugdOdede.h"

#include "connectors/GeneraldOdede.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalFichierFEC.h"
#include "connectors/GlobalSplash.h"
#include "connectors/ImportPlugWeb.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiServices.h"

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugdOdede.");
const QString Caption = QStringLiteral("dOdede Expert");
constexpr int AideSelection = 1002;

void Tracer(const QString &Texte) { EcrireLog(Classe + Texte); }

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// A client file's date text ("dd/mm/yyyy"); 0 when it does not read.
rtl::TDateTime DateRegionale(const QString &Texte)
{
    rtl::TDateTime d = 0;
    // The French format settings are passed explicitly, so "03/04/2024" reads as 3 April whatever
    // the regional settings of the machine.
    return rtl::TryStrToDate(Texte, d, FormatSettingsFR()) ? d : 0;
}

// A dOdede year's date text ("yyyy-mm-dd..."); -1 when it does not read.
rtl::TDateTime DateDOdede(const QString &Texte)
{
    // The failure value is -1 here but 0 in DateRegionale. LireInfos compares the results of the
    // two, so a pair of unreadable dates does not pass for a match.
    if (Texte.size() < 10)
        return -1;
    try {
        // A text of ten characters or more can still be no date; the conversion error is turned
        // into -1, while other exceptions go through to the caller.
        return DateISOVersDateTime(Texte);
    } catch (const rtl::EConvertError &) {
        return -1;
    }
}

QString DateCourte(rtl::TDateTime d) { return rtl::DateToStr(d, FormatSettingsFR()); }

int Annee(rtl::TDateTime d)
{
    rtl::Word a, m, j;
    rtl::DecodeDate(d, a, m, j);
    return a;
}

void RemplirExercice(StructExercice &Entree, const StructExercicedOdede &Exercice)
{
    // The conversions have no fallback of their own, unlike DateDOdede. The callers therefore test
    // AvecDates first, so that an empty text does not get here.
    const rtl::TDateTime debut = DateISOVersDateTime(Exercice.DateDebut);
    const rtl::TDateTime fin = DateISOVersDateTime(Exercice.DateFin);
    Entree.DateFin = DateCourte(fin);
    Entree.DateDebut = DateCourte(debut);
    // The + 1 counts the first month as well: if the difference between January and December comes
    // out as 11, the year lasts 12 months.
    Entree.Duree = NombreMoisEntre(debut, fin) + 1;
}

// Tests that both texts are present, not that they can be read as dates.
bool AvecDates(const StructExercicedOdede &e) { return !e.DateDebut.isEmpty() && !e.DateFin.isEmpty(); }

} // namespace

// ====================================================================== clients

bool TDataModuleConnexionPlugdOdede::RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool)
{
    // Building the list drops the current client. Both selection methods therefore set CodeClient
    // again once a client has been picked.
    ParamsPlug.CodeClient.clear();
    if (GetListeDossiersdOdede())
        for (const StructDossierdOdede &d : ListeDossiersdOdede)
            ListeDossiersClients.Add(d.Code);
    // A failed fetch and a firm without client files give the same answer. Codes are added to what
    // the caller passed in, so the count speaks for this fetch only if that list was empty.
    return ListeDossiersClients.Count() > 0;
}

// Ignores the list of codes and copies from ListeDossiersdOdede, so RecupererListeClients has to
// run first. When the shared list is empty, TabClients keeps its content and the result says
// whether it had any.
bool TDataModuleConnexionPlugdOdede::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    if (!ListeDossiersdOdede.empty()) {
        TabClients.assign(ListeDossiersdOdede.size(), StrucDossierPlug());
        for (std::size_t i = 0; i < ListeDossiersdOdede.size(); ++i) {
            TabClients[i].Code = ListeDossiersdOdede[i].Code;
            TabClients[i].Nom = ListeDossiersdOdede[i].Nom;
            TabClients[i].Siret = ListeDossiersdOdede[i].SIRET;
        }
    }
    return !TabClients.empty();
}

bool TDataModuleConnexionPlugdOdede::RecupererDossierClientdOdede(const QString &CodeClient)
{
    ParamsPlug.CodeClient = CodeClient;
    for (const StructDossierdOdede &d : ListeDossiersdOdede)
        if (d.Code.compare(CodeClient, Qt::CaseInsensitive) == 0) {
            DossierdOdede = StructDossierdOdede();
            DossierdOdede.Societe.Code = CodeClient;
            DossierdOdede.Societe.Nom = d.Societe.Nom;
            DossierdOdede.SIRET = d.SIRET;
            CreerMaLiaisonPlug();
            return true;
        }
    return false;
}

// Reads the client from DossierdOdede, so GetDossierdOdede must have filled it. Besides the
// description, it also updates two fields of ParamsPlug.
void TDataModuleConnexionPlugdOdede::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    // The base blanks the whole structure, so it has to run before the assignments below; fields
    // not set here stay at their defaults.
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    const StructDossierdOdede &d = DossierdOdede;
    Description.CodeDossier = d.Code;
    // Only a code comes with the client file. LireInfos calls GetFormeJuridiquesdOdede before it
    // builds the description, ahead of this lookup of the label.
    Description.FormeJuridiqueComplet = RecupererLibelleFormeJuridiquedOdede(d.CodeFormeJuridique);
    Description.RaisonSociale = d.Nom;
    Description.Siret = d.SIRET;
    Description.Activite = d.CodeActivite;
    Description.CodeNAF = d.CodeNAF;
    Description.CiviliteResponsable = d.Titre.Libelle;
    Description.NomResponsable = d.Societe.Responsable;
    Description.Adresse1 = d.Adresse1;
    Description.CodePostal = d.CodePostal;
    Description.Ville = d.Ville;
    Description.Telephone = d.Telephone1;
    Description.Portable = d.Mobile;
    Description.Telecopie = d.Fax;
    Description.Email = d.Email;
    // A side effect that LireInfos depends on: the year and balance fetches it makes after the
    // description use this code, not the one the user's choice first put there.
    ParamsPlug.CodeClient = d.Code;
    ParamsPlug.SiretQuadraOd = d.SIRET;
}

// ====================================================================== fiscal years

void TDataModuleConnexionPlugdOdede::AffecterExercicesListesdOdede(int Indice, const StructExercicedOdede &Exercice)
{
    // The list is not enlarged: a year whose index falls outside it is dropped without a message.
    ArrayExercice &liste = ParamsPlug.ListeExercicesPlug;
    if (Indice >= 0 && std::size_t(Indice) < liste.size())
        RemplirExercice(liste[std::size_t(Indice)], Exercice);
}

void TDataModuleConnexionPlugdOdede::AffecterExercicedOdede(int Indice, const StructExercicedOdede &Exercice)
{
    // Same bounds rule for TabExercicesZEL. AffecterTabExercicesdOdede counts on it when dOdede
    // has more years than the table has entries.
    ArrayExercice &zel = ParamsPlug.TabExercicesZEL;
    if (Indice >= 0 && std::size_t(Indice) < zel.size())
        RemplirExercice(zel[std::size_t(Indice)], Exercice);
}

void TDataModuleConnexionPlugdOdede::AffecterTabExercicesdOdede(bool Liaison)
{
    ViderTabExercicesPlug();
    int j = 0;
    // The list is read from its end, and j moves on only for a year that has both dates, so the
    // table has no holes. With three years of which the middle one lacks a date, the last goes to
    // entry 0 and the first to entry 1.
    for (auto it = ListeExercicesdOdede.rbegin(); it != ListeExercicesdOdede.rend(); ++it)
        if (AvecDates(*it))
            AffecterExercicedOdede(j++, *it);
    // The link takes the table as it was just filled, before AffecterExercices runs.
    if (Liaison && MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = ParamsPlug.TabExercicesZEL;
    AffecterExercices();
}

// ====================================================================== balances and FEC files

void TDataModuleConnexionPlugdOdede::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    // Replaces the base's reading of QueryBalance, since the amounts come from the API lists. In
    // an FEC import one entry is made per ledger line, so an account with several lines occurs
    // several times in what AjouterExercice receives.
    std::vector<TCompteBalancePlugRef> liste;
    if (ParamsPlug.ImportFECPlug)
        for (const StructGrandLivredOdede &l : GrandLivredOdede)
            liste.push_back(CompteExercice(l.Cpt, l.LibCpt, Exercice, l.DebOrg, l.CreOrg));
    else
        for (const StructBalancedOdede &b : ListeBalancesdOdede)
            liste.push_back(CompteExercice(b.Code, b.Lib, Exercice, b.Deb, b.Cre));
    if (MaLiaisonPlug)
        MaLiaisonPlug->AjouterExercice(Exercice, liste);
}

void TDataModuleConnexionPlugdOdede::AlimenterLiaisondOdede(std::int16_t Exercice)
{
    StructDescriptionPlug description;
    // The description is read only for -2. For another value the structure stays blank, and a link
    // created below starts without a description.
    if (Exercice == -2)
        AffecterDescription(description, false);
    if (!MaLiaisonPlug) {
        MaLiaisonPlug =
            std::make_shared<TLiaisonPlug>(int(ListeBalancesdOdede.size()), description, ParamsPlug.TabExercices);
    } else if (Exercice > 0) {
        // A later year can bring accounts that the earlier ones lacked. They are declared to the
        // link before their amounts are added further down.
        QStringList comptes;
        for (const StructBalancedOdede &b : ListeBalancesdOdede)
            comptes << b.Code;
        MaLiaisonPlug->AjouterComptes(comptes);
    }
    // -2 ends here without amounts; -1 and the year indexes go on to the balance.
    if (Exercice >= -1)
        AlimenterTabBalanceLiaison(Exercice);
}

std::unique_ptr<TLigneFEC> TDataModuleConnexionPlugdOdede::EcritureVersLigneFEC(const StructEcritureDOdede &e)
{
    // The line is owned by the caller, which hands it to the TFichierFEC with AjouterLigne.
    auto l = std::make_unique<TLigneFEC>();
    l->SetJournalCode(e.JournalCode);
    l->SetJournalLib(e.JournalLib);
    l->SetEcritureNum(e.EcritureNum);
    l->SetEcritureDate(e.EcritureDate);
    l->SetCompteNum(e.CompteNum);
    l->SetCompteLib(e.CompteLib);
    l->SetCompAuxNum(e.CompAuxNum);
    l->SetCompAuxLib(e.CompAuxLib);
    l->SetPieceRef(e.PieceRef);
    l->SetPieceDate(e.PieceDate);
    l->SetEcritureLib(e.EcritureLib);
    l->SetDebit(e.Debit);
    l->SetCredit(e.Credit);
    l->SetEcritureLet(e.EcritureLet);
    l->SetDateLet(e.DateLet);
    l->SetValidDate(e.ValidDate);
    l->SetMontantdevise(e.Montantdevise);
    l->SetIdevise(e.CodeDevise);
    return l;
}

std::unique_ptr<TLigneFEC> TDataModuleConnexionPlugdOdede::GrandLivreVersLigneFEC(const StructGrandLivredOdede &g)
{
    // A ledger line fills fewer fields than an export entry: entry number, auxiliary account,
    // piece date, lettering, validation date and currency amount are not set here and keep the
    // defaults of TLigneFEC.
    auto l = std::make_unique<TLigneFEC>();
    l->SetJournalCode(g.Jnl);
    l->SetJournalLib(g.LibCpt);
    l->SetEcritureDate(g.DteEcr);
    l->SetCompteNum(g.Cpt);
    l->SetCompteLib(g.LibCpt);
    l->SetPieceRef(g.Piece);
    l->SetEcritureLib(g.LibEcr);
    l->SetDebit(g.DebE);
    l->SetCredit(g.CreE);
    l->SetIdevise(g.Monnaie);
    return l;
}

void TDataModuleConnexionPlugdOdede::AlimenterFECLiaisondOdede(std::int16_t Exercice, bool ADepuisGrandLivre)
{
    StructDescriptionPlug description;
    if (Exercice == -2)
        AffecterDescription(description, false);
    // A link made here declares no account, because an FEC file carries its own lines. An existing
    // link is kept, so the files of several years gather in it.
    if (!MaLiaisonPlug)
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(0, description, ParamsPlug.TabExercices);
    auto fichier = std::make_unique<TFichierFEC>();
    fichier->SetExercice(Exercice);
    if (ADepuisGrandLivre)
        for (const StructGrandLivredOdede &g : GrandLivredOdede)
            fichier->AjouterLigne(GrandLivreVersLigneFEC(g));
    else
        for (const StructEcritureDOdede &e : ListeEcrituresdOdede)
            fichier->AjouterLigne(EcritureVersLigneFEC(e));
    fichier->Setlu(true);
    // Sorting has to be done before the hand-over: the move on the next line gives the file to the
    // link and leaves this pointer null.
    fichier->TrierLignes();
    MaLiaisonPlug->AjouterFichierFEC(std::move(fichier));
    // Emptied so that the entries of one year are not taken up again by the next. The ledger list
    // is left as it is.
    ListeEcrituresdOdede.clear();
}

// ====================================================================== import

bool TDataModuleConnexionPlugdOdede::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC)
{
    StructParamsPlug &p = ParamsPlug;
    Tracer(QStringLiteral("LireInfos - Deb"));
    if (p.CodeClient.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    bool resultat = false;
    // Separates "fetched but empty" from "fetch failed". Both return false in the monthly modes,
    // but only the first shows the warning about missing data at the end.
    bool pasDeDonnees = false;
    if (ImportMensuel && ImportFEC) {
        if (GetGrandLivreDOdede(p.CodeClient, p.LiaisonComptaDateDeb, p.LiaisonComptaDateFin)) {
            if (!GrandLivredOdede.empty()) {
                AlimenterLiaisondOdede(-1);
                resultat = true;
            } else {
                pasDeDonnees = true;
            }
        }
    } else if (ImportMensuel) {
        // The monthly balance runs from the start of the first fiscal year, not from
        // LiaisonComptaDateDeb, so it is cumulative. For a year starting on 01/01/2024 and a
        // period ending on 31/03/2024, the three months are requested. Without any year the start
        // is 0.
        const rtl::TDateTime debut = p.TabExercices.empty() ? 0 : DateRegionale(p.TabExercices[0].DateDebut);
        if (GetBalancesdOdede(p.CodeClient, debut, p.LiaisonComptaDateFin)) {
            if (!ListeBalancesdOdede.empty()) {
                AlimenterLiaisondOdede(-1);
                resultat = true;
            } else {
                pasDeDonnees = true;
            }
        }
    } else {
        if (p.ContinuerTraitement)
            VerifierChoixHistorique(AvecDonneesComptables);
        // Without the client file nothing more can be read, so the import ends before the link is
        // touched.
        if (!GetDossierdOdede(p.CodeClient))
            return false;
        GetFormeJuridiquesdOdede();
        AlimenterLiaisondOdede(-2);
        // From here on the import counts as successful. A year that fails below shows its warning
        // and may stop the loop, but the description and the years already added are still
        // returned.
        resultat = true;
        if (!MaLiaisonPlug)
            MaLiaisonPlug = std::make_shared<TLiaisonPlug>(StructDescriptionPlug());
        if (AvecDonneesComptables) {
            // The table of years is replaced only when the history was chosen and dOdede returned
            // its years; otherwise the years already in ParamsPlug are used.
            if (p.ChoixHistoriquesCompta && GetListExercicesdOdede(p.CodeClient, false))
                AffecterTabExercicesdOdede(true);
            if (EstApplication(7) && p.TabExercices.size() > 1)
                p.TabExercices.resize(1);
            // attendus counts the years that have a start date, lus those whose data arrived.
            // complet turns false when a specific warning has already been shown, which keeps the
            // general one from following it.
            int attendus = 0;
            int lus = 0;
            bool complet = true;
            for (std::size_t k = 0; k < p.TabExercices.size(); ++k) {
                // Without the history choice, an application that handles history gets its first
                // year only; in the others the loop goes on through the table.
                if (!p.ChoixHistoriquesCompta && k > 0 && ApplicationAvecHistorique())
                    break;
                const StructExercice e = p.TabExercices[k];
                if (e.DateDebut.isEmpty())
                    continue;
                ++attendus;
                const rtl::TDateTime debut = DateRegionale(e.DateDebut);
                rtl::TDateTime fin = DateRegionale(e.DateFin);
                if (k == 0 && ImportSituationActif())
                    fin = p.DateFinSituation;
                if (!GetListExercicesdOdede(p.CodeClient, p.ImportDossierViergePlug == 1)) {
                    Tracer(QStringLiteral("LireInfos - exercices non récupérés"));
                    AfficherAvertissement(QStringLiteral("Une erreur est survenue lors de la récupération des exercices"));
                    complet = false;
                    break;
                }
                bool trouve = false;
                // Both ends must agree to the day. 01/01/2024 to 31/12/2024 matches "2024-01-01"
                // and "2024-12-31", but an end of "2024-09-30" stops the import at this year.
                for (const StructExercicedOdede &x : ListeExercicesdOdede)
                    if (DateDOdede(x.DateDebut) == debut && DateDOdede(x.DateFin) == fin) {
                        trouve = true;
                        break;
                    }
                if (!trouve) {
                    Tracer(QStringLiteral("LireInfos - incohérence des dates de l'exercice ") + QString::number(k));
                    AfficherAvertissement(QStringLiteral("Il y a une incohérence dans les dates d'exercices. Les "
                                                         "données ne peuvent pas être importées."));
                    complet = false;
                    break;
                }
                if (ImportFEC) {
                    if (GetGrandLivreDOdede(p.CodeClient, debut, fin)) {
                        // k is the position in the table, not a count of the years read, so a
                        // skipped entry does not shift the later ones. A failed ledger fetch does
                        // not stop the loop; it only leaves lus behind attendus.
                        AlimenterFECLiaisondOdede(std::int16_t(k), true);
                        ++lus;
                    }
                } else if (GetBalancesdOdede(p.CodeClient, debut, fin)) {
                    AlimenterLiaisondOdede(std::int16_t(k));
                    ++lus;
                } else {
                    // Unlike a failed ledger, a failed balance ends the loop; the years added
                    // before it stay in the link.
                    Tracer(QStringLiteral("LireInfos - balance non récupérée"));
                    AfficherAvertissement(QStringLiteral("Une erreur est survenue lors de la récupération de la "
                                                         "balance de la période du %1 au %2")
                                              .arg(rtl::DateTimeToStr(debut, FormatSettingsFR()),
                                                   rtl::DateTimeToStr(fin, FormatSettingsFR())));
                    complet = false;
                    break;
                }
            }
            // Since a failed balance clears complet, this can become true only in an FEC import.
            // With three expected years and two ledgers read, it gives 2 against 3 and the warning
            // is shown.
            pasDeDonnees = complet && lus != attendus;
        }
    }
    if (pasDeDonnees)
        AfficherAvertissement(QStringLiteral("Aucune donnée comptable n’a été trouvée pour cette période."));
    Tracer(QStringLiteral("LireInfos - Fin ") + Booleen(resultat));
    return resultat;
}

bool TDataModuleConnexionPlugdOdede::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                         bool AvecDonneesComptables, bool ImportFEC)
{
    // The login box belongs to the main thread: the session is checked before the worker.
    if (!VerifierJetondOdede())
        return false;
    return LireInfosSousSplash(*this, LPlug, AvecDonneesComptables, ImportFEC, Classe);
}

bool TDataModuleConnexionPlugdOdede::SelectionExercice(const QString &)
{
    StructParamsPlug &p = ParamsPlug;
    Tracer(QStringLiteral("SelectionExercice - Deb"));
    rtl::TStringList liste;
    if (!RecupererListeClients(liste, false))
        return false;
    ArrayDossierPlug clients;
    bool resultat = RecupererTabClients(liste, clients);
    QString code;
    if (resultat && clients.empty()) {
        AfficherAvertissementTitre(Caption, QStringLiteral("Aucun dossier n'a été trouvé.\r\n\r\nContactez dOdede."));
        p.ContinuerTraitement = true;
    } else {
        // Tries to settle the code without a dialog. The picker further down opens only if the
        // code is still empty.
        resultat = VerifierCodeDossier(code, clients);
    }
    if (!resultat) {
        // SelectionClient reads this flag as the request to open the picker, so the user gets to
        // choose there after a failure here.
        p.ContinuerTraitement = true;
        return false;
    }
    if (code.isEmpty() && !AfficherSelectionClient(AideSelection, clients, code))
        return false;
    p.CodeClient = code;
    bool lus = false;
    QString erreur;
    // Two conditions are needed: the task ran to its end without an error, and the fetch itself
    // reported success through lus.
    resultat = ExecuterAvecSplashControle([&] { lus = GetListExercicesdOdede(p.CodeClient, true); }, erreur) && lus;
    if (!erreur.isEmpty())
        Tracer(QStringLiteral("SelectionExercice - Erreur ") + erreur);
    if (resultat) {
        ViderListeExercicesPlug();
        // Here the position in the list is kept as the index, unlike in
        // AffecterTabExercicesdOdede. If the middle one of three years lacks a date, entries 0 and
        // 2 are filled and entry 1 stays as the clearing left it.
        for (int i = int(ListeExercicesdOdede.size()) - 1; i >= 0; --i)
            if (AvecDates(ListeExercicesdOdede[std::size_t(i)]))
                AffecterExercicesListesdOdede(i, ListeExercicesdOdede[std::size_t(i)]);
    }
    Tracer(QStringLiteral("SelectionExercice - Fin ") + Booleen(resultat));
    return resultat;
}

bool TDataModuleConnexionPlugdOdede::SelectionClient(bool ModeGED)
{
    StructParamsPlug &p = ParamsPlug;
    // True when the user has to pick a client. It is read once at the start and then governs the
    // picker, the choice of data and the question about the description.
    const bool choix = p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    Tracer(QStringLiteral("SelectionClient - Deb"));

    ArrayDossierPlug clients;
    if (choix) {
        rtl::TStringList liste;
        if (!RecupererListeClients(liste, false) || !RecupererTabClients(liste, clients))
            return false;
    }
    bool avecPrecedent = false;
    QString precedent;
    if (choix) {
        avecPrecedent = true;
        precedent = p.CodeClient;
        QString code;
        const bool confirme = AfficherSelectionClient(AideSelection, clients, code);
        p.CodeClient = code;
        if (!confirme)
            return false;
    }
    if (!avecPrecedent || p.CodeClient != precedent) {
        // -1 in both dates stands for "no monthly period". The base class tests the same pair
        // before it removes empty accounts.
        p.LiaisonComptaDateDeb = -1;
        p.LiaisonComptaDateFin = -1;
    }
    if (!choix) {
        if (!ApplicationAvecDonneesComptables()) {
            // Only the balance flag is changed here; ImportFECPlug keeps its value, and if it is
            // set accounting data are still requested below.
            p.ImportBalancePlug = false;
        } else if (ApplicationAvecFEC() && ConnecteurAvecFEC()) {
            // Both flags come from the same setting, so at most one of them is true after these
            // two lines.
            p.ImportBalancePlug = p.TypeImportDonness == TTypeImportDonnees::tidBalance;
            p.ImportFECPlug = p.TypeImportDonness == TTypeImportDonnees::tidFEC;
        } else {
            p.ImportBalancePlug = true;
        }
    } else if (EstApplication(IndiceZELSuite)) {
        p.ImportBalancePlug = false;
    } else {
        DemanderDonneesComptables();
    }
    const bool importFEC = p.ImportFECPlug;
    std::shared_ptr<TLiaisonPlug> lplug;
    // Accounting data are requested as soon as one of the two kinds is wanted; with neither, only
    // the description is read.
    resultat = SynchroniserDossier(lplug, true, importFEC || p.ImportBalancePlug, importFEC);
    if (resultat && lplug) {
        // The order of the tests avoids a needless question: it is asked only after a pick and
        // outside ZELSuite. In the other cases the description is taken.
        p.AvecDescription = !choix || EstApplication(IndiceZELSuite) ||
                            PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) ==
                                rtl::IDYES;
        PublierLiaison(*this, lplug, Classe);
    } else if (resultat) {
        Tracer(QStringLiteral("SelectionClient - LPlug non assigné = ") + p.LiaisonComptaCodeDossier);
        AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
        // A success without a link would leave nothing to publish, so the caller is told that the
        // selection failed.
        resultat = false;
    }
    Tracer(QStringLiteral("SelectionClient - Fin ") + Booleen(resultat));
    return resultat;
}

// ====================================================================== FEC export

bool TDataModuleConnexionPlugdOdede::RecuperationFECAvecSplash()
{
    // Done before RecuperationFEC, which starts by emptying the link's FEC files: a refused
    // session or client change leaves the earlier files in place.
    if (!VerifierJetondOdede() || !ChangerLeDossierCourant(ParamsPlug.LiaisonComptaCodeDossier))
        return false;
    return RecuperationFEC(true);
}

bool TDataModuleConnexionPlugdOdede::RecuperationFEC(bool AAvecSplash)
{
    StructParamsPlug &p = ParamsPlug;
    Tracer(QStringLiteral("RecuperationFEC - Deb"));
    p.AvecDescription = true;
    if (!MaLiaisonPlug)
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(StructDescriptionPlug());
    MaLiaisonPlug->TabExercices() = p.TabExercices;
    // Files and errors of an earlier run are removed, so that the result at the end speaks of this
    // run only.
    MaLiaisonPlug->ViderFEC();
    MaLiaisonPlug->ViderErreurRecupFEC();
    // The parser records its problems on the published result in background mode.
    p.MaliaisonPlug = MaLiaisonPlug;
    bool auMoinsUn = false;
    // The loop works on a copy of the years, so e stays valid whatever happens to the link's own
    // table meanwhile.
    const ArrayExercice exercices = MaLiaisonPlug->TabExercices();
    for (std::size_t i = 0; i < exercices.size(); ++i) {
        const StructExercice &e = exercices[i];
        if (e.DateDebut.isEmpty() || e.DateFin.isEmpty())
            continue;
        // Repeated for each year. A refusal ends the whole retrieval, and the published link then
        // holds the files read up to that point.
        if (!VerifierJetondOdede() || !ChangerLeDossierCourant(p.LiaisonComptaCodeDossier))
            return false;
        const rtl::TDateTime debut = DateRegionale(e.DateDebut);
        const rtl::TDateTime fin = DateRegionale(e.DateFin);

        // The dOdede year that ends in the same calendar year decides.
        bool correspond = false;
        QString libelle = QString::number(Annee(fin));
        rtl::TDateTime debutDOdede = 0, finDOdede = 0;
        if (GetListExercicesdOdede(p.LiaisonComptaCodeDossier, false)) {
            for (const StructExercicedOdede &x : ListeExercicesdOdede) {
                if (!AvecDates(x))
                    continue;
                debutDOdede = DateDOdede(x.DateDebut);
                finDOdede = DateDOdede(x.DateFin);
                // The label for the message uses the application's dates. 01/07/2023 to 30/06/2024
                // against a dOdede year from 01/01/2024 to 31/12/2024 gives "2023/2024"; when the
                // calendar years agree at both ends it is just "2024".
                libelle = Annee(debutDOdede) == Annee(debut) && Annee(finDOdede) == Annee(fin)
                              ? QString::number(Annee(fin))
                              : QString::number(Annee(debut)) + u'/' + QString::number(Annee(fin));
                if (Annee(finDOdede) == Annee(fin)) {
                    // Ending in the same calendar year is not enough: 31/12/2024 against
                    // 30/09/2024 ends the search with correspond false, and the message follows.
                    correspond = debutDOdede == debut && finDOdede == fin;
                    break;
                }
            }
        }
        if (correspond) {
            auto lire = [&, i, debut, fin] {
                if (GetFECdOdede(p.LiaisonComptaCodeDossier, debut, fin)) {
                    auMoinsUn = true;
                    // The index of the year goes with its file. The entries come from the FEC
                    // export here, hence false for the ledger source.
                    AlimenterFECLiaisondOdede(std::int16_t(i), false);
                }
            };
            if (AAvecSplash) {
                QString erreur;
                // An error under the splash is logged and the next year is tried. In the direct
                // call below, an exception leaves the method instead.
                if (!ExecuterAvecSplashControle(lire, erreur))
                    Tracer(QStringLiteral("RecuperationFEC - Erreur ") + erreur);
            } else {
                lire();
            }
            continue;
        }
        const QString message =
            QStringLiteral("Incohérence entre les dates de l'exercice Dodede :\r\n") + DateCourte(debutDOdede) +
            QStringLiteral(" / ") + DateCourte(finDOdede) + QStringLiteral("\r\n\r\net les dates de l'exercice ") +
            RecupererNomApplication() + QStringLiteral(" :\r\n") + e.DateDebut + QStringLiteral(" / ") + e.DateFin +
            QStringLiteral("\r\n\r\nVeuillez vérifier les dates de l'exercice ") + libelle +
            QStringLiteral(" dans l'onglet étude, puis relancer l'import.");
        // No file for that year: an empty one would pass for a year without entries.
        if (p.RecuperationArrierePlan)
            MaLiaisonPlug->AjouterErreurRecupFEC(message);
        else
            AfficherAvertissementTitre(QStringLiteral("dOdede Expert - Incohérence dates exercices"), message);
    }
    // Recorded errors count as a result too, so a background run whose years were all refused
    // still returns true and its messages can be read from the link.
    const bool resultat = auMoinsUn || !MaLiaisonPlug->TabErreurRecupFEC().isEmpty();
    // The published link shared this module's object during the run; it is now replaced by a copy,
    // so later changes to MaLiaisonPlug do not reach it.
    p.MaliaisonPlug = MaLiaisonPlug->Copier(false);
    Tracer(QStringLiteral("RecuperationFEC - Fin ") + Booleen(resultat));
    return resultat;
}

// ====================================================================== installation

void InstallerConnecteurdOdede()
{
    // Only the way to create the module is registered here; the instance is made when the factory
    // is called.
    DefinirFabriqueModulePlug(TModulePlug::dOdede, [] { return new TDataModuleConnexionPlugdOdede(); });
    InstallerConnexionDOdede();
}
