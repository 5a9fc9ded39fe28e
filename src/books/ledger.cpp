#include "books/ledger.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/serverdb.h"
#include "core/sqlrun.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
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

Move moveOf(std::string_view flag) {
    if (flag == "cj" || flag == "sc" || flag == "pd" || flag == "ct" || flag == "st") return Move::In;
    if (flag == "xt" || flag == "lt" || flag == "xs" || flag == "ly") return Move::Out;
    if (flag == "qc") return Move::Opening;
    return Move::None;
}

bool changesAverage(std::string_view flag) { return flag == "cj" || flag == "sc"; }

// The running columns of one ledger row.
enum Part { Sqsl, Sqje, Pjjj, Kc, Kczje, PartCount };

// One goods item's walk over its rows in ledger order: the running columns of each row follow from the
// previous row's, and the average cost is not a sum of the rows, so no built-in window function computes
// it. The rows are read once and walked here, on both engines.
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
        // Only a receipt that leaves stock moves the average; every other row carries the one before it.
        if (changesAverage(flag) && q > 0) c = averageCost(amount + v, q, decimals);
        v = roundStored(c * q);
        parts[Pjjj] = c;
        parts[Kc] = q;
        parts[Kczje] = v;
    }
};

// The running columns a walk computed for the rows it changed, by ledger id: what walked_part(id, k)
// gives the file engine's write-back while one update statement runs (filled just before it, emptied
// after; one statement at a time on the program's thread).
QHash<qint64, std::array<double, PartCount>>& walkedValues() {
    static QHash<qint64, std::array<double, PartCount>> values;
    return values;
}

// walked_part(id, k): the k-th running column walked for ledger row id; walked_part(id, -1): 1 when the
// walk changed that row, else 0.
void walkedPart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto it = walkedValues().constFind(sqlite3_value_int64(argv[0]));
    const int k = sqlite3_value_int(argv[1]);
    if (k == -1) return sqlite3_result_int(ctx, it != walkedValues().cend() ? 1 : 0);
    if (it == walkedValues().cend() || k < 0 || k >= PartCount) return sqlite3_result_error(ctx, "walked_part: no such row", -1);
    sqlite3_result_double(ctx, (*it)[size_t(k)]);
}

void installWalkedPart(sqlite3* db) {
    sqlite3_create_function_v2(db, "walked_part", 2, SQLITE_UTF8, nullptr, walkedPart, nullptr, nullptr, nullptr);
}

[[maybe_unused]] const bool kWalkedPartAdded = (addSqlFunctions(installWalkedPart), true);

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The start of each goods item's walk, as the CTEs s (startCte) and seeds (?1 the document, ?2 the goods as a JSON
// array, ?3 the date when the document has no row of the goods, ?4 1 in an un-audit):
// - R, the document's first row for the goods: where the walk starts; without one, ?3;
// - the seeds: the running stock, value and average cost of the last row before R in ledger order. Without
//   one the walk starts at the goods' opening: stock and value 0, the average of its first row when that is
//   its opening row (which the walk then carries through unchanged), else 0. Never the goods row's
//   own average: that follows the ledger's last row, and a walk from an earlier date must not start there.
QString startCte() {
    return QStringLiteral(
               "s as materialized (select v as g,coalesce((select gl_kdrq from jxc_goodslist where gl_djh=?1 and"
               " g_sn=v order by id limit 1),?3) as r from %1 as gl)")
        .arg(textListRows(QStringLiteral("?2")));
}

QString seedsCte() {
    return startCte() +
           QStringLiteral(
               ", seeds as materialized (select g,r,"
               "coalesce((select gl_kc from jxc_goodslist where g_sn=s.g and gl_kdrq<s.r order by gl_kdrq desc,id desc limit 1),0) as q,"
               "coalesce((select gl_kczje from jxc_goodslist where g_sn=s.g and gl_kdrq<s.r order by gl_kdrq desc,id desc limit 1),0) as v,"
               "coalesce((select gl_pjjj from jxc_goodslist where g_sn=s.g and gl_kdrq<s.r order by gl_kdrq desc,id desc limit 1),"
               "(select case when gl_flag='qc' then gl_pjjj end from jxc_goodslist where g_sn=s.g order by gl_kdrq,id limit 1),0) as c"
               " from s)");
}

// The rows each walk covers: the goods' rows from R on; an un-audit before the deletion leaves out every
// row of the document, not only the first: a goods item may occur on several of its lines (a gift line,
// an imported count), and all of those rows are about to go.
const char* const kWalkedRows = "l.g_sn=seeds.g and l.gl_kdrq>=seeds.r and (?4=0 or l.gl_djh is distinct from ?1)";

struct WalkArgs {
    QString djh, goods, from;  // bound as text: a null one binds ""
    int unaudit;
};

// A ledger row whose running columns the walk changed: its key and the new columns.
struct WalkedRow {
    QString goods, date;
    qint64 id;
    double parts[PartCount];
};

