/*
 * Exports one weather project with its records into a copy of a template SQLite file, reads such a
 * file back without changing it, and imports what was read into the open weather database. Export
 * fills the copy's ProjectInfo and WeatherRecord tables in a scratch folder inside one
 * transaction, then writes the finished bytes to the target in one save. Reading opens the file
 * read-only, lets checkProjectFile refuse damaged or unsuitable files, and gathers the first
 * project row and its records into a TProjectFileContent. ImportProjectFile takes that content, so
 * reading comes first; RowAppender matches columns by name, so a file whose columns differ from
 * the database's can still be imported.
 */
#include "weather/WeatherProjectFile.h"

#include "platform/SaveFile.h"
#include "weather/WeatherDatabase.h"
#include "weather/WeatherStatements.h"
#include "weather/WeatherTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <limits>
#include <optional>

namespace {

const QString kProjectTable = QStringLiteral("ProjectInfo");
const QString kRecordTable = QStringLiteral("WeatherRecord");
const QString kProjectID = QStringLiteral("ProjectID");
const QString kProjectName = QStringLiteral("ProjectName");
const QString kWeatherID = QStringLiteral("WeatherID");
const QString kWeatherDate = QStringLiteral("WeatherDate");

// The statements that only project files need.
// name: the type of the schema object of that name (letter case ignored, as SQL names are)
const char *const kObjectType
    = "select type from sqlite_master where name = ? collate nocase order by type = 'table' desc";
// table name: its columns in their order
const char *const kTableColumns = "select name from pragma_table_info(?)";
// Asks for at most one problem row; an undamaged file answers with the single text "ok".
const char *const kQuickCheck = "pragma quick_check(1)";

// Doubles any inner double quote so a name read from a file cannot end the identifier early, e.g.
// a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A table that does not exist gives no rows here, so the list comes back empty.
QStringList tableColumns(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query = RunStatement(db, QString::fromLatin1(kTableColumns), {table});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Returns the index of the first column equal to the name ignoring letter case, or -1 when there
// is none.
qsizetype columnIndex(const QStringList &columns, const QString &name)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool hasColumn(const QStringList &columns, const QString &name)
{
    return columnIndex(columns, name) >= 0;
}

// Appends rows to a table column by column by name: each field of the source row goes to the
// table's column of the same name (letter case ignored); fields without such a column are
// dropped, columns without a field stay NULL. The columns in `fixed` are set by the caller for
// every row instead. One statement, prepared once.
class RowAppender
{
public:
    // Fixed columns come first in the statement, then the shape's fields in their order; a fixed
    // column the table lacks throws before anything is prepared.
    RowAppender(const QSqlDatabase &db, const QString &table, const QSqlRecord &shape,
                const QStringList &fixed = {})
        : m_query(db)
        , m_fixedCount(int(fixed.size()))
    {
        const QStringList target = tableColumns(db, table);
        QStringList columns;
        for (const QString &name : fixed) {
            const qsizetype at = columnIndex(target, name);
            if (at < 0)
                throw AppError(QStringLiteral("晴雨表数据库的 %1 表没有 %2 列。").arg(table, name));
            columns << target.at(at);
        }
        for (int i = 0; i < shape.count(); ++i) {
            const qsizetype at = columnIndex(target, shape.fieldName(i));
            // A field whose column is already chosen is skipped, so a fixed column wins over a
            // source field of the same name, and of two fields differing only in letter case the
            // first is used.
            if (at >= 0 && !hasColumn(columns, target.at(at))) {
                columns << target.at(at);
                m_sourceFields << i;
            }
        }
        // E.g. table WeatherRecord, fixed WeatherID and ProjectID, shape fields WeatherID and Temp
        // gives insert into "WeatherRecord"("WeatherID", "ProjectID", "Temp") values(?, ?, ?), and
        // the source WeatherID is dropped.
        QString sql = QStringLiteral("insert into ") + quoted(table);
        // With no matching column, each append still inserts one row of default values.
        if (columns.isEmpty()) {
            sql += QStringLiteral(" default values");
        } else {
            QStringList names, marks;
            for (const QString &column : std::as_const(columns)) {
                names << quoted(column);
                marks << QStringLiteral("?");
            }
            sql += u'(' + names.join(QStringLiteral(", ")) + QStringLiteral(") values(")
                + marks.join(QStringLiteral(", ")) + u')';
        }
        if (!m_query.prepare(sql))
            throw AppError(
                QStringLiteral("晴雨表数据库语句无法执行：%1").arg(m_query.lastError().text()));
    }

    // Binds by position: the fixed values in the order given to the constructor, then the
    // remembered field indices, so the row must have the same field layout as the shape.
    void append(const QSqlRecord &row, const QVariantList &fixedValues = {})
    {
        Q_ASSERT(fixedValues.size() == m_fixedCount);
        int n = 0;
        for (const QVariant &value : fixedValues)
            m_query.bindValue(n++, value);
        for (int field : std::as_const(m_sourceFields))
            m_query.bindValue(n++, row.value(field));
        if (!m_query.exec())
            throw AppError(
                QStringLiteral("晴雨表数据库语句执行失败：%1").arg(m_query.lastError().text()));
    }

private:
    QSqlQuery m_query;
    // Indices into the shape record, in statement order after the fixed columns.
    QList<int> m_sourceFields;
    int m_fixedCount = 0;
};

// Copies every row the statement gives on `source` into `table` of `target`.
void copyRows(const QSqlDatabase &source, const char *sql, const QVariantList &values,
              const QSqlDatabase &target, const QString &table)
{
    // The appender is built from the first row, so its columns follow the statement's result; with
    // no rows nothing is prepared or inserted and the target table is never looked at.
    QSqlQuery rows = RunStatement(source, QString::fromLatin1(sql), values);
    std::optional<RowAppender> appender;
    while (rows.next()) {
        const QSqlRecord row = rows.record();
        if (!appender)
            appender.emplace(target, table, row);
        appender->append(row);
    }
}

// Closes the named connection when the operation ends, however it ends.
class ConnectionCloser
{
public:
    explicit ConnectionCloser(QString name)
        : m_name(std::move(name))
    {
    }
    // The connection is only closed, not removed; the contains check keeps a missing name from
    // being looked up.
    ~ConnectionCloser()
    {
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::database(m_name, false).close();
    }
    ConnectionCloser(const ConnectionCloser &) = delete;
    ConnectionCloser &operator=(const ConnectionCloser &) = delete;

private:
    QString m_name;
};

// canonicalFilePath is empty for a path that does not exist, so a target not yet made never counts
// as the same file.
bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw TProjectFileRefused(
        QStringLiteral("%1 不是可以导入的晴雨表工程文件：%2").arg(path, reason));
}

// Opens the file without any way to change it: no journal, no lock, no statement that writes,
// and nothing in its schema runs functions with side effects.
QSqlDatabase openReadOnly(const QString &connectionName, const QString &path)
{
    // An existing connection of that name is reused and closed first so the new options and name
    // take effect.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (db.isOpen())
        db.close();
    if (!db.isValid())
        refuse(path, QStringLiteral("SQLite 驱动不可用"));
    if (!QFileInfo(path).isFile())
        refuse(path, QStringLiteral("文件不存在"));
    // Percent-encoding keeps '/' but turns characters such as a space into %20, so nothing in the
    // path is read as URI syntax; immutable=1 tells SQLite the file will not change, so it takes
    // no locks.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    db.setDatabaseName(
        QStringLiteral("file:")
        + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=ro&immutable=1"));
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db.close();
        refuse(path, reason);
    }
    for (const char *pragma : {"pragma query_only = on", "pragma trusted_schema = off"}) {
        QSqlQuery q(db);
        q.exec(QString::fromLatin1(pragma));
    }
    return db;
}

