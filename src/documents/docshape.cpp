// The descriptions a document window is built from: the partner tables and the standard shape of
// a kind (the purchase receipt's layout over the kind's own tables and texts).
#include "documents/docwindow.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/helpers.h"

using F = GridFormat;

// Fills every field from the supplier table's columns. The defaults are lambdas, so
// getDefaultGhsName and getDefaultGhsSn run when they are called, not when the shape is built.
DocPartnerShape DocPartnerShape::supplier() {
    DocPartnerShape p;
    p.caption = QStringLiteral("供货商");
    p.table = QStringLiteral("jxc_ghsxx");
    p.code = QStringLiteral("ghs_sn");
    p.name = QStringLiteral("ghs_name");
    p.initials = QStringLiteral("ghs_jm");
    p.contact = QStringLiteral("ghs_lxr");
    p.phone = QStringLiteral("ghs_tele");
    p.address = QStringLiteral("ghs_address");
    p.forbid = QStringLiteral("ghs_forbid");
    p.listQuery = QStringLiteral("Q_Ghsxx");
    // Stores a pointer to the AppGlobals member rather than its value.
    p.passSn = &AppGlobals::PassGhsSn;
    p.printName = QStringLiteral("ghsName");
    p.defaultName = [] { return getDefaultGhsName(); };
    p.defaultCode = [] { return getDefaultGhsSn(); };
    return p;
}

// The same fields over the customer table, with the customer defaults.
DocPartnerShape DocPartnerShape::customer() {
    DocPartnerShape p;
    p.caption = QStringLiteral("客户");
    p.table = QStringLiteral("jxc_khxx");
    p.code = QStringLiteral("kh_sn");
    p.name = QStringLiteral("kh_name");
    p.initials = QStringLiteral("kh_jm");
    p.contact = QStringLiteral("kh_lxr");
    p.phone = QStringLiteral("kh_tele");
    p.address = QStringLiteral("kh_address");
    p.forbid = QStringLiteral("kh_forbid");
    p.listQuery = QStringLiteral("Q_Khxx");
    p.passSn = &AppGlobals::PassKhSn;
    p.printName = QStringLiteral("khName");
    p.defaultName = [] { return getDefaultKhName(); };
    p.defaultCode = [] { return getDefaultKhSn(); };
    return p;
}

QString DocPartnerShape::listSql() const {
    // With no forbid column, every row is listed. Otherwise only rows whose forbid column is 0 are
    // listed; the supplier shape, for example, gives "select * from jxc_ghsxx where ghs_forbid=0
    // order by id".
    if (forbid.isEmpty()) return QStringLiteral("select * from %1 order by id").arg(table);
    return QStringLiteral("select * from %1 where %2=0 order by id").arg(table, forbid);
}

