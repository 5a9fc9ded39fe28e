/*
 * Builds and runs the dialog in which one goods line of a document is entered: price, quantity,
 * amount, rate and note for the goods in G.PassGoodsSn. build lays out the widgets once from a
 * DocLineShape and hides what the document kind does not use. FormActivate then fills them from
 * the goods row and, depending on G.FormMode, from the document line, pending line or basket row
 * being edited. The text-change slots keep amount, price and discounted price in step, and
 * m_filling stops each from triggering the others. btnOKClick checks the figures, then inserts or
 * updates a row in the document's line table or in jxc_tempspxf, chosen by the mode suffix, before
 * accepting.
 */
#include "documents/linedialogs.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/numberedit.h"
#include "books/docwork.h"
#include "books/numbergate.h"
#include "core/worklocks.h"
#include "core/prompts.h"
#include "core/sqlrun.h"
#include "documents/docwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks up a named query in the data module; names are passed as Latin-1 literals.
DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }

// A read-only value display with a fixed colour and a minimum width.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:#1f4e79;"));
    l->setMinimumWidth(150);
    return l;
}

// At most nine characters, right-aligned, with a number validator. Only the amount field passes
// allowNegative as true.
QLineEdit* numberEdit(QWidget* parent, const char* name, bool allowNegative) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(9);
    e->setAlignment(Qt::AlignRight);
    setNumberValidator(e, 6, allowNegative);
    return e;
}

// fieldNumber decides how empty or unreadable text is read; btnOKClick checks such text separately
// with readNumber before these values are trusted.
double fieldValue(const QLineEdit* e) { return fieldNumber(e->text()); }


}  // namespace

// F5, Escape and Return are handled through this table, which keyPressEvent consults first. Return
// moves focus to the next field, and both buttons have autoDefault turned off.
DocLineDialog::DocLineDialog(QWidget* parent) : QDialog(parent) {
    keyTable(this)
        ->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); })
        .on(Qt::Key_Escape, QStringLiteral("关闭窗口"), [this] { reject(); })
        .on(Qt::Key_Return, QStringLiteral("移到下一栏"), [this] { focusNextChild(); });
}

