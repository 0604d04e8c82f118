/*
 * Tests the catalogue of accounting connectors: descriptors built from a GUID, the global list
 * loaded from the settings record and its parameter file, and the editors of excluded folders. The
 * loading tests fill ParamsPlug, write switches to a file in the test's own folder, load
 * ListeConnecteurs, then check order, state or the file. The picking tests install dialog
 * callbacks and a scripted data module whose counters in gScript show when modules are made and
 * freed. Record, list, callbacks and gScript are global, so the fixture prepares them before a
 * test and takes the callbacks and the list's content away after it.
 */
#include "connectors/GlobalListeConnecteurs.h"

#include "connectors/GlobalFichierDossiersZEL.h"
#include "foundation/GlobalFichierParams.h"
#include "platform/rtl/Exceptions.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/support/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>

namespace {

QUuid G(const char *texte) { return QUuid::fromString(QLatin1String(texte)); }
const QUuid Fulll = G("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}");
const QUuid SageCoala = G("{095861C0-3DCD-4E93-8D7E-8995AA9EF5BB}");
const QUuid ACDComptaExpert = G("{0C4F2591-7D7C-4EAA-8D79-02B844467DA4}");
const QUuid ACDDodede = G("{B63E4FF1-B2B8-497F-9BCF-7F656BABA5EF}");
const QUuid CegidPGI = G("{FD6711E6-0495-4D60-B2D6-51E601BEAC58}");
const QUuid CegidOnDemand = G("{CC7F51C2-9D64-48E6-8AB0-CB7AF95D4633}");
const QUuid Quadratus = G("{8EBF7519-1705-4775-A98E-5844A0F501BA}");
const QUuid MyUnisoft = G("{E6947984-EAEF-4CFE-8779-56D91C63AC86}");
const QUuid Pennylane = G("{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}");
const QUuid QuadraOnDemand = G("{14916014-27CC-420A-8E71-78B3DC272124}");

// The name of a connector's section in the parameter file: its GUID with braces, in upper case.
// QUuid writes its digits in lower case, hence the conversion.
QString Section(const QUuid &guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

QStringList Libelles(const TListeConnecteurs &liste)
{
    QStringList libelles;
    for (const auto &c : liste)
        libelles << c->Libelle();
    return libelles;
}

// The data module of Sage Coala or Cegid Quadratus as the exclusion editor sees it: the
// folder codes, then one folder per code; each step can fail.
struct ScriptDossiers {
    QStringList codes{"C1", "C2", "C3"};
    bool listeLue = true;
    bool leverDansListe = false;
    bool tableLue = true;
    // crees counts the modules built since the last reset and vivants those that still exist.
    // Together they tell a module that was kept from one that was freed and built again.
    int crees = 0;
    int vivants = 0;
    // Written by the thread that reads the folder list and looked at once the pick has returned. A
    // default id means that the list was never asked for.
    std::thread::id filListe;
};
ScriptDossiers gScript;

class ModuleDossiers : public TDataModuleConnexionPlug {
public:
    ModuleDossiers()
    {
        ++gScript.crees;
        ++gScript.vivants;
    }
    ~ModuleDossiers() override { --gScript.vivants; }
    bool RecupererListeClients(rtl::TStringList &Liste, bool DossiersAExclure) override
    {
        EXPECT_FALSE(DossiersAExclure);
        gScript.filListe = std::this_thread::get_id();
        // Raised before any code is added, in the thread that reads the list. The failure test
        // expects its text in an error box, so the exception has to get from that thread to the
        // caller.
        if (gScript.leverDansListe)
            throw rtl::EOSError(QStringLiteral("base illisible"));
        Liste.AddStrings(gScript.codes);
        return gScript.listeLue;
    }
    bool RecupererTabClients(rtl::TStringList &Liste, ArrayDossierPlug &Table) override
    {
        Table.clear();
        // The rows are built from the codes just read, and they are there even when tableLue is
        // false. The caller therefore has to go by the result, not by whether the table is empty.
        for (int i = 0; i < Liste.Count(); ++i)
            Table.push_back({Liste[i], QStringLiteral("Nom ") + Liste[i], QStringLiteral("Ville"), QString(), false});
        return gScript.tableLue;
    }
};

class Catalogue : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        // Each test gets a numbered folder of its own. Several tests check whether the parameter
        // file exists or was replaced, and a file left by an earlier test would falsify that.
        static int n = 0;
        fDossier = zeltest::SandboxRoot() + QStringLiteral("/catalogue-%1").arg(++n);
        QDir().mkpath(fDossier);
        qputenv("ZEL_PROTECTED_DATA_KEY", (fDossier + "/cle/protected-data.key").toLocal8Bit());
        ParamsPlug.CheminFichiersParametrage = fDossier + "/Parametrage";
        ParamsPlug.NomDossiersZEL = ParamsPlug.CheminFichiersParametrage + "/Dossier.lzel";
        // No active connector, so a load has nothing to carry over into the parameter file unless
        // the test chooses a slot itself.
        ParamsPlug.PlugActif = -1;
        gScript = ScriptDossiers();
    }
    void TearDown() override
    {
        // The list is global and would otherwise carry its descriptors into the next test. The
        // callbacks taken away below capture local variables of the test body by reference, so
        // they must not stay installed once that body has ended.
        ListeConnecteurs.Vider();
        DefinirSaisieListeExclusion(nullptr);
        DefinirSelectionDossiersAExclure(nullptr);
        for (const QUuid &guid : GuidsSectionsConnecteurs)
            DefinirParametrageConnecteur(guid, nullptr);
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
        ConnecteursTest::TearDown();
    }

    // A parameter file as an application writes it: sections of keys.
    void EcrireFichier(const QList<std::tuple<QString, QString, QString>> &valeurs)
    {
        // SetUp makes the test's folder but not the Parametrage folder inside it, so it is made
        // here before the file is written.
        QDir().mkpath(ParamsPlug.CheminFichiersParametrage);
        TFichierInfosParams f;
        f.CreerFichier(ParamsPlug.NomDossiersZEL);
        for (const auto &[section, cle, valeur] : valeurs)
            f.Fic().WriteString(section, cle, valeur);
        f.EcrireFichier(true);
    }
    // The switches of these connectors on in the parameter file, the others off.
    void ActiverDansFichier(const QList<QUuid> &actifs)
    {
        // All the connectors get a section, also those that are off. A file that already has a
        // connector section is not migrated on loading, so the switches are read exactly as
        // written here.
        QList<std::tuple<QString, QString, QString>> valeurs;
        for (const QUuid &guid : GuidsSectionsConnecteurs)
            valeurs.append({Section(guid), QStringLiteral("Actif"), actifs.contains(guid) ? "1" : "0"});
        EcrireFichier(valeurs);
    }
    QString Valeur(const QString &section, const QString &cle)
    {
        // Reads the file afresh, so the answer is what was saved and not what is in memory. The
        // two marker texts make a missing file and a missing key look different in a failed
        // comparison.
        TFichierInfosParams f;
        if (!f.OuvrirFichier(ParamsPlug.NomDossiersZEL))
            return QStringLiteral("<pas de fichier>");
        return f.Fic().ReadString(section, cle, QStringLiteral("<absente>"));
    }
    // The file's identity: a save replaces the file, so a new inode means it was written.
    ino_t Inode() const
    {
        // 0 stands for a missing file. Comparing two results therefore covers a file that was
        // created as well as one that was replaced.
        struct stat s {};
        return ::stat(QFile::encodeName(ParamsPlug.NomDossiersZEL).constData(), &s) == 0 ? s.st_ino : 0;
    }
    // The scripted module stands for the connector of that descriptor.
    void ModulesDossiers()
    {
        // Both modules use the same class and so the same counters. A test must have no module
        // alive when it resets gScript: a later destruction would take vivants below zero.
        for (TModulePlug m : {TModulePlug::COALA, TModulePlug::Quadra})
            DefinirFabriqueModulePlug(m, [] { return new ModuleDossiers; });
    }

