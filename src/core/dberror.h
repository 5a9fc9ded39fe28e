#pragma once
#include <QString>
#include <stdexcept>

// A failed statement or connection. Carries the engine's own message, which is what the operator sees.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sql = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql) {}
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};
