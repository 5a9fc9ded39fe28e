/*
 * Dialog that renames the customer level currently selected in Q_Khtype. FormActivate captures
 * that level's number and name, so Q_Khtype must be open and positioned before activation,
 * otherwise the number is empty and OK only rejects. OK checks the customer-side right and passes
 * the number and new name to renameCustomerLevel, whose non-empty result is a refusal shown to the
 * user. After a rename, an open Q_Khxx is reopened.
 */
#include "masterdata/khgl_type_sele.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/partner_forms.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(QWidget* parent) : KeyedDialog(parent) {
    // F5, Enter in the name edit and the save button all lead to btnOKClick.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Khgl_Type_Sele"));
    setWindowTitle(QStringLiteral("客户类型修改"));
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("类型名称："), this));
    tname = new QLineEdit(this);
    tname->setObjectName(QStringLiteral("tname"));
    tname->setMaxLength(16);
    row->addWidget(tname, 1);
    main->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("保存(F5)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (auto* b : {ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TF_Khgl_Type_Sele::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TF_Khgl_Type_Sele::btnCancelClick);
    connect(tname, &QLineEdit::returnPressed, this, &TF_Khgl_Type_Sele::btnOKClick);
    resize(320, 110);
}

void TF_Khgl_Type_Sele::FormActivate() {
    DataQuery* q = F_DataModule->query(QStringLiteral("Q_Khtype"));
    const bool has = q->isOpen() && !q->isEmpty();
    // The level number is taken at activation, not at save, so moving Q_Khtype afterwards does not
    // change which level is renamed.
    m_sn = has ? q->asString(QStringLiteral("kt_sn")) : QString();
    tname->setText(has ? q->asString(QStringLiteral("kt_name")) : QString());
    tname->selectAll();
    tname->setFocus();
}

void TF_Khgl_Type_Sele::btnOKClick() {
    if (!requirePartnerRight(PartnerSide::customer())) return;
    guarded([&] {
        // If no level was captured because the query was closed or empty, there is nothing to
        // rename and the dialog closes as cancelled.
        if (m_sn.isEmpty()) {
            reject();
            return;
        }
        const QString refusal = renameCustomerLevel(m_sn, tname->text());
        if (!refusal.isEmpty()) {
            // On a refusal the dialog stays open so the name can be corrected.
            msgInfo(refusal);
            return;
        }
        // A customer list open elsewhere shows the new name at once.
        DataQuery* kh = F_DataModule->query(QStringLiteral("Q_Khxx"));
        // Only a query that is already open is reopened; a closed one stays closed.
        if (kh->isOpen()) kh->open();
        accept();
    });
}

void TF_Khgl_Type_Sele::btnCancelClick() { reject(); }