// Every goods' rows from R on, read once in ledger order with their seeds and walked: the rows whose
// running columns changed. Reading is cheap; writing a row is not, so a row the walk leaves as it was is
// not written at all (in an audit on the last day, or after an un-audit that moved no later figure).
std::vector<WalkedRow> walkGoods(const SqlRun& run, const WalkArgs& a, int decimals) {
    SqlCachedStmt rows = run.cached(
        QStringLiteral("with %1 select seeds.g,seeds.q,seeds.v,seeds.c,l.id,l.gl_flag,l.gl_sl,l.gl_zje,l.gl_sqsl,l.gl_sqje,"
                       "l.gl_pjjj,l.gl_kc,l.gl_kczje,l.gl_kdrq from seeds join jxc_goodslist l on %2"
                       " order by l.g_sn,l.gl_kdrq,l.id")
            .arg(seedsCte(), QLatin1String(kWalkedRows)));
    rows->bind(a.djh, a.goods, a.from, a.unaudit);
    std::vector<WalkedRow> changed;
    GoodsWalk w{};
    QString goods;
    while (rows->next()) {
        const QString g = rows->text(0);
        if (!w.started || g != goods) {
            goods = g;
            w.start(rows->real(1), rows->real(2), rows->real(3), decimals);
        }
        const QByteArray flag = rows->text(5).toUtf8();
        w.step(std::string_view(flag.constData(), size_t(flag.size())), rows->real(6), rows->real(7));
        bool same = true;
        for (int k = 0; k < PartCount && same; ++k) same = !rows->isNull(8 + k) && sameBits(rows->real(8 + k), w.parts[k]);
        if (same) continue;
        WalkedRow r{goods, rows->text(13), rows->int64(4), {}};
        std::memcpy(r.parts, w.parts, sizeof r.parts);
        changed.push_back(std::move(r));
    }
    return changed;
}

// Writes the changed rows back in one statement: in a file, a pass over the goods' key ranges of the
// clustered ledger that rewrites the rows the walk changed (a row found by its key one by one costs
// several times more); on a server, from arrays (a round trip costs more than the rows).
void writeWalkedRows(const SqlRun& run, const std::vector<WalkedRow>& rows) {
    if (rows.empty()) return;
    if (!run.isServer()) {
        QJsonArray goods;
        QString from = rows.front().date;
        auto& values = walkedValues();
        values.clear();
        for (const WalkedRow& r : rows) {
            if (goods.isEmpty() || goods.last().toString() != r.goods) goods.append(r.goods);
            from = qMin(from, r.date);
            std::array<double, PartCount> parts;
            std::copy(std::begin(r.parts), std::end(r.parts), parts.begin());
            values.insert(r.id, parts);
        }
        struct Forget {
            ~Forget() { walkedValues().clear(); }
        } forget;
        SqlCachedStmt upd = run.cached(
            QStringLiteral("update jxc_goodslist set gl_sqsl=walked_part(id,0),gl_sqje=walked_part(id,1),"
                           "gl_pjjj=walked_part(id,2),gl_kc=walked_part(id,3),gl_kczje=walked_part(id,4)"
                           " where g_sn in (select v from %1 as gl) and gl_kdrq>=?2 and walked_part(id,-1)=1")
                .arg(textListRows(QStringLiteral("?1"))));
        upd->bind(QString::fromUtf8(QJsonDocument(goods).toJson(QJsonDocument::Compact)), from);
        upd->exec();
        return;
    }
    QByteArray cols[PartCount + 2];
    for (size_t n = 0; n < rows.size(); ++n) {
        const WalkedRow& r = rows[n];
        const char* sep = n ? "," : "";
        cols[0] += sep + QByteArray::number(r.id);
        for (int k = 0; k < PartCount; ++k) {
            unsigned type = 0;
            bool isNull = false;
            cols[k + 1] += sep + serverParamText(r.parts[k], &type, &isNull);
        }
        // The goods as an array element: quoted, with the quote and the backslash escaped.
        QByteArray quoted = r.goods.toUtf8();
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        cols[PartCount + 1] += sep + ('"' + quoted + '"');
    }
    SqlCachedStmt upd = run.cached(QStringLiteral(
        "update jxc_goodslist as t set gl_sqsl=v.a,gl_sqje=v.b,gl_pjjj=v.c,gl_kc=v.d,gl_kczje=v.e"
        " from unnest(?1::bigint[],?2::float8[],?3::float8[],?4::float8[],?5::float8[],?6::float8[],?7::text[])"
        " as v(i,a,b,c,d,e,g) where t.g_sn=v.g and t.id=v.i"));
    QVariantList arrays;
    for (const QByteArray& c : cols) arrays << QVariant(QByteArray('{' + c + '}'));
    upd->bind(arrays.at(0), arrays.at(1), arrays.at(2), arrays.at(3), arrays.at(4), arrays.at(5), arrays.at(6));
    upd->exec();
}

