#pragma once
#include "masterdata/goodsdialog.h"
#include "masterdata/goodsops.h"

// Adds goods ("增加商品"); stays open after each save, ready for the next item of the same class.
class TF_Spxxgl_Add : public GoodsDialogBase {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Add(QWidget* parent = nullptr);

    // The class the catalogue has selected, taken as the new goods' class on the next activation
    // (-1: none; the root is no class).
    int presetClassCid = -1;

public Q_SLOTS:
    void FormActivate() override;
    bool saveValue() override;
    void setGoodsSN() override;
    void setValue();  // empties the form for the next goods item (the class stays)

protected:
    QString callerName() const override { return QStringLiteral("spxxgl_add"); }
    // The checks every new goods item passes (class, code, name, unsafe or duplicate code); false after
    // the refusal was shown.
    bool checkNewGoods();
    // The goods record as the form shows it; the wholesale prices are left to the caller.
    GoodsRecord recordFromForm() const;
};
