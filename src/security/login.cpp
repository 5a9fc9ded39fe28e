#include "security/login.h"
#include "core/keytable.h"

#include "accountsets/dbfiles.h"
#include "accountsets/sethealth.h"
#include "books/bookscheck.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/dialect.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/serverdb.h"
#include "core/skins.h"
#include "core/workstations.h"
#include "core/icons.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "security/password.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPixmap loginBanner(int width, int height) {
    QPixmap pm(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x3a, 0x8f, 0xc8));
    p.fillRect(pm.rect(), g);
    p.drawPixmap(18, (height - 56) / 2, pictPixmap(Pict::Login, QColor(0xe8, 0xf1, 0xfa), 56));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(88, 0, width - 96, height * 3 / 5), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Velmar通用进销存管理系统"));
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(90, height * 3 / 5 + 4, width - 96, height * 2 / 5 - 4), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("操作员登录"));
    return pm;
}

}  // namespace

TF_Login::TF_Login(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_Return, QStringLiteral("登录"), [this] { btnOKClick(); });

    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统 ---- 操作员登录"));
    setFixedWidth(440);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 12);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setPixmap(loginBanner(440, 96));
    lay->addWidget(banner);

    auto* form = new QFormLayout;
    form->setContentsMargins(36, 16, 36, 4);
    form->setVerticalSpacing(12);
    comZt = new QComboBox(this);
    comZt->setObjectName(QStringLiteral("comZt"));
    comAdmin = new QComboBox(this);
    comAdmin->setObjectName(QStringLiteral("comAdmin"));
    tpwd = makeEdit(this, "tpwd", 0, true);
    tdbpwd = makeEdit(this, "tdbpwd", 0, true);
    form->addRow(QStringLiteral("帐套名称："), comZt);
    form->addRow(QStringLiteral("数据库密码："), tdbpwd);
    form->addRow(QStringLiteral("用户名称："), comAdmin);
    form->addRow(QStringLiteral("用户密码："), tpwd);
    lConn = new QLabel(this);
    lConn->setObjectName(QStringLiteral("lConn"));
    form->addRow(QStringLiteral("数据库连接："), lConn);
    form->setRowVisible(tdbpwd, false);
    form->setRowVisible(lConn, false);
    m_form = form;
    lMsg = new QLabel(this);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setStyleSheet(QStringLiteral("color: #b03020;"));
    lMsg->setMinimumHeight(20);
    // A server's refusal is long ("无法连接到数据库服务器…"): it wraps within the fixed width.
    lMsg->setWordWrap(true);
    form->addRow(QString(), lMsg);
    lay->addLayout(form);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(36, 4, 36, 0);
    row->addStretch();
    btnOK = namedButton(this, "btnOK", QStringLiteral("确定(F5)"), 90);
    btnCancel = namedButton(this, "btnCancel", QStringLiteral("取消(Esc)"), 90);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    lay->addLayout(row);

    connect(btnOK, &QPushButton::clicked, this, &TF_Login::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Login::btnCancelClick);
    connect(comZt, &QComboBox::currentIndexChanged, this, &TF_Login::comZtChange);
    connect(comAdmin, &QComboBox::currentIndexChanged, this, &TF_Login::comAdminChange);
}

void TF_Login::FormActivate() {
    setWindowTitle(QStringLiteral("Velmar通用进销存管理系统 ---- 操作员登录"));
    G.LoginFilling = QStringLiteral("1");
    m_changeMode = G.FormMode == QLatin1String("hb");
    m_previousDb = m_changeMode ? F_DataModule->currentDbFile() : QString();
    struct Filled {
        ~Filled() { G.LoginFilling = QStringLiteral("0"); }
    } filled;
    lMsg->clear();
    tpwd->clear();
    {
        connectZtDb();
        struct Close {
            ~Close() { closeZtDb(); }
        } close;
        fillZtKeyCombo(comZt, QStringLiteral("jxc_xtzt"), QStringLiteral("zt_name"), QStringLiteral("zt_sn"),
                       QStringLiteral("zt_dbname"));
    }
    int zt = comZt->count() > 0 ? 0 : -1;
    if (m_changeMode) {  // an operator change starts from the account set in use
        const int cur = comZt->findData(G.CurrentZtDbName);
        if (cur >= 0) zt = cur;
    }
    {
        QSignalBlocker block(comZt);
        comZt->setCurrentIndex(zt);
    }
    loadOperators();
    if (m_changeMode) {
        const int cur = comAdmin->findText(G.CurrentAdmin);
        if (cur >= 0 && F_DataModule->currentDbFile() == m_previousDb) {
            QSignalBlocker block(comAdmin);
            comAdmin->setCurrentIndex(cur);
            comAdminChange();
        }
    }
    G.LoginAccepted.clear();
}

