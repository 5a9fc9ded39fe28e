// The year-end of a file set is written into a new file that takes the old one's place. The same books
// settled in place (a server set's way) and in a new file must come out the same, table by table and
// row by row, ids included; and whatever fails on the way leaves the old file as it was.
#include "maintenance/maint_fixture.h"

#include "accounts/accounts.h"
#include "accountsets/dbfiles.h"
#include "books/bookscheck.h"
#include "maintenance/maintops.h"
#include "maintenance/nzjs.h"
#include "support/ledger_samples.h"
#include "support/server_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Every table of a database file (sqlite_sequence and the planner's statistics included), each row as
// text in key order, read through a connection of its own.
QMap<QString, QStringList> tablesOf(const QString& path) {
    QMap<QString, QStringList> out;
    {
        QSqlDatabase db = TF_DataModule::openSqlite(QStringLiteral("ways_peek"), path);
        QSqlQuery names(db);
        names.exec(QStringLiteral("select name from sqlite_master where type='table' order by name"));
        QStringList tables;
        while (names.next()) tables << names.value(0).toString();
        for (const QString& t : tables) {
            QSqlQuery q(db);
            // Every column in order, so that rows are compared in one order on both sides.
            QSqlQuery cols(db);
            cols.exec(QStringLiteral("select count(*) from pragma_table_info('%1')").arg(t));
            cols.next();
            QStringList order;
            for (int i = 1; i <= cols.value(0).toInt(); ++i) order << QString::number(i);
            EXPECT_TRUE(q.exec(QStringLiteral("select * from \"%1\" order by %2").arg(t, order.join(','))))
                << t.toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                rows << fields.join('|');
            }
            out.insert(t, rows);
        }
        QSqlQuery schema(db);
        schema.exec(QStringLiteral("select type||' '||name||' '||tbl_name||' '||coalesce(sql,'') from sqlite_master "
                                   "where name not like 'sqlite_stat%' order by type,name"));
        while (schema.next()) out[QStringLiteral("(schema)")] << schema.value(0).toString();
        for (const char* p : {"user_version", "application_id", "page_size", "auto_vacuum", "encoding"}) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("pragma ") + QLatin1String(p));
            q.next();
            out[QStringLiteral("(pragmas)")] << QLatin1String(p) + QLatin1Char('=') + q.value(0).toString();
        }
    }
    TF_DataModule::closeConnection(QStringLiteral("ways_peek"));
    return out;
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class YearEndWays : public MaintFixture {
protected:
    void SetUp() override {
        MaintFixture::SetUp();
        at(2024, 1, 5);
        makeGoods("G1", "冰箱", 10, 5);
        makeGoods("G2", "插头", 4, 3);
        makeGoods("G3", "电线", 0, 0);
        makeGoods("G4", "开关", 7, 2);  // never moves: its opening row alone stays as it is
        supplier = makeSupplier("华联电器");
        customer = makeCustomer("乙");
        execSql("insert into jxc_dept (de_sn,de_name) values ('100005','生产部')");
        at(2024, 3, 10);
        bookDocument(DocKindId::Cgjh, supplier, "2024-03-10", {{"G1", 10, 7}, {"G3", 5, 1}});
        at(2024, 4, 2);
        bookDocument(DocKindId::Cgth, supplier, "2024-04-02", {{"G1", 2, 7}});
        at(2024, 5, 10);
        bookDocument(DocKindId::Spxs, customer, "2024-05-10", {{"G1", 3, 12}, {"G2", 1, 6}}, 0.0);
        at(2024, 6, 1);
        bookDocument(DocKindId::Xsth, customer, "2024-06-01", {{"G1", 1, 12}});
        at(2024, 7, 1);
        bookDocument(DocKindId::Bmly, "100005", "2024-07-01", {{"G3", 1, 1}});
        at(2024, 8, 1);
        bookDocument(DocKindId::Scrk, "100005", "2024-08-01", {{"G2", 3, 3}});
        at(2024, 9, 1);
        bookStockTake("2024-09-01", {{"G3", 3}});
        at(2024, 10, 8);
        addEntry(AccountSide::customer(), AccountSide::customer().payment, {customer, "2024-10-08", 5, ""});
        // Dated in the year, audited after it: kept, with its partner row and the ledger rows after it.
        at(2024, 12, 20);
        late = saveSampleDocument(DocKindId::Spxs, customer, "2024-12-20", {{"G2", 2, 6}}, 0.0);
        at(2024, 12, 28);
        bookDocument(DocKindId::Cgjh, supplier, "2024-12-28", {{"G2", 10, 3}});
        // Saved only: stays whatever its date.
        pending = saveSampleDocument(DocKindId::Cgjh, supplier, "2024-11-20", {{"G1", 1, 8}});
        at(2025, 1, 2);
        EXPECT_TRUE(auditDocument(DocKindId::Spxs, late).ok);
        addEntry(AccountSide::customer(), AccountSide::customer().payment, {customer, "2025-01-02", 3, ""});
        at(2025, 1, 3, 9, 30, 0);
        ASSERT_TRUE(checkBooks().isEmpty());
        // The planner's statistics, as a set has them after its first login.
        execSql("analyze");
    }

    // The set's file settled one way, a copy of it the other way; both after the same years.
    void settleBothWays(const QStringList& years) {
        getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
        backupConnection(QStringLiteral("ADOConn"), dataPath("twin.mdb"));
        for (const QString& y : years) settleYearInNewFile(y);
        connectDb(QStringLiteral("twin.mdb"));
        for (const QString& y : years) settleYearInPlace(y);
        connectDb(QStringLiteral("jxc.mdb"));
    }

    QString supplier, customer, late, pending;
};

