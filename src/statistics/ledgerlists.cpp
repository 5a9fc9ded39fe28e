/*
 * Builds the LedgerListShape descriptions of the seven statistics windows over the stock ledger,
 * and each window class hands its description to LedgerListWindow. Six of them come from
 * plainList, which joins the shared columns and picker settings; they differ only in captions,
 * document kinds, filter items, middle columns and an optional print template. TF_Fhdzd then sets
 * one more flag on its plain shape. TF_Xsmltj is filled field by field with profit, chart and
 * landscape-print options. Each description is built once, on the first call to description(), and
 * the same object is returned from then on.
 */
#include "statistics/ledgerlists.h"

namespace {

using F = GridFormat;
// These repeat the field names of kPrice and kAmount; every plain list copies both into its
// costColumns.
const QString kCost[] = {QStringLiteral("gl_dj"), QStringLiteral("gl_zje")};

// The columns of the six plain lists: number, date, partner, goods, then `middle`, then colour and note.
QList<GridColumn> listColumns(const QString& dateCaption, const QList<GridColumn>& middle) {
    // These five columns start every plain list, and only the date caption changes from list to
    // list (入库日期, 退货日期, 出库日期, 退库日期, 开单日期).
    QList<GridColumn> c{{QStringLiteral("gl_djh"), QStringLiteral("单据号"), F::Text, 130},
                        {QStringLiteral("gl_kdrq"), dateCaption, F::Text, 82},
                        {QStringLiteral("ghs_name"), QStringLiteral("相关单位"), F::Text, 130},
                        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), F::Text, 80},
                        {QStringLiteral("g_name"), QStringLiteral("商品名称"), F::Text, 140}};
    // The middle columns keep the order they are given in. TF_Shdzd passes unit and model before
    // price, quantity and amount, while the other plain lists use kStatMiddle, which puts price,
    // quantity and amount first.
    c << middle;
    c << GridColumn{QStringLiteral("color_name"), QStringLiteral("颜色"), F::Text, 50}
      << GridColumn{QStringLiteral("t_ph"), QStringLiteral("备注"), F::Text, 110};
    return c;
}
// These are the middle columns shared by the plain lists and TF_Xsmltj; kStatMiddle orders them
// price, quantity, amount, unit, model.
const GridColumn kPrice{QStringLiteral("gl_dj"), QStringLiteral("单价"), F::Money, 70};
const GridColumn kQty{QStringLiteral("gl_sl"), QStringLiteral("数量"), F::Quantity, 60};
const GridColumn kAmount{QStringLiteral("gl_zje"), QStringLiteral("总金额"), F::Money, 80};
const GridColumn kUnit{QStringLiteral("dw_name"), QStringLiteral("单位"), F::Text, 40};
const GridColumn kModel{QStringLiteral("gg_name"), QStringLiteral("规格型号"), F::Text, 80};

// The printed layout leaves out colour, unit and model. Among these columns only quantity and
// total carry the trailing true, which are the same two fields that plainList puts in sumColumns.
QList<ReportColumn> printColumns(const QString& dateCaption, bool note) {
    QList<ReportColumn> c{{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 16},
                          {QStringLiteral("gl_kdrq"), dateCaption, 10},
                          {QStringLiteral("ghs_name"), QStringLiteral("相关单位"), 14},
                          {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 10},
                          {QStringLiteral("g_name"), QStringLiteral("商品名称"), 16},
                          {QStringLiteral("gl_dj"), QStringLiteral("单价"), 8, F::Money},
                          {QStringLiteral("gl_sl"), QStringLiteral("数量"), 8, F::Quantity, true},
                          {QStringLiteral("gl_zje"), QStringLiteral("总金额"), 10, F::Money, true}};
    // plainList passes whether a print template was named, so only TF_Shdzd and TF_Fhdzd print the
    // 备注 column.
    if (note) c << ReportColumn{QStringLiteral("t_ph"), QStringLiteral("备注"), 12};
    return c;
}

// A plain list of 10.1/10.2/10.4: inbound (suppliers) or outbound (customers).
LedgerListShape plainList(const QString& form, const QString& caption, const QString& dateCaption, bool outbound,
                         const QStringList& trading, const QStringList& dept,
                         const QList<QPair<QString, QString>>& filter, const QList<GridColumn>& middle,
                         const QString& printTemplate = {}) {
    LedgerListShape s;
    s.formName = form;
    s.caption = caption;
    // Outbound lists take their partners from customers and inbound lists from suppliers. The
    // label names 部门 on both sides because deptKinds brings department documents into the same
    // list.
    s.customers = outbound;
    s.partnerLabel = outbound ? QStringLiteral("客户/部门：") : QStringLiteral("供货商/部门：");
    // Only inbound (supplier) lists set this flag; every outbound plain list and TF_Xsmltj leave
    // it false.
    s.pickerMatchesCode = !outbound;
    s.tradingKinds = trading;
    s.deptKinds = dept;
    s.filterItems = filter;
    s.columns = listColumns(dateCaption, middle);
    // Every plain list marks the same two cost columns and sums quantity and total amount.
    s.costColumns = {kCost[0], kCost[1]};
    s.sumColumns = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")};
    s.printTemplate = printTemplate;
    // The default empty template gives a print without the note column. The two reconciliation
    // statements pass shdzd and fhdzd and print it.
    s.printColumns = printColumns(dateCaption, !printTemplate.isEmpty());
    return s;
}

