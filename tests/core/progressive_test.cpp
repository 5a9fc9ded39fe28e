// Long lists shown from their first rows while a reader of their own brings the rest.
#include "support/fixtures.h"
#include "support/server_fixture.h"

#include "core/datagrid.h"
#include "core/sqlrun.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTableView>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A gate in the reader's path: the rows read after the first `g_holdAfter` wait until the test opens it,
// so that a test knows the reader is still at work; `g_failAt` makes the reader fail at that id.
std::atomic<int> g_holdAfter{INT_MAX};
std::atomic<int> g_passed{0};
std::atomic<bool> g_open{true};
std::atomic<int> g_failAt{-1};

void gateFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int n = sqlite3_value_int(argv[0]);
    if (n == g_failAt.load()) {
        sqlite3_result_error(ctx, "probe failed", -1);
        return;
    }
    if (++g_passed > g_holdAfter.load()) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!g_open.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_result_int(ctx, n);
}
[[maybe_unused]] const bool kGateAdded = (addSqlFunctions([](sqlite3* db) {
    sqlite3_create_function_v2(db, "test_gate", 1, SQLITE_UTF8, nullptr, gateFunc, nullptr, nullptr, nullptr);
}), true);

constexpr int kRows = 3000;
constexpr int kGateLock = 4711;  // the server's gate: an advisory lock the program's connection holds

