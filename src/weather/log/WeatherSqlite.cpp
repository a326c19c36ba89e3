#include "weather/log/WeatherSqlite.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherStore.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <mutex>
#include <optional>

namespace {

// The handle a driver reports for an open connection; nullptr when it reports none of type
// sqlite3*. Nothing is called on it here.
sqlite3 *reportedHandle(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The connections our libsqlite3 opened while a check runs (its auto-extension list is ours
// alone: another copy of SQLite never calls it).
std::mutex g_openedMutex;
QList<sqlite3 *> g_opened;

int noteOpened(sqlite3 *db, const char **, const void *)
{
    const std::lock_guard lock(g_openedMutex);
    g_opened.append(db);
    return SQLITE_OK;
}

bool sawOpened(sqlite3 *db)
{
    const std::lock_guard lock(g_openedMutex);
    return g_opened.contains(db);
}

void forgetOpened()
{
    const std::lock_guard lock(g_openedMutex);
    g_opened.clear();
}

// The reason the driver cannot be used, empty when it shares our libsqlite3. Runs one at a
// time (CheckSharedSqlite).
QString sharedSqliteProblem(const QString &driverName)
{
    const auto entry = reinterpret_cast<void (*)()>(&noteOpened);
    if (sqlite3_auto_extension(entry) != SQLITE_OK)
        return QStringLiteral("无法检查 SQLite 驱动");
    forgetOpened();
    const QString name
        = QStringLiteral("weather-sqlite-check-") + QUuid::createUuid().toString(QUuid::Id128);
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.isValid() || !db.open()) {
            reason = QStringLiteral("SQLite 数据库驱动不可用");
        } else {
            sqlite3 *reported = reportedHandle(db);
            if (!reported)
                reason = QStringLiteral("%1 不是 SQLite 驱动").arg(driverName);
            else if (!sawOpened(reported))
                reason = QStringLiteral("Qt 的 SQLite 驱动（%1）没有使用程序的 SQLite 库（%2）")
                             .arg(driverName, QLatin1String(sqlite3_libversion()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    sqlite3_cancel_auto_extension(entry);
    forgetOpened();
    return reason;
}

} // namespace

QByteArray SqliteFileUri(const QString &path)
{
    return QByteArray("file:") + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
}

QSqlDatabase SqliteFileConnection(const QString &connectionName, const QString &path,
                                  const char *options, const char *uriQuery)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (db.isOpen())
        db.close();
    db.setConnectOptions(QString::fromLatin1(options));
    db.setDatabaseName(QString::fromLatin1(SqliteFileUri(path) + '?' + uriQuery));
    return db;
}

void CheckSharedSqlite(const QString &driverName)
{
    static std::mutex mutex;
    static QHash<QString, QString> answers;
    QString reason;
    {
        const std::lock_guard lock(mutex);
        const auto known = answers.constFind(driverName);
        if (known != answers.cend()) {
            reason = *known;
        } else {
            reason = sharedSqliteProblem(driverName);
            answers.insert(driverName, reason);
        }
    }
    if (!reason.isEmpty())
        throw AppError(QStringLiteral("晴雨表数据库无法使用：%1。").arg(reason));
}

sqlite3 *SqliteHandleOf(const QSqlDatabase &db)
{
    RequireOpen(db);
    // The weather store runs its statements on the driver's own handle with the libsqlite3 we
    // link. That is only sound while Qt's SQLite driver links that same shared libsqlite3 (as
    // Debian's libqt6sql6-sqlite does): a driver with SQLite built in has handles of another
    // copy of the library, whose structures and global state (heap limit, locks) ours must
    // never touch. Checked once per driver before the first handle is given out.
    sqlite3 *h = reportedHandle(db);
    if (!h) {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
            throw AppError(QStringLiteral("晴雨表数据库不是 SQLite 连接。"));
        throw AppError(QStringLiteral("晴雨表数据库没有打开。"));
    }
    CheckSharedSqlite(db.driverName());
    return h;
}

TSqliteLogVersion SqliteLogVersion(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteHandleOf(db);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, "pragma data_version", -1, &statement, nullptr) != SQLITE_OK)
        throw AppError(QStringLiteral("晴雨表数据库无法读取：%1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    if (sqlite3_step(statement) != SQLITE_ROW)
        throw AppError(QStringLiteral("晴雨表数据库无法读取：%1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    return {sqlite3_column_int64(statement, 0), sqlite3_total_changes64(handle)};
}

void LimitUntrustedSqlite(const QSqlDatabase &db, int maxValueBytes)
{
    sqlite3 *handle = SqliteHandleOf(db);
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, maxValueBytes);
    sqlite3_limit(handle, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(handle, SQLITE_LIMIT_COLUMN, 100);
    sqlite3_limit(handle, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(handle, SQLITE_LIMIT_COMPOUND_SELECT, 10);
    sqlite3_limit(handle, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(handle, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100);
    sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
    sqlite3_limit(handle, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
}

// The heap limit is our libsqlite3's, so it holds for the driver's connections only because
// they share it (CheckSharedSqlite).
TSqliteHeapLimit::TSqliteHeapLimit(qint64 budget)
    : m_before(sqlite3_hard_heap_limit64(-1))
{
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + budget);
}

TSqliteHeapLimit::~TSqliteHeapLimit()
{
    sqlite3_hard_heap_limit64(m_before);
}

bool IsPlainDay(QByteArrayView text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const auto number = [&](int from, int to) {
        int n = 0;
        for (int i = from; i < to; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 7), day = number(8, 10);
    if (year < 0 || month < 1 || month > 12 || day < 1)
        return false;
    // The proleptic Gregorian calendar, as SQLite counts. What date() makes of a day past the
    // month's end has changed between SQLite versions: that is left to SQLite.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

TSqlValue SqliteDayOf(const TSqlValue &stored)
{
    if (stored.type == TSqlValue::Text && IsPlainDay(stored.bytes))
        return stored;
    // One private in-memory connection and statement per thread, kept: a copy runs this once
    // per record.
    struct DayStatement
    {
        DayStatement()
        {
            sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
            statement.emplace(db, "select date(?)");
        }
        ~DayStatement()
        {
            statement.reset();
            sqlite3_close_v2(db);
        }
        sqlite3 *db = nullptr;
        std::optional<TWeatherStatement> statement;
    };
    thread_local DayStatement day;
    TWeatherStatement &s = *day.statement;
    s.bind(1, stored);
    const auto end = qScopeGuard([&s] { s.reset(); });
    return s.next() ? s.stored(0) : TSqlValue {};
}
