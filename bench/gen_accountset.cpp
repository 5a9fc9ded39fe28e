/*
 * Builds a synthetic account set in a SQLite file, caches it once per shape and gives each
 * benchmark program a working copy of it. `generate` writes goods and partners, then runs day by
 * day through purchases and sales. It keeps each goods item's stock, cost and value and each
 * partner's balance in memory, so every ledger row carries consistent running figures without
 * reading back. `ensureBenchAccountSet` generates only when the cached file or its `.lastdate`
 * side file is missing. `BenchSession` chains ensure, copy, connect, settings and upgrade.
 * `hasServer` migrates the copy once into a PostgreSQL template and `useServer` switches between
 * the two sets.
 */
#include "gen_accountset.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/sqlrun.h"
#include "accountsets/migrate.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <random>
#include <vector>

namespace {

// Day 0 of the simulation; every document date is this day plus the day counter.
const QDate kFirstDay(2021, 1, 1);

// "2" followed by i+1 padded to seven digits: i=0 gives "20000001". `ensureBenchAccountSet` uses
// the same numbering, so its lists name the generated rows.
QString goodsSn(int i) { return QStringLiteral("2%1").arg(i + 1, 7, 10, QLatin1Char('0')); }
// Generated partners start at 100002; the inserts use 100001 as the goods' supplier and the
// opening rows' supplier.
QString supplierSn(int i) { return QString::number(100002 + i); }
QString customerSn(int i) { return QString::number(100002 + i); }

// One goods item's state as the simulation runs; each ledger row is written from it before and
// after the line changes it.
struct GoodsState {
    double q = 0, v = 0, c = 0;  // running stock, value and average cost
    double price = 0;            // base purchase price
};

struct Partner {
    double balance = 0;
};

// Prints the time since the timer started, so the figures are cumulative, not per step.
void progress(const char* what, QElapsedTimer& t) {
    std::fprintf(stderr, "  %-34s %6.1f s\n", what, t.elapsed() / 1000.0);
}

// On failure the SQLite message is freed before throwing; a null message becomes "?".
void execNative(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        throw DbError(msg, QString::fromUtf8(sql));
    }
}