// Every case runs on both engines. On a server the gate is a function of the test's database: the rows
// past the first ones wait for the advisory lock the program's connection holds, and one id can fail.
class Progressive : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        g_holdAfter = INT_MAX;
        g_open = true;
        g_failAt = -1;
        // Integers, reals, text, NULLs, blobs and dates, as a list holds them.
        if (testOnServer()) {
            execSql("create table t_long (id bigint primary key, code varchar(16), qty double precision, note text, "
                    "pic bytea, d date, n numeric(19,6))");
            execSql("insert into t_long select i, 'G'||i, i*0.5, case when i%7=0 then null else '第'||i||'行' end, "
                    "case when i%500=0 then '\\x00ff'::bytea end, date '2026-01-01' + i, i/3.0 "
                    "from generate_series(1,3000) i");
            execSql("create table t_gate (hold_below bigint, fail_at bigint)");
            execSql("insert into t_gate values (0, -1)");
            serverExecRaw("ADOConn", QStringLiteral(
                "create function test_gate(n bigint) returns bigint language plpgsql volatile as $$ "
                "declare g record; begin select * into g from t_gate; "
                "if n = g.fail_at then raise exception 'probe failed'; end if; "
                "if n < g.hold_below then perform pg_advisory_lock_shared(%1); perform pg_advisory_unlock_shared(%1); "
                "end if; return n; end $$").arg(kGateLock));
        } else {
            execSql("create table t_long (id INTEGER PRIMARY KEY, code varchar(16), qty REAL, note TEXT, pic BLOB, "
                    "d TEXT, n REAL)");
            execSql("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                    "insert into t_long select i, 'G'||i, i*0.5, case when i%7=0 then null else '第'||i||'行' end, "
                    "case when i%500=0 then x'00ff' end, date('2026-01-01', '+'||i||' days'), i/3.0 from n");
        }
    }
    void TearDown() override {
        g_open = true;
        AppFixture::TearDown();
    }
    // Holds the reader after `rows` rows (newest first) and opens the gated select.
    void openHeld(DataQuery& q, int rows) {
        if (testOnServer()) {
            value(QStringLiteral("select pg_advisory_lock(%1)").arg(kGateLock));
            execSql("update t_gate set hold_below=:h, fail_at=:f", {{"h", kRows - rows + 1}, {"f", g_failAt.load()}});
        }
        g_holdAfter = rows;
        g_passed = 0;
        g_open = false;
        q.setSql("select id,code,qty,note,pic,test_gate(id) as g from t_long order by id desc");
        q.openProgressive();
    }
    void openGate() {
        if (testOnServer()) value(QStringLiteral("select pg_advisory_unlock(%1)").arg(kGateLock));
        g_open = true;
    }
    static void waitLoaded(DataQuery& q) {
        QElapsedTimer t;
        t.start();
        while (q.isLoading() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The server's sessions of list readers on the test's database.
    static int readerSessions() {
        return serverAdminValue({}, QStringLiteral("select count(*) from pg_stat_activity where application_name='jxc_list' "
                                                   "and datname='%1'").arg(serverTargetOf().database))
            .toInt();
    }
    static bool readerSessionsEnd() {
        QElapsedTimer t;
        t.start();
        while (readerSessions() > 0 && t.elapsed() < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return readerSessions() == 0;
    }
};

TEST_F(Progressive, GivesEveryRowAsAnOpenGivesIt) {
    DataQuery eager("ADOConn"), lazy("ADOConn");
    for (DataQuery* q : {&eager, &lazy})
        q->setSql("select id,code,qty,note,pic,d,n,qty*2 as q2,null as blank from t_long where id>:from order by code"),
            q->setParam("from", 10);
    eager.open();
    lazy.openProgressive();
    EXPECT_GE(lazy.loadedCount(), qMin(DataQuery::kFirstRows, kRows - 10));
    EXPECT_EQ(lazy.fieldNames(), eager.fieldNames());
    ASSERT_EQ(lazy.recordCount(), kRows - 10);  // waits for the rest
    EXPECT_FALSE(lazy.isLoading());
    for (int r = 0; r < eager.recordCount(); ++r)
        for (int c = 0; c < eager.fieldCount(); ++c) {
            const QVariant a = eager.valueAt(r, c), b = lazy.valueAt(r, c);
            ASSERT_TRUE(a.typeId() == b.typeId() && a == b && a.isNull() == b.isNull()) << r << "," << c;
        }
    // The values themselves (a value lost the same way by both readings would pass the comparison).
    ASSERT_TRUE(lazy.locate("id", 999));
    EXPECT_EQ(lazy.asString("code"), QString("G999"));
    EXPECT_EQ(lazy.asString("d"), QString("2028-09-26"));
    EXPECT_EQ(lazy.value("qty"), QVariant(499.5));
    EXPECT_EQ(lazy.value("n").toDouble(), 333.0);
    EXPECT_EQ(lazy.asString("note"), QString("第999行"));
    EXPECT_TRUE(lazy.isNull("pic"));
    EXPECT_TRUE(lazy.isNull("blank"));
    ASSERT_TRUE(lazy.locate("id", 994));
    EXPECT_TRUE(lazy.isNull("note"));
    ASSERT_TRUE(lazy.locate("id", 1000));
    EXPECT_FALSE(lazy.isNull("pic"));
}

TEST_F(Progressive, WhatNeedsTheWholeListWaitsForIt) {
    DataQuery q("ADOConn");
    // Walking past the rows in, jumping to the last, locating and reading a far row each wait.
    const QList<std::function<void(DataQuery&)>> readers{
        [](DataQuery& d) { EXPECT_EQ(d.recordCount(), kRows); },
        [](DataQuery& d) { d.last(); EXPECT_EQ(d.asInt("id"), 1); },
        [](DataQuery& d) { EXPECT_TRUE(d.locate("code", "G3")); EXPECT_EQ(d.recNo(), kRows - 3); },
        [](DataQuery& d) { EXPECT_EQ(d.valueAt(kRows - 1, "id").toInt(), 1); },
        [](DataQuery& d) {
            int n = 0;
            for (d.first(); !d.eof(); d.next()) ++n;
            EXPECT_EQ(n, kRows);
        },
    };
    for (const auto& read : readers) {
        openHeld(q, 600);
        ASSERT_TRUE(q.isLoading());
        EXPECT_GE(q.loadedCount(), DataQuery::kFirstRows);
        EXPECT_LE(q.loadedCount(), 600);
        openGate();
        read(q);
        EXPECT_FALSE(q.isLoading());
    }
}

TEST_F(Progressive, TheBooksStayWritableAndTheListKeepsItsSnapshot) {
    DataQuery q("ADOConn");
    openHeld(q, 600);
    ASSERT_TRUE(q.isLoading());
    // The program writes, in a transaction and alone, while the reader is held mid-list.
    {
        DbTransaction tx;
        execSql("update t_long set qty=qty+1000");
        execSql("insert into t_long (id, code) values (5000, 'NEW')");
        tx.commit();
    }
    execSql("delete from t_long where id<=100");
    EXPECT_EQ(value("select count(*) from t_long"), QString::number(kRows + 1 - 100));
    openGate();
    ASSERT_EQ(q.recordCount(), kRows);  // the rows as they were when the list was opened
    EXPECT_FALSE(q.locate("code", "NEW"));
    EXPECT_EQ(q.valueAt(0, "qty").toDouble(), 1500.0);
    EXPECT_EQ(q.valueAt(kRows - 1, "qty").toDouble(), 0.5);
}

TEST_F(Progressive, AGridCountsAsRowsComeAndSumsOnlyTheWholeList) {
    DataQuery q("ADOConn");
    DataGrid grid;
    grid.setQuery(&q);
    grid.setSumColumns({"qty"});
    grid.show();
    openHeld(q, 700);
    ASSERT_TRUE(q.isLoading());
    const int in = grid.model()->rowCount();
    EXPECT_GE(in, DataQuery::kFirstRows);
    EXPECT_EQ(grid.recordCountText(), QString("记录数：%1（正在读取…）").arg(in));
    EXPECT_EQ(grid.footerText("qty"), QString());  // no sum of part of the list
    EXPECT_EQ(grid.view()->model()->rowCount(), in);
    openGate();
    waitLoaded(q);
    ASSERT_FALSE(q.isLoading());
    EXPECT_EQ(grid.view()->model()->rowCount(), kRows);
    EXPECT_EQ(grid.recordCountText(), QString("记录数：%1").arg(kRows));
    EXPECT_DOUBLE_EQ(grid.columnSum("qty"), 0.5 * kRows * (kRows + 1) / 2);  // 0.5 × (1 + … + 3000)

    // Asked while rows are still coming, the sums and counts wait for them; a quick filter and a sort
    // set while loading hold for the rows that come after.
    openHeld(q, 700);
    grid.setFilterText("G1");
    grid.sortBy("id", Qt::AscendingOrder);
    openGate();
    EXPECT_EQ(grid.shownRecordCount(), 1 + 10 + 100 + 1000);  // G1, G1x, G1xx, G1xxx
    EXPECT_DOUBLE_EQ(grid.columnSum("qty"), 757298.0);          // 0.5 × (1 + 145 + 14950 + 1499500)
    EXPECT_EQ(q.valueAt(grid.queryRowAt(0), "id").toInt(), 1);
    EXPECT_EQ(q.valueAt(grid.queryRowAt(1110), "id").toInt(), 1999);
}

TEST_F(Progressive, AReaderThatFailsClosesTheListAndSaysWhy) {
    DataQuery q("ADOConn");
    DataQueryModel model(&q);
    g_failAt = 2000;  // past the first rows (newest first: 3000 down to 2000)
    openHeld(q, 600);
    ASSERT_TRUE(q.isLoading());
    openGate();
    EXPECT_THROW(q.fetchAll(), DbError);  // a caller that waits hears it
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(model.rowCount(), 0);  // never a short list that looks whole

    // Read in the background, the failure reaches the operator.
    msgs.clear();
    openHeld(q, 600);
    ASSERT_TRUE(q.isLoading());
    openGate();
    waitLoaded(q);
    EXPECT_FALSE(q.isOpen());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains("probe failed")) << msgs.lastText().toStdString();

    if (!testOnServer()) return;
    // A reader whose connection is cut (a server restarted, its session ended) says so.
    msgs.clear();
    g_failAt = -1;
    ASSERT_TRUE(readerSessionsEnd());  // the failed readers' sessions are gone
    openHeld(q, 600);
    ASSERT_TRUE(q.isLoading());
    EXPECT_EQ(serverAdminValue({}, QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                  "where application_name='jxc_list' and datname='%1'")
                                       .arg(serverTargetOf().database)),
              QString("1"));
    waitLoaded(q);
    openGate();
    EXPECT_FALSE(q.isOpen());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains("连接已中断") && msgs.lastText().contains("列表没有读完"))
        << msgs.lastText().toStdString();
}

