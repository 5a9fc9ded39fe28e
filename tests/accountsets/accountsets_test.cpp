/*
 * Drives the account-set window and its add, modify, delete, backup and restore dialogs end to
 * end, then checks the file-level backup, restore and naming helpers, and the server-set TLS
 * settings, on their own. runZtgl installs a show-form hook: when the window opens, the test's
 * script runs against it, and any dialog the window opens is handed to the `child` callback. probe
 * and poke read and write database files through short-lived connections of their own, apart from
 * the ones the program holds. The set directory is the jxc_xtzt table in codeinfo.dll, and each
 * file set keeps its data in its own file under data/. Messages, confirmations and file choosers
 * go through msgs, which records what was shown and hands out queued answers.
 */
#include "support/fixtures.h"

#include "accountsets/dbfiles.h"
#include "accountsets/ztgl.h"
#include "accountsets/ztgl_add.h"
#include "accountsets/ztgl_backup.h"
#include "accountsets/ztgl_modi.h"
#include "accountsets/ztgl_restore.h"
#include "core/datagrid.h"
#include "core/serverdb.h"
#include "mainwindow/startup.h"
#include "schema/schema.h"
#include "support/restore_samples.h"
#include "support/server_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// CR LF pair used to build expected message texts that contain blank lines.
const QString kBr = QStringLiteral("\r\n");

// First field of the first row of a select on any database file, read through a read-only connection
// of its own ("" for no row). The file is not created when missing.
QString probe(const QString& path, const QString& sql) {
    // Stays empty when the select returns no row, so a missing row reads as "".
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        // Read-only opening makes a missing file fail to open instead of creating an empty
        // database; the EXPECT reports the path.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open()) << path.toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        if (q.next()) out = q.value(0).toString();
        // The statement is released before the connection closes, and both objects die at the end
        // of the block.
        q.finish();
        db.close();
    }
    // removeDatabase comes only after the block, once db and q are destroyed; removing a
    // connection that objects still reference leaves it in use.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return out;
}

