#pragma once
// Pieces the account-set dialogs share.
#include <QString>

class DataQuery;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The directory query the account-set window lists and its dialogs work on.
DataQuery* xtztQuery();
extern const char* const kXtztSelect;

// Layout of the backup and restore dialogs: group "帐套信息", "备份位置：" with a browse button,
// "备份进度：" and the two buttons.
struct ZtFileDialogWidgets {
    QLabel* lblName;
    QLabel* lblNote;
    QLineEdit* tPath;
    QPushButton* btnPath;
    QProgressBar* ProgressBar1;
    QPushButton* btnOK;
    QPushButton* btnExit;
};
ZtFileDialogWidgets buildZtFileDialog(QDialog* dialog);

// Shows the current directory row's name and remark in the dialog's group.
void showCurrentZt(QLabel* name, QLabel* note);

// The two edits ("帐套名称：" tname, "帐套备注：" tnote, 32 characters each) and "确定(F5)"/"取消(Esc)"
// of the add and modify dialogs.
void buildZtNameNoteDialog(QDialog* d, QLineEdit*& tname, QLineEdit*& tnote, QPushButton*& ok, QPushButton*& cancel);
