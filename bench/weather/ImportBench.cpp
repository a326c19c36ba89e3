/*
 * Times the program's import of a weather project file against a raw insert of the same rows. Two
 * SQLite files are first built from the schema: a base database of `projects` projects, and a
 * one-project file whose key is 7 and whose record ids start at 500. Each run copies the base to a
 * work file, connects it, then times reading the file and importing it and checks the outcome. It
 * then recopies the base and times a direct insert through prepared statements in one transaction.
 * Any SQLite failure or wrong outcome ends the process with a message that starts with g_program.
 */
#include "ImportBench.h"

#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherProjectFile.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Replaced by MeasureProjectFileImport before any work, so error lines name the calling benchmark.
const char *g_program = "bench";

void check(int rc, sqlite3 *db, const char *what)
{
    // SQLITE_DONE and SQLITE_ROW also pass, so results of a step can be checked like those of an
    // open, a prepare or an exec.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s: %s\n", g_program, what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

QByteArray schema()
{
    QFile f(QStringLiteral(TVN_SCHEMA_SQL));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", g_program, TVN_SCHEMA_SQL);
        std::exit(1);
    }
    return f.readAll();
}

struct Record
{
    QByteArray date;
    int am;
    int pm;
};

// One record per day from 2005-01-01. For d = 8: date 2005-01-09, am 8 % 7 - 1 = 0, pm 40 % 6 = 4.
// Am ranges over -1..5 and pm over 0..5.
std::vector<Record> tenYears(int days)
{
    std::vector<Record> records;
    records.reserve(days);
    for (int d = 0; d < days; ++d)
        records.push_back(
            {QDate(2005, 1, 1).addDays(d).toString(Qt::ISODate).toUtf8(), d % 7 - 1, (d * 5) % 6});
    return records;
}

