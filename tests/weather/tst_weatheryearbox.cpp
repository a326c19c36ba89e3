// The year box of the weather page: its items are made on demand, so the widest span of years
// behaves as the shipped one does: the same texts, Home/End/arrows reach the first, last and
// neighbouring years, each year change shows that year's month and counts, and the box reads
// the same to assistive technology.
#include "WeatherTestSupport.h"

#include "report/CellControl.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/ui/WeatherCalendarGrid.h"
#include "weather/ui/YearListModel.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using weathertest::Db;

namespace {

// A fixed date, handed to each page as its date source, so the page opens on 2014 whatever the
// clock says.
const QDate kToday(2014, 3, 20);

// Collects what would go to the application's error box.
class ErrorCollector
{
public:
    // The lambda captures this. The destructor puts an empty handler back, so nothing is later
    // written into a collector that no longer exists.
    ErrorCollector()
    {
        SetAppErrorHandler([this](QWidget *, const QString &message) { errors << message; });
    }
    ~ErrorCollector() { SetAppErrorHandler({}); }
    QStringList errors;
};

// Reads the display text of column 0 for each row, in row order.
QStringList itemTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, 0).data().toString();
    return texts;
}

} // namespace

class TestWeatherYearBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modelRows_data();
    void modelRows();
    void modelFindsYearsByText_data();
    void modelFindsYearsByText();
    void wideSpanFillsTheBox_data();
    void wideSpanFillsTheBox();
    void homeEndAndArrowsReachEveryYear();
    void yearsPastTheCalendarAreLeftOut();
    void popupShowsTheCurrentYear();
    void accessibleAsBefore();

private:
    std::unique_ptr<TFrameWeatherGlassfrme> makePage();
    void writeSpan(const QString &span);
    // The database lives under m_root, which init() sets as the program directory.
    QString dbPath() const { return m_root.filePath(QStringLiteral("System/Weather/Qyb.db")); }

    QTemporaryDir m_root;
};

void TestWeatherYearBox::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
}

void TestWeatherYearBox::init()
{
    // Removes System before each test, so the span file and the database of an earlier test do not
    // carry over.
    QDir(m_root.filePath(QStringLiteral("System"))).removeRecursively();
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("System/Weather"))));
    SetProgramDirectory(m_root.path());
    // Project 2 has weather in the first, the shown and the last year of the calendar.
    weathertest::createDatabase(dbPath());
    Db db(dbPath());
    db.project(2, QStringLiteral("大桥"));
    // With records in year 1, 2014, 2015 and 9999, both ends of the calendar, the shown year and
    // the next year each have counts to check.
    db.record(1, 2, QStringLiteral("0001-01-05"), 2, 2); // 雨 all day
    db.record(2, 2, QStringLiteral("0001-01-06"), 2, 0);
    db.record(3, 2, QStringLiteral("2014-03-07"), 0, 0);
    db.record(4, 2, QStringLiteral("9999-12-31"), 3, 4); // 雪 / 雾
    db.record(5, 2, QStringLiteral("2015-03-07"), 1, 1);
    // A span of 9999 around 2014 reaches past both ends of the calendar, so the box holds years 1
    // to 9999 unless a test writes another span.
    writeSpan(QStringLiteral("9999"));
}

void TestWeatherYearBox::cleanup()
{
    // Clears the program directory so that it does not point into m_root after the test.
    SetProgramDirectory(QString());
}

void TestWeatherYearBox::writeSpan(const QString &span)
{
    // Truncate makes a second writeSpan in the same test replace the first value instead of adding
    // to it.
    QFile f(m_root.filePath(QStringLiteral("System/NewSendConfig.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Year]\nYearSpan=%1\n").arg(span).toUtf8());
}

std::unique_ptr<TFrameWeatherGlassfrme> TestWeatherYearBox::makePage()
{
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return kToday; });
    page->SetBackupFolder(m_root.filePath(QStringLiteral("Backup")));
    page->resize(899, 483);
    page->move(200, 200);
    page->show();
    page->activateWindow();
    // Only a warning: a page that is not active still runs the test, but key clicks may then not
    // reach it.
    if (!QTest::qWaitForWindowActive(page.get()))
        qWarning("page not active");
    return page;
}

