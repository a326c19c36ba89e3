// The weather page on real widgets: initialisation, the boxes and the month list, the
// calendar's selection, painting, keyboard and accessibility, the statistics table, and a
// weather database that is missing or broken.
#include "DialogTestSupport.h"
#include "WeatherTestSupport.h"
#include "support/BuildPaths.h"

#include "platform/core/AppError.h"
#include "report/CellControl.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/KVSpeedButton.h"
#include "shell/tvnMainFrm.h"
#include "weather/log/ColumnFit.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/ui/WeatherCalendarGrid.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/frmWeatherChoice.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using weathertest::Db;

namespace {

// Every page built through makePage takes this as today. With Monday in column 1 and the 1st, a
// Saturday, in row 1 column 6, the 3rd opens row 2, so the 17th opens row 4 and the 20th lands in
// row 4, column 4, the cell most tests expect selected.
const QDate kToday(2014, 3, 20); // a Thursday; March 2014 starts on a Saturday

// Answers every message box that opens while it lives, writing down "caption|text".
class BoxAnswerer
{
public:
    // Polls every 5 ms, not once, because a box opens inside its own modal event loop. The timer
    // only fires while some event loop runs, which a modal box's exec provides.
    BoxAnswerer()
    {
        m_timer.setInterval(5);
        // The lambda keeps `this`, so an answerer must stay where it was built. The connection's
        // context is the timer member, so it ends when the answerer is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only a QMessageBox is answered. Other modal dialogs, such as the weather entry
            // dialog, are left to their own handling in the test.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->windowTitle() + u'|' + box->text();
                // The text is recorded before the box is closed. done(Ok) ends the box's modal
                // loop, so the code that opened it carries on as if the user had pressed OK.
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }
    // Entries keep the order in which the boxes appeared. Tests compare the whole list, so an
    // extra or missing box fails them.
    QStringList texts;

private:
    QTimer m_timer;
};

// Collects what would go to the application's error box.
class ErrorCollector
{
public:
    // Replaces the application-wide error handler, so at most one collector should live at a time.
    // Destroying either of two would clear the handler the other one relies on.
    ErrorCollector()
    {
        SetAppErrorHandler([this](QWidget *, const QString &message) { errors << message; });
    }
    // Puts back an empty handler rather than the one that was there before.
    ~ErrorCollector() { SetAppErrorHandler({}); }
    QStringList errors;
};

// Green and blue must each beat red by more than 40. The teal (0, 128, 128) passes, while white
// fails because 255 is not above 295.
bool tealish(QRgb p)
{
    return qGreen(p) > qRed(p) + 40 && qBlue(p) > qRed(p) + 40;
}
// Red must beat both other channels by more than 80. Pure red (255, 0, 0) passes, while teal and
// grey fail.
bool reddish(QRgb p)
{
    return qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80;
}
// The channels may differ by less than 12, and red must stay under 200 so that a white or
// near-white background is not counted. (128, 128, 128) passes; (0, 128, 128) does not.
bool greyish(QRgb p)
{
    return qAbs(qRed(p) - qGreen(p)) < 12 && qAbs(qGreen(p) - qBlue(p)) < 12 && qRed(p) < 200;
}

// The box is first clipped to the image, so a box partly or wholly outside it counts only what
// lies inside, or 0. QRect's right() and bottom() are inclusive, so each edge pixel is tested
// once.
int countPixels(const QImage &image, const QRect &box, bool (*test)(QRgb))
{
    int n = 0;
    // Intersecting with the image's rectangle keeps every pixel() call within the image.
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    }
    return n;
}

// Converting to RGB32 gives every pixel a full alpha, so QColor(pixel) compares equal to an opaque
// colour such as purple or GridLine.
QImage grabOf(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each test builds its own page on a fresh System folder in one shared temporary root. Tests fill
// the weather log themselves, through fillStandardDatabase or createDatabase.
class TestWeatherPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void initialisation();
    void controlsAtTheirPlaces();
    void yearSpan_data();
    void yearSpan();
    void monthChange_data();
    void monthChange();
    void monthListByKeyboard();
    void currentMonthInAnotherYear();
    void yearChangeKeepsTheCellPosition();
    void projectChange();
    void noProjects();
    void selectionRule();
    void painting();
    void paintingFiveRows();
    void keyboard();
    void accessibility();
    void statisticsTable();
    void statisticsTableIsAccessible();
    void menuIsAnAccessibleMenu();
    void topBarAndMonthTextsFit();
    void recordedDayShowsAtOnce();
    void projectsChangedBetweenIdleAndOpening_data();
    void projectsChangedBetweenIdleAndOpening();
    void countsChangedBetweenIdleAndOpening_data();
    void countsChangedBetweenIdleAndOpening();
    void brokenDatabase_data();
    void brokenDatabase();
    void olderDatabaseGainsTheIndex();
    void mainWindowShowsThePage();

private:
    // Builds and shows a page whose clock always answers the given day, so the selected day and
    // the current month do not depend on when the test runs.
    std::unique_ptr<TFrameWeatherGlassfrme> makePage(QDate today = kToday);
    // Overwrites the settings file with the given text. The year box reads YearSpan from it.
    void writeSettings(const QString &yearSection);
    // The weather log the page opens under the program directory.
    QString dbPath() const { return m_root.filePath(QStringLiteral("System/Weather/Qyb.db")); }
    // Writes the shared data set; its comment lists what each project holds.
    void fillStandardDatabase();

    // Lives for the whole run, so every test works under the same root, which init wipes and
    // rebuilds.
    QTemporaryDir m_root;
};

// Test mode for QStandardPaths sends standard locations away from the user's own.
void TestWeatherPage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    // Lets queued start-up events run before the first test.
    QTest::qWait(0);
}

// Each test starts with only the weather pictures and a settings file, and no database. A test
// that needs a log must create one.
void TestWeatherPage::init()
{
    // Removes what the previous test left, including its database and export folder.
    QDir(m_root.filePath(QStringLiteral("System"))).removeRecursively();
    QDir().mkpath(m_root.filePath(QStringLiteral("System/Weather/pic")));
    // The six pictures are copied by kind name from the build's system folder. The statistics
    // table expects a picture beside each weather name.
    for (const char *kind : {"晴", "阴", "雨", "雪", "雾", "霾"}) {
        const QString rel = QStringLiteral("Weather/pic/%1.bmp").arg(QString::fromUtf8(kind));
        QFile::copy(TVN_SYSTEM_DIR + QStringLiteral("/") + rel,
                    m_root.filePath(QStringLiteral("System/") + rel));
    }
    // A span of 5 gives the year box 2009 to 2019 around 2014 unless a test writes other settings.
    writeSettings(QStringLiteral("[Year]\nYearSpan=5\n"));
    // The page looks for System under this directory, so it reads the files prepared above.
    SetProgramDirectory(m_root.path());
}

void TestWeatherPage::cleanup()
{
    // Clears the program directory so that nothing built later resolves paths into the temporary
    // root.
    SetProgramDirectory(QString());
}

