// The weather database layer: connections that never create or damage a file, the day index,
// keys, codes, exact text, the catalogue statements and the indexed reads that replace them.
#include "WeatherTestSupport.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherReader.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

using weathertest::Db;

// The forward declaration and opaque-pointer macros let QVariant carry a sqlite3* without the
// struct being complete, as OwnSqliteDriver::handle needs.
struct sqlite3;
Q_DECLARE_OPAQUE_POINTER(sqlite3 *)
Q_DECLARE_METATYPE(sqlite3 *)

namespace {

// The connection every test opens. cleanup() closes and removes it after each test.
const QString kConnection = QStringLiteral("weather-under-test");

// A driver with an SQLite of its own, as a Qt built with SQLite inside would have: it reports a
// handle of type sqlite3* that our libsqlite3 never opened (nothing is ever called on it).
class OwnSqliteDriver : public QSqlDriver
{
public:
    // Reports no features, and open() below succeeds without touching any file. A connection
    // through this driver can be opened but can run nothing.
    bool hasFeature(DriverFeature) const override { return false; }
    bool open(const QString &, const QString &, const QString &, const QString &, int,
              const QString &) override
    {
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override { setOpen(false); }
    // No result object is ever made, so no statement can be prepared through this driver.
    QSqlResult *createResult() const override { return nullptr; }
    // The variant carries the type sqlite3*, but the address is that of an int member. No library
    // could have opened it, so a check comparing handles must reject it.
    QVariant handle() const override
    {
        return QVariant::fromValue(reinterpret_cast<sqlite3 *>(const_cast<int *>(&m_connection)));
    }

private:
    // Only its address is used, as the reported handle.
    int m_connection = 0;
};
// The name OwnSqliteDriver is registered under in driverWithItsOwnSqliteIsRefused.
const QString kOwnSqliteDriver = QStringLiteral("TVN_OWN_SQLITE");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The month as the catalogue's statement gives it: the first row of each day.
TMonthWeather monthByCatalogue(const QSqlDatabase &db, int project, int year, int month)
{
    // Year and month are bound as zero-padded text, project as a number. For 2014 and 3 the values
    // are "2014" and "03".
    TWeatherStatement q = RunStatement(
        db, QString::fromLatin1(WeatherSql::MonthRecords),
        {QString::asprintf("%04d", year), QString::asprintf("%02d", month), project});
    TMonthWeather m;
    while (q.next()) {
        // WeatherDay comes back as text such as "07", which toInt turns into 7 for the index into
        // days.
        const int day = q.value(QStringLiteral("WeatherDay")).toString().toInt();
        // When a day has several rows, only the first is kept. This matches the indexed read,
        // which shows one row per day.
        if (m.days[day].recorded)
            continue;
        // A NULL, or a value that does not convert to an int, counts as -1 (no weather).
        auto code = [](const QVariant &v) {
            bool ok = false;
            const int c = v.toInt(&ok);
            return v.isNull() || !ok ? -1 : c;
        };
        m.days[day]
            = {true, code(q.value(QStringLiteral("Am"))), code(q.value(QStringLiteral("Pm")))};
    }
    return m;
}

// The counts by the twelve catalogue statements.
TWeatherCounts countsByCatalogue(const QSqlDatabase &db, int project, int year)
{
    // Runs the morning and afternoon statements for each code from 0 to 5. Each row adds its count
    // SL to that month and code through addHalfDays.
    TWeatherCounts counts;
    for (int code = 0; code < 6; ++code) {
        for (const char *sql : {WeatherSql::MorningCounts, WeatherSql::AfternoonCounts}) {
            TWeatherStatement q = RunStatement(db, QString::fromLatin1(sql),
                                               {project, code, QString::asprintf("%04d", year)});
            while (q.next()) {
                const int month = q.value(QStringLiteral("WeatherMonth")).toString().toInt();
                counts.addHalfDays(month, code, q.value(QStringLiteral("SL")).toInt());
            }
        }
    }
    return counts;
}

// Compares all 32 slots, slot 0 included, so a stray entry outside days 1 to 31 also shows up.
bool sameMonth(const TMonthWeather &a, const TMonthWeather &b)
{
    for (int d = 0; d < 32; ++d) {
        if (a.days[d].recorded != b.days[d].recorded || a.days[d].am != b.days[d].am
            || a.days[d].pm != b.days[d].pm)
            return false;
    }
    return true;
}

} // namespace

class TestWeatherDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void missingFileIsNeitherOpenedNorCreated();
    void fileThatIsNoDatabaseStaysUntouched_data();
    void fileThatIsNoDatabaseStaysUntouched();
    void pathsWithUnusualCharacters_data();
    void pathsWithUnusualCharacters();
    void reconnectClosesFirst();
    void olderFileGainsTheIndex();
    void readsUseTheDayIndex_data();
    void readsUseTheDayIndex();
    void changeToWeather_data();
    void changeToWeather();
    void dateText_data();
    void dateText();
    void keys_data();
    void keys();
    void textIsStoredExactly_data();
    void textIsStoredExactly();
    void statementsOn7March2014();
    void afternoonOnlyCountsOnce();
    void indexedReadsEqualTheCatalogue();
    void closedConnectionRaisesClearError();
    void readerFollowsReconnection();
    void transactionLandsWholeOrNotAtAll();
    void driverTextsBecomePlainReasons_data();
    void driverTextsBecomePlainReasons();
    void driverSharesOurSqlite();
    void driverWithItsOwnSqliteIsRefused();
    void plainDaysAreWhatDateGivesBack();
    void valuesAreStoredAsBound_data();
    void valuesAreStoredAsBound();
    void statementRunsAgainAndCountsChanges();

private:
    // Each call makes a new folder dbN, so no two tests share a file. The same counter also
    // numbers the junk files.
    QString freshDatabase(bool withIndex = true);
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestWeatherDatabase::initTestCase()
{
    // QStandardPaths test mode keeps the run away from the user's own standard locations.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

// The inner scope drops the QSqlDatabase copy before removeDatabase is called.
void TestWeatherDatabase::cleanup()
{
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

QString TestWeatherDatabase::freshDatabase(bool withIndex)
{
    const QString path = m_dir.filePath(QStringLiteral("db%1/Qyb.db").arg(++m_files));
    weathertest::createDatabase(path, withIndex);
    return path;
}

// A path whose folder does not exist must fail with a reason and must not be created.
void TestWeatherDatabase::missingFileIsNeitherOpenedNorCreated()
{
    const QString path = m_dir.filePath(QStringLiteral("missing/Qyb.db"));
    QString reason;
    QVERIFY(!ConnectSqliteFile(kConnection, path, &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QSqlDatabase::database(kConnection, false).isOpen());
    // An open connection on another file is closed by the failed attempt.
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    // This failed connect comes after a successful one on a fresh file. The old file must be
    // closed rather than left open under the name.
    QVERIFY(!ConnectSqliteFile(kConnection, path));
    QVERIFY(!QSqlDatabase::database(kConnection, false).isOpen());
    QVERIFY(!QFileInfo::exists(path));
}

void TestWeatherDatabase::fileThatIsNoDatabaseStaysUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    // Plain text, a file that starts with the SQLite header text but has filler after it, and
    // 70000 bytes of one repeated byte.
    QTest::newRow("text") << QByteArray("这不是数据库\nnot a database at all\n");
    QByteArray header("SQLite format 3");
    header.append('\0');
    header.append(QByteArray(200, '\x7f'));
    QTest::newRow("damaged header") << header;
    QTest::newRow("large binary") << QByteArray(70000, '\x5a');
}

void TestWeatherDatabase::fileThatIsNoDatabaseStaysUntouched()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("junk%1.db").arg(++m_files));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QString reason;
    QVERIFY(!ConnectSqliteFile(kConnection, path, &reason));
    QVERIFY2(!reason.isEmpty(), "the reason is given");
    QVERIFY(!QSqlDatabase::database(kConnection, false).isOpen());
    // On the connection left closed by the failure, EnsureWeatherIndex reports false instead of
    // working on the file.
    QVERIFY(!EnsureWeatherIndex(QSqlDatabase::database(kConnection, false)));
    // The content is byte for byte unchanged, and no rollback journal was left next to it.
    QCOMPARE(fileBytes(path), content);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
}

void TestWeatherDatabase::pathsWithUnusualCharacters_data()
{
    // Chinese letters and spaces, plus % # ? ' = & which have meaning in URIs. Each must reach the
    // file as a plain path.
    QTest::addColumn<QString>("folder");
    QTest::newRow("Chinese") << QStringLiteral("晴雨表 数据");
    QTest::newRow("percent and hash") << QStringLiteral("50% #1");
    QTest::newRow("question mark and quote") << QStringLiteral("what?'s=here&x");
}

void TestWeatherDatabase::pathsWithUnusualCharacters()
{
    QFETCH(QString, folder);
    const QString path = m_dir.filePath(folder + QStringLiteral("/Qyb.db"));
    weathertest::createDatabase(path);
    {
        Db raw(path);
        raw.project(7, QStringLiteral("路径测试"));
    }
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    // DatabaseFilePath gives back the absolute path of the file that was opened.
    QCOMPARE(DatabaseFilePath(db), QFileInfo(path).absoluteFilePath());
    const QList<TProjectItem> projects = ReadProjectList(db);
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects[0].name, QStringLiteral("路径测试"));
    // Nothing was made beside it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList {"Qyb.db"});
}