// Writes to a database file that no window has open.
void poke(const QString& path, const QString& sql) {
    {
        // Unlike probe, this goes through openSqlite, and the tests rely on it creating a new file
        // (otherDb below is made this way).
        QSqlQuery q(TF_DataModule::openSqlite(QStringLiteral("poke"), path));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Closed after the query's scope ends, for the same reason as in probe.
    TF_DataModule::closeConnection(QStringLiteral("poke"));
}

// An unreadable or missing file hashes to an empty array. The restore tests compare hashes to
// prove a file's bytes did not change.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class AccountSets : public AppFixture {
protected:
    // Opens the account-set window through showForm; `script` drives it and the window is closed
    // afterwards. `child` answers every dialog the window opens.
    std::function<void(QDialog*)> child;
    // Class names of every dialog other than the window itself, in the order shown, so a test can
    // assert that none opened.
    QStringList childrenShown;

    void runZtgl(const std::function<void(TF_Ztgl*)>& script) {
        // For the window, the script runs and its result becomes showForm's result. The exit
        // button is pressed only while the window still reports a directory connection. Closing
        // the window reconnects the set in use.
        setShowFormHook([&](QDialog* d) -> int {
            if (auto* z = qobject_cast<TF_Ztgl*>(d)) {
                script(z);
                if (z->isConnectedToDirectory()) z->btnExitClick();
                return z->result();
            }
            childrenShown << d->metaObject()->className();
            if (child) child(d);
            return d->result();
        });
        // The hook runs inside this call. It is cleared afterwards because it holds a reference to
        // `script`, which dies when runZtgl returns.
        showForm<TF_Ztgl>();
        setShowFormHook({});
    }

    // Makes the grid's current row the one with this code.
    void selectZt(TF_Ztgl* z, const QString& sn) {
        // Scans the directory query by row index. The asString check then confirms that selecting
        // the grid row also moved the query's current record.
        DataQuery* q = F_DataModule->query(QStringLiteral("QueryXtzt"));
        for (int r = 0; r < q->recordCount(); ++r) {
            if (q->valueAt(r, QStringLiteral("zt_sn")).toString() == sn) {
                ASSERT_TRUE(z->cxGrid1->selectRow(r));
                ASSERT_EQ(q->asString(QStringLiteral("zt_sn")), sn);
                return;
            }
        }
        // FAIL and ASSERT here end only this helper; the calling test keeps running with whatever
        // row was current.
        FAIL() << "no account set " << sn.toStdString();
    }

    // Adds an account set through the window.
    void addZt(const QString& name, const QString& note = {}) {
        // Captures name and note by reference, so it is valid only while runZtgl runs. This is why
        // `child` is reset right after.
        child = [&](QDialog* d) {
            auto* a = qobject_cast<TF_Ztgl_Add*>(d);
            ASSERT_TRUE(a);
            a->tname->setText(name);
            a->tnote->setText(note);
            a->btnOKClick();
        };
        runZtgl([](TF_Ztgl* z) { z->btnAddClick(); });
        child = {};
    }

    // Reads the directory file, not a set's data file.
    QString dir(const QString& sql) { return probe(dataPath(QStringLiteral("codeinfo.dll")), sql); }
    // An empty result converts to 0.
    int ztCount() { return dir(QStringLiteral("select count(*) from jxc_xtzt")).toInt(); }
    QStringList dataFiles(const QString& pattern) {
        // Hidden is included so dot-prefixed temporary copies such as .jxc-copy-* are listed too.
        return QDir(home() + QStringLiteral("/data")).entryList({pattern}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(AccountSets, AddMakesANumberedCopyOfTheDefaultSet) {
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100009','箱')");
    // The window must drop the set's connection while it is open; this is sampled from inside the
    // script.
    bool disconnectedWhileOpen = false;
    child = [&](QDialog* d) {
        auto* a = qobject_cast<TF_Ztgl_Add*>(d);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->windowTitle(), QString("建立新帐套"));
        EXPECT_TRUE(a->tname->text().isEmpty());  // activation clears the edits
        // The surrounding spaces are expected to be trimmed in the stored name.
        a->tname->setText("  分公司 ");
        a->tnote->setText("华东");
        // Sent as a key event rather than a click, so the F5 shortcut itself is exercised.
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);  // F5 is "确定(F5)"
        QApplication::sendEvent(a, &f5);
    };
    runZtgl([&](TF_Ztgl* z) {
        EXPECT_EQ(z->windowTitle(), QString("帐套管理"));
        disconnectedWhileOpen = !accountSetConnected();
        z->btnAddClick();
        // The first added set takes the serial after the default's, and its data file is named
        // jxc_<serial>.mdb.
        EXPECT_EQ(z->cxGrid1->currentValue("zt_sn").toString(), QString("100002"));  // the new row is current
        EXPECT_EQ(z->cxGrid1->visibleFields(), QStringList({"zt_sn", "zt_name", "zt_note"}));
    });
    EXPECT_TRUE(disconnectedWhileOpen);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // Checks the trimmed name, the note, the file name, and that the new set is neither default
    // nor forbidden.
    EXPECT_EQ(dir("select zt_name||'|'||zt_note||'|'||zt_dbname||'|'||zt_default||'|'||zt_forbid from jxc_xtzt "
                  "where zt_sn='100002'"),
              QString("分公司|华东|jxc_100002.mdb|0|0"));

    const QString file = dataPath("jxc_100002.mdb");
    // Every account-set table plus kSalesHoldTable must exist in the new file.
    for (const QString& t : accountSetTableNames() + QStringList{kSalesHoldTable})
        EXPECT_EQ(probe(file, "select count(*) from sqlite_master where type='table' and name='" + t + "'"), QString("1"))
            << t.toStdString();
    // Data included; a server set's rows stay on the server, and the new file set is a copy of the
    // folder's own file.
    if (!testOnServer()) EXPECT_EQ(probe(file, "select dw_name from jxc_dw where dw_sn='100009'"), QString("箱"));
    // No log file is left beside the copy, so the new set is one self-contained file.
    EXPECT_FALSE(QFileInfo::exists(file + "-wal"));

    // Closing the window connected the account set in use again.
    EXPECT_TRUE(accountSetConnected());
    // The connection the program reopened is the set recorded as current, and it still sees the
    // row inserted at the start.
    EXPECT_EQ(F_DataModule->currentDbFile(), G.CurrentZtDbName);
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='100009'"), QString("箱"));

    // A second add takes the next serial and makes its own file.
    addZt("第三");
    EXPECT_EQ(dir("select zt_dbname from jxc_xtzt where zt_sn='100003'"), QString("jxc_100003.mdb"));
    EXPECT_TRUE(QFileInfo::exists(dataPath("jxc_100003.mdb")));
}

// A whitespace-only name counts as empty. Nothing is written and no file is made.
TEST_F(AccountSets, AddWithoutANameIsRefused) {
    addZt("   ", "备注");
    EXPECT_EQ(msgs.texts(), QStringList{"帐套名称必须填写！"});
    EXPECT_EQ(msgs.shown.last().title, QString("系统提示"));
    // Only the default set remains.
    EXPECT_EQ(ztCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(dataPath("jxc_100002.mdb")));
}

TEST_F(AccountSets, DeleteRefusalsKeepRowAndFile) {
    addZt("分公司");
    struct Case {
        const char* setup;  // directory update before the window opens ("" for none)
        const char* sn;     // row to delete
        bool inUse;         // the program works in jxc_100002.mdb
        const char* message;
    };
    // Cases run in order, and directory edits carry over. The built-in set is refused even when it
    // is not the default, the default is refused whichever set it is, and a set in use is refused
    // even when it is not the default. Each setup uses a boolean expression to mark exactly one
    // row as default.
    const Case cases[] = {
        {"", "100001", false, "默认帐套不能删除！"},
        {"update jxc_xtzt set zt_default=(zt_sn='100002')", "100001", false, "系统内置帐套不能删除！"},
        {"update jxc_xtzt set zt_default=(zt_sn='100002')", "100002", false, "默认帐套不能删除！"},
        {"update jxc_xtzt set zt_default=(zt_sn='100001')", "100002", true, "该帐套为当前正在使用帐套，不能删除！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Applied before the window opens, because the window reads the directory when it opens.
        if (*c.setup) poke(dataPath("codeinfo.dll"), c.setup);
        if (c.inUse) {
            // Connects to the second set and records it as current, so the window sees that set as
            // in use.
            connectDb("jxc_100002.mdb");
            G.CurrentZtDbName = "jxc_100002.mdb";
        }
        msgs.clear();
        runZtgl([&](TF_Ztgl* z) {
            selectZt(z, c.sn);
            z->btnDelClick();
        });
        EXPECT_EQ(msgs.texts(), QStringList{c.message});
        // After every refusal, both rows and both data files remain.
        EXPECT_EQ(ztCount(), 2);
        EXPECT_TRUE(QFileInfo::exists(dataPath("jxc.mdb")));
        EXPECT_TRUE(QFileInfo::exists(dataPath("jxc_100002.mdb")));
        if (c.inUse) EXPECT_EQ(F_DataModule->currentDbFile(), QString("jxc_100002.mdb"));
    }
}

TEST_F(AccountSets, DeleteAsksThenRemovesRowAndFile) {
    addZt("分公司");
    // First round declines the confirmation, second accepts it.
    msgs.confirmAnswers.enqueue(false);
    msgs.confirmAnswers.enqueue(true);
    // The window is opened afresh for each round.
    for (int round = 0; round < 2; ++round) {
        runZtgl([&](TF_Ztgl* z) {
            selectZt(z, "100002");
            z->btnDelClick();
        });
    }
    ASSERT_EQ(msgs.shown.size(), 2);
    for (const auto& s : msgs.shown) {
        EXPECT_EQ(s.kind, QString("confirm"));
        EXPECT_EQ(s.title, QString("信息提醒"));
        EXPECT_EQ(s.text, "删除帐套后，该帐套所包含的数据也将一起被删除，" + kBr + kBr + "确定要删除所选的帐套信息吗？");
    }
    EXPECT_EQ(ztCount(), 1);
    EXPECT_EQ(dir("select count(*) from jxc_xtzt where zt_sn='100002'"), QString("0"));
    EXPECT_FALSE(QFileInfo::exists(dataPath("jxc_100002.mdb")));
    // Deleting the other set leaves the built-in set as default.
    EXPECT_EQ(dir("select zt_default from jxc_xtzt where zt_sn='100001'"), QString("1"));
    EXPECT_TRUE(accountSetConnected());
}

TEST_F(AccountSets, ModifyRenamesButNotTheBuiltInSet) {
    addZt("分公司", "旧");
    bool builtinEditable = true;
    child = [&](QDialog* d) {
        auto* m = qobject_cast<TF_Ztgl_Modi*>(d);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->windowTitle(), QString("修改帐套"));
        // The built-in row is recognised by its name. Both its edits must be disabled, and the
        // dialog is cancelled.
        if (m->tname->text() == "默认帐套") {
            builtinEditable = m->tname->isEnabled() || m->tnote->isEnabled();
            m->btnCancelClick();
            return;
        }
        EXPECT_EQ(m->tname->text(), QString("分公司"));
        EXPECT_EQ(m->tnote->text(), QString("旧"));
        // A blank name is refused and the dialog stays open, so the second OK on the same dialog
        // saves.
        m->tname->setText(" ");
        m->btnOKClick();  // refused, stays open
        m->tname->setText("华东分公司");
        m->tnote->setText("上海");
        m->btnOKClick();
    };
    runZtgl([&](TF_Ztgl* z) {
        selectZt(z, "100001");
        z->btnModiClick();
        selectZt(z, "100002");
        z->btnModiClick();
        // The grid shows the new name without the window being reopened.
        EXPECT_EQ(z->cxGrid1->currentValue("zt_name").toString(), QString("华东分公司"));
    });
    EXPECT_FALSE(builtinEditable);
    EXPECT_EQ(msgs.texts(), QStringList{"帐套名称必须填写！"});
    EXPECT_EQ(dir("select zt_name||'|'||zt_note from jxc_xtzt where zt_sn='100002'"), QString("华东分公司|上海"));
    EXPECT_EQ(dir("select zt_name from jxc_xtzt where zt_sn='100001'"), QString("默认帐套"));
}

TEST_F(AccountSets, BackupThenRestoreBringsTheDataBack) {
    addZt("总/公司");  // the name is stored as typed; the backup file name must not make a folder of it
    const QString file = dataPath("jxc_100002.mdb");
    poke(file, "insert into jxc_dw (dw_sn,dw_name) values ('100010','桶')");
    const QString bakDir = home() + "/备份";
    ASSERT_TRUE(QDir().mkpath(bakDir));

    // The fixed clock gives the backup name's stamp: the name with '/' replaced by '_', then
    // two-digit year, month, day, hour, minute and second, joined by underscores, then .DAT.
    setNow(QDateTime(QDate(2014, 3, 5), QTime(14, 7, 9)));
    // Answers the folder chooser that btnPathClick opens.
    msgs.fileAnswers.enqueue(bakDir);
    child = [&](QDialog* d) {
        auto* b = qobject_cast<TF_Ztgl_BackUp*>(d);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->windowTitle(), QString("帐套数据备份到文件"));
        EXPECT_EQ(b->lblName->text(), QString("总/公司"));
        b->btnPathClick();  // the folder chooser
        EXPECT_EQ(QDir::fromNativeSeparators(b->tPath->text()), bakDir);
        b->btnOKClick();
    };
    runZtgl([&](TF_Ztgl* z) {
        selectZt(z, "100002");
        z->actBackupClick();
    });
    EXPECT_EQ(msgs.texts(), QStringList{"备份完成！"});
    const QString bak = bakDir + "/总_公司14_03_05_14_07_09.DAT";
    ASSERT_TRUE(QFileInfo::exists(bak));
    // Exactly one file: the slash made no subfolder and no side files were left.
    EXPECT_EQ(QDir(bakDir).entryList(QDir::Files | QDir::Hidden), QStringList{"总_公司14_03_05_14_07_09.DAT"});
    EXPECT_TRUE(validateAccountSetFile(bak));

    // Deleted after the backup, so a successful restore must bring the row back.
    poke(file, "delete from jxc_dw where dw_sn='100010'");
    // The later clock names the safety copy made during the restore.
    setNow(QDateTime(QDate(2026, 3, 15), QTime(11, 0, 0)));
    msgs.clear();
    msgs.fileAnswers.enqueue(bak);
    QString safety;
    child = [&](QDialog* d) {
        auto* r = qobject_cast<TF_Ztgl_Restore*>(d);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->windowTitle(), QString("从备份文件恢复帐套数据"));
        r->btnPathClick();  // the file chooser
        r->btnOKClick();
        // Read after OK, once the restore has run.
        safety = r->lastSafetyCopy();
    };
    runZtgl([&](TF_Ztgl* z) {
        selectZt(z, "100002");
        z->actRestoreClick();
    });
    EXPECT_EQ(msgs.texts(), QStringList{"恢复完成！"});
    EXPECT_EQ(probe(file, "select dw_name from jxc_dw where dw_sn='100010'"), QString("桶"));
    // The replaced file is kept, as it was before the restore.
    EXPECT_EQ(safety, dataPath("jxc_100002_恢复前_260315_110000.bak"));
    ASSERT_TRUE(QFileInfo::exists(safety));
    // The safety copy holds the state before the restore, without the row.
    EXPECT_EQ(probe(safety, "select count(*) from jxc_dw where dw_sn='100010'"), QString("0"));
    // No temporary copy is left in the data folder.
    EXPECT_TRUE(dataFiles(".jxc-copy-*").isEmpty());
    EXPECT_EQ(F_DataModule->currentDbFile(), G.CurrentZtDbName);  // the set in use, connected again
}

