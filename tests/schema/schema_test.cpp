#include "schema/ledgerrows.h"
#include "support/fixtures.h"

#include "schema/schema.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "support/server_fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {

QStringList allTables() { return accountSetTableNames() + QStringList{kSalesHoldTable}; }

// Every row of a table as text, id included, in id order.
QStringList dumpTable(const QString& table) {
    QStringList rows;
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql("select * from " + table + " order by id");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QStringList f;
        for (const QString& field : q.fieldNames())
            f << (q.value(field).isNull() ? QStringLiteral("<null>") : q.value(field).toString());
        rows << table + ": " + f.join('|');
    }
    return rows;
}

QStringList dumpAll() {
    QStringList all;
    for (const QString& t : allTables()) all << dumpTable(t);
    return all;
}

QMap<QString, TableColumn> columns(const QString& table) {
    QMap<QString, TableColumn> out;
    for (const TableColumn& c : tableColumns(table)) out.insert(c.name, c);
    return out;
}

QStringList columnNames(const QString& table) {
    QStringList out;
    for (const TableColumn& c : tableColumns(table)) out << c.name;
    return out;
}

class Schema : public AppFixture {};

TEST_F(Schema, FreshAccountSetHasThe44TablesAndTheHoldTable) {
    const QStringList names = accountSetTableNames();
    ASSERT_EQ(names.size(), 44);
    EXPECT_EQ(names.first(), QString("jxc_skin"));
    EXPECT_EQ(names.last(), QString("jxc_khbj"));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 44);
    EXPECT_FALSE(names.contains(kSalesHoldTable));
    for (const QString& t : names) EXPECT_TRUE(tableExists(t)) << t.toStdString();
    // 44 account-set tables plus the sales hold table, the workstation sessions and the three tables of
    // the ledger's month-end balances, nothing else of ours
    EXPECT_EQ(tableNames().filter(QRegularExpression("^jxc")).size(), 49);
    EXPECT_TRUE(tableExists("jxc_lsxssptemp"));
    EXPECT_FALSE(names.contains(QStringLiteral("jxc_session")));  // not data of the books: never migrated
    EXPECT_TRUE(tableExists("jxc_session"));
    // Kept from the ledger, made again when asked for: never migrated either.
    for (const char* t : {"jxc_monthbal", "jxc_monthbal_done", "jxc_monthbal_stale"}) {
        EXPECT_TRUE(tableExists(QString::fromLatin1(t))) << t;
        EXPECT_FALSE(names.contains(QString::fromLatin1(t))) << t;
    }
}


TEST_F(Schema, ColumnCountsFollowTheTableDescriptions) {
    // id included; the hold table mirrors jxc_lsxssp and adds ls_flag
    const QMap<QString, int> expected{
        {"jxc_skin", 3},       {"jxc_goodsclass", 6}, {"jxc_goods", 57},      {"jxc_color", 6},
        {"jxc_dw", 3},         {"jxc_ggxh", 3},       {"jxc_ghsxx", 15},      {"jxc_import", 4},
        {"jxc_importchk", 5},  {"jxc_importdata", 5}, {"jxc_ghstype", 4},     {"jxc_zone", 4},
        {"jxc_khxx", 17},      {"jxc_khtype", 4},     {"jxc_admin", 7},       {"jxc_company", 6},
        {"jxc_goodslist", 36}, {"jxc_jhsp", 10},      {"jxc_jhd", 16},        {"jxc_tempspxf", 15},
        {"jxc_thd", 15},       {"jxc_thsp", 10},      {"jxc_log", 4},         {"jxc_lsxssp", 18},
        {"jxc_lsxsd", 19},     {"jxc_xsthsp", 12},    {"jxc_xsthd", 18},      {"jxc_backup", 5},
        {"jxc_nj", 7},         {"jxc_role", 10},      {"jxc_mryt", 4},        {"jxc_xtcs", 44},
        {"jxc_dept", 3},       {"jxc_ysyfk", 17},     {"jxc_plxx", 6},        {"jxc_hjxx", 5},
        {"jxc_scrkd", 17},     {"jxc_scrksp", 11},    {"jxc_bmlyd", 13},      {"jxc_bmlysp", 11},
        {"jxc_kcpd", 10},      {"jxc_kcpdsp", 6},     {"jxc_jxchz", 11},      {"jxc_khbj", 7},
        {"jxc_lsxssptemp", 19},
    };
    ASSERT_EQ(expected.size(), 45);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(columnNames(it.key()).size(), it.value()) << it.key().toStdString();
    // the key first, and the columns the upgrade probes for already there
    EXPECT_EQ(columnNames("jxc_goods").first(), QString("id"));
    EXPECT_EQ(columnNames("jxc_goods").at(1), QString("g_sn"));
    EXPECT_EQ(columnNames("jxc_goods").last(), QString("ghs_sn"));
    EXPECT_TRUE(columnNames("jxc_lsxssp").contains("t_zp"));
    EXPECT_TRUE(columnNames("jxc_goodslist").contains("t_zp"));
    EXPECT_TRUE(columnNames("jxc_skin").contains("a_name"));
    EXPECT_TRUE(columnNames("jxc_goods").contains("g_sj5"));
    EXPECT_TRUE(columnNames("jxc_khxx").contains("kt_sn"));
    for (const char* c : {"g_sn", "ls_dj", "ls_sl", "ls_zje", "ls_dzl", "ls_zhje", "a_name", "ls_flag"})
        EXPECT_TRUE(columnNames("jxc_lsxssptemp").contains(c)) << c;
}

