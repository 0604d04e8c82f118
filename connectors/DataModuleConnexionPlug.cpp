/*
 * Holds what the accounting connectors share: one ADO connection with four queries, default
 * answers for the slots they override, and the dispatch to the active connector. PremierModePlug
 * finds the active mode and ModulePlug its instance; SynchroniserDossier, RecupererDossierClient
 * and UtiliserDossiers pass the work on to it. For a database connector, PreparerConnexion opens
 * the base, ExecuterRequete runs the queries and AlimenterLiaison turns their rows into accounts
 * in MaLiaisonPlug. Modes, dates and user choices travel through the global ParamsPlug, where
 * SynchroniserDossier also publishes the finished link.
 */
#include "connectors/DataModuleConnexionPlug.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalSplash.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalJson.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"

#include <array>

// The quote opened after Extended Properties is not closed: this is the beginning of a connection
// string, to be completed with the rest of the nested ODBC part, not a string to use as it stands.
const QString ProviderAccessOdbc =
    QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver={Microsoft Access Driver (*.mdb)};Uid=Admin;");
const QString ProviderJet4 = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;");
const QString ProviderAce12 = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;");
const QString ProviderAce15 = QStringLiteral("Provider=Microsoft.ACE.OLEDB.15.0;");

QString MessageDossiersExclusQuadraAbsent()
{
    // %1 is left for the caller, which puts in the name of the program where the settings have to
    // be validated again.
    return QStringLiteral("La liste des dossiers exclus de Cegid Quadratus est introuvable : aucun dossier n'a été "
                          "importé.\nVeuillez revalider le paramétrage du connecteur depuis %1.");
}

// One pointer per connector, null as long as no instance exists; the dispatching methods test for
// that before they use it.
TDataModuleConnexionPlug *DataModuleConnexionPlug = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugQuadra = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugPGI = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugCOALA = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugFULLL = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugQuadraOd = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugCegidOd = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugMyUnisoft = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugdOdede = nullptr;
TDataModuleConnexionPlug *DataModuleConnexionPlugPennylane = nullptr;

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlug.");

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The database path of a connection string: "DBQ" of the nested ODBC string for the
// Access ODBC driver, "Data Source" for the other providers.
QString CheminBase(const QString &ChaineConnexion)
{
    // Two levels are parsed. Extended Properties="Driver=...;DBQ=C:\a.mdb" gives C:\a.mdb. If the
    // nested string has no DBQ, the search falls back to Data Source, so a provider that uses
    // Extended Properties for other options still works.
    const auto ado = db::TConnectionString::Parse(ChaineConnexion);
    if (ado.Contains(QStringLiteral("Extended Properties"))) {
        const auto odbc =
            db::TConnectionString::Parse(ado.Value(QStringLiteral("Extended Properties")), db::TConnectionString::csOdbc);
        if (odbc.Contains(QStringLiteral("DBQ")))
            return odbc.Value(QStringLiteral("DBQ"));
    }
    return ado.Value(QStringLiteral("Data Source"));
}

bool QueryOuverte(const db::TADOQuery &q) { return q.Active(); }

} // namespace

TDataModuleConnexionPlug *&ModulePlug(TModulePlug Module)
{
    // The addresses must stand in the order of TModulePlug, since the enum value is the index. The
    // table holds pointers to the globals and the function returns a reference, so a caller sees
    // the current instance and can also assign it.
    static std::array<TDataModuleConnexionPlug **, NombreModulesPlug> instances = {
        &DataModuleConnexionPlugQuadra,   &DataModuleConnexionPlugPGI,     &DataModuleConnexionPlugCOALA,
        &DataModuleConnexionPlugFULLL,    &DataModuleConnexionPlugQuadraOd, &DataModuleConnexionPlugCegidOd,
        &DataModuleConnexionPlugMyUnisoft, &DataModuleConnexionPlugdOdede,  &DataModuleConnexionPlugPennylane,
    };
    return *instances[std::size_t(Module)];
}

bool ModePlugActif(TModulePlug Module)
{
    const StructParamsPlug &p = ParamsPlug;
    switch (Module) {
    case TModulePlug::Quadra: return p.ModeQUADRA;
    case TModulePlug::PGI: return p.ModePGI;
    case TModulePlug::COALA: return p.ModeCOALA;
    case TModulePlug::FULLL: return p.ModeFULLL;
    case TModulePlug::QuadraOd: return p.ModeQuadraOd;
    case TModulePlug::CegidOd: return p.ModeCegidOd;
    case TModulePlug::MyUnisoft: return p.ModeMyUnisoft;
    case TModulePlug::dOdede: return p.ModedOdede;
    case TModulePlug::Pennylane: return p.ModePennylane;
    }
    // Reached only with a value outside the enumeration, which counts as inactive.
    return false;
}

