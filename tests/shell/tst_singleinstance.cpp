// The real program, started twice by one user on one X display (run under xvfb-run): the
// second start shows the first window and ends with 0; a lock left by a killed program does
// not stop the next start. Each run gets its own copy of the program and its System tree, so
// the build tree's data is never touched.
#include "support/BuildPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// xdotool's answer, empty when it failed.
QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The visible top-level window of the process, 0 while it has none.
quint64 windowOf(qint64 pid)
{
    const QStringList ids
        = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(pid)})
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ids.isEmpty() ? 0 : ids.last().toULongLong();
}

// The window holding the keyboard focus (a program's top-level window when it was raised
// and activated; there is no window manager on the test display).
quint64 focusWindow()
{
    return xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}).toULongLong();
}

// Top-level windows of the display from the bottom of the stack to the top.
QList<quint64> stackingOrder()
{
    QProcess tool;
    tool.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    tool.waitForFinished(10000);
    QList<quint64> ids;
    static const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString &text : QString::fromLocal8Bit(tool.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            ids << m.captured(1).toULongLong(nullptr, 16);
    }
    // xwininfo lists the top of the stack first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = it.fileName();
        // Other programs the main window might start are not needed here.
        if (name == QLatin1String("TvNUpdate") || name == QLatin1String("kvNews"))
            continue;
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void secondStartShowsTheFirst();
    void lockOfAKilledProgramIsTakenOver();

private:
    // Starts the program copy; returns it once its window is visible (nullptr otherwise).
    QProcess *start();
    // Starts the program copy and waits for it to end; its exit code, -1 when it did not end.
    int runSecond(bool *openedWindow);

    QTemporaryDir m_dir;
    QString m_program;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_running;
};

void TestSingleInstance::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (the test runs under xvfb-run)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing (scripts/setup-deps.sh installs it)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty(),
             "xwininfo is missing (scripts/setup-deps.sh installs x11-utils)");
    QVERIFY(m_dir.isValid());
    const QString app = m_dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(app));
    m_program = app + QStringLiteral("/Tvn");
    QVERIFY(QFile::copy(TVN_PROGRAM_FILE, m_program));
    // The weather page's module, which the program loads from beside itself once it is idle.
    QVERIFY(QFile::copy(TVN_WEATHER_MODULE_FILE,
                        app + QLatin1Char('/') + QFileInfo(TVN_WEATHER_MODULE_FILE).fileName()));
    QVERIFY(copyTree(TVN_SYSTEM_DIR, app + QStringLiteral("/System")));

    // The user's own folders, private to this run.
    m_env = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

void TestSingleInstance::cleanup()
{
    for (const auto &process : m_running) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
    m_running.clear();
}

QProcess *TestSingleInstance::start()
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(m_program, {});
    if (!process->waitForStarted(10000))
        return nullptr;
    QProcess *started = process.get();
    m_running.push_back(std::move(process));
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && started->state() == QProcess::Running) {
        if (windowOf(started->processId()) != 0)
            return started;
        QTest::qWait(200);
    }
    return nullptr;
}

int TestSingleInstance::runSecond(bool *openedWindow)
{
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(m_program, {});
    *openedWindow = false;
    if (!second.waitForStarted(10000))
        return -1;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && second.state() == QProcess::Running) {
        if (windowOf(second.processId()) != 0)
            *openedWindow = true;
        second.waitForFinished(100);
    }
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished(10000);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

void TestSingleInstance::secondStartShowsTheFirst()
{
    QProcess *first = start();
    QVERIFY2(first, "the first start showed no window");
    const quint64 firstWindow = windowOf(first->processId());

    // Another window covers it and takes the focus.
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(0, 0, 1280, 1024);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.raise();
    cover.activateWindow();
    const quint64 coverWindow = cover.winId();
    QTRY_COMPARE(focusWindow(), coverWindow);
    QTRY_VERIFY(stackingOrder().indexOf(coverWindow) > stackingOrder().indexOf(firstWindow));

    bool openedWindow = true;
    QCOMPARE(runSecond(&openedWindow), 0);
    QVERIFY2(!openedWindow, "the second start opened a window of its own");
    QCOMPARE(first->state(), QProcess::Running);
    // The first window is in front again and has the focus.
    QTRY_COMPARE(focusWindow(), firstWindow);
    QTRY_VERIFY(stackingOrder().indexOf(firstWindow) > stackingOrder().indexOf(coverWindow));
}

void TestSingleInstance::lockOfAKilledProgramIsTakenOver()
{
    QProcess *killed = start();
    QVERIFY2(killed, "the first start showed no window");
    const QString lock = QFileInfo(m_program).absolutePath() + QStringLiteral("/System/Tvn.lock");
    QVERIFY(QFileInfo::exists(lock));
    killed->kill(); // SIGKILL: no clean-up of the lock or the socket
    QVERIFY(killed->waitForFinished(10000));
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(lock));

    QProcess *next = start();
    QVERIFY2(next, "a lock left by a killed program stopped the next start");
    QTest::qWait(500);
    QCOMPARE(next->state(), QProcess::Running);

    // The new program answers the following start too (it took over the socket name).
    QWidget cover;
    cover.setGeometry(0, 0, 1280, 1024);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.activateWindow();
    QTRY_COMPARE(focusWindow(), quint64(cover.winId()));
    bool openedWindow = true;
    QCOMPARE(runSecond(&openedWindow), 0);
    QVERIFY(!openedWindow);
    QTRY_COMPARE(focusWindow(), windowOf(next->processId()));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