TEST_F(Progressive, ClosingTheConnectionOrTheQueryEndsTheReader) {
    // A file's reader is stopped between rows, so its gate is opened a moment later; a server's is
    // stopped while it waits on the server, so its gate stays shut.
    auto openLater = [] {
        return std::thread([] {
            if (testOnServer()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            g_open = true;
        });
    };
    QElapsedTimer t;
    {
        DataQuery q("ADOConn");
        openHeld(q, 600);
        ASSERT_TRUE(q.isLoading());
        std::thread opener = openLater();
        t.start();
        TF_DataModule::closeConnection("ADOConn");  // the reader stops; never a short list left open
        EXPECT_LT(t.elapsed(), 5000);
        opener.join();
        EXPECT_FALSE(q.isLoading());
        EXPECT_FALSE(q.isOpen());
        EXPECT_EQ(q.loadedCount(), 0);
        connectDb(G.CurrentZtDbName);
    }
    if (testOnServer()) EXPECT_TRUE(readerSessionsEnd());
    auto* q = new DataQuery("ADOConn");
    openHeld(*q, 600);
    ASSERT_TRUE(q->isLoading());
    if (testOnServer()) EXPECT_EQ(readerSessions(), 1);
    std::thread opener = openLater();
    t.start();
    delete q;  // stops its reader and waits for it
    EXPECT_LT(t.elapsed(), 5000);
    opener.join();
    EXPECT_EQ(value("select count(*) from t_long"), QString::number(kRows));
    if (testOnServer()) EXPECT_TRUE(readerSessionsEnd());
}

TEST_F(Progressive, InsideATransactionTheListIsReadOnTheOwnConnection) {
    DbTransaction tx;
    execSql("delete from t_long where id>10");  // not in the file yet: only this connection sees it
    DataQuery q("ADOConn");
    q.setSql("select id from t_long order by id");
    q.openProgressive();
    EXPECT_FALSE(q.isLoading());
    EXPECT_EQ(q.recordCount(), 10);
}

// On a server the program pays for the answers it waited for: opening the reader's connection and the
// first rows, not the rows read while it went on with its work.
TEST_F(Progressive, OnAServerOnlyTheAnswersWaitedForCount) {
    if (!testOnServer()) GTEST_SKIP() << "server only: a file set has no round trips";
    DataQuery q("ADOConn");
    const qint64 t0 = serverRoundTrips();
    openHeld(q, 600);
    ASSERT_TRUE(q.isLoading());
    const qint64 opened = serverRoundTrips() - t0 - 2;  // the gate's lock and its setting: one each
    EXPECT_GE(opened, 3);  // connecting: 2, with a password 4; the snapshot, cursor and first rows: 1
    EXPECT_LE(opened, 5);
    const qint64 t1 = serverRoundTrips();
    openGate();
    waitLoaded(q);
    ASSERT_FALSE(q.isLoading());
    EXPECT_EQ(q.recordCount(), kRows);
    EXPECT_EQ(serverRoundTrips() - t1, 1);  // the gate's unlock alone

    // The next list is read on the session the last one was read to its end on: one wait, as open()'s.
    // (A list held at the gate is still loading only when a reader of its own reads it.)
    DataQuery next("ADOConn");
    const qint64 t2 = serverRoundTrips();
    openHeld(next, 600);
    EXPECT_EQ(serverRoundTrips() - t2, 2 + 1);
    EXPECT_TRUE(next.isLoading());
    EXPECT_EQ(readerSessions(), 1);
    openGate();
    EXPECT_EQ(next.recordCount(), kRows);
    EXPECT_EQ(next.valueAt(kRows - 1, "id").toInt(), 1);
    // A kept session the server has ended since is replaced by a new one, unseen.
    EXPECT_EQ(serverAdminValue({}, QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                  "where application_name='jxc_list' and datname='%1'")
                                       .arg(serverTargetOf().database)),
              QString("1"));
    openHeld(next, 600);
    EXPECT_TRUE(next.isLoading());
    openGate();
    EXPECT_EQ(next.recordCount(), kRows);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // Kept sessions go with the program's connection.
    TF_DataModule::closeConnection("ADOConn");
    EXPECT_TRUE(readerSessionsEnd());
}

