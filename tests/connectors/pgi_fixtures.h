/*
 * Builds a small accounting server as SQLite files in a temporary folder and points the connector
 * at it through the SQLite dialect. The inline functions return SQL scripts that SetUp writes out,
 * one database file per script. SetUp then swaps the dialect, installs the connector, chooses the
 * active plug and fetches the module, and last fills ParamsPlug so that folder 042 is linked with
 * the years 2023 and 2022. Tests drive the connector through fModule and read balances and
 * recorded boxes with the helper methods. TearDown gives the previous dialect back before the base
 * fixture cleans up.
 */
#pragma once
// A Cegid PGI Expert server made of SQLite files and the connector's module on it.
#include "connectors/DMConnexionPLugPGI.h"
#include "connectors/DialectePGI.h"
#include "connectors/GeneralPlugs.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Numbers.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/db/db_fixtures.h"

#include <QTemporaryDir>

namespace pgitest {

// The text goes to StrToCurr unchanged, so it must use the decimal separator which that function
// expects.
inline rtl::Currency C(const char *texte) { return rtl::StrToCurr(QString::fromLatin1(texte)); }

// The server: DB000000 with its client list, DB042 with six years before 2023 (2020
// without start date), lines below "100000", outside the period and not of type "N", a
// collective account and one whose collective flag is unset; DB043 without entry lines.
inline const char *ScriptCommun()
{
    // Folder 044 appears in this list but SetUp writes no database file for it, which gives the
    // case of a client without a base.
    return R"(
CREATE TABLE DOSSIER (DOS_NODOSSIER TEXT, DOS_LIBELLE TEXT);
INSERT INTO DOSSIER VALUES ('042', 'Boulangerie Éloïse');
INSERT INTO DOSSIER VALUES ('043', 'Garage du Pont');
INSERT INTO DOSSIER VALUES ('044', 'Sans base');
)";
}

inline const char *ScriptDB042()
{
    // For 2023, the lines of type "N" give 401000 a debit of 20 and a credit of 100.10; the "S"
    // line of 999 is the one to leave out. The 512000 lines sit on 1 January and 31 December, so
    // both ends of the period must count, while the 7 of 1 January 2024 falls just outside. 607000
    // adds 0.10 and 0.20, a sum that binary floating point does not hold exactly.
    return R"(
CREATE TABLE SOCIETE (SO_LIBELLE TEXT, SO_SIRET TEXT, SO_ADRESSE1 TEXT, SO_ADRESSE2 TEXT, SO_CODEPOSTAL TEXT,
  SO_VILLE TEXT, SO_TELEPHONE TEXT, SO_FAX TEXT, SO_MAIL TEXT);
INSERT INTO SOCIETE VALUES ('Boulangerie Éloïse', '12345678900011', '1 rue du Four', NULL, '25000', 'Besançon',
  '0381000000', '0381000001', 'contact@eloise.fr');
CREATE TABLE EXERCICE (EX_EXERCICE TEXT, EX_DATEDEBUT DATETIME, EX_DATEFIN DATETIME, EX_ETATCPTA TEXT);
INSERT INTO EXERCICE VALUES ('001', '2017-01-01 00:00:00', '2017-12-31 00:00:00', 'CDE');
INSERT INTO EXERCICE VALUES ('002', '2018-01-01 00:00:00', '2018-12-31 00:00:00', 'CDE');
INSERT INTO EXERCICE VALUES ('003', '2019-01-01 00:00:00', '2019-12-31 00:00:00', 'CDE');
INSERT INTO EXERCICE VALUES ('004', NULL, '2020-12-31 00:00:00', 'CDE');
INSERT INTO EXERCICE VALUES ('005', '2021-01-01 00:00:00', '2021-12-31 00:00:00', 'CDE');
INSERT INTO EXERCICE VALUES ('006', '2022-01-01 00:00:00', '2022-12-31 00:00:00', 'CDE');
INSERT INTO EXERCICE VALUES ('007', '2023-01-01 00:00:00', '2023-12-31 00:00:00', 'OUV');
CREATE TABLE GENERAUX (G_GENERAL TEXT, G_LIBELLE TEXT, G_COLLECTIF TEXT);
INSERT INTO GENERAUX VALUES ('401000', 'Fournisseurs', 'X');
INSERT INTO GENERAUX VALUES ('512000', 'Banque', '-');
INSERT INTO GENERAUX VALUES ('607000', 'Achats', '-');
INSERT INTO GENERAUX VALUES ('099999', 'Sous le seuil', '-');
INSERT INTO GENERAUX VALUES ('101000', 'Capital', NULL);
CREATE TABLE ECRITURE (E_GENERAL TEXT, E_Debit NUMERIC, E_Credit NUMERIC, E_QUALIFPIECE TEXT, E_DATECOMPTABLE DATETIME);
INSERT INTO ECRITURE VALUES ('401000', 0, 100.10, 'N', '2023-03-01 00:00:00');
INSERT INTO ECRITURE VALUES ('401000', 20, 0, 'N', '2023-12-31 00:00:00');
INSERT INTO ECRITURE VALUES ('401000', 0, 999, 'S', '2023-05-01 00:00:00');
INSERT INTO ECRITURE VALUES ('512000', 100.10, 0, 'N', '2023-01-01 00:00:00');
INSERT INTO ECRITURE VALUES ('512000', 0, 20, 'N', '2023-12-31 00:00:00');
INSERT INTO ECRITURE VALUES ('512000', 7, 0, 'N', '2024-01-01 00:00:00');
INSERT INTO ECRITURE VALUES ('607000', 0.10, 0, 'N', '2023-06-15 00:00:00');
INSERT INTO ECRITURE VALUES ('607000', 0.20, 0, 'N', '2023-06-15 00:00:00');
INSERT INTO ECRITURE VALUES ('099999', 50, 0, 'N', '2023-02-01 00:00:00');
INSERT INTO ECRITURE VALUES ('101000', 0, 1000, 'N', '2023-01-02 00:00:00');
INSERT INTO ECRITURE VALUES ('512000', 500, 200, 'N', '2022-06-01 00:00:00');
INSERT INTO ECRITURE VALUES ('401000', 0, 50, 'N', '2022-07-01 00:00:00');
INSERT INTO ECRITURE VALUES ('607000', 10, 0, 'N', '2021-03-03 00:00:00');
INSERT INTO ECRITURE VALUES ('512000', 0, 5, 'N', '2019-05-05 00:00:00');
INSERT INTO ECRITURE VALUES ('512000', 999, 0, 'N', '2018-01-01 00:00:00');
)";
}