void TestWeatherYearBox::modelRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("texts"); // empty: check only the count
    QTest::addColumn<int>("count");
    QTest::newRow("shipped span") << 2009 << 2019
                                  << QStringList {"2009", "2010", "2011", "2012", "2013", "2014",
                                                  "2015", "2016", "2017", "2018", "2019"}
                                  << 11;
    QTest::newRow("one year") << 2014 << 2014 << QStringList {"2014"} << 1;
    // When first is greater than last the range is empty, so there are no rows and no texts.
    QTest::newRow("no years") << 2015 << 2013 << QStringList {} << 0;
    // 9999 rows; the texts are left out and only the count and the ends are checked.
    QTest::newRow("the whole calendar") << 1 << 9999 << QStringList {} << 9999;
}

void TestWeatherYearBox::modelRows()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, texts);
    QFETCH(int, count);
    TYearListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // setRange must reset the model exactly once, whatever the size of the range.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setRange(first, last);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), count);
    // An empty texts list is still compared when count is 0, which checks that the model has no
    // items.
    if (!texts.isEmpty() || count == 0)
        QCOMPARE(itemTexts(model), texts);
    if (count > 0) {
        QCOMPARE(model.index(0, 0).data().toString(), QString::number(first));
        // The edit role gives the same text as the display role.
        QCOMPARE(model.index(count - 1, 0).data(Qt::EditRole).toString(), QString::number(last));
        QCOMPARE(model.rowOfYear(first), 0);
        QCOMPARE(model.rowOfYear(last), count - 1);
    }
    // Years just outside the range give -1. For the whole calendar this includes year 0 and year
    // 10000.
    QCOMPARE(model.rowOfYear(first - 1), -1);
    QCOMPARE(model.rowOfYear(last + 1), -1);
    // The row one past the end must give an invalid index.
    QVERIFY(!model.index(count, 0).isValid());
    // A list: no children anywhere.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
}

void TestWeatherYearBox::modelFindsYearsByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("row"); // -1: not found
    const int exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    QTest::newRow("first year") << QStringLiteral("1") << exact << 0;
    // Rows start at year 1, so the row is the year minus 1.
    QTest::newRow("shown year") << QStringLiteral("2014") << exact << 2013;
    QTest::newRow("last year") << QStringLiteral("9999") << exact << 9998;
    // Matching is done on the text, not on the number, so "02014" does not find 2014.
    QTest::newRow("leading zero is another text") << QStringLiteral("02014") << exact << -1;
    QTest::newRow("sign is another text") << QStringLiteral("+2014") << exact << -1;
    QTest::newRow("space is another text") << QStringLiteral("2014 ") << exact << -1;
    QTest::newRow("past the calendar") << QStringLiteral("10000") << exact << -1;
    QTest::newRow("year zero") << QStringLiteral("0") << exact << -1;
    QTest::newRow("not a year") << QStringLiteral("二〇一四") << exact << -1;
    // "20" does not start with "201", so the first match is year 201, at row 200.
    QTest::newRow("prefix search walks the rows")
        << QStringLiteral("201") << int(Qt::MatchStartsWith) << 200;
    // A fixed-string match compares without case, which makes no difference for digits, so it
    // finds the same row as the exact match.
    QTest::newRow("fixed string search walks the rows")
        << QStringLiteral("2014") << int(Qt::MatchFixedString) << 2013;
}

void TestWeatherYearBox::modelFindsYearsByText()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(int, row);
    TYearListModel model;
    model.setRange(1, 9999);
    const QModelIndexList found
        = model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchFlags::fromInt(flags));
    QCOMPARE(found.isEmpty() ? -1 : found.first().row(), row);
    // What the box's own lookup gives is the same.
    QComboBox box;
    box.setModel(&model);
    // QComboBox::findText searches the same model, so it must give the same row as model.match.
    QCOMPARE(box.findText(text, Qt::MatchFlags::fromInt(flags)), row);
    // From a later row the exact search finds an earlier year only when it wraps.
    if (row > 0 && flags == (Qt::MatchExactly | Qt::MatchCaseSensitive)) {
        // The search starts one row past the match, or at the match itself when the match is the
        // last row. For "9999" (row 9998) the start is that row, so the search finds it without
        // wrapping.
        const QModelIndex later = model.index(row + 1 < model.rowCount() ? row + 1 : row, 0);
        const bool after = later.row() > row;
        QCOMPARE(model.match(later, Qt::DisplayRole, text, 1, Qt::MatchExactly).size(),
                 after ? 0 : 1);
        QCOMPARE(model.match(later, Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchWrap)
                     .value(0)
                     .row(),
                 row);
    }
}

