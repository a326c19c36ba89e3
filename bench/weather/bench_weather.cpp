// The weather page on a large weather log, against raw SQLite queries of the same rows run in
// the same process on the same file (the same libsqlite3 the Qt driver uses):
//   1. a month change (the month list's focus moves) against a raw query of that month's rows;
//   2. CountCellData against one raw GROUP BY query that gives the same 13 x 6 counts;
//   3. the page's first initialisation against a month change plus a recount;
//   4. opening the page (initialisation and first paint) with [Year] YearSpan=9999 against the
//      same with the shipped span of 5, and a year change by Home/End in the year box of each;
//   5. importing a .Qyb project file against a raw bulk insert of the same rows
//      (ImportBench.h, with the defaults of bench_projectfile).
//
//   bench_weather [--projects N] [--days N] [--keep DIR]
// Defaults: 100 projects x 10,000 days each (1,000,000 records, 1997-06-01 on) plus 10,000
// noise records (other date forms, missing halves, projects that no longer exist).

#include "ImportBench.h"

#include "core/CoreCommon.h"
#include "weather/log/WeatherStatements.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/ui/WeatherCalendarGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QDate kFirstDay(1997, 6, 1);
const QDate kToday(2014, 3, 20);
constexpr int kProject = 37; // the project the page shows (its first in the box is project 1)

struct Stat
{
    double median = 0;
    double min = 0;
};

Stat measure(int runs, const std::function<void()> &run)
{
    std::vector<double> us;
    us.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.front()};
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_weather: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

