// The weather store on both back ends: each behaviour runs against an SQLite log and against a
// log on a real PostgreSQL server that this test starts for itself (tests/support/PgTestServer),
// reached only through its address and a pgpass file, as the program reaches a team's server.
#include "WeatherTestSupport.h"

#include "core/ProgramFiles.h"
#include "platform/core/AppError.h"
#include "platform/core/RegistryStore.h"
#include "support/PgTestServer.h"
#include "weather/log/WeatherBackup.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherDayRecord.h"
#include "weather/log/WeatherLogCommand.h"
#include "weather/log/WeatherLogCopy.h"
#include "weather/log/WeatherProjectFile.h"
#include "weather/log/WeatherProjects.h"
#include "weather/log/WeatherReader.h"
#include "weather/log/WeatherServer.h"
#include "weather/log/WeatherYear.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <atomic>

namespace {

// Default connection name: db() and the tests' readers use it for the log under test.
const QString kLog = QStringLiteral("log");
// Second connection, used as the copy or import target, or as a second client of the same log.
const QString kOther = QStringLiteral("other");
// Connection name used for project files and for newly created SQLite logs. cleanup closes all
// three names after every test row, so each row can reuse them.
const QString kFile = QStringLiteral("file");

// Selects which store a data row runs against: a fresh SQLite file, or a fresh database on the
// test server.
enum class Backend { Sqlite, Server };

// Passing false returns the named connection without trying to open it. A name that was never
// added gives an invalid QSqlDatabase rather than a new connection.
QSqlDatabase db(const QString &name = kLog)
{
    return QSqlDatabase::database(name, false);
}

// The contains check makes this a no-op for names a test never used. The db() copy is a temporary
// that is gone before removeDatabase runs, so this function itself leaves no handle on the
// connection.
void closeConnection(const QString &name)
{
    if (QSqlDatabase::contains(name)) {
        db(name).close();
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

// Lets Backend be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Backend)

class TestWeatherServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void addressesAreReadStrictly_data();
    void addressesAreReadStrictly();
    void schemaIsMadeOnFirstUseAndVersioned();
    void loginNeedsThePassFile();
    // The inline _data slots all call backends(), so each of these tests runs twice, once in row
    // "sqlite" and once in row "server".
    void daysMonthsAndStatistics_data() { backends(); }
    void daysMonthsAndStatistics();
    void projectsWriteOnlyChangedRowsAndRefuseGoneOnes_data() { backends(); }
    void projectsWriteOnlyChangedRowsAndRefuseGoneOnes();
    void projectFilesTravelBetweenBackends_data();
    void projectFilesTravelBetweenBackends();
    void backupsAndRestore_data() { backends(); }
    void backupsAndRestore();
    void wholeLogCopiesBothWays();
    void copyCommand();
    void twoClientsLoseNoDay_data() { backends(); }
    void twoClientsLoseNoDay();
    void serverLossIsPlainAndReconnects();

private:
    static void backends();
    // A new empty log of the backend on the connection `name`.
    void openLog(Backend backend, const QString &name = kLog);
    // Creates a new database on the test server and returns its address.
    QString newServerDatabase();

    // Started once in initTestCase and shared by every test. Each test gets its own database on
    // it.
    TPgTestServer m_server;
    QTemporaryDir m_dir;
    // One counter numbers every SQLite file, server database, project file and backup folder, so
    // no test row ever opens another row's log.
    int m_databases = 0;
};

// Two rows per test, so the same checks prove both back ends behave alike.
void TestWeatherServer::backends()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("sqlite") << Backend::Sqlite;
    QTest::newRow("server") << Backend::Server;
}

void TestWeatherServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    // Nothing else can run without the server, so a failure here stops the whole case, with the
    // server's reason.
    QVERIFY2(m_server.start(&error), qPrintable(error));
    // The password only in libpq's own file, as on a user's PC.
    qputenv("PGPASSFILE", m_server.passFile().toLocal8Bit());
    // The program's tree with the shipped empty log (the template of copies and backups), and a
    // store of this test's own.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("app/System/Weather"))));
    // Set before WeatherLogTemplatePath is used, so the template and ProgramPath in copyCommand
    // resolve inside the temporary tree.
    SetProgramDirectory(m_dir.filePath(QStringLiteral("app")));
    weathertest::createDatabase(WeatherLogTemplatePath());
    // Points XDG config lookups at the temporary directory, so the settings copyCommand writes do
    // not touch the user's own.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

// Runs after every test function and every data row.
void TestWeatherServer::cleanup()
{
    for (const QString &name : {kLog, kOther, kFile})
        closeConnection(name);
    // Drops a WeatherServer setting that copyCommand leaves behind, so later tests see no server
    // configured.
    QFile::remove(platform::RegistryStore::defaultUserFile());
}

// Names run log1, log2, … from the shared counter. qFatal ends the run because a QString-returning
// helper cannot use QVERIFY.
QString TestWeatherServer::newServerDatabase()
{
    const QString name = QStringLiteral("log%1").arg(++m_databases);
    QString error;
    if (!m_server.createDatabase(name, &error))
        qFatal("%s", qPrintable(error));
    return m_server.url(name);
}

void TestWeatherServer::openLog(Backend backend, const QString &name)
{
    QString error;
    if (backend == Backend::Sqlite) {
        // A fresh file built from the test schema, e.g. logs/3.db when the counter was 2.
        const QString path = m_dir.filePath(QStringLiteral("logs/%1.db").arg(++m_databases));
        weathertest::createDatabase(path);
        QVERIFY2(ConnectSqliteFile(name, path, &error), qPrintable(error));
    } else {
        QVERIFY2(ConnectWeatherServer(name, newServerDatabase(), &error), qPrintable(error));
        // Confirms the connection really went through the server path and not a SQLite fallback.
        QVERIFY(IsServerConnection(db(name)));
    }
}

void TestWeatherServer::addressesAreReadStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Empty on rows that must be refused.
    QTest::addColumn<QString>("written"); // as toString() writes it back

