/*
 * Sets up the sales window on the shared DocumentWindow and adds the behaviour particular to a
 * sale. After build, the constructor rewires the second entry button to kit outbound, adds gift
 * buttons on the entry and pending tabs, routes barcode Enter through the customer-priced sale
 * line, and rebinds F2, F3, F5 and F9. The shared globals G.FormMode, G.PassResult and
 * G.PassCaller carry the mode, the result and the caller between this window and the dialogs it
 * opens, so each is set before a dialog opens and read or cleared after it closes. After each
 * change to the lines, the window reloads them and refreshes the line buttons and totals.
 */
#include "sales/spxs.h"
#include "core/keytable.h"

#include "books/salesrules.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "sales/salesdoc.h"
#include "sales/spxs_add.h"
#include "sales/spxs_check.h"
#include "documents/spxs_clsele.h"
#include "sales/spxs_import.h"
#include "sales/spxs_sele.h"
#include "security/rights.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>


namespace {

using F = GridFormat;

// Puts `w` into the row of buttons that holds `anchor`, right after it.
void insertAfter(QWidget* anchor, QWidget* w) {
    // Searches every box layout under the anchor's parent; the first that holds the anchor gets
    // `w` right after it. If no layout holds the anchor, `w` is not placed in any layout.
    for (QBoxLayout* l : anchor->parentWidget()->findChildren<QBoxLayout*>()) {
        const int i = l->indexOf(anchor);
        if (i >= 0) {
            l->insertWidget(i + 1, w);
            return;
        }
    }
}

// A closed or empty query is never a gift; otherwise the trimmed t_zp of the current row must
// equal kGiftMarker.
bool isGift(DataQuery* q) {
    return q->isOpen() && !q->isEmpty() && q->asString(QStringLiteral("t_zp")).trimmed() == kGiftMarker;
}

}  // namespace

