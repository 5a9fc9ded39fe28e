// The unaudited and the audited documents of a document window: tabs 2 and 3 and their partner
// list panel.
#include "documents/docwindow.h"

#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/docui.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/report.h"
#include "schema/ledgerrows.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Every query in this file is fetched by name from the shared data module, so two lookups with the
// same name reach one DataQuery with one open state and one current row.
DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }
DataQuery* Q(const QString& name) { return F_DataModule->query(name); }

// The discount rate of a ledger row, which books the price before and the amount after the discount:
// amount ÷ (price × quantity), 1 where that product is 0 (the rounding line).
QString ledgerRate(const QString& a) {
    // The alias fills all four %1 markers. Example: price 10, quantity 3 and amount 27 give
    // 27/(10×3) = 0.9, while a zero price or zero quantity gives 1 instead of a division by zero.
    return QStringLiteral("case when %1.gl_dj*%1.gl_sl<>0 then %1.gl_zje/(%1.gl_dj*%1.gl_sl) else 1 end as gl_zk").arg(a);
}

// Trimming keeps stray spaces typed around a key out of the like patterns and out of the
// comparisons with the panel's fixed texts.
QString trimmed(const QLineEdit* e) { return e->text().trimmed(); }

// Accepts a null query. Callers use it as the guard before reading the current row or exporting,
// so a closed or empty query is never read.
bool hasRows(DataQuery* q) { return q && q->isOpen() && !q->isEmpty(); }

// The upper date bound is stretched to the last second of the day, so rows stamped during the last
// day of the period still pass `<= :d2`.
QString upTo(const QDate& d) { return dateText(d) + QStringLiteral(" 23:59:59"); }

// The paid amount of header a; 0 for kinds that store one total only.
QString paidExpr(const DocKind& k) { return k.colPaid.isEmpty() ? QStringLiteral("0") : QStringLiteral("a.") + k.colPaid; }

}  // namespace

// The partner search text: the two fixed texts of the list panel mean every partner.
QString DocumentWindow::partnerSearch(const QLineEdit* e) const {
    // The key is trimmed before the comparison below, so a fixed text with padding around it still
    // counts as the fixed text.
    QString s = trimmed(e);
    if (s == allPartnersText() || s == currentPartnersText()) s.clear();
    return safeSqlTextLite(s);  // partner names are stored in this form
}

// A partner condition over the partner table aliased `alias` with the parameter :s; with
// `withNumber` the document number of header a matches too.
QString DocumentWindow::partnerLike(const QString& alias, bool withNumber, bool filtered) const {
    const DocPartnerShape& p = m_shape.partner;
    // The code, name and initials columns all share the one parameter :s, so a single bound value
    // searches all three.
    QString c = DocPartnerShape::likeAny(alias, {p.code, p.name, p.initials}, QStringLiteral("s"));
    // The parentheses keep the added "or" on the document number from swallowing the "and"
    // conditions that callers append after this text.
    if (withNumber) c = QStringLiteral("(a.gl_djh like :s escape '\\' or ") + c + QLatin1Char(')');
    // The partner chosen in tab 3's combo (bound as :pf by addPartnerFilter).
    if (filtered && !partnerFilterKey().isEmpty()) c += QStringLiteral(" and %1.%2=:pf").arg(alias, p.code);
    return c;
}

QString DocumentWindow::partnerFilterKey() const {
    // Without a configured all-text the window has no partner filter, and the combo is not read at
    // all.
    if (m_shape.partnerFilterAllText.isEmpty()) return {};
    // The key "-1" stands for the combo's all entry and yields an empty key. partnerLike,
    // partnerFilterOnly and addPartnerFilter all test this same key, so :pf appears in the SQL
    // exactly when it is bound, provided the combo does not change in between.
    const QString key = getComboKey(comPartnerFilter, comPartnerFilter->currentIndex());
    return key == QLatin1String("-1") ? QString() : key;
}

QString DocumentWindow::partnerFilterOnly(const QString& alias) const {
    // "1=1" keeps the caller's "and"-joined SQL valid when no partner is chosen.
    if (partnerFilterKey().isEmpty()) return QStringLiteral("1=1");
    return QStringLiteral("%1.%2=:pf").arg(alias, m_shape.partner.code);
}

void DocumentWindow::addPartnerFilter(QVariantMap& params) const {
    const QString key = partnerFilterKey();
    // :pf is left unbound when no partner is chosen, which matches the SQL built by partnerLike
    // and partnerFilterOnly.
    if (!key.isEmpty()) params.insert(QStringLiteral("pf"), key);
}

// ---------------------------------------------------------------------------------------------
// Pending documents

