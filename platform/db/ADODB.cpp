/*
 * Connects to a database through a Backend and gives queries a cursor over rows held in memory. A
 * query's Open or ExecSQL opens its connection if needed, then goes through TADOConnection::run,
 * which lets OnWillExecute change or cancel the command before the backend executes it. Connection
 * and queries know each other: attach and detach keep the connection's list, so that closing it
 * empties its queries and destroying it clears their pointers. Navigation only moves an index and
 * repoints the fields at the current row.
 */
#include "platform/db/ADODB.h"

#include "platform/db/Backend_p.h"
#include "platform/db/Providers.h"

#include <algorithm>

namespace db {

namespace {

const QString kNotConnected = QStringLiteral("La connexion n'est pas ouverte.");
const QString kCancelled = QStringLiteral("L'opération a été annulée.");

// Clears a state flag when the scope ends, however it ends.
class StateScope {
public:
    StateScope(TObjectStates &state, TObjectStateFlag flag) : fState(state), fFlag(flag) { fState |= flag; }
    // Only this scope's own flag is cleared, so stOpen survives the end of a command.
    ~StateScope() { fState &= ~TObjectStates(fFlag); }

private:
    TObjectStates &fState;
    TObjectStateFlag fFlag;
};

} // namespace

// ---- TADOConnection

TADOConnection::TADOConnection(rtl::TComponent *owner) : rtl::TComponent(owner) { RegisterProvidersOnce(); }

TADOConnection::~TADOConnection()
{
    try {
        Close();
    } catch (...) {
        // A handler that raises while the connection goes must not end the program.
    }
    // Queries may outlive the connection; without this their destructor would call detach on a
    // freed object.
    for (TADOQuery *query : fQueries)
        query->fConnection = nullptr;
}

void TADOConnection::SetConnectionString(const QString &value)
{
    // Setting the same string again is accepted even while connected; only a real change raises.
    if (value == fConnectionString)
        return;
    if (Connected())
        throw EDatabaseError(QStringLiteral("Opération non autorisée si l'objet est ouvert."));
    fConnectionString = value;
}

void TADOConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(*this);
    TConnectionString cs = TConnectionString::Parse(fConnectionString);
    QString provider = cs.Value(QStringLiteral("Provider"));
    if (provider.isEmpty())
        provider = fProvider;
    QString userId = cs.Value(QStringLiteral("User ID"));
    QString password = cs.Value(QStringLiteral("Password"));
    if (fLoginPrompt && OnLogin)
        OnLogin(*this, userId, password);
    QString text = fConnectionString;
    TEventStatus status = esOK;
    {
        StateScope connecting(fState, stConnecting);
        if (OnWillConnect)
            OnWillConnect(*this, text, userId, password, status);
        if (status == esCancel)
            throw EDatabaseError(kCancelled);
        // A string rewritten by the handler is parsed again and its provider chosen anew, while
        // userId and password keep the values read from the first string unless the handler
        // changed them too.
        if (text != fConnectionString) {
            cs = TConnectionString::Parse(text);
            const QString named = cs.Value(QStringLiteral("Provider"));
            provider = named.isEmpty() ? fProvider : named;
        }
        // A non-empty user or password replaces the one in the string; an empty one leaves the
        // string's own entry in place.
        if (!userId.isEmpty())
            cs.SetValue(QStringLiteral("User ID"), userId);
        if (!password.isEmpty())
            cs.SetValue(QStringLiteral("Password"), password);
        TOpenRequest request;
        request.ConnectionString = cs;
        request.Provider = provider;
        request.ConnectionTimeout = fConnectionTimeout;
        request.ReadOnly = fMode == cmRead;
        // If this raises, fBackend stays null and the scope clears stConnecting, so the connection
        // is still closed and can be opened again.
        fBackend = OpenBackend(request);
    }
    // Set after the connecting scope has ended and before AfterConnect, whose handler therefore
    // sees an open connection.
    fState = stOpen;
    if (AfterConnect)
        AfterConnect(*this);
}

