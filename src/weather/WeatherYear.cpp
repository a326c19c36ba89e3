/*
 * Reads a project's whole year of weather in one pass, through SQLite's C API beneath a Qt
 * connection. Each row of the day-codes statement adds its morning and afternoon codes to the
 * year's counts. If it is the day's first row, it also becomes that day's record.
 * TWeatherYearReader keeps the statement prepared and remembers the raw handle it was prepared on;
 * openHandle finalizes the statement when the connection's handle changes. ReadWeatherYear makes a
 * fresh reader for a single read.
 */
#include "weather/WeatherYear.h"

#include "platform/AppError.h"
#include "weather/WeatherDatabase.h"
#include "weather/WeatherStatements.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// A weather code as stored; NULL or anything that is no whole number means none.
int codeAt(sqlite3_stmt *s, int column)
{
    // The bounds are 64-bit, so an integer or real outside int gives -1 instead of wrapping.
    constexpr sqlite3_int64 low = std::numeric_limits<int>::min();
    constexpr sqlite3_int64 high = std::numeric_limits<int>::max();
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(s, column);
        return v >= low && v <= high ? int(v) : -1;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, column);
        // A real counts only when it is whole: 3.0 gives 3, 3.5 gives -1.
        return v >= low && v <= high && v == double(sqlite3_int64(v)) ? int(v) : -1;
    }
    case SQLITE_TEXT: {
        bool ok = false;
        // Text is trimmed, then parsed, so " 4 " gives 4; text that is no integer gives -1.
        const int v = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, column)))
                          .trimmed()
                          .toInt(&ok);
        return ok ? v : -1;
    }
    default:
        return -1;
    }
}

// The code a count statement's "Am = k" finds: an integer, or a real that is a whole number.
// (Text in the integer column equals no number.)
int countedCode(sqlite3_stmt *s, int column)
{
    const int type = sqlite3_column_type(s, column);
    // Text gives -1 here although codeAt would parse it. The counts therefore follow the count
    // statements, while the day's record still shows a code stored as text.
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? codeAt(s, column) : -1;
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
    // sqlite3_finalize accepts a null statement, so reset does no harm when nothing was prepared.
    sqlite3_finalize(m_rows);
    m_rows = nullptr;
    // Forgetting the handle makes openHandle adopt whichever handle it sees next.
    m_handle = nullptr;
}

sqlite3 *TWeatherYearReader::openHandle()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    RequireOpen(db);
    const QVariant handle = db.driver()->handle();
    // The Qt SQLite driver hands out its handle as a QVariant of type sqlite3*, and any other
    // driver is refused.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("晴雨表数据库不是 SQLite 连接。"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        throw AppError(QStringLiteral("晴雨表数据库没有打开。"));
    // A different handle means the connection was reopened. The old statement belongs to the old
    // handle, so it is finalized before the new handle is kept.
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
    // Prepared once with SQLITE_PREPARE_PERSISTENT and reused by every later read on the same
    // handle.
    if (!m_rows
        && sqlite3_prepare_v3(db, WeatherSql::YearDayCodesByDay, -1, SQLITE_PREPARE_PERSISTENT,
                              &m_rows, nullptr)
            != SQLITE_OK) {
        // On failure the out-pointer is finalized and cleared, so the next read prepares again.
        sqlite3_finalize(m_rows);
        m_rows = nullptr;
        throw AppError(QStringLiteral("晴雨表数据库语句无法执行：%1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(db))));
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
    // SQLITE_TRANSIENT makes SQLite copy the stack buffers, which end with this call.
    sqlite3_bind_text(s, 2, from, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, to, -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto *day = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
        // Only dates of exactly ten bytes are parsed, so the fixed character offsets below stay
        // inside the text.
        if (!day || sqlite3_column_bytes(s, 0) != 10)
            continue;
        // For example, 2024-03-07 gives m = 3 and d = 7.
        const int m = (day[5] - '0') * 10 + (day[6] - '0');
        const int d = (day[8] - '0') * 10 + (day[9] - '0');
        if (m < 1 || m > 12 || d < 1 || d > 31)
            continue;
        // Columns 1 and 2 are morning and afternoon, and every row adds to the counts, not only a
        // day's first row.
        for (const int column : {1, 2}) {
            const int code = countedCode(s, column);
            if (code >= 0 && code < TWeatherCounts::Kinds)
                result.counts.addHalfDays(m, code, 1);
        }
        TDayWeather &w = result.months[m].days[d];
        // Only the first row of a day becomes its record, as on the calendar.
        if (w.recorded)
            continue;
        w.recorded = true;
        w.am = codeAt(s, 1);
        w.pm = codeAt(s, 2);
    }
    // The statement is reset and its bindings cleared before any error is raised, so the kept
    // statement is ready for the next read either way.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // A loop that ends on anything but SQLITE_DONE stopped on a step error, which is raised only
    // after the reset.
    if (rc != SQLITE_DONE)
        throw AppError(QStringLiteral("晴雨表数据库语句执行失败：%1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    return result;
}

TWeatherYear ReadWeatherYear(const QString &connectionName, int projectId, int year)
{
    // A fresh reader: the statement is prepared for this call and finalized by the reader's
    // destructor.
    TWeatherYearReader reader(connectionName);
    return reader.read(projectId, year);
}
