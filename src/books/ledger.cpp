#include "books/ledger.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>

namespace {

// Money decimals for the running average cost: the loaded setting, else the account set's own.
int moneyDecimals(const QString& stored) {
    const QString text = G.settings.contains(QStringLiteral("cs_xsws")) ? G.settings.value(QStringLiteral("cs_xsws"))
                                                                          : stored;
    bool ok = false;
    const int d = text.trimmed().toInt(&ok);
    return ok ? qBound(0, d, 6) : 2;
}

enum class Move { In, Out, Opening, None };

Move moveOf(std::string_view flag) {
    if (flag == "cj" || flag == "sc" || flag == "pd" || flag == "ct" || flag == "st") return Move::In;
    if (flag == "xt" || flag == "lt" || flag == "xs" || flag == "ly") return Move::Out;
    if (flag == "qc") return Move::Opening;
    return Move::None;
}

bool changesAverage(std::string_view flag) { return flag == "cj" || flag == "sc"; }

// The running columns of one ledger row, in the order goods_walk returns them.
enum Part { Sqsl, Sqje, Pjjj, Kc, Kczje, PartCount };

// One goods item's walk over its rows in ledger order: the running columns of each row follow from the
// previous row's, and the average cost is not a sum of the rows, so no built-in window function computes
// it. The file engine runs it as the window function goods_walk(gl_flag, gl_sl, gl_zje, seed stock, seed
// value, seed average, decimals) (rows unbounded preceding), returning the running columns as a blob of
// PartCount doubles (read with ledger_part); a server's rows are walked here in the program.
struct GoodsWalk {
    bool started;
    int decimals;
    double q, v, c;
    double parts[PartCount];

    void start(double stock, double value, double average, int moneyDecimals) {
        started = true;
        q = stock;
        v = value;
        c = average;
        decimals = moneyDecimals;
    }
    void step(std::string_view flag, double qty, double amount) {
        // The balance before this row is the previous row's balance after it.
        parts[Sqsl] = q;
        parts[Sqje] = v;
        switch (moveOf(flag)) {
        case Move::In: q = roundStored(q + qty); break;
        case Move::Out: q = roundStored(q - qty); break;
        case Move::Opening: q = roundStored(qty); break;
        case Move::None: break;
        }
        if (changesAverage(flag) && q > 0) c = roundHalfAway((amount + v) / q, decimals);
        v = roundStored(c * q);
        parts[Pjjj] = c;
        parts[Kc] = q;
        parts[Kczje] = v;
    }
};

void goodsWalkStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* w = static_cast<GoodsWalk*>(sqlite3_aggregate_context(ctx, sizeof(GoodsWalk)));
    if (!w) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!w->started)
        w->start(sqlite3_value_double(argv[3]), sqlite3_value_double(argv[4]), sqlite3_value_double(argv[5]),
                 sqlite3_value_int(argv[6]));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view flag = text ? std::string_view(text, size_t(sqlite3_value_bytes(argv[0]))) : std::string_view();
    w->step(flag, sqlite3_value_double(argv[1]), sqlite3_value_double(argv[2]));
}

void goodsWalkValue(sqlite3_context* ctx) {
    auto* w = static_cast<GoodsWalk*>(sqlite3_aggregate_context(ctx, 0));
    if (!w || !w->started) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_blob(ctx, w->parts, int(sizeof w->parts), SQLITE_TRANSIENT);
}

// Rows never leave the frame of a walk from its first row.
void goodsWalkInverse(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(ctx, "goods_walk: only over rows unbounded preceding", -1);
}

// ledger_part(blob, k): the k-th running column of a goods_walk result.
void ledgerPart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int k = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(argv[0]) != SQLITE_BLOB || k < 0 || k >= PartCount ||
        sqlite3_value_bytes(argv[0]) != int(sizeof(double) * PartCount)) {
        sqlite3_result_null(ctx);
        return;
    }
    double parts[PartCount];
    std::memcpy(parts, sqlite3_value_blob(argv[0]), sizeof parts);
    sqlite3_result_double(ctx, parts[k]);
}

void installGoodsWalk(sqlite3* db) {
    sqlite3_create_window_function(db, "goods_walk", 7, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, goodsWalkStep,
                                   goodsWalkValue, goodsWalkValue, goodsWalkInverse, nullptr);
    sqlite3_create_function_v2(db, "ledger_part", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ledgerPart, nullptr,
                               nullptr, nullptr);
}

