/*
 * Connects the program's import layer to the Fulll accounting service: it lists companies, reads
 * fiscal years and loads trial balances into a link object. The Api calls leave their answers in
 * shared tables (TabClientsFulll, TabExercicesFulll, TabBalancesFulll), which the methods here
 * read back, so a fetch must come before the step that uses its table. The current company travels
 * through three shared places: DossierFulll for its description, the API's company id for
 * requests, and ParamsPlug.CodeClient for the rest of the program. SelectionExercice prepares the
 * choice of a year, while SelectionClient runs a full import through SynchroniserDossier.
 * LireInfos does the reading itself and builds MaLiaisonPlug, first the description, then one
 * balance per year.
 */
#include "connectors/DMConnexionPlugFULLL.h"

#include "connectors/ApiFulll.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/ImportConnecteurWeb.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/UiServices.h"

using DefFulll::ArrayListeClient;
using DefFulll::DossierFulll;
using DefFulll::StructBalanceSituation;
using DefFulll::StructClient;
using DefFulll::StructDossier;
using DefFulll::TabBalancesFulll;
using DefFulll::TabClientsFulll;
using DefFulll::TabExercicesFulll;

// Rewritten by LireProtectionDossier on both selection paths, so a pick of an unprotected company
// puts it back to false.
bool DossierProtegePlug = false;

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugFULLL.");

void Tracer(const QString &Operation, const QString &Etape) { EcrireLog(Classe + Operation + QStringLiteral(" - ") + Etape); }

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The pointer leads into TabClientsFulll itself, so it must not be kept across a new GetCompanies.
// If two companies share a code the first one is returned, and null means no match.
const StructClient *PremierClient(const QString &Code, Qt::CaseSensitivity Casse)
{
    for (const StructClient &client : TabClientsFulll)
        if (client.Database.compare(Code, Casse) == 0)
            return &client;
    return nullptr;
}

// The Fulll years whose start and end texts are those of an entry give it their code (the
// last one matching wins); whether one entry matched.
bool AffecterCodesExercices(ArrayExercice &Table)
{
    // Dates are compared as text, so both sides must be written in the same format. An entry
    // without a match keeps the code it had, and an empty table gives false.
    bool trouve = false;
    for (StructExercice &entree : Table)
        for (const DefFulll::StructExercice &annee : TabExercicesFulll)
            if (entree.DateDebut == annee.Debut && entree.DateFin == annee.Fin) {
                entree.CodeExercice = annee.Name;
                trouve = true;
            }
    return trouve;
}

} // namespace

TDataModuleConnexionPlugFULLL::TDataModuleConnexionPlugFULLL(rtl::TComponent *AOwner) : TDataModuleConnexionPlug(AOwner) {}

void TDataModuleConnexionPlugFULLL::RemplirDossier(const StructClient &Client, const QString &Code)
{
    // Starting from a blank record keeps the phone, e-mail or manager of the previously read
    // company from showing under the new one, since the list supplies none of them here.
    DossierFulll = StructDossier();
    // The code is the one the caller passed, which may differ in letter case from Client.Database
    // when it came through RecupererDossierClientFULLL.
    DossierFulll.Database = Code;
    DossierFulll.LegalName = Client.Name;
    DossierFulll.id = Client.id;
    DossierFulll.SIRET = Client.Siret;
    DossierFulll.Address_building = Client.Adresse.Adresse;
    DossierFulll.Address_street = Client.Adresse.ComplementAdresse1;
    DossierFulll.Address_postCode = Client.Adresse.CodePostal;
    DossierFulll.Address_town = Client.Adresse.Ville;
}

// ====================================================================== clients

