/*
 * Reads folders, fiscal years and trial balances from a SQL database and turns them into the
 * shared ParamsPlug tables and the MaLiaisonPlug link. A folder has its own database, named DB
 * plus its code, while the list of folders sits in DB000000, so ParamsPlug.NomBase must be set
 * before a connection or statement is built. SelectionExercice picks a folder and lists its years
 * through the open event of QueryExercices. SelectionClient then calls SynchroniserDossier, which
 * runs LireInfos behind a splash and hands back a copy of the link.
 */
#include "connectors/DMConnexionPLugPGI.h"

#include "connectors/DefPGI.h"
#include "connectors/DialectePGI.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/UiServices.h"

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugPGI.");
// Holds the DOSSIER table. It is also prepared after a connection to a folder's own database, so
// that both can be named in statements.
const QString BaseCommune = QStringLiteral("DB000000");
const QString MessageAucuneDonnee =
    QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du %1 au %2.");

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Dates travel as typed parameters holding the day count of TDateTime, so no statement depends on
// how the server reads a date text.
db::TParameter Date(rtl::TDateTime Valeur) { return db::TParameter{db::ftDateTime, QVariant(double(Valeur))}; }

// A "dd/mm/yyyy" text of the fiscal years; false when it is none.
bool LireDate(const QString &Texte, rtl::TDateTime &Valeur)
{
    // The French settings are given explicitly, so the reading does not follow the machine's
    // regional settings. Blank text is refused before the parse.
    return !Texte.trimmed().isEmpty() && rtl::TryStrToDate(Texte.trimmed(), Valeur, FormatSettingsFR());
}

QString TexteDate(rtl::TDateTime Valeur) { return rtl::DateToStr(Valeur, FormatSettingsFR()); }

// Guards direct access to an entry: a table holding only year N has size 1, so entry 1 is refused.
bool AEntree(const ArrayExercice &t, std::size_t i) { return t.size() > i; }

} // namespace

// ====================================================================== statements

QString TDataModuleConnexionPlugPGI::RequeteListeClients()
{
    // The common database is named in the statement itself, so the list does not depend on which
    // database the connection opened.
    return QStringLiteral("SELECT DOSSIER.DOS_NODOSSIER as CodeDossier, DOSSIER.DOS_LIBELLE as RaisonSociale  FROM ") +
           DialectePGI().Table(BaseCommune, QStringLiteral("DOSSIER"), false) + QStringLiteral(" DOSSIER");
}

// The aliases are a contract with AffecterDescription: NomVille fills Ville and Fax fills
// Telecopie. Renaming one here alone would leave its field empty without an error.
QString TDataModuleConnexionPlugPGI::RequeteDescription(const QString &Base)
{
    return QStringLiteral("SELECT SO_LIBELLE as RaisonSociale, SO_SIRET as Siret, SO_ADRESSE1 as Adresse1, "
                          "SO_ADRESSE2 as Adresse2, SO_CODEPOSTAL as CodePostal, SO_VILLE as NomVille, "
                          "SO_TELEPHONE as Telephone, SO_FAX as Fax, SO_MAIL as Email FROM ") +
           DialectePGI().Table(Base, QStringLiteral("SOCIETE"));
}

namespace {

// Shared by both year statements, because one handler, QueryExercicesAfterOpen, reads the rows of
// either by these aliases.
QString ColonnesExercices()
{
    return QStringLiteral("SELECT EX_EXERCICE as CodeExercice, EX_DATEDEBUT as DateDebut, EX_DATEFIN as DateFin, "
                          "EX_ETATCPTA as Etat FROM ");
}

} // namespace

// Takes no parameter, unlike the next statement. The descending order puts the highest code first,
// and that order becomes the index order of TabListeExercicesPGI.
QString TDataModuleConnexionPlugPGI::RequeteExercices(const QString &Base)
{
    return ColonnesExercices() + DialectePGI().Table(Base, QStringLiteral("EXERCICE")) +
           QStringLiteral(" ORDER BY EX_EXERCICE DESC");
}

// Expects one date parameter, to which LireInfos binds the start of year N. With N starting on
// 01/01/2023, the year ending 31/12/2022 is kept and N itself is left out.
QString TDataModuleConnexionPlugPGI::RequeteExercicesAvant(const QString &Base)
{
    return ColonnesExercices() + DialectePGI().Table(Base, QStringLiteral("EXERCICE")) + QStringLiteral(" WHERE ") +
           DialectePGI().DateAvant(QStringLiteral("EX_DATEFIN")) + QStringLiteral(" ORDER BY EX_EXERCICE DESC");
}

