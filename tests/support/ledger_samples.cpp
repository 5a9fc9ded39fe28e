/*
 * Builds goods, partners and documents through the document engine. addSampleLines writes a
 * document's lines under a fresh number and sums their amounts. saveSampleHeader saves the header
 * through saveHeader, and bookDocument chains the two and then audits. bookStockTake instead fills
 * the jxc_tempspxf basket and moves it into a stock-take document. Failed saves and audits are
 * recorded with EXPECT_TRUE, so the test fails but the code goes on.
 */
#include "support/ledger_samples.h"

#include "books/balances.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dataquery.h"
#include "core/helpers.h"
#include "masterdata/goodsops.h"

#include <gtest/gtest.h>

void makeSampleGoods(const QString& code, const QString& name, double openingQty, double openingCost) {
    GoodsRecord r;
    r.sn = code;
    r.name = name;
    r.gcCid = QStringLiteral("2");
    r.gcSn = QStringLiteral("1000");
    r.dwName = QStringLiteral("个");
    r.jj = openingCost;
    r.kc = openingQty;
    r.pjjj = openingCost;
    r.hyj = openingQty * openingCost;
    addGoods(r);
}

namespace {
QString makePartner(const QString& p, const QString& name, const QString& code) {
    // "kh" selects jxc_khxx and any other prefix selects jxc_ghsxx. The prefix also starts every
    // column name, such as kh_sn or ghs_sn.
    const QString table = QStringLiteral("jxc_%1").arg(p == QLatin1String("kh") ? "khxx" : "ghsxx");
    // With no code given, getNewSn picks a fresh number from the table's <prefix>_sn column.
    const QString sn = code.isEmpty() ? getNewSn(table, p + QStringLiteral("_sn")) : code;
    execSql(QStringLiteral("insert into %2 (%1_sn,%1_name,%1_jm,%1_lxr,%1_tele,%1_address,%1_lwje,%1_default,%1_forbid,"
                           "%1_pl) values (:sn,:n,:jm,'王五','0755-1234','深圳南山',0,0,0,0)")
                .arg(p, table),
            {{"sn", sn}, {"n", name}, {"jm", getPyjm(name)}});
    return sn;
}

// A select with limit 0 yields the column names without any rows. Callers use it to write only the
// columns a table has, so one routine serves every document kind.
QStringList columnsOf(const QString& table) {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select * from %1 limit 0").arg(table));
    q.open();
    return q.fieldNames();
}
}  // namespace

QString makeSampleSupplier(const QString& name, const QString& code) { return makePartner("ghs", name, code); }
QString makeSampleCustomer(const QString& name, const QString& code) { return makePartner("kh", name, code); }

QString bookDocument(DocKindId kind, const QString& partner, const QString& date, const QList<SampleLine>& lines,
                     std::optional<double> paid, int settle) {
    const QString djh = saveSampleDocument(kind, partner, date, lines, paid, settle);
    // The audit runs only after the header is saved, because the header gives the document its
    // partner, date and totals.
    const DocResult audited = auditDocument(kind, djh);
    EXPECT_TRUE(audited.ok) << audited.message.toStdString();
    return djh;
}

