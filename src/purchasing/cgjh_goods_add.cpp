#include "purchasing/cgjh_goods_add.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/goodsops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

TF_Cgjh_Goods_Add::TF_Cgjh_Goods_Add(QWidget* parent) : TF_Spxxgl_Add(parent) {
    setObjectName(QStringLiteral("F_Cgjh_Goods_Add"));
    setWindowTitle(QStringLiteral("增加商品"));
    // No wholesale prices here: the fields and their captions go.
    for (QDoubleSpinBox* e : {g_sj1, g_sj2, g_sj3, g_sj4, g_sj5}) {
        e->hide();
        for (QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == e) l->hide();
    }
}

void TF_Cgjh_Goods_Add::FormActivate() {
    if (returningFromChild()) return;
    TF_Spxxgl_Add::FormActivate();
    chkZp->setChecked(false);
}

bool TF_Cgjh_Goods_Add::saveValue() {
    const QString code = g_sn->text().trimmed();
    const QString name = g_name->text().trimmed();
    if (gc_name->text().isEmpty()) {
        msgInfo(QStringLiteral("类别名称必须填写！"));
        return false;
    }
    if (code.isEmpty()) {
        msgInfo(QStringLiteral("商品编号必须填写！"));
        return false;
    }
    if (name.isEmpty()) {
        msgInfo(QStringLiteral("商品名称必须填写！"));
        return false;
    }
    const QString problem = goodsCodeProblem(code);
    if (!problem.isEmpty()) {
        msgInfo(problem);
        return false;
    }
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=:sn collate nocase"),
                     {{QStringLiteral("sn"), code}})
             .isEmpty()) {
        msgInfo(QStringLiteral("商品编号已经存在，请重新输入！"));
        return false;
    }
    GoodsRecord r;
    r.sn = code;
    r.name = name;
    r.gcCid = m_gcCid;
    r.gcSn = m_gcSn;
    r.ggName = gg_name->text().trimmed();
    r.dwName = comboValue(ComDw);
    r.colorName = comboValue(comColor);
    r.hjName = comboValue(comHjxx);
    r.sccs = g_sccs->text().trimmed();
    r.bz = g_bz->text().trimmed();
    r.zdkc = g_zdkc->value();
    const double average = g_pjjj->value();
    r.jj = g_jj->value();
    if (r.jj == 0 && average != 0) r.jj = average;
    r.pjjj = average != 0 ? roundHalfAway(average, G.cs_xsws) : r.jj;
    r.sj = g_sj->value();
    r.kc = g_kc->value();
    r.hyj = tcbze->value();
    r.tssp = chkTssp->isChecked();
    r.iszp = chkZp->isChecked();

    NewGoodsOptions options;
    options.withWholesale = false;
    options.openingWithTph = false;
    options.provisionalSn = G.PassResult.isEmpty() ? QStringLiteral("-1") : G.PassResult;
    options.keepIngredients = chkTssp->isChecked();
    addGoods(r, options);

    // The code goes back to the purchase window, which prices the new goods at once.
    G.PassDocKind = code;
    setValue();
    chkZp->setChecked(false);
    accept();
    return true;
}

void TF_Cgjh_Goods_Add::keyPressEvent(QKeyEvent* e) {
    // Enter does not move to the next field here (the class panel still takes it as "确认").
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !RzPanel_Class->isAncestorOf(focusWidget()))
        return;
    TF_Spxxgl_Add::keyPressEvent(e);
}
