/*
 * Exports a sheet to an .xlsx file through libxlsxwriter, whose functions are resolved at run time
 * into one table that xlsx() loads once and every call goes through. write() checks the size, name
 * and footer limits before the library is touched, builds the workbook in a private temporary
 * folder, then sets column widths and row heights, merges, cells with shared formats, pictures and
 * the page setup, in that order. Only after workbook_close has written the file is it read back
 * whole and handed to platform::saveWholeFile. Any failure raises AppError, and the temporary
 * folder and its partial file go with it.
 */
#include "report/XlsxWriter.h"

#include "platform/core/AppError.h"
#include "platform/core/SaveFile.h"
#include "report/SheetModel.h"
#include "report/SheetPainter.h"
#include "report/XlsWriter.h"

#include <QBuffer>
#include <QLibrary>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace {

// libxlsxwriter (and the libcrypto it links) is loaded when a workbook is first written:
// linked, both would be mapped and relocated at every start, about 1.6 MB of the first
// window's memory, for an export most runs never make. The declarations come from its header;
// only the calls go through here.
#define TVN_XLSX_FUNCTIONS(X) \
    X(format_set_align) \
    X(format_set_bottom) \
    X(format_set_bottom_color) \
    X(format_set_font_color) \
    X(format_set_font_name) \
    X(format_set_font_size) \
    X(format_set_left) \
    X(format_set_left_color) \
    X(format_set_right) \
    X(format_set_right_color) \
    X(format_set_top) \
    X(format_set_top_color) \
    X(lxw_strerror) \
    X(workbook_add_format) \
    X(workbook_add_worksheet) \
    X(workbook_close) \
    X(workbook_new_opt) \
    X(worksheet_center_horizontally) \
    X(worksheet_center_vertically) \
    X(worksheet_fit_to_pages) \
    X(worksheet_insert_image_buffer_opt) \
    X(worksheet_merge_range) \
    X(worksheet_set_column_pixels) \
    X(worksheet_set_column_pixels_opt) \
    X(worksheet_set_footer) \
    X(worksheet_set_landscape) \
    X(worksheet_set_margins) \
    X(worksheet_set_paper) \
    X(worksheet_set_portrait) \
    X(worksheet_set_row_pixels) \
    X(worksheet_set_row_pixels_opt) \
    X(worksheet_write_blank) \
    X(worksheet_write_number) \
    X(worksheet_write_string)

// One function pointer per name in the list, typed from the header's own declaration so that each
// call is checked against it; each stays null until xlsx() resolves it.
struct XlsxApi
{
#define X(name) decltype(&::name) name = nullptr;
    TVN_XLSX_FUNCTIONS(X)
#undef X
};

// The static optional is built once per process, on the first call, so a failed load is never
// retried: from then on every call throws. QLibrary does not unload the library when the object is
// destroyed, so the resolved pointers stay valid after the lambda returns.
const XlsxApi &xlsx()
{
    static const std::optional<XlsxApi> loaded = []() -> std::optional<XlsxApi> {
        QLibrary library(QStringLiteral(TVN_XLSXWRITER_LIBRARY));
        if (!library.load()) {
            qWarning("xlsx export: %s", qUtf8Printable(library.errorString()));
            return std::nullopt;
        }
        XlsxApi api;
        bool complete = true;
// complete turns false as soon as one name fails to resolve, and then the whole table is refused
// rather than left with a null entry.
#define X(name) \
    api.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name)); \
    complete = complete && api.name;
        TVN_XLSX_FUNCTIONS(X)
#undef X
        if (!complete)
            return std::nullopt;
        return api;
    }();
    // Throws on every call after a failed load, naming the library file.
    if (!loaded)
        throw AppError(QStringLiteral("无法载入 %1，不能导出 .xlsx 文件。")
                           .arg(QLatin1String(TVN_XLSXWRITER_LIBRARY)));
    return *loaded;
}

#undef TVN_XLSX_FUNCTIONS

} // namespace