// Gives one total per account for a period, as a union of collective accounts and ordinary ones.
// Both halves carry the period test, so the statement takes four parameters in the order start,
// end, start, end.
QString TDataModuleConnexionPlugPGI::RequeteBalance(const QString &Base)
{
    const TDialectePGI &d = DialectePGI();
    const QString source = QStringLiteral(" FROM ") + d.Table(Base, QStringLiteral("ECRITURE")) +
                           QStringLiteral(" E INNER JOIN ") + d.Table(Base, QStringLiteral("GENERAUX")) +
                           QStringLiteral(" G ON E.E_GENERAL = G.G_GENERAL WHERE ");
    // The same filter serves both halves, so they cover the same entries. The lower bound on the
    // account is a text literal, hence a text comparison: '411000' passes and '099999' does not.
    const QString lignes = QStringLiteral(" AND E.E_GENERAL >= '100000' AND E.E_QUALIFPIECE = 'N' AND ") +
                           d.DateEntre(QStringLiteral("E.E_DATECOMPTABLE"));
    // An account whose collective flag is not set (NULL) is an ordinary one.
    const QString sommes = QStringLiteral(", %1 as Credit, %2 as Debit")
                               .arg(d.Somme(QStringLiteral("E.E_Credit")), d.Somme(QStringLiteral("E.E_Debit")));
    // MAX is there because the label is not in the GROUP BY of this half. UNION pairs columns by
    // position, so number, label, credit and debit must stay in the same order in both halves. The
    // flag test keeps an account out of the other half.
    return QStringLiteral("SELECT G.G_GENERAL as NoCompte, MAX(G.G_LIBELLE) as Intitule") + sommes +
           source + QStringLiteral("G.G_COLLECTIF = 'X'") + lignes + QStringLiteral(" GROUP BY G.G_GENERAL") +
           QStringLiteral(" UNION SELECT E.E_GENERAL as NoCompte, G.G_LIBELLE as Intitule") + sommes +
           source + QStringLiteral("COALESCE(G.G_COLLECTIF, '') <> 'X'") + lignes +
           QStringLiteral(" GROUP BY E.E_GENERAL, G.G_LIBELLE");
}

// ====================================================================== life

TDataModuleConnexionPlugPGI::TDataModuleConnexionPlugPGI(rtl::TComponent *AOwner) : TDataModuleConnexionPlug(AOwner)
{
    SetName(QStringLiteral("DataModuleConnexionPlugPGI"));
    QueryDossier.SQL().Clear();
    ADOConnexionPlug.SetProvider(QStringLiteral("SQLOLEDB.1"));
    // The base constructor has finished by now, so handlers it installed are found and wrapped
    // rather than lost.
    installerEvenementsPGI();
}

// Adds this module's work to three events while keeping the handlers already there, which run
// first. Meant for a single call: a second one would wrap the new handlers again and repeat their
// work at every event.
void TDataModuleConnexionPlugPGI::installerEvenementsPGI()
{
    // Copied before the event is reassigned. Calling through OnWillConnect from inside the new
    // handler would make it call itself without end.
    auto willConnect = ADOConnexionPlug.OnWillConnect;
    ADOConnexionPlug.OnWillConnect = [this, willConnect](db::TADOConnection &c, QString &chaine, QString &u, QString &m,
                                                         db::TEventStatus &s) {
        EcrireLog(Classe + QStringLiteral("ADOConnexionPlugWillConnect - Deb"));
        if (willConnect)
            willConnect(c, chaine, u, m, s);
        EcrireLog(Classe + QStringLiteral("ADOConnexionPlugWillConnect - ADOConnexionPlug.Name") + c.Name());
        EcrireLog(Classe + QStringLiteral("ADOConnexionPlugWillConnect - Fin"));
    };
    auto afterConnect = ADOConnexionPlug.AfterConnect;
    // NomBase is read when the connection opens, not when the handler is installed, so it has to
    // be right before connecting.
    ADOConnexionPlug.AfterConnect = [afterConnect](db::TADOConnection &c) {
        if (afterConnect)
            afterConnect(c);
        // The database connected to and the common one are reachable by name at once.
        DialectePGI().PreparerBases(c, {ParamsPlug.NomBase, BaseCommune});
    };
    auto afterOpen = QueryExercices.AfterOpen;
    // Opening the query is what fills the year lists; code that runs a year statement needs no
    // further step to load them.
    QueryExercices.AfterOpen = [this, afterOpen](db::TADOQuery &q) {
        if (afterOpen)
            afterOpen(q);
        QueryExercicesAfterOpen(q);
    };
}

void InstallerConnecteurPGI()
{
    // The factory only runs when a module is asked for; the pointer it returns belongs to the
    // caller.
    DefinirFabriqueModulePlug(TModulePlug::PGI, [] { return new TDataModuleConnexionPlugPGI(); });
}

// ====================================================================== client code, connection

void TDataModuleConnexionPlugPGI::RecupererNomBaseEtCodeClient(const QString &Code)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(QStringLiteral("RecupererNomBaseEtCodeClient - CodeClient=") + Code);
    // Accepts a database name or a bare code: DB000123 and 000123 both give NomBase DB000123 and
    // CodeClient 000123. The test ignores case, but the text is kept as typed, so db000123 stays
    // in lower case as NomBase.
    if (Code.startsWith(QStringLiteral("DB"), Qt::CaseInsensitive)) {
        p.NomBase = Code;
        p.CodeClient = Code.mid(2);
    } else {
        p.CodeClient = Code;
        p.NomBase = QStringLiteral("DB") + Code;
    }
    // LireInfos starts again from this field, so it must follow the folder just chosen.
    p.LiaisonComptaCodeDossier = p.CodeClient;
}

// Sets the connection string without opening anything. The database comes from ParamsPlug.NomBase,
// so RecupererNomBaseEtCodeClient or an equivalent must have run.
void TDataModuleConnexionPlugPGI::ConstruireChaineConnexion(const QString &ParamDataSource)
{
    const StructParamsPlug &p = ParamsPlug;
    ADOConnexionPlug.SetConnectionString(
        DialectePGI().ChaineConnexion(p.CegidPGILogin, p.CegidPGIMotDePasse, ParamDataSource, p.NomBase));
    // The login and password are already in the string, so no login dialog is wanted.
    ADOConnexionPlug.SetLoginPrompt(false);
}

