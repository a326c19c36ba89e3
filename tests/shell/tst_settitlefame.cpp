/*
 * Tests the title bar TSetTitlefame: the positions of its parts, a close button that closes the
 * parent window, dragging only while the left button is held, and loading the stored skin picture.
 * Dragging is checked through the TWindowDrag::SetSystemMove hook, which stands in for the window
 * system and can accept or refuse each move. When the hook refuses, the dialog must follow the
 * mouse itself. Unlike the skin window's tests, one temporary program folder serves the whole run,
 * so skin files written by one test stay for the next.
 */
#include "platform/core/AppError.h"
#include "shell/Common.h"
#include "shell/SetTitlefame.h"
#include "shell/WindowDrag.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestSetTitlefame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System/Skin")));
        SetProgramDirectory(m_dir.path());
    }

    void cleanupTestCase() { SetProgramDirectory(QString()); }

    void parts()
    {
        TSetTitlefame title;
        QCOMPARE(title.size(), QSize(355, 31));
        QCOMPARE(title.imgtitle->geometry(), QRect(0, 0, 355, 31));
        QVERIFY(title.imgtitle->hasScaledContents());
        QCOMPARE(title.btnClose->geometry(), QRect(317, 3, 35, 22));
        QCOMPARE(title.FormCaption->pos(), QPoint(10, 5));
        QCOMPARE(title.FormCaption->text(), QStringLiteral("窗体名"));
        QVERIFY(title.FormCaption->font().bold());
        QCOMPARE(title.FormCaption->font().pixelSize(), 14);
        QCOMPARE(title.FormCaption->palette().color(QPalette::WindowText), QColor(Qt::white));

        // A wider dialog keeps its close button at the right edge.
        title.show();
        // The close button stays 38 pixels from the right edge: 355 − 38 = 317 before, and 420 −
        // 38 = 382 after. The picture stretches to the new width.
        title.resize(420, 31);
        QVERIFY(QTest::qWaitForWindowExposed(&title));
        QCOMPARE(title.btnClose->geometry(), QRect(382, 3, 35, 22));
        QCOMPARE(title.imgtitle->geometry(), QRect(0, 0, 420, 31));
    }

    void closeButtonClosesTheDialog()
    {
        QWidget dialog(nullptr, Qt::FramelessWindowHint);
        auto *title = new TSetTitlefame(&dialog);
        title->setCaption(QStringLiteral("设置皮肤"));
        QCOMPARE(title->FormCaption->text(), QStringLiteral("设置皮肤"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(title->btnClose, Qt::LeftButton);
        // The button hides the title bar's parent window, not only the title bar itself.
        QVERIFY(!dialog.isVisible());
    }

    void dragsOnlyWithLeftButton_data()
    {
        QTest::addColumn<Qt::MouseButtons>("buttons");
        QTest::addColumn<int>("moves");
        QTest::newRow("left button held") << Qt::MouseButtons(Qt::LeftButton) << 1;
        QTest::newRow("right button held") << Qt::MouseButtons(Qt::RightButton) << 0;
        QTest::newRow("no button") << Qt::MouseButtons(Qt::NoButton) << 0;
    }

    void dragsOnlyWithLeftButton()
    {
        QFETCH(Qt::MouseButtons, buttons);
        QFETCH(int, moves);
        QWidget dialog;
        auto *title = new TSetTitlefame(&dialog);
        QSignalSpy started(title, &TSetTitlefame::systemMoveStarted);
        // The event goes straight to the picture label. Only a move with the left button held
        // emits systemMoveStarted, once.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 10), QPointF(50, 10), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(title->imgtitle, &move);
        QCOMPARE(started.count(), moves);
    }

    // The window system moves the dialog where it can; where it refuses (it returns false),
    // the dialog follows the mouse itself instead of staying put.
    void dragMovesTheDialog_data()
    {
        QTest::addColumn<bool>("systemMoves");
        QTest::newRow("window system moves it") << true;
        QTest::newRow("window system cannot") << false;
    }

    void dragMovesTheDialog()
    {
        QFETCH(bool, systemMoves);
        int asked = 0;
        // Every call is counted, and the hook's return value decides whether the window system is
        // taken to have moved the window.
        TWindowDrag::SetSystemMove([&](QWindow *) {
            ++asked;
            return systemMoves;
        });
        QWidget dialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
        dialog.resize(355, 200);
        auto *title = new TSetTitlefame(&dialog);
        dialog.move(100, 120);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        QSignalSpy started(title, &TSetTitlefame::systemMoveStarted);
        const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(50, 10), QPointF(global), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(title->imgtitle, &event);
        };
        // The grab point is the dialog's top-left corner plus the local position (50, 10) used in
        // every event.
        const QPoint grab = start + QPoint(50, 10);
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        // When the hook refuses, the first move asks once, and then the dialog follows the mouse:
        // it ends at start + (70, 50), the last offset from the grab point.
        send(QEvent::MouseMove, grab + QPoint(70, 50), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grab + QPoint(70, 50), Qt::LeftButton, Qt::NoButton);
        // Once the window follows the mouse it is not asked again in that drag; while the
        // window system moves it, no move reaches the window (here each one asks again).
        QCOMPARE(asked, systemMoves ? 2 : 1);
        QCOMPARE(started.count(), asked);
        // QTRY waits, because the window system may apply the new position only after the call
        // returns.
        QTRY_COMPARE(dialog.pos(), systemMoves ? start : start + QPoint(70, 50));

        // A move without the button moves nothing; the next drag asks again.
        const QPoint now = dialog.pos();
        send(QEvent::MouseMove, now + QPoint(5, 5), Qt::NoButton, Qt::NoButton);
        QCOMPARE(dialog.pos(), now);
        // The second drag grabs at now + (50, 10) and moves to now + (40, 0), an offset of (−10,
        // −10), which the dialog follows when the hook refuses.
        send(QEvent::MouseButtonPress, now + QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, now + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(asked, systemMoves ? 3 : 2);
        QTRY_COMPARE(dialog.pos(), systemMoves ? now : now + QPoint(-10, -10));
        send(QEvent::MouseButtonRelease, now + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
        // Clears the hook so that later tests do not call this lambda, whose captured variables
        // end with this function.
        TWindowDrag::SetSystemMove({});
    }

    void loadsTheSkinPicture_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("file");
        QTest::newRow("skin 3") << QStringLiteral("3") << 3;
        QTest::newRow("skin 9 counts as 1") << QStringLiteral("9") << 1;
        QTest::newRow("skin 0 counts as 1") << QStringLiteral("0") << 1;
        QTest::newRow("not a number counts as 1") << QStringLiteral("abc") << 1;
    }

    void loadsTheSkinPicture()
    {
        QFETCH(QString, index);
        QFETCH(int, file);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int n = 1; n <= 3; ++n) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(colours[n - 1]);
            // img1 to img3 are red, green and blue, and every row rewrites them in the shared
            // folder.
            QVERIFY(image.save(m_dir.filePath(QStringLiteral("System/Skin/img%1.png").arg(n))));
        }
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Skin"), QStringLiteral("index"), index);
        TSetTitlefame title;
        title.LoadSkin();
        // Index "3" gives blue. Indexes "9", "0" and "abc" fall back to skin 1, which gives red.
        QCOMPARE(title.imgtitle->pixmap().toImage().pixelColor(4, 4), colours[file - 1]);
    }

    void missingOrBrokenSkinPicture()
    {
        WriteSkinIndex(5);
        QFile::remove(m_dir.filePath(QStringLiteral("System/Skin/img5.png")));
        TSetTitlefame title;
        // With img5 missing, LoadSkin keeps the built-in picture and raises no error.
        const qint64 builtin = title.imgtitle->pixmap().cacheKey();
        title.LoadSkin();
        QCOMPARE(title.imgtitle->pixmap().cacheKey(), builtin);

        QFile broken(m_dir.filePath(QStringLiteral("System/Skin/img5.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        // A file that is not a picture raises AppError and leaves the built-in picture in place.
        QVERIFY_THROWS_EXCEPTION(AppError, title.LoadSkin());
        QCOMPARE(title.imgtitle->pixmap().cacheKey(), builtin);
        // Removes the broken file so that later tests sharing the folder do not see it.
        QFile::remove(broken.fileName());
    }

private:
    // Created with the test object and kept for the whole run, as all tests share it.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestSetTitlefame)
#include "tst_settitlefame.moc"