    QString fDossier;
};

// ====================================================================== descriptors

TEST_F(Catalogue, EachDescriptorFromItsSlotAndItsOwnTexts)
{
    struct Row {
        QUuid guid;
        const std::type_info &classe;
        const char *libelle;
        int tri;
        TConnecteurImports imports;
        const char *logo;
        const char *aide;
        const char *caption;
        const char *hint;
        const char *menu;
    } rows[] = {
        {Fulll, typeid(TConnecteurFulll), "Fulll", 2, ciImportBalance, "LogoFulll", "articles/101000362316",
         "Rechercher un client (Comptabilité FULLL)", "Rechercher un client depuis la comptabilité FULLL",
         "Importer à partir d'un dossier FULLL"},
        {SageCoala, typeid(TConnecteurSageCoala), "Sage Coala", 7, ciImportBalance, "LogoSageCoala",
         "articles/101000362317", "Rechercher un client (Comptabilité COALA)",
         "Rechercher un client depuis la comptabilité COALA", "Importer à partir d'un dossier COALA"},
        {ACDComptaExpert, typeid(TConnecteurACDComptaExpert), "ACD ComptaExpert", 6, ciImportBalance, "LogoACD",
         "articles/101000360312", "Rechercher un client (Comptabilité ACD)",
         "Rechercher un client depuis la comptabilité ACD", "Importer à partir d'un dossier ACD"},
        {ACDDodede, typeid(TConnecteurACDDodede), "ACD Dodede", 0, ciImportBalance | ciImportFEC, "LogoACD",
         "articles/101000510916", "Rechercher un client (DOdede)", "Rechercher un client depuis DOdede",
         "Importer balance à partir d'un dossier ACD Dodede"},
        {CegidPGI, typeid(TConnecteurCegidPGIExpert), "Cegid PGI Expert", 9, ciImportBalance, "LogoCegid",
         "articles/101000360624", "Rechercher un client (Comptabilité PGI)",
         "Rechercher un client depuis la comptabilité PGI", "Importer à partir d'un dossier PGI"},
        {CegidOnDemand, typeid(TConnecteurCegidOnDemand), "Cegid On Demand", 4, ciImportBalance, "LogoCegid",
         "articles/101000362370", "Rechercher un client (Comptabilité CEGID On Demand)",
         "Rechercher un client depuis la comptabilité CEGID On Demand", "Importer à partir d'un dossier CEGID On Demand"},
        {Quadratus, typeid(TConnecteurCegidQuadratus), "Cegid Quadratus", 8, ciImportBalance, "LogoCegid",
         "articles/101000362263", "Rechercher un client (Comptabilité QUADRA)",
         "Rechercher un client depuis la comptabilité QUADRA", "Importer à partir d'un dossier QUADRA"},
        {MyUnisoft, typeid(TConnecteurMyUnisoft), "MyUnisoft", 5, ciImportBalance, "LogoMyUnisoft",
         "folders/101000193414", "Rechercher un client", "Rechercher un client",
         "Importer à partir d'un dossier MyUnisoft"},
        {Pennylane, typeid(TConnecteurPennylane), "Pennylane", 1, ciImportBalance, "LogoPennylane",
         "articles/101000516019", "Rechercher un client (Pennylane)", "Rechercher un client depuis Pennylane",
         "Importer à partir d'un dossier Pennylane"},
        {QuadraOnDemand, typeid(TConnecteurQuadraOnDemand), "Quadra On Demand", 3, ciImportBalance | ciImportFEC,
         "LogoCegid", "articles/101000362337", "Rechercher un client (QUADRA On Demand)",
         "Rechercher un client depuis la comptabilité QUADRA On Demand",
         "Importer balance à partir d'un dossier Quadra On Demand"},
    };
    // The switch comes from the slot; the descriptor is off until the calling application's
    // file says otherwise.
    ParamsPlug.TabPlugs[IndicePlugDepuisGuid(Pennylane)].ConnecteurActif = true;
    // Each descriptor is created on its own, outside the list, so these checks do not depend on a
    // load or on sorting.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.libelle);
        const auto c = CreerConnecteur(r.guid);
        ASSERT_TRUE(c);
        // Through a reference to a polymorphic class typeid gives the class of the object itself,
        // so this checks that the GUID led to the right derived class.
        const TConnecteur &objet = *c;
        EXPECT_TRUE(typeid(objet) == r.classe) << typeid(objet).name();
        EXPECT_EQ(c->Guid(), r.guid);
        EXPECT_EQ(c->Libelle(), QString::fromUtf8(r.libelle));
        // A descriptor that is ready has its index lowered by the number of descriptors in the
        // list, which puts it ahead of the others once the list is loaded. Pennylane is the one
        // switched on here. In a list of ten its index 1 would become -9.
        EXPECT_EQ(c->IndiceTri(), r.guid == Pennylane ? r.tri - ListeConnecteurs.Count() : r.tri);
        EXPECT_EQ(c->Imports(), r.imports);
        EXPECT_EQ(c->Logo(), QString::fromUtf8(r.logo));
        EXPECT_EQ(c->Actif(), r.guid == Pennylane);
        EXPECT_TRUE(c->Visible());
        EXPECT_FALSE(c->AfficherViaOrvane());
        EXPECT_EQ(c->UrlFreshDesk(), HoteCentreAide + "/support/solutions/" + r.aide);
        EXPECT_EQ(c->RechercherClientCaption(), QString::fromUtf8(r.caption));
        EXPECT_EQ(c->RechercherClientHint(), QString::fromUtf8(r.hint));
        EXPECT_EQ(c->MenuImporterLabel(), QString::fromUtf8(r.menu));
        EXPECT_EQ(c->MenuBalanceFecN_1DossierLabel(), "Balance N-1 + Dossier " + QString::fromUtf8(r.libelle));
        EXPECT_EQ(c->MenuBalanceRealiseLabel(), "Balance Réalisé " + QString::fromUtf8(r.libelle));
        // The name is the label without its blanks followed by the 32 hexadecimal digits of the
        // GUID in upper case. The two checks look at each end separately; the exact text for Fulll
        // comes after the loop.
        const QString nom = c->Name();
        EXPECT_TRUE(nom.startsWith(QString::fromUtf8(r.libelle).remove(u' '))) << nom;
        EXPECT_TRUE(nom.endsWith(Section(r.guid).remove(u'-').remove(u'{').remove(u'}'))) << nom;
    }
    EXPECT_EQ(CreerConnecteur(Fulll)->Name(), "FulllCAB7E0C5E7CF4637B5D3738C4C2263CC");

    // The calling application's slot values win over the constant table.
    StructPlug &slot = ParamsPlug.TabPlugs[IndicePlugDepuisGuid(Fulll)];
    slot.ConnecteurLibelle = QStringLiteral("Mon Fulll");
    slot.ConnecteurIndiceTri = 42;
    slot.ConnecteurImportBalance = false;
    slot.ConnecteurImportFec = true;
    slot.ConnecteurLogo = QStringLiteral("Autre");
    // Created after the slot was changed, so the descriptor has the new values. Its name follows
    // the changed label as well: "Mon Fulll" loses its blank and becomes "MonFulll" before the
    // digits.
    const auto fulll = CreerConnecteur(Fulll);
    EXPECT_EQ(fulll->Libelle(), "Mon Fulll");
    EXPECT_EQ(fulll->IndiceTri(), 42);
    EXPECT_EQ(fulll->Imports(), TConnecteurImports(ciImportFEC));
    EXPECT_EQ(fulll->Logo(), "Autre");
    EXPECT_EQ(fulll->Name(), "MonFulllCAB7E0C5E7CF4637B5D3738C4C2263CC");

    // Only the ten GUIDs have a descriptor.
    EXPECT_FALSE(CreerConnecteur(QUuid()));
    // Differs from Fulll in the last digit alone, so a near match must not be accepted.
    EXPECT_FALSE(CreerConnecteur(G("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CD}")));
}

