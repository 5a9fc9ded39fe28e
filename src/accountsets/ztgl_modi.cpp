#include "accountsets/ztgl_modi.h"
#include "core/keytable.h"

#include "accountsets/ztgl.h"
#include "accountsets/ztgl_common.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TF_Ztgl_Modi::TF_Ztgl_Modi(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Ztgl_Modi"));
    setWindowTitle(QStringLiteral("修改帐套"));
    buildZtNameNoteDialog(this, tname, tnote, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TF_Ztgl_Modi::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Ztgl_Modi::btnCancelClick);
}

void TF_Ztgl_Modi::FormActivate() {
    DataQuery* q = xtztQuery();
    const bool row = q->isOpen() && !q->isEmpty();
    tname->setText(row ? q->asString(QStringLiteral("zt_name")) : QString());
    tnote->setText(row ? q->asString(QStringLiteral("zt_note")) : QString());
    // The built-in account set keeps its name.
    const bool builtin = row && q->asString(QStringLiteral("zt_sn")) == QLatin1String("100001");
    tname->setEnabled(!builtin);
    tnote->setEnabled(!builtin);
    if (!builtin) tname->setFocus();
}

void TF_Ztgl_Modi::btnCancelClick() { reject(); }

void TF_Ztgl_Modi::btnOKClick() {
    if (!requireAccountSetRight()) return;
    guarded([&] {
        const QString name = tname->text().trimmed();
        if (name.isEmpty()) {
            msgInfo(QStringLiteral("帐套名称必须填写！"));
            return;
        }
        DataQuery* q = xtztQuery();
        if (!q->isOpen() || q->isEmpty()) return;
        const QVariant id = q->value(QStringLiteral("id"));
        q->edit();
        q->setField(QStringLiteral("zt_name"), safeSqlTextLite(name));
        q->setField(QStringLiteral("zt_note"), safeSqlTextLite(tnote->text().trimmed()));
        q->post();
        openQuery(q, QString::fromLatin1(kXtztSelect));
        q->locate(QStringLiteral("id"), id);
        accept();
    });
}
