#include "weather/WeatherYear.h"

#include "weather/WeatherDatabase.h"
#include "weather/WeatherReader.h"
#include "weather/WeatherStatements.h"

#include <QSqlRecord>

TWeatherYear ReadYearRecords(const QSqlDatabase &db, int projectId, int year)
{
    TWeatherYear result;
    if (year < 0 || year > 9999) {
        RequireOpen(db);
        return result;
    }
    // The print statement's rows, found through the day index: date() is NULL or ten
    // characters, so the year is the text range [Y-00-00, Y-99-99].
    const QString from = QStringLiteral("%1-00-00").arg(year, 4, 10, QLatin1Char('0'));
    const QString to = QStringLiteral("%1-99-99").arg(year, 4, 10, QLatin1Char('0'));
    QSqlQuery query = RunStatement(db, QString::fromLatin1(WeatherSql::YearRecordsByDay),
                                   {projectId, from, to});
    const QSqlRecord columns = query.record();
    const int am = columns.indexOf(QStringLiteral("Am"));
    const int pm = columns.indexOf(QStringLiteral("Pm"));
    const int month = columns.indexOf(QStringLiteral("WeatherMonth"));
    const int day = columns.indexOf(QStringLiteral("WeatherDay"));
    auto code = [&query](int column) {
        if (column < 0)
            return -1;
        bool ok = false;
        const QVariant v = query.value(column);
        const int c = v.isNull() ? -1 : v.toString().trimmed().toInt(&ok);
        return ok ? c : -1;
    };
    while (query.next()) {
        const int m = query.value(month).toString().toInt();
        const int d = query.value(day).toString().toInt();
        if (m < 1 || m > 12 || d < 1 || d > 31 || result.months[m].days[d].recorded)
            continue;
        TDayWeather &w = result.months[m].days[d];
        w.recorded = true;
        w.am = code(am);
        w.pm = code(pm);
    }
    return result;
}

TWeatherYear ReadWeatherYear(const QString &connectionName, int projectId, int year,
                             bool withCounts)
{
    TWeatherYear result
        = ReadYearRecords(QSqlDatabase::database(connectionName, false), projectId, year);
    if (withCounts) {
        // The page's own reader: the print shows what the page's table shows.
        TWeatherReader reader(connectionName);
        result.counts = reader.yearCounts(projectId, year);
    }
    return result;
}