// Raises TProjectFileRefused unless the file is an undamaged SQLite database with the two
// tables and the columns the import reads. Returns the columns of WeatherRecord.
QStringList checkProjectFile(const QSqlDatabase &db, const QString &path)
{
    // An AppError from a statement becomes a refusal with the same message; refusals are caught
    // first so they pass through unchanged.
    try {
        QSqlQuery check = RunStatement(db, QString::fromLatin1(kQuickCheck));
        // A check that yields no row gives an empty verdict, which is refused like any other text
        // but "ok".
        const QString verdict = check.next() ? check.value(0).toString() : QString();
        if (verdict != QLatin1String("ok"))
            refuse(path, QStringLiteral("文件已损坏（%1）").arg(verdict));
        for (const QString &table : {kProjectTable, kRecordTable}) {
            // The ordering puts a table ahead of any other object with that name, so a table is
            // recognised when one exists.
            QSqlQuery type = RunStatement(db, QString::fromLatin1(kObjectType), {table});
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
        if (!hasColumn(recordColumns, kProjectID))
            refuse(path, QStringLiteral("%1 表中没有 %2 列").arg(kRecordTable, kProjectID));
        return recordColumns;
    } catch (const TProjectFileRefused &) {
        throw;
    } catch (const AppError &e) {
        refuse(path, e.message());
    }
}

} // namespace

