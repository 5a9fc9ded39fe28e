#include "documents/linedialogs.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "documents/docwindow.h"

#include <QDoubleValidator>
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

DataQuery* Q(const char* name) { return F_DataModule->query(QString::fromLatin1(name)); }

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:#1f4e79;"));
    l->setMinimumWidth(150);
    return l;
}

QLineEdit* numberEdit(QWidget* parent, const char* name, bool allowNegative) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(9);
    e->setAlignment(Qt::AlignRight);
    auto* v = new QDoubleValidator(allowNegative ? -999999999.0 : 0.0, 999999999.0, 6, e);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c());
    e->setValidator(v);
    return e;
}

double fieldValue(const QLineEdit* e) { return e->text().trimmed().toDouble(); }


}  // namespace

DocLineDialog::DocLineDialog(QWidget* parent) : QDialog(parent) {}

void DocLineDialog::build(const DocLineSpec& spec) {
    m_spec = spec;
    setObjectName(m_spec.dialogObjectName);
    setWindowTitle(m_spec.dialogTitle);
    setFixedSize(640, 460);
    auto* v = new QVBoxLayout(this);

    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* g = new QGridLayout(info);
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
    lgpjjj = new QLabel(m_spec.priceCaption, input);
    tgpjjj = numberEdit(input, "tgpjjj", false);
    auto* lsl = new QLabel(QStringLiteral("数量："), input);
    tsl = numberEdit(input, "tsl", false);
    tsl->setText(QStringLiteral("1"));
    ltzje = new QLabel(QStringLiteral("总金额："), input);
    tzje = numberEdit(input, "tzje", true);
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
    ig->addWidget(lnote, 2, 0);
    ig->addWidget(tnote, 2, 1, 1, 3);
    v->addWidget(input);

    cxGridLs = new DataGrid(this);
    cxGridLs->setObjectName(QStringLiteral("cxGridLs"));
    cxGridLs->setQuickFilterVisible(false);
    cxGridLs->setQuery(F_DataModule->query(QStringLiteral("Q_JhLs")));
    cxGridLs->setColumns({{"j_jhrq", "供货日期", GridFormat::Text, 90},
                          {"gl_djh", "单据号", GridFormat::Text, 140},
                          {"jh_dj", "采购单价", GridFormat::Money, 90},
                          {"jh_sl", "数量", GridFormat::Quantity, 80},
                          {"jh_zje", "总金额", GridFormat::Money, 100}});
    cxGridLs->setSumColumns({QStringLiteral("jh_sl")});
    cxGridLs->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    v->addWidget(cxGridLs, 1);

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

    connect(tgpjjj, &QLineEdit::textChanged, this, [this] { priceOrQuantityChanged(); });
    connect(tsl, &QLineEdit::textChanged, this, [this] { priceOrQuantityChanged(); });
    connect(tzje, &QLineEdit::textChanged, this, [this] { amountChanged(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

double DocLineDialog::price() const { return fieldValue(tgpjjj); }
double DocLineDialog::quantity() const { return fieldValue(tsl); }
double DocLineDialog::amount() const { return fieldValue(tzje); }

void DocLineDialog::setAmountText(double v) {
    const bool was = m_filling;
    m_filling = true;
    tzje->setText(numText(roundStored(v)));
    m_filling = was;
}

void DocLineDialog::priceOrQuantityChanged() {
    if (m_filling) return;
    setAmountText(price() * quantity());
}

void DocLineDialog::amountChanged() {
    if (m_filling) return;
    const double q = quantity();
    if (q == 0) return;
    m_filling = true;
    tgpjjj->setText(numText(roundStored(amount() / q)));
    m_filling = false;
}

double DocLineDialog::proposedPrice(DataQuery* goods) {
    const QString rule = G.setting(QStringLiteral("cs_cgdj"));
    const char* priceCol = rule == QLatin1String("1") ? "g_scjj" : rule == QLatin1String("2") ? "g_pjjj" : "g_jj";
    return goods->asFloat(QString::fromLatin1(priceCol));
}

void DocLineDialog::openHistory(const QString& goods, const QString& partner) {
    QString hist = QStringLiteral("select b.j_jhrq,a.* from jxc_jhsp a,jxc_jhd b where a.gl_djh=b.gl_djh and a.g_sn=:g");
    QVariantMap hp{{QStringLiteral("g"), goods}};
    if (G.isOn(QStringLiteral("cs_employ"))) {
        hist += QStringLiteral(" and b.ghs_sn=:s");
        hp.insert(QStringLiteral("s"), partner);
    }
    openQuery(Q("Q_JhLs"), hist + QStringLiteral(" order by a.id desc limit 10"), hp);
}

void DocLineDialog::FormActivate() {
    m_filling = true;
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clear{m_filling};

    const DocKind& k = docKind(m_spec.kind);
    const QString base = m_spec.base;
    QString partner = documentWindow()->partnerCode();
    if (G.PassCaller == base + QStringLiteral("_wsh")) {
        DataQuery* d = Q("Q_Shdj");
        partner = d->isOpen() && !d->isEmpty() ? d->asString(k.partnerCol) : QString();
    }

    tzje->setText(QStringLiteral("0"));
    openSelect(QStringLiteral("select * from jxc_goods where g_sn=:g"), {{QStringLiteral("g"), G.PassGoodsSn}});
    DataQuery* s = F_DataModule->QuerySelect;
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
    double p = has ? proposedPrice(s) : 0.0;
    s->close();
    tnote->clear();

    openHistory(G.PassGoodsSn, partner);

    const QString mode = G.FormMode;
    double q = quantity();
    QString note;
    const auto fromRow = [&](DataQuery* src, const QString& dj, const QString& sl) {
        if (!src->isOpen() || src->isEmpty()) return;
        p = src->asFloat(dj);
        q = src->asFloat(sl);
        note = src->asString(QStringLiteral("t_ph"));
    };
    if (mode == base) fromRow(F_DataModule->query(documentWindow()->spec().lineQuery), k.colPrice, k.colQty);
    else if (mode == base + QStringLiteral("_modi")) fromRow(Q("Q_Tempspxf"), QStringLiteral("ts_dj"), QStringLiteral("ts_sl"));
    else if (mode == base + QStringLiteral("_modish")) fromRow(Q("Q_Shsp"), k.colPrice, k.colQty);
    tgpjjj->setText(numText(p));
    tsl->setText(numText(q));
    tnote->setText(note);
    tzje->setText(numText(roundStored(p * q)));
    tsl->setFocus();
    tsl->selectAll();

    const bool cost = m_spec.costRight();
    for (QWidget* w : {static_cast<QWidget*>(tgpjjj), static_cast<QWidget*>(lgpjjj)}) w->setVisible(cost);
    for (QWidget* w : {static_cast<QWidget*>(gscjj), static_cast<QWidget*>(lgscjj)}) w->setVisible(cost && m_spec.lastPrice);
    for (QWidget* w : {static_cast<QWidget*>(tzje), static_cast<QWidget*>(ltzje)}) w->setVisible(cost && m_spec.amountField);
    cxGridLs->setColumnHidden(QStringLiteral("jh_dj"), !cost);
    cxGridLs->setColumnHidden(QStringLiteral("jh_zje"), !cost);
    const bool noteOn = G.isOn(QStringLiteral("cs_possk"));
    tnote->setVisible(noteOn);
    lnote->setVisible(noteOn);
}

void DocLineDialog::btnOKClick() {
    const double q = roundStored(quantity());
    // A quantity typed, pasted or left at zero or below is refused: a line always moves goods.
    if (q == 0) {
        msgInfo(QStringLiteral("数量不能为0！"));
        return;
    }
    if (q < 0) {
        msgInfo(QStringLiteral("数量不能为负数！"));
        return;
    }
    const DocKind& k = docKind(m_spec.kind);
    const double p = roundStored(price());
    // Without an amount field the amount is always price × quantity.
    const double z = m_spec.amountField ? roundStored(amount()) : roundStored(p * q);
    const QString note = safeSqlText(tnote->text().trimmed());
    const QString mode = G.FormMode;
    const QString base = m_spec.base;
    const QVariantMap values{{QStringLiteral("dj"), p}, {QStringLiteral("sl"), q}, {QStringLiteral("zje"), z},
                             {QStringLiteral("ph"), note}};
    DocumentWindow* doc = documentWindow();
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
        DataQuery* src = mode == base ? F_DataModule->query(doc->spec().lineQuery) : Q("Q_Shsp");
        if (src->isOpen() && !src->isEmpty()) {
            QVariantMap p2 = values;
            p2.insert(QStringLiteral("id"), src->value(QStringLiteral("id")));
            // Lines of a document that was audited meanwhile stay as they are.
            execSql(QStringLiteral("update %1 set %2=:dj,%3=:sl,%4=:zje,t_ph=:ph where id=:id and not exists "
                                   "(select 1 from %5 h where h.gl_djh=%1.gl_djh and h.%6<>0)")
                        .arg(k.lineTable, k.colPrice, k.colQty, k.colAmount, k.headTable, k.colStatus),
                    p2);
            if (getSqlValue(QStringLiteral("select changes()")).toInt() == 0)
                msgInfo(QStringLiteral("单据已经审核或该商品已被删除，不能修改！"));
            const int row = src->recNo();
            src->open();
            if (row >= 0 && row < src->recordCount()) src->setRecNo(row);
        }
    } else if (mode == base + QStringLiteral("_add")) {
        QVariantMap p2 = values;
        p2.insert(QStringLiteral("gsn"), G.PassGoodsSn);
        p2.insert(QStringLiteral("aname"), G.CurrentAdmin);
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph) "
                               "values (:gsn,:dj,:sl,:zje,1,:aname,:ph)"),
                p2);
        DocLinePicker::openOperatorBasket();
    } else if (mode == base + QStringLiteral("_modi")) {
        DataQuery* b = Q("Q_Tempspxf");
        if (b->isOpen() && !b->isEmpty()) {
            QVariantMap p2 = values;
            p2.insert(QStringLiteral("id"), b->value(QStringLiteral("id")));
            p2.insert(QStringLiteral("aname"), G.CurrentAdmin);
            execSql(QStringLiteral("update jxc_tempspxf set ts_dj=:dj,ts_sl=:sl,ts_zje=:zje,t_ph=:ph "
                                   "where id=:id and a_name=:aname"),
                    p2);
            DocLinePicker::openOperatorBasket();
        }
    }
    accept();
}

void DocLineDialog::btnCancelClick() { reject(); }

void DocLineDialog::done(int r) {
    Q("Q_JhLs")->close();
    QDialog::done(r);
}

void DocLineDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        guarded([this] { btnOKClick(); });
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
