/*
 * Edits an existing goods item, taken from the shared Q_Goods row, in the common goods dialog.
 * FormActivate loads the row into the widgets, remembers its id and old code, and locks opening
 * stock and cost once the goods has business. saveValue validates the input, then in one
 * transaction updates jxc_goods, drops the ingredient lines of an item that is no longer a kit,
 * and keeps the opening ('qc') row of jxc_goodslist in step. When the code changed it also renames
 * the code in other tables and renames the picture. saveValue keys on m_id and m_oldSn, so
 * FormActivate must run first.
 */
#include "masterdata/spxxgl_modi.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

TF_Spxxgl_Modi::TF_Spxxgl_Modi(QWidget* parent) : GoodsDialogBase(parent) {
    setObjectName(QStringLiteral("F_Spxxgl_Modi"));
    setWindowTitle(QStringLiteral("修改商品"));
}

void TF_Spxxgl_Modi::FormActivate() {
    // When returningFromChild is true nothing is reloaded, so the values already in the widgets
    // stay.
    if (returningFromChild()) return;
    // The child dialogs for picture, ingredient and import pass G.GoodsAddCaller to
    // requireGoodsRight, so they check the right of this form.
    G.GoodsAddCaller = callerName();
    G.PassResult.clear();
    RzPanel_Class->hide();
    RzPanel_Goods->hide();
    chkTssp->setChecked(false);
    tspbh->clear();
    m_pickerMode = QStringLiteral("0");
    fillCombos(false);
    // The class tree is rebuilt from jxc_goodsclass ordered by id, and its first node is selected.
    openQuery(DBTreeView->classQuery(), QStringLiteral("select * from jxc_goodsclass order by id"));
    DBTreeView->rebuild();
    DBTreeView->selectNth(1);

    DataQuery* g = F_DataModule->query(QStringLiteral("Q_Goods"));
    // Without a current row, m_id is cleared and saveValue returns false at once.
    if (!g->isOpen() || g->isEmpty()) {
        m_id.clear();
        m_oldSn.clear();
        return;
    }
    m_id = g->asString(QStringLiteral("id"));
    m_oldSn = g->asString(QStringLiteral("g_sn"));
    setChosenClass(g->asString(QStringLiteral("gc_name")), g->asString(QStringLiteral("gc_sn")),
                   g->asString(QStringLiteral("gc_cid")));
    g_sn->setText(m_oldSn);
    g_name->setText(g->asString(QStringLiteral("g_name")));
    gg_name->setText(g->asString(QStringLiteral("gg_name")));
    selectComboText(ComDw, g->asString(QStringLiteral("dw_name")));
    g_zdkc->setValue(g->asInt(QStringLiteral("g_zdkc")));
    applyFormats();  // before the values, so that their decimals are kept
    m_costBusy = true;
    g_jj->setValue(g->asFloat(QStringLiteral("g_jj")));
    g_sj->setValue(g->asFloat(QStringLiteral("g_sj")));
    g_sj1->setValue(g->asFloat(QStringLiteral("g_sj1")));
    g_sj2->setValue(g->asFloat(QStringLiteral("g_sj2")));
    g_sj3->setValue(g->asFloat(QStringLiteral("g_sj3")));
    g_sj4->setValue(g->asFloat(QStringLiteral("g_sj4")));
    g_sj5->setValue(g->asFloat(QStringLiteral("g_sj5")));
    g_kc->setValue(g->asFloat(QStringLiteral("g_kc")));
    g_pjjj->setValue(g->asFloat(QStringLiteral("g_pjjj")));
    // tcbze shows g_hyj, which saveValue stores as stock times average cost.
    tcbze->setValue(g->asFloat(QStringLiteral("g_hyj")));
    m_costBusy = false;
    g_sccs->setText(g->asString(QStringLiteral("g_sccs")));
    g_bz->setText(g->asString(QStringLiteral("g_bz")));
    selectComboText(comColor, g->asString(QStringLiteral("color_name")));
    selectComboText(comHjxx, g->asString(QStringLiteral("hj_name")));
    chkZp->setChecked(g->asInt(QStringLiteral("g_iszp")) != 0);
    const bool kit = g->asInt(QStringLiteral("g_tssp")) != 0;
    chkTssp->setChecked(kit);

    // The ingredient dialogs and the ingredient import read the product code from G.PassResult.
    G.PassResult = m_oldSn;
    // Opening stock and its cost can change only while no document has moved the goods.
    const bool business = goodsInBusiness(m_oldSn);
    g_kc->setEnabled(!business);
    g_pjjj->setEnabled(!business);
    tcbze->setEnabled(!business);

    openPlxx(m_oldSn, false);
    // The ingredient group is shown only for a kit (g_tssp not 0).
    RzGroupBox_Pl->setVisible(kit);
    setVisible();
    g_name->setFocus();
}

