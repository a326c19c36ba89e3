// The network paths against servers that misbehave in the ways the other online tests do not
// cover: a refused connection, a redirect loop, bytes that are no HTTP, an answer cut short by
// a close or a reset, an answer that drips, and 50 MB bodies, for the update thread, the usage
// report, the login and the downloader of the more-tools window. Whatever happens, nothing
// crashes, no state changes, no file changes and no temporary or half file is left.

#include "FaultServer.h"

#include "online/moretools/MultiDownLoader.h"
#include "online/service/ThreadUpdate.h"
#include "online/service/UsageReport.h"
#include "online/service/UserLogin.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using faults::Fault;
using faults::FaultServer;

Q_DECLARE_METATYPE(faults::Fault)

namespace {

const QByteArray kNewsPath = "/svc/Data/newsHandler.ashx";
const QByteArray kSitesPath = "/svc/Data/siteHandler.ashx";
const QByteArray kReportPath = "/Data/infoHandler.ashx";
const QByteArray kLoginPath = "/Data/fmHandler.ashx";
const QByteArray kToolPath = "/TVNUpdate/MoreTools/Calc/Calc.zip";

const QByteArray kOldNews = "{\"result\":1,\"news\":[{\"title\":\"旧\",\"url\":\"http://old\"}]}";
const QByteArray kOldGuide = "{\"result\":1,\"Marrel\":[]}";
// An answer that would be accepted if it came whole and alone.
const QByteArray kGoodNews = "{\"result\":1,\"news\":[{\"title\":\"新\",\"url\":\"http://new\"}]}";
const QByteArray kGoodGuide = "{\"result\":1,\"Marrel\":[{\"title\":\"站\",\"url\":\"http://s/\"}]}";

class Window : public QObject
{
public:
    QList<int> received;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() >= QEvent::User) {
            received << int(event->type());
            return true;
        }
        return QObject::event(event);
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below a folder with its content.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), readAll(path));
    }
    return files;
}

// A port that had a listener a moment ago and has none now.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void deliverPosted()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

} // namespace

class TestNetworkFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void updateThreadKeepsTheOldList_data();
    void updateThreadKeepsTheOldList();
    void updateThreadRefusedEverywhere();
    void drippingAnswerEndsOnStop();

    void usageReportSurvives_data();
    void usageReportSurvives();

    void loginKeepsItsState_data();
    void loginKeepsItsState();

    void downloadKeepsTheOldFile_data();
    void downloadKeepsTheOldFile();
    void drippingDownloadEndsOnStop();

private:
    QString systemPath(const QString &relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    Window m_window;
};

void TestNetworkFaults::init()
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
    m_window.received.clear();
}

// ---- the update thread ----------------------------------------------------------------------

void TestNetworkFaults::updateThreadKeepsTheOldList_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("redirect loop") << Fault::RedirectLoop;
    QTest::newRow("no HTTP at all") << Fault::Garbage;
    QTest::newRow("cut short by a close") << Fault::Truncated;
    QTest::newRow("cut short by a reset") << Fault::Reset;
}

void TestNetworkFaults::updateThreadKeepsTheOldList()
{
    QFETCH(Fault, fault);
    FaultServer server;
    QVERIFY(server.port() != 0);
    server.set(kNewsPath, fault, kGoodNews);
    server.set(kSitesPath, Fault::Good, kGoodGuide);

    TThreadUpdate thread(&m_window, m_dir->path(), server.baseUrl(QStringLiteral("/svc")));
    thread.Perform();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 30000);
    deliverPosted();

    QVERIFY(server.hitCount(kNewsPath) >= 1);
    if (fault == Fault::RedirectLoop) // followed, but not for ever
        QVERIFY2(server.hits().size() < 100, qPrintable(QString::number(server.hits().size())));
    // The news list stays as it was; the site list, asked for next, is replaced as usual.
    QCOMPARE(readAll(systemPath(QStringLiteral("Tools/News.txt"))), kOldNews);
    QCOMPARE(readAll(systemPath(QStringLiteral("WebGuide/WebGuide.txt"))), kGoodGuide);
    QCOMPARE(m_window.received, QList<int>({TThreadUpdate::WM_WEBGUIDEUPDATED}));
    const QMap<QString, QByteArray> files = snapshot(m_dir->path());
    QCOMPARE(files.keys(), QStringList({QStringLiteral("Tools/News.txt"),
                                        QStringLiteral("WebGuide/WebGuide.txt")}));
}

