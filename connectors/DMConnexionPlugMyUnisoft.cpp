/*
 * Carries societies, fiscal years and balances from the MyUnisoft API client into the settings
 * record ParamsPlug and the liaison MaLiaisonPlug. The Get... calls answer true or false, and the
 * methods here then read the shared tables TabSocietesMyUnisoft, TabExercicesMyUnisoft and
 * TabBalanceMyUnisoft, so a fetch has to come before the method that reads its table.
 * SelectionClient drives a full import: it settles the society, then SynchroniserDossier checks
 * the token and has LireInfos run under the splash. LireInfos puts the description into the
 * liaison first and then one balance per year, each one consumed before the next is requested.
 */
#include "connectors/DMConnexionPlugMyUnisoft.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/ImportPlugWeb.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiServices.h"

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugMyUnisoft.");
constexpr int AideSelection = 1002;

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// "yyyymmdd" to "dd/mm/yyyy".
QString DateLisible(const QString &Texte)
{
    return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), DateDepuisTexteMyUnisoft(Texte), FormatSettingsFR());
}

// Fills the dates and the length of one settings entry and traces each value. Table only labels
// the trace lines: "[IndiceExercice]" is written as it stands, so the log does not tell which
// index was filled.
void RemplirExercice(StructExercice &Entree, const StructExerciceMyUnisoft &Exercice, const QString &Table)
{
    const QString prefixe = QStringLiteral("ParamsPlug.") + Table + QStringLiteral("[IndiceExercice].");
    Entree.DateFin = DateLisible(Exercice.end_date);
    EcrireLog(prefixe + QStringLiteral("DateFin = ") + Entree.DateFin);
    Entree.DateDebut = DateLisible(Exercice.start_date);
    EcrireLog(prefixe + QStringLiteral("DateDebut = ") + Entree.DateDebut);
    Entree.Duree = Exercice.duration;
    EcrireLog(prefixe + QStringLiteral("Duree = ") + QString::number(Entree.Duree));
}

// Each period starts with its own line break, so LireInfos can append several of them after the
// heading of its warning, as in "du 01/01/2023 au 31/12/2023" on one line and the next year below
// it.
QString PeriodeManquante(const QString &Debut, const QString &Fin)
{
    return QStringLiteral("\r\ndu %1 au %2").arg(Debut, Fin);
}

} // namespace

// ====================================================================== clients

bool TDataModuleConnexionPlugMyUnisoft::RecupererListeClients(rtl::TStringList &ListeDossiersClients,
                                                              bool DossiersAExclure)
{
    TDataModuleConnexionPlug::RecupererListeClients(ListeDossiersClients, DossiersAExclure);
    // The selected code is emptied before the download, so it stays empty when the request fails.
    // Callers set ParamsPlug.CodeClient again once a society has been chosen.
    ParamsPlug.CodeClient.clear();
    if (GetListeDossiersMyUnisoft())
        for (const StructDossierMyUnisoft &s : TabSocietesMyUnisoft)
            ListeDossiersClients.Add(QString::number(s.society_id));
    return ListeDossiersClients.Count() > 0;
}

// Converts the societies already held in TabSocietesMyUnisoft, so RecupererListeClients has to run
// first; the list argument is not used. With no society held, TabClients is left as received, and
// the result then tells whether the caller's table already had entries.
bool TDataModuleConnexionPlugMyUnisoft::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    EcrireLog(QStringLiteral("RecupererTabClients - Deb"));
    if (!TabSocietesMyUnisoft.empty()) {
        TabClients.assign(TabSocietesMyUnisoft.size(), StrucDossierPlug());
        for (std::size_t i = 0; i < TabSocietesMyUnisoft.size(); ++i) {
            TabClients[i].Code = QString::number(TabSocietesMyUnisoft[i].society_id);
            TabClients[i].Nom = TabSocietesMyUnisoft[i].name;
            TabClients[i].Siret = TabSocietesMyUnisoft[i].siret;
        }
    }
    EcrireLog(QStringLiteral("RecupererTabClients - Fin"));
    return !TabClients.empty();
}

