#include "weather/ui/WeatherPrintSheet.h"

#include "report/SheetModel.h"
#include "weather/log/ColumnFit.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherYear.h"

namespace {

constexpr int kCentred = 36;
constexpr int kTitleFontSize = 12;

struct Heights
{
    int title; // row 1
    int days; // row 3
    int months; // rows 4 ... the last
};

// Borders of a table: every cell thin, the frame thick (line types: 0 every side, 4 top,
// 5 bottom, 2 left, 3 right).
void frame(SheetModel &m, int col1, int row1, int col2, int row2)
{
    m.drawBorder(col1, row1, col2, row2, 0, 2, -1);
    m.drawBorder(col1, row1, col2, row1, 4, 3, -1);
    m.drawBorder(col1, row2, col2, row2, 5, 3, -1);
    m.drawBorder(col1, row1, col1, row2, 2, 3, -1);
    m.drawBorder(col2, row1, col2, row2, 3, 3, -1);
}

void centredText(SheetModel &m, int col, int row, const QString &text)
{
    m.setText(col, row, text);
    m.setAlignment(col, row, kCentred);
}

} // namespace

namespace WeatherPrintSheet {

QString title(const QString &projectName, int year, bool withStatistics)
{
    return projectName + QStringLiteral("  ") + QString::number(year)
        + (withStatistics ? QStringLiteral("年晴雨表及全年天气统计") : QStringLiteral("年晴雨表"));
}

QString monthNumeral(int month)
{
    static const QString numerals[12] = {
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),   QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),   QStringLiteral("八"),
        QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    return month >= 1 && month <= 12 ? numerals[month - 1] : QString();
}

void fitPrintColumns(SheetModel &m)
{
    QList<int> widths;
    for (int col = 2; col <= Columns; ++col)
        widths.append(m.columnWidth(col));
    const int available = m.paperWidth() - m.margin(0) - m.margin(2) - m.columnWidth(1);
    const QList<int> fitted = FitColumnWidths(widths, available, 0);
    if (fitted == widths)
        return;
    for (int col = 2; col <= Columns; ++col)
        m.setColumnWidth(col, fitted[col - 2]);
}

void build(SheetModel &m, const QString &projectName, int year, bool withStatistics,
           const TWeatherYear &weather)
{
    m = SheetModel();
    const int lastRow = withStatistics ? StatisticsRows : WeatherRows;
    const Heights heights = withStatistics ? Heights {40, 50, 40} : Heights {100, 80, 50};

    m.showSheetLabel = false;
    m.showHScroll = false;
    // Landscape before the columns are fitted: the paper width depends on it.
    m.printOrient = 1;
    m.showTopLabel = false;
    m.showSideLabel = false;
    m.setColumnCount(Columns + 1);
    m.setRowCount(lastRow + 1);

    m.setRowHeight(1, heights.title);
    m.setRowHeight(3, heights.days);
    centredText(m, 1, 1, title(projectName, year, withStatistics));
    m.mergeCells(1, 1, Columns, 2);
    m.setFontSize(1, 1, kTitleFontSize);

    m.setColumnWidth(1, FirstColumnWidth);
    fitPrintColumns(m);

    centredText(m, 1, 3, QStringLiteral("月份"));
    for (int day = 1; day <= 31; ++day) {
        m.setNumber(day + 1, 3, day);
        m.setAlignment(day + 1, 3, kCentred);
    }

    // Row pairs of the months (and below them, empty pairs down to the last row); a day is one
    // merged cell unless it has a record with weather, which shows morning above afternoon.
    // The statistics below the weather table take the place of the pairs they cover.
    QList<QRect> merges;
    merges.reserve(700);
    const int top = FirstStatisticsRow;
    for (int row = 4; row <= lastRow; ++row) {
        m.setRowHeight(row, heights.months);
        if (row % 2 != 0 || row + 1 > lastRow)
            continue;
        const int month = row / 2 - 1;
        centredText(m, 1, row, monthNumeral(month));
        const int firstPair = withStatistics && row >= top ? StatisticsColumns + 1 : 1;
        if (firstPair == 1)
            merges.append(QRect(1, row, 1, 2));
        for (int day = 1; day <= 31; ++day) {
            const TDayWeather *w = month <= 12 ? weather.find(month, day) : nullptr;
            if (w && (w->am != -1 || w->pm != -1)) {
                centredText(m, day + 1, row, ChangeToWeather(w->am));
                centredText(m, day + 1, row + 1, ChangeToWeather(w->pm));
            } else if (day + 1 >= firstPair) {
                merges.append(QRect(day + 1, row, 1, 2));
            }
        }
    }
    frame(m, 1, 1, Columns, WeatherRows);

    if (withStatistics) {
        m.setRowHeight(WeatherRows + 1, 0);
        for (int row = WeatherRows + 2; row <= StatisticsRows; ++row)
            m.setRowHeight(row, 30);
        frame(m, 1, top, StatisticsColumns, StatisticsRows);
        centredText(m, 1, top, QStringLiteral("单位:天"));
        merges.append(QRect(1, top, 2, 2));
        for (int i = 1; i <= TWeatherCounts::YearRow; ++i) {
            const int col = 2 * i + 1;
            centredText(m, col, top,
                        i < TWeatherCounts::YearRow ? monthNumeral(i) + QStringLiteral("月")
                                                    : QStringLiteral("全年合计"));
            merges.append(QRect(col, top, 2, 2));
        }
        for (int code = 0; code < TWeatherCounts::Kinds; ++code) {
            const int row = top + 2 + 2 * code;
            // The name keeps the centring its row pair was given above.
            m.setText(1, row, ChangeToWeather(code));
            merges.append(QRect(1, row, 2, 2));
            for (int i = 1; i <= TWeatherCounts::YearRow; ++i) {
                const int col = 2 * i + 1;
                centredText(m, col, row, SheetModel::numberText(weather.counts.at(i, code)));
                merges.append(QRect(col, row, 2, 2));
            }
        }
    }
    m.mergeRanges(merges);

    // On paper: the 月份 / day numbers row heads the weather table on every page it goes on
    // to (not above the statistics, whose columns are months), and the statistics table
    // is not split.
    m.printRepeatRows = {3, 3, WeatherRows};
    if (withStatistics)
        m.printKeepTogether = {{top, StatisticsRows}};
    // For a screen reader: the day row heads the weather table and the month row the
    // statistics; the first column names the months and the weather kinds.
    m.headingRows = withStatistics ? QList<int> {3, top} : QList<int> {3};
    m.headingColumns = {1};

    m.readOnly = true;
    m.footLeft.clear();
    m.footMiddle.clear();
    m.footRight = QStringLiteral("Marrel软件");
}

} // namespace WeatherPrintSheet