TEST_F(YearEndWays, TheNewFileHoldsRowForRowWhatSettlingInPlaceLeaves) {
    FILE_ENGINE_ONLY("the new file is a file set's way");
    const QMap<QString, QStringList> before = tablesOf(dataPath("jxc.mdb"));
    // 2023 has nothing to fold (the opening rows are its only rows), then 2024 with everything.
    settleBothWays({"2023", "2024"});
    const QMap<QString, QStringList> inPlace = tablesOf(dataPath("twin.mdb"));
    const QMap<QString, QStringList> newFile = tablesOf(dataPath("jxc.mdb"));
    EXPECT_EQ(newFile.keys(), inPlace.keys());
    for (auto it = inPlace.cbegin(); it != inPlace.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(newFile.value(it.key()), it.value());
    }
    // The layout is the old file's: tables, clustered keys, indexes, pragmas, the planner's statistics.
    EXPECT_EQ(newFile.value("(schema)"), before.value("(schema)"));
    EXPECT_EQ(newFile.value("(pragmas)"), before.value("(pragmas)"));
    EXPECT_EQ(newFile.value("sqlite_stat1"), before.value("sqlite_stat1"));
    EXPECT_FALSE(before.value("sqlite_stat1").isEmpty());

    // The settlement did something: both years' summary rows, the settled documents gone, the kept and
    // the pending ones there, every ledger folded down to its opening row where nothing stays after it.
    EXPECT_EQ(count("jxc_nj"), 18);
    EXPECT_EQ(count("jxc_nj", "nj_year='2023' and nj_ds=0"), 9);
    EXPECT_EQ(joined("select gl_djh from jxc_jhd order by gl_djh"), pending);
    EXPECT_EQ(joined("select gl_djh from jxc_lsxsd"), late);
    EXPECT_EQ(count("jxc_kcpd") + count("jxc_bmlyd") + count("jxc_scrkd") + count("jxc_thd") + count("jxc_xsthd"), 0);
    EXPECT_EQ(joined("select g_sn||':'||gl_flag||':'||" + figure("gl_kc") + " from jxc_goodslist order by g_sn,gl_kdrq,id", " "),
              "G1:qc:16 G2:qc:6 G2:xs:4 G2:cj:14 G3:qc:3 G4:qc:7");
    EXPECT_TRUE(checkBooks().isEmpty());
    // The old file is the safety copy: the books as they were before the first settlement.
    const QStringList copies = safetyCopies("结算前_250103_093000").filter(QRegularExpression("^jxc_"));
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(tablesOf(dataPath(copies.first())).value("jxc_goodslist"), before.value("jxc_goodslist"));
    EXPECT_TRUE(QDir(dataPath("")).entryList({".jxc-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(YearEndWays, AFailureLeavesTheOldFileAsItWasAndNothingBeside) {
    FILE_ENGINE_ONLY("the new file is a file set's way");
    getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
    struct Case {
        const char* what;
        std::function<void()> before;  // what makes the settlement fail
        std::function<void()> after;   // undone
        QString message;               // how the message starts
    };
    std::unique_ptr<QSqlDatabase> other;
    const QList<Case> cases{
        // Books with a fault: the new file carries it, the checker refuses it.
        {"a fault the checker finds",
         [] { execSql("update jxc_goods set g_kc=g_kc+1 where g_sn='G4'"); },
         [] { execSql("update jxc_goods set g_kc=g_kc-1 where g_sn='G4'"); },
         "年终结算失败：新帐套的帐目检查发现 "},
        // Another program has the file open: the new file is made, then not put in place.
        {"another connection on the file",
         [&] {
             other = std::make_unique<QSqlDatabase>(TF_DataModule::openSqlite("ways_other", dataPath("jxc.mdb")));
             QSqlQuery(*other).exec("select count(*) from jxc_goods");
         },
         [&] {
             other.reset();
             TF_DataModule::closeConnection("ways_other");
         },
         "帐套文件正被其他程序使用，请关闭其他程序后再进行此操作！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
        const QMap<QString, QStringList> books = tablesOf(dataPath("jxc.mdb"));
        const QStringList files = QDir(dataPath("")).entryList(QDir::Files | QDir::Hidden);
        msgs.clear();
        auto* w = form<TF_Nzjs>();
        activateForm(w);
        w->tyear->setValue(2024);
        w->btnOKClick();
        EXPECT_TRUE(msgs.lastText().startsWith(c.message)) << msgs.lastText().toStdString();
        EXPECT_FALSE(yearSettled("2024"));
        EXPECT_EQ(tablesOf(dataPath("jxc.mdb")), books);
        // No safety copy, no staged file: the folder as it was (the set's WAL aside).
        QStringList now = QDir(dataPath("")).entryList(QDir::Files | QDir::Hidden);
        now.removeAll("jxc.mdb-wal");
        now.removeAll("jxc.mdb-shm");
        QStringList was = files;
        was.removeAll("jxc.mdb-wal");
        was.removeAll("jxc.mdb-shm");
        EXPECT_EQ(now, was);
        c.after();
    }
    // With nothing in the way, the same settlement goes through on the same connection.
    const QByteArray old = fileHash(dataPath("jxc.mdb"));
    settleYear("2024");
    EXPECT_TRUE(yearSettled("2024"));
    EXPECT_NE(fileHash(dataPath("jxc.mdb")), old);
    EXPECT_TRUE(checkBooks().isEmpty());
}

}  // namespace
