#pragma once
// The two line dialogs every stock-document kind shares: the goods picker (catalogue list and class
// tree on the left, the operator's basket jxc_tempspxf on the right, moved into the document in one
// step) and the line dialog (one goods item with its recent purchases; price, quantity, amount and
// note for a basket row or a document line). Both are driven by a DocLineShape; a kind's dialogs are
// thin subclasses that call build() from their constructor and answer the hooks below.
//
// Modes (G.FormMode) of the line dialog, with base the kind's base name ("cgjh"):
//   base            the selected unsaved line of the window (its shape.lineQuery)
//   base+"_new"     a new line of the new document (after "新商品添加")
//   base+"_add"     a new basket row (the picker)
//   base+"_modi"    the selected basket row
//   base+"_modish"  the selected line of the selected unaudited document (the window's pending lines)
// G.PassCaller base+"_wsh" means the picker works on the selected unaudited document.
#include "books/docengine.h"
#include "core/datagrid.h"

#include <QDialog>
#include <QSize>
#include <QVariantMap>
#include <functional>

class DataGrid;
class DataQuery;
class DocumentWindow;
class GoodsClassTree;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

struct DocLineShape {
    DocKindId kind = DocKindId::Cgjh;
    QString base;  // "cgjh"
    QString pickerObjectName, pickerTitle;  // "F_Cgjh_Add", "增加商品(采购进货)"
    QString dialogObjectName, dialogTitle;  // "F_Cgjh_Sele", "商品信息(采购进货)"
    QString goodsQuery = QStringLiteral("Q_GoodsJh");  // the picker's goods list
    QString selectHint;           // tooltip of "加入所选商品"
    bool newGoods = true;         // "添加新商品" in the picker
    bool goodsFilters = true;     // the picker's two check boxes and the goods context menu
    QString priceCaption = QStringLiteral("参考进价：");
    bool amountField = true;      // the line dialog's amount field (else the amount is price × quantity)
    bool lastPrice = true;        // the line dialog's "上次进价"
    bool priceAlwaysProposed = false;  // an edited line takes the proposed price again, not its own
    // The goods grids' price column and the basket's price caption.
    GridColumn goodsPriceColumn{QStringLiteral("g_jj"), QStringLiteral("参考进价"), GridFormat::Money, 80};
    QString basketPriceCaption = QStringLiteral("进价");
    // The default goods list: one more condition on the goods (program text, e.g. "g_iszp<>0") and
    // the count it is ordered by, most first.
    QString goodsCondition;
    QString goodsOrder = QStringLiteral("g_cgpl");
    // A discount rate typed with the price (the line column, e.g. "ls_dzl"; "" none): amount =
    // price × rate × quantity. `rateFormat` is the basket's rate column format ("0.0000").
    QString rateColumn;
    QString rateFormat = QStringLiteral("0.0000");
    // Gift lines: only quantity and note are typed; price 0, rate 1 and this marker (t_zp) are written.
    QString giftMarker;
    // A new line starts at quantity 1 (else at the quantity of the dialog's last use).
    bool quantityStartsAtOne = false;
    // One refusal for a quantity of 0 or below ("" : "数量不能为0！" and "数量不能为负数！").
    QString badQuantityText;
    // The line dialog's history grid (default the purchases).
    QString historyQuery = QStringLiteral("Q_JhLs");
    QList<GridColumn> historyColumns{{QStringLiteral("j_jhrq"), QStringLiteral("供货日期"), GridFormat::Text, 90},
                                     {QStringLiteral("gl_djh"), QStringLiteral("单据号"), GridFormat::Text, 140},
                                     {QStringLiteral("jh_dj"), QStringLiteral("采购单价"), GridFormat::Money, 90},
                                     {QStringLiteral("jh_sl"), QStringLiteral("数量"), GridFormat::Quantity, 80},
                                     {QStringLiteral("jh_zje"), QStringLiteral("总金额"), GridFormat::Money, 100}};
    QStringList historySums{QStringLiteral("jh_sl")};
    QStringList historyCostColumns{QStringLiteral("jh_dj"), QStringLiteral("jh_zje")};
    // The question on closing the picker with collected goods.
    QString closeQuestion = QStringLiteral("当前单据还未保存，是否保存？");
    // Whether the prices typed are costs, shown only with "显示商品成本价" (qtcz 13); a sale's are not.
    bool pricesAreCosts = true;
    // ---- A count instead of a priced line (the stock-take) -------------------------------------
    bool priced = true;           // price, amount and last price typed and written
    bool history = true;          // the line dialog's history grid
    bool lineNotes = true;        // the line table has the note column t_ph
    QString quantityCaption = QStringLiteral("数量：");
    QSize dialogSize{640, 460};
    // A new line proposes the goods' stock as its quantity, and the basket keeps that stock in ts_dj.
    bool stockProposed = false;
    // The basket's columns and sums when they differ from the priced ones.
    QList<GridColumn> basketColumns;
    QStringList basketSums;
    // The operator's rights (checkRight of the security layer); set by every kind.
    std::function<bool(const QString& column, int position)> rightCheck;
    bool costRight() const;
};

