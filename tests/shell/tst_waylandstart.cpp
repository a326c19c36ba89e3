#include "support/BuildPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real program in a Wayland session: a headless weston of its own, in a temporary runtime
// folder, and Tvn started there with Qt's Wayland platform plugin (no X fallback). Debian's
// default desktop session is Wayland.
class TestWaylandStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void paintsItsWindow();
    void showsTheMainWindow();

private:
    QProcessEnvironment programEnvironment() const;
    // A screenshot of the whole output, taken by weston's own client; null when none came.
    QImage screenshot();

    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QProcess m_weston;
    const QString m_socket = QStringLiteral("tvn-test");
};

void TestWaylandStart::initTestCase()
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        QSKIP("weston is not installed (scripts/setup-deps.sh installs it)");
    QVERIFY(m_runtime.isValid() && m_home.isValid());
    // Wayland refuses a runtime folder that others can enter.
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner
                                                        | QFile::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    m_weston.setProcessEnvironment(env);
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    m_weston.setWorkingDirectory(m_runtime.path());
    // --debug lets weston-screenshooter take pictures; pixman renders without a GPU.
    m_weston.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                            QStringLiteral("--use-pixman"), QStringLiteral("--width=1280"),
                            QStringLiteral("--height=1024"), QStringLiteral("--idle-time=0"),
                            QStringLiteral("--debug"), QStringLiteral("--socket=") + m_socket});
    QVERIFY(m_weston.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_runtime.filePath(m_socket)), 20000);
}

void TestWaylandStart::cleanupTestCase()
{
    if (m_weston.state() != QProcess::NotRunning) {
        m_weston.terminate();
        if (!m_weston.waitForFinished(5000)) {
            m_weston.kill();
            m_weston.waitForFinished();
        }
    }
}

QProcessEnvironment TestWaylandStart::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("DISPLAY"));
    // The user's own store and data stay out of the way.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    return env;
}

QImage TestWaylandStart::screenshot()
{
    const QString shooter = QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter"));
    if (shooter.isEmpty())
        return {};
    QTemporaryDir folder;
    QProcess shot;
    QProcessEnvironment env = programEnvironment();
    shot.setProcessEnvironment(env);
    shot.setWorkingDirectory(folder.path());
    shot.start(shooter, {});
    if (!shot.waitForFinished(20000) || shot.exitCode() != 0)
        return {};
    const QStringList pictures = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return pictures.isEmpty() ? QImage() : QImage(folder.filePath(pictures.first()));
}

// The program starts on Wayland and paints its window (the start-up probe ends it then).
void TestWaylandStart::paintsItsWindow()
{
    QProcess tvn;
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TVN_FIRST_PAINT_PROBE"), QStringLiteral("1"));
    tvn.setProcessEnvironment(env);
    tvn.start(TVN_PROGRAM, {});
    QVERIFY(tvn.waitForStarted());
    QVERIFY2(tvn.waitForFinished(60000), "no first paint");
    const QByteArray out = tvn.readAllStandardOutput();
    const QByteArray err = tvn.readAllStandardError();
    QVERIFY2(tvn.exitStatus() == QProcess::NormalExit && tvn.exitCode() == 0, err.constData());
    QVERIFY2(out.contains("first-paint"), (out + err).constData());
}

// What the user sees: the main window on the Wayland desktop.
void TestWaylandStart::showsTheMainWindow()
{
    const QImage before = screenshot();
    if (before.isNull())
        QSKIP("weston-screenshooter gave no picture");
    QProcess tvn;
    tvn.setProcessEnvironment(programEnvironment());
    tvn.start(TVN_PROGRAM, {});
    QVERIFY(tvn.waitForStarted());

    // The window (899 x 630) covers the middle of the output once it is shown.
    const QRect middle(QPoint(0, 0), QSize(400, 300));
    const auto changed = [&](const QImage &after) {
        if (after.size() != before.size())
            return 0.0;
        const QRect area = middle.translated(before.rect().center() - middle.center());
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); y += 4)
            for (int x = area.left(); x <= area.right(); x += 4)
                differing += before.pixel(x, y) != after.pixel(x, y);
        return differing / double((area.width() / 4) * (area.height() / 4));
    };
    QImage after;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && tvn.state() == QProcess::Running) {
        QTest::qWait(1000);
        after = screenshot();
        if (changed(after) > 0.9)
            break;
    }
    QVERIFY2(tvn.state() == QProcess::Running, tvn.readAllStandardError().constData());
    QVERIFY2(changed(after) > 0.9, "the window did not appear");
    const QString folder = qEnvironmentVariable("TVN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        after.save(QDir(folder).filePath(QStringLiteral("wayland-main-window.png")));
    }
    tvn.terminate();
    if (!tvn.waitForFinished(10000)) {
        tvn.kill();
        tvn.waitForFinished();
    }
}

QTEST_GUILESS_MAIN(TestWaylandStart)
#include "tst_waylandstart.moc"
