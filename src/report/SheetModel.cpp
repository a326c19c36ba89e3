/*
 * Holds one sheet: column widths, row heights, sparse cells, merged ranges, a colour palette,
 * images and print settings. Column 0 and row 0 are the heading column and row, so content cells
 * start at (1, 1). Setters check their input and throw AppError before changing anything, and
 * every change calls touch(). Cells are kept by key(col, row); the trims in setColumnCount and
 * setRowCount read the column from its low 32 bits and the row from the high bits. The layout
 * helpers at the end turn widths and heights into pixel positions.
 */
#include "report/SheetModel.h"

#include "platform/core/AppError.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace {

// The 56 colours of the standard spreadsheet palette (indices 8 .. 63 of an .xls file).
const QRgb kStandardPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Returned by cell() for positions without an entry, so the reference stays valid after the call.
const SheetCell kEmptyCell;

int mmToPx(double mm)
{
    // At 96 pixels per inch, 25.4 mm gives 96 px and 10 mm gives 37.8, rounded to 38.
    return int(std::lround(mm / 25.4 * 96.0));
}

} // namespace

const QList<QColor> &SheetModel::standardPalette()
{
    // Built once on the first call and shared by every model.
    static const QList<QColor> palette = [] {
        QList<QColor> colors;
        for (QRgb rgb : kStandardPalette)
            colors.append(QColor::fromRgb(rgb));
        return colors;
    }();
    return palette;
}

SheetModel::SheetModel()
    : m_palette(standardPalette())
{
    // Starts with only the heading column and row; widths begin empty, so this call gives column 0
    // the heading width.
    setColumnCount(1);
    setRowCount(1);
}

void SheetModel::setColumnCount(int count)
{
    if (count < 1 || count > MaxColumns)
        throw AppError(
            QStringLiteral("Column count %1 is outside 1 .. %2").arg(count).arg(MaxColumns));
    const int old = columnCount();
    // resize keeps existing widths and gives new columns the default width. Only the very first
    // call finds no old columns.
    m_colWidths.resize(size_t(count), DefaultColumnWidth);
    if (old == 0)
        m_colWidths[0] = HeaderColumnWidth;
    if (count < old) {
        // Shrinking to 5 columns drops cells in column 5 and beyond, and merges whose right edge
        // reaches column 5.
        m_cells.removeIf([count](const auto &it) { return int(it.key() & 0xffffffff) >= count; });
        m_merges.removeIf([count](const QRect &r) { return r.right() >= count; });
    }
    touch();
}

void SheetModel::setRowCount(int count)
{
    if (count < 1 || count > MaxRows)
        throw AppError(QStringLiteral("Row count %1 is outside 1 .. %2").arg(count).arg(MaxRows));
    const int old = rowCount();
    m_rowHeights.resize(size_t(count), DefaultRowHeight);
    if (count < old) {
        m_cells.removeIf([count](const auto &it) { return int(it.key() >> 32) >= count; });
        m_merges.removeIf([count](const QRect &r) { return r.bottom() >= count; });
    }
    touch();
}

void SheetModel::setColumnWidth(int col, int width)
{
    if (col < 0 || col >= columnCount())
        throw AppError(QStringLiteral("Column %1 is outside the sheet").arg(col));
    if (width < 0)
        throw AppError(QStringLiteral("Column width %1 is negative").arg(width));
    // A width of 0 is accepted.
    m_colWidths[size_t(col)] = width;
    touch();
}

int SheetModel::columnWidth(int col) const
{
    if (col < 0 || col >= columnCount())
        throw AppError(QStringLiteral("Column %1 is outside the sheet").arg(col));
    return m_colWidths[size_t(col)];
}

void SheetModel::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rowCount())
        throw AppError(QStringLiteral("Row %1 is outside the sheet").arg(row));
    if (height < 0)
        throw AppError(QStringLiteral("Row height %1 is negative").arg(height));
    m_rowHeights[size_t(row)] = height;
    touch();
}

int SheetModel::rowHeight(int row) const
{
    if (row < 0 || row >= rowCount())
        throw AppError(QStringLiteral("Row %1 is outside the sheet").arg(row));
    return m_rowHeights[size_t(row)];
}

void SheetModel::checkCell(int col, int row, const char *what) const
{
    // Column and row 0 are headings, so only 1 .. count-1 are valid: with 5 columns, columns 1 ..
    // 4.
    if (col < 1 || col >= columnCount() || row < 1 || row >= rowCount())
        throw AppError(QStringLiteral("%1: cell (column %2, row %3) is outside the sheet "
                                      "(columns 1 .. %4, rows 1 .. %5)")
                           .arg(QLatin1String(what))
                           .arg(col)
                           .arg(row)
                           .arg(columnCount() - 1)
                           .arg(rowCount() - 1));
}

