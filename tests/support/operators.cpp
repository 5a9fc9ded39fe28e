/*
 * Writes roles and operators straight into the tables and switches the session's globals. makeRole
 * fills each rights column with the caller's string, or with zeros of that column's length.
 * makeOperator stores the password through hashPassword. actAs sets CurrentAdmin and looks up that
 * operator's role.
 */
#include "support/operators.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "security/password.h"

QString rightsString(int length, std::initializer_list<int> granted) {
    QString s(length, QLatin1Char('0'));
    for (int p : granted)
        if (p >= 1 && p <= length) s[p - 1] = QLatin1Char('1');
    return s;
}

QString makeRole(const QString& name, const QHash<QString, QString>& strings) {
    const QString sn = getNewSn(QStringLiteral("jxc_role"), QStringLiteral("r_sn"));
    auto str = [&](const char* col, int len) {
        const QString c = QString::fromLatin1(col);
        // A supplied string is stored as given, with no check of its length.
        return strings.contains(c) ? strings.value(c) : rightsString(len);
    };
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,wlzk,qtcz,rcgl) "
                           "values (:sn,:n,:a,:b,:c,:d,:e,:f,'')"),
            {{QStringLiteral("sn"), sn},
             {QStringLiteral("n"), name},
             {QStringLiteral("a"), str("cggl", 11)},
             {QStringLiteral("b"), str("xsgl", 11)},
             {QStringLiteral("c"), str("kcgl", 4)},
             {QStringLiteral("d"), str("tjgl", 7)},
             {QStringLiteral("e"), str("wlzk", 7)},
             {QStringLiteral("f"), str("qtcz", 13)}});
    return sn;
}

QString makeOperator(const QString& name, const QString& rSn, const QString& password) {
    const QString sn = getNewSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd) values (:sn,:n,:r,0,:p)"),
            {{QStringLiteral("sn"), sn},
             {QStringLiteral("n"), name},
             {QStringLiteral("r"), rSn},
             {QStringLiteral("p"), hashPassword(password)}});
    return sn;
}

void actAs(const QString& name) {
    G.CurrentAdmin = name;
    // The role comes from the jxc_admin row with that name, so the operator must exist before
    // actAs.
    G.CurrentRoleSn =
        getSqlValue(QStringLiteral("select r_sn from jxc_admin where a_name=:n"), {{QStringLiteral("n"), name}});
}
