// Export and import of weather project files from the weather page's menu: the file dialogs,
// the questions and messages, and the page holding the keys the import gave.
#include "DialogTestSupport.h"
#include "WeatherTestSupport.h"

#include "core/CoreCommon.h"
#include "shell/GuardedAction.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/log/WeatherBackup.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/frmWeatherRestore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using weathertest::Db;

namespace {

// The fixed day handed to every page by makePage as its clock; the seeded records (7 and 8 March)
// and the file records (1 to 3 March) all fall in this month.
const QDate kToday(2014, 3, 20);

// Answers the dialogs that open while it lives. A file dialog is written down and handed to
// `onFileDialog`; a message box is written down as "caption|text" and answered with the next
// of `answers` when it asks (Yes or No), with OK otherwise.
class DialogDriver
{
public:
    // Starts polling at once, so the driver must be created before the action is triggered; the
    // timer keeps firing inside the nested event loop a modal dialog runs during trigger().
    DialogDriver()
    {
        // Every 5 ms the driver looks for a modal dialog, so a test waits at most a few
        // milliseconds per dialog.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    // By default every file dialog is cancelled, so a test that sets no chooser sees the export or
    // import stop at its first dialog, as exportCancelled checks.
    std::function<void(QFileDialog *)> onFileDialog = [](QFileDialog *d) { d->reject(); };
    // Taken from the front, one for each box without an OK button; once the list is empty every
    // further question gets No.
    QList<QMessageBox::StandardButton> answers;
    // Kept in step with icons: the same index describes the same message box.
    QStringList boxes;
    QList<QMessageBox::Icon> icons;
    QStringList fileDialogs; // "objectName|title|mode|folder|filters"

private:
    // Acts only on the active modal widget, records it, then closes it, so each shown dialog is
    // written down once before it goes away.
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // The timer can fire before the dialog is shown; returning here leaves it for the next
            // tick instead of answering a dialog that is not yet on screen.
            if (!dialog->isVisible())
                return;
            // The folder is made absolute so tests can compare it with exportFolder() or the
            // temporary root as written.
            fileDialogs << QStringList {dialog->objectName(), dialog->windowTitle(),
                                        dialog->acceptMode() == QFileDialog::AcceptSave
                                            ? QStringLiteral("save")
                                            : QStringLiteral("open"),
                                        QDir(dialog->directory()).absolutePath(),
                                        dialog->nameFilters().join(u';')}
                               .join(u'|');
            onFileDialog(dialog);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!box->isVisible())
                return;
            boxes << box->windowTitle() + u'|' + box->text();
            icons << box->icon();
            // A box that offers OK is closed with OK and never uses an answer; only boxes without
            // OK take one from answers.
            QAbstractButton *button = box->button(QMessageBox::Ok);
            if (!button) {
                // For example, with answers {Yes} the first question is answered Yes and any
                // second question No.
                const auto choice = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
                button = box->button(choice);
            }
            // If the box has neither OK nor the chosen button, reject() still closes it so
            // trigger() returns and the test cannot hang.
            if (button)
                button->click();
            else
                box->reject();
        }
    }
    // Owned by the driver, so polling stops when the driver goes out of scope at the end of a
    // test.
    QTimer m_timer;
};

// Chooses `path` in a file dialog as a user typing it would.
std::function<void(QFileDialog *)> choose(const QString &path)
{
    // The path is captured by value, so the chooser outlives the caller's string.
    return [path](QFileDialog *dialog) {
        dialog->selectFile(path);
        // The dialog's own accept(), as its button runs it.
        static_cast<QDialog *>(dialog)->accept();
    };
}

