/*
 * Proves that a staged copy of an account set is whole before a restore uses it.
 * proveAccountSetCopy validates the file, then opens ADOConn on it for the length of the proof.
 * proveConnectedAccountSet checks the tables, runs the upgrade, compares every column against a
 * reference layout built once in an in-memory SQLite database, and returns the books checker's
 * faults. A refusal throws DbError with the operator's text. confirmRestoreWithFaults puts the
 * faults to the operator.
 */
#include "accountsets/dbfiles.h"

#include "books/bookscheck.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/dialect.h"
#include "core/serverdb.h"
#include "core/prompts.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Tables an upgrade adds to an account set of an older release: their absence is no fault.
const QSet<QString>& tablesAnUpgradeAdds() {
    // These tables may be absent before the upgrade. After upgradeDb the second check no longer
    // exempts them, so the upgrade must have made them.
    static const QSet<QString> t{QStringLiteral("jxc_nj"), QStringLiteral("jxc_import"), QStringLiteral("jxc_khtype"),
                                 kSalesHoldTable};
    return t;
}

// Names are lowercased so the comparison with the expected table names does not depend on how each
// database spells them.
QSet<QString> tablesOf(const QString& connection) {
    QSet<QString> out;
    for (const QString& t : tableNames(connection)) out.insert(t.toLower());
    return out;
}

QSet<QString> columnsOf(const QString& connection, const QString& table) {
    QSet<QString> out;
    if (onServer(connection)) {
        const ServerResult r = serverExecList(connection,
                                              QStringLiteral("select column_name from information_schema.columns where "
                                                             "table_schema=current_schema() and table_name=?"),
                                              {table.toLower()});
        for (int i = 0; i < r.rows(); ++i) out.insert(r.text(i, 0).toLower());
        return out;
    }
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(table));
    while (q.next()) out.insert(q.value(1).toString().toLower());
    return out;
}

// The columns of every table of a new account set, made once in memory.
const QHash<QString, QSet<QString>>& referenceColumns() {
    // A function-local static, so the layout is built on the first call only. If the lambda
    // throws, the static counts as uninitialised and the next call tries again.
    static const QHash<QString, QSet<QString>> ref = [] {
        const QString conn = QStringLiteral("jxc_reference_schema");
        QHash<QString, QSet<QString>> cols;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (!db.open()) throw DbError(QStringLiteral("无法建立帐套结构的比照库"));
            createAllTables(conn);
            // The QSqlDatabase handle lives in the inner block, so it is gone before
            // removeDatabase runs and Qt does not find the connection still in use.
            for (const QString& t : accountSetTableNames()) cols.insert(t, columnsOf(conn, t));
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
        return cols;
    }();
    return ref;
}

// Shows at most 8 names, then a note with the full count. With 11 missing names the text lists 8
// and then gives 11.
QString listed(const QStringList& names) {
    QStringList shown = names.mid(0, 8);
    if (names.size() > 8) shown << QStringLiteral("等 %1 项").arg(names.size());
    return shown.join(QStringLiteral("、"));
}

// ADOConn on the copy for as long as the proof runs.
struct CopyConnection {
    // Opens ADOConn on the copy; the destructor closes it on a return or a throw.
    explicit CopyConnection(const QString& path) { TF_DataModule::openSqlite(QStringLiteral("ADOConn"), path); }
    ~CopyConnection() { TF_DataModule::closeConnection(QStringLiteral("ADOConn")); }
};

}  // namespace

QStringList proveAccountSetCopy(const QString& path) {
    QString reason;
    if (!validateAccountSetFile(path, &reason)) throw DbError(reason);
    // The reference layout is built before ADOConn is opened, so a failure to build it throws
    // while nothing is open on the copy.
    referenceColumns();
    if (QSqlDatabase::contains(QStringLiteral("ADOConn")) && QSqlDatabase::database(QStringLiteral("ADOConn"), false).isOpen())
        throw DbError(QStringLiteral("帐套连接仍在使用，不能检查恢复文件"));
    CopyConnection conn(path);
    return proveConnectedAccountSet();
}

QStringList proveConnectedAccountSet() {
    const auto& ref = referenceColumns();
    const QString c = QStringLiteral("ADOConn");

    QStringList missing;
    const QSet<QString> present = tablesOf(c);
    for (const QString& t : accountSetTableNames())
        if (!present.contains(t) && !tablesAnUpgradeAdds().contains(t)) missing << t;
    // Only tables that no upgrade adds make the file refused at this stage, before anything is
    // changed.
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("所选文件不是完整的帐套数据文件，缺少数据表：%1。").arg(listed(missing)));
    try {
        // The upgrade changes the copy that ADOConn has open, not the file being restored over.
        // Its errors are rewrapped as a refusal of the chosen file.
        upgradeDb();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("所选文件的帐套数据无法升级到本版本（%1）。").arg(e.message()));
    }
    // What the upgrade gives must be the whole of today's layout.
    QStringList gaps;
    // Each table must exist and hold every reference column. Extra columns are allowed, and
    // missing entries appear as "table.column".
    const QSet<QString> upgraded = tablesOf(c);
    for (const QString& t : accountSetTableNames()) {
        if (!upgraded.contains(t)) {
            gaps << t;
            continue;
        }
        const QSet<QString> have = columnsOf(c, t);
        for (const QString& col : ref.value(t))
            if (!have.contains(col)) gaps << t + QLatin1Char('.') + col;
    }
    if (!gaps.isEmpty())
        throw DbError(QStringLiteral("所选文件不是完整的帐套数据文件，缺少：%1。").arg(listed(gaps)));
    QStringList faults;
    try {
        // A failure of the checker itself refuses the file, while the faults it finds are returned
        // for the caller to weigh.
        for (const BooksFault& f : checkBooks()) faults << f.text();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("所选文件的帐目无法检查（%1）。").arg(e.message()));
    }
    return faults;
}

bool confirmRestoreWithFaults(const QStringList& faults) {
    // The warning lists up to 10 faults and then an ellipsis line, but the count in the text is
    // always the full total.
    QStringList shown = faults.mid(0, 10);
    if (faults.size() > 10) shown << QStringLiteral("……");
    return msgConfirm(QStringLiteral("警告：所选文件的帐目检查发现 %1 处不一致：\r\n").arg(faults.size()) +
                      shown.join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\n\r\n恢复后这些不一致将带入帐套，库存和往来帐可能不正确。仍要恢复吗？"));
}
