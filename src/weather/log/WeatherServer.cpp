#include "weather/log/WeatherServer.h"

#include "platform/core/AppError.h"
#include "platform/core/RegistryStore.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kDriver = QStringLiteral("QPSQL");

// Every writer of a server log takes this lock for its transaction, as BEGIN IMMEDIATE takes
// SQLite's write lock: what a change reads (keys, the day's row, the project) stays true until
// it commits, whatever other PCs do meanwhile. Readers never wait for it.
#define TVN_WRITE_LOCK "select pg_advisory_xact_lock(7461726576)"

// The server's form of the statements whose SQLite form it does not speak. The day is the
// stored text itself (see WeatherServer.h), ranges compare as bytes ("C" collation of the
// column), and total(x = k) becomes a count.
const QHash<QByteArrayView, const char *> &serverTexts()
{
    static const QHash<QByteArrayView, const char *> texts = {
        {WeatherSql::ProjectExists, "select 1 from ProjectInfo where ProjectID = ? for share"},
        {WeatherSql::DayRecord,
         "select * from WeatherRecord where WeatherDate = ? and ProjectID = ?"},
        {WeatherSql::UpdateDay,
         "update WeatherRecord set Am = ?, Pm = ? where WeatherDate = ? and ProjectID = ?"},
        {WeatherSql::MonthRecordsByDay,
         "select WeatherRecord.*, substr(WeatherDate, 9, 2) as WeatherDay from WeatherRecord "
         "where ProjectID = ? and WeatherDate >= ? and WeatherDate <= ?"},
        {WeatherSql::YearCountsByDay,
         "select substr(WeatherDate, 6, 2) as WeatherMonth, "
         "count(*) filter (where Am = 0), count(*) filter (where Am = 1), "
         "count(*) filter (where Am = 2), count(*) filter (where Am = 3), "
         "count(*) filter (where Am = 4), count(*) filter (where Am = 5), "
         "count(*) filter (where Pm = 0), count(*) filter (where Pm = 1), "
         "count(*) filter (where Pm = 2), count(*) filter (where Pm = 3), "
         "count(*) filter (where Pm = 4), count(*) filter (where Pm = 5) "
         "from WeatherRecord where ProjectID = ? and WeatherDate >= ? and WeatherDate <= ? "
         "group by 1"},
        {WeatherSql::YearRecordsByDay,
         "select WeatherRecord.*, substr(WeatherDate, 1, 4) as WeatherYear, "
         "substr(WeatherDate, 6, 2) as WeatherMonth, substr(WeatherDate, 9, 2) as WeatherDay "
         "from WeatherRecord where ProjectID = ? and WeatherDate >= ? and WeatherDate <= ?"},
        {WeatherSql::YearDayCodesByDay,
         "select WeatherDate as DayText, Am, Pm from WeatherRecord where ProjectID = ? "
         "and WeatherDate >= ? and WeatherDate <= ?"},
        // The unique day index makes the first row the only one; the key stands in for rowid.
        {WeatherSql::DayRows,
         "select WeatherID, WeatherID from WeatherRecord where WeatherDate = ? and ProjectID = ? "
         "order by WeatherID"},
        {WeatherSql::DeleteOtherDayRows,
         "delete from WeatherRecord where WeatherDate = ? and ProjectID = ? and WeatherID <> ?"},
        {WeatherSql::SchemaCheck, "select count(*) from ProjectInfo"},
        {WeatherSql::TableColumns,
         "select column_name from information_schema.columns where table_schema = "
         "current_schema() and table_name = lower(?) order by ordinal_position"},
        {WeatherSql::Begin,
         "BEGIN; SET LOCAL lock_timeout = '2s'; " TVN_WRITE_LOCK},
        {WeatherSql::BeginRead, "BEGIN ISOLATION LEVEL REPEATABLE READ"},
    };
    return texts;
}

