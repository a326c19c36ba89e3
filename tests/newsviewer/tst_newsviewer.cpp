/*
 * Drives the news window TNewSendFrm end to end against a local QHttpServer: its fixed layout and
 * offline notice, showing the web page only while the configured address is reachable, and how the
 * periodic check, the refresh link (mouse, keyboard, assistive technology) and new-window links
 * behave. Each test writes the settings file before building the form, so the form reads whatever
 * address the test set last. init gives every test a fresh settings file and a fresh server that
 * stays down until start(); cleanup fails the test if any message reached the error handler. Page
 * state is read back by running script inside the loaded page.
 */
#include "core/CoreCommon.h"
#include "newsviewer/Guarded.h"
#include "newsviewer/LinkLabel.h"
#include "newsviewer/NewSendFrm.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDesktopServices>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

// Milliseconds to wait for a page load or a script result.
constexpr int kLoadTimeout = 20000;

// The page styles its own body with an 8px margin and a red border, so a zero margin or no border
// read back later can only come from the viewer.
const QByteArray kNewsPage
    = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>news</title>"
                        "<style>body { margin: 8px; border: 3px solid red; }</style></head>"
                        "<body><p>建筑精选</p></body></html>");

// A news list whose headlines open new windows, as the real news page's do: a headline over
// the top left corner, a link of another scheme beside it, and a window the page opens by
// itself once loaded.
const QByteArray kLinksPage = QByteArrayLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>links</title><style>"
    "body { margin: 0 } a { display: block; position: absolute; top: 0; width: 200px;"
    " height: 100px; font-size: 30px }</style></head><body>"
    "<a id=\"lead\" style=\"left: 0\" target=\"_blank\" href=\"/story?id=1\">头条</a>"
    "<a id=\"file\" style=\"left: 300px\" target=\"_blank\" href=\"file:///etc/hostname\">文件</a>"
    "<script>window.onload = function () { window.open('/popup', '_blank'); };</script>"
    "</body></html>");

// Records the addresses the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    // Called by QDesktopServices through the slot name "open" registered for each scheme.
    void open(const QUrl &url) { opened.append(url.toString()); }

public:
    // Addresses in the order the desktop was asked to open them.
    QStringList opened;
};

// The news server: one page at "/" and "/news", a redirect to it at "/moved", the headline
// list at "/links". It can go away and come back on the same port.
class NewsServer
{
public:
    // Routes are registered once here; the server listens only after start().
    NewsServer()
    {
        const auto page = [] {
            return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), kNewsPage);
        };
        m_http.route(QStringLiteral("/"), page);
        m_http.route(QStringLiteral("/news"), page);
        m_http.route(QStringLiteral("/links"), [] {
            return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), kLinksPage);
        });
        // "/moved" answers 302 Found with a Location pointing at /news on this same port.
        m_http.route(QStringLiteral("/moved"), [this] {
            QHttpServerResponse moved(QHttpServerResponder::StatusCode::Found);
            moved.setHeader(QByteArrayLiteral("Location"), address("/news").toUtf8());
            return moved;
        });
        // A port that was free a moment ago; the server is down until start().
        QTcpServer probe;
        // The probe listener closes when it leaves scope, leaving a port that was free; if another
        // process takes it first, start() returns false.
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_port = probe.serverPort();
    }

    bool start()
    {
        // Listening again on the same port after stop() brings the server back at the address the
        // viewer already holds.
        if (!m_tcp.listen(QHostAddress::LocalHost, m_port))
            return false;
        // The HTTP server is bound to m_tcp once and stays bound across stop() and start().
        if (!m_bound) {
            m_http.bind(&m_tcp);
            m_bound = true;
        }
        return true;
    }
    // Closing the listener refuses new connections; the routes stay registered.
    void stop() { m_tcp.close(); }

    QString address(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }

private:
    QHttpServer m_http;
    QTcpServer m_tcp;
    // Stays 0 when no free port was found.
    quint16 m_port = 0;
    // Keeps bind from being called a second time after a restart.
    bool m_bound = false;
};

