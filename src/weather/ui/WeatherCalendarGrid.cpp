/*
 * Draws a month calendar as a grid of eight columns and a variable number of rows, keeps a current
 * cell inside the day area, and exposes every cell to assistive technology. Geometry lives in
 * m_colWidths and m_rowHeights with one-pixel gaps between cells; cellRect and cellAt both walk
 * those lists, so painting, hit testing and accessible rectangles agree. Clicks, keys and the
 * accessible press action all end in moveTo, which clamps the cell, repaints, raises accessibility
 * events and emits selectCell. Cell interfaces are created on demand by cellInterface and cached
 * by child index in m_cellIds; setRowCount drops those past the new size and the destructor drops
 * them all.
 */
#include "weather/ui/WeatherCalendarGrid.h"

#include "platform/core/UiFontFamilies.h"
#include "shell/AccessibleFactory.h"
#include "shell/WindowlessPartAccessible.h"
#include "weather/log/WeatherDatabase.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

// Shared by drawCell: Teal for headers, day numbers and weather, Red for unrecorded days in
// columns 6 and 7, Purple for the selected-day outline and GridLine for the separators.
const QColor TWeatherCalendarGrid::Teal(0, 128, 128);
const QColor TWeatherCalendarGrid::Red(255, 0, 0);
const QColor TWeatherCalendarGrid::Purple(128, 0, 128);
// The grey-text colour of the desktop the page was designed on.
const QColor TWeatherCalendarGrid::GreyText(109, 109, 109);
const QColor TWeatherCalendarGrid::GridLine(192, 192, 192);

