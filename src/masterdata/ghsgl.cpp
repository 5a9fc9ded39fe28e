/*
 * Supplier list built on PartnerListForm with the supplier side. Its four hooks return the
 * supplier add, modify and search dialogs and the import window, each obtained through form<>.
 */
#include "masterdata/ghsgl.h"

#include "core/forms.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_search.h"

TF_Ghsgl::TF_Ghsgl(QWidget* parent) : PartnerListForm(PartnerSide::supplier(), parent) {
    setObjectName(QStringLiteral("F_Ghsgl"));
}

QDialog* TF_Ghsgl::addDialog() { return form<TF_Ghsgl_Add>(); }
QDialog* TF_Ghsgl::modiDialog() { return form<TF_Ghsgl_Modi>(); }
QDialog* TF_Ghsgl::searchDialog() { return form<TF_Ghsgl_Search>(); }

void TF_Ghsgl::openImport() { openImportWindow(form<TF_Ghsgl_Import>()); }
