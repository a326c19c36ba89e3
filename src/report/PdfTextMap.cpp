/*
 * Rewrites the ToUnicode maps of a PDF so that each glyph names a character that was actually
 * printed. addText must be called before apply: it records every printed character in m_chars and,
 * through a text layout, the raw fonts that draw them in m_fonts. apply reads the document's
 * single cross-reference table and visits each font object that refers to an unfiltered map
 * stream. It parses that map into a CMap and replaces entries whose character was not printed with
 * a printed character that has the same glyph. Each changed map object is written anew as an Edit,
 * and the table is rebuilt with offsets shifted by the edits before them.
 */
#include "report/PdfTextMap.h"

#include "platform/core/SaveFile.h"

#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QMap>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

// PDF font names as Qt writes them may carry a subset tag ("ABCDEF+") and '_' for spaces.
QByteArray normalisedName(QByteArray name)
{
    // A subset tag is six letters and a '+', so "ABCDEF+Noto_Sans" becomes "notosans"; a '+'
    // elsewhere is kept.
    const qsizetype plus = name.indexOf('+');
    if (plus == 6)
        name = name.mid(7);
    name.replace(' ', "");
    name.replace('_', "");
    return name.toLower();
}

quint32 glyphOf(const QRawFont &font, char32_t c)
{
    // Gives 0 when the character does not come out as exactly one glyph; callers treat 0 as "no
    // glyph".
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return glyphs.size() == 1 ? glyphs.front() : 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')';
}

// A small reader over the bytes of a PDF or of a character map.
struct Reader
{
    // A reference to the bytes, which must outlive the reader.
    const QByteArray &b;
    qsizetype pos = 0;

    void skipSpace()
    {
        while (pos < b.size() && isSpace(b[pos]))
            ++pos;
    }
    // The next run of non-space bytes.
    QByteArray word()
    {
        // Empty once the end is reached.
        skipSpace();
        const qsizetype start = pos;
        while (pos < b.size() && !isSpace(b[pos]))
            ++pos;
        return b.mid(start, pos - start);
    }
    std::optional<qint64> number()
    {
        bool ok = false;
        // nullopt when the word is not an integer: "25" gives 25, "R" gives nothing.
        const qint64 v = word().toLongLong(&ok);
        return ok ? std::optional(v) : std::nullopt;
    }
};

// One token of a character map: a hex string, '[' or ']', or a word.
struct Token
{
    enum Kind { Hex, Open, Close, Word, End } kind = End;
    QByteArray text; // hex digits or the word
};

Token nextToken(Reader &r)
{
    r.skipSpace();
    if (r.pos >= r.b.size())
        return {};
    const char c = r.b[r.pos];
    if (c == '<') {
        // A '<' without a later '>' ends the token stream.
        const qsizetype end = r.b.indexOf('>', r.pos);
        if (end < 0)
            return {};
        Token t {Token::Hex, r.b.mid(r.pos + 1, end - r.pos - 1)};
        t.text.replace(' ', "");
        r.pos = end + 1;
        return t;
    }
    if (c == '[' || c == ']') {
        ++r.pos;
        return {c == '[' ? Token::Open : Token::Close, {}};
    }
    // A word stops at a space or at the start of a hex string or array, so "1 beginbfchar<0003>"
    // splits into three tokens.
    const qsizetype start = r.pos;
    while (r.pos < r.b.size() && !isSpace(r.b[r.pos]) && r.b[r.pos] != '<' && r.b[r.pos] != '['
           && r.b[r.pos] != ']')
        ++r.pos;
    return {Token::Word, r.b.mid(start, r.pos - start)};
}

// The code points of a hex string in UTF-16BE.
std::vector<char32_t> decodeUtf16(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString s;
    // A trailing odd byte is dropped. toUcs4 joins surrogate pairs, so two units can give one code
    // point.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        s.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    const QList<uint> ucs = s.toUcs4();
    return std::vector<char32_t>(ucs.begin(), ucs.end());
}

QByteArray encodeUtf16(const std::vector<char32_t> &codes)
{
    const QString s = QString::fromUcs4(codes.data(), qsizetype(codes.size()));
    QByteArray out;
    // Each UTF-16 unit becomes four uppercase hex digits: U+4E00 gives "4E00", and a code point
    // above U+FFFF gives eight digits.
    for (const QChar c : s)
        out += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return out;
}

