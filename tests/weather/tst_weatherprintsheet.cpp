// The printable year sheet built from a weather log without a window: its layout, the
// recorded days in the months x days grid, the merged ranges, the borders and the year
// statistics, in both modes.
#include "PrintTestSupport.h"

#include "report/SheetModel.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/WeatherPrintSheet.h"
#include "weather/log/WeatherReader.h"
#include "weather/log/WeatherYear.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace printtest;

namespace {

// The one SQLite connection the whole run shares: initTestCase opens it on the fixture file,
// sheet() and the reader in statistics() read through it, and cleanupTestCase removes it.
const QString kConnection = QStringLiteral("print-sheet-under-test");

// A calendar day as the fixture records it; in the sheet it lands in column day + 1, with its
// morning in row 2 * month + 2 and its afternoon in the row below.
struct Day
{
    int month;
    int day;
};

// The days of the fixture that have weather in at least one half (29 February included; 11
// March is recorded with none).
const QList<Day> kDaysWithWeather = {{1, 31}, {2, 29}, {3, 1},  {3, 2}, {3, 3},  {3, 4},  {3, 10},
                                     {3, 12}, {5, 5},  {6, 15}, {7, 2}, {12, 1}, {12, 31}};

// Turns a range into text such as "1,1-32,2" so that ranges can be held in a QSet and compared.
// right() and bottom() are inclusive here, because the ranges are built from two corner points.
QString rangeText(const QRect &r)
{
    return QStringLiteral("%1,%2-%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// The merged ranges the sheet must hold, spelled out from the layout rules.
QSet<QString> expectedMerges(bool withStatistics, const QList<Day> &daysWithWeather)
{
    // Exclusive end of the row-pair loop. Without statistics the pairs run from row 4 to row 26,
    // which is January to December. With statistics they run on to row 42, covering row pair 28
    // and the statistics rows as well.
    const int last = withStatistics ? 43 : 27;
    // The title block over columns 1 to 32 and rows 1 to 2 is the one range that every mode has.
    QSet<QString> out {rangeText(QRect(QPoint(1, 1), QPoint(32, 2)))};
    for (int row = 4; row < last; row += 2) {
        // Row 4 gives month 1 and row 26 gives month 12. Rows 28 and beyond give 13 or more, and
        // those are never split.
        const int month = row / 2 - 1;
        for (int col = 1; col <= 32; ++col) {
            // Column col holds day col - 1, so a day with weather stays two separate cells, while
            // every other cell pair is merged vertically. Example: 10 March is column 11, rows 8
            // and 9, left unmerged. Column 1, the month name, is never split.
            const bool split = month <= 12 && col > 1
                && std::any_of(daysWithWeather.begin(), daysWithWeather.end(),
                               [&](const Day &d) { return d.month == month && d.day == col - 1; });
            // Rows 30 onward, columns 1 to 28, form the statistics table, which gets the wider
            // blocks below instead of vertical pairs. Columns 29 to 32 keep vertical pairs.
            const bool statistics = withStatistics && row >= 30 && col <= 28;
            if (!split && !statistics)
                out << rangeText(QRect(QPoint(col, row), QPoint(col, row + 1)));
        }
    }
    if (withStatistics) {
        // There are seven row pairs: the header at row 30 and six weather codes at rows 32 to 42.
        // Each pair has a label block over columns 1 to 2 and thirteen two-column blocks starting
        // at columns 3, 5 … 27, one for each month and one for the year total.
        for (int row = 30; row <= 42; row += 2) {
            out << rangeText(QRect(QPoint(1, row), QPoint(2, row + 1)));
            for (int col = 3; col <= 27; col += 2)
                out << rangeText(QRect(QPoint(col, row), QPoint(col + 1, row + 1)));
        }
    }
    return out;
}

} // namespace

class TestWeatherPrintSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void layout_data();
    void layout();
    void days_data();
    void days();
    void mergedRanges_data();
    void mergedRanges();
    void borders();
    void statistics();
    void emptyYear_data();
    void emptyYear();

private:
    SheetModel sheet(int project, int year, bool withStatistics) const;

    // Holds the database file, so it must outlive the connection, which is removed in
    // cleanupTestCase.
    QTemporaryDir m_dir;
};

void TestWeatherPrintSheet::initTestCase()
{
    // Redirects QStandardPaths to test locations so the run leaves the user's own directories
    // alone.
    QStandardPaths::setTestModeEnabled(true);
    const QString path = m_dir.filePath(QStringLiteral("Qyb.db"));
    // The fixture file must be written before it is connected.
    fill(path);
    QVERIFY(ConnectSqliteFile(kConnection, path));
}

void TestWeatherPrintSheet::cleanupTestCase()
{
    {
        // The false argument fetches the connection without opening it again.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

// Builds a fresh sheet each call. The title always uses ProjectName whatever project is passed,
// which emptyYear relies on for project 0.
SheetModel TestWeatherPrintSheet::sheet(int project, int year, bool withStatistics) const
{
    SheetModel m;
    WeatherPrintSheet::build(m, ProjectName, year, withStatistics,
                             ReadWeatherYear(kConnection, project, year));
    return m;
}

void TestWeatherPrintSheet::layout_data()
{
    QTest::addColumn<bool>("withStatistics");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("heights"); // rows 1, 3, 4 ... the last month row
    QTest::addColumn<QString>("title");
    // The weather table has 28 rows: title in rows 1 to 2, day header in row 3 and month pairs in
    // rows 4 to 27. With statistics the sheet grows to 44 rows.
    QTest::newRow("weather table")
        << false << 28 << QList<int> {100, 80, 50} << QStringLiteral("测试工程 A1  2016年晴雨表");
    QTest::newRow("with statistics") << true << 44 << QList<int> {40, 50, 40}
                                     << QStringLiteral("测试工程 A1  2016年晴雨表及全年天气统计");
}

void TestWeatherPrintSheet::layout()
{
    QFETCH(bool, withStatistics);
    QFETCH(int, rows);
    QFETCH(QList<int>, heights);
    QFETCH(QString, title);
    const SheetModel m = sheet(Project, Year, withStatistics);

    QCOMPARE(m.columnCount(), 33);
    QCOMPARE(m.rowCount(), rows);
    QVERIFY(!m.showSheetLabel && !m.showHScroll && !m.showTopLabel && !m.showSideLabel);
    QVERIFY(m.readOnly);
    QCOMPARE(m.printOrient, 1);
    QCOMPARE(m.footLeft, QString());
    QCOMPARE(m.footMiddle, QString());
    QCOMPARE(m.footRight, QStringLiteral("Marrel软件"));

    QCOMPARE(m.rowHeight(1), heights[0]);
    QCOMPARE(m.rowHeight(3), heights[1]);
    for (int row = 4; row <= 27; ++row)
        QCOMPARE(m.rowHeight(row), heights[2]);
    if (withStatistics) {
        // Row 28 collapses to zero height, so nothing shows between the weather table and the
        // statistics table.
        QCOMPARE(m.rowHeight(28), 0);
        for (int row = 29; row <= 43; ++row)
            QCOMPARE(m.rowHeight(row), 30);
    }

    QCOMPARE(m.cell(1, 1).text, title);
    QCOMPARE(m.cell(1, 1).align, 36);
    QCOMPARE(m.cell(1, 1).fontSize, 12);
    QCOMPARE(m.mergeAt(1, 1), QRect(QPoint(1, 1), QPoint(32, 2)));

    QCOMPARE(m.cell(1, 3).text, QStringLiteral("月份"));
    QCOMPARE(m.cell(1, 3).align, 36);
    for (int day = 1; day <= 31; ++day) {
        QCOMPARE(m.cell(day + 1, 3).kind, SheetCell::Number);
        QCOMPARE(m.cell(day + 1, 3).number, double(day));
        QCOMPARE(m.cell(day + 1, 3).align, 36);
    }
    const QStringList numerals
        = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
    for (int month = 1; month <= 12; ++month) {
        QCOMPARE(m.cell(1, 2 * month + 2).text, numerals[month - 1]);
        QCOMPARE(m.cell(1, 2 * month + 2).align, 36);
        // Asked at the lower cell of a month label, mergeAt still returns the whole range starting
        // at the upper cell, with width 1 and height 2.
        QCOMPARE(m.mergeAt(1, 2 * month + 3), QRect(1, 2 * month + 2, 1, 2));
    }

    // Column 1 is 100 wide; the 31 day columns share what the landscape paper leaves.
    QCOMPARE(m.columnWidth(1), 100);
    // Width left for the day columns: paper width minus margins 0 and 2 and the 100 of column 1.
    const int available = m.paperWidth() - m.margin(0) - m.margin(2) - 100;
    // Works out to available / 31, truncated. Example: with 1000 available, each day column gets
    // 32 and the sum is 992. Each column loses less than 1, so the sum stays within 31 of
    // available.
    const int expected = int(std::trunc(double(available) / (31 * SheetModel::DefaultColumnWidth)
                                        * SheetModel::DefaultColumnWidth));
    int sum = 0;
    for (int col = 2; col <= 32; ++col) {
        QCOMPARE(m.columnWidth(col), expected);
        sum += m.columnWidth(col);
    }
    QVERIFY(sum <= available);
    QVERIFY(sum > available - 31);
    QVERIFY(m.paperWidth() > m.paperHeight());
}

void TestWeatherPrintSheet::days_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("morning"); // empty: the day is one merged blank cell
    QTest::addColumn<QString>("afternoon");
    QTest::newRow("31 January") << 1 << 31 << "晴"
                                << "雨";
    QTest::newRow("29 February of a leap year") << 2 << 29 << "雾"
                                                << "霾";
    QTest::newRow("1 December") << 12 << 1 << "阴"
                                << "雪";
    QTest::newRow("31 December") << 12 << 31 << "雨"
                                 << "晴";
    QTest::newRow("morning only") << 3 << 10 << "晴"
                                  << "";
    QTest::newRow("afternoon only") << 3 << 12 << ""
                                    << "阴";
    QTest::newRow("stored with a time") << 5 << 5 << "阴"
                                        << "晴";
    // A day that exists in the log but carries no weather must look exactly like a day never
    // recorded.
    QTest::newRow("recorded without weather") << 3 << 11 << ""
                                              << "";
    QTest::newRow("not recorded") << 3 << 20 << ""
                                  << "";
    QTest::newRow("another project's day") << 1 << 30 << ""
                                           << "";
    // Expected to match 31 January of Year, so the other year's record must leave this cell alone.
    QTest::newRow("another year's day") << 1 << 31 << "晴"
                                        << "雨";
}

void TestWeatherPrintSheet::days()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, morning);
    QFETCH(QString, afternoon);
    // One recorded half is enough to split the day; the missing half then has empty text.
    const bool split = !morning.isEmpty() || !afternoon.isEmpty();
    // Both modes are checked, because adding statistics must leave the weather grid unchanged.
    for (const bool withStatistics : {false, true}) {
        const SheetModel m = sheet(Project, Year, withStatistics);
        const int col = day + 1, top = 2 * month + 2;
        if (split) {
            QCOMPARE(m.mergeAt(col, top), QRect());
            QCOMPARE(m.mergeAt(col, top + 1), QRect());
            QCOMPARE(m.cell(col, top).text, morning);
            QCOMPARE(m.cell(col, top + 1).text, afternoon);
            QCOMPARE(m.cell(col, top).align, 36);
            QCOMPARE(m.cell(col, top + 1).align, 36);
        } else {
            QCOMPARE(m.mergeAt(col, top), QRect(col, top, 1, 2));
            // Compared through displayText, the text the cell shows, rather than the raw text
            // field.
            QCOMPARE(SheetModel::displayText(m.cell(col, top)), QString());
            QCOMPARE(SheetModel::displayText(m.cell(col, top + 1)), QString());
        }
    }
}