// Collects every message sent to the application error handler while it lives, so a test can
// assert which errors were reported; on destruction the handler is set to an empty function.
class ErrorCollector
{
public:
    ErrorCollector()
    {
        SetAppErrorHandler([this](QWidget *, const QString &message) { errors << message; });
    }
    ~ErrorCollector() { SetAppErrorHandler({}); }
    QStringList errors;
};

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads every row of a query as text, one string per row with cells joined by '|' and NULL cells
// written as "NULL", for example "2|B-1|Bridge|工地"; a failing statement ends the whole test run
// through qFatal.
QStringList rowsOf(const QString &file, const QString &sql)
{
    Db db(file);
    QSqlQuery q(db.db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cells.join(u'|');
    }
    return rows;
}

// One "text=key" entry per item, for example "Bridge=2"; an item with no data shows key 0.
QStringList boxItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << QStringLiteral("%1=%2").arg(box->itemText(i)).arg(box->itemData(i).toInt());
    return items;
}

} // namespace

class TestWeatherProjectFilePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportProject();
    void exportOverwrite_data();
    void exportOverwrite();
    void exportCancelled();
    void exportTemplateMissing();
    void exportCopyFailed();
    void importNewProject();
    void importExisting_data();
    void importExisting();
    void importFileWithoutProject();
    void importMissingFile();
    void importRefusedFile();
    void importFailure();
    void dialogListsEveryLetterCase();
    void restoreFromBackup_data();
    void restoreFromBackup();

private:
    std::unique_ptr<TFrameWeatherGlassfrme> makePage();
    // Builds paths under System/ in the temporary root, which init makes the program folder.
    QString system(const QString &relative) const
    {
        return m_root.filePath(QStringLiteral("System/") + relative);
    }
    // The weather log the tests seed in init and read back; QybMb.db beside it is the template
    // that makeFile copies.
    QString dbPath() const { return system(QStringLiteral("Weather/Qyb.db")); }
    // Created empty in init; the tests expect both the export and the import dialog to open here.
    QString exportFolder() const { return system(QStringLiteral("Weather/晴雨表导出工程")); }
    // A project file holding project `key` named `name` with records of 1 ... 3 March 2014.
    QString makeFile(const QString &fileName, int key, const QString &name);

    // One temporary folder for the whole run, removed with the test object; init rebuilds System
    // and Backup inside it before each test.
    QTemporaryDir m_root;
};

void TestWeatherProjectFilePage::initTestCase()
{
    // Points QStandardPaths at its test locations so nothing is written to the user's real
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
}

// Projects 2 "Bridge" (first in the box, March 2014 recorded) and 5 "隧道".
void TestWeatherProjectFilePage::init()
{
    // Removing and rebuilding before each test function and each data row gives every case the
    // same two projects, three records and no backups.
    QDir(m_root.filePath(QStringLiteral("System"))).removeRecursively();
    QDir().mkpath(exportFolder());
    QDir(m_root.filePath(QStringLiteral("Backup"))).removeRecursively();
    // Template and log are built by the same helper; makeFile copies the template and
    // exportTemplateMissing deletes it.
    weathertest::createDatabase(system(QStringLiteral("Weather/QybMb.db")));
    weathertest::createDatabase(dbPath());
    Db db(dbPath());
    // The seed rows go in as one transaction.
    db.exec(QStringLiteral("begin"));
    db.project(2, QStringLiteral("Bridge"), QStringLiteral("B-1"));
    db.project(5, QStringLiteral("隧道"));
    db.record(1, 2, QStringLiteral("2014-03-07"), 0, 2);
    db.record(2, 2, QStringLiteral("2014-03-08"), 1, 1);
    db.record(3, 5, QStringLiteral("2014-03-07"), 5, 5);
    db.exec(QStringLiteral("commit"));
    // The program folder is the temporary root that system() builds on; cleanup sets it back to an
    // empty string.
    SetProgramDirectory(m_root.path());
}

void TestWeatherProjectFilePage::cleanup()
{
    SetProgramDirectory(QString());
}

