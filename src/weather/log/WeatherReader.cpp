/*
 * Reads a project's weather for one month, its counts for one year and the project list, each
 * through a kept statement on one connection. get() hands out a statement, reporting through its
 * flag when it has just been prepared, and reset() drops all three. Each read binds its
 * parameters, steps through the rows and resets the statement through a scope guard on every way
 * out, so no read stays open between calls. prepare() gets all three statements ready in advance.
 */
#include "weather/log/WeatherReader.h"

#include "weather/log/WeatherStatements.h"

#include <QScopeGuard>

#include <cstdio>
#include <cstdlib>

TWeatherReader::TWeatherReader(QString connectionName)
    : m_month(connectionName, WeatherSql::MonthRecordsByDay)
    , m_counts(connectionName, WeatherSql::YearCountsByDay)
    , m_projects(std::move(connectionName), WeatherSql::ProjectList)
{
}

void TWeatherReader::reset()
{
    m_month.reset();
    m_counts.reset();
    m_projects.reset();
}

TWeatherStatement &TWeatherReader::monthStatement()
{
    bool prepared = false;
    TWeatherStatement &s = m_month.get(&prepared);
    // The column indexes are re-read whenever the statement is prepared anew, e.g. after reset(),
    // so they always match the current statement.
    if (prepared) {
        m_am = s.columnIndex("Am");
        m_pm = s.columnIndex("Pm");
        m_day = s.columnIndex("WeatherDay");
    }
    return s;
}

void TWeatherReader::prepare()
{
    monthStatement();
    m_counts.get();
    m_projects.get();
}

TMonthWeather TWeatherReader::monthWeather(int projectId, int year, int month)
{
    TWeatherStatement &s = monthStatement();
    TMonthWeather result;
    // The statement is fetched before this check; a year or month out of range gives a result with
    // no day recorded.
    if (year < 0 || year > 9999 || month < 1 || month > 12)
        return result;
    char from[16], to[16];
    // For March 2024 the bounds are "2024-03-00" and "2024-03-99", which as texts bracket every
    // day "2024-03-01" to "2024-03-31".
    std::snprintf(from, sizeof from, "%04d-%02d-00", year, month);
    std::snprintf(to, sizeof to, "%04d-%02d-99", year, month);
    // Reset when the read ends, however it ends: a kept statement holds no read open.
    const auto end = qScopeGuard([&s] { s.reset(); });
    s.bind(1, projectId);
    s.bindText(2, from);
    s.bindText(3, to);
    while (s.next()) {
        const QByteArrayView dayText = s.text(m_day);
        // atoi reads the leading digits: "07" gives 7, while an empty or non-numeric text gives 0
        // and the row is skipped.
        const int d = dayText.isEmpty() ? 0 : std::atoi(dayText.data());
        if (d < 1 || d > 31 || result.days[d].recorded)
            continue; // the first row of a day is the day's record
        TDayWeather &w = result.days[d];
        w.recorded = true;
        // A weather column the statement lacks has a negative index and gives -1.
        w.am = m_am >= 0 ? s.weatherCode(m_am) : -1;
        w.pm = m_pm >= 0 ? s.weatherCode(m_pm) : -1;
    }
    return result;
}

TWeatherCounts TWeatherReader::yearCounts(int projectId, int year)
{
    TWeatherStatement &s = m_counts.get();
    TWeatherCounts counts;
    if (year < 0 || year > 9999)
        return counts;
    const auto end = qScopeGuard([&s] { s.reset(); });
    BindProjectYear(s, projectId, year);
    while (s.next()) {
        const QByteArrayView monthText = s.text(0);
        const int month = monthText.isEmpty() ? 0 : std::atoi(monthText.data());
        if (month < 1 || month > 12)
            continue;
        for (int code = 0; code < TWeatherCounts::Kinds; ++code) {
            // Column 0 is the month; for code 2 this adds columns 3 and 3 + Kinds, both to the
            // same month and code.
            counts.addHalfDays(month, code, s.toDouble(1 + code));
            counts.addHalfDays(month, code, s.toDouble(1 + TWeatherCounts::Kinds + code));
        }
    }
    return counts;
}

QList<TProjectItem> TWeatherReader::projects()
{
    TWeatherStatement &s = m_projects.get();
    const auto end = qScopeGuard([&s] { s.reset(); });
    QList<TProjectItem> items;
    while (s.next())
        items.append({int(s.toInt64(0)), QString::fromUtf8(s.text(1))});
    return items;
}
