#pragma once
// "导入商品信息": goods into jxc_goods, all into one goods class without sub-classes.
#include "masterdata/mappedimport.h"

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
    QString refusal(const MappedRow& row, const QSet<QString>& pending) const override;
    QStringList keys(const MappedRow& row) const override;
    QString importRow(MappedRow& row) override;
    void beforeImport() override;

private:
    void classClicked();
    QString numberProblem(int sheetRow) const;
    DataQuery* m_classQuery;
    QString m_gcCid, m_gcSn;
    qlonglong m_nextCode = 0;
};
