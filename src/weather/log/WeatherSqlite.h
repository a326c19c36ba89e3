#pragma once

// The SQLite side of the weather store: the raw handle of a Qt connection, and the check that
// makes taking it safe.

#include <QtGlobal>

#include <QString>

#include <QByteArray>
#include <QSqlDatabase>

struct sqlite3;
struct TSqlValue;

// The SQLite handle of an open Qt connection. Raises AppError when the connection is not open,
// is no SQLite connection, or its driver does not share our libsqlite3 (CheckSharedSqlite).
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

// Where an SQLite log stands: commits of other connections (PRAGMA data_version) and the
// changes made through this one. Equal values read at two times mean nothing was written in
// between. Raises AppError as SqliteHandleOf.
struct TSqliteLogVersion
{
    qint64 otherCommits = 0;
    qint64 ownChanges = 0;
    bool operator==(const TSqliteLogVersion &) const = default;
};
TSqliteLogVersion SqliteLogVersion(const QSqlDatabase &db);

// The named connection of Qt's SQLite driver on the file `path`, added when the process does
// not have it yet and closed when it is open, set up but not opened: the file is named by an
// absolute URI with `uriQuery` (mode=rw, mode=ro ...), `options` are the driver's. Every
// weather connection on a file is made here.
QSqlDatabase SqliteFileConnection(const QString &connectionName, const QString &path,
                                  const char *options, const char *uriQuery);
// The URI SqliteFileConnection names a file by, without its query.
QByteArray SqliteFileUri(const QString &path);

// Whether the Qt SQL driver `driverName` makes its connections with the libsqlite3 this program
// calls: a connection of the driver is opened on an empty in-memory database, and the handle
// the driver reports must be one our libsqlite3 saw being opened. Raises AppError, naming the
// driver and our library's version, when it is not (a driver with SQLite built in), or when
// the driver cannot open a connection. Checked once per driver and process; the answer is kept.
void CheckSharedSqlite(const QString &driverName);

// Limits a connection on a file from outside (a project file): nothing in the file may make
// SQLite build more than a record needs. A value over `maxValueBytes`, a statement of its
// schema, a table or an expression beyond these is refused by SQLite itself. Raises AppError as
// SqliteHandleOf.
void LimitUntrustedSqlite(const QSqlDatabase &db, int maxValueBytes);

// While it lives, SQLite may take at most `budget` bytes more than it had: what a value of a
// damaged or hostile file makes it allocate is refused (no memory) instead.
class TSqliteHeapLimit
{
public:
    explicit TSqliteHeapLimit(qint64 budget);
    ~TSqliteHeapLimit();
    TSqliteHeapLimit(const TSqliteHeapLimit &) = delete;
    TSqliteHeapLimit &operator=(const TSqliteHeapLimit &) = delete;

private:
    qint64 m_before;
};

// What SQLite's date() makes of a stored value: its day as yyyy-MM-dd text, or NULL. The day a
// weather read sees in a record of the SQLite log, for a log that keeps only the day.
TSqlValue SqliteDayOf(const TSqlValue &stored);
// Whether `text` is yyyy-MM-dd of a day the calendar has, which date() gives back as it is:
// the usual stored day, told without asking SQLite. (False is no answer: SQLite is asked.)
bool IsPlainDay(QByteArrayView text);