bool TDataModuleConnexionPlugPGI::VerifierExistanceDossier(const QString &Serveur)
{
    StructParamsPlug &p = ParamsPlug;
    // The check applies only when the folder list is not in use; otherwise the answer is true
    // without asking the server.
    if (p.UtiliserListeDossiers != 0)
        return true;
    EcrireLog(QStringLiteral("VerifierExistanceDossier - Deb"));
    // The open connection is closed first, since ADO does not accept a new connection string while
    // connected.
    Deconnexion();
    ADOConnexionPlug.SetConnectionString(QString());
    // No database is named here. Connecting straight to the folder's own one would fail when it is
    // absent, and that failure would look like an unreachable server.
    ADOConnexionPlug.SetConnectionString(
        DialectePGI().ChaineConnexion(p.CegidPGILogin, p.CegidPGIMotDePasse, Serveur, QString()));
    ADOConnexionPlug.SetLoginPrompt(false);
    EcrireLog(QStringLiteral("VerifierExistanceDossier - Avant connected"));
    Connecter();
    EcrireLog(QStringLiteral("VerifierExistanceDossier - Apres connected"));
    bool present = false;
    if (!ADOConnexionPlug.Connected()) {
        // A server that cannot be asked says nothing of the database.
        AfficherAvertissementTitre(QStringLiteral("Connexion au serveur ") + p.CegidPGIServeur,
                                   QStringLiteral("Ce serveur SQL n'existe pas ou son accès est refusé !"));
    } else {
        try {
            EcrireLog(QStringLiteral("VerifierExistanceDossier - Teste ouverture"));
            QueryDivers.Close();
            QueryDivers.SQL().SetText(DialectePGI().RequeteExistenceBase());
            QueryDivers.Parameters().Clear();
            // The name is bound as a parameter instead of being pasted into the statement, so a
            // quote in it cannot change the SQL.
            QueryDivers.Parameters().AddParameter() = db::TParameter{db::ftString, QVariant(p.NomBase)};
            DialectePGI().PreparerBases(ADOConnexionPlug, {p.NomBase});
            QueryDivers.Open();
            present = !QueryDivers.IsEmpty();
            // QueryDivers is shared, so its parameter is removed here and in the catch below; the
            // next statement run on it may take none.
            QueryDivers.Parameters().Clear();
            if (!present)
                AfficherAvertissement(QStringLiteral("Le dossier ") + p.CodeClient + QStringLiteral(" n'est pas présent !"));
        } catch (const std::exception &e) {
            // A failed query is told to the user as a folder that could not be checked, not as one
            // that is absent. Both return false, which brings SelectionExercice back to its
            // picker.
            QueryDivers.Parameters().Clear();
            EcrireLog(QStringLiteral("VerifierExistanceDossier Erreur ") + QString::fromUtf8(e.what()));
            AfficherAvertissement(QStringLiteral("La présence du dossier ") + p.CodeClient +
                                  QStringLiteral(" n'a pas pu être vérifiée :\n") + QString::fromUtf8(e.what()));
        }
    }
    EcrireLog(QStringLiteral("VerifierExistanceDossier - Fin"));
    return present;
}

bool TDataModuleConnexionPlugPGI::TestConnexion(const QString &ALogin, const QString &AMotPasse,
                                                const QString &ANomServeur)
{
    // Tries the login, password and server passed in, not those of ParamsPlug. Afterwards the
    // connection keeps the tested string, so PreparerConnexion has to run again before a folder is
    // read.
    Deconnexion();
    EcrireLog(QStringLiteral("TestConnexion - Deb"));
    ADOConnexionPlug.Close();
    ADOConnexionPlug.SetConnectionString(DialectePGI().ChaineTestConnexion(ALogin, AMotPasse, ANomServeur));
    ADOConnexionPlug.SetLoginPrompt(false);
    // The string holds the password just typed, so it is masked before it reaches the log.
    EcrireLog(QStringLiteral("TestConnexion - ConnectionString=") + db::MaskPasswords(ADOConnexionPlug.ConnectionString()));
    const bool connecte = Connecter();
    if (!connecte)
        AfficherAvertissementTitre(QStringLiteral("Connexion au serveur ") + ParamsPlug.CegidPGIServeur,
                                   QStringLiteral("Ce serveur SQL n'existe pas ou son accès est refusé !"));
    EcrireLog(QStringLiteral("TestConnexion - Fin"));
    return connecte;
}

// ====================================================================== clients

bool TDataModuleConnexionPlugPGI::RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure)
{
    StructParamsPlug &p = ParamsPlug;
    const QString trace = QStringLiteral("PGI.RecupererListeClients - ");
    p.CodeClient.clear();
    // ConstruireChaineConnexion takes its database from NomBase, so the common one must be set
    // before the connection is prepared. The folder in use until now is replaced by this.
    p.NomBase = BaseCommune;
    EcrireLog(trace + QStringLiteral("Assigned = True"));
    PreparerConnexion(p.CegidPGIServeur);
    EcrireLog(trace + QStringLiteral("Connected = ") + Booleen(ADOConnexionPlug.Connected()));
    EcrireLog(trace + QStringLiteral("ConnectionString = ") + db::MaskPasswords(ADOConnexionPlug.ConnectionString()));
    bool resultat = false;
    if (!ADOConnexionPlug.Connected()) {
        resultat = p.NomBase.compare(BaseCommune, Qt::CaseInsensitive) == 0;
    } else if (VerifierTableExiste(QStringLiteral("DOSSIER"))) {
        // Reached only when the table exists: a database without DOSSIER gives false instead of an
        // SQL error.
        EcrireLog(trace + QStringLiteral("Avant ExecuterRequeteListe"));
        ExecuterRequeteListe(RequeteListeClients(), ListeDossiersClients);
        EcrireLog(trace + QStringLiteral("Apres ExecuterRequeteListe - Connected = ") +
                  Booleen(ADOConnexionPlug.Connected()));
        resultat = ListeDossiersClients.Count() > 0;
    }
    if (DossiersAExclure && resultat)
        RetirerDossiersExclus(&ListeDossiersClients);
    return resultat;
}

