/*
 * Dialog that adds one unit name. DictAddDialog gets the caption, the field label and a
 * 32-character limit. saveName stores the entered name as a new unit.
 */
#include "masterdata/dwgl_add.h"

#include "core/datamodule.h"
#include "core/helpers.h"

TF_Dwgl_Add::TF_Dwgl_Add(QWidget* parent) : DictAddDialog(QStringLiteral("增加单位"), QStringLiteral("单位名称："), 32, parent) {
    setObjectName(QStringLiteral("F_Dwgl_Add"));
}

bool TF_Dwgl_Add::saveName(const QString& name) {
    // Takes a fresh dw_sn from getNewSn, inserts the row, then reopens Q_Dw so lists bound to that
    // query show the new unit before true is returned.
    const QString sn = getNewSn(QStringLiteral("jxc_dw"), QStringLiteral("dw_sn"));
    execSql(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values (:sn,:name)"),
            {{QStringLiteral("sn"), sn}, {QStringLiteral("name"), name}});
    F_DataModule->query(QStringLiteral("Q_Dw"))->open();
    return true;
}