TF_Spxs::TF_Spxs(QWidget* parent) : DocumentWindow(parent) {
    DocWindowShape s = salesWindowShape(DocKindId::Spxs);
    s.base = QStringLiteral("spxs");
    s.objectName = QStringLiteral("F_Spxs");
    s.title = QStringLiteral("商品销售");
    s.tabCaptions = {QStringLiteral("商品销售"), QStringLiteral("待审核销售单"), QStringLiteral("商品销售查询")};
    s.dateCaption = QStringLiteral("出货日期：");
    s.addOldCaption = QStringLiteral("商品添加(F2)");
    s.settleKind = QStringLiteral("xs");
    s.balancingKind = QStringLiteral("xs");
    s.import = true;
    s.lineQuery = QStringLiteral("Q_Lsxssp");
    s.giftNames = true;
    s.grossPayable = true;
    s.auditedQuery = QStringLiteral("Q_KhDj");
    s.auditedLinesQuery = QStringLiteral("Q_KhDjList");
    s.summaryMovesQuery = QStringLiteral("Q_GList");
    s.queryTypeText = QStringLiteral("商品销售付款");
    // sj is the discounted price shown next to the list price ls_dj and the rate ls_dzl.
    s.entryColumns = {{"g_name", "商品名称", F::Text, 200}, {"dw_name", "单位", F::Text, 50},
                      {"gg_name", "规格型号", F::Text, 110}, {"color_name", "颜色", F::Text, 60},
                      {"ls_dj", "单价", F::Money, 80},     {"ls_dzl", "折扣", F::Rate, 70},
                      {"sj", "折后价", F::Money, 80},      {"ls_sl", "数量", F::Quantity, 70},
                      {"ls_zje", "总金额", F::Money, 90},  {"t_ph", "备注", F::Text, 120}};
    // The shared list captions use the purchase wording 应付 and 实付; every caption containing them
    // is switched to 应收 and 实收.
    for (QList<GridColumn>* cols : {&s.pendingColumns, &s.auditedColumns}) {
        for (GridColumn& c : *cols) {
            c.caption.replace(QStringLiteral("应付"), QStringLiteral("应收"));
            c.caption.replace(QStringLiteral("实付"), QStringLiteral("实收"));
        }
    }
    // The profit of each movement row, for operators who may see costs.
    s.detailColumns.append({QStringLiteral("lr"), QStringLiteral("利润"), F::Money, 80});
    s.detailColumns.append({QStringLiteral("lrl"), QStringLiteral("利润率"), F::Percent, 70});
    // Only the profit is summed; the profit rate has no meaningful total.
    s.detailSums.append(QStringLiteral("lr"));
    s.partnerColumns.append({QStringLiteral("kt_name"), QStringLiteral("客户类型"), F::Text, 80});
    s.partnerColumns.append({QStringLiteral("z_name"), QStringLiteral("所属地区"), F::Text, 80});
    s.explanation = {QStringLiteral("“待审核”的销售单不会使库存减少，"), QStringLiteral("不影响帐务，且允许修改。“已审核”的单据会影响"),
                     QStringLiteral("帐务，且不允许修改。")};
    s.saveQuestion = QStringLiteral(
        "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
        "单据”面板中，进行修改及审核操作！");
    s.pendingListTitle = QStringLiteral("销售审核单据清单");
    s.auditedListTitle = QStringLiteral("销售单据");
    s.summaryListTitle = QStringLiteral("商品销售总表");
    s.detailListTitle = QStringLiteral("商品销售明细表");
    s.objectNames = {{QStringLiteral("jsn"), QStringLiteral("gldjh")},
                     {QStringLiteral("tghs"), QStringLiteral("tkh")},
                     {QStringLiteral("RzPanelGhs"), QStringLiteral("RzPanelKh")},
                     {QStringLiteral("RzPanel_Ghs2"), QStringLiteral("RzPanel_Kh2")},
                     {QStringLiteral("tGhsname3"), QStringLiteral("tKhName1")}};
    // The widgets used below (btnAddNew, tSptm, the panels and grids) only exist after build.
    build(s);

    // The second entry button is the kit outbound here.
    btnAddNew->setText(QStringLiteral("材料套料出库(F3)"));
    btnAddNew->show();
    // Removes every connection from btnAddNew to this window, so a click runs only kitOutbound and
    // not the shared handler as well.
    disconnect(btnAddNew, nullptr, this, nullptr);
    connect(btnAddNew, &QPushButton::clicked, this, [this] { guarded([this] { kitOutbound(); }); });
    // The gift buttons go right after btnInOut on the entry tab and after btnDele on the pending
    // tab.
    btnZpAdd = namedButton(cxTabSheet1, QStringLiteral("btnZpAdd"), QStringLiteral("添加赠品"));
    insertAfter(btnInOut, btnZpAdd);
    connect(btnZpAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnZpAddClick(); }); });
    btnZpAdd2 = namedButton(cxTabSheet2, QStringLiteral("btnZpAdd2"), QStringLiteral("添加赠品"));
    insertAfter(btnDele, btnZpAdd2);
    connect(btnZpAdd2, &QPushButton::clicked, this, [this] { guarded([this] { btnZpAdd2Click(); }); });
    // Barcode lines are priced for the customer.
    disconnect(tSptm, nullptr, this, nullptr);
    connect(tSptm, &QLineEdit::returnPressed, this, [this] { guarded([this] { barcodeEntry(); }); });
    // F2 adds goods on the entry tab whichever tab is shown; in the customer panel it searches.
    keyTable(this)
        ->replace(Qt::Key_F2, QStringLiteral("添加商品（客户面板打开时：查找客户）"),
                  [this] {
                      if (!RzPanelGhs->isHidden()) ghsFilter(tkey->text());
                      else btnAddOldClick();
                      return true;
                  })
        .replace(Qt::Key_F5, QStringLiteral("保存单据（客户面板打开时：选定所选客户）"),
                 [this] {
                     // The second customer panel is checked before the first, so when both are
                     // shown F5 confirms the second.
                     if (!RzPanel_Ghs2->isHidden()) btnGhs2OKClick();
                     else if (!RzPanelGhs->isHidden()) btnGhsOKClick();
                     else btnOKClick();
                     return true;
                 })
        .replace(Qt::Key_F3, QStringLiteral("材料套料出库"),
                 [this] {
                     if (RzPanelGhs->isHidden() || RzPanel_Ghs2->isHidden()) kitOutbound();
                     return true;
                 })
        .replace(Qt::Key_F9, QStringLiteral("修改所选客户（客户面板打开时）"), [this] {
            // Returning false when the panel is hidden leaves F9 unhandled here.
            if (RzPanelGhs->isHidden()) return false;
            btnGhsModiClick();
            return true;
        });
}

// The base activation runs first; the profit columns are then hidden or shown on every activation
// according to right 13 of qtcz.
void TF_Spxs::FormActivate() {
    DocumentWindow::FormActivate();
    // Profit and its rate are cost figures.
    const bool cost = checkRight(QStringLiteral("qtcz"), 13);
    cxGrid35View->setColumnHidden(QStringLiteral("lr"), !cost);
    cxGrid35View->setColumnHidden(QStringLiteral("lrl"), !cost);
    // Shows the entry grid's discount column in rate format.
    cxGridView->setColumnFormat(QStringLiteral("ls_dzl"), F::Rate);
}

