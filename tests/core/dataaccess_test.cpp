/*
 * Tests the database layer through the shared data module, with each test on a fresh t_probe
 * table. Free helpers (execSql, getSqlValue, openSelect, dropTable, connectDb) act on the current
 * connection. Tests open results in F_DataModule->QuerySelect and then walk, edit or post through
 * it. Later tests feed one select and parameter map both to the Qt SQLite driver and to DataQuery,
 * then compare field names, value types, text and bytes entry by entry.
 */
#include "support/fixtures.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class DataAccess : public AppFixture {
protected:
    // The base SetUp must run first so a connection exists before t_probe is created. The
    // autoincrement id is what post() later writes back by.
    void SetUp() override {
        AppFixture::SetUp();
        execSql("create table t_probe (id INTEGER PRIMARY KEY AUTOINCREMENT, code varchar(16), qty REAL)");
    }
};

// A NULL aggregate and a select with no rows both come back as an empty QString, so getSqlValue
// cannot tell them apart.
TEST_F(DataAccess, MaxOfEmptyTableGivesEmptyText) {
    EXPECT_EQ(getSqlValue("select max(code) from t_probe"), QString());
    EXPECT_EQ(getSqlValue("select code from t_probe where 1>2"), QString());
    execSql("insert into t_probe (code) values ('100001')");
    EXPECT_EQ(getSqlValue("select max(code) from t_probe"), QString("100001"));
}

TEST_F(DataAccess, DropTableOfMissingTableChangesNothing) {
    EXPECT_NO_THROW(dropTable("jxc_no_such_table"));
    // A name that is not a plain identifier is refused without throwing, and the next check shows
    // t_probe was not dropped by the embedded statement.
    EXPECT_NO_THROW(dropTable("t_probe; drop table jxc_goods"));  // not a plain name: refused silently
    EXPECT_EQ(getSqlValue("select count(*) from sqlite_master where name='t_probe'"), QString("1"));
    dropTable("t_probe");
    EXPECT_EQ(getSqlValue("select count(*) from sqlite_master where name='t_probe'"), QString("0"));
}

