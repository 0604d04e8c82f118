/*
 * Holds what the accounting connectors have in common: choosing the active one, creating and
 * destroying its module, asking which data to import, preparing fiscal years and the client file,
 * and keeping tokens in the user's registry. SetModePlug is the hub: it destroys the old modules,
 * sets the mode flags, derives the settings and tokens that depend on them, then creates the new
 * module. Nearly everything works on ParamsPlug, so the mode flags must be right before the token
 * functions run. Module factories are registered from outside, under a lock.
 */
#include "connectors/GeneralPlugs.h"

#include "connectors/GlobalFichierDossiersZEL.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFichierParams.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <mutex>
#include <set>

namespace {

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Guards the two variables below. Callers copy the function out under the lock and run it after
// release, because a factory or check that registered another one would otherwise block on this
// non-recursive mutex.
std::mutex gVerrouFabriques;
// One place per TModulePlug, indexed by its numeric value; a place with no factory makes
// FabriquerModulePlug answer null.
std::array<TFabriqueModulePlug, NombreModulesPlug> gFabriques;
TVerificationVersionACD gVerificationACD;

bool EstUneDesApplications(std::initializer_list<int> Lignes)
{
    for (int ligne : Lignes)
        if (EstApplication(ligne))
            return true;
    return false;
}

const QString CleZEL = QStringLiteral("\\Software\\ZEL\\");

// The value of the "REPERTOIRE_DEFAUT=" argument (with or without a switch character).
bool RepertoireDefaut(QString &Valeur)
{
    const QString cle = QStringLiteral("REPERTOIRE_DEFAUT=");
    for (QString arg : rtl::Application().Arguments()) {
        // One leading switch character is dropped, so "/REPERTOIRE_DEFAUT=D:\Dossiers" and the
        // bare form both give "D:\Dossiers". The first matching argument wins. With nothing after
        // the equals sign the result is true with an empty value, which the caller has to test.
        if (arg.startsWith(u'/') || arg.startsWith(u'-'))
            arg.remove(0, 1);
        if (arg.startsWith(cle, Qt::CaseInsensitive)) {
            Valeur = arg.mid(cle.size());
            return true;
        }
    }
    return false;
}

// Replaces every occurrence, ignoring case; false when the placeholder is absent or the
// value empty.
bool Remplacer(QString &Texte, const QString &Balise, const QString &Valeur)
{
    // An empty value leaves the placeholder in the text rather than erasing it, and the false
    // result lets the caller know that nothing was filled in.
    if (Valeur.isEmpty() || !Texte.contains(Balise, Qt::CaseInsensitive))
        return false;
    Texte.replace(Balise, Valeur, Qt::CaseInsensitive);
    return true;
}

} // namespace

// ====================================================================== modules and mode

TFabriqueModulePlug DefinirFabriqueModulePlug(TModulePlug Module, TFabriqueModulePlug Fabrique)
{
    std::lock_guard verrou(gVerrouFabriques);
    // The swap leaves the previous factory in the parameter, which is returned so that a caller
    // can put it back later.
    std::swap(gFabriques[std::size_t(Module)], Fabrique);
    return Fabrique;
}

TDataModuleConnexionPlug *FabriquerModulePlug(TModulePlug Module)
{
    TFabriqueModulePlug fabrique;
    {
        std::lock_guard verrou(gVerrouFabriques);
        fabrique = gFabriques[std::size_t(Module)];
    }
    // The caller receives a raw pointer; CreerModulesPlug stores it and DestroyModulesPlug deletes
    // it.
    return fabrique ? fabrique() : nullptr;
}

TVerificationVersionACD DefinirVerificationVersionDllACD(TVerificationVersionACD Verification)
{
    std::lock_guard verrou(gVerrouFabriques);
    // Same exchange as for the factories: the former check goes back to the caller. SetModePlug
    // runs the current one when the ACD mode is chosen.
    std::swap(gVerificationACD, Verification);
    return Verification;
}

