/*
 * Creates the connector objects from the slots of the settings record, ranks them and gives them
 * their labels, set-up checks and dialogs. A catalogue ties each GUID to a descriptor, a factory
 * and a visibility flag; loading the list walks the slots, asks the catalogue for a factory, and
 * the new object copies its slot once. Later changes to a slot therefore do not reach an existing
 * connector. Dialogs are callbacks registered from outside and kept in one shared store; without
 * them the connectors log the fact and leave the settings as they are. Slot data comes from
 * ParamsPlug, while visibility, paths and logins are read through ParamsPlugActif, which may be
 * null.
 */
#include "connectors/GlobalListeConnecteurs.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"

#include <QFileInfo>
#include <algorithm>
#include <map>

namespace {

// The braces and upper case give one fixed spelling, on which Name() relies when it strips the
// punctuation.
QString GuidTexte(const QUuid &Guid) { return Guid.toString(QUuid::WithBraces).toUpper(); }

const QString CheminAideParDefaut = QStringLiteral("/support/solutions/folders/101000193414");

// Callbacks registered through the Definir functions at the end. An empty one means that the
// dialog is not available, and callers test for that before using it.
struct Dialogues {
    std::map<QUuid, TParametrageConnecteur> parametrages;
    TDialogueExclusion saisie;
    TDialogueExclusion selection;
};
// A function-local static is built on first use, so a callback can be registered even while other
// globals are still being initialised.
Dialogues &LesDialogues()
{
    static Dialogues dialogues;
    return dialogues;
}

// The list given to an exclusion dialog, and its text once validated.
void DecouperListe(const QString &Liste, rtl::TStringList &Lignes) { DecouperChaineLignes(Liste, Lignes, u','); }

// The pointer is taken by reference so that the shared variable itself is cleared, and cleared
// before the delete so that code run by the destructor no longer finds the dying module. A null
// pointer passes through without effect.
void LibererModule(TDataModuleConnexionPlug *&Module)
{
    TDataModuleConnexionPlug *instance = Module;
    Module = nullptr;
    delete instance;
}

// A field of the settings in use; empty without a record.
QString ChampActif(QString StructParamsPlug::*Champ) { return ParamsPlugActif ? ParamsPlugActif->*Champ : QString(); }

// The GUID in each descriptor must equal the one of its slot in the connector table: it is the
// only link between the two. The texts are decoded as UTF-8 because of their accents.
const TDescriptionConnecteur DescriptionFulll = {
    "{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}", "/support/solutions/articles/101000362316",
    "Rechercher un client (Comptabilité FULLL)", "Rechercher un client depuis la comptabilité FULLL",
    "Importer à partir d'un dossier FULLL"};
const TDescriptionConnecteur DescriptionSageCoala = {
    "{095861C0-3DCD-4E93-8D7E-8995AA9EF5BB}", "/support/solutions/articles/101000362317",
    "Rechercher un client (Comptabilité COALA)", "Rechercher un client depuis la comptabilité COALA",
    "Importer à partir d'un dossier COALA"};
const TDescriptionConnecteur DescriptionACDComptaExpert = {
    "{0C4F2591-7D7C-4EAA-8D79-02B844467DA4}", "/support/solutions/articles/101000360312",
    "Rechercher un client (Comptabilité ACD)", "Rechercher un client depuis la comptabilité ACD",
    "Importer à partir d'un dossier ACD"};
// The null import label is deliberate for this descriptor and for Quadra On Demand: their class
// builds the label from the current import type instead.
const TDescriptionConnecteur DescriptionACDDodede = {
    "{B63E4FF1-B2B8-497F-9BCF-7F656BABA5EF}", "/support/solutions/articles/101000510916",
    "Rechercher un client (DOdede)", "Rechercher un client depuis DOdede", nullptr};
const TDescriptionConnecteur DescriptionCegidPGIExpert = {
    "{FD6711E6-0495-4D60-B2D6-51E601BEAC58}", "/support/solutions/articles/101000360624",
    "Rechercher un client (Comptabilité PGI)", "Rechercher un client depuis la comptabilité PGI",
    "Importer à partir d'un dossier PGI"};
const TDescriptionConnecteur DescriptionCegidOnDemand = {
    "{CC7F51C2-9D64-48E6-8AB0-CB7AF95D4633}", "/support/solutions/articles/101000362370",
    "Rechercher un client (Comptabilité CEGID On Demand)",
    "Rechercher un client depuis la comptabilité CEGID On Demand", "Importer à partir d'un dossier CEGID On Demand"};
const TDescriptionConnecteur DescriptionCegidQuadratus = {
    "{8EBF7519-1705-4775-A98E-5844A0F501BA}", "/support/solutions/articles/101000362263",
    "Rechercher un client (Comptabilité QUADRA)", "Rechercher un client depuis la comptabilité QUADRA",
    "Importer à partir d'un dossier QUADRA"};
const TDescriptionConnecteur DescriptionMyUnisoft = {
    "{E6947984-EAEF-4CFE-8779-56D91C63AC86}", "/support/solutions/folders/101000193414", "Rechercher un client",
    "Rechercher un client", "Importer à partir d'un dossier MyUnisoft"};
const TDescriptionConnecteur DescriptionPennylane = {
    "{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}", "/support/solutions/articles/101000516019",
    "Rechercher un client (Pennylane)", "Rechercher un client depuis Pennylane",
    "Importer à partir d'un dossier Pennylane"};
const TDescriptionConnecteur DescriptionQuadraOnDemand = {
    "{14916014-27CC-420A-8E71-78B3DC272124}", "/support/solutions/articles/101000362337",
    "Rechercher un client (QUADRA On Demand)", "Rechercher un client depuis la comptabilité QUADRA On Demand",
    nullptr};

QUuid GuidDe(const TDescriptionConnecteur &Description) { return QUuid::fromString(QLatin1String(Description.Guid)); }

// The ten descriptors: how each is made, and its visibility flag in the settings record.
struct Catalogue {
    const TDescriptionConnecteur *description;
    std::shared_ptr<TConnecteur> (*creer)();
    bool StructParamsPlug::*visibilite;
};
template <class T> std::shared_ptr<TConnecteur> Creer() { return std::make_shared<T>(); }

// The order of the rows does not decide the order of the list, which follows the slots and then
// the sort. A new connector needs a row here as well as a slot, or loading passes over it.
const Catalogue kCatalogue[] = {
    {&DescriptionFulll, &Creer<TConnecteurFulll>, &StructParamsPlug::VisibiliteConnecteurFulll},
    {&DescriptionSageCoala, &Creer<TConnecteurSageCoala>, &StructParamsPlug::VisibiliteConnecteurSageCoala},
    {&DescriptionACDComptaExpert, &Creer<TConnecteurACDComptaExpert>,
     &StructParamsPlug::VisibiliteConnecteurACDComptaExpert},
    {&DescriptionACDDodede, &Creer<TConnecteurACDDodede>, &StructParamsPlug::VisibiliteConnecteurACDDodede},
    {&DescriptionCegidPGIExpert, &Creer<TConnecteurCegidPGIExpert>,
     &StructParamsPlug::VisibiliteConnecteurCegidPGIExpert},
    {&DescriptionCegidOnDemand, &Creer<TConnecteurCegidOnDemand>,
     &StructParamsPlug::VisibiliteConnecteurCegidOnDemand},
    {&DescriptionCegidQuadratus, &Creer<TConnecteurCegidQuadratus>,
     &StructParamsPlug::VisibiliteConnecteurCegidQuadratus},
    {&DescriptionMyUnisoft, &Creer<TConnecteurMyUnisoft>, &StructParamsPlug::VisibiliteConnecteurMyUnisoft},
    {&DescriptionPennylane, &Creer<TConnecteurPennylane>, &StructParamsPlug::VisibiliteConnecteurPennylane},
    {&DescriptionQuadraOnDemand, &Creer<TConnecteurQuadraOnDemand>,
     &StructParamsPlug::VisibiliteConnecteurQuadraOnDemand},
};

// Slots -1 and 2 have an empty GUID in the default table and stop at the first test; a null result
// tells the loader to skip the slot.
const Catalogue *EntreeCatalogue(const QUuid &Guid)
{
    if (Guid.isNull())
        return nullptr;
    for (const Catalogue &entree : kCatalogue)
        if (GuidDe(*entree.description) == Guid)
            return &entree;
    return nullptr;
}

} // namespace

