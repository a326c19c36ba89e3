#include "weather/ui/WeatherStatisticsSheet.h"

#include "report/SheetModel.h"
#include "weather/log/ColumnFit.h"
#include "weather/log/WeatherCounts.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/WeatherPrintSheet.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>

namespace WeatherStatisticsSheet {

namespace {

const QColor Teal(0, 128, 128);
// What the fitting rule adds to the month columns' sum before it scales them to the paper.
constexpr int FitReserve = 316;
constexpr int TableFontSize = 9;
constexpr int Centred = 36;

} // namespace

QString monthName(int month)
{
    return WeatherPrintSheet::monthNumeral(month) + QStringLiteral("月");
}

void build(SheetModel &m, const std::function<QString(int code)> &picturePath)
{
    m.showSheetLabel = false; // ShowSheetLabel(0, 0)
    m.showHScroll = false; // ShowHScroll(0, 0)
    m.showTopLabel = false; // ShowTopLabel(0, 0)
    m.showSideLabel = false; // ShowSideLabel(0, 0)
    m.printOrient = 1; // PrintSetOrient(1)
    m.setColumnCount(15); // SetCols(15, 0)
    m.setRowCount(8); // SetRows(8, 0)
    m.setColumnWidth(1, 160); // SetColWidth(0, 160, 1, 0)
    fitColumns(m);
    m.setGridLineColor(QColor(192, 192, 192)); // SetSheetGridLineColor(0, ...)
    m.drawBorder(1, 1, 14, 7, 0, 1, -1); // DrawGridLine(1, 1, 14, 7, 0, 1, -1)
    const int teal = m.findColorIndex(Teal, true); // FindColorIndex(teal, 1)
    m.setRowHeight(1, 23); // SetRowHeight(1, 23, 1, 0)
    for (int col = 1; col <= 14; ++col) {
        QString text;
        if (col == 1)
            text = QStringLiteral("单位:天");
        else if (col == 14)
            text = QStringLiteral("全年合计");
        else
            text = monthName(col - 1);
        m.setText(col, 1, text); // S
        m.setAlignment(col, 1, Centred); // SetCellAlign
        m.setTextColor(col, 1, teal); // SetCellTextColor
        // "全年合计" fits the fitted month column only in the smaller size.
        m.setFontSize(col, 1, TableFontSize);
    }
    for (int row = 2; row <= 7; ++row)
        m.setRowHeight(row, 25);
    for (int code = 0; code < WeatherKindCount; ++code) {
        const int row = code + 2;
        const QString picture = picturePath(code);
        // AddImage; the format is known, which spares probing every image reader.
        QImage bitmap;
        if (QFileInfo(picture).isFile() && bitmap.load(picture, "BMP")) {
            const int image = m.addImage(bitmap);
            if (image >= 0)
                m.setCellImage(1, row, image, 0, 0, 2); // SetCellImage(1, row, 0, image, 0, 0, 2)
        }
        m.setText(1, row, ChangeToWeather(code) + QStringLiteral("  "));
        m.setTextColor(1, row, teal);
        m.setAlignment(1, row, 34);
        m.setFontSize(1, row, TableFontSize);
    }
    m.readOnly = true; // WorkbookReadonly
    // A screen reader reads each count with its month and its kind.
    m.headingRows = {1};
    m.headingColumns = {1};
}

void fitColumns(SheetModel &m)
{
    QList<int> widths;
    for (int col = 2; col <= 14; ++col)
        widths.append(m.columnWidth(col));
    const int available = m.paperWidth() - m.margin(0) - m.margin(2) - m.columnWidth(1);
    const QList<int> fitted = FitColumnWidths(widths, available, FitReserve);
    if (fitted == widths)
        return;
    for (int col = 2; col <= 14; ++col)
        m.setColumnWidth(col, fitted[col - 2]);
}

void writeCounts(SheetModel &m, const TWeatherCounts &counts)
{
    const int teal = m.findColorIndex(Teal, true);
    for (int i = 1; i <= TWeatherCounts::YearRow; ++i) {
        for (int k = 0; k < TWeatherCounts::Kinds; ++k) {
            m.setNumber(i + 1, k + 2, counts.at(i, k)); // D
            m.setAlignment(i + 1, k + 2, Centred);
            m.setTextColor(i + 1, k + 2, teal);
            m.setFontSize(i + 1, k + 2, TableFontSize);
        }
    }
    m.readOnly = true;
}

} // namespace WeatherStatisticsSheet
