/*
 * Exposes a TCellControl to assistive tools as a table whose rows and columns are the sheet's
 * shown ones (header row and column 0 and zero-sized lines left out) and whose cells are unmerged
 * cells plus one per merged area. layoutOf() builds that mapping per control and keeps it until
 * the control's generation or the model's revision changes. CellControlAccessible answers the
 * table queries from the mapping and hands out SheetCellAccessible objects, one per anchor, which
 * it registers with Qt and keeps in m_cells. A cached cell is reused only while Qt's registry
 * still holds it under its id; the destructor unregisters those and drops the layout entry.
 */
#include "report/CellControlAccessible.h"

#include "report/CellControl.h"
#include "report/SheetModel.h"
#include "report/SheetPainter.h"
#include "shell/AccessibleFactory.h"
#include "shell/WindowlessPartAccessible.h"

#include <QScrollBar>

#include <algorithm>

namespace {

quint64 cellKey(QPoint cell)
{
    // Row in the high half, column in the low half; the quint32 cast stops a negative column from
    // filling the row bits. Example: column 3, row 5 gives 5 << 32 | 3.
    return (quint64(quint32(cell.y())) << 32) | quint32(cell.x());
}

// Where the table's rows, columns and cells are, for one state of the sheet. Made again
// whenever the sheet changed.
struct TableLayout
{
    // All-ones never matches a real generation or revision in practice, so a fresh entry is built
    // on first use.
    quint64 generation = ~quint64(0);
    quint64 revision = ~quint64(0);
    QList<int> rows, cols; // shown, in order
    // Sheet row or column number to its index among the shown ones.
    QHash<int, int> rowIndex, colIndex;
    QHash<quint64, QPoint> anchorOf; // shown cells inside merged areas -> their area's cell
    QList<QPoint> anchors; // the table's cells in reading order
    QHash<quint64, int> anchorIndex;
};

// Keyed by the control as a QObject: the interface forgets its control's entry while the
// control is being destroyed, when it is no longer a TCellControl.
QHash<const QObject *, TableLayout> &layouts()
{
    static QHash<const QObject *, TableLayout> all;
    return all;
}

const TableLayout &layoutOf(const TCellControl *control)
{
    // operator[] adds a default entry the first time a control is asked about, which the check
    // below then rebuilds.
    TableLayout &l = layouts()[control];
    const SheetModel &m = control->model();
    if (l.generation == control->generation() && l.revision == m.revision())
        return l;
    l = TableLayout();
    l.generation = control->generation();
    l.revision = m.revision();
    // Starts at 1: row 0 and column 0 are the sheet's header line and never part of the table.
    for (int r = 1; r < m.rowCount(); ++r)
        if (m.rowHeight(r) > 0) {
            l.rowIndex.insert(r, int(l.rows.size()));
            l.rows.append(r);
        }
    for (int c = 1; c < m.columnCount(); ++c)
        if (m.columnWidth(c) > 0) {
            l.colIndex.insert(c, int(l.cols.size()));
            l.cols.append(c);
        }
    // Each shown cell of a merged area maps to the first shown cell in reading order. Example:
    // columns 2..3, rows 2..3 merged with column 2 hidden gives anchor (3, 2) for (3, 2) and (3,
    // 3).
    for (const QRect &g : m.mergedRanges()) {
        QPoint anchor;
        for (int r = g.top(); r <= g.bottom(); ++r) {
            if (!l.rowIndex.contains(r))
                continue;
            for (int c = g.left(); c <= g.right(); ++c) {
                if (!l.colIndex.contains(c))
                    continue;
                // Shown rows and columns start at 1, so a real anchor is never the null point (0,
                // 0).
                if (anchor.isNull())
                    anchor = QPoint(c, r);
                l.anchorOf.insert(cellKey(QPoint(c, r)), anchor);
            }
        }
    }
    for (int r : std::as_const(l.rows))
        for (int c : std::as_const(l.cols)) {
            const QPoint cell(c, r);
            // A cell outside any merge defaults to itself, so it counts; a merged cell counts only
            // when it is its area's anchor.
            if (l.anchorOf.value(cellKey(cell), cell) == cell) {
                l.anchorIndex.insert(cellKey(cell), int(l.anchors.size()));
                l.anchors.append(cell);
            }
        }
    return l;
}

// One cell of the table: the control and the sheet cell that carries it.
class SheetCellAccessible : public WindowlessPartAccessible<TCellControl>,
                            public QAccessibleTableCellInterface
{
public:
    SheetCellAccessible(TCellControl *control, QPoint anchor)
        : WindowlessPartAccessible(control)
        , m_anchor(anchor)
    {
    }

    bool isValid() const override
    {
        // Goes invalid when a merge, a hidden line or a smaller sheet means the anchor is no
        // longer one of the table's cells.
        return m_owner && layoutOf(m_owner).anchorIndex.contains(cellKey(m_anchor));
    }
    QString partText(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return {};
        const SheetCell *cell = m_owner->model().findCell(m_anchor.x(), m_anchor.y());
        // Only the name is given; an empty cell has an empty name.
        return cell ? SheetModel::displayText(*cell).trimmed() : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = viewportRect();
        // Assistive tools expect screen coordinates, so the viewport-relative rectangle is mapped
        // to global.
        return {m_owner->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override
    {
        if (!isValid())
            return QAccessible::NoRole;
        const SheetModel &m = m_owner->model();
        if (m.headingRows.contains(m_anchor.y()))
            return QAccessible::ColumnHeader;
        // A heading column names rows only below a heading row (not a title above the table).
        const bool headed = m.headingRows.isEmpty()
            || std::any_of(m.headingRows.cbegin(), m.headingRows.cend(),
                           [&](int r) { return r <= m_anchor.y(); });
        if (m.headingColumns.contains(m_anchor.x()) && headed)
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }
    QAccessible::State partState() const override
    {
        QAccessible::State s;
        s.readOnly = m_owner->model().readOnly;
        if (!m_owner->isVisible())
            s.invisible = true;
        // Set when scrolling has moved the cell's area out of the viewport.
        if (!viewportRect().intersects(m_owner->viewport()->rect()))
            s.offscreen = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface
            ? static_cast<QAccessibleTableCellInterface *>(this)
            : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        if (!isValid())
            return {};
        // The nearest heading row above the cell.
        const SheetModel &m = m_owner->model();
        // Stays 0 when no heading row lies above, and headerAt then returns no header.
        int heading = 0;
        // Example: heading rows {2, 6} and a cell in row 8 picks 6; a cell in row 6 itself picks
        // 2.
        for (int r : m.headingRows)
            if (r < m_anchor.y() && r > heading)
                heading = r;
        return headerAt(QPoint(m_anchor.x(), heading));
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        if (!isValid())
            return {};
        const SheetModel &m = m_owner->model();
        int heading = 0;
        for (int c : m.headingColumns)
            if (c < m_anchor.x() && c > heading)
                heading = c;
        return headerAt(QPoint(heading, m_anchor.y()));
    }
    int columnIndex() const override
    {
        return isValid() ? layoutOf(m_owner).colIndex.value(m_anchor.x(), -1) : -1;
    }
    int rowIndex() const override
    {
        return isValid() ? layoutOf(m_owner).rowIndex.value(m_anchor.y(), -1) : -1;
    }
    int columnExtent() const override { return isValid() ? extent().first : 0; }
    int rowExtent() const override { return isValid() ? extent().second : 0; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QRect area() const
    {
        // A null rectangle means the cell is not merged, so the area is the cell alone.
        const QRect merged = m_owner->model().mergeAt(m_anchor.x(), m_anchor.y());
        return merged.isNull() ? QRect(m_anchor, QSize(1, 1)) : merged;
    }
    // Shown columns and rows of the cell's area.
    std::pair<int, int> extent() const
    {
        const TableLayout &l = layoutOf(m_owner);
        const QRect a = area();
        int cols = 0, rows = 0;
        // Hidden lines inside the area are not counted: columns 2..4 merged with column 3 hidden
        // gives a column extent of 2.
        for (int c = a.left(); c <= a.right(); ++c)
            cols += l.colIndex.contains(c);
        for (int r = a.top(); r <= a.bottom(); ++r)
            rows += l.rowIndex.contains(r);
        return {cols, rows};
    }
    QRect viewportRect() const
    {
        const SheetModel &m = m_owner->model();
        const std::vector<int> xs = SheetPainter::columnEdges(m, true);
        const std::vector<int> ys = SheetPainter::rowEdges(m, true);
        const QRect a = area();
        // Edge i is where line i starts, so the area runs from its first edge to one pixel before
        // the edge after its last line. With column edges 0, 40, 120, 200 and columns 1..2, x
        // spans 40..199; scrolled by 30, 10..169.
        const QRect sheet(QPoint(xs[size_t(a.left())], ys[size_t(a.top())]),
                          QPoint(xs[size_t(a.right()) + 1] - 1, ys[size_t(a.bottom()) + 1] - 1));
        return sheet.translated(-m_owner->horizontalScrollBar()->value(),
                                -m_owner->verticalScrollBar()->value());
    }
    QList<QAccessibleInterface *> headerAt(QPoint cell) const
    {
        if (cell.x() < 1 || cell.y() < 1)
            return {};
        auto *table = dynamic_cast<CellControlAccessible *>(parent());
        if (!table)
            return {};
        // Going through the table reuses its cached, registered interface and maps a merged
        // heading to its anchor.
        QAccessibleInterface *header = table->cellInterface(table->anchorOf(cell.x(), cell.y()));
        return header ? QList<QAccessibleInterface *> {header} : QList<QAccessibleInterface *> {};
    }

    QPoint m_anchor;
};

} // namespace

CellControlAccessible::CellControlAccessible(TCellControl *control)
    : QAccessibleWidget(control, QAccessible::Table)
{
}

CellControlAccessible::~CellControlAccessible()
{
    for (const auto &[id, iface] : std::as_const(m_cells)) {
        // Only when the cache still holds this very interface under the id.
        if (QAccessible::accessibleInterface(id) == iface)
            QAccessible::deleteAccessibleInterface(id);
    }
    // Keyed by object(), as the control is no longer a TCellControl at this point.
    layouts().remove(object());
}

void CellControlAccessible::install()
{
    installAccessibleFactory<CellControlAccessible, TCellControl>();
}

TCellControl *CellControlAccessible::control() const
{
    // The interface is built on a TCellControl by its constructor, so the downcast holds.
    return static_cast<TCellControl *>(widget());
}

void *CellControlAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int CellControlAccessible::childCount() const
{
    // One child per anchor, so a merged area counts once.
    return int(layoutOf(control()).anchors.size());
}

QAccessibleInterface *CellControlAccessible::child(int index) const
{
    const TableLayout &l = layoutOf(control());
    if (index < 0 || index >= l.anchors.size())
        return nullptr;
    return cellInterface(l.anchors.at(index));
}

int CellControlAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Table cell interfaces are asked for through a non-const call.
    auto *iface = const_cast<QAccessibleInterface *>(child);
    const auto *cell = iface ? iface->tableCellInterface() : nullptr;
    // A cell of another table, or one that is no longer valid, is not a child here.
    if (!cell || iface->parent() != this)
        return -1;
    const TableLayout &l = layoutOf(control());
    const int row = cell->rowIndex(), col = cell->columnIndex();
    if (row < 0 || col < 0 || row >= l.rows.size() || col >= l.cols.size())
        return -1;
    // A merged cell's indexes are its anchor's, so the lookup lands on the anchor's child index.
    return l.anchorIndex.value(cellKey(QPoint(l.cols.at(col), l.rows.at(row))), -1);
}

QAccessibleInterface *CellControlAccessible::childAt(int x, int y) const
{
    TCellControl *c = control();
    // Points arrive in screen coordinates, and points over the tab bar or scroll bars are outside
    // the viewport.
    const QPoint at = c->viewport()->mapFromGlobal(QPoint(x, y));
    if (!c->viewport()->rect().contains(at))
        return nullptr;
    const QPoint sheet
        = at + QPoint(c->horizontalScrollBar()->value(), c->verticalScrollBar()->value());
    const std::vector<int> xs = SheetPainter::columnEdges(c->model(), true);
    const std::vector<int> ys = SheetPainter::rowEdges(c->model(), true);
    // The last edge not beyond x gives the column. Edges 0, 40, 120, 200 with x 130 gives column
    // 2. With edges 0, 40, 40, 120, x 40 gives column 2, skipping the zero-width column 1.
    const auto col = int(std::upper_bound(xs.begin(), xs.end(), sheet.x()) - xs.begin()) - 1;
    const auto row = int(std::upper_bound(ys.begin(), ys.end(), sheet.y()) - ys.begin()) - 1;
    if (col < 1 || row < 1 || col >= c->model().columnCount() || row >= c->model().rowCount())
        return nullptr;
    // A hidden line gives a null anchor, for which cellInterface returns null.
    return cellInterface(anchorOf(col, row));
}

QAccessibleInterface *CellControlAccessible::cellAt(int row, int column) const
{
    const TableLayout &l = layoutOf(control());
    if (row < 0 || column < 0 || row >= l.rows.size() || column >= l.cols.size())
        return nullptr;
    // Any table position inside a merged area yields the area's one interface.
    return cellInterface(anchorOf(l.cols.at(column), l.rows.at(row)));
}

QString CellControlAccessible::columnDescription(int column) const
{
    const SheetModel &m = control()->model();
    const TableLayout &l = layoutOf(control());
    if (column < 0 || column >= l.cols.size() || m.headingRows.isEmpty())
        return {};
    // Uses the first entry of headingRows; a heading merged across this column still gives its
    // text through the anchor.
    const QPoint anchor = anchorOf(l.cols.at(column), m.headingRows.constFirst());
    const SheetCell *cell = anchor.isNull() ? nullptr : m.findCell(anchor.x(), anchor.y());
    return cell ? SheetModel::displayText(*cell).trimmed() : QString();
}

QString CellControlAccessible::rowDescription(int row) const
{
    const SheetModel &m = control()->model();
    const TableLayout &l = layoutOf(control());
    if (row < 0 || row >= l.rows.size() || m.headingColumns.isEmpty())
        return {};
    const QPoint anchor = anchorOf(m.headingColumns.constFirst(), l.rows.at(row));
    const SheetCell *cell = anchor.isNull() ? nullptr : m.findCell(anchor.x(), anchor.y());
    return cell ? SheetModel::displayText(*cell).trimmed() : QString();
}

int CellControlAccessible::columnCount() const
{
    return int(layoutOf(control()).cols.size());
}

int CellControlAccessible::rowCount() const
{
    return int(layoutOf(control()).rows.size());
}

QList<int> CellControlAccessible::shownRows() const
{
    return layoutOf(control()).rows;
}

QList<int> CellControlAccessible::shownColumns() const
{
    return layoutOf(control()).cols;
}

QPoint CellControlAccessible::anchorOf(int col, int row) const
{
    const TableLayout &l = layoutOf(control());
    // Hidden lines and the header line give the null point, which cellInterface refuses.
    if (!l.colIndex.contains(col) || !l.rowIndex.contains(row))
        return {};
    const QPoint cell(col, row);
    return l.anchorOf.value(cellKey(cell), cell);
}

QAccessibleInterface *CellControlAccessible::cellInterface(QPoint anchor) const
{
    if (anchor.isNull() || !layoutOf(control()).anchorIndex.contains(cellKey(anchor)))
        return nullptr;
    const quint64 key = cellKey(anchor);
    const auto found = m_cells.constFind(key);
    // Qt can delete a cached interface on its own, so the entry is trusted only while the registry
    // still maps its id to the same pointer.
    if (found != m_cells.cend() && QAccessible::accessibleInterface(found->first) == found->second)
        return found->second;
    auto *iface = new SheetCellAccessible(control(), anchor);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    // Replaces a stale entry for the same anchor.
    m_cells.insert(key, {id, iface});
    return iface;
}
