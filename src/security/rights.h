#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A right is one character of one of the role's permission strings in jxc_role: "1" grants it,
// anything else (or a missing character) denies it. Positions count from 1.
bool checkRight(const QString& column, int position);

// One leaf of the rights tree: the string it belongs to, its position, its label in the role
// dialogs, and the text of the refusal ("您没有权限进行" + refusal), empty when nothing refuses with it.
struct RightDef {
    QString column;
    int position;
    QString label;
    QString refusal;
};

// One group of the tree: its caption, its string and its leaves in position order.
struct RightGroup {
    QString caption;
    QString column;
    QList<RightDef> rights;
};

// The six groups in tree order: 入库管理 cggl (11), 出库管理 xsgl (11), 库存管理 kcgl (4),
// 统计报表 tjgl (7), 往来帐款 wlzk (7), 其它操作 qtcz (13).
const QList<RightGroup>& rightGroups();

// The refusal text of a right ("采购入库！"), or "" when the table gives none.
QString rightRefusalText(const QString& column, int position);

// The full refusal message: "您没有权限进行" + the right's refusal text.
QString refusalMessage(const QString& refusalText);

// A check the main window makes before it opens a window: any of `positions` of `column`
// suffices; when none is granted the operator sees "您没有权限进行" + `refusal`.
struct RightCheck {
    QString column;
    QList<int> positions;
    QString refusal;  // empty: the text of the first position
};

// Runs the checks in order; the first that fails shows its refusal and answers false.
bool requireRights(const QList<RightCheck>& checks);

// The first thing a handler that changes the books does: without the right the operator sees
// "您没有权限进行" + its refusal text (or "您没有此项操作权限！" where it has none) and it answers false.
bool requireRight(const QString& column, int position);
