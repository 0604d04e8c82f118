#include "connectors/DialectePGI.h"

#include "platform/db/ConnectionString.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex gVerrouDialecte;
std::shared_ptr<const TDialectePGI> gDialecte;

QString Item(const QString &Cle, const QString &Valeur) { return Cle + u'=' + db::QuoteAdoValue(Valeur); }

// "Name" as a delimited identifier of SQLite.
QString Guillemets(const QString &Nom)
{
    QString texte = Nom;
    texte.replace(u'"', QStringLiteral("\"\""));
    return u'"' + texte + u'"';
}

} // namespace

void TDialectePGI::PreparerBases(db::TADOConnection &, const QStringList &) const {}

// ====================================================================== SQL Server

QString TDialectePGISqlServer::Table(const QString &Base, const QString &NomTable, bool Delimite) const
{
    if (!Delimite)
        return Base + QStringLiteral(".dbo.") + NomTable;
    // A typed code becomes part of the name: its "]" must not close the identifier.
    QString nom = Base;
    nom.replace(u']', QStringLiteral("]]"));
    return u'[' + nom + QStringLiteral("].dbo.") + NomTable;
}

QString TDialectePGISqlServer::DateEntre(const QString &Colonne) const { return Colonne + QStringLiteral(" BETWEEN ? AND ?"); }

QString TDialectePGISqlServer::DateAvant(const QString &Colonne) const { return Colonne + QStringLiteral(" < ?"); }

QString TDialectePGISqlServer::RequeteExistenceBase() const
{
    return QStringLiteral("SELECT name FROM sys.databases WHERE name = ?");
}

QString TDialectePGISqlServer::ChaineConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur,
                                               const QString &Base) const
{
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;") + Item(QStringLiteral("User ID"), Login) +
           u';' + Item(QStringLiteral("Password"), MotDePasse) + u';' + Item(QStringLiteral("Data Source"), Serveur) +
           u';' + Item(QStringLiteral("Initial Catalog"), Base);
}

QString TDialectePGISqlServer::ChaineTestConnexion(const QString &Login, const QString &MotDePasse,
                                                   const QString &Serveur) const
{
    // Encryption on: the login and its password must not cross the network in clear.
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;") + Item(QStringLiteral("User ID"), Login) +
           u';' + Item(QStringLiteral("Password"), MotDePasse) + u';' + Item(QStringLiteral("Data Source"), Serveur) +
           QStringLiteral(";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Use Encryption for "
                          "Data=True;Tag with column collation when possible=False");
}

// ====================================================================== SQLite

QString TDialectePGISqlite::Table(const QString &Base, const QString &NomTable, bool) const
{
    return Guillemets(Base) + u'.' + NomTable;
}

QString TDialectePGISqlite::DateEntre(const QString &Colonne) const
{
    // Dates compared as day numbers, whatever text form the file holds them in.
    return QStringLiteral("julianday(%1) BETWEEN julianday(?) AND julianday(?)").arg(Colonne);
}

QString TDialectePGISqlite::DateAvant(const QString &Colonne) const
{
    return QStringLiteral("julianday(%1) < julianday(?)").arg(Colonne);
}

QString TDialectePGISqlite::Somme(const QString &Colonne) const
{
    // The driver types a computed column by its first row: TOTAL is always a real number,
    // where SUM of whole amounts would make the column an integer one and cut the cents.
    return QStringLiteral("TOTAL(%1)").arg(Colonne);
}

QString TDialectePGISqlite::RequeteExistenceBase() const
{
    return QStringLiteral("SELECT name FROM pragma_database_list WHERE name = ? COLLATE NOCASE");
}

QString TDialectePGISqlite::FichierBase(const QString &Dossier, const QString &Base)
{
    if (Base.isEmpty() || Base.contains(u'/') || Base.contains(u'\\') || Base == u"." || Base == u"..")
        return QString();
    const QString cherche = Base + QStringLiteral(".db");
    const QStringList fichiers = QDir(Dossier).entryList(QDir::Files);
    for (const QString &f : fichiers)
        if (f.compare(cherche, Qt::CaseInsensitive) == 0)
            return QDir(Dossier).filePath(f);
    return QString();
}

QString TDialectePGISqlite::ChaineConnexion(const QString &Login, const QString &MotDePasse, const QString &Serveur,
                                            const QString &Base) const
{
    QString fichier = QStringLiteral(":memory:");
    if (!Base.isEmpty()) {
        fichier = FichierBase(Serveur, Base);
        // A database the server does not hold does not open, as on the server.
        if (fichier.isEmpty())
            fichier = QDir(Serveur).filePath(QStringLiteral("absente/") + Base + QStringLiteral(".db"));
    }
    db::TConnectionString odbc(db::TConnectionString::csOdbc);
    odbc.SetValue(QStringLiteral("Driver"), fPilote);
    odbc.SetValue(QStringLiteral("Database"), fichier);
    odbc.SetValue(QStringLiteral("NoCreat"), QStringLiteral("1"));
    // "Data Source" keeps the folder for PreparerBases; the driver reads only the nested string.
    return QStringLiteral("Provider=MSDASQL;") + Item(QStringLiteral("User ID"), Login) + u';' +
           Item(QStringLiteral("Password"), MotDePasse) + u';' + Item(QStringLiteral("Data Source"), Serveur) + u';' +
           Item(QStringLiteral("Extended Properties"), odbc.Build());
}

QString TDialectePGISqlite::ChaineTestConnexion(const QString &Login, const QString &MotDePasse,
                                                const QString &Serveur) const
{
    // A server that does not exist refuses the connection.
    if (!QFileInfo(Serveur).isDir())
        return ChaineConnexion(Login, MotDePasse, Serveur, QStringLiteral("absente"));
    return ChaineConnexion(Login, MotDePasse, Serveur, QString());
}

void TDialectePGISqlite::PreparerBases(db::TADOConnection &Connexion, const QStringList &Bases) const
{
    const QString dossier =
        db::TConnectionString::Parse(Connexion.ConnectionString()).Value(QStringLiteral("Data Source"));
    for (const QString &base : Bases) {
        const QString fichier = FichierBase(dossier, base);
        if (fichier.isEmpty())
            continue;
        QString chemin = fichier;
        chemin.replace(u'\'', QStringLiteral("''"));
        try {
            Connexion.Execute(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(chemin, Guillemets(base)));
        } catch (const db::EDatabaseError &) {
            // Already attached under that name.
        }
    }
}

// ====================================================================== choice

const TDialectePGI &DialectePGI()
{
    static const TDialectePGISqlServer sqlServer;
    std::lock_guard verrou(gVerrouDialecte);
    return gDialecte ? *gDialecte : sqlServer;
}

std::shared_ptr<const TDialectePGI> DefinirDialectePGI(std::shared_ptr<const TDialectePGI> Dialecte)
{
    std::lock_guard verrou(gVerrouDialecte);
    std::swap(gDialecte, Dialecte);
    return Dialecte;
}
