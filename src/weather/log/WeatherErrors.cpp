/*
 * Turns what SQLite reports into the plain reason the user reads, while the driver's own text and
 * result code go to the log through qWarning. Both the Qt-connection overload and the raw-handle
 * overloads end in PlainSqliteReason, which maps only the primary result code.
 */
#include "weather/log/WeatherErrors.h"

#include <QSqlError>

#include <sqlite3.h>

QString PlainSqliteReason(int sqliteCode)
{
    // Masking with 0xff turns an extended code into its primary one: SQLITE_BUSY_SNAPSHOT (517)
    // gives 517 & 0xff = 5, SQLITE_BUSY, so every extended variant lands on its primary's case.
    switch (sqliteCode & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是晴雨表数据库");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问数据库文件的权限");
    case SQLITE_CANTOPEN:
        return QStringLiteral("数据库文件无法打开（文件不存在或没有权限）");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序使用，修改没有保存，请稍后再试");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的，不能写入");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据超过允许的大小");
    case SQLITE_CONSTRAINT:
        // A unique index or a rule of the file itself refused the change.
        return QStringLiteral("数据库拒绝了这项修改");
    case SQLITE_INTERRUPT:
        return QStringLiteral("操作被中断");
    case SQLITE_NOLFS:
        return QStringLiteral("数据库文件过大");
    default:
        // Mostly a table or column the file lacks: the file is not the log this version reads.
        return QStringLiteral("数据库的内容与程序不符");
    }
}

QString PlainDatabaseReason(const QSqlError &error, const char *what)
{
    qWarning("weather database%s%s: %s (%s)", what ? ", " : "", what ? what : "",
             qUtf8Printable(error.text()), qUtf8Printable(error.nativeErrorCode()));
    bool ok = false;
    // When the native code is not a number (empty, or text from another driver), SQLITE_ERROR is
    // used instead, which lands in the default reason.
    const int code = error.nativeErrorCode().toInt(&ok);
    return PlainSqliteReason(ok ? code : SQLITE_ERROR);
}

QString PlainDatabaseReason(sqlite3 *db, const char *what)
{
    // A null handle means no connection was ever made, so it is reported as SQLITE_CANTOPEN;
    // otherwise the extended code of the handle's last failure is used.
    return PlainDatabaseReason(db, db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN, what);
}

QString PlainDatabaseReason(sqlite3 *db, int resultCode, const char *what)
{
    qWarning("weather database%s%s: %s (%d)", what ? ", " : "", what ? what : "",
             db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode), resultCode);
    return PlainSqliteReason(resultCode);
}