    QTest::newRow("full") << "postgresql://tvn@db.site.cn:6543/weather" << true
                          << "postgresql://tvn@db.site.cn:6543/weather";
    // toString writes the port out even when the text leaves it off.
    QTest::newRow("default port")
        << "postgresql://tvn@10.0.0.5/weather" << true << "postgresql://tvn@10.0.0.5:5432/weather";
    QTest::newRow("sslmode passed on") << "postgresql://tvn@h:5432/w?sslmode=verify-full" << true
                                       << "postgresql://tvn@h:5432/w?sslmode=verify-full";
    // A password in the address is refused: the login must come from the pgpass file.
    QTest::newRow("password refused") << "postgresql://tvn:secret@h/w" << false << "";
    // A query parameter other than sslmode, here host, makes the address invalid.
    QTest::newRow("other parameter") << "postgresql://tvn@h/w?host=/tmp" << false << "";
    QTest::newRow("bad sslmode") << "postgresql://tvn@h/w?sslmode=maybe" << false << "";
    QTest::newRow("no user") << "postgresql://h/w" << false << "";
    QTest::newRow("no database") << "postgresql://tvn@h/" << false << "";
    // A plain file path is not a server address.
    QTest::newRow("a file") << "/home/a/Qyb.db" << false << "";
}

void TestWeatherServer::addressesAreReadStrictly()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, written);
    TWeatherServerAddress address;
    // parse returns an empty string on success and the reason otherwise.
    const QString problem = address.parse(text);
    QCOMPARE(problem.isEmpty(), valid);
    if (valid)
        QCOMPARE(address.toString(), written);
    else
        QVERIFY(!problem.contains(QLatin1String("secret")));
}

