/*
 * A five-page wizard whose steps are pages of one QStackedWidget, moved between by showStep. Step
 * 1 either closes the guide at once or loads the company edits. Step 2 checks the full name and a
 * right before step 3. Step 3 writes the company data, alone or inside a clearing of the account
 * set. Steps 4 and 5 open other forms, each gated by its own position of the qtcz right.
 * FormActivate must run first to reset the page and the choices.
 */
#include "maintenance/guide.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "maintenance/backup.h"
#include "maintenance/maintops.h"
#include "maintenance/xtcs.h"
#include "masterdata/ghsgl.h"
#include "masterdata/khgl.h"
#include "masterdata/spxxgl.h"
#include "security/admin.h"
#include "security/rights.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// True when the operator holds the qtcz right at the given position; each action asks for its own
// position, e.g. 6 for operators, 10 for backup and 11 for clearing.
bool allowed(int qtczPosition) { return requireRights({RightCheck{QStringLiteral("qtcz"), {qtczPosition}, QString()}}); }

// Pages are appended in build order, so the page index is the step minus one; body receives the
// page's layout, which the caller keeps filling.
QWidget* stepPage(QStackedWidget* stack, const QString& title, QVBoxLayout*& body) {
    auto* page = new QWidget(stack);
    body = new QVBoxLayout(page);
    auto* t = new QLabel(title, page);
    t->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #1d4e80;"));
    body->addWidget(t);
    stack->addWidget(page);
    return page;
}

// The stretches push the buttons to the bottom-right corner of the page.
QHBoxLayout* navRow(QVBoxLayout* body, std::initializer_list<QPushButton*> buttons) {
    body->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    body->addLayout(row);
    return row;
}

}  // namespace

