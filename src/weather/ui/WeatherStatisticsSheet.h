#pragma once

#include <QString>

#include <functional>

class SheetModel;
struct TWeatherCounts;

// The year statistics table of the weather page ("全年天气统计"), built on the report sheet
// alone: 14 content columns (the kinds' names, twelve months, the year total) by 7 content rows
// (the header, one row per weather kind), in the control's operations (named in comments).
namespace WeatherStatisticsSheet {

// "一月" ... "十二月".
QString monthName(int month);

// The empty table (the page's InItCellData): hidden tabs, scroll bar and headers, 15 x 8
// cells, column 1 160 wide and the month columns fitted (fitColumns), light grey grid lines,
// the header row, and each kind's picture (from `picturePath(code)`, when it loads) and name.
void build(SheetModel &m, const std::function<QString(int code)> &picturePath);

// The page's SetBestPageWith: scales the month columns 2 ... 14 to the printable width beside
// column 1.
void fitColumns(SheetModel &m);

// The counters as centred teal numbers (the page's CountCellData, steps 3 and 4).
void writeCounts(SheetModel &m, const TWeatherCounts &counts);

} // namespace WeatherStatisticsSheet
