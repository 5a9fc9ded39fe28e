#pragma once
// The purchase line dialog: one goods item with its recent purchases; takes price, quantity,
// amount and note, and writes a basket row or a document line according to FormMode.
#include <QDialog>

class DataGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Cgjh_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Sele(QWidget* parent = nullptr);

    QLabel* gsn = nullptr;
    QLabel* gname = nullptr;
    QLabel* ggname = nullptr;
    QLabel* dwname = nullptr;
    QLabel* colorname = nullptr;
    QLabel* gbz = nullptr;
    QLabel* gsccs = nullptr;
    QLabel* gkc = nullptr;
    QLabel* gscjj = nullptr;
    QLabel* lgscjj = nullptr;
    QLabel* lgpjjj = nullptr;
    QLabel* ltzje = nullptr;
    QLabel* lnote = nullptr;
    QLineEdit* tgpjjj = nullptr;
    QLineEdit* tsl = nullptr;
    QLineEdit* tzje = nullptr;
    QLineEdit* tnote = nullptr;
    DataGrid* cxGridLs = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Values as typed (an empty or unreadable field counts as 0).
    double price() const;
    double quantity() const;
    double amount() const;

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    void priceOrQuantityChanged();
    void amountChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void setAmountText(double v);
    bool m_filling = false;
};
