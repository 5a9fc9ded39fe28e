/*
 * Builds the receivable and payable side descriptors once and runs the SQL behind the account
 * windows: detail, summary and entry lists, the partner picker, the balance lookup and the refusal
 * checks, and the add, modify and delete operations on jxc_ysyfk rows. Each public write wraps an
 * "Once" body in runRetrying and a KeyedWork lock on the partner (and, for adds, the number). The
 * body then opens a DbTransaction, writes the row and calls updateLjje so that the partner's
 * running balances (k_ljje) from the changed date onward are recomputed before the commit.
 */
#include "accounts/accounts.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/worklocks.h"
#include "core/helpers.h"
#include "books/balances.h"
#include "books/numbergate.h"
#include "core/dberror.h"
#include "schema/ledgerrows.h"
#include "masterdata/partner.h"

namespace {

// Fills every text of the customer side. The registration kind books the amount as due (k_yfje,
// flag 1) and the payment kind books it as paid (k_sfje, flag -1), because paid decides the column
// and the sign in addEntryOnce.
AccountSide makeCustomer() {
    AccountSide s;
    s.kType = QStringLiteral("kh");
    s.partnerTable = QStringLiteral("jxc_khxx");
    s.prefix = QStringLiteral("kh");
    s.partnerQuery = QStringLiteral("Q_Khxx");
    s.nameEdit = QStringLiteral("tKhName1");
    s.pickerTag = QStringLiteral("Kh");
    s.pickerFields = {QStringLiteral("kh_name"), QStringLiteral("kh_jm")};
    s.passSn = &AppGlobals::PassKhSn;
    s.noun = QStringLiteral("客户");
    s.filterLabel = QStringLiteral("客户名称：");
    s.groupCaption = QStringLiteral("客户信息");
    s.balanceLabel = QStringLiteral("应收金额：");
    s.reportCaption = QStringLiteral("应收款管理");
    s.openingText = QStringLiteral("期初应收");
    s.detailTemplate = QStringLiteral("yskmxb");
    s.detailTitle = QStringLiteral("应收款明细表");
    s.summaryTitle = QStringLiteral("应收款汇总表");
    s.dueTotalCaption = QStringLiteral("本期应收合计：");
    s.paidTotalCaption = QStringLiteral("本期已收合计：");
    s.wayCaption = QStringLiteral("收款方式");
    s.dueCaption = QStringLiteral("本期应收");
    s.paidCaption = QStringLiteral("本期已收");
    s.closingCaption = QStringLiteral("期末应收");
    s.sumDueCaption = QStringLiteral("应收金额");
    s.sumPaidCaption = QStringLiteral("已收金额");

    EntryKind& r = s.registration;
    r.djlx = QStringLiteral("YS");
    r.djtxt = QStringLiteral("增加应收款");
    r.fkfs = QStringLiteral("应收款");
    r.paid = false;
    r.caption = QStringLiteral("应收款登记");
    r.printTitle = QStringLiteral("应收款登记表");
    r.amountCaption = QStringLiteral("应收金额");
    r.addCaption = QStringLiteral("增加应收款");
    r.modiCaption = QStringLiteral("修改应收款");
    r.amountLabel = QStringLiteral("应收金额：");
    r.msgZero = QStringLiteral("应收款不能为0！");
    r.msgConfirmDelete = QStringLiteral("您确定要删除该应收款信息吗！");

    EntryKind& p = s.payment;
    p.djlx = QStringLiteral("SK");
    p.djtxt = QStringLiteral("收款");
    p.fkfs = QString();
    p.paid = true;
    p.caption = QStringLiteral("收款登记");
    p.printTitle = QStringLiteral("收款登记表");
    p.amountCaption = QStringLiteral("收款金额");
    p.addCaption = QStringLiteral("增加收款");
    p.modiCaption = QStringLiteral("修改收款");
    p.amountLabel = QStringLiteral("应收金额：");
    p.msgZero = QStringLiteral("收款不能为0！");
    p.msgConfirmDelete = QStringLiteral("您确定要删除该应收款信息吗！");
    return s;
}

// Mirrors makeCustomer for suppliers. The picker also searches ghs_sn, so a typed supplier code
// matches as well as its name or initials.
AccountSide makeSupplier() {
    AccountSide s;
    s.kType = QStringLiteral("ghs");
    s.partnerTable = QStringLiteral("jxc_ghsxx");
    s.prefix = QStringLiteral("ghs");
    s.partnerQuery = QStringLiteral("Q_Ghsxx");
    s.nameEdit = QStringLiteral("tkey");
    s.pickerTag = QStringLiteral("Ghs");
    s.pickerFields = {QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"), QStringLiteral("ghs_sn")};
    s.passSn = &AppGlobals::PassGhsSn;
    s.noun = QStringLiteral("供货商");
    s.filterLabel = QStringLiteral("供货商名称：");
    s.groupCaption = QStringLiteral("供货商信息");
    s.balanceLabel = QStringLiteral("应付金额：");
    s.reportCaption = QStringLiteral("应付款管理");
    s.openingText = QStringLiteral("期初应付");
    s.detailTemplate = QStringLiteral("yfkmxb");
    s.detailTitle = QStringLiteral("应付款明细表");
    s.summaryTitle = QStringLiteral("应付款汇总表");
    s.dueTotalCaption = QStringLiteral("本期付收合计：");
    s.paidTotalCaption = QStringLiteral("本期已付合计：");
    s.wayCaption = QStringLiteral("付款方式");
    s.dueCaption = QStringLiteral("本期应付");
    s.paidCaption = QStringLiteral("本期已付");
    s.closingCaption = QStringLiteral("期末应付");
    s.sumDueCaption = QStringLiteral("应付金额");
    s.sumPaidCaption = QStringLiteral("已付金额");

    EntryKind& r = s.registration;
    r.djlx = QStringLiteral("YF");
    r.djtxt = QStringLiteral("增加应付款");
    r.fkfs = QStringLiteral("应付款");
    r.paid = false;
    r.caption = QStringLiteral("应付款登记");
    r.printTitle = QStringLiteral("应付款登记表");
    r.amountCaption = QStringLiteral("应付金额");
    r.addCaption = QStringLiteral("增加应付款");
    r.modiCaption = QStringLiteral("修改应付款");
    r.amountLabel = QStringLiteral("应付金额：");
    r.msgZero = QStringLiteral("应付款不能为0！");
    r.msgConfirmDelete = QStringLiteral("您确定要删除该应付款信息吗！");

    EntryKind& p = s.payment;
    p.djlx = QStringLiteral("FK");
    p.djtxt = QStringLiteral("付款");
    p.fkfs = QString();
    p.paid = true;
    p.caption = QStringLiteral("付款登记");
    p.printTitle = QStringLiteral("付款登记表");
    p.amountCaption = QStringLiteral("付款金额");
    p.addCaption = QStringLiteral("增加付款");
    p.modiCaption = QStringLiteral("修改付款");
    p.amountLabel = QStringLiteral("付收金额：");
    p.msgZero = QStringLiteral("付款不能为0！");
    p.msgConfirmDelete = QStringLiteral("您确定要删除该付款信息吗！");
    return s;
}

// The end of the period's last day: rows may carry a time of day.
QString periodEnd(const QString& d2) { return d2 + QStringLiteral(" 23:59:59"); }

// The partner condition on column `codeColumn` (of the ledger); its parameters go into `p`.
QString partnerCondition(const AccountSide& side, const PartnerFilter& f, const QString& codeColumn, QVariantMap& p) {
    // A chosen partner wins over typed text: when sn is set, the text is ignored and only an
    // equality on the code is added.
    if (!f.sn.isEmpty()) {
        p.insert(QStringLiteral("sn"), f.sn);
        return QStringLiteral(" and %1=:sn ").arg(codeColumn);
    }
    // Blank or whitespace-only text adds no condition, so the list covers every partner.
    if (f.text.trimmed().isEmpty()) return QString();
    const QStringList forms = escapedSearchForms(f.text);
    QStringList alts;
    // Each search form gets its own parameter pk0, pk1, …, tested against every picker field and
    // joined with "or". For example, two forms on the customer side (kh_name, kh_jm) give four
    // like tests sharing two parameters.
    for (int i = 0; i < forms.size(); ++i) {
        const QString name = QStringLiteral("pk%1").arg(i);
        p.insert(name, likeAnywhere(forms[i]));
        for (const QString& field : side.pickerFields)
            alts << QStringLiteral("%1 like :%2 escape '\\'").arg(field, name);
    }
    // The match runs inside a subquery on the partner table, so the ledger query only needs the
    // partner code column; the leading " and " lets callers append it to a where clause.
    return QStringLiteral(" and %1 in (select %2 from %3 where %4) ")
        .arg(codeColumn, side.snCol(), side.partnerTable, alts.join(QStringLiteral(" or ")));
}

// Trims the note and keeps at most 64 characters, the same limit as the dialog's note field, so a
// note typed elsewhere is cut the same way.
QString noteText(const QString& typed) { return typed.trimmed().left(64); }

}  // namespace

// Built on first use and kept for the program's life; callers hold references to this single
// object.
const AccountSide& AccountSide::customer() {
    static const AccountSide s = makeCustomer();
    return s;
}

const AccountSide& AccountSide::supplier() {
    static const AccountSide s = makeSupplier();
    return s;
}

// ---- Lists and reports ----------------------------------------------------------------------------

void openDetailReport(DataQuery* q, const AccountSide& side, const QString& d1, const QString& d2,
                      const PartnerFilter& partner) {
    // The "open" parameter fills the carried-forward line's way, kind and text columns with the
    // opening text.
    QVariantMap p{{QStringLiteral("t"), side.kType},
                  {QStringLiteral("d1"), d1},
                  {QStringLiteral("d2"), periodEnd(d2)},
                  {QStringLiteral("open"), side.openingText}};
    // Only non-forbidden partners (forbid column 0) appear in the detail report, through the join
    // below.
    const QString cond = partnerCondition(side, partner, QStringLiteral("a.k_ghskh"), p);
    const QString join = QStringLiteral("from jxc_ysyfk a,%1 b where a.k_ghskh=b.%2 and b.%3=0 ")
                             .arg(side.partnerTable, side.snCol(), side.forbidCol());
    // The carried-forward line: the balance after the account's last row before d1
    // (latest date, then highest id).
    const QString sql =
        QStringLiteral(
            "select * from (select a.id,a.k_ghskh,'' as a_name,'' as u_sn,:open as k_fkfs,0 as k_sfje,0 as k_yhje,"
            "a.k_ljje as k_qcje,a.k_ljje,0 as k_yfje,'' as k_type,:open as k_djlx,:open as k_djtxt,'' as k_note,"
            "null as k_flag,:d1 as k_rq,'' as gl_djh,b.%1,1 as dsort %2"
            "and a.id in (select id from (select id,row_number() over (partition by k_ghskh "
            "order by k_rq desc,id desc) as rn from jxc_ysyfk where k_type=:t and k_rq<:d1) r where rn=1) %3"
            " union all "
            "select a.id,a.k_ghskh,a.a_name,a.u_sn,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,a.k_yfje,a.k_type,"
            "a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,b.%1,2 as dsort %2"
            "and a.k_type=:t and a.k_rq>=:d1 and a.k_rq<=:d2 %3"
            ") x order by k_ghskh,k_rq,dsort,id")
            .arg(side.nameCol(), join, cond);
    // Within a partner, rows sort by date and then dsort. The carried-forward line is dated d1
    // with dsort 1, so it comes before any period row stamped exactly d1. A partner with no row
    // before d1 gets no such line; its first line is its first period row.
    openQuery(q, sql, p);
}

// Partners without rows in the period are absent, because the inner grouping only yields partners
// that have rows. The outstanding figure wfje is due minus paid per row, summed, so 300 due and
// 120 paid gives 180.
void openSummaryReport(DataQuery* q, const AccountSide& side, const QString& d1, const QString& d2,
                       const PartnerFilter& partner) {
    QVariantMap p{{QStringLiteral("t"), side.kType}, {QStringLiteral("d1"), d1}, {QStringLiteral("d2"), periodEnd(d2)}};
    const QString cond = partnerCondition(side, partner, QStringLiteral("k_ghskh"), p);
    const QString sql =
        QStringLiteral(
            "select a.%1,b.k_ghskh,b.yfje,b.sfje,b.wfje from %2 a,(select k_ghskh,sum(k_yfje) as yfje,"
            "sum(k_sfje) as sfje,sum(k_yfje-k_sfje) as wfje from jxc_ysyfk where k_type=:t and k_rq>=:d1 "
            "and k_rq<=:d2 %3 group by k_ghskh) b where a.%4=b.k_ghskh and a.%5=0 order by a.%4")
            .arg(side.nameCol(), side.partnerTable, cond, side.snCol(), side.forbidCol());
    openQuery(q, sql, p);
}

// Lists only rows whose kind code equals the given kind's djlx, which keeps registrations and
// payments in separate lists.
void openEntryList(DataQuery* q, const AccountSide& side, const EntryKind& kind, const QString& d1,
                   const QString& d2, const PartnerFilter& partner) {
    QVariantMap p{{QStringLiteral("t"), side.kType},
                  {QStringLiteral("lx"), kind.djlx},
                  {QStringLiteral("d1"), d1},
                  {QStringLiteral("d2"), periodEnd(d2)}};
    const QString cond = partnerCondition(side, partner, QStringLiteral("a.k_ghskh"), p);
    const QString sql = QStringLiteral(
                            "select a.*,c.%1 from jxc_ysyfk a,%2 c where a.k_ghskh=c.%3 and a.k_type=:t "
                            "and a.k_djlx=:lx and a.k_rq>=:d1 and a.k_rq<=:d2 %4 order by a.id desc")
                            .arg(side.nameCol(), side.partnerTable, side.snCol(), cond);
    openQuery(q, sql, p);
}

// The same matching as partnerCondition, but applied directly to the partner table, limited to
// non-forbidden partners and ordered by id.
void openPartnerPicker(DataQuery* q, const AccountSide& side, const QString& text) {
    QVariantMap p;
    QString where = QStringLiteral("%1=0").arg(side.forbidCol());
    if (!text.trimmed().isEmpty()) {
        const QStringList forms = escapedSearchForms(text);
        QStringList alts;
        for (int i = 0; i < forms.size(); ++i) {
            const QString name = QStringLiteral("pk%1").arg(i);
            p.insert(name, likeAnywhere(forms[i]));
            for (const QString& field : side.pickerFields)
                alts << QStringLiteral("%1 like :%2 escape '\\'").arg(field, name);
        }
        where += QStringLiteral(" and (%1)").arg(alts.join(QStringLiteral(" or ")));
    }
    openQuery(q, QStringLiteral("select * from %1 where %2 order by id").arg(side.partnerTable, where), p);
}

// ---- Hand-entered rows --------------------------------------------------------------------------------

QString partnerBalance(const AccountSide& side, const QString& sn) {
    // The balance is the running total stored on the latest row, by date and then highest id, so
    // two rows on the same date resolve to the one inserted last.
    const QString v = getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:sn "
                                                 "order by k_rq desc,id desc limit 1"),
                                  {{QStringLiteral("t"), side.kType}, {QStringLiteral("sn"), sn}});
    return v.isEmpty() ? QStringLiteral("0") : v;
}

