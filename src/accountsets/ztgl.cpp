/*
 * Account-set directory dialog: a grid over the QueryXtzt rows, with add, modify, backup, restore
 * and delete. On its first activation it remembers which set was connected, reads the qtcz right
 * once, and disconnects that set. Every activation then connects the directory (connectZtDb) and
 * reopens the list on the same row. Closing releases the directory and reconnects the remembered
 * set. Modify and restore update that remembered key when a set's key has changed, and delete
 * refuses to touch the set in use.
 */
#include "accountsets/ztgl.h"

#include "accountsets/dbfiles.h"
#include "accountsets/ztgl_add.h"
#include "accountsets/ztgl_backup.h"
#include "accountsets/ztgl_common.h"
#include "accountsets/ztgl_modi.h"
#include "accountsets/ztgl_restore.h"
#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "security/rights.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
const QString kBuiltinSn = QStringLiteral("100001");
const QString kTemplateFile = QStringLiteral("jxc.mdb");
}  // namespace

// Only an empty text, "0" or "False" in any case is off; "1", "-1" and "True" are all on.
bool ztFlagOn(const QString& text) {
    return !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

TF_Ztgl::TF_Ztgl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Ztgl"));
    setWindowTitle(QStringLiteral("帐套管理"));
    resize(720, 460);

    auto make = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // No button becomes the default on focus, so Enter in the grid presses none of them.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = make(QStringLiteral("btnAdd"), QStringLiteral("增加"));
    btnModi = make(QStringLiteral("btnModi"), QStringLiteral("修改"));
    btnBackup = new QToolButton(this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setText(QStringLiteral("备份恢复"));
    btnBackup->setPopupMode(QToolButton::InstantPopup);
    btnBackup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(btnBackup);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    actBackup = menu->addAction(QStringLiteral("备份帐套数据到文件(&Y)"));
    actBackup->setObjectName(QStringLiteral("actBackup"));
    actRestore = menu->addAction(QStringLiteral("从帐套备份文件恢复数据(&Z)"));
    actRestore->setObjectName(QStringLiteral("actRestore"));
    btnBackup->setMenu(menu);
    btnDel = make(QStringLiteral("btnDel"), QStringLiteral("删除"));
    btnExit = make(QStringLiteral("btnExit"), QStringLiteral("退出"));

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(F_DataModule->source(QStringLiteral("QueryXtzt")));
    cxGrid1->setColumns({{QStringLiteral("zt_sn"), QStringLiteral("编号"), GridFormat::Text, 100},
                         {QStringLiteral("zt_name"), QStringLiteral("帐套名称"), GridFormat::Text, 220},
                         {QStringLiteral("zt_note"), QStringLiteral("备注"), GridFormat::Text, 300},
                         {QStringLiteral("id"), QStringLiteral("id"), GridFormat::Integer},
                         {QStringLiteral("zt_default"), QStringLiteral("默认帐套"), GridFormat::Integer},
                         {QStringLiteral("zt_forbid"), QStringLiteral("是否禁用"), GridFormat::Integer}});
    // The hidden columns stay in the model, where the code reads id, zt_default and zt_forbid.
    for (const char* hidden : {"id", "zt_default", "zt_forbid"}) cxGrid1->setColumnHidden(QLatin1String(hidden), true);
    cxGrid1->setQuickFilterVisible(false);

    auto* top = new QHBoxLayout;
    for (QWidget* b : {static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnModi), static_cast<QWidget*>(btnBackup),
                       static_cast<QWidget*>(btnDel), static_cast<QWidget*>(btnExit)}) {
        b->setMinimumWidth(84);
        top->addWidget(b);
    }
    top->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(cxGrid1, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TF_Ztgl::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Ztgl::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &TF_Ztgl::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Ztgl::btnExitClick);
    connect(actBackup, &QAction::triggered, this, &TF_Ztgl::actBackupClick);
    connect(actRestore, &QAction::triggered, this, &TF_Ztgl::actRestoreClick);
    connect(cxGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { btnModiClick(); });
}

TF_Ztgl::~TF_Ztgl() = default;

DataQuery* TF_Ztgl::xtzt() const { return xtztQuery(); }

void TF_Ztgl::FormActivate() {
    // Runs on every activation, including the return from the add, modify, backup and restore
    // dialogs; m_opened limits the first part to once per opening.
    guarded([&] {
        if (!m_opened) {
            // The account set's file is left alone while its directory is maintained.
            m_reconnectFile = accountSetConnected() ? F_DataModule->currentDbFile() : QString();
            try {
                // The right is read before disconnectAccountSet, while the set is still connected.
                // requireAccountSetRight later answers from this value.
                m_granted = checkRight(QStringLiteral("qtcz"), 8);
            } catch (const std::exception&) {
                m_granted = false;  // a right that cannot be read is not granted
            }
            disconnectAccountSet();
            m_opened = true;
        }
        // The current row's id is carried across the reopen, so returning from a child dialog
        // keeps the same row selected.
        const QVariant keep = xtzt()->isOpen() ? xtzt()->value(QStringLiteral("id")) : QVariant();
        connectZtDb();
        reopen(keep);
    });
}

void TF_Ztgl::reopen(const QVariant& keepId) {
    openQuery(xtzt(), QString::fromLatin1(kXtztSelect));
    // A null or invalid id skips the locate, so the query's own current row stays.
    if (keepId.isValid() && !keepId.isNull()) xtzt()->locate(QStringLiteral("id"), keepId);
    if (!xtzt()->isEmpty()) cxGrid1->selectRow(xtzt()->recNo());
}

