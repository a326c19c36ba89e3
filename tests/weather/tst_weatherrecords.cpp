// Writing a day's weather and changing projects: one record per project and day, keys, exact
// texts, the list check, and deletions that land whole or not at all.
#include "WeatherTestSupport.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherDayRecord.h"
#include "weather/log/WeatherProjects.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using weathertest::Db;

namespace {

// One named connection per test, opened in init and removed in cleanup. Every function under test
// receives it through db().
const QString kConnection = QStringLiteral("records-under-test");

// A stored weather record. am and pm stay QVariant so a test can check the stored type, not only
// the value.
struct Row
{
    int id;
    int project;
    QString date;
    QVariant am;
    QVariant pm;
};

// The condition is spliced into the SQL as text, so only literal conditions written in the tests
// are passed here. The default "1" is true for every row.
QList<Row> rowsOf(const QSqlDatabase &db, const QString &where = QStringLiteral("1"))
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select WeatherID, ProjectID, WeatherDate, Am, Pm from "
                               "WeatherRecord where %1 order by WeatherID")
                    .arg(where)))
        qFatal("%s", qPrintable(q.lastError().text()));
    QList<Row> rows;
    while (q.next()) {
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3),
                     q.value(4)});
    }
    return rows;
}

// Returns the first column of the first row. A failing query or an empty result stops the run and
// prints the statement with SQLite's error text.
int countOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// The unique index is looked up by its name in sqlite_master; exactly one match means it is
// present.
bool hasDayIndex(const QSqlDatabase &db)
{
    return countOf(db,
                   QStringLiteral("select count(*) from sqlite_master where type = 'index' and "
                                  "name = '%1'")
                       .arg(QLatin1String(OneRecordPerDayIndexName)))
        == 1;
}

} // namespace

class TestWeatherRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDayThenSameDay();
    void codesStoredAsChosen_data();
    void codesStoredAsChosen();
    void refusedValuesChangeNothing_data();
    void refusedValuesChangeNothing();
    void databaseRefusesASecondRecord();
    void olderFileWithDuplicates();
    void failedSaveLeavesTheDay();
    void dayOfADeletedProjectIsRefused();
    void writeLockHeldElsewhere();
    void saveWritesOnlyChangedProjects();
    void nameCheckAndInsertUnderOneLock();

    void firstProjectAndReusedKey();
    void textsStoredExactly_data();
    void textsStoredExactly();
    void nameLookupIsSqlEquality_data();
    void nameLookupIsSqlEquality();
    void deleteTakesTheRecords();
    void failedDeleteKeepsBoth();
    void listCheck_data();
    void listCheck();
    void closedConnection();

private:
    // Passing false asks Qt not to open the connection, so after closedConnection closes it, db()
    // hands out the closed one.
    QSqlDatabase db() const { return QSqlDatabase::database(kConnection, false); }
    QString path() const { return m_dir.filePath(QStringLiteral("Qyb.db")); }

    QTemporaryDir m_dir;
};

void TestWeatherRecords::init()
{
    QVERIFY(m_dir.isValid());
    // Removing the file and recreating the schema gives each test empty tables.
    QFile::remove(path());
    weathertest::createDatabase(path());
    // Opened after the file exists, so the connection sees the new schema.
    QVERIFY(ConnectSqliteFile(kConnection, path()));
}

