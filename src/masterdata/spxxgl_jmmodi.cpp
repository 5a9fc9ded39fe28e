/*
 * Edits the short code of the goods on the shared Q_Goods row. FormActivate reads that row's id,
 * name and current code into the dialog. btnSaveClick checks the goods right and runs saveValue
 * inside guarded; saveValue writes the code back and reopens Q_Goods. FormActivate must run before
 * saving, because the update is keyed on the m_id it stores, and with no current row saving does
 * nothing.
 */
#include "masterdata/spxxgl_jmmodi.h"
#include "core/keytable.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "masterdata/goodsops.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(QWidget* parent) : KeyedDialog(parent) {
    // F5 runs the same save path as the button, as its caption "保存(F5)" says.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("保存"), [this] { btnSaveClick(); });
    setObjectName(QStringLiteral("F_Spxxgl_JmModi"));
    setWindowTitle(QStringLiteral("简码修改"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("商品名称："), this), 0, 0);
    lName = new QLabel(this);
    lName->setObjectName(QStringLiteral("lName"));
    grid->addWidget(lName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("简        码："), this), 1, 0);
    tjm = new QLineEdit(this);
    tjm->setObjectName(QStringLiteral("tjm"));
    tjm->setMaxLength(20);
    refuseSearchCharacters(tjm);
    grid->addWidget(tjm, 1, 1);
    grid->setColumnMinimumWidth(1, 220);
    lay->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存(F5)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnExit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    lay->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::btnExitClick);
}

void TF_Spxxgl_JmModi::FormActivate() {
    DataQuery* g = F_DataModule->query(QStringLiteral("Q_Goods"));
    // When Q_Goods is closed or empty every field is cleared and m_id stays empty, so saveValue
    // refuses.
    const bool row = g->isOpen() && !g->isEmpty();
    m_id = row ? g->asString(QStringLiteral("id")) : QString();
    lName->setText(row ? g->asString(QStringLiteral("g_name")) : QString());
    tjm->setText(row ? g->asString(QStringLiteral("g_jm")) : QString());
    // With the old code selected, typing replaces it instead of appending to it.
    tjm->setFocus();
    tjm->selectAll();
}

bool TF_Spxxgl_JmModi::saveValue() {
    // Returning false keeps the dialog open in btnSaveClick.
    if (m_id.isEmpty()) return false;
    // The text is trimmed and upper-cased before safeSqlText, e.g. " abc " becomes "ABC".
    execSql(QStringLiteral("update jxc_goods set g_jm=:jm where id=:id"),
            {{QStringLiteral("jm"), safeSqlText(tjm->text().trimmed().toUpper())}, {QStringLiteral("id"), m_id}});
    // Reopening Q_Goods lets the catalogue show the new code.
    reopenShared(QStringLiteral("Q_Goods"));
    return true;
}

void TF_Spxxgl_JmModi::btnSaveClick() {
    if (!requireGoodsRight(QString())) return;
    bool done = false;
    // If the lambda throws, done is never assigned and the dialog stays open.
    guarded([&] { done = saveValue(); });
    if (done) accept();
}

void TF_Spxxgl_JmModi::btnExitClick() { reject(); }