// Each test builds its page after init has seeded the log and before creating its drivers, so the
// page loads the seed and every dialog it opens is answered.
std::unique_ptr<TFrameWeatherGlassfrme> TestWeatherProjectFilePage::makePage()
{
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return kToday; });
    // Backups go to the Backup folder that init empties, so backup counts start at zero in every
    // test.
    page->SetBackupFolder(m_root.filePath(QStringLiteral("Backup")));
    page->resize(899, 483);
    page->show();
    page->InitData();
    return page;
}

// Each call makes a fresh copy of the template holding one project and three records with
// WeatherIDs 41 to 43.
QString TestWeatherProjectFilePage::makeFile(const QString &fileName, int key, const QString &name)
{
    const QString file = m_root.filePath(fileName);
    // QFile::copy does not overwrite an existing file, so any earlier file of that name is removed
    // first.
    QFile::remove(file);
    QFile::copy(system(QStringLiteral("Weather/QybMb.db")), file);
    Db db(file);
    db.project(key, name, QStringLiteral("F-%1").arg(key), QStringLiteral("外地"));
    // Dates 2014-03-01 to 2014-03-03; the import tests expect these records to arrive under new
    // WeatherIDs 4 to 6.
    for (int d = 1; d <= 3; ++d)
        db.record(40 + d, key, WeatherDateText(QDate(2014, 3, d)), 3, 4);
    return file;
}

// ---- export --------------------------------------------------------------------------------

void TestWeatherProjectFilePage::exportProject()
{
    // The first project in the box, Bridge with key 2, is the current one after InitData.
    auto page = makePage();
    QCOMPARE(page->FCurrProjectID, 2);
    DialogDriver driver;
    ErrorCollector errors;
    // A name without an extension gets ".QYB".
    driver.onFileDialog = choose(exportFolder() + QStringLiteral("/大桥 一期"));
    // N4 runs the export; the driver answers the save dialog and the success box while trigger()
    // is still running.
    page->N4->trigger();
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(driver.fileDialogs,
             QStringList {QStringLiteral("dlgExportProject|导出晴雨表工程|save|%1|"
                                         "晴雨表工程文件(*.Qyb)")
                              .arg(exportFolder())});
    QCOMPARE(driver.boxes, QStringList {QStringLiteral("提示|晴雨表导出成功!")});
    QCOMPARE(driver.icons, QList<QMessageBox::Icon> {QMessageBox::Information});
    // Traced: "大桥 一期" has no extension, so the file written is "大桥 一期.QYB".
    const QString file = exportFolder() + QStringLiteral("/大桥 一期.QYB");
    // Only Bridge's two records go out; 隧道's record 3 stays behind.
    QCOMPARE(rowsOf(file, QStringLiteral("select * from ProjectInfo")),
             QStringList {QStringLiteral("2|B-1|Bridge|工地")});
    QCOMPARE(
        rowsOf(file, QStringLiteral("select * from WeatherRecord order by WeatherID")),
        (QStringList {QStringLiteral("1|2|2014-03-07|0|2"), QStringLiteral("2|2|2014-03-08|1|1")}));
    // The temporary database used for the export is closed again once it is done.
    QVERIFY(!page->UniconTemp().isOpen());
}

void TestWeatherProjectFilePage::exportOverwrite_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("chosen"); // the name typed, in the export folder
    // The lower-case row shows that "old.qyb" already counts as a project file: the question names
    // it unchanged, with no ".QYB" added.
    QTest::newRow("yes") << QMessageBox::Yes << "old.QYB";
    QTest::newRow("no") << QMessageBox::No << "old.QYB";
    QTest::newRow("yes, typed in lower case") << QMessageBox::Yes << "old.qyb";
}

