/*
 * Builds a Compound File image around one workbook stream. The stream fills the first sectors,
 * followed by one directory sector, the FAT sectors and any DIFAT sectors, in that order. build
 * first sizes the FAT and DIFAT together, then writes the header, directory entries, FAT chains
 * and DIFAT chain into one zero-filled buffer. The header takes the first 512 bytes, so sector n
 * starts at byte 512 × (n + 1).
 */
#include "report/CompoundFile.h"

#include <QtEndian>

#include <vector>

namespace {

constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kHeaderDifat = 109;
// Four-byte sector numbers per sector: 512 / 4 = 128.
constexpr int kPerSector = CompoundFile::SectorSize / 4;

void put16(char *p, quint16 v)
{
    qToLittleEndian(v, p);
}
void put32(char *p, quint32 v)
{
    qToLittleEndian(v, p);
}

// Fills one 128-byte directory entry with the name in UTF-16LE and its byte length including the
// terminating zero ("Workbook", 8 units, gives 18). The entry has no siblings. An empty name with
// type 0 gives an unused entry.
void writeDirEntry(char *e, const QString &name, quint8 type, quint32 child, quint32 start,
                   quint32 size)
{
    memset(e, 0, 128);
    const int units = int(name.size());
    for (int i = 0; i < units; ++i)
        put16(e + 2 * i, name.at(i).unicode());
    put16(e + 64, quint16(name.isEmpty() ? 0 : (units + 1) * 2));
    e[66] = char(type);
    e[67] = char(type == 0 ? 0 : 1); // black
    put32(e + 68, kNoStream);
    put32(e + 72, kNoStream);
    put32(e + 76, child);
    put32(e + 116, start);
    put32(e + 120, size);
}

} // namespace

QByteArray CompoundFile::build(const QByteArray &workbookStream)
{
    QByteArray stream = workbookStream;
    // Pads to at least the cutoff, then to whole sectors: 100 bytes become 4096 (8 sectors) and
    // 5000 become 5120 (10 sectors). The directory records this padded size.
    int padded = std::max<int>(int(stream.size()), MiniStreamCutoff);
    padded = (padded + SectorSize - 1) / SectorSize * SectorSize;
    stream.append(QByteArray(padded - stream.size(), '\0'));

    const quint32 streamSectors = quint32(padded / SectorSize);
    const quint32 dirSectors = 1;
    // The FAT maps itself and the DIFAT: grow both until everything fits.
    quint32 fatSectors = 1, difatSectors = 0;
    // Each pass recounts the sectors the current total needs. The counts only grow, so the loop
    // ends on the first pass that changes nothing. For example, 8 stream sectors, 1 directory
    // sector and 1 FAT sector make 10, which one FAT sector covers.
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + kPerSector - 1) / kPerSector;
        // The header lists the first 109 FAT sectors, and each DIFAT sector lists 127 more,
        // rounded up: 110 FAT sectors need one DIFAT sector.
        const quint32 needDifat
            = needFat > quint32(kHeaderDifat) ? (needFat - kHeaderDifat + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = std::max(fatSectors, needFat);
        difatSectors = std::max(difatSectors, needDifat);
    }
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 totalSectors = difatStart + difatSectors;

    QByteArray file(int((totalSectors + 1) * SectorSize), '\0');
    char *h = file.data();
    static const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(h, sig, 8);
    put16(h + 24, 0x003E);
    put16(h + 26, 3);
    put16(h + 28, 0xFFFE);
    put16(h + 30, 9);
    put16(h + 32, 6);
    put32(h + 40, 0);
    put32(h + 44, fatSectors);
    put32(h + 48, dirStart);
    put32(h + 56, MiniStreamCutoff);
    put32(h + 60, kEndOfChain);
    put32(h + 64, 0);
    put32(h + 68, difatSectors ? difatStart : kEndOfChain);
    put32(h + 72, difatSectors);
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(h + 76 + 4 * i, quint32(i) < fatSectors ? fatStart + quint32(i) : kFree);

    auto sector = [&file](quint32 n) { return file.data() + SectorSize * (n + 1); };

    memcpy(sector(0), stream.constData(), size_t(padded));

    char *dir = sector(dirStart);
    // The root's child is entry 1, the workbook stream. The root has no mini stream, so its start
    // is end-of-chain and its size is 0. The two empty entries fill the rest of the directory
    // sector.
    writeDirEntry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    writeDirEntry(dir + 128, QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(padded));
    writeDirEntry(dir + 256, QString(), 0, kNoStream, 0, 0);
    writeDirEntry(dir + 384, QString(), 0, kNoStream, 0, 0);

    std::vector<quint32> fat(size_t(fatSectors) * kPerSector, kFree);
    // The stream sectors form one chain, each pointing to the next, and the directory is a
    // one-sector chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifatSector;
    for (quint32 i = 0; i < fatSectors; ++i)
        for (int j = 0; j < kPerSector; ++j)
            put32(sector(fatStart + i) + 4 * j, fat[size_t(i) * kPerSector + size_t(j)]);

    // DIFAT sectors: 127 FAT sector numbers and the next DIFAT sector each.
    quint32 fatIndex = kHeaderDifat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        char *s = sector(difatStart + d);
        for (int j = 0; j < 127; ++j, ++fatIndex)
            put32(s + 4 * j, fatIndex < fatSectors ? fatStart + fatIndex : kFree);
        put32(s + 4 * 127, d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    return file;
}
