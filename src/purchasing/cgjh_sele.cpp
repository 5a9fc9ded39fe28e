/*
 * Builds the purchase line dialog from purchaseLineShape and writes into the registered TF_Cgjh
 * window.
 */
#include "purchasing/cgjh_sele.h"

#include "core/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget* parent) : DocLineDialog(parent) { build(purchaseLineShape()); }

DocumentWindow* TF_Cgjh_Sele::documentWindow() { return form<TF_Cgjh>(); }