void AffecterModePlug(std::int16_t Indice)
{
    StructParamsPlug &p = ParamsPlug;
    // Everything is switched off first, so the flags of the former connector never stay on beside
    // the new one.
    p.ModeACD = p.ModePGI = p.ModeQUADRA = p.ModeCOALA = p.ModeFULLL = false;
    p.ModeQuadraOd = p.ModeCegidOd = p.ModeMyUnisoft = p.ModedOdede = p.ModePennylane = false;
    const std::pair<const char *, bool *> codes[] = {
        {"ACD", &p.ModeACD},           {"PGI", &p.ModePGI},           {"QUADRA", &p.ModeQUADRA},
        {"COALA", &p.ModeCOALA},       {"FULLL", &p.ModeFULLL},       {"QUADRAOD", &p.ModeQuadraOd},
        {"CEGIDOD", &p.ModeCegidOd},   {"MyUnisoft", &p.ModeMyUnisoft}, {"DOdede", &p.ModedOdede},
        {"Pennylane", &p.ModePennylane}};
    for (const auto &[code, mode] : codes)
        if (Indice >= 0 && IndicePlugDepuisCode(QLatin1String(code)) == Indice)
            *mode = true;
}

void CreerModulesPlug()
{
    // The common module is created once and kept; repeated calls do not replace it.
    if (!DataModuleConnexionPlug)
        DataModuleConnexionPlug = new TDataModuleConnexionPlug(nullptr);
    TModulePlug module;
    // Does nothing when no mode is on or when the mode's module already exists, so an existing
    // instance is neither leaked nor replaced.
    if (!PremierModePlug(module) || ModulePlug(module))
        return;
    ModulePlug(module) = FabriquerModulePlug(module);
}

void DestroyModulesPlug()
{
    try {
        if (TDataModuleConnexionPlug *base = DataModuleConnexionPlug) {
            // The global is emptied before the delete, so code that runs during the destructor
            // finds no module instead of one half destroyed. The connector's own module below gets
            // the same treatment.
            DataModuleConnexionPlug = nullptr;
            delete base;
        }
        TModulePlug module;
        if (PremierModePlug(module)) {
            if (TDataModuleConnexionPlug *instance = ModulePlug(module)) {
                ModulePlug(module) = nullptr;
                delete instance;
            }
        }
    } catch (const std::exception &e) {
        // Logged and not passed on, so a module that fails to close does not keep SetModePlug from
        // switching connector.
        EcrireLog(QStringLiteral("General.DestroyModulesPlug ERREUR = ") + QString::fromUtf8(e.what()));
    }
}

void FermerRequetesPlug()
{
    if (TDataModuleConnexionPlug *m = DataModuleConnexionPlug) {
        // Queries are closed before the connection they run on, and the link object is released
        // last.
        m->QueryDossier.Close();
        m->QueryBalance.Close();
        m->QueryExercices.Close();
        m->QueryDivers.Close();
        m->ADOConnexionPlug.Close();
        m->MaLiaisonPlug.reset();
    }
    // Done even when no module exists, so the shared link and the pending FEC import never outlive
    // this call.
    ParamsPlug.MaliaisonPlug.reset();
    ParamsPlug.ImportFECPlug = false;
}

void EcrireParamsPlug()
{
    EcrireLog(QStringLiteral("General.EcrireParamsPlug - deb"));
    EcrireFichierParamsPlug(ParamsPlug);
    EcrireLog(QStringLiteral("General.EcrireParamsPlug - fin"));
}

void SetModePlug()
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(QStringLiteral("GeneralPlugs - SetModePlug - Deb"));
    // Destruction comes first because the module to delete is found through PremierModePlug, and
    // the next line is about to replace the mode flags.
    DestroyModulesPlug();
    AffecterModePlug(p.PlugActif);

    // COALA and QUADRA have a setting of their own, PGI never uses the client list, and all other
    // modes always do.
    if (p.ModeCOALA)
        p.UtiliserListeDossiers = p.CoalaUtiliserListeDossiers;
    else if (p.ModeQUADRA)
        p.UtiliserListeDossiers = p.CegidQuadratusUtiliserListeDossiers;
    else if (p.ModePGI)
        p.UtiliserListeDossiers = 0;
    else
        p.UtiliserListeDossiers = 1;

    // Just two connectors offer a choice of import type; the rest fall back to the balance, so a
    // type chosen for a former connector does not linger.
    if (p.ModedOdede)
        p.TypeImportDonness = p.ACDdodedeTypeImport;
    else if (p.ModeQuadraOd)
        p.TypeImportDonness = p.QuadraOnDemandTypeImport;
    else
        p.TypeImportDonness = TTypeImportDonnees::tidBalance;

    // LireJetonsPlug picks the fields to fill from the mode flags, not from the name it is given,
    // so this has to follow AffecterModePlug and the name must agree with the flag.
    if (p.ModeQuadraOd)
        LireJetonsPlug(QStringLiteral("QuadraOd"));
    else if (p.ModePennylane)
        LireJetonsPlug(QStringLiteral("Pennylane"));
    else if (p.ModeCegidOd)
        LireJetonsPlug(QStringLiteral("CegidOd"));
    else if (p.ModeMyUnisoft)
        LireJetonsPlug(QStringLiteral("MyUnisoft"));

    if (p.ModeACD) {
        TVerificationVersionACD verification;
        {
            std::lock_guard verrou(gVerrouFabriques);
            // Copied under the lock and called outside it, as the factories are.
            verification = gVerificationACD;
        }
        if (verification)
            verification();
    }
    // Last, so that the new module is built with the mode, settings and tokens already in
    // ParamsPlug.
    CreerModulesPlug();
    EcrireLog(QStringLiteral("GeneralPlugs - SetModePlug - Fin"));
}

