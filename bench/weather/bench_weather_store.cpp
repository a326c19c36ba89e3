// The weather store against Qt's own query class: the page's two reads (the month's records
// and the year's counts) through TWeatherReader, and the same statements prepared once as a
// forward-only QSqlQuery on the same connection, reading the same columns. Tells whether
// QtSql alone would be fast enough for the reads that run on every click.
//
//   bench_weather_store [--projects N] [--days N] [--runs N]
// Defaults: 100 projects x 3,650 days each, 400 runs.

#include "BenchSupport.h"

#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherReader.h"
#include "weather/log/WeatherStatements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Compares the store's two per-click reads with the same statements run as prepared, forward-only
// QSqlQuery objects. The log is written through the SQLite C API from the schema file, and the
// store connects to that file. Each run derives its project, year and month from the run number.
// It then times the QSqlQuery month read, the store's month, the QSqlQuery year counts and the
// store's counts, in that order. Medians are printed as QSqlQuery time over store time, so a ratio
// above 1 means the store was faster.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_weather_store: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// One transaction fills ProjectInfo with a row per project and WeatherRecord with a row per
// project per day from the first day, Am and Pm running from -1 to 5. The defaults give 3,650 x
// 100 = 365,000 records.
void buildDatabase(const QString &path, int projects, int days)
{
    QFile schema(QStringLiteral(TVN_SCHEMA_SQL));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_weather_store: cannot read %s\n", TVN_SCHEMA_SQL);
        std::exit(1);
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, "insert into ProjectInfo values(?, 'QL', ?, '浙江')", -1, &s,
                             nullptr),
          db, "prepare project");
    for (int p = 1; p <= projects; ++p) {
        sqlite3_bind_int(s, 1, p);
        // The QByteArray from toUtf8 lives only until the end of this statement, and
        // SQLITE_TRANSIENT makes SQLite copy the text before then.
        sqlite3_bind_text(s, 2, QStringLiteral("项目 %1").arg(p).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        check(sqlite3_step(s), db, "project");
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    check(
        sqlite3_prepare_v2(db, "insert into WeatherRecord values(?, ?, ?, ?, ?)", -1, &s, nullptr),
        db, "prepare record");
    // Fixed seed, so the same arguments build the same log.
    QRandomGenerator random(20140307);
    qint64 id = 1;
    const QDate first(2010, 1, 1);
    for (int d = 0; d < days; ++d) {
        const QByteArray day = first.addDays(d).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        for (int p = 1; p <= projects; ++p) {
            sqlite3_bind_int64(s, 1, id++);
            sqlite3_bind_int(s, 2, p);
            sqlite3_bind_text(s, 3, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 4, random.bounded(-1, 6));
            sqlite3_bind_int(s, 5, random.bounded(-1, 6));
            check(sqlite3_step(s), db, "record");
            sqlite3_reset(s);
        }
    }
    sqlite3_finalize(s);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The median as BenchStats computes it.
double median(const std::vector<double> &v)
{
    return BenchStats(v).median;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int projects = BenchArgument(args, "--projects", 100);
    const int days = BenchArgument(args, "--days", 3650);
    const int runs = BenchArgument(args, "--runs", 400);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Qyb.db"));
    buildDatabase(path, projects, days);
    QString error;
    const QString connection = QStringLiteral("bench");
    // The store and the QSqlQuery objects below share this one named connection.
    if (!ConnectSqliteFile(connection, path, &error)) {
        std::fprintf(stderr, "bench_weather_store: %s\n", qPrintable(error));
        return 1;
    }
    const QSqlDatabase db = QSqlDatabase::database(connection, false);

    std::vector<double> qtMonth, storeMonth, qtCounts, storeCounts;
    qint64 sink = 0;
    {
        TWeatherReader reader(connection);
        QSqlQuery month(db), counts(db);
        month.setForwardOnly(true);
        counts.setForwardOnly(true);
        // The raw path runs the WeatherSql statements, prepared once outside the timed loop.
        if (!month.prepare(QString::fromLatin1(WeatherSql::MonthRecordsByDay))
            || !counts.prepare(QString::fromLatin1(WeatherSql::YearCountsByDay))) {
            std::fprintf(stderr, "bench_weather_store: statements do not prepare\n");
            return 1;
        }
        QElapsedTimer t;
        for (int run = 0; run < runs; ++run) {
            // Project, year and month follow the run number, so runs with the same arguments read
            // the same sequence. With the defaults days / 365 is 10, giving the years 2010 to
            // 2019, and run 13 reads project 14, year 2013, month 2.
            const int project = 1 + run % projects;
            const int year = 2010 + run % std::max(1, days / 365);
            const int m = 1 + run % 12;

            t.start();
            month.addBindValue(project);
            month.addBindValue(QString::asprintf("%04d-%02d-00", year, m));
            month.addBindValue(QString::asprintf("%04d-%02d-99", year, m));
            if (!month.exec())
                return 1;
            // Column positions are looked up by name inside the timed span, once per run.
            const QSqlRecord columns = month.record();
            const int am = columns.indexOf(QStringLiteral("Am"));
            const int pm = columns.indexOf(QStringLiteral("Pm"));
            const int day = columns.indexOf(QStringLiteral("WeatherDay"));
            while (month.next())
                sink += month.value(am).toInt() + month.value(pm).toInt()
                    + month.value(day).toString().toInt();
            // finish discards the rest of the result so the prepared statement is ready for its
            // next exec; it falls inside the timed span.
            month.finish();
            qtMonth.push_back(t.nsecsElapsed() / 1000.0);

            t.start();
            const TMonthWeather shown = reader.monthWeather(project, year, m);
            sink += shown.days[1].am;
            storeMonth.push_back(t.nsecsElapsed() / 1000.0);

            t.start();
            counts.addBindValue(project);
            counts.addBindValue(QString::asprintf("%04d-00-00", year));
            counts.addBindValue(QString::asprintf("%04d-99-99", year));
            if (!counts.exec())
                return 1;
            // Reads the first 13 columns of every counts row.
            while (counts.next()) {
                for (int c = 0; c < 13; ++c)
                    sink += counts.value(c).toInt();
            }
            counts.finish();
            qtCounts.push_back(t.nsecsElapsed() / 1000.0);

            t.start();
            sink += qint64(reader.yearCounts(project, year).at(TWeatherCounts::YearRow, 0));
            storeCounts.push_back(t.nsecsElapsed() / 1000.0);
        }
    }
    std::printf("bench_weather_store: %d projects x %d days, medians of %d runs (check %lld)\n",
                projects, days, runs, sink % 7);
    std::printf("  month read   QSqlQuery %8.1f us  weather store %8.1f us  => %.2f x\n",
                median(qtMonth), median(storeMonth), median(qtMonth) / median(storeMonth));
    std::printf("  year counts  QSqlQuery %8.1f us  weather store %8.1f us  => %.2f x\n",
                median(qtCounts), median(storeCounts), median(qtCounts) / median(storeCounts));
    return 0;
}