// A failing QVERIFY here only returns from this helper. The calling test carries on and fails
// later on what it reads.
void TestWeatherPage::writeSettings(const QString &content)
{
    QFile f(m_root.filePath(QStringLiteral("System/NewSendConfig.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.toUtf8());
}

// Project 2 (first in the box) has March 2014 recorded; projects 5 and 9 follow.
void TestWeatherPage::fillStandardDatabase()
{
    // The schema is created first; Db then adds the rows on top of it.
    weathertest::createDatabase(dbPath());
    Db db(dbPath());
    // Projects are added in the order 5, 2, 9. The box lists them as 2, 5, 9, so it sorts by ID
    // rather than by insertion order.
    db.project(5, QStringLiteral("隧道"));
    // This name holds a quote, a percent sign and a backslash. initialisation compares it back
    // character for character.
    db.project(2, QStringLiteral("大桥 'A' 50% C:\\二期"));
    db.project(9, QStringLiteral("公路"));
    // Record IDs run from 1 so that each row gets its own.
    int id = 1;
    // Am and Pm of 0 on the 3rd, 4th and 5th give 晴 a whole day each: 3 of the 3.5 晴 days counted
    // for March.
    for (int day : {3, 4, 5})
        db.record(id++, 2, WeatherDateText(QDate(2014, 3, day)), 0, 0);
    db.record(id++, 2, QStringLiteral("2014-03-07"), 0, 2); // Friday 晴/雨
    db.record(id++, 2, QStringLiteral("2014-03-08"), 1, 1); // Saturday 阴/阴
    db.record(id++, 2, QStringLiteral("2014-03-09"), -1, -1); // Sunday, recorded, no weather
    db.record(id++, 2, QStringLiteral("2014-04-02"), -1, 2); // afternoon only
    db.record(id++, 2, QStringLiteral("2015-03-10"), 3, 3); // another year
    db.record(id++, 5, QStringLiteral("2014-03-07"), 5, 5); // another project
}

// The injected lambda is the page's only source of today's date.
std::unique_ptr<TFrameWeatherGlassfrme> TestWeatherPage::makePage(QDate today)
{
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [today] { return today; });
    // Backups go to a folder inside the temporary root.
    page->SetBackupFolder(m_root.filePath(QStringLiteral("Backup")));
    // The page area of the main window.
    page->resize(899, 483);
    // The position only keeps the window away from the screen's corner, which does not affect the
    // sizes tested.
    page->move(200, 200);
    page->show();
    page->activateWindow();
    // Failing to get activation only warns. Tests that need focus, such as keyboard, then fail on
    // their own checks.
    if (!QTest::qWaitForWindowActive(page.get()))
        qWarning("page not active");
    return page;
}

// One InitData call on the standard log sets up every part of the page, and a second call changes
// nothing.
void TestWeatherPage::initialisation()
{
    fillStandardDatabase();
    auto page = makePage();
    // Both catchers are built after the page and before InitData, so they see everything
    // initialisation reports.
    BoxAnswerer boxes;
    ErrorCollector errors;
    page->InitData();
    // A readable log gives neither a message box nor an error.
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(errors.errors, QStringList());
    // InitData creates the export folder beside the log.
    QVERIFY(QFileInfo(m_root.filePath(QStringLiteral("System/Weather/晴雨表导出工程"))).isDir());
    // The log connection stays open after initialisation for later reads.
    QVERIFY(page->Unicon1().isOpen());
    QVERIFY(!page->FbFirstInit);

    QStringList years;
    for (int i = 0; i < page->cbbYear->count(); ++i)
        years << page->cbbYear->itemText(i);
    // 2014 minus 5 to 2014 plus 5 gives 11 years, from 2009 to 2019.
    QCOMPARE(years.size(), 11);
    QCOMPARE(years.first(), QStringLiteral("2009"));
    QCOMPARE(years.last(), QStringLiteral("2019"));
    QCOMPARE(page->cbbYear->currentText(), QStringLiteral("2014"));

    // Three projects in ID order: 2, 5, 9.
    QCOMPARE(page->cbbProjectName->count(), 3);
    QCOMPARE(page->cbbProjectName->itemText(0), QStringLiteral("大桥 'A' 50% C:\\二期"));
    QCOMPARE(page->cbbProjectName->itemText(1), QStringLiteral("隧道"));
    QCOMPARE(page->cbbProjectName->itemText(2), QStringLiteral("公路"));
    QCOMPARE(page->cbbProjectName->currentIndex(), 0);
    // The first entry is chosen, so its ID 2 becomes the current project.
    QCOMPARE(page->FCurrProjectID, 2);

    QCOMPARE(page->FYear, 2014);
    QCOMPARE(page->FMonth, 3);
    QCOMPARE(page->FCurrentMonth, 3);
    // Row 2 of the month list is March, rows being months minus one.
    QCOMPARE(page->lstMonth->currentRow(), 2);
    QCOMPARE(page->FsMonthWeekList.size(), 12);
    // March 2014 spans six week rows, numbered 1 to 6 within the month.
    QCOMPARE(page->FStartWeek, 1);
    QCOMPARE(page->FEndWeek, 6);

    TWeatherCalendarGrid *grid = page->StringGrid1;
    // The header row plus six week rows.
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->cells.iYear, 2014);
    QCOMPARE(grid->cells.iMonth, 3);
    // Today, the 20th, is selected at row 4, column 4, both in the page's fields and in the grid
    // itself.
    QCOMPARE(page->FSeleteDay, 20);
    QCOMPARE(page->FSelectRow, 4);
    QCOMPARE(page->FSelectCol, 4);
    QCOMPARE(grid->row(), 4);
    QCOMPARE(grid->col(), 4);
    // The 20th is a real day, so recording is allowed.
    QVERIFY(page->FCanRecord);
    // The first week row shows week 9 of the year and the sixth shows week 14, five rows later.
    QCOMPARE(grid->cellDescription(1, 0), QStringLiteral("第9周"));
    QCOMPARE(grid->cellDescription(6, 0), QStringLiteral("第14周"));

    // The page's sizes must equal what the shared layout function gives for this grid size with
    // six week rows.
    const TGridLayout layout = CalcGridLayout(grid->width(), grid->height(), 6, true);
    QCOMPARE(grid->colWidth(0), layout.weekColumnWidth);
    QCOMPARE(grid->colWidth(7), layout.dayWidth);
    QCOMPARE(page->FDayHeight, layout.dayHeight);
    // Header row included, so every row's height is checked against the layout.
    for (int r = 0; r < 7; ++r)
        QCOMPARE(grid->rowHeight(r), layout.rowHeights[r]);

    // The 7th has a record in project 2, so its weather is in the month map.
    QVERIFY(page->FMonthWeather.find(7));
    // March 晴: 3 whole days (3rd to 5th) plus the 7th's morning at 0.5 gives 3.5.
    QCOMPARE(page->FWeatherRecords.at(3, 0), 3.5);

    // Once per run: a second call reads nothing again.
    Db(dbPath()).project(10, QStringLiteral("新项目"));
    // The second call reads nothing, so the box still holds 3 projects, not 4.
    page->InitData();
    QCOMPARE(page->cbbProjectName->count(), 3);
}

// Positions, texts and colours are checked on the page at its main-window size of 899 by 483.
void TestWeatherPage::controlsAtTheirPlaces()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    // The member pointer and the child found by object name must be the same widget.
    QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("cbbYear")), page->cbbYear);
    QCOMPARE(page->cbbYear->geometry().x(), 48);
    QCOMPARE(page->cbbYear->width(), 86);
    QCOMPARE(page->cbbProjectName->geometry().x(), 213);
    QCOMPARE(page->cbbProjectName->width(), 159);
    QCOMPARE(page->lblYear->text(), QStringLiteral("年度"));
    QCOMPARE(page->lblYear->x(), 17);
    QCOMPARE(page->lblProjectName->text(), QStringLiteral("项目名称"));
    QCOMPARE(page->lblProjectName->x(), 158);
    QVERIFY(!page->cbbYear->isEditable());
    QVERIFY(!page->cbbProjectName->isEditable());
    QCOMPARE(page->btn1->text(), QStringLiteral("记录天气"));
    QCOMPARE(page->btn2->text(), QStringLiteral("菜单"));
    QCOMPARE(page->btn1->size(), QSize(75, 25));
    QCOMPARE(page->btn2->size(), QSize(75, 25));
    QVERIFY(page->btn2->geometry().right() < page->width());
    QVERIFY(page->btn2->geometry().right() > page->width() - 20);
    QVERIFY(page->btn1->geometry().right() < page->btn2->x());
    // Anchored right.
    page->resize(800, 483);
    QVERIFY(page->btn2->geometry().right() > 780);
    page->resize(899, 483);

    QCOMPARE(page->lstMonth->width(), 65);
    QCOMPARE(page->lstMonth->x(), 0);
    // The grid starts right of the 65-pixel month list and below the top bar.
    QCOMPARE(page->StringGrid1->mapTo(page.get(), QPoint(0, 0)), QPoint(65, 33));
    QCOMPARE(page->pnlBottom->height(), 206);
    QCOMPARE(page->spl1->handleWidth(), 3);
    // The bottom panel ends at the page's bottom: 483 minus its 206-pixel height.
    QCOMPARE(page->pnlBottom->mapTo(page.get(), QPoint(0, 0)).y(), 483 - 206);
    QCOMPARE(page->grpStatistics->title(), QStringLiteral("全年天气统计"));

    QCOMPARE(page->lstMonth->rowCount(), 12);
    QCOMPARE(page->lstMonth->horizontalHeaderItem(0)->text(), QStringLiteral("月份"));
    // A hidden second column holds each month's number as text, "12" for 十二月.
    QVERIFY(page->lstMonth->isColumnHidden(1));
    QCOMPARE(page->lstMonth->item(0, 0)->text(), QStringLiteral("一月"));
    QCOMPARE(page->lstMonth->item(11, 0)->text(), QStringLiteral("十二月"));
    QCOMPARE(page->lstMonth->item(11, 1)->text(), QStringLiteral("12"));
    // Teal text; the focused row white on green.
    const QImage list = grabOf(page->lstMonth->viewport());
    const QRect focused = page->lstMonth->visualItemRect(page->lstMonth->item(2, 0));
    // Just inside the focused row's left edge the fill is exactly (0, 128, 0).
    QCOMPARE(QColor(list.pixel(focused.left() + 3, focused.center().y())), QColor(0, 128, 0));
    // More than 3 pixels with red and green above 230 show the light text on the green row.
    QVERIFY(countPixels(list, focused, [](QRgb p) { return qRed(p) > 230 && qGreen(p) > 230; })
            > 3);
    const QRect other = page->lstMonth->visualItemRect(page->lstMonth->item(5, 0));
    // An unfocused row, June, shows teal text.
    QVERIFY(countPixels(list, other, tealish) > 5);

    QStringList entries;
    // Separators are written as "-" so that the list shows where the menu is split.
    for (QAction *a : page->pm1->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(entries,
             (QStringList {"项目工程管理", "-", "导出晴雨表", "导入晴雨表", "-", "打印晴雨表",
                           "打印晴雨表和统计表", "-", "从备份恢复…"}));
    QCOMPARE(page->N1->objectName(), QStringLiteral("N1"));
    QCOMPARE(page->N8->text(), QStringLiteral("打印晴雨表和统计表"));
    // "菜单" pops the menu up below and left of the cursor.
    QTest::mouseClick(page->btn2, Qt::LeftButton);
    QTRY_VERIFY(page->pm1->isVisible());
    // Hidden again so that the open pop-up does not outlast the test.
    page->pm1->hide();
}

