/*
 * Runs the dialog that makes a new account set, either as a copy of the default file or as a new
 * database on a server. The constructor takes the name and remark layout from
 * buildZtNameNoteDialog and inserts a file/server choice and a server group into it. FormActivate
 * resets every field each time the dialog is shown, and kindChange shows the server group only
 * when rbServer is checked. btnOKClick checks the right and the name, takes a new serial from
 * jxc_xtzt and hands it to addFileSet or addServerSet. Each of these makes the database before it
 * inserts the directory row. On success the shared directory query is reopened and moved onto the
 * new row.
 */
#include "accountsets/ztgl_add.h"
#include "core/keytable.h"

#include "accountsets/dbfiles.h"
#include "accountsets/ztgl.h"
#include "accountsets/ztgl_common.h"
#include "core/datamodule.h"
#include "core/dbmessages.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/serverdb.h"
#include "schema/schema.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Connection name that addServerSet opens only while it builds the new server database, and closes
// again before the directory row is written.
const QString kNewSetConnection = QStringLiteral("ADOConnNewSet");
}

TF_Ztgl_Add::TF_Ztgl_Add(QWidget* parent) : KeyedDialog(parent) {
    // F5 runs the same handler as the OK button.
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Ztgl_Add"));
    setWindowTitle(QStringLiteral("建立新帐套"));
    buildZtNameNoteDialog(this, tname, tnote, btnOK, btnCancel);
    // This cast relies on buildZtNameNoteDialog having set a QVBoxLayout whose items are the edit
    // grid, a stretch and the button row, in that order.
    auto* v = qobject_cast<QVBoxLayout*>(layout());
    auto* kinds = new QHBoxLayout;
    rbFile = new QRadioButton(QStringLiteral("本机文件"), this);
    rbFile->setObjectName(QStringLiteral("rbFile"));
    rbServer = new QRadioButton(QStringLiteral("数据库服务器"), this);
    rbServer->setObjectName(QStringLiteral("rbServer"));
    kinds->addWidget(rbFile);
    kinds->addWidget(rbServer);
    kinds->addStretch();
    gbServer = new QGroupBox(QStringLiteral("数据库服务器"), this);
    gbServer->setObjectName(QStringLiteral("gbServer"));
    auto* f = new QFormLayout(gbServer);
    // Makes a named line edit inside gbServer with a length cap.
    const auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(gbServer);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        return e;
    };
    tHost = edit("tHost", 128);
    tPort = new QSpinBox(gbServer);
    tPort->setObjectName(QStringLiteral("tPort"));
    tPort->setRange(1, 65535);
    tDb = edit("tDb", 63);
    tUser = edit("tUser", 63);
    tPwd = edit("tPwd", 128);
    tPwd->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("主机："), tHost);
    f->addRow(QStringLiteral("端口："), tPort);
    f->addRow(QStringLiteral("数据库："), tDb);
    f->addRow(QStringLiteral("用户名："), tUser);
    f->addRow(QStringLiteral("密码："), tPwd);
    tls.addTo(f, gbServer);
    // activated is emitted only when the operator picks an item, not by setCurrentIndex, so it
    // marks a mode that was chosen by hand.
    connect(tls.mode, &QComboBox::activated, this, [this] { m_tlsChosen = true; });
    // Until the operator picks a mode, each edit of the host re-applies that host's default mode.
    // The CA file text is kept.
    connect(tHost, &QLineEdit::textChanged, this, [this](const QString& host) {
        if (!m_tlsChosen) tls.show(ServerTarget::defaultSslMode(host), tls.caFile->text());
    });
    // Indexes 1 and 2 put the kind row and the server group after the edit grid and before the
    // stretch.
    v->insertLayout(1, kinds);
    v->insertWidget(2, gbServer);
    connect(rbFile, &QRadioButton::toggled, this, &TF_Ztgl_Add::kindChange);
    connect(btnOK, &QPushButton::clicked, this, &TF_Ztgl_Add::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Ztgl_Add::btnCancelClick);
    resize(400, 200);
}

// Everything is reset on each showing, including m_tlsChosen, so the TLS mode follows the host
// again. The port starts at 5432.
void TF_Ztgl_Add::FormActivate() {
    tname->clear();
    tnote->clear();
    rbFile->setChecked(true);
    tHost->clear();
    tPort->setValue(5432);
    tDb->clear();
    tUser->clear();
    tPwd->clear();
    m_tlsChosen = false;
    tls.show(ServerTarget::defaultSslMode(QString()), QString());
    // Called directly because setChecked(true) on an rbFile that is already checked emits no
    // toggled signal.
    kindChange();
    tname->setFocus();
}

// rbFile's toggled signal fires on every switch between the two exclusive buttons. adjustSize
// resizes the dialog as the group appears or hides.
void TF_Ztgl_Add::kindChange() {
    gbServer->setVisible(rbServer->isChecked());
    adjustSize();
}

void TF_Ztgl_Add::btnCancelClick() { reject(); }

