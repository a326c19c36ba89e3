/*
 * Checks the local development service over real HTTP. It covers the news and site lists and their
 * links, POST-only handlers, login by password hash, usage reports, static pages, the news viewer
 * page and its pictures, the download tree with its path rules, and the request log. Most tests
 * share one service, built in initTestCase on the default data folder, and one log list, reaching
 * them through request() and postJson(). So tests that count log lines or reports start from a
 * cleared log or from a count taken first. downloadTree and missingListAnswers404 start their own
 * service on a temporary folder.
 */
#include "devservice/DevService.h"
#include "online/service/ServiceAnswer.h"
#include "support/BuildPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// One reply as request() reads it: status code, Content-Type header and the whole body.
struct Reply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The hash the login sends for a password: the middle 16 hex digits of the MD5 of its ASCII
// bytes, other characters counted as "?".
QString passwordHash(const QString &password)
{
    QByteArray ascii;
    for (const QChar c : password)
        ascii.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return QString::fromLatin1(
        QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().mid(8, 16));
}

} // namespace

class TestDevService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listsAreAcceptedAndFillEveryLabel();
    void listAddressesAreServed();
    void handlersTakePostsOnly();
    void login_data();
    void login();
    void usageReportIsRecorded();
    void pages_data();
    void pages();
    void newsViewerPageShowsHeadlinesAndPictures();
    void downloadTree_data();
    void downloadTree();
    void missingListAnswers404();
    void oneLogLinePerRequest();

private:
    Reply request(const QByteArray &method, const QString &path, const QByteArray &body = {});
    QJsonObject postJson(const QString &path, const QByteArray &body = {});

    // Made once in initTestCase and shared by every test that uses request(), so earlier tests
    // leave reports and log lines behind.
    std::unique_ptr<DevService> m_service;
    QStringList m_log;
    QNetworkAccessManager m_manager;
};

void TestDevService::initTestCase()
{
    m_service = std::make_unique<DevService>(DevService::defaultDataDirectory());
    m_service->setLog([this](const QString &line) { m_log << line; });
    QVERIFY(m_service->listen(0) != 0);
    QCOMPARE(m_service->baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(m_service->port()));
}