// Must run once before the dialog is used; it creates every widget pointer that the slots and
// FormActivate use.
void DocLineDialog::build(const DocLineShape& shape) {
    m_shape = shape;
    setObjectName(m_shape.dialogObjectName);
    setWindowTitle(m_shape.dialogTitle);
    setFixedSize(m_shape.dialogSize);
    auto* v = new QVBoxLayout(this);

    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* g = new QGridLayout(info);
    // Each caption goes in column c*2 and its value label in c*2+1, so c picks the left or right
    // half. For example, (1,1) puts the unit caption in column 2 and its label in column 3.
    const auto add = [&](int r, int c, const QString& caption, QLabel*& target, const char* name) {
        g->addWidget(new QLabel(caption, info), r, c * 2);
        target = valueLabel(info, name);
        g->addWidget(target, r, c * 2 + 1);
    };
    add(0, 0, QStringLiteral("商品编号："), gsn, "gsn");
    add(0, 1, QStringLiteral("商品名称："), gname, "gname");
    add(1, 0, QStringLiteral("规格型号："), ggname, "ggname");
    add(1, 1, QStringLiteral("单        位："), dwname, "dwname");
    add(2, 0, QStringLiteral("颜        色："), colorname, "colorname");
    add(2, 1, QStringLiteral("备        注："), gbz, "gbz");
    add(3, 0, QStringLiteral("生产厂商："), gsccs, "gsccs");
    add(3, 1, QStringLiteral("当前库存："), gkc, "gkc");
    v->addWidget(info);

    auto* input = new QGroupBox(this);
    auto* ig = new QGridLayout(input);
    lgscjj = new QLabel(QStringLiteral("上次进价："), input);
    gscjj = valueLabel(input, "gscjj");
    lgpjjj = new QLabel(m_shape.priceCaption, input);
    tgpjjj = numberEdit(input, "tgpjjj", false);
    auto* lsl = new QLabel(m_shape.quantityCaption, input);
    tsl = numberEdit(input, "tsl", false);
    // FormActivate reads this text back as the starting quantity when the shape neither starts at
    // one nor proposes stock. A first activation therefore starts at 1, and later ones keep the
    // last quantity shown.
    tsl->setText(QStringLiteral("1"));
    ltzje = new QLabel(QStringLiteral("总金额："), input);
    tzje = numberEdit(input, "tzje", true);
    ltdzl = new QLabel(QStringLiteral("打折率："), input);
    tdzl = numberEdit(input, "tdzl", false);
    tdzl->setToolTip(QStringLiteral("1为不打折,0.8为打8折"));
    llzhj = new QLabel(QStringLiteral("折后单价："), input);
    lzhj = valueLabel(input, "lzhj");
    lnote = new QLabel(QStringLiteral("备注："), input);
    tnote = new QLineEdit(input);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(60);
    ig->addWidget(lgscjj, 0, 0);
    ig->addWidget(gscjj, 0, 1);
    ig->addWidget(lgpjjj, 0, 2);
    ig->addWidget(tgpjjj, 0, 3);
    ig->addWidget(lsl, 1, 0);
    ig->addWidget(tsl, 1, 1);
    ig->addWidget(ltzje, 1, 2);
    ig->addWidget(tzje, 1, 3);
    ig->addWidget(ltdzl, 2, 0);
    ig->addWidget(tdzl, 2, 1);
    ig->addWidget(llzhj, 2, 2);
    ig->addWidget(lzhj, 2, 3);
    ig->addWidget(lnote, 3, 0);
    ig->addWidget(tnote, 3, 1, 1, 3);
    // Rate and discounted price show only for kinds with a rate column that are not gift lines.
    // When the rate field is hidden, rate() returns 1.
    const bool rateOn = !m_shape.rateColumn.isEmpty() && m_shape.giftMarker.isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(ltdzl), static_cast<QWidget*>(tdzl), static_cast<QWidget*>(llzhj),
                       static_cast<QWidget*>(lzhj)})
        w->setVisible(rateOn);
    // A gift is typed as a quantity and a note.
    if (!m_shape.giftMarker.isEmpty())
        for (QWidget* w : {static_cast<QWidget*>(lgpjjj), static_cast<QWidget*>(tgpjjj), static_cast<QWidget*>(ltzje),
                           static_cast<QWidget*>(tzje), static_cast<QWidget*>(lgscjj), static_cast<QWidget*>(gscjj)})
            w->setVisible(false);
    // Unpriced kinds lose the same widgets as gifts; FormActivate later sets their visibility
    // again from the cost right.
    if (!m_shape.priced)
        for (QWidget* w : {static_cast<QWidget*>(lgpjjj), static_cast<QWidget*>(tgpjjj), static_cast<QWidget*>(ltzje),
                           static_cast<QWidget*>(tzje), static_cast<QWidget*>(lgscjj), static_cast<QWidget*>(gscjj)})
            w->setVisible(false);
    v->addWidget(input);

    cxGridLs = new DataGrid(this);
    cxGridLs->setObjectName(QStringLiteral("cxGridLs"));
    cxGridLs->setQuickFilterVisible(false);
    cxGridLs->setQuery(F_DataModule->query(m_shape.historyQuery));
    cxGridLs->setColumns(m_shape.historyColumns);
    cxGridLs->setSumColumns(m_shape.historySums);
    // A section of -1 clears the sort indicator, so the grid keeps the order the history query
    // returns.
    cxGridLs->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    v->addWidget(cxGridLs, 1);
    cxGridLs->setVisible(m_shape.history);

    auto* b = new QHBoxLayout;
    b->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    v->addLayout(b);

    // Price, quantity and rate edits recompute the amount, and an amount edit recomputes the
    // price.
    connect(tgpjjj, &QLineEdit::textChanged, this, [this] { priceOrQuantityChanged(); });
    connect(tsl, &QLineEdit::textChanged, this, [this] { priceOrQuantityChanged(); });
    connect(tdzl, &QLineEdit::textChanged, this, [this] { priceOrQuantityChanged(); });
    connect(tzje, &QLineEdit::textChanged, this, [this] { amountChanged(); });
    // The OK button runs through guarded; F5 in the key table calls btnOKClick directly.
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // A skin's borders and paddings may need a few pixels more than the size the dialog was drawn at.
    setFixedSize(m_shape.dialogSize.expandedTo(minimumSizeHint()));
}

double DocLineDialog::price() const { return fieldValue(tgpjjj); }
double DocLineDialog::quantity() const { return fieldValue(tsl); }
double DocLineDialog::amount() const { return fieldValue(tzje); }
// A hidden rate field counts as 1, so kinds without a rate, and gifts, never scale the price or
// amount.
double DocLineDialog::rate() const { return tdzl->isHidden() ? 1.0 : fieldValue(tdzl); }

