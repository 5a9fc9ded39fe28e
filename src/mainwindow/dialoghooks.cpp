#include "mainwindow/dialoghooks.h"

#include "core/appglobals.h"
#include "core/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_import.h"
#include "sales/spxs.h"
#include "sales/spxs_check.h"
#include "sales/spxs_import.h"

void installDialogHooks() {
    // The import is made once and kept; the audit dialog is made for each use (its caller deletes it).
    TF_Cgjh::importDialogHook = [] { return form<TF_Cgjh_Import>(); };
    TF_Cgjh::auditDialogHook = [] { return new TF_Cgjh_Check(); };
    // The sales import reads the sale's new number from PassResult.
    TF_Spxs::importDialogHook = [] {
        G.PassResult = form<TF_Spxs>()->number();
        return form<TF_Spxs_Import>();
    };
    TF_Spxs::auditDialogHook = [] { return new TF_Spxs_Check(); };
}
