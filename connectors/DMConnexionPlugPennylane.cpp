/*
 * Carries companies, fiscal years and trial balances from the Pennylane API layer into the
 * settings record ParamsPlug and the liaison MaLiaisonPlug. The Get... calls answer true or false,
 * and the code then reads the shared TabClientsPennylane, DossierPennylane, ExercicesPennylane and
 * BalancesPennylane, so a fetch has to precede the method that uses its data. SelectionClient
 * picks the company and settles whether balances are wanted, then SynchroniserDossier checks the
 * token and starts the reading under the splash. LireInfos feeds the liaison step by step, the
 * description first and then one balance per year, each consumed before the next request.
 */
#include "connectors/DMConnexionPlugPennylane.h"

#include "connectors/GeneralPennylane.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/ImportConnecteurWeb.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugPennylane.");

void Tracer(const QString &Texte) { EcrireLog(Classe + Texte); }

// Start, end and length of a year whose dates are "yyyy-mm-dd"; false when they do not read.
bool DatesExercice(const StructExercicePennylane &Exercice, QString &Debut, QString &Fin, std::int32_t &Duree)
{
    try {
        // Both dates are parsed before any output is written, so a date that does not read leaves
        // the caller's entry as it was.
        const rtl::TDateTime debut = DateISOVersDateTime(Exercice.start);
        const rtl::TDateTime fin = DateISOVersDateTime(Exercice.finish);
        Debut = rtl::DateToStr(debut);
        Fin = rtl::DateToStr(fin);
        // The + 1 counts the closing month as well: for a year from January to December, 11 months
        // of difference give a length of 12.
        Duree = NombreMoisEntre(debut, fin) + 1;
        return true;
    } catch (const std::exception &e) {
        EcrireLog(Classe + QStringLiteral("DatesExercice - ERREUR = ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// One entry of a settings table from a year, with its trace lines.
void RemplirExercice(StructExercice &Entree, const StructExercicePennylane &Exercice, const QString &Table)
{
    // On unreadable dates the entry keeps its current values and the three trace lines are not
    // written; only the error traced by DatesExercice shows it.
    if (!DatesExercice(Exercice, Entree.DateDebut, Entree.DateFin, Entree.Duree))
        return;
    const QString prefixe = QStringLiteral("ParamsPlug.") + Table + QStringLiteral("[IndiceExercice].");
    EcrireLog(prefixe + QStringLiteral("DateFin = ") + Entree.DateFin);
    EcrireLog(prefixe + QStringLiteral("DateDebut = ") + Entree.DateDebut);
    EcrireLog(prefixe + QStringLiteral("Duree = ") + QString::number(Entree.Duree));
}

// An amount of the API: "." as decimal separator whatever the locale.
rtl::Currency Montant(const QString &Texte)
{
    // Works on a copy of the current settings, so the separator changes for this conversion only.
    // "1234.50" is read as 1234.50 even on a system whose decimal separator is a comma.
    rtl::TFormatSettings reglages = rtl::FormatSettings();
    reglages.DecimalSeparator = u'.';
    return rtl::StrToCurr(Texte.trimmed(), reglages);
}

} // namespace

TDataModuleConnexionPlugPennylane::TDataModuleConnexionPlugPennylane(rtl::TComponent *AOwner)
    : TDataModuleConnexionPlug(AOwner)
{
}

// ====================================================================== clients

void TDataModuleConnexionPlugPennylane::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    // The base runs first, so the values taken from DossierPennylane below have the last word on
    // the fields they share.
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    const StructDossierPennylane &d = DossierPennylane;
    Description.CodeDossier = d.id;
    Description.RaisonSociale = d.name;
    Description.Siret = d.siren;
    Description.CodeNAF = d.activity_nomenclature;
    Description.Adresse1 = d.address;
    Description.CodePostal = d.postal_code;
    Description.Ville = d.city;
}

bool TDataModuleConnexionPlugPennylane::RecupererListeClients(rtl::TStringList &ListeDossiersClients,
                                                              bool DossiersAExclure)
{
    TDataModuleConnexionPlug::RecupererListeClients(ListeDossiersClients, DossiersAExclure);
    // The selected code is emptied before the request, so it stays empty when the list cannot be
    // fetched; the selection methods store the new code afterwards.
    ParamsPlug.CodeClient.clear();
    if (!GetListeDossiersPennylane(1))
        return false;
    for (const StructDossierPennylane &d : TabClientsPennylane)
        ListeDossiersClients.Add(d.id);
    return ListeDossiersClients.Count() > 0;
}

// Converts the companies already held in TabClientsPennylane, so RecupererListeClients has to run
// first; the list argument is not used. When no company is held, TabClients is not cleared, and
// the result then reflects what the caller had put in it.
bool TDataModuleConnexionPlugPennylane::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    Tracer(QStringLiteral("RecupererTabClients - Deb"));
    if (!TabClientsPennylane.empty()) {
        Tracer(QStringLiteral("RecupererTabClients - nbCli = ") + QString::number(TabClientsPennylane.size()));
        TabClients.clear();
        for (const StructDossierPennylane &d : TabClientsPennylane) {
            StrucDossierPlug entree;
            entree.Code = d.id;
            entree.Nom = d.name;
            entree.Siret = d.siren;
            TabClients.push_back(entree);
        }
    }
    Tracer(QStringLiteral("RecupererTabClients - Fin"));
    return !TabClients.empty();
}

bool TDataModuleConnexionPlugPennylane::RecupererDossierClientPennylane(const QString &CodeClient)
{
    // Stored before the search, so ParamsPlug keeps this code even when no company matches and the
    // method returns false.
    ParamsPlug.CodeClient = CodeClient;
    // Ids are compared as text, exactly: a code with a leading zero or a space more does not
    // match.
    const auto it = std::find_if(TabClientsPennylane.begin(), TabClientsPennylane.end(),
                                 [&](const StructDossierPennylane &d) { return d.id == CodeClient; });
    if (it == TabClientsPennylane.end())
        return false;
    const StructDossierPennylane trouve = *it;
    // Only the id, name and siren are carried over from the list. Emptying the record first
    // prevents the address or city of a previously read company from remaining with the new name.
    DossierPennylane = StructDossierPennylane();
    DossierPennylane.id = CodeClient;
    DossierPennylane.name = trouve.name;
    DossierPennylane.siren = trouve.siren;
    CreerMaLiaisonPlug();
    return true;
}

bool TDataModuleConnexionPlugPennylane::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &)
{
    return RecupererDossierClientPennylane(CodeClient);
}