namespace {

// Indexed by column through headerText; entry 0 heads the week-number column.
const char *const kHeaders[TWeatherCalendarGrid::ColCount]
    = {"周", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};

// Tahoma is listed first and the platform UI families follow it as fallbacks, so glyphs missing
// from one face are looked up in the next.
QFont gridFont()
{
    // Tahoma for the digits; the Chinese weekday and weather names come from the CJK face.
    QFont font(QStringLiteral("Tahoma"), 8);
    QStringList families {QStringLiteral("Tahoma")};
    families += platform::uiFontFamilies();
    font.setFamilies(families);
    return font;
}

// Text is anchored at the top-left point (x, y) rather than centred in the cell.
void drawTextAt(QPainter &p, int x, int y, const QString &text)
{
    p.drawText(QRect(x, y, 400, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// ---- accessibility -----------------------------------------------------------------------

class CalendarCellAccessible : public WindowlessPartAccessible<TWeatherCalendarGrid>,
                               public QAccessibleActionInterface
{
public:
    // Holds only its coordinates and asks the owner on every query, so names, state and rectangles
    // follow later changes to the grid.
    CalendarCellAccessible(TWeatherCalendarGrid *grid, int row, int col)
        : WindowlessPartAccessible(grid)
        , m_row(row)
        , m_col(col)
    {
    }

    bool isValid() const override
    {
        // False when m_owner is null or the cell lies outside the current grid, for example row 6
        // after setRowCount(5).
        return m_owner && m_row < m_owner->rowCount() && m_col < m_owner->colCount();
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString partText(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return m_owner->cellDescription(m_row, m_col);
        return {};
    }
    // cellRect is in widget coordinates, but the accessibility API expects screen coordinates, so
    // the top-left corner is mapped with mapToGlobal.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_owner->cellRect(m_row, m_col);
        return QRect(m_owner->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        // Row 0, including the corner cell (0, 0), reports column headers; the rest of column 0
        // reports row headers.
        if (m_row == 0)
            return QAccessible::ColumnHeader;
        if (m_col == 0)
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }
    QAccessible::State partState() const override
    {
        QAccessible::State s;
        if (!m_owner->isVisible())
            s.invisible = true;
        // Only day-area cells can be selected or focused, which matches moveTo keeping the current
        // cell in rows and columns from 1. Selected follows the current cell, not the purple
        // selected day.
        if (m_row > 0 && m_col > 0) {
            s.selectable = true;
            s.focusable = true;
            const bool current = m_owner->row() == m_row && m_owner->col() == m_col;
            s.selected = current;
            s.focused = current && m_owner->hasFocus();
        }
        s.readOnly = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (isValid() && m_row > 0 && m_col > 0)
            return {pressAction()};
        return {};
    }
    void doAction(const QString &name) override
    {
        // The focus is set first so that the currentMoved call made during the move sees hasFocus
        // and also sends a Focus event.
        if (name != pressAction() || !isValid() || m_row == 0 || m_col == 0)
            return;
        m_owner->setFocus(Qt::OtherFocusReason);
        m_owner->selectCellByUser(m_row, m_col);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    int m_row;
    int m_col;
};

// Presents the grid as a table whose children are all cells in row-major order, so a child index
// equals childIndex(row, col).
class CalendarGridAccessible : public QAccessibleWidget
{
public:
    explicit CalendarGridAccessible(TWeatherCalendarGrid *grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }
    TWeatherCalendarGrid *grid() const { return static_cast<TWeatherCalendarGrid *>(widget()); }

    int childCount() const override { return grid()->rowCount() * grid()->colCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // With 8 columns, index 17 maps to row 2, column 1.
        return grid()->cellInterface(index / grid()->colCount(), index % grid()->colCount());
    }
    // Each child(i) call goes through cellInterface, so this scan creates and caches an interface
    // for every cell that has none yet.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Qt passes screen coordinates, so they are mapped into the widget before hit testing.
        const auto cell = grid()->cellAt(grid()->mapFromGlobal(QPoint(x, y)));
        return cell ? grid()->cellInterface(cell->row, cell->col) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!grid()->hasFocus())
            return nullptr;
        return grid()->cellInterface(grid()->row(), grid()->col());
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // Used only when no accessible name was set; year 2014 and month 3 give "2014年3月 日历".
        if (t == QAccessible::Name && text.isEmpty()) {
            const TGridCellModel &c = grid()->cells;
            text = c.iYear > 0 ? QStringLiteral("%1年%2月 日历").arg(c.iYear).arg(c.iMonth)
                               : QStringLiteral("日历");
        }
        return text;
    }
};

} // namespace

TWeatherCalendarGrid::TWeatherCalendarGrid(QWidget *parent)
    : QWidget(parent)
    , m_cellFont(gridFont())
{
    // Registers the factory so Qt builds a CalendarGridAccessible for this widget.
    // WA_OpaquePaintEvent holds because paintEvent fills the whole rect first.
    installAccessibleFactory<CalendarGridAccessible, TWeatherCalendarGrid>();
    setFocusPolicy(Qt::StrongFocus);
    setFont(m_cellFont);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Defaults: eight 64-pixel columns plus a 22-pixel header and one 24-pixel week row, which is
    // the two-row minimum that setRowCount enforces.
    m_colWidths = QList<int>(ColCount, 64);
    m_rowHeights = {22, 24};
}

TWeatherCalendarGrid::~TWeatherCalendarGrid()
{
    // Index 0 matches every cached cell, so all registered interfaces are deleted.
    dropCellInterfaces(0);
}

// Because indices are row-major, fromIndex = rows * ColCount removes exactly the cells in rows
// from `rows` on. erase returns the next iterator, so the loop only advances in the else branch.
void TWeatherCalendarGrid::dropCellInterfaces(int fromIndex)
{
    for (auto it = m_cellIds.begin(); it != m_cellIds.end();) {
        if (it.key() >= fromIndex) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_cellIds.erase(it);
        } else {
            ++it;
        }
    }
}

// A const method that fills the mutable cache; const_cast is needed because the part calls
// setFocus and selectCellByUser on its owner.
QAccessibleInterface *TWeatherCalendarGrid::cellInterface(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= ColCount)
        return nullptr;
    const int index = childIndex(row, col);
    if (const auto it = m_cellIds.constFind(index); it != m_cellIds.cend())
        return QAccessible::accessibleInterface(it.value());
    auto *cell = new CalendarCellAccessible(const_cast<TWeatherCalendarGrid *>(this), row, col);
    m_cellIds.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void TWeatherCalendarGrid::setRowCount(int rows)
{
    // At least the header row plus one week row.
    rows = std::max(rows, 2);
    if (rows == rowCount())
        return;
    if (rows < rowCount())
        dropCellInterfaces(rows * ColCount);
    m_rowHeights.resize(rows, m_rowHeights.value(1, 24));
    // The current cell stays inside the grid, without a selection of its own.
    m_row = std::min(m_row, rows - 1);
    update();
}

void TWeatherCalendarGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount)
        return;
    // Out-of-range columns are ignored and negative widths become 0; setRowHeight below follows
    // the same rules.
    m_colWidths[col] = std::max(0, width);
    update();
}

void TWeatherCalendarGrid::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rowHeights[row] = std::max(0, height);
    update();
}

QRect TWeatherCalendarGrid::cellRect(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= ColCount)
        return {};
    // Each earlier column adds its width plus one grid-line pixel. With default widths, column 2
    // starts at x = 2 * (64 + 1) = 130, and row 1 starts at y = 22 + 1 = 23.
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += m_colWidths[c] + GridLineWidth;
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += m_rowHeights[r] + GridLineWidth;
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