const QString HoteCentreAide = QStringLiteral("https://zel.freshdesk.com");

// Starts empty: look-ups find nothing until ChargerDepuisParamsPlug has run.
TListeConnecteurs ListeConnecteurs(true);

// ====================================================================== TConnecteur

TConnecteur::TConnecteur() : FUrlFreshDesk(HoteCentreAide + CheminAideParDefaut) {}

// Joins label and GUID and drops spaces, dashes and braces, so two connectors with the same label
// still differ. "Fulll" gives FulllCAB7E0C5E7CF4637B5D3738C4C2263CC.
QString TConnecteur::Name() const
{
    QString nom = FLibelle + GuidTexte(FGuid);
    nom.remove(u' ');
    nom.remove(u'-');
    nom.remove(u'{');
    nom.remove(u'}');
    return nom;
}

// A ready connector is moved ahead by the size of the global list, whichever list it is being
// shown in. With ten connectors, rank 7 becomes -3 when ready and stays 7 otherwise, so ranks 0 to
// 9 never mix between the two groups.
int TConnecteur::IndiceTri() const { return Pret() ? FIndiceTri - ListeConnecteurs.Count() : FIndiceTri; }

QString TConnecteur::MenuBalanceRealiseLabel() const { return QStringLiteral("Balance Réalisé ") + FLibelle; }

