#pragma once
// The goods picker of the production receipt and the defective-goods return (G.PassDocKind tells
// which window it works for), and the line description both production dialogs share.
#include "documents/linedialogs.h"

class TF_Scrk_Add : public DocLinePicker {
    Q_OBJECT
public:
    explicit TF_Scrk_Add(QWidget* parent = nullptr);

protected:
    DocumentWindow* documentWindow() override;
    QDialog* lineForm() override;
};

DocLineShape productionLineShape();
// The production window the dialogs work for, by G.PassDocKind ("sctk": the return); sets the kind.
DocumentWindow* productionWindow(DocLineShape& shape);