void TestWeatherYearBox::wideSpanFillsTheBox_data()
{
    QTest::addColumn<QString>("span");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // 2014 - 9999 is cut to year 1 and 2014 + 9999 is cut to 9999, which gives 9999 items.
    QTest::newRow("9999") << QStringLiteral("9999") << 9999 << QStringLiteral("1")
                          << QStringLiteral("9999");
    // The largest int is still cut to the calendar, with no error collected and the same 9999
    // items.
    QTest::newRow("beyond the calendar")
        << QStringLiteral("2147483647") << 9999 << QStringLiteral("1") << QStringLiteral("9999");
    // 2014 - 2013 = 1 and 2014 + 2013 = 4027, so the box holds 4027 years and the first of them is
    // year 1.
    QTest::newRow("2013: reaches year 1")
        << QStringLiteral("2013") << 4027 << QStringLiteral("1") << QStringLiteral("4027");
    // The most negative span leaves the box empty. There is then no current item and no month-week
    // list, so the test stops early.
    QTest::newRow("most negative: empty")
        << QStringLiteral("-2147483648") << 0 << QString() << QString();
}

void TestWeatherYearBox::wideSpanFillsTheBox()
{
    QFETCH(QString, span);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    writeSpan(span);
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    // InitData must report nothing to the error handler for any of these spans.
    QCOMPARE(errors.errors, QStringList());
    QComboBox *box = page->cbbYear;
    QCOMPARE(box->count(), count);
    if (count == 0) {
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY(page->FsMonthWeekList.isEmpty());
        return;
    }
    QCOMPARE(box->itemText(0), first);
    QCOMPARE(box->itemText(count - 1), last);
    QCOMPARE(box->currentText(), QStringLiteral("2014"));
    QCOMPARE(box->findText(QStringLiteral("2014")), box->currentIndex());
    QCOMPARE(page->FYear, 2014);
    // March (row 3), code 0, is 1.0 from the sunny/sunny day of 2014-03-07.
    QCOMPARE(page->FWeatherRecords.at(3, 0), 1.0);
    QCOMPARE(page->StringGrid1->cellDescription(1, 0), QStringLiteral("第9周"));
}

void TestWeatherYearBox::homeEndAndArrowsReachEveryYear()
{
    auto page = makePage();
    ErrorCollector errors;
    page->InitData();
    QComboBox *box = page->cbbYear;
    box->setFocus();
    QCOMPARE(box->currentText(), QStringLiteral("2014"));

    // Home jumps to row 0, and the page reloads everything for year 1.
    QTest::keyClick(box, Qt::Key_Home);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), QStringLiteral("1"));
    QCOMPARE(page->FYear, 1);
    // Year 1's counts: 5 January 雨/雨 and 6 January 雨/晴.
    QCOMPARE(page->FWeatherRecords.at(1, 2), 1.5);
    QCOMPARE(page->FWeatherRecords.at(1, 0), 0.5);
    QCOMPARE(page->FWeatherRecords.at(13, 2), 1.5);
    QCOMPARE(page->FWeatherRecords.at(3, 0), 0.0);
    // The report cell sits one row and two columns past its FWeatherRecords entry: month 1, code 2
    // is cell (2, 4), and the total, row 13, is row 14.
    QCOMPARE(page->Cell1->model().cell(2, 4).number, 1.5); // 一月, 雨
    QCOMPARE(page->Cell1->model().cell(14, 4).number, 1.5); // 全年合计, 雨
    QCOMPARE(page->StringGrid1->cells.iYear, 1);
    // The month-week list must match the one worked out for year 1, not the one for 2014.
    QCOMPARE(page->FsMonthWeekList.value(QStringLiteral("3")).firstWeek,
             MonthWeeksOfYear(1).value(QStringLiteral("3")).firstWeek);

    // Up on the first year leaves both the box and the page where they are.
    QTest::keyClick(box, Qt::Key_Up); // already the first year
    QCOMPARE(box->currentText(), QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), QStringLiteral("2"));
    QCOMPARE(page->FYear, 2);
    // Year 2 has no records, so its rain total is 0.
    QCOMPARE(page->FWeatherRecords.at(13, 2), 0.0);

    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(box->currentIndex(), box->count() - 1);
    QCOMPARE(box->currentText(), QStringLiteral("9999"));
    QCOMPARE(page->FYear, 9999);
    // 9999-12-31 is snow in the morning and fog in the afternoon, so December gets half a day of
    // each.
    QCOMPARE(page->FWeatherRecords.at(12, 3), 0.5); // 十二月, 雪
    QCOMPARE(page->FWeatherRecords.at(12, 4), 0.5); // 十二月, 雾
    QCOMPARE(page->FWeatherRecords.at(13, 0), 0.0);
    QCOMPARE(page->StringGrid1->cells.iYear, 9999);

    QTest::keyClick(box, Qt::Key_Down); // already the last year
    QCOMPARE(box->currentText(), QStringLiteral("9999"));
    QTest::keyClick(box, Qt::Key_Up);
    // Up from the last year moves to 9998.
    QCOMPARE(page->FYear, 9998);

    // A year found by its text, as the page's refill finds this year.
    box->setCurrentIndex(box->findText(QStringLiteral("2015")));
    QCOMPARE(page->FYear, 2015);
    QCOMPARE(page->FWeatherRecords.at(3, 1), 1.0);
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherYearBox::yearsPastTheCalendarAreLeftOut()
{
    // Near the calendar's end the span is cut at 9999, near its start at 1.
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return QDate(9990, 6, 1); });
    page->SetBackupFolder(m_root.filePath(QStringLiteral("Backup")));
    writeSpan(QStringLiteral("20"));
    page->resize(899, 483);
    page->show();
    ErrorCollector errors;
    page->InitData();
    QCOMPARE(page->cbbYear->count(), 30);
    QCOMPARE(page->cbbYear->itemText(0), QStringLiteral("9970"));
    QCOMPARE(page->cbbYear->itemText(29), QStringLiteral("9999"));
    QCOMPARE(page->cbbYear->currentText(), QStringLiteral("9990"));
    QTest::keyClick(page->cbbYear, Qt::Key_End);
    QCOMPARE(page->FYear, 9999);
    // The year total has 0.5 snow from the morning of 9999-12-31.
    QCOMPARE(page->FWeatherRecords.at(13, 3), 0.5);
    QCOMPARE(errors.errors, QStringList());
}

