#pragma once
#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

// One ingredient line of a product: "添加配料" (FormMode "add") or "修改配料" (FormMode "modi").
// Reads PassGoodsSn (the ingredient) and PassResult (the product).
class TF_Spxxgl_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Sele(QWidget* parent = nullptr);

    QLabel* lSn;
    QLabel* lName;
    QLabel* lGg;
    QLabel* lDw;
    QLabel* lSccs;
    QLabel* lColor;
    QLabel* lKc;
    QLabel* lBz;
    QDoubleSpinBox* tsl;
    QPushButton* btnOK;
    QPushButton* btnExit;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnExitClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_mode;
    QString m_goods;
    QString m_product;
};
