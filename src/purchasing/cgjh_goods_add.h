#pragma once
// New goods while purchasing: the goods add dialog without wholesale prices, which hands the new
// code back in PassDocKind and closes after one save.
#include "masterdata/spxxgl_add.h"

class TF_Cgjh_Goods_Add : public TF_Spxxgl_Add {
    Q_OBJECT
public:
    explicit TF_Cgjh_Goods_Add(QWidget* parent = nullptr);

public Q_SLOTS:
    void FormActivate() override;
    bool saveValue() override;

protected:
    QString callerName() const override { return QStringLiteral("cgjh_goods_add"); }
};