void DocumentWindow::queryPending() {
    // Tab 2 lists the headers whose status column is 0.
    const DocKind& k = docKind(m_shape.kind);
    const DocPartnerShape& p = m_shape.partner;
    // "审核数据" audits in this order.
    const QString order = k.pendingOldestFirst ? QStringLiteral(" order by a.id") : QStringLiteral(" order by a.id desc");
    // A kind without a partner has no partner table to join, so only the document number is
    // searched, with the single parameter :k.
    if (!m_shape.hasPartner()) {
        openQuery(Q(m_shape.pendingQuery),
                  QStringLiteral("select a.*%1 from %2 a where a.%3=0 and a.gl_djh like :k escape '\\'")
                          .arg(m_shape.headExtra, k.headTable, k.colStatus) +
                      kindScope(k, QStringLiteral("a")) + order,
                  {{QStringLiteral("k"), likeAnywhere(trimmed(tchkKey))}});
        // The lines panel is reloaded after every requery, because the current header may have
        // changed or disappeared.
        setShspList();
        return;
    }
    // The 'wfje' column is payable minus paidExpr; for kinds without a paid column that is payable
    // minus 0. partnerLike is called unfiltered here, so tab 3's combo never narrows tab 2 and :pf
    // is not needed.
    openQuery(Q(m_shape.pendingQuery),
              QStringLiteral("select a.*,b.%1,a.%2-%3 as wfje from %4 a,%5 b where a.%6=b.%7 and a.%8=0 and %9 and "
                             "(a.gl_djh like :k escape '\\' or a.%10 like :k escape '\\' or a.%10 like :k2 escape '\\')")
                          .arg(p.name, k.colPayable, paidExpr(k), k.headTable, p.table, k.partnerCol, p.code, k.colStatus,
                               partnerLike(QStringLiteral("b"), false, false))
                          .arg(k.colNote) +
                      kindScope(k, QStringLiteral("a")) + order,
              {{QStringLiteral("s"), likeAnywhere(partnerSearch(tGhsName))},
               // A note is stored as typed here, escaped by the audit dialog.
               {QStringLiteral("k"), likeAnywhere(trimmed(tchkKey))},
               {QStringLiteral("k2"), likeAnywhere(safeSqlText(trimmed(tchkKey)))}});
    // The lines panel follows the header that is now current.
    setShspList();
}

void DocumentWindow::setShspList() {
    // The name label is cleared first, so an empty list leaves no stale partner name behind.
    ghsname->clear();
    DataQuery* d = Q(m_shape.pendingQuery);
    // A current row, recNo() >= 0, is required as well as rows, because the document number and
    // partner are read from it.
    if (d->isOpen() && !d->isEmpty() && d->recNo() >= 0) {
        if (m_shape.hasPartner()) ghsname->setText(d->asString(m_shape.partner.name));
        // The lines of the current header are matched by gl_djh and joined to jxc_goods by g_sn.
        // linesNewestFirst only appends " desc" to the id order.
        openQuery(Q(m_shape.pendingLinesQuery),
                  QStringLiteral("select a.*,%2,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz%3 "
                                 "from %1 a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id%4")
                      .arg(docKind(m_shape.kind).lineTable, lineGoodsColumns(QStringLiteral("b"), QStringLiteral("a")),
                           m_shape.lineExtra, m_shape.linesNewestFirst ? QStringLiteral(" desc") : QString()),
                  {{QStringLiteral("n"), d->asString(QStringLiteral("gl_djh"))}});
    } else {
        // Closing the lines query keeps the previous document's lines from staying on screen.
        Q(m_shape.pendingLinesQuery)->close();
    }
}

// An empty result means nothing is selected, and every caller in this tab treats it that way.
QString DocumentWindow::selectedPendingNumber() const {
    DataQuery* d = Q(m_shape.pendingQuery);
    if (!d->isOpen() || d->isEmpty() || d->recNo() < 0) return {};
    return d->asString(QStringLiteral("gl_djh"));
}

QString DocumentWindow::selectedPendingPartner() const {
    DataQuery* d = Q(m_shape.pendingQuery);
    if (!d->isOpen() || d->isEmpty() || d->recNo() < 0) return {};
    return d->asString(docKind(m_shape.kind).partnerCol);
}

// Both keys are cleared before the query, so keys left from an earlier visit do not narrow the new
// list.
void DocumentWindow::enterPendingTab() {
    RzPanel_Ghs2->hide();
    tchkKey->clear();
    tGhsName->clear();
    queryPending();
    // Add, modify and delete are enabled only when a pending header is current after the requery.
    const bool rows = !selectedPendingNumber().isEmpty();
    for (QPushButton* b : {btnAdd, btnTab2Modi, btnDele}) b->setEnabled(rows);
}

void DocumentWindow::btnSearch2Click() {
    RzPanel_Ghs2->hide();
    queryPending();
}

// The panel remembers which field it serves in m_ghsPanelTarget, and its checkbox and OK handlers
// read that later. The checkboxes are unchecked first so that the next click on them is a fresh
// check.
void DocumentWindow::btnSearchGhsClick() {
    if (!m_shape.partnerListPanel) return;
    m_ghsPanelTarget = QStringLiteral("tGhsName");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    guarded([this] { filterGhs(QString()); });
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
}

// Same as the search button, but the list is filtered by the text typed so far and the call is not
// wrapped in guarded.
void DocumentWindow::tGhsNameChange() {
    if (!m_shape.partnerListPanel) return;
    m_ghsPanelTarget = QStringLiteral("tGhsName");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
    filterGhs(tGhsName->text());
}

// Recomputes the stored total of the current header, then reopens the list. Reopening loses the
// position, so the old row index is restored when it still exists: row 5 in a list that now has 4
// rows is skipped, and the query keeps whatever row reopening left current.
void DocumentWindow::updateCheckShdjYfje() {
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty()) return;
    DataQuery* d = Q(m_shape.pendingQuery);
    const int row = d->recNo();
    updatePendingTotal(m_shape.kind, djh);
    d->open();
    if (row >= 0 && row < d->recordCount()) {
        d->setRecNo(row);
        cxGrid2View->selectRow(row);
    }
}

void DocumentWindow::btnAddClick() {
    // Nothing changes unless mayChange grants the right and a header is selected.
    if (!mayChange(true)) return;
    if (selectedPendingNumber().isEmpty()) return;
    // The caller tag ends in "_wsh" only while the add form is open. It is reset before the
    // refresh, so later forms see the plain base again.
    G.PassCaller = m_shape.base + QStringLiteral("_wsh");
    show_Add_Form();
    G.PassCaller = m_shape.base;
    // The total comes first and the lines second, because setShspList reads the row that
    // updateCheckShdjYfje restored.
    updateCheckShdjYfje();
    setShspList();
}

