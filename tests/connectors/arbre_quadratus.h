/*
 * Each base is an SQL script joined from pieces: the company and its year, the two ledger tables,
 * then the rows. SetUp lets the parent fixture reset everything, installs the connector, writes
 * the tree into a temporary directory and points the settings at it last. A test then gives the
 * client file its years with AnneesDuDossier and gets the module from Quadra. The year and client
 * lists are global, so they are emptied both before and after a test.
 */
#pragma once
// A Cegid Quadratus CPTA tree of SQLite bases under Access names, the test module's
// fixture, and the settings that point the connector at it.
//
//   dc/ALPHA/QCompta.mdb         2023: collective accounts, amounts outside the year,
//                                entry lines outside the period and of another line type
//   dc/BETA/QCompta.accdb + .mdb the ".accdb" one is the base
//   dc/GAMMA/qcompta.MDB         no CodeNAF2008, no NomVoie
//   dc/DELTA/QCompta.mdb         an empty NumVoie
//   dc/VIDE/                     no base
//   DA2022/ALPHA, da2021/ALPHA (.accdb), DA2020/ALPHA (starts on 01/01/2021 again),
//   DA2019/ALPHA; DA2018 without ALPHA; DA2017/ALPHA without a base.
#include "connectors/DMConnexionPlugQuadra.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/SelectionListeExclusion.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/db/db_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

