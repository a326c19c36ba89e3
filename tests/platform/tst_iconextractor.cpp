/*
 * Tests reading a program's icon from Windows program images built byte by byte, either with
 * buildPeWithIcon or with ResourceSection for hostile layouts. extractPeIconGroup takes image
 * bytes and returns an icon file that QImage reads as ICO, or empty bytes. extractProgramIcon
 * takes a path and returns an image, null on failure. extractIconBitmap writes a BMP under TMPDIR
 * and returns its path, or an empty string. The hostile cases check that cut images give no icon
 * or a whole one, that crowded directories are got through, and that the icon file stays no larger
 * than the program.
 */
#include "PeBuilder.h"
#include "platform/gui/IconBitmap.h"
#include "platform/gui/IconExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <QTemporaryDir>
#include <QTest>

class TestIconExtractor : public QObject
{
    Q_OBJECT
private slots:
    void readsFirstIconOfProgram();
    void rejectsFilesWithoutIcon_data();
    void rejectsFilesWithoutIcon();
    void survivesTruncatedImages();
    void crowdedDirectoriesAreReadOnce();
    void repeatedImageKeepsTheIconSmall();
    void iconBitmap();
    void iconBitmapForProgramWithoutIcon();
};

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}


// A resource section built piece by piece; offsets are from its start, at RVA 0x1000.
class ResourceSection
{
public:
    // Set in a directory entry's offset, this bit marks the target as another directory rather
    // than a data entry.
    static constexpr quint32 Base = 0x1000;
    static constexpr quint32 Subdirectory = 0x80000000u;

    int size() const { return int(m_bytes.size()); }
    const QByteArray &bytes() const { return m_bytes; }

    // A directory of id entries, each (id, offset); returns where it starts.
    int directory(const QList<QPair<quint32, quint32>> &entries)
    {
        // The header is 16 bytes and each entry 8. Only the id-entry count at offset 14 is set, so
        // the named-entry count at 12 stays zero. Example: two entries take 32 bytes.
        const int at = grow(16 + 8 * int(entries.size()));
        put16(at + 14, quint16(entries.size()));
        for (int i = 0; i < entries.size(); ++i) {
            put32(at + 16 + 8 * i, entries.at(i).first);
            put32(at + 20 + 8 * i, entries.at(i).second);
        }
        return at;
    }
    // A 16-byte data entry holding the data's RVA (section offset plus Base) and its size; the
    // other 8 bytes stay zero.
    int dataEntry(int dataAt, int dataSize)
    {
        const int at = grow(16);
        put32(at, Base + quint32(dataAt));
        put32(at + 4, quint32(dataSize));
        return at;
    }
    // Appends raw bytes and returns their offset, for image or group data.
    int data(const QByteArray &bytes)
    {
        const int at = grow(int(bytes.size()));
        m_bytes.replace(at, bytes.size(), bytes);
        return at;
    }
    // Writes in place, so the offset must lie within bytes already grown.
    void put16(int at, quint16 v) { qToLittleEndian<quint16>(v, m_bytes.data() + at); }
    void put32(int at, quint32 v) { qToLittleEndian<quint32>(v, m_bytes.data() + at); }

private:
    // Appends n zero bytes and returns the old size, so each piece starts where the previous one
    // ended; the tests compare these returns with offsets worked out beforehand.
    int grow(int n)
    {
        const int at = size();
        m_bytes.append(n, '\0');
        return at;
    }
    QByteArray m_bytes;
};

// An icon group directory of `count` entries, all naming icon `id`.
QByteArray iconGroup(int count, quint16 id, quint8 side, quint32 bytes)
{
    // A six-byte header (type 1 at offset 2, count at 4), then 14 bytes per entry: width and
    // height, planes 1, 32 bits per pixel, image size in bytes, and the icon id.
    QByteArray group(6 + 14 * count, '\0');
    qToLittleEndian<quint16>(1, group.data() + 2);
    qToLittleEndian<quint16>(quint16(count), group.data() + 4);
    for (int i = 0; i < count; ++i) {
        char *entry = group.data() + 6 + 14 * i;
        entry[0] = char(side);
        entry[1] = char(side);
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(32, entry + 6);
        qToLittleEndian<quint32>(bytes, entry + 8);
        qToLittleEndian<quint16>(id, entry + 12);
    }
    return group;
}

// A 32-bit icon image of one colour: BITMAPINFOHEADER, colour rows, AND mask.
QByteArray iconImage(int side, const QColor &colour)
{
    // Each AND-mask row is padded to whole 32-bit words: 16 pixels give 4 bytes a row, 64 give 8.
    // A 16-pixel image is 40 + 1024 + 64 = 1128 bytes.
    const int maskRow = ((side + 31) / 32) * 4;
    QByteArray image(40 + side * side * 4 + maskRow * side, '\0');
    qToLittleEndian<quint32>(40, image.data());
    qToLittleEndian<quint32>(quint32(side), image.data() + 4);
    // The header's height counts the colour rows and the mask rows together, hence twice the side.
    qToLittleEndian<quint32>(quint32(2 * side), image.data() + 8);
    qToLittleEndian<quint16>(1, image.data() + 12);
    qToLittleEndian<quint16>(32, image.data() + 14);
    // Only the colour rows are filled; the mask stays zero, which leaves every pixel opaque.
    for (int i = 0; i < side * side; ++i) {
        image[40 + 4 * i] = char(colour.blue());
        image[41 + 4 * i] = char(colour.green());
        image[42 + 4 * i] = char(colour.red());
        image[43 + 4 * i] = char(0xFF);
    }
    return image;
}

} // namespace

