// Pictures read ahead on a thread of their own: readPng hands each out once, as the file was
// when it was read; a picture that failed, one dropped, or one never listed is read from the
// file as before. The preload runs once per process, so the whole sequence is one case.
#include "platform/gui/PngFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

class TestPngPreload : public QObject
{
    Q_OBJECT
private slots:
    void picturesAreTakenOnceAsTheyWere();
};

namespace {

bool writePicture(const QString &file, QRgb colour)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(file, "png");
}

QRgb firstPixel(const QImage &image)
{
    return image.isNull() ? 0 : image.pixel(0, 0);
}

} // namespace

void TestPngPreload::picturesAreTakenOnceAsTheyWere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString red = dir.filePath(QStringLiteral("red.png"));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    const QString dropped = dir.filePath(QStringLiteral("dropped.png"));
    const QString unlisted = dir.filePath(QStringLiteral("unlisted.png"));
    QVERIFY(writePicture(red, qRgb(255, 0, 0)));
    QVERIFY(writePicture(dropped, qRgb(0, 0, 255)));
    QVERIFY(writePicture(unlisted, qRgb(0, 255, 0)));
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n not a picture");
    }

    // Named the way callers do: the same picture twice, once through a relative path.
    QVERIFY(QDir::setCurrent(dir.path()));
    platform::preloadPngs([&] {
        return QStringList{red, QStringLiteral("./red.png"), broken, dropped};
    });
    // A second start is not made: this listing never runs.
    bool secondListed = false;
    platform::preloadPngs([&] {
        secondListed = true;
        return QStringList{unlisted};
    });

    QCOMPARE(firstPixel(platform::readPng(QStringLiteral("red.png"))), qRgb(255, 0, 0));
    // Taken once: the file, changed since, is read anew.
    QVERIFY(writePicture(red, qRgb(10, 20, 30)));
    QCOMPARE(firstPixel(platform::readPng(red)), qRgb(10, 20, 30));

    // One that failed on the thread is read again here, and says why.
    QString error;
    QVERIFY(platform::readPng(broken, &error).isNull());
    QVERIFY(!error.isEmpty());

    QCOMPARE(firstPixel(platform::readPng(unlisted)), qRgb(0, 255, 0));
    QVERIFY(!secondListed);

    // Dropped before it was asked for: the file as it is now.
    platform::dropPreloadedPngs();
    QVERIFY(writePicture(dropped, qRgb(40, 50, 60)));
    QCOMPARE(firstPixel(platform::readPng(dropped)), qRgb(40, 50, 60));
}

QTEST_MAIN(TestPngPreload)
#include "tst_pngpreload.moc"
