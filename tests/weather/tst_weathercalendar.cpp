// Week rows, year-wide week numbers, the cell of a day and the grid sizes of the month calendar.
#include "weather/log/GridCellModel.h"
#include "weather/log/WeatherCalendar.h"

#include <QDate>
#include <QTest>

namespace {

// Week number of a day by the plain rule: week 1 is the Monday-to-Sunday week holding 1 January.
int plainWeek(const QDate &day)
{
    // Worked example for 2014-03-01. 1 January 2014 is a Wednesday (dayOfWeek 3) and the day is
    // day 60 of the year. (3 - 1 + 60 - 1) / 7 + 1 = 61 / 7 + 1 = 9, matching the 2014 March
    // labels that start at week 9.
    const QDate jan1(day.year(), 1, 1);
    return (jan1.dayOfWeek() - 1 + day.dayOfYear() - 1) / 7 + 1;
}

} // namespace

// Pure functions of the calendar and the grid model are checked. No database or widget is
// involved.
class TestWeatherCalendar : public QObject
{
    Q_OBJECT

private slots:
    void weekRows_data();
    void weekRows();
    void weekRowsCountTheWeeksTouched();
    void weekLabels_data();
    void weekLabels();
    void weekNumbersFollowThePlainRule();
    void selectedCell_data();
    void selectedCell();
    void selectedCellIsWhereTheDayIs();
    void cellModel_data();
    void cellModel();
    void roundHalfEven_data();
    void roundHalfEven();
    void gridLayout_data();
    void gridLayout();
};

void TestWeatherCalendar::weekRows_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("rows");
    // Rows are Monday-to-Sunday weeks. February 2015 begins on a Sunday, so day 1 fills row 1
    // alone, days 2 to 8 fill row 2, and days 23 to 28 fill row 5: five rows.
    QTest::newRow("February 2015, starts on a Sunday") << 2015 << 2 << 5;
    QTest::newRow("February 2010, starts on a Monday") << 2010 << 2 << 4;
    QTest::newRow("February 2021, starts on a Monday") << 2021 << 2 << 4;
    QTest::newRow("February 2016, leap, starts on a Monday") << 2016 << 2 << 5;
    QTest::newRow("February 2004, leap, starts on a Sunday") << 2004 << 2 << 5;
    QTest::newRow("March 2014, starts on a Saturday") << 2014 << 3 << 6;
    QTest::newRow("June 2014, 30 days from a Sunday") << 2014 << 6 << 6;
    QTest::newRow("November 2014, 30 days from a Saturday") << 2014 << 11 << 5;
    QTest::newRow("August 2015, 31 days from a Saturday") << 2015 << 8 << 6;
    QTest::newRow("December 2014, 31 days from a Monday") << 2014 << 12 << 5;
    QTest::newRow("January 2014, from a Wednesday") << 2014 << 1 << 5;
}

void TestWeatherCalendar::weekRows()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, rows);
    const TWeekRows weeks = CalcWeeks(year, month);
    // The first row is always numbered 1, whichever weekday the month starts on.
    QCOMPARE(weeks.first, 1);
    QCOMPARE(weeks.last, rows);
}

// Every month of two centuries: the rows are the Monday-to-Sunday weeks the month touches.
void TestWeatherCalendar::weekRowsCountTheWeeksTouched()
{
    for (int year = 1900; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year, month, 1);
            const QDate last(year, month, first.daysInMonth());
            // Counts days from the Monday on or before the 1st to the Sunday on or after the last
            // day, then divides by 7. June 2014: 26 May to 6 July is 42 days, which gives 6.
            const int touched = int(first.addDays(1 - first.dayOfWeek())
                                        .daysTo(last.addDays(7 - last.dayOfWeek()))
                                    + 1)
                / 7;
            QVERIFY2(CalcWeeks(year, month).last == touched,
                     qPrintable(QStringLiteral("%1-%2").arg(year).arg(month)));
        }
    }
}

void TestWeatherCalendar::weekLabels_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("labels");
    // Builds labels 第N周 for every week number from `from` to `to`, both ends included.
    auto weeks = [](int from, int to) {
        QStringList l;
        for (int w = from; w <= to; ++w)
            l << QStringLiteral("第%1周").arg(w);
        return l;
    };
    QTest::newRow("2014 January") << 2014 << 1 << weeks(1, 5);
    QTest::newRow("2014 February") << 2014 << 2 << weeks(5, 9);
    QTest::newRow("2014 March") << 2014 << 3 << weeks(9, 14);
    QTest::newRow("2014 September") << 2014 << 9 << weeks(36, 40);
    QTest::newRow("2014 December") << 2014 << 12 << weeks(49, 53);
    QTest::newRow("2015 June") << 2015 << 6 << weeks(23, 27);
    QTest::newRow("2015 December") << 2015 << 12 << weeks(49, 53);
    QTest::newRow("2018 January, starts on a Monday") << 2018 << 1 << weeks(1, 5);
    QTest::newRow("2018 October, starts on a Monday") << 2018 << 10 << weeks(40, 44);
}