TEST_F(Catalogue, ABaseDescriptorKeepsItsDefaults)
{
    // The base class has no slot behind it. It is active and visible by default, yet it is not
    // configured and has no settings dialog, so a derived class has to supply those.
    TConnecteur base;
    EXPECT_TRUE(base.Guid().isNull());
    EXPECT_TRUE(base.Libelle().isEmpty());
    EXPECT_EQ(base.Imports(), TConnecteurImports());
    EXPECT_TRUE(base.Actif());
    EXPECT_TRUE(base.Visible());
    EXPECT_EQ(base.UrlFreshDesk(), HoteCentreAide + "/support/solutions/folders/101000193414");
    EXPECT_FALSE(base.EstConfigure());
    EXPECT_FALSE(base.Configurer());
    EXPECT_EQ(base.ListeDossiersExclus(), "");
    EXPECT_EQ(base.AfficherListeDossiersAExclureDepuisLogicielDeCompta("A,B"), "");
    // An empty label adds nothing in front, which leaves the 32 zeros of the null GUID.
    EXPECT_EQ(base.Name(), "00000000000000000000000000000000");
}

TEST_F(Catalogue, TheImportTypeChangesTheMenusOfTheTwoFecConnectors)
{
    for (const QUuid &guid : {ACDDodede, QuadraOnDemand}) {
        const auto c = CreerConnecteur(guid);
        // The cast to a reference throws when the descriptor is not of that class, so a wrong
        // class fails the test instead of giving a null pointer to follow.
        auto &type = dynamic_cast<TConnecteurAvecTypeImport &>(*c);
        EXPECT_EQ(type.TypeImportDonnees(), TTypeImportDonnees::tidBalance);
        type.SetTypeImportDonnees(TTypeImportDonnees::tidFEC);
        // The text ends with its blank: no second one before the label.
        EXPECT_EQ(c->MenuImporterLabel(), "Importer FEC à partir d'un dossier " + c->Libelle());
        EXPECT_EQ(c->MenuBalanceFecN_1DossierLabel(), "FEC N-1 + Dossier " + c->Libelle());
        // The import type changes the import menu and the N-1 menu, but this label says "Balance"
        // for both types.
        EXPECT_EQ(c->MenuBalanceRealiseLabel(), "Balance Réalisé " + c->Libelle());
    }
    // The import type belongs to the object. A new descriptor of the same connector starts with
    // the balance again, whatever was set on the earlier one.
    EXPECT_EQ(CreerConnecteur(QuadraOnDemand)->MenuImporterLabel(), "Importer balance à partir d'un dossier Quadra On Demand");
}

