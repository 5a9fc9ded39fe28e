#include "masterdata/ghsgl.h"

#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_search.h"

#if __has_include("masterdata/ghsgl_import.h")
#include "masterdata/ghsgl_import.h"
#define JXC_HAVE_GHSGL_IMPORT 1
#endif

TF_Ghsgl::TF_Ghsgl(QWidget* parent) : PartnerListForm(PartnerSide::supplier(), parent) {
    setObjectName(QStringLiteral("F_Ghsgl"));
}

QDialog* TF_Ghsgl::addDialog() { return form<TF_Ghsgl_Add>(); }
QDialog* TF_Ghsgl::modiDialog() { return form<TF_Ghsgl_Modi>(); }
QDialog* TF_Ghsgl::searchDialog() { return form<TF_Ghsgl_Search>(); }

void TF_Ghsgl::openImport() {
#ifdef JXC_HAVE_GHSGL_IMPORT
    showForm(form<TF_Ghsgl_Import>());
#else
    msgInfo(QStringLiteral("该功能尚未开放！"));
#endif
}
