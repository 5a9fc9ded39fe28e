/*
 * Configures the shared report form for the supplier side; unlike the list forms, no entry kind is
 * passed.
 */
#include "accounts/yfkgl.h"

TF_Yfkgl::TF_Yfkgl(QWidget* parent) : AccountReportForm(AccountSide::supplier(), parent) {
    setObjectName(QStringLiteral("F_Yfkgl"));
}
