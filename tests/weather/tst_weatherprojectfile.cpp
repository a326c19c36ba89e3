// Weather project files: export into a copy of the template, the keys an import gives, rows
// copied by column name, files that are refused, and failures that must leave every file as
// it was.
#include "WeatherTestSupport.h"
#include "support/BuildPaths.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherProjectFile.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using weathertest::Db;

namespace {

const QString kUnicon1 = QStringLiteral("Unicon1-under-test");
const QString kUniconTemp = QStringLiteral("UniconTemp-under-test");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every row of a table as text, in key order: what a statement reads back.
QStringList rowsOf(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    TWeatherStatement q = RunStatement(db, sql, values);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList allProjects(const QSqlDatabase &db)
{
    return rowsOf(db, QStringLiteral("select * from ProjectInfo order by ProjectID"));
}
QStringList allRecords(const QSqlDatabase &db)
{
    return rowsOf(db, QStringLiteral("select * from WeatherRecord order by WeatherID"));
}

// The files a folder holds besides the ones named.
QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : expected)
        found.removeAll(name);
    return found;
}

// Writes its rows in one transaction: one disk flush instead of one per row.
class Filler : public Db
{
public:
    explicit Filler(const QString &path)
        : Db(path)
    {
        exec(QStringLiteral("begin"));
    }
    ~Filler() { exec(QStringLiteral("commit")); }
};

} // namespace

class TestWeatherProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileName_data();
    void fileName();
    void exportWritesTheProject();
    void exportCopiesColumnsByName();
    void exportWithoutProjectThenImport();
    void exportTemplateMissing();
    void exportNeverLeavesHalfAFile_data();
    void exportNeverLeavesHalfAFile();
    void importKeys_data();
    void importKeys();
    void importFirstProjectOnly();
    void importOneRowPerDay();
    void importWhatMatches();
    void importKeepsOutsideTextAsData();
    void roundTrip();
    void refused_data();
    void refused();
    void failureMidImport_data();
    void failureMidImport();
    void importOfTheDatabaseItself();
    void importMemoryStaysBounded_data();
    void importMemoryStaysBounded();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The weather database as the page holds it, on the connection kUnicon1.
    QSqlDatabase openDatabase(const QString &file);
    QSqlDatabase database() const { return QSqlDatabase::database(kUnicon1, false); }
    // A project file with the given projects (key, name) and for each `days` records from
    // 2014-03-01 on, keys from 100 on.
    QString makeFile(const QString &name, const QList<QPair<int, QString>> &projects, int days);
    TImportOutcome importFile(const QString &file, int existingID, bool overwrite);

    QTemporaryDir m_dir;
    QString m_template;
};

void TestWeatherProjectFile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestWeatherProjectFile::init()
{
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_template = path(QStringLiteral("QybMb.db"));
    weathertest::createDatabase(m_template);
}

void TestWeatherProjectFile::cleanup()
{
    for (const QString &name : {kUnicon1, kUniconTemp}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

QSqlDatabase TestWeatherProjectFile::openDatabase(const QString &file)
{
    if (!QFileInfo::exists(file))
        weathertest::createDatabase(file);
    QString error;
    if (!ConnectSqliteFile(kUnicon1, file, &error))
        qFatal("cannot open %s: %s", qPrintable(file), qPrintable(error));
    return database();
}

QString TestWeatherProjectFile::makeFile(const QString &name,
                                         const QList<QPair<int, QString>> &projects, int days)
{
    const QString file = path(name);
    QFile::copy(m_template, file);
    Filler db(file);
    int id = 100;
    for (const auto &[key, projectName] : projects) {
        db.project(key, projectName, QStringLiteral("NO-%1").arg(key),
                   QStringLiteral("地点%1").arg(key));
        for (int d = 0; d < days; ++d)
            db.record(id++, key, WeatherDateText(QDate(2014, 3, 1).addDays(d)), d % 6,
                      d % 2 ? -1 : 2);
    }
    return file;
}

TImportOutcome TestWeatherProjectFile::importFile(const QString &file, int existingID,
                                                  bool overwrite)
{
    return ImportProjectFile(database(), ReadProjectFile(kUniconTemp, file), existingID, overwrite);
}

// ---- export --------------------------------------------------------------------------------

void TestWeatherProjectFile::fileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/a/工程"
                                  << "/a/工程.QYB";
    QTest::newRow("other extension") << "/a/b.txt"
                                     << "/a/b.txt.QYB";
    QTest::newRow("lower case kept") << "/a/b.qyb"
                                     << "/a/b.qyb";
    QTest::newRow("mixed case kept") << "/a/b.Qyb"
                                     << "/a/b.Qyb";
    QTest::newRow("anywhere in the name") << "/a/b.QYBAK"
                                          << "/a/b.QYBAK";
    QTest::newRow("folder holds it") << "/a/x.qyb/b"
                                     << "/a/x.qyb/b";
    QTest::newRow("without the dot") << "/a/bqyb"
                                     << "/a/bqyb.QYB";
    QTest::newRow("trimmed before the extension") << "/a/b "
                                                  << "/a/b.QYB";
}

void TestWeatherProjectFile::fileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(ProjectFileName(chosen), expected);
}