// Tables belong to each file: t_probe exists in jxc.mdb only. Switching connections closes
// QuerySelect, which was left open here on purpose.
TEST_F(DataAccess, ConnectDbTwiceClosesTheFirstConnection) {
    openSelect("select * from t_probe");
    // A missing account set is refused, never made anew as an empty file.
    EXPECT_THROW(connectDb("other.mdb"), DbError);
    EXPECT_FALSE(QFileInfo(dataPath("other.mdb")).exists());
    // The file has to be created through openSqlite, because connectDb will only open a file that
    // already exists.
    TF_DataModule::openSqlite("t_new", dataPath("other.mdb"));
    TF_DataModule::closeConnection("t_new");
    connectDb("other.mdb");
    EXPECT_FALSE(F_DataModule->QuerySelect->isOpen());  // snapshots of the old connection are dropped
    EXPECT_EQ(F_DataModule->currentDbFile(), QString("other.mdb"));
    EXPECT_EQ(getSqlValue("select count(*) from sqlite_master where name='t_probe'"), QString("0"));
    connectDb("jxc.mdb");
    EXPECT_EQ(getSqlValue("select count(*) from sqlite_master where name='t_probe'"), QString("1"));
    EXPECT_TRUE(QFileInfo(dataPath("other.mdb")).exists());
    // Created data files are readable by their owner only.
    EXPECT_EQ(QFileInfo(dataPath("other.mdb")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

// openSelect copies the rows when it opens, so the update is only seen after reopening.
TEST_F(DataAccess, SnapshotIsNotChangedByLaterUpdate) {
    execSql("insert into t_probe (code, qty) values ('A', 1)");
    openSelect("select * from t_probe");
    execSql("update t_probe set qty=99");
    DataQuery* q = F_DataModule->QuerySelect;
    EXPECT_EQ(q->asString("qty"), QString("1"));
    openSelect("select * from t_probe");
    EXPECT_EQ(q->asString("QTY"), QString("99"));  // names compare without case
}

// Because qty is REAL, 49.0/5 gives 9.8 rather than the integer 9, while the stored 49.0 is
// printed as "49".
TEST_F(DataAccess, RealColumnsDivideAsDecimals) {
    execSql("insert into t_probe (code, qty) values ('A', 49.0)");
    EXPECT_EQ(getSqlValue("select qty/5 from t_probe"), QString("9.8"));
    EXPECT_EQ(getSqlValue("select qty from t_probe"), QString("49"));
}

// The quote, semicolon and comment marker are stored and matched as plain text, and the last check
// shows t_probe still exists.
TEST_F(DataAccess, BoundValuesAreNeverSql) {
    const QString hostile = "x'); drop table t_probe; --";
    execSql("insert into t_probe (code) values (:c)", {{"c", hostile}});
    EXPECT_EQ(getSqlValue("select code from t_probe where code=:c", {{"c", hostile}}), hostile);
    EXPECT_EQ(getSqlValue("select count(*) from sqlite_master where name='t_probe'"), QString("1"));
}

// The select matches no rows, so it gives an empty result that still has the column layout for
// append. Posting inserts the row and fills in the new id. A later edit and post updates that id
// and refreshes the cached row.
TEST_F(DataAccess, AppendEditPostWriteBackById) {
    openSelect("select * from t_probe where 1>2");
    DataQuery* q = F_DataModule->QuerySelect;
    q->append();
    q->setField("code", "N1");
    q->setField("qty", 2.5);
    q->post();
    const QString id = q->asString("id");
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(getSqlValue("select qty from t_probe where id=" + id), QString("2.5"));
    q->edit();
    q->setField("qty", 7);
    q->post();
    EXPECT_EQ(getSqlValue("select qty from t_probe where code='N1'"), QString("7"));
    EXPECT_EQ(q->asString("qty"), QString("7"));
    // A join cannot be written back.
    openSelect("select a.*, b.code as c2 from t_probe a, t_probe b");
    q->edit();
    q->setField("qty", 1);
    EXPECT_THROW(q->post(), DbError);
}

TEST_F(DataAccess, WalkAndLocate) {
    for (const char* c : {"A", "B", "C"}) execSql("insert into t_probe (code) values (:c)", {{"c", c}});
    openSelect("select code from t_probe order by id");
    DataQuery* q = F_DataModule->QuerySelect;
    QStringList seen;
    // eof becomes true after next() moves past the last row.
    for (q->first(); !q->eof(); q->next()) seen << q->asString("code");
    EXPECT_EQ(seen, QStringList({"A", "B", "C"}));
    EXPECT_TRUE(q->locate("code", "B"));
    // recNo counts from zero, so B, the second row, is at 1. A failed locate returns false.
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_FALSE(q->locate("code", "Z"));
}

TEST_F(DataAccess, IsNumericIsRegistered) {
    // isnumeric trims spaces and accepts a sign and a decimal point. An empty string and NULL give
    // 0, and a real argument gives 1.
    struct Case { const char* expr; const char* want; } cases[] = {
        {"isnumeric('123')", "1"}, {"isnumeric(' 12.5 ')", "1"}, {"isnumeric('-3')", "1"},
        {"isnumeric('12a')", "0"}, {"isnumeric('')", "0"}, {"isnumeric(null)", "0"}, {"isnumeric(4.5)", "1"}};
    for (const auto& c : cases) EXPECT_EQ(getSqlValue(QString("select ") + c.expr), QString(c.want)) << c.expr;
}

TEST_F(DataAccess, TransactionRollsBackUnlessCommitted) {
    // The failing insert throws out of the block before commit. The DbTransaction destructor then
    // rolls back T1, so the count below is 0.
    try {
        DbTransaction tx;
        execSql("insert into t_probe (code) values ('T1')");
        execSql("insert into no_such_table values (1)");  // fails
        tx.commit();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(count("t_probe"), 0);
    {
        DbTransaction outer;
        execSql("insert into t_probe (code) values ('O')");
        {
            DbTransaction inner;  // a savepoint
            execSql("insert into t_probe (code) values ('I')");
        }
        outer.commit();
    }
    EXPECT_EQ(getSqlValue("select group_concat(code) from t_probe"), QString("O"));
}

TEST_F(DataAccess, GuardShowsEngineMessageAndKeepsRunning) {
    // guarded catches the DbError and returns false instead of letting it escape. The message it
    // shows carries the engine's text, which names the missing table.
    const bool ok = guarded([] { execSql("select * from jxc_missing_table"); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].title, QString("系统提示"));
    EXPECT_TRUE(msgs.shown[0].text.contains("jxc_missing_table")) << msgs.shown[0].text.toStdString();
}

TEST_F(DataAccess, SharedQueriesExistWithTheirSources) {
    for (const char* n : {"Q_Jhsp", "QueryXtzt", "Q_Tempspxf", "Q_Ghsxx", "Q_Rktj", "Q_Jxcmx", "Q_Khbj"}) {
        EXPECT_NO_THROW(F_DataModule->query(n)) << n;
        // Each named query is the one that its model source wraps, so grids and code see the same
        // rows.
        EXPECT_EQ(F_DataModule->source(n)->query(), F_DataModule->query(n));
    }
    EXPECT_EQ(F_DataModule->query("QueryXtzt")->connectionName(), QString("ADOConnZT"));
    EXPECT_GE(F_DataModule->queryNames().size(), 90);
}

}  // namespace

namespace {

// What the Qt driver gives for a select: field names, then each value's type and value.
QStringList readThroughTheDriver(const QString& sql, const QVariantMap& params) {
    // Forward-only reading is enough because each row is read once in order.
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("ADOConn")));
    q.setForwardOnly(true);
    EXPECT_TRUE(q.prepare(sql));
    for (auto it = params.begin(); it != params.end(); ++it) q.bindValue(it.key(), it.value());
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    QStringList out;
    // Field names come first so that empty results can be compared too.
    for (int i = 0; i < q.record().count(); ++i) out << q.record().fieldName(i);
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << QStringLiteral("%1|%2|%3").arg(QString::fromLatin1(q.value(i).metaType().name()),
                                                  q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString())
                       .arg(q.value(i).typeId() == QMetaType::QByteArray ? q.value(i).toByteArray().toHex() : QByteArray());
    return out;
}

QStringList readThroughDataQuery(const QString& sql, const QVariantMap& params) {
    // Uses the same layout as readThroughTheDriver, but reads from the rows DataQuery cached when
    // it opened, by row and column.
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.setParams(params);
    q.open();
    QStringList out = q.fieldNames();
    for (int r = 0; r < q.recordCount(); ++r)
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QVariant v = q.valueAt(r, i);
            out << QStringLiteral("%1|%2|%3").arg(QString::fromLatin1(v.metaType().name()),
                                                  v.isNull() ? QStringLiteral("null") : v.toString())
                       .arg(v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex() : QByteArray());
        }
    return out;
}

}  // namespace

