#include "report/SheetPrinter.h"

#include "platform/core/AppError.h"
#include "report/PdfTextMap.h"
#include "report/SheetModel.h"
#include "report/SheetPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

SheetPrinter::SheetPrinter(const SheetModel &model)
    : m_model(model)
    , m_paper(model.paperWidth(), model.paperHeight())
{
}

double SheetPrinter::scale() const
{
    const double avail = m_paper.width() - m_model.margin(0) - m_model.margin(2);
    const int width = m_model.contentWidth();
    if (width <= 0 || avail <= 0)
        return 1.0;
    return std::min(1.0, avail / width);
}

namespace {

// The thickest border a row draws on its bottom edge (bottom) or its top edge; 0 for none or
// a row outside the sheet. A border is drawn by the first or last row of its merged area.
int edgeBorder(const SheetModel &m, int row, bool bottom)
{
    if (row < 1 || row >= m.rowCount())
        return 0;
    int size = 0;
    for (int col = 1; col < m.columnCount(); ++col) {
        const SheetCell *cell = m.findCell(col, row);
        if (!cell)
            continue;
        const QRect g = m.mergeAt(col, row);
        if (!g.isNull() && (bottom ? g.bottom() : g.top()) != row)
            continue;
        size = std::max(size, bottom ? cell->bottom.size : cell->top.size);
    }
    return size;
}

} // namespace

std::pair<int, int> SheetPrinter::repeatedRows(int start) const
{
    const SheetModel::RepeatRows &r = m_model.printRepeatRows;
    if (r.first < 1 || r.last < r.first || r.last >= m_model.rowCount() || start <= r.last
        || start > r.until)
        return {0, -1};
    return {r.first, r.last};
}

std::vector<std::pair<int, int>> SheetPrinter::pages() const
{
    const SheetModel &m = m_model;
    const std::vector<int> ys = SheetPainter::rowEdges(m, false);
    const double pageH = std::max(1.0, (m_paper.height() - m.margin(1) - m.margin(3)) / scale());
    const int rows = m.rowCount();
    // Room for the rows of a page that starts at `start`, below the rows repeated there.
    const auto room = [&](int start) {
        const auto [first, last] = repeatedRows(start);
        const int band = last >= first ? ys[size_t(last) + 1] - ys[size_t(first)] : 0;
        return std::max(1.0, pageH - band);
    };
    std::vector<std::pair<int, int>> out;
    int start = 1;
    while (start < rows) {
        const double availH = room(start);
        int end = start + 1; // exclusive
        while (end < rows && ys[size_t(end) + 1] - ys[size_t(start)] <= availH)
            ++end;
        // Move the cut above merged areas that it would split, and above a range kept whole
        // when that range fits on the next page.
        bool moved = true;
        while (moved && end < rows) {
            moved = false;
            for (const QRect &g : m.mergedRanges()) {
                if (g.top() < end && g.bottom() >= end && g.top() > start) {
                    end = g.top();
                    moved = true;
                }
            }
            for (const auto &[first, lastRow] : m.printKeepTogether) {
                const int last = std::min(lastRow, rows - 1);
                if (first < end && last >= end && first > start
                    && ys[size_t(last) + 1] - ys[size_t(first)] <= room(first)) {
                    end = first;
                    moved = true;
                }
            }
        }
        out.emplace_back(start, end - 1);
        start = end;
    }
    if (out.empty())
        out.emplace_back(1, 0);
    return out;
}