void DocumentWindow::btnTab2ModiClick() {
    if (!mayChange(true)) return;
    // The form edits the current line, whose goods serial is handed over through G.PassGoodsSn.
    DataQuery* s = Q(m_shape.pendingLinesQuery);
    if (!hasRows(s)) return;
    G.PassCaller = m_shape.base + QStringLiteral("_wsh");
    G.FormMode = m_shape.base + QStringLiteral("_modish");
    G.PassGoodsSn = s->asString(QStringLiteral("g_sn"));
    // lineForm may return null. In that case nothing opens, but the globals below are still reset.
    if (QDialog* w = lineForm()) openChild(w);
    // FormMode and PassGoodsSn are cleared, so a form opened later does not inherit modify mode or
    // this goods serial.
    G.FormMode.clear();
    G.PassGoodsSn.clear();
    G.PassCaller = m_shape.base;
    updateCheckShdjYfje();
    setShspList();
}

void DocumentWindow::btnDeleClick() {
    if (!mayChange(true)) return;
    DataQuery* s = Q(m_shape.pendingLinesQuery);
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty() || !hasRows(s)) return;
    if (!msgConfirm(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
    bool headerGone = false;
    // deleteLine reports through headerGone when the header no longer exists, typically after its
    // last line was removed.
    const DocResult r = deleteLine(m_shape.kind, djh, s->value(QStringLiteral("id")).toLongLong(), &headerGone);
    if (!r.ok) msgInfo(r.message);
    // A vanished header or a failed delete requeries the whole list, because the selected header
    // may no longer be valid. Otherwise only its total and lines are refreshed.
    if (headerGone || !r.ok) {
        queryPending();
    } else {
        updateCheckShdjYfje();
        setShspList();
    }
}

void DocumentWindow::btn_DeleClick() {
    if (!mayChange(true)) return;
    const QString djh = selectedPendingNumber();
    // Cancelling the prompt, having nothing selected and a failed delete all still reach the
    // requery below.
    if (!djh.isEmpty() && msgConfirm(QStringLiteral("您确定要删除“待审核”单据吗！"))) {
        const DocResult r = deleteDocument(m_shape.kind, djh);
        if (!r.ok) msgInfo(r.message);
    }
    queryPending();
}

// Returns whether the audit succeeded and shows the refusal message when it did not. mayChange is
// checked again, because the bulk loop calls this once per number.
bool DocumentWindow::checkDj(const QString& djh) {
    if (!mayChange(true)) return false;
    const DocResult r = auditDocument(m_shape.kind, djh);
    if (!r.ok) msgInfo(r.message);
    return r.ok;
}

void DocumentWindow::btn_CheckClick() {
    if (!mayChange(true)) return;
    DataQuery* d = Q(m_shape.pendingQuery);
    if (!hasRows(d)) return;
    if (!msgConfirm(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"))) return;
    QStringList numbers;
    // All numbers are collected by row index before any audit runs, so audits that change the
    // underlying data cannot shift the list being walked.
    for (int i = 0; i < d->recordCount(); ++i) numbers << d->valueAt(i, QStringLiteral("gl_djh")).toString();
    // A shape-supplied bulk auditor takes the whole list at once and returns the refusal text,
    // which may be empty.
    if (m_shape.bulkAudit) {
        const QString refusals = m_shape.bulkAudit(numbers);
        // The list is requeried before the refusal message is shown, so the dialog appears over
        // the updated list.
        queryPending();
        if (!refusals.isEmpty()) msgInfo(refusals);
        return;
    }
    // Each document is audited in its own transaction; a refused or failed one is reported and skipped.
    for (const QString& n : numbers) guarded([&] { checkDj(n); });
    // The requery runs after the whole loop, whether or not any audit failed.
    queryPending();
}

void DocumentWindow::menuCheckOneClick() {
    if (!mayChange(true)) return;
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty()) return;
    // A shape-supplied audit dialog does the work itself and is deleted once it closes. Without
    // one, a confirmed prompt audits the selected document directly.
    if (QDialog* w = makeAuditDialog()) {
        openChild(w);
        delete w;
    } else if (msgConfirm(QStringLiteral("您确定要审核当前选中的单据吗！"))) {
        checkDj(djh);
    }
    // The list is requeried whichever path ran, even after a cancel.
    queryPending();
}

// The pending tab's views belong to its audit right, as the tab does.
void DocumentWindow::btn_ExportClick() {
    if (!mayChange(true)) return;
    if (!hasRows(Q(m_shape.pendingQuery))) return;
    // Export is refused when the pending query is closed or empty.
    cxGrid2View->exportToExcel();
}

void DocumentWindow::btn_ChaKanClick() {
    if (!mayChange(true)) return;
    const QString djh = selectedPendingNumber();
    if (djh.isEmpty()) return;
    // Prints the goods detail of the selected pending document only.
    printGoodsDetail(djh);
}

void DocumentWindow::btn_PrinClick() {
    if (!mayChange(true)) return;
    DataQuery* d = Q(m_shape.pendingQuery);
    if (!hasRows(d)) return;
    const DocKind& k = docKind(m_shape.kind);
    ListReport l;
    l.title = m_shape.pendingListTitle;
    // Shape-supplied print columns replace the default column list entirely.
    if (!m_shape.pendingPrintColumns.isEmpty()) {
        l.columns = m_shape.pendingPrintColumns;
        previewListReport(l, d, this);
        return;
    }
    // Each default entry gives field, caption and width, with money format on the amount columns.
    // The 'wfje' column exists only in the partner form of queryPending.
    l.columns = {{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 16},
                 {k.colDate, QStringLiteral("开单日期"), 10},
                 {m_shape.partner.name, m_shape.partner.caption, 16},
                 {k.colPayable, QStringLiteral("应付金额"), 10, GridFormat::Money, true},
                 {k.colPaid, QStringLiteral("实付金额"), 10, GridFormat::Money, true},
                 {QStringLiteral("a_name"), QStringLiteral("操作员"), 8},
                 {QStringLiteral("wfje"), QStringLiteral("未付金额"), 10, GridFormat::Money, true}};
    previewListReport(l, d, this);
}

// ---------------------------------------------------------------------------------------------
// Audited documents

DocumentWindow::View DocumentWindow::currentView() const {
    // Djb is the fallback whenever neither of the other radio buttons is checked.
    if (rHzb->isChecked()) return View::Hzb;
    if (rMxb->isChecked()) return View::Mxb;
    return View::Djb;
}

// Resets the key and the view, then goes through rDjbClick so that the panel switch and the query
// both happen.
void DocumentWindow::enterQueryTab() {
    RzPanel_Ghs2->hide();
    tGhsname3->clear();
    rDjb->setChecked(true);
    rDjbClick();
}

// The date menu opens 26 pixels below the button's top-left corner.
void DocumentWindow::btnMenuClick() { PopupMenu_Date->popup(btnMenu->mapToGlobal(QPoint(0, 26))); }

void DocumentWindow::setPeriod(int item) {
    // periodDates turns the menu item into a start and end date counted from today. Both edits are
    // set before a single requery.
    const auto range = periodDates(item, AppClock::now().date());
    tdate1->setDate(range.first);
    tdate2->setDate(range.second);
    queryAudited();
}

void DocumentWindow::rDjbClick() {
    queryPanels->setCurrentIndex(0);
    // The caption changes only under these conditions. Otherwise the key label keeps whatever text
    // it had before.
    if (!m_shape.hasPartner() || m_shape.queryKeyFindsGoods) lDisp->setText(m_shape.queryKeyCaption);
    queryAudited();
}
void DocumentWindow::rHzbClick() {
    queryPanels->setCurrentIndex(1);
    // In the Hzb view the caption changes only when the key finds goods.
    if (m_shape.queryKeyFindsGoods) lDisp->setText(m_shape.detailKeyCaption);
    queryAudited();
}
void DocumentWindow::rMxbClick() {
    queryPanels->setCurrentIndex(2);
    // Same condition as in the Djb view, but with the detail caption.
    if (!m_shape.hasPartner() || m_shape.queryKeyFindsGoods) lDisp->setText(m_shape.detailKeyCaption);
    queryAudited();
}

// Re-runs the query of the current view with the current key, dates and partner filter.
void DocumentWindow::btnSearch3Click() { queryAudited(); }

void DocumentWindow::queryAudited() {
    // The detail label, the partner panel and the grid's filter text are reset, so nothing from
    // the previous result stays on screen.
    Label6->clear();
    RzPanel_Ghs2->hide();
    cxGrid1View->setFilterText(QString());
    const DocKind& k = docKind(m_shape.kind);
    const DocPartnerShape& pt = m_shape.partner;
    // In 汇总表 and 明细表 a key that finds goods leaves the partner to the filter combo.
    const bool goodsKey = m_shape.queryKeyFindsGoods && currentView() != View::Djb;
    // With a goods key the raw trimmed text is used, so the panel's fixed texts are not cleared.
    // Otherwise the partner form of the key is used. :s means goods in the first case and partners
    // in the second.
    QVariantMap p{{QStringLiteral("s"), likeAnywhere(goodsKey ? trimmed(tGhsname3) : partnerSearch(tGhsname3))},
                  {QStringLiteral("d1"), dateText(tdate1->date())},
                  {QStringLiteral("d2"), upTo(tdate2->date())}};
    addPartnerFilter(p);
    const bool byNumber = m_shape.queryKeyMatchesNumber;
    // Either a goods key restricts the partner only by the combo, or the key searches the partner
    // columns (and the number when byNumber is set) together with the combo.
    const auto partnerCond = [&](const QString& alias) {
        return goodsKey ? partnerFilterOnly(alias) : partnerLike(alias, byNumber);
    };
    // Adds a goods match on code, g_jm or name through :s. Without a goods key it adds nothing,
    // and :s stays a partner pattern.
    const auto goodsCond = [&](const QString& alias) {
        return goodsKey ? QStringLiteral(" and (%1.g_sn like :s escape '\\' or %1.g_jm like :s escape '\\' or "
                                         "%1.g_name like :s escape '\\')")
                              .arg(alias)
                        : QString();
    };
    // A kind without a partner builds its own parameters and queries, so the map above goes
    // unused.
    if (!m_shape.hasPartner()) {
        queryAuditedWithoutPartner();
        return;
    }
    // Amounts as the operator reads them: a return's stored negative amounts shown positive; the
    // debt column is the stored difference, or the difference of the shown ones where the kind says so.
    const QString sign = QString::number(k.amountSign);
    const QString lsign = QString::number(k.ledgerSign);
    switch (currentView()) {
    case View::Djb:
        // The first arg call fills %1 to %9 and the second fills %10 and %11. With grossPayable
        // and a discount column, 'yfje' adds the discount, taken as 0 when null, while 'wfje' uses
        // the bare payable. 'dsort' is the constant '1'.
        openQuery(Q(m_shape.auditedQuery),
                  QStringLiteral("select a.*,a.gl_djh as djh,a.%1 as rq,%2*(a.%3%10) as yfje,%2*%4 as sfje,%11*(a.%3-%4) as wfje,"
                                 "%5 as yhje,:t as zflx,:t as gtype,a.%6 as dnote,b.%7,b.%8,'1' as dsort from %9 a,")
                          .arg(k.colDate, sign, k.colPayable, paidExpr(k),
                               k.colDiscount.isEmpty() ? QStringLiteral("0") : QStringLiteral("a.") + k.colDiscount,
                               k.colNote, pt.name, pt.initials, k.headTable)
                          .arg(m_shape.grossPayable && !k.colDiscount.isEmpty()
                                   ? QStringLiteral("+coalesce(a.%1,0)").arg(k.colDiscount)
                                   : QString(),
                               m_shape.debtOfShownAmounts ? sign : QStringLiteral("1")) +
                      QStringLiteral("%1 b where a.%2=b.%3 and a.%4=1 and a.%5>=:d1 and a.%5<=:d2 and %6%7 "
                                     "order by a.%5 desc,a.gl_djh desc")
                          .arg(pt.table, k.partnerCol, pt.code, k.colStatus, k.colDate,
                               partnerLike(QStringLiteral("b"), byNumber), kindScope(k, QStringLiteral("a"))),
                  [&] {
                      // The map is copied so that :t, which feeds both the zflx and gtype columns,
                      // stays out of p, which the other views share.
                      QVariantMap q = p;
                      q.insert(QStringLiteral("t"), m_shape.queryTypeText);
                      return q;
                  }());
        // The lines panel loads the document that is current after the query.
        setDjDetailList();
        break;
    case View::Hzb:
        // The inner select sums quantity and amount per goods over audited headers in the period
        // that pass the partner condition, and the outer select joins the sums to jxc_goods. Alias
        // a means the header inside the subquery and the goods row outside it, which is where
        // goodsCond applies.
        openQuery(Q("Q_GoodsHZ"),
                  QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,"
                                 "b.sl,b.zje from jxc_goods a,(select c.g_sn,sum(c.%1) as sl,sum(c.%2) as zje "
                                 "from %3 c,%4 a,%5 e where c.gl_djh=a.gl_djh and a.%6=1 and a.%7=e.%8 and "
                                 "a.%9>=:d1 and a.%9<=:d2 and ")
                          .arg(k.colQty, k.colAmount, k.lineTable, k.headTable, pt.table, k.colStatus, k.partnerCol,
                               pt.code, k.colDate) +
                      partnerCond(QStringLiteral("e")) + kindScope(k, QStringLiteral("a")) +
                      QStringLiteral(" group by c.g_sn) b where a.g_sn=b.g_sn%1 order by a.g_sn").arg(goodsCond(QStringLiteral("a"))),
                  p);
        // The moves panel follows the goods row that is current.
        setGoodsList();
        break;
    case View::Mxb: {
        // Over every partner the period walks the id index, so that the first rows come at once; one
        // partner's rows are found along its own index and sorted.
        const bool onePartner = !partnerFilterKey().isEmpty() || (!goodsKey && !partnerSearch(tGhsname3).isEmpty());
        // walk.from fills %7 and walk.span fills %8, choosing the FROM source and its condition
        // for the two strategies.
        const PeriodWalk walk = onePartner ? PeriodWalk::sorted(QStringLiteral("jxc_goodslist"), QStringLiteral("a"))
                                           : ledgerPeriodWalk(QStringLiteral("a"), QStringLiteral("gl_flag=:f"));
        // Quantity and amount take the ledger sign. 'lrl' is profit as a percentage of the amount:
        // lr 15 on zje 60 gives 25.0, and a zero amount gives 0. Rows with an empty gl_djh are
        // excluded.
        openQueryProgressive(Q("Q_GoodsList"),
                  (QStringLiteral("select a.*,%1*a.gl_sl as sl,%1*a.gl_zje as zje,a.gl_lr as lr,case when a.gl_zje<>0 "
                                  "then a.gl_lr*100.0/a.gl_zje else 0 end as lrl,") + ledgerRate(QStringLiteral("a")) +
                   QStringLiteral(" from %7,%2 b where %8 and "
                                  "a.gl_flag=:f and a.%5=b.%3 and a.gl_djh<>'' and %4 and a.gl_kdrq>=:d1 and "
                                  "a.gl_kdrq<=:d2%6 order by a.id"))
                      .arg(lsign, pt.table, pt.code, partnerCond(QStringLiteral("b")), pt.ledgerCode,
                           goodsCond(QStringLiteral("a")), walk.from, walk.span),
                  [&] {
                      QVariantMap q = p;
                      // :f selects this kind's ledger rows. It is bound on a copy, because p is
                      // shared.
                      q.insert(QStringLiteral("f"), k.glFlag);
                      return q;
                  }());
        break;
    }
    }
}

// The audited documents of a kind without a partner: the key matches the number in 单据表 and the
// goods (code, initials, name) in 明细表, which lists the document lines with their header.
void DocumentWindow::queryAuditedWithoutPartner() {
    const DocKind& k = docKind(m_shape.kind);
    // No :pf is bound here, because neither query below uses a partner filter.
    QVariantMap p{{QStringLiteral("s"), likeAnywhere(trimmed(tGhsname3))},
                  {QStringLiteral("d1"), dateText(tdate1->date())},
                  {QStringLiteral("d2"), upTo(tdate2->date())}};
    if (currentView() == View::Mxb) {
        // The lines are joined to their header c for the date, checker and check date. Only
        // audited headers in the period are kept, and the key is matched against goods code, g_jm
        // or name.
        openQueryProgressive(Q(m_shape.detailQuery),
                  QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name%1,c.%2,c.%3,c.%4 "
                                 "from %5 a,jxc_goods b,%6 c where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn and "
                                 "c.%7=1 and c.%2>=:d1 and c.%2<=:d2 and ")
                          .arg(m_shape.lineExtra, k.colDate, k.colChecker, k.colChkrq, k.lineTable, k.headTable,
                               k.colStatus) +
                      QStringLiteral("(b.g_sn like :s escape '\\' or b.g_jm like :s escape '\\' or b.g_name like :s "
                                        "escape '\\') order by a.gl_djh desc,a.id"),
                  p);
        return;
    }
    // In the Djb view the key matches only the document number. headExtra adds the shape's extra
    // header columns.
    openQuery(Q(m_shape.auditedQuery),
              QStringLiteral("select a.*,a.gl_djh as djh,a.%1 as rq,a.%2 as dnote%3 from %4 a where a.%5=1 and a.%1>=:d1 and "
                             "a.%1<=:d2 and a.gl_djh like :s escape '\\' order by a.id desc")
                  .arg(k.colDate, k.colNote, m_shape.headExtra, k.headTable, k.colStatus),
              p);
    setDjDetailList();
}