void TestWeatherServer::schemaIsMadeOnFirstUseAndVersioned()
{
    // A database with no tables yet: connecting must create the schema.
    const QString url = newServerDatabase();
    QString error;
    QVERIFY2(ConnectWeatherServer(kLog, url, &error), qPrintable(error));
    // The same tables and columns as the SQLite log.
    QStringList columns;
    {
        // Unquoted names are folded to lower case by PostgreSQL, hence the lower-case literals.
        // Ordering by table name puts projectinfo's columns before weatherrecord's.
        TWeatherStatement s = RunStatement(
            db(), "select column_name from information_schema.columns where table_name in "
                  "('projectinfo', 'weatherrecord') order by table_name, ordinal_position");
        // The braces end this statement before the connection is used again.
        while (s.next())
            columns << s.value(0).toString();
    }
    // projectid appears twice, once in each table.
    QCOMPARE(columns, (QStringList {"projectid", "projectno", "projectname", "projectplace",
                                    "weatherid", "projectid", "weatherdate", "am", "pm"}));
    // A second program connecting finds it made and keeps what is there.
    InsertProject(db(), QStringLiteral("P"), QStringLiteral("一号楼"), QStringLiteral("北京"));
    QVERIFY2(ConnectWeatherServer(kOther, url, &error), qPrintable(error));
    // The second connection found the one project, so connecting to an existing schema neither
    // recreated nor emptied it.
    QCOMPARE(ReadProjectList(db(kOther)).size(), 1);
    // Frees the name kOther for the refused connection below.
    closeConnection(kOther);

    // A log made by a newer program is not touched.
    const QString name = url.section(u'/', -1);
    // Marks the log as one schema version newer than this program knows.
    QVERIFY2(m_server.runSql(name, QStringLiteral("update WeatherLogSchema set Version = %1")
                                       .arg(WeatherServerSchemaVersion + 1),
                             &error),
             qPrintable(error));
    // Connecting must be refused, and the error must carry the expected newer-version wording.
    QVERIFY(!ConnectWeatherServer(kOther, url, &error));
    QVERIFY2(error.contains(QStringLiteral("更新版本")), qPrintable(error));
}

void TestWeatherServer::loginNeedsThePassFile()
{
    const QByteArray passFile = qgetenv("PGPASSFILE");
    // A path that does not exist, so libpq finds no password.
    qputenv("PGPASSFILE", m_dir.filePath(QStringLiteral("no-such-pgpass")).toLocal8Bit());
    QString error;
    const bool connected = ConnectWeatherServer(kLog, m_server.url(), &error);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // wrong file set for later tests.
    qputenv("PGPASSFILE", passFile);
    QVERIFY(!connected);
    QVERIFY2(error.contains(QStringLiteral("拒绝了登录")), qPrintable(error));
}

void TestWeatherServer::daysMonthsAndStatistics()
{
    QFETCH(Backend, backend);
    openLog(backend);
    const int project = InsertProject(db(), {}, QStringLiteral("一号楼"), QStringLiteral("北京"));
    const int other = InsertProject(db(), {}, QStringLiteral("二号楼"), QStringLiteral("上海"));
    // The first save of a day reports a new row.
    QVERIFY(RecordDayWeather(db(), project, QDate(2026, 12, 1), 0, 1).inserted);
    RecordDayWeather(db(), project, QDate(2026, 12, 31), 3, 3);
    // A pm of -1 is stored and read back as is.
    RecordDayWeather(db(), project, QDate(2026, 11, 30), 2, -1);
    // A December of another year and a December day of another project: neither may show up in
    // 2026 for project.
    RecordDayWeather(db(), project, QDate(2025, 12, 1), 5, 5);
    RecordDayWeather(db(), other, QDate(2026, 12, 1), 4, 4);
    // The same day again: one row, the last save.
    const TDayRecordResult again = RecordDayWeather(db(), project, QDate(2026, 12, 1), 1, 2);
    QVERIFY(!again.inserted);

    TWeatherReader reader(kLog);
    const TMonthWeather december = reader.monthWeather(project, 2026, 12);
    QVERIFY(december.find(1) && december.find(31));
    QCOMPARE(december.find(1)->am, 1);
    QCOMPARE(december.find(1)->pm, 2);
    QCOMPARE(december.find(31)->am, 3);
    // Days never saved have no entry: find returns null.
    QVERIFY(!december.find(2) && !december.find(30));
    QCOMPARE(reader.monthWeather(project, 2026, 11).find(30)->pm, -1);
    // The kept statement run again (every click) reads each row afresh.
    const TMonthWeather shownAgain = reader.monthWeather(project, 2026, 12);
    QVERIFY(shownAgain.find(1) && shownAgain.find(31));
    QCOMPARE(shownAgain.find(31)->am, 3);

    // Dec 1 (am 1, pm 2) gives half a day each to kinds 1 and 2. Dec 31 (3, 3) gives kind 3 a
    // whole day. Nov 30 gives kind 2 half a day from its am. The replaced first save of Dec 1 is
    // not counted.
    const TWeatherCounts counts = reader.yearCounts(project, 2026);
    QCOMPARE(counts.at(12, 1), 0.5);
    QCOMPARE(counts.at(12, 2), 0.5);
    QCOMPARE(counts.at(12, 3), 1.0);
    QCOMPARE(counts.at(11, 2), 0.5);
    // No 2026 day of this project has kind 5, so the year row stays 0.
    QCOMPARE(counts.at(TWeatherCounts::YearRow, 5), 0.0); // 2025 and the other project apart

    // Reads months and counts in one call. It must agree with the reader's separate queries.
    const TWeatherYear year = ReadWeatherYear(kLog, project, 2026);
    QCOMPARE(year.months[12].find(31)->pm, 3);
    QCOMPARE(year.counts.value, counts.value);
    TWeatherStatement rows = RunStatement(db(), "select count(*) from WeatherRecord");
    QVERIFY(rows.next());
    // Dec 1, Dec 31, Nov 30, the 2025 day and the other project's day make 5. The repeated save
    // added no row.
    QCOMPARE(rows.toInt64(0), 5);
}

