/*
 * Runs the weather statements through one type that serves two kinds of connection: a SQLite one,
 * through the raw handle taken from the Qt connection, and a server one, through TServerStatement.
 * A TWeatherStatement is prepared when built and bound with 1-based indexes. It is then stepped
 * with exec and next, or run once with run, and each column of the current row is read as a typed
 * value, a QVariant or a weather code. exec fetches the first row ahead and keeps it waiting, so
 * the following next hands it out without stepping. TKeptStatement holds one prepared statement
 * per connection name and prepares it again once that connection was opened anew.
 */
#include "weather/log/WeatherStore.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherServer.h"
#include "weather/log/WeatherSqlite.h"

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <utility>

namespace {

// Gives a server value the storage class SQLite would report. Null is tested first, whatever the
// type. Bool and the integer types are Integer, Double and Float are Real, and byte arrays are
// Blob. Everything else, strings and dates included, is Text.
TSqlValue::Type typeOfValue(const QVariant &v)
{
    if (v.isNull())
        return TSqlValue::Null;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TSqlValue::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return TSqlValue::Real;
    case QMetaType::QByteArray:
        return TSqlValue::Blob;
    default:
        return TSqlValue::Text;
    }
}

} // namespace

// A server connection gets only a TServerStatement and leaves m_db null. Use::Kept passes
// SQLITE_PREPARE_PERSISTENT, the hint for statements that are prepared once and run many times, as
// TKeptStatement's are.
TWeatherStatement::TWeatherStatement(const QSqlDatabase &db, QByteArrayView sql, Use use)
{
    if (IsServerConnection(db)) {
        m_server = std::make_unique<TServerStatement>(db, sql);
        return;
    }
    m_db = SqliteHandleOf(db);
    prepare(sql, use == Use::Kept ? SQLITE_PREPARE_PERSISTENT : 0);
}

// Works on a raw handle: there is no server check here, and the statement is never prepared as
// persistent.
TWeatherStatement::TWeatherStatement(sqlite3 *handle, QByteArrayView sql)
    : m_db(handle)
{
    prepare(sql, 0);
}

void TWeatherStatement::prepare(QByteArrayView sql, unsigned flags)
{
    // A text that is empty or holds only comments prepares with SQLITE_OK but gives a null
    // statement, so both cases are failures. The reason is read before finalizing, while the
    // handle's error still belongs to this prepare.
    if (sqlite3_prepare_v3(m_db, sql.data(), int(sql.size()), flags, &m_statement, nullptr)
            != SQLITE_OK
        || !m_statement) {
        // An empty text prepares to no statement: nothing that could run.
        const QString reason = PlainDatabaseReason(m_db, "prepare");
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw AppError(QStringLiteral("晴雨表数据库语句无法执行：%1。").arg(reason));
    }
}

TWeatherStatement::~TWeatherStatement()
{
    release();
}

// Finalizing a null statement does nothing, so a moved-from object releases nothing. m_server is
// left alone here and goes with the object.
void TWeatherStatement::release() noexcept
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

// The other object's handle and statement are nulled, so its destructor finalizes nothing this
// object now owns.
TWeatherStatement::TWeatherStatement(TWeatherStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_server(std::move(other.m_server))
    , m_rowWaiting(other.m_rowWaiting)
    , m_done(other.m_done)
    , m_changes(other.m_changes)
{
}

TWeatherStatement &TWeatherStatement::operator=(TWeatherStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before it is replaced, so it does not leak.
        release();
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_server = std::move(other.m_server);
        m_rowWaiting = other.m_rowWaiting;
        m_done = other.m_done;
        m_changes = other.m_changes;
    }
    return *this;
}

void TWeatherStatement::fail() const
{
    throw AppError(
        QStringLiteral("晴雨表数据库语句执行失败：%1。").arg(PlainDatabaseReason(m_db, "step")));
}

void TWeatherStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail();
}

void TWeatherStatement::bind(int index, qint64 value)
{
    if (m_server)
        return m_server->bind(index, QVariant(qlonglong(value)));
    // Indexes count from 1, as SQLite's placeholders do. An index past the last '?' makes SQLite
    // refuse the bind, and check raises AppError.
    check(sqlite3_bind_int64(m_statement, index, value));
}