void TestWeatherProjectFile::exportWritesTheProject()
{
    const QSqlDatabase db = openDatabase(path(QStringLiteral("Qyb.db")));
    {
        Filler fill(path(QStringLiteral("Qyb.db")));
        fill.project(2, QStringLiteral("大桥 'A' 50% C:\\二期"), QStringLiteral("Q-7"));
        fill.project(5, QStringLiteral("隧道"));
        fill.record(1, 2, QStringLiteral("2014-03-07"), 0, 2);
        fill.record(2, 5, QStringLiteral("2014-03-07"), 5, 5);
        fill.record(3, 2, QStringLiteral("2014-03-08"), -1, 1);
        fill.record(4, 2, QStringLiteral("2015-01-01"), 3, QVariant());
    }
    const QString target = path(QStringLiteral("out/工程 一.QYB"));
    QDir().mkpath(path(QStringLiteral("out")));
    QString detail;
    QCOMPARE(ExportProjectFile(db, kUniconTemp, 2, m_template, target, &detail),
             TExportResult::Done);
    QVERIFY2(detail.isEmpty(), qPrintable(detail));
    QVERIFY(!QSqlDatabase::database(kUniconTemp, false).isOpen());
    QCOMPARE(strayFiles(path(QStringLiteral("out")), {QStringLiteral("工程 一.QYB")}),
             QStringList());

    Db file(target);
    QCOMPARE(allProjects(file.db()),
             QStringList {QStringLiteral("2|Q-7|大桥 'A' 50% C:\\二期|工地")});
    QCOMPARE(
        allRecords(file.db()),
        (QStringList {QStringLiteral("1|2|2014-03-07|0|2"), QStringLiteral("3|2|2014-03-08|-1|1"),
                      QStringLiteral("4|2|2015-01-01|3|NULL")}));
    // The file is the template with rows added: the same tables and index.
    const QString schema
        = QStringLiteral("select type, name, sql from sqlite_master order by name");
    Db templ(m_template);
    QCOMPARE(rowsOf(file.db(), schema), rowsOf(templ.db(), schema));

    // Read by SQLite's own program, the text is exactly what was stored.
    if (weathertest::haveSqlite3()) {
        QCOMPARE(weathertest::sqlite3Output(target,
                                            QStringLiteral("select ProjectName from ProjectInfo")),
                 QStringLiteral("大桥 'A' 50% C:\\二期"));
        QCOMPARE(
            weathertest::sqlite3Output(
                target, QStringLiteral("select count(*) from WeatherRecord where ProjectID = 2")),
            QStringLiteral("3"));
    }
}

void TestWeatherProjectFile::exportCopiesColumnsByName()
{
    // A database of another make: columns in another order and letter case, one extra; a
    // template with a column the database lacks.
    const QString source = path(QStringLiteral("other.db"));
    {
        Db db(source);
        db.exec(QStringLiteral("create table ProjectInfo(projectname text, PROJECTID integer "
                               "primary key, Owner text, ProjectPlace text)"));
        db.exec(QStringLiteral("create table WeatherRecord(pm integer, Note text, WEATHERDATE "
                               "date, projectid integer, weatherid integer primary key, AM "
                               "integer)"));
        db.exec(QStringLiteral("insert into ProjectInfo values('河堤', 3, '某人', '江边')"));
        db.exec(
            QStringLiteral("insert into WeatherRecord values(4, '备注', '2014-05-06', 3, 9, 1)"));
    }
    const QString templ = path(QStringLiteral("wide.db"));
    {
        Db db(templ);
        db.exec(QStringLiteral("create table ProjectInfo(ProjectID integer primary key, ProjectNo "
                               "text, ProjectName text, ProjectPlace text, Remark text)"));
        db.exec(QStringLiteral("create table WeatherRecord(WeatherID integer primary key, "
                               "ProjectID integer, WeatherDate date, Am integer, Pm integer)"));
    }
    const QSqlDatabase db = openDatabase(source);
    const QString target = path(QStringLiteral("p.QYB"));
    QCOMPARE(ExportProjectFile(db, kUniconTemp, 3, templ, target), TExportResult::Done);
    Db file(target);
    QCOMPARE(allProjects(file.db()), QStringList {QStringLiteral("3|NULL|河堤|江边|NULL")});
    QCOMPARE(allRecords(file.db()), QStringList {QStringLiteral("9|3|2014-05-06|1|4")});
}

void TestWeatherProjectFile::exportWithoutProjectThenImport()
{
    const QString dbFile = path(QStringLiteral("Qyb.db"));
    const QSqlDatabase db = openDatabase(dbFile);
    {
        Filler fill(dbFile);
        fill.project(1, QStringLiteral("甲"));
        fill.record(1, 1, QStringLiteral("2014-03-07"), 0, 2);
    }
    const QString target = path(QStringLiteral("empty.QYB"));
    QCOMPARE(ExportProjectFile(db, kUniconTemp, 0, m_template, target), TExportResult::Done);
    {
        Db file(target);
        QCOMPARE(allProjects(file.db()), QStringList());
        QCOMPARE(allRecords(file.db()), QStringList());
    }
    const TProjectFileContent content = ReadProjectFile(kUniconTemp, target);
    QVERIFY(!content.hasProject);
    QCOMPARE(content.projectID, 0);
    const QByteArray before = fileBytes(dbFile);
    const QStringList projectsBefore = allProjects(db);
    const TImportOutcome outcome = ImportProjectFile(db, content, 0, false);
    QVERIFY(!outcome.imported);
    QCOMPARE(allProjects(db), projectsBefore);
    QCOMPARE(fileBytes(dbFile), before);
}