void TestWeatherDatabase::reconnectClosesFirst()
{
    // Two files, each with a project 1 of a different name. The name read shows which file the
    // connection is on.
    const QString a = freshDatabase(), b = freshDatabase();
    Db(a).project(1, QStringLiteral("甲"));
    Db(b).project(1, QStringLiteral("乙"));
    QVERIFY(ConnectSqliteFile(kConnection, a));
    QCOMPARE(ReadProjectList(QSqlDatabase::database(kConnection, false)).value(0).name,
             QStringLiteral("甲"));
    QVERIFY(ConnectSqliteFile(kConnection, b));
    QCOMPARE(ReadProjectList(QSqlDatabase::database(kConnection, false)).value(0).name,
             QStringLiteral("乙"));
}

// Built without the index: 3000 records over 1000 days (i / 3), spread over projects 1 to 3,
// written in one transaction.
void TestWeatherDatabase::olderFileGainsTheIndex()
{
    const QString path = freshDatabase(false);
    {
        Db raw(path);
        raw.exec(QStringLiteral("begin"));
        for (int i = 1; i <= 3000; ++i)
            raw.record(i, 1 + i % 3, WeatherDateText(QDate(2013, 1, 1).addDays(i / 3)), i % 6,
                       (i + 1) % 6);
        raw.exec(QStringLiteral("commit"));
    }
    // The contents are read before the index is added. If sqlite3 is missing, this is empty and
    // the test skips before comparing.
    const QString before = weathertest::sqlite3Output(
        path,
        QStringLiteral("select count(*), sum(Am), sum(Pm), group_concat(WeatherDate) from "
                       "WeatherRecord"));
    QVERIFY(ConnectSqliteFile(kConnection, path));
    QVERIFY(EnsureWeatherIndex(QSqlDatabase::database(kConnection, false)));
    // A second open finds it and adds nothing.
    QVERIFY(EnsureWeatherIndex(QSqlDatabase::database(kConnection, false)));
    // Closes the test's connection so the sqlite3 program reads the file with nothing else holding
    // it open.
    cleanup();
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    // sqlite3 prints one name per line, so this output means the day index is the only index.
    QCOMPARE(weathertest::sqlite3Output(
                 path, QStringLiteral("select name from sqlite_master where type = 'index'")),
             QStringLiteral("WeatherRecord_Project_Day"));
    // Adding the index changed no record: count, sums and every date are as before.
    QCOMPARE(
        weathertest::sqlite3Output(path,
                                   QStringLiteral("select count(*), sum(Am), sum(Pm), "
                                                  "group_concat(WeatherDate) from WeatherRecord")),
        before);
    QCOMPARE(weathertest::sqlite3Output(path, QStringLiteral("pragma integrity_check")),
             QStringLiteral("ok"));
}

