// Backups of the weather log: consistent copies by SQLite's online backup, named by time, the
// last ten kept, one a day, listed with their counts, and restored only after the log as it
// stands has been backed up.
#include "WeatherTestSupport.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherBackup.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherProjects.h"

#include <QTemporaryDir>
#include <QTest>

using weathertest::Db;

namespace {

// Name of the one connection each test opens in init() and removes in cleanup(). Every backup,
// list and restore call goes through it.
const QString kConnection = QStringLiteral("backup-under-test");

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names come in the order ReadProjectTable returns the rows. The restore test compares whole
// lists, so that order matters.
QStringList projectNames(const QSqlDatabase &db)
{
    QStringList names;
    for (const TProjectRow &row : ReadProjectTable(db))
        names << row.name;
    return names;
}

// A clock the test moves.
struct Clock
{
    // Starts at 2026-12-13 09:30:00. The expected names such as Qyb-20261213-093000-000.db are
    // built from this time and its later moves.
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0));
    std::function<QDateTime()> fn()
    {
        // The lambda captures this, not a copy of now, so every move of m_clock.now is seen by a
        // TWeatherBackups already holding the function.
        return [this] { return now; };
    }
};

} // namespace

class TestWeatherBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copyIsACompleteDatabase();
    void copyIgnoresAnotherWritersOpenChange();
    void keepsTheLastTen();
    void oncePerDay();
    void listsCountsNewestFirst();
    void restoreBacksUpTheLogFirst();
    void restoreRefusesWhatIsNoLog_data();
    void restoreRefusesWhatIsNoLog();

private:
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("Qyb.db")); }
    QString folder() const { return m_dir.filePath(QStringLiteral("data/Backup")); }
    // Hidden files are listed too, so nothing in the folder escapes the comparison. Sorting by
    // name puts the time-stamped backups in time order.
    QStringList backupFiles() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // One temporary folder serves the whole run. init() clears the backup folder and the log file
    // in it before each test.
    QTemporaryDir m_dir;
    Clock m_clock;
};

// Builds the log from the schema with two projects. Project 1 has two records and project 2 has
// one, so later counts read 2 projects and 3 records.
void TestWeatherBackup::init()
{
    QVERIFY(m_dir.isValid());
    QDir(folder()).removeRecursively();
    QFile::remove(logPath());
    weathertest::createDatabase(logPath());
    {
        // The inner scope closes the filling connection before the test's own connection is made.
        Db fill(logPath());
        fill.project(1, QStringLiteral("甲"));
        fill.project(2, QStringLiteral("乙"));
        fill.record(1, 1, QStringLiteral("2014-03-07"), 0, 2);
        fill.record(2, 1, QStringLiteral("2014-03-08"), 1, 1);
        fill.record(3, 2, QStringLiteral("2014-03-07"), 3, 3);
    }
    QVERIFY(ConnectSqliteFile(kConnection, logPath()));
    // Resets the clock so that moves made by an earlier test do not carry over.
    m_clock = Clock();
}

