/*
 * Tests the process helpers and address opening against real shell scripts written into a
 * temporary folder. runAndWait returns a RunOutcome whose started, finished and exitCode fields
 * are checked for success, failure, absence, time-out and a signal. After those runs, the
 * background children that the script started must be gone. startDetached, the choice between a
 * native run and wine by file content, the schemes shellOpen accepts, and webBrowserFound's search
 * of PATH and environment variables are each checked in turn. Opened addresses go to a recorder
 * registered for every tested scheme, so no browser starts.
 */
#include "platform/core/Processes.h"
#include "platform/gui/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace {

// Prepends a shell shebang, creates the folder and adds the owner's execute bit; returns the path,
// or an empty string when the file cannot be opened.
QString writeScript(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A placeholder instead of empty bytes, so a failed comparison shows the file was never
    // written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True when no process with this id runs any more (gone, or a zombie nobody reaped yet).
bool processGone(qint64 pid)
{
    // The state letter follows the command name in parentheses. That name may itself contain ')',
    // so the last one is used: for "123 (sleep) Z 1 ..." the ')' is at 10 and the state at 12.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No entry under /proc means the process has already been reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Receives addresses through QDesktopServices' URL handlers, so the tests see what would be opened
// without a browser starting.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }

public:
    QStringList opened;
};

} // namespace

class TestProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void argumentsAreNeverSplit();
    void waitedRunReportsOutcome_data();
    void waitedRunReportsOutcome();
    void packageChildrenEndWithIt_data();
    void packageChildrenEndWithIt();
    void detachedStartInItsOwnFolder();
    void programKindByContent();
    void shellOpenOpensOnlyWebAddressesAndFiles_data();
    void shellOpenOpensOnlyWebAddressesAndFiles();
    void webBrowserFoundAsXdgOpenWouldFindIt_data();
    void webBrowserFoundAsXdgOpenWouldFindIt();

private:
    QTemporaryDir m_dir;
    UrlRecorder m_browser;
};