void TestWeatherDatabase::readsUseTheDayIndex_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // "2014-03-00" and "2014-03-99" bracket every day text of March 2014 in text order. The year
    // bounds do the same for the whole year.
    QTest::newRow("month") << QString::fromLatin1(WeatherSql::MonthRecordsByDay)
                           << QVariantList {1, QStringLiteral("2014-03-00"),
                                            QStringLiteral("2014-03-99")};
    QTest::newRow("year counts") << QString::fromLatin1(WeatherSql::YearCountsByDay)
                                 << QVariantList {1, QStringLiteral("2014-00-00"),
                                                  QStringLiteral("2014-99-99")};
    QTest::newRow("year for printing")
        << QString::fromLatin1(WeatherSql::YearRecordsByDay)
        << QVariantList {1, QStringLiteral("2014-00-00"), QStringLiteral("2014-99-99")};
    QTest::newRow("one day") << QString::fromLatin1(WeatherSql::DayRecord)
                             << QVariantList {QStringLiteral("2014-03-07"), 1};
}

void TestWeatherDatabase::readsUseTheDayIndex()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    // freshDatabase() makes the file with the index, so the plan is free to use it.
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    TWeatherStatement plan = RunStatement(QSqlDatabase::database(kConnection, false),
                                          QStringLiteral("explain query plan ") + sql, values);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    QVERIFY2(
        steps.join(u'\n').contains(QLatin1String("USING COVERING INDEX WeatherRecord_Project_Day")),
        qPrintable(steps.join(u'\n')));
}

void TestWeatherDatabase::changeToWeather_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // Codes outside 0 to 5 give a null string, -1 included, even down to INT_MIN.
    QTest::newRow("-1 none") << -1 << QString();
    QTest::newRow("0") << 0 << QStringLiteral("晴");
    QTest::newRow("1") << 1 << QStringLiteral("阴");
    QTest::newRow("2") << 2 << QStringLiteral("雨");
    QTest::newRow("3") << 3 << QStringLiteral("雪");
    QTest::newRow("4") << 4 << QStringLiteral("雾");
    QTest::newRow("5") << 5 << QStringLiteral("霾");
    QTest::newRow("6") << 6 << QString();
    QTest::newRow("-2") << -2 << QString();
    QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << QString();
}

void TestWeatherDatabase::changeToWeather()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(ChangeToWeather(code), name);
}

void TestWeatherDatabase::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("two-digit month and day") << QDate(2014, 3, 7) << QStringLiteral("2014-03-07");
    QTest::newRow("end of year") << QDate(2015, 12, 31) << QStringLiteral("2015-12-31");
    QTest::newRow("leap day") << QDate(2016, 2, 29) << QStringLiteral("2016-02-29");
    // The year is padded to four digits, so year 987 becomes 0987.
    QTest::newRow("four-digit year") << QDate(987, 1, 2) << QStringLiteral("0987-01-02");
}

void TestWeatherDatabase::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(WeatherDateText(date), text);
    // SQLite's date() reads it back as the same day.
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    // SQLite's date() gives each text back unchanged, so stored days compare as SQLite reads them.
    TWeatherStatement q = RunStatement(QSqlDatabase::database(kConnection, false),
                                       QStringLiteral("select date(?)"), {text});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text);
}

void TestWeatherDatabase::keys_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("next");
    // The next key is the highest key plus one. Gaps below the highest stay empty, and a table
    // holding only key 0 gives 1.
    QTest::newRow("empty table") << QList<int> {} << 1;
    QTest::newRow("one row") << QList<int> {1} << 2;
    QTest::newRow("gap below the highest") << QList<int> {1, 2, 5} << 6;
    QTest::newRow("highest deleted: taken again") << QList<int> {1, 2} << 3;
    QTest::newRow("key 0 only") << QList<int> {0} << 1;
}

void TestWeatherDatabase::keys()
{
    QFETCH(QList<int>, present);
    QFETCH(int, next);
    const QString path = freshDatabase();
    {
        Db raw(path);
        // Each key gets a project and a record with the same key, so the next project key and the
        // next record key are expected to agree.
        for (int key : present) {
            raw.project(key, QStringLiteral("项目%1").arg(key));
            raw.record(key, key, QStringLiteral("2014-03-07"), 0, 0);
        }
    }
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    QCOMPARE(NextProjectID(db), next);
    QCOMPARE(NextWeatherID(db), next);
    // The key goes to an insert, and the highest key deleted is handed out again.
    RunStatement(db, QString::fromLatin1(WeatherSql::InsertProject),
                 {next, QString(), QStringLiteral("新"), QStringLiteral("地")});
    // Inserting the handed-out key moves the next key one up. Deleting it again hands the same key
    // out a second time.
    QCOMPARE(NextProjectID(db), next + 1);
    RunStatement(db, QString::fromLatin1(WeatherSql::DeleteProject), {next});
    QCOMPARE(NextProjectID(db), next);
}