void TestWeatherServer::projectsWriteOnlyChangedRowsAndRefuseGoneOnes()
{
    QFETCH(Backend, backend);
    openLog(backend);
    const int a = InsertProject(db(), QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("北京"));
    const int b = InsertProject(db(), QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("上海"));
    // Returns 0 and adds nothing when a project with that name already exists.
    QCOMPARE(InsertProjectUnlessNamed(db(), {}, QStringLiteral("甲"), QStringLiteral("x")), 0);
    const QList<TProjectRow> loaded = ReadProjectTable(db());
    QCOMPARE(loaded.size(), 2);

    // Another PC renames A meanwhile; this one changes only B's place.
    UpdateProject(db(), a, QStringLiteral("A"), QStringLiteral("甲改"), QStringLiteral("北京"));
    QList<TProjectRow> edited = loaded;
    edited[1].place = QStringLiteral("广州");
    // Compares edited with loaded and writes only rows that differ. A's row is equal in both, so
    // the rename made meanwhile survives.
    SaveChangedProjects(db(), edited, loaded);
    const QList<TProjectRow> now = ReadProjectTable(db());
    QCOMPARE(now.at(0).name, QStringLiteral("甲改"));
    QCOMPARE(now.at(1).place, QStringLiteral("广州"));

    // B deleted elsewhere: a day for it is refused and writes nothing.
    RecordDayWeather(db(), b, QDate(2026, 1, 1), 0, 0);
    // Removes B together with its one saved day.
    DeleteProjectWithRecords(db(), b);
    QVERIFY_THROWS_EXCEPTION(TProjectGone, RecordDayWeather(db(), b, QDate(2026, 1, 2), 1, 1));
    TWeatherStatement rows = RunStatement(db(), "select count(*) from WeatherRecord");
    QVERIFY(rows.next());
    // Zero: the delete removed B's earlier day and the refused save wrote nothing.
    QCOMPARE(rows.toInt64(0), 0);
    // And a key freed at the top is taken again, as in the SQLite log.
    QCOMPARE(NextProjectID(db()), b);
}

// SQLite to SQLite is not among these rows.
void TestWeatherServer::projectFilesTravelBetweenBackends_data()
{
    QTest::addColumn<Backend>("from");
    QTest::addColumn<Backend>("to");
    QTest::newRow("sqlite to server") << Backend::Sqlite << Backend::Server;
    QTest::newRow("server to sqlite") << Backend::Server << Backend::Sqlite;
    QTest::newRow("server to server") << Backend::Server << Backend::Server;
}