// The schema, made in one transaction under the writers' lock so that two PCs starting at
// once make it once. WeatherDate holds yyyy-MM-dd text compared byte by byte.
const char *const kCreateSchema
    = "BEGIN; SET LOCAL client_min_messages = warning; " TVN_WRITE_LOCK "; "
      "create table if not exists ProjectInfo (ProjectID integer primary key, ProjectNo text, "
      "ProjectName text, ProjectPlace text); "
      "create table if not exists WeatherRecord (WeatherID integer primary key, "
      "ProjectID integer, WeatherDate text collate \"C\", Am integer, Pm integer); "
      "create unique index if not exists WeatherRecord_One_Per_Day on WeatherRecord "
      "(ProjectID, WeatherDate); "
      "create table if not exists WeatherLogSchema (Version integer not null); "
      "insert into WeatherLogSchema(Version) select 1 "
      "where not exists (select 1 from WeatherLogSchema); "
      "COMMIT";
const char *const kSchemaVersion = "select max(Version) from WeatherLogSchema";

// Counts the openings of a server connection: statements kept prepared on an earlier one are
// prepared again (the server forgot them with the connection).
const char *const kOpenedProperty = "tvnWeatherOpened";

void countOpening(const QSqlDatabase &db)
{
    if (QSqlDriver *driver = db.driver())
        driver->setProperty(kOpenedProperty, driver->property(kOpenedProperty).toInt() + 1);
}

bool lostConnection(const QSqlError &error)
{
    // libpq's own failures (the socket closed, no answer) carry no SQLSTATE; class 08 is the
    // server's word for the same; 57P01..03: the server is shutting down.
    const QString state = error.nativeErrorCode();
    return error.type() == QSqlError::ConnectionError || state.isEmpty()
        || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"));
}

// After a failure that may mean the server went away: the connection is closed when it no
// longer answers, so that the next use opens it again (ReconnectServer).
void closeWhenLost(const QSqlDatabase &db, const QSqlError &error)
{
    if (!lostConnection(error) || !db.isOpen())
        return;
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("select 1")))
        return;
    QSqlDatabase copy = db;
    copy.close();
}

} // namespace

QString TWeatherServerAddress::parse(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        return QStringLiteral("“%1”不是 postgresql://用户@服务器:端口/数据库 形式的地址").arg(text);
    if (!url.password().isEmpty())
        return QStringLiteral("服务器地址中不能写密码（密码放在 ~/.pgpass 中）");
    user = url.userName();
    host = url.host();
    port = url.port(5432);
    database = url.path().mid(1);
    if (user.isEmpty() || host.isEmpty() || database.isEmpty() || database.contains(u'/'))
        return QStringLiteral("“%1”缺少用户、服务器或数据库").arg(text);
    sslMode.clear();
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        static const QStringList modes = {
            QStringLiteral("disable"),   QStringLiteral("allow"),     QStringLiteral("prefer"),
            QStringLiteral("require"),   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        if (key != QLatin1String("sslmode") || !modes.contains(value))
            return QStringLiteral("服务器地址的参数“%1=%2”无法使用（只能写 sslmode）").arg(key, value);
        sslMode = value;
    }
    return {};
}

QString TWeatherServerAddress::toString() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(u'/' + database);
    if (!sslMode.isEmpty())
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    return url.toString();
}

