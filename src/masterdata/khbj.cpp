/*
 * Customer quotation window: Q_Khbj lists the jxc_khbj rows of the customer in G.PassKhSn, and a
 * hidden panel over Q_Goods1 offers goods to quote. Adding from the panel and modifying a listed
 * row both open TF_Khbj_Sele, with G.PassGoodsSn and G.FormMode set only while it runs and the
 * list reopened once it returns. Delete needs the customer right and removes one row by id. Escape
 * and F5 act on the goods panel first, and done closes both shared queries that FormActivate
 * opens.
 */
#include "masterdata/khbj.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/khbj_sele.h"
#include "masterdata/partner_forms.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Khbj::TF_Khbj(QWidget* parent) : KeyedDialog(parent) {
    // Returns true, taking the key, only when it actually hid a visible panel; with the panel
    // hidden it returns false and leaves Escape alone.
    keyTable(this)->onWhen(Qt::Key_Escape, QStringLiteral("关闭商品面板"), [this] {
        if (!RzPanel_Goods->isVisible()) return false;
        RzPanel_Goods->hide();
        return true;
    });

    // F5 does nothing unless the goods panel is showing (see f5Pressed).
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定所选商品的报价"), [this] { f5Pressed(); });
    setObjectName(QStringLiteral("F_Khbj"));
    setWindowTitle(QStringLiteral("客户报价"));
    resize(760, 480);
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnDel = namedButton(this, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    btnAdd = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("增加"), QStyle::SP_FileIcon);
    btnModi = namedButton(this, QStringLiteral("btnModi"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnExport = namedButton(this, QStringLiteral("btnExport"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnExport, btnExit}) bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("报价商品："), this));
    edGoods = new QLineEdit(this);
    edGoods->setObjectName(QStringLiteral("edGoods"));
    bar->addWidget(edGoods);
    // The ellipsis button opens the same goods panel as 增加; both are wired to btnAddClick.
    btnGoods = namedButton(this, QStringLiteral("btnGoods"), QStringLiteral("…"));
    btnGoods->setFixedWidth(30);
    bar->addWidget(btnGoods);
    lay->addLayout(bar);

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setColumns({{QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 90},
                             {QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 160},
                             {QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 50},
                             {QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 90},
                             {QStringLiteral("kb_dj"), QStringLiteral("报价"), GridFormat::Money, 80},
                             {QStringLiteral("kb_note"), QStringLiteral("备注"), GridFormat::Text, 140},
                             {QStringLiteral("kb_date"), QStringLiteral("报价日期"), GridFormat::Text, 90}});
    cxGrid1View->setQuickFilterVisible(false);
    cxGrid1View->setQuery(F_DataModule->query(QStringLiteral("Q_Khbj")));
    lay->addWidget(cxGrid1View);

    // The goods panel: enabled goods without the balancing goods.
    RzPanel_Goods = new QFrame(this);
    RzPanel_Goods->setObjectName(QStringLiteral("RzPanel_Goods"));
    RzPanel_Goods->setFrameShape(QFrame::StyledPanel);
    auto* gl = new QVBoxLayout(RzPanel_Goods);
    cxGridGoods = new DataGrid(RzPanel_Goods);
    cxGridGoods->setObjectName(QStringLiteral("cxGridGoods"));
    cxGridGoods->setColumns({{QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 90},
                             {QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 160},
                             {QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 50},
                             {QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 90},
                             {QStringLiteral("g_jj"), QStringLiteral("商品进价"), GridFormat::Money, 80},
                             {QStringLiteral("g_pjjj"), QStringLiteral("平均进价"), GridFormat::Money, 80},
                             {QStringLiteral("g_sj"), QStringLiteral("商品售价"), GridFormat::Money, 80}});
    cxGridGoods->setQuickFilterVisible(false);
    cxGridGoods->setQuery(F_DataModule->query(QStringLiteral("Q_Goods1")));
    gl->addWidget(cxGridGoods);
    auto* gb = new QHBoxLayout;
    gb->addStretch();
    btnOK2 = namedButton(RzPanel_Goods, QStringLiteral("btnOK2"), QStringLiteral("确定(F5)"));
    btnExit2 = namedButton(RzPanel_Goods, QStringLiteral("btnExit2"), QStringLiteral("退出(Esc)"));
    gb->addWidget(btnOK2);
    gb->addWidget(btnExit2);
    gl->addLayout(gb);
    lay->addWidget(RzPanel_Goods);
    // Starts hidden; btnAddClick shows it, and FormActivate and showDialog hide it again.
    RzPanel_Goods->hide();

    connect(btnAdd, &QPushButton::clicked, this, &TF_Khbj::btnAddClick);
    connect(btnGoods, &QPushButton::clicked, this, &TF_Khbj::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Khbj::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &TF_Khbj::btnDelClick);
    connect(btnExport, &QPushButton::clicked, this, &TF_Khbj::btnExportClick);
    // Exit rejects, which passes through done and so closes the shared queries.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK2, &QPushButton::clicked, this, &TF_Khbj::btnOK2Click);
    // Leaving the panel only hides it; no quotation is opened.
    connect(btnExit2, &QPushButton::clicked, RzPanel_Goods, &QWidget::hide);
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &TF_Khbj::btnModiClick);
    connect(cxGridGoods, &DataGrid::rowDoubleClicked, this, &TF_Khbj::btnOK2Click);
}