void TestWeatherServer::projectFilesTravelBetweenBackends()
{
    QFETCH(Backend, from);
    QFETCH(Backend, to);
    openLog(from, kLog);
    const int project = InsertProject(db(), QStringLiteral("Q-1"), QStringLiteral("三号楼"),
                                      QStringLiteral("深圳"));
    // February 2026 has 28 days. Day 5, for example, is saved as am 5, pm 0.
    for (int d = 1; d <= 28; ++d)
        RecordDayWeather(db(), project, QDate(2026, 2, d), d % 6, (d + 1) % 6);
    const QString file = m_dir.filePath(QStringLiteral("files/%1.QYB").arg(++m_databases));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The file is written through the kFile connection, starting from the shipped empty log.
    QCOMPARE(ExportProjectFile(db(), kFile, project, WeatherLogTemplatePath(), file),
             TExportResult::Done);
    // Read back by an independent reader.
    if (weathertest::haveSqlite3()) {
        // Skipped when the sqlite3 tool is absent. With one project, the join count equals the
        // number of days.
        QCOMPARE(weathertest::sqlite3Output(file, QStringLiteral("select ProjectName, count(*) "
                                                                 "from ProjectInfo, WeatherRecord")),
                 QStringLiteral("三号楼|28"));
    }

    openLog(to, kOther);
    // Takes key 1 in the target, so the imported project must get a new key, 2, rather than its
    // source key.
    InsertProject(db(kOther), {}, QStringLiteral("已有"), QStringLiteral("x"));
    const TProjectFileContent content = ReadProjectFile(kFile, file);
    const TImportOutcome outcome = ImportProjectFile(db(kOther), content, 0, false);
    QVERIFY(outcome.imported);
    QCOMPARE(outcome.projectID, 2);
    QCOMPARE(outcome.recordCount, 28);
    TWeatherReader reader(kOther);
    const TMonthWeather february = reader.monthWeather(outcome.projectID, 2026, 2);
    // Every day arrives with the values it was exported with.
    for (int d = 1; d <= 28; ++d) {
        QVERIFY(february.find(d));
        QCOMPARE(february.find(d)->am, d % 6);
        QCOMPARE(february.find(d)->pm, (d + 1) % 6);
    }
}

void TestWeatherServer::backupsAndRestore()
{
    QFETCH(Backend, backend);
    openLog(backend);
    const int project = InsertProject(db(), {}, QStringLiteral("一号楼"), QStringLiteral("北京"));
    RecordDayWeather(db(), project, QDate(2026, 3, 1), 0, 0);
    // Each row gets its own backup folder from the shared counter.
    TWeatherBackups backups(m_dir.filePath(QStringLiteral("backup%1").arg(++m_databases)));
    // Taken while the log holds one day, Mar 1 with am 0.
    const QString made = backups.backUp(db());
    RecordDayWeather(db(), project, QDate(2026, 3, 1), 2, 2);
    RecordDayWeather(db(), project, QDate(2026, 3, 2), 3, 3);

    // The listed counts describe the log at backup time: 1 record, though the live log now has 2.
    const QList<TWeatherBackupInfo> list = backups.list();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).projects, 1);
    QCOMPARE(list.at(0).records, 1);
    // The backup is read as a SQLite file for both back ends. date() drops any time of day.
    if (weathertest::haveSqlite3())
        QCOMPARE(weathertest::sqlite3Output(made, QStringLiteral("select date(WeatherDate), Am "
                                                                 "from WeatherRecord")),
                 QStringLiteral("2026-03-01|0"));

    // Returns the path of a backup of the log as it was just before the restore.
    const QString before = backups.restore(db(), made);
    TWeatherReader reader(kLog);
    const TMonthWeather march = reader.monthWeather(project, 2026, 3);
    QCOMPARE(march.find(1)->am, 0);
    // Mar 2 was saved after the backup, so the restore removed it.
    QVERIFY(!march.find(2));
    // The log as it was before the restore is a backup too.
    QVERIFY(QFileInfo(before).isFile());
    QCOMPARE(backups.list().size(), 2);
}

