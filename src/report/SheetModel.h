#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

// One cell edge: size 0 = no border, 1 thin, 2 medium, 3 thick; colour is a palette index,
// -1 = the default (black).
struct SheetBorder
{
    int size = 0;
    int colorIndex = -1;
    bool operator==(const SheetBorder &) const = default;
};

// What an alignment code means (see SheetModel). General: text left, numbers right.
struct CellAlignment
{
    enum Horizontal { General, Left, Right, Centre };
    enum Vertical { Top, Middle, Bottom };
    Horizontal horizontal = General;
    Vertical vertical = Middle;
    bool operator==(const CellAlignment &) const = default;
};

struct SheetCell
{
    enum Kind { Empty, Text, Number };
    Kind kind = Empty;
    QString text;
    double number = 0.0;
    int align = 0; // alignment code, see SheetModel
    int textColor = -1; // palette index, -1 = default
    int fontSize = 0; // points, 0 = the sheet's default
    int image = -1; // image index, -1 = none
    int imageStyle = 0;
    int imageHAlign = 0;
    int imageVAlign = 0;
    SheetBorder left, top, right, bottom;
};

// The report sheet: one worksheet of cells, independent of any widget.
//
// Coordinates: column 0 and row 0 are the header column and row (the column letters and row
// numbers; hidden unless shown). Content is at columns 1 .. columnCount()-1 and rows
// 1 .. rowCount()-1. Sizes are pixels at 96 dpi; paper sizes and margins are given in the
// same unit. A row of height 0 is hidden.
//
// Alignment codes are bit sets: horizontal 1 left, 2 right, 4 centre; vertical 8 top,
// 16 bottom, 32 centre. 0 = the default (text left, numbers right, vertically centred).
// So 36 = centred both ways, 34 = right and vertically centred. When a code holds more than
// one bit of a direction, centre wins over right and right over left; vertical centre wins
// over bottom and bottom over top. Other bits are ignored. decodeAlignment() is the one
// reading of a code: the view, the printer and both file writers use it.
//
// Image alignment (setCellImage): horizontal 0 left, 1 right, 2 centre; vertical 0 top,
// 1 bottom, 2 centre. Style 0 draws the picture at its own size, shrunk (keeping its shape)
// when it does not fit the cell; style 1 stretches it over the cell.
//
// Border line types (drawBorder): 0 all four sides of every cell of the range, 1 the outline
// of the range, 2 the left side, 3 the right side, 4 the top side, 5 the bottom side of every
// cell of the range. Sizes 1-3; 0 removes the line.
//
// Print orientation code 1 = landscape, any other code = portrait. Page alignment:
// horizontal 0 left, 1 centred; vertical 0 top, 1 centred.
//
// Every operation with a cell outside the sheet raises AppError.
class SheetModel
{
public:
    static constexpr int DefaultColumnWidth = 72;
    static constexpr int DefaultRowHeight = 20;
    static constexpr int HeaderColumnWidth = 40;
    static constexpr int DefaultFontSize = 10;
    static constexpr int MaxColumns = 16385; // content columns of the larger .xlsx limit
    static constexpr int MaxRows = 1048577;

    SheetModel();

    // Size, including header column 0 and header row 0.
    void setColumnCount(int count);
    void setRowCount(int count);
    int columnCount() const { return int(m_colWidths.size()); }
    int rowCount() const { return int(m_rowHeights.size()); }

    void setColumnWidth(int col, int width);
    int columnWidth(int col) const;
    void setRowHeight(int row, int height);
    int rowHeight(int row) const;