void DocumentWindow::openAuditedLines(const QString& djh) {
    // A kind without a partner is shown from its own line table, joined to jxc_goods.
    if (!m_shape.hasPartner()) {
        // The kind's own lines (what was counted), not what the ledger booked.
        openQuery(Q(m_shape.auditedLinesQuery),
                  QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name%2 from %1 a,jxc_goods b where "
                                 "a.g_sn=b.g_sn and a.gl_djh=:n order by a.id%3")
                      .arg(docKind(m_shape.kind).lineTable, m_shape.lineExtra,
                           m_shape.linesNewestFirst ? QStringLiteral(" desc") : QString()),
                  {{QStringLiteral("n"), djh}});
        return;
    }
    // A document's ledger rows, returns counted negative as they move the stock.
    openQuery(Q(m_shape.auditedLinesQuery),
              QStringLiteral("select a.*,case when a.gl_flag='ct' then -1*a.gl_sl else a.gl_sl end as sl,"
                             "case when a.gl_flag='ct' then -1*a.gl_zje else a.gl_zje end as zje,") +
                  ledgerRate(QStringLiteral("a")) + QStringLiteral(" from jxc_goodslist a where a.gl_djh=:n order by a.id"),
              {{QStringLiteral("n"), djh}});
}

void DocumentWindow::setDjDetailList() {
    Label6->clear();
    DataQuery* d = Q(m_shape.auditedQuery);
    // With no current row the lines query is closed only while the Djb view is current. Otherwise
    // it is left as it was.
    if (!hasRows(d) || d->recNo() < 0) {
        if (currentView() == View::Djb) Q(m_shape.auditedLinesQuery)->close();
        return;
    }
    const QString djh = d->asString(QStringLiteral("djh"));
    // For kinds with a partner the label reads the number, a space, then the partner name.
    // Otherwise it shows the number alone.
    Label6->setText(m_shape.hasPartner() ? djh + QLatin1Char(' ') + d->asString(m_shape.partner.name) : djh);
    openAuditedLines(djh);
}