void TestWeatherRecords::cleanup()
{
    {
        // The handle is released in its own scope because removeDatabase warns when a handle to
        // the connection is still alive.
        QSqlDatabase d = db();
        d.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

void TestWeatherRecords::newDayThenSameDay()
{
    {
        Db fill(path());
        // Projects 3 and 4 plus one record with key 7, so new keys continue from the highest key,
        // not from the count.
        fill.project(3, QStringLiteral("大桥"));
        fill.project(4, QStringLiteral("隧道"));
        fill.record(7, 3, QStringLiteral("2014-03-06"), 0, 0);
    }
    // A new day gets key 8, the highest key 7 plus one, and inserted is set.
    const TDayRecordResult first = RecordDayWeather(db(), 3, QDate(2014, 3, 7), 0, 2);
    QVERIFY(first.inserted);
    QCOMPARE(first.weatherId, 8);
    // The same project and day updates record 8 in place: inserted is false and the key is
    // unchanged.
    const TDayRecordResult again = RecordDayWeather(db(), 3, QDate(2014, 3, 7), 4, 5);
    QVERIFY(!again.inserted);
    QCOMPARE(again.weatherId, 8);
    // The same day of another project is a day of its own.
    const TDayRecordResult other = RecordDayWeather(db(), 4, QDate(2014, 3, 7), 1, 1);
    QVERIFY(other.inserted);
    // Key 9 continues after 8.
    QCOMPARE(other.weatherId, 9);

    const QList<Row> rows = rowsOf(db());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].id, 8);
    QCOMPARE(rows[1].project, 3);
    QCOMPARE(rows[1].date, QStringLiteral("2014-03-07"));
    // The second call's codes 4 and 5 replaced 0 and 2.
    QCOMPARE(rows[1].am.toInt(), 4);
    QCOMPARE(rows[1].pm.toInt(), 5);

    // An empty table starts at key 1.
    QSqlQuery(db()).exec(QStringLiteral("delete from WeatherRecord"));
    // -1 for both codes is accepted.
    QCOMPARE(RecordDayWeather(db(), 3, QDate(2015, 1, 1), -1, -1).weatherId, 1);
}

void TestWeatherRecords::codesStoredAsChosen_data()
{
    QTest::addColumn<int>("am");
    QTest::addColumn<int>("pm");
    // Together the data rows cover -1 and 5, the ends of the accepted codes;
    // refusedValuesChangeNothing covers the values just outside them.
    QTest::newRow("afternoon rain only") << -1 << 2;
    QTest::newRow("nothing chosen") << -1 << -1;
    QTest::newRow("haze and clear") << 5 << 0;
}

void TestWeatherRecords::codesStoredAsChosen()
{
    Db(path()).project(1, QStringLiteral("甲"));
    QFETCH(int, am);
    QFETCH(int, pm);
    // The result is not checked here, only the stored row.
    RecordDayWeather(db(), 1, QDate(2014, 3, 7), am, pm);
    const QList<Row> rows = rowsOf(db());
    QCOMPARE(rows.size(), 1);
    // Stored as integers, so the count statements compare them as numbers.
    QCOMPARE(rows[0].am.typeId(), QMetaType::LongLong);
    QCOMPARE(rows[0].am.toInt(), am);
    QCOMPARE(rows[0].pm.toInt(), pm);
    // The count compares date(WeatherDate), so it matches whatever the day text looks like, as
    // long as SQLite reads it as a date.
    QCOMPARE(countOf(db(),
                     QStringLiteral("select count(*) from WeatherRecord where Am = %1 and "
                                    "Pm = %2 and date(WeatherDate) = '2014-03-07'")
                         .arg(am)
                         .arg(pm)),
             1);
}

void TestWeatherRecords::refusedValuesChangeNothing_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("am");
    QTest::addColumn<int>("pm");
    // 6 and -2 lie just outside the accepted -1 to 5, and an invalid QDate has no day to store.
    QTest::newRow("morning code 6") << QDate(2014, 3, 7) << 6 << 0;
    QTest::newRow("afternoon code -2") << QDate(2014, 3, 7) << 0 << -2;
    QTest::newRow("no date") << QDate() << 0 << 0;
}

void TestWeatherRecords::refusedValuesChangeNothing()
{
    Db(path()).project(1, QStringLiteral("甲"));
    QFETCH(QDate, date);
    QFETCH(int, am);
    QFETCH(int, pm);
    // A valid record is written first, so the refused call must also leave an existing day
    // unchanged.
    RecordDayWeather(db(), 1, QDate(2014, 3, 7), 1, 1);
    // AppError is thrown, and the stored codes stay 1 and 1.
    QVERIFY_THROWS_EXCEPTION(AppError, RecordDayWeather(db(), 1, date, am, pm));
    const QList<Row> rows = rowsOf(db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].am.toInt(), 1);
    QCOMPARE(rows[0].pm.toInt(), 1);
}