// Looks the society up in TabSocietesMyUnisoft without asking for the list itself. The code is
// stored in ParamsPlug even when the method then returns false, either because the text is not an
// integer or because no society has that id.
bool TDataModuleConnexionPlugMyUnisoft::RecupererDossierClientMyUnisoft(const QString &CodeClient)
{
    ParamsPlug.CodeClient = CodeClient;
    bool ok = false;
    const int id = CodeClient.toInt(&ok);
    if (!ok)
        return false;
    for (const StructDossierMyUnisoft &s : TabSocietesMyUnisoft)
        if (s.society_id == id) {
            // The list gives only the id, name and siret. Starting from an empty record keeps the
            // address and activity of a previously read society from staying beside the new name.
            DossierMyUnisoft = StructUnDossierMyUnisoft();
            DossierMyUnisoft.society_id = id;
            DossierMyUnisoft.name = s.name;
            DossierMyUnisoft.siret = s.siret;
            CreerMaLiaisonPlug();
            return true;
        }
    return false;
}

bool TDataModuleConnexionPlugMyUnisoft::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &)
{
    return RecupererDossierClientMyUnisoft(CodeClient);
}

void TDataModuleConnexionPlugMyUnisoft::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    const StructUnDossierMyUnisoft &d = DossierMyUnisoft;
    // Besides filling Description, this puts the id of the society held in DossierMyUnisoft into
    // ParamsPlug.CodeClient, so DossierMyUnisoft must already be the right one when the method is
    // called.
    ParamsPlug.CodeClient = QString::number(d.society_id);
    Description.CodeDossier = ParamsPlug.CodeClient;
    Description.RaisonSociale = d.name;
    Description.Siret = d.siret;
    Description.Activite = d.activity;
    Description.Adresse1 = d.address_number + u' ' + d.street_name;
    Description.CodePostal = d.postal_code;
    Description.Ville = d.city.value;
}

// ====================================================================== fiscal years

void TDataModuleConnexionPlugMyUnisoft::AffecterExercicesListesMyUnisoft(int Indice,
                                                                          const StructExerciceMyUnisoft &Exercice)
{
    ArrayExercice &liste = ParamsPlug.ListeExercicesPlug;
    // The table is not enlarged here: a year whose index falls outside its current size is
    // silently dropped.
    if (Indice >= 0 && std::size_t(Indice) < liste.size())
        RemplirExercice(liste[std::size_t(Indice)], Exercice, QStringLiteral("ListeExercicesPlug"));
}

void TDataModuleConnexionPlugMyUnisoft::AffecterExerciceMyUnisoft(int Indice, const StructExerciceMyUnisoft &Exercice)
{
    ArrayExercice &zel = ParamsPlug.TabExercicesZEL;
    if (Indice >= 0 && std::size_t(Indice) < zel.size())
        RemplirExercice(zel[std::size_t(Indice)], Exercice, QStringLiteral("TabExercicesZEL"));
}

// Rebuilds TabExercicesZEL from the downloaded years, walking them backwards so that the last one
// received becomes entry 0, the year N. The index moves on only for years with both dates, which
// leaves no hole: with 2022, 2023 without an end date and 2024, entry 0 receives 2024 and entry 1
// receives 2022.
void TDataModuleConnexionPlugMyUnisoft::AffecterTabExercicesMyUnisoft(bool Liaison)
{
    ViderTabExercicesPlug();
    int indice = 0;
    for (auto it = TabExercicesMyUnisoft.rbegin(); it != TabExercicesMyUnisoft.rend(); ++it)
        if (!it->start_date.isEmpty() && !it->end_date.isEmpty())
            AffecterExerciceMyUnisoft(indice++, *it);
    // The copy is made after the loop, so the liaison gets the same years, at the same indices, as
    // the settings. Without a liaison only the settings are updated.
    if (Liaison && MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = ParamsPlug.TabExercicesZEL;
    AffecterExercices();
}

// ====================================================================== balances

void TDataModuleConnexionPlugMyUnisoft::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    std::vector<TCompteBalancePlugRef> liste;
    liste.reserve(TabBalanceMyUnisoft.size());
    for (const StructBalanceMyUnisoft &b : TabBalanceMyUnisoft)
        liste.push_back(CompteExercice(b.NumeroCompte, b.LibelleCompte, Exercice, b.SoldeDebit, b.SoldeCredit));
    if (MaLiaisonPlug)
        MaLiaisonPlug->AjouterExercice(Exercice, liste);
}

