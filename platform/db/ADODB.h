#pragma once
// The data-access components the connectors use: a connection over a provider named in
// its ADO connection string, and queries whose cursor is fetched whole when they open.
//
// Providers: "SQLOLEDB(.1)" reaches SQL Server through unixODBC and FreeTDS (encryption
// required, TDS 7.4); "MSDASQL" passes its "Extended Properties" to unixODBC, except the
// Access ODBC driver, which like "Microsoft.Jet.OLEDB.4.0" and "Microsoft.ACE.OLEDB.12.0/15.0"
// opens the file with the Access engine (AccessEngine.h). A provider opens only while its
// key is registered in the HKEY_CLASSES_ROOT view (Providers.h).
//
// Queries take positional parameters ("?") only: a ":" in a text is never a parameter.
#include "platform/db/Fields.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

// The provider's or the driver's message, in French where the layer writes it.
class EDatabaseError : public rtl::Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EOleException"); }
};

enum TObjectStateFlag : unsigned {
    stOpen = 1u << 0,
    stConnecting = 1u << 1,
    stExecuting = 1u << 2,
    stFetching = 1u << 3,
};
Q_DECLARE_FLAGS(TObjectStates, TObjectStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TObjectStates)
// stClosed is the empty set.
inline constexpr TObjectStates stClosed = TObjectStates();

enum TConnectMode { cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyNone };
enum TEventStatus { esOK, esErrorsOccured, esCantDeny, esCancel, esUnwantedEvent };

class TADOQuery;
class Backend; // what a provider opened (private)

// A positional parameter: Value is a QString, an integer, a double, a bool, a QDate or
// QDateTime, or null; DataType ftDateTime makes a double a TDateTime and ftCurrency a
// double or a qlonglong of ten-thousandths an amount.
struct TParameter {
    TFieldType DataType = ftUnknown;
    QVariant Value;
};

class TADOConnection : public rtl::TComponent {
public:
    using TNotifyEvent = std::function<void(TADOConnection &sender)>;
    using TWillConnectEvent = std::function<void(TADOConnection &connection, QString &connectionString,
                                                 QString &userId, QString &password, TEventStatus &status)>;
    using TLoginEvent = std::function<void(TADOConnection &sender, const QString &userName, const QString &password)>;
    // The query that runs the command (null for the connection's own commands).
    using TWillExecuteEvent = std::function<void(TADOConnection &connection, QString &commandText,
                                                 TADOQuery *query, TEventStatus &status)>;

    explicit TADOConnection(rtl::TComponent *owner = nullptr);
    ~TADOConnection() override;

    QString ConnectionString() const { return fConnectionString; }
    // Raises EDatabaseError while connected, as the string cannot change then.
    void SetConnectionString(const QString &value);
    // The provider used when the string names none.
    QString Provider() const { return fProvider; }
    void SetProvider(const QString &value) { fProvider = value; }

    bool Connected() const { return fBackend != nullptr; }
    // True opens (raising EDatabaseError on failure, the connection staying closed); false closes.
    void SetConnected(bool value);
    void Open();
    void Close();
    TObjectStates State() const { return fState; }

    int CommandTimeout() const { return fCommandTimeout; }
    void SetCommandTimeout(int seconds) { fCommandTimeout = seconds; }
    // The longest wait for a provider to open, the Access engine's reading of a file included.
    int ConnectionTimeout() const { return fConnectionTimeout; }
    void SetConnectionTimeout(int seconds) { fConnectionTimeout = seconds; }
    bool LoginPrompt() const { return fLoginPrompt; }
    void SetLoginPrompt(bool value) { fLoginPrompt = value; }
    TConnectMode Mode() const { return fMode; }
    void SetMode(TConnectMode value) { fMode = value; }

    // User tables (no system tables, no views), unsorted in the provider's order.
    void GetTableNames(rtl::TStrings &list, bool systemTables = false);
    // The columns of a table in their order; EDatabaseError when the table is unknown.
    void GetFieldNames(const QString &tableName, rtl::TStrings &list);