void TestWeatherDatabase::textIsStoredExactly_data()
{
    QTest::addColumn<QString>("text");
    // Quotes, a whole statement, pattern characters, backslashes, edge spaces and characters
    // outside the basic plane must all be stored byte for byte.
    QTest::newRow("single quote") << QStringLiteral("O'Brien's 工程");
    QTest::newRow("statement inside") << QStringLiteral("x'); drop table ProjectInfo; --");
    QTest::newRow("percent and underscore") << QStringLiteral("100% 完成_1");
    QTest::newRow("backslashes") << QStringLiteral("C:\\工程\\新建\\");
    QTest::newRow("double quotes") << QStringLiteral("\"大桥\" 二期");
    QTest::newRow("Chinese with spaces") << QStringLiteral("  杭州湾跨海大桥  ");
    QTest::newRow("beyond the basic plane") << QStringLiteral("工程 \U0001F327 𠀀");
}

void TestWeatherDatabase::textIsStoredExactly()
{
    QFETCH(QString, text);
    const QString path = freshDatabase();
    QVERIFY(ConnectSqliteFile(kConnection, path));
    // Appends a quote, a percent sign and a backslash, so the update also carries characters that
    // need care.
    const QString changed = text + QStringLiteral("'%\\");
    {
        const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        const int key = NextProjectID(db);
        // Binds the key, then the same text for number, name and place, in the order InsertProject
        // takes them.
        RunStatement(db, QString::fromLatin1(WeatherSql::InsertProject), {key, text, text, text});
        QCOMPARE(ReadProjectList(db).value(0).name, text);
        TWeatherStatement all
            = RunStatement(db, QString::fromLatin1(WeatherSql::ProjectRow), {key});
        QVERIFY(all.next());
        QCOMPARE(all.value(QStringLiteral("ProjectNo")).toString(), text);
        QCOMPARE(all.value(QStringLiteral("ProjectPlace")).toString(), text);
        // Ends this read before the following statements run on the same connection.
        all.finish();
        // The name is found by equality only: no pattern, no trimming.
        QVERIFY(
            RunStatement(db, QString::fromLatin1(WeatherSql::ProjectNameExists), {text}).next());
        QVERIFY(!RunStatement(db, QString::fromLatin1(WeatherSql::ProjectNameExists),
                              {text + QStringLiteral("x")})
                     .next());
        // The second value is the name, as the list read afterwards shows changed.
        RunStatement(db, QString::fromLatin1(WeatherSql::UpdateProject),
                     {text, changed, text, key});
        QCOMPARE(ReadProjectList(db).value(0).name, changed);
        // Only the two schema tables remain, so the text holding "drop table" never ran as a
        // statement.
        QCOMPARE(db.tables(), (QStringList {"ProjectInfo", "WeatherRecord"}));
    }
    // Closes the test's connection before the sqlite3 program reads the file.
    cleanup();
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    // The stored bytes are the UTF-8 of changed and their storage class is text. So nothing was
    // escaped, trimmed or stored as a blob.
    QCOMPARE(
        weathertest::sqlite3Output(
            path, QStringLiteral("select hex(ProjectName), typeof(ProjectName) from ProjectInfo")),
        QString::fromLatin1(changed.toUtf8().toHex().toUpper()) + QStringLiteral("|text"));
}

// Walks one record of 7 March 2014 through the catalogue statements and the reader, and then
// through an update.
void TestWeatherDatabase::statementsOn7March2014()
{
    const QString path = freshDatabase();
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    RunStatement(db, QString::fromLatin1(WeatherSql::InsertProject),
                 {1, QString(), QStringLiteral("大桥"), QStringLiteral("杭州")});
    RunStatement(db, QString::fromLatin1(WeatherSql::InsertRecord),
                 {NextWeatherID(db), 1, WeatherDateText(QDate(2014, 3, 7)), 0, 2});

    TWeatherStatement month = RunStatement(db, QString::fromLatin1(WeatherSql::MonthRecords),
                                           {QStringLiteral("2014"), QStringLiteral("03"), 1});
    QVERIFY(month.next());
    // WeatherDay is two-digit text, and WeatherDate the stored text as written.
    QCOMPARE(month.value(QStringLiteral("WeatherDay")).toString(), QStringLiteral("07"));
    QCOMPARE(month.value(QStringLiteral("WeatherDate")).toString(), QStringLiteral("2014-03-07"));
    QVERIFY(!month.next());
    // Other months, years and projects do not find it.
    for (const QVariantList &values :
         {QVariantList {QStringLiteral("2014"), QStringLiteral("04"), 1},
          QVariantList {QStringLiteral("2015"), QStringLiteral("03"), 1},
          QVariantList {QStringLiteral("2014"), QStringLiteral("03"), 2}})
        QVERIFY(!RunStatement(db, QString::fromLatin1(WeatherSql::MonthRecords), values).next());

    // Binds project, code and year text. Each row gives a month as two-digit text and the count SL
    // of records with that morning code.
    TWeatherStatement morning = RunStatement(db, QString::fromLatin1(WeatherSql::MorningCounts),
                                             {1, 0, QStringLiteral("2014")});
    QVERIFY(morning.next());
    QCOMPARE(morning.value(QStringLiteral("WeatherMonth")).toString(), QStringLiteral("03"));
    QCOMPARE(morning.value(QStringLiteral("SL")).toInt(), 1);

    // The reader opens statements on kConnection by name.
    TWeatherReader reader(kConnection);
    const TMonthWeather shown = reader.monthWeather(1, 2014, 3);
    QVERIFY(shown.find(7));
    QCOMPARE(shown.find(7)->am, 0);
    QCOMPARE(shown.find(7)->pm, 2);
    QVERIFY(!shown.find(6));
    const TWeatherCounts counts = reader.yearCounts(1, 2014);
    // One half day counts 0.5 in its month's row and in row 13.
    QCOMPARE(counts.at(3, 0), 0.5);
    QCOMPARE(counts.at(3, 2), 0.5);
    QCOMPARE(counts.at(13, 0), 0.5);

    // The day query and the update of weather entry find the day by its text.
    QVERIFY(RunStatement(db, QString::fromLatin1(WeatherSql::DayRecord),
                         {QStringLiteral("2014-03-07"), 1})
                .next());
    // Binds morning -1, afternoon 5, then day text and project, to clear the morning of the day.
    RunStatement(db, QString::fromLatin1(WeatherSql::UpdateDay),
                 {-1, 5, QStringLiteral("2014-03-07"), 1});
    // The reader is reset before it reads the changed day again.
    reader.reset();
    QCOMPARE(reader.monthWeather(1, 2014, 3).find(7)->am, -1);
    QCOMPARE(reader.monthWeather(1, 2014, 3).find(7)->pm, 5);
    // The only record has key 1, so the next record key is 2.
    QCOMPARE(NextWeatherID(db), 2);
}

