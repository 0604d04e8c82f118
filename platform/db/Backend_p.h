#pragma once
// What a provider opened for a connection: the one interface the components talk to.
#include "platform/db/ADODB.h"
#include "platform/db/ConnectionString.h"

namespace db {

class Backend {
public:
    virtual ~Backend() = default;
    virtual QStringList TableNames(bool systemTables) = 0;
    virtual QStringList FieldNames(const QString &table) = 0;
    virtual TResultSet Execute(const QString &sql, const QList<TParameter> &parameters, int timeoutSeconds) = 0;
};

struct TOpenRequest {
    TConnectionString ConnectionString; // with the provider and the login settled
    QString Provider;
    int ConnectionTimeout = 15;
    bool ReadOnly = false;
};

// RegisterProviders once for the process.
void RegisterProvidersOnce();

// Picks the provider's back end and opens it; EDatabaseError on failure.
std::unique_ptr<Backend> OpenBackend(const TOpenRequest &request);

// unixODBC with an ODBC connection string.
std::unique_ptr<Backend> OpenOdbc(const QString &odbcConnectionString, const TOpenRequest &request);
// The Access engine on a file.
std::unique_ptr<Backend> OpenAccess(const QString &path, const TOpenRequest &request);

} // namespace db
