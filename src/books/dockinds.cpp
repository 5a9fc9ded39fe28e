// The nine stock-document kinds described as data: tables, column prefixes, number prefix, ledger
// kind, signs, partner and the rules their operations follow.
#include "books/docengine.h"

#include <QHash>

namespace {

// The document tables name their columns after one prefix each: "j_status", "jh_dj" and so on.
void headColumns(DocKind& k, const QString& p, const QString& dateCol) {
    // The date column is passed separately because its name differs per kind (j_jhrq, th_thrq,
    // ls_xsrq); the other four follow the prefix, so "th" gives th_status, th_checker, th_chkrq
    // and th_note.
    k.colDate = dateCol;
    k.colStatus = p + QStringLiteral("_status");
    k.colChecker = p + QStringLiteral("_checker");
    k.colChkrq = p + QStringLiteral("_chkrq");
    k.colNote = p + QStringLiteral("_note");
}
// Payable and paid, and where the table has them the discount and the settlement mode.
void moneyColumns(DocKind& k, const QString& p, bool discount, bool settle) {
    // With prefix "j" and both flags set this yields j_yfje, j_sfje, j_yhje and j_jsfs; a flag
    // left false keeps that column "", which the rest of the code reads as the kind having none.
    k.colPayable = p + QStringLiteral("_yfje");
    k.colPaid = p + QStringLiteral("_sfje");
    if (discount) k.colDiscount = p + QStringLiteral("_yhje");
    if (settle) k.colSettle = p + QStringLiteral("_jsfs");
}
// The line prefix need not match the header prefix: the purchase receipt uses "j" for its header
// but "jh" for its lines, giving jh_dj, jh_sl and jh_zje.
void lineColumns(DocKind& k, const QString& p) {
    k.colPrice = p + QStringLiteral("_dj");
    k.colQty = p + QStringLiteral("_sl");
    k.colAmount = p + QStringLiteral("_zje");
}

// Fields not set in a case keep the DocKind defaults, e.g. ledgerSign 1, pendingSetsPaid true,
// basketSkipsPresent true and stockTakeGuard true, so each case lists only where its kind differs.
DocKind makeKind(DocKindId id) {
    DocKind k;
    k.id = id;
    switch (id) {
    case DocKindId::Cgjh:
        k.name = QStringLiteral("采购入库单");
        k.prefix = QStringLiteral("CJ");
        k.glFlag = QStringLiteral("cj");
        k.headTable = QStringLiteral("jxc_jhd");
        k.lineTable = QStringLiteral("jxc_jhsp");
        headColumns(k, QStringLiteral("j"), QStringLiteral("j_jhrq"));
        moneyColumns(k, QStringLiteral("j"), true, true);
        lineColumns(k, QStringLiteral("jh"));
        k.partner = DocPartner::Supplier;
        k.partnerCol = QStringLiteral("ghs_sn");
        k.accountType = QStringLiteral("ghs");
        k.accountCode = QStringLiteral("CJ");
        k.accountText = QStringLiteral("采购进货单");
        k.settleRewritesHeader = true;
        k.goodsRule = GoodsRule::PurchaseReceipt;
        k.auditSkipsBalancing = true;
        k.unauditSkipsBalancing = true;
        k.pendingIncludesBalancing = true;
        // Purchase receipts leave the stored paid amount alone when their lines change while
        // unaudited.
        k.pendingSetsPaid = false;
        k.auditLog = QStringLiteral("进货单%1通过审核，共%2种商品");
        k.unauditLog = QStringLiteral("取消审核采购入库单：%1");
        k.saveLog = QStringLiteral("增加未审核进货单%1，共%2种商品");
        break;
    case DocKindId::Cgth:
        k.name = QStringLiteral("采购退货单");
        k.prefix = QStringLiteral("CT");
        k.glFlag = QStringLiteral("ct");
        k.headTable = QStringLiteral("jxc_thd");
        k.lineTable = QStringLiteral("jxc_thsp");
        headColumns(k, QStringLiteral("th"), QStringLiteral("th_thrq"));
        moneyColumns(k, QStringLiteral("th"), false, true);
        lineColumns(k, QStringLiteral("th"));
        // A return books negated quantities and amounts in the ledger and stores its header
        // amounts negated; its table has no discount column, hence the false passed to
        // moneyColumns above.
        k.ledgerSign = -1;
        k.amountSign = -1;
        k.partner = DocPartner::Supplier;
        k.partnerCol = QStringLiteral("ghs_sn");
        k.accountType = QStringLiteral("ghs");
        k.accountCode = QStringLiteral("CT");
        k.accountText = QStringLiteral("采购退货单");
        k.goodsRule = GoodsRule::PurchaseReturn;
        k.pendingPaidFollowsFull = true;
        // Returning goods to the supplier takes them out of stock, so a line larger than the stock
        // is refused unless cs_kc allows it.
        k.stockCoverGuard = true;
        k.auditLog = QStringLiteral("采购退货单%1通过审核，共%2种商品");
        k.unauditLog = QStringLiteral("取消审核采购退货单：%1");
        k.saveLog = QStringLiteral("增加未审核退货单%1，共%2种商品");
        break;
    case DocKindId::Spxs:
        k.name = QStringLiteral("商品销售单");
        k.prefix = QStringLiteral("XS");
        k.glFlag = QStringLiteral("xs");
        k.headTable = QStringLiteral("jxc_lsxsd");
        k.lineTable = QStringLiteral("jxc_lsxssp");
        headColumns(k, QStringLiteral("ls"), QStringLiteral("ls_xsrq"));
        moneyColumns(k, QStringLiteral("ls"), true, true);
        lineColumns(k, QStringLiteral("ls"));
        k.colRate = QStringLiteral("ls_dzl");
        // coalesce keeps the goods name intact when t_zp is NULL instead of turning the whole name
        // NULL.
        k.exprName = QStringLiteral("d.g_name||coalesce(b.t_zp,'')");
        // Profit is amount minus quantity at average cost: ls_zje 120, ls_sl 10, g_pjjj 9 gives
        // 30.
        k.exprProfit = QStringLiteral("b.ls_zje-b.ls_sl*d.g_pjjj");
        k.copySerials = true;
        k.partner = DocPartner::Customer;
        k.partnerCol = QStringLiteral("kh_sn");
        k.accountType = QStringLiteral("kh");
        k.accountCode = QStringLiteral("XS");
        k.accountText = QStringLiteral("商品销售单");
        k.settleRewritesHeader = true;
        k.goodsRule = GoodsRule::Sale;
        k.auditSkipsBalancing = true;
        k.recalcBeforeDelete = true;
        k.pendingIncludesBalancing = true;
        k.pendingPaidFollowsFull = true;
        // A sale takes every basket line even for goods already on it, since gift and sold lines
        // of the same goods coexist.
        k.basketSkipsPresent = false;
        // The two lists pair by position (nine each), so ts_zje fills both ls_zje and ls_zhje;
        // adding a column means adding its value at the same place.
        k.basketColumns = QStringLiteral("ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp");
        k.basketValues = QStringLiteral("ts_dj,ts_sl,ts_zje,g_sn,a_name,ts_dzl,ts_zje,t_ph,coalesce(t_zp,'')");
        k.auditLog = QStringLiteral("审核销售单%1，共%2种商品");
        k.unauditLog = QStringLiteral("取消审核商品销售单：%1");
        k.saveLog = QStringLiteral("增加未审核销售单%1，共%2种商品");
        break;
    case DocKindId::Xsth:
        k.name = QStringLiteral("顾客退货单");
        k.prefix = QStringLiteral("XT");
        k.glFlag = QStringLiteral("xt");
        k.headTable = QStringLiteral("jxc_xsthd");
        k.lineTable = QStringLiteral("jxc_xsthsp");
        headColumns(k, QStringLiteral("th"), QStringLiteral("th_xsrq"));
        moneyColumns(k, QStringLiteral("th"), false, true);
        lineColumns(k, QStringLiteral("th"));
        k.colRate = QStringLiteral("th_dzl");
        k.ledgerSign = -1;
        k.amountSign = -1;
        // The customer return's profit has the sale's sign reversed: th_sl 2, g_pjjj 9, th_zje 24
        // gives 18 − 24 = −6.
        k.exprProfit = QStringLiteral("b.th_sl*d.g_pjjj-b.th_zje");
        k.copySerials = true;
        k.partner = DocPartner::Customer;
        k.partnerCol = QStringLiteral("kh_sn");
        k.accountType = QStringLiteral("kh");
        k.accountCode = QStringLiteral("XT");
        k.accountText = QStringLiteral("顾客退货单");
        k.goodsRule = GoodsRule::SaleReturn;
        k.recalcBeforeDelete = true;
        k.pendingPaidFollowsFull = true;
        // Nine columns paired with nine values; th_zhje is again filled from ts_zje.
        k.basketColumns = QStringLiteral("th_dj,th_sl,th_zje,th_dzl,th_zhje,g_sn,a_name,g_xlh,t_ph");
        k.basketValues = QStringLiteral("ts_dj,ts_sl,ts_zje,ts_dzl,ts_zje,g_sn,a_name,g_xlh,t_ph");
        k.auditLog = QStringLiteral("顾客退货单%1通过审核，共%2种商品");
        k.unauditLog = QStringLiteral("取消审核顾客退货单：%1");
        k.saveLog = QStringLiteral("增加未审核顾客退货单%1，共%2种商品");
        break;
    case DocKindId::Scrk:
    // Both production kinds share jxc_scrkd, so sc_flag 1 or −1 on header and lines tells them
    // apart, and kindScope adds that condition to every header query.
    case DocKindId::Sctk: {
        const bool receipt = id == DocKindId::Scrk;
        k.name = receipt ? QStringLiteral("生产入库单") : QStringLiteral("次品返工单");
        k.prefix = receipt ? QStringLiteral("SC") : QStringLiteral("ST");
        k.glFlag = receipt ? QStringLiteral("sc") : QStringLiteral("st");
        k.headTable = QStringLiteral("jxc_scrkd");
        k.lineTable = QStringLiteral("jxc_scrksp");
        headColumns(k, QStringLiteral("sc"), QStringLiteral("sc_rq"));
        // Their table holds only payable and paid: sc_yfje and sc_sfje, with no discount or
        // settlement column.
        moneyColumns(k, QStringLiteral("sc"), false, false);
        k.headFlagCol = QStringLiteral("sc_flag");
        k.headFlag = receipt ? 1 : -1;
        lineColumns(k, QStringLiteral("sc"));
        k.lineFlagCol = QStringLiteral("sc_flag");
        k.lineFlag = receipt ? 1 : -1;
        k.ledgerSign = receipt ? 1 : -1;
        k.amountSign = receipt ? 1 : -1;
        k.partner = DocPartner::Department;
        k.partnerCol = QStringLiteral("de_sn");
        k.goodsRule = receipt ? GoodsRule::ProductionReceipt : GoodsRule::ProductionReturn;
        k.recalcBeforeDelete = true;
        k.pendingOldestFirst = true;
        k.pendingSetsPaid = true;
        // The name is joined in now while %1 and %2 stay in the text, to be filled with the number
        // and line count when the log is written.
        k.auditLog = k.name + QStringLiteral("%1通过审核，共%2种商品");
        k.unauditLog = QStringLiteral("取消审核") + k.name + QStringLiteral("：%1");
        k.saveLog = receipt ? QStringLiteral("增加未审核生产入库单%1，共%2种商品")
                            : QStringLiteral("增加次品返工商品%1，共%2种商品");
        break;
    }
    case DocKindId::Bmly:
    // Requisitions and returns share jxc_bmlyd, whose header has no flag column, so headByPrefix
    // makes kindScope tell them apart by the LY or LT number prefix; their lines still carry
    // ly_flag.
    case DocKindId::Bmth: {
        const bool out = id == DocKindId::Bmly;
        k.name = out ? QStringLiteral("部门领用单") : QStringLiteral("部门退回单");
        k.prefix = out ? QStringLiteral("LY") : QStringLiteral("LT");
        k.headByPrefix = true;
        k.glFlag = out ? QStringLiteral("ly") : QStringLiteral("lt");
        k.headTable = QStringLiteral("jxc_bmlyd");
        k.lineTable = QStringLiteral("jxc_bmlysp");
        headColumns(k, QStringLiteral("ly"), QStringLiteral("ly_rq"));
        // colPaid, colDiscount and colSettle stay "", so nothing paid or settled is stored for
        // these kinds.
        k.colPayable = QStringLiteral("ly_zje");  // the header holds one total, nothing paid
        lineColumns(k, QStringLiteral("ly"));
        k.lineFlagCol = QStringLiteral("ly_flag");
        k.lineFlag = out ? 1 : -1;
        k.ledgerSign = out ? 1 : -1;
        k.amountSign = out ? 1 : -1;
        k.partner = DocPartner::Department;
        k.partnerCol = QStringLiteral("de_sn");
        k.goodsRule = out ? GoodsRule::Requisition : GoodsRule::DeptReturn;
        k.recalcBeforeDelete = true;
        k.pendingOldestFirst = true;
        k.auditLog = k.name + QStringLiteral("%1通过审核，共%2种商品");
        k.unauditLog = QStringLiteral("取消审核") + k.name + QStringLiteral("：%1");
        k.saveLog = QStringLiteral("增加未审核") + k.name + QStringLiteral("%1，共%2种商品");
        break;
    }
    case DocKindId::Kcpd:
        k.name = QStringLiteral("库存盘点单");
        k.prefix = QStringLiteral("PD");
        k.glFlag = QStringLiteral("pd");
        k.headTable = QStringLiteral("jxc_kcpd");
        k.lineTable = QStringLiteral("jxc_kcpdsp");
        headColumns(k, QStringLiteral("pd"), QStringLiteral("pd_rq"));
        // No price or amount column is set: the ledger row derives both from the counted quantity
        // pd_sl and the stock quantity kc_sl through the expressions below.
        k.colQty = QStringLiteral("pd_sl");  // counted; priced at the average cost at audit
        k.exprPrice = QStringLiteral("d.g_pjjj");
        k.exprQty = QStringLiteral("b.pd_sl-b.kc_sl");
        // Counted 8 against a stock of 10 at average cost 5 books quantity −2 and amount −10; a
        // count above the stock books a positive difference.
        k.exprAmount = QStringLiteral("d.g_pjjj*(b.pd_sl-b.kc_sl)");
        k.exprSysl = QStringLiteral("b.pd_sl-b.kc_sl");
        // Every line is booked, whether its goods has a supplier or not.
        k.exprPartnerSn = QStringLiteral("coalesce(d.ghs_sn,'')");
        // These expressions are SQL text, so the fixed values are quoted SQL string literals.
        k.exprPartnerName = QStringLiteral("'库存盘点'");
        k.exprNote = QStringLiteral("'库存盘点'");
        k.exprPjjj = QStringLiteral("0");
        k.exprPh = QStringLiteral("''");
        k.goodsRule = GoodsRule::StockTake;
        // The stock-take is itself what checkKcpdBeforeAudit guards against, so it skips that
        // check and applies its own date guards at save, audit and un-audit instead.
        k.stockTakeGuard = false;
        k.stockTakeDates = true;
        k.recalcBeforeDelete = true;
        // The header keeps the sums of the lines' pd_sl and kc_sl, written at save and rewritten
        // while unaudited.
        k.pendingSumColumns = {QStringLiteral("pd_sl"), QStringLiteral("kc_sl")};
        k.basketColumns = QStringLiteral("pd_sl,kc_sl,g_sn,a_name");
        // Paired by position with the columns above: ts_sl fills pd_sl and ts_dj fills kc_sl.
        k.basketValues = QStringLiteral("ts_sl,ts_dj,g_sn,a_name");
        k.auditLog = QStringLiteral("库存盘点单通过%1审核，共%2个商品");
        k.unauditLog = QStringLiteral("取消审核库存盘点单：%1");
        k.saveLog = QStringLiteral("增加库存盘点单%1，共%2种商品");
        break;
    }
    return k;
}

}  // namespace

