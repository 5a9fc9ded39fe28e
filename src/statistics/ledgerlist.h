#pragma once
// One list window over the stock ledger, described by data: which kinds it lists for a trading partner
// and for a department, its columns, filter items and print. The seven statistics lists
// (ledgerlists.h) are this window with their own description.
#include "core/datagrid.h"
#include "core/report.h"
#include "statistics/statwindow.h"

#include <QList>
#include <QPair>
#include <QStringList>

class DataGrid;
class FloatingPanel;
class StatBarChart;
class QLabel;
class QMenu;

struct LedgerListShape {
    QString formName;       // "F_Rktj"
    QString caption;        // "入库统计表"
    int width = 974;
    int height = 568;
    QString partnerLabel;   // "供货商/部门："
    bool customers = false;     // the partner list: customers (else suppliers)
    bool departments = true;    // departments join the partner list, coded "d" + de_sn
    bool pickerMatchesCode = true;  // the picker's text also matches 编号
    QStringList tradingKinds;   // kinds listed for a supplier or customer ("cj")
    QStringList deptKinds;      // kinds listed for a department ("sc")
    QList<QPair<QString, QString>> filterItems;  // "数据过滤" items: text, kind ("" every row)
    QList<GridColumn> columns;
    QStringList costColumns;    // hidden without the cost right
    QStringList sumColumns;
    bool profit = false;        // glcbj and xslr computed for each row
    bool monthChart = false;    // 销售额 and 毛利 per month of the shown rows
    // The list print: the built-in layout, replaced by report/<printTemplate>.html when given and present.
    QString printTemplate;
    QList<ReportColumn> printColumns;
    bool printLandscape = false;
    bool titleVariable = false;  // the print gets the window's caption as `title`
};

class LedgerListWindow : public StatWindow {
    Q_OBJECT
public:
    LedgerListWindow(const LedgerListShape& shape, QWidget* parent);
    const LedgerListShape& shape() const { return m_shape; }

    // The partner the next query restricts to ("" every partner; "d..." a department).
    QString partnerCode() const { return m_partnerSn; }
    // The print over every loaded row (the kind filter does not apply).
    void preparePrint(Report& report) const;
    // The caption, and with it the print's title, for this opening ("发货成本统计").
    void setCaption(const QString& caption);

    QLineEdit* tGhsName = nullptr;
    QToolButton* btnGhsSele = nullptr;
    DataGrid* cxGrid1View = nullptr;      // Q_Rktj
    FloatingPanel* RzPanel_Ghs = nullptr;
    DataGrid* cxGridGhsView = nullptr;    // the partner list
    QPushButton* btnGhsOK = nullptr;
    QPushButton* btnGhsExit = nullptr;
    QPushButton* btn_ChaKan = nullptr;
    QPushButton* btn_GuoLv = nullptr;
    QMenu* filterMenu = nullptr;
    QPushButton* btn_Prin = nullptr;
    QPushButton* btn_Export = nullptr;
    QPushButton* btn_Exit = nullptr;
    QMenu* gridMenu = nullptr;            // 复制单据号(&Z)
    StatBarChart* chart = nullptr;          // with monthChart only

public Q_SLOTS:
    void FormActivate();
    void btnGhsSeleClick();     // shows the partner panel
    void tGhsNameChange();      // a key released in the partner name: the panel, filtered
    void btnGhsOKClick();       // 确定(F5): takes the panel's current partner and queries
    void btnGhsExitClick();     // 退出(Esc): hides the panel
    void setKindFilter(const QString& kind);  // "数据过滤": "" every row
    void btn_ChaKanClick();     // the current row's document, previewed as its own window prints it
    void btn_PrinClick();
    void btn_ExportClick();
    void copyDjh();             // 复制单据号(&Z)

protected:
    void runQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void placePanel();
    void redrawChart();

    const LedgerListShape& m_shape;
    QString m_partnerSn;
};

// The base name of a document print by number prefix, as the document's own window prints it
// ("CJ" → cgjh, or cgjh2 without the cost right); "" for a prefix that has no document window.
QString documentPrintBase(const QString& prefix, bool costRight);
