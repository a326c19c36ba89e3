/*
 * Pulls a program's icon from a .desktop entry's Icon key or from a PE file's resource tree.
 * PeResources maps the headers and section table, then walks resource directories from the root.
 * extractPeIconGroup looks up each image id named by the first group-icon resource among the icon
 * resources and repacks the found images into standalone .ico bytes. largestImage decodes those
 * bytes with Qt's reader and keeps the image with the most pixels. Header and directory fields are
 * read through Reader's bounds checks, so truncated input gives empty results.
 */
#include "platform/gui/IconExtractor.h"

#include <QBuffer>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QSet>
#include <QSettings>
#include <QtEndian>

#include <optional>

namespace platform {
namespace {

constexpr quint32 kRtIcon = 3;
constexpr quint32 kRtGroupIcon = 14;

// Bounds-checked little-endian reads over the file image.
class Reader
{
public:
    // Keeps only a reference, so the bytes must outlive the Reader.
    explicit Reader(const QByteArray &data) : m_data(data) {}
    std::optional<quint16> u16(qint64 at) const
    {
        if (at < 0 || at + 2 > m_data.size())
            return std::nullopt;
        return qFromLittleEndian<quint16>(m_data.constData() + at);
    }
    std::optional<quint32> u32(qint64 at) const
    {
        if (at < 0 || at + 4 > m_data.size())
            return std::nullopt;
        return qFromLittleEndian<quint32>(m_data.constData() + at);
    }
    QByteArray bytes(qint64 at, qint64 size) const
    {
        // An out-of-range request gives empty bytes, so callers detect failure by checking the
        // result's size or content.
        if (at < 0 || size < 0 || at + size > m_data.size())
            return {};
        return m_data.mid(at, size);
    }

private:
    const QByteArray &m_data;
};

struct Section
{
    quint32 virtualAddress;
    quint32 virtualSize;
    quint32 rawOffset;
    quint32 rawSize;
};

class PeResources
{
public:
    explicit PeResources(const QByteArray &file) : m_file(file), m_in(file) {}

    bool parse()
    {
        // The 64 bytes cover the DOS header, whose field at 0x3C holds the offset of the PE
        // signature.
        if (m_file.size() < 64 || m_file.left(2) != "MZ")
            return false;
        const auto peOffset = m_in.u32(0x3C);
        if (!peOffset || m_in.bytes(*peOffset, 4) != QByteArray("PE\0\0", 4))
            return false;
        // The COFF header follows the 4-byte signature. It holds the section count at +2 and the
        // optional header size at +16, and the optional header starts at +20 with its magic.
        const qint64 coff = qint64(*peOffset) + 4;
        const auto sectionCount = m_in.u16(coff + 2);
        const auto optionalSize = m_in.u16(coff + 16);
        const auto magic = m_in.u16(coff + 20);
        if (!sectionCount || !optionalSize || !magic)
            return false;
        const qint64 optional = coff + 20;
        qint64 directories = 0;
        // Only two magic values are accepted; each puts the data directories at a different depth
        // in the optional header.
        if (*magic == 0x10b)
            directories = optional + 96;
        else if (*magic == 0x20b)
            directories = optional + 112;
        else
            return false;
        // Data directories are 8 bytes each; index 2 holds the resource table's RVA, and 0 means
        // there is none.
        const auto resourceRva = m_in.u32(directories + 2 * 8);
        if (!resourceRva || *resourceRva == 0)
            return false;
        // The section table follows the optional header, sized by the file's own field, in 40-byte
        // rows.
        const qint64 table = optional + *optionalSize;
        for (int i = 0; i < *sectionCount; ++i) {
            const qint64 at = table + i * 40;
            const auto va = m_in.u32(at + 12), vs = m_in.u32(at + 8), raw = m_in.u32(at + 20),
                       rawSize = m_in.u32(at + 16);
            if (!va || !vs || !raw || !rawSize)
                return false;
            m_sections.push_back({*va, *vs, *raw, *rawSize});
        }
        // Every directory and data-entry offset used below is relative to this root.
        const auto root = offsetOf(*resourceRva);
        if (!root)
            return false;
        m_root = *root;
        return true;
    }

