#include "accountsets/ztgl_common.h"
#include "core/keytable.h"

#include "core/datamodule.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

const char* const kXtztSelect = "select * from jxc_xtzt order by id";

DataQuery* xtztQuery() { return F_DataModule->query(QStringLiteral("QueryXtzt")); }

ZtFileDialogBase::ZtFileDialogBase(QWidget* parent, const QString& objectName, const QString& title)
    : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(objectName);
    setWindowTitle(title);
    auto* box = new QGroupBox(QStringLiteral("帐套信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), box), 0, 0);
    lblName = new QLabel(box);
    lblName->setObjectName(QStringLiteral("lblName"));
    g->addWidget(lblName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备        注："), box), 1, 0);
    lblNote = new QLabel(box);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    g->addWidget(lblNote, 1, 1);
    g->setColumnStretch(1, 1);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("备份位置："), this), 0, 0);
    tPath = new QLineEdit(this);
    tPath->setObjectName(QStringLiteral("tPath"));
    form->addWidget(tPath, 0, 1);
    btnPath = new QPushButton(QStringLiteral("..."), this);
    btnPath->setObjectName(QStringLiteral("btnPath"));
    btnPath->setFixedWidth(32);
    btnPath->setAutoDefault(false);
    form->addWidget(btnPath, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("备份进度："), this), 1, 0);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    form->addWidget(ProgressBar1, 1, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);

    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(buttons);
    resize(460, 260);
    connect(btnPath, &QPushButton::clicked, this, [this] { btnPathClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, &ZtFileDialogBase::btnExitClick);
}

void ZtFileDialogBase::FormActivate() {
    DataQuery* q = xtztQuery();
    const bool row = q->isOpen() && !q->isEmpty();
    lblName->setText(row ? q->asString(QStringLiteral("zt_name")) : QString());
    lblNote->setText(row ? q->asString(QStringLiteral("zt_note")) : QString());
    ProgressBar1->setValue(0);
    clearResult();
}

void ZtFileDialogBase::btnExitClick() { reject(); }

// The two edits and two buttons of the add and modify dialogs.
void buildZtNameNoteDialog(QDialog* d, QLineEdit*& tname, QLineEdit*& tnote, QPushButton*& ok, QPushButton*& cancel) {
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), d), 0, 0);
    tname = new QLineEdit(d);
    tname->setObjectName(QStringLiteral("tname"));
    tname->setMaxLength(32);
    g->addWidget(tname, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("帐套备注："), d), 1, 0);
    tnote = new QLineEdit(d);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(32);
    g->addWidget(tnote, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = new QPushButton(QStringLiteral("确定(F5)"), d);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setAutoDefault(false);
    cancel = new QPushButton(QStringLiteral("取消(Esc)"), d);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* v = new QVBoxLayout(d);
    v->addLayout(g);
    v->addStretch();
    v->addLayout(buttons);
    d->resize(380, 150);
}