[[maybe_unused]] const bool kGoodsWalkAdded = (addSqlFunctions(installGoodsWalk), true);

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same walk on a server: the rows from R on are read once in ledger order, walked with the same
// code, and the rows whose running columns changed are written back in one statement.
void walkGoodsOnServer(const SqlRun& run, const QString& gSn, const QString& startDate, bool unaudit,
                       const QString& djh, double q, double v, double c, int decimals) {
    SqlCachedStmt rows = run.cached(QStringLiteral(
        "select id,gl_flag,gl_sl,gl_zje,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist"
        " where g_sn=?1 and gl_kdrq>=?2 and (?3=0 or gl_djh is distinct from ?4) order by gl_kdrq,id"));
    rows->bind(gSn, startDate, unaudit ? 1 : 0, djh);
    GoodsWalk w{};
    w.start(q, v, c, decimals);
    QByteArray cols[PartCount + 1];
    int changed = 0;
    while (rows->next()) {
        const QByteArray flag = rows->text(1).toUtf8();
        w.step(std::string_view(flag.constData(), size_t(flag.size())), rows->real(2), rows->real(3));
        bool same = true;
        for (int k = 0; k < PartCount && same; ++k) same = !rows->isNull(4 + k) && sameBits(rows->real(4 + k), w.parts[k]);
        if (same) continue;
        const char* sep = changed++ ? "," : "";
        cols[0] += sep + QByteArray::number(rows->int64(0));
        for (int k = 0; k < PartCount; ++k) {
            unsigned type = 0;
            bool isNull = false;
            cols[k + 1] += sep + serverParamText(w.parts[k], &type, &isNull);
        }
    }
    if (!changed) return;
    SqlCachedStmt upd = run.cached(QStringLiteral(
        "update jxc_goodslist as t set gl_sqsl=v.a,gl_sqje=v.b,gl_pjjj=v.c,gl_kc=v.d,gl_kczje=v.e"
        " from unnest(?1::bigint[],?2::float8[],?3::float8[],?4::float8[],?5::float8[],?6::float8[]) as v(i,a,b,c,d,e)"
        " where t.g_sn=?7 and t.id=v.i"));
    upd->bind(QVariant(QByteArray('{' + cols[0] + '}')), QVariant(QByteArray('{' + cols[1] + '}')),
              QVariant(QByteArray('{' + cols[2] + '}')), QVariant(QByteArray('{' + cols[3] + '}')),
              QVariant(QByteArray('{' + cols[4] + '}')), QVariant(QByteArray('{' + cols[5] + '}')), gSn);
    upd->exec();
}

}  // namespace

void recalcGoodsLedger(const QString& djh, const QString& gSn, const QString& mode, const QString& fromDate) {
    const bool unaudit = mode == QLatin1String("1");
    SqlRun run;
    SqlSavepoint savepoint(run);

    // One read for the start of the walk:
    // - the document's first row for this goods: where the walk starts (R); without one, R is the
    //   given date or "";
    // - the seeds: the running stock and value of the last row before R in ledger order, and the
    //   goods' current average cost;
    // - the money decimals of the account set.
    QString startDate;
    double q = 0.0, v = 0.0, c = 0.0;
    int decimals = 2;
    {
        SqlCachedStmt s = run.cached(QStringLiteral(
            "with doc as (select gl_kdrq from jxc_goodslist where gl_djh=?1 and g_sn=?2 order by id limit 1),"
            " start as (select coalesce((select gl_kdrq from doc),?3) as r)"
            " select start.r,"
            " (select gl_kc from jxc_goodslist where g_sn=?2 and gl_kdrq<start.r order by gl_kdrq desc,id desc limit 1),"
            " (select gl_kczje from jxc_goodslist where g_sn=?2 and gl_kdrq<start.r order by gl_kdrq desc,id desc limit 1),"
            " (select g_pjjj from jxc_goods where g_sn=?2 order by id limit 1),"
            " (select cs_xsws from jxc_xtcs order by id limit 1) from start"));
        s->bind(djh, gSn, unaudit ? fromDate : QString());
        if (s->next()) {
            startDate = s->text(0);
            q = s->real(1);
            v = s->real(2);
            c = s->real(3);
            decimals = moneyDecimals(s->text(4));
        }
    }

    // One statement rewrites the running columns of the rows from R on, a key range of the clustered
    // ledger, with the walk's (materialised once, looked up by id while the range is rewritten). An
    // un-audit before the deletion leaves out every row of the document, not only the first: a goods item
    // may occur on several of its lines (a gift line, an imported count), and all of those rows are
    // about to go.
    if (run.isServer()) {
        walkGoodsOnServer(run, gSn, startDate, unaudit, djh, q, v, c, decimals);
    } else {
        SqlCachedStmt upd = run.cached(QStringLiteral(
            "with w as materialized (select id as i,ledger_part(r,0) as sqsl,ledger_part(r,1) as sqje,"
            "ledger_part(r,2) as pjjj,ledger_part(r,3) as kc,ledger_part(r,4) as kczje from"
            " (select id,goods_walk(gl_flag,gl_sl,gl_zje,?5,?6,?7,?8) over (order by gl_kdrq,id rows unbounded preceding)"
            " as r from jxc_goodslist where g_sn=?1 and gl_kdrq>=?2 and (?3=0 or gl_djh is not ?4)))"
            " update jxc_goodslist set (gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje)="
            "(select sqsl,sqje,pjjj,kc,kczje from w where w.i=jxc_goodslist.id)"
            " where g_sn=?1 and gl_kdrq>=?2 and (?3=0 or gl_djh is not ?4)"));
        upd->bind(gSn, startDate, unaudit ? 1 : 0, djh, q, v, c, decimals);
        upd->exec();
    }
    // The walk ran to the end of the ledger, so its last row is the goods' last row (the document's own
    // rows excepted in an un-audit, which are about to go): its stock and value are the goods'. Without a
    // row from R on there was nothing to walk and the goods stay as they are.
    {
        SqlCachedStmt goods = run.cached(QStringLiteral(
            "update jxc_goods set (g_kc,g_hyj)=(select gl_kc,gl_kczje from jxc_goodslist where g_sn=?1 and gl_kdrq>=?2"
            " and (?3=0 or gl_djh is distinct from ?4) order by gl_kdrq desc,id desc limit 1)"
            " where g_sn=?1 and exists (select 1 from jxc_goodslist where g_sn=?1 and gl_kdrq>=?2"
            " and (?3=0 or gl_djh is distinct from ?4))"));
        goods->bind(gSn, startDate, unaudit ? 1 : 0, djh);
        goods->exec();
    }
    savepoint.commit();
}

