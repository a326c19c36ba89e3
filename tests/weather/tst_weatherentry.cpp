// Recording a day's weather through the real page and dialogs: the entry dialog, a project
// created inside it, and what lands in the database and on the page.
#include "DialogTestSupport.h"
#include "WeatherTestSupport.h"

#include "platform/core/UiFontFamilies.h"
#include "report/CellControl.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/log/WeatherBackup.h"
#include "weather/ui/WeatherCalendarGrid.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/frmWeatherChoice.h"
#include "weather/ui/frmWeatherNewProject.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <memory>
#include <optional>

using dialogtest::answerBox;
using dialogtest::whenModal;
using weathertest::Db;

namespace {

// With March 2014 starting on a Saturday, the grid holds 1 March alone in row 1, 2–8 March in row
// 2, 9–15 in row 3 and 16–22 in row 4, and the column is the weekday counted from Sunday as 0. So
// 20 March is cell (4, 4), 11 March is (3, 2), 22 March is (4, 6), 7 March is (2, 5) and 5 March
// is (2, 3).
const QDate kToday(2014, 3, 20); // a Thursday; March 2014 starts on a Saturday

// Collects the messages sent to the application's error handler for as long as it lives. Tests
// create it after makePage, so only errors raised after the page is set up are checked.
class ErrorCollector
{
public:
    ErrorCollector()
    {
        // The lambda captures this, so the handler must be removed before the collector is
        // destroyed.
        SetAppErrorHandler([this](QWidget *, const QString &message) { errors << message; });
    }
    // Installs an empty handler so later tests don't write into a destroyed list.
    ~ErrorCollector() { SetAppErrorHandler({}); }
    QStringList errors;
};

// True when green and blue each exceed red by more than 40. For example, (0, 128, 128) passes, and
// (100, 130, 200) fails on green.
bool tealish(QRgb p)
{
    return qGreen(p) > qRed(p) + 40 && qBlue(p) > qRed(p) + 40;
}
// True when red exceeds both green and blue by more than 80. For example, (220, 40, 40) passes,
// and (200, 130, 0) fails on green.
bool reddish(QRgb p)
{
    return qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80;
}
// Pixels of the box that differ clearly from `background`.
int paintedPixels(const QImage &image, const QRect &box, QRgb background)
{
    // A pixel counts when the summed per-channel distance from the background is over 60. For
    // example, (200, 220, 240) against (240, 240, 240) gives 40+20+0 = 60 and is not counted.
    int n = 0;
    // Clipping to the image keeps pixel() inside bounds when the box runs past the grab.
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background))
                    + qAbs(qBlue(p) - qBlue(background))
                > 60;
        }
    }
    return n;
}

// Counts the pixels of the box, clipped to the image, for which the colour test holds.
int countPixels(const QImage &image, const QRect &box, bool (*test)(QRgb))
{
    int n = 0;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    }
    return n;
}

// What the entry dialog showed when it opened.
struct Opened
{
    // The date shown in the date box when the dialog opened.
    QDate date;
    // Combo texts in their listed order, paired by index with the keys read from each item's data.
    QStringList projects;
    QList<int> keys;
    // The -2 defaults differ from the -1 that the dialog reports for "nothing chosen", so a look()
    // that never ran fails the comparisons against -1 and 0.
    int index = -2;
    int am = -2;
    int pm = -2;
    // Whether the dialog asks to stay above other windows.
    bool onTop = false;
};

// Takes a snapshot of the dialog's inputs. It must run inside the modal answer, before any choice
// is clicked, to capture the opening state.
Opened look(TfrmWeatherChoice *d)
{
    Opened o;
    o.date = d->dtpDate->date();
    for (int i = 0; i < d->cbbProjectName->count(); ++i) {
        o.projects << d->cbbProjectName->itemText(i);
        o.keys << d->cbbProjectName->itemData(i).toInt();
    }
    o.index = d->cbbProjectName->currentIndex();
    o.am = d->AmCode();
    o.pm = d->PmCode();
    o.onTop = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return o;
}

// A negative code leaves that half untouched, so it stays at -1 unless it was already chosen.
// Codes index the six radio buttons of each group.
void choose(TfrmWeatherChoice *d, int am, int pm)
{
    if (am >= 0)
        QTest::mouseClick(d->rbAm[am], Qt::LeftButton);
    if (pm >= 0)
        QTest::mouseClick(d->rbPm[pm], Qt::LeftButton);
}

} // namespace

class TestWeatherEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogLooks();
    void newDayThenSameDay();
    void halfDayChoices_data();
    void halfDayChoices();
    void saveWithoutChoicesKeepsTheDay();
    void dateInAnotherMonth();
    void daysTheDateBoxCannotShow_data();
    void daysTheDateBoxCannotShow();
    void otherProjectChosen();
    void projectCreatedInsideTheDialog();
    void newProjectNotices_data();
    void newProjectNotices();
    void closedByTitleBar();
    void failedWriteIsReported();
    void enterAndDoubleClickOpenIt();
    void firstWriteOfTheDayIsBackedUp();
    void dayOfAProjectDeletedElsewhere();

