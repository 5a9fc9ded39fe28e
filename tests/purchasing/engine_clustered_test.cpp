// The two ledgers stored clustered by goods (partner) and date. An account set whose ledgers were made
// by the former release (ordinary tables numbered by the database, with that release's indexes) is
// converted once at login with every row kept; the engine's figures on it are the ones it gives on the
// former layout; a goods code rename moves the goods' rows under the new key.
#include "purchasing/purchase_fixture.h"
#include "support/server_fixture.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

struct FormerIndex {
    const char* table;
    const char* name;
    const char* columns;
};
// The indexes the former release gave the two ledgers (the purchase-history index came back as it was).
const FormerIndex kFormerIndexes[] = {
    {"jxc_goodslist", "ix_jxc_goodslist_g_sn_gl_kdrq_id", "g_sn, gl_kdrq, id"},
    {"jxc_goodslist", "ix_jxc_goodslist_g_sn_id", "g_sn, id"},
    {"jxc_goodslist", "ix_jxc_goodslist_gl_djh", "gl_djh"},
    {"jxc_goodslist", "ix_jxc_goodslist_gl_flag_gl_kdrq", "gl_flag, gl_kdrq"},
    {"jxc_ysyfk", "ix_jxc_ysyfk_k_ghskh_k_type_k_rq_id", "k_ghskh, k_type, k_rq, id"},
    {"jxc_ysyfk", "ix_jxc_ysyfk_gl_djh", "gl_djh"},
};

class ClusteredLedger : public PurchaseFixture {
protected:
    QString supplier, customer;

    // Goods G1 (10 at 5) and G2 (20 at 2); a receipt on 03-01, a sale on 03-05 and a receipt dated
    // before that sale, all audited.
    void SetUp() override {
        PurchaseFixture::SetUp();
        makeGoods("G1", "冰箱", 10, 5);
        makeGoods("G2", "插头", 20, 2);
        supplier = makeSupplier(QStringLiteral("华联电器"));
        customer = QStringLiteral("100001");
        book(DocKindId::Cgjh, "CJ26030110001123", "2026-03-01", {{"G1", 10, 7}, {"G2", 5, 2}});
        book(DocKindId::Spxs, "XS26030510001123", "2026-03-05", {{"G1", 4, 9}});
        book(DocKindId::Cgjh, "CJ26030310001123", "2026-03-03", {{"G1", 5, 8}});
    }

    // A document saved with its lines as the windows leave them, then audited through the engine.
    void book(DocKindId kind, const QString& djh, const QString& date, const QList<Line>& lines) {
        save(kind, djh, date, lines);
        ASSERT_TRUE(auditDocument(kind, djh).ok) << djh.toStdString();
    }
    void save(DocKindId kind, const QString& djh, const QString& date, const QList<Line>& lines) {
        const bool sale = kind == DocKindId::Spxs;
        double total = 0;
        for (const Line& l : lines) {
            total += l.qty * l.price;
            execSql(sale ? "insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
                           "values (:n,:g,:p,:q,:z,'admin',1,:z,'','')"
                         : "insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) values (:n,:g,:p,:q,:z,'admin','')",
                    {{"n", djh}, {"g", l.goods}, {"p", l.price}, {"q", l.qty}, {"z", l.qty * l.price}});
        }
        const QVariantMap head =
            sale ? QVariantMap{{"kh_sn", customer}, {"ck_sn", ""}, {"ls_xsrq", date}, {"ls_yfje", total}, {"ls_sfje", 0.0},
                               {"u_sn", ""}, {"ls_note", ""}, {"ls_yhje", 0.0}, {"ls_th", 0}, {"ls_jsfs", 1}}
                 : QVariantMap{{"ghs_sn", supplier}, {"ck_sn", ""}, {"j_jhrq", date}, {"j_yfje", total}, {"j_sfje", 0.0},
                               {"u_sn", ""}, {"j_note", ""}, {"j_yhje", 0.0}, {"j_th", 0}, {"j_jsfs", 1}};
        ASSERT_TRUE(saveHeader(kind, djh, head, int(lines.size())).ok);
    }

    // Both ledgers rebuilt as the former release made them: ordinary tables with an autonumbered id,
    // the same columns and rows, the former indexes.
    void makeFormerLayout() {
        DbTransaction tx;
        for (const QString& t : clusteredTableNames()) {
            QStringList cols;
            QSqlQuery info(QSqlDatabase::database("ADOConn"));
            ASSERT_TRUE(info.exec("select name,type from pragma_table_info('" + t + "')"));
            while (info.next())
                if (info.value(0).toString() != "id") cols << info.value(0).toString() + " " + info.value(1).toString();
            execSql("create table former (id INTEGER CONSTRAINT StatePrimary PRIMARY KEY AUTOINCREMENT, " + cols.join(", ") + ")");
            execSql("insert into former select * from " + t + " order by id");
            execSql("drop table " + t);
            execSql("alter table former rename to " + t);
        }
        for (const FormerIndex& ix : kFormerIndexes)
            execSql(QString("create index %1 on %2 (%3)").arg(ix.name, ix.table, ix.columns));
        execSql(QString("create index %1 on jxc_goodslist (g_sn, gl_flag, gl_sl, gl_zje) where %2")
                    .arg(kPurchaseHistoryIndex, kPurchaseHistoryWhere));
        tx.commit();
    }