Reply TestDevService::request(const QByteArray &method, const QString &path, const QByteArray &body)
{
    // Every request carries the form Content-Type, GET included, so only the method differs
    // between the POST and GET cases.
    QNetworkRequest req(QUrl(m_service->baseUrl() + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QStringLiteral("application/x-www-form-urlencoded"));
    // Ten seconds without progress ends the transfer, so a service that never answers fails the
    // test instead of hanging the event loop.
    req.setTransferTimeout(10000);
    QNetworkReply *reply = m_manager.sendCustomRequest(req, method, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Entering the loop only when the reply is not yet finished avoids waiting for a finished
    // signal that was already sent.
    if (!reply->isFinished())
        loop.exec();
    // With no HTTP reply the status attribute is empty, and it reads as 0.
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    reply->deleteLater();
    return result;
}

QJsonObject TestDevService::postJson(const QString &path, const QByteArray &body)
{
    const Reply reply = request("POST", path, body);
    // Any status but 200 gives an empty object; its lookups then yield defaults and fail the
    // comparisons that follow.
    if (reply.status != 200)
        return {};
    return QJsonDocument::fromJson(reply.body).object();
}

void TestDevService::listsAreAcceptedAndFillEveryLabel()
{
    const Reply news = request("POST", QStringLiteral("/Data/newsHandler.ashx"));
    QCOMPARE(news.status, 200);
    QVERIFY(IsServiceAnswerAccepted(news.body));
    const QJsonArray headlines = QJsonDocument::fromJson(news.body).object().value(QStringLiteral("news")).toArray();
    // At least 12 headlines, the same minimum that listAddressesAreServed adds up.
    QVERIFY2(headlines.size() >= 12, qPrintable(QString::number(headlines.size())));

    const Reply sites = request("POST", QStringLiteral("/Data/siteHandler.ashx"));
    QCOMPARE(sites.status, 200);
    QVERIFY(IsServiceAnswerAccepted(sites.body));
    const QJsonObject root = QJsonDocument::fromJson(sites.body).object();
    // Each category name is a key of the site answer, paired with the fewest links it must hold.
    const QList<std::pair<QString, int>> boxes = {{QStringLiteral("Marrel"), 21},
                                                  {QStringLiteral("考试"), 21},
                                                  {QStringLiteral("协会"), 28},
                                                  {QStringLiteral("行业"), 28}};
    for (const auto &[category, labels] : boxes) {
        const QJsonArray links = root.value(category).toArray();
        QVERIFY2(links.size() >= labels, qPrintable(category));
        for (const QJsonValue &link : links) {
            const QString title = link[QStringLiteral("title")].toString();
            QVERIFY(!title.isEmpty());
            // Chinese names of the trade, as the page shows them.
            QVERIFY2(title.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(title));
        }
    }
}

void TestDevService::listAddressesAreServed()
{
    // Every address in the lists points at the stand-in itself and leads to a page.
    QStringList urls;
    // Every key of both answers is walked; a value that is not an array adds nothing, since
    // toArray gives an empty one.
    for (const QString &handler : {QStringLiteral("/Data/newsHandler.ashx"), QStringLiteral("/Data/siteHandler.ashx")}) {
        const QJsonObject root = postJson(handler);
        for (auto it = root.begin(); it != root.end(); ++it)
            for (const QJsonValue &entry : it.value().toArray())
                urls << entry[QStringLiteral("url")].toString();
    }
    // 12 headlines plus 21, 21, 28 and 28 links make at least 110 addresses.
    QVERIFY(urls.size() >= 12 + 21 + 21 + 28 + 28);
    for (const QString &url : std::as_const(urls)) {
        QVERIFY2(url.startsWith(m_service->baseUrl() + QLatin1Char('/')), qPrintable(url));
        // Cutting the base address off leaves path and query, which are sent again to the same
        // service.
        const Reply page = request("GET", url.mid(m_service->baseUrl().size()));
        QVERIFY2(page.status == 200, qPrintable(url));
        QVERIFY(page.contentType.startsWith("text/html"));
    }
}

void TestDevService::handlersTakePostsOnly()
{
    // A GET on any of the four handlers must get 405, not 404, so each handler exists but refuses
    // the method. An unknown handler gets 404 even by POST.
    for (const QString &handler : {QStringLiteral("/Data/newsHandler.ashx"), QStringLiteral("/Data/siteHandler.ashx"),
                                   QStringLiteral("/Data/fmHandler.ashx"), QStringLiteral("/Data/infoHandler.ashx")})
        QCOMPARE(request("GET", handler).status, 405);
    QCOMPARE(request("POST", QStringLiteral("/Data/nothing.ashx")).status, 404);
}

void TestDevService::login_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<int>("result");
    const QByteArray demo = "U=demo&P=" + passwordHash(QStringLiteral("tvn2024")).toLatin1();
    QTest::newRow("demo account") << demo << 1;
    // The service must compare the hash without regard to letter case.
    QTest::newRow("hash in capitals") << QByteArray("U=demo&P=") + passwordHash(QStringLiteral("tvn2024")).toUpper().toLatin1() << 1;
    QTest::newRow("wrong password") << "U=demo&P=" + passwordHash(QStringLiteral("tvn2025")).toLatin1() << 0;
    // The clear password in P is refused: only its hash logs in.
    QTest::newRow("the password itself") << QByteArray("U=demo&P=tvn2024") << 0;
    // The name is percent-encoded UTF-8; an unknown account gets 0 even with the right hash.
    QTest::newRow("unknown account, percent-encoded")
        << "U=" + QUrl::toPercentEncoding(QStringLiteral("张工")) + "&P=" + passwordHash(QStringLiteral("tvn2024")).toLatin1() << 0;
    QTest::newRow("no fields") << QByteArray() << 0;
    QTest::newRow("empty user") << "U=&P=" + passwordHash(QStringLiteral("tvn2024")).toLatin1() << 0;
}

void TestDevService::login()
{
    QFETCH(QByteArray, form);
    QFETCH(int, result);
    const Reply reply = request("POST", QStringLiteral("/Data/fmHandler.ashx"), form);
    QCOMPARE(reply.status, 200);
    // toInt(-1) makes a missing or non-numeric result fail against both 0 and 1.
    QCOMPARE(QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("result")).toInt(-1), result);
    // The client-side check must agree: a reply is accepted exactly when result is non-zero.
    QCOMPARE(IsServiceAnswerAccepted(reply.body), result != 0);
}