const QList<GridColumn> kStatMiddle{kPrice, kQty, kAmount, kUnit, kModel};
using Items = QList<QPair<QString, QString>>;
// This is the filter item for all documents; its empty second value selects no single kind.
// TF_Shdzd and TF_Fhdzd have five items with accelerators &V to &Z, so they spell their own "all"
// item instead.
const QString kAll = QStringLiteral("所有单据(&X)");

}  // namespace

// Defines description() and the constructor for one class. The function-local static is
// initialised on the first call, once, as the C++ rules for static locals guarantee, and each
// constructed window gets that same shape. Taking the initializer as __VA_ARGS__ lets an
// expression containing commas pass as one macro argument: the plainList calls and the immediately
// invoked lambdas.
#define JXC_LEDGER_LIST_DEF(Class, ...)                                       \
    const LedgerListShape& Class::description() {                              \
        static const LedgerListShape s = __VA_ARGS__;                          \
        return s;                                                             \
    }                                                                         \
    Class::Class(QWidget* parent) : LedgerListWindow(description(), parent) {}

// TF_Rktj and TF_Rkthtj are inbound (false), and TF_Cktj and TF_Cktktj are outbound (true). Each
// pairs one trading kind with one department kind, and the second values of the filter items
// repeat those same kinds.
JXC_LEDGER_LIST_DEF(TF_Rktj, plainList(QStringLiteral("F_Rktj"), QStringLiteral("入库统计表"), QStringLiteral("入库日期"), false,
                                       {QStringLiteral("cj")}, {QStringLiteral("sc")},
                                       Items{{kAll, {}}, {QStringLiteral("采购入库单(&Y)"), QStringLiteral("cj")},
                                             {QStringLiteral("生产入库单(&Z)"), QStringLiteral("sc")}},
                                       kStatMiddle))

JXC_LEDGER_LIST_DEF(TF_Rkthtj, plainList(QStringLiteral("F_Rkthtj"), QStringLiteral("退货统计表"), QStringLiteral("退货日期"),
                                         false, {QStringLiteral("ct")}, {QStringLiteral("st")},
                                         Items{{kAll, {}}, {QStringLiteral("采购退单(&Y)"), QStringLiteral("ct")},
                                               {QStringLiteral("次品返工单(&Z)"), QStringLiteral("st")}},
                                         kStatMiddle))

JXC_LEDGER_LIST_DEF(TF_Cktj, plainList(QStringLiteral("F_Cktj"), QStringLiteral("出库统计表"), QStringLiteral("出库日期"), true,
                                       {QStringLiteral("xs")}, {QStringLiteral("ly")},
                                       Items{{kAll, {}}, {QStringLiteral("销售出库单(&Y)"), QStringLiteral("xs")},
                                             {QStringLiteral("部门领用单(&Z)"), QStringLiteral("ly")}},
                                       kStatMiddle))

JXC_LEDGER_LIST_DEF(TF_Cktktj, plainList(QStringLiteral("F_Cktktj"), QStringLiteral("退库统计表"), QStringLiteral("退库日期"),
                                         true, {QStringLiteral("xt")}, {QStringLiteral("lt")},
                                         Items{{kAll, {}}, {QStringLiteral("顾客退货单(&Y)"), QStringLiteral("xt")},
                                               {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}},
                                         kStatMiddle))

JXC_LEDGER_LIST_DEF(TF_Shdzd, plainList(QStringLiteral("F_Shdzd"), QStringLiteral("收货对帐单"), QStringLiteral("开单日期"), false,
                                        {QStringLiteral("cj"), QStringLiteral("ct")},
                                        {QStringLiteral("sc"), QStringLiteral("st")},
                                        Items{{QStringLiteral("所有单据(&V)"), {}},
                                              {QStringLiteral("采购入库单(&W)"), QStringLiteral("cj")},
                                              {QStringLiteral("采购退货单(&X)"), QStringLiteral("ct")},
                                              {QStringLiteral("生产入库单(&Y)"), QStringLiteral("sc")},
                                              {QStringLiteral("次品返工单(&Z)"), QStringLiteral("st")}},
                                        {kUnit, kModel, kPrice, kQty, kAmount}, QStringLiteral("shdzd")))

