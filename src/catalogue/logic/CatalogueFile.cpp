/*
 * Loads a catalogue XML file into items plus the text around the content of its ViewItems element,
 * and writes that text back with new items. load reads the bytes and fromBytes does the rest.
 * fromBytes finds the encoding, decodes the bytes, checks the document and reads the items in one
 * QXmlStreamReader pass. It then splits the text into m_head and m_tail, adding a ViewItems
 * element when there is none. takeItems hands the items over. toBytes joins m_head, the escaped
 * items and m_tail and encodes the result with the loaded encoding, and save writes those bytes
 * through writeWhole.
 */
#include "platform/core/SaveFile.h"
#include "catalogue/logic/CatalogueFile.h"

#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace {

// Compared with the element's qualified name, case-sensitively.
const QLatin1StringView kViewItems("ViewItems");

bool isXmlSpace(char c)
{
    // The four whitespace characters that XML allows between the parts of a declaration.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isEncodingNameChar(char c)
{
    // Any other character ends the name. Without a closing quote right after the name, that
    // occurrence of "encoding" is rejected.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
        || c == '_' || c == ':' || c == '-';
}

// The encoding name of an XML declaration ("<?xml version=... encoding='GBK'"), empty when it
// names none. Scanned by hand: a regular expression costs the start-up its compilation.
QByteArray declaredEncoding(const QByteArray &declaration)
{
    // Byte 5 must be whitespace right after "<?xml", so "<?xml-stylesheet" yields no encoding.
    if (declaration.size() < 6 || !isXmlSpace(declaration.at(5)))
        return {};
    const qsizetype close = declaration.indexOf('>');
    const QByteArray head = close < 0 ? declaration : declaration.left(close);
    // The last "encoding" that is followed by a well-formed value wins.
    for (qsizetype at = head.lastIndexOf("encoding"); at > 5;
         at = head.lastIndexOf("encoding", at - 1)) {
        qsizetype i = at + 8;
        while (i < head.size() && isXmlSpace(head.at(i)))
            ++i;
        // A "encoding" that is not followed by '=' is passed over, and the search goes back to the
        // earlier occurrence.
        if (i >= head.size() || head.at(i) != '=')
            continue;
        ++i;
        while (i < head.size() && isXmlSpace(head.at(i)))
            ++i;
        if (i >= head.size() || (head.at(i) != '"' && head.at(i) != '\''))
            continue;
        const qsizetype start = ++i;
        while (i < head.size() && isEncodingNameChar(head.at(i)))
            ++i;
        if (i > start && i < head.size() && (head.at(i) == '"' || head.at(i) == '\''))
            return head.mid(start, i - start);
    }
    return {};
}

// skip tells fromBytes how many leading bytes to drop before decoding. bom tells toBytes whether
// to write the mark again.
struct Encoding
{
    QByteArray name;
    bool bom = false;
    qsizetype skip = 0; // bytes of the byte-order mark
};

// The encoding as an XML reader finds it: a byte-order mark, the layout of "<?" in UTF-16,
// otherwise the declaration's encoding, otherwise UTF-8.
Encoding detectEncoding(const QByteArray &bytes)
{
    const auto starts = [&bytes](const char *prefix, qsizetype n) {
        return bytes.size() >= n && memcmp(bytes.constData(), prefix, size_t(n)) == 0;
    };
    // The UTF-32LE mark FF FE 00 00 is tested before the UTF-16LE mark FF FE, because it begins
    // with the same two bytes.
    if (starts("\xEF\xBB\xBF", 3))
        return {"UTF-8", true, 3};
    if (starts("\x00\x00\xFE\xFF", 4))
        return {"UTF-32BE", true, 4};
    if (starts("\xFF\xFE\x00\x00", 4))
        return {"UTF-32LE", true, 4};
    if (starts("\xFE\xFF", 2))
        return {"UTF-16BE", true, 2};
    if (starts("\xFF\xFE", 2))
        return {"UTF-16LE", true, 2};
    // Without a mark, the zero bytes around "<" or "<?" give the width and byte order.
    if (starts("\x00\x00\x00<", 4))
        return {"UTF-32BE", false, 0};
    if (starts("<\x00\x00\x00", 4))
        return {"UTF-32LE", false, 0};
    if (starts("\x00<\x00?", 4))
        return {"UTF-16BE", false, 0};
    if (starts("<\x00?\x00", 4))
        return {"UTF-16LE", false, 0};

    // Only a file that starts with the ASCII bytes "<?xml" is searched for a declared name. With
    // no "?>", the first 200 bytes are searched.
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        const QByteArray encoding = declaredEncoding(bytes.left(end < 0 ? 200 : end));
        if (!encoding.isEmpty())
            return {encoding, false, 0};
    }
    return {"UTF-8", false, 0};
}

