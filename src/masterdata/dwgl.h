/*
 * Declares the unit-of-measure list window, which supplies only the member-specific hooks of
 * DictListWindow.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Units of measure ("单位管理").
class TF_Dwgl : public DictListWindow {
    Q_OBJECT
public:
    explicit TF_Dwgl(QWidget* parent = nullptr);

protected:
    QDialog* addDialog() override;
    bool deleteCurrent() override;
    QList<DictCaller> callers() const override;
    void fillCallerCombo(QComboBox* combo) override;
};
