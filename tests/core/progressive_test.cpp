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

class Progressive : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FILE_ENGINE_ONLY("a list on a server is read at once");
        g_holdAfter = INT_MAX;
        g_open = true;
        g_failAt = -1;
        execSql("create table t_long (id INTEGER PRIMARY KEY, code varchar(16), qty REAL, note TEXT, pic BLOB)");
        // Integers, reals, text, NULLs and blobs, as a list holds them.
        execSql("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                "insert into t_long select i, 'G'||i, i*0.5, case when i%7=0 then null else '第'||i||'行' end, "
                "case when i%500=0 then x'00ff' end from n");
    }
    void TearDown() override {
        g_open = true;
        AppFixture::TearDown();
    }
    // Holds the reader after `rows` rows and opens the gated select.
    void openHeld(DataQuery& q, int rows) {
        g_holdAfter = rows;
        g_passed = 0;
        g_open = false;
        q.setSql("select id,code,qty,note,pic,test_gate(id) as g from t_long order by id desc");
        q.openProgressive();
    }
    static void waitLoaded(DataQuery& q) {
        QElapsedTimer t;
        t.start();
        while (q.isLoading() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(Progressive, GivesEveryRowAsAnOpenGivesIt) {
    DataQuery eager("ADOConn"), lazy("ADOConn");
    for (DataQuery* q : {&eager, &lazy})
        q->setSql("select id,code,qty,note,pic,qty*2 as q2 from t_long where id>:from order by code"),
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
        g_open = true;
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
    g_open = true;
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
    g_open = true;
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
    g_open = true;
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
    g_open = true;
    EXPECT_THROW(q.fetchAll(), DbError);  // a caller that waits hears it
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(model.rowCount(), 0);  // never a short list that looks whole

    // Read in the background, the failure reaches the operator.
    msgs.clear();
    openHeld(q, 600);
    ASSERT_TRUE(q.isLoading());
    g_open = true;
    waitLoaded(q);
    EXPECT_FALSE(q.isOpen());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains("probe failed")) << msgs.lastText().toStdString();
}

TEST_F(Progressive, ClosingTheConnectionOrTheQueryEndsTheReader) {
    {
        DataQuery q("ADOConn");
        openHeld(q, 600);
        ASSERT_TRUE(q.isLoading());
        std::thread opener([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            g_open = true;
        });
        TF_DataModule::closeConnection("ADOConn");  // the reader stops; never a short list left open
        opener.join();
        EXPECT_FALSE(q.isLoading());
        EXPECT_FALSE(q.isOpen());
        EXPECT_EQ(q.loadedCount(), 0);
        connectDb("jxc.mdb");
    }
    auto* q = new DataQuery("ADOConn");
    openHeld(*q, 600);
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g_open = true;
    });
    delete q;  // stops its reader and waits for it
    opener.join();
    EXPECT_EQ(value("select count(*) from t_long"), QString::number(kRows));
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

}  // namespace
