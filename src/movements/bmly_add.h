#pragma once
// The goods picker of the department requisition and return (G.PassDocKind tells which window it
// works for), and the line description both department dialogs share.
#include "documents/linedialogs.h"

class TF_Bmly_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Bmly_Add(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
};

DocLineShape departmentLineShape();
// The department window the dialogs work for, by G.PassDocKind ("bmth": the return); sets the kind.
DocumentWindow* departmentWindow(DocLineShape& shape);
