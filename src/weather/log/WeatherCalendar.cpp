/*
 * Calendar arithmetic for the weather pages, with weekdays as ISO numbers 1 (Monday) to 7
 * (Sunday). It works out the week rows a month needs, each month's running week numbers across a
 * year, the grid cell of a day and the pixel layout of the grid. Row counts come from the month's
 * length class and first weekday, not from walking the dates.
 */
#include "weather/log/WeatherCalendar.h"

#include <QDate>

#include <cmath>

namespace {

bool isLongMonth(int month)
{
    return month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10
        || month == 12;
}

} // namespace

int FirstWeekday(int year, int month)
{
    return QDate(year, month, 1).dayOfWeek();
}

int DaysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

TWeekRows CalcWeeks(int year, int month)
{
    const int d = FirstWeekday(year, month);
    TWeekRows rows;
    if (month == 2)
        rows.last = QDate::isLeapYear(year) ? 5 : (d == 1 ? 4 : 5);
    else if (isLongMonth(month))
        rows.last = d == 6 || d == 7 ? 6 : 5;
    else
        rows.last = d == 7 ? 6 : 5;
    return rows;
}

TMonthWeekList MonthWeeksOfYear(int year)
{
    TMonthWeekList list;
    int previousLast = 0;
    for (int m = 1; m <= 12; ++m) {
        const int d = FirstWeekday(year, m);
        // e is the previous month's last week number, 0 for January.
        const int e = previousLast;
        TMonthWeek w;
        w.month = m;
        if (m == 1) {
            w.firstWeek = 1;
            // January always opens at week 1; its last week equals its row count under CalcWeeks's
            // rule.
            w.lastWeek = d == 6 || d == 7 ? 6 : 5;
        } else if (m == 2) {
            // A month that starts on a Monday opens a new week; otherwise its first row is the
            // previous month's last week.
            const int rows = CalcWeeks(year, 2).last;
            w.firstWeek = d == 1 ? e + 1 : e;
            w.lastWeek = w.firstWeek + rows - 1;
        } else if (isLongMonth(m)) {
            if (d == 1) {
                w.firstWeek = e + 1;
                w.lastWeek = e + 5;
            } else {
                w.firstWeek = e;
                // A month not starting Monday shares week e with the previous month, so 6 rows end
                // at e + 5 and 5 rows at e + 4.
                w.lastWeek = d == 6 || d == 7 ? e + 5 : e + 4;
            }
        } else {
            if (d == 1) {
                w.firstWeek = e + 1;
                w.lastWeek = e + 5;
            } else {
                w.firstWeek = e;
                w.lastWeek = d == 7 ? e + 5 : e + 4;
            }
        }
        previousLast = w.lastWeek;
        list.insert(QString::number(m), w);
    }
    return list;
}

QString WeekLabel(const TMonthWeek &month, int row)
{
    // row counts from 1 within the month: row 1 of a month whose first week is 9 is labelled week
    // 9.
    return QStringLiteral("第%1周").arg(row + month.firstWeek - 1);
}

TGridCell SelectedCellForDay(int year, int month, int day)
{
    const int a = FirstWeekday(year, month);
    if (day == 1)
        return {1, a};
    // Days in the first row: a = 3 (Wednesday) gives 5.
    const int b = 8 - a; // days in the first row
    if (b < day) {
        // For example, a = 3 and day 10: rest 5, row (5 + 6) / 7 + 1 = 2, column 5.
        const int rest = day - b;
        const int col = rest % 7;
        return {(rest + 6) / 7 + 1, col == 0 ? 7 : col};
    }
    return {1, a + day - 1};
}

int RoundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    // Ties go to the even integer: 2.5 gives 2, 3.5 gives 4.
    if (diff < 0.5)
        return int(lower);
    if (diff > 0.5)
        return int(lower) + 1;
    return std::fmod(lower, 2.0) == 0.0 ? int(lower) : int(lower) + 1;
}

TGridLayout CalcGridLayout(int width, int height, int weekRows, bool afterMonthChange)
{
    TGridLayout layout;
    // The week column takes the remainder of width mod 7 plus 52 pixels; width 760 gives 4 + 52 =
    // 56.
    layout.weekColumnWidth = width % 7 + 52;
    // Continuing the example, (760 - 56) / 7 = 100.57 rounds to 101, less 2 gives 99.
    layout.dayWidth = RoundHalfEven((width - layout.weekColumnWidth) / 7.0) - 2;
    // 22 is the header row's height; zero week rows give day height 0 and avoid dividing by zero.
    layout.dayHeight = weekRows > 0 ? RoundHalfEven((height - 22) / double(weekRows)) - 2 : 0;
    layout.rowHeights.append(22);
    for (int r = 1; r <= weekRows; ++r) {
        if (afterMonthChange && r == weekRows)
            layout.rowHeights.append(height - 32 - layout.dayHeight * (weekRows - 1));
        else
            layout.rowHeights.append(layout.dayHeight);
    }
    return layout;
}