void TestWeatherProjectFile::exportTemplateMissing()
{
    const QSqlDatabase db = openDatabase(path(QStringLiteral("Qyb.db")));
    const QString target = path(QStringLiteral("x.QYB"));
    QCOMPARE(ExportProjectFile(db, kUniconTemp, 1, path(QStringLiteral("gone.db")), target),
             TExportResult::TemplateMissing);
    QVERIFY(!QFileInfo::exists(target));
}

// An export that fails at any point leaves the chosen name as it was: absent, or with its
// old content; no part-written file and no scratch file beside it.
void TestWeatherProjectFile::exportNeverLeavesHalfAFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("targetExisted");
    QTest::addColumn<int>("result"); // -1: raises
    for (bool existed : {false, true}) {
        const char *suffix = existed ? ", old file" : ", new name";
        QTest::addRow("last record refused%s", suffix) << "trigger" << existed << -1;
        QTest::addRow("template no database%s", suffix)
            << "bad template" << existed << int(TExportResult::ConnectFailed);
        QTest::addRow("weather database closed%s", suffix) << "closed" << existed << -1;
    }
    QTest::addRow("target is a folder") << "folder" << false << int(TExportResult::CopyFailed);
    QTest::addRow("target is the weather database")
        << "database" << true << int(TExportResult::CopyFailed);
    QTest::addRow("target is the template") << "template" << true << int(TExportResult::CopyFailed);
}

void TestWeatherProjectFile::exportNeverLeavesHalfAFile()
{
    QFETCH(QString, failure);
    QFETCH(bool, targetExisted);
    QFETCH(int, result);

    const QString dbFile = path(QStringLiteral("Qyb.db"));
    QSqlDatabase db = openDatabase(dbFile);
    {
        Filler fill(dbFile);
        fill.project(1, QStringLiteral("甲"));
        for (int d = 0; d < 50; ++d)
            fill.record(d + 1, 1, WeatherDateText(QDate(2014, 1, 1).addDays(d)), d % 6,
                        d == 49 ? 99 : 0);
    }
    QDir().mkpath(path(QStringLiteral("out")));
    QString target = path(QStringLiteral("out/p.QYB"));
    if (failure == QLatin1String("trigger")) {
        Db templ(m_template);
        templ.exec(QStringLiteral("create trigger refuse before insert on WeatherRecord when "
                                  "new.Pm = 99 begin select raise(abort, 'refused'); end"));
    } else if (failure == QLatin1String("bad template")) {
        writeBytes(m_template, QByteArray(4096, 'x'));
    } else if (failure == QLatin1String("closed")) {
        db.close();
    } else if (failure == QLatin1String("folder")) {
        target = path(QStringLiteral("out/p.QYB/"));
        QDir().mkpath(target);
    } else if (failure == QLatin1String("database")) {
        target = dbFile;
    } else if (failure == QLatin1String("template")) {
        target = m_template;
    }
    const QByteArray old("old content");
    if (targetExisted && !QFileInfo::exists(target))
        writeBytes(target, old);
    const QByteArray before = fileBytes(target);
    const QByteArray databaseBefore = fileBytes(dbFile);
    const QStringList outBefore
        = QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString detail;
    if (result < 0) {
        QVERIFY_THROWS_EXCEPTION(
            AppError, ExportProjectFile(db, kUniconTemp, 1, m_template, target, &detail));
    } else {
        QCOMPARE(int(ExportProjectFile(db, kUniconTemp, 1, m_template, target, &detail)), result);
        QVERIFY(!detail.isEmpty());
    }
    QCOMPARE(fileBytes(target), before);
    QCOMPARE(fileBytes(dbFile), databaseBefore);
    QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             outBefore);
    QVERIFY(!QSqlDatabase::database(kUniconTemp, false).isOpen());
}

// ---- import --------------------------------------------------------------------------------

// The database holds projects with the keys given, each with two records; the file holds
// project 7 (or the key given) with three. Existing key and overwrite come from the page's
// name lookup.
void TestWeatherProjectFile::importKeys_data()
{
    QTest::addColumn<QList<int>>("databaseKeys");
    QTest::addColumn<int>("fileKey");
    QTest::addColumn<int>("existingID");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("expectedKey");

    QTest::newRow("new project: max + 1") << QList<int> {1, 4} << 7 << 0 << false << 5;
    QTest::newRow("new project whose file key another project has")
        << QList<int> {1, 4} << 4 << 0 << false << 5;
    QTest::newRow("new project into an empty database") << QList<int> {} << 7 << 0 << false << 1;
    QTest::newRow("overwrite, same key: kept") << QList<int> {1, 4, 6} << 4 << 4 << true << 4;
    QTest::newRow("overwrite, other key: max + 1 after the delete")
        << QList<int> {1, 4, 6} << 9 << 4 << true << 7;
    QTest::newRow("overwrite of the highest key, other key: max + 1 after the delete")
        << QList<int> {1, 4} << 9 << 4 << true << 2;
    QTest::newRow("overwrite, other key that another project has")
        << QList<int> {1, 4, 6} << 1 << 6 << true << 5;
}

