/*
 * Drives TThreadUpdate against a local QHttpServer that serves the news and site-list routes, then
 * checks the list files under a temporary program directory and the custom events the thread posts
 * to a recording Window. Each test fills the m_news and m_sites Handler descriptions before
 * starting the thread, because startServer's routes read them on every request. init writes the
 * two old list files and clears the records, and cleanup drops held answers, then the server, then
 * the directory. runThread polls for the thread's end so this thread keeps answering its requests,
 * and deliverPosted then flushes the posted events into m_window.received.
 */
#include "online/service/ThreadUpdate.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QIODevice>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Records the types of the events the thread posts, in order.
class Window : public QObject
{
public:
    // Event type numbers in arrival order. Only types at or above QEvent::User are recorded, so
    // Qt's own events never appear here.
    QList<int> received;

protected:
    bool event(QEvent *event) override
    {
        // Returning true marks a custom event as handled. Every other type goes on to
        // QObject::event, so the object's normal event handling still works.
        if (event->type() >= QEvent::User) {
            received << int(event->type());
            return true;
        }
        return QObject::event(event);
    }
};

// A long answer made as it is read, so the server never holds it whole. `produced` tells how
// much the server has taken from it.
class GeneratedBody : public QIODevice
{
public:
    // The device is open for reading from the moment it is built. `size` is the total number of
    // bytes to produce, and `produced` must outlive the device because every read adds to it.
    GeneratedBody(qint64 size, bool announced, qint64 *produced)
        : m_size(size), m_announced(announced), m_produced(produced)
    {
        open(QIODevice::ReadOnly);
    }
    // With the length announced, the device is random-access and size() gives the full count.
    // Without it, the device is sequential and size() reports 0, so no length is known in advance.
    bool isSequential() const override { return !m_announced; }
    qint64 size() const override { return m_announced ? m_size : 0; }
    bool atEnd() const override { return m_pos >= m_size; }
    // Counts the bytes still to be generated plus anything QIODevice has already buffered.
    qint64 bytesAvailable() const override { return m_size - m_pos + QIODevice::bytesAvailable(); }

protected:
    // Produces at most maxSize bytes of spaces and returns -1 once all m_size bytes have gone out,
    // which marks the end. Only the first chunk, and only when it has room for 13 bytes or more,
    // starts with the 12-byte text. For example, a first 16384-byte read yields those 12 bytes
    // then 16372 spaces, and both m_pos and *m_produced grow by 16384.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_size - m_pos);
        if (n <= 0)
            return -1;
        // A JSON object that would be accepted if it were read whole.
        std::fill(data, data + n, ' ');
        if (m_pos == 0 && n >= 13)
            memcpy(data, "{\"result\":1 ", 12);
        m_pos += n;
        *m_produced += n;
        return n;
    }
    // Writes are refused, since the device is only ever read.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Total bytes the device yields, 50 MiB for both huge kinds.
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_announced;
    // Counter owned by the test fixture, which compares it with a bound after the run.
    qint64 *m_produced;
};

// Describes how one route answers. `kind` picks the branch in startServer, `status` is the code
// for status and redirect answers, and `body` is either the payload or, for a redirect, the
// Location target.
struct Handler
{
    QString kind = QStringLiteral("body"); // body, status, redirect, hold, huge, hugeAnnounced
    QByteArray body;
    int status = 200;
};

// Returns the file's bytes, or the text <missing> when the file cannot be opened. This way a
// vanished file never compares equal to an expected empty or old content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Contents that init writes before every test; a list that was not replaced must still hold these
// exact bytes.
const QByteArray kOldNews = "{\"result\":1,\"news\":[{\"title\":\"旧\",\"url\":\"http://old\"}]}";
const QByteArray kOldGuide = "{\"result\":1,\"Marrel\":[]}";
// Default site-list answer; a replaced guide file must equal it byte for byte.
const QByteArray kNewGuide =
    "{\"result\":1,\"Marrel\":[{\"title\":\"新站点\",\"url\":\"http://example.cn/\"}]}";

} // namespace

