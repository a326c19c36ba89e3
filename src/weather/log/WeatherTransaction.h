#pragma once

#include <QSqlDatabase>

// One transaction on a weather connection: a change of several statements lands whole or not
// at all. Rolled back when it is left without commit() (an exception on the way). It holds the
// database's write lock from its start (BEGIN IMMEDIATE), so what it reads stays true until it
// commits even with another writer on the file.
class TWeatherTransaction
{
public:
    // Write: holds the write lock from the start. Read: sees one moment of the log for several
    // reads (a whole copy) and takes no lock.
    enum class Kind { Write, Read };

    // Raises AppError when the connection is not open or cannot begin a transaction (another
    // program still holds the database after the busy time-out).
    explicit TWeatherTransaction(const QSqlDatabase &db, Kind kind = Kind::Write);
    ~TWeatherTransaction();
    TWeatherTransaction(const TWeatherTransaction &) = delete;
    TWeatherTransaction &operator=(const TWeatherTransaction &) = delete;

    // Raises AppError when the commit fails; the transaction is then rolled back.
    void commit();

private:
    void rollback();

    QSqlDatabase m_db;
    bool m_open = false;
};
