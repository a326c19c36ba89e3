#include "weather/log/WeatherBackup.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherLogCopy.h"
#include "weather/log/WeatherServer.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

namespace {

// Backups are recognised only by this prefix, the suffix and a stamp that parses. The fixed-width
// stamp also makes name order time order.
const QString kPrefix = QStringLiteral("Qyb-");
const QString kSuffix = QStringLiteral(".db");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

QDateTime stampOf(const QString &fileName)
{
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix))
        return {};
    // The stamp is read at a fixed width right after the prefix. A stamp that does not parse gives
    // an invalid QDateTime, and backupNames skips that file.
    return QDateTime::fromString(fileName.mid(kPrefix.size(), kStampFormat.size()), kStampFormat);
}

// The backups' names sort by their time.
QStringList backupNames(const QString &folder)
{
    QStringList names;
    // Descending name order is newest first, because the zero-padded stamp sorts like the time;
    // prune and list rely on this.
    const QStringList all = QDir(folder).entryList({kPrefix + u'*' + kSuffix}, QDir::Files,
                                                   QDir::Name | QDir::Reversed);
    for (const QString &name : all) {
        if (stampOf(name).isValid())
            names << name;
    }
    return names;
}

// A raw connection to a file, closed when it goes.
class Handle
{
public:
    Handle(const QString &path, int flags)
    {
        // SQLITE_OPEN_URI is added to whatever flags the caller gives, since the path is passed as
        // a URI.
        m_rc = sqlite3_open_v2(SqliteFileUri(path).constData(), &m_db, flags | SQLITE_OPEN_URI,
                               nullptr);
        if (m_rc == SQLITE_OK)
            sqlite3_busy_timeout(m_db, WeatherBusyTimeoutMs);
    }
    // sqlite3_close_v2 runs even when the open failed, since SQLite may return a handle then too;
    // a null handle is a no-op.
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    int rc() const { return m_rc; }
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// Copies the main database of `from` into `to` in one step. Returns SQLite's result.
int copyDatabase(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_extended_errcode(to);
    // -1 copies all pages in one step, so the copy reflects a single moment of the source.
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    // The step's error wins; after a complete step, the finish result reports any failure in
    // tearing down.
    return step == SQLITE_DONE ? finish : step;
}

// A copy's counts through a read-only connection of its own; -1 where it cannot be read.
void readCounts(TWeatherBackupInfo &info)
{
    // A unique connection name, so this reader never shares or replaces another Qt connection.
    const QString name
        = QStringLiteral("weather-backup-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = SqliteFileConnection(name, info.path,
                                               "QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI", "mode=ro");
        // If the copy cannot be opened, both counts stay -1.
        if (db.open()) {
            try {
                TWeatherStatement projects = RunStatement(db, WeatherSql::CountProjects);
                if (projects.next())
                    info.projects = int(projects.toInt64(0));
                TWeatherStatement records = RunStatement(db, WeatherSql::CountRecords);
                if (records.next())
                    info.records = int(records.toInt64(0));
            } catch (const AppError &) {
                // Either statement failing marks the whole copy unreadable, even when the first
                // count succeeded.
                info.projects = info.records = -1;
            }
        }
        // The QSqlDatabase goes out of scope before removeDatabase, so the connection is not still
        // in use when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TWeatherBackups::TWeatherBackups(QString folder, std::function<QDateTime()> now)
    : m_folder(std::move(folder))
    , m_now(std::move(now))
{
    // An empty clock falls back to the system time; a fixed clock can be passed in instead.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

QString TWeatherBackups::newFilePath() const
{
    const QString stamp = m_now().toString(kStampFormat);
    QString path = QDir(m_folder).filePath(kPrefix + stamp + kSuffix);
    // Two copies within one millisecond (a clock that stands still): the later one waits for
    // the next free name, still in time order.
    QDateTime t = m_now();
    // Each taken name moves the stamp one millisecond later until a name is free; if ...-123 is
    // taken, ...-124 is tried.
    while (QFileInfo::exists(path)) {
        t = t.addMSecs(1);
        path = QDir(m_folder).filePath(kPrefix + t.toString(kStampFormat) + kSuffix);
    }
    return path;
}

namespace {

// A server log's backup: an SQLite log holding all of it, copied as one moment.
void copyServerLog(const QSqlDatabase &db, const QString &working)
{
    // The copy is made through an SQLite log created under a temporary connection, into which
    // CopyWeatherLog writes the server's content.
    const QString name
        = QStringLiteral("weather-backup-") + QUuid::createUuid().toString(QUuid::Id128);
    // The guard closes and removes the temporary connection on every exit, normal or thrown.
    const auto closeCopy = qScopeGuard([&name] {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    });
    QString reason;
    try {
        if (!CreateSqliteLog(name, working, &reason))
            throw AppError(QStringLiteral("晴雨表数据库无法备份：%1。").arg(reason));
        CopyWeatherLog(db, QSqlDatabase::database(name, false), false);
    } catch (const AppError &) {
        // A failed copy leaves no working file behind, and the error is rethrown unchanged.
        QFile::remove(working);
        throw;
    }
}

} // namespace

QString TWeatherBackups::backUp(const QSqlDatabase &db)
{
    const bool server = IsServerConnection(db);
    sqlite3 *source = server ? nullptr : SqliteHandleOf(db);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder))
        throw AppError(QStringLiteral("无法建立备份文件夹 %1。").arg(m_folder));
    const QString target = newFilePath();
    // Made under a name no listing takes for a backup, then renamed: never half a backup.
    const QString working = target + QStringLiteral(".part");
    // A working file left over from an earlier failed attempt is removed, so the copy starts from
    // nothing.
    QFile::remove(working);
    int rc = SQLITE_OK;
    if (server) {
        copyServerLog(db, working);
    } else {
        Handle to(working, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A failed open reports the open's code; otherwise the code is the backup's result.
        rc = to.ok() ? copyDatabase(source, to.get()) : to.rc();
        if (rc != SQLITE_OK) {
            const QString reason = PlainDatabaseReason(to.get(), rc, "backup");
            QFile::remove(working);
            throw AppError(QStringLiteral("晴雨表数据库无法备份：%1。").arg(reason));
        }
    }
    // The rename puts the copy under a backup's name only once it is complete.
    if (!QFile::rename(working, target)) {
        QFile::remove(working);
        throw AppError(QStringLiteral("晴雨表数据库无法备份：备份文件 %1 无法写入。").arg(target));
    }
    // Pruning after the rename counts the new copy among the Kept newest.
    prune();
    return target;
}

bool TWeatherBackups::backUpOncePerDay(const QSqlDatabase &db)
{
    const QDate today = m_now().date();
    for (const QString &name : backupNames(m_folder)) {
        // Any copy stamped today, by the same clock, stops a second daily copy.
        if (stampOf(name).date() == today)
            return false;
    }
    backUp(db);
    return true;
}

void TWeatherBackups::prune() const
{
    const QStringList names = backupNames(m_folder);
    // Names are newest first, so every copy from index Kept onward is older than the ten kept.
    for (qsizetype i = Kept; i < names.size(); ++i)
        QFile::remove(QDir(m_folder).filePath(names.at(i)));
}

QList<TWeatherBackupInfo> TWeatherBackups::list() const
{
    QList<TWeatherBackupInfo> backups;
    for (const QString &name : backupNames(m_folder)) {
        TWeatherBackupInfo info;
        info.path = QDir(m_folder).filePath(name);
        info.made = stampOf(name);
        // Each copy is opened to count its contents; an unreadable one stays in the list with -1
        // counts.
        readCounts(info);
        backups << info;
    }
    return backups;
}

QString TWeatherBackups::restore(const QSqlDatabase &db, const QString &backupPath)
{
    const bool server = IsServerConnection(db);
    sqlite3 *target = server ? nullptr : SqliteHandleOf(db);
    // Opened read-only before the checks. Existence is tested separately, so a missing file gets
    // its own reason.
    Handle from(backupPath, SQLITE_OPEN_READONLY);
    auto refuse = [&](const QString &reason) {
        throw AppError(QStringLiteral("无法从备份 %1 恢复：%2。")
                           .arg(QFileInfo(backupPath).fileName(), reason));
    };
    if (!QFileInfo(backupPath).isFile())
        refuse(QStringLiteral("备份文件不存在"));
    if (!from.ok())
        refuse(PlainDatabaseReason(from.get(), from.rc(), "open backup"));
    // Only an undamaged weather log replaces the log.
    TWeatherBackupInfo info;
    info.path = backupPath;
    {
        bool ok = false;
        // The reason used when the check runs but does not answer ok.
        QString reason = PlainSqliteReason(SQLITE_CORRUPT);
        try {
            TWeatherStatement check(from.get(), WeatherSql::QuickCheck);
            // A copy passes only if the quick check's first row reads exactly ok.
            ok = check.next() && check.text(0) == "ok";
        } catch (const AppError &) {
            reason = PlainDatabaseReason(from.get(), "check backup");
        }
        if (!ok)
            refuse(reason);
    }
    readCounts(info);
    // Counts of -1 mean the weather statements could not run on the copy, so it is refused as no
    // weather log.
    if (info.projects < 0 || info.records < 0)
        refuse(QStringLiteral("备份不是晴雨表数据库"));

    // The current log is copied before anything changes; its path is returned so the user can go
    // back.
    const QString before = backUp(db);
    if (server) {
        // Row by row in one transaction on the server: all of the copy lands, or nothing.
        const QString name
            = QStringLiteral("weather-restore-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase copy = SqliteFileConnection(
                name, backupPath, "QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI", "mode=ro");
            // Closed on every exit, including a refusal or a failed copy; removeDatabase runs
            // after the QSqlDatabase has gone out of scope.
            const auto closeCopy = qScopeGuard([&copy] { copy.close(); });
            if (!copy.open())
                refuse(PlainDatabaseReason(copy.lastError(), "open backup"));
            try {
                // On a server the rows go through CopyWeatherLog. Its AppError is rewrapped with a
                // message saying the log did not change.
                CopyWeatherLog(copy, db, true);
            } catch (const AppError &e) {
                throw AppError(QStringLiteral("无法从备份恢复：%1 晴雨表数据库没有改变。")
                                   .arg(e.message()));
            }
        }
        QSqlDatabase::removeDatabase(name);
        return before;
    }
    // A local log is overwritten in one step by SQLite's online backup from the copy into the open
    // connection, which stays open.
    const int rc = copyDatabase(from.get(), target);
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("无法从备份恢复：%1。晴雨表数据库没有改变。")
                           .arg(PlainDatabaseReason(target, rc, "restore")));
    return before;
}