TEST_F(AccountSets, RestoreOfAFileThatIsNoAccountSetChangesNothing) {
    addZt("分公司");
    const QString file = dataPath("jxc_100002.mdb");
    const QString textFile = home() + "/text.DAT";
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Repeated text bytes, so the file is not a SQLite database.
        f.write(QByteArray("这不是数据库，只是一段文字。").repeated(200));
    }
    const QString otherDb = home() + "/other.DAT";
    // A valid SQLite file that lacks the system tables.
    poke(otherDb, "create table t (id integer primary key, v text)");

    struct Case {
        QString path;
        QString reason;  // part of the message
    };
    QList<Case> cases = {
        {textFile, "所选文件不是数据库文件"},
        {otherDb, "缺少系统参数表 jxc_xtcs"},
        {home() + "/missing.DAT", "恢复文件不存在"},
    };
    const QString good = home() + "/good.DAT";
    // A good backup from which refusedRestoreFiles derives damaged samples, each with its expected
    // reason.
    backupDatabaseFile(file, good);
    for (const RestoreSample& r : refusedRestoreFiles(home(), good)) cases << Case{r.path, r.reason};
    // Books with faults, when the operator declines the warning.
    msgs.confirmAnswers.enqueue(false);
    cases << Case{faultyBooksBackup(home(), good), "处不一致，未做恢复"};
    // Hashed once, so every case must leave the set's file byte-identical.
    const QByteArray before = fileHash(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        msgs.clear();
        child = [&](QDialog* d) {
            auto* r = qobject_cast<TF_Ztgl_Restore*>(d);
            ASSERT_TRUE(r);
            r->tPath->setText(c.path);
            r->btnOKClick();
        };
        runZtgl([&](TF_Ztgl* z) {
            selectZt(z, "100002");
            z->actRestoreClick();
        });
        // The last message shown must be the failure report carrying the case's reason.
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.lastText().startsWith("恢复失败：")) << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().contains(c.reason)) << msgs.lastText().toStdString();
        EXPECT_EQ(fileHash(file), before);
        // A refused restore leaves neither a safety copy nor a temporary copy.
        EXPECT_TRUE(dataFiles("*.bak").isEmpty());
        EXPECT_TRUE(dataFiles(".jxc-copy-*").isEmpty());
    }
}

