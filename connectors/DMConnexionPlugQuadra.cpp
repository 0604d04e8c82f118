/*
 * Reads a client's accounts from Access bases kept one folder per client, under a DC folder for
 * the current year and DA* folders for the archives, and publishes them in ParamsPlug.
 * SelectionClient picks the client, SynchroniserDossier runs LireInfos under a splash, and
 * LireInfos lists the years, then opens their bases in turn to read the balances. The steps
 * communicate through shared state: ParamsPlug, TabExercicesQuadra, the provider prefix
 * FParamConnexionAccess and the link MaLiaisonPlug. NomBase must be set before
 * AffecterParamsConnexionAccess, which derives from it the prefix of the connection string; an
 * empty prefix stops the read.
 */
#include "connectors/DMConnexionPlugQuadra.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalSplash.h"
#include "connectors/SelectionListeExclusion.h"
#include "controls/OutilsTableau.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugQuadra.");
const QString RequeteDossier = QStringLiteral("SELECT * FROM Dossier1");
const QString BaseAccdb = QStringLiteral("QCompta.accdb");
const QString BaseMdb = QStringLiteral("QCompta.mdb");
const QString Crlf = QStringLiteral("\r\n");
constexpr int AideSelection = 1002;

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The entry of `Dossier` named `Nom` whatever its case, as spelt on disk; the name as given
// when there is none.
QString Enfant(const QString &Dossier, const QString &Nom, bool Repertoire)
{
    rtl::TStringList trouves;
    const bool ok = Repertoire ? ListerRepertoires(Dossier, trouves, Nom, false, false, false)
                               : ListerFichiers(Dossier, trouves, Nom, false, false, false);
    // A path comes back even when nothing was found, so a result is no proof that the entry
    // exists: RecupererListeClients still tests the DC folder with isDir.
    return ConstruireChemin(Dossier, ok && trouves.Count() > 0 ? trouves[0] : Nom);
}

QString DossierCPTA() { return ParamsPlug.CegidQuadratusRepertoireCPTA; }
QString DossierDC() { return Enfant(DossierCPTA(), QStringLiteral("DC"), true); }
QString DossierClient(const QString &Dossier, const QString &Code) { return Enfant(Dossier, Code, true); }

// The base file of a client folder: "QCompta.accdb" when present, else "QCompta.mdb".
QString BaseDuDossier(const QString &Dossier)
{
    for (const QString &nom : {BaseAccdb, BaseMdb}) {
        rtl::TStringList trouves;
        if (ListerFichiers(Dossier, trouves, nom, false, false, false) && trouves.Count() > 0)
            return trouves[0];
    }
    // An empty name is how callers recognise a folder without a base: the client is dropped from
    // the list, reported as not present, or its archive year is skipped.
    return QString();
}

// The data source of a base: the client folder, the file name and a closing ";".
QString SourceDonnees(const QString &Dossier, const QString &Code, const QString &Base)
{
    // For client 00012 under DC with QCompta.mdb, this gives a path ending in
    // "00012\QCompta.mdb;". ConstruireChaineConnexion takes the ";" off again before quoting the
    // path.
    return AjouterAntiSlash(DossierClient(Dossier, Code)) + Base + u';';
}

// Two start dates match on their month and year.
bool MemeMoisAnnee(const QString &A, const QString &B) { return A.right(7) == B.right(7); }

// A year lacking either date is passed over when years are copied to TabExercicesZEL.
bool Utilisable(const StructExerciceQuadra &e) { return !e.DateDebut.isEmpty() && !e.DateFin.isEmpty(); }

// The Quadratus year that starts in the month of D: its folder and base, empty without one.
void TrouverExercice(const QString &D, QString &F, QString &B)
{
    F.clear();
    B.clear();
    // The list holds the current year first and then the archives, so when two entries start in
    // the same month the one nearest the front is taken.
    for (const StructExerciceQuadra &e : TabExercicesQuadra)
        if (MemeMoisAnnee(e.DateDebut, D)) {
            F = e.CheminDossier;
            B = e.NomBase;
            return;
        }
}

QString TexteDate(db::TADOQuery &Query, const QString &Colonne)
{
    // A missing column and a null value both give an empty text, which the rest of the code reads
    // as "no date".
    db::TField *f = Query.FindField(Colonne);
    if (!f || f->IsNull())
        return QString();
    return DateEnTexte(f->AsDateTime());
}

// 31 March 2024 becomes "31032024", the form RequeteBalanceEcrituresQuadra puts in its date test.
QString HuitChiffres(rtl::TDateTime Date) { return rtl::FormatDateTime(QStringLiteral("ddmmyyyy"), Date); }

bool BalanceNonVide(const std::shared_ptr<TLiaisonPlug> &Liaison)
{
    return Liaison && Liaison->TabBalance() && Liaison->TabBalance()->Count() > 0;
}

QString Page(const char *Variable, const char *Id)
{
    // An environment variable replaces the built-in page address; unset or set to an empty text,
    // it leaves the default in place.
    const QString reglee = qEnvironmentVariable(Variable);
    return reglee.isEmpty() ? QStringLiteral("https://www.microsoft.com/fr-FR/download/details.aspx?id=") +
                                  QLatin1String(Id)
                            : reglee;
}

} // namespace