void TestWeatherRecords::databaseRefusesASecondRecord()
{
    // Project 1 exists. Project 2, used by record 3, does not, and the index check does not need
    // it.
    Db(path()).project(1, QStringLiteral("甲"));
    // A file as shipped or of an older installation: no unique index yet, days stored in
    // other forms too.
    {
        Db fill(path());
        // Record 1 stores its day with a time of day, and record 3 has the same date under another
        // project; neither is a duplicate.
        fill.record(1, 1, QStringLiteral("2014-03-07 08:00:00"), 0, 0);
        fill.record(2, 1, QStringLiteral("2014-03-08"), 1, 1);
        fill.record(3, 2, QStringLiteral("2014-03-07"), 2, 2);
    }
    QVERIFY(!hasDayIndex(db()));
    // With no doubled day, the index is created and true is returned; the three rows stay.
    QVERIFY(EnsureOneRecordPerDay(db()));
    QVERIFY(hasDayIndex(db()));
    QCOMPARE(rowsOf(db()).size(), 3);

    // The day stored with a time is the same day: updated, not doubled.
    const TDayRecordResult r = RecordDayWeather(db(), 1, QDate(2014, 3, 7), 3, 4);
    QVERIFY(!r.inserted);
    // Record 1 is found by its day even though its text carries a time.
    QCOMPARE(r.weatherId, 1);
    QCOMPARE(rowsOf(db()).size(), 3);

    // Whatever writes the file, a second record of a day is refused.
    for (const char *day : {"2014-03-07", "2014-03-08 12:00:00"}) {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into WeatherRecord values(?, ?, ?, ?, ?)"));
        // Key 99 is free, so only the one-record-per-day index can refuse the row. The second date
        // has a time added and is refused as well.
        for (const QVariant &v : QVariantList {99, 1, QString::fromLatin1(day), 0, 0})
            q.addBindValue(v);
        QVERIFY2(!q.exec(), day);
        // The error must come from the unique constraint, not from some other failure.
        QVERIFY2(q.lastError().text().contains(QLatin1String("UNIQUE")),
                 qPrintable(q.lastError().text()));
    }
    QCOMPARE(rowsOf(db()).size(), 3);
}

void TestWeatherRecords::olderFileWithDuplicates()
{
    // Records 4 and 2 share 2014-03-07, records 5 and 6 share 2014-03-08, and record 8 belongs to
    // project 2.
    Db(path()).project(1, QStringLiteral("甲"));
    // Two days of project 1 were recorded twice by an older version.
    {
        Db fill(path());
        fill.record(4, 1, QStringLiteral("2014-03-07"), 0, 0);
        fill.record(2, 1, QStringLiteral("2014-03-07 09:30:00"), 1, 1);
        fill.record(5, 1, QStringLiteral("2014-03-08"), 2, 2);
        fill.record(6, 1, QStringLiteral("2014-03-08"), 3, 3);
        fill.record(8, 2, QStringLiteral("2014-03-07"), 5, 5);
    }
    // Opening never deletes a row: the index waits until the days are merged.
    QVERIFY(!EnsureOneRecordPerDay(db()));
    // While doubled days remain, EnsureOneRecordPerDay returns false and creates no index.
    QVERIFY(!hasDayIndex(db()));
    QCOMPARE(rowsOf(db()).size(), 5);

    // Saving a doubled day leaves one record of it, the one with the lowest key, with the new
    // weather.
    const TDayRecordResult r = RecordDayWeather(db(), 1, QDate(2014, 3, 7), -1, 2);
    QVERIFY(!r.inserted);
    // Key 2 is kept because it is lower than 4, even though it was written second.
    QCOMPARE(r.weatherId, 2);
    const QList<Row> day7 = rowsOf(db(),
                                   QStringLiteral("date(WeatherDate) = '2014-03-07' and "
                                                  "ProjectID = 1"));
    QCOMPARE(day7.size(), 1);
    QCOMPARE(day7[0].id, 2);
    QCOMPARE(day7[0].am.toInt(), -1);
    QCOMPARE(day7[0].pm.toInt(), 2);
    // The other doubled day and the other project are untouched; still no index.
    QCOMPARE(rowsOf(db()).size(), 4);
    QCOMPARE(rowsOf(db(), QStringLiteral("ProjectID = 2")).size(), 1);
    QVERIFY(!hasDayIndex(db()));

    // Once the last doubled day is saved, the next save gives the file its index.
    RecordDayWeather(db(), 1, QDate(2014, 3, 8), 0, 0);
    // Saving day 8 keeps key 5 and removes 6, leaving three rows.
    QCOMPARE(rowsOf(db()).size(), 3);
    // A new day gets key 9, the highest key 8 plus one; this save also creates the index.
    RecordDayWeather(db(), 1, QDate(2014, 3, 9), 1, 0);
    QVERIFY(hasDayIndex(db()));

    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    // Read back by an independent reader.
    QCOMPARE(weathertest::sqlite3Output(
                 path(),
                 QStringLiteral("select WeatherID, ProjectID, date(WeatherDate), Am, Pm "
                                "from WeatherRecord order by WeatherID")),
             QStringLiteral("2|1|2014-03-07|-1|2\n5|1|2014-03-08|0|0\n8|2|2014-03-07|5|5\n"
                            "9|1|2014-03-09|1|0"));
    // The index must also be present in the file itself, as read outside the Qt driver.
    QCOMPARE(weathertest::sqlite3Output(
                 path(),
                 QStringLiteral("select count(*) from sqlite_master where name = '%1'")
                     .arg(QLatin1String(OneRecordPerDayIndexName))),
             QStringLiteral("1"));
}

