#pragma once
#include "core/uikit.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The short code (pinyin initials) of the goods on the catalogue's current row ("简码修改").
class TF_Spxxgl_JmModi : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_JmModi(QWidget* parent = nullptr);

    QLabel* lName;
    QLineEdit* tjm;
    QPushButton* btnSave;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    bool saveValue();
    void btnSaveClick();
    void btnExitClick();

protected:

private:
    QString m_id;
};
