#pragma once
// The layout and behaviour that the goods add and modify dialogs share: the goods fields, the class
// panel, the unit/colour/shelf boxes with their dictionary windows, the cost fields, the ingredient
// lines with their goods picker, and the picture button.
#include <QDialog>

class DataGrid;
class GoodsClassTree;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

class GoodsDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit GoodsDialogBase(QWidget* parent = nullptr);
    using QDialog::setVisible;

    // Goods fields.
    QLineEdit* gc_name;
    QPushButton* btnClass;
    QLineEdit* g_sn;
    QLineEdit* g_name;
    QLineEdit* gg_name;
    QComboBox* ComDw;
    QComboBox* comColor;
    QLabel* lColor;
    QComboBox* comHjxx;
    QLabel* lHuojia;
    QLineEdit* g_sccs;
    QLabel* lChandi;
    QLineEdit* g_bz;
    QSpinBox* g_zdkc;
    QDoubleSpinBox* g_jj;
    QDoubleSpinBox* g_sj;
    QDoubleSpinBox* g_sj1;
    QDoubleSpinBox* g_sj2;
    QDoubleSpinBox* g_sj3;
    QDoubleSpinBox* g_sj4;
    QDoubleSpinBox* g_sj5;
    QDoubleSpinBox* g_kc;
    QDoubleSpinBox* g_pjjj;
    QDoubleSpinBox* tcbze;
    QCheckBox* chkZp;
    QCheckBox* chkTssp;
    QPushButton* btnUpload;
    QPushButton* btnSave;
    QPushButton* btnExit;

    // Ingredients.
    QGroupBox* RzGroupBox_Pl;
    QLineEdit* tspbh;
    QPushButton* btnGoodsSele;
    QPushButton* btnAddOld;
    QPushButton* btnModi;
    QPushButton* btnDele;
    QPushButton* btnInOut;
    QPushButton* btnImport;
    DataGrid* cxGridPl;

    // Class panel.
    QFrame* RzPanel_Class;
    GoodsClassTree* DBTreeView;
    QPushButton* btnClassMenu;
    QPushButton* btnClassOK;
    QPushButton* btnClassExit;
    QMenu* classMenu;
    QAction* btnAdd;
    QAction* btnRename;
    QAction* btnDel;

    // Goods picker panel.
    QFrame* RzPanel_Goods;
    DataGrid* cxGridGoods;
    QPushButton* btnOK2;
    QPushButton* btnGExit;

    // The class chosen for the goods.
    QString gcSn() const { return m_gcSn; }
    QString gcCid() const { return m_gcCid; }
    QString pickerMode() const { return m_pickerMode; }

public Q_SLOTS:
    virtual void FormActivate() = 0;
    virtual bool saveValue() = 0;
    virtual void setGoodsSN() = 0;
    void setVisible();       // colour, shelf and origin fields by the settings
    void setTreeButton();    // the class menu's items for the selected node

    void btnSaveClick();
    void btnExitClick();
    void btnClassClick();
    void btnClassOKClick();
    void btnClassExitClick();
    void btnClassMenuClick();
    void btnAddClick();     // 创建类别
    void btnRenameClick();  // 重命名
    void btnDelClick();     // 删除类别
    void chkTsspClick();
    void btnUploadClick();
    void ComDwChange(int index);
    void comColorChange(int index);
    void comHjxxChange(int index);

    void btnAddOldClick();
    void btnGoodsSeleClick();
    void btnInOutClick();
    void btnModiClick();
    void btnDeleClick();
    void btnImportClick();
    void tspbhKeyUp();
    void btnOK2Click();
    void btnGExitClick();

protected:
    // Which name this dialog writes into GoodsAddCaller for the dictionary windows.
    virtual QString callerName() const = 0;
    // Opens a child window through showForm; the activation that follows its return is not a new start.
    int openChild(QDialog* child);
    bool returningFromChild() const { return m_childDepth > 0; }

    void fillCombos(bool selectFirstShelf);
    void applyFormats();
    void openPlxx(const QString& productSn, bool ownLinesOnly);
    void showClassPanel();
    void showGoodsPicker(const QString& sql);
    void setChosenClass(const QString& name, const QString& sn, const QString& cid);
    // A combo box's text as the goods row stores it ("" for the add-new entry or no choice).
    static QString comboValue(const QComboBox* combo);
    // Selects the entry equal to the text; a text no longer in the list is kept as an entry of its own.
    static void selectComboText(QComboBox* combo, const QString& text);
    void recalcTotalCost();
    void recalcAverageCost();

    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    QString m_gcSn;
    QString m_gcCid;
    QString m_pickerMode = QStringLiteral("0");
    bool m_costBusy = false;
    int m_childDepth = 0;

private:
    void openDictionary(QComboBox* combo, int which);
    void placePanels();
};