private:
    // Builds the weather page with a clock fixed at kToday, shown and initialised.
    std::unique_ptr<TFrameWeatherGlassfrme> makePage();
    // Points inside the temporary root, which init() sets as the program directory and recreates
    // before every test.
    QString dbPath() const { return m_root.filePath(QStringLiteral("System/Weather/Qyb.db")); }
    void fillDatabase();
    // Clicks "记录天气" and answers the entry dialog; false when no dialog came.
    bool recordWith(TFrameWeatherGlassfrme *page,
                    const std::function<void(TfrmWeatherChoice *)> &answer);
    // One row of WeatherRecord as "id|project|date|am|pm".
    QStringList records(const QString &where = QStringLiteral("1"));

    // Lives for the whole run; init() empties its System and Backup folders between tests.
    QTemporaryDir m_root;
};

void TestWeatherEntry::initTestCase()
{
    // Qt's test mode for standard paths keeps the run out of the user's real locations.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    // The program's own Chinese faces.
    QFont font(platform::uiFontFamilies().first(), 9);
    // The first family becomes the primary face, and the full list lets the remaining families
    // serve as fallbacks for missing glyphs.
    font.setFamilies(platform::uiFontFamilies());
    QApplication::setFont(font);
}

void TestWeatherEntry::init()
{
    // Removing both folders before each test means every test starts with a freshly created, empty
    // database and no backups.
    QDir(m_root.filePath(QStringLiteral("System"))).removeRecursively();
    QDir(m_root.filePath(QStringLiteral("Backup"))).removeRecursively();
    // The Weather folder must exist before createDatabase writes the file into it.
    QDir().mkpath(m_root.filePath(QStringLiteral("System/Weather")));
    SetProgramDirectory(m_root.path());
    weathertest::createDatabase(dbPath());
}

void TestWeatherEntry::cleanup()
{
    // Clears the program directory so no later code keeps using the temporary root.
    SetProgramDirectory(QString());
}

// Projects 2 and 5; project 2 has 7 and 8 March 2014 recorded; the next WeatherID is 4.
void TestWeatherEntry::fillDatabase()
{
    // Project 2's name holds a quote, a percent sign and a backslash. Any place that quotes or
    // formats it badly would show as a changed name in the comparisons below.
    Db db(dbPath());
    db.project(5, QStringLiteral("隧道"));
    db.project(2, QStringLiteral("大桥 'A' 50% C:\\二期"));
    db.record(1, 2, QStringLiteral("2014-03-07"), 0, 2);
    db.record(2, 2, QStringLiteral("2014-03-08"), 1, 1);
    // Both projects have 7 March recorded. Project 2's four half-days make its March total 2.0,
    // which halfDayChoices relies on.
    db.record(3, 5, QStringLiteral("2014-03-07"), 5, 5);
}

std::unique_ptr<TFrameWeatherGlassfrme> TestWeatherEntry::makePage()
{
    // The injected clock makes the page treat 20 March 2014 as today.
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return kToday; });
    // The backup folder is set before InitData so any backup made by a later write lands under the
    // test root.
    page->SetBackupFolder(m_root.filePath(QStringLiteral("Backup")));
    page->resize(899, 483);
    page->move(200, 200);
    page->show();
    page->activateWindow();
    // Only a warning: the test goes on even if the window manager never activates the page.
    if (!QTest::qWaitForWindowActive(page.get()))
        qWarning("page not active");
    // Loads projects and the month after the page is shown.
    page->InitData();
    return page;
}

bool TestWeatherEntry::recordWith(TFrameWeatherGlassfrme *page,
                                  const std::function<void(TfrmWeatherChoice *)> &answer)
{
    // The watcher is set up before the click that opens the dialog, so the answer is ready when it
    // appears. came() reports whether a dialog of that type showed up.
    const auto dialog = whenModal<TfrmWeatherChoice>(answer);
    QTest::mouseClick(page->btn1, Qt::LeftButton);
    return dialog.came();
}