void TestWeatherProjectFilePage::exportOverwrite()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, chosen);
    const QString name = exportFolder() + u'/' + chosen;
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto page = makePage();
    DialogDriver driver;
    driver.onFileDialog = choose(name);
    driver.answers = {answer};
    page->N4->trigger();
    QStringList expected {QStringLiteral("提示|%1已存在,是否覆盖?").arg(name)};
    if (answer == QMessageBox::Yes) {
        expected << QStringLiteral("提示|晴雨表导出成功!");
        QCOMPARE(rowsOf(name, QStringLiteral("select ProjectName from ProjectInfo")),
                 QStringList {QStringLiteral("Bridge")});
    } else {
        // Answering No leaves the existing file's bytes exactly as written.
        QCOMPARE(fileBytes(name), QByteArray("old"));
    }
    QCOMPARE(driver.boxes, expected);
    // The overwrite question carries the Question icon whatever the answer.
    QCOMPARE(driver.icons.first(), QMessageBox::Question);
}

void TestWeatherProjectFilePage::exportCancelled()
{
    auto page = makePage();
    DialogDriver driver;
    // No chooser is set, so the default rejects the save dialog: one dialog seen, no box shown,
    // nothing written.
    page->N4->trigger();
    QCOMPARE(driver.fileDialogs.size(), 1);
    QCOMPARE(driver.boxes, QStringList());
    QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), QStringList());
}

void TestWeatherProjectFilePage::exportTemplateMissing()
{
    // The template is removed before the page is built, so the export stops after the file dialog
    // with a plain message.
    QVERIFY(QFile::remove(system(QStringLiteral("Weather/QybMb.db"))));
    auto page = makePage();
    DialogDriver driver;
    driver.onFileDialog = choose(exportFolder() + QStringLiteral("/p"));
    page->N4->trigger();
    QCOMPARE(driver.boxes, QStringList {QStringLiteral("提示|晴雨表导出模板丢失，不能导出！")});
    QCOMPARE(driver.icons, QList<QMessageBox::Icon> {QMessageBox::NoIcon});
    QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), QStringList());
}

// A name the file cannot take (here a folder of that name): the warning, and nothing written.
void TestWeatherProjectFilePage::exportCopyFailed()
{
    // A folder named p.txt.QYB blocks the file: the typed "p.txt" ends in a different extension,
    // so ".QYB" is appended and the target becomes p.txt.QYB.
    QVERIFY(QDir().mkpath(exportFolder() + QStringLiteral("/p.txt.QYB")));
    auto page = makePage();
    DialogDriver driver;
    ErrorCollector errors;
    driver.onFileDialog = choose(exportFolder() + QStringLiteral("/p.txt"));
    // The folder counts as an existing file, so the overwrite question comes first and is answered
    // Yes.
    driver.answers = {QMessageBox::Yes};
    page->N4->trigger();
    QCOMPARE(driver.boxes,
             (QStringList {QStringLiteral("提示|%1/p.txt.QYB已存在,是否覆盖?").arg(exportFolder()),
                           QStringLiteral("提示|创建晴雨表工程文件失败,请重试！")}));
    QCOMPARE(driver.icons.last(), QMessageBox::Warning);
    // The copy failure reaches the user only as a warning box, never through the error handler.
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), QStringList());
}

// ---- import --------------------------------------------------------------------------------