bool IsWeatherServerAddress(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString WeatherServerSetting()
{
    return platform::RegistryStore().readText(QStringLiteral("WeatherServer")).trimmed();
}

bool IsServerConnection(const QSqlDatabase &db)
{
    return db.driverName() == kDriver;
}

bool ConnectWeatherServer(const QString &connectionName, const QString &address, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    TWeatherServerAddress server;
    const QString problem = server.parse(address);
    if (!problem.isEmpty())
        return fail(problem);
    if (QSqlDatabase::contains(connectionName)
        && QSqlDatabase::database(connectionName, false).driverName() != kDriver)
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(kDriver, connectionName);
    if (!db.isValid())
        return fail(QStringLiteral("PostgreSQL 数据库驱动不可用（需要 libqt6sql6-psql）"));
    if (db.isOpen())
        db.close();
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setDatabaseName(server.database);
    // No password here: libpq finds it in ~/.pgpass or PGPASSFILE.
    QString options = QStringLiteral("connect_timeout=5;application_name=Tvn");
    if (!server.sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + server.sslMode;
    db.setConnectOptions(options);
    if (!db.open())
        return fail(PlainServerReason(db.lastError(), "connect"));
    countOpening(db);
    QString reason = TryServerStatement(db, kCreateSchema, "create schema");
    if (reason.isEmpty()) {
        QSqlQuery version(db);
        if (!version.exec(QString::fromLatin1(kSchemaVersion)) || !version.next())
            reason = PlainServerReason(version.lastError(), "schema version");
        else if (version.value(0).toInt() > WeatherServerSchemaVersion)
            reason = QStringLiteral("服务器上的晴雨表由更新版本的程序建立（版本 %1），请先升级本程序")
                         .arg(version.value(0).toInt());
    }
    if (!reason.isEmpty()) {
        db.close();
        return fail(reason);
    }
    return true;
}

bool ConnectWeatherLog(const QString &connectionName, const QString &sqlitePath, QString *error)
{
    const QString server = WeatherServerSetting();
    if (!server.isEmpty())
        return ConnectWeatherServer(connectionName, server, error);
    if (QSqlDatabase::contains(connectionName)
        && QSqlDatabase::database(connectionName, false).driverName() == kDriver)
        QSqlDatabase::removeDatabase(connectionName);
    return ConnectSqliteFile(connectionName, sqlitePath, error);
}

void ReconnectServer(const QSqlDatabase &db)
{
    if (!IsServerConnection(db) || db.isOpen())
        return;
    QSqlDatabase copy = db;
    // The reasons are whole sentences ("无法连接晴雨表服务器，请检查网络后再试").
    if (!copy.open())
        throw AppError(PlainServerReason(copy.lastError(), "reconnect") + u'。');
    countOpening(copy);
}

QString PlainServerReason(const QSqlError &error, const char *what)
{
    qWarning("weather server%s%s: %s (%s)", what ? ", " : "", what ? what : "",
             qUtf8Printable(error.text()), qUtf8Printable(error.nativeErrorCode()));
    const QString state = error.nativeErrorCode();
    // libpq's own refusal when it has no password to give (no ~/.pgpass line) has no SQLSTATE.
    const QString text = error.databaseText();
    if (state.startsWith(QLatin1String("28")) || text.contains(QLatin1String("password"))
        || text.contains(QLatin1String("authentication")))
        return QStringLiteral("服务器拒绝了登录（用户名或 ~/.pgpass 中的密码不正确）");
    if (state == QLatin1String("3D000"))
        return QStringLiteral("服务器上没有这个数据库");
    if (state == QLatin1String("42501"))
        return QStringLiteral("没有访问晴雨表数据库的权限");
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01")
        || state == QLatin1String("40001"))
        return QStringLiteral("数据库正被其他程序使用，修改没有保存，请稍后再试");
    if (state.startsWith(QLatin1String("23")))
        return QStringLiteral("数据库拒绝了这项修改");
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral("服务器资源不足");
    if (lostConnection(error))
        return QStringLiteral("无法连接晴雨表服务器，请检查网络后再试");
    return QStringLiteral("数据库的内容与程序不符");
}

QByteArray ServerStatementText(QByteArrayView sqliteText)
{
    const auto it = serverTexts().constFind(sqliteText);
    return it != serverTexts().cend() ? QByteArray(*it) : sqliteText.toByteArray();
}

int ServerConnectionOpenings(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    return driver ? driver->property(kOpenedProperty).toInt() : 0;
}

// ---- statements ----------------------------------------------------------------------------

TServerStatement::TServerStatement(const QSqlDatabase &db, QByteArrayView sql)
    : m_db(db)
{
    ReconnectServer(m_db);
    RequireOpen(m_db);
    m_query = QSqlQuery(m_db);
    m_query.setForwardOnly(true);
    m_text = ServerStatementText(sql);
    if (!m_query.prepare(QString::fromUtf8(m_text))) {
        const QString reason = PlainServerReason(m_query.lastError(), "prepare");
        closeWhenLost(m_db, m_query.lastError());
        throw AppError(QStringLiteral("晴雨表数据库语句无法执行：%1。").arg(reason));
    }
}

void TServerStatement::fail(const char *what)
{
    const QSqlError error = m_query.lastError();
    const QString reason = PlainServerReason(error, what);
    closeWhenLost(m_db, error);
    throw AppError(QStringLiteral("晴雨表数据库语句执行失败：%1。").arg(reason));
}

void TServerStatement::bind(int index, const QVariant &value)
{
    m_query.bindValue(index - 1, value);
}

void TServerStatement::exec()
{
    std::fill(m_textMade.begin(), m_textMade.end(), false);
    if (!m_query.exec())
        fail("step");
    m_executed = true;
    // Named by the run itself when they could not be named before it.
    if (m_columns.isEmpty())
        m_columnsKnown = false;
    m_changes = m_query.numRowsAffected();
}

bool TServerStatement::next()
{
    if (!m_executed)
        exec();
    std::fill(m_textMade.begin(), m_textMade.end(), false);
    return m_query.next();
}

void TServerStatement::reset()
{
    m_query.finish();
    m_executed = false;
}

const QStringList &TServerStatement::columns() const
{
    if (!m_columnsKnown) {
        if (m_executed) {
            const QSqlRecord record = m_query.record();
            m_columns.clear();
            for (int c = 0; c < record.count(); ++c)
                m_columns << record.fieldName(c);
        } else {
            m_columns = describe();
        }
        m_columnsKnown = true;
    }
    return m_columns;
}

QStringList TServerStatement::describe() const
{
    // The driver names a statement's columns only once it has run: asked before (a kept
    // statement looks its columns up when prepared), the statement runs once for no rows.
    QString text = QString::fromUtf8(m_text);
    if (!text.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return {};
    QSqlQuery probe(m_db);
    if (!probe.prepare(QStringLiteral("select * from (%1) as described limit 0").arg(text)))
        return {};
    for (int i = 0; i < text.count(u'?'); ++i)
        probe.bindValue(i, QVariant());
    if (!probe.exec())
        return {};
    QStringList names;
    const QSqlRecord record = probe.record();
    for (int c = 0; c < record.count(); ++c)
        names << record.fieldName(c);
    return names;
}

int TServerStatement::columnCount() const
{
    return int(columns().size());
}

QString TServerStatement::columnName(int column) const
{
    return columns().value(column);
}

QByteArrayView TServerStatement::text(int column) const
{
    if (column < 0)
        return {};
    if (size_t(column) >= m_textMade.size()) {
        m_texts.resize(column + 1);
        m_textMade.resize(column + 1, false);
    }
    if (!m_textMade[column]) {
        const QVariant v = m_query.value(column);
        m_texts[column] = v.isNull() ? QByteArray() : v.toString().toUtf8();
        m_textMade[column] = true;
    }
    return m_texts[column];
}

QString TryServerStatement(const QSqlDatabase &db, QByteArrayView sql, const char *what)
{
    ReconnectServer(db);
    RequireOpen(db);
    QSqlQuery query(db);
    // Not prepared: libpq runs a text of several statements in one go.
    const QByteArray text = ServerStatementText(sql);
    if (query.exec(QString::fromUtf8(text)))
        return {};
    const QString reason = PlainServerReason(query.lastError(), what);
    // A text that began a transaction and failed later on leaves it open and broken.
    if (text.contains("BEGIN") && db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    closeWhenLost(db, query.lastError());
    return reason;
}