std::optional<TGridCell> TWeatherCalendarGrid::cellAt(const QPoint &pos) const
{
    int row = -1;
    // Each band includes the grid line to its right or below, so a point on a line belongs to the
    // cell before it. With a 22-pixel header, y = 22 still gives row 0.
    for (int r = 0, y = 0; r < rowCount(); ++r) {
        const int bottom = y + m_rowHeights[r] + GridLineWidth;
        if (pos.y() >= y && pos.y() < bottom) {
            row = r;
            break;
        }
        y = bottom;
    }
    int col = -1;
    for (int c = 0, x = 0; c < ColCount; ++c) {
        const int right = x + m_colWidths[c] + GridLineWidth;
        if (pos.x() >= x && pos.x() < right) {
            col = c;
            break;
        }
        x = right;
    }
    // Points left of or above the grid, or past the last band, give no cell.
    if (row < 0 || col < 0)
        return std::nullopt;
    return TGridCell {row, col};
}

int TWeatherCalendarGrid::clampRow(int row) const
{
    // Day rows run from 1 to rowCount() - 1; the max keeps the range valid.
    return std::clamp(row, 1, std::max(1, rowCount() - 1));
}

int TWeatherCalendarGrid::clampCol(int col)
{
    return std::clamp(col, 1, ColCount - 1);
}

// All moves end here. Clamping makes arrow keys stop at the edges: Left in column 1 clamps back to
// 1, returns early and emits nothing. The state is updated before update, currentMoved and the
// signal, so slots and accessibility read the new row() and col().
void TWeatherCalendarGrid::moveTo(int row, int col)
{
    row = clampRow(row);
    col = clampCol(col);
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    update();
    currentMoved();
    emit selectCell(row, col);
}

void TWeatherCalendarGrid::setRow(int row)
{
    moveTo(row, m_col);
}

void TWeatherCalendarGrid::setCol(int col)
{
    moveTo(m_row, col);
}

void TWeatherCalendarGrid::selectCellByUser(int row, int col)
{
    // Header cells and out-of-range cells are rejected rather than clamped, so clicking the week
    // column leaves the current cell where it is.
    if (row < 1 || col < 1 || row >= rowCount() || col >= ColCount)
        return;
    moveTo(row, col);
}