TEST_F(Catalogue, ConfiguredFromTheSettingsRecord)
{
    const QString exe = fDossier + "/EspaceExpertClient.exe";
    const QString cpta = fDossier + "/CPTA";
    QDir().mkpath(cpta);
    // Opening for writing creates the file, and it is closed when the temporary object goes. It
    // stays empty: the test "Coala fichier" needs a file that exists, not one with content.
    QFile(exe).open(QIODevice::WriteOnly);
    QFile::link(exe, fDossier + "/lien.exe");
    QFile::link(cpta, fDossier + "/lienCPTA");
    // The target is never created, so this link leads nowhere. A link counts by what it points to:
    // the one to a real file is accepted and this one is not.
    QFile::link(fDossier + "/absent.exe", fDossier + "/lienMort.exe");

    struct Row {
        const char *cas;
        QUuid guid;
        std::function<void(StructParamsPlug &)> regler;
        bool configure;
    } rows[] = {
        {"Coala sans chemin", SageCoala, [](StructParamsPlug &) {}, false},
        {"Coala fichier absent", SageCoala, [&](StructParamsPlug &p) { p.CoalaEmplacementExecutable = fDossier + "/absent.exe"; }, false},
        {"Coala dossier", SageCoala, [&](StructParamsPlug &p) { p.CoalaEmplacementExecutable = cpta; }, false},
        {"Coala fichier", SageCoala, [&](StructParamsPlug &p) { p.CoalaEmplacementExecutable = exe; }, true},
        {"Coala lien", SageCoala, [&](StructParamsPlug &p) { p.CoalaEmplacementExecutable = fDossier + "/lien.exe"; }, true},
        {"Coala lien mort", SageCoala, [&](StructParamsPlug &p) { p.CoalaEmplacementExecutable = fDossier + "/lienMort.exe"; }, false},
        {"Quadratus sans dossier", Quadratus, [](StructParamsPlug &) {}, false},
        {"Quadratus absent", Quadratus, [&](StructParamsPlug &p) { p.CegidQuadratusRepertoireCPTA = fDossier + "/nulle"; }, false},
        {"Quadratus fichier", Quadratus, [&](StructParamsPlug &p) { p.CegidQuadratusRepertoireCPTA = exe; }, false},
        {"Quadratus dossier", Quadratus, [&](StructParamsPlug &p) { p.CegidQuadratusRepertoireCPTA = cpta; }, true},
        {"Quadratus lien", Quadratus, [&](StructParamsPlug &p) { p.CegidQuadratusRepertoireCPTA = fDossier + "/lienCPTA"; }, true},
        {"PGI complet", CegidPGI, [](StructParamsPlug &p) { p.CegidPGIServeur = "SRV"; p.CegidPGILogin = "sa"; p.CegidPGIMotDePasse = "x"; }, true},
        {"PGI sans mot de passe", CegidPGI, [](StructParamsPlug &p) { p.CegidPGIServeur = "SRV"; p.CegidPGILogin = "sa"; }, false},
        {"PGI sans login", CegidPGI, [](StructParamsPlug &p) { p.CegidPGIServeur = "SRV"; p.CegidPGIMotDePasse = "x"; }, false},
        {"PGI sans serveur", CegidPGI, [](StructParamsPlug &p) { p.CegidPGILogin = "sa"; p.CegidPGIMotDePasse = "x"; }, false},
    };
    for (const Row &r : rows) {
        // A new record for each row, so that the settings of one row cannot make the next one
        // configured. ParamsPlugActif points at this local variable, so it has to be set again
        // before anything reads it in the next pass.
        StructParamsPlug autre;
        r.regler(autre);
        // Read through ParamsPlugActif, not ParamsPlug.
        ParamsPlugActif = &autre;
        EXPECT_EQ(CreerConnecteur(r.guid)->EstConfigure(), r.configure) << r.cas;
    }
    StructParamsPlug autre;
    autre.CoalaListeDossiersExclus = "C1";
    autre.CegidPGIListeDossiersExclus = "P1";
    autre.CegidQuadratusListeDossiersExclus = "Q1";
    ParamsPlugActif = &autre;
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        const auto c = CreerConnecteur(guid);
        const bool avecReglages = guid == SageCoala || guid == Quadratus || guid == CegidPGI;
        // The record has exclusion lists but no path, folder or server, so the three connectors
        // that need settings are not configured. An exclusion list alone is not enough. The seven
        // others need nothing from the record and count as configured.
        EXPECT_EQ(c->EstConfigure(), !avecReglages) << c->Libelle();
        // Three connectors have an exclusion list of their own in the record. The others answer
        // with an empty text instead of one of these lists.
        EXPECT_EQ(c->ListeDossiersExclus(), guid == SageCoala ? "C1" : guid == CegidPGI ? "P1" : guid == Quadratus ? "Q1" : "")
            << c->Libelle();
    }
    // Without a record a connector that needs settings is not configured.
    ParamsPlugActif = nullptr;
    EXPECT_FALSE(CreerConnecteur(CegidPGI)->EstConfigure());
    EXPECT_EQ(CreerConnecteur(SageCoala)->ListeDossiersExclus(), "");
    EXPECT_TRUE(CreerConnecteur(Fulll)->EstConfigure());
}

// ====================================================================== loading and order

TEST_F(Catalogue, DefaultSlotsAllInactiveGiveTheSlotOrder)
{
    // Twelve slots give ten descriptors, because slots -1 and 2 have a null GUID. As none is
    // active, no index is lowered and the order is that of ConnecteurIndiceTri, from 0 for ACD
    // Dodede to 9 for Cegid PGI Expert.
    ListeConnecteurs.ChargerDepuisParamsPlug();
    EXPECT_EQ(Libelles(ListeConnecteurs),
              (QStringList{"ACD Dodede", "Pennylane", "Fulll", "Quadra On Demand", "Cegid On Demand", "MyUnisoft",
                           "ACD ComptaExpert", "Sage Coala", "Cegid Quadratus", "Cegid PGI Expert"}));
    // Most of these connectors need no settings, but being configured is not enough: the list of
    // configured connectors also asks for the switch to be on.
    EXPECT_EQ(ListeConnecteurs.ConnecteursConfigures()->Count(), 0);
    // Nothing was active: no file made.
    EXPECT_FALSE(QFileInfo::exists(ParamsPlug.NomDossiersZEL));

    // A second load replaces the first.
    ListeConnecteurs.ChargerDepuisParamsPlug();
    EXPECT_EQ(ListeConnecteurs.Count(), 10);
}

TEST_F(Catalogue, ReadyConnectorsComeFirstInTheirOwnOrder)
{
    const QString exe = fDossier + "/core.exe";
    QFile(exe).open(QIODevice::WriteOnly);
    // Set for all the rows, so PGI is configured throughout and its switch alone decides whether
    // it is ready. The row where it is off relies on this.
    ParamsPlug.CegidPGIServeur = "SRV";
    ParamsPlug.CegidPGILogin = "sa";
    ParamsPlug.CegidPGIMotDePasse = "x";

    struct Row {
        const char *cas;
        QList<QUuid> actifs;
        std::function<void()> regler;
        QStringList tete; // the first descriptors
        QStringList prets;
    } rows[] = {
        {"PGI", {CegidPGI}, [] {}, {"Cegid PGI Expert", "ACD Dodede", "Pennylane"}, {"Cegid PGI Expert"}},
        {"PGI et Fulll", {CegidPGI, Fulll}, [] {}, {"Fulll", "Cegid PGI Expert", "ACD Dodede"}, {"Fulll", "Cegid PGI Expert"}},
        // Active but not configured: at its own place.
        {"Coala sans exe", {SageCoala}, [] {}, {"ACD Dodede", "Pennylane", "Fulll"}, {}},
        {"Coala", {SageCoala, Pennylane}, [&] { ParamsPlug.CoalaEmplacementExecutable = exe; },
         {"Pennylane", "Sage Coala", "ACD Dodede"}, {"Pennylane", "Sage Coala"}},
        // Configured but off: at its own place.
        {"PGI éteint", {}, [] {}, {"ACD Dodede", "Pennylane", "Fulll"}, {}},
        // Ready ranks first even when the calling application's index is past the list's size.
        {"PGI au rang 42", {CegidPGI}, [] { ParamsPlug.TabPlugs[3].ConnecteurIndiceTri = 42; },
         {"Cegid PGI Expert", "ACD Dodede"}, {"Cegid PGI Expert"}},
    };
    // Worked for "PGI et Fulll": Fulll goes from 2 to 2 - 10 = -8 and PGI from 9 to -1, both
    // before ACD Dodede at 0. With an index of 42 PGI would still be at 32, so the sort has to
    // look at readiness and not at the lowered index alone.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cas);
        // Taken back because one row sets it. The sort index that the last row changes is not put
        // back, so a row that counts on the default order has to come before it.
        ParamsPlug.CoalaEmplacementExecutable.clear();
        r.regler();
        // The switches have to be in the file before the load, which reads them from there.
        ActiverDansFichier(r.actifs);
        ListeConnecteurs.ChargerDepuisParamsPlug();
        ASSERT_EQ(ListeConnecteurs.Count(), 10);
        EXPECT_EQ(Libelles(ListeConnecteurs).mid(0, r.tete.size()), r.tete);
        QStringList prets;
        for (const auto &c : ListeConnecteurs)
            if (c->Pret())
                prets << c->Libelle();
        EXPECT_EQ(prets, r.prets);
        // The ready ones are exactly the head of the list.
        EXPECT_EQ(Libelles(ListeConnecteurs).mid(0, prets.size()), prets);
    }
}