// ====================================================================== questions

bool ApplicationAvecDonneesComptables() { return !EstUneDesApplications({3, 5, 11, 15, 19, 23}); }

bool ApplicationAvecHistorique() { return EstUneDesApplications({0, 1}); }

bool ApplicationAvecFEC() { return EstUneDesApplications({0, 1, 2, 4}); }

bool ImportSituationActif() { return EstApplication(2) && ParamsPlug.ImportSituation; }

// Both conditions count: the application must work with accounting data, and the active connector
// must be one of the two listed here.
bool ConnecteurAvecFEC()
{
    return ApplicationAvecDonneesComptables() && (ParamsPlug.ModeQuadraOd || ParamsPlug.ModedOdede);
}

void DemanderDonneesComptables()
{
    StructParamsPlug &p = ParamsPlug;
    // Both choices are cleared before any return, so an answer given for a former client is not
    // reused. At most one of them is true afterwards.
    p.ImportBalancePlug = false;
    p.ImportFECPlug = false;
    if (!ApplicationAvecDonneesComptables())
        return;
    // This application always takes the balance, so its user is not asked.
    if (EstApplication(IndiceZELSuite)) {
        p.ImportBalancePlug = true;
        return;
    }
    const bool oui = PoserQuestion(QStringLiteral("Voulez-vous récupérer les données comptables ?")) == rtl::IDYES;
    // The answer goes to one flag only. For application 2 on QuadraOd with the import type tidFEC,
    // a yes sets ImportFECPlug and leaves ImportBalancePlug false; with tidBalance it is the other
    // way round. A no leaves both false.
    if (ApplicationAvecFEC() && ConnecteurAvecFEC() && p.TypeImportDonness == TTypeImportDonnees::tidFEC)
        p.ImportFECPlug = oui;
    else
        p.ImportBalancePlug = oui;
}

void VerifierChoixHistorique(bool AvecDonneesComptables)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(QStringLiteral("General.VerifierChoixHistorique - deb"));
    p.ChoixHistoriquesCompta = false;
    // Reads the flags set by DemanderDonneesComptables, so it belongs after that call;
    // AvecDonneesComptables lets a caller ask the question without them. No question appears when
    // nothing is imported or the application keeps no history, and the choice is then false.
    if ((p.ImportBalancePlug || p.ImportFECPlug || AvecDonneesComptables) && ApplicationAvecHistorique())
        p.ChoixHistoriquesCompta =
            PoserQuestion(QStringLiteral("Voulez-vous récupérer l'historique ?\nSi vos périodes saisies à partir de "
                                         "N-1 sont différentes de celles en comptabilité, elles seront mises à jour.")) ==
            rtl::IDYES;
    EcrireLog(QStringLiteral("General.VerifierChoixHistorique - ParamsPlug.ChoixHistoriquesCompta = ") +
              Booleen(p.ChoixHistoriquesCompta));
    EcrireLog(QStringLiteral("General.VerifierChoixHistorique - fin"));
}

// ====================================================================== fiscal years, client file