// ORs one LIKE test per non-empty column, all against the same named parameter, with backslash as
// the escape character. For example, alias "a", columns ghs_name and ghs_jm, and param "k" give
// "(a.ghs_name like :k escape '\' or a.ghs_jm like :k escape '\')".
QString DocPartnerShape::likeAny(const QString& alias, const QStringList& columns, const QString& param) {
    QStringList parts;
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    for (const QString& c : columns)
        if (!c.isEmpty()) parts << QStringLiteral("%1%2 like :%3 escape '\\'").arg(prefix, c, param);
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Builds the purchase-receipt shape over the kind's own columns. The entry, pending and
// pending-line lists use the kind's price, quantity, amount, date and note columns. The audited,
// summary, move and detail lists use fixed column names.
DocWindowShape DocWindowShape::standard(DocKindId kind, const DocPartnerShape& partner) {
    const DocKind& k = docKind(kind);
    DocWindowShape s;
    s.kind = kind;
    s.partner = partner;
    // The report base name is the kind's prefix in lower case.
    s.base = k.prefix.toLower();
    s.payableCaption = QStringLiteral("应付金额：");
    s.paidCaption = QStringLiteral("实付金额：");
    // The captions, audit right, query names and texts are the same for every kind. A kind that
    // needs other values has to change them on the returned shape.
    s.auditRight = QStringLiteral("cggl");
    s.queryTypeText = k.name;
    // summaryFlags holds just the kind's glFlag.
    s.summaryFlags = {k.glFlag};
    s.auditedQuery = QStringLiteral("Q_GhsDJ");
    s.auditedLinesQuery = QStringLiteral("Q_GoodsList");
    s.summaryMovesQuery = QStringLiteral("Q_GoodsList");
    s.explanation = {QStringLiteral("“待审核”的采购单只有变成“已审核”状态后，"),
                     QStringLiteral("才能使库存量、账务等信息发生变化。“已审核”状态"),
                     QStringLiteral("的单据不允许再修改，“待审核”的允许修改。")};
    s.noLinesMessage = QStringLiteral("单据中没有业务发生，不能保存！");
    s.saveQuestion = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？");
    // Short names for the partner's name column and caption, reused as the partner column and as
    // the stem of its name caption.
    const QString pn = partner.name, pc = partner.caption;
    const QString dj = k.colPrice, sl = k.colQty, zje = k.colAmount;
    s.entryColumns = {{"g_name", "商品名称", F::Text, 200}, {"dw_name", "单位", F::Text, 60},
                      {"gg_name", "规格型号", F::Text, 120}, {"color_name", "颜色", F::Text, 70},
                      {dj, "单价", F::Money, 90}, {sl, "数量", F::Quantity, 80},
                      {zje, "总金额", F::Money, 100}, {"t_ph", "备注", F::Text, 150}};
    s.entrySums = {sl, zje};
    // wfje is listed and summed beside the kind's payable and paid columns, but it is not one of
    // the kind's columns.
    s.pendingColumns = {{"gl_djh", "单据号", F::Text, 140}, {k.colDate, "开单日期", F::Text, 85},
                        {k.colPayable, "应付金额", F::Money, 90}, {k.colPaid, "实付金额", F::Money, 90},
                        {"wfje", "未付金额", F::Money, 90}, {pn, pc, F::Text, 130},
                        {"a_name", "操作员", F::Text, 70}, {k.colNote, "备注", F::Text, 120}};
    s.pendingSums = {k.colPayable, k.colPaid, QStringLiteral("wfje")};
    s.pendingLineColumns = {{"gl_djh", "单据号", F::Text, 130}, {"g_sn", "商品编号", F::Text, 90},
                            {"g_name", "商品名称", F::Text, 150}, {"gg_name", "规格型号", F::Text, 90},
                            {"color_name", "颜色", F::Text, 60}, {"dw_name", "单位", F::Text, 50},
                            {dj, "单价", F::Money, 80}, {sl, "数量", F::Quantity, 70},
                            {zje, "总金额", F::Money, 90}, {"t_ph", "备注", F::Text, 100}};
    s.pendingLineSums = {sl, zje};
    // Only the checker and check-date fields come from the kind here; every other field has a
    // fixed name.
    s.auditedColumns = {{pn, pc + QStringLiteral("名称"), F::Text, 130}, {"rq", "日期", F::Text, 80},
                        {"djh", "单据号", F::Text, 130}, {"yfje", "应付金额", F::Money, 85},
                        {"sfje", "实付金额", F::Money, 85}, {"wfje", "欠款金额", F::Money, 85},
                        {"yhje", "优惠金额", F::Money, 85}, {"a_name", "操作员", F::Text, 60},
                        {"dnote", "备注", F::Text, 100}, {k.colChecker, "审核人", F::Text, 60},
                        {k.colChkrq, "审核日期", F::Text, 80}};
    s.auditedSums = {"yfje", "sfje", "wfje", "yhje"};
    s.auditedLineColumns = {{"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 160},
                            {"dw_name", "单位", F::Text, 50}, {"gl_dj", "单价", F::Money, 80},
                            {"sl", "数量", F::Quantity, 70}, {"zje", "总金额", F::Money, 90},
                            {"gg_name", "产品规格", F::Text, 100}, {"t_ph", "备注", F::Text, 120}};
    s.auditedLineSums = {"sl", "zje"};
    s.summaryColumns = {{"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 160},
                        {"dw_name", "单位", F::Text, 50}, {"sl", "数量", F::Quantity, 70},
                        {"zje", "总金额", F::Money, 90}, {"g_kc", "库存数量", F::Quantity, 80},
                        {"gg_name", "规格型号", F::Text, 100}, {"color_name", "颜色", F::Text, 60},
                        {"g_bz", "备注", F::Text, 100}};
    s.summarySums = {"sl", "zje", "g_kc"};
    s.summaryMoveColumns = {{pn, pc + QStringLiteral("名称"), F::Text, 130}, {"gl_kdrq", "开单日期", F::Text, 80},
                            {"gl_djh", "单据号", F::Text, 130}, {"gl_dj", "单价", F::Money, 80},
                            {"gl_sl", "数量", F::Quantity, 70}, {"gl_zje", "总金额", F::Money, 90},
                            {"dw_name", "单位", F::Text, 50}, {"gg_name", "规格型号", F::Text, 90},
                            {"color_name", "颜色", F::Text, 60}, {"gl_checker", "审核人", F::Text, 60},
                            {"gl_chkrq", "审核日期", F::Text, 80}, {"t_ph", "备注", F::Text, 100}};
    s.summaryMoveSums = {"gl_sl", "gl_zje"};
    s.detailColumns = {{"gl_kdrq", "开单日期", F::Text, 80}, {"gl_djh", "单据号", F::Text, 130},
                       {"g_sn", "商品编号", F::Text, 90}, {"g_name", "商品名称", F::Text, 150},
                       {"gl_dj", "单价", F::Money, 80}, {"gl_sl", "数量", F::Quantity, 70},
                       {"gl_zje", "总金额", F::Money, 90}, {"dw_name", "单位", F::Text, 50},
                       {"gg_name", "规格型号", F::Text, 90}, {pn, pc + QStringLiteral("名称"), F::Text, 120},
                       {"gl_checker", "审核人", F::Text, 60}, {"gl_chkrq", "审核日期", F::Text, 80},
                       {"t_ph", "备注", F::Text, 100}};
    s.detailSums = {"gl_sl", "gl_zje"};
    // A kind with a line discount shows it beside the price wherever lines are listed, so that price ×
    // quantity ≠ amount reads as the discount it is.
    if (!k.colRate.isEmpty()) {
        // Inserts the rate column right after the first column whose field is the price. A list
        // without that column is left unchanged, and any later price column gets no rate.
        const auto besidePrice = [](QList<GridColumn>& cols, const QString& price, const QString& rate) {
            for (qsizetype i = 0; i < cols.size(); ++i)
                if (cols.at(i).field == price) {
                    cols.insert(i + 1, {rate, QStringLiteral("折扣"), F::Rate, 56});
                    return;
                }
        };
        // Pending lines use the kind's own price and rate columns; the three audited-side lists
        // use gl_dj and gl_zk instead.
        besidePrice(s.pendingLineColumns, dj, k.colRate);
        for (QList<GridColumn>* cols : {&s.auditedLineColumns, &s.summaryMoveColumns, &s.detailColumns})
            besidePrice(*cols, QStringLiteral("gl_dj"), QStringLiteral("gl_zk"));
    }
    // partnerColumns lacks the code column that partnerListColumns starts with.
    s.partnerColumns = {{pn, pc + QStringLiteral("名称"), F::Text, 200}, {partner.contact, "联系人", F::Text, 90},
                        {partner.phone, "联系电话", F::Text, 120}, {partner.address, "联系地址", F::Text, 220}};
    s.partnerListColumns = {{partner.code, "编号", F::Text, 70}, {pn, pc + QStringLiteral("名称"), F::Text, 180},
                            {partner.contact, "联系人", F::Text, 80}, {partner.phone, "联系电话", F::Text, 110},
                            {partner.address, "联系地址", F::Text, 180}};
    return s;
}

// A fixed map from one set of widget object names to another, built anew on every call; a name not
// in it finds nothing.
QHash<QString, QString> DocWindowShape::suffixedNames() {
    return {{QStringLiteral("jsn"), QStringLiteral("gldjh")},
            {QStringLiteral("tdate1"), QStringLiteral("tdate31")},
            {QStringLiteral("tdate2"), QStringLiteral("tdate32")},
            {QStringLiteral("btnMenu"), QStringLiteral("btnMenu3")},
            {QStringLiteral("tGhsname3"), QStringLiteral("tkey3")},
            {QStringLiteral("rDjb"), QStringLiteral("rDjb3")},
            {QStringLiteral("rHzb"), QStringLiteral("rHzb3")},
            {QStringLiteral("rMxb"), QStringLiteral("rMxb3")},
            {QStringLiteral("btn_Chakan3"), QStringLiteral("btn_ChaKan4")},
            {QStringLiteral("btn_Exit3"), QStringLiteral("btn_Exit4")},
            {QStringLiteral("btn_Prin3"), QStringLiteral("btn_Prin4")},
            {QStringLiteral("btn_Export3"), QStringLiteral("btn_Export4")},
            {QStringLiteral("cxGrid1View"), QStringLiteral("cxGrid31View")},
            {QStringLiteral("cxGrid11View"), QStringLiteral("cxGrid32View")},
            {QStringLiteral("cxGrid21View"), QStringLiteral("cxGrid33View")},
            {QStringLiteral("cxGrid22View"), QStringLiteral("cxGrid34View")}};
}
