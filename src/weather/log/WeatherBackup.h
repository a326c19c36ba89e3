#pragma once

// Copies of the weather log that the user can go back to: made before a project-file import,
// before a project deletion and once a day before the first write, kept in a folder of their
// own (the last ten), and put back over the log on request.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// One copy in the backup folder.
struct TWeatherBackupInfo
{
    QString path;
    QDateTime made; // from the file name
    int projects = -1; // -1: the copy could not be read
    int records = -1;
};

class TWeatherBackups
{
public:
    // How many copies are kept.
    static constexpr int Kept = 10;

    // `folder` is created when the first copy is made; `now` is the clock (empty: the system's).
    explicit TWeatherBackups(QString folder, std::function<QDateTime()> now = {});

    QString folder() const { return m_folder; }

    // Copies the log open on `db` into a new file named Qyb-yyyyMMdd-HHmmss-zzz.db, consistently
    // (SQLite's online backup: a copy of one moment, even with another writer on the file), then
    // removes the oldest copies beyond Kept. Returns the new file's path. Raises AppError when
    // the copy cannot be made; no partial file is left under a backup's name.
    QString backUp(const QSqlDatabase &db);

    // Makes a copy unless one was made today (by the clock). Returns whether it made one.
    // Raises AppError as backUp.
    bool backUpOncePerDay(const QSqlDatabase &db);

    // The copies in the folder, newest first, each with its counts of projects and records.
    QList<TWeatherBackupInfo> list() const;

    // Puts the copy `backupPath` in place of the log open on `db`: checks that the copy is an
    // undamaged weather log, backs up the current log first, then replaces the content in one
    // step (it lands whole or not at all); the connection stays open. Returns the path of the
    // copy of the log as it was. Raises AppError, changing nothing, on failure.
    QString restore(const QSqlDatabase &db, const QString &backupPath);

private:
    QString newFilePath() const;
    void prune() const;

    QString m_folder;
    std::function<QDateTime()> m_now;
};
