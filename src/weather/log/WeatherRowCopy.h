#pragma once

// Rows copied between weather databases column by column by name: a project file and the log,
// the log and a whole copy of it, on either back end. Column names always come from the
// receiving database's own schema; values only ever travel bound.

#include "weather/log/WeatherProjectFile.h"
#include "weather/log/WeatherStore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace WeatherRows {

// A name quoted for SQL.
QString quoted(const QString &name);
// The table's columns in their order, as the database names them.
QStringList tableColumns(const QSqlDatabase &db, const QString &table);
// The position of `name` in `columns`, letter case ignored; -1 when it is not there.
qsizetype columnIndex(const QStringList &columns, const QString &name);
bool hasColumn(const QStringList &columns, const QString &name);

// Every row the statement gives; `key`, when given, is bound to its one value.
TSqlRows readRows(const QSqlDatabase &db, const char *sql, std::optional<qint64> key = {});

// Appends rows to a table column by column by name: each source column goes to the table's
// column of the same name (letter case ignored); source columns without such a column are
// dropped, table columns without a source column stay NULL. The columns in `fixed` are set by
// the caller for every row instead. One statement, prepared once.
class RowAppender
{
public:
    RowAppender(const QSqlDatabase &db, const QString &table, const QStringList &sourceColumns,
                const QStringList &fixed = {});

    void append(const TSqlRows &rows, qsizetype row, std::initializer_list<qint64> fixedValues = {});

private:
    std::optional<TWeatherStatement> m_insert;
    QList<int> m_sourceColumns;
    int m_fixedCount = 0;
    // The source column that goes to WeatherDate of a server log (-1: none). The server keeps
    // the day as SQLite's date() reads it (WeatherServer.h).
    int m_dayColumn = -1;
};

// Copies the rows the statement gives for the project from `source` into `table` of `target`.
void copyRows(const QSqlDatabase &source, const char *sql, int projectId,
              const QSqlDatabase &target, const QString &table);

} // namespace WeatherRows
