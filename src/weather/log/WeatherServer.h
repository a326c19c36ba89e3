#pragma once

// The weather log on a team's PostgreSQL server: the address, the connection through Qt's
// PostgreSQL driver, the schema, and the statements where the server's SQL differs from
// SQLite's. Everything else of the weather store runs unchanged on either back end.
//
// The server log has the SQLite log's tables and columns, with one difference the statements
// rely on: WeatherDate always holds the day as yyyy-MM-dd text (what SQLite's date() gives),
// compared byte by byte, so no statement needs date() there.

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlError;

// A server address as the WeatherServer value writes it:
// postgresql://USER@HOST[:PORT]/DATABASE[?sslmode=MODE]. No password: libpq reads it from
// ~/.pgpass (or PGPASSFILE), as every PostgreSQL client does.
struct TWeatherServerAddress
{
    QString user;
    QString host;
    int port = 5432;
    QString database;
    QString sslMode; // empty: libpq's default

    // Empty on success, else the plain reason the text is no usable address.
    QString parse(const QString &text);
    // The address written back, as parse() reads it.
    QString toString() const;
};

// Whether `text` names a server log (a postgresql:// address) rather than a file.
bool IsWeatherServerAddress(const QString &text);

// The WeatherServer value of the program's store (the user's, or the PC's system file):
// empty for the SQLite log.
QString WeatherServerSetting();

// Whether the connection is one to a server log.
bool IsServerConnection(const QSqlDatabase &db);

// The version of the server log's schema this program makes and reads.
inline constexpr int WeatherServerSchemaVersion = 1;

// Opens the named connection (made a PostgreSQL one when it is not) on the server, creating the
// schema when the database has none yet. False with the plain reason in *error when the address
// is no address, the server cannot be reached or refuses the login, or its schema is of a newer
// program.
bool ConnectWeatherServer(const QString &connectionName, const QString &address,
                          QString *error = nullptr);

// The weather log as the store names it: the server when WeatherServer is set, else the SQLite
// file `sqlitePath`. As ConnectSqliteFile / ConnectWeatherServer.
bool ConnectWeatherLog(const QString &connectionName, const QString &sqlitePath,
                       QString *error = nullptr);

// Opens a server connection that went away (closed after the server was lost) again. Raises
// AppError with a plain reason while the server does not answer. Nothing for a connection that
// is open or is no server connection.
void ReconnectServer(const QSqlDatabase &db);

// How often the server connection has been opened: a statement prepared at another count is
// gone with the connection it was prepared on.
int ServerConnectionOpenings(const QSqlDatabase &db);

// The plain reason for a failure the server reported; what and the driver's text go to the log.
QString PlainServerReason(const QSqlError &error, const char *what = nullptr);

// The server's text of a weather statement: the statement itself where the two back ends speak
// the same SQL.
QByteArray ServerStatementText(QByteArrayView sqliteText);

// A statement on a server connection, behind TWeatherStatement.
class TServerStatement
{
public:
    TServerStatement(const QSqlDatabase &db, QByteArrayView sql);

    void bind(int index, const QVariant &value);
    // Runs it; the rows are read with next(). Raises AppError on failure.
    void exec();
    bool next();
    void reset();
    qint64 rowsAffected() const { return m_changes; }

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const { return m_query.value(column); }
    // The column as UTF-8, valid until the next row.
    QByteArrayView text(int column) const;

private:
    [[noreturn]] void fail(const char *what);
    const QStringList &columns() const;
    QStringList describe() const;

    QSqlDatabase m_db;
    QSqlQuery m_query;
    QByteArray m_text;
    mutable QStringList m_columns;
    mutable bool m_columnsKnown = false;
    bool m_executed = false;
    qint64 m_changes = 0;
    // UTF-8 of the current row's texts, made when asked for.
    mutable std::vector<QByteArray> m_texts;
    mutable std::vector<bool> m_textMade;
};

// Runs a statement (or several, separated by ';') on a server connection without raising: the
// plain reason of a failure, empty on success.
QString TryServerStatement(const QSqlDatabase &db, QByteArrayView sql, const char *what);