// The extension is looked for anywhere in the name ignoring case, so "a.qyb" and "x.QYB.old" are
// kept as they are, while " abc " becomes "abc.QYB".
QString ProjectFileName(const QString &chosenName)
{
    if (chosenName.toUpper().contains(QLatin1String(".QYB")))
        return chosenName;
    return chosenName.trimmed() + QStringLiteral(".QYB");
}

// detail is set only on failures that carry a reason; a missing template returns without touching
// it.
TExportResult ExportProjectFile(const QSqlDatabase &db, const QString &fileConnection,
                                int projectId, const QString &templatePath, const QString &target,
                                QString *detail)
{
    auto fail = [detail](TExportResult result, const QString &reason) {
        if (detail)
            *detail = reason;
        return result;
    };
    if (!QFileInfo(templatePath).isFile())
        return TExportResult::TemplateMissing;
    // Replacing the open weather database or the template would lose them.
    if (sameFile(target, DatabaseFilePath(db)) || sameFile(target, templatePath))
        return fail(TExportResult::CopyFailed,
                    QStringLiteral("%1 是晴雨表数据库或导出模板").arg(target));
    RequireOpen(db);

    // The file is made in a scratch folder and reaches `target` whole, or not at all.
    QTemporaryDir scratch;
    // The scratch folder and everything in it are removed when the function returns.
    if (!scratch.isValid())
        return fail(TExportResult::CopyFailed, scratch.errorString());
    const QString working = scratch.filePath(QStringLiteral("project.qyb"));
    if (!QFile::copy(templatePath, working))
        return fail(TExportResult::CopyFailed, QStringLiteral("%1 无法复制").arg(templatePath));
    // A read-only template gives a read-only copy.
    QFile::setPermissions(working,
                          QFile::permissions(working) | QFile::WriteOwner | QFile::ReadOwner);
    {
        // The closer is declared before connecting and lives only in this block, so the connection
        // is closed before the finished file is read back.
        ConnectionCloser closer(fileConnection);
        QString reason;
        if (!ConnectSqliteFile(fileConnection, working, &reason))
            return fail(TExportResult::ConnectFailed, reason);
        const QSqlDatabase file = QSqlDatabase::database(fileConnection, false);
        // Commit comes only after both copies; an exception from copyRows leaves this block before
        // commit and reaches the caller.
        TWeatherTransaction transaction(file);
        copyRows(db, WeatherSql::ProjectRow, {projectId}, file, kProjectTable);
        copyRows(db, WeatherSql::ProjectRecords, {projectId}, file, kRecordTable);
        transaction.commit();
    }
    QFile made(working);
    if (!made.open(QIODevice::ReadOnly))
        return fail(TExportResult::CopyFailed, made.errorString());
    // The whole file is held in memory and handed to the save in one piece.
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
    // The closer comes first so the connection is closed even when the file is refused.
    ConnectionCloser closer(fileConnection);
    const QSqlDatabase db = openReadOnly(fileConnection, path);
    const QStringList recordColumns = checkProjectFile(db, path);

    TProjectFileContent content;
    try {
        {
            QSqlQuery projects = RunStatement(db, QString::fromLatin1(WeatherSql::AllProjects));
            // A file with no project row gives content with hasProject false and no records.
            if (!projects.next())
                return content;
            content.hasProject = true;
            content.project = projects.record();
        }
        bool ok = false;
        const qlonglong key = content.project.value(kProjectID).toLongLong(&ok);
        // The key must be a whole number from 1 to the int maximum: "abc", 0 or 3000000000 are
        // refused.
        if (!ok || key < 1 || key > std::numeric_limits<int>::max())
            refuse(path,
                   QStringLiteral("项目编号“%1”无效")
                       .arg(content.project.value(kProjectID).toString()));
        content.projectID = int(key);
        content.projectName = content.project.value(kProjectName).toString().trimmed();
        if (content.projectName.isEmpty())
            refuse(path, QStringLiteral("项目没有名称"));

        // The day of each row comes first, read as the weather windows read it: date().
        QString sql
            = QStringLiteral("select %1, * from WeatherRecord where ProjectID = ?")
                  .arg(hasColumn(recordColumns, kWeatherDate) ? QStringLiteral("date(WeatherDate)")
                                                              : QStringLiteral("NULL"));
        // Ordering by WeatherID keeps the lowest-numbered row of each repeated day.
        if (hasColumn(recordColumns, kWeatherID))
            sql += QStringLiteral(" order by WeatherID");
        QSqlQuery rows = RunStatement(db, sql, {content.projectID});
        QSet<QString> days;
        // A row whose day was already seen is counted in duplicateDays and dropped; rows with a
        // NULL day are always kept.
        while (rows.next()) {
            const QVariant day = rows.value(0);
            if (!day.isNull()) {
                const QString text = day.toString();
                if (days.contains(text)) {
                    ++content.duplicateDays;
                    continue;
                }
                days.insert(text);
            }
            QSqlRecord record = rows.record();
            // Dropping the added day column leaves the record with only the table's own fields for
            // RowAppender to match.
            record.remove(0);
            content.records.append(record);
        }
    } catch (const TProjectFileRefused &) {
        throw;
    } catch (const AppError &e) {
        refuse(path, e.message());
    }
    return content;
}

