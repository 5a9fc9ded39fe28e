// The kill test: a child process loops saves, audits (with and without audit options), un-audits and
// account entries through the engine on a small generated account set; the driver kills it with
// SIGKILL at random moments and runs the books checker after each kill. Whatever moment a kill hits,
// the books must stay consistent: every operation is one transaction.
//
//   jxc_killtest [kills=20] [--seed S] [--keep DIR]
//
// Prints the kills, the operations completed and the faults found; exits 1 on any fault (or when the
// child never completed an operation, which would make the campaign prove nothing).
#include "accounts/accounts.h"
#include "books/balances.h"
#include "books/bookscheck.h"
#include "books/docengine.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dberror.h"
#include "core/helpers.h"
#include "mainwindow/startup.h"
#include "masterdata/goodsops.h"
#include "masterdata/partner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const int kGoods = 8;

QString goodsSn(int i) { return QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')); }

std::unique_ptr<TF_DataModule> openBooks(const QString& home) {
    G.reset();
    G.programDir = home;
    auto dm = std::make_unique<TF_DataModule>(home);
    ensureDataFiles(home);
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    G.CurrentZtDbName = QStringLiteral("jxc.mdb");
    G.LoggedIn = QStringLiteral("1");
    loadSystemParams();
    return dm;
}

// Goods with opening stock, three suppliers and three customers with their opening rows; the
// settlement "按实付款结算" spreads the difference over the lines.
void generate(const QString& home) {
    auto dm = openBooks(home);
    execSql(QStringLiteral("update jxc_xtcs set cs_xsjgts='0'"));
    for (int i = 1; i <= kGoods; ++i) {
        GoodsRecord r;
        r.sn = goodsSn(i);
        r.name = QStringLiteral("测试商品%1").arg(i);
        r.gcCid = QStringLiteral("2");
        r.gcSn = QStringLiteral("1000");
        r.dwName = QStringLiteral("个");
        r.kc = 20 * i;
        r.pjjj = r.jj = 3.5 + i;
        r.hyj = r.kc * r.pjjj;
        addGoods(r);
    }
    for (int i = 1; i <= 3; ++i) {
        PartnerValues v;
        v.name = QStringLiteral("供货商%1").arg(i);
        addPartner(PartnerSide::supplier(), v);
        v.name = QStringLiteral("客户%1").arg(i);
        addPartner(PartnerSide::customer(), v);
    }
}

QStringList codes(const QString& sql) {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.value(0).toString();
    return out;
}

// ---- The child ---------------------------------------------------------------------------------

struct Child {
    QRandomGenerator rnd;
    QStringList suppliers, customers;

    int pick(int n) { return int(rnd.bounded(n)); }
    QString date() { return QDate(2026, 1, 1).addDays(pick(90)).toString(QStringLiteral("yyyy-MM-dd")); }
    double money(double lo, double hi) { return roundHalfAway(lo + rnd.generateDouble() * (hi - lo), 2); }

    // A receipt or a sale with 1–4 lines, saved (balanced at save when settled by the paid amount).
    void saveDocument(bool sale) {
        const DocKindId kind = sale ? DocKindId::Spxs : DocKindId::Cgjh;
        const DocKind& k = docKind(kind);
        const QString d = date();
        const QString djh = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, d);
        DbTransaction tx;
        double total = 0;
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            const double qty = 1 + pick(9);
            const double price = money(1, 30);
            const double amount = roundStored(qty * price);
            total += amount;
            const QVariantMap p{{QStringLiteral("n"), djh},
                                {QStringLiteral("g"), goodsSn(1 + pick(kGoods))},
                                {QStringLiteral("dj"), price},
                                {QStringLiteral("sl"), qty},
                                {QStringLiteral("zje"), amount}};
            if (sale)
                execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp)"
                                       " values (:n,:dj,:sl,:zje,:g,'admin',1,:zje,'','')"),
                        p);
            else
                execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph)"
                                       " values (:n,:dj,:sl,:zje,:g,'admin','')"),
                        p);
        }
        total = roundStored(total);
        const int settle = pick(2);
        const double paid = pick(3) == 0 ? total : money(0, total);
        const QString partner = sale ? customers[pick(customers.size())] : suppliers[pick(suppliers.size())];
        const double payable = settle == 0 ? paid : total;
        QVariantMap f;
        if (sale)
            f = {{QStringLiteral("kh_sn"), partner}, {QStringLiteral("ls_xsrq"), d}, {QStringLiteral("ls_yfje"), payable},
                 {QStringLiteral("ls_sfje"), paid}, {QStringLiteral("ls_note"), QString()}, {QStringLiteral("ls_yhje"), 0.0},
                 {QStringLiteral("ls_jsfs"), settle}, {QStringLiteral("u_sn"), QString()}};
        else
            f = {{QStringLiteral("ghs_sn"), partner}, {QStringLiteral("j_jhrq"), d}, {QStringLiteral("j_yfje"), payable},
                 {QStringLiteral("j_sfje"), paid}, {QStringLiteral("j_note"), QString()}, {QStringLiteral("j_yhje"), 0.0},
                 {QStringLiteral("j_jsfs"), settle}, {QStringLiteral("u_sn"), QString()}, {QStringLiteral("ck_sn"), QString()}};
        if (!saveHeader(kind, djh, f, n).ok) return;
        if (settle == 0 && roundStored(total - paid) != 0)
            addZeroLine(sale ? QStringLiteral("xs") : QStringLiteral("cg"), djh, total, paid);
        tx.commit();
    }

    void auditOne() {
        const bool sale = pick(2) == 0;
        const DocKind& k = docKind(sale ? DocKindId::Spxs : DocKindId::Cgjh);
        const QStringList open = codes(QStringLiteral("select gl_djh from %1 where %2=0").arg(k.headTable, k.colStatus));
        if (open.isEmpty()) return;
        const QString djh = open[pick(open.size())];
        AuditOptions o;
        if (pick(2) == 0) {  // the audit dialog: a changed paid amount, settled by it, spread over the lines
            const double lines = lineTotal(k.id, djh, true);
            o.paid = money(0, qMax(1.0, lines));
            o.settle = pick(2);
            o.balanceAtAudit = true;
            o.resetDiscount = pick(2) == 0;
            o.copyHandler = true;
            o.note = QStringLiteral("审核");
        }
        auditDocument(k.id, djh, o);
    }

    void unauditOne() {
        const bool sale = pick(2) == 0;
        const DocKind& k = docKind(sale ? DocKindId::Spxs : DocKindId::Cgjh);
        const QStringList done = codes(QStringLiteral("select gl_djh from %1 where %2=1").arg(k.headTable, k.colStatus));
        if (done.isEmpty()) return;
        unauditDocument(k.id, done[pick(done.size())]);
    }

    void entry() {
        const bool customer = pick(2) == 0;
        const AccountSide& side = customer ? AccountSide::customer() : AccountSide::supplier();
        const EntryKind& kind = pick(2) == 0 ? side.registration : side.payment;
        EntryValues v;
        v.partner = customer ? customers[pick(customers.size())] : suppliers[pick(suppliers.size())];
        v.date = date();
        v.amount = money(1, 500);
        const int what = pick(4);
        const QStringList rows = codes(QStringLiteral("select id from jxc_ysyfk where k_type='%1' and k_djlx='%2'")
                                           .arg(side.kType, kind.djlx));
        if (what == 0 && !rows.isEmpty()) {
            modifyEntry(side, kind, rows[pick(rows.size())].toLongLong(), v);
        } else if (what == 1 && !rows.isEmpty()) {
            deleteEntry(side, rows[pick(rows.size())].toLongLong());
        } else {
            addEntry(side, kind, v);
        }
    }

    void run() {
        suppliers = codes(QStringLiteral("select ghs_sn from jxc_ghsxx order by ghs_sn"));
        customers = codes(QStringLiteral("select kh_sn from jxc_khxx order by kh_sn"));
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            const int what = pick(10);
            try {
                if (what < 3) saveDocument(what == 0);
                else if (what < 6) auditOne();
                else if (what < 8) unauditOne();
                else entry();
            } catch (const DbError& e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            }
            // One line per completed operation: the driver counts them after the kill.
            std::printf("op\n");
            std::fflush(stdout);
        }
    }
};