QString TConnecteur::GetListeDossiersExclus() const { return {}; }

QString TConnecteur::GetMenuImporterLabel() const { return FMenuImporterLabel; }

QString TConnecteur::GetMenuBalanceFecN_1DossierLabel() const
{
    return QStringLiteral("Balance N-1 + Dossier ") + FLibelle;
}

// Base answer for a connector with no check of its own; Sage Coala, Cegid PGI and Quadratus
// override it below.
bool TConnecteur::EstConfigure() const { return false; }

bool TConnecteur::Configurer() { return false; }

QString TConnecteur::AfficherListeDossiersAExclureDepuisLogicielDeCompta(const QString &) { return {}; }

QString TConnecteur::AfficherListeDossiersAExclure(const QString &AListeDossiersExclus)
{
    // Works on a copy of the callback, so registering another one while the dialog is open does
    // not destroy the one running.
    const TDialogueExclusion dialogue = LesDialogues().saisie;
    if (!dialogue) {
        EcrireLog(QStringLiteral("TConnecteur.AfficherListeDossiersAExclure - aucune saisie des dossiers exclus"));
        return AListeDossiersExclus;
    }
    rtl::TStringList liste;
    DecouperListe(AListeDossiersExclus, liste);
    // Only the dialog's copy is sorted. For "B2,A1" the user sees A1 before B2, but a cancel
    // returns "B2,A1" exactly as it came in.
    liste.Sort();
    // The empty client array tells this dialog apart from the selection one: here there are no
    // known clients to offer, only the codes already excluded.
    if (!dialogue(AideContexteConnecteurs, ArrayDossierPlug(), liste))
        return AListeDossiersExclus;
    return liste.DelimitedText();
}

void TConnecteur::ChargerDepuisSlotPlug()
{
    // FGuid must be set before this call. The index comes from the constant table but the values
    // from ParamsPlug.TabPlugs, so that array must already be filled; an unknown GUID leaves the
    // fields untouched.
    const int indice = IndicePlugDepuisGuid(FGuid);
    if (indice <= -1)
        return;
    const StructPlug &slot = ParamsPlug.TabPlugs[indice];
    FIndiceTri = slot.ConnecteurIndiceTri;
    FLibelle = slot.ConnecteurLibelle;
    // Reset first, so a second load does not keep a flag the slot has since lost. Quadra On
    // Demand, with both switches on in the default table, ends up with both flags.
    FImports = {};
    if (slot.ConnecteurImportBalance)
        FImports |= ciImportBalance;
    if (slot.ConnecteurImportFec)
        FImports |= ciImportFEC;
    FAfficherViaOrvane = false;
    FLogo = slot.ConnecteurLogo;
    FActif = slot.ConnecteurActif;
}

