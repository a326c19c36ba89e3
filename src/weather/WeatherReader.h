#pragma once

#include "weather/MonthWeather.h"
#include "weather/WeatherCounts.h"

#include <QSqlQuery>
#include <QString>

// The reads of the weather page that run on every click: the shown month's records and the
// year's counts, each one statement kept prepared on the connection and served by the day
// index. Results equal those of the catalogue's month and count statements.
class TWeatherReader
{
public:
    explicit TWeatherReader(QString connectionName);

    // Raise AppError when the connection is not open or a statement fails.
    TMonthWeather monthWeather(int projectId, int year, int month);
    TWeatherCounts yearCounts(int projectId, int year);

    // Drops the prepared statements; call before the connection is closed or reopened.
    void reset();

private:
    QSqlQuery &prepared(QSqlQuery &query, const char *sql);

    QString m_connection;
    QSqlQuery m_month;
    QSqlQuery m_counts;
};
