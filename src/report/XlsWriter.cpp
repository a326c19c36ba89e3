/*
 * Turns one SheetModel into an .xls workbook stream and wraps it in a compound file.
 * workbookStream first checks the model against the format's limits. It then takes the cells in
 * row-major order and collects their fonts, XF formats and shared strings into indexed tables.
 * Next it writes the globals stream (fonts, XFs, style, sheet entry, string table) and then the
 * worksheet stream, in blocks of 32 rows each closed by a DBCELL. Absolute offsets that are only
 * known at the end are patched in last. Buf builds little-endian payloads, Stream frames them as
 * records, and SstBuilder spreads the string table over SST and CONTINUE records.
 */
#include "report/XlsWriter.h"

#include "platform/core/AppError.h"
#include "platform/core/SaveFile.h"
#include "report/CompoundFile.h"
#include "report/SheetModel.h"
#include "report/SheetPainter.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Longest text a cell may hold; longer text makes workbookStream throw rather than truncate.
constexpr int kMaxCellText = 32767;
// Colour written for automatic text colour; a cell with this colour and the default size uses font
// 0 and adds no FONT record.
constexpr quint16 kAutoColor = 0x7FFF;
// XF used for cells and columns with no format of their own: the sixteenth XF record, right after
// the fifteen style XFs, so cell XFs start at 16.
constexpr int kDefaultXf = 15;
// Font name carried by every FONT record, whatever its size or colour.
const QString kFontName = QStringLiteral("宋体");

// Little-endian payload builder.
class Buf
{
public:
    // Bytes accumulated so far; callers hand the whole array to a record or to another buffer.
    QByteArray d;
    void u8(quint8 v) { d.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        d.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        d.append(b, 4);
    }
    // Copies the double's bit pattern with memcpy and writes those 8 bytes little-endian, so the
    // file holds the raw IEEE value.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        d.append(b, 8);
    }
    void zeros(int n) { d.append(QByteArray(n, '\0')); }
    // Characters only (no count or flags).
    void chars(const QString &s, int from, int count, bool wide)
    {
        // Wide writes each UTF-16 unit as two bytes; narrow keeps only the low byte, which loses
        // nothing when isWide found no unit above 0xFF.
        for (int i = from; i < from + count; ++i) {
            if (wide)
                u16(s.at(i).unicode());
            else
                u8(quint8(s.at(i).unicode()));
        }
    }
    // Count (1 or 2 bytes), flags, characters.
    void string(const QString &s, int countBytes)
    {
        // The count is in UTF-16 units, not bytes; flag 1 means two bytes per character. Example:
        // "Sheet1" with countBytes 1 gives 06 00 followed by six one-byte characters.
        const bool wide = isWide(s);
        if (countBytes == 1)
            u8(quint8(s.size()));
        else
            u16(quint16(s.size()));
        u8(wide ? 1 : 0);
        chars(s, 0, int(s.size()), wide);
    }
    static bool isWide(const QString &s)
    {
        // One unit above 0xFF makes the whole string two-byte; surrogates always do, since they
        // lie at 0xD800 and above.
        return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() > 0xFF; });
    }
    int size() const { return int(d.size()); }
};

class Stream
{
public:
    QByteArray d;
    int pos() const { return int(d.size()); }
    // Writes a 4-byte header (type, payload length) and then the payload, so a payload begins 4
    // bytes after the pos() taken before the call; the patch and EXTSST offsets rely on this.
    void rec(quint16 type, const QByteArray &payload)
    {
        Q_ASSERT(payload.size() <= XlsWriter::MaxRecordData);
        Buf h;
        h.u16(type);
        h.u16(quint16(payload.size()));
        d.append(h.d);
        d.append(payload);
    }
    void rec(quint16 type) { rec(type, QByteArray()); }
    // Overwrites 4 bytes at a position already written; the position must have been noted before
    // the record was added.
    void patch32(int at, quint32 v) { qToLittleEndian(v, d.data() + at); }
};

// Shared string table split into SST and CONTINUE payloads.
class SstBuilder
{
public:
    // The first entry is the SST payload, starting with the two counts; each later entry is a
    // CONTINUE payload.
    std::vector<QByteArray> recs;
    // Where each string's count lands, in add order; EXTSST reads every bucket's first entry from
    // here.
    std::vector<std::pair<int, int>> starts; // record, offset in payload