void TestWeatherRecords::failedSaveLeavesTheDay()
{
    Db(path()).project(1, QStringLiteral("甲"));
    {
        Db fill(path());
        fill.record(1, 1, QStringLiteral("2014-03-07"), 0, 0);
        // Two records of one day, so the save must update one and delete the other.
        fill.record(2, 1, QStringLiteral("2014-03-07"), 1, 1);
        // The merge's delete fails after the update has run.
        fill.exec(QStringLiteral("create trigger NoDelete before delete on WeatherRecord "
                                 "begin select raise(abort, 'disk is full'); end"));
    }
    // The update of record 1 runs, then the trigger aborts the delete of record 2, and AppError is
    // thrown.
    QVERIFY_THROWS_EXCEPTION(AppError, RecordDayWeather(db(), 1, QDate(2014, 3, 7), 5, 5));
    // The update went back with it.
    const QList<Row> rows = rowsOf(db());
    QCOMPARE(rows.size(), 2);
    // Both records keep their old codes 0 and 1, so the update and the delete shared one
    // transaction that was rolled back.
    QCOMPARE(rows[0].am.toInt(), 0);
    QCOMPARE(rows[1].am.toInt(), 1);
    // No transaction is left open on the connection.
    QVERIFY(db().transaction());
    // transaction() would fail if one were still open on the connection; the rollback ends the
    // test's own transaction.
    QVERIFY(db().rollback());
}

void TestWeatherRecords::firstProjectAndReusedKey()
{
    // On an empty table the first key is 1. The empty code comes back as an empty string, as
    // rows[1].no shows later.
    QCOMPARE(InsertProject(db(), {}, QStringLiteral("甲"), QStringLiteral("杭州")), 1);
    QCOMPARE(InsertProject(db(), {}, QStringLiteral("乙"), QStringLiteral("杭州")), 2);
    DeleteProjectWithRecords(db(), 2);
    // With key 2 deleted the highest key is 1, so key 2 is handed out again.
    QCOMPARE(InsertProject(db(), {}, QStringLiteral("丙"), QStringLiteral("杭州")), 2);
    const QList<TProjectRow> rows = ReadProjectTable(db());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].id, QStringLiteral("2"));
    QCOMPARE(rows[1].name, QStringLiteral("丙"));
    QCOMPARE(rows[1].no, QString());
}

