/*
 * Turns an open request that names an OLE DB provider into a backend: Access files go to
 * OpenAccess, everything else to OpenOdbc with a connection string built here. OpenBackend first
 * asks ProviderRegistered, which fills the registry keys once per process before it looks, so a
 * removed key blocks the opening even though the code for that provider is present. SQL Server
 * strings pass through SqlServerOdbcString, which takes its driver from FreeTdsDriver.
 */
#include "platform/db/Providers.h"

#include "platform/db/Backend_p.h"
#include "platform/os/Registry.h"

#include <mutex>

#ifndef ZEL_FREETDS_DRIVER_PATH
#define ZEL_FREETDS_DRIVER_PATH "libtdsodbc.so"
#endif

namespace db {

namespace {

const QString kNoProvider = QStringLiteral("Fournisseur introuvable. Il se peut qu'il ne soit pas installé correctement.");

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool isAccessDriver(const QString &driver) { return driver.contains(u"Microsoft Access Driver", Qt::CaseInsensitive); }

} // namespace

QStringList ProviderNames()
{
    return {QStringLiteral("Microsoft.Jet.OLEDB.4.0"), QStringLiteral("Microsoft.ACE.OLEDB.12.0"),
            QStringLiteral("Microsoft.ACE.OLEDB.15.0"), QStringLiteral("MSDASQL"),
            QStringLiteral("MSDASQL.1"), QStringLiteral("SQLOLEDB"), QStringLiteral("SQLOLEDB.1")};
}

void RegisterProviders()
{
    for (const QString &name : ProviderNames())
        os::RegisterClassesRootKey(name);
}

void RegisterProvidersOnce()
{
    // The flag belongs to the process, so a key deleted after the first check is not silently put
    // back by the next one.
    static std::once_flag once;
    std::call_once(once, [] { RegisterProviders(); });
}

bool UnregisterProvider(const QString &progId) { return os::UnregisterClassesRootKey(progId); }

bool ProviderRegistered(const QString &progId)
{
    RegisterProvidersOnce();
    if (progId.trimmed().isEmpty())
        return false;
    os::TRegistry reg(os::KEY_READ);
    reg.SetRootKey(os::HKEY_CLASSES_ROOT);
    return reg.KeyExists(progId.trimmed());
}

QString FreeTdsDriver()
{
    // The variable is read again at each call; unset and empty both give the path fixed at build
    // time.
    const QString over = qEnvironmentVariable("ZEL_FREETDS_DRIVER");
    return over.isEmpty() ? QStringLiteral(ZEL_FREETDS_DRIVER_PATH) : over;
}

QString SqlServerOdbcString(const QString &adoConnectionString)
{
    const TConnectionString ado = TConnectionString::Parse(adoConnectionString);
    QString server = ado.Value(QStringLiteral("Data Source"));
    if (server.isEmpty())
        server = ado.Value(QStringLiteral("Server"));
    // The steps peel the server name from the outside in: tcp:db1,1444 loses its prefix, then
    // splits into host db1 and port 1444. The prefix must go first or it would stay in the host.
    if (server.startsWith(u"tcp:", Qt::CaseInsensitive))
        server = server.mid(4);
    QString port;
    const int comma = int(server.indexOf(u','));
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString host = server;
    QString instance;
    // db1\SALES gives host db1 and instance SALES; .\SALES ends as localhost\SALES.
    const int slash = int(server.indexOf(u'\\'));
    if (slash >= 0) {
        host = server.left(slash);
        instance = server.mid(slash + 1);
    }
    if (host.isEmpty() || host == u"." || host.compare(u"(local)", Qt::CaseInsensitive) == 0)
        host = QStringLiteral("localhost");
    // 1433 is SQL Server's usual port. A named instance gets no default, since it usually listens
    // on a port of its own that is looked up by name.
    if (port.isEmpty() && instance.isEmpty())
        port = QStringLiteral("1433");

    TConnectionString odbc(TConnectionString::csOdbc);
    odbc.SetValue(QStringLiteral("DRIVER"), FreeTdsDriver());
    odbc.SetValue(QStringLiteral("SERVER"), instance.isEmpty() ? host : host + u'\\' + instance);
    if (!port.isEmpty())
        odbc.SetValue(QStringLiteral("PORT"), port);
    QString database = ado.Value(QStringLiteral("Initial Catalog"));
    if (database.isEmpty())
        database = ado.Value(QStringLiteral("Database"));
    if (!database.isEmpty())
        odbc.SetValue(QStringLiteral("DATABASE"), database);
    odbc.SetValue(QStringLiteral("UID"), ado.Value(QStringLiteral("User ID")));
    odbc.SetValue(QStringLiteral("PWD"), ado.Value(QStringLiteral("Password")));
    odbc.SetValue(QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
    // Logins and balances cross the network: never in clear, even when the string asks it.
    odbc.SetValue(QStringLiteral("Encryption"), QStringLiteral("require"));
    return odbc.Build();
}

std::unique_ptr<Backend> OpenBackend(const TOpenRequest &request)
{
    const QString provider = request.Provider.trimmed();
    if (!ProviderRegistered(provider))
        throw EDatabaseError(kNoProvider);
    const TConnectionString &cs = request.ConnectionString;
    if (startsWith(provider, "Microsoft.Jet.OLEDB") || startsWith(provider, "Microsoft.ACE.OLEDB"))
        return OpenAccess(cs.Value(QStringLiteral("Data Source")), request);
    if (startsWith(provider, "SQLOLEDB"))
        return OpenOdbc(SqlServerOdbcString(cs.Build()), request);
    if (startsWith(provider, "MSDASQL")) {
        TConnectionString odbc(TConnectionString::csOdbc);
        // When Extended Properties is present it is the sole source of ODBC items, apart from the
        // credentials added below.
        const QString extended = cs.Value(QStringLiteral("Extended Properties"));
        if (!extended.isEmpty()) {
            odbc = TConnectionString::Parse(extended, TConnectionString::csOdbc);
        } else {
            // The ODBC items may also stand in the string itself.
            for (const TConnectionItem &item : cs.Items())
                if (item.Key.compare(u"Provider", Qt::CaseInsensitive) != 0
                    && item.Key.compare(u"Persist Security Info", Qt::CaseInsensitive) != 0)
                    odbc.SetValue(item.Key, item.Value);
        }
        // An Access driver behind ODBC ends in the same backend as Jet and ACE, with DBQ as the
        // file path.
        if (isAccessDriver(odbc.Value(QStringLiteral("Driver"))))
            return OpenAccess(odbc.Value(QStringLiteral("DBQ")), request);
        // Credentials of the outer string only fill gaps: a UID or PWD already among the ODBC
        // items wins.
        if (cs.Contains(QStringLiteral("User ID")) && !odbc.Contains(QStringLiteral("UID")))
            odbc.SetValue(QStringLiteral("UID"), cs.Value(QStringLiteral("User ID")));
        if (cs.Contains(QStringLiteral("Password")) && !odbc.Contains(QStringLiteral("PWD")))
            odbc.SetValue(QStringLiteral("PWD"), cs.Value(QStringLiteral("Password")));
        return OpenOdbc(odbc.Build(), request);
    }
    // Reached when the key exists but the name matches none of the prefixes above; the caller sees
    // the same error as for a missing provider.
    throw EDatabaseError(kNoProvider);
}

} // namespace db