struct CMap
{
    // head and tail are written back as they are. Anything else between the first block and
    // "endcmap" is not kept.
    QByteArray head; // up to the first mapping block
    QByteArray tail; // from "endcmap"
    // The width of the source codes as last read, used to pad them again when writing.
    int codeDigits = 4;
    std::map<quint32, std::vector<char32_t>> entries;
};

// The mappings of a ToUnicode map, or nothing when it holds anything else.
std::optional<CMap> parseCMap(const QByteArray &text)
{
    CMap map;
    Reader r {text};
    qsizetype firstBlock = -1;
    while (true) {
        const qsizetype before = r.pos;
        // Outside a block only words matter, so dictionary text and other tokens are passed over.
        const Token t = nextToken(r);
        if (t.kind == Token::End)
            break;
        if (t.kind != Token::Word)
            continue;
        const bool chars = t.text == "beginbfchar", ranges = t.text == "beginbfrange";
        if (t.text == "endcmap") {
            map.tail = text.mid(before);
            break;
        }
        if (!chars && !ranges)
            continue;
        if (firstBlock < 0) {
            // The block's count precedes its keyword: start the mappings at that line.
            firstBlock = text.lastIndexOf('\n', before - 1) + 1;
            if (firstBlock <= 0)
                return std::nullopt;
        }
        while (true) {
            const Token a = nextToken(r);
            if (a.kind == Token::Word && (a.text == "endbfchar" || a.text == "endbfrange"))
                break;
            if (a.kind != Token::Hex)
                return std::nullopt;
            map.codeDigits = int(a.text.size());
            bool ok = false;
            const quint32 lo = a.text.toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            if (chars) {
                const Token dst = nextToken(r);
                if (dst.kind != Token::Hex)
                    return std::nullopt;
                map.entries[lo] = decodeUtf16(dst.text);
                continue;
            }
            const Token b = nextToken(r);
            const quint32 hi = b.text.toUInt(&ok, 16);
            // A range holds at most 65536 codes, which bounds the entries one range can add.
            if (b.kind != Token::Hex || !ok || hi < lo || hi - lo > 0xFFFF)
                return std::nullopt;
            const Token dst = nextToken(r);
            if (dst.kind == Token::Hex) {
                std::vector<char32_t> codes = decodeUtf16(dst.text);
                if (codes.empty())
                    return std::nullopt;
                // A hex destination counts up in its last code point: <0003> <0005> <0041> maps 3,
                // 4 and 5 to A, B and C.
                for (quint32 cid = lo; cid <= hi; ++cid) {
                    map.entries[cid] = codes;
                    ++codes.back();
                }
            } else if (dst.kind == Token::Open) {
                for (quint32 cid = lo;; ++cid) {
                    const Token d = nextToken(r);
                    if (d.kind == Token::Close)
                        break;
                    // An array longer than its range is refused; a shorter one leaves the rest of
                    // the range unmapped.
                    if (d.kind != Token::Hex || cid > hi)
                        return std::nullopt;
                    map.entries[cid] = decodeUtf16(d.text);
                }
            } else {
                return std::nullopt;
            }
        }
    }
    // A map without any mapping block or without "endcmap" is refused.
    if (firstBlock < 0 || map.tail.isEmpty())
        return std::nullopt;
    map.head = text.left(firstBlock);
    return map;
}

// Writes every entry as a single-code mapping, whatever block it was read from, in ascending code
// order.
QByteArray writeCMap(const CMap &map)
{
    QByteArray out = map.head;
    std::vector<std::pair<quint32, const std::vector<char32_t> *>> all;
    for (const auto &[cid, codes] : map.entries)
        all.emplace_back(cid, &codes);
    // At most 100 mappings in one block.
    for (size_t i = 0; i < all.size(); i += 100) {
        // 250 entries give blocks of 100, 100 and 50.
        const size_t n = std::min<size_t>(100, all.size() - i);
        out += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j) {
            out += '<'
                + QByteArray::number(all[j].first, 16).toUpper().rightJustified(map.codeDigits, '0')
                + "> <" + encodeUtf16(*all[j].second) + ">\n";
        }
        out += "endbfchar\n";
    }
    return out + map.tail;
}

