/*
 * Qt Test suite for TKVSpeedButton. It checks the static placement arithmetic against tables of
 * sizes. It grabs the button's painting over a flat grey host and scans the pixels for the
 * picture, caption, frame shades and disabled copies. It drives selection through setGroupIndex
 * and setDefaultDown with real or synthetic mouse events. It also checks glyph file loading,
 * including the AppError thrown for a corrupt file, and the hover cursor. All tests share the
 * temporary directory m_dir for the PNGs they generate, and initTestCase runs first to switch
 * standard paths to test mode and confirm that directory exists.
 */
#include "platform/core/AppError.h"
#include "shell/KVSpeedButton.h"
#include "shell/UiFont.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A parent with a flat grey background, so whatever the button draws is measurable.
QWidget *greyHost(QWidget *owner = nullptr)
{
    // The caller owns the returned widget when owner is null; the tests wrap it in a
    // QScopedPointer, and buttons created as its children die with it.
    auto *host = new QWidget(owner);
    host->resize(200, 200);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    host->setPalette(palette);
    // Without auto-fill the Window colour would not be painted, so pixels the button leaves alone
    // would not read as 128 grey.
    host->setAutoFillBackground(true);
    return host;
}

// Writes a solid single-colour image so a scan can find exactly where the picture landed by
// matching that colour.
QString writePng(const QString &dir, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

// Expected channel value of black at the given alpha over base, in integer maths: for base 128 and
// alpha 15, 128 * 240 / 255 = 120.
int blackOver(int base, int alpha)
{
    return base * (255 - alpha) / 255;
}

// Expected channel value of white at the given alpha over base: for base 128 and alpha 50, 128 +
// 127 * 50 / 255 = 128 + 24 = 152.
int whiteOver(int base, int alpha)
{
    return base + (255 - base) * alpha / 255;
}

void enter(QWidget *widget)
{
    // The local, scene and global points are all (5, 5); the event goes straight to the widget, so
    // no real pointer or shown window is needed for hover state.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestKVSpeedButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QTest calls this before any test function, so test-mode paths are in place before
        // buttons are built.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void placement_data()
    {
        // Each row gives sizes and a layout code; the expected positions follow the rule that free
        // space is split with (free + 1) / 2, using C++ division that truncates toward zero.
        QTest::addColumn<QSize>("button");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QPoint>("picturePos");
        QTest::addColumn<QPoint>("textPos");

        // Layout 2 stacks picture, 4 spacing and caption: 48 + 4 + 20 = 72, and (85 - 72 + 1) / 2
        // = 7 for the picture top, so the caption starts at 7 + 48 + 4 = 59; x is (85 - 48 + 1) /
        // 2 = 19 and (85 - 42 + 1) / 2 = 22.
        QTest::newRow("page button, picture above caption")
            << QSize(85, 85) << QSize(48, 48) << QSize(42, 20) << 2 << QPoint(19, 7)
            << QPoint(22, 59);
        // An empty caption adds no spacing: the text sits at 6 + 20 = 26, and its zero height
        // centres at (35 + 1) / 2 = 18.
        QTest::newRow("window button without caption")
            << QSize(32, 35) << QSize(20, 20) << QSize(0, 0) << 0 << QPoint(6, 8)
            << QPoint(26, 18);
        // Width 16 + 4 + 30 = 50 leaves 50 free, so the picture starts at 25 and the text at 25 +
        // 16 + 4 = 45.
        QTest::newRow("picture left") << QSize(100, 40) << QSize(16, 16) << QSize(30, 14) << 0
                                      << QPoint(25, 12) << QPoint(45, 13);
        QTest::newRow("picture right") << QSize(100, 40) << QSize(16, 16) << QSize(30, 14) << 1
                                       << QPoint(59, 12) << QPoint(25, 13);
        // Mirrored stack: the odd leftover pixel stays on the picture's side, so the caption
        // starts at 6 and the picture at 6 + 20 + 4 = 30.
        QTest::newRow("picture below") << QSize(85, 85) << QSize(48, 48) << QSize(42, 20) << 3
                                       << QPoint(19, 30) << QPoint(22, 6);
        // With a zero-size picture the spacing is dropped, so the caption centres alone at (85 -
        // 20 + 1) / 2 = 33 and the empty picture sits at that same y.
        QTest::newRow("caption only, no spacing")
            << QSize(85, 85) << QSize(0, 0) << QSize(42, 20) << 2 << QPoint(43, 33)
            << QPoint(22, 33);
        // (20 - 30 + 1) / 2 = -9 / 2 = -4 in C++, not -5, and the empty text follows at -4 + 30 =
        // 26.
        QTest::newRow("picture larger than button truncates toward zero")
            << QSize(20, 20) << QSize(30, 30) << QSize(0, 0) << 0 << QPoint(-4, -4)
            << QPoint(26, 10);
    }

    void placement()
    {
        QFETCH(QSize, button);
        QFETCH(QSize, picture);
        QFETCH(QSize, text);
        QFETCH(int, layout);
        QFETCH(QPoint, picturePos);
        QFETCH(QPoint, textPos);
        // The last argument is the spacing between picture and caption used in every row above.
        const auto at = TKVSpeedButton::computePlacement(button, picture, text, layout, 4);
        QCOMPARE(at.picture, picturePos);
        QCOMPARE(at.text.topLeft(), textPos);
        // The text rectangle keeps the measured caption size; only its corner is placed.
        QCOMPARE(at.text.size(), text);
    }

    // The page button of the main window, painted: picture at (19, 7), caption from y = 59.
    void paintsPageButtonLayout()
    {
        QScopedPointer<QWidget> host(greyHost());
        auto *button = new TKVSpeedButton(host.data());
        button->setGeometry(10, 10, 85, 85);
        button->setButtonLayout(TKVSpeedButton::blGlyphTop);
        button->setGlyph(writePng(m_dir.path(), QStringLiteral("page.png"), {48, 48}, Qt::red));
        button->setCaption(QStringLiteral("工具箱"));
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        button->setPalette(palette);
        // A caption 20 pixels high, as in the example.
        int pixelSize = 8;
        // Searches pixel sizes 8 to 39 for one whose caption measures 20 high, so the expected
        // positions from the placement table apply on this machine's fonts.
        for (; pixelSize < 40; ++pixelSize) {
            QFont font = UiFont(pixelSize);
            // Without antialiasing, caption pixels come out in exactly the WindowText colour, so
            // the exact colour match below finds them.
            font.setStyleStrategy(QFont::NoAntialias);
            button->setFont(font);
            if (button->captionSize().height() == 20)
                break;
        }
        // Reaching 40 means the loop never broke, so the 20-pixel premise cannot hold here.
        if (pixelSize == 40)
            QSKIP("no font size gives a 20-pixel caption here");
        QCOMPARE(button->placement().picture, QPoint(19, 7));
        QCOMPARE(button->placement().text.top(), 59);

        const QImage image = host->grab().toImage();
        QRect red, blue;
        // Coordinates are relative to the button, which sits at (10, 10) inside the host.
        for (int y = 0; y < 85; ++y) {
            for (int x = 0; x < 85; ++x) {
                const QColor c = image.pixelColor(10 + x, 10 + y);
                if (c == QColor(Qt::red))
                    red |= QRect(x, y, 1, 1);
                else if (c == QColor(0, 0, 255))
                    blue |= QRect(x, y, 1, 1);
            }
        }
        // An exact rectangle shows the picture is drawn unscaled at its placement and that no
        // other pixel is pure red.
        QCOMPARE(red, QRect(19, 7, 48, 48));
        QVERIFY(!blue.isEmpty());
        // Some caption pixels must exist and lie within rows 59 to 78.
        QVERIFY2(blue.top() >= 59 && blue.bottom() < 59 + 20,
                 qPrintable(QStringLiteral("caption rows %1..%2").arg(blue.top()).arg(blue.bottom())));
    }

    void frameAlpha_data()
    {
        QTest::addColumn<QString>("state");
        // The four alphas are, in order, the outer black outline, the second black outline, the
        // white inner fill and the white inner outline.
        QTest::addColumn<QList<int>>("alphas");
        QTest::newRow("mouse over") << QStringLiteral("hover") << QList<int>{15, 40, 50, 90};
        QTest::newRow("selected, mouse away")
            << QStringLiteral("selected") << QList<int>{20, 60, 70, 120};
        QTest::newRow("selected, mouse over")
            << QStringLiteral("selected+hover") << QList<int>{15, 40, 50, 90};
        // A grouped button that is neither selected nor hovered draws no frame, so every sample
        // should stay 128.
        QTest::newRow("up") << QStringLiteral("up") << QList<int>{0, 0, 0, 0};
    }

    void frameAlpha()
    {
        QFETCH(QString, state);
        QFETCH(QList<int>, alphas);
        QScopedPointer<QWidget> host(greyHost());
        auto *button = new TKVSpeedButton(host.data());
        button->setGeometry(10, 10, 85, 85);
        // A group index is needed, since the selection test shows an ungrouped button refuses
        // setDefaultDown.
        button->setGroupIndex(1);
        if (state.contains(QLatin1String("selected")))
            button->setDefaultDown(true);
        if (state.contains(QLatin1String("hover")))
            enter(button);

        const QImage image = host->grab().toImage();
        // Samples run along the button's row 42; the grey is neutral and black or white over it
        // stays neutral, so checking the red channel alone is enough.
        const auto at = [&](int x) { return image.pixelColor(10 + x, 10 + 42); };
        const int g = 128;
        // Allows 2 levels of rounding difference between the painter's blending and the integer
        // formulas.
        const auto near = [](int actual, int expected) { return qAbs(actual - expected) <= 2; };
        // Outer outline, black a1 on row/column 1.
        QVERIFY2(near(at(1).red(), blackOver(g, alphas[0])), qPrintable(at(1).name()));
        // Second outline, black a2, two pixels further in.
        QVERIFY2(near(at(3).red(), blackOver(g, alphas[1])), qPrintable(at(3).name()));
        // Inner rectangle: its white a4 outline over its white a3 fill.
        QVERIFY2(near(at(5).red(), whiteOver(whiteOver(g, alphas[2]), alphas[3])),
                 qPrintable(at(5).name()));
        // Its inside: the white a3 fill alone.
        QVERIFY2(near(at(40).red(), whiteOver(g, alphas[2])), qPrintable(at(40).name()));
        // Nothing outside the frame.
        QCOMPARE(at(0).red(), g);
        // Column 2 lies between the two outlines and must stay untouched grey.
        QCOMPARE(image.pixelColor(10 + 2, 10 + 42).red(), g);
    }

    void groupReleasesOtherSelectedButtonOnSameParent()
    {
        // other is a second parent, so elsewhere shows that selection does not reach across
        // parents.
        QWidget parent, other;
        auto *a = new TKVSpeedButton(&parent);
        auto *b = new TKVSpeedButton(&parent);
        auto *plain = new TKVSpeedButton(&parent);
        auto *otherGroup = new TKVSpeedButton(&parent);
        auto *elsewhere = new TKVSpeedButton(&other);
        for (TKVSpeedButton *button : {a, b, plain, otherGroup, elsewhere})
            button->resize(85, 85);
        a->setGroupIndex(1);
        b->setGroupIndex(1);
        otherGroup->setGroupIndex(2);
        elsewhere->setGroupIndex(1);
        a->setDefaultDown(true);
        otherGroup->setDefaultDown(true);
        elsewhere->setDefaultDown(true);
        plain->setDefaultDown(true); // not grouped: cannot be selected
        // plain keeps group index 0, and setDefaultDown has no effect on it.
        QVERIFY(!plain->DefaultDown());

        QSignalSpy clicked(b, &TKVSpeedButton::clicked);
        // Clicking b releases only a, which shares both the parent and group 1; otherGroup (group
        // 2) and elsewhere (another parent) stay selected.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(b->DefaultDown());
        QCOMPARE(b->State(), TKVSpeedButton::bsDown);
        QVERIFY(!a->DefaultDown());
        QCOMPARE(a->State(), TKVSpeedButton::bsUp);
        QVERIFY(otherGroup->DefaultDown());
        QVERIFY(elsewhere->DefaultDown());
        QCOMPARE(plain->State(), TKVSpeedButton::bsUp);
    }

    void clickSelectedAgainFiresAndStaysSelected()
    {
        QWidget parent;
        auto *a = new TKVSpeedButton(&parent);
        a->resize(85, 85);
        a->setGroupIndex(1);
        a->setDefaultDown(true);
        QSignalSpy clicked(a, &TKVSpeedButton::clicked);
        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(40, 40));
        // The second click is on the already-selected button: it still emits clicked and the
        // button remains down.
        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(clicked.count(), 2);
        QVERIFY(a->DefaultDown());
        QCOMPARE(a->State(), TKVSpeedButton::bsDown);
    }

    void releaseRules_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("click");
        // Shows the hit rule on an 85 by 85 button: x 0 to 84 and y 0 to 85 count, so the bottom
        // edge row is accepted while the right edge column is not.
        QTest::newRow("inside") << QPoint(40, 40) << true;
        QTest::newRow("last column") << QPoint(84, 40) << true;
        QTest::newRow("bottom edge row counts") << QPoint(40, 85) << true;
        QTest::newRow("right edge column does not") << QPoint(85, 40) << false;
        QTest::newRow("below the bottom edge") << QPoint(40, 86) << false;
        QTest::newRow("left of it") << QPoint(-1, 40) << false;
        QTest::newRow("above it") << QPoint(40, -1) << false;
    }

    void releaseRules()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, click);
        QWidget parent;
        auto *selected = new TKVSpeedButton(&parent);
        auto *grouped = new TKVSpeedButton(&parent);
        auto *single = new TKVSpeedButton(&parent);
        for (TKVSpeedButton *button : {selected, grouped, single})
            button->resize(85, 85);
        selected->setGroupIndex(1);
        grouped->setGroupIndex(1);
        selected->setDefaultDown(true);

        QSignalSpy groupedClicks(grouped, &TKVSpeedButton::clicked);
        QTest::mousePress(grouped, Qt::LeftButton, {}, QPoint(40, 40));
        // Pressing a grouped button shows it down at once, before any release decides the click.
        QCOMPARE(grouped->State(), TKVSpeedButton::bsDown);
        QTest::mouseRelease(grouped, Qt::LeftButton, {}, release);
        QCOMPARE(groupedClicks.count(), click ? 1 : 0);
        QCOMPARE(grouped->DefaultDown(), click);
        // A release outside leaves the earlier selection in place and returns the pressed button
        // to bsUp.
        QCOMPARE(selected->DefaultDown(), !click);
        QCOMPARE(grouped->State(), click ? TKVSpeedButton::bsDown : TKVSpeedButton::bsUp);

        QSignalSpy singleClicks(single, &TKVSpeedButton::clicked);
        QTest::mousePress(single, Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseRelease(single, Qt::LeftButton, {}, release);
        QCOMPARE(singleClicks.count(), click ? 1 : 0);
        // An ungrouped button never stays down after release, whether or not it clicked.
        QCOMPARE(single->State(), TKVSpeedButton::bsUp);
    }

    void rightButtonAndDisabledDoNothing()
    {
        QWidget parent;
        auto *button = new TKVSpeedButton(&parent);
        button->resize(85, 85);
        QSignalSpy clicked(button, &TKVSpeedButton::clicked);
        // The right click is sent while the button is still enabled, so it is the button choice
        // alone that yields no signal.
        QTest::mouseClick(button, Qt::RightButton, {}, QPoint(40, 40));
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(clicked.count(), 0);
    }

    void doubleClickCountsAsAnotherPress()
    {
        QWidget parent;
        auto *button = new TKVSpeedButton(&parent);
        button->resize(85, 85);
        QSignalSpy clicked(button, &TKVSpeedButton::clicked);
        const QPointF at(40, 40);
        // Events are built by hand so the double-click event arrives on its own, exactly as Qt's
        // press, release, double-click, release sequence.
        const auto send = [&](QEvent::Type type) {
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
        // The double-click acts as a second press, so its release gives the second click.
        QCOMPARE(clicked.count(), 2);
    }

    void disabledCaptionDrawnTwice()
    {
        QScopedPointer<QWidget> host(greyHost());
        auto *button = new TKVSpeedButton(host.data());
        button->setGeometry(10, 10, 85, 85);
        // With no frame, no frame shade can be mistaken for the palette colours being matched.
        button->setDrawFrame(false);
        button->setCaption(QStringLiteral("工"));
        QFont font = UiFont(30);
        font.setStyleStrategy(QFont::NoAntialias);
        button->setFont(font);
        QPalette palette = button->palette();
        const QColor light(255, 255, 0), dark(0, 0, 255), text(255, 0, 0);
        // The same colours go into every colour group, so the disabled state cannot pick up
        // different palette colours.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Light, light);
            palette.setColor(group, QPalette::Dark, dark);
            palette.setColor(group, QPalette::WindowText, text);
        }
        button->setPalette(palette);

        // Bounding boxes of the pixels that exactly match each of the three colours, relative to
        // the button.
        const auto boxes = [&](QRect &lightBox, QRect &darkBox, QRect &textBox) {
            const QImage image = host->grab().toImage();
            lightBox = darkBox = textBox = QRect();
            for (int y = 0; y < 85; ++y) {
                for (int x = 0; x < 85; ++x) {
                    const QColor c = image.pixelColor(10 + x, 10 + y);
                    if (c == light)
                        lightBox |= QRect(x, y, 1, 1);
                    else if (c == dark)
                        darkBox |= QRect(x, y, 1, 1);
                    else if (c == text)
                        textBox |= QRect(x, y, 1, 1);
                }
            }
        };
        QRect lightBox, darkBox, textBox;
        boxes(lightBox, darkBox, textBox);
        // Enabled, the caption uses only WindowText and no Light or Dark pixels.
        QVERIFY(lightBox.isEmpty() && darkBox.isEmpty());
        QVERIFY(!textBox.isEmpty());

        button->setEnabled(false);
        boxes(lightBox, darkBox, textBox);
        // Disabled, the caption appears only as a Light copy and a Dark copy and no longer in
        // WindowText.
        QVERIFY(textBox.isEmpty());
        QVERIFY(!darkBox.isEmpty());
        QVERIFY(!lightBox.isEmpty());
        // The highlight copy lies one pixel right and down of the shadow copy.
        QCOMPARE(lightBox.bottomRight(), darkBox.bottomRight() + QPoint(1, 1));
        QCOMPARE(button->State(), TKVSpeedButton::bsDisabled);
    }

    void glyphFiles()
    {
        TKVSpeedButton button;
        // A missing file is not an error: the glyph name stays empty and no picture is loaded.
        button.setGlyph(m_dir.filePath(QStringLiteral("missing.png")));
        QVERIFY(button.Glyph().isEmpty());
        QVERIFY(button.GlyphPicture().isNull());

        const QString good = writePng(m_dir.path(), QStringLiteral("Good.png"), {20, 10}, Qt::green);
        button.setGlyph(good);
        QCOMPARE(button.Glyph(), good);
        QCOMPARE(button.GlyphPicture().size(), QSize(20, 10));

        // The same name in other letters does not load again.
        writePng(m_dir.path(), QStringLiteral("GOOD.PNG"), {30, 30}, Qt::green);
        button.setGlyph(m_dir.filePath(QStringLiteral("GOOD.PNG")));
        QCOMPARE(button.GlyphPicture().size(), QSize(20, 10));

        QFile corrupt(m_dir.filePath(QStringLiteral("corrupt.png")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        // The file starts like a PNG but holds no image.
        corrupt.write("\x89PNG\r\n\x1a\nthis is no picture");
        corrupt.close();
        QVERIFY_THROWS_EXCEPTION(AppError, button.setGlyph(corrupt.fileName()));
        // After the failed load the button keeps the previous glyph path.
        QCOMPARE(button.Glyph(), good);
    }

    void handCursorWithoutFrame_data()
    {
        QTest::addColumn<bool>("drawFrame");
        QTest::newRow("frame drawn") << true;
        QTest::newRow("no frame") << false;
    }

    void handCursorWithoutFrame()
    {
        QFETCH(bool, drawFrame);
        QWidget parent;
        auto *button = new TKVSpeedButton(&parent);
        button->setDrawFrame(drawFrame);
        enter(button);
        QVERIFY(button->MouseInControl());
        // Only a frameless button sets its own cursor on hover, and that cursor is the pointing
        // hand.
        QCOMPARE(button->testAttribute(Qt::WA_SetCursor), !drawFrame);
        if (!drawFrame)
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        leave(button);
        QVERIFY(!button->MouseInControl());
        // Leaving clears the cursor attribute in both rows, so the parent's cursor applies again.
        QVERIFY(!button->testAttribute(Qt::WA_SetCursor));
    }

private:
    // Shared by every test for the PNG files they generate.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestKVSpeedButton)
#include "tst_kvspeedbutton.moc"
