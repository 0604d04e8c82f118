#pragma once
// The OLE DB providers the connectors name, as keys of the HKEY_CLASSES_ROOT view: a
// provider whose key is missing does not open, as on a machine where it is not installed.
#include <QString>
#include <QStringList>

namespace db {

// "Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.15.0",
// "MSDASQL", "MSDASQL.1", "SQLOLEDB", "SQLOLEDB.1".
QStringList ProviderNames();

// Registers every provider's key; the first connection does it once for the process, so a
// key removed later (UnregisterProvider) stays removed until this runs again.
void RegisterProviders();
bool UnregisterProvider(const QString &progId);
bool ProviderRegistered(const QString &progId);

// The ODBC driver that SQL Server connections use (FreeTDS's), overridable by
// ZEL_FREETDS_DRIVER.
QString FreeTdsDriver();

// The ODBC connection string for FreeTDS from the SQL Server items of an ADO string
// ("Data Source" as host, host,port or host\instance; "Initial Catalog"; "User ID";
// "Password"): TDS 7.4, encryption required whatever "Use Encryption for Data" says.
QString SqlServerOdbcString(const QString &adoConnectionString);

} // namespace db