TEST_F(Catalogue, VisibilityTypesAndConfiguredList)
{
    ParamsPlug.VisibiliteConnecteurFulll = true;
    ParamsPlug.VisibiliteConnecteurPennylane = true;
    ParamsPlug.VisibiliteConnecteurACDDodede = true;
    ParamsPlug.ACDdodedeTypeImport = TTypeImportDonnees::tidFEC;
    ParamsPlug.QuadraOnDemandTypeImport = TTypeImportDonnees::tidBalance;
    // Chosen so that each condition is missing somewhere: MyUnisoft is on but not visible, PGI is
    // on but has no settings, and ACD Dodede is visible but off.
    ActiverDansFichier({Fulll, Pennylane, MyUnisoft, CegidPGI});
    ListeConnecteurs.ChargerDepuisParamsPlug();
    QStringList visibles;
    for (const auto &c : ListeConnecteurs)
        if (c->Visible())
            visibles << c->Libelle();
    // The two ready connectors come first, with indexes 1 - 10 = -9 and 2 - 10 = -8. ACD Dodede is
    // visible but not active and keeps its index 0.
    EXPECT_EQ(visibles, (QStringList{"Pennylane", "Fulll", "ACD Dodede"}));
    // Configured, active and visible: MyUnisoft is hidden, PGI has no settings.
    const auto configures = ListeConnecteurs.ConnecteursConfigures();
    // The filtered list refers to descriptors of the main list. It does not own them, and the
    // check on Fulll below shows that it holds the same objects and not copies.
    EXPECT_FALSE(configures->OwnsObjects());
    EXPECT_EQ(Libelles(*configures), (QStringList{"Pennylane", "Fulll"}));
    EXPECT_EQ(configures->GetConnecteurDossier(Fulll), ListeConnecteurs.GetConnecteurDossier(Fulll));

    // Gets the import type from the loaded descriptor, which shows that the load passes on the
    // type set in the record. The cast throws if the descriptor has no such type.
    auto type = [](const QUuid &g) {
        return dynamic_cast<TConnecteurAvecTypeImport &>(*ListeConnecteurs.GetConnecteurDossier(g)).TypeImportDonnees();
    };
    EXPECT_EQ(type(ACDDodede), TTypeImportDonnees::tidFEC);
    EXPECT_EQ(type(QuadraOnDemand), TTypeImportDonnees::tidBalance);
    EXPECT_EQ(ListeConnecteurs.GetConnecteurDossier(ACDDodede)->MenuImporterLabel(),
              "Importer FEC à partir d'un dossier ACD Dodede");

    // Without a record every descriptor may be shown.
    ParamsPlugActif = nullptr;
    ListeConnecteurs.ChargerDepuisParamsPlug();
    for (const auto &c : ListeConnecteurs)
        EXPECT_TRUE(c->Visible()) << c->Libelle();
}

TEST_F(Catalogue, SlotsWithoutAKnownGuidGiveNothing)
{
    // One slot has a GUID that belongs to no connector and the others have a null one. PlugActif
    // is set to 5, a slot without a usable GUID, so the active connector must not bring a
    // descriptor back in either.
    for (int i = PremierPlug; i <= DernierPlug; ++i)
        ParamsPlug.TabPlugs[i].ConnecteurGuid = i == 2 ? G("{11111111-2222-3333-4444-555555555555}") : QUuid();
    ParamsPlug.PlugActif = 5;
    ListeConnecteurs.ChargerDepuisParamsPlug();
    EXPECT_EQ(ListeConnecteurs.Count(), 0);
    EXPECT_EQ(ListeConnecteurs.ConnecteursConfigures()->Count(), 0);
    EXPECT_FALSE(ListeConnecteurs.GetConnecteurDossier(Fulll));

    // One GUID in two slots: two descriptors, the look-up finds the first.
    ParamsPlug.TabPlugs = TabPlugsDefaut;
    ParamsPlug.TabPlugs[-1].ConnecteurGuid = Fulll;
    // Without an active connector the second load has nothing to carry over, so it tests the
    // doubled GUID alone.
    ParamsPlug.PlugActif = -1;
    ListeConnecteurs.ChargerDepuisParamsPlug();
    // The usual ten and one more for slot -1, which normally gives none. That descriptor is called
    // "Fulll" too, although the label in slot -1 is empty.
    EXPECT_EQ(ListeConnecteurs.Count(), 11);
    EXPECT_EQ(Libelles(ListeConnecteurs).count("Fulll"), 2);
}

TEST_F(Catalogue, GuidLookUpsAndTheSettingsFileReadTheSameList)
{
    ActiverDansFichier({Pennylane});
    ListeConnecteurs.ChargerDepuisParamsPlug();
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        const auto c = ListeConnecteurs.GetConnecteurDossier(guid);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Guid(), guid);
        // Two look-ups give the same object. A change made through one result is therefore seen by
        // whoever looks the connector up next.
        EXPECT_EQ(c, ListeConnecteurs.GetConnecteurDossier(guid)) << "the same descriptor";
    }
    EXPECT_FALSE(ListeConnecteurs.GetConnecteurDossier(QUuid()));
    // Every one of the 16 bytes counts.
    QUuid voisin = Fulll;
    // Changes the lowest bit of the last byte, CC to CD, so a comparison that left out the final
    // byte would still find Fulll.
    voisin.data4[7] ^= 1;
    EXPECT_FALSE(ListeConnecteurs.GetConnecteurDossier(voisin));

    // A switch changed in the list is what the settings file writes.
    ListeConnecteurs.GetConnecteurDossier(Quadratus)->SetActif(true);
    ListeConnecteurs.GetConnecteurDossier(Pennylane)->SetActif(false);
    EcrireParamsPlug();
    EXPECT_EQ(Valeur(Section(Quadratus), "Actif"), "1");
    EXPECT_EQ(Valeur(Section(Pennylane), "Actif"), "0");
    EXPECT_EQ(Valeur(Section(Quadratus), "#NomDuConnecteur"), "Cegid Quadratus");
}

