#include "PeBuilder.h"
#include "platform/IconBitmap.h"
#include "platform/IconExtractor.h"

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

} // namespace

void TestIconExtractor::readsFirstIconOfProgram()
{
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
    QVERIFY(platform::extractProgramIcon(path).isNull());
    QVERIFY(platform::extractProgramIcon(dir.filePath(QStringLiteral("missing.exe"))).isNull());
}

void TestIconExtractor::survivesTruncatedImages()
{
    // Every prefix of a valid image must be refused or read, never read out of bounds.
    // A cut file gives no icon, or the whole icon when the cut spared it: never a broken one.
    const QByteArray pe = buildPeWithIcon(Qt::blue);
    int refused = 0;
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
    QVERIFY(platform::extractPeIconGroup(pe.left(pe.size() - 30)).isEmpty());
}

void TestIconExtractor::iconBitmap()
{
    QTemporaryDir dir;
    QTemporaryDir *m_dir = &dir;
    qputenv("TMPDIR", m_dir->filePath(QStringLiteral("tmp")).toUtf8());
    QDir().mkpath(m_dir->filePath(QStringLiteral("tmp")));
    const QString program = m_dir->filePath(QStringLiteral("Tools/计算器.exe"));
    writeFile(program, buildPeWithIcon(QColor(30, 120, 220)));

    const QString bitmap = platform::extractIconBitmap(program);
    qunsetenv("TMPDIR");
    QVERIFY(!bitmap.isEmpty());
    QCOMPARE(QFileInfo(bitmap).absolutePath(), m_dir->filePath(QStringLiteral("tmp")));
    QVERIFY(QFileInfo(bitmap).fileName().startsWith(QLatin1String("tmp")));
    QVERIFY(bitmap.endsWith(QLatin1String(".bmp")));
    const QImage image(bitmap, "BMP");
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
    QVERIFY(QDir(tmp).isEmpty());
}

QTEST_GUILESS_MAIN(TestIconExtractor)
#include "tst_iconextractor.moc"
