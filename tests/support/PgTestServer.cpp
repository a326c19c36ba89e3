/*
 * Starts a throwaway PostgreSQL cluster for tests. start() finds initdb, pg_ctl, postgres and
 * psql, and makes a private temporary folder. It then runs initdb with a random superuser
 * password, appends loopback-only, non-durable settings and starts the server on a free port,
 * retrying when that port is lost. Finally it starts a watchdog shell and creates the tvn role and
 * the tvn_weather database. pause(), resume() and restart() stop and start the same data folder,
 * runSql() and createDatabase() go through psql as the superuser, and stop() or the destructor
 * ends the server and removes the folder. When run as root, every server tool runs as the postgres
 * system user through runuser, and the folder is handed to that user.
 */
#include "support/PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVersionNumber>

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The superuser that initdb creates; only psql calls made here log in as it, through the admin
// pass file.
const QString kAdmin = QStringLiteral("tvn_admin");
// The role that start() creates with a random password; url() names it and it owns tvn_weather.
const QString kUser = QStringLiteral("tvn");
const QString kHost = QStringLiteral("127.0.0.1");
// Upper bound for each initdb, pg_ctl or psql call, 60 s.
const int kToolTimeoutMs = 60000;

QString randomPassword()
{
    // Hex only: the password goes into SQL text and the pgpass file without escaping.
    QByteArray bytes(24, Qt::Uninitialized);
    // 24 bytes fill 24 / 4 = 6 words exactly, and hex turns them into a 48-character password.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

// A port nobody listens on now; the server may still lose it to another process before it
// binds, which start() retries.
int freePort()
{
    // Binding port 0 on the loopback lets the kernel choose a port. The socket is closed at once,
    // so the number is only a hint, and 0 on any failure tells start() that no port is free.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Creates the file readable and writable only by its owner and reports a failed open, a short
// write or a failed flush; callers always pass a non-null error.
bool writePrivateFile(const QString &path, const QByteArray &content, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(content) != content.size() || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Every folder above the path can be passed by another user (the postgres system user).
bool reachableByOthers(const QString &path)
{
    // Walks from the path up to the root, and every folder needs the others-execute bit; for
    // /var/tmp/x it checks /var/tmp/x, /var/tmp, /var and /. A stat failure counts as unreachable.
    QDir dir(path);
    for (;;) {
        struct stat info = {};
        if (::stat(QFile::encodeName(dir.absolutePath()).constData(), &info) != 0
            || !(info.st_mode & S_IXOTH))
            return false;
        if (dir.isRoot())
            return true;
        dir.cdUp();
    }
}

// Doubles each double quote and wraps the name, so a"b becomes "a""b" and keeps its exact case.
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// installRoot is the folder with one subfolder per server version; nothing is started here.
TPgTestServer::TPgTestServer(const QString &installRoot)
    : m_installRoot(installRoot)
{
}

TPgTestServer::~TPgTestServer()
{
    // Destroying a started server stops it and deletes its folder.
    stop();
}

// Picks the bin folder of the highest version under the install root that holds all three server
// programs. Otherwise it uses the folder of initdb on PATH, but only if that folder holds them
// too; psql may come from PATH separately.
bool TPgTestServer::findPrograms(QString *error)
{
    const QStringList needed
        = {QStringLiteral("initdb"), QStringLiteral("pg_ctl"), QStringLiteral("postgres")};
    auto allIn = [&](const QString &dir) {
        for (const QString &name : needed) {
            if (!QFileInfo(dir + QLatin1Char('/') + name).isExecutable())
                return false;
        }
        return true;
    };

    // The highest installed version first.
    QList<QPair<QVersionNumber, QString>> versions;
    const QStringList entries = QDir(m_installRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Entries that do not start with a number give a null version and are skipped.
        const QVersionNumber version = QVersionNumber::fromString(entry);
        if (!version.isNull())
            versions.append({version, entry});
    }
    // Descending order, so 16 is tried before 15 and 9.6, and the first complete folder wins.
    std::sort(versions.begin(), versions.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &version : versions) {
        const QString dir
            = m_installRoot + QLatin1Char('/') + version.second + QLatin1String("/bin");
        if (allIn(dir)) {
            m_binDir = dir;
            break;
        }
    }
    if (m_binDir.isEmpty()) {
        const QString initdb = QStandardPaths::findExecutable(needed.first());
        if (!initdb.isEmpty() && allIn(QFileInfo(initdb).absolutePath()))
            m_binDir = QFileInfo(initdb).absolutePath();
    }
    if (m_binDir.isEmpty()) {
        *error = QStringLiteral(
                     "PostgreSQL server programs (initdb, pg_ctl, postgres) not found under "
                     "%1/<version>/bin or on PATH: install the postgresql package "
                     "(scripts/setup-deps.sh)")
                     .arg(m_installRoot);
        return false;
    }
    m_initdb = m_binDir + QLatin1String("/initdb");
    m_pgCtl = m_binDir + QLatin1String("/pg_ctl");
    m_psql = m_binDir + QLatin1String("/psql");
    // psql is a client tool and may be installed apart from the server programs.
    if (!QFileInfo(m_psql).isExecutable())
        m_psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (m_psql.isEmpty()) {
        *error = QStringLiteral("psql not found beside %1 or on PATH: install the "
                                "postgresql package (scripts/setup-deps.sh)")
                     .arg(m_binDir);
        return false;
    }
    return true;
}

bool TPgTestServer::prepareFolder(QString *error)
{
    // Root is detected by effective user id; the server then runs under the postgres account.
    m_asPostgresUser = ::geteuid() == 0;
    const passwd *postgres = nullptr;
    QString base = QDir::tempPath();
    if (m_asPostgresUser) {
        postgres = ::getpwnam("postgres");
        if (!postgres) {
            *error = QStringLiteral(
                "running as root, the server must run as the postgres system user, which "
                "does not exist: install the postgresql package (scripts/setup-deps.sh)");
            return false;
        }
        // When any folder on the way lacks the others-execute bit, /tmp is used instead, so the
        // postgres user can reach its data.
        if (!reachableByOthers(base))
            base = QStringLiteral("/tmp");
    }
    // The X characters are replaced to make a unique name; the folder and all its contents are
    // removed when m_dir is reset.
    m_dir = std::make_unique<QTemporaryDir>(base + QLatin1String("/tvn-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder in %1: %2")
                     .arg(base, m_dir->errorString());
        m_dir.reset();
        return false;
    }
    // Ownership moves to postgres so initdb, running as that user, can create the data folder
    // inside.
    if (postgres
        && ::chown(QFile::encodeName(m_dir->path()).constData(), postgres->pw_uid, postgres->pw_gid)
            != 0) {
        *error = QStringLiteral("cannot hand %1 to the postgres user: %2")
                     .arg(m_dir->path(), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Only the paths are set here; initCluster() and start() create the files.
    m_dataDir = m_dir->filePath(QStringLiteral("data"));
    m_logFile = m_dir->filePath(QStringLiteral("server.log"));
    m_passFile = m_dir->filePath(QStringLiteral("tvn.pgpass"));
    m_adminPassFile = m_dir->filePath(QStringLiteral("admin.pgpass"));
    return true;
}

bool TPgTestServer::initCluster(QString *error)
{
    // The superuser's password reaches initdb through a file that exists only for the call.
    const QString pwFile = m_dir->filePath(QStringLiteral("admin.pw"));
    // One password serves two files: the short-lived initdb file and the admin pass file that psql
    // reads.
    const QString adminPassword = randomPassword();
    if (!writePrivateFile(pwFile, adminPassword.toLatin1() + '\n', error))
        return false;
    // As root, the owner-only file belongs to root, so postgres could not read it until it is
    // handed over.
    if (m_asPostgresUser) {
        const passwd *postgres = ::getpwnam("postgres");
        if (!postgres
            || ::chown(QFile::encodeName(pwFile).constData(), postgres->pw_uid, postgres->pw_gid)
                != 0) {
            *error = QStringLiteral("cannot hand %1 to the postgres user").arg(pwFile);
            return false;
        }
    }
    // C collation: the order of the embedded SQLite log (code points), whatever the locale.
    const Run init = runServerTool(
        m_initdb,
        {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), kAdmin,
         QStringLiteral("--pwfile=") + pwFile, QStringLiteral("--auth=scram-sha-256"),
         QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C"),
         QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
        kToolTimeoutMs);
    // Removed whether initdb succeeded or not, so the plain password stays on disk only during the
    // call.
    QFile::remove(pwFile);
    if (!init.ok) {
        *error = QStringLiteral("initdb failed:\n") + init.output;
        return false;
    }

    // Durability is of no use to a throwaway cluster; TCP only on the loopback address, the
    // socket in our own folder so no other server's lock file is in the way.
    QString socketDir = m_dir->path();
    // Single quotes in the path are doubled for the quoted setting, e.g. /tmp/a'b becomes
    // '/tmp/a''b'.
    socketDir.replace(QLatin1Char('\''), QLatin1String("''"));
    const QByteArray settings = QStringLiteral("\n# Throwaway test server\n"
                                               "listen_addresses = '127.0.0.1'\n"
                                               "unix_socket_directories = '%1'\n"
                                               "fsync = off\n"
                                               "synchronous_commit = off\n"
                                               "full_page_writes = off\n"
                                               "shared_buffers = 16MB\n")
                                    .arg(socketDir)
                                    .toUtf8();
    QFile conf(m_dataDir + QLatin1String("/postgresql.conf"));
    // Appended lines come after initdb's defaults, and for a repeated setting the later line takes
    // effect.
    if (!conf.open(QIODevice::Append) || conf.write(settings) != settings.size() || !conf.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(conf.fileName(), conf.errorString());
        return false;
    }
    conf.close();

    // Line format host:port:database:user:password with port and database left as *, so it fits
    // whatever port is chosen later.
    return writePrivateFile(
        m_adminPassFile,
        QStringLiteral("%1:*:*:%2:%3\n").arg(kHost, kAdmin, adminPassword).toLatin1(), error);
}

bool TPgTestServer::start(QString *error)
{
    QString ignored;
    // A null error is redirected so every later step may write to it.
    if (!error)
        error = &ignored;
    if (m_running)
        return true;
    // A remaining folder means a cluster already exists; start() never re-initialises it, and
    // resume() reuses it.
    if (m_dir) {
        *error = QStringLiteral("the server was started before; use resume()");
        return false;
    }
    // The order matters because each step needs the previous one's paths; any failure tears down
    // through stop(), which also removes a half-made folder.
    if (!findPrograms(error) || !prepareFolder(error) || !initCluster(error)) {
        stop();
        return false;
    }

    bool started = false;
    // Up to five ports are tried. The loop retries only when the message, which includes pg_ctl
    // output and the log tail, names a bind failure; any other error ends it at once.
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        m_port = freePort();
        if (m_port == 0) {
            *error = QStringLiteral("no free port on 127.0.0.1");
            break;
        }
        started = startServer(error);
        // Only a port taken between choosing it and binding it is worth another try.
        if (!started && !error->contains(QLatin1String("could not bind"))
            && !error->contains(QLatin1String("could not create any TCP/IP sockets")))
            break;
    }
    if (!started) {
        stop();
        return false;
    }
    // Started only once the server is up, so an earlier failure leaves nothing to watch.
    startWatchdog();

    const QString password = randomPassword();
    if (!writePrivateFile(m_passFile,
                          QStringLiteral("%1:%2:*:%3:%4\n")
                              .arg(kHost)
                              .arg(m_port)
                              .arg(kUser, password)
                              .toLatin1(),
                          error)) {
        stop();
        return false;
    }
    // The password is hex only, so it sits unescaped inside the quoted literal.
    const Run setup = runPsql(QStringLiteral("postgres"),
                              QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2';\n"
                                             "CREATE DATABASE tvn_weather OWNER %1;\n")
                                  .arg(kUser, password));
    if (!setup.ok) {
        *error = QStringLiteral("creating the role and the database failed:\n") + setup.output;
        stop();
        return false;
    }
    return true;
}

bool TPgTestServer::startServer(QString *error)
{
    // -w with -t 30 makes pg_ctl wait up to 30 s for the server to accept connections, and -o
    // hands the port to postgres.
    const Run run = runServerTool(m_pgCtl,
                                  {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_logFile,
                                   QStringLiteral("-o"), QStringLiteral("-p %1").arg(m_port),
                                   QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
                                   QStringLiteral("start")},
                                  kToolTimeoutMs);
    if (!run.ok) {
        *error = QStringLiteral("pg_ctl start failed:\n%1\nserver log:\n%2")
                     .arg(run.output, logTail());
        return false;
    }
    m_running = true;
    return true;
}

bool TPgTestServer::stopServer(const QString &mode, QString *error)
{
    // Returns true at once when nothing runs. mode is pg_ctl's shutdown mode: stop() uses
    // immediate and pause() uses fast.
    if (!m_running)
        return true;
    const Run run = runServerTool(m_pgCtl,
                                  {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"), mode,
                                   QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
                                   QStringLiteral("stop")},
                                  kToolTimeoutMs);
    if (run.ok) {
        m_running = false;
        return true;
    }
    // A server that does not stop is killed, so no test leaves one behind.
    QFile pidFile(m_dataDir + QLatin1String("/postmaster.pid"));
    if (pidFile.open(QIODevice::ReadOnly)) {
        // The first line of postmaster.pid is the server's process id; a non-number gives 0 and is
        // skipped.
        const pid_t pid = pid_t(pidFile.readLine().trimmed().toLong());
        if (pid > 0 && ::kill(pid, SIGKILL) == 0) {
            // Signal 0 only probes, so the loop waits up to 100 x 50 ms = 5 s for the process to
            // vanish.
            for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
                QThread::msleep(50);
        }
    }
    // Marked as stopped even when the kill failed, so later calls do not try again.
    m_running = false;
    if (error)
        *error = QStringLiteral("pg_ctl stop failed, server killed:\n") + run.output;
    return false;
}

void TPgTestServer::stop()
{
    // Nothing of the cluster is kept, so it need not shut down cleanly.
    if (m_running)
        stopServer(QStringLiteral("immediate"), nullptr);
    // Telling the watchdog done before the folder goes keeps it from running its own stop command
    // and rm afterwards.
    stopWatchdog();
    // Resetting deletes the cluster folder, and with m_dir empty start() may run again.
    m_dir.reset();
}

bool TPgTestServer::pause(QString *error)
{
    if (!m_running) {
        if (error)
            *error = QStringLiteral("the server is not running");
        return false;
    }
    // A fast shutdown keeps the data folder, so resume() starts the same cluster with its roles
    // and databases.
    return stopServer(QStringLiteral("fast"), error);
}

bool TPgTestServer::resume(QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (m_running)
        return true;
    if (!m_dir) {
        *error = QStringLiteral("the server was not started");
        return false;
    }
    // Starts on the port start() chose, with no retry loop, so this fails if another process took
    // that port meanwhile.
    return startServer(error);
}

bool TPgTestServer::restart(QString *error)
{
    // resume() runs only if pause() succeeded; the one error string receives whichever step
    // failed.
    return pause(error) && resume(error);
}

QString TPgTestServer::url(const QString &database) const
{
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(kUser, kHost).arg(m_port).arg(database);
}

bool TPgTestServer::createDatabase(const QString &name, QString *error)
{
    // The quoted name keeps its case and may hold any characters; the tvn role owns the new
    // database.
    return runSql(QStringLiteral("postgres"),
                  QStringLiteral("CREATE DATABASE %1 OWNER %2;").arg(quoteIdentifier(name), kUser),
                  error);
}

bool TPgTestServer::runSql(const QString &database, const QString &sql, QString *error)
{
    if (!m_running) {
        if (error)
            *error = QStringLiteral("the server is not running");
        return false;
    }
    // On failure, error receives psql's merged output, which stops at the first failing statement.
    const Run run = runPsql(database, sql);
    if (!run.ok && error)
        *error = run.output;
    return run.ok;
}

// The watchdog outlives a test that crashes: when this process dies, its stdin reaches end of
// file and it stops the server and removes the folder. stop() tells it "done" instead.
void TPgTestServer::startWatchdog()
{
    QStringList stopCommand = {m_pgCtl,
                               QStringLiteral("-D"),
                               m_dataDir,
                               QStringLiteral("-m"),
                               QStringLiteral("immediate"),
                               QStringLiteral("stop")};
    // As root, the stop command must also run as postgres, like every other server tool.
    if (m_asPostgresUser)
        stopCommand = QStringList {QStringLiteral("runuser"), QStringLiteral("-u"),
                                   QStringLiteral("postgres"), QStringLiteral("--")}
            + stopCommand;
    m_watchdog = std::make_unique<QProcess>();
    // Both outputs go to the null device so a full pipe can never block the shell.
    m_watchdog->setStandardOutputFile(QProcess::nullDevice());
    m_watchdog->setStandardErrorFile(QProcess::nullDevice());
    m_watchdog->setWorkingDirectory(m_dir->path());
    // $0 is the folder, "$@" the stop command.
    m_watchdog->start(QStringLiteral("/bin/sh"),
                      QStringList {QStringLiteral("-c"),
                                   QStringLiteral("read -r line; [ \"$line\" = done ] && exit 0; "
                                                  "\"$@\"; rm -rf -- \"$0\""),
                                   m_dir->path()}
                          + stopCommand);
    // If the shell cannot start, the server runs without a watchdog and only stop() cleans up.
    if (!m_watchdog->waitForStarted())
        m_watchdog.reset();
}

void TPgTestServer::stopWatchdog()
{
    if (!m_watchdog)
        return;
    // Any line other than done, or end of file, makes the shell stop the server and delete the
    // folder; done makes it exit without either.
    m_watchdog->write("done\n");
    m_watchdog->closeWriteChannel();
    // Waits up to 5 s for the shell, then kills it.
    if (!m_watchdog->waitForFinished(5000)) {
        m_watchdog->kill();
        m_watchdog->waitForFinished(5000);
    }
    m_watchdog.reset();
}

// Runs one server program, through runuser as postgres when root, with merged output. ok is set
// only on a normal exit with code 0, and a failed start or a timeout returns ok false with a
// message.
TPgTestServer::Run TPgTestServer::runServerTool(const QString &program,
                                                const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The C locale keeps tool messages untranslated, so start() can match "could not bind" in
    // them.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    if (m_asPostgresUser)
        process.start(QStringLiteral("runuser"),
                      QStringList {QStringLiteral("-u"), QStringLiteral("postgres"),
                                   QStringLiteral("--"), program}
                          + arguments);
    else
        process.start(program, arguments);
    Run run;
    if (!process.waitForStarted()) {
        run.output = QStringLiteral("cannot run %1: %2").arg(program, process.errorString());
        return run;
    }
    // Closing stdin gives a tool that asks for input end of file, instead of letting it wait out
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.output = QString::fromLocal8Bit(process.readAll())
            + QStringLiteral("\n%1 did not finish in %2 s").arg(program).arg(timeoutMs / 1000);
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// Connects over TCP as the superuser using the admin pass file and feeds the SQL on stdin (-f -).
// ON_ERROR_STOP=1 makes psql exit non-zero at the first failing statement, and -X skips the user's
// psqlrc.
TPgTestServer::Run TPgTestServer::runPsql(const QString &database, const QString &sql) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSFILE"), m_adminPassFile);
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    // A connection attempt gives up after 10 s, well inside the 60 s tool limit.
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(m_psql,
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                   QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), kHost,
                   QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), kAdmin,
                   QStringLiteral("-d"), database, QStringLiteral("-f"), QStringLiteral("-")});
    Run run;
    if (!process.waitForStarted()) {
        run.output = QStringLiteral("cannot run %1: %2").arg(m_psql, process.errorString());
        return run;
    }
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.output
            = QStringLiteral("psql did not finish:\n") + QString::fromUtf8(process.readAll());
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

QString TPgTestServer::logTail() const
{
    QFile log(m_logFile);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    // Only the last 4000 bytes are read, which may start in the middle of a line or of a
    // character.
    const qint64 keep = 4000;
    if (log.size() > keep)
        log.seek(log.size() - keep);
    return QString::fromUtf8(log.readAll());
}
