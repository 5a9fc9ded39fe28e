#pragma once
// The single-document audit dialog of the pending list: shows the selected pending document, lets
// the auditor change the paid amount, the settlement mode and the note, and audits that document
// through the engine. It closes afterwards, also when the audit is refused.
#include "books/docengine.h"
#include "core/uikit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

struct AuditDialogShape {
    DocKindId kind;
    QString objectName;
    QSize size;
    QString partnerLabel;   // "供  货  商："
    QString payableLabel;   // "应付金额："
    QString paidLabel;      // "实付金额："
    QString paidEdit;       // object name of the paid field: tsfje / tssje
    QString settleKind;     // fillJsfsCombo argument: "cg" / "xs"
    int noteLimit = 0;      // characters of the note kept (0: all)
    bool liteEscape = false;  // safeSqlTextLite instead of safeSqlText
    AuditOptions options;   // the fixed part of the audit (texts, handler copy, balancing)
};

class AuditDialog : public KeyedDialog {
    Q_OBJECT
public:
    AuditDialog(const AuditDialogShape& shape, QWidget* parent);

    QLabel *gl_djh, *ghs_name, *sh_rq, *a_name, *sh_yfje;
    QLineEdit* paid;
    QComboBox* comJsfs;
    QPlainTextEdit* tnote;
    QPushButton *btnOK, *btnCancel;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();

protected:

private:
    AuditDialogShape m_shape;
    QString m_djh;
};
