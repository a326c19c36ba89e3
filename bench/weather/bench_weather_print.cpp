// The print window on a weather log with ten years of records per project, against baselines
// measured in the same run:
//   1. building the 33 x 44 year sheet with statistics (InitCellData: the shown year's rows and
//      counts read from the database, the sheet laid out) against the weather page's
//      statistics recount (CountCellData) on the same database, project and year;
//   2. exporting that sheet to .xls against LibreOffice headless converting the same cells
//      from CSV to .xls (skipped, saying so, where LibreOffice is not installed).
//
//   bench_weather_print [--projects N] [--keep DIR]
// Defaults: 20 projects, each with every day of 2007 ... 2016 recorded (73,060 records).

#include "core/CoreCommon.h"
#include "report/CellControl.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/log/WeatherStatements.h"
#include "weather/ui/frmWeatherPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times two things the print window does for one project's year, each against a baseline run in
// the same process. A SQLite weather log is built from the schema file. The page is then opened on
// project kProject with its clock fixed at kToday, and a print window is attached to the page's
// connection. measure() times the page's recount and the window's sheet build 400 times each. The
// built sheet is exported to .xls 50 times and also written as CSV, which LibreOffice, when found,
// converts three times after an untimed warm-up; each pair ends in a printed ratio and whether it
// meets its limit.
const QDate kFirstDay(2007, 1, 1);
const QDate kLastDay(2016, 12, 31);
// Handed to the page below as its current day, so the shown year does not depend on the machine
// clock; main stops unless the page then shows kProject in the year it checks for.
const QDate kToday(2016, 3, 20);
// The project both timed windows show; main raises --projects to at least this, so the project
// always exists in the log.
constexpr int kProject = 7;

// Median and fastest pass of a measure() call, in microseconds.
struct Stat
{
    double median = 0;
    double min = 0;
};

// Calls run once per pass, records each pass in microseconds and sorts them. The element at index
// runs / 2 is the median, the upper one for an even count (index 200 of 0..399 for 400 runs), and
// the first is the fastest; runs must be at least 1, since the vector is indexed.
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

// Exits with SQLite's message unless rc is a success code; SQLITE_DONE and SQLITE_ROW are accepted
// because sqlite3_step returns them rather than SQLITE_OK.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bench_weather_print: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Creates the log at path from the schema file, then adds one ProjectInfo row per project and one
// WeatherRecord row per project per day, with ids counting from 1 in day-major order. With the
// default 20 projects that is 3,653 days (three leap years) x 20 = 73,060 rows.
void buildDatabase(const QString &path, int projects)
{
    QFile schema(QStringLiteral(TVN_SCHEMA_SQL));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_weather_print: cannot read %s\n", TVN_SCHEMA_SQL);
        std::exit(1);
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr), db, "schema");
    // All inserts run in one transaction and are committed once, not per statement.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *project = nullptr;
    check(
        sqlite3_prepare_v2(db, "insert into ProjectInfo values(?, ?, ?, ?)", -1, &project, nullptr),
        db, "prepare project");
    for (int p = 1; p <= projects; ++p) {
        // Bound with SQLITE_TRANSIENT, so SQLite copies the bytes and does not rely on name
        // outliving this iteration.
        const QByteArray name = QStringLiteral("项目 %1 第%1标段").arg(p).toUtf8();
        sqlite3_bind_int(project, 1, p);
        sqlite3_bind_text(project, 2, "QL", -1, SQLITE_STATIC);
        sqlite3_bind_text(project, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(project, 4, "浙江", -1, SQLITE_STATIC);
        check(sqlite3_step(project), db, "insert project");
        // Resetting lets the one prepared statement run again; every parameter is bound afresh on
        // the next pass.
        sqlite3_reset(project);
    }
    sqlite3_finalize(project);
    sqlite3_stmt *record = nullptr;
    check(sqlite3_prepare_v2(db, "insert into WeatherRecord values(?, ?, ?, ?, ?)", -1, &record,
                             nullptr),
          db, "prepare record");
    // Fixed seed, so every run of the benchmark builds the same log.
    QRandomGenerator random(20160229);
    qint64 id = 1;
    for (QDate d = kFirstDay; d <= kLastDay; d = d.addDays(1)) {
        const QByteArray date = d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        for (int p = 1; p <= projects; ++p) {
            sqlite3_bind_int64(record, 1, id++);
            sqlite3_bind_int(record, 2, p);
            sqlite3_bind_text(record, 3, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            // The upper bound of bounded is exclusive, so Am and Pm are integers from -1 to 5.
            sqlite3_bind_int(record, 4, random.bounded(-1, 6));
            sqlite3_bind_int(record, 5, random.bounded(-1, 6));
            check(sqlite3_step(record), db, "insert record");
            sqlite3_reset(record);
        }
    }
    sqlite3_finalize(record);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    // The day index is built after the commit over the finished table, so the inserts do not
    // maintain it row by row.
    check(sqlite3_exec(db, WeatherSql::CreateDayIndex, nullptr, nullptr, nullptr), db, "index");
    sqlite3_close(db);
}

// Renders the sheet as CSV, skipping row 0 and column 0: one line per row of display texts, a text
// holding a comma or quote being quoted with inner quotes doubled (a"b becomes "a""b").
QString csvOf(const SheetModel &m)
{
    QString out;
    for (int r = 1; r < m.rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c < m.columnCount(); ++c) {
            QString t = SheetModel::displayText(m.cell(c, r));
            if (t.contains(u',') || t.contains(u'"'))
                t = u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
            fields << t;
        }
        out += fields.join(u',') + u'\n';
    }
    return out;
}

