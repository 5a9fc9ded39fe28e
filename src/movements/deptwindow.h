#pragma once
// What the production and department windows share: the department stands where the other kinds
// have their partner, lines are valued at the goods' average cost, and the line dialogs show no
// purchase history.
#include "documents/docwindow.h"
#include "documents/linedialogs.h"

class DeptDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    // The department as the partner: picked from jxc_dept, written to de_sn.
    static DocPartnerShape department(const QString& caption);
    // The standard shape of a department document: the department picked from its combo (with
    // "添加新部门..."), the query tab filtered by department, the texts both kinds share.
    static DocWindowShape departmentShape(DocKindId kind, const QString& caption);

protected:
    DeptDocumentWindow(const QString& addCaller, QWidget* parent);
    // build() with the department's own search hint.
    void buildDept(const DocWindowShape& shape);
    QDialog* partnerAddForm() override;  // the department window
    double barcodePrice(const QString& goods) override;

private:
    QString m_addCaller;
};

class AverageCostLineDialog : public DocLineDialog {
    Q_OBJECT
protected:
    explicit AverageCostLineDialog(QWidget* parent) : DocLineDialog(parent) {}
    // After build(): the history grid goes; a department line's cost is not typed.
    void finishBuild(bool costReadOnly);
    // No purchase history; the window in hand sets the caption and kind.
    void openHistory(const QString& goods, const QString& partner) override;
    double proposedPrice(DataQuery* goods) override;
};
