/*
 * Checks platform::canConnect with a two-second limit: it must succeed against a local server that
 * is listening, and fail for a port that was just closed, for an empty address and for an address
 * with no host.
 */
#include "platform/core/ConnectionCheck.h"

#include <QTcpServer>
#include <QTest>

class TestConnectionCheck : public QObject
{
    Q_OBJECT
private slots:
    void listeningHostAnswers();
    void closedPortAndBadAddresses_data();
    void closedPortAndBadAddresses();
};

void TestConnectionCheck::listeningHostAnswers()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() then reports.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QVERIFY(platform::canConnect(QUrl(QStringLiteral("http://127.0.0.1:%1/news").arg(server.serverPort())), 2000));
}

void TestConnectionCheck::closedPortAndBadAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTcpServer probe; // a port that was free a moment ago and is closed again
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QTest::newRow("empty") << QString();
    // A relative reference: QUrl parses it with no host to connect to.
    QTest::newRow("no host") << QStringLiteral("news.html");
}

void TestConnectionCheck::closedPortAndBadAddresses()
{
    QFETCH(QString, address);
    QVERIFY(!platform::canConnect(QUrl(address), 2000));
}

QTEST_GUILESS_MAIN(TestConnectionCheck)
#include "tst_connectioncheck.moc"