// The generic figure check runs first and its message wins. An amount that rounds to zero at
// stored precision is then refused with the kind's own message.
QString entryRefusal(const EntryKind& kind, const EntryValues& v) {
    if (const QString r = figureRefusal(kind.djtxt, {{QStringLiteral("金额"), v.amount}}); !r.isEmpty())
        return r;
    if (roundStored(v.amount) == 0.0) return kind.msgZero;
    return {};
}

// The partner check is skipped for an empty partner; addEntryOnce refuses that case separately
// with msgNoPartner.
QString entryRefusal(const AccountSide& side, const EntryKind& kind, const EntryValues& v) {
    if (const QString r = entryRefusal(kind, v); !r.isEmpty()) return r;
    // A row of a partner that does not exist would be an account nobody can see or settle.
    if (!v.partner.isEmpty() &&
        getSqlValue(QStringLiteral("select count(*) from %1 where %2=:sn").arg(side.partnerTable, side.snCol()),
                    {{QStringLiteral("sn"), v.partner}})
                .toInt() == 0)
        return QStringLiteral("%1‘%2’不存在！").arg(side.noun, v.partner);
    return {};
}

namespace {
// The entry operations refuse on their own too: no caller can store what the dialog refuses.
void refuseEntry(const AccountSide& side, const EntryKind& kind, const EntryValues& v) {
    // Turns a refusal into a DbError, so the surrounding transaction is not committed and nothing
    // is written.
    if (const QString r = entryRefusal(side, kind, v); !r.isEmpty()) throw DbError(r);
}
}  // namespace