QStringList TestWeatherEntry::records(const QString &where)
{
    Db db(dbPath());
    QSqlQuery q(db.db());
    // The where text is spliced in unquoted, and the default "1" selects every row. Ordering by
    // WeatherID makes the list comparisons stable. Empty halves appear as -1, as in
    // "4|2|2014-03-22|-1|-1".
    if (!q.exec(QStringLiteral("select WeatherID, ProjectID, WeatherDate, Am, Pm from "
                               "WeatherRecord where %1 order by WeatherID")
                    .arg(where)))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << q.value(c).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

void TestWeatherEntry::dialogLooks()
{
    fillDatabase();
    Db db(dbPath());
    // Built directly, not through the page, to check layout and texts without saving anything.
    TfrmWeatherChoice dialog;
    dialog.SetConnection(db.db());
    dialog.dtpDate->setDate(QDate(2014, 3, 20));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The short wait lets the event that sets the caption run before it is read.
    QTest::qWait(20); // the title is set once the window is shown

    QCOMPARE(dialog.size(), QSize(350, 394));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.SetTitlefame1->geometry(), QRect(0, 0, 350, 39));
    QCOMPARE(dialog.SetTitlefame1->FormCaption->text(), QStringLiteral("选择天气"));
    QVERIFY(!dialog.SetTitlefame1->imgtitle->pixmap().isNull());
    QCOMPARE(dialog.cbbProjectName->geometry().topLeft(), QPoint(69, 49));
    QCOMPARE(dialog.cbbProjectName->width(), 180);
    QCOMPARE(dialog.btn2->text(), QStringLiteral("新建项目"));
    QCOMPARE(dialog.btn2->geometry(), QRect(262, 58, 75, 25));
    QCOMPARE(dialog.dtpDate->geometry(), QRect(69, 74, 179, 21));
    QCOMPARE(dialog.dtpDate->text(), QStringLiteral("2014-03-20"));
    QCOMPARE(dialog.grpAm->title(), QStringLiteral("上午天气"));
    QCOMPARE(dialog.grpAm->geometry(), QRect(10, 103, 327, 123));
    QCOMPARE(dialog.grpPm->title(), QStringLiteral("下午天气"));
    QCOMPARE(dialog.grpPm->pos(), QPoint(10, 232));
    QCOMPARE(dialog.btn1->text(), QStringLiteral("保存"));
    QCOMPARE(dialog.btn1->geometry(), QRect(126, 361, 75, 25));
    // No choice yet: -1 for both halves.
    QCOMPARE(dialog.AmCode(), -1);
    QCOMPARE(dialog.PmCode(), -1);

    // Weather codes 0 to 5 follow this order. The same code picks the radio button, the icon and,
    // on the sheet, column code+2.
    const QStringList kinds {"晴", "阴", "雨", "雪", "雾", "霾"};
    // Positions of the morning icons inside their group. Each afternoon icon sits one pixel
    // higher.
    const QPoint amIcons[6] = {{59, 26}, {156, 26}, {261, 26}, {59, 77}, {156, 77}, {261, 77}};
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int code = 0; code < 6; ++code) {
        QCOMPARE(dialog.rbAm[code]->text(), kinds[code]);
        QCOMPARE(dialog.rbPm[code]->text(), kinds[code]);
        // The button group's id equals the code, which is how AmCode() and the stored value line
        // up.
        QCOMPARE(dialog.rgAm->id(dialog.rbAm[code]), code);
        QCOMPARE(dialog.imgAm[code]->geometry(), QRect(amIcons[code], QSize(35, 35)));
        QCOMPARE(dialog.imgPm[code]->geometry(),
                 QRect(amIcons[code] - QPoint(0, 1), QSize(35, 35)));
        // Each icon shows its picture, in both groups.
        for (QLabel *icon : {dialog.imgAm[code], dialog.imgPm[code]}) {
            const QRect at(icon->mapTo(&dialog, QPoint(0, 0)), icon->size());
            // The background is sampled two pixels above and left of the icon, outside its 35 by
            // 35 area.
            const QRgb background = shot.pixel(at.topLeft() - QPoint(2, 2));
            // More than 150 of the 1225 pixels must differ from the background for the icon to
            // count as drawn.
            QVERIFY2(paintedPixels(shot, at, background) > 150, qPrintable(kinds[code]));
        }
    }
    // The radio items are reached with the keyboard and say what they choose.
    QCOMPARE(dialog.rbAm[2]->accessibleName(), QStringLiteral("上午天气雨"));
    // Tab focus is checked as a bit of the policy, so both TabFocus and StrongFocus pass.
    QVERIFY(dialog.rbAm[0]->focusPolicy() & Qt::TabFocus);
    dialogtest::saveShot(&dialog, QStringLiteral("frmWeatherChoice"));
}