// The QSqlDatabase copy must be gone before removeDatabase, hence the inner scope.
void TestWeatherBackup::cleanup()
{
    {
        QSqlDatabase d = db();
        d.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

void TestWeatherBackup::copyIsACompleteDatabase()
{
    TWeatherBackups backups(folder(), m_clock.fn());
    const QString made = backups.backUp(db());
    // The copy lands directly in the backup folder, not in a subfolder.
    QCOMPARE(QFileInfo(made).absolutePath(), QFileInfo(folder()).absoluteFilePath());
    QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("Qyb-20261213-093000-000.db"));
    QCOMPARE(backupFiles(), QStringList {QFileInfo(made).fileName()});

    // The checks above run in every case. The ones below need the sqlite3 program.
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    // An independent reader opens the copy and finds it whole and equal.
    QCOMPARE(weathertest::sqlite3Output(made, QStringLiteral("PRAGMA integrity_check")),
             QStringLiteral("ok"));
    // Every column of every record, in key order, must match what init() wrote.
    QCOMPARE(weathertest::sqlite3Output(
                 made,
                 QStringLiteral("select group_concat(WeatherID || ':' || ProjectID || ':' || "
                                "WeatherDate || ':' || Am || ':' || Pm, ',') from "
                                "(select * from WeatherRecord order by WeatherID)")),
             QStringLiteral("1:1:2014-03-07:0:2,2:1:2014-03-08:1:1,3:2:2014-03-07:3:3"));
    // The day index of the log is part of the copy as well.
    QCOMPARE(weathertest::sqlite3Output(made,
                                        QStringLiteral("select count(*) from sqlite_master "
                                                       "where name = 'WeatherRecord_Project_Day'")),
             QStringLiteral("1"));
}

void TestWeatherBackup::copyIgnoresAnotherWritersOpenChange()
{
    TWeatherBackups backups(folder(), m_clock.fn());
    Db other(logPath());
    // BEGIN IMMEDIATE lets the other connection hold the write lock. Its delete stays uncommitted
    // while the backup runs, and is rolled back afterwards.
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    other.exec(QStringLiteral("delete from WeatherRecord"));
    const QString made = backups.backUp(db());
    other.exec(QStringLiteral("ROLLBACK"));
    const QList<TWeatherBackupInfo> list = backups.list();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].path, made);
    QCOMPARE(list[0].records, 3); // the moment before the other program's change
}

void TestWeatherBackup::keepsTheLastTen()
{
    TWeatherBackups backups(folder(), m_clock.fn());
    QStringList made;
    // Thirteen backups, each 7 hours after the last, so each gets a different name. That is three
    // more than Kept, so the oldest must go.
    for (int i = 0; i < 13; ++i) {
        made << QFileInfo(backups.backUp(db())).fileName();
        m_clock.now = m_clock.now.addSecs(3600 * 7);
    }
    // Another file in the folder is none of the backups' business.
    QFile other(QDir(folder()).filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // A fourteenth backup is made after notes.txt exists, so pruning runs with a foreign file
    // present. list().first() is the newest, since list() is newest first.
    backups.backUp(db());
    made << QFileInfo(backups.list().first().path).fileName();

    // The last Kept names, in time order. notes.txt sorts after them because 'n' comes after 'Q'
    // in a case-sensitive name sort.
    QStringList expected = made.mid(made.size() - TWeatherBackups::Kept);
    expected << QStringLiteral("notes.txt");
    QCOMPARE(backupFiles(), expected);
    // Two copies in the same millisecond get two names, still in time order.
    const QString a = backups.backUp(db());
    const QString b = backups.backUp(db());
    QVERIFY(a != b);
    QVERIFY(QFileInfo(a).fileName() < QFileInfo(b).fileName());
    // Even after two more backups the folder still holds exactly Kept backups.
    QCOMPARE(backups.list().size(), TWeatherBackups::Kept);
}

void TestWeatherBackup::oncePerDay()
{
    TWeatherBackups backups(folder(), m_clock.fn());
    // The first call of the day makes a backup. At 14:30 on the same day nothing is made. At
    // 00:00:01 the next day counts as a new day.
    QVERIFY(backups.backUpOncePerDay(db()));
    m_clock.now = m_clock.now.addSecs(3600 * 5);
    QVERIFY(!backups.backUpOncePerDay(db()));
    QCOMPARE(backups.list().size(), 1);
    m_clock.now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1));
    QVERIFY(backups.backUpOncePerDay(db()));
    QVERIFY(!backups.backUpOncePerDay(db()));
    QCOMPARE(backups.list().size(), 2);
}

void TestWeatherBackup::listsCountsNewestFirst()
{
    TWeatherBackups backups(folder(), m_clock.fn());
    backups.backUp(db());
    // Project 2 goes with its one record, so the second backup holds 1 project and 2 records. The
    // first backup still holds 2 and 3.
    DeleteProjectWithRecords(db(), 2);
    m_clock.now = m_clock.now.addDays(1);
    backups.backUp(db());
    const QList<TWeatherBackupInfo> list = backups.list();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].made, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)));
    QCOMPARE(list[0].projects, 1);
    QCOMPARE(list[0].records, 2);
    QCOMPARE(list[1].made, QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0)));
    QCOMPARE(list[1].projects, 2);
    QCOMPARE(list[1].records, 3);
}

