/*
 * Backup dialog: the shared base supplies the layout and the labels, and this class adds choosing
 * a folder and copying the directory's current account set into it. Progress is shown on
 * ProgressBar1, and on success the written file's path is kept for lastBackupFile.
 */
#include "accountsets/ztgl_backup.h"

#include "accountsets/dbfiles.h"
#include "accountsets/ztgl.h"
#include "accountsets/ztgl_common.h"
#include "core/datamodule.h"
#include "core/dbmessages.h"
#include "core/forms.h"
#include "core/prompts.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TF_Ztgl_BackUp::TF_Ztgl_BackUp(QWidget* parent)
    : ZtFileDialogBase(parent, QStringLiteral("F_Ztgl_BackUp"), QStringLiteral("帐套数据备份到文件")) {}

void TF_Ztgl_BackUp::btnPathClick() {
    const QString dir = chooseDirectory(QStringLiteral("选择备份目录"), tPath->text().trimmed());
    // A cancelled choice leaves the path unchanged. The path is shown with native separators.
    if (!dir.isEmpty()) tPath->setText(QDir::toNativeSeparators(dir));
}

void TF_Ztgl_BackUp::btnOKClick() {
    if (!requireAccountSetRight()) return;
    guarded([&] {
        const QString folder = tPath->text().trimmed();
        if (folder.isEmpty()) {
            msgInfo(QStringLiteral("备份路径必须填写！"));
            return;
        }
        DataQuery* q = xtztQuery();
        // With no current directory row there is nothing to back up, and the click does nothing.
        if (!q->isOpen() || q->isEmpty()) return;
        ProgressBar1->setValue(0);
        try {
            // The set is named by its zt_dbname and zt_name. Only a successful run stores the
            // returned path, so after a failure lastBackupFile keeps what FormActivate cleared.
            m_lastFile = backupAccountSetToFolder(q->asString(QStringLiteral("zt_dbname")),
                                                  q->asString(QStringLiteral("zt_name")), QDir::fromNativeSeparators(folder),
                                                  [this](int p) {
                                                      ProgressBar1->setValue(p);
                                                      // Lets the bar repaint during the copy while clicks
                                                      // and keys are held back.
                                                      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                                  });
        } catch (const DbError& e) {
            ProgressBar1->setValue(0);
            msgInfo(QStringLiteral("备份失败：") + operatorText(e));
            return;
        }
        ProgressBar1->setValue(100);
        msgInfo(QStringLiteral("备份完成！"));
        accept();
    });
}
