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
    p.passSn = &AppGlobals::PassGhsSn;
    p.printName = QStringLiteral("deName");
    return p;
}

DeptDocumentWindow::DeptDocumentWindow(const QString& addCaller, QWidget* parent)
    : DocumentWindow(parent), m_addCaller(addCaller) {}

void DeptDocumentWindow::buildDept(const DocWindowShape& shape) {
    build(shape);
    tghs->setPlaceholderText(QStringLiteral("输入部门编号或名称进行查询"));
}

QDialog* DeptDocumentWindow::partnerAddForm() {
    G.GoodsAddCaller = m_addCaller;
    return form<TF_Dept>();
}

double DeptDocumentWindow::barcodePrice(const QString& goods) {
    return getSqlValue(QStringLiteral("select g_pjjj from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), goods}})
        .toDouble();
}

void AverageCostLineDialog::finishBuild(bool costReadOnly) {
    cxGridLs->hide();
    tgpjjj->setReadOnly(costReadOnly);
}

void AverageCostLineDialog::openHistory(const QString&, const QString&) {
    F_DataModule->query(QStringLiteral("Q_JhLs"))->close();
    documentWindow();
}

double AverageCostLineDialog::proposedPrice(DataQuery* goods) { return goods->asFloat(QStringLiteral("g_pjjj")); }
