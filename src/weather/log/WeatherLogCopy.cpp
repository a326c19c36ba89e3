/*
 * Copies a whole weather log between two open connections, and makes new SQLite logs from the
 * shipped template. CopyWeatherLog opens a write transaction on the target and then clears it or
 * checks that it is empty. It reads both tables of the source inside a read transaction, appends
 * their rows through RowAppender, and ends the read before committing the write. CreateSqliteLog
 * copies the template file and then opens the copy through ConnectSqliteFile.
 */
#include "weather/log/WeatherLogCopy.h"

#include "core/ProgramFiles.h"
#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherRowCopy.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QFile>
#include <QFileInfo>

using namespace WeatherRows;

namespace {

qint64 countOf(const QSqlDatabase &db, const char *sql)
{
    TWeatherStatement count = RunStatement(db, sql);
    // A count statement that returns no row counts as 0.
    return count.next() ? count.toInt64(0) : 0;
}

// Appends every row the statement gives to `table` of `to`; the number of rows.
qint64 copyTable(const QSqlDatabase &from, const char *sql, const QSqlDatabase &to,
                 const QString &table)
{
    const TSqlRows rows = readRows(from, sql);
    // An empty table creates no RowAppender, so nothing is set up on `to` for that table.
    if (rows.rowCount() > 0) {
        RowAppender appender(to, table, rows.columns);
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            appender.append(rows, r);
    }
    return rows.rowCount();
}

} // namespace

TLogCopyCounts CopyWeatherLog(const QSqlDatabase &from, const QSqlDatabase &to, bool replace)
{
    if (from.connectionName() == to.connectionName())
        throw AppError(QStringLiteral("不能把晴雨表复制到它自己。"));
    RequireOpen(from);
    TWeatherTransaction write(to);
    if (replace) {
        // Both tables are emptied inside the write transaction, so a failure later in the copy
        // leaves `to` holding what it held before.
        RunStatement(to, "delete from WeatherRecord");
        RunStatement(to, "delete from ProjectInfo");
    } else {
        const qint64 projects = countOf(to, WeatherSql::CountProjects);
        const qint64 records = countOf(to, WeatherSql::CountRecords);
        if (projects > 0 || records > 0)
            throw AppError(QStringLiteral("目标晴雨表中已有 %1 个项目、%2 条天气记录，没有复制"
                                          "（复制只写入空的晴雨表）。")
                               .arg(projects)
                               .arg(records));
    }
    TLogCopyCounts counts;
    {
        TWeatherTransaction read(from, TWeatherTransaction::Kind::Read);
        // Projects are copied before records, and keys are copied unchanged, so each record keeps
        // the ProjectID of its copied project.
        counts.projects = copyTable(from, WeatherSql::AllProjects, to, QStringLiteral("ProjectInfo"));
        counts.records = copyTable(from, WeatherSql::AllRecords, to, QStringLiteral("WeatherRecord"));
        // The read transaction ends before the write commits. An exception from either copyTable
        // skips both commits.
        read.commit();
    }
    write.commit();
    return counts;
}

QString WeatherLogTemplatePath()
{
    return ProgramPath(QStringLiteral("System/Weather/QybMb.db"));
}

bool CreateSqliteLog(const QString &connectionName, const QString &path, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 已存在，没有覆盖").arg(path));
    const QString templ = WeatherLogTemplatePath();
    if (!QFile::copy(templ, path))
        return fail(QStringLiteral("无法由 %1 建立 %2").arg(templ, path));
    // The new log gets owner read and write only, whatever permissions the template file carries.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return ConnectSqliteFile(connectionName, path, error);
}