namespace {
// The key of an entry's partner ledger.
QString entryKey(const AccountSide& side, const QString& partner) { return partnerKey(side.kType, partner); }

// The partner of a stored entry ("" when it is gone).
QString entryPartner(const AccountSide& side, qint64 id) {
    // Yields "" when the row is gone or belongs to the other side. The lock then falls on the
    // empty partner's key and the row lookup that follows decides the outcome.
    return getSqlValue(QStringLiteral("select k_ghskh from jxc_ysyfk where id=:id and k_type=:t"),
                       {{QStringLiteral("id"), id}, {QStringLiteral("t"), side.kType}});
}

// The stored amount is rounded once here and that rounded value feeds both the amount column and
// the running balance.
qint64 addEntryOnce(const AccountSide& side, const EntryKind& kind, const EntryValues& v, QString* djh) {
    const double amount = roundStored(v.amount);
    DbTransaction tx;
    if (v.partner.isEmpty()) throw DbError(side.msgNoPartner);
    refuseEntry(side, kind, v);
    // The balance the partner had before this date is the base of the new row's running total.
    const double before = getLjje(v.partner, side.kType, QStringLiteral("0"), v.date).toDouble();
    // The number the operator saw is kept unless another entry took it meanwhile.
    QString number = v.number.trimmed();
    // The typed number is kept only if it is non-empty, carries this kind's prefix and is not yet
    // in the ledger; otherwise a fresh one is drawn.
    if (number.isEmpty() || !number.startsWith(kind.djlx) ||
        !getSqlValue(QStringLiteral("select 1 from jxc_ysyfk where gl_djh=:n limit 1"), {{QStringLiteral("n"), number}})
             .isEmpty())
        number = getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), kind.djlx);
    // Another desk drawing the same number waits here and then finds it used.
    KeyedWork::lockCurrent({numberKey(number)});
    // After taking the number's lock the number is checked again. Each time another writer stored
    // it meanwhile, a new number is drawn and locked, until one is free.
    while (!getSqlValue(QStringLiteral("select 1 from jxc_ysyfk where gl_djh=:n limit 1"), {{QStringLiteral("n"), number}})
                .isEmpty()) {
        number = getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), kind.djlx);
        KeyedWork::lockCurrent({numberKey(number)});
    }
    // Opening and discount columns are written as 0 and u_sn as empty. The paid flag chooses the
    // column: a registration of 200 on a balance of 500 stores k_yfje 200 and k_ljje 700 with flag
    // 1, while a payment of 200 stores k_sfje 200 and k_ljje 300 with flag -1.
    const qint64 id = insertLedgerRows(
        {QStringLiteral("jxc_ysyfk"),
         QStringLiteral("gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,k_note,u_sn,"
                        "a_name,k_ghskh"),
         QStringLiteral(":djh,:rq,:fkfs,:yf,:sf,0,0,:lj,:flag,:t,:lx,:txt,:note,'',:a,:sn"), {}, {}, true},
            {{QStringLiteral("djh"), number},
             {QStringLiteral("rq"), v.date},
             {QStringLiteral("fkfs"), kind.fkfs},
             {QStringLiteral("yf"), kind.paid ? 0.0 : amount},
             {QStringLiteral("sf"), kind.paid ? amount : 0.0},
             {QStringLiteral("lj"), roundStored(kind.paid ? before - amount : before + amount)},
             {QStringLiteral("flag"), kind.paid ? -1 : 1},
             {QStringLiteral("t"), side.kType},
             {QStringLiteral("lx"), kind.djlx},
             {QStringLiteral("txt"), kind.djtxt},
             {QStringLiteral("note"), noteText(v.note)},
             {QStringLiteral("a"), G.CurrentAdmin},
             {QStringLiteral("sn"), v.partner}});
    // Later rows of the partner carry totals that ignored this row, so they are recomputed from
    // its date before the commit.
    updateLjje(v.partner, side.kType, v.date);
    tx.commit();
    // The number is handed back only after the commit, so a failed attempt leaves the caller's
    // string untouched.
    if (djh) *djh = number;
    return id;
}

