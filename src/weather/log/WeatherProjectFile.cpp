/*
 * Exports one project, with its weather records, to a project file made from a template, and reads
 * such files back for import. Export fills a scratch copy of the template inside one transaction,
 * then writes its bytes to the target in a single save. Reading opens the file read-only under a
 * heap limit, a value-size limit, a record count and a total size. It checks the schema, then
 * packs the project row and the records into TSqlRows, skipping each further record of a day
 * already read. ImportProjectFile writes that content into the log under new keys, in one
 * transaction.
 */
#include "weather/log/WeatherProjectFile.h"

#include "platform/core/SaveFile.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherErrors.h"
#include "weather/log/WeatherRowCopy.h"
#include "weather/log/WeatherSqlite.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace WeatherRows;

namespace {

const QString kProjectTable = QStringLiteral("ProjectInfo");
const QString kRecordTable = QStringLiteral("WeatherRecord");
const QString kProjectID = QStringLiteral("ProjectID");
const QString kProjectName = QStringLiteral("ProjectName");
const QString kWeatherID = QStringLiteral("WeatherID");
const QString kWeatherDate = QStringLiteral("WeatherDate");

// The columns of the weather log's schema; nothing else is ever read from a file.
const QStringList kProjectSchema = {QStringLiteral("ProjectID"), QStringLiteral("ProjectNo"),
                                    QStringLiteral("ProjectName"), QStringLiteral("ProjectPlace")};
// WeatherID and ProjectID of a record are given by the import, never taken from the file.
const QStringList kRecordSchema
    = {QStringLiteral("WeatherDate"), QStringLiteral("Am"), QStringLiteral("Pm")};

// Null gives an empty QString. A Blob is decoded as UTF-8, exactly like Text.
QString textOf(const TSqlValue &value)
{
    switch (value.type) {
    case TSqlValue::Integer:
        return QString::number(value.integer);
    case TSqlValue::Real:
        // QString::number uses its default 'g' format with 6 significant digits, so 1234567.0
        // shows as 1.23457e+06.
        return QString::number(value.real);
    case TSqlValue::Text:
    case TSqlValue::Blob:
        return QString::fromUtf8(value.bytes);
    case TSqlValue::Null:
        break;
    }
    return {};
}

// A project key as an integer: a whole number of 1 ... INT_MAX, in whatever form it is stored.
std::optional<int> keyOf(const TSqlValue &value)
{
    qint64 key = 0;
    switch (value.type) {
    case TSqlValue::Integer:
        key = value.integer;
        break;
    case TSqlValue::Real:
        // A Real key must be a whole number within ±1e12 before the cast, so 3.5 and 1e300 are
        // refused and 7.0 gives 7.
        if (value.real != std::floor(value.real) || std::abs(value.real) > 1e12)
            return std::nullopt;
        key = qint64(value.real);
        break;
    case TSqlValue::Text: {
        bool ok = false;
        // Text is trimmed first, so " 12 " gives 12, while "12a" and an empty text are refused.
        key = value.bytes.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Every accepted form ends in this range check, so 0, negative keys and 2147483648 all give
    // nullopt.
    if (key < 1 || key > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(key);
}

// Closes the named connection when the operation ends, however it ends.
class ConnectionCloser
{
public:
    explicit ConnectionCloser(QString name)
        : m_name(std::move(name))
    {
    }
    ~ConnectionCloser()
    {
        // The destructor only closes the connection. The name stays registered with QSqlDatabase,
        // so the same name can be opened again on the next call.
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::database(m_name, false).close();
    }
    ConnectionCloser(const ConnectionCloser &) = delete;
    ConnectionCloser &operator=(const ConnectionCloser &) = delete;

private:
    QString m_name;
};

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // canonicalFilePath resolves links and relative parts. A path that does not exist has an empty
    // canonical path, so a target not yet made never matches.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The file's columns that the log's schema has, quoted, for a select list; NULL when none.
QString schemaColumns(const QStringList &fileColumns, const QStringList &schema)
{
    QStringList names;
    for (const QString &column : schema) {
        if (hasColumn(fileColumns, column))
            names << quoted(column);
    }
    // The literal NULL keeps the select list valid when the file has none of the schema's columns.
    return names.isEmpty() ? QStringLiteral("NULL") : names.join(QStringLiteral(", "));
}

// The days already read, one bit per day of the years 0000 ... 9999 (what date() gives); any
// other text (none that date() gives) in a set of its own.
class DaySet
{
public:
    // Whether the day was new.
    bool insert(const QByteArray &day)
    {
        // A text that is not in the exact yyyy-MM-dd form has no index and is kept, byte for byte,
        // in m_others.
        const qsizetype index = indexOf(day);
        if (index < 0) {
            if (m_others.contains(day))
                return false;
            // `day` may point into the statement's own buffer (fromRawData in ReadProjectFile), so
            // a copy that owns its bytes is stored instead.
            m_others.insert(QByteArray(day.constData(), day.size()));
            return true;
        }
        // A block of bits per year: a file covers a few years, and zeroing all 10,000 years'
        // bits cost more than the rest of the reading.
        std::bitset<kSlotsPerYear> &year = m_years[int(index / kSlotsPerYear)];
        // The year block is index / 372, and the slot is (month - 1) * 31 + day - 1 within it.
        // Only years that actually occur get a bitset in the hash.
        const size_t slot = size_t(index % kSlotsPerYear);
        if (year.test(slot))
            return false;
        year.set(slot);
        return true;
    }

private:
    static qsizetype indexOf(const QByteArray &day)
    {
        // Only the ten-byte form with dashes at positions 4 and 7 gets an index, so "2024-3-15"
        // goes to m_others.
        if (day.size() != 10 || day[4] != '-' || day[7] != '-')
            return -1;
        int parts[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
        for (int p = 0; p < 3; ++p) {
            for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
                if (day[i] < '0' || day[i] > '9')
                    return -1;
                parts[p] = parts[p] * 10 + (day[i] - '0');
            }
        }
        // Day 31 is accepted for every month, so "2024-02-30" gets a slot of its own. Its text is
        // still the only thing that can match it.
        if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
            return -1;
        // For example, "2024-03-15" gives (2024 * 12 + 2) * 31 + 14 = 753004. That is year block
        // 753004 / 372 = 2024 and slot 76 = 2 * 31 + 14.
        return (qsizetype(parts[0]) * 12 + parts[1] - 1) * 31 + parts[2] - 1;
    }

    // 372 bits: 12 months × 31 days.
    static constexpr size_t kSlotsPerYear = 12 * 31;
    QHash<int, std::bitset<kSlotsPerYear>> m_years;
    QSet<QByteArray> m_others;
};

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    // The message names the path. The catch blocks below rethrow TProjectFileRefused unchanged, so
    // a refusal is never wrapped in a second message.
    throw TProjectFileRefused(
        QStringLiteral("%1 不是可以导入的晴雨表工程文件：%2").arg(path, reason));
}

// Opens the file without any way to change it: no journal, no lock, no statement that writes,
// and nothing in its schema runs functions with side effects.
QSqlDatabase openReadOnly(const QString &connectionName, const QString &path)
{
    // The URI parameter mode=ro opens the file read-only, and immutable=1 makes SQLite skip
    // locking and change detection on it.
    QSqlDatabase db = SqliteFileConnection(
        connectionName, path, "QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI", "mode=ro&immutable=1");
    if (!db.isValid())
        refuse(path, QStringLiteral("SQLite 驱动不可用"));
    if (!QFileInfo(path).isFile())
        refuse(path, QStringLiteral("文件不存在"));
    if (!db.open()) {
        const QString reason = PlainDatabaseReason(db.lastError(), "open project file");
        db.close();
        refuse(path, reason);
    }
    try {
        for (const char *pragma : {WeatherSql::QueryOnly, WeatherSql::UntrustedSchema})
            TryStatement(db, pragma, "project file");
        LimitUntrustedSqlite(db, ProjectFileMaxValueBytes);
    } catch (const AppError &e) {
        db.close();
        refuse(path, e.message());
    }
    return db;
}

// Raises TProjectFileRefused unless the file is an undamaged SQLite database with the two
// tables and the columns the import reads. Returns the columns of WeatherRecord.
QStringList checkProjectFile(const QSqlDatabase &db, const QString &path)
{
    try {
        // The check must return a first value of exactly "ok". When it returns no row, the verdict
        // is empty and the file is refused as well.
        TWeatherStatement check = RunStatement(db, WeatherSql::QuickCheck);
        const QString verdict = check.next() ? check.value(0).toString() : QString();
        if (verdict != QLatin1String("ok"))
            refuse(path, QStringLiteral("文件已损坏（%1）").arg(verdict));
        for (const QString &table : {kProjectTable, kRecordTable}) {
            // A view or any other object named ProjectInfo or WeatherRecord is refused, because
            // ObjectType has to report "table".
            TWeatherStatement type = RunStatement(db, WeatherSql::ObjectType, {table});
            if (!type.next())
                refuse(path, QStringLiteral("文件中没有 %1 表").arg(table));
            if (type.value(0).toString() != QLatin1String("table"))
                refuse(path, QStringLiteral("文件中的 %1 不是表").arg(table));
        }
        const QStringList projectColumns = tableColumns(db, kProjectTable);
        for (const QString &column : {kProjectID, kProjectName}) {
            if (!hasColumn(projectColumns, column))
                refuse(path, QStringLiteral("%1 表中没有 %2 列").arg(kProjectTable, column));
        }
        const QStringList recordColumns = tableColumns(db, kRecordTable);
        // WeatherRecord only needs ProjectID. WeatherDate, Am and Pm are selected only when the
        // file has them.
        if (!hasColumn(recordColumns, kProjectID))
            refuse(path, QStringLiteral("%1 表中没有 %2 列").arg(kRecordTable, kProjectID));
        // A generated column computes its value at every read, whatever that costs; a project
        // file never has one.
        for (const QString &table : {kProjectTable, kRecordTable}) {
            TWeatherStatement hidden = RunStatement(db, WeatherSql::HiddenColumns, {table});
            if (hidden.next())
                refuse(path,
                       QStringLiteral("%1 表中有隐藏列或计算列（%2）")
                           .arg(table, hidden.value(0).toString()));
        }
        return recordColumns;
    } catch (const TProjectFileRefused &) {
        throw;
    } catch (const AppError &e) {
        refuse(path, e.message());
    }
}

} // namespace

TSqlValue TSqlRows::at(qsizetype row, qsizetype column) const
{
    // The whole row is decoded in order to return this one value.
    TSqlValue value = rowView(row).value(column);
    // Its own copy of the bytes, which outlives the rows.
    if (!value.bytes.isNull())
        value.bytes = QByteArray(value.bytes.constData(), value.bytes.size());
    return value;
}

QVarLengthArray<TSqlValue, 8> TSqlRows::rowView(qsizetype row) const
{
    // A row start packs the block index into the high 32 bits and the byte offset into the low 32.
    // A row at offset 100 of block 2 is (2 << 32) | 100.
    const quint64 start = m_rowStarts.at(row);
    const char *data = m_blocks.at(qsizetype(start >> 32)).constData();
    qsizetype at = qsizetype(start & 0xffffffffu);
    // One value is decoded per entry of `columns`, because a row stores no column count of its
    // own. `columns` must therefore be set before rows are appended and must stay as it is.
    QVarLengthArray<TSqlValue, 8> values(columns.size());
    for (TSqlValue &value : values) {
        // Each value is one type byte, then 8 bytes for Integer or Real, a 4-byte length and the
        // bytes for Text or Blob, and nothing more for Null. This is the layout appendRow writes.
        value.type = TSqlValue::Type(quint8(data[at++]));
        switch (value.type) {
        case TSqlValue::Integer:
            std::memcpy(&value.integer, data + at, sizeof value.integer);
            at += sizeof value.integer;
            break;
        case TSqlValue::Real:
            std::memcpy(&value.real, data + at, sizeof value.real);
            at += sizeof value.real;
            break;
        case TSqlValue::Text:
        case TSqlValue::Blob: {
            quint32 length = 0;
            std::memcpy(&length, data + at, sizeof length);
            at += sizeof length;
            // Text and Blob values are views into the block. They stay valid only while this
            // TSqlRows lives; at() makes copies that own their bytes.
            value.bytes = QByteArray::fromRawData(data + at, length);
            at += length;
            break;
        }
        case TSqlValue::Null:
            break;
        }
    }
    return values;
}

namespace {
constexpr qsizetype kBlockBytes = 1024 * 1024;
}

void TSqlRows::beginRow(qsizetype rowBytes)
{
    // A new block starts when the last one's reserved room cannot take the row. Because of that,
    // appendRow's resize never moves a block. A block reserves at least 1 MiB, and a larger row
    // gets a block of its own size.
    const qsizetype need = std::max<qsizetype>(rowBytes, 64);
    if (m_blocks.isEmpty() || m_blocks.last().size() + need > m_blocks.last().capacity()) {
        m_blocks.append(QByteArray());
        m_blocks.last().reserve(std::max(kBlockBytes, need));
    }
    // The row's start is recorded before its bytes are written, as the block index and the current
    // end of that block.
    m_rowStarts.append((quint64(m_blocks.size() - 1) << 32) | quint64(m_blocks.last().size()));
}

bool TSqlRows::appendRow(const TWeatherStatement &statement, int from, int to,
                         qsizetype maxValueBytes)
{
    // The row's size first: it is then written into room that does not move.
    qsizetype need = 0;
    // The first pass measures the row: 9 bytes for a number (type byte plus 8), 5 plus the length
    // for Text or Blob, and 1 for NULL. For example, a row of an Integer, the Text "abc" and a
    // Null needs 9 + 8 + 1 = 18 bytes.
    for (int c = from; c < to; ++c) {
        switch (statement.type(c)) {
        case TSqlValue::Integer:
        case TSqlValue::Real:
            need += 9;
            break;
        case TSqlValue::Text:
        case TSqlValue::Blob: {
            const int bytes = statement.bytes(c);
            // A Text or Blob longer than maxValueBytes returns false before beginRow, so the rows
            // are left unchanged.
            if (bytes > maxValueBytes)
                return false;
            need += 5 + bytes;
            break;
        }
        case TSqlValue::Null:
            need += 1;
            break;
        }
    }
    beginRow(need);
    QByteArray &block = m_blocks.last();
    const qsizetype before = block.size();
    // The resize stays within the capacity beginRow made sure of, so `out` points into memory that
    // does not move.
    block.resize(before + need);
    char *out = block.data() + before;
    const auto put = [&out](const void *data, size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    for (int c = from; c < to; ++c) {
        const TSqlValue::Type type = statement.type(c);
        *out++ = char(type);
        switch (type) {
        case TSqlValue::Integer: {
            const qint64 value = statement.toInt64(c);
            put(&value, sizeof value);
            break;
        }
        case TSqlValue::Real: {
            const double value = statement.toDouble(c);
            put(&value, sizeof value);
            break;
        }
        case TSqlValue::Text: {
            // The sizes measured in the first pass must match what is written here. The Q_ASSERT
            // checks that writing ends exactly at before + need.
            const QByteArrayView text = statement.text(c);
            const quint32 length = quint32(text.size());
            put(&length, sizeof length);
            put(text.data(), text.size());
            break;
        }
        case TSqlValue::Blob: {
            const QByteArray blob = statement.stored(c).bytes;
            const quint32 length = quint32(blob.size());
            put(&length, sizeof length);
            put(blob.constData(), size_t(blob.size()));
            break;
        }
        case TSqlValue::Null:
            break;
        }
    }
    Q_ASSERT(out == block.data() + before + need);
    // m_packedSize counts encoded bytes only, not the unused room of blocks. ReadProjectFile
    // compares it with ProjectFileMaxRecordBytes.
    m_packedSize += need;
    return true;
}

QString ProjectFileName(const QString &chosenName)
{
    // Any name that contains ".QYB", in any case, is kept as it stands, untrimmed. For example,
    // "a.qyb" stays as it is, while " b " becomes "b.QYB".
    if (chosenName.toUpper().contains(QLatin1String(".QYB")))
        return chosenName;
    return chosenName.trimmed() + QStringLiteral(".QYB");
}

TExportResult ExportProjectFile(const QSqlDatabase &db, const QString &fileConnection,
                                int projectId, const QString &templatePath, const QString &target,
                                QString *detail)
{
    auto fail = [detail](TExportResult result, const QString &reason) {
        if (detail)
            *detail = reason;
        return result;
    };
    // A missing template returns TemplateMissing without setting *detail.
    if (!QFileInfo(templatePath).isFile())
        return TExportResult::TemplateMissing;
    // Replacing the open weather database or the template would lose them.
    if (sameFile(target, DatabaseFilePath(db)) || sameFile(target, templatePath))
        return fail(TExportResult::CopyFailed,
                    QStringLiteral("%1 是晴雨表数据库或导出模板").arg(target));
    // The connection is checked after the target checks and before any file is made, so a closed
    // log raises AppError with nothing yet written.
    RequireOpen(db);

    // The file is made in a scratch folder and reaches `target` whole, or not at all.
    QTemporaryDir scratch;
    // QTemporaryDir removes the folder and the working copy when `scratch` goes out of scope,
    // whichever return is taken.
    if (!scratch.isValid())
        return fail(TExportResult::CopyFailed, scratch.errorString());
    const QString working = scratch.filePath(QStringLiteral("project.qyb"));
    if (!QFile::copy(templatePath, working))
        return fail(TExportResult::CopyFailed, QStringLiteral("%1 无法复制").arg(templatePath));
    // A read-only template gives a read-only copy.
    QFile::setPermissions(working,
                          QFile::permissions(working) | QFile::WriteOwner | QFile::ReadOwner);
    {
        // The closer is declared before the connection is opened, so the file's connection is
        // closed when this block ends, by return or by exception. This happens before the file is
        // read back.
        ConnectionCloser closer(fileConnection);
        QString reason;
        if (!ConnectSqliteFile(fileConnection, working, &reason))
            return fail(TExportResult::ConnectFailed, reason);
        const QSqlDatabase file = QSqlDatabase::database(fileConnection, false);
        // If copyRows raises AppError, commit is not reached. The exception leaves
        // ExportProjectFile with `target` untouched.
        TWeatherTransaction transaction(file);
        copyRows(db, WeatherSql::ProjectRow, projectId, file, kProjectTable);
        copyRows(db, WeatherSql::ProjectRecords, projectId, file, kRecordTable);
        transaction.commit();
    }
    QFile made(working);
    if (!made.open(QIODevice::ReadOnly))
        return fail(TExportResult::CopyFailed, made.errorString());
    // The file is read only after its connection is closed, so the bytes include everything the
    // transaction committed.
    const QByteArray content = made.readAll();
    if (made.error() != QFileDevice::NoError)
        return fail(TExportResult::CopyFailed, made.errorString());
    QString reason;
    if (!platform::saveWholeFile(target, content, &reason))
        return fail(TExportResult::CopyFailed, reason);
    return TExportResult::Done;
}

TProjectFileContent ReadProjectFile(const QString &fileConnection, const QString &path)
{
    // Locals are destroyed in reverse order, so the heap limit is held for the whole read and ends
    // before the closer closes the connection.
    ConnectionCloser closer(fileConnection);
    const TSqliteHeapLimit heapLimit(32 * 1024 * 1024);
    const QSqlDatabase db = openReadOnly(fileConnection, path);
    const QStringList recordColumns = checkProjectFile(db, path);
    QStringList projectColumns;
    try {
        projectColumns = tableColumns(db, kProjectTable);
    } catch (const AppError &e) {
        refuse(path, e.message());
    }

    TProjectFileContent content;
    try {
        {
            TWeatherStatement projects(db,
                                       QString::fromLatin1(WeatherSql::FileProject)
                                           .arg(schemaColumns(projectColumns, kProjectSchema))
                                           .toUtf8());
            // A project table without rows gives content with hasProject false, and
            // ImportProjectFile then does nothing with it.
            if (!projects.next())
                return content;
            content.hasProject = true;
            content.project.columns = projects.columns();
            // Only the statement's first row is taken as the project.
            if (!content.project.appendRow(projects, 0, int(content.project.columns.size()),
                                           ProjectFileMaxValueBytes))
                refuse(path, PlainSqliteReason(SQLITE_TOOBIG));
        }
        // ProjectID and ProjectName are both present here, because checkProjectFile required them
        // and schemaColumns selects them.
        const TSqlValue key
            = content.project.at(0, columnIndex(content.project.columns, kProjectID));
        const std::optional<int> projectID = keyOf(key);
        // keyOf refuses keys such as "0", "-3" or "1.5", and the message shows the stored text.
        if (!projectID)
            refuse(path, QStringLiteral("项目编号“%1”无效").arg(textOf(key)));
        content.projectID = *projectID;
        content.projectName
            = textOf(content.project.at(0, columnIndex(content.project.columns, kProjectName)))
                  .trimmed();
        if (content.projectName.isEmpty())
            refuse(path, QStringLiteral("项目没有名称"));

        // The stored date of each row comes first; its day is taken as the weather windows
        // read it: date().
        QString sql = QString::fromLatin1(WeatherSql::FileRecords)
                          .arg(hasColumn(recordColumns, kWeatherDate)
                                   ? QString::fromLatin1(WeatherSql::DateOfRecord)
                                   : QStringLiteral("NULL"),
                               schemaColumns(recordColumns, kRecordSchema));
        if (hasColumn(recordColumns, kWeatherID))
            sql += QString::fromLatin1(WeatherSql::FileRecordsOrder);
        // Column 0 of each row is the day expression and the record's own columns start at 1. That
        // is why columns(1) and appendRow's range 1 ... columnCount + 1 skip column 0.
        TWeatherStatement rows(db, sql.toUtf8());
        // The statement is bound to the file's own project key, so only that project's records are
        // read.
        rows.bind(1, content.projectID);
        content.records.columns = rows.columns(1);
        const int columnCount = int(content.records.columns.size());
        DaySet days;
        qsizetype read = 0;
        while (rows.next()) {
            // The count covers rows read, not rows kept, so skipped duplicates count towards the
            // limit too.
            if (++read > ProjectFileMaxRecords)
                refuse(path, QStringLiteral("记录超过 %1 条").arg(ProjectFileMaxRecords));
            QByteArray day;
            const QByteArrayView text
                = rows.type(0) == TSqlValue::Text ? rows.text(0) : QByteArrayView();
            // Stored text that is already a plain day is used as a view without copying. Any other
            // non-null value is given the day SqliteDayOf returns, when that day is text.
            if (IsPlainDay(text)) {
                day = QByteArray::fromRawData(text.data(), text.size());
            } else if (!rows.isNull(0)) {
                const TSqlValue dayOf = SqliteDayOf(rows.stored(0));
                if (dayOf.type == TSqlValue::Text)
                    day = dayOf.bytes;
            }
            // A date without a day (date() gives NULL) is kept as it is, every time.
            if (!day.isNull() && !days.insert(day)) {
                // The first record of each day, in the order the statement gives, is kept; each
                // later one only raises duplicateDays.
                ++content.duplicateDays;
                continue;
            }
            if (!content.records.appendRow(rows, 1, columnCount + 1, ProjectFileMaxValueBytes))
                refuse(path, PlainSqliteReason(SQLITE_TOOBIG));
            // The total is checked after each append, so the file is refused on the row that takes
            // it past the limit. The >> 20 shows the limit in MB.
            if (content.records.packedSize() > ProjectFileMaxRecordBytes)
                refuse(path,
                       QStringLiteral("记录的内容超过 %1 MB").arg(ProjectFileMaxRecordBytes >> 20));
        }
    } catch (const TProjectFileRefused &) {
        throw;
    } catch (const AppError &e) {
        refuse(path, e.message());
    }
    return content;
}

TImportOutcome ImportProjectFile(const QSqlDatabase &db, const TProjectFileContent &file,
                                 int existingID, bool overwrite)
{
    TImportOutcome outcome;
    // Content without a project imports nothing, and `imported` stays false.
    if (!file.hasProject)
        return outcome;
    TWeatherTransaction transaction(db);
    if (overwrite) {
        // Both deletes run inside the transaction, so a failure later in the import leaves the old
        // project and its records as they were.
        RunStatement(db, WeatherSql::DeleteProject, {existingID});
        RunStatement(db, WeatherSql::DeleteProjectRecords, {existingID});
    }
    // A new project never keeps the file's key: another project may have it.
    const int projectID
        = overwrite && file.projectID == existingID ? existingID : NextProjectID(db);
    {
        RowAppender projects(db, kProjectTable, file.project.columns, {kProjectID});
        // The file's ProjectID column is replaced by projectID; every other column is written as
        // read.
        projects.append(file.project, 0, {projectID});
    }
    const qsizetype count = file.records.rowCount();
    if (count > 0) {
        qint64 weatherID = NextWeatherID(db);
        // Record keys run on consecutively from NextWeatherID: with 100 next and 3 records, the
        // keys are 100, 101 and 102. The import is refused when the last key would pass INT_MAX.
        if (weatherID + count - 1 > std::numeric_limits<int>::max())
            throw AppError(QStringLiteral("WeatherRecord 的编号已用尽，无法导入。"));
        outcome.firstWeatherID = int(weatherID);
        RowAppender records(db, kRecordTable, file.records.columns, {kWeatherID, kProjectID});
        for (qsizetype r = 0; r < count; ++r)
            records.append(file.records, r, {weatherID++, projectID});
    }
    transaction.commit();
    outcome.imported = true;
    outcome.projectID = projectID;
    // recordCount counts the rows that were kept, because duplicate days were already dropped by
    // ReadProjectFile.
    outcome.recordCount = int(count);
    return outcome;
}
