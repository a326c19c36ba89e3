#pragma once

#include "weather/MonthWeather.h"
#include "weather/WeatherCounts.h"

#include <QSqlDatabase>

#include <array>

// One project's weather of one year, as the print window lays it out: the recorded days of
// every month and the year's counts.
struct TWeatherYear
{
    // Index 1 ... 12; index 0 is never used.
    std::array<TMonthWeather, 13> months {};
    TWeatherCounts counts;

    // The day's record, or nullptr when the day has none.
    const TDayWeather *find(int month, int day) const
    {
        return month >= 1 && month <= 12 ? months[month].find(day) : nullptr;
    }
};

// The year's records of a project: the rows of the print statement (the first row of a day is
// the day's record, as on the calendar). The counts are left empty. Raises AppError when the
// connection is not open or the statement fails.
TWeatherYear ReadYearRecords(const QSqlDatabase &db, int projectId, int year);

// The year's records and, with `withCounts`, its counts as the weather page counts them, read
// on the named connection. Raises AppError as above.
TWeatherYear ReadWeatherYear(const QString &connectionName, int projectId, int year,
                             bool withCounts);