void TestWeatherPage::yearSpan_data()
{
    // The column's own comment uses an empty string for "no settings file"; yearSpan deletes the
    // file in that case.
    QTest::addColumn<QString>("settings"); // empty: no settings file
    QTest::addColumn<QStringList>("years");
    // A missing file, a missing key and a value that is not a number all give the same 2009 to
    // 2019 as a span of 5.
    QTest::newRow("no settings file") << QString() << QStringList {"2009", "2019"};
    QTest::newRow("no key") << QStringLiteral("[Skin]\nindex=2\n") << QStringList {"2009", "2019"};
    QTest::newRow("span 3") << QStringLiteral("[Year]\nYearSpan=3\n")
                            << QStringList {"2011", "2017"};
    // A span of 0 leaves only the current year.
    QTest::newRow("span 0") << QStringLiteral("[Year]\nYearSpan=0\n")
                            << QStringList {"2014", "2014"};
    QTest::newRow("not a number") << QStringLiteral("[Year]\nYearSpan=abc\n")
                                  << QStringList {"2009", "2019"};
    // A negative span leaves the year box empty.
    QTest::newRow("negative: empty") << QStringLiteral("[Year]\nYearSpan=-1\n") << QStringList {};
}

// Each row writes or removes the settings file before the page is made, then checks the year box
// that InitData fills.
void TestWeatherPage::yearSpan()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, years);
    fillStandardDatabase();
    if (settings.isEmpty())
        QFile::remove(m_root.filePath(QStringLiteral("System/NewSendConfig.ini")));
    else
        writeSettings(settings);
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    QCOMPARE(errors.errors, QStringList());
    // An empty expected list stands for the negative span.
    if (years.isEmpty()) {
        QCOMPARE(page->cbbYear->count(), 0);
        QCOMPARE(page->cbbYear->currentIndex(), -1);
        // No week list: no week numbers.
        QVERIFY(page->FsMonthWeekList.isEmpty());
        QCOMPARE(page->StringGrid1->cellDescription(1, 0), QString());
        const TWeatherCalendarGrid *grid = page->StringGrid1;
        // With no week list the week column of row 1 has no grey pixels, so no week number is
        // painted.
        QCOMPARE(countPixels(grabOf(page->StringGrid1), grid->cellRect(1, 0), greyish), 0);
        // The month is still shown.
        QCOMPARE(page->FMonth, 3);
        QVERIFY(page->FMonthWeather.find(7));
    } else {
        QCOMPARE(page->cbbYear->itemText(0), years.first());
        QCOMPARE(page->cbbYear->itemText(page->cbbYear->count() - 1), years.last());
        // The count follows from the ends: for span 3, 2017 minus 2011 plus 1 gives 7.
        QCOMPARE(page->cbbYear->count(), years.last().toInt() - years.first().toInt() + 1);
        QCOMPARE(page->cbbYear->currentText(), QStringLiteral("2014"));
        QCOMPARE(page->StringGrid1->cellDescription(1, 0), QStringLiteral("第9周"));
    }
    // The span is read at every refill.
    writeSettings(QStringLiteral("[Year]\nYearSpan=1\n"));
    page->AddComboBoxData();
    QCOMPARE(page->cbbYear->count(), 3);
    QCOMPARE(page->cbbYear->currentText(), QStringLiteral("2014"));
    QCOMPARE(errors.errors, QStringList());
}

// In 2014, April starts on a Tuesday, so its 1st sits in column 2, and its rows run 1–6, 7–13,
// 14–20, 21–27, 28–30, five in all. June starts on a Sunday (column 7) and its 30th opens a sixth
// row. February starts on a Saturday and December on a Monday, each with five rows.
void TestWeatherPage::monthChange_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("weekRows");
    // The current month selects today, the 20th, rather than the 1st.
    QTest::newRow("current month: today") << 3 << 20 << 4 << 4 << 6;
    QTest::newRow("April from a Tuesday: its 1st") << 4 << 1 << 1 << 2 << 5;
    QTest::newRow("June from a Sunday") << 6 << 1 << 1 << 7 << 6;
    QTest::newRow("February") << 2 << 1 << 1 << 6 << 5;
    QTest::newRow("December from a Monday") << 12 << 1 << 1 << 1 << 5;
}

// Each month is chosen with a mouse click on the month list, and the grid, the selection and the
// week labels must follow.
void TestWeatherPage::monthChange()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, weekRows);
    fillStandardDatabase();
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    // Away first, so the click below is always a change.
    page->lstMonth->setCurrentCell(month == 1 ? 1 : 0, 0);
    QTableWidget *list = page->lstMonth;
    const QRect rect = list->visualItemRect(list->item(month - 1, 0));
    // Clicking the row's centre picks that month, as a user would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(list->currentRow(), month - 1);
    QCOMPARE(page->FMonth, month);
    QCOMPARE(page->FSeleteDay, day);
    QCOMPARE(page->FSelectRow, row);
    QCOMPARE(page->FSelectCol, col);
    TWeatherCalendarGrid *grid = page->StringGrid1;
    QCOMPARE(grid->row(), row);
    QCOMPARE(grid->col(), col);
    QVERIFY(page->FCanRecord);
    // The grid has one header row above the week rows.
    QCOMPARE(grid->rowCount(), weekRows + 1);
    QCOMPARE(grid->cells.iMonth, month);
    QCOMPARE(grid->cells.dayAt(row, col), day);
    // The last row takes what is left after a month change.
    QCOMPARE(grid->rowHeight(weekRows), grid->height() - 32 - page->FDayHeight * (weekRows - 1));
    // Row 1's label comes from the 2014 week table entry for this month.
    QCOMPARE(grid->cellDescription(1, 0),
             WeekLabel(MonthWeeksOfYear(2014).value(QString::number(month)), 1));
    // The year's statistics stay.
    QCOMPARE(page->FWeatherRecords.at(3, 0), 3.5);
    QCOMPARE(errors.errors, QStringList());
}

// Arrow keys on the month list change the month, and SetMonthLocaleFocus picks a month by its
// number text.
void TestWeatherPage::monthListByKeyboard()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    page->lstMonth->setFocus();
    // One row down from March is April, which selects its 1st.
    QTest::keyClick(page->lstMonth, Qt::Key_Down);
    QCOMPARE(page->FMonth, 4);
    QCOMPARE(page->FSeleteDay, 1);
    QTest::keyClick(page->lstMonth, Qt::Key_Up);
    // Two rows up from April is February.
    QTest::keyClick(page->lstMonth, Qt::Key_Up);
    QCOMPARE(page->FMonth, 2);
    page->SetMonthLocaleFocus(QStringLiteral("12"));
    QCOMPARE(page->FMonth, 12);
    // No row holds "13": the list loses its current row, and the page stays on December.
    page->SetMonthLocaleFocus(QStringLiteral("13"));
    QCOMPARE(page->lstMonth->currentRow(), -1);
    QCOMPARE(page->FMonth, 12);
}

