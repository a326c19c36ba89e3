// Project management on the real window: the list, adding and editing rows, the list check,
// saving, and deletions that take the project's weather with them.
#include "DialogTestSupport.h"
#include "WeatherTestSupport.h"

#include "platform/core/UiFontFamilies.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/log/WeatherBackup.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/frmWeatherProject.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using dialogtest::answerBox;
using dialogtest::whenModal;
using weathertest::Db;

namespace {

// Captures every message sent to the application's error handler while an instance lives, so a
// test can assert that nothing was reported or read the exact text of a refusal. Create it after
// the window or page has loaded when errors from loading should not count.
class ErrorCollector
{
public:
    ErrorCollector()
    {
        SetAppErrorHandler([this](QWidget *, const QString &message) { errors << message; });
    }
    // Clears the handler again so a later report is not appended to a destroyed list.
    ~ErrorCollector() { SetAppErrorHandler({}); }
    // One entry per reported message, in the order reported.
    QStringList errors;
};

// Types `text` into a cell through its editor and commits it with Enter.
void editCell(TfrmWeatherProject *w, int row, int col, const QString &text)
{
    QTableWidget *list = w->lstProject;
    list->setCurrentCell(row, col);
    list->editItem(list->item(row, col));
    // The open editor is looked up by the cell's model index. A missing one means editItem opened
    // nothing, and qFatal then stops the whole run, not just this test.
    auto *editor = qobject_cast<QLineEdit *>(list->indexWidget(list->model()->index(row, col)));
    if (!editor)
        qFatal("no editor for cell %d, %d", row, col);
    // Selecting and deleting first clears the old text, so the typed text replaces the cell
    // instead of adding to it.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    dialogtest::typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the value once the event loop runs.
    const QModelIndex index = list->model()->index(row, col);
    // Waiting for the index widget to disappear makes sure the value is committed before the
    // caller reads the list or clicks a button. A timeout only warns, so the failure shows up in a
    // later comparison.
    if (!QTest::qWaitFor([&] { return !list->indexWidget(index); }))
        qWarning("the editor of cell %d, %d stays open", row, col);
}

// Each row becomes "id|no|name|place"; for example, project 3 without a code gives "3||隧道|宁波", and
// an added, unsaved row starts with an empty id.
QStringList rowTexts(const TfrmWeatherProject *w)
{
    QStringList rows;
    for (const TProjectRow &r : w->Rows())
        rows << QStringList {r.id, r.no, r.name, r.place}.join(u'|');
    return rows;
}

// The enabled state of the four buttons in a fixed order, compared as a whole so that a failure
// shows all four at once.
struct Buttons
{
    bool add, del, save, close;
    // Defaulted equality lets QCOMPARE take two Buttons values directly.
    bool operator==(const Buttons &) const = default;
};

Buttons buttons(const TfrmWeatherProject *w)
{
    return {w->btnAdd->isEnabled(), w->btnDelete->isEnabled(), w->btnSave->isEnabled(),
            w->btn2->isEnabled()};
}

// QCOMPARE finds this through the argument's namespace and uses it to print both sides on a
// mismatch. The buffer comes from QTest::toString, which the test framework frees.
char *toString(const Buttons &b)
{
    return QTest::toString(QStringLiteral("add %1 delete %2 save %3 close %4")
                               .arg(b.add)
                               .arg(b.del)
                               .arg(b.save)
                               .arg(b.close));
}

} // namespace

class TestWeatherProjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedFromThePage();
    void addEditSave();
    void blankLastRowIsLeftOut();
    void listCheck_data();
    void listCheck();
    void deleteProject();
    void failedDeleteKeepsTheRow();
    void firstProjectGetsKeyOne();
    void twoWindowsKeepEachOthersChanges();
    void databaseHeldElsewhereSaveAgain();
    void deletionFromThePageIsBackedUp();