void TestWeatherPrintSheet::mergedRanges_data()
{
    QTest::addColumn<bool>("withStatistics");
    QTest::newRow("weather table") << false;
    QTest::newRow("with statistics") << true;
}

void TestWeatherPrintSheet::mergedRanges()
{
    QFETCH(bool, withStatistics);
    const SheetModel m = sheet(Project, Year, withStatistics);
    QSet<QString> actual;
    for (const QRect &r : m.mergedRanges())
        actual << rangeText(r);
    // The QSet would fold duplicates, so equal sizes show that no range is listed twice.
    QCOMPARE(int(actual.size()), int(m.mergedRanges().size()));
    const QSet<QString> expected = expectedMerges(withStatistics, kDaysWithWeather);
    // Extra merges and missing merges are reported separately.
    QCOMPARE(actual - expected, QSet<QString>());
    QCOMPARE(expected - actual, QSet<QString>());
}

void TestWeatherPrintSheet::borders()
{
    const SheetModel m = sheet(Project, Year, true);
    const SheetBorder thin {2, -1}, thick {3, -1}, none {0, -1};
    struct Expect
    {
        int col, row;
        SheetBorder left, top, right, bottom;
    };
    // The samples cover the four corners of the weather table (1,1), (32,1), (1,27) and (32,27),
    // and the edges of the statistics table, which spans columns 1 to 28 and rows 30 to 43.
    const Expect cells[] = {
        {5, 10, thin, thin, thin, thin}, // inside the weather table
        {1, 1, thick, thick, thin, thin}, // its corners
        {32, 1, thin, thick, thick, thin},  {1, 27, thick, thin, thin, thick},
        {32, 27, thin, thin, thick, thick}, {16, 27, thin, thin, thin, thick},
        {1, 30, thick, thick, thin, thin}, // the statistics table
        {28, 43, thin, thin, thick, thick}, {14, 36, thin, thin, thin, thin},
        {29, 30, none, none, none, none}, // beside it
        {5, 28, none, none, none, none}, // the rows between the tables
        {5, 29, none, none, none, none},
    };
    for (const Expect &e : cells) {
        const SheetCell &c = m.cell(e.col, e.row);
        const QString at = QStringLiteral("%1,%2").arg(e.col).arg(e.row);
        // The cell position goes into the message, so a failure names the cell.
        QVERIFY2(c.left == e.left && c.top == e.top && c.right == e.right && c.bottom == e.bottom,
                 qPrintable(at));
        QCOMPARE(c.textColor, -1);
    }
    // No colour anywhere: text and lines in the default colour.
    m.forEachCell([](int, int, const SheetCell &c) { QCOMPARE(c.textColor, -1); });
}

