#pragma once

#include "weather/log/MonthWeather.h"
#include "weather/log/WeatherCounts.h"

#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherStore.h"

#include <QString>

// The reads of the weather page that run on every click: the shown month's records and the
// year's counts (and the project list of every refill of the boxes). Each is one statement,
// the first two served by the day index, kept prepared on the connection and read without a
// value object per column, so a click costs what the rows cost.
// Results equal those of the catalogue's month and count statements.
class TWeatherReader
{
public:
    explicit TWeatherReader(QString connectionName);
    TWeatherReader(const TWeatherReader &) = delete;
    TWeatherReader &operator=(const TWeatherReader &) = delete;

    // Raise AppError when the connection is not open or a statement fails.
    TMonthWeather monthWeather(int projectId, int year, int month);
    TWeatherCounts yearCounts(int projectId, int year);
    // The project boxes' entries, as ReadProjectList reads them.
    QList<TProjectItem> projects();

    // Prepares the statements ahead of their first use (raises as the reads do).
    void prepare();
    // Finalizes the prepared statements. Call before the connection is closed or reopened:
    // SQLite does not close a handle that still has statements.
    void reset();

private:
    TWeatherStatement &monthStatement();

    TKeptStatement m_month;
    TKeptStatement m_counts;
    TKeptStatement m_projects;
    // Columns of the month statement.
    int m_am = -1;
    int m_pm = -1;
    int m_day = -1;
};