QString schemaWithoutIndex()
{
    QFile f(QStringLiteral(TVN_SCHEMA_SQL));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_weather: cannot read %s\n", TVN_SCHEMA_SQL);
        std::exit(1);
    }
    QString out;
    for (const QString &statement : QString::fromUtf8(f.readAll()).split(u';')) {
        if (!statement.contains(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
            out += statement + u';';
    }
    return out;
}

void buildDatabase(const QString &path, int projects, int days)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, schemaWithoutIndex().toUtf8().constData());
    exec(db, "begin");
    sqlite3_stmt *project = nullptr;
    check(
        sqlite3_prepare_v2(db, "insert into ProjectInfo values(?, ?, ?, ?)", -1, &project, nullptr),
        db, "prepare project");
    for (int p = 1; p <= projects; ++p) {
        const QByteArray name = QStringLiteral("项目 %1 '第%1标段'").arg(p).toUtf8();
        sqlite3_bind_int(project, 1, p);
        sqlite3_bind_text(project, 2, "QL", -1, SQLITE_STATIC);
        sqlite3_bind_text(project, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(project, 4, "浙江", -1, SQLITE_STATIC);
        check(sqlite3_step(project), db, "insert project");
        sqlite3_reset(project);
    }
    sqlite3_finalize(project);

    sqlite3_stmt *record = nullptr;
    check(sqlite3_prepare_v2(db, "insert into WeatherRecord values(?, ?, ?, ?, ?)", -1, &record,
                             nullptr),
          db, "prepare record");
    QRandomGenerator random(20140307);
    qint64 id = 1;
    auto insert = [&](int p, const QVariant &date, const QVariant &am, const QVariant &pm) {
        sqlite3_bind_int64(record, 1, id++);
        sqlite3_bind_int(record, 2, p);
        if (date.typeId() == QMetaType::Double) {
            sqlite3_bind_double(record, 3, date.toDouble());
        } else {
            const QByteArray text = date.toString().toUtf8();
            sqlite3_bind_text(record, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        am.isNull() ? sqlite3_bind_null(record, 4) : sqlite3_bind_int(record, 4, am.toInt());
        pm.isNull() ? sqlite3_bind_null(record, 5) : sqlite3_bind_int(record, 5, pm.toInt());
        check(sqlite3_step(record), db, "insert record");
        sqlite3_reset(record);
    };
    // Day by day for every project, as the program writes them.
    for (int d = 0; d < days; ++d) {
        const QString date = kFirstDay.addDays(d).toString(QStringLiteral("yyyy-MM-dd"));
        for (int p = 1; p <= projects; ++p)
            insert(p, date, random.bounded(-1, 6), random.bounded(-1, 6));
    }
    // Noise: other date forms, missing halves, keys of removed projects, far years.
    for (int i = 0; i < 10000; ++i) {
        const QDate day = kFirstDay.addDays(random.bounded(days));
        QVariant date;
        switch (i % 4) {
        case 0:
            date = day.toString(QStringLiteral("yyyy-MM-dd 08:00:00"));
            break;
        case 1:
            date = double(day.toJulianDay()) - 0.5;
            break;
        case 2:
            date = day.toString(QStringLiteral("yyyy-M-d"));
            break;
        default:
            date = day.addYears(200).toString(QStringLiteral("yyyy-MM-dd"));
        }
        const int p = i % 10 == 0 ? projects + 1 + i % 7 : 1 + random.bounded(projects);
        insert(p, date, i % 3 ? QVariant(random.bounded(6)) : QVariant(), random.bounded(-1, 6));
    }
    sqlite3_finalize(record);
    exec(db, "commit");
    // The shipped index, and the plain one the raw baseline reads best through.
    exec(db, WeatherSql::CreateDayIndex);
    exec(db, "create index BenchPlainDate on WeatherRecord (ProjectID, WeatherDate, Am, Pm)");
    sqlite3_close(db);
}

// A raw statement prepared once; each run binds, steps every row and reads its columns.
class RawQuery
{
public:
    RawQuery(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~RawQuery() { sqlite3_finalize(m_stmt); }
    // Returns the rows and a checksum of their integer columns.
    std::pair<int, qint64> run(int project, const QByteArray &from, const QByteArray &to)
    {
        sqlite3_bind_int(m_stmt, 1, project);
        sqlite3_bind_text(m_stmt, 2, from.constData(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 3, to.constData(), int(to.size()), SQLITE_STATIC);
        int rows = 0;
        qint64 sum = 0;
        const int columns = sqlite3_column_count(m_stmt);
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(m_stmt, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(m_stmt, c);
                else
                    sum += sqlite3_column_int64(m_stmt, c);
            }
        }
        sqlite3_reset(m_stmt);
        return {rows, sum};
    }
    QString plan()
    {
        sqlite3_stmt *explain = nullptr;
        const QByteArray sql = QByteArray("explain query plan ") + sqlite3_sql(m_stmt);
        check(sqlite3_prepare_v2(m_db, sql.constData(), -1, &explain, nullptr), m_db, "explain");
        QStringList steps;
        while (sqlite3_step(explain) == SQLITE_ROW)
            steps << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(explain, 3)));
        sqlite3_finalize(explain);
        return steps.join(QStringLiteral("; "));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Microseconds the last newPage() spent constructing the page and opening its log (the main
// window does both when the program is idle, before the first opening).
double g_constructionUs = 0;

std::unique_ptr<TFrameWeatherGlassfrme> newPage()
{
    QElapsedTimer t;
    t.start();
    auto page = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return kToday; });
    // What the main window does next, in a later idle turn.
    page->PrepareWhenIdle();
    g_constructionUs = t.nsecsElapsed() / 1000.0;
    page->resize(899, 483);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        std::fprintf(stderr, "bench_weather: the page was not shown\n");
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int projects = 100, days = 10000;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--projects"))
            projects = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--days"))
            days = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QTemporaryDir temp;
    const QString root = keep.isEmpty() ? temp.path() : keep;
    const QString weather = root + QStringLiteral("/System/Weather");
    QDir().mkpath(weather + QStringLiteral("/pic"));
    for (const char *kind : {"晴", "阴", "雨", "雪", "雾", "霾"}) {
        const QString rel = QStringLiteral("/pic/%1.bmp").arg(QString::fromUtf8(kind));
        QFile::copy(QStringLiteral(TVN_SYSTEM_DIR "/Weather") + rel, weather + rel);
    }
    QFile::copy(QStringLiteral(TVN_SYSTEM_DIR "/NewSendConfig.ini"),
                root + QStringLiteral("/System/NewSendConfig.ini"));
    const QString dbPath = weather + QStringLiteral("/Qyb.db");
    QFile::remove(dbPath);
    QElapsedTimer build;
    build.start();
    buildDatabase(dbPath, projects, days);
    std::printf("bench_weather: %lld records (%d projects x %d days + 10000 noise), %.1f MB, "
                "built in %.1f s\n",
                qint64(projects) * days + 10000, projects, days,
                QFileInfo(dbPath).size() / 1048576.0, build.elapsed() / 1000.0);
    SetProgramDirectory(root);

    sqlite3 *raw = nullptr;
    check(sqlite3_open_v2(dbPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
          "open raw");
    RawQuery plainMonth(raw,
                        "select * from WeatherRecord where ProjectID = ?1 and "
                        "WeatherDate >= ?2 and WeatherDate <= ?3");
    RawQuery sameMonth(raw, WeatherSql::MonthRecordsByDay);
    RawQuery plainCounts(raw,
                         "select substr(WeatherDate, 6, 2) as m, Am, Pm, count(*) from "
                         "WeatherRecord where ProjectID = ?1 and WeatherDate >= ?2 and "
                         "WeatherDate <= ?3 group by m, Am, Pm");
    RawQuery sameCounts(raw, WeatherSql::YearCountsByDay);

    // The page, initialised once, then alternating between March and April of 2014.
    auto page = newPage();
    page->InitData();
    page->cbbProjectName->setCurrentIndex(kProject - 1);
    if (page->FCurrProjectID != kProject || page->FYear != 2014) {
        std::fprintf(stderr, "bench_weather: the page does not show project %d of 2014\n",
                     kProject);
        return 1;
    }
    constexpr int runs = 400;
    int flip = 1; // the page shows March: every run below changes the month
    const Stat monthChange
        = measure(runs, [&] { page->lstMonth->setCurrentCell(2 + (flip++ & 1), 0); });
    const Stat monthPaint = measure(100, [&] { page->StringGrid1->repaint(); });
    const Stat recount = measure(runs, [&] { page->CountCellData(); });

    flip = 0;
    int rows = 0;
    auto monthRange = [&](int month) {
        return std::pair {QByteArray("2014-0") + QByteArray::number(month) + "-00",
                          QByteArray("2014-0") + QByteArray::number(month) + "-99"};
    };
    const Stat rawPlainMonth = measure(runs, [&] {
        const auto [from, to] = monthRange(3 + (flip++ & 1));
        rows = plainMonth.run(kProject, from, to).first;
    });
    const int monthRows = rows;
    const Stat rawSameMonth = measure(runs, [&] {
        const auto [from, to] = monthRange(3 + (flip++ & 1));
        sameMonth.run(kProject, from, to);
    });
    const Stat rawPlainCounts
        = measure(runs, [&] { plainCounts.run(kProject, "2014-00-00", "2014-99-99"); });
    const Stat rawSameCounts
        = measure(runs, [&] { sameCounts.run(kProject, "2014-00-00", "2014-99-99"); });

    // What SQLite alone needs for a first showing: open the file, read the schema, the first
    // month and the year's counts on a new connection.
    const Stat rawFirst = measure(60, [&] {
        sqlite3 *fresh = nullptr;
        check(sqlite3_open_v2(dbPath.toUtf8().constData(), &fresh, SQLITE_OPEN_READWRITE, nullptr),
              fresh, "open fresh");
        {
            RawQuery month(fresh, WeatherSql::MonthRecordsByDay);
            month.run(1, "2014-03-00", "2014-03-99");
            RawQuery counts(fresh, WeatherSql::YearCountsByDay);
            counts.run(1, "2014-00-00", "2014-99-99");
        }
        sqlite3_close(fresh);
    });

    // First initialisation: a new page (and connection) each time, one window at a time as in
    // the program.
    page.reset();
    constexpr int pages = 60;
    std::vector<double> initUs, constructionUs;
    bool shown = true;
    for (int i = 0; i < pages; ++i) {
        auto fresh = newPage();
        constructionUs.push_back(g_constructionUs);
        QElapsedTimer t;
        t.start();
        fresh->InitData();
        initUs.push_back(t.nsecsElapsed() / 1000.0);
        shown = shown && fresh->FCurrProjectID == 1 && fresh->FMonthWeather.find(20);
    }
    if (!shown) {
        std::fprintf(stderr, "bench_weather: a new page did not show its first project\n");
        return 1;
    }
    std::sort(initUs.begin(), initUs.end());
    const Stat init {initUs[initUs.size() / 2], initUs.front()};
    std::sort(constructionUs.begin(), constructionUs.end());
    const Stat construction {constructionUs[constructionUs.size() / 2], constructionUs.front()};

    // Opening with the widest year span against the shipped one: new pages, alternating, each
    // initialised and painted once; then years changed by Home and End in each page's box.
    const QString settings = root + QStringLiteral("/System/NewSendConfig.ini");
    auto writeSpan = [&](int span) {
        QFile f(settings);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(QByteArray("[Year]\nYearSpan=") + QByteArray::number(span) + '\n') < 0) {
            std::fprintf(stderr, "bench_weather: cannot write %s\n", qPrintable(settings));
            std::exit(1);
        }
    };
    constexpr int spanPages = 20;
    std::vector<double> narrowUs, wideUs;
    for (int i = 0; i < 2 * spanPages; ++i) {
        const bool wide = i & 1;
        writeSpan(wide ? 9999 : 5);
        auto fresh = newPage();
        QElapsedTimer t;
        t.start();
        fresh->InitData();
        fresh->repaint();
        (wide ? wideUs : narrowUs).push_back(t.nsecsElapsed() / 1000.0);
        if (fresh->cbbYear->count() != (wide ? 9999 : 11)
            || fresh->cbbYear->currentText() != QLatin1String("2014")) {
            std::fprintf(stderr, "bench_weather: the year box holds %d years at %s\n",
                         int(fresh->cbbYear->count()), qPrintable(fresh->cbbYear->currentText()));
            return 1;
        }
    }
    auto stat = [](std::vector<double> us) {
        std::sort(us.begin(), us.end());
        return Stat {us[us.size() / 2], us.front()};
    };
    const Stat openNarrow = stat(narrowUs), openWide = stat(wideUs);
    auto yearKeys = [&](int span, int first, int last) {
        writeSpan(span);
        auto fresh = newPage();
        fresh->InitData();
        int key = 0;
        const Stat s = measure(40, [&] {
            QTest::keyClick(fresh->cbbYear, key++ & 1 ? Qt::Key_End : Qt::Key_Home);
            fresh->StringGrid1->repaint();
        });
        if (fresh->FYear != (key & 1 ? first : last)) {
            std::fprintf(stderr, "bench_weather: Home/End in the year box gave %d\n", fresh->FYear);
            std::exit(1);
        }
        return s;
    };
    const Stat keysNarrow = yearKeys(5, 2009, 2019);
    const Stat keysWide = yearKeys(9999, 1, 9999);
    QFile::remove(settings);
    QFile::copy(QStringLiteral(TVN_SYSTEM_DIR "/NewSendConfig.ini"), settings);

    const TImportFigures imports = MeasureProjectFileImport("bench_weather", 3650, 20, 15);
    const Stat importStat {TImportFigures::median(imports.importMs),
                           TImportFigures::best(imports.importMs)};
    const Stat rawInsertStat {TImportFigures::median(imports.rawMs),
                              TImportFigures::best(imports.rawMs)};

    // Ratios of medians and, as a check on a busy machine, of the fastest runs.
    auto line = [](const char *what, const Stat &s, const char *plan = nullptr) {
        std::printf("  %-44s %9.1f us (fastest %9.1f)%s%s%s\n", what, s.median, s.min,
                    plan ? "  [" : "", plan ? plan : "", plan ? "]" : "");
    };
    auto ratio = [](const char *what, double median, double fastest, double limit) {
        std::printf("  => %-41s %6.2f x (fastest runs %5.2f x)", what, median, fastest);
        if (limit > 0)
            std::printf(", limit %g x", limit);
        std::printf("\n");
    };
    const Stat rawMonth {std::min(rawPlainMonth.median, rawSameMonth.median),
                         std::min(rawPlainMonth.min, rawSameMonth.min)};
    const Stat rawCount {std::min(rawPlainCounts.median, rawSameCounts.median),
                         std::min(rawPlainCounts.min, rawSameCounts.min)};
    const QByteArray rowsText = QByteArray::number(monthRows);
    line(QByteArray("raw month query (" + rowsText + " rows), plain date index").constData(),
         rawPlainMonth, qPrintable(plainMonth.plan()));
    line(QByteArray("raw month query (" + rowsText + " rows), day index").constData(), rawSameMonth,
         qPrintable(sameMonth.plan()));
    line("month change of the page", monthChange);
    line("(painting the calendar afterwards)", monthPaint);
    ratio("month change / faster raw month query", monthChange.median / rawMonth.median,
          monthChange.min / rawMonth.min, 3);
    line("raw GROUP BY counts, plain date index", rawPlainCounts, qPrintable(plainCounts.plan()));
    line("raw GROUP BY counts, day index", rawSameCounts, qPrintable(sameCounts.plan()));
    line("CountCellData", recount);
    ratio("CountCellData / faster raw GROUP BY", recount.median / rawCount.median,
          recount.min / rawCount.min, 2);
    line("first InitData of a page", init);
    ratio("first InitData / (month change + recount)",
          init.median / (monthChange.median + recount.median),
          init.min / (monthChange.min + recount.min), 2);
    line("(building the page and opening the log beforehand, when idle)", construction);
    line("raw first showing: open, month, counts", rawFirst);
    ratio("first InitData / raw first showing", init.median / rawFirst.median,
          init.min / rawFirst.min, 0);
    line("opening with YearSpan 5 (InitData, paint)", openNarrow);
    line("opening with YearSpan 9999 (InitData, paint)", openWide);
    ratio("opening YearSpan 9999 / YearSpan 5", openWide.median / openNarrow.median,
          openWide.min / openNarrow.min, 1.5);
    line("Home/End in the year box, YearSpan 5", keysNarrow);
    line("Home/End in the year box, YearSpan 9999", keysWide);
    ratio("Home/End YearSpan 9999 / YearSpan 5", keysWide.median / keysNarrow.median,
          keysWide.min / keysNarrow.min, 0);
    line(QByteArray(".Qyb import, " + QByteArray::number(imports.days) + " records into "
                    + QByteArray::number(imports.projects) + " projects")
             .constData(),
         {importStat.median * 1000, importStat.min * 1000});
    line("raw bulk insert of the same rows",
         {rawInsertStat.median * 1000, rawInsertStat.min * 1000});
    ratio(".Qyb import / raw bulk insert", importStat.median / rawInsertStat.median,
          importStat.min / rawInsertStat.min, 1.5);
    std::printf("  medians of %d runs (first InitData: %d new pages; openings: %d pages each; "
                "imports: %zu runs)\n",
                runs, pages, spanPages, imports.importMs.size());
    sqlite3_close(raw);
    return 0;
}
