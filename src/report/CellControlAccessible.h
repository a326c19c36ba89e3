#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPoint>

class TCellControl;

// What assistive technology sees of a TCellControl: a table of the sheet's content as it is
// shown. Rows and columns of size 0 are left out; a merged area is one cell that spans its
// rows and columns. Cells of the model's heading rows and columns are column and row headers
// and head the cells below and beside them. A cell is known by its place in the sheet and
// looked up in the model at every call, so it never describes a cell that is gone.
class CellControlAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit CellControlAccessible(TCellControl *control);
    ~CellControlAccessible() override;

    // Registers the factory once per process; every control calls it.
    static void install();

    TCellControl *control() const;

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    // The sheet's shown rows and columns, in order (model numbers).
    QList<int> shownRows() const;
    QList<int> shownColumns() const;
    // The sheet cell that carries the cell shown at (col, row): the first shown cell of its
    // merged area, or itself; a null point when nothing of it is shown.
    QPoint anchorOf(int col, int row) const;
    // The interface of the cell carried by the sheet cell (col, row), or none.
    QAccessibleInterface *cellInterface(QPoint anchor) const;

private:
    mutable QHash<quint64, QPair<QAccessible::Id, QAccessibleInterface *>> m_cells;
};
