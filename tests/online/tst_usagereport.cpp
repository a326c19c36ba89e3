/*
 * Tests the usage-report helpers. They turn two 32-bit millisecond counter readings into whole
 * minutes, build the form body, format the first adapter address, pick the service and download
 * base addresses from the settings file or the installation store, and post the report.
 * initTestCase points the program directory at one temporary directory for the whole class.
 * serviceBaseUrl writes its settings file there, and failuresAreSilent checks there that nothing
 * was written. The network tests run their QHttpServer in this thread and check hits right after
 * SendUsageReport returns, so each exchange must be over by then.
 */
#include "platform/core/AdapterAddress.h"
#include "platform/core/RegistryStore.h"
#include "core/CoreCommon.h"
#include "online/service/UsageReport.h"

#include <QDir>
#include <QDirIterator>
#include <QTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Sorted, recursive list of every file path under dir, hidden ones included, used to show that a
// call wrote nothing.
QStringList filesBelow(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

class TestUsageReport : public QObject
{
    Q_OBJECT

private slots:
    // setTestModeEnabled sends QStandardPaths to test locations so runs leave the user's real
    // directories alone. The System subdirectory holds the settings file that serviceBaseUrl
    // writes.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System")));
        SetProgramDirectory(m_dir.path());
    }

    void minutes_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("now");
        QTest::addColumn<int>("minutes");
        // Durations under one minute, even zero, count as one minute.
        QTest::newRow("closed at once counts one") << 5000u << 5000u << 1;
        QTest::newRow("30 seconds") << 1000u << 31000u << 1;
        // Longer durations are truncated: 3599000 ms is 59.98 minutes, which gives 59.
        QTest::newRow("59 minutes 59 seconds") << 1000u << 1000u + 3599000u << 59;
        QTest::newRow("one hour") << 1000u << 1000u + 3600000u << 60;
        // now wraps modulo 2^32 to 2454464, which is below start. Unsigned subtraction still gives
        // 2520000 ms, which is 42 minutes.
        QTest::newRow("counter wrapped while running")
            << 0xFFFF0000u << quint32(0xFFFF0000u + 42u * 60000u) << 42;
        // The largest difference the counter can show, 4294967295 ms, gives 71582 minutes.
        QTest::newRow("49 days, just before the counter wraps back")
            << 0u << 0xFFFFFFFFu << int(0xFFFFFFFFu / 60000u);
    }

    void minutes()
    {
        QFETCH(quint32, start);
        QFETCH(quint32, now);
        QFETCH(int, minutes);
        QCOMPARE(UsageMinutes(start, now), minutes);
    }

    void body_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QByteArray>("body");
        // The fields are MAC, a fixed TYPE=0 and MIN, in that order, joined with &.
        QTest::newRow("adapter found")
            << QStringLiteral("00-1A-2B-3C-4D-5E") << 42
            << QByteArray("MAC=00-1A-2B-3C-4D-5E&TYPE=0&MIN=42");
        // An empty address still yields the MAC key, with nothing after the = sign.
        QTest::newRow("no adapter") << QString() << 1 << QByteArray("MAC=&TYPE=0&MIN=1");
    }

    void body()
    {
        QFETCH(QString, mac);
        QFETCH(int, minutes);
        QFETCH(QByteArray, body);
        QCOMPARE(UsageReportBody(mac, minutes), body);
    }

    void macAddressText()
    {
        // Non-const because remove() below edits it in place before decoding.
        QString text = GetMacAddressText();
        const QByteArray bytes = platform::firstAdapterAddress();
        // Without an adapter, the text must be empty too.
        if (bytes.isEmpty()) {
            QVERIFY(text.isEmpty());
            return;
        }
        // Six upper-case hex pairs joined by hyphens.
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // Dropping the hyphens and decoding must give back the adapter bytes; for example,
        // 00-1A-2B-3C-4D-5E gives 00 1A 2B 3C 4D 5E.
        QCOMPARE(QByteArray::fromHex(text.remove(QLatin1Char('-')).toLatin1()), bytes);
    }

    void serviceBaseUrl()
    {
        // The settings file in the program directory's System folder, removed so that neither
        // address comes from it.
        const QString settings = m_dir.filePath(QStringLiteral("System/NewSendConfig.ini"));
        QFile::remove(settings);
        // No built-in address: the report stays off until one is set.
        QCOMPARE(ServiceBaseUrl(), QString());
        QCOMPARE(DownloadBaseUrl(), QString());
        // An administrator's value in the installation store reaches every user...
        QTemporaryDir etc;
        const QString store = etc.filePath(QStringLiteral("TvN.ini"));
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nVer=1.0.0\n\n[Service]\nWebUrl=http://tvn.example\n"
                   "DownloadUrl=http://dl.example\n");
        file.close();
        // From here on, both lookups return the values from this file.
        platform::RegistryStore::setDefaultSystemFile(store);
        QCOMPARE(ServiceBaseUrl(), QStringLiteral("http://tvn.example"));
        QCOMPARE(DownloadBaseUrl(), QStringLiteral("http://dl.example"));
        // ...unless the settings file names one.
        WriteSettingsValue(settings, QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           QStringLiteral("http://127.0.0.1:9999"));
        QCOMPARE(ServiceBaseUrl(), QStringLiteral("http://127.0.0.1:9999"));
        // The settings file overrides WebUrl only; the download address still comes from the
        // store.
        QCOMPARE(DownloadBaseUrl(), QStringLiteral("http://dl.example"));
        // Resetting the store and removing the file keep later tests from seeing these addresses.
        platform::RegistryStore::setDefaultSystemFile({});
        QFile::remove(settings);
    }

    void postsTheReport()
    {
        QHttpServer server;
        QByteArray body, contentType;
        int hits = 0;
        // Only POST reaches this route, so a hit also proves the method used.
        server.route(QStringLiteral("/Data/infoHandler.ashx"), QHttpServerRequest::Method::Post,
                     [&](const QHttpServerRequest &request) {
                         ++hits;
                         body = request.body();
                         contentType = request.value("Content-Type");
                         return QHttpServerResponse("{\"result\":\"ok\"}");
                     });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        // The two readings are 42 minutes 59 seconds apart, which reports MIN=42. The base ends in
        // / and must still reach /Data/infoHandler.ashx.
        SendUsageReport(QStringLiteral("http://127.0.0.1:%1/").arg(port), 1000u,
                        1000u + 42u * 60000u + 59000u, QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(hits, 1);
        QCOMPARE(body, QByteArray("MAC=00-1A-2B-3C-4D-5E&TYPE=0&MIN=42"));
        QVERIFY(contentType.startsWith("application/x-www-form-urlencoded"));
    }

    void followsRedirects()
    {
        QHttpServer server;
        int moved = 0, reached = 0;
        // The base /old has /Data/infoHandler.ashx appended, and this route answers with a 302 to
        // /new.
        server.route(QStringLiteral("/old/Data/infoHandler.ashx"), [&] {
            ++moved;
            QHttpServerResponse response(QHttpServerResponder::StatusCode::Found);
            response.setHeader("Location", "/new");
            return response;
        });
        // Accepts any method, so it counts whatever request the redirect produces.
        server.route(QStringLiteral("/new"), [&] {
            ++reached;
            return QHttpServerResponse("ok");
        });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // The readings are 60000 ms apart and no MAC is given.
        SendUsageReport(QStringLiteral("http://127.0.0.1:%1/old").arg(port), 0u, 60000u, {});
        QCOMPARE(moved, 1);
        QCOMPARE(reached, 1);
    }

    // Every failure is swallowed: the call returns normally, the answer is ignored and
    // nothing is written.
    void failuresAreSilent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expectedHits");
        // This row reaches the else branch below, which answers 500.
        QTest::newRow("server error") << QStringLiteral("500") << 1;
        QTest::newRow("no such page") << QStringLiteral("404") << 1;
        // Nothing listens on the port, so no request arrives.
        QTest::newRow("connection refused") << QStringLiteral("refused") << 0;
        QTest::newRow("answer never comes") << QStringLiteral("held") << 1;
        // The base is not a URL, so no request is made.
        QTest::newRow("base address unusable") << QStringLiteral("garbage") << 0;
        // 100000 bytes of 0xFF sent as an HTML body.
        QTest::newRow("answer is garbage") << QStringLiteral("junk") << 1;
    }

    void failuresAreSilent()
    {
        QFETCH(QString, kind);
        QFETCH(int, expectedHits);
        QHttpServer server;
        int hits = 0;
        std::vector<std::unique_ptr<QHttpServerResponder>> held;
        server.route(QStringLiteral("/Data/infoHandler.ashx"),
                     [&](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                         ++hits;
                         if (kind == QLatin1String("held")) {
                             // Kept unanswered until the test ends, so the client waits for an
                             // answer that never comes.
                             held.push_back(
                                 std::make_unique<QHttpServerResponder>(std::move(responder)));
                         } else if (kind == QLatin1String("404")) {
                             responder.write(QHttpServerResponder::StatusCode::NotFound);
                         } else if (kind == QLatin1String("junk")) {
                             responder.write(QByteArray(100000, '\xff'), "text/html");
                         } else {
                             responder.write(QHttpServerResponder::StatusCode::InternalServerError);
                         }
                     });
        quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        if (kind == QLatin1String("refused")) {
            // A port that was free a moment ago and has no listener now.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
            probe.close();
        }
        const QString base = kind == QLatin1String("garbage")
                                 ? QStringLiteral("::not a url::%1").arg(port)
                                 : QStringLiteral("http://127.0.0.1:%1").arg(port);
        // Snapshot of the program directory, compared with a new one after the call.
        const QStringList before = filesBelow(m_dir.path());

        QVERIFY_THROWS_NO_EXCEPTION(
            SendUsageReport(base, 0u, 120000u, QStringLiteral("00-1A-2B-3C-4D-5E"), 500));

        QCOMPARE(hits, expectedHits);
        // An unchanged listing means no file was created, removed or renamed.
        QCOMPARE(filesBelow(m_dir.path()), before);
        // The program goes on: its event loop still delivers what was queued after the call.
        bool delivered = false;
        // A zero-delay timer fires only when the event loop runs. QTRY_VERIFY spins the loop and
        // fails if the timer never fires.
        QTimer::singleShot(0, [&delivered] { delivered = true; });
        QTRY_VERIFY(delivered);
    }

private:
    // Program directory for the whole class, created with the test object and removed when the
    // object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestUsageReport)
#include "tst_usagereport.moc"