bool TDataModuleConnexionPlugFULLL::RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure)
{
    Tracer(QStringLiteral("RecupererListeClients"), QStringLiteral("Deb"));
    // The earlier choice is dropped before the connection check, so a failed call also leaves no
    // company code in the settings.
    ParamsPlug.CodeClient.clear();
    TApiFulll &api = ApiFulll();
    if (!api.VerifierUtilisateurConnecte()) {
        AfficherAvertissementFulll(QStringLiteral("Erreur lors de la connexion à l'API Fulll"));
        return false;
    }
    if (!api.GetCompanies()) {
        AfficherAvertissementFulll(QStringLiteral("Erreur de récupération des dossiers"));
        return false;
    }
    for (const StructClient &client : TabClientsFulll)
        ListeDossiersClients.Add(client.Database);
    // Measured before the exclusions are applied: true means the list held companies at this
    // point, not that some remain after RetirerDossiersExclus.
    const bool resultat = ListeDossiersClients.Count() > 0;
    if (resultat && DossiersAExclure)
        RetirerDossiersExclus(&ListeDossiersClients);
    Tracer(QStringLiteral("RecupererListeClients"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// Fills one row per company of TabClientsFulll, in the same order, ignoring the list passed in.
// GetCompanies must have run before. As a side effect the loop moves DossierFulll and
// ParamsPlug.CodeClient along, leaving them on the last company, so a caller has to load its
// chosen company again afterwards.
bool TDataModuleConnexionPlugFULLL::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    Tracer(QStringLiteral("RecupererTabClients"), QStringLiteral("Deb"));
    if (!TabClientsFulll.empty()) {
        MaLiaisonPlug.reset();
        // The loop walks a copy, so its bounds and rows stay fixed whatever the calls inside it do
        // to the shared table.
        const ArrayListeClient clients = TabClientsFulll;
        TabClients.assign(clients.size(), StrucDossierPlug());
        for (std::size_t i = 0; i < clients.size(); ++i) {
            TabClients[i].Code = clients[i].Database;
            // The name is read from the link that this lookup has just built, which is why the
            // link is dropped again at the end of the pass. A row whose lookup fails keeps its
            // code, with name and protection at their defaults.
            if (RecupererDossierClientFULLL(clients[i].Database) && MaLiaisonPlug) {
                TabClients[i].Nom = MaLiaisonPlug->Description().RaisonSociale;
                TabClients[i].IsProtected = clients[i].IsProtected;
            }
            MaLiaisonPlug.reset();
        }
    }
    Tracer(QStringLiteral("RecupererTabClients"), QStringLiteral("Fin"));
    return !TabClients.empty();
}

// Makes the given company current. The code is stored before the lookup and therefore stays in
// ParamsPlug even when the result is false; DossierFulll and the link are then left as they were.
bool TDataModuleConnexionPlugFULLL::RecupererDossierClientFULLL(const QString &CodeClient)
{
    ParamsPlug.CodeClient = CodeClient;
    const StructClient *client = PremierClient(CodeClient, Qt::CaseInsensitive);
    if (!client)
        return false;
    // DossierFulll has to be filled before the link is created, because AffecterDescription takes
    // its texts from it.
    RemplirDossier(*client, CodeClient);
    CreerMaLiaisonPlug();
    return true;
}

// The Liaison argument is not used: the outcome is found in MaLiaisonPlug.
bool TDataModuleConnexionPlugFULLL::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &)
{
    return RecupererDossierClientFULLL(CodeClient);
}

// Looks the code up without regard to case and stops at the first match. A code absent from the
// table counts as unprotected, and the shared flag is set to that as well.
bool TDataModuleConnexionPlugFULLL::LireProtectionDossier(const ArrayDossierPlug &TabClients, const QString &CodeClient)
{
    bool protege = false;
    for (const StrucDossierPlug &d : TabClients)
        if (d.Code.compare(CodeClient, Qt::CaseInsensitive) == 0) {
            protege = d.IsProtected;
            break;
        }
    DossierProtegePlug = protege;
    return protege;
}

void TDataModuleConnexionPlugFULLL::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    // The base runs first so that the Fulll values below have the last word on the fields they
    // share.
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    const StructDossier &d = DossierFulll;
    Description.CodeDossier = d.Database;
    Description.FormeJuridiqueComplet = d.BusinessType;
    Description.RaisonSociale = d.LegalName;
    Description.Siret = d.SIRET;
    Description.Activite = d.MainActivity;
    Description.CodeNAF = d.CodeNAF;
    Description.CiviliteResponsable = d.Title;
    Description.NomResponsable = d.LastName;
    Description.PrenomResponsable = d.FirstName;
    Description.FonctionResponsable = d.ExecutiveStatus;
    Description.Adresse1 = d.Address_building;
    Description.Adresse2 = d.Address_street;
    Description.CodePostal = d.Address_postCode;
    Description.Ville = d.Address_town;
    Description.Telephone = d.Tel;
    Description.Portable = d.Mobile;
    Description.Telecopie = d.Fax;
    Description.Email = d.Email;
    // Describing a company also changes the current code. With a blank DossierFulll this empties
    // it, so a caller that still needs the code must copy it beforehand.
    ParamsPlug.CodeClient = d.Database;
}