private:
    // The file sits under the folder passed to SetProgramDirectory in init, at
    // System/Weather/Qyb.db.
    QString dbPath() const { return m_root.filePath(QStringLiteral("System/Weather/Qyb.db")); }
    void fillDatabase();
    // A shown window on the database, its list loaded.
    std::unique_ptr<TfrmWeatherProject> openWindow();
    QStringList projects();
    int recordCount(int project);

    // Holds every file the tests create. Its System folder is emptied in init for each test, while
    // the folder itself is kept.
    QTemporaryDir m_root;
    // The test's own connection, used for filling the file and reading it back independently of
    // the window's list.
    std::unique_ptr<Db> m_db;
};

void TestWeatherProjects::initTestCase()
{
    // Test mode keeps standard locations away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    // A fixed application font keeps window size, row heights and button geometry the same on
    // every machine, which openedFromThePage compares in pixels.
    QFont font(platform::uiFontFamilies().first(), 9);
    font.setFamilies(platform::uiFontFamilies());
    QApplication::setFont(font);
}

void TestWeatherProjects::init()
{
    // Removing and recreating System gives each test a fresh database file with empty tables.
    QDir(m_root.filePath(QStringLiteral("System"))).removeRecursively();
    QDir().mkpath(m_root.filePath(QStringLiteral("System/Weather")));
    SetProgramDirectory(m_root.path());
    weathertest::createDatabase(dbPath());
    // The connection is opened only after the file is created, so it sees the new schema.
    m_db = std::make_unique<Db>(dbPath());
}

void TestWeatherProjects::cleanup()
{
    // The connection is dropped before the program directory is cleared, and before the next init
    // deletes the folder.
    m_db.reset();
    SetProgramDirectory(QString());
}

// Project 1 with three recorded days, project 3 with two.
void TestWeatherProjects::fillDatabase()
{
    // Project 3 is inserted before project 1, so lists ordered by key differ from insertion order.
    // The name of project 1 carries a quote, a percent sign and a backslash to catch text pasted
    // into SQL.
    m_db->project(3, QStringLiteral("隧道"), QString(), QStringLiteral("宁波"));
    m_db->project(1, QStringLiteral("大桥 'A' 50% C:\\二期"), QStringLiteral("Q-1"),
                  QStringLiteral("杭州"));
    // Records 1 to 3 belong to project 1 and records 4 and 5 to project 3, five in all: the count
    // a backup taken before any deletion must show.
    for (int d = 1; d <= 3; ++d)
        m_db->record(d, 1, WeatherDateText(QDate(2014, 3, d)), 0, 1);
    m_db->record(4, 3, QStringLiteral("2014-03-01"), 2, 2);
    m_db->record(5, 3, QStringLiteral("2014-03-02"), 2, 2);
}

std::unique_ptr<TfrmWeatherProject> TestWeatherProjects::openWindow()
{
    // SetConnection must come before InitData, which reads the list through that connection.
    auto w = std::make_unique<TfrmWeatherProject>();
    w->SetConnection(m_db->db());
    w->InitData();
    w->show();
    // Only warnings here: a window that is not shown or not active makes the later key clicks fail
    // visibly in the test itself.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not shown");
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// Rows as stored, ordered by key, in the same "id|no|name|place" form as rowTexts, so the list and
// the table compare directly.
QStringList TestWeatherProjects::projects()
{
    QSqlQuery q(m_db->db());
    if (!q.exec(QStringLiteral("select ProjectID, ProjectNo, ProjectName, ProjectPlace from "
                               "ProjectInfo order by ProjectID")))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        rows << QStringList {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString()}
                    .join(u'|');
    }
    return rows;
}

