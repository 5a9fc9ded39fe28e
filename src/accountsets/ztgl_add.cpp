#include "accountsets/ztgl_add.h"
#include "core/keytable.h"

#include "accountsets/dbfiles.h"
#include "accountsets/ztgl_common.h"
#include "core/datamodule.h"
#include "core/dbmessages.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TF_Ztgl_Add::TF_Ztgl_Add(QWidget* parent) : KeyedDialog(parent) {
    keyTable(this)->on(Qt::Key_F5, QStringLiteral("确定"), [this] { btnOKClick(); });
    setObjectName(QStringLiteral("F_Ztgl_Add"));
    setWindowTitle(QStringLiteral("建立新帐套"));
    buildZtNameNoteDialog(this, tname, tnote, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TF_Ztgl_Add::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Ztgl_Add::btnCancelClick);
}

void TF_Ztgl_Add::FormActivate() {
    tname->clear();
    tnote->clear();
    tname->setFocus();
}

void TF_Ztgl_Add::btnCancelClick() { reject(); }

void TF_Ztgl_Add::btnOKClick() {
    guarded([&] {
        const QString name = tname->text().trimmed();
        if (name.isEmpty()) {
            msgInfo(QStringLiteral("帐套名称必须填写！"));
            tname->setFocus();
            return;
        }
        const QString sn = getNewZtSn(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
        const QString file = QStringLiteral("jxc_") + sn + QStringLiteral(".mdb");
        if (getZtSqlValue(QStringLiteral("select count(*) from jxc_xtzt where zt_dbname=:f"),
                          {{QStringLiteral("f"), file}}) != QLatin1String("0")) {
            msgInfo(QStringLiteral("数据文件 %1 已属于另一个帐套，不能建立新帐套！").arg(file));
            return;
        }
        const QString path = accountSetPath(file);
        // The file first: a directory row never names a file that was not made. The copy of the
        // default account set is taken with the backup API, so it is whole even while that file is open.
        try {
            backupDatabaseFile(F_DataModule->dbPath(QStringLiteral("jxc.mdb")), path);
        } catch (const DbError& e) {
            msgInfo(QStringLiteral("建立新帐套失败：") + operatorText(e));
            return;
        }
        DataQuery* q = xtztQuery();
        try {
            setQuerySql(q, QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                                          "zt_dbpwd) values (:sn,:name,:cdefault,:cforbid,:note,:dbname,:dbpwd)"));
            q->setParam(QStringLiteral("sn"), sn);
            q->setParam(QStringLiteral("name"), safeSqlTextLite(name));
            q->setParam(QStringLiteral("cdefault"), 0);
            q->setParam(QStringLiteral("cforbid"), 0);
            q->setParam(QStringLiteral("note"), safeSqlTextLite(tnote->text().trimmed()));
            q->setParam(QStringLiteral("dbname"), file);
            q->setParam(QStringLiteral("dbpwd"), QString());
            q->exec();
        } catch (...) {
            removeDatabaseFile(path);
            throw;
        }
        openQuery(q, QString::fromLatin1(kXtztSelect));
        q->locate(QStringLiteral("zt_sn"), sn);
        accept();
    });
}