void TestDevService::usageReportIsRecorded()
{
    // Counted first, since the shared service may already hold reports from other tests.
    const qsizetype before = m_service->usageReports().size();
    const QJsonObject answer = postJson(QStringLiteral("/Data/infoHandler.ashx"),
                                        "MAC=00-1A-2B-3C-4D-5E&TYPE=0&MIN=42");
    QCOMPARE(answer.value(QStringLiteral("result")).toInt(), 1);
    QCOMPARE(m_service->usageReports().size(), before + 1);
    const DevService::UsageReport &report = m_service->usageReports().last();
    QCOMPARE(report.mac, QStringLiteral("00-1A-2B-3C-4D-5E"));
    QCOMPARE(report.type, QStringLiteral("0"));
    QCOMPARE(report.minutes, QStringLiteral("42"));
    // The log line of the request carries its form body.
    QVERIFY(m_log.last().contains(QStringLiteral("MIN=42")));
}

void TestDevService::pages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("registration") << QStringLiteral("/Register.aspx") << QStringLiteral("<form");
    QTest::newRow("password recovery") << QStringLiteral("/GetPwd.aspx") << QStringLiteral("<form");
    QTest::newRow("letter case of the name carries no meaning") << QStringLiteral("/register.aspx") << QStringLiteral("<form");
    QTest::newRow("news list") << QStringLiteral("/NewClass.aspx") << QStringLiteral("NewsInfo.aspx?id=1101");
    // This is the link the news list row expects, so the two rows cover both the list and the
    // article it leads to.
    QTest::newRow("an article") << QStringLiteral("/NewsInfo.aspx?id=1101") << QStringLiteral("<img");
    QTest::newRow("a site") << QStringLiteral("/Site.aspx?id=4001") << QStringLiteral("中国建筑业协会");
}

void TestDevService::pages()
{
    QFETCH(QString, path);
    QFETCH(QString, mustContain);
    const Reply page = request("GET", path);
    QCOMPARE(page.status, 200);
    QVERIFY(page.contentType.startsWith("text/html"));
    // The first 200 bytes of the page serve as the failure message.
    QVERIFY2(QString::fromUtf8(page.body).contains(mustContain), page.body.left(200).constData());
}

void TestDevService::newsViewerPageShowsHeadlinesAndPictures()
{
    // The page the shipped settings give the news viewer.
    const QSettings settings(TVN_SYSTEM_DIR + QStringLiteral("/NewSendConfig.ini"), QSettings::IniFormat);
    // Only the path of the configured address is used, so the page is fetched from this service
    // whatever host the settings name.
    const QUrl newsPage(settings.value(QStringLiteral("NewsPath/path")).toString());
    QVERIFY(newsPage.isValid());
    const Reply page = request("GET", newsPage.path());
    QCOMPARE(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    const QJsonArray news = postJson(QStringLiteral("/Data/newsHandler.ashx")).value(QStringLiteral("news")).toArray();
    QVERIFY(!news.isEmpty());
    // Titles are escaped the way the page must write them, so a title with & or < is matched as
    // HTML text.
    for (const QJsonValue &entry : news)
        QVERIFY2(html.contains(entry[QStringLiteral("title")].toString().toHtmlEscaped()),
                 qPrintable(entry[QStringLiteral("title")].toString()));
    QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    int pictures = 0;
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QString src = it.next().captured(1);
        // Each picture is fetched by its path alone from this service and must be SVG.
        const Reply picture = request("GET", QUrl(src).path());
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/svg+xml"));
        QVERIFY(picture.body.contains("<svg"));
        ++pictures;
    }
    QVERIFY(pictures >= 3);
}

