#pragma once
#include "masterdata/goodsdialog.h"

// Modifies the goods on the current row of the catalogue ("修改商品").
class TF_Spxxgl_Modi : public GoodsDialogBase {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Modi(QWidget* parent = nullptr);

    QString goodsId() const { return m_id; }

public Q_SLOTS:
    void FormActivate() override;
    bool saveValue() override;
    void setGoodsSN() override;

protected:
    QString callerName() const override { return QStringLiteral("spxxgl_modi"); }

private:
    QString m_id;
    QString m_oldSn;
};