void modifyEntryOnce(const AccountSide& side, const EntryKind& kind, qint64 id, const EntryValues& v) {
    DbTransaction tx;
    // Locks the partner of the stored row, which can differ from v.partner since the update never
    // changes k_ghskh.
    KeyedWork::lockCurrent({entryKey(side, entryPartner(side, id))});
    refuseEntry(side, kind, v);
    DataQuery* q = F_DataModule->QuerySelect;
    // The row must also be of this kind. A row of the other kind, another side or a deleted row
    // all end in the "no longer exists" error.
    openQuery(q, QStringLiteral("select k_rq,k_ghskh from jxc_ysyfk where id=:id and k_type=:t and k_djlx=:lx"),
              {{QStringLiteral("id"), id}, {QStringLiteral("t"), side.kType}, {QStringLiteral("lx"), kind.djlx}});
    if (q->isEmpty()) {
        q->close();
        throw DbError(QStringLiteral("该记录已不存在！"));
    }
    const QString oldDate = q->asString(QStringLiteral("k_rq"));
    const QString partner = q->asString(QStringLiteral("k_ghskh"));
    q->close();
    // Editing a paid row also clears k_fkfs; registration rows keep their way text.
    const QString fkfs = kind.paid ? QStringLiteral(",k_fkfs=''") : QString();
    // Only the kind's own amount column changes, so a registration's k_sfje and a payment's k_yfje
    // stay as they were.
    execSql(QStringLiteral("update jxc_ysyfk set a_name=:a,u_sn='',%1=:je%2,k_note=:note,k_rq=:rq where id=:id")
                .arg(kind.amountColumn(), fkfs),
            {{QStringLiteral("a"), G.CurrentAdmin},
             {QStringLiteral("je"), roundStored(v.amount)},
             {QStringLiteral("note"), noteText(v.note)},
             {QStringLiteral("rq"), v.date},
             {QStringLiteral("id"), id}});
    // Dates compare as text, which works for the yyyy-MM-dd form. The earlier of the old and new
    // dates is used so that moving a row later also removes it from the balances between the two
    // dates.
    updateLjje(partner, side.kType, qMin(oldDate, v.date));
    tx.commit();
}