void TestWeatherProjectFilePage::importNewProject()
{
    // The file's key 2 is the same key Bridge has in the log, which forces the import to take a
    // new key.
    const QString file = makeFile(QStringLiteral("公路.QYB"), 2, QStringLiteral("公路"));
    auto page = makePage();
    DialogDriver driver;
    ErrorCollector errors;
    driver.onFileDialog = choose(file);
    // N5 runs the import; the driver answers the open dialog and the result box.
    page->N5->trigger();
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(driver.fileDialogs,
             QStringList {QStringLiteral("dlgImportProject|导入晴雨表工程|open|%1|"
                                         "晴雨表工程文件(*.Qyb)")
                              .arg(exportFolder())});
    QCOMPARE(driver.boxes, QStringList {QStringLiteral("提示|晴雨表导入成功!")});
    QCOMPARE(driver.icons, QList<QMessageBox::Icon> {QMessageBox::Information});
    // The file's key 2 belongs to Bridge here: the new project takes the next key.
    QCOMPARE(boxItems(page->cbbProjectName),
             (QStringList {QStringLiteral("Bridge=2"), QStringLiteral("隧道=5"),
                           QStringLiteral("公路=6")}));
    // The file's records 41 to 43 arrive as 4 to 6, the next keys after the seeded 1 to 3.
    QCOMPARE(
        rowsOf(dbPath(),
               QStringLiteral("select * from WeatherRecord where ProjectID = 6 "
                              "order by WeatherID")),
        (QStringList {QStringLiteral("4|6|2014-03-01|3|4"), QStringLiteral("5|6|2014-03-02|3|4"),
                      QStringLiteral("6|6|2014-03-03|3|4")}));
    // The import adds 公路 to the box without switching away from Bridge.
    QCOMPARE(page->cbbProjectName->currentIndex(), 0);
    QCOMPARE(page->FCurrProjectID, 2);
    QVERIFY(!page->UniconTemp().isOpen());
    // The log as it was before the import is a backup of its own.
    const QList<TWeatherBackupInfo> backups = page->Backups()->list();
    QCOMPARE(backups.size(), 1);
    // The backup holds the log as seeded: two projects and three records.
    QCOMPARE(backups[0].projects, 2);
    QCOMPARE(backups[0].records, 3);
}

// The file's project has the name of a page's project (letter case aside): asked; on Yes it
// replaces that project, and the page shows the project under the key it has now.
void TestWeatherProjectFilePage::importExisting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileKey");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("expectedBox");

    // Traced: "BRIDGE" with file key 2 replaces Bridge under key 2; "bridge " with key 7 removes
    // Bridge and is added under key 6 after 隧道, keeping its trailing space in the box; on No the
    // box is unchanged.
    QTest::newRow("same key, yes")
        << "BRIDGE" << 2 << QMessageBox::Yes << QStringList {"BRIDGE=2", "隧道=5"};
    QTest::newRow("other key, yes")
        << "bridge " << 7 << QMessageBox::Yes << QStringList {"隧道=5", "bridge =6"};
    QTest::newRow("no") << "Bridge" << 7 << QMessageBox::No << QStringList {"Bridge=2", "隧道=5"};
}

void TestWeatherProjectFilePage::importExisting()
{
    QFETCH(QString, name);
    QFETCH(int, fileKey);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, expectedBox);

    const QString file = makeFile(QStringLiteral("in.QYB"), fileKey, name);
    auto page = makePage();
    // A byte snapshot of the log, so the No case can show nothing was written.
    const QByteArray before = fileBytes(dbPath());
    DialogDriver driver;
    ErrorCollector errors;
    driver.onFileDialog = choose(file);
    driver.answers = {answer};
    page->N5->trigger();
    QCOMPARE(errors.errors, QStringList());
    // The question shows the name trimmed, for example "bridge" for "bridge ".
    QStringList expectedBoxes {QStringLiteral("提示|%1晴雨表已存在,是否覆盖?").arg(name.trimmed())};
    if (answer == QMessageBox::Yes)
        expectedBoxes << QStringLiteral("提示|晴雨表导入成功!");
    QCOMPARE(driver.boxes, expectedBoxes);
    QCOMPARE(boxItems(page->cbbProjectName), expectedBox);
    if (answer != QMessageBox::Yes) {
        QCOMPARE(fileBytes(dbPath()), before);
        // A refused import makes no backup.
        QCOMPARE(page->Backups()->list().size(), 0); // nothing changed, nothing backed up
        return;
    }
    QCOMPARE(page->Backups()->list().size(), 1);
    QCOMPARE(page->Backups()->list().first().records, 3);
    // The key now held by the imported project is read back from the box, for example "bridge =6"
    // gives 6.
    const int key = expectedBox.filter(name).first().section(u'=', 1).toInt();
    // Bridge's own records are gone; the file's three took fresh keys.
    QCOMPARE(rowsOf(dbPath(), QStringLiteral("select * from WeatherRecord order by WeatherID")),
             (QStringList {QStringLiteral("3|5|2014-03-07|5|5"),
                           QStringLiteral("4|%1|2014-03-01|3|4").arg(key),
                           QStringLiteral("5|%1|2014-03-02|3|4").arg(key),
                           QStringLiteral("6|%1|2014-03-03|3|4").arg(key)}));
    // The page shows the first project of the box with the key it has now.
    QCOMPARE(page->FCurrProjectID, page->cbbProjectName->itemData(0).toInt());
    // With key 2 the page stays on the imported project: the entry for the 7th is gone with
    // Bridge's old records and the 1st shows the file's value 3. With key 6 the first item is 隧道,
    // so the page shows key 5 and its 7 March value 5.
    if (key == 2) {
        QCOMPARE(page->FCurrProjectID, 2);
        QVERIFY(!page->FMonthWeather.find(7));
        QCOMPARE(page->FMonthWeather.find(1)->am, 3);
        QCOMPARE(page->FWeatherRecords.at(3, 3), 1.5);
    } else {
        QCOMPARE(page->FCurrProjectID, 5);
        QCOMPARE(page->FMonthWeather.find(7)->am, 5);
    }
}