    SstBuilder(quint32 total, quint32 unique)
    {
        Buf b;
        b.u32(total);
        b.u32(unique);
        recs.push_back(b.d);
    }

    void add(const QString &s)
    {
        const bool wide = Buf::isWide(s);
        const int cs = wide ? 2 : 1;
        // A string that starts with a high surrogate needs two units up front so the pair stays
        // together.
        const int firstUnits = s.isEmpty() ? 0 : (s.at(0).isHighSurrogate() ? 2 : 1);
        // The 3-byte header and the first character must share a record. Example: with 4 bytes
        // left, a narrow string needs 3+1 and fits, while a wide one needs 3+2 and opens a new
        // record.
        if (cur().size() + 3 + firstUnits * cs > XlsWriter::MaxRecordData)
            recs.emplace_back();
        // Recorded before the header so the offset points at the string's count.
        starts.emplace_back(int(recs.size()) - 1, int(cur().size()));
        Buf b;
        b.u16(quint16(s.size()));
        b.u8(wide ? 1 : 0);
        cur().append(b.d);
        int i = 0;
        const int n = int(s.size());
        while (i < n) {
            // Characters that still fit in the current record at cs bytes each.
            int room = (XlsWriter::MaxRecordData - int(cur().size())) / cs;
            int take = std::min(room, n - i);
            // Never split a surrogate pair between two records.
            if (take > 0 && i + take < n && s.at(i + take - 1).isHighSurrogate())
                --take;
            // Nothing fits: the record is full, or only the high half of a pair would fit. A
            // CONTINUE opens with the string's flag byte repeated, and the loop retries with fresh
            // room.
            if (take <= 0) {
                recs.emplace_back();
                cur().append(char(wide ? 1 : 0)); // fresh flags in the CONTINUE
                continue;
            }
            Buf c;
            c.chars(s, i, take, wide);
            cur().append(c.d);
            i += take;
        }
    }

private:
    // Always valid: the constructor pushes the first record before any add.
    QByteArray &cur() { return recs.back(); }
};

// Font size in points and .xls colour index; equal keys share one FONT record.
struct FontKey
{
    int points;
    int color;
    auto operator<=>(const FontKey &) const = default;
};

// font is the FONT index, then the alignments, four border line styles, and the border colour
// indices cl, cr, ct, cb for left, right, top and bottom.
struct XfKey
{
    int font, hAlign, vAlign, left, right, top, bottom, cl, cr, ct, cb;
    auto operator<=>(const XfKey &) const = default;
};

// Maps model border sizes 1 to 3 to line style codes; 0 or any other size gives no line.
int borderStyle(int size)
{
    switch (size) {
    case 1:
        return 1; // thin
    case 2:
        return 2; // medium
    case 3:
        return 5; // thick
    default:
        return 0;
    }
}

// XF alignment fields: horizontal 0 general, 1 left, 2 centre, 3 right; vertical 0 top,
// 1 centre, 2 bottom.
int xlsHAlign(CellAlignment::Horizontal h)
{
    switch (h) {
    case CellAlignment::Left:
        return 1;
    case CellAlignment::Centre:
        return 2;
    case CellAlignment::Right:
        return 3;
    case CellAlignment::General:
        break;
    }
    return 0;
}

// Middle and any unlisted value fall through to 1, the centre code.
int xlsVAlign(CellAlignment::Vertical v)
{
    switch (v) {
    case CellAlignment::Top:
        return 0;
    case CellAlignment::Bottom:
        return 2;
    case CellAlignment::Middle:
        break;
    }
    return 1;
}