// March 2015 starts on a Sunday, so its rows run 1, 2–8, 9–15, 16–22, and row 4, column 4, the
// Thursday, holds the 19th.
void TestWeatherPage::currentMonthInAnotherYear()
{
    fillStandardDatabase();
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    // Choosing 2015 in the box reloads the grid and the counts for that year.
    page->cbbYear->setCurrentIndex(page->cbbYear->findText(QStringLiteral("2015")));
    QCOMPARE(page->FYear, 2015);
    // The stored cell (4, 4) stays selected; the rule takes the day now there.
    QCOMPARE(page->StringGrid1->row(), 4);
    QCOMPARE(page->StringGrid1->col(), 4);
    QCOMPARE(page->FSeleteDay, 19);
    QVERIFY(page->FCanRecord);
    QCOMPARE(page->StringGrid1->cells.iYear, 2015);
    QCOMPARE(page->StringGrid1->cellDescription(1, 0), QStringLiteral("第9周"));
    // Recounted for 2015.
    QCOMPARE(page->FWeatherRecords.at(3, 0), 0.0);
    QCOMPARE(page->FWeatherRecords.at(3, 3), 1.0);
    // Model column 4 is March and model row 5 is code 3: the table shows the same 1.
    QCOMPARE(page->Cell1->model().cell(4, 5).number, 1.0);
    // The year variant: every week row has the day height.
    for (int r = 1; r < page->StringGrid1->rowCount(); ++r)
        QCOMPARE(page->StringGrid1->rowHeight(r), page->FDayHeight);

    // Choosing the current month again selects today's day number in the shown year.
    page->lstMonth->setCurrentCell(3, 0);
    QCOMPARE(page->FSeleteDay, 1);
    // Coming back to March selects day 20 in 2015, placed where SelectedCellForDay puts it.
    page->lstMonth->setCurrentCell(2, 0);
    QCOMPARE(page->FSeleteDay, 20);
    QCOMPARE((TGridCell {page->FSelectRow, page->FSelectCol}), SelectedCellForDay(2015, 3, 20));
    QCOMPARE(page->StringGrid1->cells.dayAt(page->StringGrid1->row(), page->StringGrid1->col()),
             20);
    QCOMPARE(errors.errors, QStringList());
}

// Moves from a six-row March to a five-row one and back, checking where the selection lands.
void TestWeatherPage::yearChangeKeepsTheCellPosition()
{
    fillStandardDatabase();
    // The 31st sits in row 6; March 2016 has only 5 rows.
    auto page = makePage(QDate(2014, 3, 31));
    ErrorCollector errors;
    page->InitData();
    QCOMPARE(page->FSelectRow, 6);
    QCOMPARE(page->FSelectCol, 1);
    // March 2016 starts on a Tuesday: rows 1–6, 7–13, 14–20, 21–27, 28–31, so five week rows.
    page->cbbYear->setCurrentIndex(page->cbbYear->findText(QStringLiteral("2016")));
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(page->StringGrid1->rowCount(), 6);
    // Row 6 no longer exists and the selection falls to row 5, the last, keeping Monday: the 28th.
    QCOMPARE(page->StringGrid1->row(), 5);
    QCOMPARE(page->StringGrid1->col(), 1);
    QCOMPARE(page->FSeleteDay, 28);
    QVERIFY(page->FCanRecord);
    // Back to the current year: the selected day stays what the cell holds.
    page->cbbYear->setCurrentIndex(page->cbbYear->findText(QStringLiteral("2014")));
    QCOMPARE(page->StringGrid1->row(), 6);
    QCOMPARE(page->FSeleteDay, 31);
}

// A project change reloads the month's weather and the counts, and puts back the selection stored
// at the last month change.
void TestWeatherPage::projectChange()
{
    fillStandardDatabase();
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    // A user's choice of the 7th, in row 2, column 5.
    page->StringGrid1->selectCellByUser(2, 5); // the 7th
    QCOMPARE(page->FSeleteDay, 7);
    // Index 1 is project 5, the second by ID.
    page->cbbProjectName->setCurrentIndex(1);
    QCOMPARE(page->FCurrProjectID, 5);
    QCOMPARE(page->FMonthWeather.find(7)->am, 5);
    // Project 5 has only the 7th, so the 8th that project 2 recorded is gone.
    QVERIFY(!page->FMonthWeather.find(8));
    // Project 5's 7th is 5/5, one whole day of code 5 in March. 晴 drops to 0 because project 2's
    // records no longer count.
    QCOMPARE(page->FWeatherRecords.at(3, 5), 1.0);
    QCOMPARE(page->FWeatherRecords.at(3, 0), 0.0);
    QCOMPARE(page->Cell1->model().cell(4, 7).number, 1.0);
    // The stored cell of the month change comes back.
    QCOMPARE(page->StringGrid1->row(), 4);
    QCOMPARE(page->StringGrid1->col(), 4);
    QCOMPARE(page->FSeleteDay, 20);
    page->cbbProjectName->setCurrentIndex(2);
    QCOMPARE(page->FCurrProjectID, 9);
    // Project 9 has no records, so its yearly total for code 5 is 0.
    QCOMPARE(page->FWeatherRecords.at(13, 5), 0.0);
    QCOMPARE(errors.errors, QStringList());
}

// A log with the schema but no projects: the page stays quiet and shows empty counts. It later
// follows projects that appear and vanish.
void TestWeatherPage::noProjects()
{
    weathertest::createDatabase(dbPath());
    auto page = makePage();
    ErrorCollector errors;
    BoxAnswerer boxes;
    page->InitData();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(page->cbbProjectName->count(), 0);
    QCOMPARE(page->cbbProjectName->currentIndex(), -1);
    QCOMPARE(page->FCurrProjectID, 0);
    QCOMPARE(page->StringGrid1->cells.iDay, 31);
    // FWeatherRecords is indexed by month (1–12, 13 for the year) and code (0–5). The model takes
    // the column first, i + 1, then the row, k + 2, past the name column and the header row.
    for (int i = 1; i <= 13; ++i) {
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(page->FWeatherRecords.at(i, k), 0.0);
            QCOMPARE(page->Cell1->model().cell(i + 1, k + 2).kind, SheetCell::Number);
            QCOMPARE(page->Cell1->model().cell(i + 1, k + 2).number, 0.0);
        }
    }
    // A project that was listed and then removed is not shown any longer.
    {
        Db db(dbPath());
        db.project(1, QStringLiteral("甲"));
        db.record(1, 1, QStringLiteral("2014-03-20"), 2, 2);
    }
    // The refill finds project 1 and loads its record on the 20th.
    page->AddComboBoxData();
    QCOMPARE(page->FCurrProjectID, 1);
    QVERIFY(page->FMonthWeather.find(20));
    // Only the projects are deleted; project 1's record stays in WeatherRecord.
    Db(dbPath()).exec(QStringLiteral("delete from ProjectInfo"));
    page->AddComboBoxData();
    QCOMPARE(page->cbbProjectName->count(), 0);
    QCOMPARE(page->FCurrProjectID, 0);
    // With no project the record is no longer shown. Code 2's year total, which its 2/2 would have
    // made 1, is 0.
    QVERIFY(!page->FMonthWeather.find(20));
    QCOMPARE(page->FWeatherRecords.at(13, 2), 0.0);
    QCOMPARE(errors.errors, QStringList());
}

// Clicks on cells that hold no day are taken as the current cell, but they block recording and
// leave the selected day as it was.
void TestWeatherPage::selectionRule()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    TWeatherCalendarGrid *grid = page->StringGrid1;
    // Built after InitData, since initialisation shows no boxes here.
    BoxAnswerer boxes;
    // Before the 1st: no day.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 1).center());
    QCOMPARE(grid->row(), 1);
    QCOMPARE(grid->col(), 1);
    QVERIFY(!page->FCanRecord);
    // The selected day stays the 20th although the cell has moved.
    QCOMPARE(page->FSeleteDay, 20);
    QTest::mouseClick(page->btn1, Qt::LeftButton);
    QCOMPARE(boxes.texts, QStringList {"提示|请先选择记录天气的具体日期！"});
    // A double click on a cell without a day refuses the same way, adding a second box.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 1).center());
    QCOMPARE(boxes.texts.size(), 2);
    // After the last day.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(6, 3).center());
    QVERIFY(!page->FCanRecord);
    // A day.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 5).center());
    QVERIFY(page->FCanRecord);
    QCOMPARE(page->FSeleteDay, 7);
    QCOMPARE(grid->selectedDay(), 7);
    // No refusal: the entry dialog opens for the day (closed here without saving).
    QDate opened;
    {
        // whenModal deals with the dialog while it is open. The braces end the helper before the
        // dialog's date is checked.
        const auto entry = dialogtest::whenModal<TfrmWeatherChoice>([&](TfrmWeatherChoice *d) {
            opened = d->dtpDate->date();
            d->close();
        });
        QTest::mouseClick(page->btn1, Qt::LeftButton);
        // came() confirms the dialog opened; a refusal would have shown a box instead.
        QVERIFY(entry.came());
    }
    QCOMPARE(opened, QDate(2014, 3, 7));
    // Still 2: the valid day caused no box.
    QCOMPARE(boxes.texts.size(), 2);
    // Fixed cells are not selected.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, 3).center());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(3, 0).center());
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->col(), 5);
}