void TestWeatherRecords::textsStoredExactly_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("place");
    // Quotes, SQL comment marks, LIKE wildcards, backslashes, kept spaces and a bare placeholder
    // mark must each come back unchanged.
    QTest::newRow("quotes") << "O'Neil \"A\""
                            << "大桥 'A' 标段"
                            << "it's';--";
    QTest::newRow("percent and backslash") << "100%"
                                           << "50% C:\\二期\\"
                                           << "_%\\%";
    QTest::newRow("spaces kept") << "  "
                                 << " 隧道 "
                                 << "杭州 ";
    QTest::newRow("sql") << "1); drop table ProjectInfo; --"
                         << "x' or '1'='1"
                         << "?";
}

void TestWeatherRecords::textsStoredExactly()
{
    QFETCH(QString, no);
    QFETCH(QString, name);
    QFETCH(QString, place);
    // The returned key is the one used for the update below.
    const int key = InsertProject(db(), no, name, place);
    // The lookup finds the name exactly as stored, whatever characters it holds.
    QVERIFY(ProjectNameExists(db(), name));
    QList<TProjectRow> rows = ReadProjectTable(db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].no, no);
    QCOMPARE(rows[0].name, name);
    QCOMPARE(rows[0].place, place);

    // The values are passed rotated, so the checks below show that each value lands in the column
    // of its argument position: the code gets the place, the name gets the code and the place gets
    // the name.
    UpdateProject(db(), key, place, no, name);
    rows = ReadProjectTable(db());
    QCOMPARE(rows[0].no, place);
    QCOMPARE(rows[0].name, no);
    QCOMPARE(rows[0].place, name);
    // Updating adds no row.
    QCOMPARE(countOf(db(), QStringLiteral("select count(*) from ProjectInfo")), 1);
}

void TestWeatherRecords::nameLookupIsSqlEquality_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    // Only "same" and "chinese" match: the lookup is case-sensitive, keeps trailing spaces and
    // treats % as a plain character, unlike the list check.
    QTest::newRow("same") << "Bridge 'A' 50%" << true;
    QTest::newRow("other case") << "bridge 'a' 50%" << false;
    QTest::newRow("trailing space") << "Bridge 'A' 50% " << false;
    QTest::newRow("pattern") << "Bridge 'A' %" << false;
    QTest::newRow("chinese") << "大桥" << true;
}

void TestWeatherRecords::nameLookupIsSqlEquality()
{
    QFETCH(QString, asked);
    QFETCH(bool, found);
    InsertProject(db(), {}, QStringLiteral("Bridge 'A' 50%"), QStringLiteral("p"));
    InsertProject(db(), {}, QStringLiteral("大桥"), QStringLiteral("p"));
    QCOMPARE(ProjectNameExists(db(), asked), found);
}

void TestWeatherRecords::deleteTakesTheRecords()
{
    {
        Db fill(path());
        fill.project(1, QStringLiteral("甲"));
        fill.project(2, QStringLiteral("乙"));
        for (int d = 1; d <= 5; ++d) {
            // Project 1 has records 1 to 5 and project 2 records 11 to 15, on the same five days.
            fill.record(d, 1, WeatherDateText(QDate(2014, 3, d)), 0, 0);
            fill.record(10 + d, 2, WeatherDateText(QDate(2014, 3, d)), 1, 1);
        }
    }
    DeleteProjectWithRecords(db(), 1);
    QCOMPARE(countOf(db(), QStringLiteral("select count(*) from ProjectInfo where ProjectID = 1")),
             0);
    // Only project 1's records go; project 2's five stay.
    QCOMPARE(rowsOf(db(), QStringLiteral("ProjectID = 1")).size(), 0);
    QCOMPARE(rowsOf(db(), QStringLiteral("ProjectID = 2")).size(), 5);
    // A project created next under the freed key starts without weather.
    QCOMPARE(InsertProject(db(), {}, QStringLiteral("丙"), QStringLiteral("p")), 3);
    // Deleting project 2 removes its five records, leaving the table empty.
    DeleteProjectWithRecords(db(), 2);
    QCOMPARE(rowsOf(db()).size(), 0);
}