void TestWeatherCalendar::weekLabels()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QStringList, labels);
    // MonthWeeksOfYear keys its entries by the month number as text, twelve in all. value() would
    // give a default entry for a missing key, whose month then fails the next check.
    const TMonthWeekList list = MonthWeeksOfYear(year);
    QCOMPARE(list.size(), 12);
    const TMonthWeek week = list.value(QString::number(month));
    QCOMPARE(week.month, month);
    QStringList shown;
    // One label per row the month shows, so a label list longer or shorter than the grid fails.
    for (int row = 1; row <= CalcWeeks(year, month).last; ++row)
        shown << WeekLabel(week, row);
    QCOMPARE(shown, labels);
}

void TestWeatherCalendar::weekNumbersFollowThePlainRule()
{
    // Each month's first and last week number must equal plainWeek of its first and last day, for
    // every month from 1900 to 2100.
    for (int year = 1900; year <= 2100; ++year) {
        const TMonthWeekList list = MonthWeeksOfYear(year);
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year, month, 1);
            const TMonthWeek week = list.value(QString::number(month));
            const QString where = QStringLiteral("%1-%2").arg(year).arg(month);
            QVERIFY2(week.firstWeek == plainWeek(first), qPrintable(where));
            QVERIFY2(week.lastWeek == plainWeek(first.addDays(first.daysInMonth() - 1)),
                     qPrintable(where));
        }
    }
}

void TestWeatherCalendar::selectedCell_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // Column 1 is Monday and column 7 is Sunday. 1 March 2014 is a Saturday, so it sits at row 1,
    // column 6.
    QTest::newRow("1st of a month from a Saturday") << QDate(2014, 3, 1) << 1 << 6;
    QTest::newRow("2nd, still the first row") << QDate(2014, 3, 2) << 1 << 7;
    QTest::newRow("first Monday") << QDate(2014, 3, 3) << 2 << 1;
    QTest::newRow("a Friday") << QDate(2014, 3, 7) << 2 << 5;
    QTest::newRow("a Sunday, column 7 not 0") << QDate(2014, 3, 9) << 2 << 7;
    // 31 March 2014 is a Monday that starts a sixth row.
    QTest::newRow("last day in the sixth row") << QDate(2014, 3, 31) << 6 << 1;
    QTest::newRow("1st on a Monday") << QDate(2010, 2, 1) << 1 << 1;
    QTest::newRow("last day of a four-row month") << QDate(2010, 2, 28) << 4 << 7;
    QTest::newRow("1st on a Sunday") << QDate(2015, 2, 1) << 1 << 7;
}

void TestWeatherCalendar::selectedCell()
{
    QFETCH(QDate, day);
    QFETCH(int, row);
    QFETCH(int, col);
    QCOMPARE(SelectedCellForDay(day.year(), day.month(), day.day()), (TGridCell {row, col}));
}

// The cell the rule gives for a day is the cell the grid puts that day in.
void TestWeatherCalendar::selectedCellIsWhereTheDayIs()
{
    // After Init(), iDay holds the month's day count (cellModel checks this). So every real day of
    // 33 years is looked up at the cell the rule names.
    for (int year = 1999; year <= 2031; ++year) {
        for (int month = 1; month <= 12; ++month) {
            TGridCellModel model;
            model.iYear = year;
            model.iMonth = month;
            model.Init();
            for (int day = 1; day <= model.iDay; ++day) {
                const TGridCell cell = SelectedCellForDay(year, month, day);
                QVERIFY2(model.dayAt(cell.row, cell.col) == day,
                         qPrintable(QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day)));
            }
        }
    }
    // A day the shown month lacks (today's 29th in a short February) lands past its rows.
    QCOMPARE(SelectedCellForDay(2021, 2, 29), (TGridCell {5, 1}));
    // February 2021 begins on a Monday and has 4 rows. Day 29 would be offset 28, which is row 28
    // / 7 + 1 = 5, column 1: one row past the grid.
    QCOMPARE(CalcWeeks(2021, 2).last, 4);
}

void TestWeatherCalendar::cellModel_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("firstWeekday");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("rows");
    // For each weekday, the first March from 2000 to 2030 that starts on it is taken; the break
    // stops the search at that year. The row count comes from CalcWeeks, not from an independent
    // rule.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // A March that starts on each weekday.
        for (int year = 2000; year <= 2030; ++year) {
            if (QDate(year, 3, 1).dayOfWeek() == weekday) {
                QTest::addRow("March %d, weekday %d", year, weekday)
                    << year << 3 << weekday << 31 << CalcWeeks(year, 3).last;
                break;
            }
        }
    }
    // February 2016 starts on a Monday (1) and has 29 days in 5 rows. April 2014 starts on a
    // Tuesday (2) and has 30 days in 5 rows.
    QTest::newRow("leap February") << 2016 << 2 << 1 << 29 << 5;
    QTest::newRow("April") << 2014 << 4 << 2 << 30 << 5;
}