void AffecterExercices()
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(QStringLiteral("AffecterExercices - Deb"));
    // Works on a copy: the connectors read TabExercices, while TabExercicesZEL keeps the
    // application's own years.
    p.TabExercices = p.TabExercicesZEL;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, p.TabExercices.size()); ++i) {
        const StructExercice &e = p.TabExercices[i];
        EcrireLog(QStringLiteral("AffecterExercices - TabExercices[%1] DateDebut = %2 - Duree = %3 - DateFin = %4")
                      .arg(i)
                      .arg(e.DateDebut)
                      .arg(e.Duree)
                      .arg(e.DateFin));
    }
    StructLiaisonComptaDossierPermanent &d = p.DossierPermanentLiaisonCompta;
    auto prendre = [&](const StructExercice &e) {
        d.DateDebExercice = e.DateDebut;
        d.DateClotureExercice = e.DateFin;
        d.DureeExercice = QString::number(e.Duree);
    };
    const ArrayExercice &t = p.TabExercices;
    // For application 6 the second row is taken first and the first row then replaces it if it has
    // a start date. With row 0 blank and row 1 running from 01/01/2023 to 31/12/2023, the closing
    // date becomes 31/12/2023. With no rows at all, the previous dates stay in place.
    if (EstApplication(6)) {
        if (t.size() > 1)
            prendre(t[1]);
        if (!t.empty() && !t[0].DateDebut.isEmpty())
            prendre(t[0]);
    } else if (!t.empty()) {
        prendre(t[0]);
    }
    EcrireLog(QStringLiteral("AffecterExercices - DateDebExercice = ") + d.DateDebExercice +
              QStringLiteral(" - DateClotureExercice = ") + d.DateClotureExercice +
              QStringLiteral(" - DureeExercice = ") + d.DureeExercice);
    EcrireLog(QStringLiteral("AffecterExercices - Fin"));
}

void ViderListeExercicesPlug()
{
    StructParamsPlug &p = ParamsPlug;
    // Sized from NombreExercicePlug, which must be set beforehand; a negative count is taken as 0
    // because it would turn into a huge size once converted.
    p.ListeExercicesPlug.resize(std::size_t(std::max(0, p.NombreExercicePlug)));
    for (StructExercice &e : p.ListeExercicesPlug) {
        e.CodeExercice.clear();
        e.DateDebut.clear();
        e.DateFin.clear();
        e.Duree = 0;
    }
}

void ViderTabExercicesPlug()
{
    ArrayExercice &t = ParamsPlug.TabExercicesZEL;
    // Always leaves five rows and spares the first. A table of three rows grows to five, with row
    // 0 as it was and rows 1 to 4 blank.
    t.resize(5);
    for (std::size_t i = 1; i < t.size(); ++i)
        t[i] = StructExercice();
}

bool CodeDossierSur(const QString &CodeDossier)
{
    // Refuses separators and double dots anywhere, so "CLI-001" passes while "..\autre" and "A..B"
    // do not. An empty code passes; the caller handles that case itself.
    return !CodeDossier.contains(u'/') && !CodeDossier.contains(u'\\') && !CodeDossier.contains(QStringLiteral(".."));
}