// ====================================================================== fiscal years

void TDataModuleConnexionPlugFULLL::AffecterExercicesListesFULLL(int IndiceExercice, const DefFulll::StructExercice &Exercice)
{
    // Writes one year into the slot of the same index. The list must already have its size: an
    // index outside it is ignored and the list is never grown here.
    ArrayExercice &liste = ParamsPlug.ListeExercicesPlug;
    if (IndiceExercice < 0 || std::size_t(IndiceExercice) >= liste.size())
        return;
    const rtl::TFormatSettings format = TApiFulll::FormatDateFulll();
    StructExercice &entree = liste[std::size_t(IndiceExercice)];
    entree.CodeExercice = Exercice.Name;
    rtl::TDateTime debut = 0, fin = 0;
    // Both dates must be readable. If one is not, the two raw texts are kept and the duration is
    // 0, so a half-converted period never appears.
    const bool lues = rtl::TryStrToDate(Exercice.Debut, debut, format) && rtl::TryStrToDate(Exercice.Fin, fin, format);
    entree.DateDebut = lues ? rtl::FormatDateTime(format.ShortDateFormat, debut, format) : Exercice.Debut;
    entree.DateFin = lues ? rtl::FormatDateTime(format.ShortDateFormat, fin, format) : Exercice.Fin;
    // The count includes the starting month: when NombreMoisEntre gives 11 for a January to
    // December year, the duration is 12.
    entree.Duree = lues ? NombreMoisEntre(debut, fin) + 1 : 0;
}

bool TDataModuleConnexionPlugFULLL::SelectionExercice(const QString &DateN)
{
    Tracer(QStringLiteral("SelectionExercice"), QStringLiteral("Deb"));
    StructParamsPlug &p = ParamsPlug;
    TApiFulll &api = ApiFulll();
    // Zeroed so that a non-zero id after the list calls below means a company was set during them;
    // that company is then taken without asking the user.
    api.SetCompanyId(0);
    DossierFulll = StructDossier();

    rtl::TStringList liste;
    ArrayDossierPlug tab;
    bool ok = RecupererListeClients(liste, false) && RecupererTabClients(liste, tab);
    QString code;
    if (ok && tab.empty()) {
        AfficherAvertissementTitre(QStringLiteral("FULLL"),
                                   QStringLiteral("Aucun dossier n'a été trouvé.\r\n\r\nContactez FULLL."));
        p.ContinuerTraitement = true;
    } else if (ok && api.CompanyId() != 0) {
        for (const StructClient &client : TabClientsFulll)
            if (client.id == api.CompanyId()) {
                code = client.Database;
                break;
            }
    } else {
        ok = VerifierCodeDossier(code, tab);
    }
    if (ok) {
        if (code.isEmpty() && !AfficherSelectionClient(1002, tab, code))
            code.clear();
        if (!code.isEmpty()) {
            // Needed even though the table was just built, since RecupererTabClients left
            // DossierFulll on its last row. The request below takes its id from there.
            RecupererDossierClientFULLL(code);
            p.CodeClient = code;
            LireProtectionDossier(tab, code);
            QString erreur;
            bool lus = false;
            // Two conditions must hold: the task ran to its end under the splash, and GetExercices
            // succeeded. Because lus starts false, an interrupted task cannot pass for a success.
            ok = ExecuterAvecSplashControle(
                     [&] {
                         api.SetCompanyId(DossierFulll.id);
                         lus = api.GetExercices(DateN);
                     },
                     erreur) &&
                 lus;
        }
    }
    if (ok) {
        // Sorting comes before the copy because a year keeps its index from TabExercicesFulll to
        // the settings list; sorting later would break that match.
        TApiFulll::TrierExercices();
        ViderListeExercicesPlug();
        for (int i = int(TabExercicesFulll.size()) - 1; i >= 0; --i) {
            const DefFulll::StructExercice &annee = TabExercicesFulll[std::size_t(i)];
            // A year lacking a date is skipped without shifting the others: if index 1 has no end,
            // indexes 0 and 2 keep their places and slot 1 stays as the emptying left it.
            if (!annee.Debut.isEmpty() && !annee.Fin.isEmpty())
                AffecterExercicesListesFULLL(i, annee);
        }
    } else {
        p.ContinuerTraitement = true;
    }
    Tracer(QStringLiteral("SelectionExercice"), QStringLiteral("Fin ") + Booleen(ok));
    return ok;
}

