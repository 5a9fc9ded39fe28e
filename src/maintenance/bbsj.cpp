/*
 * Builds the report design window: one button for each print template, three to a row, each
 * opening the template editor. At each activation a button is enabled only when a built-in layout
 * exists for the base name the operator would get. The cost right decides that base name. The
 * editor is told which template to open through G.PassDocKind.
 */
#include "maintenance/bbsj.h"

#include "core/appglobals.h"
#include "core/forms.h"
#include "core/uikit.h"
#include "documents/doclayouts.h"
#include "maintenance/bbsj_edit.h"
#include "security/rights.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

const QList<BbsjTemplate>& bbsjTemplates() {
    // Thirteen templates in display order. TF_Bbsj::buttons is filled in this same order, and
    // FormActivate matches the two by index. Only the first two have a second base name for
    // operators without the cost right.
    static const QList<BbsjTemplate> t{
        {QStringLiteral("btnCgjh"), QStringLiteral("采购入库单"), QStringLiteral("cgjh"), QStringLiteral("cgjh2")},
        {QStringLiteral("btnCgth"), QStringLiteral("采购退货单"), QStringLiteral("cgth"), QStringLiteral("cgth2")},
        {QStringLiteral("btnScrkd"), QStringLiteral("生产入库单"), QStringLiteral("scrkd"), {}},
        {QStringLiteral("btnSctkd"), QStringLiteral("次品返工单"), QStringLiteral("sctkd"), {}},
        {QStringLiteral("btnSpxs"), QStringLiteral("商品销售单"), QStringLiteral("spxs"), {}},
        {QStringLiteral("btnXsth"), QStringLiteral("顾客退货单"), QStringLiteral("xsth"), {}},
        {QStringLiteral("btnBmthd"), QStringLiteral("部门退回单"), QStringLiteral("bmthd"), {}},
        {QStringLiteral("btnKcpdd"), QStringLiteral("库存盘点单"), QStringLiteral("kcpdd"), {}},
        {QStringLiteral("btnBmlyd"), QStringLiteral("部门领用单"), QStringLiteral("bmlyd"), {}},
        {QStringLiteral("btnYskmxb"), QStringLiteral("应收款明细表"), QStringLiteral("yskmxb"), {}},
        {QStringLiteral("btnYfkmxb"), QStringLiteral("应付款明细表"), QStringLiteral("yfkmxb"), {}},
        {QStringLiteral("btnShdzd"), QStringLiteral("收货对账单"), QStringLiteral("shdzd"), {}},
        {QStringLiteral("btnFhdzd"), QStringLiteral("发货对账单"), QStringLiteral("fhdzd"), {}},
    };
    return t;
}

QString TF_Bbsj::baseNameFor(const BbsjTemplate& t) {
    // With right 13 of qtcz, or when no second name exists, the template's own base name is used.
    // Otherwise the second one is: for "采购入库单" without the right, that gives cgjh2.
    if (t.baseNameWithoutCost.isEmpty() || checkRight(QStringLiteral("qtcz"), 13)) return t.baseName;
    return t.baseNameWithoutCost;
}

TF_Bbsj::TF_Bbsj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Bbsj"));
    setWindowTitle(QStringLiteral("报表设计"));
    auto* grid = new QGridLayout;
    int i = 0;
    for (const BbsjTemplate& t : bbsjTemplates()) {
        QPushButton* b = namedButton(this, t.button, t.caption, QStyle::SP_FileDialogDetailedView, 150);
        b->setMinimumHeight(40);
        // Three columns: the fifth button (i = 4) lands in row 1, column 1.
        grid->addWidget(b, i / 3, i % 3);
        buttons << b;
        const QString name = t.button;
        // The object name is captured by value, and openTemplate finds the template again by it.
        connect(b, &QPushButton::clicked, this, [this, name] { openTemplate(name); });
        ++i;
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"), 90);
    row->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addStretch();
    v->addLayout(row);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Bbsj::FormActivate() {
    // A template without a built-in layout has nothing to start from: its button stays disabled.
    for (int i = 0; i < bbsjTemplates().size(); ++i) {
        const BbsjTemplate& t = bbsjTemplates().at(i);
        // Checked per operator: the same button can be enabled for one operator and disabled for
        // another when the two base names differ in whether they have a built-in layout.
        const bool known = !documentDefaultLayout(baseNameFor(t)).isEmpty();
        buttons.at(i)->setEnabled(known);
        buttons.at(i)->setToolTip(known ? QStringLiteral("report/") + baseNameFor(t) + QStringLiteral(".html")
                                        : QStringLiteral("该报表还没有内置格式"));
    }
}

void TF_Bbsj::openTemplate(const QString& button) {
    for (const BbsjTemplate& t : bbsjTemplates()) {
        if (t.button != button) continue;
        // The editor's FormActivate takes its base name from G.PassDocKind. The value is cleared
        // once showForm returns, so it does not carry over to a later form.
        G.PassDocKind = baseNameFor(t);
        showForm<TF_Bbsj_Edit>();
        G.PassDocKind.clear();
        return;
    }
}