TEST_F(Catalogue, ReferencesTakenBeforeAReloadStayValid)
{
    ActiverDansFichier({Fulll});
    ListeConnecteurs.ChargerDepuisParamsPlug();
    // Comes from the first load and is held until the end of the test, across two more loads and
    // the emptying of the list.
    auto ancien = ListeConnecteurs.GetConnecteurDossier(Fulll);
    auto configures = ListeConnecteurs.ConnecteursConfigures();
    // Fulll is active and needs no settings, so it is ready, but being ready does not put it among
    // the configured connectors while it is not visible.
    ASSERT_EQ(configures->Count(), 0); // invisible in this record
    ParamsPlug.VisibiliteConnecteurFulll = true;
    ListeConnecteurs.ChargerDepuisParamsPlug();
    configures = ListeConnecteurs.ConnecteursConfigures();
    ASSERT_EQ(configures->Count(), 1);
    // Fulll is ready and so stands first. This raw pointer is used for a comparison of addresses
    // and nothing else; configures still holds the object, so a new descriptor cannot get the same
    // address.
    const TConnecteur *const avant = ListeConnecteurs[0].get();

    ActiverDansFichier({});
    ListeConnecteurs.ChargerDepuisParamsPlug();
    // Both still read (the sanitizer would see a freed descriptor).
    EXPECT_EQ(ancien->Libelle(), "Fulll");
    // The file now has Fulll off, but the old descriptor keeps the state it was loaded with.
    EXPECT_TRUE(ancien->Actif());
    EXPECT_EQ((*configures)[0]->Libelle(), "Fulll");
    // Still -8, the index of a ready descriptor in a list of ten, although Fulll in the new list
    // is off and back at 2.
    EXPECT_EQ((*configures)[0]->IndiceTri(), 2 - 10);
    // The list holds new descriptors; the old ones no longer reach the settings file.
    const auto nouveau = ListeConnecteurs.GetConnecteurDossier(Fulll);
    EXPECT_NE(nouveau, ancien);
    EXPECT_NE(nouveau.get(), avant);
    EXPECT_FALSE(nouveau->Actif());
    // The list's own descriptor is off and this older one is on. The "0" in the file shows that
    // the write looks at the current list and ignores descriptors that callers still hold.
    ancien->SetActif(true);
    EcrireParamsPlug();
    EXPECT_EQ(Valeur(Section(Fulll), "Actif"), "0");

    // A list that does not own its descriptors keeps them when emptied.
    configures->Vider();
    EXPECT_EQ(configures->Count(), 1);
    ListeConnecteurs.Vider();
    EXPECT_EQ(ListeConnecteurs.Count(), 0);
    // The main list has let go of its descriptors, and the reference held in configures keeps this
    // one alive by itself.
    EXPECT_EQ((*configures)[0]->Libelle(), "Fulll");
}

// ====================================================================== migration

TEST_F(Catalogue, TheSingleActiveConnectorOfAnOlderFileGetsItsSection)
{
    using Valeurs = QList<std::tuple<QString, QString, QString>>;
    // An older file has no connector section, just the keys under "Param". AutreCle stands for a
    // key that belongs to the calling application, and migration has to leave it in place.
    const Valeurs ancien{{"Param", "PlugActif", "5"}, {"Param", "DossiersExclusPlug5", "F1"},
                         {"Param", "AutreCle", "de l'application"}};
    struct Row {
        const char *cas;
        std::optional<Valeurs> fichier; // none: no file at all
        int plugActif;
        std::optional<QUuid> active; // migrated connector, none when nothing is written
    } rows[] = {
        {"ancien fichier, Fulll", ancien, 5, Fulll},
        {"ancien fichier, Pennylane", ancien, 10, Pennylane},
        {"pas de fichier", std::nullopt, 9, ACDDodede},
        {"aucun connecteur actif", ancien, -1, std::nullopt},
        {"connecteur sans descripteur", ancien, 2, std::nullopt},
        {"hors des slots", ancien, 11, std::nullopt},
        {"déjà une section", Valeurs{{"Param", "PlugActif", "5"}, {Section(MyUnisoft), "Actif", "0"}}, 5, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cas);
        // Each row starts without the file of the row before. Otherwise the row without a file
        // would find the sections written by an earlier migration.
        QFile::remove(ParamsPlug.NomDossiersZEL);
        if (r.fichier)
            EcrireFichier(*r.fichier);
        // The connector to migrate comes from the record and not from the file: in the Pennylane
        // row the file still says 5 while the record says 10, and Pennylane is the one switched
        // on.
        ParamsPlug.PlugActif = std::int16_t(r.plugActif);
        const ino_t avant = Inode();
        ListeConnecteurs.ChargerDepuisParamsPlug();
        const ino_t apres = Inode();
        if (!r.active) {
            // Nothing is written for slot -1, for slot 2, which has no descriptor, for 11, which
            // is past the table, or when the file already has a section. In that last row the
            // section is for MyUnisoft and is off, and yet it keeps Fulll from being migrated.
            EXPECT_EQ(apres, avant) << "file left alone";
            for (const auto &c : ListeConnecteurs)
                EXPECT_FALSE(c->Actif()) << c->Libelle();
            continue;
        }
        // In the row without a file the inode before the load is 0, so this check makes sure that
        // a file was really created before its values are read.
        ASSERT_NE(apres, 0u);
        EXPECT_NE(apres, avant) << "file written";
        const auto migre = ListeConnecteurs.GetConnecteurDossier(*r.active);
        EXPECT_TRUE(migre->Actif());
        // Ready now, so first.
        EXPECT_EQ(ListeConnecteurs[0], migre);
        // Migration writes a section for every connector and not just for the active one, with "1"
        // for that one and "0" for the others. These sections are what stops the next load from
        // migrating again.
        for (const QUuid &guid : GuidsSectionsConnecteurs) {
            EXPECT_EQ(Valeur(Section(guid), "Actif"), guid == *r.active ? "1" : "0") << Section(guid);
            EXPECT_EQ(Valeur(Section(guid), "#NomDuConnecteur"), ListeConnecteurs.GetConnecteurDossier(guid)->Libelle());
        }
        if (r.fichier) {
            EXPECT_EQ(Valeur("Param", "AutreCle"), "de l'application");
        }

        // Once carried over, the file is read and left alone.
        ListeConnecteurs.ChargerDepuisParamsPlug();
        // The same inode means that the file was not saved a second time. The switch now comes
        // from the section that the first load wrote.
        EXPECT_EQ(Inode(), apres);
        EXPECT_TRUE(ListeConnecteurs.GetConnecteurDossier(*r.active)->Actif());
        EXPECT_EQ(ListeConnecteurs[0]->Guid(), *r.active);
    }

    // No client file open: nothing to carry over, and no file without a name to write.
    ParamsPlug.NomDossiersZEL.clear();
    ParamsPlug.PlugActif = 5;
    EXPECT_NO_THROW(ListeConnecteurs.ChargerDepuisParamsPlug());
    EXPECT_EQ(ListeConnecteurs.Count(), 10);
    EXPECT_FALSE(ListeConnecteurs.GetConnecteurDossier(Fulll)->Actif());
}

// ====================================================================== exclusion editors

