#pragma once

#include "weather/log/GridCellModel.h"
#include "weather/log/MonthWeather.h"
#include "weather/log/WeatherCalendar.h"

#include <QAccessible>
#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

// The month calendar: 8 columns (week numbers, Monday ... Sunday) and a header row plus one row
// per week; row 0 and column 0 are fixed. Each day cell shows its day number and, when the day
// is recorded, the morning and afternoon weather; the selected day has a purple outline.
//
// The current cell moves by mouse, arrow keys (Home/End: first/last day column, Page Up/Down:
// first/last week row) and the accessible press action of a cell; every move emits selectCell.
// Enter (or a double click) emits activated.
class TWeatherCalendarGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ColCount = 8;
    static constexpr int GridLineWidth = 1;
    static const QColor Teal;
    static const QColor Red;
    static const QColor Purple;
    static const QColor GreyText;
    static const QColor GridLine;

    explicit TWeatherCalendarGrid(QWidget *parent = nullptr);
    ~TWeatherCalendarGrid() override;

    // The shown month's slots.
    TGridCellModel cells;

    // ---- size: rows and columns include the fixed header row and week column ----
    void setRowCount(int rows);
    int rowCount() const { return int(m_rowHeights.size()); }
    int colCount() const { return ColCount; }
    void setColWidth(int col, int width);
    int colWidth(int col) const { return m_colWidths.value(col); }
    void setRowHeight(int row, int height);
    int rowHeight(int row) const { return m_rowHeights.value(row); }
    // Cell rectangle in widget coordinates (grid lines lie between the rectangles).
    QRect cellRect(int row, int col) const;
    // The cell under a point, or nothing.
    std::optional<TGridCell> cellAt(const QPoint &pos) const;

    // ---- current cell ----
    int row() const { return m_row; }
    int col() const { return m_col; }
    // Move the current cell; each call that moves it emits selectCell for the new cell.
    // Values outside the day area are brought into it.
    void setRow(int row);
    void setCol(int col);
    // What a click does: both at once, one selectCell when the cell changes.
    void selectCellByUser(int row, int col);

    // ---- what the cells show ----
    void setMonthWeather(const TMonthWeather &weather);
    const TMonthWeather &monthWeather() const { return m_weather; }
    // Day with the purple outline.
    void setSelectedDay(int day);
    int selectedDay() const { return m_selectedDay; }
    // Week numbers of the shown month's rows; nothing draws no numbers.
    void setWeekNumbers(const std::optional<TMonthWeek> &week);

    // Texts of a cell as drawn (header, week number, day number, weather names).
    QString headerText(int col) const;
    // A cell described for assistive technology: "2014年3月7日 星期五，上午晴，下午雨".
    QString cellDescription(int row, int col) const;

    // Accessibility: the index of a cell among the grid's children and back.
    int childIndex(int row, int col) const { return row * ColCount + col; }
    QAccessibleInterface *cellInterface(int row, int col) const;

    QSize sizeHint() const override;

signals:
    // A cell became the current cell.
    void selectCell(int row, int col);
    // A double click on the grid, or Enter.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void drawCell(QPainter &p, int row, int col, const QRect &rect) const;
    void moveTo(int row, int col);
    void currentMoved();
    void dropCellInterfaces(int fromIndex);
    int clampRow(int row) const;
    static int clampCol(int col);

    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    int m_row = 1;
    int m_col = 1;
    int m_selectedDay = 0;
    TMonthWeather m_weather;
    std::optional<TMonthWeek> m_week;
    QFont m_cellFont;
    mutable QHash<int, QAccessible::Id> m_cellIds;
};
