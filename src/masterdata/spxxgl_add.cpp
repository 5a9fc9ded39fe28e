/*
 * Runs the add-goods dialog. Each activation reloads the class tree, resets the form and may take
 * over a class handed in through presetClassCid. saveValue checks the entry, writes it through
 * addGoods and leaves the form ready for another item of the same class. The chosen class lives in
 * m_gcCid and m_gcSn via setChosenClass, and setGoodsSN draws a code for it when the cs_spbh
 * option is on. Ingredient lines of an item not yet saved sit under the goods code "-1", which
 * setValue deletes; PassResult, set to "-1" on activation, goes to addGoods as the provisional
 * code.
 */
#include "masterdata/spxxgl_add.h"

#include <utility>

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsops.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

TF_Spxxgl_Add::TF_Spxxgl_Add(QWidget* parent) : GoodsDialogBase(parent) {
    setObjectName(QStringLiteral("F_Spxxgl_Add"));
    setWindowTitle(QStringLiteral("增加商品"));
    // With the cs_pyjm option on, every edit of the name rewrites the code from getPyjm of the
    // trimmed name, replacing whatever was typed into g_sn.
    connect(g_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (G.isOn(QStringLiteral("cs_pyjm"))) g_sn->setText(getPyjm(text.trimmed()));
    });
}

void TF_Spxxgl_Add::FormActivate() {
    if (returningFromChild()) return;  // back from a dictionary, picture or ingredient window
    G.PassGoodsSn.clear();
    G.PassResult = QStringLiteral("-1");
    tspbh->clear();
    RzPanel_Class->hide();
    RzPanel_Goods->hide();
    G.GoodsAddCaller = callerName();
    chkZp->setChecked(false);

    openQuery(DBTreeView->classQuery(), QStringLiteral("select * from jxc_goodsclass order by id"));
    DBTreeView->rebuild();
    // An empty class table stops activation right after the notice, before the combos and the form
    // are prepared.
    if (DBTreeView->classQuery()->isEmpty()) {
        msgInfo(QStringLiteral("请添加商品类别！"));
        return;
    }
    fillCombos(true);
    // With two or more class records the second tree item is selected, otherwise the first; the
    // chosen class is then cleared, so no class is set until setGoodsSN or the preset below sets
    // one.
    DBTreeView->selectNth(DBTreeView->classQuery()->recordCount() >= 2 ? 1 : 0);
    setChosenClass(QString(), QString(), QString());
    openPlxx(QStringLiteral("-1"), true);
    setValue();
    applyFormats();
    // Opened from the catalogue on a class: the goods go into that class.
    const int preset = std::exchange(presetClassCid, -1);
    if (preset >= 0 && DBTreeView->selectCid(preset)) setGoodsSN();
    g_name->setFocus();
}

void TF_Spxxgl_Add::setValue() {
    m_pickerMode = QStringLiteral("0");
    for (QLineEdit* e : {g_sn, g_name, gg_name, g_sccs, g_bz, tspbh}) e->clear();
    g_zdkc->setValue(0);
    // m_costBusy is true only while the ten numeric boxes are zeroed, from before the first to
    // after the last.
    m_costBusy = true;
    for (QDoubleSpinBox* e : {g_jj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, g_kc, g_pjjj, tcbze}) e->setValue(0);
    m_costBusy = false;
    chkTssp->setChecked(false);
    RzGroupBox_Pl->setVisible(false);
    setVisible();
    // Lines left by an add that was never saved.
    execSql(QStringLiteral("delete from jxc_plxx where g_sn='-1'"));
    // Reopening Q_Plxx after the delete makes the shared ingredient query drop those lines.
    F_DataModule->query(QStringLiteral("Q_Plxx"))->open();
}

void TF_Spxxgl_Add::setGoodsSN() {
    // With no current tree item, or a selected item whose pid is 0, the form's class and code stay
    // as they were.
    if (!DBTreeView->currentItem() || DBTreeView->selectedPid() == 0) return;
    const QString cid = QString::number(DBTreeView->selectedCid());
    setChosenClass(DBTreeView->selectedName(), DBTreeView->selectedSn(), cid);
    // Without cs_spbh the code is left as typed, or as cs_pyjm set it.
    if (G.isOn(QStringLiteral("cs_spbh"))) g_sn->setText(getNewGoodsSn(cid));
    RzPanel_Class->hide();
}

bool TF_Spxxgl_Add::checkNewGoods() {
    // The checks run in a fixed order and stop at the first refusal, so only one message is shown
    // per attempt.
    const QString code = g_sn->text().trimmed();
    if (gc_name->text().isEmpty()) {
        msgInfo(QStringLiteral("类别名称必须填写！"));
        return false;
    }
    if (code.isEmpty()) {
        msgInfo(QStringLiteral("商品编号必须填写！"));
        return false;
    }
    if (g_name->text().trimmed().isEmpty()) {
        msgInfo(QStringLiteral("商品名称必须填写！"));
        return false;
    }
    const QString problem = goodsCodeProblem(code);
    if (!problem.isEmpty()) {
        msgInfo(problem);
        return false;
    }
    // The duplicate test compares codes without case through equalNoCase, so "ab1" is refused when
    // "AB1" exists.
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_goods where %1").arg(equalNoCase(QStringLiteral("g_sn"), QStringLiteral(":sn"))),
                     {{QStringLiteral("sn"), code}})
             .isEmpty()) {
        msgInfo(QStringLiteral("商品编号已经存在，请重新输入！"));
        return false;
    }
    return true;
}

GoodsRecord TF_Spxxgl_Add::recordFromForm() const {
    GoodsRecord r;
    r.sn = g_sn->text().trimmed();
    r.name = g_name->text().trimmed();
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
    if (r.jj == 0 && average != 0) r.jj = average;  // the purchase price defaults to the average cost
    // Example: average 3.456 with cs_xsws 2 and no purchase price gives jj 3.456 and pjjj 3.46;
    // average 0 with jj 5 gives pjjj 5.
    r.pjjj = average != 0 ? roundHalfAway(average, G.cs_xsws) : r.jj;
    r.sj = g_sj->value();
    r.kc = g_kc->value();
    r.hyj = tcbze->value();
    r.tssp = chkTssp->isChecked();
    r.iszp = chkZp->isChecked();
    return r;
}

bool TF_Spxxgl_Add::saveValue() {
    if (!checkNewGoods()) return false;
    GoodsRecord r = recordFromForm();
    r.sj1 = g_sj1->value();
    r.sj2 = g_sj2->value();
    r.sj3 = g_sj3->value();
    r.sj4 = g_sj4->value();
    r.sj5 = g_sj5->value();

    NewGoodsOptions options;
    // An empty PassResult falls back to "-1", the code setValue uses for lines of an unsaved item;
    // ingredient lines are kept only when chkTssp is ticked.
    options.provisionalSn = G.PassResult.isEmpty() ? QStringLiteral("-1") : G.PassResult;
    options.keepIngredients = chkTssp->isChecked();
    addGoods(r, options);

    // Ready for the next goods item of the same class.
    const int cid = m_gcCid.toInt();
    setValue();
    DBTreeView->selectCid(cid);
    setGoodsSN();
    // Q_Goods is reopened so views sharing it show the new item.
    reopenShared(QStringLiteral("Q_Goods"));
    g_name->setFocus();
    return true;
}