const DocKind& docKind(DocKindId id) {
    // The table is built once on the first call, from the ids of allDocKinds, keyed by each id's
    // int value; it is never changed afterwards, so the returned reference stays valid for the
    // rest of the program.
    static const QHash<int, DocKind> kinds = [] {
        QHash<int, DocKind> h;
        for (DocKindId k : allDocKinds()) h.insert(int(k), makeKind(k));
        return h;
    }();
    // Every DocKindId value appears in allDocKinds, so each id has an entry here.
    return *kinds.find(int(id));
}

const QList<DocKindId>& allDocKinds() {
    // The list follows the enum's order, which is the order callers iterating over all kinds see.
    static const QList<DocKindId> all{DocKindId::Cgjh, DocKindId::Cgth, DocKindId::Spxs,
                                      DocKindId::Xsth, DocKindId::Scrk, DocKindId::Sctk,
                                      DocKindId::Bmly, DocKindId::Bmth, DocKindId::Kcpd};
    return all;
}

QString kindScope(const DocKind& k, const QString& alias) {
    // An empty alias gives unqualified column names; "c" gives "c.".
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString w;
    // The first arg fills %1 and %2, the second %3: Sctk with alias "c" gives " and c.sc_flag=-1".
    if (!k.headFlagCol.isEmpty()) w += QStringLiteral(" and %1%2=%3").arg(a, k.headFlagCol).arg(k.headFlag);
    // A number of the other kind is no document of this one: booking it would move stock backwards.
    if (k.headByPrefix) w += QStringLiteral(" and substr(%1gl_djh,1,%2)='%3'").arg(a).arg(k.prefix.size()).arg(k.prefix);
    // Kinds with a header table of their own get "", so callers can append the result
    // unconditionally.
    return w;
}