void TestWeatherProjectFilePage::importFileWithoutProject()
{
    // A plain copy of the template with no project added to it.
    const QString file = m_root.filePath(QStringLiteral("empty.QYB"));
    QFile::remove(file);
    QVERIFY(QFile::copy(system(QStringLiteral("Weather/QybMb.db")), file));
    auto page = makePage();
    const QByteArray before = fileBytes(dbPath());
    DialogDriver driver;
    driver.onFileDialog = choose(file);
    page->N5->trigger();
    QCOMPARE(driver.boxes, QStringList {QStringLiteral("提示|晴雨表导入成功!")});
    // The import reports success yet leaves the log's bytes and the box's two items untouched.
    QCOMPARE(fileBytes(dbPath()), before);
    QCOMPARE(page->cbbProjectName->count(), 2);
}

void TestWeatherProjectFilePage::importMissingFile()
{
    // Without the export folder the dialog starts in the program folder.
    QVERIFY(QDir(exportFolder()).removeRecursively());
    auto page = makePage();
    QVERIFY(QDir(exportFolder()).removeRecursively());
    DialogDriver driver;
    const QString missing = m_root.filePath(QStringLiteral("none.QYB"));
    driver.onFileDialog = choose(missing);
    page->N5->trigger();
    // Without the export folder, the dialog's recorded folder is the temporary root.
    QVERIFY(driver.fileDialogs.value(0).contains(u'|' + QDir(m_root.path()).absolutePath() + u'|'));
    QCOMPARE(driver.boxes,
             QStringList {QStringLiteral("提示|%1 晴雨表工程不存在,请确认!").arg(missing)});
    QCOMPARE(driver.icons, QList<QMessageBox::Icon> {QMessageBox::NoIcon});
}