void TestWeatherProjectFile::importKeys()
{
    QFETCH(QList<int>, databaseKeys);
    QFETCH(int, fileKey);
    QFETCH(int, existingID);
    QFETCH(bool, overwrite);
    QFETCH(int, expectedKey);

    const QString dbFile = path(QStringLiteral("Qyb.db"));
    const QSqlDatabase db = openDatabase(dbFile);
    {
        Filler fill(dbFile);
        int id = 1;
        for (int key : databaseKeys) {
            fill.project(key, QStringLiteral("项目%1").arg(key));
            fill.record(id++, key, QStringLiteral("2013-01-01"), 0, 0);
            fill.record(id++, key, QStringLiteral("2013-01-02"), 1, 1);
        }
    }
    const QString name
        = overwrite ? QStringLiteral("项目%1").arg(existingID) : QStringLiteral("新项目");
    const QString file = makeFile(QStringLiteral("in.QYB"), {{fileKey, name}}, 3);

    // What must stay: every other project and its records.
    const QString othersProjects
        = QStringLiteral("select * from ProjectInfo where ProjectID <> ? order by ProjectID");
    const QString othersRecords
        = QStringLiteral("select * from WeatherRecord where ProjectID <> ? order by WeatherID");
    const int replaced = overwrite ? existingID : -1;
    const QStringList keptProjects = rowsOf(db, othersProjects, {replaced});
    const QStringList keptRecords = rowsOf(db, othersRecords, {replaced});
    int expectedFirstWeatherID = 1;
    {
        TWeatherStatement q = RunStatement(
            db, QStringLiteral("select max(WeatherID) from WeatherRecord where ProjectID <> ?"),
            {replaced});
        if (q.next() && !q.value(0).isNull())
            expectedFirstWeatherID = q.value(0).toInt() + 1;
    }

    const TImportOutcome outcome = importFile(file, existingID, overwrite);
    QVERIFY(outcome.imported);
    QCOMPARE(outcome.projectID, expectedKey);
    QCOMPARE(outcome.firstWeatherID, expectedFirstWeatherID);
    QCOMPARE(outcome.recordCount, 3);

    QCOMPARE(rowsOf(db, othersProjects, {expectedKey}), keptProjects);
    QCOMPARE(rowsOf(db, othersRecords, {expectedKey}), keptRecords);
    QCOMPARE(
        rowsOf(db, QStringLiteral("select * from ProjectInfo where ProjectID = ?"), {expectedKey}),
        QStringList {QStringLiteral("%1|NO-%2|%3|地点%2").arg(expectedKey).arg(fileKey).arg(name)});
    const int e = expectedFirstWeatherID;
    QCOMPARE(rowsOf(db,
                    QStringLiteral("select * from WeatherRecord where ProjectID = ? order by "
                                   "WeatherID"),
                    {expectedKey}),
             (QStringList {QStringLiteral("%1|%2|2014-03-01|0|2").arg(e).arg(expectedKey),
                           QStringLiteral("%1|%2|2014-03-02|1|-1").arg(e + 1).arg(expectedKey),
                           QStringLiteral("%1|%2|2014-03-03|2|2").arg(e + 2).arg(expectedKey)}));
    QCOMPARE(allProjects(db).size(), databaseKeys.size() + (overwrite ? 0 : 1));
    QVERIFY(!QSqlDatabase::database(kUniconTemp, false).isOpen());
}

void TestWeatherProjectFile::importFirstProjectOnly()
{
    const QSqlDatabase db = openDatabase(path(QStringLiteral("Qyb.db")));
    const QString file = makeFile(QStringLiteral("two.QYB"),
                                  {{3, QStringLiteral("甲")}, {5, QStringLiteral("乙")}}, 2);
    const TProjectFileContent content = ReadProjectFile(kUniconTemp, file);
    QCOMPARE(content.projectID, 3);
    QCOMPARE(content.projectName, QStringLiteral("甲"));
    QCOMPARE(content.records.rowCount(), 2);
    const TImportOutcome outcome = ImportProjectFile(db, content, 0, false);
    QCOMPARE(outcome.projectID, 1);
    QCOMPARE(allProjects(db), QStringList {QStringLiteral("1|NO-3|甲|地点3")});
    QCOMPARE(allRecords(db),
             (QStringList {QStringLiteral("1|1|2014-03-01|0|2"),
                           QStringLiteral("2|1|2014-03-02|1|-1")}));
}

// A hand-made file with two rows for one day: the day keeps the row with the lower key, as the
// weather log holds at most one row per project and day.
void TestWeatherProjectFile::importOneRowPerDay()
{
    const QSqlDatabase db = openDatabase(path(QStringLiteral("Qyb.db")));
    const QString file = makeFile(QStringLiteral("dup.QYB"), {{3, QStringLiteral("甲")}}, 0);
    {
        Db f(file);
        f.record(20, 3, QStringLiteral("2014-03-02"), 4, 4);
        f.record(12, 3, QStringLiteral("2014-03-01 08:30:00"), 1, 1); // the same day as 11
        f.record(11, 3, QStringLiteral("2014-03-01"), 0, 0);
        f.record(13, 3, QStringLiteral("2014-03-01"), 2, 2);
        f.record(14, 3, QStringLiteral("坏日期"), 3, 3); // no day: kept as it is
        f.record(15, 3, QStringLiteral("坏日期"), 5, 5);
        f.record(16, 3, QStringLiteral("2015-03-01"), 1, 0); // the same date a year later
    }
    const TProjectFileContent content = ReadProjectFile(kUniconTemp, file);
    QCOMPARE(content.duplicateDays, 2);
    ImportProjectFile(db, content, 0, false);
    QCOMPARE(allRecords(db),
             (QStringList {QStringLiteral("1|1|2014-03-01|0|0"), QStringLiteral("2|1|坏日期|3|3"),
                           QStringLiteral("3|1|坏日期|5|5"), QStringLiteral("4|1|2015-03-01|1|0"),
                           QStringLiteral("5|1|2014-03-02|4|4")}));
}

