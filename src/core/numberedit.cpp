#include "core/numberedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {

QString plain(QString t) {
    t = t.trimmed();
    t.remove(QLatin1Char(','));
    if (t.startsWith(QStringLiteral("￥"))) t.remove(0, 1);
    else if (t.startsWith(QStringLiteral("-￥"))) t.remove(1, 1);
    return t;
}

// Digits with at most one point; no exponent, no words.
const QRegularExpression& decimalText() {
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return re;
}

}  // namespace

FiniteNumberValidator::FiniteNumberValidator(int decimals, bool allowNegative, QObject* parent)
    : QValidator(parent), m_decimals(decimals), m_allowNegative(allowNegative) {}

QValidator::State FiniteNumberValidator::validate(QString& input, int&) const {
    const QString t = plain(input);
    if (!m_allowNegative && t.startsWith(QLatin1Char('-'))) return Invalid;
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t == QLatin1String(".") ||
        t == QLatin1String("-.") || t == QLatin1String("+."))
        return Intermediate;
    if (!decimalText().match(t).hasMatch()) return Invalid;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (m_decimals >= 0 && dot >= 0 && t.size() - dot - 1 > m_decimals) return Invalid;
    double v = 0;
    return readNumber(t, &v) ? Acceptable : Invalid;
}

void setNumberValidator(QLineEdit* edit, int decimals, bool allowNegative) {
    if (edit) edit->setValidator(new FiniteNumberValidator(decimals, allowNegative, edit));
}

bool readNumber(const QString& text, double* value) {
    const QString t = plain(text);
    if (!decimalText().match(t).hasMatch()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) >= kNumberLimit) return false;
    *value = v;
    return true;
}
