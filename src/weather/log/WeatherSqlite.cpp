#include "weather/log/WeatherSqlite.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cstring>
#include <limits>

sqlite3 *SqliteHandleOf(const QSqlDatabase &db)
{
    RequireOpen(db);
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("晴雨表数据库不是 SQLite 连接。"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        throw AppError(QStringLiteral("晴雨表数据库没有打开。"));
    return h;
}

void ThrowStatementFailed(sqlite3 *db)
{
    throw AppError(
        QStringLiteral("晴雨表数据库语句执行失败：%1。").arg(PlainDatabaseReason(db, "step")));
}

int StoredWeatherCode(sqlite3_stmt *s, int column)
{
    constexpr sqlite3_int64 low = std::numeric_limits<int>::min();
    constexpr sqlite3_int64 high = std::numeric_limits<int>::max();
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(s, column);
        return v >= low && v <= high ? int(v) : -1;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, column);
        return v >= low && v <= high && v == double(sqlite3_int64(v)) ? int(v) : -1;
    }
    case SQLITE_TEXT: {
        bool ok = false;
        const int v = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, column)))
                          .trimmed()
                          .toInt(&ok);
        return ok ? v : -1;
    }
    default:
        return -1;
    }
}