    // Entries (id or name offset, data or subdirectory offset) of a directory.
    QList<QPair<quint32, quint32>> entries(qint64 directory) const
    {
        QList<QPair<quint32, quint32>> out;
        // A directory's 16-byte header holds the named and id entry counts at 12 and 14, followed
        // by 8-byte entries.
        const auto named = m_in.u16(directory + 12), ids = m_in.u16(directory + 14);
        if (!named || !ids)
            return out;
        const int count = *named + *ids;
        // The two counts can claim up to 131070 entries; the 4096 cap bounds the work, and a
        // cut-off table ends the list with what was read.
        for (int i = 0; i < count && i < 4096; ++i) {
            const auto name = m_in.u32(directory + 16 + i * 8);
            const auto offset = m_in.u32(directory + 20 + i * 8);
            if (!name || !offset)
                break;
            out.append({*name, *offset});
        }
        return out;
    }

    // Data of the first language of the first resource of a type.
    QByteArray firstResource(quint32 type) const
    {
        for (const auto &typeEntry : entries(m_root)) {
            // The top bit marks a subdirectory offset whose low 31 bits are relative to the root;
            // a type entry pointing straight at data is skipped.
            if (typeEntry.first != type || !(typeEntry.second & 0x80000000u))
                continue;
            const auto names = entries(m_root + (typeEntry.second & 0x7FFFFFFFu));
            if (!names.isEmpty())
                return leafData(names.first().second);
        }
        return {};
    }

    // The resources of a type by id, the first entry of each id. Each directory is read once,
    // however often the file names it: a crafted file must not make every lookup a scan of
    // thousands of entries.
    QHash<quint32, quint32> resourcesOf(quint32 type) const
    {
        QHash<quint32, quint32> out;
        QSet<qint64> seen;
        for (const auto &typeEntry : entries(m_root)) {
            if (typeEntry.first != type || !(typeEntry.second & 0x80000000u))
                continue;
            const qint64 names = m_root + (typeEntry.second & 0x7FFFFFFFu);
            // Several type entries may name the same directory; it is read only the first time.
            if (seen.contains(names))
                continue;
            seen.insert(names);
            for (const auto &nameEntry : entries(names)) {
                if (!out.contains(nameEntry.first))
                    out.insert(nameEntry.first, nameEntry.second);
            }
        }
        return out;
    }

    // Data of the first language of a resource entry found by resourcesOf().
    QByteArray resourceData(quint32 entry) const { return leafData(entry); }

private:
    QByteArray leafData(quint32 offset, int depth = 0) const
    {
        // Descent is limited to four levels, so a directory that points back at itself ends
        // instead of recursing forever.
        if (depth > 3)
            return {};
        if (offset & 0x80000000u) {
            const auto languages = entries(m_root + (offset & 0x7FFFFFFFu));
            return languages.isEmpty() ? QByteArray() : leafData(languages.first().second, depth + 1);
        }
        const qint64 entry = m_root + offset;
        // A data entry holds the data's RVA at +0 and its size at +4; a zero or unreadable field
        // gives empty data.
        const auto rva = m_in.u32(entry), size = m_in.u32(entry + 4);
        if (!rva || !size)
            return {};
        const auto at = offsetOf(*rva);
        return at ? m_in.bytes(*at, *size) : QByteArray();
    }

    std::optional<qint64> offsetOf(quint32 rva) const
    {
        for (const Section &s : m_sections) {
            // The larger of the two sizes is used as the span. E.g. a section at RVA 0x1000 with
            // raw offset 0x400 maps RVA 0x1234 to file offset 0x634.
            const quint32 span = std::max(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva < s.virtualAddress + span)
                return qint64(s.rawOffset) + (rva - s.virtualAddress);
        }
        return std::nullopt;
    }