// Lists the ledger moves of the goods row selected in the Hzb summary, over the same period and
// partner conditions as the summary.
void DocumentWindow::setGoodsList() {
    gname->clear();
    DataQuery* h = Q("Q_GoodsHZ");
    if (!hasRows(h) || h->recNo() < 0) {
        Q(m_shape.summaryMovesQuery)->close();
        return;
    }
    const QString g = h->asString(QStringLiteral("g_sn"));
    gname->setText(h->asString(QStringLiteral("g_name")));
    const DocKind& k = docKind(m_shape.kind);
    QStringList flags;
    QVariantMap p{{QStringLiteral("g"), g},
                  {QStringLiteral("s"), likeAnywhere(partnerSearch(tGhsname3))},
                  {QStringLiteral("d1"), dateText(tdate1->date())},
                  {QStringLiteral("d2"), upTo(tdate2->date())}};
    addPartnerFilter(p);
    // A key that found the goods leaves the partner to the filter combo.
    QString partnerCond = partnerLike(QStringLiteral("b"), m_shape.queryKeyMatchesNumber);
    // This runs only from the Hzb view, where a goods key is exactly queryKeyFindsGoods. :s is
    // dropped because the combo-only condition does not reference it.
    if (m_shape.queryKeyFindsGoods) {
        partnerCond = partnerFilterOnly(QStringLiteral("b"));
        p.remove(QStringLiteral("s"));
    }
    // One placeholder is bound per flag. For example, two flags give "in (:f0,:f1)", with :f0 and
    // :f1 bound to the two values.
    for (int i = 0; i < m_shape.summaryFlags.size(); ++i) {
        flags << QStringLiteral(":f%1").arg(i);
        p.insert(QStringLiteral("f%1").arg(i), m_shape.summaryFlags.at(i));
    }
    openQuery(Q(m_shape.summaryMovesQuery),
              (QStringLiteral("select a.*,%1*a.gl_sl as sl,%1*a.gl_zje as zje,") + ledgerRate(QStringLiteral("a")) +
               QStringLiteral(" from jxc_goodslist a,%2 b where "
                              "a.%6=b.%3 and a.gl_flag in (%4) and a.g_sn=:g and %5 and a.gl_kdrq>=:d1 and "
                              "a.gl_kdrq<=:d2 order by a.id"))
                  .arg(QString::number(k.ledgerSign), m_shape.partner.table, m_shape.partner.code, flags.join(QLatin1Char(',')),
                       partnerCond, m_shape.partner.ledgerCode),
              p);
}