QString addSampleLines(DocKindId kind, const QString& date, const QList<SampleLine>& lines, double* total) {
    const DocKind& k = docKind(kind);
    const QString djh = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, date);
    // The lines table is read once per document, not once per line.
    const QStringList lineCols = columnsOf(k.lineTable);
    *total = 0;
    for (const SampleLine& l : lines) {
        // Each amount is rounded before it is stored and summed, so `total` equals the sum of the
        // stored line amounts.
        const double amount = roundStored(l.qty * l.price);
        QVariantMap v{{"gl_djh", djh}, {"g_sn", l.goods}, {k.colPrice, l.price}, {k.colQty, l.qty},
                      {k.colAmount, amount}, {"a_name", G.CurrentAdmin}, {"t_ph", ""}};
        if (!k.lineFlagCol.isEmpty()) v.insert(k.lineFlagCol, k.lineFlag);
        // Sale and customer-return lines carry a discount rate and the discounted amount.
        for (const QString& p : {QStringLiteral("ls"), QStringLiteral("th")}) {
            // Sale and return line columns get a discount rate of 1 and a discounted amount equal
            // to the full amount. The checks on the columns' existence keep other kinds' lines
            // free of them.
            if (lineCols.contains(p + "_dzl")) v.insert(p + "_dzl", 1);
            if (lineCols.contains(p + "_zhje")) v.insert(p + "_zhje", amount);
        }
        if (lineCols.contains("t_zp")) v.insert("t_zp", l.gift);
        QStringList cols, names;
        // The column list and the placeholder list come from one pass over the same map, so they
        // always line up.
        for (auto it = v.begin(); it != v.end(); ++it) {
            cols << it.key();
            names << ":" + it.key();
        }
        execSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.lineTable, cols.join(','), names.join(',')), v);
        *total += amount;
    }
    return djh;
}

void saveSampleHeader(DocKindId kind, const QString& djh, const QString& partner, const QString& date, int lineCount,
                      double total, std::optional<double> paid, int settle) {
    const DocKind& k = docKind(kind);
    // A missing `paid` means the document is paid in full.
    const double paidAmount = paid.value_or(total);
    const QStringList headCols = columnsOf(k.headTable);
    QVariantMap fields{{k.partnerCol, partner}, {k.colDate, date}};
    for (const QString& c : {k.colNote, QStringLiteral("ck_sn"), QStringLiteral("u_sn")})
        if (!c.isEmpty() && headCols.contains(c)) fields.insert(c, "");
    for (const QString& c : {QStringLiteral("th_qk"), QStringLiteral("ls_th"), QStringLiteral("ls_yhje")})
        if (headCols.contains(c)) fields.insert(c, 0);
    // amountSign sets the stored sign of payable and paid for each kind.
    if (!k.colPayable.isEmpty()) fields.insert(k.colPayable, k.amountSign * total);
    if (!k.colPaid.isEmpty()) fields.insert(k.colPaid, k.amountSign * paidAmount);
    if (!k.colDiscount.isEmpty()) fields.insert(k.colDiscount, 0.0);
    if (!k.colSettle.isEmpty()) fields.insert(k.colSettle, settle);
    const DocResult saved = saveHeader(kind, djh, fields, lineCount);
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    // For a sale with settlement 0 whose paid amount differs from the total after rounding (total
    // 100, paid 90), addZeroLine receives both amounts.
    if (kind == DocKindId::Spxs && settle == 0 && roundStored(paidAmount - total) != 0)
        addZeroLine(QStringLiteral("xs"), djh, total, paidAmount);
}

QString saveSampleDocument(DocKindId kind, const QString& partner, const QString& date, const QList<SampleLine>& lines,
                           std::optional<double> paid, int settle) {
    double total = 0;
    // The lines must be written first: they create the number, and their sum is the total the
    // header stores.
    const QString djh = addSampleLines(kind, date, lines, &total);
    saveSampleHeader(kind, djh, partner, date, int(lines.size()), total, paid, settle);
    return djh;
}

QString bookStockTake(const QString& date, const QList<std::pair<QString, double>>& counts) {
    const QString djh = getNewDjhForDate(QStringLiteral("jxc_kcpd"), QStringLiteral("gl_djh"), QStringLiteral("PD"), date);
    double counted = 0, book = 0;
    for (const auto& [goods, qty] : counts) {
        // The book stock is read before the stock take changes it. The basket row carries it in
        // ts_dj, with the counted quantity in ts_sl.
        const double kc = getSqlValue("select g_kc from jxc_goods where g_sn=:g", {{"g", goods}}).toDouble();
        execSql("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,a_name) values (:g,:kc,:sl,:a)",
                {{"g", goods}, {"kc", kc}, {"sl", qty}, {"a", G.CurrentAdmin}});
        counted += qty;
        book += kc;
    }
    EXPECT_TRUE(moveBasketToDocument(DocKindId::Kcpd, djh).ok);
    // Clearing this operator's basket rows lets the next stock take start from an empty basket.
    execSql("delete from jxc_tempspxf where a_name=:a", {{"a", G.CurrentAdmin}});
    EXPECT_TRUE(saveHeader(DocKindId::Kcpd, djh,
                           {{"pd_sl", counted}, {"kc_sl", book}, {"pd_rq", date}, {"pd_note", ""}}, int(counts.size()))
                    .ok);
    EXPECT_TRUE(auditDocument(DocKindId::Kcpd, djh).ok);
    return djh;
}