JXC_LEDGER_LIST_DEF(TF_Fhdzd, [] {
    // TF_Fhdzd starts from the plain shape with kStatMiddle and both outbound kinds of each group,
    // then changes one field.
    LedgerListShape s = plainList(QStringLiteral("F_Fhdzd"), QStringLiteral("发货对帐单"), QStringLiteral("出库日期"), true,
                                 {QStringLiteral("xs"), QStringLiteral("xt")}, {QStringLiteral("ly"), QStringLiteral("lt")},
                                 Items{{QStringLiteral("所有单据(&V)"), {}},
                                       {QStringLiteral("销售出库单(&W)"), QStringLiteral("xs")},
                                       {QStringLiteral("顾客退货单(&X)"), QStringLiteral("xt")},
                                       {QStringLiteral("部门领用单(&Y)"), QStringLiteral("ly")},
                                       {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}},
                                 kStatMiddle, QStringLiteral("fhdzd"));
    // Of the seven shapes, only this one sets titleVariable.
    s.titleVariable = true;
    return s;
}())

JXC_LEDGER_LIST_DEF(TF_Xsmltj, [] {
    // This shape is filled without plainList: it has its own size, no department kinds, profit
    // columns, a month chart and a landscape print.
    LedgerListShape s;
    s.formName = QStringLiteral("F_Xsmltj");
    s.caption = QStringLiteral("销售毛利统计表");
    s.width = 1040;
    s.height = 640;
    s.customers = true;
    // Only this shape sets departments; its document kinds are trading kinds alone.
    s.departments = false;
    s.pickerMatchesCode = false;
    s.partnerLabel = QStringLiteral("客户/部门：");
    s.tradingKinds = {QStringLiteral("xs"), QStringLiteral("xt")};
    s.filterItems = {{kAll, {}}, {QStringLiteral("销售出库单(&Y)"), QStringLiteral("xs")},
                     {QStringLiteral("顾客退货单(&Z)"), QStringLiteral("xt")}};
    // The date column follows the money columns here, instead of coming second as in listColumns.
    s.columns = {{QStringLiteral("gl_djh"), QStringLiteral("单据号"), F::Text, 130},
                 {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), F::Text, 120},
                 {QStringLiteral("g_sn"), QStringLiteral("商品编号"), F::Text, 80},
                 {QStringLiteral("g_name"), QStringLiteral("商品名称"), F::Text, 130},
                 {QStringLiteral("gl_sl"), QStringLiteral("数量"), F::Quantity, 55},
                 {QStringLiteral("gl_pjjj"), QStringLiteral("成本价"), F::Money, 65},
                 {QStringLiteral("glcbj"), QStringLiteral("成本额"), F::Money, 75},
                 {QStringLiteral("gl_dj"), QStringLiteral("销售价"), F::Money, 65},
                 {QStringLiteral("gl_zje"), QStringLiteral("销售额"), F::Money, 75},
                 {QStringLiteral("xslr"), QStringLiteral("毛利"), F::Money, 75},
                 {QStringLiteral("gl_kdrq"), QStringLiteral("销售日期"), F::Text, 82},
                 kUnit, kModel,
                 {QStringLiteral("color_name"), QStringLiteral("颜色"), F::Text, 50},
                 {QStringLiteral("t_ph"), QStringLiteral("备注"), F::Text, 100}};
    // The cost columns are cost price, cost amount and gross profit. Sale price and sales amount
    // are left out, whereas the plain lists mark their price and amount.
    s.costColumns = {QStringLiteral("gl_pjjj"), QStringLiteral("glcbj"), QStringLiteral("xslr")};
    // Quantity, sales amount, cost amount and profit are summed; the prices are not.
    s.sumColumns = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje"), QStringLiteral("glcbj"), QStringLiteral("xslr")};
    s.profit = true;
    s.monthChart = true;
    s.printLandscape = true;
    // The print puts sale figures first, then profit, then cost, and has no date, colour, unit,
    // model or note column. Four of its columns carry the trailing true.
    s.printColumns = {{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 16},
                      {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 14},
                      {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 10},
                      {QStringLiteral("g_name"), QStringLiteral("商品名称"), 16},
                      {QStringLiteral("gl_dj"), QStringLiteral("销售单价"), 9, F::Money},
                      {QStringLiteral("gl_sl"), QStringLiteral("数量"), 8, F::Quantity, true},
                      {QStringLiteral("gl_zje"), QStringLiteral("销售额"), 10, F::Money, true},
                      {QStringLiteral("xslr"), QStringLiteral("毛利"), 10, F::Money, true},
                      {QStringLiteral("gl_pjjj"), QStringLiteral("成本价"), 9, F::Money},
                      {QStringLiteral("glcbj"), QStringLiteral("成本额"), 10, F::Money, true}};
    return s;
}())