// Checks painting by pixel colour in boxes placed at fixed offsets inside the cells, on the
// six-row March.
void TestWeatherPage::painting()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    TWeatherCalendarGrid *grid = page->StringGrid1;
    const QImage image = grabOf(grid);
    // The day number's box: 20 right and 13 down from the cell's corner, 14 by 12.
    auto numberBox = [&](int r, int c) {
        const QRect cell = grid->cellRect(r, c);
        return QRect(cell.left() + 20, cell.top() + 13, 14, 12);
    };
    // Six rows: morning at T + 4, afternoon at T + 20.
    auto nameBox = [&](int r, int c, int dy) {
        const QRect cell = grid->cellRect(r, c);
        return QRect(cell.left() + 60, cell.top() + dy, 13, 13);
    };
    // 7th, Friday, 晴/雨: teal number and both names.
    QVERIFY(countPixels(image, numberBox(2, 5), tealish) > 5);
    QVERIFY(countPixels(image, nameBox(2, 5, 4), tealish) > 5);
    QVERIFY(countPixels(image, nameBox(2, 5, 20), tealish) > 5);
    // 8th, a recorded Saturday: teal, not red.
    QVERIFY(countPixels(image, numberBox(2, 6), tealish) > 3);
    // A recorded Saturday does not get the red of an unrecorded weekend day.
    QCOMPARE(countPixels(image, numberBox(2, 6), reddish), 0);
    // 9th, a Sunday recorded with no weather: teal number, no names.
    QVERIFY(countPixels(image, numberBox(2, 7), tealish) > 3);
    // -1/-1: the day counts as recorded, so its number is teal, but no name is drawn for either
    // half.
    QCOMPARE(countPixels(image, nameBox(2, 7, 4).united(nameBox(2, 7, 20)), tealish), 0);
    // 15th, an unrecorded Saturday: red; 12th, an unrecorded Wednesday: teal, no names.
    QVERIFY(countPixels(image, numberBox(3, 6), reddish) > 5);
    QCOMPARE(countPixels(image, numberBox(3, 6), tealish), 0);
    // An unrecorded weekday stays teal.
    QVERIFY(countPixels(image, numberBox(3, 3), tealish) > 5);
    QCOMPARE(countPixels(image, nameBox(3, 3, 4).united(nameBox(3, 3, 20)), tealish), 0);
    // The selected day (20th) has a purple outline; others have none.
    const QRect selected = grid->cellRect(4, 4);
    const QColor purple(128, 0, 128);
    QCOMPARE(QColor(image.pixel(selected.left(), selected.center().y())), purple);
    QCOMPARE(QColor(image.pixel(selected.right(), selected.center().y())), purple);
    QCOMPARE(QColor(image.pixel(selected.center().x(), selected.top())), purple);
    QCOMPARE(QColor(image.pixel(selected.center().x(), selected.bottom())), purple);
    const QRect other = grid->cellRect(4, 5);
    // The 21st, next right, has no purple on its left edge.
    QVERIFY(QColor(image.pixel(other.left(), other.center().y())) != purple);
    // Header texts in teal at (L + 35, T + 4), the week column's at (L + 20, T + 4).
    for (int c = 0; c < 8; ++c) {
        const QRect h = grid->cellRect(0, c);
        QVERIFY(countPixels(image, QRect(h.left() + (c ? 35 : 20), h.top() + 4, 12, 12), tealish)
                > 5);
    }
    // Week numbers in grey at (L + 12, T + 13).
    const QRect week = grid->cellRect(1, 0);
    QVERIFY(countPixels(image, QRect(week.left() + 12, week.top() + 13, 34, 12), greyish) > 10);
    // Grid lines between the cells.
    QCOMPARE(
        QColor(image.pixel(grid->cellRect(2, 2).left() - 1, grid->cellRect(2, 2).center().y())),
        TWeatherCalendarGrid::GridLine);
}

// Five week rows are taller than six would be, so the names sit lower in the cell.
void TestWeatherPage::paintingFiveRows()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    // April starts on a Tuesday, so the 2nd is a Wednesday in row 1, column 3.
    page->lstMonth->setCurrentCell(3, 0); // April 2014: five rows
    TWeatherCalendarGrid *grid = page->StringGrid1;
    QCOMPARE(grid->rowCount(), 6);
    const QImage image = grabOf(grid);
    // 2nd April, afternoon only: morning at T + 6 empty, afternoon at T + 24.
    const QRect cell = grid->cellRect(1, 3);
    // Morning box at top + 6 and afternoon box at top + 24, against 4 and 20 in six-row months.
    QCOMPARE(countPixels(image, QRect(cell.left() + 60, cell.top() + 6, 13, 13), tealish), 0);
    QVERIFY(countPixels(image, QRect(cell.left() + 60, cell.top() + 24, 13, 13), tealish) > 5);
    // A morning of -1 reads as 无 in the cell's description.
    QCOMPARE(grid->cellDescription(1, 3), QStringLiteral("2014年4月2日 星期三，上午无，下午雨"));
}

// Starting at the 20th (row 4, column 4), each key moves the cell and the selection rule follows.
void TestWeatherPage::keyboard()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    TWeatherCalendarGrid *grid = page->StringGrid1;
    // The grid is reached with Tab from the month list before it.
    page->lstMonth->setFocus();
    QVERIFY(page->lstMonth->hasFocus());
    // Tab from the month list gives focus to the grid, the next in focus order.
    QTest::keyClick(page->lstMonth, Qt::Key_Tab);
    QVERIFY(grid->hasFocus());
    // Right: the 21st. Up: row 3, column 5, the 14th. Home: column 1, the 10th.
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(page->FSeleteDay, 21);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(page->FSeleteDay, 14);
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(page->FSeleteDay, 10);
    // Left from column 1 does not enter the week column.
    QTest::keyClick(grid, Qt::Key_Left); // stays in the day columns
    QCOMPARE(grid->col(), 1);
    // End: column 7, the 16th.
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(page->FSeleteDay, 16);
    // PageDown goes to the last row, 6. Its Sunday lies past the 31st, so recording is blocked and
    // the day stays 16.
    QTest::keyClick(grid, Qt::Key_PageDown);
    QCOMPARE(grid->row(), 6);
    QVERIFY(!page->FCanRecord);
    QCOMPARE(page->FSeleteDay, 16);
    BoxAnswerer boxes;
    // Return on a cell with no day shows the same refusal as the button.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(boxes.texts, QStringList {"提示|请先选择记录天气的具体日期！"});
    // PageUp goes to row 1, Sunday the 2nd; Down then gives the 9th.
    QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(grid->row(), 1);
    QCOMPARE(page->FSeleteDay, 2);
    QVERIFY(page->FCanRecord);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(page->FSeleteDay, 9);
}