void TestIconExtractor::readsFirstIconOfProgram()
{
    // The same image is read twice: first from memory as icon-file bytes, then from a file on
    // disk, where the centre pixel must keep the colour it was built with.
    const QByteArray ico = platform::extractPeIconGroup(buildPeWithIcon(QColor(200, 30, 40)));
    QVERIFY(!ico.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(buildPeWithIcon(QColor(200, 30, 40)));
    file.close();

    const QImage icon = platform::extractProgramIcon(path);
    QCOMPARE(icon.size(), QSize(16, 16));
    QCOMPARE(QColor(icon.pixel(8, 8)), QColor(200, 30, 40));
}

void TestIconExtractor::rejectsFilesWithoutIcon_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("script") << QByteArray("#!/bin/sh\necho hi\n");
    // A program image whose resource root lists no entries.
    QTest::newRow("program without resources") << buildPeWithIcon(Qt::red, false);
    QTest::newRow("MZ only") << QByteArray("MZ");
}

void TestIconExtractor::rejectsFilesWithoutIcon()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // A missing path must fail in the same way as a file with no icon.
    QVERIFY(platform::extractProgramIcon(path).isNull());
    QVERIFY(platform::extractProgramIcon(dir.filePath(QStringLiteral("missing.exe"))).isNull());
}

void TestIconExtractor::survivesTruncatedImages()
{
    // Every prefix of a valid image must be refused or read, never read out of bounds.
    // A cut file gives no icon, or the whole icon when the cut spared it: never a broken one.
    const QByteArray pe = buildPeWithIcon(Qt::blue);
    int refused = 0;
    // The full image is 0x200 header bytes plus a 1308-byte section, 1820 bytes in all; every
    // shorter prefix is tried.
    for (int size = 0; size < pe.size(); ++size) {
        const QByteArray ico = platform::extractPeIconGroup(pe.left(size));
        if (ico.isEmpty()) {
            ++refused;
            continue;
        }
        const QImage image = QImage::fromData(ico, "ICO");
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("prefix %1").arg(size)));
        QCOMPARE(QColor(image.pixel(8, 8)), QColor(Qt::blue));
    }
    QVERIFY(refused > 0);
    QVERIFY(!platform::extractPeIconGroup(pe).isEmpty());
    // Cutting 30 bytes leaves 1790, which ends at section offset 1278. That is before the 20-byte
    // group directory at 1288, so no icon can be found.
    QVERIFY(platform::extractPeIconGroup(pe.left(pe.size() - 30)).isEmpty());
}

void TestIconExtractor::crowdedDirectoriesAreReadOnce()
{
    // A program whose resource root names the same icon directory 4095 times, that directory
    // holding 4096 icons, and whose group asks 4096 times for an icon that is not there. Looked
    // up entry by entry that is 7e10 steps; the reader must get through it and find no icon.
    constexpr int typeEntries = 4096, icons = 4096, groupEntries = 4096;
    ResourceSection rsrc;
    // The root takes 32784 bytes (16 + 8 * 4096). The one-entry group directory follows at that
    // offset and takes 24 bytes, then come the icon directory, one data entry and the group's
    // bytes.
    const int rootSize = 16 + 8 * typeEntries;
    const int groupNames = rootSize;
    const int iconNames = groupNames + 24;
    const int entry = iconNames + 16 + 8 * icons;
    const int groupData = entry + 16;
    QList<QPair<quint32, quint32>> root {{14, ResourceSection::Subdirectory | quint32(groupNames)}};
    for (int i = 1; i < typeEntries; ++i)
        root.append({3, ResourceSection::Subdirectory | quint32(iconNames)});
    QCOMPARE(rsrc.directory(root), 0);
    // Entry ids point straight at the shared data entry, without the Subdirectory bit.
    QCOMPARE(rsrc.directory({{1, quint32(entry)}}), groupNames);
    QList<QPair<quint32, quint32>> names;
    for (int i = 0; i < icons; ++i)
        names.append({quint32(1000 + i), quint32(entry)});
    QCOMPARE(rsrc.directory(names), iconNames);
    // 1128 is the byte size of a 16-pixel 32-bit icon image, as iconImage would build it.
    const QByteArray group = iconGroup(groupEntries, 7, 16, 1128);
    QCOMPARE(rsrc.dataEntry(groupData, int(group.size())), entry);
    QCOMPARE(rsrc.data(group), groupData);

    QVERIFY(platform::extractPeIconGroup(wrapResourceSection(rsrc.bytes())).isEmpty());
}