void TWeatherStatement::bind(int index, double value)
{
    if (m_server)
        return m_server->bind(index, QVariant(value));
    check(sqlite3_bind_double(m_statement, index, value));
}

void TWeatherStatement::bindText(int index, QByteArrayView utf8)
{
    // A null view is still text: an empty text, never NULL.
    if (m_server)
        return m_server->bind(index, QVariant(QString::fromUtf8(utf8.data() ? utf8 : "")));
    // SQLITE_TRANSIENT makes SQLite copy the bytes. The view may then end right after the call, as
    // the temporary from toUtf8 in bind(QString) does.
    check(sqlite3_bind_text64(m_statement, index, utf8.data() ? utf8.data() : "",
                              sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void TWeatherStatement::bind(int index, const QString &text)
{
    bindText(index, text.toUtf8());
}

void TWeatherStatement::bindNull(int index)
{
    if (m_server)
        return m_server->bind(index, QVariant());
    check(sqlite3_bind_null(m_statement, index));
}

void TWeatherStatement::bind(int index, const TSqlValue &value)
{
    switch (value.type) {
    case TSqlValue::Integer:
        return bind(index, value.integer);
    case TSqlValue::Real:
        return bind(index, value.real);
    case TSqlValue::Text:
        return bindText(index, value.bytes);
    case TSqlValue::Blob:
        if (m_server)
            return m_server->bind(index, QVariant(value.bytes));
        check(sqlite3_bind_blob64(m_statement, index, value.bytes.constData(),
                                  sqlite3_uint64(value.bytes.size()), SQLITE_TRANSIENT));
        return;
    case TSqlValue::Null:
        return bindNull(index);
    }
}

void TWeatherStatement::bind(int index, const QVariant &value)
{
    // As Qt's SQLite driver binds a value: a null text or byte array is NULL too.
    const int id = value.metaType().id();
    // A null QString binds NULL, while an empty, non-null one binds an empty text. On a server,
    // any non-null variant is passed on unchanged.
    if (value.isNull() || (id == QMetaType::QString && value.toString().isNull())
        || (id == QMetaType::QByteArray && value.toByteArray().isNull()))
        return bindNull(index);
    if (m_server)
        return m_server->bind(index, value);
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return bind(index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // SQLite integers are signed 64-bit, so a larger unsigned value is bound as its decimal
        // text. For example, 9223372036854775808 becomes that text.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            return bind(index, value.toString());
        return bind(index, qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        // Byte arrays are bound as blobs. Other types, such as QString or QDate, fall to the
        // default and are bound as toString text.
        return bind(index, TSqlValue {TSqlValue::Blob, 0, 0, value.toByteArray()});
    default:
        return bind(index, value.toString());
    }
}

void TWeatherStatement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

// On SQLite, exec does not clear m_done, so a statement that has already run needs reset before
// exec again. A server statement runs whole here, and its change count is read at once.
void TWeatherStatement::exec()
{
    if (m_server) {
        m_rowWaiting = m_done = false;
        m_server->exec();
        m_changes = m_server->rowsAffected();
    }
    m_rowWaiting = next();
}

bool TWeatherStatement::next()
{
    if (m_rowWaiting) {
        m_rowWaiting = false;
        return true;
    }
    // m_done latches the end of the rows, so stepping again does not start the statement over.
    if (m_done)
        return false;
    if (m_server) {
        if (m_server->next())
            return true;
        m_done = true;
        m_changes = m_server->rowsAffected();
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    m_done = true;
    // The change count is taken when the statement finishes, before another statement on the
    // handle can change it.
    m_changes = sqlite3_changes64(m_db);
    return false;
}

// A single step for statements whose rows are not read; a first row is accepted as success.
// sqlite3_reset keeps the bindings, so a caller may rebind only what changes and call run again.
void TWeatherStatement::run()
{
    m_rowWaiting = m_done = false;
    if (m_server) {
        m_server->exec();
        m_changes = m_server->rowsAffected();
        m_server->reset();
        return;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail();
    m_changes = sqlite3_changes64(m_db);
    sqlite3_reset(m_statement);
}

void TWeatherStatement::reset()
{
    if (m_server) {
        m_server->reset();
        m_rowWaiting = m_done = false;
        return;
    }
    sqlite3_reset(m_statement);
    // Unlike run, reset clears the bindings, so each placeholder is NULL until it is bound again.
    sqlite3_clear_bindings(m_statement);
    m_rowWaiting = m_done = false;
}

int TWeatherStatement::columnCount() const
{
    if (m_server)
        return m_server->columnCount();
    return sqlite3_column_count(m_statement);
}

QString TWeatherStatement::columnName(int column) const
{
    if (m_server)
        return m_server->columnName(column);
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

// Names compare case-insensitively, as SQL names do. The first match wins, and -1 means no column
// has the name.
int TWeatherStatement::columnIndex(QByteArrayView name) const
{
    const QByteArray wanted = name.toByteArray();
    if (m_server) {
        for (int c = 0; c < columnCount(); ++c) {
            if (columnName(c).compare(QString::fromUtf8(wanted), Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (sqlite3_stricmp(sqlite3_column_name(m_statement, c), wanted.constData()) == 0)
            return c;
    }
    return -1;
}

// The names from column `from` to the end. The list is empty when `from` is at or past the column
// count.
QStringList TWeatherStatement::columns(int from) const
{
    QStringList names;
    for (int c = from; c < columnCount(); ++c)
        names << columnName(c);
    return names;
}

TSqlValue::Type TWeatherStatement::type(int column) const
{
    if (m_server)
        return typeOfValue(m_server->value(column));
    // The storage class of the current row's value. It has meaning only while a row is current.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return TSqlValue::Integer;
    case SQLITE_FLOAT:
        return TSqlValue::Real;
    case SQLITE_TEXT:
        return TSqlValue::Text;
    case SQLITE_BLOB:
        return TSqlValue::Blob;
    default:
        return TSqlValue::Null;
    }
}

qint64 TWeatherStatement::toInt64(int column) const
{
    if (m_server)
        return m_server->value(column).toLongLong();
    return sqlite3_column_int64(m_statement, column);
}

double TWeatherStatement::toDouble(int column) const
{
    if (m_server)
        return m_server->value(column).toDouble();
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView TWeatherStatement::text(int column) const
{
    if (m_server)
        return m_server->text(column);
    // The view points into SQLite's buffer and stays valid only until the next step, reset or
    // other conversion of that column. It is taken before the byte count, the order SQLite asks
    // for. NULL gives a null view.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column))
                : QByteArrayView();
}

int TWeatherStatement::bytes(int column) const
{
    // On a server, the size is that of the blob's bytes, or of the UTF-8 text otherwise.
    if (m_server)
        return type(column) == TSqlValue::Blob ? int(m_server->value(column).toByteArray().size())
                                               : int(text(column).size());
    return sqlite3_column_bytes(m_statement, column);
}

// Copies the value, so it outlives the row.
TSqlValue TWeatherStatement::stored(int column) const
{
    switch (type(column)) {
    case TSqlValue::Integer:
        return {TSqlValue::Integer, toInt64(column), 0, {}};
    case TSqlValue::Real:
        return {TSqlValue::Real, 0, toDouble(column), {}};
    case TSqlValue::Text:
        return {TSqlValue::Text, 0, 0, text(column).toByteArray()};
    case TSqlValue::Blob: {
        if (m_server)
            return {TSqlValue::Blob, 0, 0, m_server->value(column).toByteArray()};
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        // SQLite returns a null pointer for a zero-length blob. QByteArray("") keeps that blob
        // empty but non-null, so it stays apart from NULL and binds back as a blob rather than as
        // NULL.
        return {TSqlValue::Blob, 0, 0, size > 0 ? QByteArray(blob, size) : QByteArray("")};
    }
    case TSqlValue::Null:
        break;
    }
    return {};
}

QVariant TWeatherStatement::value(int column) const
{
    switch (type(column)) {
    case TSqlValue::Integer:
        return QVariant(qlonglong(toInt64(column)));
    case TSqlValue::Real:
        return QVariant(toDouble(column));
    case TSqlValue::Text:
        return QVariant(QString::fromUtf8(text(column)));
    case TSqlValue::Blob:
        // Goes through stored, so an empty blob gives a non-null byte array.
        return QVariant(stored(column).bytes);
    case TSqlValue::Null:
        break;
    }
    return {};
}

QVariant TWeatherStatement::value(const QString &name) const
{
    const int column = columnIndex(name);
    // An unknown column gives a null QVariant, just as a NULL value does.
    return column >= 0 ? value(column) : QVariant();
}

// Any stored form of a whole number that fits an int becomes that int, and anything else gives -1.
// For example, 3.0 gives 3, 2.5 gives -1, " 4 " gives 4 after trimming, "4a" gives -1, and NULL or
// a blob gives -1.
int TWeatherStatement::weatherCode(int column) const
{
    constexpr qint64 low = std::numeric_limits<int>::min();
    constexpr qint64 high = std::numeric_limits<int>::max();
    switch (type(column)) {
    case TSqlValue::Integer: {
        const qint64 v = toInt64(column);
        return v >= low && v <= high ? int(v) : -1;
    }
    case TSqlValue::Real: {
        const double v = toDouble(column);
        // The range test comes before the cast to qint64, so an out-of-range real is never
        // converted. A NaN fails every comparison and gives -1.
        return v >= low && v <= high && v == double(qint64(v)) ? int(v) : -1;
    }
    case TSqlValue::Text: {
        bool ok = false;
        const int v = text(column).toByteArray().trimmed().toInt(&ok);
        return ok ? v : -1;
    }
    default:
        return -1;
    }
}

// Prepares, binds and executes, and raises AppError on any failure. The statement is returned with
// its first row, if any, waiting for next.
TWeatherStatement RunStatement(const QSqlDatabase &db, QByteArrayView sql,
                               const QVariantList &values)
{
    TWeatherStatement statement(db, sql);
    statement.bindAll(values);
    statement.exec();
    return statement;
}

// Reports failure as text instead of raising. An empty string means the first step gave a row or
// finished. Only that first step is run.
QString TryStatement(const QSqlDatabase &db, QByteArrayView sql, const char *what)
{
    if (IsServerConnection(db))
        return TryServerStatement(db, sql, what);
    sqlite3 *handle = SqliteHandleOf(db);
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.data(), int(sql.size()), &statement, nullptr);
    if (rc == SQLITE_OK && statement)
        rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        sqlite3_finalize(statement);
        return {};
    }
    // The reason is read before finalizing, while the handle's error is still this failure's.
    const QString reason = PlainDatabaseReason(handle, what);
    sqlite3_finalize(statement);
    return reason;
}

TKeptStatement::TKeptStatement(QString connectionName, const char *sql)
    : m_connection(std::move(connectionName))
    , m_sql(sql)
{
}

TWeatherStatement &TKeptStatement::get(bool *preparedNow)
{
    // The connection is looked up by name on every call without being opened. For SQLite,
    // SqliteHandleOf raises AppError when the connection is not open.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const void *h = nullptr;
    int openings = 0;
    if (IsServerConnection(db)) {
        ReconnectServer(db);
        h = db.driver();
        // A server connection is identified by its driver together with its openings count, since
        // a reconnect may keep the same driver object.
        openings = ServerConnectionOpenings(db);
    } else {
        h = SqliteHandleOf(db);
    }
    // A different handle or openings count means the connection was opened again, so the statement
    // prepared on the old one is dropped.
    if (h != m_handle || openings != m_openings) {
        // Opened again since the statement was prepared.
        reset();
        m_handle = h;
        m_openings = openings;
    }
    const bool prepare = !m_statement;
    if (prepare)
        m_statement.emplace(db, m_sql, TWeatherStatement::Use::Kept);
    // preparedNow tells the caller whether this call prepared the statement.
    if (preparedNow)
        *preparedNow = prepare;
    return *m_statement;
}

// Forgets the statement and the identity it was prepared on, so the next get prepares it again.
void TKeptStatement::reset()
{
    m_statement.reset();
    m_handle = nullptr;
    m_openings = 0;
}

// Binds the project key and the year's text range that the ...ByDay statements take. For example,
// year 2023 gives "2023-00-00" and "2023-99-99", which bound every date() text of that year, and
// year 987 is padded to "0987-00-00".
void BindProjectYear(TWeatherStatement &s, int projectId, int year)
{
    char from[16], to[16];
    std::snprintf(from, sizeof from, "%04d-00-00", year);
    std::snprintf(to, sizeof to, "%04d-99-99", year);
    s.bind(1, projectId);
    s.bindText(2, from);
    s.bindText(3, to);
}