namespace quadratus {

// The texts go between SQL quotes as they are, so an apostrophe in `raison` would break the
// script. Dates are written year first, and the duration is 12 whatever the two dates say.
inline QString Dossier1(const char *debut, const char *fin, const char *raison = "Alpha SARL")
{
    return QStringLiteral(
               "CREATE TABLE Dossier1 (RaisonSociale TEXT, Siret TEXT, CodeNAF2008 TEXT, CodeNAF TEXT, Civilite TEXT, "
               "NumVoie TEXT, NomVoie TEXT, Complement TEXT, CodePostal TEXT, NomVille TEXT, DebutExercice DATE, "
               "FinExercice DATE, DureeExercice INTEGER);"
               "INSERT INTO Dossier1 VALUES ('%1', '12345678900011', '6920Z', '741C', 'M.', '12', 'rue des Lilas', "
               "'Bât. B', '25000', 'Besançon', '%2', '%3', 12);")
        .arg(QString::fromUtf8(raison), QLatin1String(debut), QLatin1String(fin));
}

// An auxiliary account names its collective account in Collectif; a general account has NULL
// there. Callers join this as Latin-1, so it must stay plain ASCII.
inline const char *SchemaComptes()
{
    return "CREATE TABLE Comptes (Numero TEXT, Intitule TEXT, Collectif TEXT, Type TEXT, Debit CURRENCY, "
           "Credit CURRENCY, DebitHorsEx CURRENCY, CreditHorsEx CURRENCY);"
           "CREATE TABLE Ecritures (NumeroCompte TEXT, MontantTenuDebit CURRENCY, MontantTenuCredit CURRENCY, "
           "TypeLigne TEXT, PeriodeEcriture DATE);";
}

// The year 2023 of ALPHA.
inline QString Annee2023()
{
    // The collective accounts hold zeros themselves; their amounts sit on the auxiliaries: under
    // 401000, debits 100.10 + 20 = 120.10 and credits 250.30 + 30 = 280.30. Taking off the amounts
    // outside the year leaves 1000.10 of debit on 512000, 600 of credit on 706000 and nothing on
    // 606000. For a period ending on 30 June, the lines of type E under 401000 give 125 debit and
    // 40 credit: the 999 falls one day later and the 77 has type P. ABC is an account number that
    // is not numeric.
    return Dossier1("2023-01-01", "2023-12-31") + QLatin1String(SchemaComptes()) + QStringLiteral(R"(
INSERT INTO Comptes VALUES ('401000', 'Fournisseurs', NULL, 'G', 0, 0, 0, 0);
INSERT INTO Comptes VALUES ('FDUPONT', 'Dupont SA', '401000', 'A', 100.10, 250.30, 0.10, 0);
INSERT INTO Comptes VALUES ('FMARTIN', 'Martin SARL', '401000', 'A', 20, 30, 0, 0);
INSERT INTO Comptes VALUES ('411000', 'Clients', NULL, 'G', 0, 0, 0, 0);
INSERT INTO Comptes VALUES ('CDURAND', 'Durand', '411000', 'A', 500, 100, 0, 0);
INSERT INTO Comptes VALUES ('512000', 'Banque', NULL, 'G', 1000.30, 400.10, 0.20, 0);
INSERT INTO Comptes VALUES ('606000', 'Achats', NULL, 'G', 50, 0, 50, 0);
INSERT INTO Comptes VALUES ('706000', 'Ventes', NULL, 'G', 0, 800, 0, 200);
INSERT INTO Comptes VALUES ('ABC', 'Pas un numéro', NULL, 'G', 3, 0, 0, 0);
INSERT INTO Ecritures VALUES ('FDUPONT', 100, 0, 'E', '2023-03-31');
INSERT INTO Ecritures VALUES ('FDUPONT', 0, 40, 'E', '2023-06-30');
INSERT INTO Ecritures VALUES ('FMARTIN', 25, 0, 'E', '2023-05-10');
INSERT INTO Ecritures VALUES ('FDUPONT', 999, 0, 'E', '2023-07-01');
INSERT INTO Ecritures VALUES ('FDUPONT', 77, 0, 'P', '2023-02-01');
INSERT INTO Ecritures VALUES ('512000', 10, 0, 'E', '2023-01-15');
INSERT INTO Ecritures VALUES ('512000', 0, 3.30, 'E', '2023-06-15');
INSERT INTO Ecritures VALUES ('CDURAND', 200, 0, 'E', '2023-04-01');
INSERT INTO Ecritures VALUES ('706000', 0, 150, 'E', '2023-04-01');
INSERT INTO Ecritures VALUES ('ABC', 5, 0, 'E', '2023-04-01');
)");
}

// An empty `comptes` still leaves both tables in place, without rows. It is read as Latin-1,
// whereas `raison` is read as UTF-8 and may have accents.
inline QString Annee(const char *debut, const char *fin, const char *comptes, const char *raison = "Alpha SARL")
{
    return Dossier1(debut, fin, raison) + QLatin1String(SchemaComptes()) + QLatin1String(comptes);
}

class ArbreQuadratus : public ConnecteursTest {
protected:
    void SetUp() override
    {
        // Has to run before the rest: it gives each module a scripted factory and resets
        // ParamsPlug, which would undo the connector and the settings made below.
        ConnecteursTest::SetUp();
        InstallerConnecteurQuadratus();
        TabExercicesQuadra.clear();
        TabDossiersQuadra.clear();
        // A failure leaves SetUp here, before anything is written under an invalid path.
        ASSERT_TRUE(fRacine.isValid());
        fCpta = fRacine.filePath(QStringLiteral("CPTA"));
        Base("dc/ALPHA/QCompta.mdb", Annee2023());
        // The two bases of BETA differ in their company name, so a test can tell which file was
        // read.
        Base("dc/BETA/QCompta.accdb", Annee("2023-01-01", "2023-12-31", "", "Beta ACCDB"));
        Base("dc/BETA/QCompta.mdb", Annee("2023-01-01", "2023-12-31", "", "Beta MDB"));
        Base("dc/GAMMA/qcompta.MDB",
             QStringLiteral("CREATE TABLE Dossier1 (RaisonSociale TEXT, CodeNAF TEXT, NumVoie TEXT, NomVille TEXT);"
                            "INSERT INTO Dossier1 VALUES ('Gamma', '741C', '7', 'Dole');"));
        Base("dc/DELTA/QCompta.mdb",
             QStringLiteral("CREATE TABLE Dossier1 (RaisonSociale TEXT, CodeNAF2008 TEXT, NumVoie TEXT, NomVoie TEXT);"
                            "INSERT INTO Dossier1 VALUES ('Delta', '0111Z', '', 'Grand-Rue');"));
        QDir().mkpath(fCpta + QStringLiteral("/dc/VIDE"));
        // The account 445000 exists in this year and not in 2023, and FDUPONT has other amounts,
        // so the years cannot be confused.
        Base("DA2022/ALPHA/QCompta.mdb",
             Annee("2022-01-01", "2022-12-31",
                   "INSERT INTO Comptes VALUES ('401000', 'Fournisseurs', NULL, 'G', 0, 0, 0, 0);"
                   "INSERT INTO Comptes VALUES ('FDUPONT', 'Dupont SA', '401000', 'A', 40, 60, 0, 0);"
                   "INSERT INTO Comptes VALUES ('512000', 'Banque', NULL, 'G', 300, 100, 0, 0);"
                   "INSERT INTO Comptes VALUES ('445000', 'TVA', NULL, 'G', 10, 0, 0, 0);"));
        // The folder in lower case and the other extension check that the search for past years
        // depends on neither.
        Base("da2021/ALPHA/QCompta.accdb",
             Annee("2021-01-01", "2021-12-31", "INSERT INTO Comptes VALUES ('512000', 'Banque', NULL, 'G', 70, 20, 0, 0);"));
        // Same dates as the base above but a balance of 0 instead of 70 - 20 = 50, which shows
        // which one was taken for 2021. No base is left that starts in 2020.
        Base("DA2020/ALPHA/QCompta.mdb",
             Annee("2021-01-01", "2021-12-31", "INSERT INTO Comptes VALUES ('512000', 'Banque', NULL, 'G', 1, 1, 0, 0);"));
        Base("DA2019/ALPHA/QCompta.mdb",
             Annee("2019-01-01", "2019-12-31", "INSERT INTO Comptes VALUES ('512000', 'Banque', NULL, 'G', 5, 0, 0, 0);"));
        Base("DA2018/AUTRE/QCompta.mdb", Annee("2018-01-01", "2018-12-31", ""));
        QDir().mkpath(fCpta + QStringLiteral("/DA2017/ALPHA"));

        ParamsPlug.CegidQuadratusRepertoireCPTA = fCpta;
        ParamsPlug.TabPlugs[4].DossiersExclus = QStringLiteral("DELTA");
        // Takes no argument and works from the settings, so the exclusion must be stored before
        // it.
        EcrireDossiersExclusQuadra();
    }
    void TearDown() override
    {
        // The client table and the lists go first, while the settings are still the test's own;
        // the parent then destroys the modules and restores ParamsPlug.
        DefinirTableClientsQuadratus(nullptr);
        TabExercicesQuadra.clear();
        TabDossiersQuadra.clear();
        ConnecteursTest::TearDown();
    }