void TestWeatherEntry::newDayThenSameDay()
{
    fillDatabase();
    auto page = makePage();
    ErrorCollector errors;
    // The page starts on project 2, the first entry, which has records.
    QCOMPARE(page->FCurrProjectID, 2);
    QVERIFY(page->FCanRecord);
    const SheetModel &sheet = page->Cell1->model();
    // Sheet row 4 is March (month + 1), and column 2 is clear and column 4 is rain (code + 2).
    // Each chosen half-day adds 0.5.
    const double clearBefore = sheet.cell(4, 2).number;
    const double rainBefore = sheet.cell(4, 4).number;

    Opened opened;
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        opened = look(d);
        choose(d, 0, 2);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    QCOMPARE(opened.date, kToday);
    QCOMPARE(opened.projects, QStringList({"大桥 'A' 50% C:\\二期", "隧道"}));
    QCOMPARE(opened.keys, QList<int>({2, 5}));
    QCOMPARE(opened.index, 0);
    QCOMPARE(opened.am, -1);
    QCOMPARE(opened.pm, -1);
    QVERIFY(opened.onTop);

    QCOMPARE(records(QStringLiteral("WeatherDate = '2014-03-20'")),
             QStringList {"4|2|2014-03-20|0|2"});
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，上午晴，下午雨"));
    // The morning clear (code 0) and afternoon rain (code 2) each add half a day.
    QCOMPARE(sheet.cell(4, 2).number, clearBefore + 0.5);
    QCOMPARE(sheet.cell(4, 4).number, rainBefore + 0.5);

    // Again, with other choices: the same row changes.
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        opened = look(d);
        choose(d, 3, -1);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    // The stored weather is not shown when the dialog opens.
    QCOMPARE(opened.am, -1);
    QCOMPARE(opened.pm, -1);
    QCOMPARE(records(QStringLiteral("WeatherDate = '2014-03-20'")),
             QStringList {"4|2|2014-03-20|3|-1"});
    // Still four rows: the second save changed row 4 instead of adding a fifth.
    QCOMPARE(records().size(), 4);
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，上午雪，下午无"));
    // The earlier half-days are taken back out of clear and rain, and the morning snow adds 0.5 to
    // column 5.
    QCOMPARE(sheet.cell(4, 2).number, clearBefore);
    QCOMPARE(sheet.cell(4, 4).number, rainBefore);
    QCOMPARE(sheet.cell(4, 5).number, 0.5);
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherEntry::halfDayChoices_data()
{
    QTest::addColumn<int>("am");
    QTest::addColumn<int>("pm");
    QTest::addColumn<QString>("shown");
    QTest::newRow("afternoon rain only") << -1 << 2 << "上午无，下午雨";
    QTest::newRow("morning haze only") << 5 << -1 << "上午霾，下午无";
    QTest::newRow("fog and overcast") << 4 << 1 << "上午雾，下午阴";
}

void TestWeatherEntry::halfDayChoices()
{
    QFETCH(int, am);
    QFETCH(int, pm);
    QFETCH(QString, shown);
    fillDatabase();
    auto page = makePage();
    // 11 March, a Tuesday.
    TWeatherCalendarGrid *grid = page->StringGrid1;
    // Cell (3, 2) is Tuesday 11 March on this grid.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(3, 2).center());
    QCOMPARE(page->FSeleteDay, 11);
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        choose(d, am, pm);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    QCOMPARE(records(QStringLiteral("WeatherDate = '2014-03-11'")),
             QStringList {QStringLiteral("4|2|2014-03-11|%1|%2").arg(am).arg(pm)});
    QCOMPARE(grid->cellDescription(3, 2), QStringLiteral("2014年3月11日 星期二，") + shown);
    // A half without a choice counts for nothing.
    const SheetModel &sheet = page->Cell1->model();
    double march = 0;
    for (int code = 0; code < 6; ++code)
        march += sheet.cell(4, code + 2).number;
    // The 2.0 comes from project 2's records of 7 and 8 March. For example, "afternoon rain only"
    // gives 2.0 + 0.5 = 2.5.
    QCOMPARE(march, 2.0 + (am >= 0 ? 0.5 : 0) + (pm >= 0 ? 0.5 : 0));
}

void TestWeatherEntry::saveWithoutChoicesKeepsTheDay()
{
    fillDatabase();
    auto page = makePage();
    TWeatherCalendarGrid *grid = page->StringGrid1;
    // Saturday 22 March: unrecorded, its number is red.
    const QRect cell = grid->cellRect(4, 6);
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
    QCOMPARE(page->FSeleteDay, 22);
    // The area where the day number is drawn, 18 by 16 pixels, offset from the cell's top left.
    const QRect number(cell.left() + 18, cell.top() + 10, 18, 16);
    auto numberImage = [&] { return grid->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QVERIFY(countPixels(numberImage(), number, reddish) > 3);
    const SheetModel &sheet = page->Cell1->model();
    const double overcastBefore = sheet.cell(4, 3).number;

    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        choose(d, 1, 1);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    // Overcast in both halves adds 0.5 twice.
    QCOMPARE(sheet.cell(4, 3).number, overcastBefore + 1.0);
    QVERIFY(recordWith(page.get(),
                       [&](TfrmWeatherChoice *d) { QTest::mouseClick(d->btn1, Qt::LeftButton); }));
    QCOMPARE(records(QStringLiteral("WeatherDate = '2014-03-22'")),
             QStringList {"4|2|2014-03-22|-1|-1"});
    // Still recorded: teal number, no weather, nothing counted.
    QVERIFY(page->FMonthWeather.find(22));
    QCOMPARE(grid->cellDescription(4, 6), QStringLiteral("2014年3月22日 星期六，上午无，下午无"));
    const QImage after = numberImage();
    QVERIFY(countPixels(after, number, tealish) > 3);
    QCOMPARE(countPixels(after, number, reddish), 0);
    // With both halves at -1, the earlier overcast count is taken back and nothing replaces it.
    QCOMPARE(sheet.cell(4, 3).number, overcastBefore);
}

void TestWeatherEntry::dateInAnotherMonth()
{
    fillDatabase();
    auto page = makePage();
    ErrorCollector errors;
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        // A date outside the page's month and year is still saved for the chosen project.
        d->dtpDate->setDate(QDate(2015, 5, 6));
        choose(d, 2, 2);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    // The row gets the next id, 4, with the 2015 date.
    QCOMPARE(records(QStringLiteral("ProjectID = 2 and WeatherID = 4")),
             QStringList {"4|2|2015-05-06|2|2"});
    // The page keeps its month and year and shows nothing new.
    QCOMPARE(page->FYear, 2014);
    QCOMPARE(page->FMonth, 3);
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，未记录"));
    // Row 6 is May and column 4 is rain. The sheet stays on 2014, so the 2015 rain does not
    // appear.
    QCOMPARE(page->Cell1->model().cell(6, 4).number, 0.0);
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherEntry::daysTheDateBoxCannotShow_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("recorded");
    // Each row sets the page's clock to this day, so the dialog opens with it.
    QTest::newRow("the day before the date box's own minimum") << QDate(1752, 9, 13) << true;
    QTest::newRow("long before it") << QDate(1700, 3, 20) << true;
    QTest::newRow("first day a date box can show") << QDate(100, 1, 1) << true;
    QTest::newRow("last day of the calendar") << QDate(9999, 12, 31) << true;
    QTest::newRow("before any date box") << QDate(99, 12, 31) << false;
}

// The day chosen on the calendar is the day shown and saved, or it is refused plainly; never
// the nearest day the date box happens to accept.
void TestWeatherEntry::daysTheDateBoxCannotShow()
{
    QFETCH(QDate, day);
    QFETCH(bool, recorded);
    fillDatabase();
    // Built without a backup folder or window activation, because only the saved date matters
    // here.
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [day] { return day; });
    page->resize(899, 483);
    page->show();
    page->InitData();
    // The page must take the clock's year even for these far-off days.
    QCOMPARE(page->FYear, day.year());
    QVERIFY(page->FCanRecord);
    ErrorCollector errors;
    QStringList boxes;
    std::optional<dialogtest::ModalAnswer> refusal;
    if (!recorded)
        refusal.emplace(answerBox(&boxes));
    Opened opened;
    const bool came = recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        opened = look(d);
        choose(d, 1, 3);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    });
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    // A refused day opens no entry dialog at all.
    QCOMPARE(came, recorded);
    if (recorded) {
        QCOMPARE(opened.date, day);
        QCOMPARE(boxes, QStringList());
        QCOMPARE(records(QStringLiteral("WeatherID = 4")),
                 QStringList {QStringLiteral("4|2|%1|1|3").arg(text)});
    } else {
        QCOMPARE(boxes, QStringList {QStringLiteral("提示|无法记录%1的天气：选择时间只能在"
                                                    "0100-01-01至9999-12-31之间。")
                                         .arg(text)});
    }
    // Three filled rows plus one when the day was saved.
    QCOMPARE(records().size(), recorded ? 4 : 3);
    // The three days already recorded are untouched.
    QCOMPARE(records(QStringLiteral("WeatherID < 4")),
             QStringList({"1|2|2014-03-07|0|2", "2|2|2014-03-08|1|1", "3|5|2014-03-07|5|5"}));
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherEntry::otherProjectChosen()
{
    fillDatabase();
    auto page = makePage();
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        // Index 1 is project 5, the second of the two listed projects.
        d->cbbProjectName->setCurrentIndex(1);
        choose(d, 0, 0);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    QCOMPARE(records(QStringLiteral("WeatherID = 4")), QStringList {"4|5|2014-03-20|0|0"});
    // The page now shows that project, in the same month.
    QCOMPARE(page->cbbProjectName->currentIndex(), 1);
    QCOMPARE(page->FCurrProjectID, 5);
    QCOMPARE(page->FMonth, 3);
    QCOMPARE(page->StringGrid1->cellDescription(2, 5),
             QStringLiteral("2014年3月7日 星期五，上午霾，下午霾"));
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，上午晴，下午晴"));
    // Project 5 has no other clear days in March, so its clear count is just the new record's two
    // halves.
    QCOMPARE(page->Cell1->model().cell(4, 2).number, 1.0);
}