// The number of weather records stored for one project key, with the key bound as a parameter.
int TestWeatherProjects::recordCount(int project)
{
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("select count(*) from WeatherRecord where ProjectID = ?"));
    q.addBindValue(project);
    if (!q.exec() || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

void TestWeatherProjects::openedFromThePage()
{
    fillDatabase();
    // The page gets a fixed today of 2014-03-20, which is why its year box shows 2014 later.
    auto page
        = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return QDate(2014, 3, 20); });
    page->resize(899, 483);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->InitData();
    // Created after the page has loaded, so only errors from the window and from the page's refill
    // count.
    ErrorCollector errors;
    QCOMPARE(page->cbbProjectName->currentText(), QStringLiteral("大桥 'A' 50% C:\\二期"));

    QString title;
    QSize size;
    QStringList captions, rows, boxes;
    bool idHidden = false;
    QList<QRect> geometry;
    Buttons enabled {};
    int indicator = 0;
    int result = -1;
    // The lambda runs while the window is shown modally. Every value is copied into locals here
    // and checked only after trigger has returned.
    const auto window = whenModal<TfrmWeatherProject>([&](TfrmWeatherProject *w) {
        title = w->windowTitle();
        size = w->size();
        for (int c = 0; c < w->lstProject->columnCount(); ++c)
            captions << w->lstProject->horizontalHeaderItem(c)->text();
        idHidden = w->lstProject->isColumnHidden(TfrmWeatherProject::ColID);
        rows = rowTexts(w);
        for (QPushButton *b : {w->btnAdd, w->btnDelete, w->btnSave, w->btn2})
            geometry << b->geometry();
        enabled = buttons(w);
        indicator = w->lstProject->verticalHeader()->width();
        dialogtest::saveShot(w, QStringLiteral("frmWeatherProject"));
        // Rename the second project and close without saving, then rename and save.
        editCell(w, 1, TfrmWeatherProject::ColName, QStringLiteral("隧道 'B'"));
        {
            // While this guard is in scope it answers message boxes and records each one as
            // "title|text" in boxes; the braces end it before the close click.
            const auto saved = answerBox(&boxes);
            QTest::mouseClick(w->btnSave, Qt::LeftButton);
        }
        // btn2 closes the window, and result() read right after shows how it ended.
        QTest::mouseClick(w->btn2, Qt::LeftButton);
        result = w->result();
    });
    // Opens the window. The checks below run once trigger has returned.
    page->N1->trigger();
    QVERIFY(window.came());
    QCOMPARE(title, QStringLiteral("项目工程管理"));
    QCOMPARE(size, QSize(476, 303));
    QCOMPARE(captions, QStringList({"ID", "项目编码", "项目名称", "项目地点"}));
    QVERIFY(idHidden);
    QCOMPARE(rows, QStringList({"1|Q-1|大桥 'A' 50% C:\\二期|杭州", "3||隧道|宁波"}));
    QCOMPARE(
        geometry,
        QList<QRect>({{160, 9, 70, 25}, {236, 9, 70, 25}, {312, 9, 70, 25}, {388, 9, 70, 25}}));
    // Right after loading, Save stays disabled until something is edited.
    QCOMPARE(enabled, (Buttons {true, true, false, true}));
    QCOMPARE(indicator, 18);
    QCOMPARE(boxes, QStringList {"提示|保存成功!"});
    // The window ends as accepted, even though a save came before the close.
    QCOMPARE(result, int(QDialog::Accepted));
    // The page refilled its boxes: the new name, the first project selected.
    QCOMPARE(page->cbbProjectName->count(), 2);
    QCOMPARE(page->cbbProjectName->itemText(1), QStringLiteral("隧道 'B'"));
    // Index 0 is project 1, the first project by key.
    QCOMPARE(page->cbbProjectName->currentIndex(), 0);
    QCOMPARE(page->cbbYear->currentText(), QStringLiteral("2014"));
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherProjects::addEditSave()
{
    fillDatabase();
    auto w = openWindow();
    ErrorCollector errors;
    // Adding appends one blank row at the end and selects it. Rows 0 and 1 are projects 1 and 3.
    QTest::mouseClick(w->btnAdd, Qt::LeftButton);
    QCOMPARE(w->lstProject->rowCount(), 3);
    QCOMPARE(w->lstProject->currentRow(), 2);
    QVERIFY(w->FbAddMode);
    // One added row at a time; nothing to save before an edit.
    QCOMPARE(buttons(w.get()), (Buttons {false, true, false, true}));

    // The leading and trailing spaces are typed on purpose; the stored row must keep them.
    editCell(w.get(), 2, TfrmWeatherProject::ColNo, QStringLiteral("  N-9 "));
    QVERIFY(w->FIsModify);
    QCOMPARE(buttons(w.get()), (Buttons {false, true, true, true}));
    editCell(w.get(), 2, TfrmWeatherProject::ColName, QStringLiteral("公路 'C' 100% \\ 三期"));
    editCell(w.get(), 2, TfrmWeatherProject::ColPlace, QStringLiteral(" 温州 "));
    // Row 0 is an existing project, so this save runs both an update and an insert.
    editCell(w.get(), 0, TfrmWeatherProject::ColPlace, QStringLiteral("杭州 滨江"));
    // Long text makes its row taller.
    const int before = w->lstProject->rowHeight(1);
    // Twenty repeats give text long enough to wrap. QTRY_VERIFY waits for the row to be resized
    // after the commit.
    editCell(w.get(), 1, TfrmWeatherProject::ColPlace, QStringLiteral("宁波 ").repeated(20));
    QTRY_VERIFY(w->lstProject->rowHeight(1) > before);

    QStringList boxes;
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
    }
    QCOMPARE(boxes, QStringList {"提示|保存成功!"});
    // The new row carries its key; texts are stored as typed, spaces and all.
    QCOMPARE(w->lstProject->item(2, TfrmWeatherProject::ColID)->text(), QStringLiteral("4"));
    // The new key is 4, one more than the highest key 3, not the row count. Keys 1 and 3 are
    // unchanged.
    QCOMPARE(projects(),
             QStringList({"1|Q-1|大桥 'A' 50% C:\\二期|杭州 滨江",
                          "3||隧道|" + QStringLiteral("宁波 ").repeated(20),
                          "4|  N-9 |公路 'C' 100% \\ 三期| 温州 "}));
    QVERIFY(!w->FbAddMode);
    // With the added row saved, Add is enabled again, and Save stays enabled.
    QCOMPARE(buttons(w.get()), (Buttons {true, true, true, true}));

    // Saving again updates, and inserts nothing twice.
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
    }
    // Inserting the row again would have given key 5 and four rows.
    QCOMPARE(projects().size(), 3);
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherProjects::blankLastRowIsLeftOut()
{
    fillDatabase();
    auto w = openWindow();
    editCell(w.get(), 1, TfrmWeatherProject::ColName, QStringLiteral("隧道二期"));
    QTest::mouseClick(w->btnAdd, Qt::LeftButton);
    // A name of only spaces, with code and place empty, makes the last row count as blank.
    editCell(w.get(), 2, TfrmWeatherProject::ColName, QStringLiteral("   "));
    QStringList boxes;
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
    }
    QCOMPARE(boxes, QStringList {"提示|保存成功!"});
    QCOMPARE(projects(), QStringList({"1|Q-1|大桥 'A' 50% C:\\二期|杭州", "3||隧道二期|宁波"}));
    // The blank row stays in the list, unsaved.
    QCOMPARE(w->lstProject->rowCount(), 3);
    // An empty id means the row was never inserted. The window stays in add mode, so Add stays
    // disabled.
    QCOMPARE(w->lstProject->item(2, TfrmWeatherProject::ColID)->text(), QString());
    QVERIFY(w->FbAddMode);
}