TEST_F(AccountSets, RestoreOfTheSetInUseIsSentToSystemMaintenance) {
    runZtgl([&](TF_Ztgl* z) {
        selectZt(z, "100001");
        z->actRestoreClick();
    });
    EXPECT_EQ(msgs.texts(), QStringList{"该帐套为当前正在使用帐套，请在软件“系统维护”窗口，" + kBr + kBr +
                                        "打开“备份恢复数据”窗口进行恢复操作！"});
    // Refused from the window before any restore dialog opens.
    EXPECT_TRUE(childrenShown.isEmpty());
}

TEST_F(AccountSets, EmptyOrMissingPathsAreRefused) {
    addZt("分公司");
    msgs.clear();
    child = [&](QDialog* d) {
        // Tries a blank backup path, then a missing folder, then exits. Restore tries an empty
        // path and exits.
        if (auto* b = qobject_cast<TF_Ztgl_BackUp*>(d)) {
            b->tPath->setText("  ");
            b->btnOKClick();
            b->tPath->setText(home() + "/no/such/folder");
            b->btnOKClick();
            b->btnExitClick();
        } else if (auto* r = qobject_cast<TF_Ztgl_Restore*>(d)) {
            r->tPath->setText("");
            r->btnOKClick();
            r->btnExitClick();
        }
    };
    runZtgl([&](TF_Ztgl* z) {
        selectZt(z, "100002");
        z->actBackupClick();
        z->actRestoreClick();
    });
    // Exactly three messages, in the order the attempts were made.
    ASSERT_EQ(msgs.shown.size(), 3);
    EXPECT_EQ(msgs.shown[0].text, QString("备份路径必须填写！"));
    EXPECT_TRUE(msgs.shown[1].text.startsWith("备份失败：备份目录不存在")) << msgs.shown[1].text.toStdString();
    EXPECT_EQ(msgs.shown[2].text, QString("恢复路径必须填写！"));
}