// ====================================================================== the ten descriptors

TConnecteurDecrit::TConnecteurDecrit(const TDescriptionConnecteur &Description)
{
    // The GUID comes first because the next call uses it to find the slot.
    FGuid = GuidDe(Description);
    ChargerDepuisSlotPlug();
    FUrlFreshDesk = HoteCentreAide + QString::fromUtf8(Description.CheminAide);
    FRechercherClientCaption = QString::fromUtf8(Description.RechercherClientCaption);
    FRechercherClientHint = QString::fromUtf8(Description.RechercherClientHint);
    // A null label leaves FMenuImporterLabel empty, and fromUtf8 is not called for it.
    if (Description.MenuImporterLabel)
        FMenuImporterLabel = QString::fromUtf8(Description.MenuImporterLabel);
}

// Looks up the callback registered for this GUID and runs it on the connector itself. A missing
// callback gives false, which the caller cannot tell from a false returned by the dialog; only the
// log shows the difference.
bool TConnecteurDecrit::Configurer()
{
    TParametrageConnecteur parametrage;
    // find is used rather than operator[], so that merely asking does not add an empty entry to
    // the map.
    const auto it = LesDialogues().parametrages.find(FGuid);
    if (it != LesDialogues().parametrages.end())
        parametrage = it->second;
    if (!parametrage) {
        EcrireLog(QStringLiteral("TConnecteur.Configurer - aucun paramétrage pour ") + FLibelle);
        return false;
    }
    return parametrage(*this);
}

// Computed on each call, so the menu follows a change of import type. With tidFEC, Quadra On
// Demand reads "Importer FEC à partir d'un dossier Quadra On Demand".
QString TConnecteurAvecTypeImport::GetMenuImporterLabel() const
{
    return (FTypeImportDonnees == TTypeImportDonnees::tidFEC ? QStringLiteral("Importer FEC à partir d'un dossier ")
                                                             : QStringLiteral("Importer balance à partir d'un dossier ")) +
           FLibelle;
}

QString TConnecteurAvecTypeImport::GetMenuBalanceFecN_1DossierLabel() const
{
    if (FTypeImportDonnees == TTypeImportDonnees::tidFEC)
        return QStringLiteral("FEC N-1 + Dossier ") + FLibelle;
    return TConnecteurDecrit::GetMenuBalanceFecN_1DossierLabel();
}

TConnecteurDossiersLogiciel::TConnecteurDossiersLogiciel(const TDescriptionConnecteur &Description, TModulePlug Module)
    : TConnecteurDecrit(Description), FModule(Module)
{
}