void TestWeatherProjectFile::importWhatMatches()
{
    const QSqlDatabase db = openDatabase(path(QStringLiteral("Qyb.db")));
    const QString file = path(QStringLiteral("odd.QYB"));
    {
        Db f(file);
        f.exec(QStringLiteral("create table projectinfo(PROJECTNAME text, Owner text, "
                              "\"a\"\"b\" text, projectid integer)"));
        f.exec(QStringLiteral("create table WEATHERRECORD(am integer, Note text, "
                              "weatherdate text, PROJECTID integer)"));
        f.exec(QStringLiteral("insert into projectinfo values(' 河堤 ', '某人', 'x', 8)"));
        f.exec(QStringLiteral("insert into WEATHERRECORD values(3, '备注', '2014-05-06', 8)"));
        f.exec(QStringLiteral("insert into WEATHERRECORD values(4, '备注', '2014-05-07', 9)"));
    }
    const TProjectFileContent content = ReadProjectFile(kUniconTemp, file);
    QCOMPARE(content.projectName, QStringLiteral("河堤"));
    ImportProjectFile(db, content, 0, false);
    // The name as the file has it; the trimmed one only finds the project in the list.
    QCOMPARE(allProjects(db), QStringList {QStringLiteral("1|NULL| 河堤 |NULL")});
    QCOMPARE(allRecords(db), QStringList {QStringLiteral("1|1|2014-05-06|3|NULL")});
}

// Text from a file is data: quotes, statement pieces and odd characters are stored as they are.
void TestWeatherProjectFile::importKeepsOutsideTextAsData()
{
    const QSqlDatabase db = openDatabase(path(QStringLiteral("Qyb.db")));
    const QString hostile = QStringLiteral("x'); drop table ProjectInfo; --");
    const QString file = makeFile(QStringLiteral("h.QYB"), {{2, hostile}}, 1);
    {
        Db f(file);
        f.exec(QStringLiteral("update WeatherRecord set WeatherDate = ?"),
               {QStringLiteral("2014-03-01' or '1'='1")});
        f.exec(QStringLiteral("update ProjectInfo set ProjectPlace = ?"),
               {QStringLiteral("%s %d \\ \" ? :a")});
    }
    ImportProjectFile(db, ReadProjectFile(kUniconTemp, file), 0, false);
    QCOMPARE(allProjects(db),
             QStringList {QStringLiteral("1|NO-2|%1|%s %d \\ \" ? :a").arg(hostile)});
    QCOMPARE(allRecords(db), QStringList {QStringLiteral("1|1|2014-03-01' or '1'='1|0|2")});
}

// Export from one installation, import into another and back into the first: the same rows.
void TestWeatherProjectFile::roundTrip()
{
    const QString first = path(QStringLiteral("first.db"));
    weathertest::createDatabase(first);
    {
        Filler fill(first);
        fill.project(3, QStringLiteral("大桥 'A' 50% C:\\二期"), QStringLiteral("Q-1"));
        fill.project(8, QStringLiteral("隧道"));
        QRandomGenerator random(15);
        int id = 1;
        for (int d = 0; d < 400; ++d) {
            const QString day = WeatherDateText(QDate(2013, 12, 1).addDays(d));
            fill.record(id++, 3, day, int(random.bounded(7)) - 1, int(random.bounded(7)) - 1);
            if (d % 3 == 0)
                fill.record(id++, 8, day, 1, 1);
        }
    }
    const QString project = QStringLiteral("select ProjectNo, ProjectName, ProjectPlace from "
                                           "ProjectInfo where ProjectID = %1");
    const QString records = QStringLiteral("select WeatherDate, Am, Pm from WeatherRecord where "
                                           "ProjectID = %1 order by WeatherDate");
    QSqlDatabase db = openDatabase(first);
    const QStringList projectBefore = rowsOf(db, project.arg(3));
    const QStringList recordsBefore = rowsOf(db, records.arg(3));
    const int recordCount
        = int(rowsOf(db, QStringLiteral("select 1 from WeatherRecord where ProjectID = 3")).size());
    const int otherMaxID = rowsOf(db,
                                  QStringLiteral("select max(WeatherID) from WeatherRecord "
                                                 "where ProjectID <> 3"))
                               .value(0)
                               .toInt();
    const QString exported = path(QStringLiteral("桥.QYB"));
    QCOMPARE(ExportProjectFile(db, kUniconTemp, 3, m_template, exported), TExportResult::Done);

    // Another installation with its own projects: a new project with the next key.
    const QString second = path(QStringLiteral("second.db"));
    db = openDatabase(second);
    {
        Filler fill(second);
        fill.project(1, QStringLiteral("甲"));
        fill.record(1, 1, QStringLiteral("2014-01-01"), 0, 0);
    }
    QCOMPARE(importFile(exported, 0, false).projectID, 2);
    QCOMPARE(rowsOf(db, project.arg(2)), projectBefore);
    QCOMPARE(rowsOf(db, records.arg(2)), recordsBefore);
    if (weathertest::haveSqlite3()) {
        QCOMPARE(weathertest::sqlite3Output(second, records.arg(2)),
                 weathertest::sqlite3Output(first, records.arg(3)));
        QCOMPARE(weathertest::sqlite3Output(second, project.arg(2)),
                 weathertest::sqlite3Output(first, project.arg(3)));
    }

    // Back into the first: the project keeps its key, its records are replaced with new keys.
    db = openDatabase(first);
    const QStringList otherBefore
        = rowsOf(db, QStringLiteral("select * from WeatherRecord where ProjectID = 8"));
    const TImportOutcome outcome = importFile(exported, 3, true);
    QCOMPARE(outcome.projectID, 3);
    QCOMPARE(rowsOf(db, project.arg(3)), projectBefore);
    QCOMPARE(rowsOf(db, records.arg(3)), recordsBefore);
    QCOMPARE(rowsOf(db, QStringLiteral("select * from WeatherRecord where ProjectID = 8")),
             otherBefore);
    // New keys: consecutive from the next key once the old records are gone.
    QCOMPARE(outcome.firstWeatherID, otherMaxID + 1);
    QCOMPARE(rowsOf(db,
                    QStringLiteral("select min(WeatherID), max(WeatherID), count(*) from "
                                   "WeatherRecord where ProjectID = 3")),
             QStringList {QStringLiteral("%1|%2|%3")
                              .arg(otherMaxID + 1)
                              .arg(otherMaxID + recordCount)
                              .arg(recordCount)});
    QCOMPARE(allProjects(db).size(), 2);
}