// The SQL of a goods list with its bound values.
struct GoodsListSql {
    QString sql;
    QVariantMap params;
};

class DocLinePicker : public QDialog {
    Q_OBJECT
public:
    explicit DocLinePicker(QWidget* parent = nullptr);
    const DocLineShape& shape() const { return m_shape; }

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
    static void openOperatorBasket();
    // The partner whose goods the list may be limited to: the unaudited document's with
    // PassCaller base+"_wsh", else the new document's.
    QString listPartner();

public Q_SLOTS:
    void FormActivate();
    void openGoodsList();  // the list of the active tab
    void tkeyChange();
    void btnSeleClick();   // 加入所选商品
    void btnAddClick();    // 添加新商品
    void btnModiClick();
    void btnDelClick();
    void deleteAllClick();  // 删除全部(&Z)
    void btnOKClick();
    void btnCancelClick();

protected:
    void build(const DocLineShape& shape);

    // ---- Hooks a kind overrides -------------------------------------------------------------
    // The kind's document window and line dialog (kept forms); required.
    virtual DocumentWindow* documentWindow() = 0;
    virtual QDialog* lineForm() = 0;
    // The new-goods dialog of "添加新商品" (hands the code back in G.PassDocKind); null: none.
    virtual QDialog* newGoodsForm() { return nullptr; }
    // The goods the list offers: `classTab` the class tab with class code `classSn`; `search` the
    // typed text. Default: goods not disabled, never the balancing goods, most purchased first,
    // limited to the partner's goods when chkGhs is ticked.
    virtual GoodsListSql goodsListSql(bool classTab, const QString& classSn, const QString& search);
    // Whether the goods may be picked; shows the refusal itself. Default: every goods item.
    virtual bool acceptGoods(const QString& code) {
        Q_UNUSED(code);
        return true;
    }

    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

    DocLineShape m_shape;

private:
    void applyColumnRules();
    int openChild(QDialog* w);
    bool m_inChild = false;
    bool m_moved = false;  // the basket went into the document: closing asks nothing
};

class DocLineDialog : public QDialog {
    Q_OBJECT
public:
    explicit DocLineDialog(QWidget* parent = nullptr);
    const DocLineShape& shape() const { return m_shape; }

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
    QLabel* ltdzl = nullptr;
    QLineEdit* tdzl = nullptr;  // discount rate (with DocLineShape::rateColumn)
    QLabel* llzhj = nullptr;
    QLabel* lzhj = nullptr;     // price after discount
    DataGrid* cxGridLs = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Values as typed (an empty or unreadable field counts as 0).
    double price() const;
    double quantity() const;
    double amount() const;
    double rate() const;  // 1 without a rate field
    // The partner of the document the dialog works on (the selected unaudited one with PassCaller
    // base+"_wsh", else the new one).
    QString linePartner();

public Q_SLOTS:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    void priceOrQuantityChanged();
    void amountChanged();

protected:
    void build(const DocLineShape& shape);

    // ---- Hooks a kind overrides -------------------------------------------------------------
    // The kind's document window (a kept form); required.
    virtual DocumentWindow* documentWindow() = 0;
    // The history grid's rows (Q_JhLs) for the goods; `partner` the document's partner. Default:
    // the ten latest purchase lines, of that supplier only with cs_employ on.
    virtual void openHistory(const QString& goods, const QString& partner);
    // The proposed price from the goods row (QuerySelect). Default: by cs_cgdj (g_jj, g_scjj, g_pjjj).
    virtual double proposedPrice(DataQuery* goods);
    // Whether the quantity may be written; shows the refusal itself. Default: neither 0 nor below.
    virtual bool acceptQuantity(double q);
    // Questions before the line is written (cost, stock); false keeps the dialog open.
    virtual bool confirmLine(double price, double rate, double qty) {
        Q_UNUSED(price);
        Q_UNUSED(rate);
        Q_UNUSED(qty);
        return true;
    }

    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

    DocLineShape m_shape;

private:
    void setAmountText(double v);
    bool m_filling = false;
};