// rowCount and columnCount include index 0 (header row and column), so the content counts are one
// less. This throws AppError before any bytes are built.
void checkLimits(const SheetModel &m)
{
    const int rows = m.rowCount() - 1, cols = m.columnCount() - 1;
    if (rows > XlsWriter::MaxRows)
        throw AppError(QStringLiteral("The sheet has %1 rows; an .xls sheet holds at most %2")
                           .arg(rows)
                           .arg(XlsWriter::MaxRows));
    if (cols > XlsWriter::MaxColumns)
        throw AppError(QStringLiteral("The sheet has %1 columns; an .xls sheet holds at most %2")
                           .arg(cols)
                           .arg(XlsWriter::MaxColumns));
    const QString &name = m.sheetName;
    if (name.isEmpty() || name.size() > XlsWriter::MaxSheetName)
        throw AppError(QStringLiteral("Sheet name \"%1\" must have 1 to %2 characters")
                           .arg(name)
                           .arg(XlsWriter::MaxSheetName));
    // A sheet name holding any one of these seven characters is refused.
    for (QChar c : QStringLiteral("[]:*?/\\"))
        if (name.contains(c))
            throw AppError(QStringLiteral("Sheet name \"%1\" holds the character %2").arg(name, c));
    // Measured after the ampersands are doubled and the &L, &C, &R codes added, since that is the
    // text written.
    const QString foot = XlsWriter::footerText(m);
    if (foot.size() > XlsWriter::MaxFooter)
        throw AppError(QStringLiteral("The footer has %1 characters; an .xls footer holds at "
                                      "most %2")
                           .arg(foot.size())
                           .arg(XlsWriter::MaxFooter));
}

// BOF payload; callers pass 0x0005 for the globals stream and 0x0010 for the worksheet.
QByteArray bof(quint16 type)
{
    Buf b;
    b.u16(0x0600);
    b.u16(type);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b.d;
}

// Height in twentieths of a point (9 pt gives 180), weight 400; the name uses a one-byte count.
QByteArray fontRecord(int points, int color)
{
    Buf b;
    b.u16(quint16(points * 20));
    b.u16(0);
    b.u16(quint16(color));
    b.u16(400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(134); // GB2312 character set
    b.u8(0);
    b.string(kFontName, 1);
    return b.d;
}

// The fifteen style XFs take indices 0 to 14; the first differs from the other fourteen in one
// attribute byte.
QByteArray styleXf(int i)
{
    Buf b;
    b.u16(0);
    b.u16(0);
    b.u16(0xFFF5);
    b.u8(0x20);
    b.u8(0);
    b.u8(0);
    b.u8(i == 0 ? 0x00 : 0xF4);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.d;
}

// Alignment packs horizontal into the low four bits and vertical above them: centre, bottom gives
// 2 | 2<<4 = 0x22. Line styles take four 4-bit fields, the left and right colours bits 16 and 23,
// and the top and bottom colours bits 0 and 7 of the next word.
QByteArray cellXf(const XfKey &k)
{
    Buf b;
    b.u16(quint16(k.font));
    b.u16(0);
    b.u16(0x0001); // locked, parent style XF 0
    b.u8(quint8(k.hAlign | (k.vAlign << 4)));
    b.u8(0);
    b.u8(0);
    b.u8(0xFC);
    const quint32 lines = quint32(k.left) | quint32(k.right) << 4 | quint32(k.top) << 8
        | quint32(k.bottom) << 12 | quint32(k.cl) << 16 | quint32(k.cr) << 23;
    b.u32(lines);
    b.u32(quint32(k.ct) | quint32(k.cb) << 7);
    b.u16(0x20C0);
    return b.d;
}

// One cell record to write, in zero-based coordinates; sst holds the string index for kind 1 and
// number the value for kind 2.
struct CellOut
{
    int row, col; // workbook coordinates
    int xf;
    int kind; // 0 blank, 1 string, 2 number
    int sst;
    double number;
};

} // namespace

// Doubles every & so user text is not read as a code, then prefixes each non-empty part with &L,
// &C or &R. Example: left "P&L", right "1" gives "&LP&&L&R1". All three empty gives an empty
// string.
QString XlsWriter::footerText(const SheetModel &m)
{
    auto esc = [](QString s) { return s.replace(QLatin1Char('&'), QLatin1String("&&")); };
    if (m.footLeft.isEmpty() && m.footMiddle.isEmpty() && m.footRight.isEmpty())
        return QString();
    QString out;
    if (!m.footLeft.isEmpty())
        out += QLatin1String("&L") + esc(m.footLeft);
    if (!m.footMiddle.isEmpty())
        out += QLatin1String("&C") + esc(m.footMiddle);
    if (!m.footRight.isEmpty())
        out += QLatin1String("&R") + esc(m.footRight);
    return out;
}

// 256 units per 7-pixel character, rounded and clamped to 16 bits: 64 px gives 64*256/7 = 2340.57,
// so 2341.
int XlsWriter::columnWidthUnits(int pixels)
{
    return std::clamp(int(std::lround(pixels * 256.0 / 7.0)), 0, 65535);
}

