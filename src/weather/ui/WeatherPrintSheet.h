#pragma once

#include <QString>

class SheetModel;
struct TWeatherYear;

// The printable year sheet of the print window, built on the report sheet alone (no window):
// the title, the months x days grid with each recorded day's morning and afternoon weather,
// and, with statistics, the year statistics below it.
//
// Content columns and rows count from 1 (the sheet's column 0 and row 0 are its hidden
// header): 32 columns; 27 rows, or 43 with statistics. Month m fills rows 2m + 2 and 2m + 3;
// day d column d + 1.
namespace WeatherPrintSheet {

inline constexpr int Columns = 32;
inline constexpr int WeatherRows = 27;
inline constexpr int StatisticsRows = 43;
inline constexpr int StatisticsColumns = 28;
inline constexpr int FirstStatisticsRow = 30;
inline constexpr int FirstColumnWidth = 100;

// "name  2014年晴雨表", or "name  2014年晴雨表及全年天气统计" with statistics.
QString title(const QString &projectName, int year, bool withStatistics);

// "一" ... "十二".
QString monthNumeral(int month);

// Builds the sheet from scratch on `m`. The counters of `weather` fill the statistics.
void build(SheetModel &m, const QString &projectName, int year, bool withStatistics,
           const TWeatherYear &weather);

// Fits the day columns 2 ... 32 to the printable width beside column 1: x = (paper width -
// left and right margins - width of column 1) / (sum of the day columns); unless x is 1
// (within 0.000001) each day column becomes the integer part of x times its width.
void fitPrintColumns(SheetModel &m);

} // namespace WeatherPrintSheet
