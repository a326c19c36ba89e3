/*
 * Tests TMultiDownLoader against a local DownloadTreeServer that serves files the test writes into
 * a temporary directory. initTestCase writes three patterned files and starts the server. Each
 * test then builds its own downloader, adds items with URL and LocalFile, starts them and waits on
 * the finished signal through a QSignalSpy. The server's per-path settings (holdAfter, truncateAt)
 * live in the shared m_server, so the tests that set them undo them with release or truncateAt(-1)
 * before returning.
 */
#include "DownloadTreeServer.h"
#include "core/CoreCommon.h"
#include "online/moretools/DownloadInfo.h"
#include "online/moretools/MultiDownLoader.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Returns "<missing>" when the file cannot be opened, so comparing against expected bytes fails
// visibly instead of matching an empty result.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent directories first, so nested names such as "several/a.bin" can be
    // written; a failed open is silently ignored.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Byte i is seed + i % 97, so the content repeats every 97 bytes; pattern(100, 'c') has 'c' at
// index 0 and again at index 97, and different seeds give files with different content.
QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 97);
    return bytes;
}

} // namespace

class TestDownloader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_served;
    QTemporaryDir m_local;
    // Serves m_served's directory and keeps per-path behaviour such as held or truncated answers
    // from one test function to the next.
    std::unique_ptr<DownloadTreeServer> m_server;

    // For "a.bin" this gives baseUrl + "/files/a.bin", the same path string the tests pass to
    // holdAfter, truncateAt and hits.
    QUrl url(const QString &name) const { return QUrl(m_server->baseUrl() + "/files/" + name); }
    QString local(const QString &name) const { return m_local.filePath(name); }

