#pragma once

#include <QSqlDatabase>

// One transaction on a weather connection: a change of several statements lands whole or not
// at all. Rolled back when it is left without commit() (an exception on the way).
class TWeatherTransaction
{
public:
    // Raises AppError when the connection is not open or cannot begin a transaction.
    explicit TWeatherTransaction(const QSqlDatabase &db);
    ~TWeatherTransaction();
    TWeatherTransaction(const TWeatherTransaction &) = delete;
    TWeatherTransaction &operator=(const TWeatherTransaction &) = delete;

    // Raises AppError when the commit fails; the transaction is then rolled back.
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
