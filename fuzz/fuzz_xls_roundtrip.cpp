// The .xls writer against an independent reader: a sheet built from the input (size, texts in
// any script, numbers, merges, formats, widths, hidden rows, footer and sheet name) is written,
// and freexl must read the file back with the same dimensions and the same cell values.
// freexl hands texts over as C strings, so texts hold no U+0000; it gives up on a string that
// runs over three records, so texts stay below one record's length.

#include "FuzzSupport.h"

#include "platform/core/AppError.h"
#include "report/SheetModel.h"
#include "report/XlsWriter.h"

#include <freexl.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

char32_t codePoint(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return in.ConsumeIntegralInRange<char32_t>(0x20, 0x7E);
    case 1:
        return in.ConsumeIntegralInRange<char32_t>(0x4E00, 0x9FFF); // CJK
    case 2:
        return in.ConsumeIntegralInRange<char32_t>(1, 0x1F); // controls, line breaks
    case 3: {
        const char32_t c = in.ConsumeIntegralInRange<char32_t>(0x80, 0xFFFF);
        return c >= 0xD800 && c <= 0xDFFF ? char32_t(0xFFFD) : c;
    }
    case 4:
        return in.ConsumeIntegralInRange<char32_t>(0x10000, 0x10FFFF); // surrogate pairs
    default:
        return U'&';
    }
}

QString text(FuzzedDataProvider &in, int maxLength)
{
    const int length = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 12)
                                        : in.ConsumeIntegralInRange(0, maxLength);
    std::u32string code;
    for (int i = 0; i < length && in.remaining_bytes() > 0; ++i)
        code.push_back(codePoint(in));
    return QString::fromUcs4(code.data(), qsizetype(code.size()));
}

double number(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return in.ConsumeIntegralInRange(-100000, 100000);
    case 1:
        return in.ConsumeIntegralInRange(-100000, 100000) / 100.0;
    default: {
        const quint64 bits = in.ConsumeIntegral<quint64>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value; // any bit pattern: NaN and infinities are refused by the model
    }
    }
}

struct Reader
{
    const void *handle = nullptr;
    int rc = FREEXL_UNKNOWN;
    explicit Reader(const QString &path)
    {
        rc = freexl_open(QFile::encodeName(path).constData(), &handle);
        if (rc == FREEXL_OK && !handle)
            rc = FREEXL_NULL_HANDLE;
        if (rc == FREEXL_OK)
            rc = freexl_select_active_worksheet(handle, 0);
    }
    ~Reader()
    {
        if (handle)
            freexl_close(handle);
    }
};

