/*
 * A dialog listing the goods whose stock is below their minimum. FormActivate clears the key, sets
 * the colour column's visibility and runs the search. The search loads Q_Kcbj, which the grid
 * shows. Printing and export then work on that same query, and closing the dialog closes it. F2
 * reaches the search through the key table, which keyPressEvent consults first.
 */
#include "inventory/kcbj.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/report.h"
#include "core/uikit.h"
#include "masterdata/goodsops.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Kcbj::TF_Kcbj(QWidget* parent) : QDialog(parent) {
    // F2 runs the search directly, without the guarded wrapper used for the button.
    keyTable(this)->on(Qt::Key_F2, QStringLiteral("查询"), [this] { btnSearch3Click(); });

    setObjectName(QStringLiteral("F_Kcbj"));
    setWindowTitle(QStringLiteral("库存报警"));
    // Removes the title-bar help button, which this dialog does not use.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入商品相关信息进行查询："), this));
    tkey = new QLineEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setMaxLength(64);
    refuseSearchCharacters(tkey);
    top->addWidget(tkey, 1);
    btnSearch3 = namedButton(this, QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"),
                             QStyle::SP_FileDialogContentsView);
    top->addWidget(btnSearch3);
    main->addLayout(top);

    cxGrid3View = new DataGrid(this);
    cxGrid3View->setObjectName(QStringLiteral("cxGrid3View"));
    cxGrid3View->setQuickFilterVisible(false);
    // The grid shows its row count under this caption.
    cxGrid3View->setRecordCountLabel(QStringLiteral("单据合计："));
    cxGrid3View->setQuery(F_DataModule->query(QStringLiteral("Q_Kcbj")));
    cxGrid3View->setColumns({
        GridColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 110),
        GridColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 200),
        GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 60),
        GridColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 120),
        GridColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), GridFormat::Text, 70),
        GridColumn(QStringLiteral("kc"), QStringLiteral("当前库存"), GridFormat::Quantity, 90),
        GridColumn(QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), GridFormat::Quantity, 90),
    });
    main->addWidget(cxGrid3View, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_Prin3 = namedButton(this, QStringLiteral("btn_Prin3"), QStringLiteral("打印"), QStyle::SP_FileIcon);
    btn_Export3 = namedButton(this, QStringLiteral("btn_Export3"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btn_Exit3 = namedButton(this, QStringLiteral("btn_Exit3"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    for (QPushButton* b : {btn_Prin3, btn_Export3, btn_Exit3}) buttons->addWidget(b);
    main->addLayout(buttons);

    connect(btnSearch3, &QPushButton::clicked, this, [this] { guarded([this] { btnSearch3Click(); }); });
    connect(btn_Prin3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Prin3Click(); }); });
    connect(btn_Export3, &QPushButton::clicked, this, [this] { guarded([this] { btn_Export3Click(); }); });
    connect(btn_Exit3, &QPushButton::clicked, this, &QDialog::close);
    resize(888, 484);
}

void TF_Kcbj::FormActivate() {
    tkey->clear();
    cxGrid3View->setColumnHidden(QStringLiteral("color_name"), !G.isOn(QStringLiteral("cs_ys")));
    btnSearch3Click();
}

// The test is strict: stock 4 with minimum 5 is listed, stock 5 with minimum 5 is not. The key
// goes through safeSqlText and likeAnywhere before being bound once as :k. An empty key still
// binds a pattern that matches any text. Lowest stock comes first.
void TF_Kcbj::btnSearch3Click() {
    // Disabled goods are listed too: their stock may still need attention.
    openQuery(F_DataModule->query(QStringLiteral("Q_Kcbj")),
              QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_zdkc,g_kc as kc from jxc_goods "
                             "where g_kc<g_zdkc and (g_sn like :k escape '\\' or g_name like :k escape '\\' or "
                             "g_jm like :k escape '\\' or gg_name like :k escape '\\') order by g_kc"),
              {{QStringLiteral("k"), likeAnywhere(safeSqlText(tkey->text().trimmed()))}});
}

// Prints every row of Q_Kcbj in a different column order from the grid. There is no sum row, since
// the stock of different goods is not added up here either.
void TF_Kcbj::btn_Prin3Click() {
    ListReport list;
    list.title = QStringLiteral("库存报警商品");
    list.printTimeCaption = QStringLiteral("打印日期：");
    list.sumRow = false;
    list.columns = {
        ReportColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 16, GridFormat::Text),
        ReportColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 10, GridFormat::Text),
        ReportColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 5, GridFormat::Text),
        ReportColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 10, GridFormat::Text),
        ReportColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 6, GridFormat::Text),
        ReportColumn(QStringLiteral("g_zdkc"), QStringLiteral("库存下限"), 8, GridFormat::Quantity),
        ReportColumn(QStringLiteral("kc"), QStringLiteral("当前库存"), 8, GridFormat::Quantity),
    };
    previewListReport(list, F_DataModule->query(QStringLiteral("Q_Kcbj")), this);
}

// Exports what the grid shows.
void TF_Kcbj::btn_Export3Click() { cxGrid3View->exportToExcel(); }

void TF_Kcbj::keyPressEvent(QKeyEvent* e) {
    // Keys bound in the key table stop here. Any other key, such as Esc, gets the default dialog
    // handling.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

void TF_Kcbj::closeEvent(QCloseEvent* e) {
    // The query is released on close and reopened by the next FormActivate.
    F_DataModule->query(QStringLiteral("Q_Kcbj"))->close();
    QDialog::closeEvent(e);
}