void TestWeatherRecords::failedDeleteKeepsBoth()
{
    {
        Db fill(path());
        fill.project(1, QStringLiteral("甲"));
        fill.project(2, QStringLiteral("乙"));
        fill.record(1, 2, QStringLiteral("2014-03-07"), 0, 0);
        // Both records belong to project 2, the project deleted below.
        fill.record(2, 2, QStringLiteral("2014-03-08"), 1, 1);
        // The second statement fails after the first has run.
        fill.exec(QStringLiteral("create trigger NoDelete before delete on WeatherRecord "
                                 "begin select raise(abort, 'disk is full'); end"));
    }
    // Deleting the records fails, so the whole deletion is refused with AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteProjectWithRecords(db(), 2));
    // Both stay: the records never outlive their project, to turn up under the next one.
    QCOMPARE(countOf(db(), QStringLiteral("select count(*) from ProjectInfo where ProjectID = 2")),
             1);
    QCOMPARE(rowsOf(db(), QStringLiteral("ProjectID = 2")).size(), 2);
    // Project 2 still exists, so the next key stays 3.
    QCOMPARE(NextProjectID(db()), 3);
    // No transaction is left open on the connection.
    QVERIFY(db().transaction());
    QVERIFY(db().rollback());
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    // Two projects and two records, read by the sqlite3 tool outside this connection.
    QCOMPARE(weathertest::sqlite3Output(path(),
                                        QStringLiteral("select (select count(*) from ProjectInfo), "
                                                       "(select count(*) from WeatherRecord)")),
             QStringLiteral("2|2"));
}

void TestWeatherRecords::listCheck_data()
{
    QTest::addColumn<QList<TProjectRow>>("rows");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("seen");
    // Builds a row with an empty id, as for a row not yet saved; the code is optional.
    auto row = [](const char *name, const char *place, const char *no = "") {
        return TProjectRow {QString(), QString::fromUtf8(no), QString::fromUtf8(name),
                            QString::fromUtf8(place)};
    };
    // seen holds the names collected before the check stopped, or every name if the check passed.
    QTest::newRow("empty list") << QList<TProjectRow> {} << QString() << QStringList {};
    QTest::newRow("code may be blank")
        << QList<TProjectRow> {row("甲", "杭州"), row("乙", "宁波", "B-2")} << QString()
        << QStringList {"甲", "乙"};
    // A last row whose fields are all blank after trimming is skipped without a problem.
    QTest::newRow("blank last row left out")
        << QList<TProjectRow> {row("甲", "杭州"), row("  ", "", " ")} << QString()
        << QStringList {"甲"};
    // A blank row before the last one is an error. The check stops at row 0, so no name is
    // collected.
    QTest::newRow("blank row not last") << QList<TProjectRow> {row("", ""), row("甲", "杭州")}
                                        << "项目名称不能为空！" << QStringList {};
    QTest::newRow("last row with only a code")
        << QList<TProjectRow> {row("甲", "杭州"), row("", "", "C")} << "项目名称不能为空！"
        << QStringList {"甲"};
    QTest::newRow("no place") << QList<TProjectRow> {row("甲", " ")} << "项目地点不能为空！"
                              << QStringList {};
    // "bridge " matches "Bridge" once trimmed and compared without case. The message quotes the
    // trimmed later name, and only the two earlier names are collected.
    QTest::newRow("case and trailing space")
        << QList<TProjectRow> {row("Bridge", "a"), row("乙", "b"), row("bridge ", "c")}
        << "项目名称：bridge重复，请检查修改！" << QStringList {"Bridge", "乙"};
    // Leading spaces are trimmed too, so " 大桥'A'" repeats the first name.
    QTest::newRow("leading spaces, chinese")
        << QList<TProjectRow> {row("大桥'A'", "a"), row(" 大桥'A'", "b")}
        << "项目名称：大桥'A'重复，请检查修改！" << QStringList {"大桥'A'"};
}