// Each private slot is one test. Qt Test calls init before and cleanup after each one, including
// every row of a _data table.
class TestThreadUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newsAnswerJudged_data();
    void newsAnswerJudged();
    void redirectIsFollowed_data();
    void redirectIsFollowed();
    void requestsAreEmptyForms();
    void bothListsReplacedInOrder();
    void bothFailingPostsNothing();
    void missingListFileIsNotCreated();
    void staleTemporaryFileIsRemoved_data();
    void staleTemporaryFileIsRemoved();
    void longAnswerIsRefusedUnread_data();
    void longAnswerIsRefusedUnread();
    void silentServerTimesOut();
    void silentServerDefaultTimeOut();
    void stopEndsAWaitingRequest();
    void quitEndsAWaitingRequest();
    void windowGoneBeforeDelivery();
    void unusableServiceAddress();

private:
    quint16 startServer();
    // Runs the thread to its end while this thread keeps serving, then delivers what it posted.
    void runThread(TThreadUpdate &thread, int timeoutMs = 20000);
    void deliverPosted();
    QString systemPath(const QString &relative) const { return m_dir->filePath(relative); }

    // Program directory handed to the thread, recreated by init so each test starts with only the
    // two old list files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QHttpServer> m_server;
    // Read by reference inside the route handlers at request time, so a test must set them before
    // the thread sends its requests.
    Handler m_news;
    Handler m_sites;
    // Names of the routes reached, in order. Only the two service routes also append the request
    // body and Content-Type to the next two lists.
    QStringList m_hits;
    QList<QByteArray> m_bodies;
    QList<QByteArray> m_contentTypes;
    // Responders of hold routes, kept alive without an answer so the thread sees a server that
    // never replies.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
    // Bytes the GeneratedBody of the current test has produced.
    qint64 m_produced = 0;
    Window m_window;
};

// Builds a fresh fixture and resets both handlers. By default the news route answers 200 with an
// empty body, and the sites route answers kNewGuide.
void TestThreadUpdate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Tools")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("WebGuide")));
    QFile news(systemPath(QStringLiteral("Tools/News.txt")));
    QVERIFY(news.open(QIODevice::WriteOnly));
    news.write(kOldNews);
    news.close();
    QFile guide(systemPath(QStringLiteral("WebGuide/WebGuide.txt")));
    QVERIFY(guide.open(QIODevice::WriteOnly));
    guide.write(kOldGuide);
    guide.close();
    m_news = Handler();
    m_sites = Handler();
    m_sites.body = kNewGuide;
    m_hits.clear();
    m_bodies.clear();
    m_contentTypes.clear();
    m_produced = 0;
    m_window.received.clear();
}

// Held responders are released before the server they came from, and the temporary directory is
// removed last.
void TestThreadUpdate::cleanup()
{
    m_held.clear();
    m_server.reset();
    m_dir.reset();
}

// Starts a fresh server on a localhost port chosen by the system and returns that port, or 0 when
// listening fails, which every test checks. The two service routes sit under /svc, matching the
// base address the tests give TThreadUpdate. Both share one lambda that records each request and
// then answers as its Handler says.
quint16 TestThreadUpdate::startServer()
{
    m_server = std::make_unique<QHttpServer>();
    auto answer = [this](const QString &name, const Handler &handler,
                         const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        m_hits << name;
        m_bodies << request.body();
        m_contentTypes << request.value("Content-Type");
        // The responder is kept without writing anything, so the request stays open until cleanup.
        if (handler.kind == u"hold") {
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        } else if (handler.kind == u"status") {
            responder.write(handler.body, "text/html",
                            QHttpServerResponder::StatusCode(handler.status));
        } else if (handler.kind == u"redirect") {
            // A redirect answer carries only the Location header, with the handler's status, for
            // example 302 and /moved/news.
            responder.write({{"Location", handler.body}},
                            QHttpServerResponder::StatusCode(handler.status));
        } else if (handler.kind == u"huge" || handler.kind == u"hugeAnnounced") {
            // A new 50 MiB device is made for each request. hugeAnnounced makes it report its
            // length, while huge does not.
            responder.write(new GeneratedBody(50LL * 1024 * 1024, handler.kind == u"hugeAnnounced",
                                              &m_produced),
                            "application/json");
        } else {
            responder.write(handler.body, "application/json");
        }
    };
    m_server->route(QStringLiteral("/svc/Data/newsHandler.ashx"),
                    [this, answer](const QHttpServerRequest &request,
                                   QHttpServerResponder &&responder) {
                        answer(QStringLiteral("news"), m_news, request, std::move(responder));
                    });
    m_server->route(QStringLiteral("/svc/Data/siteHandler.ashx"),
                    [this, answer](const QHttpServerRequest &request,
                                   QHttpServerResponder &&responder) {
                        answer(QStringLiteral("sites"), m_sites, request, std::move(responder));
                    });
    // Redirect target for the accepted cases. Its result is the string "1", so the thread judges
    // the followed answer on a string result.
    m_server->route(QStringLiteral("/moved/news"), [this](const QHttpServerRequest &request) {
        m_hits << QStringLiteral("moved");
        Q_UNUSED(request);
        return QHttpServerResponse("application/json",
                                   "{\"result\":\"1\",\"news\":[{\"title\":\"搬家\",\"url\":\"http://a\"}]}");
    });
    // Redirect target that fails with 404, so following the redirect ends in a refused answer.
    m_server->route(QStringLiteral("/moved/gone"), [this] {
        m_hits << QStringLiteral("gone");
        return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    });
    // Port 0 lets the system pick a free port, and listen returns 0 if it cannot bind.
    const quint16 port = m_server->listen(QHostAddress::LocalHost, 0);
    return port;
}