QString describe(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QStringLiteral("int %1").arg(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QStringLiteral("double %1").arg(v.value.double_value, 0, 'g', 17);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QStringLiteral("text \"%1\"").arg(QString::fromUtf8(v.value.text_value));
    case FREEXL_CELL_NULL:
        return QStringLiteral("null");
    default:
        return QStringLiteral("type %1").arg(v.type);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    SheetModel m;
    // Now and then as wide as the format allows and long enough for ten row blocks; mostly
    // small, so that the run stays fast.
    const bool large = in.ConsumeIntegralInRange(0, 63) == 0;
    const int cols = in.ConsumeIntegralInRange(0, large ? XlsWriter::MaxColumns : 24);
    const int rows = in.ConsumeIntegralInRange(0, large ? 300 : 70);
    m.setColumnCount(cols + 1);
    m.setRowCount(rows + 1);

    const auto col = [&] { return in.ConsumeIntegralInRange(1, std::max(1, cols)); };
    const auto row = [&] { return in.ConsumeIntegralInRange(1, std::max(1, rows)); };
    // A border styles every cell of its rectangle. On a large sheet the far corner stays near
    // the first one (still across row blocks): whole-sheet borders cost thousands of times a
    // small sheet's run and reach no other writer code.
    const auto near = [&](int first, int limit, int reach) {
        if (!large)
            return in.ConsumeIntegralInRange(1, std::max(1, limit));
        return std::clamp(first + in.ConsumeIntegralInRange(-2, reach), 1, std::max(1, limit));
    };
    while (in.remaining_bytes() > 0) {
        const int op = in.ConsumeIntegralInRange(0, 12);
        if (cols == 0 || rows == 0) {
            if (op < 10)
                break;
        }
        try {
            switch (op) {
            case 0:
            case 1:
                m.setText(col(), row(), text(in, 2000));
                break;
            case 2:
            case 3: {
                const double value = number(in);
                try {
                    m.setNumber(col(), row(), value);
                } catch (const AppError &) {
                    fuzz::check(!std::isfinite(value), "finite numbers are taken");
                }
                break;
            }
            case 4:
                m.clearContent(col(), row());
                break;
            case 5:
                m.setAlignment(col(), row(), in.ConsumeIntegral<int>());
                m.setFontSize(col(), row(), in.ConsumeIntegralInRange(0, 409));
                break;
            case 6: {
                const QColor colour = QColor::fromRgb(in.ConsumeIntegral<quint32>());
                const int index = m.findColorIndex(colour, in.ConsumeBool());
                m.setTextColor(col(), row(), std::max(-1, index));
                break;
            }
            case 7:
                m.setColumnWidth(col(), in.ConsumeIntegralInRange(0, 2000));
                m.setRowHeight(row(), in.ConsumeIntegralInRange(0, 1000));
                break;
            case 8:
                m.mergeCells(col(), row(), col(), row()); // a partial overlap raises
                break;
            case 9: {
                const int col1 = col(), row1 = row();
                m.drawBorder(col1, row1, near(col1, cols, 20), near(row1, rows, 40),
                             in.ConsumeIntegralInRange(0, 5),
                             in.ConsumeIntegralInRange(0, 3),
                             in.ConsumeIntegralInRange(-1, m.paletteSize() - 1));
                break;
            }
            case 10:
                m.sheetName = text(in, 40);
                break;
            case 11:
                m.footLeft = text(in, 100);
                m.footMiddle = text(in, 100);
                m.footRight = text(in, 100);
                break;
            default:
                m.printOrient = in.ConsumeIntegral<int>();
                m.printHAlign = in.ConsumeIntegralInRange(0, 1);
                m.printVAlign = in.ConsumeIntegralInRange(0, 1);
                break;
            }
        } catch (const AppError &) {
            // a refused change (overlapping merge) leaves the sheet as it was
        }
    }

    QByteArray image;
    try {
        image = XlsWriter::fileImage(m);
    } catch (const AppError &e) {
        const QString &name = m.sheetName;
        bool badName = name.isEmpty() || name.size() > XlsWriter::MaxSheetName;
        for (QChar c : QStringLiteral("[]:*?/\\"))
            badName = badName || name.contains(c);
        const bool longFooter = XlsWriter::footerText(m).size() > XlsWriter::MaxFooter;
        fuzz::check(badName || longFooter, "only a bad sheet name or footer is refused",
                    e.message());
        return 0;
    }

    const Reader x(fuzz::writeScratch(QStringLiteral("sheet.xls"), image));
    fuzz::check(x.rc == FREEXL_OK, "freexl opens the file", QString::number(x.rc));
    unsigned int readRows = 0;
    unsigned short readCols = 0;
    fuzz::check(freexl_worksheet_dimensions(x.handle, &readRows, &readCols) == FREEXL_OK,
                "dimensions");
    fuzz::check(readRows == unsigned(rows) && readCols == cols, "dimensions as the sheet's",
                QStringLiteral("%1 x %2 read, %3 x %4 written")
                    .arg(readRows).arg(readCols).arg(rows).arg(cols));

    // What each content cell should read back as.
    std::map<std::pair<int, int>, const SheetCell *> expected;
    m.forEachCell([&](int c, int r, const SheetCell &cell) {
        if (c >= 1 && r >= 1 && cell.kind != SheetCell::Empty)
            expected[{r - 1, c - 1}] = &cell;
    });
    // Runs once per cell, so the failure message is only put together for a failure.
    const auto compare = [&](int r, int c) {
        FreeXL_CellValue v;
        fuzz::check(freexl_get_cell_value(x.handle, unsigned(r), quint16(c), &v) == FREEXL_OK,
                    "cell value");
        const auto found = expected.find({r, c});
        const SheetCell *cell = found == expected.end() ? nullptr : found->second;
        const auto where = [&] {
            return QStringLiteral("row %1 column %2: read %3").arg(r).arg(c).arg(describe(v));
        };
        const bool isText = v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT;
        if (!cell) {
            if (v.type != FREEXL_CELL_NULL)
                fuzz::fail("an empty cell reads back empty", where());
        } else if (cell->kind == SheetCell::Number) {
            const double read = v.type == FREEXL_CELL_INT ? double(v.value.int_value)
                                                          : v.value.double_value;
            if ((v.type != FREEXL_CELL_DOUBLE && v.type != FREEXL_CELL_INT) || read != cell->number)
                fuzz::fail("a number reads back the same",
                           where() + QStringLiteral(", wrote %1").arg(cell->number, 0, 'g', 17));
        } else if (!isText || QString::fromUtf8(v.value.text_value) != cell->text) {
            fuzz::fail("a text reads back the same",
                       where() + QStringLiteral(", wrote \"%1\"").arg(cell->text));
        }
    };
    if (qint64(rows) * cols <= 20000) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                compare(r, c);
    } else {
        for (const auto &[at, cell] : expected)
            compare(at.first, at.second);
        compare(rows - 1, cols - 1);
    }
    return 0;
}