// The grid appears to assistive technology as a table of 7 by 8 cells, with headers, descriptions,
// states, places and a press action.
void TestWeatherPage::accessibility()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    TWeatherCalendarGrid *grid = page->StringGrid1;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("2014年3月 日历"));
    // Seven rows of eight columns: 56 children.
    QCOMPARE(table->childCount(), 7 * 8);
    // Children are in reading order, so cell (r, c) is child r * 8 + c.
    auto cell = [&](int r, int c) { return table->child(r * 8 + c); };
    QCOMPARE(cell(0, 1)->role(), QAccessible::ColumnHeader);
    QCOMPARE(cell(0, 1)->text(QAccessible::Name), QStringLiteral("星期一"));
    QCOMPARE(cell(1, 0)->role(), QAccessible::RowHeader);
    QCOMPARE(cell(1, 0)->text(QAccessible::Name), QStringLiteral("第9周"));
    QCOMPARE(cell(2, 5)->role(), QAccessible::Cell);
    QCOMPARE(cell(2, 5)->text(QAccessible::Name),
             QStringLiteral("2014年3月7日 星期五，上午晴，下午雨"));
    QCOMPARE(cell(3, 6)->text(QAccessible::Name), QStringLiteral("2014年3月15日 星期六，未记录"));
    // A cell without a day reads 无日期.
    QCOMPARE(cell(1, 1)->text(QAccessible::Name), QStringLiteral("无日期"));
    QCOMPARE(cell(2, 5)->parent(), table);
    QCOMPARE(table->indexOfChild(cell(2, 5)), 2 * 8 + 5);
    // Only the current cell, the 20th, is marked selected.
    QVERIFY(cell(4, 4)->state().selected);
    QVERIFY(!cell(2, 5)->state().selected);
    QVERIFY(cell(2, 5)->state().selectable);
    const QRect r = grid->cellRect(2, 5);
    // Cell rectangles are in global screen coordinates.
    QCOMPARE(cell(2, 5)->rect(), QRect(grid->mapToGlobal(r.topLeft()), r.size()));
    QCOMPARE(table->childAt(cell(2, 5)->rect().center().x(), cell(2, 5)->rect().center().y()),
             cell(2, 5));
    // Press: the cell becomes current and the selection rule runs.
    QAccessibleActionInterface *action = cell(2, 5)->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
    // Pressing moves the current cell, runs the selection rule and gives the grid focus.
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->col(), 5);
    QCOMPARE(page->FSeleteDay, 7);
    QVERIFY(page->FCanRecord);
    QVERIFY(grid->hasFocus());
    QVERIFY(cell(2, 5)->state().selected);
    QVERIFY(cell(2, 5)->state().focused);
    QCOMPARE(table->focusChild(), cell(2, 5));
    // Header cells offer no actions.
    QVERIFY(cell(0, 3)->actionInterface()->actionNames().isEmpty());
    // A shorter month drops the rows it lacks.
    page->lstMonth->setCurrentCell(3, 0);
    QCOMPARE(table->childCount(), 6 * 8);
    QVERIFY(!table->child(6 * 8));
    // The boxes carry their names.
    QCOMPARE(page->cbbYear->accessibleName(), QStringLiteral("年度"));
    QCOMPARE(page->cbbProjectName->accessibleName(), QStringLiteral("项目名称"));
    QCOMPARE(QAccessible::queryAccessibleInterface(page->lstMonth)->text(QAccessible::Name),
             QStringLiteral("月份"));
}

// A screen reader reads the table as a table: its size, each cell's text, and each count's
// month and weather kind as its headers.
void TestWeatherPage::statisticsTableIsAccessible()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(page->Cell1);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("全年天气统计"));
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    // 7 rows (the header and six codes) by 14 columns (the name column, twelve months and the
    // year).
    QCOMPARE(table->rowCount(), 7);
    QCOMPARE(table->columnCount(), 14);
    QCOMPARE(iface->childCount(), 7 * 14);
    QCOMPARE(table->columnDescription(3), QStringLiteral("三月"));
    QCOMPARE(table->rowDescription(1), QStringLiteral("晴"));

    // 晴 in March: 3.5 days.
    QAccessibleInterface *cell = table->cellAt(1, 3);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("3.5"));
    QAccessibleTableCellInterface *c = cell->tableCellInterface();
    QCOMPARE(c->rowIndex(), 1);
    QCOMPARE(c->columnIndex(), 3);
    QCOMPARE(c->rowExtent(), 1);
    QCOMPARE(c->columnExtent(), 1);
    QCOMPARE(c->table(), iface);
    const auto columnHeaders = c->columnHeaderCells();
    const auto rowHeaders = c->rowHeaderCells();
    QCOMPARE(columnHeaders.size(), 1);
    QCOMPARE(rowHeaders.size(), 1);
    QCOMPARE(columnHeaders.first()->text(QAccessible::Name), QStringLiteral("三月"));
    QCOMPARE(columnHeaders.first()->role(), QAccessible::ColumnHeader);
    QCOMPARE(rowHeaders.first()->text(QAccessible::Name), QStringLiteral("晴"));
    QCOMPARE(rowHeaders.first()->role(), QAccessible::RowHeader);
    // The last cell is the year total for code 5: no project 2 record has it.
    QCOMPARE(table->cellAt(6, 13)->text(QAccessible::Name), QStringLiteral("0"));
    QCOMPARE(table->cellAt(0, 13)->text(QAccessible::Name), QStringLiteral("全年合计"));
    // One past either end gives no cell.
    QVERIFY(!table->cellAt(7, 0));
    QVERIFY(!table->cellAt(0, 14));
    // Children and cells are one and the same, in reading order.
    QCOMPARE(iface->indexOfChild(cell), 1 * 14 + 3);
    QCOMPARE(iface->child(1 * 14 + 3), cell);

    // Its place on the screen is where the control paints it.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QRect r = cell->rect();
    QVERIFY(!r.isEmpty());
    QVERIFY(page->Cell1->rect().contains(
        QRect(page->Cell1->mapFromGlobal(r.topLeft()), r.size())));
    QCOMPARE(iface->childAt(r.center().x(), r.center().y()), cell);

    // A count changed by a new record reads anew.
    page->FCurrProjectID = 0;
    page->CountCellData();
    QCOMPARE(table->cellAt(1, 3)->text(QAccessible::Name), QStringLiteral("0"));
}

// The 菜单 pop-up is on the accessibility tree as the menu of its button, with its entries.
void TestWeatherPage::menuIsAnAccessibleMenu()
{
    auto page = makePage();
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(page->btn2);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::PushButton);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("菜单"));
    // The button announces that it has a pop-up.
    QVERIFY(button->state().hasPopup);
    QVERIFY(button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // The menu is the button's only child.
    QCOMPARE(button->childCount(), 1);
    QAccessibleInterface *menu = button->child(0);
    QVERIFY(menu);
    QCOMPARE(menu->object(), page->pm1);
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QCOMPARE(button->indexOfChild(menu), 0);
    // Reached from the page down: the tree holds it.
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(page.get());
    bool found = false;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i,
                                                                  int depth) {
        // The depth limit of 12 stops the walk on very deep or looping trees, and found stops it
        // once the menu is seen.
        if (!i || depth > 12 || found)
            return;
        if (i->object() == page->pm1)
            found = true;
        for (int k = 0; k < i->childCount(); ++k)
            walk(i->child(k), depth + 1);
    };
    walk(top, 0);
    QVERIFY(found);

    QStringList entries;
    // Only MenuItem children are kept, so the three separators drop out: 6 of the 9 actions.
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->role() == QAccessible::MenuItem)
            entries << menu->child(i)->text(QAccessible::Name);
    QCOMPARE(entries, (QStringList {"项目工程管理", "导出晴雨表", "导入晴雨表", "打印晴雨表",
                                    "打印晴雨表和统计表", "从备份恢复…"}));

    // Pressed the way assistive technology presses it, the menu opens and shows so.
    QVERIFY(menu->state().invisible);
    // The accessible press opens the pop-up just as a mouse click does.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(page->pm1->isVisible());
    QVERIFY(button->state().expanded);
    QVERIFY(!menu->state().invisible);
    page->pm1->hide();
}

// The top bar's labels keep clear of their boxes, and every month name fits its row.
void TestWeatherPage::topBarAndMonthTextsFit()
{
    auto page = makePage();
    page->resize(899, 483);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // At least 2 pixels between each label and its box.
    QVERIFY(page->lblProjectName->geometry().right() < page->cbbProjectName->x() - 2);
    QVERIFY(page->lblYear->geometry().right() < page->cbbYear->x() - 2);
    const QFontMetrics labelMetrics(page->lblProjectName->font());
    // The label's own text width, not only its widget's geometry, must end before the box.
    QVERIFY(page->lblProjectName->x() + labelMetrics.horizontalAdvance(page->lblProjectName->text())
            < page->cbbProjectName->x() - 2);

    const QFontMetrics metrics(page->lstMonth->font());
    // Each of the 12 rows must be high enough for the font and wide enough for the month name.
    for (int r = 0; r < 12; ++r) {
        const QString name = page->lstMonth->item(r, 0)->text();
        const QRect row = page->lstMonth->visualItemRect(page->lstMonth->item(r, 0));
        QVERIFY2(row.height() >= metrics.height(),
                 qPrintable(QStringLiteral("%1: row %2 high, text %3")
                                .arg(name)
                                .arg(row.height())
                                .arg(metrics.height())));
        // The row's width must hold the name's horizontal advance.
        QVERIFY(row.width() >= metrics.horizontalAdvance(name));
        // The row lies inside the list: nothing of 十二月 is cut by the list's edge.
        QVERIFY(page->lstMonth->viewport()->rect().contains(row));
    }
}

