#pragma once
// 进销存汇总表 and 进销存明细表: one filter bar (period, goods class, goods text, 统计本期), banded grids.
#include "statistics/jxcqueries.h"
#include "statistics/statwindow.h"

class DataGrid;
class FloatingPanel;
class GoodsClassTree;
class QCheckBox;
class QMenu;
class Report;
class StatBarChart;

class JxcWindow : public StatWindow {
    Q_OBJECT
public:
    JxcWindow(const QString& formName, const QString& caption, const QString& queryName, const QString& runText,
              QWidget* parent);

    JxcFilter filter() const;
    virtual void preparePrint(Report& report) const = 0;

    QLineEdit* tsplb = nullptr;            // the chosen class (read-only; a click shows the class panel)
    QCheckBox* chkBq = nullptr;            // 统计本期
    FloatingPanel* RzPanel_Class = nullptr;
    GoodsClassTree* treeClass = nullptr;   // over Q_GClass5
    QPushButton* btnClassOK = nullptr;
    QPushButton* btnClassExit = nullptr;
    DataGrid* cxGrid1 = nullptr;
    QPushButton* btn_Prin = nullptr;
    QPushButton* btn_Export = nullptr;
    QPushButton* btn_Exit = nullptr;

public Q_SLOTS:
    void FormActivate();
    void tsplbClick();      // shows the class panel
    void btnClassOKClick(); // 确定: the selected class (the root: every class), then the query
    void btnClassExitClick();
    void btn_PrinClick();
    void btn_ExportClick();

protected:
    void runQuery() override;
    virtual void afterQuery() {}
    virtual QStringList costColumns() const = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_queryName;
    QString m_classSn;
};

class TF_Jxchz : public JxcWindow {
    Q_OBJECT
public:
    explicit TF_Jxchz(QWidget* parent = nullptr);
    void preparePrint(Report& report) const override;

    StatBarChart* chart = nullptr;  // the 10 goods that went out most: 本期入库 and 本期出库 数量

protected:
    void afterQuery() override;
    QStringList costColumns() const override;
};

class TF_Jxcmx : public JxcWindow {
    Q_OBJECT
public:
    explicit TF_Jxcmx(QWidget* parent = nullptr);
    void preparePrint(Report& report) const override;
    QMenu* gridMenu = nullptr;  // 复制单据号(&Z)

public Q_SLOTS:
    void copyDjh();

protected:
    QStringList costColumns() const override;
};
