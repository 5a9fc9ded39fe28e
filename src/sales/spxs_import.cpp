/*
 * Describes the sales document's line import to the shared import dialog, which the constructor
 * hands that description to. shape() is static, so the constructor can call it before the base
 * class exists.
 */
#include "sales/spxs_import.h"

#include "core/appglobals.h"
#include "security/rights.h"

LineImportShape TF_Spxs_Import::shape() {
    LineImportShape s;
    s.objectName = QStringLiteral("F_Spxs_Import");
    s.caption = QStringLiteral("销售单数据导入");
    s.templateFile = QStringLiteral("商品销售单模板.xls");
    s.stepTwoTitle = QStringLiteral("选择要导入的 商品");
    // Column numbers count from zero: price 5, rate 6 and quantity 7 are the workbook's sixth,
    // seventh and eighth columns.
    s.colCode = 0;
    s.colName = 1;
    s.colPrice = 5;
    s.colRate = 6;
    s.colQty = 7;
    s.statusColumn = QStringLiteral("ghs_sn");
    s.nameMismatchLevel = 0;  // imported under the catalogue's goods, with the message
    s.checks = {LineCheck::NameMismatch,   LineCheck::GoodsMissing,     LineCheck::QtyEmpty,
                LineCheck::QtyNotNumber,   LineCheck::QtyNotPositive,   LineCheck::PriceEmpty,
                LineCheck::PriceNotNumber, LineCheck::PriceNotPositive, LineCheck::RateNotPositive,
                LineCheck::Repeat,         LineCheck::OnTarget};
    s.repeatText = QStringLiteral("该商品已存在");
    s.onTargetText = QStringLiteral("单据中已有该商品");
    s.documentKind = DocKindId::Spxs;
    s.doneSuffix = QStringLiteral("\r\n\r\n重复的商品不能导入！");
    // A lambda, so G.PassResult is read each time the target is asked for, not when the shape is
    // built.
    s.target = [] { return G.PassResult; };
    // Lines go into the new sale: the sale's entry (or audit) right, as its save asks.
    s.mayImport = [] { return requireRights({RightCheck{QStringLiteral("xsgl"), {1, 2}, QString()}}); };
    return s;
}

TF_Spxs_Import::TF_Spxs_Import(QWidget* parent) : LineImportDialog(shape(), parent) {}