int runChild(const QString& home, quint32 seed) {
    auto dm = openBooks(home);
    Child c{QRandomGenerator(seed)};
    c.run();
    return 0;
}

// ---- The driver --------------------------------------------------------------------------------

int runCampaign(int kills, quint32 seed, const QString& keep) {
    QTemporaryDir tmp;
    const QString home = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(home);
    generate(home);
    QRandomGenerator rnd(seed);
    qint64 operations = 0;
    int faults = 0;
    for (int i = 1; i <= kills; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), home, QString::number(seed * 7919u + quint32(i))});
        if (!child.waitForStarted(10000)) {
            std::printf("the child did not start\n");
            return 1;
        }
        // Wait for the child to be at work, then kill it 1–500 ms later, wherever it is.
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("ready\n") && t.elapsed() < 20000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QThread::msleep(1 + rnd.bounded(500));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();
        const qint64 ops = out.count("op\n");
        operations += ops;

        auto dm = openBooks(home);
        const QList<BooksFault> found = checkBooks();
        for (const BooksFault& f : found) std::printf("  fault after kill %d: %s\n", i, qPrintable(f.text()));
        faults += int(found.size());
        dm.reset();
        std::printf("kill %d: %lld operations\n", i, ops);
        std::fflush(stdout);
    }
    std::printf("kills: %d, operations completed: %lld, faults: %d\n", kills, operations, faults);
    if (operations == 0) std::printf("no operation completed: the campaign proves nothing\n");
    return faults > 0 || operations == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child")) return runChild(args.value(1), args.value(2).toUInt());
    int kills = 20;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QString keep;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seed")) seed = args.value(++i).toUInt();
        else if (args[i] == QLatin1String("--keep")) keep = args.value(++i);
        else kills = qMax(1, args[i].toInt());
    }
    std::printf("seed %u\n", seed);
    try {
        return runCampaign(kills, seed, keep);
    } catch (const DbError& e) {
        std::printf("database error: %s\n", qPrintable(e.message()));
        return 1;
    }
}
