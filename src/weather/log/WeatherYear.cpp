#include "weather/log/WeatherYear.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"

#include <QSqlDatabase>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The code a count statement's "Am = k" finds: an integer, or a real that is a whole number.
// (Text in the integer column equals no number.)
int countedCode(sqlite3_stmt *s, int column)
{
    const int type = sqlite3_column_type(s, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? StoredWeatherCode(s, column) : -1;
}

} // namespace

TWeatherYearReader::TWeatherYearReader(QString connectionName)
    : m_connection(std::move(connectionName))
{
}

TWeatherYearReader::~TWeatherYearReader()
{
    reset();
}

void TWeatherYearReader::reset()
{
    sqlite3_finalize(m_rows);
    m_rows = nullptr;
    m_handle = nullptr;
}

sqlite3 *TWeatherYearReader::openHandle()
{
    sqlite3 *h = SqliteHandleOf(QSqlDatabase::database(m_connection, false));
    if (h != m_handle) {
        // Opened again since the statement was prepared.
        reset();
        m_handle = h;
    }
    return h;
}

TWeatherYear TWeatherYearReader::read(int projectId, int year)
{
    sqlite3 *db = openHandle();
    if (!m_rows
        && sqlite3_prepare_v3(db, WeatherSql::YearDayCodesByDay, -1, SQLITE_PREPARE_PERSISTENT,
                              &m_rows, nullptr)
            != SQLITE_OK) {
        sqlite3_finalize(m_rows);
        m_rows = nullptr;
        throw AppError(
            QStringLiteral("晴雨表数据库语句无法执行：%1").arg(PlainDatabaseReason(db, "prepare")));
    }
    TWeatherYear result;
    if (year < 0 || year > 9999)
        return result;
    // date() is NULL or the ten characters yyyy-MM-dd, so the year is the text range
    // [Y-00-00, Y-99-99], and month and day are characters 6-7 and 9-10.
    char from[16], to[16];
    std::snprintf(from, sizeof from, "%04d-00-00", year);
    std::snprintf(to, sizeof to, "%04d-99-99", year);
    sqlite3_stmt *s = m_rows;
    sqlite3_bind_int(s, 1, projectId);
    sqlite3_bind_text(s, 2, from, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, to, -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto *day = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        if (!day || sqlite3_column_bytes(s, 0) != 10)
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
        w.am = StoredWeatherCode(s, 1);
        w.pm = StoredWeatherCode(s, 2);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        ThrowStatementFailed(db);
    return result;
}

TWeatherYear ReadWeatherYear(const QString &connectionName, int projectId, int year)
{
    TWeatherYearReader reader(connectionName);
    return reader.read(projectId, year);
}