void TestWeatherEntry::projectCreatedInsideTheDialog()
{
    // An empty database: the page has no project.
    auto page = makePage();
    ErrorCollector errors;
    // No projects exist in the freshly created database.
    QCOMPARE(page->cbbProjectName->count(), 0);
    QStringList boxes;
    Opened opened;
    QString selected;
    int selectedKey = 0;
    bool newDialogCame = false;
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        opened = look(d);
        choose(d, -1, 2);
        // Saving without a project is refused and the dialog stays.
        {
            // The box watcher is scoped to this click, so it only answers the refusal. The dialog
            // stays open for the next step.
            const auto refusal = answerBox(&boxes);
            QTest::mouseClick(d->btn1, Qt::LeftButton);
        }
        const auto came = whenModal<TfrmWeatherNewProject>([&](TfrmWeatherNewProject *n) {
            {
                const auto notice = answerBox(&boxes);
                // The first confirm, with every field empty, must bring up a notice.
                QTest::mouseClick(n->btnSure, Qt::LeftButton);
            }
            dialogtest::typeText(n->edtProjectName, QStringLiteral("  大桥 'A' 50%  "));
            // A place of only spaces counts as empty after trimming.
            dialogtest::typeText(n->edtProjectPlace, QStringLiteral("   "));
            {
                const auto notice = answerBox(&boxes);
                QTest::mouseClick(n->btnSure, Qt::LeftButton);
            }
            n->edtProjectPlace->setText(QStringLiteral(" 杭州\\西湖 "));
            n->edtProjectNo->setText(QStringLiteral(" P-1 "));
            dialogtest::saveShot(n, QStringLiteral("frmWeatherNewProject"));
            // A valid name and place close the new-project dialog, and the entry dialog then
            // selects the new project.
            QTest::mouseClick(n->btnSure, Qt::LeftButton);
        });
        QTest::mouseClick(d->btn2, Qt::LeftButton);
        newDialogCame = came.came();
        selected = d->cbbProjectName->currentText();
        selectedKey = d->cbbProjectName->currentData().toInt();
        // The afternoon rain chosen before the project was created is still chosen, so the save
        // stores -1 and 2.
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    QVERIFY(newDialogCame);
    QCOMPARE(opened.index, -1);
    QCOMPARE(opened.projects, QStringList());
    QCOMPARE(boxes,
             QStringList({"提示|项目名称不能为空，请单击'新建项目'添加项目！",
                          "提示|项目名称不能为空！", "提示|项目地点不能为空！"}));
    QCOMPARE(selected, QStringLiteral("大桥 'A' 50%"));
    // The first project in an empty table gets id 1.
    QCOMPARE(selectedKey, 1);

    // The page has it, shows it, and the day is recorded for it.
    QCOMPARE(page->cbbProjectName->count(), 1);
    QCOMPARE(page->cbbProjectName->currentText(), QStringLiteral("大桥 'A' 50%"));
    QCOMPARE(page->FCurrProjectID, 1);
    // The first weather row gets WeatherID 1.
    QCOMPARE(records(), QStringList {"1|1|2014-03-20|-1|2"});
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，上午无，下午雨"));
    QCOMPARE(errors.errors, QStringList());
    // QSKIP ends the test, so this check comes last and the earlier checks still run without the
    // sqlite3 tool.
    if (!weathertest::haveSqlite3())
        QSKIP("sqlite3 is not installed");
    // Trimmed, otherwise exactly as typed.
    QCOMPARE(weathertest::sqlite3Output(dbPath(),
                                        QStringLiteral("select ProjectID, ProjectNo, ProjectName, "
                                                       "ProjectPlace from ProjectInfo")),
             QStringLiteral("1|P-1|大桥 'A' 50%|杭州\\西湖"));
}