    const QByteArray &m_file;
    Reader m_in;
    QList<Section> m_sections;
    qint64 m_root = 0;
};

QImage largestImage(const QByteArray &ico)
{
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // The reader may report no count, so the first image is still read once.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        // Larger area wins: a 32 x 32 image (1024) replaces a 16 x 16 one (256); on a tie the
        // earlier image stays.
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    return best;
}

QImage desktopEntryIcon(const QString &path)
{
    QSettings entry(path, QSettings::IniFormat);
    const QString icon = entry.value(QStringLiteral("Desktop Entry/Icon")).toString().trimmed();
    if (icon.isEmpty())
        return {};
    // An Icon= naming an existing file is read from it; otherwise it is taken as a theme name and
    // drawn at 64 x 64.
    if (QFileInfo::exists(icon))
        return QImage(icon);
    const QIcon themed = QIcon::fromTheme(icon);
    return themed.isNull() ? QImage() : themed.pixmap(64, 64).toImage();
}

} // namespace

QByteArray extractPeIconGroup(const QByteArray &peFile)
{
    PeResources pe(peFile);
    if (!pe.parse())
        return {};
    // The group is a 6-byte header with the entry count at 4, followed by 14-byte entries whose
    // last 2 bytes are an icon resource id.
    const QByteArray group = pe.firstResource(kRtGroupIcon);
    const Reader in(group);
    const auto count = in.u16(4);
    if (!count || *count == 0)
        return {};

    const QHash<quint32, quint32> icons = pe.resourcesOf(kRtIcon);
    QList<QByteArray> images;
    QByteArray directory;
    // The images of a real program lie side by side in its file; a group that names the same
    // large image thousands of times would otherwise make an icon file of gigabytes.
    qint64 total = 0;
    for (int i = 0; i < *count; ++i) {
        const QByteArray entry = in.bytes(6 + i * 14, 14);
        if (entry.size() != 14)
            break;
        const quint16 id = qFromLittleEndian<quint16>(entry.constData() + 12);
        const auto icon = icons.constFind(id);
        // Unknown ids and empty images are skipped, so the .ico may hold fewer images than the
        // group lists.
        if (icon == icons.cend())
            continue;
        const QByteArray image = pe.resourceData(icon.value());
        if (image.isEmpty())
            continue;
        total += image.size();
        // Stops at the first image that would push the total past the PE file's own size.
        if (total > peFile.size())
            break;
        // The first 8 bytes are common to both formats; the size and a 4-byte file offset follow,
        // giving 16-byte .ico entries.
        directory.append(entry.left(8));
        char size[4];
        qToLittleEndian<quint32>(quint32(image.size()), size);
        directory.append(size, 4);
        directory.append(4, '\0'); // offset, filled below
        images.append(image);
    }
    if (images.isEmpty())
        return {};

    QByteArray ico;
    char header[6];
    qToLittleEndian<quint16>(0, header);
    qToLittleEndian<quint16>(1, header + 2);
    qToLittleEndian<quint16>(quint16(images.size()), header + 4);
    ico.append(header, 6);
    // Images follow the header and directory in order. E.g. images of 1000 and 3000 bytes get
    // offsets 6 + 32 = 38 and 1038.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        qToLittleEndian<quint32>(offset, directory.data() + i * 16 + 12);
        offset += images.at(i).size();
    }
    ico.append(directory);
    for (const QByteArray &image : images)
        ico.append(image);
    return ico;
}

QImage extractProgramIcon(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        file.close();
        return desktopEntryIcon(path);
    }
    // peek() leaves the position at the start, so readAll() gets the whole file.
    const QByteArray head = file.peek(2);
    if (head != "MZ")
        return {};
    const QByteArray ico = extractPeIconGroup(file.readAll());
    return ico.isEmpty() ? QImage() : largestImage(ico);
}

} // namespace platform
