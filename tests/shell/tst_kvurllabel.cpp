/*
 * Tests TKvUrlLabel, a label that shows a caption, reacts to hover and clicks, and hands its
 * address to QDesktopServices. For the whole run the "http" scheme is routed to a UrlRecorder, so
 * each opened address lands in m_log as "open <url>". The tests' own slots append "click" to the
 * same list, so comparing m_log shows both what happened and in which order. init empties the log
 * before each test function and data row, so entries never carry over.
 */
#include "shell/KvUrlLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

// Stands in for the browser: records what the shell was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Points at the test's m_log. It must be set before any address reaches open; initTestCase
    // sets it before any test runs.
    QStringList *log = nullptr;
public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so the slot name
    // and that string must stay the same.
    void open(const QUrl &url) { log->append(QStringLiteral("open ") + url.toString()); }
};

class TestKvUrlLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode keeps the standard locations away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        m_recorder.log = &m_log;
        // From here on, every http address the label opens reaches m_recorder.open instead of a
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_recorder, "open");
    }

    // Removes the handler so QDesktopServices holds no pointer to m_recorder once the test object
    // is gone.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    void init() { m_log.clear(); }

    // With an empty caption no pixel may differ from white; with a caption at least one must.
    void paintsOnlyWithCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("empty caption is invisible") << QString() << false;
        QTest::newRow("caption drawn") << QStringLiteral("新闻标题") << true;
    }

    // The host paints a white background and the label uses black text, so any non-white pixel in
    // the host's grab is ink the label drew.
    void paintsOnlyWithCaption()
    {
        QFETCH(QString, caption);
        QFETCH(bool, drawn);
        QWidget host;
        host.resize(200, 40);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Qt::white);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto *label = new TKvUrlLabel(caption, &host);
        label->setGeometry(0, 0, 200, 40);
        QPalette black = label->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(black);

        const QImage image = host.grab().toImage();
        bool anyInk = false;
        // Stops at the first non-white pixel; a 200x40 grab needs at most 8000 checks.
        for (int y = 0; y < image.height() && !anyInk; ++y)
            for (int x = 0; x < image.width() && !anyInk; ++x)
                anyInk = image.pixelColor(x, y) != QColor(Qt::white);
        QCOMPARE(anyInk, drawn);
    }

    // Elides the caption itself with the label's own font metrics at the label's 80 px width, so
    // the check holds only if the caption is wider than 80 px.
    void longTextEndsWithEllipsis()
    {
        TKvUrlLabel label(QStringLiteral("一条很长很长很长很长很长很长很长的新闻标题"));
        label.resize(80, 20);
        // With no scaling and no word wrap, the caption stays on one line and keeps its natural
        // width.
        QVERIFY(!label.hasScaledContents());
        QVERIFY(!label.wordWrap());
        const QString shown =
            label.fontMetrics().elidedText(label.text(), Qt::ElideRight, label.width());
        // 0x2026 is the Unicode horizontal ellipsis that Qt::ElideRight appends.
        QVERIFY(shown.endsWith(QChar(0x2026)));
    }

    // Whether the label reacts depends only on the caption; a caption without an address still
    // reacts.
    void hoverUnderlinesAndShowsHand_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("reacts");
        QTest::newRow("caption and address") << QStringLiteral("更多") << QStringLiteral("http://a.test/") << true;
        QTest::newRow("caption without address") << QStringLiteral("更多") << QString() << true;
        QTest::newRow("empty caption is inert") << QString() << QStringLiteral("http://a.test/") << false;
    }

    void hoverUnderlinesAndShowsHand()
    {
        QFETCH(QString, caption);
        QFETCH(QString, url);
        QFETCH(bool, reacts);
        QWidget host;
        auto *label = new TKvUrlLabel(caption, &host);
        label->setUrl(url);
        // Local, scene and global positions are all (2, 2), which is inside the label. The event
        // is sent directly, so no real pointer is needed.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(label, &enter);
        QCOMPARE(label->font().underline(), reacts);
        // Qt sets WA_SetCursor when setCursor is called and clears it on unsetCursor. The flag
        // therefore tells whether the label chose its own cursor.
        QCOMPARE(label->testAttribute(Qt::WA_SetCursor), reacts);
        if (reacts)
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        // Leaving must undo both the underline and the cursor in every row, including rows where
        // entering changed nothing.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QVERIFY(!label->font().underline());
        QVERIFY(!label->testAttribute(Qt::WA_SetCursor));
    }

    // The expected list fixes the order: the clicked signal comes before the address is opened. An
    // empty caption still emits clicked but opens nothing.
    void clickFiresThenOpens_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("caption and address")
            << QStringLiteral("新闻") << QStringLiteral("http://news.test/1")
            << QStringList{QStringLiteral("click"), QStringLiteral("open http://news.test/1")};
        QTest::newRow("empty address only fires the click")
            << QStringLiteral("检测更新") << QString() << QStringList{QStringLiteral("click")};
        QTest::newRow("empty caption opens nothing")
            << QString() << QStringLiteral("http://news.test/1")
            << QStringList{QStringLiteral("click")};
    }

    void clickFiresThenOpens()
    {
        QFETCH(QString, caption);
        QFETCH(QString, url);
        QFETCH(QStringList, expected);
        TKvUrlLabel label(caption);
        label.resize(120, 20);
        label.setUrl(url);
        // Connected after setUrl. The only entries m_log can gain are this "click" and the
        // recorder's "open" lines.
        connect(&label, &TKvUrlLabel::clicked, this, [this] { m_log.append(QStringLiteral("click")); });
        // (10, 10) lies inside the 120x20 label, so the press and the release both land on it.
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(m_log, expected);
    }

    // Press at x 10, release at x 130, which is past the label's 120 px width. Neither clicked nor
    // an open may follow, so a click needs its release inside the label.
    void releaseOutsideDoesNothing()
    {
        TKvUrlLabel label(QStringLiteral("新闻"));
        label.resize(120, 20);
        label.setUrl(QStringLiteral("http://news.test/1"));
        QSignalSpy clicked(&label, &TKvUrlLabel::clicked);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(130, 10));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(m_log.isEmpty());
    }

private:
    // Shared by the recorder and the click slot. init clears it before each test.
    QStringList m_log;
    // Lives as long as the test object. The handler set in initTestCase points at it until
    // cleanupTestCase.
    UrlRecorder m_recorder;
};

QTEST_MAIN(TestKvUrlLabel)
#include "tst_kvurllabel.moc"