void TestWeatherRecords::listCheck()
{
    QFETCH(QList<TProjectRow>, rows);
    QFETCH(QString, problem);
    QFETCH(QStringList, seen);
    // Starting with a stale entry shows that the function replaces the list instead of appending
    // to it.
    QStringList names {QStringLiteral("stale")};
    QCOMPARE(ProjectListProblem(rows, &names), problem);
    QCOMPARE(names, seen);
}

void TestWeatherRecords::closedConnection()
{
    // Closing this handle closes the named connection that db() shares.
    QSqlDatabase closed = db();
    closed.close();
    QVERIFY_THROWS_EXCEPTION(AppError, RecordDayWeather(closed, 1, QDate(2014, 3, 7), 0, 0));
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteProjectWithRecords(closed, 1));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             InsertProject(closed, {}, QStringLiteral("甲"), QStringLiteral("p")));
    // This function returns false on a closed connection, where the writers above throw.
    QVERIFY(!EnsureOneRecordPerDay(closed));
}

void TestWeatherRecords::dayOfADeletedProjectIsRefused()
{
    {
        Db fill(path());
        fill.project(1, QStringLiteral("甲"));
        fill.project(2, QStringLiteral("乙"));
    }
    // The page still lists project 2 when another program deletes it.
    Db(path()).exec(QStringLiteral("delete from ProjectInfo where ProjectID = 2"));
    try {
        RecordDayWeather(db(), 2, QDate(2014, 3, 7), 3, 3);
        QFAIL("the day of a deleted project was recorded");
    } catch (const TProjectGone &gone) {
        QVERIFY2(gone.message().contains(QStringLiteral("项目已不存在")),
                 qPrintable(gone.message()));
    }
    // No record was written for the missing key.
    QCOMPARE(rowsOf(db()).size(), 0);
    // A project created next would take key 2 and must not find the day as its own.
    QCOMPARE(InsertProject(db(), {}, QStringLiteral("丙"), QStringLiteral("p")), 2);
    // The next insert takes key 2, the highest key 1 plus one, and finds no weather under it.
    QCOMPARE(rowsOf(db(), QStringLiteral("ProjectID = 2")).size(), 0);
}

void TestWeatherRecords::writeLockHeldElsewhere()
{
    Db(path()).project(1, QStringLiteral("甲"));
    {
        // Another program writes to the file and keeps its lock.
        Db other(path());
        // BEGIN IMMEDIATE with a pending write holds the write lock until COMMIT.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.exec(QStringLiteral("update ProjectInfo set ProjectPlace = '北京'"));
        try {
            RecordDayWeather(db(), 1, QDate(2014, 3, 7), 2, 2);
            QFAIL("the day was recorded while another program held the database");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("其他程序使用")), qPrintable(e.message()));
            // The message is the plain one, without SQLite's lock wording.
            QVERIFY2(!e.message().contains(QLatin1String("locked")), qPrintable(e.message()));
        }
        // Inserting a project and deleting one are refused the same way.
        QVERIFY_THROWS_EXCEPTION(AppError, InsertProject(db(), {}, QStringLiteral("乙"), {}));
        QVERIFY_THROWS_EXCEPTION(AppError, DeleteProjectWithRecords(db(), 1));
        other.exec(QStringLiteral("COMMIT"));
    }
    // Nothing was lost: the other program's change is there, and saving again works.
    QCOMPARE(rowsOf(db()).size(), 0);
    // After COMMIT the lock is free, and the first record takes key 1.
    QCOMPARE(RecordDayWeather(db(), 1, QDate(2014, 3, 7), 2, 2).weatherId, 1);
    const QList<TProjectRow> projects = ReadProjectTable(db());
    QCOMPARE(projects.size(), 1);
    // The other connection's committed place is kept.
    QCOMPARE(projects[0].place, QStringLiteral("北京"));
}