bool TDataModuleConnexionPlugPGI::RecupererTabClients(rtl::TStringList &ListeDossiersClients, ArrayDossierPlug &TabClients)
{
    EcrireLog(QStringLiteral("RecupererTabClients - Deb"));
    if (ListeDossiersClients.Count() > 0) {
        // One blank entry per name, created before the call because AlimenterTabClientsLiaison is
        // given no count. With an empty list, TabClients is left alone and the result tells
        // whether it already had entries.
        TabClients.assign(std::size_t(ListeDossiersClients.Count()), StrucDossierPlug());
        EcrireLog(QStringLiteral("RecupererTabClients - Avant AlimenterTabClientsLiaison"));
        AlimenterTabClientsLiaison(TabClients);
        EcrireLog(QStringLiteral("RecupererTabClients - Apres AlimenterTabClientsLiaison"));
    }
    EcrireLog(QStringLiteral("RecupererTabClients - Fin"));
    return !TabClients.empty();
}

bool TDataModuleConnexionPlugPGI::RecupererDossierClientPGI(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &LPlug)
{
    RecupererNomBaseEtCodeClient(CodeClient);
    // The tests run in this order because looking for a table needs the connection. If either
    // fails, LPlug is not touched.
    if (!PreparerConnexion(ParamsPlug.CegidPGIServeur) || !VerifierTableExiste(QStringLiteral("SOCIETE")))
        return false;
    ExecuterRequete(RequeteDescription(ParamsPlug.NomBase));
    // The caller shares the module's own link here, whereas SynchroniserDossier gives out a copy.
    LPlug = MaLiaisonPlug;
    return true;
}

bool TDataModuleConnexionPlugPGI::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison)
{
    return RecupererDossierClientPGI(CodeClient, Liaison);
}

// Starts from a blank description, then adds the company row if there is one. The folder code is
// set even without a row, and LireInfos relies on it to judge a read of the description alone.
void TDataModuleConnexionPlugPGI::AffecterDescription(StructDescriptionPlug &Description, bool)
{
    Description = StructDescriptionPlug();
    // VerifierChampExiste is given only a column name, so the table it concerns has to be named
    // first.
    SetNomTable(QStringLiteral("SOCIETE"));
    Description.CodeDossier = ParamsPlug.CodeClient;
    if (!QueryDossier.Active() || QueryDossier.IsEmpty())
        return;
    QueryDossier.First();
    // Columns may differ between databases. The column is looked for in the table, then the alias
    // in the result, and if either is missing the text stays empty instead of raising an error.
    auto lire = [this](QString &Champ, const char *Alias, const char *Colonne) {
        if (!VerifierChampExiste(QLatin1String(Colonne)))
            return;
        if (db::TField *f = QueryDossier.FindField(QLatin1String(Alias)))
            Champ = f->AsString();
    };
    lire(Description.RaisonSociale, "RaisonSociale", "SO_LIBELLE");
    lire(Description.Siret, "Siret", "SO_SIRET");
    lire(Description.Adresse1, "Adresse1", "SO_ADRESSE1");
    lire(Description.Adresse2, "Adresse2", "SO_ADRESSE2");
    lire(Description.CodePostal, "CodePostal", "SO_CODEPOSTAL");
    lire(Description.Ville, "NomVille", "SO_VILLE");
    lire(Description.Telephone, "Telephone", "SO_TELEPHONE");
    lire(Description.Telecopie, "Fax", "SO_FAX");
    lire(Description.Email, "Email", "SO_MAIL");
}

// ====================================================================== fiscal years

void TDataModuleConnexionPlugPGI::QueryExercicesAfterOpen(db::TADOQuery &DataSet)
{
    // Copies the rows of a year statement into TabListeExercicesPGI. On the first pass it also
    // fills the list the user picks a year from; later passes leave that list as it is.
    StructParamsPlug &p = ParamsPlug;
    const int n = DataSet.RecordCount();
    TabListeExercicesPGI.assign(std::size_t(n), StructExercice());
    const bool premierPassage = !p.ContinuerTraitement;
    if (premierPassage) {
        p.NombreExercicePlug = n;
        // Emptied before the rows are added, so the years of a folder opened earlier do not remain
        // after the last new one.
        ViderListeExercicesPlug();
    }
    SetNomTable(QStringLiteral("EXERCICE"));
    // The three checks are made once before the loop instead of once per row. A missing column
    // leaves its text empty in every entry.
    const bool avecCode = VerifierChampExiste(QStringLiteral("EX_EXERCICE"));
    const bool avecDebut = VerifierChampExiste(QStringLiteral("EX_DATEDEBUT"));
    const bool avecFin = VerifierChampExiste(QStringLiteral("EX_DATEFIN"));
    int i = 0;
    // Bounded by the row count as well as the end of the data: the table was sized from
    // RecordCount, and a count that differs from the rows must not lead past its end.
    for (DataSet.First(); !DataSet.Eof() && i < n; DataSet.Next(), ++i) {
        StructExercice &e = TabListeExercicesPGI[std::size_t(i)];
        if (avecCode)
            e.CodeExercice = DataSet.FieldByName(QStringLiteral("CodeExercice")).AsString();
        if (avecDebut)
            e.DateDebut = DataSet.FieldByName(QStringLiteral("DateDebut")).AsString();
        if (avecFin)
            e.DateFin = DataSet.FieldByName(QStringLiteral("DateFin")).AsString();
        const QString trace = Classe + QStringLiteral("QueryExercicesAfterOpen - ");
        EcrireLog(trace + QStringLiteral("ExercicePGI = ") + QString::number(i));
        EcrireLog(trace + QStringLiteral("CodeExercice = ") + e.CodeExercice);
        EcrireLog(trace + QStringLiteral("DateDebut = ") + e.DateDebut);
        EcrireLog(trace + QStringLiteral("DateFin = ") + e.DateFin);
        if (premierPassage)
            AffecterListeExercicesPlug(std::int16_t(i), e);
    }
}

