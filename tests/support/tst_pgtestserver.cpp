// The throwaway PostgreSQL server the weather tests run against: reached through Qt's driver
// with nothing but its address and the pgpass file, refused with a wrong password, back after
// a restart, and gone (process, port and folder) after stop() or a crash of its test.
#include "support/PgTestServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One named QPSQL connection made from the address alone: the password comes from the file
// PGPASSFILE names.
class Connection
{
public:
    Connection(const QString &name, const QString &address)
        : m_name(name)
    {
        const QUrl url(address);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        // The URL path starts with a slash, so mid(1) leaves the bare database name.
        db.setDatabaseName(url.path().mid(1));
        m_opened = db.open();
        m_error = db.lastError().text();
    }
    // Closes and then removes the named connection. QSqlQuery objects built on db() must be gone
    // by now, which the tests get by declaring them after the Connection so they are destroyed
    // first.
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool opened() const { return m_opened; }
    QString error() const { return m_error; }
    // Passing false looks up the existing connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_opened = false;
    QString m_error;
};

// Sets an environment variable for one scope and, on destruction, puts back the earlier value or
// unsets it. m_had keeps a variable that was set but empty apart from one that was never set.
struct EnvironmentValue
{
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

// True only if a TCP connection succeeds within 3000 ms. A refused connection returns false at
// once, which is how the tests check that nothing listens on the port.
bool portOpen(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(3000);
}

// The first line of <folder>/data/postmaster.pid is the server's PID. A missing file or unparsable
// line gives 0, which processAlive treats as gone.
pid_t postmasterPid(const QString &folder)
{
    QFile file(folder + QLatin1String("/data/postmaster.pid"));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readLine().trimmed().toLong()) : 0;
}

// A zombie counts as gone: the server is not our child, and PID 1 of a container may be slow
// to reap it.
bool processAlive(pid_t pid)
{
    // Signal 0 only checks that the PID exists. A failure, whether no such process or no
    // permission, counts as gone.
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // /proc/<pid>/stat reads "pid (comm) state ...", and comm may itself hold ')'. So the state
    // letter is two characters past the last ')', for example 'Z' in "123 (postgres) Z 1". Text
    // without any ')' counts as alive.
    const int end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) != "Z";
}

// chineseTextRoundTrip stores this text and backAfterRestartAndPause reads it back, so the second
// test relies on the first having run.
const QString kChinese = QStringLiteral("晴转多云，东南风3级；混凝土浇筑暂停");

// Run as a child by crashedTestLeavesNothing: starts a server, says where, and dies the way
// a crashed or killed test does, without any destructor.
int crashingChild()
{
    // SIGKILL below skips this object's destructor, so whatever clears the folder, process and
    // port afterwards has to work without it.
    TPgTestServer server;
    QString error;
    // Exit code 2 with the error on stderr: the parent sees a normal exit and shows stderr when
    // the output is not three fields.
    if (!server.start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const QString folder = QFileInfo(server.passFile()).absolutePath();
    // Prints one line "port folder pid" for the parent to split. fflush is required because stdout
    // to a pipe is buffered and SIGKILL would drop the buffer.
    printf("%d %s %d\n", server.port(), qPrintable(folder), int(postmasterPid(folder)));
    fflush(stdout);
    ::kill(::getpid(), SIGKILL);
    // Reached only if the signal did not end the process; the parent's CrashExit check then fails.
    return 3;
}

} // namespace

// Slots run in declaration order and share m_server. Later slots depend on earlier ones:
// PGPASSFILE from initTestCase, the notes table from chineseTextRoundTrip.
class TestPgTestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressAndPassFile();
    void chineseTextRoundTrip();
    void wrongPassFileRefused_data();
    void wrongPassFileRefused();
    void backAfterRestartAndPause();
    void adminFixtures();
    void missingProgramsFailClearly();
    void crashedTestLeavesNothing();
    // Last: it stops the shared server.
    void stopLeavesNothing();

private:
    TPgTestServer m_server;
};

void TestPgTestServer::initTestCase()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    qInfo("server started in %lld ms", timer.elapsed());
    // Set for the whole process, so every later Connection authenticates through this file unless
    // a test overrides it.
    qputenv("PGPASSFILE", QFile::encodeName(m_server.passFile()));
}