// When PassCaller is base plus "_wsh", the partner comes from the pending document's current row;
// otherwise it comes from the document window. The result is empty when the kind has no partner
// column or the pending query is closed or empty.
QString DocLineDialog::linePartner() {
    DocumentWindow* w = documentWindow();
    const QString col = docKind(m_shape.kind).partnerCol;
    if (G.PassCaller == m_shape.base + QStringLiteral("_wsh")) {
        DataQuery* d = F_DataModule->query(w->shape().pendingQuery);
        return !col.isEmpty() && d->isOpen() && !d->isEmpty() ? d->asString(col) : QString();
    }
    return w->partnerCode();
}

// Saves and restores m_filling rather than clearing it, so a call made while FormActivate or
// amountChanged has the flag raised leaves it raised. The amountChanged call fired by setText
// returns at once.
void DocLineDialog::setAmountText(double v) {
    const bool was = m_filling;
    m_filling = true;
    tzje->setText(numText(roundStored(v)));
    m_filling = was;
}

void DocLineDialog::priceOrQuantityChanged() {
    // The discounted price follows every edit, even while filling; for example, price 12.5 and
    // rate 0.8 give 10.
    lzhj->setText(numText(roundStored(price() * rate())));
    // While filling, the amount is left as set, so the values FormActivate loads are not
    // overwritten.
    if (m_filling) return;
    // For example, price 10, rate 0.8 and quantity 3 give an amount of 24.
    setAmountText(price() * rate() * quantity());
}

void DocLineDialog::amountChanged() {
    if (m_filling) return;
    // Works the price back as amount / (quantity × rate); amount 24, quantity 3 and rate 0.8 give
    // 10. A zero divisor leaves the price unchanged.
    const double q = quantity() * rate();
    if (q == 0) return;
    // Raised so the price field's own textChanged does not recompute the amount from the rounded
    // price.
    m_filling = true;
    tgpjjj->setText(numText(roundStored(amount() / q)));
    lzhj->setText(numText(roundStored(price() * rate())));
    m_filling = false;
}

double DocLineDialog::proposedPrice(DataQuery* goods) {
    // The setting cs_cgdj picks the price column: "1" selects g_scjj, "2" selects g_pjjj, and any
    // other value selects g_jj.
    const QString rule = G.setting(QStringLiteral("cs_cgdj"));
    const char* priceCol = rule == QLatin1String("1") ? "g_scjj" : rule == QLatin1String("2") ? "g_pjjj" : "g_jj";
    return goods->asFloat(QString::fromLatin1(priceCol));
}

void DocLineDialog::openHistory(const QString& goods, const QString& partner) {
    // Loads Q_JhLs with the ten most recent purchase lines of the goods, newest first. When
    // cs_employ is on, only lines from the given partner are included.
    QString hist = QStringLiteral("select b.j_jhrq,a.* from jxc_jhsp a,jxc_jhd b where a.gl_djh=b.gl_djh and a.g_sn=:g");
    QVariantMap hp{{QStringLiteral("g"), goods}};
    if (G.isOn(QStringLiteral("cs_employ"))) {
        hist += QStringLiteral(" and b.ghs_sn=:s");
        hp.insert(QStringLiteral("s"), partner);
    }
    openQuery(Q("Q_JhLs"), hist + QStringLiteral(" order by a.id desc limit 10"), hp);
}