// Turns the folder template given on the command line into the client file's path, left in
// CabinetLiaisonCompta.CheminDossier. Placeholders are filled first, the folder is created or
// searched, and a new file name is built when no existing file was chosen.
void DeterminerFichierDossier(const QString &CodeDossier, bool DemanderOuvrir)
{
    StructCabinetLiaisonCompta &cabinet = ParamsPlug.CabinetLiaisonCompta;
    // Emptied at once, so each early return below means no path, not the path of the client
    // before.
    cabinet.CheminDossier.clear();
    const QString ext = RecupererExtensionDossier(-1);
    QString dossier;
    if (!RepertoireDefaut(dossier) || dossier.isEmpty())
        return;
    dossier = AjouterAntiSlash(dossier);
    const bool avecGroupe = Remplacer(dossier, QStringLiteral("[groupe_dossier]"), GroupeDossier);
    // Noted before the replacement, which would remove the placeholder from the text.
    const bool codeDemande = dossier.contains(QStringLiteral("[code_dossier]"), Qt::CaseInsensitive);
    // The code comes from the outside product: it may name a client's own folder, nothing else.
    if (codeDemande && !CodeDossier.isEmpty() && !CodeDossierSur(CodeDossier)) {
        EcrireLog(QStringLiteral("DeterminerFichierDossier - code dossier refusé = ") + CodeDossier);
        return;
    }
    const bool avecCode = Remplacer(dossier, QStringLiteral("[code_dossier]"), CodeDossier);
    // A template in which nothing was replaced would be one folder common to all clients, so it is
    // not used. "D:\Dossiers\[code_dossier]" with the code 0042 gives the folder 0042 under
    // D:\Dossiers; with an empty code and no group the method stops here.
    if (!avecGroupe && !avecCode)
        return;

    if (!QFileInfo(dossier).isDir()) {
        // Creates missing parent folders too. A folder just created holds no file, so the user is
        // not asked about opening one.
        QDir().mkpath(dossier);
    } else if (DemanderOuvrir) {
        rtl::TStringList fichiers;
        ListerFichiers(dossier, fichiers, QStringLiteral("*.") + ext, false, false, false);
        // A single file is offered by name; several lead to a file dialogue that starts in this
        // folder.
        if (fichiers.Count() == 1) {
            if (PoserQuestion(QStringLiteral("Voulez-vous ouvrir le dossier ") + fichiers[0] + QStringLiteral(" existant ?"),
                              true) == rtl::IDYES)
                cabinet.CheminDossier = ConstruireChemin(dossier, fichiers[0]);
        } else if (fichiers.Count() > 1) {
            if (PoserQuestion(QStringLiteral("Voulez-vous ouvrir un dossier existant ?"), true) == rtl::IDYES) {
                QString choisi;
                if (ChoisirFichier(dossier, choisi, ext,
                                   RecupererFiltreFichier(QStringLiteral("Dossiers ") + RecupererNomApplication()),
                                   QStringLiteral("Ouvrir un dossier")))
                    cabinet.CheminDossier = choisi;
            }
        }
    }
    // Also reached when the user declines, cancels the dialogue or was not asked: the path is then
    // built from the code, whether or not such a file exists.
    if (cabinet.CheminDossier.isEmpty())
        cabinet.CheminDossier = ConstruireNomFichier(dossier, CodeDossier, ext);
}

bool VerifierCodeDossier(QString &Code, const ArrayDossierPlug &TabClients)
{
    const StructParamsPlug &p = ParamsPlug;
    // The code in the link settings comes before the one in the cabinet's settings, and the
    // caller's own Code is kept only when both are empty.
    if (!p.LiaisonComptaCodeDossier.isEmpty())
        Code = p.LiaisonComptaCodeDossier;
    else if (!p.CabinetLiaisonCompta.CodeDossier.isEmpty())
        Code = p.CabinetLiaisonCompta.CodeDossier;
    if (Code.isEmpty())
        return true;
    for (const StrucDossierPlug &client : TabClients) {
        // In FULLL mode the known value is the client's name, so it is compared with Nom and then
        // replaced by the matching code. The comparison is exact, case included.
        if ((p.ModeFULLL ? client.Nom : client.Code) == Code) {
            if (p.ModeFULLL)
                Code = client.Code;
            return true;
        }
    }
    AfficherInformation(QStringLiteral("Le code dossier ") + Code + QStringLiteral(" n'a pas été trouvé."));
    Code.clear();
    // An unknown code is cleared and reported, yet the answer is true as long as there are clients
    // in the list; false means that there are none. Callers must therefore look at Code too.
    return !TabClients.empty();
}

// ====================================================================== exclusions, switches

namespace {
QString DossiersExclusActifs()
{
    // Reads through the pointer ParamsPlugActif, which may be null, rather than ParamsPlug. No
    // active connector gives an empty text, which both callers take as no exclusion.
    const StructParamsPlug *p = ParamsPlugActif;
    if (!p || !ArrayPlug::InRange(p->PlugActif))
        return {};
    return p->TabPlugs[p->PlugActif].DossiersExclus;
}
} // namespace

bool ChargerListeDossiersExclus(rtl::TStringList &Liste)
{
    const QString exclus = DossiersExclusActifs();
    EcrireLog(QStringLiteral("Dossiers exclus : ") + exclus);
    if (exclus.isEmpty())
        return false;
    // Sorting is turned off so that the entries keep the order of the setting. When nothing is
    // excluded, the method returns earlier and Liste is left as it was.
    Liste.SetSorted(false);
    DecouperChaineLignes(exclus, Liste, u',');
    return true;
}

