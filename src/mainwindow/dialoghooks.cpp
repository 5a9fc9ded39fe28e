#include "mainwindow/dialoghooks.h"

#include "core/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_import.h"

void installDialogHooks() {
    // The import is made once and kept; the audit dialog is made for each use (its caller deletes it).
    TF_Cgjh::importDialogHook = [] { return form<TF_Cgjh_Import>(); };
    TF_Cgjh::auditDialogHook = [] { return new TF_Cgjh_Check(); };
}