void TF_Ztgl_Add::btnOKClick() {
    if (!requireAccountSetRight()) return;
    guarded([&] {
        const QString name = tname->text().trimmed();
        if (name.isEmpty()) {
            msgInfo(QStringLiteral("帐套名称必须填写！"));
            tname->setFocus();
            return;
        }
        const QString sn = getNewZtSn(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
        // Both helpers give their own message and return false on a refusal, which leaves the
        // dialog open. Exceptions they rethrow go to guarded.
        if (!(rbServer->isChecked() ? addServerSet(sn, name) : addFileSet(sn, name))) return;
        DataQuery* q = xtztQuery();
        // Reopening brings in the new row, and locate makes it the current record that the
        // account-set window sees.
        openQuery(q, QString::fromLatin1(kXtztSelect));
        q->locate(QStringLiteral("zt_sn"), sn);
        accept();
    });
}

bool TF_Ztgl_Add::addFileSet(const QString& sn, const QString& name) {
    // The serial names the file; for example, serial 100002 gives jxc_100002.mdb.
    const QString file = QStringLiteral("jxc_") + sn + QStringLiteral(".mdb");
    // Refuses if any directory row already names this file. The count is compared as the text "0".
    if (getZtSqlValue(QStringLiteral("select count(*) from jxc_xtzt where zt_dbname=:f"), {{QStringLiteral("f"), file}}) !=
        QLatin1String("0")) {
        msgInfo(QStringLiteral("数据文件 %1 已属于另一个帐套，不能建立新帐套！").arg(file));
        return false;
    }
    const QString path = accountSetPath(file);
    // The file first: a directory row never names a file that was not made. The copy of the
    // default account set is taken with the backup API, so it is whole even while that file is open.
    try {
        backupDatabaseFile(F_DataModule->dbPath(QStringLiteral("jxc.mdb")), path);
    } catch (const DbError& e) {
        msgInfo(QStringLiteral("建立新帐套失败：") + operatorText(e));
        return false;
    }
    DataQuery* q = xtztQuery();
    // If the insert throws, the file that was just copied is removed, so no file is left without a
    // row. The error is then rethrown.
    try {
        // New sets start as neither default nor forbidden, with an empty zt_dbpwd and kind 'file'.
        setQuerySql(q, QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                                      "zt_dbpwd,zt_kind) values (:sn,:name,0,0,:note,:dbname,'','file')"));
        q->setParam(QStringLiteral("sn"), sn);
        q->setParam(QStringLiteral("name"), safeSqlTextLite(name));
        q->setParam(QStringLiteral("note"), safeSqlTextLite(tnote->text().trimmed()));
        q->setParam(QStringLiteral("dbname"), file);
        q->exec();
    } catch (...) {
        removeDatabaseFile(path);
        throw;
    }
    return true;
}

bool TF_Ztgl_Add::addServerSet(const QString& sn, const QString& name) {
    ServerTarget t;
    t.host = tHost->text().trimmed();
    t.port = tPort->value();
    t.database = tDb->text().trimmed();
    t.user = tUser->text().trimmed();
    // The password alone is not trimmed.
    t.password = tPwd->text();
    t.sslMode = tls.modeValue();
    t.sslRootCert = tls.caFileValue();
    if (!t.isValid()) {
        msgInfo(QStringLiteral("请填写数据库服务器的主机、数据库和用户名！"));
        (t.host.isEmpty() ? tHost : t.database.isEmpty() ? tDb : tUser)->setFocus();
        return false;
    }
    if (const QString bad = t.tlsProblem(); !bad.isEmpty()) {
        msgInfo(bad + QStringLiteral("！"));
        tls.caFile->setFocus();
        return false;
    }
    // For server sets, the key is the value kept in zt_dbname, so the duplicate check uses the
    // same column as file sets.
    const QString key = serverKey(t);
    if (getZtSqlValue(QStringLiteral("select count(*) from jxc_xtzt where zt_dbname=:f"), {{QStringLiteral("f"), key}}) !=
        QLatin1String("0")) {
        msgInfo(QStringLiteral("数据库 %1 已属于另一个帐套，不能建立新帐套！").arg(t.display()));
        return false;
    }
    // The database first, on a connection of its own: a directory row never names a set that was not made.
    try {
        openServer(kNewSetConnection, t);
        // Scope guard: the connection is closed when the try block is left, whether
        // createServerAccountSet returns or throws, and before the catch runs.
        struct Close {
            ~Close() { TF_DataModule::closeConnection(kNewSetConnection); }
        } close;
        createServerAccountSet(kNewSetConnection);
    } catch (const DbError& e) {
        msgInfo(QStringLiteral("建立新帐套失败：") + operatorText(e));
        return false;
    }
    // A typed password is kept only through rememberServerPassword under the key. The row stores
    // '' in zt_dbpwd.
    if (!t.password.isEmpty()) rememberServerPassword(key, t.password);
    DataQuery* q = xtztQuery();
    // Besides the key, the row keeps each connection field and the TLS settings in columns of
    // their own.
    setQuerySql(q, QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,"
                                  "zt_kind,zt_host,zt_port,zt_db,zt_user,zt_sslmode,zt_sslrootcert) values (:sn,:name,0,0,"
                                  ":note,:key,'','server',:host,:port,:db,:user,:sslmode,:sslrootcert)"));
    q->setParam(QStringLiteral("sn"), sn);
    q->setParam(QStringLiteral("name"), safeSqlTextLite(name));
    q->setParam(QStringLiteral("note"), safeSqlTextLite(tnote->text().trimmed()));
    q->setParam(QStringLiteral("key"), key);
    q->setParam(QStringLiteral("host"), t.host);
    q->setParam(QStringLiteral("port"), t.port);
    q->setParam(QStringLiteral("db"), t.database);
    q->setParam(QStringLiteral("user"), t.user);
    q->setParam(QStringLiteral("sslmode"), t.sslMode);
    q->setParam(QStringLiteral("sslrootcert"), t.sslRootCert);
    q->exec();
    return true;
}