// What the page's body looks like, read back through the page's own script engine.
struct BodyLook
{
    // False when the script result never arrived in time or did not parse to a non-empty JSON
    // object.
    bool ok = false;
    QString scroll; // attribute `scroll`, "<none>" when absent
    QString margin; // inline style margin
    QString border; // inline style border-style
    QString computedMargin;
    QString title;
    QString href;
};

BodyLook readBody(QWebEngineView *view)
{
    // Shared pointers keep the result alive for the callback even if readBody has already returned
    // on time-out.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    // The script hands back one JSON string; a field that is null, such as a missing scroll
    // attribute, stays a JSON null.
    view->page()->runJavaScript(
        QStringLiteral("JSON.stringify({"
                       " scroll: document.body ? document.body.getAttribute('scroll') : null,"
                       " margin: document.body ? document.body.style.margin : null,"
                       " border: document.body ? document.body.style.borderStyle : null,"
                       " computedMargin: document.body ?"
                       "   getComputedStyle(document.body).marginTop : null,"
                       " title: document.title, href: location.href })"),
        [result, done](const QVariant &value) {
            *result = value;
            *done = true;
        });
    BodyLook look;
    // runJavaScript answers asynchronously, so the event loop is spun until the callback has run.
    if (!QTest::qWaitFor([done] { return *done; }, kLoadTimeout))
        return look;
    const QJsonObject o = QJsonDocument::fromJson(result->toString().toUtf8()).object();
    look.ok = !o.isEmpty();
    look.scroll = o.value(QLatin1String("scroll")).toString(QStringLiteral("<none>"));
    look.margin = o.value(QLatin1String("margin")).toString();
    look.border = o.value(QLatin1String("border")).toString();
    look.computedMargin = o.value(QLatin1String("computedMargin")).toString();
    look.title = o.value(QLatin1String("title")).toString();
    look.href = o.value(QLatin1String("href")).toString();
    return look;
}

bool showsPage(const TNewSendFrm &frm)
{
    // isHidden reflects the form's own show or hide of the panel, not whether the window is on
    // screen, so it can be checked right after show().
    return !frm.Panel1->isHidden();
}

// Exactly one of the two panels is shown, whichever it is.
bool onePanelShown(const TNewSendFrm &frm)
{
    // True when exactly one panel is hidden, never both or neither.
    return frm.Panel1->isHidden() != frm.Panel2->isHidden();
}

} // namespace

class TestNewsViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_errors.clear();
        newsviewer::setErrorHandler(
            [this](QWidget *, const QString &message) { m_errors.append(message); });
        m_settings = m_dir.filePath(QStringLiteral("NewSendConfig.ini"));
        // Removing the old file first leaves only what this test writes.
        QFile::remove(m_settings);
        writeSettings(QStringLiteral("Title"), QStringLiteral("KVMessage"),
                      QStringLiteral("建筑精选"));
        // Each test gets a new server on a newly found port, down until the test calls start().
        m_server = std::make_unique<NewsServer>();
    }

    void cleanup()
    {
        m_server.reset();
        newsviewer::setErrorHandler({});
        // Any message sent to the error handler fails the test and lists every message.
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    }

    void windowAndNoticeLayout()
    {
        // An empty address keeps the window on the notice.
        setNewsPath(QString());
        TNewSendFrm frm(m_settings);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        QCOMPARE(frm.objectName(), QStringLiteral("NewSendFrm"));
        // Size, minimum and maximum all equal, so the window cannot be resized.
        QCOMPARE(frm.size(), QSize(702, 411));
        QCOMPARE(frm.minimumSize(), QSize(702, 411));
        QCOMPARE(frm.maximumSize(), QSize(702, 411));
        const Qt::WindowFlags flags = frm.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        const QPoint centre = frm.screen()->availableGeometry().center();
        // The window centre may be off the screen's available centre by up to 2 pixels in total.
        QVERIFY2(
            (frm.geometry().center() - centre).manhattanLength() <= 2,
            qPrintable(
                QStringLiteral("window at %1,%2").arg(frm.geometry().x()).arg(frm.geometry().y())));

        for (QWidget *panel : {frm.Panel1, frm.Panel2}) {
            QCOMPARE(panel->geometry(), QRect(0, 0, 702, 411));
            QVERIFY(panel->autoFillBackground());
            QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::white));
        }
        QCOMPARE(frm.NewsWeb->parentWidget(), frm.Panel1);
        // The web view is 721 wide inside the 702-wide panel, so its right edge extends past the
        // panel.
        QCOMPARE(frm.NewsWeb->geometry(), QRect(0, 0, 721, 411));
        QCOMPARE(frm.Image2->geometry(), QRect(136, 96, 129, 145));
        QCOMPARE(frm.Image2->pixmap().size(), QSize(129, 145));
        // The reachability check runs every 5000 ms and is already running after show().
        QCOMPARE(frm.tmrInternet->interval(), 5000);
        QVERIFY(frm.tmrInternet->isActive());

        // The labels of the notice: text, place, font and colour.
        struct Expected
        {
            QLabel *label;
            const char *name;
            QString text;
            QPoint pos;
            bool link;
        };
        // Positions are in Panel2 coordinates; only the refresh link Label7 is underlined, blue
        // and shows a pointing hand.
        const Expected labels[] = {
            {frm.Label2,
             "Label2",
             QStringLiteral("网络不给力，请检查网络连接。"),
             {312, 128},
             false},
            {frm.Label5, "Label5", QStringLiteral("您可以点击"), {312, 168}, false},
            {frm.Label7, "Label7", QStringLiteral("刷新"), {393, 168}, true},
            {frm.Label8, "Label8", QStringLiteral("或稍后再试。"), {429, 168}, false},
        };
        for (const Expected &e : labels) {
            QCOMPARE(e.label->objectName(), QLatin1String(e.name));
            QCOMPARE(e.label->parentWidget(), frm.Panel2);
            QCOMPARE(e.label->text(), e.text);
            QCOMPARE(e.label->pos(), e.pos);
            QCOMPARE(e.label->font().pixelSize(), 14);
            QVERIFY(e.label->font().bold());
            QVERIFY(e.label->font().families().contains(QStringLiteral("微软雅黑")));
            QCOMPARE(e.label->font().underline(), e.link);
            QCOMPARE(e.label->palette().color(QPalette::WindowText),
                     e.link ? QColor(Qt::blue) : QColor(Qt::black));
            QCOMPARE(e.label->cursor().shape(), e.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
        // The second line reads as one sentence: no label runs into the next.
        QVERIFY(frm.Label5->geometry().right() < frm.Label7->x());
        QVERIFY(frm.Label7->geometry().right() < frm.Label8->x());

        // What the notice draws: white ground, the picture, blue link text, black text.
        const QImage shot = frm.Panel2->grab().toImage();
        // Point (20, 20) lies outside the picture and the labels, so it shows the white ground.
        QCOMPARE(shot.pixelColor(20, 20), QColor(Qt::white));
        // Any opaque non-white pixel inside the picture's rectangle shows the picture was drawn.
        QVERIFY(hasPixel(shot, frm.Image2->geometry(),
                         [](QColor c) { return c != QColor(Qt::white) && c.alpha() == 255; }));
        QVERIFY(hasPixel(shot, frm.Label7->geometry(), [](QColor c) {
            return c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }));
        QVERIFY(hasPixel(shot, frm.Label2->geometry(),
                         [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }));
    }

    void unreachableStartShowsNotice_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("settingsFile");
        QTest::newRow("server down") << QStringLiteral("news") << true;
        QTest::newRow("empty address") << QString() << true;
        QTest::newRow("no host") << QStringLiteral("news.html") << true;
        QTest::newRow("malformed") << QStringLiteral("http://127.0.0.1:99999/") << true;
        QTest::newRow("not an address") << QStringLiteral("http://[zz/") << true;
        QTest::newRow("no settings file") << QString() << false;
    }

    void unreachableStartShowsNotice()
    {
        QFETCH(QString, path);
        QFETCH(bool, settingsFile);
        // The server's port is known only after init, so the row carries the marker "news" instead
        // of an address.
        if (path == QLatin1String("news"))
            path = m_server->address("/news");
        setNewsPath(path);
        if (!settingsFile)
            QVERIFY(QFile::remove(m_settings));

        TNewSendFrm frm(m_settings);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QVERIFY(onePanelShown(frm));
        QVERIFY(!showsPage(frm));
        // Without a settings file the title is empty, while every other row reads it from the
        // file.
        QCOMPARE(frm.windowTitle(), settingsFile ? QStringLiteral("建筑精选") : QString());
        QVERIFY(!frm.IsNewsReachable());
    }

    void reachableStartShowsStyledPage_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("page") << QByteArray("/news");
        QTest::newRow("server root written without a slash") << QByteArray("");
        QTest::newRow("query holding a comma") << QByteArray("/news?ids=1,2");
    }

    void reachableStartShowsStyledPage()
    {
        QFETCH(QByteArray, path);
        QVERIFY(m_server->start());
        // Written by hand, as the shipped file is: values are not quoted.
        QFile ini(m_settings);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written raw so the address stays unquoted, comma and all.
        ini.write("[Title]\nKVMessage=建筑精选\n\n[NewsPath]\npath="
                  + m_server->address(path.constData()).toUtf8() + "\n");
        ini.close();

        TNewSendFrm frm(m_settings);
        QSignalSpy loaded(frm.NewsWeb, &QWebEngineView::loadFinished);
        frm.show();
        // The page panel shows right after show(), before loading has finished.
        QVERIFY(showsPage(frm));
        QVERIFY(onePanelShown(frm));
        QCOMPARE(frm.windowTitle(), QStringLiteral("建筑精选"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);

        const BodyLook look = readBody(frm.NewsWeb);
        QVERIFY(look.ok);
        QCOMPARE(look.title, QStringLiteral("news"));
        // The viewer gives the body scroll="no", an inline margin of 0 and no border, overriding
        // the page's own 8px margin and red border.
        QCOMPARE(look.scroll, QStringLiteral("no"));
        QCOMPARE(look.margin, QStringLiteral("0px"));
        QCOMPARE(look.border, QStringLiteral("none"));
        QCOMPARE(look.computedMargin, QStringLiteral("0px"));
    }

    // A headline that opens a new window goes to the user's browser; other schemes and
    // windows the page opens by itself go nowhere.
    void headlineOpensInTheBrowser()
    {
        UrlRecorder browser;
        // Each registered scheme sends QDesktopServices::openUrl to the recorder instead of a real
        // browser.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &browser, "open");
        QVERIFY(m_server->start());
        setNewsPath(m_server->address("/links"));
        TNewSendFrm frm(m_settings);
        QSignalSpy loaded(frm.NewsWeb, &QWebEngineView::loadFinished);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(readBody(frm.NewsWeb).title, QStringLiteral("links"));
        // Gives the page's onload window.open time to run; that window must open nothing.
        QTest::qWait(300);
        QCOMPARE(browser.opened, QStringList());

        // Mouse events must go to the web view's render widget, which it exposes as its focus
        // proxy.
        QWidget *surface = frm.NewsWeb->focusProxy();
        QVERIFY(surface);
        // (400, 50) hits the file: link, which must open nothing; (50, 50) then hits the headline.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 50));
        QTest::qWait(300);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, kLoadTimeout);
        // The relative href is resolved against the page address before reaching the browser.
        QCOMPARE(browser.opened, QStringList{m_server->address("/story?id=1")});
        // The viewer itself stays on its page.
        QCOMPARE(frm.NewsWeb->url().toString(), m_server->address("/links"));
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void redirectedPageKeepsItsOwnStyle()
    {
        QVERIFY(m_server->start());
        setNewsPath(m_server->address("/moved"));

        TNewSendFrm frm(m_settings);
        QSignalSpy loaded(frm.NewsWeb, &QWebEngineView::loadFinished);
        frm.show();
        QVERIFY(showsPage(frm));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);

        const BodyLook look = readBody(frm.NewsWeb);
        QVERIFY(look.ok);
        QCOMPARE(look.href, m_server->address("/news"));
        // After the redirect the body keeps the page's own style: no scroll attribute, no inline
        // margin or border, and the 8px margin from its style sheet.
        QCOMPARE(look.scroll, QStringLiteral("<none>"));
        QCOMPARE(look.margin, QString());
        QCOMPARE(look.border, QString());
        QCOMPARE(look.computedMargin, QStringLiteral("8px"));
    }

    void timerOnlyEverSwitchesToNotice()
    {
        QVERIFY(m_server->start());
        setNewsPath(m_server->address("/news"));
        TNewSendFrm frm(m_settings);
        frm.show();
        QVERIFY(showsPage(frm));
        QCOMPARE(frm.tmrInternet->interval(), 5000);
        // A 100 ms interval keeps the wait for a check short.
        frm.tmrInternet->setInterval(100);

        // Reachable: the timer leaves the page alone.
        QTest::qWait(400);
        QVERIFY(showsPage(frm));

        m_server->stop();
        // With the server gone, a later check switches to the notice.
        QTRY_VERIFY_WITH_TIMEOUT(!showsPage(frm), 10000);
        QVERIFY(onePanelShown(frm));

        // The server returns: the notice stays until the user asks.
        QVERIFY(m_server->start());
        // The server answers again, yet the timer must not switch back; only a refresh does.
        QVERIFY(frm.IsNewsReachable());
        QTest::qWait(600);
        QVERIFY(!showsPage(frm));
    }

    void timerReadsTheAddressAtEveryCheck()
    {
        QVERIFY(m_server->start());
        setNewsPath(m_server->address("/news"));
        TNewSendFrm frm(m_settings);
        frm.show();
        QVERIFY(showsPage(frm));
        frm.tmrInternet->setInterval(100);
        QTest::qWait(300);
        QVERIFY(showsPage(frm));

        // The server keeps running; only the settings now name another one.
        NewsServer elsewhere;
        // elsewhere is never started, so only a check that rereads the settings can find the
        // address unreachable.
        setNewsPath(elsewhere.address("/news"));
        QTRY_VERIFY_WITH_TIMEOUT(!showsPage(frm), 10000);
    }

    void refreshFollowsReachability_data()
    {
        QTest::addColumn<bool>("reachableAtStart");
        QTest::addColumn<bool>("reachableAtClick");
        QTest::newRow("page, still reachable") << true << true;
        QTest::newRow("page, server gone") << true << false;
        QTest::newRow("notice, server back") << false << true;
        QTest::newRow("notice, still down") << false << false;
    }

    void refreshFollowsReachability()
    {
        QFETCH(bool, reachableAtStart);
        QFETCH(bool, reachableAtClick);
        setNewsPath(m_server->address("/news"));
        if (reachableAtStart)
            QVERIFY(m_server->start());
        TNewSendFrm frm(m_settings);
        // With the timer stopped, only the refresh click can change the panel.
        frm.tmrInternet->stop(); // only the click decides here
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(showsPage(frm), reachableAtStart);

        if (reachableAtClick && !reachableAtStart)
            QVERIFY(m_server->start());
        if (!reachableAtClick && reachableAtStart)
            m_server->stop();
        clickRefresh(frm);
        QCOMPARE(showsPage(frm), reachableAtClick);
        QVERIFY(onePanelShown(frm));
    }

    void refreshReadsTheAddressAgain()
    {
        NewsServer down;
        // This server is never started, so its address is unreachable from the start.
        setNewsPath(down.address("/news"));
        TNewSendFrm frm(m_settings);
        frm.show();
        QVERIFY(!showsPage(frm));

        QVERIFY(m_server->start());
        // The form was built with the dead address, so showing the page requires refresh to read
        // the settings again.
        setNewsPath(m_server->address("/news"));
        clickRefresh(frm);
        QVERIFY(showsPage(frm));
    }

    void refreshReloadsAFailedPage()
    {
        setNewsPath(m_server->address("/news"));
        TNewSendFrm frm(m_settings);
        QSignalSpy loaded(frm.NewsWeb, &QWebEngineView::loadFinished);
        frm.show();
        // The load still runs at start with the server down; it fails and the notice shows.
        QVERIFY(!showsPage(frm));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.takeFirst().first().toBool(), false);

        QVERIFY(m_server->start());
        clickRefresh(frm);
        // With the server up, refresh shows the page and loads it again, and this time loading
        // succeeds.
        QVERIFY(showsPage(frm));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        const BodyLook look = readBody(frm.NewsWeb);
        QCOMPARE(look.title, QStringLiteral("news"));
        QCOMPARE(look.margin, QStringLiteral("0px"));

        // A page that loaded well is left as it is by the next refresh.
        loaded.clear();
        clickRefresh(frm);
        QVERIFY(showsPage(frm));
        QTest::qWait(500);
        // No new load was started within 500 ms.
        QCOMPARE(loaded.size(), 0);
    }

    void refreshLinkByKeyboard()
    {
        setNewsPath(m_server->address("/news"));
        TNewSendFrm frm(m_settings);
        frm.tmrInternet->stop();
        frm.show();
        // Without a window manager (bare Xvfb) nothing activates a new window on its own.
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        QVERIFY(!showsPage(frm));

        // Tab focus lets the keyboard reach the link.
        QVERIFY(frm.Label7->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(&frm, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frm.Label7));

        QVERIFY(m_server->start());
        // Return and Enter both act like a click: Return with the server up shows the page, Enter
        // with it down returns to the notice.
        QTest::keyClick(frm.Label7, Qt::Key_Return);
        QVERIFY(showsPage(frm));

        m_server->stop();
        QTest::keyClick(frm.Label7, Qt::Key_Enter);
        QVERIFY(!showsPage(frm));
    }

    void refreshLinkForAssistiveTechnology()
    {
        setNewsPath(m_server->address("/news"));
        TNewSendFrm frm(m_settings);
        frm.tmrInternet->stop();
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QVERIFY(!showsPage(frm));

        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(frm.Label7);
        QVERIFY(link);
        // Assistive technology sees a focusable link named by its text that offers a press action.
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("刷新"));
        QVERIFY(link->state().focusable);
        QVERIFY(link->state().linked);
        QAccessibleActionInterface *actions = link->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

        QVERIFY(m_server->start());
        // Pressing through the accessibility interface refreshes just as a click does.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(showsPage(frm));
    }

private:
    void writeSettings(const QString &section, const QString &key, const QString &value)
    {
        WriteSettingsValue(m_settings, section, key, value);
    }
    void setNewsPath(const QString &path)
    {
        writeSettings(QStringLiteral("NewsPath"), QStringLiteral("path"), path);
    }

    static void clickRefresh(TNewSendFrm &frm)
    {
        // Clicks at the centre of the refresh link.
        QTest::mouseClick(frm.Label7, Qt::LeftButton, {}, frm.Label7->rect().center());
    }

    // Scans every pixel of area, bounds included, and stops at the first that passes test; area
    // must lie inside image.
    template<class Test> static bool hasPixel(const QImage &image, const QRect &area, Test test)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (test(image.pixelColor(x, y)))
                    return true;
        return false;
    }

    QTemporaryDir m_dir;
    QString m_settings;
    QStringList m_errors;
    std::unique_ptr<NewsServer> m_server;
};

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before QApplication
    // exists, hence a hand-written main.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestNewsViewer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newsviewer.moc"
