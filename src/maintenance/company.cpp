/*
 * Builds, fills and stores the four company edits shared by two windows; load and write both
 * address the lowest-id row of jxc_company, so they always act on the same row.
 */
#include "maintenance/company.h"

#include "core/datamodule.h"
#include "core/helpers.h"

#include <QFormLayout>
#include <QLineEdit>

void CompanyEdits::build(QWidget* parent, QFormLayout* form) {
    // Each edit is capped at the given length: 32 characters for the name, short name and phone,
    // and 128 for the address.
    auto edit = [parent](const char* name, int len) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(len);
        return e;
    };
    tname = edit("tname", 32);
    tjc = edit("tjc", 32);
    ttele = edit("ttele", 32);
    taddress = edit("taddress", 128);
    form->addRow(QStringLiteral("公司全名："), tname);
    form->addRow(QStringLiteral("公司简名："), tjc);
    form->addRow(QStringLiteral("联系电话："), ttele);
    form->addRow(QStringLiteral("联系地址："), taddress);
}

void CompanyEdits::load() {
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company order by id limit 1"));
    q.open();
    // With no company row, all four edits are emptied rather than keeping earlier text.
    const bool row = !q.isEmpty();
    tname->setText(row ? q.asString(QStringLiteral("c_name")) : QString());
    tjc->setText(row ? q.asString(QStringLiteral("c_jc")) : QString());
    ttele->setText(row ? q.asString(QStringLiteral("c_tele")) : QString());
    taddress->setText(row ? q.asString(QStringLiteral("c_address")) : QString());
}

void CompanyEdits::write() const {
    // With an empty jxc_company the subquery yields NULL, id=NULL matches nothing, and no row is
    // written.
    execSql(QStringLiteral("update jxc_company set c_name=:n,c_jc=:j,c_tele=:t,c_address=:a "
                           "where id=(select min(id) from jxc_company)"),
            {{QStringLiteral("n"), safeSqlTextLite(tname->text().trimmed())},
             {QStringLiteral("j"), safeSqlTextLite(tjc->text().trimmed())},
             {QStringLiteral("t"), safeSqlTextLite(ttele->text().trimmed())},
             {QStringLiteral("a"), safeSqlTextLite(taddress->text().trimmed())}});
}
