#pragma once

// The SQLite side of the weather store: the raw handle of a Qt connection, and the check that
// makes taking it safe.

#include <QString>

struct sqlite3;
class QSqlDatabase;

// The SQLite handle of an open Qt connection. Raises AppError when the connection is not open,
// is no SQLite connection, or its driver does not share our libsqlite3 (CheckSharedSqlite).
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

// Whether the Qt SQL driver `driverName` makes its connections with the libsqlite3 this program
// calls: a connection of the driver is opened on an empty in-memory database, and the handle
// the driver reports must be one our libsqlite3 saw being opened. Raises AppError, naming the
// driver and our library's version, when it is not (a driver with SQLite built in), or when
// the driver cannot open a connection. Checked once per driver and process; the answer is kept.
void CheckSharedSqlite(const QString &driverName);