void sampleLedger() {
    // The guard checks S0001, the first code the loop below creates.
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn='S0001'")).isEmpty()) return;
    const QDate today = AppClock::now().date();
    // day(d) is clamped to today, so no date is in the future. On the 1st of a month, day(2) gives
    // the 1st.
    const auto day = [&](int d) { return dateText(QDate(today.year(), today.month(), std::min(d, today.day()))); };
    // lastMonth(d) is the d-th day of the previous month: the first of this month, back one month,
    // plus d−1 days.
    const auto lastMonth = [&](int d) { return dateText(QDate(today.year(), today.month(), 1).addMonths(-1).addDays(d - 1)); };
    const QStringList names{QStringLiteral("不锈钢保温杯"), QStringLiteral("陶瓷马克杯"), QStringLiteral("玻璃水杯"),
                            QStringLiteral("儿童吸管杯"), QStringLiteral("双层隔热杯"), QStringLiteral("咖啡随行杯"),
                            QStringLiteral("运动水壶"), QStringLiteral("茶水分离杯"), QStringLiteral("焖烧罐"),
                            QStringLiteral("真空保温壶"), QStringLiteral("密封饭盒")};
    for (int i = 0; i < names.size(); ++i)
        makeSampleGoods(QStringLiteral("S%1").arg(i + 1, 4, 10, QLatin1Char('0')), names[i], 40 + 5 * i, 12 + i);
    const QString ghs = makeSampleSupplier(QStringLiteral("恒通日用品批发"));
    const QString kh = makeSampleCustomer(QStringLiteral("华联超市"));
    const QString kh2 = makeSampleCustomer(QStringLiteral("阳光便利店"));
    const QString dept = getSqlValue(QStringLiteral("select de_sn from jxc_dept order by id limit 1"));
    for (int i = 0; i < names.size(); ++i) {
        const QString g = QStringLiteral("S%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        bookDocument(DocKindId::Cgjh, ghs, lastMonth(3 + i), {{g, 20.0 + i, 11.5 + i}});
        // Odd i sells to kh and even i sells to kh2.
        bookDocument(DocKindId::Spxs, i % 2 ? kh : kh2, lastMonth(10 + i), {{g, 4.0 + i, 25.0 + i}});
        bookDocument(DocKindId::Cgjh, ghs, day(1), {{g, 10.0 + 2 * i, 12.0 + i}});
        // This month's sale quantity is 3 + (7i mod 11). For i = 2 that is 3 + 3 = 6.
        bookDocument(DocKindId::Spxs, i % 2 ? kh : kh2, day(2), {{g, 3.0 + (i * 7) % 11, 28.0 + i}});
    }
    bookDocument(DocKindId::Cgth, ghs, day(2), {{QStringLiteral("S0001"), 3, 12}});
    bookDocument(DocKindId::Scrk, dept, day(2), {{QStringLiteral("S0002"), 5, 10}});
    bookDocument(DocKindId::Sctk, dept, day(2), {{QStringLiteral("S0002"), 1, 10}});
    bookDocument(DocKindId::Xsth, kh, day(2), {{QStringLiteral("S0003"), 1, 30}});
    bookDocument(DocKindId::Bmly, dept, day(2), {{QStringLiteral("S0004"), 2, 15}});
    bookDocument(DocKindId::Bmth, dept, day(2), {{QStringLiteral("S0004"), 1, 15}});
    // Only S0005 is counted, at 60.
    bookStockTake(day(2), {{QStringLiteral("S0005"), 60}});
}
