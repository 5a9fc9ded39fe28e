#pragma once
// Inside the schema: statements run on one named connection, as both the tables and the ledger's
// month-end balances are made.
#include "core/dberror.h"
#include "core/dialect.h"
#include "core/serverdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// Runs statements on one named connection, throwing DbError with the engine's message.
class SchemaRunner {
public:
    explicit SchemaRunner(const QString& connectionName)
        : m_db(QSqlDatabase::database(connectionName, false)), m_name(connectionName), m_server(onServer(connectionName)) {
        if (!m_db.isValid() || !m_db.isOpen())
            throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(connectionName));
    }
    bool server() const { return m_server; }
    void raw(const QString& sql) { serverExecRaw(m_name, sql); }
    void exec(const QString& sql, const QVariantList& binds = {}) {
        if (m_server) {
            serverExecList(m_name, sql, binds);
            return;
        }
        QSqlQuery q(m_db);
        if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
        for (const QVariant& v : binds) q.addBindValue(v);
        if (!q.exec()) throw DbError(q.lastError().text(), sql);
    }
    // The values of one column of a query's rows.
    QStringList column(const QString& sql, int col, const QVariantList& binds = {}) {
        if (m_server) {
            const ServerResult r = serverExecList(m_name, sql, binds);
            QStringList out;
            for (int i = 0; i < r.rows(); ++i) out << r.text(i, col);
            return out;
        }
        QSqlQuery q(m_db);
        if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
        for (const QVariant& v : binds) q.addBindValue(v);
        if (!q.exec()) throw DbError(q.lastError().text(), sql);
        QStringList out;
        while (q.next()) out << q.value(col).toString();
        return out;
    }
    // One seed row: columns as "a,b,c", values in that order.
    void insert(const char* table, const char* columns, const QVariantList& values) {
        const QString cols = QString::fromUtf8(columns);
        const int n = int(cols.count(QLatin1Char(',')) + 1);
        if (n != values.size()) throw DbError(QStringLiteral("%1: 种子行的列数与值数不符").arg(QString::fromUtf8(table)));
        exec(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(QString::fromUtf8(table), cols, QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))),
             values);
    }

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_server;
};

// The ledger's month-end balance tables made when missing, emptied, and their triggers on jxc_goodslist
// made (again): for a stock ledger made anew, whose balances were of the rows it had.
void resetMonthBalances(SchemaRunner& x);