// Files that are no project file: refused with a reason, nothing changed anywhere.
void TestWeatherProjectFile::refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // a piece of the message
    QTest::newRow("text file") << "text"
                               << "";
    QTest::newRow("empty file") << "empty"
                                << "ProjectInfo";
    QTest::newRow("database of something else") << "other"
                                                << "ProjectInfo";
    QTest::newRow("no WeatherRecord") << "no records"
                                      << "WeatherRecord";
    QTest::newRow("ProjectInfo is a view") << "view"
                                           << "ProjectInfo";
    QTest::newRow("no ProjectName") << "no name column"
                                    << "ProjectName";
    QTest::newRow("records without ProjectID") << "no record key"
                                               << "ProjectID";
    QTest::newRow("truncated") << "truncated"
                               << "";
    QTest::newRow("damaged page") << "damaged"
                                  << "";
    QTest::newRow("empty project name") << "empty name"
                                        << "名称";
    QTest::newRow("project key not a number") << "bad key"
                                              << "编号";
    QTest::newRow("missing") << "missing"
                             << "";
    QTest::newRow("virtual generated column") << "generated"
                                              << "计算列";
    QTest::newRow("stored generated column") << "stored generated"
                                             << "计算列";
    QTest::newRow("value over the length limit") << "long value"
                                                 << "超过";
    // What the file's schema may make SQLite build: each is refused by a limit of the read-only
    // connection, and each would be taken without it.
    QTest::newRow("table of 101 columns") << "wide"
                                          << "";
    QTest::newRow("schema statement over 100,000 bytes") << "long schema"
                                                         << "";
    QTest::newRow("expression 150 deep") << "deep"
                                         << "";
    QTest::newRow("eleven selects in one") << "compound"
                                           << "";
    QTest::newRow("function of nine arguments") << "arguments"
                                                << "";
}