void TestWeatherDatabase::afternoonOnlyCountsOnce()
{
    const QString path = freshDatabase();
    // A morning of -1 must count for nothing. Only code 2 gets 0.5, in month 3 and in row 13.
    Db(path).record(1, 1, QStringLiteral("2014-03-07"), -1, 2);
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const TWeatherCounts counts
        = countsByCatalogue(QSqlDatabase::database(kConnection, false), 1, 2014);
    for (int row = 1; row <= 13; ++row) {
        for (int code = 0; code < 6; ++code) {
            const double expected = (row == 3 || row == 13) && code == 2 ? 0.5 : 0.0;
            QCOMPARE(counts.at(row, code), expected);
        }
    }
    TWeatherReader reader(kConnection);
    // The reader's whole table of counts must equal the one built from the catalogue statements.
    QCOMPARE(reader.yearCounts(1, 2014).value, counts.value);
}

// Rows in every form the date column can hold, duplicates, NULLs and other projects and years:
// the indexed reads give what the catalogue's statements give.
void TestWeatherDatabase::indexedReadsEqualTheCatalogue()
{
    const QString path = freshDatabase();
    {
        Db raw(path);
        raw.exec(QStringLiteral("begin"));
        // A fixed seed, so every run writes the same rows.
        QRandomGenerator random(20140307);
        const QDate start(2012, 11, 1);
        int id = 1;
        for (int i = 0; i < 2500; ++i) {
            // 1200 days from 1 November 2012. With the projects and years looped below, many
            // months are empty and many are full.
            const QDate day = start.addDays(random.bounded(1200));
            const int project = 1 + random.bounded(3);
            // One morning in ten is NULL. The others range over -1 to 5, and afternoons over -1 to
            // 6, so 6 is a code outside the list.
            const QVariant am
                = random.bounded(10) == 0 ? QVariant() : QVariant(random.bounded(-1, 6));
            const QVariant pm = random.bounded(-1, 7);
            QVariant date;
            // Three cases in eight store a form other than the plain day text. One in eight is a
            // number, and cases 4 to 7 store the plain text.
            switch (random.bounded(8)) {
            case 0:
                date = day.toString(QStringLiteral("yyyy-MM-dd 10:30:00"));
                break;
            case 1:
                date = double(day.toJulianDay()) - 0.5; // a Julian day number: noon before
                break;
            case 2:
                date = day.toString(QStringLiteral("yyyy-M-d")); // not a date to SQLite
                break;
            case 3:
                date = day.toString(QStringLiteral("yyyy-MM-ddT08:00"));
                break;
            default:
                date = WeatherDateText(day);
            }
            raw.record(id++, project, date, am, pm);
        }
        // A NULL date and a text that is no date at all, both for project 1.
        raw.record(id++, 1, QVariant(), 0, 0);
        raw.record(id++, 1, QStringLiteral("garbage"), 0, 0);
        raw.exec(QStringLiteral("commit"));
    }
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    TWeatherReader reader(kConnection);
    int recordedDays = 0;
    // Project 0 has no rows, so empty results are compared too.
    for (int project = 0; project <= 3; ++project) {
        for (int year = 2012; year <= 2016; ++year) {
            QCOMPARE(reader.yearCounts(project, year).value,
                     countsByCatalogue(db, project, year).value);
            for (int month = 1; month <= 12; ++month) {
                const TMonthWeather indexed = reader.monthWeather(project, year, month);
                QVERIFY2(sameMonth(indexed, monthByCatalogue(db, project, year, month)),
                         qPrintable(
                             QStringLiteral("project %1 %2-%3").arg(project).arg(year).arg(month)));
                // Counts shown days so the check below can fail if every compared month were
                // empty.
                for (int d = 1; d <= 31; ++d)
                    recordedDays += indexed.find(d) != nullptr;
            }
        }
    }
    QVERIFY2(recordedDays > 1000, "the comparison covered recorded days");
}

void TestWeatherDatabase::closedConnectionRaisesClearError()
{
    // The folder does not exist, so the connection stays closed for the checks that follow.
    QVERIFY(!ConnectSqliteFile(kConnection, m_dir.filePath(QStringLiteral("none/Qyb.db"))));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    try {
        RunStatement(db, QString::fromLatin1(WeatherSql::ProjectList));
        QFAIL("a statement on a closed connection must fail");
    } catch (const AppError &e) {
        // The message must say the database is not open.
        QVERIFY2(e.message().contains(QStringLiteral("没有打开")), qPrintable(e.message()));
    }
    TWeatherReader reader(kConnection);
    QVERIFY_THROWS_EXCEPTION(AppError, reader.monthWeather(1, 2014, 3));
    QVERIFY_THROWS_EXCEPTION(AppError, reader.yearCounts(1, 2014));
    QVERIFY_THROWS_EXCEPTION(AppError, NextProjectID(db));
    // Even starting a transaction on the closed connection throws.
    QVERIFY_THROWS_EXCEPTION(AppError, TWeatherTransaction {db});
    // A statement the database refuses gives a plain reason; the driver's complaint goes to
    // the log.
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    // The test fails if this warning is not logged, so the driver's text is proven to reach the
    // log.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("no such table: NoSuchTable")));
    try {
        RunStatement(QSqlDatabase::database(kConnection, false),
                     QStringLiteral("select * from NoSuchTable"));
        QFAIL("a bad statement must fail");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("数据库的内容与程序不符")),
                 qPrintable(e.message()));
        // The table name from the driver text must not appear in the user's message.
        QVERIFY2(!e.message().contains(QLatin1String("NoSuchTable")), qPrintable(e.message()));
    }
}