TEST_F(Catalogue, TheTypedExclusionListGoesThroughItsDialog)
{
    const auto coala = CreerConnecteur(SageCoala);
    // No dialog installed: nothing changes.
    EXPECT_EQ(coala->AfficherListeDossiersAExclure("B2,A1"), "B2,A1");

    QStringList recue;
    int aide = 0;
    bool valider = true;
    std::function<void(rtl::TStringList &)> modifier;
    // Stands for the dialog. It keeps what it was given for the checks, lets the row change the
    // list and answers with the row's choice. It captures local variables by reference, which is
    // why TearDown takes it away.
    DefinirSaisieListeExclusion([&](int contexte, const ArrayDossierPlug &dossiers, rtl::TStringList &liste) {
        aide = contexte;
        // The typed editor has no folders to offer. The table is filled when the folders are
        // picked from the accounting software.
        EXPECT_TRUE(dossiers.empty());
        recue = liste.ToStringList();
        if (modifier)
            modifier(liste);
        return valider;
    });

    struct Row {
        const char *donnee;
        QStringList recue; // what the dialog is given: split, sorted
        std::function<void(rtl::TStringList &)> modifier;
        bool valider;
        const char *attendu;
    } rows[] = {
        {"C3,b2,\"A 1\"", {"A 1", "b2", "C3"}, [](rtl::TStringList &l) { l.Delete(1); l.Add("D,4"); }, true,
         "\"A 1\",C3,\"D,4\""},
        {"", {}, [](rtl::TStringList &l) { l.Add("X"); }, true, "X"},
        {"\"Q\"\"1\",P", {"P", "Q\"1"}, nullptr, true, "P,\"Q\"\"1\""},
        // Cancelled: exactly what was given, however it was written.
        {"C3, b2 ,,\"A 1\"", {"", " b2 ", "A 1", "C3"}, [](rtl::TStringList &l) { l.Clear(); }, false,
         "C3, b2 ,,\"A 1\""},
        {"Z,A", {"A", "Z"}, [](rtl::TStringList &l) { l.Add("B"); }, false, "Z,A"},
    };
    // Worked for the first row: the text splits into C3, b2 and A 1 and is sorted without regard
    // to case as A 1, b2, C3. The dialog deletes position 1, which is b2, and adds D,4. Items with
    // a blank or a comma are quoted in the result, and a quote inside an item is doubled.
    for (const Row &r : rows) {
        // May be empty, as in the row with the doubled quote. The dialog then accepts the list
        // unchanged, and the result shows the sorting and quoting alone.
        modifier = r.modifier;
        valider = r.valider;
        // The cancelled rows change the list on purpose. Their expected text keeps its blanks, its
        // empty item and its original order, which a list turned back into text would not.
        EXPECT_EQ(coala->AfficherListeDossiersAExclure(r.donnee), r.attendu) << r.donnee;
        EXPECT_EQ(recue, r.recue) << r.donnee;
        EXPECT_EQ(aide, 1002);
    }
    // Every descriptor has the typed list.
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        modifier = [](rtl::TStringList &l) { l.Add("N"); };
        valider = true;
        EXPECT_EQ(CreerConnecteur(guid)->AfficherListeDossiersAExclure("M"), "M,N");
    }
}

TEST_F(Catalogue, PickingFromTheSoftwareReadsItsFoldersInTheSplashWorker)
{
    ModulesDossiers();
    ArrayDossierPlug montres;
    QStringList recue;
    DefinirSelectionDossiersAExclure([&](int contexte, const ArrayDossierPlug &dossiers, rtl::TStringList &liste) {
        EXPECT_EQ(contexte, 1002);
        // Kept for the checks that follow the pick; the table itself is looked at once the dialog
        // has closed.
        montres = dossiers;
        recue = liste.ToStringList();
        // While the dialog shows, the module is there.
        EXPECT_EQ(gScript.vivants, 1);
        EXPECT_TRUE(DataModuleConnexionPlug);
        liste.Add("C2");
        return true;
    });
    for (const QUuid &guid : {SageCoala, Quadratus}) {
        SCOPED_TRACE(Section(guid).toStdString());
        // Clears the thread id and the counters of the pass before. No module is alive at this
        // point, as the end of each pass checks.
        gScript = ScriptDossiers();
        const auto c = CreerConnecteur(guid);
        // The item picked in the dialog goes after the given ones. Nothing is sorted here, unlike
        // in the typed editor, and X 9 is quoted because of its blank.
        EXPECT_EQ(c->AfficherListeDossiersAExclureDepuisLogicielDeCompta("C3,\"X 9\""), "C3,\"X 9\",C2");
        // A default id would also differ from the main thread's, so this check has to come with
        // the next one to prove that the list was read at all.
        EXPECT_NE(gScript.filListe, std::thread::id());
        EXPECT_NE(gScript.filListe, std::this_thread::get_id()) << "the folder list is read off the main thread";
        // Stops the test here when the table is short, as the next lines read its second row.
        ASSERT_EQ(montres.size(), 3u);
        EXPECT_EQ(montres[1].Code, "C2");
        EXPECT_EQ(montres[1].Nom, "Nom C2");
        // The given exclusions, as given (not sorted).
        EXPECT_EQ(recue, (QStringList{"C3", "X 9"}));
        // No connector was active: nothing stays behind.
        EXPECT_EQ(gScript.vivants, 0);
        EXPECT_FALSE(DataModuleConnexionPlug);
        EXPECT_FALSE(ModulePlug(TModulePlug::COALA));
        EXPECT_FALSE(ModulePlug(TModulePlug::Quadra));
    }
    // The eight others have no such list.
    for (const QUuid &guid : GuidsSectionsConnecteurs)
        if (guid != SageCoala && guid != Quadratus) {
            // An empty text, not the given list "A": a connector without such an editor answers
            // differently from a pick that fails or is cancelled, which gives the list back.
            EXPECT_EQ(CreerConnecteur(guid)->AfficherListeDossiersAExclureDepuisLogicielDeCompta("A"), "");
        }
}