// Adds one step of the import to the liaison, creating the liaison when there is none. The
// description is passed only to the constructor, so it reaches the liaison only when MaLiaisonPlug
// is still null, which is why LireInfos calls this with -2 before any year.
void TDataModuleConnexionPlugMyUnisoft::AlimenterLiaisonMyUnisoft(std::int16_t Exercice)
{
    StructDescriptionPlug description;
    if (Exercice == -2)
        AffecterDescription(description, false);
    if (!MaLiaisonPlug) {
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(int(TabBalanceMyUnisoft.size()), description,
                                                       ParamsPlug.TabExercices);
    } else if (Exercice > 0) {
        // For years before N, the account numbers of that year's balance are given to the liaison
        // before the amounts. Values 0 and -1 skip this and go straight to the balance.
        QStringList comptes;
        for (const StructBalanceMyUnisoft &b : TabBalanceMyUnisoft)
            comptes << b.NumeroCompte;
        MaLiaisonPlug->AjouterComptes(comptes);
    }
    if (Exercice >= -1)
        AlimenterTabBalanceLiaison(Exercice);
}

// ====================================================================== import

bool TDataModuleConnexionPlugMyUnisoft::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool)
{
    StructParamsPlug &p = ParamsPlug;
    if (p.CodeClient.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    TDataModuleConnexionPlug::LireInfos(ImportMensuel, AvecDonneesComptables, false);
    bool resultat = false;
    bool manque = false;
    QString periodes;
    if (ImportMensuel) {
        // The monthly period runs from the start of the first year in the settings to the
        // accounting end date. With no year in the table the start is passed as empty text.
        const QString debut = p.TabExercices.empty() ? QString() : p.TabExercices[0].DateDebut;
        const QString fin = rtl::DateToStr(p.LiaisonComptaDateFin, FormatSettingsFR());
        if (GetBalanceMyUnisoft(p.CodeClient, debut, fin)) {
            AlimenterLiaisonMyUnisoft(-1);
            resultat = true;
        }
        // The test is on the table and not on the request's answer, so a request that succeeds
        // without any line returns true and still shows the warning with its period.
        if (TabBalanceMyUnisoft.empty()) {
            manque = true;
            periodes = PeriodeManquante(debut, fin);
        }
    } else {
        if (p.ContinuerTraitement)
            VerifierChoixHistorique(AvecDonneesComptables);
        if (GetDossierMyUnisoft(p.CodeClient)) {
            AlimenterLiaisonMyUnisoft(-2);
            resultat = true;
            if (AvecDonneesComptables) {
                // The years are downloaded again only when the history was chosen; otherwise the
                // loop below works on the years already in the settings.
                if (p.ChoixHistoriquesCompta && GetExercicesMyUnisoft(p.CodeClient, false))
                    AffecterTabExercicesMyUnisoft(true);
                if (EstApplication(7) && p.TabExercices.size() > 1)
                    p.TabExercices.resize(1);
                int attendus = 0;
                int lus = 0;
                for (std::size_t k = 0; k < p.TabExercices.size(); ++k) {
                    // Without the history, applications 0 and 1 stop after year N, while the
                    // others go through every year in the table.
                    if (k > 0 && !p.ChoixHistoriquesCompta && (EstApplication(0) || EstApplication(1)))
                        break;
                    const StructExercice e = p.TabExercices[k];
                    // A year without a start date is an unused entry. It is skipped before being
                    // counted, so it cannot trigger the warning.
                    if (e.DateDebut.isEmpty())
                        continue;
                    ++attendus;
                    if (GetBalanceMyUnisoft(p.CodeClient, e.DateDebut, e.DateFin)) {
                        AlimenterLiaisonMyUnisoft(std::int16_t(k));
                        ++lus;
                    } else {
                        periodes += PeriodeManquante(e.DateDebut, e.DateFin);
                    }
                }
                // With three dated years and two balances read, attendus is 3 and lus is 2: the
                // warning appears and lists the one period that failed.
                manque = lus < attendus;
            }
        }
    }
    if (manque)
        AfficherAvertissement(QStringLiteral("Aucune donnée comptable n’a été trouvée :") + periodes);
    return resultat;
}

// When the token check fails the method returns before LPlug is passed on, so the caller's liaison
// is unchanged.
bool TDataModuleConnexionPlugMyUnisoft::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                            bool AvecDonneesComptables, bool)
{
    // The sign-in shows a dialog: it happens here, before the worker starts.
    if (!VerifierJetonMyUnisoft())
        return false;
    return LireInfosSousSplash(*this, LPlug, AvecDonneesComptables, false, Classe);
}

