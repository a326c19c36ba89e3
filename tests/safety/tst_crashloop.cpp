// A child process saves the tool catalogue, commits weather records and imports a project file over
// the project it imported before, in a loop, telling the test through a pipe after each step that
// has landed; the test kills it with SIGKILL at a random moment, over and over (twenty times in the
// suite; TVN_CRASH_KILLS asks for more). After every kill both catalogue files must load with all
// their items, the database must pass its integrity check, and nothing the child had reported may
// be missing: each file holds the last reported state or the one after it, and the imported project
// is there whole.

#include "../weather/WeatherTestSupport.h"

#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "catalogue/logic/ToolsMgr.h"
#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherProjectFile.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The suite kills 20 times; the hardening script asks for more through TVN_CRASH_KILLS.
constexpr int kDefaultKills = 20;
// The user catalogue keeps the latest items only, so every save writes about the same amount.
constexpr int kWindow = 40;
// Weather records per transaction.
constexpr int kBatch = 3;
constexpr int kProject = 1;
// The project file: its key and name, and its records.
constexpr int kFileProject = 5;
constexpr int kImportRecords = 120;
const QString kImportName = QStringLiteral("导入工程");

const char *const kChildSwitch = "--crash-child";

QString defaultFile(const QString &dir) { return dir + QStringLiteral("/ToolsConfig.xml"); }
QString userFile(const QString &dir) { return dir + QStringLiteral("/UserToolsConfig.xml"); }
QString databaseFile(const QString &dir) { return dir + QStringLiteral("/Qyb.db"); }
QString projectFile(const QString &dir) { return dir + QStringLiteral("/Project.Qyb"); }

// Every field of user item `id` follows from the id, so the test knows what a file must hold.
void fillItem(TConfigViteItem &item, int id)
{
    item.Index = 100 + id;
    item.ItemID = id;
    item.Version = QStringLiteral("1.%1").arg(id);
    item.FolderName = QStringLiteral("Tool%1").arg(id);
    item.ExeName = QStringLiteral("tool%1.exe").arg(id);
    item.RunType = id % 2;
    item.Text = QStringLiteral("工具%1").arg(id);
    // Long enough that a save takes a while and a kill often lands inside one.
    item.Description = QStringLiteral("第%1个工具的说明 <&> ").arg(id).repeated(60);
    item.ExeFileName = QStringLiteral("/opt/tools/%1/run").arg(id);
    item.IsUser = true;
}

QStringList itemValues(int id)
{
    TConfigViteItem item;
    fillItem(item, id);
    return item.fieldValues();
}

// The user items after step `step`: the last kWindow ids.
QList<int> windowIds(int step)
{
    QList<int> ids;
    for (int id = std::max(1, step - kWindow + 1); id <= step; ++id)
        ids << id;
    return ids;
}

// Record `n` of the loop's own project, and record `n` of the project file.
QString recordDate(int n) { return WeatherDateText(QDate(2000, 1, 1).addDays(n)); }
int recordAm(int n) { return n % 6; }
int recordPm(int n) { return (n * 7 + 3) % 6; }
QString fileDate(int n) { return WeatherDateText(QDate(2010, 1, 1).addDays(n)); }
int fileAm(int n) { return (n + 2) % 6; }
int filePm(int n) { return (n * 5 + 1) % 6; }

QByteArray defaultCatalogue()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ToolsConfig>\n  <ViewItems>"
           "<ViewItem><Index>1</Index><ItemID>0</ItemID><RunType>1</RunType><Text>国家标准</Text>"
           "<ExeFileName>https://example.cn/a</ExeFileName><IsUser>false</IsUser></ViewItem>"
           "<ViewItem><Index>2</Index><ItemID>0</ItemID><RunType>1</RunType><Text>规范</Text>"
           "<ExeFileName>https://example.cn/b</ExeFileName><IsUser>false</IsUser></ViewItem>"
           "<ViewItem><Index>3</Index><ItemID>0</ItemID><RunType>0</RunType><Text>计算器</Text>"
           "<ExeFileName>/usr/bin/calc</ExeFileName><IsUser>false</IsUser></ViewItem>"
           "</ViewItems>\n</ToolsConfig>\n";
}