// Any old file and its WAL/SHM are removed so the tables are created in an empty file.
// `synchronous=off` and `journal_mode=delete` trade durability for load speed, and a negative
// `cache_size` is in KiB, about 200 MB here.
void generate(const BenchSetShape& shape, const QString& path, BenchSetInfo& info) {
    const QString conn = QStringLiteral("BENCHGEN");
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    TF_DataModule::openSqlite(conn, path);
    QElapsedTimer t;
    t.start();
    createAllTables(conn);
    SqlRun run(conn);
    sqlite3* db = run.handle();
    execNative(db, "pragma journal_mode=delete");
    execNative(db, "pragma synchronous=off");
    execNative(db, "pragma cache_size=-200000");

    // Indexes slow a bulk load down; they are dropped and made again afterwards.
    QStringList indexSql;
    {
        // `sql is not null` leaves out the automatic indexes behind key and unique constraints,
        // which cannot be dropped. The saved statements recreate the rest at the end.
        SqlStmt s = run.prepare(QStringLiteral("select name,sql from sqlite_master where type='index' and sql is not null"));
        QStringList names;
        while (s.next()) {
            names << s.text(0);
            indexSql << s.text(1);
        }
        // Reset before dropping, so no statement is still reading `sqlite_master` while its
        // entries go.
        s.reset();
        for (const QString& n : names) execNative(db, (QStringLiteral("drop index ") + n).toUtf8().constData());
    }

    // Seeded from the shape, so the same shape always yields the same set, matching the seed's
    // place in `key()`.
    std::mt19937 rng(shape.seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto money = [](double x) { return roundHalfAway(x, 2); };

    // Everything up to the commit after the balance updates is one transaction.
    execNative(db, "begin");
    // Goods and partners.
    std::vector<GoodsState> goods(shape.goods);
    {
        // Base prices run from 1.00 to 200.99 (`rng()%20000` is 0..19999, divided by 100, plus 1).
        // Sale prices are 1.3 times that. Stock, cost and value start at 0 and are written from
        // the final state at the end.
        SqlStmt ins = run.prepare(QStringLiteral(
            "insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_kc,g_pjjj,g_hyj,"
            "gc_cid,gc_sn,ghs_sn,dw_name,g_dzll,g_zdkc,g_cgpl,g_xspl) "
            "values (?,?,?,?,?,?,?,?,?,?,0,0,0,2,'1000','100001','个',1,0,0,0)"));
        for (int i = 0; i < shape.goods; ++i) {
            goods[i].price = money(1 + (rng() % 20000) / 100.0);
            const double sale = money(goods[i].price * 1.3);
            ins.bind(goodsSn(i), QStringLiteral("商品%1").arg(i + 1), QStringLiteral("SP%1").arg(i + 1), goods[i].price,
                     sale, sale, sale, sale, sale, sale);
            ins.exec();
        }
        SqlStmt sup = run.prepare(QStringLiteral(
            "insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lwje,ghs_default,ghs_forbid) values (?,?,?,0,0,0)"));
        for (int i = 0; i < shape.suppliers; ++i) {
            sup.bind(supplierSn(i), QStringLiteral("供货商%1").arg(i + 1), QStringLiteral("GHS%1").arg(i + 1));
            sup.exec();
        }
        SqlStmt cus = run.prepare(QStringLiteral(
            "insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lwje,kh_default,kh_forbid,kt_sn,kt_name) "
            "values (?,?,?,0,0,0,'1000','零级(零售客户)')"));
        for (int i = 0; i < shape.customers; ++i) {
            cus.bind(customerSn(i), QStringLiteral("客户%1").arg(i + 1), QStringLiteral("KH%1").arg(i + 1));
            cus.exec();
        }
    }
    progress("goods and partners", t);

    // The ledgers are stored clustered by goods (partner) and date: the rows are written in date order
    // into plain work tables, numbered as they come, and moved over in key order at the end.
    for (const char* t : {"jxc_goodslist", "jxc_ysyfk"})
        execNative(db, QStringLiteral("create table gen_%1 as select * from %1 where 0").arg(QString::fromLatin1(t)).toUtf8().constData());
    // `id` is `max(rowid)+1` in a table that only grows, so it numbers rows in insert order, which
    // is date order. It later breaks ties in the key-order copy.
    SqlStmt ledger = run.prepare(QStringLiteral(
        "insert into gen_jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_kc,"
        "gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_checker,gl_chkrq,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_note,gl_dqkc,"
        "t_ph,t_zp) values ((select coalesce(max(rowid),0)+1 from gen_jxc_goodslist),?,?,?,?,?,?,'个',?,?,?,?,?,?,?,?,?,?,?,'admin',?,?,?,'',?,0,'','')"));
    // Opening stock: one row per goods item, dated ''.
    for (int i = 0; i < shape.goods; ++i) {
        // Opening rows have the flag "qc" and an empty date, so they sort before every dated row
        // of their goods. The cost is the base price, the quantity 0..200 and the value cost times
        // quantity.
        GoodsState& s = goods[i];
        const double qty = uniform(0, 200);
        s.c = s.price;
        s.q = qty;
        s.v = roundStored(s.c * s.q);
        ledger.bind(QStringLiteral("qc"), QString(), QStringLiteral(""), goodsSn(i), QStringLiteral("商品%1").arg(i + 1),
                    QStringLiteral("SP%1").arg(i + 1), s.price, qty, s.v, 0.0, s.q, s.c, s.v, 0.0, 0.0, QString(),
                    QString(), QStringLiteral("100001"), QStringLiteral("普通供货商"), qty, QStringLiteral("期初数"));
        ledger.exec();
    }

    // Document headers and lines go straight into their final tables; only the two ledgers pass
    // through work tables.
    SqlStmt jhd = run.prepare(QStringLiteral(
        "insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_checker,j_chkrq,j_yhje,j_th,j_jsfs,"
        "j_note) values (?,?,?,?,?,'admin',1,'admin',?,0,0,1,'')"));
    SqlStmt jhsp = run.prepare(QStringLiteral(
        "insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) values (?,?,?,?,?,'admin','')"));
    SqlStmt xsd = run.prepare(QStringLiteral(
        "insert into jxc_lsxsd (gl_djh,kh_sn,ls_xsrq,ls_yfje,ls_sfje,ls_status,ls_checker,ls_chkrq,ls_jsfs,a_name,"
        "ls_yhje,ls_th,ls_note) values (?,?,?,?,?,1,'admin',?,1,'admin',0,0,'')"));
    SqlStmt xssp = run.prepare(QStringLiteral(
        "insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
        "values (?,?,?,?,?,'admin',1,?,'','')"));
    // Same numbering scheme as the goods ledger, for the partners' ledger.
    SqlStmt ysyfk = run.prepare(QStringLiteral(
        "insert into gen_jxc_ysyfk (id,gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,"
        "k_note,a_name,k_ghskh) values ((select coalesce(max(rowid),0)+1 from gen_jxc_ysyfk),?,?,'',?,?,0,0,?,?,?,?,?,'','admin',?)"));

    std::vector<Partner> sups(shape.suppliers), cuss(shape.customers);
    // Counts 365 days a year: 5 years is 1825 days, so the last day is 2025-12-30, since 2024 has
    // 366.
    const int days = shape.years * 365;
    int rows = 0;
    int lastDay = 0;
    // With probability `hotGoodsShare` one of the first `hotGoods` items, otherwise one of the
    // rest. The `min` keeps the lower bound valid when `hotGoods` is not below the goods count.
    auto pickGoods = [&]() {
        if (shape.hotGoods > 0 && chance(shape.hotGoodsShare)) return uniform(0, std::min(shape.hotGoods, shape.goods) - 1);
        return uniform(std::min(shape.hotGoods, shape.goods - 1), shape.goods - 1);
    };
    // The same split for customers; suppliers are always picked uniformly.
    auto pickCustomer = [&]() {
        if (shape.hotCustomers > 0 && chance(shape.hotCustomerShare)) return uniform(0, shape.hotCustomers - 1);
        return uniform(std::min(shape.hotCustomers, shape.customers - 1), shape.customers - 1);
    };
    for (int day = 0; day < days && rows < shape.ledgerRows; ++day) {
        const QDate d = kFirstDay.addDays(day);
        const QString date = dateText(d);
        const QString yymmdd = d.toString(QStringLiteral("yyMMdd"));
        // Serials restart each day, separately for purchases and sales.
        int serialCj = 10001, serialXs = 10001;
        // the rows spread evenly over the days
        const int target = int(qint64(shape.ledgerRows) * (day + 1) / days);
        while (rows < target) {
            const bool purchase = chance(0.4);
            // Lines are capped at the rows left, so the total lands exactly on `ledgerRows`. A
            // document may overshoot the day's target by a few rows, and the next day makes up for
            // it.
            const int nLines = std::min(uniform(1, 9), shape.ledgerRows - rows);
            // Type, yyMMdd, the day's serial and three random digits: the first purchase of
            // 2021-01-01 gives "CJ21010110001" plus three digits.
            const QString djh = (purchase ? QStringLiteral("CJ") : QStringLiteral("XS")) + yymmdd +
                                QString::number(purchase ? serialCj++ : serialXs++) +
                                QStringLiteral("%1").arg(uniform(0, 999), 3, 10, QLatin1Char('0'));
            const int partner = purchase ? uniform(0, shape.suppliers - 1) : pickCustomer();
            const QString partnerSn = purchase ? supplierSn(partner) : customerSn(partner);
            const QString partnerName =
                purchase ? QStringLiteral("供货商%1").arg(partner + 1) : QStringLiteral("客户%1").arg(partner + 1);
            double total = 0;
            for (int l = 0; l < nLines; ++l) {
                const int gi = pickGoods();
                GoodsState& s = goods[gi];
                const double sqsl = s.q, sqje = s.v;
                double qty, price, amount, profit = 0;
                // Purchase price is 90% to 110% of base (`rng()%2001/10000` is 0..0.2). The
                // average cost is the new amount plus the old value over the new quantity.
                if (purchase) {
                    qty = uniform(10, 100);
                    price = money(s.price * (0.9 + (rng() % 2001) / 10000.0));
                    amount = money(qty * price);
                    s.q = roundStored(s.q + qty);
                    // Without positive stock the cost is left as it was, which also avoids
                    // dividing by zero.
                    if (s.q > 0) s.c = averageCost(amount + s.v, s.q, 2);
                    jhsp.bind(djh, price, qty, amount, goodsSn(gi));
                    jhsp.exec();
                } else {
                    // Sales check no stock, so the quantity can fall below zero. Profit is taken
                    // against the current average cost, which a sale leaves unchanged.
                    qty = uniform(1, 20);
                    price = money(s.price * 1.3);
                    amount = money(qty * price);
                    profit = money(amount - qty * s.c);
                    s.q = roundStored(s.q - qty);
                    xssp.bind(djh, goodsSn(gi), price, qty, amount, amount);
                    xssp.exec();
                }
                // The value is recomputed from cost times quantity after either kind of line, so
                // the row's value agrees with its cost and quantity.
                s.v = roundStored(s.c * s.q);
                total += amount;
                // Each row carries the balances before the line (`sqsl`, `sqje`) and after it.
                ledger.bind(purchase ? QStringLiteral("cj") : QStringLiteral("xs"), djh, date, goodsSn(gi),
                            QStringLiteral("商品%1").arg(gi + 1), QStringLiteral("SP%1").arg(gi + 1), price, qty, amount,
                            profit, s.q, s.c, s.v, sqsl, sqje, QStringLiteral("admin"), date, partnerSn, partnerName,
                            qty, QString());
                ledger.exec();
                ++rows;
            }
            total = money(total);
            // Half the documents are paid in full with the document; the rest are not paid at all.
            const double paid = chance(0.5) ? total : 0.0;
            if (purchase) {
                jhd.bind(djh, partnerSn, date, total, paid, date);
                jhd.exec();
            } else {
                xsd.bind(djh, partnerSn, date, total, paid, date);
                xsd.exec();
            }
            // The partner's account: one row per audited document, as the audit writes it: the payable
            // raises the balance and the amount paid with the document lowers it in the same row.
            Partner& p = purchase ? sups[partner] : cuss[partner];
            // A 500.00 document unpaid raises the balance by 500.00; paid in full, it leaves it
            // unchanged.
            p.balance = roundStored(p.balance + total - paid);
            const QString type = purchase ? QStringLiteral("ghs") : QStringLiteral("kh");
            ysyfk.bind(djh, date, total, paid, p.balance, 1, type, purchase ? QStringLiteral("CJ") : QStringLiteral("XS"),
                       purchase ? QStringLiteral("采购进货单") : QStringLiteral("商品销售单"), partnerSn);
            ysyfk.exec();
        }
        // Set on every day the loop runs, even one without new rows.
        lastDay = day;
        if (day % 365 == 364) {
            char what[64];
            std::snprintf(what, sizeof what, "year %d (%d ledger rows)", day / 365 + 1, rows);
            progress(what, t);
        }
    }
    // Returned to the caller and saved in the `.lastdate` file.
    info.lastDate = dateText(kFirstDay.addDays(lastDay));

    // Goods and partner balances as the last rows leave them.
    {
        // Goods rows get the final quantity, cost and value as the simulation left them, matching
        // each item's last ledger row.
        SqlStmt g = run.prepare(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=?,g_hyj=? where g_sn=?"));
        for (int i = 0; i < shape.goods; ++i) {
            g.bind(goods[i].q, goods[i].c, goods[i].v, goodsSn(i));
            g.exec();
        }
        SqlStmt s = run.prepare(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"));
        for (int i = 0; i < shape.suppliers; ++i) {
            s.bind(sups[i].balance, supplierSn(i));
            s.exec();
        }
        SqlStmt c = run.prepare(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"));
        for (int i = 0; i < shape.customers; ++i) {
            c.bind(cuss[i].balance, customerSn(i));
            c.exec();
        }
        // The same date for every row of the settings table.
        SqlStmt x = run.prepare(QStringLiteral("update jxc_xtcs set cs_employdate='2013-12-15'"));
        x.exec();
    }
    execNative(db, "commit");
    progress("documents and ledgers", t);
    execNative(db, "begin");
    // Copied in key order so one goods item's or one partner's rows sit together on the pages.
    // Opening rows come first through their empty date, and `id` keeps same-day rows in their
    // written order.
    execNative(db, "insert into jxc_goodslist select * from gen_jxc_goodslist order by g_sn,gl_kdrq,id");
    execNative(db, "insert into jxc_ysyfk select * from gen_jxc_ysyfk order by k_ghskh,k_type,k_rq,id");
    execNative(db, "drop table gen_jxc_goodslist");
    execNative(db, "drop table gen_jxc_ysyfk");
    execNative(db, "commit");
    progress("ledgers in key order", t);
    execNative(db, "begin");
    // Indexes are rebuilt once all rows are in, then `analyze` gathers statistics for the query
    // planner.
    for (const QString& sql : indexSql) execNative(db, sql.toUtf8().constData());
    execNative(db, "commit");
    execNative(db, "analyze");
    progress("indexes", t);
    // Closed so the caller can rename the file.
    TF_DataModule::closeConnection(conn);
}

}  // namespace

// Factors outside (0,1) return the shape unchanged, including 0 from an unreadable setting. At
// 0.05: 1000 goods, 50000 rows, 15 suppliers, 100 customers, 5 hot goods and 2 hot customers
// (10×0.05 rounds down to 0 and is raised to the minimum). Years, shares and seed stay the same.
BenchSetShape BenchSetShape::scaled(double factor) const {
    BenchSetShape s = *this;
    if (factor >= 1.0 || factor <= 0.0) return s;
    s.goods = std::max(50, int(goods * factor));
    s.ledgerRows = std::max(2000, int(ledgerRows * factor));
    s.suppliers = std::max(5, int(suppliers * factor));
    s.customers = std::max(20, int(customers * factor));
    s.hotGoods = std::max(2, int(hotGoods * factor));
    s.hotCustomers = std::max(2, int(hotCustomers * factor));
    return s;
}

// Every field of the shape goes into the name, plus a format tag, so any change in the shape
// selects a different cached file.
QString BenchSetShape::key() const {
    return QStringLiteral("set-v5-g%1-r%2-y%3-s%4-c%5-h%6-%7-k%8-%9-seed%10")
        .arg(goods)
        .arg(ledgerRows)
        .arg(years)
        .arg(suppliers)
        .arg(customers)
        .arg(hotGoods)
        .arg(hotGoodsShare)
        .arg(hotCustomers)
        .arg(hotCustomerShare)
        .arg(seed);
}

// Generation writes to a `.part` file that is renamed when complete, so an interrupted run leaves
// nothing under the final name.
BenchSetInfo ensureBenchAccountSet(const BenchSetShape& shape) {
    BenchSetInfo info;
    const QString dir = QStringLiteral(JXC_BENCH_DATA_DIR);
    QDir().mkpath(dir);
    info.path = QDir(dir).filePath(shape.key() + QStringLiteral(".mdb"));
    const QString infoPath = info.path + QStringLiteral(".lastdate");
    if (!QFileInfo::exists(info.path) || !QFileInfo::exists(infoPath)) {
        std::fprintf(stderr, "Generating the benchmark account set %s\n", qPrintable(info.path));
        const QString tmp = info.path + QStringLiteral(".part");
        generate(shape, tmp, info);
        QFile::remove(info.path);
        // The old file is removed first because `QFile::rename` does not overwrite an existing
        // target.
        if (!QFile::rename(tmp, info.path)) throw DbError(QStringLiteral("无法保存 %1").arg(info.path));
        QFile f(infoPath);
        // If the date cannot be written, the next call finds the side file missing and generates
        // again.
        if (f.open(QIODevice::WriteOnly)) f.write(info.lastDate.toUtf8());
    } else {
        QFile f(infoPath);
        if (f.open(QIODevice::ReadOnly)) info.lastDate = QString::fromUtf8(f.readAll()).trimmed();
    }
    // Lists are rebuilt from the shape with the same numbering and split as
    // `pickGoods`/`pickCustomer`, not read from the file.
    for (int i = 0; i < shape.goods; ++i) (i < shape.hotGoods ? info.hotGoods : info.normalGoods) << goodsSn(i);
    for (int i = 0; i < shape.customers; ++i)
        (i < shape.hotCustomers ? info.hotCustomers : info.normalCustomers) << customerSn(i);
    for (int i = 0; i < shape.suppliers; ++i) info.suppliers << supplierSn(i);
    return info;
}

void copyBenchAccountSet(const BenchSetInfo& info, const QString& programDir) {
    const QString data = QDir(programDir).filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString target = QDir(data).filePath(QStringLiteral("jxc.mdb"));
    // Old WAL/SHM files are removed so SQLite cannot apply a stale journal to the fresh copy.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(target + suffix);
    if (!QFile::copy(info.path, target)) throw DbError(QStringLiteral("无法复制 %1").arg(info.path));
    // Makes the working copy writable by its owner whatever the cached file's permissions are.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

BenchSession::BenchSession() {
    const double scale = qEnvironmentVariable("JXC_BENCH_SCALE", "1").toDouble();
    m_set = ensureBenchAccountSet(BenchSetShape().scaled(scale));
    m_home = std::make_unique<QTemporaryDir>();
    copyBenchAccountSet(m_set, m_home->path());
    G.programDir = m_home->path();
    m_dm = std::make_unique<TF_DataModule>(m_home->path());
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    loadSystemParams();
    upgradeDb();
    for (const QString& p : qEnvironmentVariable("JXC_BENCH_PRAGMAS").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        getSqlValue(QStringLiteral("pragma ") + p);
    std::fprintf(stderr, "Account set: %s (last document %s)\n", qPrintable(m_set.path), qPrintable(m_set.lastDate));
}

// Acts only when `hasServer` made a run database. It reconnects to the file set first, so this
// program holds no connection to the database it drops. Errors are printed because a destructor
// must not throw.
BenchSession::~BenchSession() {
    if (m_serverDb.isEmpty()) return;
    try {
        connectDb(QStringLiteral("jxc.mdb"));
        const ServerTarget admin = ServerTarget::fromUrl(qEnvironmentVariable("JXC_PG_URL"));
        openServer(QStringLiteral("bench_admin"), admin);
        serverExecRaw(QStringLiteral("bench_admin"), QStringLiteral("drop database if exists %1 with (force)").arg(m_serverDb));
        TF_DataModule::closeConnection(QStringLiteral("bench_admin"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

// The result is cached after the first call. The template is named from a hash of the cached
// file's name (the shape key), so the same shape reuses it on the server. The run database is
// named by the process id. Every path ends with the file set in use again.
bool BenchSession::hasServer() {
    if (m_serverTried) return !m_serverKey.isEmpty();
    m_serverTried = true;
    const QString url = qEnvironmentVariable("JXC_PG_URL");
    if (url.isEmpty()) return false;
    const QString admin = QStringLiteral("bench_admin");
    try {
        const ServerTarget server = ServerTarget::fromUrl(url);
        // The set is migrated once per server into a template named by its shape; each run works on a
        // copy of it (create database ... template, a file copy on the server).
        ServerTarget tmpl = server;
        tmpl.database = QStringLiteral("jxcbench_t%1").arg(qHash(QFileInfo(m_set.path).completeBaseName()) % 100000000u);
        ServerTarget t = server;
        t.database = QStringLiteral("jxcbench_%1").arg(QCoreApplication::applicationPid());
        openServer(admin, server);
        const bool made = serverExecList(admin, QStringLiteral("select 1 from pg_database where datname=?"), {tmpl.database}).rows() > 0;
        if (!made) {
            serverExecRaw(admin, QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(tmpl.database));
            // The path is read before `ADOConn` is closed for the migration; afterwards `ADOConn`
            // is reopened on the template to run the upgrade there.
            const QString file = F_DataModule->dbPath(QStringLiteral("jxc.mdb"));
            TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
            QElapsedTimer timer;
            timer.start();
            try {
                const MigrateReport r = migrateFileSetToServer(file, tmpl);
                std::fprintf(stderr, "Server copy %s: %s (%.0f s)\n", qPrintable(tmpl.display()), qPrintable(r.lines.last()),
                             timer.elapsed() / 1000.0);
                if (r.faults != 0) throw DbError(r.lines.join(QLatin1Char('\n')));
                openServer(QStringLiteral("ADOConn"), tmpl);
                upgradeDb();
                serverExecRaw(QStringLiteral("ADOConn"), QStringLiteral("vacuum analyze"));
                TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
            } catch (...) {
                TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
                // A failed migration drops the template, so a later run does not take a
                // half-filled one as made.
                serverExecRaw(admin, QStringLiteral("drop database if exists %1 with (force)").arg(tmpl.database));
                throw;
            }
        }
        // Drops any leftover database with this process id's name before copying the template into
        // it.
        serverExecRaw(admin, QStringLiteral("drop database if exists %1 with (force)").arg(t.database));
        serverExecRaw(admin, QStringLiteral("create database %1 template %2").arg(t.database, tmpl.database));
        TF_DataModule::closeConnection(admin);
        m_serverDb = t.database;
        m_serverKey = serverKey(t);
        useServer(true);
        serverExecRaw(QStringLiteral("ADOConn"), QStringLiteral("analyze"));
    } catch (const std::exception& e) {
        TF_DataModule::closeConnection(admin);
        std::fprintf(stderr, "No server copy of the benchmark set: %s\n", e.what());
        m_serverKey.clear();
    }
    useServer(false);
    return !m_serverKey.isEmpty();
}

// Reconnects only when the wanted set is not the current one or `ADOConn` is closed, but always
// reloads the settings. Asking for the server before one is made throws.
void BenchSession::useServer(bool server) {
    const QString want = server ? m_serverKey : QStringLiteral("jxc.mdb");
    if (want.isEmpty()) throw DbError(QStringLiteral("no server copy of the benchmark set"));
    if (F_DataModule->currentDbFile() != want || !QSqlDatabase::database(QStringLiteral("ADOConn"), false).isOpen())
        connectDb(want);
    loadSystemParams();
}
