#pragma once
#include <QDialog>

class DataGrid;
class QDateEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The stock-ledger rows of one goods item (PassGoodsSn) in a period ("商品库存明细表()").
class TF_Kccx_Mx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx_Mx(QWidget* parent = nullptr);

    QDateEdit* tdate1;
    QDateEdit* tdate2;
    QToolButton* btnMenu;
    QMenu* PopupMenu_Date;
    QPushButton* btnSearch1;
    DataGrid* cxGrid1View;
    QToolButton* btn_Dele;
    QMenu* PopupMenu_Kind;
    QPushButton* btn_Export;
    QPushButton* btn_Exit;
    QPushButton* btn_ChaKan;

    // The ledger kinds of the "单据过滤" menu, in menu order, with "所有单据" last (kind "").
    static const QList<QPair<QString, QString>>& kindItems();

public Q_SLOTS:
    void FormActivate();
    void btnSearch1Click();
    void filterKind(const QString& flag);  // "" re-queries without a filter
    void btn_ExportClick();

protected:
    void closeEvent(QCloseEvent* e) override;
};