namespace {

// 409 points, the tallest row a workbook holds.
constexpr int kMaxRowPixels = 545;

using FormatKey = std::tuple<int, int, int, QRgb, int, int, int, int, QRgb, QRgb, QRgb, QRgb>;

// Sizes 1, 2 and 3 map to thin, medium and thick; any other value gives no border.
lxw_format_borders borderOf(int size)
{
    switch (size) {
    case 1:
        return LXW_BORDER_THIN;
    case 2:
        return LXW_BORDER_MEDIUM;
    case 3:
        return LXW_BORDER_THICK;
    default:
        return LXW_BORDER_NONE;
    }
}

// The message joins the caller's label with the library's text for the code, such as "Cell B3:
// <reason>"; it is only reached after xlsx() has loaded, so the lookup cannot fail here.
void check(lxw_error err, const QString &what)
{
    if (err != LXW_NO_ERROR)
        throw AppError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(xlsx().lxw_strerror(err))));
}

// The pixels the picture of cell (col, row) covers in the workbook: the cell or the merged
// area it starts, with hidden columns and rows counting 0 and rows cut to the workbook's
// limit. Empty where the view has no room to draw it (a hidden or tiny cell, a covered one).
QSize pictureArea(const SheetModel &m, int col, int row)
{
    // A merge that covers this cell but starts elsewhere gives no picture; only the top-left cell
    // of a merge draws one.
    QRect area = m.mergeAt(col, row);
    if (area.isNull())
        area = QRect(col, row, 1, 1);
    else if (area.topLeft() != QPoint(col, row))
        return {};
    int w = 0, h = 0;
    // Hidden columns have width 0 and add nothing; each row counts at most kMaxRowPixels, matching
    // how tall write() makes it.
    for (int c = area.left(); c <= area.right(); ++c)
        w += m.columnWidth(c);
    for (int r = area.top(); r <= area.bottom(); ++r)
        h += std::min(m.rowHeight(r), kMaxRowPixels);
    // The picture is placed 1 pixel in and scaled to 2 pixels less than the area, so an area of 3
    // pixels or less leaves no room. A plain 64 x 20 cell gives {64, 20}.
    if (w <= 3 || h <= 3)
        return {};
    return {w, h};
}

} // namespace

