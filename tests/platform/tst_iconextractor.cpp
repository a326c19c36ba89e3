#include "PeBuilder.h"
#include "platform/IconExtractor.h"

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
};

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
    const QByteArray pe = buildPeWithIcon(Qt::blue);
    for (int size = 0; size < pe.size(); size += 7)
        platform::extractPeIconGroup(pe.left(size));
    QVERIFY(!platform::extractPeIconGroup(pe).isEmpty());
    QVERIFY(platform::extractPeIconGroup(pe.left(pe.size() - 30)).isEmpty());
}

QTEST_GUILESS_MAIN(TestIconExtractor)
#include "tst_iconextractor.moc"
