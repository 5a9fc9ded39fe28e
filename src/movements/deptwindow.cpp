/*
 * Puts the department in the partner's place for the production and department windows and gives
 * them a shared standard shape. The partner description maps search columns onto the department
 * code and name, and departmentShape adds the texts and widget renames that both families use. The
 * window's partner-add form opens the department dialog tagged with the caller. Barcode lines and
 * line dialogs take the goods' average cost, g_pjjj. The line dialogs also hide the purchase
 * history and override openHistory so that it only resets the history query and resolves the
 * window.
 */
#include "movements/deptwindow.h"

#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "masterdata/dept.h"

#include <QLineEdit>

DocPartnerShape DeptDocumentWindow::department(const QString& caption) {
    DocPartnerShape p;
    p.caption = caption;
    p.table = QStringLiteral("jxc_dept");
    p.code = QStringLiteral("de_sn");
    p.name = QStringLiteral("de_name");
    // Departments have a code and a name only: the other search columns fall back on them.
    p.initials = QStringLiteral("de_sn");
    p.contact = QStringLiteral("de_name");
    p.phone = QStringLiteral("de_sn");
    p.address = QStringLiteral("de_name");
    p.forbid = QStringLiteral("0");  // none is ever disabled: "0=0"
    p.listQuery = QStringLiteral("Q_Dept");
    // Department pick results travel through the same PassGhsSn global that other kinds use for
    // their partner.
    p.passSn = &AppGlobals::PassGhsSn;
    p.printName = QStringLiteral("deName");
    return p;
}

DocWindowShape DeptDocumentWindow::departmentShape(DocKindId kind, const QString& caption) {
    DocWindowShape s = DocWindowShape::standard(kind, department(caption));
    s.deleteRemovesGoods = true;  // a goods item occurs once per document
    s.import = false;
    s.partnerListPanel = false;
    s.partnerComboAddText = QStringLiteral("添加新部门...");
    s.partnerFilterAllText = QStringLiteral("所有部门");
    s.queryKeyMatchesNumber = true;
    s.queryKeyFindsGoods = true;
    s.queryDateCaption = QStringLiteral("查询日期：");
    // These entries rename the shared widgets (document number, partner combo, partner filter) to
    // their department names.
    s.objectNames = {{QStringLiteral("jsn"), QStringLiteral("gldjh")},
                     {QStringLiteral("comPartner"), QStringLiteral("comDept")},
                     {QStringLiteral("comPartnerFilter"), QStringLiteral("comDeptcx")}};
    s.saveQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    s.explanation = {QStringLiteral("“待审核”的入库单只有变成“已审核”状态后，"),
                     QStringLiteral("才会使库存量、帐务等信息发生变化。“已审核”状态的单据"),
                     QStringLiteral("不允许再修改，“待审核”的单据允许修改")};
    return s;
}

DeptDocumentWindow::DeptDocumentWindow(const QString& addCaller, QWidget* parent)
    : DocumentWindow(parent), m_addCaller(addCaller) {}

void DeptDocumentWindow::buildDept(const DocWindowShape& shape) {
    // tghs exists only after build, so the placeholder must be set afterwards.
    build(shape);
    tghs->setPlaceholderText(QStringLiteral("输入部门编号或名称进行查询"));
}

QDialog* DeptDocumentWindow::partnerAddForm() {
    // The department dialog learns which family opened it ("bmly" or "scrk") from GoodsAddCaller.
    G.GoodsAddCaller = m_addCaller;
    return form<TF_Dept>();
}

double DeptDocumentWindow::barcodePrice(const QString& goods) {
    // Barcode-scanned goods are priced at their current average cost.
    return getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), goods}})
        .toDouble();
}

void AverageCostLineDialog::finishBuild(bool costReadOnly) {
    // The history grid is hidden after build so that it stays hidden whatever build shows.
    cxGridLs->hide();
    tgpjjj->setReadOnly(costReadOnly);
}

// documentWindow is called only for its side effect of setting the shape's kind and the caption;
// its result is discarded.
void AverageCostLineDialog::openHistory(const QString&, const QString&) {
    F_DataModule->query(QStringLiteral("Q_JhLs"))->close();
    documentWindow();
}

double AverageCostLineDialog::proposedPrice(DataQuery* goods) { return goods->asFloat(QStringLiteral("g_pjjj")); }