void TestWeatherProjectFilePage::importRefusedFile()
{
    const QString file = m_root.filePath(QStringLiteral("notes.QYB"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 8192 bytes of 'n' make a file with the right extension that is not a project database.
        f.write(QByteArray(8192, 'n'));
    }
    auto page = makePage();
    const QByteArray before = fileBytes(dbPath());
    DialogDriver driver;
    ErrorCollector errors;
    driver.onFileDialog = choose(file);
    page->N5->trigger();
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(driver.boxes.size(), 1);
    // Only the start of the message is checked; the rest of its text may vary.
    QVERIFY2(driver.boxes.first().startsWith(
                 QStringLiteral("提示|%1 不是可以导入的晴雨表工程文件").arg(file)),
             qPrintable(driver.boxes.first()));
    QCOMPARE(driver.icons, QList<QMessageBox::Icon> {QMessageBox::Warning});
    QCOMPARE(fileBytes(dbPath()), before);
    // The refused file leaves the log unchanged and makes no backup.
    QCOMPARE(page->Backups()->list().size(), 0);
}

// A statement that fails during the import: the error box, no success message, the old
// project and its records in place and still shown.
void TestWeatherProjectFilePage::importFailure()
{
    {
        Db db(dbPath());
        // The trigger aborts any insert dated 2014-03-03, the last of the file's three records, so
        // the import fails after its earlier statements have already run.
        db.exec(QStringLiteral("create trigger refuse before insert on WeatherRecord when "
                               "new.WeatherDate = '2014-03-03' begin select raise(abort, "
                               "'refused'); end"));
    }
    const QString file = makeFile(QStringLiteral("in.QYB"), 2, QStringLiteral("Bridge"));
    auto page = makePage();
    const QStringList recordsBefore
        = rowsOf(dbPath(), QStringLiteral("select * from WeatherRecord order by WeatherID"));
    DialogDriver driver;
    ErrorCollector errors;
    driver.onFileDialog = choose(file);
    driver.answers = {QMessageBox::Yes};
    page->N5->trigger();
    QCOMPARE(driver.boxes, QStringList {QStringLiteral("提示|Bridge晴雨表已存在,是否覆盖?")});
    QCOMPARE(errors.errors.size(), 1);
    // A plain reason; the database's own text only goes to the log.
    QVERIFY2(errors.errors.first().contains(QStringLiteral("数据库拒绝了这项修改")),
             qPrintable(errors.errors.first()));
    QVERIFY2(!errors.errors.first().contains(QStringLiteral("refused")),
             qPrintable(errors.errors.first()));
    // The records match the earlier snapshot, so none of the failed import's changes remain.
    QCOMPARE(rowsOf(dbPath(), QStringLiteral("select * from WeatherRecord order by WeatherID")),
             recordsBefore);
    QCOMPARE(boxItems(page->cbbProjectName),
             (QStringList {QStringLiteral("Bridge=2"), QStringLiteral("隧道=5")}));
    // Bridge's 7 March record, seeded with 0, is still what the page shows.
    QCOMPARE(page->FMonthWeather.find(7)->am, 0);
}

// Project files are named .QYB by the export and .Qyb or .qyb elsewhere: the dialog lists
// them all, and nothing else.
void TestWeatherProjectFilePage::dialogListsEveryLetterCase()
{
    // Five empty files: three project files in different letter cases and two others the dialog
    // must hide.
    for (const char *name : {"a.QYB", "b.qyb", "c.Qyb", "d.txt", "e.db"}) {
        QFile f(exportFolder() + u'/' + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto page = makePage();
    DialogDriver driver;
    QStringList listed;
    driver.onFileDialog = [&](QFileDialog *dialog) {
        // "listView" is the list inside Qt's own file dialog; without that view or its file system
        // model the dialog is rejected and the comparison below fails.
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *model = view ? qobject_cast<QFileSystemModel *>(view->model()) : nullptr;
        if (!model) {
            dialog->reject();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        // QFileSystemModel fills in the background, so the listing is polled every 20 ms for up to
        // five seconds; the last listing is kept even if it never reaches three names.
        while (waited.elapsed() < 5000) {
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                names << model->index(r, 0, root).data().toString();
            names.sort();
            listed = names;
            if (names.size() >= 3)
                break;
            QTest::qWait(20);
        }
        // Rejecting the dialog ends the import without touching the log.
        dialog->reject();
    };
    page->N5->trigger();
    QCOMPARE(
        listed,
        (QStringList {QStringLiteral("a.QYB"), QStringLiteral("b.qyb"), QStringLiteral("c.Qyb")}));
}

// 菜单 → 从备份恢复…: the backups with their time and counts; after Yes the chosen one is the
// log again (the page shows its projects), and the log as it was became a backup first.
void TestWeatherProjectFilePage::restoreFromBackup_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void TestWeatherProjectFilePage::restoreFromBackup()
{
    QFETCH(QMessageBox::StandardButton, answer);
    auto page = makePage();
    ErrorCollector errors;
    // A backup taken by hand of the seeded log: two projects and three records.
    const QString old = page->Backups()->backUp(page->Unicon1());
    // Later work: Bridge and its records deleted.
    Db(dbPath()).exec(QStringLiteral("delete from ProjectInfo where ProjectID = 2"));
    Db(dbPath()).exec(QStringLiteral("delete from WeatherRecord where ProjectID = 2"));
    QTest::qWait(5); // a later backup name
    const QByteArray changed = fileBytes(dbPath());

    // The restore action is the last entry of the page's menu.
    QCOMPARE(page->pm1->actions().last(), page->N9);
    QCOMPARE(page->N9->text(), QStringLiteral("从备份恢复…"));
    QStringList rows;
    QString restoreButton;
    DialogDriver boxes;
    boxes.answers = {answer};
    // Runs once the restore dialog is modal: reads the backup table, clicks restore, which raises
    // the question that `boxes` answers, and rejects the dialog if it is still open so trigger()
    // can return.
    auto dialog = dialogtest::whenModal<TfrmWeatherRestore>([&](TfrmWeatherRestore *d) {
        for (int r = 0; r < d->lstBackup->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << d->lstBackup->item(r, c)->text();
            rows << cells.join(u'|');
        }
        restoreButton = d->btnRestore->text();
        dialogtest::saveShot(d, QStringLiteral("restore-dialog"));
        QTest::mouseClick(d->btnRestore, Qt::LeftButton);
        if (d->isVisible())
            d->reject();
    });
    page->N9->trigger();
    QVERIFY(dialog.came());
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(restoreButton, QStringLiteral("恢复"));
    // Takes 15 characters starting at index 4 of the backup's file name: eight date digits, one
    // character skipped, six time digits. For example, "20140320" at the front becomes
    // "2014-03-20" in the table.
    const QString made = QFileInfo(old).fileName().mid(4, 15);
    QCOMPARE(rows,
             QStringList {QStringLiteral("%1-%2-%3 %4:%5:%6|2|3")
                              .arg(made.mid(0, 4), made.mid(4, 2), made.mid(6, 2), made.mid(9, 2),
                                   made.mid(11, 2), made.mid(13, 2))});
    QCOMPARE(boxes.boxes.value(0).section(u'|', 0, 0), QStringLiteral("提示"));
    QVERIFY2(boxes.boxes.value(0).contains(QStringLiteral("替换当前的晴雨表数据吗")),
             qPrintable(boxes.boxes.value(0)));
    // On No the log keeps its changed bytes and there is still only the hand-made backup.
    if (answer == QMessageBox::No) {
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(fileBytes(dbPath()), changed);
        QCOMPARE(page->Backups()->list().size(), 1);
        return;
    }
    QCOMPARE(boxes.boxes.value(1), QStringLiteral("提示|已从备份恢复晴雨表数据。"));
    // The page shows the restored log.
    QCOMPARE(boxItems(page->cbbProjectName),
             (QStringList {QStringLiteral("Bridge=2"), QStringLiteral("隧道=5")}));
    QCOMPARE(page->FCurrProjectID, 2);
    // All three seeded records are back.
    QCOMPARE(rowsOf(dbPath(), QStringLiteral("select count(*) from WeatherRecord")),
             QStringList {QStringLiteral("3")});
    // The log as it was before the restore: a backup, newest first.
    const QList<TWeatherBackupInfo> backups = page->Backups()->list();
    QCOMPARE(backups.size(), 2);
    // The restore first backed up the log as it then stood: only 隧道 and its one record.
    QCOMPARE(backups[0].projects, 1);
    QCOMPARE(backups[0].records, 1);
    // The hand-made backup is older, so it is listed second.
    QCOMPARE(backups[1].path, old);
}

// Creates the application object and runs every private slot above in order.
QTEST_MAIN(TestWeatherProjectFilePage)
#include "tst_weatherprojectfilepage.moc"
