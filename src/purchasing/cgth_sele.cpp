/*
 * Builds the purchase return line dialog from purchaseReturnLineShape and binds it to the
 * registered TF_Cgth window.
 */
#include "purchasing/cgth_sele.h"

#include "core/forms.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"

TF_Cgth_Sele::TF_Cgth_Sele(QWidget* parent) : DocLineDialog(parent) { build(purchaseReturnLineShape()); }

DocumentWindow* TF_Cgth_Sele::documentWindow() { return form<TF_Cgth>(); }
