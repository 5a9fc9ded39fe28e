#pragma once
#include "core/dataquery.h"
#include "core/dberror.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

// The data module: the three connections, the scratch queries and the shared named queries.
// Connection names are the names the windows use: "ADOConn" (account set), "ADOConnZT" (directory),
// "XLSConn" (a workbook loaded into an in-memory database for an import).
class TF_DataModule : public QObject {
    Q_OBJECT
public:
    explicit TF_DataModule(const QString& programDir, QObject* parent = nullptr);
    ~TF_DataModule() override;

    // Kept for the databases' former password; SQLite files are not encrypted (see README).
    static QString databasePassword;

    QString programDir() const { return m_programDir; }
    QString dataDir() const;
    QString dbPath(const QString& fileName) const;  // data/<file>
    QString currentDbFile() const { return m_currentDb; }

    DataQuery* QueryTmp;
    DataQuery* QueryTmp2;
    DataQuery* QuerySelect;
    DataQuery* QueryTmpZT;

    DataQuery* query(const QString& name) const;        // a shared query by its name (Q_Jhsp, QueryXtzt, ...)
    DataQueryModel* source(const QString& name) const;  // its data source (D_Jhsp, dsTmp, ...) by the query's name
    QStringList queryNames() const { return m_queryOrder; }

    // Opens (creating when missing) a SQLite file under the given connection name, with the
    // pragmas and custom functions every connection gets.
    static QSqlDatabase openSqlite(const QString& connectionName, const QString& path);
    static void closeConnection(const QString& connectionName);
    static void registerFunctions(QSqlDatabase db);

    void connectDbFile(const QString& fileName);
    void connectZt();
    void closeZt();

private:
    QString m_programDir;
    QString m_currentDb;
    QHash<QString, DataQuery*> m_queries;
    QHash<QString, DataQueryModel*> m_sources;
    QStringList m_queryOrder;
};

extern TF_DataModule* F_DataModule;

// The operations every window uses. Text in, text out; values given in `params` are bound by name.
void setQuerySql(DataQuery* query, const QString& sql);
QString getSqlValue(const QString& sql, const QVariantMap& params = {});
QString getZtSqlValue(const QString& sql, const QVariantMap& params = {});
void execSql(const QString& sql, const QVariantMap& params = {});
void openSelect(const QString& sql, const QVariantMap& params = {});
void openQuery(DataQuery* query, const QString& sql, const QVariantMap& params = {});
// For the long lists: the first rows now, the rest read in the background (DataQuery::openProgressive).
void openQueryProgressive(DataQuery* query, const QString& sql, const QVariantMap& params = {});
void dropTable(const QString& tableName);
void connectDb(const QString& fileName);
void connectZtDb();
void closeZtDb();
void connectXls(const QString& workbookPath);  // loads the workbook's sheets as tables "<sheet>$"
void closeXls();

// One transaction on a connection: commits when told, rolls back when destroyed otherwise.
// Nested instances on the same connection become savepoints.
class DbTransaction {
public:
    explicit DbTransaction(const QString& connectionName = QStringLiteral("ADOConn"));
    ~DbTransaction();
    void commit();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

private:
    void run(const QString& sql);
    QString m_connection;
    QString m_savepoint;  // empty for the outermost transaction
    bool m_done = false;
};
