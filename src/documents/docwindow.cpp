/*
 * Runs the entry side of the shared stock-document window: it resets the entry tab for a new
 * document, picks its partner, adds, changes and deletes its unsaved lines, saves its header,
 * closes the window and prints the document in hand. State passes through m_shape, the data
 * module's named queries (lineQ, partnerQ, Q_GoodsPrin) and globals in G such as PassCaller,
 * PassGoodsSn, FormMode and the member that the partner's passSn points at. Each change to the
 * lines is followed by openGridViewData, setLineButtons and updateBottomJe, so the grid, the
 * buttons and the totals all reflect the same stored lines. resetForNew runs on activation, unless
 * a child dialog is returning, and after each successful save.
 */
#include "documents/docwindow.h"
#include "core/keytable.h"

#include "books/balances.h"
#include "books/docwork.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/numberedit.h"
#include "core/prompts.h"
#include "core/report.h"
#include "core/worklocks.h"
#include "documents/doclayouts.h"
#include "documents/docprint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }

QString trimmed(const QLineEdit* e) { return e->text().trimmed(); }

double editNumber(const QLineEdit* e) { return fieldNumber(e->text()); }

// Formats with exactly cs_xsws decimals, clamped to 0..6: a setting of 9 gives 6 places, and a
// negative one gives none.
QString moneyEditText(double v) { return QString::number(roundHalfAway(v, qBound(0, G.cs_xsws, 6)), 'f', qBound(0, G.cs_xsws, 6)); }

QString quantityEditText(double v) { return formatGridNumber(v, GridFormat::Quantity); }

}  // namespace

// The shared query is looked up by the shape's name on every call, not cached; partnerQ does the
// same.
DataQuery* DocumentWindow::lineQ() const { return F_DataModule->query(m_shape.lineQuery); }
DataQuery* DocumentWindow::partnerQ() const { return F_DataModule->query(m_shape.partner.listQuery); }
QString DocumentWindow::partnerCode() const {
    // With the combo, the selected item's key; otherwise the code held in the global member that
    // passSn points at, or empty when the shape has none.
    if (m_shape.partnerByCombo()) {
        const QString key = getComboKey(comPartner, comPartner->currentIndex());
        // The key "-1" is turned into an empty code, so callers only need to test for emptiness.
        return key == QLatin1String("-1") ? QString() : key;
    }
    return m_shape.partner.passSn ? G.*m_shape.partner.passSn : QString();
}

QString DocumentWindow::partnerText() const {
    // In combo mode the text is returned only when a real partner is chosen. The search field's
    // text may differ from the picked code until save compares them.
    if (m_shape.partnerByCombo()) return partnerCode().isEmpty() ? QString() : comPartner->currentText().trimmed();
    return tghs->text().trimmed();
}