// The money decimals of the account set as stored, read only when the settings are not loaded.
int storedMoneyDecimals(const SqlRun& run) {
    if (G.settings.contains(QStringLiteral("cs_xsws"))) return moneyDecimals(QString());
    SqlCachedStmt s = run.cached(QStringLiteral("select cs_xsws from jxc_xtcs order by id limit 1"));
    return moneyDecimals(s->next() ? s->text(0) : QString());
}

// The goods as the JSON array the walk's statements read, each once: a goods item listed twice would walk
// its rows twice.
QString goodsListJson(const QStringList& goods) {
    QJsonArray list;
    QSet<QString> listed;
    for (const QString& g : goods)
        if (!listed.contains(g)) {
            listed.insert(g);
            list.append(g);
        }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

}  // namespace

void recalcGoodsLedgers(const QString& djh, const QStringList& goods, const QString& mode, const QString& fromDate) {
    if (goods.isEmpty()) return;
    const bool unaudit = mode == QLatin1String("1");
    SqlRun run;
    SqlSavepoint savepoint(run);
    const WalkArgs args{djh, goodsListJson(goods),
                        unaudit ? fromDate : QString(), unaudit ? 1 : 0};
    const int decimals = storedMoneyDecimals(run);

    writeWalkedRows(run, walkGoods(run, args, decimals));
    // Each walk ran to the end of its goods' ledger, so its last row is the goods' last row (the
    // document's own rows excepted in an un-audit, which are about to go): its stock, average cost and
    // value are the goods'. Without a row from R on there was nothing to walk and the goods stay as they are.
    {
        SqlCachedStmt update = run.cached(
            QStringLiteral("with %1 update jxc_goods set (g_kc,g_pjjj,g_hyj)=(select l.gl_kc,l.gl_pjjj,l.gl_kczje from jxc_goodslist l"
                           " where %2 order by l.gl_kdrq desc,l.id desc limit 1)"
                           " where g_sn in (select g from s) and exists (select 1 from jxc_goodslist l where %2)")
                .arg(startCte(), QStringLiteral("l.g_sn=jxc_goods.g_sn and l.gl_kdrq>=(select r from s where s.g=jxc_goods.g_sn)"
                                                " and (?4=0 or l.gl_djh is distinct from ?1)")));
        update->bind(args.djh, args.goods, args.from, args.unaudit);
        update->exec();
    }
    savepoint.commit();
}

int rewalkGoodsLedgers(const QStringList& goods) {
    if (goods.isEmpty()) return 0;
    SqlRun run;
    SqlSavepoint savepoint(run);
    // No document: the walk starts at the date "" (before the opening row), so every row of each goods is walked.
    const WalkArgs args{QString(), goodsListJson(goods), QString(), 0};
    const std::vector<WalkedRow> changed = walkGoods(run, args, storedMoneyDecimals(run));
    writeWalkedRows(run, changed);
    syncGoodsStockToLedgers(goods);
    savepoint.commit();
    return int(changed.size());
}

void recalcGoodsLedger(const QString& djh, const QString& gSn, const QString& mode, const QString& fromDate) {
    recalcGoodsLedgers(djh, {gSn}, mode, fromDate);
}

void syncGoodsStockToLedgers(const QStringList& goods) {
    if (goods.isEmpty()) return;
    QJsonArray list;
    for (const QString& g : goods) list.append(g);
    const QString last = QStringLiteral(
        "coalesce((select l.%1 from jxc_goodslist l where l.g_sn=jxc_goods.g_sn order by l.gl_kdrq desc,l.id desc limit 1),%2)");
    // Without a ledger row the goods hold nothing; their average cost stays as it was.
    SqlCachedStmt update = SqlRun().cached(
        QStringLiteral("update jxc_goods set g_kc=%1,g_pjjj=%2,g_hyj=%3 where g_sn in (select v from %4 as gl)")
            .arg(last.arg(QStringLiteral("gl_kc"), QStringLiteral("0")), last.arg(QStringLiteral("gl_pjjj"), QStringLiteral("g_pjjj")),
                 last.arg(QStringLiteral("gl_kczje"), QStringLiteral("0")), textListRows(QStringLiteral("?1"))));
    update->bind(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    update->exec();
}

void syncGoodsStockToLedger(const QString& gSn) { syncGoodsStockToLedgers({gSn}); }

QString checkKcpdBeforeAudit(const QString& djh, const QString& date) {
    const QString crlf = QStringLiteral("\r\n");
    const QVariantMap p{{QStringLiteral("d"), date.isNull() ? QStringLiteral("") : date}};
    // Both questions in one read: 2 an unaudited stock-take after the date, 1 only audited ones.
    const QString later = getSqlValue(
        QStringLiteral("select max(case when pd_status=0 then 2 else 1 end) from jxc_kcpd where pd_rq>:d"), p);
    if (later == QLatin1String("2"))
        return QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，") + crlf + crlf +
               QStringLiteral("在库存盘点单未审核之前不能审核任何单据！");
    if (later == QLatin1String("1"))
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
