// The weather log on a PostgreSQL server (a throwaway local one, as the tests start it): the
// page's two reads on every click through the weather store (TWeatherReader: the shown month,
// the year's counts) against the raw month query and one GROUP BY through the same driver on
// the same connection, reading the same columns.
//
//   bench_weather_server [--projects N] [--days N] [--runs N]
// Defaults: 20 projects x 3,650 days each, 300 runs.

#include "BenchSupport.h"

#include "support/PgTestServer.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherReader.h"
#include "weather/log/WeatherServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Measures the weather page's two per-click reads on a PostgreSQL server started for the run. The
// server is started, its password file is exported for the client, the store's connection is
// opened, and the log is filled by SQL run on the server itself. Each run picks a project, year
// and month at random and times four reads in order: the store's month, the raw month query, the
// store's year counts and a raw GROUP BY, all on one connection. Medians and fastest times are
// printed with their ratios beside the limits.
const QString kConnection = QStringLiteral("bench");

// Prints what to stderr and ends the process with status 1; noreturn lets callers omit any code
// after it.
[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "bench_weather_server: %s\n", qPrintable(what));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int projects = BenchArgument(args, "--projects", 20);
    const int days = BenchArgument(args, "--days", 3650);
    const int runs = BenchArgument(args, "--runs", 300);

    TPgTestServer server;
    QString error;
    if (!server.start(&error))
        die(error);
    // libpq reads passwords from the file named by PGPASSFILE, so the connection opened next can
    // authenticate against the test server.
    qputenv("PGPASSFILE", server.passFile().toLocal8Bit());
    if (!ConnectWeatherServer(kConnection, server.url(), &error))
        die(error);
    // The log filled on the server itself: every project has `days` days from 2017-01-01.
    const QString fill = QStringLiteral(
        "insert into ProjectInfo select p, 'QL', '项目 ' || p, '浙江' from generate_series(1, %1) p;"
        "insert into WeatherRecord select row_number() over (), p, "
        "to_char(date '2017-01-01' + d, 'YYYY-MM-DD'), (p + d) % 6, (p * d) % 6 "
        "from generate_series(1, %1) p, generate_series(0, %2 - 1) d;"
        "analyze;").arg(projects).arg(days);
    // Each project gets one row per day, d from 0 to days - 1, with Am = (p + d) % 6 and Pm = (p *
    // d) % 6, both in 0..5: for project 3 and day 4 that is 1 and 0. analyze refreshes the
    // planner's statistics before any read is timed.
    if (!server.runSql(QStringLiteral("tvn_weather"), fill, &error))
        die(error);

    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    TWeatherReader reader(kConnection);
    QSqlQuery rawMonth(db);
    // Forward-only, so the driver need not keep rows already read; the same holds for rawCount.
    rawMonth.setForwardOnly(true);
    rawMonth.prepare(QStringLiteral(
        "select Am, Pm, WeatherDate from WeatherRecord where ProjectID = ? and WeatherDate >= ? "
        "and WeatherDate <= ?"));
    QSqlQuery rawCount(db);
    rawCount.setForwardOnly(true);
    rawCount.prepare(QStringLiteral(
        "select substr(WeatherDate, 6, 2), Am, Pm, count(*) from WeatherRecord where ProjectID = ? "
        "and WeatherDate >= ? and WeatherDate <= ? group by 1, 2, 3"));

    std::vector<double> storeMonth, driverMonth, storeCount, driverCount;
    QRandomGenerator random(7);
    double sink = 0;
    for (int r = 0; r < runs; ++r) {
        // The upper bound of bounded is exclusive, so p runs from 1 to projects.
        const int p = random.bounded(1, projects + 1);
        // days / 366 counts whole years only, keeping the year inside the filled range: 3,650 days
        // give 9, so years 2017 to 2025. max keeps the bound at least 1 when days is under 366.
        const int year = 2017 + random.bounded(std::max(1, days / 366));
        const int month = random.bounded(1, 13);
        QElapsedTimer t;
        t.start();
        const TMonthWeather shown = reader.monthWeather(p, year, month);
        storeMonth.push_back(t.nsecsElapsed() / 1000.0);
        // sink takes a value from every read so each result is used, and is printed as the
        // checksum.
        sink += shown.days[1].am;

        t.restart();
        rawMonth.bindValue(0, p);
        // Dates are stored as yyyy-MM-dd text, so days 00 and 99 bound every day of the month by
        // string order, for example 2019-04-00 to 2019-04-99.
        rawMonth.bindValue(1, QString::asprintf("%04d-%02d-00", year, month));
        rawMonth.bindValue(2, QString::asprintf("%04d-%02d-99", year, month));
        if (!rawMonth.exec())
            die(QStringLiteral("raw month query failed"));
        while (rawMonth.next())
            sink += rawMonth.value(0).toInt() + rawMonth.value(1).toInt()
                + rawMonth.value(2).toString().size();
        driverMonth.push_back(t.nsecsElapsed() / 1000.0);

        t.restart();
        const TWeatherCounts counts = reader.yearCounts(p, year);
        storeCount.push_back(t.nsecsElapsed() / 1000.0);
        sink += counts.at(TWeatherCounts::YearRow, 0);

        t.restart();
        rawCount.bindValue(0, p);
        // Month and day 00 to 99 bound every date of the year in the same way.
        rawCount.bindValue(1, QString::asprintf("%04d-00-00", year));
        rawCount.bindValue(2, QString::asprintf("%04d-99-99", year));
        if (!rawCount.exec())
            die(QStringLiteral("raw count query failed"));
        while (rawCount.next())
            sink += rawCount.value(3).toInt();
        driverCount.push_back(t.nsecsElapsed() / 1000.0);
    }
    const TBenchStats sm = BenchStats(storeMonth), dm = BenchStats(driverMonth),
                      sc = BenchStats(storeCount), dc = BenchStats(driverCount);
    std::printf("bench_weather_server: %d projects x %d days on a local PostgreSQL server, %d runs "
                "(checksum %.0f)\n",
                projects, days, runs, sink);
    std::printf("  month change through the store (TWeatherReader) %9.1f us (fastest %9.1f)\n",
                sm.median, sm.fastest);
    std::printf("  raw month query through the driver               %9.1f us (fastest %9.1f)\n",
                dm.median, dm.fastest);
    std::printf("  recount through the store                        %9.1f us (fastest %9.1f)\n",
                sc.median, sc.fastest);
    std::printf("  one GROUP BY through the driver                  %9.1f us (fastest %9.1f)\n",
                dc.median, dc.fastest);
    std::printf("  => month change / raw month query   %5.2f x (fastest %5.2f x), limit 3 x\n",
                sm.median / dm.median, sm.fastest / dm.fastest);
    std::printf("  => recount / one GROUP BY            %5.2f x (fastest %5.2f x), limit 2 x\n",
                sc.median / dc.median, sc.fastest / dc.fastest);
    return 0;
}