QString PageMoteurAccess2013() { return Page("ZEL_ACCESS2013_URL", "39358"); }
QString PageMoteurAccess2010() { return Page("ZEL_ACCESS2010_URL", "13255"); }

// Builds the balance from the entries up to a closing date, as a union of two groupings. The first
// totals entries by collective account and looks its title up in a subquery, since the joined row
// carries the title of the individual account. The second totals the accounts of Type 'G' under
// their own number. ISNUMERIC leaves out codes that are not numbers, empty collectives included.
QString RequeteBalanceEcrituresQuadra(const QString &DateFin)
{
    const QStringList lignes = {
        QStringLiteral("SELECT DISTINCT"),
        QStringLiteral("  Comptes.Collectif as NoCompte,"),
        QStringLiteral("  (select DISTINCT co.Intitule FROM Comptes co WHERE co.Numero=Comptes.Collectif) as Intitule,"),
        QStringLiteral("  SUM(Ecritures.MontantTenuDebit) as Debit,"),
        QStringLiteral("  SUM(Ecritures.MontantTenuCredit) as Credit"),
        QStringLiteral("FROM Ecritures"),
        QStringLiteral("  INNER JOIN Comptes ON Ecritures.[NumeroCompte]=Comptes.[Numero]"),
        QStringLiteral("WHERE"),
        QStringLiteral("  ISNUMERIC(Comptes.Collectif) AND"),
        QStringLiteral("  Ecritures.TypeLigne='E' AND"),
        QStringLiteral("  Ecritures.PeriodeEcriture <= cdate(format('%0:s','##/##/####'))"),
        QStringLiteral("GROUP BY Comptes.Collectif"),
        QStringLiteral("UNION SELECT DISTINCT"),
        QStringLiteral("  Ecritures.NumeroCompte as NoCompte,"),
        QStringLiteral("  Comptes.Intitule as Intitule,"),
        QStringLiteral("  SUM(Ecritures.MontantTenuDebit) as Debit,"),
        QStringLiteral("  SUM(Ecritures.MontantTenuCredit) as Credit"),
        QStringLiteral("FROM Ecritures"),
        QStringLiteral("  INNER JOIN Comptes ON Ecritures.[NumeroCompte]=Comptes.[Numero]"),
        QStringLiteral("WHERE"),
        QStringLiteral("  ISNUMERIC(Comptes.Numero) AND"),
        QStringLiteral("  Comptes.Type='G' AND "),
        QStringLiteral("  Ecritures.TypeLigne='E' AND"),
        QStringLiteral("  Ecritures.PeriodeEcriture <= cdate(format('%0:s','##/##/####'))"),
        QStringLiteral("GROUP BY Ecritures.NumeroCompte, Comptes.Intitule"),
    };
    // Only eight digits ever take the place of the date: nothing else reaches the text.
    QString date = DateFin;
    // "31/03/2024" and "31032024" both end up as "31032024"; in the statement, format puts the
    // slashes back and cdate makes a date of it. The replacement below covers both halves of the
    // union, so they share one closing date.
    date.removeIf([](QChar c) { return !c.isDigit(); });
    return lignes.join(Crlf).replace(QStringLiteral("%0:s"), date);
}

// Builds the balance from the totals stored on the accounts, with no date limit, so it covers the
// whole year of the base. The HorsEx share is taken off each side: a Debit of 500 with a
// DebitHorsEx of 120 counts as 380. The second half leaves out accounts that serve as a collective
// for others, because the first half has already totalled them and they would otherwise appear
// twice.
QString RequeteBalanceComptesQuadra()
{
    // XOR joined to AND amounts to "at least one side is not zero". 100/0 passes by the XOR,
    // 100/40 by the AND, and 0/0 is dropped. An account of 100/100 stays, although its balance is
    // nil, because each side is tested separately.
    const QString avoir = QStringLiteral("HAVING\r\n"
                                         "  (SUM(Comptes.Debit - Comptes.DebitHorsEx)  <> 0 XOR\r\n"
                                         "  SUM(Comptes.Credit - Comptes.CreditHorsEx) <> 0) OR\r\n"
                                         "  (SUM(Comptes.Debit - Comptes.DebitHorsEx)  <> 0 AND\r\n"
                                         "  SUM(Comptes.Credit - Comptes.CreditHorsEx) <> 0)");
    const QStringList lignes = {
        QStringLiteral("SELECT DISTINCT"),
        QStringLiteral("  Comptes.Collectif as NoCompte,"),
        QStringLiteral("  (select DISTINCT co.Intitule FROM Comptes co WHERE co.Numero=Comptes.Collectif) as Intitule,"),
        QStringLiteral("  SUM(Comptes.Debit - Comptes.DebitHorsEx) as Debit,"),
        QStringLiteral("  SUM(Comptes.Credit - Comptes.CreditHorsEx) as Credit"),
        QStringLiteral("FROM Comptes"),
        QStringLiteral("WHERE"),
        QStringLiteral("  ISNUMERIC(Comptes.Collectif)"),
        QStringLiteral("GROUP BY Comptes.Collectif"),
        avoir,
        QStringLiteral("UNION"),
        QStringLiteral("SELECT DISTINCT"),
        QStringLiteral("  Comptes.Numero as NoCompte,"),
        QStringLiteral("  Comptes.Intitule as Intitule,"),
        QStringLiteral("  SUM(Comptes.Debit - Comptes.DebitHorsEx) as Debit,"),
        QStringLiteral("  SUM(Comptes.Credit - Comptes.CreditHorsEx) as Credit"),
        QStringLiteral("FROM Comptes"),
        QStringLiteral("WHERE"),
        QStringLiteral("  ISNUMERIC(Comptes.Numero) AND"),
        QStringLiteral("  Comptes.Type = 'G' AND"),
        QStringLiteral("  Comptes.Numero not in"),
        QStringLiteral("    (SELECT DISTINCT Comptes.Collectif FROM Comptes WHERE  ISNUMERIC(Comptes.Collectif))"),
        QStringLiteral("GROUP BY Comptes.Numero, Comptes.Intitule"),
        avoir,
        QStringLiteral("ORDER BY NoCompte"),
    };
    return lignes.join(Crlf);
}