void XlsxWriter::write(const SheetModel &m, const QString &fileName)
{
    // Row 0 and column 0 are the sheet's headers and are not written, so a model of 101 rows holds
    // 100 content rows.
    const int rows = m.rowCount() - 1, cols = m.columnCount() - 1;
    if (rows > MaxRows || cols > MaxColumns)
        throw AppError(QStringLiteral("The sheet has %1 rows and %2 columns; an .xlsx sheet "
                                      "holds at most %3 rows and %4 columns")
                           .arg(rows)
                           .arg(cols)
                           .arg(MaxRows)
                           .arg(MaxColumns));
    // Only the length is checked here; names the library refuses for their characters come back as
    // a null worksheet below.
    if (m.sheetName.isEmpty() || m.sheetName.size() > MaxSheetName)
        throw AppError(QStringLiteral("Sheet name \"%1\" must have 1 to %2 characters")
                           .arg(m.sheetName)
                           .arg(MaxSheetName));
    // The footer is coded as the .xls writer codes it, and its length is counted after that
    // coding, in QString units.
    const QString foot = XlsWriter::footerText(m);
    if (foot.size() > MaxFooter)
        throw AppError(QStringLiteral("The footer has %1 characters; at most %2 fit")
                           .arg(foot.size())
                           .arg(MaxFooter));

    // The library writes a file of its own; it is made in a private folder (with the
    // library's scratch files) and reaches the target through the shared save helper.
    QTemporaryDir work;
    if (!work.isValid())
        throw AppError(QStringLiteral("Cannot write %1: no temporary folder: %2")
                           .arg(fileName, work.errorString()));
    // The names are encoded for the file system; scratch must outlive the workbook, because
    // options.tmpdir points into its buffer and the library writes its scratch files there.
    const QString tmpName = work.filePath(QStringLiteral("book.xlsx"));
    const QByteArray tmpPath = QFile::encodeName(tmpName);
    QByteArray scratch = QFile::encodeName(work.path());
    lxw_workbook_options options {};
    options.tmpdir = scratch.data();
    // A null workbook means the library could not start the file; nothing is open yet, so there is
    // nothing to close.
    lxw_workbook *wb = xlsx().workbook_new_opt(tmpPath.constData(), &options);
    if (!wb)
        throw AppError(QStringLiteral("Cannot create the workbook %1").arg(fileName));
    // Set just before workbook_close, so that if closing fails and check throws, the catch block
    // does not close, and free, the same workbook a second time.
    bool closed = false;
    try {
        const QByteArray sheetName = m.sheetName.toUtf8();
        lxw_worksheet *ws = xlsx().workbook_add_worksheet(wb, sheetName.constData());
        if (!ws)
            throw AppError(QStringLiteral("Sheet name \"%1\" is not allowed").arg(m.sheetName));

        for (int c = 1; c <= cols; ++c) {
            const int px = m.columnWidth(c);
            lxw_error err;
            // A hidden column is given the default width with the hidden flag (the first field of
            // the options), so a user who shows it again sees a normal column rather than one of
            // width 0.
            if (px == 0) {
                lxw_row_col_options o {1, 0, 0};
                err = xlsx().worksheet_set_column_pixels_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1),
                                                      SheetModel::DefaultColumnWidth, nullptr, &o);
            } else {
                err = xlsx().worksheet_set_column_pixels(ws, lxw_col_t(c - 1), lxw_col_t(c - 1),
                                                  uint32_t(px), nullptr);
            }
            check(err, QStringLiteral("Column %1").arg(SheetPainter::columnName(c)));
        }
        for (int r = 1; r <= rows; ++r) {
            const int px = m.rowHeight(r);
            // Rows of the default height are left to the workbook's default; a row of 0 is hidden
            // at the default height, as columns are.
            if (px == SheetModel::DefaultRowHeight)
                continue;
            lxw_error err;
            if (px == 0) {
                lxw_row_col_options o {1, 0, 0};
                err = xlsx().worksheet_set_row_pixels_opt(ws, lxw_row_t(r - 1),
                                                   SheetModel::DefaultRowHeight, nullptr, &o);
            } else {
                // Heights are capped at kMaxRowPixels: a row of 600 pixels is written as 545.
                err = xlsx().worksheet_set_row_pixels(ws, lxw_row_t(r - 1),
                                               uint32_t(std::min(px, kMaxRowPixels)), nullptr);
            }
            check(err, QStringLiteral("Row %1").arg(r));
        }

        // Cells that look the same share one workbook format: the key holds alignment, font size,
        // text colour and the size and colour of each of the four borders, and formatOf adds a
        // format only for a key not seen before.
        std::map<FormatKey, lxw_format *> formats;
        auto formatOf = [&](const SheetCell &c) -> lxw_format * {
            // Palette colours are masked to 24 bits, so the 0xFF000000 marker, which has alpha
            // set, can never equal one; it stands for "no colour given" and leaves the font colour
            // unset.
            const QRgb color
                = c.textColor >= 0 ? m.paletteColor(c.textColor).rgb() & 0xFFFFFF : 0xFF000000u;
            auto bc = [&](const SheetBorder &b) {
                return m.paletteColor(b.colorIndex).rgb() & 0xFFFFFF;
            };
            const CellAlignment align = SheetModel::decodeAlignment(c.align);
            const FormatKey key {int(align.horizontal) * 3 + int(align.vertical),
                                 c.fontSize,
                                 0,
                                 color,
                                 c.left.size,
                                 c.right.size,
                                 c.top.size,
                                 c.bottom.size,
                                 bc(c.left),
                                 bc(c.right),
                                 bc(c.top),
                                 bc(c.bottom)};
            auto it = formats.find(key);
            if (it != formats.end())
                return it->second;
            lxw_format *f = xlsx().workbook_add_format(wb);
            if (!f)
                throw AppError(QStringLiteral("Out of memory for the cell formats"));
            // Every format gets the same font name; a size of 0 or less falls back to the model's
            // default size.
            xlsx().format_set_font_name(f, "宋体");
            xlsx().format_set_font_size(f, c.fontSize > 0 ? c.fontSize : SheetModel::DefaultFontSize);
            if (color != 0xFF000000u)
                xlsx().format_set_font_color(f, lxw_color_t(color));
            switch (align.horizontal) {
            case CellAlignment::Left:
                xlsx().format_set_align(f, LXW_ALIGN_LEFT);
                break;
            case CellAlignment::Right:
                xlsx().format_set_align(f, LXW_ALIGN_RIGHT);
                break;
            case CellAlignment::Centre:
                xlsx().format_set_align(f, LXW_ALIGN_CENTER);
                break;
            // General sets no horizontal alignment, leaving the workbook's default placement.
            case CellAlignment::General:
                break;
            }
            switch (align.vertical) {
            case CellAlignment::Top:
                xlsx().format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
                break;
            case CellAlignment::Middle:
                xlsx().format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
                break;
            case CellAlignment::Bottom:
                xlsx().format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
                break;
            }
            // A border is set only for a nonzero size, and its colour comes from the same palette,
            // masked to 24 bits.
            if (c.left.size) {
                xlsx().format_set_left(f, uint8_t(borderOf(c.left.size)));
                xlsx().format_set_left_color(f, lxw_color_t(bc(c.left)));
            }
            if (c.right.size) {
                xlsx().format_set_right(f, uint8_t(borderOf(c.right.size)));
                xlsx().format_set_right_color(f, lxw_color_t(bc(c.right)));
            }
            if (c.top.size) {
                xlsx().format_set_top(f, uint8_t(borderOf(c.top.size)));
                xlsx().format_set_top_color(f, lxw_color_t(bc(c.top)));
            }
            if (c.bottom.size) {
                xlsx().format_set_bottom(f, uint8_t(borderOf(c.bottom.size)));
                xlsx().format_set_bottom_color(f, lxw_color_t(bc(c.bottom)));
            }
            formats.emplace(key, f);
            return f;
        };

        // Each merge is written with an empty text and the format of its top-left cell;
        // forEachCell below then writes that cell's own content into the same place.
        for (const QRect &r : m.mergedRanges()) {
            check(xlsx().worksheet_merge_range(ws, lxw_row_t(r.top() - 1), lxw_col_t(r.left() - 1),
                                        lxw_row_t(r.bottom() - 1), lxw_col_t(r.right() - 1), "",
                                        formatOf(m.cell(r.left(), r.top()))),
                  QStringLiteral("Merging %1:%2")
                      .arg(SheetPainter::cellName(r.left(), r.top()),
                           SheetPainter::cellName(r.right(), r.bottom())));
        }
        // Holds every coded PNG until write returns.
        std::vector<QByteArray> imageData;
        m.forEachCell([&](int col, int row, const SheetCell &c) {
            const lxw_row_t r = lxw_row_t(row - 1);
            const lxw_col_t cc = lxw_col_t(col - 1);
            lxw_format *f = formatOf(c);
            lxw_error err;
            // Cells that are neither text nor number are written blank but with their format, so
            // their borders and alignment still show.
            if (c.kind == SheetCell::Text) {
                const QByteArray text = c.text.toUtf8();
                err = xlsx().worksheet_write_string(ws, r, cc, text.constData(), f);
            } else if (c.kind == SheetCell::Number) {
                err = xlsx().worksheet_write_number(ws, r, cc, c.number, f);
            } else {
                err = xlsx().worksheet_write_blank(ws, r, cc, f);
            }
            check(err, QStringLiteral("Cell %1").arg(SheetPainter::cellName(col, row)));
            // A picture is written only for a cell that has one and a non-empty area from
            // pictureArea.
            const QSize area = c.image >= 0 ? pictureArea(m, col, row) : QSize();
            if (!area.isEmpty()) {
                const QImage img = m.image(c.image);
                QByteArray png;
                QBuffer buf(&png);
                if (!buf.open(QIODevice::WriteOnly) || !img.save(&buf, "PNG"))
                    throw AppError(QStringLiteral("The picture of cell %1 cannot be coded")
                                       .arg(SheetPainter::cellName(col, row)));
                imageData.push_back(png);
                lxw_image_options o {};
                o.x_offset = 1;
                o.y_offset = 1;
                // sx and sy fit the picture inside the area less 1 pixel on each side. Style 1
                // stretches each axis on its own; any other style takes the smaller scale, clamped
                // to 0.01 .. 1 so a picture is never enlarged. A 200 x 100 picture in a 102 x 52
                // area gives s = 0.5; a 40 x 20 picture in the same area gives 2.5, clamped to 1.
                const double sx = double(area.width() - 2) / std::max(1, img.width());
                const double sy = double(area.height() - 2) / std::max(1, img.height());
                const double s = std::clamp(std::min(sx, sy), 0.01, 1.0);
                o.x_scale = c.imageStyle == 1 ? sx : s;
                o.y_scale = c.imageStyle == 1 ? sy : s;
                // The picture moves and resizes with the cells under it.
                o.object_position = LXW_OBJECT_MOVE_AND_SIZE;
                check(
                    xlsx().worksheet_insert_image_buffer_opt(
                        ws, r, cc,
                        reinterpret_cast<const unsigned char *>(imageData.back().constData()),
                        size_t(imageData.back().size()), &o),
                    QStringLiteral("The picture of cell %1").arg(SheetPainter::cellName(col, row)));
            }
        });

        xlsx().worksheet_set_paper(ws, 9);
        // Only the value 1 selects landscape; any other value prints portrait.
        if (m.printOrient == 1)
            xlsx().worksheet_set_landscape(ws);
        else
            xlsx().worksheet_set_portrait(ws);
        // One page wide, with the height left to as many pages as needed (0).
        xlsx().worksheet_fit_to_pages(ws, 1, 0);
        if (m.printHAlign == 1)
            xlsx().worksheet_center_horizontally(ws);
        if (m.printVAlign == 1)
            xlsx().worksheet_center_vertically(ws);
        // The library takes left, right, top and bottom in inches, so each millimetre value is
        // divided by 25.4 (25.4 mm becomes 1 inch); marginMm[0], [2], [1] and [3] are passed in
        // that order.
        xlsx().worksheet_set_margins(ws, m.marginMm[0] / 25.4, m.marginMm[2] / 25.4, m.marginMm[1] / 25.4,
                              m.marginMm[3] / 25.4);
        // An empty footer is not set at all.
        if (!foot.isEmpty()) {
            const QByteArray f = foot.toUtf8();
            check(xlsx().worksheet_set_footer(ws, f.constData()), QStringLiteral("The footer"));
        }

        closed = true;
        check(xlsx().workbook_close(wb), QStringLiteral("Cannot write %1").arg(fileName));
    } catch (...) {
        if (!closed)
            xlsx().workbook_close(wb); // frees it; the file is thrown away with the folder
        throw;
    }

    // The file is complete only now, after workbook_close; it is read whole into memory, and a
    // read error is checked after readAll because readAll itself does not report one.
    QFile book(tmpName);
    if (!book.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(fileName, book.errorString()));
    const QByteArray data = book.readAll();
    if (book.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(fileName, book.errorString()));
    QString reason;
    // saveWholeFile fills reason when it fails; the temporary folder is removed when work goes out
    // of scope.
    if (!platform::saveWholeFile(fileName, data, &reason))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}
