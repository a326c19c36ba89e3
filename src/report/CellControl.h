#pragma once

#include "report/SheetModel.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

class QTabBar;

// The report sheet control that pages embed: a read-only view of one SheetModel plus the
// operations of the spreadsheet control, under its names and argument orders. "sheet" is
// always 0 (another sheet raises AppError). Cells, sizes and codes are documented in
// SheetModel; a cell outside the sheet raises AppError.
class TCellControl : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(bool workbookReadonly READ WorkbookReadonly WRITE WorkbookReadonly)

public:
    explicit TCellControl(QWidget *parent = nullptr);

    SheetModel &model() { return m_model; }
    const SheetModel &model() const { return m_model; }
    // Call after changing the model directly.
    void modelChanged();
    // Counts the calls of modelChanged(), so what is derived from the sheet can tell a new
    // sheet from the old one.
    quint64 generation() const { return m_generation; }

    // The view only: a sheet wider than the view gets a horizontal scroll bar while the sheet
    // hides it (ShowHScroll 0), so no column is out of reach.
    void setScrollWhenWider(bool on);
    bool scrollWhenWider() const { return m_scrollWhenWider; }

    // Look.
    void ShowSheetLabel(int show, int sheet);
    void ShowHScroll(int show, int sheet);
    void ShowTopLabel(int show, int sheet);
    void ShowSideLabel(int show, int sheet);
    void SetSheetGridLineColor(int sheet, const QColor &color);

    // Size. Counts include the hidden header column and row.
    void SetCols(int count, int sheet);
    void SetRows(int count, int sheet);
    int GetCols(int sheet) const;
    int GetRows(int sheet) const;
    // type 0 and 1: pixels (the only unit here); other types raise AppError.
    void SetColWidth(int type, int width, int col, int sheet);
    int GetColWidth(int type, int col, int sheet) const;
    void SetRowHeight(int type, int height, int row, int sheet);
    int GetRowHeight(int type, int row, int sheet) const;

    // Cells.
    void S(int col, int row, int sheet, const QString &text);
    void D(int col, int row, int sheet, double number);
    void SetCellAlign(int col, int row, int sheet, int code);
    void SetCellTextColor(int col, int row, int sheet, int colorIndex);
    void SetCellFontSize(int col, int row, int sheet, int size);
    // The index of the colour in the palette; when missing and add is non-zero it is added,
    // otherwise -1.
    int FindColorIndex(const QColor &color, int add);
    // The new image's index, or -1 when the file does not exist or cannot be decoded.
    int AddImage(const QString &fileName);
    // image -1 removes the cell's picture.
    void SetCellImage(int col, int row, int sheet, int image, int style, int hAlign, int vAlign);
    void DrawGridLine(int col1, int row1, int col2, int row2, int lineType, int size,
                      int colorIndex);
    void MergeCells(int col1, int row1, int col2, int row2);
    void UnmergeCells(int col1, int row1, int col2, int row2);

    void WorkbookReadonly(bool readOnly);
    bool WorkbookReadonly() const { return m_model.readOnly; }

    // Printing. Sizes in the unit of column widths.
    void PrintSetOrient(int orient);
    int PrintGetOrient() const { return m_model.printOrient; }
    void PrintSetAlign(int horizontal, int vertical);
    int PrintGetPaperWidth(int sheet) const;
    int PrintGetMargin(int side) const;
    void PrintSetFoot(const QString &left, const QString &middle, const QString &right);
    // Modal preview (with page setup); 1 when it was printed from there, otherwise 0 (a failed
    // printout leaves its reason in lastError()).
    int PrintPreview(int pageSetup, int sheet);
    // Prints, after the printer dialog when withDialog is non-zero; 1 printed, 0 cancelled
    // or failed.
    int PrintSheet(int withDialog, int sheet);

    // Writes the sheet: .xlsx when the name ends so, otherwise .xls. 1 on success, 0 on
    // failure (the reason in lastError()); the file is written whole or not at all.
    int ExportExcelFile(const QString &fileName);
    QString lastError() const { return m_lastError; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void checkSheet(int sheet) const;
    void checkUnit(int type) const;
    void updateLayout();

    SheetModel m_model;
    QTabBar *m_tabs = nullptr;
    QString m_lastError;
    quint64 m_generation = 0;
    bool m_scrollWhenWider = false;
};