// ====================================================================== connection

void TDataModuleConnexionPlugQuadra::AffecterParamsConnexionAccess()
{
    const StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("AffecterParamsConnexionAccess - CodeClient/NomBase = ") + p.CodeClient +
              u'/' + p.NomBase);
    // An ODBC prefix, once set, is kept for later bases whatever their extension. Otherwise ".mdb"
    // selects ODBC and ".accdb" selects ACE 15; a name with neither extension leaves the prefix as
    // it was.
    if (FParamConnexionAccess != ProviderAccessOdbc) {
        const QString nom = p.NomBase.toLower();
        if (nom.contains(QStringLiteral(".mdb")))
            FParamConnexionAccess = ProviderAccessOdbc;
        else if (nom.contains(QStringLiteral(".accdb")))
            FParamConnexionAccess = ProviderAce15;
    }
    // An empty prefix is the signal for "no usable provider": callers test it and give up before
    // opening anything. Since it is not the ODBC value, the next call chooses again from the
    // extension, so a driver installed meanwhile is picked up.
    if (FParamConnexionAccess == ProviderAce15 && !RecupererDriver(QStringLiteral("Microsoft.ACE.OLEDB.15.0")))
        FParamConnexionAccess.clear();
}

void TDataModuleConnexionPlugQuadra::ConstruireChaineConnexion(const QString &ParamDataSource)
{
    ADOConnexionPlug.SetLoginPrompt(false);
    QString chemin = ParamDataSource;
    // SourceDonnees closes the path with ";". Left in place, it would be quoted as part of the
    // file name, and the ODBC branch would put braces around a path that needs none.
    if (chemin.endsWith(u';'))
        chemin.chop(1);
    const QString &prefixe = FParamConnexionAccess;
    QString chaine;
    if (prefixe == ProviderAccessOdbc) {
        // The ODBC items sit inside the quoted "Extended Properties" value: a path with ";"
        // goes in braces, and a quote is doubled for the outer quoting.
        QString odbc = QStringLiteral("Persist Security Info=False;DBQ=") + db::QuoteOdbcValue(chemin) + u';';
        // The doubling is done before the prefix is joined on, so the quotes belonging to the
        // outer value are left alone. The quote added at the end closes that outer value.
        odbc.replace(u'"', QStringLiteral("\"\""));
        chaine = prefixe + odbc + u'"';
    } else {
        chaine = prefixe + QStringLiteral("Data Source=") + db::QuoteAdoValue(chemin) +
                 QStringLiteral(";Persist Security Info=False;");
    }
    ADOConnexionPlug.SetConnectionString(chaine);
}

// Tells whether a provider is registered by looking for a key of its name under HKEY_CLASSES_ROOT.
// Outside ModeQUADRA the answer is true without a look at the registry.
bool TDataModuleConnexionPlugQuadra::RecupererDriver(const QString &Driver)
{
    if (!ParamsPlug.ModeQUADRA)
        return true;
    bool trouve = false;
    {
        // The inner block ends the life of the registry object before any question is put to the
        // user. A blank driver name counts as not found and is not looked up, since an empty key
        // name would designate the root itself.
        TPersoRegistry registre(os::KEY_READ);
        registre.SetRootKey(os::HKEY_CLASSES_ROOT);
        trouve = !Driver.trimmed().isEmpty() && registre.OpenKeyReadOnly(Driver);
        registre.CloseKey();
    }
    EcrireLog(Classe + QStringLiteral("RecupererDriver - DriverTrouve = ") + Booleen(trouve));
    if (trouve)
        return true;
    QString annee, page;
    if (Driver.compare(QStringLiteral("Microsoft.ACE.OLEDB.15.0"), Qt::CaseInsensitive) == 0) {
        annee = QStringLiteral("2013");
        page = PageMoteurAccess2013();
    } else if (Driver.compare(QStringLiteral("Microsoft.ACE.OLEDB.12.0"), Qt::CaseInsensitive) == 0) {
        annee = QStringLiteral("2010");
        page = PageMoteurAccess2010();
    }
    // A driver other than the two known ones has no page, so no question is asked. Accepting just
    // opens the page: the installation is not awaited, and the result is false whatever the
    // answer, which ends the current read.
    if (!annee.isEmpty() &&
        PoserQuestion(QStringLiteral("Pour continuer le chargement de la liste de dossiers, vous devez installer le "
                                     "moteur de base de données Microsoft Access %1. Souhaitez-vous le faire "
                                     "maintenant ?")
                          .arg(annee)) == rtl::IDYES)
        rtl::UiServices().OpenUrl(page);
    return false;
}