    // 1 when the table is stored clustered (WITHOUT ROWID), 0 when it is an ordinary one.
    QString clustered(const QString& table) {
        return value("select wr from pragma_table_list where schema='main' and name='" + table + "'");
    }
    QString indexes(const QString& table) {
        return value("select group_concat(name, ',') from (select name from sqlite_master where type='index' and "
                     "tbl_name='" + table + "' order by name)");
    }
    // Every row of both ledgers, every column, in id order; then the goods' and partners' figures.
    QStringList books() {
        QStringList out;
        for (const QString& t : clusteredTableNames()) {
            QSqlQuery q(QSqlDatabase::database("ADOConn"));
            EXPECT_TRUE(q.exec("select * from " + t + " order by id"));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.record().fieldName(i) + "=" + (q.isNull(i) ? "NULL" : q.value(i).toString());
                out << t + ": " + cells.join(' ');
            }
        }
        for (const QString& g : {"G1", "G2"})
            out << g + ": " + goodsField(g, "g_kc") + "/" + goodsField(g, "g_pjjj") + "/" + goodsField(g, "g_hyj");
        out << "supplier: " + num("select ghs_lwje from jxc_ghsxx where ghs_sn=:s", {{"s", supplier}});
        out << "customer: " + num("select kh_lwje from jxc_khxx where kh_sn=:s", {{"s", customer}});
        return out;
    }
    QString plan(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database("ADOConn"));
        EXPECT_TRUE(q.exec("explain query plan " + sql)) << sql.toStdString();
        QStringList steps;
        while (q.next()) steps << q.value("detail").toString();
        return steps.join(" / ");
    }
};

TEST_F(ClusteredLedger, FormerAccountSetIsConvertedOnceWithItsRowsAndIndexes) {
    FILE_ENGINE_ONLY("rebuilds SQLite tables of a former release");
    makeFormerLayout();
    const QStringList before = books();
    ASSERT_EQ(before.filter("jxc_goodslist: ").size(), 6);  // two opening rows, four document rows
    EXPECT_EQ(clustered("jxc_goodslist"), "0");

    // A conversion that fails (its work table's name is taken) leaves the table as it was.
    execSql("create view jxc_goodslist_clustered as select 1 as id");
    EXPECT_THROW(upgradeDb(), DbError);
    EXPECT_EQ(clustered("jxc_goodslist"), "0");
    EXPECT_EQ(books(), before);
    execSql("drop view jxc_goodslist_clustered");

    upgradeDb();
    EXPECT_EQ(clustered("jxc_goodslist"), "1");
    EXPECT_EQ(clustered("jxc_ysyfk"), "1");
    EXPECT_EQ(books(), before);
    EXPECT_EQ(indexes("jxc_goodslist"),
              "ix_jxc_goodslist_ghs_sn_gl_kdrq,ix_jxc_goodslist_gl_djh,ix_jxc_goodslist_id,ix_jxc_goodslist_period,"
              "ix_jxc_goodslist_purchases");
    EXPECT_EQ(indexes("jxc_ysyfk"), "ix_jxc_ysyfk_gl_djh,ix_jxc_ysyfk_id");
    EXPECT_FALSE(clusterLedgerTable("jxc_goodslist"));  // once only
    EXPECT_EQ(books(), before);

    // The reads of the engine and the windows: along the key, or by one index, never sorting a goods'
    // or partner's rows again.
    struct Case {
        const char* sql;
        const char* uses;
        bool keyOrder = false;  // the rows come in key order, unsorted
    };
    const Case cases[] = {
        {"select gl_kc,gl_kczje from jxc_goodslist where g_sn='G1' order by gl_kdrq desc,id desc limit 1", "PRIMARY KEY", true},
        {"select id,gl_sl,gl_zje from jxc_goodslist where g_sn='G1' and gl_kdrq>='2026-03-03' order by gl_kdrq,id",
         "PRIMARY KEY", true},
        {"select k_ljje from jxc_ysyfk where k_type='ghs' and k_ghskh='100002' and k_rq>='2026-03-01' order by k_rq,id",
         "PRIMARY KEY", true},
        {"select sum(gl_sl),sum(gl_zje) from jxc_goodslist where g_sn='G1' and gl_flag in ('cj','ct','qc')",
         "COVERING INDEX ix_jxc_goodslist_purchases"},
        {"select * from jxc_goodslist where id=3", "INDEX ix_jxc_goodslist_id"},
        {"select * from jxc_ysyfk where id=3", "INDEX ix_jxc_ysyfk_id"},
        {"select id from jxc_goodslist where gl_djh='CJ26030110001123' order by id desc limit 1", "INDEX ix_jxc_goodslist_gl_djh"},
        {"select id from jxc_goodslist where gl_flag='pd' and gl_kdrq>='2026-03-01' and id>4 limit 1",
         "INDEX ix_jxc_goodslist_period"},
        // the period statistics, from the index alone
        {"select g_sn,sum(gl_sl),sum(gl_zje),sum(gl_lr) from jxc_goodslist where gl_flag='xs' and gl_kdrq>='2026-03-01' "
         "and gl_kdrq<='2026-03-31' group by g_sn",
         "COVERING INDEX ix_jxc_goodslist_period"},
    };
    for (const Case& c : cases) {
        const QString p = plan(c.sql);
        EXPECT_TRUE(p.contains(c.uses)) << c.sql << " -> " << p.toStdString();
        EXPECT_FALSE(p.contains("SCAN")) << c.sql << " -> " << p.toStdString();
        if (c.keyOrder) EXPECT_FALSE(p.contains("TEMP B-TREE")) << c.sql << " -> " << p.toStdString();
    }
}