void TestWeatherServer::wholeLogCopiesBothWays()
{
    openLog(Backend::Sqlite, kLog);
    const int project = InsertProject(db(), QStringLiteral("N"), QStringLiteral("四号楼"),
                                      QStringLiteral("成都"));
    RecordDayWeather(db(), project, QDate(2026, 5, 1), 1, 1);
    // A day stored with a time of day, as older logs have them: the server keeps the day.
    RunStatement(db(), "insert into WeatherRecord values(9, ?, '2026-05-02 08:30:00', 2, 3)",
                 {project});

    openLog(Backend::Server, kOther);
    // SQLite to server. The second argument is the target.
    const TLogCopyCounts up = CopyWeatherLog(db(), db(kOther), false);
    QCOMPARE(up.projects, 1);
    QCOMPARE(up.records, 2);
    TWeatherReader server(kOther);
    const TMonthWeather may = server.monthWeather(project, 2026, 5);
    QCOMPARE(may.find(1)->am, 1);
    // The day with 08:30 is found under day 2.
    QCOMPARE(may.find(2)->pm, 3);
    // Nothing is overwritten: a second copy into the same log is refused.
    QVERIFY_THROWS_EXCEPTION(AppError, CopyWeatherLog(db(), db(kOther), false));

    const QString back = m_dir.filePath(QStringLiteral("back%1.db").arg(++m_databases));
    QString error;
    // Creates a new empty SQLite log and opens it as kFile.
    QVERIFY2(CreateSqliteLog(kFile, back, &error), qPrintable(error));
    const TLogCopyCounts down = CopyWeatherLog(db(kOther), db(kFile), false);
    QCOMPARE(down.records, 2);
    // Closed before sqlite3 reads the file.
    closeConnection(kFile);
    if (weathertest::haveSqlite3())
        QCOMPARE(weathertest::sqlite3Output(back, QStringLiteral("select ProjectName, WeatherID, "
                                                                 "WeatherDate, Am, Pm from "
                                                                 "ProjectInfo, WeatherRecord "
                                                                 "order by WeatherID")),
                 QStringLiteral("四号楼|1|2026-05-01|1|1\n四号楼|9|2026-05-02|2|3"));
    // Refused because the file now exists.
    QVERIFY(!CreateSqliteLog(kFile, back, &error));
}

void TestWeatherServer::copyCommand()
{
    // This PC's SQLite log, with one project, goes to the server ...
    const QString local = ProgramPath(QStringLiteral("System/Weather/Qyb.db"));
    // A fresh start even if the file already exists.
    QFile::remove(local);
    weathertest::createDatabase(local);
    {
        // Scoped so this writer's handle is released before the command reads the file.
        weathertest::Db fill(local);
        fill.project(1, QStringLiteral("五号楼"));
        fill.record(1, 1, QStringLiteral("2026-06-01"), 0, 4);
    }
    const QString url = newServerDatabase();
    QString printed, complaint;
    QTextStream out(&printed), err(&complaint);
    // Given a server address, the command copies this PC's log there. It returns 0 on success and
    // prints the counts.
    QCOMPARE(CopyWeatherLogCommand(url, out, err), 0);
    QVERIFY2(printed.contains(QStringLiteral("已复制 1 个项目、1 条天气记录")), qPrintable(printed));

    // ... and with WeatherServer set, from the server to a new file.
    QDir().mkpath(QFileInfo(platform::RegistryStore::defaultUserFile()).absolutePath());
    QFile store(platform::RegistryStore::defaultUserFile());
    QVERIFY(store.open(QIODevice::WriteOnly));
    // A minimal settings file, naming url as the server in use.
    store.write("[General]\nWeatherServer=" + url.toUtf8() + "\n");
    store.close();
    QCOMPARE(WeatherServerSetting(), url);
    const QString file = m_dir.filePath(QStringLiteral("down%1.db").arg(++m_databases));
    printed.clear();
    // Given a file path while a server is set, the command copies from the server into that new
    // file.
    QCOMPARE(CopyWeatherLogCommand(file, out, err), 0);
    QVERIFY2(printed.contains(QStringLiteral("1 条天气记录")), qPrintable(printed));
    if (weathertest::haveSqlite3())
        QCOMPARE(weathertest::sqlite3Output(file, QStringLiteral("select Am, Pm from WeatherRecord")),
                 QStringLiteral("0|4"));
    // Never over an existing file, never onto the server in use.
    QCOMPARE(CopyWeatherLogCommand(file, out, err), 1);
    QCOMPARE(CopyWeatherLogCommand(url, out, err), 1);
    QVERIFY(complaint.contains(QStringLiteral("没有复制")));
}

