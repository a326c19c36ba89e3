#pragma once

#include "weather/log/MonthWeather.h"
#include "weather/log/WeatherCounts.h"

#include "weather/log/WeatherStore.h"

#include <QString>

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

// Reads a year of one project on a weather connection in one statement: the rows of the print
// statement (the first row of a day is the day's record, as on the calendar) and the year's
// counts from the same rows, counted as the page's count statements count: every row, each
// half whose code equals 0 ... 5 adds half a day to its month and to the year. The statement
// is kept prepared on the connection, like the page's reads.
class TWeatherYearReader
{
public:
    explicit TWeatherYearReader(QString connectionName);
    TWeatherYearReader(const TWeatherYearReader &) = delete;
    TWeatherYearReader &operator=(const TWeatherYearReader &) = delete;

    // Raises AppError when the connection is not open or the statement fails.
    TWeatherYear read(int projectId, int year);

    // Finalizes the prepared statement; call before the connection is closed or reopened.
    void reset();

private:
    TKeptStatement m_rows;
};

// The same read with a reader of its own.
TWeatherYear ReadWeatherYear(const QString &connectionName, int projectId, int year);