TEST_F(Schema, ColumnTypesAreMappedForTheEngine) {
    // Money and quantities are binary doubles on both engines (REAL; double precision), so that every
    // figure is the same bit for bit; yes/no columns never NULL with 0 as default; no decimal type
    // anywhere (SQLite's NUMERIC affinity would turn 49/5 into an integer division).
    const bool server = testOnServer();
    for (const QString& t : allTables()) {
        const auto cols = columns(t);
        EXPECT_EQ(cols.value("id").type, server ? QString("bigint") : QString("INTEGER")) << t.toStdString();
        for (auto it = cols.begin(); it != cols.end(); ++it)
            EXPECT_FALSE(it.value().type.contains("numeric", Qt::CaseInsensitive))
                << t.toStdString() << "." << it.key().toStdString();
    }
    struct Case {
        const char* table;
        const char* column;
        const char* fileType;
        const char* serverType;
    };
    const Case cases[] = {
        {"jxc_goods", "g_kc", "REAL", "double precision"},
        {"jxc_goods", "g_pjjj", "REAL", "double precision"},
        {"jxc_goodslist", "gl_sl", "REAL", "double precision"},
        {"jxc_ysyfk", "k_ljje", "REAL", "double precision"},
        {"jxc_goods", "g_zdkc", "INTEGER", "integer"},
        {"jxc_jhd", "j_status", "INTEGER", "integer"},
        {"jxc_goods", "g_sn", "varchar(32)", "character varying(32)"},
        {"jxc_dept", "de_name", "nvarchar(16)", "character varying(16)"},
        {"jxc_ghsxx", "ghs_note", "TEXT", "text"},
        {"jxc_goodslist", "g_xlh", "TEXT", "text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columns(c.table).value(c.column).type, QString(server ? c.serverType : c.fileType))
            << c.table << "." << c.column;
    const Case bits[] = {{"jxc_goods", "g_jy"},       {"jxc_goods", "g_iszp"},     {"jxc_goods", "g_tssp"},
                         {"jxc_ghsxx", "ghs_forbid"}, {"jxc_khxx", "kh_forbid"},   {"jxc_xtcs", "cs_kc"},
                         {"jxc_thd", "th_qk"},        {"jxc_backup", "back_auto"}, {"jxc_importchk", "i_sele"}};
    for (const Case& c : bits) {
        const TableColumn ci = columns(c.table).value(c.column);
        EXPECT_TRUE(ci.notNull) << c.table << "." << c.column;
        EXPECT_EQ(ci.defaultValue, QString("0")) << c.table << "." << c.column;
    }
}

TEST_F(Schema, SeedRowCounts) {
    const QMap<QString, int> seeded{
        {"jxc_skin", 1},    {"jxc_goodsclass", 2}, {"jxc_goods", 1},   {"jxc_color", 2},   {"jxc_dw", 2},
        {"jxc_ggxh", 2},    {"jxc_ghsxx", 1},      {"jxc_import", 27}, {"jxc_ghstype", 3}, {"jxc_zone", 3},
        {"jxc_khxx", 1},    {"jxc_khtype", 6},     {"jxc_admin", 1},   {"jxc_company", 1}, {"jxc_role", 1},
        {"jxc_mryt", 1},    {"jxc_xtcs", 1},       {"jxc_dept", 4},    {"jxc_hjxx", 1},
    };
    for (const QString& t : allTables())
        EXPECT_EQ(count(t), seeded.value(t, 0)) << t.toStdString();  // every other table starts empty
}

TEST_F(Schema, SeedRowValues) {
    struct Case {
        const char* sql;
        QString expected;
        const char* sep = nullptr;  // a list of rows, joined by it (nullptr: one value)
    };
    const QString ones(32, '1');
    const Case cases[] = {
        // one operator admin, no password, role 100001 with every right
        {"select count(*) from jxc_admin where a_name='admin' and a_pwd='' and r_sn='100001' and a_sn='100001'", "1"},
        {"select r_name from jxc_role where r_sn='100001'", "系统管理员"},
        {"select cggl||xsgl||kcgl||wlzk||tjgl||rcgl||qtcz from jxc_role", ones.repeated(7)},
        {"select skin_name||'/'||a_name from jxc_skin order by id limit 1", "iMaginary/admin"},
        {"select cs_xsws||'/'||cs_cbjs||'/'||cs_activatets||'/'||cs_xsjgts from jxc_xtcs", "2/0/1/0"},
        {"select ''||cs_xsdj||cs_xgdj||cs_kc||cs_spbh||cs_ct||cs_xt||cs_zjbj||cs_tx||cs_mryt||cs_possk from jxc_xtcs",
         "1111111111"},
        {"select cs_cgdj+cs_ysdh+cs_pyjm+cs_ys+cs_huojia+cs_chandi+cs_employ+cs_activate+cs_posrq from jxc_xtcs", "0"},
        {"select '['||cs_employdate||']['||cs_ts||']' from jxc_xtcs", "[][]"},
        {"select g_name||'/'||g_jm||'/'||g_jy||'/'||ghs_sn||'/'||gc_cid from jxc_goods where g_sn='00000000'",
         "优惠商品/YHSP/1/100001/2"},
        {"select g_bz from jxc_goods where g_sn='00000000'", "在销售或进货有优惠时,平衡商品总额!"},
        {"select gc_name||':'||gc_pid||':'||gc_cid||':'||gc_sn||':'||gc_jm from jxc_goodsclass order by id",
         "所有类别:0:1::SYLB;默认类别:1:2:1000:MRLB", ";"},
        {"select color_sn||color_name||color_jm from jxc_color order by id",
         "100001红色FXG;100002蓝色MKE B", ";"},
        {"select dw_name from jxc_dw order by id", "台,套", ","},
        {"select gg_name from jxc_ggxh order by id", "华硕,捷波", ","},
        {"select i_fieldid||'='||i_fieldname from jxc_import order by id limit 3",
         "g_sn=商品编号,g_name=商品名称,dw_name=单位", ","},
        {"select i_tablename||'.'||i_fieldid||'='||i_fieldname from jxc_import order by id desc limit 1",
         "jxc_khxx.kh_note=备注"},
        {"select count(*) from jxc_import where i_tablename='jxc_ghsxx'", "7"},
        {"select ghs_name||'/'||ghs_default||'/'||ghs_forbid||'/'||ghs_lwje from jxc_ghsxx where ghs_sn='100001'",
         testOnServer() ? "普通供货商/1/0/0" : "普通供货商/1/0/0.0"},
        {"select gt_name from jxc_ghstype order by id", "A级供货商,B级供货商,C级供货商", ","},
        {"select z_name from jxc_zone order by id", "省会地区,地市区域,其他区域", ","},
        {"select kh_name||'/'||kh_default||'/'||kt_sn||'/'||kt_name||'/'||kh_uname||'/'||kh_usn from jxc_khxx",
         "普通客户/1/1000/零级(零售客户)/默认员工,/100001,"},
        {"select kt_sn||kt_name from jxc_khtype order by id",
         "1000零级(零售客户),1001一级,1002二级,1003三级,1004四级,1005五级", ","},
        {"select c_name||'/'||c_jc from jxc_company", "深圳市Tenlor科技有限公司/Velmar软件"},
        {"select mr_state||'/'||mr_rq from jxc_mryt", "0/2011-1-1"},
        {"select de_sn||de_name from jxc_dept order by id",
         "100001生产部,100002设备部,100003工程部,100004其他部门", ","},
        {"select hj_sn||hj_name||hj_wz||hj_flag from jxc_hjxx", "100001默认货架默认位置1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sep ? joined(c.sql, c.sep) : value(c.sql), c.expected) << c.sql;
    // the six tips one after the other
    const QString tips = value("select mr_ts from jxc_mryt");
    EXPECT_TRUE(tips.startsWith("同一个操作员不可以同时在不同的机器上登录，"));
    EXPECT_TRUE(tips.contains("单据号的重复。商品的自动编号规则："));
    EXPECT_TRUE(tips.contains("客户,统称为普通客户。系统中默认采用小单位"));
    EXPECT_TRUE(tips.endsWith("采用加权平均算法! "));
    EXPECT_EQ(tips.size(), 288);
    EXPECT_FALSE(value("select c_tele from jxc_company").isEmpty());
}

TEST_F(Schema, CreatingTwiceGivesIdenticalRows) {
    const QStringList first = dumpAll();
    ASSERT_GT(first.size(), 60);
    // work done in between is replaced, ids start again at 1
    execSql("insert into jxc_goods (g_sn,g_name) values ('1000001','苹果')");
    insertLedgerRows({"jxc_goodslist", "gl_flag,g_sn,gl_sl", "'cj','1000001',5"});
    execSql("insert into jxc_lsxssptemp (g_sn,ls_flag,a_name) values ('1000001','XS','admin')");
    execSql("update jxc_xtcs set cs_xsws=4");
    execSql("delete from jxc_dept");
    createAllTables();
    EXPECT_EQ(dumpAll(), first);
    createAllTables();
    EXPECT_EQ(dumpAll(), first);
    EXPECT_EQ(value("select min(id)||'-'||max(id) from jxc_import"), QString("1-27"));
}

TEST_F(Schema, FailedCreationLeavesTheDatabaseAsItWas) {
    execSql("insert into jxc_goods (g_sn,g_name) values ('1000001','苹果')");
    // a view where the last table should be makes its drop fail
    execSql("drop table jxc_khbj");
    execSql("create view jxc_khbj as select 1 as id");
    EXPECT_THROW(createAllTables(), DbError);
    EXPECT_EQ(count("jxc_goods"), 2);
    EXPECT_EQ(value("select g_name from jxc_goods where g_sn='1000001'"), QString("苹果"));
    EXPECT_FALSE(tableExists("jxc_khbj"));  // still the view
    EXPECT_EQ(value("select id from jxc_khbj"), QString("1"));
}

TEST_F(Schema, CreateTableReplacesOneTableWithItsSeedRows) {
    execSql("insert into jxc_dept (de_sn,de_name) values ('100005','销售部')");
    execSql("insert into jxc_goods (g_sn,g_name) values ('1000001','苹果')");
    createTable("jxc_dept");
    EXPECT_EQ(joined("select de_name from jxc_dept order by id"),
              QString("生产部,设备部,工程部,其他部门"));
    EXPECT_EQ(count("jxc_goods"), 2);  // other tables untouched
    EXPECT_THROW(createTable("jxc_no_such_table"), DbError);
    // the hold table: recreated empty, and made when an older account set lacks it
    execSql("insert into jxc_lsxssptemp (g_sn,ls_flag,a_name) values ('1000001','XS','admin')");
    ensureSalesHoldTable();
    EXPECT_EQ(count("jxc_lsxssptemp"), 1);
    execSql("drop table jxc_lsxssptemp");
    ensureSalesHoldTable();
    EXPECT_EQ(count("jxc_lsxssptemp"), 0);
    EXPECT_EQ(columnNames("jxc_lsxssptemp").size(), 19);
}

TEST_F(Schema, MoneyColumnsDivideAsDecimals) {
    // integers written into numeric(19,6) columns still divide as decimals
    insertLedgerRows({"jxc_goodslist", "g_sn,gl_zje,gl_sl", ":g,:a,:q"}, {{"g", "1000001"}, {"a", 49}, {"q", 5}});
    EXPECT_EQ(value("select gl_zje/gl_sl from jxc_goodslist where g_sn='1000001'"), QString("9.8"));
    execSql("insert into jxc_goods (g_sn,g_hyj,g_kc) values ('1000001',49,5)");
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql("select g_hyj/g_kc as r, g_hyj from jxc_goods where g_sn='1000001'");
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_DOUBLE_EQ(q.asFloat("r"), 9.8);
    EXPECT_EQ(q.value("g_hyj").typeId(), QMetaType::Double);  // stored as a real, not as the integer 49
}

TEST_F(Schema, YesNoColumnsAreZeroUnlessSet) {
    struct Case {
        const char* table;
        const char* column;
    };
    const Case cases[] = {{"jxc_goods", "g_jy"},       {"jxc_goods", "g_iszp"},  {"jxc_ghsxx", "ghs_forbid"},
                          {"jxc_khxx", "kh_forbid"},   {"jxc_khxx", "kh_default"}, {"jxc_thd", "th_qk"},
                          {"jxc_backup", "back_exit"}, {"jxc_importdata", "id_sele"}};
    for (const Case& c : cases) {
        const QString t = c.table, col = c.column;
        execSql("insert into " + t + " default values");
        EXPECT_EQ(value("select coalesce(cast(" + col + " as text),'null') from " + t + " order by id desc limit 1"), QString("0"))
            << c.table << "." << c.column;
        // a NULL written into a yes/no column becomes 0, as the books store it
        execSql("insert into " + t + " (" + col + ") values (null)");
        EXPECT_EQ(value("select coalesce(cast(" + col + " as text),'null') from " + t + " order by id desc limit 1"), QString("0"))
            << c.table << "." << c.column;
        execSql("update " + t + " set " + col + "=null where id=(select max(id) from " + t + ")");
        EXPECT_EQ(count(t, col + " is null"), 0) << c.table << "." << c.column;
    }
    EXPECT_EQ(count("jxc_goods", "g_jy=0"), count("jxc_goods") - 1);  // the seed goods stays disabled
    EXPECT_EQ(count("jxc_goods", "g_jy=0 and g_sn='00000000'"), 0);
}

TEST_F(Schema, DirectoryHoldsTheDefaultAccountSet) {
    connectZtDb();
    EXPECT_EQ(getZtSqlValue("select count(*) from jxc_xtzt"), QString("1"));
    EXPECT_EQ(getZtSqlValue("select id||'/'||zt_sn||'/'||zt_name||'/'||zt_default||'/'||zt_forbid||'/'||zt_dbname||'/['"
                            "||zt_note||']/['||zt_dbpwd||']' from jxc_xtzt"),
              "1/100001/默认帐套/1/0/" + G.CurrentZtDbName + "/[]/[]");  // jxc.mdb, or the server set in use
    EXPECT_EQ(getZtSqlValue("select zt_sn from jxc_xtzt where zt_default<>0"), QString("100001"));
    // running it again completes nothing and loses no account set
    QSqlQuery(QSqlDatabase::database("ADOConnZT"))
        .exec("insert into jxc_xtzt (zt_sn,zt_name,zt_dbname) values ('100002','分公司','jxc_100002.mdb')");
    createDirectoryTables();
    EXPECT_EQ(getZtSqlValue("select group_concat(zt_sn||zt_default||zt_forbid, ',') from (select * from jxc_xtzt order by id)"),
              QString("10000110,10000200"));
    closeZtDb();
}

TEST_F(Schema, SqlRoundsTiesAsTheProgramDoes) {
    // round(x, n) in SQL gives the double the program's own rule gives (half away from zero on the
    // double's shortest text), bit for bit, on both engines. The last rows are doubles a few units
    // below a tie: a server's float8-to-numeric keeps 15 digits and made them ties; SQLite's round adds
    // 3e-16 of the value before it cuts.
    struct Case {
        double v;
        int n;
        double expected;
        const char* fixed;
    };
    const Case cases[] = {
        {2.675, 2, 2.68, "2.68"},          {1.005, 2, 1.01, "1.01"},          {0.125, 2, 0.13, "0.13"},
        {-2.675, 2, -2.68, "-2.68"},       {0.285, 2, 0.29, "0.29"},          {2.5, 0, 3, "3"},
        {-2.5, 0, -3, "-3"},               {1.00005, 4, 1.0001, "1.0001"},    {1.23445, 4, 1.2345, "1.2345"},
        {-1.00005, 4, -1.0001, "-1.0001"}, {0.00035, 4, 0.0004, "0.0004"},    {1.0000005, 6, 1.000001, "1.000001"},
        {-3.1415925, 6, -3.141593, "-3.141593"}, {0.0000005, 6, 0.000001, "0.000001"},
        {123456.785, 2, 123456.79, "123456.79"}, {9999999.995, 2, 10000000, "10000000.00"},
        {-0.001, 2, 0, "0.00"},
        {2.674999999999999, 2, 2.67, "2.67"}, {2.6749999999999994, 2, 2.67, "2.67"},
        {1.0000004999999999, 6, 1, "1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.v, 'g', 17).toStdString() + " to " + std::to_string(c.n));
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql("select round(:v,:n) as r, " + fixedText(":v", ":n") + " as t");
        q.setParams({{"v", c.v}, {"n", c.n}});
        q.open();
        ASSERT_FALSE(q.isEmpty());
        const double r = q.asFloat("r");
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(std::signbit(r), std::signbit(c.expected));
        EXPECT_EQ(r, roundHalfAway(c.v, c.n));
        EXPECT_EQ(q.asString("t"), QString(c.fixed));
    }
    // A stored figure rounds as a bound one, and NULL stays NULL.
    execSql("insert into jxc_goods (g_sn,g_kc) values ('1000001',:k)", {{"k", 2.6749999999999994}});
    EXPECT_EQ(value("select " + figure("round(g_kc,2)") + " from jxc_goods where g_sn='1000001'"), QString("2.67"));
    EXPECT_EQ(value("select coalesce(round(g_hyj,2),-1) from jxc_goods where g_sn='1000001'").toDouble(), -1.0);
}

}  // namespace

namespace {
class NumberIndexes : public AppFixture {
protected:
    static int indexCount(const QString& name) {
        return getSqlValue(testOnServer() ? QStringLiteral("select count(*) from pg_indexes where schemaname=current_schema() "
                                                           "and indexname=:n")
                                          : QStringLiteral("select count(*) from sqlite_master where type='index' and name=:n"),
                           {{QStringLiteral("n"), name}})
            .toInt();
    }
};

TEST_F(NumberIndexes, EachHeaderNumberIsUniqueUnlessAnOlderSetHoldsTwins) {
    // A new set refuses a second document under a number.
    EXPECT_EQ(indexCount("ux_jxc_jhd_number"), 1);
    execSql("insert into jxc_jhd (gl_djh,a_name) values ('CJ26010110001000','admin')");
    EXPECT_THROW(execSql("insert into jxc_jhd (gl_djh,a_name) values ('CJ26010110001000','admin')"), DbError);
    // A set of an older release that already holds twins is upgraded all the same, without the index;
    // one without twins gets it.
    execSql("drop index ux_jxc_jhd_number");
    execSql("drop index ux_jxc_thd_number");
    execSql("insert into jxc_jhd (gl_djh,a_name) values ('CJ26010110001000','admin')");
    ensureAllIndexes();
    EXPECT_EQ(indexCount("ux_jxc_jhd_number"), 0);
    EXPECT_EQ(indexCount("ux_jxc_thd_number"), 1);
    EXPECT_EQ(count("jxc_jhd", "gl_djh='CJ26010110001000'"), 2);
}
}  // namespace

// A server set's login asks the catalogue once whether every index is there, instead of a transaction per
// table (some 140 round trips for a far desk); an index that is missing is still made, and the ledgers'
// id sequences still move past their ids.
TEST_F(Schema, AServerSetWithEveryIndexIsCheckedInAFewRoundTrips) {
    if (!testOnServer()) GTEST_SKIP() << "a server's catalogue only";
    const qint64 before = serverRoundTrips();
    ensureAllIndexes();
    EXPECT_LE(serverRoundTrips() - before, 5);
    execSql("select setval('jxc_goodslist_idseq',1,false)");
    execSql("drop index ix_jxc_goods_g_sn");
    ensureAllIndexes();
    EXPECT_EQ(getSqlValue("select count(*) from pg_indexes where schemaname=current_schema() and indexname='ix_jxc_goods_g_sn'"), "1");
    execSql("insert into jxc_goodslist (id,g_sn,gl_kdrq,gl_flag) values (50,'X','','qc')");
    execSql("select setval('jxc_goodslist_idseq',1,false)");
    ensureAllIndexes();
    EXPECT_EQ(getSqlValue("select nextval('jxc_goodslist_idseq')"), "51");
}