// Checks the statistics table's layout, styles and the counts it holds for project 2 in 2014.
void TestWeatherPage::statisticsTable()
{
    fillStandardDatabase();
    auto page = makePage();
    page->InitData();
    TCellControl *table = page->Cell1;
    const SheetModel &m = table->model();
    QCOMPARE(table->GetCols(0), 15);
    QCOMPARE(table->GetRows(0), 8);
    QVERIFY(!m.showSheetLabel);
    QVERIFY(!m.showHScroll);
    QVERIFY(!m.showTopLabel);
    QVERIFY(!m.showSideLabel);
    QCOMPARE(m.printOrient, 1);
    QVERIFY(m.readOnly);
    QCOMPARE(m.gridLineColor(), QColor(192, 192, 192));
    // Cell colours are stored as palette indices, so the teal's index is looked up once.
    const int teal = table->FindColorIndex(QColor(0, 128, 128), 0);
    QVERIFY(teal >= 0);

    QStringList header;
    // Model row 1, columns 1 to 14, is the header.
    for (int c = 1; c <= 14; ++c) {
        header << m.cell(c, 1).text;
        QCOMPARE(m.cell(c, 1).align, 36);
        QCOMPARE(m.cell(c, 1).textColor, teal);
    }
    QCOMPARE(header,
             (QStringList {"单位:天", "一月", "二月", "三月", "四月", "五月", "六月", "七月",
                           "八月", "九月", "十月", "十一月", "十二月", "全年合计"}));
    QCOMPARE(m.rowHeight(1), 23);
    // Column 1, rows 2 to 7, holds the six weather names with their pictures.
    for (int code = 0; code < 6; ++code) {
        const SheetCell &name = m.cell(1, code + 2);
        QCOMPARE(name.text, ChangeToWeather(code) + QStringLiteral("  "));
        QCOMPARE(name.align, 34);
        QCOMPARE(name.textColor, teal);
        QVERIFY2(name.image >= 0, "the weather picture is shown");
        QCOMPARE(name.imageStyle, 0);
        QCOMPARE(name.imageHAlign, 0);
        QCOMPARE(name.imageVAlign, 2);
        QCOMPARE(m.rowHeight(code + 2), 25);
    }
    QCOMPARE(m.columnWidth(1), 160);
    // The thirteen count columns share the printable width left after the 160-pixel name column;
    // FitColumnWidths works out each width.
    const QList<int> fitted
        = FitColumnWidths(QList<int>(13, SheetModel::DefaultColumnWidth),
                          m.paperWidth() - m.margin(0) - m.margin(2) - 160, 316);
    for (int c = 2; c <= 14; ++c)
        QCOMPARE(m.columnWidth(c), fitted[c - 2]);
    // The first cell's left border and the last cell's bottom border are each 1 wide.
    QCOMPARE(m.cell(1, 1).left.size, 1);
    QCOMPARE(m.cell(14, 7).bottom.size, 1);

    // Counts of project 2, 2014: 晴 3.5, 阴 1 and 雨 0.5 in March, 雨 0.5 in April.
    for (int i = 1; i <= 13; ++i) {
        for (int k = 0; k < 6; ++k) {
            double expected = 0;
            if (k == 0 && (i == 3 || i == 13))
                expected = 3.5;
            else if (k == 1 && (i == 3 || i == 13))
                expected = 1;
            else if (k == 2 && (i == 3 || i == 4))
                expected = 0.5;
            else if (k == 2 && i == 13)
                expected = 1;
            const SheetCell &c = m.cell(i + 1, k + 2);
            QCOMPARE(c.kind, SheetCell::Number);
            QCOMPARE(c.number, expected);
            QCOMPARE(c.align, 36);
            QCOMPARE(c.textColor, teal);
        }
    }
    // A number with a fraction is shown as "3.5".
    QCOMPARE(SheetModel::displayText(m.cell(4, 2)), QStringLiteral("3.5"));

    // What it paints: teal figures and the light grey grid.
    const QImage image = grabOf(table->viewport());
    // Unscrolled coordinates of March's column and the 晴 row.
    const int x3 = m.columnX(4, false), y2 = m.rowY(2, false);
    QVERIFY(countPixels(image, QRect(x3, y2, m.columnWidth(4), 25), tealish) > 5);
    QVERIFY(countPixels(image, QRect(0, y2, 160, 25), tealish) > 5);
}