// ---- the child ------------------------------------------------------------------------------

void report(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    // Straight to the pipe: nothing may wait in a buffer when the kill comes.
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) != out.size())
        ::_exit(3);
}

int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    try {
        TToolsMgr manager(defaultFile(dir), userFile(dir), dir + QStringLiteral("/NoImage.png"));
        manager.InitConfigFile();
        int step = 0;
        for (const auto &item : manager.FConfigViewItems) {
            if (item->IsUser)
                step = std::max(step, item->ItemID);
        }
        QString error;
        if (!ConnectSqliteFile(QStringLiteral("crash"), databaseFile(dir), &error))
            throw AppError(error);
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("crash"), false);
        int record = 0;
        int importedID = 0;
        {
            TWeatherStatement counted = RunStatement(
                db, QStringLiteral("select count(*) from WeatherRecord where ProjectID = ?"),
                {kProject});
            record = counted.next() ? counted.value(0).toInt() : 0;
            TWeatherStatement imported = RunStatement(
                db, QStringLiteral("select ProjectID from ProjectInfo where ProjectName = ?"),
                {kImportName});
            importedID = imported.next() ? imported.value(0).toInt() : 0;
        }
        report("ready");

        for (;;) {
            ++step;
            auto item = std::make_unique<TConfigViteItem>();
            fillItem(*item, step);
            manager.AddedViewItem(item.get());
            std::erase_if(manager.FConfigViewItems, [step](const auto &i) {
                return i->IsUser && i->ItemID <= step - kWindow;
            });
            manager.SaveXml();
            report("C " + QByteArray::number(step));

            {
                TWeatherTransaction transaction(db);
                for (int i = 0; i < kBatch; ++i) {
                    ++record;
                    RunStatement(db, QString::fromLatin1(WeatherSql::InsertRecord),
                                 {NextWeatherID(db), kProject, recordDate(record),
                                  recordAm(record), recordPm(record)});
                }
                transaction.commit();
            }
            report("W " + QByteArray::number(record));

            // The project file again, over the project the last import made.
            const TProjectFileContent file
                = ReadProjectFile(QStringLiteral("crash-file"), projectFile(dir));
            const TImportOutcome outcome
                = ImportProjectFile(db, file, importedID, importedID != 0);
            importedID = outcome.projectID;
            report("P " + QByteArray::number(outcome.firstWeatherID));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 2;
    }
}

} // namespace

// ---- the test -------------------------------------------------------------------------------

class TestCrashLoop : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMomentsLosesNothing();

private:
    // Checks the folder after a kill; raises a test failure naming the kill.
    void checkCatalogue(int kill, int &committedStep);
    void checkDatabase(int kill, int &committedRecords, int &committedImport);

    QTemporaryDir m_dir;
    int m_unreportedSaves = 0;
    int m_unreportedCommits = 0;
    int m_unreportedImports = 0;
};