inline const char *ScriptDB043()
{
    // The company row sets two columns and leaves the others NULL, and EXERCICE has no rows.
    // GENERAUX and ECRITURE are not created here, so a query on them is an SQL error, not an empty
    // result.
    return R"(
CREATE TABLE SOCIETE (SO_LIBELLE TEXT, SO_SIRET TEXT, SO_ADRESSE1 TEXT, SO_ADRESSE2 TEXT, SO_CODEPOSTAL TEXT,
  SO_VILLE TEXT, SO_TELEPHONE TEXT, SO_FAX TEXT, SO_MAIL TEXT);
INSERT INTO SOCIETE (SO_LIBELLE, SO_VILLE) VALUES ('Garage du Pont', 'Dole');
CREATE TABLE EXERCICE (EX_EXERCICE TEXT, EX_DATEDEBUT DATETIME, EX_DATEFIN DATETIME, EX_ETATCPTA TEXT);
)";
}

// Dates are day/month/year text. The duration is taken as given and is not worked out from the
// dates, so a shorter year must pass its own number.
inline StructExercice Exercice(const char *debut, const char *fin, int duree = 12)
{
    StructExercice e;
    e.DateDebut = QLatin1String(debut);
    e.DateFin = QLatin1String(fin);
    e.Duree = duree;
    return e;
}

class ConnecteurPGI : public ConnecteursTest {
protected:
    void SetUp() override
    {
        ConnecteursTest::SetUp();
        ASSERT_TRUE(fServeur.isValid());
        dbtest::WriteSqliteBase(fServeur.filePath(QStringLiteral("DB000000.db")), ScriptCommun());
        dbtest::WriteSqliteBase(fServeur.filePath(QStringLiteral("DB042.db")), ScriptDB042());
        // This name is in lower case, unlike the other two, so a lookup of DB043 on a
        // case-sensitive file system has to ignore case.
        dbtest::WriteSqliteBase(fServeur.filePath(QStringLiteral("db043.db")), ScriptDB043());
        // The call returns the dialect that was in place, which TearDown needs to restore it for
        // later tests.
        fAncien = DefinirDialectePGI(std::make_shared<TDialectePGISqlite>(QStringLiteral(ZEL_SQLITE_ODBC_DRIVER)));
        InstallerConnecteurPGI();
        ApplicationCourante(IndiceZELSuite);
        ParamsPlug.PlugActif = IndicePlugDepuisCode(QStringLiteral("PGI"));
        SetModePlug();
        // The cast yields null when the registered module is of another type, and the assertion
        // then stops the setup before ParamsPlug is filled.
        fModule = dynamic_cast<TDataModuleConnexionPlugPGI *>(ModulePlug(TModulePlug::PGI));
        ASSERT_NE(fModule, nullptr);
        StructParamsPlug &p = ParamsPlug;
        p.CegidPGIServeur = fServeur.path();
        p.CegidPGILogin = QStringLiteral("sa");
        // The semicolon is the separator of ODBC connection strings, so a password holding one
        // must be quoted when the string is built.
        p.CegidPGIMotDePasse = QStringLiteral("Secr3t;PGI");
        p.TabExercicesZEL = {Exercice("01/01/2023", "31/12/2023"), Exercice("01/01/2022", "31/12/2022")};
        p.TabExercices = p.TabExercicesZEL;
        p.LiaisonComptaCodeDossier = QStringLiteral("042");
    }
    void TearDown() override
    {
        DefinirDialectePGI(fAncien);
        ConnecteursTest::TearDown();
    }

    static const TCompteBalancePlug *Compte(const TLiaisonPlug &l, const char *numero)
    {
        // A missing balance and an unknown account both give null. The pointer returned belongs to
        // the balance and must not outlive it.
        const int i = l.TabBalance() ? l.TabBalance()->IndexOf(QLatin1String(numero)) : -1;
        return i < 0 ? nullptr : (*l.TabBalance())[i].get();
    }
    static QStringList Numeros(const TLiaisonPlug &l)
    {
        // Unlike Compte, this needs a balance to be present. The numbers come out in the balance's
        // own order, so a test can check sorting too.
        QStringList n;
        for (const auto &c : *l.TabBalance())
            n << c->Compte();
        return n;
    }
    QStringList Avertissements() const
    {
        QStringList t;
        for (const auto &b : fUi.Boxes())
            t << b.text;
        return t;
    }

    // The folder and its database files are deleted when the fixture is destroyed, which comes
    // after TearDown.
    QTemporaryDir fServeur;
    std::shared_ptr<const TDialectePGI> fAncien;
    TDataModuleConnexionPlugPGI *fModule = nullptr;
};

} // namespace pgitest