void TestWeatherRecords::saveWritesOnlyChangedProjects()
{
    {
        Db fill(path());
        fill.project(1, QStringLiteral("甲"), QStringLiteral("A1"), QStringLiteral("杭州"));
        fill.project(4, QStringLiteral("丁"), QStringLiteral("D4"), QStringLiteral("宁波"));
    }
    // The snapshot the save compares against, as a window holds it after loading.
    const QList<TProjectRow> loaded = ReadProjectTable(db());
    // Another window renames project 1 and saves.
    Db(path()).exec(
        QStringLiteral("update ProjectInfo set ProjectName = '甲改' where ProjectID = 1"));

    // Row 1 (project 4) changes its place and a new row without an id is added; row 0 is unchanged
    // against loaded.
    QList<TProjectRow> rows = loaded;
    rows[1].place = QStringLiteral("温州");
    rows.append({QString(), QStringLiteral("N"), QStringLiteral("新"), QStringLiteral("台州")});
    // The result lists the keys of inserted rows: 5, the highest key 4 plus one.
    QCOMPARE(SaveChangedProjects(db(), rows, loaded), QList<int> {5});

    const QList<TProjectRow> now = ReadProjectTable(db());
    QCOMPARE(now.size(), 3);
    QCOMPARE(now[0].name, QStringLiteral("甲改")); // not written back with the old name
    QCOMPARE(now[1].place, QStringLiteral("温州"));
    QCOMPARE(now[2].id, QStringLiteral("5"));
    QCOMPARE(now[2].name, QStringLiteral("新"));

    // Unchanged rows give no write at all: the save passes while project 1 is locked away.
    Db(path()).exec(QStringLiteral(
        "create trigger NoUpdate before update on ProjectInfo when old.ProjectID = 1 "
        "begin select raise(abort, 'row 1 must not be written'); end"));
    // From here on, any update of project 1 aborts, so the save below passes only if the unchanged
    // row 0 is not written.
    rows = now;
    rows[2].no = QStringLiteral("N2");
    // No row is inserted, so the list of new keys is empty.
    QCOMPARE(SaveChangedProjects(db(), rows, now), QList<int> {});
    QCOMPARE(ReadProjectTable(db()).at(2).no, QStringLiteral("N2"));

    // A changed row whose project another window deleted: refused, and nothing of the save lands.
    Db(path()).exec(QStringLiteral("delete from ProjectInfo where ProjectID = 4"));
    // The rows as now stored become the snapshot for the next save.
    const QList<TProjectRow> loadedAgain = rows;
    rows[1].place = QStringLiteral("丽水");
    rows[2].no = QStringLiteral("N3");
    // Project 4 of row 1 is gone, so TProjectGone is thrown and row 2's change is rolled back too,
    // as after[1].no still being N2 shows.
    QVERIFY_THROWS_EXCEPTION(TProjectGone, SaveChangedProjects(db(), rows, loadedAgain));
    const QList<TProjectRow> after = ReadProjectTable(db());
    QCOMPARE(after.size(), 2);
    QCOMPARE(after[1].no, QStringLiteral("N2"));
}

void TestWeatherRecords::nameCheckAndInsertUnderOneLock()
{
    // The first name gets key 1, a repeated name gives 0 and inserts nothing, and the next new
    // name gets key 2.
    QCOMPARE(InsertProjectUnlessNamed(db(), {}, QStringLiteral("甲"), QStringLiteral("p")), 1);
    QCOMPARE(InsertProjectUnlessNamed(db(), {}, QStringLiteral("甲"), QStringLiteral("q")), 0);
    QCOMPARE(InsertProjectUnlessNamed(db(), {}, QStringLiteral("乙"), QStringLiteral("q")), 2);
    QCOMPARE(ReadProjectTable(db()).size(), 2);
    // Held by another program: refused plainly, nothing inserted.
    Db other(path());
    // The other connection holds the lock, so the call is refused with AppError and inserts
    // nothing.
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             InsertProjectUnlessNamed(db(), {}, QStringLiteral("丙"), {}));
    // Rolling back frees the file, and the count is still two.
    other.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(ReadProjectTable(db()).size(), 2);
}

// Runs without widgets, since these tests call only the data functions.
QTEST_GUILESS_MAIN(TestWeatherRecords)
#include "tst_weatherrecords.moc"
