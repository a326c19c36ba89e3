#pragma once

#include <QString>
#include <exception>

// The error an operation raises to its caller. Whatever no caller handles ends the user's
// action and reaches the application's default error box (see TvnApplication).
class AppError : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