void TestWeatherBackup::restoreBacksUpTheLogFirst()
{
    TWeatherBackups backups(folder(), m_clock.fn());
    // The old backup has 甲 and 乙 with 3 records. Deleting project 1 removes its two records, and 丙
    // is then added, so the log becomes 乙 and 丙 with 1 record.
    const QString old = backups.backUp(db());
    // Later work: a project deleted, another one added.
    DeleteProjectWithRecords(db(), 1);
    InsertProject(db(), {}, QStringLiteral("丙"), QStringLiteral("p"));
    // Moving the clock 60 seconds gives the before-restore backup its own name, 093100.
    m_clock.now = m_clock.now.addSecs(60);

    const QString before = backups.restore(db(), old);
    // The log is the backup again, on the same open connection.
    QCOMPARE(projectNames(db()), (QStringList {QStringLiteral("甲"), QStringLiteral("乙")}));
    // This checks only that the count statement returns a row, not the count itself.
    QCOMPARE(RunStatement(db(), QStringLiteral("select count(*) from WeatherRecord")).next(), true);
    // The log as it was is a backup of its own.
    QCOMPARE(QFileInfo(before).fileName(), QStringLiteral("Qyb-20261213-093100-000.db"));
    const QList<TWeatherBackupInfo> list = backups.list();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].path, before);
    QCOMPARE(list[0].projects, 2);
    // The before-restore backup holds the log as it stood: 乙 and 丙, and the single record of
    // project 2.
    QCOMPARE(list[0].records, 1);
    {
        // A separate connection reads the before-restore file directly, not through the backup
        // list. It is removed after its scope ends.
        const QString name = QStringLiteral("restored-check");
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(before);
        QVERIFY(check.open());
        QCOMPARE(projectNames(check), (QStringList {QStringLiteral("乙"), QStringLiteral("丙")}));
        check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restored-check"));
    if (weathertest::haveSqlite3())
        QCOMPARE(weathertest::sqlite3Output(logPath(), QStringLiteral("PRAGMA integrity_check")),
                 QStringLiteral("ok"));
    // The restored log takes writes as before.
    QCOMPARE(InsertProject(db(), {}, QStringLiteral("丁"), QStringLiteral("p")), 3);
}

void TestWeatherBackup::restoreRefusesWhatIsNoLog_data()
{
    // Three things a restore must refuse: a text file, no file at all, and an SQLite database
    // without the log's tables.
    QTest::addColumn<QByteArray>("content");
    // 400 copies of a short text line, so the file is not trivially small.
    QTest::newRow("text") << QByteArray("晴雨表备份\n").repeated(400);
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("database of something else") << QByteArray("other");
}

void TestWeatherBackup::restoreRefusesWhatIsNoLog()
{
    QFETCH(QByteArray, content);
    TWeatherBackups backups(folder(), m_clock.fn());
    QDir().mkpath(folder());
    const QString bad = QDir(folder()).filePath(QStringLiteral("Qyb-20200101-000000-000.db"));
    // "other" is only a marker. That case writes a real database holding just an unrelated table.
    if (content == "other") {
        Db other(bad);
        other.exec(QStringLiteral("create table Other(a)"));
    } else if (!content.isEmpty()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The log's bytes are taken before the attempt, so the refusal can be shown to leave the file
    // unchanged.
    const QByteArray logBefore = fileBytes(logPath());
    QVERIFY_THROWS_EXCEPTION(AppError, backups.restore(db(), bad));
    QCOMPARE(fileBytes(logPath()), logBefore);
    // Nothing replaced, so nothing backed up either.
    QCOMPARE(backupFiles(),
             content.isEmpty() ? QStringList() : QStringList {QFileInfo(bad).fileName()});
    // The open connection still sees both original projects after the refused restore.
    QCOMPARE(projectNames(db()).size(), 2);
}

QTEST_GUILESS_MAIN(TestWeatherBackup)
#include "tst_weatherbackup.moc"
