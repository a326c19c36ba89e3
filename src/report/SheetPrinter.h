#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>

#include <utility>
#include <vector>

class PdfTextMap;
class QPainter;
class QPrinter;
class SheetModel;

// Lays a sheet out on A4 pages: scaled down to one page width (never enlarged), placed by the
// model's page alignment, cut between rows (never inside a merged area or a range kept
// together when it can be avoided), the model's repeated rows above each page that continues
// their table, the footer's three parts in the bottom margin of every page. Grid lines and
// headers are not printed, borders are.
class SheetPrinter
{
public:
    explicit SheetPrinter(const SheetModel &model);

    // Paper size in sheet pixels (96 dpi) the layout uses.
    void setPaperSize(const QSizeF &paper) { m_paper = paper; }
    QSizeF paperSize() const { return m_paper; }

    // Row ranges [first, last] of each page; at least one page.
    std::vector<std::pair<int, int>> pages() const;
    // The rows repeated above a page whose own rows start at `start`; last < first: none.
    std::pair<int, int> repeatedRows(int start) const;
    // Factor from sheet pixels to paper pixels (<= 1).
    double scale() const;

    // Paints one page; the painter maps paper pixels at 96 dpi (origin at the paper corner).
    void paintPage(QPainter &painter, int page) const;

    // Prepares a printer: A4, the model's orientation, full-page coordinates.
    static void setupPrinter(QPrinter &printer, const SheetModel &model);
    // Prints every page on the printer with its current page layout. A PDF file printed this
    // way has a text layer that names the printed characters. Raises AppError when the
    // printer cannot start or the PDF file cannot be completed.
    static void print(QPrinter &printer, const SheetModel &model);
    // The texts a printout of the sheet draws, with their fonts.
    static PdfTextMap textMap(const SheetModel &model);
    // The pages as images at the given resolution.
    static QList<QImage> renderImages(const SheetModel &model, int dpi);

private:
    const SheetModel &m_model;
    QSizeF m_paper;
};