void TestPgTestServer::addressAndPassFile()
{
    QVERIFY(m_server.port() > 0);
    QCOMPARE(m_server.url(),
             QStringLiteral("postgresql://tvn@127.0.0.1:%1/tvn_weather").arg(m_server.port()));
    QCOMPARE(m_server.url(QStringLiteral("other")),
             QStringLiteral("postgresql://tvn@127.0.0.1:%1/other").arg(m_server.port()));

    // libpq ignores a pgpass file that others can read; ours belongs to whoever runs the test.
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(m_server.passFile()).constData(), &info), 0);
    // st_mode also carries file-type bits; masking with 0777 keeps only the permissions.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QCOMPARE(info.st_uid, ::geteuid());
    QFile file(m_server.passFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // pgpass lines read host:port:database:user:password, and * matches any database.
    QVERIFY(file.readAll().startsWith(
        QStringLiteral("127.0.0.1:%1:*:tvn:").arg(m_server.port()).toLatin1()));
}

void TestPgTestServer::chineseTextRoundTrip()
{
    Connection connection(QStringLiteral("roundtrip"), m_server.url());
    QVERIFY2(connection.opened(), qPrintable(connection.error()));
    QSqlQuery query(connection.db());
    QVERIFY(query.exec(QStringLiteral("SHOW server_encoding")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("UTF8"));
    // Created in tvn_weather and left there for backAfterRestartAndPause.
    QVERIFY2(query.exec(QStringLiteral("CREATE TABLE notes (id integer PRIMARY KEY, body text)")),
             qPrintable(query.lastError().text()));
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO notes (id, body) VALUES (?, ?)")));
    query.addBindValue(1);
    query.addBindValue(kChinese);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.exec(QStringLiteral("SELECT body, char_length(body) FROM notes WHERE id = 1")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), kChinese);
    // QString::size counts UTF-16 units, so this matches char_length only while the text has no
    // characters outside the Basic Multilingual Plane.
    QCOMPARE(query.value(1).toInt(), int(kChinese.size()));
}

void TestPgTestServer::wrongPassFileRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refusal");
    // %1 is filled with the server's port when the test writes the line.
    QTest::newRow("wrong password") << QStringLiteral("127.0.0.1:%1:*:tvn:not-the-password\n")
                                    << QStringLiteral("password authentication failed");
    // No line for this role: libpq sends no password at all.
    QTest::newRow("another role") << QStringLiteral("127.0.0.1:%1:*:tvn_admin:whatever\n")
                                  << QStringLiteral("no password supplied");
}

void TestPgTestServer::wrongPassFileRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("wrong.pgpass")));
    // Owner-only permissions make libpq use the file, so the refusal comes from its contents.
    QVERIFY(file.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner));
    file.write(line.arg(m_server.port()).toLatin1());
    file.close();

    {
        // The inner block restores PGPASSFILE before the accepted connection is made.
        EnvironmentValue wrong("PGPASSFILE", QFile::encodeName(file.fileName()));
        Connection refused(QStringLiteral("refused"), m_server.url());
        QVERIFY(!refused.opened());
        QVERIFY2(refused.error().contains(refusal), qPrintable(refused.error()));
    }
    // The right file still lets the same role in.
    Connection accepted(QStringLiteral("accepted"), m_server.url());
    QVERIFY2(accepted.opened(), qPrintable(accepted.error()));
}

void TestPgTestServer::backAfterRestartAndPause()
{
    const int port = m_server.port();
    QString error;
    QVERIFY2(m_server.restart(&error), qPrintable(error));
    QCOMPARE(m_server.port(), port);
    {
        Connection again(QStringLiteral("restarted"), m_server.url());
        QVERIFY2(again.opened(), qPrintable(again.error()));
        QSqlQuery query(again.db());
        // Data written before the restart must still be there.
        QVERIFY(query.exec(QStringLiteral("SELECT body FROM notes WHERE id = 1")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), kChinese);
    }

    // Opened before the pause so the test can show that an existing session is cut, not only that
    // new ones fail.
    Connection before(QStringLiteral("before-pause"), m_server.url());
    QVERIFY2(before.opened(), qPrintable(before.error()));
    QVERIFY2(m_server.pause(&error), qPrintable(error));
    QVERIFY(!m_server.isRunning());
    QVERIFY(!portOpen(port));
    QSqlQuery cut(before.db());
    // The session opened before the pause fails because its server process is gone.
    QVERIFY(!cut.exec(QStringLiteral("SELECT 1")));
    {
        Connection away(QStringLiteral("paused"), m_server.url());
        QVERIFY(!away.opened());
    }
    QVERIFY2(m_server.resume(&error), qPrintable(error));
    QCOMPARE(m_server.port(), port);
    Connection back(QStringLiteral("resumed"), m_server.url());
    QVERIFY2(back.opened(), qPrintable(back.error()));
}

