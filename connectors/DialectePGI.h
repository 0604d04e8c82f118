#pragma once
// How the Cegid PGI Expert connector speaks to its server: the connection strings, the
// names of the tables of a database and the date comparisons of its statements.
//
// The real server is SQL Server (TDialectePGISqlServer: T-SQL over SQLOLEDB.1, that is
// FreeTDS with encryption). TDialectePGISqlite runs the same statements on SQLite files, one
// file per database in the folder that stands for the server, each attached under its
// database name when a statement needs it.
#include "platform/db/ADODB.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDialectePGI {
public:
    virtual ~TDialectePGI() = default;

    // The table of a database: delimited, "[DB042].dbo.SOCIETE" (a "]" of the name doubled),
    // or as written, "DB000000.dbo.DOSSIER".
    virtual QString Table(const QString &Base, const QString &NomTable, bool Delimite = true) const = 0;
    // The condition "Colonne BETWEEN ? AND ?" on a date column, two parameters.
    virtual QString DateEntre(const QString &Colonne) const = 0;
    // The condition "Colonne < ?" on a date column, one parameter.
    virtual QString DateAvant(const QString &Colonne) const = 0;
    // The sum of an amount column.
    virtual QString Somme(const QString &Colonne) const { return QStringLiteral("SUM(%1)").arg(Colonne); }
    // The names of the server's databases equal to the one parameter, in a column "name".
    virtual QString RequeteExistenceBase() const = 0;

    // To a database of the server (an empty Base: the server alone).
    virtual QString ChaineConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur,
                                    const QString &Base) const = 0;
    // The connection test's string.
    virtual QString ChaineTestConnexion(const QString &Login, const QString &MotDePasse,
                                        const QString &Serveur) const = 0;

    // Makes the databases reachable by name on the open connection before a statement that
    // names them runs; a database that does not exist is left out.
    virtual void PreparerBases(db::TADOConnection &Connexion, const QStringList &Bases) const;
};

class TDialectePGISqlServer : public TDialectePGI {
public:
    QString Table(const QString &Base, const QString &NomTable, bool Delimite = true) const override;
    QString DateEntre(const QString &Colonne) const override;
    QString DateAvant(const QString &Colonne) const override;
    QString RequeteExistenceBase() const override;
    QString ChaineConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur,
                            const QString &Base) const override;
    QString ChaineTestConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur) const override;
};

// The server is a folder; database B is the file "B.db" in it (the name compared without
// regard to case, as SQL Server compares them).
class TDialectePGISqlite : public TDialectePGI {
public:
    // Pilote: the SQLite ODBC driver (a path or a name unixODBC knows).
    explicit TDialectePGISqlite(QString Pilote = QStringLiteral("SQLite3")) : fPilote(std::move(Pilote)) {}

    QString Table(const QString &Base, const QString &NomTable, bool Delimite = true) const override;
    QString DateEntre(const QString &Colonne) const override;
    QString DateAvant(const QString &Colonne) const override;
    QString Somme(const QString &Colonne) const override;
    QString RequeteExistenceBase() const override;
    QString ChaineConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur,
                            const QString &Base) const override;
    QString ChaineTestConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur) const override;
    void PreparerBases(db::TADOConnection &Connexion, const QStringList &Bases) const override;

    // The file of a database in that folder; empty when there is none.
    static QString FichierBase(const QString &Dossier, const QString &Base);

private:
    QString fPilote;
};

// The dialect in use: SQL Server unless one was installed. Returns the former one.
const TDialectePGI &DialectePGI();
std::shared_ptr<const TDialectePGI> DefinirDialectePGI(std::shared_ptr<const TDialectePGI> Dialecte);