void TestWeatherCalendar::cellModel()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstWeekday);
    QFETCH(int, days);
    QFETCH(int, rows);
    TGridCellModel model;
    model.iYear = year;
    model.iMonth = month;
    // Init() sets iCol to the weekday of the 1st, iDay to the day count and FWeekCount to the row
    // count, from iYear and iMonth.
    model.Init();
    QCOMPARE(model.iCol, firstWeekday);
    QCOMPARE(model.iDay, days);
    QCOMPARE(model.FWeekCount, rows);
    // Slot 0 never holds a day; slots count from 1 at the Monday of the first row.
    QCOMPARE(model.slotDay(0), -1);
    // Slot s holds day s - firstWeekday + 1 inside the month's span and -1 outside it. For March
    // 2014 (weekday 6), slot 6 holds day 1 and slot 36 holds day 31. For February 2016 the last
    // day lands at (1 + 29 - 2) = 28, which is row 5, column 1.
    for (int slot = 1; slot < TGridCellModel::SlotCount; ++slot) {
        const int expected
            = slot >= firstWeekday && slot < firstWeekday + days ? slot - firstWeekday + 1 : -1;
        QCOMPARE(model.slotDay(slot), expected);
    }
    // Fixed cells and cells past the grid hold no day.
    QCOMPARE(model.dayAt(0, 3), -1);
    QCOMPARE(model.dayAt(2, 0), -1);
    QCOMPARE(model.dayAt(8, 1), -1);
    // Day d sits at row (iCol + d - 2) div 7 + 1, column (iCol + d - 2) mod 7 + 1.
    QCOMPARE(model.dayAt((firstWeekday + days - 2) / 7 + 1, (firstWeekday + days - 2) % 7 + 1),
             days);
    // A second month clears what the first one filled.
    model.iMonth = month == 2 ? 4 : 2;
    // The month switches to February, or to April when it already was February, and Init() runs
    // again. If slots left from the longer first month were not cleared, more than iDay slots
    // would hold a day.
    model.Init();
    int filled = 0;
    for (int slot = 1; slot < TGridCellModel::SlotCount; ++slot)
        filled += model.slotDay(slot) > 0;
    QCOMPARE(filled, model.iDay);
}

void TestWeatherCalendar::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    // Only exact halves go to the even neighbour: 36.5 gives 36 and 37.5 gives 38. Other values
    // round to nearest, so 43.8 gives 44.
    QTest::newRow("36.5 down to even") << 36.5 << 36;
    QTest::newRow("37.5 up to even") << 37.5 << 38;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("43.8") << 43.8 << 44;
    QTest::newRow("54.75") << 54.75 << 55;
    // 781 / 7 is about 111.571, not a half, so it rounds up to 112.
    QTest::newRow("111.57") << 781.0 / 7 << 112;
    // 0.5 goes to the even neighbour 0, not to 1.
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("exact") << 42.0 << 42;
}

void TestWeatherCalendar::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

void TestWeatherCalendar::gridLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("afterMonthChange");
    QTest::addColumn<int>("weekColumn");
    QTest::addColumn<int>("dayWidth");
    QTest::addColumn<QList<int>>("rowHeights");
    // The page in the main window: a grid of 834 x 241.
    QTest::newRow("5 rows, month")
        << 834 << 241 << 5 << true << 53 << 110 << QList<int> {22, 42, 42, 42, 42, 41};
    // The two five-row cases differ only in the last row: 41 after a month change, 42 without one.
    QTest::newRow("5 rows, year") << 834 << 241 << 5 << false << 53 << 110
                                  << QList<int> {22, 42, 42, 42, 42, 42};
    // 219 / 6 = 36.5 rounds to 36.
    QTest::newRow("6 rows, half to even")
        << 834 << 241 << 6 << true << 53 << 110 << QList<int> {22, 34, 34, 34, 34, 34, 39};
    // With four rows, the last row after a month change is 50 where the others are 53.
    QTest::newRow("4 rows, month")
        << 834 << 241 << 4 << true << 53 << 110 << QList<int> {22, 53, 53, 53, 50};
    // 225 / 6 = 37.5 rounds to 38; the design size 760 x 247.
    QTest::newRow("6 rows, half up to even")
        << 760 << 247 << 6 << false << 56 << 99 << QList<int> {22, 36, 36, 36, 36, 36, 36};
}

void TestWeatherCalendar::gridLayout()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rows);
    QFETCH(bool, afterMonthChange);
    QFETCH(int, weekColumn);
    QFETCH(int, dayWidth);
    QFETCH(QList<int>, rowHeights);
    // afterMonthChange is the only input besides the size and the row count. dayHeight must equal
    // the first row after row 0.
    const TGridLayout layout = CalcGridLayout(width, height, rows, afterMonthChange);
    QCOMPARE(layout.weekColumnWidth, weekColumn);
    QCOMPARE(layout.dayWidth, dayWidth);
    QCOMPARE(layout.rowHeights, rowHeights);
    QCOMPARE(layout.dayHeight, rowHeights.value(1));
}

QTEST_GUILESS_MAIN(TestWeatherCalendar)
#include "tst_weathercalendar.moc"