void TADOConnection::Close()
{
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(*this);
    // The queries are emptied directly, without their BeforeClose and AfterClose events, while the
    // backend still exists.
    for (TADOQuery *query : QList<TADOQuery *>(fQueries))
        query->connectionClosing();
    fBackend.reset();
    fState = stClosed;
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

Backend &TADOConnection::backend()
{
    if (!fBackend)
        throw EDatabaseError(kNotConnected);
    return *fBackend;
}

void TADOConnection::GetTableNames(rtl::TStrings &list, bool systemTables)
{
    // The names are fetched before the list is cleared, so a failure leaves the caller's list
    // untouched.
    const QStringList names = backend().TableNames(systemTables);
    list.Clear();
    for (const QString &name : names)
        list.Add(name);
}

void TADOConnection::GetFieldNames(const QString &tableName, rtl::TStrings &list)
{
    const QStringList names = backend().FieldNames(tableName);
    list.Clear();
    for (const QString &name : names)
        list.Add(name);
}

int TADOConnection::Execute(const QString &commandText) { return run(commandText, {}, nullptr).RowsAffected; }

// The text is taken by value: OnWillExecute may rewrite what is sent without altering the query's
// SQL, which would close the query.
TResultSet TADOConnection::run(QString commandText, const QList<TParameter> &parameters, TADOQuery *query)
{
    Backend &provider = backend();
    TEventStatus status = esOK;
    if (OnWillExecute)
        OnWillExecute(*this, commandText, query, status);
    if (status == esCancel)
        throw EDatabaseError(kCancelled);
    StateScope executing(fState, stExecuting);
    return provider.Execute(commandText, parameters, fCommandTimeout);
}

void TADOConnection::attach(TADOQuery *query)
{
    if (!fQueries.contains(query))
        fQueries << query;
}

void TADOConnection::detach(TADOQuery *query) { fQueries.removeAll(query); }

// ---- TParameters

TParameter &TParameters::operator[](int index)
{
    if (index < 0 || index >= fItems.size())
        throw rtl::EListError(QStringLiteral("Indice de liste hors limites (%1)").arg(index));
    return fItems[index];
}

TParameter &TParameters::AddParameter()
{
    fItems << TParameter();
    // The reference holds only until the next AddParameter or Clear, since the list may move its
    // items when it grows.
    return fItems.back();
}

// ---- TADOQuery

TADOQuery::TADOQuery(rtl::TComponent *owner) : rtl::TComponent(owner)
{
    fSQL.OnChange = [this](rtl::TStrings &) { Close(); };
}

TADOQuery::~TADOQuery()
{
    // Unhooked first so that no late change of the text calls Close on a query being destroyed.
    fSQL.OnChange = nullptr;
    if (fConnection)
        fConnection->detach(this);
}

void TADOQuery::SetConnection(TADOConnection *connection)
{
    if (connection == fConnection)
        return;
    // Closed while the old connection is still set, so the close handlers can still see it.
    Close();
    if (fConnection)
        fConnection->detach(this);
    fConnection = connection;
    if (fConnection)
        fConnection->attach(this);
}

void TADOQuery::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TADOQuery::Open()
{
    if (fActive)
        return;
    if (!fConnection)
        throw EDatabaseError(QStringLiteral("%1 : propriété Connection manquante").arg(Name()));
    if (BeforeOpen)
        BeforeOpen(*this);
    // Like ADO with a connection string set, the query opens its connection itself.
    fConnection->Open();
    // When this raises, fActive is still false and the query counts as closed.
    fRows = fConnection->run(fSQL.Text().trimmed(), fParameters.Items(), this);
    fFields.clear();
    for (int i = 0; i < fRows.Columns.size(); ++i)
        fFields << TField(fRows.Columns[i], i);
    fActive = true;
    // Needs the fields built above, because moveTo gives each one its value; AfterOpen then finds
    // the cursor on the first row.
    First();
    if (AfterOpen)
        AfterOpen(*this);
}

int TADOQuery::ExecSQL()
{
    Close();
    if (!fConnection)
        throw EDatabaseError(QStringLiteral("%1 : propriété Connection manquante").arg(Name()));
    fConnection->Open();
    return fConnection->run(fSQL.Text().trimmed(), fParameters.Items(), this).RowsAffected;
}

void TADOQuery::Close()
{
    if (!fActive)
        return;
    if (BeforeClose)
        BeforeClose(*this);
    // Shared with the connection's own Close; here it runs between the two events.
    connectionClosing();
    if (AfterClose)
        AfterClose(*this);
}

void TADOQuery::connectionClosing()
{
    fActive = false;
    // The fields point into fRows, so they go before the rows do.
    fFields.clear();
    fRows = TResultSet();
    fRecord = 0;
    fEof = fBof = true;
}

void TADOQuery::moveTo(int record)
{
    const int count = int(fRows.Rows.size());
    // Out-of-range positions are clamped: with 3 rows, SetRecNo(10) asks for index 9 and lands on
    // 2. An empty result keeps index 0 and gives the fields no value.
    fRecord = count == 0 ? 0 : std::clamp(record, 0, count - 1);
    for (TField &field : fFields)
        field.fValue = count == 0 ? nullptr : &fRows.Rows[fRecord][field.fIndex];
}

void TADOQuery::First()
{
    moveTo(0);
    fBof = true;
    fEof = fRows.Rows.isEmpty();
}

void TADOQuery::Last()
{
    moveTo(int(fRows.Rows.size()) - 1);
    fEof = true;
    fBof = fRows.Rows.isEmpty();
}

void TADOQuery::Next()
{
    if (!fActive)
        return;
    // The cursor stays on the last row when Eof is raised, so its fields remain readable after a
    // loop. With one row, First leaves Eof false and the first Next sets it.
    if (fRecord + 1 >= fRows.Rows.size()) {
        fEof = true;
        return;
    }
    moveTo(fRecord + 1);
    fBof = false;
}

void TADOQuery::Prior()
{
    if (!fActive)
        return;
    // Mirrors Next: a step back from the first row only raises Bof and does not move.
    if (fRecord == 0) {
        fBof = true;
        return;
    }
    moveTo(fRecord - 1);
    fEof = false;
}

void TADOQuery::SetRecNo(int value)
{
    if (!fActive || fRows.Rows.isEmpty())
        return;
    moveTo(value - 1);
    fBof = fEof = false;
}

TField &TADOQuery::Fields(int index)
{
    if (!fActive || index < 0 || index >= fFields.size())
        throw EDatabaseError(QStringLiteral("%1 : indice de champ hors limites").arg(Name()));
    return fFields[index];
}

TField *TADOQuery::FindField(const QString &name)
{
    // The first match wins when two columns share a name. A closed query has no fields, so the
    // search answers null.
    for (TField &field : fFields)
        if (field.FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

TField &TADOQuery::FieldByName(const QString &name)
{
    if (TField *field = FindField(name))
        return *field;
    throw EDatabaseError(QStringLiteral("%1 : Champ '%2' non trouvé").arg(Name(), name));
}

void TADOQuery::GetFieldNames(rtl::TStrings &list) const
{
    list.Clear();
    for (const TField &field : fFields)
        list.Add(field.FieldName());
}

} // namespace db