// ====================================================================== clients

void TDataModuleConnexionPlugQuadra::RecupererNomBase()
{
    StructParamsPlug &p = ParamsPlug;
    const QString base = BaseDuDossier(DossierClient(DossierDC(), p.CodeClient));
    // With no base found, NomBase keeps its former value, so a caller cannot tell from a filled
    // NomBase that this lookup succeeded.
    if (!base.isEmpty())
        p.NomBase = base;
    EcrireLog(Classe + QStringLiteral("RecupererNomBase - ParamsPlug.NomBase = ") + p.NomBase);
}

bool TDataModuleConnexionPlugQuadra::RecupererListeClients(rtl::TStringList &ListeDossiersClients,
                                                           bool DossiersAExclure)
{
    const QString dc = DossierDC();
    if (!QFileInfo(dc).isDir())
        return false;
    // The result reflects whether the folder listing succeeded, not what is left after filtering:
    // it can be true with an empty list when no folder holds a base or when all are excluded.
    const bool trouve = ListerRepertoires(dc, ListeDossiersClients, QStringLiteral("*"), false, false, true);
    if (trouve)
        for (int i = ListeDossiersClients.Count() - 1; i >= 0; --i)
            if (BaseDuDossier(DossierClient(dc, ListeDossiersClients[i])).isEmpty())
                ListeDossiersClients.Delete(i);
    if (DossiersAExclure && trouve)
        RetirerDossiersExclus(&ListeDossiersClients);
    return trouve;
}

// Reads the Dossier1 row of one client without its balances. CodeClient and NomBase in ParamsPlug
// are changed on the way and stay changed, even when the read fails.
bool TDataModuleConnexionPlugQuadra::RecupererDossierClientQuadra(const QString &CodeClient,
                                                                  std::shared_ptr<TLiaisonPlug> &LPlug)
{
    StructParamsPlug &p = ParamsPlug;
    bool resultat = false;
    p.CodeClient = CodeClient;
    RecupererNomBase();
    AffecterParamsConnexionAccess();
    if (!FParamConnexionAccess.isEmpty()) {
        try {
            if (PreparerConnexion(SourceDonnees(DossierDC(), CodeClient, p.NomBase)) &&
                VerifierTableExiste(QStringLiteral("Dossier1"))) {
                ExecuterRequete(RequeteDossier);
                // Both pointers now share one link: no copy is made, so a change made through
                // LPlug shows in MaLiaisonPlug. When the result is false, LPlug is left as the
                // caller passed it.
                LPlug = MaLiaisonPlug;
                resultat = true;
            }
        } catch (...) {
            // The connection is closed on the error path as well, then the same exception goes on
            // to the caller.
            Deconnexion();
            throw;
        }
        Deconnexion();
    }
    EcrireLog(Classe + QStringLiteral("RecupererDossierClientQuadra CodeClient = ") + CodeClient +
              QStringLiteral(" - Result = ") + Booleen(resultat));
    return resultat;
}

bool TDataModuleConnexionPlugQuadra::LireDossierClient(const QString &CodeClient,
                                                       std::shared_ptr<TLiaisonPlug> &Liaison)
{
    return RecupererDossierClientQuadra(CodeClient, Liaison);
}

// ====================================================================== description, years

void TDataModuleConnexionPlugQuadra::AffecterDescription(StructDescriptionPlug &Description, bool)
{
    const StructParamsPlug &p = ParamsPlug;
    Description = StructDescriptionPlug();
    if (QueryDossier.Active()) {
        // The table name is set first because the column checks that follow pass a column and no
        // table.
        SetNomTable(QStringLiteral("Dossier1"));
        Description.CodeDossier = p.CodeClient;
        const auto existe = [this](const char *Nom) { return VerifierChampExiste(QLatin1String(Nom)); };
        const auto texte = [this](const char *Nom) {
            db::TField *f = QueryDossier.FindField(QLatin1String(Nom));
            return f ? f->AsString() : QString();
        };
        // Pairs a member of the description with its column, so a field copied unchanged needs one
        // more row here and no new branch.
        const std::pair<QString StructDescriptionPlug::*, const char *> simples[] = {
            {&StructDescriptionPlug::RaisonSociale, "RaisonSociale"},
            {&StructDescriptionPlug::Siret, "Siret"},
            {&StructDescriptionPlug::CiviliteResponsable, "Civilite"},
            {&StructDescriptionPlug::Adresse2, "Complement"},
            {&StructDescriptionPlug::CodePostal, "CodePostal"},
            {&StructDescriptionPlug::Ville, "NomVille"},
        };
        for (const auto &[champ, colonne] : simples)
            if (existe(colonne))
                Description.*champ = texte(colonne);
        // The choice rests on the column being present, not on its content: a CodeNAF2008 column
        // with an empty value still wins over CodeNAF.
        if (existe("CodeNAF2008"))
            Description.CodeNAF = texte("CodeNAF2008");
        else if (existe("CodeNAF"))
            Description.CodeNAF = texte("CodeNAF");
        // "12" and "rue Haute" give "12 rue Haute"; an empty number gives the street alone,
        // without a leading space.
        if (existe("NumVoie")) {
            const QString numero = texte("NumVoie");
            if (!existe("NomVoie"))
                Description.Adresse1 = numero;
            else if (numero.isEmpty())
                Description.Adresse1 = texte("NomVoie");
            else
                Description.Adresse1 = numero + u' ' + texte("NomVoie");
        }
    }
    // This runs even with no open query, since it works from TabExercicesQuadra and not from the
    // row.
    AffecterTabExercicesQUADRA(true, p.ChoixHistoriquesCompta);
}

