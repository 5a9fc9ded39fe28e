/*
 * Helpers for the stock tests. SetUp routes messages to smsgs, stores two money decimals and
 * reloads the parameters, and answers every dialog Accepted. makeGoods and makeClass write master
 * data. saveMovement and saveStockTake insert lines and then call saveHeader with the totals. num,
 * goodsField and ledger read one value and render numbers through numText, so expectations compare
 * text in the program's own format.
 */
#include "inventory/stock_fixture.h"

#include "masterdata/goodsops.h"

void StockFixture::SetUp() {
    AppFixture::SetUp();
    setMessageSeam(&smsgs);
    // The decimal setting is written before loadSystemParams, so the loaded parameters already use
    // two decimals.
    execSql(QStringLiteral("update jxc_xtcs set cs_xsws=2"));
    loadSystemParams();
    setShowFormHook([](QDialog*) { return int(QDialog::Accepted); });
}

void StockFixture::TearDown() { AppFixture::TearDown(); }

void StockFixture::makeClass(const QString& gcSn, const QString& name) {
    // The next gc_cid is one past the largest; on an empty table coalesce gives 0 + 1 = 1.
    const int cid = getSqlValue(QStringLiteral("select coalesce(max(gc_cid),0)+1 from jxc_goodsclass")).toInt();
    execSql(QStringLiteral("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_pid,gc_cid) values (:s,:n,'',1,:c)"),
            {{"s", gcSn}, {"n", name}, {"c", cid}});
}

void StockFixture::makeGoods(const QString& code, const QString& name, double qty, double cost, const QString& gcSn,
                             int zdkc) {
    GoodsRecord r;
    r.sn = code;
    r.name = name;
    r.gcSn = gcSn;
    r.gcCid = getSqlValue(QStringLiteral("select gc_cid from jxc_goodsclass where gc_sn=:s"), {{"s", gcSn}});
    r.dwName = QStringLiteral("个");
    r.jj = cost;
    r.kc = qty;
    r.pjjj = cost;
    // The opening value is qty × cost, for example 10 × 5 = 50, and the average cost starts at the
    // cost.
    r.hyj = qty * cost;
    r.zdkc = zdkc;
    addGoods(r);
}

QString StockFixture::saveMovement(DocKindId kind, const QString& date, const QList<Line>& lines) {
    const DocKind& k = docKind(kind);
    const QString djh = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, date);
    double total = 0;
    for (const Line& l : lines) {
        // Table and column names come from the kind's DocKind, so one insert serves every movement
        // kind; the amount is qty × price.
        execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,%4,%5,a_name,t_ph) values (:n,:g,:p,:q,:z,:f,'admin','')")
                    .arg(k.lineTable, k.colPrice, k.colQty, k.colAmount, k.lineFlagCol),
                {{"n", djh}, {"g", l.goods}, {"p", l.price}, {"q", l.qty}, {"z", l.qty * l.price}, {"f", k.lineFlag}});
        total += l.qty * l.price;
    }
    QVariantMap fields{{"de_sn", "100001"}, {"ck_sn", ""}, {"u_sn", ""}, {k.colDate, date}, {k.colNote, ""}};
    // The header amount carries the kind's sign, so a return of 3 at 5.5 is stored as −16.5; where
    // the kind has a paid column, the paid amount is the same signed total.
    fields[k.colPayable] = k.amountSign * total;
    if (!k.colPaid.isEmpty()) fields[k.colPaid] = k.amountSign * total;
    const DocResult r = saveHeader(kind, djh, fields, int(lines.size()));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return djh;
}

QString StockFixture::saveStockTake(const QString& date, const QList<Line>& counts) {
    const QString djh = getNewDjhForDate(QStringLiteral("jxc_kcpd"), QStringLiteral("gl_djh"), QStringLiteral("PD"), date);
    double pd = 0, kc = 0;
    for (const Line& l : counts) {
        // The book quantity is the goods' stock at save time, so later audits do not change the
        // stored kc_sl.
        const double book = getSqlValue("select g_kc from jxc_goods where g_sn=:g", {{"g", l.goods}}).toDouble();
        execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values (:n,:g,:p,:k,'admin')",
                {{"n", djh}, {"g", l.goods}, {"p", l.qty}, {"k", book}});
        pd += l.qty;
        kc += book;
    }
    const DocResult r = saveHeader(DocKindId::Kcpd, djh, {{"pd_sl", pd}, {"kc_sl", kc}, {"pd_rq", date}, {"pd_note", ""}},
                                   int(counts.size()));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return djh;
}

void StockFixture::audit(DocKindId kind, const QString& djh) {
    const DocResult r = auditDocument(kind, djh);
    // A fatal assertion here ends only this helper; the calling test carries on, although the
    // failure is recorded.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
}

QString StockFixture::num(const QString& sql, const QVariantMap& params) {
    const QString v = getSqlValue(sql, params);
    // No row yields an empty string rather than "0".
    return v.isEmpty() ? QString() : numText(v.toDouble());
}

QString StockFixture::goodsField(const QString& code, const QString& column) {
    return num(QStringLiteral("select %1 from jxc_goods where g_sn=:g").arg(column), {{"g", code}});
}

QString StockFixture::ledger(const QString& djh, const QString& goods, const QString& column) {
    const QString sql = QStringLiteral("select %1 from jxc_goodslist where gl_djh=:n and g_sn=:g").arg(column);
    const QVariantMap p{{"n", djh}, {"g", goods}};
    const QString raw = getSqlValue(sql, p);
    bool isNumber = false;
    raw.toDouble(&isNumber);
    // Text columns such as ghs_name come back raw; numeric ones go through num, which runs the
    // query again and formats the result.
    return isNumber ? num(sql, p) : raw;
}