// QTRY_VERIFY_WITH_TIMEOUT processes this thread's events between its checks, and that is what
// lets the server here answer the worker's requests. A plain blocking wait would leave those
// requests unanswered until the wait timed out.
void TestThreadUpdate::runThread(TThreadUpdate &thread, int timeoutMs)
{
    thread.Perform();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), timeoutMs);
    deliverPosted();
}

// sendPostedEvents with no arguments delivers the events queued for objects of the calling thread,
// which is where m_window lives.
void TestThreadUpdate::deliverPosted()
{
    // The thread hands its events to this thread, which posts them on: two rounds.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// ---- the "result" judgement -----------------------------------------------------------------

void TestThreadUpdate::newsAnswerJudged_data()
{
    // The first three columns say how the news route answers; `accepted` says whether the thread
    // must keep that answer.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");

    const QString utf16Text = QStringLiteral("{\"result\":1,\"news\":[{\"title\":\"新闻\"}]}");
    // FF FE followed by the raw UTF-16 code units of utf16Text in host byte order, two bytes per
    // QChar. The row expects these bytes to be stored exactly as sent.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), 2 * utf16Text.size());
    // Accepted rows have a non-zero integer result, given either as a number or as a decimal
    // string, such as 7, "1" or "-1".
    QTest::newRow("result number 1") << "body" << 200
                                     << QByteArray("{\"result\":1,\"news\":[{\"title\":\"新\",\"url\":\"http://n\"}]}")
                                     << true;
    QTest::newRow("result string 1") << "body" << 200 << QByteArray("{\"news\":[],\"result\":\"1\"}") << true;
    QTest::newRow("result 7") << "body" << 200 << QByteArray("{\"result\":7}") << true;
    QTest::newRow("result -1") << "body" << 200 << QByteArray("{\"result\":\"-1\"}") << true;
    QTest::newRow("UTF-16 with FF FE") << "body" << 200 << utf16 << true;
    QTest::newRow("not UTF-8 bytes kept as received")
        << "body" << 200 << QByteArray("{\"result\":1,\"news\":[{\"title\":\"\xd0\xc2\xce\xc5\"}]}") << true;
    // Refused rows cover zero in either form, booleans, null, text, fractions, hexadecimal
    // strings, a missing key, a non-object root, non-JSON and empty bodies, and error statuses
    // even when the body would pass.
    QTest::newRow("result 0") << "body" << 200 << QByteArray("{\"result\":0}") << false;
    QTest::newRow("result string 0") << "body" << 200 << QByteArray("{\"result\":\"0\"}") << false;
    QTest::newRow("result true") << "body" << 200 << QByteArray("{\"result\":true}") << false;
    QTest::newRow("result false") << "body" << 200 << QByteArray("{\"result\":false}") << false;
    QTest::newRow("result null") << "body" << 200 << QByteArray("{\"result\":null}") << false;
    QTest::newRow("result text") << "body" << 200 << QByteArray("{\"result\":\"ok\"}") << false;
    QTest::newRow("result 1.5") << "body" << 200 << QByteArray("{\"result\":1.5}") << false;
    QTest::newRow("result hex") << "body" << 200 << QByteArray("{\"result\":\"0x1\"}") << false;
    QTest::newRow("result missing") << "body" << 200 << QByteArray("{\"news\":[]}") << false;
    QTest::newRow("root is an array") << "body" << 200 << QByteArray("[{\"result\":1}]") << false;
    QTest::newRow("not JSON") << "body" << 200 << QByteArray("<html>维护中</html>") << false;
    QTest::newRow("empty answer") << "body" << 200 << QByteArray() << false;
    QTest::newRow("404") << "status" << 404 << QByteArray("{\"result\":1}") << false;
    QTest::newRow("500") << "status" << 500 << QByteArray("{\"result\":1}") << false;
}

void TestThreadUpdate::newsAnswerJudged()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    m_news.kind = kind;
    m_news.status = status;
    m_news.body = body;
    const quint16 port = startServer();
    QVERIFY(port != 0);

    // The base address ends in /svc so that the thread's requests land on the routes startServer
    // registered.
    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread);

    // An accepted answer is stored byte for byte, and a refused one leaves the old file untouched.
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), accepted ? body : kOldNews);
    // The web guide job runs whatever became of the news.
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kNewGuide);
    // 1127 arrives in every row, and 1126 comes before it only when the news was accepted.
    QCOMPARE(m_window.received, accepted ? QList<int>({1126, 1127}) : QList<int>({1127}));
    // No temporary file may remain, however the answer was judged.
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("Tools/News.tmp"))));
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("WebGuide/WebGuide.tmp"))));
}