namespace {

// One year's dates and length into entry Indice of the table (named for the traces) of
// that operation; nothing when a date does not read or the entry does not exist.
void AffecterExercice(const char *Operation, ArrayExercice &Table, const char *NomTable, int Indice,
                      const StructExercice &Source)
{
    EcrireLog(Classe + QLatin1String(Operation) + QStringLiteral(" - Deb Exercice = ") + QString::number(Indice) + u' ' +
              Source.CodeExercice + u' ' + Source.DateDebut + u' ' + Source.DateFin);
    rtl::TDateTime debut = 0, fin = 0;
    // The index is tested before the dates, and nothing is written until all the tests have
    // passed, so an entry is never half filled.
    if (Indice < 0 || std::size_t(Indice) >= Table.size() || !LireDate(Source.DateDebut, debut) ||
        !LireDate(Source.DateFin, fin))
        return;
    StructExercice &cible = Table[std::size_t(Indice)];
    cible.DateFin = rtl::DateTimeToStr(fin, FormatSettingsFR());
    cible.DateDebut = rtl::DateTimeToStr(debut, FormatSettingsFR());
    // Both end months count: 01/07/2022 to 30/06/2023 is a difference of 11 months, plus 1, hence
    // 12.
    cible.Duree = NombreMoisEntre(debut, fin) + 1;
    const QString prefixe = QStringLiteral("ParamsPlug.%1[%2]").arg(QLatin1String(NomTable)).arg(Indice);
    EcrireLog(prefixe + QStringLiteral(".DateFin = ") + cible.DateFin);
    EcrireLog(prefixe + QStringLiteral(".DateDebut = ") + cible.DateDebut);
    EcrireLog(prefixe + QStringLiteral(".Duree = ") + QString::number(cible.Duree));
}

} // namespace

void TDataModuleConnexionPlugPGI::AffecterListeExercicesPlug(std::int16_t IndiceExercice, const StructExercice &Exercice)
{
    AffecterExercice("AffecterListeExercicesPlug", ParamsPlug.ListeExercicesPlug, "ListeExercicesPlug", IndiceExercice,
                     Exercice);
}

// Same work as for the picker's list, but on the table the import itself uses.
void TDataModuleConnexionPlugPGI::AffecterExercicePGI(std::int16_t IndiceExercice, const StructExercice &Exercice)
{
    AffecterExercice("AffecterExercicePGI", ParamsPlug.TabExercicesZEL, "TabExercicesZEL", IndiceExercice, Exercice);
}