void deleteEntryOnce(const AccountSide& side, qint64 id) {
    DbTransaction tx;
    KeyedWork::lockCurrent({entryKey(side, entryPartner(side, id))});
    DataQuery* q = F_DataModule->QuerySelect;
    openQuery(q, QStringLiteral("select k_rq,k_ghskh from jxc_ysyfk where id=:id and k_type=:t"),
              {{QStringLiteral("id"), id}, {QStringLiteral("t"), side.kType}});
    if (q->isEmpty()) {
        q->close();
        // The transaction is left without a commit, so the lookup writes nothing.
        return;  // already gone: nothing to recompute
    }
    const QString date = q->asString(QStringLiteral("k_rq"));
    const QString partner = q->asString(QStringLiteral("k_ghskh"));
    q->close();
    // Read the date and partner before deleting; after the delete they can no longer be looked up
    // for the recomputation.
    execSql(QStringLiteral("delete from jxc_ysyfk where id=:id"), {{QStringLiteral("id"), id}});
    updateLjje(partner, side.kType, date);
    tx.commit();
}
}  // namespace

// Each entry waits only for work on the same partner; a clash the server resolved runs it again.
qint64 addEntry(const AccountSide& side, const EntryKind& kind, const EntryValues& v, QString* djh) {
    // The lock set is taken fresh on each run of the lambda. It covers the partner and the typed
    // number, so two desks offering the same previewed number wait for each other.
    return runRetrying([&] {
        KeyedWork work({entryKey(side, v.partner), numberKey(v.number.trimmed())});
        return addEntryOnce(side, kind, v, djh);
    });
}

void modifyEntry(const AccountSide& side, const EntryKind& kind, qint64 id, const EntryValues& v) {
    runRetrying([&] {
        // Both the stored partner and the partner in the new values are locked.
        KeyedWork work({entryKey(side, entryPartner(side, id)), entryKey(side, v.partner)});
        modifyEntryOnce(side, kind, id, v);
    });
}

void deleteEntry(const AccountSide& side, qint64 id) {
    runRetrying([&] {
        // The partner is looked up before locking and again inside deleteEntryOnce under the lock;
        // a row deleted in between returns quietly.
        KeyedWork work({entryKey(side, entryPartner(side, id))});
        deleteEntryOnce(side, id);
    });
}