void TestThreadUpdate::redirectIsFollowed_data()
{
    // 301, 302 and 307 must all be followed. The last row shows that the judgement applies to the
    // target's answer, here a 404.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("302 to a good answer") << 302 << QByteArray("/moved/news") << true;
    QTest::newRow("301 to a good answer") << 301 << QByteArray("/moved/news") << true;
    QTest::newRow("307 to a good answer") << 307 << QByteArray("/moved/news") << true;
    QTest::newRow("302 to a missing page") << 302 << QByteArray("/moved/gone") << false;
}

void TestThreadUpdate::redirectIsFollowed()
{
    QFETCH(int, status);
    QFETCH(QByteArray, target);
    QFETCH(bool, accepted);
    m_news.kind = QStringLiteral("redirect");
    m_news.status = status;
    m_news.body = target;
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread);

    // Qt's client may send a request again on a connection the server closed; the redirect's
    // target must be reached after the first request all the same.
    QCOMPARE(m_hits.first(), QStringLiteral("news"));
    // Maps the target path to the name its route records in m_hits.
    const QString reached = target.endsWith("news") ? QStringLiteral("moved") : QStringLiteral("gone");
    // An index above 0 only requires the target somewhere after the first hit, which tolerates
    // repeated requests in between. The whole list is printed on failure.
    QVERIFY2(m_hits.indexOf(reached) > 0, qPrintable(m_hits.join(QLatin1Char(' '))));
    const QByteArray news = readAll(systemPath(QStringLiteral("Tools/News.txt")));
    if (accepted)
        QCOMPARE(news, QByteArray("{\"result\":\"1\",\"news\":[{\"title\":\"搬家\",\"url\":\"http://a\"}]}"));
    else
        QCOMPARE(news, kOldNews);
    QCOMPARE(m_window.received, accepted ? QList<int>({1126, 1127}) : QList<int>({1127}));
}

// ---- requests, files and messages -----------------------------------------------------------

void TestThreadUpdate::requestsAreEmptyForms()
{
    // A minimal accepted answer, since this test looks only at the requests.
    m_news.body = "{\"result\":1}";
    const quint16 port = startServer();
    QVERIFY(port != 0);
    // A trailing separator on the base address makes no double one.
    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc/").arg(port));
    runThread(thread);

    // Exactly one request per service, news first. A doubled separator in the path would miss the
    // exact route paths and record nothing.
    QCOMPARE(m_hits, QStringList({QStringLiteral("news"), QStringLiteral("sites")}));
    // Both requests carry no body at all.
    QCOMPARE(m_bodies, QList<QByteArray>({QByteArray(), QByteArray()}));
    // startsWith allows a charset or other parameter after the media type.
    for (const QByteArray &type : std::as_const(m_contentTypes))
        QVERIFY2(type.startsWith("application/x-www-form-urlencoded"), type.constData());
}

