#pragma once
// The production receipt ("生产入库") and the defective-goods return ("次品返工"): one window on the
// shared document window, the department standing where the other kinds have their partner.
#include "movements/deptwindow.h"

class ProductionWindow : public DeptDocumentWindow {
    Q_OBJECT
public:
    ProductionWindow(bool defectiveReturn, QWidget* parent);
    bool isReturn() const { return m_return; }

protected:
    QDialog* pickerForm() override;
    QDialog* lineForm() override;

private:
    bool m_return;
};

class TF_Scrk : public ProductionWindow {
    Q_OBJECT
public:
    explicit TF_Scrk(QWidget* parent = nullptr) : ProductionWindow(false, parent) {}
};

class TF_Sctk : public ProductionWindow {
    Q_OBJECT
public:
    explicit TF_Sctk(QWidget* parent = nullptr) : ProductionWindow(true, parent) {}
};
