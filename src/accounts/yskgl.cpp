/*
 * Configures the shared report form for the customer side; unlike the list forms, no entry kind is
 * passed.
 */
#include "accounts/yskgl.h"

TF_Yskgl::TF_Yskgl(QWidget* parent) : AccountReportForm(AccountSide::customer(), parent) {
    setObjectName(QStringLiteral("F_Yskgl"));
}
