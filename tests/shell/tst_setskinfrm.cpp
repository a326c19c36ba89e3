/*
 * Tests the skin window TSetSkinFrm: its fixed layout, the built-in thumbnails, which of the six
 * markers shows the stored skin, and what a thumbnail click does to the preview callback, the
 * marker, the stored index and the title picture. init gives each test a fresh temporary program
 * folder with an empty System/Skin and points the program at it. Skin files and settings therefore
 * never carry over from one test to the next. The helper visibleMarkers reports the markers shown
 * as numbers from 1 to 6.
 */
#include "platform/core/AppError.h"
#include "shell/Common.h"
#include "shell/SetSkinFrm.h"
#include "shell/SetTitlefame.h"
#include "support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestSetSkinFrm : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths locations to test folders, so nothing here is stored among
    // the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // reset deletes the previous test's folder, so every test starts with an empty Skin
        // folder.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("System/Skin")));
        SetProgramDirectory(m_dir->path());
        m_previews.clear();
    }

    void cleanupTestCase() { SetProgramDirectory(QString()); }

    void layout()
    {
        TSetSkinFrm frm;
        QCOMPARE(frm.size(), QSize(353, 259));
        QVERIFY(frm.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(frm.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(frm.windowTitle(), QStringLiteral("皮肤设置"));
        QCOMPARE(frm.SetTitlefame1->geometry(), QRect(0, 0, 353, 31));
        QCOMPARE(frm.SetTitlefame1->FormCaption->text(), QStringLiteral("设置皮肤"));
        QCOMPARE(frm.ImgPan->geometry(), QRect(0, 33, 353, 226));
        QCOMPARE(frm.ImgPan->frameShadow(), QFrame::Sunken);

        // Entry i belongs to the widgets named img(i+1) and lb(i+1).
        const QRect thumbnails[6] = {{4, 0, 115, 105},   {125, 1, 109, 105},
                                     {238, 0, 110, 105}, {4, 111, 112, 106},
                                     {123, 112, 111, 105}, {241, 112, 105, 105}};
        const QPoint markers[6] = {{77, 87}, {189, 88}, {296, 87},
                                   {77, 197}, {189, 200}, {296, 198}};
        for (int i = 0; i < 6; ++i) {
            QLabel *img = frm.findChild<QLabel *>(QStringLiteral("img%1").arg(i + 1));
            QLabel *lb = frm.findChild<QLabel *>(QStringLiteral("lb%1").arg(i + 1));
            QVERIFY(img && lb);
            QCOMPARE(img->geometry(), thumbnails[i]);
            QVERIFY(img->hasScaledContents());
            // The Skin folder is empty here, so the thumbnail pictures come from inside the
            // program, not from files.
            QVERIFY(!img->pixmap().isNull());
            QCOMPARE(lb->pos(), markers[i]);
            QCOMPARE(lb->text(), QStringLiteral("默认"));
            QVERIFY(lb->font().bold());
            QCOMPARE(lb->font().pixelSize(), 12);
        }
    }

    // The thumbnails carried by the window are the six skin pictures.
    void thumbnailsAreTheSkinPictures()
    {
        // The build renders the pictures into the program; a build without them is broken.
        QVERIFY2(QFile::exists(QStringLiteral(":/skins/img1.png")),
                 "this build carries no skin pictures");
        for (int n = 1; n <= 6; ++n) {
            // The comparison is with the pictures in the build tree's System folder, not the empty
            // temporary one. Both sides are converted to ARGB32 so that a mere difference in image
            // format does not fail the comparison.
            const QImage file((TVN_SYSTEM_DIR + QStringLiteral("/Skin/img%1.png")).arg(n));
            QVERIFY(!file.isNull());
            QCOMPARE(TSetSkinFrm::thumbnailPicture(n).toImage().convertToFormat(QImage::Format_ARGB32),
                     file.convertToFormat(QImage::Format_ARGB32));
        }
    }

    void showingMarksTheStoredSkin_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("marker");
        QTest::newRow("skin 4") << QStringLiteral("4") << 4;
        QTest::newRow("skin 6") << QStringLiteral("6") << 6;
        // A stored index outside 1 to 6 is treated as skin 1.
        QTest::newRow("skin 9 counts as 1") << QStringLiteral("9") << 1;
        QTest::newRow("no settings file") << QString() << 1;
    }

    void showingMarksTheStoredSkin()
    {
        QFETCH(QString, stored);
        QFETCH(int, marker);
        // A null string marks the row without a settings file, so nothing is written for it.
        if (!stored.isNull())
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Skin"), QStringLiteral("index"), stored);
        // Only the expected skin's file exists, in magenta, so a magenta title proves that the
        // title loaded that file and no other.
        writeSkin(marker, Qt::magenta);
        TSetSkinFrm frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(visibleMarkers(frm), QList<int>{marker});
        // The title shows the stored skin's picture.
        QCOMPARE(frm.SetTitlefame1->imgtitle->pixmap().toImage().pixelColor(1, 1), QColor(Qt::magenta));
    }

    void clickingAThumbnail()
    {
        WriteSkinIndex(1);
        TSetSkinFrm frm;
        // The callback gets the clicked thumbnail, and its object name is recorded for each
        // preview.
        frm.setSkinShow([this](QLabel *thumbnail) { m_previews.append(thumbnail->objectName()); });
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        // img is indexed from zero, so img[3] is the fourth thumbnail, named "img4".
        QTest::mouseClick(frm.img[3], Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(m_previews, QStringList{QStringLiteral("img4")});
        QCOMPARE(visibleMarkers(frm), QList<int>{4});
        QCOMPARE(ReadSkinIndex(), 4);
        // No skin files exist in this test, so the title must show the very pixmap of the
        // thumbnail; an equal cacheKey shows they are the same pixmap.
        QCOMPARE(frm.SetTitlefame1->imgtitle->pixmap().cacheKey(), frm.img[3]->pixmap().cacheKey());

        // The current thumbnail again: the same number is written again.
        QTest::mouseClick(frm.img[3], Qt::LeftButton, {}, QPoint(20, 20));
        // Clicking the current thumbnail still calls the preview a second time.
        QCOMPARE(m_previews.size(), 2);
        QCOMPARE(ReadSkinIndex(), 4);

        // Hidden by its close button, shown again: the marker of the last choice.
        QTest::mouseClick(frm.SetTitlefame1->btnClose, Qt::LeftButton);
        QVERIFY(!frm.isVisible());
        frm.show();
        QCOMPARE(visibleMarkers(frm), QList<int>{4});
    }

    void settingsFileCannotBeWritten()
    {
        // A directory where the settings file should be: nothing can be stored there.
        QVERIFY(QDir().mkpath(SettingsFilePath()));
        TSetSkinFrm frm;
        frm.setSkinShow([this](QLabel *thumbnail) { m_previews.append(thumbnail->objectName()); });
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        const qint64 title = frm.SetTitlefame1->imgtitle->pixmap().cacheKey();

        try {
            // thumbnailClicked takes the skin number from 1, so 5 is the fifth thumbnail. The
            // AppError must leave the call before QFAIL is reached.
            frm.thumbnailClicked(5);
            QFAIL("no error raised");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unable to write to %1").arg(SettingsFilePath()));
        }
        // The bars were previewed and the marker moved; the title kept its picture.
        QCOMPARE(m_previews, QStringList{QStringLiteral("img5")});
        // The preview and the marker change before the write fails, and the stored index stays at
        // the default of 1.
        QCOMPARE(visibleMarkers(frm), QList<int>{5});
        QCOMPARE(frm.SetTitlefame1->imgtitle->pixmap().cacheKey(), title);
        QCOMPARE(ReadSkinIndex(), 1);
    }

private:
    // Writes a plain 16×8 picture of one colour as img<n>.png into the temporary Skin folder.
    void writeSkin(int n, QColor colour)
    {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(m_dir->filePath(QStringLiteral("System/Skin/img%1.png").arg(n))));
    }

    // isVisibleTo(ImgPan) judges each marker relative to the panel. The result lists the numbers,
    // from 1, of the markers that are shown.
    static QList<int> visibleMarkers(const TSetSkinFrm &frm)
    {
        QList<int> shown;
        for (int i = 0; i < 6; ++i) {
            if (frm.lb[i]->isVisibleTo(frm.ImgPan))
                shown.append(i + 1);
        }
        return shown;
    }

    // A scoped pointer lets init replace the folder before each test.
    QScopedPointer<QTemporaryDir> m_dir;
    QStringList m_previews;
};

QTEST_MAIN(TestSetSkinFrm)
#include "tst_setskinfrm.moc"