void TestDevService::downloadTree_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("catalogue of the normal channel")
        << QStringLiteral("/TVNUpdate/MoreTools/MoreToolsConfig.xml") << 200 << QByteArray("<ViewItems normal/>");
    QTest::newRow("catalogue of the test channel")
        << QStringLiteral("/TVNUpdateTest/MoreTools/MoreToolsConfig.xml") << 200 << QByteArray("<ViewItems test/>");
    QTest::newRow("Chinese file name")
        << QStringLiteral("/TVNUpdate/MoreTools/%E5%B7%A5%E5%85%B7.exe") << 200 << QByteArray("MZ");
    QTest::newRow("missing file") << QStringLiteral("/TVNUpdate/MoreTools/none.xml") << 404 << QByteArray();
    QTest::newRow("a folder") << QStringLiteral("/TVNUpdate/MoreTools") << 404 << QByteArray();
    // The file exists, yet a name starting with a dot must be refused.
    QTest::newRow("hidden file") << QStringLiteral("/TVNUpdate/.secret") << 404 << QByteArray();
    // Encoded dots and an encoded slash must not climb out of a channel. outside.txt sits at the
    // data root, so an escape would find a real file and answer 200.
    QTest::newRow("above the tree") << QStringLiteral("/TVNUpdate/%2E%2E/outside.txt") << 404 << QByteArray();
    QTest::newRow("above the tree, other channel")
        << QStringLiteral("/TVNUpdateTest/..%2Foutside.txt") << 404 << QByteArray();
}

void TestDevService::downloadTree()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Each row builds its own tree and service, so the shared service's data folder is left
    // untouched.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QDir root(data.path());
    QVERIFY(root.mkpath(QStringLiteral("TVNUpdate/MoreTools")));
    QVERIFY(root.mkpath(QStringLiteral("TVNUpdateTest/MoreTools")));
    auto put = [&](const QString &relative, const QByteArray &content) {
        QFile file(root.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    put(QStringLiteral("TVNUpdate/MoreTools/MoreToolsConfig.xml"), "<ViewItems normal/>");
    put(QStringLiteral("TVNUpdateTest/MoreTools/MoreToolsConfig.xml"), "<ViewItems test/>");
    // Requested by its percent-encoded UTF-8 bytes in the Chinese file name row.
    put(QStringLiteral("TVNUpdate/MoreTools/工具.exe"), "MZ");
    put(QStringLiteral("TVNUpdate/.secret"), "no");
    put(QStringLiteral("outside.txt"), "no");

    DevService service(data.path());
    QVERIFY(service.listen(0) != 0);
    // StrictMode makes a malformed address invalid, which the next check catches before any
    // request is sent.
    QNetworkRequest req(QUrl(service.baseUrl() + path, QUrl::StrictMode));
    QVERIFY(req.url().isValid());
    QNetworkReply *reply = m_manager.get(req);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // A body is compared only for 200; 404 bodies are not checked.
    if (status == 200)
        QCOMPARE(reply->readAll(), body);
    reply->deleteLater();
}

void TestDevService::missingListAnswers404()
{
    QTemporaryDir empty;
    // An empty data folder has no news list, and the handler must answer 404 rather than an empty
    // list.
    DevService service(empty.path());
    QVERIFY(service.listen(0) != 0);
    QNetworkRequest req(QUrl(service.baseUrl() + QStringLiteral("/Data/newsHandler.ashx")));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_manager.post(req, QByteArray());
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    reply->deleteLater();
}

void TestDevService::oneLogLinePerRequest()
{
    // Cleared first because the shared log holds lines from earlier tests.
    m_log.clear();
    request("POST", QStringLiteral("/Data/newsHandler.ashx"));
    request("GET", QStringLiteral("/Register.aspx"));
    request("GET", QStringLiteral("/TVNUpdate/none"));
    // Three requests give three lines, each in the form method, path, status, with 404 for the
    // missing download file.
    QCOMPARE(m_log.size(), 3);
    QVERIFY(m_log.at(0).contains(QStringLiteral("POST /Data/newsHandler.ashx 200")));
    QVERIFY(m_log.at(1).contains(QStringLiteral("GET /Register.aspx 200")));
    QVERIFY(m_log.at(2).contains(QStringLiteral("GET /TVNUpdate/none 404")));
    for (const QString &line : std::as_const(m_log))
        QVERIFY(!line.contains(QLatin1Char('\n')));
}

// A test without widgets: QTEST_GUILESS_MAIN runs it on a QCoreApplication.
QTEST_GUILESS_MAIN(TestDevService)
#include "tst_devservice.moc"