void TestWeatherServer::twoClientsLoseNoDay()
{
    QFETCH(Backend, backend);
    openLog(backend);
    const int project = InsertProject(db(), {}, QStringLiteral("六号楼"), QStringLiteral("武汉"));
    const QSqlDatabase log = db();
    const bool server = IsServerConnection(log);
    // The database name on the server, or the file path for SQLite. Both clients open their own
    // connection to it.
    const QString target = server ? log.databaseName() : DatabaseFilePath(log);
    const QString url = server ? m_server.url(target) : QString();
    constexpr int Days = 1000;
    // Atomic because both threads count into them. Each thread writes only its own reasons
    // element.
    std::atomic<int> failures {0};
    std::atomic<int> retries {0};
    QStringList reasons[2];
    auto client = [&](int n) {
        // Each thread needs its own connection name: a Qt SQL connection must be used only in the
        // thread that made it.
        const QString name = QStringLiteral("client%1").arg(n);
        {
            QString error;
            // Opening too may meet the other writer's lock on SQLite: opened again, as saved.
            bool ok = false;
            for (int attempt = 1; !ok && attempt <= 20; ++attempt) {
                ok = server ? ConnectWeatherServer(name, url, &error)
                            : ConnectSqliteFile(name, target, &error);
                if (!ok)
                    ++retries;
            }
            if (!ok) {
                reasons[n] << error;
                ++failures;
            } else {
                const QSqlDatabase mine = QSqlDatabase::database(name, false);
                // The two take turns day by day: 2 x 1,000 different days.
                for (int i = 0; i < Days; ++i) {
                    // A save refused while the other writer holds the log (longer than the 2 s
                    // a writer waits, which a loaded machine can make happen) is said, never
                    // lost: the user saves again.
                    for (int attempt = 1;; ++attempt) {
                        try {
                            RecordDayWeather(mine, project,
                                             QDate(2020, 1, 1).addDays(2 * i + n), i % 6, n);
                            break;
                        } catch (const AppError &e) {
                            ++retries;
                            if (attempt == 20) {
                                reasons[n] << e.message();
                                ++failures;
                                break;
                            }
                        }
                    }
                }
            }
            // Closed inside the block so the copy mine is gone before removeDatabase runs.
            QSqlDatabase::database(name, false).close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    // Each thread runs client with its own number, 0 or 1.
    QThread *a = QThread::create(client, 0);
    QThread *b = QThread::create(client, 1);
    a->start();
    b->start();
    // Up to four minutes per thread before the test gives up.
    QVERIFY(a->wait(240000));
    QVERIFY(b->wait(240000));
    delete a;
    delete b;
    QVERIFY2(failures == 0, qPrintable((reasons[0] + reasons[1]).join(u'\n')));
    // The server's writers wait their turn: a refusal there only comes from a stalled machine.
    if (retries > 0)
        qInfo("%d saves or openings were refused and then done again", retries.load());
    TWeatherStatement count = RunStatement(
        db(), "select count(*), count(distinct WeatherID), sum(Pm) from WeatherRecord");
    QVERIFY(count.next());
    // 2,000 rows with 2,000 distinct keys: no save was lost and no key was handed out twice.
    QCOMPARE(count.toInt64(0), 2 * Days);
    QCOMPARE(count.toInt64(1), 2 * Days);
    // 1,000 days of client 1 with Pm 1. Client 0 adds 0.
    QCOMPARE(count.toInt64(2), Days); // client 1's days
}

void TestWeatherServer::serverLossIsPlainAndReconnects()
{
    openLog(Backend::Server);
    const int project = InsertProject(db(), {}, QStringLiteral("七号楼"), QStringLiteral("西安"));
    TWeatherReader reader(kLog);
    // The reader is made and used before the outage, so its kept statement must survive it.
    QVERIFY(reader.monthWeather(project, 2026, 7).find(1) == nullptr);

    QString error;
    // The server stops answering while the connection stays in place.
    QVERIFY2(m_server.pause(&error), qPrintable(error));
    try {
        RecordDayWeather(db(), project, QDate(2026, 7, 1), 2, 2);
        QFAIL("a save with the server away reported success");
    } catch (const AppError &e) {
        // The save must fail with an error that carries the expected server wording, not report
        // success.
        QVERIFY2(e.message().contains(QStringLiteral("服务器")), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(AppError, reader.monthWeather(project, 2026, 7));

    // The next save and the kept reads must reconnect on their own.
    QVERIFY2(m_server.resume(&error), qPrintable(error));
    // The same save again, as the user presses 保存 again: it lands, and the kept reads work.
    RecordDayWeather(db(), project, QDate(2026, 7, 1), 2, 2);
    QCOMPARE(reader.monthWeather(project, 2026, 7).find(1)->am, 2);
    // Jul 1 is am 2 and pm 2, a whole day of kind 2.
    QCOMPARE(reader.yearCounts(project, 2026).at(7, 2), 1.0);
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWeatherServer)
#include "tst_weatherserver.moc"
