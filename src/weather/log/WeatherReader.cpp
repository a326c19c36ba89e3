#include "weather/log/WeatherReader.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"

#include <QSqlDatabase>

#include <sqlite3.h>

#include <cstdio>

namespace {

int columnNamed(sqlite3_stmt *s, const char *name)
{
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
        if (sqlite3_stricmp(sqlite3_column_name(s, c), name) == 0)
            return c;
    }
    return -1;
}

void bindText(sqlite3_stmt *s, int index, const char *text)
{
    sqlite3_bind_text(s, index, text, -1, SQLITE_TRANSIENT);
}

// Resets the statement when the read ends, however it ends.
struct ResetAtEnd
{
    sqlite3_stmt *s;
    ~ResetAtEnd()
    {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

} // namespace

TWeatherReader::TWeatherReader(QString connectionName)
    : m_connection(std::move(connectionName))
{
}

TWeatherReader::~TWeatherReader()
{
    reset();
}

void TWeatherReader::reset()
{
    sqlite3_finalize(m_month);
    sqlite3_finalize(m_counts);
    m_month = m_counts = nullptr;
    m_handle = nullptr;
}

sqlite3 *TWeatherReader::openHandle()
{
    sqlite3 *h = SqliteHandleOf(QSqlDatabase::database(m_connection, false));
    if (h != m_handle) {
        // Opened again since the statements were prepared.
        reset();
        m_handle = h;
    }
    return h;
}

bool TWeatherReader::prepare(sqlite3_stmt *&statement, const char *sql)
{
    sqlite3 *db = openHandle();
    if (statement)
        return false;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
        throw AppError(
            QStringLiteral("晴雨表数据库语句无法执行：%1").arg(PlainDatabaseReason(db, "prepare")));
    }
    return true;
}

TMonthWeather TWeatherReader::monthWeather(int projectId, int year, int month)
{
    if (prepare(m_month, WeatherSql::MonthRecordsByDay)) {
        m_am = columnNamed(m_month, "Am");
        m_pm = columnNamed(m_month, "Pm");
        m_day = columnNamed(m_month, "WeatherDay");
    }
    sqlite3_stmt *s = m_month;
    TMonthWeather result;
    if (year < 0 || year > 9999 || month < 1 || month > 12)
        return result;
    char from[16], to[16];
    std::snprintf(from, sizeof from, "%04d-%02d-00", year, month);
    std::snprintf(to, sizeof to, "%04d-%02d-99", year, month);
    const ResetAtEnd end {s};
    sqlite3_bind_int(s, 1, projectId);
    bindText(s, 2, from);
    bindText(s, 3, to);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char *dayText = reinterpret_cast<const char *>(sqlite3_column_text(s, m_day));
        const int d = dayText ? std::atoi(dayText) : 0;
        if (d < 1 || d > 31 || result.days[d].recorded)
            continue; // the first row of a day is the day's record
        TDayWeather &w = result.days[d];
        w.recorded = true;
        w.am = m_am >= 0 ? StoredWeatherCode(s, m_am) : -1;
        w.pm = m_pm >= 0 ? StoredWeatherCode(s, m_pm) : -1;
    }
    if (rc != SQLITE_DONE)
        ThrowStatementFailed(m_handle);
    return result;
}

TWeatherCounts TWeatherReader::yearCounts(int projectId, int year)
{
    prepare(m_counts, WeatherSql::YearCountsByDay);
    sqlite3_stmt *s = m_counts;
    TWeatherCounts counts;
    if (year < 0 || year > 9999)
        return counts;
    char from[16], to[16];
    std::snprintf(from, sizeof from, "%04d-00-00", year);
    std::snprintf(to, sizeof to, "%04d-99-99", year);
    const ResetAtEnd end {s};
    sqlite3_bind_int(s, 1, projectId);
    bindText(s, 2, from);
    bindText(s, 3, to);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char *monthText = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        const int month = monthText ? std::atoi(monthText) : 0;
        if (month < 1 || month > 12)
            continue;
        for (int code = 0; code < TWeatherCounts::Kinds; ++code) {
            counts.addHalfDays(month, code, sqlite3_column_double(s, 1 + code));
            counts.addHalfDays(month, code,
                               sqlite3_column_double(s, 1 + TWeatherCounts::Kinds + code));
        }
    }
    if (rc != SQLITE_DONE)
        ThrowStatementFailed(m_handle);
    return counts;
}