void TF_Login::loadOperators(bool tried) {
    {
        QSignalBlocker block(comAdmin);
        comAdmin->clear();
    }
    tpwd->clear();
    lMsg->clear();
    if (comZt->currentIndex() < 0) return;
    const QString file = getComboKey(comZt, comZt->currentIndex());
    const bool server = isServerKey(file);
    m_form->setRowVisible(tdbpwd, server);
    m_form->setRowVisible(lConn, false);
    if (server) {
        if (F_DataModule->currentDbFile() != file && !connectServerSet(file, tried)) return;
        // Over a network the operator sees whether the books travel encrypted.
        const QString tls = serverTlsProtocol();
        lConn->setText(tls.isEmpty() ? QStringLiteral("未加密") : QStringLiteral("已加密（%1）").arg(tls));
        m_form->setRowVisible(lConn, true);
    } else if (file.isEmpty() || !QFileInfo::exists(F_DataModule->dbPath(file))) {
        // A directory row whose file is gone must not leave an empty new database behind.
        msgInfo(QStringLiteral("帐套“") + comZt->currentText() + QStringLiteral("”的数据文件不存在！"));
        return;
    }
    if (F_DataModule->currentDbFile() != file) {
        const QString path = F_DataModule->dbPath(file);
        if (const QString ro = readOnlyRefusal(path); !ro.isEmpty()) {
            msgInfo(ro);
            return;
        }
        const bool crashed = leftByACrash(path);
        connectDb(file);
        if (!booksWhole(file, crashed)) return;
    }
    {
        QSignalBlocker block(comAdmin);
        fillCxCombo(comAdmin, QStringLiteral("jxc_admin"), QStringLiteral("a_name"), QString(), QString(),
                    QStringLiteral("id"));
        comAdmin->setCurrentIndex(comAdmin->count() > 0 ? 0 : -1);
    }
    comAdminChange();
    tpwd->clear();
    tpwd->setFocus();
}

// The account set just opened is checked before anyone logs in to it: the file quickly on every
// login, fully and with the books checker when the last program on it did not close it. Damage is
// said plainly, with the newest backup offered; a damaged file is not logged in to.
bool TF_Login::booksWhole(const QString& file, bool crashed) {
    const QStringList damage = fileDamage(crashed);
    QStringList faults;
    if (damage.isEmpty() && crashed)
        for (const BooksFault& f : checkBooks()) faults << f.text();
    if (damage.isEmpty() && faults.isEmpty()) return true;
    if (offerNewestBackup(comZt->currentText(), damage, faults,
                          [&](const QString& backup) { return restoreAccountSetFile(backup, file); }))
        return true;
    return damage.isEmpty();
}

bool TF_Login::connectServerSet(const QString& key, bool tried) {
    // The password typed here, else the user's PostgreSQL password file, else none; kept in memory only.
    if (!tdbpwd->text().isEmpty()) rememberServerPassword(key, tdbpwd->text());
    try {
        connectDb(key);
    } catch (const DbError& e) {
        // Choosing the set tries the password file quietly: a set that wants its password typed is no
        // error before the operator typed it and asked to log in.
        if (tried) {
            lMsg->setText(e.message());
            lMsg->setMinimumHeight(qMax(20, lMsg->heightForWidth(lMsg->width())));
            adjustSize();  // as tall as the wrapped message
        }
        tdbpwd->setFocus();
        return false;
    }
    return true;
}

void TF_Login::comZtChange() {
    if (G.LoginFilling == QLatin1String("1")) return;
    guarded([this] { loadOperators(); });
}

bool TF_Login::operatorHasNoPassword() {
    return getSqlValue(QStringLiteral("select a_pwd from jxc_admin where a_name=:n"),
                       {{QStringLiteral("n"), comAdmin->currentText()}})
        .isEmpty();
}

void TF_Login::comAdminChange() {
    lMsg->clear();
    if (comAdmin->currentIndex() < 0) return;
    guarded([this] {
        if (operatorHasNoPassword()) lMsg->setText(QStringLiteral("初始密码为空"));
    });
}

