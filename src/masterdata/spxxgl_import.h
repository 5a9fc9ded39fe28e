#pragma once
// "导入商品信息": goods into jxc_goods, all into one goods class without sub-classes.
#include "masterdata/goodsops.h"
#include "masterdata/mappedimport.h"

#include <memory>

class GoodsClassTree;
class DataQuery;

class TF_Spxxgl_Import : public MappedImportDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Import(QWidget* parent = nullptr);

    QWidget* introPage;
    QWidget* classPage;
    GoodsClassTree* classTree;
    QLabel* lblClass;
    QPushButton *btnStart, *btnNextClass;
    QCheckBox* cbAutoSn;
    QCheckBox* cbNoDupName;

    void chooseClass(const QString& name);  // clicks the node with that text

public Q_SLOTS:
    void FormActivate() override;

protected:
    QVector<MappedRow> candidates() override;
    QSet<QString> existingKeys() const override;
    QString refusal(const MappedRow& row, const QSet<QString>& known) const override;
    QStringList keys(const MappedRow& row) const override;
    QString importRow(MappedRow& row, const QSet<QString>& known) override;
    void beforeImport() override;
    void beginPlan() override;
    QString plannedText(MappedRow& row, bool imported, const QSet<QString>& known) override;
    void afterImport() override;

private:
    void classClicked();
    QString numberProblem(int sheetRow) const;
    DataQuery* m_classQuery;
    QString m_gcCid, m_gcSn;
    qlonglong m_nextCode = 0;
    qlonglong m_planCode = 0;  // the preview's next numbered code
    std::unique_ptr<GoodsWriter> m_writer;
    QSet<QString> m_dictionaries;  // "table:text" of the unit, model and colour texts held
    struct Columns {  // sheet columns of the target columns (-1 none), taken when the list is built
        int sn = -1, name = -1, dw = -1, gg = -1, color = -1, sccs = -1, bz = -1;
        int numbers[6] = {-1, -1, -1, -1, -1, -1};  // in the order of the number checks
    } m_cols;
};