bool TDataModuleConnexionPlugMyUnisoft::SelectionExercice(const QString &)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Deb"));
    rtl::TStringList liste;
    ArrayDossierPlug clients;
    if (RecupererListeClients(liste, false))
        RecupererTabClients(liste, clients);
    QString code;
    // The code starts empty and is expected back from the check. A check that passes with the code
    // still empty leads to the picker, and one that passes with a code skips it.
    bool resultat = VerifierCodeDossier(code, clients);
    if (!resultat) {
        // SelectionClient reads this flag at its start and then shows the picker instead of
        // relying on the stored code.
        p.ContinuerTraitement = true;
    } else {
        if (code.isEmpty())
            resultat = AfficherSelectionClient(AideSelection, clients, code);
        if (resultat) {
            p.CodeClient = code;
            QString erreur;
            bool lus = false;
            // The download runs inside the splash helper, and its own answer comes back through
            // lus. Both must be true: the helper may finish normally although the API call
            // returned false.
            resultat = ExecuterAvecSplashControle([&] { lus = GetExercicesMyUnisoft(p.CodeClient, true); }, erreur) &&
                       lus;
            if (!erreur.isEmpty())
                EcrireLog(Classe + QStringLiteral("SelectionExercice - Erreur ") + erreur);
            if (resultat) {
                // The list is reset before the years are written, again from the last received to
                // the first and without holes, so entry 0 is the last dated year.
                ViderListeExercicesPlug();
                int indice = 0;
                for (auto it = TabExercicesMyUnisoft.rbegin(); it != TabExercicesMyUnisoft.rend(); ++it)
                    if (!it->start_date.isEmpty() && !it->end_date.isEmpty())
                        AffecterExercicesListesMyUnisoft(indice++, *it);
            }
        }
    }
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
    return resultat;
}

bool TDataModuleConnexionPlugMyUnisoft::SelectionClient(bool ModeGED)
{
    StructParamsPlug &p = ParamsPlug;
    // Read before the base method runs, so that the choice between picker and stored code depends
    // on the flag as the caller left it.
    const bool choix = p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    EcrireLog(Classe + QStringLiteral("SelectionClient - Deb"));

    bool continuer = true;
    bool avecPrecedent = false;
    QString precedent;
    if (choix) {
        rtl::TStringList liste;
        ArrayDossierPlug clients;
        if (RecupererListeClients(liste, false))
            RecupererTabClients(liste, clients);
        avecPrecedent = true;
        precedent = p.CodeClient;
        QString code;
        continuer = AfficherSelectionClient(AideSelection, clients, code);
        p.CodeClient = code;
    }
    if (continuer) {
        if (!avecPrecedent || p.CodeClient != precedent) {
            p.LiaisonComptaDateDeb = -1;
            p.LiaisonComptaDateFin = -1;
        }
        // Without the picker the application decides alone whether balances are imported. With it,
        // IndiceZELSuite takes none and the other applications go through
        // DemanderDonneesComptables. This must be settled before SynchroniserDossier, which
        // receives the flag.
        if (!choix)
            p.ImportBalancePlug = ApplicationAvecDonneesComptables();
        else if (EstApplication(IndiceZELSuite))
            p.ImportBalancePlug = false;
        else
            DemanderDonneesComptables();

        std::shared_ptr<TLiaisonPlug> lplug;
        resultat = SynchroniserDossier(lplug, true, p.ImportBalancePlug, false);
        // Success needs both a true result and a liaison. A true result without one means the
        // society was found but nothing can be published, so the user is told and the method
        // returns false; a false result gets no message here.
        if (resultat && lplug) {
            // Asked only in the document mode; the pick alone keeps the description.
            if (choix && !EstApplication(IndiceZELSuite) && ModeGED)
                p.AvecDescription =
                    PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) == rtl::IDYES;
            PublierLiaison(*this, lplug, Classe);
        } else if (resultat) {
            EcrireLog(Classe + QStringLiteral("SelectionClient - LPlug non assigné = ") + p.LiaisonComptaCodeDossier);
            AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
            resultat = false;
        }
    } else {
        resultat = false;
    }
    EcrireLog(Classe + QStringLiteral("SelectionClient - Fin ") + Booleen(resultat));
    return resultat;
}

// ====================================================================== installation

void InstallerConnecteurMyUnisoft()
{
    // Each call of the factory builds a new module with new and hands it over as a raw pointer.
    DefinirFabriqueModulePlug(TModulePlug::MyUnisoft, [] { return new TDataModuleConnexionPlugMyUnisoft(); });
    DefinirReconnexionPlug(TModulePlug::MyUnisoft, [] { return GetJetonMyUnisoft(true); });
}