void TestWeatherEntry::newProjectNotices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("notice"); // empty: created
    // Trimmed, " 大桥 " equals the stored project 1.
    QTest::newRow("name stored") << " 大桥 "
                                 << "p"
                                 << "提示|项目名称已经存在，不能重复添加！";
    // Differs from project 4 only in case and is accepted, so the name check is case-sensitive.
    QTest::newRow("other case is another name") << "bridge 'b' 5%"
                                                << "p"
                                                << "";
    // The trailing tab is trimmed, so this equals project 4 exactly.
    QTest::newRow("same with quote and percent") << "Bridge 'B' 5%\t"
                                                 << "p"
                                                 << "提示|项目名称已经存在，不能重复添加！";
    // Only a name equal to a stored one is refused, not one that merely begins with it.
    QTest::newRow("longer name") << "大桥二期"
                                 << "p"
                                 << "";
    QTest::newRow("no name") << "  "
                             << "p"
                             << "提示|项目名称不能为空！";
    QTest::newRow("no place") << "新"
                              << " "
                              << "提示|项目地点不能为空！";
}

void TestWeatherEntry::newProjectNotices()
{
    QFETCH(QString, name);
    QFETCH(QString, place);
    QFETCH(QString, notice);
    {
        // Projects 1 and 4 exist before the dialog opens, so a created project's id is 5.
        Db db(dbPath());
        db.project(1, QStringLiteral("大桥"));
        db.project(4, QStringLiteral("Bridge 'B' 5%"));
    }
    Db db(dbPath());
    TfrmWeatherNewProject dialog;
    dialog.SetConnection(db.db());
    QStringList boxes;
    QString title;
    const auto answer = whenModal<TfrmWeatherNewProject>([&](TfrmWeatherNewProject *n) {
        title = n->SetTitlefame1->FormCaption->text();
        n->edtProjectName->setText(name);
        n->edtProjectPlace->setText(place);
        // Answers at most one box, waiting up to 2000, with OK.
        const auto box = answerBox(&boxes, QMessageBox::Ok, 2000);
        QTest::mouseClick(n->btnSure, Qt::LeftButton);
        // A refused confirm leaves the dialog open, so Cancel closes it and exec() returns
        // Rejected.
        if (n->isVisible())
            QTest::mouseClick(n->btnCancel, Qt::LeftButton);
    });
    const int result = dialog.exec();
    QCOMPARE(title, QStringLiteral("新建项目"));
    QCOMPARE(boxes, notice.isEmpty() ? QStringList() : QStringList {notice});
    QCOMPARE(result, notice.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QSqlQuery q(db.db());
    QVERIFY(q.exec(QStringLiteral("select count(*), max(ProjectID) from ProjectInfo")));
    QVERIFY(q.next());
    if (notice.isEmpty()) {
        // The stored name is the trimmed input.
        QCOMPARE(dialog.FNewProjectName, name.trimmed());
        QCOMPARE(q.value(0).toInt(), 3);
        // Three projects afterwards, the new one with id 5, which is the previous maximum of 4
        // plus one.
        QCOMPARE(q.value(1).toInt(), 5);
    } else {
        QCOMPARE(dialog.FNewProjectName, QString());
        // A refusal adds no row.
        QCOMPARE(q.value(0).toInt(), 2);
    }
}

void TestWeatherEntry::closedByTitleBar()
{
    fillDatabase();
    auto page = makePage();
    int result = -1;
    bool saved = true;
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        const auto created = whenModal<TfrmWeatherNewProject>([&](TfrmWeatherNewProject *n) {
            n->edtProjectName->setText(QStringLiteral("公路"));
            n->edtProjectPlace->setText(QStringLiteral("宁波"));
            QTest::mouseClick(n->btnSure, Qt::LeftButton);
        });
        QTest::mouseClick(d->btn2, Qt::LeftButton);
        choose(d, 0, 0);
        // Closing with the title bar's button gives Accepted as the result, but FbSave stays
        // false, so nothing is written.
        QTest::mouseClick(d->SetTitlefame1->btnClose, Qt::LeftButton);
        result = d->result();
        saved = d->FbSave;
    }));
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!saved);
    // Nothing written, but the new project reached the page and is shown there.
    QCOMPARE(records().size(), 3);
    QCOMPARE(page->cbbProjectName->count(), 3);
    QCOMPARE(page->cbbProjectName->currentText(), QStringLiteral("公路"));
    // The new project's id is 6, one above the largest existing id of 5. It reaches the page even
    // though the day was not saved.
    QCOMPARE(page->FCurrProjectID, 6);
    QCOMPARE(page->StringGrid1->cellDescription(2, 5),
             QStringLiteral("2014年3月7日 星期五，未记录"));
}

