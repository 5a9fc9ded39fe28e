/*
 * Describes the purchase receipt's line import as a LineImportShape and hands it to the shared
 * LineImportDialog. The shape sets the workbook columns to read, the checks each row must pass,
 * the receipt whose number receives the lines, and the right the import needs.
 */
#include "purchasing/cgjh_import.h"

#include "core/forms.h"
#include "purchasing/cgjh.h"
#include "security/rights.h"

LineImportShape TF_Cgjh_Import::shape() {
    LineImportShape s;
    s.objectName = QStringLiteral("F_Cgjh_Import");
    s.caption = QStringLiteral("采购单据导入");
    s.templateFile = QStringLiteral("采购进货单模板.xls");
    s.stepTwoTitle = QStringLiteral("选择要导入的 商品");
    // Column indices count from zero, so price 5 and quantity 6 are the sixth and seventh workbook
    // columns.
    s.colCode = 0;
    s.colName = 1;
    s.colPrice = 5;
    s.colQty = 6;
    s.statusColumn = QStringLiteral("ts_dzl");
    s.nameMismatchLevel = 1;
    s.checks = {LineCheck::NameMismatch, LineCheck::GoodsMissing,   LineCheck::QtyEmpty,
                LineCheck::QtyNotNumber, LineCheck::QtyNotPositive, LineCheck::PriceNotNumber,
                LineCheck::Repeat,       LineCheck::OnTarget};
    s.repeatText = QStringLiteral("该商品已存在");
    s.onTargetText = QStringLiteral("单据中已有该商品");
    s.documentKind = DocKindId::Cgjh;
    // The number shown in the receipt window.
    s.target = [] {
        // With no registered receipt window the target is an empty number.
        auto* w = qobject_cast<TF_Cgjh*>(registeredForm(&TF_Cgjh::staticMetaObject));
        return w ? w->number() : QString();
    };
    // Lines go into the new receipt: the receipt's entry (or audit) right, as its save asks.
    s.mayImport = [] { return requireRights({RightCheck{QStringLiteral("cggl"), {1, 2}, QString()}}); };
    return s;
}

TF_Cgjh_Import::TF_Cgjh_Import(QWidget* parent) : LineImportDialog(shape(), parent) {}
