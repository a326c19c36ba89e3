/*
 * Reads an .xls file in three layers. workbookStream checks the compound file header, gathers the
 * FAT from the header and the DIFAT chain, and follows the directory to return the bytes of the
 * Workbook stream. records splits that stream into typed records with their positions, and
 * sharedStrings joins the SST with the CONTINUE records after it and decodes its strings. u16 and
 * u32 read little-endian integers at a byte offset without bounds checks, so callers keep offsets
 * inside the array. workbookStream and sharedStrings give an empty result with *error set on a
 * fault.
 */
#pragma once

// A small independent reader of the container and the record layer of an .xls file, used by
// the tests to check structure that freexl does not expose (merged ranges, formats, layout).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace xlsread {

inline quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
inline quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The "Workbook" stream of a compound file, or an empty array with *error set.
inline QByteArray workbookStream(const QByteArray &file, QString *error)
{
    // Every failure path sets the message and returns an empty array.
    auto fail = [error](const QString &e) {
        *error = e;
        return QByteArray();
    };
    // A version 3 file is whole 512-byte sectors, the header plus at least one more, hence the
    // 1024 minimum.
    if (file.size() < 1024 || file.size() % 512 != 0)
        return fail(QStringLiteral("size %1 is not a multiple of 512").arg(file.size()));
    if (!file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return fail(QStringLiteral("signature"));
    // Only version 3, the 0xFFFE byte order mark and sector shift 9 (512-byte sectors) are read.
    if (u16(file, 26) != 3 || u16(file, 30) != 9 || u16(file, 28) != 0xFFFE)
        return fail(QStringLiteral("version, byte order or sector shift"));
    if (u32(file, 40) != 0)
        return fail(QStringLiteral("directory sector count must be 0 in version 3"));
    const quint32 fatCount = u32(file, 44);
    // Sector n starts after the 512-byte header, so sector 0 lies at offset 512 and sector 3 at
    // 2048.
    auto sector = [&file](quint32 n) { return int(512 * (n + 1)); };
    QList<quint32> fatSectors;
    // The header lists up to 109 FAT sectors from offset 76; any more come from the DIFAT chain
    // that starts at the sector named at offset 68.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors.append(u32(file, 76 + 4 * i));
    quint32 difat = u32(file, 68);
    while (quint32(fatSectors.size()) < fatCount && difat != 0xFFFFFFFE) {
        // Each DIFAT sector holds 127 FAT sector numbers and, in its last slot, the number of the
        // next DIFAT sector.
        for (int j = 0; j < 127 && quint32(fatSectors.size()) < fatCount; ++j)
            fatSectors.append(u32(file, sector(difat) + 4 * j));
        difat = u32(file, sector(difat) + 4 * 127);
    }
    if (quint32(fatSectors.size()) != fatCount)
        return fail(QStringLiteral("DIFAT chain too short"));
    QList<quint32> fat;
    for (quint32 s : fatSectors) {
        if (sector(s) + 512 > file.size())
            return fail(QStringLiteral("FAT sector beyond the file"));
        // Each FAT sector holds 128 four-byte entries, so fat[s] names the sector that follows s
        // in its chain.
        for (int j = 0; j < 128; ++j)
            fat.append(u32(file, sector(s) + 4 * j));
    }
    // Each sector holding the FAT must itself be marked 0xFFFFFFFD in the FAT.
    for (quint32 s : fatSectors)
        if (s >= quint32(fat.size()) || fat[s] != 0xFFFFFFFD)
            return fail(QStringLiteral("FAT sector %1 not marked in the FAT").arg(s));
    // Concatenates whole sectors by following the FAT until 0xFFFFFFFE; a sector outside the FAT
    // also ends the chain, and guard returns an empty array once more sectors are visited than the
    // FAT has entries, which stops a chain that loops.
    auto chain = [&](quint32 start) {
        QByteArray out;
        int guard = 0;
        for (quint32 s = start; s != 0xFFFFFFFE; s = fat.value(s, 0xFFFFFFFE)) {
            if (++guard > fat.size() || sector(s) + 512 > file.size())
                return QByteArray();
            out.append(file.mid(sector(s), 512));
        }
        return out;
    };
    const QByteArray dir = chain(u32(file, 48));
    if (dir.size() < 256)
        return fail(QStringLiteral("directory"));
    // Directory entries are 128 bytes: a UTF-16 name, its byte length including the terminator at
    // 64, the type at 66 (2 for a stream), the start sector at 116 and the size at 120.
    for (int e = 0; e + 128 <= dir.size(); e += 128) {
        const int len = u16(dir, e + 64);
        QString name;
        for (int i = 0; i + 2 < len; i += 2)
            name.append(QChar(u16(dir, e + i)));
        if (name == QLatin1String("Workbook") && dir[e + 66] == 2) {
            const quint32 size = u32(dir, e + 120);
            // Streams under 4096 bytes live in the mini stream, which this reader does not follow,
            // so such a size is reported instead of being read from the wrong sectors.
            if (size < 4096)
                return fail(QStringLiteral("Workbook stream of %1 bytes would be looked up in the "
                                           "mini stream")
                                .arg(size));
            const QByteArray data = chain(u32(dir, e + 116));
            if (quint32(data.size()) < size)
                return fail(QStringLiteral("stream chain shorter than its size"));
            // The chain is whole sectors; left cuts the last sector's padding down to the recorded
            // size.
            return data.left(int(size));
        }
    }
    return fail(QStringLiteral("no Workbook stream"));
}

// One record: its type, the offset of its header in the stream, and its payload without the 4-byte
// header.
struct Record
{
    quint16 type;
    int pos; // stream position of the record header
    QByteArray data;
};

// All records up to the zero padding at the end of the stream.
inline QList<Record> records(const QByteArray &s)
{
    QList<Record> out;
    int pos = 0;
    while (pos + 4 <= s.size()) {
        // Each header is a 2-byte type and a 2-byte length; mid clips a length past the end, so a
        // truncated last record comes back short.
        const quint16 type = u16(s, pos), len = u16(s, pos + 2);
        if (type == 0 && len == 0)
            break;
        out.append({type, pos, s.mid(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

// The strings of the SST with its CONTINUE records; empty list and *error on a fault.
inline QStringList sharedStrings(const QList<Record> &recs, QString *error)
{
    int i = 0;
    // 0x00FC is the SST record and 0x003C each CONTINUE record joined after it.
    while (i < recs.size() && recs[i].type != 0x00FC)
        ++i;
    if (i == recs.size()) {
        *error = QStringLiteral("no SST");
        return {};
    }
    QList<QByteArray> parts {recs[i].data};
    for (int j = i + 1; j < recs.size() && recs[j].type == 0x003C; ++j)
        parts.append(recs[j].data);
    // The SST payload begins with two 32-bit counts; the one at offset 4 is the number of unique
    // strings, which start at offset 8.
    const quint32 unique = u32(parts[0], 4);
    QStringList out;
    int part = 0, at = 8;
    for (quint32 n = 0; n < unique; ++n) {
        // When the previous string ended exactly at a record end, the next string starts at offset
        // 0 of the next part, with no flags byte in front.
        if (at >= parts[part].size()) {
            ++part;
            at = 0;
        }
        if (part >= parts.size() || at + 3 > parts[part].size()) {
            *error = QStringLiteral("string %1 header split across records").arg(n);
            return {};
        }
        // Each string starts with a 16-bit character count and a flags byte whose low bit selects
        // 16-bit characters.
        const int count = u16(parts[part], at);
        bool wide = parts[part][at + 2] & 1;
        at += 3;
        QString str;
        while (str.size() < count) {
            if (at >= parts[part].size()) {
                ++part;
                if (part >= parts.size()) {
                    *error = QStringLiteral("string %1 runs past the SST").arg(n);
                    return {};
                }
                // A string continued in a CONTINUE record restarts with a flags byte, so its width
                // can change, e.g. from 8-bit units to UTF-16 midway.
                wide = parts[part][0] & 1; // fresh flags byte
                at = 1;
            }
            if (wide) {
                if (at + 2 > parts[part].size()) {
                    *error = QStringLiteral("UTF-16 unit split across records");
                    return {};
                }
                str.append(QChar(u16(parts[part], at)));
                at += 2;
            } else {
                str.append(QChar(uchar(parts[part][at])));
                at += 1;
            }
        }
        out.append(str);
    }
    return out;
}

} // namespace xlsread