void SheetPrinter::paintPage(QPainter &p, int page) const
{
    const SheetModel &m = m_model;
    const auto all = pages();
    if (page < 0 || page >= int(all.size()))
        throw AppError(QStringLiteral("Page %1 does not exist").arg(page + 1));
    const auto [first, last] = all[size_t(page)];
    const std::vector<int> xs = SheetPainter::columnEdges(m, false);
    const std::vector<int> ys = SheetPainter::rowEdges(m, false);
    const double s = scale();
    const int ml = m.margin(0), mt = m.margin(1), mr = m.margin(2), mb = m.margin(3);
    const double availW = m_paper.width() - ml - mr;
    const double availH = m_paper.height() - mt - mb;
    const int width = xs.back();
    const int top = ys[size_t(first)];
    const int height = last >= first ? ys[size_t(last) + 1] - top : 0;
    const auto [bandFirst, bandLast] = repeatedRows(first);
    const int bandTop = bandLast >= bandFirst ? ys[size_t(bandFirst)] : 0;
    const int band = bandLast >= bandFirst ? ys[size_t(bandLast) + 1] - bandTop : 0;

    double x = ml, y = mt;
    if (m.printHAlign == 1)
        x += (availW - width * s) / 2;
    if (m.printVAlign == 1)
        y += std::max(0.0, (availH - (band + height) * s) / 2);

    // Paints rows [from, to] of the sheet, whose top edge is at sheetTop, with that edge at
    // the page's y.
    const auto paintRows = [&](double atY, int sheetTop, int rowsHeight, int from, int to) {
        p.save();
        p.translate(x, atY);
        p.scale(s, s);
        p.translate(0, -sheetTop);
        // A thick border on the outer edge reaches 2 pixels beyond the cells. A border on the
        // edge that only the row beyond has (the top of a table on the next page) is that
        // row's and stays off this page.
        const QRect area(0, sheetTop, width, rowsHeight);
        const int above = edgeBorder(m, from - 1, true), below = edgeBorder(m, to + 1, false);
        const bool ownTop = edgeBorder(m, from, false) > 0, ownBottom = edgeBorder(m, to, true) > 0;
        const int cutTop = ownTop || above == 0 ? -2 : above - 1 - (above - 1) / 2;
        const int cutBottom = ownBottom || below == 0 ? 2 : -(1 + (below - 1) / 2);
        p.setClipRect(area.adjusted(-2, cutTop, 2, cutBottom), Qt::IntersectClip);
        SheetPainter(m).paint(p, area, SheetPainter::Options {false, false, from, to});
        p.restore();
    };

    p.save();
    p.fillRect(QRectF(QPointF(0, 0), m_paper), Qt::white);
    if (height > 0 && width > 0) {
        // The heading rows of a table that goes on from the page before, then the page's rows.
        if (band > 0)
            paintRows(y, bandTop, band, bandFirst, bandLast);
        paintRows(y + band * s, top, height, first, last);
    }
    if (!m.footLeft.isEmpty() || !m.footMiddle.isEmpty() || !m.footRight.isEmpty()) {
        p.setFont(SheetPainter::cellFont(9)); // 12 pixels
        p.setPen(Qt::black);
        const QRectF band(ml, m_paper.height() - mb, availW, mb * 0.6);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, m.footLeft);
        p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, m.footMiddle);
        p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, m.footRight);
    }
    p.restore();
}

void SheetPrinter::setupPrinter(QPrinter &printer, const SheetModel &model)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(model.printOrient == 1 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    printer.setFullPage(true);
}

void SheetPrinter::print(QPrinter &printer, const SheetModel &model)
{
    SheetPrinter layout(model);
    // The page set up in the dialogs wins over the model's defaults.
    const QSizeF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    layout.setPaperSize(QSizeF(mm.width() / 25.4 * 96, mm.height() / 25.4 * 96));
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        throw AppError(QStringLiteral("The printer cannot be started"));
    const double k = printer.resolution() / 96.0;
    p.scale(k, k);
    const int count = int(layout.pages().size());
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            printer.newPage();
        layout.paintPage(p, i);
    }
    p.end();
    // A PDF file: its text layer names the characters printed (see PdfTextMap).
    // (A preview paints through its own engine and writes no file.)
    const QPaintEngine *engine = printer.paintEngine();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && engine && engine->type() == QPaintEngine::Pdf
        && printer.printerState() != QPrinter::Error) {
        QString error;
        if (!textMap(model).applyToFile(printer.outputFileName(), &error))
            throw AppError(QStringLiteral("The text of %1 cannot be written: %2")
                               .arg(printer.outputFileName(), error));
    }
}

PdfTextMap SheetPrinter::textMap(const SheetModel &model)
{
    PdfTextMap map;
    const std::vector<int> ys = SheetPainter::rowEdges(model, false);
    QHash<int, QFont> fonts;
    model.forEachCell([&](int col, int row, const SheetCell &cell) {
        if (col < 1 || row < 1 || ys[size_t(row) + 1] == ys[size_t(row)]
            || cell.kind == SheetCell::Empty)
            return;
        const int points = cell.fontSize > 0 ? cell.fontSize : SheetModel::DefaultFontSize;
        auto font = fonts.find(points);
        if (font == fonts.end())
            font = fonts.insert(points, SheetPainter::cellFont(points));
        map.addText(SheetModel::displayText(cell), *font);
    });
    const QFont foot = SheetPainter::cellFont(9);
    for (const QString &text : {model.footLeft, model.footMiddle, model.footRight})
        map.addText(text, foot);
    return map;
}

QList<QImage> SheetPrinter::renderImages(const SheetModel &model, int dpi)
{
    SheetPrinter layout(model);
    const double k = dpi / 96.0;
    const QSize px(int(std::lround(layout.paperSize().width() * k)),
                   int(std::lround(layout.paperSize().height() * k)));
    QList<QImage> out;
    const int count = int(layout.pages().size());
    for (int i = 0; i < count; ++i) {
        QImage img(px, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(dpi / 0.0254));
        img.setDotsPerMeterY(int(dpi / 0.0254));
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(k, k);
        layout.paintPage(p, i);
        p.end();
        out.append(img);
    }
    return out;
}
