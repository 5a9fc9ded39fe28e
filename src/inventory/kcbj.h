#pragma once
#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;

// The stock alarm ("库存报警"): goods whose stock is below their minimum stock, lowest first.
class TF_Kcbj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kcbj(QWidget* parent = nullptr);

    QLineEdit* tkey;
    QPushButton* btnSearch3;
    DataGrid* cxGrid3View;
    QPushButton* btn_Prin3;
    QPushButton* btn_Export3;
    QPushButton* btn_Exit3;

public Q_SLOTS:
    void FormActivate();
    void btnSearch3Click();
    void btn_Prin3Click();
    void btn_Export3Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
