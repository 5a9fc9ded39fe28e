/*
 * Lists the stock movements of the goods item whose code is in G.PassGoodsSn, over a date range,
 * newest id first. FormActivate sets the range to the current month, puts the goods name in the
 * title and searches. The period menu sets both dates and searches at once. The kind menu narrows
 * the loaded rows by gl_flag inside the grid, and its "all" entry reloads instead. Closing the
 * dialog closes the query.
 */
#include "inventory/kccx_mx.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/uikit.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const QList<QPair<QString, QString>>& TF_Kccx_Mx::kindItems() {
    // Menu text paired with the gl_flag value it filters on. The empty flag of the last entry
    // stands for every kind. The list is built once, on first use.
    static const QList<QPair<QString, QString>> items{
        {QStringLiteral("进货入库单(&R)"), QStringLiteral("cj")}, {QStringLiteral("退货出库单(&S)"), QStringLiteral("ct")},
        {QStringLiteral("商品销售单(&T)"), QStringLiteral("xs")}, {QStringLiteral("顾客退货单(&U)"), QStringLiteral("xt")},
        {QStringLiteral("生产入库单(&V)"), QStringLiteral("sc")}, {QStringLiteral("次品返工单(&W)"), QStringLiteral("st")},
        {QStringLiteral("部门领用单(&X)"), QStringLiteral("ly")}, {QStringLiteral("部门退回单(&Y)"), QStringLiteral("lt")},
        {QStringLiteral("所有单据(&Z)"), QString()},
    };
    return items;
}

TF_Kccx_Mx::TF_Kccx_Mx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Kccx_Mx"));
    // Placeholder title. FormActivate puts the goods name between the brackets.
    setWindowTitle(QStringLiteral("商品库存明细表()"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    tdate1 = makeDateEdit(this, QStringLiteral("tdate1"));
    tdate2 = makeDateEdit(this, QStringLiteral("tdate2"));
    top->addWidget(tdate1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(tdate2);
    btnMenu = new QToolButton(this);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setText(QStringLiteral("▼"));
    btnMenu->setPopupMode(QToolButton::InstantPopup);
    // The chosen period is computed from today's date, written to both date boxes and searched
    // immediately.
    PopupMenu_Date = makePeriodMenu(this, [this](int i) {
        guarded([this, i] {
            const auto d = periodDates(i, AppClock::now().date());
            tdate1->setDate(d.first);
            tdate2->setDate(d.second);
            btnSearch1Click();
        });
    });
    btnMenu->setMenu(PopupMenu_Date);
    top->addWidget(btnMenu);
    btnSearch1 = namedButton(this, QStringLiteral("btnSearch1"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    top->addWidget(btnSearch1);
    top->addStretch();
    main->addLayout(top);

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setQuickFilterVisible(false);
    cxGrid1View->setQuery(F_DataModule->query(QStringLiteral("Q_Kccx_Mx")));
    cxGrid1View->setColumns({
        GridColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), GridFormat::Text, 140),
        GridColumn(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), GridFormat::Text, 84),
        GridColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 90),
        GridColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 140),
        GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 44),
        GridColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 80),
        GridColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), GridFormat::Text, 50),
        GridColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), GridFormat::Quantity, 70),
        GridColumn(QStringLiteral("ghs_name"), QStringLiteral("相关单位"), GridFormat::Text, 140),
    });
    cxGrid1View->setSumColumns({QStringLiteral("gl_sl")});
    // Restricts the grid's text filter to gl_flag, so filterKind matches only the kind column.
    cxGrid1View->setFilterFields({QStringLiteral("gl_flag")});
    main->addWidget(cxGrid1View, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_Dele = new QToolButton(this);
    btn_Dele->setObjectName(QStringLiteral("btn_Dele"));
    btn_Dele->setText(QStringLiteral("单据过滤"));
    btn_Dele->setPopupMode(QToolButton::InstantPopup);
    btn_Dele->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_Dele->setMinimumHeight(28);
    PopupMenu_Kind = new QMenu(this);
    PopupMenu_Kind->setObjectName(QStringLiteral("PopupMenu1"));
    for (const auto& [text, flag] : kindItems()) {
        QAction* a = PopupMenu_Kind->addAction(text);
        // The flag is copied into the capture, because C++17 lambdas cannot capture a structured
        // binding directly.
        connect(a, &QAction::triggered, this, [this, flag = flag] { guarded([this, flag] { filterKind(flag); }); });
    }
    btn_Dele->setMenu(PopupMenu_Kind);
    btn_ChaKan = namedButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    btn_ChaKan->hide();
    btn_Export = namedButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(btn_Dele);
    buttons->addWidget(btn_ChaKan);
    buttons->addWidget(btn_Export);
    buttons->addWidget(btn_Exit);
    main->addLayout(buttons);

    connect(btnSearch1, &QPushButton::clicked, this, [this] { guarded([this] { btnSearch1Click(); }); });
    connect(btn_Export, &QPushButton::clicked, this, [this] { guarded([this] { btn_ExportClick(); }); });
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::close);
    resize(974, 568);
}

void TF_Kccx_Mx::FormActivate() {
    const QDate today = AppClock::now().date();
    // Default range: the first day of the current month through today.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    // The name is looked up by code only to build the window title.
    const QString name = getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=:g"),
                                     {{QStringLiteral("g"), G.PassGoodsSn}});
    setWindowTitle(QStringLiteral("商品库存明细表(") + name + QStringLiteral(")"));
    btnSearch1Click();
}

void TF_Kccx_Mx::btnSearch1Click() {
    // Any kind filter is dropped, since a fresh load shows all kinds. The end date gets "
    // 23:59:59" appended, so an end date of the 15th includes rows stamped any time that day.
    cxGrid1View->setFilterText(QString());
    openQuery(F_DataModule->query(QStringLiteral("Q_Kccx_Mx")),
              QStringLiteral("select * from jxc_goodslist where gl_kdrq>=:d1 and gl_kdrq<=:d2 and g_sn=:g order by id desc"),
              {{QStringLiteral("d1"), dateText(tdate1->date())},
               {QStringLiteral("d2"), dateText(tdate2->date()) + QStringLiteral(" 23:59:59")},
               {QStringLiteral("g"), G.PassGoodsSn}});
}

void TF_Kccx_Mx::filterKind(const QString& flag) {
    // "All kinds" reloads from the database, which also clears the grid filter.
    if (flag.isEmpty()) {
        btnSearch1Click();
        return;
    }
    cxGrid1View->setFilterText(flag);
}

void TF_Kccx_Mx::btn_ExportClick() { cxGrid1View->exportToExcel(); }

void TF_Kccx_Mx::closeEvent(QCloseEvent* e) {
    // The query is released on close. FormActivate reloads it on the next opening.
    F_DataModule->query(QStringLiteral("Q_Kccx_Mx"))->close();
    QDialog::closeEvent(e);
}