struct XrefEntry
{
    int object;
    qint64 offset;
    // Kept as text and only re-padded when the table is rewritten.
    QByteArray generation;
    bool used;
};

// The one cross-reference table of the document, its position and the trailer after it.
struct Xref
{
    qint64 position = 0;
    std::vector<std::pair<int, int>> sections; // first object, count
    std::vector<XrefEntry> entries;
    QByteArray trailer; // "trailer" ... up to "startxref"
};

std::optional<Xref> readXref(const QByteArray &pdf)
{
    // The last "startxref" names the table. Its offset must lie before that keyword.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    Reader r {pdf, start + 9};
    const auto position = r.number();
    if (!position || *position <= 0 || *position >= start)
        return std::nullopt;
    Xref x;
    x.position = *position;
    r.pos = x.position;
    if (r.word() != "xref")
        return std::nullopt;
    while (true) {
        const qsizetype before = (r.skipSpace(), r.pos);
        if (pdf.mid(before, 7) == "trailer") {
            // The trailer runs up to "startxref" and is later copied as it is.
            x.trailer = pdf.mid(before, start - before);
            break;
        }
        const auto first = r.number(), count = r.number();
        // A negative or huge count marks a table this reader does not handle.
        if (!first || !count || *count < 0 || *count > 8000000)
            return std::nullopt;
        x.sections.emplace_back(int(*first), int(*count));
        for (qint64 i = 0; i < *count; ++i) {
            const auto offset = r.number();
            const QByteArray generation = r.word(), kind = r.word();
            if (!offset || (kind != "n" && kind != "f"))
                return std::nullopt;
            // Entries keep the order of their sections, which the rewritten table walks by index.
            x.entries.push_back({int(*first + i), *offset, generation, kind == "n"});
        }
    }
    // An updated document chains several tables: not what the engine writes.
    if (x.trailer.contains("/Prev"))
        return std::nullopt;
    return x;
}

// The dictionary text of the object at `offset` (between "obj" and "stream" or "endobj").
QByteArray objectHead(const QByteArray &pdf, qint64 offset)
{
    const qsizetype obj = pdf.indexOf("obj", offset);
    // The "N G obj" header must begin within 32 bytes of the offset. Otherwise the text is empty
    // and the object is passed over.
    if (obj < 0 || obj - offset > 32)
        return {};
    const qsizetype end = pdf.indexOf("endobj", obj + 3);
    const qsizetype stream = pdf.indexOf("stream", obj + 3);
    // The dictionary ends at "stream" when that comes before "endobj", so a stream object yields
    // only its dictionary.
    const qsizetype stop = stream >= 0 && (end < 0 || stream < end) ? stream : end;
    return stop < 0 ? QByteArray() : pdf.mid(obj + 3, stop - obj - 3);
}

// The value after a key of a dictionary text: "/ToUnicode 25 0 R" gives "25 0 R" (its first
// `words` words).
QByteArray valueOf(const QByteArray &head, const QByteArray &key, int words)
{
    qsizetype at = head.indexOf(key);
    while (at >= 0) {
        const qsizetype after = at + key.size();
        // A match must be followed by a space, a '/' or the end, so "/Length" does not match
        // inside "/Length1".
        if (after >= head.size() || isSpace(head[after]) || head[after] == '/')
            break;
        at = head.indexOf(key, after);
    }
    if (at < 0)
        return {};
    Reader r {head, at + key.size()};
    QByteArrayList out;
    for (int i = 0; i < words; ++i) {
        r.skipSpace();
        // A name or a number ends at the next space or delimiter.
        qsizetype end = r.pos + 1;
        while (end < head.size() && !isSpace(head[end]) && !isDelimiter(head[end]))
            ++end;
        out << head.mid(r.pos, std::min(end, head.size()) - r.pos);
        r.pos = end;
    }
    return out.join(' ');
}

struct Edit
{
    qint64 start;
    qint64 end; // exclusive
    QByteArray text;
};

} // namespace