TF_Guide::TF_Guide(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Guide"));
    setWindowTitle(QStringLiteral("使用向导"));
    auto* heading = new QLabel(QStringLiteral("欢迎使用Velmar进销存管理系统"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: white; padding: 10px;"
                                          " background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #1f4e79, stop:1 #3a8fc8);"));
    pnlSteps = new QStackedWidget(this);
    pnlSteps->setObjectName(QStringLiteral("pnlSteps"));
    QVBoxLayout* b = nullptr;

    stepPage(pnlSteps, QStringLiteral("第一步：选择使用方式"), b);
    rStart1 = new QRadioButton(QStringLiteral("我要使用软件自带的数据来熟悉它的功能"), this);
    rStart1->setObjectName(QStringLiteral("rStart1"));
    rStart2 = new QRadioButton(QStringLiteral("我要正式使用本系统，并进行系统初始化"), this);
    rStart2->setObjectName(QStringLiteral("rStart2"));
    b->addWidget(rStart1);
    b->addWidget(rStart2);
    btnNext1 = namedButton(this, QStringLiteral("btnNext1"), QStringLiteral("确定"), 90);
    navRow(b, {btnNext1});

    stepPage(pnlSteps, QStringLiteral("第二步：填写公司信息"), b);
    auto* form = new QFormLayout;
    company.build(this, form);
    b->addLayout(form);
    btnPrior2 = namedButton(this, QStringLiteral("btnPrior2"), QStringLiteral("上一步"), 90);
    btnNext2 = namedButton(this, QStringLiteral("btnNext2"), QStringLiteral("下一步"), 90);
    navRow(b, {btnPrior2, btnNext2});

    stepPage(pnlSteps, QStringLiteral("第三步：清理数据"), b);
    // The lambda captures b by reference, so each radio lands on whichever page b points at when
    // it is called.
    auto radio = [this, &b](const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromUtf8(text), this);
        r->setObjectName(QString::fromLatin1(name));
        b->addWidget(r);
        return r;
    };
    rClear1 = radio("rClear1", "我要清除所有数据，然后重新录入。仅保留admin用户，且密码设置为空。");
    rClear2 = radio("rClear2", "我准备保留商品基本信息(不包括库存信息)和操作员信息，其它的都清除。");
    rClear3 = radio("rClear3", "我需要保留供货商、客户、操作员信息，其它的都清除。");
    rClear4 = radio("rClear4", "跳出该步骤，不清除任何数据。");
    btnPrior3 = namedButton(this, QStringLiteral("btnPrior3"), QStringLiteral("上一步"), 90);
    btnNext3 = namedButton(this, QStringLiteral("btnNext3"), QStringLiteral("下一步"), 90);
    navRow(b, {btnPrior3, btnNext3});

    stepPage(pnlSteps, QStringLiteral("第四步：设置基本信息"), b);
    // Also captures b by reference, which is why btnBackup, made after step 5's stepPage call,
    // lands on page five.
    auto action = [this, &b](const char* name, const char* text) {
        QPushButton* p = namedButton(this, QString::fromLatin1(name), QString::fromUtf8(text), 200);
        auto* row = new QHBoxLayout;
        row->addWidget(p);
        row->addStretch();
        b->addLayout(row);
        return p;
    };
    btnAdmin = action("btnAdmin", "（1）设置操作员");
    btnGhs = action("btnGhs", "（2）设置供货商信息");
    btnKh = action("btnKh", "（3）设置客户信息");
    btnGoods = action("btnGoods", "（4）设置商品信息");
    btnXtcs = action("btnXtcs", "（5）系统参数设置");
    btnPrior4 = namedButton(this, QStringLiteral("btnPrior4"), QStringLiteral("上一步"), 90);
    btnNext4 = namedButton(this, QStringLiteral("btnNext4"), QStringLiteral("下一步"), 90);
    navRow(b, {btnPrior4, btnNext4});

    stepPage(pnlSteps, QStringLiteral("第五步：备份数据"), b);
    btnBackup = action("btnBackup", "对数据库进行备份");
    btnPrior5 = namedButton(this, QStringLiteral("btnPrior5"), QStringLiteral("上一步"), 90);
    btnFinish = namedButton(this, QStringLiteral("btnFinish"), QStringLiteral("完成"), 90);
    navRow(b, {btnPrior5, btnFinish});

    auto* footer = new QHBoxLayout;
    auto* note = new QLabel(QStringLiteral("注：本向导适用于刚接触Velmar软件的用户。目的在于为用户展现软件的设置及使用顺序。"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #4a6a8a;"));
    footer->addWidget(note, 1);
    btnCancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"), 90);
    footer->addWidget(btnCancel);

    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addWidget(pnlSteps, 1);
    v->addLayout(footer);
    resize(620, 420);

    connect(rStart1, &QRadioButton::clicked, this, &TF_Guide::rStartClick);
    connect(rStart2, &QRadioButton::clicked, this, &TF_Guide::rStartClick);
    connect(btnNext1, &QPushButton::clicked, this, &TF_Guide::btnNext1Click);
    connect(btnPrior2, &QPushButton::clicked, this, [this] { showStep(1); });
    connect(btnNext2, &QPushButton::clicked, this, &TF_Guide::btnNext2Click);
    connect(btnPrior3, &QPushButton::clicked, this, [this] { showStep(2); });
    connect(btnNext3, &QPushButton::clicked, this, &TF_Guide::btnNext3Click);
    connect(btnAdmin, &QPushButton::clicked, this, &TF_Guide::btnAdminClick);
    connect(btnGhs, &QPushButton::clicked, this, &TF_Guide::btnGhsClick);
    connect(btnKh, &QPushButton::clicked, this, &TF_Guide::btnKhClick);
    connect(btnGoods, &QPushButton::clicked, this, &TF_Guide::btnGoodsClick);
    connect(btnXtcs, &QPushButton::clicked, this, &TF_Guide::btnXtcsClick);
    connect(btnPrior4, &QPushButton::clicked, this, [this] { showStep(3); });
    // Leaving step 4 needs no check: its forms are optional.
    connect(btnNext4, &QPushButton::clicked, this, [this] { showStep(5); });
    connect(btnBackup, &QPushButton::clicked, this, &TF_Guide::btnBackupClick);
    connect(btnPrior5, &QPushButton::clicked, this, [this] { showStep(4); });
    // Finish accepts and Cancel rejects; neither undoes what earlier steps wrote.
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TF_Guide::step() const { return pnlSteps->currentIndex() + 1; }

// Out-of-range steps are clamped, e.g. 0 shows step 1 and 7 shows step 5.
void TF_Guide::showStep(int s) { pnlSteps->setCurrentIndex(qBound(1, s, 5) - 1); }

// setChecked does not emit clicked, so rStartClick is called directly to make the first button's
// label match the choice.
void TF_Guide::FormActivate() {
    showStep(1);
    rStart1->setChecked(true);
    rStartClick();
    rClear4->setChecked(true);
}

void TF_Guide::rStartClick() { btnNext1->setText(rStart1->isChecked() ? QStringLiteral("确定") : QStringLiteral("下一步")); }

void TF_Guide::btnNext1Click() {
    // The demo choice closes the guide with accept and changes no data.
    if (rStart1->isChecked()) {
        accept();
        return;
    }
    guarded([this] {
        // The edits are loaded only when leaving step 1, so going back from step 3 to step 2 keeps
        // what was typed.
        company.load();
        showStep(2);
    });
}

// The company data is kept in the edits until step 3 goes through: a refusal or a No there leaves
// the account set as it was.
void TF_Guide::btnNext2Click() {
    // An empty full name keeps the guide on step 2 without a message.
    if (company.tname->text().trimmed().isEmpty()) return;
    guarded([this] {
        if (allowed(5)) showStep(3);
    });
}

void TF_Guide::btnNext3Click() {
    guarded([this] {
        // The skip path asks first, then checks right 5, and writes the company data only when
        // both pass.
        if (rClear4->isChecked()) {
            if (!msgConfirm(QStringLiteral("您确定不清除任何数据，准备进行下一步吗？"))) return;
            if (!allowed(5)) return;
            company.write();
            showStep(4);
            return;
        }
        // Clearing needs positions 11 and 5, both checked before the operator is asked to confirm.
        if (!allowed(11) || !allowed(5)) return;
        if (!msgConfirm(QStringLiteral("您确定要进行数据清理操做吗？"))) return;
        // Any choice other than rClear1 or rClear2 (that is, rClear3) clears documents only,
        // keeping partners and goods.
        const ClearKind kind = rClear1->isChecked()   ? ClearKind::Everything
                               : rClear2->isChecked() ? ClearKind::DocumentsAndPartners
                                                      : ClearKind::Documents;
        // The company data of step 2 is written in the clearing's transaction, after whatever is recreated.
        clearAccountSet(kind, [this] { company.write(); });
        // Reached only when clearAccountSet returns; it has already taken a safety copy before its
        // transaction.
        showStep(4);
    });
}

void TF_Guide::btnAdminClick() {
    guarded([] {
        // Like the buttons after it, this opens its form only when the operator holds the matching
        // right.
        if (allowed(6)) showForm<TF_Admin>();
    });
}
void TF_Guide::btnGhsClick() {
    guarded([] {
        if (allowed(2)) showForm<TF_Ghsgl>();
    });
}
void TF_Guide::btnKhClick() {
    guarded([] {
        if (allowed(3)) showForm<TF_Khgl>();
    });
}
void TF_Guide::btnGoodsClick() {
    guarded([] {
        if (allowed(1)) showForm<TF_Spxxgl>();
    });
}
void TF_Guide::btnXtcsClick() {
    guarded([] {
        if (allowed(5)) showForm<TF_Xtcs>();
    });
}
void TF_Guide::btnBackupClick() {
    guarded([] {
        if (allowed(10)) showForm<TF_Backup2>();
    });
}