void DocumentWindow::fillPartnerCombo() {
    const DocPartnerShape& p = m_shape.partner;
    // Loads every row of the partner table, keyed by its code, with the shape's add text as an
    // extra item.
    fillKeyComboWhere(comPartner, p.table, p.name, m_shape.partnerComboAddText, QStringLiteral("where 1=1"),
                      QStringLiteral("id"), p.code);
    // Nothing is selected (-1) when the shape asks for it, or when there are fewer than two items
    // (for example, only the add item). Otherwise the first partner is selected.
    comPartner->setCurrentIndex(m_shape.partnerComboStartsEmpty || comPartner->count() < 2 ? -1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Activation

bool DocumentWindow::mayChange(bool audit) const {
    // Without rightCheck every test is false, so a shape that never sets it refuses every change.
    const auto has = [&](int pos) { return m_shape.rightCheck && m_shape.rightCheck(m_shape.auditRight, pos); };
    const int auditPos = m_shape.auditRightPos;
    // The audit right always suffices. For entry, the position just before it also does: with
    // auditRightPos 2, position 2 or 1 lets a save through.
    if (has(auditPos) || (!audit && has(auditPos - 1))) return true;
    // A specific refusal text is used only for entry and only when rightRefusal is set; every
    // other refusal gets the generic message.
    const QString text = audit || !m_shape.rightRefusal ? QString() : m_shape.rightRefusal(m_shape.auditRight, auditPos - 1);
    msgInfo(text.isEmpty() ? QStringLiteral("您没有此项操作权限！") : QStringLiteral("您没有权限进行") + text);
    return false;
}

bool DocumentWindow::costRight() const {
    // A kind without a cost right shows its prices to everyone.
    if (m_shape.costRight.isEmpty()) return true;
    // Once a cost right is named, a shape without rightCheck hides the prices.
    return m_shape.rightCheck && m_shape.rightCheck(m_shape.costRight, m_shape.costRightPos);
}

QString DocumentWindow::lineGoodsColumns(const QString& goods, const QString& lines) const {
    // Without giftNames this is the plain goods name. With it, the line's t_zp is appended,
    // coalesced to '' so a null marker does not blank the name; the result keeps the alias g_name.
    if (!m_shape.giftNames) return goods + QStringLiteral(".g_name");
    return QStringLiteral("%1.g_name||coalesce(%2.t_zp,'') as g_name").arg(goods, lines);
}

QString DocumentWindow::discountedPrice(const QString& lines) const {
    const DocKind& k = docKind(m_shape.kind);
    if (k.colRate.isEmpty()) return QString();
    // Empty, or a fragment starting with a comma so it can be appended to a select list. For lines
    // "b", price column p and rate column r this gives ",b.p*b.r as sj".
    return QStringLiteral(",%1.%2*%1.%3 as sj").arg(lines, k.colPrice, k.colRate);
}

int DocumentWindow::openChild(QDialog* w) {
    // The child's return is not a new opening of this window: the document in hand stays.
    return showChildForm(w, m_inChild);
}

void DocumentWindow::FormActivate() {
    // A child form's return would otherwise wipe the partner and lines being entered.
    if (m_inChild) return;
    resetForNew();
}

void DocumentWindow::resetForNew() {
    const QDate today = AppClock::now().date();
    // The Clear guard sets m_dateFilling back to false on every exit, exceptions included. While
    // it is set, dateCgChange ignores the setDate calls made below and does not renumber.
    m_dateFilling = true;
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clear{m_dateFilling};
    const QDate first(today.year(), today.month(), 1);
    // On the 15th of a month, tdate1 becomes the 1st of that month, or of the month before when
    // queryFromPreviousMonth is set; tdate2 becomes today.
    tdate1->setDate(m_shape.queryFromPreviousMonth ? first.addMonths(-1) : first);
    tdate2->setDate(today);
    G.PassDocKind.clear();
    // Child forms opened later read PassCaller; PassDocKind is cleared so no new-goods code is
    // carried over.
    G.PassCaller = m_shape.base;
    cxPageControl1->setCurrentIndex(0);

    const bool auditRight = m_shape.rightCheck && m_shape.rightCheck(m_shape.auditRight, m_shape.auditRightPos);
    // Hidden and disabled: neither Ctrl+Tab nor the tab bar's arrows reach it.
    cxPageControl1->setTabVisible(1, auditRight);
    cxPageControl1->setTabEnabled(1, auditRight);
    btn_UnChk->setEnabled(auditRight);
    menuUnCheck->setEnabled(auditRight);

    // The partner panels and line buttons are hidden here; setLineButtons shows the buttons again
    // below if the new number already has lines.
    RzPanelGhs->hide();
    RzPanel_Ghs2->hide();
    btnModi->hide();
    btnDel->hide();
    btnPrin->hide();

    // The new document starts with the shape's default partner. tghs is re-enabled because
    // setLineButtons may have locked it.
    tghs->setText(m_shape.partner.defaultName ? m_shape.partner.defaultName() : QString());
    if (m_shape.partner.passSn)
        G.*m_shape.partner.passSn = m_shape.partner.defaultCode ? m_shape.partner.defaultCode() : QString();
    tghs->setEnabled(true);
    // The select button exists only for partners picked through the search field, not through the
    // combo.
    btnSeleGhs->setVisible(m_shape.hasPartner() && !m_shape.partnerByCombo());
    tnote->clear();
    if (m_shape.partnerByCombo()) fillPartnerCombo();
    if (!m_shape.partnerFilterAllText.isEmpty()) {
        const DocPartnerShape& p = m_shape.partner;
        fillKeyCombo(comPartnerFilter, p.table, p.name, m_shape.partnerFilterAllText, QStringLiteral("id"), p.code);
        comPartnerFilter->setCurrentIndex(0);
    }
    if (m_shape.barcode) {
        RzPanel_Tm->show();
        RzPanel_Tm->raise();
        tSptm->setFocus();
    } else {
        RzPanel_Tm->hide();
    }

    applyColumnRules();

    const DocKind& k = docKind(m_shape.kind);
    // A fresh number is taken for the kind's prefix and the grid opens on it. Any lines this
    // operator already stored under that number reappear, and only then do the buttons and totals
    // follow them.
    jsn->setText(getNewDjh(k.headTable, QStringLiteral("gl_djh"), k.prefix));
    openGridViewData(number());
    const bool money = m_shape.bottomSums.isEmpty();
    // Money kinds start at zero amounts; kinds with bottomSums start at zero quantities. Paid
    // copies payable.
    tyfje->setText(money ? moneyEditText(0) : quantityEditText(0));
    tsfje->setText(tyfje->text());
    if (newDocumentHasLines()) {
        setLineButtons();
        updateBottomJe();
    }

    if (!m_shape.settleKind.isEmpty()) {
        fillJsfsCombo(comJsfs, m_shape.settleKind);
        // The settlement defaults to the cs_activatets setting, bounded to the combo's items.
        comJsfs->setCurrentIndex(qBound(0, G.setting(QStringLiteral("cs_activatets")).toInt(), comJsfs->count() - 1));
    }
    // Set while m_dateFilling is still true, so the number taken above is kept.
    dateCg->setDate(today);

    if (m_shape.hasPartner()) openQuery(partnerQ(), m_shape.partner.listSql());
    queryPending();

    // Only money amounts are hidden without the cost right; quantity sums stay visible. The query
    // tab's print needs the cost right in every case.
    const bool cost = costRight();
    tyfje->setVisible(cost || !money);
    tsfje->setVisible(cost || !money);
    btn_Prin3->setEnabled(cost);
}

void DocumentWindow::applyColumnRules() {
    // Colour columns follow cs_ys, t_ph columns follow cs_possk, and price and amount columns
    // follow the cost right, each over the grids that carry them.
    const bool colour = G.isOn(QStringLiteral("cs_ys"));
    const bool note = G.isOn(QStringLiteral("cs_possk"));
    const bool cost = costRight();
    for (DataGrid* g : {cxGridView, cxGrid3View, cxGrid21View, cxGrid22View}) g->setColumnHidden(QStringLiteral("color_name"), !colour);
    for (DataGrid* g : {cxGridView, cxGrid3View, cxGrid11View, cxGrid22View, cxGrid35View})
        g->setColumnHidden(QStringLiteral("t_ph"), !note);
    const DocKind& k = docKind(m_shape.kind);
    for (DataGrid* g : {cxGridView, cxGrid3View, cxGrid11View}) {
        g->setColumnHidden(k.colPrice, !cost);
        g->setColumnHidden(k.colAmount, !cost);
    }
    cxGrid11View->setColumnHidden(QStringLiteral("gl_dj"), !cost);
    cxGrid21View->setColumnHidden(QStringLiteral("zje"), !cost);
    for (DataGrid* g : {cxGrid22View, cxGrid35View}) {
        g->setColumnHidden(QStringLiteral("gl_dj"), !cost);
        g->setColumnHidden(QStringLiteral("gl_zje"), !cost);
    }
}

QString DocumentWindow::number() const { return jsn->text(); }

bool DocumentWindow::newDocumentHasLines() const {
    DataQuery* q = lineQ();
    // A query that has not been opened yet counts as having no lines.
    return q->isOpen() && !q->isEmpty();
}

bool DocumentWindow::kitMayReplaceLines() {
    // Every line of the number goes, whoever entered it.
    const bool lines = !getSqlValue(QStringLiteral("select g_sn from %1 where gl_djh=:d limit 1").arg(docKind(m_shape.kind).lineTable),
                                    {{QStringLiteral("d"), number()}})
                            .isEmpty();
    return !lines || msgConfirm(QStringLiteral("当前单据中已有商品，套料出库将清除这些商品，是否继续？"));
}

void DocumentWindow::setLineButtons() {
    const bool rows = newDocumentHasLines();
    btnModi->setVisible(rows);
    btnDel->setVisible(rows);
    btnPrin->setVisible(rows);
    // Line buttons appear only when there are lines, so modify, delete and print never act on an
    // empty grid.
    if (m_shape.partnerFixedWithLines) {
        // The partner of a document with lines stays the one its lines were picked for.
        tghs->setEnabled(!rows);
        btnSeleGhs->setVisible(!rows);
    }
}

void DocumentWindow::openGridViewData(const QString& djh) {
    // Joins the stored lines to jxc_goods by g_sn, keeping only number djh and the current
    // operator, ordered by id. A newly inserted line therefore comes last, which tSptmKeyPress
    // relies on.
    openQuery(lineQ(),
              QStringLiteral("select b.*,%2,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_kc,a.g_bz%3 "
                             "from jxc_goods a,%1 b where a.g_sn=b.g_sn and b.gl_djh=:n and b.a_name=:a "
                             "order by b.id")
                  .arg(docKind(m_shape.kind).lineTable, lineGoodsColumns(QStringLiteral("a"), QStringLiteral("b")),
                       discountedPrice(QStringLiteral("b"))),
              {{QStringLiteral("n"), djh}, {QStringLiteral("a"), G.CurrentAdmin}});
}

void DocumentWindow::updateBottomJe() {
    // The first two bottomSums columns are summed into tyfje and tsfje. Further names are ignored,
    // and with a single name tsfje keeps its text.
    if (!m_shape.bottomSums.isEmpty()) {
        const DocKind& k = docKind(m_shape.kind);
        QLineEdit* fields[] = {tyfje, tsfje};
        for (int i = 0; i < 2 && i < m_shape.bottomSums.size(); ++i)
            fields[i]->setText(quantityEditText(
                fieldNumber(getSqlValue(QStringLiteral("select sum(%1) from %2 where gl_djh=:n").arg(m_shape.bottomSums.at(i), k.lineTable),
                                {{QStringLiteral("n"), number()}}))));
        return;
    }
    // Paid is reset to payable on every line change, so a paid amount typed earlier is replaced.
    const double total = lineTotal(m_shape.kind, number(), false);
    tyfje->setText(moneyEditText(total));
    tsfje->setText(tyfje->text());
}

// ---------------------------------------------------------------------------------------------
// Partner of the new document

void DocumentWindow::ghsFilter(const QString& text) {
    const QString t = text.trimmed();
    const DocPartnerShape& p = m_shape.partner;
    // An empty key reopens the full list, which listSql limits to partners that are not disabled.
    if (t.isEmpty()) {
        openQuery(partnerQ(), p.listSql());
        return;
    }
    // Searches name, initials, code, phone and address, leaving out the columns the table lacks.
    // When a forbid column exists only its 0 rows match, e.g. "where f=0 and (… like :k …) order
    // by id".
    const QString match = DocPartnerShape::likeAny(QString(), {p.name, p.initials, p.code, p.phone, p.address},
                                                  QStringLiteral("k"));
    openQuery(partnerQ(),
              QStringLiteral("select * from %1 where %2%3 order by id")
                  .arg(p.table, p.forbid.isEmpty() ? QString() : p.forbid + QStringLiteral("=0 and "), match),
              {{QStringLiteral("k"), likeAnywhere(t)}});
}

void DocumentWindow::filterGhs(const QString& text) {
    QString t = text.trimmed();
    // The panel's "all" and "current" captions mean no filter, not a search for those words.
    if (t == allPartnersText() || t == currentPartnersText()) t.clear();
    ghsFilter(t);
}

void DocumentWindow::tghsKeyUp() {
    // Typing only filters the panel. The code in passSn changes on OK, so a typed name can differ
    // from the picked code; save refuses that case.
    RzPanelGhs->show();
    RzPanelGhs->raise();
    ghsFilter(tghs->text());
}

void DocumentWindow::btnSeleGhsClick() {
    tkey->clear();
    ghsFilter(QString());
    RzPanelGhs->show();
    RzPanelGhs->raise();
    tkey->setFocus();
}

void DocumentWindow::tkeyChange() {
    // Edits to tkey are ignored while the panel is hidden.
    if (!RzPanelGhs->isHidden()) ghsFilter(tkey->text());
}

void DocumentWindow::btnGhsOKClick() {
    DataQuery* q = partnerQ();
    // With no current row the earlier choice stays. Otherwise the name and code are set together,
    // which keeps them consistent for save's check.
    if (!q->isOpen() || q->isEmpty() || q->recNo() < 0) return;
    tghs->setText(q->asString(m_shape.partner.name));
    G.*m_shape.partner.passSn = q->asString(m_shape.partner.code);
    RzPanelGhs->hide();
}

void DocumentWindow::btnGhsExitClick() { RzPanelGhs->hide(); }

void DocumentWindow::btnGhsAddClick() {
    if (!m_shape.partnerAdd) return;
    if (QDialog* w = partnerAddForm()) openChild(w);
    // The list is reopened after the dialog, whether or not one was shown, so a newly added
    // partner appears in it.
    openQuery(partnerQ(), m_shape.partner.listSql());
}

void DocumentWindow::btnGhsModiClick() {
    DataQuery* q = partnerQ();
    if (!q->isOpen() || q->isEmpty()) return;
    if (QDialog* w = partnerModifyForm()) openChild(w);
    openQuery(partnerQ(), m_shape.partner.listSql());
}

// ---------------------------------------------------------------------------------------------
// Lines of the new document

void DocumentWindow::dateCgChange() {
    if (m_dateFilling) return;
    // A failed renumbering keeps the old number.
    try {
        const DocKind& k = docKind(m_shape.kind);
        const QString oldNumber = number();
        // The number for the chosen date; when it matches the current one nothing changes.
        // Otherwise the stored lines move to the new number before the label and the grid follow.
        const QString newNumber = getNewDjhForDate(k.headTable, QStringLiteral("gl_djh"), k.prefix, dateCg->date());
        if (newNumber == oldNumber) return;
        renumberLines(m_shape.kind, oldNumber, newNumber);
        jsn->setText(newNumber);
        openGridViewData(newNumber);
    } catch (const std::exception&) {
    }
}

double DocumentWindow::barcodePrice(const QString& goods) {
    // A code that is not found yields an empty value, which becomes a price of 0.
    return getSqlValue(QStringLiteral("select g_jj from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), goods}}).toDouble();
}

void DocumentWindow::tSptmKeyPress() {
    if (!m_shape.barcode) return;
    const QString code = tSptm->text().trimmed();
    if (code.isEmpty()) return;
    // The checks run in order: right, goods known, goods not yet on this number. Only then is one
    // unit inserted.
    if (!mayChange(false)) return;  // a line of a new document is entry, whatever led here
    const DocKind& k = docKind(m_shape.kind);
    if (getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), code}}).isEmpty()) {
        msgInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
        return;
    }
    // The duplicate check covers every operator's lines of this number, not only the rows shown.
    if (!getSqlValue(QStringLiteral("select g_sn from %1 where g_sn=:g and gl_djh=:n").arg(k.lineTable),
                     {{QStringLiteral("g"), code}, {QStringLiteral("n"), number()}})
             .isEmpty()) {
        msgInfo(QStringLiteral("该商品已加入，不能重复加入！"));
        return;
    }
    const double price = barcodePrice(code);
    // Quantity 1, so price and amount are both :p. For a rounded price of 12.5 the line stores
    // 12.5 as price and 12.5 as amount.
    execSql(QStringLiteral("insert into %1 (gl_djh,%2,%3,%4,g_sn,a_name) values (:n,:p,1,:p,:g,:a)")
                .arg(k.lineTable, k.colPrice, k.colQty, k.colAmount),
            {{QStringLiteral("n"), number()},
             {QStringLiteral("p"), roundStored(price)},
             {QStringLiteral("g"), code},
             {QStringLiteral("a"), G.CurrentAdmin}});
    openGridViewData(number());
    DataQuery* q = lineQ();
    // The new line has the highest id and comes last, so it becomes the selected row.
    q->last();
    cxGridView->selectRow(q->recNo());
    setLineButtons();
    updateBottomJe();
    tSptm->clear();
}