// Djb falls out of the switch to cxGrid1View, and so does any unlisted value.
DataGrid* DocumentWindow::viewGrid() const {
    switch (currentView()) {
    case View::Hzb: return cxGrid22View;
    case View::Mxb: return cxGrid35View;
    case View::Djb: break;
    }
    return cxGrid1View;
}

// In the Hzb view the number comes from the moves query of the selected goods, not from the
// summary. Only the Djb query exposes the 'djh' alias, so the other views read gl_djh.
QString DocumentWindow::viewNumber() const {
    DataQuery* q = currentView() == View::Djb   ? Q(m_shape.auditedQuery)
                   : currentView() == View::Hzb ? Q(m_shape.summaryMovesQuery)
                                                : Q(m_shape.detailQuery);
    if (!hasRows(q) || q->recNo() < 0) return {};
    return q->asString(currentView() == View::Djb ? QStringLiteral("djh") : QStringLiteral("gl_djh"));
}

void DocumentWindow::btn_Chakan3Click() {
    const QString djh = viewNumber();
    // Ledger rows may carry numbers of other kinds, so only numbers that start with this kind's
    // prefix are printed. Other rows are silently ignored.
    if (djh.isEmpty() || !djh.startsWith(docKind(m_shape.kind).prefix)) return;
    printGoodsDetail(djh);
}

