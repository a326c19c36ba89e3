/*
 * Reads one project's weather for the page through two statements kept prepared on a named
 * connection. monthWeather turns the month's rows into a record per day, and yearCounts adds up
 * half-day counts per month. Both get their statement from prepared, which prepares it on first
 * use and again after reset or a closed connection. Both execute through run, which turns a failed
 * execution into AppError. Dates are matched as text ranges, so the bounds need not be real days.
 */
#include "weather/WeatherReader.h"

#include "platform/AppError.h"
#include "weather/WeatherDatabase.h"
#include "weather/WeatherStatements.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// A weather code as stored; NULL or anything that is no number means none.
int codeOf(const QVariant &value)
{
    // Tested before the conversion, so a NULL column gives -1 whatever toInt would report for it.
    if (value.isNull())
        return -1;
    bool ok = false;
    const int code = value.toInt(&ok);
    return ok ? code : -1;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw AppError(
            QStringLiteral("晴雨表数据库语句执行失败：%1").arg(query.lastError().text()));
}

} // namespace

TWeatherReader::TWeatherReader(QString connectionName)
    : m_connection(std::move(connectionName))
{
}

void TWeatherReader::reset()
{
    m_month = QSqlQuery();
    m_counts = QSqlQuery();
}

QSqlQuery &TWeatherReader::prepared(QSqlQuery &query, const char *sql)
{
    // false looks the connection up without opening it, so a closed connection is reported here
    // rather than opened.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        // The kept statement is dropped first, so once the connection is open again the statement
        // is prepared anew on it.
        query = QSqlQuery();
        RequireOpen(db);
    }
    // An empty lastQuery marks a statement not yet prepared: first use, after reset, or after a
    // failed prepare.
    if (query.lastQuery().isEmpty()) {
        query = QSqlQuery(db);
        query.setForwardOnly(true);
        if (!query.prepare(QString::fromLatin1(sql))) {
            const QString reason = query.lastError().text();
            // Cleared on failure, so the next call tries to prepare again instead of reusing a
            // half-set query.
            query = QSqlQuery();
            throw AppError(QStringLiteral("晴雨表数据库语句无法执行：%1").arg(reason));
        }
    }
    return query;
}

TMonthWeather TWeatherReader::monthWeather(int projectId, int year, int month)
{
    QSqlQuery &query = prepared(m_month, WeatherSql::MonthRecordsByDay);
    TMonthWeather result;
    if (year < 0 || year > 9999 || month < 1 || month > 12)
        return result;
    query.bindValue(0, projectId);
    // Days run 01 to 31, so -00 and -99 bound every yyyy-MM-dd of the month as text; year 2024,
    // month 3 gives 2024-03-00 to 2024-03-99.
    query.bindValue(1, QString::asprintf("%04d-%02d-00", year, month));
    query.bindValue(2, QString::asprintf("%04d-%02d-99", year, month));
    run(query);
    const QSqlRecord columns = query.record();
    // Columns are found by name; a missing Am or Pm column (index -1) leaves that half of every
    // day at -1.
    const int am = columns.indexOf(QStringLiteral("Am"));
    const int pm = columns.indexOf(QStringLiteral("Pm"));
    const int day = columns.indexOf(QStringLiteral("WeatherDay"));
    while (query.next()) {
        const int d = query.value(day).toInt();
        // Days outside 1 to 31 are skipped, which keeps the index inside days[32].
        if (d < 1 || d > 31 || result.days[d].recorded)
            continue; // the first row of a day is the day's record
        TDayWeather &w = result.days[d];
        w.recorded = true;
        w.am = am >= 0 ? codeOf(query.value(am)) : -1;
        w.pm = pm >= 0 ? codeOf(query.value(pm)) : -1;
    }
    // finish() releases the result set while the statement stays prepared for the next call.
    query.finish();
    return result;
}

TWeatherCounts TWeatherReader::yearCounts(int projectId, int year)
{
    QSqlQuery &query = prepared(m_counts, WeatherSql::YearCountsByDay);
    TWeatherCounts counts;
    if (year < 0 || year > 9999)
        return counts;
    query.bindValue(0, projectId);
    // Same text range over a whole year: 2024 gives 2024-00-00 to 2024-99-99.
    query.bindValue(1, QString::asprintf("%04d-00-00", year));
    query.bindValue(2, QString::asprintf("%04d-99-99", year));
    run(query);
    while (query.next()) {
        const int month = query.value(0).toInt();
        if (month < 1 || month > 12)
            continue;
        // Each row holds the month, then Kinds morning counts, then Kinds afternoon counts. Both
        // halves are added to the same code, so one day coded alike morning and afternoon counts
        // twice.
        for (int code = 0; code < TWeatherCounts::Kinds; ++code) {
            counts.addHalfDays(month, code, query.value(1 + code).toDouble());
            counts.addHalfDays(month, code,
                               query.value(1 + TWeatherCounts::Kinds + code).toDouble());
        }
    }
    query.finish();
    return counts;
}