void DocLineDialog::FormActivate() {
    // m_filling stays raised for the whole activation so the setText calls below do not recompute
    // one another. The Clear guard lowers it on every exit, including an exception.
    m_filling = true;
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clear{m_filling};

    const DocKind& k = docKind(m_shape.kind);
    const QString base = m_shape.base;
    const QString partner = linePartner();

    tzje->setText(QStringLiteral("0"));
    openSelect(QStringLiteral("select * from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), G.PassGoodsSn}});
    DataQuery* s = F_DataModule->QuerySelect;
    // An unknown goods code leaves every label empty and the proposed price at 0.
    const bool has = !s->isEmpty();
    const auto f = [&](const char* c) { return has ? s->asString(QString::fromLatin1(c)) : QString(); };
    gsn->setText(f("g_sn"));
    gname->setText(f("g_name"));
    ggname->setText(f("gg_name"));
    dwname->setText(f("dw_name"));
    colorname->setText(f("color_name"));
    gsccs->setText(f("g_sccs"));
    gbz->setText(f("g_bz"));
    gkc->setText(has ? numText(s->asFloat(QStringLiteral("g_kc"))) : QString());
    gscjj->setText(QStringLiteral("￥") + (has ? numText(s->asFloat(QStringLiteral("g_scjj"))) : QStringLiteral("0")) +
                   QStringLiteral("元"));
    // The price is read before QuerySelect is closed.
    double p = has ? proposedPrice(s) : 0.0;
    s->close();
    tnote->clear();

    openHistory(G.PassGoodsSn, partner);

    const QString mode = G.FormMode;
    // The starting quantity is 1 for shapes that start at one, the book stock for counts, and
    // otherwise whatever tsl already shows.
    double q = m_shape.quantityStartsAtOne ? 1.0 : m_shape.stockProposed ? fieldNumber(gkc->text()) : quantity();
    double r = 1;
    QString note;
    // Replaces the proposed values with those of the row being edited. The price stays as proposed
    // when the shape always proposes it or is unpriced, and a null rate stays 1. A closed or empty
    // source changes nothing.
    const auto fromRow = [&](DataQuery* src, const QString& dj, const QString& sl, const QString& dzl) {
        if (!src->isOpen() || src->isEmpty()) return;
        if (!m_shape.priceAlwaysProposed && m_shape.priced && !dj.isEmpty()) p = src->asFloat(dj);
        q = src->asFloat(sl);
        if (!dzl.isEmpty() && !src->isNull(dzl)) r = src->asFloat(dzl);
        if (m_shape.lineNotes) note = src->asString(QStringLiteral("t_ph"));
    };
    const QString rateCol = m_shape.rateColumn;
    // The mode names what is being edited: base is a document line, _modi a basket row in
    // Q_Tempspxf, and _modish a pending-document line. Any other mode, such as _new or _add, keeps
    // the proposed values.
    if (mode == base) fromRow(F_DataModule->query(documentWindow()->shape().lineQuery), k.colPrice, k.colQty, rateCol);
    else if (mode == base + QStringLiteral("_modi"))
        fromRow(Q("Q_Tempspxf"), QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_dzl"));
    else if (mode == base + QStringLiteral("_modish"))
        fromRow(F_DataModule->query(documentWindow()->shape().pendingLinesQuery), k.colPrice, k.colQty, rateCol);
    // These are set while m_filling is raised, so amount and discounted price are computed here
    // once, from p, the rate as now shown, and q; p 5, rate 1 and q 4 give 20.
    tgpjjj->setText(numText(p));
    tdzl->setText(numText(r));
    tsl->setText(numText(q));
    tnote->setText(note);
    tzje->setText(numText(roundStored(p * rate() * q)));
    lzhj->setText(numText(roundStored(p * rate())));
    tsl->setFocus();
    tsl->selectAll();

    // The price, last-price and amount fields need the cost right as well as a priced, non-gift
    // shape; the history's cost columns follow the cost right alone.
    const bool cost = m_shape.costRight();
    const bool priced = m_shape.giftMarker.isEmpty() && m_shape.priced;
    for (QWidget* w : {static_cast<QWidget*>(tgpjjj), static_cast<QWidget*>(lgpjjj)}) w->setVisible(cost && priced);
    for (QWidget* w : {static_cast<QWidget*>(gscjj), static_cast<QWidget*>(lgscjj)})
        w->setVisible(cost && priced && m_shape.lastPrice);
    for (QWidget* w : {static_cast<QWidget*>(tzje), static_cast<QWidget*>(ltzje)})
        w->setVisible(cost && priced && m_shape.amountField);
    for (const QString& c : m_shape.historyCostColumns) cxGridLs->setColumnHidden(c, !cost);
    // Notes show only when cs_possk is on and the shape keeps line notes.
    const bool noteOn = G.isOn(QStringLiteral("cs_possk")) && m_shape.lineNotes;
    tnote->setVisible(noteOn);
    lnote->setVisible(noteOn);
}

void DocLineDialog::btnOKClick() {
    // An empty or unreadable field is not a zero: the operator is asked for it.
    double typed = 0;
    // A count needs a readable quantity. A priced non-gift line also needs a readable price and,
    // when it has an amount field, a readable amount. Focus moves only to a field the operator can
    // see.
    if (m_shape.stockProposed && !readNumber(tsl->text(), &typed)) {
        msgInfo(QStringLiteral("请输入盘点数量！"));
        tsl->setFocus();
        return;
    }
    if (m_shape.priced && m_shape.giftMarker.isEmpty()) {
        if (!readNumber(tgpjjj->text(), &typed)) {
            msgInfo(QStringLiteral("请输入单价！"));
            if (tgpjjj->isVisible()) tgpjjj->setFocus();
            return;
        }
        if (m_shape.amountField && !readNumber(tzje->text(), &typed)) {
            msgInfo(QStringLiteral("请输入金额！"));
            if (tzje->isVisible()) tzje->setFocus();
            return;
        }
    }
    // What is no finite number never becomes a line, however it got into a field.
    // A field that does not read as a number goes to the gate as typed, so the refusal shows it.
    const auto figure = [](const QLineEdit* e) -> QVariant {
        double v = 0;
        if (e->text().trimmed().isEmpty()) return 0.0;  // an empty quantity is a quantity of 0, refused as such
        return readNumber(e->text(), &v) ? QVariant(v) : QVariant(e->text());
    };
    // figureRefusal receives quantity, price and, when present, amount, each as read or as typed,
    // and returns the message to show; an empty result lets the line through.
    QList<Figure> figures{{QStringLiteral("数量"), figure(tsl)}, {QStringLiteral("单价"), figure(tgpjjj)}};
    if (m_shape.amountField) figures << Figure{QStringLiteral("金额"), figure(tzje)};
    const QString bad = figureRefusal(docKind(m_shape.kind).name, figures);
    if (!bad.isEmpty()) {
        msgInfo(bad);
        return;
    }
    // Quantity and rate are rounded as they will be stored before they are checked, so the checks
    // see what would be written. Gifts always write a rate of 1.
    const double q = roundStored(quantity());
    const double r = m_shape.giftMarker.isEmpty() ? roundStored(rate()) : 1.0;
    // A rate of zero or below is refused; for example, 0 typed in the rate field.
    if (r <= 0) {
        msgInfo(QStringLiteral("打折率错误，重新输入！"));
        return;
    }
    // Shapes with their own text for a bad quantity report it here; other shapes fall through to
    // the messages in acceptQuantity.
    if (q <= 0 && !m_shape.badQuantityText.isEmpty()) {
        msgInfo(m_shape.badQuantityText);
        return;
    }
    if (!acceptQuantity(q)) return;
    const DocKind& k = docKind(m_shape.kind);
    const bool gift = !m_shape.giftMarker.isEmpty();
    // A count keeps the book quantity where a priced line keeps its price.
    const double p = m_shape.stockProposed ? roundStored(fieldNumber(gkc->text())) : gift || !m_shape.priced ? 0.0 : roundStored(price());
    // Without an amount field the amount is always price × rate × quantity.
    const double z = gift || !m_shape.priced ? 0.0 : m_shape.amountField ? roundStored(amount()) : roundStored(p * r * q);
    // confirmLine sees the final price, rate and quantity and can still stop the line; nothing has
    // been written yet.
    if (!confirmLine(p, r, q)) return;
    // The trimmed note passes through safeSqlText before it is bound.
    const QString note = safeSqlText(tnote->text().trimmed());
    const QString mode = G.FormMode;
    const QString base = m_shape.base;
    // This map is shared by all four write paths; each path adds the key parameters its own
    // statement needs.
    const QVariantMap values{{QStringLiteral("dj"), p}, {QStringLiteral("sl"), q}, {QStringLiteral("zje"), z},
                             {QStringLiteral("ph"), note}, {QStringLiteral("dzl"), r},
                             {QStringLiteral("zp"), m_shape.giftMarker}};
    // The kinds with a rate column write the rate and the gift marker with the line.
    const QString rateSet = m_shape.rateColumn.isEmpty() ? QString() : QStringLiteral(",%1=:dzl,t_zp=:zp").arg(m_shape.rateColumn);
    DocumentWindow* doc = documentWindow();
    // _new inserts a line into the document's line table under the window's number and refreshes
    // its grid; rate and gift marker are not part of this insert.
    if (mode == base + QStringLiteral("_new")) {
        QVariantMap p2 = values;
        p2.insert(QStringLiteral("jsn"), doc->number());
        p2.insert(QStringLiteral("gsn"), G.PassGoodsSn);
        p2.insert(QStringLiteral("aname"), G.CurrentAdmin);
        execSql(QStringLiteral("insert into %1 (gl_djh,%2,%3,%4,g_sn,a_name,t_ph) values (:jsn,:dj,:sl,:zje,:gsn,:aname,:ph)")
                    .arg(k.lineTable, k.colPrice, k.colQty, k.colAmount),
                p2);
        doc->openGridViewData(doc->number());
    } else if (mode == base || mode == base + QStringLiteral("_modish")) {
        // base edits the current document line and _modish the current pending line; the id comes
        // from that query's current row.
        DataQuery* src = F_DataModule->query(mode == base ? doc->shape().lineQuery : doc->shape().pendingLinesQuery);
        if (src->isOpen() && !src->isEmpty()) {
            QVariantMap p2 = values;
            p2.insert(QStringLiteral("id"), src->value(QStringLiteral("id")));
            // The quantity is always set, while price and amount are set only for priced shapes
            // and the note only for shapes with line notes.
            QStringList sets{k.colQty + QStringLiteral("=:sl")};
            if (m_shape.priced) sets << k.colPrice + QStringLiteral("=:dj") << k.colAmount + QStringLiteral("=:zje");
            if (m_shape.lineNotes) sets << QStringLiteral("t_ph=:ph");
            // Lines of a document that was audited meanwhile stay as they are: the change waits for an
            // audit of the document on another workstation and then finds it audited.
            const QString djh = src->hasField(QStringLiteral("gl_djh")) ? src->asString(QStringLiteral("gl_djh")) : doc->number();
            const int changed = runRetrying([&] {
                const auto work = documentWork(k.id, djh);
                DbTransaction tx;
                execSql(QStringLiteral("update %1 set %2%5 where id=:id and not exists "
                                       "(select 1 from %3 h where h.gl_djh=%1.gl_djh and h.%4<>0)")
                            .arg(k.lineTable, sets.join(','), k.headTable, k.colStatus, rateSet),
                        p2);
                const int n = int(SqlRun().changes());
                tx.commit();
                return n;
            });
            // A zero count, caused by the not-exists guard or a missing id, shows the message, but
            // the dialog still closes below.
            if (changed == 0)
                msgInfo(QStringLiteral("单据已经审核或该商品已被删除，不能修改！"));
            // The query is reopened to show the new values, and the previous row is restored when
            // it still exists.
            const int row = src->recNo();
            src->open();
            if (row >= 0 && row < src->recordCount()) src->setRecNo(row);
        }
    } else if (mode == base + QStringLiteral("_add")) {
        // _add inserts a new row into jxc_tempspxf for the current operator, including rate and
        // gift marker, then reopens the basket.
        QVariantMap p2 = values;
        p2.insert(QStringLiteral("gsn"), G.PassGoodsSn);
        p2.insert(QStringLiteral("aname"), G.CurrentAdmin);
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,t_zp) "
                               "values (:gsn,:dj,:sl,:zje,:dzl,:aname,:ph,:zp)"),
                p2);
        DocLinePicker::openOperatorBasket();
    } else if (mode == base + QStringLiteral("_modi")) {
        // _modi updates the current basket row; the a_name match limits the update to the current
        // operator's rows.
        DataQuery* b = Q("Q_Tempspxf");
        if (b->isOpen() && !b->isEmpty()) {
            QVariantMap p2 = values;
            p2.insert(QStringLiteral("id"), b->value(QStringLiteral("id")));
            p2.insert(QStringLiteral("aname"), G.CurrentAdmin);
            execSql(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,ts_dzl=:dzl,t_ph=:ph "
                                   "where id=:id and a_name=:aname"),
                    p2);
            DocLinePicker::openOperatorBasket();
        }
    }
    // Reached on every path that did not return early, including a mode that matched no branch and
    // wrote nothing.
    accept();
}

bool DocLineDialog::acceptQuantity(double q) {
    // A quantity typed, pasted or left at zero or below is refused: a line always moves goods.
    if (q == 0) {
        msgInfo(QStringLiteral("数量不能为0！"));
        return false;
    }
    if (q < 0) {
        msgInfo(QStringLiteral("数量不能为负数！"));
        return false;
    }
    return true;
}

void DocLineDialog::btnCancelClick() { reject(); }

// Accept and reject both end here, so the history query is closed every time the dialog closes.
void DocLineDialog::done(int r) {
    Q("Q_JhLs")->close();
    QDialog::done(r);
}

// Keys bound in the key table are consumed here; all other keys reach QDialog's own handling.
void DocLineDialog::keyPressEvent(QKeyEvent* e) {
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}
