// One running copy per data folder, at the level of the lock and the raise request; the real
// program is started twice in tests/shell/tst_singleinstance.
#include "platform/core/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class TestInstanceLock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void secondCopyAsksTheFirst();
    void foldersAreSeparate();
    void lockOfADeadProgramIsTakenOver();
    void lockFileNamingALiveProgramHoldsNobody();
    void lockEndsWithItsHolderNotWithItsChildren();

private:
    QTemporaryDir m_dir;
};

void TestInstanceLock::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Runtime folder of this run only, so the socket names never meet another run's.
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

void TestInstanceLock::secondCopyAsksTheFirst()
{
    const QString lock = m_dir.filePath(QStringLiteral("a/System/Tvn.lock"));
    platform::SingleInstance first(lock, QStringLiteral("tvn-test"));
    QVERIFY(first.acquire());
    QVERIFY(QFile::exists(lock));
    QSignalSpy raised(&first, &platform::SingleInstance::raiseRequested);

    platform::SingleInstance second(lock, QStringLiteral("tvn-test"));
    QVERIFY(!second.acquire());
    QCOMPARE(second.serverName(), first.serverName());
    QVERIFY(second.serverName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    QVERIFY(second.askRunningToRaise(3000));
    QTRY_COMPARE(raised.size(), 1);
}

void TestInstanceLock::foldersAreSeparate()
{
    platform::SingleInstance a(m_dir.filePath(QStringLiteral("b/System/Tvn.lock")),
                               QStringLiteral("tvn-test"));
    platform::SingleInstance b(m_dir.filePath(QStringLiteral("c/System/Tvn.lock")),
                               QStringLiteral("tvn-test"));
    QVERIFY(a.serverName() != b.serverName());
    QVERIFY(a.acquire());
    QVERIFY(b.acquire());
    // Nobody listens for a folder that has no running copy.
    platform::SingleInstance none(m_dir.filePath(QStringLiteral("d/System/Tvn.lock")),
                                  QStringLiteral("tvn-test"));
    QVERIFY(!none.askRunningToRaise(300));
}

// A program killed with SIGKILL leaves its lock file and its socket file behind.
void TestInstanceLock::lockOfADeadProgramIsTakenOver()
{
    const QString lock = m_dir.filePath(QStringLiteral("e/System/Tvn.lock"));
    QVERIFY(QDir().mkpath(QFileInfo(lock).absolutePath()));
    QProcess gone;
    qint64 deadPid = 0;
    connect(&gone, &QProcess::started, this, [&] { deadPid = gone.processId(); });
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForFinished(10000));
    QVERIFY(deadPid > 0);
    QFile file(lock);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(deadPid) + "\nTvn\n" + QSysInfo::machineHostName().toUtf8()
               + "\n");
    file.close();

    platform::SingleInstance probe(lock, QStringLiteral("tvn-test"));
    QFile leftSocket(probe.serverName());
    QVERIFY(leftSocket.open(QIODevice::WriteOnly));
    leftSocket.close();

    platform::SingleInstance next(lock, QStringLiteral("tvn-test"));
    QVERIFY(next.acquire());
    QSignalSpy raised(&next, &platform::SingleInstance::raiseRequested);
    QVERIFY(probe.askRunningToRaise(3000));
    QTRY_COMPARE(raised.size(), 1);
}

// A copy of a data folder carries the lock file of the copy that was running: the file alone,
// naming a live program, must not stop a start (only a held lock does).
void TestInstanceLock::lockFileNamingALiveProgramHoldsNobody()
{
    const QString lock = m_dir.filePath(QStringLiteral("f/System/Tvn.lock"));
    QVERIFY(QDir().mkpath(QFileInfo(lock).absolutePath()));
    QFile file(lock);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This very process, under its own name: as live as a holder can look.
    file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
               + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    file.close();

    platform::SingleInstance copy(lock, QStringLiteral("tvn-test"));
    QVERIFY(copy.acquire());
    platform::SingleInstance second(lock, QStringLiteral("tvn-test"));
    QVERIFY(!second.acquire());
}

// A program the holder started (a tool) lives on after it: the lock must not.
void TestInstanceLock::lockEndsWithItsHolderNotWithItsChildren()
{
    const QString lock = m_dir.filePath(QStringLiteral("g/System/Tvn.lock"));
    qint64 child = 0;
    {
        platform::SingleInstance holder(lock, QStringLiteral("tvn-test"));
        QVERIFY(holder.acquire());
        QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("30")}, {},
                                        &child));
        platform::SingleInstance other(lock, QStringLiteral("tvn-test"));
        QVERIFY(!other.acquire());
    }
    // A clean end leaves no file behind.
    QVERIFY(!QFile::exists(lock));
    platform::SingleInstance next(lock, QStringLiteral("tvn-test"));
    const bool taken = next.acquire();
    QProcess::execute(QStringLiteral("kill"), {QString::number(child)});
    QVERIFY2(taken, "the started program kept the lock");
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