bool PremierModePlug(TModulePlug &Module)
{
    // If several modes are on, the lowest enum value wins. Module is written only on success, and
    // the callers pass an uninitialised variable, so they may read it only after a true result.
    for (int i = 0; i < NombreModulesPlug; ++i)
        if (ModePlugActif(TModulePlug(i))) {
            Module = TModulePlug(i);
            return true;
        }
    return false;
}

// ====================================================================== life

TDataModuleConnexionPlug::TDataModuleConnexionPlug(rtl::TComponent *AOwner) : rtl::TComponent(AOwner)
{
    ADOConnexionPlug.SetName(QStringLiteral("ADOConnexionPlug"));
    // In seconds; a query that runs longer than this fails instead of blocking the caller.
    ADOConnexionPlug.SetCommandTimeout(15);
    ADOConnexionPlug.SetLoginPrompt(false);
    // Opened for reading only: the connectors take data from the accounting bases and do not write
    // to them through this connection.
    ADOConnexionPlug.SetMode(db::cmRead);
    ADOConnexionPlug.SetProvider(QStringLiteral("Microsoft.ACE.OLEDB.12.0"));
    const std::pair<db::TADOQuery *, const char *> queries[] = {
        {&QueryDossier, "QueryDossier"}, {&QueryBalance, "QueryBalance"},
        {&QueryExercices, "QueryExercices"}, {&QueryDivers, "QueryDivers"}};
    // The names are needed by the log: OnWillExecute and ExecuterRequete write them beside the
    // command or the error. The four queries share the one connection, so closing it ends them
    // all.
    for (const auto &[query, nom] : queries) {
        query->SetName(QLatin1String(nom));
        query->SetConnection(&ADOConnexionPlug);
    }
    QueryDossier.SQL().SetText(QStringLiteral("select * from Dossier1"));
    QueryDivers.SQL().SetText(QStringLiteral("select * from Dossier1"));
    // Keeps colons in the balance SQL from being taken for query parameters.
    QueryBalance.SetParamCheck(false);
    installerEvenements();
    // The dialogs' owner window is the UI services' part here; there is no COM to start.
    ParamsPlug.LiaisonComptaDateDeb = -1.0;
    // Creating a module also resets shared state: the monthly period goes back to "none" and the
    // balance import is switched on, whichever connector set them before.
    ParamsPlug.LiaisonComptaDateFin = -1.0;
    ParamsPlug.ImportBalancePlug = true;
}

TDataModuleConnexionPlug::~TDataModuleConnexionPlug()
{
    // The published link lives on in ParamsPlug.MaliaisonPlug.
    MaLiaisonPlug.reset();
}

void TDataModuleConnexionPlug::installerEvenements()
{
    auto nombre = [](db::TADOQuery &q) { EcrireLog(QStringLiteral("Nb = ") + QString::number(q.RecordCount())); };
    QueryDossier.AfterOpen = nombre;
    QueryBalance.AfterOpen = nombre;
    QueryExercices.AfterOpen = nombre;
    QueryDivers.AfterOpen = nombre;
    // The connection string is masked before it goes to the log, because it can hold a password.
    QueryDivers.BeforeOpen = [this](db::TADOQuery &) {
        EcrireLog(db::MaskPasswords(ADOConnexionPlug.ConnectionString()));
    };
    ADOConnexionPlug.AfterConnect = [this](db::TADOConnection &c) {
        if (!c.Connected())
            return;
        EcrireLog(QStringLiteral("======= LISTE DES TABLES ======="));
        rtl::TStringList tables;
        c.GetTableNames(tables);
        for (int i = 0; i < tables.Count(); ++i)
            EcrireLog(tables[i]);
    };
    // Records the path of the base for the message that ExecuterRequete shows when a balance
    // cannot be read. It is cleared first, so that no path from an earlier connection remains
    // outside Quadratus mode.
    ADOConnexionPlug.BeforeConnect = [this](db::TADOConnection &) {
        ParamsPlug.CheminBaseQUADRAEnCours.clear();
        if (ParamsPlug.ModeQUADRA) {
            // The path is taken from the Quadratus instance when there is one, even if another
            // module is the one connecting.
            const TDataModuleConnexionPlug *quadra = DataModuleConnexionPlugQuadra ? DataModuleConnexionPlugQuadra : this;
            ParamsPlug.CheminBaseQUADRAEnCours = CheminBase(quadra->ADOConnexionPlug.ConnectionString());
        }
    };
    ADOConnexionPlug.OnLogin = [](db::TADOConnection &, const QString &, const QString &) {
        EcrireLog(QStringLiteral("======= LOGIN ======="));
    };
    ADOConnexionPlug.OnWillConnect = [](db::TADOConnection &, QString &chaine, QString &, QString &, db::TEventStatus &) {
        EcrireLog(QStringLiteral("======= CONNEXION ======="));
        EcrireLog(db::MaskPasswords(chaine));
    };
    ADOConnexionPlug.OnWillExecute = [](db::TADOConnection &c, QString &commande, db::TADOQuery *q, db::TEventStatus &) {
        EcrireLog(QStringLiteral("======= REQUETES ======="));
        // A command run directly on the connection has no query; the connection's name is logged
        // in that case.
        EcrireLigneLog(q ? q->Name() : c.Name(), commande);
    };
}