void PdfTextMap::addText(const QString &text, const QFont &font)
{
    // Characters already laid out in this font are skipped, so repeated texts cost no new layout.
    QSet<char32_t> &seen = m_laidOut[font.key()];
    QString fresh;
    for (const char32_t c : text.toUcs4()) {
        m_chars.insert(c);
        if (!seen.contains(c)) {
            seen.insert(c);
            fresh += QString::fromUcs4(&c, 1);
        }
    }
    if (fresh.isEmpty())
        return;
    // The fonts the characters are drawn with: the font itself or its fallbacks.
    QTextLayout layout(fresh, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Glyph runs show which raw fonts, fallbacks included, draw the new characters. The first font
    // found under a name is kept.
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QByteArray name = normalisedName(postScriptName(raw));
        if (raw.isValid() && !m_fonts.contains(name))
            m_fonts.insert(name, raw);
    }
}

QByteArray PdfTextMap::postScriptName(const QRawFont &font)
{
    // Reads the name table directly. Its record count is at byte 2 and the string storage offset
    // at byte 4. Records of 12 bytes follow from byte 6, giving platform, name ID, length and
    // offset. u16 gives 0 past the end, so a missing table has no records.
    const QByteArray t = font.fontTable("name");
    auto u16 = [&t](qsizetype at) {
        return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : quint16(0);
    };
    const int count = u16(2);
    const qsizetype strings = u16(4);
    QByteArray mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + 12 * qsizetype(i);
        if (rec + 12 > t.size())
            break;
        const quint16 platform = u16(rec), nameId = u16(rec + 6);
        const qsizetype length = u16(rec + 8), offset = strings + u16(rec + 10);
        if (nameId != 6 || offset + length > t.size())
            continue;
        const QByteArray raw = t.mid(offset, length);
        // Platforms 0 and 3 store UTF-16BE. Keeping the low byte of each pair gives the ASCII name
        // at once. A platform 1 name is kept only in case no such record follows.
        if (platform == 3 || platform == 0) {
            QByteArray out;
            for (qsizetype j = 0; j + 1 < raw.size(); j += 2)
                out += raw[j + 1];
            return out;
        }
        if (platform == 1)
            mac = raw;
    }
    return mac;
}