// --- the file layer on its own ----------------------------------------------------------------

TEST_F(AccountSets, BackupHoldsCommittedRowsStillInTheLog) {
    // Skips the test when sets live on a server; the reason names the server test that covers it.
    FILE_ENGINE_ONLY("SQLite's log file and backup API; a server set's dump: ServerBackup.WindowDumpsAndRestoresIntoANewDatabaseKeepingTheOld");
    // Rows committed on the open connection sit in the -wal file; a plain file copy would miss them.
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100011','盒')");
    // A non-empty log proves the row has not yet been checkpointed into the main file.
    ASSERT_GT(QFileInfo(dataPath("jxc.mdb-wal")).size(), 0);
    const QString out = home() + "/copy.DAT";
    // The copy must contain the logged row, have no log of its own, and use delete journal mode.
    backupDatabaseFile(dataPath("jxc.mdb"), out);
    EXPECT_EQ(probe(out, "select dw_name from jxc_dw where dw_sn='100011'"), QString("盒"));
    EXPECT_FALSE(QFileInfo::exists(out + "-wal"));
    EXPECT_EQ(probe(out, "pragma journal_mode"), QString("delete"));
    // Same from the open connection's own handle.
    const QString out2 = home() + "/copy2.DAT";
    // Copies through the named open connection rather than from the file path.
    backupConnection("ADOConn", out2);
    EXPECT_EQ(probe(out2, "select dw_name from jxc_dw where dw_sn='100011'"), QString("盒"));
}

