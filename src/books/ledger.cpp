#include "books/ledger.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/sqlrun.h"

#include <vector>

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

Move moveOf(const QString& flag) {
    static const QStringList in{QStringLiteral("cj"), QStringLiteral("sc"), QStringLiteral("pd"), QStringLiteral("ct"),
                                QStringLiteral("st")};
    static const QStringList out{QStringLiteral("xt"), QStringLiteral("lt"), QStringLiteral("xs"), QStringLiteral("ly")};
    if (in.contains(flag)) return Move::In;
    if (out.contains(flag)) return Move::Out;
    if (flag == QLatin1String("qc")) return Move::Opening;
    return Move::None;
}

bool changesAverage(const QString& flag) { return flag == QLatin1String("cj") || flag == QLatin1String("sc"); }

}  // namespace

void recalcGoodsLedger(const QString& djh, const QString& gSn, const QString& mode, const QString& fromDate) {
    const bool unaudit = mode == QLatin1String("1");
    SqlRun run;
    SqlSavepoint savepoint(run.handle());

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

    // One read of the rows from R on (index g_sn, gl_kdrq, id); each row's new running values follow
    // from the previous row's, and only rows whose stored values differ are written. An un-audit before
    // the deletion leaves out every row of the document, not only the first: a goods item may occur on
    // several of its lines (a gift line, an imported count), and all of those rows are about to go.
    struct Change {
        qint64 id;
        QString date;  // with the goods and the id, the row's key in the clustered ledger
        double sqsl, sqje, pjjj, kc, kczje;
    };
    std::vector<Change> changes;
    bool walked = false;
    {
        SqlCachedStmt s = run.cached(QStringLiteral(
            "select id,gl_sl,gl_zje,gl_flag,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje,gl_kdrq from jxc_goodslist "
            "where g_sn=? and gl_kdrq>=? and (?=0 or gl_djh is not ?) order by gl_kdrq,id"));
        s->bind(gSn, startDate, unaudit ? 1 : 0, djh);
        while (s->next()) {
            walked = true;
            const double qty = s->real(1);
            const double amount = s->real(2);
            const QString flag = s->text(3);
            // The balance before this row is the previous row's balance after it.
            const double sqsl = q;
            const double sqje = v;
            switch (moveOf(flag)) {
            case Move::In: q = roundStored(q + qty); break;
            case Move::Out: q = roundStored(q - qty); break;
            case Move::Opening: q = roundStored(qty); break;
            case Move::None: break;
            }
            if (changesAverage(flag) && q > 0) c = roundHalfAway((amount + v) / q, decimals);
            v = roundStored(c * q);
            auto differs = [&](int col, double value) { return s->isNull(col) || s->real(col) != value; };
            if (differs(4, sqsl) || differs(5, sqje) || differs(6, c) || differs(7, q) || differs(8, v))
                changes.push_back({s->int64(0), s->text(9), sqsl, sqje, c, q, v});
        }
    }
    if (!walked) {
        savepoint.commit();
        return;
    }
    if (!changes.empty()) {
        SqlCachedStmt upd = run.cached(QStringLiteral(
            "update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? "
            "where g_sn=? and gl_kdrq=? and id=?"));
        for (const Change& ch : changes) {
            upd->bind(ch.sqsl, ch.sqje, ch.pjjj, ch.kc, ch.kczje, gSn, ch.date, ch.id);
            upd->exec();
        }
    }
    // The walk ran to the end of the ledger, so its last row is the goods' last row (the document's own
    // row excepted in an un-audit, which is about to go): its stock and value are the goods'.
    SqlCachedStmt goods = run.cached(QStringLiteral("update jxc_goods set g_kc=?,g_hyj=? where g_sn=?"));
    goods->bind(q, v, gSn);
    goods->exec();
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
