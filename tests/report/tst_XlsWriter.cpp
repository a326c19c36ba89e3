/*
 * Exercises the spreadsheet export of TCellControl. It writes .xls and .xlsx files into temporary
 * folders and reads them back along independent paths: the freexl C library, the record reader
 * from XlsReader, and short Python scripts over the .xlsx zip. The helpers in the anonymous
 * namespace turn raw records into comparable sets and numbers. A pixel scanner finds teal text
 * inside a black cell outline, so the on-screen view, the printed page and both file formats can
 * be checked to agree on alignment. Each slot builds its own control, exports it, then asserts
 * record layouts, limits that must fail the export and leave the earlier file as it was, and
 * compound-file sizes.
 */
#include "SampleSheet.h"
#include "XlsReader.h"

#include "report/CellControl.h"
#include "report/CompoundFile.h"
#include "report/SheetPrinter.h"
#include "report/XlsWriter.h"

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <freexl.h>

using namespace xlsread;

namespace {

// Opens a workbook with freexl and selects its first worksheet; rc keeps the first failing status,
// or FREEXL_OK when both steps succeed.
struct FreeXl
{
    const void *h = nullptr;
    int rc = -1;
    explicit FreeXl(const QString &path)
    {
        // The path goes through QFile::encodeName, so non-ASCII folder names reach the C library
        // in the local 8-bit encoding.
        rc = freexl_open(QFile::encodeName(path).constData(), &h);
        if (rc == FREEXL_OK && !h)
            rc = FREEXL_NULL_HANDLE; // freexl 1.0.6 gives up on strings over three records
        // The worksheet is selected only after a successful open; the value and dimension calls
        // made later all read worksheet 0.
        if (rc == FREEXL_OK)
            rc = freexl_select_active_worksheet(h, 0);
    }
    ~FreeXl() { freexl_close(h); }
    QVariant value(unsigned row, unsigned short col) const
    {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, row, col, &v) != FREEXL_OK)
            return QStringLiteral("<error>");
        switch (v.type) {
        case FREEXL_CELL_INT:
            return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        default:
            return QVariant();
        }
    }
};

// An unopenable file yields an empty array, and later comparisons then fail instead of crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pulls the workbook stream out of the compound file and splits it into records; when extraction
// fails the error is only logged and the empty stream gives whatever records() makes of it.
QList<Record> sheetRecords(const QString &path)
{
    QString error;
    const QByteArray stream = workbookStream(readAll(path), &error);
    if (stream.isEmpty())
        qWarning() << error;
    return records(stream);
}

// Keeps file order, so index 0 is the first record of that type in the stream.
QList<Record> ofType(const QList<Record> &recs, quint16 type)
{
    QList<Record> out;
    for (const Record &r : recs)
        if (r.type == type)
            out.append(r);
    return out;
}

// Each merged-cells record is a u16 count followed by 8-byte entries of four u16: first row, last
// row, first column, last column. They are reformatted as "firstCol,firstRow-lastCol,lastRow" to
// match the model-side set built in sampleReadsBackWithFreexl; for example rows 0..1 and columns
// 4..5 give "4,0-5,1". Being a set, the result ignores how ranges are split across records.
QSet<QString> mergesIn(const QList<Record> &recs)
{
    QSet<QString> out;
    for (const Record &r : ofType(recs, 0x00E5)) {
        const int n = u16(r.data, 0);
        for (int i = 0; i < n; ++i)
            out.insert(QStringLiteral("%1,%2-%3,%4")
                           .arg(u16(r.data, 2 + 8 * i + 4))
                           .arg(u16(r.data, 2 + 8 * i))
                           .arg(u16(r.data, 2 + 8 * i + 6))
                           .arg(u16(r.data, 2 + 8 * i + 2)));
    }
    return out;
}

// The XF index of the cell record at (row, col), or -1.
int xfOf(const QList<Record> &recs, int row, int col)
{
    // The string, number and blank cell records share one prefix: row, column and XF index as u16
    // at offsets 0, 2 and 4. The first match is returned, and cells held in other record types are
    // not found.
    for (const Record &r : recs)
        if ((r.type == 0x00FD || r.type == 0x0203 || r.type == 0x0201) && r.data.size() >= 6
            && u16(r.data, 0) == row && u16(r.data, 2) == col)
            return u16(r.data, 4);
    return -1;
}

// Reads an .xlsx with Python's standard zip and XML modules, independently of the writer:
// for cell A1 the horizontal and vertical alignment of its cell format (the format's
// defaults when absent: "general" and "bottom") and the length of its shared string. Debian's
// own interpreter: a version manager's shim first on PATH costs a second or more a start.
QStringList xlsxCellA1(const QString &path)
{
    // Prints three space-separated fields: horizontal alignment, vertical alignment, and the
    // shared-string length, or -1 when A1 is not a shared string. A missing s attribute selects
    // the first cellXfs entry. The length joins every t element of the si, so rich-text runs count
    // as well.
    static const char script[]
        = "import sys, zipfile, xml.etree.ElementTree as ET\n"
          "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
          "z = zipfile.ZipFile(sys.argv[1])\n"
          "sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
          "styles = ET.fromstring(z.read('xl/styles.xml'))\n"
          "cell = sheet.find(\".//m:c[@r='A1']\", ns)\n"
          "xf = styles.find('m:cellXfs', ns).findall('m:xf', ns)[int(cell.get('s', '0'))]\n"
          "al = xf.find('m:alignment', ns)\n"
          "h = al.get('horizontal', 'general') if al is not None else 'general'\n"
          "v = al.get('vertical', 'bottom') if al is not None else 'bottom'\n"
          "length = -1\n"
          "if cell.get('t') == 's':\n"
          "    strings = ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)\n"
          "    si = strings[int(cell.find('m:v', ns).text)]\n"
          "    length = len(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))\n"
          "print(h, v, length)\n";
    QProcess p;
    // The script goes in with -c and the workbook path becomes sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // A timeout after 30 seconds, a crash or a non-zero exit returns a single entry carrying
    // stderr, so callers checking for three fields fail and show the Python error.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("<python3 failed: %1>")
                    .arg(QString::fromLocal8Bit(p.readAllStandardError()))};
    // simplified() removes the trailing newline and collapses spacing, so split yields exactly the
    // printed fields.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified().split(u' ');
}

