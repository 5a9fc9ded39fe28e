#pragma once
#include "core/uikit.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The backup windows: "备份数据" (path, automatic backup, backup at exit, progress, explanation panel);
// the full window adds "恢复数据", "压缩修复数据库" and "重算成本".
class BackupWindowBase : public KeyedDialog {
    Q_OBJECT
public:
    QTabWidget* PageControl1;
    QLineEdit* tPath;
    QPushButton* btnPath;
    QCheckBox* chkAuto = nullptr;
    QSpinBox* tsj = nullptr;
    QCheckBox* chkExit;
    QProgressBar* ProgressBar1;
    QToolButton* Image1;  // shows the explanation panel
    QFrame* pnlNote;
    QPushButton* btnNoteClose;
    // Restore and compact tabs (full window only).
    QLineEdit* tPath1 = nullptr;
    QPushButton* btnPath1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QPushButton* btnCompact = nullptr;
    QProgressBar* ProgressBar3 = nullptr;
    // Cost recalculation tab (full window only).
    QPushButton* btnRecost = nullptr;
    QPushButton* btnOK;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();  // the visible tab's action
    void btnPathClick();
    void btnPath1Click();
    void chkAutoClick();
    void PageControl1Change();
    void Image1Click();
    void btnNoteCloseClick();
    void btnCompactClick();
    void btnRecostClick();

protected:
    BackupWindowBase(QWidget* parent, bool full);

private:
    void backupNow();
    void restoreNow();
    bool m_full;
};

// "备份/恢复数据库": backup with its automatic settings, restore, compaction, cost recalculation.
class TF_Backup : public BackupWindowBase {
    Q_OBJECT
public:
    explicit TF_Backup(QWidget* parent = nullptr);
};

// "备份当前数据库" of the start-up guide: the backup tab only; the automatic settings stay as they are.
class TF_Backup2 : public BackupWindowBase {
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget* parent = nullptr);
};