// A sale dated 03-02, before both later documents, audited and un-audited on the former layout and
// again after the conversion: the same ledger rows, goods and balances each time.
// G1's stock by hand: 10 + 10 on 03-01, − 6 by this sale (14), + 5 on 03-03 (19), − 4 on 03-05 (15).
TEST_F(ClusteredLedger, AuditAndUnauditGiveTheSameBooksAfterTheConversion) {
    FILE_ENGINE_ONLY("rebuilds SQLite tables of a former release");
    makeFormerLayout();
    const QString sale = QStringLiteral("XS26030210001123");
    save(DocKindId::Spxs, sale, "2026-03-02", {{"G1", 6, 9}, {"G2", 1, 3}});
    const QStringList saved = books();
    ASSERT_TRUE(auditDocument(DocKindId::Spxs, sale).ok);
    const QStringList audited = books();
    EXPECT_EQ(goodsField("G1", "g_kc"), "15");
    EXPECT_EQ(joined("select cast(gl_kc as integer) from jxc_goodslist where g_sn='G1' order by gl_kdrq,id", " "),
              "10 20 14 19 15");
    ASSERT_TRUE(unauditDocument(DocKindId::Spxs, sale).ok);
    EXPECT_EQ(books(), saved);

    upgradeDb();
    ASSERT_EQ(clustered("jxc_goodslist"), "1");
    EXPECT_EQ(books(), saved);
    ASSERT_TRUE(auditDocument(DocKindId::Spxs, sale).ok);
    EXPECT_EQ(books(), audited);
    ASSERT_TRUE(unauditDocument(DocKindId::Spxs, sale).ok);
    EXPECT_EQ(books(), saved);
}

// Renaming G1 to A1 moves its rows under the new key of the clustered table, inside the rename's
// transaction: rolled back they stay, committed they keep their ids and figures, and a later
// backdated audit walks them in date order under the new code.
TEST_F(ClusteredLedger, GoodsCodeRenameMovesTheRowsUnderTheNewKey) {
    const auto rows = [&](const QString& g) {
        return joined("select id||':'||gl_kdrq||':'||gl_kc from jxc_goodslist where g_sn='" + g + "' order by gl_kdrq,id", " ");
    };
    const QString g1 = rows("G1");
    ASSERT_EQ(g1.count(' '), 3);  // the opening row and three documents
    const auto rename = [&](bool commit) {
        DbTransaction tx;
        execSql("update jxc_goods set g_sn='A1' where g_sn='G1'");
        renameGoodsCodeInTables("G1", "A1");
        if (commit) tx.commit();
    };
    rename(false);
    EXPECT_EQ(rows("G1"), g1);
    EXPECT_EQ(rows("A1"), "");
    rename(true);
    EXPECT_EQ(rows("G1"), "");
    EXPECT_EQ(rows("A1"), g1);

    // A sale of 2 on 03-02 under the new code: 20 − 2 = 18, + 5 on 03-03 (23), − 4 on 03-05 (19).
    book(DocKindId::Spxs, "XS26030210001123", "2026-03-02", {{"A1", 2, 9}});
    EXPECT_EQ(goodsField("A1", "g_kc"), "19");
    EXPECT_EQ(joined("select cast(gl_kc as integer) from jxc_goodslist where g_sn='A1' order by gl_kdrq,id", " "),
              "10 20 18 23 19");
}

}  // namespace