// Places the years before N, as the last year statement brought them, in the working table, then
// passes the table to the link and to the common layer.
void TDataModuleConnexionPlugPGI::AffecterTabExercicesPGI()
{
    StructParamsPlug &p = ParamsPlug;
    ViderTabExercicesPlug();
    EcrireLog(Classe + QStringLiteral("AffecterTabExercicesPGI - NbExercicesHistoPGI = ") +
              QString::number(TabListeExercicesPGI.size()));
    // Entry 0 belongs to year N, which the statement leaves out, so the older years start at 1 and
    // end at 4 at most.
    std::int16_t cible = 1;
    // The limit counts rows looked at, not rows kept. With six rows and the second unreadable,
    // rows 0, 2 and 3 go to entries 1, 2 and 3, and the fifth row is not taken instead.
    for (std::size_t i = 0; i < 4 && i < TabListeExercicesPGI.size(); ++i) {
        const StructExercice &e = TabListeExercicesPGI[i];
        rtl::TDateTime debut = 0, fin = 0;
        if (LireDate(e.DateDebut, debut) && LireDate(e.DateFin, fin))
            AffecterExercicePGI(cible++, e);
    }
    if (MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = p.TabExercicesZEL;
    // Runs after the table is filled, because ExecuterRequetes then loops over
    // ParamsPlug.TabExercices, which is not written directly here.
    AffecterExercices();
}

// ====================================================================== balances

bool TDataModuleConnexionPlugPGI::BalanceVide() const
{
    // No link, a link without a balance and a balance without rows count alike, so callers need no
    // null test of their own.
    return !MaLiaisonPlug || !MaLiaisonPlug->TabBalance() || MaLiaisonPlug->TabBalance()->Count() == 0;
}

void TDataModuleConnexionPlugPGI::ExecuterRequeteBalance(const QString &ARequeteBalance, std::int16_t Exercice,
                                                         rtl::TDateTime Debut, rtl::TDateTime Fin)
{
    EcrireLog(Classe + QStringLiteral("ExecuterRequeteBalance Deb"));
    EcrireLog(Classe + QStringLiteral("ExecuterRequeteBalance - ADOConnexionPlug.Connected = ") +
              Booleen(ADOConnexionPlug.Connected()));
    if (ADOConnexionPlug.Connected()) {
        // An empty statement skips the query, and the link is then fed from whatever QueryBalance
        // already holds.
        if (!ARequeteBalance.isEmpty()) {
            EcrireLog(QStringLiteral("ExecuterRequeteBalance ArequeteBalance=") + ARequeteBalance);
            QueryBalance.Close();
            QueryBalance.SQL().SetText(ARequeteBalance);
            db::TParameters &parametres = QueryBalance.Parameters();
            parametres.Clear();
            // The parameters are positional and each half of the union needs its own pair. For
            // 2023 the list is 01/01, 31/12, 01/01, 31/12.
            for (int partie = 0; partie < 2; ++partie) {
                parametres.AddParameter() = Date(Debut);
                parametres.AddParameter() = Date(Fin);
            }
            // An error here ends the read: the splash reports it.
            QueryBalance.Open();
        }
        // The description's link holds no balance yet: the years' rows need one.
        if (MaLiaisonPlug && !MaLiaisonPlug->TabBalance()) {
            MaLiaisonPlug->TabBalanceCreate();
            MaLiaisonPlug->TabExercices() = ParamsPlug.TabExercices;
        }
        EcrireLog(Classe + QStringLiteral("ExecuterRequeteBalance avant AlimenterLiaison Exercice=") +
                  QString::number(Exercice));
        // Done while the rows are still open. Exercice says where they belong: -1 for a monthly
        // period, 0 for year N, 1 and more for older years.
        AlimenterLiaison(Exercice);
        EcrireLog(Classe + QStringLiteral("ExecuterRequeteBalance apres AlimenterLiaison Exercice=") +
                  QString::number(Exercice));
    }
    EcrireLog(QStringLiteral("ExecuterRequete Fin"));
}

void TDataModuleConnexionPlugPGI::BalancePeriode(std::int16_t Exercice, const QString &Debut, const QString &Fin)
{
    rtl::TDateTime debut = 0, fin = 0;
    bool lignes = false;
    // A date that does not read, an empty one included, sends no query and ends in the same
    // warning as a period without rows.
    if (LireDate(Debut, debut) && LireDate(Fin, fin)) {
        ExecuterRequeteBalance(RequeteBalance(ParamsPlug.NomBase), Exercice, debut, fin);
        lignes = QueryBalance.Active() && !QueryBalance.IsEmpty();
    }
    // Said once per period that brought nothing, not only when the whole balance is empty.
    if (!lignes)
        AfficherAvertissement(MessageAucuneDonnee.arg(Debut, Fin));
}

void TDataModuleConnexionPlugPGI::ExecuterRequeteBalanceMensuelle()
{
    EcrireLog(QStringLiteral("ExecuterRequeteBalanceMensuelle - Deb"));
    TDataModuleConnexionPlug::ExecuterRequeteBalanceMensuelle();
    EcrireLog(QStringLiteral("ExecuterRequeteBalanceMensuelle - avant RequeteBalance Exercice -1"));
    // The monthly bounds are already dates in ParamsPlug, so they go straight to the query without
    // passing through BalancePeriode. The warning for an empty result is left to LireInfos.
    ExecuterRequeteBalance(RequeteBalance(ParamsPlug.NomBase), -1, ParamsPlug.LiaisonComptaDateDeb,
                           ParamsPlug.LiaisonComptaDateFin);
    EcrireLog(QStringLiteral("ExecuterRequeteBalanceMensuelle - apres RequeteBalance Exercice -1"));
    EcrireLog(QStringLiteral("ExecuterRequeteBalanceMensuelle - fin"));
}

void TDataModuleConnexionPlugPGI::ExecuterRequetes(const QString &ARequeteDossier, const QString &ARequeteExercices,
                                                   bool AvecDonneesComptables)
{
    StructParamsPlug &p = ParamsPlug;
    // The base method comes first: opening the year statement fills TabListeExercicesPGI, which
    // AffecterTabExercicesPGI needs just below.
    TDataModuleConnexionPlug::ExecuterRequetes(ARequeteDossier, ARequeteExercices, AvecDonneesComptables);
    if (!AvecDonneesComptables || !p.ChoixHistoriquesCompta)
        return;
    AffecterTabExercicesPGI();
    // Starts at 1 because LireInfos has already read the balance of year N.
    for (std::size_t i = 1; i < p.TabExercices.size(); ++i) {
        // Taken as a copy, so the dates stay the same for the whole step even if the calls below
        // rewrite the shared table.
        const StructExercice e = p.TabExercices[i];
        // An unused entry is passed over in silence; BalancePeriode would warn about it.
        if (e.DateDebut.isEmpty() || e.DateFin.isEmpty())
            continue;
        EcrireLog(QStringLiteral("ExecuterRequetes - Exercice=") + QString::number(i));
        BalancePeriode(std::int16_t(i), e.DateDebut, e.DateFin);
    }
}

// ====================================================================== import

bool TDataModuleConnexionPlugPGI::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool)
{
    StructParamsPlug &p = ParamsPlug;
    bool resultat = false;
    EcrireLog(QStringLiteral("LireInfos - Deb"));
    EcrireLog(QStringLiteral("LireInfos - LiaisonComptaCodeDossier avant = ") + p.LiaisonComptaCodeDossier);
    // Falls back on the link when no folder code is set. This helps direct callers only, since
    // SynchroniserDossier drops the link before it gets here.
    if (p.LiaisonComptaCodeDossier.isEmpty() && MaLiaisonPlug && !MaLiaisonPlug->Description().CodeDossier.isEmpty())
        p.LiaisonComptaCodeDossier = MaLiaisonPlug->Description().CodeDossier;
    EcrireLog(QStringLiteral("LireInfos - LiaisonComptaCodeDossier apres = ") + p.LiaisonComptaCodeDossier);
    // Everything below takes the database from NomBase, so this comes before the connection and
    // the statements.
    RecupererNomBaseEtCodeClient(p.LiaisonComptaCodeDossier);
    EcrireLog(QStringLiteral("LireInfos - Avant PreparerConnexion"));
    if (!PreparerConnexion(p.CegidPGIServeur)) {
        EcrireLog(QStringLiteral("LireInfos - Fin"));
        return false;
    }
    // A monthly import leaves the description alone. When only the description is wanted, its
    // folder code decides success; with accounting data, the balance decides at the end.
    if (!ImportMensuel) {
        const QString requete = RequeteDescription(p.NomBase);
        EcrireLog(QStringLiteral("LireInfos - RequeteDossier ") + requete);
        ExecuterRequete(requete);
        if (!AvecDonneesComptables)
            resultat = MaLiaisonPlug && !MaLiaisonPlug->Description().CodeDossier.isEmpty();
    }
    // The three tables the statements rely on are checked first: without one of them, no balance
    // query is sent.
    if (AvecDonneesComptables && VerifierTableExiste(QStringLiteral("SOCIETE")) &&
        VerifierTableExiste(QStringLiteral("ECRITURE")) && VerifierTableExiste(QStringLiteral("GENERAUX"))) {
        EcrireLog(QStringLiteral("LireInfos - Avant ExecuterRequetes"));
        if (ImportMensuel) {
            ExecuterRequeteBalanceMensuelle();
            if (BalanceVide())
                AfficherAvertissement(
                    MessageAucuneDonnee.arg(TexteDate(p.LiaisonComptaDateDeb), TexteDate(p.LiaisonComptaDateFin)));
        } else {
            if (p.ContinuerTraitement)
                VerifierChoixHistorique(AvecDonneesComptables);
            const ArrayExercice &zel = p.TabExercicesZEL;
            rtl::TDateTime debutN = 0;
            // The start of N is read now, because ExecuterRequetes rebuilds TabExercicesZEL
            // further on. Without a readable date there is no bound for the older years, so
            // history is not attempted.
            const bool historique =
                p.ChoixHistoriquesCompta && !zel.empty() && LireDate(zel[0].DateDebut, debutN);
            const ArrayExercice &t = p.TabExercices;
            // Both stay empty when the table has no year; BalancePeriode then warns without
            // sending a query.
            QString debut, fin;
            // This application takes its main balance from the period of entry 1, yet stores it as
            // year 0. The others use entry 0, whose end may be replaced by the date of an interim
            // statement.
            if (EstApplication(6) && AEntree(t, 1)) {
                debut = t[1].DateDebut;
                fin = t[1].DateFin;
            } else if (!t.empty()) {
                debut = t[0].DateDebut;
                fin = ImportSituationActif() ? TexteDate(p.DateFinSituation) : t[0].DateFin;
            }
            EcrireLog(QStringLiteral("LireInfos - RequeteBalanceN"));
            BalancePeriode(0, debut, fin);
            if (historique) {
                QueryExercices.Parameters().Clear();
                // The bound is set before the statement runs, and the parameters are cleared after
                // it, since the plain list of years run on the same query takes none.
                QueryExercices.Parameters().AddParameter() = Date(debutN);
                // The description was read above, so its statement is passed empty; only the years
                // and their balances are wanted here.
                ExecuterRequetes(QString(), RequeteExercicesAvant(p.NomBase), AvecDonneesComptables);
                QueryExercices.Parameters().Clear();
            } else if (!ApplicationAvecHistorique() && AEntree(t, 1)) {
                // Without history, some applications still compare with the previous year, so that
                // one balance is read.
                EcrireLog(QStringLiteral("LireInfos - RequeteBalanceN_1"));
                BalancePeriode(1, t[1].DateDebut, t[1].DateFin);
            }
        }
        // One row from one of the periods is enough for success, even if other periods brought a
        // warning.
        resultat = !BalanceVide();
    }
    EcrireLog(QStringLiteral("LireInfos - Fin"));
    return resultat;
}