// Characters that XML 1.0 cannot hold at all, even as a reference.
bool isXmlChar(char32_t c)
{
    // Below 0x20 only tab, LF and CR are allowed. Lone surrogates and U+FFFE and U+FFFF are
    // refused as well.
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Each document's toBytes uses one Escaper. m_known remembers, per code point, whether the
// encoding could hold it, so each character is converted at most once.
class Escaper
{
public:
    Escaper(const QByteArray &encoding, bool unicode)
        : m_encoding(encoding)
        , m_unicode(unicode)
    {
    }

    // Appends the value as element text. Characters the file's encoding cannot hold are
    // written as character references; characters XML cannot hold are left out, so the file
    // stays readable.
    void append(QString &out, const QString &value)
    {
        const QChar *p = value.constData();
        const qsizetype n = value.size();
        qsizetype plain = 0;
        // The scan stops at the first character that needs work. A value with none is appended
        // whole without the per-character loop.
        while (plain < n) {
            const char16_t c = p[plain].unicode();
            // In a non-Unicode encoding, every character from 0x80 up takes the slow path, because
            // only the encoder can tell whether it fits.
            if (c == '<' || c == '>' || c == '&' || c < 0x20 || (c >= 0x80 && !m_unicode)
                || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                break;
            ++plain;
        }
        if (plain == n) {
            out += value;
            return;
        }
        out += QStringView(p, plain);
        for (qsizetype i = plain; i < n; ++i) {
            const char16_t c = p[i].unicode();
            char32_t code = c;
            qsizetype width = 1;
            // A surrogate pair is handled as one code point. For example, U+1F600 in GBK becomes
            // "&#128512;". A lone surrogate keeps its own code, fails isXmlChar and is dropped.
            if (QChar::isHighSurrogate(c) && i + 1 < n
                && QChar::isLowSurrogate(p[i + 1].unicode())) {
                code = QChar::surrogateToUcs4(c, p[i + 1].unicode());
                width = 2;
            }
            if (c == '<') {
                out += QLatin1StringView("&lt;");
            } else if (c == '>') {
                out += QLatin1StringView("&gt;");
            } else if (c == '&') {
                out += QLatin1StringView("&amp;");
            } else if (c == '\r') {
                out += QLatin1StringView("&#13;"); // a raw CR would read back as LF
            } else if (!isXmlChar(code)) {
                // dropped
            } else if (code >= 0x80 && !m_unicode && !encodable(code)) {
                out += QLatin1StringView("&#") + QString::number(uint(code)) + QLatin1Char(';');
            } else {
                out += QStringView(p + i, width);
            }
            // Steps over the low surrogate of a pair that was just handled.
            i += width - 1;
        }
    }

private:
    bool encodable(char32_t code)
    {
        const auto known = m_known.constFind(code);
        if (known != m_known.cend())
            return *known;
        // A character counts as encodable only if it goes through the encoder and comes back equal
        // without errors. A character that the encoder replaces with a substitute therefore gets a
        // reference.
        const QString text = QString::fromUcs4(&code, 1);
        QStringEncoder encoder(m_encoding.constData());
        const QByteArray bytes = encoder.encode(text);
        QStringDecoder decoder(m_encoding.constData());
        const QString back = decoder.decode(bytes);
        const bool ok = !encoder.hasError() && !decoder.hasError() && back == text;
        m_known.insert(code, ok);
        return ok;
    }

    QByteArray m_encoding;
    bool m_unicode;
    QHash<char32_t, bool> m_known;
};

void appendItem(QString &out, const TConfigViteItem &item, Escaper &escaper)
{
    // The item's fields are written between these tags with no whitespace, and every value goes
    // through the escaper.
    out += QLatin1StringView("<ViewItem>");
    TConfigViteItem::SaveViewItem(out, &item, [&escaper](QString &text, const QString &value) {
        escaper.append(text, value);
    });
    out += QLatin1StringView("</ViewItem>");
}

AppError fileError(const QString &fileName, const QString &what)
{
    return AppError(QStringLiteral("Catalogue file \"%1\": %2").arg(fileName, what));
}

} // namespace

CatalogueFile::CatalogueFile() = default;
CatalogueFile::~CatalogueFile() = default;
CatalogueFile::CatalogueFile(CatalogueFile &&) noexcept = default;
CatalogueFile &CatalogueFile::operator=(CatalogueFile &&) noexcept = default;

CatalogueFile CatalogueFile::load(const QString &fileName)
{
    QFile file(fileName);
    // A directory or a missing path is reported as "no such file" before any attempt to open it.
    if (!QFileInfo(fileName).isFile())
        throw fileError(fileName, QStringLiteral("no such file"));
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(fileName, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // A failure during readAll is caught here, so a partly read file is never parsed.
    if (file.error() != QFileDevice::NoError)
        throw fileError(fileName, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    return fromBytes(bytes, fileName);
}

CatalogueFile CatalogueFile::fromBytes(const QByteArray &bytes, const QString &fileName)
{
    CatalogueFile doc;
    doc.m_fileName = fileName;

    const Encoding encoding = detectEncoding(bytes);
    // An encoding name that Qt does not know, whether declared or found, fails the load instead of
    // being guessed.
    QStringDecoder decoder(encoding.name.constData());
    if (!decoder.isValid())
        throw fileError(fileName,
                        QStringLiteral("the encoding \"%1\" is not supported")
                            .arg(QString::fromLatin1(encoding.name)));
    // The byte-order mark is left out of the text, so m_head never holds it. toBytes writes it
    // again from m_bom.
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(encoding.skip));
    if (decoder.hasError())
        throw fileError(
            fileName,
            QStringLiteral("the text is not valid %1").arg(QString::fromLatin1(encoding.name)));
    doc.m_encoding = encoding.name;
    doc.m_bom = encoding.bom;
    // Any UTF name counts as Unicode, whatever its case, so its escaper never needs character
    // references.
    doc.m_unicode = encoding.name.toUpper().startsWith("UTF");
    // "<?xml-stylesheet ...?>" and the like are processing instructions, not a declaration.
    doc.m_declaration
        = text.startsWith(QLatin1StringView("<?xml")) && text.size() > 5 && text.at(5).isSpace();

    // One pass: check the whole document, read the items of the first "ViewItems" child of
    // the document element and note where its content starts and ends in the text.
    QXmlStreamReader reader(text);
    int depth = 0;
    QString rootName;
    // rootStartEnd is the offset just past the root's start tag. rootEndStart and rootEndEnd are
    // where its end tag begins and ends. itemsStartEnd and itemsEndStart enclose the content of
    // ViewItems.
    qsizetype rootStartEnd = -1, rootEndStart = -1, rootEndEnd = -1;
    qsizetype itemsStartEnd = -1, itemsEndStart = -1;
    bool itemsSelfClosing = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // After a StartElement token, characterOffset is the text position just past that tag.
            const qsizetype offset = reader.characterOffset();
            if (depth == 1) {
                rootName = reader.qualifiedName().toString();
                rootStartEnd = offset;
            } else if (depth == 2 && itemsStartEnd < 0 && reader.qualifiedName() == kViewItems) {
                itemsStartEnd = offset;
                // A self-closing <ViewItems/> is reported as a start tag whose text ends in "/>".
                itemsSelfClosing = QStringView(text).mid(offset - 2, 2) == u"/>";
                while (!reader.atEnd()) {
                    const QXmlStreamReader::TokenType inner = reader.readNext();
                    // The end of ViewItems, reached either by its own end tag or right after a
                    // self-closing tag.
                    if (inner == QXmlStreamReader::EndElement) {
                        itemsEndStart
                            = text.lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1);
                        break;
                    }
                    if (inner != QXmlStreamReader::StartElement)
                        continue;
                    auto item = std::make_unique<TConfigViteItem>();
                    try {
                        // InitViewItem reads the child to its end tag even when a value is
                        // invalid, so this loop stays in step with the reader.
                        TConfigViteItem::InitViewItem(reader, item.get());
                        // From the first invalid value on, items are still read but dropped.
                        // m_items holds only the items before it.
                        if (!doc.m_itemError)
                            doc.m_items.push_back(std::move(item));
                    } catch (const AppError &e) {
                        if (!doc.m_itemError)
                            doc.m_itemError = e.message();
                    }
                }
                // The inner loop consumed the end tag of ViewItems, so the outer loop never sees
                // it and depth is restored here.
                --depth;
            } else {
                // skipCurrentElement consumes the element's end tag too, so depth is lowered here.
                // Only the root, and the ViewItems handled above, are ever entered.
                reader.skipCurrentElement();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (--depth == 0) {
                rootEndEnd = reader.characterOffset();
                rootEndStart = text.lastIndexOf(QLatin1Char('<'), rootEndEnd - 1);
            }
        }
    }
    // Any error in the pass, including an unclosed document, is raised after the loop, and no
    // document is returned.
    if (reader.hasError()) {
        throw fileError(fileName,
                        QStringLiteral("not well-formed XML: %1 (line %2, column %3)")
                            .arg(reader.errorString())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber()));
    }
    if (rootStartEnd < 0)
        throw fileError(fileName, QStringLiteral("the document has no document element"));

    const QStringView view(text);
    const auto layoutError = [&fileName] {
        return fileError(fileName,
                         QStringLiteral("the layout of the document is not supported "
                                        "(markup inside entities)"));
    };
    if (itemsStartEnd >= 0) {
        // An offset that does not follow a '>' means the tag did not come straight from the text,
        // so the text cannot be split there.
        if (view.at(itemsStartEnd - 1) != QLatin1Char('>'))
            throw layoutError();
        if (itemsSelfClosing) {
            // A self-closing tag is opened up. For example, <R><ViewItems/></R> gives m_head
            // "<R><ViewItems>" and m_tail "</ViewItems></R>".
            doc.m_head = text.left(itemsStartEnd - 2) + QLatin1Char('>');
            doc.m_tail = QLatin1StringView("</ViewItems>") + text.mid(itemsStartEnd);
        } else {
            // The end tag must lie after the start tag and begin with "</" at the position that
            // was found.
            if (itemsEndStart < itemsStartEnd || !view.mid(itemsEndStart).startsWith(u"</"))
                throw layoutError();
            doc.m_head = text.left(itemsStartEnd);
            doc.m_tail = text.mid(itemsEndStart);
        }
    } else {
        // The document element gets a "ViewItems" child at its end.
        if (rootEndStart < 0 || view.at(rootEndEnd - 1) != QLatin1Char('>'))
            throw layoutError();
        // A self-closing root reports its start and end at the same offset. For example, <R/>
        // gives m_head "<R><ViewItems>" and m_tail "</ViewItems></R>".
        if (rootEndEnd == rootStartEnd && view.mid(rootEndEnd - 2, 2) == u"/>") {
            doc.m_head = text.left(rootEndEnd - 2) + QLatin1StringView("><ViewItems>");
            doc.m_tail = QLatin1StringView("</ViewItems></") + rootName + QLatin1Char('>')
                + text.mid(rootEndEnd);
        } else {
            if (!view.mid(rootEndStart).startsWith(u"</"))
                throw layoutError();
            // Otherwise the new element is put right before the root's end tag, after any other
            // children.
            doc.m_head = text.left(rootEndStart) + QLatin1StringView("<ViewItems>");
            doc.m_tail = QLatin1StringView("</ViewItems>") + text.mid(rootEndStart);
        }
    }
    if (doc.m_itemError)
        doc.m_itemError = fileError(fileName, *doc.m_itemError).message();
    doc.m_loaded = true;
    return doc;
}

