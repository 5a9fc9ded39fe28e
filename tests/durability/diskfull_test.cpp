// A disk that fills up in the middle of work: every operation is rolled back, the operator reads that
// nothing was changed, and the books are as before.
#include "books/bookscheck.h"
#include "accountsets/dbfiles.h"
#include "books/docengine.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "maintenance/maintops.h"
#include "masterdata/spxxgl_import.h"
#include "support/fixtures.h"
#include "support/ledger_samples.h"
#include "support/testvfs.h"
#include "support/workbooks.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" / ")).toStdString(); }

namespace {

const QString kFull = QStringLiteral("磁盘空间不足，操作未完成，数据未作任何修改！");

class DiskFull : public AppFixture {
public:
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();
        at(2025, 6, 1);
        makeSampleGoods("G1", "扳手", 10, 5);
        supplier = makeSampleSupplier("恒通");
        bookDocument(DocKindId::Cgjh, supplier, "2025-06-01", {{"G1", 4, 6}});
        at(2026, 3, 15);
        pending = saveOnly("2026-03-10");
        // From here on the account set is written through a file system whose disk can fill up.
        installFullDiskVfs();
        connectDb(QStringLiteral("jxc.mdb"));
    }
    void TearDown() override {
        setFreeBytes(-1);
        AppFixture::TearDown();
        restoreDefaultVfs();
    }
    void at(int y, int m, int d) { setNow(QDateTime(QDate(y, m, d), QTime(9, 0))); }

    // A receipt of two G1 saved, not audited.
    QString saveOnly(const QString& date) {
        const DocKind& k = docKind(DocKindId::Cgjh);
        const QString djh = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, date);
        DbTransaction tx;
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) values (:n,7,2,14,'G1','admin','')"),
                {{QStringLiteral("n"), djh}});
        const DocResult r = saveHeader(DocKindId::Cgjh, djh,
                                       {{"ghs_sn", supplier}, {"j_jhrq", date}, {"j_yfje", 14.0}, {"j_sfje", 14.0},
                                        {"j_note", ""}, {"j_yhje", 0.0}, {"j_jsfs", 1}, {"u_sn", ""}, {"ck_sn", ""}},
                                       1);
        if (!r.ok) throw DbError(r.message);
        tx.commit();
        return djh;
    }

    // What the operator's books hold: documents, lines, both ledgers, goods and partners.
    QString books() {
        return value(
            "select (select group_concat(gl_djh||':'||j_status) from jxc_jhd)||'|'||(select count(*) from jxc_jhsp)||'|'||"
            "(select count(*)||':'||coalesce(sum(gl_sl),0) from jxc_goodslist)||'|'||(select count(*) from jxc_ysyfk)||'|'||"
            "(select group_concat(g_sn||':'||g_kc||':'||g_pjjj) from jxc_goods)||'|'||(select count(*) from jxc_ghsxx)");
    }

    QString supplier, pending;
};

