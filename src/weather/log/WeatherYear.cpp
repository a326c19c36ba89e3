#include "weather/log/WeatherYear.h"

#include "weather/log/WeatherStatements.h"

#include <QScopeGuard>


namespace {

// The code a count statement's "Am = k" finds: an integer, or a real that is a whole number.
// (Text in the integer column equals no number.)
int countedCode(const TWeatherStatement &s, int column)
{
    const TSqlValue::Type type = s.type(column);
    return type == TSqlValue::Integer || type == TSqlValue::Real ? s.weatherCode(column) : -1;
}

} // namespace

TWeatherYearReader::TWeatherYearReader(QString connectionName)
    : m_rows(std::move(connectionName), WeatherSql::YearDayCodesByDay)
{
}

void TWeatherYearReader::reset()
{
    m_rows.reset();
}

TWeatherYear TWeatherYearReader::read(int projectId, int year)
{
    TWeatherStatement &s = m_rows.get();
    TWeatherYear result;
    if (year < 0 || year > 9999)
        return result;
    // date() is NULL or the ten characters yyyy-MM-dd, so the year is the text range
    // [Y-00-00, Y-99-99], and month and day are characters 6-7 and 9-10.
    const auto end = qScopeGuard([&s] { s.reset(); });
    BindProjectYear(s, projectId, year);
    while (s.next()) {
        const QByteArrayView day = s.text(0);
        if (day.size() != 10)
            continue;
        const int m = (day[5] - '0') * 10 + (day[6] - '0');
        const int d = (day[8] - '0') * 10 + (day[9] - '0');
        if (m < 1 || m > 12 || d < 1 || d > 31)
            continue;
        for (const int column : {1, 2}) {
            const int code = countedCode(s, column);
            if (code >= 0 && code < TWeatherCounts::Kinds)
                result.counts.addHalfDays(m, code, 1);
        }
        TDayWeather &w = result.months[m].days[d];
        if (w.recorded)
            continue;
        w.recorded = true;
        w.am = s.weatherCode(1);
        w.pm = s.weatherCode(2);
    }
    return result;
}

TWeatherYear ReadWeatherYear(const QString &connectionName, int projectId, int year)
{
    TWeatherYearReader reader(connectionName);
    return reader.read(projectId, year);
}
