#pragma once

// A whole weather log copied between databases of either back end: a team moving its log to a
// server or back (Tvn --copy-weather-log), and the backups of a server log, which are SQLite
// copies in the backup folder.

#include <QSqlDatabase>
#include <QString>

struct TLogCopyCounts
{
    qint64 projects = 0;
    qint64 records = 0;
};

// Copies every project and weather record of `from` into `to`, keys and columns unchanged, as
// one transaction on `to`; `from` is read as one moment. With `replace`, what `to` held is
// deleted in the same transaction; without it, a `to` that holds any project or record is
// refused and nothing is changed. Raises AppError with a plain reason; `to` is then as before.
TLogCopyCounts CopyWeatherLog(const QSqlDatabase &from, const QSqlDatabase &to, bool replace);

// The empty weather log the program ships (the project-file template): the schema of a new
// SQLite log.
QString WeatherLogTemplatePath();

// Makes a new SQLite weather log at `path` from the template and opens it as `connectionName`.
// A file already at `path` is never replaced: false, with the plain reason in *error.
bool CreateSqliteLog(const QString &connectionName, const QString &path, QString *error = nullptr);
