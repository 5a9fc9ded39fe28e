#pragma once
// The gate every figure passes before the books store it: a quantity, price, amount, rate or paid
// figure is a finite number of sane size, and a line quantity is positive as entered. Qt's toDouble
// accepts "nan", "inf" and "1e400"; such a value must never reach a ledger, where it would turn
// running balances and average costs into NULL or Inf for every later row.
#include "books/docengine.h"
#include "core/numberedit.h"

#include <QList>
#include <QString>
#include <QVariant>

// Every stored figure stays below this in size.
inline constexpr double kFigureLimit = kNumberLimit;

enum class FigureRule {
    Any,          // any sane figure (amounts, prices, returns' negative totals)
    Positive,     // a line quantity as entered
    NotNegative,  // a counted quantity
};

struct Figure {
    QString field;   // as the operator knows it: "数量", "单价", "金额", "实付金额"
    QVariant value;  // a number, or text as typed / read from a file
    FigureRule rule = FigureRule::Any;
};

// Finite and |x| < kFigureLimit.
bool saneFigure(double x);
// The refusal of the first figure that may not be stored, naming the field and `where`
// ("单据‘CJ…’", "应收款登记"); "" when all may be stored.
QString figureRefusal(const QString& where, const QList<Figure>& figures);

// The lines (price, quantity, amount) and header amounts of a stored document, checked set-based;
// the refusal names the document, the goods and the field. The balancing line keeps its own rule
// (any sane amount, quantity 0).
// `headerAmounts`: the header's amount columns as read already (readHeader), else they are read here.
QString documentFigureRefusal(DocKindId kind, const QString& djh, const QVariantMap* headerAmounts = nullptr);
// The operator's basket lines (jxc_tempspxf) before they move into a document of this kind.
QString basketFigureRefusal(DocKindId kind, const QString& djh);
// The header fields a save is about to write (the kind's amount columns, and any number given).
QString headerFigureRefusal(DocKindId kind, const QString& djh, const QVariantMap& fields);
