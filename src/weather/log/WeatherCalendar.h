#pragma once

// Calendar arithmetic of the month calendar: ISO weekdays (Monday first), week rows and
// year-wide week numbers, the cell of a day, and the grid's row and column sizes. Plain
// functions of a date, for years 1 ... 9999.

#include <QList>
#include <QMap>
#include <QString>

// ISO weekday (1 Monday ... 7 Sunday) of the month's first day.
int FirstWeekday(int year, int month);
int DaysInMonth(int year, int month);

// First and last week row of a month's calendar: the first is 1, the last the number of
// Monday-to-Sunday weeks the month touches.
struct TWeekRows
{
    int first = 1;
    int last = 0;
};
TWeekRows CalcWeeks(int year, int month);

// The week numbers of a month's first and last row. Week 1 is the Monday-to-Sunday week that
// holds 1 January; a month's first row carries the number of the week of its 1st.
struct TMonthWeek
{
    int month = 0;
    int firstWeek = 0;
    int lastWeek = 0;
};
// The year's twelve records, keyed by the month number as text ("1" ... "12").
using TMonthWeekList = QMap<QString, TMonthWeek>;
TMonthWeekList MonthWeeksOfYear(int year);

// "第N周" for week row `row` (1 = the first row) of the month.
QString WeekLabel(const TMonthWeek &month, int row);

// A cell of the calendar grid: row 1 ... is the first week row, column 1 ... 7 Monday ... Sunday.
struct TGridCell
{
    int row = 0;
    int col = 0;
    bool operator==(const TGridCell &) const = default;
};
// The cell of a day of the month (a day past the month's end gives the cell it would have).
TGridCell SelectedCellForDay(int year, int month, int day);

// To the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

// Column widths and row heights of a grid `width` x `height` pixels showing `weekRows` week
// rows. After a month change the last row takes what is left; after a year change every week
// row has the day height.
struct TGridLayout
{
    int weekColumnWidth = 0; // column 0
    int dayWidth = 0; // columns 1 ... 7
    int dayHeight = 0;
    QList<int> rowHeights; // row 0 (header) ... weekRows
};
TGridLayout CalcGridLayout(int width, int height, int weekRows, bool afterMonthChange);
