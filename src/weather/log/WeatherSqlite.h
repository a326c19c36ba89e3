#pragma once

// The weather reads and the project file copy go to SQLite through the Qt connection's own
// handle; these are the pieces they share.

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

// The SQLite handle of an open Qt connection. Raises AppError when the connection is not open
// or is no SQLite connection.
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

// Raises AppError naming SQLite's last error on `db`.
[[noreturn]] void ThrowStatementFailed(sqlite3 *db);

// A weather code as stored in `column`; NULL or anything that is no whole number means none (-1).
int StoredWeatherCode(sqlite3_stmt *s, int column);