void TestNetworkFaults::updateThreadRefusedEverywhere()
{
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());
    TThreadUpdate thread(&m_window, m_dir->path(),
                         QStringLiteral("http://127.0.0.1:%1/svc").arg(closedPort()));
    thread.Perform();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 30000);
    deliverPosted();
    QCOMPARE(snapshot(m_dir->path()), before);
    QVERIFY(m_window.received.isEmpty());
}

void TestNetworkFaults::drippingAnswerEndsOnStop()
{
    // A byte every 50 ms never lets the read time-out fire; asking the thread to end must.
    FaultServer server;
    QVERIFY(server.port() != 0);
    server.set(kNewsPath, Fault::Drip);
    server.set(kSitesPath, Fault::Good, kGoodGuide);
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    TThreadUpdate thread(&m_window, m_dir->path(), server.baseUrl(QStringLiteral("/svc")));
    thread.setReadTimeout(300);
    thread.Perform();
    QTRY_VERIFY(server.bodyBytesSent() > 20); // past several read time-outs
    QVERIFY(thread.isRunning());
    thread.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 3000);
    deliverPosted();

    QCOMPARE(server.hits(), QList<QByteArray>({kNewsPath}));
    QCOMPARE(snapshot(m_dir->path()), before);
    QVERIFY(m_window.received.isEmpty());
}

// ---- the usage report -----------------------------------------------------------------------

void TestNetworkFaults::usageReportSurvives_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("redirect loop") << Fault::RedirectLoop;
    QTest::newRow("no HTTP at all") << Fault::Garbage;
    QTest::newRow("cut short by a close") << Fault::Truncated;
    QTest::newRow("cut short by a reset") << Fault::Reset;
    QTest::newRow("dripping answer") << Fault::Drip;
    QTest::newRow("50 MB, length announced") << Fault::Huge;
    QTest::newRow("50 MB, length not announced") << Fault::HugeUnannounced;
}

void TestNetworkFaults::usageReportSurvives()
{
    // The report is sent while the main window closes: it must come back within its read
    // time-out whatever the server does, and write nothing.
    QFETCH(Fault, fault);
    FaultServer server;
    QVERIFY(server.port() != 0);
    server.set(kReportPath, fault, "ok");
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY_THROWS_NO_EXCEPTION(SendUsageReport(server.baseUrl(), 0u, 120000u,
                                                QStringLiteral("00-1A-2B-3C-4D-5E"), 1000));
    // Far below the 20 s a dripping server keeps going and the time a client would need to
    // take 50 MB byte by byte; the bound is the read time-out plus the work of one event loop.
    QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));

    // Qt's client sends a request again, a few times, when the answer is no HTTP at all.
    const int hits = server.hitCount(kReportPath);
    QVERIFY2(hits == 1 || (fault == Fault::Garbage && hits <= 4), qPrintable(QString::number(hits)));
    if (fault == Fault::RedirectLoop)
        QVERIFY2(server.hits().size() < 100, qPrintable(QString::number(server.hits().size())));
    QCOMPARE(snapshot(m_dir->path()), before);
    // The program goes on: its event loop still delivers what was queued after the call.
    bool delivered = false;
    QTimer::singleShot(0, this, [&delivered] { delivered = true; });
    QTRY_VERIFY(delivered);
}

// ---- the login --------------------------------------------------------------------------------

void TestNetworkFaults::loginKeepsItsState_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("redirect loop") << Fault::RedirectLoop;
    QTest::newRow("no HTTP at all") << Fault::Garbage;
    QTest::newRow("cut short by a close") << Fault::Truncated;
    QTest::newRow("cut short by a reset") << Fault::Reset;
    QTest::newRow("50 MB, length announced") << Fault::Huge;
    QTest::newRow("50 MB, length not announced") << Fault::HugeUnannounced;
}