void RetirerDossiersExclus(rtl::TStringList *Liste)
{
    const QString exclus = DossiersExclusActifs();
    if (!Liste || exclus.isEmpty())
        return;
    rtl::TStringList items;
    DecouperChaineLignes(exclus, items, u',');
    for (int i = 0; i < items.Count(); ++i) {
        const QString code = items[i];
        if (code.isEmpty())
            continue;
        // Each excluded code removes the first entry equal to it, case ignored. "A1,B2" applied to
        // a1, C3, B2 leaves C3. The break follows the deletion because the indexes after j have
        // moved.
        for (int j = 0; j < Liste->Count(); ++j)
            if ((*Liste)[j].compare(code, Qt::CaseInsensitive) == 0) {
                Liste->Delete(j);
                break;
            }
    }
}

namespace {
// The parameter file opened read-only for one look-up, closed in every case.
template <class F>
void AvecFichierParams(F &&Lecture)
{
    TFichierInfosParams fichier;
    fichier.SetLectureSeule(true);
    try {
        // When the file does not open, Lecture is not called at all, so callers set their default
        // result before coming here.
        if (fichier.OuvrirFichier(ParamsPlug.NomDossiersZEL))
            Lecture(fichier.Fic());
    } catch (...) {
        fichier.FermerFichier();
        throw;
    }
    fichier.FermerFichier();
}

// Section names in the file are the connector's GUID in braces and upper case. The reading
// functions both go through here so that they look for the same text.
QString SectionGuid(const QUuid &Guid) { return Guid.toString(QUuid::WithBraces).toUpper(); }
} // namespace

bool ConnecteurDansFichierParams()
{
    bool trouve = false;
    AvecFichierParams([&](TFichierApp &f) {
        for (int i = PremierPlug; i <= DernierPlug && !trouve; ++i) {
            const QUuid guid = ParamsPlug.TabPlugs[i].ConnecteurGuid;
            // Connectors without a GUID are passed over, and the loop ends at the first section
            // found. Without a file the answer stays false.
            trouve = !guid.isNull() && f.SectionExists(SectionGuid(guid));
        }
    });
    return trouve;
}

void LireEtatsConnecteurs()
{
    // Without a file every switch reads off.
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        // This first pass runs before the file is opened, so a switch left on by an earlier read
        // cannot survive a missing file. A negative slot means that the GUID belongs to no
        // connector here.
        const int slot = IndicePlugDepuisGuid(guid);
        if (slot >= 0)
            ParamsPlug.TabPlugs[slot].ConnecteurActif = false;
    }
    AvecFichierParams([&](TFichierApp &f) {
        for (const QUuid &guid : GuidsSectionsConnecteurs) {
            const int slot = IndicePlugDepuisGuid(guid);
            if (slot < 0)
                continue;
            bool actif = false;
            // A missing section or value reads as off through the default given last.
            f.LireCoche(SectionGuid(guid), QStringLiteral("Actif"), actif, false);
            ParamsPlug.TabPlugs[slot].ConnecteurActif = actif;
        }
    });
}

// ====================================================================== tokens

