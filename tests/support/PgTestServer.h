#pragma once

// A throwaway PostgreSQL server for tests: its own cluster in a temporary folder, on a free
// port of 127.0.0.1, gone with the object. The normal role `tvn` logs in with a random
// password that only the pgpass file holds (libpq reads it through PGPASSFILE); the superuser
// `tvn_admin` is for fixtures. Run as root, the cluster runs as the `postgres` system user,
// since initdb and postgres refuse root.

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

class TPgTestServer
{
public:
    // installRoot: where the versioned server folders live (<root>/<version>/bin); PATH is
    // searched when none holds the programs.
    explicit TPgTestServer(const QString &installRoot = QStringLiteral("/usr/lib/postgresql"));
    ~TPgTestServer();
    TPgTestServer(const TPgTestServer &) = delete;
    TPgTestServer &operator=(const TPgTestServer &) = delete;

    // Creates the cluster, the role `tvn`, the database `tvn_weather` owned by it, and starts
    // the server. On failure the error names what failed with the tool's output.
    bool start(QString *error);
    // Stops the server and removes its folder; safe to call more than once.
    void stop();

    // The server goes away (connections cut) and comes back on the same port, data kept.
    bool pause(QString *error = nullptr);
    bool resume(QString *error = nullptr);
    bool restart(QString *error = nullptr);
    bool isRunning() const { return m_running; }

    // postgresql://tvn@127.0.0.1:PORT/DATABASE
    QString url(const QString &database = QStringLiteral("tvn_weather")) const;
    // The pgpass file with the password of `tvn` (mode 0600, owned by the running user).
    QString passFile() const { return m_passFile; }
    int port() const { return m_port; }

    // A new database owned by `tvn`.
    bool createDatabase(const QString &name, QString *error);
    // Runs SQL as the superuser, statement by statement, stopping at the first error.
    bool runSql(const QString &database, const QString &sql, QString *error);

private:
    struct Run
    {
        bool ok = false;
        QString output;
    };
    bool findPrograms(QString *error);
    bool prepareFolder(QString *error);
    bool initCluster(QString *error);
    bool startServer(QString *error);
    bool stopServer(const QString &mode, QString *error);
    void startWatchdog();
    void stopWatchdog();
    Run runServerTool(const QString &program, const QStringList &arguments, int timeoutMs) const;
    Run runPsql(const QString &database, const QString &sql) const;
    QString logTail() const;

    QString m_installRoot;
    QString m_binDir;
    QString m_initdb;
    QString m_pgCtl;
    QString m_psql;
    bool m_asPostgresUser = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dataDir;
    QString m_logFile;
    QString m_passFile;
    QString m_adminPassFile;
    int m_port = 0;
    bool m_running = false;
    std::unique_ptr<QProcess> m_watchdog;
};