// Brings the dates and duration of the years found on disk into ParamsPlug.TabExercicesZEL, in one
// of two ways. With ChoixHistorique the slots are filled in sequence from a starting year; without
// it each slot keeps its place and is matched separately. TabExercicesQuadra has to be filled
// beforehand, or nothing is touched.
void TDataModuleConnexionPlugQuadra::AffecterTabExercicesQUADRA(bool, bool ChoixHistorique)
{
    StructParamsPlug &p = ParamsPlug;
    if (TabExercicesQuadra.empty() || TabExercicesQuadra[0].CheminDossier.isEmpty())
        return;
    ArrayExercice &zel = p.TabExercicesZEL;
    const auto copier = [&zel](std::size_t i, const StructExerciceQuadra &q) {
        zel[i].DateDebut = q.DateDebut;
        zel[i].DateFin = q.DateFin;
        zel[i].Duree = q.Duree;
        const QString debut = QStringLiteral("ParamsPlug.TabExercicesZEL[%1").arg(i);
        EcrireLog(debut + QStringLiteral("].DateDebut = ") + q.DateDebut);
        EcrireLog(debut + QStringLiteral("].DateFin = ") + q.DateFin);
        EcrireLog(debut + QStringLiteral("].Duree = ") + QString::number(q.Duree));
    };
    if (ChoixHistorique) {
        // Five slots are the limit. With years starting in 2023, 2022 and 2021 and a slot 0 that
        // starts in 2022, slot 0 receives 2022, slot 1 receives 2021, and slots 2 to 4 are not
        // written.
        zel.resize(5);
        std::size_t copies = 0;
        bool commence = false;
        for (const StructExerciceQuadra &q : TabExercicesQuadra) {
            if (copies >= zel.size())
                break;
            if (!Utilisable(q))
                continue;
            // Once the starting year is met, the flag stays set and slot 0 is no longer consulted.
            // That matters because the first copy overwrites slot 0, and the older years that
            // follow would not match it.
            commence = commence || MemeMoisAnnee(q.DateDebut, zel[0].DateDebut);
            if (commence)
                copier(copies++, q);
        }
    } else {
        for (std::size_t i = 0; i < zel.size(); ++i)
            for (auto q = TabExercicesQuadra.rbegin(); q != TabExercicesQuadra.rend(); ++q)
                if (Utilisable(*q) && MemeMoisAnnee(q->DateDebut, zel[i].DateDebut)) {
                    copier(i, *q);
                    break;
                }
    }
    if (!zel.empty())
        AffecterExercices();
}