void TestIconExtractor::repeatedImageKeepsTheIconSmall()
{
    // A group that names one 64 x 64 image 3000 times would make an icon file of 50 MB from
    // a program of 60 KB; a crafted program of a few megabytes, one of many gigabytes.
    const QByteArray image = iconImage(64, QColor(20, 160, 90));
    // The group is 6 + 14 * 3000 = 42006 bytes and the image 40 + 16384 + 512 = 16976 bytes, so
    // 3000 copies would come to about 51 MB.
    const QByteArray group = iconGroup(3000, 1, 64, quint32(image.size()));
    ResourceSection rsrc;
    // These offsets follow from the sizes: a root of two entries takes 32 bytes, each one-entry
    // directory 24 and each data entry 16, so the image starts at 112 and the group right after
    // it.
    const int groupNames = 32, iconNames = 56, groupEntry = 80, imageEntry = 96, imageAt = 112;
    const int groupAt = imageAt + int(image.size());
    // Root entries are listed in ascending id order, type 3 before type 14.
    QCOMPARE(rsrc.directory({{3, ResourceSection::Subdirectory | quint32(iconNames)},
                             {14, ResourceSection::Subdirectory | quint32(groupNames)}}),
             0);
    QCOMPARE(rsrc.directory({{1, quint32(groupEntry)}}), groupNames);
    QCOMPARE(rsrc.directory({{1, quint32(imageEntry)}}), iconNames);
    QCOMPARE(rsrc.dataEntry(groupAt, int(group.size())), groupEntry);
    QCOMPARE(rsrc.dataEntry(imageAt, int(image.size())), imageEntry);
    QCOMPARE(rsrc.data(image), imageAt);
    QCOMPARE(rsrc.data(group), groupAt);
    const QByteArray pe = wrapResourceSection(rsrc.bytes());

    const QByteArray ico = platform::extractPeIconGroup(pe);
    QVERIFY(!ico.isEmpty());
    // The icon file may be no larger than the whole program, which rules out one copy of the image
    // per group entry.
    QVERIFY2(ico.size() <= pe.size(), qPrintable(QString::number(ico.size())));
    const QImage icon = QImage::fromData(ico, "ICO");
    QCOMPARE(icon.size(), QSize(64, 64));
    QCOMPARE(QColor(icon.pixel(30, 30)), QColor(20, 160, 90));
}

void TestIconExtractor::iconBitmap()
{
    QTemporaryDir dir;
    QTemporaryDir *m_dir = &dir;
    // TMPDIR points into the temporary directory, so the written bitmap can be found there and is
    // removed along with it.
    qputenv("TMPDIR", m_dir->filePath(QStringLiteral("tmp")).toUtf8());
    QDir().mkpath(m_dir->filePath(QStringLiteral("tmp")));
    // The program has a non-ASCII name and sits in a subfolder; the bitmap must still land in
    // TMPDIR, not next to the program.
    const QString program = m_dir->filePath(QStringLiteral("Tools/计算器.exe"));
    writeFile(program, buildPeWithIcon(QColor(30, 120, 220)));

    const QString bitmap = platform::extractIconBitmap(program);
    // It is unset before the checks because a failing QVERIFY returns at once and would otherwise
    // leave TMPDIR naming a folder that is then deleted.
    qunsetenv("TMPDIR");
    QVERIFY(!bitmap.isEmpty());
    QCOMPARE(QFileInfo(bitmap).absolutePath(), m_dir->filePath(QStringLiteral("tmp")));
    QVERIFY(QFileInfo(bitmap).fileName().startsWith(QLatin1String("tmp")));
    QVERIFY(bitmap.endsWith(QLatin1String(".bmp")));
    const QImage image(bitmap, "BMP");
    // The bitmap is larger than the 16-pixel icon: 71 x 74 is expected, with the icon's colour at
    // the centre.
    QCOMPARE(image.size(), QSize(71, 74));
    QCOMPARE(QColor(image.pixel(35, 37)), QColor(30, 120, 220));
}

void TestIconExtractor::iconBitmapForProgramWithoutIcon()
{
    QTemporaryDir dir;
    QTemporaryDir *m_dir = &dir;
    const QString tmp = m_dir->filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toUtf8());
    writeFile(m_dir->filePath(QStringLiteral("run.sh")), "#!/bin/sh\n");
    QCOMPARE(platform::extractIconBitmap(m_dir->filePath(QStringLiteral("missing.exe"))), QString());
    QCOMPARE(platform::extractIconBitmap(m_dir->filePath(QStringLiteral("run.sh"))), QString());
    qunsetenv("TMPDIR");
    // Neither failure may leave a temporary file behind in TMPDIR.
    QVERIFY(QDir(tmp).isEmpty());
}

QTEST_GUILESS_MAIN(TestIconExtractor)
#include "tst_iconextractor.moc"
