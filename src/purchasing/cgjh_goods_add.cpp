#include "purchasing/cgjh_goods_add.h"
#include "core/keytable.h"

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
    keyTable(this)->onWhen(Qt::Key_Return, QString(), [this] {
        // Enter does not move to the next field here (the class panel still takes it as "确认").
        return !RzPanel_Class->isAncestorOf(focusWidget());
    });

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
    if (!checkNewGoods()) return false;
    const GoodsRecord r = recordFromForm();
    const QString code = r.sn;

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