// ====================================================================== virtual slots

bool TDataModuleConnexionPlug::LireInfos(bool, bool, bool) { return false; }

// One attempt from a clean start. The string is emptied before it is rebuilt, so that if
// ConstruireChaineConnexion sets nothing the previous attempt's string is not opened again.
bool TDataModuleConnexionPlug::tentativeConnexion(const QString &ParamDataSource)
{
    Deconnexion();
    ADOConnexionPlug.SetConnectionString(QString());
    ConstruireChaineConnexion(ParamDataSource);
    return Connecter();
}

bool TDataModuleConnexionPlug::PreparerConnexion(const QString &ParamDataSource)
{
    EnrEtatsConnection();
    // Outside Quadratus mode there is one attempt and no change of provider.
    if (!ParamsPlug.ModeQUADRA)
        return tentativeConnexion(ParamDataSource);

    // Questions about installed providers go to the Quadratus instance, whose RecupererDriver
    // looks them up; the base version answers true to everything.
    TDataModuleConnexionPlug *quadra = DataModuleConnexionPlugQuadra ? DataModuleConnexionPlugQuadra : this;
    const QString trace = QStringLiteral("PreparerConnexion - ModeQUADRA, %1 Tentative avec autre driver FParamConnexionAccess = ");
    // The provider is set before the attempt, so that an override of ConstruireChaineConnexion can
    // build the string from it.
    auto essayer = [&](const QString &provider, const char *rang) {
        FParamConnexionAccess = provider;
        EcrireLog(trace.arg(QString::fromUtf8(rang)) + FParamConnexionAccess);
        return tentativeConnexion(ParamDataSource);
    };
    bool connecte = essayer(ProviderAccessOdbc, "1ère");
    // An override may change the provider during the first attempt. Jet is tried only if the ODBC
    // one is still in place.
    if (!connecte && FParamConnexionAccess == ProviderAccessOdbc)
        connecte = essayer(ProviderJet4, "2eme");
    // ACE 12 is tried only if it is registered, and ACE 15 only after a failure with it or in its
    // absence.
    if (!connecte && quadra->RecupererDriver(QStringLiteral("Microsoft.ACE.OLEDB.12.0")))
        connecte = essayer(ProviderAce12, "3eme");
    if (!connecte) {
        if (!quadra->RecupererDriver(QStringLiteral("Microsoft.ACE.OLEDB.15.0"))) {
            // The empty value is a signal: RecupererTabClients reads it as "no provider" and stops
            // going through the other clients.
            FParamConnexionAccess.clear();
            return false;
        }
        connecte = essayer(ProviderAce15, "4eme");
    }
    return connecte;
}

void TDataModuleConnexionPlug::Deconnexion() { ADOConnexionPlug.Close(); }

void TDataModuleConnexionPlug::ConstruireChaineConnexion(const QString &) {}

void TDataModuleConnexionPlug::AffecterDescription(StructDescriptionPlug &Description, bool)
{
    // Starts from a blank description, so an override that calls this first leaves no value from
    // an earlier client.
    Description = StructDescriptionPlug();
}

void TDataModuleConnexionPlug::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    db::TADOQuery &q = QueryBalance;
    std::vector<TCompteBalancePlugRef> liste;
    // The catch below turns the controls back on before it passes the exception on; without it a
    // missing column would leave them disabled.
    q.DisableControls();
    try {
        // Columns are found by name, so a connector's balance query must return NoCompte,
        // Intitule, Debit and Credit, through aliases if need be.
        db::TField &noCompte = q.FieldByName(QStringLiteral("NoCompte"));
        db::TField &intitule = q.FieldByName(QStringLiteral("Intitule"));
        db::TField &debit = q.FieldByName(QStringLiteral("Debit"));
        db::TField &credit = q.FieldByName(QStringLiteral("Credit"));
        for (q.First(); !q.Eof(); q.Next()) {
            auto compte = std::make_shared<TCompteBalancePlug>(noCompte.AsString());
            compte->SetLibelle(intitule.AsString());
            // Amounts are read as text and converted; an empty or unreadable one counts as zero
            // instead of stopping the import.
            compte->Debit(Exercice) = rtl::StrToCurrDef(debit.AsString(), rtl::Currency());
            compte->Credit(Exercice) = rtl::StrToCurrDef(credit.AsString(), rtl::Currency());
            liste.push_back(std::move(compte));
        }
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    // Without a link the rows just read are dropped, so AlimenterLiaison creates it before it
    // calls this.
    if (MaLiaisonPlug)
        MaLiaisonPlug->AjouterExercice(Exercice, liste);
}

