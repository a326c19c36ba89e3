/*
 * Tests the login dialog TfrmLogin and the login panel TLoginPanel against a LoginTestServer whose
 * base url is written into the settings as Service/WebUrl. initTestCase prepares a temporary
 * program directory with the default user picture, sends http links to the UrlRecorder and
 * collects application errors. Before each test, init resets the server's accounts and counters
 * and builds a fresh TUserLogin over an empty store file; cleanup fails any test that raised an
 * error. Tests drive the widgets with simulated input, wait for LoggingIn or AutoLoginRunning to
 * turn false, and then check what the server received and what the store holds.
 */
#include "LoginTestServer.h"
#include "WindowTestSupport.h"
#include "core/CoreCommon.h"
#include "devservice/DevService.h"
#include "online/service/UserInfoRecord.h"
#include "online/service/UserLogin.h"
#include "online/ui/LoginPanel.h"
#include "online/ui/frmLogin.h"
#include "platform/core/AnsiCodec.h"
#include "shell/GuardedAction.h"
#include "shell/KvUrlLabel.h"
#include "shell/SetTitlefame.h"
#include "support/BuildPaths.h"

#include <QAccessible>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QToolButton>

#include <algorithm>

namespace {

// Mixes ASCII and Chinese characters so the tests can see how non-ASCII password characters are
// sent and how they are stored.
const QString kPassWord = QStringLiteral("Tvn2024密码");

} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths out of the user's real locations while these tests run.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System")));
        // Copies the default user picture into the program directory; missingUserPicture moves it
        // aside to test its absence.
        QVERIFY(QFile::copy(TVN_SYSTEM_DIR + QStringLiteral("/DefaultUserImage.png"),
                            m_dir.filePath("System/DefaultUserImage.png")));
        SetProgramDirectory(m_dir.path());
        // A port of 0 would mean the test server is not listening.
        QVERIFY(m_server.port() != 0);
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           m_server.baseUrl());
        // Routes http links opened through QDesktopServices to m_browser's open slot, so link
        // tests record urls instead of starting a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        // Error messages are collected here rather than shown, and cleanup turns any of them into
        // a failure.
        SetAppErrorHandler([this](QWidget *, const QString &message) { m_errors << message; });
    }

    void cleanupTestCase()
    {
        // Undoes the url handler, the error handler and the program directory set in initTestCase.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        SetAppErrorHandler({});
        SetProgramDirectory(QString());
    }

    void init()
    {
        // Deleting the store file means each TUserLogin starts with nothing remembered.
        QFile::remove(storeFile());
        m_server.mode = LoginTestServer::Mode::Accounts;
        m_server.accounts.clear();
        // Accounts are kept as name and password hash, the same form in which lastPassHash is
        // compared.
        m_server.accounts.insert(QStringLiteral("张三"), TUserLogin::PassWordHash(kPassWord));
        m_server.accounts.insert(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"));
        m_server.hits = 0;
        m_browser.opened.clear();
        m_errors.clear();
        // Recreated per test so that timeouts and login state set by one test do not carry over.
        m_login = std::make_unique<TUserLogin>(platform::RegistryStore(storeFile(), {}));
    }

    // Tests that expect a failed login check the dialog's error label instead, so any message
    // reaching the handler is a failure.
    void cleanup() { QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n'))); }

    // ---- the dialog ----

    void dialogLayout()
    {
        // Pins exact pixel geometry, texts and initial states; a layout change must update these
        // numbers.
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(357, 276));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("登录"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.stlfm1->height(), 31);
        QCOMPARE(dialog.stlfm1->y(), 1);
        QCOMPARE(dialog.stlfm1->FormCaption->text(), QStringLiteral("登录"));
        QCOMPARE(dialog.imgPicture->geometry(), QRect(8, 47, 141, 169));
        QVERIFY(!dialog.imgPicture->pixmap().isNull());
        QCOMPARE(dialog.lblName->pos(), QPoint(155, 64));
        QCOMPARE(dialog.lblName->text(), QStringLiteral("账户："));
        QCOMPARE(dialog.edtName->geometry(), QRect(201, 63, 116, 21));
        QCOMPARE(dialog.lblPassWord->pos(), QPoint(155, 104));
        QCOMPARE(dialog.lblPassWord->text(), QStringLiteral("密码："));
        QCOMPARE(dialog.edtPassWord->geometry(), QRect(201, 103, 116, 21));
        QCOMPARE(dialog.edtPassWord->echoMode(), QLineEdit::Password);
        // Typed characters show as "*".
        QCOMPARE(dialog.edtPassWord->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                        nullptr, dialog.edtPassWord),
                 int(u'*'));
        {
            // Checks the echo on throwaway text and then restores the previous content, so the
            // check neither depends on nor changes it.
            const QString before = dialog.edtPassWord->text();
            dialog.edtPassWord->setText(QStringLiteral("abc1"));
            QCOMPARE(dialog.edtPassWord->displayText(), QStringLiteral("****"));
            dialog.edtPassWord->setText(before);
        }
        QCOMPARE(dialog.cbxSavePassWord->geometry().topLeft(), QPoint(158, 142));
        QCOMPARE(dialog.cbxSavePassWord->width(), 85);
        QCOMPARE(dialog.cbxSavePassWord->text(), QStringLiteral("记住密码"));
        QCOMPARE(dialog.cbxAutoLogin->geometry().topLeft(), QPoint(158, 169));
        QCOMPARE(dialog.cbxAutoLogin->text(), QStringLiteral("自动登录"));
        // Auto-login starts disabled because remember-password starts unchecked.
        QVERIFY(!dialog.cbxAutoLogin->isEnabled());
        QCOMPARE(dialog.lblRegister->pos(), QPoint(265, 142));
        QCOMPARE(dialog.lblRegister->text(), QStringLiteral("免费注册"));
        QCOMPARE(dialog.lblRegister->font().pixelSize(), 12);
        QCOMPARE(dialog.lblRegister->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(dialog.lblGetPassWord->pos(), QPoint(265, 169));
        QCOMPARE(dialog.lblGetPassWord->text(), QStringLiteral("找回密码"));
        QCOMPARE(dialog.lblError->geometry(), QRect(158, 199, 227, 17));
        QCOMPARE(dialog.lblError->text(), QStringLiteral("用户名或密码不正确"));
        QCOMPARE(dialog.lblError->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The error text is set from the start but stays hidden until a login fails.
        QVERIFY(dialog.lblError->isHidden());
        QCOMPARE(dialog.btnLogin->geometry(), QRect(158, 234, 82, 31));
        QCOMPARE(dialog.btnLogin->text(), QStringLiteral("登录"));
        QCOMPARE(dialog.btnClose->geometry(), QRect(251, 234, 84, 31));
        QCOMPARE(dialog.btnClose->text(), QStringLiteral("关闭"));
    }

    // Centred on the main window it belongs to.
    void dialogCentredOnOwner()
    {
        // The owner passed in is a child page placed lower in the window, yet the check uses the
        // top-level window's frame, so the dialog centres on the whole window, not on the page.
        // The tolerance of 2 allows for rounding with odd sizes such as 899.
        QWidget main;
        main.setGeometry(100, 80, 899, 630);
        auto *page = new QWidget(&main);
        page->setGeometry(0, 118, 899, 459);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TfrmLogin dialog(page, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY((dialog.frameGeometry().center() - main.frameGeometry().center()).manhattanLength()
                <= 2);
    }

    // Unchecking remember both disables and unchecks auto-login, so auto-login is never saved
    // without a remembered password.
    void rememberEnablesAutoLogin()
    {
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QTest::mouseClick(dialog.cbxSavePassWord, Qt::LeftButton);
        QVERIFY(dialog.cbxAutoLogin->isEnabled());
        dialog.cbxAutoLogin->setChecked(true);
        QTest::mouseClick(dialog.cbxSavePassWord, Qt::LeftButton);
        QVERIFY(!dialog.cbxAutoLogin->isEnabled());
        QVERIFY(!dialog.cbxAutoLogin->isChecked());
    }

    // Which record a successful login leaves behind, by the two choices.
    void successfulLogin_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("remember and log in automatically") << true << true;
        QTest::newRow("remember only") << true << false;
        QTest::newRow("remember unchecked") << false << false;
    }

    // Logs in with the typed name and password under each combination of the two boxes and checks
    // what the request sent and what the store keeps.
    void successfulLogin()
    {
        QFETCH(bool, remember);
        QFETCH(bool, autoLogin);
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        typeText(dialog.edtName, QStringLiteral("张三"));
        typeText(dialog.edtPassWord, kPassWord);
        dialog.cbxSavePassWord->setChecked(remember);
        dialog.cbxAutoLogin->setChecked(autoLogin);
        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        // QTRY_VERIFY keeps the event loop running until the request ends, up to its default
        // timeout.
        QTRY_VERIFY(!dialog.LoggingIn());

        QCOMPARE(m_server.hits, 1);
        QCOMPARE(m_server.lastUser, QStringLiteral("张三"));
        // The Chinese characters of the password are sent as "?".
        QCOMPARE(m_server.lastPassHash, TUserLogin::PassWordHash(QStringLiteral("Tvn2024??")));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(m_login->Logined());
        QCOMPARE(m_login->UserName(), QStringLiteral("张三"));

        QString user, passHash;
        // Starting values are the opposite of the expected ones, so each comparison proves that
        // LoadLogInfo wrote that flag.
        bool mark = !remember, autoFlag = !autoLogin;
        m_login->LoadLogInfo(user, passHash, mark, autoFlag);
        QCOMPARE(user, QStringLiteral("张三"));
        QCOMPARE(passHash, remember ? TUserLogin::PassWordHash(kPassWord) : QString());
        QCOMPARE(mark, remember);
        QCOMPARE(autoFlag, autoLogin);
        // Uses the default secrets, kPassWord and its ASCII part.
        assertNoPassWordText();
    }

    // A refused login says so and erases the remembered account. A service that cannot be
    // reached, fails or stays silent past the deadline says that instead and leaves the
    // remembered account alone: nothing was judged. The dialog stays open for another try.
    void failedLogin_data()
    {
        // A mode of -1 marks the connection-refused row, which uses no test server at all; the
        // status only matters in Status mode.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        using M = LoginTestServer::Mode;
        QTest::newRow("wrong password") << int(M::Accounts) << 200 << true;
        QTest::newRow("service error") << int(M::Status) << 503 << false;
        QTest::newRow("silent service") << int(M::Hold) << 200 << false;
        QTest::newRow("connection refused") << -1 << 0 << false;
    }

    void failedLogin()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(bool, refused);
        // Both flags are set, so the checks below can tell whether a failure erased the remembered
        // account.
        const QString remembered = TUserLogin::PassWordHash("tvn2024");
        m_login->SaveLogInfo(QStringLiteral("demo"), remembered, true, true);
        // The read time-out would end a silent answer on its own: the deadline must.
        m_login->SetReadTimeout(60000);
        // A read timeout of 60000 ms against a deadline of 700 ms means a silent server is ended
        // only by the deadline.
        m_login->SetDeadline(700);
        QTcpServer closed;
        if (mode < 0) {
            // Listening on port 0 takes a free port, and closing it at once leaves a url whose
            // connections are refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("WebUrl"), base);
        } else {
            m_server.mode = LoginTestServer::Mode(mode);
            m_server.status = QHttpServerResponder::StatusCode(status);
        }
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The remembered name is filled in when the dialog opens.
        QCOMPARE(dialog.edtName->text(), QStringLiteral("demo"));
        // Selecting all first makes the typed text replace the placeholder.
        dialog.edtPassWord->selectAll();
        typeText(dialog.edtPassWord, QStringLiteral("wrong"));
        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        // Waiting for the answer, the window takes input and a second press does nothing.
        QVERIFY(dialog.LoggingIn());
        QVERIFY(!dialog.btnLogin->isEnabled());
        typeText(dialog.edtName, QStringLiteral("x"));
        // The "x" typed during the request is appended to "demo", showing that the fields still
        // take input.
        QCOMPARE(dialog.edtName->text(), QStringLiteral("demox"));
        QTRY_VERIFY(!dialog.LoggingIn());
        // Puts the test server's url back for the tests that follow.
        if (mode < 0)
            WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                               QStringLiteral("WebUrl"), m_server.baseUrl());

        // A refused connection never reaches the test server, so hits stays 0; every other row
        // made exactly one request.
        QCOMPARE(m_server.hits, mode < 0 ? 0 : 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.btnLogin->isEnabled());
        QVERIFY(dialog.lblError->isVisible());
        QCOMPARE(dialog.lblError->text(),
                 refused ? TfrmLogin::RefusedText() : TfrmLogin::UnreachableText());
        QVERIFY(!m_login->Logined());
        QString user, passHash;
        bool mark = false, autoLogin = false;
        m_login->LoadLogInfo(user, passHash, mark, autoLogin);
        // Only a refusal erases the remembered name and hash; service failures leave both as
        // saved.
        QCOMPARE(user, refused ? QString() : QStringLiteral("demo"));
        QCOMPARE(passHash, refused ? QString() : remembered);
        // The choices as they stood.
        QVERIFY(mark);
        QVERIFY(autoLogin);
        // Names the screenshot after the row, with spaces turned into hyphens, for example
        // login-dialog-unreachable-silent-service.
        keepScreenshot(&dialog, refused ? QStringLiteral("login-dialog-refused")
                                        : QStringLiteral("login-dialog-unreachable-%1")
                                              .arg(QString::fromLatin1(QTest::currentDataTag())
                                                       .replace(QLatin1Char(' '), QLatin1Char('-'))));
    }

    // A remembered password stands in the box as a placeholder; the login sends its hash.
    void rememberedPassWord()
    {
        // The store holds only the hash, so the box shows a placeholder that is not kPassWord, and
        // the login sends the saved hash, equal to the hash of kPassWord.
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash(kPassWord), true,
                             true);
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.edtName->text(), QStringLiteral("张三"));
        QVERIFY(dialog.ShowsRememberedPassWord());
        QVERIFY(!dialog.edtPassWord->text().isEmpty());
        QVERIFY(!dialog.edtPassWord->text().contains(kPassWord));
        QVERIFY(dialog.cbxSavePassWord->isChecked());
        QVERIFY(dialog.cbxAutoLogin->isEnabled());
        QVERIFY(dialog.cbxAutoLogin->isChecked());
        keepScreenshot(&dialog, QStringLiteral("login-dialog-remembered"));

        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        QTRY_VERIFY(!dialog.LoggingIn());
        QCOMPARE(m_server.lastPassHash, TUserLogin::PassWordHash(kPassWord));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        assertNoPassWordText();
    }

    // Typing over the placeholder gives a new password, not the placeholder with more on it.
    void typingOverThePlaceholder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the right password") << kPassWord << true;
        QTest::newRow("a wrong one") << QStringLiteral("nope") << false;
    }

    void typingOverThePlaceholder()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash(kPassWord), true,
                             false);
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // With the cursor at the end, a plain line edit would append to the placeholder; the sent
        // hash must be of exactly the typed text.
        dialog.edtPassWord->setFocus();
        dialog.edtPassWord->end(false);
        typeText(dialog.edtPassWord, typed);
        QVERIFY(!dialog.ShowsRememberedPassWord());
        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        QTRY_VERIFY(!dialog.LoggingIn());
        QCOMPARE(m_server.lastPassHash, TUserLogin::PassWordHash(typed));
        // Only the right password logs in; the wrong one is refused after the same request.
        QCOMPARE(m_login->Logined(), accepted);
    }

    // The remembered password belongs to the remembered account only.
    void anotherAccountDropsTheRememberedPassWord()
    {
        // Auto-login is off, so opening the dialog does not start a login by itself.
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash(kPassWord), true,
                             false);
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.edtName->setFocus();
        // Any change to the name clears both the placeholder state and the password box.
        typeText(dialog.edtName, QStringLiteral("x"));
        QVERIFY(!dialog.ShowsRememberedPassWord());
        QVERIFY(dialog.edtPassWord->text().isEmpty());
    }

    // The tab order runs name, password, remember, auto-login, the two link labels and then login.
    // Auto-login can take focus only because Space on remember enabled it first.
    void keyboardOnly()
    {
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        QTRY_VERIFY(dialog.edtName->hasFocus());
        typeText(dialog.edtName, QStringLiteral("demo"));
        QTest::keyClick(dialog.edtName, Qt::Key_Tab);
        QVERIFY(dialog.edtPassWord->hasFocus());
        typeText(dialog.edtPassWord, QStringLiteral("tvn2024"));
        QTest::keyClick(dialog.edtPassWord, Qt::Key_Tab);
        QVERIFY(dialog.cbxSavePassWord->hasFocus());
        QTest::keyClick(dialog.cbxSavePassWord, Qt::Key_Space);
        QTest::keyClick(dialog.cbxSavePassWord, Qt::Key_Tab);
        QVERIFY(dialog.cbxAutoLogin->hasFocus());
        QTest::keyClick(dialog.cbxAutoLogin, Qt::Key_Tab);
        QVERIFY(dialog.lblRegister->hasFocus());
        QTest::keyClick(dialog.lblRegister, Qt::Key_Tab);
        QVERIFY(dialog.lblGetPassWord->hasFocus());
        QTest::keyClick(dialog.lblGetPassWord, Qt::Key_Tab);
        QVERIFY(dialog.btnLogin->hasFocus());
        // Enter anywhere presses the login button.
        dialog.edtPassWord->setFocus();
        // Return in the password box presses the login button and logs in as demo.
        QTest::keyClick(dialog.edtPassWord, Qt::Key_Return);
        QTRY_VERIFY(!dialog.LoggingIn());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_login->UserName(), QStringLiteral("demo"));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << QStringLiteral("button");
        QTest::newRow("title bar cross") << QStringLiteral("title");
        QTest::newRow("Escape") << QStringLiteral("escape");
    }

    void closing()
    {
        QFETCH(QString, how);
        // Whichever way it is closed, the dialog is rejected without contacting the server or
        // creating the store file.
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == QLatin1String("button"))
            QTest::mouseClick(dialog.btnClose, Qt::LeftButton);
        else if (how == QLatin1String("title"))
            dialog.stlfm1->btnClose->click();
        else
            QTest::keyClick(dialog.edtName, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_server.hits, 0);
        QVERIFY(!QFile::exists(storeFile()));
    }

    void servicePages_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("page");
        QTest::newRow("registration")
            << QStringLiteral("lblRegister") << QStringLiteral("/Register.aspx");
        QTest::newRow("password recovery")
            << QStringLiteral("lblGetPassWord") << QStringLiteral("/GetPwd.aspx");
    }

    void servicePages()
    {
        QFETCH(QString, link);
        QFETCH(QString, page);
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The link is found by object name; the click at (5, 5) falls inside the label.
        auto *label = dialog.findChild<TKvUrlLabel *>(link);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        // The opened url is the base url from the settings plus the page path, for example baseUrl
        // plus "/Register.aspx".
        QCOMPARE(m_browser.opened, QStringList {m_server.baseUrl() + page});
        QVERIFY(dialog.isVisible());
        // And through assistive technology.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible && accessible->actionInterface());
        // The accessible press action must open the same page again, recorded as the second url.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(m_browser.opened.size(), 2);
        QCOMPARE(m_browser.opened.last(), m_server.baseUrl() + page);
    }

    // The whole way against the local stand-in: a remembered login in the dialog, the next
    // start logging in by itself, the service's registration page really there.
    void standInRoundTrip()
    {
        // Runs a DevService on its own port with the default data directory and points the
        // settings at it; the test server's url is restored at the end.
        DevService service(DevService::defaultDataDirectory());
        QVERIFY(service.listen() != 0);
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           service.baseUrl());
        {
            TfrmLogin dialog(nullptr, *m_login);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            typeText(dialog.edtName, QStringLiteral("demo"));
            typeText(dialog.edtPassWord, QStringLiteral("tvn2024"));
            dialog.cbxSavePassWord->setChecked(true);
            dialog.cbxAutoLogin->setChecked(true);
            QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        QTRY_VERIFY(!dialog.LoggingIn());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // Clicked after the login has been accepted, while the dialog object still exists in
            // this scope.
            QTest::mouseClick(dialog.lblRegister, Qt::LeftButton, {}, QPoint(5, 5));
        }
        // Only tvn2024 is checked here, because the default secrets belong to the other account.
        assertNoPassWordText({QStringLiteral("tvn2024")});
        // A second TUserLogin over the same store file acts as the next program start, and the
        // lambda gives it the DevService url. AutoCheckLogin must log in from the remembered
        // record.
        TUserLogin nextStart(platform::RegistryStore(storeFile(), {}),
                             [&] { return service.baseUrl(); });
        QVERIFY(nextStart.AutoCheckLogin());
        QCOMPARE(nextStart.UserName(), QStringLiteral("demo"));

        QCOMPARE(m_browser.opened, QStringList {service.baseUrl() + "/Register.aspx"});
        QNetworkAccessManager manager;
        // Fetches the recorded registration url with a 5 s wait, expecting status 200 and a page
        // that contains 注册.
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(m_browser.opened.first())));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("注册")));
        // The caller owns the finished reply, so it is deleted here.
        delete reply;
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           m_server.baseUrl());
    }

    void dialogScreenshot()
    {
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash(kPassWord), true,
                             true);
        TfrmLogin dialog(nullptr, *m_login);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Grabs the rendered widget, so the image size equals the dialog's 357x276 whatever the
        // frame.
        const QImage shot = dialog.grab().toImage();
        QCOMPARE(shot.size(), QSize(357, 276));
        // The error line is hidden: only white-ish panel colour where it would be.
        const QColor error = shot.pixelColor(160, 207);
        QVERIFY(!(error.red() > 200 && error.green() < 80));
        keepScreenshot(&dialog, QStringLiteral("login-dialog"));
    }

    // ---- the login panel of the tool box page ----

    void panelLayout()
    {
        QWidget host;
        TLoginPanel panel(&host, *m_login);
        // Both inner panels cover the whole 244x82 area; which one is visible decides what is
        // shown.
        QCOMPARE(panel.size(), QSize(244, 82));
        QCOMPARE(panel.pnlLogined->geometry(), QRect(0, 0, 244, 82));
        QCOMPARE(panel.pnlNoLogin->geometry(), QRect(0, 0, 244, 82));
        QCOMPARE(panel.imgHeader->geometry(), QRect(19, 6, 86, 70));
        QCOMPARE(panel.lblUser->geometry(), QRect(126, 6, 110, 17));
        QCOMPARE(panel.lblUser->text(), QStringLiteral("账号："));
        QCOMPARE(panel.lblUserName->geometry(), QRect(126, 29, 110, 17));
        QCOMPARE(panel.btnUnLogin->geometry(), QRect(128, 51, 75, 25));
        QCOMPARE(panel.btnUnLogin->text(), QStringLiteral("注销"));
        QCOMPARE(panel.imgLoginPic->geometry(), QRect(0, 0, 244, 82));
        QVERIFY(!panel.imgLoginPic->pixmap().isNull());
        // Right-clicking the logo shows no menu: the request is swallowed.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
        QVERIFY(QCoreApplication::sendEvent(panel.imgLoginPic, &menu));
        QCOMPARE(panel.btnLogin->geometry(), QRect(17, 11, 201, 39));
        QCOMPARE(panel.btnLogin->text(), QStringLiteral("Tovarin账户登录"));
        QCOMPARE(panel.lblRegister->pos(), QPoint(165, 55));
        QCOMPARE(panel.lblRegister->font().pixelSize(), 14);
        host.show();
        // After show, the login button and the register link stay hidden and the logged-out panel
        // shows.
        QVERIFY(!panel.btnLogin->isVisible());
        QVERIFY(!panel.lblRegister->isVisible());
        QVERIFY(panel.pnlNoLogin->isVisible());
        QVERIFY(!panel.pnlLogined->isVisible());
    }

    void panelLogsInAndOut()
    {
        QWidget host;
        TLoginPanel panel(&host, *m_login);
        host.resize(244, 82);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        m_login->SaveLogInfo(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"), true,
                             true);
        // CheckLogin logs in against the test server; SetUserLogin(true) then switches the panel
        // and fills in the name.
        QVERIFY(m_login->CheckLogin(QStringLiteral("demo"), QStringLiteral("tvn2024")));
        panel.SetUserLogin(true);
        QVERIFY(panel.pnlLogined->isVisible());
        QVERIFY(!panel.pnlNoLogin->isVisible());
        QCOMPARE(panel.lblUserName->text(), QStringLiteral("demo"));
        QVERIFY(!panel.imgHeader->pixmap().isNull());
        keepScreenshot(&host, QStringLiteral("login-panel-logged-in"));

        // Logging out clears the login state and the name but leaves the store untouched.
        QTest::mouseClick(panel.btnUnLogin, Qt::LeftButton);
        QVERIFY(!panel.pnlLogined->isVisible());
        QVERIFY(panel.pnlNoLogin->isVisible());
        QVERIFY(!m_login->Logined());
        QVERIFY(m_login->UserName().isEmpty());
        // Logging out keeps what is remembered: the next start logs in again.
        QString user, passHash;
        bool mark = false, autoLogin = false;
        m_login->LoadLogInfo(user, passHash, mark, autoLogin);
        QCOMPARE(user, QStringLiteral("demo"));
        QVERIFY(autoLogin);
        keepScreenshot(&host, QStringLiteral("login-panel-logged-out"));
    }

    // A long account name fits the label; the hint has it whole.
    void longAccountName()
    {
        // The label text may be shortened to fit its width, while the tooltip keeps the full name.
        const QString name = QStringLiteral("建筑工程有限公司项目部资料员");
        m_server.accounts.insert(name, TUserLogin::PassWordHash("x"));
        QWidget host;
        TLoginPanel panel(&host, *m_login);
        QVERIFY(m_login->CheckLogin(name, QStringLiteral("x")));
        panel.SetUserLogin(true);
        QVERIFY(panel.lblUserName->fontMetrics().horizontalAdvance(panel.lblUserName->text())
                <= panel.lblUserName->width());
        QCOMPARE(panel.lblUserName->toolTip(), name);
    }

    // Without the user picture the panel still switches.
    void missingUserPicture()
    {
        // Moves the picture away and back, so later tests still find it in place.
        QVERIFY(QFile::rename(m_dir.filePath("System/DefaultUserImage.png"),
                              m_dir.filePath("System/away.png")));
        QWidget host;
        TLoginPanel panel(&host, *m_login);
        host.show();
        QVERIFY(m_login->CheckLogin(QStringLiteral("demo"), QStringLiteral("tvn2024")));
        panel.SetUserLogin(true);
        QVERIFY(panel.pnlLogined->isVisible());
        QCOMPARE(panel.lblUserName->text(), QStringLiteral("demo"));
        QVERIFY(QFile::rename(m_dir.filePath("System/away.png"),
                              m_dir.filePath("System/DefaultUserImage.png")));
    }

    // The page's start-up step: remembered auto-login logs in; a silent service leaves the
    // panel logged out, without a message.
    void automaticLogin_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("silentService");
        QTest::addColumn<bool>("logined");
        QTest::newRow("auto-login remembered") << true << false << true;
        QTest::newRow("auto-login not remembered") << false << false << false;
        QTest::newRow("service times out") << true << true << false;
    }

    void automaticLogin()
    {
        QFETCH(bool, autoLogin);
        QFETCH(bool, silentService);
        QFETCH(bool, logined);
        // The saved auto-login flag comes from the row; in Hold mode the server does not answer.
        m_login->SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash(kPassWord), true,
                             autoLogin);
        if (silentService)
            m_server.mode = LoginTestServer::Mode::Hold;
        // A read timeout of 500 ms ends a held request; AutoLogin returns at once and the panel
        // switches only when the answer or the timeout arrives.
        m_login->SetReadTimeout(500);
        QWidget host;
        TLoginPanel panel(&host, *m_login);
        host.show();
        panel.AutoLogin();
        // Nothing is waited for: the panel changes when the answer arrives.
        QVERIFY(panel.pnlNoLogin->isVisible());
        QTRY_VERIFY(!panel.AutoLoginRunning());
        QCOMPARE(panel.pnlLogined->isVisible(), logined);
        QCOMPARE(panel.pnlNoLogin->isVisible(), !logined);
        QCOMPARE(panel.lblUserName->text(), logined ? QStringLiteral("张三") : QString());
        // A timeout must not report anything through the error handler.
        QVERIFY(m_errors.isEmpty());
        // No visible top-level dialog may be left open after a failed automatic login.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget *w) {
            return w->isVisible() && qobject_cast<QDialog *>(w);
        }));
    }

    // The panel's own login button (hidden in the program) opens the dialog modally.
    void panelOpensTheDialog()
    {
        QWidget host;
        TLoginPanel panel(&host, *m_login);
        host.show();
        bool answered = false;
        // The handler is set up before the click because the click opens the dialog modally and
        // does not return until it closes; answered shows that the handler ran.
        answerModal([&](QDialog *dialog) {
            auto *login = qobject_cast<TfrmLogin *>(dialog);
            QVERIFY(login);
            login->edtName->setText(QStringLiteral("demo"));
            login->edtPassWord->setText(QStringLiteral("tvn2024"));
            login->btnLogin->click();
            answered = true;
        });
        panel.btnLogin->click();
        QVERIFY(answered);
        QVERIFY(panel.pnlLogined->isVisible());
        QCOMPARE(panel.lblUserName->text(), QStringLiteral("demo"));
    }