void TestProcesses::initTestCase()
{
    // Refused schemes are registered too, so an address that slipped through would show up in the
    // recorder.
    for (const char *scheme : {"http", "https", "file", "ftp", "mailto", "javascript", "tvn"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void TestProcesses::cleanupTestCase()
{
    // Handlers are process-wide, so they are removed when the cases end.
    for (const char *scheme : {"http", "https", "file", "ftp", "mailto", "javascript", "tvn"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TestProcesses::argumentsAreNeverSplit()
{
    // The folder name contains a space and non-ASCII characters and serves as the working
    // directory.
    const QString folder = m_dir.filePath(QStringLiteral("钢筋 计算"));
    const QString script = writeScript(folder + QStringLiteral("/args.sh"),
                                       "for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
    const QString previous = QDir::currentPath();
    const platform::RunOutcome outcome = platform::runAndWait(
        script, {QStringLiteral("a b"), QStringLiteral("\"quoted\""), QStringLiteral("; rm -rf x")},
        folder, 10000);
    QVERIFY(outcome.started && outcome.finished);
    QCOMPARE(readFile(folder + QStringLiteral("/args.txt")),
             QByteArray("[a b]\n[\"quoted\"]\n[; rm -rf x]\n"));
    // The working directory is set for the child only; the test's own stays as it was.
    QCOMPARE(QDir::currentPath(), previous);
}

void TestProcesses::waitedRunReportsOutcome_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << QByteArray("exit 0\n") << true << -1 << true << true << 0;
    QTest::newRow("failure status") << QByteArray("exit 3\n") << true << -1 << true << true << 3;
    // No script is written for this row, so the path does not exist: not started, exit code -1.
    QTest::newRow("missing program") << QByteArray() << false << -1 << false << false << -1;
    // sleep 30 under a 200 ms limit: the run started but did not finish, and the exit code is -1.
    QTest::newRow("over the time-out") << QByteArray("sleep 30\n") << true << 200 << true << false
                                       << -1;
}

void TestProcesses::waitedRunReportsOutcome()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, exists);
    QFETCH(int, timeoutMs);
    QFETCH(bool, started);
    QFETCH(bool, finished);
    QFETCH(int, exitCode);
    // The data tag becomes the script name, e.g. run/success.sh, so each row has its own file.
    const QString path = m_dir.filePath(QStringLiteral("run/%1.sh").arg(QTest::currentDataTag()));
    if (exists)
        QVERIFY(!writeScript(path, body).isEmpty());
    const platform::RunOutcome outcome = platform::runAndWait(path, {}, {}, timeoutMs);
    QCOMPARE(outcome.started, started);
    QCOMPARE(outcome.finished, finished);
    QCOMPARE(outcome.exitCode, exitCode);
}

void TestProcesses::packageChildrenEndWithIt_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("onWorkerThread");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("exitCode");
    // Each script starts sleep 30 in the background and records its pid in child.pid in the
    // working folder. The waits script holds until the time-out; the fails script exits with 4
    // while the child still runs.
    const QByteArray waits = "sleep 30 &\necho $! > child.pid\nwait\n";
    const QByteArray fails = "sleep 30 &\necho $! > child.pid\nexit 4\n";
    QTest::newRow("time-out") << waits << 300 << false << false << -1;
    QTest::newRow("time-out on a worker thread") << waits << 300 << true << false << -1;
    QTest::newRow("failure status") << fails << -1 << false << true << 4;
    // $$ is the shell's own pid. A SIGKILL counts as finished, with exit code -1 since there is no
    // normal exit.
    QTest::newRow("killed by a signal")
        << QByteArray("sleep 30 &\necho $! > child.pid\nkill -9 $$\n") << -1 << false << true
        << -1;
}

// The package's own children (a second installer, a background helper) go with it when it
// runs over its time or fails; nothing stays behind to write into a removed folder.
void TestProcesses::packageChildrenEndWithIt()
{
    QFETCH(QByteArray, body);
    QFETCH(int, timeoutMs);
    QFETCH(bool, onWorkerThread);
    QFETCH(bool, finished);
    QFETCH(int, exitCode);
    const QString folder = m_dir.filePath(QStringLiteral("group/%1").arg(QTest::currentDataTag()));
    // A shell script under an .exe name, which still runs natively.
    const QString script = writeScript(folder + QStringLiteral("/setup.exe"), body);
    QVERIFY(!script.isEmpty());
    platform::RunOutcome outcome;
    if (onWorkerThread) {
        // runAndWait runs off the main thread here. wait() must return before outcome is read, and
        // unique_ptr deletes the finished thread.
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { outcome = platform::runAndWait(script, {}, folder, timeoutMs); }));
        worker->start();
        QVERIFY(worker->wait(20000));
    } else {
        outcome = platform::runAndWait(script, {}, folder, timeoutMs);
    }
    QVERIFY(outcome.started);
    QCOMPARE(outcome.finished, finished);
    QCOMPARE(outcome.exitCode, exitCode);
    bool numeric = false;
    // toLongLong reports through numeric whether the file held a number; the "<missing>"
    // placeholder from readFile fails it.
    const qint64 child = readFile(folder + QStringLiteral("/child.pid")).trimmed().toLongLong(&numeric);
    QVERIFY2(numeric && child > 0, "the package did not start its child");
    // The child is polled for up to 5 seconds, and a zombie counts as gone.
    QTRY_VERIFY2_WITH_TIMEOUT(processGone(child), "the package's child still runs", 5000);
}

void TestProcesses::detachedStartInItsOwnFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("tool"));
    const QString script = writeScript(folder + QStringLiteral("/tool.sh"), "pwd > where.txt\n");
    QVERIFY(platform::startDetached(script, {}, folder));
    // Polled, because the detached program writes where.txt on its own; pwd is compared with the
    // canonical path, which has symbolic links resolved.
    QTRY_COMPARE(readFile(folder + QStringLiteral("/where.txt")),
                 QFile::encodeName(QDir(folder).canonicalPath()) + "\n");
    // A missing program must make startDetached return false.
    QVERIFY(!platform::startDetached(m_dir.filePath(QStringLiteral("missing.sh")), {}, folder));
}

// A downloaded package keeps its ".exe" name: a script or ELF file under that name runs
// natively; a PE file needs wine and cannot start without it.
void TestProcesses::programKindByContent()
{
    const QString folder = m_dir.filePath(QStringLiteral("kind"));
    const QString script = writeScript(folder + QStringLiteral("/package.exe"),
                                       "echo native > ran.txt\n");
    const platform::RunOutcome native = platform::runAndWait(script, {}, folder, 10000);
    QVERIFY(native.started && native.finished);
    QCOMPARE(readFile(folder + QStringLiteral("/ran.txt")), QByteArray("native\n"));

    const QString pe = folder + QStringLiteral("/windows.exe");
    QFile file(pe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "MZ" and 62 zero bytes: 64 bytes that begin with the Windows program signature, marked
    // executable below.
    file.write(QByteArray("MZ") + QByteArray(62, '\0'));
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    // With wine on PATH, the two PE starts are not checked.
    const bool haveWine = !QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty();
    if (!haveWine)
        QVERIFY(!platform::runAndWait(pe, {}, folder, 10000).started);
    // A PE file named like a script is still a Windows program, never exec'd directly.
    const QString disguised = folder + QStringLiteral("/tool.sh");
    QVERIFY(QFile::copy(pe, disguised));
    // It gets the same permissions as the original, so only the name differs.
    QFile::setPermissions(disguised, QFile::permissions(pe));
    if (!haveWine)
        QVERIFY(!platform::runAndWait(disguised, {}, folder, 10000).started);
}

void TestProcesses::shellOpenOpensOnlyWebAddressesAndFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("url");
    QTest::newRow("http") << "http://example.com/a?b=1" << true << "http://example.com/a?b=1";
    QTest::newRow("https") << "https://example.com/" << true << "https://example.com/";
    QTest::newRow("bare www name") << "www.example.com" << true << "http://www.example.com";
    QTest::newRow("javascript") << "javascript:alert(1)" << false << QString();
    QTest::newRow("file address") << "file:///etc/passwd" << false << QString();
    QTest::newRow("ftp") << "ftp://example.com/x" << false << QString();
    QTest::newRow("mailto") << "mailto:a@example.com" << false << QString();
    QTest::newRow("custom scheme") << "tvn://run?cmd=x" << false << QString();
    // Whitespace only: refused without any warning being expected.
    QTest::newRow("empty") << "  " << false << QString();
}