void TDataModuleConnexionPlug::AlimenterTabClientsLiaison(ArrayDossierPlug &TabClients)
{
    db::TADOQuery &q = QueryDivers;
    // Columns are taken by position, code first and name second; with fewer than two the table
    // stays as it was.
    if (!q.Active() || q.FieldCount() < 2)
        return;
    std::size_t i = 0;
    // The table is not enlarged: rows beyond its size are ignored, so the caller has to size it
    // before the call.
    for (q.First(); !q.Eof() && i < TabClients.size(); q.Next(), ++i) {
        TabClients[i].Code = q.Fields(0).AsString();
        TabClients[i].Nom = q.Fields(1).AsString();
    }
}

void TDataModuleConnexionPlug::AlimenterListeClientsLiaison(rtl::TStringList &ListeClients)
{
    db::TADOQuery &q = QueryDivers;
    if (!q.Active())
        return;
    db::TField &code = q.FieldByName(QStringLiteral("CodeDossier"));
    for (q.First(); !q.Eof(); q.Next())
        ListeClients.Add(code.AsString());
}

void TDataModuleConnexionPlug::VerifierBalanceAExporter()
{
    if (MaLiaisonPlug)
        return;
    AfficherAvertissement(QStringLiteral("Aucune balance à exporter !"));
    // EAbort stops the caller's work without a second message, the warning having been shown
    // already.
    throw rtl::EAbort(QString());
}

// True with nothing added: having no list to offer is not a failure. RecupererTabClients handles
// the empty list.
bool TDataModuleConnexionPlug::RecupererListeClients(rtl::TStringList &, bool) { return true; }

void TDataModuleConnexionPlug::ExecuterRequetes(const QString &ARequeteDossier, const QString &ARequeteExercices,
                                                bool AvecDonneesComptables)
{
    // Both calls ask for the link to be filled. The first creates it if needed, and neither passes
    // a balance query.
    ExecuterRequete(ARequeteDossier, QString(), QString(), 0, true);
    if (AvecDonneesComptables && !ARequeteExercices.isEmpty())
        ExecuterRequete(QString(), QString(), ARequeteExercices, 0, true);
}

void TDataModuleConnexionPlug::ExecuterRequeteListe(const QString &ARequete)
{
    // Only PGI needs a source here, its server; the other modes connect with an empty one.
    const QString source = ParamsPlug.ModePGI ? ParamsPlug.CegidPGIServeur : QString();
    PreparerConnexion(source);
    // If the connection failed, QueryDivers is not touched; the overloads that read it afterwards
    // test that it is open.
    if (ADOConnexionPlug.Connected() && !ARequete.isEmpty()) {
        QueryDivers.Close();
        QueryDivers.SQL().SetText(ARequete);
        QueryDivers.Open();
    }
}

void TDataModuleConnexionPlug::ExecuterRequeteListe(const QString &ARequete, ArrayDossierPlug &TabClients)
{
    ExecuterRequeteListe(ARequete);
    AlimenterTabClientsLiaison(TabClients);
}

void TDataModuleConnexionPlug::ExecuterRequeteListe(const QString &ARequete, rtl::TStringList &ListeClients)
{
    ExecuterRequeteListe(ARequete);
    AlimenterListeClientsLiaison(ListeClients);
    EcrireLog(ListeClients.CommaText());
}

bool TDataModuleConnexionPlug::RecupererDriver(const QString &) { return true; }

bool TDataModuleConnexionPlug::RecupererDossierClient(const QString &CodeClient)
{
    bool resultat = false;
    // Left without a value until PremierModePlug returns true, and used only inside that branch.
    TModulePlug module;
    if (PremierModePlug(module)) {
        TDataModuleConnexionPlug *instance = ModulePlug(module);
        std::shared_ptr<TLiaisonPlug> liaison;
        switch (module) {
        case TModulePlug::Quadra:
        case TModulePlug::PGI:
        case TModulePlug::COALA:
            if (instance) {
                resultat = instance->LireDossierClient(CodeClient, liaison);
                // A copy is kept, so this module's link is independent of the connector's. A
                // success without a link leaves MaLiaisonPlug unchanged, which is why
                // RecupererTabClients tests both.
                if (resultat && liaison)
                    MaLiaisonPlug = liaison->Copier(true);
            }
            break;
        case TModulePlug::dOdede:
            // Nothing is read for dOdede, so the result stays false.
            break;
        default:
            // For these connectors only the success is passed on; the link they fill is dropped at
            // the end of the method.
            if (instance)
                resultat = instance->LireDossierClient(CodeClient, liaison);
            break;
        }
    }
    EcrireLog(QStringLiteral("RecupererDossierClient CodeClient = ") + CodeClient + QStringLiteral(" - Result = ") +
              Booleen(resultat));
    return resultat;
}