private slots:
    void initTestCase()
    {
        // The 3 MiB and 2 MiB files are large enough to yield several progress signals, while
        // c.bin is only 100 bytes.
        writeFile(m_served.filePath("files/a.bin"), pattern(3 * 1024 * 1024, 'a'));
        writeFile(m_served.filePath("files/b.bin"), pattern(2 * 1024 * 1024, 'b'));
        writeFile(m_served.filePath("files/c.bin"), pattern(100, 'c'));
        m_server = std::make_unique<DownloadTreeServer>(m_served.path());
        QVERIFY(m_server->listen());
    }

    // Several jobs at once; progress and the end arrive on this thread, per job.
    void severalJobsAtOnce()
    {
        TMultiDownLoader downloader;
        QHash<TDownloadItem *, qint64> lastReceived;
        bool otherThread = false;
        connect(&downloader, &TMultiDownLoader::progress, this,
                [&](TDownloadItem *item, qint64 received, qint64 total) {
                    // Accumulated with |=, so a single progress call off the test object's thread
                    // fails the check after the wait.
                    otherThread |= QThread::currentThread() != thread();
                    // value() yields 0 for an item not yet seen, so the first report for an item
                    // passes; after that, received may never decrease.
                    QVERIFY(received >= lastReceived.value(item));
                    QVERIFY(total == -1 || received <= total);
                    lastReceived[item] = received;
                });
        QSignalSpy finished(&downloader, &TMultiDownLoader::finished);
        QList<TDownloadItem *> jobs;
        for (const char *name : {"a.bin", "b.bin", "c.bin"}) {
            TDownloadItem *job = downloader.AddItem();
            job->URL = url(QLatin1String(name));
            job->LocalFile = local(QStringLiteral("several/") + QLatin1String(name));
            jobs << job;
        }
        for (TDownloadItem *job : jobs)
            downloader.Start(job);
        // Start must put each job into the running state at once, before any event loop turn.
        for (TDownloadItem *job : jobs)
            QVERIFY(job->isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
        QVERIFY(!otherThread);
        for (TDownloadItem *job : jobs) {
            QCOMPARE(job->status(), TDownloadItem::dsSucceeded);
            QCOMPARE(readFile(job->LocalFile),
                     readFile(m_served.filePath("files/" + job->URL.fileName())));
            QCOMPARE(job->BytesReceived(), job->BytesTotal());
            // The last progress seen must equal the total, so the final chunk was reported and not
            // only counted.
            QCOMPARE(lastReceived.value(job), job->BytesTotal());
        }
    }

    // A stopped job leaves the old file; started again it runs from 0 to the end.
    void stopAndRestart()
    {
        TMultiDownLoader downloader;
        const QString path = "/files/a.bin";
        // The server stops sending a.bin after 524288 bytes until release(), which keeps the job
        // running at a known count.
        m_server->holdAfter(path, 512 * 1024);
        // Counted before starting, so requests from earlier tests do not disturb the +2 check at
        // the end.
        const int hitsBefore = m_server->hits(path);
        TDownloadItem *job = downloader.AddItem();
        job->URL = url("a.bin");
        job->LocalFile = local("restart/a.bin");
        writeFile(job->LocalFile, "old");
        QSignalSpy finished(&downloader, &TMultiDownLoader::finished);
        QList<qint64> received;
        connect(&downloader, &TMultiDownLoader::progress, this,
                [&](TDownloadItem *, qint64 r, qint64) { received << r; });
        downloader.Start(job);
        QTRY_VERIFY_WITH_TIMEOUT(job->BytesReceived() == 512 * 1024, 10000);
        QCOMPARE(job->BytesTotal(), 3 * 1024 * 1024);
        QVERIFY(job->isRunning());
        downloader.Stop(job);
        QCOMPARE(job->status(), TDownloadItem::dsStopped);
        // Stop emits finished at once, without waiting, and the previous "old" content and no
        // ".part" file remain.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(readFile(job->LocalFile), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(job->LocalFile + ".part"));

        m_server->release();
        received.clear();
        downloader.Start(job);
        // A restart begins again at 0 rather than resuming from 512 KiB.
        QCOMPARE(job->BytesReceived(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
        QCOMPARE(job->status(), TDownloadItem::dsSucceeded);
        QVERIFY(!received.isEmpty());
        QCOMPARE(readFile(job->LocalFile), readFile(m_served.filePath("files/a.bin")));
        // Exactly two requests: the stopped one and the restarted one.
        QCOMPARE(m_server->hits(path), hitsBefore + 2);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not on the server") << "missing";
        QTest::newRow("answer shorter than announced") << "truncated";
        QTest::newRow("server stalls") << "stalls";
        QTest::newRow("server down") << "down";
    }

    // A failed transfer leaves the file that was there.
    void failures()
    {
        QFETCH(QString, kind);
        TMultiDownLoader downloader;
        // 1500 ms keeps the "stalls" case well inside the 15000 ms wait.
        downloader.SetTimeout(1500);
        TDownloadItem *job = downloader.AddItem();
        job->URL = url(kind == u"missing" ? "nothing.bin" : "b.bin");
        if (kind == u"down")
            job->URL = QUrl("http://127.0.0.1:1/files/b.bin");
        if (kind == u"truncated")
            m_server->truncateAt("/files/b.bin", 1000);
        if (kind == u"stalls")
            m_server->holdAfter("/files/b.bin", 1000);
        job->LocalFile = local("fail-" + kind + "/file");
        writeFile(job->LocalFile, "before");
        QSignalSpy finished(&downloader, &TMultiDownLoader::finished);
        downloader.Start(job);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(job->status(), TDownloadItem::dsFailed);
        QVERIFY(!job->ErrorString().isEmpty());
        QCOMPARE(readFile(job->LocalFile), QByteArray("before"));
        // Only "file" may remain in the directory, so no temporary or partial file is left behind.
        QCOMPARE(QDir(local("fail-" + kind)).entryList(QDir::Files), QStringList {"file"});
        // Undoes both server settings so later rows and tests get the full b.bin.
        m_server->truncateAt("/files/b.bin", -1);
        m_server->release();
    }

    // The synchronous helper returns when the transfer has ended, either way.
    void downloadFileNow()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath("TvN.ini");
        // The test expects DownloadFileNow to find the server through DownloadUrl in this config
        // under the program directory and to fetch the name from TVNUpdate/.
        writeFile(dir.filePath("System/NewSendConfig.ini"),
                  "[Service]\nDownloadUrl=" + m_server->baseUrl().toUtf8() + "\n");
        writeFile(m_served.filePath("TVNUpdate/x.txt"), "channel");
        SetProgramDirectory(dir.path());
        QVERIFY(DownloadFileNow({{}, {}, "x.txt", dir.filePath("x.txt")},
                                platform::RegistryStore(store, {})));
        QCOMPARE(readFile(dir.filePath("x.txt")), QByteArray("channel"));
        QVERIFY(!DownloadFileNow({{}, {}, "none.txt", dir.filePath("none.txt")},
                                 platform::RegistryStore(store, {})));
        // A failed fetch must not create the target file.
        QVERIFY(!QFile::exists(dir.filePath("none.txt")));
        // Resets the program directory so later code does not read this temporary one.
        SetProgramDirectory({});
    }
};

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