// Writes `projects` projects (keys from `firstKey`) with the records each, keys from
// `firstWeatherID`, into an SQLite file made from the schema.
// One project's days through a prepared WeatherRecord insert; `id` moves past them.
void insertRecords(sqlite3 *db, sqlite3_stmt *record, const std::vector<Record> &records, int &id,
                   int projectKey)
{
    for (const Record &r : records) {
        sqlite3_bind_int(record, 1, id++);
        sqlite3_bind_int(record, 2, projectKey);
        // Bound without copying: the records vector outlives every step.
        sqlite3_bind_text(record, 3, r.date.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(record, 4, r.am);
        sqlite3_bind_int(record, 5, r.pm);
        check(sqlite3_step(record), db, "insert record");
        // Reset lets the statement run again. Every loop rebinds all five parameters.
        sqlite3_reset(record);
    }
}

void writeDatabase(const QString &path, int firstKey, int projects,
                   const std::vector<Record> &records, int firstWeatherID)
{
    // Removing the file first makes sqlite3_open create a fresh file instead of reopening old
    // tables.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, schema().constData());
    // All inserts share one transaction, which is committed only after both loops.
    exec(db, "begin");
    sqlite3_stmt *project = nullptr, *record = nullptr;
    check(sqlite3_prepare_v2(db, "insert into ProjectInfo values(?1, ?2, ?3, ?4)", -1, &project,
                             nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "insert into WeatherRecord values(?1, ?2, ?3, ?4, ?5)", -1,
                             &record, nullptr),
          db, "prepare");
    int id = firstWeatherID;
    for (int p = 0; p < projects; ++p) {
        const int key = firstKey + p;
        const QByteArray name = QStringLiteral("项目%1").arg(key).toUtf8();
        sqlite3_bind_int(project, 1, key);
        sqlite3_bind_text(project, 2, "No", -1, SQLITE_STATIC);
        // The name buffer dies at the end of this iteration, so SQLite must take its own copy.
        sqlite3_bind_text(project, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(project, 4, "工地", -1, SQLITE_STATIC);
        check(sqlite3_step(project), db, "insert project");
        sqlite3_reset(project);
        // Ids run on across projects. With 20 projects of 3,650 days the base holds ids 1..73,000.
        insertRecords(db, record, records, id, key);
    }
    sqlite3_finalize(project);
    sqlite3_finalize(record);
    exec(db, "commit");
    sqlite3_close(db);
}

} // namespace

double TImportFigures::median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TImportFigures::best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

TImportFigures MeasureProjectFileImport(const char *program, int days, int projects, int runs)
{
    g_program = program;
    QTemporaryDir temp;
    const QString base = temp.filePath(QStringLiteral("base.db"));
    const QString file = temp.filePath(QStringLiteral("project.QYB"));
    const QString work = temp.filePath(QStringLiteral("work.db"));
    const std::vector<Record> records = tenYears(days);
    writeDatabase(base, 1, projects, records, 1);
    writeDatabase(file, 7, 1, records, 500);
    const QString uniconTemp = QStringLiteral("UniconTemp");
    const QString unicon1 = QStringLiteral("Unicon1");

    TImportFigures figures;
    figures.days = days;
    figures.projects = projects;
    std::vector<double> &importMs = figures.importMs, &readMs = figures.readMs,
                        &rawMs = figures.rawMs;
    for (int run = 0; run < runs; ++run) {
        // The program's import, as the page runs it.
        QFile::remove(work);
        // Each run starts from an untouched copy, so the imported project always gets key projects
        // + 1.
        QFile::copy(base, work);
        QString error;
        if (!ConnectSqliteFile(unicon1, work, &error)) {
            std::fprintf(stderr, "%s: %s\n", g_program, qPrintable(error));
            std::exit(1);
        }
        QElapsedTimer t;
        t.start();
        const TProjectFileContent content = ReadProjectFile(uniconTemp, file);
        // Reading is taken apart, but importMs below also counts the reading.
        const qint64 read = t.nsecsElapsed();
        const TImportOutcome outcome
            = ImportProjectFile(QSqlDatabase::database(unicon1, false), content, 0, false);
        importMs.push_back(t.nsecsElapsed() / 1e6);
        readMs.push_back(read / 1e6);
        // With the defaults the import must give project 21 holding 3,650 records.
        if (outcome.recordCount != days || outcome.projectID != projects + 1) {
            std::fprintf(stderr, "%s: imported %d records as project %d\n", g_program,
                         outcome.recordCount, outcome.projectID);
            std::exit(1);
        }
        // Closed so that the next step can remove and recopy the work file.
        QSqlDatabase::database(unicon1, false).close();

        // The same rows inserted raw: one transaction, one prepared statement per table.
        QFile::remove(work);
        QFile::copy(base, work);
        sqlite3 *db = nullptr;
        check(sqlite3_open(work.toUtf8().constData(), &db), db, "open raw");
        t.restart();
        exec(db, "begin");
        sqlite3_stmt *project = nullptr, *record = nullptr;
        check(sqlite3_prepare_v2(db, "insert into ProjectInfo values(?1, ?2, ?3, ?4)", -1, &project,
                                 nullptr),
              db, "prepare");
        // Same key as the import gives. The record ids follow the base's last id: 20 × 3,650 + 1 =
        // 73,001.
        sqlite3_bind_int(project, 1, projects + 1);
        sqlite3_bind_text(project, 2, "No", -1, SQLITE_STATIC);
        sqlite3_bind_text(project, 3, "项目7", -1, SQLITE_STATIC);
        sqlite3_bind_text(project, 4, "工地", -1, SQLITE_STATIC);
        check(sqlite3_step(project), db, "insert project");
        check(sqlite3_prepare_v2(db, "insert into WeatherRecord values(?1, ?2, ?3, ?4, ?5)", -1,
                                 &record, nullptr),
              db, "prepare");
        int id = projects * days + 1;
        insertRecords(db, record, records, id, projects + 1);
        sqlite3_finalize(project);
        sqlite3_finalize(record);
        exec(db, "commit");
        rawMs.push_back(t.nsecsElapsed() / 1e6);
        sqlite3_close(db);
    }
    // Connection names are reused by every run and dropped only once, after the loop.
    QSqlDatabase::removeDatabase(unicon1);
    QSqlDatabase::removeDatabase(uniconTemp);
    return figures;
}