TEST_F(AccountSets, RestoringTheSetInUseReconnectsIt) {
    FILE_ENGINE_ONLY("restores the set's SQLite file in place; a server set: ServerBackup.WindowDumpsAndRestoresIntoANewDatabaseKeepingTheOld");
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100012','卷')");
    const QString bak = home() + "/in-use.DAT";
    backupDatabaseFile(dataPath("jxc.mdb"), bak);
    execSql("delete from jxc_dw where dw_sn='100012'");
    // Returns the path of the safety copy holding the replaced data.
    const QString safety = restoreAccountSetFile(bak, "jxc.mdb");
    EXPECT_TRUE(accountSetConnected());
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='100012'"), QString("卷"));
    EXPECT_EQ(probe(safety, "select count(*) from jxc_dw where dw_sn='100012'"), QString("0"));

    // A refused restore leaves the set connected as well.
    EXPECT_THROW(restoreAccountSetFile(home() + "/missing.DAT", "jxc.mdb"), DbError);
    EXPECT_TRUE(accountSetConnected());
    EXPECT_EQ(value("select dw_name from jxc_dw where dw_sn='100012'"), QString("卷"));

    // When the restored set cannot be opened after the swap, the replaced file is put back.
    execSql("delete from jxc_dw where dw_sn='100012'");
    try {
        // The fifth argument runs after the swap. Throwing there simulates a set that cannot be
        // opened, and the error message embeds the thrown text.
        restoreAccountSetFile(bak, "jxc.mdb", {}, {}, [] { throw DbError(QStringLiteral("设置无法读取")); });
        ADD_FAILURE() << "the failure after the swap is reported";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QString("恢复后无法打开帐套（设置无法读取），已自动放回恢复前的数据。"));
    }
    EXPECT_TRUE(accountSetConnected());
    // Zero rows proves the file from before the restore was put back, since the row was deleted
    // just before.
    EXPECT_EQ(count("jxc_dw", "dw_sn='100012'"), 0);
}

