/*
 * Drives the online tool box page against a local login server from a temporary program directory,
 * with http openings and error boxes caught in lists instead of reaching the desktop. initTestCase
 * copies the System tree, points the settings' WebUrl at the server and installs both handlers.
 * Before each test, init resets the server, empties the caught lists and builds a fresh TUserLogin
 * over a removed store file. The tests check where the two panels sit, that IniData loads the
 * headlines at once and runs the saved automatic login once after the share pictures, that a
 * silent service leaves the logo without a box, and that a share click opens an address.
 */
#include "LoginTestServer.h"
#include "WindowTestSupport.h"
#include "core/CoreCommon.h"
#include "online/service/UserLogin.h"
#include "online/ui/LoginPanel.h"
#include "online/ui/OnlineToolBox.h"
#include "online/ui/WebSharePanel.h"
#include "shell/GuardedAction.h"
#include "shell/KVSpeedButton.h"
#include "support/BuildPaths.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Copies every file below from into the same relative path under to, making directories as needed;
// it returns false at the first copy that fails (QFile::copy also fails when the target exists),
// and true for an empty tree.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

class TestOnlineToolBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Redirects the standard locations to test folders so the run cannot touch a real user's
        // files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(copyTree(TVN_SYSTEM_DIR, m_dir.filePath("System")));
        SetProgramDirectory(m_dir.path());
        QVERIFY(m_server.port() != 0);
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           m_server.baseUrl());
        // Sends every http opening to the recorder's open slot, so a click adds an address to
        // m_browser.opened and no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        // Any error box during a test lands here, and cleanup fails that test unless the list is
        // empty.
        SetAppErrorHandler([this](QWidget *, const QString &message) { m_errors << message; });
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        SetAppErrorHandler({});
        SetProgramDirectory(QString());
    }

    void init()
    {
        // Without the old store file the new TUserLogin starts with no remembered login, so one
        // test's SaveLogInfo cannot reach the next.
        QFile::remove(m_dir.filePath("store.ini"));
        m_server.mode = LoginTestServer::Mode::Accounts;
        // The server's account holds the same hash the tests pass to SaveLogInfo, so the automatic
        // login can succeed.
        m_server.accounts = {{QStringLiteral("张三"), TUserLogin::PassWordHash("tvn2024")}};
        m_server.hits = 0;
        m_server.onRequest = {};
        m_errors.clear();
        m_browser.opened.clear();
        m_login = std::make_unique<TUserLogin>(
            platform::RegistryStore(m_dir.filePath("store.ini"), {}));
        // Keeps the silent-service wait short: that test sleeps this value plus 200 before its
        // last checks.
        m_login->SetReadTimeout(500);
    }

    void cleanup() { QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n'))); }

    // The two panels fill their places in the box at the top of the right-hand side.
    void panelsInTheirPlaces()
    {
        TOnlineToolBox page(nullptr, *m_login);
        QCOMPARE(page.LoginPanel->parentWidget(), page.pnlLogin);
        QCOMPARE(page.LoginPanel->geometry(), QRect(0, 0, 244, 82));
        QCOMPARE(page.WebSharePanel->parentWidget(), page.pnlWebShare);
        QCOMPARE(page.WebSharePanel->geometry(), QRect(0, 0, 244, 76));
        QCOMPARE(page.pnlLogin->mapTo(&page, QPoint()), QPoint(652, 1));
        QCOMPARE(page.pnlWebShare->mapTo(&page, QPoint()), QPoint(652, 85));
        QCOMPARE(page.pnlLogin->parentWidget(), page.pnlWebShare->parentWidget());
        QCOMPARE(page.pnlLogin->parentWidget()->height(), 160);
    }

    // The first initialisation: the share pictures first, then the automatic login; once.
    void firstInitialisation()
    {
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash("tvn2024"), true,
                             true);
        TOnlineToolBox page(nullptr, *m_login);
        page.resize(899, 459);
        bool picturesFirst = false;
        // Runs when the server gets a request and records whether the Sohu picture was already
        // loaded then, which shows the pictures come before the login request.
        m_server.onRequest
            = [&] { picturesFirst = !page.WebSharePanel->btnSohu->GlyphPicture().isNull(); };
        bool newsWaitedForLogin = true;
        int newsLoads = 0;
        // Replaces the headline loader with a counter that also notes whether the server had been
        // hit yet.
        page.FNewsPanel = [&](QWidget *, const TToolsMgr &) {
            ++newsLoads;
            newsWaitedForLogin = m_server.hits > 0;
        };
        QVERIFY(page.WebSharePanel->btnSohu->GlyphPicture().isNull());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.IniData();
        // The headlines do not wait for the service: the login runs after them, on the loop.
        QCOMPARE(newsLoads, 1);
        QVERIFY(!newsWaitedForLogin);
        // Polls the event loop until the request arrives, because the login runs there rather than
        // inside IniData.
        QTRY_COMPARE(m_server.hits, 1);
        QVERIFY(picturesFirst);
        QTRY_VERIFY(page.LoginPanel->pnlLogined->isVisible());
        QCOMPARE(page.LoginPanel->lblUserName->text(), QStringLiteral("张三"));
        keepScreenshot(&page, QStringLiteral("toolbox-logged-in"));

        // A second IniData sends no new request: the count stays at 1.
        page.IniData();
        QCOMPARE(m_server.hits, 1);

        // Logging out shows the logo; the remembered record stays for the next start.
        QTest::mouseClick(page.LoginPanel->btnUnLogin, Qt::LeftButton);
        QVERIFY(page.LoginPanel->pnlNoLogin->isVisible());
        QString user, passHash;
        bool mark = false, autoLogin = false;
        m_login->LoadLogInfo(user, passHash, mark, autoLogin);
        QVERIFY(autoLogin);
        keepScreenshot(&page, QStringLiteral("toolbox-logged-out"));
    }

    // A service that never answers: after the time-out the page shows the logo, silently.
    void silentServiceAtStart()
    {
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash("tvn2024"), true,
                             true);
        // In Hold mode the server takes the request and never answers.
        m_server.mode = LoginTestServer::Mode::Hold;
        TOnlineToolBox page(nullptr, *m_login);
        page.show();
        page.IniData();
        QTRY_COMPARE(m_server.hits, 1);
        QVERIFY(!m_login->Logined());
        QVERIFY(page.LoginPanel->pnlNoLogin->isVisible());
        // Past the read time-out the panel still shows the logo, and nothing else came.
        QTest::qWait(m_login->ReadTimeout() + 200);
        QVERIFY(!page.LoginPanel->pnlLogined->isVisible());
        // No modal box is open; cleanup also requires that no error was reported.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void shareFromThePage()
    {
        TOnlineToolBox page(nullptr, *m_login);
        page.show();
        page.IniData();
        // 14,14 is the middle of the 28 by 28 button.
        QTest::mouseClick(page.WebSharePanel->btnQQWB, Qt::LeftButton, {}, QPoint(14, 14));
        QCOMPARE(m_browser.opened.size(), 1);
        QVERIFY(m_browser.opened.first().contains("webid=qqmb&"));
    }

private:
    QTemporaryDir m_dir;
    LoginTestServer m_server;
    UrlRecorder m_browser;
    QStringList m_errors;
    std::unique_ptr<TUserLogin> m_login;
};

QTEST_MAIN(TestOnlineToolBox)
#include "tst_onlinetoolbox.moc"