// ====================================================================== fiscal years

void TDataModuleConnexionPlugPennylane::AffecterExercicesListesPennylane(int Indice,
                                                                         const StructExercicePennylane &Exercice)
{
    Tracer(QStringLiteral("AffecterExercicesListesPennylane - Deb Exercice = ") + QString::number(Indice));
    ArrayExercice &liste = ParamsPlug.ListeExercicesPlug;
    // The table is not enlarged here, so a year whose index is beyond its current size is dropped.
    if (Indice >= 0 && std::size_t(Indice) < liste.size())
        RemplirExercice(liste[std::size_t(Indice)], Exercice, QStringLiteral("ListeExercicesPlug"));
    Tracer(QStringLiteral("AffecterExercicesListesPennylane - Fin"));
}

void TDataModuleConnexionPlugPennylane::AffecterExercicePennylane(int Indice, const StructExercicePennylane &Exercice)
{
    ArrayExercice &table = ParamsPlug.TabExercicesZEL;
    // Same bound check for TabExercicesZEL, placed before the traces: an index out of range leaves
    // neither a value nor a line in the log.
    if (Indice < 0 || std::size_t(Indice) >= table.size())
        return;
    Tracer(QStringLiteral("AffecterExercicePennylane - Deb Exercice = ") + QString::number(Indice));
    RemplirExercice(table[std::size_t(Indice)], Exercice, QStringLiteral("TabExercicesZEL"));
    Tracer(QStringLiteral("AffecterExercicePennylane - Fin"));
}