void CatalogueFile::takeItems(TConfigViteItemList &list)
{
    // The items move out even when an error follows. m_itemError is not cleared, so every later
    // call raises it again with nothing to move.
    list.reserve(list.size() + m_items.size());
    for (auto &item : m_items)
        list.push_back(std::move(item));
    m_items.clear();
    if (m_itemError)
        throw AppError(*m_itemError);
}

QByteArray CatalogueFile::toBytes(const std::vector<const TConfigViteItem *> &items) const
{
    // A document without a declaration is written as UTF-8 with one.
    const bool addDeclaration = !m_declaration;
    // With no declaration, the file is read as UTF-8 or the found Unicode layout. Writing UTF-8
    // with a declaration keeps the text and its decoding in agreement.
    const QByteArray encoding = addDeclaration ? QByteArray("UTF-8") : m_encoding;
    Escaper escaper(encoding, addDeclaration || m_unicode);

    QString out;
    // The reserve assumes about 400 characters per item.
    out.reserve(m_head.size() + m_tail.size() + qsizetype(items.size()) * 400 + 64);
    if (addDeclaration)
        out += QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out += m_head;
    for (const TConfigViteItem *item : items)
        appendItem(out, *item, escaper);
    out += m_tail;

    // A mark is written only when the file had one and keeps its own declaration.
    QStringEncoder encoder(encoding.constData(),
                           m_bom && !addDeclaration ? QStringConverter::Flag::WriteBom
                                                    : QStringConverter::Flag::Default);
    QByteArray bytes = encoder.encode(out);
    return bytes;
}

QByteArray CatalogueFile::toBytes(const TConfigViteItemList &items,
                                  const std::function<bool(const TConfigViteItem &)> &take) const
{
    std::vector<const TConfigViteItem *> chosen;
    chosen.reserve(items.size());
    for (const auto &item : items) {
        // An empty take chooses every item. The list order is kept.
        if (!take || take(*item))
            chosen.push_back(item.get());
    }
    return toBytes(chosen);
}

void CatalogueFile::save(const QString &fileName, const TConfigViteItemList &items,
                         const std::function<bool(const TConfigViteItem &)> &take) const
{
    // A default-constructed document, or one whose load failed, has no head or tail and cannot be
    // written.
    if (!m_loaded)
        throw fileError(fileName, QStringLiteral("not saved, the document was not loaded"));
    writeWhole(fileName, toBytes(items, take));
}

void CatalogueFile::writeWhole(const QString &fileName, const QByteArray &bytes)
{
    QString reason;
    // Failures report the reason given by saveWholeFile together with the file's name.
    if (!platform::saveWholeFile(fileName, bytes, &reason))
        throw fileError(fileName, QStringLiteral("cannot be written: %1").arg(reason));
}