bool TDataModuleConnexionPlug::SelectionExercice(const QString &) { return false; }

bool TDataModuleConnexionPlug::SelectionClient(bool) { return false; }

void TDataModuleConnexionPlug::ExecuterRequeteBalanceMensuelle() { FermerRequetesPlug(); }

bool TDataModuleConnexionPlug::RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients)
{
    // With no code to look up, the table the caller passed in is kept and the answer says whether
    // it holds anything.
    if (ListeDossiersClients.Count() == 0)
        return !TabClients.empty();
    // One entry per code, filled only if the client could be read. With three codes of which the
    // second fails, entries 0 and 2 are filled and the final table has two clients.
    ArrayDossierPlug travail(std::size_t(ListeDossiersClients.Count()));
    for (int i = 0; i < ListeDossiersClients.Count(); ++i) {
        const QString code = ListeDossiersClients[i];
        if (code.isEmpty())
            continue;
        // Without this reset, a client whose read brings no link would be listed under the
        // previous client's name and town.
        MaLiaisonPlug.reset();
        // Without a provider the first base could not open: the others will not either.
        if (ParamsPlug.ModeQUADRA && i > 0 && DataModuleConnexionPlugQuadra &&
            DataModuleConnexionPlugQuadra->ParamConnexionAccess().isEmpty())
            break;
        if (RecupererDossierClient(code) && MaLiaisonPlug) {
            travail[std::size_t(i)].Code = code;
            travail[std::size_t(i)].Nom = MaLiaisonPlug->Description().RaisonSociale;
            travail[std::size_t(i)].Ville = MaLiaisonPlug->Description().Ville;
        }
    }
    // The link served as a work area for the names, so the caller finds it empty afterwards,
    // whatever it held before.
    MaLiaisonPlug.reset();
    TabClients.clear();
    for (const StrucDossierPlug &d : travail)
        if (!d.Code.isEmpty())
            TabClients.push_back(d);
    return !TabClients.empty();
}

bool TDataModuleConnexionPlug::RecuperationFECAvecSplash() { return false; }

bool TDataModuleConnexionPlug::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &, bool, bool, bool) { return false; }

bool TDataModuleConnexionPlug::LireDossierClient(const QString &, std::shared_ptr<TLiaisonPlug> &) { return false; }

// ====================================================================== import

bool TDataModuleConnexionPlug::SynchroniserDossier(bool DepuisRecherche, std::int16_t ModeBalance)
{
    StructParamsPlug &p = ParamsPlug;
    p.AvecDescription = false;
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Deb"));
    // -1 means description only. 0 also leads to the question about the description and to the
    // change of client code further down.
    const bool avecDonnees = ModeBalance != -1;
    bool resultat = false;
    std::shared_ptr<TLiaisonPlug> lplug;

    TModulePlug module;
    if (PremierModePlug(module)) {
        TDataModuleConnexionPlug *instance = ModulePlug(module);
        bool dispatcher = instance != nullptr;
        // The exclusion list has to be read before any Quadratus import; without it nothing is
        // dispatched, so no excluded folder can be imported by mistake.
        if (dispatcher && module == TModulePlug::Quadra && !LireDossiersExclusQuadra()) {
            dispatcher = false;
            AfficherInformation(MessageDossiersExclusQuadraAbsent().arg(
                SuiteInstallee() ? QStringLiteral("ZELSuite") : QStringLiteral("le lanceur")));
        }
        if (dispatcher) {
            // Only these two connectors are asked for FEC data; another one receives false even
            // when ImportFECPlug is set.
            const bool fec = (module == TModulePlug::QuadraOd || module == TModulePlug::dOdede) && p.ImportFECPlug;
            resultat = instance->SynchroniserDossier(lplug, DepuisRecherche, avecDonnees, fec);
        }
    }

    if (resultat && !lplug) {
        EcrireLog(QStringLiteral("TDataModuleConnexionPlug.SelectionClient - LPlug non assigné = acu ") +
                  p.LiaisonComptaCodeDossier);
        AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
        resultat = false;
    } else if (resultat) {
        // Done for whole-year imports only. A monthly period is added as year -1, outside the
        // years 0 to 4 that SupprimerLignesVides looks at.
        if (p.LiaisonComptaDateDeb == -1.0 && p.LiaisonComptaDateFin == -1.0)
            SupprimerLignesVides(*lplug);
        MaLiaisonPlug.reset();
        // ZELSuite takes the description without asking and mode 0 asks the user. In the other
        // cases AvecDescription keeps the false set at the start, unless the connector changed it.
        if (EstApplication(IndiceZELSuite))
            p.AvecDescription = true;
        else if (ModeBalance == 0)
            p.AvecDescription = PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) ==
                                rtl::IDYES;
        if (p.AvecDescription)
            p.DescriptionAvantSunchro = StructDescriptionPlug();
        // The copy carries the description only if it was accepted, so a refusal also leaves
        // CodeDossier to be tested further down.
        MaLiaisonPlug = lplug->Copier(p.AvecDescription);
        if (p.ImportBalancePlug) {
            if (const TListeBalancePlugRef &balance = MaLiaisonPlug->TabBalance()) {
                balance->Trier();
                // The flag ends up telling whether there is a balance at all: an empty one, or
                // none, switches it off.
                p.ImportBalancePlug = balance->Count() > 0;
            } else {
                p.ImportBalancePlug = false;
            }
        }
        // ParamsPlug and this module share the same object from here on, so a change made through
        // one is seen through the other.
        p.MaliaisonPlug = MaLiaisonPlug;
        // The code the user picked comes first; the one in the description, when there is one,
        // replaces it just below.
        if (ModeBalance == 0 && !p.ModeFULLL)
            p.LiaisonComptaCodeDossier = p.CodeClient;
        const QString code = MaLiaisonPlug->Description().CodeDossier;
        if (!code.isEmpty()) {
            p.LiaisonComptaCodeDossier = code;
            p.DossierPermanentLiaisonCompta.CodeDossier = code;
        }
        lplug.reset();
    }
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Fin"));
    return resultat;
}