void TestWeatherProjectFile::refused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString dbFile = path(QStringLiteral("Qyb.db"));
    const QSqlDatabase db = openDatabase(dbFile);
    {
        Filler fill(dbFile);
        fill.project(1, QStringLiteral("甲"));
        fill.record(1, 1, QStringLiteral("2014-01-01"), 0, 0);
    }
    QString file = path(QStringLiteral("in.QYB"));
    if (kind == QLatin1String("text")) {
        writeBytes(file, "晴雨表\n" + QByteArray(5000, 'x'));
    } else if (kind == QLatin1String("empty")) {
        writeBytes(file, {});
    } else if (kind == QLatin1String("other")) {
        Db f(file);
        f.exec(QStringLiteral("create table Other(a)"));
    } else if (kind == QLatin1String("missing")) {
        file = path(QStringLiteral("none.QYB"));
    } else {
        makeFile(QStringLiteral("in.QYB"), {{1, QStringLiteral("甲")}}, 3650);
        Db f(file);
        if (kind == QLatin1String("no records")) {
            f.exec(QStringLiteral("drop table WeatherRecord"));
        } else if (kind == QLatin1String("view")) {
            f.exec(QStringLiteral("alter table ProjectInfo rename to P"));
            f.exec(QStringLiteral("create view ProjectInfo as select * from P"));
        } else if (kind == QLatin1String("no name column")) {
            f.exec(QStringLiteral("alter table ProjectInfo drop column ProjectName"));
        } else if (kind == QLatin1String("no record key")) {
            f.exec(QStringLiteral("drop index WeatherRecord_Project_Day"));
            f.exec(QStringLiteral("alter table WeatherRecord drop column ProjectID"));
        } else if (kind == QLatin1String("empty name")) {
            f.exec(QStringLiteral("update ProjectInfo set ProjectName = '  '"));
        } else if (kind == QLatin1String("generated")) {
            f.exec(QStringLiteral("alter table WeatherRecord add column Big blob "
                                  "as (zeroblob(100000000))"));
        } else if (kind == QLatin1String("stored generated")) {
            f.exec(QStringLiteral("create table P2(ProjectID, ProjectNo, ProjectName, "
                                  "ProjectPlace, Code as (ProjectNo || 'x') stored)"));
            f.exec(QStringLiteral("insert into P2(ProjectID, ProjectNo, ProjectName, "
                                  "ProjectPlace) select * from ProjectInfo"));
            f.exec(QStringLiteral("drop table ProjectInfo"));
            f.exec(QStringLiteral("alter table P2 rename to ProjectInfo"));
        } else if (kind == QLatin1String("long value")) {
            f.exec(QStringLiteral("update WeatherRecord set WeatherDate = ? where WeatherID = 105"),
                   {QString(ProjectFileMaxValueBytes + 1, u'x')});
        } else if (kind == QLatin1String("wide")) {
            for (int c = 5; c <= 101; ++c)
                f.exec(QStringLiteral("alter table ProjectInfo add column Extra%1").arg(c));
        } else if (kind == QLatin1String("long schema")) {
            f.exec(QStringLiteral("create table Note(t /* %1 */)").arg(QString(100001, u'x')));
        } else if (kind == QLatin1String("deep")) {
            f.exec(QStringLiteral("create view Deep as select 1%1")
                       .arg(QStringLiteral("+1").repeated(150)));
        } else if (kind == QLatin1String("compound")) {
            QStringList selects;
            for (int i = 1; i <= 11; ++i)
                selects << QStringLiteral("select %1").arg(i);
            f.exec(QStringLiteral("create view Many as ")
                   + selects.join(QStringLiteral(" union all ")));
        } else if (kind == QLatin1String("arguments")) {
            f.exec(QStringLiteral("create view Nine as select char(1, 2, 3, 4, 5, 6, 7, 8, 9)"));
        } else if (kind == QLatin1String("bad key")) {
            f.exec(QStringLiteral("create table P2(ProjectID, ProjectNo, ProjectName, "
                                  "ProjectPlace)"));
            f.exec(QStringLiteral("insert into P2 values('abc', '', '丙', '')"));
            f.exec(QStringLiteral("drop table ProjectInfo"));
            f.exec(QStringLiteral("alter table P2 rename to ProjectInfo"));
        }
    }
    if (kind == QLatin1String("truncated")) {
        QByteArray bytes = fileBytes(file);
        bytes.truncate(bytes.size() / 2);
        writeBytes(file, bytes);
    } else if (kind == QLatin1String("damaged")) {
        QByteArray bytes = fileBytes(file);
        QVERIFY(bytes.size() > 40000);
        for (int i = 20000; i < 24000; ++i)
            bytes[i] = char(0xA5);
        writeBytes(file, bytes);
    }
    const QByteArray fileBefore = fileBytes(file);
    const QStringList folderBefore = QDir(m_dir.path()).entryList(QDir::Files);
    const QByteArray databaseBefore = fileBytes(dbFile);

    try {
        ReadProjectFile(kUniconTemp, file);
        QFAIL("the file was taken");
    } catch (const TProjectFileRefused &e) {
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    QVERIFY(!QSqlDatabase::database(kUniconTemp, false).isOpen());
    QCOMPARE(fileBytes(file), fileBefore);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), folderBefore);
    QCOMPARE(fileBytes(dbFile), databaseBefore);
    QCOMPARE(allProjects(db).size(), 1);
}

// A statement that fails half-way through an import (here the database refuses the last row)
// leaves the database exactly as it was: the replaced project and its records included.
void TestWeatherProjectFile::failureMidImport_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("overwrite, last record refused")
        << true
        << "before insert on WeatherRecord when new.Am = 5 and new.WeatherDate = "
           "'2014-03-06'";
    QTest::newRow("overwrite, project row refused") << true << "before insert on ProjectInfo";
    QTest::newRow("new project, last record refused")
        << false
        << "before insert on WeatherRecord when new.Am = 5 and new.WeatherDate = "
           "'2014-03-06'";
}

void TestWeatherProjectFile::failureMidImport()
{
    QFETCH(bool, overwrite);
    QFETCH(QString, trigger);

    const QString dbFile = path(QStringLiteral("Qyb.db"));
    QSqlDatabase db = openDatabase(dbFile);
    {
        Filler fill(dbFile);
        fill.project(1, QStringLiteral("甲"));
        fill.project(2, QStringLiteral("乙"));
        for (int d = 0; d < 10; ++d) {
            fill.record(2 * d + 1, 1, WeatherDateText(QDate(2013, 1, 1).addDays(d)), 0, 0);
            fill.record(2 * d + 2, 2, WeatherDateText(QDate(2013, 1, 1).addDays(d)), 1, 1);
        }
        fill.exec(QStringLiteral("create trigger refuse %1 begin select raise(abort, "
                                 "'refused'); end")
                      .arg(trigger));
    }
    const QString file = makeFile(
        QStringLiteral("in.QYB"),
        {{overwrite ? 1 : 9, overwrite ? QStringLiteral("甲") : QStringLiteral("丙")}}, 6);
    const QStringList projectsBefore = allProjects(db);
    const QStringList recordsBefore = allRecords(db);
    const TProjectFileContent content = ReadProjectFile(kUniconTemp, file);
    QCOMPARE(content.records.rowCount(), 6);
    QVERIFY_THROWS_EXCEPTION(AppError,
                             ImportProjectFile(db, content, overwrite ? 1 : 0, overwrite));
    QCOMPARE(allProjects(db), projectsBefore);
    QCOMPARE(allRecords(db), recordsBefore);
    // Nothing is left pending: the next change lands on its own.
    RunStatement(db,
                 QStringLiteral("update ProjectInfo set ProjectPlace = 'x' where ProjectID = 2"));
    QVERIFY(db.transaction());
    QVERIFY(db.rollback());
}