    // `chemin` is relative to the CPTA folder. The parent folders are made here, and the script is
    // passed as UTF-8 to keep its accents.
    void Base(const char *chemin, const QString &script)
    {
        const QString fichier = fCpta + u'/' + QLatin1String(chemin);
        QDir().mkpath(QFileInfo(fichier).path());
        dbtest::WriteSqliteBase(fichier, script.toUtf8().constData());
    }

    // Selects the connector by its code and has the modules made. The result is null when the
    // module made is not the Quadratus one, for instance if its factory was replaced.
    TDataModuleConnexionPlugQuadra *Quadra()
    {
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("QUADRA"));
        SetModePlug();
        return dynamic_cast<TDataModuleConnexionPlugQuadra *>(DataModuleConnexionPlugQuadra);
    }

    // The client file's years: N to N-4 starting on 1 January of `premiere` and before.
    static void AnneesDuDossier(int premiere)
    {
        ParamsPlug.TabExercicesZEL.clear();
        // 2023 gives 2023, 2022, 2021, 2020 and 2019, the latest first. The dates are written day
        // first, unlike those in the bases.
        for (int a = premiere; a > premiere - 5; --a) {
            StructExercice e;
            e.DateDebut = QStringLiteral("01/01/%1").arg(a);
            e.DateFin = QStringLiteral("31/12/%1").arg(a);
            e.Duree = 12;
            ParamsPlug.TabExercicesZEL.push_back(e);
        }
        // Both lists start equal, so a test sees which one the connector changes.
        ParamsPlug.TabExercices = ParamsPlug.TabExercicesZEL;
    }

    // The directory and its bases are deleted with the fixture, after TearDown has released the
    // modules.
    QTemporaryDir fRacine;
    QString fCpta;
};

} // namespace quadratus
