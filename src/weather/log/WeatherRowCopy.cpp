/*
 * Copies rows between weather databases by matching column names, ignoring letter case, against
 * the receiving table's own schema. readRows collects a statement's rows along with their column
 * names. RowAppender reads the target's columns once, builds a single insert naming the caller's
 * fixed columns first and then the matched source columns, and binds each row to it. copyRows
 * joins the two for one project's rows.
 */
#include "weather/log/WeatherRowCopy.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherServer.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"

namespace WeatherRows {

// Doubling each embedded quote keeps the whole name a single identifier: a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QStringList tableColumns(const QSqlDatabase &db, const QString &table)
{
    TWeatherStatement query = RunStatement(db, WeatherSql::TableColumns, {table});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Linear search where the first match wins, so of two names differing only in case the earlier one
// is returned.
qsizetype columnIndex(const QStringList &columns, const QString &name)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool hasColumn(const QStringList &columns, const QString &name)
{
    return columnIndex(columns, name) >= 0;
}

// Every row the statement gives (for the key).
TSqlRows readRows(const QSqlDatabase &db, const char *sql, std::optional<qint64> key)
{
    TWeatherStatement statement(db, sql);
    if (key)
        statement.bind(1, *key);
    TSqlRows rows;
    rows.columns = statement.columns();
    // Each row is taken whole, columns 0 up to columns.size().
    while (statement.next())
        rows.appendRow(statement, 0, int(rows.columns.size()));
    return rows;
}

RowAppender::RowAppender(const QSqlDatabase &db, const QString &table,
                         const QStringList &sourceColumns, const QStringList &fixed)
{
    const QStringList target = tableColumns(db, table);
    QStringList columns;
    // Fixed columns come first, so append binds fixedValues to parameters 1..m_fixedCount before
    // any source value.
    for (const QString &name : fixed) {
        const qsizetype at = columnIndex(target, name);
        if (at < 0)
            throw AppError(QStringLiteral("晴雨表数据库的 %1 表没有 %2 列。").arg(table, name));
        // The target's own spelling is kept, not the caller's.
        columns << target.at(at);
    }
    m_fixedCount = int(columns.size());
    const bool server = IsServerConnection(db);
    for (int i = 0; i < sourceColumns.size(); ++i) {
        const qsizetype at = columnIndex(target, sourceColumns.at(i));
        // A source column whose target column is already taken (by a fixed column or an earlier
        // name differing in case) is dropped, so each target column is named once.
        if (at >= 0 && !hasColumn(columns, target.at(at))) {
            if (server && target.at(at).compare(QLatin1String("WeatherDate"), Qt::CaseInsensitive) == 0)
                m_dayColumn = i;
            columns << target.at(at);
            m_sourceColumns << i;
        }
    }
    // The server folds the names of its schema to lower case (the columns come from it already).
    const QString into = quoted(server ? table.toLower() : table);
    QString sql;
    // With no matched columns each append still inserts one row of defaults.
    if (columns.isEmpty()) {
        sql = QString::fromLatin1(WeatherSql::InsertDefaults).arg(into);
    } else {
        QStringList names, marks;
        for (const QString &column : std::as_const(columns)) {
            names << quoted(column);
            marks << QStringLiteral("?");
        }
        sql = QString::fromLatin1(WeatherSql::InsertColumns)
                  .arg(into, names.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    }
    m_insert.emplace(db, sql.toUtf8());
}

void RowAppender::append(const TSqlRows &rows, qsizetype row,
                         std::initializer_list<qint64> fixedValues)
{
    Q_ASSERT(int(fixedValues.size()) == m_fixedCount);
    // SQLite parameters count from 1.
    int n = 1;
    for (qint64 value : fixedValues)
        m_insert->bind(n++, value);
    // Bound (and copied by SQLite) while the row is at hand.
    const QVarLengthArray<TSqlValue, 8> values = rows.rowView(row);
    for (int column : std::as_const(m_sourceColumns)) {
        // On a server log the day goes through SqliteDayOf, so it is stored as the yyyy-MM-dd text
        // the server's range statements compare.
        if (column == m_dayColumn)
            m_insert->bind(n++, SqliteDayOf(values.at(column)));
        else
            m_insert->bind(n++, values.at(column));
    }
    m_insert->run();
}

void copyRows(const QSqlDatabase &source, const char *sql, int projectId,
              const QSqlDatabase &target, const QString &table)
{
    const TSqlRows rows = readRows(source, sql, projectId);
    // Returning here skips reading the target's schema and preparing the insert when there is
    // nothing to copy.
    if (rows.rowCount() == 0)
        return;
    RowAppender appender(target, table, rows.columns);
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        appender.append(rows, r);
}

} // namespace WeatherRows
