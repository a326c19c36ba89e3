#include "weather/log/WeatherDayRecord.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QDate>

namespace {

void requireCode(int code, const char *half)
{
    if (code < -1 || code >= WeatherKindCount)
        throw AppError(
            QStringLiteral("%1天气代码 %2 无效。").arg(QString::fromUtf8(half)).arg(code));
}

} // namespace

bool EnsureOneRecordPerDay(const QSqlDatabase &db)
{
    // Fails, changing nothing, while two records of one day remain (or the file is read-only).
    return EnsureIndex(db, WeatherSql::OneRecordPerDayIndexName, WeatherSql::CreateOneRecordPerDay);
}

TDayRecordResult RecordDayWeather(const QSqlDatabase &db, int projectId, const QDate &date, int am,
                                  int pm)
{
    RequireOpen(db);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw AppError(QStringLiteral("记录天气的日期无效。"));
    requireCode(am, "上午");
    requireCode(pm, "下午");

    const QString day = WeatherDateText(date);
    TDayRecordResult result;
    TWeatherTransaction transaction(db);
    // Inside the transaction: one wait for another program's lock, not two.
    EnsureOneRecordPerDay(db);
    // Another window or program may have deleted the project since it was listed: its day
    // would be kept for no project, or shown by the next project that takes its key.
    if (!RunStatement(db, WeatherSql::ProjectExists, {projectId}).next())
        throw TProjectGone(QStringLiteral(
            "这个项目已不存在（可能已在另一个窗口中删除），天气没有记录。请重新选择项目。"));
    qlonglong keptRow = 0;
    bool found = false;
    {
        TWeatherStatement rows = RunStatement(db, WeatherSql::DayRows, {day, projectId});
        if (rows.next()) {
            found = true;
            keptRow = rows.value(0).toLongLong();
            result.weatherId = rows.value(1).toInt();
        }
    }
    if (found) {
        RunStatement(db, WeatherSql::UpdateDay, {am, pm, day, projectId});
        RunStatement(db, WeatherSql::DeleteOtherDayRows, {day, projectId, keptRow});
    } else {
        result.weatherId = NextWeatherID(db);
        result.inserted = true;
        RunStatement(db, WeatherSql::InsertRecord, {result.weatherId, projectId, day, am, pm});
    }
    transaction.commit();
    return result;
}