void TestWeatherPrintSheet::statistics()
{
    const SheetModel m = sheet(Project, Year, true);
    QCOMPARE(m.cell(1, 30).text, QStringLiteral("单位:天"));
    QCOMPARE(m.mergeAt(2, 31), QRect(QPoint(1, 30), QPoint(2, 31)));
    const QStringList months = {"一月", "二月", "三月", "四月",   "五月",   "六月",    "七月",
                                "八月", "九月", "十月", "十一月", "十二月", "全年合计"};
    for (int i = 1; i <= 13; ++i) {
        QCOMPARE(m.cell(2 * i + 1, 30).text, months[i - 1]);
        QCOMPARE(m.cell(2 * i + 1, 30).align, 36);
    }

    // The page's counting on the same log.
    TWeatherReader reader(kConnection);
    // The sheet's figures must equal the reader's year counts: at(i, code) with i from 1 to 12 for
    // the months and 13 for the year total, printed through numberText.
    const TWeatherCounts page = reader.yearCounts(Project, Year);
    for (int code = 0; code < 6; ++code) {
        // Code 0 sits in row 32 and code 5 in row 42.
        const int row = 32 + 2 * code;
        QCOMPARE(m.cell(1, row).text, ChangeToWeather(code));
        QCOMPARE(m.mergeAt(1, row + 1), QRect(QPoint(1, row), QPoint(2, row + 1)));
        for (int i = 1; i <= 13; ++i) {
            const SheetCell &c = m.cell(2 * i + 1, row);
            QCOMPARE(c.kind, SheetCell::Text);
            QCOMPARE(c.text, SheetModel::numberText(page.at(i, code)));
            QCOMPARE(c.align, 36);
            QCOMPARE(m.mergeAt(2 * i + 2, row + 1),
                     QRect(QPoint(2 * i + 1, row), QPoint(2 * i + 2, row + 1)));
        }
    }
    reader.reset();
    // Half-days as halves: March has 3 days 晴/晴, one 晴/雨 and a morning 晴.
    QCOMPARE(m.cell(7, 32).text, QStringLiteral("4"));
    QCOMPARE(m.cell(7, 36).text, QStringLiteral("0.5"));
    // Column 27 is the year-total block (i = 13).
    QCOMPARE(m.cell(27, 32).text, QStringLiteral("6.5")); // 晴 in the year
    QCOMPARE(m.cell(13, 32).text, QStringLiteral("1")); // 晴 of 15 June's second row
    QCOMPARE(m.cell(27, 38).text, QStringLiteral("2")); // 雪: 15 June, 1 December, 2 July
    QCOMPARE(m.cell(3, 40).text, QStringLiteral("0")); // 雾 in January
    // Column 5 is February, and row 40 is code 4.
    QCOMPARE(m.cell(5, 40).text, QStringLiteral("0.5")); // 雾 on 29 February
}

void TestWeatherPrintSheet::emptyYear_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("year");
    // Two ways to an empty sheet: a year with no records, or project 0 in a year that has them.
    QTest::newRow("a year without records") << Project << EmptyYear;
    QTest::newRow("no project") << 0 << Year;
}

// Only the title, the empty grid and, with statistics, zeros.
void TestWeatherPrintSheet::emptyYear()
{
    QFETCH(int, project);
    QFETCH(int, year);
    // Even with project 0, the title still carries ProjectName, because sheet() passes it
    // unconditionally.
    const SheetModel m = sheet(project, year, true);
    QCOMPARE(m.cell(1, 1).text,
             ProjectName + QStringLiteral("  %1年晴雨表及全年天气统计").arg(year));
    QSet<QString> actual;
    for (const QRect &r : m.mergedRanges())
        actual << rangeText(r);
    // With no days of weather, every day cell pair is merged vertically.
    QCOMPARE(actual, expectedMerges(true, {}));
    for (int code = 0; code < 6; ++code)
        for (int i = 1; i <= 13; ++i)
            QCOMPARE(m.cell(2 * i + 1, 32 + 2 * code).text, QStringLiteral("0"));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestWeatherPrintSheet)
#include "tst_weatherprintsheet.moc"