// ====================================================================== import

bool TDataModuleConnexionPlugFULLL::SelectionClient(bool ModeGED)
{
    Tracer(QStringLiteral("SelectionClient"), QStringLiteral("Deb"));
    StructParamsPlug &p = ParamsPlug;
    // Read at entry, before the base call and the picker, so the later steps work with the
    // caller's value even if those calls change the setting.
    const bool choix = p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);

    ArrayDossierPlug tab;
    QString code;
    if (!ChoisirClientImport(*this, choix, tab, code))
        return false;
    for (const StructClient &client : TabClientsFulll)
        if (client.Database == code) {
            RemplirDossier(client, code);
            // The active settings record may be absent, hence the test; it takes the linked file's
            // code rather than the one just picked.
            if (ParamsPlugActif)
                ParamsPlugActif->CodeClient = ParamsPlugActif->LiaisonComptaCodeDossier;
            ApiFulll().SetCompanyId(client.id);
        }
    LireProtectionDossier(tab, code);
    // Must be set before the import starts, because LireInfos refuses to run with an empty code.
    p.CodeClient = code;
    ChoisirDonneesComptablesImport(choix);
    std::shared_ptr<TLiaisonPlug> lplug;
    // SynchroniserDossier runs while the arguments are being evaluated, so the import is over
    // before PublierImport begins and receives its result.
    resultat = PublierImport(*this, lplug, choix, SynchroniserDossier(lplug, true, p.ImportBalancePlug), Classe);
    Tracer(QStringLiteral("SelectionClient"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// This connector has no entry-file import, so the last flag is dropped and the three-argument form
// does the work.
bool TDataModuleConnexionPlugFULLL::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool DepuisRecherche,
                                                        bool AvecDonneesComptables, bool)
{
    return SynchroniserDossier(LPlug, DepuisRecherche, AvecDonneesComptables);
}

bool TDataModuleConnexionPlugFULLL::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                        bool AvecDonneesComptables)
{
    Tracer(QStringLiteral("SynchroniserDossier"), QStringLiteral("Deb"));
    if (!ApiFulll().VerifierUtilisateurConnecte())
        return false;
    const bool resultat = LireSousSplash(*this, LPlug, AvecDonneesComptables);
    Tracer(QStringLiteral("SynchroniserDossier"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// Monthly mode loads one period into column -1. Otherwise the description is built, then fiscal
// years are matched to their Fulll codes and a balance is read per year. A balance read that fails
// outside pagination stops the loop but leaves the result true, keeping the description and the
// years already loaded.
bool TDataModuleConnexionPlugFULLL::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool)
{
    Tracer(QStringLiteral("LireInfos"), QStringLiteral("Deb"));
    StructParamsPlug &p = ParamsPlug;
    if (p.CodeClient.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    // The description step below writes the code of DossierFulll, which is empty when no
    // company was chosen in this session: the company is looked up with the code asked.
    const QString codeDemande = p.CodeClient;
    TApiFulll &api = ApiFulll();
    // The company list is fetched when it is empty, as the lookups by code further down depend on
    // it.
    if (TabClientsFulll.empty() && api.VerifierUtilisateurConnecte())
        api.GetCompanies();

    bool resultat = false;
    bool sansDonnees = false;
    if (ImportMensuel) {
        for (const StructClient &client : TabClientsFulll)
            if (client.Database == p.LiaisonComptaCodeDossier)
                api.SetCompanyId(client.id);
        // A failed request returns false without the "no data" message, which is kept for a
        // request that succeeds with an empty table.
        if (api.GetBalances(p.LiaisonComptaDateDeb, p.LiaisonComptaDateFin)) {
            if (!TabBalancesFulll.empty()) {
                AlimenterLiaisonIbiza(-1);
                resultat = true;
            } else {
                sansDonnees = true;
            }
        }
    } else {
        if (p.ContinuerTraitement)
            VerifierChoixHistorique(AvecDonneesComptables);
        // The value -2 asks for a link with the description and no balance. This call may rewrite
        // ParamsPlug.CodeClient, which is why codeDemande serves as the key below.
        AlimenterLiaisonIbiza(-2);
        resultat = true;
        if (AvecDonneesComptables) {
            const QString cle = !p.LiaisonComptaCodeDossier.isEmpty() ? p.LiaisonComptaCodeDossier : codeDemande;
            if (const StructClient *client = PremierClient(cle, Qt::CaseSensitive)) {
                api.SetCompanyId(client->id);
                // The link being built keeps its years and balance: only its description
                // follows the company found.
                const std::shared_ptr<TLiaisonPlug> liaison = MaLiaisonPlug;
                // This call replaces MaLiaisonPlug, so the link saved above is put back afterwards
                // with the fresh description.
                RecupererDossierClientFULLL(client->Database);
                if (liaison) {
                    StructDescriptionPlug description;
                    AffecterDescription(description, false);
                    liaison->SetDescription(description);
                    MaLiaisonPlug = liaison;
                }
            }
            const bool exercices = api.GetExercices(QString());
            // The link's years are the client file's: they take the codes as well.
            if (exercices && MaLiaisonPlug)
                AffecterCodesExercices(MaLiaisonPlug->TabExercices());
            // The single bar is deliberate: it evaluates both calls, so both tables receive their
            // codes. With a double bar, a match in TabExercicesZEL would leave TabExercices
            // without codes, and the loop below would skip its years.
            if (!exercices || !(AffecterCodesExercices(p.TabExercicesZEL) | AffecterCodesExercices(p.TabExercices))) {
                AfficherAvertissementTitre(QStringLiteral("FULLL"),
                                           QStringLiteral("Aucun exercice n’a été trouvé pour cette période."));
                resultat = false;
            } else {
                if (EstApplication(7) && p.TabExercices.size() > 1)
                    p.TabExercices.resize(1);
                // attendus counts the years with a start date that the loop reaches, lus those
                // whose balance was loaded. With three dated years, one of them without a code,
                // they end at 3 and 2, and the "no data" message is shown while the result stays
                // true.
                int attendus = 0, lus = 0;
                bool complet = true;
                for (std::size_t k = 0; k < p.TabExercices.size(); ++k) {
                    // For applications with a history option, declining it limits the import to
                    // the first year of the table.
                    if (!p.ChoixHistoriquesCompta && k > 0 && ApplicationAvecHistorique())
                        break;
                    const StructExercice exercice = p.TabExercices[k];
                    if (exercice.DateDebut.isEmpty())
                        continue;
                    ++attendus;
                    bool lue = false;
                    // An interim balance replaces the first year's request by a date range, from
                    // the year's start to the chosen end; -1 stands for no end date. This route
                    // needs no year code, so it is tested before the missing code.
                    if (k == 0 && p.ImportSituation && p.DateFinSituation != -1) {
                        lue = api.GetBalances(TexteVersDate(exercice.DateDebut, 0), p.DateFinSituation);
                        TApiFulll::CompenserDebitCredit(TabBalancesFulll);
                    } else if (exercice.CodeExercice.isEmpty()) {
                        // Asked without a code, Fulll would answer for another year.
                        EcrireLog(Classe + QStringLiteral("LireInfos - exercice sans correspondance ") +
                                  exercice.DateDebut + QStringLiteral(" - ") + exercice.DateFin);
                        continue;
                    } else {
                        lue = api.GetBalances(exercice.CodeExercice);
                    }
                    if (!lue) {
                        AfficherAvertissementFulll(QStringLiteral("Erreur de récupération des balances"));
                        // A balance missing some of its accounts' pages is no balance.
                        if (api.EchecPagination())
                            resultat = false;
                        // The user has already been warned, so clearing this flag avoids a second
                        // message about missing data.
                        complet = false;
                        break;
                    }
                    // The position in TabExercices becomes the balance column, so skipped years
                    // leave their column unfilled instead of moving later years up.
                    AlimenterLiaisonIbiza(std::int16_t(k));
                    ++lus;
                }
                if (complet)
                    sansDonnees = lus != attendus;
            }
        }
    }
    if (sansDonnees)
        AfficherAvertissement(QStringLiteral("Aucune donnée comptable n’a été trouvée pour cette période."));
    Tracer(QStringLiteral("LireInfos"), QStringLiteral("Fin ") + Booleen(resultat));
    return resultat;
}

// The argument selects the work: -2 for the description alone, -1 for the monthly period, 0 and
// above for a fiscal year. The balances come from the latest GetBalances, so this must run before
// the next request replaces them.
void TDataModuleConnexionPlugFULLL::AlimenterLiaisonIbiza(std::int16_t Exercice)
{
    StructDescriptionPlug description;
    if (Exercice == -2)
        AffecterDescription(description, false);
    // The description and the year table are handed over only when the link is created here; an
    // existing link keeps its own.
    if (!MaLiaisonPlug) {
        MaLiaisonPlug =
            std::make_shared<TLiaisonPlug>(int(TabBalancesFulll.size()), description, ParamsPlug.TabExercices);
    } else if (Exercice > 0) {
        QStringList comptes;
        for (const StructBalanceSituation &ligne : TabBalancesFulll)
            comptes << ligne.AccountNumber;
        // A later year may use accounts absent from the earlier ones, so they are declared to the
        // link before their amounts are added.
        MaLiaisonPlug->AjouterComptes(comptes);
    }
    if (Exercice >= -1)
        AlimenterTabBalanceLiaison(Exercice);
}

// Turns TabBalancesFulll into account objects and hands them to the link. A debit of 150 read for
// Exercice 1 goes into Debit(1), leaving the other columns of that new object untouched. Without a
// link the list is simply discarded.
void TDataModuleConnexionPlugFULLL::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    std::vector<TCompteBalancePlugRef> liste;
    liste.reserve(TabBalancesFulll.size());
    for (const StructBalanceSituation &ligne : TabBalancesFulll) {
        auto compte = std::make_shared<TCompteBalancePlug>(ligne.AccountNumber);
        compte->SetLibelle(ligne.AccountName);
        // Columns run from -1, the monthly period, to 4, the fifth year. Outside that range the
        // accounts are still listed, but without amounts.
        if (Exercice >= -1 && Exercice <= 4) {
            compte->Debit(Exercice) = rtl::Currency::FromDouble(ligne.Debit);
            compte->Credit(Exercice) = rtl::Currency::FromDouble(ligne.Credit);
        }
        liste.push_back(std::move(compte));
    }
    if (MaLiaisonPlug)
        MaLiaisonPlug->AjouterExercice(Exercice, liste);
}

void InstallerConnecteurFULLL()
{
    // The module is created with no owner component, so its release does not depend on one.
    DefinirFabriqueModulePlug(TModulePlug::FULLL, [] { return new TDataModuleConnexionPlugFULLL(nullptr); });
}