    // Runs a statement that returns no rows; answers the rows affected when known, else -1.
    int Execute(const QString &commandText);

    TNotifyEvent BeforeConnect;
    TWillConnectEvent OnWillConnect;
    TLoginEvent OnLogin;
    TNotifyEvent AfterConnect;
    TNotifyEvent BeforeDisconnect;
    TNotifyEvent AfterDisconnect;
    TWillExecuteEvent OnWillExecute;

private:
    friend class TADOQuery;
    Backend &backend();
    void attach(TADOQuery *query);
    void detach(TADOQuery *query);
    // OnWillExecute then the provider, with the state set meanwhile.
    TResultSet run(QString commandText, const QList<TParameter> &parameters, TADOQuery *query);

    QString fConnectionString;
    QString fProvider = QStringLiteral("MSDASQL.1");
    int fCommandTimeout = 30;
    int fConnectionTimeout = 15;
    bool fLoginPrompt = true;
    TConnectMode fMode = cmUnknown;
    TObjectStates fState;
    std::unique_ptr<Backend> fBackend;
    QList<TADOQuery *> fQueries;
};

class TParameters {
public:
    int Count() const { return int(fItems.size()); }
    TParameter &operator[](int index);
    TParameter &AddParameter();
    void Clear() { fItems.clear(); }
    const QList<TParameter> &Items() const { return fItems; }

private:
    QList<TParameter> fItems;
};

class TADOQuery : public rtl::TComponent {
public:
    using TDataSetNotifyEvent = std::function<void(TADOQuery &dataSet)>;

    explicit TADOQuery(rtl::TComponent *owner = nullptr);
    ~TADOQuery() override;

    TADOConnection *Connection() const { return fConnection; }
    void SetConnection(TADOConnection *connection);
    // The statement; changing it closes the query.
    rtl::TStringList &SQL() { return fSQL; }
    TParameters &Parameters() { return fParameters; }
    // Kept for the callers that set it: a ":" is never parsed either way.
    bool ParamCheck() const { return fParamCheck; }
    void SetParamCheck(bool value) { fParamCheck = value; }

    bool Active() const { return fActive; }
    void SetActive(bool value);
    // Runs SQL and fetches every row; EDatabaseError (the query closed) on failure.
    void Open();
    void Close();
    // Runs SQL as a command that returns no rows; answers the rows affected or -1.
    int ExecSQL();

    int RecordCount() const { return fActive ? int(fRows.Rows.size()) : 0; }
    // 1-based position of the current row, 0 with none.
    int RecNo() const { return fActive && !fRows.Rows.isEmpty() ? fRecord + 1 : 0; }
    void SetRecNo(int value);
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Eof() const { return fEof; }
    bool Bof() const { return fBof; }
    void First();
    void Last();
    void Next();
    void Prior();

    int FieldCount() const { return int(fFields.size()); }
    // The current row's field; EDatabaseError outside the columns or when closed.
    TField &Fields(int index);
    // "Champ '<name>' non trouvé" (EDatabaseError) when the column is missing.
    TField &FieldByName(const QString &name);
    TField *FindField(const QString &name);
    void GetFieldNames(rtl::TStrings &list) const;

    // Nesting counters the callers keep balanced; no control is attached to a query here.
    void DisableControls() { ++fDisableCount; }
    void EnableControls()
    {
        if (fDisableCount > 0)
            --fDisableCount;
    }
    bool ControlsDisabled() const { return fDisableCount > 0; }

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;

private:
    friend class TADOConnection;
    void connectionClosing();
    void moveTo(int record);

    TADOConnection *fConnection = nullptr;
    rtl::TStringList fSQL;
    TParameters fParameters;
    bool fParamCheck = true;
    bool fActive = false;
    TResultSet fRows;
    QList<TField> fFields;
    int fRecord = 0;
    bool fEof = true;
    bool fBof = true;
    int fDisableCount = 0;
};

} // namespace db