QDialog* TF_Spxs::pickerForm() { return form<TF_Spxs_Add>(); }
// The import reads the sale's new number from PassResult; it is made once and kept. The audit
// dialog is made for each use (the window deletes it).
QDialog* TF_Spxs::makeImportDialog() {
    G.PassResult = number();
    return form<TF_Spxs_Import>();
}
QDialog* TF_Spxs::makeAuditDialog() { return new TF_Spxs_Check(); }

QDialog* TF_Spxs::lineForm() {
    // A gift line is changed in the gift dialog.
    DataQuery* src = G.FormMode == QLatin1String("spxs_modish") ? F_DataModule->query(QStringLiteral("Q_Shsp"))
                                                                : F_DataModule->query(shape().lineQuery);
    if (isGift(src)) return form<TF_Spxs_Sele2>();
    return form<TF_Spxs_Sele>();
}

// PassResult "xs" is set before the customer add form is fetched.
QDialog* TF_Spxs::partnerAddForm() {
    G.PassResult = QStringLiteral("xs");
    return form<TF_Khgl_Add>();
}
QDialog* TF_Spxs::partnerModifyForm() { return form<TF_Khgl_Modi>(); }

// Every saved sale gets ls_yhje 0 and ls_th 0.
void TF_Spxs::addSaveFields(QVariantMap& fields) {
    fields.insert(QStringLiteral("ls_yhje"), 0.0);
    fields.insert(QStringLiteral("ls_th"), 0);
}

// A blank code does nothing, and mayChange can stop the entry. The line is priced for the current
// customer by addBarcodeSaleLine. On failure the message is shown and the code stays in the box
// for correction.
void TF_Spxs::barcodeEntry() {
    const QString code = tSptm->text().trimmed();
    if (code.isEmpty()) return;
    if (!mayChange(false)) return;
    const DocResult r = addBarcodeSaleLine(number(), code, partnerCode());
    if (!r.ok) {
        msgInfo(r.message);
        return;
    }
    // After the reload, the last row of the line query is selected, then the buttons and totals
    // are refreshed and the box is cleared for the next scan.
    openGridViewData(number());
    DataQuery* q = F_DataModule->query(shape().lineQuery);
    q->last();
    cxGridView->selectRow(q->recNo());
    setLineButtons();
    updateBottomJe();
    tSptm->clear();
}

// kitMayReplaceLines can stop the outbound before anything opens. FormMode is "spxs" only while
// the kit picker is open. The picker must leave PassResult "ok"; anything else, including closing
// it, stops here.
void TF_Spxs::kitOutbound() {
    if (!kitMayReplaceLines()) return;
    G.FormMode = QStringLiteral("spxs");
    G.PassResult.clear();
    auto* picker = form<TF_Spxs_Clsele>();
    openChild(picker);
    G.FormMode.clear();
    if (G.PassResult != QLatin1String("ok")) return;
    G.PassResult.clear();
    // The kit code and the number of sets are read from the picker after it has closed, which
    // relies on form<> keeping that instance.
    const QString kit = picker->gsn->text();
    const double sets = picker->sets();
    // A component shortage only asks for confirmation; declining leaves the note and lines
    // untouched.
    if (kitComponentsShort(kit, sets) &&
        !msgConfirm(QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?")))
        return;
    tnote->setText(kitRemark(picker->gname->text(), sets));
    // The note is set first; replaceLinesWithKit then replaces the document's lines with the kit's
    // components, which are reloaded and totalled.
    replaceLinesWithKit(number(), kit, sets);
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

// PassCaller set to the base tells the gift picker to add to the new document; the lines are
// reloaded once it closes.
void TF_Spxs::btnZpAddClick() {
    G.PassCaller = shape().base;
    openChild(form<TF_Spxs_Add2>());
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

// Nothing opens without a selected pending document. The caller carries the _wsh suffix only while
// the picker is open and is reset to the base afterwards; the pending list is then refreshed.
void TF_Spxs::btnZpAdd2Click() {
    if (selectedPendingNumber().isEmpty()) return;
    G.PassCaller = shape().base + QStringLiteral("_wsh");
    openChild(form<TF_Spxs_Add2>());
    G.PassCaller = shape().base;
    setShspList();
}