bool TDataModuleConnexionPlugPGI::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool, bool AvecDonneesComptables,
                                                      bool)
{
    const StructParamsPlug &p = ParamsPlug;
    // The published result may be this link: it lives on there.
    MaLiaisonPlug.reset();
    // Both bounds are needed for a monthly read. A value of -1 means none, and SelectionClient
    // sets it when the folder changes.
    const bool mensuel = p.LiaisonComptaDateDeb != -1.0 && p.LiaisonComptaDateFin != -1.0;
    bool lu = false;
    QString erreur;
    // An error during the read comes back as text in erreur. It leaves lu at false, so the method
    // then returns without touching LPlug.
    if (!ExecuterAvecSplashControle([&] { lu = LireInfos(mensuel, AvecDonneesComptables, false); }, erreur))
        EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Erreur ") + erreur);
    if (!lu)
        return false;
    // A copy is handed out, so the caller's link does not change when this module goes on working
    // with its own.
    LPlug = CopierLiaison(MaLiaisonPlug.get(), true);
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - apres LireInfos"));
    return LPlug != nullptr;
}

// ====================================================================== selection

bool TDataModuleConnexionPlugPGI::SelectionExercice(const QString &DateN)
{
    StructParamsPlug &p = ParamsPlug;
    TDataModuleConnexionPlug::SelectionExercice(DateN);
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Deb"));
    bool succes = true;
    ArrayDossierPlug clients;
    UtiliserDossiers(succes, clients);
    if (succes && clients.empty() && p.UtiliserListeDossiers == 1) {
        AfficherAvertissementTitre(QStringLiteral("PGI"),
                                   QStringLiteral("Aucun dossier n'a été trouvé.\r\n\r\nContactez PGI."));
        p.ContinuerTraitement = true;
    }
    bool resultat = false;
    if (!succes) {
        // Makes the next SelectionClient open its picker, as no folder was accepted here.
        p.ContinuerTraitement = true;
    } else {
        // Goes round until a folder is found and its connection opens, or until the user cancels.
        // A folder that is absent or cannot be checked brings the picker back.
        for (;;) {
            QString code;
            if (!AfficherSelectionClient(1002, clients, code))
                break;
            RecupererNomBaseEtCodeClient(code);
            if (!VerifierExistanceDossier(p.CegidPGIServeur))
                continue;
            EcrireLog(Classe + QStringLiteral("SelectionExercice - Avant PreparerConnexion"));
            // Needed even after the check, which may have left the connection on the server
            // without a database.
            const bool connecte = PreparerConnexion(p.CegidPGIServeur);
            EcrireLog(Classe + QStringLiteral("SelectionExercice - Après PreparerConnexion"));
            p.ChoixHistoriquesCompta = true;
            // This statement takes no parameter, so one left by the statement for earlier years
            // must go first. Opening the query then fills the picker's list through
            // QueryExercicesAfterOpen.
            QueryExercices.Parameters().Clear();
            ExecuterRequete(QString(), QString(), RequeteExercices(p.NomBase), 0, true);
            resultat = true;
            if (connecte)
                break;
        }
    }
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
    return resultat;
}