void TestWeatherProjects::listCheck_data()
{
    QTest::addColumn<bool>("addRow");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    // Row 1 gets row 0's name, differing only in case and trailing spaces. The warning quotes the
    // name without the trailing spaces, so the check trims names and ignores case.
    QTest::newRow("case and trailing space")
        << false << 1 << int(TfrmWeatherProject::ColName) << "大桥 'a' 50% c:\\二期  "
        << "警告|项目名称：大桥 'a' 50% c:\\二期重复，请检查修改！";
    // A single space counts as no place, so the place is trimmed before the empty check.
    QTest::newRow("no place") << false << 0 << int(TfrmWeatherProject::ColPlace) << " "
                              << "警告|项目地点不能为空！";
    QTest::newRow("no name") << false << 1 << int(TfrmWeatherProject::ColName) << ""
                             << "警告|项目名称不能为空！";
    // An added row that has only a code is not blank, so it is checked like any other row and must
    // have a name.
    QTest::newRow("added row with only a code")
        << true << 2 << int(TfrmWeatherProject::ColNo) << "X-1"
        << "警告|项目名称不能为空！";
}

void TestWeatherProjects::listCheck()
{
    QFETCH(bool, addRow);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    fillDatabase();
    // Taken before the window opens, to prove that a refused save leaves the table as it was.
    const QStringList stored = projects();
    auto w = openWindow();
    if (addRow)
        QTest::mouseClick(w->btnAdd, Qt::LeftButton);
    editCell(w.get(), row, col, text);
    // The list after the edit; a refusal must neither reload nor revert it.
    const QStringList listed = rowTexts(w.get());
    QStringList boxes;
    {
        // The guard records the warning; a success box would appear as a second entry.
        const auto refused = answerBox(&boxes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
    }
    QCOMPARE(boxes, QStringList {warning});
    // Nothing stored; the window keeps every edit.
    QCOMPARE(projects(), stored);
    QVERIFY(w->isVisible());
    QCOMPARE(rowTexts(w.get()), listed);
    QVERIFY(w->btnSave->isEnabled());
}

void TestWeatherProjects::deleteProject()
{
    fillDatabase();
    auto w = openWindow();
    ErrorCollector errors;
    QStringList boxes;
    // Row 0 is project 1, the one with three records.
    w->lstProject->setCurrentCell(0, TfrmWeatherProject::ColName);
    {
        // Answering No leaves both the list and the table untouched.
        const auto no = answerBox(&boxes, QMessageBox::No);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
    }
    QCOMPARE(boxes, QStringList {"提示|是否确认删除该项目?"});
    QCOMPARE(w->lstProject->rowCount(), 2);
    QCOMPARE(projects().size(), 2);

    {
        // boxes still holds the first entry, so a count of two shows that this deletion asked once
        // and showed no further box.
        const auto yes = answerBox(&boxes, QMessageBox::Yes);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
    }
    QCOMPARE(boxes.size(), 2);
    // Gone at once, records too, without "保存".
    QCOMPARE(rowTexts(w.get()), QStringList {"3||隧道|宁波"});
    QCOMPARE(projects(), QStringList {"3||隧道|宁波"});
    // Project 1's three records go with it, while project 3 keeps its two.
    QCOMPARE(recordCount(1), 0);
    QCOMPARE(recordCount(3), 2);
    QVERIFY(!w->FIsModify);
    // Save is disabled again, since a deletion needs no save and no edit is pending.
    QCOMPARE(buttons(w.get()), (Buttons {true, true, false, true}));

    // An unsaved row is only taken from the list, and adding is possible again.
    QTest::mouseClick(w->btnAdd, Qt::LeftButton);
    // After the deletion project 3 is row 0, so the added row is row 1.
    editCell(w.get(), 1, TfrmWeatherProject::ColName, QStringLiteral("新"));
    {
        const auto yes = answerBox(&boxes, QMessageBox::Yes);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
    }
    // Only the list row goes: the table is unchanged and the window leaves add mode.
    QCOMPARE(w->lstProject->rowCount(), 1);
    QVERIFY(!w->FbAddMode);
    QCOMPARE(projects(), QStringList {"3||隧道|宁波"});

    w->lstProject->setCurrentCell(0, TfrmWeatherProject::ColNo);
    {
        const auto yes = answerBox(&boxes, QMessageBox::Yes);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
    }
    QCOMPARE(w->lstProject->rowCount(), 0);
    QCOMPARE(projects(), QStringList());
    QCOMPARE(recordCount(3), 0);
    // With the list empty, Delete is disabled while Save stays enabled.
    QCOMPARE(buttons(w.get()), (Buttons {true, false, true, true}));
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherProjects::failedDeleteKeepsTheRow()
{
    fillDatabase();
    // The trigger makes every delete of a weather record fail, so the project's deletion fails at
    // its record step.
    m_db->exec(QStringLiteral("create trigger NoDelete before delete on WeatherRecord "
                              "begin select raise(abort, 'disk is full'); end"));
    auto w = openWindow();
    ErrorCollector errors;
    QStringList boxes;
    // Row 1 is project 3, which has two records for the trigger to stop.
    w->lstProject->setCurrentCell(1, TfrmWeatherProject::ColName);
    {
        const auto yes = answerBox(&boxes, QMessageBox::Yes);
        QTest::mouseClick(w->btnDelete, Qt::LeftButton);
    }
    // Reported, and neither the project nor its records went.
    QCOMPARE(errors.errors.size(), 1);
    // A plain reason; the database's own text only goes to the log.
    QVERIFY2(errors.errors[0].contains(QStringLiteral("数据库拒绝了这项修改")),
             qPrintable(errors.errors[0]));
    // The trigger's own text must not reach the user.
    QVERIFY2(!errors.errors[0].contains(QLatin1String("disk is full")),
             qPrintable(errors.errors[0]));
    QCOMPARE(w->lstProject->rowCount(), 2);
    QCOMPARE(projects().size(), 2);
    QCOMPARE(recordCount(3), 2);
}

void TestWeatherProjects::firstProjectGetsKeyOne()
{
    auto w = openWindow();
    QCOMPARE(w->lstProject->rowCount(), 0);
    // An empty table leaves nothing to delete or save.
    QCOMPARE(buttons(w.get()), (Buttons {true, false, false, true}));
    QTest::mouseClick(w->btnAdd, Qt::LeftButton);
    editCell(w.get(), 0, TfrmWeatherProject::ColName, QStringLiteral("第一个"));
    editCell(w.get(), 0, TfrmWeatherProject::ColPlace, QStringLiteral("杭州"));
    QStringList boxes;
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
    }
    // With no rows stored, the first key is 1.
    QCOMPARE(w->lstProject->item(0, TfrmWeatherProject::ColID)->text(), QStringLiteral("1"));
    QCOMPARE(projects(), QStringList {"1||第一个|杭州"});
    // The sqlite3 check runs last, so skipping it still leaves the checks above in force.
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    QCOMPARE(weathertest::sqlite3Output(dbPath(), QStringLiteral("select * from ProjectInfo")),
             QStringLiteral("1||第一个|杭州"));
}

// Two windows (of two programs) on the same log: each save writes only the rows changed in it.
void TestWeatherProjects::twoWindowsKeepEachOthersChanges()
{
    fillDatabase();
    auto a = openWindow();
    // A second connection to the same file, as a second program would have.
    Db other(dbPath());
    // Window b loads before a saves, so b holds project 1's old name.
    TfrmWeatherProject b;
    b.SetConnection(other.db());
    b.InitData();
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    ErrorCollector errors;
    QStringList boxes;

    editCell(a.get(), 0, TfrmWeatherProject::ColName, QStringLiteral("大桥一期"));
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(a->btnSave, Qt::LeftButton);
    }
    b.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&b));
    // In b, row 1 is project 3; only its place changes.
    editCell(&b, 1, TfrmWeatherProject::ColPlace, QStringLiteral("舟山"));
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(b.btnSave, Qt::LeftButton);
    }
    QCOMPARE(boxes, (QStringList {"提示|保存成功!", "提示|保存成功!"}));
    QCOMPARE(errors.errors, QStringList());
    // B still shows the old name of project 1, but did not write it back.
    QCOMPARE(projects(), (QStringList {"1|Q-1|大桥一期|杭州", "3||隧道|舟山"}));
}

