/*
 * Paints a SheetModel onto a QPainter in sheet coordinates, where x and y come from cumulative
 * column and row edge arrays and a hidden row or column has zero extent. paint() fills the area
 * white, then works out the visible content cells plus one cell of margin and collects the merged
 * ranges that meet them. It then draws grid lines, cell contents (image first, then text), each
 * merged range's content taken from its top-left cell, borders over the contents, and the header
 * row and column last. Fonts are cached per point size only for the length of one paint() call.
 */
#include "report/SheetPainter.h"

#include "platform/core/UiFontFamilies.h"
#include "report/SheetModel.h"

#include <QFont>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// First index i with edges[i+1] > v (the column or row that holds coordinate v).
int indexAt(const std::vector<int> &edges, int v)
{
    // upper_bound finds the first edge greater than v, so with edges {0,40,112,184} and v=50 it
    // lands on 112 (index 2) and the column is 1. With equal edges {0,40,40,112} and v=40 it skips
    // the zero-width column and returns 2.
    auto it = std::upper_bound(edges.begin(), edges.end(), v);
    const int i = int(it - edges.begin()) - 1;
    // The clamp maps a negative v to 0 and a v at or past the last edge to the last column or row.
    return std::clamp(i, 0, int(edges.size()) - 2);
}

int textFlags(const SheetCell &c)
{
    const CellAlignment a = SheetModel::decodeAlignment(c.align);
    int flags = 0;
    switch (a.horizontal) {
    case CellAlignment::General:
        // General alignment puts numbers on the right and all other kinds, including Empty, on the
        // left.
        flags = c.kind == SheetCell::Number ? Qt::AlignRight : Qt::AlignLeft;
        break;
    case CellAlignment::Left:
        flags = Qt::AlignLeft;
        break;
    case CellAlignment::Right:
        flags = Qt::AlignRight;
        break;
    case CellAlignment::Centre:
        flags = Qt::AlignHCenter;
        break;
    }
    switch (a.vertical) {
    case CellAlignment::Top:
        return flags | Qt::AlignTop;
    case CellAlignment::Middle:
        return flags | Qt::AlignVCenter;
    case CellAlignment::Bottom:
        return flags | Qt::AlignBottom;
    }
    // Any vertical value outside the enum falls back to vertically centred.
    return flags | Qt::AlignVCenter;
}

quint64 key(int col, int row)
{
    // Row goes in the high 32 bits and column in the low 32, the same packing as SheetModel::key.
    return (quint64(quint32(row)) << 32) | quint32(col);
}

// A border line of the given size centred on the edge at x (vertical) or y (horizontal).
void fillVertical(QPainter &p, int x, int y0, int y1, const SheetBorder &b, const SheetModel &m)
{
    // The grid line sits on the cell's last pixel (x-1), and a border is centred on it. Size 1
    // covers x-1, size 2 covers x-1..x, and size 3 covers x-2..x. The length grows by s so that
    // crossing lines overlap at the corners; for s=1 it covers y0-1 through y1-1.
    const int s = b.size;
    p.fillRect(QRect(x - 1 - (s - 1) / 2, y0 - 1 - (s - 1) / 2, s, y1 - y0 + s),
               m.paletteColor(b.colorIndex));
}

void fillHorizontal(QPainter &p, int y, int x0, int x1, const SheetBorder &b, const SheetModel &m)
{
    const int s = b.size;
    p.fillRect(QRect(x0 - 1 - (s - 1) / 2, y - 1 - (s - 1) / 2, x1 - x0 + s, s),
               m.paletteColor(b.colorIndex));
}

} // namespace

SheetPainter::SheetPainter(const SheetModel &model)
    : m_model(model)
{
}