// Reads the clients from the accounting software, lets the user pick those to exclude and returns
// the new comma-separated list. A missing module or dialog, a failed reading, a cancel or a caught
// exception returns the list passed in, so the caller can store the result without checking for
// errors.
QString TConnecteurDossiersLogiciel::AfficherListeDossiersAExclureDepuisLogicielDeCompta(
    const QString &AListeDossiersExclus)
{
    const QString trace = QStringLiteral("TConnecteur.AfficherListeDossiersAExclureDepuisLogicielDeCompta - ");
    EcrireLog(trace + QStringLiteral("Deb"));
    // A reference to the shared pointer chosen by FModule, not a copy: the frees and the
    // assignment below act on the variable that the rest of the connectors use.
    TDataModuleConnexionPlug *&module = ModulePlug(FModule);
    // The modules are made afresh for the reading and freed after it; an active connector
    // whose modules were there gets them back, or its next import would find none.
    const bool modulesPresents = DataModuleConnexionPlug != nullptr;
    LibererModule(DataModuleConnexionPlug);
    LibererModule(module);

    // Starts as the input, so each branch that gives up only has to leave it alone.
    QString resultat = AListeDossiersExclus;
    try {
        DataModuleConnexionPlug = new TDataModuleConnexionPlug(nullptr);
        module = FabriquerModulePlug(FModule);
        const TDialogueExclusion dialogue = LesDialogues().selection;
        if (!module)
            EcrireLog(trace + QStringLiteral("aucun module pour ") + FLibelle);
        else if (!dialogue)
            EcrireLog(trace + QStringLiteral("aucune sélection des dossiers à exclure"));
        else {
            // Used twice: first it receives the raw client list, then, once that has been turned
            // into dossiers, the excluded codes shown in the dialog.
            rtl::TStringList liste;
            bool lue = false;
            QString erreur;
            TDataModuleConnexionPlug *const lecteur = module;
            // The lambda writes lue and liste by reference and both are read straight after, so
            // the call must not return while it is still running. fini tells whether the run
            // completed, lue whether the reading itself succeeded.
            const bool fini = ExecuterAvecSplashControle([&] { lue = lecteur->RecupererListeClients(liste, false); },
                                                         erreur, 2);
            ArrayDossierPlug dossiers;
            // Only a run that did not complete shows a message here; a completed run with lue
            // false ends quietly with the input list.
            if (!fini)
                AfficherErreur(QStringLiteral("La récupération de la liste des dossiers a échoué.\n") + erreur);
            else if (lue && module->RecupererTabClients(liste, dossiers)) {
                // Must come after RecupererTabClients, which still needs the raw content of liste.
                DecouperListe(AListeDossiersExclus, liste);
                if (dialogue(AideContexteConnecteurs, dossiers, liste))
                    resultat = liste.DelimitedText();
            }
        }
    } catch (const std::exception &e) {
        resultat = AListeDossiersExclus;
        EcrireLog(trace + QStringLiteral("ERREUR = ") + QString::fromUtf8(e.what()));
        AfficherErreur(QStringLiteral("La récupération de la liste des dossiers a échoué.\n") +
                       QString::fromUtf8(e.what()));
    }
    // Reached after success and after a caught exception alike. The temporary modules have to go
    // before CreerModulesPlug puts new ones into the same variables.
    LibererModule(DataModuleConnexionPlug);
    LibererModule(module);
    if (modulesPresents)
        CreerModulesPlug();
    EcrireLog(trace + QStringLiteral("Fin"));
    return resultat;
}

TConnecteurFulll::TConnecteurFulll() : TConnecteurDecrit(DescriptionFulll) {}

TConnecteurSageCoala::TConnecteurSageCoala() : TConnecteurDossiersLogiciel(DescriptionSageCoala, TModulePlug::COALA) {}

// Needs an existing file, not just a path typed in the settings, so the answer can change when a
// drive goes away. Without a record in use the path is empty and the answer is false.
bool TConnecteurSageCoala::EstConfigure() const
{
    const QString executable = ChampActif(&StructParamsPlug::CoalaEmplacementExecutable);
    return !executable.isEmpty() && QFileInfo(executable).isFile();
}

QString TConnecteurSageCoala::GetListeDossiersExclus() const
{
    return ChampActif(&StructParamsPlug::CoalaListeDossiersExclus);
}

TConnecteurACDComptaExpert::TConnecteurACDComptaExpert() : TConnecteurDecrit(DescriptionACDComptaExpert) {}

TConnecteurACDDodede::TConnecteurACDDodede() : TConnecteurAvecTypeImport(DescriptionACDDodede) {}

TConnecteurCegidPGIExpert::TConnecteurCegidPGIExpert() : TConnecteurDecrit(DescriptionCegidPGIExpert) {}

// Checks only that server, login and password are filled in; no connection is tried, so wrong
// credentials still count as configured.
bool TConnecteurCegidPGIExpert::EstConfigure() const
{
    return !ChampActif(&StructParamsPlug::CegidPGIServeur).isEmpty() &&
           !ChampActif(&StructParamsPlug::CegidPGILogin).isEmpty() &&
           !ChampActif(&StructParamsPlug::CegidPGIMotDePasse).isEmpty();
}

QString TConnecteurCegidPGIExpert::GetListeDossiersExclus() const
{
    return ChampActif(&StructParamsPlug::CegidPGIListeDossiersExclus);
}

TConnecteurCegidOnDemand::TConnecteurCegidOnDemand() : TConnecteurDecrit(DescriptionCegidOnDemand) {}