// Takes v by value, so sorting leaves the caller's vector as it was; returns the upper median, so
// v must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int projects = 20;
    QString keep;
    const QStringList args = app.arguments();
    // Options come as flag and value pairs; a flag in the last position has no value and is
    // ignored. A non-numeric --projects reads as 0 and is raised to kProject.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--projects"))
            projects = std::max(kProject, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    // The exports always go to the temporary directory; --keep only replaces root, where the log
    // and config live, and receives copies of the exports.
    QTemporaryDir temp;
    const QString root = keep.isEmpty() ? temp.path() : keep;
    const QString weather = root + QStringLiteral("/System/Weather");
    QDir().mkpath(weather);
    QFile::copy(QStringLiteral(TVN_SYSTEM_DIR "/NewSendConfig.ini"),
                root + QStringLiteral("/System/NewSendConfig.ini"));
    const QString dbPath = weather + QStringLiteral("/Qyb.db");
    // Removed first so buildDatabase starts from an empty file when a --keep directory already
    // holds a log.
    QFile::remove(dbPath);
    buildDatabase(dbPath, projects);
    const qint64 days = kFirstDay.daysTo(kLastDay) + 1;
    std::printf("bench_weather_print: %d projects x %lld days (2007 ... 2016) = %lld records\n",
                projects, days, projects * days);
    SetProgramDirectory(root);

    // The page showing the project's 2016, and a print window on its connection.
    TFrameWeatherGlassfrme page(nullptr, [] { return kToday; });
    page.resize(899, 483);
    page.show();
    // A window that is not exposed only warns; the project and year check below is what stops the
    // run.
    if (!QTest::qWaitForWindowExposed(&page))
        std::fprintf(stderr, "bench_weather_print: the page was not shown\n");
    page.InitData();
    // findData selects the project by its id rather than by its place in the list.
    page.cbbProjectName->setCurrentIndex(page.cbbProjectName->findData(kProject));
    if (page.FCurrProjectID != kProject || page.FYear != 2016) {
        std::fprintf(stderr, "bench_weather_print: the page does not show project %d of 2016\n",
                     kProject);
        return 1;
    }
    TfrmWeatherPrint frm(page.Unicon1Name(), &page);
    frm.FProjectID = kProject;
    frm.FProjectName = page.cbbProjectName->currentText().trimmed();
    frm.FProjectYear = page.FYear;
    frm.FAllPrint = true;
    frm.show();
    // One build before timing, so the first timed pass is not the window's first build.
    frm.InitCellData();

    constexpr int runs = 400;
    const Stat recount = measure(runs, [&] { page.CountCellData(); });
    const Stat build = measure(runs, [&] { frm.InitCellData(); });
    const SheetModel &sheet = frm.Cell1->model();
    // Checked after the timed builds, on the sheet the last InitCellData left.
    if (sheet.columnCount() != 33 || sheet.rowCount() != 44) {
        std::fprintf(stderr, "bench_weather_print: the sheet is not 33 x 44\n");
        return 1;
    }
    std::printf("  %-52s %9.1f us (fastest %9.1f)\n", "CountCellData of the page (baseline)",
                recount.median, recount.min);
    std::printf("  %-52s %9.1f us (fastest %9.1f)\n", "InitCellData: 33 x 44 sheet with statistics",
                build.median, build.min);
    const double buildRatio = build.median / recount.median;
    std::printf("  => InitCellData / CountCellData: %.2f x (fastest runs %.2f x), limit 2 x: %s\n",
                buildRatio, build.min / recount.min, buildRatio <= 2 ? "met" : "NOT met");
    std::printf("     (the sheet: %lld merged ranges)\n",
                static_cast<long long>(sheet.mergedRanges().size()));

    // Export of the same sheet, as the window's "导出Excel" writes it.
    const QString xls = temp.filePath(QStringLiteral("year.xls"));
    std::vector<double> ours;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        // ExportExcelFile reports success as 1; any other result ends the run with the control's
        // lastError text. Each pass writes over the same file.
        if (frm.Cell1->ExportExcelFile(xls) != 1) {
            std::fprintf(stderr, "bench_weather_print: export failed: %s\n",
                         qPrintable(frm.Cell1->lastError()));
            return 1;
        }
        // Milliseconds here, where measure() records microseconds.
        ours.push_back(t.nsecsElapsed() / 1e6);
    }
    const double oursMs = median(ours);
    std::printf("  %-52s %9.3f ms (median of 50)\n", "ExportExcelFile .xls of the sheet", oursMs);
    const QString csv = temp.filePath(QStringLiteral("year.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly) || f.write(csvOf(sheet).toUtf8()) < 0)
            return 1;
    }
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, hence the remove before each copy.
        QFile::remove(keep + QStringLiteral("/year.xls"));
        QFile::copy(xls, keep + QStringLiteral("/year.xls"));
        QFile::remove(keep + QStringLiteral("/year.csv"));
        QFile::copy(csv, keep + QStringLiteral("/year.csv"));
    }
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty()) {
        std::printf("  LibreOffice is not installed: the export baseline is skipped\n");
        return 0;
    }
    // A separate LibreOffice user profile inside the temporary directory, given as the file URL
    // that -env:UserInstallation takes, so the conversions do not use the user's own profile.
    const QString profile
        = QUrl::fromLocalFile(temp.filePath(QStringLiteral("lo-profile"))).toString();
    auto convert = [&]() {
        QProcess p;
        p.setProgram(office);
        p.setArguments({QStringLiteral("-env:UserInstallation=") + profile,
                        QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76"),
                        QStringLiteral("--convert-to"), QStringLiteral("xls"),
                        QStringLiteral("--outdir"), temp.filePath(QStringLiteral("lo")), csv});
        QElapsedTimer t;
        t.start();
        p.start();
        // Waits at most 180,000 ms; a conversion counts only if the process exited normally with
        // code 0 and the .xls exists, otherwise the lambda returns -1.
        p.waitForFinished(180000);
        const double ms = t.nsecsElapsed() / 1e6;
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
            && QFile::exists(temp.filePath(QStringLiteral("lo/year.xls")));
        return ok ? ms : -1.0;
    };
    if (convert() < 0) { // the first run creates the profile; not measured
        std::printf("  LibreOffice failed to convert: the export baseline is skipped\n");
        return 0;
    }
    std::vector<double> theirs;
    for (int i = 0; i < 3; ++i)
        theirs.push_back(convert());
    const double theirsMs = median(theirs);
    // Export median over conversion median; the limit 0.01 means the export may take at most one
    // hundredth of LibreOffice's time.
    const double ratio = oursMs / theirsMs;
    std::printf("  %-52s %9.1f ms (median of 3, after a warm-up run)\n",
                "LibreOffice headless CSV -> .xls, same cells", theirsMs);
    std::printf("  => export / LibreOffice: %.5f, limit 0.01: %s\n", ratio,
                ratio <= 0.01 ? "met" : "NOT met");
    return 0;
}
