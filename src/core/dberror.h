#pragma once
#include <QString>
#include <stdexcept>

// A failed statement or connection. Carries the engine's own message, which is what the operator sees,
// and on a server the SQLSTATE it answered with ("40P01" a deadlock, "40001" a serialization failure,
// "23505" a duplicate key; empty otherwise).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sql = QString(), const QString& sqlState = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_state(sqlState) {}
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    QString sqlState() const { return m_state; }

private:
    QString m_message;
    QString m_sql;
    QString m_state;
};
