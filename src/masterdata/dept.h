/*
 * Declares the department list window, which adds a modify button and its own right check,
 * add-dialog setup and refill on top of DictListWindow.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Departments ("部门管理"), also a function of the main window.
class TF_Dept : public DictListWindow {
    Q_OBJECT
public:
    explicit TF_Dept(QWidget* parent = nullptr);

    QPushButton* btn_Modi;

public Q_SLOTS:
    void btn_ModiClick();
    void refill() override;

protected:
    bool mayChange() const override;
    QDialog* addDialog() override;
    void runAddDialog() override;
    bool deleteCurrent() override;
    QList<DictCaller> callers() const override;
    void fillCallerCombo(QComboBox* combo) override;
};
