/*
 * Restores the directory's current account set from a chosen backup file. The path button fills
 * the edit. OK checks the user's right and reads the current row's zt_dbname. It then passes that
 * key and the file to restoreAccountSetFile, which drives the progress bar and asks about faults
 * through confirmRestoreWithFaults. The safety-copy path it returns is what lastSafetyCopy
 * reports.
 */
#include "accountsets/ztgl_restore.h"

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

TF_Ztgl_Restore::TF_Ztgl_Restore(QWidget* parent)
    : ZtFileDialogBase(parent, QStringLiteral("F_Ztgl_Restore"), QStringLiteral("从备份文件恢复帐套数据")) {}

void TF_Ztgl_Restore::btnPathClick() {
    const QString file = chooseOpenFile(QStringLiteral("选择帐套备份文件"), QString(),
                                        QStringLiteral("帐套备份文件 (*.DAT *.dat *.dump);;所有文件 (*)"));
    // An empty result means the picker was cancelled, so the field keeps its text.
    if (!file.isEmpty()) tPath->setText(QDir::toNativeSeparators(file));
}

void TF_Ztgl_Restore::btnOKClick() {
    if (!requireAccountSetRight()) return;
    guarded([&] {
        const QString file = tPath->text().trimmed();
        if (file.isEmpty()) {
            msgInfo(QStringLiteral("恢复路径必须填写！"));
            return;
        }
        DataQuery* q = xtztQuery();
        // With no current row there is no set to replace, so nothing is shown.
        if (!q->isOpen() || q->isEmpty()) return;
        ProgressBar1->setValue(0);
        try {
            // The chosen file is checked first and the replaced one kept beside it as a safety copy.
            m_safety = restoreAccountSetFile(QDir::fromNativeSeparators(file), q->asString(QStringLiteral("zt_dbname")),
                                             [this](int p) {
                                                 ProgressBar1->setValue(p);
                                                 // Repaints the bar during the restore while user
                                                 // input stays queued, so the dialog cannot be used
                                                 // mid-restore.
                                                 QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                             },
                                             confirmRestoreWithFaults);
        } catch (const DbError& e) {
            // A failed restore stores no safety-copy path from this attempt, and the dialog stays
            // open.
            ProgressBar1->setValue(0);
            msgInfo(QStringLiteral("恢复失败：") + operatorText(e));
            return;
        }
        ProgressBar1->setValue(100);
        msgInfo(QStringLiteral("恢复完成！"));
        accept();
    });
}
