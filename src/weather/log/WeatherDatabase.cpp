#include "weather/log/WeatherDatabase.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherServer.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <limits>

namespace {

int nextKey(const QSqlDatabase &db, const char *sql, const char *table)
{
    TWeatherStatement query = RunStatement(db, sql);
    if (!query.next())
        return 1;
    const QVariant value = query.value(0);
    // max() of an empty table is NULL: the first key is 1.
    if (value.isNull() || value.toString().isEmpty())
        return 1;
    bool ok = false;
    const qlonglong key = value.toString().toLongLong(&ok);
    if (!ok || key < 0 || key >= std::numeric_limits<int>::max())
        throw AppError(QStringLiteral("%1 的最大编号“%2”不是可用的整数，无法分配新编号。")
                           .arg(QLatin1String(table), value.toString()));
    return int(key) + 1;
}

} // namespace

bool ConnectSqliteFile(const QString &connectionName, const QString &path, QString *error)
{
    // mode=rw: SQLite would otherwise create a missing file (a race with the check below).
    // Another program holding the file is waited for about 2 s, then the statement fails plainly.
    static const QByteArray options
        = "QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=" + QByteArray::number(WeatherBusyTimeoutMs);
    QSqlDatabase db = SqliteFileConnection(connectionName, path, options.constData(), "mode=rw");
    auto fail = [&](const QString &reason) {
        db.close();
        if (error)
            *error = reason;
        return false;
    };
    if (!db.isValid())
        return fail(QStringLiteral("SQLite 数据库驱动不可用"));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 不存在").arg(path));
    if (!db.open())
        return fail(PlainDatabaseReason(db.lastError(), "open"));
    try {
        // SQLite reads the file lazily: a file that is no database fails only at its first read.
        const QString reason = TryStatement(db, WeatherSql::SchemaCheck, "open");
        if (!reason.isEmpty())
            return fail(reason);
    } catch (const AppError &e) {
        // The driver does not share our libsqlite3 (SqliteHandleOf).
        return fail(e.message());
    }
    return true;
}

QString DatabaseFilePath(const QSqlDatabase &db)
{
    QString name = db.databaseName();
    if (!name.startsWith(QLatin1String("file:")))
        return name;
    name = name.mid(5);
    const qsizetype query = name.indexOf(u'?');
    if (query >= 0)
        name.truncate(query);
    return QUrl::fromPercentEncoding(name.toUtf8());
}

bool EnsureWeatherIndex(const QSqlDatabase &db)
{
    return EnsureIndex(db, WeatherSql::DayIndexName, WeatherSql::CreateDayIndex);
}

bool EnsureIndex(const QSqlDatabase &db, const char *name, const char *createSql)
{
    if (!db.isOpen())
        return false;
    // A server log's indexes are made with its schema (ConnectWeatherServer).
    if (IsServerConnection(db))
        return true;
    try {
        if (RunStatement(db, WeatherSql::IndexExists, {QString::fromLatin1(name)}).next())
            return true;
        return TryStatement(db, createSql, "create index").isEmpty();
    } catch (const AppError &) {
        return false;
    }
}

QString ChangeToWeather(int code)
{
    static const QString names[WeatherKindCount]
        = {QStringLiteral("晴"), QStringLiteral("阴"), QStringLiteral("雨"),
           QStringLiteral("雪"), QStringLiteral("雾"), QStringLiteral("霾")};
    return code >= 0 && code < WeatherKindCount ? names[code] : QString();
}

QString WeatherDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

void RequireOpen(const QSqlDatabase &db)
{
    // A server connection closed when the server went away is opened again on its next use.
    ReconnectServer(db);
    if (db.isOpen())
        return;
    const QString path = DatabaseFilePath(db);
    throw AppError(path.isEmpty() ? QStringLiteral("晴雨表数据库没有打开。")
                                  : QStringLiteral("晴雨表数据库没有打开：%1").arg(path));
}

int NextProjectID(const QSqlDatabase &db)
{
    return nextKey(db, WeatherSql::MaxProjectID, "ProjectInfo");
}

int NextWeatherID(const QSqlDatabase &db)
{
    return nextKey(db, WeatherSql::MaxWeatherID, "WeatherRecord");
}

QList<TProjectItem> ReadProjectList(const QSqlDatabase &db)
{
    TWeatherStatement query = RunStatement(db, WeatherSql::ProjectList);
    QList<TProjectItem> items;
    while (query.next())
        items.append({query.value(0).toInt(), query.value(1).toString()});
    return items;
}