void TestWeatherDatabase::readerFollowsReconnection()
{
    const QString a = freshDatabase(), b = freshDatabase();
    // Each file holds one record on a different day, which shows which file the reader is on.
    Db(a).record(1, 1, QStringLiteral("2014-03-07"), 0, 0);
    Db(b).record(1, 1, QStringLiteral("2014-03-08"), 1, 1);
    QVERIFY(ConnectSqliteFile(kConnection, a));
    TWeatherReader reader(kConnection);
    QVERIFY(reader.monthWeather(1, 2014, 3).find(7));
    QCOMPARE(reader.yearCounts(1, 2014).at(3, 0), 1.0);
    // The owner drops the statements before it opens the connection again.
    reader.reset();
    QVERIFY(ConnectSqliteFile(kConnection, b));
    QVERIFY(!reader.monthWeather(1, 2014, 3).find(7));
    QVERIFY(reader.monthWeather(1, 2014, 3).find(8));
    QCOMPARE(reader.yearCounts(1, 2014).at(3, 1), 1.0);
    // Closed under it: a clear error, and reads again once the file is open.
    reader.reset();
    // Closed behind the reader's back: its next read must throw.
    QSqlDatabase::database(kConnection, false).close();
    QVERIFY_THROWS_EXCEPTION(AppError, reader.monthWeather(1, 2014, 3));
    QVERIFY(ConnectSqliteFile(kConnection, a));
    QVERIFY(reader.monthWeather(1, 2014, 3).find(7));
    // Drops the reader's statements before cleanup() removes the connection.
    reader.reset();
}

void TestWeatherDatabase::transactionLandsWholeOrNotAtAll()
{
    const QString path = freshDatabase();
    {
        Db raw(path);
        raw.project(1, QStringLiteral("甲"));
        raw.project(2, QStringLiteral("乙"));
        // Records with even i go to project 1 and odd i to project 2, five each.
        for (int i = 1; i <= 10; ++i)
            raw.record(i, 1 + i % 2, WeatherDateText(QDate(2014, 3, i)), 0, 1);
    }
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    auto count = [&](const QString &sql) {
        TWeatherStatement q = RunStatement(db, sql);
        return q.next() ? q.value(0).toInt() : -1;
    };
    // A failure after the first statement leaves both tables as they were.
    try {
        TWeatherTransaction transaction(db);
        RunStatement(db, QString::fromLatin1(WeatherSql::DeleteProject), {1});
        // commit() is never reached: the exception leaves the scope with the transaction
        // uncommitted.
        RunStatement(db, QStringLiteral("delete from NoSuchTable"));
        transaction.commit();
        QFAIL("the second statement must fail");
    } catch (const AppError &) {
    }
    QCOMPARE(count(QStringLiteral("select count(*) from ProjectInfo")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from WeatherRecord")), 10);
    {
        TWeatherTransaction transaction(db);
        RunStatement(db, QString::fromLatin1(WeatherSql::DeleteProject), {1});
        RunStatement(db, QString::fromLatin1(WeatherSql::DeleteProjectRecords), {1});
        transaction.commit();
    }
    QCOMPARE(count(QStringLiteral("select count(*) from ProjectInfo")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from WeatherRecord where ProjectID = 1")), 0);
    // The five records of project 2 survive the deletion of project 1.
    QCOMPARE(count(QStringLiteral("select count(*) from WeatherRecord where ProjectID = 2")), 5);
}

void TestWeatherDatabase::driverTextsBecomePlainReasons_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << "notadb" << QStringLiteral("不是晴雨表数据库");
    QTest::newRow("disk full") << "full" << QStringLiteral("磁盘已满");
    QTest::newRow("read-only file") << "readonly" << QStringLiteral("只读");
    QTest::newRow("held by another program") << "busy" << QStringLiteral("其他程序使用");
    QTest::newRow("damaged") << "corrupt" << QStringLiteral("已损坏");
}

void TestWeatherDatabase::driverTextsBecomePlainReasons()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = freshDatabase();
    QString message;
    // Keeps the message of the AppError. If nothing throws, qFail records a failure and message
    // stays empty, so the final check fails too.
    auto failure = [&](const std::function<void()> &action) {
        try {
            action();
            QTest::qFail("the action did not fail", __FILE__, __LINE__);
        } catch (const AppError &e) {
            message = e.message();
        }
    };
    if (kind == QLatin1String("notadb")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 5000 bytes of 'x' in place of the freshly made database.
        f.write(QByteArray(5000, 'x'));
        f.close();
        QVERIFY(!ConnectSqliteFile(kConnection, path, &message));
    } else if (kind == QLatin1String("full")) {
        QVERIFY(ConnectSqliteFile(kConnection, path));
        const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        // The file may not grow by one more page: what a full disk does to it.
        RunStatement(db, QStringLiteral("pragma max_page_count = 1"));
        // 200 projects with 400-character numbers cannot fit in one page, so an insert must fail.
        failure([&] {
            for (int i = 1; i <= 200; ++i)
                RunStatement(db, QString::fromLatin1(WeatherSql::InsertProject),
                             {i, QString(400, u'长'), QStringLiteral("n%1").arg(i), QString()});
        });
    } else if (kind == QLatin1String("readonly")) {
        // Read-only for this connection as for a file the user may not write (the tests run
        // as root, for whom file modes do not count).
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        // QSQLITE_OPEN_READONLY makes the connection itself read-only, whatever the file's mode.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        failure([&] {
            RunStatement(db, QString::fromLatin1(WeatherSql::InsertProject),
                         {1, QString(), QStringLiteral("甲"), QStringLiteral("p")});
        });
    } else if (kind == QLatin1String("busy")) {
        QVERIFY(ConnectSqliteFile(kConnection, path));
        // The other connection holds the write lock. Beginning our transaction meets it and must
        // fail.
        Db other(path);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        failure([&] { TWeatherTransaction t(QSqlDatabase::database(kConnection, false)); });
        other.exec(QStringLiteral("ROLLBACK"));
    } else if (kind == QLatin1String("corrupt")) {
        {
            // Fifty projects with 300-character names fill the file past its first 4096 bytes, so
            // the bytes 4096 to 16383 overwritten next hold data.
            Db fill(path);
            for (int i = 1; i <= 50; ++i)
                fill.project(i, QStringLiteral("项目%1").arg(i), QString(300, u'x'));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(4096));
        f.write(QByteArray(4096 * 3, '\xff'));
        f.close();
        // The damage may already stop the connect, giving message. If the connect succeeds,
        // reading every ProjectNo must fail instead.
        if (ConnectSqliteFile(kConnection, path, &message)) {
            failure([&] {
                RunStatement(
                    QSqlDatabase::database(kConnection, false),
                    QStringLiteral("select count(*) from ProjectInfo where ProjectNo <> ''"))
                    .next();
            });
        }
    }
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The driver's English never reaches the user.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    QVERIFY2(!english.match(message).hasMatch(), qPrintable(message));
}