    // Cells.
    void setText(int col, int row, const QString &text);
    void setNumber(int col, int row, double value);
    void clearContent(int col, int row);
    void setAlignment(int col, int row, int code);
    void setTextColor(int col, int row, int colorIndex);
    void setFontSize(int col, int row, int points);
    void setCellImage(int col, int row, int image, int style, int hAlign, int vAlign);
    // Returns the cell, or an empty one when nothing was set there.
    const SheetCell &cell(int col, int row) const;
    const SheetCell *findCell(int col, int row) const;
    template<typename F> void forEachCell(F f) const
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            f(int(it.key() & 0xffffffff), int(it.key() >> 32), it.value());
    }

    // The 56 colours of the standard spreadsheet palette (indices 8 .. 63 of an .xls file);
    // a new sheet's palette starts with them.
    static const QList<QColor> &standardPalette();

    static CellAlignment decodeAlignment(int code);

    // Shortest decimal form of a number: 3.5, 0, 12.
    static QString numberText(double value);
    // Text shown in a cell: its text, or its number in the shortest form.
    static QString displayText(const SheetCell &cell);

    // Merged ranges (QRect: x = column, y = row). A new range swallows the ranges it contains;
    // a range that partly overlaps another raises AppError.
    void mergeCells(int col1, int row1, int col2, int row2);
    // Merges the ranges in turn, as mergeCells on each would, in time proportional to their
    // area instead of to the number of merged ranges. When one of them partly overlaps another
    // range, AppError is raised and nothing has changed.
    void mergeRanges(const QList<QRect> &ranges);
    // Removes every merged range that meets the given range.
    void unmergeCells(int col1, int row1, int col2, int row2);
    const QList<QRect> &mergedRanges() const { return m_merges; }
    // The merged range holding the cell, or a null rect.
    QRect mergeAt(int col, int row) const;

    // Borders over a range, see the line types above.
    void drawBorder(int col1, int row1, int col2, int row2, int lineType, int size, int colorIndex);

    // Palette: starts with the 56 standard spreadsheet colours.
    int findColorIndex(const QColor &color, bool add);
    QColor paletteColor(int index) const; // -1 or unknown: black
    int paletteSize() const { return int(m_palette.size()); }

    // Images; addImage returns -1 when the file is missing or cannot be decoded.
    int addImage(const QString &fileName);
    int addImage(const QImage &image);
    QImage image(int index) const;
    int imageCount() const { return int(m_images.size()); }

    // Sheet look.
    void setGridLineColor(const QColor &color) { m_gridColor = color; }
    QColor gridLineColor() const { return m_gridColor; }
    bool showSheetLabel = true;
    bool showHScroll = true;
    bool showTopLabel = true;
    bool showSideLabel = true;
    bool readOnly = false;
    QString sheetName = QStringLiteral("Sheet1");
    // For assistive technology: rows whose cells name the columns of the rows below them
    // (down to the next such row), and columns whose cells name the rows beside them (up to
    // the next such column).
    QList<int> headingRows;
    QList<int> headingColumns;

    // Printing.
    int printOrient = 0;
    int printHAlign = 0;
    int printVAlign = 0;
    QString footLeft, footMiddle, footRight;
    // Rows printed again at the top of every later page while the table they head goes on:
    // rows first .. last head the rows below them down to `until`; a page that starts after
    // `until` (another table) does not get them. first 0: none.
    struct RepeatRows
    {
        int first = 0;
        int last = 0;
        int until = 0;
    };
    RepeatRows printRepeatRows;
    // Row ranges (first, last) that a page break does not cut when they fit on one page: the
    // break moves above them.
    QList<std::pair<int, int>> printKeepTogether;
    double marginMm[4] = {10, 15, 10, 15}; // left, top, right, bottom
    int paperWidth() const; // A4 width at the current orientation, in pixels
    int paperHeight() const;
    int margin(int side) const; // 0 left, 1 top, 2 right, 3 bottom; pixels

    // Layout helpers: x of column col's left edge (content column 1 starts at the width of
    // the header column when it is shown).
    int columnX(int col, bool headers) const;
    int rowY(int row, bool headers) const;
    int contentWidth() const; // columns 1 ..
    int contentHeight() const; // rows 1 ..

    // Counter bumped on every change, so views repaint and cache.
    quint64 revision() const { return m_revision; }

private:
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void checkCell(int col, int row, const char *what) const;
    void checkRange(int &col1, int &row1, int &col2, int &row2, const char *what) const;
    SheetCell &cellRef(int col, int row);
    void touch() { ++m_revision; }

    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    QHash<quint64, SheetCell> m_cells;
    QList<QRect> m_merges;
    QList<QColor> m_palette;
    QList<QImage> m_images;
    QColor m_gridColor = QColor(192, 192, 192);
    quint64 m_revision = 0;
};