void TestThreadUpdate::bothListsReplacedInOrder()
{
    // The answer ends in CRLF, so the comparison below shows that the stored file keeps the
    // trailing bytes.
    m_news.body = "{\"result\":1,\"news\":[{\"title\":\"第一条\",\"url\":\"http://x/1\"}]}\r\n";
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread);

    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), m_news.body);
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kNewGuide);
    QCOMPARE(m_window.received, QList<int>({1126, 1127}));
    // Nothing but the two lists is left behind.
    QCOMPARE(QDir(systemPath(QStringLiteral("Tools"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("News.txt")}));
    QCOMPARE(QDir(systemPath(QStringLiteral("WebGuide"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("WebGuide.txt")}));
}

void TestThreadUpdate::bothFailingPostsNothing()
{
    // Both services answer 500. The sites body is still kNewGuide from init, and the status alone
    // must keep it from being stored.
    m_news.kind = m_sites.kind = QStringLiteral("status");
    m_news.status = m_sites.status = 500;
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread);

    // The site list is still asked for after the news request failed.
    QCOMPARE(m_hits, QStringList({QStringLiteral("news"), QStringLiteral("sites")}));
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), kOldNews);
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kOldGuide);
    // With neither list replaced, no event at all is posted.
    QVERIFY(m_window.received.isEmpty());
}

void TestThreadUpdate::missingListFileIsNotCreated()
{
    // News.txt is removed first, and a good answer must not bring it back.
    QVERIFY(QFile::remove(systemPath(QStringLiteral("Tools/News.txt"))));
    m_news.body = "{\"result\":1,\"news\":[]}";
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread);

    QCOMPARE(m_hits, QStringList({QStringLiteral("news"), QStringLiteral("sites")}));
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("Tools/News.txt"))));
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("Tools/News.tmp"))));
    // The Tools directory must end up completely empty, temporary files included.
    QCOMPARE(QDir(systemPath(QStringLiteral("Tools"))).entryList(QDir::Files | QDir::Hidden),
             QStringList());
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kNewGuide);
    // Only the site-list event arrives.
    QCOMPARE(m_window.received, QList<int>({1127}));
}

void TestThreadUpdate::staleTemporaryFileIsRemoved_data()
{
    QTest::addColumn<bool>("answerGood");
    QTest::newRow("good answer") << true;
    QTest::newRow("refused answer") << false;
}

void TestThreadUpdate::staleTemporaryFileIsRemoved()
{
    QFETCH(bool, answerGood);
    // Left by an earlier run: must never be taken for a fresh download.
    for (const QString &stale : {QStringLiteral("Tools/News.tmp"), QStringLiteral("WebGuide/WebGuide.tmp")}) {
        QFile file(systemPath(stale));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Content that would pass the result check, so keeping it by mistake would show in
        // News.txt.
        file.write("{\"result\":1,\"news\":[{\"title\":\"stale\"}]}");
    }
    // The good row answers 200 and the refused row answers 404, both with the same body.
    m_news.kind = answerGood ? QStringLiteral("body") : QStringLiteral("status");
    m_news.status = answerGood ? 200 : 404;
    m_news.body = "{\"result\":1,\"news\":[]}";
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread);

    // Both stale files are gone after the run, in either row.
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("Tools/News.tmp"))));
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("WebGuide/WebGuide.tmp"))));
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), answerGood ? m_news.body : kOldNews);
}

// ---- long and missing answers ---------------------------------------------------------------

void TestThreadUpdate::longAnswerIsRefusedUnread_data()
{
    QTest::addColumn<QString>("kind");
    // 50 MiB each; one device reports its length and the other does not.
    QTest::newRow("50 MB, length announced") << QStringLiteral("hugeAnnounced");
    QTest::newRow("50 MB, length not announced") << QStringLiteral("huge");
}

void TestThreadUpdate::longAnswerIsRefusedUnread()
{
    QFETCH(QString, kind);
    m_news.kind = kind;
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    runThread(thread, 60000);

    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), kOldNews);
    QCOMPARE(m_window.received, QList<int>({1127}));
    QVERIFY(!QFile::exists(systemPath(QStringLiteral("Tools/News.tmp"))));
    // The client stopped taking the answer soon after the bound: the server never had to make
    // most of it.
    QVERIFY2(m_produced < 20LL * 1024 * 1024, qPrintable(QString::number(m_produced)));
}