void TWeatherCalendarGrid::currentMoved()
{
    // Does nothing without an active assistive client. A Focus event is sent only when the widget
    // has focus, which is why focusInEvent calls this too.
    if (!QAccessible::isActive())
        return;
    const int index = childIndex(m_row, m_col);
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

void TWeatherCalendarGrid::setMonthWeather(const TMonthWeather &weather)
{
    m_weather = weather;
    update();
    // The cells' names change with the month and its weather.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void TWeatherCalendarGrid::setSelectedDay(int day)
{
    // Any value is stored; drawCell outlines only a positive day that appears in the grid, so 0
    // draws no outline.
    m_selectedDay = day;
    update();
}

void TWeatherCalendarGrid::setWeekNumbers(const std::optional<TMonthWeek> &week)
{
    m_week = week;
    update();
}

QString TWeatherCalendarGrid::headerText(int col) const
{
    return col >= 0 && col < ColCount ? QString::fromUtf8(kHeaders[col]) : QString();
}

QString TWeatherCalendarGrid::cellDescription(int row, int col) const
{
    if (row == 0)
        return headerText(col);
    if (col == 0)
        return m_week && row < rowCount() ? WeekLabel(*m_week, row) : QString();
    // Slots before the first day or after the last give a day below 1 and are described as "无日期".
    const int day = cells.dayAt(row, col);
    if (day < 1)
        return QStringLiteral("无日期");
    QString text = QStringLiteral("%1年%2月%3日 %4")
                       .arg(cells.iYear)
                       .arg(cells.iMonth)
                       .arg(day)
                       .arg(headerText(col));
    // Empty morning or afternoon names are read as "无"; a day without a record gets "未记录" instead.
    if (const TDayWeather *w = m_weather.find(day)) {
        const QString none = QStringLiteral("无");
        const QString am = ChangeToWeather(w->am), pm = ChangeToWeather(w->pm);
        text += QStringLiteral("，上午%1，下午%2")
                    .arg(am.isEmpty() ? none : am, pm.isEmpty() ? none : pm);
    } else {
        text += QStringLiteral("，未记录");
    }
    return text;
}

QSize TWeatherCalendarGrid::sizeHint() const
{
    return QSize(760, 240);
}

void TWeatherCalendarGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The full fill that WA_OpaquePaintEvent requires.
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setFont(m_cellFont);

    // Grid lines fill the one-pixel gaps between the cells.
    const QRect last = cellRect(rowCount() - 1, ColCount - 1);
    // The extent of the grid including the last gap: with defaults, right = 8 * 65 = 520.
    const int right = last.right() + 1 + GridLineWidth;
    const int bottom = last.bottom() + 1 + GridLineWidth;
    p.setPen(GridLine);
    for (int c = 0; c < ColCount; ++c) {
        // Each line sits in the gap after its cell: with column 0 spanning x 0 to 63, its line is
        // at x = 64.
        const int x = cellRect(0, c).right() + 1;
        p.drawLine(x, 0, x, bottom - 1);
    }
    for (int r = 0; r < rowCount(); ++r) {
        const int y = cellRect(r, 0).bottom() + 1;
        p.drawLine(0, y, right - 1, y);
    }

    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < ColCount; ++c)
            drawCell(p, r, c, cellRect(r, c));
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame is drawn last, inset by 2 pixels, and only while the widget has focus.
        option.rect = cellRect(m_row, m_col).adjusted(2, 2, -2, -2);
        option.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TWeatherCalendarGrid::drawCell(QPainter &p, int row, int col, const QRect &rect) const
{
    const int L = rect.left(), T = rect.top();
    if (row == 0) {
        p.setPen(Teal);
        // Headers are offset 20 pixels in column 0 and 35 in the weekday columns.
        drawTextAt(p, L + (col == 0 ? 20 : 35), T + 4, headerText(col));
        return;
    }
    if (col == 0) {
        // The week column is repainted with Base, and a label is drawn only when week numbers are
        // set.
        p.fillRect(rect, palette().color(QPalette::Base));
        if (m_week && row <= rowCount() - 1) {
            p.setPen(GreyText);
            drawTextAt(p, L + 12, T + 13, WeekLabel(*m_week, row));
        }
        return;
    }
    const int day = cells.dayAt(row, col);
    if (day > 0 && day == m_selectedDay) {
        p.setPen(Purple);
        p.setBrush(Qt::NoBrush);
        // The outline is shrunk by one pixel so its right and bottom edges stay inside the cell.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (day <= 0)
        return;
    const TDayWeather *w = m_weather.find(day);
    // A day is red only when it has no record and falls in column 6 or 7.
    p.setPen(w || col < 6 ? Teal : Red);
    drawTextAt(p, L + 20, T + 13, QString::number(day));
    if (!w)
        return;
    p.setPen(Teal);
    // Five week rows (six rows in all) get weather lines that are spread further apart than other
    // row counts.
    const bool fiveRows = rowCount() - 1 == 5;
    drawTextAt(p, L + 60, T + (fiveRows ? 6 : 4), ChangeToWeather(w->am));
    drawTextAt(p, L + 60, T + (fiveRows ? 24 : 20), ChangeToWeather(w->pm));
}

void TWeatherCalendarGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The focus is taken before the move so currentMoved also reports focus. A click on a header
    // still focuses the grid.
    setFocus(Qt::MouseFocusReason);
    if (const auto cell = cellAt(event->position().toPoint()))
        selectCellByUser(cell->row, cell->col);
}

void TWeatherCalendarGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Emits no matter where the double click lands; the press before it has already moved the
    // current cell.
    if (event->button() == Qt::LeftButton)
        emit activated();
}

void TWeatherCalendarGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(m_row, m_col - 1);
        break;
    case Qt::Key_Right:
        moveTo(m_row, m_col + 1);
        break;
    case Qt::Key_Up:
        moveTo(m_row - 1, m_col);
        break;
    case Qt::Key_Down:
        moveTo(m_row + 1, m_col);
        break;
    case Qt::Key_Home:
        moveTo(m_row, 1);
        break;
    case Qt::Key_End:
        moveTo(m_row, ColCount - 1);
        break;
    case Qt::Key_PageUp:
        moveTo(1, m_col);
        break;
    case Qt::Key_PageDown:
        moveTo(rowCount() - 1, m_col);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit activated();
        break;
    default:
        // Unhandled keys go to the base class and skip accept, so they can propagate. Handled keys
        // are accepted even when moveTo did not move.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TWeatherCalendarGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints to show the focus frame and announces the current cell to assistive clients.
    update();
    currentMoved();
}

void TWeatherCalendarGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
