/*
 * Tests the news viewer's support code on its own: finding the settings file from an installation
 * folder and a data-folder choice, answering a reachability check through ConnectionProbe with an
 * injected checker, and turning exceptions into messages with newsviewer::guarded. Each settings
 * test builds its folders in a QTemporaryDir with writeFile and reads back whatever file was
 * returned, so its contents show which copy was picked. Test mode on QStandardPaths keeps standard
 * locations away from the real user's folders.
 */
#include "core/DataFolder.h"
#include "newsviewer/ConnectionProbe.h"
#include "newsviewer/Guarded.h"
#include "newsviewer/NewsSettings.h"
#include "platform/core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <stdexcept>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    // mkpath makes any missing parent folders, so a nested path such as
    // install/System/NewSendConfig.ini can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, which equals neither "installed" nor
    // "user", so a wrong path fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNewsSupport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void settingsFileOfTheChoice_data()
    {
        QTest::addColumn<bool>("chosenHasFile");
        QTest::addColumn<bool>("choiceMade");
        QTest::addColumn<bool>("expectChosen");
        // Per row: whether the chosen per-user folder holds its own copy, whether a choice was
        // made, and whether that copy should win over the installed one.
        QTest::newRow("chosen folder holds the settings") << true << true << true;
        QTest::newRow("chosen folder holds none") << false << true << false;
        QTest::newRow("no folder chosen") << false << false << false;
    }

    void settingsFileOfTheChoice()
    {
        QFETCH(bool, chosenHasFile);
        QFETCH(bool, choiceMade);
        QFETCH(bool, expectChosen);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("install/System"));
        // The trailing slash is needed because the per-user copy is written as user +
        // "System/...", with no separator added.
        const QString user = dir.filePath(QStringLiteral("user/"));
        QVERIFY(writeFile(program + QStringLiteral("/NewSendConfig.ini"), "installed"));
        if (chosenHasFile)
            QVERIFY(writeFile(user + QStringLiteral("System/NewSendConfig.ini"), "user"));

        DataFolderChoice choice;
        if (choiceMade) {
            choice.directory = user;
            choice.perUser = true;
        }
        const QString file = NewsSettingsFile(choice, program);
        // The contents show which copy NewsSettingsFile returned: "user" only when a choice was
        // made and its folder holds the file, "installed" otherwise.
        QCOMPARE(readFile(file), expectChosen ? QByteArray("user") : QByteArray("installed"));
    }

    void settingsFileOfAWritableInstallation()
    {
        QTemporaryDir dir;
        const QString system = dir.filePath(QStringLiteral("install/System"));
        const QString user = dir.filePath(QStringLiteral("user"));
        QVERIFY(writeFile(system + QStringLiteral("/NewSendConfig.ini"), "installed"));

        const QString file = FindNewsSettingsFile(system, user);
        QCOMPARE(QFileInfo(file).canonicalFilePath(),
                 QFileInfo(system + QStringLiteral("/NewSendConfig.ini")).canonicalFilePath());
        // Finding the installed file in a writable installation must not create the per-user
        // folder.
        QVERIFY(!QFileInfo::exists(user));
    }

    void settingsFileOfAReadOnlyInstallation()
    {
        QTemporaryDir dir;
        const QString system = dir.filePath(QStringLiteral("install/System"));
        const QString user = dir.filePath(QStringLiteral("user"));
        QVERIFY(writeFile(system + QStringLiteral("/NewSendConfig.ini"), "installed"));
        QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // Only the System folder loses write permission; the guard gives the owner write back so
        // QTemporaryDir can delete it.
        QVERIFY(QFile::setPermissions(system, readOnly));
        const auto restore
            = qScopeGuard([&] { QFile::setPermissions(system, readOnly | QFile::WriteOwner); });
        QFile probe(system + QStringLiteral("/probe"));
        // A user who can write into read-only folders would make this case meaningless, so the
        // test is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user writes into read-only folders");
        }

        // The viewer reads the per-user copy that the same choice as Tvn's made.
        const QString file = FindNewsSettingsFile(system, user);
        QCOMPARE(QFileInfo(file).canonicalFilePath(),
                 QFileInfo(user + QStringLiteral("/System/NewSendConfig.ini")).canonicalFilePath());
        // The per-user copy holds the installed contents, so it came from the installation's file.
        QCOMPARE(readFile(file), QByteArray("installed"));
    }

    void settingsFileOutsideAnInstallation()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(writeFile(program + QStringLiteral("/NewSendConfig.ini"), "beside"));
        // With no install/System layout around it, the file beside the program is read directly.
        const QString file = FindNewsSettingsFile(program, dir.filePath(QStringLiteral("user")));
        QCOMPARE(readFile(file), QByteArray("beside"));
    }

    void probeAnswersWhatTheCheckFinds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("calls");
        QTest::newRow("reachable") << QStringLiteral("http://news.example/") << true << true << 1;
        QTest::newRow("unreachable")
            << QStringLiteral("http://news.example/") << false << false << 1;
        // Rows without a host must answer false without calling the checker at all, hence 0 calls.
        QTest::newRow("empty address, no attempt") << QString() << true << false << 0;
        QTest::newRow("no host, no attempt") << QStringLiteral("news.html") << true << false << 0;
    }

    void probeAnswersWhatTheCheckFinds()
    {
        QFETCH(QString, address);
        QFETCH(bool, answer);
        QFETCH(bool, expected);
        QFETCH(int, calls);
        // Atomic because the checker may be called from another thread.
        std::atomic<int> made {0};
        ConnectionProbe probe([&](const QUrl &, int) {
            ++made;
            return answer;
        });
        QCOMPARE(probe.canConnect(QUrl(address), 2000), expected);
        QCOMPARE(made.load(), calls);
    }

    void probeStopsWaitingAtTheTimeOut()
    {
        // The promise keeps the checker blocked until the test releases it after the time-out has
        // passed.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> finished {false};
        {
            ConnectionProbe probe([&](const QUrl &, int) {
                released.wait();
                finished = true;
                return true;
            });
            // An attempt that hangs counts as unreachable.
            QCOMPARE(probe.canConnect(QUrl(QStringLiteral("http://news.example/")), 100), false);
            // canConnect returned at its 100 ms time-out while the checker was still blocked.
            QVERIFY(!finished);
            // Releasing before the probe leaves scope lets its destruction finish waiting for the
            // checker instead of blocking for ever.
            release.set_value();
        }
        // The late attempt was waited for, not left running past its owner.
        QVERIFY(finished);
    }

    void probeWithRealConnections()
    {
        // A default-built probe uses its real connection check; listening on port 0 lets the
        // system pick a free port.
        ConnectionProbe probe;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QUrl address(QStringLiteral("http://127.0.0.1:%1/news").arg(server.serverPort()));
        QVERIFY(probe.canConnect(address, 2000));
        server.close();
        // Once the server is closed nothing listens on that port, so the connection is refused.
        QVERIFY(!probe.canConnect(address, 2000));
    }

    void guardedShowsTheError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("completed");
        // kind picks what the callable throws: 0 nothing, 1 an AppError, 2 a std::runtime_error, 3
        // an int; message is the text the handler should receive.
        QTest::newRow("no error") << 0 << QString() << true;
        QTest::newRow("application error") << 1 << QStringLiteral("无法读取设置") << false;
        QTest::newRow("standard exception") << 2 << QStringLiteral("bad thing") << false;
        QTest::newRow("anything else") << 3 << QStringLiteral("未知错误") << false;
    }

    void guardedShowsTheError()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, completed);
        QStringList shown;
        newsviewer::setErrorHandler(
            [&shown](QWidget *, const QString &text) { shown.append(text); });
        // Clears the handler even when a check fails early, so it never appends to this test's
        // list afterwards.
        const auto restore = qScopeGuard([] { newsviewer::setErrorHandler({}); });

        const bool ran = newsviewer::guarded(nullptr, [kind] {
            switch (kind) {
            case 1:
                throw AppError(QStringLiteral("无法读取设置"));
            case 2:
                throw std::runtime_error("bad thing");
            case 3:
                throw 42;
            default:
                break;
            }
        });
        // guarded returns true only when the callable ran to its end without throwing.
        QCOMPARE(ran, completed);
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList {message});
    }
};

QTEST_GUILESS_MAIN(TestNewsSupport)
#include "tst_newssupport.moc"