// A select reads its rows straight from the engine; what it gives must be what the Qt driver gave.
TEST_F(DataAccess, SelectGivesTheDriversValuesNamesAndBindings) {
    execSql("create table t_kinds (i integer, r real, t varchar(20), n varchar(20), b blob)");
    execSql("insert into t_kinds values (42, 2.675, '商品 A', null, x'00ff10')");
    // These values test integer range, negative zero, an empty string and an empty blob.
    execSql("insert into t_kinds values (-9007199254740993, -0.0, '', null, x'')");
    execSql("insert into t_kinds values (null, 1e300, 'x\"y', 'n', null)");
    const QString sql = QStringLiteral(
        "select i, r, t, n, b, i+r as \"sum\", t||'!' as tt, r*2, typeof(:s), :s, typeof(:e), :e, typeof(:d), :d, "
        ":f, typeof(:f), :i, :l, typeof(:b), :b, :dt, hex(:y) from t_kinds order by rowid");
    const QVariantMap params{{":s", QStringLiteral("文字")},
                             {":e", QString()},  // a null text binds NULL
                             {":d", QDate(2026, 12, 13)},
                             {":f", 0.1 + 0.2},
                             {":i", 7},
                             {":l", qlonglong(1) << 40},
                             {":b", true},
                             {":dt", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6))},
                             {":y", QByteArray("\x01\x02", 2)},
                             {":unused", 1}};
    const QStringList expected = readThroughTheDriver(sql, params);
    // There are 22 selected columns: 22 names, plus 22 values for each of the 3 rows. The :unused
    // key is not in the SQL, and both readers must accept it.
    ASSERT_EQ(expected.size(), 22 + 3 * 22);
    EXPECT_EQ(readThroughDataQuery(sql, params), expected);
    // An empty result still names its fields.
    const QString none = QStringLiteral("select i, t as \"名称\" from t_kinds where 1>2");
    EXPECT_EQ(readThroughDataQuery(none, {}), readThroughTheDriver(none, {}));
    EXPECT_EQ(readThroughDataQuery(none, {}), (QStringList{"i", "名称"}));
}

// On each refusal the query must be left with no rows and no fields, and the message must be the
// driver's message word for word.
TEST_F(DataAccess, SelectRefusesWhatTheDriverRefused) {
    DataQuery q(QStringLiteral("ADOConn"));
    auto message = [&](const QString& sql, const QVariantMap& params) {
        q.setSql(sql);
        q.setParams(params);
        try {
            q.open();
        } catch (const DbError& e) {
            EXPECT_EQ(q.recordCount(), 0);
            EXPECT_EQ(q.fieldCount(), 0);
            return e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message("select nosuch from t_probe", {}), QString("no such column: nosuch Unable to execute statement"));
    EXPECT_EQ(message("select code from t_probe where code=:a", {}), QString("Parameter count mismatch"));
    // Only the end of the message is fixed, so only the end is checked.
    EXPECT_EQ(message("select 1; select 2", {}).endsWith("Unable to execute multiple statements at a time"), true);
    // A failure while stepping (after the statement was prepared) is refused as well.
    execSql("insert into t_probe (code) values ('A')");
    EXPECT_EQ(message("select abs(-9223372036854775807-1) from t_probe", {}), QString("integer overflow Unable to fetch row"));
}