// Returns whether the unaudit succeeded and shows the refusal message otherwise. mayChange is
// checked per document.
bool DocumentWindow::unCheck(const QString& djh) {
    if (!mayChange(true)) return false;
    const DocResult r = unauditDocument(m_shape.kind, djh);
    if (!r.ok) msgInfo(r.message);
    return r.ok;
}

void DocumentWindow::btn_UnChkClick() {
    if (!mayChange(true)) return;
    // Bulk cancel works only in the Djb view, whose rows are whole documents.
    if (currentView() != View::Djb) {
        msgInfo(QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）"));
        return;
    }
    DataQuery* d = Q(m_shape.auditedQuery);
    if (!hasRows(d)) return;
    if (!msgConfirm(QStringLiteral("您的操作将取消当前所有已审核的单据，确认吗？\r\n\r\n（如需取消审核某个单据，请按右键！）")))
        return;
    QStringList numbers;
    // The numbers are taken from the 'djh' alias of every row before any unaudit changes the data.
    for (int i = 0; i < d->recordCount(); ++i) numbers << d->valueAt(i, QStringLiteral("djh")).toString();
    if (m_shape.bulkUnaudit) {
        const QString refusals = m_shape.bulkUnaudit(numbers);
        queryAudited();
        if (!refusals.isEmpty()) msgInfo(refusals);
        return;
    }
    // Each failure is reported by unCheck, and the loop goes on to the next number.
    for (const QString& n : numbers) guarded([&] { unCheck(n); });
    queryAudited();
}

void DocumentWindow::menuUnCheckOneClick() {
    if (!mayChange(true)) return;
    // The menu item's enabled state is rechecked, because the handler can be reached while the
    // item is disabled.
    if (!menuUnCheck->isEnabled()) return;
    if (!hasRows(viewGrid()->query())) return;
    if (!msgConfirm(QStringLiteral("您确定要取消审核当前选中的单据吗！"))) return;
    const QString djh = viewNumber();
    // The user is asked to confirm before the number is read, and a number from another kind is
    // skipped without a message. The list is requeried either way.
    if (djh.startsWith(docKind(m_shape.kind).prefix)) unCheck(djh);
    queryAudited();
}

void DocumentWindow::btn_Export3Click() {
    // The Hzb view exports cxGrid21View, which is not the grid viewGrid returns for that view.
    DataGrid* g = currentView() == View::Hzb ? cxGrid21View : currentView() == View::Mxb ? cxGrid35View : cxGrid1View;
    if (!hasRows(g->query())) return;
    g->exportToExcel();
}

void DocumentWindow::btn_Exit3Click() { btnCancelClick(); }

void DocumentWindow::btn_Prin3Click() {
    // Printing requires costRight, which is separate from the audit right checked elsewhere.
    if (!costRight()) {
        msgInfo(QStringLiteral("您没有此项操作权限！"));
        return;
    }
    const QString d1 = dateText(tdate1->date()), d2 = dateText(tdate2->date());
    const QString pname = m_shape.partner.name, pcap = m_shape.partner.caption + QStringLiteral("名称");
    ListReport l;
    l.periodLine = QStringLiteral("查询日期：%1 至 %2").arg(d1, d2);
    l.printTimeCaption = QStringLiteral("打印日期：");
    switch (currentView()) {
    case View::Djb: {
        DataQuery* q = Q(m_shape.auditedQuery);
        if (!hasRows(q)) return;
        l.title = m_shape.auditedListTitle;
        if (!m_shape.auditedPrintColumns.isEmpty()) {
            // Custom columns get a period line without the connecting word between the two dates.
            l.periodLine = QStringLiteral("查询日期：%1 %2").arg(d1, d2);
            l.columns = m_shape.auditedPrintColumns;
            previewListReport(l, q, this);
            return;
        }
        l.periodLine = QStringLiteral("统计日期：%1 至 %2").arg(d1, d2);
        l.printTimeCaption.clear();
        l.columns = {{QStringLiteral("rq"), QStringLiteral("日期"), 10}, {pname, pcap, 16},
                     {QStringLiteral("djh"), QStringLiteral("单据号"), 16}, {QStringLiteral("zflx"), QStringLiteral("类型"), 8},
                     {QStringLiteral("yfje"), QStringLiteral("应付金额"), 10, GridFormat::Money},
                     {QStringLiteral("sfje"), QStringLiteral("实付金额"), 10, GridFormat::Money},
                     {QStringLiteral("a_name"), QStringLiteral("操作员"), 8}, {QStringLiteral("dnote"), QStringLiteral("备注"), 12}};
        // The footer templates sum 'yfje', 'sfje' and 'wfje' over the printed rows, in place of a
        // sum row.
        l.sumRow = false;
        l.footerLines = {QStringLiteral("应付合计金额：{{sum:yfje|money}}"), QStringLiteral("实付合计金额：{{sum:sfje|money}}"),
                         QStringLiteral("欠款合计金额：{{sum:wfje|money}}")};
        // Only the rows the grid shows.
        QVector<int> rows;
        // shownRowCount and queryRowAt map each row the grid shows, after its filter and ordering,
        // to its query row. Hidden rows are therefore left out of the printed sums.
        for (int i = 0; i < cxGrid1View->shownRowCount(); ++i) rows << cxGrid1View->queryRowAt(i);
        previewListReport(l, q, this, &rows);
        return;
    }
    case View::Hzb: {
        // Prints the per-goods summary with a record count. Its quantity and amount columns are
        // 'sl' and 'zje'.
        DataQuery* q = Q("Q_GoodsHZ");
        if (!hasRows(q)) return;
        l.title = m_shape.summaryListTitle;
        l.columns = {{"g_sn", "商品编号", 12}, {"g_name", "商品名称", 18}, {"dw_name", "单位", 6},
                     {"sl", "数量", 10, GridFormat::Quantity, true}, {"zje", "总金额", 10, GridFormat::Money, true},
                     {"g_kc", "库存数量", 10, GridFormat::Quantity}, {"gg_name", "规格型号", 12}};
        l.recordCount = true;
        previewListReport(l, q, this);
        return;
    }
    case View::Mxb: {
        // Prints the Mxb query, or the shape's own columns when it supplies them.
        DataQuery* q = Q(m_shape.detailQuery);
        if (!hasRows(q)) return;
        l.title = m_shape.detailListTitle;
        if (!m_shape.detailPrintColumns.isEmpty()) {
            l.columns = m_shape.detailPrintColumns;
            previewListReport(l, q, this);
            return;
        }
        l.columns = {{"gl_kdrq", "开单日期", 10}, {"gl_djh", "进货单号", 16}, {"g_name", "商品名称", 16},
                     {"gl_dj", "单价", 9, GridFormat::Money}, {"sl", "数量", 9, GridFormat::Quantity, true},
                     {"zje", "总金额", 10, GridFormat::Money, true}, {"dw_name", "单位", 6}, {"gg_name", "规格型号", 10}};
        l.recordCount = true;
        previewListReport(l, q, this);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Partner list panel

void DocumentWindow::btnGhsSeleClick() {
    // Same as the tab 2 button, but the panel now serves tab 3's field, so its choices requery the
    // audited list.
    if (!m_shape.partnerListPanel) return;
    m_ghsPanelTarget = QStringLiteral("tGhsname3");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    guarded([this] { filterGhs(QString()); });
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
}

// Shows the panel over tab 3 and filters it by the typed text, without guarded.
void DocumentWindow::tGhsname3Change() {
    if (!m_shape.partnerListPanel) return;
    m_ghsPanelTarget = QStringLiteral("tGhsname3");
    chkGhsAll->setChecked(false);
    chkGhsCurr->setChecked(false);
    RzPanel_Ghs2->show();
    RzPanel_Ghs2->raise();
    filterGhs(tGhsname3->text());
}

void DocumentWindow::chkGhsAllClick() {
    // Any target other than "tGhsname3" means tab 2's field. The fixed text is later turned into
    // an empty search by partnerSearch.
    QLineEdit* field = m_ghsPanelTarget == QLatin1String("tGhsname3") ? tGhsname3 : tGhsName;
    field->setText(allPartnersText());
    RzPanel_Ghs2->hide();
    // Only the list that owns the field is requeried.
    if (field == tGhsname3) queryAudited();
    else queryPending();
}

void DocumentWindow::chkGhsCurrClick() {
    // Like the all-partners choice, this fixed text is also cleared to an empty search by
    // partnerSearch.
    QLineEdit* field = m_ghsPanelTarget == QLatin1String("tGhsname3") ? tGhsname3 : tGhsName;
    field->setText(currentPartnersText());
    RzPanel_Ghs2->hide();
    if (field == tGhsname3) queryAudited();
    else queryPending();
}

void DocumentWindow::btnGhs2OKClick() {
    DataQuery* q = partnerQ();
    // Nothing happens unless the partner list has a current row.
    if (!hasRows(q) || q->recNo() < 0) return;
    QLineEdit* field = m_ghsPanelTarget == QLatin1String("tGhsname3") ? tGhsname3 : tGhsName;
    // The chosen partner's name becomes the key, and partnerLike matches it against code, name and
    // initials.
    field->setText(q->asString(m_shape.partner.name));
    RzPanel_Ghs2->hide();
    if (field == tGhsname3) queryAudited();
    else queryPending();
}

// Closes the panel without changing the field or requerying.
void DocumentWindow::btnGhs2ExitClick() { RzPanel_Ghs2->hide(); }