// Nearest standard palette entry by squared RGB distance, ignoring alpha; a tie keeps the lower
// index. Entry i becomes .xls index i + 8.
int XlsWriter::colorIndex(const QColor &color)
{
    int best = 0;
    long bestDist = -1;
    const QList<QColor> &palette = SheetModel::standardPalette();
    for (int i = 0; i < palette.size(); ++i) {
        const QColor &p = palette.at(i);
        const long dr = p.red() - color.red(), dg = p.green() - color.green(),
                   db = p.blue() - color.blue();
        const long dist = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    return best + 8;
}

QByteArray XlsWriter::workbookStream(const SheetModel &m)
{
    checkLimits(m);
    const int rows = m.rowCount() - 1;
    const int cols = m.columnCount() - 1;

    // Pass 1: fonts, formats and strings of every cell, in row order.
    std::map<FontKey, int> fonts; // -> font index (5, 6, ...)
    std::map<XfKey, int> xfs; // -> XF index (16, ...)
    std::vector<XfKey> xfList;
    std::vector<FontKey> fontList;
    QHash<QString, int> sstIndex;
    QStringList sstStrings;
    quint32 sstTotal = 0;
    std::vector<CellOut> cells;

    // Row in the high 32 bits and column in the low, so a plain sort gives row-major order. Row 5,
    // column 3 becomes (5<<32)|3. The ROW spans and row blocks below rely on this order.
    std::vector<std::pair<quint64, const SheetCell *>> sorted;
    m.forEachCell([&](int col, int row, const SheetCell &c) {
        sorted.emplace_back((quint64(row) << 32) | quint32(col), &c);
    });
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    // Palette index -> .xls colour index, found once per palette entry (index -1 at 0).
    std::vector<int> xlsColor(size_t(m.paletteSize()) + 1);
    for (int i = -1; i < m.paletteSize(); ++i)
        xlsColor[size_t(i + 1)] = colorIndex(m.paletteColor(i));
    auto colorOf = [&xlsColor](int paletteIndex) { return xlsColor[size_t(paletteIndex + 1)]; };

    for (const auto &[k, c] : sorted) {
        const int row = int(k >> 32), col = int(k & 0xffffffff);
        // Header row and column cells (index 0) are not written.
        if (row < 1 || col < 1)
            continue;
        int font = 0;
        const int points = c->fontSize > 0 ? c->fontSize : SheetModel::DefaultFontSize;
        const int color = c->textColor >= 0 ? colorOf(c->textColor) : kAutoColor;
        // A cell with the default size and automatic colour uses font 0; any other combination
        // gets its own FONT record, numbered from 5 in first-seen order.
        if (points != SheetModel::DefaultFontSize || color != kAutoColor) {
            const FontKey fk {points, color};
            auto it = fonts.find(fk);
            if (it == fonts.end()) {
                it = fonts.emplace(fk, 5 + int(fontList.size())).first;
                fontList.push_back(fk);
            }
            font = it->second;
        }
        const CellAlignment a = SheetModel::decodeAlignment(c->align);
        const int h = xlsHAlign(a.horizontal);
        const int v = xlsVAlign(a.vertical);
        // Colour counts only where a line is drawn, so unbordered cells with stale colours still
        // share one XF.
        auto bc = [&](const SheetBorder &b) { return b.size > 0 ? colorOf(b.colorIndex) : 0; };
        const XfKey xk {font,
                        h,
                        v,
                        borderStyle(c->left.size),
                        borderStyle(c->right.size),
                        borderStyle(c->top.size),
                        borderStyle(c->bottom.size),
                        bc(c->left),
                        bc(c->right),
                        bc(c->top),
                        bc(c->bottom)};
        int xf = kDefaultXf;
        // A cell with no content and the plain key keeps kDefaultXf and is dropped below; content
        // or any formatting gets a shared XF numbered from 16.
        if (xk != XfKey {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0} || c->kind != SheetCell::Empty) {
            auto it = xfs.find(xk);
            if (it == xfs.end()) {
                it = xfs.emplace(xk, 16 + int(xfList.size())).first;
                xfList.push_back(xk);
            }
            xf = it->second;
        }
        CellOut out {row - 1, col - 1, xf, 0, 0, 0.0};
        if (c->kind == SheetCell::Text) {
            // Cutting the text would lose part of it without a word; refuse the file instead,
            // as the .xlsx writer does.
            if (c->text.size() > kMaxCellText)
                throw AppError(QStringLiteral("Cell %1 holds %2 characters; an .xls cell holds at "
                                              "most %3")
                                   .arg(SheetPainter::cellName(col, row))
                                   .arg(c->text.size())
                                   .arg(kMaxCellText));
            // Identical texts share one SST entry while sstTotal counts every use: "x" in three
            // cells gives unique 1, total 3.
            auto it = sstIndex.find(c->text);
            if (it == sstIndex.end()) {
                it = sstIndex.insert(c->text, int(sstStrings.size()));
                sstStrings.append(c->text);
            }
            out.kind = 1;
            out.sst = it.value();
            ++sstTotal;
        } else if (c->kind == SheetCell::Number) {
            out.kind = 2;
            out.number = c->number;
        } else if (xf == kDefaultXf) {
            continue;
        }
        cells.push_back(out);
    }

    // Workbook globals.
    Stream g;
    g.rec(0x0809, bof(0x0005));
    {
        Buf b;
        b.u16(1200);
        g.rec(0x00E1, b.d); // INTERFACEHDR
        Buf mms;
        mms.u16(0);
        g.rec(0x00C1, mms.d);
        g.rec(0x00E2);
        Buf cp;
        cp.u16(1200);
        g.rec(0x0042, cp.d); // CODEPAGE: UTF-16
    }
    {
        Buf b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        // Flag bits for the horizontal scroll bar and sheet tabs come from showHScroll and
        // showSheetLabel.
        quint16 flags = 0x0010;
        if (m.showHScroll)
            flags |= 0x0008;
        if (m.showSheetLabel)
            flags |= 0x0020;
        b.u16(flags);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        g.rec(0x003D, b.d); // WINDOW1
    }
    // Four default FONT records take indices 0 to 3, before the fonts collected in pass 1.
    for (int i = 0; i < 4; ++i)
        g.rec(0x0031, fontRecord(SheetModel::DefaultFontSize, kAutoColor));
    for (const FontKey &f : fontList)
        g.rec(0x0031, fontRecord(f.points, f.color));
    for (int i = 0; i < 15; ++i)
        g.rec(0x00E0, styleXf(i));
    // Index 15, kDefaultXf, followed by xfList from 16, matching the numbers handed out in pass 1.
    g.rec(0x00E0, cellXf(XfKey {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (const XfKey &x : xfList)
        g.rec(0x00E0, cellXf(x));
    {
        Buf b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        g.rec(0x0293, b.d); // STYLE: Normal
    }
    // BOUNDSHEET starts with the worksheet's BOF position, unknown until the globals are finished;
    // 861 notes where that field lies, past the 4-byte record header.
    int boundSheetPosAt = 0;
    {
        Buf b;
        b.u32(0); // patched below
        b.u8(0);
        b.u8(0);
        b.string(m.sheetName, 1);
        boundSheetPosAt = g.pos() + 4;
        g.rec(0x0085, b.d);
    }
    {
        SstBuilder sst(sstTotal, quint32(sstStrings.size()));
        for (const QString &s : std::as_const(sstStrings))
            sst.add(s);
        std::vector<int> recStart; // stream position of each record's header
        for (size_t i = 0; i < sst.recs.size(); ++i) {
            recStart.push_back(g.pos());
            g.rec(i == 0 ? 0x00FC : 0x003C, sst.recs[i]);
        }
        const int unique = int(sstStrings.size());
        // At least 8 strings per EXTSST bucket, and more beyond 1024 strings, so there are at most
        // 128 buckets. Example: 3000 unique strings give (3000+127)/128 = 24 per bucket, so 125
        // buckets.
        const int perBucket = std::max(8, (unique + 127) / 128);
        Buf e;
        e.u16(quint16(perBucket));
        for (int i = 0; i < unique; i += perBucket) {
            // For each bucket's first string: its position in the globals stream (record start + 4
            // + offset) and its offset within the record, header included.
            const auto [r, off] = sst.starts[size_t(i)];
            e.u32(quint32(recStart[size_t(r)] + 4 + off));
            e.u16(quint16(4 + off));
            e.u16(0);
        }
        g.rec(0x00FF, e.d); // EXTSST
    }
    // Closes the globals stream; the worksheet stream ends with the same record.
    g.rec(0x000A);

    // Worksheet.
    const int sheetStart = g.pos();
    g.patch32(boundSheetPosAt, quint32(sheetStart));
    Stream w;
    w.rec(0x0809, bof(0x0010));
    // 32 rows per block, each followed by a DBCELL: 70 rows give 3 blocks.
    const int blocks = (rows + 31) / 32;
    // Index record: the row count, a slot for the DEFCOLWIDTH position and one zeroed slot per
    // block for its DBCELL, all patched at the end.
    const int indexAt = w.pos();
    {
        Buf b;
        b.u32(0);
        b.u32(0);
        b.u32(quint32(rows));
        b.u32(0); // DEFCOLWIDTH position, patched
        b.zeros(4 * blocks);
        w.rec(0x020B, b.d);
    }
    {
        Buf b;
        b.u16(0x04C1 | 0x0100); // fit to page
        w.rec(0x0081, b.d); // WSBOOL
    }
    w.rec(0x0014); // HEADER: none
    {
        const QString foot = footerText(m);
        Buf b;
        if (!foot.isEmpty())
            b.string(foot, 2);
        w.rec(0x0015, b.d);
    }
    {
        // Only value 1 centres the page. Margins go from millimetres to inches, written in the
        // order of marginMm's sides 0 to 3.
        Buf hc, vc;
        hc.u16(m.printHAlign == 1 ? 1 : 0);
        vc.u16(m.printVAlign == 1 ? 1 : 0);
        w.rec(0x0083, hc.d);
        w.rec(0x0084, vc.d);
        const quint16 types[4] = {0x0026, 0x0028, 0x0027, 0x0029};
        for (int side = 0; side < 4; ++side) {
            Buf b;
            b.f64(m.marginMm[side] / 25.4);
            w.rec(types[side], b.d);
        }
    }
    {
        Buf b;
        b.u16(9); // A4
        b.u16(100); // scale
        b.u16(1);
        b.u16(1); // fit to one page wide
        b.u16(0); // as many pages high as needed
        b.u16(m.printOrient == 1 ? 0x0000 : 0x0002);
        b.u16(600);
        b.u16(600);
        b.f64(0.3);
        b.f64(0.3);
        b.u16(1);
        w.rec(0x00A1, b.d); // SETUP
    }
    // Position within the worksheet stream; the index record gets it with sheetStart added.
    const int defColWidthPos = w.pos();
    {
        Buf b;
        b.u16(8);
        w.rec(0x0055, b.d);
    }
    // Adjacent columns of equal width share one COLINFO: widths 64, 64, 0, 64 give runs 1–2, 3 and
    // 4. A hidden column keeps the default width with its hidden flag set.
    for (int c = 1; c <= cols;) {
        const int width = m.columnWidth(c);
        int last = c;
        while (last + 1 <= cols && m.columnWidth(last + 1) == width)
            ++last;
        Buf b;
        b.u16(quint16(c - 1));
        b.u16(quint16(last - 1));
        b.u16(quint16(width > 0 ? columnWidthUnits(width)
                                : columnWidthUnits(SheetModel::DefaultColumnWidth)));
        b.u16(kDefaultXf);
        b.u16(width > 0 ? 0 : 1); // hidden
        b.u16(0);
        w.rec(0x007D, b.d); // COLINFO
        c = last + 1;
    }
    {
        Buf b;
        b.u32(0);
        b.u32(quint32(rows));
        b.u16(0);
        b.u16(quint16(cols));
        b.u16(0);
        w.rec(0x0200, b.d); // DIMENSIONS
    }

    std::vector<int> dbcellPos;
    size_t next = 0; // next cell to write
    for (int block = 0; block < blocks; ++block) {
        const int r0 = block * 32;
        const int r1 = std::min(rows, r0 + 32);
        const int firstRowPos = w.pos();
        size_t scan = next;
        for (int r = r0; r < r1; ++r) {
            // First column and one past the last column that have a record in this row; 0, 0 when
            // none. scan looks ahead without moving next.
            int colMic = 0, colMac = 0;
            if (scan < cells.size() && cells[scan].row == r) {
                colMic = cells[scan].col;
                while (scan < cells.size() && cells[scan].row == r)
                    colMac = cells[scan++].col + 1;
            }
            // Model rows are 1-based. Twips are pixels times 15 (20 px gives 300), capped at 8180.
            // A hidden row keeps the default height and sets the hidden bit.
            const int px = m.rowHeight(r + 1);
            const bool hidden = px == 0;
            const int twips = std::min(8180, (hidden ? SheetModel::DefaultRowHeight : px) * 15);
            Buf b;
            b.u16(quint16(r));
            b.u16(quint16(colMic));
            b.u16(quint16(colMac));
            b.u16(quint16(twips));
            b.u16(0);
            b.u16(0);
            b.u32(0x000F0100u | 0x40u | (hidden ? 0x20u : 0u));
            w.rec(0x0208, b.d); // ROW
        }
        // Position of each row's first cell record, taken even for a row without cells, so DBCELL
        // has one offset per row.
        std::vector<int> rowCellStart;
        for (int r = r0; r < r1; ++r) {
            rowCellStart.push_back(w.pos());
            while (next < cells.size() && cells[next].row == r) {
                const CellOut &c = cells[next++];
                Buf b;
                b.u16(quint16(c.row));
                b.u16(quint16(c.col));
                b.u16(quint16(c.xf));
                if (c.kind == 1) {
                    b.u32(quint32(c.sst));
                    w.rec(0x00FD, b.d);
                } else if (c.kind == 2) {
                    b.f64(c.number);
                    w.rec(0x0203, b.d);
                } else {
                    w.rec(0x0201, b.d);
                }
            }
        }
        // DBCELL: the distance back to the block's first ROW record, then each row's first-cell
        // offset from the previous one. The first is measured from the end of the first ROW
        // record, 4 header + 16 payload = 20 bytes past firstRowPos.
        const int here = w.pos();
        Buf d;
        d.u32(quint32(here - firstRowPos));
        int prev = firstRowPos + 20;
        for (int start : rowCellStart) {
            d.u16(quint16(start - prev));
            prev = start;
        }
        dbcellPos.push_back(here);
        w.rec(0x00D7, d.d);
    }
    {
        // The header flag is cleared only when neither top nor side labels show. A grid colour
        // other than black clears bit 0x0020 and writes the nearest palette index in place of
        // 0x40.
        quint16 opts = 0x06B6;
        if (!m.showTopLabel && !m.showSideLabel)
            opts &= ~0x0004;
        const bool customGrid = m.gridLineColor().rgb() != QColor(Qt::black).rgb();
        if (customGrid)
            opts &= ~0x0020;
        Buf b;
        b.u16(opts);
        b.u16(0);
        b.u16(0);
        b.u16(quint16(customGrid ? colorIndex(m.gridLineColor()) : 0x40));
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        w.rec(0x023E, b.d); // WINDOW2
    }
    const QList<QRect> &merges = m.mergedRanges();
    // Merged ranges go in chunks of at most MaxMergesPerRecord per record, with 1-based model
    // coordinates made 0-based.
    for (qsizetype i = 0; i < merges.size(); i += MaxMergesPerRecord) {
        const qsizetype n = std::min<qsizetype>(MaxMergesPerRecord, merges.size() - i);
        Buf b;
        b.u16(quint16(n));
        for (qsizetype j = i; j < i + n; ++j) {
            const QRect &r = merges[j];
            b.u16(quint16(r.top() - 1));
            b.u16(quint16(r.bottom() - 1));
            b.u16(quint16(r.left() - 1));
            b.u16(quint16(r.right() - 1));
        }
        w.rec(0x00E5, b.d); // MERGEDCELLS
    }
    w.rec(0x000A);

    // The index payload starts 4 bytes after indexAt: DEFCOLWIDTH at offset 12, DBCELL slots from
    // 16. All are made absolute with sheetStart.
    w.patch32(indexAt + 4 + 12, quint32(sheetStart + defColWidthPos));
    for (int i = 0; i < blocks; ++i)
        w.patch32(indexAt + 4 + 16 + 4 * i, quint32(sheetStart + dbcellPos[size_t(i)]));

    // Globals first, then worksheet: every patched offset assumes this order.
    return g.d + w.d;
}

QByteArray XlsWriter::fileImage(const SheetModel &model)
{
    return CompoundFile::build(workbookStream(model));
}

// fileImage runs before saveWholeFile, so an AppError from a limit or an overlong cell is thrown
// before the file is written.
void XlsWriter::write(const SheetModel &model, const QString &fileName)
{
    QString reason;
    if (!platform::saveWholeFile(fileName, fileImage(model), &reason))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}