void TestNetworkFaults::loginKeepsItsState()
{
    // A fault gives no answer to judge: the user stays logged in as before, nothing is
    // remembered anew, and a long answer is not kept in memory.
    QFETCH(Fault, fault);
    FaultServer server;
    QVERIFY(server.port() != 0);
    server.set(kLoginPath, Fault::Good, "{\"result\":1}");
    const QString store = systemPath(QStringLiteral("TvN.ini"));
    TUserLogin login(platform::RegistryStore(store, {}), [&server] { return server.baseUrl(); });
    QVERIFY(login.CheckLogin(QStringLiteral("old"), QStringLiteral("pw")));
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    // Even a full answer of this kind would be judged no: only the fault can keep the state.
    server.set(kLoginPath, fault, "{\"result\":0}");
    QVERIFY(!login.CheckLogin(QStringLiteral("new"), QStringLiteral("pw")));
    QVERIFY(login.Logined());
    QCOMPARE(login.UserName(), QStringLiteral("old"));
    if (fault == Fault::Huge || fault == Fault::HugeUnannounced)
        QVERIFY2(server.bodyBytesSent() < FaultServer::HugeSize,
                 qPrintable(QString::number(server.bodyBytesSent())));
    if (fault == Fault::RedirectLoop) // followed, but not for ever
        QVERIFY2(server.hits().size() < 100, qPrintable(QString::number(server.hits().size())));
    QCOMPARE(snapshot(m_dir->path()), before);
}

// ---- the downloader of the more-tools window --------------------------------------------------

void TestNetworkFaults::downloadKeepsTheOldFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("stalled");
    QTest::newRow("redirect loop") << Fault::RedirectLoop << false;
    QTest::newRow("no HTTP at all") << Fault::Garbage << false;
    QTest::newRow("cut short by a reset") << Fault::Reset << false;
    QTest::newRow("server error with a body") << Fault::ServerError << false;
    QTest::newRow("silent server: stalled") << Fault::Silent << true;
}

void TestNetworkFaults::downloadKeepsTheOldFile()
{
    QFETCH(Fault, fault);
    QFETCH(bool, stalled);
    FaultServer server;
    QVERIFY(server.port() != 0);
    server.set(kToolPath, fault, QByteArray(5000, 'z'));
    const QString file = systemPath(QStringLiteral("MoreTools/Calc/Calc.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the package downloaded before");
    }
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    TMultiDownLoader downloader;
    downloader.SetTimeout(2000);
    TDownloadItem *job = downloader.AddItem();
    job->URL = QUrl(server.baseUrl(QString::fromLatin1(kToolPath)));
    job->LocalFile = file;
    QSignalSpy finished(&downloader, &TMultiDownLoader::finished);
    downloader.Start(job);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(job->status(), TDownloadItem::dsFailed);
    QVERIFY(!job->ErrorString().isEmpty());
    // A stall is told apart from the other failures.
    QCOMPARE(job->Stalled(), stalled);
    QCOMPARE(snapshot(m_dir->path()), before);
}

void TestNetworkFaults::drippingDownloadEndsOnStop()
{
    FaultServer server;
    QVERIFY(server.port() != 0);
    server.set(kToolPath, Fault::Drip);
    const QString file = systemPath(QStringLiteral("MoreTools/Calc/Calc.zip"));
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    TMultiDownLoader downloader;
    downloader.SetTimeout(300);
    TDownloadItem *job = downloader.AddItem();
    job->URL = QUrl(server.baseUrl(QString::fromLatin1(kToolPath)));
    job->LocalFile = file;
    QSignalSpy finished(&downloader, &TMultiDownLoader::finished);
    downloader.Start(job);
    QTRY_VERIFY(server.bodyBytesSent() > 20); // past several time-outs without a pause
    QVERIFY(job->isRunning());
    QVERIFY(job->BytesReceived() > 0);
    QVERIFY(!job->Stalled());
    downloader.Stop(job);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(job->status(), TDownloadItem::dsStopped);
    // Nothing of the half answer is left: no file, not even its folder's temporary.
    QCOMPARE(snapshot(m_dir->path()), before);
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestNetworkFaults)
#include "tst_networkfaults.moc"