private:
    // The store file read and written by every TUserLogin in these tests; init deletes it before
    // each test.
    QString storeFile() const { return m_dir.filePath(QStringLiteral("store/TvN.ini")); }

    // The password never reaches the store, in any encoding.
    void assertNoPassWordText(const QStringList &secrets = {kPassWord, QStringLiteral("Tvn2024")})
    {
        // Checks the raw file bytes, the record decoded from the base64 userinfo value and the
        // base64 of each secret in the raw file, trying each secret in UTF-8 and in the ANSI form.
        // The record must not be empty, so an absent record cannot pass.
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        const QString value = platform::RegistryStore(storeFile(), {}).readText("userinfo");
        QByteArray base64 = value.toLatin1();
        // Removes line breaks from the stored base64 text before decoding it.
        base64.replace("\r\n", "");
        const QByteArray record = QByteArray::fromBase64(base64);
        QVERIFY(!record.isEmpty());
        for (const QString &secret : secrets) {
            for (const QByteArray &form : {secret.toUtf8(), platform::toAnsi(secret)}) {
                QVERIFY2(!raw.contains(form), raw.constData());
                QVERIFY2(!record.contains(form), record.constData());
                QVERIFY(!raw.contains(form.toBase64()));
            }
        }
        // The decoded record's password field must be empty as well.
        QVERIFY(DecodeUserInfo(value).value("password").toString().isEmpty());
    }

    QTemporaryDir m_dir;
    // Shared by all tests; init resets its mode, accounts and hit count.
    LoginTestServer m_server;
    // Records the urls routed to it in initTestCase; init clears them.
    UrlRecorder m_browser;
    QStringList m_errors;
    // Rebuilt in init over a fresh store file.
    std::unique_ptr<TUserLogin> m_login;
};

// Creates a full application, needed for the dialog and panel widgets.
QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