TEST_F(Catalogue, AFailedOrCancelledPickReturnsTheGivenListAndFreesTheModules)
{
    ModulesDossiers();
    int montres = 0;
    bool valider = true;
    DefinirSelectionDossiersAExclure([&](int, const ArrayDossierPlug &, rtl::TStringList &liste) {
        ++montres;
        // Replaces the whole list, so that a cancelled pick which still used the dialog's list
        // would return "TOUT".
        liste.Clear();
        liste.Add("TOUT");
        return valider;
    });
    struct Row {
        const char *cas;
        std::function<void()> regler;
        bool dialogue;
        bool boiteErreur;
    } rows[] = {
        {"liste illisible", [] { gScript.listeLue = false; }, false, false},
        {"exception dans le fil", [] { gScript.leverDansListe = true; }, false, true},
        {"pas de table", [] { gScript.tableLue = false; }, false, false},
        {"annulé", [&] { valider = false; }, true, false},
        {"pas de module", [] { DefinirFabriqueModulePlug(TModulePlug::COALA, nullptr); }, false, false},
        {"pas de dialogue", [] { DefinirSelectionDossiersAExclure(nullptr); }, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cas);
        // The script, the answer and the recorded boxes are put back first and the row then
        // changes what it needs. In the other order the reset would undo the row's setting.
        gScript = ScriptDossiers();
        montres = 0;
        valider = true;
        fUi.Clear();
        r.regler();
        // The blank before B is part of the check. A list turned back into text would have that
        // item in quotes, so an equal text means that the given one was returned untouched.
        EXPECT_EQ(CreerConnecteur(SageCoala)->AfficherListeDossiersAExclureDepuisLogicielDeCompta("A, B,C"), "A, B,C");
        EXPECT_EQ(montres, r.dialogue ? 1 : 0);
        const auto boites = fUi.Boxes();
        // An exception in the reading thread is shown to the user in one box. A plain false from
        // the module, a missing module and a cancelled dialog end without any box.
        EXPECT_EQ(boites.size(), r.boiteErreur ? 1 : 0);
        // The second condition keeps boites[0] from being read when no box came up; the size check
        // above has reported that already.
        if (r.boiteErreur && !boites.isEmpty()) {
            EXPECT_TRUE(boites[0].text.startsWith("La récupération de la liste des dossiers a échoué.")) << boites[0].text;
            EXPECT_TRUE(boites[0].text.contains("base illisible")) << boites[0].text;
        }
        // Holds for every way out, also when the exception ends the reading early: the module must
        // be freed and its slot and the shared pointer emptied.
        EXPECT_EQ(gScript.vivants, 0);
        EXPECT_FALSE(DataModuleConnexionPlug);
        EXPECT_FALSE(ModulePlug(TModulePlug::COALA));
    }
}

TEST_F(Catalogue, TheActiveConnectorHasItsModulesAgainAfterThePick)
{
    ModulesDossiers();
    DefinirSelectionDossiersAExclure([](int, const ArrayDossierPlug &, rtl::TStringList &liste) {
        liste.Add("C1");
        return true;
    });
    struct Row {
        const char *code;
        TModulePlug module;
        QUuid guid;
    } rows[] = {{"COALA", TModulePlug::COALA, SageCoala}, {"QUADRA", TModulePlug::Quadra, Quadratus}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        gScript = ScriptDossiers();
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QLatin1String(r.code));
        // Builds the module of the connector that PlugActif names, so the slot has to be set
        // first. This is the module that the pick finds in place and has to replace.
        SetModePlug();
        ASSERT_EQ(gScript.crees, 1);
        // An empty text gives an empty list and not one empty item, so the result is "C1" without
        // a comma in front.
        EXPECT_EQ(CreerConnecteur(r.guid)->AfficherListeDossiersAExclureDepuisLogicielDeCompta(""), "C1");
        // Freed, made afresh for the reading, freed, and made again for the next import.
        EXPECT_EQ(gScript.crees, 3);
        EXPECT_EQ(gScript.vivants, 1);
        EXPECT_TRUE(ModulePlug(r.module));
        EXPECT_TRUE(DataModuleConnexionPlug);
        // Has to come before the next pass resets gScript, as the module still alive would
        // otherwise be destroyed against a fresh counter.
        DestroyModulesPlug();
        EXPECT_EQ(gScript.vivants, 0);
    }

    // Another connector active: its module is left alone, the shared base comes back.
    ConnecteurFactice *fulll = Activer("FULLL");
    ASSERT_TRUE(fulll);
    // Taken before the pick and compared after it. Together with the unchanged pointer it shows
    // that the active connector's module was neither freed nor built again.
    const int fulllVivants = ConnecteurFactice::Vivants();
    gScript = ScriptDossiers();
    EXPECT_EQ(CreerConnecteur(SageCoala)->AfficherListeDossiersAExclureDepuisLogicielDeCompta("X"), "X,C1");
    EXPECT_EQ(ModulePlug(TModulePlug::FULLL), fulll);
    EXPECT_EQ(ConnecteurFactice::Vivants(), fulllVivants);
    // The pick uses this pointer for its own module while it reads. Afterwards it must be set
    // again for the active connector, although the Sage Coala module has been freed.
    EXPECT_TRUE(DataModuleConnexionPlug);
    EXPECT_EQ(gScript.vivants, 0);
}

// ====================================================================== settings dialogs

TEST_F(Catalogue, EachDescriptorOpensTheSettingsDialogOfItsGuid)
{
    std::vector<const TConnecteur *> recus;
    for (const QUuid &guid : GuidsSectionsConnecteurs)
        DefinirParametrageConnecteur(guid, [&recus, guid](TConnecteur &c) {
            EXPECT_EQ(c.Guid(), guid);
            recus.push_back(&c);
            return guid != MyUnisoft; // MyUnisoft's dialog is cancelled
        });
    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        const auto c = CreerConnecteur(guid);
        recus.clear();
        // Configurer passes on the dialog's answer, so the cancelled one for MyUnisoft gives
        // false.
        EXPECT_EQ(c->Configurer(), guid != MyUnisoft) << c->Libelle();
        // The dialog is called once and receives the very descriptor that was asked, not another
        // one with the same GUID.
        EXPECT_EQ(recus, std::vector<const TConnecteur *>{c.get()});
    }
    DefinirParametrageConnecteur(Fulll, nullptr);
    // With its dialog taken away a connector cannot be configured: the answer is false, the same
    // as for a cancelled dialog.
    EXPECT_FALSE(CreerConnecteur(Fulll)->Configurer());
}

TEST_F(Catalogue, TheQuadratusDialogRunsInQuadratusMode)
{
    bool vu = false;
    bool lever = false;
    DefinirParametrageConnecteur(Quadratus, [&](TConnecteur &) {
        // Read inside the dialog, through the active record, as the mode is on just while the
        // dialog runs.
        vu = ParamsPlugActif->ModeQUADRA;
        if (lever)
            throw rtl::EAbort(QStringLiteral("fermé"));
        return true;
    });
    for (bool avant : {false, true})
        for (bool exception : {false, true}) {
            // Both starting values are tried, because the mode has to return to what it was.
            // Simply switching it off afterwards would pass with false and fail with true.
            ParamsPlug.ModeQUADRA = avant;
            // Cleared for each pass, so that a true value proves that the dialog of this pass ran
            // and saw the mode on.
            vu = false;
            lever = exception;
            const auto c = CreerConnecteur(Quadratus);
            if (exception)
                EXPECT_THROW(c->Configurer(), rtl::EAbort);
            else
                EXPECT_TRUE(c->Configurer());
            EXPECT_TRUE(vu);
            // Checked after the exception as well, so the mode has to be put back on every way out
            // of Configurer and not just after a normal return.
            EXPECT_EQ(ParamsPlug.ModeQUADRA, avant);
        }
}

} // namespace