// Returns an outcome with imported false, and changes nothing, when the content holds no project.
TImportOutcome ImportProjectFile(const QSqlDatabase &db, const TProjectFileContent &file,
                                 int existingID, bool overwrite)
{
    TImportOutcome outcome;
    if (!file.hasProject)
        return outcome;
    TWeatherTransaction transaction(db);
    // Overwriting deletes the existing project and its records inside the same transaction as the
    // insert, so a failure later undoes the delete too.
    if (overwrite) {
        RunStatement(db, QString::fromLatin1(WeatherSql::DeleteProject), {existingID});
        RunStatement(db, QString::fromLatin1(WeatherSql::DeleteProjectRecords), {existingID});
    }
    // A new project never keeps the file's key: another project may have it.
    const int projectID
        = overwrite && file.projectID == existingID ? existingID : NextProjectID(db);
    {
        // The file's own ProjectID field is replaced by the fixed value, as the fixed column wins.
        RowAppender projects(db, kProjectTable, file.project, {kProjectID});
        projects.append(file.project, {projectID});
    }
    int weatherID = 0;
    // Records get consecutive WeatherIDs starting at NextWeatherID; the bound check keeps every
    // assigned number and the increment after the last within int.
    if (!file.records.isEmpty()) {
        weatherID = NextWeatherID(db);
        if (weatherID > std::numeric_limits<int>::max() - int(file.records.size()))
            throw AppError(QStringLiteral("WeatherRecord 的编号已用尽，无法导入。"));
        outcome.firstWeatherID = weatherID;
        // The first record serves as the shape for all of them, as they all came from one query
        // with one layout.
        RowAppender records(db, kRecordTable, file.records.first(), {kWeatherID, kProjectID});
        for (const QSqlRecord &record : file.records)
            records.append(record, {weatherID++, projectID});
    }
    // Outcome fields are filled only after commit, so a throw returns no partial outcome.
    transaction.commit();
    outcome.imported = true;
    outcome.projectID = projectID;
    outcome.recordCount = int(file.records.size());
    return outcome;
}
