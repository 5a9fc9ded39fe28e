#pragma once
#include <QDialog>

class DataGrid;
class GoodsClassTree;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;

// The goods catalogue ("商品信息管理"): the class tree and the goods list.
class TF_Spxxgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl(QWidget* parent = nullptr);

    QLineEdit* tname;
    QPushButton* btnSearch;
    GoodsClassTree* DBTreeView;
    QPushButton* btnAdd2;
    QPushButton* btnModi2;
    QPushButton* btnDele2;
    QPushButton* btnExport2;
    QPushButton* btnImport2;
    QPushButton* btn_Prin;
    QPushButton* btnExit2;
    QLineEdit* tkey;
    QPushButton* btnSearch2;
    QCheckBox* chkDisp;
    DataGrid* cxGridView;

    QMenu* classMenu;
    QAction* btnAdd;
    QAction* btnRename;
    QAction* btnDel;
    QMenu* goodsMenu;
    QAction* btnRModi;
    QAction* btnRDel;
    QAction* btnRForbid;
    QAction* btnRModiJm;
    QAction* btnRDispGoods;
    QAction* btnRPrinSele;
    QAction* btnRPrinAll;
    QAction* btnRPrinGoods;

    // The SQL condition of the current list filter, for tests and the print ("" when none).
    QString filterDescription() const;

public Q_SLOTS:
    void FormActivate();
    void TF_Spxxgl_filterGoods(const QString& classSn);  // the class and all its sub-classes

    void DBTreeViewClick();
    void tnameKeyPress();
    void btnSearchClick();
    void prepareClassMenu();  // what a right click on the tree does before the menu opens
    void btnAddClick();
    void btnRenameClick();
    void btnDelClick();

    void btnAdd2Click();
    void btnModi2Click();
    void btnDele2Click();
    void btnExport2Click();
    void btnImport2Click();
    void btn_PrinClick();
    void btnExit2Click();
    void tkeyChange();
    void btnSearch2Click();
    void chkDispClick();

    void prepareGoodsMenu();  // what a right click on the grid does before the menu opens
    void btnRModiClick();
    void btnRDelClick();
    void btnRForbidClick();
    void btnRModiJmClick();
    void btnRDispGoodsClick();
    void btnRPrinSeleClick();
    void btnRPrinAllClick();
    void btnRPrinGoodsClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    enum class Filter { None, Class, Key };
    void openGoods();  // the active or forbidden goods, with the current filter
    void applyColumns();
    void locateGoods(const QString& id);
    bool hasGoods() const;
    QString currentGoods(const QString& field) const;
    void findClass(const QString& text, bool fallbackToRoot);
    void printGoodsList();
    void printLabels(const QString& id);  // "" for all goods
    int openChild(QDialog* child);

    Filter m_filter = Filter::None;
    QString m_filterText;
    int m_childDepth = 0;
    bool m_selecting = false;
};
