#include "core/numberedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {

// Commas only as thousands grouping of the whole part: "1,234.5" yes, "1,2" or "12,34" no.
const QRegularExpression& groupedText() {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    return re;
}

QString withoutCurrency(QString t) {
    t = t.trimmed();
    if (t.startsWith(QStringLiteral("￥"))) t.remove(0, 1);
    else if (t.startsWith(QStringLiteral("-￥"))) t.remove(1, 1);
    return t;
}

// The text without currency sign and grouping; a comma that is no proper grouping stays, so the
// text reads as no number rather than as another one.
QString plain(const QString& text) {
    QString t = withoutCurrency(text);
    if (t.contains(QLatin1Char(',')) && groupedText().match(t).hasMatch()) t.remove(QLatin1Char(','));
    return t;
}

// While typing, "1," and "1,23" are on their way to a grouping.
bool groupingUnderway(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,3}(,[0-9]{3})*(,[0-9]{0,2})?$"));
    return re.match(withoutCurrency(text)).hasMatch();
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
    if (!decimalText().match(t).hasMatch()) return t.contains(QLatin1Char(',')) && groupingUnderway(input) ? Intermediate : Invalid;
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

double fieldNumber(const QString& text) {
    double v = 0;
    if (readNumber(text, &v)) return v;
    // A comma that is no thousands grouping ("1,2") is never reread as another number.
    if (text.contains(QLatin1Char(','))) return std::nan("");
    // Read as the fields always were (junk such as "-" is 0), except what would be no finite number.
    bool ok = false;
    v = plain(text).toDouble(&ok);
    if (!std::isfinite(v) || std::fabs(v) >= kNumberLimit) return std::nan("");
    return ok ? v : 0;
}