void TestWeatherDatabase::driverSharesOurSqlite()
{
    // The driver the weather log opens with makes its connections with our libsqlite3, so the
    // handle it reports is one our library opened.
    CheckSharedSqlite(QStringLiteral("QSQLITE"));
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    QVERIFY(SqliteHandleOf(QSqlDatabase::database(kConnection, false)) != nullptr);
}

void TestWeatherDatabase::driverWithItsOwnSqliteIsRefused()
{
    // Qt takes over the creator object, which makes OwnSqliteDriver connections under
    // kOwnSqliteDriver.
    QSqlDatabase::registerSqlDriver(kOwnSqliteDriver, new QSqlDriverCreator<OwnSqliteDriver>);
    try {
        CheckSharedSqlite(kOwnSqliteDriver);
        QFAIL("a driver whose handles our libsqlite3 did not open must be refused");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("没有使用程序的 SQLite 库")),
                 qPrintable(e.message()));
        // The message names the driver that was refused.
        QVERIFY2(e.message().contains(kOwnSqliteDriver), qPrintable(e.message()));
    }
    // Opening the weather log through such a driver stops before any statement runs, with the
    // same reason, and leaves the connection closed and the file as it was.
    const QString path = freshDatabase();
    const QByteArray before = fileBytes(path);
    // Puts the foreign driver under the test's connection name, so ConnectSqliteFile meets it.
    QSqlDatabase::addDatabase(kOwnSqliteDriver, kConnection);
    QString reason;
    QVERIFY(!ConnectSqliteFile(kConnection, path, &reason));
    QVERIFY2(reason.contains(QStringLiteral("没有使用程序的 SQLite 库")), qPrintable(reason));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    QVERIFY(!db.isOpen());
    QCOMPARE(fileBytes(path), before);
    // Every statement takes the handle the same way: none runs on the foreign handle.
    QSqlDatabase opened = db;
    QVERIFY(opened.open());
    QVERIFY_THROWS_EXCEPTION(AppError, SqliteHandleOf(opened));
    QVERIFY_THROWS_EXCEPTION(AppError, RunStatement(opened, WeatherSql::ProjectList));
    QVERIFY_THROWS_EXCEPTION(AppError, TWeatherReader(kConnection).monthWeather(1, 2014, 3));
    opened.close();
}

void TestWeatherDatabase::valuesAreStoredAsBound_data()
{
    // Columns: the bound value, the type the statement reports, SQLite's typeof, and the value
    // read back.
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("storageClass");
    QTest::addColumn<QVariant>("read");
    QTest::newRow("int") << QVariant(-7) << int(TSqlValue::Integer) << "integer"
                         << QVariant(qlonglong(-7));
    QTest::newRow("long long") << QVariant(qlonglong(1) << 40) << int(TSqlValue::Integer)
                               << "integer" << QVariant(qlonglong(1) << 40);
    // true is stored as the integer 1.
    QTest::newRow("bool") << QVariant(true) << int(TSqlValue::Integer) << "integer"
                          << QVariant(qlonglong(1));
    QTest::newRow("double") << QVariant(2.5) << int(TSqlValue::Real) << "real" << QVariant(2.5);
    QTest::newRow("text") << QVariant(QStringLiteral("晴 '1'")) << int(TSqlValue::Text) << "text"
                          << QVariant(QStringLiteral("晴 '1'"));
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << int(TSqlValue::Text) << "text"
                                << QVariant(QString(""));
    // As Qt's driver binds them: a null text is NULL, not an empty text.
    QTest::newRow("null text") << QVariant(QString()) << int(TSqlValue::Null) << "null"
                               << QVariant();
    QTest::newRow("null variant") << QVariant() << int(TSqlValue::Null) << "null" << QVariant();
    QTest::newRow("bytes") << QVariant(QByteArray("\0\1x", 3)) << int(TSqlValue::Blob) << "blob"
                           << QVariant(QByteArray("\0\1x", 3));
    // The largest unsigned 64-bit value does not fit SQLite's signed integer. It goes in as the
    // text of its decimal digits.
    QTest::newRow("unsigned beyond 64-bit signed")
        << QVariant(qulonglong(18446744073709551615ull)) << int(TSqlValue::Text) << "text"
        << QVariant(QStringLiteral("18446744073709551615"));
}