void TestPgTestServer::adminFixtures()
{
    QString error;
    QVERIFY2(m_server.createDatabase(QStringLiteral("tvn_other"), &error), qPrintable(error));
    Connection other(QStringLiteral("other"), m_server.url(QStringLiteral("tvn_other")));
    QVERIFY2(other.opened(), qPrintable(other.error()));
    QSqlQuery query(other.db());
    // Owned by tvn: the role may create tables in it.
    QVERIFY2(query.exec(QStringLiteral("CREATE TABLE days (day date PRIMARY KEY)")),
             qPrintable(query.lastError().text()));

    // The superuser reaches around the role: a table dropped under it, its sessions cut.
    QVERIFY2(
        m_server.runSql(QStringLiteral("tvn_other"), QStringLiteral("DROP TABLE days;"), &error),
        qPrintable(error));
    // Fails because the superuser dropped the table under this session.
    QVERIFY(!query.exec(QStringLiteral("SELECT count(*) FROM days")));
    QVERIFY2(m_server.runSql(QStringLiteral("tvn_other"),
                             QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                            "pg_stat_activity WHERE usename = 'tvn';"),
                             &error),
             qPrintable(error));
    // Fails because pg_terminate_backend ended every session of tvn, this one included.
    QVERIFY(!query.exec(QStringLiteral("SELECT 1")));

    // A failing statement stops the script and is reported.
    QVERIFY(!m_server.runSql(QStringLiteral("tvn_other"),
                             QStringLiteral("SELEC 1;\nCREATE TABLE never (x int);"), &error));
    QVERIFY2(error.contains(QLatin1String("syntax error")), qPrintable(error));
    // The DO block raises an error if `never` exists, so success here proves the statement after
    // the syntax error never ran.
    QVERIFY2(m_server.runSql(QStringLiteral("tvn_other"),
                             QStringLiteral("DO $$ BEGIN IF to_regclass('never') IS NOT NULL "
                                            "THEN RAISE 'ran past the error'; END IF; END $$;"),
                             &error),
             qPrintable(error));
    // A duplicate name fails, and the server's own message reaches the caller.
    QVERIFY(!m_server.createDatabase(QStringLiteral("tvn_other"), &error));
    QVERIFY2(error.contains(QLatin1String("already exists")), qPrintable(error));
}

void TestPgTestServer::missingProgramsFailClearly()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // An empty PATH and an empty install root leave no place to find the programs. The port stays
    // 0, showing that start() failed before choosing one.
    EnvironmentValue path("PATH", QFile::encodeName(empty.path()));
    TPgTestServer server(empty.path());
    QString error;
    QVERIFY(!server.start(&error));
    QVERIFY2(error.contains(QLatin1String("install the postgresql package")), qPrintable(error));
    QCOMPARE(server.port(), 0);
}

void TestPgTestServer::crashedTestLeavesNothing()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TVN_PG_CRASHING_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Runs this same executable again. The variable makes main() take the crashingChild path
    // instead of running the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    // SIGKILL ends the child, which QProcess reports as CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QStringList fields
        = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    QVERIFY2(fields.size() == 3, qPrintable(child.readAllStandardError()));
    const int port = fields.at(0).toInt();
    const QString folder = fields.at(1);
    const pid_t pid = pid_t(fields.at(2).toLong());
    QVERIFY(port > 0 && pid > 0);

    // Cleanup happens after the child has died, so these checks poll for up to 30 seconds rather
    // than checking once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 30000);
    QVERIFY(!portOpen(port));
}

void TestPgTestServer::stopLeavesNothing()
{
    const int port = m_server.port();
    const QString folder = QFileInfo(m_server.passFile()).absolutePath();
    // The PID is read before stop(), because the pid file goes away with the folder.
    const pid_t pid = postmasterPid(folder);
    QVERIFY(processAlive(pid));
    QVERIFY(portOpen(port));

    m_server.stop();
    QVERIFY(!m_server.isRunning());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!processAlive(pid));
    QVERIFY(!portOpen(port));
    // A second stop() on a stopped server must not fail.
    m_server.stop(); // twice is harmless
}

int main(int argc, char **argv)
{
    // One binary plays two roles: the crashing child when TVN_PG_CRASHING_CHILD is set, otherwise
    // the test runner.
    if (qEnvironmentVariableIsSet("TVN_PG_CRASHING_CHILD")) {
        QCoreApplication app(argc, argv);
        return crashingChild();
    }
    QCoreApplication app(argc, argv);
    TestPgTestServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pgtestserver.moc"
