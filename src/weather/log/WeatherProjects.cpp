/*
 * Reads, inserts, updates and deletes rows of the project table through named statements, and
 * checks a project list before it is saved. Each insert goes through insertUnderNextKey, which
 * reads NextProjectID and inserts under that key; the public inserting functions open a
 * TWeatherTransaction around it so the key is read and used in one transaction.
 * SaveChangedProjects matches each edited row with the row of the same key as first read and
 * writes only rows that differ. Each function that opens a transaction commits it only after its
 * last statement.
 */
#include "weather/log/WeatherProjects.h"

#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherDayRecord.h"
#include "weather/log/WeatherStatements.h"
#include "weather/log/WeatherTransaction.h"

#include <QHash>

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

bool TProjectRow::isBlank() const
{
    // The id is not looked at, so a row that has a key but an empty code, name and place counts as
    // blank too.
    return blank(no) && blank(name) && blank(place);
}

int TProjectRow::key() const
{
    // A trimmed " 12 " gives 12; "", "abc" or "12a" fail the conversion and give 0, the same as an
    // unsaved row, so SaveChangedProjects inserts such a row as new.
    bool ok = false;
    const int value = id.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QList<TProjectRow> ReadProjectTable(const QSqlDatabase &db)
{
    TWeatherStatement query = RunStatement(db, WeatherSql::ProjectTable);
    // The indexes are looked up by name once before the loop, so the column order of the statement
    // does not matter.
    const int id = query.columnIndex("ProjectID");
    const int no = query.columnIndex("ProjectNo");
    const int name = query.columnIndex("ProjectName");
    const int place = query.columnIndex("ProjectPlace");
    QList<TProjectRow> rows;
    while (query.next()) {
        rows.append({query.value(id).toString(), query.value(no).toString(),
                     query.value(name).toString(), query.value(place).toString()});
    }
    return rows;
}

bool ProjectNameExists(const QSqlDatabase &db, const QString &name)
{
    TWeatherStatement query = RunStatement(db, WeatherSql::ProjectNameExists, {name});
    // True as soon as the statement yields one row.
    return query.next();
}

namespace {

int insertUnderNextKey(const QSqlDatabase &db, const QString &no, const QString &name,
                       const QString &place)
{
    // This opens no transaction of its own; callers hold one so the key read here and the insert
    // belong to the same transaction.
    const int key = NextProjectID(db);
    RunStatement(db, WeatherSql::InsertProject, {key, no, name, place});
    return key;
}

} // namespace

int InsertProject(const QSqlDatabase &db, const QString &no, const QString &name,
                  const QString &place)
{
    TWeatherTransaction transaction(db);
    const int key = insertUnderNextKey(db, no, name, place);
    transaction.commit();
    return key;
}

int InsertProjectUnlessNamed(const QSqlDatabase &db, const QString &no, const QString &name,
                             const QString &place)
{
    TWeatherTransaction transaction(db);
    // The return leaves the transaction uncommitted, and no statement has written anything by
    // then.
    if (ProjectNameExists(db, name))
        return 0;
    const int key = insertUnderNextKey(db, no, name, place);
    transaction.commit();
    return key;
}

QList<int> SaveChangedProjects(const QSqlDatabase &db, const QList<TProjectRow> &rows,
                               const QList<TProjectRow> &loaded)
{
    // The loaded rows are indexed by key; pointers into `loaded` stay valid for this call, and of
    // two loaded rows with the same key the later one wins.
    QHash<int, const TProjectRow *> before;
    for (const TProjectRow &row : loaded)
        before.insert(row.key(), &row);
    QList<int> inserted;
    TWeatherTransaction transaction(db);
    for (const TProjectRow &row : rows) {
        const int key = row.key();
        // A row without a readable key is new: it is inserted, and its key is collected in the
        // order of the rows.
        if (key == 0) {
            inserted << insertUnderNextKey(db, row.no, row.name, row.place);
            continue;
        }
        const TProjectRow *old = before.value(key);
        // A key missing from `loaded` gives a null `old`, so that row is always updated.
        if (old && old->no == row.no && old->name == row.name && old->place == row.place)
            continue;
        const TWeatherStatement update
            = RunStatement(db, WeatherSql::UpdateProject, {row.no, row.name, row.place, key});
        // Deleted elsewhere since the list was read: saving it would report what did not happen.
        if (update.rowsAffected() == 0)
            throw TProjectGone(
                QStringLiteral("项目“%1”已不存在（可能已在另一个窗口中删除），修改没有保存。"
                               "请关闭后重新打开项目工程管理。")
                    .arg(row.name.trimmed()));
    }
    transaction.commit();
    return inserted;
}

void UpdateProject(const QSqlDatabase &db, int key, const QString &no, const QString &name,
                   const QString &place)
{
    // No transaction and no check of the affected rows here: a key that no longer exists is not
    // reported, unlike in SaveChangedProjects.
    RunStatement(db, WeatherSql::UpdateProject, {no, name, place, key});
}

void DeleteProjectWithRecords(const QSqlDatabase &db, int key)
{
    TWeatherTransaction transaction(db);
    RunStatement(db, WeatherSql::DeleteProject, {key});
    RunStatement(db, WeatherSql::DeleteProjectRecords, {key});
    transaction.commit();
}

QString ProjectListProblem(const QList<TProjectRow> &rows, QStringList *seenNames)
{
    QStringList seen;
    QString problem;
    // The loop stops at the first problem, so `seen` holds only the names checked up to that row;
    // for names "A" and " a " the second row gives the duplicate warning.
    for (qsizetype i = 0; i < rows.size() && problem.isEmpty(); ++i) {
        const TProjectRow &row = rows[i];
        // Only the last row is skipped when blank; a blank row anywhere else fails on its empty
        // name.
        if (i == rows.size() - 1 && row.isBlank())
            break;
        if (blank(row.name)) {
            problem = QStringLiteral("项目名称不能为空！");
        } else if (blank(row.place)) {
            problem = QStringLiteral("项目地点不能为空！");
        } else {
            const QString name = row.name.trimmed();
            if (seen.contains(name, Qt::CaseInsensitive))
                problem
                    = QStringLiteral("项目名称：") + name + QStringLiteral("重复，请检查修改！");
            else
                seen.append(name);
        }
    }
    if (seenNames)
        *seenNames = seen;
    return problem;
}