// Repeats what saving a day does, then checks that grid and table show it at once.
void TestWeatherPage::recordedDayShowsAtOnce()
{
    fillStandardDatabase();
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    // What saving a day does: the row is written, the month re-read, the table recounted.
    const QSqlDatabase db = page->Unicon1();
    // A new row for today, 3/4, through the page's own connection.
    RunStatement(db,
                 QStringLiteral("insert into WeatherRecord(WeatherID, ProjectID, WeatherDate, "
                                "Am, Pm) values(?, ?, ?, ?, ?)"),
                 {NextWeatherID(db), 2, WeatherDateText(kToday), 3, 4});
    // The order matters: the month is reread before repainting, and the table is recounted
    // separately.
    page->GetCurrentMonthWeatherData();
    page->RepaintGrid();
    page->CountCellData();
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，上午雪，下午雾"));
    // Half a day of code 3 in March, half a day of code 4 in the year total.
    QCOMPARE(page->Cell1->model().cell(4, 5).number, 0.5);
    QCOMPARE(page->Cell1->model().cell(14, 6).number, 0.5);
    const QImage image = grabOf(page->StringGrid1);
    const QRect cell = page->StringGrid1->cellRect(4, 4);
    // The morning name now shows on today's cell.
    QVERIFY(countPixels(image, QRect(cell.left() + 60, cell.top() + 4, 13, 13), tealish) > 5);
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherPage::projectsChangedBetweenIdleAndOpening_data()
{
    QTest::addColumn<QString>("change"); // before the page is opened; empty: none
    QTest::addColumn<bool>("ownConnection"); // through the page's own connection, else another program
    // Each entry is written "name=ID" for comparison.
    QTest::addColumn<QStringList>("shown");
    // Changes made through another connection after the idle fill must still be shown when the
    // page opens.
    QTest::newRow("renamed") << "update ProjectInfo set ProjectName = '隧道二期' where ProjectID = 5"
                             << false << QStringList {"大桥 'A' 50% C:\\二期=2", "隧道二期=5", "公路=9"};
    QTest::newRow("renumbered") << "update ProjectInfo set ProjectID = 7 where ProjectID = 9"
                                << false << QStringList {"大桥 'A' 50% C:\\二期=2", "隧道=5", "公路=7"};
    QTest::newRow("added") << "insert into ProjectInfo values(12, '', '新项目', '工地')"
                           << false << QStringList {"大桥 'A' 50% C:\\二期=2", "隧道=5", "公路=9",
                                           "新项目=12"};
    QTest::newRow("deleted") << "delete from ProjectInfo where ProjectID = 2"
                             << false << QStringList {"隧道=5", "公路=9"};
    QTest::newRow("renamed through the page's connection")
        << "update ProjectInfo set ProjectName = '隧道二期' where ProjectID = 5" << true
        << QStringList {"大桥 'A' 50% C:\\二期=2", "隧道二期=5", "公路=9"};
    QTest::newRow("unchanged") << QString() << false
                               << QStringList {"大桥 'A' 50% C:\\二期=2", "隧道=5", "公路=9"};
}

// The box filled while idle is refreshed when InitData opens the page.
void TestWeatherPage::projectsChangedBetweenIdleAndOpening()
{
    QFETCH(QString, change);
    QFETCH(bool, ownConnection);
    QFETCH(QStringList, shown);
    fillStandardDatabase();
    auto page = makePage();
    // The box is filled ahead, when the program is idle ...
    page->PrepareWhenIdle();
    QCOMPARE(page->cbbProjectName->count(), 3);
    if (ownConnection) {
        // Passing false to database() fetches the page's connection without opening it again.
        QSqlQuery query(QSqlDatabase::database(page->Unicon1Name(), false));
        QVERIFY2(query.exec(change), qPrintable(query.lastError().text()));
    } else if (!change.isEmpty()) {
        Db db(dbPath());
        db.exec(change);
    }
    // ... and shows the projects as they are when the page is opened.
    page->InitData();
    QStringList names;
    for (int i = 0; i < page->cbbProjectName->count(); ++i)
        names << page->cbbProjectName->itemText(i) + u'=' + page->cbbProjectName->itemData(i).toString();
    QCOMPARE(names, shown);
    // The current project is the first entry's ID, taken after the last '=': 5 in "deleted".
    QCOMPARE(page->FCurrProjectID, shown.first().section(u'=', -1).toInt());
}

// The first project's counts of the year are read ahead when idle too: a day saved before the
// page is opened, by another program or through the page's own connection, is counted.
void TestWeatherPage::countsChangedBetweenIdleAndOpening_data()
{
    QTest::addColumn<int>("savedBy"); // 0: nobody, 1: another program, 2: the page's connection
    QTest::addColumn<double>("snowInMarch");
    QTest::newRow("unchanged") << 0 << 0.0;
    QTest::newRow("another program") << 1 << 1.0;
    QTest::newRow("the page's own connection") << 2 << 1.0;
}

void TestWeatherPage::countsChangedBetweenIdleAndOpening()
{
    QFETCH(int, savedBy);
    QFETCH(double, snowInMarch);
    fillStandardDatabase();
    auto page = makePage();
    page->PrepareWhenIdle();
    // Record 100 for project 2 on 10 March, 3/3, one whole day of code 3.
    const QString save = QStringLiteral(
        "insert into WeatherRecord values(100, 2, '2014-03-10', 3, 3)");
    if (savedBy == 1) {
        Db db(dbPath());
        db.exec(save);
    } else if (savedBy == 2) {
        QSqlQuery query(QSqlDatabase::database(page->Unicon1Name(), false));
        QVERIFY2(query.exec(save), qPrintable(query.lastError().text()));
    }
    page->InitData();
    QCOMPARE(page->FCurrProjectID, 2);
    QCOMPARE(page->FYear, 2014);
    // 1.0 when a save came before opening, whoever made it; otherwise 0.
    QCOMPARE(page->FWeatherRecords.at(3, 3), snowInMarch);
    // What was there before is counted either way (晴 on 3, 4 and 5 March, and the 7th's
    // morning).
    QCOMPARE(page->FWeatherRecords.at(3, 0), 3.5);
}

void TestWeatherPage::brokenDatabase_data()
{
    // A null array means no file is written; any other content is written as the log.
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a database") << QByteArray("not a database, just text 晴雨表\n");
}

// With no log or a file that is not a database, the page reports once at opening, still sets
// itself up, and afterwards reports each action.
void TestWeatherPage::brokenDatabase()
{
    QFETCH(QByteArray, content);
    // isNull, not isEmpty, separates "no file" from content.
    if (!content.isNull()) {
        QFile f(dbPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto page = makePage();
    ErrorCollector errors;
    BoxAnswerer boxes;
    // Opening the log ahead, while the program is idle, says nothing: the user is told when
    // opening the page.
    page->PrepareWhenIdle();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(errors.errors, QStringList());
    page->InitData();
    // Told once, and the page is set up all the same.
    QCOMPARE(boxes.texts, QStringList {"系统提示|数据库联接失败!"});
    QCOMPARE(errors.errors, QStringList());
    QVERIFY(!page->Unicon1().isOpen());
    QVERIFY(!page->FbFirstInit);
    // Years, the grid and the selection do not need the log, so they are set up as usual.
    QCOMPARE(page->cbbYear->count(), 11);
    QCOMPARE(page->cbbProjectName->count(), 0);
    QCOMPARE(page->FCurrProjectID, 0);
    QCOMPARE(page->StringGrid1->rowCount(), 7);
    QCOMPARE(page->FSeleteDay, 20);
    QCOMPARE(page->Cell1->model().cell(14, 7).number, 0.0);
    QCOMPARE(page->StringGrid1->cellDescription(1, 0), QStringLiteral("第9周"));

    // Every later action says clearly what is wrong, once, and still does its part.
    page->lstMonth->setCurrentCell(3, 0);
    QCOMPARE(errors.errors.size(), 1);
    QVERIFY2(errors.errors[0].contains(QStringLiteral("没有打开")), qPrintable(errors.errors[0]));
    QVERIFY2(errors.errors[0].contains(QStringLiteral("Qyb.db")), qPrintable(errors.errors[0]));
    QCOMPARE(page->FMonth, 4);
    QCOMPARE(page->StringGrid1->rowCount(), 6);
    QCOMPARE(page->StringGrid1->cells.iMonth, 4);
    // Index 0 is 2009; the year change adds a second error and still updates the grid.
    page->cbbYear->setCurrentIndex(0);
    QCOMPARE(errors.errors.size(), 2);
    QCOMPARE(page->FYear, 2009);
    QCOMPARE(page->StringGrid1->cells.iYear, 2009);
    // CountCellData on its own throws AppError rather than reporting.
    QVERIFY_THROWS_EXCEPTION(AppError, page->CountCellData());
    // Still the one box from opening.
    QCOMPARE(boxes.texts.size(), 1);

    // The file is neither made nor changed.
    if (content.isNull()) {
        QVERIFY(!QFileInfo::exists(dbPath()));
    } else {
        QFile f(dbPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

// A log made without the index gets WeatherRecord_Project_Day once the page opens it, and its
// records are unchanged.
void TestWeatherPage::olderDatabaseGainsTheIndex()
{
    weathertest::createDatabase(dbPath(), false);
    {
        Db db(dbPath());
        db.project(1, QStringLiteral("甲"));
        // Am is d % 6 and Pm is (d + 2) % 6, so every code occurs.
        for (int d = 1; d <= 31; ++d)
            db.record(d, 1, WeatherDateText(QDate(2014, 3, d)), d % 6, (d + 2) % 6);
    }
    {
        // The braces destroy the page before sqlite3 reads the file.
        auto page = makePage();
        page->InitData();
        QCOMPARE(page->FCurrProjectID, 1);
        QVERIFY(page->FMonthWeather.find(31));
    }
    // Skipped only when sqlite3 is missing; the page checks above have already run.
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    QCOMPARE(weathertest::sqlite3Output(
                 dbPath(), QStringLiteral("select name from sqlite_master where type = 'index'")),
             QStringLiteral("WeatherRecord_Project_Day"));
    // Five rounds of 0 to 5 for days 1 to 30 give 75, and the 31st adds 1: 76.
    QCOMPARE(weathertest::sqlite3Output(
                 dbPath(), QStringLiteral("select count(*), sum(Am) from WeatherRecord")),
             QStringLiteral("31|76"));
}

// The main window builds the page itself through the injected parts, and the weather button shows
// it.
void TestWeatherPage::mainWindowShowsThePage()
{
    fillStandardDatabase();
    MainWindowParts parts;
    parts.weather
        = [](QWidget *parent) { return new TFrameWeatherGlassfrme(parent, [] { return kToday; }); };
    parts.sendUsageReport = [] {};
    QStringList errors;
    // The window's errors are collected into a list.
    parts.showError = [&errors](const QString &message) { errors << message; };
    TtvnMainFrm window(std::move(parts));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Built when the program is idle after the first painting, not before it.
    QTRY_VERIFY(window.FrameWeatherGlassfrme1);
    auto *page = qobject_cast<TFrameWeatherGlassfrme *>(window.FrameWeatherGlassfrme1);
    QVERIFY(page);
    QVERIFY(!page->FbFirstInit);
    // Its year box is empty until the button opens it.
    QCOMPARE(page->cbbYear->count(), 0); // not initialised before its button
    // But its log is open already, so that the first opening only reads what it shows.
    QTRY_VERIFY(page->Unicon1().isOpen());
    QTest::mouseClick(window.btnWeather, Qt::LeftButton, {}, window.btnWeather->rect().center());
    // Clicking the weather button makes the page current in the stack.
    QTRY_COMPARE(window.PageShow->currentWidget(), static_cast<QWidget *>(page));
    QCOMPARE(page->cbbYear->currentText(), QStringLiteral("2014"));
    QCOMPARE(page->FCurrProjectID, 2);
    // The page fills the same 899 by 483 area makePage uses.
    QCOMPARE(page->size(), QSize(899, 483));
    QCOMPARE(errors, QStringList());
}

// The moc include below is needed because TestWeatherPage is a Q_OBJECT defined in this file.
QTEST_MAIN(TestWeatherPage)
#include "tst_weatherpage.moc"