void DocumentWindow::toggleBarcodePanel() {
    if (!m_shape.barcode) return;
    // Flips visibility, and gives the barcode edit focus only when the panel becomes visible.
    RzPanel_Tm->setVisible(RzPanel_Tm->isHidden());
    if (!RzPanel_Tm->isHidden()) {
        RzPanel_Tm->raise();
        tSptm->setFocus();
    }
}

void DocumentWindow::show_Add_Form() {
    if (QDialog* w = pickerForm()) openChild(w);
}

void DocumentWindow::btnAddOldClick() {
    // Only checks that some name is typed, not that it was picked; save checks that later.
    if (m_shape.linesNeedPartner && trimmed(tghs).isEmpty()) {
        msgInfo(QStringLiteral("请选择%1！").arg(m_shape.partner.caption));
        return;
    }
    G.PassCaller = m_shape.base;
    show_Add_Form();
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

void DocumentWindow::btnAddNewClick() {
    if (!m_shape.newGoods) return;
    // Cleared so a cancelled dialog leaves it empty and the line dialog is skipped. Otherwise the
    // returned code goes into PassGoodsSn with FormMode base+"_new", and both are cleared after
    // the line dialog.
    G.PassDocKind.clear();
    if (QDialog* w = newGoodsForm()) openChild(w);
    if (!G.PassDocKind.isEmpty()) {
        G.PassGoodsSn = G.PassDocKind;
        G.FormMode = m_shape.base + QStringLiteral("_new");
        if (QDialog* w = lineForm()) openChild(w);
        G.PassGoodsSn.clear();
        G.FormMode.clear();
    }
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

void DocumentWindow::btnInOutClick() {
    if (!m_shape.import) return;
    if (!mayChange(false)) return;  // the import asks again before it copies
    // The document import (its own dialog) adds lines to this number; afterwards the totals follow.
    QDialog* w = makeImportDialog();
    if (!w) return;
    openChild(w);
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

void DocumentWindow::btnModiClick() {
    if (!newDocumentHasLines()) return;
    // The line dialog gets the selected line's goods code and the kind's mode; both globals are
    // cleared afterwards so later dialogs do not inherit them.
    G.FormMode = m_shape.base;
    G.PassGoodsSn = lineQ()->asString(QStringLiteral("g_sn"));
    if (QDialog* w = lineForm()) openChild(w);
    G.FormMode.clear();
    G.PassGoodsSn.clear();
    updateBottomJe();
}

void DocumentWindow::btnDelClick() {
    if (!newDocumentHasLines()) return;
    if (!msgConfirm(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
    // The id is read before deleting. deleteRemovesGoods removes every line of that goods for the
    // operator instead of this row alone. A refusal is shown, but the grid is refreshed either
    // way.
    const qint64 id = lineQ()->value(QStringLiteral("id")).toLongLong();
    const DocResult r = m_shape.deleteRemovesGoods
                            ? deleteGoodsLines(m_shape.kind, number(), lineQ()->asString(QStringLiteral("g_sn")), G.CurrentAdmin)
                            : deleteLine(m_shape.kind, number(), id);
    if (!r.ok) msgInfo(r.message);
    openGridViewData(number());
    setLineButtons();
    updateBottomJe();
}

// ---------------------------------------------------------------------------------------------
// Save

bool DocumentWindow::save() {
    if (!mayChange(false)) return false;
    if (!newDocumentHasLines()) {
        msgInfo(m_shape.noLinesMessage);
        return false;
    }
    // The partner saved is the one picked: a name typed over it (or none) is refused.
    const DocPartnerShape& pt = m_shape.partner;
    if (m_shape.partnerByCombo()) {
        if (partnerCode().isEmpty()) {
            msgInfo(QStringLiteral("请选择%1！").arg(pt.caption));
            return false;
        }
    } else if (m_shape.hasPartner()) {
        // The stored name for the picked code must equal the typed name, trimmed. Picking "A" and
        // then typing "AB" is refused.
        const QString pickedName = getSqlValue(QStringLiteral("select %1 from %2 where %3=:c").arg(pt.name, pt.table, pt.code),
                                               {{QStringLiteral("c"), partnerCode()}});
        if (trimmed(tghs).isEmpty() || partnerCode().isEmpty() || trimmed(tghs) != pickedName.trimmed()) {
            msgInfo(QStringLiteral("请选择%1！").arg(pt.caption));
            return false;
        }
    }
    if (!msgConfirm(m_shape.saveQuestion)) return false;
    const DocKind& k = docKind(m_shape.kind);
    const QString djh = number();
    const double payable = roundStored(editNumber(tyfje));
    const double paid = roundStored(editNumber(tsfje));
    // The settlement comes from the combo index, or from fixedSettle when the kind has no combo.
    const int settle = m_shape.settleKind.isEmpty() ? m_shape.fixedSettle : comJsfs->currentIndex();
    const QString method = G.setting(QStringLiteral("cs_xsjgts"));
    // The stored amounts carry the kind's sign (the returns keep them negative).
    const double storedPayable = settle == 0 && method == QLatin1String("0") ? paid : payable;
    QVariantMap fields{{k.colDate, dateText(dateCg->date())}, {k.colNote, trimmed(tnote)}};
    if (!k.partnerCol.isEmpty()) {
        fields.insert(k.partnerCol, partnerCode());
        // Any kind with a partner column also stores ck_sn and u_sn as empty.
        fields.insert(QStringLiteral("ck_sn"), QString());
        fields.insert(QStringLiteral("u_sn"), QString());
    }
    // amountSign turns paid 80 into -80 for a kind with sign -1.
    if (!k.colPayable.isEmpty()) fields.insert(k.colPayable, k.amountSign * storedPayable);
    // Kinds with one stored total (the department documents) have no paid column.
    if (!k.colPaid.isEmpty()) fields.insert(k.colPaid, k.amountSign * paid);
    if (!k.colSettle.isEmpty()) fields.insert(k.colSettle, settle);
    // Runs after the base fields, so the hook can also replace them.
    addSaveFields(fields);
    // The line count comes from the grid query, which holds only this operator's lines.
    const int lines = lineQ()->recordCount();
    QString saved = djh;
    // runRetrying reruns the whole lambda. saveHeader reports the number actually used in saved. A
    // failed header returns before commit, and the balancing line is added only for settlement 0
    // when the rounded payable and paid differ.
    const DocResult r = runRetrying([&] {
        const auto work = documentWork(m_shape.kind, djh, k.partnerCol.isEmpty() ? QString() : partnerCode());
        DbTransaction tx;
        const DocResult r = saveHeader(m_shape.kind, djh, fields, lines, &saved);
        if (!r.ok) return r;
        if (!m_shape.balancingKind.isEmpty() && settle == 0 && payable != paid)
            addZeroLine(m_shape.balancingKind, saved, payable, paid);
        tx.commit();
        return r;
    });
    if (!r.ok) {
        msgInfo(r.message);
        return false;
    }
    // saved differs when the number was already taken; the operator is told the number the
    // document was saved under.
    if (saved != djh) msgInfo(QStringLiteral("单据号“%1”已被使用，本单据以“%2”保存。").arg(djh, saved));
    resetForNew();
    return true;
}

void DocumentWindow::btnOKClick() { save(); }

void DocumentWindow::btnCancelClick() { done(QDialog::Rejected); }

void DocumentWindow::done(int r) {
    bool ok = true;
    guarded([&] {
        // Cancel also passes through here, so closing with unsaved lines always asks first.
        if (!newDocumentHasLines()) return;
        switch (msgYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
        case MessageSeam::Answer::Yes:
            // A save that did not go through keeps the window and its lines.
            ok = save();
            break;
        case MessageSeam::Answer::No:
            // "No" deletes only this operator's unsaved lines of the number, then refreshes the
            // grid.
            deleteUnsavedLines(m_shape.kind, number(), G.CurrentAdmin);
            openGridViewData(number());
            break;
        case MessageSeam::Answer::Cancel:
            ok = false;
            break;
        }
    });
    if (!ok) return;
    // Each shared query this window used is closed before the dialog ends; empty names, which a
    // kind may leave unset, are skipped.
    for (const QString& n : {m_shape.partner.listQuery, m_shape.lineQuery, QStringLiteral("Q_GoodsPrin"),
                             m_shape.pendingQuery, m_shape.pendingLinesQuery, m_shape.auditedQuery,
                             m_shape.auditedLinesQuery, QStringLiteral("Q_GoodsHZ"), m_shape.summaryMovesQuery,
                             m_shape.detailQuery})
        if (!n.isEmpty()) F_DataModule->query(n)->close();
    QDialog::done(r);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool DocumentWindow::handleKey(int key) { return keyTable(this)->dispatch(key); }

// ---------------------------------------------------------------------------------------------
// Prints of one document

QString DocumentWindow::printBaseFor(bool cost) const {
    // A kind with a template of its own prints the same for everyone (its prints show no costs).
    if (!m_shape.printBase.isEmpty()) return m_shape.printBase;
    // Without the cost right the template base+"2" is used, e.g. "cgjh2" instead of "cgjh".
    return cost ? m_shape.base : m_shape.base + QStringLiteral("2");
}

Report DocumentWindow::documentReportFor(bool cost) const {
    const QString base = printBaseFor(cost);
    return documentReport(m_shape.kind, base, documentDefaultLayout(base));
}

void DocumentWindow::setPrinPara(Report& r) {
    // Partner variables overwrite company variables with the same key. The typed name, date, note
    // and, for money kinds only, the amounts in words are added last.
    QVariantMap v = companyVariables();
    const QVariantMap pv = partnerVariables(docKind(m_shape.kind).partner, partnerCode());
    for (auto it = pv.begin(); it != pv.end(); ++it) v.insert(it.key(), it.value());
    if (!m_shape.partner.printName.isEmpty()) v.insert(m_shape.partner.printName, partnerText());
    v.insert(QStringLiteral("jhDate"), dateText(dateCg->date()));
    v.insert(QStringLiteral("Note"), tnote->text());
    if (m_shape.bottomSums.isEmpty()) {
        v.insert(QStringLiteral("yf"), moneyWords(editNumber(tyfje)));
        v.insert(QStringLiteral("sf"), moneyWords(editNumber(tsfje)));
    }
    setReportVariables(r, v);
}

void DocumentWindow::printDj(bool direct) {
    if (!newDocumentHasLines()) return;
    // Q_GoodsPrin holds every line of the number, not only this operator's. It is closed after a
    // direct print only; a preview leaves it open.
    openQuery(Q("Q_GoodsPrin"),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from %1 a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id")
                  .arg(docKind(m_shape.kind).lineTable),
              {{QStringLiteral("n"), number()}});
    Report r = documentReportFor(costRight());
    setPrinPara(r);
    outputReport(r, direct, this);
    if (direct) Q("Q_GoodsPrin")->close();
}

void DocumentWindow::btnPrin_WClick() { printDj(true); }
void DocumentWindow::btnPrin_XClick() { printDj(false); }

void DocumentWindow::setPrinPara3(Report& r, const QString& djh) {
    // Cleared first so no variable of the new document is left in a print of a saved one.
    r.clearVariables();
    setReportVariables(r, savedDocumentVariables(m_shape.kind, djh));
}

void DocumentWindow::printGoodsDetail(const QString& djh) {
    // The saved document uses the same cost-dependent template choice as the document in hand.
    const QString base = printBaseFor(costRight());
    printSavedDocument(m_shape.kind, djh, base, documentDefaultLayout(base), false, this);
}
