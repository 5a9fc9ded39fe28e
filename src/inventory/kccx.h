#pragma once
#include <QDialog>
#include <QVariantMap>

class DataGrid;
class GoodsClassTree;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The stock query ("库存查询"): stock, cost and value of every goods item, filtered by class, text and
// a stock range; goods below their minimum stock in red.
class TF_Kccx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx(QWidget* parent = nullptr);

    QLineEdit* tsplb;
    QLineEdit* tkey;
    QCheckBox* chkKc;
    QSpinBox* tkc1;
    QSpinBox* tkc2;
    QPushButton* btnSearch3;
    QFrame* RzPanel_GClass;
    GoodsClassTree* DBTreeView;
    QPushButton* btnOk2;
    QPushButton* btnExit2;
    DataGrid* cxGridView;
    QPushButton* btn_Prin;
    QPushButton* btn_Export;
    QPushButton* btn_Exit;
    QPushButton* btn_Ckmx;

    // The statement of the query for a class code, key and optional stock range (bound values in `params`).
    static QString querySql(bool withRange, QVariantMap& params, const QString& gcSn, const QString& key, int from,
                            int to);

public Q_SLOTS:
    void FormActivate();
    void btnSearch3Click();
    void tsplbClick();
    void btnOk2Click();
    void btnExit2Click();
    void tkeyKeyUp();
    void chkKcClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_CkmxClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_gcSn;
    bool m_inChild = false;
};