void TDataModuleConnexionPlug::SupprimerLignesVides(TLiaisonPlug &LiaisonPlug)
{
    const TListeBalancePlugRef balance = LiaisonPlug.TabBalance();
    if (!balance)
        return;
    EcrireLog(Classe + QStringLiteral("SupprimerLignesVides - Nb comptes avant = ") + QString::number(balance->Count()));
    std::vector<TCompteBalancePlugRef> gardes;
    for (const TCompteBalancePlugRef &compte : *balance) {
        if (!compte)
            continue;
        bool nonNul = false;
        // An account is kept as soon as one debit or credit of the five years is not zero. The
        // amounts are tested one by one, not their difference: 100 in debit and 100 in credit
        // keeps the account.
        for (int exercice = 0; exercice <= 4 && !nonNul; ++exercice)
            nonNul = compte->Debit(exercice) != rtl::Currency() || compte->Credit(exercice) != rtl::Currency();
        if (nonNul)
            gardes.push_back(compte);
    }
    // The kept accounts are the same objects as before, not copies; only the list that holds them
    // is rebuilt.
    LiaisonPlug.AjouterBalance(gardes);
    EcrireLog(Classe + QStringLiteral("SupprimerLignesVides - Nb comptes après = ") +
              QString::number(LiaisonPlug.TabBalance()->Count()));
}

void TDataModuleConnexionPlug::AlimenterLiaison(std::int16_t Exercice)
{
    const StructParamsPlug &p = ParamsPlug;
    StructDescriptionPlug description;
    // The description is read once, with the first year or the monthly slot, and not when period
    // dates are set. PGI is left out here.
    if (!p.ModePGI && (Exercice == 0 || Exercice == -1) && p.LiaisonComptaDateDeb == -1.0 &&
        p.LiaisonComptaDateFin == -1.0)
        AffecterDescription(description, false);
    // Accounts that appear only in a later year are declared before their amounts arrive. Their
    // number is taken from the first column of the balance query.
    if (MaLiaisonPlug && QueryOuverte(QueryBalance) && Exercice > 0) {
        QStringList comptes;
        for (QueryBalance.First(); !QueryBalance.Eof(); QueryBalance.Next())
            comptes << QueryBalance.Fields(0).AsString();
        MaLiaisonPlug->AjouterComptes(comptes);
    }
    // An existing link is kept and completed, so the successive years gather in one object; the
    // description built above is used only on creation.
    if (!MaLiaisonPlug)
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(0, description, p.TabExercices);
    // A closed or empty query adds nothing for this year. The loop above may have left the query
    // at its end, but AlimenterTabBalanceLiaison goes back to the first row.
    if (QueryOuverte(QueryBalance) && !QueryBalance.IsEmpty())
        AlimenterTabBalanceLiaison(Exercice);
}

void TDataModuleConnexionPlug::ExecuterRequete(const QString &ARequeteDossier)
{
    // Without a connection the method returns at once and the earlier link stays; a caller that
    // must not see it has to reset it first.
    if (!ADOConnexionPlug.Connected())
        return;
    if (!ARequeteDossier.isEmpty()) {
        QueryDossier.Close();
        QueryDossier.SQL().SetText(ARequeteDossier);
        QueryDossier.Open();
    }
    // The link is made new with the description alone. Errors of the query above are not caught
    // here, unlike in the longer overload.
    CreerMaLiaisonPlug();
}

