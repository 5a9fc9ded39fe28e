#pragma once
// The department requisition ("部门领用") and department return ("部门退回"): one window on the
// shared document window, the department standing where the other kinds have their partner; the
// requisition also takes a whole kit at once (F3).
#include "movements/deptwindow.h"

class DepartmentWindow : public DeptDocumentWindow {
    Q_OBJECT
public:
    DepartmentWindow(bool departmentReturn, QWidget* parent);
    bool isReturn() const { return m_return; }

public Q_SLOTS:
    // "材料套料领用(F3)": the chosen kit's components replace every line of the new requisition.
    void kitRequisition();

public:

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;

private:
    bool m_return;
};

class TF_Bmly : public DepartmentWindow {
    Q_OBJECT
public:
    explicit TF_Bmly(QWidget* parent = nullptr) : DepartmentWindow(false, parent) {}
};

class TF_Bmth : public DepartmentWindow {
    Q_OBJECT
public:
    explicit TF_Bmth(QWidget* parent = nullptr) : DepartmentWindow(true, parent) {}
};