void TestWeatherEntry::failedWriteIsReported()
{
    fillDatabase();
    {
        Db db(dbPath());
        // The trigger makes every insert into WeatherRecord fail with the given database text.
        db.exec(QStringLiteral("create trigger NoInsert before insert on WeatherRecord "
                               "begin select raise(abort, 'disk is full'); end"));
    }
    auto page = makePage();
    ErrorCollector errors;
    // After the message the dialog comes again with what was chosen; the user gives up.
    std::optional<dialogtest::ModalAnswer> again;
    int keptProject = -1, keptAm = -1, keptPm = -1;
    QDate keptDate;
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        d->cbbProjectName->setCurrentIndex(1);
        choose(d, 0, 0);
        again.emplace(whenModal<TfrmWeatherChoice>([&](TfrmWeatherChoice *shown) {
            keptProject = shown->cbbProjectName->currentIndex();
            keptAm = shown->AmCode();
            keptPm = shown->PmCode();
            keptDate = shown->dtpDate->date();
            // Escape ends the retry, so no second attempt is made.
            QTest::keyClick(shown, Qt::Key_Escape);
        }));
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    QVERIFY(again && again->came());
    QCOMPARE(keptProject, 1);
    QCOMPARE(keptAm, 0);
    QCOMPARE(keptPm, 0);
    QCOMPARE(keptDate, QDate(2014, 3, 20));
    // Exactly one error is reported for the failed write.
    QCOMPARE(errors.errors.size(), 1);
    // A plain reason; the database's own text went to the log.
    QVERIFY2(errors.errors[0].contains(QStringLiteral("数据库拒绝了这项修改")),
             qPrintable(errors.errors[0]));
    // The database's own message must not reach the user.
    QVERIFY2(!errors.errors[0].contains(QLatin1String("disk is full")),
             qPrintable(errors.errors[0]));
    QCOMPARE(records().size(), 3);
    // The project choice still reached the page.
    QCOMPARE(page->cbbProjectName->currentIndex(), 1);
    QCOMPARE(page->FCurrProjectID, 5);
    QCOMPARE(page->StringGrid1->cellDescription(4, 4),
             QStringLiteral("2014年3月20日 星期四，未记录"));
}