// Lists the years available for the client: the current one from DC, then the archives from the
// latest folder name to the earliest. ListeExercicesPlug and TabExercicesQuadra are filled in
// step, so one index designates the same year in both; the second also keeps the folder and base
// that TrouverExercice returns.
bool TDataModuleConnexionPlugQuadra::SynchroniserDossierViergePlugQuadra(bool, bool &PresenceDossier)
{
    StructParamsPlug &p = ParamsPlug;
    PresenceDossier = true;
    bool resultat = true;
    const QString dc = DossierDC();
    const QString base = BaseDuDossier(DossierClient(dc, p.CodeClient));
    if (base.isEmpty()) {
        // A missing base is a failure when a single client was asked for and ContinuerTraitement
        // is not set. In the other cases the user is warned, and both the result and
        // PresenceDossier stay true.
        if (p.UtiliserListeDossiers == 1) {
            AfficherAvertissement(QStringLiteral("Aucun dossier n'est présent !"));
        } else {
            AfficherAvertissement(QStringLiteral("Le dossier ") + p.CodeClient + QStringLiteral(" n'est pas présent !"));
            if (!p.ContinuerTraitement)
                resultat = PresenceDossier = false;
        }
        return resultat;
    }
    p.NomBase = base;
    // The prefix chosen here from the current base also serves for the archives opened below, as
    // it is not worked out again in the loop.
    AffecterParamsConnexionAccess();
    if (FParamConnexionAccess.isEmpty())
        return false;

    try {
        if (PreparerConnexion(SourceDonnees(dc, p.CodeClient, base))) {
            ExecuterRequete(RequeteDossier, QString(), QString(), 0, true);

            rtl::TStringList archives;
            ListerRepertoires(DossierCPTA(), archives, QStringLiteral("DA*"), false, true, false);
            // Sorting without regard to case puts DA2021 before da2022; the loop below reads from
            // the end, hence da2022 first. The test against the last year kept depends on this
            // order.
            QStringList triees = archives.ToStringList();
            std::sort(triees.begin(), triees.end(),
                      [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            EcrireLog(QStringLiteral("ListeDossiersDA =") + triees.join(u','));

            StructExercice courant;
            courant.DateDebut = TexteDate(QueryDossier, QStringLiteral("DebutExercice"));
            courant.DateFin = TexteDate(QueryDossier, QStringLiteral("FinExercice"));
            if (db::TField *duree = QueryDossier.FindField(QStringLiteral("DureeExercice")))
                courant.Duree = duree->AsInteger();
            // Both lists restart with the current year alone, which drops the years of a client
            // read earlier.
            p.ListeExercicesPlug.assign(1, courant);
            TabExercicesQuadra.assign(1, StructExerciceQuadra{courant.DateDebut, courant.DateFin, courant.Duree, dc,
                                                              base});

            for (auto dossier = triees.crbegin(); dossier != triees.crend(); ++dossier) {
                if (dossier->isEmpty())
                    continue;
                // NomBase is reused as a working variable, so after the loop it names the base of
                // the last archive looked at, or is empty if that archive has none for this
                // client. LireInfos tests for the empty case right after the call.
                p.NomBase = BaseDuDossier(DossierClient(*dossier, p.CodeClient));
                if (p.NomBase.isEmpty() || !PreparerConnexion(SourceDonnees(*dossier, p.CodeClient, p.NomBase)))
                    continue;
                SetNomTable(QStringLiteral("Dossier1"));
                ExecuterRequete(RequeteDossier, QString(), QString(), 0, false);
                StructExercice archive;
                archive.DateDebut = TexteDate(QueryDossier, QStringLiteral("DebutExercice"));
                // An archive that starts on the same day as the year just kept is taken as the
                // same year and left out. If DC and the latest DA folder both start on 01/01/2023,
                // the DC entry stands.
                if (archive.DateDebut == p.ListeExercicesPlug.back().DateDebut)
                    continue;
                archive.DateFin = TexteDate(QueryDossier, QStringLiteral("FinExercice"));
                if (db::TField *duree = QueryDossier.FindField(QStringLiteral("DureeExercice")))
                    archive.Duree = duree->AsInteger();
                p.ListeExercicesPlug.push_back(archive);
                TabExercicesQuadra.push_back(
                    StructExerciceQuadra{archive.DateDebut, archive.DateFin, archive.Duree, *dossier, p.NomBase});
            }
        }
    } catch (...) {
        Deconnexion();
        throw;
    }
    Deconnexion();
    return resultat;
}

// ====================================================================== import

void TDataModuleConnexionPlugQuadra::TracerStructureComptable()
{
    if (!ADOConnexionPlug.Connected())
        return;
    const std::pair<const char *, QStringList> tables[] = {
        {"Comptes", {QStringLiteral("Collectif"), QStringLiteral("Numero"), QStringLiteral("Intitule")}},
        {"Ecritures",
         {QStringLiteral("MontantTenuCredit"), QStringLiteral("MontantTenuDebit"), QStringLiteral("NumeroCompte"),
          QStringLiteral("PeriodeEcriture")}},
    };
    for (const auto &[table, colonnes] : tables) {
        if (!VerifierTableExiste(QLatin1String(table)))
            continue;
        for (const QString &colonne : colonnes)
            VerifierChampExiste(colonne);
    }
}

// Reads the client in one of three ways: a period import takes a single balance up to
// LiaisonComptaDateFin, a read with accounts takes a balance for each year, and a read without
// accounts stops at the Dossier1 row. The result is true when something usable for that way was
// read.
bool TDataModuleConnexionPlugQuadra::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Debut"));
    bool resultat = false;
    if (p.CodeClient.isEmpty()) {
        AfficherAvertissement(QStringLiteral("Vous devez sélectionner votre dossier !"));
        return false;
    }
    bool presence = false;
    // The return value and the presence flag are not used; the call is made for the year lists and
    // the NomBase it leaves behind.
    SynchroniserDossierViergePlugQuadra(false, presence);

    QString F, B;
    // NomBase is empty when the last archive visited lacks this client. The base of the first
    // chosen year is then preferred, with the DC base as the fallback.
    if (p.NomBase.isEmpty()) {
        if (!p.TabExercicesZEL.empty())
            TrouverExercice(p.TabExercicesZEL[0].DateDebut, F, B);
        if (!B.isEmpty())
            p.NomBase = B;
        else
            RecupererNomBase();
    }
    AffecterParamsConnexionAccess();
    if (FParamConnexionAccess.isEmpty())
        return false;

    try {
        if (ImportMensuel) {
            // The year may have been found above already, so it is looked up again when both texts
            // are still empty. Folder and base are both needed to build the source.
            if (F.isEmpty() && B.isEmpty() && !p.TabExercicesZEL.empty())
                TrouverExercice(p.TabExercicesZEL[0].DateDebut, F, B);
            if (!F.isEmpty() && !B.isEmpty()) {
                if (PreparerConnexion(SourceDonnees(F, p.CodeClient, B))) {
                    SetNomTable(QStringLiteral("Dossier1"));
                    ExecuterRequete(RequeteDossier, QString(), QString(), 0, true);
                    ExecuterRequete(QString(), RequeteBalanceEcrituresQuadra(HuitChiffres(p.LiaisonComptaDateFin)),
                                    QString(), -1, true);
                    // The result is taken before Deconnexion, from the link that the balance query
                    // has just filled.
                    resultat = BalanceNonVide(MaLiaisonPlug);
                }
                Deconnexion();
            }
        } else {
            if (p.ContinuerTraitement)
                VerifierChoixHistorique(AvecDonneesComptables);
            // The first year of the list, normally the current one in DC, provides the Dossier1
            // row for the description.
            if (!TabExercicesQuadra.empty()) {
                TrouverExercice(TabExercicesQuadra[0].DateDebut, F, B);
                if (!F.isEmpty() && !B.isEmpty()) {
                    const QString source = SourceDonnees(F, p.CodeClient, B);
                    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - ParamDataSource =") + source);
                    if (PreparerConnexion(source)) {
                        if (AvecDonneesComptables) {
                            ExecuterRequete(RequeteDossier, QString(), QString(), 0, true);
                        } else {
                            ExecuterRequete(RequeteDossier, QString(), QString(), -1, true);
                            // Without accounts, reading Dossier1 is enough for success. With them,
                            // the result is decided by the walk over the years below.
                            resultat = true;
                        }
                    }
                }
            }
            if (MaLiaisonPlug)
                MaLiaisonPlug->TabExercices() = p.TabExercices;
            if (AvecDonneesComptables) {
                TracerStructureComptable();
                Deconnexion();
                AffecterTabExercicesQUADRA(true, p.ChoixHistoriquesCompta);
                // For application 7 the walk is cut down to the first year.
                if (EstApplication(7) && p.TabExercices.size() > 1)
                    p.TabExercices.resize(1);
                int tentes = 0, lus = 0;
                QString message;
                // The years as they stand now: reading a year brings the client file's
                // years back into ParamsPlug.TabExercices, which must not widen the walk.
                const ArrayExercice annees = p.TabExercices;
                for (std::size_t k = 0; k < annees.size(); ++k) {
                    const StructExercice &exercice = annees[k];
                    if (exercice.DateDebut.isEmpty())
                        continue;
                    ++tentes;
                    // A year counts as read when its own statement brought accounts: the
                    // balance already holding year N's says nothing of year N-1.
                    bool comptes = false;
                    TrouverExercice(exercice.DateDebut, F, B);
                    if (!F.isEmpty() && PreparerConnexion(SourceDonnees(F, p.CodeClient, B))) {
                        // Application 6 reads each year's stored totals under index 0. For the
                        // others the index is the position of the year, and with a situation
                        // import the first year is totalled from its entries up to
                        // DateFinSituation while later years use the stored totals.
                        if (EstApplication(6))
                            ExecuterRequete(QString(), RequeteBalanceComptesQuadra(), QString(), 0, true);
                        else if (ImportSituationActif() && k == 0)
                            ExecuterRequete(QString(), RequeteBalanceEcrituresQuadra(HuitChiffres(p.DateFinSituation)),
                                            QString(), -1, true);
                        else
                            ExecuterRequete(QString(), RequeteBalanceComptesQuadra(), QString(), std::int16_t(k),
                                            true);
                        // This has to come before Deconnexion, as it looks at the open query. The
                        // variable is reset for each year, so a base that cannot be opened counts
                        // as not read.
                        comptes = QueryBalance.Active() && !QueryBalance.IsEmpty() && BalanceNonVide(MaLiaisonPlug);
                    }
                    Deconnexion();
                    if (comptes)
                        ++lus;
                    else
                        message += QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du %1 au %2.")
                                       .arg(exercice.DateDebut, exercice.DateFin) +
                                   Crlf;
                }
                // One year read is enough for success. With three dated years of which one has no
                // base, tentes is 3 and lus is 2: the result is true and the warning names the
                // missing period.
                resultat = lus > 0;
                if (lus != tentes && !message.isEmpty())
                    AfficherAvertissement(message);
            }
            Deconnexion();
        }
    } catch (...) {
        Deconnexion();
        throw;
    }
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Fin"));
    return resultat;
}

// Reads the client afresh under the splash and hands the caller a link obtained from
// CopierLiaison. On failure LPlug is not touched.
bool TDataModuleConnexionPlugQuadra::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                         bool AvecDonneesComptables, bool)
{
    const StructParamsPlug &p = ParamsPlug;
    // The former link may be the published ParamsPlug.MaliaisonPlug: only this reference goes.
    MaLiaisonPlug.reset();
    // -1.0 stands for "no date". The period import needs both dates; with one missing, the read
    // goes by whole years.
    const bool mensuel = p.LiaisonComptaDateDeb != -1.0 && p.LiaisonComptaDateFin != -1.0;
    bool lu = false;
    ExecuterAvecSplash([&] { lu = LireInfos(mensuel, AvecDonneesComptables, false); }, 2);
    if (!lu)
        return false;
    LPlug = CopierLiaison(MaLiaisonPlug.get(), true);
    return true;
}

