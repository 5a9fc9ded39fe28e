#pragma once
// Numeric fields take only finite numbers of sane size. Qt's toDouble reads "nan", "inf" and "1e400"
// as numbers; the validator refuses them while the operator types or pastes, and readNumber refuses
// them in text that reached a field by other ways.
#include <QString>
#include <QValidator>

class QLineEdit;

// The size no stored figure reaches.
inline constexpr double kNumberLimit = 1e12;

class FiniteNumberValidator : public QValidator {
public:
    // `decimals` < 0: any number of decimals.
    FiniteNumberValidator(int decimals, bool allowNegative, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int m_decimals;
    bool m_allowNegative;
};

// Installs the validator on a numeric line edit.
void setNumberValidator(QLineEdit* edit, int decimals = -1, bool allowNegative = true);

// Plain decimal text (grouping commas and a leading "￥" allowed) as a finite number below the limit.
bool readNumber(const QString& text, double* value);