// Another program holds the log: the save is refused plainly after a short wait, the window
// keeps the edits, and saving again once the log is free stores them.
void TestWeatherProjects::databaseHeldElsewhereSaveAgain()
{
    fillDatabase();
    auto w = openWindow();
    ErrorCollector errors;
    QStringList boxes;
    editCell(w.get(), 1, TfrmWeatherProject::ColName, QStringLiteral("隧道二期"));
    {
        Db holder(dbPath());
        // An immediate transaction with a pending write keeps the write lock until COMMIT, so the
        // window's save cannot take it.
        holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
        holder.exec(QStringLiteral("update WeatherRecord set Am = 5 where WeatherID = 1"));
        {
            const auto saved = answerBox(&boxes);
            QTest::mouseClick(w->btnSave, Qt::LeftButton);
        }
        holder.exec(QStringLiteral("COMMIT"));
    }
    // No success box: the failure is reported only through the error handler.
    QCOMPARE(boxes, QStringList());
    QCOMPARE(errors.errors.size(), 1);
    QVERIFY2(errors.errors[0].contains(QStringLiteral("其他程序使用")),
             qPrintable(errors.errors[0]));
    // The message speaks of another program and does not use SQLite's lock wording.
    QVERIFY2(!errors.errors[0].contains(QLatin1String("locked")), qPrintable(errors.errors[0]));
    QCOMPARE(w->lstProject->item(1, TfrmWeatherProject::ColName)->text(),
             QStringLiteral("隧道二期"));
    // Save stays enabled, so the same edits can be stored again.
    QVERIFY(w->btnSave->isEnabled());
    {
        const auto saved = answerBox(&boxes);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
    }
    QCOMPARE(boxes, QStringList {"提示|保存成功!"});
    // Only the edited name lands. The holder's committed change to record 1 is not checked,
    // because only projects are compared.
    QCOMPARE(projects(), (QStringList {"1|Q-1|大桥 'A' 50% C:\\二期|杭州", "3||隧道二期|宁波"}));
}