void TDataModuleConnexionPlug::ExecuterRequete(const QString &ARequeteDossier, const QString &Arequete,
                                               const QString &ARequeteExercices, std::int16_t Exercice, bool Liaison)
{
    if (!ADOConnexionPlug.Connected())
        return;
    // The order is that of execution: client, years, then balance. An empty text skips its query
    // and leaves it as it was, open or closed.
    const std::pair<db::TADOQuery *, const QString *> etapes[] = {
        {&QueryDossier, &ARequeteDossier}, {&QueryExercices, &ARequeteExercices}, {&QueryBalance, &Arequete}};
    for (const auto &[query, texte] : etapes) {
        if (texte->isEmpty())
            continue;
        // Each query has its own catch, so a failed one is logged and the next still runs. Only a
        // Quadratus balance also warns the user, with the path recorded by BeforeConnect.
        try {
            query->SQL().SetText(*texte);
            query->Close();
            query->Open();
        } catch (const std::exception &e) {
            EcrireLog(Classe + QStringLiteral("ExecuterRequete ") + query->Name() + QStringLiteral(" ERREUR = ") +
                      QString::fromUtf8(e.what()));
            if (query == &QueryBalance && ParamsPlug.ModeQUADRA)
                AfficherAvertissement(
                    QStringLiteral("La base %1 est inexploitable !").arg(ParamsPlug.CheminBaseQUADRAEnCours));
        }
    }
    // Done even after a failed query; AlimenterLiaison tests for itself whether the balance is
    // open.
    if (Liaison)
        AlimenterLiaison(Exercice);
}

void TDataModuleConnexionPlug::CreerMaLiaisonPlug()
{
    StructDescriptionPlug description;
    // Passes true for the list mode, where AlimenterLiaison passes false, and replaces the current
    // link in any case.
    AffecterDescription(description, true);
    MaLiaisonPlug = std::make_shared<TLiaisonPlug>(description);
}

bool TDataModuleConnexionPlug::Connecter()
{
    EcrireLog(Classe + QStringLiteral("Connecter - ") + db::MaskPasswords(ADOConnexionPlug.ConnectionString()));
    try {
        // A failure is logged, not passed on: the caller learns of it from the result, which lets
        // PreparerConnexion go on to the next provider.
        ADOConnexionPlug.Open();
    } catch (const std::exception &e) {
        EcrireLog(QStringLiteral("TDataModuleConnexionPlug.Connecter = ") + QString::fromUtf8(e.what()));
        // Outside the launcher and ZELSuite, a failure on DB000000 does not add this line with the
        // client and the base.
        if (EstApplication(IndiceLanceurZEL) || EstApplication(IndiceZELSuite) ||
            ParamsPlug.NomBase.compare(QStringLiteral("DB000000"), Qt::CaseInsensitive) != 0)
            EcrireLog(ParamsPlug.CodeClient + QStringLiteral("/") + ParamsPlug.NomBase);
    }
    return ADOConnexionPlug.Connected();
}

void TDataModuleConnexionPlug::EnrEtatsConnection()
{
    const db::TObjectStates etat = ADOConnexionPlug.State();
    QStringList noms;
    // Closed is compared as a whole value, while the other states are flags that can be set
    // together, giving for example "stOpen,stFetching".
    if (etat == db::stClosed)
        noms << QStringLiteral("stClosed");
    const std::pair<db::TObjectStateFlag, const char *> drapeaux[] = {
        {db::stOpen, "stOpen"}, {db::stConnecting, "stConnecting"}, {db::stExecuting, "stExecuting"},
        {db::stFetching, "stFetching"}};
    for (const auto &[drapeau, nom] : drapeaux)
        if (etat.testFlag(drapeau))
            noms << QLatin1String(nom);
    EcrireLog(Classe + QStringLiteral("EnrEtatsConnection = ") + noms.join(u','));
}

void TDataModuleConnexionPlug::UtiliserDossiers(bool &Retour, ArrayDossierPlug &TabClients)
{
    // These early returns leave both Retour and TabClients as the caller set them, so the caller
    // must give Retour a value beforehand.
    if (ParamsPlug.UtiliserListeDossiers != 1)
        return;
    TModulePlug module;
    if (!PremierModePlug(module))
        return;
    TDataModuleConnexionPlug *instance = ModulePlug(module);
    const bool quadra = module == TModulePlug::Quadra;
    if (!instance || !(quadra || module == TModulePlug::PGI || module == TModulePlug::QuadraOd ||
                       module == TModulePlug::COALA))
        return;
    bool reussi = false;
    // The work goes into a local table, so an error halfway through does not leave a partial list
    // in TabClients.
    ArrayDossierPlug table;
    QString erreur;
    const bool fini = ExecuterAvecSplashControle(
        [&] {
            rtl::TStringList liste;
            if (!instance->RecupererListeClients(liste, false))
                return;
            // For Quadratus this module's own method is called, which opens the clients one by one
            // to get their names; the other connectors fill the table themselves.
            reussi = quadra ? RecupererTabClients(liste, table) : instance->RecupererTabClients(liste, table);
        },
        erreur);
    if (!fini) {
        // A list cut short by an error is no list: the caller sees the failure.
        Retour = false;
        AfficherErreur(QStringLiteral("La récupération de la liste des dossiers a échoué.\n") + erreur);
        return;
    }
    if (quadra) {
        // For Quadratus the table is handed over even after a failure, and the caller's earlier
        // list is then lost. The other connectors keep that list when they fail.
        Retour = reussi;
        TabClients = table;
        return;
    }
    if (!reussi) {
        Retour = false;
        if (module == TModulePlug::COALA)
            ParamsPlug.ContinuerTraitement = true;
        return;
    }
    // On success Retour is not written here: it keeps the value the caller gave it.
    TabClients = table;
}