TEST_F(DiskFull, EveryOperationIsRolledBackAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void(DiskFull&)> run;
    };
    const QList<Case> cases{
        {"save", [](DiskFull& t) { guarded([&] { t.saveOnly("2026-03-12"); }); }},
        {"audit", [](DiskFull& t) { guarded([&] { auditDocument(DocKindId::Cgjh, t.pending); }); }},
        {"un-audit",
         [](DiskFull& t) {
             const QString done = getSqlValue("select gl_djh from jxc_jhd where j_status=1");
             guarded([&] { unauditDocument(DocKindId::Cgjh, done); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = books();
        for (const qint64 free : {qint64(0), qint64(3000)}) {
            msgs.clear();
            setFreeBytes(free);
            c.run(*this);
            setFreeBytes(-1);
            EXPECT_EQ(msgs.texts(), QStringList{kFull}) << free;
            EXPECT_EQ(books(), before) << free;
        }
        EXPECT_TRUE(checkBooks().isEmpty());
    }
    // With room again, the same work goes through.
    EXPECT_TRUE(auditDocument(DocKindId::Cgjh, pending).ok);
}

TEST_F(DiskFull, ImportWritesNothing) {
    auto* w = form<TF_Spxxgl_Import>();
    activateForm(w);
    w->btnStart->click();
    w->chooseClass(QStringLiteral("默认类别"));
    w->btnNextClass->click();
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(home() + "/商品.xlsx", "商品",
                                              {{"商品编号", "商品名称", "单位", "成本总额", "期初库存"},
                                               {"A001", "螺丝", "盒", 100, 8},
                                               {"A002", "螺母", "盒", 10, 2}})));
    w->btnNextMap->click();
    const QString before = books();
    msgs.clear();
    setFreeBytes(0);
    w->btnImport->click();
    setFreeBytes(-1);
    EXPECT_TRUE(msgs.texts().contains(kFull)) << msgs.texts().join(" / ").toStdString();
    EXPECT_EQ(books(), before);
    EXPECT_EQ(count("jxc_goods", "g_sn in ('A001','A002')"), 0);
}

TEST_F(DiskFull, BackupAndYearEndNameTheFileAndLeaveNothingBehind) {
    const QString folder = home() + "/备份";
    QDir().mkpath(folder);
    setFreeBytes(0);
    try {
        backupCurrentToFolder(folder);
        ADD_FAILURE() << "the backup reported success";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("磁盘空间不足，无法写入文件 ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(folder))) << e.message().toStdString();
        // The file the operator chose, not the hidden one the copy is built in.
        EXPECT_EQ(e.message(), "磁盘空间不足，无法写入文件 " +
                                   QDir::toNativeSeparators(QDir(folder).filePath(backupFileName(G.CurrentZtName, AppClock::now()))));
    }
    setFreeBytes(-1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The year-end writes the settled books into a new file: the disk fills when it is half made, or at
    // its first pages. The set's file stays as it was and nothing is left beside it.
    getSqlValue(QStringLiteral("pragma wal_checkpoint(truncate)"));
    const QString before = books();
    const QStringList files = QDir(dataPath("")).entryList(QDir::Files | QDir::Hidden);
    for (const qint64 free : {QFileInfo(dataPath("jxc.mdb")).size() / 2, qint64(8192)}) {
        setFreeBytes(free);
        msgs.clear();
        guarded([] { settleYear(QStringLiteral("2025")); });
        setFreeBytes(-1);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.lastText().contains("磁盘空间不足")) << msgs.lastText().toStdString();
        EXPECT_EQ(books(), before);
        EXPECT_FALSE(yearSettled(QStringLiteral("2025")));
        EXPECT_TRUE(checkBooks().isEmpty());
        EXPECT_EQ(QDir(dataPath("")).entryList(QDir::Files | QDir::Hidden), files) << free;
    }
}

TEST_F(DiskFull, ARolledBackLargeTransactionGivesTheWalsSpaceBack) {
    // A small page cache, so that the transaction's pages go to the WAL before it ends, as a large
    // import's do on real books.
    execSql(QStringLiteral("pragma cache_size=50"));
    const QString wal = dataPath("jxc.mdb") + QStringLiteral("-wal");
    qint64 during = 0;
    {
        DbTransaction tx;
        // 8,000 rows of 1,000 bytes: about 8 MB of pages, twice what a WAL may keep after a rollback.
        execSql(QStringLiteral("create table t_big (id integer primary key, b blob)"));
        execSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<8000) "
                               "insert into t_big select i, randomblob(1000) from n"));
        during = QFileInfo(wal).size();
    }  // rolled back
    EXPECT_GT(during, 4 << 20);
    EXPECT_EQ(QFileInfo(wal).size(), 0);
    EXPECT_EQ(count("sqlite_master", "name='t_big'"), 0);
}

}  // namespace

namespace {

// The account set's file vanishes (a pulled stick) or is replaced while the program runs.
class VanishedFile : public AppFixture {};

TEST_F(VanishedFile, NothingIsWrittenToTheOldHandleOrANewFileAndTheProgramOffersToClose) {
    loadSystemParams();
    makeSampleGoods("G1", "扳手", 10, 5);
    const QString set = dataPath("jxc.mdb");
    for (const char* how : {"removed", "replaced"}) {
        SCOPED_TRACE(how);
        connectDb("jxc.mdb");
        ASSERT_TRUE(QFile::rename(set, set + ".moved"));
        if (QString(how) == "replaced") ASSERT_TRUE(QFile::copy(set + ".moved", set));
        msgs.clear();
        msgs.confirmAnswers.enqueue(false);  // stay open for the test
        guarded([] { execSql("update jxc_goods set g_kc=99"); });
        ASSERT_EQ(msgs.shown.size(), 2);
        EXPECT_EQ(msgs.shown[0].text,
                  QString("帐套文件‘%1’已不存在或已被替换，操作未完成，数据未作任何修改！").arg(QDir::toNativeSeparators(set)));
        EXPECT_EQ(msgs.shown[1].kind, QString("confirm"));
        msgs.clear();
        guarded([] { DbTransaction tx; });  // a transaction is refused as well
        EXPECT_TRUE(msgs.texts().value(0).contains("已不存在或已被替换"));
        // Reconnecting to a missing file makes no empty file in its place.
        QFile::remove(set);
        EXPECT_THROW(connectDb("jxc.mdb"), DbError);
        EXPECT_FALSE(QFileInfo::exists(set));
        ASSERT_TRUE(QFile::rename(set + ".moved", set));
        QFile::remove(set + "-wal");
        QFile::remove(set + "-shm");
    }
    connectDb("jxc.mdb");
    EXPECT_EQ(getSqlValue("select g_kc from jxc_goods where g_sn='G1'"), QString("10"));
}

}  // namespace