// The inner join to jxc_goods keeps only quotations whose goods still exist in the catalogue, in
// id order.
void TF_Khbj::openQuotations() {
    openQuery(F_DataModule->query(QStringLiteral("Q_Khbj")),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_khbj a,jxc_goods b where a.g_sn=b.g_sn and "
                             "a.kh_sn=:kh order by a.id"),
              {{QStringLiteral("kh"), G.PassKhSn}});
}

// Each activation hides the panel and reopens both queries; coalesce lets a goods row with a null
// g_jy count as 0 and be listed.
void TF_Khbj::FormActivate() {
    guarded([&] {
        RzPanel_Goods->hide();
        openQuotations();
        openQuery(F_DataModule->query(QStringLiteral("Q_Goods1")),
                  QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and coalesce(g_jy,0)=0 order by g_sn"));
    });
}

void TF_Khbj::btnAddClick() { RzPanel_Goods->show(); }

// The globals are cleared after showForm returns so no later window sees them; the list is
// reopened so the dialog's changes show.
void TF_Khbj::showDialog(const QString& mode, const QString& goods) {
    G.PassGoodsSn = goods;
    G.FormMode = mode;
    RzPanel_Goods->hide();
    showForm(form<TF_Khbj_Sele>());
    G.PassGoodsSn.clear();
    G.FormMode.clear();
    openQuotations();
}

// A closed or empty goods query returns silently; with no grid row selected (currentRow -1) the
// query's own current record supplies the code.
void TF_Khbj::btnOK2Click() {
    guarded([&] {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Goods1"));
        if (!q->isOpen() || q->isEmpty()) return;
        if (cxGridGoods->currentRow() >= 0) q->setRecNo(cxGridGoods->currentRow());
        showDialog(QStringLiteral("add"), q->asString(QStringLiteral("g_sn")));
    });
}

// Same steps on the quotation list: the code passed in 'modi' mode is the g_sn of the chosen
// quotation row.
void TF_Khbj::btnModiClick() {
    guarded([&] {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khbj"));
        if (!q->isOpen() || q->isEmpty()) return;
        if (cxGrid1View->currentRow() >= 0) q->setRecNo(cxGrid1View->currentRow());
        showDialog(QStringLiteral("modi"), q->asString(QStringLiteral("g_sn")));
    });
}

void TF_Khbj::btnDelClick() {
    // The customer right is checked before anything is read, so a refused user never sees the
    // confirmation.
    if (!requirePartnerRight(PartnerSide::customer())) return;
    guarded([&] {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khbj"));
        if (!q->isOpen() || q->isEmpty()) return;
        if (cxGrid1View->currentRow() >= 0) q->setRecNo(cxGrid1View->currentRow());
        if (!msgConfirm(QStringLiteral("您确定要删除当前客户报价吗！"))) return;
        // Deletes by the row's id, so only this one quotation goes even when the customer has
        // others for the same goods.
        execSql(QStringLiteral("delete from jxc_khbj where id=:id"), {{QStringLiteral("id"), q->value(QStringLiteral("id"))}});
        openQuotations();
    });
}

void TF_Khbj::btnExportClick() {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khbj"));
    // Nothing is exported while the quotation list is closed or empty.
    if (!q->isOpen() || q->isEmpty()) return;
    cxGrid1View->exportToExcel();
}

void TF_Khbj::f5Pressed() {
    if (RzPanel_Goods->isVisible()) btnOK2Click();
}

// Both shared queries are closed before the base done runs, on every way out including Exit.
void TF_Khbj::done(int r) {
    F_DataModule->query(QStringLiteral("Q_Khbj"))->close();
    F_DataModule->query(QStringLiteral("Q_Goods1"))->close();
    KeyedDialog::done(r);
}
