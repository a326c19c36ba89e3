#pragma once

#include "weather/log/MonthWeather.h"
#include "weather/log/WeatherCounts.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// The reads of the weather page that run on every click: the shown month's records and the
// year's counts. Each is one statement served by the day index, kept prepared on the
// connection's SQLite handle and read without a value object per column, so a click costs
// what the rows cost. Results equal those of the catalogue's month and count statements.
class TWeatherReader
{
public:
    explicit TWeatherReader(QString connectionName);
    ~TWeatherReader();
    TWeatherReader(const TWeatherReader &) = delete;
    TWeatherReader &operator=(const TWeatherReader &) = delete;

    // Raise AppError when the connection is not open or a statement fails.
    TMonthWeather monthWeather(int projectId, int year, int month);
    TWeatherCounts yearCounts(int projectId, int year);

    // Finalizes the prepared statements. Call before the connection is closed or reopened:
    // SQLite does not close a handle that still has statements.
    void reset();

private:
    sqlite3 *openHandle();
    // Prepares the statement unless it is; true when it was prepared now.
    bool prepare(sqlite3_stmt *&statement, const char *sql);

    QString m_connection;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_month = nullptr;
    sqlite3_stmt *m_counts = nullptr;
    // Columns of the month statement.
    int m_am = -1;
    int m_pm = -1;
    int m_day = -1;
};
