/*
 * Declares the shelf list window, a DictListWindow with its own add dialog, delete rule, caller
 * list and combo refill.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Shelves ("货架信息").
class TF_HJxx : public DictListWindow {
    Q_OBJECT
public:
    explicit TF_HJxx(QWidget* parent = nullptr);

protected:
    QDialog* addDialog() override;
    bool deleteCurrent() override;
    QList<DictCaller> callers() const override;
    void fillCallerCombo(QComboBox* combo) override;
};
