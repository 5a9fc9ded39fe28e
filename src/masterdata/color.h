/*
 * Declares the colour list window, which supplies only the member-specific hooks of
 * DictListWindow.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Colours ("颜色管理").
class TF_Color : public DictListWindow {
    Q_OBJECT
public:
    explicit TF_Color(QWidget* parent = nullptr);

protected:
    QDialog* addDialog() override;
    bool deleteCurrent() override;
    QList<DictCaller> callers() const override;
    void fillCallerCombo(QComboBox* combo) override;
};
