/*
 * Lets the operator pick a skin. FormActivate fills the list from skinNames and preselects the
 * operator's stored skin. Each selection is applied at once through applySkin. btnOKClick saves
 * the choice to jxc_skin for G.CurrentAdmin. The overridden reject puts back m_stored when the
 * skin on screen differs from it.
 */
#include "maintenance/skin.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/skins.h"
#include "core/uikit.h"
#include "security/login.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_Skin::TF_Skin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Skin"));
    setWindowTitle(QStringLiteral("更换皮肤"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("请选择皮肤："), this));
    comSkin = new QListWidget(this);
    comSkin->setObjectName(QStringLiteral("comSkin"));
    v->addWidget(comSkin, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnOK = namedButton(this, QStringLiteral("btnOK"), QStringLiteral("确定更换"), 90);
    row->addWidget(btnOK);
    v->addLayout(row);
    resize(300, 320);
    connect(comSkin, &QListWidget::currentTextChanged, this, &TF_Skin::comSkinChange);
    connect(btnOK, &QPushButton::clicked, this, &TF_Skin::btnOKClick);
}

void TF_Skin::FormActivate() {
    // m_stored is refreshed from the login skin on each activation; it is the value reject returns
    // to.
    m_stored = loginSkinName();
    // Signals are blocked while refilling and preselecting, so opening the window does not reapply
    // the current skin.
    const QSignalBlocker block(comSkin);
    comSkin->clear();
    comSkin->addItems(skinNames());
    const auto found = comSkin->findItems(m_stored, Qt::MatchExactly);
    // If the stored skin is not among the listed names, nothing is preselected.
    if (!found.isEmpty()) comSkin->setCurrentItem(found.first());
}

void TF_Skin::comSkinChange() {
    if (comSkin->currentItem()) applySkin(comSkin->currentItem()->text());
}

void TF_Skin::btnOKClick() {
    guarded([this] {
        // With no item selected, OK does nothing and the dialog stays open.
        if (!comSkin->currentItem()) return;
        const QString name = comSkin->currentItem()->text();
        execSql(QStringLiteral("update jxc_skin set skin_name=:s where a_name=:a"),
                {{QStringLiteral("s"), name}, {QStringLiteral("a"), G.CurrentAdmin}});
        // Updating m_stored records the saved skin as the one to keep.
        m_stored = name;
        accept();
    });
}

void TF_Skin::reject() {
    // The skin is reapplied only when the one on screen differs from the stored one.
    if (appliedSkin() != m_stored) applySkin(m_stored);
    QDialog::reject();
}