void SheetModel::checkRange(int &col1, int &row1, int &col2, int &row2, const char *what) const
{
    // The swaps go through the references, so callers get ordered corners: (5, 2, 3, 7) becomes
    // (3, 2, 5, 7).
    if (col1 > col2)
        std::swap(col1, col2);
    if (row1 > row2)
        std::swap(row1, row2);
    checkCell(col1, row1, what);
    checkCell(col2, row2, what);
}

SheetCell &SheetModel::cellRef(int col, int row)
{
    // operator[] creates a default cell when none exists, so callers must check the position
    // first.
    touch();
    return m_cells[key(col, row)];
}

void SheetModel::setText(int col, int row, const QString &text)
{
    checkCell(col, row, "S");
    SheetCell &c = cellRef(col, row);
    // Empty text makes the cell Empty but keeps its entry and formatting.
    c.kind = text.isEmpty() ? SheetCell::Empty : SheetCell::Text;
    c.text = text;
    c.number = 0;
}

void SheetModel::setNumber(int col, int row, double value)
{
    checkCell(col, row, "D");
    // NaN and infinities are refused.
    if (!std::isfinite(value))
        throw AppError(QStringLiteral("D: %1 is not a finite number").arg(value));
    SheetCell &c = cellRef(col, row);
    c.kind = SheetCell::Number;
    c.text.clear();
    c.number = value;
}

void SheetModel::clearContent(int col, int row)
{
    checkCell(col, row, "clear");
    // A position without an entry is left alone and creates none, and its formatting stays.
    auto it = m_cells.find(key(col, row));
    if (it != m_cells.end()) {
        it->kind = SheetCell::Empty;
        it->text.clear();
        touch();
    }
}

CellAlignment SheetModel::decodeAlignment(int code)
{
    CellAlignment a;
    // The bits rank from centre over right to left, and from middle over bottom to top: code 6
    // gives Centre, and code 0 leaves the defaults.
    if (code & 4)
        a.horizontal = CellAlignment::Centre;
    else if (code & 2)
        a.horizontal = CellAlignment::Right;
    else if (code & 1)
        a.horizontal = CellAlignment::Left;
    if (code & 32)
        a.vertical = CellAlignment::Middle;
    else if (code & 16)
        a.vertical = CellAlignment::Bottom;
    else if (code & 8)
        a.vertical = CellAlignment::Top;
    return a;
}

void SheetModel::setAlignment(int col, int row, int code)
{
    checkCell(col, row, "SetCellAlign");
    // The raw code is stored, and decodeAlignment reads it when needed.
    cellRef(col, row).align = code;
}

void SheetModel::setTextColor(int col, int row, int colorIndex)
{
    checkCell(col, row, "SetCellTextColor");
    // -1 passes the check as well as every palette index.
    if (colorIndex < -1 || colorIndex >= paletteSize())
        throw AppError(QStringLiteral("Colour index %1 is not in the palette").arg(colorIndex));
    cellRef(col, row).textColor = colorIndex;
}

void SheetModel::setFontSize(int col, int row, int points)
{
    checkCell(col, row, "SetCellFontSize");
    if (points < 0 || points > 409)
        throw AppError(QStringLiteral("Font size %1 is outside 1 .. 409").arg(points));
    cellRef(col, row).fontSize = points;
}

void SheetModel::setCellImage(int col, int row, int image, int style, int hAlign, int vAlign)
{
    checkCell(col, row, "SetCellImage");
    // -1 passes the check; style and alignments are stored as given.
    if (image < -1 || image >= imageCount())
        throw AppError(QStringLiteral("Image index %1 does not exist").arg(image));
    SheetCell &c = cellRef(col, row);
    c.image = image;
    c.imageStyle = style;
    c.imageHAlign = hAlign;
    c.imageVAlign = vAlign;
}

const SheetCell &SheetModel::cell(int col, int row) const
{
    const SheetCell *c = findCell(col, row);
    return c ? *c : kEmptyCell;
}

const SheetCell *SheetModel::findCell(int col, int row) const
{
    // No range check: any position without an entry reads as empty.
    auto it = m_cells.constFind(key(col, row));
    return it == m_cells.cend() ? nullptr : &it.value();
}

