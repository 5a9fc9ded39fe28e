#pragma once
// The purchase goods picker: search the catalogue, collect goods with price and quantity in the
// operator's basket (jxc_tempspxf), and move the basket into the document in one step.
#include <QDialog>

class DataGrid;
class GoodsClassTree;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

class TF_Cgjh_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Add(QWidget* parent = nullptr);

    QLineEdit* tkey = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSele = nullptr;
    QCheckBox* chkCk = nullptr;
    QCheckBox* chkGhs = nullptr;
    QTabWidget* cxPageControl1 = nullptr;
    DataGrid* cxGridView = nullptr;
    GoodsClassTree* DBTreeView = nullptr;
    DataGrid* cxGridGoods2View = nullptr;
    DataGrid* cxGrid1View = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnModi = nullptr;
    QPushButton* btnDel = nullptr;
    QMenu* menuGoods = nullptr;
    QAction* menuChkCk = nullptr;
    QAction* menuChkGhs = nullptr;
    QMenu* menuBasket = nullptr;

    DataGrid* activeGoodsGrid() const;
    void openBasket();  // the operator's basket, newest first

public Q_SLOTS:
    void FormActivate();
    void openGoodsList();  // the list of the active tab (algorithm 5)
    void tkeyChange();
    void btnSeleClick();   // 加入所选商品
    void btnAddClick();    // 添加新商品
    void btnModiClick();
    void btnDelClick();
    void deleteAllClick();  // 删除全部(&Z)
    void btnOKClick();
    void btnCancelClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void applyColumnRules();
    int openChild(QDialog* w);
    bool m_inChild = false;
    bool m_moved = false;  // the basket went into the document: closing asks nothing
};
