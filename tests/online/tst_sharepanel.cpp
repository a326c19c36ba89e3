/*
 * Tests the share panel and the WeChat window from a temporary program directory holding the five
 * button pictures and the shipped WebShare.ini, with WebUrl fixed and http openings and error
 * boxes caught in lists. The share panel checks cover the layout, each button's place, hint,
 * picture and accessibility, and the address a click or the space key opens, built from settings
 * read once at creation. A format that cannot be filled must report an error box on each click.
 * The WeChat checks cover the window's size and frame, that its picture decodes to the account
 * address, that the address is served by a DevService, and that the WeChat button opens the window
 * modally, centred on its owner.
 */
#include "QrReader.h"
#include "WindowTestSupport.h"
#include "core/CoreCommon.h"
#include "devservice/DevService.h"
#include "online/ui/WebSharePanel.h"
#include "online/ui/frmWeiXin.h"
#include "shell/GuardedAction.h"
#include "shell/KVSpeedButton.h"
#include "shell/SetTitlefame.h"
#include "support/BuildPaths.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// 8-bit grey pixels of a picture, for the QR reader.
QByteArray greyPixels(const QImage &image)
{
    // Converting first gives one byte per pixel; rows are copied width bytes at a time because a
    // scan line can be padded past the width.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out;
    out.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        out.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    return out;
}

} // namespace

class TestSharePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Only the pictures and WebShare.ini are copied, so the panel sees nothing else from the
        // System tree.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System/Skin/ModelButtons")));
        for (const char *name : {"QQ", "QQWB", "SinaWB", "FeiXin", "WeiXin"}) {
            const QString relative
                = QStringLiteral("Skin/ModelButtons/%1.png").arg(QLatin1String(name));
            QVERIFY(QFile::copy(TVN_SYSTEM_DIR + QStringLiteral("/") + relative,
                                m_dir.filePath(QStringLiteral("System/") + relative)));
        }
        QVERIFY(QFile::copy(TVN_SYSTEM_DIR + QStringLiteral("/WebShare.ini"),
                            m_dir.filePath("System/WebShare.ini")));
        SetProgramDirectory(m_dir.path());
        // The WeChat window builds its account address from this value, hence the fixed address
        // checked in weiXinWindow.
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           QStringLiteral("http://127.0.0.1:8731/"));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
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
        m_browser.opened.clear();
        m_errors.clear();
    }

    void layout()
    {
        QWidget host;
        TWebSharePanel panel(&host, ProgramPath(QStringLiteral("System/WebShare.ini")));
        QCOMPARE(panel.size(), QSize(244, 76));
        QCOMPARE(panel.lblShare->pos(), QPoint(11, 16));
        QCOMPARE(panel.lblShare->text(), QStringLiteral("分享："));
        QCOMPARE(panel.lblWatch->pos(), QPoint(11, 45));
        QCOMPARE(panel.lblWatch->text(), QStringLiteral("关注："));
        QCOMPARE(panel.palette().color(QPalette::Window), QColor(Qt::white));
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("picture");
        // The hint and picture columns let the Sohu row expect FeiXin.png, a file name unlike the
        // button's.
        QTest::newRow("QQ zone") << "btnQQ" << QRect(61, 10, 28, 28) << "QQ空间"
                                 << "QQ.png";
        QTest::newRow("QQ microblog") << "btnQQWB" << QRect(100, 10, 28, 28) << "QQ微博"
                                      << "QQWB.png";
        QTest::newRow("Sina") << "btnSinaWB" << QRect(139, 10, 28, 28) << "新浪微博"
                              << "SinaWB.png";
        QTest::newRow("Sohu shows FeiXin.png") << "btnSohu" << QRect(178, 10, 28, 28) << "搜狐微博"
                                               << "FeiXin.png";
        QTest::newRow("WeChat") << "btnWeiXin" << QRect(61, 40, 28, 28) << "微信"
                                << "WeiXin.png";
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, hint);
        QFETCH(QString, picture);
        QWidget host;
        TWebSharePanel panel(&host, ProgramPath(QStringLiteral("System/WebShare.ini")));
        auto *button = panel.findChild<TKVSpeedButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->geometry(), geometry);
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(!button->DrawFrame());
        // The buttons stay blank until LoadButtonPictures is called.
        QVERIFY(button->GlyphPicture().isNull());
        panel.LoadButtonPictures();
        QCOMPARE(QFileInfo(button->Glyph()).fileName(), picture);
        QVERIFY(!button->GlyphPicture().isNull());
        // Assistive technology hears what the hint says, and can press it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), hint);
        QCOMPARE(accessible->role(), QAccessible::Button);
        // The button must be reachable with the Tab key, or the space key test in shareButtons
        // could not reach it.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }

    // Each share button opens its network's address from the installation's settings.
    void shareButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("QQ zone") << "btnQQ"
                                 << "qzone";
        QTest::newRow("QQ microblog") << "btnQQWB"
                                      << "qqmb";
        QTest::newRow("Sina") << "btnSinaWB"
                              << "sinaminiblog";
        QTest::newRow("Sohu") << "btnSohu"
                              << "sohuminiblog";
    }

    void shareButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QWidget host;
        TWebSharePanel panel(&host, ProgramPath(QStringLiteral("System/WebShare.ini")));
        host.resize(244, 76);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *button = panel.findChild<TKVSpeedButton *>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
        QCOMPARE(m_browser.opened.size(), 1);
        const QString address = m_browser.opened.first();
        // The code's index in this list is taken as the TWebSharePlat value: qzone 0, qqmb 1,
        // sinaminiblog 2, sohuminiblog 5; feixin and mfeixin, at 3 and 4, have no button here.
        QCOMPARE(address,
                 panel.WebShare().ShareAddress(TWebSharePlat(QStringList {
                     "qzone", "qqmb", "sinaminiblog", "feixin", "mfeixin", "sohuminiblog"}
                                                                 .indexOf(code))));
        QVERIFY(address.contains("webid=" + code + "&"));
        // The shipped Chinese title arrives as UTF-8 escapes.
        QVERIFY(address.contains("title=Tovarin%20%E5%BB%BA%E7%AD%91"));
        // Each address ends in the fixed content value, as the settingsReadAtCreation result also
        // shows.
        QVERIFY(address.endsWith("&content=content"));
        // The keyboard does the same.
        button->setFocus();
        // Space on the focused button opens a second address, so the opened list grows to 2.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(m_browser.opened.size(), 2);
        QVERIFY(m_errors.isEmpty());
    }

    // The settings are read once, when the panel is made.
    void settingsReadAtCreation()
    {
        const QString file = m_dir.filePath("System/Other.ini");
        WriteSettingsValue(file, "WebShare", "WSShareFormat", "http://a.example/?w=%s");
        QWidget host;
        TWebSharePanel panel(&host, file);
        // Changing the file after construction must not affect the panel, which keeps the format
        // it read first.
        WriteSettingsValue(file, "WebShare", "WSShareFormat", "http://b.example/?w=%s");
        panel.btnQQClick();
        // With the format's %s filled by qzone, the address gains the content part at its end.
        QCOMPARE(m_browser.opened, QStringList {"http://a.example/?w=qzone&content=content"});
    }

    // A format the values cannot fill ends the click with the error box; the panel goes on.
    void badFormatShowsTheError()
    {
        const QString file = m_dir.filePath("System/Bad.ini");
        // A %d cannot take the text values, so filling this format fails.
        WriteSettingsValue(file, "WebShare", "WSShareFormat", "http://a.example/?n=%d");
        QWidget host;
        TWebSharePanel panel(&host, file);
        host.show();
        QTest::mouseClick(panel.btnSinaWB, Qt::LeftButton, {}, QPoint(14, 14));
        // One box per click, and the address is never opened; the second click shows the panel
        // still works.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_browser.opened.isEmpty());
        QTest::mouseClick(panel.btnSinaWB, Qt::LeftButton, {}, QPoint(14, 14));
        QCOMPARE(m_errors.size(), 2);
    }

    // ---- the WeChat window ----

    void weiXinWindow()
    {
        TfrmWeiXin window(nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(527, 432));
        // The window has no system frame; its own title bar, stlfm1, is the top 31 pixels and the
        // picture fills the rest.
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.stlfm1->geometry(), QRect(0, 0, 527, 31));
        QCOMPARE(window.stlfm1->FormCaption->text(), QStringLiteral("微信"));
        QCOMPARE(window.img1->geometry(), QRect(0, 31, 527, 401));
        QCOMPARE(TfrmWeiXin::AccountAddress(), QStringLiteral("http://127.0.0.1:8731/WeiXin.aspx"));
        // What is on screen is a QR code of the account address, read by an independent reader.
        const QImage shot = window.grab().toImage();
        // The whole grabbed window goes to the reader, which must find one code carrying the
        // address as UTF-8.
        QCOMPARE(readQrCodes(greyPixels(shot), shot.width(), shot.height()),
                 QList<QByteArray> {TfrmWeiXin::AccountAddress().toUtf8()});
        QVERIFY(window.img1->accessibleDescription().contains(TfrmWeiXin::AccountAddress()));
        keepScreenshot(&window, QStringLiteral("weixin-window"));
        // The title bar's close button must hide the window, checked by polling.
        window.stlfm1->btnClose->click();
        QTRY_VERIFY(!window.isVisible());
    }

    // The address in the code leads to a page of the local stand-in.
    void accountPageOnTheStandIn()
    {
        // A DevService over its default data serves the WeiXin.aspx page here; listen returns 0 on
        // failure.
        DevService service(DevService::defaultDataDirectory());
        QVERIFY(service.listen() != 0);
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           service.baseUrl());
        const QString address = TfrmWeiXin::AccountAddress();
        // The shared setting goes back to the fixed address so later tests still see it.
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           QStringLiteral("http://127.0.0.1:8731/"));
        QCOMPARE(address, service.baseUrl() + QStringLiteral("/WeiXin.aspx"));
        QNetworkAccessManager manager;
        // The reply is owned here and deleted at the end of the test.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(address))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // Waits up to 5000 ms for the reply to finish.
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("微信公众号")));
    }

    void weiXinButtonOpensTheWindow()
    {
        QWidget main;
        // A known place and size make the centring check below meaningful.
        main.setGeometry(50, 40, 899, 630);
        TWebSharePanel panel(&main, ProgramPath(QStringLiteral("System/WebShare.ini")));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QSize shown;
        QPoint offset;
        // The callback is set up before the click, and the checks just after the click rely on it
        // having already run on the dialog, which Escape then closes.
        answerModal([&](QDialog *dialog) {
            QVERIFY(qobject_cast<TfrmWeiXin *>(dialog));
            shown = dialog->size();
            // The difference between the two frame centres is close to zero when the window is
            // centred on main; up to 2 pixels are allowed.
            offset = dialog->frameGeometry().center() - main.frameGeometry().center();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::mouseClick(panel.btnWeiXin, Qt::LeftButton, {}, QPoint(14, 14));
        QCOMPARE(shown, QSize(527, 432));
        QVERIFY(offset.manhattanLength() <= 2);
        QVERIFY(m_browser.opened.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void panelScreenshot()
    {
        QWidget host;
        host.resize(244, 76);
        TWebSharePanel panel(&host, ProgramPath(QStringLiteral("System/WebShare.ini")));
        panel.LoadButtonPictures();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage shot = host.grab().toImage();
        // The Sohu button's picture is drawn in its place: not all white there.
        bool drawn = false;
        // x 180 to 203 and y 12 to 35 lie inside the Sohu button at 178,10 size 28, clear of its
        // edges.
        for (int y = 12; y < 36 && !drawn; ++y)
            for (int x = 180; x < 204 && !drawn; ++x)
                drawn = shot.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(drawn);
        keepScreenshot(&host, QStringLiteral("share-panel"));
    }

private:
    QTemporaryDir m_dir;
    UrlRecorder m_browser;
    QStringList m_errors;
};

QTEST_MAIN(TestSharePanel)
#include "tst_sharepanel.moc"