QFont SheetPainter::cellFont(int points)
{
    QFont f;
    f.setFamilies(platform::uiFontFamilies());
    // Pixel sizes follow the painter's transform, so printing scales them with the sheet.
    f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

std::vector<int> SheetPainter::columnEdges(const SheetModel &m, bool headers)
{
    // The array has count+1 entries. e[c] is column c's left x and e[c+1]-e[c] is its width. With
    // header width 40 and two columns of 72 it is {0,40,112,184}.
    std::vector<int> e(size_t(m.columnCount()) + 1);
    e[0] = 0;
    for (int c = 0; c < m.columnCount(); ++c) {
        // The header column has width 0 unless headers are wanted and the side label is shown, so
        // content then starts at x 0.
        const int w
            = c == 0 ? (headers && m.showSideLabel ? m.columnWidth(0) : 0) : m.columnWidth(c);
        e[size_t(c) + 1] = e[size_t(c)] + w;
    }
    return e;
}

std::vector<int> SheetPainter::rowEdges(const SheetModel &m, bool headers)
{
    std::vector<int> e(size_t(m.rowCount()) + 1);
    e[0] = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const int h = r == 0 ? (headers && m.showTopLabel ? m.rowHeight(0) : 0) : m.rowHeight(r);
        e[size_t(r) + 1] = e[size_t(r)] + h;
    }
    return e;
}