TConnecteurCegidQuadratus::TConnecteurCegidQuadratus()
    : TConnecteurDossiersLogiciel(DescriptionCegidQuadratus, TModulePlug::Quadra)
{
}

// Quadratus is located by a folder, so the path must lead to an existing directory; a file of that
// name is refused.
bool TConnecteurCegidQuadratus::EstConfigure() const
{
    const QString cpta = ChampActif(&StructParamsPlug::CegidQuadratusRepertoireCPTA);
    return !cpta.isEmpty() && QFileInfo(cpta).isDir();
}

QString TConnecteurCegidQuadratus::GetListeDossiersExclus() const
{
    return ChampActif(&StructParamsPlug::CegidQuadratusListeDossiersExclus);
}

// Runs the registered dialog with ModeQUADRA switched on for its duration, then puts the earlier
// value back. Without a record in use there is no mode to switch, and the dialog runs directly.
bool TConnecteurCegidQuadratus::Configurer()
{
    StructParamsPlug *p = ParamsPlugActif;
    if (!p)
        return TConnecteurDossiersLogiciel::Configurer();
    // Restored whatever the dialog does, exceptions included.
    struct Restauration {
        // Keeps its own pointer, so the record that was changed is the one restored even if
        // ParamsPlugActif is moved meanwhile.
        StructParamsPlug *p;
        bool mode;
        ~Restauration() { p->ModeQUADRA = mode; }
    } restauration{p, p->ModeQUADRA};
    // Must follow the construction of the guard, which has just saved the earlier value.
    p->ModeQUADRA = true;
    return TConnecteurDossiersLogiciel::Configurer();
}

TConnecteurMyUnisoft::TConnecteurMyUnisoft() : TConnecteurDecrit(DescriptionMyUnisoft) {}

TConnecteurPennylane::TConnecteurPennylane() : TConnecteurDecrit(DescriptionPennylane) {}

TConnecteurQuadraOnDemand::TConnecteurQuadraOnDemand() : TConnecteurAvecTypeImport(DescriptionQuadraOnDemand) {}

// Makes a new connector on each call, separate from those in ListeConnecteurs; an empty or
// uncatalogued GUID gives null.
std::shared_ptr<TConnecteur> CreerConnecteur(const QUuid &Guid)
{
    const Catalogue *entree = EntreeCatalogue(Guid);
    return entree ? entree->creer() : nullptr;
}

// ====================================================================== TListeConnecteurs