void TestWeatherEntry::enterAndDoubleClickOpenIt()
{
    fillDatabase();
    auto page = makePage();
    TWeatherCalendarGrid *grid = page->StringGrid1;
    // Return is delivered to the grid, so it needs keyboard focus.
    grid->setFocus();
    QDate date;
    bool saved = true;
    auto came = whenModal<TfrmWeatherChoice>([&](TfrmWeatherChoice *d) {
        date = d->dtpDate->date();
        QTest::keyClick(d, Qt::Key_Escape);
        saved = d->FbSave;
    });
    // Return opens the dialog for the selected day, which is today when nothing else was clicked.
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(came.came());
    QCOMPARE(date, kToday);
    QVERIFY(!saved);

    came = whenModal<TfrmWeatherChoice>([&](TfrmWeatherChoice *d) {
        date = d->dtpDate->date();
        choose(d, 4, 4);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    });
    // A double click as the window system delivers it: press and release, then the second press.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 3).center());
    // Cell (2, 3) is Wednesday 5 March. The first click selects it, and the double click opens a
    // single dialog.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(2, 3).center());
    QVERIFY(came.came());
    QCOMPARE(date, QDate(2014, 3, 5));
    QCOMPARE(records(QStringLiteral("WeatherID = 4")), QStringList {"4|2|2014-03-05|4|4"});
    // Only one row was added, so the click sequence did not open a second dialog.
    QCOMPARE(records().size(), 4);
}

void TestWeatherEntry::firstWriteOfTheDayIsBackedUp()
{
    fillDatabase();
    auto page = makePage();
    ErrorCollector errors;
    // No backup exists before the first write.
    QCOMPARE(page->Backups()->list().size(), 0);
    // Two saves on the same day: only the first should cause a backup.
    for (int am : {0, 1}) {
        QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
            choose(d, am, 2);
            QTest::mouseClick(d->btn1, Qt::LeftButton);
        }));
    }
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(records().size(), 4);
    // One copy, made before the first write: the three records of before.
    const QList<TWeatherBackupInfo> backups = page->Backups()->list();
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups[0].projects, 2);
    // The copy holds the state before the first write: two projects and three weather rows.
    QCOMPARE(backups[0].records, 3);
    // The copy is placed in the folder given to SetBackupFolder in makePage.
    QCOMPARE(QFileInfo(backups[0].path).absolutePath(),
             QFileInfo(m_root.filePath(QStringLiteral("Backup"))).absoluteFilePath());
}

// Another program deletes the chosen project while the page still lists it: the day is refused
// with a plain message and nothing is written.
void TestWeatherEntry::dayOfAProjectDeletedElsewhere()
{
    fillDatabase();
    auto page = makePage();
    // A temporary handle deletes project 5 behind the page's back and is destroyed at the end of
    // the statement.
    Db(dbPath()).exec(QStringLiteral("delete from ProjectInfo where ProjectID = 5"));
    QStringList shown;
    // Set up before the save, since the refusal box appears during it.
    auto box = dialogtest::whenModal<QMessageBox>([&](QMessageBox *b) {
        shown << b->windowTitle() + u'|' + b->text();
        dialogtest::saveShot(b, QStringLiteral("refusal-deleted-project"));
        b->button(QMessageBox::Ok)->click();
    });
    QVERIFY(recordWith(page.get(), [&](TfrmWeatherChoice *d) {
        d->cbbProjectName->setCurrentIndex(1);
        choose(d, 3, 3);
        QTest::mouseClick(d->btn1, Qt::LeftButton);
    }));
    // Waits until the box has been answered, as it may arrive after the click returns.
    QVERIFY(QTest::qWaitFor([&] { return box.came(); }));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("这个项目已不存在")), qPrintable(shown[0]));
    QCOMPARE(records().size(), 3);
    // Record 3 from fillDatabase is the only row left for project 5.
    QCOMPARE(records(QStringLiteral("ProjectID = 5")).size(), 1); // only the old one
}

// QTEST_MAIN creates the application object and runs every private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(TestWeatherEntry)
#include "tst_weatherentry.moc"