// The pictures of an .xlsx as "fromColumn,fromRow-toColumn,toRow" (workbook coordinates)
// with their extent in EMU, read with Python's standard modules.
QStringList xlsxPictures(const QString &path)
{
    // Prints one line per twoCellAnchor across every drawing part: "col,row-col,row cx cy";
    // pictures anchored any other way are not listed.
    static const char script[]
        = "import sys, zipfile, xml.etree.ElementTree as ET\n"
          "x = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'\n"
          "a = '{http://schemas.openxmlformats.org/drawingml/2006/main}'\n"
          "z = zipfile.ZipFile(sys.argv[1])\n"
          "names = [n for n in z.namelist() if n.startswith('xl/drawings/drawing')]\n"
          "for n in names:\n"
          "    for anchor in ET.fromstring(z.read(n)).iter(x + 'twoCellAnchor'):\n"
          "        f, t = anchor.find(x + 'from'), anchor.find(x + 'to')\n"
          "        ext = anchor.find('.//' + a + 'ext')\n"
          "        print('%s,%s-%s,%s %s %s' % (f.find(x + 'col').text, f.find(x + 'row').text,\n"
          "              t.find(x + 'col').text, t.find(x + 'row').text, ext.get('cx'), "
          "ext.get('cy')))\n";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("<python3 failed: %1>")
                    .arg(QString::fromLocal8Bit(p.readAllStandardError()))};
    // SkipEmptyParts drops the final newline's empty piece; a workbook without drawings gives an
    // empty list.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Green and blue must each exceed red by more than 40. The text colour (0,128,128) passes, while
// black, white and greys fail because their channels are equal.
bool isTeal(QRgb p)
{
    return qGreen(p) > qRed(p) + 40 && qBlue(p) > qRed(p) + 40;
}

// All channels under 60, so dark anti-aliased edges of the outline still count but mid-grey pixels
// do not.
bool isBlack(QRgb p)
{
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}

// Where the teal text sits inside the black outline of its cell: "left", "centre" or "right"
// and "top", "middle" or "bottom" ("?" when it is neither).
QStringList textPlacement(const QImage &image)
{
    // Both rectangles start null and grow by uniting 1×1 rectangles, because uniting with a null
    // QRect returns the other operand.
    QRect cell, text;
    // The cell sits near the top left corner of the view and of the page.
    const int width = std::min(image.width(), 400), height = std::min(image.height(), 300);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = image.pixel(x, y);
            if (isBlack(p))
                cell |= QRect(x, y, 1, 1);
            else if (isTeal(p))
                text |= QRect(x, y, 1, 1);
        }
    // A single-entry list makes the caller's two-entry comparison fail and print why.
    if (cell.isNull() || text.isNull())
        return {QStringLiteral("nothing drawn")};
    // Compares the gaps on the two sides of the text. A difference of at most 6 pixels means mid,
    // the near side smaller by more than 20 means low, and the far side smaller by more than 20
    // means high. Example: before 4, after 100 gives "left"; before 50, after 55 gives "centre";
    // gaps differing by 7 to 20 give "?".
    auto place = [](int before, int after, const char *low, const char *mid, const char *high) {
        if (qAbs(before - after) <= 6)
            return QString::fromLatin1(mid);
        if (before + 20 < after)
            return QString::fromLatin1(low);
        if (after + 20 < before)
            return QString::fromLatin1(high);
        return QStringLiteral("?");
    };
    // QRect right() and bottom() are inclusive, so each gap is measured from the outline's pixel
    // to the text's last pixel.
    return {
        place(text.left() - cell.left(), cell.right() - text.right(), "left", "centre", "right"),
        place(text.top() - cell.top(), cell.bottom() - text.bottom(), "top", "middle", "bottom")};
}

} // namespace

// Every slot builds its own control; files written to m_dir are reused by name, so each data row
// overwrites the previous row's output.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard locations at test folders, so the run does not touch the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sampleReadsBackWithFreexl();
    void sampleStructure();
    void formatsOfCells();
    void sharedStringsAcrossContinue_data();
    void sharedStringsAcrossContinue();
    void mergedRangesBeyondOneRecord();
    void limits_data();
    void limits();
    void largestSheetIsWritten();
    void xlsxIsWritten();
    void alignmentAgreesEverywhere_data();
    void alignmentAgreesEverywhere();
    void cellTextLimit_data();
    void cellTextLimit();
    void xlsxPicturesStayInTheirCells();
    void emptySheet();
    void compoundFileSizes_data();
    void compoundFileSizes();

private:
    // Shared folder for outputs that need no exact directory listing; it is deleted with the test
    // object.
    QTemporaryDir m_dir;
};