// Choosing the weather database itself as the file: read whole before anything is written, so
// replacing a project by itself works and changes only its record keys.
void TestWeatherProjectFile::importOfTheDatabaseItself()
{
    const QString dbFile = path(QStringLiteral("Qyb.db"));
    const QSqlDatabase db = openDatabase(dbFile);
    {
        Filler fill(dbFile);
        fill.project(1, QStringLiteral("甲"));
        fill.project(2, QStringLiteral("乙"));
        fill.record(1, 1, QStringLiteral("2014-01-01"), 0, 1);
        fill.record(2, 1, QStringLiteral("2014-01-02"), 2, 3);
        fill.record(3, 2, QStringLiteral("2014-01-01"), 4, 4);
    }
    const TImportOutcome outcome = importFile(dbFile, 1, true);
    QCOMPARE(outcome.projectID, 1);
    QCOMPARE(allProjects(db).size(), 2);
    QCOMPARE(
        allRecords(db),
        (QStringList {QStringLiteral("3|2|2014-01-01|4|4"), QStringLiteral("4|1|2014-01-01|0|1"),
                      QStringLiteral("5|1|2014-01-02|2|3")}));
}

// A project file can make the import take no more than a bounded amount of memory, whatever it
// holds: the import runs in a process of its own and its peak memory is read from /proc.
void TestWeatherProjectFile::importMemoryStaysBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("generated column of 100 MB per row") << "hostile"
                                                        << "refused";
    QTest::newRow("a million days") << "million"
                                    << "imported 1000000";
    QTest::newRow("a million and one days") << "million+1"
                                            << "refused";
    QTest::newRow("many large values") << "large"
                                       << "refused";
}

void TestWeatherProjectFile::importMemoryStaysBounded()
{
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    constexpr qint64 kLimitKb = 150 * 1024;

    const QString log = path(QStringLiteral("Qyb-%1.db").arg(kind));
    weathertest::createDatabase(log);
    {
        Db fill(log);
        fill.project(1, QStringLiteral("甲"));
        fill.record(1, 1, QStringLiteral("2014-01-01"), 0, 0);
    }
    const QString file
        = makeFile(QStringLiteral("%1.QYB").arg(kind), {{7, QStringLiteral("乙")}}, 3);
    {
        Filler f(file);
        if (kind == QLatin1String("hostile")) {
            // A small file; SQLite would build a 100 MB value for every row it reads.
            f.exec(QStringLiteral("alter table WeatherRecord add column Big blob "
                                  "as (zeroblob(100000000))"));
        } else if (kind.startsWith(QLatin1String("million"))) {
            const int days = kind == QLatin1String("million") ? 1000000 : 1000001;
            f.exec(QStringLiteral("delete from WeatherRecord"));
            f.exec(
                QStringLiteral(
                    "with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                    "insert into WeatherRecord select 100 + i, 7, "
                    "date('0001-01-01', '+' || i || ' days'), i % 6, (i + 1) % 6 from n"),
                {days - 1});
        } else if (kind == QLatin1String("large")) {
            // Each value within the length limit, together more than the records may take.
            f.exec(QStringLiteral("delete from WeatherRecord"));
            f.exec(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < 700) "
                "insert into WeatherRecord select 100 + i, 7, "
                "date('2000-01-01', '+' || i || ' days'), randomblob(99000), 0 from n"));
        }
    }
    const QByteArray logBefore = fileBytes(log);

    QProcess probe;
    probe.start(QYB_IMPORT_PROBE, {log, file});
    QVERIFY(probe.waitForFinished(240000));
    QCOMPARE(probe.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.at(0).startsWith(outcome), qPrintable(lines.at(0)));
    QVERIFY(lines.at(1).startsWith(QLatin1String("peak-kb ")));
    const qint64 peakKb = lines.at(1).mid(8).toLongLong();
    qInfo("%s: import peak memory %lld kB", qPrintable(kind), peakKb);
    QVERIFY(peakKb > 0);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's shadow and quarantine are in the figure: only the outcome counts.
    Q_UNUSED(kLimitKb);
#else
    QVERIFY2(peakKb < kLimitKb, qPrintable(lines.join(u'\n')));
#endif
    if (outcome == QLatin1String("refused"))
        QCOMPARE(fileBytes(log), logBefore); // byte for byte as it was
}

QTEST_GUILESS_MAIN(TestWeatherProjectFile)
#include "tst_weatherprojectfile.moc"