// The reader's connection is opened as the program's was: the same user with the password typed at the
// login (none from a password file), over TLS with the server's certificate checked. Where it cannot be
// opened, the list is read on the program's connection, unseen.
TEST_F(Progressive, OnAServerTheReaderConnectsAsTheProgramDid) {
    if (!testOnServer()) GTEST_SKIP() << "server only";
    if (qEnvironmentVariableIsEmpty("JXC_PG_SSL_CA")) GTEST_SKIP() << "the test server offers no TLS (JXC_PG_SSL_CA)";
    ASSERT_EQ(serverAdminValue({}, "do $$begin if not exists (select 1 from pg_roles where rolname='jxc_lister') then "
                                   "create role jxc_lister login password 'right-one'; end if; end$$"),
              QString());
    ASSERT_EQ(serverAdminValue({}, "alter role jxc_lister connection limit -1"), QString());
    execSql("grant select on t_long to jxc_lister");
    execSql("grant select, update on t_gate to jxc_lister");
    ServerTarget t = serverTargetOf();
    t.host = QStringLiteral("localhost");
    t.user = QStringLiteral("jxc_lister");
    t.password = QStringLiteral("right-one");
    t.sslMode = QStringLiteral("verify-full");
    t.sslRootCert = qEnvironmentVariable("JXC_PG_SSL_CA");
    const QByteArray passFile = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QByteArray("/nonexistent/pgpass"));
    openServer("ADOConn", t);
    DataQuery q("ADOConn");
    openHeld(q, 600);
    EXPECT_TRUE(q.isLoading());
    EXPECT_EQ(serverAdminValue({}, QStringLiteral("select s.ssl::text||'|'||a.usename from pg_stat_ssl s join "
                                                  "pg_stat_activity a using (pid) where a.application_name='jxc_list' "
                                                  "and a.datname='%1'")
                                       .arg(t.database)),
              QString("true|jxc_lister"));
    openGate();
    EXPECT_EQ(q.recordCount(), kRows);

    // One session for this user: the reader's is refused.
    DataQuery::closeLoading();  // the reader's kept session goes too
    EXPECT_TRUE(readerSessionsEnd());
    ASSERT_EQ(serverAdminValue({}, "alter role jxc_lister connection limit 1"), QString());
    openHeld(q, 600);
    EXPECT_FALSE(q.isLoading());
    openGate();
    EXPECT_EQ(q.recordCount(), kRows);
    EXPECT_EQ(q.valueAt(kRows - 1, "id").toInt(), 1);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    serverAdminValue({}, "alter role jxc_lister connection limit -1");
    q.close();
    TF_DataModule::closeConnection("ADOConn");
    if (passFile.isNull()) qunsetenv("PGPASSFILE");
    else qputenv("PGPASSFILE", passFile);
}

}  // namespace