// 项目工程管理 opened from the page backs the log up before a deletion.
void TestWeatherProjects::deletionFromThePageIsBackedUp()
{
    fillDatabase();
    auto page
        = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return QDate(2014, 3, 20); });
    const QString folder = m_root.filePath(QStringLiteral("Backup-delete"));
    // A fresh folder, so any backup found later was made during this test.
    QDir(folder).removeRecursively();
    page->SetBackupFolder(folder);
    page->resize(899, 483);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->InitData();
    ErrorCollector errors;
    QStringList boxes;
    int backupsBeforeDelete = -1;
    auto window = whenModal<TfrmWeatherProject>([&](TfrmWeatherProject *w) {
        // Counted inside the window before the delete, so a backup made when the window opened
        // would show here.
        backupsBeforeDelete = int(TWeatherBackups(folder).list().size());
        w->lstProject->setCurrentCell(0, TfrmWeatherProject::ColName);
        {
            const auto yes = answerBox(&boxes, QMessageBox::Yes);
            QTest::mouseClick(w->btnDelete, Qt::LeftButton);
        }
        // close ends the modal window, so trigger can return.
        w->close();
    });
    page->N1->trigger();
    QVERIFY(window.came());
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(backupsBeforeDelete, 0);
    QCOMPARE(projects(), QStringList {"3||隧道|宁波"});
    const QList<TWeatherBackupInfo> backups = page->Backups()->list();
    QCOMPARE(backups.size(), 1);
    // 2 projects and 5 records are the state fillDatabase left, before project 1 and its three
    // records went.
    QCOMPARE(backups[0].projects, 2); // the project deleted is in the copy
    QCOMPARE(backups[0].records, 5);
}

QTEST_MAIN(TestWeatherProjects)
#include "tst_weatherprojects.moc"
