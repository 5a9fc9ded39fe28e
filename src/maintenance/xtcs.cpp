/*
 * Edits the company data and the system parameters on two tabs. The kFlags table drives creation,
 * loading and saving of every yes/no control, matched by object name and column. FormActivate
 * fills the controls from jxc_xtcs. btnOKClick validates the input, writes the company data and
 * one update in a transaction, accepts, and reloads the system parameters.
 */
#include "maintenance/xtcs.h"
#include "core/keytable.h"
#include "security/rights.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A yes/no control of the parameter tab and its column.
struct FlagControl {
    // Object name used later to find the control with findChild.
    const char* name;
    const char* caption;
    // Column of jxc_xtcs that is read into the control and written back from it.
    const char* column;
    // True makes a radio button in one exclusive group; false makes an independent check box.
    bool radio;
};

// Table order fixes the grid place (row i/2, column i%2): chkSpbh at i=12 lands in row 6, column 0
// and chkPyjm in row 6, column 1. Every entry's column is written on save, so jxc_xtcs must have
// it.
const FlagControl kFlags[] = {
    {"chkEmploy", "采购时显示当前供货商历史信息", "cs_employ", false},
    {"chkActivate", "销售时显示当前客户历史信息", "cs_activate", false},
    {"chkMryt", "程序启动时显示每日一贴", "cs_mryt", false},
    {"chkTx", "程序启动时弹出提醒窗口", "cs_tx", false},
    {"chkPossk", "出入库时显示商品备注信息", "cs_possk", false},
    {"chkChandi", "在商品信息中加入产地信息", "cs_chandi", false},
    {"chkHuojia", "在商品信息中加入货架信息", "cs_huojia", false},
    {"chkYs", "在商品信息中加入颜色信息", "cs_ys", false},
    {"chkXgdj", "销售时允许修改销售单价", "cs_xgdj", false},
    {"chkKc", "库存为零时允许采购退货、销售", "cs_kc", false},
    {"chkCt", "采购退货时只能退该供货商供应的商品", "cs_ct", false},
    {"chkXt", "销售退货时只能退向该客户销售过的商品", "cs_xt", false},
    {"chkSpbh", "增加商品基本信息时按流水自动编号", "cs_spbh", true},
    {"chkPyjm", "增加商品基本信息时按拼音简码编号", "cs_pyjm", true},
};

bool yes(const QVariant& v) {
    const QString t = v.toString();
    // An empty value counts as off; any other text is judged by settingTextOn.
    return !t.isEmpty() && settingTextOn(t);
}

QLineEdit* digitEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Length 1 plus the validator allows only empty or one digit 0–9; emptiness is rejected on
    // save.
    e->setMaxLength(1);
    e->setFixedWidth(40);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), e));
    return e;
}

}  // namespace