QString SheetModel::numberText(double value)
{
    // -0.0 also compares equal to 0.
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest text that reads back as the same value, with the default locale's decimal point
    // and no grouping.
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString SheetModel::displayText(const SheetCell &cell)
{
    switch (cell.kind) {
    case SheetCell::Text:
        return cell.text;
    case SheetCell::Number:
        return numberText(cell.number);
    case SheetCell::Empty:
        break;
    }
    return QString();
}

void SheetModel::mergeCells(int col1, int row1, int col2, int row2)
{
    checkRange(col1, row1, col2, row2, "MergeCells");
    const QRect range(QPoint(col1, row1), QPoint(col2, row2));
    for (const QRect &r : std::as_const(m_merges)) {
        // Partly overlapping an existing merge is refused. A merge lying wholly inside the new
        // range is replaced.
        if (r.intersects(range) && !range.contains(r))
            throw AppError(
                QStringLiteral("MergeCells: columns %1-%2, rows %3-%4 overlap the merged "
                               "range columns %5-%6, rows %7-%8")
                    .arg(col1)
                    .arg(col2)
                    .arg(row1)
                    .arg(row2)
                    .arg(r.left())
                    .arg(r.right())
                    .arg(r.top())
                    .arg(r.bottom()));
    }
    m_merges.removeIf([&range](const QRect &r) { return range.contains(r); });
    // A single cell is never stored as a merge.
    if (range.width() > 1 || range.height() > 1)
        m_merges.append(range);
    touch();
}

void SheetModel::mergeRanges(const QList<QRect> &ranges)
{
    QList<QRect> added;
    added.reserve(ranges.size());
    QRect box;
    for (const QRect &r : ranges) {
        int col1 = r.left(), row1 = r.top(), col2 = r.right(), row2 = r.bottom();
        // Every range is checked before any merge changes, so a bad range leaves the sheet as it
        // was.
        checkRange(col1, row1, col2, row2, "MergeCells");
        added.append(QRect(QPoint(col1, row1), QPoint(col2, row2)));
        // The union box of the new ranges. Merges outside it cannot meet any of them and are kept
        // without a cell-by-cell scan.
        box |= added.back();
    }
    if (added.isEmpty())
        return;
    // Only merged ranges that meet the new ones' box can be swallowed or overlapped.
    QList<QRect> kept, live;
    for (const QRect &r : std::as_const(m_merges))
        (r.intersects(box) ? live : kept).append(r);
    // Claiming every cell lets a range find the merges it touches by looking up its own cells.
    QHash<quint64, qsizetype> owner; // cell -> index in live
    auto claim = [&](qsizetype i) {
        const QRect &g = live[i];
        for (int row = g.top(); row <= g.bottom(); ++row)
            for (int col = g.left(); col <= g.right(); ++col)
                owner.insert(key(col, row), i);
    };
    for (qsizetype i = 0; i < live.size(); ++i)
        claim(i);
    for (const QRect &range : std::as_const(added)) {
        QList<qsizetype> met;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int col = range.left(); col <= range.right(); ++col) {
                const auto it = owner.constFind(key(col, row));
                // Each touched merge is counted once however many cells it shares.
                if (it != owner.cend() && !met.contains(it.value()))
                    met.append(it.value());
            }
        }
        for (const qsizetype i : std::as_const(met)) {
            const QRect &r = live[i];
            // Throwing here still leaves m_merges untouched, since it is only replaced at the end.
            if (!range.contains(r))
                throw AppError(
                    QStringLiteral("MergeCells: columns %1-%2, rows %3-%4 overlap the merged "
                                   "range columns %5-%6, rows %7-%8")
                        .arg(range.left())
                        .arg(range.right())
                        .arg(range.top())
                        .arg(range.bottom())
                        .arg(r.left())
                        .arg(r.right())
                        .arg(r.top())
                        .arg(r.bottom()));
        }
        for (const qsizetype i : std::as_const(met)) {
            for (int row = live[i].top(); row <= live[i].bottom(); ++row)
                for (int col = live[i].left(); col <= live[i].right(); ++col)
                    owner.remove(key(col, row));
            // Blanked, not erased, so the indices held in owner stay valid. Later ranges of the
            // same batch can swallow earlier ones too.
            live[i] = QRect();
        }
        if (range.width() > 1 || range.height() > 1) {
            live.append(range);
            claim(live.size() - 1);
        }
    }
    live.removeIf([](const QRect &r) { return r.isNull(); });
    // Kept merges come first, so the list's order can change.
    m_merges = kept + live;
    touch();
}

void SheetModel::unmergeCells(int col1, int row1, int col2, int row2)
{
    checkRange(col1, row1, col2, row2, "UnmergeCells");
    const QRect range(QPoint(col1, row1), QPoint(col2, row2));
    // Any merge the range touches is removed, even one that is only partly inside it.
    m_merges.removeIf([&range](const QRect &r) { return r.intersects(range); });
    touch();
}

QRect SheetModel::mergeAt(int col, int row) const
{
    // The first containing merge; a null QRect when the cell is in none.
    for (const QRect &r : m_merges)
        if (r.contains(col, row))
            return r;
    return QRect();
}