QString SheetPainter::columnName(int col)
{
    QString s;
    // This counts in base 26 with no zero digit: 1 is A, 26 is Z, 27 is AA. For 28, (27)%26 gives
    // B and n becomes 1, which gives A, so the result is "AB". Column 0 yields an empty string.
    for (int n = col; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

QString SheetPainter::cellName(int col, int row)
{
    return columnName(col) + QString::number(row);
}

void SheetPainter::paint(QPainter &p, const QRect &area, const Options &opt) const
{
    const SheetModel &m = m_model;
    const std::vector<int> xs = columnEdges(m, opt.headers);
    const std::vector<int> ys = rowEdges(m, opt.headers);
    const int cols = m.columnCount(), rows = m.rowCount();

    p.save();
    p.fillRect(area, Qt::white);

    // Visible cells, one more on each side for borders that spill over the edge.
    const int c0 = std::max(1, indexAt(xs, area.left()) - 1);
    const int c1 = std::min(cols - 1, indexAt(xs, area.right()) + 1);
    const int r0 = std::max(1, indexAt(ys, area.top()) - 1);
    const int r1 = std::min(rows - 1, indexAt(ys, area.bottom()) + 1);
    const bool any = c0 <= c1 && r0 <= r1;
    auto cellRect = [&](int c, int r) {
        return QRect(xs[size_t(c)], ys[size_t(r)], xs[size_t(c) + 1] - xs[size_t(c)],
                     ys[size_t(r) + 1] - ys[size_t(r)]);
    };
    // The QPoint corners are inclusive, so the right edge is xs[right+1]-1.
    auto rangeRect = [&](const QRect &g) {
        return QRect(QPoint(xs[size_t(g.left())], ys[size_t(g.top())]),
                     QPoint(xs[size_t(g.right()) + 1] - 1, ys[size_t(g.bottom()) + 1] - 1));
    };

    // Merged ranges that meet the visible cells, and the cells they cover.
    const QRect visible(QPoint(c0, r0), QPoint(c1, r1));
    // `covered` maps each visible cell of a merged range to its index in `merges`. Only the part
    // of the range inside `visible` is inserted, so the work stays bounded by the visible area.
    std::vector<QRect> merges;
    QHash<quint64, int> covered;
    if (any) {
        for (const QRect &g : m.mergedRanges()) {
            if (!g.intersects(visible))
                continue;
            const int idx = int(merges.size());
            merges.push_back(g);
            const QRect in = g.intersected(visible);
            for (int r = in.top(); r <= in.bottom(); ++r)
                for (int c = in.left(); c <= in.right(); ++c)
                    covered.insert(key(c, r), idx);
        }
    }

    if (opt.gridLines && any) {
        const QColor grid = m.gridLineColor();
        const int top = ys[size_t(r0)], bottom = ys[size_t(r1) + 1];
        const int left = xs[size_t(c0)], right = xs[size_t(c1) + 1];
        // Each non-hidden column gets a one-pixel line on its own last pixel. A zero-width column
        // is skipped so that its line does not land on its neighbour's.
        for (int c = c0; c <= c1; ++c)
            if (xs[size_t(c) + 1] > xs[size_t(c)])
                p.fillRect(QRect(xs[size_t(c) + 1] - 1, top, 1, bottom - top), grid);
        for (int r = r0; r <= r1; ++r)
            if (ys[size_t(r) + 1] > ys[size_t(r)])
                p.fillRect(QRect(left, ys[size_t(r) + 1] - 1, right - left, 1), grid);
        // A merged area is one cell: no grid inside it.
        for (const QRect &g : merges) {
            const QRect r = rangeRect(g);
            // The -1 adjustment keeps the merged range's own right and bottom grid lines while
            // clearing the lines inside it.
            p.fillRect(r.adjusted(0, 0, -1, -1), Qt::white);
        }
    }

    std::map<int, QFont> fonts;
    auto paintContent = [&](const SheetCell &c, const QRect &rect) {
        if (rect.width() <= 0 || rect.height() <= 0)
            return;
        p.save();
        // Clipping removes the cell's last pixel column and row so that contents never cover its
        // grid lines. IntersectClip also respects any clip the caller has set.
        p.setClipRect(rect.intersected(QRect(rect.topLeft(), rect.size() - QSize(1, 1))),
                      Qt::IntersectClip);
        if (c.image >= 0) {
            const QImage img = m.image(c.image);
            // A 72x20 cell gives a 69x17 box: the inset is 1 pixel on the left and top and 2 on
            // the right and bottom.
            const QRect box = rect.adjusted(1, 1, -2, -2);
            if (!img.isNull() && box.width() > 0 && box.height() > 0) {
                QSize size = img.size();
                // Style 1 stretches the image to the box. Any other style only shrinks it, keeping
                // its shape, so a 100x50 image in a 69x17 box becomes 34x17.
                if (c.imageStyle == 1)
                    size = box.size();
                else if (size.width() > box.width() || size.height() > box.height())
                    size.scale(box.size(), Qt::KeepAspectRatio);
                int x = box.left(), y = box.top();
                if (c.imageHAlign == 1)
                    x = box.right() + 1 - size.width();
                else if (c.imageHAlign == 2)
                    x = box.left() + (box.width() - size.width()) / 2;
                if (c.imageVAlign == 1)
                    y = box.bottom() + 1 - size.height();
                else if (c.imageVAlign == 2)
                    y = box.top() + (box.height() - size.height()) / 2;
                // Smooth scaling is used only when the drawn size differs from the image's own
                // size.
                p.setRenderHint(QPainter::SmoothPixmapTransform, size != img.size());
                p.drawImage(QRect(QPoint(x, y), size), img);
            }
        }
        if (c.kind != SheetCell::Empty) {
            const int pts = c.fontSize > 0 ? c.fontSize : SheetModel::DefaultFontSize;
            auto it = fonts.find(pts);
            if (it == fonts.end())
                it = fonts.emplace(pts, cellFont(pts)).first;
            p.setFont(it->second);
            p.setPen(m.paletteColor(c.textColor));
            // Text gets an inset of 3 pixels on the left, 4 on the right, 1 on the top and 2 on
            // the bottom, and is drawn on one line.
            p.drawText(rect.adjusted(3, 1, -4, -2), textFlags(c) | Qt::TextSingleLine,
                       SheetModel::displayText(c));
        }
        p.restore();
    };

    if (any) {
        // When lastRow < firstRow, the row limit is off and every visible row is painted. The
        // limit applies to contents only: borders below still use r0..r1.
        const bool limited = opt.lastRow >= opt.firstRow;
        const int cr0 = limited ? std::max(r0, opt.firstRow) : r0;
        const int cr1 = limited ? std::min(r1, opt.lastRow) : r1;
        auto hidden = [&](int r) { return ys[size_t(r) + 1] == ys[size_t(r)]; };
        for (int r = cr0; r <= cr1; ++r) {
            if (hidden(r))
                continue;
            for (int c = c0; c <= c1; ++c) {
                // Cells inside a merged range are skipped here because the range is painted once
                // below with its top-left cell's content.
                if (covered.contains(key(c, r)))
                    continue;
                if (const SheetCell *cell = m.findCell(c, r))
                    paintContent(*cell, cellRect(c, r));
            }
        }
        for (const QRect &g : merges) {
            // When the row limit is on, a merged range is drawn only if its top row is within the
            // limit and not hidden. It is then drawn over its full extent, even where that runs
            // past the limit.
            if (limited && (g.top() < cr0 || g.top() > cr1 || hidden(g.top())))
                continue;
            paintContent(m.cell(g.left(), g.top()), rangeRect(g));
        }

        // Borders last, over the contents; a merged area keeps only its outer edges.
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const SheetCell *cell = m.findCell(c, r);
                if (!cell)
                    continue;
                QRect g(c, r, 1, 1);
                auto it = covered.constFind(key(c, r));
                if (it != covered.cend())
                    g = merges[size_t(it.value())];
                const int x0 = xs[size_t(c)], x1 = xs[size_t(c) + 1];
                const int y0 = ys[size_t(r)], y1 = ys[size_t(r) + 1];
                // A cell is skipped only when both its row and its column are hidden. The checks
                // below need height for vertical lines and width for horizontal lines.
                if (y1 == y0 && x1 == x0)
                    continue;
                if (cell->left.size && c == g.left() && y1 > y0)
                    fillVertical(p, x0, y0, y1, cell->left, m);
                if (cell->right.size && c == g.right() && y1 > y0)
                    fillVertical(p, x1, y0, y1, cell->right, m);
                if (cell->top.size && r == g.top() && x1 > x0)
                    fillHorizontal(p, y0, x0, x1, cell->top, m);
                if (cell->bottom.size && r == g.bottom() && x1 > x0)
                    fillHorizontal(p, y1, x0, x1, cell->bottom, m);
            }
        }
    }

    if (opt.headers && (m.showTopLabel || m.showSideLabel)) {
        const QColor face(236, 236, 236), line(160, 160, 160);
        p.setFont(cellFont(9));
        p.setPen(Qt::black);
        // The header ranges use no extra margin and are drawn last, so they cover any content or
        // borders beneath them.
        const int hc0 = std::max(1, indexAt(xs, area.left()));
        const int hc1 = std::min(cols - 1, indexAt(xs, area.right()));
        const int hr0 = std::max(1, indexAt(ys, area.top()));
        const int hr1 = std::min(rows - 1, indexAt(ys, area.bottom()));
        if (m.showTopLabel && ys[1] > 0) {
            for (int c = hc0; c <= hc1; ++c) {
                // Column letters are drawn in the band from y 0 to ys[1], with a separator on the
                // right and bottom edges of each header cell.
                const QRect r(xs[size_t(c)], 0, xs[size_t(c) + 1] - xs[size_t(c)], ys[1]);
                p.fillRect(r, face);
                p.fillRect(QRect(r.right(), 0, 1, r.height()), line);
                p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
                p.drawText(r, Qt::AlignCenter, columnName(c));
            }
        }
        if (m.showSideLabel && xs[1] > 0) {
            for (int r = hr0; r <= hr1; ++r) {
                const QRect rc(0, ys[size_t(r)], xs[1], ys[size_t(r) + 1] - ys[size_t(r)]);
                if (rc.height() <= 0)
                    continue;
                p.fillRect(rc, face);
                p.fillRect(QRect(0, rc.bottom(), rc.width(), 1), line);
                p.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), line);
                p.drawText(rc, Qt::AlignCenter, QString::number(r));
            }
        }
        // This fills the corner where the header row and the header column meet.
        if (xs[1] > 0 && ys[1] > 0)
            p.fillRect(QRect(0, 0, xs[1], ys[1]), face);
    }
    p.restore();
}