// Rebuilds TabExercicesZEL from the downloaded years, the last one received going to entry 0, the
// year N. Counter j advances only for years with both dates, so the entries follow one another:
// from 2022, 2023 without an end and 2024, entry 0 gets 2024 and entry 1 gets 2022.
void TDataModuleConnexionPlugPennylane::AffecterTabExercicesPennylane(bool AvecLiaison)
{
    Tracer(QStringLiteral("AffecterTabExercicesPennylane - Deb"));
    ViderTabExercicesPlug();
    int j = 0;
    const ArrayListeExerciePennylane &annees = ExercicesPennylane.items;
    for (int i = int(annees.size()) - 1; i >= 0; --i) {
        const StructExercicePennylane &annee = annees[std::size_t(i)];
        if (annee.start.isEmpty() || annee.finish.isEmpty())
            continue;
        AffecterExercicePennylane(j, annee);
        ++j;
    }
    // Must follow the loop, since the liaison receives the whole table as it stands at this
    // moment.
    if (AvecLiaison && MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = ParamsPlug.TabExercicesZEL;
    AffecterExercices();
    Tracer(QStringLiteral("AffecterTabExercicesPennylane - Fin"));
}

bool TDataModuleConnexionPlugPennylane::SelectionExercice(const QString &)
{
    Tracer(QStringLiteral("SelectionExercice - Deb"));
    StructParamsPlug &p = ParamsPlug;
    rtl::TStringList liste;
    ArrayDossierPlug tab;
    bool ok = false;
    if (RecupererListeClients(liste, false))
        ok = RecupererTabClients(liste, tab);
    QString code;
    ok = VerifierCodeDossier(code, tab);
    // Kept apart from ok, which may still become false if the picker is cancelled or the download
    // fails. Only a failed code check sets ContinuerTraitement at the end, the flag that
    // SelectionClient reads at its start.
    const bool codeVerifie = ok;
    if (ok) {
        // A code supplied by the check is used directly; the picker opens only when it is empty.
        if (!code.isEmpty() || AfficherSelectionClient(1002, tab, code)) {
            p.CodeClient = code;
            bool lus = false;
            QString erreur;
            // The lambda's own answer travels through lus, because the helper's result alone does
            // not say whether the years were obtained. Both have to be true.
            ok = ExecuterAvecSplashControle([&] { lus = GetExercicesPennylane(p.CodeClient, true); }, erreur) && lus;
        } else {
            ok = false;
        }
        if (ok) {
            ViderListeExercicesPlug();
            const ArrayListeExerciePennylane &annees = ExercicesPennylane.items;
            for (int i = int(annees.size()) - 1; i >= 0; --i)
                if (!annees[std::size_t(i)].start.isEmpty() && !annees[std::size_t(i)].finish.isEmpty())
                    AffecterExercicesListesPennylane(i, annees[std::size_t(i)]);
        }
    }
    if (!codeVerifie)
        p.ContinuerTraitement = true;
    Tracer(QStringLiteral("SelectionExercice - Fin"));
    return ok;
}

// ====================================================================== import

bool TDataModuleConnexionPlugPennylane::SelectionClient(bool ModeGED)
{
    StructParamsPlug &p = ParamsPlug;
    // Taken before the base method runs, so the rest of the selection follows the flag as the
    // caller left it.
    const bool choix = p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    Tracer(QStringLiteral("SelectionClient - Deb"));

    ArrayDossierPlug tab;
    QString code;
    // A false answer ends the selection here, before the question about accounting data and before
    // the import.
    if (!ChoisirClientImport(*this, choix, tab, code))
        return false;
    p.CodeClient = code;
    // Has to come before the import, which reads p.ImportBalancePlug to know whether balances are
    // wanted.
    ChoisirDonneesComptablesImport(choix);
    std::shared_ptr<TLiaisonPlug> lplug;
    // SynchroniserDossier runs as an argument, so the import is already finished when the body of
    // PublierImport starts, and its success or failure is what PublierImport receives.
    resultat = PublierImport(*this, lplug, choix, SynchroniserDossier(lplug, true, p.ImportBalancePlug), Classe);
    Tracer(QStringLiteral("SelectionClient - Fin"));
    return resultat;
}

// The overridden form only forwards to the three-argument one, leaving ImportFEC aside.
// SelectionClient calls the shorter form directly, so a change to the import belongs there to
// serve both.
bool TDataModuleConnexionPlugPennylane::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche,
                                                            bool AvecDonneesComptables, bool)
{
    return SynchroniserDossier(LPlug, DepuisRecherche, AvecDonneesComptables);
}