void TestProcesses::shellOpenOpensOnlyWebAddressesAndFiles()
{
    QFETCH(QString, target);
    QFETCH(bool, opened);
    QFETCH(QString, url);
    m_browser.opened.clear();
    // Refused non-blank targets must log a warning containing "refused to open"; QTest fails the
    // case if an ignored message never arrives.
    if (!opened && !target.trimmed().isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused to open")));
    QCOMPARE(platform::shellOpen(target), opened);
    // The recorder must hold exactly the opened address, or nothing.
    QCOMPARE(m_browser.opened, opened ? QStringList{url} : QStringList{});
}

void TestProcesses::webBrowserFoundAsXdgOpenWouldFindIt_data()
{
    QTest::addColumn<QStringList>("programs"); // name=script body, placed on the PATH
    QTest::addColumn<QString>("browserVariable");
    QTest::addColumn<bool>("found");

    const QString xdgOpen = QStringLiteral("xdg-open=exit 3");
    // This xdg-mime prints a desktop file only when its third argument is the https scheme
    // handler, and exits 0 in every case.
    const QString handler = QStringLiteral(
        "xdg-mime=[ \"$3\" = x-scheme-handler/https ] && echo firefox-esr.desktop; exit 0");
    const QString noHandler = QStringLiteral("xdg-mime=exit 0");
    // Found needs xdg-open together with a handler, or x-www-browser, or BROWSER. An xdg-mime that
    // prints but exits 4 counts as no handler.
    QTest::newRow("nothing at all") << QStringList() << QString() << false;
    QTest::newRow("xdg-open without a handler")
        << QStringList{xdgOpen, noHandler} << QString() << false;
    QTest::newRow("xdg-open with a handler") << QStringList{xdgOpen, handler} << QString() << true;
    QTest::newRow("handler but no xdg-open") << QStringList{handler} << QString() << false;
    QTest::newRow("xdg-mime fails") << QStringList{xdgOpen, QStringLiteral("xdg-mime=echo x; exit 4")}
                                    << QString() << false;
    QTest::newRow("system browser alternative")
        << QStringList{QStringLiteral("x-www-browser=exit 0")} << QString() << true;
    QTest::newRow("BROWSER set") << QStringList() << QStringLiteral("lynx") << true;
}

void TestProcesses::webBrowserFoundAsXdgOpenWouldFindIt()
{
    QFETCH(QStringList, programs);
    QFETCH(QString, browserVariable);
    QFETCH(bool, found);

    QTemporaryDir bin;
    for (const QString &program : programs) {
        // The split is at the first '=': the handler body keeps its own '=' because section(1)
        // takes everything after it.
        const QString name = program.section(QLatin1Char('='), 0, 0);
        QVERIFY(!writeScript(bin.filePath(name), program.section(QLatin1Char('='), 1).toUtf8() + '\n')
                     .isEmpty());
    }
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldBrowser = qgetenv("BROWSER");
    const QByteArray oldDefault = qgetenv("DEFAULT_BROWSER");
    // PATH holds only this row's scripts, so nothing installed on the machine is found;
    // DEFAULT_BROWSER is cleared as well.
    qputenv("PATH", QFile::encodeName(bin.path()));
    qunsetenv("DEFAULT_BROWSER");
    if (browserVariable.isEmpty())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", browserVariable.toUtf8());
    const bool result = platform::webBrowserFound(QUrl(QStringLiteral("https://example.com/")));
    // Restored before the comparison, since a failing QCOMPARE returns at once.
    qputenv("PATH", oldPath);
    qputenv("BROWSER", oldBrowser);
    qputenv("DEFAULT_BROWSER", oldDefault);
    QCOMPARE(result, found);
}

QTEST_MAIN(TestProcesses)
#include "tst_processes.moc"