void TF_Login::btnOKClick() {
    guarded([this] {
        // The same message whether the operator or the password is wrong.
        auto refuse = [this] {
            msgInfo(QStringLiteral("用户密码不正确，请重新输入！"));
            tpwd->clear();
            tpwd->setFocus();
        };
        if (comZt->currentIndex() >= 0 && isServerKey(getComboKey(comZt, comZt->currentIndex())) &&
            F_DataModule->currentDbFile() != getComboKey(comZt, comZt->currentIndex())) {
            // A server set not reached yet: connect with the database password and list its operators;
            // the same key press then logs in with the operator's password typed beside it.
            const QString typed = tpwd->text();
            loadOperators(true);
            if (F_DataModule->currentDbFile() != getComboKey(comZt, comZt->currentIndex())) {
                msgInfo(lMsg->text());
                return;
            }
            if (comAdmin->currentIndex() < 0) return;
            if (typed.isEmpty() && !operatorHasNoPassword()) return;  // the list is there to choose from
            tpwd->setText(typed);
        }
        if (comAdmin->currentIndex() < 0 || comZt->currentIndex() < 0) {
            refuse();
            return;
        }
        openSelect(QStringLiteral("select id,a_name,r_sn,a_pwd from jxc_admin where a_name=:n order by id"),
                   {{QStringLiteral("n"), comAdmin->currentText()}});
        DataQuery* q = F_DataModule->QuerySelect;
        QString id, name, role, stored;
        bool found = false;
        for (q->first(); !q->eof(); q->next()) {
            if (passwordMatches(q->asString(QStringLiteral("a_pwd")), tpwd->text())) {
                id = q->asString(QStringLiteral("id"));
                name = q->asString(QStringLiteral("a_name"));
                role = q->asString(QStringLiteral("r_sn"));
                stored = q->asString(QStringLiteral("a_pwd"));
                found = true;
                break;
            }
        }
        q->close();
        if (!found) {
            refuse();
            return;
        }
        const QString rehash = passwordNeedsRehash(stored) ? hashPassword(tpwd->text()) : QString();
        // The login and the upgrade after it ask after several tables: the catalogue is read once.
        const TableNamesOnce catalogue;
        // One operator, one workstation: the working tables are kept per operator.
        ensureSessionTable();
        if (const QString busy = beginSession(name, F_DataModule->programDir()); !busy.isEmpty()) {
            msgInfo(busy);
            tpwd->clear();
            return;
        }

        G.CurrentAdmin = name;
        G.CurrentRoleSn = role;
        G.CurrentZtDbName = getComboKey(comZt, comZt->currentIndex());
        G.CurrentZtName = comZt->currentText();
        G.LoggedIn = QStringLiteral("1");
        if (loggedInHook) loggedInHook();
        G.LoginAccepted = QStringLiteral("1");
        tpwd->clear();
        {
            DbTransaction tx;
            // A password kept as text by an older release is replaced by its hash now that it is known.
            if (!rehash.isEmpty())
                execSql(QStringLiteral("update jxc_admin set a_pwd=:p where id=:id"),
                        {{QStringLiteral("p"), rehash}, {QStringLiteral("id"), id}});
            writeLog(QStringLiteral("登录系统"));
            tx.commit();
        }
        try {
            upgradeDb();
        } catch (const DbError&) {  // not upgraded (another workstation is on the set): not logged in
            endSession();
            G.LoggedIn.clear();
            G.LoginAccepted.clear();
            throw;
        }
        applySkin(loginSkinName());
        accept();
    });
}

void TF_Login::btnCancelClick() {
    if (m_changeMode) {
        // An operator change that is cancelled leaves the session as it was, in its own account set.
        G.LoginAccepted = QStringLiteral("1");
        guarded([this] {
            if (!m_previousDb.isEmpty() && F_DataModule->currentDbFile() != m_previousDb) connectDb(m_previousDb);
        });
    }
    tpwd->clear();
    QDialog::reject();
}

void TF_Login::reject() { btnCancelClick(); }

std::function<void()> TF_Login::loggedInHook;

QString loginSkinName() {
    QString s = getSqlValue(QStringLiteral("select skin_name from jxc_skin where a_name=:a"),
                            {{QStringLiteral("a"), G.CurrentAdmin}});
    if (s.isEmpty()) {
        s = QStringLiteral("iMaginary");
        execSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values (:s,:a)"),
                {{QStringLiteral("s"), s}, {QStringLiteral("a"), G.CurrentAdmin}});
    }
    return s;
}
