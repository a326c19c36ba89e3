#pragma once

// Database failures as the user reads them: a plain Chinese reason for what SQLite reported.
// The driver's own (English) text only goes to the log.

#include <QString>

class QSqlError;
struct sqlite3;

// The plain reason for an SQLite result code (primary or extended): not a database file, disk
// full, no permission, busy, read-only, damaged ...
QString PlainSqliteReason(int sqliteCode);

// The plain reason for a failure of a Qt connection; `what` (what was being done) and the
// driver's text go to the log.
QString PlainDatabaseReason(const QSqlError &error, const char *what = nullptr);

// The plain reason for the last failure on a raw handle, logged the same way.
QString PlainDatabaseReason(sqlite3 *db, const char *what = nullptr);
QString PlainDatabaseReason(sqlite3 *db, int resultCode, const char *what = nullptr);
