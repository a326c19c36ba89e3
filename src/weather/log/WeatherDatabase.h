#pragma once

// The weather database: connections, keys, weather codes, date text and the one way statements
// run. Logic only: failures are returned or raised, never shown; the weather page shows them.

#include "weather/log/WeatherStore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QDate;

// How long a statement waits for another program that holds the database before it fails.
inline constexpr int WeatherBusyTimeoutMs = 2000;

// Opens the named connection (added when the process does not have it yet) on an existing
// SQLite file, closing it first when it is open. The file is never created and never written
// here: a missing file or one that is no database leaves the connection closed and returns
// false, with the reason in *error.
bool ConnectSqliteFile(const QString &connectionName, const QString &path,
                       QString *error = nullptr);

// The plain file path a connection opened by ConnectSqliteFile works on.
QString DatabaseFilePath(const QSqlDatabase &db);

// Creates the day index of WeatherRecord when the file lacks it (files of older installations).
// Returns whether the index is there afterwards; a file that cannot take it (read-only, no
// WeatherRecord table) is left as it is and is only slower to read.
bool EnsureWeatherIndex(const QSqlDatabase &db);
// Creates the index `name` by `createSql` unless the file has it; false when it is not there
// afterwards (a refusal is an answer here, not an error).
bool EnsureIndex(const QSqlDatabase &db, const char *name, const char *createSql);

// 0 ... 5: 晴, 阴, 雨, 雪, 雾, 霾; any other code (-1 = none) gives empty text.
QString ChangeToWeather(int code);
inline constexpr int WeatherKindCount = 6;

// A record's date as the database stores it: yyyy-MM-dd.
QString WeatherDateText(const QDate &date);

// Raises AppError, naming the file, when the connection is not open.
void RequireOpen(const QSqlDatabase &db);

// RunStatement (WeatherStore.h) runs one statement with its values bound in order. It raises
// AppError naming the database's complaint when the connection is not open or the statement
// fails; the statement returned is positioned before its first row.

// The key of the next new project and the next new weather record: the table's highest key
// plus one, 1 for an empty table (so the key of a deleted last row is taken again). Computed
// right before the insert that uses it.
int NextProjectID(const QSqlDatabase &db);
int NextWeatherID(const QSqlDatabase &db);

// One entry of the project boxes.
struct TProjectItem
{
    int id = 0;
    QString name;
};
// The projects in key order.
QList<TProjectItem> ReadProjectList(const QSqlDatabase &db);