void TF_Ztgl::FormClose() {
    // m_opened is cleared first, so a second call (from done after an earlier close) does nothing.
    if (!m_opened) return;
    m_opened = false;
    guarded([&] {
        xtzt()->close();
        closeZtDb();
        if (!m_reconnectFile.isEmpty()) connectDb(m_reconnectFile);
    });
}

// accept() and reject() both end in done(), so every way of closing the dialog releases the
// directory and reconnects the set.
void TF_Ztgl::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TF_Ztgl::btnExitClick() { reject(); }

bool requireAccountSetRight() {
    auto* w = qobject_cast<TF_Ztgl*>(registeredForm(&TF_Ztgl::staticMetaObject));
    // Without this window connected to the directory, the right is checked the usual way; with it,
    // the set is disconnected and the value read on activation is used.
    if (!w || !w->isConnectedToDirectory()) return requireRight(QStringLiteral("qtcz"), 8);
    if (w->rightGranted()) return true;
    msgInfo(refusalMessage(rightRefusalText(QStringLiteral("qtcz"), 8)));
    return false;
}

// When no row is the default, the built-in set 100001 is made the default. If that row is missing
// too, no row becomes the default.
void TF_Ztgl::ensureDefaultZt() {
    if (!getZtSqlValue(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")).isEmpty()) return;
    DataQuery* q = xtzt();
    if (q->locate(QStringLiteral("zt_sn"), kBuiltinSn)) {
        q->edit();
        q->setField(QStringLiteral("zt_default"), 1);
        q->post();
    }
}

void TF_Ztgl::btnAddClick() {
    // The dialog leaves the new row current; activation on return keeps it selected.
    showForm<TF_Ztgl_Add>();
}

void TF_Ztgl::btnModiClick() {
    if (!xtzt()->isOpen() || xtzt()->isEmpty()) return;
    // The key is read before the dialog, which may change the row's zt_dbname.
    const QString key = xtzt()->asString(QStringLiteral("zt_dbname"));
    showForm<TF_Ztgl_Modi>();
    guarded([&] {
        if (!xtzt()->isOpen()) reopen({});
        // A server set's new TLS settings give it a new key: the set reopened on closing is the same one.
        if (!m_reconnectFile.isEmpty() && m_reconnectFile == key && !xtzt()->isEmpty())
            m_reconnectFile = xtzt()->asString(QStringLiteral("zt_dbname"));
        ensureDefaultZt();
        if (xtzt()->recNo() >= 0) cxGrid1->selectRow(xtzt()->recNo());
    });
}

void TF_Ztgl::btnDelClick() {
    if (!requireAccountSetRight()) return;
    guarded([&] {
        DataQuery* q = xtzt();
        if (!q->isOpen() || q->isEmpty()) return;
        // The checks run in order: the default set, the built-in set, the set in use, then the
        // operator's confirmation.
        if (ztFlagOn(q->asString(QStringLiteral("zt_default")))) {
            msgInfo(QStringLiteral("默认帐套不能删除！"));
            return;
        }
        if (q->asString(QStringLiteral("zt_sn")) == kBuiltinSn) {
            msgInfo(QStringLiteral("系统内置帐套不能删除！"));
            return;
        }
        const QString dbName = q->asString(QStringLiteral("zt_dbname"));
        // The set the program works in would lose its file under it.
        if (dbName == G.CurrentZtDbName || (!m_reconnectFile.isEmpty() && dbName == m_reconnectFile)) {
            msgInfo(QStringLiteral("该帐套为当前正在使用帐套，不能删除！"));
            return;
        }
        if (!msgConfirm(QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，") + kLineBreak + kLineBreak +
                        QStringLiteral("确定要删除所选的帐套信息吗？")))
            return;
        {
            // The row's removal and the choice of a new default commit together on the directory
            // connection, or not at all.
            DbTransaction tx(QStringLiteral("ADOConnZT"));
            q->deleteRecord();
            ensureDefaultZt();
            tx.commit();
        }
        // The file goes with its row, unless it is the template or another row still names it.
        // A file that cannot be deleted stays; the directory no longer lists it.
        if (isPlainFileName(dbName) && dbName.compare(kTemplateFile, Qt::CaseInsensitive) != 0 &&
            getZtSqlValue(QStringLiteral("select count(*) from jxc_xtzt where zt_dbname=:f"),
                          {{QStringLiteral("f"), dbName}}) == QLatin1String("0"))
            removeDatabaseFile(accountSetPath(dbName));
        if (q->recNo() >= 0) cxGrid1->selectRow(q->recNo());
    });
}

void TF_Ztgl::actBackupClick() {
    if (!xtzt()->isOpen() || xtzt()->isEmpty()) return;
    showForm<TF_Ztgl_BackUp>();
}

void TF_Ztgl::actRestoreClick() {
    DataQuery* q = xtzt();
    if (!q->isOpen() || q->isEmpty()) return;
    // The set currently in use is restored from the maintenance window instead, so here it is
    // refused.
    if (q->asString(QStringLiteral("zt_dbname")) == G.CurrentZtDbName) {
        msgInfo(QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，") + kLineBreak + kLineBreak +
                QStringLiteral("打开“备份恢复数据”窗口进行恢复操作！"));
        return;
    }
    // The id is kept so the list reopens on the restored set's row.
    const QVariant id = q->value(QStringLiteral("id"));
    showForm<TF_Ztgl_Restore>();
    // A server set restored into a new database has a new key: the list shows it, and the set the
    // window reconnects on closing is the one now open.
    guarded([&] {
        // Only when the restore left a different set connected is that set's key taken as the one
        // to reconnect on closing.
        if (!m_reconnectFile.isEmpty() && F_DataModule->currentDbFile() != m_reconnectFile && accountSetConnected())
            m_reconnectFile = F_DataModule->currentDbFile();
        reopen(id);
    });
}