TEST(AccountSetFiles, NamesAreMadeSafeForTheFileSystem) {
    // Separators, reserved characters and control characters become '_'. '..\\x' gives '__x',
    // '...' gives '_', a leading dot before other text is dropped, and blank input gives a fixed
    // default word.
    const std::pair<QString, QString> cases[] = {
        {"总公司", "总公司"},
        {"a/b", "a_b"},
        {"..\\x", "__x"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"\t名\n", "_名_"},
        {"...", "_"},
        {".隐藏", "隐藏"},
        {"", "帐套"},
        {"  ", "帐套"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(safeFileNamePart(in), want) << in.toStdString();
    // A backup name is the made-safe name followed by the time stamp and .DAT.
    EXPECT_EQ(backupFileName("总公司", QDateTime(QDate(2014, 3, 5), QTime(14, 7, 9))),
              QString("总公司14_03_05_14_07_09.DAT"));
    // Rejects empty names, dot names, any path separator and a drive prefix.
    for (const char* bad : {"", ".", "..", "../jxc.mdb", "a/b.mdb", "a\\b.mdb", "c:jxc.mdb"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(isPlainFileName("jxc_100002.mdb"));
    // Any name that is not plain is refused with DbError before a path is built.
    EXPECT_THROW(accountSetPath("../jxc.mdb"), DbError);
}

}  // namespace

// A new server set is encrypted (require) unless its server is this machine; a mode the operator picked
// stays when the host is typed afterwards, and verify-full without a CA file is refused before anything
// is made.
TEST_F(AccountSets, ANewServerSetOffThisMachineIsEncryptedByDefault) {
    child = [&](QDialog* d) {
        auto* a = qobject_cast<TF_Ztgl_Add*>(d);
        ASSERT_TRUE(a);
        a->tname->setText("分店");
        a->rbServer->setChecked(true);
        // Remote hosts default to require; loopback names, the IPv6 loopback and a socket
        // directory default to disable.
        const struct {
            const char* host;
            const char* mode;
        } cases[] = {{"192.168.1.10", "require"}, {"shop.example.com", "require"}, {"127.0.0.1", "disable"},
                     {"localhost", "disable"},     {"::1", "disable"},              {"/var/run/postgresql", "disable"},
                     {"10.0.0.7", "require"}};
        for (const auto& c : cases) {
            a->tHost->setText(c.host);
            EXPECT_EQ(a->tls.modeValue(), c.mode) << c.host;
            // The CA file field is enabled only for verify-full.
            EXPECT_FALSE(a->tls.caFile->isEnabled()) << c.host;  // a CA file only for verify-full
        }
        const int verify = a->tls.mode->findData(QStringLiteral("verify-full"));
        a->tls.mode->setCurrentIndex(verify);
        // setCurrentIndex does not emit activated, so it is emitted by hand. This marks the mode
        // as the operator's pick, which must survive a later host change.
        emit a->tls.mode->activated(verify);  // as the operator's pick
        EXPECT_TRUE(a->tls.caFile->isEnabled());
        a->tHost->setText("127.0.0.1");
        // Typing a loopback host after the pick leaves verify-full in place.
        EXPECT_EQ(a->tls.modeValue(), "verify-full");
        a->tDb->setText("shop");
        a->tUser->setText("shop");
        // verify-full without a CA file is refused, and the directory keeps its one row.
        a->btnOKClick();
    };
    runZtgl([&](TF_Ztgl* z) { z->btnAddClick(); });
    EXPECT_EQ(msgs.texts(), QStringList{"加密方式 verify-full 需要指定签发服务器证书的根证书文件！"});
    EXPECT_EQ(dir("select count(*) from jxc_xtzt"), "1");
}

// The key a server set is opened by carries its TLS settings, so every path that opens it by its key
// (login, backup, restore, the command line) connects alike; a set recorded before carries none.
TEST_F(AccountSets, AServerKeyCarriesItsTlsSettings) {
    // A URL without TLS parts has an empty mode, and its key reproduces the URL unchanged.
    ServerTarget t = ServerTarget::fromUrl("postgresql://shop@192.168.1.10:5433/books");
    EXPECT_EQ(serverKey(t), "postgresql://shop@192.168.1.10:5433/books");
    EXPECT_TRUE(t.sslMode.isEmpty());
    t.sslMode = "verify-full";
    // The path has non-ASCII text, a space and '&', to check that the key encodes and decodes it
    // intact.
    t.sslRootCert = "/home/店员/my ca&1.crt";
    const ServerTarget back = ServerTarget::fromUrl(serverKey(t));
    EXPECT_EQ(back.sslMode, "verify-full");
    EXPECT_EQ(back.sslRootCert, t.sslRootCert);
    EXPECT_EQ(serverKey(back), serverKey(t));
    // The display form leaves out the user and the TLS settings.
    EXPECT_EQ(back.display(), "192.168.1.10:5433/books");
    const QList<QPair<QString, QString>> env{{"PGSSLMODE", "verify-full"}, {"PGSSLROOTCERT", t.sslRootCert}};
    EXPECT_EQ(serverTlsEnvironment(back), env);  // what pg_dump and pg_restore are given
    // With no TLS settings, no environment is passed.
    EXPECT_TRUE(serverTlsEnvironment(ServerTarget::fromUrl("shop@h/books")).isEmpty());
    t.sslMode = "prefer";
    // Only disable, require and verify-full are accepted.
    EXPECT_EQ(t.tlsProblem(), "加密方式“prefer”无效，应为 disable、require 或 verify-full");
}

// A directory an older release made, without the TLS columns, opens: the columns are added and its rows
// kept.
TEST_F(AccountSets, AnOlderDirectoryGetsTheTlsColumns) {
    // Builds a directory in the older layout, without the TLS columns, in a temporary folder.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath("data")));
    {
        QSqlDatabase old = TF_DataModule::openSqlite("t_old_zt", folder.filePath("data/codeinfo.dll"));
        QSqlQuery q(old);
        ASSERT_TRUE(q.exec("create table jxc_xtzt (id integer primary key, zt_sn varchar(8), zt_name varchar(32), "
                           "zt_default bit, zt_forbid bit, zt_note varchar(64), zt_dbname varchar(64), zt_dbpwd varchar(32), "
                           "zt_kind varchar(8), zt_host varchar(128), zt_port INTEGER, zt_db varchar(64), zt_user varchar(64))"));
        ASSERT_TRUE(q.exec("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_kind) values "
                           "('100001','默认帐套',1,0,'jxc.mdb','file'),"
                           "('100002','门店',0,0,'postgresql://shop@192.168.1.10:5432/books','server')"));
    }
    // Closed before ensureDataFiles opens the same file.
    TF_DataModule::closeConnection("t_old_zt");
    ensureDataFiles(folder.path());
    EXPECT_EQ(directoryValue(folder.path(), "select count(*) from pragma_table_info('jxc_xtzt') "
                                            "where name in ('zt_sslmode','zt_sslrootcert')"),
              "2");
    // Both rows survive, and the new column is null ('-') for each.
    EXPECT_EQ(directoryValue(folder.path(), "select group_concat(zt_sn||':'||coalesce(zt_sslmode,'-'),' ') from jxc_xtzt"),
              "100001:- 100002:-");
}