void syncGoodsStockToLedger(const QString& gSn) {
    SqlRun run;
    double q = 0.0;
    double v = 0.0;
    {
        SqlCachedStmt s = run.cached(QStringLiteral(
            "select gl_kc,gl_kczje from jxc_goodslist where g_sn=? order by gl_kdrq desc,id desc limit 1"));
        s->bind(gSn);
        if (s->next()) {
            q = s->real(0);
            v = s->real(1);
        }
    }
    SqlCachedStmt goods = run.cached(QStringLiteral("update jxc_goods set g_kc=?,g_hyj=? where g_sn=?"));
    goods->bind(q, v, gSn);
    goods->exec();
}

QString checkKcpdBeforeAudit(const QString& djh, const QString& date) {
    const QString crlf = QStringLiteral("\r\n");
    const QVariantMap p{{QStringLiteral("d"), date.isNull() ? QStringLiteral("") : date}};
    if (!getSqlValue(QStringLiteral("select 1 from jxc_kcpd where pd_status=0 and pd_rq>:d limit 1"), p).isEmpty())
        return QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，") + crlf + crlf +
               QStringLiteral("在库存盘点单未审核之前不能审核任何单据！");
    if (!getSqlValue(QStringLiteral("select 1 from jxc_kcpd where pd_rq>:d limit 1"), p).isEmpty())
        return QStringLiteral("在单据‘") + djh + QStringLiteral("’之后已做过盘点，") + crlf + crlf +
               QStringLiteral("在盘点日期之前不能审核任何单据！");
    return QStringLiteral("ok");
}

QString checkKcpdBeforeUnaudit(const QString& djh) {
    const QString crlf = QStringLiteral("\r\n");
    DataQuery* q = F_DataModule->QueryTmp;
    openQuery(q, QStringLiteral("select id,gl_kdrq from jxc_goodslist where gl_djh=:djh order by id desc limit 1"),
              {{QStringLiteral("djh"), djh}});
    const bool booked = !q->isEmpty();
    const qint64 lastId = booked ? q->value(QStringLiteral("id")).toLongLong() : 0;
    const QString date = booked ? q->asString(QStringLiteral("gl_kdrq")) : QString();
    q->close();
    // A document without ledger rows moved no stock: no stock-take can depend on it.
    if (!booked) return QStringLiteral("ok");
    const QString later = getSqlValue(
        QStringLiteral("select id from jxc_goodslist where gl_flag='pd' and gl_kdrq>=:r and id>:i limit 1"),
        {{QStringLiteral("r"), date.isNull() ? QStringLiteral("") : date}, {QStringLiteral("i"), lastId}});
    if (!later.isEmpty())
        return QStringLiteral("在此单据‘") + djh + QStringLiteral("’之后已做过库存盘点单，") + crlf + crlf +
               QStringLiteral("在库存盘点单之前的单据不能取消审核！");
    return QStringLiteral("ok");
}

namespace {
bool movementAfter(const QString& date) {
    return !getSqlValue(QStringLiteral("select gl_kdrq from jxc_goodslist where gl_kdrq>:d limit 1"),
                        {{QStringLiteral("d"), date.isNull() ? QStringLiteral("") : date}})
                .isEmpty();
}
}  // namespace

QString checkKcpdBeforeSave(const QString& date) {
    const QString d = date.isNull() ? QStringLiteral("") : date;
    if (!getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where pd_rq>:d limit 1"), {{QStringLiteral("d"), d}})
             .isEmpty())
        return QStringLiteral("在【") + d + QStringLiteral("】日期之后已有盘点单，不能再次盘点！");
    if (movementAfter(d)) return QStringLiteral("在【") + d + QStringLiteral("】日期之后已发生业务，不能盘点！");
    return {};
}

QString getPdMsg(const QString& djh, const QString& date) {
    if (!movementAfter(date)) return {};
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后已发生业务，不能盘点，该盘点单 ") + djh +
           QStringLiteral(" 已作废！\r\n\r\n");
}

QString getPdMsg2(const QString& djh, const QString& date) {
    if (!movementAfter(date)) return {};
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后已发生业务，该盘点单 ") + djh +
           QStringLiteral(" 不能撤销！\r\n\r\n");
}