void TestThreadUpdate::silentServerTimesOut()
{
    // The news request is held forever, so only the thread's read time-out can end it.
    m_news.kind = QStringLiteral("hold");
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    thread.setReadTimeout(300);
    runThread(thread);

    // After giving up on the news, the thread still asks for the site list.
    QCOMPARE(m_hits, QStringList({QStringLiteral("news"), QStringLiteral("sites")}));
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), kOldNews);
    // A timed-out news request counts as refused: the old file stays and only 1127 arrives.
    QCOMPARE(m_window.received, QList<int>({1127}));
}

void TestThreadUpdate::silentServerDefaultTimeOut()
{
    // Without a shortened time-out the thread still gives up on its own and goes on.
    m_news.kind = QStringLiteral("hold");
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    // Without a shortened time-out, the thread must still end within 30000 ms.
    runThread(thread, 30000);

    QCOMPARE(m_hits, QStringList({QStringLiteral("news"), QStringLiteral("sites")}));
    QCOMPARE(m_window.received, QList<int>({1127}));
}

void TestThreadUpdate::stopEndsAWaitingRequest()
{
    m_news.kind = QStringLiteral("hold");
    const quint16 port = startServer();
    QVERIFY(port != 0);

    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    thread.Perform();
    // Waits until the server holds the news request, so Stop arrives while the thread is waiting
    // on it.
    QTRY_COMPARE(m_hits.size(), 1);
    thread.Stop();
    // Well inside the read time-out and the main window's three-second wait.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 2000);
    deliverPosted();

    QCOMPARE(m_hits, QStringList({QStringLiteral("news")})); // the site list is not asked for
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), kOldNews);
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kOldGuide);
    // After a stop, no event is posted.
    QVERIFY(m_window.received.isEmpty());
}

void TestThreadUpdate::quitEndsAWaitingRequest()
{
    // What the main window does at its destruction: ask, quit, wait a bounded time.
    m_news.kind = QStringLiteral("hold");
    const quint16 port = startServer();
    QVERIFY(port != 0);

    // Driven only through the QThread interface: start instead of Perform, then
    // requestInterruption and quit.
    QThread *thread = new TThreadUpdate(&m_window, m_dir->path(),
                                        QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    thread->start();
    QTRY_COMPARE(m_hits.size(), 1);
    thread->requestInterruption();
    thread->quit();
    // wait returns false if the thread is still running after 3000 ms, and that fails the test.
    QVERIFY(thread->wait(QDeadlineTimer(3000)));
    // QThread's destructor is virtual, so deleting through the base pointer runs TThreadUpdate's
    // destructor too.
    delete thread;
    deliverPosted();
    QCOMPARE(m_hits, QStringList({QStringLiteral("news")}));
    QVERIFY(m_window.received.isEmpty());
}

void TestThreadUpdate::windowGoneBeforeDelivery()
{
    m_news.body = "{\"result\":1}";
    const quint16 port = startServer();
    QVERIFY(port != 0);

    // Allocated on the heap so it can be deleted between the thread's end and the delivery of its
    // events.
    auto *window = new Window;
    QPointer<Window> watch(window);
    TThreadUpdate thread(window, m_dir->path(), QStringLiteral("http://127.0.0.1:%1/svc").arg(port));
    thread.Perform();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 20000);
    // The window goes before the thread's events reach it.
    delete window;
    deliverPosted();
    // Confirms the window really was destroyed before the events were delivered.
    QVERIFY(watch.isNull());
    // The news file is replaced whatever became of the window.
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), m_news.body);
}

void TestThreadUpdate::unusableServiceAddress()
{
    // No server is started, and the base address cannot be used at all.
    TThreadUpdate thread(&m_window, m_dir->path(), QStringLiteral("::not an address::"));
    runThread(thread);
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), kOldNews);
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kOldGuide);
    // Nothing is replaced and no event is posted.
    QVERIFY(m_window.received.isEmpty());
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for QHttpServer and the posted
// events.
QTEST_GUILESS_MAIN(TestThreadUpdate)
#include "tst_threadupdate.moc"