namespace {

// The writes of one sign-in: each value stored unless it is its default, and the names
// stored, so that the rest of the key can go.
class EcritureJetons {
public:
    // Keeps a reference only: the registry object must outlive this one and have its key open for
    // writing.
    explicit EcritureJetons(TPersoRegistry &Registre) : fRegistre(Registre) {}
    void Chaine(const QString &Nom, const QString &Valeur)
    {
        if (Valeur.isEmpty())
            return;
        fRegistre.EcrireChaine(Nom, Valeur, QString());
        // Registry value names ignore case, and this file itself uses both "Jeton" and "jeton", so
        // names are remembered case-folded to compare correctly later.
        fEcrits.insert(Nom.toCaseFolded());
    }
    void Protegee(const QString &Nom, const QString &Valeur)
    {
        // Tested before protection, so that an empty token is left out instead of being stored in
        // protected form.
        if (!Valeur.isEmpty())
            Chaine(Nom, ProtegerValeurParametre(Valeur));
    }
    void Entier(const QString &Nom, std::int32_t Valeur)
    {
        // A zero is not written, so RetirerLeReste deletes any older value of that name and a
        // later read falls back to 0.
        if (Valeur == 0)
            return;
        fRegistre.EcrireEntier(Nom, Valeur, 0);
        fEcrits.insert(Nom.toCaseFolded());
    }
    void DateHeure(const QString &Nom, double Valeur)
    {
        if (Valeur == 0)
            return;
        fRegistre.EcrireDateTime(Nom, Valeur, 0);
        fEcrits.insert(Nom.toCaseFolded());
    }
    // Everything else the key holds belonged to a former sign-in.
    void RetirerLeReste()
    {
        // Call it after all the writes, since whatever was not written by then is deleted. If the
        // key held Jeton, RefreshJeton and DateJeton and the new sign-in wrote Jeton and
        // DateJeton, RefreshJeton goes.
        for (const QString &nom : fRegistre.GetValueNames())
            if (!fEcrits.count(nom.toCaseFolded()))
                fRegistre.DeleteValue(nom);
    }

private:
    TPersoRegistry &fRegistre;
    std::set<QString> fEcrits;
};

// A missing value comes back as an empty text and takes the same path through
// LireValeurParametreProtegee as a stored one.
QString LireProtegee(TPersoRegistry &Registre, const QString &Nom)
{
    QString valeur;
    Registre.LireChaine(Nom, valeur, QString());
    return LireValeurParametreProtegee(valeur);
}

} // namespace

bool EcrireJetonsPlug(const QString &Name, const QString &Jeton, const QString &JetonOAuth2,
                      const QString &RefreshOAuth2)
{
    const StructParamsPlug &p = ParamsPlug;
    // The OAuth2 pair counts only when complete; with one half missing, Jeton is used instead.
    const bool oauth2 = !JetonOAuth2.isEmpty() && !RefreshOAuth2.isEmpty();
    // With nothing to store the method stops before opening the key, so the tokens of the former
    // sign-in stay as they are.
    if (!oauth2 && Jeton.isEmpty()) {
        EcrireLog(QStringLiteral("General.EcrireJetonsPlug - aucun jeton à enregistrer pour ") + Name);
        return false;
    }
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    // The second argument creates the key when it does not exist yet, as on a first sign-in.
    if (!registre.OpenKey(CleZEL + Name, true))
        return false;
    EcritureJetons ecriture(registre);
    if (p.ModeCegidOd) {
        ecriture.Chaine(QStringLiteral("Login"), p.LoginCegidOd);
        ecriture.Chaine(QStringLiteral("Id"), p.IdUtilisateurCegidOd);
    }
    if (oauth2) {
        ecriture.Protegee(QStringLiteral("Jeton"), JetonOAuth2);
        ecriture.Protegee(QStringLiteral("RefreshJeton"), RefreshOAuth2);
    } else {
        ecriture.Protegee(QStringLiteral("Jeton"), Jeton);
        // Lifetime, dates and the Pennylane refresh token come from ParamsPlug, so the caller must
        // have updated them first. For Pennylane the key ends up with Jeton,
        // ExpirationJetonPennylane, RefreshJeton and DateJetonPennylane, less any that are empty
        // or zero.
        if (p.ModeMyUnisoft) {
            ecriture.Chaine(QStringLiteral("ExpirationJeton"), p.ExpirationJetonMyUnisoft);
        } else if (p.ModePennylane) {
            ecriture.Entier(QStringLiteral("ExpirationJetonPennylane"), p.ExpirationPennylane);
            ecriture.Protegee(QStringLiteral("RefreshJeton"), p.RefreshJetonPennylane);
            ecriture.DateHeure(QStringLiteral("DateJetonPennylane"), p.DateHeureJetonPennylane);
        } else if (p.ModeQuadraOd) {
            ecriture.Chaine(QStringLiteral("DateJeton"), p.DateJetonQuadraOd);
        }
    }
    // After the last write, and only once the key is open, so old values go just when new ones
    // have replaced them.
    ecriture.RetirerLeReste();
    registre.CloseKey();
    return true;
}

