/*
 * Sets up the shared line-import dialog for ingredient lines. Column 0 holds the goods code and
 * column 1 the quantity, and rows pass the checks below in order. Rows left with ts_dzl 0 are
 * copied into jxc_plxx under the product code from G.PassResult.
 */
#include "masterdata/spxxgl_plimport.h"

#include "core/appglobals.h"
#include "masterdata/goodsops.h"

LineImportShape TF_Spxxgl_PlImport::shape() {
    LineImportShape s;
    s.objectName = QStringLiteral("F_Spxxgl_PlImport");
    s.caption = QStringLiteral("采购单据导入");
    s.templateFile = QStringLiteral("配料模板.xls");
    s.stepTwoTitle = QStringLiteral("选择要导入的 商品");
    s.colCode = 0;
    s.colQty = 1;
    s.statusColumn = QStringLiteral("ts_dzl");
    // OnTarget uses onTargetSql to count lines the product already has for that goods.
    s.checks = {LineCheck::OnTarget, LineCheck::SelfIngredient, LineCheck::GoodsMissing, LineCheck::QtyEmpty,
                LineCheck::QtyNotNumber, LineCheck::QtyNotPositive, LineCheck::Repeat};
    s.onTargetText = s.repeatText = QStringLiteral("该配料已存在");
    s.onTargetSql = QStringLiteral("select count(*) from jxc_plxx where g_sn=:target and pl_gsn=:g");
    s.copySql = QStringLiteral("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name) select :target,ts_sl,g_sn,:op "
                               "from jxc_tempspxf where a_name=:op and ts_dzl=0 order by id");
    // PassResult is read when the lambda runs, so it gives the product being edited at import
    // time.
    s.target = [] { return G.PassResult; };
    s.mayImport = [] { return requireGoodsRight(G.GoodsAddCaller); };
    return s;
}

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget* parent) : LineImportDialog(shape(), parent) {}
