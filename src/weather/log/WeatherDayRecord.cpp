#include "weather/log/WeatherDayRecord.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QDate>
#include <QSqlQuery>

namespace {

constexpr const char *CreateOneRecordPerDay
    = "create unique index if not exists WeatherRecord_One_Per_Day on WeatherRecord "
      "(ProjectID, date(WeatherDate))";
// The day's records, oldest row first: date text, project key.
constexpr const char *DayRows = "select rowid, WeatherID from WeatherRecord where "
                                "date(WeatherDate) = ? and ProjectID = ? order by rowid";
// date text, project key, the row that stays
constexpr const char *DeleteOtherDayRows
    = "delete from WeatherRecord where date(WeatherDate) = ? and ProjectID = ? and rowid <> ?";

void requireCode(int code, const char *half)
{
    if (code < -1 || code >= WeatherKindCount)
        throw AppError(
            QStringLiteral("%1天气代码 %2 无效。").arg(QString::fromUtf8(half)).arg(code));
}

} // namespace

bool EnsureOneRecordPerDay(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.prepare(QString::fromLatin1(WeatherSql::IndexExists));
    query.addBindValue(QString::fromLatin1(OneRecordPerDayIndexName));
    if (query.exec() && query.next())
        return true;
    query.finish();
    // Fails, changing nothing, while two records of one day remain (or the file is read-only).
    return query.exec(QString::fromLatin1(CreateOneRecordPerDay));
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
    if (!RunStatement(db, QString::fromLatin1(WeatherSql::ProjectExists), {projectId}).next())
        throw TProjectGone(QStringLiteral(
            "这个项目已不存在（可能已在另一个窗口中删除），天气没有记录。请重新选择项目。"));
    qlonglong keptRow = 0;
    bool found = false;
    {
        QSqlQuery rows = RunStatement(db, QString::fromLatin1(DayRows), {day, projectId});
        if (rows.next()) {
            found = true;
            keptRow = rows.value(0).toLongLong();
            result.weatherId = rows.value(1).toInt();
        }
    }
    if (found) {
        RunStatement(db, QString::fromLatin1(WeatherSql::UpdateDay), {am, pm, day, projectId});
        RunStatement(db, QString::fromLatin1(DeleteOtherDayRows), {day, projectId, keptRow});
    } else {
        result.weatherId = NextWeatherID(db);
        result.inserted = true;
        RunStatement(db, QString::fromLatin1(WeatherSql::InsertRecord),
                     {result.weatherId, projectId, day, am, pm});
    }
    transaction.commit();
    return result;
}