bool TDataModuleConnexionPlugPennylane::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                            bool AvecDonneesComptables)
{
    // Without a valid token the method returns before LPlug is passed on and before the splash
    // starts.
    if (!VerifierJetonPennylane())
        return false;
    return LireSousSplash(*this, LPlug, AvecDonneesComptables);
}

// Reads the chosen company into the liaison, either for one period or for its description with the
// yearly balances. A year without data only leads to the warning, whereas a balance interrupted
// between pages turns the result false.
bool TDataModuleConnexionPlugPennylane::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC)
{
    StructParamsPlug &p = ParamsPlug;
    if (p.CodeClient.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    TDataModuleConnexionPlug::LireInfos(ImportMensuel, AvecDonneesComptables, ImportFEC);
    bool resultat = false;
    bool sansDonnees = false;
    // Captures by reference, so it tests sansDonnees as it is when called. The normal exit and the
    // exception path share it.
    const auto avertir = [&] {
        if (sansDonnees)
            AfficherAvertissement(QStringLiteral("Aucune donnée comptable n’a été trouvée pour cette période."));
    };
    try {
        if (ImportMensuel) {
            const QString debut = p.TabExercices.empty() ? QString() : p.TabExercices[0].DateDebut;
            if (GetBalancePennylane(p.CodeClient, debut, rtl::DateToStr(p.LiaisonComptaDateFin), 1)) {
                // A period that answers without any line warns and returns false, with nothing
                // added to the liaison. A failed request also returns false, but without this
                // warning.
                if (!BalancesPennylane.items.empty()) {
                    AlimenterLiaisonPennylane(-1);
                    resultat = true;
                } else {
                    sansDonnees = true;
                }
            }
        } else {
            if (p.ContinuerTraitement)
                VerifierChoixHistorique(AvecDonneesComptables);
            if (GetDossierPennylane(p.CodeClient)) {
                // The description goes in before any balance, so that a liaison created at this
                // point is built with it.
                AlimenterLiaisonPennylane(-2);
                resultat = true;
                if (AvecDonneesComptables) {
                    if (p.ChoixHistoriquesCompta && GetExercicesPennylane(p.CodeClient, false))
                        AffecterTabExercicesPennylane(true);
                    if (EstApplication(7) && p.TabExercices.size() > 1)
                        p.TabExercices.resize(1);
                    int demandes = 0, lus = 0;
                    for (std::size_t k = 0; k < p.TabExercices.size(); ++k) {
                        // Year N is always read. Earlier years are read when the history was
                        // chosen or when the application is one without history; otherwise the
                        // loop stops at k = 1.
                        if (!(p.ChoixHistoriquesCompta || k == 0 || !ApplicationAvecHistorique()))
                            break;
                        const StructExercice exercice = p.TabExercices[k];
                        if (exercice.DateDebut.isEmpty())
                            continue;
                        ++demandes;
                        // For application 2 importing a situation, year N ends at the situation
                        // date instead of its closing date; earlier years keep their own end.
                        const QString fin = k == 0 && EstApplication(2) && p.ImportSituation
                                                ? rtl::DateTimeToStr(p.DateFinSituation)
                                                : exercice.DateFin;
                        if (GetBalancePennylane(p.CodeClient, exercice.DateDebut, fin, 1)) {
                            AlimenterLiaisonPennylane(std::int16_t(k));
                            ++lus;
                        } else if (EchecPaginationPennylane()) {
                            // A trial balance cut short by a failed page fails the import.
                            resultat = false;
                        }
                    }
                    // Compares the dated years requested with those obtained: 3 requested and 2
                    // read give a warning, while entries without a start date count on neither
                    // side.
                    sansDonnees = demandes != lus;
                }
            }
        }
    } catch (...) {
        avertir();
        // Passes the same exception on to the caller, so no result is returned on this path.
        throw;
    }
    avertir();
    return resultat;
}

// Adds one step of the import to the liaison, creating it when MaLiaisonPlug is null. The
// description is given only to the constructor; with a liaison already there, -2 adds nothing to
// it.
void TDataModuleConnexionPlugPennylane::AlimenterLiaisonPennylane(std::int16_t Exercice)
{
    Tracer(QStringLiteral("AlimenterLiaisonPennylane - Deb "));
    Tracer(QStringLiteral("AlimenterLiaisonPennylane - Exercice = ") + QString::number(Exercice));
    StructDescriptionPlug description;
    if (Exercice == -2)
        AffecterDescription(description, false);
    if (!MaLiaisonPlug) {
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(int(BalancesPennylane.items.size()), description,
                                                       ParamsPlug.TabExercices);
    } else if (Exercice > 0) {
        // For years before N, the account numbers of that balance are given to the liaison before
        // the amounts.
        QStringList comptes;
        for (const StructBalancePennylane &ligne : BalancesPennylane.items)
            comptes << ligne.formatted_number;
        MaLiaisonPlug->AjouterComptes(comptes);
    }
    if (Exercice >= -1)
        AlimenterTabBalanceLiaison(Exercice);
    Tracer(QStringLiteral("AlimenterLiaisonPennylane - fin "));
}

void TDataModuleConnexionPlugPennylane::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    std::vector<TCompteBalancePlugRef> liste;
    // Hands over whatever liste holds when it is called, which lets the normal and the error path
    // deliver the accounts in the same way.
    const auto fusionner = [&] {
        if (MaLiaisonPlug)
            MaLiaisonPlug->AjouterExercice(Exercice, liste);
    };
    try {
        for (const StructBalancePennylane &ligne : BalancesPennylane.items) {
            auto compte = std::make_shared<TCompteBalancePlug>(ligne.formatted_number);
            compte->SetLibelle(ligne.label);
            // Amounts are written only for the monthly period and the years N to N-4. Outside -1
            // to 4 the account is still listed, with its label but without amounts set here.
            if (Exercice >= -1 && Exercice <= 4) {
                compte->Debit(Exercice) = Montant(ligne.debits);
                compte->Credit(Exercice) = Montant(ligne.credits);
            }
            // Added only once its amounts have been converted, so an account whose amount raises
            // an exception never enters the list.
            liste.push_back(std::move(compte));
        }
    } catch (...) {
        // The accounts completed before the error are still merged: if the third line fails, the
        // first two reach the liaison, and then the exception continues to the caller.
        fusionner();
        throw;
    }
    fusionner();
}

void InstallerConnecteurPennylane()
{
    // Modules from this factory are created without an owner component, and each call returns a
    // new one as a raw pointer.
    DefinirFabriqueModulePlug(TModulePlug::Pennylane, [] { return new TDataModuleConnexionPlugPennylane(nullptr); });
    DefinirReconnexionPlug(TModulePlug::Pennylane, [] { return GetJetonPennylane(true); });
}