void TestCrashLoop::killedAtRandomMomentsLosesNothing()
{
    QVERIFY(m_dir.isValid());
    const QString dir = m_dir.path();
    {
        QFile file(defaultFile(dir));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(defaultCatalogue());
    }
    weathertest::createDatabase(databaseFile(dir));
    {
        weathertest::Db db(databaseFile(dir));
        db.project(kProject, QStringLiteral("测试工程"));
    }
    weathertest::createDatabase(projectFile(dir));
    {
        weathertest::Db file(projectFile(dir));
        file.project(kFileProject, kImportName, QStringLiteral("P-5"));
        for (int n = 1; n <= kImportRecords; ++n)
            file.record(n, kFileProject, fileDate(n), fileAm(n), filePm(n));
    }

    const quint32 seed = qEnvironmentVariableIsSet("TVN_CRASH_SEED")
        ? quint32(qEnvironmentVariableIntValue("TVN_CRASH_SEED"))
        : QRandomGenerator::global()->generate();
    qInfo("seed %u (TVN_CRASH_SEED repeats a run)", seed);
    QRandomGenerator random(seed);
    const int kills = qEnvironmentVariableIntValue("TVN_CRASH_KILLS") > 0
        ? qEnvironmentVariableIntValue("TVN_CRASH_KILLS")
        : kDefaultKills;

    int committedStep = 0, committedRecords = 0, committedImport = 0;
    int reportedSteps = 0, reportedCommits = 0, reportedImports = 0, killedBeforeReady = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildSwitch), dir});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));

        // Most kills come while the child runs its loop, after a few whole steps and somewhere
        // inside the next ones; some while it starts.
        QByteArray output;
        const bool early = random.bounded(10) == 0;
        if (!early) {
            const int steps = int(random.bounded(4));
            QElapsedTimer waited;
            waited.start();
            while ((!output.contains("ready\n") || output.count("W ") < steps)
                   && waited.elapsed() < 30000 && child.state() == QProcess::Running) {
                child.waitForReadyRead(100);
                output += child.readAllStandardOutput();
            }
            QVERIFY2(output.contains("ready\n") && output.count("W ") >= steps,
                     qPrintable(QStringLiteral("kill %1: the child did not get through its steps: %2")
                                    .arg(kill)
                                    .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
        }
        QThread::usleep(random.bounded(30000));
        QCOMPARE(child.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        output += child.readAllStandardOutput();
        if (!output.contains("ready\n"))
            ++killedBeforeReady;

        // The last step of each kind the child said had landed.
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("C ")) {
                committedStep = std::max(committedStep, line.mid(2).toInt());
                ++reportedSteps;
            } else if (line.startsWith("W ")) {
                committedRecords = std::max(committedRecords, line.mid(2).toInt());
                ++reportedCommits;
            } else if (line.startsWith("P ")) {
                committedImport = std::max(committedImport, line.mid(2).toInt());
                ++reportedImports;
            }
        }
        checkCatalogue(kill, committedStep);
        checkDatabase(kill, committedRecords, committedImport);
        if (QTest::currentTestFailed())
            return;
    }

    // Besides the three files, only SQLite's journal and the temporary file of a save the kill
    // interrupted may be left (QSaveFile names it after its target).
    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QRegularExpression temporary(
        QStringLiteral("^(ToolsConfig|UserToolsConfig)\\.xml\\.[A-Za-z0-9]{6}$"));
    int strays = 0;
    for (const QString &name : left) {
        if (temporary.match(name).hasMatch())
            ++strays;
        else
            QVERIFY2(name == u"Qyb.db" || name == u"Qyb.db-journal" || name == u"Project.Qyb"
                         || name == u"ToolsConfig.xml" || name == u"UserToolsConfig.xml",
                     qPrintable(name));
    }
    qInfo("%d kills (%d before the loop started): 0 corrupt files, 0 lost steps; %d catalogue "
          "saves, %d weather transactions and %d project imports reported, %d saves, %d "
          "commits and %d imports landed unreported; %d temporary files of interrupted saves "
          "left",
          kills, killedBeforeReady, reportedSteps, reportedCommits, reportedImports,
          m_unreportedSaves, m_unreportedCommits, m_unreportedImports, strays);
}

void TestCrashLoop::checkCatalogue(int kill, int &committedStep)
{
    const QString dir = m_dir.path();
    const QString where = QStringLiteral("kill %1: ").arg(kill);

    // The default file keeps its three items whatever happened.
    TConfigViteItemList defaults;
    try {
        CatalogueFile::load(defaultFile(dir)).takeItems(defaults);
    } catch (const AppError &e) {
        QFAIL(qPrintable(where + e.message()));
    }
    QCOMPARE(defaults.size(), size_t(3));
    QCOMPARE(defaults.at(2)->Text, QStringLiteral("计算器"));

    if (committedStep == 0 && !QFile::exists(userFile(dir)))
        return; // killed before the first save of the user file
    TConfigViteItemList items;
    try {
        CatalogueFile::load(userFile(dir)).takeItems(items);
    } catch (const AppError &e) {
        QFAIL(qPrintable(where + e.message()));
    }
    QList<int> ids;
    for (const auto &item : items)
        ids << item->ItemID;
    // The reported step, or the next one when the kill came between its save and its report.
    int found = -1;
    for (int step : {committedStep, committedStep + 1}) {
        if (ids == windowIds(step))
            found = step;
    }
    QVERIFY2(found >= 0, qPrintable(where + QStringLiteral("user items %1 after step %2 was reported")
                                                .arg(QString::number(ids.size()))
                                                .arg(committedStep)));
    for (const auto &item : items)
        QCOMPARE(item->fieldValues(), itemValues(item->ItemID));
    if (found > committedStep)
        ++m_unreportedSaves;
    committedStep = found;
}