void SheetModel::drawBorder(int col1, int row1, int col2, int row2, int lineType, int size,
                            int colorIndex)
{
    checkRange(col1, row1, col2, row2, "DrawGridLine");
    if (size < 0 || size > 3)
        throw AppError(QStringLiteral("DrawGridLine: line size %1 is outside 0 .. 3").arg(size));
    if (lineType < 0 || lineType > 5)
        throw AppError(QStringLiteral("DrawGridLine: unknown line type %1").arg(lineType));
    if (colorIndex < -1 || colorIndex >= paletteSize())
        throw AppError(QStringLiteral("Colour index %1 is not in the palette").arg(colorIndex));
    const SheetBorder b {size, colorIndex};
    for (int row = row1; row <= row2; ++row) {
        for (int col = col1; col <= col2; ++col) {
            SheetCell &c = cellRef(col, row);
            // Type 0 gives every cell four sides, type 1 outlines the range, and types 2 .. 5 set
            // one side of every cell. Each cell in the range gets an entry.
            switch (lineType) {
            case 0:
                c.left = c.top = c.right = c.bottom = b;
                break;
            case 1:
                if (col == col1)
                    c.left = b;
                if (col == col2)
                    c.right = b;
                if (row == row1)
                    c.top = b;
                if (row == row2)
                    c.bottom = b;
                break;
            case 2:
                c.left = b;
                break;
            case 3:
                c.right = b;
                break;
            case 4:
                c.top = b;
                break;
            case 5:
                c.bottom = b;
                break;
            }
        }
    }
}

int SheetModel::findColorIndex(const QColor &color, bool add)
{
    const QRgb want = color.rgb();
    // Compares RGB with alpha ignored, and the first matching index wins.
    for (int i = 0; i < m_palette.size(); ++i)
        if (m_palette[i].rgb() == want)
            return i;
    // An invalid colour is never added and gives -1.
    if (!add || !color.isValid())
        return -1;
    m_palette.append(QColor::fromRgb(want));
    touch();
    return int(m_palette.size()) - 1;
}

QColor SheetModel::paletteColor(int index) const
{
    // An index outside the palette reads as black.
    if (index < 0 || index >= m_palette.size())
        return Qt::black;
    return m_palette[index];
}

int SheetModel::addImage(const QString &fileName)
{
    // -1 when the path is not a file or cannot be read as an image.
    if (!QFileInfo(fileName).isFile())
        return -1;
    QImageReader reader(fileName);
    QImage img = reader.read();
    if (img.isNull())
        return -1;
    return addImage(img);
}

int SheetModel::addImage(const QImage &image)
{
    if (image.isNull())
        return -1;
    m_images.append(image);
    touch();
    // Images are only appended, so returned indices stay valid.
    return int(m_images.size()) - 1;
}

QImage SheetModel::image(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images[index] : QImage();
}

int SheetModel::paperWidth() const
{
    const QSize portrait = QPageSize::sizePixels(QPageSize::A4, 96);
    // A4 at 96 dpi; printOrient 1 swaps width and height.
    return printOrient == 1 ? portrait.height() : portrait.width();
}

int SheetModel::paperHeight() const
{
    const QSize portrait = QPageSize::sizePixels(QPageSize::A4, 96);
    return printOrient == 1 ? portrait.width() : portrait.height();
}

int SheetModel::margin(int side) const
{
    if (side < 0 || side > 3)
        throw AppError(QStringLiteral("PrintGetMargin: side %1 is outside 0 .. 3").arg(side));
    // Sides 0 .. 3 index marginMm, and the value is converted to pixels.
    return mmToPx(marginMm[side]);
}

int SheetModel::columnX(int col, bool headers) const
{
    // The left edge of col. The heading column counts only when headers are asked for and the side
    // label is shown. With widths 80, 100 and 60 for columns 1 .. 3, columnX(3, false) is 180.
    int x = headers && showSideLabel ? m_colWidths[0] : 0;
    // Columns past the end add nothing, so a large col gives the full width.
    for (int c = 1; c < col && c < columnCount(); ++c)
        x += m_colWidths[size_t(c)];
    return x;
}

int SheetModel::rowY(int row, bool headers) const
{
    int y = headers && showTopLabel ? m_rowHeights[0] : 0;
    for (int r = 1; r < row && r < rowCount(); ++r)
        y += m_rowHeights[size_t(r)];
    return y;
}

int SheetModel::contentWidth() const
{
    // The sum of all content column widths, without the heading column.
    return columnX(columnCount(), false);
}

int SheetModel::contentHeight() const
{
    // The sum of all content row heights, without the heading row.
    return rowY(rowCount(), false);
}
