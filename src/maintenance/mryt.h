#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "每日一贴": one tip a day from jxc_mryt, browsed forwards and backwards.
class TF_Mryt : public QDialog {
    Q_OBJECT
public:
    explicit TF_Mryt(QWidget* parent = nullptr);
    QLabel* lMsg;
    QCheckBox* chkDisp;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnExit;
    QString currentId() const { return m_id; }

public Q_SLOTS:
    void FormActivate();
    void btnNextClick();
    void btnPriorClick();
    void btnExitClick();

private:
    // Shows the first row of the select (or of `fallback` when it has none) and marks it shown today.
    void showTip(const QString& sql, const QString& fallback);
    void markShown();
    QString m_id = QStringLiteral("0");
};