// ====================================================================== description, tables

void TDataModuleConnexionPlug::LireDescriptionDossierPermanentPlug(StructDescriptionPlug &Description)
{
    // Copied field by field, so fields of Description that are not listed here keep the caller's
    // values. Without a link only LiaisonCompta is set.
    if (MaLiaisonPlug) {
        const StructDescriptionPlug &d = MaLiaisonPlug->Description();
        Description.CodeDossier = d.CodeDossier;
        Description.RaisonSociale = d.RaisonSociale;
        Description.Siret = d.Siret;
        Description.Activite = d.Activite;
        Description.FormeJuridiqueComplet = d.FormeJuridiqueComplet;
        Description.CodeNAF = d.CodeNAF;
        Description.CiviliteResponsable = d.CiviliteResponsable;
        Description.NomResponsable = d.NomResponsable;
        Description.FonctionResponsable = d.FonctionResponsable;
        Description.Adresse1 = d.Adresse1;
        Description.Adresse2 = d.Adresse2;
        Description.CodePostal = d.CodePostal;
        Description.Ville = d.Ville;
        Description.Telephone = d.Telephone;
        Description.Telecopie = d.Telecopie;
        Description.Email = d.Email;
    }
    Description.LiaisonCompta = ParamsPlug.PlugActif;
    QString json;
    RecordVersJson(json, Description);
    EcrireLog(Classe + QStringLiteral("LireDescriptionDossierPermanentPlug - ") + json);
}

void TDataModuleConnexionPlug::RecupererListeTables(rtl::TStringList &AListe)
{
    // Sorting is switched off first, so that the names stay in the order in which the connection
    // returns them.
    AListe.SetSorted(false);
    AListe.Clear();
    ADOConnexionPlug.GetTableNames(AListe);
}

bool TDataModuleConnexionPlug::VerifierTableExiste(const QString &ANomTable)
{
    EcrireLog(QStringLiteral("======= EXISTENCE DE LA TABLE (") + ANomTable + QStringLiteral(") ======="));
    // An empty name counts as existing, which lets a caller without a table to check go on.
    bool existe = ANomTable.isEmpty();
    if (!existe) {
        rtl::TStringList tables;
        RecupererListeTables(tables);
        for (int i = 0; i < tables.Count() && !existe; ++i)
            existe = tables[i].compare(ANomTable, Qt::CaseInsensitive) == 0;
    }
    EcrireLog(ANomTable + QStringLiteral(" = ") + Booleen(existe));
    // A found table becomes the current one and its fields are loaded, ready for
    // VerifierChampExiste. If it is not found, the previous table stays current.
    if (existe)
        SetNomTable(ANomTable);
    return existe;
}

void TDataModuleConnexionPlug::SetNomTable(const QString &Value)
{
    FNomTable = Value;
    if (!FListeChamps)
        FListeChamps = std::make_unique<rtl::TStringList>();
    FListeChamps->Clear();
    EcrireLog(QStringLiteral("======= LISTE DES CHAMPS (Table ") + Value + QStringLiteral(") ======="));
    // With an empty name or no connection the list stays empty, and VerifierChampExiste then
    // answers false for a named field.
    if (!Value.isEmpty() && ADOConnexionPlug.Connected())
        ADOConnexionPlug.GetFieldNames(Value, *FListeChamps);
}

bool TDataModuleConnexionPlug::VerifierChampExiste(const QString &NomChamp)
{
    EcrireLog(QStringLiteral("======= EXISTENCE DES CHAMPS (Table ") + FNomTable + QStringLiteral(") ======="));
    // As long as no table has been set there is no list to check against, and the field is taken
    // to exist. VerifierTableExiste therefore has to succeed first for the answer to mean
    // anything.
    bool existe = !FListeChamps || NomChamp.isEmpty();
    for (int i = 0; !existe && i < FListeChamps->Count(); ++i)
        existe = (*FListeChamps)[i].compare(NomChamp, Qt::CaseInsensitive) == 0;
    EcrireLog(NomChamp + QStringLiteral(" = ") + Booleen(existe));
    return existe;
}