void TF_Spxxgl_Modi::setGoodsSN() {
    // Does nothing when no node is selected or when the selected node's pid is 0, so such a node
    // cannot become the class.
    if (!DBTreeView->currentItem() || DBTreeView->selectedPid() == 0) return;
    // Only the class changes; the code stays as it is.
    setChosenClass(DBTreeView->selectedName(), DBTreeView->selectedSn(), QString::number(DBTreeView->selectedCid()));
    RzPanel_Class->hide();
}

bool TF_Spxxgl_Modi::saveValue() {
    if (m_id.isEmpty()) return false;
    const QString code = g_sn->text().trimmed();
    const QString name = g_name->text().trimmed();
    if (code.isEmpty()) {
        msgInfo(QStringLiteral("商品编号必须填写！"));
        return false;
    }
    if (gc_name->text().isEmpty()) {
        msgInfo(QStringLiteral("类别名称必须填写！"));
        return false;
    }
    if (name.isEmpty()) {
        msgInfo(QStringLiteral("商品名称必须填写！"));
        return false;
    }
    // goodsCodeProblem gives a message for an unusable code and an empty string for an acceptable
    // one.
    const QString problem = goodsCodeProblem(code);
    if (!problem.isEmpty()) {
        msgInfo(problem);
        return false;
    }
    // The comparison ignores case and leaves out this row's own id. Keeping the item's own code
    // passes, but "ab01" is refused when another item holds "AB01".
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_goods where %1 and id<>:id").arg(equalNoCase(QStringLiteral("g_sn"), QStringLiteral(":sn"))),
                     {{QStringLiteral("sn"), code}, {QStringLiteral("id"), m_id}})
             .isEmpty()) {
        msgInfo(QStringLiteral("商品编号已存在！"));
        return false;
    }

    const double jj = g_jj->value();
    const double average = g_pjjj->value();
    // A non-zero average is rounded to G.cs_xsws with roundHalfAway; an average of 0 falls back to
    // the purchase price, e.g. jj 12.5 gives pjjj 12.5.
    const double pjjj = average != 0 ? roundHalfAway(average, G.cs_xsws) : jj;
    const double kc = g_kc->value();
    QVariantMap p{
        {QStringLiteral("cid"), m_gcCid.toInt()},
        {QStringLiteral("gcsn"), m_gcSn},
        {QStringLiteral("name"), fitToColumn(QStringLiteral("jxc_goods"), QStringLiteral("g_name"), name)},
        {QStringLiteral("jm"), fitToColumn(QStringLiteral("jxc_goods"), QStringLiteral("g_jm"), getPyjm(name))},
        {QStringLiteral("ggname"), gg_name->text().trimmed()},
        {QStringLiteral("dwname"), comboValue(ComDw)},
        {QStringLiteral("colorname"), comboValue(comColor)},
        {QStringLiteral("zdkc"), g_zdkc->value()},
        {QStringLiteral("jj"), roundStored(jj)},
        {QStringLiteral("sj"), roundStored(g_sj->value())},
        {QStringLiteral("sccs"), g_sccs->text().trimmed()},
        {QStringLiteral("bz"), g_bz->text().trimmed()},
        {QStringLiteral("sj1"), roundStored(g_sj1->value())},
        {QStringLiteral("sj2"), roundStored(g_sj2->value())},
        {QStringLiteral("sj3"), roundStored(g_sj3->value())},
        {QStringLiteral("sj4"), roundStored(g_sj4->value())},
        {QStringLiteral("sj5"), roundStored(g_sj5->value())},
        {QStringLiteral("hjname"), comboValue(comHjxx)},
        {QStringLiteral("tssp"), chkTssp->isChecked() ? 1 : 0},
        {QStringLiteral("sn"), code},
        {QStringLiteral("iszp"), chkZp->isChecked() ? 1 : 0},
        {QStringLiteral("id"), m_id},
    };

    // Nothing written below is committed unless tx.commit() is reached, and any throw skips it.
    DbTransaction tx;
    // Stock and cost belong to the documents once the goods has any.
    const bool business = goodsInBusiness(m_oldSn);
    // g_scjj gets the same value as g_jj, and g_sptm is set to null on each save.
    QString sql = QStringLiteral(
        "update jxc_goods set gc_cid=:cid,gc_sn=:gcsn,g_name=:name,g_jm=:jm,g_sptm=null,gg_name=:ggname,"
        "dw_name=:dwname,color_name=:colorname,g_zdkc=:zdkc,g_jj=:jj,g_scjj=:jj,g_sj=:sj,g_sccs=:sccs,"
        "g_bz=:bz,g_sj1=:sj1,g_sj2=:sj2,g_sj3=:sj3,g_sj4=:sj4,g_sj5=:sj5,hj_name=:hjname,g_tssp=:tssp,"
        "g_sn=:sn,g_iszp=:iszp");
    // Stock, average cost and total are written only for goods without business, matching the
    // fields FormActivate disables.
    if (!business) {
        sql += QStringLiteral(",g_kc=:kc,g_pjjj=:pjjj,g_hyj=:hyj");
        p.insert(QStringLiteral("kc"), roundStored(kc));
        p.insert(QStringLiteral("pjjj"), roundStored(pjjj));
        // e.g. kc 10 and pjjj 3.5 store g_hyj 35.
        p.insert(QStringLiteral("hyj"), roundStored(kc * pjjj));  // as its opening row holds it
    }
    execSql(sql + QStringLiteral(" where id=:id"), p);

    DataQuery* lines = F_DataModule->query(QStringLiteral("Q_Plxx"));
    // Lines are deleted by the old code, before any rename, and only when the kit box is unchecked
    // and Q_Plxx has rows.
    if (!chkTssp->isChecked() && lines->isOpen() && !lines->isEmpty())
        execSql(QStringLiteral("delete from jxc_plxx where g_sn=:old"), {{QStringLiteral("old"), m_oldSn}});

    if (!business) {
        const QVariantMap old{{QStringLiteral("old"), m_oldSn}};
        // An existing opening row is updated in place, e.g. kc 10, jj 4 and pjjj 3.5 give gl_zje
        // 40 and gl_kczje 35. Without one, a new row is inserted.
        if (!getSqlValue(QStringLiteral("select g_sn from jxc_goodslist where gl_flag='qc' and g_sn=:old"), old).isEmpty()) {
            execSql(QStringLiteral("update jxc_goodslist set gl_sl=:kc,gl_dj=:jj,gl_zje=:zje,gl_sysl=:kc,gl_kc=:kc,"
                                   "gl_pjjj=:p,gl_kczje=:kczje where gl_flag='qc' and g_sn=:old"),
                    {{QStringLiteral("kc"), roundStored(kc)},
                     {QStringLiteral("jj"), roundStored(jj)},
                     {QStringLiteral("zje"), roundStored(kc * jj)},
                     {QStringLiteral("p"), roundStored(pjjj)},
                     {QStringLiteral("kczje"), roundStored(kc * pjjj)},
                     {QStringLiteral("old"), m_oldSn}});
        } else {
            // The new code is used here because no row holds the old code yet, so the rename below
            // has nothing to move for it.
            insertOpeningRow(code);
        }
    }

    // The picture rename is set up inside the transaction, but keep() runs only after commit. A
    // throw before that leaves it unconfirmed.
    std::unique_ptr<PictureRename> picture;
    if (code != m_oldSn) {
        renameGoodsCodeInTables(m_oldSn, code);
        picture = std::make_unique<PictureRename>(m_oldSn, code);
    }
    tx.commit();
    if (picture) picture->keep();

    // Reopening Q_Goods lets the catalogue show the changed values.
    reopenShared(QStringLiteral("Q_Goods"));
    accept();
    return true;
}