TListeConnecteurs::TListeConnecteurs(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TListeConnecteurs::~TListeConnecteurs() { Vider(); }

void TListeConnecteurs::Add(Element Connecteur) { FItems.push_back(std::move(Connecteur)); }

// Only an owning list empties itself. The list made by ConnecteursConfigures is not owning and
// drops its shared references when it is destroyed.
void TListeConnecteurs::Vider()
{
    if (FOwnsObjects)
        FItems.clear();
}

// Rebuilds the list from the twelve slots, sorts it, and carries over the single active connector
// of an older parameter file. Connectors obtained before the call stay alive while held, but are
// no longer the ones in the list.
void TListeConnecteurs::ChargerDepuisParamsPlug()
{
    EcrireLog(QStringLiteral("TListeConnecteurs.ChargerDepuisParamsPlug - Deb"));
    // Must precede the loop, because each constructor copies the slot's ConnecteurActif and does
    // not look at it again.
    LireEtatsConnecteurs();
    Vider();
    for (int i = PremierPlug; i <= DernierPlug; ++i) {
        const Catalogue *entree = EntreeCatalogue(ParamsPlug.TabPlugs[i].ConnecteurGuid);
        if (!entree)
            continue;
        Element connecteur = entree->creer();
        // Without a record in use, the connector keeps the visibility it was constructed with.
        if (ParamsPlugActif)
            connecteur->FVisible = ParamsPlugActif->*entree->visibilite;
        // The cast picks out the connectors with a choice of import type. Whatever is not DOdede
        // receives the Quadra On Demand setting, so a third connector of this class would need its
        // own case here.
        if (auto *type = dynamic_cast<TConnecteurAvecTypeImport *>(connecteur.get()))
            type->SetTypeImportDonnees(entree->description == &DescriptionACDDodede ? ParamsPlug.ACDdodedeTypeImport
                                                                                     : ParamsPlug.QuadraOnDemandTypeImport);
        FItems.push_back(std::move(connecteur));
    }
    Trier();

    // Without a client file there is nothing to carry over, nor a file to write.
    if (!ParamsPlug.NomDossiersZEL.isEmpty() && !ConnecteurDansFichierParams() && ParamsPlug.PlugActif != -1) {
        // An older parameter file knew one active connector and no section per connector.
        if (const Element connecteur = GetConnecteurDossier(GuidDepuisIndicePlug(ParamsPlug.PlugActif))) {
            EcrireLog(QStringLiteral("TListeConnecteurs.ChargerDepuisParamsPlug - reprise du connecteur actif ") +
                      connecteur->Libelle());
            // The connector took its own copy of the switch when it was made, so both it and the
            // slot are set, and the slot before the settings are written.
            connecteur->SetActif(true);
            ParamsPlug.TabPlugs[ParamsPlug.PlugActif].ConnecteurActif = true;
            EcrireParamsPlug();
            // Now ready, it ranks with the ready ones.
            Trier();
        }
    }
    EcrireLog(QStringLiteral("TListeConnecteurs.ChargerDepuisParamsPlug - Fin"));
}

// Puts ready connectors first, each group by ascending rank. Sage Coala (7) and Cegid PGI (9)
// ready, with Pennylane (1) not ready, give Sage Coala, Cegid PGI, Pennylane.
void TListeConnecteurs::Trier()
{
    // Each descriptor's rank is read once: EstConfigure may look at the disk.
    struct Rang {
        bool pret;
        int indice;
        Element connecteur;
    };
    std::vector<Rang> rangs;
    rangs.reserve(FItems.size());
    // Takes a shared reference to each connector, so FItems can be overwritten afterwards without
    // losing any.
    for (const Element &c : FItems)
        rangs.push_back({c->Pret(), c->IndiceTri(), c});
    // Stable, so connectors of equal rank keep their earlier order, which is slot order after a
    // fresh load.
    std::stable_sort(rangs.begin(), rangs.end(), [](const Rang &a, const Rang &b) {
        if (a.pret != b.pret)
            return a.pret;
        return a.indice < b.indice;
    });
    for (std::size_t i = 0; i < rangs.size(); ++i)
        FItems[i] = std::move(rangs[i].connecteur);
}

// Returns the connectors that are configured, active and visible, in the order of this list. They
// are shared, not cloned: a change made through the result is seen here too. Each call repeats the
// checks, some of which touch the disk.
std::unique_ptr<TListeConnecteurs> TListeConnecteurs::ConnecteursConfigures() const
{
    auto liste = std::make_unique<TListeConnecteurs>(false);
    for (const Element &c : FItems)
        if (c->EstConfigure() && c->Actif() && c->Visible())
            liste->Add(c);
    return liste;
}

TListeConnecteurs::Element TListeConnecteurs::GetConnecteurDossier(const QUuid &AGuidConnecteurDossier) const
{
    for (const Element &c : FItems)
        if (c->Guid() == AGuidConnecteurDossier)
            return c;
    return nullptr;
}

// ====================================================================== dialogues

TParametrageConnecteur DefinirParametrageConnecteur(const QUuid &Guid, TParametrageConnecteur Parametrage)
{
    TParametrageConnecteur &place = LesDialogues().parametrages[Guid];
    std::swap(place, Parametrage);
    return Parametrage;
}

// Registers the dialog used when the codes are typed in by hand; the former one is returned in the
// same way.
TDialogueExclusion DefinirSaisieListeExclusion(TDialogueExclusion Dialogue)
{
    std::swap(LesDialogues().saisie, Dialogue);
    return Dialogue;
}

// Registers the dialog that receives the clients read from the accounting software; it is
// independent of the typing dialog above.
TDialogueExclusion DefinirSelectionDossiersAExclure(TDialogueExclusion Dialogue)
{
    std::swap(LesDialogues().selection, Dialogue);
    return Dialogue;
}
