// The project file import on any file content: the file is read as a project file, and what
// the reader takes is imported into a weather database, as a new project and over an existing
// one. A refused file changes nothing; an import lands whole (the project with every record the
// reader gave) or, when it raises, not at all; no record is left without its project.

#include "FuzzSupport.h"

#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherProjectFile.h"
#include "weather/log/WeatherStatements.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kFileConnection = QStringLiteral("fuzz-file");
const QString kDatabase = QStringLiteral("fuzz-db");

// The weather database: the shipped schema in memory, with one project of two records that
// every run must leave as it found it.
QSqlDatabase database()
{
    static const bool made = [] {
        fuzz::ensureApplication();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDatabase);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            fuzz::fail("in-memory database", db.lastError().text());
        QFile schema(QStringLiteral(TVN_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            fuzz::fail("schema", schema.errorString());
        QString text;
        for (const QString &line : QString::fromUtf8(schema.readAll()).split(u'\n')) {
            if (!line.trimmed().startsWith(QLatin1String("--")))
                text += line + u'\n';
        }
        QStringList statements = text.split(u';', Qt::SkipEmptyParts);
        statements << QStringLiteral("insert into ProjectInfo values(1, 'A1', '基础工程', '工地')")
                   << QStringLiteral("insert into WeatherRecord values(1, 1, '2024-05-01', 0, 2)")
                   << QStringLiteral("insert into WeatherRecord values(2, 1, '2024-05-02', 1, 1)");
        for (const QString &statement : statements) {
            if (statement.trimmed().isEmpty())
                continue;
            QSqlQuery query(db);
            if (!query.exec(statement))
                fuzz::fail("schema statement", query.lastError().text());
        }
        return true;
    }();
    Q_UNUSED(made);
    return QSqlDatabase::database(kDatabase, false);
}

qlonglong scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    TWeatherStatement query = RunStatement(db, sql, values);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// Everything of the database as text, to tell whether anything changed. It runs several times
// per input, so its two statements are prepared once and kept until exit: parsing them again
// at every call was a third of the run.
QString contents(const QSqlDatabase &db)
{
    static TWeatherStatement *const queries[] = {
        new TWeatherStatement(db, "select * from ProjectInfo order by ProjectID",
                              TWeatherStatement::Use::Kept),
        new TWeatherStatement(db, "select * from WeatherRecord order by WeatherID",
                              TWeatherStatement::Use::Kept),
    };
    QString out;
    for (TWeatherStatement *query : queries) {
        const int columns = query->columnCount();
        bool row = false;
        try {
            row = query->next();
        } catch (const AppError &e) {
            fuzz::fail("reading the database back", e.message());
        }
        for (; row; row = query->next()) {
            for (int i = 0; i < columns; ++i)
                out += query->value(i).toString() + u'|';
            out += u'\n';
        }
        query->finish(); // no statement left open over the next import
    }
    return out;
}

void checkNoOrphans(const QSqlDatabase &db)
{
    fuzz::check(scalar(db, QStringLiteral("select count(*) from WeatherRecord where ProjectID not "
                                          "in (select ProjectID from ProjectInfo)"))
                    == 0,
                "no record without its project");
}

// Imports and checks the outcome; afterwards the database is as before the call.
void importAndCheck(const QSqlDatabase &db, const TProjectFileContent &file, bool overwrite)
{
    int existing = 0;
    if (overwrite) {
        // A project of the user's that the file replaces.
        existing = NextProjectID(db);
        RunStatement(db, QString::fromLatin1(WeatherSql::InsertProject),
                     {existing, QStringLiteral("B"), QStringLiteral("旧工程"), QString()});
        RunStatement(db, QString::fromLatin1(WeatherSql::InsertRecord),
                     {NextWeatherID(db), existing, QStringLiteral("2024-06-01"), 3, 3});
    }
    const QString before = contents(db);
    TImportOutcome outcome;
    try {
        outcome = ImportProjectFile(db, file, existing, overwrite);
    } catch (const AppError &e) {
        fuzz::check(contents(db) == before, "a failed import changes nothing", e.message());
        outcome = {};
    }
    if (outcome.imported) {
        fuzz::check(outcome.recordCount == file.records.rowCount(), "every record read is imported");
        fuzz::check(scalar(db, QStringLiteral("select count(*) from ProjectInfo where ProjectID = ?"),
                           {outcome.projectID})
                        == 1,
                    "the project is there");
        fuzz::check(scalar(db, QStringLiteral("select count(*) from WeatherRecord where ProjectID = ?"),
                           {outcome.projectID})
                        == outcome.recordCount,
                    "the project's records are the imported ones");
        if (overwrite)
            fuzz::check(outcome.projectID == existing
                            || scalar(db, QStringLiteral("select count(*) from ProjectInfo where "
                                                         "ProjectID = ?"),
                                      {existing})
                                == 0,
                        "the replaced project is gone");
    }
    checkNoOrphans(db);
    // Back to the one project every run starts from.
    RunStatement(db, QStringLiteral("delete from WeatherRecord where ProjectID <> 1"));
    RunStatement(db, QStringLiteral("delete from ProjectInfo where ProjectID <> 1"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QSqlDatabase db = database();
    const QString base = contents(db);
    const QString path = fuzz::writeScratch(QStringLiteral("Project.Qyb"), fuzz::bytes(data, size));

    TProjectFileContent file;
    try {
        file = ReadProjectFile(kFileConnection, path);
    } catch (const TProjectFileRefused &) {
        fuzz::check(contents(db) == base, "a refused file changes nothing");
        return 0;
    }
    fuzz::check(!QSqlDatabase::database(kFileConnection, false).isOpen(),
                "the file's connection is closed again");
    if (file.hasProject)
        fuzz::check(!file.projectName.isEmpty() && file.projectID > 0, "a project has a key and a name");
    else
        fuzz::check(file.records.rowCount() == 0, "no records without a project");

    importAndCheck(db, file, false);
    importAndCheck(db, file, true);
    fuzz::check(contents(db) == base, "the database is back as it was");
    return 0;
}