void LireJetonsPlug(const QString &Name)
{
    StructParamsPlug &p = ParamsPlug;
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    // No key means no stored sign-in: the method returns and the token fields of ParamsPlug keep
    // their present values.
    if (!registre.OpenKeyReadOnly(CleZEL + Name))
        return;
    // The mode flag selects the fields and Name only the key, so the two must belong to the same
    // connector.
    if (p.ModeQuadraOd) {
        p.JetonQuadraOd = LireProtegee(registre, QStringLiteral("Jeton"));
        registre.LireChaine(QStringLiteral("DateJeton"), p.DateJetonQuadraOd, QString());
    } else if (p.ModeCegidOd) {
        registre.LireChaine(QStringLiteral("Login"), p.LoginCegidOd, QString());
        registre.LireChaine(QStringLiteral("Id"), p.IdUtilisateurCegidOd, QString());
        p.JetonCegidOd = LireProtegee(registre, QStringLiteral("jeton"));
        p.RefresJetonCegidOd = LireProtegee(registre, QStringLiteral("RefreshJeton"));
    } else if (p.ModeMyUnisoft) {
        p.JetonMyUnisoft = LireProtegee(registre, QStringLiteral("jeton"));
        registre.LireChaine(QStringLiteral("ExpirationJeton"), p.ExpirationJetonMyUnisoft, QString());
    } else if (p.ModePennylane) {
        p.JetonPennylane = LireProtegee(registre, QStringLiteral("jeton"));
        p.RefreshJetonPennylane = LireProtegee(registre, QStringLiteral("RefreshJeton"));
        // A missing lifetime or date reads as 0, which VerifierJetonPennylane treats as expired,
        // so the user is asked to sign in again.
        registre.LireEntier(QStringLiteral("ExpirationJetonPennylane"), p.ExpirationPennylane, 0);
        double date = 0;
        registre.LireDateTime(QStringLiteral("DateJetonPennylane"), date, 0);
        p.DateHeureJetonPennylane = date;
    }
    registre.CloseKey();
}

// ====================================================================== helpers

rtl::TDateTime DateISOVersDateTime(const QString &Texte)
{
    // Reads by position: in "2023-12-31T00:00:00.000Z" the year is taken at 0, the month at 5 and
    // the day at 8, and the time is ignored. Text without digits in those places raises an
    // exception, which GetExercicesPennylane catches.
    return rtl::EncodeDate(rtl::StrToInt(Texte.mid(0, 4)), rtl::StrToInt(Texte.mid(5, 2)),
                           rtl::StrToInt(Texte.mid(8, 2)));
}

QString DateTimeVersDateISO(rtl::TDateTime Date) { return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), Date); }

bool DateFinExerciceTrouvee(bool &Trouve, rtl::TDateTime A, rtl::TDateTime B)
{
    // Works as a latch across calls: once A equals B, Trouve stays true and each later call
    // answers true whatever its dates. The caller sets Trouve to false before a new series.
    if (Trouve || A == B) {
        Trouve = true;
        return true;
    }
    return false;
}

QString ExtraireTexteEntre(const QString &Texte, const QString &Debut, const QString &Fin)
{
    const int position = Texte.indexOf(Debut);
    if (position < 0)
        return {};
    // A one-character Debut stays in the result, a longer one is left out. With "{" and "}", the
    // text "a{x}b" gives "{x}".
    QString reste = Debut.size() < 2 ? Texte.mid(position) : Texte.mid(position + Debut.size());
    if (Debut == Fin)
        reste.remove(0, 1);
    const int k = reste.indexOf(Fin);
    // When Fin is not found, everything after the start is returned.
    if (k >= 0)
        reste = reste.left(k + 1);
    return reste;
}

rtl::TFormatSettings FormatSettingsFR()
{
    // A local copy is changed, so the formats used by the rest of the process stay as they are.
    rtl::TFormatSettings settings = rtl::FormatSettings();
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.DateSeparator = u'/';
    settings.DecimalSeparator = u',';
    return settings;
}

// Case is ignored. An empty list gives false, while an empty prefix matches any text.
bool CommenceParUnDe(const QString &Texte, const QStringList &Prefixes)
{
    for (const QString &prefixe : Prefixes)
        if (Texte.startsWith(prefixe, Qt::CaseInsensitive))
            return true;
    return false;
}

QString ReglageConnecteur(const char *Nom, const QString &Defaut)
{
    const QString valeur = qEnvironmentVariable(Nom);
    // A variable that is set but empty counts as unset, so a default cannot be blanked from the
    // environment. It is read at each call, with no copy kept.
    return valeur.isEmpty() ? Defaut : valeur;
}
