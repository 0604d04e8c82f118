#pragma once
// SQLite files standing for Access bases: what a connector's fixture is made of.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace dbtest {

inline QString SampleBase(const char *name) { return QStringLiteral(ZEL_FIXTURES "/mdbtestdata/") + QLatin1String(name); }

// Writes `script` into a new SQLite file at `path` (replacing one already there).
inline void WriteSqliteBase(const QString &path, const char *script)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, script, nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A chart of accounts and its entry lines, in the shape of an accounting base: auxiliary
// accounts under collective 401000, general accounts of type 'G' (one written 'g'), an
// account whose amounts cancel out only in exact arithmetic, entry lines on both sides of
// 31/12/2023 with their account and line type in either case.
inline const char *AccountingScript()
{
    return R"(
CREATE TABLE Dossier1 (RaisonSociale TEXT, Siret TEXT, NomVille TEXT, DebutExercice DATE, FinExercice DATE, DureeExercice INTEGER);
INSERT INTO Dossier1 VALUES ('Société Éloïse', '12345678900011', 'Besançon', '2023-01-01', '2023-12-31', 12);
CREATE TABLE Comptes (Numero TEXT, Intitule TEXT, Collectif TEXT, Type TEXT, Debit CURRENCY, Credit CURRENCY, DebitHorsEx CURRENCY, CreditHorsEx CURRENCY);
INSERT INTO Comptes VALUES ('401000', 'Fournisseurs', NULL, 'G', 0, 0, 0, 0);
INSERT INTO Comptes VALUES ('FDUPONT', 'Dupont SA', '401000', 'A', 100.10, 250.30, 0.10, 0);
INSERT INTO Comptes VALUES ('FMARTIN', 'Martin SARL', '401000', 'A', 20, 30, 0, 0);
INSERT INTO Comptes VALUES ('C001', 'Client', 'CLIENTS', 'A', 5, 5, 0, 0);
INSERT INTO Comptes VALUES ('512000', 'Banque', NULL, 'G', 1000.30, 400.10, 0.20, 0);
INSERT INTO Comptes VALUES ('607000', 'Achats', NULL, 'g', 0.30, 0.20, 0.10, 0);
INSERT INTO Comptes VALUES ('609000', 'Rabais', NULL, 'G', 0.30, 0, 0.10, 0);
INSERT INTO Comptes VALUES ('609000', 'Rabais', NULL, 'G', 0, 0, 0.20, 0);
INSERT INTO Comptes VALUES ('ABC', 'Pas un numéro', NULL, 'G', 3, 0, 0, 0);
CREATE TABLE Ecritures (NumeroCompte TEXT, MontantTenuDebit CURRENCY, MontantTenuCredit CURRENCY, TypeLigne TEXT, PeriodeEcriture DATE);
INSERT INTO Ecritures VALUES ('FDUPONT', 100, 0, 'E', '2023-06-30');
INSERT INTO Ecritures VALUES ('fdupont', 0, 50, 'e', '2023-12-31');
INSERT INTO Ecritures VALUES ('FDUPONT', 999, 0, 'E', '2024-01-01');
INSERT INTO Ecritures VALUES ('FDUPONT', 77, 0, 'P', '2023-03-01');
INSERT INTO Ecritures VALUES ('512000', 10, 0, 'E', '2023-01-15');
INSERT INTO Ecritures VALUES ('512000', 0, 0.30, 'E', '2023-02-15');
INSERT INTO Ecritures VALUES ('607000', 0.10, 0, 'E', '2023-05-01');
INSERT INTO Ecritures VALUES ('607000', 0.20, 0, 'E', '2023-05-02');
)";
}

} // namespace dbtest