// Ignores its argument and chooses no year: it records that processing is under way, which makes
// the next SelectionClient show the client list, and returns false.
bool TDataModuleConnexionPlugQuadra::SelectionExercice(const QString &)
{
    ParamsPlug.ContinuerTraitement = true;
    return false;
}

// Chooses a client, reads it and publishes the link. The first pass, recognised by
// ContinuerTraitement being false, shows no list and takes the client already in ParamsPlug; later
// passes let the user pick.
bool TDataModuleConnexionPlugQuadra::SelectionClient(bool ModeGED)
{
    StructParamsPlug &p = ParamsPlug;
    const bool premier = !p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    std::shared_ptr<TLiaisonPlug> lplug;

    // The closing step shared by the normal and the error path. It can change the result, and it
    // ends by setting ContinuerTraitement, so the next call counts as a later pass.
    const auto conclure = [&] {
        const bool suite = EstApplication(IndiceZELSuite);
        if (resultat && lplug) {
            // Empty lines are removed for whole years but kept for a period import.
            if (p.LiaisonComptaDateDeb == -1.0 && p.LiaisonComptaDateFin == -1.0)
                SupprimerLignesVides(*lplug);
            MaLiaisonPlug.reset();
            // The order of the terms matters: on a first pass or in the suite, evaluation stops
            // early and the question is not shown.
            p.AvecDescription = premier || suite ||
                                PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) ==
                                    rtl::IDYES;
            MaLiaisonPlug = lplug->Copier(p.AvecDescription);
            const TListeBalancePlugRef &balance = MaLiaisonPlug->TabBalance();
            if (balance)
                balance->Trier();
            // ParamsPlug and this module now hold the same link, so releasing one reference leaves
            // the other valid.
            p.MaliaisonPlug = MaLiaisonPlug;
            p.ImportBalancePlug = balance && balance->Count() > 0;
            const QString code = MaLiaisonPlug->Description().CodeDossier;
            // An empty code leaves the client codes recorded earlier as they are.
            if (!code.isEmpty()) {
                EcrireLog(Classe + QStringLiteral("SelectionClient - LiaisonComptaCodeDossier avant = ") +
                          p.LiaisonComptaCodeDossier);
                p.LiaisonComptaCodeDossier = code;
                p.DossierPermanentLiaisonCompta.CodeDossier = code;
                EcrireLog(Classe + QStringLiteral("SelectionClient - LiaisonComptaCodeDossier après = ") +
                          p.LiaisonComptaCodeDossier);
            }
        } else if (resultat) {
            EcrireLog(Classe + QStringLiteral("SelectionClient - LPlug non assigné = ") + p.LiaisonComptaCodeDossier);
            AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
            resultat = false;
        } else if (lplug) {
            if (premier || suite)
                p.AvecDescription = true;
            else if (ModeGED)
                p.AvecDescription =
                    PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) == rtl::IDYES;
            MaLiaisonPlug = lplug->Copier(p.AvecDescription);
            p.MaliaisonPlug = MaLiaisonPlug;
        }
        lplug.reset();
        p.ContinuerTraitement = true;
    };

    try {
        // Without the exclusion list, no client is offered or read; the closing step below still
        // runs.
        if (!LireDossiersExclusQuadra()) {
            AfficherInformation(MessageDossiersExclusQuadraAbsent().arg(SuiteInstallee() ? QStringLiteral("ZELSuite")
                                                                                         : QStringLiteral("le lanceur")));
        } else {
            bool listeLue = true;
            bool confirme = true;
            QString precedent;
            if (!premier) {
                // The table of clients is loaded when empty and then reused by later passes;
                // listeLue reports a failed load and stops the read.
                if (TabDossiersQuadra.empty())
                    UtiliserDossiers(listeLue, TabDossiersQuadra);
                precedent = p.CodeClient;
                if (listeLue) {
                    QString code;
                    confirme = AfficherSelectionClient(AideSelection, TabDossiersQuadra, code);
                    // A cancelled pick keeps the client it had.
                    if (confirme) {
                        p.CodeClient = code;
                        if (!code.isEmpty())
                            p.LiaisonComptaDateDeb = p.LiaisonComptaDateFin = -1.0;
                    }
                }
            }
            if (p.NomBase.isEmpty())
                RecupererNomBase();
            if (listeLue && confirme) {
                // A first pass has an empty former code, so it clears the dates as well. With both
                // at -1.0, SynchroniserDossier does not take the period path.
                if (precedent.isEmpty() || precedent != p.CodeClient)
                    p.LiaisonComptaDateDeb = p.LiaisonComptaDateFin = -1.0;
                if (premier) {
                    p.ImportBalancePlug = ApplicationAvecDonneesComptables();
                } else if (EstApplication(IndiceZELSuite)) {
                    p.ImportBalancePlug = false;
                } else {
                    DemanderDonneesComptables();
                }
                resultat = SynchroniserDossier(lplug, true, p.ImportBalancePlug, false);
            }
        }
    } catch (...) {
        try {
            // The link and the flags are settled even after an error. An exception raised in here
            // is absorbed so that the rethrow below passes on the original one.
            conclure();
        } catch (...) {
            // The first error is the one the caller gets.
        }
        throw;
    }
    conclure();
    return resultat;
}

// ====================================================================== registration

void InstallerConnecteurQuadratus()
{
    // The factory returns a bare new object, so whoever calls it takes charge of its lifetime.
    DefinirFabriqueModulePlug(TModulePlug::Quadra, [] { return new TDataModuleConnexionPlugQuadra(); });
    // The return type is spelled out because a lambda would otherwise return a copy of the table,
    // and changes made through it would not reach TabDossiersQuadra.
    DefinirTableClientsQuadratus([]() -> ArrayDossierPlug & { return TabDossiersQuadra; });
}