// ExportExcelFile returns 1 on success and 0 on failure, with the reason in lastError().
void TestXlsWriter::sampleReadsBackWithFreexl()
{
    TCellControl c;
    sample::build(c);
    const QString path = m_dir.filePath(QStringLiteral("sample.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    QVERIFY(c.lastError().isEmpty());

    FreeXl x(path);
    QCOMPARE(x.rc, FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    QCOMPARE(freexl_worksheet_dimensions(x.h, &rows, &cols), FREEXL_OK);
    // The sample's used area is 43 rows by 32 columns.
    QCOMPARE(rows, 43u);
    QCOMPARE(cols, static_cast<unsigned short>(32));
    // Model coordinates are one-based and freexl's are zero-based, so freexl's (0,0) is the
    // model's row 1, column 1.
    QCOMPARE(x.value(0, 0).toString(), QStringLiteral("测试工程  2026年晴雨表及全年天气统计"));
    QCOMPARE(x.value(2, 0).toString(), QStringLiteral("月份"));
    QCOMPARE(x.value(2, 1).toDouble(), 1.0);
    QCOMPARE(x.value(2, 31).toDouble(), 31.0);
    QCOMPARE(x.value(3, 0).toString(), QStringLiteral("一"));
    // First recorded day: month 1, day 1 -> column 2 of rows 4 and 5 (workbook 1, 3 and 4).
    QCOMPARE(x.value(3, 1).toString(), QStringLiteral("晴"));
    QCOMPARE(x.value(4, 1).toString(), QStringLiteral("雨"));
    QCOMPARE(x.value(29, 0).toString(), QStringLiteral("单位:天"));
    QCOMPARE(x.value(29, 26).toString(), QStringLiteral("全年合计"));
    QCOMPARE(x.value(33, 4).toString(), QStringLiteral("1")); // k 1, i 1 -> 1
    // toString() is used so the check holds whether the writer stored the value as a number or as
    // text; a double 0.5 prints as "0.5" and 1.0 as "1".
    QCOMPARE(x.value(31, 4).toString(), QStringLiteral("0.5"));

    // Merged ranges as the model holds them, in workbook coordinates.
    QSet<QString> expected;
    // Model ranges are one-based with inclusive right and bottom edges; subtracting 1 gives the
    // workbook coordinates mergesIn uses.
    for (const QRect &r : c.model().mergedRanges())
        expected.insert(QStringLiteral("%1,%2-%3,%4")
                            .arg(r.left() - 1)
                            .arg(r.top() - 1)
                            .arg(r.right() - 1)
                            .arg(r.bottom() - 1));
    QCOMPARE(expected.size(), 400);
    // Set equality proves no range was lost, added or changed, however the writer split them over
    // records.
    QCOMPARE(mergesIn(sheetRecords(path)), expected);
}

// Walks the raw workbook stream and checks the offsets that records hold into it, not only their
// values.
void TestXlsWriter::sampleStructure()
{
    TCellControl c;
    sample::build(c);
    const QString path = m_dir.filePath(QStringLiteral("structure.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    const QByteArray file = readAll(path);
    QString error;
    const QByteArray stream = workbookStream(file, &error);
    QVERIFY2(!stream.isEmpty(), qPrintable(error));
    // The workbook stream is padded to a whole number of 512-byte sectors.
    QCOMPARE(stream.size() % 512, 0);
    const QList<Record> recs = records(stream);
    for (const Record &r : recs)
        QVERIFY(r.data.size() <= 8224);
    // Everything after the last EOF is zero padding.
    const Record &last = recs.last();
    QCOMPARE(last.type, quint16(0x000A));
    // last.pos is the offset of the EOF header, and 4 skips its type and length words; every byte
    // after that must be zero.
    QVERIFY(stream.mid(last.pos + 4).count('\0') == stream.size() - last.pos - 4);

    // BOUNDSHEET points at the worksheet's BOF.
    const QList<Record> bound = ofType(recs, 0x0085);
    QCOMPARE(bound.size(), 1);
    // The sheet-list record starts with the absolute stream offset of the worksheet's BOF. The u16
    // at +6 is the BOF's substream type, and 0x0010 marks a worksheet.
    const quint32 sheetPos = u32(bound[0].data, 0);
    QCOMPARE(u16(stream, int(sheetPos)), quint16(0x0809));
    QCOMPARE(u16(stream, int(sheetPos) + 6), quint16(0x0010));

    // INDEX points at DEFCOLWIDTH and at every DBCELL.
    const QList<Record> index = ofType(recs, 0x020B);
    QCOMPARE(index.size(), 1);
    // The index record holds the row past the last used row at offset 8 (43), the offset of
    // DEFCOLWIDTH at 12, and one u32 per DBCELL from 16. With 32 rows per block, 43 rows need 2
    // blocks.
    QCOMPARE(u32(index[0].data, 8), 43u);
    QCOMPARE(u16(stream, int(u32(index[0].data, 12))), quint16(0x0055));
    const int blocks = (index[0].data.size() - 16) / 4;
    QCOMPARE(blocks, 2);
    QCOMPARE(ofType(recs, 0x00D7).size(), blocks);
    for (int i = 0; i < blocks; ++i)
        QCOMPARE(u16(stream, int(u32(index[0].data, 16 + 4 * i))), quint16(0x00D7));

    // EXTSST buckets point at the starts of strings inside SST.
    const QList<Record> ext = ofType(recs, 0x00FF);
    QCOMPARE(ext.size(), 1);
    const QList<Record> sst = ofType(recs, 0x00FC);
    QCOMPARE(sst.size(), 1);
    // The first bucket pairs an absolute stream position with the offset inside the SST record.
    // The first string follows the 4-byte header and the SST's two u32 counts, hence sst.pos + 4 +
    // 8 and the in-record offset 12.
    const quint32 firstString = u32(ext[0].data, 2);
    QCOMPARE(int(firstString), sst[0].pos + 4 + 8);
    QCOMPARE(u16(ext[0].data, 6), quint16(12));

    // Hidden row 28 (workbook row 27): hidden flag with a non-zero custom height.
    bool found = false;
    // In ROW records the row is at 0, the height in twips at 6 and the option flags at 12; 0x20
    // marks the row hidden and 0x40 marks a height of its own.
    for (const Record &r : ofType(recs, 0x0208)) {
        if (u16(r.data, 0) != 27)
            continue;
        found = true;
        // A non-zero height keeps a size for the row when a reader unhides it.
        QVERIFY(u16(r.data, 6) > 0);
        QVERIFY(u32(r.data, 12) & 0x20);
        QVERIFY(u32(r.data, 12) & 0x40);
        QVERIFY(u32(r.data, 12) & 0x100);
    }
    QVERIFY(found);
    // Row 3 (workbook row 2) is 50 pixels = 750 twips.
    for (const Record &r : ofType(recs, 0x0208))
        if (u16(r.data, 0) == 2)
            QCOMPARE(u16(r.data, 6), quint16(750));

    // Landscape: orientation bit and the two "ignore" bits clear; A4; fit one page wide.
    const QList<Record> setup = ofType(recs, 0x00A1);
    QCOMPARE(setup.size(), 1);
    // The paper code is at offset 0, the fit-to-width page count at 6 and the option flags at 10.
    // Masking with 0x0046 tests the portrait bit together with the two ignore bits, and all three
    // must be clear.
    QCOMPARE(u16(setup[0].data, 0), quint16(9));
    QCOMPARE(u16(setup[0].data, 10) & 0x0046, 0);
    QCOMPARE(u16(setup[0].data, 6), quint16(1));

    // Footer with its right part.
    const QList<Record> footer = ofType(recs, 0x0015);
    QCOMPARE(footer.size(), 1);
    const QByteArray fd = footer[0].data;
    // The footer body is a u16 character count and a flag byte whose bit 0 marks 16-bit
    // characters, followed by UTF-16 units from byte 3; "&R" puts the text in the right section.
    const int n = u16(fd, 0);
    QCOMPARE(fd[2] & 1, 1);
    QString text;
    for (int i = 0; i < n; ++i)
        text.append(QChar(u16(fd, 3 + 2 * i)));
    QCOMPARE(text, QStringLiteral("&RMarrel软件"));

    // Column 1 (workbook column 0) is 100 pixels wide.
    const QList<Record> colinfo = ofType(recs, 0x007D);
    QVERIFY(!colinfo.isEmpty());
    QCOMPARE(u16(colinfo[0].data, 0), quint16(0));
    // COLINFO holds the first column at offset 0 and the width at offset 4, in the units produced
    // by XlsWriter::columnWidthUnits.
    QCOMPARE(int(u16(colinfo[0].data, 4)), XlsWriter::columnWidthUnits(100));

    // DIMENSIONS: 43 rows, 32 columns.
    const QList<Record> dim = ofType(recs, 0x0200);
    QCOMPARE(dim.size(), 1);
    // DIMENSIONS holds the row past the last used row as u32 at offset 4 and the column past the
    // last used column as u16 at offset 10.
    QCOMPARE(u32(dim[0].data, 4), 43u);
    QCOMPARE(u16(dim[0].data, 10), quint16(32));
}

void TestXlsWriter::formatsOfCells()
{
    TCellControl c;
    sample::build(c);
    const QString path = m_dir.filePath(QStringLiteral("formats.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    const QList<Record> recs = sheetRecords(path);
    const QList<Record> xfs = ofType(recs, 0x00E0);
    const QList<Record> fonts = ofType(recs, 0x0031);
    QVERIFY(xfs.size() > 16);
    QVERIFY(fonts.size() >= 4);
    // Font index 4 is never stored in the file, so indices of 5 and above sit one position earlier
    // in the list of FONT records.
    auto fontOf = [&](int xf) {
        const int idx = u16(xfs[xf].data, 0);
        return fonts[idx >= 5 ? idx - 1 : idx].data;
    };

    // Title: centred both ways, 12 points, thick top border, medium bottom (inside the table).
    const int title = xfOf(recs, 0, 0);
    // Indices of 16 and above are formats written past the sixteen that come first, so the cell
    // carries a format of its own.
    QVERIFY(title >= 16);
    // Byte 6 holds horizontal alignment in bits 0-2 (2 = centre) and vertical in bits 4-6 (1 =
    // centre), giving 0x12.
    QCOMPARE(quint8(xfs[title].data[6]), quint8(0x12));
    // The font height is in twentieths of a point: 12 × 20 = 240.
    QCOMPARE(u16(fontOf(title), 0), quint16(240));
    // Four-bit line styles sit in the u32 at offset 10: left in bits 0-3, right in 4-7, top in
    // 8-11, bottom in 12-15; 5 is thick and 2 is medium.
    const quint32 lines = u32(xfs[title].data, 10);
    QCOMPARE(int(lines & 0xF), 5); // left: thick
    QCOMPARE(int((lines >> 8) & 0xF), 5); // top: thick
    QCOMPARE(int((lines >> 12) & 0xF), 2); // bottom: medium

    // Day numbers: teal text.
    const int day = xfOf(recs, 2, 1);
    QVERIFY(day >= 16);
    // The font record holds its colour index at offset 4.
    QCOMPARE(u16(fontOf(day), 4), quint16(0x15));

    // Merged cells without content carry their border format as BLANK records.
    const int blank = xfOf(recs, 1, 5);
    QVERIFY(blank >= 16);
    QCOMPARE(int((u32(xfs[blank].data, 10) >> 12) & 0xF), 2);
}

void TestXlsWriter::sharedStringsAcrossContinue_data()
{
    QTest::addColumn<QStringList>("texts");
    // freexl 1.0.6 refuses a string that runs over more than two records; xlrd and
    // LibreOffice read those (checked outside the suite), here our own reader does.
    QTest::addColumn<bool>("freexl");
    // Sizes are chosen against the 8224-byte record body: 600 repeats make 3000 characters, or
    // 6000 bytes at two bytes each, so the next strings must spill into continuation records.
    const QString han = QStringLiteral("晴雨表统计");
    QTest::newRow("Chinese strings across records")
        << QStringList {han.repeated(600), QStringLiteral("月份"), han.repeated(700),
                        han.repeated(500), han.repeated(800),      han.repeated(650)}
        << true;
    // 2000 repeats are 10000 characters, or 20000 bytes, which cannot fit in fewer than three
    // records.
    QTest::newRow("Chinese strings over three records")
        << QStringList {han.repeated(2000), han.repeated(1700), QStringLiteral("月份"),
                        han.repeated(900)}
        << false;
    // Latin text takes one byte per character: 7500 and 6000 characters, still more than one
    // record.
    QTest::newRow("latin strings")
        << QStringList {QStringLiteral("abc").repeated(2500), QStringLiteral("xyz").repeated(2000)}
        << true;
    // A surrogate pair would straddle the record boundary at an odd offset.
    QTest::newRow("non-BMP characters")
        << QStringList {QStringLiteral("a") + QStringLiteral("𠀀").repeated(1500),
                        QStringLiteral("𠀀b").repeated(1500), QStringLiteral("𠀀").repeated(1500)}
        << true;
    // Many small strings put record boundaries between strings rather than inside them, and fill
    // many lookup buckets.
    QStringList shorts;
    for (int i = 0; i < 3000; ++i)
        shorts << QStringLiteral("第%1天").arg(i);
    QTest::newRow("many short strings") << shorts << true;
}

void TestXlsWriter::sharedStringsAcrossContinue()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, freexl);
    TCellControl c;
    const int perRow = 10;
    // One more column and two more rows than the texts need, because model coordinates start at 1.
    // Text i goes to model column i % 10 + 1 and row i / 10 + 1; for example i = 23 lands in
    // workbook row 2, column 3.
    c.SetCols(perRow + 1, 0);
    c.SetRows(int(texts.size()) / perRow + 2, 0);
    for (int i = 0; i < texts.size(); ++i)
        c.S(i % perRow + 1, i / perRow + 1, 0, texts[i]);
    const QString path = m_dir.filePath(QStringLiteral("sst.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);

    const QList<Record> recs = sheetRecords(path);
    QString error;
    // The table must hold exactly the texts, in the order they were written.
    const QStringList strings = sharedStrings(recs, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(strings, texts);
    // The count is in UTF-16 units, which equals bytes only for Latin text, so more than 8224 of
    // them cannot fit in one record in either encoding.
    if (texts.join(QString()).size() > 8224)
        QVERIFY(!ofType(recs, 0x003C).isEmpty());
    for (const Record &r : recs)
        QVERIFY(r.data.size() <= 8224);
    if (!freexl)
        return;
    FreeXl x(path);
    QCOMPARE(x.rc, FREEXL_OK);
    // Checks about 50 evenly spaced texts; 3000 texts give a step of 60, and short lists a step of
    // at least 1.
    for (int i = 0; i < texts.size(); i += std::max<int>(1, int(texts.size()) / 50))
        QCOMPARE(x.value(unsigned(i / perRow), static_cast<unsigned short>(i % perRow)).toString(),
                 texts[i]);
}

// 60 row pairs times 20 column pairs make 1200 two-by-two ranges.
void TestXlsWriter::mergedRangesBeyondOneRecord()
{
    TCellControl c;
    c.SetCols(41, 0);
    c.SetRows(121, 0);
    int count = 0;
    for (int r = 1; r + 1 <= 120; r += 2)
        for (int col = 1; col <= 40; col += 2, ++count)
            c.MergeCells(col, r, col + 1, r + 1);
    QCOMPARE(count, 1200);
    const QString path = m_dir.filePath(QStringLiteral("merges.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    const QList<Record> recs = sheetRecords(path);
    const QList<Record> merged = ofType(recs, 0x00E5);
    // One record holds at most 1026 ranges (2 + 1026 × 8 = 8210 bytes, within 8224), so 1200
    // ranges split into 1026 and 174.
    QCOMPARE(merged.size(), 2);
    QCOMPARE(u16(merged[0].data, 0), quint16(1026));
    QCOMPARE(u16(merged[1].data, 0), quint16(174));
    QCOMPARE(mergesIn(recs).size(), 1200);
    FreeXl x(path);
    QCOMPARE(x.rc, FREEXL_OK);
}

// Each row goes one past a limit, and errorPart is the text lastError() must contain. SetCols(258)
// gives 257 usable columns, against 256, and SetRows(65538) gives 65537 rows, against 65536.
void TestXlsWriter::limits_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("257 columns") << 258 << 3 << "Sheet1"
                                 << ""
                                 << "256";
    QTest::newRow("65537 rows") << 3 << 65538 << "Sheet1"
                                << ""
                                << "65536";
    QTest::newRow("32-character sheet name") << 3 << 3 << QString(32, u'x') << ""
                                             << "31";
    QTest::newRow("sheet name with slash") << 3 << 3 << "a/b"
                                           << ""
                                           << "/";
    QTest::newRow("empty sheet name") << 3 << 3 << ""
                                      << ""
                                      << "1 to 31";
    QTest::newRow("footer of 300 characters") << 3 << 3 << "Sheet1" << QString(300, u'软') << "255";
}

// A file already present at the target must keep its exact bytes when the export is refused.
void TestXlsWriter::limits()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QString, sheetName);
    QFETCH(QString, footer);
    QFETCH(QString, errorPart);
    TCellControl c;
    c.SetCols(cols, 0);
    c.SetRows(rows, 0);
    c.S(1, 1, 0, QStringLiteral("x"));
    c.model().sheetName = sheetName;
    c.PrintSetFoot(QString(), footer, QString());
    const QString path = m_dir.filePath(QStringLiteral("limit.xls"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old content");
    }
    QCOMPARE(c.ExportExcelFile(path), 0);
    QVERIFY2(c.lastError().contains(errorPart), qPrintable(c.lastError()));
    QCOMPARE(readAll(path), QByteArray("old content"));
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size() >= 1);
}

// Exactly at the limits: model cell (256, 65536) is the last workbook cell, read by freexl as row
// 65535, column 255.
void TestXlsWriter::largestSheetIsWritten()
{
    TCellControl c;
    c.SetCols(257, 0);
    c.SetRows(65537, 0);
    c.S(256, 65536, 0, QStringLiteral("最后"));
    c.D(1, 1, 0, 2.5);
    c.SetRowHeight(1, 0, 40000, 0);
    const QString path = m_dir.filePath(QStringLiteral("largest.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    FreeXl x(path);
    QCOMPARE(x.rc, FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    QCOMPARE(freexl_worksheet_dimensions(x.h, &rows, &cols), FREEXL_OK);
    QCOMPARE(rows, 65536u);
    QCOMPARE(cols, static_cast<unsigned short>(256));
    QCOMPARE(x.value(65535, 255).toString(), QStringLiteral("最后"));
    QCOMPARE(x.value(0, 0).toDouble(), 2.5);
}

void TestXlsWriter::xlsxIsWritten()
{
    TCellControl c;
    sample::build(c);
    const QString path = m_dir.filePath(QStringLiteral("sample.xlsx"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    const QByteArray data = readAll(path);
    // "PK\x03\x04" begins a zip local file header, which every .xlsx starts with.
    QVERIFY(data.startsWith("PK\x03\x04"));
    QVERIFY(data.contains("xl/worksheets/sheet1.xml"));
    // No temporary file is left beside it.
    const QStringList left
        = QDir(m_dir.path())
              .entryList({QStringLiteral(".sample.xlsx*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));

    // A failing export keeps the old file.
    c.model().sheetName = QString(40, u'x');
    QCOMPARE(c.ExportExcelFile(path), 0);
    QCOMPARE(readAll(path), data);
}

// Code bits: 1 left, 2 right, 4 centre, 8 top, 16 bottom, 32 middle. With no vertical bit the
// result is middle, and bits above 32 are ignored, as in 66.
void TestXlsWriter::alignmentAgreesEverywhere_data()
{
    // The view's reading of a code: "general" puts text left and numbers right; of two bits
    // of one direction, centre wins, then right, then bottom.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    QTest::newRow("0 text") << 0 << false << "general"
                            << "middle";
    QTest::newRow("0 number") << 0 << true << "general"
                              << "middle";
    QTest::newRow("1 left") << 1 << true << "left"
                            << "middle";
    QTest::newRow("2 right") << 2 << false << "right"
                             << "middle";
    QTest::newRow("4 centre") << 4 << false << "centre"
                              << "middle";
    QTest::newRow("8 top") << 8 << false << "general"
                           << "top";
    QTest::newRow("16 bottom") << 16 << true << "general"
                               << "bottom";
    QTest::newRow("32 middle") << 32 << false << "general"
                               << "middle";
    QTest::newRow("34 right, middle") << 34 << false << "right"
                                      << "middle";
    QTest::newRow("36 centred") << 36 << false << "centre"
                                << "middle";
    QTest::newRow("48 bottom and middle") << 48 << false << "general"
                                          << "middle";
    QTest::newRow("52 centre, bottom and middle") << 52 << false << "centre"
                                                  << "middle";
    QTest::newRow("40 top and middle") << 40 << false << "general"
                                       << "middle";
    QTest::newRow("24 top and bottom") << 24 << false << "general"
                                       << "bottom";
    QTest::newRow("3 left and right") << 3 << false << "right"
                                      << "middle";
    QTest::newRow("5 left and centre") << 5 << true << "centre"
                                       << "middle";
    QTest::newRow("6 right and centre") << 6 << false << "centre"
                                        << "middle";
    QTest::newRow("17 left, bottom") << 17 << true << "left"
                                     << "bottom";
    QTest::newRow("10 right, top") << 10 << false << "right"
                                   << "top";
    QTest::newRow("63 every bit") << 63 << false << "centre"
                                  << "middle";
    QTest::newRow("66 unknown bit, right") << 66 << false << "right"
                                           << "middle";
}

// hNames and vNames are indexed by the decoded enum values, so their order has to follow those
// enums.
void TestXlsWriter::alignmentAgreesEverywhere()
{
    QFETCH(int, code);
    QFETCH(bool, number);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    const QStringList hNames {"general", "left", "right", "centre"};
    const QStringList vNames {"top", "middle", "bottom"};
    const CellAlignment decoded = SheetModel::decodeAlignment(code);
    QCOMPARE((QStringList {hNames[decoded.horizontal], vNames[decoded.vertical]}),
             (QStringList {horizontal, vertical}));
    // What a reader shows for "general".
    const QString shownH = horizontal != QLatin1String("general") ? horizontal
        : number                                                  ? "right"
                                                                  : "left";

    TCellControl c;
    // Sheet tabs, scroll bar, labels and frame are hidden so the cell sits at the viewport's
    // top-left corner, where textPlacement looks.
    c.ShowSheetLabel(0, 0);
    c.ShowHScroll(0, 0);
    c.ShowTopLabel(0, 0);
    c.ShowSideLabel(0, 0);
    c.setFrameShape(QFrame::NoFrame);
    c.SetCols(3, 0);
    c.SetRows(3, 0);
    // A 160-pixel column and a 60-pixel row leave gaps that differ by more than 20 pixels when the
    // text sits to one side.
    c.SetColWidth(0, 160, 1, 0);
    c.SetRowHeight(1, 60, 1, 0);
    if (number)
        c.D(1, 1, 0, 7);
    else
        c.S(1, 1, 0, QStringLiteral("晴"));
    c.SetCellAlign(1, 1, 0, code);
    // The text is coloured (0,128,128) so isTeal finds it, and the grid line supplies the black
    // outline that isBlack finds.
    c.SetCellTextColor(1, 1, 0, c.FindColorIndex(QColor(0, 128, 128), 1));
    c.DrawGridLine(1, 1, 1, 1, 1, 1, -1);

    // The view.
    c.resize(300, 150);
    c.show();
    // Converting to RGB32 gives pixel() plain QRgb values whatever format the grab returns.
    const QImage view = c.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(textPlacement(view), (QStringList {shownH, vertical}));

    // The printed page.
    const QList<QImage> pages = SheetPrinter::renderImages(c.model(), 96);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(textPlacement(pages[0].convertToFormat(QImage::Format_RGB32)),
             (QStringList {shownH, vertical}));

    // .xls: horizontal 0 general, 1 left, 2 centre, 3 right; vertical 0 top, 1 centre, 2 bottom.
    const QString xls = m_dir.filePath(QStringLiteral("align.xls"));
    QCOMPARE(c.ExportExcelFile(xls), 1);
    const QList<Record> recs = sheetRecords(xls);
    const QList<Record> xfs = ofType(recs, 0x00E0);
    const int xf = xfOf(recs, 0, 0);
    QVERIFY(xf >= 0 && xf < xfs.size());
    const quint8 bits = quint8(xfs[xf].data[6]);
    const QStringList xlsH {"general", "left", "centre", "right"};
    const QStringList xlsV {"top", "middle", "bottom"};
    // value() with "?" maps codes outside the lists, such as 5 in the low bits, to a visible
    // mismatch.
    QCOMPARE((QStringList {xlsH.value(bits & 7, "?"), xlsV.value((bits >> 4) & 7, "?")}),
             (QStringList {horizontal, vertical}));

    // .xlsx.
    const QString xlsx = m_dir.filePath(QStringLiteral("align.xlsx"));
    QCOMPARE(c.ExportExcelFile(xlsx), 1);
    QStringList read = xlsxCellA1(xlsx);
    QVERIFY2(read.size() == 3, qPrintable(read.join(u' ')));
    // The string-length field is dropped, then the spelling "center" is mapped to "centre" and a
    // vertical "centre" to "middle".
    read.removeLast();
    read.replaceInStrings(QStringLiteral("center"), QStringLiteral("centre"));
    if (read[1] == QLatin1String("centre"))
        read[1] = QStringLiteral("middle");
    QCOMPARE(read, (QStringList {horizontal, vertical}));
}

// 32767 characters is the cell limit in both formats. The Chinese rows show that it counts
// characters, even though each one takes two bytes in .xls.
void TestXlsWriter::cellTextLimit_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    for (const QString &format : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        const QByteArray f = format.toLatin1();
        QTest::newRow(f + ", 32,767 characters") << format << QString(32767, u'x') << true;
        QTest::newRow(f + ", 32,767 Chinese characters") << format << QString(32767, u'晴') << true;
        QTest::newRow(f + ", 32,768 characters") << format << QString(32768, u'x') << false;
        QTest::newRow(f + ", 40,000 characters") << format << QString(40000, u'x') << false;
        QTest::newRow(f + ", 40,000 Chinese characters") << format << QString(40000, u'晴') << false;
    }
}

// A text over the format's cell limit fails the export naming the cell, and the file from
// before stays; cutting it would lose part of the text without a word.
void TestXlsWriter::cellTextLimit()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(bool, written);
    const bool xlsx = format == QLatin1String("xlsx");
    // A fresh folder for every row, so the final listing must be exactly the one output file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("long.") + format;
    const QString path = dir.filePath(name);
    // Temporary files of the export go to a folder of their own, so leftovers show.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The export's temporary files follow TMPDIR here, and the scope guard restores the variable
    // even when a check returns early.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const auto restore = qScopeGuard([&] {
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    });

    TCellControl c;
    c.SetCols(4, 0);
    c.SetRows(4, 0);
    c.S(2, 2, 0, QStringLiteral("前一次"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    const QByteArray before = readAll(path);
    // Checks the leading magic bytes to confirm that the first export produced the expected
    // container.
    QVERIFY(before.startsWith(xlsx ? QByteArray("PK\x03\x04")
                                   : QByteArray::fromHex("D0CF11E0A1B11AE1")));

    // C3 receives text after A1, so a failure caused by A1 must leave it out of the file along
    // with A1.
    c.S(1, 1, 0, text);
    c.S(3, 3, 0, QStringLiteral("后"));
    if (written) {
        QCOMPARE(c.ExportExcelFile(path), 1);
        QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
        if (xlsx) {
            const QStringList read = xlsxCellA1(path);
            QVERIFY2(read.size() == 3, qPrintable(read.join(u' ')));
            QCOMPARE(read[2].toInt(), int(text.size()));
        } else {
            // freexl gives up on strings over three records; our reader takes the whole table.
            QString error;
            const QStringList strings = sharedStrings(sheetRecords(path), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // The strings appear in cell order (A1, B2, C3), and the first is compared in full.
            QCOMPARE(strings, (QStringList {text, QStringLiteral("前一次"), QStringLiteral("后")}));
        }
    } else {
        QCOMPARE(c.ExportExcelFile(path), 0);
        QVERIFY(!c.lastError().isEmpty());
        QVERIFY2(c.lastError().contains(QLatin1String("A1")), qPrintable(c.lastError()));
        QCOMPARE(readAll(path), before);
    }
    // Only the target file remains in either folder, whether the export succeeded or failed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {name});
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// A 20×20 image placed in cells that each test one rule: anchors use zero-based "col,row-col,row",
// so only A1, C3 and the merged E5:F6 ("4,4-5,5") may produce pictures.
void TestXlsWriter::xlsxPicturesStayInTheirCells()
{
    const QString file = m_dir.filePath(QStringLiteral("sun.png"));
    QImage pic(20, 20, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    QVERIFY(pic.save(file));
    TCellControl c;
    c.SetCols(8, 0);
    c.SetRows(8, 0);
    const int img = c.AddImage(file);
    c.SetColWidth(0, 100, 1, 0);
    c.SetRowHeight(1, 40, 1, 0);
    c.SetCellImage(1, 1, 0, img, 0, 0, 0); // A1: fits as it is
    c.SetColWidth(0, 0, 2, 0);
    c.SetCellImage(2, 1, 0, img, 1, 0, 0); // B1: hidden column
    c.SetRowHeight(1, 0, 2, 0);
    c.SetCellImage(1, 2, 0, img, 1, 0, 0); // A2: hidden row
    c.SetRowHeight(1, 3000, 3, 0);
    c.SetCellImage(3, 3, 0, img, 1, 0, 0); // C3: taller than a workbook row can be
    c.SetColWidth(0, 2, 4, 0);
    c.SetCellImage(4, 4, 0, img, 1, 0, 0); // D4: no room left inside the cell
    c.MergeCells(5, 5, 6, 6);
    c.SetCellImage(5, 5, 0, img, 1, 0, 0); // E5:F6 stretched over the merged area
    c.SetCellImage(6, 6, 0, img, 0, 0, 0); // F6: covered by the merged area
    const QString path = m_dir.filePath(QStringLiteral("pictures.xlsx"));
    QCOMPARE(c.ExportExcelFile(path), 1);

    // What the view shows: A1, C3 and the merged area, each inside its own cells.
    const QStringList pictures = xlsxPictures(path);
    QStringList anchors;
    for (const QString &line : pictures) {
        const QStringList f = line.split(u' ');
        QVERIFY2(f.size() == 3, qPrintable(line));
        // Every listed picture must have a positive width and height in EMU.
        QVERIFY2(f[1].toLongLong() > 0 && f[2].toLongLong() > 0, qPrintable(line));
        anchors << f[0];
    }
    anchors.sort();
    QCOMPARE(anchors, (QStringList {"0,0-0,0", "2,2-2,2", "4,4-5,5"}));
}

// A control with no setup still exports a readable file.
void TestXlsWriter::emptySheet()
{
    TCellControl c;
    const QString path = m_dir.filePath(QStringLiteral("empty.xls"));
    QCOMPARE(c.ExportExcelFile(path), 1);
    FreeXl x(path);
    QCOMPARE(x.rc, FREEXL_OK);
    // Both are initialised to 1, so reading zeros proves freexl wrote them.
    unsigned int rows = 1;
    unsigned short cols = 1;
    QCOMPARE(freexl_worksheet_dimensions(x.h, &rows, &cols), FREEXL_OK);
    QCOMPARE(rows, 0u);
    QCOMPARE(cols, static_cast<unsigned short>(0));
}

// 4096 bytes is where streams leave the mini stream. The header has 109 FAT slots and each FAT
// sector maps 128 sectors, so (109 × 128 − 110) × 512 still fits. 8 MiB is 16384 sectors, which
// need 128 FAT sectors, more than 109, so it requires DIFAT.
void TestXlsWriter::compoundFileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("difat");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one record") << 20 << false;
    QTest::newRow("just under the mini-stream cutoff") << 4095 << false;
    QTest::newRow("the cutoff") << 4096 << false;
    QTest::newRow("odd size") << 70001 << false;
    QTest::newRow("fills 109 FAT sectors") << (109 * 128 - 110) * 512 << false;
    QTest::newRow("needs a DIFAT sector") << 8 * 1024 * 1024 << true;
}

void TestXlsWriter::compoundFileSizes()
{
    QFETCH(int, size);
    QFETCH(bool, difat);
    // Adding i / 511 shifts the byte pattern across 512-byte boundaries, so sectors written out of
    // order compare unequal.
    QByteArray stream(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        stream[i] = char((i * 7 + i / 511) & 0xFF);
    const QByteArray file = CompoundFile::build(stream);
    QString error;
    const QByteArray back = workbookStream(file, &error);
    QVERIFY2(!back.isEmpty(), qPrintable(error));
    // What comes back is padded to whole sectors and to at least 4096 bytes, so it lands outside
    // the mini stream; only the first size bytes must match.
    QVERIFY(back.size() >= std::max(size, 4096));
    QCOMPARE(back.size() % 512, 0);
    QCOMPARE(back.left(size), stream);
    QVERIFY(back.mid(size).count('\0') == back.size() - size);
    // In the compound-file header, offset 72 holds the DIFAT sector count and offset 68 the first
    // DIFAT sector, with 0xFFFFFFFE meaning none.
    QCOMPARE(u32(file, 72) > 0, difat);
    QCOMPARE(u32(file, 68) != 0xFFFFFFFE, difat);
}

QTEST_MAIN(TestXlsWriter)
#include "tst_XlsWriter.moc"
