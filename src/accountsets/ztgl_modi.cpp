/*
 * Edits the directory's current row: the name and remark of any set, and the TLS settings of
 * server sets. FormActivate loads the row from the shared query, locks the edits for serial
 * 100001, and shows the server group only when zt_dbname is a server key. btnOKClick rebuilds the
 * server key from the chosen TLS settings and posts the edits. When the key changed, it also moves
 * the remembered password and G.CurrentZtDbName to the new key. It then reopens the query and
 * finds the row again by id.
 */
#include "accountsets/ztgl_modi.h"
#include "core/keytable.h"

#include "accountsets/ztgl.h"
#include "accountsets/ztgl_common.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/serverdb.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TF_Ztgl_Modi::TF_Ztgl_Modi(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Ztgl_Modi"));
    setWindowTitle(QStringLiteral("修改帐套"));
    buildZtNameNoteDialog(this, tname, tnote, btnOK, btnCancel);
    gbServer = new QGroupBox(QStringLiteral("数据库服务器"), this);
    gbServer->setObjectName(QStringLiteral("gbServer"));
    auto* f = new QFormLayout(gbServer);
    lServer = new QLabel(gbServer);
    lServer->setObjectName(QStringLiteral("lServer"));
    f->addRow(QStringLiteral("服务器："), lServer);
    tls.addTo(f, gbServer);
    // Index 1 places the server group after the name and remark grid and before the stretch.
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(1, gbServer);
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
    const QString key = row ? q->asString(QStringLiteral("zt_dbname")) : QString();
    // Host, port, database and user are only shown, as one label taken from the key. Only TLS can
    // be changed.
    gbServer->setVisible(isServerKey(key));
    if (isServerKey(key)) {
        const ServerTarget t = ServerTarget::fromUrl(key);
        lServer->setText(t.display());
        tls.show(t.sslMode, t.sslRootCert);
    }
    adjustSize();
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
        // With no current row, nothing is saved.
        if (!q->isOpen() || q->isEmpty()) return;
        // The id is read before the edit so the row can be found again after the reopen.
        const QVariant id = q->value(QStringLiteral("id"));
        const QString key = q->asString(QStringLiteral("zt_dbname"));
        QString newKey = key;
        ServerTarget t;
        if (isServerKey(key)) {
            t = ServerTarget::fromUrl(key);
            t.sslMode = tls.modeValue();
            t.sslRootCert = tls.caFileValue();
            if (const QString bad = t.tlsProblem(); !bad.isEmpty()) {
                msgInfo(bad + QStringLiteral("！"));
                tls.caFile->setFocus();
                return;
            }
            // For file sets newKey stays equal to key. So only a server set whose key changes
            // rewrites the three key columns below.
            newKey = serverKey(t);
        }
        q->edit();
        if (newKey != key) {
            q->setField(QStringLiteral("zt_dbname"), newKey);
            q->setField(QStringLiteral("zt_sslmode"), t.sslMode);
            q->setField(QStringLiteral("zt_sslrootcert"), t.sslRootCert);
        }
        // For the built-in set the edits are disabled but still hold the loaded values, so they
        // are written back trimmed.
        q->setField(QStringLiteral("zt_name"), safeSqlTextLite(name));
        q->setField(QStringLiteral("zt_note"), safeSqlTextLite(tnote->text().trimmed()));
        q->post();
        if (newKey != key) {  // the set in use and its typed password follow it to the new key
            rememberServerPassword(newKey, rememberedServerPassword(key));
            if (G.CurrentZtDbName == key) G.CurrentZtDbName = newKey;
        }
        openQuery(q, QString::fromLatin1(kXtztSelect));
        // Moves the shared query back onto the edited row, which the window then shows as current.
        q->locate(QStringLiteral("id"), id);
        accept();
    });
}