void TestWeatherYearBox::popupShowsTheCurrentYear()
{
    auto page = makePage();
    page->InitData();
    QComboBox *box = page->cbbYear;
    // The popup must open with the current year, row 2013, selected and scrolled into view.
    box->showPopup();
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().row(), 2013);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("2014"));
    // The shown year is in view.
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
    // A choice in the list is a year change.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(box->currentText(), QStringLiteral("2015"));
    QCOMPARE(page->FYear, 2015);
}

void TestWeatherYearBox::accessibleAsBefore()
{
    auto page = makePage();
    page->InitData();
    QComboBox *box = page->cbbYear;
    QAccessibleInterface *year = QAccessible::queryAccessibleInterface(box);
    QVERIFY(year);
    QCOMPARE(year->role(), QAccessible::ComboBox);
    // The box's accessible name must be the same text as its label.
    QCOMPARE(box->accessibleName(), QStringLiteral("年度"));
    QCOMPARE(year->text(QAccessible::Value), QStringLiteral("2014"));
    // Labelled by "年度".
    bool labelled = false;
    // Scans the label relations for lblYear, the widget that labels the box.
    for (const auto &relation : year->relations(QAccessible::Label))
        labelled = labelled || relation.first->object() == page->lblYear;
    QVERIFY(labelled);
    QVERIFY(year->actionInterface());
    QVERIFY(year->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    // Its list offers every year, and reads the years it is asked for.
    QAccessibleInterface *list = nullptr;
    // Takes the first accessible child of the box whose role is List.
    for (int i = 0; i < year->childCount() && !list; ++i) {
        if (year->child(i)->role() == QAccessible::List)
            list = year->child(i);
    }
    QVERIFY(list);
    // The accessible list reports every one of the 9999 years, although the items are made on
    // demand.
    QCOMPARE(list->childCount(), 9999);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("1"));
    QCOMPARE(list->child(2013)->text(QAccessible::Name), QStringLiteral("2014"));
    QCOMPARE(list->child(9998)->text(QAccessible::Name), QStringLiteral("9999"));
    // After End, the accessible value follows the new current year.
    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(year->text(QAccessible::Value), QStringLiteral("9999"));
}

QTEST_MAIN(TestWeatherYearBox)
#include "tst_weatheryearbox.moc"