bool TDataModuleConnexionPlugPGI::SelectionClient(bool ModeGED)
{
    StructParamsPlug &p = ParamsPlug;
    // Read before the flag can change, as it decides between keeping the folder already chosen and
    // showing the picker.
    const bool premierPassage = !p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    std::shared_ptr<TLiaisonPlug> lplug;

    // Publishes the link that was read and brings ParamsPlug in line with it. It captures by
    // reference, so it sees the values reached when it is called, on the normal way out as well as
    // after an exception.
    auto terminer = [&] {
        if (!resultat)
            return;
        if (!lplug) {
            EcrireLog(Classe + QStringLiteral("SelectionClient - LPlug non assigné = ") + p.LiaisonComptaCodeDossier);
            AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
            resultat = false;
            return;
        }
        // Empty rows are removed only after a read by years; when a period is set, they stay.
        if (p.LiaisonComptaDateDeb == -1.0 && p.LiaisonComptaDateFin == -1.0)
            SupprimerLignesVides(*lplug);
        MaLiaisonPlug.reset();
        // The tests stop at the first true one: on the first pass, and for IndiceZELSuite, the
        // description is kept without a question.
        p.AvecDescription = premierPassage || EstApplication(IndiceZELSuite) ||
                            PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) ==
                                rtl::IDYES;
        MaLiaisonPlug = lplug->Copier(p.AvecDescription);
        if (p.ImportBalancePlug) {
            const TListeBalancePlugRef &balance = MaLiaisonPlug->TabBalance();
            if (balance)
                balance->Trier();
            // From the wish to import a balance, the flag becomes the fact of having one: it drops
            // to false when no row came back.
            p.ImportBalancePlug = balance && balance->Count() > 0;
        }
        // ParamsPlug shares this link with the module, which is why the next read resets its
        // pointer and does not empty the object.
        p.MaliaisonPlug = MaLiaisonPlug;
        const QString code = MaLiaisonPlug->Description().CodeDossier;
        // A copy made without the description may carry no code; the folder code already in
        // ParamsPlug is then kept.
        if (!code.isEmpty()) {
            p.LiaisonComptaCodeDossier = code;
            p.DossierPermanentLiaisonCompta.CodeDossier = code;
        }
        lplug.reset();
    };

    try {
        bool succes = true;
        bool confirme = false;
        QString code;
        QString precedent;
        // The first pass keeps the folder set by SelectionExercice and counts as confirmed. A
        // later one shows the picker, and cancelling it skips the read.
        if (premierPassage) {
            code = p.CodeClient;
            confirme = true;
        } else {
            ArrayDossierPlug clients;
            UtiliserDossiers(succes, clients);
            precedent = p.CodeClient;
            if (succes && AfficherSelectionClient(1002, clients, code)) {
                p.CodeClient = code;
                confirme = true;
            }
        }
        if (succes && confirme) {
            RecupererNomBaseEtCodeClient(code);
            EcrireLog(Classe + QStringLiteral("SelectionClient - avant LireInfos"));
            // On the first pass precedent is empty, so the period is always reset and the read
            // goes by years. Later, only picking the same folder again keeps the period and so
            // leads to a monthly read.
            if (precedent.isEmpty() || precedent != code) {
                p.LiaisonComptaDateDeb = -1.0;
                p.LiaisonComptaDateFin = -1.0;
            }
            // Settles ImportBalancePlug before it is passed on: by application on the first pass,
            // never for IndiceZELSuite afterwards, and otherwise by asking the user.
            if (premierPassage) {
                p.ImportBalancePlug = ApplicationAvecDonneesComptables();
            } else if (EstApplication(IndiceZELSuite)) {
                p.ImportBalancePlug = false;
            } else {
                DemanderDonneesComptables();
            }
            resultat = SynchroniserDossier(lplug, true, p.ImportBalancePlug, false);
            EcrireLog(Classe + QStringLiteral("SelectionClient - Result ") + Booleen(resultat));
        }
    } catch (...) {
        // The closing step still runs after an error, then the exception goes on to the caller
        // unchanged.
        terminer();
        throw;
    }
    terminer();
    EcrireLog(Classe + QStringLiteral("SelectionClient - fin"));
    return resultat;
}