TF_Xtcs::TF_Xtcs(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Xtcs"));
    setWindowTitle(QStringLiteral("系统设置"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* companyPage = new QWidget(PageControl1);
    company.build(companyPage, new QFormLayout(companyPage));
    PageControl1->addTab(companyPage, QStringLiteral("公司信息"));

    auto* params = new QWidget(PageControl1);
    auto* pv = new QVBoxLayout(params);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(QStringLiteral("应收应付与实收实付之间的差额用"), params));
    comXsjgts = new QComboBox(params);
    comXsjgts->setObjectName(QStringLiteral("comXsjgts"));
    // The combo index is the stored value: 0 or 1.
    comXsjgts->addItems({QStringLiteral("平摊法"), QStringLiteral("优惠商品")});
    r1->addWidget(comXsjgts);
    r1->addWidget(new QLabel(QStringLiteral("平衡"), params));
    r1->addSpacing(20);
    r1->addWidget(new QLabel(QStringLiteral("支付方式默认为"), params));
    comActivatets = new QComboBox(params);
    comActivatets->setObjectName(QStringLiteral("comActivatets"));
    comActivatets->addItems({QStringLiteral("实付结算"), QStringLiteral("余额记帐")});
    r1->addWidget(comActivatets);
    r1->addStretch();
    pv->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(QStringLiteral("系统数量小数位数："), params));
    tCbjs = digitEdit(params, "tCbjs");
    r2->addWidget(tCbjs);
    r2->addSpacing(20);
    r2->addWidget(new QLabel(QStringLiteral("系统金额小数位数："), params));
    tXsws = digitEdit(params, "tXsws");
    r2->addWidget(tXsws);
    r2->addStretch();
    pv->addLayout(r2);
    auto* box = new QGroupBox(params);
    auto* g = new QGridLayout(box);
    // QButtonGroup is exclusive by default, so the radio entries exclude each other while the
    // check boxes stay independent.
    auto* codes = new QButtonGroup(this);
    int i = 0;
    for (const FlagControl& c : kFlags) {
        // The static_cast gives both branches of the conditional a common pointer type.
        QAbstractButton* b = c.radio ? static_cast<QAbstractButton*>(new QRadioButton(QString::fromUtf8(c.caption), box))
                                     : new QCheckBox(QString::fromUtf8(c.caption), box);
        b->setObjectName(QString::fromLatin1(c.name));
        if (c.radio) codes->addButton(b);
        g->addWidget(b, i / 2, i % 2);
        ++i;
    }
    pv->addWidget(box);
    pv->addStretch();
    PageControl1->addTab(params, QStringLiteral("系统参数"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), 90);
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"), 90);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1, 1);
    v->addLayout(buttons);
    resize(640, 420);
    connect(btnOK, &QPushButton::clicked, this, &TF_Xtcs::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Both return null when no child of that type carries the name.
QCheckBox* TF_Xtcs::check(const QString& name) const { return findChild<QCheckBox*>(name); }
QRadioButton* TF_Xtcs::radio(const QString& name) const { return findChild<QRadioButton*>(name); }

void TF_Xtcs::FormActivate() {
    PageControl1->setCurrentIndex(0);
    company.load();
    DataQuery* q = F_DataModule->QuerySelect;
    // Values are read from the shared QuerySelect as openSelect leaves it, with rows ordered by
    // id; an empty result leaves the controls unchanged.
    openSelect(QStringLiteral("select * from jxc_xtcs order by id"));
    if (!q->isEmpty()) {
        for (const FlagControl& c : kFlags) {
            auto* b = findChild<QAbstractButton*>(QString::fromLatin1(c.name));
            b->setChecked(yes(q->value(QString::fromLatin1(c.column))));
        }
        // Stored integers are clamped to the two combo entries, for example 2 becomes 1 and -1
        // becomes 0.
        comXsjgts->setCurrentIndex(qBound(0, q->asInt(QStringLiteral("cs_xsjgts")), 1));
        comActivatets->setCurrentIndex(qBound(0, q->asInt(QStringLiteral("cs_activatets")), 1));
        // Only the first character is kept to fit the one-digit field, so "12" shows as "1".
        tCbjs->setText(q->asString(QStringLiteral("cs_cbjs")).left(1));
        tXsws->setText(q->asString(QStringLiteral("cs_xsws")).left(1));
    }
    // The shared query is closed so other code can reuse it.
    q->close();
}

void TF_Xtcs::btnOKClick() {
    // Saving needs the "qtcz" right with 5.
    if (!requireRight(QStringLiteral("qtcz"), 5)) return;
    guarded([this] {
        // Both checks return before the transaction opens, so invalid input writes nothing.
        if (company.tname->text().trimmed().isEmpty() || company.tjc->text().trimmed().isEmpty()) {
            msgInfo(QStringLiteral("公司信息必须填写！"));
            return;
        }
        if (tCbjs->text().trimmed().isEmpty() || tXsws->text().trimmed().isEmpty()) {
            msgInfo(QStringLiteral("小数位数必须填写！"));
            return;
        }
        // The company data and the parameters are written in one transaction; if either write
        // throws, commit is never reached.
        DbTransaction tx;
        company.write();
        QStringList sets;
        QVariantMap values;
        for (const FlagControl& c : kFlags) {
            const QString col = QString::fromLatin1(c.column);
            // Each column name also serves as its placeholder, for example cs_kc=:cs_kc, bound to
            // 1 or 0 by the checked state.
            sets << col + QStringLiteral("=:") + col;
            values.insert(col, findChild<QAbstractButton*>(QString::fromLatin1(c.name))->isChecked() ? 1 : 0);
        }
        sets << QStringLiteral("cs_xsjgts=:cs_xsjgts") << QStringLiteral("cs_activatets=:cs_activatets")
             << QStringLiteral("cs_cbjs=:cs_cbjs") << QStringLiteral("cs_xsws=:cs_xsws");
        values.insert(QStringLiteral("cs_xsjgts"), comXsjgts->currentIndex());
        values.insert(QStringLiteral("cs_activatets"), comActivatets->currentIndex());
        values.insert(QStringLiteral("cs_cbjs"), tCbjs->text().trimmed().toInt());
        values.insert(QStringLiteral("cs_xsws"), tXsws->text().trimmed().toInt());
        // The update has no where clause, so every row of jxc_xtcs receives these values.
        execSql(QStringLiteral("update jxc_xtcs set ") + sets.join(QLatin1Char(',')), values);
        tx.commit();
        accept();
        // Parameters are reloaded after the commit so the rest of the program sees the new values.
        loadSystemParams();
    });
}
