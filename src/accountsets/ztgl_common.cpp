#include "accountsets/ztgl_common.h"

#include "core/datamodule.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

const char* const kXtztSelect = "select * from jxc_xtzt order by id";

DataQuery* xtztQuery() { return F_DataModule->query(QStringLiteral("QueryXtzt")); }

ZtFileDialogWidgets buildZtFileDialog(QDialog* d) {
    ZtFileDialogWidgets w{};
    auto* box = new QGroupBox(QStringLiteral("帐套信息"), d);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("帐套名称："), box), 0, 0);
    w.lblName = new QLabel(box);
    w.lblName->setObjectName(QStringLiteral("lblName"));
    g->addWidget(w.lblName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("备        注："), box), 1, 0);
    w.lblNote = new QLabel(box);
    w.lblNote->setObjectName(QStringLiteral("lblNote"));
    w.lblNote->setWordWrap(true);
    g->addWidget(w.lblNote, 1, 1);
    g->setColumnStretch(1, 1);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("备份位置："), d), 0, 0);
    w.tPath = new QLineEdit(d);
    w.tPath->setObjectName(QStringLiteral("tPath"));
    form->addWidget(w.tPath, 0, 1);
    w.btnPath = new QPushButton(QStringLiteral("..."), d);
    w.btnPath->setObjectName(QStringLiteral("btnPath"));
    w.btnPath->setFixedWidth(32);
    w.btnPath->setAutoDefault(false);
    form->addWidget(w.btnPath, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("备份进度："), d), 1, 0);
    w.ProgressBar1 = new QProgressBar(d);
    w.ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    w.ProgressBar1->setRange(0, 100);
    w.ProgressBar1->setValue(0);
    form->addWidget(w.ProgressBar1, 1, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    w.btnOK = new QPushButton(QStringLiteral("确定(F5)"), d);
    w.btnOK->setObjectName(QStringLiteral("btnOK"));
    w.btnOK->setAutoDefault(false);
    w.btnExit = new QPushButton(QStringLiteral("退出(Esc)"), d);
    w.btnExit->setObjectName(QStringLiteral("btnExit"));
    w.btnExit->setAutoDefault(false);
    buttons->addWidget(w.btnOK);
    buttons->addWidget(w.btnExit);

    auto* v = new QVBoxLayout(d);
    v->addWidget(box);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(buttons);
    d->resize(460, 260);
    return w;
}

void showCurrentZt(QLabel* name, QLabel* note) {
    DataQuery* q = xtztQuery();
    const bool row = q->isOpen() && !q->isEmpty();
    name->setText(row ? q->asString(QStringLiteral("zt_name")) : QString());
    note->setText(row ? q->asString(QStringLiteral("zt_note")) : QString());
}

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

