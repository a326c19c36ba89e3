#pragma once

// The weather store: the one way every weather query takes to a database, the weather log's
// and a project file's alike. The statement texts are in WeatherStatements.h; the connection is
// reached only here (WeatherStore.cpp and WeatherSqlite.cpp), so a second back end goes behind
// this class and nowhere else.

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class TServerStatement;

// One value exactly as stored: its storage class and its content (text as UTF-8).
struct TSqlValue
{
    enum Type { Null, Integer, Real, Text, Blob };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// One prepared statement on a weather connection, finalized when it goes. On a connection to a
// team's server (WeatherServer.h) it runs the server's form of the statement through Qt's
// driver; the calls are the same. Values are bound by
// position (1 ...); columns are read by position (0 ...). Every failure raises AppError with a
// plain reason: "晴雨表数据库语句无法执行" when it cannot be prepared, "晴雨表数据库语句执行失败"
// when it fails while running; a connection that is not open is named as RequireOpen names it.
class TWeatherStatement
{
public:
    // Kept: prepared for many runs (the page's reads on every click).
    enum class Use { Once, Kept };

    TWeatherStatement(const QSqlDatabase &db, QByteArrayView sql, Use use = Use::Once);
    // A connection SQLite opened for us directly (a backup copy): never the weather log.
    TWeatherStatement(sqlite3 *handle, QByteArrayView sql);
    ~TWeatherStatement();
    TWeatherStatement(TWeatherStatement &&other) noexcept;
    TWeatherStatement &operator=(TWeatherStatement &&other) noexcept;
    TWeatherStatement(const TWeatherStatement &) = delete;
    TWeatherStatement &operator=(const TWeatherStatement &) = delete;

    // Binding; text and blobs are copied, so the value may go before the statement runs.
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, double value);
    void bindText(int index, QByteArrayView utf8);
    void bind(int index, const QString &text);
    void bindNull(int index);
    void bind(int index, const TSqlValue &value);
    void bind(int index, const QVariant &value);
    // Binds the values in order, from 1.
    void bindAll(const QVariantList &values);

    // Runs the statement up to its first row, as an executed query does: a failure is raised
    // here, and the row waits for next().
    void exec();
    // The next row: true on a row, false at the end.
    bool next();
    // Runs a statement that gives no rows; its values stay bound for the next run.
    void run();
    // Ends the run: rows not read are dropped, the bound values cleared. Kept statements are
    // ended after every use so that they hold no read open on the file.
    void reset();
    void finish() { reset(); }

    // Rows the last run changed (update, delete, insert).
    qint64 rowsAffected() const { return m_changes; }

    int columnCount() const;
    QString columnName(int column) const;
    // The column of that name, letter case ignored; -1 when there is none.
    int columnIndex(QByteArrayView name) const;
    int columnIndex(const char *name) const { return columnIndex(QByteArrayView(name)); }
    int columnIndex(const QString &name) const
    {
        return columnIndex(QByteArrayView(name.toUtf8()));
    }
    QStringList columns(int from = 0) const;

    TSqlValue::Type type(int column) const;
    bool isNull(int column) const { return type(column) == TSqlValue::Null; }
    qint64 toInt64(int column) const;
    double toDouble(int column) const;
    // The column as UTF-8 text, valid until the next step; empty for NULL.
    QByteArrayView text(int column) const;
    // Bytes of the column's text or blob, as stored.
    int bytes(int column) const;
    TSqlValue stored(int column) const;
    // As a query's value: integer, real, text, bytes, or a null QVariant.
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    // A weather code as stored; NULL or anything that is no whole number of int range means
    // none (-1).
    int weatherCode(int column) const;

private:
    void prepare(QByteArrayView sql, unsigned flags);
    [[noreturn]] void fail() const;
    void check(int rc) const;
    void release() noexcept;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    std::unique_ptr<TServerStatement> m_server;
    // exec() stepped onto a row that next() has not given out yet.
    bool m_rowWaiting = false;
    bool m_done = false;
    qint64 m_changes = 0;
};

// Binds ?1 to the project and ?2, ?3 to the text range [Y-00-00, Y-99-99] that holds every
// date (yyyy-MM-dd) of `year` (0 ... 9999), as the year reads bind them.
void BindProjectYear(TWeatherStatement &s, int projectId, int year);

// Runs one statement with its values bound in order (RunStatement in WeatherDatabase.h is this).
TWeatherStatement RunStatement(const QSqlDatabase &db, QByteArrayView sql,
                               const QVariantList &values = {});
inline TWeatherStatement RunStatement(const QSqlDatabase &db, const QString &sql,
                                      const QVariantList &values = {})
{
    return RunStatement(db, QByteArrayView(sql.toUtf8()), values);
}
inline TWeatherStatement RunStatement(const QSqlDatabase &db, const char *sql,
                                      const QVariantList &values = {})
{
    return RunStatement(db, QByteArrayView(sql), values);
}

// Runs the statement up to its first row without raising: the plain reason of a failure
// (PlainSqliteReason; the driver's text goes to the log under `what`), empty on success. For
// the statements whose failure is an answer (schema upkeep, transactions). Still raises when
// the connection is not open or is none of ours.
QString TryStatement(const QSqlDatabase &db, QByteArrayView sql, const char *what);

// A statement kept prepared on a named connection across calls, prepared again when the
// connection was opened again since.
class TKeptStatement
{
public:
    TKeptStatement(QString connectionName, const char *sql);

    // The statement ready for binding; `preparedNow` tells whether it was prepared by this call
    // (column positions looked up once). Raises AppError as TWeatherStatement does.
    TWeatherStatement &get(bool *preparedNow = nullptr);
    // Finalizes it. Call before the connection is closed or reopened: SQLite does not close a
    // connection that still has statements.
    void reset();

private:
    QString m_connection;
    const char *m_sql;
    // The connection the statement was prepared on: SQLite's handle, or a server connection's
    // driver and how often it had been opened.
    const void *m_handle = nullptr;
    int m_openings = 0;
    std::optional<TWeatherStatement> m_statement;
};