QByteArray PdfTextMap::apply(const QByteArray &pdf) const
{
    // With no printed characters there is nothing to map to, and a file that is not a PDF is
    // returned unchanged.
    if (m_chars.isEmpty() || !pdf.startsWith("%PDF"))
        return pdf;
    const std::optional<Xref> xref = readXref(pdf);
    if (!xref)
        return pdf;
    QHash<int, qint64> offsets;
    for (const XrefEntry &e : xref->entries)
        if (e.used)
            offsets.insert(e.object, e.offset);

    // Sorted ascending, so when printed characters share a glyph, the lowest one is inserted first
    // and wins.
    std::vector<char32_t> printed(m_chars.cbegin(), m_chars.cend());
    std::sort(printed.begin(), printed.end());

    std::vector<Edit> edits;
    for (const XrefEntry &e : xref->entries) {
        // Only objects before the table are handled, because the output copies bytes only up to
        // the table's position.
        if (!e.used || e.offset >= xref->position)
            continue;
        const QByteArray head = objectHead(pdf, e.offset);
        const QByteArray toUnicode = valueOf(head, "/ToUnicode", 3);
        if (toUnicode.isEmpty() || !head.contains("/Font"))
            continue;
        const QByteArrayList ref = toUnicode.split(' ');
        // Only a reference "N G R" names a separate map object.
        if (ref.size() != 3 || ref[2] != "R")
            continue;
        const QByteArray baseFont = valueOf(head, "/BaseFont", 1);
        QRawFont font = m_fonts.value(normalisedName(baseFont.mid(1)));
        // When a font's name is not found and only one font is known, that font is assumed.
        if (!font.isValid() && m_fonts.size() == 1)
            font = *m_fonts.cbegin();
        if (!font.isValid())
            continue;

        // The map's stream: "<< /Length n >>" without a filter.
        const int mapObject = ref[0].toInt();
        const qint64 at = offsets.value(mapObject, -1);
        if (at < 0 || at >= xref->position)
            continue;
        const QByteArray mapHead = objectHead(pdf, at);
        const QByteArrayList length = valueOf(mapHead, "/Length", 3).split(' ');
        // A filtered stream cannot be parsed as text, and an indirect length is not read here.
        if (mapHead.contains("/Filter") || (length.size() == 3 && length[2] == "R"))
            continue; // compressed, or its length in another object
        bool ok = false;
        const qint64 size = length.front().toLongLong(&ok);
        qsizetype data = pdf.indexOf("stream", at);
        if (!ok || data < 0)
            continue;
        data += 6;
        // The data starts after "stream" and its line end, CRLF or LF.
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (pdf[data] == '\n')
            data += 1;
        const qsizetype endObj = pdf.indexOf("endobj", data + size);
        // Only "endstream" may lie between the data's end and "endobj". This confirms that /Length
        // is exact before the map is parsed.
        if (data + size > pdf.size() || endObj < 0
            || pdf.mid(data + size, endObj - data - size).trimmed() != "endstream")
            continue;
        std::optional<CMap> map = parseCMap(pdf.mid(data, size));
        if (!map)
            continue;

        // Printed characters by their glyph in this font; the lowest one for a shared glyph.
        QHash<quint32, char32_t> byGlyph;
        for (const char32_t c : printed) {
            const quint32 g = glyphOf(font, c);
            if (g != 0 && !byGlyph.contains(g))
                byGlyph.insert(g, c);
        }
        bool changed = false;
        // Only single-character entries for characters that were not printed change. Example: an
        // entry naming U+2F00, which was not printed, takes U+4E00 when U+4E00 was printed and the
        // font draws both with one glyph.
        for (auto &[cid, codes] : map->entries) {
            if (codes.size() != 1 || m_chars.contains(codes.front()))
                continue;
            const quint32 g = glyphOf(font, codes.front());
            const auto found = byGlyph.constFind(g);
            if (g != 0 && found != byGlyph.cend()) {
                codes.front() = found.value();
                changed = true;
            }
        }
        if (!changed)
            continue;
        const QByteArray cmap = writeCMap(*map);
        // The object is rewritten with generation 0 and a direct length that matches the new map.
        QByteArray object = QByteArray::number(mapObject) + " 0 obj\n<< /Length "
            + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream\nendobj";
        // The edit replaces the whole object, from its offset through "endobj".
        edits.push_back({at, endObj + 6, object});
    }
    if (edits.empty())
        return pdf;
    std::sort(edits.begin(), edits.end(),
              [](const Edit &a, const Edit &b) { return a.start < b.start; });
    // Overlapping edits would corrupt the copy, so the document is left unchanged when any two
    // overlap.
    for (size_t i = 1; i < edits.size(); ++i)
        if (edits[i].start < edits[i - 1].end)
            return pdf;

    // Offsets move by what the edits before them added.
    auto moved = [&edits](qint64 offset) {
        // An offset moves by the growth of every edit ending at or before it. An edit over 100 ..
        // 200 that writes 150 bytes moves later objects by +50. An edited object's own start is
        // not moved, because its edit ends after it.
        qint64 shift = 0;
        for (const Edit &e : edits) {
            if (e.end > offset)
                break;
            shift += e.text.size() - (e.end - e.start);
        }
        return offset + shift;
    };
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qint64 copied = 0;
    for (const Edit &e : edits) {
        out += pdf.mid(copied, e.start - copied);
        out += e.text;
        copied = e.end;
    }
    // The old table and trailer are dropped, and the rebuilt ones follow the copied objects.
    out += pdf.mid(copied, xref->position - copied);
    const qint64 xrefAt = out.size();
    out += "xref\n";
    size_t entry = 0;
    for (const auto &[first, count] : xref->sections) {
        out += QByteArray::number(first) + ' ' + QByteArray::number(count) + '\n';
        for (int i = 0; i < count; ++i, ++entry) {
            const XrefEntry &e = xref->entries[entry];
            // Free entries keep their values. Each line is the 20-byte form, such as "0000000123
            // 00000 n \n".
            const qint64 offset = e.used ? moved(e.offset) : e.offset;
            out += QByteArray::number(offset).rightJustified(10, '0') + ' '
                + e.generation.rightJustified(5, '0') + (e.used ? " n \n" : " f \n");
        }
    }
    out += xref->trailer;
    out += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

bool PdfTextMap::applyToFile(const QString &path, QString *error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray pdf = file.readAll();
    file.close();
    const QByteArray fixed = apply(pdf);
    // An unchanged document is not written again.
    if (fixed == pdf)
        return true;
    return platform::saveWholeFile(path, fixed, error);
}