void TestCrashLoop::checkDatabase(int kill, int &committedRecords, int &committedImport)
{
    const QString where = QStringLiteral("kill %1: ").arg(kill);
    // Opening the file rolls back a transaction the kill interrupted.
    weathertest::Db db(databaseFile(m_dir.path()));
    QSqlQuery check(db.db());
    QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));

    // The loop's own project: records 1 .. n in order, whole transactions only: the reported
    // ones, perhaps one more that had not been reported.
    QSqlQuery rows(db.db());
    QVERIFY(rows.prepare(QStringLiteral("select WeatherDate, Am, Pm from WeatherRecord "
                                        "where ProjectID = ? order by WeatherID")));
    rows.addBindValue(kProject);
    QVERIFY(rows.exec());
    int count = 0;
    while (rows.next()) {
        ++count;
        QVERIFY2(rows.value(0).toString() == recordDate(count),
                 qPrintable(where + QStringLiteral("record %1 missing").arg(count)));
        QCOMPARE(rows.value(1).toInt(), recordAm(count));
        QCOMPARE(rows.value(2).toInt(), recordPm(count));
    }
    QVERIFY2(count == committedRecords || count == committedRecords + kBatch,
             qPrintable(where + QStringLiteral("%1 records, %2 reported").arg(count).arg(committedRecords)));
    if (count > committedRecords)
        ++m_unreportedCommits;
    committedRecords = count;

    // The imported project: none before the first import, then exactly one with all the
    // file's records, from the reported import or a later one; no record without a project.
    QSqlQuery projects(db.db());
    QVERIFY(projects.prepare(QStringLiteral("select ProjectID from ProjectInfo where ProjectName = ?")));
    projects.addBindValue(kImportName);
    QVERIFY(projects.exec());
    QList<int> imported;
    while (projects.next())
        imported << projects.value(0).toInt();
    QVERIFY2(imported.size() == 1 || (imported.isEmpty() && committedImport == 0),
             qPrintable(where + QStringLiteral("%1 imported projects").arg(imported.size())));
    int importedRecords = 0;
    if (!imported.isEmpty()) {
        QSqlQuery records(db.db());
        QVERIFY(records.prepare(QStringLiteral("select WeatherID, WeatherDate, Am, Pm from "
                                               "WeatherRecord where ProjectID = ? order by WeatherID")));
        records.addBindValue(imported.first());
        QVERIFY(records.exec());
        int first = 0;
        while (records.next()) {
            ++importedRecords;
            if (importedRecords == 1)
                first = records.value(0).toInt();
            QCOMPARE(records.value(1).toString(), fileDate(importedRecords));
            QCOMPARE(records.value(2).toInt(), fileAm(importedRecords));
            QCOMPARE(records.value(3).toInt(), filePm(importedRecords));
        }
        QVERIFY2(importedRecords == kImportRecords,
                 qPrintable(where + QStringLiteral("%1 imported records").arg(importedRecords)));
        QVERIFY2(first >= committedImport,
                 qPrintable(where + QStringLiteral("import from %1, %2 reported").arg(first).arg(committedImport)));
        if (first > committedImport)
            ++m_unreportedImports;
        committedImport = first;
    }
    QSqlQuery total(db.db());
    QVERIFY(total.exec(QStringLiteral("select count(*) from WeatherRecord")));
    QVERIFY(total.next());
    QCOMPARE(total.value(0).toInt(), count + importedRecords);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], kChildSwitch) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCrashLoop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashloop.moc"