void TestWeatherDatabase::valuesAreStoredAsBound()
{
    QFETCH(QVariant, bound);
    QFETCH(int, type);
    QFETCH(QString, storageClass);
    QFETCH(QVariant, read);
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    // ?1 appears twice, so the one bound value feeds both the value and its typeof.
    TWeatherStatement s = RunStatement(db, "select ?1, typeof(?1)", {bound});
    QVERIFY(s.next());
    QCOMPARE(int(s.type(0)), type);
    QCOMPARE(s.value(1).toString(), storageClass);
    QCOMPARE(s.value(0), read);
    // isNull agrees with an invalid read value, the NULL cases.
    QCOMPARE(s.isNull(0), !read.isValid());
    QVERIFY(!s.next());
}

void TestWeatherDatabase::statementRunsAgainAndCountsChanges()
{
    QVERIFY(ConnectSqliteFile(kConnection, freshDatabase()));
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    // A kept statement is bound again and run for each key. Each run inserts one row.
    TWeatherStatement insert(db, WeatherSql::InsertProject, TWeatherStatement::Use::Kept);
    for (int key = 1; key <= 3; ++key) {
        insert.bindAll({key, QStringLiteral("N%1").arg(key), QStringLiteral("名%1").arg(key),
                        QStringLiteral("地")});
        insert.run();
        QCOMPARE(insert.rowsAffected(), qint64(1));
    }
    // The update has no where clause, so all three rows change.
    TWeatherStatement update = RunStatement(db, "update ProjectInfo set ProjectPlace = ?", {"新"});
    QCOMPARE(update.rowsAffected(), qint64(3));
    // No project has key 99, so nothing changes.
    QCOMPARE(RunStatement(db, WeatherSql::UpdateProject, {"", "", "", 99}).rowsAffected(),
             qint64(0));

    // Rows not read are dropped by reset(); the statement then runs again from its first row.
    TWeatherStatement list(db, WeatherSql::ProjectList);
    QVERIFY(list.next());
    QCOMPARE(list.value(0).toInt(), 1);
    list.reset();
    QStringList names;
    while (list.next())
        names << list.value(QStringLiteral("ProjectName")).toString();
    QCOMPARE(names, (QStringList {"名1", "名2", "名3"}));

    // A moved statement is the same statement; the one moved from holds nothing.
    TWeatherStatement moved = std::move(list);
    moved.reset();
    QVERIFY(moved.next());
    QCOMPARE(moved.columnName(1), QStringLiteral("ProjectName"));
    // Column names are found without regard to case. An unknown name gives -1.
    QCOMPARE(moved.columnIndex("projectname"), 1);
    QCOMPARE(moved.columnIndex("NoSuchColumn"), -1);

    // Failures name what failed, plainly.
    try {
        // The failure comes from the constructor, which prepares the statement. The message is the
        // one for a statement that cannot run.
        TWeatherStatement bad(db, "select * from NoSuchTable");
        QFAIL("a statement on a table the file lacks must not prepare");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("语句无法执行")), qPrintable(e.message()));
    }
    try {
        // This one prepares but fails on execution, with the message for a failed run.
        RunStatement(db, WeatherSql::InsertProject, {1, "", "重复", ""});
        QFAIL("a second project of key 1 must be refused");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("语句执行失败")), qPrintable(e.message()));
    }
}

// IsPlainDay tells without SQLite that date() gives a stored text back unchanged: never wrongly
// (anything else is left to SQLite), and for every day the calendar has. Checked for every day
// of months 0 ... 13 in years that test the leap rules, and for texts that are nearly days.
void TestWeatherDatabase::plainDaysAreWhatDateGivesBack()
{
    // Raw SQLite in memory, apart from Qt and from the code under test, is the judge here.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    sqlite3_stmt *date = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "select date(?)", -1, &date, nullptr), SQLITE_OK);
    // Declared after closeDb, so this guard runs first and the statement is finalized before the
    // database closes.
    const auto finalize = qScopeGuard([date] { sqlite3_finalize(date); });
    const auto givenBack = [&](const QByteArray &text) {
        // SQLITE_TRANSIENT makes SQLite copy the text. Resetting afterwards lets the same
        // statement take the next binding.
        sqlite3_bind_text(date, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(date);
        const auto *day = reinterpret_cast<const char *>(sqlite3_column_text(date, 0));
        // date() gives NULL for a text it cannot read. Then day is null and the text counts as not
        // given back.
        const bool same = day && text == day;
        sqlite3_reset(date);
        return same;
    };
    // Texts that are nearly days: wrong padding, spaces, another separator, a trailing T, no
    // separators, a letter O for zero, a sign, and a time.
    QByteArrayList texts {"", "2014-3-01", "2014-03-1", " 2014-03-01", "2014-03-01 ",
                          "2014/03/01", "2014-03-01T", "20140301", "2014-O3-01", "-014-03-01",
                          "2014-03-01 08:30:00"};
    for (int year : {0, 1, 4, 100, 400, 1900, 2000, 2014, 2016, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            // 11 years, months 0 to 13 and days 0 to 32 make 5082 padded texts, most of them not
            // real days.
            for (int day = 0; day <= 32; ++day)
                texts << QString::asprintf("%04d-%02d-%02d", year, month, day).toLatin1();
        }
    }
    int plain = 0;
    // Only texts IsPlainDay accepts are checked against SQLite. The count afterwards shows it
    // accepts every real day of those years.
    for (const QByteArray &text : std::as_const(texts)) {
        if (IsPlainDay(text)) {
            QVERIFY2(givenBack(text), text.constData());
            ++plain;
        }
    }
    // The years hold 11 x 365 days and five leap days (0, 4, 400, 2000, 2016).
    QCOMPARE(plain, 11 * 365 + 5);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestWeatherDatabase)
#include "tst_weatherdatabase.moc"
